// A growable array that several threads share: every operation takes the container's own lock
// for its whole duration and never calls out while holding it. Each vector has a lock of its
// own (named "TThreadSafeVector<n>" after a process-wide construction counter, for diagnostics),
// so two vectors never share one.
#pragma once

#include <atomic>
#include <chrono>
#include <climits>
#include <cstring>
#include <mutex>
#include <type_traits>

#include "platform/core/String.h"
#include "platform/core/wintypes.h"

namespace ThreadSafeVectorDetail {
inline std::atomic<unsigned> g_constructions{0};
}

template <class T> class TThreadSafeVector {
public:
    static constexpr DWORD kInfinite = 0xFFFFFFFF;
    static constexpr int kDefaultGrowStep = 10;

    TThreadSafeVector()
    {
        m_strMutexName.Format("TThreadSafeVector%u", ThreadSafeVectorDetail::g_constructions.fetch_add(1));
    }
    ~TThreadSafeVector()
    {
        std::lock_guard lock(m_mutex);
        m_nCount = 0;
        m_nCapacity = 0;
        delete[] m_pData;
        m_pData = nullptr;
    }
    TThreadSafeVector(const TThreadSafeVector&) = delete;
    TThreadSafeVector& operator=(const TThreadSafeVector&) = delete;

    int GetCount() const
    {
        Lock lock(*this);
        return lock ? m_nCount : 0;
    }
    int GetCapacity() const
    {
        Lock lock(*this);
        return lock ? m_nCapacity : 0;
    }

    // Copies element index into out; false, out untouched, for an index outside the vector.
    bool GetAt(int index, T& out) const
    {
        Lock lock(*this);
        if (!lock || index < 0 || index >= m_nCount) return false;
        out = m_pData[index];
        return true;
    }

    bool Contains(const T& value) const
    {
        Lock lock(*this);
        if (!lock) return false;
        for (int i = 0; i < m_nCount; ++i)
            if (m_pData[i] == value) return true;
        return false;
    }

    // Removes every element equal to value, the others keep their order; true when any went.
    bool RemoveAllEqual(const T& value)
    {
        Lock lock(*this);
        if (!lock) return false;
        int kept = 0;
        for (int i = 0; i < m_nCount; ++i) {
            if (m_pData[i] == value) continue;
            if (kept != i) m_pData[kept] = m_pData[i];
            ++kept;
        }
        const bool changed = kept != m_nCount;
        m_nCount = kept;
        return changed;
    }

    // The array stays allocated.
    void RemoveAll()
    {
        Lock lock(*this);
        if (lock) m_nCount = 0;
    }

    // False, the vector unchanged, when it cannot grow.
    bool Add(const T& element)
    {
        Lock lock(*this);
        if (!lock || m_nCount == INT_MAX) return false;
        if (m_nCount + 1 > m_nCapacity && !GrowLocked(m_nCount + 1)) return false;
        m_pData[m_nCount] = element;
        ++m_nCount;
        return true;
    }

    // Room for needed elements, allocated as needed + grow step; false, the vector unchanged, when
    // the allocation fails.
    bool Grow(int needed)
    {
        Lock lock(*this);
        return lock && GrowLocked(needed);
    }

    // Removes element index and answers the element now at index. An index outside the vector
    // changes nothing and answers the place just past the last element (null without an array).
    T* RemoveAt(int index)
    {
        Lock lock(*this);
        if (!lock) return nullptr;
        if (index < 0 || index >= m_nCount) return m_pData ? m_pData + m_nCount : nullptr;
        if (m_nCount == 1) {
            m_nCount = 0;
        } else if (index == m_nCount - 1) {
            --m_nCount;
        } else {
            MoveDown(index);
            --m_nCount;
        }
        return m_pData + index;
    }

    // Settings; set before the vector is shared.
    void SetLockTimeout(DWORD milliseconds) { m_dwLockTimeout = milliseconds; }
    void SetGrowStep(int step) { m_nGrowStep = step < 0 ? 0 : step; }
    void SetFillValue(const T& value, bool fillNewSlots)
    {
        m_fillValue = value;
        m_bFillNewSlots = fillNewSlots ? 1 : 0;
    }
    // Raw memory moves and copies; only types that allow it take them, others copy element-wise.
    void SetBlockCopy(bool blockCopy) { m_bBlockCopy = blockCopy ? 1 : 0; }
    bool UsesBlockCopy() const { return m_bBlockCopy && std::is_trivially_copyable_v<T>; }

    const CString& GetMutexName() const { return m_strMutexName; }

private:
    // Holds the container's lock for one operation; false when the timeout passed first.
    class Lock {
    public:
        explicit Lock(const TThreadSafeVector& v) : m_mutex(v.m_mutex)
        {
            if (v.m_dwLockTimeout == kInfinite) {
                m_mutex.lock();
                m_locked = true;
            } else {
                m_locked = m_mutex.try_lock_for(std::chrono::milliseconds(v.m_dwLockTimeout));
            }
        }
        ~Lock()
        {
            if (m_locked) m_mutex.unlock();
        }
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;
        explicit operator bool() const { return m_locked; }

    private:
        std::recursive_timed_mutex& m_mutex;
        bool m_locked = false;
    };

    bool GrowLocked(int needed)
    {
        if (needed <= m_nCapacity) return true;
        if (needed > INT_MAX - m_nGrowStep) return false;
        const int capacity = needed + m_nGrowStep;
        T* fresh = nullptr;
        try {
            fresh = new T[static_cast<size_t>(capacity)]();
            if (m_nCount > 0) CopyElements(fresh, m_pData, m_nCount);
            if (m_bFillNewSlots)
                for (int i = m_nCount; i < capacity; ++i)
                    fresh[i] = m_fillValue;
        } catch (...) {
            delete[] fresh;
            return false;
        }
        delete[] m_pData;
        m_pData = fresh;
        m_nCapacity = capacity;
        return true;
    }

    void CopyElements(T* to, const T* from, int count)
    {
        if constexpr (std::is_trivially_copyable_v<T>) {
            if (m_bBlockCopy) {
                std::memcpy(static_cast<void*>(to), from, sizeof(T) * static_cast<size_t>(count));
                return;
            }
        }
        for (int i = 0; i < count; ++i)
            to[i] = from[i];
    }

    // Every element after index one place down.
    void MoveDown(int index)
    {
        if constexpr (std::is_trivially_copyable_v<T>) {
            if (m_bBlockCopy) {
                std::memmove(static_cast<void*>(m_pData + index), m_pData + index + 1,
                             sizeof(T) * static_cast<size_t>(m_nCount - index - 1));
                return;
            }
        }
        for (int i = index; i < m_nCount - 1; ++i)
            m_pData[i] = m_pData[i + 1];
    }

    int m_nCount = 0;
    int m_nCapacity = 0;
    T* m_pData = nullptr;
    T m_fillValue{};
    DWORD m_dwLockTimeout = kInfinite;
    int m_nGrowStep = kDefaultGrowStep;
    int m_bFillNewSlots = 0;
    int m_bBlockCopy = 0;
    mutable std::recursive_timed_mutex m_mutex;
    CString m_strMutexName;
};
