// The SynaptorData COM object: one network data set in the float or the double form, chosen by
// SetDataType, with every ISynaptorData method forwarded to it. Until a data set of the chosen form
// exists every method but SetDataType, SetTo and Lock answers S_FALSE and writes nothing.
#pragma once

#include <atomic>
#include <memory>
#include <thread>

#include "interfaces/ISynaptorData.h"
#include "platform/core/ComModule.h"
#include "platform/core/Sync.h"
#include "servers/synaptor/SynaptorData.h"

// Answered only by this class: the object itself, so that a copy can check the other's form.
inline constexpr IID IID_CSynaptorDataObject = QX_GUID("{3F0B7D2E-8A41-4C6B-9E55-2D7A1C9B6F13}");

// A recursive critical section that knows its holder, so that a leave by another thread is refused
// instead of releasing a section it does not hold.
class CHeldSection {
public:
    void Enter();
    // FALSE when the calling thread does not hold the section.
    BOOL Leave();

private:
    CCriticalSection m_Section;
    std::atomic<std::thread::id> m_Holder{};
    int m_Depth = 0;
};

class CSynaptorData : public CComEarlyBoundObject<ISynaptorData> {
public:
    CSynaptorData() = default;

    STDMETHODIMP CalculatePosition(int nEntry, int nTuples, int nNeurons, int* pPosition) override;
    STDMETHODIMP GetAccumDistValue(void* pInputSet, int nPosition, void* pValue) override;
    STDMETHODIMP GetBaseClass(void** pDataSet) override;
    STDMETHODIMP GetInputData(int nPosition, int nCount, const int* pInputSequence, void* pValues,
                              void* pInputSet) override;
    STDMETHODIMP GetOriginalData(int nPosition, void* pClose, void* pVolume, void* pOpen, void* pHigh,
                                 void* pLow) override;
    STDMETHODIMP GetPVTValue(void* pInputSet, int nPosition, void* pValue) override;
    STDMETHODIMP GetTargetData(int nPosition, int nCount, const int* pTargetSequence, void* pValues) override;
    STDMETHODIMP InitializeData(CCOMContainer* pCOMContainer) override;
    STDMETHODIMP RandomTrainEntry(int* pPosition) override;
    STDMETHODIMP RebuildInput(void* pInputSet, void* pOutputSet, const void* pNetworkOutputs) override;
    STDMETHODIMP RestoreData(LONG bEvaluation) override;
    STDMETHODIMP SaveData(LONG bEvaluation) override;
    STDMETHODIMP SetDataType(int nDataType) override;
    STDMETHODIMP SetTo(CCOMContainer* pOtherCOMContainer) override;
    STDMETHODIMP get_DataEntries(LONG* pEntries) override;
    STDMETHODIMP get_DataFileLoc(BSTR* pDataFileLoc) override;
    STDMETHODIMP put_DataFileLoc(BSTR newVal) override;
    STDMETHODIMP get_DatesPtr(LONGLONG** pDates) override;
    STDMETHODIMP get_EvalEntries(int* pVal) override;
    STDMETHODIMP get_EvalLWB(int* pVal) override;
    STDMETHODIMP put_EvalLWB(int newVal) override;
    STDMETHODIMP get_EvalUPB(int* pVal) override;
    STDMETHODIMP put_EvalUPB(int newVal) override;
    STDMETHODIMP get_IndicatorSet(int nSetType, void** pIndicatorSet) override;
    STDMETHODIMP put_IndicatorSet(int nSetType, void* pIndicatorSet) override;
    STDMETHODIMP get_InputDataMean(void* pValue) override;
    STDMETHODIMP put_InputDataMean(const void* pValue) override;
    STDMETHODIMP get_InputScaleRange(void* pValue) override;
    STDMETHODIMP put_InputScaleRange(const void* pValue) override;
    STDMETHODIMP get_LastAccumDistValue(void* pValue) override;
    STDMETHODIMP put_LastAccumDistValue(const void* pValue) override;
    STDMETHODIMP get_LastDate(LONGLONG* pLastDate) override;
    STDMETHODIMP get_LastPVTValue(void* pValue) override;
    STDMETHODIMP put_LastPVTValue(const void* pValue) override;
    STDMETHODIMP put_Lock(int nCode) override;
    STDMETHODIMP get_OriginalClosePtr(void** pVal) override;
    STDMETHODIMP get_OriginalEntries(int* pVal) override;
    STDMETHODIMP get_OriginalHighPtr(void** pVal) override;
    STDMETHODIMP get_OriginalLowPtr(void** pVal) override;
    STDMETHODIMP get_OriginalOpenPtr(void** pVal) override;
    STDMETHODIMP get_OriginalVolumePtr(void** pVal) override;
    STDMETHODIMP get_OutputScaleRange(void* pValue) override;
    STDMETHODIMP put_OutputScaleRange(const void* pValue) override;
    STDMETHODIMP get_OutputScaler(int nOutputPos, void** pScaler) override;
    STDMETHODIMP put_OutputScaler(int nOutputPos, const void* pScaler) override;
    STDMETHODIMP get_PredictionOffset(int* pVal) override;
    STDMETHODIMP get_ScalingMethod(int* pVal) override;
    STDMETHODIMP put_ScalingMethod(int newVal) override;
    STDMETHODIMP get_Symbol(BSTR* pSymbol) override;
    STDMETHODIMP get_TestEntries(int* pVal) override;
    STDMETHODIMP put_TestEntries(int newVal) override;
    STDMETHODIMP get_TestLWB(int* pVal) override;
    STDMETHODIMP put_TestLWB(int newVal) override;
    STDMETHODIMP get_TestUPB(int* pVal) override;
    STDMETHODIMP put_TestUPB(int newVal) override;
    STDMETHODIMP get_TimePtr(LONGLONG** pTimes) override;
    STDMETHODIMP get_TrainEntries(int* pVal) override;
    STDMETHODIMP put_TrainEntries(int newVal) override;
    STDMETHODIMP get_TrainLWB(int* pVal) override;
    STDMETHODIMP put_TrainLWB(int newVal) override;
    STDMETHODIMP get_TrainUPB(int* pVal) override;
    STDMETHODIMP put_TrainUPB(int newVal) override;
    STDMETHODIMP get_TrainingEntries(int* pVal) override;
    STDMETHODIMP put_TrainingEntries(int newVal) override;

    int GetDataType() const { return m_nDataType; }

protected:
    void* QueryExtraInterface(REFIID iid) override;

private:
    // Calls f with the data set of the current form; S_FALSE when there is none. Every call is an
    // exception boundary.
    template <class F> HRESULT WithData(F f);
    // The same inside the object's critical section.
    template <class F> HRESULT WithDataHeld(F f);
    // *out = get(data set); E_POINTER for a null out, S_FALSE without a data set.
    template <class V, class G> HRESULT Read(V* out, G get);

    CHeldSection m_Section;
    std::unique_ptr<TSynaptorDataImp<float>> m_pFloat;
    std::unique_ptr<TSynaptorDataImp<double>> m_pDouble;
    int m_nDataType = 0;
};
