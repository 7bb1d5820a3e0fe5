/*
 * Drives list view and header controls with window messages and simulated input, then checks
 * replies, rectangles, pixels and the notifications the parent receives. A ControlHost plays the
 * parent: MakeReport or MakeHeader creates the control in it, and a handler in host.onNotify
 * records what arrives and returns the parent's answer. The handlers capture locals of the test by
 * reference, so flipping a flag changes the answer between two steps. Several tests pump the queue
 * after set-up, so that painting left over from it does not mix with what they record. Horizontal
 * positions follow from the column widths given; row and header heights depend on the font and are
 * measured.
 */
#include <gtest/gtest.h>

#include <Qt>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "platform/gui/CommonControls.h"
#include "platform/gui/tests/ControlHost.h"
#include "platform/gui/tests/OffscreenApplication.h"

using namespace qxtest;

namespace {

constexpr COLORREF kCellRed = RGB(220, 20, 20);

// Inserts a column and checks that it got the index asked for. A failed ASSERT leaves just this
// helper, so the calling test still runs on.
void AddColumn(HWND list, int index, const char* text, int width)
{
    LVCOLUMN c{};
    c.mask = LVCF_TEXT | LVCF_WIDTH;
    c.pszText = const_cast<LPSTR>(text);
    c.cx = width;
    ASSERT_EQ(SendMessage(list, LVM_INSERTCOLUMN, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&c)),
              index);
}

// Inserts the row with its first cell, then sets the other cells one by one, since an insert
// carries the text of column 0 alone. The vector must hold at least one string. It is taken by
// value because pszText wants writable characters.
void AddRow(HWND list, int index, std::vector<std::string> cells)
{
    LVITEM item{};
    item.mask = LVIF_TEXT;
    item.iItem = index;
    item.pszText = cells[0].data();
    ASSERT_EQ(SendMessage(list, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item)), index);
    // Sub-item numbers equal column indexes, so cells[1] goes to column 1.
    for (size_t c = 1; c < cells.size(); ++c) {
        LVITEM sub{};
        sub.iSubItem = static_cast<int>(c);
        sub.pszText = cells[c].data();
        SendMessage(list, LVM_SETITEMTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&sub));
    }
}

// Asks for a cell's rectangle in client coordinates of the list. The message uses the rectangle
// for input as well: left carries the LVIR code and top the sub-item, and both are overwritten by
// the answer.
RECT SubItemRect(HWND list, int item, int sub, int code)
{
    RECT r{code, sub, 0, 0};
    r.left = code;
    r.top = sub;
    EXPECT_TRUE(
        SendMessage(list, LVM_GETSUBITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&r)));
    return r;
}

// Creates the 300 x 200 report list that the pixel and hit-test numbers below rely on; extra
// styles are added to LVS_REPORT.
HWND MakeReport(ControlHost& host, DWORD style = 0)
{
    const HWND list = host.Child(WC_LISTVIEW, LVS_REPORT | style, 10, 10, 300, 200);
    EXPECT_NE(list, nullptr);
    return list;
}

// Measures row 0, so the list must have at least one row, real or virtual.
int RowHeight(HWND list)
{
    const RECT r = SubItemRect(list, 0, 0, LVIR_BOUNDS);
    return r.bottom - r.top;
}

// Each reply decides which stages follow, so three rows get three different replies and the
// recorded sequence shows the effect of each.
TEST(ListView, CustomDrawStagesFollowTheReplies)
{
    ControlHost host;
    const HWND list = MakeReport(host, LVS_SHOWSELALWAYS);
    AddColumn(list, 0, "Name", 80);
    AddColumn(list, 1, "Value", 80);
    AddRow(list, 0, {"a", "1"});
    AddRow(list, 1, {"b", "2"});
    AddRow(list, 2, {"c", "3"});
    // Row 2 is selected up front: without a selection, skipping its default drawing would leave no
    // visible difference.
    LVITEM sel{};
    sel.state = sel.stateMask = LVIS_SELECTED;
    SendMessage(list, LVM_SETITEMSTATE, 2, reinterpret_cast<LPARAM>(&sel));
    PumpUntilIdle();

    std::vector<std::tuple<DWORD, int, int>> stages;
    host.onNotify = [&](NMHDR* hdr) -> LRESULT {
        if (hdr->code != NM_CUSTOMDRAW) return 0;
        auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(hdr);
        const int item = static_cast<int>(cd->nmcd.dwItemSpec);
        const DWORD stage = cd->nmcd.dwDrawStage;
        // The item and sub-item fields mean something just in the stages that carry their flag, so
        // -1 stands in for them elsewhere and keeps the comparison exact.
        stages.emplace_back(stage, stage & CDDS_ITEM ? item : -1, stage & CDDS_SUBITEM ? cd->iSubItem : -1);
        switch (stage) {
        // Item stages and the final CDDS_POSTPAINT arrive because this reply asks for both.
        case CDDS_PREPAINT: return CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT;
        case CDDS_ITEMPREPAINT:
            if (item == 1) return CDRF_NOTIFYSUBITEMDRAW;
            if (item == 2) return CDRF_SKIPDEFAULT;
            return CDRF_DODEFAULT;
        case CDDS_ITEMPREPAINT | CDDS_SUBITEM:
            // The colour is set for sub-item 1 of row 1 alone, as no other row asked for sub-item
            // stages.
            if (cd->iSubItem == 1) cd->clrTextBk = kCellRed;
            return CDRF_DODEFAULT;
        default: return CDRF_DODEFAULT;
        }
    };
    InvalidateRect(list, nullptr, FALSE);
    // UpdateWindow paints before it returns, so the list of stages is complete when it is
    // compared.
    UpdateWindow(list);
    // Row 0 takes the default and row 2 is skipped, so each gives one entry. Row 1 adds one entry
    // for each of its two columns. No item has a postpaint entry because no item reply asked for
    // one.
    const std::vector<std::tuple<DWORD, int, int>> expected = {
        {CDDS_PREPAINT, -1, -1},
        {CDDS_ITEMPREPAINT, 0, -1},
        {CDDS_ITEMPREPAINT, 1, -1},
        {CDDS_ITEMPREPAINT | CDDS_SUBITEM, 1, 0},
        {CDDS_ITEMPREPAINT | CDDS_SUBITEM, 1, 1},
        {CDDS_ITEMPREPAINT, 2, -1},
        {CDDS_POSTPAINT, -1, -1},
    };
    EXPECT_EQ(stages, expected);

    // The sub-item's background colour is painted; the skipped row shows no selection.
    const RECT cell = SubItemRect(list, 1, 1, LVIR_BOUNDS);
    // The sample lies 3 pixels in from the right edge, clear of the one-character text at the left
    // of an 80-pixel cell.
    EXPECT_EQ(PixelOf(list, cell.right - 3, cell.top + 2), kCellRed);
    const RECT skipped = SubItemRect(list, 2, 0, LVIR_LABEL);
    EXPECT_EQ(PixelOf(list, skipped.right - 3, skipped.top + 2), GetSysColor(COLOR_WINDOW));

    // Without the parent's replies the selected row is highlighted (the list keeps its selection
    // shown without the focus, in the face colour).
    host.onNotify = nullptr;
    InvalidateRect(list, nullptr, FALSE);
    EXPECT_EQ(PixelOf(list, skipped.right - 3, skipped.top + 2), GetSysColor(COLOR_BTNFACE));

    // A prepaint reply that skips the default leaves the whole list to the parent.
    stages.clear();
    host.onNotify = [&](NMHDR* hdr) -> LRESULT {
        if (hdr->code != NM_CUSTOMDRAW) return 0;
        stages.emplace_back(reinterpret_cast<NMLVCUSTOMDRAW*>(hdr)->nmcd.dwDrawStage, -1, -1);
        return CDRF_SKIPDEFAULT;
    };
    InvalidateRect(list, nullptr, FALSE);
    UpdateWindow(list);
    // The single entry is the prepaint itself: no item stages and no postpaint follow a skipped
    // default.
    EXPECT_EQ(stages.size(), 1u);
}

// Three different widths make every boundary unique, so a rectangle taken from the wrong column
// cannot match by chance.
TEST(ListView, SubItemRectanglesFollowTheColumnOrder)
{
    ControlHost host;
    const HWND list = MakeReport(host);
    AddColumn(list, 0, "A", 50);
    AddColumn(list, 1, "B", 70);
    AddColumn(list, 2, "C", 90);
    AddRow(list, 0, {"x", "y", "z"});
    AddRow(list, 1, {"x", "y", "z"});
    // The array lists column indexes from left to right. Column 2 (90 wide) covers 0 to 90, column
    // 0 (50) covers 90 to 140 and column 1 (70) covers 140 to 210.
    int order[3] = {2, 0, 1};
    ASSERT_TRUE(SendMessage(list, LVM_SETCOLUMNORDERARRAY, 3, reinterpret_cast<LPARAM>(order)));
    int back[3] = {};
    ASSERT_TRUE(SendMessage(list, LVM_GETCOLUMNORDERARRAY, 3, reinterpret_cast<LPARAM>(back)));
    // Reading the order back proves the list keeps the array as given and not its inverse, which
    // would be {1, 2, 0}.
    EXPECT_EQ(std::vector<int>(back, back + 3), std::vector<int>(order, order + 3));

    const int h = RowHeight(list);
    const RECT row1 = SubItemRect(list, 1, 0, LVIR_BOUNDS);
    // The expected edges are client x positions for row 1; top and height are the same for every
    // case and are checked against row1.
    struct Case {
        int sub, code, left, right;
    } cases[] = {
        {0, LVIR_BOUNDS, 0, 210}, // column 0 with LVIR_BOUNDS: the whole row
        {0, LVIR_LABEL, 90, 140}, // its own cell, where the order put it
        {1, LVIR_BOUNDS, 140, 210}, {2, LVIR_BOUNDS, 0, 90}, {2, LVIR_LABEL, 0, 90},
    };
    for (const Case& c : cases) {
        const RECT r = SubItemRect(list, 1, c.sub, c.code);
        EXPECT_EQ(r.left, c.left) << "sub-item " << c.sub << " code " << c.code;
        EXPECT_EQ(r.right, c.right) << "sub-item " << c.sub << " code " << c.code;
        EXPECT_EQ(r.top, row1.top);
        EXPECT_EQ(r.bottom - r.top, h);
    }
    // The item's own rectangles agree; the row sits below the header.
    RECT bounds{LVIR_BOUNDS, 0, 0, 0};
    ASSERT_TRUE(SendMessage(list, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&bounds)));
    EXPECT_EQ(bounds.left, 0);
    EXPECT_EQ(bounds.right, 210);
    RECT headerRect{};
    GetWindowRect(reinterpret_cast<HWND>(SendMessage(list, LVM_GETHEADER, 0, 0)), &headerRect);
    // The header's window rectangle is in screen coordinates, so its height is used and not its
    // bottom edge. Row 0 begins at that height in the list's client area.
    EXPECT_EQ(SubItemRect(list, 0, 0, LVIR_BOUNDS).top, headerRect.bottom - headerRect.top);

    // Hit tests name the column under the point in the new order.
    LVHITTESTINFO hit{{100, row1.top + 2}, 0, -1, -1};
    // The result is the row; the column comes back in iSubItem. x = 100 lies in 90 to 140, the
    // cell of column 0.
    EXPECT_EQ(SendMessage(list, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit)), 1);
    EXPECT_EQ(hit.iSubItem, 0);
    EXPECT_EQ(hit.flags, LVHT_ONITEMLABEL);
    hit = LVHITTESTINFO{{20, row1.top + 2}, 0, -1, -1};
    // x = 20 lies in 0 to 90, where column 2 is shown first.
    EXPECT_EQ(SendMessage(list, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit)), 1);
    EXPECT_EQ(hit.iSubItem, 2);
    hit = LVHITTESTINFO{{20, row1.top + 2}, 0, -1, -1};
    EXPECT_EQ(SendMessage(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), -1)
        << "outside column 0 a plain hit test finds no item without full-row selection";
    hit = LVHITTESTINFO{{250, row1.top + 2}, 0, -1, -1};
    // x = 250 is past the last column, which ends at 210, so neither a row nor a cell is hit.
    EXPECT_EQ(SendMessage(list, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit)), -1);
    EXPECT_EQ(hit.flags, LVHT_NOWHERE);
}

// The list holds a count and no texts. The handler makes up each text from its row and column,
// which lets the test tell which cells were asked for and whether the answer reached the screen.
TEST(ListView, OwnerDataAsksForTheVisibleCells)
{
    ControlHost host;
    const HWND list = MakeReport(host, LVS_OWNERDATA);
    AddColumn(list, 0, "Row", 80);
    AddColumn(list, 1, "Cell", 80);
    // Maps row and column to the number of requests, so a missing key means the cell was never
    // asked for.
    std::map<std::pair<int, int>, int> asked;
    std::pair<int, int> hint{-1, -1};
    host.onNotify = [&](NMHDR* hdr) -> LRESULT {
        if (hdr->code == LVN_GETDISPINFO) {
            auto* info = reinterpret_cast<NMLVDISPINFO*>(hdr);
            ++asked[{info->item.iItem, info->item.iSubItem}];
            // The mask names what the list wants. The text goes into the list's own buffer and is
            // cut to cchTextMax, terminator included.
            if (info->item.mask & LVIF_TEXT) {
                const std::string text =
                    "r" + std::to_string(info->item.iItem) + "c" + std::to_string(info->item.iSubItem);
                snprintf(info->item.pszText, static_cast<size_t>(info->item.cchTextMax), "%s", text.c_str());
            }
        } else if (hdr->code == LVN_ODCACHEHINT) {
            const auto* h = reinterpret_cast<NMLVCACHEHINT*>(hdr);
            hint = {h->iFrom, h->iTo};
        }
        return 0;
    };
    // For an owner-data list this sets the number of rows outright; no LVM_INSERTITEM is needed.
    SendMessage(list, LVM_SETITEMCOUNT, 100000, 0);
    EXPECT_EQ(SendMessage(list, LVM_GETITEMCOUNT, 0, 0), 100000);
    const int perPage = static_cast<int>(SendMessage(list, LVM_GETCOUNTPERPAGE, 0, 0));
    ASSERT_GT(perPage, 3);

    TextRecorder texts;
    // Set-up may already have asked for cells, so the map is emptied to hold the requests of the
    // coming paint alone.
    asked.clear();
    InvalidateRect(list, nullptr, FALSE);
    UpdateWindow(list);
    EXPECT_EQ(hint.first, 0);
    // Full rows on the page run from 0 to perPage - 1. Row perPage is allowed as well, since a
    // part of it may show at the bottom.
    EXPECT_LE(hint.second, perPage);
    EXPECT_EQ(asked.count({0, 0}), 1u);
    EXPECT_EQ(asked.count({0, 1}), 1u);
    EXPECT_EQ(asked.count({perPage - 1, 1}), 1u);
    for (const auto& [cell, n] : asked)
        EXPECT_LE(cell.first, perPage) << "only rows on the page are asked for";
    bool drawn = false;
    for (const auto& r : texts.records)
        drawn |= r.text == "r1c1";
    EXPECT_TRUE(drawn) << "the parent's text is what the cell shows";

    // Scrolled by a pixel count, the list moves by whole rows and asks for the rows now shown.
    const int h = RowHeight(list);
    // The distance is in pixels, so 10 * h moves exactly ten rows. The single pixel afterwards
    // still moves one full row, from 10 to 11.
    EXPECT_TRUE(SendMessage(list, LVM_SCROLL, 0, 10 * h));
    EXPECT_EQ(SendMessage(list, LVM_GETTOPINDEX, 0, 0), 10);
    SendMessage(list, LVM_SCROLL, 0, 1);
    EXPECT_EQ(SendMessage(list, LVM_GETTOPINDEX, 0, 0), 11) << "part of a row scrolls the whole row";
    // Requests made during the two scrolls are dropped here. No InvalidateRect follows, so the
    // paint below happens because scrolling itself marked the rows for repainting.
    asked.clear();
    UpdateWindow(list);
    EXPECT_EQ(asked.count({11, 0}), 1u);
    // Row 10 has just left the page at the top, so the repaint must not ask for it.
    EXPECT_EQ(asked.count({10, 0}), 0u);

    // Selection is the list's to keep, also for rows it holds no record of; a shorter count drops it.
    LVITEM sel{};
    sel.state = sel.stateMask = LVIS_SELECTED;
    SendMessage(list, LVM_SETITEMSTATE, 90000, reinterpret_cast<LPARAM>(&sel));
    EXPECT_EQ(SendMessage(list, LVM_GETITEMSTATE, 90000, LVIS_SELECTED), static_cast<LRESULT>(LVIS_SELECTED));
    // Starting at -1 searches from the first row, so 90000 also shows that no earlier row is
    // selected.
    EXPECT_EQ(SendMessage(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 90000);
    SendMessage(list, LVM_SETITEMCOUNT, 12, 0);
    EXPECT_EQ(SendMessage(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), -1);
    // The top row was 11. With 12 rows left and a page of, say, 9, it moves back to 3 so that rows
    // 3 to 11 fill the page; a page of 12 or more gives 0.
    EXPECT_EQ(SendMessage(list, LVM_GETTOPINDEX, 0, 0), std::max(0, 12 - perPage))
        << "the last page stays full";
    // The item's text through LVM_GETITEMTEXT comes from the parent too.
    char buffer[32] = {};
    LVITEM get{};
    get.iSubItem = 1;
    get.pszText = buffer;
    get.cchTextMax = sizeof buffer;
    // The result is the text length without the terminator, 4 for "r7c1".
    EXPECT_EQ(SendMessage(list, LVM_GETITEMTEXT, 7, reinterpret_cast<LPARAM>(&get)), 4);
    EXPECT_STREQ(buffer, "r7c1");
}

// The same mouse drag runs twice, refused and then allowed, so the parent's answer to
// HDN_BEGINTRACK is the one difference between the two outcomes.
TEST(ListView, HeaderTrackingCanBeRefused)
{
    ControlHost host;
    const HWND list = MakeReport(host);
    AddColumn(list, 0, "A", 60);
    AddColumn(list, 1, "B", 60);
    PumpUntilIdle();
    const HWND header = reinterpret_cast<HWND>(SendMessage(list, LVM_GETHEADER, 0, 0));
    ASSERT_NE(header, nullptr);
    bool refuse = true;
    // TRUE refuses the track; while refuse is false, this and every other notification is answered
    // with 0.
    host.onNotify = [&](NMHDR* hdr) -> LRESULT { return hdr->code == HDN_BEGINTRACK && refuse ? TRUE : 0; };
    // x = 60 is the right edge of the first column, and dragging there resizes column 0.
    const POINT divider = ControlHost::Screen(header, 60, 5);
    MouseDown(divider);
    MouseMove(POINT{divider.x + 25, divider.y});
    MouseUp(POINT{divider.x + 25, divider.y});
    EXPECT_EQ(host.CountOf(HDN_BEGINTRACK), 1);
    // A track that never began must not report an end either.
    EXPECT_EQ(host.CountOf(HDN_ENDTRACK), 0);
    EXPECT_EQ(SendMessage(list, LVM_GETCOLUMNWIDTH, 0, 0), 60) << "a refused track changes nothing";

    refuse = false;
    // The host's record of codes keeps growing, so it is emptied before the second drag is
    // counted.
    host.codes.clear();
    MouseDown(divider);
    MouseMove(POINT{divider.x + 25, divider.y});
    MouseUp(POINT{divider.x + 25, divider.y});
    EXPECT_EQ(host.CountOf(HDN_ENDTRACK), 1);
    EXPECT_GE(host.CountOf(HDN_ITEMCHANGED), 1);
    // The 25 pixels dragged are added to the old width: 60 + 25 = 85.
    EXPECT_EQ(SendMessage(list, LVM_GETCOLUMNWIDTH, 0, 0), 85);
}

// The handler refuses the change itself, not the start of the track, which tests a later point in
// the same drag. The clicks after it show that refusing changes leaves column clicks working.
TEST(ListView, HeaderChangesCanBeRefusedAndClicksSort)
{
    ControlHost host;
    const HWND list = MakeReport(host);
    AddColumn(list, 0, "A", 60);
    AddColumn(list, 1, "B", 60);
    AddRow(list, 0, {"1", "2"});
    const HWND header = reinterpret_cast<HWND>(SendMessage(list, LVM_GETHEADER, 0, 0));
    PumpUntilIdle();
    int clicked = -1;
    host.onNotify = [&](NMHDR* hdr) -> LRESULT {
        if (hdr->code == HDN_ITEMCHANGING) return TRUE;
        if (hdr->code == LVN_COLUMNCLICK) clicked = reinterpret_cast<NMLISTVIEW*>(hdr)->iSubItem;
        return 0;
    };
    // The second divider sits at 60 + 60 = 120 and belongs to column 1.
    const POINT divider = ControlHost::Screen(header, 120, 5);
    MouseDown(divider);
    MouseMove(POINT{divider.x + 30, divider.y});
    MouseUp(POINT{divider.x + 30, divider.y});
    EXPECT_EQ(SendMessage(list, LVM_GETCOLUMNWIDTH, 1, 0), 60) << "HDN_ITEMCHANGING refused the width";
    // x = 90 is the middle of the second heading, well away from both dividers, so this counts as
    // a click and not as a resize.
    Click(ControlHost::Screen(header, 90, 5));
    EXPECT_EQ(clicked, 1);

    // Without sort buttons a click on a heading tells nobody; without a header the rows move up.
    SetWindowLongPtr(list, GWL_STYLE, GetWindowLongPtr(list, GWL_STYLE) | LVS_NOSORTHEADER);
    SendMessage(list, WM_STYLECHANGED, GWL_STYLE, 0);
    // The earlier click left 1 here; without the reset, a missing notification could not be told
    // from a repeated one.
    clicked = -1;
    Click(ControlHost::Screen(header, 90, 5));
    EXPECT_EQ(clicked, -1);
    SetWindowLongPtr(list, GWL_STYLE, GetWindowLongPtr(list, GWL_STYLE) | LVS_NOCOLUMNHEADER);
    SendMessage(list, WM_STYLECHANGED, GWL_STYLE, 0);
    EXPECT_FALSE(IsWindowVisible(header));
    // With the header hidden, row 0 starts at the very top of the client area.
    EXPECT_EQ(SubItemRect(list, 0, 0, LVIR_BOUNDS).top, 0);
}

// One snapshot serves all the pixel checks, so header and rows are judged from the same painted
// state.
TEST(ListView, HeaderPaintsItsHeadingsAndTheListItsRows)
{
    ControlHost host;
    const HWND list = MakeReport(host, LVS_SHOWSELALWAYS);
    // A mask of 0 makes the message replace all extended styles with the ones in lParam.
    SendMessage(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT);
    AddColumn(list, 0, "A", 60);
    AddColumn(list, 1, "B", 60);
    AddRow(list, 0, {"1", "2"});
    AddRow(list, 1, {"3", "4"});
    // The highlight colour needs the focus; an unfocused list with LVS_SHOWSELALWAYS shows the
    // selection in the face colour instead.
    SetFocus(list);
    LVITEM sel{};
    sel.state = sel.stateMask = LVIS_SELECTED;
    SendMessage(list, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&sel));
    PumpUntilIdle();
    const WindowPicture picture = Snapshot(list);
    // The header's raised edges: highlight at the heading's left, dark shadow at its right.
    EXPECT_EQ(picture.at(0, 5), GetSysColor(COLOR_3DHIGHLIGHT));
    // The first heading covers x 0 to 59, so 59 is its last pixel column.
    EXPECT_EQ(picture.at(59, 5), GetSysColor(COLOR_3DDKSHADOW));
    EXPECT_EQ(picture.at(30, 3), GetSysColor(COLOR_BTNFACE));
    // The focused list shows the selected row in the highlight colour across every column.
    const RECT row1 = SubItemRect(list, 1, 0, LVIR_BOUNDS);
    // x = 100 lies in the second column (60 to 120), which is highlighted because full-row
    // selection is on.
    EXPECT_EQ(picture.at(100, row1.top + 2), GetSysColor(COLOR_HIGHLIGHT));
    const RECT row0 = SubItemRect(list, 0, 0, LVIR_BOUNDS);
    EXPECT_EQ(picture.at(100, row0.top + 2), GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(picture.at(250, row1.top + 2), GetSysColor(COLOR_WINDOW)) << "past the last column";
}

// The steps build on each other: the click leaves row 1 selected and focused, the check box click
// leaves row 2 checked, and the key presses start from exactly that state.
TEST(ListView, MouseAndKeysSelectCheckAndDrag)
{
    ControlHost host;
    const HWND list = MakeReport(host);
    // With the same bits in mask and value, just the check box style changes and other extended
    // styles stay.
    SendMessage(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_CHECKBOXES, LVS_EX_CHECKBOXES);
    AddColumn(list, 0, "A", 80);
    for (int i = 0; i < 5; ++i)
        AddRow(list, i, {"item" + std::to_string(i)});
    PumpUntilIdle();
    std::vector<std::tuple<UINT, int, UINT>> changes; // code, item, new state
    std::vector<WORD> keys;
    host.onNotify = [&](NMHDR* hdr) -> LRESULT {
        if (hdr->code == LVN_ITEMCHANGED) {
            const auto* nm = reinterpret_cast<NMLISTVIEW*>(hdr);
            changes.emplace_back(hdr->code, nm->iItem, nm->uNewState);
        }
        if (hdr->code == LVN_KEYDOWN) keys.push_back(reinterpret_cast<NMLVKEYDOWN*>(hdr)->wVKey);
        if (hdr->code == LVN_BEGINDRAG)
            changes.emplace_back(hdr->code, reinterpret_cast<NMLISTVIEW*>(hdr)->iItem, 0);
        return 0;
    };
    // The state image index sits in bits 12 to 15, hence the shift. For check boxes 1 is unchecked
    // and 2 is checked.
    const auto stateImage = [&](int i) {
        return (SendMessage(list, LVM_GETITEMSTATE, static_cast<WPARAM>(i), LVIS_STATEIMAGEMASK) >> 12);
    };
    EXPECT_EQ(stateImage(0), 1) << "check boxes start unchecked";
    const RECT label1 = SubItemRect(list, 1, 0, LVIR_LABEL);
    Click(ControlHost::Screen(list, label1.left + 10, label1.top + 3));
    EXPECT_EQ(SendMessage(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 1);
    EXPECT_EQ(SendMessage(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), 1);
    // The check box part toggles the check and not the selection.
    const RECT icon2 = SubItemRect(list, 2, 0, LVIR_BOUNDS);
    // Six pixels from the row's left edge is inside the check box, ahead of the label.
    Click(ControlHost::Screen(list, icon2.left + 6, icon2.top + 3));
    EXPECT_EQ(stateImage(2), 2);
    EXPECT_EQ(SendMessage(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 1);
    // The key goes to the parent first, then moves the selection; space checks the focused item.
    PostMessage(list, WM_KEYDOWN, VK_DOWN, 0);
    PostMessage(list, WM_KEYDOWN, VK_SPACE, 0);
    PumpUntilIdle();
    // The keys were posted, so they are handled in order by the pump: Down moves the selection
    // from 1 to 2, then Space acts on row 2.
    EXPECT_EQ(keys, (std::vector<WORD>{VK_DOWN, VK_SPACE}));
    EXPECT_EQ(SendMessage(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 2);
    // Row 2 was checked by the mouse, so Space takes it from 2 back to 1.
    EXPECT_EQ(stateImage(2), 1);
    // A press that moves far enough starts a drag of the item.
    changes.clear();
    const RECT label3 = SubItemRect(list, 3, 0, LVIR_LABEL);
    const POINT from = ControlHost::Screen(list, label3.left + 10, label3.top + 3);
    MouseDown(from);
    // Twenty pixels each way is well beyond the small distance that separates a click from a drag.
    MouseMove(POINT{from.x + 20, from.y + 20});
    MouseUp(POINT{from.x + 20, from.y + 20});
    ASSERT_FALSE(changes.empty());
    // The press may first report a selection change of row 3, so the last entry is compared and
    // not the number of entries.
    EXPECT_EQ(changes.back(), std::make_tuple(static_cast<UINT>(LVN_BEGINDRAG), 3, 0u));

    // A parent refusing LVN_ITEMCHANGING keeps the state.
    host.onNotify = [](NMHDR* hdr) -> LRESULT { return hdr->code == LVN_ITEMCHANGING ? TRUE : 0; };
    LVITEM sel{};
    sel.state = sel.stateMask = LVIS_SELECTED;
    SendMessage(list, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&sel));
    EXPECT_EQ(SendMessage(list, LVM_GETITEMSTATE, 0, LVIS_SELECTED), 0);
}

// Most sizes are compared with measured heights and the client area, not with fixed numbers, so
// the checks hold for whatever default font the list uses.
TEST(ListView, SizesAndPages)
{
    ControlHost host;
    const HWND list = MakeReport(host);
    AddColumn(list, 0, "Name", 40);
    AddColumn(list, 1, "Heading that is long", 30);
    AddRow(list, 0, {"a much longer cell text", "x"});
    AddRow(list, 1, {"b", "y"});
    const int h = RowHeight(list);
    RECT headerRect{};
    GetWindowRect(reinterpret_cast<HWND>(SendMessage(list, LVM_GETHEADER, 0, 0)), &headerRect);
    const int headerH = headerRect.bottom - headerRect.top;
    RECT client{};
    GetClientRect(list, &client);
    // Integer division drops a partly visible last row: a page counts full rows only.
    EXPECT_EQ(SendMessage(list, LVM_GETCOUNTPERPAGE, 0, 0), (client.bottom - headerH) / h);
    const LRESULT approx = SendMessage(list, LVM_APPROXIMATEVIEWRECT, 10, MAKELPARAM(-1, -1));
    // The -1 values let the list use its own size as the starting point. The width is then the sum
    // of the columns, 40 + 30 = 70.
    EXPECT_EQ(LOWORD(approx), 70);
    EXPECT_EQ(HIWORD(approx), headerH + 10 * h);

    // Auto size fits the widest cell; with the heading it fits the heading too (the last column
    // also fills what is left of the client area).
    SendMessage(list, LVM_SETCOLUMNWIDTH, 0, LVSCW_AUTOSIZE);
    const int autoWidth = static_cast<int>(SendMessage(list, LVM_GETCOLUMNWIDTH, 0, 0));
    // Column 0 started at 40, so a width above 100 can come from the long cell text alone.
    EXPECT_GT(autoWidth, 100);
    EXPECT_EQ(SubItemRect(list, 0, 1, LVIR_BOUNDS).left, autoWidth);
    SendMessage(list, LVM_SETCOLUMNWIDTH, 1, LVSCW_AUTOSIZE);
    const int narrow = static_cast<int>(SendMessage(list, LVM_GETCOLUMNWIDTH, 1, 0));
    SendMessage(list, LVM_SETCOLUMNWIDTH, 1, LVSCW_AUTOSIZE_USEHEADER);
    // Column 1 is last, so it takes all the space right of column 0: with a client width of 300
    // and an autoWidth of 130 it would get 170.
    EXPECT_EQ(SendMessage(list, LVM_GETCOLUMNWIDTH, 1, 0), client.right - autoWidth);
    EXPECT_LT(narrow, client.right - autoWidth);

    // Rows take the height of the font set last.
    LOGFONT large{};
    // A negative height asks for a character height, here three times the present row. For h = 16
    // that is 48, so a row must exceed 32.
    large.lfHeight = -3 * h;
    HFONT font = CreateFontIndirect(&large);
    SendMessage(list, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    EXPECT_GT(RowHeight(list), 2 * h);
    // A null font puts the default back, and the row height must return to h. It also comes before
    // DeleteObject, so the list no longer uses the font when it is deleted.
    SendMessage(list, WM_SETFONT, 0, FALSE);
    EXPECT_EQ(RowHeight(list), h);
    DeleteObject(font);
}

// A layout that asks whether the header is visible on screen would get a different answer once the
// parent is hidden, and the rows would jump up over it. The row position is therefore read before,
// during and after hiding.
TEST(ListView, RowsStayBelowTheHeaderWhileTheListIsHidden)
{
    ControlHost host;
    const HWND list = MakeReport(host);
    AddColumn(list, 0, "Date", 80);
    AddRow(list, 0, {"first"});
    AddRow(list, 1, {"second"});
    const auto header = reinterpret_cast<HWND>(SendMessage(list, LVM_GETHEADER, 0, 0));
    RECT headerRect{};
    GetWindowRect(header, &headerRect);
    const int headerH = headerRect.bottom - headerRect.top;
    ASSERT_GT(headerH, 0);
    // Queries the list anew on each call, so each step sees the layout of that moment.
    auto firstRowTop = [&] {
        RECT r{LVIR_BOUNDS, 0, 0, 0};
        EXPECT_TRUE(SendMessage(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r)));
        return static_cast<int>(r.top);
    };
    EXPECT_EQ(firstRowTop(), headerH);
    // A page of a dialog is filled while hidden and shown later: the same rows, the same places.
    ShowWindow(host.hwnd, SW_HIDE);
    EXPECT_EQ(firstRowTop(), headerH);
    LVHITTESTINFO hit{};
    hit.pt = POINT{5, headerH + 1};
    // One pixel below the header is inside row 0, so hit testing has to use the same offset as the
    // rectangles.
    EXPECT_EQ(SendMessage(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), 0);
    ShowWindow(host.hwnd, SW_SHOW);
    EXPECT_EQ(firstRowTop(), headerH);
    // A list without a header starts its rows at the top.
    const HWND bare = MakeReport(host, LVS_NOCOLUMNHEADER);
    AddColumn(bare, 0, "Date", 80);
    AddRow(bare, 0, {"first"});
    RECT r{LVIR_BOUNDS, 0, 0, 0};
    ASSERT_TRUE(SendMessage(bare, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r)));
    EXPECT_EQ(r.top, 0);
}

} // namespace

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include "platform/gui/WindowLayer_p.h"

namespace {

// Delivers a key press straight to the line edit inside an edit control, then pumps so that the
// list can finish the edit. The key may destroy the edit window, so callers should not use its
// handle afterwards except to test it.
void PressReturnOrEscape(HWND edit, int key)
{
    const auto e = qxwin::Layer().Entry(edit);
    ASSERT_TRUE(e && e->widget);
    // The native handle leads to a Qt widget, and the QLineEdit that takes the keys is a child of
    // it.
    auto* line = e->widget->findChild<QLineEdit*>();
    ASSERT_NE(line, nullptr);
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(line, &press);
    PumpUntilIdle();
}

// Runs through the ways an edit can go: refused at the start, accepted with Return, cancelled with
// Escape, and accepted by losing the focus.
TEST(ListView, LabelsAreEditedInPlace)
{
    ControlHost host;
    const HWND list = MakeReport(host, LVS_EDITLABELS);
    AddColumn(list, 0, "Name", 100);
    AddRow(list, 0, {"alpha"});
    AddRow(list, 1, {"gamma"});
    bool refuseBegin = false;
    std::vector<std::string> ended; // the text each LVN_ENDLABELEDIT carried ("<none>" when cancelled)
    host.onNotify = [&](NMHDR* hdr) -> LRESULT {
        if (hdr->code == LVN_BEGINLABELEDIT) return refuseBegin;
        if (hdr->code == LVN_ENDLABELEDIT) {
            const auto* info = reinterpret_cast<NMLVDISPINFO*>(hdr);
            // A null text is how a cancelled edit is reported; it must be tested before a string
            // is made from it.
            ended.push_back(info->item.pszText ? info->item.pszText : "<none>");
            // TRUE accepts the new text. The list then stores it, which is why "beta" reads back
            // below.
            return TRUE;
        }
        return 0;
    };
    refuseBegin = true;
    // A refused edit creates no edit control, so the message returns a null handle.
    EXPECT_EQ(SendMessage(list, LVM_EDITLABEL, 0, 0), 0) << "the parent refused";
    refuseBegin = false;
    const HWND edit = reinterpret_cast<HWND>(SendMessage(list, LVM_EDITLABEL, 0, 0));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(reinterpret_cast<HWND>(SendMessage(list, LVM_GETEDITCONTROL, 0, 0)), edit);
    EXPECT_EQ(WindowTextOf(edit), "alpha");
    // The control must hold the focus from the start, since losing it later ends the edit.
    EXPECT_EQ(GetFocus(), edit);
    SetWindowText(edit, "beta");
    PressReturnOrEscape(edit, Qt::Key_Return);
    EXPECT_EQ(ended, std::vector<std::string>{"beta"});
    EXPECT_FALSE(IsWindow(edit));
    char text[32] = {};
    LVITEM get{};
    // The same structure and buffer serve for both rows, because the row number travels in wParam
    // and iSubItem stays 0.
    get.pszText = text;
    get.cchTextMax = sizeof text;
    SendMessage(list, LVM_GETITEMTEXT, 0, reinterpret_cast<LPARAM>(&get));
    EXPECT_STREQ(text, "beta");

    // Escape cancels: the parent hears no text and the item keeps its own.
    const HWND second = reinterpret_cast<HWND>(SendMessage(list, LVM_EDITLABEL, 1, 0));
    SetWindowText(second, "delta");
    PressReturnOrEscape(second, Qt::Key_Escape);
    EXPECT_EQ(ended.back(), "<none>");
    SendMessage(list, LVM_GETITEMTEXT, 1, reinterpret_cast<LPARAM>(&get));
    EXPECT_STREQ(text, "gamma");
    // Losing the focus keeps the text.
    const HWND third = reinterpret_cast<HWND>(SendMessage(list, LVM_EDITLABEL, 1, 0));
    SetWindowText(third, "epsilon");
    // Moving the focus to the list ends the edit like Return does: the typed text is reported, not
    // dropped.
    SetFocus(list);
    PumpUntilIdle();
    EXPECT_EQ(ended.back(), "epsilon");
    // After the edit is over, the list no longer names an edit control.
    EXPECT_EQ(SendMessage(list, LVM_GETEDITCONTROL, 0, 0), 0);
}

// Mouse moves and the timer are sent as messages, so the tip appears without waiting for the real
// delay and without depending on where the pointer is.
TEST(ListView, CellTipsComeFromTheParent)
{
    ControlHost host;
    const HWND list = MakeReport(host);
    SendMessage(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_INFOTIP, LVS_EX_INFOTIP);
    AddColumn(list, 0, "A", 60);
    AddColumn(list, 1, "B", 60);
    AddRow(list, 0, {"x", "y"});
    AddRow(list, 1, {"z", "w"});
    std::vector<std::pair<int, int>> asked;
    host.onNotify = [&](NMHDR* hdr) -> LRESULT {
        if (hdr->code != LVN_GETINFOTIP) return 0;
        auto* tip = reinterpret_cast<NMLVGETINFOTIP*>(hdr);
        asked.emplace_back(tip->iItem, tip->iSubItem);
        // The parent writes the tip into the buffer supplied, limited to its size. Naming the cell
        // in the text shows which request produced it.
        snprintf(tip->pszText, static_cast<size_t>(tip->cchTextMax), "about %d,%d", tip->iItem,
                 tip->iSubItem);
        return 0;
    };
    const HWND tooltip = reinterpret_cast<HWND>(SendMessage(list, LVM_GETTOOLTIPS, 0, 0));
    ASSERT_NE(tooltip, nullptr);
    const RECT cell = SubItemRect(list, 1, 1, LVIR_BOUNDS);
    // The mouse position is in client coordinates of the list, as is the rectangle from
    // SubItemRect, so no conversion is needed.
    SendMessage(list, WM_MOUSEMOVE, 0, MAKELPARAM(cell.left + 5, cell.top + 3));
    SendMessage(tooltip, WM_TIMER, 1, 0); // the initial delay is over
    EXPECT_TRUE(IsWindowVisible(tooltip));
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back(), std::make_pair(1, 1));
    TOOLINFO ti{};
    ti.cbSize = sizeof ti;
    ti.hwnd = list;
    // The tool is found by the pair hwnd and uId; here both name the list itself.
    ti.uId = reinterpret_cast<UINT_PTR>(list);
    char text[80] = {};
    ti.lpszText = text;
    SendMessage(tooltip, TTM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(&ti));
    EXPECT_STREQ(text, "about 1,1");
    // Another cell: the tip goes until the delay has passed again.
    SendMessage(list, WM_MOUSEMOVE, 0, MAKELPARAM(5, cell.top + 3));
    EXPECT_FALSE(IsWindowVisible(tooltip));
}

} // namespace

namespace {

// Creates a header with three 60-pixel headings, covering 0 to 60, 60 to 120 and 120 to 180. Their
// item data is 100, 101 and 102, so a heading can be recognised wherever it is moved.
HWND MakeHeader(ControlHost& host, DWORD style)
{
    const HWND header = host.Child(WC_HEADER, style, 10, 10, 300, 22, 50);
    for (int i = 0; i < 3; ++i) {
        const std::string text = "H" + std::to_string(i);
        HDITEM hd{};
        hd.mask = HDI_TEXT | HDI_WIDTH | HDI_FORMAT | HDI_LPARAM;
        // The string lives until the end of the loop pass, which is long enough because
        // SendMessage returns after the header has handled the insert.
        hd.pszText = const_cast<LPSTR>(text.c_str());
        hd.cxy = 60;
        hd.fmt = HDF_STRING;
        hd.lParam = 100 + i;
        SendMessage(header, HDM_INSERTITEM, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&hd));
    }
    PumpUntilIdle();
    return header;
}

// Lists the item indexes from left to right. The size of three matches what MakeHeader inserts.
std::vector<int> OrderOf(HWND header)
{
    std::vector<int> order(3);
    SendMessage(header, HDM_GETORDERARRAY, 3, reinterpret_cast<LPARAM>(order.data()));
    return order;
}

// The second half runs on the order left by the first drag, so the positions used there no longer
// equal the item indexes.
TEST(Header, HeadingsAreDraggedToANewPlaceUnlessRefused)
{
    ControlHost host;
    const HWND header = MakeHeader(host, HDS_BUTTONS | HDS_DRAGDROP);
    int endOrder = -1;
    bool refuseEnd = false;
    host.onNotify = [&](NMHDR* hdr) -> LRESULT {
        if (hdr->code == HDN_ENDDRAG) {
            endOrder = reinterpret_cast<NMHEADER*>(hdr)->pitem->iOrder;
            // A non-zero answer to HDN_ENDDRAG keeps the old order.
            return refuseEnd;
        }
        return 0;
    };
    const auto drag = [&](int fromX, int toX) {
        MouseDown(ControlHost::Screen(header, fromX, 8));
        // The short first move turns the press into a drag; the second carries the heading to its
        // target.
        MouseMove(ControlHost::Screen(header, fromX + 10, 8));
        MouseMove(ControlHost::Screen(header, toX, 8));
        MouseUp(ControlHost::Screen(header, toX, 8));
    };
    drag(20, 170); // the first heading onto the last place
    // x = 170 falls in the third place (120 to 180), whose order number is 2 when counted from 0.
    EXPECT_EQ(endOrder, 2);
    EXPECT_EQ(OrderOf(header), (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(host.CountOf(HDN_BEGINDRAG), 1);
    EXPECT_EQ(host.CountOf(HDN_ITEMCLICK), 0) << "a drag is no click";
    RECT r{};
    SendMessage(header, HDM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r));
    // Item 0 now stands behind two 60-pixel headings, so its left edge is 120.
    EXPECT_EQ(r.left, 120);
    EXPECT_EQ(SendMessage(header, HDM_ORDERTOINDEX, 0, 0), 1);
    refuseEnd = true;
    // x = 20 is now over item 1. Had the move gone through, the order would be {2, 0, 1}.
    drag(20, 170);
    EXPECT_EQ(OrderOf(header), (std::vector<int>{1, 2, 0})) << "HDN_ENDDRAG refused the move";
    // An order that is no permutation is refused.
    int bad[3] = {0, 0, 1};
    // Item 0 appears twice and item 2 is missing, so the array cannot describe an order.
    EXPECT_FALSE(SendMessage(header, HDM_SETORDERARRAY, 3, reinterpret_cast<LPARAM>(bad)));
    // Hit tests: on a heading, on a divider.
    HDHITTESTINFO hit{{30, 5}, 0, -1};
    // x = 30 is in the first place, and the result is the item shown there, 1, not the place
    // number 0.
    EXPECT_EQ(SendMessage(header, HDM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), 1);
    EXPECT_EQ(hit.flags, HHT_ONHEADER);
    hit = HDHITTESTINFO{{61, 5}, 0, -1};
    // One pixel past the edge at 60 still counts as the divider, and the divider belongs to the
    // heading on its left, item 1.
    EXPECT_EQ(SendMessage(header, HDM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), 1);
    EXPECT_EQ(hit.flags, HHT_ONDIVIDER);
}

// WM_DRAWITEM goes to the parent as a plain message and not as a notification, so this handler
// sits in onMessage and sets handled for the headings it paints.
TEST(Header, OwnerDrawnHeadingsAndTheLayout)
{
    ControlHost host;
    std::vector<std::pair<UINT, ULONG_PTR>> drawn;
    host.onMessage = [&](UINT message, WPARAM, LPARAM lParam, bool& handled) -> LRESULT {
        if (message != WM_DRAWITEM) return 0;
        const auto* dis = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (dis->CtlType != ODT_HEADER) return 0;
        drawn.emplace_back(dis->itemID, dis->itemData);
        const HBRUSH brush = CreateSolidBrush(RGB(0, 120, 0));
        FillRect(dis->hDC, &dis->rcItem, brush);
        DeleteObject(brush);
        handled = true;
        return TRUE;
    };
    const HWND header = MakeHeader(host, HDS_BUTTONS);
    HDITEM hd{};
    // The mask names the format alone, so the text, width and item data from MakeHeader stay as
    // they were.
    hd.mask = HDI_FORMAT;
    hd.fmt = HDF_OWNERDRAW;
    SendMessage(header, HDM_SETITEM, 1, reinterpret_cast<LPARAM>(&hd));
    // Forgets anything drawn earlier, so that the list holds just the paint caused by the next
    // pixel check.
    drawn.clear();
    InvalidateRect(header, nullptr, FALSE);
    EXPECT_EQ(PixelOf(header, 90, 10), RGB(0, 120, 0));
    // Exactly one entry: heading 1 with its item data 100 + 1. The other two headings are not
    // owner-drawn and never reach the parent.
    EXPECT_EQ(drawn, (std::vector<std::pair<UINT, ULONG_PTR>>{{1, 101}}));
    EXPECT_EQ(PixelOf(header, 30, 10), GetSysColor(COLOR_BTNFACE)) << "the others draw themselves";
    // HDM_LAYOUT: the header's place at the top of a rectangle, which shrinks by its height.
    RECT area{5, 7, 205, 107};
    WINDOWPOS wp{};
    HDLAYOUT layout{&area, &wp};
    // The message computes a position and leaves the moving to the caller. A header 20 pixels high
    // would give wp.cy = 20 and move area.top from 7 to 27.
    ASSERT_TRUE(SendMessage(header, HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(&layout)));
    EXPECT_EQ(wp.x, 5);
    EXPECT_EQ(wp.y, 7);
    EXPECT_EQ(wp.cx, 200);
    EXPECT_GT(wp.cy, 10);
    EXPECT_EQ(area.top, 7 + wp.cy);
    // The text of a heading reads back.
    char text[16] = {};
    HDITEM get{};
    get.mask = HDI_TEXT | HDI_LPARAM;
    get.pszText = text;
    get.cchTextMax = sizeof text;
    SendMessage(header, HDM_GETITEM, 2, reinterpret_cast<LPARAM>(&get));
    EXPECT_STREQ(text, "H2");
    // Item data is returned by the same call as the text, since the mask asks for both.
    EXPECT_EQ(get.lParam, 102);
}

} // namespace

#include "platform/gui/CommonControlObjects.h"

namespace {

// Uses the CListCtrl wrapper on a list made the usual way, to check the size of a drag image and
// who owns it.
TEST(ListView, DragImagesOfItems)
{
    ControlHost host;
    Attached<CListCtrl> list(MakeReport(host));
    list.InsertColumn(0, "Name", LVCFMT_LEFT, 120);
    list.InsertItem(0, "a long enough label");
    // Starting at -1 makes sure that the 0 checked below was really written by the call.
    POINT at{-1, -1};
    CImageList* image = list.CreateDragImage(0, &at);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetImageCount(), 1);
    int cx = 0, cy = 0;
    ImageList_GetIconSize(image->GetSafeHandle(), &cx, &cy);
    EXPECT_GT(cx, 60) << "as wide as the label";
    // The image holds one row, so its height matches the measured row height.
    EXPECT_EQ(cy, RowHeight(list.m_hWnd));
    EXPECT_EQ(at.x, 0);
    // CreateDragImage gives the image list to the caller, who must delete it.
    delete image;
    // The list has row 0 alone, so index 5 yields no image and there is nothing to delete.
    EXPECT_EQ(list.CreateDragImage(5, nullptr), nullptr) << "no such item";
}

} // namespace
