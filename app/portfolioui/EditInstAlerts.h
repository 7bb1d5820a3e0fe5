// CEditInstAlerts: the investment editor's Alerts page. It edits the price-alert rules of the
// editor's working copy of the investment (add, change, delete, re-arm), fetches one quote for the
// investment's symbol on request to show the price and the day's range while the user writes
// rules, and hands the investment to the profit/loss calculator.
#pragma once

#include <memory>

#include "app/portfolioui/EditInstBaseDlg.h"
#include "platform/gui/CommonControlObjects.h"
#include "platform/gui/DispatchMap.h"
#include "uilib/ListCtrlExt.h"
#include "uilib/QXControlWrappers.h"

class CQXBitmap;
class TPriceAlert;
struct ITickerbook;
struct TFinancialQuote;

// Timer that restores the arrow cursor once a quote arrived.
constexpr UINT_PTR kAlertCursorTimer = 55;
constexpr UINT kAlertCursorTimerMs = 250;
// The list's grey for a triggered (inactive) rule.
constexpr COLORREF kTriggeredAlertText = RGB(127, 127, 127);
constexpr COLORREF kTriggeredAlertBack = RGB(220, 220, 220);

// The "is" word of an alert sentence: for the gap rules it grows by growWidth (measured on first
// use: how far the "then" word reaches past it) when it is narrow, and narrows back after them.
void FitGapWord(CWnd& isWord, CWnd& thenWord, bool gap, int& growWidth);

class CEditInstAlerts : public CEditInstBaseDlg {
public:
    enum eChangeArrow { kNoArrow = 0, kUpArrow = 1, kDownArrow = 2 };

    explicit CEditInstAlerts(CWnd* parent = nullptr);
    ~CEditInstAlerts() override;

    BOOL CreatePage(CWnd* owner, CTabCtrl* tabControl, CPortfoliosView* portfolioView,
                    CZEVAPortfolioInvestment* investment, CBaseProgMgr* programManager, BOOL existing);
    BOOL ExchangeData(BOOL load);
    void ResetPage();
    void ShowPage(int nCmdShow);

    CString GetCurrentPriceText();
    // The form's variable, condition, action and value; the value by the rule the alert window
    // also uses.
    void ReadForm(TPriceAlert* rule);
    void OnVariableChanged();
    void UpdateGapLayout();
    void ResetForm();
    void UpdateButtons();
    void FillRow(const TPriceAlert& rule, int row, BOOL setCheck);
    void FillList();

    void OnAdd();
    void OnUpdate();
    void OnDelete();
    void OnDeleteAll();
    void OnCalculate();
    void OnGetQuote();

    int GetSelectedRow() const { return m_nSelectedRow; }
    BOOL IsFetching() const { return m_bFetching; }
    int GetArrow() const { return m_nArrow; }
    const CRect& GetArrowRect() const { return m_rcArrow; }

    // The security data object the quote comes from; by default the portfolio view's.
    void SetQuoteSource(ITickerbook* book) { m_pQuoteSource = book; }

    CComboBox m_VariableBox;
    CComboBox m_ConditionBox;
    CComboBox m_ActionBox;
    CEdit m_ValueEdit;
    CListCtrlExt m_List;
    CQXButtonCtrl m_AddButton, m_UpdateButton, m_DeleteButton, m_DeleteAllButton, m_CalculateButton,
        m_GetQuoteButton;
    CQXStaticCtrl m_IfStatic, m_IsStatic, m_ThenStatic, m_TimeLabel, m_PriceLabel, m_PriceStatic, m_TimeStatic,
        m_NoSymbolStatic;
    CQXGroupCtrl m_QuoteGroup;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnPaint();
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnDestroy();
    afx_msg void OnListClick(NMHDR* header, LRESULT* result);
    afx_msg void OnVariableSelChange();
    afx_msg void OnChoiceSelChange();
    afx_msg LRESULT OnQuoteRetrieved(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()

private:
    static UINT QuoteWorker(LPVOID param);
    CZEVAPortfolioInvestment* Investment() const { return m_pInvestment; }
    BOOL HasSymbol() const;
    int RuleCount() const;
    void LoadRuleIntoForm(const TPriceAlert& rule);
    void ApplyQuote(const TFinancialQuote& quote);
    void SetWordCaption(CQXStaticCtrl& word, const CString& caption);
    void ShowQuoteArea(BOOL withSymbol);
    ITickerbook* QuoteSource() const;

    int m_nSelectedRow = -1;
    BOOL m_bFetching = FALSE;
    BOOL m_bClosing = FALSE;
    int m_nArrow = kNoArrow;
    CRect m_rcArrow;
    HCURSOR m_hWaitCursor = nullptr;
    std::unique_ptr<CQXBitmap> m_pDownArrow;
    std::unique_ptr<CQXBitmap> m_pUpArrow;
    ITickerbook* m_pQuoteSource = nullptr;
};
