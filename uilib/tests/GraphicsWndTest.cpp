/*
 * Drives the graphics window through painting, scrolling, its popup menu, printing and bitmap
 * saving, and compares the picture in its memory DC with what reaches the window. The picture and
 * its scroll range come from ResizeMemoryDC or from a painting call, so tests make one of these
 * before they read pixels. Modal dialogs and menus are answered by a hook that is set before the
 * blocking call and cleared after it. The print target and the busy-wait sleep are static, shared
 * by all graphics windows, so a test that replaces one puts the previous one back.
 */
#include "uilib/GraphicsWnd.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "foundation/net/SupportAddress.h"
#include "foundation/net/WebFetchlink.h"
#include "foundation/system/RegistryAccess.h"
#include "platform/core/File.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/MessageMap.h"
#include "platform/gui/CommonDialogs.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Surface.h"
#include "platform/gui/SystemMetrics.h"
#include "platform/gui/Windows.h"
#include "platform/gui/tests/OffscreenApplication.h"
#include "uilib/Dib.h"
#include "uilib/MenuExt.h"
#include "uilib/tests/UilibTestsResource.h"

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 160, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);

// Receives what a graphics window sends its notify window.
class CNotifyWnd : public CWnd {
public:
    // One prepare request. menuOpenYet copies the flag at the moment the message arrives, which
    // lets a test prove that preparing comes before opening.
    struct Prepared {
        CMenuExt* menu;
        LPARAM cookie;
        bool menuOpenYet;
    };
    std::vector<Prepared> prepared;
    std::vector<UINT> commands;
    // Set by a test's modal hook once the popup is up; this window only reads it.
    bool menuOpen = false;

protected:
    LRESULT OnPrepare(WPARAM wParam, LPARAM lParam)
    {
        prepared.push_back({reinterpret_cast<CMenuExt*>(wParam), lParam, menuOpen});
        return 0;
    }
    BOOL OnCommand(WPARAM wParam, LPARAM) override
    {
        // The low word of WM_COMMAND's wParam is the command id; the high word tells where the
        // command came from and is dropped.
        commands.push_back(LOWORD(wParam));
        return TRUE;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CNotifyWnd, CWnd)
ON_MESSAGE(UM_PREPAREPOPUPMENU, &CNotifyWnd::OnPrepare)
END_MESSAGE_MAP()

class GraphicsWnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fixed screen size and work area keep popup positions the same on every machine.
        // TearDown resets them.
        QxSetSystemMetric(SM_CXSCREEN, 1024);
        QxSetSystemMetric(SM_CYSCREEN, 768);
        QxSetWorkArea(RECT{0, 0, 1024, 768});
        ASSERT_TRUE(m_parent.CreateEx(0, nullptr, "Parent", WS_POPUP | WS_VISIBLE, 100, 100, 600, 400,
                                      nullptr, nullptr));
    }
    void TearDown() override
    {
        // The hook goes first: a test that stopped at a failed ASSERT may have left one that
        // captures its local variables, which no longer exist.
        QxSetModalHook({});
        // Children are destroyed before their parent, and a window without a handle is skipped.
        // The queue is then emptied before the system tables are reset.
        for (auto& w : m_windows)
            if (w->GetSafeHwnd()) w->DestroyWindow();
        m_parent.DestroyWindow();
        PumpUntilIdle();
        QxResetSystemTables();
    }
    // Creates a visible child of m_parent and keeps it in m_windows. The returned pointer is
    // borrowed: it stays valid when the vector grows, because only the owning pointers move, and
    // ends with the fixture.
    CGraphicsWnd* Make(int width, int height, double hScale = 1.0, int x = 10, int y = 10)
    {
        auto w = std::make_unique<CGraphicsWnd>(FALSE);
        // The width factor is set before creation, so any sizing done while the window is being
        // created already sees it.
        w->m_dHScale = hScale;
        EXPECT_TRUE(w->CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, x, y, width, height, m_parent.m_hWnd,
                                nullptr));
        m_windows.push_back(std::move(w));
        return m_windows.back().get();
    }
    static SIZE BitmapSize(const CGraphicsWnd* w)
    {
        BITMAP bm{};
        w->m_pBitmap->GetBitmap(&bm);
        return SIZE{bm.bmWidth, bm.bmHeight};
    }
    static COLORREF Screen(const CGraphicsWnd* w, int x, int y)
    {
        // Reads what has reached the window, as opposed to m_MemDC, which holds the picture. The
        // two differ until the picture is copied.
        return QxWindowSurface(w->m_hWnd)->Pixel(x, y);
    }
    static void Repaint(CGraphicsWnd* w)
    {
        w->Invalidate(FALSE);
        // UpdateWindow delivers the paint at once instead of leaving it to the message loop, so a
        // test can read pixels on the next line.
        w->UpdateWindow();
    }
    static std::string TempPath(const char* name)
    {
        // An unset or empty TMPDIR falls back to /tmp, and the process id keeps parallel runs from
        // sharing a file.
        const char* dir = getenv("TMPDIR");
        return std::string(dir && *dir ? dir : "/tmp") + "/uilib_graphics_" + std::to_string(getpid()) + "_" +
               name;
    }

    CWnd m_parent;
    std::vector<std::unique_ptr<CGraphicsWnd>> m_windows;
};

} // namespace

TEST_F(GraphicsWnd, ItsWindowClassIsRegisteredOnce)
{
    auto w = std::make_unique<CGraphicsWnd>(FALSE);
    w->m_crBack = kBlue;
    BOOL registered = FALSE;
    EXPECT_TRUE(w->RegisterWindowClass(nullptr, "QxTestGraphicsWnd", &registered, nullptr));
    EXPECT_TRUE(registered);
    WNDCLASS wc{};
    ASSERT_TRUE(GetClassInfo(nullptr, "QxTestGraphicsWnd", &wc));
    EXPECT_EQ(wc.style, static_cast<UINT>(CS_DBLCLKS));
    EXPECT_EQ(wc.hCursor, LoadCursor(nullptr, IDC_ARROW));
    EXPECT_EQ(wc.cbClsExtra, 0);
    EXPECT_EQ(wc.cbWndExtra, 0);
    LOGBRUSH lb{};
    ASSERT_TRUE(GetObject(wc.hbrBackground, sizeof lb, &lb));
    EXPECT_EQ(lb.lbColor, kBlue);
    // Registering a class name twice normally fails, so the repeated call relies on the flag,
    // which is still TRUE from the first one.
    EXPECT_TRUE(w->RegisterWindowClass(nullptr, "QxTestGraphicsWnd", &registered, nullptr))
        << "the flag answers";
    ASSERT_TRUE(w->CreateEx(0, "QxTestGraphicsWnd", "", WS_CHILD | WS_VISIBLE, 0, 0, 40, 30, m_parent.m_hWnd,
                            nullptr));
    w->ResizeMemoryDC(TRUE);
    EXPECT_EQ(QxWindowSurface(w->m_hWnd)->Pixel(3, 3), kBlue) << "the window is the class's, the map is ours";
    w->DestroyWindow();
}

TEST_F(GraphicsWnd, AWiderPictureOpensScrolledToItsRightHalf)
{
    CGraphicsWnd* w = Make(200, 100, 2.0);
    w->ResizeMemoryDC(FALSE);
    ASSERT_TRUE(w->m_bMemDCCreated);
    // The picture is 200 * 2.0 = 400 wide in a window of 200, which leaves 400 - 200 = 200 to
    // scroll. The position starts at that maximum.
    EXPECT_EQ(BitmapSize(w).cx, 400);
    int low = -1, high = -1;
    GetScrollRange(w->m_hWnd, SB_HORZ, &low, &high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 200);
    EXPECT_EQ(w->m_nHScrollPos, 200);
    EXPECT_EQ(GetScrollPos(w->m_hWnd, SB_HORZ), 200);
    // The halves get different colours so that the offset can be seen: window column 5 must show
    // picture column 205, which is blue.
    w->m_MemDC.FillSolidRect(0, 0, 200, 100, kRed);
    w->m_MemDC.FillSolidRect(200, 0, 200, 100, kBlue);
    Repaint(w);
    EXPECT_EQ(Screen(w, 5, 5), kBlue);
    EXPECT_EQ(Screen(w, 195, 5), kBlue);
}

TEST_F(GraphicsWnd, ScrollingStopsAtBothEnds)
{
    CGraphicsWnd* w = Make(200, 100, 2.0);
    w->ResizeMemoryDC(FALSE);
    const int max = w->m_nHScrollMax;
    ASSERT_EQ(max, 200);
    // At this width a line step moves 5 and a page step 25, and the result is held within 0 and
    // max: 3 - 5 gives 0, and 190 + 25 gives 200. Thumb tracking takes the thumb value itself. The
    // codes in the remaining rows leave the position as it was.
    const struct {
        int from;
        UINT code;
        UINT thumb;
        int want;
    } cases[] = {
        {3, SB_LINELEFT, 0, 0},        {100, SB_LINELEFT, 0, 95},   {100, SB_LINERIGHT, 0, 105},
        {100, SB_PAGELEFT, 0, 75},     {100, SB_PAGERIGHT, 0, 125}, {190, SB_PAGERIGHT, 0, max},
        {10, SB_THUMBTRACK, 900, max}, {10, SB_THUMBTRACK, 60, 60}, {10, SB_THUMBPOSITION, 60, 10},
        {10, SB_LEFT, 0, 10},          {10, SB_RIGHT, 0, 10},       {10, SB_ENDSCROLL, 0, 10},
    };
    for (const auto& c : cases) {
        // Writing the field directly gives each case its own start, independent of where the case
        // before it ended.
        w->m_nHScrollPos = c.from;
        w->SendMessage(WM_HSCROLL, MAKEWPARAM(c.code, c.thumb), 0);
        EXPECT_EQ(w->m_nHScrollPos, c.want) << "code " << c.code << " from " << c.from;
    }
    w->m_nHScrollPos = 120;
    w->SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 50), 0);
    EXPECT_EQ(GetScrollPos(w->m_hWnd, SB_HORZ), 50) << "the bar follows";
}

TEST_F(GraphicsWnd, AResizeKeepsTheRelativeScrollPosition)
{
    CGraphicsWnd* w = Make(200, 100, 2.0);
    w->ResizeMemoryDC(FALSE);
    w->SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 100), 0);
    ASSERT_EQ(w->m_nHScrollPos, 100);
    // Position 100 of 200 is halfway. At 300 wide the picture grows to 600 and the range to 300,
    // so halfway is now 150.
    w->MoveWindow(10, 10, 300, 100);
    w->ResizeMemoryDC(FALSE);
    EXPECT_EQ(BitmapSize(w).cx, 600);
    EXPECT_EQ(w->m_nHScrollPos, 150);
    int low = 0, high = 0;
    GetScrollRange(w->m_hWnd, SB_HORZ, &low, &high);
    EXPECT_EQ(high, 300);
}

TEST_F(GraphicsWnd, BackgroundIsAGradientOnlyBetweenTwoColours)
{
    CGraphicsWnd* w = Make(100, 100);
    w->m_crBack = kGreen;
    w->m_bGradient = TRUE;
    w->SetBackgroundColors(RGB(0, 0, 0), RGB(0, 0, 250));
    w->PaintBackground(TRUE);
    const COLORREF top = w->m_MemDC.GetPixel(50, 0), bottom = w->m_MemDC.GetPixel(50, 99);
    // Bounds are used instead of exact values, since the first and last rows need not hit the end
    // colours precisely.
    EXPECT_LT(GetBValue(top), 10);
    EXPECT_GT(GetBValue(bottom), 240);
    EXPECT_EQ(Screen(w, 50, 99), bottom);

    // Equal end colours switch the gradient off although m_bGradient is still TRUE, and m_crBack
    // fills the picture instead of the red passed here.
    w->SetBackgroundColors(kRed, kRed);
    w->PaintBackground(TRUE);
    EXPECT_EQ(w->m_MemDC.GetPixel(50, 0), kGreen);
    EXPECT_EQ(w->m_MemDC.GetPixel(50, 99), kGreen);
    EXPECT_EQ(Screen(w, 0, 0), kGreen);

    // FillBackground uses its colour for this one fill and leaves m_crBack alone, which is why
    // ClearToBackground brings the green back.
    w->FillBackground(FALSE, kBlue);
    EXPECT_EQ(w->m_MemDC.GetPixel(7, 7), kBlue);
    w->ClearToBackground(FALSE);
    EXPECT_EQ(w->m_MemDC.GetPixel(7, 7), kGreen);
}

TEST_F(GraphicsWnd, ATransparentPictureLeavesItsKeyPixelsOnScreenAlone)
{
    CGraphicsWnd* w = Make(60, 40);
    {
        // The green is painted straight onto the window, past the picture. A pixel that is still
        // green after Repaint was therefore not copied from the picture.
        const HDC screen = GetDC(w->m_hWnd);
        const RECT all{0, 0, 60, 40};
        HBRUSH green = CreateSolidBrush(kGreen);
        FillRect(screen, &all, green);
        DeleteObject(green);
        ReleaseDC(w->m_hWnd, screen);
    }
    w->m_bTransparent = TRUE;
    w->m_bGradient = TRUE; // the key wins over the gradient
    w->ResizeMemoryDC(FALSE);
    EXPECT_EQ(w->m_MemDC.GetPixel(0, 0), w->m_crTransparent);
    w->m_MemDC.FillSolidRect(10, 10, 10, 10, kRed);
    Repaint(w);
    EXPECT_EQ(Screen(w, 5, 5), kGreen);
    EXPECT_EQ(Screen(w, 15, 15), kRed);
}

TEST_F(GraphicsWnd, ColourSettersReachTheMemoryDCOnceItExists)
{
    CGraphicsWnd* w = Make(50, 50);
    // Before the memory DC exists the setters only remember the colour and return the previous
    // one, black at first. ResizeMemoryDC then applies the remembered colours to the new DC.
    EXPECT_EQ(w->SetBkColor(kBlue), RGB(0, 0, 0));
    EXPECT_EQ(w->SetTextColor(kRed), RGB(0, 0, 0));
    w->ResizeMemoryDC(FALSE);
    EXPECT_EQ(w->m_MemDC.GetBkColor(), kBlue);
    EXPECT_EQ(w->m_MemDC.GetTextColor(), kRed);
    EXPECT_EQ(w->SetBkColor(kGreen), kBlue);
    EXPECT_EQ(w->m_MemDC.GetBkColor(), kGreen);
    EXPECT_EQ(w->SetTextColor(kWhite), kRed);
    EXPECT_EQ(w->m_MemDC.GetTextColor(), kWhite);
}

TEST_F(GraphicsWnd, DrawingHelpersWorkOnThePicture)
{
    CGraphicsWnd* w = Make(50, 50);
    // The size starts at 7 so that the failing call can be seen to reset it to 0.
    SIZE size{7, 7};
    EXPECT_FALSE(w->GetTextExtent("Price", &size)) << "no memory DC yet";
    EXPECT_EQ(size.cx, 0);
    w->m_crBack = kWhite;
    w->ResizeMemoryDC(FALSE);
    EXPECT_TRUE(w->GetTextExtent("Price", &size));
    EXPECT_GT(size.cx, 0);
    w->DrawLine(RECT{0, 10, 20, 10}, kRed, PS_SOLID, 1);
    EXPECT_EQ(w->m_MemDC.GetPixel(0, 10), kRed);
    EXPECT_EQ(w->m_MemDC.GetPixel(19, 10), kRed);
    EXPECT_EQ(w->m_MemDC.GetPixel(20, 10), kWhite) << "GDI leaves out the end point";
    w->FrameClientRect(kBlue);
    EXPECT_EQ(w->m_MemDC.GetPixel(0, 0), kBlue);
    EXPECT_EQ(w->m_MemDC.GetPixel(49, 49), kBlue);
    EXPECT_EQ(w->m_MemDC.GetPixel(1, 1), kWhite);
    // No Repaint comes before this line, so FrameClientRect has to bring the picture to the window
    // itself.
    EXPECT_EQ(Screen(w, 49, 25), kBlue);
}

TEST_F(GraphicsWnd, CreateOnPaintMakesThePictureAtTheFirstPaint)
{
    // TRUE puts off making the picture: creating the window leaves m_bMemDCCreated FALSE, and the
    // first paint builds the picture and fills it with m_crBack.
    auto w = std::make_unique<CGraphicsWnd>(TRUE);
    w->m_crBack = kBlue;
    ASSERT_TRUE(w->CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, 0, 0, 30, 30, m_parent.m_hWnd, nullptr));
    EXPECT_FALSE(w->m_bMemDCCreated);
    w->Invalidate(FALSE);
    w->UpdateWindow();
    EXPECT_TRUE(w->m_bMemDCCreated);
    EXPECT_EQ(QxWindowSurface(w->m_hWnd)->Pixel(3, 3), kBlue);
    w->DestroyWindow();
}

TEST_F(GraphicsWnd, SuspendedPaintingCopiesNothing)
{
    CGraphicsWnd* w = Make(30, 30);
    w->m_crBack = kRed;
    w->ResizeMemoryDC(TRUE);
    ASSERT_EQ(Screen(w, 3, 3), kRed);
    w->m_bPaintSuspended = TRUE;
    // TRUE asks for the result to be shown, but while painting is suspended only the picture turns
    // blue. The window keeps its red until a paint after the suspension.
    w->FillBackground(TRUE, kBlue);
    EXPECT_EQ(Screen(w, 3, 3), kRed);
    w->m_bPaintSuspended = FALSE;
    Repaint(w);
    EXPECT_EQ(Screen(w, 3, 3), kBlue);
}

TEST_F(GraphicsWnd, WaitingForAPaintCountsItsSteps)
{
    CGraphicsWnd* w = Make(30, 30);
    int sleeps = 0;
    auto previous = CGraphicsWnd::SetBusyWaitSleep([&](DWORD ms) {
        EXPECT_EQ(ms, 5u);
        ++sleeps;
    });
    EXPECT_TRUE(w->WaitWhileGraphBusy(100));
    EXPECT_EQ(sleeps, 0);
    w->m_bPainting = TRUE;
    EXPECT_FALSE(w->WaitWhileGraphBusy(100));
    EXPECT_EQ(sleeps, 100);
    sleeps = 0;
    // The returned function is dropped on purpose: it is the counting one set above, while
    // previous already holds the one to put back. With -1 the wait goes on until painting ends,
    // here at the seventh sleep.
    CGraphicsWnd::SetBusyWaitSleep([&](DWORD) {
        if (++sleeps == 7) w->m_bPainting = FALSE;
    });
    EXPECT_TRUE(w->WaitWhileGraphBusy(-1));
    EXPECT_EQ(sleeps, 7);
    CGraphicsWnd::SetBusyWaitSleep(previous);
}

TEST_F(GraphicsWnd, AKeyboardContextMenuOpensBelowTheTopLeftCornerAfterTheNotifyWindowPrepared)
{
    CNotifyWnd notify;
    ASSERT_TRUE(notify.CreateMessageWindow());
    CGraphicsWnd* w = Make(200, 100, 1.0, 30, 40);
    w->ResizeMemoryDC(FALSE);
    w->SetPopupMenu(TRUE, IDR_GRAPH_MENU, &notify);
    POINT opened{};
    bool drawn = false;
    // Runs while the popup is open, so its position and item sizes must be read here; after
    // SendMessage returns, the menu has closed.
    QxSetModalHook([&](HWND popup) {
        notify.menuOpen = true;
        RECT r{};
        GetWindowRect(popup, &r);
        opened = POINT{r.left, r.top};
        // The items are measured by the menu's own rules.
        RECT item{};
        drawn = !notify.prepared.empty() &&
                GetMenuItemRect(nullptr, notify.prepared[0].menu->GetSubMenu(0)->m_hMenu, 0, &item) &&
                item.bottom - item.top >= 25;
    });
    // The point (-1, -1) is how Windows marks a context menu asked for by keyboard. The window has
    // no mouse position to use then and opens the menu 5 pixels in from its client corner.
    w->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(w->m_hWnd), MAKELPARAM(-1, -1));
    QxSetModalHook({});
    POINT corner{0, 0};
    ClientToScreen(w->m_hWnd, &corner);
    EXPECT_EQ(opened.x, corner.x + 5);
    EXPECT_EQ(opened.y, corner.y + 5);
    ASSERT_EQ(notify.prepared.size(), 1u);
    EXPECT_FALSE(notify.prepared[0].menuOpenYet);
    EXPECT_NE(notify.prepared[0].menu, nullptr);
    EXPECT_EQ(notify.prepared[0].cookie, static_cast<LPARAM>(w->m_nMenuCookie));
    EXPECT_TRUE(drawn);
    EXPECT_EQ(w->m_MenuStyle.Owner, w);
    notify.DestroyWindow();
}

TEST_F(GraphicsWnd, MenuCookiesAreUniquePerWindow)
{
    // Neither window is created, so the cookies must come from the constructor.
    CGraphicsWnd a(FALSE), b(FALSE);
    EXPECT_NE(a.m_nMenuCookie, b.m_nMenuCookie);
}

TEST_F(GraphicsWnd, APickedCommandGoesToTheNotifyWindow)
{
    CNotifyWnd notify;
    ASSERT_TRUE(notify.CreateMessageWindow());
    CGraphicsWnd* w = Make(200, 100);
    w->ResizeMemoryDC(FALSE);
    w->SetPopupMenu(TRUE, IDR_GRAPH_MENU, &notify);
    // The keys are posted, not sent, so they wait in the queue until the menu's own loop takes
    // them. Down selects the first item and Return picks it.
    QxSetModalHook([](HWND popup) {
        PostMessage(popup, WM_KEYDOWN, VK_DOWN, 0);
        PostMessage(popup, WM_KEYDOWN, VK_RETURN, 0);
    });
    w->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(w->m_hWnd), MAKELPARAM(20, 20));
    QxSetModalHook({});
    // Lets a command that was posted and not sent arrive before the count is checked.
    PumpUntilIdle();
    ASSERT_EQ(notify.commands.size(), 1u);
    EXPECT_EQ(notify.commands[0], static_cast<UINT>(ID_GRAPH_COPY));
    notify.DestroyWindow();
}

TEST_F(GraphicsWnd, WithoutAPopupMenuTheContextMenuIsLeftToTheDefault)
{
    CNotifyWnd notify;
    ASSERT_TRUE(notify.CreateMessageWindow());
    CGraphicsWnd* w = Make(200, 100);
    // Two ways to have no popup are tried: switched off with a valid menu id, then switched on
    // with the id 0. In both cases the notify window must not be asked to prepare anything.
    w->SetPopupMenu(FALSE, IDR_GRAPH_MENU, &notify);
    bool opened = false;
    QxSetModalHook([&](HWND) { opened = true; });
    w->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(w->m_hWnd), MAKELPARAM(20, 20));
    w->SetPopupMenu(TRUE, 0, &notify);
    w->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(w->m_hWnd), MAKELPARAM(20, 20));
    QxSetModalHook({});
    EXPECT_FALSE(opened);
    EXPECT_TRUE(notify.prepared.empty());
    notify.DestroyWindow();
}

TEST_F(GraphicsWnd, PrintingPutsTheTitleAtTheMarginAndStretchesThePicturesBelow)
{
    CGraphicsWnd* first = Make(200, 100, 1.0, 0, 0);
    first->m_crBack = kRed;
    first->ResizeMemoryDC(FALSE);
    CGraphicsWnd* second = Make(100, 100, 1.0, 0, 120);
    second->m_crBack = kBlue;
    second->ResizeMemoryDC(FALSE);

    const CString title = "ACME's Trade Graph";
    // A DC made like the one that will be printed on gives the same text height, and all the
    // vertical positions below depend on that height.
    const HDC probe = QxCreatePrinterDC("", 1000, 2000);
    SIZE text{};
    GetTextExtentPoint32(probe, title, title.GetLength(), &text);
    DeleteDC(probe);
    const int h = text.cy, margin = 50;

    std::vector<COLORREF> column;
    CString device;
    // The first function opens the printer DC for the name chosen in the dialog. The second
    // receives the finished DC, which is the last chance to read its pixels, and has to delete it.
    auto previous = CGraphicsWnd::SetPrintTarget(
        {[&](const CString& name) {
             device = name;
             return QxCreatePrinterDC("", 1000, 2000);
         },
         [&](HDC dc) {
             for (int y = 0; y < 2000; ++y)
                 column.push_back(GetPixel(dc, 500, y));
             EXPECT_EQ(GetPixel(dc, margin - 1, 600), kWhite);
             // The printed band runs from column 50 to 949: 949 is the last red one and 950 is
             // paper again.
             EXPECT_EQ(GetPixel(dc, 1000 - margin - 1, margin + 3 * h + 9 + 10), kRed);
             EXPECT_EQ(GetPixel(dc, 1000 - margin, margin + 3 * h + 9 + 10), kWhite);
             DeleteDC(dc);
         }});
    QxSetModalHook([](HWND d) {
        SendMessage(d, CDM_SETCONTROLTEXT, QXPD_PRINTERNAME, reinterpret_cast<LPARAM>("Desk"));
        SendMessage(d, WM_COMMAND, IDOK, 0);
    });
    qxtest::TextRecorder recorder;
    first->Print(title, TRUE, second);
    QxSetModalHook({});
    CGraphicsWnd::SetPrintTarget(previous);

    EXPECT_EQ(device.str(), "Desk");
    bool titled = false;
    for (const auto& r : recorder.records)
        if (r.text == title) {
            titled = true;
            EXPECT_EQ(r.rect.left, margin);
            EXPECT_EQ(r.rect.top, margin);
            EXPECT_EQ(r.rect.right, 1000 - margin);
            EXPECT_TRUE(r.format & DT_CENTER);
        }
    EXPECT_TRUE(titled);
    // Stretching to 900 wide keeps the proportions: 200 x 100 becomes 900 x 450, and 100 x 100
    // becomes 900 x 900. The same gap of 3 * h + 9 rows lies above each picture.
    ASSERT_EQ(column.size(), 2000u);
    // 900 wide: the first picture 450 high, the second one 900 high below it.
    const int firstTop = margin + 3 * h + 9, secondTop = firstTop + 450 + 3 * h + 9;
    EXPECT_EQ(column[static_cast<size_t>(firstTop - 1)], kWhite);
    EXPECT_EQ(column[static_cast<size_t>(firstTop)], kRed);
    EXPECT_EQ(column[static_cast<size_t>(firstTop + 449)], kRed);
    EXPECT_EQ(column[static_cast<size_t>(firstTop + 450)], kWhite);
    EXPECT_EQ(column[static_cast<size_t>(secondTop - 1)], kWhite);
    EXPECT_EQ(column[static_cast<size_t>(secondTop)], kBlue);
    EXPECT_EQ(column[static_cast<size_t>(secondTop + 899)], kBlue);
    EXPECT_EQ(column[static_cast<size_t>(secondTop + 900)], kWhite);
}

TEST_F(GraphicsWnd, WithoutStretchAnUntitledPictureIsCentredAtTheTopMargin)
{
    CGraphicsWnd* w = Make(200, 100, 1.0, 0, 0);
    w->m_crBack = kRed;
    w->ResizeMemoryDC(FALSE);
    std::vector<COLORREF> row, column;
    auto previous =
        CGraphicsWnd::SetPrintTarget({[](const CString&) { return QxCreatePrinterDC("", 1000, 1000); },
                                      [&](HDC dc) {
                                          for (int x = 0; x < 1000; ++x)
                                              row.push_back(GetPixel(dc, x, 100));
                                          for (int y = 0; y < 1000; ++y)
                                              column.push_back(GetPixel(dc, 500, y));
                                          DeleteDC(dc);
                                      }});
    QxSetModalHook([](HWND d) {
        SendMessage(d, CDM_SETCONTROLTEXT, QXPD_PRINTERNAME, reinterpret_cast<LPARAM>("Desk"));
        SendMessage(d, WM_COMMAND, IDOK, 0);
    });
    // An empty title takes no room, so the picture begins at row 50 itself. Centring gives 50 +
    // (900 - 200) / 2 = 400 as its left edge.
    w->Print("", FALSE, nullptr);
    QxSetModalHook({});
    CGraphicsWnd::SetPrintTarget(previous);
    ASSERT_EQ(row.size(), 1000u);
    // The band is 50 .. 950: the natural 200 x 100 picture from 400 to 600, at the top margin.
    EXPECT_EQ(row[399], kWhite);
    EXPECT_EQ(row[400], kRed);
    EXPECT_EQ(row[599], kRed);
    EXPECT_EQ(row[600], kWhite);
    EXPECT_EQ(column[49], kWhite);
    EXPECT_EQ(column[50], kRed);
    EXPECT_EQ(column[149], kRed);
    EXPECT_EQ(column[150], kWhite);
}

TEST_F(GraphicsWnd, ACancelledPrintDialogPrintsNothing)
{
    CGraphicsWnd* w = Make(50, 50);
    w->ResizeMemoryDC(FALSE);
    bool opened = false;
    // Opening the device must come after the dialog is accepted, so a call to this function is
    // itself the failure. The second function can stay empty because no DC ever reaches it.
    auto previous = CGraphicsWnd::SetPrintTarget({[&](const CString&) {
                                                      opened = true;
                                                      return static_cast<HDC>(nullptr);
                                                  },
                                                  {}});
    QxSetModalHook([](HWND d) { SendMessage(d, WM_COMMAND, IDCANCEL, 0); });
    w->Print("Title", TRUE, nullptr);
    QxSetModalHook({});
    CGraphicsWnd::SetPrintTarget(previous);
    EXPECT_FALSE(opened);
}

TEST_F(GraphicsWnd, WithoutAPrinterThePictureIsPrintedToAPdfFileTheUserNames)
{
    CGraphicsWnd* w = Make(200, 100);
    w->m_crBack = kRed;
    w->ResizeMemoryDC(FALSE);
    const std::string path = TempPath("graph.pdf");
    // Removes a leftover, so that the file read below can only come from this run.
    std::remove(path.c_str());
    bool printerOpened = false;
    auto previous = CGraphicsWnd::SetPrintTarget({[&](const CString&) {
                                                      printerOpened = true;
                                                      return static_cast<HDC>(nullptr);
                                                  },
                                                  {}});
    QxSetModalHook([&](HWND d) {
        // The dialog gets an output file and no printer name, which is what sends the job to the
        // PDF path and past the print target.
        SendMessage(d, CDM_SETCONTROLTEXT, QXPD_OUTPUTFILE, reinterpret_cast<LPARAM>(path.c_str()));
        SendMessage(d, WM_COMMAND, IDOK, 0);
    });
    w->Print("ACME's Trade Graph", TRUE, nullptr);
    QxSetModalHook({});
    CGraphicsWnd::SetPrintTarget(previous);
    EXPECT_FALSE(printerOpened) << "no printer is asked for";
    std::ifstream in(path, std::ios::binary);
    // If the file is missing or too short, zero bytes remain here and the comparison fails.
    std::string head(4, '\0');
    in.read(head.data(), 4);
    EXPECT_EQ(head, "%PDF") << path;
    std::remove(path.c_str());
}

TEST_F(GraphicsWnd, SavedPicturesReadBackAtTheirDepth)
{
    CGraphicsWnd* w = Make(40, 30);
    w->m_crBack = kBlue;
    w->ResizeMemoryDC(FALSE);
    w->m_MemDC.FillSolidRect(0, 0, 20, 30, kRed);
    // Red and blue must come back exactly even at 8 bits, where pixels are indexes into a colour
    // table.
    for (WORD bits : {WORD(8), WORD(24)}) {
        const std::string path = TempPath("depth.bmp");
        ScopedMessageBoxRecorder boxes;
        w->SaveBitmapFile(path.c_str(), bits, FALSE);
        EXPECT_EQ(boxes.Count(), 0u);
        CFile file(path.c_str(), CFile::modeRead);
        CDib dib;
        dib.LoadFromFile(file, nullptr);
        file.Close();
        ASSERT_NE(dib.m_pBMI, nullptr);
        EXPECT_EQ(dib.m_pBMI->bmiHeader.biBitCount, bits);
        EXPECT_EQ(dib.m_pBMI->bmiHeader.biWidth, 40);
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        CBitmap* old = dc.SelectObject(&dib);
        EXPECT_EQ(dc.GetPixel(5, 5), kRed) << bits;
        EXPECT_EQ(dc.GetPixel(35, 5), kBlue) << bits;
        // GDI does not delete a bitmap that is selected into a DC, so the old one goes back before
        // dib and dc end.
        dc.SelectObject(old);
        std::remove(path.c_str());
    }
}

TEST_F(GraphicsWnd, WithoutAConvertedImageTheFullColourPictureIsWritten)
{
    CGraphicsWnd* w = Make(40, 30);
    w->ResizeMemoryDC(FALSE);
    // The picture already has 32 bits: there is nothing to convert to.
    const std::string path = TempPath("full.bmp");
    ScopedMessageBoxRecorder boxes;
    w->SaveBitmapFile(path.c_str(), 32, FALSE);
    EXPECT_EQ(boxes.Count(), 0u);
    CFile file(path.c_str(), CFile::modeRead);
    // In a BMP file the width starts at byte 18 and the bit count at byte 28, so 30 bytes reach
    // both. Looking at the low byte is enough, as 40 and 32 are below 256.
    BYTE header[30] = {};
    ASSERT_EQ(file.Read(header, sizeof header), sizeof header);
    file.Close();
    EXPECT_EQ(header[0], 'B');
    EXPECT_EQ(header[1], 'M');
    EXPECT_EQ(header[18], 40); // width
    EXPECT_EQ(header[28], 32); // bits per pixel
    std::remove(path.c_str());
}

TEST_F(GraphicsWnd, AFailedSaveSaysSoAndQuotesTheSupportAddress)
{
    CGraphicsWnd* w = Make(40, 30);
    w->ResizeMemoryDC(FALSE);
    // The folder is never created, so creating the file in it must fail.
    const std::string path = TempPath("missing-folder") + "/chart.bmp";
    {
        ScopedMessageBoxRecorder boxes;
        w->SaveBitmapFile(path.c_str(), 8, FALSE);
        ASSERT_EQ(boxes.Count(), 1u);
        const std::string text = boxes.Calls()[0].text.str();
        EXPECT_EQ(text.rfind("Failed to create Bitmap File", 0), 0u) << text;
        EXPECT_NE(text.find("\nContact Customer Support\nfor further assistance."), std::string::npos)
            << text;
    }
    // With the value written, the message names this address in place of the general wording seen
    // above.
    CRegKeyExt key(HKEY_CURRENT_USER);
    ASSERT_TRUE(key.WriteString(QX_GLOBALS_KEY, QX_SUPPORT_ADDRESS_VALUE, "help@zeva.example", TRUE));
    {
        // A new recorder starts its count at zero, apart from the box of the first save.
        ScopedMessageBoxRecorder boxes;
        w->SaveBitmapFile(path.c_str(), 24, FALSE);
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_NE(boxes.Calls()[0].text.str().find("\nContact help@zeva.example\nfor further assistance."),
                  std::string::npos);
    }
    // The value lies in the user's registry and would outlive the test, changing the text that
    // later failures show.
    key.DeleteValue(QX_GLOBALS_KEY, QX_SUPPORT_ADDRESS_VALUE);
}
