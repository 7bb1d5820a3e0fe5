// The data retrieval program's list file (".fdk"): a load either fails and leaves the list and its
// dates as they were, or reads the whole file; what it read stores and reads back as it stored.
#include <cstdint>
#include <string>

#include "fetchdesk/FetchdeskDoc.h"
#include "fetchdesk/tests/IdleServers.h"
#include "fuzz/FuzzSupport.h"
#include "platform/core/Clock.h"

namespace zevafuzz {
void InitializeTarget()
{
    // A list that follows the current day takes "now" as its end: the same on every load.
    QxSetFixedNow(1765000000);
    // The document makes its download servers as it is made; none of them is called here.
    fdidle::InstallIdleServers();
}
} // namespace zevafuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    CFetchdeskDoc doc;
    doc.AddEntry({"HELD", CTime(7), "/held.csv"});
    doc.SetUseCurrentDay(0);
    doc.SetDateRange(CFetchdeskDoc::kRangeCustom);
    doc.SetRangeStart(CTime(11));
    doc.SetRangeEnd(CTime(22));
    try {
        zevafuzz::LoadingArchive archive(input);
        doc.Serialize(archive.Archive());
    } catch (const CException&) {
        if (doc.GetEntryCount() != 1 || doc.GetEntry(0)->Symbol != "HELD" ||
            doc.GetRangeStart().GetTime() != 11 || doc.GetRangeEnd().GetTime() != 22 ||
            doc.GetUseCurrentDay() != 0 || doc.GetDateRange() != 0)
            __builtin_trap();
        return 0;
    }
    if (doc.GetDateRange() < 0 || doc.GetDateRange() >= CFetchdeskDoc::kRangeCount) __builtin_trap();
    const std::string bytes = zevafuzz::StoredBytes([&](CArchive& ar) { doc.Serialize(ar); });
    CFetchdeskDoc again;
    try {
        zevafuzz::LoadingArchive archive(bytes);
        again.Serialize(archive.Archive());
    } catch (const CException&) {
        __builtin_trap();
    }
    if (again.GetEntryCount() != doc.GetEntryCount()) __builtin_trap();
    if (zevafuzz::StoredBytes([&](CArchive& ar) { again.Serialize(ar); }) != bytes) __builtin_trap();
    return 0;
}
