// The investment editor's descriptive pages. CEditInstNotes, the Comments page, edits the
// investment's free comment text and appends the business or fund summary downloaded for its
// symbol.
#pragma once

#include "app/portfolioui/EditInstBaseDlg.h"
#include "platform/gui/CommonControlObjects.h"
#include "platform/gui/DispatchMap.h"
#include "portfolio/WebInfos.h"
#include "uilib/QXControlWrappers.h"

// The comment a failed summary search leaves; Retrieve Now replaces it rather than appending.
inline constexpr const char* kSummaryNotAvailable = "Summary Not Available\r\n";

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
