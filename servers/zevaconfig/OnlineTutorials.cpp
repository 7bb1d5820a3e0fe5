/*
 * Turns a downloaded HTML page into tutorial entries, and the list of visited titles into bytes
 * and back. ParseTutorialsPage flattens nested tables, splits the page into tables, converts each
 * to CSV and hands both forms to ParseTutorialTable: titles and sizes come from the CSV, link
 * targets from the HTML. The visited list is written through PutInt32 and PutString and read
 * through CArchiveReader, so the two sides must agree byte for byte. The functions share no state;
 * input that cannot be read yields fewer entries or an empty list.
 */
#include "servers/zevaconfig/OnlineTutorials.h"

#include <cstdlib>
#include <cstring>

#include "foundation/data/DataTable.h"
#include "foundation/files/PathHelpers.h"
#include "foundation/net/HtmlExtraction.h"
#include "platform/core/File.h"
#include "platform/core/ReplaceFile.h"

namespace {

constexpr int kVisitedVersion = 1;
// LoadVisitedTutorials ignores a larger file before allocating memory for it; the limit is
// 1,048,576 bytes.
constexpr size_t kMaxVisitedFileBytes = 1 << 20;
constexpr const char* kTutorialHeader = "Tutorial";

// The link target of a title: the tag from the last '<' before the title, without its
// <A HREF=" opening (any case) and without the quote that closes it before '>'.
bool LinkTarget(const CString& tableHtml, const CString& title, CString& target)
{
    // The first occurrence of the title in the HTML counts, and it must match the CSV text
    // character for character; otherwise the row has no link and the caller drops it.
    const int at = tableHtml.Find(title);
    if (at < 0) return false;
    int open = at;
    while (open > 0 && tableHtml[open] != '<')
        --open;
    if (tableHtml[open] != '<') return false;
    CString tag = tableHtml.Mid(open, at - open);
    const CString upperOpening = "<A HREF=\"";
    const int exact = tag.Find(upperOpening);
    if (exact >= 0) {
        tag = tag.Mid(exact + upperOpening.GetLength());
    } else {
        // The search runs on a lower-case copy, but the cut is made in the original so that the
        // target keeps its case; 9 is the length of the opening searched for.
        CString lower = tag;
        lower.MakeLower();
        const int loose = lower.Find("<a href=\"");
        if (loose < 0) return false;
        tag = tag.Mid(loose + 9);
    }
    tag.Replace("\">", "");
    target = tag;
    return true;
}

double SizeOf(CString text)
{
    // Commas go first because strtod stops at them: 1,234.5 would read as 1 instead of 1234.5.
    // Text that does not start with a number gives 0, which ParseTutorialTable rejects.
    text.Replace(",", "");
    return std::strtod(text.GetString(), nullptr);
}

// One archive string: its length prefix, then the bytes (UTF-16 code units after the wide
// marker, kept as their UTF-8 form).
class CArchiveReader {
public:
    CArchiveReader(const BYTE* data, size_t size) : m_p(data), m_left(size) {}
    bool Int32(int& value)
    {
        DWORD v = 0;
        if (!Bytes(&v, 4)) return false;
        value = static_cast<int>(v);
        return true;
    }
    bool String(CString& text)
    {
        bool wide = false;
        uint32_t length = 0;
        if (!Length(length, wide)) return false;
        if (!wide) {
            if (length > m_left) return false;
            text = CString(reinterpret_cast<const char*>(m_p), static_cast<int>(length));
            Skip(length);
            return true;
        }
        // Halving what is left, rather than doubling the 32-bit length, keeps the check free of
        // overflow.
        if (length > m_left / 2) return false;
        std::string utf8;
        for (uint32_t i = 0; i < length; ++i) {
            // Units are little-endian byte pairs. Example: the bytes E9 00 are unit 0xE9, which
            // becomes the two bytes C3 A9.
            const unsigned unit = m_p[2 * i] | (m_p[2 * i + 1] << 8);
            if (unit < 0x80) {
                utf8 += static_cast<char>(unit);
            } else if (unit < 0x800) {
                utf8 += static_cast<char>(0xC0 | (unit >> 6));
                utf8 += static_cast<char>(0x80 | (unit & 0x3F));
            } else {
                utf8 += static_cast<char>(0xE0 | (unit >> 12));
                utf8 += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
                utf8 += static_cast<char>(0x80 | (unit & 0x3F));
            }
        }
        Skip(2 * static_cast<size_t>(length));
        text = CString(utf8.c_str(), static_cast<int>(utf8.size()));
        return true;
    }

private:
    bool Bytes(void* out, size_t n)
    {
        if (n > m_left) return false;
        std::memcpy(out, m_p, n);
        Skip(n);
        return true;
    }
    void Skip(size_t n)
    {
        m_p += n;
        m_left -= n;
    }
    // The prefix grows with the length: one byte below 255, else FF and a 16-bit value, else FF FF
    // FF and a 32-bit value. The 16-bit value FFFE marks wide text, after which the prefix starts
    // again; wide must be false on the first call.
    bool Length(uint32_t& length, bool& wide)
    {
        BYTE b = 0;
        if (!Bytes(&b, 1)) return false;
        if (b < 0xFF) return length = b, true;
        WORD w = 0;
        if (!Bytes(&w, 2)) return false;
        if (w == 0xFFFE) {
            if (wide) return false; // one marker only
            wide = true;
            return Length(length, wide);
        }
        if (w < 0xFFFF) return length = w, true;
        DWORD d = 0;
        if (!Bytes(&d, 4)) return false;
        length = d;
        return true;
    }

    const BYTE* m_p;
    size_t m_left;
};

void PutInt32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

void PutString(std::string& out, const CString& text)
{
    const uint32_t n = static_cast<uint32_t>(text.GetLength());
    if (n < 0xFF) {
        out += static_cast<char>(n);
    } else if (n < 0xFFFE) {
        // Example: 300 characters give FF 2C 01. A length of 0xFFFE has to take the 32-bit form
        // below, since the reader would take it for the wide marker.
        out += '\xFF';
        out += static_cast<char>(n & 0xFF);
        out += static_cast<char>(n >> 8);
    } else {
        out += "\xFF\xFF\xFF";
        PutInt32(out, n);
    }
    out.append(text.GetString(), n);
}

} // namespace

void ParseTutorialTable(const CString& tableHtml, const CString& csv, const CHtmlTableInfo& info,
                        const CString& baseURL, std::vector<TTutorialEntry>& entries)
{
    CDataTable table;
    table.LoadText(csv.GetString(), csv.GetLength(), TRUE);
    if (table.m_nLineCount < 1 || table.m_ColumnNames.GetSize() < 1) return;
    if (table.m_ColumnNames[0] != kTutorialHeader) return;
    for (int line = 0; line < table.m_nLineCount && static_cast<int>(entries.size()) < kMaxTutorials;
         ++line) {
        TTutorialEntry entry;
        entry.heading = info.m_strId;
        entry.title = table.GetField(line, 0);
        entry.size = SizeOf(table.GetField(line, 1));
        // Written as a negation so that a NaN from strtod is dropped along with zero and negative
        // sizes.
        if (!(entry.size > 0) || entry.title.IsEmpty()) continue;
        CString target;
        if (!LinkTarget(tableHtml, entry.title, target)) continue;
        entry.address = baseURL + target;
        entries.push_back(entry);
    }
}

std::vector<TTutorialEntry> ParseTutorialsPage(const CString& page, const CString& baseURL)
{
    std::vector<TTutorialEntry> entries;
    CString flat = page, lower = page;
    lower.MakeLower();
    FlattenNestedTables(flat, lower);
    CStringArray tables;
    SplitHtmlTables(flat, tables);
    for (int i = 0; i < tables.GetSize() && static_cast<int>(entries.size()) < kMaxTutorials; ++i) {
        CString csv;
        CHtmlTableInfo info;
        if (!HtmlTableToCsv(tables[i], csv, &info, FALSE, FALSE, FALSE)) continue;
        // A CSV without a comma has no second column, hence no size, and is passed over.
        if (csv.Find(',') >= 0) ParseTutorialTable(tables[i], csv, info, baseURL, entries);
    }
    return entries;
}

CString GetTutorialsBaseURL(const CString& address)
{
    const CString last = GetFileNameFromPath(address);
    return address.Left(address.GetLength() - last.GetLength());
}

std::string WriteVisitedTutorials(const std::vector<CString>& titles)
{
    // Example: the single title Basics gives 15 bytes: 01 00 00 00, 01 00 00 00, 06 and the six
    // letters.
    std::string out;
    PutInt32(out, kVisitedVersion);
    PutInt32(out, static_cast<uint32_t>(titles.size()));
    for (const CString& title : titles)
        PutString(out, title);
    return out;
}

BOOL ReadVisitedTutorials(const void* data, size_t size, std::vector<CString>& titles)
{
    titles.clear();
    CArchiveReader in(static_cast<const BYTE*>(data), size);
    int version = -1, count = 0;
    if (!in.Int32(version) || version < 0 || version > kVisitedVersion || !in.Int32(count)) return FALSE;
    if (count < 0) count = 0;
    if (count > kMaxVisitedTutorials - 1) count = kMaxVisitedTutorials;
    // Titles collect in a local list, so bytes that end early leave the caller's list empty
    // instead of half filled.
    std::vector<CString> read;
    for (int i = 0; i < count; ++i) {
        CString title;
        if (!in.String(title)) return FALSE;
        read.push_back(title);
    }
    titles = std::move(read);
    return TRUE;
}

CString GetVisitedTutorialsPath()
{
    return GetProgramDataFolder() + kVisitedTutorialsFile;
}

std::vector<CString> LoadVisitedTutorials(const CString& path)
{
    std::vector<CString> titles;
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone)) return titles;
    const ULONGLONG length = file.GetLength();
    if (length > kMaxVisitedFileBytes) return titles;
    std::string bytes(static_cast<size_t>(length), '\0');
    if (file.Read(bytes.data(), static_cast<UINT>(bytes.size())) != bytes.size()) return titles;
    // The result needs no check: on failure the list is already empty, as it is for a file of zero
    // bytes.
    ReadVisitedTutorials(bytes.data(), bytes.size(), titles);
    return titles;
}

BOOL SaveVisitedTutorials(const CString& path, const std::vector<CString>& titles)
{
    const std::string bytes = WriteVisitedTutorials(titles);
    return WriteFileReplacing(path, bytes.data(), bytes.size());
}
