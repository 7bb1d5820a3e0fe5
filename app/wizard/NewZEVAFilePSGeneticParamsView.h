// CNewZEVAFilePSGeneticParamsView: the wizard page of the genetic search's population, crossover
// and mutation, with the processor and memory a training of that population will want.
#pragma once

#include "app/wizard/NewZEVAFilePageBase.h"
#include "platform/gui/DispatchMap.h"
#include "uilib/QXControlWrappers.h"

class CNewZEVAFilePSGeneticParamsView : public CNewZEVAFilePageBase {
public:
    CNewZEVAFilePSGeneticParamsView();
    ~CNewZEVAFilePSGeneticParamsView() override;

    BOOL CreatePage(CWnd* owner, CWnd* hostFrame, CZEVAProgMngr* programManager, CNewZEVAFileData* data);
    BOOL ApplyPage(CWnd** focus) override;
    CString GetDescription() const override;

    // The processor and memory hints with their colours.
    void UpdateHints();
    void SyncSliders();
    void OnPopulationPosition(long position);
    void OnPopulationStopSliding();
    void OnCrossPercentStopSliding();
    void OnCrossRateStopSliding();
    void OnMutationStopSliding();

    CQXGroupCtrl m_Group;
    CQXSliderCtrl m_Population, m_CrossPercent, m_CrossRate, m_Mutation;
    CQXStaticCtrl m_PopulationValue, m_CrossPercentValue, m_CrossRateValue, m_MutationValue;
    CQXStaticCtrl m_PopulationLabel, m_CrossPercentLabel, m_CrossRateLabel, m_MutationLabel;
    CQXStaticCtrl m_CpuLabel, m_CpuValue, m_MemoryLabel, m_MemoryValue;

    int m_nPopulation = 20;
    int m_nCrossoverPercent = 30;
    int m_nCrossoverRate = 80;
    double m_dMutationRate = 0.01;
    double m_dCpuMHz = 0.0;
    double m_dTotalMemoryMB = 0.0;
    double m_dAvailMemoryMB = 0.0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()

private:
    IGeneticNN* Genetics() const;
};
