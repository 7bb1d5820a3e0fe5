/*
 * Drives a real list control inside a parent window that logs what the list tells it, and checks
 * cells, drawing, export, mouse input, editing, tips, scrolling and cell combo boxes. A typical
 * test adds columns, then rows, changes some cells, and either repaints and reads pixels and
 * recorded text output, or sends mouse and timer messages straight to the window. Messages the
 * list posts reach the parent's vectors once the queue has been pumped, so such tests pump before
 * they compare. In virtual mode the parent's answer function decides what a cell shows or exports.
 * Rectangles and pixels are in the list's client coordinates, and anything that places the cursor
 * converts them to the screen first.
 */
#include "uilib/ListCtrlExt.h"

#include <gtest/gtest.h>

#include <cstring>

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/FileException.h"
#include "platform/core/MessageMap.h"
#include "platform/gui/Gdi.h"
#include "platform/gui/Surface.h"
#include "platform/gui/SystemMetrics.h"
#include "platform/gui/TextOutHook.h"
#include "platform/gui/Windows.h"
#include "platform/gui/tests/OffscreenApplication.h"
#include "platform/gui/tests/WindowTestKit.h"

namespace {

// The tests tell these colours apart by single channels as well as by exact value: kRed has no
// green or blue, and the red channel is 0 in kBlue but 255 in kWhite.
constexpr COLORREF kRed = RGB(220, 0, 0);
constexpr COLORREF kGreen = RGB(0, 200, 0);
constexpr COLORREF kBlue = RGB(0, 0, 230);
constexpr COLORREF kWhite = RGB(255, 255, 255);

// The list's parent and data window: records what the list tells it.
class Host : public CWnd {
public:
    // The column comes from the notification struct in lParam and the sender's list id from
    // wParam, so columnClicks and listIds grow together and share an index.
    LRESULT OnColumnClick(WPARAM wParam, LPARAM lParam)
    {
        columnClicks.push_back(reinterpret_cast<NMLISTVIEW*>(lParam)->iSubItem);
        listIds.push_back(static_cast<std::uint64_t>(wParam));
        return 0;
    }
    // Each entry is a column and its new width, so column 0 held at 60 pixels is logged as {0,
    // 60}.
    LRESULT OnColumnWidth(WPARAM wParam, LPARAM lParam)
    {
        widths.push_back({static_cast<int>(wParam), static_cast<int>(lParam)});
        return 0;
    }
    // wParam is a pointer to the cell, so the two indices are copied out and the log does not
    // depend on how long that struct lives. The pair {-1, -1} stands for no cell.
    LRESULT OnHotCell(WPARAM wParam, LPARAM)
    {
        const auto* cell = reinterpret_cast<const stListHotCell*>(wParam);
        hot.push_back({cell->nItem, cell->nSubItem});
        return 0;
    }
    // The return value steers the list: nonzero makes it treat the click as dealt with and leave
    // the row unselected. lParam is the row.
    LRESULT OnClick(WPARAM, LPARAM lParam)
    {
        clicks.push_back(static_cast<int>(lParam));
        return swallowClicks;
    }
    // The text is copied into a std::string before the handler returns, and edits and editTexts
    // stay parallel.
    LRESULT OnEndEdit(WPARAM wParam, LPARAM)
    {
        const auto* result = reinterpret_cast<const stListEditResult*>(wParam);
        edits.push_back({result->nItem, result->nSubItem});
        editTexts.push_back(std::string(result->strText));
        return 0;
    }
    // Both parameters are kept at full width, because the first is compared with the combo's
    // 64-bit identifier and the second is expected to arrive unchanged.
    LRESULT OnComboSelChange(WPARAM wParam, LPARAM lParam)
    {
        combos.push_back({static_cast<std::uint64_t>(wParam), lParam});
        return 0;
    }
    LRESULT OnScroll(WPARAM wParam, LPARAM lParam)
    {
        scrolls.push_back({static_cast<int>(wParam), static_cast<int>(lParam)});
        return 0;
    }
    // For a cell tip the two owner values are the row and the column of the cell. Nothing is drawn
    // here; the picture request is logged and answered with 1.
    LRESULT OnDrawTipImage(WPARAM wParam, LPARAM)
    {
        const auto* request = reinterpret_cast<const stTipImageRequest*>(wParam);
        tipImages.push_back({request->nOwnerData[0], request->nOwnerData[1]});
        return 1;
    }
    // With no answer function set, the reply is 3, which lets the list paint the cell from its own
    // stored record. lParam is 1 while an export is asking.
    LRESULT OnGetCell(WPARAM wParam, LPARAM lParam)
    {
        ++cellRequests;
        return answer ? answer(*reinterpret_cast<stListCellRequest*>(wParam), static_cast<int>(lParam)) : 3;
    }
    // Answers the tip request from tipText and tipImage and passes other notifications to the base
    // class, so the ordinary handling of the list's messages goes on.
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override
    {
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        if (hdr->code == LVN_GETINFOTIPA) {
            ++tipRequests;
            // The cast works because the notification header lies at the very start of the tip
            // struct.
            auto* tip = reinterpret_cast<stListInfoTip*>(hdr);
            tipCells.push_back({tip->info.iItem, tip->info.iSubItem});
            // Adds 1 when the request brought a DC and 0 when it did not, so tipWithDC equals
            // tipRequests if each one had it.
            tipWithDC += tip->pTipDC != nullptr;
            // The copy is cut to the list's buffer size and terminated, so a long tipText cannot
            // run past the buffer.
            std::snprintf(tip->info.pszText, static_cast<size_t>(tip->info.cchTextMax), "%s",
                          tipText.c_str());
            // A width above zero is what announces a picture. With empty text and no picture the
            // answer is empty, and the list then shows no tip.
            tip->bImage = tipImage.cx > 0;
            tip->nImageWidth = tipImage.cx;
            tip->nImageHeight = tipImage.cy;
            *result = 0;
            // TRUE marks the notification as handled, so the base class does not see it.
            return TRUE;
        }
        return CWnd::OnNotify(wParam, lParam, result);
    }

    std::vector<int> columnClicks;
    std::vector<std::uint64_t> listIds;
    std::vector<std::pair<int, int>> widths;
    std::vector<std::pair<int, int>> hot;
    std::vector<int> clicks;
    std::vector<std::pair<int, int>> edits;
    std::vector<std::string> editTexts;
    std::vector<std::pair<std::uint64_t, LPARAM>> combos;
    int cellRequests = 0;
    std::vector<std::pair<int, int>> scrolls;
    std::vector<std::pair<int, int>> tipCells;  // the cells the tips were asked for
    std::vector<std::pair<int, int>> tipImages; // the owner data of the image requests
    int tipRequests = 0;
    int tipWithDC = 0; // requests that came with a DC to measure in
    std::string tipText;
    CSize tipImage{0, 0};
    // Set to 1 by a test that wants the parent to claim the click; at 0 the list goes on with its
    // normal selection.
    LRESULT swallowClicks = 0;
    // Gets the request to fill in and the exporting flag. A lambda stored here must not be called
    // after the locals it refers to are gone.
    std::function<LRESULT(stListCellRequest&, int)> answer;
    DECLARE_MESSAGE_MAP()
};
// A handler that is not listed here is not reached and its log stays empty. Tip requests take the
// other path, through the OnNotify override.
BEGIN_MESSAGE_MAP(Host, CWnd)
ON_MESSAGE(UM_LISTCOLUMNCLICK, &Host::OnColumnClick)
ON_MESSAGE(UM_LISTCOLUMNWIDTH, &Host::OnColumnWidth)
ON_MESSAGE(UM_LISTHOTCELL, &Host::OnHotCell)
ON_MESSAGE(UM_LISTCLICK, &Host::OnClick)
ON_MESSAGE(UM_LISTENDEDIT, &Host::OnEndEdit)
ON_MESSAGE(UM_COMBOSELCHANGE, &Host::OnComboSelChange)
ON_MESSAGE(UM_LISTGETCELL, &Host::OnGetCell)
ON_MESSAGE(UM_LISTSCROLL, &Host::OnScroll)
ON_MESSAGE(UM_DRAWTIPIMAGE, &Host::OnDrawTipImage)
END_MESSAGE_MAP()

class ListCtrlExtTest : public ::testing::Test {
protected:
    // The parent has to exist before the list is created as its child. It sits at 100,100 on the
    // screen, so client and screen coordinates differ and a forgotten conversion shows up as a
    // wrong cell.
    void SetUp() override
    {
        ASSERT_TRUE(
            m_host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 100, 100, 420, 240, nullptr, nullptr));
        // The always-show-selection style keeps the selected row drawn as selected when the focus
        // is on the parent, which the test of the disabled selected colours relies on. The size of
        // 400 by 220 leaves free space below a few rows.
        ASSERT_TRUE(m_list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS,
                                  CRect(0, 0, 400, 220), &m_host, 300));
        m_list.m_bForwardMouseMoves = FALSE;
    }
    // The child goes before its parent, and the final pump empties the queue so that posted
    // messages do not linger into the next test.
    void TearDown() override
    {
        m_list.DestroyWindow();
        m_host.DestroyWindow();
        PumpUntilIdle();
    }
    // Headings are named Head0, Head1 and so on, which the export tests expect in their files. An
    // ASSERT in a helper ends the helper alone, and the calling test continues with the failure
    // recorded.
    void Columns(int count, int width = 100)
    {
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(m_list.InsertColumn(i, ("Head" + std::to_string(i)).c_str(), LVCFMT_LEFT, width), i);
    }
    // Call this after Columns: a row's cell array gets its length when the row is inserted, and a
    // later column has no cell in it. The text goes into column 0.
    void Rows(int count)
    {
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(m_list.InsertItem(i, ("row" + std::to_string(i)).c_str()), i);
    }
    // The rectangle is asked for anew on each call, so it follows column order, widths and
    // scrolling at that moment.
    CRect Cell(int item, int subItem)
    {
        CRect r;
        EXPECT_TRUE(m_list.GetCellRect(item, subItem, LVIR_BOUNDS, &r));
        return r;
    }
    // UpdateWindow paints at once, so pixels and recorded text are ready when this returns. Tests
    // that check what the list itself invalidated call UpdateWindow alone.
    void Paint()
    {
        m_list.Invalidate();
        m_list.UpdateWindow();
    }
    // Reads the surface left by the last paint, so a changed cell has to be painted before its
    // colour means anything.
    COLORREF Pixel(int x, int y) { return QxWindowSurface(m_list.m_hWnd)->Pixel(x, y); }
    // The result is in the header's own client coordinates, the ones HeaderMouse expects, not the
    // list's.
    CRect HeadingRect(int column)
    {
        CRect r;
        m_list.GetHeaderCtrlExt()->GetItemRect(column, &r);
        return r;
    }
    // Sends to the header window, not to the list. SendMessage returns after the message was
    // handled, but what the list posts as a result still needs a pump.
    void HeaderMouse(UINT message, int x, int y)
    {
        m_list.GetHeaderCtrlExt()->SendMessage(message, message == WM_MOUSEMOVE ? 0 : MK_LBUTTON,
                                               MAKELPARAM(x, y));
    }
    // Goes straight to the list's window procedure and so bypasses PreTranslateMessage; the test
    // of swallowed clicks calls that one itself.
    void Mouse(UINT message, CPoint p)
    {
        m_list.SendMessage(message, message == WM_MOUSEMOVE ? 0 : MK_LBUTTON, MAKELPARAM(p.x, p.y));
    }
    // Binary mode keeps the \r\n line ends that the export tests compare. A file that cannot be
    // opened reads as an empty string.
    static std::string ReadFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    std::string TempPath(const char* name) { return std::string(::testing::TempDir()) + name; }

    // Declared before the list so that the list object is destroyed first and its parent outlives
    // it.
    Host m_host;
    CListCtrlExt m_list;
};

// Returns the first record with exactly this text, or null. The pointer leads into the given
// vector and is no longer valid once that vector grows or is cleared, so assert on it and use it
// before painting again.
const QxTextOutRecord* FindText(const std::vector<QxTextOutRecord>& records, const char* text)
{
    for (const auto& r : records)
        if (r.text == text) return &r;
    return nullptr;
}

} // namespace

// ---- cells and columns ----------------------------------------------------------------------------

TEST_F(ListCtrlExtTest, AccessorsAnswerNothingOutsideTheRanges)
{
    Columns(2);
    Rows(2);
    ASSERT_NE(m_list.GetCell(1, 1), nullptr);
    struct Case {
        int item, subItem;
    };
    // With two rows and two columns the valid indices are 0 and 1, so each case steps over one of
    // the four edges while the other index stays valid.
    for (const Case c : {Case{-1, 0}, Case{2, 0}, Case{0, -1}, Case{0, 2}}) {
        EXPECT_EQ(m_list.GetCell(c.item, c.subItem), nullptr) << c.item << "," << c.subItem;
        // -1 means there is no cell to ask, which keeps it apart from 0 for an unchecked box.
        EXPECT_EQ(m_list.GetCellCheck(c.item, c.subItem), -1);
        EXPECT_EQ(m_list.SetCellImage(c.item, c.subItem, 1), -1);
        EXPECT_FALSE(m_list.SetCellBold(c.item, c.subItem, TRUE));
    }
    // The answer for a missing row is 0, so a caller cannot tell it from a stored value of 0.
    EXPECT_EQ(m_list.GetItemUserData(5), 0);
    EXPECT_EQ(m_list.GetItemCells(7), nullptr);
    // A column added after the rows: their arrays keep their length and the new cell is absent.
    ASSERT_EQ(m_list.InsertColumn(2, "late", LVCFMT_LEFT, 60), 2);
    EXPECT_EQ(m_list.GetCell(0, 2), nullptr);
    EXPECT_EQ(m_list.GetCellCheck(0, 2), -1);
}

TEST_F(ListCtrlExtTest, InsertColumnKeepsTheColumnRecordsInStep)
{
    ASSERT_EQ(m_list.InsertColumn(0, "a", LVCFMT_LEFT, 50), 0);
    // An index past the end is pulled back to the end: 100 becomes 1 because one column exists.
    // Inserting at 1 afterwards pushes this column on to 2, which gives the order a, b, c.
    ASSERT_EQ(m_list.InsertColumn(100, "c", LVCFMT_RIGHT, 50), 1);
    ASSERT_EQ(m_list.InsertColumn(1, "b", LVCFMT_CENTER, 50), 1);
    EXPECT_EQ(m_list.GetColumnCount(), 3);
    // Formats, minimum widths and spans are kept per column beside the control's own columns. All
    // of them must grow and shrink with each insert and delete, or later columns would read their
    // neighbour's values.
    EXPECT_EQ(m_list.GetFormatCount(), 3);
    EXPECT_EQ(m_list.GetMinimumWidthCount(), 3);
    EXPECT_EQ(m_list.GetSpanCount(), 3);
    EXPECT_EQ(m_list.GetColumnFormat(0), LVCFMT_LEFT);
    EXPECT_EQ(m_list.GetColumnFormat(1), LVCFMT_CENTER);
    EXPECT_EQ(m_list.GetColumnFormat(2), LVCFMT_RIGHT);
    // Removing b must close the gap in the records too, so the right-aligned format of c moves
    // from index 2 to index 1.
    ASSERT_TRUE(m_list.DeleteColumn(1));
    EXPECT_EQ(m_list.GetFormatCount(), 2);
    EXPECT_EQ(m_list.GetColumnFormat(1), LVCFMT_RIGHT);
    // Two columns remain, so position 1 is the last one and position 2 answers -1.
    EXPECT_EQ(m_list.GetColumnAtPosition(1), 1);
    EXPECT_EQ(m_list.GetColumnAtPosition(2), -1);
}

TEST_F(ListCtrlExtTest, AListBoundLikeADialogsControlDrawsEveryHeading)
{
    // A dialog binds its list through the window's own subclassing, which wires nothing of the list.
    const HWND made = ::CreateWindowEx(0, WC_LISTVIEW, "", WS_CHILD | WS_VISIBLE | LVS_REPORT, 0, 0, 300, 100,
                                       m_host.m_hWnd, nullptr, nullptr, nullptr);
    ASSERT_NE(made, nullptr);
    // This list is separate from the fixture's m_list, but it hangs under the same parent.
    CListCtrlExt bound;
    ASSERT_TRUE(static_cast<CWnd&>(bound).SubclassWindow(made));
    // The trailing blanks are part of the headings. FindText compares whole strings, so a heading
    // that was trimmed while drawn would not be found.
    const char* const headings[] = {"Variable ", "Dollar ", "Percent "};
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(bound.InsertColumn(i, headings[i], LVCFMT_RIGHT, 80), i);
    ASSERT_NE(bound.GetHeaderCtrlExt(), nullptr);
    // The header keeps its own record per heading, and three inserts must have led to three
    // records even though no creation code of the list ran.
    EXPECT_EQ(bound.GetHeaderCtrlExt()->GetRecordCount(), 3);
    // The recorder has to exist before the header is repainted, because it collects text output
    // from its construction on.
    qxtest::TextRecorder recorder;
    bound.GetHeaderCtrlExt()->Invalidate();
    bound.GetHeaderCtrlExt()->UpdateWindow();
    for (const char* heading : headings)
        EXPECT_NE(FindText(recorder.records, heading), nullptr) << heading;
    // The window is destroyed while the object bound to it still exists, since bound is a local.
    bound.DestroyWindow();
}

TEST_F(ListCtrlExtTest, CheckColumnHeadingAndRowsFollowEachOther)
{
    Columns(2);
    Rows(3);
    // Setting 0 gives each cell a visible, unchecked box; a cell without a box would answer -1.
    for (int i = 0; i < 3; ++i)
        m_list.SetCellCheck(i, 1, 0);
    m_list.SetHeaderCheck(1, 0);
    const CRect heading = HeadingRect(1);
    // The centre is well away from the dividers, so press and release count as a click and not as
    // the start of a resize.
    HeaderMouse(WM_LBUTTONDOWN, heading.CenterPoint().x, heading.CenterPoint().y);
    HeaderMouse(WM_LBUTTONUP, heading.CenterPoint().x, heading.CenterPoint().y);
    EXPECT_EQ(m_list.CountCheckedCells(1), 3) << "clicking the heading checks every row";
    EXPECT_EQ(m_list.GetHeaderCheck(1), 1);
    // Asserted rather than expected, because the next line reads the first entry of the parallel
    // vector.
    ASSERT_EQ(m_host.columnClicks, std::vector<int>{1}) << "the parent still hears the click";
    EXPECT_EQ(m_host.listIds[0], m_list.GetListId());

    // The heading is checked exactly when all rows are. Three checked rows become two and the
    // heading goes to 0, then three again and it returns to 1.
    ASSERT_TRUE(m_list.SetCellCheck(1, 1, 0));
    EXPECT_EQ(m_list.GetHeaderCheck(1), 0) << "one row unchecked clears the heading";
    ASSERT_TRUE(m_list.SetCellCheck(1, 1, 1));
    EXPECT_EQ(m_list.GetHeaderCheck(1), 1) << "checking the last one sets it";
}

TEST_F(ListCtrlExtTest, MinimumWidthHoldsWhenTheDividerIsDraggedNarrower)
{
    Columns(2);
    m_list.SetColumnMinWidth(0, 60);
    const CRect heading = HeadingRect(0);
    // The last pixel of the heading is within the divider's grip, so this press starts a resize.
    HeaderMouse(WM_LBUTTONDOWN, heading.right - 1, 5);
    // The column starts 100 pixels wide at the left edge, so dragging its divider to x 20 asks for
    // a width of about 20. The minimum of 60 wins.
    HeaderMouse(WM_MOUSEMOVE, 20, 5);
    HeaderMouse(WM_LBUTTONUP, 20, 5);
    // The width message is posted and is not in the log before the queue has been pumped.
    PumpUntilIdle();
    EXPECT_EQ(m_list.GetColumnWidth(0), 60);
    ASSERT_FALSE(m_host.widths.empty());
    // Just the last entry is compared, since the drag may report more than one width on its way.
    EXPECT_EQ(m_host.widths.back(), std::make_pair(0, 60));
}

TEST_F(ListCtrlExtTest, UnlockingAColumnThatIsNotLockedChangesNothing)
{
    Columns(3);
    // The second argument is the unlock flag: FALSE locks column 0, while TRUE on column 1, which
    // was not locked, must leave it unlocked.
    m_list.LockColumnWidth(0, FALSE);
    m_list.LockColumnWidth(1, TRUE);
    EXPECT_TRUE(m_list.IsColumnLocked(0));
    EXPECT_FALSE(m_list.IsColumnLocked(1));
    const CRect heading = HeadingRect(0);
    HeaderMouse(WM_LBUTTONDOWN, heading.right - 1, 5);
    // Unlocked, a drag of 40 pixels to the right would make the column about 140 wide; locked, it
    // stays at 100.
    HeaderMouse(WM_MOUSEMOVE, heading.right + 40, 5);
    HeaderMouse(WM_LBUTTONUP, heading.right + 40, 5);
    EXPECT_EQ(m_list.GetColumnWidth(0), 100) << "a locked column cannot be dragged";
}

TEST_F(ListCtrlExtTest, ColumnZeroShownInTheMiddleLiesBetweenItsNeighbours)
{
    Columns(3);
    Rows(1);
    // The array maps positions to columns, so column 1 is shown first, column 0 second and column
    // 2 last.
    int order[] = {1, 0, 2};
    ASSERT_TRUE(m_list.SetColumnOrderArray(3, order));
    // The platform control's bounds for column 0 cover the whole row, so the list must take the
    // cell's edges from the column's place. The cell has to fit exactly between columns 1 and 2
    // here.
    const CRect zero = Cell(0, 0);
    EXPECT_EQ(zero.left, Cell(0, 1).right);
    EXPECT_EQ(zero.right, Cell(0, 2).left);
    EXPECT_EQ(m_list.GetColumnAtPosition(1), 0);
}

TEST_F(ListCtrlExtTest, ColumnZeroAloneStopsAtTheSecondColumn)
{
    Columns(2);
    Rows(1);
    EXPECT_EQ(Cell(0, 0).right, Cell(0, 1).left);
    // With this flag on, the rectangle of column 0 may run past the start of column 1, as the
    // platform's own row bounds do.
    m_list.m_bFirstColumnSpansRow = TRUE;
    EXPECT_GT(Cell(0, 0).right, Cell(0, 1).left);
}

TEST_F(ListCtrlExtTest, CountsAreZeroAfterDestroy)
{
    Columns(1);
    Rows(3);
    // The message is sent without destroying the window, so the handle is still good for the count
    // below. TearDown destroys the window itself.
    m_list.SendMessage(WM_DESTROY);
    EXPECT_EQ(m_list.GetItemCount(), 0);
}

TEST_F(ListCtrlExtTest, SetItemDataIsTheUserValueAndLeavesTheCellsAlone)
{
    Columns(2);
    Rows(1);
    // The address is kept to show that storing a user value does not reallocate the row's cells.
    stListCtrlExtCell* before = m_list.GetCell(0, 1);
    before->strText = "kept";
    ASSERT_TRUE(m_list.SetItemData(0, 0x1234));
    EXPECT_EQ(m_list.GetItemData(0), 0x1234u);
    EXPECT_EQ(m_list.GetCell(0, 1), before);
    EXPECT_EQ(std::string(m_list.GetCell(0, 1)->strText), "kept");
    ASSERT_TRUE(m_list.SetItemUserData(0, 5, 1));
    // The value is put together from a low and a high 32-bit half: 5 and 1 give 1 * 4294967296 + 5
    // = 4294967301.
    EXPECT_EQ(m_list.GetItemUserData(0), (std::int64_t{1} << 32) | 5);
}

TEST_F(ListCtrlExtTest, ProgressPositionIsClampedAndSettersRedrawOnlyOnChange)
{
    Columns(1);
    Rows(1);
    // Positions are held within 0 to 100: 140 is stored as 100 and -3 as 0.
    ASSERT_TRUE(m_list.SetCellProgressPos(0, 0, 140.0));
    EXPECT_EQ(m_list.GetCell(0, 0)->dPercent, 100.0);
    ASSERT_TRUE(m_list.SetCellProgressPos(0, 0, -3.0));
    EXPECT_EQ(m_list.GetCell(0, 0)->dPercent, 0.0);
    ASSERT_TRUE(m_list.ShowCellProgress(0, 0));
    EXPECT_TRUE(m_list.GetCell(0, 0)->bPercent);
    // Giving two colours leaves the cell out of three-colour mode.
    ASSERT_TRUE(m_list.SetCellProgressColors(0, 0, kRed, kGreen));
    EXPECT_FALSE(m_list.GetCell(0, 0)->bThreeColors);
    // A single colour fills both background fields, so the cell is painted plain instead of
    // blending from one to the other.
    ASSERT_TRUE(m_list.SetRowBkColor(0, kBlue));
    EXPECT_EQ(m_list.GetCell(0, 0)->crBk2, kBlue);
}

TEST_F(ListCtrlExtTest, EmptyListShowsItsTextTenPixelsBelowTheHeader)
{
    Columns(2);
    qxtest::TextRecorder recorder;
    LOGFONT font{};
    // Setting an empty hook hands back the recorder's own hook. The lambda then reads the font and
    // passes each record on; without that call recorder.records would stay empty.
    const QxTextOutHook recording = QxSetTextOutHook({});
    QxSetTextOutHook([&](const QxTextOutRecord& r) {
        // The font must be read inside the hook, while it is still selected into the DC.
        if (r.text == CString("There are no items to show in this view"))
            ::GetObject(::GetCurrentObject(r.dc, OBJ_FONT), sizeof font, &font);
        recording(r);
    });
    Paint();
    const auto* text = FindText(recorder.records, "There are no items to show in this view");
    ASSERT_NE(text, nullptr);
    const CRect heading = HeadingRect(0);
    // With a heading that ends at y 20, the text rectangle has to start at y 32.
    EXPECT_EQ(text->rect.top, heading.bottom + 2 + 10);
    EXPECT_STREQ(font.lfFaceName, "Microsoft Sans Serif");
    EXPECT_EQ(font.lfWeight, 600) << "semi-bold";
    EXPECT_EQ(font.lfHeight, 15);
}

TEST_F(ListCtrlExtTest, AnEmptyListWithoutColumnsShowsItsTextBelowItsHeaderBand)
{
    CHeaderCtrlExt* header = m_list.GetHeaderCtrlExt();
    ASSERT_NE(header, nullptr);
    ASSERT_TRUE(header->IsWindowVisible());
    CRect band;
    // With no columns there is no heading to measure, so the band is taken from the header window
    // and converted from screen to list coordinates.
    header->GetWindowRect(&band);
    m_list.ScreenToClient(&band);
    // A band without height would let the position check pass even if the header were ignored.
    ASSERT_GT(band.Height(), 0);
    qxtest::TextRecorder recorder;
    Paint();
    const auto* text = FindText(recorder.records, "There are no items to show in this view");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->rect.top, band.bottom + 2 + 10) << "not under the header that covers the list's top";
}

// ---- drawing --------------------------------------------------------------------------------------

namespace {

// The inside of a percent cell: the sunken frame and one extra pixel at the bottom taken off.
CRect PercentInside(CRect cell)
{
    // For a cell from y 0 to 20, the bottom first becomes 21 and taking 2 off each side leaves 2
    // to 19. Across, a cell from 0 to 120 leaves 2 to 118.
    cell.bottom += 1;
    cell.DeflateRect(2, 2);
    return cell;
}

} // namespace

TEST_F(ListCtrlExtTest, ThreeColourPercentBarEndsAtItsShareOfTheWidth)
{
    Columns(3, 120);
    Rows(1);
    // In a percent cell the text serves as the number format, so it is cleared to get the plain
    // form 75%.
    m_list.SetItemText(0, 1, "");
    // The last three numbers are the percentages at which the three colours lie: red at 0, yellow
    // at 50 and green at 100.
    ASSERT_TRUE(m_list.SetCellProgress(0, 1, 75.0, 0, 50, 100));
    m_list.SetCellBkColor(0, 1, kWhite);
    qxtest::TextRecorder recorder;
    Paint();
    const CRect inside = PercentInside(Cell(0, 1));
    // A cell 120 wide has 116 pixels inside, and 75 / 101 * 116 = 86.1 is cut to 86. The bar
    // covers offsets 0 to 85, and offset 86 is the first background pixel.
    const int end = inside.left + static_cast<int>(75.0 / 101.0 * inside.Width());
    const int y = inside.top; // above the glyphs of the centred text
    const COLORREF start = Pixel(inside.left, y);
    EXPECT_GT(GetRValue(start), 240);
    EXPECT_LT(GetGValue(start), 90) << "the bar starts red";
    // Offset 57 of 116 is about the 50 percent stop. The colours are spread over the full width,
    // not over the filled part, so yellow lies here whatever the position is.
    const COLORREF half = Pixel(inside.left + inside.Width() / 2 - 1, y);
    EXPECT_GT(GetGValue(half), 190) << "yellow at the middle";
    const COLORREF last = Pixel(end - 1, y);
    EXPECT_LT(GetRValue(last), GetRValue(half)) << "then toward green";
    EXPECT_EQ(Pixel(end, y), kWhite) << "the bar ends at 75/101 of the width";
    const auto* text = FindText(recorder.records, "75%");
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->format & DT_CENTER);
}

TEST_F(ListCtrlExtTest, PercentZeroShowsFrameBackgroundAndTextWithoutBar)
{
    Columns(2, 120);
    Rows(1);
    m_list.SetItemText(0, 1, "");
    m_list.SetCellProgress(0, 1, 0.0);
    m_list.SetCellBkColor(0, 1, kBlue);
    qxtest::TextRecorder recorder;
    Paint();
    const CRect cell = Cell(0, 1);
    const CRect inside = PercentInside(cell);
    // At 0 percent even the first column inside the frame shows the cell's background.
    EXPECT_EQ(Pixel(inside.left, inside.top + 2), kBlue);
    EXPECT_NE(Pixel(cell.left, cell.top + 3), kBlue) << "the sunken frame";
    EXPECT_NE(FindText(recorder.records, "0%"), nullptr);
}

TEST_F(ListCtrlExtTest, PercentAboveHundredStopsAtTheCellsEdge)
{
    Columns(3, 100);
    Rows(1);
    m_list.SetItemText(0, 1, "");
    m_list.SetCellProgress(0, 1, 150.0);
    m_list.SetCellBkColor(0, 2, kBlue);
    Paint();
    const CRect inside = PercentInside(Cell(0, 1));
    // By the 101 share, 150 percent would take 142 of the 96 pixels inside. The last inside pixel
    // must be covered while the next cell keeps its own colour.
    EXPECT_NE(Pixel(inside.right - 1, inside.top + 2), kWhite);
    EXPECT_EQ(Pixel(Cell(0, 2).left + 1, inside.top + 2), kBlue) << "nothing painted into the next cell";
}

TEST_F(ListCtrlExtTest, PercentTextUsesTheCellTextOnlyAsAOneNumberFormat)
{
    // The text is made from the cell record alone, with no window or list needed.
    stListCtrlExtCell cell;
    cell.dPercent = 12.346;
    EXPECT_EQ(std::string(cell.PercentText("%0.1f pct")), "12.3 pct");
    // An empty format falls back to the whole number with a percent sign, so 12.346 becomes 12%.
    EXPECT_EQ(std::string(cell.PercentText("")), "12%");
    // Here %s would make the formatter read a number as a pointer, and a second %f would read an
    // argument that is not passed. Both formats are therefore replaced by the default.
    EXPECT_EQ(std::string(cell.PercentText("%s")), "12%") << "never a text conversion";
    EXPECT_EQ(std::string(cell.PercentText("%f %f")), "12%");
}

TEST_F(ListCtrlExtTest, TwoBackgroundColoursMeetInTheMiddle)
{
    Columns(2, 120);
    Rows(1);
    m_list.SetItemText(0, 1, "");
    // The red channel is 0 in the first colour and 255 in the second, so it measures the blend:
    // low at the top, high in the middle and low again at the bottom.
    ASSERT_TRUE(m_list.SetCellBkColors(0, 1, kBlue, kWhite));
    Paint();
    const CRect cell = Cell(0, 1);
    const int x = cell.left + 5;
    const COLORREF top = Pixel(x, cell.top);
    const COLORREF middle = Pixel(x, cell.top + cell.Height() / 2);
    // The bottom edge of a rectangle is exclusive, so the last painted line is one above it.
    const COLORREF bottom = Pixel(x, cell.bottom - 1);
    EXPECT_LT(GetRValue(top), 40);
    EXPECT_GT(GetRValue(middle), 230) << "the second colour in the middle";
    EXPECT_LT(GetRValue(bottom), 60) << "and back to the first at the bottom";
}

TEST_F(ListCtrlExtTest, SelectedDisabledCellsUseTheDisabledSelectedColours)
{
    Columns(2, 120);
    Rows(1);
    m_list.SetItemText(0, 1, "off");
    m_list.SetCellEnabled(0, 1, FALSE);
    // The cell is both selected and disabled, the combination that has its own pair of colours.
    m_list.SelectItem(0, FALSE);
    m_list.SetSelectedTextColor(kWhite);
    m_list.SetInactiveSelectedTextColor(kGreen);
    struct Case {
        BOOL focus;
        COLORREF focusColour, noFocusColour, expected;
    };
    // All bits set means that no colour is given, which is distinct from black at 0.
    const COLORREF none = static_cast<COLORREF>(-1);
    // A disabled selected colour wins when it is set for the current focus state. Otherwise the
    // general colour for that state is used: white with the focus, green without it.
    for (const Case c : {Case{TRUE, kRed, none, kRed}, Case{TRUE, none, none, kWhite},
                         Case{FALSE, none, kBlue, kBlue}, Case{FALSE, none, none, kGreen}}) {
        // The list's focus decides which colour of the pair applies, and it must be in place
        // before the paint.
        if (c.focus)
            m_list.SetFocus();
        else
            m_host.SetFocus();
        m_list.SetDisabledSelectedTextColors(c.focusColour, c.noFocusColour);
        qxtest::TextRecorder recorder;
        Paint();
        const auto* text = FindText(recorder.records, "off");
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->color, c.expected) << c.focus;
    }
}

TEST_F(ListCtrlExtTest, OutlineOrShadowGoesUnderTheTextInItsOwnColour)
{
    Columns(2, 120);
    Rows(1);
    m_list.SetItemText(0, 1, "WWW");
    m_list.SetCellTextColor(0, 1, kBlue);
    m_list.SetCellBkColor(0, 1, kWhite);
    struct Case {
        BOOL outline;
        COLORREF outlineColour;
        BOOL shadow;
        int outlines, shadows; // DrawText calls in the outline and the shadow colour
    };
    const Case cases[] = {
        {TRUE, kRed, FALSE, 8, 0},  // one pixel all round: two steps on each of four sides
        {TRUE, kBlue, FALSE, 0, 0}, // an outline in the text colour is left out
        {FALSE, kRed, TRUE, 0, 2},  // two steps toward the lower left
        {TRUE, kBlue, TRUE, 0, 2},  // the shadow stands in for an outline left out
    };
    for (const Case& c : cases) {
        // The fields are written straight into the cell record, so it is the full repaint in Paint
        // that brings them to the screen.
        stListCtrlExtCell* cell = m_list.GetCell(0, 1);
        cell->bOutline = c.outline;
        cell->crOutline = c.outlineColour;
        cell->nOutlineWidth = 1;
        cell->bShadow = c.shadow;
        cell->crShadow = kGreen;
        cell->nShadowOffset = 2;
        qxtest::TextRecorder recorder;
        Paint();
        int outlines = 0, shadows = 0;
        CRect text, lastShadow;
        COLORREF last = 0;
        // Records come in drawing order. After the loop, last holds the colour drawn on top, which
        // must be that of the text.
        for (const auto& r : recorder.records) {
            if (r.text != CString("WWW")) continue;
            last = r.color;
            if (r.color == kRed && c.outlineColour == kRed) ++outlines;
            if (r.color == kGreen) {
                ++shadows;
                lastShadow = r.rect;
            }
            // Blue can serve to find the text itself, because an outline in the same blue is left
            // out and adds no records of its own.
            if (r.color == kBlue) text = r.rect;
        }
        EXPECT_EQ(outlines, c.outlines) << c.outline << c.shadow;
        EXPECT_EQ(shadows, c.shadows) << c.outline << c.shadow;
        ASSERT_FALSE(text.IsRectEmpty()) << "the text itself comes last";
        EXPECT_EQ(last, kBlue);
        if (c.shadows) {
            // With an offset of 2 the second step lies 2 pixels left and 2 down: a text rectangle
            // at left 100, top 20 gives a shadow at left 98, top 22.
            EXPECT_EQ(lastShadow, CRect(text.left - 2, text.top + 2, text.right - 2, text.bottom + 2));
        }
        // On the snapshot: red ink only with the red outline.
        const CRect r = Cell(0, 1);
        bool red = false;
        for (int x = r.left; x < r.right; ++x)
            for (int y = r.top; y < r.bottom; ++y) {
                const COLORREF p = Pixel(x, y);
                // Thresholds instead of an exact match also catch red that is partly mixed with
                // the white behind it.
                red |= GetRValue(p) > 150 && GetGValue(p) < 90 && GetBValue(p) < 90;
            }
        EXPECT_EQ(red, c.outlines > 0) << c.outline << c.shadow;
    }
}

TEST_F(ListCtrlExtTest, BoldCellsDrawTheListsFontInBoldAndGiveItBack)
{
    Columns(2, 150);
    Rows(2);
    for (int item : {0, 1}) {
        m_list.SetItemText(item, 1, "Wide MMM");
        m_list.SetCellBkColor(item, 1, kWhite);
        m_list.SetCellTextColor(item, 1, RGB(0, 0, 0));
    }
    ASSERT_TRUE(m_list.SetCellBold(1, 1, TRUE));
    struct Drawn {
        LOGFONT font;
        HGDIOBJ handle;
    };
    // Holds each draw's font description and its handle: the first shows how the text looked, the
    // second whether the same font object was selected again.
    std::vector<Drawn> drawn;
    QxSetTextOutHook([&](const QxTextOutRecord& r) {
        if (r.text != CString("Wide MMM")) return;
        Drawn d{};
        d.handle = ::GetCurrentObject(r.dc, OBJ_FONT);
        ::GetObject(d.handle, sizeof d.font, &d.font);
        drawn.push_back(d);
    });
    // Counted before the first paint, so a bold font left over from either of the two paints would
    // raise the number.
    const int objects = QxLiveGdiObjectCount();
    Paint();
    Paint();
    // The hook refers to the local vector and is taken out as soon as the painting is done.
    QxSetTextOutHook({});
    EXPECT_EQ(QxLiveGdiObjectCount(), objects) << "the bold copy is deleted after each paint";
    // Two paints of two rows give four records: 0 and 2 are the plain row, 1 and 3 the bold one.
    ASSERT_EQ(drawn.size(), 4u);
    const LOGFONT& plain = drawn[0].font;
    const LOGFONT& bold = drawn[1].font;
    EXPECT_LT(plain.lfWeight, FW_BOLD);
    EXPECT_EQ(bold.lfWeight, FW_BOLD);
    EXPECT_EQ(bold.lfHeight, plain.lfHeight) << "the list's font, only heavier";
    EXPECT_STREQ(bold.lfFaceName, plain.lfFaceName);
    // An equal handle means the plain font object itself was selected back after the bold cell,
    // not a copy of it.
    EXPECT_EQ(drawn[2].handle, drawn[0].handle) << "the next paint starts with the list's font again";

    // On the snapshot: the same text from the same place, as tall, and wider.
    struct Ink {
        // The start values lie outside any cell, so the first ink pixel replaces all four. If
        // right is still -1 afterwards, no ink was found.
        int left = 1 << 20, right = -1, top = 1 << 20, bottom = -1;
    };
    // The texts are black on white, so a red channel below 128 counts as ink. Positions are
    // relative to the cell, which makes the two rows comparable.
    const auto inkOf = [this](const CRect& cell) {
        Ink ink;
        for (int y = cell.top; y < cell.bottom; ++y)
            for (int x = cell.left; x < cell.right; ++x)
                if (GetRValue(Pixel(x, y)) < 128) {
                    ink.left = std::min(ink.left, x - cell.left);
                    ink.right = std::max(ink.right, x - cell.left);
                    ink.top = std::min(ink.top, y - cell.top);
                    ink.bottom = std::max(ink.bottom, y - cell.top);
                }
        return ink;
    };
    const Ink normal = inkOf(Cell(0, 1));
    const Ink heavy = inkOf(Cell(1, 1));
    // Without ink in the plain cell the comparisons below would work on the start values.
    ASSERT_GE(normal.right, 0);
    EXPECT_NEAR(heavy.left, normal.left, 1);
    EXPECT_GT(heavy.right, normal.right + 2);
    EXPECT_NEAR(heavy.top, normal.top, 1);
    EXPECT_NEAR(heavy.bottom, normal.bottom, 1);
}

TEST_F(ListCtrlExtTest, OverflowingTextContinuesOverAnEmptyNeighbour)
{
    Columns(3, 60);
    Rows(1);
    // Overflow has to be allowed for the column, and the neighbour has to be empty, before a text
    // may run on.
    m_list.SetColumnTextSpan(1, TRUE);
    m_list.SetItemText(0, 1, "a text far too long for its cell");
    m_list.SetItemText(0, 2, "");
    m_list.SetCellBkColor(0, 1, kWhite);
    m_list.SetCellBkColor(0, 2, kRed);
    qxtest::TextRecorder recorder;
    Paint();
    const auto* text = FindText(recorder.records, "a text far too long for its cell");
    ASSERT_NE(text, nullptr);
    const CRect two = Cell(0, 2);
    // rect is the area the text was laid out in, while bounds below is the extent of the drawn
    // glyphs. The first shows that the neighbour was included, the second where its own background
    // should resume.
    EXPECT_GT(text->rect.right, two.left) << "the text runs on";
    const int textEnd = text->bounds.right;
    // Checked if the glyphs stop short of the neighbour's right edge; otherwise the text covers
    // the cell up to there.
    if (textEnd < two.right) {
        EXPECT_EQ(Pixel(two.right - 1, two.top), kRed) << "right of the text the cell's own background";
    }
    EXPECT_EQ(Pixel(two.left + 1, two.top), kWhite) << "under the text the background of the text's cell";
}

TEST_F(ListCtrlExtTest, CentredImageInAnEmptyCellIsCentred)
{
    Columns(3, 80);
    Rows(1);
    CImageList images;
    ASSERT_TRUE(images.Create(10, 10, ILC_COLOR24, 1, 1));
    CBitmap bitmap;
    {
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateBitmap(10, 10, 1, 32, nullptr);
        // The previous bitmap is selected back before the images are added, since a bitmap still
        // selected in a DC cannot be used by the image list.
        CBitmap* old = dc.SelectObject(&bitmap);
        dc.FillSolidRect(0, 0, 10, 10, kGreen);
        dc.SelectObject(old);
    }
    // The cast picks the overload with a mask bitmap; a bare null would also fit the one that
    // takes a mask colour.
    ASSERT_GE(images.Add(&bitmap, static_cast<CBitmap*>(nullptr)), 0);
    m_list.SetImageList(&images, LVSIL_SMALL);
    // Column 0 and an ordinary column are both tried.
    for (int column : {0, 2}) {
        m_list.SetItemText(0, column, "");
        m_list.GetCell(0, column)->strText.Empty();
        m_list.SetCellImage(0, column, 0, 1);
    }
    Paint();
    for (int column : {0, 2}) {
        const CRect cell = Cell(0, column);
        const CPoint centre = cell.CenterPoint();
        // In a cell 80 wide a 10 pixel image covers offsets 35 to 44, so the centre is green and
        // offset 2 is not.
        EXPECT_EQ(Pixel(centre.x, centre.y), kGreen) << column;
        EXPECT_NE(Pixel(cell.left + 2, centre.y), kGreen) << column;
    }
    // The list is detached from the images before the local image list is destroyed.
    m_list.SetImageList(nullptr, LVSIL_SMALL);
}

TEST_F(ListCtrlExtTest, PlacedImagesSitBesideTheTextOrAtTheEdges)
{
    Columns(2, 140);
    Rows(1);
    CImageList images;
    ASSERT_TRUE(images.Create(10, 10, ILC_COLOR24, 1, 1));
    CBitmap bitmap;
    {
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateBitmap(10, 10, 1, 32, nullptr);
        CBitmap* old = dc.SelectObject(&bitmap);
        dc.FillSolidRect(0, 0, 10, 10, kGreen);
        dc.SelectObject(old);
    }
    ASSERT_GE(images.Add(&bitmap, static_cast<CBitmap*>(nullptr)), 0);
    m_list.SetImageList(&images, LVSIL_SMALL);
    m_list.SetItemText(0, 1, "MMMM");
    m_list.SetCellBkColor(0, 1, kWhite);
    // Distance in pixels that the edge placements, and the centred image beside a centred text,
    // keep.
    constexpr int kGap = 3;
    enum Anchor { CellLeft, CellRight, CellCentre, TextLeft, TextRight };
    struct Case {
        int placement, alignment;
        Anchor anchor; // what the image's left edge is placed from
        BOOL bold = FALSE;
    };
    // Placement 0 is the cell's left edge, 2 its right edge, 4 left of the text, 8 right of it and
    // 1 the centre. Alignment 0 is left, 1 centre and 2 right. Placement 1 moves beside the text
    // when the text is centred too, because both would want the middle.
    const Case cases[] = {
        {0, 0, CellLeft},   {0, 2, CellLeft}, {2, 0, CellRight},       {2, 2, CellRight},
        {4, 2, TextLeft},   {4, 0, TextLeft}, {8, 0, TextRight},       {8, 2, TextRight},
        {1, 0, CellCentre}, {1, 1, TextLeft}, {8, 0, TextRight, TRUE}, {4, 2, TextLeft, TRUE},
    };
    for (const Case& c : cases) {
        m_list.SetCellImage(0, 1, 0, c.placement, kGap);
        m_list.SetCellAlignment(0, 1, c.alignment);
        m_list.SetCellBold(0, 1, c.bold);
        qxtest::TextRecorder recorder;
        Paint();
        const auto* text = FindText(recorder.records, "MMMM");
        ASSERT_NE(text, nullptr);
        const CRect cell = Cell(0, 1);
        // The glyph extent is used, not the layout rectangle, because the images attach to the
        // visible text. The bold cases show that the wider text is measured.
        const CRect ink = text->bounds;
        int x = 0;
        switch (c.anchor) {
        case CellLeft: x = cell.left + kGap; break;
        case CellRight: x = cell.right - kGap - 10; break;
        // In a cell 140 wide this is offset 65, which leaves 65 pixels on either side of the
        // image.
        case CellCentre: x = cell.left + (cell.Width() - 10) / 2; break;
        // Placement 4 touches the text, while placement 1 leaves the gap between image and text.
        case TextLeft: x = ink.left - (c.placement == 1 ? kGap : 0) - 10; break;
        case TextRight: x = ink.right; break;
        }
        const int y = cell.CenterPoint().y;
        const std::string what = "placement " + std::to_string(c.placement) + " alignment " +
                                 std::to_string(c.alignment) + (c.bold ? " bold" : "");
        // Both ends of the ten pixels must be green and the pixels just outside must not, which
        // fixes the image's place to the pixel.
        EXPECT_EQ(Pixel(x, y), kGreen) << what;
        EXPECT_EQ(Pixel(x + 9, y), kGreen) << what;
        EXPECT_NE(Pixel(x - 1, y), kGreen) << what;
        EXPECT_NE(Pixel(x + 10, y), kGreen) << what;
        // The image must end before the text begins or begin where it has ended.
        EXPECT_TRUE(ink.right <= x || ink.left >= x + 10) << what << ": the image covers none of the text";
    }
    m_list.SetImageList(nullptr, LVSIL_SMALL);
}

TEST_F(ListCtrlExtTest, GraphCellsDrawFromTheirCopyOrDirectlyWhenNoCopyCanBeMade)
{
    struct Case {
        int width;  // of column 0, which holds the graph
        int points; // alternating 0 and 10: the line zigzags 200 pixels apart in the wide cell
        bool copy;
    };
    // A cell of 20 million pixels' width is too large for an off-screen copy.
    for (const Case c : {Case{160, 2, true}, Case{20000000, 100000, false}}) {
        ASSERT_EQ(m_list.InsertColumn(0, "Graph", LVCFMT_LEFT, c.width), 0);
        ASSERT_EQ(m_list.InsertItem(0, ""), 0);
        std::vector<float> values(static_cast<size_t>(c.points));
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = i % 2 ? 10.0f : 0.0f;
        m_list.SetCellBkColor(0, 0, kWhite);
        ASSERT_TRUE(m_list.SetCellGraph(0, 0, values.data(), c.points, kRed));
        Paint();
        const stListCtrlExtCell* cell = m_list.GetCell(0, 0);
        // The cell's own DC exists exactly when the off-screen copy could be made; without it the
        // graph is drawn straight into the window's paint.
        EXPECT_EQ(cell->pGraphDC != nullptr, c.copy);
        const CRect r = Cell(0, 0);
        const int y = r.CenterPoint().y;
        EXPECT_NE(Pixel(r.left, y), kWhite) << "the sunken frame";
        int red = 0, white = 0;
        // Limited to the list's 400 pixels, because the second case's cell is 20 million wide and
        // mostly off the window.
        for (int x = r.left + 2; x < std::min(static_cast<int>(r.right), 400) - 2; ++x)
            for (int yy = r.top + 2; yy < r.bottom - 1; ++yy) {
                const COLORREF p = Pixel(x, yy);
                // Both colours are matched exactly and counted. The line must show, yet the
                // background must still outweigh it, so a cell filled with red would fail.
                red += p == kRed;
                white += p == kWhite;
            }
        EXPECT_GT(red, 20) << c.width << ": the line";
        EXPECT_GT(white, red) << c.width << ": on the cell's background";
        // Rows and column are removed so that the next width starts with an empty list.
        m_list.DeleteAllItems();
        m_list.DeleteColumn(0);
    }
}

TEST_F(ListCtrlExtTest, VirtualAnswersDecideWhatIsPainted)
{
    Columns(2, 100);
    Rows(1);
    m_list.SetCellBkColor(0, 0, kBlue);
    m_list.SetCellBkColor(0, 1, kBlue);
    m_list.SetBkColor(kWhite);
    m_list.SetVirtualMode(TRUE, &m_host);
    struct Case {
        LRESULT answer;
        COLORREF expected;
    };
    // Answers 0 and 2 leave the cell on the list's white background, 3 paints the cell's stored
    // blue, and 1 uses the green that the data window put in the request.
    for (const Case c : {Case{0, kWhite}, Case{2, kWhite}, Case{3, kBlue}, Case{1, kGreen}}) {
        m_host.answer = [&](stListCellRequest& request, int) {
            // Both background fields are set, since two different ones would blend and the probe
            // near the top would not be pure green.
            request.crBk = request.crBk2 = kGreen;
            request.strText.Empty();
            EXPECT_EQ(request.pList, &m_list);
            return c.answer;
        };
        Paint();
        const CRect cell = Cell(0, 1);
        EXPECT_EQ(Pixel(cell.left + 3, cell.top + 1), c.expected) << c.answer;
    }
    // Virtual mode ends here because the stored answer function still refers to the loop's
    // variable, which no longer exists.
    m_list.SetVirtualMode(FALSE, nullptr);
}

TEST_F(ListCtrlExtTest, HoverOffsetsMoveTheTextOfTheWholeHotRow)
{
    Columns(3, 100);
    Rows(2);
    m_list.SetItemText(0, 1, "hot");
    m_list.SetItemText(0, 2, "same row");
    m_list.SetItemText(1, 1, "cold");
    struct Case {
        int x, y, alignment;
        CRect moved; // left, top, right and bottom change of the text rectangle
    };
    const Case cases[] = {
        {6, 0, 0, CRect(6, 0, 0, 0)},   // left-aligned text narrows from the left
        {-4, 0, 2, CRect(0, 0, -4, 0)}, // right-aligned text narrows from the right
        {5, 0, 1, CRect(5, 0, 5, 0)},   // centred text moves
        {-6, 0, 0, CRect(-6, 0, -6, 0)}, {0, 3, 0, CRect(0, 3, 0, 3)}, // vertically centred text moves down
    };
    for (const Case& c : cases) {
        // Both rows get the same offsets, so a text that moves in row 0 and stays in row 1 shows
        // that the hot row decides.
        for (const auto& [item, subItem] : {std::pair{0, 1}, std::pair{0, 2}, std::pair{1, 1}}) {
            stListCtrlExtCell* cell = m_list.GetCell(item, subItem);
            cell->nHoverOffsetX = c.x;
            cell->nHoverOffsetY = c.y;
            cell->nAlignment = c.alignment;
        }
        // This point lies below the two rows, so no cell is hot and the next paint gives the
        // positions at rest.
        Mouse(WM_MOUSEMOVE, CPoint(50, 200));
        qxtest::TextRecorder still;
        Paint();
        Mouse(WM_MOUSEMOVE, Cell(0, 1).CenterPoint());
        ASSERT_EQ(m_list.GetHotSubItem(), 1);
        qxtest::TextRecorder hovered;
        m_list.UpdateWindow(); // only what the move invalidated
        for (const char* text : {"hot", "same row"}) {
            const auto* before = FindText(still.records, text);
            const auto* after = FindText(hovered.records, text);
            ASSERT_TRUE(before && after) << text << " " << c.x << "," << c.y;
            // The difference is taken edge by edge. For an offset of 6 on left-aligned text the
            // left edge moves by 6 and the right edge stays, so the rectangle is 6 pixels
            // narrower.
            EXPECT_EQ(CRect(after->rect.left - before->rect.left, after->rect.top - before->rect.top,
                            after->rect.right - before->rect.right, after->rect.bottom - before->rect.bottom),
                      c.moved)
                << text << " " << c.x << "," << c.y;
        }
        // The other row need not be repainted at all; if it is, its text must be where it was.
        if (const auto* cold = FindText(hovered.records, "cold")) {
            EXPECT_EQ(CRect(cold->rect), CRect(FindText(still.records, "cold")->rect)) << "another row stays";
        }
        Mouse(WM_MOUSEMOVE, CPoint(50, 200));
        qxtest::TextRecorder left;
        m_list.UpdateWindow();
        const auto* back = FindText(left.records, "hot");
        ASSERT_NE(back, nullptr) << "leaving repaints the row";
        EXPECT_EQ(CRect(back->rect), CRect(FindText(still.records, "hot")->rect));
    }
}

// ---- export ---------------------------------------------------------------------------------------

TEST_F(ListCtrlExtTest, CommaExportQuotesAsRfc4180AndDropsTrailingCells)
{
    ASSERT_EQ(m_list.InsertColumn(0, " Name ", LVCFMT_LEFT, 60), 0);
    ASSERT_EQ(m_list.InsertColumn(1, "Price, close", LVCFMT_LEFT, 60), 1);
    ASSERT_EQ(m_list.InsertColumn(2, "Say \"hi\"", LVCFMT_LEFT, 60), 2);
    ASSERT_EQ(m_list.InsertColumn(3, "Gain", LVCFMT_LEFT, 60), 3);
    Rows(3);
    m_list.SetItemText(0, 0, "alone"); // followed by three empty cells
    m_list.SetItemText(1, 0, "a,b");
    m_list.SetItemText(1, 1, "say \"x\"");
    m_list.SetItemText(1, 2, "two\nlines");
    m_list.SetCellProgress(1, 3, 12.346);
    m_list.SetItemText(2, 0, "  padded  ");
    m_list.SetItemText(2, 2, "mid");
    const std::string path = TempPath("list.csv");
    ASSERT_TRUE(m_list.ExportText(path.c_str(), nullptr));
    // Blanks around texts are trimmed, and fields with a comma, quote or line break are quoted
    // with inner quotes doubled. Row 0 ends after its one text, while row 2 keeps the empty field
    // before mid because a value follows it. The percentage is written with two decimals: 12.346
    // gives 12.35%.
    EXPECT_EQ(ReadFile(path), "Name,\"Price, close\",\"Say \"\"hi\"\"\",Gain\r\n"
                              "alone\r\n"
                              "\"a,b\",\"say \"\"x\"\"\",\"two\nlines\",12.35%\r\n"
                              "padded,,mid\r\n");
}

TEST_F(ListCtrlExtTest, TabExportNeverQuotesAndBlanksInnerTabs)
{
    Columns(3, 60);
    Rows(1);
    m_list.SetItemText(0, 0, "a,\"b\"");
    m_list.SetItemText(0, 1, "c\td");
    stListExportOptions options;
    options.nFormat = 2;
    const std::string path = TempPath("list.txt");
    ASSERT_TRUE(m_list.ExportText(path.c_str(), &options));
    // Quotes and commas stand as they are, because the tab alone separates. A tab inside a cell
    // becomes a blank, or it would start a new field. The empty third cell leaves no trailing tab.
    EXPECT_EQ(ReadFile(path), "Head0\tHead1\tHead2\r\na,\"b\"\tc d\r\n");
}

TEST_F(ListCtrlExtTest, ExcludedColumnShownLastLeavesEveryLine)
{
    Columns(3, 60);
    Rows(1);
    for (int c = 0; c < 3; ++c)
        m_list.SetItemText(0, c, ("v" + std::to_string(c)).c_str());
    int order[] = {1, 2, 0};
    m_list.SetColumnOrderArray(3, order);
    // The excluded value is a column index, not a position: column 0 is shown last here, and
    // leaving it out must not leave a separator behind v2.
    const int excluded[] = {0};
    stListExportOptions options;
    // The options hold a pointer to the array, so the array has to live until the export has
    // returned.
    options.pExcluded = excluded;
    options.nExcluded = 1;
    const std::string path = TempPath("excluded.csv");
    ASSERT_TRUE(m_list.ExportText(path.c_str(), &options));
    EXPECT_EQ(ReadFile(path), "Head1,Head2\r\nv1,v2\r\n");
}

TEST_F(ListCtrlExtTest, HtmlExportEscapesPadsCentresAndDropsUnsafeLinks)
{
    Columns(4, 60);
    Rows(1);
    m_list.SetItemText(0, 0, " edge ");
    m_list.SetItemText(0, 1, "<b>bold</b>");
    m_list.SetCellProgress(0, 2, 12.346);
    m_list.SetItemText(0, 3, "click");
    m_list.SetCellHyperlink(0, 3, TRUE, "javascript:alert(1)");
    CString columns;
    stListExportOptions options;
    options.nFormat = 1;
    // Receives the exported headings as one comma-separated string.
    options.pColumnList = &columns;
    const std::string path = TempPath("list.html");
    ASSERT_TRUE(m_list.ExportText(path.c_str(), &options));
    const std::string page = ReadFile(path);
    EXPECT_NE(page.find(">&nbsp;edge&nbsp;<"), std::string::npos);
    EXPECT_NE(page.find("&lt;b&gt;bold&lt;/b&gt;"), std::string::npos);
    EXPECT_EQ(page.find("<b>bold"), std::string::npos);
    EXPECT_NE(page.find("12.35%"), std::string::npos);
    // Finds the last cell tag before the number; the text between the two is the tag with its
    // attributes, and the centring must be stated there.
    const size_t percent = page.rfind("<td", page.find("12.35%"));
    EXPECT_NE(page.substr(percent, page.find("12.35%") - percent).find("center"), std::string::npos);
    // The script address must not appear anywhere in the page, while the cell's text is still
    // exported.
    EXPECT_EQ(page.find("javascript"), std::string::npos);
    EXPECT_NE(page.find("click"), std::string::npos);
    EXPECT_EQ(std::string(columns), "Head0,Head1,Head2,Head3");

    m_list.SetCellHyperlink(0, 3, TRUE, "https://example.org/q?a=1&b=2");
    ASSERT_TRUE(m_list.ExportHtml(path.c_str(), &options));
    // The ampersand of the address has to be escaped inside the attribute, so &b becomes &amp;b.
    EXPECT_NE(ReadFile(path).find("https://example.org/q?a=1&amp;b=2"), std::string::npos);
}

TEST_F(ListCtrlExtTest, RefusedVirtualExportReturnsZeroAndKeepsTheEarlierFile)
{
    Columns(2, 60);
    Rows(2);
    const std::string path = TempPath("virtual.csv");
    {
        std::ofstream out(path, std::ios::binary);
        // Known content, so an export that touched the file before it was refused would be
        // noticed.
        out << "earlier";
    }
    m_list.SetVirtualMode(TRUE, &m_host);
    m_host.answer = [](stListCellRequest& request, int exporting) {
        EXPECT_EQ(exporting, 1);
        // Row 0 is accepted with 3 and row 1 refused with 0, so the refusal comes when part of the
        // output has already been gathered.
        return request.nItem == 1 ? LRESULT{0} : LRESULT{3};
    };
    EXPECT_FALSE(m_list.ExportText(path.c_str(), nullptr));
    stListExportOptions html;
    html.nFormat = 1;
    // The same refusal must hold for the page format, and the check after it covers both attempts.
    EXPECT_FALSE(m_list.ExportText(path.c_str(), &html));
    EXPECT_EQ(ReadFile(path), "earlier");
    m_list.SetVirtualMode(FALSE, nullptr);
}

namespace {

// Writes past the given size fail with EFBIG while the object lives (the signal is ignored).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        // Must come before the limit is lowered: by default this signal ends the process, and
        // ignored it turns into a failed write.
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        // The soft limit alone is lowered. The hard limit stays, so the destructor may raise the
        // soft one again without special rights.
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Undoes the steps in reverse, so the signal gets its old handler back after the limit is
    // lifted.
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }
    // A copy would restore the limit and the handler a second time, perhaps while another object
    // still needs them changed.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_saved{};
    void (*m_handler)(int) = nullptr;
};

// Entries come in no particular order, which does not matter where a single name is expected; a
// temporary file left behind would be a second one.
std::vector<std::string> FolderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

} // namespace

TEST_F(ListCtrlExtTest, FailedWriteRaisesTheFileErrorAndKeepsTheEarlierFile)
{
    Columns(2, 60);
    Rows(3);
    // Each of these texts has 36 characters, more than the 32 bytes allowed below, so every format
    // must run into the limit.
    for (int i = 0; i < 3; ++i)
        m_list.SetItemText(i, 1, "a text long enough to pass the limit");
    const std::string folder = TempPath("failed-export");
    // Leftovers of an earlier run would spoil the comparison of the folder's entries.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directory(folder);
    const std::string path = folder + "/list.csv";
    {
        std::ofstream out(path, std::ios::binary);
        out << "earlier";
    }
    for (const int format : {0, 1, 2}) {
        stListExportOptions options;
        options.nFormat = format;
        bool raised = false;
        {
            // The limit holds for the whole process, so its block ends right after the export,
            // before the test goes on to other work.
            FileSizeLimit limit(32);
            try {
                m_list.ExportText(path.c_str(), &options);
            } catch (const CFileException& e) {
                raised = true;
                // The exception has to carry a real cause and the name of the target file, not
                // that of a temporary one.
                EXPECT_NE(e.m_cause, CFileException::none) << format;
                EXPECT_TRUE(std::string(e.m_strFileName).ends_with("list.csv")) << format;
            }
        }
        EXPECT_TRUE(raised) << format;
        EXPECT_EQ(ReadFile(path), "earlier") << format;
        EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"list.csv"}) << "no temporary file left";
    }
    // A file that cannot be created is no exception: the export answers 0.
    EXPECT_FALSE(m_list.ExportText((folder + "/missing/list.csv").c_str(), nullptr));
    // With the limit gone the same export succeeds and replaces the earlier content, so the
    // failures left nothing that blocks it.
    ASSERT_TRUE(m_list.ExportText(path.c_str(), nullptr));
    // Both headings with their comma make 11 characters, and the carriage return is the twelfth.
    EXPECT_EQ(ReadFile(path).substr(0, 12), "Head0,Head1\r");
    std::filesystem::remove_all(folder);
}

TEST(PadSpacesForHtml, ReplacesOnlyTheBlanksAtTheEnds)
{
    struct Case {
        const char* in;
        const char* out;
    };
    // Each blank at an end becomes one entity and inner blanks stay. A text of two blanks gives
    // two entities, not four, though both blanks lie at the start and at the end.
    for (const Case c : {Case{" a b ", "&nbsp;a b&nbsp;"}, Case{"  x", "&nbsp;&nbsp;x"},
                         Case{"plain", "plain"}, Case{"", ""}, Case{"  ", "&nbsp;&nbsp;"}}) {
        CString text = c.in;
        PadSpacesForHtml(text);
        EXPECT_EQ(std::string(text), c.out) << c.in;
    }
}

// ---- mouse and editing ----------------------------------------------------------------------------

TEST_F(ListCtrlExtTest, LeavingTheItemsPostsOneHotCellOfMinusOne)
{
    Columns(2);
    Rows(2);
    Mouse(WM_MOUSEMOVE, Cell(1, 1).CenterPoint());
    // The hot cell message is posted, so the log is read after the pump.
    PumpUntilIdle();
    ASSERT_FALSE(m_host.hot.empty());
    ASSERT_EQ(m_host.hot.back(), std::make_pair(1, 1));
    m_host.hot.clear();
    // All three points are below the rows. The first leaves the cell and is reported; the others
    // change nothing and must stay silent.
    Mouse(WM_MOUSEMOVE, CPoint(50, 200));
    Mouse(WM_MOUSEMOVE, CPoint(60, 205));
    Mouse(WM_MOUSEMOVE, CPoint(70, 210));
    PumpUntilIdle();
    EXPECT_EQ(m_host.hot, (std::vector<std::pair<int, int>>{{-1, -1}}));
}

TEST_F(ListCtrlExtTest, ParentAnsweringTheClickKeepsTheRowUnselected)
{
    Columns(2);
    Rows(2);
    m_host.swallowClicks = 1;
    const CPoint p = Cell(1, 0).CenterPoint();
    // The message is built by hand because the parent is asked in PreTranslateMessage, a step that
    // SendMessage would skip.
    MSG msg{};
    msg.hwnd = m_list.m_hWnd;
    msg.message = WM_LBUTTONDOWN;
    msg.wParam = MK_LBUTTON;
    msg.lParam = MAKELPARAM(p.x, p.y);
    // TRUE means the message is used up and not dispatched, so the control does not get to select
    // the row.
    EXPECT_TRUE(m_list.PreTranslateMessage(&msg));
    EXPECT_EQ(m_host.clicks, std::vector<int>{1});
    EXPECT_FALSE(m_list.IsItemSelected(1));
    m_host.swallowClicks = 0;
    // The same message with the parent answering 0 is let through for normal handling.
    EXPECT_FALSE(m_list.PreTranslateMessage(&msg));
}

TEST_F(ListCtrlExtTest, ReadOnlyAndDisabledCellsNeitherToggleNorEdit)
{
    Columns(3);
    Rows(1);
    m_list.SetCellCheck(0, 1, 0);
    m_list.SetCellCheckReadOnly(0, 1, TRUE);
    m_list.SetCellCheck(0, 2, 0);
    // This cell has a box and is editable, so being disabled is all that stops the click from
    // toggling or opening the editor.
    m_list.SetCellEnabled(0, 2, FALSE);
    m_list.SetCellEditable(0, 2, TRUE);
    for (int column : {1, 2}) {
        Mouse(WM_LBUTTONDOWN, Cell(0, column).CenterPoint());
        Mouse(WM_LBUTTONUP, Cell(0, column).CenterPoint());
        EXPECT_EQ(m_list.GetCellCheck(0, column), 0) << column;
    }
    EXPECT_FALSE(m_list.IsEditing());
    // The counter-check: with read-only lifted the same press takes the box from 0 to 1, so the
    // clicks above did hit it.
    m_list.SetCellCheckReadOnly(0, 1, FALSE);
    Mouse(WM_LBUTTONDOWN, Cell(0, 1).CenterPoint());
    EXPECT_EQ(m_list.GetCellCheck(0, 1), 1) << "an ordinary box toggles";
}

TEST_F(ListCtrlExtTest, SecondEditPostsTheFirstResultOnceAndIgnoresTheNextEndEdit)
{
    Columns(2);
    Rows(2);
    m_list.SetCellEditable(0, 1, TRUE);
    m_list.SetCellEditable(1, 1, TRUE);
    ASSERT_TRUE(m_list.BeginEdit(0, 1, Cell(0, 1)));
    ASSERT_NE(m_list.GetEditor(), nullptr);
    // The text is put into the open editor without ending the edit, so it reaches the parent only
    // if the switch to the next cell saves it.
    m_list.GetEditor()->SetWindowText("first");
    ASSERT_TRUE(m_list.BeginEdit(1, 1, Cell(1, 1)));
    // Hiding the editor for the switch loses its focus: that end-edit is the one ignored.
    PumpUntilIdle();
    EXPECT_TRUE(m_list.IsEditing()) << "the second edit stays open";
    // One entry, for the first cell: starting the second edit delivers the first result once and
    // does not report it again on the focus loss.
    ASSERT_EQ(m_host.edits, (std::vector<std::pair<int, int>>{{0, 1}}));
    EXPECT_EQ(m_host.editTexts[0], "first");
    m_host.SetFocus();
    PumpUntilIdle();
    EXPECT_FALSE(m_list.IsEditing()) << "a later focus loss ends the second edit";
    EXPECT_EQ(m_host.edits.size(), 2u);
}

TEST_F(ListCtrlExtTest, EmptyTipAnswerWithoutImageShowsNothing)
{
    Columns(2);
    Rows(1);
    m_list.EnableCellToolTips(TRUE);
    // The list looks up the cell under the real cursor when a tip is due, so the cursor is moved
    // there in screen coordinates.
    CPoint p = Cell(0, 1).CenterPoint();
    m_list.ClientToScreen(&p);
    SetCursorPos(p.x, p.y);
    m_host.tipText.clear();
    // Timer 101 is the delay before a tip. Sending its message by hand spares the wait.
    m_list.SendMessage(WM_TIMER, 101, 0);
    EXPECT_EQ(m_host.tipRequests, 1);
    // The parent gets a DC along with the request so that it can measure its text or picture.
    EXPECT_EQ(m_host.tipWithDC, 1);
    EXPECT_FALSE(m_list.GetCellTip().IsWindowVisible());
}

TEST_F(ListCtrlExtTest, CellTipShowsTheParentsTextOrImageUntilTheAutopop)
{
    Columns(2);
    Rows(2);
    m_list.EnableCellToolTips(TRUE);
    struct Case {
        const char* text;
        CSize image;
        const char* shown;
    };
    // With a picture and no text the tip carries a single blank instead of an empty string.
    for (const Case c : {Case{"Close 101.25", CSize(0, 0), "Close 101.25"}, Case{"", CSize(40, 30), " "}}) {
        m_host.tipText = c.text;
        m_host.tipImage = c.image;
        m_host.tipCells.clear();
        m_host.tipImages.clear();
        CPoint p = Cell(1, 1).CenterPoint();
        m_list.ClientToScreen(&p);
        SetCursorPos(p.x, p.y);
        m_list.SendMessage(WM_TIMER, 101, 0);
        ASSERT_EQ(m_host.tipCells, (std::vector<std::pair<int, int>>{{1, 1}})) << c.text;
        CToolTipCtrlExt& tip = m_list.GetCellTip();
        ASSERT_TRUE(tip.IsWindowVisible()) << c.text;
        EXPECT_EQ(std::string(tip.GetText()), c.shown);
        EXPECT_EQ(tip.m_bShowImage, c.image.cx > 0);
        // The tip's owner is the parent window, which is why the picture request reaches the
        // parent and not the list.
        EXPECT_EQ(tip.m_pOwner, &m_host);
        EXPECT_EQ(CWnd::GetCapture(), &m_list) << "the mouse is held while the tip shows";
        tip.Invalidate();
        tip.UpdateWindow();
        if (c.image.cx > 0) {
            ASSERT_FALSE(m_host.tipImages.empty()) << "the parent is asked to draw the image";
            EXPECT_EQ(m_host.tipImages.back(), std::make_pair(1, 1));
        } else {
            EXPECT_TRUE(m_host.tipImages.empty());
        }
        // Timer 100 ends the showing time; it is sent by hand as well.
        m_list.SendMessage(WM_TIMER, 100, 0);
        EXPECT_FALSE(tip.IsWindowVisible()) << "the autopop hides it";
        EXPECT_NE(CWnd::GetCapture(), &m_list);
        // The next move within the cell lifts the suppression and waits for the delay again.
        Mouse(WM_MOUSEMOVE, Cell(1, 1).CenterPoint() + CPoint(3, 0));
        m_list.SendMessage(WM_TIMER, 101, 0);
        // The log was cleared at the start of the round, so two entries are the first request and
        // the one after the autopop.
        EXPECT_EQ(m_host.tipCells.size(), 2u) << "a tip is asked for again after the autopop";
        EXPECT_TRUE(tip.IsWindowVisible());
        // Leaving the tip's cell hides it at once.
        Mouse(WM_MOUSEMOVE, Cell(0, c.image.cx > 0 ? 1 : 0).CenterPoint());
        // The first round leaves to cell 0,0 and the second to 0,1 right above the tip's cell, so
        // a change of row alone counts as leaving.
        EXPECT_FALSE(tip.IsWindowVisible()) << c.text;
        EXPECT_NE(CWnd::GetCapture(), &m_list);
    }
}

TEST_F(ListCtrlExtTest, HeadingDragNearTheRightEdgeScrollsOnePixelPerMove)
{
    Columns(4, 200);
    Rows(1);
    // The drag is started by a notification made up here, with the header's handle as sender, and
    // no real mouse drag is needed.
    NMHEADER begin{};
    begin.hdr.hwndFrom = m_list.GetHeaderCtrlExt()->m_hWnd;
    begin.hdr.code = HDN_BEGINDRAG;
    begin.iItem = 0;
    LRESULT result = 0;
    m_list.SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&begin));
    (void)result;
    // Four columns of 200 pixels are 800 wide in a list of 400, so there is room to scroll to the
    // right.
    const int before = ::GetScrollPos(m_list.m_hWnd, SB_HORZ);
    CRect client;
    m_list.GetClientRect(&client);
    // Each move near the right edge advances by one pixel, so the second move ends at before + 2
    // although the mouse went slightly to the left.
    Mouse(WM_MOUSEMOVE, CPoint(client.right - 3, 10));
    EXPECT_EQ(::GetScrollPos(m_list.m_hWnd, SB_HORZ), before + 1);
    Mouse(WM_MOUSEMOVE, CPoint(client.right - 4, 10));
    EXPECT_EQ(::GetScrollPos(m_list.m_hWnd, SB_HORZ), before + 2);
}

TEST_F(ListCtrlExtTest, ScrollingTellsTheParentOnlyWhenThePositionMoves)
{
    Columns(4, 200); // wider than the list
    Rows(30);        // longer than the list
    ASSERT_TRUE(m_list.SetCellCombo(0, 1, TRUE, CBS_DROPDOWNLIST, 80));
    CComboBoxExt* combo = m_list.GetCellCombo(0, 1);
    // The combo window is placed and shown by the cell's drawing, so a paint has to come before
    // the check.
    Paint();
    ASSERT_TRUE(combo->IsWindowVisible()) << "the drawing shows the combo on its cell";
    struct Step {
        UINT message;
        UINT code;
        int bar;     // the parent's wParam: 0 horizontal, 1 vertical
        bool posted; // whether the position moved
    };
    // The order matters: each bar moves away from its start and back, so the third step finds it
    // at the start and must post nothing.
    const Step steps[] = {
        {WM_VSCROLL, SB_LINEDOWN, 1, true},  {WM_VSCROLL, SB_LINEUP, 1, true},
        {WM_VSCROLL, SB_LINEUP, 1, false}, // already at the top
        {WM_HSCROLL, SB_LINERIGHT, 0, true}, {WM_HSCROLL, SB_LINELEFT, 0, true},
        {WM_HSCROLL, SB_LINELEFT, 0, false},
    };
    for (const Step& step : steps) {
        m_host.scrolls.clear();
        m_list.SendMessage(step.message, step.code, 0);
        PumpUntilIdle();
        const int position = ::GetScrollPos(m_list.m_hWnd, step.bar ? SB_VERT : SB_HORZ);
        if (step.posted) {
            // The parent gets the bar and the position after the move, the same one the scroll bar
            // reports now.
            EXPECT_EQ(m_host.scrolls, (std::vector<std::pair<int, int>>{{step.bar, position}}))
                << step.message << " " << step.code;
        } else {
            EXPECT_TRUE(m_host.scrolls.empty()) << step.message << " " << step.code;
        }
        if (step.message == WM_VSCROLL && step.code == SB_LINEDOWN) {
            EXPECT_GT(position, 0);
            EXPECT_FALSE(combo->IsWindowVisible()) << "vertical scrolling hides the cell combos";
        }
    }
}

TEST_F(ListCtrlExtTest, CompactComboTextFitsTheComboAndKeepsBothEnds)
{
    Columns(2, 200);
    Rows(1);
    ASSERT_TRUE(m_list.SetCellCombo(0, 1, TRUE, CBS_DROPDOWNLIST, 80));
    CComboBoxExt* combo = m_list.GetCellCombo(0, 1);
    // Too long for a column of 200 pixels, so the combo must shorten it.
    const CString path = "C:\\Investments\\Portfolios\\Retirement accounts\\2026\\Growth fund.zpf";
    combo->AddString("short");
    combo->AddString(path);
    combo->SetCompactText(TRUE);
    for (const int selected : {1, 0}) {
        combo->SetCurSel(selected);
        // Setting the selection from code sends no change notification, so the one a user's choice
        // would cause is sent by hand.
        m_list.SendMessage(WM_COMMAND, MAKEWPARAM(combo->GetDlgCtrlID(), CBN_SELCHANGE),
                           reinterpret_cast<LPARAM>(combo->m_hWnd));
        const std::string text(combo->GetSelectionText());
        CRect window;
        combo->GetWindowRect(&window);
        const HDC dc = ::GetDC(combo->m_hWnd);
        // The width has to be measured in the combo's own font. The old font is selected back
        // before the DC is released.
        const HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(combo->SendMessage(WM_GETFONT)));
        SIZE extent{};
        ::GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &extent);
        ::SelectObject(dc, old);
        ::ReleaseDC(combo->m_hWnd, dc);
        const int width = static_cast<int>(extent.cx);
        EXPECT_LE(width, window.Width()) << text;
        if (selected == 1) {
            EXPECT_NE(text, std::string(path)) << "shortened";
            // The drive and the file name remain readable, and the dots stand for the folders cut
            // out between them.
            EXPECT_EQ(text.substr(0, 3), "C:\\");
            EXPECT_TRUE(text.ends_with("Growth fund.zpf")) << text;
            EXPECT_NE(text.find("..."), std::string::npos) << text;
        } else {
            EXPECT_EQ(text, "short") << "a text that fits stays whole";
        }
    }
    combo->SetCompactText(FALSE);
    combo->SetCurSel(1);
    m_list.SendMessage(WM_COMMAND, MAKEWPARAM(combo->GetDlgCtrlID(), CBN_SELCHANGE),
                       reinterpret_cast<LPARAM>(combo->m_hWnd));
    // The path is selected now, yet the text is still the one kept from the last selection made
    // with compact text on.
    EXPECT_EQ(std::string(combo->GetSelectionText()), "short") << "without compact text nothing is kept";
}

TEST_F(ListCtrlExtTest, CellComboSelectionReachesTheParentUnchanged)
{
    Columns(2);
    Rows(1);
    ASSERT_TRUE(m_list.SetCellCombo(0, 1, TRUE, CBS_DROPDOWNLIST, 80));
    CComboBoxExt* combo = m_list.GetCellCombo(0, 1);
    ASSERT_NE(combo, nullptr);
    combo->AddString("one");
    combo->AddString("two");
    combo->SetCurSel(1);
    // What the combo box sends its parent when the user picks an item.
    m_list.SendMessage(WM_COMMAND, MAKEWPARAM(combo->GetDlgCtrlID(), CBN_SELCHANGE),
                       reinterpret_cast<LPARAM>(combo->m_hWnd));
    PumpUntilIdle();
    ASSERT_EQ(m_host.combos.size(), 1u);
    // The parent tells its cell combos apart by this identifier, not by the control id used in the
    // command.
    EXPECT_EQ(m_host.combos[0].first, combo->GetIdentifier());
    EXPECT_EQ(m_host.combos[0].second, 0);
}

TEST_F(ListCtrlExtTest, ASpannedCellDrawsItsBandAndTextOverTheRowsAboveIt)
{
    Columns(2, 150);
    Rows(3);
    m_list.SetItemText(0, 0, "");
    m_list.SetItemText(1, 0, "WWWW");
    m_list.SetItemText(2, 0, "");
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 2; ++column)
            m_list.SetCellBkColor(row, column, kWhite);
    // Two equal colours give an even band, so the probes can compare exact values.
    m_list.SetCellBkColors(1, 0, kBlue, kBlue);
    m_list.SetCellTextColor(1, 0, kRed);
    // The span counts upwards: 2 on row 1 covers row 1 and row 0 above it.
    m_list.GetCell(1, 0)->nRowSpan = 2;
    const CRect above = Cell(0, 0), own = Cell(1, 0);
    // The points lie close to the cells' left edges and check all four sides of the claim: the row
    // above and the own row are blue, the next column and the row below stay white.
    const auto probe = [&](const char* when) {
        EXPECT_EQ(Pixel(above.left + 2, above.top + 1), kBlue) << when << ": the band covers the row above";
        EXPECT_EQ(Pixel(own.left + 2, own.bottom - 1), kBlue) << when;
        EXPECT_EQ(Pixel(Cell(0, 1).left + 2, above.top + 1), kWhite) << when << ": only its own column";
        EXPECT_EQ(Pixel(Cell(2, 0).left + 2, Cell(2, 0).top + 1), kWhite) << when << ": not the row below";
    };
    qxtest::TextRecorder recorder;
    Paint();
    probe("painted");
    const QxTextOutRecord* text = FindText(recorder.records, "WWWW");
    ASSERT_NE(text, nullptr);
    // The layout rectangle starts above the own row and ends at its bottom, so the text is placed
    // within the height of both rows.
    EXPECT_LT(text->rect.top, own.top) << "the text is laid out in the spanned rectangle";
    EXPECT_EQ(text->rect.bottom, own.bottom);
    // Repainting the row above alone leaves the band whole.
    m_list.RedrawCell(0, 0);
    probe("after the row above was repainted");
    // -1 as the column invalidates the whole row.
    m_list.InvalidateItem(0, -1);
    m_list.UpdateWindow();
    probe("after the whole row above was repainted");
}

TEST_F(ListCtrlExtTest, ACellOfAHeadingBandRepaintedAloneRepaintsTheWholeBand)
{
    // A heading over rows 0 and 1 whose text runs on over both columns, as the summary lists have.
    Columns(2, 60);
    Rows(3);
    m_list.SetItemText(1, 0, "WWWWWWWWWWWW");
    for (int column = 0; column < 2; ++column) {
        m_list.SetCellBkColors(0, column, kBlue, kBlue);
        m_list.SetCellBkColors(1, column, kBlue, kBlue);
        // Both cells of row 1 span upwards, so the band is made of four cells, with its text in
        // cell 1,0 alone.
        m_list.GetCell(1, column)->nRowSpan = 2;
    }
    m_list.SetCellTextSpan(1, 0, TRUE);
    m_list.SetCellTextColor(1, 0, kRed);
    Paint();
    qxtest::TextRecorder recorder;
    const struct {
        int item, subItem;
    } parts[] = {{1, 1}, {0, 1}, {1, 0}, {0, 0}};
    for (const auto& part : parts) {
        SCOPED_TRACE(std::to_string(part.item) + "," + std::to_string(part.subItem));
        // Cleared in each round so that a text found afterwards comes from this redraw.
        recorder.records.clear();
        // RedrawCell paints at once, so the records can be read without a pump or an update.
        m_list.RedrawCell(part.item, part.subItem);
        const QxTextOutRecord* text = FindText(recorder.records, "WWWWWWWWWWWW");
        ASSERT_NE(text, nullptr) << "the band's text is drawn again with the part";
        EXPECT_GT(text->rect.right, Cell(1, 0).right) << "across the next column";
        EXPECT_LT(text->rect.top, Cell(1, 0).top) << "and over the row above";
    }
    // A plain cell repaints alone.
    recorder.records.clear();
    m_list.RedrawCell(2, 1);
    EXPECT_EQ(FindText(recorder.records, "WWWWWWWWWWWW"), nullptr);
}

// A dialog's colour scheme asks for its lists' headers right after creation. A list its dialog's
// template made and the dialog's data exchange took over by the window's own subclassing hands its
// header out then too, as one it made itself does; a list of another view has none.
TEST_F(ListCtrlExtTest, AListTakenOverByTheDialogsDataExchangeHandsOutItsHeader)
{
    const HWND handle = ::CreateWindowEx(0, "SysListView32", "", WS_CHILD | LVS_REPORT, 0, 0, 200, 100,
                                         m_host.m_hWnd, reinterpret_cast<HMENU>(301), nullptr, nullptr);
    ASSERT_NE(handle, nullptr);
    CListCtrlExt report;
    ASSERT_TRUE(static_cast<CWnd&>(report).SubclassWindow(handle));
    CHeaderCtrlExt* header = report.GetHeaderCtrlExt();
    ASSERT_NE(header, nullptr);
    // The object must wrap the very window that the control reports as its header.
    EXPECT_EQ(header->m_hWnd, reinterpret_cast<HWND>(report.SendMessage(LVM_GETHEADER)));
    // Asking again gives the same object, so a caller may keep the pointer while the list lives.
    EXPECT_EQ(report.GetHeaderCtrlExt(), header);
    report.DestroyWindow();

    CListCtrlExt icons;
    ASSERT_TRUE(icons.Create(WS_CHILD | LVS_ICON, CRect(0, 0, 200, 100), &m_host, 302));
    EXPECT_EQ(icons.GetHeaderCtrlExt(), nullptr);
    icons.DestroyWindow();
}

// A cell tip shows its balloon painted from its first showing: the tip's background inside its
// border and its text, also when it grows to fit its owner's picture (its first paints only set
// the tip up; its picture is redrawn into a bitmap replaced while the DC's state is saved).
TEST_F(ListCtrlExtTest, ACellTipPaintsItsBalloonAndText)
{
    Columns(2);
    Rows(2);
    m_list.EnableCellToolTips(TRUE);
    // The second size makes the tip grow for a picture. The parent draws nothing into it, so no
    // picture colours enter the counts.
    for (const CSize image : {CSize(0, 0), CSize(120, 60)}) {
        SCOPED_TRACE(image.cx);
        m_host.tipText = "Close 101.25";
        m_host.tipImage = image;
        CPoint p = Cell(1, 1).CenterPoint();
        m_list.ClientToScreen(&p);
        SetCursorPos(p.x, p.y);
        m_list.SendMessage(WM_TIMER, 101, 0);
        CToolTipCtrlExt& tip = m_list.GetCellTip();
        ASSERT_TRUE(tip.IsWindowVisible());
        // Lets the paints that are still pending finish before the picture is taken.
        PumpUntilIdle();
        CRect client;
        tip.GetClientRect(&client);
        EXPECT_GE(client.Width(), image.cx);
        const qxtest::WindowPicture picture = qxtest::Snapshot(tip.m_hWnd);
        int back = 0, dark = 0, total = 0;
        // Four pixels on each side are left out so that the border is not counted.
        for (int y = 4; y < client.Height() - 4; ++y)
            for (int x = 4; x < client.Width() - 4; ++x) {
                const COLORREF c = picture.at(x, y);
                ++total;
                back += c == GetSysColor(COLOR_INFOBK);
                // A channel sum below 200 of at most 765 is taken as dark, which catches the text
                // but not the balloon's background.
                dark += GetRValue(c) + GetGValue(c) + GetBValue(c) < 200;
            }
        EXPECT_GT(back, total / 2) << "the balloon's background";
        EXPECT_GT(dark, 5) << "its text";
        // The upper bound keeps a tip that was filled black from passing as one with text.
        EXPECT_LT(dark, total / 4);
        m_list.SendMessage(WM_TIMER, 100, 0); // the autopop
        // Moving to another cell after the autopop lets the next round start with a fresh tip on
        // cell 1,1.
        Mouse(WM_MOUSEMOVE, Cell(0, 0).CenterPoint());
    }
}

TEST_F(ListCtrlExtTest, AReaderOfTheListGetsTheTextsItsCellsShow)
{
    Columns(2, 100);
    Rows(1);
    auto read = [this](int sub) {
        // The old content shows up in the result if the list leaves the buffer untouched.
        char buffer[64] = "stale";
        LVITEM item{};
        item.iSubItem = sub;
        item.pszText = buffer;
        item.cchTextMax = sizeof buffer;
        const LRESULT n = m_list.SendMessage(LVM_GETITEMTEXTA, 0, reinterpret_cast<LPARAM>(&item));
        // The message returns the number of characters copied without the terminator, so it has to
        // match the string in the buffer.
        EXPECT_EQ(n, static_cast<LRESULT>(std::strlen(buffer)));
        return std::string(buffer);
    };
    m_list.SetItemText(0, 1, "own");
    EXPECT_EQ(read(0), "row0");
    EXPECT_EQ(read(1), "own");
    // In virtual mode the data window's answer is what the cell shows, and what is read.
    m_list.SetVirtualMode(TRUE, &m_host);
    m_host.answer = [](stListCellRequest& request, int) {
        // Answer 1 takes the text from the request, here a different one per column, so a mix-up
        // of columns would show.
        request.strText = request.nSubItem == 1 ? "51.95" : "TTRC";
        return LRESULT{1};
    };
    // The stored texts are emptied, so whatever is read next can come from the data window alone.
    m_list.SetItemText(0, 0, "");
    m_list.SetItemText(0, 1, "");
    EXPECT_EQ(read(0), "TTRC");
    EXPECT_EQ(read(1), "51.95");
    // A refusal must yield a terminated empty string and the length 0, not the previous text.
    m_host.answer = [](stListCellRequest&, int) { return LRESULT{0}; };
    EXPECT_EQ(read(1), "") << "a cell the data window refuses reads empty";
    m_list.SetVirtualMode(FALSE, nullptr);
}
