// CEditInstantConfigurations: the page "Instant Configurations" of the open prediction file. From
// three choices (training speed, investor type, risk) and the kind of price data it sets in one
// step the optimiser's training parameters, the input indicators, and the trade system's risk
// settings and kind; a change of the data kind or interval downloads the intraday history on a
// worker that owns everything it uses, so the page may go while it runs.
#pragma once

#include <atomic>

#include "foundation/trading/TTupleInfo.h"
#include "servers/zevaconfig/EditConfigBase.h"
#include "uilib/SpinCtrlExt.h"

struct ITradeSystemBase;

namespace instantconfig {

// The training speed after the processor check: a processor below 300 MHz trains one step faster
// (Ultra Fast stays).
int CorrectedSpeed(int speed, double cpuMHz);
// The population: trunc((s + 1) x 12.5) scaled by the processor (speed / 750 within 0.5 .. 1),
// truncated and held within 10 .. 50.
int Population(int speed, double cpuMHz);
// Close and the base moving average, then RSI from Fast, Price Volume Trend and Volume from
// Average, Open and the MACD histogram for Slow.
TIndicatorMask InputSelection(int speed);
// The input period range's upper bound: (s + 1) x b x 0.25 truncated, b = 75 with optimised
// indicators, else 150 / inputs (an input count below 1 counts as 1).
int InputPeriodMax(int speed, BOOL optimizedIndicators, int inputCount);
double ComplexityMax(int speed);
int PredictionMax(int speed);

struct TRiskSettings {
    double optimizeTowards = 0.5;
    int positionsAllowed = 0; // 0 long only, 2 long and short
    int tradeSystemKind = 1;  // 0 moving-average rules, 1 networks
};
// High risk allows short positions for day and short-term traders; a mutual fund (1) or an index
// (2) is always long only on the moving-average trade system.
TRiskSettings RiskSettings(int risk, int investorType, int securityType);

} // namespace instantconfig

class CEditInstantConfigurations : public CEditConfigBase {
public:
    static constexpr int kIntervalStep = 5;
    static constexpr int kRadioCount = 12;

    explicit CEditInstantConfigurations(CWnd* parent = nullptr);
    ~CEditInstantConfigurations() override;

    int Init(CWnd* parent, CWnd* viewCtrl, CCOMContainer* container, CZEVAProgMngr* progMngr) override;
    void OnCancel() override;
    void SaveSettings() override;
    void OnTradeSystemLinked() override;
    void OnDefault();
    void OnIntradayData();
    void ApplyToPredictionSystem();
    void ApplyRiskToTradeSystem();
    void StartIntradayDownload();

    // The download workers still running in the process.
    static int RunningDownloads();

    int m_nTrainingSpeed = -2;
    int m_nInvestorType = -1;
    int m_nRiskType = -1;
    int m_bIntradayData = 0;
    CSpinCtrlExt m_IntervalSpin;
    int m_nPositionsAllowed = 0;
    int m_nTradeSysKind = 0;
    int m_bTradeSysKindChanged = 0;
    std::atomic<int> m_bDownloadRunning{0};
    int m_bDataChanged = 0;
    int m_bNewIntraday = 0;
    int m_nNewIntervalMinutes = 0;
    // The processor speed in MHz, read once at creation.
    double m_dCpuMHz = 0.0;

    CQXButtonCtrl m_Apply;
    CQXButtonCtrl m_Cancel;
    CQXButtonCtrl m_Default;
    CQXGroupCtrl m_Group;
    CQXRadioCtrl m_Radios[kRadioCount];
    CQXStaticCtrl m_InvestorLabel;
    CQXStaticCtrl m_TrainingLabel;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg LRESULT OnIntervalChanged(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnDownloadDone(WPARAM wParam, LPARAM lParam);
    void OnDefaultClicked();
    BOOL OnRadioClicked(UINT id);
    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()

private:
    CQXRadioCtrl& Radio(UINT id);
    void CheckOnly(std::initializer_list<UINT> on);
    void ChooseEndOfDay();
    void ShowInterval(int minutes);
    ITradeSystemBase* TradeSystem() const;
};
