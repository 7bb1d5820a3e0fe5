// CNewZEVAFilePSNetsParamsView: the wizard page of the ranges the genetic search explores for the
// networks' input period, complexity level and prediction range, each fixed or optimised.
#pragma once

#include "app/wizard/NewZEVAFilePageBase.h"
#include "platform/gui/DispatchMap.h"
#include "uilib/QXControlWrappers.h"

class CNewZEVAFilePSNetsParamsView : public CNewZEVAFilePageBase {
public:
    enum Row { kInputPeriod, kComplexity, kPrediction, kRows };
    static constexpr int kMinInputPeriod = 3;

    CNewZEVAFilePSNetsParamsView();
    ~CNewZEVAFilePSNetsParamsView() override;

    BOOL CreatePage(CWnd* owner, CWnd* hostFrame, CZEVAProgMngr* programManager, CNewZEVAFileData* data);
    // Every range is written with minimum ≤ maximum; a row not optimised is fixed at its high value.
    BOOL ApplyPage(CWnd** focus) override;
    CString GetDescription() const override;
    // On a show the input-period range is fitted to the current input count and applied.
    void ShowPage(int command);

    void UpdateFormats();
    void OnCheckClicked(int row);
    void OnLowPosition(int row, long position);
    void OnLowStopSliding(int row);
    void OnHighPosition(int row, long position);
    void OnHighStopSliding(int row);

    struct TRow {
        CQXCheckCtrl check;
        CQXSliderCtrl low, high;
        CQXStaticCtrl lowValue, highValue;
        BOOL optimize = FALSE;
        // Bars, or the complexity in slider positions (hundredths).
        int lowPos = 0, highPos = 0;
    };
    CQXGroupCtrl m_Group;
    CQXStaticCtrl m_OptimizeLabel, m_LowLabel, m_HighLabel;
    TRow m_Rows[kRows];
    int m_nMaxInputPeriod = 150;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()

private:
    IGeneticNN* Genetics() const;
    void FitInputPeriod();
    void OnInputClicked() { OnCheckClicked(kInputPeriod); }
    void OnComplexityClicked() { OnCheckClicked(kComplexity); }
    void OnPredictionClicked() { OnCheckClicked(kPrediction); }
    void OnInputLowPosition(long p) { OnLowPosition(kInputPeriod, p); }
    void OnInputHighPosition(long p) { OnHighPosition(kInputPeriod, p); }
    void OnComplexityLowPosition(long p) { OnLowPosition(kComplexity, p); }
    void OnComplexityHighPosition(long p) { OnHighPosition(kComplexity, p); }
    void OnPredictionLowPosition(long p) { OnLowPosition(kPrediction, p); }
    void OnPredictionHighPosition(long p) { OnHighPosition(kPrediction, p); }
    void OnInputLowStop() { OnLowStopSliding(kInputPeriod); }
    void OnInputHighStop() { OnHighStopSliding(kInputPeriod); }
    void OnComplexityLowStop() { OnLowStopSliding(kComplexity); }
    void OnComplexityHighStop() { OnHighStopSliding(kComplexity); }
    void OnPredictionLowStop() { OnLowStopSliding(kPrediction); }
    void OnPredictionHighStop() { OnHighStopSliding(kPrediction); }
};
