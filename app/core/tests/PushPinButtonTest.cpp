/*
 * Drives a push-pin button with synthetic mouse input and checks its image, its tracking state and
 * the click messages its parent gets. The fixture builds a parent that records clicks, a second
 * window that can take the capture, and the pin as a child of the parent. Mouse positions pass
 * through Screen, while the look is read from Drawn, which has the pin paint into a memory canvas.
 * After a click the tests pump messages before they read the recorded clicks, so a posted
 * notification counts as well as a sent one.
 */
#include "app/core/PushPinButton.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/gui/SystemMetrics.h"
#include "platform/gui/tests/OffscreenApplication.h"
#include "platform/gui/tests/WindowTestKit.h"

namespace {

// A point where the two images differ: the needle of the pinned pin, ground in the other.
constexpr POINT kNeedle{7, 12};
constexpr COLORREF kNeedleGrey = RGB(128, 128, 128);

class ClickWindow : public CWnd {
public:
    // Notes the message first and then hands it to the base, so the parent still treats it as an
    // ordinary window would.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == UM_PUSHPINCLICKED) clicks.push_back(wParam);
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<WPARAM> clicks;
};

class PushPinTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_parent.CreateEx(0, nullptr, "parent", WS_POPUP | WS_VISIBLE, 100, 100, 200, 100,
                                      nullptr, nullptr));
        ASSERT_TRUE(
            m_other.CreateEx(0, nullptr, "other", WS_POPUP | WS_VISIBLE, 400, 100, 50, 50, nullptr, nullptr));
        // The rectangle is 2 by 2, so the 16 by 16 client area the tests find can come only from
        // the button fitting itself to its image.
        ASSERT_TRUE(m_pin.Create(CRect(20, 10, 22, 12), &m_parent, 7));
        m_pin.ShowWindow(SW_SHOW);
        PumpUntilIdle();
    }
    void TearDown() override
    {
        // The pin is a child of m_parent and goes first, because destroying a parent window
        // destroys its children too.
        m_pin.DestroyWindow();
        m_other.DestroyWindow();
        m_parent.DestroyWindow();
        PumpUntilIdle();
    }
    POINT Screen(int x, int y)
    {
        POINT p{x, y};
        m_pin.ClientToScreen(&p);
        return p;
    }
    // What the pin draws now, on a canvas.
    COLORREF Drawn(POINT at)
    {
        // The canvas starts in a colour that no test expects, so a pixel the pin leaves unpainted
        // shows up as a failure.
        qxtest::MemoryCanvas canvas(16, 16, RGB(1, 2, 3));
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_BUTTON;
        dis.CtlID = 7;
        dis.hwndItem = m_pin.GetSafeHwnd();
        dis.hDC = canvas.dc();
        dis.rcItem = {0, 0, 16, 16};
        LRESULT result = 0;
        // Calls the handler directly with a hand-made draw request, so the picture shows the pin's
        // state at this moment without waiting for a paint message.
        EXPECT_TRUE(m_pin.OnChildNotify(WM_DRAWITEM, 7, reinterpret_cast<LPARAM>(&dis), &result));
        return canvas.at(at.x, at.y);
    }

    ClickWindow m_parent;
    CWnd m_other;
    CPushPinButton m_pin;
};

} // namespace

TEST_F(PushPinTest, TakesTheImageSizeAndATransparentGround)
{
    CRect r;
    m_pin.GetClientRect(&r);
    EXPECT_EQ(r.Width(), 16);
    EXPECT_EQ(r.Height(), 16);
    EXPECT_EQ(Drawn({0, 0}), GetSysColor(COLOR_BTNFACE)) << "the ground takes the button face";
    EXPECT_EQ(Drawn(kNeedle), GetSysColor(COLOR_BTNFACE)) << "unpinned";
    const qxtest::WindowPicture picture = qxtest::Snapshot(m_pin.GetSafeHwnd());
    EXPECT_EQ(picture.at(0, 0), qxtest::WindowPicture::kTransparent) << "keyed on the ground";
    EXPECT_NE(picture.at(4, 7), qxtest::WindowPicture::kTransparent) << "the pin's head";
}

TEST_F(PushPinTest, APressReleasedOutsideChangesNothing)
{
    qxtest::MouseDown(Screen(8, 8));
    EXPECT_TRUE(m_pin.IsTracking());
    // The client area is 16 wide, so x = 60 is outside. The pin stops being hot but keeps
    // tracking, which lets the later move to (9, 9) make it hot again.
    qxtest::MouseMove(Screen(60, 8));
    EXPECT_FALSE(m_pin.IsHot());
    EXPECT_NE(Drawn(kNeedle), kNeedleGrey);
    qxtest::MouseMove(Screen(9, 9));
    EXPECT_TRUE(m_pin.IsHot());
    EXPECT_EQ(Drawn(kNeedle), kNeedleGrey) << "back in while pressed shows the pinned image";
    qxtest::MouseMove(Screen(60, 8));
    qxtest::MouseUp(Screen(60, 8));
    PumpUntilIdle();
    EXPECT_FALSE(m_pin.IsTracking());
    EXPECT_FALSE(m_pin.IsPinned());
    EXPECT_TRUE(m_parent.clicks.empty());
    EXPECT_NE(Drawn(kNeedle), kNeedleGrey);
}

TEST_F(PushPinTest, AClickTogglesAndTellsTheParentWhichPin)
{
    CPushPinButton second; // another pin has another identifier
    EXPECT_NE(second.GetIdentifier(), m_pin.GetIdentifier());
    qxtest::Click(Screen(8, 8));
    PumpUntilIdle();
    EXPECT_TRUE(m_pin.IsPinned());
    EXPECT_EQ(m_parent.clicks, std::vector<WPARAM>{static_cast<WPARAM>(m_pin.GetIdentifier())});
    EXPECT_EQ(Drawn(kNeedle), kNeedleGrey);
    // The second click unpins and is reported too, so the parent gets one message per toggle, not
    // just one for pinning.
    qxtest::Click(Screen(8, 8));
    PumpUntilIdle();
    EXPECT_FALSE(m_pin.IsPinned());
    EXPECT_EQ(m_parent.clicks.size(), 2u);
}

TEST_F(PushPinTest, ACaptureTakenElsewhereEndsTracking)
{
    qxtest::MouseDown(Screen(8, 8));
    ASSERT_TRUE(m_pin.IsTracking());
    EXPECT_EQ(CWnd::GetCapture(), &m_pin);
    // Losing the capture must by itself end tracking, as no button release reaches the pin
    // afterwards.
    m_other.SetCapture();
    EXPECT_FALSE(m_pin.IsTracking());
    EXPECT_EQ(CWnd::GetCapture(), &m_other);
    // The release goes to the window that holds the capture now.
    qxtest::MouseUp(Screen(8, 8));
    // m_other still holds the capture here; it is given up so that it does not last beyond the
    // test.
    ReleaseCapture();
    PumpUntilIdle();
    EXPECT_FALSE(m_pin.IsPinned());
    EXPECT_TRUE(m_parent.clicks.empty());
}

TEST_F(PushPinTest, ACustomGroundAndBackToTheButtonFace)
{
    m_pin.SetBkColor(TRUE, RGB(0, 0x80, 0));
    EXPECT_EQ(Drawn({0, 0}), RGB(0, 0x80, 0));
    EXPECT_EQ(Drawn({15, 15}), RGB(0, 0x80, 0));
    // The same green is passed again, yet the button face returns: with FALSE the colour argument
    // has no effect.
    m_pin.SetBkColor(FALSE, RGB(0, 0x80, 0));
    EXPECT_EQ(Drawn({0, 0}), GetSysColor(COLOR_BTNFACE));
    CRect r;
    m_pin.GetClientRect(&r);
    EXPECT_EQ(r.Width(), 16) << "still fitted to the image";
}
