// The fundamental data a prediction file and the finance portal hand over: the stock analysis
// record and the fundamental data section loaded from the input (what loads is stored, loaded
// back and must store the same bytes), and the input read as a key statistics page.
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
    const int kind = input.Byte() % 3;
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
    default: {
        CStockAnalysis a;
        a.Symbol = "ABC";
        a.Quote.Last = 25;
        a.ReadKeyStatisticsPage(CString(rest.data(), static_cast<int>(rest.size())), nullptr, nullptr);
        break;
    }
    }
    return 0;
}
