// Basic types of the Windows form of the system, with Windows sizes, on Linux.
// Plain `long` is 64-bit here and never appears in a record, a file format or an interface.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

// ---- integers -------------------------------------------------------------------------------
using BOOL = int32_t;
using INT = int32_t;
using UINT = uint32_t;
using LONG = int32_t;
using ULONG = uint32_t;
using DWORD = uint32_t;
using WORD = uint16_t;
using USHORT = uint16_t;
using SHORT = int16_t;
using BYTE = uint8_t;
using UCHAR = uint8_t;
using CHAR = char;
using TCHAR = char;
using WCHAR = char16_t;
using OLECHAR = char;
using BOOLEAN = uint8_t;
using LONGLONG = int64_t;
using ULONGLONG = uint64_t;
using __int64 = int64_t;
using DWORDLONG = uint64_t;
using DWORD64 = uint64_t;
using UINT64 = uint64_t;
using INT64 = int64_t;
using UINT32 = uint32_t;
using INT32 = int32_t;
using FLOAT = float;
using DOUBLE = double;

// Pointer-sized values: whatever the Windows form carried in a 32-bit integer holding an address.
using INT_PTR = intptr_t;
using UINT_PTR = uintptr_t;
using LONG_PTR = intptr_t;
using ULONG_PTR = uintptr_t;
using DWORD_PTR = uintptr_t;
using SIZE_T = size_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;

using LPSTR = char*;
using LPCSTR = const char*;
using LPTSTR = char*;
using LPCTSTR = const char*;
using LPOLESTR = char*;
using LPCOLESTR = const char*;
using LPVOID = void*;
using LPCVOID = const void*;
using PVOID = void*;
using LPBYTE = BYTE*;
using LPDWORD = DWORD*;
using LPLONG = LONG*;
using LPBOOL = BOOL*;
using LPINT = INT*;
using LPWORD = WORD*;
using BSTR = char*;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#ifndef MAX_PATH
#define MAX_PATH 260
#endif
#ifndef _T
// Text is plain char here, so the three text macros leave a literal as it is.
#define _T(x) x
#endif
#ifndef _TEXT
#define _TEXT(x) x
#endif
#ifndef TEXT
#define TEXT(x) x
#endif
#ifndef CALLBACK
#define CALLBACK
#endif
#ifndef WINAPI
#define WINAPI
#endif
#ifndef STDMETHODCALLTYPE
#define STDMETHODCALLTYPE
#endif
#ifndef STDAPI
// C linkage keeps the exported name undecorated, so it can be looked up by its plain name.
#define STDAPI extern "C" HRESULT
#endif

// ---- result codes --------------------------------------------------------------------------
using HRESULT = int32_t;
using SCODE = int32_t;

// Failure codes have the top bit set and do not fit a positive int32_t. The cast keeps the bits
// and makes them negative: 0x80004005 becomes -2147467259.
constexpr HRESULT MakeHresult(uint32_t v)
{
    return static_cast<HRESULT>(v);
}

#define S_OK ((HRESULT)0)
// Positive, and therefore a success. Where it must be told from S_OK, compare for equality instead
// of using SUCCEEDED.
#define S_FALSE ((HRESULT)1)
#define E_NOTIMPL MakeHresult(0x80004001u)
#define E_NOINTERFACE MakeHresult(0x80004002u)
#define E_POINTER MakeHresult(0x80004003u)
#define E_ABORT MakeHresult(0x80004004u)
#define E_FAIL MakeHresult(0x80004005u)
#define E_UNEXPECTED MakeHresult(0x8000FFFFu)
// This code and the next three are Win32 error numbers wrapped as by HRESULT_FROM_WIN32: 5, 6, 14
// and 87.
#define E_ACCESSDENIED MakeHresult(0x80070005u)
#define E_HANDLE MakeHresult(0x80070006u)
#define E_OUTOFMEMORY MakeHresult(0x8007000Eu)
#define E_INVALIDARG MakeHresult(0x80070057u)
#define REGDB_E_CLASSNOTREG MakeHresult(0x80040154u)
#define REGDB_E_READREGDB MakeHresult(0x80040150u)
#define CLASS_E_NOAGGREGATION MakeHresult(0x80040110u)
#define CLASS_E_CLASSNOTAVAILABLE MakeHresult(0x80040111u)
#define CO_E_NOTINITIALIZED MakeHresult(0x800401F0u)
#define CO_E_CLASSSTRING MakeHresult(0x800401F3u)
#define CO_E_DLLNOTFOUND MakeHresult(0x80040C01u)
#define RPC_E_CHANGED_MODE MakeHresult(0x80010106u)
#define DISP_E_MEMBERNOTFOUND MakeHresult(0x80020003u)
#define DISP_E_TYPEMISMATCH MakeHresult(0x80020005u)
#define DISP_E_BADPARAMCOUNT MakeHresult(0x8002000Eu)
#define DISP_E_UNKNOWNNAME MakeHresult(0x80020006u)
#define DISP_E_EXCEPTION MakeHresult(0x80020009u)
#define DISP_E_OVERFLOW MakeHresult(0x8002000Au)
#define CONNECT_E_NOCONNECTION MakeHresult(0x80040200u)
#define CONNECT_E_ADVISELIMIT MakeHresult(0x80040201u)
// The two SELFREG codes have the same numbers as the two CONNECT codes above, so their meaning
// depends on the call that returned them, and one switch cannot list both.
#define SELFREG_E_CLASS MakeHresult(0x80040201u)
#define SELFREG_E_TYPELIB MakeHresult(0x80040200u)

// Only the sign counts, so every value from 0 up is a success.
#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#define FAILED(hr) (((HRESULT)(hr)) < 0)
#define FACILITY_WIN32 7
#define HRESULT_CODE(hr) ((hr)&0xFFFF)
// The mask drops the sign bits that the shift brings in. E_ACCESSDENIED, 0x80070005, splits into
// facility 7 and code 5.
#define HRESULT_FACILITY(hr) (((hr) >> 16) & 0x1FFF)
// Turns 2 into 0x80070002. Zero stays S_OK, and a value with the top bit set passes through
// unchanged, so wrapping a code twice does no harm. Of other values only the low 16 bits survive.
constexpr HRESULT HRESULT_FROM_WIN32(uint32_t x)
{
    return static_cast<HRESULT>(x) <= 0
               ? static_cast<HRESULT>(x)
               : static_cast<HRESULT>((x & 0x0000FFFFu) | (FACILITY_WIN32 << 16) | 0x80000000u);
}

// ---- Windows error numbers (GetLastError) ---------------------------------------------------
#define ERROR_SUCCESS 0L
// The L suffix makes these numbers long, 64 bits here, so a template or a variable argument list
// sees long and not DWORD.
#define NO_ERROR 0L
#define ERROR_INVALID_FUNCTION 1L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_PATH_NOT_FOUND 3L
#define ERROR_TOO_MANY_OPEN_FILES 4L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_NOT_ENOUGH_MEMORY 8L
#define ERROR_INVALID_DATA 13L
#define ERROR_OUTOFMEMORY 14L
#define ERROR_NOT_SAME_DEVICE 17L
#define ERROR_NO_MORE_FILES 18L
#define ERROR_WRITE_PROTECT 19L
#define ERROR_SHARING_VIOLATION 32L
#define ERROR_LOCK_VIOLATION 33L
#define ERROR_HANDLE_EOF 38L
#define ERROR_HANDLE_DISK_FULL 39L
#define ERROR_NOT_SUPPORTED 50L
#define ERROR_FILE_EXISTS 80L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_BROKEN_PIPE 109L
#define ERROR_DISK_FULL 112L
#define ERROR_CALL_NOT_IMPLEMENTED 120L
#define ERROR_INSUFFICIENT_BUFFER 122L
#define ERROR_INVALID_NAME 123L
#define ERROR_MOD_NOT_FOUND 126L
#define ERROR_PROC_NOT_FOUND 127L
#define ERROR_DIR_NOT_EMPTY 145L
#define ERROR_BAD_PATHNAME 161L
#define ERROR_BUSY 170L
#define ERROR_ALREADY_EXISTS 183L
#define ERROR_FILENAME_EXCED_RANGE 206L
#define ERROR_MORE_DATA 234L
// 258 is also the value of WAIT_TIMEOUT, 0x102; the wait result has the plain name, so the error
// number carries a suffix.
#define WAIT_TIMEOUT_ERROR 258L
#define ERROR_NO_MORE_ITEMS 259L
#define ERROR_DIRECTORY 267L
#define ERROR_NOT_OWNER 288L
#define ERROR_INVALID_WINDOW_HANDLE 1400L
#define ERROR_TIMEOUT 1460L
#define ERROR_CANCELLED 1223L
#define ERROR_BADKEY 1010L
#define ERROR_CANTOPEN 1011L
#define ERROR_CANTREAD 1012L
#define ERROR_CANTWRITE 1013L
#define ERROR_KEY_DELETED 1018L

extern "C" {
// Kept per thread. Read it right after the failing call, before another call can replace it.
DWORD GetLastError();
void SetLastError(DWORD error);
}
// The Windows error number that corresponds to an errno value (ERROR_INVALID_FUNCTION for unknown ones).
DWORD Win32ErrorFromErrno(int err);
// Sets the thread's last error from errno and returns it.
DWORD SetLastErrorFromErrno();

// ---- colours ---------------------------------------------------------------------------------
using COLORREF = uint32_t;
// Red goes in the lowest byte: RGB(255, 128, 0) is 0x000080FF. Components are masked and not
// clamped, so 256 becomes 0. The top byte stays 0.
constexpr COLORREF RGB(int r, int g, int b)
{
    return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr BYTE GetRValue(COLORREF c)
{
    return static_cast<BYTE>(c & 0xFF);
}
constexpr BYTE GetGValue(COLORREF c)
{
    return static_cast<BYTE>((c >> 8) & 0xFF);
}
constexpr BYTE GetBValue(COLORREF c)
{
    return static_cast<BYTE>((c >> 16) & 0xFF);
}
// The special values have a top byte that RGB never sets, so they cannot clash with a real colour.
// CLR_NONE and CLR_INVALID are equal and cannot be told apart. Test for them before splitting a
// colour: CLR_DEFAULT would read as black.
#define CLR_NONE 0xFFFFFFFFu
#define CLR_INVALID 0xFFFFFFFFu
#define CLR_DEFAULT 0xFF000000u

// ---- word and parameter macros ---------------------------------------------------------------
constexpr WORD LOWORD(uintptr_t v)
{
    return static_cast<WORD>(v & 0xFFFF);
}
// Takes bits 16 to 31; the upper half of a 64-bit parameter is ignored.
constexpr WORD HIWORD(uintptr_t v)
{
    return static_cast<WORD>((v >> 16) & 0xFFFF);
}
constexpr BYTE LOBYTE(uintptr_t v)
{
    return static_cast<BYTE>(v & 0xFF);
}
constexpr BYTE HIBYTE(uintptr_t v)
{
    return static_cast<BYTE>((v >> 8) & 0xFF);
}
// Both halves are cut to 16 bits, so negative coordinates can be packed. The result is negative
// when hi has its top bit set: MAKELONG(1, 0x8000) is -2147483647.
constexpr LONG MAKELONG(uintptr_t lo, uintptr_t hi)
{
    return static_cast<LONG>(static_cast<DWORD>((lo & 0xFFFF) | ((hi & 0xFFFF) << 16)));
}
// The first argument is the low byte: MAKEWORD(0x34, 0x12) is 0x1234.
constexpr WORD MAKEWORD(uintptr_t lo, uintptr_t hi)
{
    return static_cast<WORD>((lo & 0xFF) | ((hi & 0xFF) << 8));
}
// The step through DWORD stops the sign of MAKELONG from spreading into the upper 32 bits: two
// halves of 0xFFFF give 0xFFFFFFFF and not all 64 bits set.
constexpr WPARAM MAKEWPARAM(uintptr_t lo, uintptr_t hi)
{
    return static_cast<WPARAM>(static_cast<DWORD>(MAKELONG(lo, hi)));
}
// Zero-extended like MAKEWPARAM, so a packed value never equals an LPARAM of -1.
constexpr LPARAM MAKELPARAM(uintptr_t lo, uintptr_t hi)
{
    return static_cast<LPARAM>(static_cast<DWORD>(MAKELONG(lo, hi)));
}
constexpr LRESULT MAKELRESULT(uintptr_t lo, uintptr_t hi)
{
    return static_cast<LRESULT>(static_cast<DWORD>(MAKELONG(lo, hi)));
}
// Sign-extending coordinate extraction.
constexpr int GET_X_LPARAM(LPARAM lp)
{
    // The cast to SHORT restores the sign: 0xFFFB reads as -5, where LOWORD alone would give
    // 65531. Points left of or above the origin depend on this.
    return static_cast<int>(static_cast<SHORT>(LOWORD(static_cast<uintptr_t>(lp))));
}
constexpr int GET_Y_LPARAM(LPARAM lp)
{
    return static_cast<int>(static_cast<SHORT>(HIWORD(static_cast<uintptr_t>(lp))));
}
// Carries a 16-bit id in a pointer. The result addresses no string and must not be read as one;
// test with IS_INTRESOURCE first.
#define MAKEINTRESOURCE(i) reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(static_cast<WORD>(i)))
// Also true for a null pointer, which looks like id 0.
#define IS_INTRESOURCE(p) ((reinterpret_cast<uintptr_t>(p) >> 16) == 0)

// ---- geometry --------------------------------------------------------------------------------
struct POINT {
    LONG x;
    LONG y;
};
struct SIZE {
    LONG cx;
    LONG cy;
};
struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
struct POINTS {
    SHORT x;
    SHORT y;
};
using LPPOINT = POINT*;
using LPRECT = RECT*;
using LPCRECT = const RECT*;
using LPSIZE = SIZE*;

class CSize;
// Adds no data or virtual methods to POINT, so it can be passed wherever a POINT is expected.
class CPoint : public POINT {
public:
    constexpr CPoint() : POINT{0, 0} {}
    constexpr CPoint(int x0, int y0) : POINT{x0, y0} {}
    constexpr CPoint(POINT p) : POINT(p) {}
    // Unpacks a mouse message's parameter, x from the low word and y from the high one. It is
    // explicit so that a single integer does not silently turn into a point.
    explicit constexpr CPoint(LPARAM lp) : POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)} {}
    void SetPoint(int x0, int y0) { x = x0, y = y0; }
    void Offset(int dx, int dy) { x += dx, y += dy; }
    void Offset(POINT p) { Offset(p.x, p.y); }
    bool operator==(const POINT& o) const { return x == o.x && y == o.y; }
    bool operator!=(const POINT& o) const { return !(*this == o); }
    // Of the same class, so that neither order of the operands is a better match.
    bool operator==(const CPoint& o) const { return x == o.x && y == o.y; }
    bool operator!=(const CPoint& o) const { return !(*this == o); }
    CPoint& operator+=(POINT p) { return Offset(p), *this; }
    // Works on the caller's point by value, so p -= p gives (0, 0).
    CPoint& operator-=(POINT p) { return Offset(-p.x, -p.y), *this; }
    CPoint operator+(POINT p) const { return {x + p.x, y + p.y}; }
    CPoint operator-(POINT p) const { return {x - p.x, y - p.y}; }
    CPoint operator-() const { return {-x, -y}; }
};

class CSize : public SIZE {
public:
    constexpr CSize() : SIZE{0, 0} {}
    constexpr CSize(int cx0, int cy0) : SIZE{cx0, cy0} {}
    constexpr CSize(SIZE s) : SIZE(s) {}
    bool operator==(const SIZE& o) const { return cx == o.cx && cy == o.cy; }
    bool operator!=(const SIZE& o) const { return !(*this == o); }
    // Has the same purpose as the same-class comparison in CPoint.
    bool operator==(const CSize& o) const { return cx == o.cx && cy == o.cy; }
    bool operator!=(const CSize& o) const { return !(*this == o); }
    CSize operator+(SIZE s) const { return {cx + s.cx, cy + s.cy}; }
    CSize operator-(SIZE s) const { return {cx - s.cx, cy - s.cy}; }
    CSize& operator+=(SIZE s) { return cx += s.cx, cy += s.cy, *this; }
    CSize& operator-=(SIZE s) { return cx -= s.cx, cy -= s.cy, *this; }
};

// Right and bottom are exclusive, as in the Windows form.
class CRect : public RECT {
public:
    constexpr CRect() : RECT{0, 0, 0, 0} {}
    constexpr CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
    constexpr CRect(const RECT& r) : RECT(r) {}
    // Reads through the pointer at once, so it must not be null.
    constexpr CRect(const RECT* r) : RECT(*r) {}
    // The far corner is position plus size: (10, 20) with 30 by 40 gives right 40 and bottom 60,
    // both just outside the rectangle.
    constexpr CRect(POINT p, SIZE s) : RECT{p.x, p.y, p.x + s.cx, p.y + s.cy} {}
    constexpr CRect(POINT tl, POINT br) : RECT{tl.x, tl.y, br.x, br.y} {}

    // Negative when the sides are swapped; call NormalizeRect first if that can happen.
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize Size() const { return {Width(), Height()}; }
    CPoint TopLeft() const { return {left, top}; }
    CPoint BottomRight() const { return {right, bottom}; }
    // Division truncates toward zero: {0, 0, 5, 3} has its centre at (2, 1).
    CPoint CenterPoint() const { return {(left + right) / 2, (top + bottom) / 2}; }
    // Together with the const form below, lets a CRect be passed where a function takes a RECT
    // pointer, without an address operator.
    operator LPRECT() { return this; }
    operator LPCRECT() const { return this; }

    // True for zero or negative width or height, whatever the position. {5, 5, 5, 5} is empty but
    // not null, since null means that all four sides are 0.
    bool IsRectEmpty() const { return right <= left || bottom <= top; }
    bool IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    // {0, 0, 10, 10} holds (9, 9) but not (10, 10), so neighbours that share an edge never both
    // claim a point. With swapped sides no point is inside.
    bool PtInRect(POINT p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    void SetRect(int l, int t, int r, int b) { left = l, top = t, right = r, bottom = b; }
    void SetRectEmpty() { SetRect(0, 0, 0, 0); }
    // The cast selects the plain RECT assignment. Assigning to *this would pick operator= below,
    // which calls CopyRect again without end.
    void CopyRect(LPCRECT r) { *static_cast<RECT*>(this) = *r; }
    bool EqualRect(LPCRECT r) const
    {
        return left == r->left && top == r->top && right == r->right && bottom == r->bottom;
    }
    // Swaps the sides that are the wrong way round: {10, 0, 0, 5} becomes {0, 0, 10, 5}.
    void NormalizeRect()
    {
        if (left > right) std::swap(left, right);
        if (top > bottom) std::swap(top, bottom);
    }
    // Moves both opposite sides outward, so the width grows by twice dx: 10 to 20 inflated by 3
    // becomes 7 to 23.
    void InflateRect(int dx, int dy) { left -= dx, top -= dy, right += dx, bottom += dy; }
    void InflateRect(int l, int t, int r, int b) { left -= l, top -= t, right += r, bottom += b; }
    void InflateRect(SIZE s) { InflateRect(s.cx, s.cy); }
    void InflateRect(LPCRECT r) { InflateRect(r->left, r->top, r->right, r->bottom); }
    // Shrinking by more than half the size swaps the sides: 10 to 20 deflated by 6 gives 16 to 14,
    // which counts as empty.
    void DeflateRect(int dx, int dy) { InflateRect(-dx, -dy); }
    void DeflateRect(int l, int t, int r, int b) { InflateRect(-l, -t, -r, -b); }
    void DeflateRect(SIZE s) { InflateRect(-s.cx, -s.cy); }
    void DeflateRect(LPCRECT r) { DeflateRect(r->left, r->top, r->right, r->bottom); }
    void OffsetRect(int dx, int dy) { left += dx, right += dx, top += dy, bottom += dy; }
    void OffsetRect(POINT p) { OffsetRect(p.x, p.y); }
    void OffsetRect(SIZE s) { OffsetRect(s.cx, s.cy); }
    // Right is moved first, while left still holds the old position. From 10 to 30, moving to 5
    // gives right 25 and then left 5, and the width stays 20.
    void MoveToX(int x) { right += x - left, left = x; }
    void MoveToY(int y) { bottom += y - top, top = y; }
    void MoveToXY(int x, int y) { MoveToX(x), MoveToY(y); }
    bool IntersectRect(LPCRECT a, LPCRECT b);
    bool UnionRect(LPCRECT a, LPCRECT b);

    bool operator==(const RECT& r) const { return EqualRect(&r); }
    bool operator!=(const RECT& r) const { return !EqualRect(&r); }
    bool operator==(const CRect& r) const { return EqualRect(&r); }
    bool operator!=(const CRect& r) const { return !EqualRect(&r); }
    CRect& operator=(const RECT& r) { return CopyRect(&r), *this; }
};

// Takes the larger near sides and the smaller far sides: {0, 0, 10, 10} and {5, 5, 20, 20} meet in
// {5, 5, 10, 10}. A side is read before it is written, so this object may also be one of the
// inputs.
inline bool CRect::IntersectRect(LPCRECT a, LPCRECT b)
{
    left = a->left > b->left ? a->left : b->left;
    top = a->top > b->top ? a->top : b->top;
    right = a->right < b->right ? a->right : b->right;
    bottom = a->bottom < b->bottom ? a->bottom : b->bottom;
    // Rectangles that merely touch, such as 0 to 10 and 10 to 20, share no point. The result is
    // then set to all zeros, not left with swapped sides.
    if (IsRectEmpty()) {
        SetRectEmpty();
        return false;
    }
    return true;
}

inline bool CRect::UnionRect(LPCRECT a, LPCRECT b)
{
    // Working on copies lets this object be one of the inputs.
    const CRect ra(a), rb(b);
    // An empty rectangle adds nothing, wherever it lies, so the other one is the answer. When both
    // are empty the result is b and the call returns false.
    if (ra.IsRectEmpty()) return (*this = rb), !IsRectEmpty();
    if (rb.IsRectEmpty()) return (*this = ra), true;
    // The result is the smallest rectangle around both, gap included: {0, 0, 10, 10} and {20, 5,
    // 30, 15} give {0, 0, 30, 15}.
    left = ra.left < rb.left ? ra.left : rb.left;
    top = ra.top < rb.top ? ra.top : rb.top;
    right = ra.right > rb.right ? ra.right : rb.right;
    bottom = ra.bottom > rb.bottom ? ra.bottom : rb.bottom;
    return true;
}

// ---- time records ----------------------------------------------------------------------------
struct FILETIME {
    // The two halves form one 64-bit count of 100-nanosecond steps since 1601. Join them by
    // shifting, because the record is aligned for 32 bits only.
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};
struct SYSTEMTIME {
    WORD wYear;
    // Months count from 1, while wDayOfWeek counts from 0 for Sunday.
    WORD wMonth;
    WORD wDayOfWeek;
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};
using LPFILETIME = FILETIME*;
using LPSYSTEMTIME = SYSTEMTIME*;

// ---- opaque handles --------------------------------------------------------------------------
// Handles are validated ids, never addresses; each kind is its own type.
#define QX_DECLARE_HANDLE(name)                                                                              \
    struct name##__ {                                                                                        \
        int unused;                                                                                          \
    };                                                                                                       \
    using name = name##__*
// Each use makes a distinct struct, so the compiler rejects a menu handle where a window is
// wanted. The struct merely gives the pointer a type; a handle must not be dereferenced.
QX_DECLARE_HANDLE(HWND);
QX_DECLARE_HANDLE(HINSTANCE);
QX_DECLARE_HANDLE(HKEY);
QX_DECLARE_HANDLE(HMENU);
QX_DECLARE_HANDLE(HICON);
QX_DECLARE_HANDLE(HDC);
QX_DECLARE_HANDLE(HBITMAP);
QX_DECLARE_HANDLE(HBRUSH);
QX_DECLARE_HANDLE(HPEN);
QX_DECLARE_HANDLE(HFONT);
QX_DECLARE_HANDLE(HRGN);
QX_DECLARE_HANDLE(HPALETTE);
QX_DECLARE_HANDLE(HACCEL);
using HMODULE = HINSTANCE;
using HCURSOR = HICON;
using HGDIOBJ = void*;
using HANDLE = void*;
using HGLOBAL = void*;
using PHKEY = HKEY*;
// All bits are set, so a comparison with nullptr does not catch it.
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)))

// Has the same bits as WAIT_FAILED, but is passed as a time limit and not returned as a result.
#define INFINITE 0xFFFFFFFFu

// Accepted and ignored: objects are never shared with other processes.
struct SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
};
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

// ---- wait results ----------------------------------------------------------------------------
#define WAIT_OBJECT_0 0x00000000u
// Like WAIT_OBJECT_0, a base to which the index of the object is added.
#define WAIT_ABANDONED 0x00000080u
#define WAIT_ABANDONED_0 0x00000080u
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu
// Keeps the result ranges apart: indexes 0 to 63 give 0x00 to 0x3F for signalled and 0x80 to 0xBF
// for abandoned objects, both below WAIT_TIMEOUT.
#define MAXIMUM_WAIT_OBJECTS 64
// Reported in place of an exit code while a thread or process runs, so one that really ends with
// 259 looks as if it were still running.
#define STILL_ACTIVE 259u
