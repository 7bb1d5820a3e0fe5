// The extended list's export: its columns in display order (some left out), every cell's text
// as the list shows it, written as comma-separated text (RFC 4180 quoting), tab-separated text or
// an HTML page with one table. The file is written whole to a temporary file and renamed, so a
// failed or refused export leaves an earlier file of that name as it was. A file that cannot be
// created gives 0; an error while writing it raises the file exception.
#include <algorithm>
#include <cstring>

#include "foundation/net/HtmlWriter.h"
#include "foundation/system/ProcessLaunch.h"
#include "platform/core/ReplaceFile.h"
#include "platform/gui/SystemMetrics.h"
#include "platform/gui/Windows.h"
#include "uilib/ListCtrlExt.h"

namespace {

// Room for 255 characters and the terminator; a longer heading is cut.
constexpr int kHeadingBuffer = 256;
constexpr LRESULT kOwnCells = 3;

// Works character by character, so the ampersand of an entity just written is not escaped a second
// time.
CString HtmlEscaped(const CString& text)
{
    CString out;
    for (int i = 0; i < text.GetLength(); ++i) {
        switch (const char c = text[i]) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c; break;
        }
    }
    return out;
}

// Links go out only to the web and to mail: the page is opened in a browser afterwards.
bool SafeLink(const CString& target)
{
    // The test runs on a trimmed lower-case copy, so "  MailTo:" passes as well, while a target
    // with another scheme, or none, gets no link. The target itself is not changed.
    CString lower = target;
    lower.TrimLeft();
    lower.MakeLower();
    return lower.Find("http://") == 0 || lower.Find("https://") == 0 || lower.Find("mailto:") == 0;
}

CString CsvField(const CString& text)
{
    // Only a comma, a quote or a line break makes quotes necessary; a quote inside is doubled, so
    // a"b becomes "a""b".
    if (text.FindOneOf(",\"\r\n") < 0) return text;
    CString quoted = text;
    quoted.Replace("\"", "\"\"");
    return "\"" + quoted + "\"";
}

// Tab-separated text has no quoting, so a tab or line break inside a cell would shift or split the
// row. Each such character becomes one space, a CR LF pair two.
CString TabField(const CString& text)
{
    CString plain = text;
    plain.Replace('\t', ' ');
    plain.Replace('\r', ' ');
    plain.Replace('\n', ' ');
    return plain;
}

// Removes all separators at the end and not just the last one: "a,,," becomes "a". Rows with empty
// last cells are therefore shorter than the heading row, and a row of empty cells is an empty
// line.
void DropTrailing(CString& line, char separator)
{
    int end = line.GetLength();
    while (end > 0 && line[end - 1] == separator)
        --end;
    line = line.Left(end);
}

// FALSE when the temporary file cannot be created or renamed into place; write and flush errors
// pass on as CFileException after the temporary file is removed.
BOOL WriteExportFile(const CString& path, const CString& content)
{
    return WriteFileReplacing(path, [&content](CFile& file) {
        file.Write(static_cast<const char*>(content), static_cast<UINT>(content.GetLength()));
        file.Flush();
        return true;
    });
}

void OpenAfterExport(const stListExportOptions* options, const CString& path)
{
    if (options && options->bOpen) ExecuteProcess(path, TRUE);
}

} // namespace

// Browsers drop spaces at the edges of a cell, so these become entities, while spaces inside the
// text stay as they are. Must run after HtmlEscaped, which would turn the entities' ampersands
// into visible text.
void PadSpacesForHtml(CString& text)
{
    int lead = 0;
    while (lead < text.GetLength() && text[lead] == ' ')
        ++lead;
    // Text of spaces only is handled apart: for three spaces lead and trail would both be 3 and
    // count the same characters twice. Empty text also ends here and stays empty.
    if (lead == text.GetLength()) {
        CString all;
        for (int i = 0; i < lead; ++i)
            all += "&nbsp;";
        text = all;
        return;
    }
    int trail = 0;
    while (trail < text.GetLength() && text[text.GetLength() - 1 - trail] == ' ')
        ++trail;
    CString out;
    for (int i = 0; i < lead; ++i)
        out += "&nbsp;";
    out += text.Mid(lead, text.GetLength() - lead - trail);
    for (int i = 0; i < trail; ++i)
        out += "&nbsp;";
    text = out;
}

// Gives column numbers in the order the user sees them. pExcluded names columns by number too and
// not by position, so dragging a column does not change what is left out.
std::vector<int> CListCtrlExt::ExportColumns(const stListExportOptions* options)
{
    const int count = GetColumnCount();
    std::vector<int> order(static_cast<size_t>(std::max(count, 0)));
    if (count > 0) CListCtrl::GetColumnOrderArray(order.data(), count);
    std::vector<int> columns;
    for (const int column : order) {
        bool excluded = false;
        if (options && options->pExcluded)
            for (int i = 0; i < options->nExcluded; ++i)
                excluded |= options->pExcluded[i] == column;
        if (!excluded) columns.push_back(column);
    }
    return columns;
}

CString CListCtrlExt::HeadingText(int column, int* format)
{
    char buffer[kHeadingBuffer] = {};
    HDITEM item{};
    item.mask = HDI_TEXT | HDI_FORMAT;
    item.pszText = buffer;
    item.cchTextMax = kHeadingBuffer;
    CHeaderCtrl* header = ReportHeader();
    // A heading that cannot be read is exported as empty text with left alignment; the column
    // itself stays in the export.
    if (!header || !header->GetItem(column, &item)) {
        if (format) *format = 0;
        return CString();
    }
    if (format) *format = item.fmt;
    // Ends the text within the buffer, however much the header control has written.
    buffer[kHeadingBuffer - 1] = 0;
    return CString(buffer);
}

// 0 means the data window refused, and the export stops; 1 may still come with a null cell. In a
// virtual list the cell can be m_Request itself, which the next call overwrites, so the caller has
// to finish with one cell before asking for another.
int CListCtrlExt::ExportCell(int item, int column, stListCtrlExtCell*& cell)
{
    cell = nullptr;
    if (!IsVirtual()) {
        cell = GetCell(item, column);
        return 1;
    }
    m_Request.nItem = item;
    m_Request.nSubItem = column;
    const LRESULT answer =
        m_pDataWindow->SendMessage(UM_LISTGETCELL, reinterpret_cast<WPARAM>(&m_Request), 1);
    if (answer == 0) return 0;
    if (answer == kOwnCells) {
        CellArray* cells = CellsOf(item);
        if (cells && column < static_cast<int>(cells->size())) cell = &(*cells)[static_cast<size_t>(column)];
    } else {
        cell = &m_Request;
    }
    return 1;
}

// A percentage comes with two decimals, 42.5 as "42.50%", whatever format the cell uses on screen.
// For a cell with a control the selected entry counts; without a selection it falls back to the
// cell's stored text.
CString CListCtrlExt::CellShownText(const stListCtrlExtCell* cell)
{
    CString text;
    if (!cell) return text;
    if (cell->bPercent) {
        text.Format("%0.2f%%", cell->dPercent);
        return text;
    }
    if (cell->bHasChild && cell->pChild && cell->pChild->m_hWnd) {
        const int selected = cell->pChild->GetCurSel();
        if (selected >= 0) cell->pChild->GetLBText(selected, text);
    }
    return text.IsEmpty() ? cell->strText : text;
}

CString CListCtrlExt::ExportCellText(int item, int column, stListCtrlExtCell* cell, const stListCellRequest*)
{
    if (cell && cell->bPercent) return CellShownText(cell);
    CString text = CellShownText(cell);
    // Plain items may keep their text in the list control alone. A virtual list has no such second
    // source, so there an empty text stays empty.
    if (text.IsEmpty() && !IsVirtual()) text = CListCtrl::GetItemText(item, column);
    return text;
}

LRESULT CListCtrlExt::OnGetItemText(WPARAM wParam, LPARAM lParam)
{
    // Cells this list draws itself (its own texts, or those its data window gives) are read as
    // they are shown, so that a reader of the list (a screen reader too) gets what the user sees.
    const LRESULT copied = Default();
    auto* request = reinterpret_cast<LVITEM*>(lParam);
    // Text the control has already supplied goes first; the cell is consulted only when nothing
    // was copied and there is a buffer to write to.
    if (copied > 0 || !request || !request->pszText || request->cchTextMax <= 0) return copied;
    stListCtrlExtCell* cell = nullptr;
    if (IsVirtual() && (!m_pDataWindow || !m_pDataWindow->GetSafeHwnd())) return copied;
    if (!ExportCell(static_cast<int>(wParam), request->iSubItem, cell) || !cell) return copied;
    // A cell that holds a control (a combo box) is read through that control.
    if (cell->bHasChild) return copied;
    const CString text = CellShownText(cell);
    // One place is kept for the terminator: with cchTextMax at 10, at most 9 characters are
    // copied. The result counts them without the terminator.
    const int n = std::min(text.GetLength(), request->cchTextMax - 1);
    std::memcpy(request->pszText, text.GetString(), static_cast<size_t>(n));
    request->pszText[n] = '\0';
    return n;
}

BOOL CListCtrlExt::ExportText(const CString& path, const stListExportOptions* options)
{
    const int format = options ? options->nFormat : 0;
    if (format == 1) return ExportHtml(path, options);
    // Format 1 is HTML and 2 is tab-separated; any other value, like missing options, gives
    // comma-separated text.
    const bool csv = format != 2;
    const char separator = csv ? ',' : '\t';
    const auto field = [csv](const CString& t) { return csv ? CsvField(t) : TabField(t); };
    const std::vector<int> columns = ExportColumns(options);

    CString content;
    CString line;
    for (const int column : columns) {
        CString heading = HeadingText(column, nullptr);
        heading.Trim();
        line += field(heading);
        line += separator;
    }
    DropTrailing(line, separator);
    content += line + "\r\n";
    for (int item = 0; item < GetItemCount(); ++item) {
        // Rows whose cells have not been created yet get them now, in the system's window colours,
        // so they can be read like the others.
        if (!IsVirtual() && !CellsOf(item))
            InitItemCells(item, GetSysColor(COLOR_WINDOWTEXT), GetSysColor(COLOR_WINDOW));
        line.Empty();
        for (const int column : columns) {
            stListCtrlExtCell* cell = nullptr;
            // The text is still only in memory at this point, so giving up leaves the file on disk
            // untouched.
            if (!ExportCell(item, column, cell)) return FALSE;
            CString text = ExportCellText(item, column, cell, nullptr);
            text.Trim();
            line += field(text);
            line += separator;
        }
        DropTrailing(line, separator);
        content += line + "\r\n";
    }
    if (content.IsEmpty()) return FALSE;
    if (!WriteExportFile(path, content)) return FALSE;
    OpenAfterExport(options, path);
    return TRUE;
}

BOOL CListCtrlExt::ExportHtml(const CString& path, const stListExportOptions* options)
{
    const std::vector<int> columns = ExportColumns(options);
    const int headingSize = options ? options->nHeadingFontSize : 0;
    const int headerSize = options ? options->nHeaderFontSize : 0;
    const int bodySize = options ? options->nBodyFontSize : 0;

    CString page = CHtmlWriter::FormatHead(options ? HtmlEscaped(options->strTitle) : CString());
    if (options && !options->strHeading.IsEmpty()) {
        THtmlCell paragraph;
        paragraph.Text = HtmlEscaped(options->strHeading);
        paragraph.Bold = TRUE;
        paragraph.Alignment = 2;
        paragraph.FontSize = headingSize;
        page += CHtmlWriter::FormatParagraph(&paragraph, nullptr);
    }
    page += CHtmlWriter::BeginTable("ExportTable1", nullptr, 100, 1, 0, 2, "8pt", "Arial");

    CHeaderCtrlExt* header = GetHeaderCtrlExt();
    // One set of cells serves the heading row and then each item in turn.
    std::vector<THtmlCell> cells(columns.size());
    std::vector<int> alignments(columns.size(), 0);
    for (size_t i = 0; i < columns.size(); ++i) {
        int format = 0;
        const CString heading = HeadingText(columns[i], &format);
        THtmlCell& cell = cells[i];
        cell.Text = HtmlEscaped(heading);
        cell.Bold = TRUE;
        cell.Alignment = 2;
        cell.Background = header ? header->GetDefaultItem().crFace : CListCtrl::GetBkColor();
        cell.FontColor = header ? header->GetDefaultItem().crText : 0;
        cell.FontSize = headerSize != headingSize ? headerSize : 0;
        // The numbers here are 2 for centre, 1 for right and 0 for left, which differs from a list
        // cell's nAlignment, where 1 is centre and 2 is right.
        alignments[i] = (format & HDF_CENTER) ? 2 : (format & HDF_RIGHT) ? 1 : 0;
        // The caller's string gets the headings as they are, without HTML escaping; the comma
        // after the last one is removed below.
        if (options && options->pColumnList) *options->pColumnList += heading + ",";
    }
    page += CHtmlWriter::WriteTableRow(cells.data(), static_cast<int>(cells.size()), nullptr);
    if (options && options->pColumnList) DropTrailing(*options->pColumnList, ',');

    for (int item = 0; item < GetItemCount(); ++item) {
        if (!IsVirtual() && !CellsOf(item))
            InitItemCells(item, GetSysColor(COLOR_WINDOWTEXT), GetSysColor(COLOR_WINDOW));
        for (size_t i = 0; i < columns.size(); ++i) {
            stListCtrlExtCell* source = nullptr;
            if (!ExportCell(item, columns[i], source)) return FALSE;
            const CString raw = ExportCellText(item, columns[i], source, nullptr);
            THtmlCell& cell = cells[i];
            // Clears what the heading or the previous row left behind, above all a link, which is
            // set only for some cells.
            cell = THtmlCell{};
            cell.Text = HtmlEscaped(raw);
            PadSpacesForHtml(cell.Text);
            cell.Alignment = source && source->bPercent ? 2 : alignments[i];
            cell.Bold = source ? source->bBold : FALSE;
            cell.Background = source ? source->crBk : 0xFFFFFF;
            cell.FontColor = source ? source->crText : 0;
            cell.FontSize = bodySize != headerSize ? bodySize : 0;
            // A link needs a visible text, the cell's hyperlink flag and a target that SafeLink
            // accepts; otherwise the text is written without one.
            if (source && !raw.IsEmpty() && source->bHyperlink && !source->strLinkTarget.IsEmpty() &&
                SafeLink(source->strLinkTarget))
                cell.Link = HtmlEscaped(source->strLinkTarget);
        }
        page += CHtmlWriter::WriteTableRow(cells.data(), static_cast<int>(cells.size()), nullptr);
    }
    page += CHtmlWriter::EndTable(nullptr);
    page += CHtmlWriter::FormatFoot();
    if (!WriteExportFile(path, page)) return FALSE;
    OpenAfterExport(options, path);
    return TRUE;
}
