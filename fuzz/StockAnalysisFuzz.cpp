// The fundamental data a prediction file and the finance portal hand over: the stock analysis
// record and the fundamental data section loaded from the input (what loads is stored, loaded
// back and must store the same bytes), and the input read as one of the portal's pages: key
// statistics, an annual or quarterly income statement, competitors, analyst opinion or the news
// list, each followed by its scoring step.
#include <cstdint>

#include "foundation/analysis/StockAnalysis.h"
#include "fuzz/FuzzSupport.h"
#include "servers/tickerbook/FundamentalData.h"

namespace {

// The section goes through the object's interface, as the document calls it.
struct FundamentalDataObject {
    FundamentalDataObject()
    {
        CreateFundamentalData(nullptr, nullptr, IID_IFundamentalData, reinterpret_cast<void**>(&p));
    }
    ~FundamentalDataObject()
    {
        if (p) p->Release();
    }
    FundamentalDataObject(const FundamentalDataObject&) = delete;
    FundamentalDataObject& operator=(const FundamentalDataObject&) = delete;
    IFundamentalData* p = nullptr;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    zevafuzz::Bytes input(data, size);
    const int kind = input.Byte() % 8;
    const std::string_view rest = input.Rest();
    switch (kind) {
    case 0:
        zevafuzz::ExpectStableRoundTrip<CStockAnalysis>(
            rest, [](CStockAnalysis& r, CArchive& ar) { r.Serialize(ar); });
        break;
    case 1:
        zevafuzz::ExpectStableRoundTrip<FundamentalDataObject>(rest,
                                                               [](FundamentalDataObject& o, CArchive& ar) {
                                                                   if (o.p) o.p->Serialize(&ar);
                                                               });
        break;
    case 2: {
        CStockAnalysis a;
        a.Symbol = "ABC";
        a.Quote.Last = 25;
        a.ReadKeyStatisticsPage(CString(rest.data(), static_cast<int>(rest.size())), nullptr, nullptr);
        break;
    }
    default: {
        CStockAnalysis a;
        a.Symbol = "ABC";
        a.Quote.Last = 25;
        const CString text(rest.data(), static_cast<int>(rest.size()));
        CString lower = text;
        lower.MakeLower();
        double sum = 0;
        int count = 0;
        if (kind == 3 || kind == 4) {
            a.ReadIncomeStatementPage(lower, kind == 3);
            a.AnalyzeIncomeStatements(&sum, &count);
        } else if (kind == 5) {
            a.ReadCompetitorsPage(lower);
            a.AnalyzeCompetitors(&sum, &count);
        } else if (kind == 6) {
            a.ReadAnalystOpinionPage(lower);
            a.AnalyzeAnalystOpinion(&sum, &count);
        } else {
            a.ReadNewsList(text);
        }
        a.GetOverallScore();
        break;
    }
    }
    return 0;
}
