// Small static HTML pages for exported logs, reports and lists: the page's head and foot, and
// tables, rows and paragraphs built from plain cell records. Every fragment operation returns its
// text and, given an open file, also appends it there, so the same call builds a page or a string.
#pragma once

#include "platform/core/File.h"
#include "platform/core/String.h"
#include "platform/core/wintypes.h"

// One table cell or paragraph. The text is HTML, written unchanged: callers escape what they
// did not write themselves.
struct THtmlCell {
    CString Text;
    CString Link;          // empty: no hyperlink
    int Alignment = 0;     // 1 right, 2 centre, other: none
    int Width = -1;        // below 1: none
    COLORREF Background = 0xFFFFFF; // 0xFFFFFF: none
    COLORREF FontColor = 0;         // 0: none
    int FontSize = 2;      // below 1: none
    BOOL WidthPercent = FALSE;
    BOOL Bold = FALSE;
    BOOL Raw = FALSE;      // paragraphs: the bare text, no element
};

class CHtmlWriter {
public:
    CHtmlWriter() = default;
    CHtmlWriter(const CHtmlWriter&) = delete;
    CHtmlWriter& operator=(const CHtmlWriter&) = delete;
    ~CHtmlWriter();

    // Creates the page (an existing file is replaced) and writes its head; the open page's file
    // when one is open already; null when the file cannot be created.
    CFile* Open(const CString& path, const CString& title);
    // The foot; written, flushed and closed when a page is open.
    CString Close();
    CFile* GetFile() const { return m_pFile; }

    // "<html>…<body>" with the title.
    static CString FormatHead(const CString& title);
    static CString FormatFoot() { return "\r\n</body>\r\n</html>"; }
    static CString BeginTable(const CString& id, CFile* file, int width, int border, int cellSpacing,
                              int cellPadding, const CString& fontSize, const CString& fontFamily);
    // Empty cell texts become "&nbsp;"; a linked cell's "&nbsp;" move in front of the link.
    static CString WriteTableRow(THtmlCell* cells, int count, CFile* file);
    static CString FormatParagraph(THtmlCell* cell, CFile* file);
    static CString EndTable(CFile* file);

    // Six upper-case hex digits, red first.
    static CString FormatColor(COLORREF color);

private:
    CFile* m_pFile = nullptr;
};
