// CInvestmentEditorDlg: the modal investment editor. It adds one investment to the open portfolio,
// edits one already in it (walking through the portfolio with Back and Next) or edits the template
// investment of the mass symbol import. Its five pages edit one working copy of the investment;
// nothing reaches the portfolio until the editor commits that copy.
#pragma once

#include <memory>

#include "app/portfolioui/EditInstBaseDlg.h"
#include "platform/gui/DispatchMap.h"
#include "portfolio/PortfolioInvestment.h"
#include "uilib/QXControlWrappers.h"
#include "uilib/QXDialog.h"
#include "uilib/TabCtrlExt.h"

class CCOMContainer;
class CEditInstAlerts;
class CEditInstCompanyDetails;
class CEditInstGeneral;
class CEditInstNotes;
class CEditInstTransactions;
class CPortfolio;

// The tab text of a page code; empty for any other code.
CString GetEditorPageName(int pageCode);
// The message for changes a closed prediction file cannot take because the file stored no
// text to replace, naming the refused texts.
CString FormatCannotUpdateMessage(BOOL symbol, BOOL name, BOOL dataLocation);

class CInvestmentEditorDlg : public CQXDialog {
public:
    static constexpr int kPageCount = 5;
    // The dialog's answers besides IDOK: Exit, Cancel and a new-prediction-file request.
    static constexpr INT_PTR kExitResult = 2;

    // stored: the investment edited (null to add one); position: its overall index, -1 for the
    // import template; symbol: the symbol of a new investment, may be empty.
    CInvestmentEditorDlg(CPortfoliosView* portfolioView, CBaseProgMgr* programManager,
                         CCOMContainer* comContainer, CZEVAPortfolioInvestment* stored, int position,
                         const CString& symbol, CWnd* parent = nullptr);
    ~CInvestmentEditorDlg() override;

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    // Enter: saves when the user agrees to, and stays open when a page refuses its data.
    void OnOK() override;

    BOOL ExchangeAllPages(BOOL load);
    // Keeps the investment's prediction file in step with a changed symbol, name or data location:
    // the open file's engine, or the texts archived in a closed file. reload: a refused change was
    // undone in the working copy and the pages must show it.
    void UpdatePredictionFileTexts(BOOL& reload);
    // Whether a page is modified; with ask, "Save Changes?" decides (No gives FALSE) and every
    // page's modified flag is cleared.
    BOOL ConfirmSave(BOOL ask);
    BOOL ApplyChanges();
    void OnApply();
    void OnExit();
    void OnBack();
    void OnNext();
    // An investment file read into the working copy turns the editor into add mode on it.
    void OnImport();
    // The working copy as an investment file, replaced whole or not at all.
    void OnExport();
    void OnTabSelChange();
    void UpdateOptionalTabs();

    int GetPageOfTab(int item) const;
    int FindPageTab(int pageCode) const;
    void InsertPageTab(int pageCode);
    CEditInstBaseDlg* GetPage(int pageCode) const;

    BOOL IsEditing() const { return m_bEditing; }
    BOOL IsImportTemplate() const { return m_bImportTemplate; }
    int GetCurrentPage() const { return m_nCurrentPage; }
    int GetPosition() const { return m_nPosition; }
    int GetAddedPosition() const { return m_nAddedPosition; }
    CZEVAPortfolioInvestment& WorkingCopy() { return m_WorkingCopy; }

    // Set by the caller before DoModal: the tab shown first.
    int m_nFirstPage = 0;
    // The import template's results, valid after IDOK.
    int m_nTemplateGroup = -1;
    int m_nTemplateAutoFill = 0;
    CString m_strTemplateDataFolder;

    CQXButtonCtrl m_AddButton, m_BackButton, m_ExitButton, m_NextButton, m_ExportButton, m_ImportButton;
    CQXStaticCtrl m_Separator;
    CTabCtrlExt m_Tabs;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnTabNotify(NMHDR* header, LRESULT* result);
    afx_msg LRESULT OnSetModified(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnPageBusy(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnInstDataChanged(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSettingChanged(WPARAM wParam, LPARAM lParam);
    // The General page asks for a prediction file for the investment: it is committed first,
    // then the request goes on and the editor closes with kExitResult.
    afx_msg LRESULT OnCreatePredictionFile(WPARAM wParam, LPARAM lParam);
    // The Alerts page asks for the profit/loss calculator: the investment is committed and the
    // portfolio view opens the calculator for it.
    afx_msg LRESULT OnOpenPLCalculator(WPARAM wParam, LPARAM lParam);
    // Each tab's text, bold and a little lower on the selected tab.
    afx_msg LRESULT OnTabDrawItem(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()

private:
    CQXButtonCtrl* Button(int index);
    void CreatePages();
    void SetupTabs();
    void SelectTab(int item);
    void UpdateTitle();
    void UpdateBackNext();
    void FindPosition();
    void LoadCurrentInvestment();
    void ResetAllPages();
    void ClearModifiedFlags();
    BOOL SaveAllPages();
    void CommitWorkingCopy();
    void SetButtonCaption(CQXButtonCtrl& button, const char* caption);
    void ShowButton(CQXButtonCtrl& button, BOOL show);

    CZEVAPortfolioInvestment* m_pStored = nullptr;
    CZEVAPortfolioInvestment m_Snapshot;
    int m_nPosition = -1;
    int m_nInvestmentCount = 0;
    int m_nAddedPosition = -1;
    int m_nCurrentIndex = -1;
    CPortfoliosView* m_pPortfolioView = nullptr;
    CPortfolio* m_pPortfolio = nullptr;
    CZEVAPortfolioInvestment m_WorkingCopy;
    BOOL m_bPrefilled = FALSE;
    BOOL m_bEditing = FALSE;
    BOOL m_bImportTemplate = FALSE;
    BOOL m_bAlertsHidden = FALSE;
    BOOL m_SavedButtonStates[6] = {};
    BOOL m_bButtonsDisabled = FALSE;
    CString m_strPrefillSymbol;
    CCOMContainer* m_pCOMContainer = nullptr;
    CBaseProgMgr* m_pProgramManager = nullptr;
    int m_nCurrentPage = 0;
    std::unique_ptr<CEditInstGeneral> m_pGeneral;
    std::unique_ptr<CEditInstAlerts> m_pAlerts;
    std::unique_ptr<CEditInstTransactions> m_pTransactions;
    std::unique_ptr<CEditInstCompanyDetails> m_pCompanyDetails;
    std::unique_ptr<CEditInstNotes> m_pNotes;

public:
    // The portfolio the editor walks through and adds to; by default the view's.
    void SetPortfolio(CPortfolio* portfolio);
};
