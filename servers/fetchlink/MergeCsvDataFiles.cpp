/*
 * Reads both files as tables, finds their date and time columns and the direction each runs in,
 * then looks in the new file for the first line at or after the newest time of the existing one.
 * The result is built in memory under the existing file's header and written in one call at the
 * end, so an earlier return leaves that file as it was. Lines are copied as text, not rebuilt from
 * their fields.
 */
#include "servers/fetchlink/MergeCsvDataFiles.h"

#include <string>

#include "foundation/data/DataTable.h"
#include "platform/core/ReplaceFile.h"
#include "servers/ingestor/CsvPriceFile.h"

namespace {

// One price file as a table, with the places of its date and time columns.
struct TMergeFile {
    CDataTable table;
    int dateColumn = -1;
    int timeColumn = -1;
    BOOL ascending = TRUE;

    int Lines() const { return table.m_nLineCount; }
    BOOL HasDelimiter(int line) const { return table.GetLine(line).Find(table.GetDelimiter()) >= 0; }
    // 0 when the line's date (and time) cannot be read.
    LONGLONG TimeOf(int line, BOOL intraday) const
    {
        // FindColumns must have succeeded before: the column numbers start at -1.
        const LONGLONG date = ReadDateTimeText(table.GetField(line, dateColumn));
        if (!intraday || date == 0) return date;
        return ReadDateTimeText(table.GetField(line, timeColumn), date, TRUE);
    }
};

BOOL FindColumns(TMergeFile& file, BOOL intraday)
{
    for (int i = 0; i < file.table.m_ColumnNames.GetSize(); ++i) {
        CString name = file.table.m_ColumnNames[i];
        const int type = ClassifyDataColumnName(name.Trim());
        // The first column of a kind wins; later ones of the same kind are ignored.
        if (type == COLUMN_DATE && file.dateColumn < 0) file.dateColumn = i;
        if (type == COLUMN_TIME && file.timeColumn < 0) file.timeColumn = i;
    }
    return file.dateColumn >= 0 && (!intraday || file.timeColumn >= 0);
}

// Whether the file runs oldest first; FALSE with *bad set when the first two times are unreadable.
BOOL IsAscending(const TMergeFile& file, BOOL intraday, bool* bad)
{
    if (file.Lines() < 2) return TRUE;
    const LONGLONG first = file.TimeOf(0, intraday);
    const LONGLONG second = file.TimeOf(1, intraday);
    *bad = first == 0 || second == 0;
    // Two equal times count as newest first.
    return first < second;
}

} // namespace

int MergeCsvDataFiles(const CString& existingPath, const CString& newPath, BOOL intraday)
{
    TMergeFile a, b;
    if (a.table.LoadFile(existingPath) != CGenericDataParser::kRead) return MERGE_UNREADABLE;
    if (b.table.LoadFile(newPath) != CGenericDataParser::kRead) return MERGE_UNREADABLE;
    if (!FindColumns(a, intraday)) return MERGE_BAD_TIME;
    if (b.Lines() < 2) return MERGE_TOO_SHORT;

    bool bad = false;
    a.ascending = IsAscending(a, intraday, &bad);
    if (bad) return MERGE_BAD_TIME;
    // An empty A has no newest line: the index is -1 and the newest time stays 0.
    const int aNewest = a.Lines() == 0 ? -1 : (a.ascending ? a.Lines() - 1 : 0);
    const LONGLONG newest = aNewest < 0 ? 0 : a.TimeOf(aNewest, intraday);
    if (aNewest >= 0 && newest == 0) return MERGE_BAD_TIME;

    if (!FindColumns(b, intraday)) return MERGE_BAD_TIME;
    // B's lines go under A's header unchanged, so their date and time must stand in the same
    // places.
    if (b.dateColumn != a.dateColumn || (intraday && b.timeColumn != a.timeColumn))
        return MERGE_COLUMNS_DIFFER;
    b.ascending = IsAscending(b, intraday, &bad);
    if (bad) return MERGE_BAD_TIME;

    // Walk B from its oldest line to the first one at or after A's newest time.
    const int n = b.Lines();
    const int step = b.ascending ? 1 : -1;
    const int bOldest = b.ascending ? 0 : n - 1;
    const int bNewest = b.ascending ? n - 1 : 0;
    int first = -1;
    LONGLONG firstTime = 0;
    for (int i = bOldest; i >= 0 && i < n; i += step) {
        if (!b.HasDelimiter(i)) continue;
        const LONGLONG t = b.TimeOf(i, intraday);
        if (t == 0) return MERGE_BAD_TIME;
        if (t >= newest) {
            first = i;
            firstTime = t;
            break;
        }
    }
    if (first < 0) return MERGE_NOTHING_NEW;
    // Lines at A's newest time alone bring nothing new.
    bool later = false;
    // With A ending on 5 March and B holding 4, 5 and 6 March, the walk starts at the 5th and the
    // 6th makes the merge worthwhile. Had B ended on the 5th, A would stay untouched.
    for (int i = first; i >= 0 && i < n && !later; i += step)
        later = b.HasDelimiter(i) && b.TimeOf(i, intraday) > newest;
    if (!later) return MERGE_NOTHING_NEW;
    const BOOL replacesNewest = aNewest >= 0 && firstTime == newest;

    std::string out;
    auto put = [&out](const TMergeFile& file, int line) {
        // Lines without a delimiter, such as blank ones, are dropped from both files.
        if (!file.HasDelimiter(line)) return;
        out += file.table.GetLine(line).GetString();
        out += "\r\n";
    };
    out += a.table.m_strHeaderText.GetString();
    out += "\r\n";
    const int keptNewest = replacesNewest ? -1 : aNewest; // A's newest stays unless B replaces it
    if (a.ascending) {
        for (int i = 0; i < a.Lines(); ++i)
            if (i != aNewest || keptNewest >= 0) put(a, i);
        for (int i = first; i >= 0 && i < n; i += step)
            put(b, i);
    } else {
        for (int i = bNewest; i >= 0 && i < n; i -= step) {
            put(b, i);
            if (i == first) break;
        }
        for (int i = 0; i < a.Lines(); ++i)
            if (i != aNewest || keptNewest >= 0) put(a, i);
    }
    // A failed write is reported as MERGE_UNREADABLE too.
    return WriteFileReplacing(existingPath, out.data(), out.size()) ? MERGE_DONE : MERGE_UNREADABLE;
}
