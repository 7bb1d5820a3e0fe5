/*
 * Builds a live skinned frame with tool bar, view and status bar, pictures it into a PNG and, when
 * asked, compares pixels of that saved file with the colours that were set. Looks and layout are
 * settled first and the message queue is drained, so the picture shows finished painting. The
 * probes take their positions from the windows themselves, so they run before the teardown. The
 * picture's origin is the frame's window corner, not its client area, and child positions are
 * converted to match.
 */
#include "tools/showcase/QXFramePage.h"
#include "tools/showcase/PageProbes.h"

#include <QImage>

#include <cstdio>
#include <cstdlib>

#include "platform/gui/Menus.h"
#include "platform/gui/SystemMetrics.h"
#include "platform/gui/WindowPictures.h"
#include "tools/showcase/ShowcaseResource.h"
#include "uilib/CustToolBar.h"
#include "uilib/QXFrameWnd.h"

namespace {

constexpr COLORREF kHot = RGB(250, 200, 90);
constexpr COLORREF kPressed = RGB(230, 150, 40);
constexpr COLORREF kKey = RGB(255, 0, 254);

// The frame's view: a plain page in the scheme's lightest shade.
class PlainView : public CView {
public:
    explicit PlainView(COLORREF colour) : m_colour(colour) {}
    void OnDraw(CDC* dc) override
    {
        CRect r;
        GetClientRect(&r);
        dc->FillSolidRect(&r, m_colour);
    }

private:
    COLORREF m_colour;
};

// The three channels are compared separately, so a tolerance of 6 around kHot (250, 200, 90)
// accepts a green from 194 to 206, while 0 demands the exact colour.
bool NearColour(COLORREF a, COLORREF b, int tolerance)
{
    return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance &&
           std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
           std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

// The point goes through screen coordinates because the two windows share no other origin: a child
// point at screen (90, 140) in a frame whose corner is at (80, 80) becomes (10, 60).
POINT InFrame(HWND frame, HWND child, POINT client)
{
    ::ClientToScreen(child, &client);
    RECT wr{};
    ::GetWindowRect(frame, &wr);
    return POINT{client.x - wr.left, client.y - wr.top};
}

} // namespace

bool WriteQXFramePage(const std::string& path, bool fromScreen, bool verify)
{
    auto* frame = new CQXFrameWnd(0, 0);
    frame->m_bMenuHighlight = TRUE;
    if (!frame->Create(nullptr, "Skinned frame", WS_OVERLAPPEDWINDOW, CRect(80, 80, 600, 420))) {
        std::fprintf(stderr, "qxshowcase: the skinned frame could not be made\n");
        return false;
    }
    frame->m_strTitleSuffix = "Growth.zpf";
    const CColorScheme& scheme = frame->m_ColorScheme;
    CCustToolBar tools;
    auto* view = new PlainView(scheme.Lightest);
    const UINT panes[] = {ID_SEPARATOR, ID_SEPARATOR, ID_SEPARATOR};
    CCustStatusBar& status = frame->m_wndStatusBar;
    // The chain stops at the first step that fails, and the one exit below takes down whatever was
    // made so far. The view's 1 by 1 size is provisional: its pane id lets RecalcLayout stretch it
    // over the space the bars leave.
    if (!frame->LoadMenuBar(IDR_QXFRAME_MENU) ||
        !frame->CreateToolBar(&tools, IDR_QXFRAME_BAR, CBRS_TOP | WS_VISIBLE, nullptr, TRUE) ||
        !status.Create(frame) || !status.SetIndicators(panes, 3) ||
        !view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 1, 1), frame,
                      AFX_IDW_PANE_FIRST)) {
        frame->DestroyWindow();
        return false;
    }
    tools.SetBkColor(scheme.Light);
    tools.SetHotColors(kHot, kPressed);
    // The frame now holds a pointer to a local tool bar, so the slot has to be emptied before this
    // function ends.
    frame->m_pRepaintBars[0] = &tools;
    status.SetBackgroundColor(scheme.Dark);
    status.SetPaneBkColor(scheme.Light);
    status.SetPaneTextColor(scheme.Darkest);
    // The stretching pane takes the width that the two fixed panes of 110 and 90 leave over.
    status.SetPaneInfo(0, ID_SEPARATOR, SBPS_OWNERDRAW | SBPS_NOBORDERS | SBPS_STRETCH, 0);
    status.SetPaneInfo(1, ID_SEPARATOR, SBPS_OWNERDRAW | SBPS_NOBORDERS, 110);
    status.SetPaneInfo(2, ID_SEPARATOR, SBPS_OWNERDRAW | SBPS_NOBORDERS, 90);
    status.LoadImageStrip(IDB_QXFRAME_STRIP);
    status.SetPaneMargins(1, 4, 0, 2, 0);
    status.SetPaneImage(1, 1);
    frame->SetIdleMessage("Ready");
    status.SetPaneText(1, "Data: online");
    status.SetPaneText(2, "09:30 NY");
    frame->SetActiveView(view);
    frame->ShowWindow(SW_SHOW);
    frame->RecalcLayout();
    PumpUntilIdle();
    // The first button is hot under the mouse.
    RECT first{};
    tools.GetItemRect(0, &first);
    // The mouse move is sent straight to the bar, in its own client coordinates, so the hot state
    // does not depend on where the real cursor is.
    tools.SendMessage(WM_MOUSEMOVE, 0,
                      MAKELPARAM((first.left + first.right) / 2, (first.top + first.bottom) / 2));
    // A wParam of 1 asks for the whole non-client area to be painted again, so the caption and
    // border are current when the picture is taken.
    frame->SendMessage(WM_NCPAINT, 1, 0);
    PumpUntilIdle();

    const bool written = QxWriteWindowPng(frame->m_hWnd, path.c_str(), fromScreen) != FALSE;
    if (!written) std::fprintf(stderr, "qxshowcase: cannot write %s\n", path.c_str());
    bool ok = written;
    if (written && verify) {
        const QImage image(QString::fromStdString(path));
        RECT wr{};
        frame->GetWindowRect(&wr);
        const int width = wr.right - wr.left;
        // The menu band is used below without conversion, as it is already measured from the
        // frame's window corner; the hot rectangle is in the tool bar's client coordinates and
        // needs InFrame.
        const CRect band = frame->m_rcMenuBar;
        const CRect hot = tools.m_rcHot;
        // The corner is the colour key, or transparent where the picture keeps the window's mask;
        // taken from a screen it shows what lies beneath, never the frame's own colours.
        const QRgb corner = image.pixel(0, 0);
        const COLORREF cornerColour = At(image, POINT{0, 0});
        const bool cornerClear =
            qAlpha(corner) == 0 || cornerColour == kKey ||
            (fromScreen && cornerColour != scheme.Darkest && cornerColour != scheme.Dark);
        std::printf("probe %-22s (%3d, %3d) %08X\n", "cut-off corner", 0, 0, static_cast<unsigned>(corner));
        if (!cornerClear) {
            std::fprintf(stderr, "qxshowcase: the frame's corner is not clear\n");
            ok = false;
        }
        struct {
            const char* name;
            POINT at;
            COLORREF expected;
            int tolerance;
        } const probes[] = {
            {"border ring", POINT{width / 2, 0}, scheme.Darkest, 0},
            {"menu band", POINT{band.right - 20, band.top + band.Height() / 2},
             BlendColors(scheme.Dark, RGB(255, 255, 255), 0.1), 0},
            {"hot button", InFrame(frame->m_hWnd, tools.m_hWnd, POINT{hot.left + 2, hot.top + 1}), kHot, 6},
        };
        // A mismatch is noted and the loop goes on, so one run reports every probe that is off.
        for (const auto& p : probes) {
            const COLORREF got = At(image, p.at);
            std::printf("probe %-22s (%3ld, %3ld) %06X\n", p.name, static_cast<long>(p.at.x),
                        static_cast<long>(p.at.y), static_cast<unsigned>(got));
            if (!NearColour(got, p.expected, p.tolerance)) {
                std::fprintf(stderr, "qxshowcase: %s is %06X, expected %06X\n", p.name,
                             static_cast<unsigned>(got), static_cast<unsigned>(p.expected));
                ok = false;
            }
        }
    }
    // The frame must let go of the tool bar before the bar's window goes, and the last pump
    // handles what the two destructions leave in the queue.
    frame->m_pRepaintBars[0] = nullptr;
    tools.DestroyWindow();
    frame->DestroyWindow();
    PumpUntilIdle();
    return ok;
}
