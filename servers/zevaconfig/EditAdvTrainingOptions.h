// CEditAdvTrainingOptions: the page "Adv. Training Options" of the open prediction file. It edits how
// the file's networks train: batch training and its range of epochs, whether that range is
// optimised, whether indicator sets are optimised, the dynamic creation of hidden neurons and the
// scaling method. Everything is read from and written to the file's optimiser and security data.
#pragma once

#include "platform/gui/CommonControlObjects.h"
#include "servers/zevaconfig/EditConfigBase.h"

struct IGeneticNN;
struct ITickerbook;

class CEditAdvTrainingOptions : public CEditConfigBase {
public:
    static constexpr int kMinEpochs = 2, kMaxEpochs = 30;
    static constexpr int kDefaultLowEpochs = 3, kDefaultHighEpochs = 15;
    // The security data object's own scaling method; the selector has no entry for it.
    static constexpr int kDefaultScalingMethod = 5;

    explicit CEditAdvTrainingOptions(CWnd* parent = nullptr);
    ~CEditAdvTrainingOptions() override;

    int Init(CWnd* parent, CWnd* viewCtrl, CCOMContainer* container, CZEVAProgMngr* progMngr) override;
    void OnCancel() override;
    void SaveSettings() override;
    void OnDefault();

    // The question Apply asks with dynamic hidden neurons on; the memory warning first on a small
    // machine.
    static CString CascadeQuestion(double totalMemoryMB);

    // The slider events.
    void OnLowPosition(long position);
    void OnLowStopSliding();
    void OnHighPosition(long position);
    void OnHighStopSliding();

    void UpdateEpochControls();
    void UpdateLowControls();
    void UpdateValueText();
    // Copies the four checks into the members; FALSE when the data exchange fails.
    BOOL ReadChecks();

    int m_nEpochsLow = kDefaultLowEpochs;
    int m_nEpochsHigh = kDefaultHighEpochs;
    int m_bBatchTraining = 0;
    int m_bCascadeTraining = 0;
    int m_bOptimizeEpochs = 0;
    int m_bOptimizeIndicators = 0;
    int m_nScalingMethod = 0;

    CQXButtonCtrl m_Apply;
    CQXButtonCtrl m_Cancel;
    CQXButtonCtrl m_Default;
    CQXGroupCtrl m_Group;
    CQXCheckCtrl m_OptimizeIndicators;
    CQXCheckCtrl m_BatchTraining;
    CQXCheckCtrl m_OptimizeEpochs;
    CQXCheckCtrl m_Cascade;
    CQXSliderCtrl m_LowSlider;
    CQXSliderCtrl m_HighSlider;
    CQXStaticCtrl m_LowLabel;
    CQXStaticCtrl m_HighLabel;
    CQXStaticCtrl m_LowValue;
    CQXStaticCtrl m_HighValue;
    CComboBox m_ScalingMethod;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnBatchClicked();
    void OnOptimizeEpochsClicked();
    void OnOptimizeIndicatorsClicked();
    void OnCascadeClicked();
    void OnDefaultClicked();
    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()
};
