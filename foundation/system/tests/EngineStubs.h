// Bases for test doubles of the engine interfaces: every member answers E_NOTIMPL, the
// IDispatch part answers E_NOTIMPL too; the IUnknown part is the double's own (Base may be a
// CComObjectBase over the interface). A double overrides what its test needs.
#pragma once

#include "interfaces/IBaseNN.h"
#include "interfaces/IFetchlink.h"
#include "interfaces/IFundamentalData.h"
#include "interfaces/IGeneticNN.h"
#include "interfaces/IGenomeNN.h"
#include "interfaces/ISynaptor.h"
#include "interfaces/ISynaptorData.h"
#include "interfaces/ITickerbook.h"
#include "interfaces/ITradeSignalBase.h"
#include "interfaces/ITradeSystemBase.h"

namespace enginestubs {

template <class Base> class StubDispatch : public Base {
public:
    STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }
};

template <class Base = IBaseNN> class StubBaseNN : public StubDispatch<Base> {
public:
    STDMETHODIMP Create(int, int, const int*, int, int, int*) override { return E_NOTIMPL; }
    STDMETHODIMP CreateType(int, int*) override { return E_NOTIMPL; }
    STDMETHODIMP Serialize(CArchive*) override { return E_NOTIMPL; }
    STDMETHODIMP BinarySerialize(CFile*, int, int*) override { return E_NOTIMPL; }
    STDMETHODIMP AnalyzeF(int, int, const float*, float*, const float*) override { return E_NOTIMPL; }
    STDMETHODIMP AnalyzeD(int, int, const double*, double*, const double*) override { return E_NOTIMPL; }
    STDMETHODIMP RandomizeWeights(int) override { return E_NOTIMPL; }
    STDMETHODIMP SaveWeightsBest() override { return E_NOTIMPL; }
    STDMETHODIMP get_InputNeurons(int*) override { return E_NOTIMPL; }
    STDMETHODIMP get_OutputNeurons(int*) override { return E_NOTIMPL; }
    STDMETHODIMP get_HiddenNeurons(int, int*) override { return E_NOTIMPL; }
    STDMETHODIMP get_Error(double*) override { return E_NOTIMPL; }
    STDMETHODIMP get_TrainPass(int*) override { return E_NOTIMPL; }
    STDMETHODIMP put_UseWeightDecay(int) override { return E_NOTIMPL; }
    STDMETHODIMP get_BestPass(int*) override { return E_NOTIMPL; }
    STDMETHODIMP put_BestPass(int) override { return E_NOTIMPL; }
    STDMETHODIMP Reset() override { return E_NOTIMPL; }
    STDMETHODIMP Crossover(IBaseNN* const*, IBaseNN* const*, double) override { return E_NOTIMPL; }
    STDMETHODIMP CrossoverWith(IBaseNN* const*, IBaseNN* const*, double, CRandomGenerator*) override
    {
        return E_NOTIMPL;
    }
    STDMETHODIMP GetBaseNN(void**) override { return E_NOTIMPL; }
    STDMETHODIMP Mutate(TNNMutationParams*, int*) override { return E_NOTIMPL; }
    STDMETHODIMP get_UseDynamicWeightInit(int*) override { return E_NOTIMPL; }
    STDMETHODIMP put_UseDynamicWeightInit(int) override { return E_NOTIMPL; }
    STDMETHODIMP SetFWeightInitRange(float, float) override { return E_NOTIMPL; }
    STDMETHODIMP SetDWeightInitRange(double, double) override { return E_NOTIMPL; }
    STDMETHODIMP IsSame(IBaseNN* const*, int*) override { return E_NOTIMPL; }
    STDMETHODIMP SetTo(IBaseNN* const*) override { return E_NOTIMPL; }
    STDMETHODIMP get_Layers(int*) override { return E_NOTIMPL; }
};

template <class Base = ITickerbook> class StubTickerbook : public StubDispatch<Base> {
public:
    STDMETHODIMP get_Version(double*) override { return E_NOTIMPL; }
    STDMETHODIMP get_dllFilePath(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP Serialize(CArchive*) override { return E_NOTIMPL; }
    STDMETHODIMP get_Entries(int*) override { return E_NOTIMPL; }
    STDMETHODIMP get_OriginalClosePtr(void**) override { return E_NOTIMPL; }
    STDMETHODIMP get_OriginalEntries(int*) override { return E_NOTIMPL; }
    STDMETHODIMP get_IndicatorSetCount(LONG, int*) override { return E_NOTIMPL; }
    STDMETHODIMP get_SecurityType(SHORT*) override { return E_NOTIMPL; }
    STDMETHODIMP put_SecurityType(SHORT) override { return E_NOTIMPL; }
    STDMETHODIMP get_OriginalOpenPtr(void**) override { return E_NOTIMPL; }
    STDMETHODIMP get_OriginalHighPtr(void**) override { return E_NOTIMPL; }
    STDMETHODIMP get_OriginalLowPtr(void**) override { return E_NOTIMPL; }
    STDMETHODIMP get_OriginalVolumePtr(void**) override { return E_NOTIMPL; }
    STDMETHODIMP get_OriginalDatesPtr(LONGLONG**) override { return E_NOTIMPL; }
    STDMETHODIMP get_StockSymbol(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP put_StockSymbol(BSTR) override { return E_NOTIMPL; }
    STDMETHODIMP get_SecuritysName(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP put_SecuritysName(BSTR) override { return E_NOTIMPL; }
    STDMETHODIMP get_DatesPtr(LONGLONG**) override { return E_NOTIMPL; }
    STDMETHODIMP get_OriginalDataOffset(int*) override { return E_NOTIMPL; }
    STDMETHODIMP get_Notes(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP put_Notes(BSTR) override { return E_NOTIMPL; }
    STDMETHODIMP get_DataFileLoc(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP put_DataFileLoc(BSTR) override { return E_NOTIMPL; }
    STDMETHODIMP get_Close30DayAvgRange(double*) override { return E_NOTIMPL; }
    STDMETHODIMP get_AvgStdDev(double*) override { return E_NOTIMPL; }
    STDMETHODIMP get_AvgSkewness(double*) override { return E_NOTIMPL; }
    STDMETHODIMP get_AvgKurtosis(double*) override { return E_NOTIMPL; }
    STDMETHODIMP get_Close30DayAvgMovementRatio(double*) override { return E_NOTIMPL; }
    STDMETHODIMP GetIndicatorSet(LONG, TNNSet<float>**) override { return E_NOTIMPL; }
    STDMETHODIMP GetNNDataPtr(CCOMContainer*) override { return E_NOTIMPL; }
    STDMETHODIMP get_FilePath(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP put_FilePath(BSTR) override { return E_NOTIMPL; }
    STDMETHODIMP AttachProgramManager(CBaseProgMgr*) override { return E_NOTIMPL; }
    STDMETHODIMP get_RequestedEntries(int*) override { return E_NOTIMPL; }
    STDMETHODIMP put_RequestedEntries(int) override { return E_NOTIMPL; }
    STDMETHODIMP LoadData(int, CCOMContainer*, int*) override { return E_NOTIMPL; }
    STDMETHODIMP get_InputClosePtr(void**) override { return E_NOTIMPL; }
    STDMETHODIMP get_LastDate(LONGLONG*) override { return E_NOTIMPL; }
    STDMETHODIMP GetBaseClassPtr(void**) override { return E_NOTIMPL; }
    STDMETHODIMP SetTo(CCOMContainer*) override { return E_NOTIMPL; }
    STDMETHODIMP get_IsUpToDate(LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP get_DataProvider(int*) override { return E_NOTIMPL; }
    STDMETHODIMP put_DataProvider(int) override { return E_NOTIMPL; }
    STDMETHODIMP get_ScalingMethod(int*) override { return E_NOTIMPL; }
    STDMETHODIMP put_ScalingMethod(int) override { return E_NOTIMPL; }
    STDMETHODIMP get_DataPtr(CCOMContainer*) override { return E_NOTIMPL; }
    STDMETHODIMP CleanUp() override { return E_NOTIMPL; }
    STDMETHODIMP get_InputClose(void**) override { return E_NOTIMPL; }
    STDMETHODIMP get_InputVolume(void**) override { return E_NOTIMPL; }
    STDMETHODIMP get_InputOpen(void**) override { return E_NOTIMPL; }
    STDMETHODIMP get_InputHigh(void**) override { return E_NOTIMPL; }
    STDMETHODIMP get_InputLow(void**) override { return E_NOTIMPL; }
    STDMETHODIMP get_OutputClose(void**) override { return E_NOTIMPL; }
    STDMETHODIMP get_OutputOpen(void**) override { return E_NOTIMPL; }
    STDMETHODIMP get_OutputHigh(void**) override { return E_NOTIMPL; }
    STDMETHODIMP get_OutputLow(void**) override { return E_NOTIMPL; }
    STDMETHODIMP get_OutputVolume(void**) override { return E_NOTIMPL; }
    STDMETHODIMP get_OriginalTimePtr(LONGLONG**) override { return E_NOTIMPL; }
    STDMETHODIMP get_TimePtr(LONGLONG**) override { return E_NOTIMPL; }
    STDMETHODIMP get_SpecializedData(LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP put_SpecializedData(LONG) override { return E_NOTIMPL; }
    STDMETHODIMP get_UseAdjClose(LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP put_UseAdjClose(LONG) override { return E_NOTIMPL; }
    STDMETHODIMP GetQuote(int, stConnectionParams*, TFinancialQuote*) override { return E_NOTIMPL; }
    STDMETHODIMP LoginDataProvider(int, BSTR, BSTR, LONG, int*) override { return E_NOTIMPL; }
    STDMETHODIMP StreamData(int, BSTR, LONG, int, BSTR, LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP ChangeStreamingSymbols(int, BSTR) override { return E_NOTIMPL; }
    STDMETHODIMP get_IsDataProviderLoggedIn(int, LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP InitializeStreamingWnd(HWND*) override { return E_NOTIMPL; }
    STDMETHODIMP DestroyStreamingWnd() override { return E_NOTIMPL; }
    STDMETHODIMP AutoSelectTrainingPeriod(double*, int*, LONG*, LONG, LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP GetSubscriptionURL(int, BSTR, BSTR, BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP LogoutDataProvider(int) override { return E_NOTIMPL; }
    STDMETHODIMP StopStreaming(int) override { return E_NOTIMPL; }
    STDMETHODIMP ClearStreamingSymbols(int) override { return E_NOTIMPL; }
    STDMETHODIMP LinkDataProvider(int, int, CCOMContainer*) override { return E_NOTIMPL; }
    STDMETHODIMP get_IsIntradayData(LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP put_IsIntradayData(LONG) override { return E_NOTIMPL; }
    STDMETHODIMP get_IntradayInterval(INT*) override { return E_NOTIMPL; }
    STDMETHODIMP put_IntradayInterval(INT) override { return E_NOTIMPL; }
    STDMETHODIMP AttachDataProviderPtr(SHORT, CIQFeedData*) override { return E_NOTIMPL; }
    STDMETHODIMP get_IsMetaStockData(LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP get_AllowStreamingData(LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP put_AllowStreamingData(LONG) override { return E_NOTIMPL; }
    STDMETHODIMP get_UsingAdjClose(LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP GetCenteredRatio(double*, LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP get_IsRealTimeData(LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP get_Sector(int*) override { return E_NOTIMPL; }
    STDMETHODIMP put_Sector(int) override { return E_NOTIMPL; }
    STDMETHODIMP get_Industry(int*) override { return E_NOTIMPL; }
    STDMETHODIMP put_Industry(int) override { return E_NOTIMPL; }
    STDMETHODIMP get_StreamingStatus(int, int*) override { return E_NOTIMPL; }
    STDMETHODIMP Clear() override { return E_NOTIMPL; }
    STDMETHODIMP get_ChaosScore(double*) override { return E_NOTIMPL; }
    STDMETHODIMP get_ExtrapolationScore(double*) override { return E_NOTIMPL; }
    STDMETHODIMP get_QuoteInterval(int*) override { return E_NOTIMPL; }
    STDMETHODIMP put_QuoteInterval(int) override { return E_NOTIMPL; }
    STDMETHODIMP get_LoadingData(LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP AddStreamSymbol(int, BSTR, LONG, LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP RemoveStreamSymbol(int, BSTR, LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP AddLevelIISymbol(int, BSTR, LONG, LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP RemoveLevelIISymbol(int, BSTR, LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP ClearLevelIISymbols(int) override { return E_NOTIMPL; }
    STDMETHODIMP get_DataProviderAvailable(int, LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP DeleteData() override { return E_NOTIMPL; }
    STDMETHODIMP get_MaxSymbolsAllowed(int*) override { return E_NOTIMPL; }
    STDMETHODIMP get_WatchingSymbolsCount(int*) override { return E_NOTIMPL; }
};

template <class Base = ISynaptorData> class StubSynaptorData : public StubDispatch<Base> {
public:
    STDMETHODIMP CalculatePosition(int, int, int, int*) override { return E_NOTIMPL; }
    STDMETHODIMP GetAccumDistValue(void*, int, void*) override { return E_NOTIMPL; }
    STDMETHODIMP GetBaseClass(void**) override { return E_NOTIMPL; }
    STDMETHODIMP GetInputData(int, int, const int*, void*, void*) override { return E_NOTIMPL; }
    STDMETHODIMP GetOriginalData(int, void*, void*, void*, void*, void*) override { return E_NOTIMPL; }
    STDMETHODIMP GetPVTValue(void*, int, void*) override { return E_NOTIMPL; }
    STDMETHODIMP GetTargetData(int, int, const int*, void*) override { return E_NOTIMPL; }
    STDMETHODIMP InitializeData(CCOMContainer*) override { return E_NOTIMPL; }
    STDMETHODIMP RandomTrainEntry(int*) override { return E_NOTIMPL; }
    STDMETHODIMP RebuildInput(void*, void*, const void*) override { return E_NOTIMPL; }
    STDMETHODIMP RestoreData(LONG) override { return E_NOTIMPL; }
    STDMETHODIMP SaveData(LONG) override { return E_NOTIMPL; }
    STDMETHODIMP SetDataType(int) override { return E_NOTIMPL; }
    STDMETHODIMP SetTo(CCOMContainer*) override { return E_NOTIMPL; }
    STDMETHODIMP get_DataEntries(LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP get_DataFileLoc(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP put_DataFileLoc(BSTR) override { return E_NOTIMPL; }
    STDMETHODIMP get_DatesPtr(LONGLONG**) override { return E_NOTIMPL; }
    STDMETHODIMP get_EvalEntries(int*) override { return E_NOTIMPL; }
    STDMETHODIMP get_EvalLWB(int*) override { return E_NOTIMPL; }
    STDMETHODIMP put_EvalLWB(int) override { return E_NOTIMPL; }
    STDMETHODIMP get_EvalUPB(int*) override { return E_NOTIMPL; }
    STDMETHODIMP put_EvalUPB(int) override { return E_NOTIMPL; }
    STDMETHODIMP get_IndicatorSet(int, void**) override { return E_NOTIMPL; }
    STDMETHODIMP put_IndicatorSet(int, void*) override { return E_NOTIMPL; }
    STDMETHODIMP get_InputDataMean(void*) override { return E_NOTIMPL; }
    STDMETHODIMP put_InputDataMean(const void*) override { return E_NOTIMPL; }
    STDMETHODIMP get_InputScaleRange(void*) override { return E_NOTIMPL; }
    STDMETHODIMP put_InputScaleRange(const void*) override { return E_NOTIMPL; }
    STDMETHODIMP get_LastAccumDistValue(void*) override { return E_NOTIMPL; }
    STDMETHODIMP put_LastAccumDistValue(const void*) override { return E_NOTIMPL; }
    STDMETHODIMP get_LastDate(LONGLONG*) override { return E_NOTIMPL; }
    STDMETHODIMP get_LastPVTValue(void*) override { return E_NOTIMPL; }
    STDMETHODIMP put_LastPVTValue(const void*) override { return E_NOTIMPL; }
    STDMETHODIMP put_Lock(int) override { return E_NOTIMPL; }
    STDMETHODIMP get_OriginalClosePtr(void**) override { return E_NOTIMPL; }
    STDMETHODIMP get_OriginalEntries(int*) override { return E_NOTIMPL; }
    STDMETHODIMP get_OriginalHighPtr(void**) override { return E_NOTIMPL; }
    STDMETHODIMP get_OriginalLowPtr(void**) override { return E_NOTIMPL; }
    STDMETHODIMP get_OriginalOpenPtr(void**) override { return E_NOTIMPL; }
    STDMETHODIMP get_OriginalVolumePtr(void**) override { return E_NOTIMPL; }
    STDMETHODIMP get_OutputScaleRange(void*) override { return E_NOTIMPL; }
    STDMETHODIMP put_OutputScaleRange(const void*) override { return E_NOTIMPL; }
    STDMETHODIMP get_OutputScaler(int, void**) override { return E_NOTIMPL; }
    STDMETHODIMP put_OutputScaler(int, const void*) override { return E_NOTIMPL; }
    STDMETHODIMP get_PredictionOffset(int*) override { return E_NOTIMPL; }
    STDMETHODIMP get_ScalingMethod(int*) override { return E_NOTIMPL; }
    STDMETHODIMP put_ScalingMethod(int) override { return E_NOTIMPL; }
    STDMETHODIMP get_Symbol(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP get_TestEntries(int*) override { return E_NOTIMPL; }
    STDMETHODIMP put_TestEntries(int) override { return E_NOTIMPL; }
    STDMETHODIMP get_TestLWB(int*) override { return E_NOTIMPL; }
    STDMETHODIMP put_TestLWB(int) override { return E_NOTIMPL; }
    STDMETHODIMP get_TestUPB(int*) override { return E_NOTIMPL; }
    STDMETHODIMP put_TestUPB(int) override { return E_NOTIMPL; }
    STDMETHODIMP get_TimePtr(LONGLONG**) override { return E_NOTIMPL; }
    STDMETHODIMP get_TrainEntries(int*) override { return E_NOTIMPL; }
    STDMETHODIMP put_TrainEntries(int) override { return E_NOTIMPL; }
    STDMETHODIMP get_TrainLWB(int*) override { return E_NOTIMPL; }
    STDMETHODIMP put_TrainLWB(int) override { return E_NOTIMPL; }
    STDMETHODIMP get_TrainUPB(int*) override { return E_NOTIMPL; }
    STDMETHODIMP put_TrainUPB(int) override { return E_NOTIMPL; }
    STDMETHODIMP get_TrainingEntries(int*) override { return E_NOTIMPL; }
    STDMETHODIMP put_TrainingEntries(int) override { return E_NOTIMPL; }
};

template <class Base = ISynaptor> class StubSynaptor : public StubDispatch<Base> {
public:
    STDMETHODIMP AdvInputAnalysis(int, void*, int) override { return E_NOTIMPL; }
    STDMETHODIMP ComputeEvalError(int) override { return E_NOTIMPL; }
    STDMETHODIMP ComputeTestError(int) override { return E_NOTIMPL; }
    STDMETHODIMP ComputeTrainError(int) override { return E_NOTIMPL; }
    STDMETHODIMP CreateDataMemory() override { return E_NOTIMPL; }
    STDMETHODIMP CreateNet(int, int, const int*, int, int) override { return E_NOTIMPL; }
    STDMETHODIMP EvaluateNet(void*, void*, int, int) override { return E_NOTIMPL; }
    STDMETHODIMP GetBaseClass(void**) override { return E_NOTIMPL; }
    STDMETHODIMP GetHiddenNeurons(int, int*) override { return E_NOTIMPL; }
    STDMETHODIMP GetInputSequence(int, int*) override { return E_NOTIMPL; }
    STDMETHODIMP GetLayerPtr(int, void**) override { return E_NOTIMPL; }
    STDMETHODIMP GetLayersNumWeights(int, int*) override { return E_NOTIMPL; }
    STDMETHODIMP GetLayersWeights(int, void*, int*) override { return E_NOTIMPL; }
    STDMETHODIMP GetOutputSequence(int, int*) override { return E_NOTIMPL; }
    STDMETHODIMP GetResults(TPredSysNNResults*) override { return E_NOTIMPL; }
    STDMETHODIMP InitializeNN() override { return E_NOTIMPL; }
    STDMETHODIMP LinkSynaptorData(CCOMContainer*) override { return E_NOTIMPL; }
    STDMETHODIMP LinkUpNeuronsInput() override { return E_NOTIMPL; }
    STDMETHODIMP PerformTraining(HWND, int, const void*) override { return E_NOTIMPL; }
    STDMETHODIMP RandomizeWeights(int) override { return E_NOTIMPL; }
    STDMETHODIMP SaveWeightsBest() override { return E_NOTIMPL; }
    STDMETHODIMP Serialize(CArchive*) override { return E_NOTIMPL; }
    STDMETHODIMP SetCascadeNeuron(int, int*) override { return E_NOTIMPL; }
    STDMETHODIMP SetHiddenNeurons(int, int) override { return E_NOTIMPL; }
    STDMETHODIMP SetInputSequence(int, const int*, void*) override { return E_NOTIMPL; }
    STDMETHODIMP SetOutputSequence(int, const int*, void*) override { return E_NOTIMPL; }
    STDMETHODIMP SetThrottleFactor(int, int) override { return E_NOTIMPL; }
    STDMETHODIMP SetTo(CCOMContainer*) override { return E_NOTIMPL; }
    STDMETHODIMP StopTraining() override { return E_NOTIMPL; }
    STDMETHODIMP SumOutputWeights(int, int, void*) override { return E_NOTIMPL; }
    STDMETHODIMP TestForLowError(int*, int*, int*) override { return E_NOTIMPL; }
    STDMETHODIMP Train() override { return E_NOTIMPL; }
    STDMETHODIMP get_AvgLowError(void*) override { return E_NOTIMPL; }
    STDMETHODIMP get_BatchTraining(int*) override { return E_NOTIMPL; }
    STDMETHODIMP put_BatchTraining(int) override { return E_NOTIMPL; }
    STDMETHODIMP get_BestPass(int*) override { return E_NOTIMPL; }
    STDMETHODIMP get_CascadeNeuron(int*) override { return E_NOTIMPL; }
    STDMETHODIMP get_CascadeTraining(int*) override { return E_NOTIMPL; }
    STDMETHODIMP put_CascadeTraining(int) override { return E_NOTIMPL; }
    STDMETHODIMP get_Epoch(int*) override { return E_NOTIMPL; }
    STDMETHODIMP put_Epoch(int) override { return E_NOTIMPL; }
    STDMETHODIMP get_EvalCorrelationCoef(double*) override { return E_NOTIMPL; }
    STDMETHODIMP get_EvalError(void*) override { return E_NOTIMPL; }
    STDMETHODIMP get_EvalErrorMax(void*) override { return E_NOTIMPL; }
    STDMETHODIMP get_EvalErrorMin(void*) override { return E_NOTIMPL; }
    STDMETHODIMP get_Evaluating(int*) override { return E_NOTIMPL; }
    STDMETHODIMP put_Evaluating(int) override { return E_NOTIMPL; }
    STDMETHODIMP get_EvaluationDataPtr(void**) override { return E_NOTIMPL; }
    STDMETHODIMP put_EvaluationDataPtr(void*) override { return E_NOTIMPL; }
    STDMETHODIMP get_HiddenNeurons(int**) override { return E_NOTIMPL; }
    STDMETHODIMP get_HighError(void*) override { return E_NOTIMPL; }
    STDMETHODIMP get_ICreatedNNDataPtr(int*) override { return E_NOTIMPL; }
    STDMETHODIMP get_ID(int*) override { return E_NOTIMPL; }
    STDMETHODIMP put_ID(int) override { return E_NOTIMPL; }
    STDMETHODIMP get_InputNeurons(int*) override { return E_NOTIMPL; }
    STDMETHODIMP put_InputNeurons(int) override { return E_NOTIMPL; }
    STDMETHODIMP get_InputSet(int*) override { return E_NOTIMPL; }
    STDMETHODIMP get_LastTrainedDate(LONGLONG*) override { return E_NOTIMPL; }
    STDMETHODIMP put_LastTrainedDate(const LONGLONG*) override { return E_NOTIMPL; }
    STDMETHODIMP get_Layers(int*) override { return E_NOTIMPL; }
    STDMETHODIMP put_Layers(int) override { return E_NOTIMPL; }
    STDMETHODIMP get_LowError(void*) override { return E_NOTIMPL; }
    STDMETHODIMP get_MomentumFactor(void*) override { return E_NOTIMPL; }
    STDMETHODIMP put_MomentumFactor(const void*) override { return E_NOTIMPL; }
    STDMETHODIMP put_OptimizedTraining(int) override { return E_NOTIMPL; }
    STDMETHODIMP get_OutputNeurons(int*) override { return E_NOTIMPL; }
    STDMETHODIMP put_OutputNeurons(int) override { return E_NOTIMPL; }
    STDMETHODIMP get_OutputSet(int*) override { return E_NOTIMPL; }
    STDMETHODIMP get_PredCorrelationCoef(double*) override { return E_NOTIMPL; }
    STDMETHODIMP put_PredCorrelationCoef(double) override { return E_NOTIMPL; }
    STDMETHODIMP get_PredValueDeviationAvg(double*) override { return E_NOTIMPL; }
    STDMETHODIMP put_PredValueDeviationAvg(double) override { return E_NOTIMPL; }
    STDMETHODIMP get_PredictionSpread(int*) override { return E_NOTIMPL; }
    STDMETHODIMP put_PredictionSpread(int) override { return E_NOTIMPL; }
    STDMETHODIMP get_ScalingMethod(int*) override { return E_NOTIMPL; }
    STDMETHODIMP put_ScalingMethod(int) override { return E_NOTIMPL; }
    STDMETHODIMP get_StdDev(double*) override { return E_NOTIMPL; }
    STDMETHODIMP get_TestError(void*) override { return E_NOTIMPL; }
    STDMETHODIMP get_TestErrorMax(void*) override { return E_NOTIMPL; }
    STDMETHODIMP get_TestErrorMin(void*) override { return E_NOTIMPL; }
    STDMETHODIMP get_TestingDataPtr(void**) override { return E_NOTIMPL; }
    STDMETHODIMP put_TestingDataPtr(void*) override { return E_NOTIMPL; }
    STDMETHODIMP get_ThrottleFactor(int*) override { return E_NOTIMPL; }
    STDMETHODIMP put_ThrottleFactor(int) override { return E_NOTIMPL; }
    STDMETHODIMP get_ThrottleInterval(int*) override { return E_NOTIMPL; }
    STDMETHODIMP put_ThrottleInterval(int) override { return E_NOTIMPL; }
    STDMETHODIMP get_TotConnections(int*) override { return E_NOTIMPL; }
    STDMETHODIMP get_TrainCount(int*) override { return E_NOTIMPL; }
    STDMETHODIMP put_TrainCount(int) override { return E_NOTIMPL; }
    STDMETHODIMP get_TrainError(void*) override { return E_NOTIMPL; }
    STDMETHODIMP get_TrainingDataPtr(void**) override { return E_NOTIMPL; }
    STDMETHODIMP put_TrainingDataPtr(void*) override { return E_NOTIMPL; }
    STDMETHODIMP get_ValueDeviationAvg(double*) override { return E_NOTIMPL; }
    STDMETHODIMP get_Version(double*) override { return E_NOTIMPL; }
    STDMETHODIMP get_dllFilePath(BSTR*) override { return E_NOTIMPL; }
};

template <class Base = IGenomeNN> class StubGenomeNN : public StubDispatch<Base> {
public:
    STDMETHODIMP CheckDataSync(int*) override { return E_NOTIMPL; }
    STDMETHODIMP GetBaseClass(void**) override { return E_NOTIMPL; }
    STDMETHODIMP LinkNetsData(CCOMContainer*) override { return E_NOTIMPL; }
    STDMETHODIMP RandomizeNetsWeights() override { return E_NOTIMPL; }
    STDMETHODIMP SetAvailableSet(WORD) override { return E_NOTIMPL; }
    STDMETHODIMP SetNNInputSet(TNNSet<float>*) override { return E_NOTIMPL; }
    STDMETHODIMP SetNNOutputSet(TNNSet<float>*) override { return E_NOTIMPL; }
    STDMETHODIMP SetThrottleFactor(int, int) override { return E_NOTIMPL; }
    STDMETHODIMP SyncNetValues() override { return E_NOTIMPL; }
    STDMETHODIMP get_BatchTraining(BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP put_BatchTraining(BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP get_CascadeNeuron(int*) override { return E_NOTIMPL; }
    STDMETHODIMP put_CascadeNeuron(int) override { return E_NOTIMPL; }
    STDMETHODIMP get_CascadeTraining(BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP put_CascadeTraining(BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP get_ChromosomesInterface(CCOMContainer*) override { return E_NOTIMPL; }
    STDMETHODIMP put_ComplexityLevelRange(TRange<double>*) override { return E_NOTIMPL; }
    STDMETHODIMP get_ConnectionsFitness(int*) override { return E_NOTIMPL; }
    STDMETHODIMP put_ConnectionsFitness(int) override { return E_NOTIMPL; }
    STDMETHODIMP get_DiversityFitness(int*) override { return E_NOTIMPL; }
    STDMETHODIMP put_DiversityFitness(int) override { return E_NOTIMPL; }
    STDMETHODIMP put_EpochsRange(TRange<int>*) override { return E_NOTIMPL; }
    STDMETHODIMP get_EvalCorrelationCoefFitness(int*) override { return E_NOTIMPL; }
    STDMETHODIMP put_EvalCorrelationCoefFitness(int) override { return E_NOTIMPL; }
    STDMETHODIMP get_EvalErrorFitness(int*) override { return E_NOTIMPL; }
    STDMETHODIMP put_EvalErrorFitness(int) override { return E_NOTIMPL; }
    STDMETHODIMP get_GenerationsSurvived(int*) override { return E_NOTIMPL; }
    STDMETHODIMP put_GenerationsSurvived(int) override { return E_NOTIMPL; }
    STDMETHODIMP get_ID(int*) override { return E_NOTIMPL; }
    STDMETHODIMP put_ID(int) override { return E_NOTIMPL; }
    STDMETHODIMP put_InputPeriodRange(TRange<int>*) override { return E_NOTIMPL; }
    STDMETHODIMP put_LayersRange(TRange<int>*) override { return E_NOTIMPL; }
    STDMETHODIMP get_MinimizedInputsFitness(int*) override { return E_NOTIMPL; }
    STDMETHODIMP put_MinimizedInputsFitness(int) override { return E_NOTIMPL; }
    STDMETHODIMP put_MomentumFactorRange(TRange<float>*) override { return E_NOTIMPL; }
    STDMETHODIMP get_NetsComplexityLevel(double*) override { return E_NOTIMPL; }
    STDMETHODIMP get_NetsEpochs(int*) override { return E_NOTIMPL; }
    STDMETHODIMP put_NetsEpochs(int) override { return E_NOTIMPL; }
    STDMETHODIMP get_NetsInputPeriod(int*) override { return E_NOTIMPL; }
    STDMETHODIMP get_NetsInterface(CCOMContainer*) override { return E_NOTIMPL; }
    STDMETHODIMP get_NetsPredictionPeriod(int*) override { return E_NOTIMPL; }
    STDMETHODIMP put_NetsPredictionPeriod(int) override { return E_NOTIMPL; }
    STDMETHODIMP get_OptimizeIndicators(BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP put_OptimizeIndicators(BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP put_OptimizedTraining(BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP get_PredCorrelationCoefFitness(int*) override { return E_NOTIMPL; }
    STDMETHODIMP put_PredCorrelationCoefFitness(int) override { return E_NOTIMPL; }
    STDMETHODIMP get_PredValueDeviationFitness(int*) override { return E_NOTIMPL; }
    STDMETHODIMP put_PredValueDeviationFitness(int) override { return E_NOTIMPL; }
    STDMETHODIMP put_PredictionRange(TRange<int>*) override { return E_NOTIMPL; }
    STDMETHODIMP get_ScalingMethod(int*) override { return E_NOTIMPL; }
    STDMETHODIMP put_ScalingMethod(int) override { return E_NOTIMPL; }
    STDMETHODIMP get_StdDevFitness(int*) override { return E_NOTIMPL; }
    STDMETHODIMP put_StdDevFitness(int) override { return E_NOTIMPL; }
    STDMETHODIMP get_TestErrorFitness(int*) override { return E_NOTIMPL; }
    STDMETHODIMP put_TestErrorFitness(int) override { return E_NOTIMPL; }
    STDMETHODIMP get_TupleInfo(TTupleInfo<float>**) override { return E_NOTIMPL; }
    STDMETHODIMP put_TupleInfo(TTupleInfo<float>*) override { return E_NOTIMPL; }
    STDMETHODIMP get_ValueDeviationFitness(int*) override { return E_NOTIMPL; }
    STDMETHODIMP put_ValueDeviationFitness(int) override { return E_NOTIMPL; }
};

template <class Base = IGeneticNN> class StubGeneticNN : public StubDispatch<Base> {
public:
    STDMETHODIMP BaseMAChanged() override { return E_NOTIMPL; }
    STDMETHODIMP CalculateConfidenceLevel() override { return E_NOTIMPL; }
    STDMETHODIMP CheckDataSync() override { return E_NOTIMPL; }
    STDMETHODIMP EvaluateSolution(int, int) override { return E_NOTIMPL; }
    STDMETHODIMP GetBaseClass(void**) override { return E_NOTIMPL; }
    STDMETHODIMP GetGenomesInterface(int, CCOMContainer*) override { return E_NOTIMPL; }
    STDMETHODIMP GetSolutionsEpochPeriods(BOOL, int**, int) override { return E_NOTIMPL; }
    STDMETHODIMP GetSolutionsInputPeriods(BOOL, int**, int) override { return E_NOTIMPL; }
    STDMETHODIMP GetSolutionsInterface(int, CCOMContainer*) override { return E_NOTIMPL; }
    STDMETHODIMP GetSolutionsPredictionPeriods(BOOL, int**, int) override { return E_NOTIMPL; }
    STDMETHODIMP GetSolutionsResults(TSolutionResultsRequest*) override { return E_NOTIMPL; }
    STDMETHODIMP GetSolutionsWeights(int, int, float**, int*) override { return E_NOTIMPL; }
    STDMETHODIMP GetWeightedAvgOutput(TWeightedOutputRequest*) override { return E_NOTIMPL; }
    STDMETHODIMP HandleFileDownloaded() override { return E_NOTIMPL; }
    STDMETHODIMP Initialize(void**) override { return E_NOTIMPL; }
    STDMETHODIMP InitializeSolutions(int) override { return E_NOTIMPL; }
    STDMETHODIMP LinkPtrs(CCOMContainer*, CBaseProgMgr*) override { return E_NOTIMPL; }
    STDMETHODIMP RandomizeSolution(int) override { return E_NOTIMPL; }
    STDMETHODIMP ReleasePtrs() override { return E_NOTIMPL; }
    STDMETHODIMP ResetGenomesNNSets() override { return E_NOTIMPL; }
    STDMETHODIMP ResetSolutions(BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP StartTraining() override { return E_NOTIMPL; }
    STDMETHODIMP StopTraining(BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP get_AvgComplexityLevel(double*) override { return E_NOTIMPL; }
    STDMETHODIMP get_AvgEvalCorrelationCoef(double*) override { return E_NOTIMPL; }
    STDMETHODIMP get_AvgEvalError(double*) override { return E_NOTIMPL; }
    STDMETHODIMP get_AvgLowError(double*) override { return E_NOTIMPL; }
    STDMETHODIMP get_AvgSurvivalCount(double*) override { return E_NOTIMPL; }
    STDMETHODIMP get_AvgValueDif(double*) override { return E_NOTIMPL; }
    STDMETHODIMP get_BatchTraining(BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP put_BatchTraining(BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP get_BestSolutionCount(int*) override { return E_NOTIMPL; }
    STDMETHODIMP get_CascadeTraining(BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP put_CascadeTraining(BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP get_ComplexityLevelRange(TRange<double>**) override { return E_NOTIMPL; }
    STDMETHODIMP put_ComplexityLevelRange(TRange<double>*) override { return E_NOTIMPL; }
    STDMETHODIMP get_CrossoverPercent(double*) override { return E_NOTIMPL; }
    STDMETHODIMP put_CrossoverPercent(double) override { return E_NOTIMPL; }
    STDMETHODIMP get_CrossoverRate(double*) override { return E_NOTIMPL; }
    STDMETHODIMP put_CrossoverRate(double) override { return E_NOTIMPL; }
    STDMETHODIMP get_CurrentTrainingSolution(int*) override { return E_NOTIMPL; }
    STDMETHODIMP get_ElapsedTime(CTimeSpan**) override { return E_NOTIMPL; }
    STDMETHODIMP get_EpochsRange(TRange<int>**) override { return E_NOTIMPL; }
    STDMETHODIMP put_EpochsRange(TRange<int>*) override { return E_NOTIMPL; }
    STDMETHODIMP get_EvaluationPeriod(int*) override { return E_NOTIMPL; }
    STDMETHODIMP get_Generations(int*) override { return E_NOTIMPL; }
    STDMETHODIMP get_ID(ULONGLONG*) override { return E_NOTIMPL; }
    STDMETHODIMP get_InputPeriodRange(TRange<int>**) override { return E_NOTIMPL; }
    STDMETHODIMP put_InputPeriodRange(TRange<int>*) override { return E_NOTIMPL; }
    STDMETHODIMP get_IsTraining(BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP put_Lock(LONG) override { return E_NOTIMPL; }
    STDMETHODIMP get_MaxPassesAllowed(int*) override { return E_NOTIMPL; }
    STDMETHODIMP get_MovementAccuracy(double*) override { return E_NOTIMPL; }
    STDMETHODIMP get_MutationRate(double*) override { return E_NOTIMPL; }
    STDMETHODIMP put_MutationRate(double) override { return E_NOTIMPL; }
    STDMETHODIMP get_NNsData(CCOMContainer*) override { return E_NOTIMPL; }
    STDMETHODIMP get_NumberOfBestSolutions(int*) override { return E_NOTIMPL; }
    STDMETHODIMP get_OptimizeComplexityLevel(BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP put_OptimizeComplexityLevel(BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP get_OptimizeEpochs(BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP put_OptimizeEpochs(BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP get_OptimizeIndicators(BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP put_OptimizeIndicators(BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP get_OptimizeInputPeriod(BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP put_OptimizeInputPeriod(BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP get_OptimizePredictionRange(BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP put_OptimizePredictionRange(BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP put_OptimizedTraining(BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP get_Population(int*) override { return E_NOTIMPL; }
    STDMETHODIMP put_Population(int) override { return E_NOTIMPL; }
    STDMETHODIMP get_PredictionRange(TRange<int>**) override { return E_NOTIMPL; }
    STDMETHODIMP put_PredictionRange(TRange<int>*) override { return E_NOTIMPL; }
    STDMETHODIMP get_Progress(int*) override { return E_NOTIMPL; }
    STDMETHODIMP get_ScalingMethod(int*) override { return E_NOTIMPL; }
    STDMETHODIMP put_ScalingMethod(int) override { return E_NOTIMPL; }
    STDMETHODIMP get_Tickerbook(CCOMContainer*) override { return E_NOTIMPL; }
    STDMETHODIMP get_SolutionsComplexityLevel(int, double*) override { return E_NOTIMPL; }
    STDMETHODIMP get_SolutionsInputPeriod(int, int*) override { return E_NOTIMPL; }
    STDMETHODIMP get_Sorter(TSorter<double>**) override { return E_NOTIMPL; }
    STDMETHODIMP get_StartedTrainingTime(CTime**) override { return E_NOTIMPL; }
    STDMETHODIMP get_TargetCPUUsagePercent(double*) override { return E_NOTIMPL; }
    STDMETHODIMP put_TargetCPUUsagePercent(double) override { return E_NOTIMPL; }
    STDMETHODIMP get_TotalTrainTime(CTimeSpan**) override { return E_NOTIMPL; }
    STDMETHODIMP get_TrainCount(int*) override { return E_NOTIMPL; }
    STDMETHODIMP put_TrainCount(int) override { return E_NOTIMPL; }
    STDMETHODIMP get_WasEarlyStop(BOOL*) override { return E_NOTIMPL; }
};

template <class Base = IFetchlink> class StubFetchlink : public StubDispatch<Base> {
public:
    STDMETHODIMP get_StockSymbol(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP put_StockSymbol(BSTR) override { return E_NOTIMPL; }
    STDMETHODIMP get_FilePath(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP put_FilePath(BSTR) override { return E_NOTIMPL; }
    STDMETHODIMP get_RetrieveEntries(SHORT*) override { return E_NOTIMPL; }
    STDMETHODIMP put_RetrieveEntries(SHORT) override { return E_NOTIMPL; }
    STDMETHODIMP Initialize(CWnd*, LONG, SHORT, BSTR, stFetchlinkUpdateParams*) override { return E_NOTIMPL; }
    STDMETHODIMP RetrieveData() override { return E_NOTIMPL; }
    STDMETHODIMP get_Initialized(LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP get_MaxThreads(SHORT*) override { return E_NOTIMPL; }
    STDMETHODIMP put_MaxThreads(SHORT) override { return E_NOTIMPL; }
    STDMETHODIMP get_DataProvider(SHORT*) override { return E_NOTIMPL; }
    STDMETHODIMP put_DataProvider(SHORT) override { return E_NOTIMPL; }
    STDMETHODIMP RetrieveDataNow() override { return E_NOTIMPL; }
    STDMETHODIMP put_UseProgressDlg(LONG) override { return E_NOTIMPL; }
    STDMETHODIMP get_Version(double*) override { return E_NOTIMPL; }
    STDMETHODIMP get_dllFilePath(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP GetDataProviders(SHORT, CWnd*) override { return E_NOTIMPL; }
    STDMETHODIMP MergeDataFiles(CCOMContainer*, BSTR, LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP GetIntradayData(TFinancialQuote*) override { return E_NOTIMPL; }
    STDMETHODIMP GetQuote(SHORT, stConnectionParams*, TFinancialQuote*) override { return E_NOTIMPL; }
    STDMETHODIMP get_InvalidSymbol(LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP AttachDataProviderPtr(SHORT, CIQFeedData*) override { return E_NOTIMPL; }
    STDMETHODIMP AutoUpdateDataFile(stFetchlinkUpdateParams*) override { return E_NOTIMPL; }
    STDMETHODIMP DoesDataNeedUpdating(stFetchlinkUpdateParams*) override { return E_NOTIMPL; }
};

template <class Base = ITradeSignalBase> class StubTradeSignalBase : public StubDispatch<Base> {
public:
    STDMETHODIMP Serialize(CArchive*) override { return E_NOTIMPL; }
    STDMETHODIMP IsSame(CCOMContainer*, INT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetBaseClass(void**) override { return E_NOTIMPL; }
    STDMETHODIMP Reset() override { return E_NOTIMPL; }
    STDMETHODIMP ComputeProfit(TComputeProfitParams*) override { return E_NOTIMPL; }
    STDMETHODIMP SetTo(CCOMContainer*) override { return E_NOTIMPL; }
    STDMETHODIMP get_ProfitAndLoss(INT, TProfitAndLoss**) override { return E_NOTIMPL; }
    STDMETHODIMP get_NumberOfTrades(INT*) override { return E_NOTIMPL; }
    STDMETHODIMP get_Profit(DOUBLE*) override { return E_NOTIMPL; }
    STDMETHODIMP get_LossThreshold(float**) override { return E_NOTIMPL; }
    STDMETHODIMP put_LossThreshold(INT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetDetails(void*) override { return E_NOTIMPL; }
    STDMETHODIMP Initialize(TTradeSysData<float>*) override { return E_NOTIMPL; }
    STDMETHODIMP Randomize() override { return E_NOTIMPL; }
    STDMETHODIMP Mutate(TNNMutationParams*) override { return E_NOTIMPL; }
    STDMETHODIMP Crossover(CCOMContainer*, CCOMContainer*, DOUBLE) override { return E_NOTIMPL; }
    STDMETHODIMP get_GenerationsSurvived(INT*) override { return E_NOTIMPL; }
    STDMETHODIMP put_GenerationsSurvived(INT) override { return E_NOTIMPL; }
    STDMETHODIMP get_Rank(INT, INT*) override { return E_NOTIMPL; }
    STDMETHODIMP put_Rank(INT, INT) override { return E_NOTIMPL; }
    STDMETHODIMP IncrementGenerationsSurvived(INT*) override { return E_NOTIMPL; }
    STDMETHODIMP NULLDataPointers() override { return E_NOTIMPL; }
    STDMETHODIMP get_Transactions(INT, TTransactionsGroup**) override { return E_NOTIMPL; }
    STDMETHODIMP get_ProfitFactor(DOUBLE*) override { return E_NOTIMPL; }
    STDMETHODIMP get_InitState(INT*) override { return E_NOTIMPL; }
};

template <class Base = ITradeSystemBase> class StubTradeSystemBase : public StubDispatch<Base> {
public:
    STDMETHODIMP get_IsTraining(LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP get_Generations(INT*) override { return E_NOTIMPL; }
    STDMETHODIMP Reset() override { return E_NOTIMPL; }
    STDMETHODIMP get_ConfidenceLevel(DOUBLE*) override { return E_NOTIMPL; }
    STDMETHODIMP GetBestSignal(CCOMContainer*) override { return E_NOTIMPL; }
    STDMETHODIMP Serialize(CArchive*) override { return E_NOTIMPL; }
    STDMETHODIMP get_TradeSystemParams(TTradeSysParams**) override { return E_NOTIMPL; }
    STDMETHODIMP put_TradeSystemParams(TTradeSysParams*) override { return E_NOTIMPL; }
    STDMETHODIMP Initialize(TTradeSysParams*) override { return E_NOTIMPL; }
    STDMETHODIMP Train() override { return E_NOTIMPL; }
    STDMETHODIMP StopTraining(LONG) override { return E_NOTIMPL; }
    STDMETHODIMP SetTo(CCOMContainer*) override { return E_NOTIMPL; }
    STDMETHODIMP get_StartedTrainingTime(CTime**) override { return E_NOTIMPL; }
    STDMETHODIMP get_ElapsedTime(CTimeSpan**) override { return E_NOTIMPL; }
    STDMETHODIMP get_TotalTrainTime(CTimeSpan**) override { return E_NOTIMPL; }
    STDMETHODIMP get_ID(ULONGLONG*) override { return E_NOTIMPL; }
    STDMETHODIMP SetSignalTo(INT, CCOMContainer*) override { return E_NOTIMPL; }
    STDMETHODIMP get_TradeSystemType(INT*) override { return E_NOTIMPL; }
    STDMETHODIMP SetParentWnd(HWND*) override { return E_NOTIMPL; }
    STDMETHODIMP AttachProgramManager(CBaseProgMgr*) override { return E_NOTIMPL; }
    STDMETHODIMP get_WasEarlyStop(LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP get_CanTrain(LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP Clear() override { return E_NOTIMPL; }
    STDMETHODIMP LoadDataFile(BSTR, INT*) override { return E_NOTIMPL; }
    STDMETHODIMP get_TargetCPUUsagePercent(DOUBLE*) override { return E_NOTIMPL; }
    STDMETHODIMP put_TargetCPUUsagePercent(DOUBLE) override { return E_NOTIMPL; }
};

template <class Base = IFundamentalData> class StubFundamentalData : public StubDispatch<Base> {
public:
    STDMETHODIMP ClearValues() override { return E_NOTIMPL; }
    STDMETHODIMP UpdateData(BSTR, CCOMContainer*, stConnectionParams*, LONG, int*) override
    {
        return E_NOTIMPL;
    }
    STDMETHODIMP Serialize(CArchive*) override { return E_NOTIMPL; }
    STDMETHODIMP get_CurrentToBookRatio(double*) override { return E_NOTIMPL; }
    STDMETHODIMP put_CurrentToBookRatio(double) override { return E_NOTIMPL; }
    STDMETHODIMP get_LastUpdate(LONGLONG*) override { return E_NOTIMPL; }
    STDMETHODIMP put_LastUpdate(LONGLONG) override { return E_NOTIMPL; }
    STDMETHODIMP get_PERatio(double*) override { return E_NOTIMPL; }
    STDMETHODIMP put_PERatio(double) override { return E_NOTIMPL; }
    STDMETHODIMP get_IsAvailable(LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP get_AnalysisResults(CStockAnalysis**) override { return E_NOTIMPL; }
};

} // namespace enginestubs
