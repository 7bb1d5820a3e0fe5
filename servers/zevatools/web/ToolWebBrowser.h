// CToolWebBrowser: the "Web Browser" tool. An address box with the pages of this session, Back,
// Next, Stop, Refresh and Home, a progress bar, automatic refresh and a pop-up blocker, over the
// browser control; the main program navigates it through the tools server's URL property.
#pragma once

#include <vector>

#include "platform/gui/CommonControlObjects.h"
#include "platform/gui/DispatchMap.h"
#include "servers/zevatools/host/ToolsBase.h"
#include "uilib/ListCtrlItemEdit.h"

class CExplorer;
class CToolBarExt;

class CToolWebBrowser : public CToolsBase {
public:
    static constexpr int kWebBrowserKind = 17;
    static constexpr UINT_PTR kRefreshTimer = 4;
    static constexpr int kMaxHistory = 40;

    CToolWebBrowser();
    ~CToolWebBrowser() override;

    int Create(CWnd* parent, CWnd* viewCtrl, CPortfolio* portfolio, CZEVAProgMngr* progMngr,
               CCOMContainer* container, RECT* clientRect = nullptr) override;
    // Shown again after the refresh time has passed, the page is refreshed first.
    BOOL ShowTool(int nCmdShow) override;
    void ResizeTool(int dx, int dy, BOOL repaint) override;
    void DoDataExchange(CDataExchange* pDX) override;
    // Enter in the address box opens the typed address (the dialog never gets that Enter).
    BOOL PreTranslateMessage(MSG* pMsg) override;
    // The address trimmed (empty: the portal's home page), opened at once, or once the page being
    // opened is complete.
    void Navigate(const CString& url) override;

    void SetHomePage(const CString& url);
    void SetAutoRefresh(int autoRefresh);
    void SetAutoRefreshInterval(int milliseconds);

    void Back();
    void Next();
    void Home();

    // ---- state (public for the host's tests)
    CComboBoxExt m_AddressBox;
    CExplorer* m_pBrowser = nullptr;
    CProgressCtrl m_Progress;
    CToolBarExt* m_pToolBar = nullptr;
    int m_bAutoRefresh = 1;
    int m_nRefreshInterval = 300000;
    int m_nHistoryPosition = -1;
    std::vector<CString> m_History; // the newest last
    std::vector<CString> m_Pending;
    CString m_strTyped;
    CTime m_NextRefresh;
    int m_bInitialized = 0;

protected:
    void OnDocumentComplete(IDispatch* disp, VARIANT* url);
    void OnProgressChange(LONG progress, LONG progressMax);
    void OnNewWindow2(IDispatch** disp, VARIANT_BOOL* cancel);
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnDestroy();
    afx_msg void OnPaint();
    afx_msg void OnSysColorChange();
    afx_msg void OnAddressEditChange();
    afx_msg void OnAddressCloseUp();
    afx_msg LRESULT OnAddressEnter(WPARAM wParam, LPARAM lParam);
    afx_msg void OnBack() { Back(); }
    afx_msg void OnNext() { Next(); }
    afx_msg void OnHome() { Home(); }
    afx_msg void OnRefresh();
    afx_msg void OnStop();
    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()

private:
    void CreateToolBar();
    void ScheduleRefresh();
    // Refreshes the page when the time has come; a failing control is ignored.
    void RefreshPage();
    void OpenHistoryEntry(int position);
    void AddToHistory(const CString& current);
    void UpdateHistoryButtons();
    // The address box holds the history newest first: row r is entry count - r - 1.
    int BoxRowOf(int position) const { return static_cast<int>(m_History.size()) - position - 1; }
};
