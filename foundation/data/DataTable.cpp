/*
 * Loads delimited text through a parser and keeps it as one block, with an offset and a length for
 * each data line. Both loads clear the old state in StartLoad, let the parser read, and collect
 * the result in FinishLoad. Lines and fields are cut out of the block on request, so the block and
 * the spans must always change together. Pages of the block can be given back to the system once
 * their lines have been read.
 */
#include "foundation/data/DataTable.h"

#include <cstring>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <utility>

#include "platform/core/Archive.h"

CDataTable::CDataTable() = default;
CDataTable::~CDataTable() = default;

// Field access uses this delimiter as well, so changing it after a load changes how the loaded
// lines are split.
void CDataTable::SetDelimiter(LPCTSTR delimiter)
{
    m_strDelimiter = delimiter;
    m_nDelimiterLength = m_strDelimiter.GetLength();
}

// Runs before the parser reads, so a load that fails leaves no lines or columns of the previous
// one.
void CDataTable::StartLoad()
{
    m_Text.clear();
    m_LineSpans.clear();
    m_nReleasedBefore = m_nReleasedAfter = 0;
    m_nLineCount = 0;
    m_ColumnNames.RemoveAll();
    m_strHeaderText.Empty();
    m_nColumnCount = 0;
    m_nTextSize = 0;
    m_pParser = std::make_unique<CGenericDataParser>();
    m_pParser->SetDelimiter(m_strDelimiter);
    m_pParser->m_bKeepEmptyLines = m_bKeepEmptyLines ? 1 : 0;
}

int CDataTable::LoadFile(LPCTSTR path, BOOL keepParser)
{
    m_strFilePath = path;
    StartLoad();
    return FinishLoad(m_pParser->LoadFile(path, m_bParseHeader), m_bParseHeader, keepParser);
}

int CDataTable::LoadText(const char* text, int length, BOOL parseHeader, BOOL keepParser)
{
    m_strFilePath.Empty();
    StartLoad();
    return FinishLoad(m_pParser->LoadText(text, length, parseHeader), parseHeader, keepParser);
}

int CDataTable::FinishLoad(int result, BOOL parseHeader, BOOL keepParser)
{
    CGenericDataParser& parser = *m_pParser;
    if (result != CGenericDataParser::kRead) {
        // A failed load drops the parser even when the caller asked to keep it.
        m_pParser.reset();
        return result;
    }
    m_nTextSize = parser.GetTextLength();
    // Taken back from the parser, which may have switched it while reading; later field access has
    // to split the way the parser did.
    m_strDelimiter = parser.GetDelimiter();
    m_nDelimiterLength = m_strDelimiter.GetLength();
    m_nColumnCount = parser.m_nFieldCount;

    if (parseHeader) {
        m_ColumnNames.Copy(parser.m_Fields);
        for (const CString& name : m_ColumnNames) {
            m_strHeaderText += name;
            m_strHeaderText += m_strDelimiter;
        }
        // Trailing delimiters go, as many as there are.
        while (!m_strDelimiter.IsEmpty() && m_strHeaderText.GetLength() >= m_nDelimiterLength &&
               m_strHeaderText.Right(m_nDelimiterLength) == m_strDelimiter)
            m_strHeaderText.Truncate(m_strHeaderText.GetLength() - m_nDelimiterLength);
    }

    // Every line up to the end of the text, the last one also without a line break after it.
    const int lines = parser.CountLines();
    m_LineSpans.reserve(static_cast<size_t>(lines));
    for (int i = 0; i < lines && !parser.AtEnd(); ++i) {
        TLineSpan span{};
        parser.GetNextLineSpan(&span.start, &span.length);
        // Skipped lines get no span, so a line index counts the lines kept and can differ from the
        // line's position in the file.
        if (span.length == 0 && !m_bKeepEmptyLines) continue;
        m_LineSpans.push_back(span);
    }
    m_nLineCount = static_cast<int>(m_LineSpans.size());

    // The lines stay where they are in the text; a parser that is kept keeps its own copy.
    if (keepParser)
        m_Text.assign(parser.GetText(), parser.GetText() + parser.GetTextLength() + 1);
    else
        m_Text = parser.TakeText();
    // Offsets into the new block: nothing is given back yet, neither at the front nor at the end.
    m_nReleasedBefore = 0;
    m_nReleasedAfter = m_Text.size();
    // Must come after the text was taken, since `parser` refers to this object.
    if (!keepParser) m_pParser.reset();
    m_bLoaded = TRUE;
    return result;
}

CString CDataTable::GetLine(int index) const
{
    const std::string_view line = GetLineView(index);
    return line.empty() ? CString() : CString(line.data(), static_cast<int>(line.size()));
}

std::string_view CDataTable::GetLineView(int index) const
{
    // The count is a public member, so the index is checked against the spans too.
    if (index < 0 || index >= m_nLineCount || static_cast<size_t>(index) >= m_LineSpans.size()) return {};
    const TLineSpan& span = m_LineSpans[static_cast<size_t>(index)];
    return std::string_view(m_Text.data() + span.start, static_cast<size_t>(span.length));
}

// Searches the whole block, so a character whose pages were given back by ReleaseLines may no
// longer be found.
bool CDataTable::TextHolds(char ch) const
{
    return !m_Text.empty() && std::memchr(m_Text.data(), ch, m_Text.size()) != nullptr;
}

CString CDataTable::GetField(int line, int index, BOOL beyondColumns) const
{
    if (index < 0 || (index >= m_nColumnCount && !beyondColumns)) return CString();
    return ExtractField(GetLine(line), index, m_strDelimiter);
}

void CDataTable::ReleaseLines(int index, BOOL after)
{
    if (index < 0 || static_cast<size_t>(index) >= m_LineSpans.size() || m_Text.empty()) return;
    // Whole pages inside the text only: what lies around it in memory is not the table's.
    const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    // The arithmetic is on addresses, not offsets, because page boundaries lie at multiples of the
    // page size in memory, wherever the block begins.
    const std::uintptr_t base = reinterpret_cast<std::uintptr_t>(m_Text.data());
    const std::uintptr_t line =
        base + static_cast<std::uintptr_t>(m_LineSpans[static_cast<size_t>(index)].start);
    // What an earlier call gave back is not given again.
    std::uintptr_t from = after ? line : base + m_nReleasedBefore,
                   to = after ? base + m_nReleasedAfter : line;
    // Rounding the start up and the end down keeps partly used pages. With 4096-byte pages, 5000
    // to 20000 shrinks to 8192 to 16384; a range without a whole page is left alone.
    from = (from + page - 1) / page * page;
    to = to / page * page;
    if (to <= from) return;
    // The address range stays mapped and m_Text still owns it; just the contents are dropped.
    madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
    if (after)
        m_nReleasedAfter = from - base;
    else
        m_nReleasedBefore = to - base;
}

int CDataTable::GetFieldInt(int line, int index, BOOL beyondColumns) const
{
    // A missing field and one without a leading number both give 0.
    return std::atoi(GetField(line, index, beyondColumns));
}

int CDataTable::FindLine(const CString& label, BOOL exact) const
{
    for (int i = 0; i < m_nLineCount; ++i) {
        // Goes through ExtractField, so a quoted label that holds the delimiter is compared
        // without its quotes.
        const CString first = ExtractField(GetLine(i), 0, m_strDelimiter);
        if (exact ? first == label : first.Find(label) >= 0) return i;
    }
    return -1;
}

CString CDataTable::ExtractField(const CString& line, int index, const CString& delimiter)
{
    if (index < 0) return CString();
    // Without a delimiter the whole line is field 0 and there are no others.
    if (delimiter.IsEmpty()) return index == 0 ? line : CString();
    if (line.IsEmpty()) return CString();
    const int dlen = delimiter.GetLength();

    // Pass `index` delimiters; one that lies between a quote and the next quote does not count.
    int start = 0;
    for (int passed = 0; passed < index;) {
        const int d = line.Find(delimiter, start);
        if (d < 0) return CString();
        const int q = line.Find('"', start);
        if (q >= 0 && q < d) {
            const int close = line.Find('"', q + 1);
            if (close >= 0) {
                // Resumes behind the closing quote without counting a delimiter. For field 1 of
                // "a,b",c with its quotes, the comma at 2 is skipped, start becomes 5, and the
                // comma there leads to c. A quote that is never closed is ignored.
                start = close + 1;
                continue;
            }
        }
        start = d + dlen;
        ++passed;
    }

    const int d = line.Find(delimiter, start);
    const int q = line.Find('"', start);
    if (q >= 0 && (d < 0 || q < d) && d >= 0) {
        const int close = line.Find('"', q + 1);
        // Quotes are removed just when they enclose a delimiter: "a,b" loses them, while "ab"
        // before a comma and a quoted last field keep theirs.
        if (close > d) return line.Mid(q + 1, close - q - 1);
    }
    return d < 0 ? line.Mid(start) : line.Mid(start, d - start);
}

template <class T> static void SerializeOrderedRange(CArchive& ar, TRange<T>& range)
{
    if (ar.IsLoading()) {
        ar >> range.m_Min >> range.m_Max;
        if (range.m_Max < range.m_Min) std::swap(range.m_Min, range.m_Max);
    } else {
        // Storing reorders the caller's range as well: 5 to 2 becomes 2 to 5 in memory before it
        // is written.
        if (range.m_Max < range.m_Min) std::swap(range.m_Min, range.m_Max);
        ar << range.m_Min << range.m_Max;
    }
}

void SerializeRange(CArchive& ar, TRange<double>& range)
{
    SerializeOrderedRange(ar, range);
}

void SerializeRange(CArchive& ar, TRange<int>& range)
{
    SerializeOrderedRange(ar, range);
}
