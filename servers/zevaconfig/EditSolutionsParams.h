// CEditSolutionsParams: the page "Net's Parameters" of the open prediction file. It edits the
// ranges within which the genetic optimiser chooses each network's input period, complexity level
// and prediction range, and whether each is optimised within its range or fixed at its high end.
#pragma once

#include "servers/zevaconfig/EditConfigBase.h"

struct IGeneticNN;
struct ITickerbook;

// The input period sliders' bounds for an input count: 3 .. 150 / count, a count below 1 counting
// as 1 and the maximum never below the minimum.
struct TInputPeriodBounds {
    int min = 0, max = 0;
};
TInputPeriodBounds InputPeriodBounds(int inputCount);
// The default input period for an input count: 10 / count .. 100 / count.
TInputPeriodBounds DefaultInputPeriod(int inputCount);

class CEditSolutionsParams : public CEditConfigBase {
public:
    // The three variables, in the page's order.
    enum { kInputPeriod, kComplexity, kPrediction, kVariableCount };

    explicit CEditSolutionsParams(CWnd* parent = nullptr);
    ~CEditSolutionsParams() override;

    int Init(CWnd* parent, CWnd* viewCtrl, CCOMContainer* container, CZEVAProgMngr* progMngr) override;
    void OnCancel() override;
    void SaveSettings() override;
    void OnDefault();

    // Moves the dialog data and the controls into the members; with collapse, a variable that is
    // not optimised takes its high end as its low end. FALSE when the data exchange fails.
    BOOL ReadControls(bool collapse);
    void ShowMembers();
    void UpdateValueTexts();
    void UpdateCheck(int variable);

    // The slider events of a variable.
    void OnLowPosition(int variable, long position);
    void OnLowStopSliding(int variable);
    void OnHighPosition(int variable, long position);
    void OnHighStopSliding(int variable);

    // Low and high of each variable as stored (the complexity as a fraction).
    double m_Low[kVariableCount] = {};
    double m_High[kVariableCount] = {};
    int m_bOptimize[kVariableCount] = {};
    int m_nInputCount = 1;
    TInputPeriodBounds m_InputBounds{3, 150};

    CQXButtonCtrl m_Apply;
    CQXButtonCtrl m_Cancel;
    CQXButtonCtrl m_Default;
    CQXGroupCtrl m_Group;
    CQXCheckCtrl m_Checks[kVariableCount];
    CQXSliderCtrl m_LowSliders[kVariableCount];
    CQXSliderCtrl m_HighSliders[kVariableCount];
    CQXStaticCtrl m_LowValues[kVariableCount];
    CQXStaticCtrl m_HighValues[kVariableCount];
    CQXStaticCtrl m_Headers[4];

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnDefaultClicked();
    void OnInputCheck() { OnCheckClicked(kInputPeriod); }
    void OnComplexityCheck() { OnCheckClicked(kComplexity); }
    void OnPredictionCheck() { OnCheckClicked(kPrediction); }
    void OnInputLowMoved(long n) { OnLowPosition(kInputPeriod, n); }
    void OnComplexityLowMoved(long n) { OnLowPosition(kComplexity, n); }
    void OnPredictionLowMoved(long n) { OnLowPosition(kPrediction, n); }
    void OnInputHighMoved(long n) { OnHighPosition(kInputPeriod, n); }
    void OnComplexityHighMoved(long n) { OnHighPosition(kComplexity, n); }
    void OnPredictionHighMoved(long n) { OnHighPosition(kPrediction, n); }
    void OnInputLowStop() { OnLowStopSliding(kInputPeriod); }
    void OnComplexityLowStop() { OnLowStopSliding(kComplexity); }
    void OnPredictionLowStop() { OnLowStopSliding(kPrediction); }
    void OnInputHighStop() { OnHighStopSliding(kInputPeriod); }
    void OnComplexityHighStop() { OnHighStopSliding(kComplexity); }
    void OnPredictionHighStop() { OnHighStopSliding(kPrediction); }
    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()

private:
    void OnCheckClicked(int variable);
};
