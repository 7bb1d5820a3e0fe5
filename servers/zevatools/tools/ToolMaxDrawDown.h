// CToolMaxDrawDown: the "Max DrawDown" tool. For the chosen investment it turns the price history
// into month-to-month changes, lists four statistics of them in dollars and in percent, and shows
// the potential drawdown of one month (four standard deviations of the monthly returns) in
// dollars, in percent and on a risk bar.
#pragma once

#include "servers/zevatools/host/ToolsBase.h"
#include "servers/zevatools/tools/MaxDrawDownMath.h"
#include "uilib/ListCtrlExt.h"
#include "uilib/ProgressCtrlExt.h"
#include "uilib/QXControlWrappers.h"

class CToolMaxDrawDown : public CToolsBase {
public:
    static constexpr UINT kHelpContext = 3711;
    static constexpr int kLoadEntries = 246;

    CToolMaxDrawDown();
    ~CToolMaxDrawDown() override;

    int Create(CWnd* parent, CWnd* viewCtrl, CPortfolio* portfolio, CZEVAProgMngr* progMngr,
               CCOMContainer* container, RECT* clientRect = nullptr) override;
    BOOL ShowTool(int nCmdShow) override;
    void OnViewRequest(const TViewRequest* request) override;
    void DoDataExchange(CDataExchange* pDX) override;

    void OnSymbolChange();
    void LoadData(const CString& path);

    CListCtrlExt m_List;
    CProgressCtrlExt m_RiskBar;
    CComboBox m_SymbolBox;
    CQXGroupCtrl m_Group;
    CQXStaticCtrl m_ResultsLabel;
    CQXStaticCtrl m_RiskLabel;
    CQXStaticCtrl m_SymbolLabel;
    CString m_strPath;
    int m_bCreated = 0;

protected:
    afx_msg void OnSymbolSelChange();
    afx_msg LRESULT OnPortfolioNotice(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    void ShowMessageRow(const CString& text);
    void ShowStats(const TDrawDownStats& stats);
};
