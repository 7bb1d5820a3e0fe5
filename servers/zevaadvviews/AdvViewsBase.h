// CAdvViewsBase: the base of the analysis views. A view lives docked, as a borderless child laid
// over the host's view area and sized by it, or floating, as a captioned window of its own whose
// closing (WM_CLOSE or Escape) tells the manager, which then deletes it. The base registers the
// view with the host's broker, links the open file's investment, keeps a small locked queue of
// requests for the view's worker, and makes the caption from the security and a title.
//
// The busy flag is written by the view's worker and the created flag by CreateView; the
// user-interface thread reads both, so both are atomic.
#pragma once

#include <atomic>
#include <mutex>

#include "portfolio/AlertNotices.h"
#include "servers/zevaadvviews/QXDynamicDialog.h"

class CCOMContainer;
class CZEVAProgMngr;
struct TViewRequest;

// What the manager hands a view's CreateView: the parent (the host's parent window when docked,
// the manager window when floating), the manager, the view area, the container and the program
// manager.
struct TAdvViewArgs {
    CWnd* parent = nullptr;
    CWnd* manager = nullptr;
    CWnd* viewArea = nullptr;
    CCOMContainer* container = nullptr;
    CZEVAProgMngr* progMngr = nullptr;
};

// One entry of the request queue; key -1 is an empty entry.
struct TAdvViewRequest {
    int key = -1;
    int flag = 0;
};

// The dialog name of a view's type number; "Unknown ZEVAAdvView" for another number.
const char* GetAdvViewClassName(int typeNumber);

inline constexpr UINT ID_ADVVIEW_PRINT_GRAPH = 38003;
inline constexpr UINT ID_ADVVIEW_SAVE_TO_FILE = 38004;

class CAdvViewsBase : public CQXDynamicDialog {
public:
    static constexpr int kRequestSlots = 10;

    CAdvViewsBase(int typeNumber, UINT templateId, int group, int index, int minWidth, int minHeight,
                  CWnd* parent = nullptr);
    ~CAdvViewsBase() override;

    // ---- what the manager calls; views override what they do beyond the base
    // Creates the window; the base's form is CreateDialogWindow, then the created flag.
    virtual BOOL CreateView(const TAdvViewArgs& args);
    virtual void OnViewAreaResized(int dx, int dy, int fromHost);
    virtual void PrintView() {}
    virtual void SaveToFile() {}
    // Whether the manager may destroy the view now; the graph views answer 0 while they draw.
    virtual BOOL CanDrop() { return TRUE; }
    virtual BOOL ShowViewWindow(int nCmdShow) { return ShowView(nCmdShow); }
    // The container's trade system changed.
    virtual void LinkTradeSystem() {}
    // A request the host passes to the shown view, read during the call only.
    virtual void ShowViewInfo(const TViewRequest&) {}

    // The common part of every CreateView: 1 when the window exists (made now or before).
    BOOL CreateDialogWindow(CWnd* parent, CWnd* viewArea, CCOMContainer* container, CZEVAProgMngr* progMngr,
                            RECT* clientRectOut);
    // The caption: the symbol, then ", " and the security's name when it has one, then "'s " and title.
    void SetTitle(const CString& title);
    BOOL ShowView(int nCmdShow);
    // 1 when the view area's size changed and was passed on to OnViewAreaResized.
    BOOL CheckViewAreaSize();
    void FitToViewArea();
    // A size change from the host: dy 10000 refits the view (and leaves dy 0). 0 without an owner.
    BOOL ResizeBy(CSize& delta);
    // 1 when the key took an empty entry; 0 when it was queued already (its flag raised to 1 when
    // asked) or the queue is full.
    int PushRequest(int key, int flag);
    // The first request, and the others move up; 0 (and (-1, 0)) when the queue is empty.
    int PopRequest(TAdvViewRequest& out);
    void ReportInterfaceError(const CString& name);
    // A floating view's placement (entry in the module's settings; the default window size
    // centred), its small icon and its caption. The placement is stored again when it closes.
    void PlaceFloating(LPCSTR placementEntry, int defaultWidth, int defaultHeight, UINT iconId,
                       const CString& title);

    int GetGroup() const { return m_nGroup; }
    int GetIndex() const { return m_nIndex; }
    DWORD GetViewId() const;
    int GetTypeNumber() const { return m_nTypeNumber; }
    CWnd* GetOwnerWnd() const { return m_pOwner; }
    void SetBusy(BOOL busy) { m_bBusy.store(busy ? 1 : 0); }
    BOOL IsBusy() const { return m_bBusy.load() != 0; }
    BOOL IsViewCreated() const { return m_bViewCreated.load() != 0; }
    void SetSizeTracking(BOOL on) { m_bSizeTracking = on; }
    void SetMaximumSize(int width, int height);
    CSize GetCurrentClientSize() const { return {m_nCurrentWidth, m_nCurrentHeight}; }
    // The open file's investment (0 for none); reach it only through
    // CZEVAPortfolioInvestment::WithInvestment.
    InvestmentHandle GetInvestment() const { return m_hInvestment; }
    BOOL GetInvestmentPriceFormat() const { return m_bInvestmentFormat; }
    int GetLastShowCommand() const { return m_nLastShowCmd; }

    // Escape closes a floating view (the manager is told) and is swallowed by a docked one.
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // Set by the manager on a new error correlation view.
    BOOL m_bNewlyCreated = FALSE;

protected:
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
    afx_msg void OnWindowPosChanged(WINDOWPOS* lpwndpos);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnClose();
    afx_msg void OnDestroy();
    afx_msg LRESULT OnFileInitialized(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnFileCleared(WPARAM wParam, LPARAM lParam);
    afx_msg void OnPrintGraph();
    afx_msg void OnSaveToFile();
    DECLARE_MESSAGE_MAP()

    CCOMContainer* m_pCOMContainer = nullptr;
    CZEVAProgMngr* m_pProgMngr = nullptr;
    CWnd* m_pViewArea = nullptr;
    std::atomic<int> m_bBusy{0};
    std::atomic<int> m_bViewCreated{0};

private:
    void QueryInvestment();
    void UnregisterFromBroker();
    void TellOwnerClosed();

    std::recursive_mutex m_RequestLock; // a worker may push while it holds the queue
    TAdvViewRequest m_Requests[kRequestSlots];
    CRect m_rcWindow;
    InvestmentHandle m_hInvestment = 0;
    BOOL m_bInvestmentFormat = FALSE;
    int m_nTypeNumber;
    UINT m_nViewTemplateId;
    int m_nGroup;
    int m_nIndex;
    CWnd* m_pOwner = nullptr;
    int m_nMinWidth;
    int m_nMinHeight;
    int m_nMaxWidth = -1;
    int m_nMaxHeight = -1;
    int m_nSavedWidth = 0;
    int m_nSavedHeight = 0;
    BOOL m_bMaximized = FALSE;
    int m_nCurrentWidth = 0;
    int m_nCurrentHeight = 0;
    BOOL m_bSizeTracking = FALSE;
    int m_nLastShowCmd = SW_SHOW;
    BOOL m_bRegistered = FALSE;
    CString m_strPlacementEntry;
};
