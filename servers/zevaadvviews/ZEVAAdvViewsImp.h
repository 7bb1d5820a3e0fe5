// CZEVAAdvViewsImp: the advanced views server's hidden manager window, a child of the host's
// parent window. It adds the "Analysis Views" branch (and the trade system graph) to the
// navigation tree, creates a view the first time its item is selected, shows the current docked
// view and hides the others, drops the views the user has left, re-creates the current view
// docked or floating, answers header texts and keeps the items enabled or greyed as the open
// prediction file allows. Floating views survive a change of selection; they go when they close
// themselves (UM_ADVVIEWCLOSED) or are forced out.
#pragma once

#include <functional>
#include <memory>

#include "foundation/system/COMContainer.h"
#include "platform/core/Wnd.h"
#include "platform/gui/CommonControls.h"

class CAdvViewsBase;
class CPortfolio;
class CStaticExt;
class CTreeCtrlExt;
class CZEVAProgMngr;
struct TViewRequest;

// The view slots in the order the manager keeps, shows and resizes them.
enum eAdvViewSlot : int {
    kAdvSlotPredictionGraph,  // (3,1)
    kAdvSlotTradeSysGraph,    // (5,3)
    kAdvSlotErrorCorrelation, // (3,2)
    kAdvSlotVisualNet,        // (3,3)
    kAdvSlotEvaluateInputs,   // (3,4)
    kAdvSlotInputPeriod,      // (3,5)
    kAdvSlotPredictionRange,  // (3,6)
    kAdvSlotEpochsRange,      // (3,7)
    kAdvSlotNetsWeights,      // (3,8)
    kAdvSlotNetsWeights2D,    // (3,9)
    kAdvSlotNetsWeights3D,    // (3,10)
    kAdvSlotSolutionExporter, // (3,11)
    kAdvViewSlotCount,
    kNoAdvViewSlot = -1,
};

// When a view can be made: always, with security data that has entries, or while the optimiser
// trains in batches.
enum eAdvViewRule : int { kAdvAlways, kAdvWithEntries, kAdvWithBatchTraining };

// Makes a view object (its window is created by the manager through CreateView).
using TAdvViewFactory = std::function<std::unique_ptr<CAdvViewsBase>()>;

struct TAdvViewRow {
    WORD group;
    WORD index;
    const char* text;
    int image;
    eAdvViewRule rule;
    // The message shown when the view cannot be made (the two graphs); 0: its item leaves the tree.
    UINT failureString;
};

const TAdvViewRow& GetAdvViewRow(int slot);
// The slot of a view id, else kNoAdvViewSlot.
int AdvViewSlotOf(DWORD view);

inline constexpr const char* kZEVAAdvViewsImpName = "CZEVAAdvViewsImp";
inline constexpr const char* kAnalysisViewsFolder = "Analysis Views";
inline constexpr const char* kBatchTrainingInactive = "Batch Training Not Active\nNo Information to Show";
// The manager window's child id in the host's parent window.
inline constexpr UINT kAdvViewsManagerId = 0x4156;

class CZEVAAdvViewsImp : public CWnd {
public:
    CZEVAAdvViewsImp();
    ~CZEVAAdvViewsImp() override;
    CZEVAAdvViewsImp(const CZEVAAdvViewsImp&) = delete;
    CZEVAAdvViewsImp& operator=(const CZEVAAdvViewsImp&) = delete;

    // 1 when the manager window exists (made now or before).
    BOOL Initialize(CWnd* parent, CTreeCtrlExt* tree, CWnd* viewArea, CStaticExt* messageCtrl,
                    CPortfolio* portfolio, CZEVAProgMngr* progMngr, CCOMContainer* container);
    void AddViews();
    void SelectView(DWORD view, BOOL docked);
    CString GetHeaderText(DWORD view) const;
    void ResizeViews(int dx, int dy);
    LONG GetAttached() const;
    void SetAttached(LONG value);
    BOOL IsMyView(DWORD view) const;
    void LinkTradeSystem(CCOMContainer* other);
    void ShowViewInfo(const TViewRequest* info);
    // The shown solution's spin moved (position 1 is solution 0).
    void PostShownSolution(int position);
    void ShowCurrentView();
    void DropViews(BOOL force);
    void DestroyAllViews();
    void UpdateTreeItems();
    void ShowUnavailableMessage(const CString& text);

    CAdvViewsBase* GetView(int slot) const;
    HTREEITEM GetFolder() const { return m_hFolder; }
    HTREEITEM GetItem(int slot) const { return m_hItems[slot]; }
    DWORD GetCurrentView() const { return m_dwCurrentView; }
    // Tests put stand-ins in the place of a slot's class.
    void SetViewFactory(int slot, TAdvViewFactory factory);

    BOOL m_bCreated = FALSE;
    CWnd* m_pParentWnd = nullptr;
    CTreeCtrlExt* m_pTreeCtrl = nullptr;
    CWnd* m_pViewArea = nullptr;
    CStaticExt* m_pMessageCtrl = nullptr;
    CPortfolio* m_pPortfolio = nullptr;
    CZEVAProgMngr* m_pProgMngr = nullptr;
    CCOMContainer m_COMContainer;

protected:
    afx_msg LRESULT OnViewClosed(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnFileInitialized(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnStateChanged(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnReloadRequest(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnGenerationDone(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnFileCleared(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnShowViewRequest(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSolutionsReset(WPARAM wParam, LPARAM lParam);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    // The engines the analysis views read; without them every item is greyed.
    BOOL HasAnalysisEngines() const;
    int Entries() const;
    BOOL BatchTraining() const;
    void CreateSlotView(int slot, BOOL docked);
    void DestroyView(int slot);
    // Destroys the view unless it is a graph that may not go now.
    void DropView(int slot);
    void EnableItem(HTREEITEM item, BOOL enable);
    void SelectAnalysisView(WORD index, BOOL docked);
    void SelectTradeSystemView(WORD index, BOOL docked);

    HTREEITEM m_hFolder = nullptr;
    HTREEITEM m_hPredictionGroup = nullptr;
    HTREEITEM m_hItems[kAdvViewSlotCount] = {};
    DWORD m_dwCurrentView = 0;
    int m_nGroup3Index = -1;
    int m_nGroup2Index = -1;
    int m_nGroup5Index = -1;
    std::unique_ptr<CAdvViewsBase> m_pViews[kAdvViewSlotCount];
    TAdvViewFactory m_Factories[kAdvViewSlotCount];
};
