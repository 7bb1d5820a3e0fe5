#include "app/core/MainFrame.h"

#include <cstdio>
#include <cstdlib>

#include "app/core/MainFrameHost.h"
#include "app/core/MainFrameResource.h"
#include "foundation/base/SafeArray.h"
#include "foundation/files/PathHelpers.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/ProcessLaunch.h"
#include "foundation/time/MarketTimeFrame.h"
#include "platform/core/MessageMap.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/ImageList.h"
#include "platform/module/ModuleState.h"
#include "platform/module/Profile.h"
#include "uilib/ColorScheme.h"
#include "uilib/DCGuards.h"
#include "uilib/DCTextMeasure.h"
#include "uilib/Guarded.h"
#include "uilib/InterfaceHelpers.h"
#include "uilib/MenuExt.h"
#include "uilib/SystemTray.h"
#include "uilib/WindowLayout.h"

IMPLEMENT_DYNCREATE(CMainFrame, CQXFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CQXFrameWnd)
ON_COMMAND(ID_HELP_FINDER, &CMainFrame::OnHelpFinder)
ON_COMMAND(ID_HELP, &CMainFrame::OnHelp)
ON_COMMAND(ID_CONTEXT_HELP, &CMainFrame::OnHelp)
ON_COMMAND(ID_DEFAULT_HELP, &CMainFrame::OnHelpFinder)
ON_UPDATE_COMMAND_UI_RANGE(ID_INDICATOR_MARKETSTATE, ID_INDICATOR_CLOCK, &CMainFrame::OnUpdateIndicator)
END_MESSAGE_MAP()

namespace {

constexpr LPCSTR kSettings = "Settings";
constexpr LPCSTR kPlacementEntry = "MainWndPos";

IMainFrameHost* g_pDefaultHost = nullptr;

void SleepWait(DWORD milliseconds)
{
    ::Sleep(milliseconds);
}

CMainFrame::WaitFunction g_pWait = &SleepWait;

// Ends the process at once, as a start that failed: nothing has been opened yet, and the window
// layer's objects must not be torn down from under the frame being built.
[[noreturn]] void EndFailedStart()
{
    std::fflush(nullptr);
    std::_Exit(1);
}

int TextWidth(CDC* dc, const CString& text, UINT format)
{
    if (text.IsEmpty()) return 0;
    CRect r(0, 0, 0, 0);
    dc->DrawText(text, &r, format | DT_CALCRECT);
    return r.Width();
}

// Builds the image list of a bar from its image and mask bitmaps; null when that fails.
CImageList* BuildBarImages(UINT image, UINT mask, int size)
{
    CImageList* list = nullptr;
    if (!SafeNew(list)) return nullptr;
    const HINSTANCE instance = AfxFindResourceHandle();
    CBitmap bitmap, maskBitmap;
    bitmap.Attach(::LoadBitmap(instance, MAKEINTRESOURCE(image)));
    maskBitmap.Attach(::LoadBitmap(instance, MAKEINTRESOURCE(mask)));
    const BOOL built = bitmap.m_hObject && maskBitmap.m_hObject &&
                       list->Create(size, size, ILC_COLOR24 | ILC_MASK, 0, 4) &&
                       list->Add(&bitmap, &maskBitmap) >= 0;
    if (!built) SafeDelete(list);
    return list;
}

void RepaintBar(CControlBar& bar)
{
    if (!bar.m_hWnd) return;
    bar.Invalidate();
    bar.UpdateWindow();
    bar.SendMessage(WM_NCPAINT, 1, 0);
}

} // namespace

CMainFrame::CMainFrame() : CMainFrame(g_pDefaultHost) {}

CMainFrame::CMainFrame(IMainFrameHost* host) : CQXFrameWnd(IDR_FRAME_POPUP, 0), m_pHost(host)
{
    const HINSTANCE instance = AfxFindResourceHandle();
    if (SafeNew(m_pTrayIcon)) {
        m_pTrayIcon->m_bOwnerDrawnMenu = TRUE;
        m_pTrayIcon->Create(this, UM_TRAYNOTIFY, "ZEVA", ::LoadIcon(instance, MAKEINTRESOURCE(IDI_TRAY)),
                            IDC_TRAY_ICON);
        m_pTrayIcon->HideIcon();
        m_pTrayIcon->SetIconList(IDI_TRAINING_FIRST, IDI_TRAINING_LAST);
        m_pTrayIcon->m_bClickActivates = TRUE;
    }
    for (int i = 0; i < 5; ++i)
        m_hTrainingIcons[i] = ::LoadIcon(instance, MAKEINTRESOURCE(IDI_TRAINING_FIRST + i));
    m_hOwnIcon = ::LoadIcon(instance, MAKEINTRESOURCE(IDI_MAINFRAME));
    SetCaptionIcons(m_hTrainingIcons, 5);
    m_bMenuHighlight = TRUE;
    if (m_pHost) m_strTitle = m_pHost->GetAppName();
    m_wndStatusBar.m_bNoSizeGrip = TRUE;

    m_bShowStdBar = GetProfileInt(kSettings, "ShowZEVAStdBar", 1) ? TRUE : FALSE;
    m_bShowStdSmallBar = GetProfileInt(kSettings, "ShowZEVAStdSmallBar", 1) ? TRUE : FALSE;
    m_bShowToolBar = GetProfileInt(kSettings, "ShowZEVAToolBar", 0) ? TRUE : FALSE;
    m_nMinWidth = static_cast<int>(GetProfileInt(kSettings, "MinXScreenSize", 745));
    m_nMinHeight = static_cast<int>(GetProfileInt(kSettings, "MinYScreenSize", 550));
    SetMarket(GetProfileString(kSettings, "DefaultMarket", "US"));
    UpdateTradingHours();

    m_MenuStyle.IconMargins[1] += 2;

    const CSize screen = GetScreenSize(FALSE);
    const CSize work = GetScreenSize(TRUE);
    m_nScreenWidth = screen.cx;
    m_nScreenHeight = screen.cy;
    m_nWorkAreaWidth = work.cx;
    m_nWorkAreaHeight = work.cy;
    // The program cannot run in less room: it says so and ends, as a failed start.
    if (m_nScreenWidth < 800 || m_nScreenHeight < 600) {
        AfxMessageBox("ZEVA requires a minimum resolution of 800x600\nto operate. Please increase your "
                      "screen\nresolution and restart ZEVA.",
                      MB_OK | MB_ICONSTOP);
        EndFailedStart();
    }
    if (m_nWorkAreaWidth < 740 || m_nWorkAreaHeight < 540) {
        AfxMessageBox("ZEVA requires a minimum work area of 740x540 to\noperate. There appears to be to many "
                      "docked toolbars\non the desktop decreasing your usable work area.  Either\n1) "
                      "Increase your screen resolution\n2) Decrease the width/height of your toolbars\n3) "
                      "Auto-Hide the toolbars\n4) Remove the toolbars\n\nthen restart ZEVA.",
                      MB_OK | MB_ICONSTOP);
        EndFailedStart();
    }
}

CMainFrame::~CMainFrame()
{
    SafeDelete(m_pTrayIcon);
    SafeDelete(m_pStdImages);
    SafeDelete(m_pStdDisabledImages);
    SafeDelete(m_pSmallImages);
    SafeDelete(m_pSmallDisabledImages);
    SetCaptionIcons(nullptr, 0);
}

IMainFrameHost* CMainFrame::SetDefaultHost(IMainFrameHost* host)
{
    return std::exchange(g_pDefaultHost, host);
}

CMainFrame::WaitFunction CMainFrame::SetWaitFunction(WaitFunction wait)
{
    return std::exchange(g_pWait, wait ? wait : &SleepWait);
}

void CMainFrame::Wait(DWORD milliseconds) const
{
    g_pWait(milliseconds);
}

// ---- creation ----------------------------------------------------------------------------------

int CMainFrame::OnCreate(LPCREATESTRUCT)
{
    // Step 1, the base's creation, ran in WindowProc.
    m_pStdImages = BuildBarImages(IDB_STDBAR, IDB_STDBAR_MASK, 22);
    m_pStdDisabledImages = BuildBarImages(IDB_STDBAR_DISABLED, IDB_STDBAR_MASK, 22);
    if (!CreateFrameBar(&m_wndStdBar, IDR_STDBAR,
                        CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM | CBRS_TOOLTIPS |
                            (m_bShowStdBar ? WS_VISIBLE : 0),
                        m_pStdImages, m_pStdDisabledImages))
        return -1;
    ::SetWindowLongPtr(m_wndStdBar.m_hWnd, GWLP_ID, AFX_IDW_TOOLBAR);
    if (m_bShowStdBar) ShowZEVAStdBar(TRUE);

    m_pSmallImages = BuildBarImages(IDB_SMALLBAR, IDB_SMALLBAR_MASK, 16);
    m_pSmallDisabledImages = BuildBarImages(IDB_SMALLBAR_DISABLED, IDB_SMALLBAR_MASK, 16);
    if (CreateFrameBar(&m_wndStdSmallBar, IDR_SMALLBAR,
                       CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM | CBRS_TOOLTIPS |
                           (m_bShowStdSmallBar ? WS_VISIBLE : 0),
                       m_pSmallImages, m_pSmallDisabledImages)) {
        if (m_bShowStdSmallBar) ShowZEVAStdSmallBar(TRUE);
    }

    CreateFrameBar(&m_wndToolBar, IDR_TOOLSBAR,
                   CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT | CBRS_TOOLTIPS | (m_bShowToolBar ? WS_VISIBLE : 0),
                   nullptr, nullptr);

    if (m_bStatusBarOn) {
        static const UINT kIndicators[] = {ID_SEPARATOR, ID_INDICATOR_DATASTATUS, ID_INDICATOR_MARKETCLOCK,
                                           ID_INDICATOR_MARKETSTATE, ID_INDICATOR_CLOCK};
        m_wndStatusBar.m_bNoSizeGrip = TRUE;
        if (!m_wndStatusBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM | CBRS_BORDER_TOP,
                                   AFX_IDW_STATUS_BAR))
            return -1;
        if (!m_wndStatusBar.SetIndicators(kIndicators, 5)) return -1;
        m_wndStatusBar.LoadImageStrip(IDB_PANE_IMAGES);
        m_wndStatusBar.SetPaneInfo(0, ID_SEPARATOR, SBPS_STRETCH | SBPS_OWNERDRAW, 0);
        static const int kWidths[] = {119, 122, 74, 98};
        for (int pane = 1; pane <= 4; ++pane)
            m_wndStatusBar.SetPaneInfo(pane, kIndicators[pane], SBPS_OWNERDRAW, kWidths[pane - 1]);
        for (int pane = 2; pane <= 4; ++pane)
            m_wndStatusBar.GetPaneRecord(pane)->nFormat = DT_CENTER;
        m_wndStatusBar.SetPaneMargins(0, 5, 0, 0, 0);
        m_wndStatusBar.SetPaneMargins(1, 4, 0, 5, 0);
        for (int pane = 2; pane <= 4; ++pane)
            m_wndStatusBar.SetPaneMargins(pane, 1, 0, 5, 0);
        SetTimer(kClockTimer, kClockInterval);
        SetTimer(kDataStatusTimer, kDataStatusInterval);
    }

    // Each bar's own bitmap is its resource's: rebuilt on the bar's background.
    m_wndStdBar.m_nToolBarID = IDR_STDBAR;
    m_wndStdSmallBar.m_nToolBarID = IDR_SMALLBAR;
    m_wndToolBar.m_nToolBarID = IDR_TOOLSBAR;

    // The base built its scheme when it was made, so the bars take their colours here whatever
    // the scheme check answers.
    ApplyBarColors(FALSE);
    ColorBars();
    if (m_pHost) m_strTitle = m_pHost->GetAppName();
    LoadMenuBar(IDR_MAINFRAME_MENU);
    SetIcon(m_hOwnIcon, TRUE);
    SetIcon(m_hOwnIcon, FALSE);
    RecalcLayout();
    return 0;
}

BOOL CMainFrame::CreateFrameBar(CMainFrameToolBar* bar, UINT resource, DWORD style, CImageList* images,
                                CImageList* disabledImages)
{
    return CreateToolBar(bar, resource, style, images, disabledImages, TRUE);
}

LRESULT CMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE: {
        if (CQXFrameWnd::WindowProc(message, wParam, lParam) == -1) return -1;
        return OnCreate(reinterpret_cast<LPCREATESTRUCT>(lParam));
    }
    case WM_CLOSE: OnClose(); return 0;
    case WM_QUERYENDSESSION: return OnQueryEndSession();
    case WM_ENDSESSION: OnEndSession(static_cast<BOOL>(wParam)); return 0;
    case WM_SYSCOMMAND: OnSysCommand(static_cast<UINT>(wParam), lParam); return 0;
    case UM_TRAYRESTORE: return OnTrayRestore(wParam, lParam);
    case WM_TIMER: OnTimer(wParam); return 0;
    case WM_GETMINMAXINFO: {
        const LRESULT result = CQXFrameWnd::WindowProc(message, wParam, lParam);
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        if (info) {
            info->ptMinTrackSize.x = m_nMinWidth;
            info->ptMinTrackSize.y = m_nMinHeight;
        }
        return result;
    }
    case WM_SYSCOLORCHANGE: ApplyBarColors(TRUE); break;
    case WM_MEASUREITEM: {
        auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        if (mis && mis->CtlType == ODT_MENU) {
            CMenuExt::MeasureMenuItem(mis, this);
            return TRUE;
        }
        break;
    }
    default: break;
    }
    return CQXFrameWnd::WindowProc(message, wParam, lParam);
}

void CMainFrame::OnUpdateIndicator(CCmdUI* pCmdUI)
{
    pCmdUI->Enable();
}

BOOL CMainFrame::DestroyWindow()
{
    SaveWindowPlacement(this, kPlacementEntry, kSettings);
    return CQXFrameWnd::DestroyWindow();
}

void CMainFrame::ActivateFrame(int nCmdShow)
{
    if (nCmdShow == -1) {
        if (!IsWindowVisible())
            nCmdShow = SW_SHOWNORMAL;
        else if (IsIconic())
            nCmdShow = SW_RESTORE;
    }
    BringToTop(nCmdShow);
    if (nCmdShow != -1) {
        RestoreWindowPlacement(this, kPlacementEntry, CRect(0, 0, 0, 0), kSettings, nCmdShow);
        // The first placement, with none stored, lies on the screen too, however the desktop scales.
        KeepWindowInWorkArea(this);
        BringToTop(nCmdShow);
    }
}

BOOL CMainFrame::UseGradientCaption()
{
    return TRUE;
}

BOOL CMainFrame::IsStatusBarVisible() const
{
    return m_bStatusBarOn && m_wndStatusBar.m_hWnd && m_wndStatusBar.IsWindowVisible();
}

BOOL CMainFrame::UseTrayIcon() const
{
    const CZEVAProgMngr* pm = m_pHost ? m_pHost->GetProgramManager() : nullptr;
    return pm && pm->m_bUseTrayIcon;
}

void CMainFrame::PostToMainView(UINT message, WPARAM wParam, LPARAM lParam)
{
    CWnd* view = m_pHost ? m_pHost->GetMainView() : nullptr;
    CBaseProgMgr::PostToWindow(view, message, wParam, lParam);
}

void CMainFrame::ShowOwnIcon()
{
    SetIcon(m_hOwnIcon, TRUE);
    SetIcon(m_hOwnIcon, FALSE);
}

// ---- bars --------------------------------------------------------------------------------------

void CMainFrame::SetBarShown(CMainFrameToolBar& bar, BOOL* flag, LPCSTR setting, BOOL show)
{
    *flag = show ? TRUE : FALSE;
    WriteProfileInt(kSettings, setting, *flag);
    if (bar.m_hWnd) ShowControlBar(&bar, *flag, FALSE);
}

void CMainFrame::ShowZEVAStdBar(BOOL show)
{
    if (show && m_bShowStdSmallBar) ShowZEVAStdSmallBar(FALSE);
    SetBarShown(m_wndStdBar, &m_bShowStdBar, "ShowZEVAStdBar", show);
    if (show) {
        m_pPopupImageBar = &m_wndStdBar;
        m_pRepaintBars[0] = &m_wndStdBar;
    } else if (m_pPopupImageBar == &m_wndStdBar) {
        m_pPopupImageBar = nullptr;
        m_pRepaintBars[0] = nullptr;
    }
}

void CMainFrame::ShowZEVAStdSmallBar(BOOL show)
{
    if (show && m_bShowStdBar) ShowZEVAStdBar(FALSE);
    SetBarShown(m_wndStdSmallBar, &m_bShowStdSmallBar, "ShowZEVAStdSmallBar", show);
    if (show) {
        m_pPopupImageBar = &m_wndStdSmallBar;
        m_pRepaintBars[0] = &m_wndStdSmallBar;
    } else if (m_pPopupImageBar == &m_wndStdSmallBar) {
        m_pPopupImageBar = nullptr;
        m_pRepaintBars[0] = nullptr;
    }
}

void CMainFrame::ShowZEVAToolBar(BOOL show)
{
    SetBarShown(m_wndToolBar, &m_bShowToolBar, "ShowZEVAToolBar", show);
}

void CMainFrame::ColorBars()
{
    const CColorScheme& s = m_ColorScheme;
    const COLORREF blend1 = BlendColors(s.Lightest, s.Lighter, 0.25);
    const COLORREF blend2 = BlendColors(s.Lightest, s.Lighter, 0.75);

    m_wndStdBar.SetBkColor(s.Light);
    m_wndStdBar.SetHotColors(blend1, blend2, CLR_INVALID, CLR_INVALID, s.Base);
    m_wndStdBar.SetBorderColor(s.Lightest);
    m_wndStdBar.m_nBorderWidth = 1;
    m_wndStdBar.m_bBorderOn = TRUE;
    m_wndStdBar.m_bGradientBackground = TRUE;
    RepaintBar(m_wndStdBar);

    m_wndStdSmallBar.SetBkColor(s.Light);
    m_wndStdSmallBar.SetHotColors(blend1, CLR_INVALID, s.Base, CLR_INVALID, CLR_INVALID);
    m_wndStdSmallBar.SetBorderColor(s.Lightest);
    m_wndStdSmallBar.m_nBorderWidth = 1;
    m_wndStdSmallBar.m_bBorderOn = TRUE;
    m_wndStdSmallBar.m_bGradientBackground = TRUE;
    RepaintBar(m_wndStdSmallBar);

    m_wndToolBar.SetBkColor(s.Light);
    m_wndToolBar.SetBorderColor(s.Lightest);
    m_wndToolBar.m_nBorderWidth = 1;
    m_wndToolBar.m_bBorderOn = TRUE;
    RepaintBar(m_wndToolBar);
}

void CMainFrame::ApplyBarColors(BOOL repaint)
{
    if (!ApplyColorScheme()) return;
    ColorBars();
    if (repaint && m_bCustomFrame && m_hWnd) {
        RepaintBars(TRUE, 5);
        SendMessage(WM_NCPAINT, 1, 0);
    }
}

// ---- title -------------------------------------------------------------------------------------

void CMainFrame::SetDocumentTitle(CString text, BOOL portfolio)
{
    if (text.Find('&') >= 0 && text.Find("&&") < 0) text.Replace("&", "&&");
    (portfolio == TRUE ? m_strPortfolioTitle : m_strPredictionTitle) = text;

    CString suffix, tip;
    if (m_strPortfolioTitle.IsEmpty() && m_strPredictionTitle.IsEmpty()) {
        suffix = "Untitled";
    } else if (m_strPortfolioTitle.IsEmpty()) {
        suffix = "[" + m_strPredictionTitle + "]";
    } else if (m_strPredictionTitle.IsEmpty()) {
        suffix = m_strPortfolioTitle;
    } else {
        suffix = m_strPortfolioTitle + " [" + m_strPredictionTitle + "]";
        tip = m_strPortfolioTitle + "\n" + m_strPredictionTitle;
    }
    if (tip.IsEmpty()) tip = suffix;
    m_strTitleSuffix = suffix;

    if (m_hWnd) {
        if (m_bCustomFrame) {
            SendMessage(WM_NCPAINT, 1, 0);
        } else {
            SetWindowText(m_strTitle + " - " + suffix);
            Invalidate();
            UpdateWindow();
        }
    }
    m_strTrayTip = "ZEVA\n" + tip;
    if (m_pTrayIcon) m_pTrayIcon->SetTooltipText(m_strTrayTip);
}

CString CMainFrame::CompactCaptionText(CDC* dc, const CString& text, int width, UINT format)
{
    const BOOL hasPortfolio = !m_strPortfolioTitle.IsEmpty();
    const BOOL hasPrediction = !m_strPredictionTitle.IsEmpty();
    if (!hasPortfolio && !hasPrediction) return CQXFrameWnd::CompactCaptionText(dc, text, width, format);

    const CString prefix = m_strTitle + " - ";
    int room = width - TextWidth(dc, prefix, format);
    if (hasPortfolio && hasPrediction) room -= TextWidth(dc, " ", format);
    if (hasPrediction) room -= TextWidth(dc, "[]", format);
    if (room < 0) room = 0;

    const int portfolioWidth = TextWidth(dc, m_strPortfolioTitle, format);
    const int predictionWidth = TextWidth(dc, m_strPredictionTitle, format);
    int portfolioShare = 0;
    if (hasPortfolio && hasPrediction) {
        const int sum = portfolioWidth + predictionWidth;
        // Two titles that measure nothing share the room equally.
        portfolioShare =
            sum > 0 ? static_cast<int>(static_cast<double>(portfolioWidth) / sum * room) : room / 2;
    } else if (hasPortfolio) {
        portfolioShare = room;
    }
    const int predictionShare = room - portfolioShare;

    const TextWidthFunction measure = MakeTextWidthFunction(dc);
    CString portfolioPart, predictionPart;
    if (hasPortfolio) {
        portfolioPart = CompactPathForDC(measure, m_strPortfolioTitle, portfolioShare, FALSE);
        if (hasPrediction) portfolioPart += " ";
    }
    if (hasPrediction)
        predictionPart = "[" + CompactPathForDC(measure, m_strPredictionTitle, predictionShare, FALSE) + "]";
    CString result;
    result.Format("%s%s%s", prefix.GetString(), portfolioPart.GetString(), predictionPart.GetString());
    return result;
}

// ---- help --------------------------------------------------------------------------------------

DWORD_PTR CMainFrame::RemapHelpContext(DWORD_PTR context)
{
    if (context == 0x200D9) return 0x20193;
    const UINT low = LOWORD(context);
    if (low >= 36000 && low <= 38000) return 0x19490;
    if (low >= 35100 && low <= 35250) return 0x1809B;
    return context;
}

void CMainFrame::HtmlHelp(DWORD_PTR dwData, UINT nCmd)
{
    if (nCmd == HH_HELP_CONTEXT) {
        dwData = RemapHelpContext(dwData);
        const CZEVAProgMngr* pm = m_pHost ? m_pHost->GetProgramManager() : nullptr;
        if (pm && pm->m_bUseOnlineTutorials) {
            char buffer[512] = {};
            if (::LoadString(AfxFindResourceHandle(), LOWORD(dwData), buffer, sizeof buffer) > 0) {
                const CString text(buffer);
                const int at = text.Find("http=");
                if (at >= 0) {
                    TWebLinkQuery query(std::atoi(text.Mid(at + 5)));
                    const CString url = m_WebLinks.GetLinkURL(query);
                    if (!url.IsEmpty() && ExecuteProcess(url, TRUE)) return;
                }
            }
        }
    }
    CQXFrameWnd::HtmlHelp(dwData, nCmd);
}
