// CString: an 8-bit byte string (UTF-8 in practice) with the operations of the Windows form.
// No routine here knows multibyte characters.
#pragma once

#include <cstdarg>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/wintypes.h"

// One std::string holds the text, so the length is stored and a NUL byte may sit inside it. A
// plain const char* coming in ends at its first NUL, and code reading the result of GetString
// stops there too, while the std::string forms carry the whole content.
class CString {
public:
    CString() = default;
    CString(const char* s) : m_s(s ? s : "") {}
    // Takes exactly n bytes without stopping at a NUL, so s must hold at least n. A null s or an n
    // of zero or less gives an empty string.
    CString(const char* s, int n) : m_s(s ? s : "", s && n > 0 ? static_cast<size_t>(n) : 0) {}
    CString(const unsigned char* s) : CString(reinterpret_cast<const char*>(s)) {}
    // CString('x', 3) holds "xxx"; a repeat of zero or less gives an empty string instead of a
    // huge size_t count.
    CString(char ch, int repeat = 1) : m_s(repeat > 0 ? static_cast<size_t>(repeat) : 0, ch) {}
    CString(std::string s) : m_s(std::move(s)) {}
    CString(std::string_view s) : m_s(s) {}
    CString(const CString&) = default;
    CString(CString&&) noexcept = default;
    CString& operator=(const CString&) = default;
    CString& operator=(CString&&) noexcept = default;
    // Null is accepted and clears the text, as in the constructor; assigning a null pointer
    // straight to std::string would be undefined.
    CString& operator=(const char* s) { return m_s = s ? s : "", *this; }
    CString& operator=(char ch) { return m_s.assign(1, ch), *this; }
    CString& operator=(const std::string& s) { return m_s = s, *this; }

    // ---- access ----
    int GetLength() const { return static_cast<int>(m_s.size()); }
    bool IsEmpty() const { return m_s.empty(); }
    void Empty() { m_s.clear(); }
    // at() throws std::out_of_range outside 0 to length - 1. A negative index becomes a huge
    // size_t and fails the same check, and the terminator cannot be read this way:
    // GetAt(GetLength()) throws.
    char GetAt(int i) const { return m_s.at(static_cast<size_t>(i)); }
    void SetAt(int i, char ch) { m_s.at(static_cast<size_t>(i)) = ch; }
    char operator[](int i) const { return GetAt(i); }
    // The pointer refers to this object's own storage, so it dangles once the string is destroyed
    // and may do so after any change to the text.
    operator const char*() const { return m_s.c_str(); }
    const char* GetString() const { return m_s.c_str(); }
    const std::string& str() const { return m_s; }
    std::string& str() { return m_s; }

    // ---- concatenation ----
    CString& operator+=(const CString& o) { return m_s += o.m_s, *this; }
    CString& operator+=(const char* s) { return m_s += s ? s : "", *this; }
    CString& operator+=(char ch) { return m_s += ch, *this; }
    CString& operator+=(const std::string& s) { return m_s += s, *this; }
    void Append(const char* s) { *this += s; }
    // Counted form: n bytes are copied, inner NULs included, and s must hold that many. A zero or
    // negative n appends nothing.
    void Append(const char* s, int n) { m_s.append(s, n > 0 ? static_cast<size_t>(n) : 0); }
    void AppendChar(char ch) { m_s += ch; }

    // ---- comparison ----
    int Compare(const char* s) const;
    int CompareNoCase(const char* s) const;
    // No locale is involved: collating gives the same order as Compare.
    int Collate(const char* s) const { return Compare(s); }
    int CollateNoCase(const char* s) const { return CompareNoCase(s); }

    // ---- extraction ----
    CString Mid(int first) const;
    CString Mid(int first, int count) const;
    CString Left(int count) const;
    CString Right(int count) const;
    CString SpanIncluding(const char* set) const;
    CString SpanExcluding(const char* set) const;
    // start is taken by reference, so the caller keeps one variable and passes it again to carry
    // the position from call to call.
    CString Tokenize(const char* delims, int& start) const;

    // ---- search (results are indices, −1 when absent) ----
    int Find(char ch, int start = 0) const;
    int Find(const char* sub, int start = 0) const;
    int ReverseFind(char ch) const;
    int FindOneOf(const char* set) const;

    // ---- changes ----
    int Replace(char from, char to);
    int Replace(const char* from, const char* to);
    int Remove(char ch);
    int Insert(int index, char ch);
    int Insert(int index, const char* s);
    int Delete(int index, int count = 1);
    CString& Trim();
    CString& Trim(char ch);
    CString& Trim(const char* set);
    CString& TrimLeft();
    CString& TrimLeft(char ch);
    CString& TrimLeft(const char* set);
    CString& TrimRight();
    CString& TrimRight(char ch);
    CString& TrimRight(const char* set);
    CString& MakeUpper();
    CString& MakeLower();
    CString& MakeReverse();
    void Truncate(int length);

    // ---- formatting: the Windows printf forms (%I64d, %ld as 32-bit …) are accepted ----
    void Format(const char* fmt, ...);
    void AppendFormat(const char* fmt, ...);
    void FormatV(const char* fmt, va_list args);
    void AppendFormatV(const char* fmt, va_list args);

    // ---- buffer access ----
    // The buffer holds at least minLength characters plus the terminator; ReleaseBuffer(−1)
    // takes the length up to the first NUL.
    char* GetBuffer(int minLength = 0);
    char* GetBufferSetLength(int length);
    void ReleaseBuffer(int newLength = -1);
    void ReleaseBufferSetLength(int newLength) { ReleaseBuffer(newLength); }
    // Changes capacity only, never the length. The value must not be negative, since the cast
    // would turn it into a size that reserve refuses by throwing.
    void Preallocate(int length) { m_s.reserve(static_cast<size_t>(length)); }

    BSTR AllocSysString() const;
    BSTR SetSysString(BSTR* target) const;

private:
    std::string m_s;
};

CString operator+(const CString& a, const CString& b);
CString operator+(const CString& a, const char* b);
CString operator+(const char* a, const CString& b);
CString operator+(const CString& a, char b);
CString operator+(char a, const CString& b);

// Compares stored length and bytes, so text after an inner NUL counts here.
inline bool operator==(const CString& a, const CString& b)
{
    return a.str() == b.str();
}
// Needed beside the two-CString form: with both a conversion to const char* and a constructor from
// it, s == "abc" would otherwise be ambiguous between comparing strings and comparing pointers.
inline bool operator==(const CString& a, const char* b)
{
    return a.Compare(b) == 0;
}
inline bool operator==(const char* a, const CString& b)
{
    return b.Compare(a) == 0;
}
inline bool operator!=(const CString& a, const CString& b)
{
    return !(a == b);
}
inline bool operator!=(const CString& a, const char* b)
{
    return !(a == b);
}
inline bool operator!=(const char* a, const CString& b)
{
    return !(a == b);
}
// Byte order as std::string defines it, with bytes taken as unsigned: "Z" sorts before "a", and
// UTF-8 lead bytes sort after ASCII. The other three ordering operators are derived from this one,
// so a change here keeps them consistent.
inline bool operator<(const CString& a, const CString& b)
{
    return a.str() < b.str();
}
inline bool operator>(const CString& a, const CString& b)
{
    return b < a;
}
inline bool operator<=(const CString& a, const CString& b)
{
    return !(b < a);
}
inline bool operator>=(const CString& a, const CString& b)
{
    return !(a < b);
}

// Hashes the same std::string that operator== compares, so equal keys get equal hashes, as
// unordered containers require.
template <> struct std::hash<CString> {
    size_t operator()(const CString& s) const noexcept { return std::hash<std::string>()(s.str()); }
};

// Rewrites a format in the Windows printf dialect into the C library's: %I64d → %lld,
// %I32d → %d, %ld/%lu/%lx (32-bit on Windows) → %d/%u/%x, %hs → %s.
std::string TranslatePrintfFormat(const char* fmt);
// printf into a std::string with the Windows dialect.
std::string FormatWindowsV(const char* fmt, va_list args);
std::string FormatWindows(const char* fmt, ...);

// A growable array of CStrings with the Windows form's index-based operations.
class CStringArray {
public:
    int GetSize() const { return static_cast<int>(m_items.size()); }
    int GetCount() const { return GetSize(); }
    // Gives -1 for an empty array, so a loop running while i <= GetUpperBound() does not start.
    int GetUpperBound() const { return GetSize() - 1; }
    bool IsEmpty() const { return m_items.empty(); }
    // Growing adds empty strings at the end and shrinking drops the tail; a negative n counts as
    // zero.
    void SetSize(int n) { m_items.resize(n > 0 ? static_cast<size_t>(n) : 0); }
    void RemoveAll() { m_items.clear(); }
    // Element access is checked by at(), which throws std::out_of_range for a negative or too
    // large index. Only SetAtGrow is declared for writing past the end.
    const CString& GetAt(int i) const { return m_items.at(static_cast<size_t>(i)); }
    CString& ElementAt(int i) { return m_items.at(static_cast<size_t>(i)); }
    void SetAt(int i, const CString& s) { m_items.at(static_cast<size_t>(i)) = s; }
    void SetAtGrow(int i, const CString& s);
    const CString& operator[](int i) const { return GetAt(i); }
    CString& operator[](int i) { return ElementAt(i); }
    // The item is pushed before the upper bound is read, so the result is the new item's index: 0
    // for the first Add.
    int Add(const CString& s) { return m_items.push_back(s), GetUpperBound(); }
    int Append(const CStringArray& o);
    void Copy(const CStringArray& o) { m_items = o.m_items; }
    void InsertAt(int i, const CString& s, int count = 1);
    void RemoveAt(int i, int count = 1);
    // Points at contiguous elements and is valid only until the array reallocates; on an empty
    // array it must not be dereferenced.
    CString* GetData() { return m_items.data(); }
    const CString* GetData() const { return m_items.data(); }
    auto begin() { return m_items.begin(); }
    auto end() { return m_items.end(); }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    std::vector<CString> m_items;
};
