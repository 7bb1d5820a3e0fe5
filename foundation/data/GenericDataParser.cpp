#include "foundation/data/GenericDataParser.h"

#include <algorithm>
#include <climits>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "foundation/system/LargeMemory.h"
#include "platform/core/File.h"
#include "platform/core/Sync.h"

namespace {

bool IsLineEnd(char ch)
{
    return ch == '\r' || ch == '\n';
}

// The field of line that starts at pos; pos moves past the delimiter, or to the line's end.
CString TakeField(const CString& line, int& pos, const CString& delimiter)
{
    const int length = line.GetLength();
    if (pos >= length) return CString();
    if (delimiter.IsEmpty()) {
        CString rest = line.Mid(pos);
        pos = length;
        return rest;
    }
    const int found = line.Find(delimiter, pos);
    if (found < 0) {
        CString rest = line.Mid(pos);
        pos = length;
        return rest;
    }
    CString field = line.Mid(pos, found - pos);
    pos = found + delimiter.GetLength();
    return field;
}

bool EndsWith(const CString& line, const CString& tail)
{
    return !tail.IsEmpty() && line.GetLength() >= tail.GetLength() &&
           std::memcmp(line.GetString() + line.GetLength() - tail.GetLength(), tail.GetString(),
                       static_cast<size_t>(tail.GetLength())) == 0;
}

int ResultFromCause(int cause)
{
    switch (cause) {
    case CFileException::none:
    case CFileException::endOfFile: return CGenericDataParser::kRead;
    case CFileException::fileNotFound:
    case CFileException::badPath: return CGenericDataParser::kNotFound;
    case CFileException::accessDenied: return CGenericDataParser::kAccessDenied;
    case CFileException::sharingViolation:
    case CFileException::lockViolation: return CGenericDataParser::kSharingViolation;
    default: return CGenericDataParser::kOpenFailed;
    }
}

} // namespace

CGenericDataParser::CGenericDataParser() : m_Text(1, '\0'), m_Wait([](DWORD ms) { ::Sleep(ms); }) {}

CGenericDataParser::~CGenericDataParser() = default;

void CGenericDataParser::SetDelimiter(LPCTSTR delimiter)
{
    m_strDelimiter = delimiter;
    m_nDelimiterLength = m_strDelimiter.GetLength();
}

void CGenericDataParser::ClearText()
{
    m_nFeedFrom = 0;
    m_nNextFeed = -1;
    m_nReturnFrom = 0;
    m_nNextReturn = -1;
    m_Text.assign(1, '\0');
    m_nTextLength = 0;
    m_nPosition = 0;
}

int CGenericDataParser::ReadWholeFile(LPCTSTR path)
{
    ClearText();
    CFileStatus status;
    if (!CFile::GetStatus(path, status)) return kNotFound;

    CFile file;
    CFileException error;
    if (!file.Open(path, m_nOpenFlags, &error)) return ResultFromCause(error.m_cause);
    try {
        const ULONGLONG length = file.GetLength();
        if (length >= static_cast<ULONGLONG>(INT_MAX)) return kOpenFailed;
        m_Text.reserve(static_cast<size_t>(length) + 1);
        AdviseHugePages(m_Text.data(), m_Text.capacity());
        m_Text.assign(static_cast<size_t>(length) + 1, '\0');
        const UINT read = length ? file.Read(m_Text.data(), static_cast<UINT>(length)) : 0;
        m_nTextLength = static_cast<int>(read);
        file.Close();
    } catch (const CFileException& e) {
        const int result = ResultFromCause(e.m_cause);
        file.Abort();
        if (result != kRead) ClearText();
        return result;
    } catch (...) {
        file.Abort();
        ClearText();
        return kOpenFailed;
    }
    return m_nTextLength == 0 ? kEmpty : kRead;
}

int CGenericDataParser::LoadFile(LPCTSTR path, BOOL parseFirstLine)
{
    int result = ReadWholeFile(path);
    DWORD wait = kFirstRetryWait;
    for (int retry = 0; retry < kShareRetries && result == kSharingViolation; ++retry) {
        if (m_Wait) m_Wait(wait);
        wait += kRetryWaitStep;
        result = ReadWholeFile(path);
    }
    m_nPosition = 0;
    if (result != kRead) return result;
    return AfterLoad(parseFirstLine);
}

int CGenericDataParser::LoadText(const char* text, int length, BOOL parseFirstLine)
{
    ClearText();
    if (text && length > 0) {
        m_Text.reserve(static_cast<size_t>(length) + 1);
        AdviseHugePages(m_Text.data(), m_Text.capacity());
        m_Text.assign(static_cast<size_t>(length) + 1, '\0');
        std::memcpy(m_Text.data(), text, static_cast<size_t>(length));
        m_nTextLength = length;
    }
    // An empty text has an empty first line: only reading it as the header makes that an error.
    return AfterLoad(parseFirstLine);
}

int CGenericDataParser::AfterLoad(BOOL parseFirstLine)
{
    m_nPosition = 0;
    m_Fields.RemoveAll();
    m_nFieldCount = 0;
    if (!parseFirstLine) {
        CountFirstLineFields();
        return kRead;
    }
    const CString first = GetNextLine();
    if (first.IsEmpty()) return kEmpty;
    // Neither a comma nor a tab: a semicolon list, as spreadsheets write CSV in many locales.
    if (first.Find(',') < 0 && first.Find('\t') >= 0)
        SetDelimiter("\t");
    else if (first.Find(',') < 0 && first.Find(';') >= 0)
        SetDelimiter(";");
    SplitLine(first);
    return kRead;
}

CString CGenericDataParser::GetNextLine()
{
    int start = 0, length = 0;
    GetNextLineSpan(&start, &length);
    return length ? CString(m_Text.data() + start, length) : CString();
}

std::vector<char> CGenericDataParser::TakeText()
{
    std::vector<char> text = std::move(m_Text);
    ClearText();
    return text;
}

void CGenericDataParser::GetNextLineSpan(int* start, int* length)
{
    const int n = m_nTextLength;
    *start = m_nPosition;
    *length = 0;
    if (m_nPosition >= n) return;
    const char* text = m_Text.data();
    int end = m_nPosition;
    // The line ends at the first carriage return or line feed. The next line feed is kept from the
    // search that found it (the first at or after m_nFeedFrom), so a text without any is still
    // searched once, not once a line.
    if (end < m_nFeedFrom || end > m_nNextFeed) {
        const void* feed = std::memchr(text + end, '\n', static_cast<size_t>(n - end));
        m_nFeedFrom = end;
        m_nNextFeed = feed ? static_cast<int>(static_cast<const char*>(feed) - text) : n;
    }
    if (end < m_nReturnFrom || end > m_nNextReturn) {
        const void* cr = std::memchr(text + end, '\r', static_cast<size_t>(n - end));
        m_nReturnFrom = end;
        m_nNextReturn = cr ? static_cast<int>(static_cast<const char*>(cr) - text) : n;
    }
    end = std::min(m_nNextReturn, m_nNextFeed);
    *length = end - m_nPosition;
    int pos = end;
    if (m_bKeepEmptyLines) {
        // One line end: CR LF, CR or LF.
        if (pos < n && text[pos] == '\r') {
            ++pos;
            if (pos < n && text[pos] == '\n') ++pos;
        } else if (pos < n) {
            ++pos;
        }
    } else {
        while (pos < n && IsLineEnd(text[pos]))
            ++pos;
    }
    m_nPosition = pos;
}

int CGenericDataParser::CountLines() const
{
    const char* text = m_Text.data();
    const int n = m_nTextLength;
    // Every line end ends one line (a carriage return and line feed together one), and a last
    // line without one counts too.
    if (n <= 0) return 0;
    int lines = 0;
    int pos = 0;
#if defined(__SSE2__)
    // Sixteen characters at a time; the one after each (the text ends in a 0) tells a carriage
    // return that a line feed follows.
    // Each byte lane counts its line ends (a match is -1) for at most 255 steps, then the lanes'
    // counts are summed.
    const __m128i feed = _mm_set1_epi8('\n');
    const __m128i ret = _mm_set1_epi8('\r');
    while (pos + 16 <= n) {
        __m128i counts = _mm_setzero_si128();
        for (int step = 0; step < 255 && pos + 16 <= n; ++step, pos += 16) {
            const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + pos));
            const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + pos + 1));
            const __m128i ends =
                _mm_or_si128(_mm_cmpeq_epi8(here, feed),
                             _mm_andnot_si128(_mm_cmpeq_epi8(next, feed), _mm_cmpeq_epi8(here, ret)));
            counts = _mm_sub_epi8(counts, ends);
        }
        const __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
        lines += _mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_unpackhi_epi64(sums, sums));
    }
#endif
    for (; pos < n; ++pos)
        lines += (text[pos] == '\n') | (text[pos] == '\r' && text[pos + 1] != '\n');
    return lines + (IsLineEnd(text[n - 1]) ? 0 : 1);
}

CString CGenericDataParser::GetField(int index) const
{
    if (m_nFieldCount <= 0 || index < 0 || index >= m_nFieldCount || index >= m_Fields.GetSize())
        return CString();
    return m_Fields[index];
}

void CGenericDataParser::SplitLine(const CString& line)
{
    m_Fields.RemoveAll();
    int pos = 0;
    while (pos < line.GetLength())
        m_Fields.Add(TakeField(line, pos, m_strDelimiter));
    if (EndsWith(line, m_strDelimiter)) m_Fields.Add(CString());
    m_nFieldCount = m_Fields.GetSize();
}

void CGenericDataParser::CountFirstLineFields()
{
    // The position stays at the start: without a parsed header the first line is data.
    const int savedPosition = m_nPosition;
    const int savedKeep = m_bKeepEmptyLines;
    m_bKeepEmptyLines = 0;
    CString line;
    while (line.IsEmpty() && !AtEnd())
        line = GetNextLine();
    m_bKeepEmptyLines = savedKeep;
    m_nPosition = savedPosition;

    if (line.IsEmpty()) {
        m_nFieldCount = 0;
        return;
    }
    if (m_strDelimiter.IsEmpty()) {
        m_nFieldCount = 1;
        return;
    }
    if (line.Find(m_strDelimiter) < 0) {
        if (m_strDelimiter == "," && line.Find('\t') >= 0)
            SetDelimiter("\t");
        else if (m_strDelimiter == "\t" && line.Find(',') >= 0)
            SetDelimiter(",");
        else if (m_strDelimiter == "," && line.Find(';') >= 0)
            SetDelimiter(";");
        else {
            m_nFieldCount = 1;
            return;
        }
    }
    int count = 0;
    int pos = 0;
    while (pos < line.GetLength()) {
        TakeField(line, pos, m_strDelimiter);
        ++count;
    }
    if (EndsWith(line, m_strDelimiter)) ++count;
    m_nFieldCount = count;
}
