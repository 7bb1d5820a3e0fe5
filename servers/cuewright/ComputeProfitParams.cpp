/*
 * Carries a profit request's values from one copy to another and coordinates who may change its
 * bar range. A computation marks the request busy under its call id and later releases it with the
 * owner that marking returned. In between, the range setters wait on the same mutex and condition
 * variable before they write.
 */
#include "servers/cuewright/ComputeProfitParams.h"

#include <atomic>
#include <chrono>
#include <limits>

TBusyWaitLimits& BusyWaitLimits()
{
    static TBusyWaitLimits limits;
    return limits;
}

int TBusyState::WaitWhileBusy(LONGLONG owner, BOOL wait)
{
    std::unique_lock lock(m_Mutex);
    // The owner passes even while the state is 1, so a computation can set its own range without
    // waiting for itself.
    if (m_State != 1 || m_Owner == owner) return 0;
    if (!wait) return m_State;
    const TBusyWaitLimits limits = BusyWaitLimits();
    // Widened before multiplying so large settings cannot overflow int. The defaults give 50 ms x
    // 100 = 5000 ms.
    const auto limit = std::chrono::milliseconds(static_cast<LONGLONG>(limits.StepMs) * limits.Tries);
    // The predicate is checked again after every wake-up, so a spurious one does not end the wait
    // early.
    m_Freed.wait_for(lock, limit, [this] { return m_State != 1; });
    return m_State;
}

LONGLONG TBusyState::MarkBusy(LONGLONG owner)
{
    std::lock_guard lock(m_Mutex);
    const LONGLONG previous = m_Owner;
    m_State = 1;
    m_Owner = owner;
    return previous;
}

void TBusyState::Release(LONGLONG previousOwner)
{
    {
        std::lock_guard lock(m_Mutex);
        m_State = 0;
        m_Owner = previousOwner;
    }
    // Notified outside the lock so that woken threads do not block on the mutex at once; several
    // setters may be waiting.
    m_Freed.notify_all();
}

int TBusyState::GetState() const
{
    std::lock_guard lock(m_Mutex);
    return m_State;
}

LONGLONG TBusyState::GetOwner() const
{
    std::lock_guard lock(m_Mutex);
    return m_Owner;
}

LONGLONG NextComputeCallId()
{
    static std::atomic<LONGLONG> next{std::numeric_limits<LONGLONG>::max() - 1};
    // Ids count down: fetch_sub gives the old value, so the first id is the maximum minus 2. The
    // atomic step keeps two threads from drawing the same one.
    return next.fetch_sub(1) - 1;
}

TComputeProfitParams::TComputeProfitParams(const TComputeProfitParams& other)
{
    *this = other;
}

// Copied by hand because TBusyState cannot be assigned; a new value field must be added here too,
// or copies silently keep their old one. Target and the series are copied as pointers, so the
// arrays must outlive every copy that reads them.
TComputeProfitParams& TComputeProfitParams::operator=(const TComputeProfitParams& o)
{
    if (this == &o) return *this;
    ResultCode = o.ResultCode;
    StartingValue = o.StartingValue;
    CostPerTrade = o.CostPerTrade;
    PositionSide = o.PositionSide;
    RangeStart = o.RangeStart;
    RangeLength = o.RangeLength;
    ReferenceBarCount = o.ReferenceBarCount;
    PnLType = o.PnLType;
    Target = o.Target;
    NetworkExtra = o.NetworkExtra;
    Relax = o.Relax;
    Reserved1 = o.Reserved1;
    Close = o.Close;
    Open = o.Open;
    High = o.High;
    Low = o.Low;
    Volume = o.Volume;
    Dates = o.Dates;
    OverrideBarCount = o.OverrideBarCount;
    MinStartBars = o.MinStartBars;
    Reserved2 = o.Reserved2;
    Profit = o.Profit;
    TargetTradesPerYear = o.TargetTradesPerYear;
    Reserved3 = o.Reserved3;
    Reserved4 = o.Reserved4;
    FirstBar = o.FirstBar;
    LastBar = o.LastBar;
    BarCount = o.BarCount;
    return *this;
}

void TComputeProfitParams::SetFirstBar(LONGLONG caller, int bar)
{
    Busy.WaitWhileBusy(caller, TRUE);
    FirstBar = bar;
}

void TComputeProfitParams::SetLastBar(LONGLONG caller, int bar)
{
    Busy.WaitWhileBusy(caller, TRUE);
    LastBar = bar;
}

void TComputeProfitParams::SetBarCount(LONGLONG caller, int count)
{
    Busy.WaitWhileBusy(caller, TRUE);
    BarCount = count;
}
