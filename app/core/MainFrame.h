// The main program's main window: the frame of the single-document application, on the skinned
// frame base. It adds the standard tool bar (large or small) and the tools bar, a five-pane status
// bar with the data status, the market clock and state and the local time, a notification-area
// icon with the training animation, the caption made of the open portfolio and prediction file,
// the saved window placement, a minimum size, the help redirection and its bars' colours. Closing
// waits for a busy application and a running training, saves the files, and gives the program's
// windows the chance to delay it; a session end is held back while training stops.
#pragma once

#include "app/core/CustZEVAToolBar.h"
#include "foundation/net/OnlineChecks.h"
#include "foundation/time/TimeEx.h"
#include "interfaces/TRange.h"
#include "uilib/QXFrameWnd.h"

class CImageList;
class CSystemTray;
class IMainFrameHost;

// The bars of the main frame; the tool bar class adds the main program's own bar commands.
using CMainFrameToolBar = CCustZEVAToolBar;

class CMainFrame : public CQXFrameWnd {
    DECLARE_DYNCREATE(CMainFrame)
public:
    // Made by the document template: takes the host set with SetDefaultHost.
    CMainFrame();
    explicit CMainFrame(IMainFrameHost* host);
    ~CMainFrame() override;

    // The host of the frames the document template makes.
    static IMainFrameHost* SetDefaultHost(IMainFrameHost* host);
    // The waits of the close sequence and the session end (a sleep of that many milliseconds).
    using WaitFunction = void (*)(DWORD milliseconds);
    static WaitFunction SetWaitFunction(WaitFunction wait);

    BOOL DestroyWindow() override;
    void HtmlHelp(DWORD_PTR dwData, UINT nCmd = HH_HELP_CONTEXT) override;
    void ActivateFrame(int nCmdShow = -1) override;
    BOOL UseGradientCaption() override;
    CString CompactCaptionText(CDC* dc, const CString& text, int width, UINT format) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // ---- bars and title
    void ShowZEVAStdBar(BOOL show);
    void ShowZEVAStdSmallBar(BOOL show);
    void ShowZEVAToolBar(BOOL show);
    // portfolio TRUE: the portfolio's title; otherwise the prediction file's.
    void SetDocumentTitle(CString text, BOOL portfolio);
    void ApplyBarColors(BOOL repaint);
    BOOL IsStatusBarVisible() const;
    // The help context a request for `context` opens (HH_HELP_CONTEXT only).
    static DWORD_PTR RemapHelpContext(DWORD_PTR context);

    // ---- closing, session end and the notification area
    void OnClose();
    BOOL OnQueryEndSession();
    void OnEndSession(BOOL ending);
    void OnSysCommand(UINT id, LPARAM lParam);
    LRESULT OnTrayRestore(WPARAM wParam, LPARAM lParam);
    void SetTrainingAnimation(BOOL on);
    void BlockShutdown();
    void UnblockShutdown();

    // ---- status panes and market clock
    void SetMarket(const CString& name);
    void UpdateTradingHours();
    void InitStatusPaneWidths();
    void UpdateDataStatusPane();

    static constexpr UINT_PTR kIconTimer = 1;
    static constexpr UINT kIconInterval = 400;
    static constexpr UINT_PTR kCloseTimer = 10;
    static constexpr UINT_PTR kDataStatusTimer = 24;
    static constexpr UINT kDataStatusInterval = 29000;
    static constexpr UINT_PTR kClockTimer = 30;
    static constexpr UINT kClockInterval = 1000;
    static constexpr UINT_PTR kShutdownTimer = 35;
    static constexpr UINT kShutdownInterval = 100;
    static constexpr LRESULT kNotReadyToClose = 0x8004020B;
    static constexpr int kRetryLimit = 5;

    IMainFrameHost* m_pHost;
    CWebLinks m_WebLinks;
    CMainFrameToolBar m_wndStdBar{209};
    CMainFrameToolBar m_wndStdSmallBar{209};
    CMainFrameToolBar m_wndToolBar{-1};
    CImageList* m_pStdImages = nullptr;
    CImageList* m_pStdDisabledImages = nullptr;
    CImageList* m_pSmallImages = nullptr;
    CImageList* m_pSmallDisabledImages = nullptr;
    TRange<CTime> m_TradingHours{CTime(0), CTime(0)};
    BOOL m_bShowToolBar = FALSE;
    BOOL m_bShowStdSmallBar = TRUE;
    BOOL m_bShowStdBar = TRUE;
    int m_nScreenWidth = 0;
    int m_nScreenHeight = 0;
    int m_nWorkAreaWidth = 0;
    int m_nWorkAreaHeight = 0;
    BOOL m_bStatusBarOn = TRUE;
    BOOL m_bPaneWidthsSet = FALSE;
    CSystemTray* m_pTrayIcon = nullptr;
    int m_nCaptionIconFrame = 0;
    HICON m_hTrainingIcons[5] = {};
    BOOL m_bAnimating = FALSE;
    BOOL m_bShutdownBlocked = FALSE;
    int m_nMinHeight = 550;
    int m_nMinWidth = 745;
    CString m_strMarketState;
    CString m_strPortfolioTitle;
    CString m_strPredictionTitle;
    CString m_strMarketName;
    CString m_strMarketClockFormat;
    CString m_strMarketClockTemplate;
    // The close sequence's retries: busy application, training, closing broadcast. One main frame
    // lives in a program, so they are the program's.
    int m_nBusyRetries = 0;
    int m_nTrainingRetries = 0;
    int m_nClosingRetries = 0;
    // The last tooltip handed to the tray icon.
    CString m_strTrayTip;

protected:
    int OnCreate(LPCREATESTRUCT cs);
    // Makes one of the three bars (CQXFrameWnd::CreateToolBar).
    virtual BOOL CreateFrameBar(CMainFrameToolBar* bar, UINT resource, DWORD style, CImageList* images,
                                CImageList* disabledImages);
    void OnTimer(UINT_PTR id);
    void OnClockTimer();
    // The bars' colours from the frame's scheme, without asking whether the scheme changed.
    void ColorBars();
    void SetBarShown(CMainFrameToolBar& bar, BOOL* flag, LPCSTR setting, BOOL show);
    void ResetCloseRetries();
    // Steps 3 and 4 of the saving stage: the portfolio's alerts and its file.
    void SavePortfolioOnClose();
    void FinishClose();
    void Wait(DWORD milliseconds) const;
    BOOL UseTrayIcon() const;
    void PostToMainView(UINT message, WPARAM wParam, LPARAM lParam);
    // The frame's own icon on the caption and the taskbar button.
    void ShowOwnIcon();
    afx_msg void OnUpdateIndicator(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()
};
