/*
 * Works out how many seconds a request may wait, from its family's share of timeouts and its
 * pending count. Callers report through Record, BeginPending and EndPending, and Limit reads those
 * counters under the same lock.
 */
#include "iqfeed/IQFeedWaitLimits.h"

#include <algorithm>

int CIQFeedWaitLimits::Limit(eFamily family, int expectedCount, int pending)
{
    std::lock_guard hold(m_lock);
    TFamily& f = m_families[family];
    if (f.ended > 0) {
        const double share = static_cast<double>(f.timeouts) / f.ended;
        // Each quarter of timeouts adds 75 seconds: 1 timeout in 8 ended requests adds 37.5, and
        // the sum is cut to whole seconds.
        int candidate = static_cast<int>(kIQFeedMinWaitSeconds + share / 0.25 * 75.0);
        if (family == kHistory) candidate += std::max(expectedCount, 0) / 1000;
        // The base only rises; later successes do not lower it, only Reset does.
        f.base = std::clamp(std::max(f.base, candidate), kIQFeedMinWaitSeconds, kIQFeedMaxWaitSeconds);
    }
    // The first pending request adds nothing and each further one 10 seconds: 3 pending give 20.
    const int allowance = std::clamp(pending * 10 - 10, 0, kIQFeedMaxWaitSeconds);
    return std::min(f.base + allowance, kIQFeedMaxWaitSeconds);
}

void CIQFeedWaitLimits::Record(eFamily family, int timedOut)
{
    std::lock_guard hold(m_lock);
    TFamily& f = m_families[family];
    ++f.ended;
    if (timedOut) ++f.timeouts;
}

int CIQFeedWaitLimits::BeginPending(eFamily family)
{
    std::lock_guard hold(m_lock);
    return ++m_families[family].pending;
}

int CIQFeedWaitLimits::EndPending(eFamily family)
{
    std::lock_guard hold(m_lock);
    int& pending = m_families[family].pending;
    pending = std::max(pending - 1, 0);
    return pending;
}

int CIQFeedWaitLimits::GetPending(eFamily family)
{
    std::lock_guard hold(m_lock);
    return m_families[family].pending;
}

void CIQFeedWaitLimits::Reset()
{
    std::lock_guard hold(m_lock);
    for (TFamily& f : m_families)
        f = TFamily();
}

CIQFeedWaitLimits& CIQFeedWaitLimits::Get()
{
    static CIQFeedWaitLimits limits;
    return limits;
}
