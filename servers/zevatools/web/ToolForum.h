// CToolForum: the tool of the maker's online forum: the forum's pages in the browser control over
// a progress bar. Selecting the forum again reloads its page.
#pragma once

#include "platform/gui/CommonControlObjects.h"
#include "platform/gui/DispatchMap.h"
#include "servers/zevatools/host/ToolsBase.h"

class CExplorer;

// The maker's forum: its host and "/forum/"; empty while the host is not set.
CString GetMakerForumAddress();

class CToolForum : public CToolsBase {
public:
    static constexpr int kForumKind = 1;
    static constexpr const char* kNoForumText = "No forum address is set";

    CToolForum();
    ~CToolForum() override;

    int Create(CWnd* parent, CWnd* viewCtrl, CPortfolio* portfolio, CZEVAProgMngr* progMngr,
               CCOMContainer* container, RECT* clientRect = nullptr) override;
    // Shown again, the forum's page is refreshed first.
    BOOL ShowTool(int nCmdShow) override;
    void ResizeTool(int dx, int dy, BOOL repaint) override;
    void DoDataExchange(CDataExchange* pDX) override;
    // The address trimmed (empty: the forum's), opened at once.
    void ForumNavigate(const CString& url);

    CExplorer* m_pBrowser = nullptr;
    CProgressCtrl m_Progress;
    CString m_strCurrent; // the address the browser last completed
    int m_bInitialized = 0;

protected:
    void OnDocumentComplete(IDispatch* disp, VARIANT* url);
    void OnProgressChange(LONG progress, LONG progressMax);
    void OnNewWindow2(IDispatch** disp, VARIANT_BOOL* cancel);
    afx_msg LRESULT OnLayOut(WPARAM wParam, LPARAM lParam);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()

private:
    // The controls follow the view area once the dialog has been placed.
    CSize m_PendingGrow;
};
