// The investment editor's descriptive pages. CEditInstCompanyDetails, the Company Details page,
// shows the company's contact record and classification in a two-column list edited in place,
// fills them from the online profile and opens the company's site or a mail to it.
// CEditInstNotes, the Comments page, edits the investment's free comment text and appends the
// business or fund summary downloaded for its symbol.
#pragma once

#include "app/portfolioui/EditInstBaseDlg.h"
#include "platform/gui/CommonControlObjects.h"
#include "platform/gui/DispatchMap.h"
#include "portfolio/WebInfos.h"
#include "uilib/ListCtrlExt.h"
#include "uilib/QXControlWrappers.h"

// The comment a failed summary search leaves; Retrieve Now replaces it rather than appending.
inline constexpr const char* kSummaryNotAvailable = "Summary Not Available\r\n";

// The rows of the company details list.
enum eCompanyDetailRows {
    kDetailName = 0,
    kDetailStreet,
    kDetailCityStateZip,
    kDetailPhone,
    kDetailEMail,
    kDetailWebsite,
    kDetailSector,
    kDetailIndustry,
    kDetailEmployees,
    kDetailRowCount
};
// The list's columns: the values first, shown after the labels.
enum eCompanyDetailColumns { kDetailValueColumn = 0, kDetailLabelColumn = 1 };

class CEditInstCompanyDetails : public CEditInstBaseDlg {
public:
    explicit CEditInstCompanyDetails(CWnd* parent = nullptr);
    ~CEditInstCompanyDetails() override;

    BOOL CreatePage(CWnd* owner, CTabCtrl* tabControl, CPortfoliosView* portfolioView,
                    CZEVAPortfolioInvestment* investment, CBaseProgMgr* programManager, BOOL existing);
    void BuildList();
    BOOL ExchangeData(BOOL load);
    void ResetPage();
    void ShowPage(int nCmdShow);
    void OnAutoFill();
    void OnCompanyWebsite();
    void OnEmailCompany();

    CString GetValue(int row) const;
    CComboBoxExt* SectorCombo();
    int GetShowCommand() const { return m_nShowCommand; }

    CListCtrlExt m_List;
    CQXButtonCtrl m_AutoFillButton, m_WebsiteButton, m_EmailButton;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg LRESULT OnEndEdit(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSectorChanged(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnInstDataChanged(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()

private:
    void SetValue(int row, const CString& text);
    void LoadValues();
    void StoreValues();
    int m_nShowCommand = SW_HIDE;
};

class CEditInstNotes : public CEditInstBaseDlg {
public:
    explicit CEditInstNotes(CWnd* parent = nullptr);
    ~CEditInstNotes() override;

    BOOL CreatePage(CWnd* owner, CTabCtrl* tabControl, CPortfoliosView* portfolioView,
                    CZEVAPortfolioInvestment* investment, CBaseProgMgr* programManager, BOOL existing);
    BOOL ExchangeData(BOOL load);
    void ResetPage();
    void ShowPage(int nCmdShow);
    void OnRetrieveNow();

    CEdit m_NotesEdit;
    CQXButtonCtrl m_RetrieveButton;
    CQXStaticCtrl m_CommentsLabel, m_SummaryLink;
    // The profile-page reader; tests point its links at their own server.
    CWebInfos m_WebInfos;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnNotesChanged();
    afx_msg LRESULT OnInstDataChanged(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()

private:
    CString EditText() const;
    BOOL HasSymbol() const;
    // The summary for the symbol: the business summary, once more after an online symbol change,
    // else the fund summary.
    CString RetrieveSummary();
};
