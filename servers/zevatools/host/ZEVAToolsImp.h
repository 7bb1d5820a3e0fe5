// CZEVAToolsImp: the tools server's hidden host window, a child of the main program's view. It
// adds the "Tools" group to the navigation tree and owns the tool dialogs: a tool is made the
// first time its item is selected, and every selection change shows the selected tool and hides
// the others.
//
// A view id holds the tree group in the low word and the item index in the high word; the
// tools' group is 7 and index 0 is the "Tools" root item.
#pragma once

#include <functional>

#include "foundation/system/COMContainer.h"
#include "platform/core/Wnd.h"

class CPortfolio;
class CStaticExt;
class CToolsBase;
class CTreeCtrlExt;
class CZEVAProgMngr;
struct TViewRequest;

inline constexpr const char* kZEVAToolsImpName = "CZEVAToolsImp";
inline constexpr WORD kToolsGroup = 7;

// Makes the (windowless) tool of a host index; null when there is none.
using TToolFactory = std::function<CToolsBase*(int index)>;

class CZEVAToolsImp : public CWnd {
public:
    static constexpr int kToolCount = 17;
    static constexpr int kBrokerageRatingsTool = 4;
    static constexpr int kEarningsTool = 5;
    static constexpr int kRetirementTool = 15;
    static constexpr int kWebBrowserTool = 17;

    CZEVAToolsImp();
    ~CZEVAToolsImp() override;
    CZEVAToolsImp(const CZEVAToolsImp&) = delete;
    CZEVAToolsImp& operator=(const CZEVAToolsImp&) = delete;

    // Stores the borrowed pointers, takes over the container's interfaces, creates the hidden
    // window, registers it and makes the brokerage-ratings and earnings tools; answers m_bCreated.
    int Initialize(CWnd* parent, CTreeCtrlExt* tree, CWnd* viewCtrl, CStaticExt* messageCtrl,
                   CPortfolio* portfolio, CZEVAProgMngr* progMngr, CCOMContainer* container);
    // 1: advanced navigation; any other value: basic navigation.
    void AddToolViews(int viewConfiguration);
    // Answers the last show result; 0 before the window exists.
    BOOL HandleTreeViewChanged(DWORD view);
    void Resize(int dx, int dy);
    void ShowViewInfo(const TViewRequest* request);
    void ActivateWebBrowser(LONG activate);
    LONG IsBrowserAvailable() const { return m_pTools[kWebBrowserTool] ? 1 : 0; }
    void SetURL(const CString& url);
    static CString GetHeaderText(DWORD view);
    static LONG IsMyView(DWORD view);
    static constexpr DWORD ToolView(int index)
    {
        return static_cast<DWORD>(kToolsGroup) | static_cast<DWORD>(index) << 16;
    }

    // The tool of an index (1 to 17), null when it does not exist.
    CToolsBase* GetTool(int index) const;
    // Tests put stand-ins in the place of the tools: for this host, or for every host made
    // from now on (an empty factory restores the tools' creating members).
    void SetToolFactory(TToolFactory factory) { m_ToolFactory = std::move(factory); }
    static void SetDefaultToolFactory(TToolFactory factory);
    void DestroyTools();

    int m_bCreated = 0;
    CWnd* m_pParentWnd = nullptr;
    CTreeCtrlExt* m_pTreeCtrl = nullptr;
    CWnd* m_pViewCtrl = nullptr;
    CStaticExt* m_pMessageCtrl = nullptr;
    CPortfolio* m_pPortfolio = nullptr;
    CZEVAProgMngr* m_pProgMngr = nullptr;
    CCOMContainer m_COMContainer;
    DWORD m_CurrentView = 0xFFFFFFFFu;
    int m_nCurrentTool = -1;

protected:
    afx_msg void OnDestroy();
    afx_msg LRESULT OnFileInitialized(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    // Makes and creates the tool of an index; FALSE, with the tool gone and its tree item removed,
    // when its Create fails.
    BOOL MakeTool(int index);
    void RemoveTool(int index);
    void ShowMessage(const CString& text);
    void Unregister();

    CToolsBase* m_pTools[kToolCount + 1] = {};
    TToolFactory m_ToolFactory;

    static CToolsBase* CreateToolObject(int index);
    static TToolFactory& DefaultToolFactory();
};
