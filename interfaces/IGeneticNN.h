// IGeneticNN: the genetic optimiser of one prediction system: its population of network
// solutions, the settings that bound their genes, the training thread's state, the statistics of
// the best solutions and the queries of the views. Records and ranges are handed out by address
// and read in place; containers are the caller's and receive references of their own.
#pragma once

#include "interfaces/ISynaptor.h"
#include "platform/core/Dispatch.h"

inline constexpr IID IID_IGeneticNN = QX_GUID("{4BAE46F8-49E0-46D1-961D-1570911AB1BA}");

class CBaseProgMgr;
class CCOMContainer;
class CTime;
class CTimeSpan;
template <class T> struct TRange;
template <class K> class TSorter;

// A weighted-prediction request: a network results request and the three words the optimiser
// reads beside it.
struct TWeightedOutputRequest {
    TPredSysNNResults Results;
    // 1: rank the population first.
    int nRecalculateFitness;
    // The value each network's Evaluating takes while it produces its results.
    int nWalkForwardMode;
    // 0 on entry, 1 on success.
    int nDone;
};

// One solution's network results: the request, the solution it asks of, and 1 in nValid after a
// successful run (0 otherwise).
struct TSolutionResultsRequest {
    TPredSysNNResults Results;
    int nSolution;
    int nValid;
};

// What the solution views receive with UM_SOLUTIONVALUES channels 2 and 3. It lives on the
// sender's stack: the views copy what they keep. pCloses holds nEntries values, pOutputs those and
// the 30 future bars.
struct stSolutionOutput {
    int nSolution;
    int nEntries;
    int nPredictionOffset;
    const float* pCloses;
    const float* pOutputs;
};

struct IGeneticNN : IDispatch {
    QX_INTERFACE_IID(IID_IGeneticNN)
    STDMETHOD(BaseMAChanged)() PURE;
    STDMETHOD(CalculateConfidenceLevel)() PURE;
    STDMETHOD(CheckDataSync)() PURE;
    STDMETHOD(EvaluateSolution)(int nSolution, int nWeightType) PURE;
    STDMETHOD(GetBaseClass)(void** ppBaseClass) PURE;
    STDMETHOD(GetGenomesInterface)(int nGenome, CCOMContainer* pContainer) PURE;
    // The lists fill the caller's array of nCapacity entries; a smaller array is refused unwritten.
    STDMETHOD(GetSolutionsEpochPeriods)(BOOL bBestSolutionsOnly, int** ppEpochPeriods, int nCapacity) PURE;
    STDMETHOD(GetSolutionsInputPeriods)(BOOL bBestSolutionsOnly, int** ppInputPeriods, int nCapacity) PURE;
    STDMETHOD(GetSolutionsInterface)(int nSolution, CCOMContainer* pContainer) PURE;
    STDMETHOD(GetSolutionsPredictionPeriods)
    (BOOL bBestSolutionsOnly, int** ppPredictionPeriods, int nCapacity) PURE;
    STDMETHOD(GetSolutionsResults)(TSolutionResultsRequest* pRequest) PURE;
    // *pTotalWeights is the capacity of *ppWeights (floats) on entry and the layer's count after.
    STDMETHOD(GetSolutionsWeights)(int nSolution, int nLayer, float** ppWeights, int* pTotalWeights) PURE;
    STDMETHOD(GetWeightedAvgOutput)(TWeightedOutputRequest* pRequest) PURE;
    STDMETHOD(HandleFileDownloaded)() PURE;
    STDMETHOD(Initialize)(void** pSomething) PURE;
    STDMETHOD(InitializeSolutions)(int nPopulation) PURE;
    STDMETHOD(LinkPtrs)(CCOMContainer* pContainer, CBaseProgMgr* pProgramManager) PURE;
    STDMETHOD(RandomizeSolution)(int nSolution) PURE;
    STDMETHOD(ReleasePtrs)() PURE;
    // Hands the data set's indicator sets to every genome again; S_FALSE when that failed.
    STDMETHOD(ResetGenomesNNSets)() PURE;
    STDMETHOD(ResetSolutions)(BOOL bNewValues) PURE;
    STDMETHOD(StartTraining)() PURE;
    STDMETHOD(StopTraining)(BOOL bWaitTillStopped) PURE;
    STDMETHOD(get_AvgComplexityLevel)(double* pVal) PURE;
    STDMETHOD(get_AvgEvalCorrelationCoef)(double* pVal) PURE;
    STDMETHOD(get_AvgEvalError)(double* pVal) PURE;
    STDMETHOD(get_AvgLowError)(double* pVal) PURE;
    STDMETHOD(get_AvgSurvivalCount)(double* pVal) PURE;
    STDMETHOD(get_AvgValueDif)(double* pVal) PURE;
    STDMETHOD(get_BatchTraining)(BOOL* pVal) PURE;
    STDMETHOD(put_BatchTraining)(BOOL newVal) PURE;
    STDMETHOD(get_BestSolutionCount)(int* pVal) PURE;
    STDMETHOD(get_CascadeTraining)(BOOL* pVal) PURE;
    STDMETHOD(put_CascadeTraining)(BOOL newVal) PURE;
    STDMETHOD(get_ComplexityLevelRange)(TRange<double>** pVal) PURE;
    STDMETHOD(put_ComplexityLevelRange)(TRange<double>* newVal) PURE;
    STDMETHOD(get_CrossoverPercent)(double* pVal) PURE;
    STDMETHOD(put_CrossoverPercent)(double newVal) PURE;
    STDMETHOD(get_CrossoverRate)(double* pVal) PURE;
    STDMETHOD(put_CrossoverRate)(double newVal) PURE;
    STDMETHOD(get_CurrentTrainingSolution)(int* pVal) PURE;
    STDMETHOD(get_ElapsedTime)(CTimeSpan** pVal) PURE;
    STDMETHOD(get_EpochsRange)(TRange<int>** pVal) PURE;
    STDMETHOD(put_EpochsRange)(TRange<int>* newVal) PURE;
    STDMETHOD(get_EvaluationPeriod)(int* pVal) PURE;
    STDMETHOD(get_Generations)(int* pVal) PURE;
    STDMETHOD(get_ID)(ULONGLONG* pVal) PURE;
    STDMETHOD(get_InputPeriodRange)(TRange<int>** pVal) PURE;
    STDMETHOD(put_InputPeriodRange)(TRange<int>* newVal) PURE;
    STDMETHOD(get_IsTraining)(BOOL* pVal) PURE;
    // 1 enters the optimiser object's lock, any other value leaves it.
    STDMETHOD(put_Lock)(LONG newVal) PURE;
    STDMETHOD(get_MaxPassesAllowed)(int* pVal) PURE;
    STDMETHOD(get_MovementAccuracy)(double* pVal) PURE;
    STDMETHOD(get_MutationRate)(double* pVal) PURE;
    STDMETHOD(put_MutationRate)(double newVal) PURE;
    STDMETHOD(get_NNsData)(CCOMContainer* pContainer) PURE;
    STDMETHOD(get_NumberOfBestSolutions)(int* pVal) PURE;
    STDMETHOD(get_OptimizeComplexityLevel)(BOOL* pVal) PURE;
    STDMETHOD(put_OptimizeComplexityLevel)(BOOL newVal) PURE;
    STDMETHOD(get_OptimizeEpochs)(BOOL* pVal) PURE;
    STDMETHOD(put_OptimizeEpochs)(BOOL newVal) PURE;
    STDMETHOD(get_OptimizeIndicators)(BOOL* pVal) PURE;
    STDMETHOD(put_OptimizeIndicators)(BOOL newVal) PURE;
    STDMETHOD(get_OptimizeInputPeriod)(BOOL* pVal) PURE;
    STDMETHOD(put_OptimizeInputPeriod)(BOOL newVal) PURE;
    STDMETHOD(get_OptimizePredictionRange)(BOOL* pVal) PURE;
    STDMETHOD(put_OptimizePredictionRange)(BOOL newVal) PURE;
    STDMETHOD(put_OptimizedTraining)(BOOL newVal) PURE;
    STDMETHOD(get_Population)(int* pVal) PURE;
    STDMETHOD(put_Population)(int newVal) PURE;
    STDMETHOD(get_PredictionRange)(TRange<int>** pVal) PURE;
    STDMETHOD(put_PredictionRange)(TRange<int>* newVal) PURE;
    STDMETHOD(get_Progress)(int* pVal) PURE;
    STDMETHOD(get_ScalingMethod)(int* pVal) PURE;
    STDMETHOD(put_ScalingMethod)(int newVal) PURE;
    STDMETHOD(get_Tickerbook)(CCOMContainer* pContainer) PURE;
    STDMETHOD(get_SolutionsComplexityLevel)(int nSolution, double* pVal) PURE;
    STDMETHOD(get_SolutionsInputPeriod)(int nSolution, int* pVal) PURE;
    STDMETHOD(get_Sorter)(TSorter<double>** pVal) PURE;
    STDMETHOD(get_StartedTrainingTime)(CTime** pVal) PURE;
    STDMETHOD(get_TargetCPUUsagePercent)(double* pVal) PURE;
    STDMETHOD(put_TargetCPUUsagePercent)(double newVal) PURE;
    STDMETHOD(get_TotalTrainTime)(CTimeSpan** pVal) PURE;
    STDMETHOD(get_TrainCount)(int* pVal) PURE;
    STDMETHOD(put_TrainCount)(int newVal) PURE;
    STDMETHOD(get_WasEarlyStop)(BOOL* pVal) PURE;
};
