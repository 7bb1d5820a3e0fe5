// The reader of delimited text tables (price files, imports, symbol lists): the header line's
// column names and every data line, with quote-aware field access.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "foundation/data/GenericDataParser.h"
#include "interfaces/TRange.h"
#include "platform/core/String.h"

class CArchive;

class CDataTable {
public:
    CDataTable();
    CDataTable(const CDataTable&) = delete;
    CDataTable& operator=(const CDataTable&) = delete;
    ~CDataTable();

    // Result codes of CGenericDataParser.
    int LoadFile(LPCTSTR path, BOOL keepParser = FALSE);
    int LoadText(const char* text, int length, BOOL parseHeader, BOOL keepParser = FALSE);

    // Delimiter of the next load; a tab-separated file switches it to a tab.
    void SetDelimiter(LPCTSTR delimiter);
    CString GetDelimiter() const { return m_strDelimiter; }

    // Data line index; empty outside 0..line count-1.
    CString GetLine(int index) const;
    // The same line without a copy; valid until the next load.
    std::string_view GetLineView(int index) const;
    // Whether the loaded text (its header too) holds the character anywhere.
    bool TextHolds(char ch) const;
    // The lines from index on (before it, when !after) are not read again: the memory of their
    // text goes back to the system, as a long file is read line by line. They read as blanks.
    void ReleaseLines(int index, BOOL after);
    // Field index of data line `line`. Quotes around a field that holds the delimiter are removed;
    // an index at or past the header's columns is empty unless beyondColumns is set.
    CString GetField(int line, int index, BOOL beyondColumns = FALSE) const;
    int GetFieldInt(int line, int index, BOOL beyondColumns = FALSE) const;
    // The first line whose first field is the label (exact), or holds it; -1 when none does.
    int FindLine(const CString& label, BOOL exact) const;

    // The parser of the last load, when it was kept.
    CGenericDataParser* GetParser() const { return m_pParser.get(); }

    // Field index of a line held by the caller, by the same rules.
    static CString ExtractField(const CString& line, int index, const CString& delimiter);

    std::unique_ptr<CGenericDataParser> m_pParser;
    CString m_strFilePath;
    CString m_strDelimiter = ",";
    int m_nLineCount = 0;
    int m_nDelimiterLength = 0;
    int m_nTextSize = 0;
    int m_nColumnCount = 0;
    BOOL m_bLoaded = FALSE;
    BOOL m_bParseHeader = TRUE;
    BOOL m_bKeepEmptyLines = FALSE;
    CString m_strHeaderText;
    CStringArray m_ColumnNames;

private:
    struct TLineSpan {
        int start, length;
    };
    void StartLoad();
    int FinishLoad(int result, BOOL parseHeader, BOOL keepParser);

    // The loaded text, and where each data line lies in it: a file's lines are not copied one by one.
    std::vector<char> m_Text;
    std::vector<TLineSpan> m_LineSpans;
    // The text before the first and from the second was given back.
    size_t m_nReleasedBefore = 0, m_nReleasedAfter = 0;
};

// The archive form of a range: minimum then maximum (8-byte doubles, 4-byte ints), ordered
// minimum first on both loading and storing.
void SerializeRange(CArchive& ar, TRange<double>& range);
void SerializeRange(CArchive& ar, TRange<int>& range);
