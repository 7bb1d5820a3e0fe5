// CBaseView: the base of the report windows of the view area. A skinned child dialog laid over a
// placeholder control of the host, so the host places it by moving the placeholder; it follows
// the host's size changes and is registered with the program manager's broker.
#pragma once

#include "uilib/QXDialog.h"

class CCOMContainer;
class CPortfolio;
class CZEVAProgMngr;

class CBaseView : public CQXDialog {
public:
    // A height change of this value asks for a refit to the placeholder; it is not a height.
    static constexpr int kRefitHeight = 10000;

    CBaseView(UINT templateId, CWnd* parent);
    ~CBaseView() override;

    // TRUE at once when the window exists. Otherwise creates the dialog as a child of the parent,
    // fills clientRect (when given) with its client rectangle before fitting, fits it to the
    // placeholder and registers it with the program manager's broker, when there is one.
    BOOL Create(CWnd* parent, CWnd* placeholder, CPortfolio* portfolio, CZEVAProgMngr* programManager,
                CCOMContainer* container, RECT* clientRect = nullptr);
    // Moves the dialog over the placeholder's rectangle.
    void FitToPlaceholder();
    // FALSE without a parent; dy of kRefitHeight refits and is reset to 0, else the dialog grows.
    BOOL ResizeView(int* dx, int* dy);
    BOOL Show(int showCommand);

    CWnd* GetParentWindow() const { return m_pParentWnd; }
    CWnd* GetPlaceholder() const { return m_pPlaceholder; }
    CPortfolio* GetPortfolio() const { return m_pPortfolio; }
    CCOMContainer* GetContainer() const { return m_pContainer; }
    int GetShowState() const { return m_nShowState; }

protected:
    CWnd* m_pParentWnd = nullptr;
    CWnd* m_pPlaceholder = nullptr;
    CCOMContainer* m_pContainer = nullptr;
    CPortfolio* m_pPortfolio = nullptr;
    int m_bInitialised = 0;
    int m_nShowState = 0;
};
