// The network data set of one security: the arrays the networks train on, the windows that
// divide its entries into training, test and evaluation, and the buffers that keep a window while
// a multi-step evaluation writes its own predictions into it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "foundation/system/COMContainer.h"
#include "foundation/trading/TTupleInfo.h"
#include "platform/core/String.h"
#include "servers/synaptor/TrainingData.h"

// The windows computed by initialisation use this divisor.
inline constexpr int kInitialWindowDivisor = 2;
// The window size assumed when the security has no entries.
inline constexpr int kDefaultWindowEntries = 750;
// Close, open, high, low, volume: the order of the window and full price arrays.
enum EPriceColumn { kPriceClose, kPriceOpen, kPriceHigh, kPriceLow, kPriceVolume, kPriceColumnCount };
// One save buffer per input array and per window price array.
inline constexpr int kSaveBufferCount = kTrainingInputCount + kPriceColumnCount;
// Inputs computed from the prices (records 0..16); the five after them are the security's own.
inline constexpr int kComputedInputCount = 17;
// The range every computed input is scaled into.
inline constexpr double kInputScaleLimit = 0.9;
// How long marking the data set in use waits for a running initialisation.
inline constexpr std::chrono::milliseconds kInitialisationWait{5000};
// A rebuilt input is kept within this bound, however far a prediction strays.
inline constexpr double kRebuiltInputLimit = 2.5;

// Codes of the in-use protocol.
enum ESynaptorDataLock {
    kDataLockTake = SYNAPTORDATA_MARK_IN_USE,
    kDataLockTakeWaiting = SYNAPTORDATA_WAIT_IN_USE,
    kDataLockRelease = SYNAPTORDATA_RELEASE,
};

// Result codes of the data set's operations, as the interface returns them.
inline constexpr HRESULT kDataSetFailed = 1;

template <class T> class TSynaptorDataImp : public TTrainingData<T> {
public:
    TSynaptorDataImp();
    virtual ~TSynaptorDataImp() = default;

    // Copies the security's arrays from the container's security data object, divides the
    // entries and builds the inputs. While the data set is in use the request is kept and run at
    // release. S_OK, kDataSetFailed (null container, no entries) or E_POINTER (no security).
    HRESULT InitializeData(CCOMContainer* container);

    // Divides the entries into the nine window values with divisor d (0 counts as 1) and sizes
    // the save buffers for the larger of the test and evaluation windows.
    void CalcWindows(int divisor);
    // A random training position, TrainLWB to TrainUPB inclusive.
    int RandomTrainEntry() { return this->DrawTrainEntry(); }

    // Keep or put back the evaluation window (1) or the test window (otherwise) of every input
    // and window price array.
    void SaveData(int evaluation) { CopyWindow(evaluation, true); }
    void RestoreData(int evaluation) { CopyWindow(evaluation, false); }

    // The in-use protocol: 10 take, 11 take after waiting for an initialisation (kDataSetFailed
    // when it is still running at the limit), 12 release and run a deferred initialisation.
    HRESULT Lock(int code);
    BOOL IsInUse() const;

    // Window prices at a position, each only when its array exists; the position must lie below
    // the capacity.
    BOOL GetOriginalData(int position, T* close, T* volume, T* open, T* high, T* low);

    // Takes over another data set's counts, settings, indicator-set contents and its indicator
    // arrays (the 16 indicators, the smoothed close and its scaled copy). Windows, raw inputs,
    // targets, prices, dates and the symbol stay this set's own.
    void SetTo(TSynaptorDataImp& other);
    // One predicted step at the input set's position p: the network's outputs (one per output
    // selected in the output set, in the order low, high, open, volume, close) become the window
    // prices at p, every selected input is recomputed there, and the input set moves to p + 1.
    void RebuildInput(TNNSet<float>* inputSet, TNNSet<float>* outputSet, const T* networkOutputs);
    // The unscaled accumulation/distribution or price-volume-trend value at a position of the data,
    // through the set's record; the running value of the last rebuild elsewhere.
    T GetAccumDistValue(const TNNSet<float>* inputSet, int position);
    T GetPVTValue(const TNNSet<float>* inputSet, int position);
    // The position of a network's first input of an entry in a tuple-ordered sequence.
    static int CalculatePosition(int entry, int tuples, int neurons)
    {
        return tuples * (entry + 1) - neurons - 1;
    }
    // The last time of the full series when there are times, else its last date; 0 when empty.
    LONGLONG LastDate() const;

    int GetSaveBufferLength() const { return static_cast<int>(m_SaveBuffers[0].size()); }
    const T* GetWindowPrices(int column) const { return Data(m_WindowPrices[column]); }
    const T* GetFullPrices(int column) const { return Data(m_FullPrices[column]); }
    const T* GetSmoothedClose() const { return Data(m_SmoothedClose); }
    // The window's dates and times (times null for a daily series) and the full ones.
    LONGLONG* GetDates() { return m_Dates.empty() ? nullptr : m_Dates.data(); }
    LONGLONG* GetTimes() { return m_Times.empty() ? nullptr : m_Times.data(); }
    T* GetFullPrices(int column)
    {
        return m_FullPrices[column].empty() ? nullptr : m_FullPrices[column].data();
    }
    int GetOriginalEntries() const { return m_nOriginalEntries; }

    // Tests shorten the wait of code 11.
    void SetInitialisationWait(std::chrono::milliseconds wait) { m_InitialisationWait = wait; }

    int TrainingEntries = 0;
    int PredictionOffset = 0;
    CString Symbol;
    CString DataFileLoc;
    void* m_pOutputScalers[kTrainingTargetCount] = {};
    TNNSet<float>* m_pInputSet = nullptr;
    TNNSet<float>* m_pOutputSet = nullptr;
    T InputScaleRange = 0;
    T OutputScaleRange = 0;
    T InputDataMean = 0;
    T LastAccumDistValue = 0;
    T LastPVTValue = 0;
    int ScalingMethod = 5;
    int InputScalingMethod = 2;

private:
    static const T* Data(const std::vector<T>& v) { return v.empty() ? nullptr : v.data(); }
    HRESULT Initialise(CCOMContainer* container);
    BOOL CopySecurity(ITickerbook* security);
    void BuildInputs();
    BOOL ComputeInput(int record, std::vector<T>& out);
    void WritePredictedPrices(const TNNSet<float>& outputSet, const T* outputs, int position);
    void RebuildIndicators(TNNSet<float>& inputSet, int position);
    void RebuildOne(int record, const TNNSet<float>& inputSet, int position);
    T UnscaledAt(int record, const TNNSet<float>* inputSet, int position, T fallback);
    void ScaleInput(int record, std::vector<T>& values, double presetLow, double presetHigh, int method);
    void ScalePriceVolumeTrend(std::vector<T>& values);
    void LinkArrays();
    void FreeArrays();
    void CopyWindow(int evaluation, bool save);
    void RunDeferred();

    std::vector<T> m_Inputs[kComputedInputCount];
    std::vector<T> m_SmoothedClose;
    std::vector<T> m_RawInputs[kPriceColumnCount];
    std::vector<T> m_TargetArrays[kPriceColumnCount];
    std::vector<T> m_WindowPrices[kPriceColumnCount];
    std::vector<T> m_FullPrices[kPriceColumnCount];
    std::vector<LONGLONG> m_Dates, m_Times, m_FullDates, m_FullTimes;
    std::vector<T> m_SaveBuffers[kSaveBufferCount];
    int m_nOriginalEntries = 0;

    // The state flags and the deferred request; initialisation signals when it ends.
    mutable std::mutex m_StateLock;
    std::condition_variable m_InitialisationEnded;
    CCOMContainer m_Deferred;
    int m_InUse = 0;
    int m_Pending = 0;
    int m_Initialising = 0;
    std::chrono::milliseconds m_InitialisationWait = kInitialisationWait;
};

// The training arrays of the data set that ISynaptorData::GetBaseClass hands out. The data set has
// a table of virtual functions, so its address is not that of its TTrainingData part.
template <class T> TTrainingData<T>* TrainingDataOf(void* base)
{
    return static_cast<TSynaptorDataImp<T>*>(base);
}
