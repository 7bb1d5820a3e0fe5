/*
 * Drives CQXFrameWnd with window messages and checks the pixels, rectangles, texts and queued
 * commands that result. The fixture creates visible frames of 400 by 300, keeps their handles and
 * destroys the windows in TearDown. Its helpers force a non-client paint, read pixels in window
 * coordinates, make a frame inactive and click caption buttons, while the two derived classes
 * record calls that pixels cannot show. Order matters: changed settings may need the kept images
 * dropped before a repaint, and posted system commands have to be read before the queue is pumped.
 */
#include "uilib/QXFrameWnd.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "foundation/system/RegistryAccess.h"
#include "platform/core/tests/TempRegistry.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/ImageList.h"
#include "platform/gui/Surface.h"
#include "platform/gui/tests/OffscreenApplication.h"
#include "platform/module/ModuleState.h"
#include "uilib/ControlAppearance.h"
#include "uilib/CustToolBar.h"
#include "uilib/MenuExt.h"
#include "uilib/tests/BarsTestResource.h"

namespace {

// As a COLORREF this is 0xFE00FF, red being the lowest byte. It is the layered window's colour
// key, so a pixel of this colour belongs to a cut-off corner.
constexpr COLORREF kKey = RGB(255, 0, 254);
constexpr int kWidth = 400;
constexpr int kHeight = 300;

bool Near(COLORREF a, COLORREF b, int tolerance)
{
    return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance &&
           std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
           std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

// A frame that can show its caption as a gradient and notes what it is asked to shorten.
class TestFrame : public CQXFrameWnd {
public:
    TestFrame() : CQXFrameWnd(IDR_FRAME_POPUP, 0) {}
    BOOL UseGradientCaption() override { return gradient; }
    // Notes the width offered and leaves the shortening to the base class, so the painted text
    // stays the real one. An empty compactWidths means that no shortening was asked for.
    CString CompactCaptionText(CDC* dc, const CString& text, int width, UINT format) override
    {
        compactWidths.push_back(width);
        return CQXFrameWnd::CompactCaptionText(dc, text, width, format);
    }
    BOOL gradient = FALSE;
    std::vector<int> compactWidths;
};

// A bar that counts its non-client paints.
class CountingBar : public CCustToolBar {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_NCPAINT) ++ncPaints;
        return CCustToolBar::WindowProc(message, wParam, lParam);
    }
    int ncPaints = 0;
};

class QXFrameWndTest : public ::testing::Test {
protected:
    // Runs before the fixture's members are destroyed, so m_other has lost its window when its
    // destructor runs. The environment variable is cleared after each test, or frames made later
    // in the same process would count as remote.
    void TearDown() override
    {
        for (HWND w : m_windows)
            if (::IsWindow(w)) ::DestroyWindow(w);
        PumpUntilIdle();
        unsetenv("SSH_CONNECTION");
    }
    // Only the window handle is kept, so a test's pointer must not be used after TearDown. Pumping
    // lets creation and the first paint finish before a test changes or measures anything.
    TestFrame* Make(DWORD style = WS_OVERLAPPEDWINDOW, LPCSTR title = "T")
    {
        auto* frame = new TestFrame;
        EXPECT_TRUE(
            frame->Create(nullptr, title, style | WS_VISIBLE, CRect(100, 100, 100 + kWidth, 100 + kHeight)));
        m_windows.push_back(frame->m_hWnd);
        PumpUntilIdle();
        return frame;
    }
    static void Repaint(CQXFrameWnd* frame)
    {
        // A wParam of 1 stands for the whole window, so the complete frame is painted and not just
        // an invalid part.
        frame->SendMessage(WM_NCPAINT, 1, 0);
        PumpUntilIdle();
    }
    static COLORREF At(CQXFrameWnd* frame, int x, int y)
    {
        return QxWindowSurface(frame->m_hWnd)->Pixel(x, y);
    }
    // Goes through screen coordinates: a client area at screen (108, 140) in a window at (100,
    // 100) comes out with a left of 8 and a top of 40.
    static CRect ClientInWindow(CQXFrameWnd* frame)
    {
        CRect window, client;
        frame->GetWindowRect(&window);
        frame->GetClientRect(&client);
        frame->ClientToScreen(&client);
        client.OffsetRect(-window.left, -window.top);
        return client;
    }
    // Makes another window the foreground one, so that the frame can be inactive.
    void Deactivate(CQXFrameWnd* frame)
    {
        if (!m_other.m_hWnd) {
            m_other.CreateEx(0, nullptr, "other", WS_POPUP | WS_VISIBLE, 600, 600, 20, 20, nullptr, nullptr);
            m_windows.push_back(m_other.m_hWnd);
        }
        ::SetForegroundWindow(m_other.m_hWnd);
        frame->SendMessage(WM_NCACTIVATE, FALSE, 0);
        PumpUntilIdle();
    }
    // Takes the oldest waiting system command off the queue without carrying it out, or returns 0
    // when none waits. Successive calls read the commands in posting order. Call it before
    // PumpUntilIdle, which would dispatch them.
    static int SysCommand(HWND hwnd)
    {
        MSG msg{};
        return ::PeekMessage(&msg, hwnd, WM_SYSCOMMAND, WM_SYSCOMMAND, PM_REMOVE)
                   ? static_cast<int>(msg.wParam)
                   : 0;
    }
    // A press and release on a caption button, through the frame's own hit codes.
    static void ClickButton(CQXFrameWnd* frame, int index)
    {
        // The rectangle is relative to the window but the messages carry screen coordinates, hence
        // the added origin. Both messages say HTCAPTION, so the frame has to find the button from
        // the point itself.
        const CRect r = frame->m_CaptionButtons.GetRect(index);
        CRect window;
        frame->GetWindowRect(&window);
        const LPARAM at = MAKELPARAM(window.left + r.left + 5, window.top + r.top + 5);
        frame->SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, at);
        frame->SendMessage(WM_NCLBUTTONUP, HTCAPTION, at);
    }

    TempRegistry m_registry;
    CWnd m_other;
    std::vector<HWND> m_windows;
};

} // namespace

TEST_F(QXFrameWndTest, CreationTakesTheSystemMenuAndMakesALayeredWindowWithACloseButton)
{
    TestFrame* frame = Make();
    EXPECT_FALSE(frame->GetStyle() & WS_SYSMENU);
    EXPECT_TRUE(frame->GetExStyle() & WS_EX_LAYERED);
    COLORREF key = 0;
    BYTE alpha = 0;
    DWORD flags = 0;
    ASSERT_TRUE(::GetLayeredWindowAttributes(frame->m_hWnd, &key, &alpha, &flags));
    // The same colour as kKey, written as a raw COLORREF. The flags hold LWA_COLORKEY alone, so no
    // overall alpha applies.
    EXPECT_EQ(key, 0xFE00FFu);
    EXPECT_EQ(flags, LWA_COLORKEY);
    EXPECT_TRUE(frame->m_CaptionButtons.IsPresent(kCaptionClose));

    TestFrame* plain = Make(WS_OVERLAPPED | WS_CAPTION | WS_THICKFRAME);
    EXPECT_FALSE(plain->m_CaptionButtons.IsPresent(kCaptionClose)) << "no system menu, no close button";
}

TEST_F(QXFrameWndTest, TheFramePaintsKeyedCornersItsRingAndThePlainCaption)
{
    TestFrame* frame = Make();
    Repaint(frame);
    const CColorScheme& scheme = frame->m_ColorScheme;
    EXPECT_EQ(At(frame, 0, 0), kKey);
    EXPECT_EQ(At(frame, kWidth - 1, 0), kKey);
    EXPECT_EQ(At(frame, kWidth / 2, 0), scheme.Darkest) << "the border ring";
    EXPECT_EQ(At(frame, 0, kHeight / 2), scheme.Darkest);
    EXPECT_EQ(At(frame, kWidth / 2, 1), scheme.Darkest);
    // At x = 200 the sample falls on bare caption, right of the one-letter title and left of the
    // buttons.
    const int captionY = frame->m_rcCaption.top + 4;
    EXPECT_EQ(At(frame, 200, captionY), scheme.Dark) << "the active plain caption";

    Deactivate(frame);
    EXPECT_EQ(frame->m_nActiveState, 0);
    EXPECT_EQ(At(frame, 200, captionY), RGB(127, 127, 127)) << "inactive";
    EXPECT_EQ(At(frame, kWidth / 2, 0), scheme.Darkest) << "the ring keeps its colour";

    CRect window;
    frame->GetWindowRect(&window);
    frame->SendMessage(WM_NCMOUSEMOVE, HTCAPTION, MAKELPARAM(window.left + 200, window.top + 8));
    frame->SendMessage(WM_NCMOUSELEAVE, 0, 0);
    EXPECT_EQ(QxOutstandingWindowDCs(), 0) << "every window DC is handed back";
}

TEST_F(QXFrameWndTest, AGradientCaptionRunsBetweenItsTwoColours)
{
    TestFrame* frame = Make();
    frame->gradient = TRUE;
    // Without a title no text can cover the sampled points.
    frame->m_strTitle.Empty();
    // Make has already painted the plain caption, so the kept images must go before the gradient
    // can show.
    frame->DropCaches(TRUE);
    Repaint(frame);
    CRect box;
    frame->m_rgnInner.GetRgnBox(&box);
    const int w = box.Width(), h = box.Height();
    const CColorScheme& scheme = frame->m_ColorScheme;
    for (const POINT p : {POINT{box.left + 40, box.top + 3}, POINT{box.left + 250, box.top + 10}}) {
        // The share of Dark, which falls with the distance from the left and top edges; Lightest
        // makes up the rest. In a box of 400 by 300 the first point would give 1 - 40/1100 -
        // 3/700, about 0.96, and the second 1 - 250/1100 - 10/700, about 0.76.
        const double near = 1.0 - double(p.x - box.left) / (2 * w + h) - double(p.y - box.top) / (w + h);
        const auto mix = [&](int a, int b) { return static_cast<int>(a * near + b * (1 - near) + 0.5); };
        const COLORREF expected = RGB(mix(GetRValue(scheme.Dark), GetRValue(scheme.Lightest)),
                                      mix(GetGValue(scheme.Dark), GetGValue(scheme.Lightest)),
                                      mix(GetBValue(scheme.Dark), GetBValue(scheme.Lightest)));
        EXPECT_TRUE(Near(At(frame, p.x, p.y), expected, 6)) << p.x << "," << p.y;
    }
}

TEST_F(QXFrameWndTest, CaptionButtonsFollowTheTable)
{
    TestFrame* frame = Make();
    Repaint(frame);
    const CRect close = frame->m_CaptionButtons.GetRect(kCaptionClose);
    const CRect maximize = frame->m_CaptionButtons.GetRect(kCaptionMaximize);
    const CRect minimize = frame->m_CaptionButtons.GetRect(kCaptionMinimize);
    EXPECT_EQ(close.Width(), 48);
    EXPECT_EQ(maximize.Width(), 29);
    EXPECT_EQ(minimize.Width(), 29);
    // Neighbours share a column, so the three buttons take 48 + 29 + 29 - 2 = 104 pixels.
    EXPECT_EQ(maximize.right, close.left + 1) << "one pixel of overlap";
    EXPECT_EQ(minimize.right, maximize.left + 1);
    const int b = frame->m_nBorderWidth;
    // The gap on the right is half the corner radius plus the border: a radius of 24 and a border
    // of 4 would give 12 + 4 = 16 pixels.
    EXPECT_EQ(close.right, frame->m_rcCaption.right - (frame->m_nTopRadius / 2 + b));
    EXPECT_EQ(close.top, frame->m_rcCaption.top + b);
    EXPECT_EQ(close.Height(), frame->m_rcCaption.Height() * 60 / 100);

    TestFrame* alone = Make(WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME);
    Repaint(alone);
    EXPECT_EQ(alone->m_CaptionButtons.GetRect(kCaptionClose).Width(), 47);
    EXPECT_FALSE(alone->m_CaptionButtons.IsPresent(kCaptionMaximize));

    frame->ShowWindow(SW_MAXIMIZE);
    PumpUntilIdle();
    Repaint(frame);
    // Maximised, the corner radius no longer counts: the gap on the right is a fixed 4 pixels, and
    // the button sits 5 pixels lower than before.
    const CRect zoomed = frame->m_CaptionButtons.GetRect(kCaptionClose);
    EXPECT_EQ(zoomed.right, frame->m_rcCaption.right - 4);
    EXPECT_EQ(zoomed.top, frame->m_rcCaption.top + b + 5);
}

TEST_F(QXFrameWndTest, TheCaptionShowsTitleAndSuffix)
{
    const struct {
        const char* title;
        const char* suffix;
        const char* shown;
    } cases[] = {{"ZEVA", "", "ZEVA"}, {"", "Fund.zpf", "Fund.zpf"}, {"ZEVA", "Fund.zpf", "ZEVA - Fund.zpf"}};
    TestFrame* frame = Make();
    for (const auto& c : cases) {
        frame->m_strTitle = c.title;
        frame->m_strTitleSuffix = c.suffix;
        // A new recorder for each case keeps the previous title's texts from matching, and it has
        // to exist before the repaint.
        qxtest::TextRecorder texts;
        Repaint(frame);
        bool found = false;
        for (const QxTextOutRecord& r : texts.records)
            found = found || (r.text == c.shown && r.color == frame->m_ColorScheme.AccentOrLightest);
        EXPECT_TRUE(found) << c.shown;
    }
    EXPECT_TRUE(frame->compactWidths.empty());
}

TEST_F(QXFrameWndTest, ATitleWiderThanTheRoomIsShortened)
{
    TestFrame* frame = Make();
    frame->m_strTitle = "/home/analyst/portfolios/very/deeply/nested/folders/of/funds/and/more/Fund.zpf";
    qxtest::TextRecorder texts;
    Repaint(frame);
    ASSERT_FALSE(frame->compactWidths.empty());
    const int leftmost = frame->m_CaptionButtons.GetLeftmost();
    const int textLeft = frame->m_rcCaption.left + frame->m_nCaptionTextLeft;
    // The room ends 5 pixels before the leftmost button, whichever that is. With that button at
    // 290 and the text starting at 40, the width would be 290 - 5 - 40 = 245.
    EXPECT_EQ(frame->compactWidths.back(), frame->m_CaptionButtons.GetRect(leftmost).left - 5 - textLeft);
    bool shortened = false;
    for (const QxTextOutRecord& r : texts.records)
        shortened = shortened || r.text.Find("...") >= 0;
    EXPECT_TRUE(shortened);
}

TEST_F(QXFrameWndTest, FrameImagesAreKeptPerStateUntilTheSizeChanges)
{
    TestFrame* frame = Make();
    Repaint(frame);
    Deactivate(frame);
    const int built = frame->m_nFrameImageBuilds;
    EXPECT_NE(frame->m_pActiveFrameImage, nullptr);
    EXPECT_NE(frame->m_pInactiveFrameImage, nullptr);
    ::SetForegroundWindow(frame->m_hWnd);
    frame->SendMessage(WM_NCACTIVATE, TRUE, 0);
    Deactivate(frame);
    Repaint(frame);
    EXPECT_EQ(frame->m_nFrameImageBuilds, built) << "activation changes reuse both images";

    frame->SetWindowPos(nullptr, 0, 0, kWidth + 40, kHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    PumpUntilIdle();
    Repaint(frame);
    // The frame is inactive here, so the repaint at the new size rebuilds the inactive image
    // alone. The active one stays null, and the count grows by one rather than two.
    EXPECT_EQ(frame->m_pActiveFrameImage, nullptr) << "a new size drops both";
    EXPECT_EQ(frame->m_nFrameImageBuilds, built + 1);
    EXPECT_EQ(At(frame, kWidth + 39, 0), kKey);
}

TEST_F(QXFrameWndTest, ARemoteSessionHasSmallTopCornersSquareBottomOnesAndTheIconFurtherRight)
{
    // This frame is made and painted before the variable is set and the other one after it, so a
    // local and a remote frame exist side by side.
    TestFrame* local = Make();
    HICON icon = ::LoadIcon(AfxFindResourceHandle(), MAKEINTRESOURCE(IDI_TRAY_OWN));
    local->SetIcon(icon, FALSE);
    local->DropCaches(TRUE);
    Repaint(local);
    setenv("SSH_CONNECTION", "10.0.0.2 50000 10.0.0.1 22", 1);
    TestFrame* remote = Make();
    remote->SetIcon(icon, FALSE);
    remote->DropCaches(TRUE);
    Repaint(remote);
    EXPECT_EQ(remote->m_nTopRadius, 9);
    EXPECT_EQ(remote->m_nBottomRadius, 0);
    EXPECT_TRUE(remote->m_bRemoteSession);
    EXPECT_EQ(At(remote, 0, kHeight - 1), remote->m_crActiveBorder) << "square bottom corners";
    EXPECT_EQ(At(local, 0, kHeight - 1), kKey);
    EXPECT_EQ(At(remote, 2, 2), remote->m_crActiveBorder) << "a radius of 9 leaves (2, 2) on the ring";
    EXPECT_EQ(At(local, 2, 2), kKey);
    ASSERT_FALSE(remote->m_rcIcon.IsRectEmpty());
    // Whole-number division: the remote icon starts 4 + 5 = 9 pixels from the caption's left edge,
    // the local one 24 / 2 = 12.
    EXPECT_EQ(remote->m_rcIcon.left, remote->m_rcCaption.left + 9 / 2 + 5);
    EXPECT_EQ(local->m_rcIcon.left, local->m_rcCaption.left + 24 / 2);
    ::DestroyIcon(icon);
}

TEST_F(QXFrameWndTest, AWindowTooSmallForAFrameGetsTheBorderOnly)
{
    // The window is as large as in the other tests; what differs is the style, with neither
    // caption nor sizing border. No frame image is built, and the corners show the border colour
    // instead of the key.
    TestFrame* frame = Make(WS_POPUP | WS_BORDER);
    Repaint(frame);
    EXPECT_EQ(frame->m_nFrameImageBuilds, 0);
    EXPECT_EQ(At(frame, 0, 0), frame->m_crActiveBorder);
    EXPECT_EQ(At(frame, kWidth - 1, kHeight - 1), frame->m_crActiveBorder);
}

TEST_F(QXFrameWndTest, TheMenuBarIsDrawnInItsBandAboveTheClientArea)
{
    TestFrame* frame = Make();
    ASSERT_TRUE(frame->LoadMenuBar(IDR_FRAME_MENU));
    PumpUntilIdle();
    // The recorder has to exist before the repaint. The cursor is parked at (0, 0), outside the
    // frame at (100, 100), so no item is highlighted yet.
    qxtest::TextRecorder texts;
    ::SetCursorPos(0, 0);
    frame->DropCaches(TRUE);
    Repaint(frame);
    const CRect client = ClientInWindow(frame);
    EXPECT_EQ(frame->m_rcMenuBar.bottom, client.top);
    EXPECT_EQ(frame->m_rcMenuBar.Height(), 19);
    const QxTextOutRecord* file = nullptr;
    for (const QxTextOutRecord& r : texts.records)
        if (r.text == "File") file = &r;
    ASSERT_NE(file, nullptr);
    TMenuItemData* item = frame->m_pMenuBar->m_Items[0];
    ASSERT_NE(item, nullptr);
    const CRect r = item->rcBarItem;
    EXPECT_EQ(r.top, client.top - 19) << "items start at the band's top";
    EXPECT_EQ(r.left, client.left + frame->m_MenuStyle.BarItemMargins[0] - 2);

    // The item under the cursor is highlighted.
    const POINT probe{r.left + 3, r.top + r.Height() / 2};
    // Read before the cursor moves onto the item, as the reference for the same pixel after the
    // second paint.
    const COLORREF cold = At(frame, probe.x, probe.y);
    CRect window;
    frame->GetWindowRect(&window);
    ::SetCursorPos(window.left + r.CenterPoint().x, window.top + r.CenterPoint().y);
    Repaint(frame);
    EXPECT_NE(At(frame, probe.x, probe.y), cold);
    ::SetCursorPos(0, 0);
}

TEST_F(QXFrameWndTest, MaximiseInFullScreenLeavesFullScreen)
{
    TestFrame* frame = Make();
    Repaint(frame);
    frame->ShowWindow(SW_MAXIMIZE);
    PumpUntilIdle();
    Repaint(frame);
    frame->ToggleFullScreen();
    EXPECT_TRUE(frame->m_bFullScreen);
    // The mask covers WS_CAPTION (0xC00000) and WS_THICKFRAME (0x40000): full screen takes both
    // off, and leaving it puts both back.
    EXPECT_EQ(frame->GetStyle() & 0xC40000u, 0u);
    // Nothing is pumped after the toggle, so both posted commands are still waiting, restore first
    // and maximise second.
    EXPECT_EQ(SysCommand(frame->m_hWnd), SC_RESTORE);
    EXPECT_EQ(SysCommand(frame->m_hWnd), SC_MAXIMIZE);

    ClickButton(frame, kCaptionMaximize);
    EXPECT_FALSE(frame->m_bFullScreen);
    EXPECT_EQ(frame->GetStyle() & 0xC40000u, 0xC40000u);
    EXPECT_EQ(SysCommand(frame->m_hWnd), SC_RESTORE);
    EXPECT_EQ(SysCommand(frame->m_hWnd), SC_MAXIMIZE) << "it was maximised before";
    // Had the click also posted a maximise command of its own, it would show up here as a third
    // one.
    EXPECT_EQ(SysCommand(frame->m_hWnd), 0);
}

TEST_F(QXFrameWndTest, ButtonReleasesPostTheirCommands)
{
    TestFrame* frame = Make();
    Repaint(frame);
    ClickButton(frame, kCaptionMaximize);
    EXPECT_EQ(SysCommand(frame->m_hWnd), SC_MAXIMIZE);
    ClickButton(frame, kCaptionMinimize);
    EXPECT_EQ(SysCommand(frame->m_hWnd), SC_MINIMIZE);
    ClickButton(frame, kCaptionClose);
    // The close button marks the frame as closing and posts WM_CLOSE. Taking that message off the
    // queue below keeps the window in existence until TearDown.
    EXPECT_TRUE(frame->m_bClosing);
    MSG msg{};
    EXPECT_TRUE(::PeekMessage(&msg, frame->m_hWnd, WM_CLOSE, WM_CLOSE, PM_REMOVE));
}

TEST_F(QXFrameWndTest, SelectingACaptionIconOutOfRangeIsIgnored)
{
    TestFrame* frame = Make();
    HICON icons[2] = {::LoadIcon(AfxFindResourceHandle(), MAKEINTRESOURCE(IDI_TRAY_FIRST)),
                      ::LoadIcon(AfxFindResourceHandle(), MAKEINTRESOURCE(604))};
    frame->SetCaptionIcons(icons, 2);
    // Two icons make 0 and 1 the valid indexes. The 2 tried below is the first past the end and
    // has to leave both the index and the window's icon as they were.
    frame->SelectCaptionIcon(1, FALSE);
    EXPECT_EQ(frame->m_nCurrentIcon, 1);
    EXPECT_EQ(reinterpret_cast<HICON>(frame->SendMessage(WM_GETICON, ICON_SMALL, 0)), icons[1]);
    frame->SelectCaptionIcon(2, FALSE);
    EXPECT_EQ(frame->m_nCurrentIcon, 1);
    EXPECT_EQ(reinterpret_cast<HICON>(frame->SendMessage(WM_GETICON, ICON_SMALL, 0)), icons[1]);
    // The list is cleared before the icons are destroyed; an empty list sets the index to -1.
    frame->SetCaptionIcons(nullptr, 0);
    EXPECT_EQ(frame->m_nCurrentIcon, -1);
    for (HICON icon : icons)
        ::DestroyIcon(icon);
}

TEST_F(QXFrameWndTest, TheFramePopupShowsOnceAfterARightClickInTheFrame)
{
    TestFrame* frame = Make();
    int popups = 0;
    // The hook refers to a local counter, so it has to be removed before the test returns.
    QxSetModalHook([&](HWND) { ++popups; });
    CRect window;
    frame->GetWindowRect(&window);
    const LPARAM at = MAKELPARAM(window.left + 200, window.top + 10);
    frame->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(frame->m_hWnd), at);
    EXPECT_EQ(popups, 0) << "no right click in the frame: default processing";

    // The right press arms the popup for one context menu message: the next one opens the menu,
    // and the one after that does not, though both carry the same point.
    frame->SendMessage(WM_NCRBUTTONDOWN, HTCAPTION, at);
    frame->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(frame->m_hWnd), at);
    EXPECT_EQ(popups, 1);
    MSG msg{};
    EXPECT_TRUE(::PeekMessage(&msg, frame->m_hWnd, UM_MENUCLOSED, UM_MENUCLOSED, PM_REMOVE));
    frame->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(frame->m_hWnd), at);
    EXPECT_EQ(popups, 1) << "the right click is used up";
    QxSetModalHook({});
}

TEST_F(QXFrameWndTest, ANewColourSchemeRecoloursTheStatusBar)
{
    TestFrame* frame = Make();
    ASSERT_TRUE(frame->m_wndStatusBar.Create(frame));
    EXPECT_FALSE(frame->ApplyColorScheme()) << "nothing changed";
    CRegKeyExt reg(HKEY_CURRENT_USER);
    ASSERT_TRUE(reg.WriteDWORD(kControlsKey, "BaseColor", RGB(40, 120, 60), TRUE));
    EXPECT_TRUE(frame->ApplyColorScheme());
    const CColorScheme& scheme = frame->m_ColorScheme;
    EXPECT_EQ(frame->m_wndStatusBar.m_crBackground, scheme.Dark);
    EXPECT_EQ(frame->m_wndStatusBar.m_crPaneBackground, scheme.Light);
    EXPECT_EQ(frame->m_wndStatusBar.m_crPaneText, scheme.Accent);
    EXPECT_EQ(frame->m_crActiveBorder, scheme.Darkest);
    EXPECT_EQ(frame->m_MenuStyle.BarColor, scheme.Dark);
    // The ring shows the new colour without a DropCaches here, so applying a scheme also has to
    // retire the frame image drawn in the old colours.
    Repaint(frame);
    EXPECT_EQ(At(frame, kWidth / 2, 0), scheme.Darkest);
}

TEST_F(QXFrameWndTest, TheIdleMessageIsTheFramesOwn)
{
    TestFrame* frame = Make();
    ASSERT_TRUE(frame->m_wndStatusBar.Create(frame));
    // The call returns the previous text, which on a fresh frame is the default, and the status
    // bar's first pane takes the new one at once.
    EXPECT_EQ(frame->SetIdleMessage("Ready"), "No File Open");
    CString text;
    frame->GetMessageString(AFX_IDS_IDLEMESSAGE, text);
    EXPECT_EQ(text, "Ready");
    EXPECT_EQ(frame->m_wndStatusBar.GetPaneText(0), "Ready");
    frame->m_hResourceInstance = AfxFindResourceHandle();
    frame->GetMessageString(IDS_TEST_PROMPT, text);
    EXPECT_EQ(text, "Opens the test") << "other ids keep the framework's answer";
}

TEST_F(QXFrameWndTest, AMoveRepaintsBothBarsFramesWhenTheTimerFires)
{
    TestFrame* frame = Make();
    CountingBar first, second;
    ASSERT_TRUE(frame->CreateToolBar(&first, IDR_TEST_BAR, CBRS_TOP | WS_VISIBLE, nullptr, TRUE));
    ASSERT_TRUE(frame->CreateToolBar(&second, IDR_TEST_BAR, CBRS_TOP | WS_VISIBLE, nullptr, TRUE));
    EXPECT_TRUE(first.GetExStyle() & WS_EX_TRANSPARENT);
    EXPECT_EQ(first.m_nToolBarID, static_cast<UINT>(IDR_TEST_BAR)) << "a custom bar keeps its resource";
    frame->m_pRepaintBars[0] = &first;
    frame->m_pRepaintBars[1] = &second;
    // Paints caused by creating the bars are worked off first, so that the counters see only what
    // follows the move.
    PumpUntilIdle();
    first.ncPaints = second.ncPaints = 0;
    frame->SendMessage(WM_MOVE, 0, MAKELPARAM(120, 120));
    EXPECT_EQ(first.ncPaints, 0) << "only once the timer fires";
    // Sending the timer message replaces the wait. The counts are checked without pumping, so both
    // bars have to be repainted within this call.
    frame->SendMessage(WM_TIMER, CQXFrameWnd::kBarsTimer, 0);
    EXPECT_EQ(first.ncPaints, 1);
    EXPECT_EQ(second.ncPaints, 1);
    // The bars are locals and the frame lives on until TearDown, so its pointers are cleared and
    // the bar windows destroyed while the objects still exist.
    frame->m_pRepaintBars[0] = frame->m_pRepaintBars[1] = nullptr;
    first.DestroyWindow();
    second.DestroyWindow();
}

TEST_F(QXFrameWndTest, TheMenuBarCanBeHiddenAndShownAgain)
{
    TestFrame* frame = Make();
    ASSERT_TRUE(frame->LoadMenuBar(IDR_FRAME_MENU));
    EXPECT_EQ(::GetMenu(frame->m_hWnd), frame->m_pMenuBar->m_hMenu);
    const int withMenu = ClientInWindow(frame).top;
    // Hiding detaches the menu from the window but keeps m_pMenuBar, so the second toggle can put
    // the same handle back and the client area returns to its old top.
    frame->ToggleMenuBar();
    EXPECT_FALSE(frame->m_bMenuBarVisible);
    EXPECT_EQ(::GetMenu(frame->m_hWnd), nullptr);
    EXPECT_LT(ClientInWindow(frame).top, withMenu);
    frame->ToggleMenuBar();
    EXPECT_EQ(::GetMenu(frame->m_hWnd), frame->m_pMenuBar->m_hMenu);
    EXPECT_EQ(ClientInWindow(frame).top, withMenu);
}

TEST_F(QXFrameWndTest, StatusPaneInfoKeepsTheIdAndOnRequestTheStyle)
{
    TestFrame* frame = Make();
    CCustStatusBar& bar = frame->m_wndStatusBar;
    ASSERT_TRUE(bar.Create(frame));
    const UINT panes[] = {ID_SEPARATOR, IDS_TEST_PROMPT};
    ASSERT_TRUE(bar.SetIndicators(panes, 2));
    bar.SetPaneInfo(1, IDS_TEST_PROMPT, SBPS_POPOUT, 50);
    // A style of -1 keeps the present one: the width goes from 50 to 120 while SBPS_POPOUT stays.
    // The second call passes a real style, which replaces it. The id is no argument, so the frame
    // has to carry it over from the pane.
    frame->SetStatusPaneInfo(1, 120, static_cast<UINT>(-1));
    UINT id = 0, style = 0;
    int width = 0;
    bar.GetPaneInfo(1, id, style, width);
    EXPECT_EQ(id, static_cast<UINT>(IDS_TEST_PROMPT));
    EXPECT_EQ(style, SBPS_POPOUT);
    EXPECT_EQ(width, 120);
    frame->SetStatusPaneInfo(1, 80, SBPS_OWNERDRAW);
    bar.GetPaneInfo(1, id, style, width);
    EXPECT_EQ(style, SBPS_OWNERDRAW);
    EXPECT_EQ(width, 80);
}
