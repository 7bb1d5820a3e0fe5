#include "foundation/net/HtmlExtraction.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/base/StringHelpers.h"

namespace {

using std::string;

constexpr size_t npos = string::npos;

string Lower(string s)
{
    for (auto& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

string Upper(string s)
{
    for (auto& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

void ReplaceAll(string& s, const string& from, const string& to)
{
    if (from.empty()) return;
    for (size_t p = s.find(from); p != npos; p = s.find(from, p + to.size()))
        s.replace(p, from.size(), to);
}

size_t FindEither(const string& text, const string& pattern, size_t start)
{
    const size_t a = text.find(Lower(pattern), start);
    const size_t b = text.find(Upper(pattern), start);
    return a < b ? a : b;
}

string Plain(const string& html)
{
    CString t = html.c_str();
    HtmlToPlainText(t);
    return t.GetString();
}

string Trim(const string& s)
{
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// Cell boundaries of a row: the next cell start from `from` and its end (the end marker's last
// character + 1, or just before an earlier "<td").
struct Cell {
    size_t start = npos;
    size_t end = npos;
};

Cell NextCell(const string& row, size_t from, bool header)
{
    Cell c;
    c.start = FindEither(row, "<td", from);
    if (c.start == npos) c.start = FindEither(row, "<th", from);
    if (c.start == npos) return c;
    size_t e = FindEither(row, header ? "/th>" : "/td>", c.start);
    if (e == npos) e = FindEither(row, header ? "/td>" : "/th>", c.start);
    if (e == npos) return c;
    c.end = e + 4;
    const size_t nextTd = FindEither(row, "<td", c.start + 1);
    if (nextTd != npos && nextTd < e) c.end = nextTd;
    return c;
}

} // namespace

int FindEitherCase(const CString& text, const CString& pattern, int start)
{
    const size_t p =
        FindEither(text.GetString(), pattern.GetString(), static_cast<size_t>(std::max(start, 0)));
    return p == npos ? -1 : static_cast<int>(p);
}

BOOL ExtractHtmlBody(CString& page)
{
    string s = page.GetString();
    const size_t p = FindEither(s, "<body", 0);
    if (p != npos) s = s.substr(p);
    const size_t q = FindEither(s, "/body>", 0);
    if (q != npos) s = s.substr(0, q + 6);
    page = s.c_str();
    return p != npos;
}

BOOL ExtractHtmlBodyInBuffer(char* buffer, int& length)
{
    if (!buffer || length <= 7) return FALSE;
    CString page(string(buffer, strnlen(buffer, static_cast<size_t>(length))).c_str());
    if (!ExtractHtmlBody(page)) return FALSE;
    std::memset(buffer, 0, static_cast<size_t>(length));
    length = page.GetLength();
    std::memcpy(buffer, page.GetString(), static_cast<size_t>(length));
    return TRUE;
}

void HtmlToPlainText(CString& text)
{
    UnescapeWebText(text);
    string s = text.GetString();
    ReplaceAll(s, "\xE2\x80\x99", "'");
    ReplaceAll(s, "</p><p>", "\r\n\r\n");
    ReplaceAll(s, "</p>", "\r\n");
    while (s.find('<') != npos) {
        const size_t lt = s.find('<');
        const size_t gt = s.find('>');
        if (gt == npos) {
            ReplaceAll(s, "<", "");
        } else if (gt > lt) {
            const string tag = s.substr(lt + 1, gt - lt);
            ReplaceAll(s, "</" + tag, " ");
            ReplaceAll(s, "<" + tag, " ");
        } else {
            ReplaceAll(s, s.substr(0, gt + 1), "");
        }
    }
    for (string before; before != s;) {
        before = s;
        ReplaceAll(s, "\r\n ", "\r\n");
    }
    text = s.c_str();
}

double ParseScaledNumber(CString& text)
{
    string s = text.GetString();
    ReplaceAll(s, ",", "");
    double sign = 1.0;
    if (s.find('(') != npos) {
        ReplaceAll(s, "(", "");
        ReplaceAll(s, ")", "");
        sign = -1.0;
    }
    s = Lower(s);
    text = s.c_str();
    double factor = 1.0;
    if (s.find('%') != npos)
        factor = 0.01;
    else if (s.find('k') != npos)
        factor = 1e3;
    else if (s.find('m') != npos)
        factor = 1e6;
    else if (s.find('b') != npos)
        factor = 1e9;
    return std::strtod(s.c_str(), nullptr) * factor * sign;
}

CString GetHtmlAttribute(const CString& tagText, const CString& name)
{
    const string tag = tagText.GetString();
    const string key = name.GetString();
    const size_t p = FindEither(tag, key, 0);
    if (p == npos) return CString();
    const size_t v = p + key.size();
    size_t end = npos;
    if (v < tag.size() && tag[v] == '"') end = tag.find('"', v + 1);
    if (end == npos) end = tag.find(' ', v);
    string value = tag.substr(v, end == npos ? npos : end - v);
    while (!value.empty() && value.front() == '"')
        value.erase(value.begin());
    while (!value.empty() && value.back() == '"')
        value.pop_back();
    return value.c_str();
}

BOOL ExtractTaggedText(CString& out, const CString& searchText, const CString& copyText,
                       const CString& startMarker, const CString& endMarker, int mode, int backward,
                       int literalEnd, int direction)
{
    out.Empty();
    const string search = searchText.GetString();
    const string start = startMarker.GetString();
    const string endGiven = endMarker.GetString();
    if (start.empty()) return FALSE;
    const size_t s = direction < 0 ? search.rfind(start) : search.find(start);
    if (s == npos) return FALSE;
    const string endTag = literalEnd == 1 || endGiven.find('<') != npos ? endGiven : "<" + endGiven + ">";
    const string text = copyText.IsEmpty() ? search : string(copyText.GetString());
    const auto cut = [&](size_t from, size_t to) {
        from = std::min(from, text.size());
        to = std::min(std::max(to, from), text.size());
        return text.substr(from, to - from);
    };
    size_t from = s + start.size();
    size_t e = npos;
    if (mode == 0) {
        e = search.find(endTag, s + start.size());
        if (e != npos) {
            string value;
            if (endTag.find('/') != npos) {
                value = cut(s + start.size(), e + endTag.size());
            } else {
                const size_t td = search.find("</td>", e + endTag.size());
                value = cut(e + endTag.size(), td == npos ? text.size() : td);
            }
            value = Plain(value);
            out = value.c_str();
            return !value.empty();
        }
    } else if (mode == 1 && backward == 1) {
        const size_t before = s == 0 ? npos : search.rfind(endTag, s - 1);
        e = s;
        from = before == npos ? 0 : before;
        out = Plain(cut(from, s)).c_str();
        return TRUE;
    } else {
        if (mode != 1) from = s;
        e = search.find(endTag, s + start.size());
        if (e != npos) {
            out = Plain(cut(from, e)).c_str();
            return TRUE;
        }
    }
    // No end tag: the end marker as given.
    const size_t plainEnd = search.find(endGiven, from + start.size());
    if (plainEnd != npos) out = Plain(cut(from, plainEnd)).c_str();
    return TRUE;
}

BOOL ExtractTaggedTextFromBuffer(CString& out, const char* buffer, const CString& start, const CString& end,
                                 int mode, int backward, int literalEnd)
{
    out.Empty();
    if (!buffer) return FALSE;
    const CString text = buffer;
    const CString lower = Lower(buffer).c_str();
    return ExtractTaggedText(out, lower, text, Lower(start.GetString()).c_str(),
                             Lower(end.GetString()).c_str(), mode, backward, literalEnd, 1);
}

BOOL ExtractNumberAfterMarker(double& out, const CString& pageText, const TNumberMarker& m)
{
    out = 0;
    if (m.m_strAnchor.IsEmpty() || m.m_strStartTag.IsEmpty() || m.m_strEndTag.IsEmpty()) return FALSE;
    const string page = pageText.GetString();
    const string anchor = m.m_strAnchor.GetString();
    const string startTag = m.m_strStartTag.GetString();
    size_t a = page.find(anchor);
    for (int i = 0; a != npos && i < m.m_nOccurrence; ++i)
        a = page.find(anchor, a + 1);
    if (a == npos) return FALSE;
    size_t t = npos;
    if (!m.m_bBackward) {
        t = page.find(startTag, a);
    } else {
        const string lowerPage = Lower(page);
        const string lowerTag = Lower(startTag);
        if (a >= anchor.size()) t = lowerPage.rfind(lowerTag, a - anchor.size());
    }
    if (t == npos) return FALSE;
    const size_t v = t + startTag.size();
    const size_t e = page.find(m.m_strEndTag.GetString(), v);
    if (e == npos) return FALSE;
    CString plain = Plain(page.substr(v, e - v)).c_str();
    CString digits = plain;
    KeepNumericChars(digits);
    if (digits.IsEmpty()) return FALSE;
    out = ParseScaledNumber(plain);
    return TRUE;
}

BOOL ExtractIntegerAfterMarker(int& out, const CString& page, const CString& anchor, int occurrence,
                               const CString& startTag, const CString& endTag, int backward)
{
    TNumberMarker m;
    m.m_strAnchor = anchor;
    m.m_nOccurrence = occurrence;
    m.m_strStartTag = startTag;
    m.m_strEndTag = endTag;
    m.m_bBackward = backward;
    double value = 0;
    const BOOL ok = ExtractNumberAfterMarker(value, page, m);
    // A scaled number ("2.5B") easily passes what an int holds: such a number is not taken.
    if (!(value > static_cast<double>(INT_MIN) - 1.0 && value < static_cast<double>(INT_MAX) + 1.0)) {
        out = 0;
        return FALSE;
    }
    out = static_cast<int>(value);
    return ok;
}

int FlattenNestedTables(CString& pageText, CString& lowerText)
{
    string page = pageText.GetString();
    string lower = lowerText.GetString();
    int moved = 0;
    size_t s = lower.find("<table");
    size_t e = s == npos ? npos : lower.find("/table>", s);
    while (s != npos && e != npos) {
        const size_t inner = lower.find("<table", s + 1);
        if (inner != npos && inner < e) {
            const size_t k = lower.rfind("<table", e);
            const size_t len = e + 7 - k;
            const string pageCut = page.substr(k, len);
            const string lowerCut = lower.substr(k, len);
            page.erase(k, len);
            lower.erase(k, len);
            page.insert(s, pageCut);
            lower.insert(s, lowerCut);
            ++moved;
            s = lower.find("<table", s + 1);
        } else {
            s = lower.find("<table", e);
        }
        e = s == npos ? npos : lower.find("/table>", s);
    }
    pageText = page.c_str();
    lowerText = lower.c_str();
    return moved;
}

int SplitHtmlTables(const CString& pageText, CStringArray& tables)
{
    tables.RemoveAll();
    CString page = pageText;
    CString lowerCopy = Lower(page.GetString()).c_str();
    FlattenNestedTables(page, lowerCopy);
    const string p = page.GetString();
    const string lower = lowerCopy.GetString();
    for (size_t s = lower.find("<table"); s != npos; s = lower.find("<table", s + 1)) {
        const size_t e = lower.find("/table>", s);
        if (e == npos) break;
        tables.Add(p.substr(s, e + 7 - s).c_str());
        s = e;
    }
    return static_cast<int>(tables.GetSize());
}

CString HtmlRowToCsv(const CString& rowText, int* columns)
{
    if (columns) *columns = 0;
    const string row = rowText.GetString();
    const size_t th = FindEither(row, "<th", 0);
    const size_t td = FindEither(row, "<td", 0);
    const bool header = th != npos && (td == npos || th < td);
    Cell cell;
    cell.start = header ? th : (td != npos ? td : th);
    if (cell.start == npos) return CString();
    size_t e = FindEither(row, header ? "/th>" : "/td>", cell.start);
    if (e == npos) e = FindEither(row, "/th>", cell.start);
    if (e == npos) return CString();
    cell.end = e + 4;
    const size_t nextTd = FindEither(row, "<td", cell.start + 1);
    if (nextTd != npos && nextTd < e) cell.end = nextTd;
    const size_t rowEndMark = FindEither(row, "/tr>", cell.end);
    const size_t rowEnd = rowEndMark == npos ? row.size() : rowEndMark;
    string line;
    int n = 0;
    while (cell.start != npos && cell.end != npos && cell.start != cell.end && cell.end <= rowEnd) {
        ++n;
        string value = Trim(Plain(row.substr(cell.start, cell.end - cell.start)));
        if (value.find(',') != npos) value = "\"" + value + "\"";
        line += value + ",";
        cell = NextCell(row, cell.end, header);
    }
    if (!line.empty()) line.pop_back();
    if (columns) *columns = n;
    return line.c_str();
}

BOOL HtmlTableToCsv(const CString& tableText, CString& csv, CHtmlTableInfo* info, BOOL onlyFullRows,
                    BOOL padRows, BOOL skipFirstRow)
{
    const string table = tableText.GetString();
    if (info) {
        *info = CHtmlTableInfo();
        const size_t gt = table.find('>');
        if (gt != npos && gt != 0) {
            const CString tag = table.substr(0, gt).c_str();
            const CString width = GetHtmlAttribute(tag, "width=");
            info->m_nWidth = std::atoi(width.GetString());
            info->m_bWidthInPercent = width.Find('%') >= 0;
            info->m_strClass = GetHtmlAttribute(tag, "class=");
            info->m_strId = GetHtmlAttribute(tag, "id=");
            info->m_nCellPadding = std::atoi(GetHtmlAttribute(tag, "cellpadding=").GetString());
            info->m_nCellSpacing = std::atoi(GetHtmlAttribute(tag, "cellspacing=").GetString());
            info->m_nBorder = std::atoi(GetHtmlAttribute(tag, "border=").GetString());
        }
    }
    csv.Empty();
    if (padRows) onlyFullRows = FALSE;
    const size_t first = FindEither(table, "<tr", 0);
    if (first == npos) return FALSE;
    const size_t endMark = FindEither(table, "/table>", first);
    const size_t tableEnd = endMark == npos ? table.size() : endMark;
    const auto forEachRow = [&](auto&& take) {
        for (size_t s = first; s != npos;) {
            const size_t e = FindEither(table, "/tr>", s);
            if (e == npos || e >= tableEnd) break;
            string row = table.substr(s, e + 4 - s);
            ReplaceAll(row, "\r\n", " ");
            ReplaceAll(row, "\n", " ");
            int columns = 0;
            const CString line = HtmlRowToCsv(row.c_str(), &columns);
            take(line, columns, s == first);
            s = FindEither(table, "<tr", e);
        }
    };
    int widest = 0;
    if (onlyFullRows || padRows)
        forEachRow([&](const CString&, int columns, bool) { widest = std::max(widest, columns); });
    string out;
    forEachRow([&](const CString& line, int columns, bool isFirst) {
        if ((skipFirstRow && isFirst) || line.IsEmpty()) return;
        if (onlyFullRows && columns != widest) return;
        string l = line.GetString();
        if (padRows)
            for (int i = columns; i < widest; ++i)
                l += ",";
        out += l + "\r\n";
    });
    csv = out.c_str();
    return !csv.IsEmpty();
}
