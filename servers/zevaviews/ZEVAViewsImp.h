// CZEVAViewsImp: the views server's hidden host window, a child of the main program's view. It
// puts the server's items into the navigation tree, creates each view the first time its item is
// selected, shows the selected view over the view area and hides the others, drops views the
// user has left (at once, or 300 seconds after the last tree change), answers header texts and
// keeps the items enabled or greyed as the open file allows.
//
// A view id holds the tree group in the low word and the item index in the high word.
#pragma once

#include <functional>
#include <memory>

#include "foundation/system/COMContainer.h"
#include "foundation/trading/TPredSysResults.h"
#include "platform/core/Wnd.h"
#include "platform/gui/CommonControls.h"

class CChartCtrl;
class CPortfolio;
class CStaticExt;
class CTreeCtrlExt;
class CViewsBase;
class CZEVAProgMngr;

// The view slots, in the order the manager resizes and drops them.
enum eViewSlot : int {
    kSlotSummation,
    kSlotPredSysOutput,
    kSlotPredSysDetails,
    kSlotAllSolutions,
    kSlotSolutionDetails,
    kSlotFundamentals,
    kSlotTickerbook,
    kSlotSecuritysInfo,
    kSlotTradeSysOutput,
    kSlotTradeSysDetails,
    kViewSlotCount,
    kNoViewSlot = -1,
};

// What a view's creation receives.
struct TViewCreateArgs {
    CWnd* parent = nullptr;
    CWnd* viewArea = nullptr;
    CChartCtrl* chartCtrl = nullptr; // the prediction system details view's
    CCOMContainer* container = nullptr;
    CZEVAProgMngr* progMngr = nullptr;
};

// Makes a view and creates its window; null when either fails.
using TViewCreateFunction = std::function<std::unique_ptr<CViewsBase>(const TViewCreateArgs&)>;

// One row of the view table: its tree item, its class's creation, the drop timer (0: the view
// goes as soon as it is left) and the failure message.
struct TViewRow {
    WORD group;
    WORD index;
    const char* text;
    int image;
    bool fullConfigurationOnly;
    std::unique_ptr<CViewsBase> (*create)(const TViewCreateArgs&);
    UINT timerId;
    UINT failureString;
};

// The table of the ten views in slot order.
const TViewRow& GetViewRow(int slot);
// The slot of a view id, else kNoViewSlot.
int ViewSlotOf(DWORD view);

inline constexpr const char* kZEVAViewsImpName = "CZEVAViewsImp";
inline constexpr UINT kViewDropDelayMs = 300 * 1000;

// The record ShowMessageAsync hands its thread; the thread frees it.
struct TAsyncMessage {
    CZEVAProgMngr* progMngr = nullptr;
    CString text;
    UINT type = 0;
    int queryFlag = 0;
};

class CZEVAViewsImp : public CWnd {
public:
    CZEVAViewsImp();
    ~CZEVAViewsImp() override;
    CZEVAViewsImp(const CZEVAViewsImp&) = delete;
    CZEVAViewsImp& operator=(const CZEVAViewsImp&) = delete;

    BOOL Create(CWnd* parent, CTreeCtrlExt* tree, CWnd* viewArea, CChartCtrl* chartCtrl,
                CStaticExt* messageCtrl, CPortfolio* portfolio, CZEVAProgMngr* progMngr,
                CCOMContainer* container);
    // 1: every item; any other value: two items per group.
    void AddViews(int nViewConfiguration);
    void HandleTreeViewChanged(DWORD view);
    CString GetHeaderText(DWORD view) const;
    void Resize(int nXDif, int nYDif);
    void LinkTradeSystem(CCOMContainer* other);
    void SetOptimizedTraining(BOOL value);
    void UpdateItemStates();
    void DropAllViews();
    BOOL HasAnyView() const;
    // Shows a string of this module on a thread of its own, so the caller is not held up by the
    // box; with queryFlag 1 it is dropped while the main view reports training.
    void ShowMessageAsync(UINT stringId, int queryFlag, UINT type);

    CViewsBase* GetView(int slot) const;
    HTREEITEM GetItem(int slot) const { return m_hItems[slot]; }
    // Tests put stand-ins in the place of a slot's class.
    void SetViewCreator(int slot, TViewCreateFunction create);

    BOOL m_bCreated = FALSE;
    CWnd* m_pParentWnd = nullptr;
    CTreeCtrlExt* m_pTreeCtrl = nullptr;
    CWnd* m_pViewArea = nullptr;
    CChartCtrl* m_pChartCtrl = nullptr;
    CStaticExt* m_pMessageCtrl = nullptr;
    CPortfolio* m_pPortfolio = nullptr;
    CZEVAProgMngr* m_pProgMngr = nullptr;
    CCOMContainer m_COMContainer;
    DWORD m_dwCurrentView = 0;
    HTREEITEM m_hGroupRoots[3] = {}; // groups 1, 2 and 5

protected:
    // Arms a view's drop timer; 0 when it cannot be set.
    virtual UINT_PTR SetDropTimer(UINT_PTR timerId, UINT elapseMs) { return SetTimer(timerId, elapseMs); }
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg LRESULT OnStateChanged(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnFileCleared(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnReleaseEngines(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnPredSysResults(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    void DropOtherViews();
    void DestroyView(int slot);
    void CreateView(int slot);
    void EnableItem(int slot, BOOL enable);

    HTREEITEM m_hItems[kViewSlotCount] = {};
    std::unique_ptr<CViewsBase> m_pViews[kViewSlotCount];
    TViewCreateFunction m_Creators[kViewSlotCount];
    // The prediction results the program last relayed, with their optimiser's identifier: a view
    // made later starts from them when the open file's investment holds none (a file opened on
    // its own) or older ones.
    TPredSysResults m_LatestPredSysResults;
    WPARAM m_LatestPredSysId = 0;
    BOOL m_bHasPredSysResults = FALSE;
};
