// Guarded allocation, fill, copy and release of arrays. None of these lets an exception reach
// its caller: each catches everything and answers TRUE or FALSE, so array owners test a result
// and carry on instead of unwinding through half-built records.
#pragma once

#include <algorithm>
#include <cstring>
#include <new>
#include <type_traits>

#include "platform/core/String.h"
#include "platform/core/Time.h"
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

// ---- the named members of the family ------------------------------------------------------------
// The arrays and records of the tools and views go through these. They keep the guard of a 32-bit
// heap: a request whose byte size (with the 4-byte count kept before arrays whose elements have
// destructors) reaches 4 GiB is refused, so callers see the same refusals as on the older heap.

namespace qx::detail {
constexpr unsigned long long kRequestLimit = 0x100000000ull;
// TRUE when count elements of elementSize bytes, plus extra, stay below the request limit.
constexpr bool RequestFits(int count, unsigned long long elementSize, unsigned long long extra = 0)
{
    return count > 0 && static_cast<unsigned long long>(count) * elementSize + extra < kRequestLimit;
}
// The nominal element sizes the guard counts with.
constexpr unsigned long long kComplexSize = 16; // {real, imaginary}
constexpr unsigned long long kPointSize = 8;    // two 32-bit coordinates
constexpr unsigned long long kTimeSize = 8;     // a 64-bit time
constexpr unsigned long long kStringEntrySize = 12;
constexpr unsigned long long kStringPairSize = 8;
constexpr unsigned long long kCountPrefix = 4;
} // namespace qx::detail

// One record of a list of texts with two values, as the tools' lists keep them.
struct stStringEntry {
    int nValue1 = 0;
    int nValue2 = 0;
    CString strText;
};
// Two texts, as the tools' name/value lists keep them.
struct stStringPair {
    CString strFirst;
    CString strSecond;
};
// One complex number of the Fourier transform.
struct stComplex {
    double re = 0;
    double im = 0;
};

// count doubles into an empty *pp, every byte set to the low byte of fill.
inline BOOL AllocDoubleArray(double** pp, int count, int fill)
{
    if (!pp || !qx::detail::RequestFits(count, sizeof(double))) return FALSE;
    return SafeAllocArray(*pp, count, fill);
}
inline BOOL AllocByteArray(BYTE** pp, int count, int fill)
{
    if (!pp || !qx::detail::RequestFits(count, 1)) return FALSE;
    return SafeAllocArray(*pp, count, fill);
}
// count 32-bit values, each set to fill.
inline BOOL AllocDwordArray(DWORD** pp, int count, DWORD fill)
{
    if (!pp || !qx::detail::RequestFits(count, sizeof(DWORD))) return FALSE;
    if (!SafeAllocArray(*pp, count, 0)) return FALSE;
    std::fill(*pp, *pp + count, fill);
    return TRUE;
}
// count times, each time 0.
inline BOOL AllocTimeArray(CTime** pp, int count)
{
    if (!pp || !qx::detail::RequestFits(count, qx::detail::kTimeSize)) return FALSE;
    return SafeNewArray(*pp, count);
}
// count complex numbers, both parts 0.
inline BOOL AllocComplexArray(stComplex** pp, int count)
{
    if (!pp || !qx::detail::RequestFits(count, qx::detail::kComplexSize)) return FALSE;
    return SafeNewArray(*pp, count);
}
// count polygon points, not initialised.
inline BOOL AllocPointArray(POINT** pp, int count)
{
    if (!pp || !qx::detail::RequestFits(count, qx::detail::kPointSize) || *pp) return FALSE;
    try {
        *pp = new POINT[static_cast<size_t>(count)];
    } catch (...) {
        *pp = nullptr;
    }
    return *pp != nullptr;
}

// Sets count × size bytes to 0 (size below 1: the member's element size). FALSE for a null buffer
// or a negative count; a count of 0 does nothing and answers TRUE.
inline BOOL ZeroByteArray(BYTE* buffer, int count, int size = 0)
{
    return SafeZeroArray(buffer, count, size < 1 ? 1 : size);
}
inline BOOL ZeroDoubleArray(double* buffer, int count, int size = 0)
{
    return SafeZeroArray(reinterpret_cast<BYTE*>(buffer), count,
                         size < 1 ? static_cast<int>(sizeof(double)) : size);
}
// The default record is a quote record (TFinancialQuote, 393 bytes).
constexpr int kQuoteRecordSize = 393;
inline BOOL ZeroRecordArray(void* buffer, int count, int size = 0)
{
    return SafeZeroArray(static_cast<BYTE*>(buffer), count, size < 1 ? kQuoteRecordSize : size);
}
// Copies count × size bytes (size below 1: 8); FALSE for a count below 1 or a null pointer.
inline BOOL CopyDoubleArray(double* dst, const double* src, int count, int size = 0)
{
    return SafeCopyArray(reinterpret_cast<BYTE*>(dst), reinterpret_cast<const BYTE*>(src), count,
                         size < 1 ? static_cast<int>(sizeof(double)) : size);
}
// count doubles into an empty *pp, copied from src when it is given.
inline BOOL DuplicateDoubleArray(double** pp, int count, const double* src)
{
    if (!pp || !qx::detail::RequestFits(count, sizeof(double))) return FALSE;
    return SafeAllocCopyArray(*pp, count, src);
}

// count entries, each constructed, into an empty *pp. The entry type is a parameter so that
// tests can count constructions.
template <class E = stStringEntry> BOOL AllocStringEntryArray(E** pp, int count)
{
    if (!pp || !qx::detail::RequestFits(count, qx::detail::kStringEntrySize, qx::detail::kCountPrefix))
        return FALSE;
    return SafeNewArray(*pp, count);
}
template <class E = stStringPair> BOOL AllocStringPairArray(E** pp, int count)
{
    if (!pp || !qx::detail::RequestFits(count, qx::detail::kStringPairSize, qx::detail::kCountPrefix))
        return FALSE;
    return SafeNewArray(*pp, count);
}

// Frees a plain array; TRUE when *pp was null or the array is gone, FALSE when the delete threw.
// *pp is null afterwards in every case.
template <class T> BOOL DeleteArray(T** pp)
{
    static_assert(std::is_trivially_destructible_v<T>, "arrays with destructors have their own member");
    return pp ? SafeDeleteArray(*pp) : TRUE;
}
// Frees an array of AllocStringEntryArray or AllocStringPairArray, running each destructor.
template <class E> BOOL DeleteStringEntryArray(E** pp)
{
    return pp ? SafeDeleteArray(*pp) : TRUE;
}
// Frees a text made on the heap.
inline BOOL DeleteStringObject(CString** pp)
{
    return pp ? SafeDelete(*pp) : TRUE;
}
