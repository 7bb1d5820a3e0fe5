// The install journal QXP.journal, as the next start reads it to undo an installation cut short:
// a journal that loads has only known phases and states, and stores and loads back the same.
#include <cstdint>

#include "fuzz/FuzzSupport.h"
#include "patchpilot/InstallJournal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    zevafuzz::ExpectStableRoundTrip<TInstallJournal>(input, [](TInstallJournal& journal, CArchive& ar) {
        if (ar.IsStoring()) {
            StoreInstallJournal(ar, journal);
            return;
        }
        if (!LoadInstallJournal(ar, journal)) return;
        if (journal.Phase < kPhasePreparing || journal.Phase > kPhaseDone) __builtin_trap();
        for (const TInstallJournalEntry& e : journal.Entries)
            if (e.State < kEntryPlanned || e.State > kEntrySwapped) __builtin_trap();
    });
    return 0;
}
