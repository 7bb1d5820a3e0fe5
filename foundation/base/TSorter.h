// A table of (index, key, text) entries that is sorted by key, so that callers can rank things
// by a value and read back which thing stands at each position.
#pragma once

#include <algorithm>

#include "foundation/base/SafeArray.h"
#include "platform/core/String.h"

template <class K> struct TSortEntryT {
    int m_nIndex = -1;
    K m_Key = 0;
    CString m_strText;
};
using TSortEntry = TSortEntryT<double>;
using TSortEntryFloat = TSortEntryT<float>;
using TSortEntryInt = TSortEntryT<int>;

template <class K> bool CompareSortEntryLess(const TSortEntryT<K>& a, const TSortEntryT<K>& b)
{
    return a.m_Key < b.m_Key;
}
template <class K> bool CompareSortEntryGreater(const TSortEntryT<K>& a, const TSortEntryT<K>& b)
{
    return a.m_Key > b.m_Key;
}
// The standard order by key: first key below second key.
template <class K> bool CompareSortEntryKeys(const TSortEntryT<K>& a, const TSortEntryT<K>& b)
{
    return a.m_Key < b.m_Key;
}

template <class K> class TSorter {
public:
    using Entry = TSortEntryT<K>;
    static constexpr int DefaultSize = 50;

    explicit TSorter(int n = DefaultSize) { SetSize(n); }
    TSorter(const TSorter& other) { *this = other; }
    TSorter& operator=(const TSorter& other)
    {
        if (this == &other) return *this;
        Free();
        if (other.m_nCount > 0 && SafeNewArray(m_pEntries, other.m_nCount)) {
            m_nCount = other.m_nCount;
            std::copy(other.m_pEntries, other.m_pEntries + m_nCount, m_pEntries);
        }
        return *this;
    }
    virtual ~TSorter() { Free(); }

    // n entries, entry i holding index i, key 0 and an empty text. FALSE (and no entries) when
    // they cannot be made; a count below 1 leaves the table empty.
    BOOL SetSize(int n)
    {
        Free();
        if (n < 1) return n == 0;
        if (!SafeNewArray(m_pEntries, n)) return FALSE;
        m_nCount = n;
        for (int i = 0; i < n; ++i)
            m_pEntries[i].m_nIndex = i;
        return TRUE;
    }

    // Keys of the first n entries (−1: all; otherwise clamped to the count) from keys[0..n).
    // keyCount is how many keys the caller's array holds: an array too short for the entries to
    // be loaded, or none at all, changes nothing.
    void SetKeys(const K* keys, int n, int keyCount)
    {
        if (!keys) return;
        const int take = Clamp(n);
        if (keyCount < take) return;
        for (int i = 0; i < take; ++i)
            m_pEntries[i].m_Key = keys[i];
    }

    // Sorts the first n entries (−1: all; otherwise clamped to the count) by key; the order of
    // equal keys is not defined.
    void Sort(BOOL descending, int n = -1)
    {
        if (descending)
            Sort(CompareSortEntryGreater<K>, n);
        else
            Sort(CompareSortEntryLess<K>, n);
    }
    template <class Compare> void Sort(Compare compare, int n = -1)
    {
        const int take = Clamp(n);
        if (take > 1) std::sort(m_pEntries, m_pEntries + take, compare);
    }

    // Every entry back to its position as index, key 0 and an empty text.
    void ResetEntries()
    {
        for (int i = 0; i < m_nCount; ++i)
            m_pEntries[i] = Entry{i, 0, CString()};
    }

    int GetCount() const { return m_nCount; }
    Entry* GetEntries() { return m_pEntries; }
    const Entry* GetEntries() const { return m_pEntries; }
    Entry& operator[](int i) { return m_pEntries[i]; }
    const Entry& operator[](int i) const { return m_pEntries[i]; }
    // The index held at a position; −1 outside the table.
    int GetIndex(int position) const
    {
        return position >= 0 && position < m_nCount ? m_pEntries[position].m_nIndex : -1;
    }

    Entry* m_pEntries = nullptr;
    int m_nCount = 0;

private:
    int Clamp(int n) const { return n == -1 ? m_nCount : std::clamp(n, 0, m_nCount); }
    void Free()
    {
        SafeDeleteArray(m_pEntries);
        m_nCount = 0;
    }
};
