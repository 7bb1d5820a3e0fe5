/*
 * Copies a security's price and stamp arrays, turns them into scaled network inputs, and extends
 * those inputs step by step as a network predicts. Initialisation sets the counts and windows,
 * copies the arrays, runs each indicator over the full history, and scales the last entries in
 * place, keeping the scaling record in the input set. Prediction reuses those records: predicted
 * prices are unscaled into the window arrays, then the selected indicators are recomputed from
 * them at the same position. An empty vector stands for an absent array throughout, and the base
 * class's raw pointers must be relinked whenever a vector may have moved. One lock guards the
 * arrays, and a separate one guards the in-use, pending and initialising flags.
 */
#include "servers/synaptor/SynaptorData.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "foundation/analysis/MathHelpers.h"
#include "foundation/analysis/MovingAverages.h"
#include "foundation/analysis/Volatility.h"

namespace {

using TArrayGetter = HRESULT (STDMETHODCALLTYPE ITickerbook::*)(void**);
using TStampGetter = HRESULT (STDMETHODCALLTYPE ITickerbook::*)(LONGLONG**);

// By price column: close, open, high, low, volume.
constexpr TArrayGetter kInputGetters[kPriceColumnCount] = {
    &ITickerbook::get_InputClose, &ITickerbook::get_InputOpen, &ITickerbook::get_InputHigh,
    &ITickerbook::get_InputLow, &ITickerbook::get_InputVolume};
constexpr TArrayGetter kOutputGetters[kPriceColumnCount] = {
    &ITickerbook::get_OutputClose, &ITickerbook::get_OutputOpen, &ITickerbook::get_OutputHigh,
    &ITickerbook::get_OutputLow, &ITickerbook::get_OutputVolume};
constexpr TArrayGetter kFullGetters[kPriceColumnCount] = {
    &ITickerbook::get_OriginalClosePtr, &ITickerbook::get_OriginalOpenPtr, &ITickerbook::get_OriginalHighPtr,
    &ITickerbook::get_OriginalLowPtr, &ITickerbook::get_OriginalVolumePtr};
// The price column of the codes 110 open, 111 high, 112 low, 113 close, 114 volume.
constexpr int kCodeColumn[kTrainingTargetCount] = {kPriceOpen, kPriceHigh, kPriceLow, kPriceClose,
                                                   kPriceVolume};

// Records of the computed inputs.
enum EInputRecord {
    // These values index the input arrays, the scaling records and the training input codes alike,
    // so the order cannot change in one place alone.
    kAccumDist,
    kAvgTrueRange,
    kPercentB,
    kChaikin,
    kDetrended,
    kDirectional,
    kMacd,
    kMassIndex,
    kMoneyFlow,
    kMaOscillator,
    kFirstMa,
    kSecondMa,
    kPriceVolumeTrend,
    kRsi,
    kStdDev,
    kStochastic,
    // Must stay last: the rebuild loop over indicators stops before it, and it is rebuilt together
    // with the close instead.
    kBaseMa,
};
// The order in which the inputs are built.
constexpr int kBuildOrder[kComputedInputCount] = {0, 1, 2, 3, 4, 5, 9, 10, 11, 6, 7, 8, 12, 13, 14, 15, 16};
// Chaikin volatility spreading wider than this is scaled logarithmically.
constexpr double kChaikinLogSpread = 10;

// Fills the whole capacity, so the entries from count upwards are zeros that later predictions
// overwrite. The count must not exceed the capacity, because the copy itself does not check it.
template <class T> void CopyValues(const float* from, int count, std::vector<T>& to, int capacity)
{
    to.assign(static_cast<size_t>(capacity), T(0));
    std::copy(from, from + count, to.begin());
}

// The record the set keeps, filled from the data set's own precision.
template <class T> void StoreRecord(const TSeriesStats<T>& from, TSeriesStats<float>& to)
{
    if constexpr (std::is_same_v<T, float>) {
        to = from;
    } else {
        // The record types differ here, so the fields are copied one by one. A field added to the
        // record must be added here as well, or a data set in double precision would leave it at
        // its old value in the stored record.
        to.m_ValueRange.SetRange(static_cast<float>(from.m_ValueRange.m_Min),
                                 static_cast<float>(from.m_ValueRange.m_Max));
        to.m_ValueRange.m_Value = static_cast<float>(from.m_ValueRange.m_Value);
        to.m_ValueRange.m_Scale = from.m_ValueRange.m_Scale;
        to.m_TargetRange = from.m_TargetRange;
        to.m_Method = from.m_Method;
        to.m_LogBase = from.m_LogBase;
        to.m_Centre = static_cast<float>(from.m_Centre);
        to.m_Gain = from.m_Gain;
        to.m_TargetA = from.m_TargetA;
        to.m_TargetB = from.m_TargetB;
        to.m_TargetWidth = from.m_TargetWidth;
        to.m_TargetRecip = from.m_TargetRecip;
        to.m_SourceMin = static_cast<float>(from.m_SourceMin);
        to.m_SourceMax = static_cast<float>(from.m_SourceMax);
        to.m_SourceWidth = from.m_SourceWidth;
        to.m_SourceRecip = from.m_SourceRecip;
    }
}

// The indicator of a record over the first N prices into its last n values, with the set's
// parameters; FALSE when a price array it needs is absent or the history is too short. The seed
// starts the accumulation/distribution and the price volume trend.
template <class T>
BOOL RunIndicator(int record, const TNNSet<float>& set, const T* const prices[], int N, T* y, int n, T seed)
{
    // A null entry marks an absent price array. Each case tests the arrays it needs before the
    // call, and the short circuit keeps the calculation from running without them.
    const T* close = prices[kPriceClose];
    const T* high = prices[kPriceHigh];
    const T* low = prices[kPriceLow];
    const T* volume = prices[kPriceVolume];
    const bool bars = close && low && high;
    switch (record) {
    case kAccumDist: return bars && volume && CalcAccumDist(close, low, high, volume, N, y, n, seed);
    case kAvgTrueRange: return bars && CalcAvgTrueRange(close, low, high, N, y, n, 14);
    case kPercentB: return close && CalcPercentOfRange(close, N, y, n, set.BBPeriod, 2.0);
    case kChaikin: return low && high && CalcChaikinVolatility(low, high, N, y, n, 10, 10);
    case kDetrended: return close && CalcDetrendedPriceOsc(close, N, y, n, 20);
    case kDirectional: return bars && CalcDirectionalMovement(close, low, high, N, y, n, 30);
    case kMacd: return close && CalcMACDHistogram(close, N, y, n, 26, 12, 9);
    case kMassIndex: return low && high && CalcMassIndex(low, high, N, y, n, 25, 9);
    case kMoneyFlow:
        // This calculation takes high, low, close, unlike its neighbours, which take close, low,
        // high. All are the same pointer type, so the compiler would not notice a swap.
        return bars && volume && CalcMoneyFlowIndex(high, low, close, volume, N, y, n, 20, FALSE);
    case kMaOscillator:
        return close &&
               CalcMovingAvgDifference(close, N, y, n, static_cast<unsigned>(set.MA1Type), set.MA1Period,
                                       static_cast<unsigned>(set.MA2Type), set.MA2Period);
    case kFirstMa:
        return close && CalcMovingAvg(close, N, y, n, set.MA1Period, static_cast<unsigned>(set.MA1Type));
    case kSecondMa:
        return close && CalcMovingAvg(close, N, y, n, set.MA2Period, static_cast<unsigned>(set.MA2Type));
    case kPriceVolumeTrend: return close && volume && CalcPriceVolumeTrend(close, volume, N, y, n, seed);
    case kRsi: return close && CalcRSI(close, N, y, n, 14);
    case kStdDev: return close && CalcMovingStdDev(close, N, y, n, set.SDPeriod);
    case kStochastic: return bars && CalcStochasticOsc(close, low, high, N, y, n, 10, 3);
    case kBaseMa:
        // The plain copy below has no checks of its own, so the range is tested here. With n above
        // N it would start reading before the array.
        if (!close || n < 0 || n > N) return FALSE;
        // A period below 2 means no smoothing, and the last n closes are taken as they are: with N
        // = 1000 and n = 750, entries 250 to 999.
        if (set.SmoothingPeriod >= 2)
            return CalcMovingAvg(close, N, y, n, set.SmoothingPeriod,
                                 static_cast<unsigned>(set.SmoothingType));
        std::copy(close + N - n, close + N, y);
        return TRUE;
    default: return FALSE;
    }
}

// A flat series has zero width. Returning 0 keeps an infinity out of the record.
double Reciprocal(double width)
{
    return width == 0 ? 0.0 : 1.0 / width;
}

} // namespace

template <class T> TSynaptorDataImp<T>::TSynaptorDataImp() = default;

// Training comes first, then test, then evaluation at the end. With 1005 entries and divisor 2,
// TrainLWB is 90 and the span 915, which gives 45 evaluation and 91 test entries. Evaluation then
// starts at 960, test runs from 868 to 959, and training from 90 to 867.
template <class T> void TSynaptorDataImp<T>::CalcWindows(int divisor)
{
    const double d = divisor == 0 ? 1.0 : divisor;
    // The first positions are left out of training. A larger divisor leaves out fewer: 165 with
    // divisor 1, 90 with divisor 2.
    this->TrainLWB = static_cast<int>(150.0 / d + 15.5);
    const int w = this->m_nDataEntries < 1 ? kDefaultWindowEntries : this->m_nDataEntries;
    this->EvalUPB = w;
    const int span = w - this->TrainLWB;
    this->EvalEntries = static_cast<int>(0.05 * span);
    this->EvalLWB = w - this->EvalEntries;
    this->TestUPB = w - this->EvalEntries - 1;
    this->TestEntries = static_cast<int>(0.1 * span);
    this->TestLWB = w - this->EvalEntries - this->TestEntries - 1;
    this->TrainUPB = this->TestLWB - 1;
    this->TrainEntries = this->TrainUPB - this->TrainLWB;

    // With fewer entries than TrainLWB the span is negative and so can both window sizes be. The 0
    // keeps a negative length from becoming a huge unsigned one.
    const size_t length = static_cast<size_t>(std::max({this->TestEntries, this->EvalEntries, 0}));
    for (std::vector<T>& buffer : m_SaveBuffers)
        buffer.assign(length, T(0));
}

template <class T> HRESULT TSynaptorDataImp<T>::InitializeData(CCOMContainer* container)
{
    if (!container) return kDataSetFailed;
    {
        // The in-use test and the setting of the initialising flag share one hold of the lock, so
        // no client can take the data set between them.
        std::lock_guard<std::mutex> state(m_StateLock);
        if (m_InUse) {
            m_Pending = 1;
            // A later request replaces an earlier one still waiting, so only the newest runs at
            // release.
            m_Deferred.ReleaseAll();
            m_Deferred.AssignFrom(*container);
            return S_OK;
        }
        m_Initialising = 1;
    }
    // The flag clears on every way out, a failed allocation included, so that no waiter hangs.
    struct EndOfInitialisation {
        TSynaptorDataImp& data;
        ~EndOfInitialisation()
        {
            {
                std::lock_guard<std::mutex> state(data.m_StateLock);
                data.m_Initialising = 0;
            }
            // Wakes the clients waiting in Lock. The state lock is already released here, so a
            // woken thread can take it at once.
            data.m_InitialisationEnded.notify_all();
        }
    } end{*this};
    // Runs without the state lock, so that a client calling Lock meanwhile gets its refusal or
    // starts its timed wait instead of blocking on the mutex.
    return Initialise(container);
}

template <class T> HRESULT TSynaptorDataImp<T>::Initialise(CCOMContainer* container)
{
    // Held to the end, so that readers taking the same lock see either the old arrays or the
    // finished new ones, never a mixture.
    CSingleLock data(&this->GetDataLock(), TRUE);
    container->ReadSymbol(Symbol);
    container->GetDataFileLoc(DataFileLoc);
    ITickerbook* security = container->m_pTickerbook;
    // This way out comes before the counts change and the arrays are freed, so the earlier data
    // stays in place.
    if (!security) return E_POINTER;
    int entries = 0;
    int original = 0;
    security->get_Entries(&entries);
    security->get_OriginalEntries(&original);
    this->m_nDataEntries = std::max(entries, 0);
    m_nOriginalEntries = std::max(original, 0);
    // The extra room lets multi-step predictions write past the last real entry without moving the
    // arrays.
    this->m_nCapacity = this->m_nDataEntries + kPredictionRoom;
    CalcWindows(kInitialWindowDivisor);
    // The arrays of an earlier initialisation do not fit the new counts: they go on every way
    // out, so that no reader walks past their end. A security shorter than its own window has
    // nothing to align the window with.
    FreeArrays();
    if (this->m_nDataEntries == 0 || m_nOriginalEntries == 0 || m_nOriginalEntries < this->m_nDataEntries)
        return kDataSetFailed;
    try {
        CopySecurity(security);
        BuildInputs();
    } catch (...) {
        // A failed allocation can leave some arrays filled and others not. Emptying them all also
        // clears the linked pointers before the exception goes on.
        FreeArrays();
        throw;
    }
    return S_OK;
}

// Clears the vectors and then relinks, which turns the base class's pointers to null. The save
// buffers are not touched, since CalcWindows sizes them.
template <class T> void TSynaptorDataImp<T>::FreeArrays()
{
    for (auto* group : {&m_RawInputs, &m_TargetArrays, &m_WindowPrices, &m_FullPrices})
        for (std::vector<T>& a : *group)
            a.clear();
    for (std::vector<T>& a : m_Inputs)
        a.clear();
    m_SmoothedClose.clear();
    for (auto* stamps : {&m_Dates, &m_Times, &m_FullDates, &m_FullTimes})
        stamps->clear();
    LinkArrays();
}

// Arrays the security does not supply are skipped and stay empty, which relies on FreeArrays
// having run before. The original count must not be below the entry count, or the offset would be
// negative.
template <class T> BOOL TSynaptorDataImp<T>::CopySecurity(ITickerbook* security)
{
    const int n = this->m_nDataEntries;
    const int capacity = this->m_nCapacity;
    // The window is the tail of the full history: with 1000 original entries and 750 in the
    // window, window position 0 is full position 250.
    const int offset = m_nOriginalEntries - n;
    for (int c = 0; c < kPriceColumnCount; ++c) {
        void* p = nullptr;
        if (SUCCEEDED((security->*kInputGetters[c])(&p)) && p)
            CopyValues(static_cast<const float*>(p), n, m_RawInputs[c], capacity);
        // Reset before each getter, so that one which succeeds without setting the pointer cannot
        // pass off the previous array as its own.
        p = nullptr;
        if (SUCCEEDED((security->*kOutputGetters[c])(&p)) && p)
            CopyValues(static_cast<const float*>(p), n, m_TargetArrays[c], capacity);
        p = nullptr;
        if (SUCCEEDED((security->*kFullGetters[c])(&p)) && p) {
            const float* full = static_cast<const float*>(p);
            m_FullPrices[c].assign(full, full + m_nOriginalEntries);
            CopyValues(full + offset, n, m_WindowPrices[c], capacity);
        }
    }
    const TStampGetter stampGetters[] = {&ITickerbook::get_OriginalDatesPtr,
                                         &ITickerbook::get_OriginalTimePtr};
    std::vector<LONGLONG>* fulls[] = {&m_FullDates, &m_FullTimes};
    std::vector<LONGLONG>* windows[] = {&m_Dates, &m_Times};
    for (int i = 0; i < 2; ++i) {
        LONGLONG* p = nullptr;
        // A missing stamp array leaves both its full and window vectors empty, and the other kind
        // is still copied.
        if (FAILED((security->*stampGetters[i])(&p)) || !p) continue;
        fulls[i]->assign(p, p + m_nOriginalEntries);
        windows[i]->assign(static_cast<size_t>(capacity), 0);
        std::copy(p + offset, p + m_nOriginalEntries, windows[i]->begin());
    }
    return TRUE;
}

// Must run after anything that may clear, assign or resize the vectors, because the base class
// holds raw pointers into them. Price arrays are stored by column but linked by code order: code
// 110, the open, is index 0 and takes column kPriceOpen.
template <class T> void TSynaptorDataImp<T>::LinkArrays()
{
    for (int i = 0; i < kComputedInputCount; ++i)
        this->m_pInputs[i] = m_Inputs[i].empty() ? nullptr : m_Inputs[i].data();
    for (int i = 0; i < kTrainingTargetCount; ++i) {
        std::vector<T>& raw = m_RawInputs[kCodeColumn[i]];
        std::vector<T>& target = m_TargetArrays[kCodeColumn[i]];
        this->m_pInputs[kComputedInputCount + i] = raw.empty() ? nullptr : raw.data();
        this->m_pTargets[i] = target.empty() ? nullptr : target.data();
    }
}

template <class T> void TSynaptorDataImp<T>::BuildInputs()
{
    for (int record : kBuildOrder) {
        std::vector<T>& values = m_Inputs[record];
        values.clear();
        // Reset first, so that an input which cannot be computed does not keep the scaling of an
        // earlier security.
        if (m_pInputSet) m_pInputSet->m_TupleStats.m_Stats[record] = TSeriesStats<float>();
        // A failed input may already have been sized and zeroed. Emptying it makes LinkArrays
        // publish null rather than a row of zeros.
        if (!ComputeInput(record, values)) values.clear();
    }
    LinkArrays();
}

// The indicator sees all N prices but writes only the last n values, so its warm-up can fall in
// the history before the window. The raw values are then scaled in place, and anything needed
// unscaled must be taken first.
template <class T> BOOL TSynaptorDataImp<T>::ComputeInput(int record, std::vector<T>& out)
{
    const int N = m_nOriginalEntries;
    const int n = this->m_nDataEntries;
    if (!m_pInputSet) return FALSE;
    const T* prices[kPriceColumnCount];
    for (int c = 0; c < kPriceColumnCount; ++c)
        prices[c] = GetFullPrices(c);
    out.assign(static_cast<size_t>(this->m_nCapacity), T(0));
    T* y = out.data();
    const BOOL ok = RunIndicator(record, *m_pInputSet, prices, N, y, n, T(0));
    // Read before scaling overwrites the array. The index is valid because initialisation stops
    // earlier when there are no entries.
    if (record == kAccumDist) m_pInputSet->LastAccumDist = ok ? static_cast<float>(y[n - 1]) : 0.0f;
    if (!ok) return FALSE;
    const int method = InputScalingMethod;
    switch (record) {
    case kAccumDist: {
        const T* volume = prices[kPriceVolume];
        // The bounds come from the volume of the whole history, not just the window. The volume
        // array exists here, since the indicator fails without it.
        const auto [lo, hi] = std::minmax_element(volume, volume + N);
        const double bound = std::max(SafeLog(std::fabs(static_cast<double>(*lo)), FALSE),
                                      SafeLog(std::fabs(static_cast<double>(*hi)), FALSE));
        // The larger logarithm is used on both sides, which makes the preset range symmetric about
        // zero.
        ScaleInput(record, out, -bound, bound, method);
        break;
    }
    case kChaikin: {
        const auto [lo, hi] = std::minmax_element(y, y + n);
        // Values from 2 to 14 spread over 12 and take method 5; values from 2 to 10 spread over 8
        // and keep the configured method. Only the first n values count, so the zeros in the
        // prediction room do not widen the spread.
        ScaleInput(record, out, 0, 0, static_cast<double>(*hi) - *lo > kChaikinLogSpread ? 5 : method);
        break;
    }
    case kMassIndex: {
        const auto [lo, hi] = std::minmax_element(y, y + n);
        // The range is at least 20 to 30 and widens with a margin of 5 percent. Values from 24 to
        // 27 give 20 to 30, while values from 18 to 32 give 17.1 to 33.6.
        ScaleInput(record, out, std::min(0.95 * *lo, 20.0), std::max(1.05 * *hi, 30.0), method);
        break;
    }
    case kMoneyFlow:
    // The index is bounded by definition, so the fixed range is used whatever part of it the
    // window covers.
    case kRsi: ScaleInput(record, out, 0, 100, method); break;
    case kStochastic: ScaleInput(record, out, -100, 100, method); break;
    case kFirstMa:
    // The averages are in price units and follow the price scaling method, not the one for the
    // other indicators.
    case kSecondMa: ScaleInput(record, out, 0, 0, ScalingMethod); break;
    case kPriceVolumeTrend:
        m_pInputSet->LastPVT = static_cast<float>(y[n - 1]);
        ScalePriceVolumeTrend(out);
        break;
    case kBaseMa:
        // Copied before the scaling below, which overwrites the values in place.
        m_SmoothedClose = out;
        ScaleInput(record, out, 0, 0, ScalingMethod);
        break;
    default: ScaleInput(record, out, 0, 0, method); break;
    }
    return TRUE;
}

// Only the real entries are scaled; the prediction room keeps its zeros. The record is stored
// under the same index, because rebuilding and unscaling this input later depend on exactly this
// scaling.
template <class T>
void TSynaptorDataImp<T>::ScaleInput(int record, std::vector<T>& values, double presetLow, double presetHigh,
                                     int method)
{
    TSeriesStats<T> stats;
    stats.m_ValueRange.SetRange(static_cast<T>(presetLow), static_cast<T>(presetHigh));
    stats.ScaleData(values.data(), this->m_nDataEntries, method, -kInputScaleLimit, kInputScaleLimit);
    StoreRecord(stats, m_pInputSet->m_TupleStats.m_Stats[record]);
}

// Applies the logarithm, the cubic scaling and the mapping into the target range as separate
// steps. As ScaleData is not used, the record has to be filled in by hand, and any change to the
// steps must be matched in the fields below.
template <class T> void TSynaptorDataImp<T>::ScalePriceVolumeTrend(std::vector<T>& values)
{
    const int n = this->m_nDataEntries;
    T* y = values.data();
    for (int i = 0; i < n; ++i)
        y[i] = SafeLog(y[i], FALSE);
    TSeriesStats<T> stats;
    CubicScaleArray(y, n, &stats.m_Centre, stats.m_ComputeCentre);
    // The range is taken after the cubic step, because the mapping that follows works on those
    // values and not on the original trend.
    CalcDataRange(y, n, &stats.m_ValueRange, FALSE);
    stats.m_ValueRange.m_Value = stats.m_Centre;
    ScaleArrayToRange(y, n, -kInputScaleLimit, kInputScaleLimit, stats.m_ValueRange.m_Min,
                      stats.m_ValueRange.m_Max, TRUE, TRUE);
    stats.m_Method = 5;
    stats.m_TargetRange.SetRange(-kInputScaleLimit, kInputScaleLimit);
    stats.m_TargetA = -kInputScaleLimit;
    stats.m_TargetB = kInputScaleLimit;
    stats.m_TargetWidth = 2 * kInputScaleLimit;
    stats.m_TargetRecip = Reciprocal(stats.m_TargetWidth);
    stats.m_SourceMin = stats.m_ValueRange.m_Min;
    stats.m_SourceMax = stats.m_ValueRange.m_Max;
    // Widened to double before the subtraction, so that the float data set does not lose precision
    // in the width.
    stats.m_SourceWidth = static_cast<double>(stats.m_SourceMax) - stats.m_SourceMin;
    stats.m_SourceRecip = Reciprocal(stats.m_SourceWidth);
    StoreRecord(stats, m_pInputSet->m_TupleStats.m_Stats[kPriceVolumeTrend]);
}

// Test and evaluation share one set of buffers, so a second save overwrites the first. A restore
// must follow a save of the same window with no CalcWindows between them, as that fills the
// buffers with zeros.
template <class T> void TSynaptorDataImp<T>::CopyWindow(int evaluation, bool save)
{
    const int lower = evaluation == 1 ? this->EvalLWB : this->TestLWB;
    const int count = evaluation == 1 ? this->EvalEntries : this->TestEntries;
    CSingleLock data(&this->GetDataLock(), TRUE);
    if (lower < 0 || count <= 0) return;
    const size_t length = std::min(static_cast<size_t>(count), m_SaveBuffers[0].size());
    std::vector<T>* arrays[kSaveBufferCount];
    // The slot order must be the same for saving and restoring, since a buffer is tied to its
    // array by index alone.
    for (int i = 0; i < kComputedInputCount; ++i)
        arrays[i] = &m_Inputs[i];
    for (int i = 0; i < kPriceColumnCount; ++i) {
        arrays[kComputedInputCount + i] = &m_RawInputs[i];
        arrays[kTrainingInputCount + i] = &m_WindowPrices[i];
    }
    for (int i = 0; i < kSaveBufferCount; ++i) {
        std::vector<T>& a = *arrays[i];
        // An absent array, or one too short for the window, is passed over in both directions.
        if (a.size() < lower + length) continue;
        std::vector<T>& buffer = m_SaveBuffers[i];
        if (save)
            std::copy_n(a.begin() + lower, length, buffer.begin());
        else
            std::copy_n(buffer.begin(), length, a.begin() + lower);
    }
}

// The in-use mark is a flag and not a count: one release ends it however often it was taken. Any
// other code marks nothing and only reports whether an initialisation is running.
template <class T> HRESULT TSynaptorDataImp<T>::Lock(int code)
{
    if (code == kDataLockRelease) {
        RunDeferred();
        return S_OK;
    }
    std::unique_lock<std::mutex> state(m_StateLock);
    // The wait gives up the state lock while it sleeps, which lets the initialisation clear its
    // flag. The condition is tested again on each wake, so a spurious one does no harm.
    if (code == kDataLockTakeWaiting &&
        !m_InitialisationEnded.wait_for(state, m_InitialisationWait, [this] { return m_Initialising == 0; }))
        return kDataSetFailed;
    // Taking without waiting during an initialisation is refused, so that no client reads
    // arrays that are being rebuilt.
    if (m_Initialising) return kDataSetFailed;
    if (code == kDataLockTake || code == kDataLockTakeWaiting) m_InUse = 1;
    return S_OK;
}

template <class T> void TSynaptorDataImp<T>::RunDeferred()
{
    bool run = false;
    {
        std::lock_guard<std::mutex> state(m_StateLock);
        // Cleared before the deferred request runs, since InitializeData would otherwise find the
        // data set in use and defer it again.
        m_InUse = 0;
        run = m_Pending && m_Deferred.m_pTickerbook;
        m_Pending = 0;
    }
    // Called outside the state lock, because InitializeData takes that mutex itself and it is not
    // recursive.
    if (run) InitializeData(&m_Deferred);
    std::lock_guard<std::mutex> state(m_StateLock);
    m_Pending = 0;
    m_Deferred.ReleaseAll();
}

template <class T> BOOL TSynaptorDataImp<T>::IsInUse() const
{
    std::lock_guard<std::mutex> state(m_StateLock);
    return m_InUse;
}

// TRUE means the position was valid, not that every value was written. An output whose array is
// absent keeps what the caller put there. Positions in the prediction room are allowed.
template <class T>
BOOL TSynaptorDataImp<T>::GetOriginalData(int position, T* close, T* volume, T* open, T* high, T* low)
{
    if (!close || !volume || !open || !high || !low) return FALSE;
    if (position < 0 || position >= this->m_nCapacity) return FALSE;
    CSingleLock data(&this->GetDataLock(), TRUE);
    // Listed in column order, which differs from the order of the parameters.
    T* outs[kPriceColumnCount] = {close, open, high, low, volume};
    for (int c = 0; c < kPriceColumnCount; ++c)
        if (!m_WindowPrices[c].empty()) *outs[c] = m_WindowPrices[c][static_cast<size_t>(position)];
    return TRUE;
}

template <class T> LONGLONG TSynaptorDataImp<T>::LastDate() const
{
    if (m_nOriginalEntries <= 0) return 0;
    if (!m_FullTimes.empty()) return m_FullTimes.back();
    return m_FullDates.empty() ? 0 : m_FullDates.back();
}

// Copies contents rather than pointers, so the two sets share no storage afterwards. An indicator
// array that is empty in the other set leaves this set's own in place.
template <class T> void TSynaptorDataImp<T>::SetTo(TSynaptorDataImp& other)
{
    if (&other == this) return;
    // Both data locks, always taken in the same order, so that two opposite copies cannot block
    // each other.
    const bool otherFirst = std::less<const void*>()(&other, this);
    CSingleLock first(&(otherFirst ? other : *this).GetDataLock(), TRUE);
    CSingleLock second(&(otherFirst ? *this : other).GetDataLock(), TRUE);
    this->m_nDataEntries = other.m_nDataEntries;
    this->m_nCapacity = other.m_nCapacity;
    TrainingEntries = other.TrainingEntries;
    ScalingMethod = other.ScalingMethod;
    InputScalingMethod = other.InputScalingMethod;
    InputScaleRange = other.InputScaleRange;
    OutputScaleRange = other.OutputScaleRange;
    InputDataMean = other.InputDataMean;
    LastAccumDistValue = other.LastAccumDistValue;
    LastPVTValue = other.LastPVTValue;
    PredictionOffset = other.PredictionOffset;
    // The contents are copied into this set's own indicator set; a null on either side skips the
    // copy.
    if (m_pInputSet && other.m_pInputSet) *m_pInputSet = *other.m_pInputSet;
    if (m_pOutputSet && other.m_pOutputSet) *m_pOutputSet = *other.m_pOutputSet;
    const size_t count = static_cast<size_t>(std::max(this->m_nDataEntries, 0));
    const size_t capacity = static_cast<size_t>(std::max(this->m_nCapacity, 0));
    auto copy = [&](const std::vector<T>& from, std::vector<T>& to) {
        if (from.empty()) return;
        to.assign(capacity, T(0));
        // Copies only real entries, so predictions the other set wrote beyond them arrive as
        // zeros.
        std::copy_n(from.begin(), std::min({count, from.size(), capacity}), to.begin());
    };
    for (int i = 0; i < kComputedInputCount; ++i)
        copy(other.m_Inputs[i], m_Inputs[i]);
    copy(other.m_SmoothedClose, m_SmoothedClose);
    // This set's own arrays grow to a larger copied capacity, so that every position below it
    // can be read.
    for (auto* arrays : {&m_RawInputs, &m_TargetArrays, &m_WindowPrices})
        for (std::vector<T>& a : *arrays)
            if (!a.empty() && a.size() < capacity) a.resize(capacity, T(0));
    for (auto* stamps : {&m_Dates, &m_Times})
        if (!stamps->empty() && stamps->size() < capacity) stamps->resize(capacity, 0);
    // The assignments and resizes above may have moved the vectors.
    LinkArrays();
}

// Prices must be written before the indicators are rebuilt, because those read the window up to
// and including this position. With null outputs the prices already there are used.
template <class T>
void TSynaptorDataImp<T>::RebuildInput(TNNSet<float>* inputSet, TNNSet<float>* outputSet,
                                       const T* networkOutputs)
{
    if (!inputSet || !outputSet) return;
    const int position = inputSet->Position;
    outputSet->Position = position;
    {
        CSingleLock data(&this->GetDataLock(), TRUE);
        if (position >= 0 && position < this->m_nCapacity) {
            if (networkOutputs) WritePredictedPrices(*outputSet, networkOutputs, position);
            RebuildIndicators(*inputSet, position);
        }
    }
    // The position moves on even when it lay outside the capacity and nothing was written, so the
    // caller's step count stays in line.
    ++inputSet->Position;
}

template <class T>
void TSynaptorDataImp<T>::WritePredictedPrices(const TNNSet<float>& outputSet, const T* outputs, int position)
{
    // The order in which a network's outputs arrive.
    constexpr int kOutputOrder[] = {IND_LOW, IND_HIGH, IND_OPEN, IND_VOLUME, IND_CLOSE};
    // Advances only for selected outputs. With low and close selected, the first output is the low
    // and the second the close.
    int next = 0;
    for (int code : kOutputOrder) {
        if (!outputSet.IsSelected(code)) continue;
        const TSeriesStats<float>& record = outputSet.m_TupleStats.m_Stats[TrainingInputIndex(code)];
        // A prediction can unscale to below zero, which no price or volume may be, so it is raised
        // to 0.
        const float price = std::max(record.UnscaleValue(static_cast<float>(outputs[next++])), 0.0f);
        std::vector<T>& window = m_WindowPrices[kCodeColumn[TrainingTargetIndex(code)]];
        if (!window.empty()) window[static_cast<size_t>(position)] = static_cast<T>(price);
    }
}

template <class T> void TSynaptorDataImp<T>::RebuildIndicators(TNNSet<float>& inputSet, int position)
{
    // The two averages are the oscillator's own parts: with the oscillator in use they stay.
    const bool oscillator = inputSet.IsSelected(kTrainingInputCodes[kMaOscillator]);
    for (int record = 0; record < kBaseMa; ++record) {
        if (!inputSet.IsSelected(kTrainingInputCodes[record])) continue;
        if (oscillator && (record == kFirstMa || record == kSecondMa)) continue;
        RebuildOne(record, inputSet, position);
    }
    for (int code = IND_OPEN; code <= IND_VOLUME; ++code) {
        if (!inputSet.IsSelected(code)) continue;
        // The smoothed close has no code of its own here, so it is rebuilt whenever the close is
        // an input.
        if (code == IND_CLOSE) RebuildOne(kBaseMa, inputSet, position);
        const int index = TrainingInputIndex(code);
        const std::vector<T>& window = m_WindowPrices[kCodeColumn[TrainingTargetIndex(code)]];
        T* raw = this->m_pInputs[index];
        if (!raw || window.empty()) continue;
        const float price = static_cast<float>(window[static_cast<size_t>(position)]);
        // Uses the scaling record made for this input, and unlike the computed inputs the result
        // is not clamped.
        raw[position] = static_cast<T>(inputSet.m_TupleStats.m_Stats[index].ScaleValue(price));
    }
}

// Runs the indicator over the window prices and asks for one value. At position 750 it reads the
// 751 entries 0 to 750 and returns the value for 750. When the history is too short the old input
// value stays.
template <class T>
void TSynaptorDataImp<T>::RebuildOne(int record, const TNNSet<float>& inputSet, int position)
{
    std::vector<T>& values = m_Inputs[record];
    if (values.empty()) return;
    const T* prices[kPriceColumnCount];
    for (int c = 0; c < kPriceColumnCount; ++c)
        prices[c] = GetWindowPrices(c);
    // These two indicators are running totals. Each step continues from the unscaled total the
    // last one left, so positions must be rebuilt in order; the others start from 0.
    T* running = record == kAccumDist          ? &LastAccumDistValue
                 : record == kPriceVolumeTrend ? &LastPVTValue
                                               : nullptr;
    T value = 0;
    if (!RunIndicator(record, inputSet, prices, position + 1, &value, 1, running ? *running : T(0))) return;
    // Stored before scaling and clamping, so that the bound on the input does not distort the
    // total.
    if (running) *running = value;
    const double scaled = inputSet.m_TupleStats.m_Stats[record].ScaleValue(static_cast<float>(value));
    // The bound is wider than the 0.9 of the original scaling, so a prediction may leave the known
    // range: 1.2 is kept, 3.1 becomes 2.5.
    values[static_cast<size_t>(position)] =
        static_cast<T>(std::clamp(scaled, -kRebuiltInputLimit, kRebuiltInputLimit));
}

// Only real entries are unscaled. From the entry count upwards the array holds zeros or rebuilt
// values that may have been clamped, so the fallback is returned there.
template <class T>
T TSynaptorDataImp<T>::UnscaledAt(int record, const TNNSet<float>* inputSet, int position, T fallback)
{
    CSingleLock data(&this->GetDataLock(), TRUE);
    const std::vector<T>& values = m_Inputs[record];
    if (!inputSet || values.empty() || position < 0 || position >= this->m_nDataEntries) return fallback;
    return static_cast<T>(inputSet->m_TupleStats.m_Stats[record].UnscaleValue(
        static_cast<float>(values[static_cast<size_t>(position)])));
}

template <class T> T TSynaptorDataImp<T>::GetAccumDistValue(const TNNSet<float>* inputSet, int position)
{
    return UnscaledAt(kAccumDist, inputSet, position, LastAccumDistValue);
}

template <class T> T TSynaptorDataImp<T>::GetPVTValue(const TNNSet<float>* inputSet, int position)
{
    return UnscaledAt(kPriceVolumeTrend, inputSet, position, LastPVTValue);
}

// The member definitions are in this source file, so only the types instantiated here can be
// linked from elsewhere.
template class TSynaptorDataImp<float>;
template class TSynaptorDataImp<double>;
