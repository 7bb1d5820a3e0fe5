// Test helpers of the trade systems: waits and timers shrunk for the length of a test.
#pragma once

#include <sys/syscall.h>
#include <sys/types.h>

#include <fstream>
#include <string>

#include "platform/core/tests/HangGuard.h"
#include "servers/cuewright/TradeSystemBaseImp.h"

namespace tradesystemtest {

// Short waits and timers; the limits the engines had are restored afterwards.
class ShrunkLimits {
public:
    ShrunkLimits() : m_saved(TradeSystemWaitLimits())
    {
        TTradeSystemWaitLimits& l = TradeSystemWaitLimits();
        l.PauseStepMs = 20;
        l.PauseSteps = 5;
        l.LockStepMs = l.LockStepPendingMs = 20;
        l.LockSteps = l.LockStepsPending = 3;
        l.StopStepMs = 30;
        l.StopSteps = 3;
        l.LoaderStepMs = 5;
        l.FinishSleepMs = 0;
        l.LoadRetryMs = 10;
        l.TrainRetryMs = 10;
    }
    ~ShrunkLimits() { TradeSystemWaitLimits() = m_saved; }
    ShrunkLimits(const ShrunkLimits&) = delete;
    ShrunkLimits& operator=(const ShrunkLimits&) = delete;

private:
    TTradeSystemWaitLimits m_saved;
};

// The engines' limits as they were, restored at the end of the scope.
class KeptLimits {
public:
    KeptLimits() : m_saved(TradeSystemWaitLimits()) {}
    ~KeptLimits() { TradeSystemWaitLimits() = m_saved; }
    KeptLimits(const KeptLimits&) = delete;
    KeptLimits& operator=(const KeptLimits&) = delete;

private:
    TTradeSystemWaitLimits m_saved;
};

// A run's pauses and stops are waited for, however long a loaded machine takes to reach them; the
// limits only guard against a hang (a ShrunkLimits or KeptLimits of the test restores them).
inline void WaitForPausesAndStops()
{
    TTradeSystemWaitLimits& l = TradeSystemWaitLimits();
    l.PauseStepMs = l.LockStepMs = l.LockStepPendingMs = l.StopStepMs = 1000;
    l.PauseSteps = l.LockSteps = l.LockStepsPending = l.StopSteps = qxtest::kHangGuardMs / 1000;
}

// Whether thread `id` of this process sleeps in the kernel waiting on a lock (a futex wait).
inline bool SleepsInTheKernel(pid_t id)
{
    std::ifstream in("/proc/self/task/" + std::to_string(id) + "/syscall");
    long call = -1;
    return in >> call && call == SYS_futex;
}

} // namespace tradesystemtest
