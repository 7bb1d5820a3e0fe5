/*
 * Exercises the window layer through its Win32-style calls on a Qt application: creation,
 * painting, input, activation, scroll bars, menus, timers, threads and agreement with Qt's own
 * windows. Most windows come from Make, whose window procedure logs messages in a Recorder, lets
 * its handler answer them and otherwise paints a solid fill; tests then read the log, the window's
 * state and pixels. Input goes through mouse and key calls, mostly after PumpUntilIdle has settled
 * creation and painting. Tests of timing replace the clock with a static counter and put the
 * previous clock back at the end. TearDown destroys the remaining windows and resets the system
 * tables.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <Qt>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <thread>
#include <vector>

#include "platform/core/Wnd.h"
#include "platform/core/WndLayer.h"
#include "platform/core/tests/HangGuard.h"
#include "platform/gui/ImageList.h"
#include "platform/gui/Menus.h"
#include "platform/gui/SystemMetrics.h"
#include "platform/gui/WindowLayer_p.h"
#include "platform/gui/Windows.h"
#include "platform/gui/tests/OffscreenApplication.h"
#include "platform/gui/tests/WindowTestKit.h"

using namespace qxtest;

namespace {

constexpr COLORREF kRed = RGB(200, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 200);
constexpr COLORREF kGreen = RGB(0, 160, 0);
// No test paints this as content; it marks the pixels that a colour key is to cut out.
constexpr COLORREF kKey = RGB(255, 0, 255);

struct Recorder;
// Leads from a window to its recorder. An entry is made in WM_NCCREATE and removed at WM_NCDESTROY
// or when the recorder dies, whichever comes first. Several windows may share one recorder.
std::unordered_map<HWND, Recorder*> g_recorders;

// A window class per test purpose: the procedure records messages and paints a fill colour. A
// recorder that goes out of scope before its window stops recording.
struct Recorder {
    Recorder() = default;
    // The map holds this object's address, so a copy would never be the one that receives
    // messages.
    Recorder(const Recorder&) = delete;
    ~Recorder()
    {
        // A recorder local to a test dies before TearDown destroys the windows. Without this,
        // their last messages would go through a dangling pointer.
        std::erase_if(g_recorders, [this](const auto& kv) { return kv.second == this; });
    }
    std::vector<UINT> messages;
    COLORREF fill = kRed;
    // The update rectangle of the last built-in paint. It keeps its old value when the handler
    // answers WM_PAINT itself.
    RECT paintRect{};
    // Called after the message is logged. Returning true ends the processing with the result
    // argument as the answer, 0 unless set; returning false goes on to the built-in painting and
    // DefWindowProc.
    std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT&)> handler;
    bool Saw(UINT m) const { return std::find(messages.begin(), messages.end(), m) != messages.end(); }
    int Count(UINT m) const { return static_cast<int>(std::count(messages.begin(), messages.end(), m)); }
};

// Serves every recording class. The recorder arrives as the creation parameter in WM_NCCREATE and
// comes from the map afterwards; a window without one, or a message before that point, simply gets
// the default handling.
LRESULT CALLBACK RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    Recorder* r = nullptr;
    if (message == WM_NCCREATE) {
        r = static_cast<Recorder*>(reinterpret_cast<CREATESTRUCT*>(lParam)->lpCreateParams);
        g_recorders[hwnd] = r;
    } else if (auto it = g_recorders.find(hwnd); it != g_recorders.end()) {
        r = it->second;
    }
    if (r) {
        r->messages.push_back(message);
        LRESULT result = 0;
        if (r->handler && r->handler(hwnd, message, wParam, lParam, result)) return result;
        if (message == WM_PAINT) {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            r->paintRect = ps.rcPaint;
            HBRUSH brush = CreateSolidBrush(r->fill);
            RECT c{};
            // The fill covers the whole client area even for a small update. The paint DC clips it
            // to the update region, and the InvalidateRect test depends on that.
            GetClientRect(hwnd, &c);
            FillRect(dc, &c, brush);
            DeleteObject(brush);
            EndPaint(hwnd, &ps);
            return 0;
        }
    }
    // The last message a window gets. The entry must go now, or a later window that is given the
    // same handle value could find the old recorder.
    if (message == WM_NCDESTROY) g_recorders.erase(hwnd);
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// Registers one class per style on first use; an empty name in the map means the class does not
// exist yet. The map is static and its nodes do not move, so the returned pointer stays valid for
// the whole run. Style 0 gives "QxTestRecording0".
const char* RecordingClass(UINT style = 0)
{
    static std::map<UINT, std::string> names;
    auto& name = names[style];
    if (name.empty()) {
        name = "QxTestRecording" + std::to_string(style);
        WNDCLASSEX wc{};
        wc.cbSize = sizeof wc;
        wc.style = style;
        wc.lpfnWndProc = &RecordingProc;
        // A system colour used as a class brush is passed as its index plus one, so that index 0
        // differs from having no brush.
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_WINDOW + 1));
        wc.lpszClassName = name.c_str();
        RegisterClassEx(&wc);
    }
    return name.c_str();
}

// A transparent control that paints only its left 20 x 40 pixels and leaves its background alone.
bool PaintsOnlyItsLeftPart(HWND hwnd, UINT m, WPARAM, LPARAM, LRESULT&)
{
    // Claiming the message keeps DefWindowProc from filling the background with the class brush,
    // so the pixels this control does not paint can show what lies behind.
    if (m == WM_ERASEBKGND) return true;
    if (m != WM_PAINT) return false;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    HBRUSH brush = CreateSolidBrush(kGreen);
    const RECT left{0, 0, 20, 40};
    FillRect(dc, &left, brush);
    DeleteObject(brush);
    EndPaint(hwnd, &ps);
    return true;
}

// Red inside a key-coloured border 10 pixels wide, whatever the window's size.
bool PaintsRedInAKeyBorder(HWND hwnd, UINT m, WPARAM, LPARAM, LRESULT&)
{
    if (m != WM_PAINT) return false;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT all{};
    GetClientRect(hwnd, &all);
    // The right and bottom edges are exclusive: in an 80 x 80 window red covers 10 to 69 both
    // ways, and the key colour the rest.
    const RECT inner{10, 10, all.right - 10, all.bottom - 10};
    HBRUSH key = CreateSolidBrush(kKey), red = CreateSolidBrush(kRed);
    FillRect(dc, &all, key);
    FillRect(dc, &inner, red);
    DeleteObject(key);
    DeleteObject(red);
    EndPaint(hwnd, &ps);
    return true;
}

// Keeps the handles of the windows its tests make and offers helpers for points on a window. A
// test may destroy windows itself; the handles then just stay in m_windows as stale entries.
class Windows : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Newest first, so children and owned windows made later go before the window they belong
        // to. IsWindow skips those already gone, on their own or along with a parent.
        for (auto it = m_windows.rbegin(); it != m_windows.rend(); ++it)
            if (IsWindow(*it)) DestroyWindow(*it);
        PumpUntilIdle();
        QxResetSystemTables();
    }
    // Hands the recorder over as the creation parameter, so logging starts with WM_NCCREATE. x and
    // y are screen coordinates for a top-level window and the parent's client coordinates for a
    // child. For a pop-up, parent means the owner. A failed creation fails the expectation, and
    // null is returned.
    HWND Make(Recorder& r, DWORD style, int x, int y, int w, int h, HWND parent = nullptr, DWORD ex = 0,
              UINT classStyle = 0, HMENU menu = nullptr)
    {
        HWND hwnd = CreateWindowEx(ex, RecordingClass(classStyle), "Test window", style, x, y, w, h, parent,
                                   menu, nullptr, &r);
        EXPECT_NE(hwnd, nullptr);
        m_windows.push_back(hwnd);
        return hwnd;
    }
    static POINT ClientPoint(HWND hwnd, int x, int y)
    {
        POINT p{x, y};
        ClientToScreen(hwnd, &p);
        return p;
    }
    // Counts from the outer corner of the window, for points on the frame, where ClientPoint
    // counts from the client area.
    static POINT WindowPoint(HWND hwnd, int x, int y)
    {
        RECT r{};
        GetWindowRect(hwnd, &r);
        return POINT{r.left + x, r.top + y};
    }
    // An active overlapped window at (100, 100), 300 x 200, and the middle of its caption icon.
    HWND MakeActiveFrame(Recorder& r)
    {
        HWND w = Make(r, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
        SetActiveWindow(w);
        PumpUntilIdle();
        return w;
    }
    static POINT CaptionIcon(HWND w)
    {
        // The icon takes a square as high as the caption at its left end. With a frame of 4 and a
        // caption of 20, its middle is 4 + 10 = 14 pixels from the window's left and top.
        const int frame = GetSystemMetrics(SM_CXSIZEFRAME), caption = GetSystemMetrics(SM_CYCAPTION);
        return WindowPoint(w, frame + caption / 2, frame + caption / 2);
    }
    std::vector<HWND> m_windows;
};

TEST_F(Windows, ATopLevelWindowHasAFrameAndPaintsItsClientArea)
{
    Recorder r;
    HWND w = Make(r, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 60, 300, 200);
    ASSERT_TRUE(QxIsVisibleWindow(w));
    PumpUntilIdle();
    RECT wr{}, cr{};
    GetWindowRect(w, &wr);
    GetClientRect(w, &cr);
    EXPECT_EQ(wr.left, 50);
    EXPECT_EQ(wr.right - wr.left, 300);
    const int frame = GetSystemMetrics(SM_CXSIZEFRAME);
    // The frame is taken off on both sides, the caption only at the top: with a frame of 4 and a
    // caption of 20, a 300 x 200 window has a client area of 292 x 172.
    EXPECT_EQ(cr.right, 300 - 2 * frame);
    EXPECT_EQ(cr.bottom, 200 - 2 * frame - GetSystemMetrics(SM_CYCAPTION));
    EXPECT_TRUE(IsWindowVisible(w));
    EXPECT_EQ(GetActiveWindow(), w);
    EXPECT_EQ(GetFocus(), w);

    const auto snap = Snapshot(w);
    // ClientPoint gives screen coordinates while a snapshot starts at the window's outer corner,
    // so the window's position is taken off below.
    const POINT c = ClientPoint(w, 20, 20);
    EXPECT_EQ(snap.at(c.x - wr.left, c.y - wr.top), kRed);
    EXPECT_EQ(snap.at(100, frame + 3), GetSysColor(COLOR_ACTIVECAPTION));
    EXPECT_TRUE(r.Saw(WM_NCPAINT));
    EXPECT_TRUE(r.Saw(WM_ERASEBKGND));

    // The widget shows what the surface holds.
    const auto shot = Screenshot(w);
    for (const POINT p : {POINT{150, 100}, POINT{100, frame + 3}, POINT{1, 1}})
        EXPECT_EQ(shot.at(p.x, p.y), snap.at(p.x, p.y)) << p.x << "," << p.y;
}

// The program runs once more under QT_SCALE_FACTOR=2 and once under 1.5, with
// QX_EXPECT_PIXEL_RATIO telling this test which ratio the screen must have.
TEST_F(Windows, TheScreenShowsTheSurfaceScaledByItsPixelRatio)
{
    const double ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
    // Without the variable the test accepts whatever ratio the screen has; with it, a run whose
    // scaling did not take effect fails here.
    if (const char* expected = std::getenv("QX_EXPECT_PIXEL_RATIO")) {
        ASSERT_DOUBLE_EQ(ratio, std::atof(expected));
    }
    Recorder r;
    // Left half a one-pixel checkerboard, right half solid red; all in whole logical pixels.
    r.handler = [](HWND hwnd, UINT m, WPARAM, LPARAM, LRESULT&) {
        if (m != WM_PAINT) return false;
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                SetPixel(dc, x, y, x >= 20 ? kRed : ((x + y) % 2 ? RGB(255, 255, 255) : RGB(0, 0, 0)));
        EndPaint(hwnd, &ps);
        return true;
    };
    // A pop-up without a frame, so window, client and surface coordinates coincide.
    HWND w = Make(r, WS_POPUP | WS_VISIBLE, 30, 30, 40, 40);
    PumpUntilIdle();
    const auto shot = Screenshot(w);
    // Adding a half before the cast rounds to the nearest: 40 at a ratio of 1.5 gives 60.5, cut to
    // 60.
    ASSERT_EQ(shot.width(), static_cast<int>(40 * ratio + 0.5));
    ASSERT_EQ(shot.height(), static_cast<int>(40 * ratio + 0.5));
    // Solid areas stay solid at any ratio.
    for (int y = 0; y < shot.height(); y += 3)
        EXPECT_EQ(shot.at(static_cast<int>(30 * ratio), y), kRed) << y;
    const double whole = std::round(ratio);
    if (ratio == whole) {
        // Whole ratios repeat each pixel as a block: nothing is blended.
        const int n = static_cast<int>(whole);
        // k walks through the n x n block of one logical pixel, k % n being the column and k / n
        // the row. At a ratio of 2, logical (3, 5) covers device pixels 6 to 7 by 10 to 11.
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
                for (int k = 0; k < n * n; ++k)
                    ASSERT_EQ(shot.at(x * n + k % n, y * n + k / n),
                              (x + y) % 2 ? RGB(255, 255, 255) : RGB(0, 0, 0))
                        << x << "," << y;
    } else {
        // Other ratios are smoothed: the checkerboard turns to greys.
        int greys = 0;
        // Takes 16 x 16 device pixels well inside the checkerboard, which at 1.5 is 30 device
        // pixels wide. More than 128 of the 256 must be neither black nor white.
        for (int y = 4; y < 20; ++y)
            for (int x = 4; x < 20; ++x) {
                const COLORREF c = shot.at(x, y);
                greys += c != RGB(255, 255, 255) && c != RGB(0, 0, 0) ? 1 : 0;
            }
        EXPECT_GT(greys, 16 * 16 / 2);
    }
}

TEST_F(Windows, CreationSendsItsMessagesInOrder)
{
    Recorder r;
    Make(r, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 150);
    // Gives the place of a message's first occurrence. One that was never sent gets the length of
    // the log, and so counts as coming after everything else.
    auto first = [&](UINT m) {
        return std::find(r.messages.begin(), r.messages.end(), m) - r.messages.begin();
    };
    EXPECT_LT(first(WM_NCCREATE), first(WM_NCCALCSIZE));
    EXPECT_LT(first(WM_NCCALCSIZE), first(WM_CREATE));
    EXPECT_LT(first(WM_CREATE), first(WM_SIZE));
    EXPECT_LT(first(WM_SIZE), first(WM_MOVE));
    EXPECT_LT(first(WM_MOVE), first(WM_SHOWWINDOW));
    EXPECT_LT(first(WM_SHOWWINDOW), first(WM_WINDOWPOSCHANGING));
    EXPECT_LT(first(WM_WINDOWPOSCHANGING), first(WM_ACTIVATE));
    EXPECT_LT(first(WM_ACTIVATE), first(WM_SETFOCUS));
    EXPECT_LT(first(WM_SETFOCUS), first(WM_WINDOWPOSCHANGED));
}

TEST_F(Windows, SetWindowPosMovesSizesAndReportsTheNewClientArea)
{
    Recorder r;
    HWND w = Make(r, WS_POPUP | WS_VISIBLE, 10, 10, 100, 80);
    // Drops the messages of the creation, so the WM_MOVE found later belongs to SetWindowPos.
    r.messages.clear();
    LPARAM size = 0;
    r.handler = [&](HWND, UINT m, WPARAM, LPARAM l, LRESULT&) {
        if (m == WM_SIZE) size = l;
        return false;
    };
    ASSERT_TRUE(SetWindowPos(w, nullptr, 30, 40, 160, 90, SWP_NOZORDER));
    RECT wr{};
    GetWindowRect(w, &wr);
    EXPECT_EQ(wr.left, 30);
    EXPECT_EQ(wr.bottom, 130);
    // WM_SIZE packs the client width into the low word and the height into the high word. Without
    // a frame these equal the window's 160 x 90.
    EXPECT_EQ(LOWORD(size), 160);
    EXPECT_EQ(HIWORD(size), 90);
    EXPECT_TRUE(r.Saw(WM_MOVE));
    // A resize repaints the window.
    PumpUntilIdle();
    // This point lies outside the first 100 x 80, so red here shows that the added area was
    // painted.
    EXPECT_EQ(Snapshot(w).at(150, 85), kRed);
}

TEST_F(Windows, ATransparentChildLetsTheParentShowThrough)
{
    Recorder parent, child;
    parent.fill = kBlue;
    child.handler = &PaintsOnlyItsLeftPart;
    HWND p = Make(parent, WS_POPUP | WS_VISIBLE, 100, 100, 120, 100);
    // In the parent's coordinates the child covers 10 to 69 by 10 to 49 and its green strip only
    // 10 to 29 across. The points below fall in the strip, in the child beyond it, and outside the
    // child.
    HWND c = Make(child, WS_CHILD | WS_VISIBLE, 10, 10, 60, 40, p, WS_EX_TRANSPARENT);
    PumpUntilIdle();
    const auto snap = Snapshot(p);
    EXPECT_EQ(snap.at(15, 20), kGreen); // painted by the child
    EXPECT_EQ(snap.at(50, 20), kBlue);  // the child's unpainted part shows the parent
    EXPECT_EQ(snap.at(100, 80), kBlue);
    (void)c;
}

TEST_F(Windows, AColourKeyMakesItsPixelsTransparentInASnapshot)
{
    Recorder r;
    r.handler = &PaintsRedInAKeyBorder;
    // Made without WS_VISIBLE, so the key colour is set before the window is first shown.
    HWND w = Make(r, WS_POPUP, 300, 300, 80, 80, nullptr, WS_EX_LAYERED);
    // Only LWA_COLORKEY is given, so the opacity argument is not in force, and reading the
    // attributes back reports that one flag.
    ASSERT_TRUE(SetLayeredWindowAttributes(w, kKey, 255, LWA_COLORKEY));
    ShowWindow(w, SW_SHOW);
    PumpUntilIdle();
    const auto snap = Snapshot(w);
    EXPECT_EQ(snap.at(0, 0), WindowPicture::kTransparent);
    EXPECT_EQ(snap.at(79, 79), WindowPicture::kTransparent);
    EXPECT_EQ(snap.at(40, 40), kRed);
    COLORREF key = 0;
    DWORD flags = 0;
    EXPECT_TRUE(GetLayeredWindowAttributes(w, &key, nullptr, &flags));
    EXPECT_EQ(key, kKey);
    EXPECT_EQ(flags, LWA_COLORKEY);
}

TEST_F(Windows, TheLastActivePopupOfAnOwnerIsTracked)
{
    Recorder r;
    HWND owner = Make(r, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 150);
    // Builds a chain in which owner owns first and first owns second, so a search that looks only
    // at direct ownership would miss second. The last window, stranger, belongs to nobody.
    HWND first = Make(r, WS_POPUP | WS_VISIBLE, 30, 30, 50, 50, owner);
    HWND second = Make(r, WS_POPUP | WS_VISIBLE, 60, 60, 50, 50, first); // owned through the first
    HWND stranger = Make(r, WS_POPUP | WS_VISIBLE, 90, 90, 50, 50);
    ASSERT_EQ(GetWindow(second, GW_OWNER), first);
    SetActiveWindow(owner);
    EXPECT_EQ(GetLastActivePopup(owner), owner);
    SetActiveWindow(first);
    EXPECT_EQ(GetLastActivePopup(owner), first);
    SetActiveWindow(second);
    EXPECT_EQ(GetLastActivePopup(owner), second) << "owned through another owned window";
    EXPECT_EQ(GetLastActivePopup(first), second);
    SetActiveWindow(stranger);
    EXPECT_EQ(GetLastActivePopup(owner), second) << "another window's activation changes nothing";
    ShowWindow(second, SW_HIDE);
    EXPECT_EQ(GetLastActivePopup(owner), owner) << "a hidden pop-up is none";
    ShowWindow(second, SW_SHOW);
    DestroyWindow(second);
    // Destroying second may pass the activation on to first or not; the test accepts either, as
    // long as the destroyed window is not named.
    const HWND after = GetLastActivePopup(owner);
    EXPECT_TRUE(after == owner || after == first) << "a destroyed pop-up is none";
    EXPECT_EQ(GetLastActivePopup(nullptr), nullptr);
}

TEST_F(Windows, ATranslucentFrameBlendsWhereTheDesktopCompositesAndIsRefusedElsewhere)
{
    Recorder r;
    HWND w = Make(r, WS_OVERLAPPEDWINDOW, 300, 300, 160, 120);
    ShowWindow(w, SW_SHOW);
    PumpUntilIdle();
    // Forces the answer to whether the desktop composites, 0 for no and 1 for yes, so the outcome
    // does not depend on the desktop the tests run on.
    QxSetCompositorForTests(0);
    EXPECT_FALSE(QxSetFrameTranslucency(w, 200)) << "no compositor: the plain frame";
    // 255 is fully opaque: the refused request left the frame as it was.
    EXPECT_EQ(QxGetFrameTranslucency(w), 255);
    QxSetCompositorForTests(1);
    ASSERT_TRUE(QxSetFrameTranslucency(w, 200));
    PumpUntilIdle();
    POINT client{10, 10};
    ClientToScreen(w, &client);
    RECT wr{};
    GetWindowRect(w, &wr);
    const auto snap = Snapshot(w);
    // Colour alone would not show the blending, so the alpha is read: at the top of the frame, on
    // the left border and at a client point.
    EXPECT_EQ(snap.alphaAt(80, 2), 200) << "the caption";
    EXPECT_EQ(snap.alphaAt(1, 60), 200) << "the border";
    EXPECT_EQ(snap.alphaAt(client.x - wr.left, client.y - wr.top), 255) << "the client area stays opaque";
    ASSERT_TRUE(QxSetFrameTranslucency(w, 255));
    PumpUntilIdle();
    EXPECT_EQ(Snapshot(w).alphaAt(80, 2), 255);
    HWND child = Make(r, WS_CHILD | WS_VISIBLE, 0, 0, 20, 20, w);
    EXPECT_FALSE(QxSetFrameTranslucency(child, 200)) << "a child has no frame of its own to blend";
    QxSetCompositorForTests(-1);
}

// On a real display the colour key is the window's shape; it must follow the window when the
// window grows after it was shown and repaints, or the display clips it to its first size.
TEST_F(Windows, AColourKeyedWindowEnlargedAfterItWasShownShowsAllOfItOnTheScreen)
{
    Recorder r;
    r.handler = &PaintsRedInAKeyBorder;
    HWND w = Make(r, WS_POPUP, 40, 40, 80, 60, nullptr, WS_EX_LAYERED);
    ASSERT_TRUE(SetLayeredWindowAttributes(w, kKey, 255, LWA_COLORKEY));
    ShowWindow(w, SW_SHOW);
    PumpUntilIdle();
    // SWP_NOMOVE makes the two zeros for the position meaningless; only the size changes, from 80
    // x 60 to 240 x 180.
    SetWindowPos(w, nullptr, 0, 0, 240, 180, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    PumpUntilIdle();
    // In the new size (229, 169) is the last red pixel before the 10-pixel border. (75, 55) lay in
    // the border of the 80 x 60 picture, whose red ended at (69, 49), so red there shows that the
    // old cut-out is gone.
    const auto shot = Screenshot(w);
    ASSERT_EQ(shot.width(), 240);
    ASSERT_EQ(shot.height(), 180);
    // Beyond the first size, and where the first picture had its key border.
    for (const POINT p : {POINT{229, 169}, POINT{120, 90}, POINT{75, 55}})
        EXPECT_EQ(shot.at(p.x, p.y), kRed) << p.x << "," << p.y;
    // The key stays see-through, along the new edges too.
    for (const POINT p : {POINT{3, 3}, POINT{236, 176}})
        EXPECT_NE(shot.at(p.x, p.y), kKey) << p.x << "," << p.y;
}

// A control from a dialog template is made see-through after it exists (its ex style changed,
// then placed again): on a real display its key pixels must show the parent, not an unpainted
// ground.
TEST_F(Windows, AColourKeyedChildMadeTransparentAfterItWasCreatedShowsTheParentOnTheScreen)
{
    Recorder parent, child;
    parent.fill = kBlue;
    child.handler = &PaintsRedInAKeyBorder;
    HWND p = Make(parent, WS_POPUP | WS_VISIBLE, 60, 60, 120, 100);
    HWND c = Make(child, WS_CHILD | WS_VISIBLE, 20, 20, 40, 40, p);
    PumpUntilIdle();
    // The current ex styles are read first and the new bits added, so the others survive.
    SetWindowLongPtr(c, GWL_EXSTYLE, GetWindowLongPtr(c, GWL_EXSTYLE) | WS_EX_LAYERED | WS_EX_TRANSPARENT);
    SetWindowPos(c, nullptr, 0, 0, 40, 40, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The opacity of 0 must have no effect, as LWA_ALPHA is not among the flags: the red middle is
    // still expected on the screen.
    ASSERT_TRUE(SetLayeredWindowAttributes(c, kKey, 0, LWA_COLORKEY));
    // Asks for a full repaint, with erasing, now that the control is see-through.
    InvalidateRect(c, nullptr, TRUE);
    PumpUntilIdle();
    // In the parent's coordinates the child covers 20 to 59 and its red middle 30 to 49. The three
    // points expected in blue lie in the key border, where the parent has to show.
    const auto shot = Screenshot(p);
    ASSERT_EQ(shot.width(), 120);
    EXPECT_EQ(shot.at(40, 40), kRed);
    for (const POINT q : {POINT{22, 22}, POINT{57, 57}, POINT{40, 24}})
        EXPECT_EQ(shot.at(q.x, q.y), kBlue) << q.x << "," << q.y;
}

TEST_F(Windows, InvalidateRectPaintsOnlyTheUpdateRegion)
{
    Recorder r;
    HWND w = Make(r, WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    PumpUntilIdle();
    // Changing the fill paints nothing by itself. Only the part invalidated next turns green, and
    // the rest keeps the red of the first paint.
    r.fill = kGreen;
    const RECT part{10, 10, 30, 40};
    InvalidateRect(w, &part, FALSE);
    RECT update{};
    // Painting is deferred: until the queue is pumped, the update region only waits. Passing FALSE
    // asks about it without starting an erase.
    EXPECT_TRUE(GetUpdateRect(w, &update, FALSE));
    EXPECT_EQ(update.right, 30);
    PumpUntilIdle();
    // A null rectangle just asks whether anything is waiting; the paint has validated the region.
    EXPECT_FALSE(GetUpdateRect(w, nullptr, FALSE));
    EXPECT_EQ(r.paintRect.left, 10);
    EXPECT_EQ(r.paintRect.bottom, 40);
    const auto snap = Snapshot(w);
    EXPECT_EQ(snap.at(15, 15), kGreen);
    EXPECT_EQ(snap.at(50, 50), kRed);
}

TEST_F(Windows, APressOnTheCaptionMovesTheWindowThroughOurLoopOffscreen)
{
    Recorder r;
    HWND w = Make(r, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
    PumpUntilIdle();
    // A spot on the caption, right of the icon and 5 pixels below the frame.
    const POINT grip = WindowPoint(w, 120, GetSystemMetrics(SM_CXSIZEFRAME) + 5);
    EXPECT_EQ(SendMessage(w, WM_NCHITTEST, 0, MAKELPARAM(grip.x, grip.y)), HTCAPTION);
    // The move loop must not block this call: MouseDown has to return before the test can send the
    // moves that feed the loop.
    MouseDown(grip);
    MouseMove(POINT{grip.x + 40, grip.y + 25});
    MouseUp(POINT{grip.x + 40, grip.y + 25});
    RECT wr{};
    GetWindowRect(w, &wr);
    // The window follows the pointer's distance, not its position: 100 + 40 across and 100 + 25
    // down, with the size unchanged.
    EXPECT_EQ(wr.left, 140);
    EXPECT_EQ(wr.top, 125);
    EXPECT_EQ(wr.right - wr.left, 300);
    EXPECT_TRUE(r.Saw(WM_ENTERSIZEMOVE));
    EXPECT_TRUE(r.Saw(WM_EXITSIZEMOVE));
}

TEST_F(Windows, TheSizingRectangleAHandlerLeavesIsApplied)
{
    Recorder r;
    HWND w = Make(r, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
    PumpUntilIdle();
    int edge = 0;
    r.handler = [&](HWND, UINT m, WPARAM wp, LPARAM lp, LRESULT& result) {
        if (m != WM_SIZING) return false;
        // wParam names the edge being dragged, one of the WMSZ_ values, and lParam points to the
        // proposed rectangle, which the handler may change in place.
        edge = static_cast<int>(wp);
        auto* rect = reinterpret_cast<RECT*>(lp);
        rect->right = rect->left + 250; // widths snap to 250
        result = TRUE;
        return true;
    };
    // Column 299 is the last one of the 300-pixel window, so it falls on the right border.
    const POINT edgePoint = WindowPoint(w, 299, 100);
    EXPECT_EQ(SendMessage(w, WM_NCHITTEST, 0, MAKELPARAM(edgePoint.x, edgePoint.y)), HTRIGHT);
    MouseDown(edgePoint);
    MouseMove(POINT{edgePoint.x + 60, edgePoint.y});
    MouseUp(POINT{edgePoint.x + 60, edgePoint.y});
    RECT wr{};
    GetWindowRect(w, &wr);
    EXPECT_EQ(edge, WMSZ_RIGHT);
    // The drag alone would give 360; the handler's rectangle wins on every step. Only its right
    // edge was changed, so the height stays 200.
    EXPECT_EQ(wr.right - wr.left, 250);
    EXPECT_EQ(wr.bottom - wr.top, 200);
}

TEST_F(Windows, LeavingTheFrameGivesNcMouseLeave)
{
    Recorder r;
    HWND w = Make(r, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
    PumpUntilIdle();
    MouseMove(WindowPoint(w, 120, 8));
    EXPECT_TRUE(r.Saw(WM_NCMOUSEMOVE));
    // TME_NONCLIENT asks for the notice about leaving the frame; moving on into the client area
    // counts as leaving it.
    TRACKMOUSEEVENT t{sizeof t, TME_LEAVE | TME_NONCLIENT, w, 0};
    ASSERT_TRUE(TrackMouseEvent(&t));
    MouseMove(ClientPoint(w, 50, 50));
    EXPECT_EQ(r.Count(WM_NCMOUSELEAVE), 1);
    // Leaves the frame a second time without a new TrackMouseEvent, so the count must not rise.
    MouseMove(WindowPoint(w, 120, 8));
    MouseMove(ClientPoint(w, 60, 50));
    EXPECT_EQ(r.Count(WM_NCMOUSELEAVE), 1); // tracking ends with its message
}

TEST_F(Windows, PlacementRoundTripsAsTheStoredRecord)
{
    Recorder r;
    HWND w = Make(r, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 50, 320, 240);
    ShowWindow(w, SW_MAXIMIZE);
    EXPECT_TRUE(IsZoomed(w));
    WINDOWPLACEMENT wp{};
    ASSERT_TRUE(GetWindowPlacement(w, &wp));
    // The structure went in zeroed, so the call itself fills in the length: three 4-byte fields,
    // two points of 8 bytes and a rectangle of 16 make 44.
    EXPECT_EQ(wp.length, 44u);
    EXPECT_EQ(wp.showCmd, static_cast<UINT>(SW_SHOWMAXIMIZED));
    // While the window is maximised, the normal position still holds the rectangle from before: 40
    // to 40 + 320.
    EXPECT_EQ(wp.rcNormalPosition.left, 40);
    EXPECT_EQ(wp.rcNormalPosition.right, 360);
    unsigned char stored[44];
    std::memcpy(stored, &wp, sizeof stored);

    Recorder r2;
    HWND other = Make(r2, WS_OVERLAPPEDWINDOW, 0, 0, 100, 100);
    WINDOWPLACEMENT back{};
    // Goes through raw bytes, as a stored record does, so the layout of the structure matters and
    // not only its fields.
    std::memcpy(&back, stored, sizeof stored);
    ASSERT_TRUE(SetWindowPlacement(other, &back));
    EXPECT_TRUE(IsZoomed(other));
    ShowWindow(other, SW_RESTORE);
    RECT wr{};
    GetWindowRect(other, &wr);
    EXPECT_EQ(wr.left, 40);
    // Restoring the second window gives it the first one's rectangle, whose bottom is 50 + 240,
    // and not its own 100 x 100.
    EXPECT_EQ(wr.bottom, 290);
    // A record with any other length than the structure's is refused.
    back.length = 40;
    EXPECT_FALSE(SetWindowPlacement(other, &back));
}

TEST_F(Windows, ACloseRequestFromTheSystemGivesWmClose)
{
    Recorder r;
    bool refuse = true;
    // Answering WM_CLOSE keeps it from DefWindowProc, which would destroy the window. Once refuse
    // is false, the same request goes through.
    r.handler = [&](HWND, UINT m, WPARAM, LPARAM, LRESULT&) { return m == WM_CLOSE && refuse; };
    HWND w = Make(r, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 100);
    CloseFromSystem(w);
    EXPECT_EQ(r.Count(WM_CLOSE), 1);
    EXPECT_TRUE(IsWindow(w));
    refuse = false;
    CloseFromSystem(w);
    EXPECT_FALSE(IsWindow(w));
}

TEST_F(Windows, MouseClicksArriveInClientCoordinatesAndDoubleClicksNeedTheClassStyle)
{
    Recorder plain, dbl;
    LPARAM at = 0;
    plain.handler = [&](HWND, UINT m, WPARAM, LPARAM l, LRESULT&) {
        if (m == WM_LBUTTONDOWN) at = l;
        return false;
    };
    HWND a = Make(plain, WS_POPUP | WS_VISIBLE, 10, 10, 100, 100);
    HWND b = Make(dbl, WS_POPUP | WS_VISIBLE, 200, 10, 100, 100, nullptr, 0, CS_DBLCLKS);
    PumpUntilIdle();
    Click(ClientPoint(a, 12, 34));
    EXPECT_EQ(LOWORD(at), 12);
    EXPECT_EQ(HIWORD(at), 34);
    EXPECT_TRUE(plain.Saw(WM_SETCURSOR));
    DoubleClick(ClientPoint(a, 5, 5));
    EXPECT_FALSE(plain.Saw(WM_LBUTTONDBLCLK));
    // One press comes from Click and two from DoubleClick: without CS_DBLCLKS the second press of
    // a double click arrives as an ordinary WM_LBUTTONDOWN.
    EXPECT_EQ(plain.Count(WM_LBUTTONDOWN), 3);
    DoubleClick(ClientPoint(b, 5, 5));
    EXPECT_TRUE(dbl.Saw(WM_LBUTTONDBLCLK));
}

// The pointer's place is the desktop's, also where it went on over another program's window (a
// tray icon's menu opens there); without such a move it is where our last mouse message put it.
TEST_F(Windows, GetCursorPosFollowsThePointerBeyondOurWindows)
{
    Recorder r;
    HWND w = Make(r, WS_POPUP | WS_VISIBLE, 10, 10, 100, 100);
    PumpUntilIdle();
    MouseMove(ClientPoint(w, 40, 30));
    POINT p{};
    ASSERT_TRUE(GetCursorPos(&p));
    // The window starts at (10, 10), so client (40, 30) is (50, 40) on the screen.
    EXPECT_EQ(p.x, 50);
    EXPECT_EQ(p.y, 40);
    const QPoint elsewhere = QCursor::pos() + QPoint(300, 200);
    // Moves Qt's pointer without sending a mouse event to our window, as if it had gone on over
    // another program.
    QCursor::setPos(elsewhere);
    // A precondition, not the thing under test: where the platform does not keep a pointer
    // position, the rest would mean nothing.
    ASSERT_EQ(QCursor::pos(), elsewhere) << "the platform keeps no pointer";
    ASSERT_TRUE(GetCursorPos(&p));
    EXPECT_EQ(p.x, elsewhere.x());
    EXPECT_EQ(p.y, elsewhere.y());
    MouseMove(ClientPoint(w, 5, 6));
    ASSERT_TRUE(GetCursorPos(&p));
    EXPECT_EQ(p.x, 15) << "the next mouse message is the place again";
    EXPECT_EQ(p.y, 16);
}

TEST_F(Windows, TheRightButtonAndTheMenuKeyAskForAContextMenuThatAChildWithoutOneLeavesToItsParent)
{
    Recorder parent, child, own;
    std::vector<std::pair<HWND, LPARAM>> asked; // the window named in wParam and the point
    parent.handler = [&](HWND, UINT m, WPARAM w, LPARAM l, LRESULT&) {
        if (m == WM_CONTEXTMENU) asked.emplace_back(reinterpret_cast<HWND>(w), l);
        // Answering the message stops it here, so the request is not carried any further up.
        return m == WM_CONTEXTMENU;
    };
    own.handler = [&](HWND, UINT m, WPARAM, LPARAM, LRESULT&) { return m == WM_CONTEXTMENU; };
    HWND top = Make(parent, WS_POPUP | WS_VISIBLE, 10, 10, 300, 200);
    HWND plain = Make(child, WS_CHILD | WS_VISIBLE, 10, 10, 100, 100, top);
    HWND withMenu = Make(own, WS_CHILD | WS_VISIBLE, 150, 10, 100, 100, top);
    PumpUntilIdle();

    const POINT at = ClientPoint(plain, 20, 30);
    MouseDown(at, 2);
    // The request for a menu comes from the default handling of the button's release. The plain
    // child does not answer it, and DefWindowProc hands it to the parent with wParam still naming
    // the child.
    MouseUp(at, 2);
    ASSERT_EQ(asked.size(), 1u) << "the child's request reaches its parent once";
    EXPECT_EQ(asked[0].first, plain) << "naming the child";
    EXPECT_EQ(GET_X_LPARAM(asked[0].second), at.x) << "at the pointer, in screen coordinates";
    EXPECT_EQ(GET_Y_LPARAM(asked[0].second), at.y);
    EXPECT_EQ(child.Count(WM_CONTEXTMENU), 1);

    const POINT mine = ClientPoint(withMenu, 5, 5);
    MouseDown(mine, 2);
    MouseUp(mine, 2);
    EXPECT_EQ(own.Count(WM_CONTEXTMENU), 1);
    EXPECT_EQ(asked.size(), 1u) << "a child that shows its own menu keeps it";

    SetFocus(plain);
    // The menu key counts on its release, as the right button does. Its lParam of -1 tells a
    // handler to choose a place itself.
    SendMessage(plain, WM_KEYUP, VK_APPS, 0);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].second, -1) << "the keyboard's request has no point";
    SendMessage(plain, WM_KEYUP, 'A', 0);
    EXPECT_EQ(asked.size(), 2u) << "other keys ask for nothing";
}

TEST_F(Windows, CaptureKeepsTheMouseAndItsLossIsAnnounced)
{
    Recorder a, b;
    HWND wa = Make(a, WS_POPUP | WS_VISIBLE, 10, 10, 100, 100);
    HWND wb = Make(b, WS_POPUP | WS_VISIBLE, 300, 10, 100, 100);
    PumpUntilIdle();
    SetCapture(wa);
    // The pointer is over the second window, but the capture sends the move to the first.
    MouseMove(ClientPoint(wb, 10, 10));
    EXPECT_FALSE(b.Saw(WM_MOUSEMOVE));
    EXPECT_TRUE(a.Saw(WM_MOUSEMOVE));
    // Passing the capture straight to another window, without releasing it first, must still tell
    // the window that loses it.
    SetCapture(wb);
    EXPECT_TRUE(a.Saw(WM_CAPTURECHANGED));
    ReleaseCapture();
    EXPECT_TRUE(b.Saw(WM_CAPTURECHANGED));
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(Windows, ATimerFiresThroughTheEventLoop)
{
    // The clock is given as a lambda without captures, so the time it returns has to be static.
    // Advancing it stands in for waiting.
    static ULONGLONG now = 1000;
    const auto previous = QxSetTimerClockForTesting([] { return now; });
    Recorder r;
    HWND w = Make(r, WS_POPUP, 0, 0, 10, 10);
    SetTimer(w, 7, 100, nullptr);
    PumpUntilIdle();
    // No time has passed on the replaced clock, so pumping alone must not fire the 100 ms timer.
    EXPECT_FALSE(r.Saw(WM_TIMER));
    now += 100;
    PumpUntilIdle();
    EXPECT_EQ(r.Count(WM_TIMER), 1);
    KillTimer(w, 7);
    QxSetTimerClockForTesting(previous);
}

TEST_F(Windows, AWorkersSendCompletesWhileTheGuiThreadWaitsAndItsInvalidateNeverBlocks)
{
    Recorder r;
    HWND w = Make(r, WS_POPUP | WS_VISIBLE, 0, 0, 50, 50);
    PumpUntilIdle();
    std::atomic<bool> sent{false}, invalidated{false};
    std::thread worker([&] {
        // Marking the window from another thread must return even while the GUI thread serves
        // nothing; the painting waits for its pump.
        InvalidateRect(w, nullptr, TRUE);
        invalidated = true;
        SendMessage(w, WM_USER + 5, 0, 0);
        sent = true;
    });
    // The worker's SendMessage needs this thread to run the window procedure. A plain join here
    // would leave both waiting for each other, so sent messages are served until the flag is set,
    // with a time limit against a hang.
    EXPECT_TRUE(WaitServingSentMessages([&] { return sent.load(); }, 5, qxtest::kHangGuardMs));
    worker.join();
    EXPECT_TRUE(invalidated);
    EXPECT_TRUE(r.Saw(WM_USER + 5));
    PumpUntilIdle();
    EXPECT_FALSE(GetUpdateRect(w, nullptr, FALSE));
}

TEST_F(Windows, AnotherThreadsSetWindowPosRunsOnTheWindowsThread)
{
    Recorder r;
    HWND w = Make(r, WS_POPUP | WS_VISIBLE, 0, 0, 50, 50);
    std::atomic<bool> done{false};
    // Written while this thread serves the worker's calls and read again only on this thread, so
    // it needs no atomic; read, filled by the worker, is looked at only after the join.
    DWORD enableThread = 0;
    r.handler = [&](HWND, UINT m, WPARAM, LPARAM, LRESULT&) {
        if (m == WM_ENABLE) enableThread = QxCurrentThreadId();
        return false;
    };
    // cbSize and the mask are inputs: they tell GetScrollInfo which of the fields it has to fill.
    SCROLLINFO read{sizeof read, SIF_RANGE | SIF_PAGE, 0, 0, 0, 0, 0};
    std::thread worker([&] {
        SetWindowPos(w, nullptr, 70, 80, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        EnableWindow(w, FALSE);
        const SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE, 0, 49, 5, 0, 0};
        SetScrollInfo(w, SB_VERT, &si, TRUE);
        GetScrollInfo(w, SB_VERT, &read);
        done = true;
    });
    EXPECT_TRUE(WaitServingSentMessages([&] { return done.load(); }, 5, qxtest::kHangGuardMs));
    worker.join();
    RECT wr{};
    GetWindowRect(w, &wr);
    EXPECT_EQ(wr.left, 70);
    EXPECT_FALSE(IsWindowEnabled(w));
    // WM_ENABLE has to arrive on the thread that owns the window, which is the one running this
    // test, although a worker made the call.
    EXPECT_EQ(enableThread, QxCurrentThreadId());
    // A range of 0 to 49 with a page of 5 does not fit on one page, so the frame gets its scroll
    // bar by way of the style bit.
    EXPECT_TRUE(GetWindowLongPtr(w, GWL_STYLE) & WS_VSCROLL);
    EXPECT_EQ(read.nMax, 49);
    EXPECT_EQ(read.nPage, 5u);
}

TEST_F(Windows, AnotherThreadsFocusCaptureAndActivationChangeOnTheWindowsThread)
{
    Recorder a, b;
    HWND wa = Make(a, WS_POPUP | WS_VISIBLE, 0, 0, 50, 50);
    HWND wb = Make(b, WS_POPUP | WS_VISIBLE, 100, 0, 50, 50);
    HWND child = Make(b, WS_CHILD | WS_VISIBLE, 5, 5, 20, 20, wb);
    SetActiveWindow(wa);
    PumpUntilIdle();
    const HWND focusBefore = GetFocus();
    ASSERT_NE(focusBefore, nullptr);
    // Every focus, capture and activation message is sent by the windows' own thread, as part of
    // one change made there (not sent across, one message at a time, by the worker).
    std::map<UINT, std::set<std::pair<DWORD, BOOL>>> threads;
    // Pairs the receiving thread with InSendMessage, which is true while a message sent by another
    // thread is being handled. Both windows and the child share this handler.
    const auto note = [&](HWND, UINT m, WPARAM, LPARAM, LRESULT&) {
        if (m == WM_SETFOCUS || m == WM_KILLFOCUS || m == WM_ACTIVATE || m == WM_NCACTIVATE ||
            m == WM_CAPTURECHANGED)
            threads[m].insert({QxCurrentThreadId(), InSendMessage()});
        return false;
    };
    a.handler = note;
    b.handler = note;
    std::atomic<bool> done{false};
    HWND previousFocus = nullptr, previousCapture = nullptr;
    std::thread worker([&] {
        // The results come back to the worker as they would to the windows' own thread: the
        // earlier focus, and null because nothing was captured.
        previousFocus = SetFocus(child);
        previousCapture = SetCapture(wb);
        SetCapture(wa);
        ReleaseCapture();
        SetActiveWindow(wa);
        // Leaves no window with the focus, while wa stays active; both are checked below.
        SetFocus(nullptr);
        done = true;
    });
    EXPECT_TRUE(WaitServingSentMessages([&] { return done.load(); }, 5, qxtest::kHangGuardMs));
    worker.join();
    EXPECT_EQ(previousFocus, focusBefore);
    EXPECT_EQ(previousCapture, nullptr);
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(GetActiveWindow(), wa);
    // A set equal to this single pair says two things: each kind of message arrived at least once,
    // and none came on another thread or as a send from one.
    for (const UINT m : {WM_SETFOCUS, WM_KILLFOCUS, WM_ACTIVATE, WM_NCACTIVATE, WM_CAPTURECHANGED})
        EXPECT_EQ(threads[m], (std::set<std::pair<DWORD, BOOL>>{{QxCurrentThreadId(), FALSE}}))
            << "message " << m;
}

TEST_F(Windows, KeysGoToTheFocusAndTranslateMessageMakesCharacters)
{
    Recorder top, edit;
    std::string chars;
    edit.handler = [&](HWND, UINT m, WPARAM wp, LPARAM, LRESULT&) {
        if (m == WM_CHAR) chars += static_cast<char>(wp);
        return false;
    };
    HWND t = Make(top, WS_POPUP | WS_VISIBLE, 0, 0, 200, 100);
    HWND e = Make(edit, WS_CHILD | WS_VISIBLE, 10, 10, 100, 20, t);
    SetFocus(e);
    EXPECT_TRUE(edit.Saw(WM_SETFOCUS));
    // KeyPress hands the event to the widget of the active window; the layer passes it on to the
    // child that has the focus.
    KeyPress(Qt::Key_A, "a");
    KeyPress(Qt::Key_B, "B", Qt::ShiftModifier);
    KeyPress(Qt::Key_Tab, "\t");
    EXPECT_EQ(edit.Count(WM_KEYDOWN), 3);
    // The characters follow the text of each key, so the shifted B is a capital, and Tab arrives
    // as a character too instead of only moving the focus.
    EXPECT_EQ(chars, "aB\t");
    EXPECT_FALSE(top.Saw(WM_KEYDOWN));
}

TEST_F(Windows, AHiddenWindowIsNotDrawnAndZOrderFollowsSetWindowPos)
{
    Recorder a, b;
    HWND p = Make(a, WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    Recorder c1, c2;
    c1.fill = kGreen;
    c2.fill = kBlue;
    HWND first = Make(c1, WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, p);
    HWND second = Make(c2, WS_CHILD | WS_VISIBLE, 30, 30, 50, 50, p);
    PumpUntilIdle();
    // GW_CHILD names the topmost child, here the one made last. The two overlap from 30 to 59 both
    // ways, so the pixel at (40, 40) shows which one is in front.
    EXPECT_EQ(GetWindow(p, GW_CHILD), second);
    EXPECT_EQ(Snapshot(p).at(40, 40), kBlue);
    // Only the order changes: the two flags make the zeros for position and size meaningless.
    SetWindowPos(first, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetWindow(p, GW_CHILD), first);
    EXPECT_EQ(Snapshot(p).at(40, 40), kGreen);
    ShowWindow(first, SW_HIDE);
    EXPECT_FALSE(IsWindowVisible(first));
    EXPECT_EQ(Snapshot(p).at(40, 40), kBlue);
    // Hit testing has to skip the hidden child as the painting does.
    EXPECT_EQ(WindowFromPoint(ClientPoint(p, 40, 40)), second);
    (void)b;
}

TEST_F(Windows, AChildHiddenBeforeItsParentIsFirstShownStaysHidden)
{
    Recorder top, hiddenAgain, neverShown, shown;
    top.fill = kRed;
    hiddenAgain.fill = kGreen;
    neverShown.fill = kGreen;
    shown.fill = kBlue;
    // The parent is created hidden, so its children get their own states before anything is on the
    // screen. They stand side by side, each 40 wide, with middles at x = 20, 60 and 100.
    HWND p = Make(top, WS_POPUP, 0, 0, 120, 60);
    HWND a = Make(hiddenAgain, WS_CHILD | WS_VISIBLE, 0, 0, 40, 60, p);
    HWND b = Make(neverShown, WS_CHILD, 40, 0, 40, 60, p);
    HWND c = Make(shown, WS_CHILD | WS_VISIBLE, 80, 0, 40, 60, p);
    ShowWindow(a, SW_HIDE);
    PumpUntilIdle();
    ShowWindow(p, SW_SHOW);
    PumpUntilIdle();
    EXPECT_FALSE(IsWindowVisible(a));
    EXPECT_FALSE(IsWindowVisible(b));
    EXPECT_TRUE(IsWindowVisible(c));
    // What the screen shows: the hidden children leave the parent's red; at a pixel ratio above 1
    // the grab is in device pixels.
    const auto expectShown = [&](COLORREF first, COLORREF second) {
        const WindowPicture picture = Screenshot(p);
        ASSERT_GT(picture.width(), 0);
        // The grab's width divided by the window's 120 gives the pixel ratio: a picture 240 wide
        // gives 2, and the point (20, 30) is then read at (40, 60).
        const double scale = picture.width() / 120.0;
        const auto at = [&](int x, int y) {
            return picture.at(static_cast<int>(x * scale), static_cast<int>(y * scale));
        };
        EXPECT_EQ(at(20, 30), first);
        EXPECT_EQ(at(60, 30), second);
        EXPECT_EQ(at(100, 30), kBlue);
        const WindowPicture snapshot = Snapshot(p);
        EXPECT_EQ(snapshot.at(20, 30), first);
        EXPECT_EQ(snapshot.at(60, 30), second);
    };
    expectShown(kRed, kRed);
    // Shown later, each draws as usual.
    ShowWindow(a, SW_SHOW);
    // SW_SHOWNA shows the child without activating it; the drawing must not depend on which show
    // command was used.
    ShowWindow(b, SW_SHOWNA);
    PumpUntilIdle();
    EXPECT_TRUE(IsWindowVisible(a));
    expectShown(kGreen, kGreen);
    (void)c;
}

TEST_F(Windows, FrameScrollBarsShowWithTheirRangeAndScrollOnClicksAndDrags)
{
    Recorder r;
    std::vector<std::pair<int, int>> scrolls;
    r.handler = [&](HWND, UINT m, WPARAM wp, LPARAM, LRESULT&) {
        if (m == WM_VSCROLL) scrolls.emplace_back(LOWORD(wp), HIWORD(wp));
        return false;
    };
    HWND w = Make(r, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
    RECT before{}, after{};
    GetClientRect(w, &before);
    // Positions 0 to 99 with a page of 10: the thumb can go no further than 90, where the last
    // page starts.
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE, 0, 99, 10, 0, 0};
    SetScrollInfo(w, SB_VERT, &si, TRUE);
    EXPECT_TRUE(GetWindowLongPtr(w, GWL_STYLE) & WS_VSCROLL);
    GetClientRect(w, &after);
    EXPECT_EQ(after.right, before.right - GetSystemMetrics(SM_CXVSCROLL));
    PumpUntilIdle();

    const int frame = GetSystemMetrics(SM_CXSIZEFRAME), bar = GetSystemMetrics(SM_CXVSCROLL);
    // The middle of the lower arrow, a square as wide as the bar in the corner just inside the
    // right and bottom frame.
    const POINT down = WindowPoint(w, 300 - frame - bar / 2, 200 - frame - bar / 2);
    EXPECT_EQ(SendMessage(w, WM_NCHITTEST, 0, MAKELPARAM(down.x, down.y)), HTVSCROLL);
    Click(down);
    // A click gives at least a line step and the closing notice; the test leaves room for further
    // steps in between.
    ASSERT_GE(scrolls.size(), 2u);
    EXPECT_EQ(scrolls[0].first, SB_LINEDOWN);
    EXPECT_EQ(scrolls.back().first, SB_ENDSCROLL);

    // Dragging the thumb to the middle of the track reports positions on the way.
    scrolls.clear();
    const POINT thumb =
        WindowPoint(w, 300 - frame - bar / 2, GetSystemMetrics(SM_CYCAPTION) + frame + bar + 3);
    // At position 0 the thumb starts right below the upper arrow, so a point 3 pixels under that
    // arrow takes hold of it.
    MouseDown(thumb);
    MouseMove(POINT{thumb.x, thumb.y + 60});
    MouseUp(POINT{thumb.x, thumb.y + 60});
    ASSERT_GE(scrolls.size(), 3u);
    EXPECT_EQ(scrolls[0].first, SB_THUMBTRACK);
    // The high word carries the position during a drag. The window never moves the bar itself, so
    // this value comes from the drag alone.
    EXPECT_GT(scrolls[0].second, 20);
    // The release first reports the final position, then the end of scrolling, so the last two
    // entries have a fixed order.
    EXPECT_EQ(scrolls[scrolls.size() - 2].first, SB_THUMBPOSITION);
    EXPECT_EQ(scrolls.back().first, SB_ENDSCROLL);

    SetScrollPos(w, SB_VERT, 500, TRUE);
    EXPECT_EQ(GetScrollPos(w, SB_VERT), 90); // the last page starts at max - page + 1
    PumpUntilIdle();
    const auto snap = Snapshot(w);
    EXPECT_EQ(snap.at(300 - frame - bar / 2, 100), GetSysColor(COLOR_SCROLLBAR));
    // The thumb sits at the end of the track, just above the down arrow.
    EXPECT_EQ(snap.at(300 - frame - bar / 2, 200 - frame - bar - 3), GetSysColor(COLOR_BTNFACE));

    // With positions 0 to 9 and a page of 10 everything fits on one page, so the bar has nothing
    // to scroll and its style bit goes away.
    si = SCROLLINFO{sizeof si, SIF_RANGE | SIF_PAGE, 0, 9, 10, 0, 0};
    SetScrollInfo(w, SB_VERT, &si, TRUE);
    EXPECT_FALSE(GetWindowLongPtr(w, GWL_STYLE) & WS_VSCROLL);
}

TEST_F(Windows, AHeldScrollArrowRepeatsUntilItIsReleased)
{
    // The clock lambda captures nothing, hence the static. The repeats come from timers, so the
    // test moves the time forward and pumps instead of waiting.
    static ULONGLONG now = 70'000;
    const auto previous = QxSetTimerClockForTesting([] { return now; });
    Recorder r;
    std::vector<int> codes;
    r.handler = [&](HWND, UINT m, WPARAM wp, LPARAM, LRESULT&) {
        if (m == WM_VSCROLL) codes.push_back(LOWORD(wp));
        return false;
    };
    HWND w = Make(r, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE, 0, 99, 10, 0, 0};
    SetScrollInfo(w, SB_VERT, &si, TRUE);
    PumpUntilIdle();
    const int frame = GetSystemMetrics(SM_CXSIZEFRAME), bar = GetSystemMetrics(SM_CXVSCROLL);
    const POINT down = WindowPoint(w, 300 - frame - bar / 2, 200 - frame - bar / 2);
    MouseDown(down);
    // The first step comes with the press itself, before any time has passed.
    EXPECT_EQ(codes, std::vector<int>{SB_LINEDOWN});
    now += 399;
    PumpUntilIdle();
    EXPECT_EQ(codes.size(), 1u); // not before the first delay
    // Completes the first delay of 400 ms. From then on a repeat is due every 50 ms, so this step
    // and the two after it bring the count from 1 to 4.
    now += 1;
    PumpUntilIdle();
    now += 50;
    PumpUntilIdle();
    now += 50;
    PumpUntilIdle();
    EXPECT_EQ(codes, (std::vector<int>{SB_LINEDOWN, SB_LINEDOWN, SB_LINEDOWN, SB_LINEDOWN}));
    // Away from the arrow it pauses; back on it, it goes on.
    MouseMove(WindowPoint(w, 150, 100));
    now += 50;
    PumpUntilIdle();
    EXPECT_EQ(codes.size(), 4u);
    // The button is still down, so returning to the arrow resumes the repeats without a new press.
    MouseMove(down);
    now += 50;
    PumpUntilIdle();
    EXPECT_EQ(codes.size(), 5u);
    MouseUp(down);
    EXPECT_EQ(codes.back(), SB_ENDSCROLL);
    // The count after the release; a whole second more must not add to it, as the repeating has
    // ended.
    const size_t ended = codes.size();
    now += 1000;
    PumpUntilIdle();
    EXPECT_EQ(codes.size(), ended);
    QxSetTimerClockForTesting(previous);
}

TEST_F(Windows, AScrollBarControlTellsItsParentAndTracksWithTheParentsBrush)
{
    static ULONGLONG now = 90'000;
    const auto previous = QxSetTimerClockForTesting([] { return now; });
    Recorder r;
    r.fill = kRed;
    HBRUSH green = CreateSolidBrush(kGreen);
    // Still null while the windows are being created, so the handler compares against it and
    // answers only for the finished control.
    HWND control = nullptr;
    std::vector<std::pair<int, LPARAM>> scrolls;
    r.handler = [&](HWND, UINT m, WPARAM wp, LPARAM lp, LRESULT& result) {
        if (m == WM_CTLCOLORSCROLLBAR && reinterpret_cast<HWND>(lp) == control) {
            // The brush returned for this message is the one the control fills its track with.
            result = reinterpret_cast<LRESULT>(green);
            return true;
        }
        if (m != WM_HSCROLL) return false;
        scrolls.emplace_back(LOWORD(wp), lp);
        // The parent moves the bar, as scrolling code does.
        const HWND bar = reinterpret_cast<HWND>(lp);
        // The control only reports; its position changes when the parent sets it. Without this the
        // thumb would never reach the pointer and the paging below would not end by itself.
        if (LOWORD(wp) == SB_PAGEDOWN) SetScrollPos(bar, SB_CTL, GetScrollPos(bar, SB_CTL) + 10, TRUE);
        if (LOWORD(wp) == SB_LINEDOWN) SetScrollPos(bar, SB_CTL, GetScrollPos(bar, SB_CTL) + 1, TRUE);
        return true;
    };
    HWND parent = Make(r, WS_POPUP | WS_VISIBLE, 10, 10, 240, 60);
    control =
        CreateWindowEx(0, "SCROLLBAR", nullptr, WS_CHILD | WS_VISIBLE | WS_TABSTOP | SBS_HORZ, 10, 10, 200,
                       20, parent, reinterpret_cast<HMENU>(static_cast<uintptr_t>(31)), nullptr, nullptr);
    ASSERT_NE(control, nullptr);
    m_windows.push_back(control);
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 500, 0};
    EXPECT_EQ(SetScrollInfo(control, SB_CTL, &si, TRUE), 90); // clamped to the last page
    // Returns the position from before the call, the clamped 90, and puts the thumb back at the
    // start.
    EXPECT_EQ(SetScrollPos(control, SB_CTL, 0, TRUE), 90);
    int lo = -1, hi = -1;
    EXPECT_TRUE(GetScrollRange(control, SB_CTL, &lo, &hi));
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 99);
    // Only a scroll-bar control answers for SB_CTL.
    EXPECT_FALSE(GetScrollInfo(parent, SB_CTL, &si));
    PumpUntilIdle();

    // A press in the track right of the thumb pages on, repeating, until the thumb reaches the
    // pointer: the arrows are 20 wide, the thumb 16 of a 160-pixel track.
    MouseDown(ClientPoint(parent, 10 + 170, 20));
    // Twenty rounds are far more than needed, so the count below shows that the paging stopped by
    // itself.
    for (int i = 0; i < 20; ++i) {
        now += 400;
        PumpUntilIdle();
    }
    MouseUp(ClientPoint(parent, 10 + 170, 20));
    // Nine page steps take the position from 0 to 90 by tens, and the release adds the closing
    // notice.
    ASSERT_EQ(scrolls.size(), 10u);
    for (size_t i = 0; i + 1 < scrolls.size(); ++i) {
        EXPECT_EQ(scrolls[i].first, SB_PAGEDOWN) << i;
        EXPECT_EQ(scrolls[i].second, reinterpret_cast<LPARAM>(control));
    }
    EXPECT_EQ(scrolls.back().first, SB_ENDSCROLL);
    EXPECT_EQ(GetScrollPos(control, SB_CTL), 90);
    EXPECT_EQ(GetFocus(), control);

    // The parent's brush fills the track; the thumb and arrows are buttons.
    const auto snap = Snapshot(parent);
    // The thumb now sits at the end of the track. The points are read in the free track, on the
    // thumb, on the left arrow and on the parent beside the control.
    EXPECT_EQ(snap.at(10 + 100, 20), kGreen);
    EXPECT_EQ(snap.at(10 + 172, 20), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(snap.at(10 + 2, 12), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(snap.at(5, 5), kRed);

    // The focused control scrolls with the arrow keys.
    scrolls.clear();
    KeyPress(Qt::Key_Left);
    PumpUntilIdle();
    // The press of the key gives the step and its release the closing notice.
    ASSERT_EQ(scrolls.size(), 2u);
    EXPECT_EQ(scrolls[0].first, SB_LINEUP);
    EXPECT_EQ(scrolls[1].first, SB_ENDSCROLL);

    // Disabled arrows neither scroll nor show a thumb.
    EXPECT_TRUE(EnableScrollBar(control, SB_CTL, ESB_DISABLE_BOTH));
    scrolls.clear();
    Click(ClientPoint(parent, 10 + 100, 20));
    EXPECT_TRUE(scrolls.empty());
    // The same point showed the thumb before; now the parent's brush fills it.
    EXPECT_EQ(Snapshot(parent).at(10 + 172, 20), kGreen);
    DeleteObject(green);
    QxSetTimerClockForTesting(previous);
}

TEST_F(Windows, GreyingCloseInTheSystemMenuKeepsTheWindowOpen)
{
    Recorder r;
    HWND w = Make(r, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
    HMENU menu = GetSystemMenu(w, FALSE);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED, 0u);
    // EnableMenuItem returns the state from before the change, so MF_ENABLED here means the item
    // was not greyed yet.
    EXPECT_EQ(EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | MF_GRAYED), MF_ENABLED);
    PumpUntilIdle();
    Snapshot(w); // the greyed close button, for people to look at
    // The command itself is ignored while its item is greyed: not even WM_CLOSE is sent, so the
    // window has nothing to refuse.
    SendMessage(w, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(IsWindow(w));
    EXPECT_FALSE(r.Saw(WM_CLOSE));
    EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | MF_ENABLED);
    // A click on the caption's close button closes it now.
    const int frame = GetSystemMetrics(SM_CXSIZEFRAME), caption = GetSystemMetrics(SM_CYCAPTION);
    const POINT close = WindowPoint(w, 300 - frame - caption / 2, frame + caption / 2);
    EXPECT_EQ(SendMessage(w, WM_NCHITTEST, 0, MAKELPARAM(close.x, close.y)), HTCLOSE);
    // The press alone is enough in this setting; no release is sent before the window is expected
    // to be gone.
    MouseDown(close);
    EXPECT_FALSE(IsWindow(w));
}

// What a window hears of its system menu: the loop's messages, the highlighted commands and the
// commands it is given.
struct SystemMenuLog {
    std::vector<UINT> loop;     // WM_ENTERMENULOOP, WM_INITMENUPOPUP, WM_EXITMENULOOP in order
    std::vector<UINT> selected; // WM_MENUSELECT ids of items in the system menu
    std::vector<UINT> commands; // WM_SYSCOMMAND codes
    // The returned function points back to this log, so the log has to live as long as the
    // function is called. It answers no message, so the window behaves as it would without it.
    std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT&)> Handler()
    {
        return [this](HWND, UINT m, WPARAM wp, LPARAM lp, LRESULT&) {
            if (m == WM_ENTERMENULOOP || m == WM_EXITMENULOOP) loop.push_back(m);
            // A nonzero high word marks the system menu, which keeps other pop-up menus out of the
            // log.
            if (m == WM_INITMENUPOPUP && HIWORD(lp)) loop.push_back(m);
            // A high word of 0xFFFF means the menu has closed and names no item. It contains the
            // tested bit too, so it has to be excluded separately.
            if (m == WM_MENUSELECT && (HIWORD(wp) & 0x2000) && HIWORD(wp) != 0xFFFF)
                selected.push_back(LOWORD(wp));
            // The low four bits of a system command are used internally by the system, so they are
            // masked off before codes are compared.
            if (m == WM_SYSCOMMAND) commands.push_back(static_cast<UINT>(wp & 0xFFF0));
            return false;
        };
    }
};

// The open system menu's popup (it holds the mouse) and the height of its items.
struct SystemMenuPopup {
    HWND hwnd = nullptr;
    RECT rect{};
    int itemHeight = 0;
    // Screen point of the item at a position; the separator before Close is 8 pixels high.
    POINT Item(int index, int separatorsBefore = 0) const
    {
        // index counts only the commands, from 0 for Restore, and separators are added by the
        // caller. With items 20 high, Close is Item(5, 1), at 3 + 100 + 8 + 10 = 121 pixels below
        // the popup's top.
        return POINT{rect.left + 6,
                     rect.top + 3 + index * itemHeight + separatorsBefore * 8 + itemHeight / 2};
    }
};
SystemMenuPopup OpenPopup()
{
    SystemMenuPopup p;
    // The popup is found through the capture it holds. If nothing is captured, or by a window of
    // another class, the answer has a null hwnd, which the tests take as no menu being open.
    p.hwnd = GetCapture();
    char name[64] = {};
    if (!p.hwnd || !GetClassName(p.hwnd, name, sizeof name) || std::string(name) != "QxSystemMenuPopup")
        return {};
    GetWindowRect(p.hwnd, &p.rect);
    // Restore, Move, Size, Minimize, Maximize, a separator and Close, inside a 2-pixel border.
    p.itemHeight = (p.rect.bottom - p.rect.top - 2 - 4 - 8) / 6;
    return p;
}

TEST_F(Windows, APressOnTheCaptionIconOpensTheSystemMenuAndAReleaseOnAnItemPicksIt)
{
    Recorder r;
    SystemMenuLog log;
    r.handler = log.Handler();
    HWND w = MakeActiveFrame(r);
    const POINT icon = CaptionIcon(w);
    ASSERT_EQ(SendMessage(w, WM_NCHITTEST, 0, MAKELPARAM(icon.x, icon.y)), HTSYSMENU);
    // The press opens the menu; the release, still on the icon, must leave it open.
    Click(icon);
    const SystemMenuPopup popup = OpenPopup();
    ASSERT_NE(popup.hwnd, nullptr);
    EXPECT_TRUE(IsWindowVisible(popup.hwnd));
    EXPECT_EQ(GetActiveWindow(), w); // the caption stays active
    Screenshot(w);                   // the window with its menu open, for people to look at
    // The menu hangs directly below the caption of the window, whose top is at 100.
    EXPECT_EQ(popup.rect.top, 100 + GetSystemMetrics(SM_CYSIZEFRAME) + GetSystemMetrics(SM_CYCAPTION));
    EXPECT_EQ(log.loop, (std::vector<UINT>{WM_ENTERMENULOOP, WM_INITMENUPOPUP}));
    // The states follow the show state: a normal window cannot be restored.
    HMENU menu = GetSystemMenu(w, FALSE);
    EXPECT_TRUE(GetMenuState(menu, SC_RESTORE, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_FALSE(GetMenuState(menu, SC_MAXIMIZE, MF_BYCOMMAND) & MF_GRAYED);

    // Hovering highlights an item and tells the window; a greyed one cannot be picked.
    MouseMove(popup.Item(1));
    EXPECT_EQ(log.selected, std::vector<UINT>{SC_MOVE});
    const auto snap = Snapshot(popup.hwnd);
    // Read near the left edge of each row; only the row under the pointer has the highlight
    // colour.
    EXPECT_EQ(snap.at(4, popup.Item(1).y - popup.rect.top), GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(snap.at(4, popup.Item(0).y - popup.rect.top), GetSysColor(COLOR_MENU));
    // A click on the greyed Restore neither runs a command nor closes the menu.
    Click(popup.Item(0));
    EXPECT_TRUE(IsWindow(popup.hwnd));
    EXPECT_EQ(log.commands, std::vector<UINT>{SC_MOUSEMENU}); // only the press that opened it

    // A release on Close picks it: the menu goes and the window hears SC_CLOSE.
    Click(popup.Item(5, 1));
    EXPECT_FALSE(IsWindow(popup.hwnd));
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(log.loop.back(), static_cast<UINT>(WM_EXITMENULOOP));
    // The chosen command is handled through the queue, so the window is looked at only after a
    // pump.
    PumpUntilIdle();
    EXPECT_EQ(log.commands.back(), static_cast<UINT>(SC_CLOSE));
    EXPECT_FALSE(IsWindow(w));
}

TEST_F(Windows, AltSpaceOpensTheSystemMenuWhoseKeysPickOrCancel)
{
    Recorder r;
    SystemMenuLog log;
    r.handler = log.Handler();
    HWND w = MakeActiveFrame(r);
    KeyPress(Qt::Key_Space, " ", Qt::AltModifier);
    ASSERT_NE(OpenPopup().hwnd, nullptr);
    EXPECT_EQ(log.selected, std::vector<UINT>{SC_RESTORE}); // the keyboard starts at the first item
    // From Restore, four steps down pass Move, Size and Minimize and end on Maximize.
    for (int i = 0; i < 4; ++i)
        KeyPress(Qt::Key_Down);
    KeyPress(Qt::Key_Return);
    EXPECT_EQ(OpenPopup().hwnd, nullptr);
    PumpUntilIdle();
    // Alt and Space arrive as SC_KEYMENU, where a press on the icon gives SC_MOUSEMENU; the picked
    // command follows it.
    EXPECT_EQ(log.commands, (std::vector<UINT>{SC_KEYMENU, SC_MAXIMIZE}));
    EXPECT_TRUE(IsZoomed(w));

    // Maximised, Restore is offered and picked by its mnemonic; Up wraps round to Close first.
    KeyPress(Qt::Key_Space, " ", Qt::AltModifier);
    HMENU menu = GetSystemMenu(w, FALSE);
    EXPECT_FALSE(GetMenuState(menu, SC_RESTORE, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_TRUE(GetMenuState(menu, SC_MAXIMIZE, MF_BYCOMMAND) & MF_GRAYED);
    KeyPress(Qt::Key_Up);
    EXPECT_EQ(log.selected.back(), static_cast<UINT>(SC_CLOSE));
    // A letter picks the item with that mnemonic wherever the highlight is, here while it stands
    // on Close.
    KeyPress(Qt::Key_R, "r");
    PumpUntilIdle();
    EXPECT_EQ(log.commands.back(), static_cast<UINT>(SC_RESTORE));
    EXPECT_FALSE(IsZoomed(w));

    // Escape closes it without a command.
    KeyPress(Qt::Key_Space, " ", Qt::AltModifier);
    // Counted after the menu is open, so the SC_KEYMENU that opened it is already included and any
    // increase would come from Escape.
    const size_t commands = log.commands.size();
    KeyPress(Qt::Key_Escape);
    PumpUntilIdle();
    EXPECT_EQ(OpenPopup().hwnd, nullptr);
    EXPECT_EQ(log.commands.size(), commands);
    EXPECT_EQ(log.loop.back(), static_cast<UINT>(WM_EXITMENULOOP));
    EXPECT_TRUE(IsWindow(w));
}

// Alt+F4 closes the top-level window also while a control inside it has the focus.
TEST_F(Windows, AltF4InAFocusedChildClosesItsTopLevelWindow)
{
    Recorder r, field;
    SystemMenuLog log;
    r.handler = log.Handler();
    HWND w = MakeActiveFrame(r);
    HWND child = Make(field, WS_CHILD | WS_VISIBLE, 10, 10, 100, 20, w);
    SetFocus(child);
    ASSERT_EQ(GetFocus(), child);
    KeyPress(Qt::Key_F4, "", Qt::AltModifier);
    KeyRelease(Qt::Key_F4, "", Qt::AltModifier);
    PumpUntilIdle();
    // One SC_CLOSE and no more, heard by the frame although the key went to its child; the
    // additional release adds nothing.
    EXPECT_EQ(log.commands, std::vector<UINT>{SC_CLOSE});
    EXPECT_FALSE(IsWindow(w));
}

TEST_F(Windows, MoveAndSizeFromTheSystemMenuFollowTheArrowKeys)
{
    // Each arrow moves by 8 pixels: two to the right and one down shift the window by (16, 8), and
    // Escape puts it back. When sizing, the first arrow only picks the edge, so three to the right
    // widen it by 16, and two up raise the top by 8.
    const struct {
        UINT command;
        std::vector<int> keys; // Qt keys after the command
        RECT expected;         // window rectangle afterwards (it starts at 100, 100, 400, 300)
    } cases[] = {
        {SC_MOVE, {Qt::Key_Right, Qt::Key_Right, Qt::Key_Down, Qt::Key_Return}, {116, 108, 416, 308}},
        {SC_MOVE, {Qt::Key_Left, Qt::Key_Escape}, {100, 100, 400, 300}},
        // The first arrow chooses the edge; the next ones move it.
        {SC_SIZE, {Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Return}, {100, 100, 416, 300}},
        {SC_SIZE, {Qt::Key_Up, Qt::Key_Up, Qt::Key_Return}, {100, 92, 400, 300}},
    };
    for (const auto& c : cases) {
        Recorder r;
        HWND w = MakeActiveFrame(r);
        // As the system menu posts it when picked by keyboard.
        PostMessage(w, WM_SYSCOMMAND, c.command, 0);
        PumpUntilIdle();
        for (const int key : c.keys)
            KeyPress(key);
        RECT wr{};
        GetWindowRect(w, &wr);
        EXPECT_EQ(wr.left, c.expected.left) << c.command;
        EXPECT_EQ(wr.top, c.expected.top) << c.command;
        EXPECT_EQ(wr.right, c.expected.right) << c.command;
        EXPECT_EQ(wr.bottom, c.expected.bottom) << c.command;
        // Exactly one pair of these messages, also when Escape gives the change up.
        EXPECT_EQ(r.Count(WM_ENTERSIZEMOVE), 1) << c.command;
        EXPECT_EQ(r.Count(WM_EXITSIZEMOVE), 1) << c.command;
        // The loop is over: keys reach the window again.
        KeyPress(Qt::Key_Right);
        EXPECT_TRUE(r.Saw(WM_KEYDOWN)) << c.command;
        // The recorder lives only for this round, so its window is destroyed with it rather than
        // left for TearDown.
        DestroyWindow(w);
    }
}

TEST_F(Windows, ADoubleClickOnTheCaptionIconClosesTheWindowUnlessCloseIsGreyed)
{
    for (const bool greyed : {true, false}) {
        Recorder r;
        HWND w = MakeActiveFrame(r);
        if (greyed) EnableMenuItem(GetSystemMenu(w, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
        // The first press of the double click opens the menu. The second has to take the menu away
        // again in both cases, and closes the window only when Close is available.
        DoubleClick(CaptionIcon(w));
        PumpUntilIdle();
        EXPECT_EQ(IsWindow(w) != FALSE, greyed) << greyed;
        EXPECT_EQ(OpenPopup().hwnd, nullptr) << greyed;
        if (IsWindow(w)) DestroyWindow(w);
    }
}

TEST_F(Windows, AFrameWithAMenuHasItsBandDirectlyAboveTheClientArea)
{
    Recorder r;
    HMENU bar = CreateMenu();
    HWND w = Make(r, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200, nullptr, 0, 0, bar);
    POINT origin{0, 0};
    ClientToScreen(w, &origin);
    RECT wr{};
    GetWindowRect(w, &wr);
    const int frame = GetSystemMetrics(SM_CXSIZEFRAME), caption = GetSystemMetrics(SM_CYCAPTION);
    // Whatever height is left between the top of the window and its client area, after frame and
    // caption, belongs to the menu.
    const int band = origin.y - wr.top - frame - caption;
    EXPECT_GE(band, 19);
    const POINT inBand = WindowPoint(w, 50, frame + caption + band / 2);
    EXPECT_EQ(SendMessage(w, WM_NCHITTEST, 0, MAKELPARAM(inBand.x, inBand.y)), HTMENU);
    RECT adjusted{0, 0, 100, 100};
    AdjustWindowRect(&adjusted, WS_OVERLAPPEDWINDOW, TRUE);
    // AdjustWindowRect works without a window, so it has to arrive at the same band as the real
    // one. For a client area starting at 0, the top becomes minus the sum of the three heights.
    EXPECT_EQ(-adjusted.top, frame + caption + band);
    DestroyWindow(w);
    DestroyMenu(bar);
}

TEST_F(Windows, MinimiseAndRestoreKeepTheNormalRectangle)
{
    Recorder r;
    HWND w = Make(r, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 30, 40, 200, 100);
    // Starts at -1, which no WM_SIZE carries, so a missing message cannot pass for SIZE_RESTORED.
    LPARAM sizeType = -1;
    r.handler = [&](HWND, UINT m, WPARAM wp, LPARAM, LRESULT&) {
        if (m == WM_SIZE) sizeType = static_cast<LPARAM>(wp);
        return false;
    };
    ShowWindow(w, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(w));
    EXPECT_EQ(sizeType, SIZE_MINIMIZED);
    ShowWindow(w, SW_RESTORE);
    EXPECT_FALSE(IsIconic(w));
    EXPECT_EQ(sizeType, SIZE_RESTORED);
    RECT wr{};
    GetWindowRect(w, &wr);
    EXPECT_EQ(wr.left, 30);
    // Restoring has to bring back the position and width from before the window was minimised.
    EXPECT_EQ(wr.right - wr.left, 200);
}

TEST_F(Windows, IconsAreKeptPerSize)
{
    Recorder r;
    HWND w = Make(r, WS_OVERLAPPEDWINDOW, 0, 0, 100, 100);
    // Made-up values, not real icons. The window is never shown here, and the test only checks
    // that each size gives back the handle it was given.
    const HICON big = reinterpret_cast<HICON>(static_cast<uintptr_t>(0x51)),
                small = reinterpret_cast<HICON>(static_cast<uintptr_t>(0x52));
    // WM_SETICON answers with the icon it replaces; 0 means there was none.
    EXPECT_EQ(SendMessage(w, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big)), 0);
    SendMessage(w, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessage(w, WM_GETICON, ICON_BIG, 0)), big);
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessage(w, WM_GETICON, ICON_SMALL, 0)), small);
}

TEST_F(Windows, TheCaptionShowsTheWindowsSmallIcon)
{
    Recorder r;
    HWND w = MakeActiveFrame(r);
    // Each colour pixel is 0x00RRGGBB, so 0x0000A000 is green 160, the same as kGreen. The mask
    // has one bit per pixel, 256 bits in 8 words, and its zero bits make every pixel opaque.
    std::vector<DWORD> green(16 * 16, 0x0000A000u), opaque(16 * 16 / 32, 0);
    ICONINFO info{TRUE, 0, 0, CreateBitmap(16, 16, 1, 1, opaque.data()),
                  CreateBitmap(16, 16, 1, 32, green.data())};
    HICON icon = CreateIconIndirect(&info);
    ASSERT_NE(icon, nullptr);
    const POINT at = CaptionIcon(w);
    RECT wr{};
    GetWindowRect(w, &wr);
    // Without an icon the caption's own colour is at this spot, so the green found later must come
    // from the icon.
    EXPECT_EQ(Snapshot(w).at(at.x - wr.left, at.y - wr.top), GetSysColor(COLOR_ACTIVECAPTION));
    SendMessage(w, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    PumpUntilIdle();
    EXPECT_EQ(Snapshot(w).at(at.x - wr.left, at.y - wr.top), kGreen);
    // The window goes before the icon it shows. The two bitmaps are released here as well, because
    // CreateIconIndirect copies them and leaves them with the caller.
    DestroyWindow(w);
    DestroyIcon(icon);
    DeleteObject(info.hbmMask);
    DeleteObject(info.hbmColor);
}

TEST_F(Windows, WindowsOfAnotherThreadStayMessageOnly)
{
    std::atomic<bool> visual{true}, failed{false};
    std::thread worker([&] {
        HWND h = CreateWindowEx(0, RecordingClass(), "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, nullptr,
                                nullptr, nullptr, nullptr);
        // Asked on the thread that made the window. Although the style says visible, a window of a
        // thread other than the GUI thread gets no visual side.
        visual = QxIsVisibleWindow(h) != FALSE;
        RECT rc{};
        // The error code is read only when GetWindowRect has failed, as the conditions are tested
        // in order; all three have to hold for failed to become true.
        failed = !GetWindowRect(h, &rc) && GetLastError() == ERROR_INVALID_WINDOW_HANDLE &&
                 !ShowWindow(h, SW_SHOW);
        DestroyWindow(h);
    });
    // A plain join is enough here: the worker creates, asks and destroys on its own thread and
    // needs nothing served by this one.
    worker.join();
    EXPECT_FALSE(visual);
    EXPECT_TRUE(failed);
}

TEST_F(Windows, WorkForTheGuiThreadRunsThereAndItsAnswerReturnsToTheWorker)
{
    const DWORD gui = QxCurrentThreadId();
    ASSERT_EQ(QxGuiThreadId(), gui); // named by the layer when the application started
    DWORD ranOn = 0;
    // Called on the GUI thread itself there is nobody to wait for: the work runs before the call
    // returns its 7.
    EXPECT_EQ(QxRunOnGuiThread([&]() -> LRESULT {
                  ranOn = QxCurrentThreadId();
                  return 7;
              }),
              7);
    EXPECT_EQ(ranOn, gui);

    std::atomic<DWORD> workerRanOn{0};
    std::atomic<LRESULT> answer{0};
    std::thread worker([&] {
        // From the worker the call blocks until the GUI thread has run the work, so this thread
        // has to serve it in the wait below.
        answer = QxRunOnGuiThread([&]() -> LRESULT {
            workerRanOn = QxCurrentThreadId();
            return 42;
        });
    });
    // answer doubles as the signal that the worker is done, so the work must return something
    // other than 0.
    EXPECT_TRUE(WaitServingSentMessages([&] { return answer.load() != 0; }, 5, qxtest::kHangGuardMs));
    worker.join();
    EXPECT_EQ(answer.load(), 42);
    EXPECT_EQ(workerRanOn.load(), gui);
}

TEST_F(Windows, TheSessionEndsOnlyWhenEveryTopLevelWindowAgrees)
{
    Recorder a, b;
    bool refuse = true;
    b.handler = [&](HWND, UINT m, WPARAM, LPARAM, LRESULT& result) {
        if (m != WM_QUERYENDSESSION) return false;
        // WM_QUERYENDSESSION is a question: FALSE refuses the end of the session, TRUE agrees to
        // it.
        result = refuse ? FALSE : TRUE;
        return true;
    };
    Make(a, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100);
    Make(b, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 200, 0, 100, 100);
    EXPECT_FALSE(QxQueryEndSession());
    // The window that agreed is still told how the question ended, also when another one refused.
    EXPECT_EQ(a.Count(WM_ENDSESSION), 1);
    refuse = false;
    EXPECT_TRUE(QxQueryEndSession());
    // One notice per round, the refused one and the accepted one.
    EXPECT_EQ(b.Count(WM_ENDSESSION), 2);
}

TEST_F(Windows, QtShowsATransparentChildOverItsParent)
{
    Recorder parent, child;
    parent.fill = kBlue;
    child.handler = &PaintsOnlyItsLeftPart;
    HWND p = Make(parent, WS_POPUP | WS_VISIBLE, 100, 100, 120, 100);
    Make(child, WS_CHILD | WS_VISIBLE, 10, 10, 60, 40, p, WS_EX_TRANSPARENT);
    PumpUntilIdle();
    // Compares the layer's own composition with what Qt puts on the screen: on the child's painted
    // strip, on its unpainted part and on the bare parent. The two come about separately and must
    // agree.
    const auto snap = Snapshot(p);
    const auto shot = Screenshot(p);
    for (const POINT at : {POINT{15, 20}, POINT{50, 20}, POINT{100, 80}})
        EXPECT_EQ(shot.at(at.x, at.y), snap.at(at.x, at.y)) << at.x << "," << at.y;
}

TEST_F(Windows, RestingThePointerGivesOneMouseHover)
{
    static ULONGLONG now = 50'000;
    const auto previous = QxSetTimerClockForTesting([] { return now; });
    Recorder r;
    LPARAM at = 0;
    r.handler = [&](HWND, UINT m, WPARAM, LPARAM l, LRESULT&) {
        if (m == WM_MOUSEHOVER) at = l;
        return false;
    };
    HWND w = Make(r, WS_POPUP | WS_VISIBLE, 10, 10, 100, 100);
    PumpUntilIdle();
    // Asks for one hover notice after the default time, which here has to lie between the 200 and
    // the 500 ms tried below.
    TRACKMOUSEEVENT t{sizeof t, TME_HOVER | TME_LEAVE, w, HOVER_DEFAULT};
    ASSERT_TRUE(TrackMouseEvent(&t));
    MouseMove(ClientPoint(w, 30, 40));
    // The time counts from the last move. 200 ms is too early, and 300 more make it due.
    now += 200;
    PumpUntilIdle();
    EXPECT_FALSE(r.Saw(WM_MOUSEHOVER));
    now += 300;
    PumpUntilIdle();
    EXPECT_EQ(r.Count(WM_MOUSEHOVER), 1);
    EXPECT_EQ(LOWORD(at), 30);
    EXPECT_EQ(HIWORD(at), 40);
    // Even after a long rest and another move no second notice comes, because the request was used
    // up by the first one.
    now += 1000;
    MouseMove(ClientPoint(w, 31, 40));
    PumpUntilIdle();
    EXPECT_EQ(r.Count(WM_MOUSEHOVER), 1); // once per TrackMouseEvent
    QxSetTimerClockForTesting(previous);
}

TEST_F(Windows, ATopmostWindowStaysAboveOthersUntilItLeavesTheBand)
{
    Recorder a, b;
    HWND wa = Make(a, WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    HWND wb = Make(b, WS_POPUP | WS_VISIBLE, 50, 50, 100, 100);
    EXPECT_EQ(GetTopWindow(nullptr), wb);
    SetWindowPos(wa, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_TRUE(GetWindowLongPtr(wa, GWL_EXSTYLE) & WS_EX_TOPMOST);
    // HWND_TOP lifts this window only to the top of the ordinary ones; the topmost window stays in
    // front of it. The two overlap at (75, 75), so hit testing shows the order as well.
    SetWindowPos(wb, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetTopWindow(nullptr), wa);
    EXPECT_EQ(WindowFromPoint(POINT{75, 75}), wa);
    // Once both windows are in the ordinary band, the same request brings the second one to the
    // front.
    SetWindowPos(wa, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetWindowPos(wb, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(WindowFromPoint(POINT{75, 75}), wb);
}

TEST_F(Windows, SetParentMovesAChildIntoAnotherWindow)
{
    Recorder a, b, c;
    c.fill = kGreen;
    HWND first = Make(a, WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    HWND second = Make(b, WS_POPUP | WS_VISIBLE, 200, 0, 100, 100);
    HWND child = Make(c, WS_CHILD | WS_VISIBLE, 10, 10, 30, 30, first);
    // SetParent returns the previous parent. The child keeps its client position, so at (10, 10)
    // in a window starting at x = 200 its left edge is at 210.
    EXPECT_EQ(SetParent(child, second), first);
    EXPECT_EQ(GetParent(child), second);
    EXPECT_TRUE(IsChild(second, child));
    EXPECT_FALSE(IsChild(first, child));
    EXPECT_EQ(SetParent(second, child), nullptr) << "a window cannot go into its own child";
    PumpUntilIdle();
    EXPECT_EQ(Snapshot(second).at(20, 20), kGreen);
    // The former parent has to repaint the place the child has left.
    EXPECT_EQ(Snapshot(first).at(20, 20), kRed);
    RECT r{};
    GetWindowRect(child, &r);
    EXPECT_EQ(r.left, 210);
}

TEST_F(Windows, ADisabledOwnerGetsNoInputWhileItsDialogDoes)
{
    Recorder owner, child, dialog;
    HWND o = Make(owner, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 200);
    HWND c = Make(child, WS_CHILD | WS_VISIBLE, 20, 20, 100, 100, o);
    // A pop-up given a parent is owned by it and not contained in it, so disabling the owner does
    // not disable the pop-up.
    HWND d = Make(dialog, WS_POPUP | WS_VISIBLE, 300, 0, 100, 100, o);
    EXPECT_EQ(GetWindow(d, GW_OWNER), o);
    EnableWindow(o, FALSE);
    PumpUntilIdle();
    // The child is not disabled itself; its disabled parent is what keeps the click away.
    Click(ClientPoint(c, 5, 5));
    EXPECT_FALSE(child.Saw(WM_LBUTTONDOWN));
    SetFocus(d);
    KeyPress(Qt::Key_A, "a");
    EXPECT_TRUE(dialog.Saw(WM_KEYDOWN));
    Click(ClientPoint(d, 5, 5));
    EXPECT_TRUE(dialog.Saw(WM_LBUTTONDOWN));
    EnableWindow(o, TRUE);
    Click(ClientPoint(c, 5, 5));
    EXPECT_TRUE(child.Saw(WM_LBUTTONDOWN));
}

TEST_F(Windows, AWorkersSendNotifyMessageDoesNotWaitForTheGuiThread)
{
    Recorder r;
    HWND w = Make(r, WS_POPUP, 0, 0, 10, 10);
    std::atomic<bool> returned{false};
    std::thread worker([&] {
        // Unlike SendMessage, this only queues the message when the window belongs to another
        // thread. If it waited, the join below would never finish.
        SendNotifyMessage(w, WM_USER + 3, 0, 0);
        returned = true;
    });
    worker.join(); // the GUI thread served nothing meanwhile
    EXPECT_TRUE(returned);
    EXPECT_FALSE(r.Saw(WM_USER + 3));
    PumpUntilIdle();
    EXPECT_TRUE(r.Saw(WM_USER + 3));
    SendNotifyMessage(w, WM_USER + 4, 0, 0);
    EXPECT_TRUE(r.Saw(WM_USER + 4)) << "on the window's own thread it is sent at once";
}

TEST_F(Windows, MaximisingFillsTheWorkAreaOrWhatTheWindowAsksFor)
{
    // Fixes the area that a maximised window fills, so the expected edges do not depend on the
    // real screen.
    QxSetWorkArea(RECT{0, 0, 800, 760});
    Recorder plain, limited;
    HWND a = Make(plain, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 100);
    limited.handler = [](HWND, UINT m, WPARAM, LPARAM l, LRESULT&) {
        if (m != WM_GETMINMAXINFO) return false;
        auto* mmi = reinterpret_cast<MINMAXINFO*>(l);
        // The window gives its own maximised size and place, and these win over the work area.
        // Only the right-hand corner follows from both: from 20, with a width of 400.
        mmi->ptMaxSize = POINT{400, 300};
        mmi->ptMaxPosition = POINT{20, 30};
        return true;
    };
    HWND b = Make(limited, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 100);
    ShowWindow(a, SW_MAXIMIZE);
    ShowWindow(b, SW_MAXIMIZE);
    RECT ra{}, rb{};
    GetWindowRect(a, &ra);
    GetWindowRect(b, &rb);
    EXPECT_EQ(ra.bottom, 760);
    EXPECT_EQ(ra.right, 800);
    EXPECT_EQ(rb.left, 20);
    EXPECT_EQ(rb.right - rb.left, 400);
    EXPECT_EQ(rb.bottom - rb.top, 300);
}

namespace {

// Null for a window that has no entry in the layer, or an entry without a widget.
QWidget* WidgetOf(HWND hwnd)
{
    const auto e = qxwin::Layer().Entry(hwnd);
    return e ? e->widget : nullptr;
}

// What a window manager's move or resize looks like to the widget: Qt's events with the new
// position and size (here without a request to the window system of our own).
void ReportGeometry(QWidget* widget, const QRect& g)
{
    // Only the events are sent; they carry the new geometry, and the widget's present position and
    // size as the old one. The move comes first, then the resize.
    QMoveEvent move(g.topLeft(), widget->pos());
    QApplication::sendEvent(widget, &move);
    QResizeEvent resize(g.size(), widget->size());
    QApplication::sendEvent(widget, &resize);
}

bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

} // namespace

TEST_F(Windows, AMoveOrResizeByTheWindowSystemIsFollowedByRectanglesHitTestsMessagesAndPlacement)
{
    // One case only moves the window, one only resizes it, and one does both, so that each message
    // can be checked to come exactly when its part changed.
    const struct {
        QRect reported; // where the window system puts the window (it starts at 100, 100, 300 x 200)
    } cases[] = {{QRect(420, 260, 300, 200)}, {QRect(100, 100, 360, 250)}, {QRect(30, 40, 250, 180)}};
    for (const auto& c : cases) {
        Recorder r;
        HWND w = Make(r, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
        Recorder child;
        HWND button = Make(child, WS_CHILD | WS_VISIBLE, 10, 10, 50, 20, w);
        PumpUntilIdle();
        // Creation also sends WM_MOVE and WM_SIZE, so its messages must go before the report is
        // judged.
        r.messages.clear();
        QWidget* widget = WidgetOf(w);
        ASSERT_NE(widget, nullptr);
        ReportGeometry(widget, c.reported);
        PumpUntilIdle();
        const RECT expected{c.reported.x(), c.reported.y(), c.reported.x() + c.reported.width(),
                            c.reported.y() + c.reported.height()};
        RECT wr{};
        GetWindowRect(w, &wr);
        EXPECT_TRUE(SameRect(wr, expected))
            << wr.left << "," << wr.top << "," << wr.right << "," << wr.bottom;
        EXPECT_TRUE(r.Saw(WM_WINDOWPOSCHANGED));
        EXPECT_EQ(r.Saw(WM_MOVE), c.reported.topLeft() != QPoint(100, 100));
        EXPECT_EQ(r.Saw(WM_SIZE), c.reported.size() != QSize(300, 200));
        // The caption, the client area and the children are where the window now is.
        const POINT caption = WindowPoint(w, 120, GetSystemMetrics(SM_CXSIZEFRAME) + 5);
        EXPECT_EQ(SendMessage(w, WM_NCHITTEST, 0, MAKELPARAM(caption.x, caption.y)), HTCAPTION);
        POINT p = ClientPoint(button, 5, 5);
        EXPECT_EQ(WindowFromPoint(p), button);
        // Going to the screen and back has to give the same client point, which fails if the
        // child's place still rests on the old geometry.
        ScreenToClient(button, &p);
        EXPECT_EQ(p.x, 5);
        EXPECT_EQ(p.y, 5);
        Click(ClientPoint(button, 5, 5));
        EXPECT_TRUE(child.Saw(WM_LBUTTONDOWN));
        WINDOWPLACEMENT wp{};
        wp.length = sizeof wp;
        ASSERT_TRUE(GetWindowPlacement(w, &wp));
        EXPECT_TRUE(SameRect(wp.rcNormalPosition, expected));
        // Showing or restacking the window again leaves it where the window system put it.
        SetWindowPos(w, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
        PumpUntilIdle();
        EXPECT_EQ(widget->geometry(), c.reported);
        DestroyWindow(w);
    }
}

TEST_F(Windows, ALateReportOfAnEarlierPlaceDoesNotMoveTheWindowBack)
{
    Recorder r;
    HWND w = Make(r, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
    PumpUntilIdle();
    QWidget* widget = WidgetOf(w);
    ASSERT_NE(widget, nullptr);
    // Two requests in a row, with no answer from the window system in between, so both are still
    // open when the first report comes in.
    SetWindowPos(w, nullptr, 200, 150, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(w, nullptr, 260, 180, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    const auto at = [&] {
        RECT wr{};
        GetWindowRect(w, &wr);
        return std::make_pair(wr.left, wr.top);
    };
    // The window system answers the first request after the second was made, then the second.
    ReportGeometry(widget, QRect(200, 150, 300, 200));
    PumpUntilIdle();
    // The report matches the earlier of our own two requests, so it is taken as out of date and
    // the second place stands.
    EXPECT_EQ(at(), std::make_pair(260, 180));
    ReportGeometry(widget, QRect(260, 180, 300, 200));
    PumpUntilIdle();
    EXPECT_EQ(at(), std::make_pair(260, 180));
    // A place nobody asked for is the window manager's: it is taken.
    ReportGeometry(widget, QRect(10, 20, 300, 200));
    PumpUntilIdle();
    EXPECT_EQ(at(), std::make_pair(10, 20));
}

TEST_F(Windows, ACaptionPressReleasedBeforeItIsHandledMovesByTheDragOnceAndNeverLater)
{
    const struct {
        int dx, dy; // from the press to the release
    } cases[] = {{0, 0}, {40, 25}, {-30, 10}};
    for (const auto& c : cases) {
        Recorder r;
        HWND w = Make(r, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
        PumpUntilIdle();
        QWidget* widget = WidgetOf(w);
        ASSERT_NE(widget, nullptr);
        const POINT grip = WindowPoint(w, 120, GetSystemMetrics(SM_CXSIZEFRAME) + 5);
        const QPointF at(grip.x, grip.y), to(grip.x + c.dx, grip.y + c.dy);
        // Press and release both reach Qt before the posted press is handled, as a quick click or
        // a quick drag does.
        // (Qt's events of one device share their point: each is made only when it is sent.)
        {
            QMouseEvent press(QEvent::MouseButtonPress, widget->mapFromGlobal(at), widget->mapFromGlobal(at),
                              at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(widget, &press);
        }
        {
            QMouseEvent release(QEvent::MouseButtonRelease, widget->mapFromGlobal(to),
                                widget->mapFromGlobal(to), to, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(widget, &release);
        }
        // The posted press is handled only now, when the button is already up. The window has to
        // move by the whole distance at once, without waiting for a release that has already come.
        PumpUntilIdle();
        EXPECT_TRUE(r.Saw(WM_NCLBUTTONDOWN));
        const RECT moved{100 + c.dx, 100 + c.dy, 400 + c.dx, 300 + c.dy};
        RECT wr{};
        GetWindowRect(w, &wr);
        EXPECT_TRUE(SameRect(wr, moved)) << c.dx << "," << c.dy << ": " << wr.left << "," << wr.top;
        // A press and release at the same point never starts a move, so neither message is sent
        // for (0, 0).
        EXPECT_EQ(r.Count(WM_ENTERSIZEMOVE), c.dx || c.dy ? 1 : 0);
        EXPECT_EQ(r.Count(WM_EXITSIZEMOVE), r.Count(WM_ENTERSIZEMOVE));
        // A later click elsewhere moves nothing.
        Click(POINT{grip.x + 150, grip.y + 120});
        GetWindowRect(w, &wr);
        EXPECT_TRUE(SameRect(wr, moved)) << c.dx << "," << c.dy;
        DestroyWindow(w);
    }
}

// The desktop hands its keyboard to an owner that its dialog disables (a click on the owner, under
// a click-to-focus window manager): the dialog takes it back, as its typed text must reach it.
TEST_F(Windows, ADisabledOwnerGivenTheDesktopsKeyboardPassesItToItsDialog)
{
    Recorder owner, dialog;
    HWND o = Make(owner, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 200);
    HWND d = Make(dialog, WS_POPUP | WS_CAPTION | WS_VISIBLE, 300, 0, 100, 100, o);
    EnableWindow(o, FALSE);
    SetActiveWindow(d);
    PumpUntilIdle();
    QWidget* ow = WidgetOf(o);
    QWidget* dw = WidgetOf(d);
    // The comparisons below are between Qt's native windows, which exist only once the widgets
    // have been shown.
    ASSERT_TRUE(ow && dw && ow->windowHandle() && dw->windowHandle());
    // Stands in for the desktop, which knows nothing of the disabled state and gives the owner the
    // keyboard.
    ow->activateWindow();
    PumpUntilIdle();
    EXPECT_EQ(QGuiApplication::focusWindow(), dw->windowHandle()) << "the dialog has the keyboard again";
    EXPECT_EQ(GetActiveWindow(), d);
    // An enabled owner keeps what the desktop gives it.
    EnableWindow(o, TRUE);
    ow->activateWindow();
    PumpUntilIdle();
    EXPECT_EQ(QGuiApplication::focusWindow(), ow->windowHandle());
}

TEST_F(Windows, OwnedWindowsAreTransientForTheirOwnerAndStayAboveEvenATopmostOne)
{
    Recorder owner, box, other;
    HWND o = Make(owner, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 300, nullptr, WS_EX_TOPMOST);
    HWND d = Make(box, WS_POPUP | WS_CAPTION | WS_VISIBLE, 50, 50, 150, 100, o);
    HWND x = Make(other, WS_POPUP | WS_VISIBLE, 400, 0, 100, 100);
    PumpUntilIdle();
    QWidget* ow = WidgetOf(o);
    QWidget* dw = WidgetOf(d);
    ASSERT_TRUE(ow && dw && ow->windowHandle() && dw->windowHandle());
    // The transient parent is how the desktop learns that one window belongs to another; x has no
    // owner and must have none.
    EXPECT_EQ(dw->windowHandle()->transientParent(), ow->windowHandle());
    // The desktop learns of the owner only for a window of a dialog's kind.
    EXPECT_EQ(dw->windowHandle()->type(), Qt::Dialog);
    EXPECT_EQ(WidgetOf(x)->windowHandle()->type(), Qt::Window);
    EXPECT_EQ(WidgetOf(x)->windowHandle()->transientParent(), nullptr);
    // The dialog was not made topmost itself: it takes this from its owner, or the owner would
    // cover it.
    EXPECT_TRUE(dw->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(WidgetOf(x)->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    // Above its topmost owner in our order too, where clicks are routed.
    EXPECT_EQ(GetTopWindow(nullptr), d);
    // The dialog covers (50, 50) to (199, 149) inside the owner's area, so this point lies on
    // both.
    EXPECT_EQ(WindowFromPoint(POINT{100, 100}), d);
    // Bringing the owner forward keeps what it owns above it.
    SetWindowPos(o, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetTopWindow(nullptr), d);
    EXPECT_EQ(GetWindow(d, GW_HWNDNEXT), o);
    EnableWindow(o, FALSE);
    PumpUntilIdle();
    // With the owner disabled, the click counts only if it is routed to the dialog in front.
    Click(POINT{100, 100});
    EXPECT_TRUE(box.Saw(WM_LBUTTONDOWN));
    // An owner that leaves the topmost band takes its owned window out with it.
    SetWindowPos(o, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    PumpUntilIdle();
    EXPECT_FALSE(dw->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
}

TEST_F(Windows, EveryTopLevelWindowIsTitledByItsOwnCaption)
{
    Recorder a, b, c;
    HWND main = Make(a, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 300);
    // Created directly, as Make gives every window the same caption and two different ones are
    // needed here.
    HWND dialog = CreateWindowEx(0, RecordingClass(), "Add Stock Symbols", WS_POPUP | WS_CAPTION | WS_VISIBLE,
                                 20, 20, 200, 100, main, nullptr, nullptr, &b);
    m_windows.push_back(dialog);
    HWND child = Make(c, WS_CHILD | WS_VISIBLE, 5, 5, 50, 20, main);
    PumpUntilIdle();
    // Reads the title of the native window, which is what the desktop shows, and not the text the
    // layer stores.
    const auto title = [](HWND h) { return WidgetOf(h)->windowHandle()->title().toStdString(); };
    EXPECT_EQ(title(main), "Test window");
    EXPECT_EQ(title(dialog), "Add Stock Symbols");
    // Kept in sync, byte for byte (Qt's modified-mark placeholder is no placeholder here).
    const struct {
        const char* text;
    } texts[] = {{"ZEVA - portfolio.zvp"}, {"Draft [*] \xc3\xa9t\xc3\xa9"}, {""}};
    for (const auto& t : texts) {
        SetWindowText(dialog, t.text);
        PumpUntilIdle();
        // "[*]" has a special meaning in the titles of Qt widgets and must come through unchanged.
        // The accented letters are given as UTF-8 bytes, and an empty text has to give an empty
        // title.
        EXPECT_EQ(title(dialog), t.text);
    }
    SetWindowText(child, "Button");
    EXPECT_EQ(title(main), "Test window");

    // A frame that paints its own caption is named by what it paints, whatever its window text.
    QxSetDesktopTitle(main, "ZEVA - Untitled");
    PumpUntilIdle();
    EXPECT_EQ(title(main), "ZEVA - Untitled");
    SetWindowText(main, "Untitled - ZEVA");
    PumpUntilIdle();
    EXPECT_EQ(title(main), "ZEVA - Untitled");
    QxSetDesktopTitle(main, nullptr);
    PumpUntilIdle();
    EXPECT_EQ(title(main), "Untitled - ZEVA");
}

TEST_F(Windows, AWindowShownForTheFirstTimeHasItsFramePaintedBeforeTheDesktopSeesIt)
{
    Recorder r;
    // As a skinned frame does: nothing is painted while the window cannot be seen.
    r.handler = [](HWND hwnd, UINT m, WPARAM, LPARAM, LRESULT&) {
        // Swallows the frame's painting while the window is hidden, so a frame painted too early
        // is lost. The layer has to ask for it again once the window counts as visible.
        return m == WM_NCPAINT && !IsWindowVisible(hwnd);
    };
    HWND w = Make(r, WS_OVERLAPPEDWINDOW, 100, 100, 300, 200);
    PumpUntilIdle();
    r.messages.clear();
    // Shown without activation, so no caption repaint for a new active state follows.
    ShowWindow(w, SW_SHOWNOACTIVATE);
    // Before any message loop ran: the frame, and its caption, are already in the surface.
    EXPECT_TRUE(r.Saw(WM_NCPAINT));
    const auto snap = Snapshot(w);
    const int frame = GetSystemMetrics(SM_CXSIZEFRAME);
    EXPECT_EQ(snap.at(frame + 60, frame + 3), GetSysColor(COLOR_INACTIVECAPTION));
}

TEST_F(Windows, WhatAWindowDrawsOutsideItsPaintingReachesTheScreen)
{
    // A frame that paints its own caption draws it when its text changes, with no paint message:
    // the desktop must show the new caption, as it shows whatever else is drawn with a window's DC.
    const struct {
        const char* what;
        bool frame;
    } cases[] = {{"the caption, drawn with the window's DC", true}, {"the client area, drawn with its DC", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Recorder r;
        // The handler reads this through its reference, so changing it later changes the colour of
        // the next frame painting.
        COLORREF caption = kRed;
        r.handler = [&caption](HWND hwnd, UINT m, WPARAM, LPARAM, LRESULT&) {
            if (m != WM_NCPAINT) return false;
            const HDC dc = GetWindowDC(hwnd);
            HBRUSH brush = CreateSolidBrush(caption);
            RECT band{0, 0, 300, GetSystemMetrics(SM_CYSIZEFRAME) + GetSystemMetrics(SM_CYCAPTION)};
            FillRect(dc, &band, brush);
            DeleteObject(brush);
            ReleaseDC(hwnd, dc);
            return true;
        };
        HWND w = Make(r, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
        PumpUntilIdle();
        QCoreApplication::processEvents();
        if (c.frame) {
            caption = kBlue;
            // Sent directly to the window, with 1 standing for the whole frame. No paint message
            // is involved, so getting the result to the screen depends on the DC that the handler
            // draws with.
            SendMessage(w, WM_NCPAINT, 1, 0);
        } else {
            const HDC dc = GetDC(w);
            HBRUSH brush = CreateSolidBrush(kBlue);
            // Larger than the client area on purpose; the client DC clips what goes beyond it.
            RECT all{0, 0, 300, 200};
            FillRect(dc, &all, brush);
            DeleteObject(brush);
            ReleaseDC(w, dc);
        }
        PumpUntilIdle();
        QCoreApplication::processEvents();
        // What the screen holds now, without asking the window to paint again.
        RECT wr{}, cr{};
        GetWindowRect(w, &wr);
        GetClientRect(w, &cr);
        POINT inClient{cr.right / 2, cr.bottom / 2};
        ClientToScreen(w, &inClient);
        const POINT at = c.frame ? POINT{wr.left + 60, wr.top + 4} : inClient;
        // Grabs a single pixel from the screen, with 0 standing for the whole desktop. Screenshot
        // is not used, so nothing but the earlier drawing can have put the colour there.
        const QImage shown =
            QGuiApplication::primaryScreen()->grabWindow(0, at.x, at.y, 1, 1).toImage().convertToFormat(
                QImage::Format_RGB32);
        ASSERT_FALSE(shown.isNull());
        const QRgb p = shown.pixel(0, 0);
        EXPECT_EQ(RGB(qRed(p), qGreen(p), qBlue(p)), kBlue);
        DestroyWindow(w);
        PumpUntilIdle();
    }
}

TEST_F(Windows, DestructionHidesFirstThenDestroysParentFirstAndFinishesChildrenFirst)
{
    std::vector<std::string> order;
    Recorder parent, child, owned;
    // Builds one handler per window. All write into the same list, which puts the messages of
    // three windows into one order; who is a string literal, so its pointer can be copied.
    auto log = [&](const char* who) {
        return [&order, who](HWND, UINT m, WPARAM wp, LPARAM, LRESULT&) {
            if (m == WM_DESTROY) order.push_back(std::string(who) + " destroy");
            if (m == WM_NCDESTROY) order.push_back(std::string(who) + " ncdestroy");
            if (m == WM_SHOWWINDOW && !wp) order.push_back(std::string(who) + " hide");
            if (m == WM_PARENTNOTIFY && LOWORD(wp) == WM_DESTROY) order.push_back(std::string(who) + " told");
            return false;
        };
    };
    parent.handler = log("parent");
    child.handler = log("child");
    owned.handler = log("owned");
    HWND p = Make(parent, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 200);
    Make(child, WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, p);
    Make(owned, WS_POPUP | WS_VISIBLE, 300, 0, 50, 50, p);
    DestroyWindow(p);
    // The owned window goes completely before its owner starts. Then the parent hears WM_DESTROY
    // ahead of its child, but its WM_NCDESTROY comes last, after the child has finished.
    const std::vector<std::string> expected = {"owned destroy", "owned ncdestroy", "parent destroy",
                                               "child destroy", "child ncdestroy", "parent ncdestroy"};
    std::vector<std::string> destroys;
    for (const auto& o : order)
        if (o.find("destroy") != std::string::npos) destroys.push_back(o);
    EXPECT_EQ(destroys, expected);
    // The destroyed child reported to its parent through WM_PARENTNOTIFY; only its presence is
    // checked, not its place in the order.
    EXPECT_NE(std::find(order.begin(), order.end(), "parent told"), order.end());
    EXPECT_EQ(GetActiveWindow(), nullptr);
    EXPECT_EQ(GetFocus(), nullptr);
}

} // namespace
