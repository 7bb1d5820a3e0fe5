// ISynaptorData: a network training data set. Members in the order of their table slots. Values
// handed by address are of the data set's precision (float for data type 10, double for 11);
// indicator sets are the security's TNNSet<float> in both precisions, scalers its TSeriesStats.
// GetBaseClass hands the data set itself, a TSynaptorDataImp of the same precision.
#pragma once

#include "platform/core/Dispatch.h"

class CCOMContainer;

inline constexpr IID IID_ISynaptorData = QX_GUID("{EB8708C7-941D-40EB-9A3B-45B6AE3C0EEC}");
inline constexpr CLSID CLSID_SynaptorData = QX_GUID("{5755E2C4-C40E-4E61-BF0A-67D08369E1ED}");
// The source interface of the class; it declares no methods.
inline constexpr IID DIID__ISynaptorDataEvents = QX_GUID("{9CA42BA6-8209-4BB7-9F27-2A194DC6E78F}");

// put_Lock codes.
enum : int {
    SYNAPTORDATA_LEAVE = 0,
    SYNAPTORDATA_ENTER = 1,
    SYNAPTORDATA_MARK_IN_USE = 10,
    SYNAPTORDATA_WAIT_IN_USE = 11,
    SYNAPTORDATA_RELEASE = 12,
};

struct ISynaptorData : IDispatch {
    QX_INTERFACE_IID(IID_ISynaptorData)
    STDMETHOD(CalculatePosition)(int nEntry, int nTuples, int nNeurons, int* pPosition) PURE;
    STDMETHOD(GetAccumDistValue)(void* pInputSet, int nPosition, void* pValue) PURE;
    STDMETHOD(GetBaseClass)(void** pDataSet) PURE;
    STDMETHOD(GetInputData)
    (int nPosition, int nCount, const int* pInputSequence, void* pValues, void* pInputSet) PURE;
    STDMETHOD(GetOriginalData)
    (int nPosition, void* pClose, void* pVolume, void* pOpen, void* pHigh, void* pLow) PURE;
    STDMETHOD(GetPVTValue)(void* pInputSet, int nPosition, void* pValue) PURE;
    STDMETHOD(GetTargetData)(int nPosition, int nCount, const int* pTargetSequence, void* pValues) PURE;
    STDMETHOD(InitializeData)(CCOMContainer* pCOMContainer) PURE;
    STDMETHOD(RandomTrainEntry)(int* pPosition) PURE;
    STDMETHOD(RebuildInput)(void* pInputSet, void* pOutputSet, const void* pNetworkOutputs) PURE;
    STDMETHOD(RestoreData)(LONG bEvaluation) PURE;
    STDMETHOD(SaveData)(LONG bEvaluation) PURE;
    STDMETHOD(SetDataType)(int nDataType) PURE;
    STDMETHOD(SetTo)(CCOMContainer* pOtherCOMContainer) PURE;
    STDMETHOD(get_DataEntries)(LONG* pEntries) PURE;
    STDMETHOD(get_DataFileLoc)(BSTR* pDataFileLoc) PURE;
    STDMETHOD(put_DataFileLoc)(BSTR newVal) PURE;
    STDMETHOD(get_DatesPtr)(LONGLONG** pDates) PURE;
    STDMETHOD(get_EvalEntries)(int* pVal) PURE;
    STDMETHOD(get_EvalLWB)(int* pVal) PURE;
    STDMETHOD(put_EvalLWB)(int newVal) PURE;
    STDMETHOD(get_EvalUPB)(int* pVal) PURE;
    STDMETHOD(put_EvalUPB)(int newVal) PURE;
    // Set type 0 is the input set, 1 the output set.
    STDMETHOD(get_IndicatorSet)(int nSetType, void** pIndicatorSet) PURE;
    STDMETHOD(put_IndicatorSet)(int nSetType, void* pIndicatorSet) PURE;
    STDMETHOD(get_InputDataMean)(void* pValue) PURE;
    STDMETHOD(put_InputDataMean)(const void* pValue) PURE;
    STDMETHOD(get_InputScaleRange)(void* pValue) PURE;
    STDMETHOD(put_InputScaleRange)(const void* pValue) PURE;
    STDMETHOD(get_LastAccumDistValue)(void* pValue) PURE;
    STDMETHOD(put_LastAccumDistValue)(const void* pValue) PURE;
    STDMETHOD(get_LastDate)(LONGLONG* pLastDate) PURE;
    STDMETHOD(get_LastPVTValue)(void* pValue) PURE;
    STDMETHOD(put_LastPVTValue)(const void* pValue) PURE;
    STDMETHOD(put_Lock)(int nCode) PURE;
    STDMETHOD(get_OriginalClosePtr)(void** pVal) PURE;
    STDMETHOD(get_OriginalEntries)(int* pVal) PURE;
    STDMETHOD(get_OriginalHighPtr)(void** pVal) PURE;
    STDMETHOD(get_OriginalLowPtr)(void** pVal) PURE;
    STDMETHOD(get_OriginalOpenPtr)(void** pVal) PURE;
    STDMETHOD(get_OriginalVolumePtr)(void** pVal) PURE;
    STDMETHOD(get_OutputScaleRange)(void* pValue) PURE;
    STDMETHOD(put_OutputScaleRange)(const void* pValue) PURE;
    // Output positions 0 to 4.
    STDMETHOD(get_OutputScaler)(int nOutputPos, void** pScaler) PURE;
    STDMETHOD(put_OutputScaler)(int nOutputPos, const void* pScaler) PURE;
    STDMETHOD(get_PredictionOffset)(int* pVal) PURE;
    STDMETHOD(get_ScalingMethod)(int* pVal) PURE;
    STDMETHOD(put_ScalingMethod)(int newVal) PURE;
    STDMETHOD(get_Symbol)(BSTR* pSymbol) PURE;
    STDMETHOD(get_TestEntries)(int* pVal) PURE;
    STDMETHOD(put_TestEntries)(int newVal) PURE;
    STDMETHOD(get_TestLWB)(int* pVal) PURE;
    STDMETHOD(put_TestLWB)(int newVal) PURE;
    STDMETHOD(get_TestUPB)(int* pVal) PURE;
    STDMETHOD(put_TestUPB)(int newVal) PURE;
    // The bar times of the window (seconds since 1970), or null for a daily series.
    STDMETHOD(get_TimePtr)(LONGLONG** pTimes) PURE;
    STDMETHOD(get_TrainEntries)(int* pVal) PURE;
    STDMETHOD(put_TrainEntries)(int newVal) PURE;
    STDMETHOD(get_TrainLWB)(int* pVal) PURE;
    STDMETHOD(put_TrainLWB)(int newVal) PURE;
    STDMETHOD(get_TrainUPB)(int* pVal) PURE;
    STDMETHOD(put_TrainUPB)(int newVal) PURE;
    STDMETHOD(get_TrainingEntries)(int* pVal) PURE;
    STDMETHOD(put_TrainingEntries)(int newVal) PURE;
};
