// CToolProfitCalculator: the "Profit/Loss Calculator" tool. For one position it works out one of
// shares, average price, commission and transaction total from the other three, turns a profit
// target and a loss limit into exit and stop prices, and lists the potential profit and loss with
// the current figures from a fresh quote. The calculation runs on a worker thread; the prices can
// be put on the investment as price alerts and the target, limit and commission stored as defaults.
#pragma once

#include <atomic>

#include "platform/gui/DispatchMap.h"
#include "servers/zevatools/host/ToolsBase.h"
#include "servers/zevatools/tools/ProfitCalcMath.h"
#include "uilib/ListCtrlExt.h"
#include "uilib/QXControlWrappers.h"

inline constexpr const char* kProfitCalcSection = "ProfitCalc";

class CToolProfitCalculator : public CToolsBase {
public:
    static constexpr UINT kHelpContext = 3713;

    CToolProfitCalculator();
    ~CToolProfitCalculator() override;

    int Create(CWnd* parent, CWnd* viewCtrl, CPortfolio* portfolio, CZEVAProgMngr* progMngr,
               CCOMContainer* container, RECT* clientRect = nullptr) override;
    BOOL ShowTool(int nCmdShow) override;
    void OnViewRequest(const TViewRequest* request) override;
    void DoDataExchange(CDataExchange* pDX) override;

    void OnSymbolChange();
    // Starts the worker unless one runs; the busy flag is set before it starts.
    void StartCalculation();
    // The calculation as the worker runs it.
    void Calculate();
    void OnUpdate();
    void OnSetAlerts();
    void OnAutoSetAlerts();
    void OnMakeDefault();
    void OnComputedShares();
    void OnComputedPrice();
    void OnComputedCommission();
    void OnComputedTotal();
    void OnPercentOfSale();
    void UpdateEnabledStates();
    BOOL IsBusy() const { return m_bBusy.load() ? TRUE : FALSE; }

    CComboBox m_SymbolBox;
    CComboBox m_TargetUnit;
    CComboBox m_LossUnit;
    CListCtrlExt m_Results;
    CQXGroupCtrl m_Group;
    CQXButtonCtrl m_UpdateButton, m_SetAlertsButton, m_MakeDefaultButton;
    CQXRadioCtrl m_LongRadio, m_ShortRadio;
    CQXRadioCtrl m_ComputedRadios[4];
    CQXCheckCtrl m_PercentOfSale;
    CQXStaticCtrl m_Statics[10];

    TTrade m_Trade;
    int m_nComputed = kProfitTotal;
    float m_fTargetFraction = 0;
    float m_fLossFraction = 0;
    float m_fExitPrice = 0;
    float m_fStopPrice = 0;
    int m_bResultsValid = 0;
    std::atomic<int> m_bBusy{0};
    int m_bOnline = 1;
    int m_bQuotePresent = 0;
    int m_RowOfKey[kProfitRowKeys];
    int m_nLastShow = -1;
    std::atomic<int> m_bDestroying{0};
    int m_bCreated = 0;

protected:
    afx_msg void OnSymbolSelChange();
    afx_msg void OnUnitChange();
    afx_msg void OnTargetEdited();
    afx_msg LRESULT OnPortfolioNotice(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSymbolKey(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnPrepareMenu(WPARAM wParam, LPARAM lParam);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()

private:
    static UINT CalculationThread(LPVOID param);
    void RestoreButtons();
    void TakeQuote(int index);
    TProfitPriceFormat PriceFormat() const;
    TProfitFields ReadFields();
    void WriteFields(const TProfitFields& fields);
    void FillResults(const TProfitReading& reading);
    CString FieldText(UINT id);
    void SetComputed(int field);
    void ShowBox(const CString& text, UINT style);
};
