// The trading records that portfolio, trade-system and prediction files hold: each loaded from the
// input; a record that loads is stored again and loaded back, and must give the same bytes.
#include <cstdint>
#include <string>

#include "foundation/TPredSysResults.h"
#include "foundation/TProfitAndLoss.h"
#include "foundation/TTradeSysResults.h"
#include "foundation/TTransaction.h"
#include "foundation/TTransactionsGroup.h"
#include "fuzz/FuzzSupport.h"
#include "platform/core/Exception.h"

namespace {

// Stores the record into memory and answers the bytes.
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

// Loads a fresh record from the input; when that works, what it stores must load and store
// back to the same bytes.
template <class Record, class Io> void RoundTrip(std::string_view input, Io io)
{
    Record first;
    try {
        zevafuzz::LoadingArchive archive(input);
        io(first, archive.Archive());
    } catch (const CException&) {
        return; // a malformed record is refused with an exception; anything else is a fault
    }
    const std::string bytes = Stored([&](CArchive& ar) { io(first, ar); });
    Record second;
    zevafuzz::LoadingArchive again(bytes);
    io(second, again.Archive());
    if (Stored([&](CArchive& ar) { io(second, ar); }) != bytes) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    zevafuzz::Bytes input(data, size);
    const int kind = input.Byte() % 7;
    const int withEquity = input.Byte() & 1;
    const int withSignals = input.Byte() & 1;
    const std::string_view rest = input.Rest();
    switch (kind) {
    case 0: RoundTrip<TTransaction>(rest, [](TTransaction& r, CArchive& ar) { r.Serialize(ar); }); break;
    case 1: RoundTrip<TTrade>(rest, [](TTrade& r, CArchive& ar) { r.Serialize(ar); }); break;
    case 2: RoundTrip<TTransactionsGroup>(rest, [](TTransactionsGroup& r, CArchive& ar) { r.Serialize(ar); }); break;
    case 3:
        RoundTrip<TTransactionsGroup>(rest, [](TTransactionsGroup& r, CArchive& ar) {
            if (!r.SerializeTransFile(ar, FALSE)) AfxThrowArchiveException(CArchiveException::badIndex, "");
        });
        break;
    case 4:
        RoundTrip<TProfitAndLoss>(rest, [=](TProfitAndLoss& r, CArchive& ar) {
            r.Serialize(ar, withEquity, withSignals);
        });
        break;
    case 5: RoundTrip<TTradeSysResults>(rest, [](TTradeSysResults& r, CArchive& ar) { r.Serialize(ar); }); break;
    default: RoundTrip<TPredSysResults>(rest, [](TPredSysResults& r, CArchive& ar) { r.Serialize(ar); }); break;
    }
    return 0;
}
