// COtherOnlineTutorials: the page behind "Online Tutorials". It fetches the maker's list of
// tutorials on a worker, shows them grouped under headings with their sizes, opens a clicked
// tutorial in the browser and remembers the opened ones in VisitedTutorials.inf.
//
// The worker owns its request and its result: it posts the parsed entries to the page's window,
// and the page fills its list on its own thread. A page that is gone by then never sees them;
// its destruction neither waits for the worker nor is touched by it.
#pragma once

#include <atomic>
#include <vector>

#include "platform/gui/CommonControlObjects.h"
#include "servers/zevaconfig/EditConfigBase.h"
#include "servers/zevaconfig/OnlineTutorials.h"
#include "uilib/ListCtrlExt.h"

inline constexpr const char* kTutorialsRetrievingText = "Retrieving Online Tutorials";
inline constexpr const char* kTutorialsOfflineText = "Currently Offline\nOnline Tutorials not Available";
inline constexpr const char* kTutorialsNoneText = "No Tutorials Found";

class COtherOnlineTutorials : public CEditConfigBase {
public:
    static constexpr int kPageNumber = 10;
    static constexpr UINT kHelpId = 2717;
    static constexpr int kCellMargin = 5;
    static constexpr COLORREF kTitleColor = RGB(0, 0, 255);
    static constexpr COLORREF kHeadingColor = RGB(128, 0, 0);

    explicit COtherOnlineTutorials(CWnd* parent = nullptr);
    ~COtherOnlineTutorials() override;

    int Init(CWnd* parent, CWnd* viewCtrl, CCOMContainer* container, CZEVAProgMngr* progMngr) override;
    int Resize(int& dx, int& dy) override;

    void StartRetrieval();
    // Shows the entries the worker found (the list's own thread).
    void FillList(std::vector<TTutorialEntry> entries);
    void AddHeadingRow(const CString& heading);
    void SizeColumns(int dx);
    // 1 when the title was visited; with add, an unvisited title is recorded (while room is left).
    int IsVisited(const CString& title, BOOL add);
    void LoadVisited();
    void SaveVisited();

    // Workers still running, of every page (tests wait for them to end).
    static int RunningWorkers() { return s_nRunningWorkers.load(); }

    std::vector<TTutorialEntry> m_Entries;
    std::vector<CString> m_Visited;
    CString m_strTutorialsURL;
    CString m_strVisitedPath;
    CListCtrlExt m_List;
    CQXStaticCtrl m_Title;
    CFont m_HeadingFont;
    CImageList m_Images;
    BOOL m_bScrollBarShown = FALSE;
    int m_nScrollBarWidth = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnTutorialClick(NMHDR* header, LRESULT* result);
    afx_msg LRESULT OnTutorialsRetrieved(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnFileClosing(WPARAM wParam, LPARAM lParam);
    afx_msg void OnShowWindow(BOOL show, UINT status);
    DECLARE_MESSAGE_MAP()

private:
    void ShowFirstTimeMessage();
    static UINT RetrieveTutorials(LPVOID param);

    BOOL m_bHelpIdSet = FALSE;
    static std::atomic<int> s_nRunningWorkers;
};
