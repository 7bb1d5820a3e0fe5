// The records a portfolio file is made of, each read on its own: the first byte picks the record
// (investment with its signal and results, plain investment, price alert, log settings in the
// current and the old form, contact, address, web-info markers, group). A malformed record is
// refused with an exception; one that loads stores and reads back as it stored.
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/core/Clock.h"
#include "portfolio/ContactInst.h"
#include "portfolio/Investment.h"
#include "portfolio/LogFile.h"
#include "portfolio/PortfolioGroup.h"
#include "portfolio/PortfolioInvestment.h"
#include "portfolio/TPriceAlert.h"
#include "portfolio/WebInfos.h"

namespace zevafuzz {
void InitializeTarget()
{
    // Records that keep the time they were saved at store the same bytes every time.
    QxSetFixedNow(1765000000);
}
} // namespace zevafuzz

namespace {

template <class Record> void Stable(std::string_view input)
{
    zevafuzz::ExpectStableRoundTrip<Record>(input, [](Record& r, CArchive& ar) { r.Serialize(ar); });
}

// The old log form is only read; a read one must then store in the current form.
void OldLog(std::string_view input)
{
    CLogFile log;
    try {
        zevafuzz::LoadingArchive archive(input);
        log.SerializeOld(archive.Archive());
    } catch (const CException&) {
        return;
    }
    const std::string bytes = zevafuzz::StoredBytes([&](CArchive& ar) { log.Serialize(ar); });
    CLogFile again;
    zevafuzz::LoadingArchive archive(bytes);
    again.Serialize(archive.Archive());
    if (!again.SameSettings(log)) __builtin_trap();
}

// A foreign file changes nothing; a read one stores and reads back as it stored.
void WebInfos(std::string_view input)
{
    CWebInfos infos;
    BOOL read = FALSE;
    try {
        zevafuzz::LoadingArchive archive(input);
        read = infos.Serialize(archive.Archive());
    } catch (const CException&) {
        return;
    }
    if (!read) return;
    const std::string bytes = zevafuzz::StoredBytes([&](CArchive& ar) { infos.Serialize(ar); });
    CWebInfos again;
    zevafuzz::LoadingArchive archive(bytes);
    if (!again.Serialize(archive.Archive())) __builtin_trap();
    if (zevafuzz::StoredBytes([&](CArchive& ar) { again.Serialize(ar); }) != bytes) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    const std::string_view record(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 9) {
    case 0: Stable<CZEVAPortfolioInvestment>(record); break;
    case 1: Stable<CInvestment>(record); break;
    case 2: Stable<TPriceAlert>(record); break;
    case 3: Stable<CLogFile>(record); break;
    case 4: OldLog(record); break;
    case 5: Stable<CContactInst>(record); break;
    case 6: Stable<CAddress>(record); break;
    case 7: WebInfos(record); break;
    case 8: Stable<CPortfolioGroup>(record); break;
    }
    return 0;
}
