/*
 * Brings a list control into line with the summary rows while replacing its names as rarely as it
 * can. The row count alone decides whether the present rows are kept or rebuilt, and the values
 * are then overwritten whichever way that went. Row i of the list is row i of the vector.
 */
#include "servers/zevaviews/TradeSysOutputLists.h"

#include <algorithm>

#include "uilib/ListCtrlExt.h"

namespace {

void InsertNames(CListCtrlExt& list, const std::vector<TSummaryRow>& rows, int from, int to)
{
    for (int i = from; i < to && i < static_cast<int>(rows.size()); ++i) {
        const int item = list.InsertItem(i, rows[static_cast<size_t>(i)].name);
        if (item >= 0) list.SetCellBold(item, 0, TRUE);
    }
}

} // namespace

BOOL WriteSummaryList(CListCtrlExt& list, const std::vector<TSummaryRow>& rows, bool breakdown)
{
    list.SuspendItemRedraw(-1, TRUE);
    const int count = list.GetItemCount();
    // Going from 91 rows to the plain 39 fails this test, and so does the way back, because the
    // headings shift which row carries which name.
    const bool fits = breakdown ? count >= kSummaryBreakdownMainRows : count == kSummaryPlainRows;
    BOOL rewritten = FALSE;
    if (!fits) {
        list.DeleteAllItems();
        InsertNames(list, rows, 0, breakdown ? kSummaryBreakdownMainRows : kSummaryPlainRows);
        rewritten = TRUE;
    }
    if (breakdown) {
        if (list.GetItemCount() < kSummaryLongEnd)
            InsertNames(list, rows, list.GetItemCount(), kSummaryLongEnd);
        if (list.GetItemCount() < kSummaryShortEnd)
            InsertNames(list, rows, list.GetItemCount(), kSummaryShortEnd);
    }
    const int n = std::min(list.GetItemCount(), static_cast<int>(rows.size()));
    // Column 0 holds the name, so value c goes into column c + 1.
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < kSummaryColumns; ++c)
            list.SetItemText(i, c + 1, rows[static_cast<size_t>(i)].values[c]);
    list.SuspendItemRedraw(-1, FALSE);
    return rewritten;
}

void EmptySummaryValues(CListCtrlExt& list)
{
    for (int i = 0; i < list.GetItemCount(); ++i)
        for (int c = 0; c < kSummaryColumns; ++c)
            list.SetItemText(i, c + 1, "");
}
