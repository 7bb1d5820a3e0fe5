/*
 * Creates the main frame on a stub host at a fixed time, pictures it, then minimises it into the
 * notification area and pictures the tray icon in a small window of its own. The frame asks its
 * surroundings through IMainFrameHost, so ShowcaseHost can stand for a running program without a
 * view or an engine container. The order matters: clock, application name and profile setting are
 * in place before the frame is created, and the tray part comes last because it hides the frame.
 * The module state is copied at the start and put back on both ways out.
 */
#include "tools/showcase/MainFramePage.h"

#include <QImage>

#include <cstdio>
#include <cstdlib>

#include "app/core/MainFrame.h"
#include "app/core/MainFrameHost.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "platform/core/Clock.h"
#include "platform/gui/ImageList.h"
#include "platform/gui/NotifyIcons.h"
#include "platform/gui/WindowPictures.h"
#include "platform/gui/Windows.h"
#include "platform/module/ModuleState.h"
#include "platform/module/Profile.h"
#include "tools/showcase/PageProbes.h"
#include "uilib/SystemTray.h"

namespace {

// 2027-01-15 15:00:00 UTC, a Friday.
constexpr int64_t kShownTime = 1800025200;

// A program with a prediction file open, idle.
class ShowcaseHost : public IMainFrameHost {
public:
    // Keeps the pointer without owning it; the program manager must outlive the host, and so it is
    // declared before it on the page.
    explicit ShowcaseHost(CZEVAProgMngr* pm) : m_pm(pm) {}
    BOOL IsAppBusy() override { return FALSE; }
    CString GetAppName() override { return "ZEVA"; }
    BOOL IsAutoRun() override { return FALSE; }
    CZEVAProgMngr* GetProgramManager() override { return m_pm; }
    CWnd* GetMainView() override { return nullptr; }
    // Stays FALSE for the tray picture too: the page turns the training animation on directly at
    // the frame.
    BOOL IsTraining() override { return FALSE; }
    void StopTraining() override {}
    BOOL HasDocument() override { return TRUE; }
    BOOL IsDocumentModified() override { return FALSE; }
    void SetDocumentModified(BOOL) override {}
    BOOL SaveModified() override { return TRUE; }
    void SaveSilently() override {}
    // No engines lie behind the open document, although HasDocument answers TRUE.
    CCOMContainer* GetDocumentContainer() override { return nullptr; }
    CString GetPortfolioFilePath() override { return "My Portfolio.nnp"; }
    void SavePortfolioFile(const CString&, BOOL) override {}
    void SetPortfolioModified(BOOL) override {}
    BOOL IsPortfolioModified() override { return FALSE; }
    void LatchPortfolioAlerts() override {}
    BOOL PortfolioHasInvestments() override { return TRUE; }
    void PreparePortfolioClose() override {}

private:
    CZEVAProgMngr* m_pm;
};

// Compares channel by channel, the tolerance included: with 6, a red of 240 matches 234 to 246.
// The BYTE values widen to int before the subtraction, so a negative difference does not wrap
// round.
bool Near(COLORREF a, COLORREF b, int tolerance)
{
    return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance &&
           std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
           std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

// Prints the pixel whether it matches or not, so a passing run also shows the colours; only a miss
// goes to stderr and answers false.
bool Check(const char* name, POINT at, COLORREF got, COLORREF expected, int tolerance)
{
    std::printf("probe %-22s (%3ld, %3ld) %06X\n", name, static_cast<long>(at.x), static_cast<long>(at.y),
                static_cast<unsigned>(got));
    if (Near(got, expected, tolerance)) return true;
    std::fprintf(stderr, "qxshowcase: %s is %06X, expected %06X\n", name, static_cast<unsigned>(got),
                 static_cast<unsigned>(expected));
    return false;
}

// The notification area as a strip of 32-pixel icons on the task bar's grey.
class TrayStrip : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_PAINT) {
            PAINTSTRUCT ps;
            const HDC dc = ::BeginPaint(m_hWnd, &ps);
            CRect r;
            GetClientRect(&r);
            CDC::FromHandle(dc)->FillSolidRect(&r, RGB(48, 52, 60));
            // Icons start at x 8 and step by 40, which is 32 for the icon and 8 for the gap. The
            // page makes the strip 48 wide, so just the first icon fits, from 8 to 40.
            int x = 8;
            for (const QxNotifyIconState& icon : QxNotifyIcons()) {
                ::DrawIconEx(dc, x, 8, icon.icon, 32, 32, 0, nullptr, DI_NORMAL);
                x += 40;
            }
            ::EndPaint(m_hWnd, &ps);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

} // namespace

bool WriteMainFramePage(const std::string& path, const std::string& trayPath, bool fromScreen, bool verify)
{
    QxFixedNowScope clock(kShownTime);
    const AFX_MODULE_STATE savedModule = *AfxGetStaticModuleState();
    AfxGetStaticModuleState()->m_strAppName = "ZEVA";
    // The registry key comes before the profile write because it decides where profile values are
    // stored, and both come before the frame is created.
    SetRegistryKey("Quarvex Tech");
    WriteProfileInt("Settings", "ShowZEVAToolBar", 1);
    CZEVAProgMngr pm(5, 5, 5, 30, 3);
    pm.m_bUseTrayIcon = TRUE;
    ShowcaseHost host(&pm);

    // On the heap, since an MFC frame window deletes itself once its window is destroyed. So there
    // is no delete here, and the frame must not be touched after DestroyWindow.
    auto* frame = new CMainFrame(&host);
    bool ok = frame->Create(nullptr, "ZEVA", WS_OVERLAPPEDWINDOW, CRect(0, 0, 1024, 768)) != FALSE;
    if (!ok) {
        std::fprintf(stderr, "qxshowcase: the main frame could not be made\n");
        *AfxGetStaticModuleState() = savedModule;
        return false;
    }
    frame->SetDocumentTitle("My Portfolio", TRUE);
    frame->SetDocumentTitle("S&P 500 Daily.nnf", FALSE);
    frame->ShowWindow(SW_SHOW);
    frame->RecalcLayout();
    PumpUntilIdle();
    // The panes fill on the clock's tick, once the bar has painted and can measure.
    frame->SendMessage(WM_TIMER, CMainFrame::kClockTimer, 0);
    frame->SendMessage(WM_TIMER, CMainFrame::kClockTimer, 0);
    frame->SetIdleMessage("Ready");
    PumpUntilIdle();
    // The cursor rests on the first button of the standard bar.
    CRect first;
    frame->m_wndStdBar.GetItemRect(0, &first);
    // The message carries client co-ordinates of the bar and is sent straight to it, so the real
    // cursor need not move. The hot rectangle that the probe reads later depends on this step.
    frame->m_wndStdBar.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(first.CenterPoint().x, first.CenterPoint().y));
    PumpUntilIdle();

    ok = QxWriteWindowPng(frame->m_hWnd, path.c_str(), fromScreen) != FALSE;
    if (!ok) std::fprintf(stderr, "qxshowcase: cannot write %s\n", path.c_str());
    if (ok && verify) {
        const QImage image(QString::fromStdString(path));
        CRect tools;
        frame->m_wndToolBar.GetClientRect(&tools);
        const POINT barAt =
            InPage(frame->m_hWnd, frame->m_wndToolBar.m_hWnd, POINT{tools.Width() / 2, tools.bottom - 3});
        ok &= Check("tools bar background", barAt, At(image, barAt), frame->m_ColorScheme.Light, 12);
        const CRect& hot = frame->m_wndStdBar.m_rcHot;
        const POINT hotAt =
            InPage(frame->m_hWnd, frame->m_wndStdBar.m_hWnd, POINT{hot.left + 2, hot.top + 1});
        ok &= Check("hot button", hotAt, At(image, hotAt), frame->m_wndStdBar.m_crHot, 8);
        // The data-status pane's image: the delayed source's orange mark right of its text.
        CRect pane;
        frame->m_wndStatusBar.GetItemRect(1, &pane);
        // An x of -1 means not found. Both loops test it, so the scan ends at the first orange
        // pixel.
        POINT found{-1, -1};
        for (int y = pane.top; y < pane.bottom && found.x < 0; ++y)
            for (int x = pane.left; x < pane.right && found.x < 0; ++x) {
                const POINT p = InPage(frame->m_hWnd, frame->m_wndStatusBar.m_hWnd, POINT{x, y});
                if (Near(At(image, p), RGB(240, 140, 20), 6)) found = p;
            }
        // When nothing was found CLR_INVALID goes in; its channels all read as 255, too far from
        // this orange, so the check fails.
        ok &= Check("data-status image", found, found.x < 0 ? CLR_INVALID : At(image, found),
                    RGB(240, 140, 20), 6);
    }

    // Training, minimised into the notification area: the frame is hidden and the icon shows the
    // animation's first frame.
    frame->SetTrainingAnimation(TRUE);
    frame->SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
    PumpUntilIdle();
    // The picture holds the first frame however long the pumping took: the animation's timer
    // stops here, before the first frame is put up.
    CSystemTray* tray = frame->m_pTrayIcon;
    if (tray->m_nTimer) {
        tray->KillTimer(tray->m_nTimer);
        // Zero is what the test above takes for no timer, so the field must not keep the
        // identifier of the killed one.
        tray->m_nTimer = 0;
    }
    tray->m_nFrameIndex = 0;
    tray->StepAnimation();
    TrayStrip strip;
    bool trayOk =
        strip.CreateEx(0, nullptr, "tray", WS_POPUP | WS_VISIBLE, 0, 0, 48, 48, nullptr, nullptr) != FALSE;
    PumpUntilIdle();
    trayOk = trayOk && QxWriteWindowPng(strip.m_hWnd, trayPath.c_str(), fromScreen) != FALSE;
    if (!trayOk) std::fprintf(stderr, "qxshowcase: cannot write %s\n", trayPath.c_str());
    if (trayOk && verify) {
        if (frame->IsWindowVisible()) {
            std::fprintf(stderr, "qxshowcase: the minimised frame is still shown\n");
            trayOk = false;
        }
        const QImage image(QString::fromStdString(trayPath));
        // The first frame lights the ring top right and leaves its bottom blue.
        trayOk &= Check("tray icon lit", POINT{30, 13}, At(image, POINT{30, 13}), RGB(255, 200, 30), 8);
        // The icon is drawn at (8, 8), so these strip points are (22, 5) and (15, 27) inside the
        // 32-pixel icon: upper right and bottom middle. Moving the icon in TrayStrip moves both.
        trayOk &= Check("tray icon ring", POINT{23, 35}, At(image, POINT{23, 35}), RGB(40, 70, 160), 8);
    }
    strip.DestroyWindow();
    frame->SetTrainingAnimation(FALSE);
    // The frame goes after the strip and with its animation off. The host and the program manager
    // are locals that are still alive here, so the frame can use them while it closes.
    frame->DestroyWindow();
    PumpUntilIdle();
    *AfxGetStaticModuleState() = savedModule;
    return ok && trayOk;
}
