#include "uilib/ToolBarExt.h"

#include <gtest/gtest.h>

#include "platform/gui/Surface.h"
#include "platform/gui/SystemMetrics.h"
#include "platform/gui/tests/OffscreenApplication.h"
#include "uilib/tests/BarsTestResource.h"

namespace {

constexpr COLORREF kTeal = RGB(0, 128, 128);
constexpr COLORREF kPlum = RGB(142, 69, 133);
constexpr COLORREF kMark = RGB(1, 2, 3);

class ToolBarExtTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(
            m_parent.CreateEx(0, nullptr, "bars", WS_POPUP | WS_VISIBLE, 50, 50, 320, 80, nullptr, nullptr));
        ASSERT_TRUE(m_bar.CreateEx(&m_parent, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP,
                                   CRect(0, 0, 0, 0), 900));
        m_bar.MoveWindow(0, 0, 320, 30);
        PumpUntilIdle();
    }
    void TearDown() override
    {
        m_bar.DestroyWindow();
        m_parent.DestroyWindow();
        PumpUntilIdle();
    }
    // A pixel right of the buttons, where only the background shows.
    COLORREF Background() const { return QxWindowSurface(m_bar.m_hWnd)->Pixel(300, 15); }
    // Paints over the bar's background, as a stale picture would stand there.
    void Scribble()
    {
        const HDC dc = ::GetDC(m_bar.m_hWnd);
        CDC::FromHandle(dc)->FillSolidRect(280, 0, 40, 30, kMark);
        ::ReleaseDC(m_bar.m_hWnd, dc);
    }
    void Erase()
    {
        const HDC dc = ::GetDC(m_bar.m_hWnd);
        EXPECT_EQ(m_bar.SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0), 1);
        ::ReleaseDC(m_bar.m_hWnd, dc);
    }

    CWnd m_parent;
    CToolBarExt m_bar;
};

} // namespace

TEST_F(ToolBarExtTest, ABackgroundChangePaintsOnce)
{
    EXPECT_EQ(m_bar.SetBkColor(kTeal), ::GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(Background(), kTeal);
    EXPECT_FALSE(m_bar.m_bErasePending);
    Scribble();
    Erase(); // nothing changed since: the background is left alone
    EXPECT_EQ(Background(), kMark);
    EXPECT_EQ(m_bar.SetBkColor(kTeal), kTeal); // the same colour repaints nothing
    EXPECT_EQ(Background(), kMark);
    EXPECT_EQ(m_bar.SetBkColor(kPlum), kTeal);
    EXPECT_EQ(Background(), kPlum);
    Scribble();
    ASSERT_TRUE(m_bar.LoadToolBar(IDR_TEST_BAR)); // loading asks for one erase again
    EXPECT_TRUE(m_bar.m_bErasePending);
    Erase();
    EXPECT_EQ(Background(), kPlum);
    Scribble();
    Erase();
    EXPECT_EQ(Background(), kMark);
}

TEST_F(ToolBarExtTest, ButtonsAndSizesFromTheResource)
{
    ASSERT_TRUE(m_bar.LoadToolBar(IDR_TEST_BAR));
    EXPECT_EQ(m_bar.GetCount(), 4);
    EXPECT_EQ(m_bar.GetItemID(2), static_cast<UINT>(ID_BAR_TWO));
    CRect first;
    m_bar.GetItemRect(0, &first);
    EXPECT_EQ(first.Width(), 16 + 7);
    EXPECT_EQ(first.Height(), 15 + 7);
    EXPECT_EQ(m_bar.m_lpszImageWell, MAKEINTRESOURCE(IDR_TEST_BAR));

    // Without a bitmap of its name the buttons are set, but the load fails.
    EXPECT_EQ(m_bar.LoadToolBar(IDR_TEST_BAR_NO_BITMAP), FALSE);
    EXPECT_EQ(m_bar.GetCount(), 2);
    EXPECT_EQ(m_bar.LoadToolBar(12345), FALSE);
    EXPECT_EQ(m_bar.GetCount(), 2);
}
