// Text routines that scrape downloaded pages: markers, tagged values, scaled numbers and HTML
// tables as comma-separated lines. Missing markers give empty results, never exceptions.
#pragma once

#include "foundation/base/StringHelpers.h"
#include "platform/core/String.h"

struct CHtmlTableInfo {
    CString m_strClass;
    CString m_strId;
    int m_nWidth = 0;
    int m_nCellPadding = 0;
    int m_nCellSpacing = 0;
    int m_nBorder = 0;
    int m_bWidthInPercent = 0;
};

struct TNumberMarker {
    CString m_strAnchor;
    int m_nOccurrence = 0;
    CString m_strStartTag;
    CString m_strEndTag;
    int m_bBackward = 0;
};

// The pattern written all in lower case or all in upper case, whichever comes first; -1 for neither.
int FindEitherCase(const CString& text, const CString& pattern, int start);
BOOL ExtractHtmlBody(CString& page);
BOOL ExtractHtmlBodyInBuffer(char* buffer, int& length);
void HtmlToPlainText(CString& text);
// Thousands commas, parentheses for negatives, and the suffixes %, k, m and b.
double ParseScaledNumber(CString& text);
CString GetHtmlAttribute(const CString& tagText, const CString& name);
BOOL ExtractTaggedText(CString& out, const CString& search, const CString& copy, const CString& start,
                       const CString& end, int mode, int backward, int literalEnd, int direction);
BOOL ExtractTaggedTextFromBuffer(CString& out, const char* buffer, const CString& start, const CString& end,
                                 int mode, int backward, int literalEnd);
BOOL ExtractNumberAfterMarker(double& out, const CString& page, const TNumberMarker& marker);
BOOL ExtractIntegerAfterMarker(int& out, const CString& page, const CString& anchor, int occurrence,
                               const CString& startTag, const CString& endTag, int backward);
int FlattenNestedTables(CString& page, CString& lower);
int SplitHtmlTables(const CString& page, CStringArray& tables);
CString HtmlRowToCsv(const CString& row, int* columns);
BOOL HtmlTableToCsv(const CString& table, CString& csv, CHtmlTableInfo* info, BOOL onlyFullRows, BOOL padRows,
                    BOOL skipFirstRow);
