// The fundamental data a prediction file and the finance portal hand over: the stock analysis
// record and the fundamental data section loaded from the input (what loads is stored, loaded
// back and must store the same bytes), and the input read as a key statistics page.
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/StockAnalysis.h"
#include "fuzz/FuzzSupport.h"
#include "platform/core/Exception.h"
#include "servers/tickerbook/FundamentalData.h"

namespace {

template <class Store> std::string Stored(Store&& store)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        store(ar);
        ar.Close();
    }
    const auto length = static_cast<size_t>(file.GetLength());
    std::string bytes(length, '\0');
    file.SeekToBegin();
    file.Read(bytes.data(), static_cast<UINT>(length));
    return bytes;
}

template <class Make, class Io> void RoundTrip(std::string_view input, Make make, Io io)
{
    auto first = make();
    try {
        zevafuzz::LoadingArchive archive(input);
        io(*first, archive.Archive());
    } catch (const CException&) {
        return; // a malformed form is refused with an exception; anything else is a fault
    }
    const std::string bytes = Stored([&](CArchive& ar) { io(*first, ar); });
    auto second = make();
    zevafuzz::LoadingArchive again(bytes);
    io(*second, again.Archive());
    if (Stored([&](CArchive& ar) { io(*second, ar); }) != bytes) __builtin_trap();
}

struct ObjectHolder {
    ObjectHolder() { CreateFundamentalData(nullptr, nullptr, IID_IFundamentalData, reinterpret_cast<void**>(&p)); }
    ~ObjectHolder()
    {
        if (p) p->Release();
    }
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
        RoundTrip(
            rest, [] { return std::make_unique<CStockAnalysis>(); },
            [](CStockAnalysis& r, CArchive& ar) { r.Serialize(ar); });
        break;
    case 1:
        RoundTrip(
            rest, [] { return std::make_unique<ObjectHolder>(); },
            [](ObjectHolder& o, CArchive& ar) {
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
