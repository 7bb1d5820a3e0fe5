/*
 * Tests how copies of the program claim numbered slots in a registry table and how they are
 * counted in a process list. The fixture supplies both the list and a temporary store, so a test
 * decides what runs and which slots look taken. Acquire takes the lowest free slot;
 * StartRunningInstance also counts the copies and drops a stale table when no other one runs.
 * Release, the destructor or EndRunningInstance gives the slot back. A held slot stores its own
 * number and a freed one 0xFFFFFFFF, and an absent value counts as free too. The last test forks
 * real processes that compete for slots.
 */
#include "app/core/RunningInstance.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "foundation/programs/ZEVAProgMngr.h"
#include "platform/core/Registry.h"
#include "platform/core/tests/TempRegistry.h"
#include "platform/module/ModuleState.h"
#include "platform/module/Profile.h"

namespace {

constexpr const char* kKey = "Software\\Quarvex Tech\\ZEVA";
// The table lies under kKey. Instances are given kKey while the helpers below read and write the
// table directly, so the two strings must change together.
constexpr const char* kSlots = "Software\\Quarvex Tech\\ZEVA\\MyInstances";

// The name is "ZEVA" for each entry, even for /sbin/init and the helper program, so the expected
// counts come out only if matching goes by the file name in exePath.
ProcessEntry Process(DWORD pid, const char* exe, uid_t uid = ::getuid())
{
    ProcessEntry e;
    e.pid = pid;
    e.exePath = exe;
    e.uid = uid;
    e.name = "ZEVA";
    return e;
}

// A fresh store and a process list the test writes.
class RunningInstance : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The lambda reads m_processes at each call, so Run can change the list in the middle of a
        // test. It holds this, which is why TearDown must put the previous source back before the
        // fixture goes.
        m_previous = SetProcessListSource([this] { return m_processes; });
    }
    void TearDown() override { SetProcessListSource(m_previous); }

    void Run(std::vector<ProcessEntry> processes) { m_processes = std::move(processes); }
    // An empty result means the value is absent, which the tests tell apart from a freed slot
    // holding 0xFFFFFFFF.
    static std::optional<DWORD> Slot(int i)
    {
        DWORD value = 0;
        DWORD size = sizeof value;
        CString name;
        name.Format("MyInstance%i", i);
        if (RegGetValue(HKEY_CURRENT_USER, kSlots, name, RRF_RT_REG_DWORD, nullptr, &value, &size) !=
            ERROR_SUCCESS)
            return std::nullopt;
        return value;
    }
    static void SetSlot(int i, DWORD value)
    {
        CString name;
        name.Format("MyInstance%i", i);
        ASSERT_EQ(RegSetKeyValue(HKEY_CURRENT_USER, kSlots, name, REG_DWORD, &value, sizeof value),
                  ERROR_SUCCESS);
    }
    static bool SlotsKeyExists()
    {
        HKEY key = nullptr;
        if (RegOpenKeyEx(HKEY_CURRENT_USER, kSlots, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
        RegCloseKey(key);
        return true;
    }

    TempRegistry m_registry;
    std::vector<ProcessEntry> m_processes;
    ProcessListSource m_previous;
};

TEST_F(RunningInstance, FirstCopyOnACleanProfileGetsZero)
{
    Run({Process(1, "/sbin/init"), Process(4100, "/opt/zeva/bin/ZEVA")});
    CRunningInstance instance(kKey);
    const TInstanceStart start = StartRunningInstance(instance, nullptr, "ZEVA");
    EXPECT_EQ(start.Instance, 0);
    EXPECT_EQ(start.ProcessCount, 1);
    EXPECT_FALSE(start.OtherCopyRuns);
    EXPECT_EQ(Slot(0), 0u);
    // A held slot is answered again.
    EXPECT_EQ(instance.Acquire(), 0);
}

TEST_F(RunningInstance, SecondCopyGetsOneAndCountsTwo)
{
    Run({Process(4100, "/opt/zeva/bin/ZEVA"), Process(4200, "/opt/zeva/bin/ZEVA")});
    CRunningInstance first(kKey);
    ASSERT_EQ(first.Acquire(), 0);
    CRunningInstance second(kKey);
    const TInstanceStart start = StartRunningInstance(second, nullptr, "ZEVA");
    EXPECT_EQ(start.Instance, 1);
    EXPECT_EQ(start.ProcessCount, 2);
    EXPECT_TRUE(start.OtherCopyRuns);
    EXPECT_EQ(Slot(1), 1u);

    // The first copy leaves; its slot is the next one taken.
    first.Release();
    EXPECT_EQ(first.GetInstance(), -1);
    // Release keeps the value and marks it free instead of deleting it.
    EXPECT_EQ(Slot(0), 0xFFFFFFFFu);
    CRunningInstance third(kKey);
    EXPECT_EQ(third.Acquire(), 0);
}

TEST_F(RunningInstance, StaleSlotIsClearedWhenAlone)
{
    // A copy that crashed left slot 0 taken; nothing else runs.
    SetSlot(0, 0);
    SetSlot(5, 77);
    Run({Process(4300, "/opt/zeva/bin/ZEVA")});
    CRunningInstance instance(kKey);
    // Acquire does not judge whether a holder is alive: slot 0 looks taken, so it answers 1.
    // Clearing stale slots is left to StartRunningInstance.
    EXPECT_EQ(instance.Acquire(), 1);
    instance.Release();
    CZEVAProgMngr manager(5, 5, 5, 30, 3);
    // The list has a single copy, so the held values must be leftovers. The table is dropped
    // before a slot is claimed, which gives 0 instead of 1, and the number is also stored in the
    // manager.
    const TInstanceStart start = StartRunningInstance(instance, &manager, "ZEVA");
    EXPECT_EQ(start.Instance, 0);
    EXPECT_EQ(manager.m_nInstanceNumber, 0);
    EXPECT_EQ(start.ProcessCount, 1);
    EXPECT_EQ(Slot(0), 0u);
    // The reset dropped the whole table.
    EXPECT_EQ(Slot(1), std::nullopt);
    EXPECT_EQ(Slot(5), std::nullopt);
}

TEST_F(RunningInstance, CopyInAnotherFolderCountsButOtherUsersDoNot)
{
    Run({
        Process(0, "/opt/zeva/bin/ZEVA"), // the idle process is never one
        Process(10, "/opt/zeva/bin/ZEVA"),
        Process(11, "/home/me/old/zeva"),
        Process(12, "/opt/zeva/bin/ZEVA-helper"),
        Process(13, "/opt/zeva/bin/ZEVA", ::getuid() + 1), // another user's, read by an administrator
        Process(14, ""),                                   // another user's: its program is unknown
        Process(15, "/opt/zeva/bin/ZEVA"),
    });
    // Pids 10, 11 and 15 count. Case is ignored, so "zeva" in another folder matches, while
    // "ZEVA-helper" does not because the whole file name is compared.
    EXPECT_EQ(CountRunningProcesses("ZEVA"), 3);
    // The folder of the given name does not count either.
    EXPECT_EQ(CountRunningProcesses("/somewhere/else/Zeva"), 3);
    EXPECT_EQ(CountRunningProcesses("Fetchdesk"), 0);
    // An empty name matches nothing, not even pid 14, whose path is empty as well.
    EXPECT_EQ(CountRunningProcesses(""), 0);

    DWORD pid = 0;
    DWORD module = 0;
    // skip passes over that many matches in list order: 0 finds pid 10, 1 finds 11 and 2 finds 15.
    // A skip of 3 runs past the last match and fails.
    const DWORD expected[] = {10, 11, 15};
    for (int skip = 0; skip < 3; ++skip) {
        ASSERT_TRUE(FindProcessByModuleName("zeva", &pid, &module, skip)) << skip;
        EXPECT_EQ(pid, expected[skip]);
        EXPECT_EQ(module, 1u);
    }
    EXPECT_FALSE(FindProcessByModuleName("zeva", &pid, &module, 3));

    TModuleEntry entry;
    ASSERT_TRUE(GetModuleEntry(11, 1, &entry));
    EXPECT_EQ(entry.ExePath, "/home/me/old/zeva");
    EXPECT_EQ(entry.ModuleName, "zeva");
    EXPECT_EQ(entry.ProcessId, 11u);
    // A process has one module here, its program, numbered 1. The lookups after this one fail for
    // another user's process, an empty path and a pid that is not listed.
    EXPECT_FALSE(GetModuleEntry(11, 2, &entry));
    EXPECT_FALSE(GetModuleEntry(13, 1, &entry));
    EXPECT_FALSE(GetModuleEntry(14, 1, &entry));
    EXPECT_FALSE(GetModuleEntry(99, 1, &entry));
}

TEST_F(RunningInstance, AnotherUsersCopyDoesNotKeepStaleSlots)
{
    SetSlot(0, 0);
    Run({Process(20, "/opt/zeva/bin/ZEVA"), Process(21, "", ::getuid() + 1)});
    CRunningInstance instance(kKey);
    // Pid 21 has no readable path and does not count as a copy, so this one is alone and the held
    // slot 0 is cleared. Had it counted, the answer would be 1.
    EXPECT_EQ(StartRunningInstance(instance, nullptr, "ZEVA").Instance, 0);
}

TEST_F(RunningInstance, ClearSlotsFreesOnlyHeldValues)
{
    SetSlot(0, 0);
    SetSlot(1, 0xFFFFFFFFu);
    SetSlot(3, 3);
    SetSlot(4, 12345);
    SetSlot(10, 10); // beyond the ten it clears
    CRunningInstance instance(kKey);
    // Slot 0 holds a value and slot 1 is marked free, so 1 is the lowest that can be taken.
    ASSERT_EQ(instance.Acquire(), 1);
    ASSERT_EQ(Slot(1), 1u);
    // Each value present in slots 0 to 9 is overwritten, even 12345, which is not its slot's
    // number. Absent slots 2 and 5 are not created, and the object forgets its own number.
    instance.ClearSlots();
    EXPECT_EQ(instance.GetInstance(), -1);
    EXPECT_EQ(Slot(0), 0xFFFFFFFFu);
    EXPECT_EQ(Slot(1), 0xFFFFFFFFu);
    EXPECT_EQ(Slot(2), std::nullopt);
    EXPECT_EQ(Slot(3), 0xFFFFFFFFu);
    EXPECT_EQ(Slot(4), 0xFFFFFFFFu);
    EXPECT_EQ(Slot(5), std::nullopt);
    EXPECT_EQ(Slot(10), 10u);
}

TEST_F(RunningInstance, ExitOfTheLastCopyLeavesNoTable)
{
    Run({Process(30, "/opt/zeva/bin/ZEVA"), Process(31, "/opt/zeva/bin/ZEVA")});
    {
        CRunningInstance instance(kKey);
        ASSERT_EQ(StartRunningInstance(instance, nullptr, "ZEVA").Instance, 0);
        // Another copy still runs: the table stays and the slot is freed by the object.
        EndRunningInstance(instance, "ZEVA");
        EXPECT_EQ(Slot(0), 0u);
    }
    // The destructor freed the slot when the block ended, since EndRunningInstance had left it
    // held.
    EXPECT_EQ(Slot(0), 0xFFFFFFFFu);

    Run({Process(30, "/opt/zeva/bin/ZEVA")});
    {
        CRunningInstance instance(kKey);
        ASSERT_EQ(StartRunningInstance(instance, nullptr, "ZEVA").Instance, 0);
        EndRunningInstance(instance, "ZEVA");
    }
    // With one copy listed, EndRunningInstance removes the key itself, and the destructor that
    // runs after it must not create it again.
    EXPECT_FALSE(SlotsKeyExists());
}

TEST_F(RunningInstance, ResetOfAKeyThatDoesNotOpenDoesNothing)
{
    SetSlot(0, 0);
    CRunningInstance instance(kKey);
    ASSERT_EQ(instance.Acquire(), 1);
    // Neither a missing key nor an empty one falls back to the instance's own table: its number 1
    // and the held slot 0 both survive.
    instance.ResetTable("Software\\Quarvex Tech\\Missing");
    instance.ResetTable("");
    EXPECT_EQ(instance.GetInstance(), 1);
    EXPECT_EQ(Slot(0), 0u);
}

TEST_F(RunningInstance, DefaultsAreTheModulesProfileAndProgram)
{
    AFX_MODULE_STATE* state = AfxGetModuleState();
    // The module state is shared by the whole process, so a copy is kept and put back at the end
    // for the tests that follow.
    const AFX_MODULE_STATE saved = *state;
    state->m_strAppName = "ZEVA";
    SetRegistryKey("Quarvex Tech");
    // Both entries use this test program's own path, because the call below names no program and
    // the default comes from the module.
    Run({Process(40, state->m_strModulePath), Process(41, state->m_strModulePath)});
    {
        CRunningInstance instance;
        EXPECT_EQ(instance.GetRegistryKey(), kKey);
        const TInstanceStart start = StartRunningInstance(instance);
        EXPECT_EQ(start.Instance, 0);
        EXPECT_EQ(start.ProcessCount, 2);
        EXPECT_EQ(Slot(0), 0u);
    }
    // Without a profile there is no table to claim a slot in.
    state->m_strRegistryKey.Empty();
    CRunningInstance none;
    // Failure is reported as -1, the same number an instance has before it claims a slot.
    EXPECT_EQ(none.Acquire(), -1);
    *state = saved;
}

TEST_F(RunningInstance, CopiesAcquiringAtOnceGetDifferentNumbers)
{
    // The store is not opened before the fork, so each child opens its own connection.
    int go[2];
    int answers[2];
    // This pipe is a starting gate: nothing is written to it, and the children block in read until
    // its last write end is closed.
    ASSERT_EQ(pipe(go), 0);
    ASSERT_EQ(pipe(answers), 0);
    // More copies than two make a lost race likelier.
    pid_t children[4];
    for (pid_t& child : children) {
        child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Each child inherits the write end and must close its copy, or the read below would
            // not see the end of the pipe and the children would wait for ever.
            close(go[1]);
            char c;
            (void)!read(go[0], &c, 1); // returns when the parent closes its end
            CRunningInstance instance(kKey);
            const int n = instance.Acquire();
            (void)!write(answers[1], &n, sizeof n);
            // _exit runs no destructors, so the instance does not free its slot and the fixture is
            // not torn down in the child.
            _exit(0); // keeps the slot
        }
    }
    close(go[0]);
    close(go[1]); // both start now
    // The parent's own write end must go too; otherwise the read loop would not end once the
    // children have exited.
    close(answers[1]);
    std::vector<int> got;
    int n;
    while (read(answers[0], &n, sizeof n) == static_cast<ssize_t>(sizeof n))
        got.push_back(n);
    close(answers[0]);
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // Answers arrive in whatever order the children finish. Once sorted, a slot given twice would
    // show as, say, 0, 0, 1, 2.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<int>{0, 1, 2, 3}));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Slot(i), static_cast<DWORD>(i));
}

} // namespace
