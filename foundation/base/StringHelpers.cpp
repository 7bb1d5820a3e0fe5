#include "foundation/base/StringHelpers.h"

#include <cstdlib>
#include <cstring>

#include "foundation/base/SafeArray.h"
#include "platform/core/Time.h"

int SafeGetLength(const CString& text)
{
    try {
        return text.GetLength();
    } catch (...) {
        return 0;
    }
}

char* SafeGetBuffer(CString& text, int n, int zero)
{
    if (n < 0) n = 0;
    char* buffer = text.GetBuffer(n);
    if (zero == 1)
        std::memset(buffer, 0, static_cast<size_t>(n) + 1);
    else
        buffer[n] = '\0';
    return buffer;
}

int SafeReleaseBuffer(CString& text, int newLength)
{
    try {
        text.ReleaseBuffer(newLength);
        return 1;
    } catch (...) {
        return 0;
    }
}

int SetStringBytes(CString& text, const void* bytes, int n)
{
    if (n < 0) n = 0;
    char* buffer = SafeGetBuffer(text, n, 0);
    if (n > 0) SafeCopyArray(buffer, static_cast<const char*>(bytes), n);
    return SafeReleaseBuffer(text, n);
}

BOOL NewStringArray(CString** slot, int n)
{
    if (!slot || *slot) return FALSE;
    if (!SafeNewArray(*slot, n)) {
        *slot = nullptr;
        return FALSE;
    }
    return TRUE;
}

int DeleteStringArray(CString** slot)
{
    if (slot && *slot) SafeDeleteArray(*slot);
    return 1;
}

int IsMemoryEqual(const void* a, const void* b, int n)
{
    try {
        if (n <= 0) return 1;
        if (!a || !b) return 0;
        return std::memcmp(a, b, static_cast<size_t>(n)) == 0 ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

void FillDwords(void* p, int n, DWORD value)
{
    auto* words = static_cast<DWORD*>(p);
    for (int i = 0; i < n; ++i)
        words[i] = value;
}

// ---- byte search and replacement ----------------------------------------------------------------

int ReverseFindBytes(const void* pattern, int patternLength, const void* buffer, int bufferLength, int start)
{
    if (!pattern || !buffer || patternLength < 1 || patternLength > bufferLength) return -1;
    const int last = bufferLength - patternLength;
    if (start < 0 || start > last) start = last;
    const auto* bytes = static_cast<const BYTE*>(buffer);
    for (int at = start; at >= 0; --at)
        if (std::memcmp(bytes + at, pattern, static_cast<size_t>(patternLength)) == 0) return at;
    return -1;
}

int ReverseFindText(const CString& pattern, const CString& text, int start)
{
    return ReverseFindBytes(pattern.GetString(), pattern.GetLength(), text.GetString(), text.GetLength(),
                            start);
}

int ReverseFindTextInBuffer(const CString& pattern, const void* buffer, int bufferLength, int start)
{
    if (pattern.IsEmpty()) return -1;
    return ReverseFindBytes(pattern.GetString(), pattern.GetLength(), buffer, bufferLength, start);
}

namespace {

// Calls visit(offset) for every non-overlapping match from the front; answers the count.
template <class Visit>
int ForEachMatch(const BYTE* bytes, int count, const BYTE* find, int findLength, Visit visit)
{
    int matches = 0;
    for (int at = 0; at <= count - findLength;) {
        if (std::memcmp(bytes + at, find, static_cast<size_t>(findLength)) == 0) {
            visit(at);
            ++matches;
            at += findLength;
        } else {
            ++at;
        }
    }
    return matches;
}

} // namespace

int ReplaceBytes(BYTE** buffer, int* byteCount, const void* find, int findLength, const void* replacement,
                 int replacementLength)
{
    if (!buffer || !*buffer || !byteCount || !find || findLength < 1) return 0;
    if (replacementLength < 0 || (replacementLength > 0 && !replacement)) return 0;
    BYTE* old = *buffer;
    const int count = *byteCount;
    const auto* pattern = static_cast<const BYTE*>(find);
    const auto* with = static_cast<const BYTE*>(replacement);

    const int matches = ForEachMatch(old, count, pattern, findLength, [](int) {});
    if (matches == 0) return 0;

    if (replacementLength == findLength) {
        ForEachMatch(old, count, pattern, findLength,
                     [&](int at) { std::memcpy(old + at, with, static_cast<size_t>(replacementLength)); });
        return matches;
    }

    const int newCount = count + (replacementLength - findLength) * matches;
    // A buffer that shrinks to nothing still gets a block, so its owner keeps a valid pointer.
    BYTE* fresh = nullptr;
    if (!SafeAllocArray(fresh, newCount > 0 ? newCount : 1, 0)) return 0;
    int from = 0;
    int to = 0;
    ForEachMatch(old, count, pattern, findLength, [&](int at) {
        std::memcpy(fresh + to, old + from, static_cast<size_t>(at - from));
        to += at - from;
        if (replacementLength > 0) std::memcpy(fresh + to, with, static_cast<size_t>(replacementLength));
        to += replacementLength;
        from = at + findLength;
    });
    std::memcpy(fresh + to, old + from, static_cast<size_t>(count - from));
    SafeDeleteArray(*buffer);
    *buffer = fresh;
    *byteCount = newCount;
    return matches;
}

int ReplaceTextInBuffer(BYTE** buffer, int* byteCount, const CString& find, const CString& replacement)
{
    if (find.IsEmpty()) return 0;
    return ReplaceBytes(buffer, byteCount, find.GetString(), find.GetLength(), replacement.GetString(),
                        replacement.GetLength());
}

// ---- lists and fields ---------------------------------------------------------------------------

int ParseIntList(const CString& text, int* values, int capacity)
{
    if (!values || capacity < 1) return 0;
    int stored = 0;
    int start = 0;
    for (int comma; (comma = text.Find(',', start)) >= 0; start = comma + 1) {
        if (stored < capacity) values[stored++] = std::atoi(text.Mid(start, comma - start));
    }
    const CString rest = text.Mid(start);
    if (!rest.IsEmpty() && stored < capacity) values[stored++] = std::atoi(rest);
    return stored;
}

CString FormatIntList(const int* values, int n)
{
    CString text;
    for (int i = 0; values && i < n; ++i)
        text.AppendFormat("%i,", values[i]);
    text.TrimRight(',');
    return text;
}

CString GetDelimitedField(const CString& text, int index, const CString& delimiter)
{
    if (index < 0) return CString();
    if (delimiter.IsEmpty()) return index == 0 ? text : CString();
    int p = text.Find(delimiter);
    if (p < 0) return index == 0 ? text : CString();
    int start = 0;
    int k = index - 1;
    while (k >= 0 && p >= 0) {
        start = p + delimiter.GetLength();
        p = text.Find(delimiter, p + 1);
        --k;
    }
    if (k > 0) return CString();
    return p < 0 ? text.Mid(start) : text.Mid(start, p - start);
}

// ---- character filters --------------------------------------------------------------------------

namespace {

bool IsLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool IsNumeric(char c)
{
    return (c >= '0' && c <= '9') || c == '-' || c == '.';
}
template <class Drop> void RemoveWhere(CString& text, Drop drop)
{
    std::string& s = text.str();
    std::erase_if(s, drop);
}

} // namespace

void RemoveLetters(CString& text)
{
    RemoveWhere(text, IsLetter);
}

void RemoveNumericChars(CString& text)
{
    RemoveWhere(text, IsNumeric);
}

void KeepNumericChars(CString& text)
{
    RemoveWhere(text, [](char c) { return !IsNumeric(c); });
}

int IsNumberChar(char ch, int dotResult, int minusResult)
{
    if (ch >= '0' && ch <= '9') return 1;
    if (ch == '.') return dotResult;
    if (ch == '-') return minusResult;
    return 0;
}

// ---- web texts ----------------------------------------------------------------------------------

int UrlEncodeText(CString& text, int lineBreaks)
{
    static const char* const steps[][2] = {{" ", "%20"}, {",", "%2C"}, {"?", "%3F"}, {".", "%2E"},
                                           {"!", "%21"}, {":", "%3A"}, {";", "%3B"}, {"^", "%5E"}};
    int last = 0;
    for (const auto& step : steps)
        last = text.Replace(step[0], step[1]);
    if (lineBreaks == 1) {
        text.Replace("\r\n", "%0d%0a");
        last = text.Replace("\n", "%0d%0a");
    }
    return last;
}

int UnescapeWebText(CString& text)
{
    // The punctuation that pages escape: codes 32 to 36 and 39 to 63 without the digits.
    for (int code = 32; code <= 63; ++code) {
        if (code == 37 || code == 38 || (code >= '0' && code <= '9')) continue;
        const CString plain(static_cast<char>(code));
        text.Replace(FormatWindows("%%%02X", code).c_str(), plain);
        text.Replace(FormatWindows("&#%i;", code).c_str(), plain);
    }
    static const char* const latinNames[32] = {
        "&nbsp;",  "&iexcl;",  "&cent;", "&pound;", "&curren;", "&yen;",    "&brvbar;", "&sect;",
        "&uml;",   "&copy;",   "&ordf;", "&laquo;", "&not;",    "&shy;",    "&reg;",    "&macr;",
        "&deg;",   "&plusmn;", "&sup2;", "&sup3;",  "&acute;",  "&micro;",  "&para;",   "&middot;",
        "&cedil;", "&sup1;",   "&ordm;", "&raquo;", "&frac14;", "&frac12;", "&frac34;", "&iquest;"};
    for (int code = 160; code <= 191; ++code) {
        CString plain(static_cast<char>(code));
        if (code == 160) plain = " ";
        if (code == 171) plain = "<<";
        if (code == 187) plain = ">>";
        text.Replace(FormatWindows("&#%i;", code).c_str(), plain);
        text.Replace(latinNames[code - 160], plain);
    }
    for (int code = 192; code <= 255; ++code)
        text.Replace(FormatWindows("&#%i;", code).c_str(), CString(static_cast<char>(code)));
    text.Replace("&quot;", "\"");
    text.Replace("&amp;", "&");
    text.Replace("&lt;", "<");
    text.Replace("&gt;", ">");
    // The percent sign and the ampersand come last, so that what they introduce stays as it is.
    text.Replace("%25", "%");
    text.Replace("%26", "&");
    text.Replace("&#37;", "%");
    text.Replace("&#38;", "&");
    return text.Replace("%0d%0a", "\r\n");
}

// ---- number and time texts ----------------------------------------------------------------------

namespace {

CString GroupThousands(ULONGLONG magnitude, bool negative)
{
    std::string digits = std::to_string(magnitude);
    std::string grouped;
    const size_t n = digits.size();
    for (size_t i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    return CString(negative ? "-" + grouped : grouped);
}

ULONGLONG Magnitude(LONGLONG value)
{
    return value < 0 ? ULONGLONG(0) - static_cast<ULONGLONG>(value) : static_cast<ULONGLONG>(value);
}

CString PadTwo(LONGLONG value)
{
    CString text;
    text.Format("%I64i", value);
    while (text.GetLength() < 2)
        text.Insert(0, '0');
    return text;
}

} // namespace

CString FormatWithThousands(int value)
{
    if (value == 0) return "0";
    if (value > -1000 && value < 1000) {
        CString text;
        text.Format("%i", value);
        return text;
    }
    return GroupThousands(Magnitude(value), value < 0);
}

CString FormatInt64WithThousands(LONGLONG value)
{
    if (value == 0) return "0";
    return GroupThousands(Magnitude(value), value < 0);
}

CString Int64ToText(const LONGLONG* value)
{
    if (*value == 0) return "0";
    CString text;
    text.Format("%I64i", *value);
    return text;
}

CString BoolToText(BOOL value, int style)
{
    switch (style) {
    case 0: return value ? "true" : "false";
    case 2: return value ? "True" : "False";
    default: return value ? "TRUE" : "FALSE";
    }
}

CString FormatHourMinute(LONGLONG seconds)
{
    const int hours = static_cast<int>(seconds / 3600 - (seconds / 86400) * 24);
    const int minutes = static_cast<int>(seconds / 60 - (seconds / 3600) * 60);
    CString text;
    text.Format(minutes < 10 ? "%i:0%i" : "%i:%i", hours, minutes);
    return text;
}

CString FormatTimeSpanHM(LONGLONG seconds)
{
    const LONGLONG hours = seconds / 3600;
    const int minutes = static_cast<int>(seconds / 60 - hours * 60);
    CString text;
    text.Format(minutes < 10 ? "%i:0%i" : "%i:%i", static_cast<int>(hours), minutes);
    return text;
}

CString FormatDuration(LONGLONG seconds)
{
    const LONGLONG hours = seconds / 3600;
    const LONGLONG minutes = seconds / 60 - hours * 60;
    const LONGLONG rest = seconds - (seconds / 60) * 60;
    CString text;
    text.Format("%s:%s:%s", PadTwo(hours).GetString(), PadTwo(minutes).GetString(), PadTwo(rest).GetString());
    return text;
}

CString GetNowText()
{
    return CTime::GetCurrentTime().Format("%#m/%#d/%y %#I:%M %p");
}

CString MakeFormatSlots(int count, int width)
{
    CString slot = "%s ";
    if (width > 0) slot.Format("%%%is ", width);
    CString text;
    for (int i = 0; i < count; ++i)
        text += slot;
    text.TrimRight(' ');
    return text;
}

BOOL IsOneOrTwo(int value)
{
    return value == 1 || value == 2;
}

DWORD DottedIPv4ToNumber(const CString& text)
{
    constexpr DWORD kNoAddress = 0xFFFFFFFFu;
    constexpr int kParts = 4;
    DWORD number = 0;
    const char* p = text;
    for (int part = 0; part < kParts; ++part) {
        if (*p < '0' || *p > '9') return kNoAddress;
        int value = 0, digits = 0;
        for (; *p >= '0' && *p <= '9'; ++p) {
            if (++digits > 3) return kNoAddress;
            value = value * 10 + (*p - '0');
        }
        if (value > 255) return kNoAddress;
        number = (number << 8) | static_cast<DWORD>(value);
        if (part < kParts - 1 && *p++ != '.') return kNoAddress;
    }
    return *p == '\0' ? number : kNoAddress;
}
