/*
 * Assembles a frame window from a menu, a tool bar, a status bar with a pane that paints itself
 * and a chart view, then pictures it and can check four pixels. The button states come from the
 * command map: the frame has handlers for two of the three commands, and an idle update before the
 * picture turns that into enabled and greyed buttons. The layout is recalculated before that
 * update, and the probes ask the live controls for their positions, so the frame is destroyed only
 * after the checks.
 */
#include "tools/showcase/FramePage.h"
#include "tools/showcase/PageProbes.h"

#include <QImage>

#include <cstdio>

#include "platform/gui/Frame.h"
#include "platform/gui/Menus.h"
#include "platform/gui/SystemMetrics.h"
#include "platform/gui/WindowPictures.h"

namespace {

// The same identifiers are used by the menu items, the tool buttons and the command map, which is
// what ties the three together.
constexpr UINT kIdRefresh = 40020;
constexpr UINT kIdTrain = 40021;
constexpr UINT kIdStop = 40022;
constexpr COLORREF kClockColour = RGB(0, 96, 160);
constexpr COLORREF kChartBackground = RGB(255, 255, 255);
constexpr COLORREF kPriceLine = RGB(30, 90, 200);
// Dark enough for the disabled look, which embosses the dark parts of an image.
const COLORREF kButtonColours[] = {RGB(40, 150, 60), RGB(200, 60, 40), RGB(110, 40, 140)};

// A view that draws a small price chart on white.
class ChartView : public CView {
public:
    void OnDraw(CDC* dc) override
    {
        CRect r;
        GetClientRect(&r);
        dc->FillSolidRect(&r, kChartBackground);
        CPen pen(PS_SOLID, 2, kPriceLine);
        CPen* old = dc->SelectObject(&pen);
        // Heights in eightieths of the client area measured from the top, so a smaller number is
        // drawn higher. In a view 240 high, 60 lands at y 180 and the last value, 22, at y 66.
        const int prices[] = {60, 52, 58, 44, 47, 35, 40, 28, 33, 22};
        for (int i = 0; i < static_cast<int>(std::size(prices)); ++i) {
            // Ten points make nine steps, with a margin of 20 on both sides: in a view 440 wide, i
            // = 0 gives x 20 and i = 9 gives x 420.
            const int x = r.left + 20 + i * (r.Width() - 40) / 9;
            const int y = r.top + prices[i] * r.Height() / 80;
            if (i == 0)
                dc->MoveTo(x, y);
            else
                dc->LineTo(x, y);
        }
        // The pen is a local object and must not be selected in the device context when it is
        // destroyed.
        dc->SelectObject(old);
    }
};

// The status bar's clock pane draws itself: white text on blue.
class ClockStatusBar : public CStatusBar {
public:
    void DrawItem(LPDRAWITEMSTRUCT item) override
    {
        // The device context belongs to the caller and is only borrowed. Without the Detach at the
        // end, the destructor of dc would delete it.
        CDC dc;
        dc.Attach(item->hDC);
        CRect r(item->rcItem);
        dc.FillSolidRect(&r, kClockColour);
        dc.SetTextColor(RGB(255, 255, 255));
        dc.SetBkMode(TRANSPARENT);
        dc.DrawText("09:30 NY", &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        dc.Detach();
    }
};

// The frame answers Refresh and Train; Stop has no handler, so the idle pass greys it.
class ShowcaseFrame : public CFrameWnd {
public:
    // The body may be empty: the entry in the command map alone keeps the button enabled.
    void OnRefresh() {}
    void OnTrain() {}
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(ShowcaseFrame, CFrameWnd)
ON_COMMAND(kIdRefresh, &ShowcaseFrame::OnRefresh)
ON_COMMAND(kIdTrain, &ShowcaseFrame::OnTrain)
END_MESSAGE_MAP()

// File and Training, as a program's menu bar.
HMENU FrameMenu()
{
    // Each popup becomes part of the bar when it is appended, and the bar is given to the frame by
    // the caller, so no handle is destroyed here.
    const HMENU file = CreatePopupMenu();
    AppendMenu(file, MF_STRING, 0xE101, "&Open...");
    AppendMenu(file, MF_STRING, 0xE103, "&Save");
    AppendMenu(file, MF_SEPARATOR, 0, nullptr);
    AppendMenu(file, MF_STRING, 0xE141, "E&xit");
    const HMENU training = CreatePopupMenu();
    AppendMenu(training, MF_STRING, kIdRefresh, "&Refresh");
    AppendMenu(training, MF_STRING, kIdTrain, "&Train");
    AppendMenu(training, MF_STRING, kIdStop, "&Stop");
    const HMENU bar = CreateMenu();
    AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
    AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(training), "&Training");
    return bar;
}

// Three 16 x 15 images: a coloured square each on the button face.
HBITMAP ButtonImages()
{
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap strip;
    // No pixels are supplied, so the contents are undefined until the fill below covers all 48 by
    // 15.
    strip.CreateBitmap(48, 15, 1, 32, nullptr);
    CBitmap* old = dc.SelectObject(&strip);
    dc.FillSolidRect(0, 0, 48, 15, GetSysColor(COLOR_BTNFACE));
    // Leaves a border of 2 pixels in each cell: for i = 1 the square covers x 18 to 29 of the cell
    // from 16 to 31. The centre of a cell is therefore always in the button's own colour.
    for (int i = 0; i < 3; ++i)
        dc.FillSolidRect(i * 16 + 2, 2, 12, 11, kButtonColours[i]);
    // The strip is taken out of the device context before its handle is given away; Detach then
    // keeps the destructor from deleting the bitmap the caller receives.
    dc.SelectObject(old);
    return static_cast<HBITMAP>(strip.Detach());
}

// A point of a child window's rectangle centre, in the frame's window coordinates.
POINT CentreIn(HWND frame, HWND child, const RECT& inChild)
{
    // The centre goes from the child's client area to the screen and from there to the frame's
    // outer corner, not its client area, because the picture includes the title bar and borders.
    POINT p{(inChild.left + inChild.right) / 2, (inChild.top + inChild.bottom) / 2};
    ::ClientToScreen(child, &p);
    RECT wr{};
    ::GetWindowRect(frame, &wr);
    return POINT{p.x - wr.left, p.y - wr.top};
}

} // namespace

bool WriteFramePage(const std::string& path, bool fromScreen, bool verify)
{
    auto* frame = new ShowcaseFrame;
    if (!frame->Create(nullptr, "Showcase frame", WS_OVERLAPPEDWINDOW, CRect(60, 60, 540, 380))) {
        std::fprintf(stderr, "qxshowcase: the frame could not be made\n");
        return false;
    }
    ::SetMenu(frame->m_hWnd, FrameMenu());
    CToolBar tools;
    ClockStatusBar status;
    auto* view = new ChartView;
    // The separator takes a position of its own, so Stop has index 3 in the tool bar although its
    // image is the third in the strip.
    const UINT buttons[] = {kIdRefresh, ID_SEPARATOR, kIdTrain, kIdStop};
    const UINT panes[] = {ID_SEPARATOR, ID_SEPARATOR, ID_SEPARATOR};
    // Evaluated from left to right and stopped at the first failure, so buttons and panes are set
    // only on bars that exist. The view's 1 by 1 size is a placeholder until the layout is
    // recalculated.
    if (!tools.Create(frame) || !tools.SetButtons(buttons, 4) || !status.Create(frame) ||
        !status.SetIndicators(panes, 3) ||
        !view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 1, 1), frame,
                      AFX_IDW_PANE_FIRST)) {
        frame->DestroyWindow();
        return false;
    }
    tools.SetBitmap(ButtonImages());
    status.SetPaneInfo(1, ID_SEPARATOR, SBPS_NORMAL, 90);
    // The owner-draw style is what sends this pane to ClockStatusBar::DrawItem; the other two
    // panes show the texts set below.
    status.SetPaneInfo(2, ID_SEPARATOR, SBPS_OWNERDRAW, 80);
    status.SetPaneText(0, "Ready");
    status.SetPaneText(1, "Data: online");
    frame->SetActiveView(view);
    frame->ShowWindow(SW_SHOW);
    // Gives the view the space left between the bars.
    frame->RecalcLayout();
    QxIdleUpdateCmdUI(); // greys Stop, which has no handler
    PumpUntilIdle();
    const bool written = QxWriteWindowPng(frame->m_hWnd, path.c_str(), fromScreen) != FALSE;
    if (!written) std::fprintf(stderr, "qxshowcase: cannot write %s\n", path.c_str());
    bool ok = written;
    if (written && verify) {
        const QImage image(QString::fromStdString(path));
        RECT refresh{}, stop{}, clock{}, chart{};
        // These positions count separators: 0 is Refresh and 3 is Stop, while pane 2 is the clock.
        tools.GetItemRect(0, &refresh);
        tools.GetItemRect(3, &stop);
        status.GetItemRect(2, &clock);
        view->GetClientRect(&chart);
        chart.bottom = chart.top + 8; // above the price line
        // The clock probe uses only the pane's first 4 pixels, because the white text is centred
        // and could cover the middle. The greyed button is expected in the shadow colour, which
        // the disabled look gives to the dark square.
        struct {
            const char* name;
            POINT at;
            COLORREF expected;
        } const probes[] = {
            {"enabled button image", CentreIn(frame->m_hWnd, tools.m_hWnd, refresh), kButtonColours[0]},
            {"greyed button", CentreIn(frame->m_hWnd, tools.m_hWnd, stop), GetSysColor(COLOR_BTNSHADOW)},
            {"owner-drawn pane",
             CentreIn(frame->m_hWnd, status.m_hWnd,
                      RECT{clock.left, clock.top, clock.left + 4, clock.bottom}),
             kClockColour},
            {"view", CentreIn(frame->m_hWnd, view->m_hWnd, chart), kChartBackground},
        };
        for (const auto& p : probes) {
            const COLORREF got = At(image, p.at);
            std::printf("probe %-22s (%3ld, %3ld) %06X\n", p.name, static_cast<long>(p.at.x),
                        static_cast<long>(p.at.y), static_cast<unsigned>(got));
            // Colours must match exactly, and the loop goes on after a mismatch so that all four
            // are reported.
            if (got != p.expected) {
                std::fprintf(stderr, "qxshowcase: %s is %06X, expected %06X\n", p.name,
                             static_cast<unsigned>(got), static_cast<unsigned>(p.expected));
                ok = false;
            }
        }
    }
    // The tool and status bars are local objects, so the frame that holds them is taken down
    // before they go out of scope.
    frame->DestroyWindow();
    PumpUntilIdle();
    return ok;
}
