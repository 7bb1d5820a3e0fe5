// CNewZEVAFilePSAdvTrainOptionsView: the wizard page of the optimiser's training switches (batch
// training, epoch optimisation with its range, indicator optimisation, quick assessment).
#pragma once

#include "app/wizard/NewZEVAFilePageBase.h"
#include "platform/gui/DispatchMap.h"
#include "uilib/QXControlWrappers.h"

class CNewZEVAFilePSAdvTrainOptionsView : public CNewZEVAFilePageBase {
public:
    static constexpr int kFewestEpochs = 2;
    static constexpr int kMostEpochs = 30;
    // Below this much memory quick assessment is questioned.
    static constexpr double kLowMemoryMB = 256.0;

    CNewZEVAFilePSAdvTrainOptionsView();
    ~CNewZEVAFilePSAdvTrainOptionsView() override;

    BOOL CreatePage(CWnd* owner, CWnd* hostFrame, CZEVAProgMngr* programManager, CNewZEVAFileData* data);
    BOOL ApplyPage(CWnd** focus) override;
    CString GetDescription() const override;

    void SyncOptions();
    void UpdateBatchControls();
    void UpdateEpochsLowControls();
    void UpdateLowFormat();
    void OnOptimizeEpochsClicked();
    // The two sliders keep low ≤ high: a drag past the other end carries it along.
    void OnLowPosition(long position);
    void OnLowStopSliding();
    void OnHighPosition(long position);
    void OnHighStopSliding();

    CQXGroupCtrl m_Group;
    CQXCheckCtrl m_OptimizeIndicators, m_BatchTraining, m_OptimizeEpochs, m_Cascade;
    CQXSliderCtrl m_LowSlider, m_HighSlider;
    CQXStaticCtrl m_LowValue, m_LowLabel, m_HighValue, m_HighLabel;

    BOOL m_bCascadeTraining = FALSE;
    BOOL m_bOptimizeEpochs = FALSE;
    BOOL m_bOptimizeIndicators = FALSE;
    BOOL m_bBatchTraining = FALSE;
    int m_nEpochsLow = 3;
    int m_nEpochsHigh = 15;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()

private:
    IGeneticNN* Genetics() const;
};
