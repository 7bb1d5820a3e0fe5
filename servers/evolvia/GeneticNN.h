// The GeneticNN object: the COM face of one prediction system's genetic optimiser. It holds its
// lock and the optimiser engine, and hands almost every call to the engine.
#pragma once

#include <memory>

#include "interfaces/IGeneticNN.h"
#include "interfaces/IGenetics.h"
#include "platform/core/Sync.h"
#include "servers/evolvia/EvolviaObject.h"
#include "servers/evolvia/NNStockPredictorImp.h"

// One object carries both IGeneticNN and IGenetics. The methods below override slots that those
// interfaces already fix, so regrouping the declarations moves nothing for callers, while a
// changed parameter list stops the build through override until the interface header changes with
// it.
class CGeneticNN : public CEvolviaObject<IID_IGeneticNN, IGeneticNN, IGenetics> {
public:
    // An object can exist without its engine, so a finished construction is no proof of one; test
    // GetEngine before relying on it.
    CGeneticNN();
    // Overrides a virtual destructor, so deletion through a base pointer also runs the unique_ptr
    // that destroys the engine.
    ~CGeneticNN() override;

    // Null when the engine could not be made; every engine call then answers E_FAIL.
    CNNStockPredictorImp* GetEngine() const { return m_pEngine.get(); }

    // IGenetics
    STDMETHODIMP CalculateFitness(BOOL bUpdate) override;
    STDMETHODIMP PerformCrossover() override;
    STDMETHODIMP PerformMutation() override;
    STDMETHODIMP Serialize(CArchive* pArchive) override;
    STDMETHODIMP SetTo(CCOMContainer* pOther) override;
    STDMETHODIMP get_Version(double* pVal) override;
    // By COM's rule for returned strings the caller owns the BSTR and frees it with SysFreeString.
    STDMETHODIMP get_dllFilePath(BSTR* pVal) override;

    // IGeneticNN
    STDMETHODIMP BaseMAChanged() override;
    STDMETHODIMP CalculateConfidenceLevel() override;
    STDMETHODIMP CheckDataSync() override;
    STDMETHODIMP EvaluateSolution(int nSolution, int nWeightType) override;
    // A void** loses the type, so the caller must cast back to exactly the class whose pointer was
    // stored. With more than one interface as a base, a cast to one of them instead could land on
    // the wrong address.
    STDMETHODIMP GetBaseClass(void** ppBaseClass) override;
    // A CCOMContainer has separate slots for the kinds of interface, such as m_pGenomeNN and
    // m_pSynaptor, which is why one container type can serve this call, GetSolutionsInterface,
    // LinkPtrs and SetTo.
    STDMETHODIMP GetGenomesInterface(int nGenome, CCOMContainer* pContainer) override;
    // An int** carries no length, so nCapacity travels beside it and has to describe the storage
    // the caller really has. The input and prediction period calls have the same shape.
    STDMETHODIMP GetSolutionsEpochPeriods(BOOL bBestSolutionsOnly, int** ppEpochPeriods,
                                          int nCapacity) override;
    STDMETHODIMP GetSolutionsInputPeriods(BOOL bBestSolutionsOnly, int** ppInputPeriods,
                                          int nCapacity) override;
    STDMETHODIMP GetSolutionsInterface(int nSolution, CCOMContainer* pContainer) override;
    STDMETHODIMP GetSolutionsPredictionPeriods(BOOL bBestSolutionsOnly, int** ppPredictionPeriods,
                                               int nCapacity) override;
    STDMETHODIMP GetSolutionsResults(TSolutionResultsRequest* pRequest) override;
    STDMETHODIMP GetSolutionsWeights(int nSolution, int nLayer, float** ppWeights,
                                     int* pTotalWeights) override;
    STDMETHODIMP GetWeightedAvgOutput(TWeightedOutputRequest* pRequest) override;
    STDMETHODIMP HandleFileDownloaded() override;
    STDMETHODIMP Initialize(void** pSomething) override;
    STDMETHODIMP InitializeSolutions(int nPopulation) override;
    STDMETHODIMP LinkPtrs(CCOMContainer* pContainer, CBaseProgMgr* pProgramManager) override;
    STDMETHODIMP RandomizeSolution(int nSolution) override;
    STDMETHODIMP ReleasePtrs() override;
    STDMETHODIMP ResetGenomesNNSets() override;
    STDMETHODIMP ResetSolutions(BOOL bNewValues) override;
    STDMETHODIMP StartTraining() override;
    STDMETHODIMP StopTraining(BOOL bWaitTillStopped) override;
    STDMETHODIMP get_AvgComplexityLevel(double* pVal) override;
    STDMETHODIMP get_AvgEvalCorrelationCoef(double* pVal) override;
    STDMETHODIMP get_AvgEvalError(double* pVal) override;
    STDMETHODIMP get_AvgLowError(double* pVal) override;
    STDMETHODIMP get_AvgSurvivalCount(double* pVal) override;
    STDMETHODIMP get_AvgValueDif(double* pVal) override;
    // BOOL is a 32-bit int, not the C++ bool. The out pointer must lead to a real BOOL, since
    // writing four bytes over a one-byte bool would run into its neighbours.
    STDMETHODIMP get_BatchTraining(BOOL* pVal) override;
    STDMETHODIMP put_BatchTraining(BOOL newVal) override;
    STDMETHODIMP get_BestSolutionCount(int* pVal) override;
    STDMETHODIMP get_CascadeTraining(BOOL* pVal) override;
    STDMETHODIMP put_CascadeTraining(BOOL newVal) override;
    // The getter answers an address, not a range by value: the caller passes the address of a
    // TRange<double>* and must not assume that it owns what comes back. The other getters with a
    // double pointer, such as get_EpochsRange, get_ElapsedTime and get_Sorter, have the same form.
    STDMETHODIMP get_ComplexityLevelRange(TRange<double>** pVal) override;
    STDMETHODIMP put_ComplexityLevelRange(TRange<double>* newVal) override;
    STDMETHODIMP get_CrossoverPercent(double* pVal) override;
    STDMETHODIMP put_CrossoverPercent(double newVal) override;
    STDMETHODIMP get_CrossoverRate(double* pVal) override;
    STDMETHODIMP put_CrossoverRate(double newVal) override;
    STDMETHODIMP get_CurrentTrainingSolution(int* pVal) override;
    STDMETHODIMP get_ElapsedTime(CTimeSpan** pVal) override;
    STDMETHODIMP get_EpochsRange(TRange<int>** pVal) override;
    STDMETHODIMP put_EpochsRange(TRange<int>* newVal) override;
    STDMETHODIMP get_EvaluationPeriod(int* pVal) override;
    STDMETHODIMP get_Generations(int* pVal) override;
    // This ID is 64 bits wide, unlike the int ID of a CGenomeNN. Do not pass it through an int:
    // 4294967297 cut to 32 bits becomes 1.
    STDMETHODIMP get_ID(ULONGLONG* pVal) override;
    STDMETHODIMP get_InputPeriodRange(TRange<int>** pVal) override;
    STDMETHODIMP put_InputPeriodRange(TRange<int>* newVal) override;
    STDMETHODIMP get_IsTraining(BOOL* pVal) override;
    STDMETHODIMP put_Lock(LONG newVal) override;
    STDMETHODIMP get_MaxPassesAllowed(int* pVal) override;
    STDMETHODIMP get_MovementAccuracy(double* pVal) override;
    STDMETHODIMP get_MutationRate(double* pVal) override;
    STDMETHODIMP put_MutationRate(double newVal) override;
    STDMETHODIMP get_NNsData(CCOMContainer* pContainer) override;
    STDMETHODIMP get_NumberOfBestSolutions(int* pVal) override;
    STDMETHODIMP get_OptimizeComplexityLevel(BOOL* pVal) override;
    STDMETHODIMP put_OptimizeComplexityLevel(BOOL newVal) override;
    STDMETHODIMP get_OptimizeEpochs(BOOL* pVal) override;
    STDMETHODIMP put_OptimizeEpochs(BOOL newVal) override;
    STDMETHODIMP get_OptimizeIndicators(BOOL* pVal) override;
    STDMETHODIMP put_OptimizeIndicators(BOOL newVal) override;
    STDMETHODIMP get_OptimizeInputPeriod(BOOL* pVal) override;
    STDMETHODIMP put_OptimizeInputPeriod(BOOL newVal) override;
    STDMETHODIMP get_OptimizePredictionRange(BOOL* pVal) override;
    STDMETHODIMP put_OptimizePredictionRange(BOOL newVal) override;
    // Declared without a matching getter, as is put_Lock, so a caller that needs the value later
    // has to remember it.
    STDMETHODIMP put_OptimizedTraining(BOOL newVal) override;
    STDMETHODIMP get_Population(int* pVal) override;
    STDMETHODIMP put_Population(int newVal) override;
    STDMETHODIMP get_PredictionRange(TRange<int>** pVal) override;
    STDMETHODIMP put_PredictionRange(TRange<int>* newVal) override;
    STDMETHODIMP get_Progress(int* pVal) override;
    STDMETHODIMP get_ScalingMethod(int* pVal) override;
    STDMETHODIMP put_ScalingMethod(int newVal) override;
    STDMETHODIMP get_Tickerbook(CCOMContainer* pContainer) override;
    STDMETHODIMP get_SolutionsComplexityLevel(int nSolution, double* pVal) override;
    STDMETHODIMP get_SolutionsInputPeriod(int nSolution, int* pVal) override;
    STDMETHODIMP get_Sorter(TSorter<double>** pVal) override;
    STDMETHODIMP get_StartedTrainingTime(CTime** pVal) override;
    STDMETHODIMP get_TargetCPUUsagePercent(double* pVal) override;
    STDMETHODIMP put_TargetCPUUsagePercent(double newVal) override;
    STDMETHODIMP get_TotalTrainTime(CTimeSpan** pVal) override;
    STDMETHODIMP get_TrainCount(int* pVal) override;
    STDMETHODIMP put_TrainCount(int newVal) override;
    STDMETHODIMP get_WasEarlyStop(BOOL* pVal) override;

private:
    // Declared ahead of the engine and therefore destroyed after it, because members go in reverse
    // order. Keep this order so the lock still exists while the engine is torn down.
    CCriticalSection m_ObjectLock;
    // Sole owner of the engine. The pointer from GetEngine is borrowed: it must not be deleted and
    // is dead once this object goes.
    std::unique_ptr<CNNStockPredictorImp> m_pEngine;
};

// The class table's creator.
HRESULT CreateGeneticNN(CComServerModule* module, IUnknown* outer, REFIID iid, void** out);
