/*
 * Implements the string class on a std::string, together with Windows-style printf formatting and
 * a growable string array. Positions and counts are bytes. Most editing and slicing calls run
 * their arguments through Clamp, so out-of-range values shrink to what exists, while the array's
 * checked calls throw on bad indexes. Formatting goes from Format or AppendFormat through
 * FormatWindowsV, which first has TranslatePrintfFormat rewrite the Windows size prefixes and then
 * calls vsnprintf.
 */
#include "platform/core/String.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "platform/core/Bstr.h"

namespace {

constexpr const char* kWhitespace = " \t\r\n\v\f";

bool IsIn(char ch, const char* set)
{
    // strchr also finds the terminator of set, so without the first test an embedded zero byte
    // would belong to every set.
    return ch != '\0' && std::strchr(set, ch) != nullptr;
}

// Limits v to 0..hi: with hi 5, -3 gives 0 and 12 gives 5. The sign test must come first, as a
// negative int cast to size_t would become huge.
size_t Clamp(int v, size_t hi)
{
    if (v < 0) return 0;
    return std::min(static_cast<size_t>(v), hi);
}

} // namespace

int CString::Compare(const char* s) const
{
    // Null compares like an empty string, and the comparison ends at the first zero byte. The
    // result is reduced to -1, 0 or 1, since strcmp promises only a sign.
    const int r = std::strcmp(m_s.c_str(), s ? s : "");
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int CString::CompareNoCase(const char* s) const
{
    const int r = strcasecmp(m_s.c_str(), s ? s : "");
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

CString CString::Mid(int first) const
{
    return Mid(first, GetLength());
}

// Clamping first keeps substr from throwing. On "abcdef", Mid(4, 10) gives "ef" and Mid(9, 2)
// gives an empty string; a negative first counts as 0 without shortening count, so Mid(-2, 3)
// gives "abc".
CString CString::Mid(int first, int count) const
{
    const size_t f = Clamp(first, m_s.size());
    const size_t n = Clamp(count, m_s.size() - f);
    return CString(m_s.substr(f, n));
}

CString CString::Left(int count) const
{
    return CString(m_s.substr(0, Clamp(count, m_s.size())));
}

CString CString::Right(int count) const
{
    const size_t n = Clamp(count, m_s.size());
    return CString(m_s.substr(m_s.size() - n));
}

CString CString::SpanIncluding(const char* set) const
{
    size_t i = 0;
    while (i < m_s.size() && IsIn(m_s[i], set))
        ++i;
    return CString(m_s.substr(0, i));
}

CString CString::SpanExcluding(const char* set) const
{
    size_t i = 0;
    while (i < m_s.size() && !IsIn(m_s[i], set))
        ++i;
    return CString(m_s.substr(0, i));
}

// Skips leading delimiters, returns the run up to the next one and moves start past that. On
// "a,,b" with ",", start goes 0, 2, 5 while "a" and "b" come back; 5 lies beyond the 4 characters,
// so the third call sets start to -1. Loop until start is -1: empty tokens are never returned.
CString CString::Tokenize(const char* delims, int& start) const
{
    if (start < 0 || static_cast<size_t>(start) > m_s.size()) {
        start = -1;
        return {};
    }
    size_t i = static_cast<size_t>(start);
    while (i < m_s.size() && IsIn(m_s[i], delims))
        ++i;
    if (i >= m_s.size()) {
        start = -1;
        return {};
    }
    size_t j = i;
    while (j < m_s.size() && !IsIn(m_s[j], delims))
        ++j;
    // A token that ends the text leaves start at size + 1, which the check at the top takes as
    // finished.
    start = static_cast<int>(std::min(j + 1, m_s.size() + 1));
    return CString(m_s.substr(i, j - i));
}

int CString::Find(char ch, int start) const
{
    if (start < 0 || static_cast<size_t>(start) >= m_s.size()) return -1;
    const size_t p = m_s.find(ch, static_cast<size_t>(start));
    return p == std::string::npos ? -1 : static_cast<int>(p);
}

int CString::Find(const char* sub, int start) const
{
    // Unlike the single-character search, start may equal the length here, where an empty sub is
    // still found.
    if (!sub || start < 0 || static_cast<size_t>(start) > m_s.size()) return -1;
    const size_t p = m_s.find(sub, static_cast<size_t>(start));
    return p == std::string::npos ? -1 : static_cast<int>(p);
}

int CString::ReverseFind(char ch) const
{
    const size_t p = m_s.rfind(ch);
    return p == std::string::npos ? -1 : static_cast<int>(p);
}

int CString::FindOneOf(const char* set) const
{
    if (!set) return -1;
    const size_t p = m_s.find_first_of(set);
    return p == std::string::npos ? -1 : static_cast<int>(p);
}

int CString::Replace(char from, char to)
{
    int n = 0;
    for (char& c : m_s)
        if (c == from) c = to, ++n;
    return n;
}

// Builds the result from the unchanged original, so inserted text is never searched again:
// replacing "a" by "aa" in "aba" gives "aabaa" and returns 2. An empty from returns 0, as it would
// match everywhere and the loop would not advance.
int CString::Replace(const char* from, const char* to)
{
    if (!from || !*from) return 0;
    const std::string f(from), t(to ? to : "");
    std::string out;
    int n = 0;
    size_t pos = 0;
    for (size_t hit; (hit = m_s.find(f, pos)) != std::string::npos; pos = hit + f.size(), ++n)
        out.append(m_s, pos, hit - pos).append(t);
    if (n == 0) return 0;
    out.append(m_s, pos, std::string::npos);
    m_s = std::move(out);
    return n;
}

int CString::Remove(char ch)
{
    const size_t before = m_s.size();
    m_s.erase(std::remove(m_s.begin(), m_s.end(), ch), m_s.end());
    return static_cast<int>(before - m_s.size());
}

int CString::Insert(int index, char ch)
{
    return Insert(index, std::string(1, ch).c_str());
}

// An index past the end appends and a negative one inserts at the front; null inserts nothing. The
// new length is returned.
int CString::Insert(int index, const char* s)
{
    m_s.insert(Clamp(index, m_s.size()), s ? s : "");
    return GetLength();
}

int CString::Delete(int index, int count)
{
    const size_t i = Clamp(index, m_s.size());
    m_s.erase(i, Clamp(count, m_s.size() - i));
    return GetLength();
}

CString& CString::Trim()
{
    return TrimRight().TrimLeft();
}
CString& CString::Trim(char ch)
{
    return TrimRight(ch).TrimLeft(ch);
}
CString& CString::Trim(const char* set)
{
    return TrimRight(set).TrimLeft(set);
}
CString& CString::TrimLeft()
{
    return TrimLeft(kWhitespace);
}
CString& CString::TrimRight()
{
    return TrimRight(kWhitespace);
}

CString& CString::TrimLeft(char ch)
{
    // A zero ch makes this an empty set, and nothing is trimmed.
    const char set[2] = {ch, '\0'};
    return TrimLeft(set);
}

CString& CString::TrimRight(char ch)
{
    const char set[2] = {ch, '\0'};
    return TrimRight(set);
}

CString& CString::TrimLeft(const char* set)
{
    size_t i = 0;
    while (i < m_s.size() && IsIn(m_s[i], set ? set : ""))
        ++i;
    m_s.erase(0, i);
    return *this;
}

CString& CString::TrimRight(const char* set)
{
    size_t n = m_s.size();
    while (n > 0 && IsIn(m_s[n - 1], set ? set : ""))
        --n;
    m_s.resize(n);
    return *this;
}

CString& CString::MakeUpper()
{
    // The cast matters: toupper is undefined for negative values other than EOF, which bytes above
    // 127 would be where char is signed. Bytes are mapped one at a time, so multi-byte characters
    // are not handled as units.
    for (char& c : m_s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return *this;
}

CString& CString::MakeLower()
{
    for (char& c : m_s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return *this;
}

CString& CString::MakeReverse()
{
    std::reverse(m_s.begin(), m_s.end());
    return *this;
}

void CString::Truncate(int length)
{
    // Only shortens; a negative or larger length leaves the text as it is.
    if (length >= 0 && static_cast<size_t>(length) < m_s.size()) m_s.resize(static_cast<size_t>(length));
}

void CString::Format(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    FormatV(fmt, args);
    va_end(args);
}

void CString::AppendFormat(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    AppendFormatV(fmt, args);
    va_end(args);
}

void CString::FormatV(const char* fmt, va_list args)
{
    // The new text is complete before m_s is replaced, so an argument may point into this same
    // string.
    m_s = FormatWindowsV(fmt, args);
}
void CString::AppendFormatV(const char* fmt, va_list args)
{
    m_s += FormatWindowsV(fmt, args);
}

// Until ReleaseBuffer is called, GetLength reports the enlarged size, padding included. The
// pointer holds only until a later change to the string reallocates its storage.
char* CString::GetBuffer(int minLength)
{
    if (minLength > GetLength()) {
        // Keep the logical text; the tail is zero so ReleaseBuffer(−1) finds the end.
        m_s.resize(static_cast<size_t>(minLength), '\0');
    }
    return m_s.data();
}

char* CString::GetBufferSetLength(int length)
{
    m_s.resize(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    return m_s.data();
}

void CString::ReleaseBuffer(int newLength)
{
    // A negative length means the text ends at the first zero byte. A given length is capped at
    // the current size, so it can cut the buffer but not extend it.
    if (newLength < 0)
        m_s.resize(std::strlen(m_s.c_str()));
    else
        m_s.resize(std::min(static_cast<size_t>(newLength), m_s.size()));
}

BSTR CString::AllocSysString() const
{
    // The length is passed along, so embedded zero bytes do not end the text early. The caller
    // owns the returned string.
    return SysAllocStringLen(m_s.data(), static_cast<UINT>(m_s.size()));
}

BSTR CString::SetSysString(BSTR* target) const
{
    SysReAllocStringLen(target, m_s.data(), static_cast<UINT>(m_s.size()));
    return *target;
}

CString operator+(const CString& a, const CString& b)
{
    return CString(a.str() + b.str());
}
CString operator+(const CString& a, const char* b)
{
    return CString(a.str() + (b ? b : ""));
}
CString operator+(const char* a, const CString& b)
{
    return CString((a ? a : "") + b.str());
}
CString operator+(const CString& a, char b)
{
    return CString(a.str() + b);
}
CString operator+(char a, const CString& b)
{
    return CString(std::string(1, a) + b.str());
}

// Rewrites size prefixes from Windows to this platform: "%I64d" becomes "%lld", "%Iu" becomes
// "%zu", "%ld" becomes "%d", and "%hs" or "%ls" becomes "%s". Arguments must have the Windows
// sizes, so "%ld" takes a 32-bit value, and "%ls" takes a char string.
std::string TranslatePrintfFormat(const char* fmt)
{
    std::string out;
    if (!fmt) return out;
    const size_t n = std::strlen(fmt);
    out.reserve(n + 8);
    for (size_t i = 0; i < n; ++i) {
        out += fmt[i];
        if (fmt[i] != '%') continue;
        // Both characters are consumed together, or the second '%' would be taken as the start of
        // a conversion.
        if (i + 1 < n && fmt[i + 1] == '%') {
            out += fmt[++i];
            continue;
        }
        // flags, width, precision
        size_t j = i + 1;
        while (j < n && std::strchr("-+ #0123456789.*", fmt[j]))
            out += fmt[j++];
        if (j + 2 < n && fmt[j] == 'I' && fmt[j + 1] == '6' && fmt[j + 2] == '4') {
            out += "ll";
            j += 3;
        } else if (j + 2 < n && fmt[j] == 'I' && fmt[j + 1] == '3' && fmt[j + 2] == '2') {
            j += 3;
        } else if (j < n && fmt[j] == 'I' && j + 1 < n && std::strchr("diouxX", fmt[j + 1])) {
            out += 'z'; // a bare I is pointer-sized
            ++j;
        } else if (j + 1 < n && fmt[j] == 'l' && fmt[j + 1] == 'l') {
            out += "ll";
            j += 2;
        } else if (j + 1 < n && fmt[j] == 'l' && std::strchr("diouxX", fmt[j + 1])) {
            ++j; // Windows long is 32-bit
        } else if (j + 1 < n && (fmt[j] == 'h' || fmt[j] == 'l') && fmt[j + 1] == 's') {
            ++j;
        }
        // Steps back one so that the loop's increment lands on the conversion letter, which is
        // then copied as plain text. In "%5ld", j stops at 3, i becomes 2, and the next round
        // copies 'd', giving "%5d".
        i = j - 1;
    }
    return out;
}

std::string FormatWindowsV(const char* fmt, va_list args)
{
    const std::string f = TranslatePrintfFormat(fmt);
    va_list copy;
    // The first vsnprintf uses up the list it is given, so it gets a copy and args stays fresh for
    // a possible second pass.
    va_copy(copy, args);
    char small[256];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    const int len = std::vsnprintf(small, sizeof small, f.c_str(), copy);
    va_end(copy);
    if (len < 0) return {};
    // len leaves out the terminator: 255 characters still fit in small, 256 take the second pass.
    if (static_cast<size_t>(len) < sizeof small) return std::string(small, static_cast<size_t>(len));
    std::string out(static_cast<size_t>(len), '\0');
    // The extra byte lets vsnprintf write its zero over the string's own terminator, which is
    // allowed for that value.
    std::vsnprintf(out.data(), out.size() + 1, f.c_str(), args);
#pragma GCC diagnostic pop
    return out;
}

std::string FormatWindows(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    std::string out = FormatWindowsV(fmt, args);
    va_end(args);
    return out;
}

void CStringArray::SetAtGrow(int i, const CString& s)
{
    if (i < 0) throw std::out_of_range("CStringArray::SetAtGrow");
    // The gap is filled with empty strings: with 2 items, index 5 gives 6 items, of which 2 to 4
    // are empty.
    if (static_cast<size_t>(i) >= m_items.size()) m_items.resize(static_cast<size_t>(i) + 1);
    m_items[static_cast<size_t>(i)] = s;
}

// Returns the old size, which is the index of the first item added.
int CStringArray::Append(const CStringArray& o)
{
    const int first = GetSize();
    m_items.insert(m_items.end(), o.m_items.begin(), o.m_items.end());
    return first;
}

void CStringArray::InsertAt(int i, const CString& s, int count)
{
    if (i < 0 || count < 0) throw std::out_of_range("CStringArray::InsertAt");
    // An index past the end pads with empty strings first: with 1 item, inserting 2 copies at 3
    // gives 5 items.
    if (static_cast<size_t>(i) > m_items.size()) m_items.resize(static_cast<size_t>(i));
    m_items.insert(m_items.begin() + i, static_cast<size_t>(count), s);
}

void CStringArray::RemoveAt(int i, int count)
{
    // The sum is taken in size_t, because two large int values could overflow before the
    // comparison.
    if (i < 0 || count < 0 || static_cast<size_t>(i) + static_cast<size_t>(count) > m_items.size())
        throw std::out_of_range("CStringArray::RemoveAt");
    m_items.erase(m_items.begin() + i, m_items.begin() + i + count);
}
