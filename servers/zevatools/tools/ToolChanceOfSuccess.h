// CToolChanceOfSuccess: the "Chance of Success" tool. From the percentage of winning trades, the
// securities risked and the profit-to-loss ratio it shows the chance that a trading method
// succeeds and the capital to risk on each trade, recomputed at every slider move; the three
// settings persist in the tools' profile.
#pragma once

#include "platform/gui/DispatchMap.h"
#include "servers/zevatools/host/ToolsBase.h"
#include "uilib/QXControlWrappers.h"

inline constexpr const char* kChanceOfSuccessSection = "ChanceOfSuccess";

class CToolChanceOfSuccess : public CToolsBase {
public:
    static constexpr int kDefaultWinning = 55;
    static constexpr int kDefaultRisked = 5;
    static constexpr int kDefaultRatio = 50;
    static constexpr int kResetRatio = 75;

    CToolChanceOfSuccess();

    int Create(CWnd* parent, CWnd* viewCtrl, CPortfolio* portfolio, CZEVAProgMngr* progMngr,
               CCOMContainer* container, RECT* clientRect = nullptr) override;
    void ResizeTool(int dx, int dy, BOOL repaint) override;
    void DoDataExchange(CDataExchange* pDX) override;

    // The sliders' Position events and the Reset button.
    void OnWinningChanged(LONG value);
    void OnRiskedChanged(LONG value);
    void OnRatioChanged(LONG value);
    void OnReset();

    int m_bCreated = 0;
    int m_nWinning = kDefaultWinning;
    int m_nLosing = 100 - kDefaultWinning;
    int m_nRisked = kDefaultRisked;
    int m_nRatio = kDefaultRatio;
    CQXSliderCtrl m_WinningSlider;
    CQXSliderCtrl m_RiskedSlider;
    CQXSliderCtrl m_RatioSlider;
    CQXButtonCtrl m_ResetButton;
    CQXGroupCtrl m_Group;
    CQXStaticCtrl m_Statics[7];

private:
    void Recompute();
    void ShowLosing();
    static void WriteSetting(const char* name, int value);

    DECLARE_EVENTSINK_MAP()
};
