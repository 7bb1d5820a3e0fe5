#include "foundation/net/HtmlWriter.h"

#include <new>

namespace {

void Emit(CFile* file, const CString& text)
{
    if (file && !text.IsEmpty()) file->Write(text.GetString(), static_cast<UINT>(text.GetLength()));
}

CString AlignmentPart(int alignment)
{
    if (alignment == 1) return " align=\"right\"";
    if (alignment == 2) return " align=\"center\"";
    return CString();
}

CString WidthPart(int width, BOOL percent)
{
    CString text;
    if (width <= 0) return text;
    if (percent && width <= 100) text.Format(" width=\"%i%%\"", width);
    else text.Format(" width=\"%i\"", width);
    return text;
}

CString BackgroundPart(COLORREF color)
{
    CString text;
    if (color != 0xFFFFFF) text.Format(" bgcolor=\"#%s\"", CHtmlWriter::FormatColor(color).GetString());
    return text;
}

void FontTags(const THtmlCell& cell, CString& open, CString& close)
{
    CString colour, size;
    if (cell.FontColor != 0) colour.Format(" color=\"#%s\"", CHtmlWriter::FormatColor(cell.FontColor).GetString());
    if (cell.FontSize >= 1) size.Format(" size=\"%i\"", cell.FontSize);
    if (colour.IsEmpty() && size.IsEmpty()) {
        open.Empty();
        close.Empty();
        return;
    }
    open.Format("<font%s%s>", colour.GetString(), size.GetString());
    close = "</font>";
}

} // namespace

CHtmlWriter::~CHtmlWriter()
{
    try {
        Close();
    } catch (const CException&) {
        // A destructor must not throw; the page is given up.
        delete m_pFile;
        m_pFile = nullptr;
    }
}

CString CHtmlWriter::FormatColor(COLORREF color)
{
    CString text;
    text.Format("%02X%02X%02X", static_cast<unsigned>(color & 0xFF), static_cast<unsigned>((color >> 8) & 0xFF),
                static_cast<unsigned>((color >> 16) & 0xFF));
    return text;
}

CFile* CHtmlWriter::Open(const CString& path, const CString& title)
{
    if (m_pFile) return m_pFile;
    CFile* file = new (std::nothrow) CFile;
    if (!file) return nullptr;
    if (!file->Open(path, CFile::modeCreate | CFile::modeWrite | CFile::shareDenyWrite)) {
        delete file;
        return nullptr;
    }
    m_pFile = file;
    Emit(m_pFile, FormatHead(title));
    return m_pFile;
}

CString CHtmlWriter::FormatHead(const CString& title)
{
    CString head;
    head.Format("<html>\r\n<head>\r\n<title>%s</title>\r\n</head>\r\n\r\n<body>\r\n", title.GetString());
    return head;
}

CString CHtmlWriter::Close()
{
    const CString foot = FormatFoot();
    if (m_pFile) {
        CFile* file = m_pFile;
        m_pFile = nullptr;
        try {
            Emit(file, foot);
            file->Flush();
            file->Close();
        } catch (...) {
            delete file;
            throw;
        }
        delete file;
    }
    return foot;
}

CString CHtmlWriter::BeginTable(const CString& id, CFile* file, int width, int border, int cellSpacing,
                                int cellPadding, const CString& fontSize, const CString& fontFamily)
{
    const CString widthPart = WidthPart(width, TRUE);
    CString style;
    if (!fontSize.IsEmpty() && !fontFamily.IsEmpty())
        style.Format(" style=\"font-size: %s; font-family:%s\"", fontSize.GetString(), fontFamily.GetString());
    else if (!fontSize.IsEmpty()) style.Format(" style=\"font-size: %s\"", fontSize.GetString());
    else if (!fontFamily.IsEmpty()) style.Format(" style=\"font-family: %s\"", fontFamily.GetString());
    CString text;
    text.Format("<table border=\"%i\"%s id=\"%s\" cellspacing=\"%i\" cellpadding=\"%i\"%s>\r\n", border,
                widthPart.GetString(), id.GetString(), cellSpacing, cellPadding, style.GetString());
    Emit(file, text);
    return text;
}

CString CHtmlWriter::WriteTableRow(THtmlCell* cells, int count, CFile* file)
{
    CString text = "\t<tr>\r\n";
    for (int i = 0; cells && i < count; ++i) {
        THtmlCell& cell = cells[i];
        if (cell.Text.IsEmpty()) cell.Text = "&nbsp;";
        CString linkOpen, linkClose;
        if (!cell.Link.IsEmpty()) {
            const int spaces = cell.Text.Replace("&nbsp;", "");
            CString prefix;
            for (int k = 0; k < spaces; ++k)
                prefix += "&nbsp;";
            linkOpen.Format("%s<A HREF=\"%s\">", prefix.GetString(), cell.Link.GetString());
            linkClose = "</A>";
        }
        CString fontOpen, fontClose;
        FontTags(cell, fontOpen, fontClose);
        CString line;
        line.Format("\t\t<td%s%s%s>%s%s%s%s%s%s%s</td>\r\n", AlignmentPart(cell.Alignment).GetString(),
                    BackgroundPart(cell.Background).GetString(), WidthPart(cell.Width, cell.WidthPercent).GetString(),
                    fontOpen.GetString(), cell.Bold ? "<b>" : "", linkOpen.GetString(), cell.Text.GetString(),
                    linkClose.GetString(), cell.Bold ? "</b>" : "", fontClose.GetString());
        text += line;
    }
    text += "\t</tr>\r\n";
    Emit(file, text);
    return text;
}

CString CHtmlWriter::FormatParagraph(THtmlCell* cell, CFile* file)
{
    if (!cell) return CString();
    CString text;
    if (cell->Raw) {
        text = cell->Text;
    } else {
        if (cell->Text.IsEmpty()) cell->Text = "&nbsp;";
        CString fontOpen, fontClose;
        FontTags(*cell, fontOpen, fontClose);
        text.Format("<p%s%s%s>%s%s%s%s%s</p>\r\n", AlignmentPart(cell->Alignment).GetString(),
                    BackgroundPart(cell->Background).GetString(), WidthPart(cell->Width, cell->WidthPercent).GetString(),
                    fontOpen.GetString(), cell->Bold ? "<b>" : "", cell->Text.GetString(), cell->Bold ? "</b>" : "",
                    fontClose.GetString());
    }
    Emit(file, text);
    return text;
}

CString CHtmlWriter::EndTable(CFile* file)
{
    const CString text = "</table>\r\n";
    Emit(file, text);
    return text;
}
