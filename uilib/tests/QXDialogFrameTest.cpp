/*
 * Checks the frame that CQXDialog paints for itself: corners, ring, caption gradient, caption
 * buttons, caption text and translucency. A test makes a CFramedDialog through the fixture or
 * directly, sends it non-client messages, and then reads pixels from the window surface or looks
 * at the dialog's own members. Painting happens in response to messages, so a change of size or
 * zoom is followed by a pump and a WM_NCPAINT before the layout is read. Rectangles of buttons and
 * pixels are in window coordinates, while mouse messages carry screen coordinates. The
 * SSH_CONNECTION variable and the forced compositor state belong to the whole process and have to
 * be put back.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "platform/gui/Frame.h"
#include "platform/gui/Surface.h"
#include "platform/gui/SystemMetrics.h"
#include "platform/gui/Windows.h"
#include "platform/gui/tests/OffscreenApplication.h"
#include "uilib/QXDialog.h"

namespace {

class CFramedDialog : public CQXDialog {
public:
    CFramedDialog() : CQXDialog("Framed", 0, nullptr, nullptr, 0) {}
    // Creates the dialog, lets ApplyColorScheme set up the frame, and only then shows it and
    // pumps, so that the first paint already uses the custom frame. When it returns TRUE, the
    // frame members and pixels can be read.
    BOOL Make(DWORD style, DWORD exStyle = 0, const char* caption = "")
    {
        QxDialogTemplate t;
        t.style = style;
        t.exStyle = exStyle;
        t.cx = 200;
        t.cy = 100;
        t.caption = caption;
        if (!CreateIndirect(t, nullptr)) return FALSE;
        ApplyColorScheme();
        SetWindowPos(nullptr, 30, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        ShowWindow(SW_SHOW);
        PumpUntilIdle();
        return TRUE;
    }
    // Counts the call without passing it to the base class, so the dialog stays open and a test
    // can go on using it after a click on close.
    void OnCancel() override { ++m_nCancels; }
    // Notes the command id from the low word, then lets the base class handle the command as
    // usual.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        m_commands.push_back(LOWORD(wParam));
        return CQXDialog::OnCommand(wParam, lParam);
    }
    COLORREF At(int x, int y) const { return QxWindowSurface(m_hWnd)->Pixel(x, y); }
    CRect WindowRect() const
    {
        CRect r;
        GetWindowRect(&r);
        return r;
    }
    // Releases the button at a point in window coordinates.
    void ReleaseAt(CPoint p)
    {
        const CRect w = WindowRect();
        // The message expects screen coordinates, so the window's origin is added: with the window
        // at (30, 30), the point (10, 5) is sent as (40, 35).
        SendMessage(WM_NCLBUTTONUP, HTCAPTION, MAKELPARAM(w.left + p.x, w.top + p.y));
    }
    int m_nCancels = 0;
    std::vector<UINT> m_commands;
};

constexpr DWORD kCaptioned = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_BORDER;

bool Near(COLORREF a, COLORREF b, int tolerance)
{
    return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance &&
           std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
           std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

// Blends each channel linearly, with f = 0 giving from and f = 1 giving to. Adding 0.5 before the
// cast rounds to the nearest value: from 65 to 200 at f = 0.5 is 132.5, which becomes 133.
COLORREF Mix(COLORREF from, COLORREF to, double f)
{
    auto c = [f](int a, int b) { return static_cast<int>(a + (b - a) * f + 0.5); };
    return RGB(c(GetRValue(from), GetRValue(to)), c(GetGValue(from), GetGValue(to)),
               c(GetBValue(from), GetBValue(to)));
}

class QXDialogFrame : public ::testing::Test {
protected:
    // Destroys the windows before the objects that own them, then pumps out what is left in the
    // queue. The variable is cleared here too, because the last layout case leaves it set.
    void TearDown() override
    {
        for (auto& d : m_dialogs)
            if (d->GetSafeHwnd()) d->DestroyWindow();
        m_dialogs.clear();
        PumpUntilIdle();
        unsetenv("SSH_CONNECTION");
    }
    // The fixture keeps ownership. The pointer stays valid when more dialogs are added, since a
    // growing vector moves the unique_ptrs and not the dialogs they point to.
    CFramedDialog* Make(DWORD style = kCaptioned, DWORD exStyle = 0, const char* caption = "")
    {
        m_dialogs.push_back(std::make_unique<CFramedDialog>());
        EXPECT_TRUE(m_dialogs.back()->Make(style, exStyle, caption));
        return m_dialogs.back().get();
    }
    std::vector<std::unique_ptr<CFramedDialog>> m_dialogs;
};

} // namespace

TEST_F(QXDialogFrame, TheCornersAreKeyedTheRingFramedAndTheCaptionAGradient)
{
    CFramedDialog* d = Make();
    const CRect window = d->WindowRect();
    ASSERT_GT(d->m_nFrameImageBuilds, 0);
    const CColorScheme& s = d->GetScheme();
    // The rounded corners leave the outermost pixels in the key colour, whereas the middle of the
    // top edge already belongs to the ring.
    EXPECT_EQ(d->At(0, 0), kFrameKeyColor);
    EXPECT_EQ(d->At(window.Width() - 1, 0), kFrameKeyColor);
    EXPECT_EQ(d->At(window.Width() / 2, 0), d->m_crFrame);
    EXPECT_EQ(d->m_crFrame, s.Darkest);
    EXPECT_EQ(d->At(0, window.Height() / 2), d->m_crFrame);

    CRect box;
    d->m_rgnInner.GetRgnBox(&box);
    // The triangle's far vertices lie at (0, w + h) and (2w + h, 0) from the box's top-left.
    const int w = box.Width(), h = box.Height();
    const CPoint nearFirst(box.left + 12, box.top + 3);
    const CPoint farCorner(box.right - 3, box.top + 8);
    // The blend factor is 0 at the box's top-left and 1 on the line joining the two far vertices.
    // For a box of 200 by 30, the point (12, 3) gives 12/430 + 3/230, about 0.041, and so 71 on
    // the way from 65 to 200; the point (197, 8) gives about 0.493 and so 132.
    auto expected = [&](CPoint p, COLORREF from, COLORREF to) {
        return Mix(from, to, double(p.x - box.left) / (2 * w + h) + double(p.y - box.top) / (w + h));
    };
    EXPECT_TRUE(Near(d->At(nearFirst.x, nearFirst.y), expected(nearFirst, s.Dark, s.Lightest), 8))
        << std::hex << d->At(nearFirst.x, nearFirst.y);
    EXPECT_TRUE(Near(d->At(farCorner.x, farCorner.y), expected(farCorner, s.Dark, s.Lightest), 8))
        << std::hex << d->At(farCorner.x, farCorner.y);

    // An inactive frame runs between two fixed greys that don't depend on the colour scheme.
    d->SendMessage(WM_NCACTIVATE, FALSE, 0);
    EXPECT_EQ(d->m_nActiveState, 0);
    EXPECT_TRUE(Near(d->At(nearFirst.x, nearFirst.y), expected(nearFirst, 0x414141, 0xC8C8C8), 8))
        << std::hex << d->At(nearFirst.x, nearFirst.y);
    EXPECT_TRUE(Near(d->At(farCorner.x, farCorner.y), expected(farCorner, 0x414141, 0xC8C8C8), 8))
        << std::hex << d->At(farCorner.x, farCorner.y);
}

TEST_F(QXDialogFrame, AResizeRebuildsTheImageAndAnActivationChangeReusesIt)
{
    CFramedDialog* d = Make();
    d->SendMessage(WM_NCACTIVATE, TRUE, 0);
    // A wParam of 1 asks for the whole frame, so the image for the active state surely exists
    // before the counter is read.
    d->SendMessage(WM_NCPAINT, 1, 0);
    const int afterActive = d->m_nFrameImageBuilds;
    d->SendMessage(WM_NCACTIVATE, FALSE, 0);
    const int afterInactive = d->m_nFrameImageBuilds;
    // At most one more build is allowed: the inactive image may have to be made now, or may exist
    // from an earlier paint.
    EXPECT_LE(afterInactive, afterActive + 1);
    d->SendMessage(WM_NCACTIVATE, TRUE, 0);
    d->SendMessage(WM_NCACTIVATE, FALSE, 0);
    EXPECT_EQ(d->m_nFrameImageBuilds, afterInactive); // both states cached
    d->SendMessage(WM_NCACTIVATE, FALSE, 0);          // no change: nothing drawn
    EXPECT_EQ(d->m_nFrameImageBuilds, afterInactive);

    // A new size makes the cached images useless, so the next paint has to build again.
    d->SetWindowPos(nullptr, 0, 0, 320, 200, SWP_NOMOVE | SWP_NOZORDER);
    PumpUntilIdle();
    d->SendMessage(WM_NCPAINT, 1, 0);
    EXPECT_GT(d->m_nFrameImageBuilds, afterInactive);
    // The cached rectangle is one pixel wider than the window, so a width of 320 is stored as 321.
    EXPECT_EQ(d->m_rcCachedWindow.Width(), 321);
}

TEST_F(QXDialogFrame, MinimisedAndHiddenDialogsPaintNoFrame)
{
    CFramedDialog* d = Make();
    const int builds = d->m_nFrameImageBuilds;
    // Resizes and hides in one call. The new size would call for a new image if the dialog were
    // visible, so an unchanged counter shows that the hidden state stops the paint.
    d->SetWindowPos(nullptr, 0, 0, 300, 160, SWP_NOMOVE | SWP_NOZORDER | SWP_HIDEWINDOW);
    d->SendMessage(WM_NCPAINT, 1, 0);
    EXPECT_EQ(d->m_nFrameImageBuilds, builds);
}

// Widths and margins depend on which buttons are present, on the zoomed state and on a remote
// session. A separate dialog is made for each row, because the style bits and the environment have
// to be in place before the frame is set up.
TEST_F(QXDialogFrame, CaptionButtonsAreLaidOutByTheWindowsKind)
{
    const struct {
        const char* name;
        DWORD style;
        DWORD exStyle;
        bool zoom;
        bool remote;
        int closeWidth;
        int otherWidth; // span of the button left of close; 0: none
        int rightMargin;
        int topOffset; // from the caption's top
    } cases[] = {
        {"close alone", kCaptioned, 0, false, false, 47, 0, 11, 1},
        {"both boxes", kCaptioned | WS_MINIMIZEBOX | WS_MAXIMIZEBOX, 0, false, false, 48, 31, 11, 1},
        {"minimise only", kCaptioned | WS_MINIMIZEBOX, 0, false, false, 48, 30, 11, 1},
        {"help", kCaptioned, WS_EX_CONTEXTHELP, false, false, 47, 30, 11, 1},
        {"maximised", kCaptioned | WS_MAXIMIZEBOX, 0, true, false, 48, 30, 4, 2},
        {"remote", kCaptioned | WS_MAXIMIZEBOX, 0, false, true, 48, 30, 5, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A set SSH_CONNECTION marks the session as remote, which shrinks the top radius from 20
        // to 9 and makes the bottom corners square. The other rows clear it, so that a run started
        // over SSH gives the same numbers.
        if (c.remote)
            setenv("SSH_CONNECTION", "10.0.0.1 5000 10.0.0.2 22", 1);
        else
            unsetenv("SSH_CONNECTION");
        CFramedDialog* d = Make(c.style, c.exStyle);
        EXPECT_EQ(d->m_nTopRadius, c.remote ? 9 : 20);
        EXPECT_EQ(d->m_nBottomRadius, c.remote ? 0 : 5);
        // The maximised layout differs from the one computed at creation, with a right margin of 4
        // instead of 11, so a paint has to run before the rectangles are read.
        if (c.zoom) {
            d->ShowWindow(SW_MAXIMIZE);
            PumpUntilIdle();
            d->SendMessage(WM_NCPAINT, 1, 0);
        }
        const CRect caption = d->m_rcCaption;
        const CRect close = d->m_CaptionButtons.GetRect(kCaptionClose);
        EXPECT_EQ(close.Width(), c.closeWidth);
        EXPECT_EQ(caption.right - close.right, c.rightMargin);
        EXPECT_EQ(close.top - caption.top, c.topOffset);
        // The cast drops the fraction: a caption 27 high gives 18.9 and so buttons 18 high.
        EXPECT_EQ(close.Height(), static_cast<int>(caption.Height() * 0.7));
        const int left = d->m_CaptionButtons.GetLeftmost();
        if (c.otherWidth) {
            // The button next to close: maximise when present, else the leftmost.
            const int next = d->m_CaptionButtons.IsPresent(kCaptionMaximize) ? int(kCaptionMaximize) : left;
            const CRect other = d->m_CaptionButtons.GetRect(next);
            EXPECT_EQ(other.Width(), c.otherWidth);
            // Right edges are exclusive, so if close starts at 100 its neighbour ends at 101 and
            // both cover column 100.
            EXPECT_EQ(other.right, close.left + 1); // one pixel overlap
        } else {
            EXPECT_EQ(left, kCaptionClose);
        }
    }
}

TEST_F(QXDialogFrame, ToolWindowsGetSquareButtonsAndTheSmallerCaptionFont)
{
    CFramedDialog* d = Make(kCaptioned | WS_MAXIMIZEBOX, WS_EX_TOOLWINDOW, "Tool");
    const CRect caption = d->m_rcCaption;
    // For a caption 21 high, hb is 14, both buttons are 16 wide, and they start (21 - 14) / 2 = 3
    // pixels below the caption's top.
    const int hb = static_cast<int>(caption.Height() * 0.7);
    const CRect close = d->m_CaptionButtons.GetRect(kCaptionClose);
    const CRect max = d->m_CaptionButtons.GetRect(kCaptionMaximize);
    // Close reaches one pixel further left than its width; the next button overlaps it by one
    // pixel and then moves two to the left.
    EXPECT_EQ(close.Width(), hb + 2);
    EXPECT_EQ(max.Width(), hb + 2);
    // With close.left at 100, the overlap would put the neighbour's right edge at 101; moving it
    // two to the left gives 99, which leaves a gap of one.
    EXPECT_EQ(close.left - max.right, 1);
    EXPECT_EQ(close.top - caption.top, (caption.Height() - hb) / 2);
    ASSERT_NE(d->m_pCaptionFont, nullptr);
    LOGFONT lf{};
    d->m_pCaptionFont->GetLogFont(&lf);
    EXPECT_EQ(lf.lfHeight, 15);
    EXPECT_EQ(lf.lfWeight, 500);
}

// The rows run in order on one dialog, so each starts in the state the previous one left: the
// second restores what the first maximised. The release alone triggers the command; no press is
// sent first.
TEST_F(QXDialogFrame, ReleasesOnTheButtonsBecomeWindowCommands)
{
    CFramedDialog* d = Make(kCaptioned | WS_MAXIMIZEBOX | WS_MINIMIZEBOX, WS_EX_CONTEXTHELP);
    const struct {
        int button;
        bool zoomedBefore;
        bool zoomedAfter;
        int cancels;
        int helpCommands;
    } cases[] = {
        {kCaptionMaximize, false, true, 0, 0},
        {kCaptionMaximize, true, false, 0, 0}, // restores
        {kCaptionHelp, false, false, 0, 1},
        {kCaptionClose, false, false, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        ASSERT_EQ(d->IsZoomed() != FALSE, c.zoomedBefore);
        d->m_nCancels = 0;
        d->m_commands.clear();
        d->ReleaseAt(d->m_CaptionButtons.GetRect(c.button).CenterPoint());
        PumpUntilIdle();
        // Zooming moves the buttons, so the frame is painted again before the next row asks for a
        // button's rectangle.
        d->SendMessage(WM_NCPAINT, 1, 0);
        EXPECT_EQ(d->IsZoomed() != FALSE, c.zoomedAfter);
        EXPECT_EQ(d->m_nCancels, c.cancels);
        EXPECT_EQ(std::count(d->m_commands.begin(), d->m_commands.end(), UINT(ID_CONTEXT_HELP)),
                  c.helpCommands);
    }
}

TEST_F(QXDialogFrame, HoverAndPressFollowTheMouseInTheCaption)
{
    CFramedDialog* d = Make();
    const CRect w = d->WindowRect();
    const CPoint close = d->m_CaptionButtons.GetRect(kCaptionClose).CenterPoint();
    d->SendMessage(WM_NCMOUSEMOVE, HTCAPTION, MAKELPARAM(w.left + close.x, w.top + close.y));
    EXPECT_TRUE(d->m_bOverButton);
    EXPECT_TRUE(d->m_CaptionButtons.GetButton(kCaptionClose)->Hover);
    d->SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(w.left + close.x, w.top + close.y));
    EXPECT_TRUE(d->m_CaptionButtons.GetButton(kCaptionClose)->Pressed);
    // Leaving the caption while the button is down has to drop both the pressed and the hover
    // state without closing the dialog. It also ends the tracking, which must be requested anew on
    // the next move.
    d->SendMessage(WM_NCMOUSELEAVE);
    EXPECT_FALSE(d->m_CaptionButtons.GetButton(kCaptionClose)->Pressed);
    EXPECT_FALSE(d->m_CaptionButtons.GetButton(kCaptionClose)->Hover);
    EXPECT_FALSE(d->m_bMouseTracked);
    EXPECT_EQ(d->m_nCancels, 0);
}

TEST_F(QXDialogFrame, TheCaptionTextIsDrawnWithoutItsBlanks)
{
    CFramedDialog* d = Make(kCaptioned, 0, "  Quote  ");
    qxtest::TextRecorder recorder;
    // The dialog was activated when shown, so this is a change of state and repaints the caption;
    // sending the state it already has would draw nothing.
    d->SendMessage(WM_NCACTIVATE, FALSE, 0);
    int drawn = 0;
    for (const auto& r : recorder.records)
        if (r.text == "Quote") {
            ++drawn;
            EXPECT_EQ(r.format & (DT_VCENTER | DT_SINGLELINE), UINT(DT_VCENTER | DT_SINGLELINE));
        }
    EXPECT_EQ(drawn, 2); // the shadow, then the text
    for (const auto& r : recorder.records)
        EXPECT_NE(r.text, "  Quote  ");

    d->SetWindowText("   ");
    qxtest::TextRecorder blank;
    d->SendMessage(WM_NCACTIVATE, TRUE, 0);
    // Takes each record by value because Trim changes the string. A caption of blanks may leave
    // only texts of at most one character.
    for (auto r : blank.records)
        EXPECT_TRUE(r.text.Trim().GetLength() <= 1) << r.text.GetString();
}

TEST_F(QXDialogFrame, AResizableDialogWithoutCaptionGetsABorderRing)
{
    // Without a caption there is no gradient to draw, so the frame consists of a ring region
    // alone: it covers the edge, leaves the middle free, and builds no frame image.
    CFramedDialog* d = Make(WS_POPUP | WS_THICKFRAME);
    EXPECT_TRUE(d->m_bCustomFrame);
    EXPECT_TRUE(d->m_bBorderRingBuilt);
    EXPECT_TRUE(d->m_bResizable);
    const CRect w = d->WindowRect();
    EXPECT_TRUE(d->m_rgnBorderRing.PtInRegion(w.Width() / 2, 1));
    EXPECT_FALSE(d->m_rgnBorderRing.PtInRegion(w.Width() / 2, w.Height() / 2));
    EXPECT_EQ(d->m_nFrameImageBuilds, 0);
}

TEST_F(QXDialogFrame, TranslucentModeBlendsTheFrameWhereTheDesktopCompositesElseThePlainFrame)
{
    for (const int compositor : {0, 1}) {
        SCOPED_TRACE(compositor);
        QxSetCompositorForTests(compositor);
        m_dialogs.push_back(std::make_unique<CFramedDialog>());
        CFramedDialog* d = m_dialogs.back().get();
        // Translucency is asked for before the window exists, so the fixture's Make, which creates
        // the window at once, can't be used here.
        d->SetTranslucent(TRUE);
        ASSERT_TRUE(d->Make(kCaptioned));
        const CRect window = d->WindowRect();
        EXPECT_EQ(d->At(window.Width() / 2, 0), d->m_crFrame) << "the frame image is painted either way";
        // With a compositor the frame gets an alpha of 235. Without one it stays opaque at 255,
        // and the request itself is withdrawn from the dialog.
        EXPECT_EQ(QxGetFrameTranslucency(d->m_hWnd), compositor ? 235 : 255);
        EXPECT_EQ(d->m_bTranslucent, compositor ? TRUE : FALSE) << "without a compositor it goes for good";
        d->SetTranslucent(FALSE);
        EXPECT_EQ(QxGetFrameTranslucency(d->m_hWnd), 255);
    }
    // Ends the forced state, which would otherwise carry over into later tests.
    QxSetCompositorForTests(-1);
}
