// The trading records that portfolio, trade-system and prediction files hold: each loaded from the
// input; a record that loads is stored again and loaded back, and must give the same bytes.
#include <cstdint>

#include "foundation/trading/TPredSysResults.h"
#include "foundation/trading/TProfitAndLoss.h"
#include "foundation/trading/TTradeSysResults.h"
#include "foundation/trading/TTransaction.h"
#include "foundation/trading/TTransactionsGroup.h"
#include "fuzz/FuzzSupport.h"

using zevafuzz::ExpectStableRoundTrip;

// The fuzz input is split by position: three control bytes first, then the record. Changing the
// order or number of these reads gives saved inputs another meaning.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    zevafuzz::Bytes input(data, size);
    // The remainder runs from 0 to 6, and 6 falls to the default branch: a byte of 20 selects
    // TPredSysResults. A new record type needs a larger modulus as well as a case.
    const int kind = input.Byte() % 7;
    // Both flags are read whatever the kind, although only case 4 uses them, so the record starts
    // at the same offset for every kind.
    const int withEquity = input.Byte() & 1;
    const int withSignals = input.Byte() & 1;
    const std::string_view rest = input.Rest();
    switch (kind) {
    case 0: ExpectStableRoundTrip<TTransaction>(rest, [](TTransaction& r, CArchive& ar) { r.Serialize(ar); }); break;
    case 1: ExpectStableRoundTrip<TTrade>(rest, [](TTrade& r, CArchive& ar) { r.Serialize(ar); }); break;
    case 2: ExpectStableRoundTrip<TTransactionsGroup>(rest, [](TTransactionsGroup& r, CArchive& ar) { r.Serialize(ar); }); break;
    case 3:
        ExpectStableRoundTrip<TTransactionsGroup>(rest, [](TTransactionsGroup& r, CArchive& ar) {
            // The callback returns nothing, so a FALSE result is turned into an archive exception
            // to report the refusal.
            if (!r.SerializeTransFile(ar, FALSE)) AfxThrowArchiveException(CArchiveException::badIndex, "");
        });
        break;
    case 4:
        ExpectStableRoundTrip<TProfitAndLoss>(rest, [=](TProfitAndLoss& r, CArchive& ar) {
            r.Serialize(ar, withEquity, withSignals);
        });
        break;
    case 5: ExpectStableRoundTrip<TTradeSysResults>(rest, [](TTradeSysResults& r, CArchive& ar) { r.Serialize(ar); }); break;
    default: ExpectStableRoundTrip<TPredSysResults>(rest, [](TPredSysResults& r, CArchive& ar) { r.Serialize(ar); }); break;
    }
    return 0;
}
