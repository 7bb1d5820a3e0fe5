// TComputeProfitParams: one profit request a trade system hands to a signal's ComputeProfit, with
// the busy state that lets the trade system's range setters wait while a computation uses the
// range. The trade systems own their requests; each signal keeps a copy of the last request of
// every P&L type.
#pragma once

#include <condition_variable>
#include <mutex>

#include "platform/core/Sync.h"
#include "platform/core/Time.h"
#include "platform/core/wintypes.h"

class TProfitAndLoss;
class CGNNetworkCache;

// How long WaitWhileBusy waits at most: Tries steps of StepMs. Tests shrink it.
struct TBusyWaitLimits {
    int StepMs = 50;
    int Tries = 100;
};
TBusyWaitLimits& BusyWaitLimits();

// 1 while a computation owns the request's range.
class TBusyState {
public:
    TBusyState() = default;
    TBusyState(const TBusyState&) = delete;
    TBusyState& operator=(const TBusyState&) = delete;

    // 0 at once when free or owned by owner; with wait 0 the state; otherwise waits (bounded)
    // while busy and gives the final state. The caller goes on either way.
    int WaitWhileBusy(LONGLONG owner, BOOL wait);
    // Busy for owner; answers the previous owner for Release.
    LONGLONG MarkBusy(LONGLONG owner);
    void Release(LONGLONG previousOwner);
    int GetState() const;
    LONGLONG GetOwner() const;

private:
    mutable std::mutex m_Mutex;
    std::condition_variable m_Freed;
    int m_State = 0;
    int m_Spare = 0;
    LONGLONG m_Owner = -1;
};

// Process-wide ids of profit computations; every call takes a new one.
LONGLONG NextComputeCallId();

struct TComputeProfitParams {
    int ResultCode = -1;
    float StartingValue = 0;
    float CostPerTrade = 0;
    int PositionSide = 0;
    int RangeStart = 0;
    // Bars of the range after its first bar.
    int RangeLength = 0;
    // The data's bar count when the range was chosen; bars added since shift the range.
    int ReferenceBarCount = 0;
    // 0..3; any other value counts as 0.
    int PnLType = 0;
    // Receives the results instead of the signal's own record when set.
    TProfitAndLoss* Target = nullptr;
    int NetworkExtra = 0;
    int Relax = 1;
    CCriticalSection m_Lock;
    int Reserved1 = 0;
    // The series of the computation; the trade systems fill them from their data record.
    const float* Close = nullptr;
    const float* Open = nullptr;
    const float* High = nullptr;
    const float* Low = nullptr;
    const float* Volume = nullptr;
    const __time64_t* Dates = nullptr;
    int OverrideBarCount = 0;
    int MinStartBars = 0;
    int Reserved2 = 0;
    float Profit = 0;
    float TargetTradesPerYear = 0;
    int Reserved3 = 1;
    double Reserved4 = 0.005;
    TBusyState Busy;
    int FirstBar = 0;
    int LastBar = 0;
    int BarCount = 0;
    // Network signal: the cache its rule evaluation fills and reads when set (not owned, and not
    // copied with the request); otherwise the data record's cache. Computations that run beside
    // others on one data record each bring one.
    CGNNetworkCache* NetworkCache = nullptr;

    explicit TComputeProfitParams(int pnlType = 0) : PnLType(pnlType) {}
    // The values only: the lock and the busy state stay this request's own.
    TComputeProfitParams(const TComputeProfitParams& other);
    TComputeProfitParams& operator=(const TComputeProfitParams& other);

    // The P&L type held within 0..3.
    int GetPnLIndex() const { return PnLType >= 0 && PnLType <= 3 ? PnLType : 0; }
    // The range setters wait (bounded) while another computation uses the range.
    void SetFirstBar(LONGLONG caller, int bar);
    void SetLastBar(LONGLONG caller, int bar);
    void SetBarCount(LONGLONG caller, int count);
};
