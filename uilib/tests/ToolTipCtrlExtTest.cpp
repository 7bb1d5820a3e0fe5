/*
 * Tests the tracked tool tip on a simulated screen of 800 x 600: how it sizes and places itself,
 * what it paints and what hides it. Most tests call the sizing and drawing steps directly on a
 * memory canvas and read the pixels back; two show the tip through AddTool, TrackPosition and
 * TrackActivate. The owner window answers the tip's image request, and its answer decides whether
 * the image area stays.
 */
#include "uilib/ToolTipCtrlExt.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/core/MessageMap.h"
#include "platform/gui/SystemMetrics.h"
#include "platform/gui/Windows.h"
#include "platform/gui/tests/OffscreenApplication.h"
#include "uilib/ColorScheme.h"

namespace {

constexpr COLORREF kBorder = RGB(0, 0, 160);
constexpr COLORREF kBack = RGB(255, 255, 200);

// The list that owns the tip: answers the image requests as told and keeps the last one.
class Owner : public CWnd {
public:
    // The request comes as a pointer in wParam. It is copied whole, so the test can read it after
    // the paint that sent it has returned. The result goes back to the tip, where 0 means that
    // nothing was drawn.
    LRESULT OnDrawTipImage(WPARAM wParam, LPARAM)
    {
        last = *reinterpret_cast<const stTipImageRequest*>(wParam);
        ++requests;
        return answer;
    }
    LRESULT answer = 0;
    int requests = 0;
    stTipImageRequest last{};
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(Owner, CWnd)
ON_MESSAGE(UM_DRAWTIPIMAGE, &Owner::OnDrawTipImage)
END_MESSAGE_MAP()

class ToolTipCtrlExtTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Fixed before any window exists, so the placement sums do not depend on the machine's
        // screen.
        QxSetSystemMetric(SM_CXSCREEN, 800);
        QxSetSystemMetric(SM_CYSCREEN, 600);
        ASSERT_TRUE(
            m_owner.CreateEx(0, nullptr, "list", WS_POPUP | WS_VISIBLE, 50, 50, 300, 200, nullptr, nullptr));
        m_tip = std::make_unique<CToolTipCtrlExt>();
        ASSERT_TRUE(m_tip->Create(WS_POPUP | WS_BORDER, &m_owner));
        // The tool is only filled in here; Show registers it. Tracking with absolute coordinates
        // puts the tip at the point given to TrackPosition, without a mouse.
        m_tool.cbSize = sizeof m_tool;
        m_tool.uFlags = TTF_TRACK | TTF_ABSOLUTE;
        m_tool.hwnd = m_owner.m_hWnd;
        m_tool.uId = 1;
        m_tool.lpszText = const_cast<LPSTR>("Close 101.25");
    }
    void TearDown() override
    {
        m_tip.reset();
        m_owner.DestroyWindow();
        PumpUntilIdle();
        QxResetSystemTables();
    }
    // Width and height that the border adds, both sides together. CalcTipSize answers window
    // sizes, so the expected values add this to the content.
    CSize Frame() const
    {
        CRect window, client;
        m_tip->GetWindowRect(&window);
        m_tip->GetClientRect(&client);
        return CSize(window.Width() - client.Width(), window.Height() - client.Height());
    }
    void WithImage(int width, int height)
    {
        m_tip->m_bShowImage = TRUE;
        m_tip->m_pOwner = &m_owner;
        m_tip->m_nImageWidth = width;
        m_tip->m_nImageHeight = height;
    }
    void Show()
    {
        // The tool has to be registered first, because TrackActivate finds it by its window and
        // id.
        ASSERT_TRUE(m_tip->AddTool(&m_tool));
        m_tip->TrackPosition(200, 200);
        m_tip->TrackActivate(TRUE, &m_tool);
        ASSERT_TRUE(m_tip->IsWindowVisible());
    }

    Owner m_owner;
    std::unique_ptr<CToolTipCtrlExt> m_tip;
    TOOLINFO m_tool{};
    qxtest::MemoryCanvas m_canvas{200, 200};
};

} // namespace

TEST_F(ToolTipCtrlExtTest, BlankTextAsksForTheImageTheMarginsAndTheFrame)
{
    const CSize frame = Frame();
    WithImage(40, 30);
    for (const char* text : {"", "  \t "}) {
        m_tip->SetText(text);
        BOOL changed = FALSE;
        const CSize size = m_tip->CalcTipSize(CDC::FromHandle(m_canvas.dc()), &changed);
        // Height is the image's 30 and two margins of 5, plus the frame; width is 40 and two
        // margins. The second text gives the same size and still reports a change, since
        // CalcTipSize only computes and leaves the window as it was.
        EXPECT_EQ(size.cy, 30 + 5 + 5 + frame.cy) << "'" << text << "'";
        EXPECT_EQ(size.cx, 5 + 5 + 40 + frame.cx);
        EXPECT_TRUE(changed);
    }
    // An image side below 3 does not count.
    WithImage(40, 2);
    // With an image height of 2 just the two margins of 5 remain. A null flag is allowed for
    // callers that do not need the change report.
    EXPECT_EQ(m_tip->CalcTipSize(CDC::FromHandle(m_canvas.dc()), nullptr).cy, 10 + frame.cy);
}

TEST_F(ToolTipCtrlExtTest, ALongTextThenAShortOneKeepsTheLargerSize)
{
    // The width of 120 is what the long text wraps to; FitAndShow keeps it and grows the height.
    m_tip->SetWindowPos(nullptr, 300, 200, 120, 20, SWP_NOZORDER | SWP_NOACTIVATE);
    CDC* dc = CDC::FromHandle(m_canvas.dc());
    m_tip->SetText("Close 101.25, volume 1,250,000, three alerts and a note about the dividend");
    m_tip->FitAndShow(dc);
    CRect large;
    m_tip->GetWindowRect(&large);
    EXPECT_EQ(large.Width(), 120);
    m_tip->EnsureFont();
    // Measures one line in the tip's own font, so the lower bound holds for whatever font the
    // machine supplies.
    CRect line(0, 0, 100, 0);
    const HGDIOBJ old = ::SelectObject(m_canvas.dc(), m_tip->m_pFonts[1]->GetSafeHandle());
    ::DrawText(m_canvas.dc(), "Up", 2, &line, DT_CALCRECT);
    ::SelectObject(m_canvas.dc(), old);
    EXPECT_GE(large.Height(), 5 + 10 + 2 * line.Height()) << "wrapped onto several lines";
    m_tip->SetText("Up");
    // Starts as TRUE, so the check below proves that CalcTipSize writes FALSE and does not just
    // leave the flag untouched.
    BOOL changed = TRUE;
    const CSize size = m_tip->CalcTipSize(dc, &changed);
    EXPECT_FALSE(changed);
    EXPECT_EQ(size, large.Size());
}

TEST_F(ToolTipCtrlExtTest, NearTheBottomRightCornerTheTipMovesLeftAndAbove)
{
    m_tip->SetWindowPos(nullptr, 700, 580, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE);
    WithImage(150, 60);
    m_tip->SetText("");
    CDC* dc = CDC::FromHandle(m_canvas.dc());
    const CSize size = m_tip->CalcTipSize(dc, nullptr);
    m_tip->FitAndShow(dc);
    CRect placed;
    m_tip->GetWindowRect(&placed);
    const int overflow = 700 + size.cx - 800;
    ASSERT_GT(overflow, 0);
    // The tip moves left by the overflow and 3 more, so its right edge is at 797. Vertically it is
    // not pushed up just enough but goes above its old top: the bottom edge lands at 580 - 32 =
    // 548.
    EXPECT_EQ(placed, CRect(CPoint(700 - overflow - 3, 580 - size.cy - 32), size));
    EXPECT_TRUE(m_tip->IsWindowVisible());
}

TEST_F(ToolTipCtrlExtTest, GradientRingsBlendFromTheBorderToTheBackground)
{
    m_tip->m_crBorder = kBorder;
    m_tip->m_crBack = kBack;
    m_tip->m_bRingGradient = TRUE;
    // Five steps make rings 0 to 4, ring i holding i / 4 of the background: ring 1 blends 0.25,
    // and ring 4 is already the plain background.
    m_tip->m_nGradientSteps = 5;
    const RECT r{0, 0, 60, 40};
    m_tip->DrawTip(CDC::FromHandle(m_canvas.dc()), r, r, FALSE);
    const struct {
        int x;
        COLORREF want;
    } probes[] = {
        {0, kBorder},
        {1, BlendColors(kBorder, kBack, 0.25)},
        {2, BlendColors(kBorder, kBack, 0.5)},
        {3, BlendColors(kBorder, kBack, 0.75)},
        {4, kBack},
        {30, kBack},
        {56, BlendColors(kBorder, kBack, 0.75)},
        {58, BlendColors(kBorder, kBack, 0.25)},
        {59, kBorder},
    };
    // Row 20 is halfway down the 40 pixels, so it crosses the left and right sides only. From the
    // right, x 59 is ring 0, 58 ring 1 and 56 ring 3.
    for (const auto& p : probes)
        EXPECT_EQ(m_canvas.at(p.x, 20), p.want) << "x " << p.x;
    EXPECT_EQ(m_canvas.at(30, 0), kBorder) << "the top edge";
    EXPECT_EQ(m_canvas.at(30, 39), kBorder) << "the bottom edge";
    EXPECT_EQ(m_canvas.at(0, 0), 0xFF00FFu) << "the corner shows the key colour";
}

TEST_F(ToolTipCtrlExtTest, AKeyHidesTheTipAtOnceAndAgainOnTheTimerAMouseMessagePasses)
{
    Show();
    MSG key{m_tip->m_hWnd, WM_KEYDOWN, 'A', 0, 0, {}};
    EXPECT_TRUE(m_tip->PreTranslateMessage(&key)) << "consumed";
    EXPECT_FALSE(m_tip->IsWindowVisible());
    m_tip->TrackActivate(TRUE, &m_tool);
    ASSERT_TRUE(m_tip->IsWindowVisible());
    // Sent by hand, so the test need not wait for the clock.
    m_tip->SendMessage(WM_TIMER, CToolTipCtrlExt::kHideTimer);
    EXPECT_FALSE(m_tip->IsWindowVisible()) << "the timer hides it again";
    // KillTimer fails for a timer that does not exist, which proves that the handler stopped it. A
    // timer left running would hide later tips as well.
    EXPECT_FALSE(m_tip->KillTimer(CToolTipCtrlExt::kHideTimer)) << "and stops";

    m_tip->TrackActivate(TRUE, &m_tool);
    MSG mouse{m_tip->m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(3, 3), 0, {}};
    EXPECT_FALSE(m_tip->PreTranslateMessage(&mouse));
    EXPECT_TRUE(m_tip->IsWindowVisible());
}

TEST_F(ToolTipCtrlExtTest, AnOwnerThatDrawsNothingLeavesATipWithoutAnImageArea)
{
    WithImage(40, 30);
    m_tip->m_nOwnerData[0] = 7;
    m_tip->m_nOwnerData[1] = 9;
    const RECT r{0, 0, 100, 80};
    m_owner.answer = 1;
    m_tip->DrawTip(CDC::FromHandle(m_canvas.dc()), r, r, TRUE);
    ASSERT_EQ(m_owner.requests, 1);
    // The 40 x 30 cell sits in the bottom left corner inside the margin of 5 and shrinks by 3 on
    // each side, giving 8, 48, 42, 72.
    EXPECT_EQ(CRect(m_owner.last.rcImage), CRect(5 + 3, 80 - 5 - 30 + 3, 5 + 40 - 3, 80 - 5 - 3));
    EXPECT_EQ(m_owner.last.nOwnerData[0], 7);
    EXPECT_EQ(m_owner.last.nOwnerData[1], 9);
    EXPECT_EQ(m_owner.last.pTip, m_tip.get());
    EXPECT_TRUE(m_tip->m_bShowImage);

    m_owner.answer = 0;
    // Same size as r but another origin, so the check of the window's place tells the two
    // arguments apart.
    const RECT screen{300, 300, 400, 380};
    m_tip->DrawTip(CDC::FromHandle(m_canvas.dc()), r, screen, TRUE);
    EXPECT_EQ(m_owner.requests, 2);
    EXPECT_FALSE(m_tip->m_bShowImage) << "the image area is off for the following paints";
    CRect placed;
    m_tip->GetWindowRect(&placed);
    EXPECT_EQ(placed, CRect(screen));
    EXPECT_TRUE(m_tip->IsWindowVisible());
}

TEST_F(ToolTipCtrlExtTest, AShownTipPaintsItsBalloon)
{
    m_tip->m_crBorder = kBorder;
    m_tip->m_crBack = kBack;
    m_tip->UpdateTipText(&m_tool);
    EXPECT_EQ(m_tip->GetText(), CString("Close 101.25"));
    Show();
    // The recorder has to exist before the paints whose text it collects.
    qxtest::TextRecorder text;
    for (int i = 0; i < 3; ++i) {
        m_tip->Invalidate();
        m_tip->UpdateWindow();
    }
    CDC* memory = &m_tip->m_MemDC;
    ASSERT_NE(memory->GetSafeHdc(), nullptr);
    CRect client;
    m_tip->GetClientRect(&client);
    // Reads the memory picture the tip keeps, not the window: the left edge at half height is
    // border, and row 2 in the middle is already inside it.
    EXPECT_EQ(memory->GetPixel(0, client.Height() / 2), kBorder);
    EXPECT_EQ(memory->GetPixel(client.Width() / 2, 2), kBack);
    bool drawn = false;
    for (const auto& r : text.records)
        drawn |= r.text == CString("Close 101.25");
    EXPECT_TRUE(drawn);
    EXPECT_TRUE(m_tip->IsPictureCurrent());
}
