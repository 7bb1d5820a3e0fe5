// Counters that carry their own lock: NextValue answers the current value and advances it,
// starting again at the kind's restart value once the maximum has been handed out.
#pragma once

#include <cstdint>
#include <limits>
#include <mutex>
#include <type_traits>

template <class T> class TGuardedCounter {
public:
    // The wrap flag (signed kinds only) restarts at -max instead of 0.
    explicit TGuardedCounter(T start = 0, bool wrapNegative = false) : m_value(start), m_wrap(wrapNegative) {}

    T NextValue()
    {
        std::lock_guard lk(m_mu);
        const T current = m_value;
        if (current < std::numeric_limits<T>::max()) {
            ++m_value;
        } else if constexpr (std::is_signed_v<T>) {
            m_value = m_wrap ? -std::numeric_limits<T>::max() : 0;
        } else {
            m_value = 0;
        }
        return current;
    }
    T GetValue() const
    {
        std::lock_guard lk(m_mu);
        return m_value;
    }

private:
    mutable std::mutex m_mu;
    T m_value;
    bool m_wrap;
};

using TGuardedCounterInt = TGuardedCounter<int32_t>;
using TGuardedCounterUInt = TGuardedCounter<uint32_t>;
using TGuardedCounterInt64 = TGuardedCounter<int64_t>;
using TGuardedCounterUInt64 = TGuardedCounter<uint64_t>;
