// CZEVAConfigImp: the configuration server's hidden host window, a child of the main program's
// view. It owns the server's items of the navigation tree and shows one configuration page at a
// time over the view area; the main program's broadcasts reach it through the broker.
//
// A view id holds the tree group in the low word and the item index in the high word. The
// server owns groups 4 (prediction-system options), 6 (trade-system options) and 8 (global
// options) and the item (1, 5) "Instant Configurations".
#pragma once

#include <functional>
#include <memory>

#include "foundation/system/COMContainer.h"
#include "platform/core/Wnd.h"
#include "platform/gui/CommonControls.h"

class CEditConfigBase;
class CStaticExt;
class CTreeCtrlExt;
class CZEVAProgMngr;

// The pages of the host's slots, in the order of its page table; the online tutorials page has
// a slot of its own.
enum eConfigPage : int {
    kPageProgramSettings,
    kPageGraphics,
    kPageDisplayAndFormatting,
    kPageStartupOptions,
    kPageOnlineSettings,
    kPageOnlineBrokerage,
    kPageEmailSettings,
    kPageFetchlink,
    kPageTrainingOptions,
    kPageInstantConfigurations,
    kPageAdvTrainingOptions,
    kPageDataProcessing,
    kPageIndicators,
    kPageSolutionsParams,
    kPageGeneticParams,
    kPageTradeSysGeneral,
    kPageTradeSysTradeConstraints,
    kConfigPageCount,
    kPageOnlineTutorials = kConfigPageCount,
    kNoConfigPage = -1,
};

// Makes the (not yet initialised) page object of a view; null when there is none.
using TConfigPageFactory = std::function<std::unique_ptr<CEditConfigBase>(WORD group, WORD item)>;
// The server's own pages.
std::unique_ptr<CEditConfigBase> MakeConfigPage(WORD group, WORD item);

inline constexpr const char* kZEVAConfigImpName = "CZEVAConfigImp";
inline constexpr const char* kSaveModifiedSettingsText = "Save Modified Settings?";
inline constexpr const char* kRefusalTrainingText =
    "This Configuration is\nNot Available When\nThe System is Training\nStop Training to Access";
inline constexpr const char* kRefusalNoFileText =
    "This Configuration is\nNot Available When\nNo ZEVA File is Open\nOpen an ZEVA File to Access";
inline constexpr const char* kTutorialsErrorText =
    "Error creating Online Tutorials View\nOnline Tutorials View "
    "will be unavailable\nContact customer support for help";

class CZEVAConfigImp : public CWnd {
public:
    static constexpr int kGroup8Items = 11;
    static constexpr int kGroup1Items = 6;
    static constexpr int kGroup4Items = 6;
    static constexpr int kGroup6Items = 3;

    CZEVAConfigImp();
    ~CZEVAConfigImp() override;
    CZEVAConfigImp(const CZEVAConfigImp&) = delete;
    CZEVAConfigImp& operator=(const CZEVAConfigImp&) = delete;

    // Stores the pointers, takes its own copy of the container and creates the hidden window;
    // answers m_bCreated. A missing parent, program manager or container fails.
    int Create(CWnd* parent, CTreeCtrlExt* tree, CWnd* viewCtrl, CStaticExt* messageCtrl,
               CZEVAProgMngr* progMngr, CCOMContainer* container);

    // 1: advanced navigation; any other value: basic navigation.
    void AddConfigViews(int viewConfiguration);
    void UpdateTreeItemStates();
    void HandleTreeViewChanged(DWORD view);
    void Resize(int dx, int dy);
    void LinkTradeSystem(CCOMContainer* container);
    static CString GetHeaderText(DWORD view);
    static BOOL IsMyView(DWORD view);

    // The page of a view's slot (null when none is made), the tutorials page included.
    CEditConfigBase* GetPage(DWORD view) const;
    CEditConfigBase* GetPage(int slot) const;
    // The slot of a view, else kNoConfigPage.
    static int SlotOf(DWORD view);
    // Tests put stand-ins in the place of the pages.
    void SetPageFactory(TConfigPageFactory factory) { m_PageFactory = std::move(factory); }
    void DestroyAllPages();

    int m_bCreated = 0;
    CWnd* m_pParentWnd = nullptr;
    CTreeCtrlExt* m_pTreeCtrl = nullptr;
    CWnd* m_pViewCtrl = nullptr;
    CStaticExt* m_pMessageCtrl = nullptr;
    CZEVAProgMngr* m_pProgMngr = nullptr;
    CCOMContainer m_COMContainer;
    DWORD m_CurrentView = 0xFFFFFFFFu;
    int m_nCurrentItem = -1;
    HTREEITEM m_hGroup8Items[kGroup8Items] = {};
    HTREEITEM m_hGroup1Items[kGroup1Items] = {};
    HTREEITEM m_hGroup5Root = nullptr;
    HTREEITEM m_hGroup4Items[kGroup4Items] = {};
    HTREEITEM m_hGroup6Items[kGroup6Items] = {};

protected:
    afx_msg void OnDestroy();
    afx_msg LRESULT OnFileClosing(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnTrainingStarted(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnTradeSysTrainingStarted(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnTrainingState(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnFileLoaded(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnStateChanged(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    // The main view's answer to a query, preset when it does not answer.
    int AskMainView(int query, int preset) const;
    BOOL CanCreatePage(DWORD view) const;
    CString RefusalText() const;
    void ShowMessageText(const CString& text);
    // Makes and initialises the page of a view; null when either fails.
    std::unique_ptr<CEditConfigBase> MakePage(DWORD view);
    void ShowOnlineTutorials();
    // Destroys the pages of the slots (no save question); TRUE when one existed.
    BOOL DestroyPages(std::initializer_list<int> slots);
    void DestroyPage(std::unique_ptr<CEditConfigBase>& page);
    void ShowCurrentViewAgain();
    void ShowOnly(DWORD view);
    void EnableItem(HTREEITEM item, BOOL enable);
    void ReleaseContainer();

    std::unique_ptr<CEditConfigBase> m_pPages[kConfigPageCount];
    std::unique_ptr<CEditConfigBase> m_pOnlineTutorials;
    TConfigPageFactory m_PageFactory = &MakeConfigPage;
};
