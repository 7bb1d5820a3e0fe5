// Guarded allocation, fill, copy and release of arrays. None of these lets an exception reach
// its caller: each catches everything and answers TRUE or FALSE, so array owners test a result
// and carry on instead of unwinding through half-built records.
#pragma once

#include <cstring>
#include <new>
#include <type_traits>

#include "platform/core/wintypes.h"

namespace qx::detail {
template <class T> constexpr size_t ElementSize(int elementSize)
{
    return elementSize < 1 ? sizeof(T) : static_cast<size_t>(elementSize);
}
} // namespace qx::detail

// Sets count × element size bytes to 0. An element size below 1 means sizeof(T); a larger one
// lets a caller reuse an instance for another record of the same layout.
template <class T> BOOL SafeZeroArray(T* p, int count, int elementSize = 0)
{
    static_assert(std::is_trivially_copyable_v<T>, "byte-wise zeroing needs a trivially copyable type");
    if (!p || count < 0) return FALSE;
    if (count == 0) return TRUE;
    try {
        std::memset(static_cast<void*>(p), 0,
                    static_cast<size_t>(count) * qx::detail::ElementSize<T>(elementSize));
        return TRUE;
    } catch (...) {
        return FALSE;
    }
}

// One block copy of count × element size bytes; no constructor or assignment runs.
template <class T> BOOL SafeCopyArray(T* dst, const T* src, int count, int elementSize = 0)
{
    static_assert(std::is_trivially_copyable_v<T>, "byte-wise copying needs a trivially copyable type");
    if (count < 1 || !dst || !src) return FALSE;
    try {
        std::memcpy(static_cast<void*>(dst), static_cast<const void*>(src),
                    static_cast<size_t>(count) * qx::detail::ElementSize<T>(elementSize));
        return TRUE;
    } catch (...) {
        return FALSE;
    }
}

// Plain storage for count elements into an empty owning pointer, every byte set to the low byte
// of fill. A pointer that already holds an array is left alone.
template <class T> BOOL SafeAllocArray(T*& p, int count, int fill = 0)
{
    static_assert(std::is_trivially_copyable_v<T>, "a byte fill needs a trivially copyable type");
    if (p || count < 1) return FALSE;
    try {
        p = new T[static_cast<size_t>(count)];
    } catch (...) {
        p = nullptr;
    }
    if (!p) return FALSE;
    std::memset(static_cast<void*>(p), fill & 0xFF, static_cast<size_t>(count) * sizeof(T));
    return TRUE;
}

// Storage for count elements into an empty owning pointer, copied from src when it is given
// (otherwise the contents are unspecified).
template <class T> BOOL SafeAllocCopyArray(T*& p, int count, const T* src)
{
    static_assert(std::is_trivially_copyable_v<T>, "byte-wise copying needs a trivially copyable type");
    if (p || count < 1) return FALSE;
    try {
        p = new T[static_cast<size_t>(count)];
    } catch (...) {
        p = nullptr;
    }
    if (!p) return FALSE;
    if (src) SafeCopyArray(p, src, count);
    return TRUE;
}

// count default-constructed elements into an empty owning pointer.
template <class T> BOOL SafeNewArray(T*& p, int count)
{
    if (p || count < 1) return FALSE;
    try {
        p = new T[static_cast<size_t>(count)]();
    } catch (...) {
        p = nullptr;
    }
    return p != nullptr;
}

// Deletes the array (element destructors run) and clears the pointer, also when a destructor
// threw; a null pointer is already released. So a caller can never delete twice.
template <class T> BOOL SafeDeleteArray(T*& p)
{
    if (!p) return TRUE;
    T* doomed = p;
    p = nullptr;
    try {
        delete[] doomed;
        return TRUE;
    } catch (...) {
        return FALSE;
    }
}

// One default-constructed object into an empty owning pointer.
template <class T> BOOL SafeNew(T*& p)
{
    if (p) return FALSE;
    try {
        p = new T();
    } catch (...) {
        p = nullptr;
    }
    return p != nullptr;
}

// Deletes one object made by SafeNew and clears the pointer; the contract of SafeDeleteArray.
template <class T> BOOL SafeDelete(T*& p)
{
    if (!p) return TRUE;
    T* doomed = p;
    p = nullptr;
    try {
        delete doomed;
        return TRUE;
    } catch (...) {
        return FALSE;
    }
}

// Single-object release of something whose destructor need not run.
template <class T> BOOL SafeDeleteRaw(T*& p)
{
    static_assert(std::is_trivially_destructible_v<T>, "SafeDeleteRaw runs no destructor");
    return SafeDelete(p);
}

// Copies n bytes one at a time, ascending.
BOOL SafeCopyMemory(void* dst, const void* src, int n);

// Enlarges an owned array by extra elements (also by none: it still reallocates). The old
// elements are copied to the front, with one block copy in mode 1 and one copy per element
// otherwise; the new ones keep their default-constructed state. FALSE, with the array and count
// unchanged, when the new array cannot be made. When the old array cannot be released the grown
// array is kept all the same (it already holds the data) and the release's FALSE is answered.
template <class T> BOOL SafeGrowArray(T** pp, int& count, int extra, int mode)
{
    if (!pp) return FALSE;
    const int grown = count + extra;
    T* fresh = nullptr;
    if (!SafeNewArray(fresh, grown)) return FALSE;
    T* old = *pp;
    if (old && count > 0) {
        if constexpr (std::is_trivially_copyable_v<T>) {
            if (mode == 1) {
                SafeCopyArray(fresh, old, count);
            } else {
                for (int i = 0; i < count; ++i)
                    SafeCopyArray(fresh + i, old + i, 1);
            }
        } else {
            // Records that own resources cannot be copied byte-wise; assignment is their copy.
            try {
                for (int i = 0; i < count; ++i)
                    fresh[i] = old[i];
            } catch (...) {
            }
        }
    }
    BOOL released = TRUE;
    if (old) released = SafeDeleteArray(*pp);
    *pp = fresh;
    count = grown;
    return released;
}

// Two owned arrays that are freed together.
template <class A, class B = A> struct TArrayPair {
    A* m_pFirst = nullptr;
    B* m_pSecond = nullptr;

    TArrayPair() = default;
    TArrayPair(const TArrayPair&) = delete;
    TArrayPair& operator=(const TArrayPair&) = delete;
    ~TArrayPair() { Free(); }
    void Free()
    {
        SafeDeleteArray(m_pFirst);
        SafeDeleteArray(m_pSecond);
    }
};

// An owned array with its element count.
template <class T> struct TOwnedBuffer {
    T* m_pData = nullptr;
    int m_nCount = 0;

    TOwnedBuffer() = default;
    TOwnedBuffer(const TOwnedBuffer&) = delete;
    TOwnedBuffer& operator=(const TOwnedBuffer&) = delete;
    ~TOwnedBuffer() { Free(); }
    void Free()
    {
        SafeDeleteArray(m_pData);
        m_nCount = 0;
    }
};
