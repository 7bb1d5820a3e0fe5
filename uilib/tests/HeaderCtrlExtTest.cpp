/*
 * Drives the extended header control through a real child window, because its records, tips,
 * colours and painting hang on window messages and item rectangles. Each test begins with three
 * headings of 100 pixels inside a 400 pixel header, and the column indexes and pixel positions in
 * the tests rest on that layout. The tests change a heading through the control's setters or
 * through plain header items, then read back the record kept for it, the tip answered for a point,
 * or the painted pixels.
 */
#include "uilib/HeaderCtrlExt.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/gui/Surface.h"
#include "platform/gui/SystemMetrics.h"
#include "platform/gui/Windows.h"
#include "platform/gui/tests/OffscreenApplication.h"

namespace {

class HeaderCtrlExtTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(
            m_host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 100, 100, 400, 100, nullptr, nullptr));
        ASSERT_TRUE(m_header.Create(WS_CHILD | WS_VISIBLE | HDS_HORZ, CRect(0, 0, 400, 24), &m_host, 7));
        for (int i = 0; i < 3; ++i)
            Insert(i, ("Col" + std::to_string(i)).c_str(), 100);
    }
    void TearDown() override
    {
        // The child goes before its host, since destroying the host would take the child window
        // with it. The pump then works off what is still queued, so that nothing left over reaches
        // the next test.
        m_header.DestroyWindow();
        m_host.DestroyWindow();
        PumpUntilIdle();
    }
    // Answers the index at which the control really put the heading, which can differ from the one
    // asked for: 100 with three headings gives 3.
    int Insert(int at, LPCSTR text, int width)
    {
        HDITEM item{};
        item.mask = HDI_TEXT | HDI_WIDTH | HDI_FORMAT;
        item.pszText = const_cast<LPSTR>(text);
        item.cxy = width;
        item.fmt = HDF_STRING | HDF_LEFT;
        return m_header.InsertItem(at, &item);
    }
    void SetWidth(int column, int width)
    {
        HDITEM item{};
        item.mask = HDI_WIDTH;
        item.cxy = width;
        m_header.SetItem(column, &item);
    }
    // The width the header's own font gives the text.
    int TextWidth(const CString& text)
    {
        LOGFONT lf{};
        m_header.GetLogFont(&lf);
        CFont font;
        font.CreateFontIndirect(&lf);
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        CFont* old = dc.SelectObject(&font);
        const int width = dc.GetTextExtent(text).cx;
        // The old font must go back into the device context before the new one is destroyed, as a
        // selected GDI object cannot be deleted properly.
        dc.SelectObject(old);
        return width;
    }

    CWnd m_host;
    CHeaderCtrlExt m_header;
};

} // namespace

TEST_F(HeaderCtrlExtTest, TextIsCutToEightyCharacters)
{
    const std::string hundred(100, 'x');
    // Text over the limit is not an error: the call succeeds with 100 characters and keeps the
    // first 80.
    ASSERT_TRUE(m_header.SetItemText(1, hundred.c_str()));
    EXPECT_EQ(std::string(m_header.GetItemText(1)), std::string(80, 'x'));
    // Index 9 has no heading, and the answer is an empty text.
    EXPECT_TRUE(m_header.GetItemText(9).IsEmpty());
}

TEST_F(HeaderCtrlExtTest, SortArrowSideIsClamped)
{
    struct Case {
        int side;
        int stored;
    };
    // Sides run from 0 to 2. 5 is stored as 2, -3 as 0, and 1 stays as it is; the call succeeds in
    // each case.
    for (const Case c : {Case{5, 2}, Case{-3, 0}, Case{1, 1}}) {
        ASSERT_TRUE(m_header.SetSortArrow(2, 1, c.side));
        EXPECT_EQ(m_header.GetItemRecord(2)->nImageSide, c.stored) << c.side;
    }
    EXPECT_EQ(m_header.GetItemCheck(2), 1);
    // With three headings index 3 is one past the last. Here the call is refused instead of
    // clamped, and the check value reads -1.
    EXPECT_FALSE(m_header.SetSortArrow(3, 1, 0));
    EXPECT_EQ(m_header.GetItemCheck(3), -1);
}

TEST_F(HeaderCtrlExtTest, RecordsFollowInsertAndDelete)
{
    m_header.SetFaceColor(0, RGB(1, 1, 1));
    m_header.SetFaceColor(2, RGB(3, 3, 3));
    // Position 100 is far past the end, so the heading is appended as number 3 and starts from the
    // default record, not from a neighbour's.
    ASSERT_EQ(Insert(100, "late", 50), 3);
    ASSERT_EQ(m_header.GetRecordCount(), 4);
    EXPECT_EQ(m_header.GetItemRecord(2)->crFace, RGB(3, 3, 3));
    EXPECT_EQ(m_header.GetItemRecord(3)->crFace, m_header.GetDefaultItem().crFace);
    // Headings after the deleted one move down by one and must take their records along: the
    // colour set on heading 2 is now found at 1.
    ASSERT_TRUE(m_header.DeleteItem(0));
    EXPECT_EQ(m_header.GetRecordCount(), 3);
    EXPECT_EQ(m_header.GetItemRecord(1)->crFace, RGB(3, 3, 3));
}

TEST_F(HeaderCtrlExtTest, TipOnlyForHeadingsTooNarrowForTheirText)
{
    ASSERT_TRUE(m_header.SetProperty(15, 1));
    const CString text = m_header.GetItemText(1);
    // The text needs its own width plus one gap on each side.
    const int needed = TextWidth(text) + 2 * m_header.GetGap();
    CRect rect;
    // This pair of widths pins the limit: one pixel more than needed gives no tip, while exactly
    // the needed width already counts as too narrow.
    SetWidth(1, needed + 1);
    m_header.GetItemRect(1, &rect);
    TOOLINFO tool{};
    EXPECT_EQ(m_header.OnToolHitTest(CPoint(rect.left + 3, 5), &tool), -1) << "the text fits";
    SetWidth(1, needed);
    m_header.GetItemRect(1, &rect);
    EXPECT_GE(m_header.OnToolHitTest(CPoint(rect.left + 4, 5), &tool), 0);
    EXPECT_EQ(tool.hwnd, m_header.m_hWnd);
    EXPECT_STREQ(tool.lpszText, "Col1");
    // The tip's rectangle starts at the point that was hit, not at the heading's left edge, and is
    // the text width plus 5 wide.
    EXPECT_EQ(tool.rect.left, rect.left + 4);
    EXPECT_EQ(tool.rect.right - tool.rect.left, TextWidth(text) + 5);
    EXPECT_EQ(m_header.OnToolHitTest(CPoint(390, 5), &tool), -1) << "past the headings";
}

TEST_F(HeaderCtrlExtTest, SystemColourChangeResetsEveryHeading)
{
    // One colour is set on a single heading and one without an index, so the message has to
    // overwrite both kinds with the system's colours.
    m_header.SetFaceColor(1, RGB(200, 0, 0));
    m_header.SetShadowColor(RGB(0, 200, 0));
    m_header.SendMessage(WM_SYSCOLORCHANGE);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(m_header.GetItemRecord(i)->crFace, GetSysColor(COLOR_BTNFACE));
        EXPECT_EQ(m_header.GetItemRecord(i)->crShadow, GetSysColor(COLOR_BTNSHADOW));
        EXPECT_EQ(m_header.GetItemRecord(i)->crHighlight, GetSysColor(COLOR_BTNHIGHLIGHT));
    }
    EXPECT_EQ(m_header.GetDefaultItem().crShadow, GetSysColor(COLOR_BTNSHADOW));
}

TEST_F(HeaderCtrlExtTest, PropertiesReachOneOrAllHeadings)
{
    EXPECT_FALSE(m_header.SetProperty(5, 1));
    // With a third argument the property goes to that heading alone. Without one, as with property
    // 11 below, the value also lands in the default item, which later headings start from.
    ASSERT_TRUE(m_header.SetProperty(8, RGB(0, 0, 180), 1));
    EXPECT_EQ(m_header.GetItemRecord(1)->crFace, RGB(0, 0, 180));
    EXPECT_NE(m_header.GetItemRecord(0)->crFace, RGB(0, 0, 180));
    ASSERT_TRUE(m_header.SetProperty(11, RGB(9, 9, 9)));
    EXPECT_EQ(m_header.GetItemRecord(2)->crText, RGB(9, 9, 9));
    EXPECT_EQ(m_header.GetDefaultItem().crText, RGB(9, 9, 9));
}

TEST_F(HeaderCtrlExtTest, PaintsEachHeadingsFaceAndAGradientFace)
{
    // The face without an index is set first and the headings' own faces after it, so that the
    // later, narrower calls decide what headings 1 and 2 show.
    m_header.SetFaceColor(RGB(10, 20, 30));
    m_header.SetFaceColor(1, RGB(200, 40, 40));
    m_header.SetGradient(2, TRUE);
    m_header.SetGradientColor(2, RGB(255, 255, 255));
    m_header.SetFaceColor(2, RGB(0, 0, 0));
    m_header.Invalidate();
    // Forces the paint now; Invalidate alone merely marks the area, and the surface read next
    // would lack the new colours.
    m_header.UpdateWindow();
    const auto surface = QxWindowSurface(m_header.m_hWnd);
    ASSERT_TRUE(surface);
    // Heading 1 covers x 100 to 199 and heading 2 covers 200 to 299, so 190 and 290 lie near their
    // right ends, away from the left-aligned text. 380 is beyond the last heading at 300.
    EXPECT_EQ(surface->Pixel(190, 20), RGB(200, 40, 40));
    EXPECT_EQ(surface->Pixel(380, 12), RGB(10, 20, 30)) << "past the headings";
    const COLORREF top = surface->Pixel(290, 2);
    const COLORREF bottom = surface->Pixel(290, 21);
    EXPECT_GT(GetRValue(top), GetRValue(bottom)) << "light at the top, dark at the bottom";
}
