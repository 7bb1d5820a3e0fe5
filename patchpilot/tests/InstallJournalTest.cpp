// The install journal read back at the next start: a journal that does not say what it may mean is
// no journal, so recovery never acts on a phase or an entry state it does not know.
#include "patchpilot/InstallJournal.h"

#include <gtest/gtest.h>

#include "platform/core/tests/ComTestSupport.h"

namespace {

TInstallJournal JournalOf(int phase, int state)
{
    TInstallJournal journal;
    journal.Phase = phase;
    TInstallJournalEntry entry;
    entry.Target = "/opt/zeva/lib/zeva/Synaptor.so";
    entry.Temporary = InstallTemporaryPath(entry.Target);
    entry.Backup = InstallBackupPath(entry.Target);
    entry.State = state;
    journal.Entries.push_back(entry);
    return journal;
}

TEST(InstallJournalFile, OnlyKnownPhasesAndEntryStatesAreRead)
{
    const struct {
        int phase, state;
        bool read;
    } cases[] = {
        {kPhasePreparing, kEntryPlanned, true},
        {kPhaseDone, kEntrySwapped, true},
        {kPhaseSwapping, kEntryBackedUp, true},
        {kPhaseDone + 1, kEntryPlanned, false},
        {-1, kEntryPlanned, false},
        {kPhaseSwapping, kEntrySwapped + 1, false},
        {kPhaseSwapping, -1, false},
    };
    comtest::TempDir dir;
    const CString path = dir.File("QXP.journal").c_str();
    for (const auto& c : cases) {
        ASSERT_TRUE(WriteInstallJournal(path, JournalOf(c.phase, c.state)));
        TInstallJournal read;
        read.Phase = 99;
        EXPECT_EQ(ReadInstallJournal(path, read), c.read) << c.phase << " " << c.state;
        if (c.read) {
            EXPECT_EQ(read.Phase, c.phase);
            ASSERT_EQ(read.Entries.size(), 1u);
            EXPECT_EQ(read.Entries[0].State, c.state);
        } else {
            EXPECT_EQ(read.Phase, 99) << "a refused journal leaves the caller's as it was";
        }
    }
}

} // namespace
