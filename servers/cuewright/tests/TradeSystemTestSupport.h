// Test helpers of the trade systems: waits and timers shrunk for the length of a test.
#pragma once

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

} // namespace tradesystemtest
