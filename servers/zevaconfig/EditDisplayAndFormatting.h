// CEditDisplayAndFormatting: the global page "Display and Formatting" (page 3). It edits how the
// main program and the views show numbers and prediction graphs: the error graph's fixed range,
// the price format, the precision, the key prediction and retracement points and how often
// displays refresh during training, and tells every registered window what changed.
#pragma once

#include "servers/zevaconfig/EditConfigBase.h"
#include "uilib/SpinCtrlExt.h"

class CEditDisplayAndFormatting : public CEditConfigBase {
public:
    static constexpr int kPageNumber = 3;
    static constexpr int kLabelCount = 7;
    static constexpr double kMinRange = 0.1, kMaxRange = 5.0;

    explicit CEditDisplayAndFormatting(CWnd* parent = nullptr);
    ~CEditDisplayAndFormatting() override;

    int Init(CWnd* parent, CWnd* viewCtrl, CCOMContainer* container, CZEVAProgMngr* progMngr) override;
    void OnCancel() override;
    void SaveSettings() override;
    void OnDefault();
    void DoDataExchange(CDataExchange* pDX) override;

    // The key-point radio that is on: 0, 1 or 2.
    int GetKeyPoint();
    // Enables the update-rate controls while "No Updates" is off.
    void UpdateIntervalControls();
    // The slider moved to the position.
    void OnUpdateRateMoved(long position);

    double m_dRange = 0.95;
    int m_nPredPt[3] = {1, 3, 5};
    float m_fRetracementPt[4] = {0.0916667f, 0.1833333f, 0.275f, 0.55f};

    CQXButtonCtrl m_Apply;
    CQXButtonCtrl m_Cancel;
    CQXButtonCtrl m_Default;
    CQXGroupCtrl m_Group;
    CQXStaticCtrl m_Labels[kLabelCount];
    CQXCheckCtrl m_FixRange;
    CQXCheckCtrl m_NoUpdates;
    CQXRadioCtrl m_DefaultFormat;
    CQXRadioCtrl m_FeedFormat;
    CQXRadioCtrl m_KeyPt[3];
    CQXSliderCtrl m_UpdateRate;
    CWnd m_RangeEdit;
    CWnd m_PrecisionEdit;
    CWnd m_PredEdits[3];
    CWnd m_RetrEdits[3];
    CSpinCtrlExt m_RangeSpin;
    CSpinCtrlExt m_PrecisionSpin;
    CSpinCtrlExt m_PredSpins[3];
    CSpinCtrlExt m_RetrSpins[3];

protected:
    afx_msg LRESULT OnSpinDelta(WPARAM wParam, LPARAM lParam);
    void OnRangeChanged();
    void OnRangeKillFocus();
    void OnNoUpdatesClicked();
    void OnFormatClicked(UINT id);
    void OnKeyPointClicked(UINT id);
    void OnFixRangeClicked();
    void OnDefaultClicked();
    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()

private:
    void SelectFormat(BOOL dataFeed);
    void SelectKeyPoint(int index);
    void SetPredPoint(int index, int value);
    void SetRetracementPoint(int index, double value);
    void ReadPoints();
    // Keeps the points strictly increasing after a step up or down.
    void ChainPredPoints(bool up);
    void ChainRetracementPoints(bool up);
    int SliderPosition();
};
