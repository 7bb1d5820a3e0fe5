// CEditGeneticParams: the page "Genetic Parameters" of the open prediction file. It edits the
// genetic optimiser's population, crossover percent, crossover rate and mutation rate, and shows
// beside them the processor and memory the chosen population is estimated to need, coloured by what
// the machine has.
#pragma once

#include "servers/zevaconfig/EditConfigBase.h"

struct IGeneticNN;
struct ITickerbook;

class CEditGeneticParams : public CEditConfigBase {
public:
    static constexpr int kLabelCount = 12;

    explicit CEditGeneticParams(CWnd* parent = nullptr);
    ~CEditGeneticParams() override;

    int Init(CWnd* parent, CWnd* viewCtrl, CCOMContainer* container, CZEVAProgMngr* progMngr) override;
    void OnCancel() override;
    void SaveSettings() override;
    void OnDefault();
    void UpdateEstimate();

    // The mutation slider's value for a stored rate: the rate in thousandths, truncated.
    static int MutationSliderValue(double rate);

    // The slider events.
    void OnPopulationMoved(long position);
    void OnPopulationStopSliding();
    void OnCrossoverPercentStopSliding();
    void OnCrossoverRateStopSliding();
    void OnMutationStopSliding();

    int m_nPopulation = 0;
    int m_nStoredPopulation = 0;
    int m_nCrossoverPercent = 0;
    int m_nCrossoverRate = 0;
    double m_dMutationRate = 0.0;
    // The machine, read once at creation.
    double m_dCpuMHz = 0.0;
    double m_dTotalMemoryMB = 0.0;
    double m_dAvailMemoryMB = 0.0;

    CQXButtonCtrl m_Apply;
    CQXButtonCtrl m_Cancel;
    CQXButtonCtrl m_Default;
    CQXGroupCtrl m_Group;
    CQXSliderCtrl m_Population;
    CQXSliderCtrl m_CrossoverPercent;
    CQXSliderCtrl m_CrossoverRate;
    CQXSliderCtrl m_Mutation;
    CQXStaticCtrl m_Labels[kLabelCount];

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnDefaultClicked();
    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()

private:
    CQXStaticCtrl& Label(UINT id);
};
