// ISynaptor: the network of a genome, in the float form (data type 10) or the double form (11).
// Every method answers S_OK, or S_FALSE on failure and while no network of the chosen form
// exists. Arrays and error values are of the network's element type: the caller passes float or
// double storage by the data type (an error getter writes 4 or 8 bytes).
#pragma once

#include "platform/core/Dispatch.h"

inline constexpr IID IID_ISynaptor = QX_GUID("{1B313D37-2D2D-4D1A-95EC-C314E7C05890}");
inline constexpr CLSID CLSID_Synaptor = QX_GUID("{64536406-5DC7-4FD1-A3CC-DB0503D0B1A5}");
inline constexpr IID DIID__ISynaptorEvents = QX_GUID("{FA3F75FB-1129-4BB8-94DF-30A43DACC361}");
inline constexpr GUID LIBID_SYNAPTORCOMLib = QX_GUID("{A58B5E87-AD1A-49B7-B812-86FD256F26EF}");

inline constexpr int kSynaptorFloat = 10;
inline constexpr int kSynaptorDouble = 11;

class CArchive;
class CCOMContainer;

// A results request: the caller's arrays (history + future elements each, capacity given) and
// what to compute. Null arrays are skipped.
struct TPredSysNNResults {
    void* pValues[5]; // T arrays of the first to fifth result series
    LONGLONG* pDates; // the date of each result
    int* pFlagsOut;   // the network's output flags
    int* pHistoryOut; // the history entries actually used
    int nReserved;    // -1 when the engine builds the request itself
    int nWeightSet;   // 0 current, 1 best weights
    int nHistory;     // history entries wanted
    int nFuture;      // future entries wanted
    int nCapacity;    // elements each supplied array holds
};

struct ISynaptor : IDispatch {
    QX_INTERFACE_IID(IID_ISynaptor)
    STDMETHOD(AdvInputAnalysis)(int nWeightSet, void* pResults, int nWindowFlags) PURE;
    STDMETHOD(ComputeEvalError)(int nWeightSet) PURE;
    STDMETHOD(ComputeTestError)(int nWeightSet) PURE;
    STDMETHOD(ComputeTrainError)(int nWeightSet) PURE;
    STDMETHOD(CreateDataMemory)() PURE;
    STDMETHOD(CreateNet)
    (int nDataType, int nInputNeurons, const int* pHiddenNeurons, int nOutputNeurons, int nLayers) PURE;
    STDMETHOD(EvaluateNet)(void* pActual, void* pPredicted, int nWeightSet, int nWalkForward) PURE;
    STDMETHOD(GetBaseClass)(void** ppNetwork) PURE;
    STDMETHOD(GetHiddenNeurons)(int nIndex, int* pSize) PURE;
    STDMETHOD(GetInputSequence)(int nCount, int* pCodes) PURE;
    STDMETHOD(GetLayerPtr)(int nLayer, void** ppLayer) PURE;
    STDMETHOD(GetLayersNumWeights)(int nLayer, int* pCount) PURE;
    STDMETHOD(GetLayersWeights)(int nLayer, void* pBuffer, int* pCount) PURE;
    STDMETHOD(GetOutputSequence)(int nCount, int* pCodes) PURE;
    STDMETHOD(GetResults)(TPredSysNNResults* pPredSysNNResultsPtr) PURE;
    STDMETHOD(InitializeNN)() PURE;
    STDMETHOD(LinkSynaptorData)(CCOMContainer* pContainer) PURE;
    STDMETHOD(LinkUpNeuronsInput)() PURE;
    STDMETHOD(PerformTraining)(HWND hMessageWindow, int nMaxPasses, const void* pCutOut) PURE;
    STDMETHOD(RandomizeWeights)(int nSetBest) PURE;
    STDMETHOD(SaveWeightsBest)() PURE;
    STDMETHOD(Serialize)(CArchive* pArchive) PURE;
    STDMETHOD(SetCascadeNeuron)(int nNeuron, int* pSuccess) PURE;
    STDMETHOD(SetHiddenNeurons)(int nIndex, int nSize) PURE;
    STDMETHOD(SetInputSequence)(int nCount, const int* pCodes, void* pInputSet) PURE;
    STDMETHOD(SetOutputSequence)(int nCount, const int* pCodes, void* pOutputSet) PURE;
    STDMETHOD(SetThrottleFactor)(int nFactor, int nInterval) PURE;
    STDMETHOD(SetTo)(CCOMContainer* pContainer) PURE;
    STDMETHOD(StopTraining)() PURE;
    STDMETHOD(SumOutputWeights)(int nWeightSet, int nLayer, void* pSums) PURE;
    STDMETHOD(TestForLowError)(int* pNewLowTest, int* pNewLowEval, int* pNewHighEval) PURE;
    STDMETHOD(Train)() PURE;
    STDMETHOD(get_AvgLowError)(void* pVal) PURE;
    STDMETHOD(get_BatchTraining)(int* pVal) PURE;
    STDMETHOD(put_BatchTraining)(int newVal) PURE;
    STDMETHOD(get_BestPass)(int* pVal) PURE;
    STDMETHOD(get_CascadeNeuron)(int* pVal) PURE;
    STDMETHOD(get_CascadeTraining)(int* pVal) PURE;
    STDMETHOD(put_CascadeTraining)(int newVal) PURE;
    STDMETHOD(get_Epoch)(int* pVal) PURE;
    STDMETHOD(put_Epoch)(int newVal) PURE;
    STDMETHOD(get_EvalCorrelationCoef)(double* pVal) PURE;
    STDMETHOD(get_EvalError)(void* pVal) PURE;
    STDMETHOD(get_EvalErrorMax)(void* pVal) PURE;
    STDMETHOD(get_EvalErrorMin)(void* pVal) PURE;
    STDMETHOD(get_Evaluating)(int* pVal) PURE;
    STDMETHOD(put_Evaluating)(int newVal) PURE;
    STDMETHOD(get_EvaluationDataPtr)(void** pVal) PURE;
    STDMETHOD(put_EvaluationDataPtr)(void* newVal) PURE;
    STDMETHOD(get_HiddenNeurons)(int** pVal) PURE;
    STDMETHOD(get_HighError)(void* pVal) PURE;
    STDMETHOD(get_ICreatedNNDataPtr)(int* pVal) PURE;
    STDMETHOD(get_ID)(int* pVal) PURE;
    STDMETHOD(put_ID)(int newVal) PURE;
    STDMETHOD(get_InputNeurons)(int* pVal) PURE;
    STDMETHOD(put_InputNeurons)(int newVal) PURE;
    STDMETHOD(get_InputSet)(int* pVal) PURE;
    STDMETHOD(get_LastTrainedDate)(LONGLONG* pVal) PURE;
    STDMETHOD(put_LastTrainedDate)(const LONGLONG* newVal) PURE;
    STDMETHOD(get_Layers)(int* pVal) PURE;
    STDMETHOD(put_Layers)(int newVal) PURE;
    STDMETHOD(get_LowError)(void* pVal) PURE;
    STDMETHOD(get_MomentumFactor)(void* pVal) PURE;
    STDMETHOD(put_MomentumFactor)(const void* newVal) PURE;
    STDMETHOD(put_OptimizedTraining)(int newVal) PURE;
    STDMETHOD(get_OutputNeurons)(int* pVal) PURE;
    STDMETHOD(put_OutputNeurons)(int newVal) PURE;
    STDMETHOD(get_OutputSet)(int* pVal) PURE;
    STDMETHOD(get_PredCorrelationCoef)(double* pVal) PURE;
    STDMETHOD(put_PredCorrelationCoef)(double newVal) PURE;
    STDMETHOD(get_PredValueDeviationAvg)(double* pVal) PURE;
    STDMETHOD(put_PredValueDeviationAvg)(double newVal) PURE;
    STDMETHOD(get_PredictionSpread)(int* pVal) PURE;
    STDMETHOD(put_PredictionSpread)(int newVal) PURE;
    STDMETHOD(get_ScalingMethod)(int* pVal) PURE;
    STDMETHOD(put_ScalingMethod)(int newVal) PURE;
    STDMETHOD(get_StdDev)(double* pVal) PURE;
    STDMETHOD(get_TestError)(void* pVal) PURE;
    STDMETHOD(get_TestErrorMax)(void* pVal) PURE;
    STDMETHOD(get_TestErrorMin)(void* pVal) PURE;
    STDMETHOD(get_TestingDataPtr)(void** pVal) PURE;
    STDMETHOD(put_TestingDataPtr)(void* newVal) PURE;
    STDMETHOD(get_ThrottleFactor)(int* pVal) PURE;
    STDMETHOD(put_ThrottleFactor)(int newVal) PURE;
    STDMETHOD(get_ThrottleInterval)(int* pVal) PURE;
    STDMETHOD(put_ThrottleInterval)(int newVal) PURE;
    STDMETHOD(get_TotConnections)(int* pVal) PURE;
    STDMETHOD(get_TrainCount)(int* pVal) PURE;
    STDMETHOD(put_TrainCount)(int newVal) PURE;
    STDMETHOD(get_TrainError)(void* pVal) PURE;
    STDMETHOD(get_TrainingDataPtr)(void** pVal) PURE;
    STDMETHOD(put_TrainingDataPtr)(void* newVal) PURE;
    STDMETHOD(get_ValueDeviationAvg)(double* pVal) PURE;
    STDMETHOD(get_Version)(double* pVal) PURE;
    STDMETHOD(get_dllFilePath)(BSTR* pVal) PURE;
};
