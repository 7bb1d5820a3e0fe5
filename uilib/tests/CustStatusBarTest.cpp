/*
 * Paints a custom status bar in an offscreen parent window and checks pane widths, pane colours,
 * texts and images, and when a change reaches the control. Most tests call MakeBar for three
 * owner-drawn panes, change something, then update the window and pump messages so that the
 * painting is done before pixels or counters are read. The measuring font appears with the first
 * pane painted, so widths and text positions can be checked only after that.
 */
#include "uilib/CustStatusBar.h"

#include <gtest/gtest.h>

#include "platform/gui/Surface.h"
#include "platform/gui/SystemMetrics.h"
#include "platform/gui/tests/OffscreenApplication.h"
#include "uilib/Dib.h"
#include "uilib/tests/BarsTestResource.h"

namespace {

constexpr COLORREF kBarColour = RGB(30, 60, 90);
constexpr COLORREF kPaneColour = RGB(220, 230, 240);
constexpr COLORREF kTextColour = RGB(120, 0, 60);
constexpr COLORREF kStripGreen = RGB(0, 160, 0);
constexpr UINT kPanes[] = {ID_SEPARATOR, ID_SEPARATOR, ID_SEPARATOR};
constexpr int kPaneWidth = 100;

// Counts the panes it is asked to draw.
class CountingBar : public CCustStatusBar {
public:
    // The base class still does the drawing, because the pixel checks depend on it.
    void DrawItem(LPDRAWITEMSTRUCT item) override
    {
        ++draws;
        CCustStatusBar::DrawItem(item);
    }
    int draws = 0;
};

class CustStatusBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_parent.CreateEx(0, nullptr, "status", WS_POPUP | WS_VISIBLE, 40, 40, 400, 60, nullptr,
                                      nullptr));
    }
    void TearDown() override
    {
        // The bar is a child of the parent window, so it goes first; the pump then drains leftover
        // messages while both objects still exist.
        m_bar.DestroyWindow();
        m_parent.DestroyWindow();
        PumpUntilIdle();
    }
    // Three owner-drawn panes of 100 pixels in the bar's colours.
    void MakeBar()
    {
        ASSERT_TRUE(m_bar.Create(&m_parent));
        ASSERT_TRUE(m_bar.SetIndicators(kPanes, 3));
        for (int i = 0; i < 3; ++i)
            m_bar.SetPaneInfo(i, ID_SEPARATOR, SBPS_OWNERDRAW | SBPS_NOBORDERS, kPaneWidth);
        m_bar.MoveWindow(0, 0, 400, 24);
        m_bar.SetBackgroundColor(kBarColour);
        m_bar.SetPaneBkColor(kPaneColour);
        m_bar.SetPaneTextColor(kTextColour);
    }
    COLORREF At(int x, int y) const { return QxWindowSurface(m_bar.m_hWnd)->Pixel(x, y); }
    static int TextWidth(CFont* font, const CString& text)
    {
        // Only the font matters for the extent, so a tiny canvas is enough. The old font is
        // selected back before the canvas goes away.
        qxtest::MemoryCanvas canvas(4, 4);
        CDC* dc = CDC::FromHandle(canvas.dc());
        CFont* old = dc->SelectObject(font);
        const int cx = dc->GetTextExtent(text).cx;
        dc->SelectObject(old);
        return cx;
    }

    CWnd m_parent;
    CountingBar m_bar;
};

} // namespace

TEST_F(CustStatusBarTest, PaneWidthIsKnownOnlyAfterTheFirstPanePaint)
{
    MakeBar();
    m_bar.SetPaneMargins(0, 4, 5, 6, 5);
    // No pane has been painted yet, so there is no font to measure with and the answer is -1.
    EXPECT_EQ(m_bar.CalcPaneWidth(0, "Ready"), -1);
    m_bar.SetPaneText(0, "Ready");
    m_bar.UpdateWindow();
    PumpUntilIdle();
    ASSERT_NE(m_bar.m_pMeasuringFont, nullptr);
    const int text = TextWidth(m_bar.m_pMeasuringFont, "Ready");
    ASSERT_GT(text, 10);
    // The side margins 4 and 6 count toward the width. The two 5s passed with them are the
    // vertical margins, which the record still holds as 0 at the end of this test.
    EXPECT_EQ(m_bar.CalcPaneWidth(0, "Ready"), text + 4 + 6 + m_bar.m_cxLeftBorder)
        << "first pane: left border";
    EXPECT_EQ(m_bar.CalcPaneWidth(1, "Ready"), text) << "a middle pane: the text alone";
    m_bar.LoadImageStrip(IDB_PANE_STRIP);
    // The image adds its 16-pixel cell to the last pane, which also takes the right border.
    m_bar.SetPaneImage(2, 1);
    EXPECT_EQ(m_bar.CalcPaneWidth(2, "Ready"), text + m_bar.m_cxRightBorder + 16)
        << "last pane with an image";

    const TStatusPaneInfo* record = m_bar.GetPaneRecord(0);
    EXPECT_EQ(record->nTopMargin, 0);
    EXPECT_EQ(record->nBottomMargin, 0);
}

TEST_F(CustStatusBarTest, AnOwnerDrawnPaneShowsItsFillTextAndStripImageRightOfTheText)
{
    MakeBar();
    m_bar.LoadImageStrip(IDB_PANE_STRIP);
    ASSERT_NE(m_bar.m_pImageStrip, nullptr);
    m_bar.SetPaneImage(1, 1);
    m_bar.SetPaneText(1, "Quotes");
    // The recorder has to exist before the repaint, or the text output would not be captured.
    qxtest::TextRecorder texts;
    m_bar.Invalidate();
    m_bar.UpdateWindow();
    PumpUntilIdle();

    const QxTextOutRecord* drawn = nullptr;
    for (const QxTextOutRecord& r : texts.records)
        if (r.text == "Quotes") drawn = &r;
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->color, kTextColour);
    EXPECT_EQ(drawn->format & (DT_VCENTER | DT_SINGLELINE), static_cast<UINT>(DT_VCENTER | DT_SINGLELINE));

    CRect pane;
    m_bar.GetItemRect(1, &pane);
    EXPECT_EQ(At(pane.right - 3, pane.top + 3), kPaneColour);
    // The image cell starts 3 pixels after the text; the green image's block starts 2 into it.
    const int cell = drawn->rect.left + TextWidth(m_bar.m_pMeasuringFont, "Quotes") + 3;
    int firstGreen = -1;
    // The search goes row by row from the top and stops at the first green pixel, which gives the
    // left edge of the block in its topmost row.
    for (int y = pane.top; y < pane.bottom && firstGreen < 0; ++y)
        for (int x = pane.left; x < pane.right; ++x)
            if (At(x, y) == kStripGreen) {
                firstGreen = x;
                break;
            }
    EXPECT_EQ(firstGreen, cell + 2);
    EXPECT_NE(At(cell - 1, (pane.top + pane.bottom) / 2), RGB(200, 0, 0))
        << "the image before it stays hidden";
}

TEST_F(CustStatusBarTest, GapsBetweenPanesTakeTheBarColour)
{
    MakeBar();
    m_bar.Invalidate();
    m_bar.UpdateWindow();
    PumpUntilIdle();
    CRect first, second;
    m_bar.GetItemRect(0, &first);
    m_bar.GetItemRect(1, &second);
    ASSERT_LT(first.right, second.left);
    // A rectangle's right edge is exclusive, so first.right is already the first pixel of the gap.
    EXPECT_EQ(At(first.right, 10), kBarColour);
    EXPECT_EQ(At(0, 10), kBarColour) << "the left border";
    EXPECT_EQ(At(first.left + 2, 10), kPaneColour);
}

TEST_F(CustStatusBarTest, PaneTextsFollowTheFrameworksUpdateRule)
{
    MakeBar();
    m_bar.SetPaneText(0, "One");
    m_bar.UpdateWindow();
    PumpUntilIdle();
    m_bar.draws = 0;
    EXPECT_TRUE(m_bar.SetPaneText(0, "One"));
    m_bar.UpdateWindow();
    PumpUntilIdle();
    EXPECT_EQ(m_bar.draws, 0) << "the same text again repaints nothing";

    // With FALSE the text is stored but not sent, and the pane stays marked for an update. The
    // next call brings the same text, yet the mark makes it go out.
    EXPECT_TRUE(m_bar.SetPaneText(0, "Two", FALSE));
    EXPECT_TRUE(m_bar.SetPaneText(0, "Two"));
    m_bar.UpdateWindow();
    PumpUntilIdle();
    EXPECT_GT(m_bar.draws, 0) << "a pending update goes out even with the same text";

    // A plain pane, disabled: the control gets no text.
    m_bar.SetPaneInfo(2, ID_SEPARATOR, SBPS_DISABLED, kPaneWidth);
    EXPECT_TRUE(m_bar.SetPaneText(2, "Hidden"));
    // The low word of the answer is the text length; the high word holds the drawing type and is
    // left out.
    EXPECT_EQ(LOWORD(m_bar.SendMessage(SB_GETTEXTLENGTH, 2, 0)), 0);
    m_bar.SetPaneInfo(1, ID_SEPARATOR, SBPS_NORMAL, kPaneWidth);
    EXPECT_TRUE(m_bar.SetPaneText(1, "Shown"));
    EXPECT_EQ(LOWORD(m_bar.SendMessage(SB_GETTEXTLENGTH, 1, 0)), 5);
}

TEST_F(CustStatusBarTest, ThePaneColourAgainSendsNothingToTheControl)
{
    MakeBar();
    // This changes the colour in the control behind the bar's back. SB_SETBKCOLOR answers the
    // previous colour, so getting RGB(1, 2, 3) back below proves that the repeated pane colour was
    // not sent.
    m_bar.SendMessage(SB_SETBKCOLOR, 0, RGB(1, 2, 3));
    EXPECT_EQ(m_bar.SetPaneBkColor(kPaneColour), kPaneColour);
    EXPECT_EQ(static_cast<COLORREF>(m_bar.SendMessage(SB_SETBKCOLOR, 0, RGB(1, 2, 3))), RGB(1, 2, 3));
    EXPECT_EQ(m_bar.SetPaneBkColor(RGB(9, 9, 9)), RGB(1, 2, 3))
        << "a new colour answers the control's previous one";
}

TEST_F(CustStatusBarTest, AMissingImageStripLeavesTextOnly)
{
    MakeBar();
    // No strip loads under this id, so the pointer stays null and the stored id becomes -1.
    // Choosing an image for a pane afterwards must still let the pane paint.
    m_bar.LoadImageStrip(4242);
    EXPECT_EQ(m_bar.m_pImageStrip, nullptr);
    EXPECT_EQ(m_bar.m_nImageStrip, static_cast<UINT>(-1));
    m_bar.SetPaneImage(0, 0);
    m_bar.SetPaneText(0, "Plain");
    m_bar.UpdateWindow();
    PumpUntilIdle();
    EXPECT_GT(m_bar.draws, 0);
}

TEST_F(CustStatusBarTest, TheNoGripFlagKeepsTheGripAwayAndTheParentsFrame)
{
    // A status bar gets a size grip when its parent has a sizing frame at creation, so the frame
    // is added before either bar is created.
    m_parent.ModifyStyle(0, WS_THICKFRAME);
    const auto gripPixel = [](CStatusBar& bar) {
        CRect client;
        bar.GetClientRect(&client);
        return QxWindowSurface(bar.m_hWnd)->Pixel(client.right - 3, client.bottom - 1);
    };
    CCustStatusBar gripped;
    ASSERT_TRUE(gripped.Create(&m_parent));
    gripped.MoveWindow(0, 30, 400, 24);
    // The flag has to be set before Create, as the grip is decided there.
    m_bar.m_bNoSizeGrip = TRUE;
    ASSERT_TRUE(m_bar.Create(&m_parent));
    m_bar.MoveWindow(0, 0, 400, 24);
    EXPECT_TRUE(m_parent.GetStyle() & WS_THICKFRAME) << "the parent gets its frame back";
    m_bar.SetBackgroundColor(kBarColour);
    gripped.SetBackgroundColor(kBarColour);
    m_bar.Invalidate();
    gripped.Invalidate();
    m_bar.UpdateWindow();
    gripped.UpdateWindow();
    PumpUntilIdle();
    EXPECT_EQ(gripPixel(m_bar), kBarColour);
    EXPECT_EQ(gripPixel(gripped), ::GetSysColor(COLOR_BTNSHADOW));
    // This bar is local to the test, so its window is destroyed before the object goes out of
    // scope.
    gripped.DestroyWindow();
}
