// CEditTrainingOptions: the global page "Training Options (Global)" (page 9). It edits the goals at
// which the training of the prediction and trade systems stops, and the throttling of training:
// the share of the processor training may use and how it is split between the two systems.
#pragma once

#include "servers/zevaconfig/EditConfigBase.h"
#include "uilib/SpinCtrlExt.h"

class CEditTrainingOptions : public CEditConfigBase {
public:
    static constexpr int kPageNumber = 9;
    static constexpr int kLabelCount = 7;

    explicit CEditTrainingOptions(CWnd* parent = nullptr);
    ~CEditTrainingOptions() override;

    int Init(CWnd* parent, CWnd* viewCtrl, CCOMContainer* container, CZEVAProgMngr* progMngr) override;
    void OnCancel() override;
    void SaveSettings() override;
    void OnDefault();
    void UpdateCpuSplitLabels();
    // Copies the three goal checks into the members; FALSE when the data exchange fails.
    BOOL ReadChecks();
    void UpdateGoalControls();
    void UpdateThrottleControls();
    int SplitPosition();
    // The split slider moved to the position.
    void OnSplitMoved(long position);

    BOOL m_bAvgCorrGoalActive = FALSE;
    BOOL m_bConfLevelGoalActive = TRUE;
    BOOL m_bSigConfLevelGoalActive = TRUE;
    double m_dAvgCorrGoal = 0.90;
    double m_dConfLevelGoal = 0.94;
    double m_dSigConfLevelGoal = 0.94;

    CQXButtonCtrl m_Apply;
    CQXButtonCtrl m_Cancel;
    CQXButtonCtrl m_Default;
    CQXGroupCtrl m_Group;
    CQXStaticCtrl m_Labels[kLabelCount];
    CQXCheckCtrl m_ConfGoal;
    CQXCheckCtrl m_AvgCorrGoal;
    CQXCheckCtrl m_SigConfGoal;
    CQXCheckCtrl m_Throttle;
    CQXSliderCtrl m_Split;
    CWnd m_ConfValue;
    CWnd m_AvgCorrValue;
    CWnd m_SigConfValue;
    CWnd m_MaxCpuValue;
    CSpinCtrlExt m_ConfSpin;
    CSpinCtrlExt m_AvgCorrSpin;
    CSpinCtrlExt m_SigConfSpin;
    CSpinCtrlExt m_MaxCpuSpin;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg LRESULT OnSpinDelta(WPARAM wParam, LPARAM lParam);
    void OnGoalClicked();
    void OnThrottleClicked();
    void OnDefaultClicked();
    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()

private:
    void SetSplitPosition(int position);
};
