// The base of the investment editor's pages: each page is a modeless child dialog placed inside
// the editor's tab control, editing the editor's working copy of the investment directly and
// telling the editor when it holds changes.
#pragma once

#include <initializer_list>
#include <utility>

#include "uilib/QXDialog.h"

class CCOMContainer;
class CPortfoliosView;
class CTabCtrl;
class CZEVAPortfolioInvestment;

// Enables or disables a QX control; a control without the property, or not yet made, keeps its
// state.
void EnableQXControl(CWnd& control, BOOL enable);

// The page codes: the wParam of UM_SETMODIFIED and the page's index on the tab control.
enum eInvestmentPageCodes {
    kGeneralPageCode = 0,
    kAlertsPageCode = 1,
    kTransactionsPageCode = 2,
    kCompanyDetailsPageCode = 3,
    kCommentsPageCode = 4,
};

// How far below the tab control's display area the page's top edge lies.
constexpr int kPageTopOffset = 18;

class CEditInstBaseDlg : public CQXDialog {
public:
    CEditInstBaseDlg(UINT templateId, CWnd* parent);
    ~CEditInstBaseDlg() override;

    // Stores the editor's pointers, creates the page from its template with the owner as parent,
    // gives it the tab control's page colour and places it in the tab control. FALSE when the
    // window could not be created.
    BOOL CreatePage(CWnd* owner, CTabCtrl* tabControl, CPortfoliosView* portfolioView,
                    CZEVAPortfolioInvestment* investment, CBaseProgMgr* programManager, BOOL existing,
                    CCOMContainer* comContainer);
    void PlaceInTab();
    // Gives each control of the page its caption and registers it for the colour scheme: the
    // buttons, and the statics drawn on the page's face.
    void RegisterButtons(std::initializer_list<std::pair<CQXButtonCtrl*, const char*>> buttons);
    void RegisterStatics(std::initializer_list<std::pair<CQXStaticCtrl*, const char*>> statics);
    // Ignored until the page is initialised; TRUE also tells the owner (UM_SETMODIFIED).
    void SetModified(int pageCode, BOOL modified);
    BOOL ClearModified(int unused);

    BOOL IsInitialised() const { return m_bInitialised; }
    BOOL IsModified() const { return m_bModified; }
    BOOL IsExisting() const { return m_bExisting; }

    CWnd* m_pOwner = nullptr;
    CTabCtrl* m_pTabControl = nullptr;
    CZEVAPortfolioInvestment* m_pInvestment = nullptr;
    CPortfoliosView* m_pPortfolioView = nullptr;
    CCOMContainer* m_pCOMContainer = nullptr;
    BOOL m_bExisting = TRUE;
    BOOL m_bInitialised = FALSE;
    BOOL m_bModified = FALSE;
    UINT m_nPageTemplateId;

private:
    void UseTabPageColor();
};
