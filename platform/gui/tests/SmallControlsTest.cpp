// Tab, up-down, progress bar and tooltip.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gui/CommonControls.h"
#include "platform/gui/WindowLayer_p.h"
#include "platform/gui/tests/ControlHost.h"
#include "platform/gui/tests/OffscreenApplication.h"

using namespace qxtest;

namespace {

// Tests paint with this colour themselves or hand it to a control, so a pixel of it shows whose
// drawing ended up on top.
constexpr COLORREF kRed = RGB(210, 30, 30);
constexpr COLORREF kTipBack = RGB(255, 250, 200);

// The rectangle is in the tab control's client coordinates. If the message fails, the test is
// marked as failed but goes on with an empty rectangle.
RECT TabRect(HWND tab, int i)
{
    RECT r{};
    EXPECT_TRUE(SendMessage(tab, TCM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r)));
    return r;
}

void AddTab(HWND tab, int i, const char* text, LPARAM param = 0)
{
    // The message returns the index of the new tab, which must be the one asked for. ASSERT_EQ
    // leaves only this helper on failure, not the calling test. The cast is needed because TCITEM
    // also serves for reading text back and so has a non-const pointer.
    TCITEM item{};
    item.mask = TCIF_TEXT | TCIF_PARAM;
    item.pszText = const_cast<LPSTR>(text);
    item.lParam = param;
    ASSERT_EQ(SendMessage(tab, TCM_INSERTITEM, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item)), i);
}

TEST(TabControl, ClicksAskThenTellAndSetCurSelTellsNobody)
{
    ControlHost host;
    const HWND tab = host.Child(WC_TABCONTROL, 0, 10, 10, 300, 150);
    AddTab(tab, 0, "One");
    AddTab(tab, 1, "Two");
    AddTab(tab, 2, "Three");
    PumpUntilIdle();
    EXPECT_EQ(SendMessage(tab, TCM_GETCURSEL, 0, 0), 0) << "the first tab is selected";
    bool refuse = false;
    // A nonzero answer to TCN_SELCHANGING keeps the old selection. The lambda reads refuse by
    // reference, so the test can switch it between clicks; other notifications get 0.
    host.onNotify = [&](NMHDR* hdr) -> LRESULT { return hdr->code == TCN_SELCHANGING && refuse; };
    const RECT three = TabRect(tab, 2);
    Click(ControlHost::Screen(tab, three.left + 5, three.top + 5));
    EXPECT_EQ(SendMessage(tab, TCM_GETCURSEL, 0, 0), 2);
    // The list also shows that adding the tabs sent nothing, as it was not cleared before the
    // click.
    EXPECT_EQ(host.codes, (std::vector<UINT>{TCN_SELCHANGING, TCN_SELCHANGE, NM_CLICK}));
    refuse = true;
    host.codes.clear();
    const RECT one = TabRect(tab, 0);
    Click(ControlHost::Screen(tab, one.left + 5, one.top + 5));
    EXPECT_EQ(SendMessage(tab, TCM_GETCURSEL, 0, 0), 2) << "refused at TCN_SELCHANGING";
    EXPECT_EQ(host.CountOf(TCN_SELCHANGE), 0);
    host.codes.clear();
    // The message returns the previous selection, 2, and the empty list below shows that a change
    // made by the program notifies no one.
    EXPECT_EQ(SendMessage(tab, TCM_SETCURSEL, 1, 0), 2);
    EXPECT_TRUE(host.codes.empty());
    TCHITTESTINFO hit{{one.left + 3, one.top + 3}, 0};
    EXPECT_EQ(SendMessage(tab, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), 0);
    EXPECT_EQ(hit.flags, TCHT_ONITEMLABEL);
}

TEST(TabControl, GeometryFollowsStylesAndPadding)
{
    ControlHost host;
    struct Case {
        DWORD style;
        const char* name;
    } cases[] = {
        {0, "top"}, {TCS_BOTTOM, "bottom"}, {TCS_VERTICAL, "left"}, {TCS_VERTICAL | TCS_RIGHT, "right"}};
    for (const Case& c : cases) {
        const HWND tab = host.Child(WC_TABCONTROL, c.style, 10, 10, 300, 200);
        AddTab(tab, 0, "One");
        AddTab(tab, 1, "Second");
        const RECT a = TabRect(tab, 0), b = TabRect(tab, 1);
        RECT client{};
        GetClientRect(tab, &client);
        // TCS_BOTTOM and TCS_RIGHT are the same bit in the Windows headers. Its meaning depends on
        // TCS_VERTICAL, so that style has to be looked at first.
        if (c.style & TCS_VERTICAL) {
            EXPECT_EQ(b.top, a.bottom) << c.name << ": tabs follow each other down the side";
            EXPECT_EQ(a.left, b.left) << c.name;
            if (c.style & TCS_RIGHT)
                EXPECT_GT(a.left, client.right / 2) << c.name;
            else
                EXPECT_LT(a.right, client.right / 2) << c.name;
        } else {
            EXPECT_EQ(b.left, a.right) << c.name << ": tabs follow each other along the row";
            if (c.style & TCS_BOTTOM)
                EXPECT_GT(a.top, client.bottom / 2) << c.name;
            else
                EXPECT_LT(a.bottom, client.bottom / 2) << c.name;
        }
        // The display area and back again.
        RECT r{0, 0, 300, 200};
        // With FALSE the message turns the control's outer rectangle into the display area, and it
        // must end where the tabs begin. The rectangle is changed in place, so a copy goes into
        // the reverse call.
        SendMessage(tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&r));
        RECT inside = r;
        if (c.style & TCS_VERTICAL) {
            if (c.style & TCS_RIGHT)
                EXPECT_LE(r.right, a.left) << c.name;
            else
                EXPECT_GE(r.left, a.right) << c.name;
        } else if (c.style & TCS_BOTTOM) {
            EXPECT_LE(r.bottom, a.top) << c.name;
        } else {
            EXPECT_GE(r.top, a.bottom) << c.name;
        }
        // TRUE is the inverse: from the display area it has to arrive at exactly 0, 0, 300, 200
        // again, whichever side the tabs are on.
        SendMessage(tab, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&inside));
        EXPECT_EQ(inside.left, 0) << c.name;
        EXPECT_EQ(inside.top, 0) << c.name;
        EXPECT_EQ(inside.right, 300) << c.name;
        EXPECT_EQ(inside.bottom, 200) << c.name;
        DestroyWindow(tab);
    }
    const HWND tab = host.Child(WC_TABCONTROL, 0, 10, 10, 300, 200);
    AddTab(tab, 0, "One");
    const RECT before = TabRect(tab, 0);
    SendMessage(tab, TCM_SETPADDING, 0, MAKELPARAM(16, 8));
    const RECT after = TabRect(tab, 0);
    // Padding counts on both sides of the label. Going from the default 6 by 3 to 16 by 8 adds 2 *
    // 10 = 20 to the width and 2 * 5 = 10 to the height.
    EXPECT_EQ((after.right - after.left) - (before.right - before.left), 2 * (16 - 6));
    EXPECT_EQ((after.bottom - after.top) - (before.bottom - before.top), 2 * (8 - 3));
}

TEST(TabControl, OwnerDrawnTabsAndTheFrame)
{
    ControlHost host;
    std::vector<ULONG_PTR> drawn;
    // The control asks its parent to draw the tabs, so WM_DRAWITEM arrives at the host. Each call
    // notes the tab's data and fills the whole item; handled is set just for these, and other
    // messages pass through untouched.
    host.onMessage = [&](UINT message, WPARAM, LPARAM lParam, bool& handled) -> LRESULT {
        if (message != WM_DRAWITEM) return 0;
        const auto* dis = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (dis->CtlType != ODT_TAB) return 0;
        drawn.push_back(dis->itemData);
        const HBRUSH brush = CreateSolidBrush(kRed);
        FillRect(dis->hDC, &dis->rcItem, brush);
        DeleteObject(brush);
        handled = true;
        return TRUE;
    };
    const HWND tab = host.Child(WC_TABCONTROL, TCS_OWNERDRAWFIXED, 10, 10, 300, 150);
    AddTab(tab, 0, "One", 41);
    AddTab(tab, 1, "Two", 42);
    // Clearing here leaves out drawing done while the tabs were added. The list must then hold one
    // entry per tab, with the selected first tab (data 41) after its neighbour, so that the
    // selected tab lies on top.
    drawn.clear();
    PumpUntilIdle();
    const WindowPicture picture = Snapshot(tab);
    EXPECT_EQ(drawn, (std::vector<ULONG_PTR>{42, 41})) << "the selected tab last, each with its data";
    const RECT two = TabRect(tab, 1);
    EXPECT_EQ(picture.at((two.left + two.right) / 2, (two.top + two.bottom) / 2), kRed);
    // The display area's raised frame below the tabs.
    RECT body{0, 0, 300, 150};
    SendMessage(tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&body));
    // The frame's upper edge runs four pixels above the display area. Column 299 is the last of
    // the 300, where the raised edge is darkest, and the point at 150, 100 lies inside the frame.
    EXPECT_EQ(picture.at(150, body.top - 4), GetSysColor(COLOR_3DHIGHLIGHT));
    EXPECT_EQ(picture.at(299, 100), GetSysColor(COLOR_3DDKSHADOW));
    EXPECT_EQ(picture.at(150, 100), GetSysColor(COLOR_BTNFACE));
}

// A window procedure gets no context argument, so the procedure being replaced is kept here. This
// serves one subclassed tab control at a time.
WNDPROC g_tabProc = nullptr;

// A derived tab control that erases in its own colour.
LRESULT CALLBACK RedErasingTab(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // wParam carries the device context to erase. Returning 1 says that the background is done, so
    // the original procedure must not see this message or it would erase over the red.
    if (message == WM_ERASEBKGND) {
        RECT r{};
        GetClientRect(hwnd, &r);
        const HBRUSH red = CreateSolidBrush(kRed);
        FillRect(reinterpret_cast<HDC>(wParam), &r, red);
        DeleteObject(red);
        return 1;
    }
    return CallWindowProc(g_tabProc, hwnd, message, wParam, lParam);
}

TEST(TabControl, TheBackgroundIsTheEraseAndEveryRepaintErases)
{
    ControlHost host;
    const HWND tab = host.Child(WC_TABCONTROL, 0, 10, 10, 300, 150);
    AddTab(tab, 0, "One");
    AddTab(tab, 1, "Two");
    PumpUntilIdle();
    const RECT one = TabRect(tab, 0);
    const int x = one.left + 5;
    // The selected tab reaches at least two pixels above the rectangle reported for it. That strip
    // lies outside the tab once another one is selected, so old pixels would stay there if the
    // repaint did not erase.
    EXPECT_EQ(Snapshot(tab).at(x, one.top - 2), GetSysColor(COLOR_3DHIGHLIGHT))
        << "the selected tab stands out";
    SendMessage(tab, TCM_SETCURSEL, 1, 0);
    PumpUntilIdle();
    EXPECT_EQ(Snapshot(tab).at(x, one.top - 2), GetSysColor(COLOR_BTNFACE)) << "where it stood is erased";

    g_tabProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtr(tab, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RedErasingTab)));
    // TRUE asks for an erase along with the repaint, which brings WM_ERASEBKGND to the new
    // procedure.
    InvalidateRect(tab, nullptr, TRUE);
    PumpUntilIdle();
    RECT body{0, 0, 300, 150};
    SendMessage(tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&body));
    const WindowPicture picture = Snapshot(tab);
    EXPECT_EQ(picture.at(295, one.top + 2), kRed) << "right of the tabs the subclass's background stays";
    EXPECT_EQ(picture.at(150, 100), kRed) << "and inside the display area";
    EXPECT_EQ(picture.at(150, body.top - 4), GetSysColor(COLOR_3DHIGHLIGHT))
        << "the frame is painted over it";
    EXPECT_EQ(picture.at((one.left + one.right) / 2, one.top + 2), GetSysColor(COLOR_BTNFACE))
        << "so are the tabs";
    // A print of the control is the whole picture, the subclass's erase included.
    MemoryCanvas print(300, 150);
    // For the red to appear here, the print has to send the erase through the window's current
    // procedure instead of filling the background itself.
    SendMessage(tab, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(print.dc()), 0);
    EXPECT_EQ(print.at(150, 100), kRed);
    EXPECT_EQ(print.at(150, body.top - 4), GetSysColor(COLOR_3DHIGHLIGHT));
    SetWindowLongPtr(tab, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_tabProc));
}

// ---- up-down ------------------------------------------------------------------------------------------
ULONGLONG g_now = 1000;
// Tests move g_now by hand, in milliseconds, so the time a button has been held is exact and
// nothing waits. The value carries over from one test to the next, so tests that depend on time
// set it before they press.
ULONGLONG FakeNow()
{
    return g_now;
}

// Installs the fake clock for the length of a scope and then puts the previous one back. The tests
// declare it before the Spin, so it is destroyed after it and the control lives wholly on fake
// time.
struct FakeClock {
    FakeClock() { previous = QxSetTimerClockForTesting(&FakeNow); }
    ~FakeClock() { QxSetTimerClockForTesting(previous); }
    QxTimerClock previous;
};

struct Spin {
    ControlHost host;
    HWND buddy = nullptr, spin = nullptr;
    std::vector<std::pair<int, int>> deltas;  // iPos, iDelta
    std::vector<std::pair<int, int>> scrolls; // code, position
    bool refuse = false;
    // Builds an up-down control with a buddy and records what it tells its parent. The handlers
    // are attached after the buddy is set, so the set-up leaves no entries in the lists. They hold
    // this, so a Spin must stay where it was constructed.
    explicit Spin(DWORD style)
    {
        buddy = host.Child("Static", 0, 10, 10, 80, 22, 200);
        spin = host.Child(UPDOWN_CLASS, style | UDS_SETBUDDYINT | UDS_ALIGNRIGHT, 0, 0, 16, 22, 201);
        // Attaching the buddy also places the control: UDS_ALIGNRIGHT puts it at the buddy's right
        // edge, whatever position it was created with. UDS_SETBUDDYINT makes it write its position
        // into the buddy's text.
        SendMessage(spin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy), 0);
        host.onNotify = [this](NMHDR* hdr) -> LRESULT {
            if (hdr->code != UDN_DELTAPOS) return 0;
            const auto* nm = reinterpret_cast<NMUPDOWN*>(hdr);
            // iPos is the position before the step and iDelta the step about to be made. Returning
            // nonzero refuses the step.
            deltas.emplace_back(nm->iPos, nm->iDelta);
            return refuse;
        };
        // lParam names the sending control. The position is the high word of wParam and is cast to
        // short so that negative values keep their sign.
        host.onMessage = [this](UINT message, WPARAM wParam, LPARAM lParam, bool&) -> LRESULT {
            if (message == WM_VSCROLL && reinterpret_cast<HWND>(lParam) == spin)
                scrolls.emplace_back(LOWORD(wParam), static_cast<short>(HIWORD(wParam)));
            return 0;
        };
        PumpUntilIdle();
    }
    // The control is 22 pixels high, so y = 3 falls on the upper arrow and y = 18 on the lower
    // one.
    POINT Up() const { return ControlHost::Screen(spin, 8, 3); }
    POINT Down() const { return ControlHost::Screen(spin, 8, 18); }
    int Pos() const { return static_cast<int>(SendMessage(spin, UDM_GETPOS32, 0, 0)); }
    // Stands for one tick of the repeat timer while the button is held. The message is sent
    // directly, and the size of the step then depends on the fake clock.
    void Repeat() const
    {
        SendMessage(spin, WM_TIMER, 1, 0);
        PumpUntilIdle();
    }
};

TEST(UpDown, WrapsPastTheEnds)
{
    FakeClock clock;
    Spin s(UDS_WRAP);
    SendMessage(s.spin, UDM_SETRANGE32, 0, 10);
    SendMessage(s.spin, UDM_SETPOS32, 0, 9);
    EXPECT_EQ(WindowTextOf(s.buddy), "9");
    // The press itself makes the first step, from 9 to 10; the tick then goes from 10 past the end
    // to 0.
    MouseDown(s.Up());
    EXPECT_EQ(s.Pos(), 10);
    s.Repeat();
    EXPECT_EQ(s.Pos(), 0) << "past the upper end to the lower";
    MouseUp(s.Up());
    EXPECT_EQ(s.deltas, (std::vector<std::pair<int, int>>{{9, 1}, {10, 1}}));
    // Each step reports its new position, and letting go of the button adds SB_ENDSCROLL.
    EXPECT_EQ(s.scrolls, (std::vector<std::pair<int, int>>{
                             {SB_THUMBPOSITION, 10}, {SB_THUMBPOSITION, 0}, {SB_ENDSCROLL, 0}}));
    Click(s.Down());
    EXPECT_EQ(s.Pos(), 10) << "below the lower end to the upper";
    EXPECT_EQ(WindowTextOf(s.buddy), "10");

    // Without wrap the position stops at the end; a refused step changes nothing.
    SetWindowLongPtr(s.spin, GWL_STYLE, GetWindowLongPtr(s.spin, GWL_STYLE) & ~UDS_WRAP);
    Click(s.Up());
    EXPECT_EQ(s.Pos(), 10);
    s.refuse = true;
    Click(s.Down());
    EXPECT_EQ(s.Pos(), 10);
    // The position is read back from the buddy; a buddy without a number is an error.
    SetWindowText(s.buddy, "4");
    // The flag starts as TRUE to prove that a successful read clears it.
    BOOL error = TRUE;
    EXPECT_EQ(SendMessage(s.spin, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&error)), 4);
    EXPECT_FALSE(error);
    SetWindowText(s.buddy, "four");
    // UDM_GETPOS has no error pointer; it returns the position in the low word and the error in
    // the high word.
    EXPECT_EQ(HIWORD(SendMessage(s.spin, UDM_GETPOS, 0, 0)), 1);
}

TEST(UpDown, AccelerationGrowsTheStepWithTheTimeHeld)
{
    FakeClock clock;
    Spin s(0);
    // Each entry gives the seconds held and the step from then on: 1 at once, 3 after one second,
    // 100 after three. The press at 10000 makes 1; at 10500 one more gives 2; at 11500 three more
    // give 5; at 13000, exactly three seconds, a hundred more give 105.
    const UDACCEL table[] = {{0, 1}, {1, 3}, {3, 100}};
    EXPECT_TRUE(SendMessage(s.spin, UDM_SETACCEL, 3, reinterpret_cast<LPARAM>(table)));
    UDACCEL back[4] = {};
    // There is room for four entries, but the message returns the three that exist.
    EXPECT_EQ(SendMessage(s.spin, UDM_GETACCEL, 4, reinterpret_cast<LPARAM>(back)), 3);
    EXPECT_EQ(back[2].nSec, 3u);
    EXPECT_EQ(back[2].nInc, 100u);
    SendMessage(s.spin, UDM_SETRANGE32, 0, 5000);
    SendMessage(s.spin, UDM_SETPOS32, 0, 0);
    g_now = 10000;
    MouseDown(s.Up());
    EXPECT_EQ(s.Pos(), 1);
    g_now = 10500;
    s.Repeat();
    EXPECT_EQ(s.Pos(), 2) << "half a second: still the first step";
    g_now = 11500;
    s.Repeat();
    EXPECT_EQ(s.Pos(), 5);
    g_now = 13000;
    s.Repeat();
    EXPECT_EQ(s.Pos(), 105);
    MouseUp(s.Up());
    EXPECT_EQ(WindowTextOf(s.buddy), "105");
    SendMessage(s.spin, UDM_SETPOS32, 0, 999);
    // The step goes back to 1 with the new press, so 999 becomes 1000 and not 1099.
    g_now = 20000;
    Click(s.Up());
    EXPECT_EQ(WindowTextOf(s.buddy), "1,000") << "thousands are separated unless UDS_NOTHOUSANDS";
    // A new press starts slow again.
    EXPECT_EQ(s.Pos(), 1000);

    // The up arrow goes towards the upper end, also when that is the smaller number.
    SendMessage(s.spin, UDM_SETRANGE, 0, MAKELPARAM(0, 100));
    // UDM_SETRANGE takes the upper end in the low word, so the range above has its upper end at 0
    // and its lower end at 100. Going up from 50 therefore gives 49.
    SendMessage(s.spin, UDM_SETPOS32, 0, 50);
    Click(s.Up());
    EXPECT_EQ(s.Pos(), 49);
    // The control sits at its buddy's right, the buddy made narrower.
    RECT b{}, me{};
    GetWindowRect(s.buddy, &b);
    GetWindowRect(s.spin, &me);
    EXPECT_EQ(me.left, b.right);
    // The 16 pixels of the control are taken from the buddy's original 80, leaving 64.
    EXPECT_EQ(b.right - b.left, 80 - 16);
}

TEST(Progress, FillsInProportion)
{
    ControlHost host;
    const HWND bar = host.Child(PROGRESS_CLASS, PBS_SMOOTH, 10, 10, 102, 20);
    SendMessage(bar, PBM_SETRANGE32, 0, 200);
    // PBM_SETPOS returns the position it replaces, here the initial 0.
    EXPECT_EQ(SendMessage(bar, PBM_SETPOS, 100, 0), 0);
    EXPECT_EQ(SendMessage(bar, PBM_GETPOS, 0, 0), 100);
    SendMessage(bar, PBM_SETBARCOLOR, 0, kRed);
    PumpUntilIdle();
    WindowPicture p = Snapshot(bar);
    // A border of one pixel leaves 100 of the 102 columns for the bar. Position 100 of 200 fills
    // half of them, columns 1 to 50, so 50 is still red, 52 is background and column 0 is border.
    EXPECT_EQ(p.at(30, 10), kRed);
    EXPECT_EQ(p.at(50, 10), kRed);
    EXPECT_EQ(p.at(52, 10), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(p.at(0, 10), GetSysColor(COLOR_3DSHADOW));
    // Positions stay within the range; stepping past the end starts again.
    SendMessage(bar, PBM_SETPOS, 500, 0);
    EXPECT_EQ(SendMessage(bar, PBM_GETPOS, 0, 0), 200);
    SendMessage(bar, PBM_SETSTEP, 30, 0);
    // The bar stands at 200, as 500 was cut to the upper limit. A step of 30 would pass the end,
    // so the position goes back to the lower limit, 0.
    SendMessage(bar, PBM_STEPIT, 0, 0);
    EXPECT_EQ(SendMessage(bar, PBM_GETPOS, 0, 0), 0);
    SendMessage(bar, PBM_DELTAPOS, 50, 0);
    EXPECT_EQ(SendMessage(bar, PBM_GETPOS, 0, 0), 50);
    PBRANGE range{};
    // The FALSE asks for the upper limit as the return value; both limits also go into the
    // structure.
    EXPECT_EQ(SendMessage(bar, PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&range)), 200);
    EXPECT_EQ(range.iLow, 0);
    // Vertical bars fill from the bottom.
    const HWND tall = host.Child(PROGRESS_CLASS, PBS_SMOOTH | PBS_VERTICAL, 150, 10, 20, 102);
    // This bar keeps the default range of 0 to 100. At 25 the lowest 25 of its 100 inner rows are
    // filled, so row 95 is red and row 60 is not.
    SendMessage(tall, PBM_SETPOS, 25, 0);
    SendMessage(tall, PBM_SETBARCOLOR, 0, kRed);
    PumpUntilIdle();
    p = Snapshot(tall);
    EXPECT_EQ(p.at(10, 95), kRed);
    EXPECT_EQ(p.at(10, 60), GetSysColor(COLOR_BTNFACE));
}

// ---- tooltips ------------------------------------------------------------------------------------------
struct Tip {
    ControlHost host;
    HWND tip = nullptr;
    // The tip is created without a size because it measures itself when it is shown. The host is
    // its owner and is declared first, so it exists before the tip and is still there when the
    // destructor destroys it.
    Tip()
    {
        tip = CreateWindowEx(WS_EX_TOPMOST, TOOLTIPS_CLASS, "", WS_POPUP | TTS_NOPREFIX, 0, 0, 0, 0,
                             host.hwnd, nullptr, nullptr, nullptr);
    }
    ~Tip() { DestroyWindow(tip); }
    RECT Rect() const
    {
        RECT r{};
        GetWindowRect(tip, &r);
        return r;
    }
};

TOOLINFO TrackTool(HWND owner, const char* text, UINT flags)
{
    // The owner window and the id 7 together identify the tool, so the same structure can be
    // passed again to activate, update or hide it. The rectangle stays empty because a tracked tip
    // is placed by position and not by where the pointer is.
    TOOLINFO ti{sizeof ti, TTF_TRACK | flags, owner, 7, {}, nullptr, const_cast<LPSTR>(text), 0, nullptr};
    return ti;
}

TEST(ToolTip, TrackingPutsTheTipAtThePosition)
{
    Tip t;
    std::vector<UINT> seen;
    t.host.onNotify = [&](NMHDR* hdr) -> LRESULT {
        seen.push_back(hdr->code);
        return 0;
    };
    TOOLINFO ti = TrackTool(t.host.hwnd, "Tracked tip", TTF_ABSOLUTE);
    ASSERT_TRUE(SendMessage(t.tip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti)));
    // The position is set before the tip is activated, so that it appears there at once.
    SendMessage(t.tip, TTM_TRACKPOSITION, 0, MAKELPARAM(100, 120));
    SendMessage(t.tip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&ti));
    EXPECT_TRUE(IsWindowVisible(t.tip));
    RECT r = t.Rect();
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.top, 120);
    const int width = r.right - r.left, height = r.bottom - r.top;
    EXPECT_GT(width, 40);
    SendMessage(t.tip, TTM_TRACKPOSITION, 0, MAKELPARAM(300, 40));
    r = t.Rect();
    EXPECT_EQ(r.left, 300) << "the tip follows the tracking position";
    EXPECT_EQ(r.top, 40);
    // Moving a visible tip announces it again, so the second position also sends TTN_SHOW.
    EXPECT_EQ(seen, (std::vector<UINT>{TTN_SHOW, TTN_SHOW}));
    // Margins add to the size.
    RECT margin{4, 3, 6, 5};
    // Margins are given for left, top, right and bottom: 4 + 6 adds 10 to the width and 3 + 5 adds
    // 8 to the height. Setting the text again makes the tip measure itself anew.
    SendMessage(t.tip, TTM_SETMARGIN, 0, reinterpret_cast<LPARAM>(&margin));
    SendMessage(t.tip, TTM_UPDATETIPTEXT, 0, reinterpret_cast<LPARAM>(&ti));
    r = t.Rect();
    EXPECT_EQ(r.right - r.left, width + 10);
    EXPECT_EQ(r.bottom - r.top, height + 8);
    RECT back{};
    SendMessage(t.tip, TTM_GETMARGIN, 0, reinterpret_cast<LPARAM>(&back));
    EXPECT_EQ(back.right, 6);
    // Colours.
    SendMessage(t.tip, TTM_SETTIPBKCOLOR, kTipBack, 0);
    EXPECT_EQ(static_cast<COLORREF>(SendMessage(t.tip, TTM_GETTIPBKCOLOR, 0, 0)), kTipBack);
    PumpUntilIdle();
    const WindowPicture p = Snapshot(t.tip);
    // The point at 2, 2 lies inside the border and within the margins, where no text can cover the
    // background. The corner pixel belongs to the border.
    EXPECT_EQ(p.at(2, 2), kTipBack);
    EXPECT_EQ(p.at(0, 0), GetSysColor(COLOR_WINDOWFRAME));
    SendMessage(t.tip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&ti));
    EXPECT_FALSE(IsWindowVisible(t.tip));
    EXPECT_EQ(seen.back(), static_cast<UINT>(TTN_POP));
}

TEST(ToolTip, TrackingWithoutAbsoluteStaysInTheWorkArea)
{
    Tip t;
    TOOLINFO ti = TrackTool(t.host.hwnd, "A tip near the edge", 0);
    SendMessage(t.tip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti));
    RECT work{};
    SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    // The point is 5 pixels from the right and 2 from the bottom of the work area, too close for
    // the tip to fit. It is pushed back until its edges meet those of the area.
    SendMessage(t.tip, TTM_TRACKPOSITION, 0, MAKELPARAM(work.right - 5, work.bottom - 2));
    SendMessage(t.tip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&ti));
    const RECT r = t.Rect();
    EXPECT_EQ(r.right, work.right);
    EXPECT_EQ(r.bottom, work.bottom);
}

TEST(ToolTip, RelayedMovesShowTheToolsTextAfterTheDelay)
{
    Tip t;
    const HWND control = t.host.Child("Static", 0, 20, 20, 100, 30, 300, "control");
    std::vector<UINT_PTR> asked;
    t.host.onNotify = [&](NMHDR* hdr) -> LRESULT {
        // The tool has LPSTR_TEXTCALLBACK in place of a text, so the tip asks for it when it needs
        // it. The answer goes into the notification's own buffer, and snprintf keeps it within
        // that size.
        if (hdr->code == TTN_GETDISPINFO) {
            asked.push_back(hdr->idFrom);
            auto* info = reinterpret_cast<NMTTDISPINFO*>(hdr);
            snprintf(info->szText, sizeof info->szText, "about the control");
        }
        return 0;
    };
    // TTF_IDISHWND makes the id a window handle. The tool is then the control itself, no rectangle
    // is needed, and the request for text carries the handle as idFrom.
    TOOLINFO ti{sizeof ti,
                TTF_IDISHWND | TTF_SUBCLASS,
                t.host.hwnd,
                reinterpret_cast<UINT_PTR>(control),
                {},
                nullptr,
                LPSTR_TEXTCALLBACK,
                0,
                nullptr};
    SendMessage(t.tip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti));
    EXPECT_EQ(SendMessage(t.tip, TTM_GETDELAYTIME, TTDT_INITIAL, 0), 500);
    // The automatic setting derives the other delays from one number: ten times 200 is 2000 for
    // how long the tip stays, and a fifth of it is 40 for moving on to another tool.
    SendMessage(t.tip, TTM_SETDELAYTIME, TTDT_AUTOMATIC, 200);
    EXPECT_EQ(SendMessage(t.tip, TTM_GETDELAYTIME, TTDT_AUTOPOP, 0), 2000);
    EXPECT_EQ(SendMessage(t.tip, TTM_GETDELAYTIME, TTDT_RESHOW, 0), 40);

    // The message is built by hand, with the position in the control's own client coordinates.
    // Relaying it only starts the delay; the timer message sent below stands for its end.
    MSG move{control, WM_MOUSEMOVE, 0, MAKELPARAM(10, 10), 0, {}};
    SendMessage(t.tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&move));
    EXPECT_FALSE(IsWindowVisible(t.tip)) << "not before the initial delay";
    SendMessage(t.tip, WM_TIMER, 1, 0);
    EXPECT_TRUE(IsWindowVisible(t.tip));
    EXPECT_EQ(asked, std::vector<UINT_PTR>{reinterpret_cast<UINT_PTR>(control)})
        << "the control names the tool";
    POINT screen{10, 10};
    ClientToScreen(control, &screen);
    // The pointer counts as being at 10, 10 in the control, and the tip starts 20 pixels lower on
    // the screen.
    EXPECT_EQ(t.Rect().top, screen.y + 20) << "below the pointer";
    TOOLINFO current{};
    current.cbSize = sizeof current;
    EXPECT_TRUE(SendMessage(t.tip, TTM_GETCURRENTTOOL, 0, reinterpret_cast<LPARAM>(&current)));
    EXPECT_EQ(current.uId, reinterpret_cast<UINT_PTR>(control));
    // Over the parent, the tool is found by the control's rectangle (a disabled control sees no
    // mouse messages of its own).
    SendMessage(t.tip, TTM_POP, 0, 0);
    EnableWindow(control, FALSE);
    asked.clear();
    // The control covers 20 to 120 across and 20 to 50 down in the host. The point 30, 30 is
    // therefore over it, and 200, 30 further down is beside it.
    MSG overParent{t.host.hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(30, 30), 0, {}};
    SendMessage(t.tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&overParent));
    SendMessage(t.tip, WM_TIMER, 1, 0);
    EXPECT_TRUE(IsWindowVisible(t.tip));
    EXPECT_EQ(asked.size(), 1u);
    MSG beside{t.host.hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(200, 30), 0, {}};
    SendMessage(t.tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&beside));
    EXPECT_FALSE(IsWindowVisible(t.tip)) << "off the control the tip goes";
    // The move and the tick run again so that the press has a shown tip to hide.
    SendMessage(t.tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&move));
    SendMessage(t.tip, WM_TIMER, 1, 0);
    MSG press{control, WM_LBUTTONDOWN, 0, MAKELPARAM(10, 10), 0, {}};
    SendMessage(t.tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&press));
    EXPECT_FALSE(IsWindowVisible(t.tip)) << "a click hides the tip";
    TTHITTESTINFO hit{};
    // The point is relative to this window, and the size of the inner structure has to be filled
    // in before the call.
    hit.hwnd = control;
    hit.pt = POINT{5, 5};
    hit.ti.cbSize = sizeof hit.ti;
    EXPECT_TRUE(SendMessage(t.tip, TTM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
    EXPECT_EQ(SendMessage(t.tip, TTM_GETTOOLCOUNT, 0, 0), 1);
    SendMessage(t.tip, TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&ti));
    EXPECT_EQ(SendMessage(t.tip, TTM_GETTOOLCOUNT, 0, 0), 0);
}

WNDPROC g_tipProc = nullptr;
LRESULT CALLBACK BluePaintingTip(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The paint is taken over completely and not passed on. BeginPaint and EndPaint mark the
    // window as painted; without them WM_PAINT would keep coming. Other messages reach the
    // original procedure, which still measures, places and shows the tip.
    if (message == WM_PAINT) {
        PAINTSTRUCT ps{};
        const HDC dc = BeginPaint(hwnd, &ps);
        RECT r{};
        GetClientRect(hwnd, &r);
        const HBRUSH blue = CreateSolidBrush(RGB(0, 0, 200));
        FillRect(dc, &r, blue);
        DeleteObject(blue);
        EndPaint(hwnd, &ps);
        return 0;
    }
    return CallWindowProc(g_tipProc, hwnd, message, wParam, lParam);
}

TEST(ToolTip, ASubclassPaintsTheTipItself)
{
    Tip t;
    // The procedure is replaced before the tool is added and shown, so the first paint already
    // goes to the subclass.
    g_tipProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtr(t.tip, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&BluePaintingTip)));
    TOOLINFO ti = TrackTool(t.host.hwnd, "Painted by its subclass", TTF_ABSOLUTE);
    SendMessage(t.tip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti));
    SendMessage(t.tip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&ti));
    PumpUntilIdle();
    const RECT r = t.Rect();
    EXPECT_GT(r.right - r.left, 60) << "the tip still sizes itself to its text";
    EXPECT_EQ(Snapshot(t.tip).at(3, 3), RGB(0, 0, 200));
}

} // namespace

namespace {

TEST(DragImage, FollowsThePointerInATopmostWindow)
{
    ControlHost host;
    const HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 0);
    MemoryCanvas image(16, 16, kRed);
    SelectObject(image.dc(), GetStockObject(NULL_PEN));
    const HBITMAP bitmap = CreateBitmap(16, 16, 1, 32, nullptr);
    const HDC dc = CreateCompatibleDC(nullptr);
    const HGDIOBJ old = SelectObject(dc, bitmap);
    BitBlt(dc, 0, 0, 16, 16, image.dc(), 0, 0, SRCCOPY);
    // The bitmap has to be out of the device context before the image list can use it, as GDI
    // allows a bitmap in one context at a time. The list copies the pixels, so the bitmap is
    // deleted once it has been added.
    SelectObject(dc, old);
    DeleteDC(dc);
    ASSERT_EQ(ImageList_Add(list, bitmap, nullptr), 0);
    DeleteObject(bitmap);

    EXPECT_FALSE(ImageList_DragEnter(host.hwnd, 1, 1)) << "no drag begun";
    // The last two numbers are the hot spot, the point of the image that stays under the pointer.
    ASSERT_TRUE(ImageList_BeginDrag(list, 0, 4, 6));
    ImageList_Destroy(list); // the drag keeps its own copy
    // The window exists from the start of the drag but stays hidden until ImageList_DragEnter. Its
    // handle is kept to check at the end that it was destroyed.
    const HWND window = QxDragImageWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_TRUE(GetWindowLongPtr(window, GWL_EXSTYLE) & WS_EX_TOPMOST);
    RECT host_{};
    GetWindowRect(host.hwnd, &host_);
    ASSERT_TRUE(ImageList_DragEnter(host.hwnd, 50, 60));
    RECT r{};
    GetWindowRect(window, &r);
    EXPECT_TRUE(IsWindowVisible(window));
    // Drag positions count from the corner of the whole host window, not of its client area. Less
    // the hot spot of 4, 6, the image starts at 46, 54 from that corner.
    EXPECT_EQ(r.left, host_.left + 50 - 4);
    EXPECT_EQ(r.top, host_.top + 60 - 6);
    EXPECT_EQ(r.right - r.left, 16);
    ImageList_DragMove(80, 90);
    GetWindowRect(window, &r);
    EXPECT_EQ(r.left, host_.left + 80 - 4);
    POINT at{}, hot{};
    // The position comes back in screen coordinates and is that of the pointer; the hot spot has
    // not been subtracted.
    EXPECT_NE(ImageList_GetDragImage(&at, &hot), nullptr);
    EXPECT_EQ(at.x, host_.left + 80);
    EXPECT_EQ(hot.y, 6);
    PumpUntilIdle();
    EXPECT_EQ(Snapshot(window).at(8, 8), kRed);
    // Hiding and showing this way leaves the drag going, which is why the window can come back
    // without another ImageList_DragEnter.
    ImageList_DragShowNolock(FALSE);
    EXPECT_FALSE(IsWindowVisible(window));
    ImageList_DragShowNolock(TRUE);
    EXPECT_TRUE(IsWindowVisible(window));
    ImageList_DragLeave(host.hwnd);
    EXPECT_FALSE(IsWindowVisible(window));
    ImageList_EndDrag();
    EXPECT_EQ(QxDragImageWindow(), nullptr);
    EXPECT_FALSE(IsWindow(window));
}

} // namespace

namespace {

// The tip of a resting pointer shows on the screen, as a window of its own above the others, from
// the queue's own timer.
TEST(ToolTip, ARestingPointerShowsTheTipOnTheScreen)
{
    // The time is static so that the lambda can use it without a capture, as one with captures
    // would not convert to a plain function pointer.
    static ULONGLONG now = 90'000;
    const auto previous = QxSetTimerClockForTesting([] { return now; });
    Tip t;
    // With no flags set, the tool is the rectangle from 0, 0 to 200, 200 in the host, and the
    // relayed point 40, 50 lies inside it.
    TOOLINFO ti{sizeof ti, 0,      t.host.hwnd, 5, {0, 0, 200, 200}, nullptr, const_cast<LPSTR>("resting"),
                0,         nullptr};
    ASSERT_TRUE(SendMessage(t.tip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti)));
    MSG move{t.host.hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(40, 50), 0, {}};
    SendMessage(t.tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&move));
    PumpUntilIdle();
    EXPECT_FALSE(IsWindowVisible(t.tip));
    // The first pump found no time gone by. Adding 600 passes the initial delay of 500, so the
    // next pump delivers the timer message without the test sending one.
    now += 600;
    PumpUntilIdle();
    ASSERT_TRUE(IsWindowVisible(t.tip));
    // Looks up the Qt widget behind the handle, because IsWindowVisible alone would not tell
    // whether Qt shows anything.
    const auto e = qxwin::Layer().Entry(t.tip);
    ASSERT_TRUE(e && e->widget);
    EXPECT_TRUE(e->widget->isVisible()) << "Qt shows the tip's window";
    EXPECT_TRUE(e->widget->isWindow());
    EXPECT_EQ(GetActiveWindow(), t.host.hwnd) << "showing the tip activates nothing";
    QxSetTimerClockForTesting(previous);
}

} // namespace
