// CToolCalcExits: the "Stops & Exits" tool. For an investment of the portfolio it proposes a
// stop-loss and an exit price from the volatility of the security's monthly price changes, the
// user's risk and reward percentages, the position and the time basis; it lists the resulting
// profit and loss, shows the danger on a bar and can store the two prices as price alerts.
#pragma once

#include "platform/gui/DispatchMap.h"
#include "servers/zevatools/host/ToolsBase.h"
#include "servers/zevatools/tools/CalcExitsMath.h"
#include "uilib/ListCtrlExt.h"
#include "uilib/ProgressCtrlExt.h"
#include "uilib/QXControlWrappers.h"

inline constexpr const char* kCalcExitsSection = "Settings";

class CToolCalcExits : public CToolsBase {
public:
    static constexpr UINT kHelpContext = 3705;
    static constexpr int kLoadEntries = 1000;
    static constexpr int kFewestMonths = 10;
    // The danger bar's number among the program's bars.
    static constexpr int kDangerBarId = 8;
    static constexpr int kMinRisk = 5, kMaxRisk = 100, kMinReward = 1, kMaxReward = 100;

    CToolCalcExits();
    ~CToolCalcExits() override;

    int Create(CWnd* parent, CWnd* viewCtrl, CPortfolio* portfolio, CZEVAProgMngr* progMngr,
               CCOMContainer* container, RECT* clientRect = nullptr) override;
    BOOL ShowTool(int nCmdShow) override;
    void DoDataExchange(CDataExchange* pDX) override;

    void SelectInvestment();
    void Recalculate();
    // The slider logic; fromLock marks the move the lock makes on the other slider.
    void OnSliderMoved(int reward, int value, BOOL fromLock);
    void OnRiskSlider(long pos);
    void OnRewardSlider(long pos);
    void OnUpdate();
    void OnLong();
    void OnShort();
    void OnDaily();
    void OnMonthly();
    void OnLockSliders();
    void OnSetAlerts();

    CListCtrlExt m_Results;
    CProgressCtrlExt m_DangerBar;
    CComboBox m_SymbolBox;
    CQXGroupCtrl m_Group;
    CQXCheckCtrl m_LockCheck;
    CQXSliderCtrl m_RiskSlider;
    CQXSliderCtrl m_RewardSlider;
    CQXRadioCtrl m_DailyRadio, m_MonthlyRadio, m_LongRadio, m_ShortRadio;
    CQXButtonCtrl m_UpdateButton, m_SetAlertsButton;
    CQXStaticCtrl m_Statics[13];

    CString m_strPath;
    double m_dAvgPrice = 0;     // P
    double m_dCommission = 0;   // C
    double m_dShares = 0;       // N
    double m_dCurrentPrice = 0; // Pc
    int m_nRiskPercent = 50;
    int m_nRewardPercent = 25;
    int m_bDailyBasis = 1;
    int m_bLockSliders = 0;
    double m_dAbsDeviation = 0; // D
    double m_dVolatility = 0;   // E
    double m_dExitPoint = 0;
    double m_dStopLoss = 0;
    int m_bStatsLoaded = 0;
    int m_bResultsValid = 0;
    int m_bTooFewMonths = 0;
    int m_bShowingMessage = 0;
    // The bar whose pop-up menu opened last; its display commands apply only to the danger bar.
    int m_nPopupBarId = -1;
    int m_nCalculations = 0;
    int m_bCreated = 0;

protected:
    afx_msg void OnSymbolSelChange();
    afx_msg void OnRiskEditLeft();
    afx_msg void OnRewardEditLeft();
    afx_msg void OnInputEditLeft();
    afx_msg void OnDisplayCommand(UINT id);
    afx_msg LRESULT OnProgressMenu(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnPortfolioNotice(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnPrepareMenu(WPARAM wParam, LPARAM lParam);
    afx_msg void OnSysColorChange();
    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()

private:
    int LoadStatistics();
    int Calculate();
    void FillInputs();
    double DefaultAvgPrice();
    double DefaultShares(double price, int* isShort);
    void ClearResults();
    void ShowBox(const CString& text);
    void ShowResourceBox(UINT id);
    CString FormatPrice(double value, BOOL trailingBlank) const;
    void SetEditText(UINT id, const char* format, double value);
    void SetEditPercent(UINT id, int value);
    void SetSlider(CQXSliderCtrl& slider, int value);
    void UpdateSetAlerts();
};
