/*
 * Turns a trained network into displayed results: it predicts the recent history bars, carries the
 * prediction on past the last bar, and measures the outcome against actual values. A run collects
 * its dates and series in shared member buffers and then copies them into the arrays the caller
 * supplied. The future part feeds each prediction back into the input set, so its steps depend on
 * one another and must run in order. Evaluation is built on the same run, optionally repeated in
 * walk-forward mode, which the Evaluating member switches on. The input analysis stands apart: it
 * compares summed errors per input group with a base error.
 */
#include "servers/synaptor/Evaluation.h"

#include <algorithm>
#include <cmath>

#include "foundation/analysis/MathHelpers.h"
#include "foundation/analysis/SeriesStats.h"
#include "foundation/market/SymbolMarkets.h"
#include "foundation/market/SymbolRules.h"
#include "foundation/time/MarketTimeFrame.h"
#include "foundation/trading/TTupleInfo.h"
#include "servers/synaptor/SynaptorImp.h"

namespace {
constexpr double kWalkForwardShare = 0.33;
constexpr int kWalkForwardMinimum = 5;
constexpr double kNoDeviation = 1000.0;
} // namespace

// With 1000 entries a request for 900 is cut to 850; with 100 entries the difference is -50 and
// the answer is 0.
int LimitHistory(int dataEntries, int history)
{
    return std::max(0, std::min(history, dataEntries - kResultsLeadIn));
}

int WalkForwardSpan(int history)
{
    // The cast truncates: 100 gives 33, and 10 gives 3, which the minimum then lifts to 5. A
    // history of 3 yields 3, since the minimum is itself capped by the history.
    const int share = static_cast<int>(kWalkForwardShare * history);
    return std::max(std::min(history, kWalkForwardMinimum), std::min(share, history));
}

float RoundResult(float v)
{
    return RoundToDecimals(v, kResultDecimals);
}

double RoundResult(double v)
{
    return RoundToDecimals(v, kResultDecimals);
}

// The absolute value is taken of the whole quotient, so negative actual values count like positive
// ones. Actual 2, 0, 4 against predicted 3, 7, 3 gives 0.5 + 0.25 over two counted entries, hence
// 37.5.
template <class T> double ValueDeviationAvg(const T* actual, const T* predicted, int n)
{
    // A zero actual value has no relative deviation: it is left out rather than made infinite.
    double sum = 0;
    int counted = 0;
    for (int i = 0; i < n; ++i) {
        if (actual[i] == T(0)) continue;
        sum += std::fabs(double(predicted[i] - actual[i]) / double(actual[i]));
        ++counted;
    }
    return counted == 0 ? kNoDeviation : 100.0 * sum / counted;
}

// The template body is visible only here, so other sources can link against just these two
// instantiations.
template double ValueDeviationAvg<float>(const float*, const float*, int);
template double ValueDeviationAvg<double>(const double*, const double*, int);

// ---- the network's results run, evaluation and input analysis ----------------------------------

namespace {

// Future bars an evaluation asks for. The caller's predicted array must have room for them behind
// the history.
constexpr int kEvaluationFuture = 30;
constexpr int kSpareResultEntries = 50;
constexpr double kSmallestTestError = 0.00001;
// A bar step up to this long is intraday.
constexpr LONGLONG kLongestIntradayStep = 23 * 3600;
// 3001-01-01 00:00 UTC: a date from here on lies beyond the year 3000.
constexpr LONGLONG kBeyondYear3000 = 32535216000LL;
constexpr double kFailedAnalysis = -100;
// The windows of the input analysis by flag bit.
enum : int { kTrainWindowFlag = 0x1, kTestWindowFlag = 0x10, kEvalWindowFlag = 0x100 };

// A request without arrays is valid: the capacity check is skipped for it and the run only fills
// the member buffers and the out values.
bool HasArrays(const TPredSysNNResults& request)
{
    return request.pDates || std::any_of(std::begin(request.pValues), std::end(request.pValues),
                                         [](void* p) { return p != nullptr; });
}

// A date the frame cannot step from: before 1970 in its upper word or beyond the year 3000.
bool IsUnusableDate(LONGLONG date)
{
    return (date >> 32) < 0 || date >= kBeyondYear3000;
}

} // namespace

// Makes room for the given entries in the dates and in each series. When the buffers suffice they
// keep their old contents; otherwise everything is zeroed. A request for 100 reserves 150, so a
// later one for 140 reallocates nothing.
template <class T> BOOL TSynaptorImp<T>::ReserveResults(int entries)
{
    const int arrays = std::min(OutputNeurons, kResultSlots);
    if (entries <= m_nResultCapacity && arrays <= m_nResultArrays) return TRUE;
    const int capacity = entries + kSpareResultEntries;
    try {
        m_ResultDates.assign(static_cast<std::size_t>(capacity), 0);
        for (int k = 0; k < arrays; ++k)
            m_ResultValues[k].assign(static_cast<std::size_t>(capacity), T(0));
    } catch (const std::bad_alloc&) {
        // Some vectors may already have grown; a capacity of zero makes the next call with entries
        // start over instead of relying on them.
        m_nResultCapacity = m_nResultArrays = 0;
        return FALSE;
    }
    m_nResultCapacity = capacity;
    m_nResultArrays = arrays;
    return TRUE;
}

// Adds the missing series when the network has more outputs than the buffers were made for. The
// spare entries are taken off first because ReserveResults adds them again: 150 becomes 100 and
// ends at 150. The stored results are zeroed.
template <class T> void TSynaptorImp<T>::RefitResults()
{
    if (m_nResultCapacity <= 0 || m_nResultArrays >= std::min(OutputNeurons, kResultSlots)) return;
    const int former = m_nResultCapacity;
    m_nResultCapacity = 0;
    ReserveResults(former - kSpareResultEntries);
}

template <class T> void TSynaptorImp<T>::StoreHistoryValue(int k, TSeriesStats<T>* const* scalers)
{
    for (int j = 0; j < OutputSet; ++j) {
        // The network's outputs are in the reverse order of the result series: with three outputs,
        // series 0 comes from output 2. Only series 0 is kept from going below zero.
        T v = RoundResult(scalers[j]->UnscaleValue(m_pOutputVector[OutputSet - 1 - j]));
        if (j == 0 && v < T(0)) v = T(0);
        m_ResultValues[j][k] = v;
    }
}

template <class T> BOOL TSynaptorImp<T>::GetResults(TPredSysNNResults& request)
{
    // EvaluateNet calls in with this lock already held, so the lock must be one its owning thread
    // can take again.
    CSingleLock lock(&m_ObjectLock, TRUE);
    try {
        return RunResults(request);
    } catch (...) {
        return FALSE;
    }
}

template <class T> BOOL TSynaptorImp<T>::RunResults(TPredSysNNResults& request)
{
    if (request.pFlagsOut) *request.pFlagsOut = OutputFlags;
    ISynaptorData* dataSet = m_Container.m_pSynaptorData;
    TTrainingData<T>* data = ReadyToPresent();
    if (!dataSet || !data) return FALSE;
    const int spread = PredictionSpread;
    const int future = request.nFuture;
    if (spread < 0 || future < 0) return FALSE;

    const int W = data->EvalUPB;
    const int history = LimitHistory(W, request.nHistory);
    request.nHistory = history;
    // Written before the capacity check, so a caller whose arrays are too small still learns the
    // history length.
    if (request.pHistoryOut) *request.pHistoryOut = history;
    const int n = history + future;
    if (HasArrays(request) && request.nCapacity < n) return FALSE;
    ResultsSpread = spread;
    // The run computes spread entries more than it returns, because the values are copied out
    // shifted by that many.
    if (W <= 0 || !ReserveResults(n + spread)) return FALSE;

    LONGLONG* dates = nullptr;
    dataSet->get_TimePtr(&dates);
    if (!dates) dataSet->get_DatesPtr(&dates);
    if (!dates) return FALSE;
    const LONGLONG lastDate = dates[W - 1];
    const int stepSpan = std::min(W, std::max(history, future + spread));
    const CTimeSpan step = EstimateBarInterval(dates + W - stepSpan, stepSpan);
    std::copy_n(dates + W - history, history, m_ResultDates.begin());

    const int weightSet = request.nWeightSet;
    if (weightSet == 1) {
        ComputeTestError(1);
        ComputeEvalError(1);
        if (TestError != LowError && TestError > kSmallestTestError) TestErrorMin = LowError = TestError;
    }
    TSeriesStats<T>* scalers[kTrainingTargetCount] = {};
    for (int k = 0; k < kTrainingTargetCount; ++k) {
        void* scaler = nullptr;
        dataSet->get_OutputScaler(k, &scaler);
        scalers[k] = static_cast<TSeriesStats<T>*>(scaler);
    }
    // Checked before SaveData, so this return leaves nothing to restore.
    if (std::any_of(scalers, scalers + OutputSet, [](const TSeriesStats<T>* s) { return s == nullptr; }))
        return FALSE;

    TNetworkSet& inputSet = *m_pInputSet;
    const bool walkForward = Evaluating == 1;
    // Positions from firstOwn on are predicted from the network's own earlier outputs.
    int firstOwn = W;
    if (walkForward) {
        // With 1000 entries and a history of 100 the span is 33, counter is 967 and firstOwn 966:
        // positions 900 to 965 go through the first loop below, 966 to 999 through the second.
        const int counter = W - WalkForwardSpan(history);
        inputSet.Position = counter;
        firstOwn = counter - 1;
        // Must precede the two put calls, which change the data set's last values; RestoreData(1)
        // at the end is its counterpart.
        dataSet->SaveData(1);
        T value = 0;
        dataSet->GetAccumDistValue(&inputSet, counter - 1, &value);
        dataSet->put_LastAccumDistValue(&value);
        value = 0;
        dataSet->GetPVTValue(&inputSet, counter - 1, &value);
        dataSet->put_LastPVTValue(&value);
    }

    // The data lock is never held across a call into the data set, which takes its own locks.
    BOOL ok = TRUE;
    // Shared by both loops, the second going on where the first stopped. Outside walk-forward
    // firstOwn is W, so the first loop covers the whole history. It can hold the lock throughout
    // because it makes no call into the data set.
    int k = 0;
    {
        CSingleLock dataLock(&data->GetDataLock(), TRUE);
        for (; k < history && W - history + k < firstOwn; ++k) {
            if (!(ok = PredictFrom(*data, W - history + k, weightSet, true))) break;
            StoreHistoryValue(k, scalers);
        }
    }
    for (; ok && k < history; ++k) {
        {
            CSingleLock dataLock(&data->GetDataLock(), TRUE);
            ok = PredictFrom(*data, W - history + k, weightSet, false);
        }
        if (!ok) break;
        // Passes this prediction to the data set before the next position is predicted, so it
        // cannot be moved or batched.
        dataSet->RebuildInput(&inputSet, m_pOutputSet, m_pOutputVector);
        StoreHistoryValue(k, scalers);
    }
    if (ok && !walkForward) {
        T value = T(inputSet.LastAccumDist);
        dataSet->put_LastAccumDistValue(&value);
        value = T(inputSet.LastPVT);
        dataSet->put_LastPVTValue(&value);
    }
    if (ok && future + spread >= 1)
        ok = PredictFuture(*dataSet, W, history, future + spread, lastDate, step, weightSet);
    if (ok) {
        for (int s = 0; s < 5 && s < m_nResultArrays; ++s)
            if (request.pValues[s])
                std::copy_n(m_ResultValues[s].data() + spread, n, static_cast<T*>(request.pValues[s]));
        if (request.pDates) std::copy_n(m_ResultDates.data(), n, request.pDates);
    }
    // Failed predictions leave the loops through ok rather than a return, so that they too reach
    // this line.
    if (walkForward) dataSet->RestoreData(1);
    return ok;
}

template <class T>
BOOL TSynaptorImp<T>::PredictFuture(ISynaptorData& dataSet, int W, int history, int steps, LONGLONG lastDate,
                                    CTimeSpan step, int weightSet)
{
    TNetworkSet& inputSet = *m_pInputSet;
    inputSet.Position = W;
    dataSet.RebuildInput(&inputSet, m_pOutputSet, m_pOutputVector);
    if (IsUnusableDate(lastDate) && history > 0) lastDate = m_ResultDates[history - 1];
    if (lastDate == 0) return FALSE;
    // Five-minute bars give 300 seconds and are intraday. Any step above 23 hours, a weekly one
    // included, is replaced by the daily interval.
    const bool intraday = step.GetTotalSeconds() <= kLongestIntradayStep;
    CString symbol;
    m_Container.ReadSymbol(symbol);
    CMarketTimeFrame frame(CTimeEx(CTime(lastDate)),
                           CTimeSpan(intraday ? step.GetTotalSeconds() : CMarketTimeFrame::kDailyInterval));
    frame.m_MarketID = GetMarketFromSymbol(symbol);
    frame.m_bDateOnly = intraday ? FALSE : TRUE;
    frame.m_bFuturesForex = IsFutureOrForexType(GetSecurityTypeFromSymbol(symbol));
    // The selected prices after the close, in the order of the result series.
    const BYTE following[] = {kOutputVolume, kOutputOpen, kOutputHigh, kOutputLow};
    TTrainingData<T>& data = *m_pData;
    int position = W;
    // Daily bars are stepped plainly over the closed days: the session stepping moves a bar
    // stamped at midnight before a weekend onto the Saturday.
    const bool plainSteps = frame.m_bFuturesForex || !intraday;
    for (int i = 0; i < steps; ++i) {
        const CTime next = plainSteps ? StepToNextBarTime(&frame) : GetNextBarTime(&frame);
        // The next round steps on from this time.
        frame.m_Time = CTimeEx(next);
        const int index = history + i;
        m_ResultDates[index] = next.GetTime();
        {
            CSingleLock dataLock(&data.GetDataLock(), TRUE);
            if (!PredictFrom(data, position, weightSet, false)) return FALSE;
        }
        ++position;
        dataSet.RebuildInput(&inputSet, m_pOutputSet, m_pOutputVector);
        T prices[OutputPositionCount] = {}; // close, volume, open, high, low
        dataSet.GetOriginalData(inputSet.Position - 1, &prices[0], &prices[1], &prices[2], &prices[3],
                                &prices[4]);
        int series = 0;
        // Selected series are packed without gaps: with only volume and low selected, series 0 is
        // the close, 1 the volume and 2 the low. Unlike history values, these are neither rounded
        // nor clamped here.
        for (int p = 0; p < OutputPositionCount && series < m_nResultArrays; ++p)
            if (p == 0 || (OutputFlags & following[p - 1])) m_ResultValues[series++][index] = prices[p];
    }
    return TRUE;
}

template <class T>
BOOL TSynaptorImp<T>::EvaluateNet(const T* actual, T* predicted, int weightSet, int walkForward)
{
    CSingleLock lock(&m_ObjectLock, TRUE);
    if (!actual || !predicted) return FALSE;
    ISynaptorData* dataSet = m_Container.m_pSynaptorData;
    TTrainingData<T>* data = ReadyToPresent();
    if (!dataSet || !data) return FALSE;
    int trainingEntries = 0;
    dataSet->get_TrainingEntries(&trainingEntries);
    m_pInputSet->Position = trainingEntries;
    if (weightSet == 1) {
        ComputeTestError(1);
        ComputeEvalError(1);
        if (TestError != LowError && TestError > kSmallestTestError) TestErrorMin = LowError = TestError;
        EvalErrorMin = std::min(EvalErrorMin, EvalError);
        EvalErrorMax = std::max(EvalErrorMax, EvalError);
    }
    const int wanted = data->EvalEntries;
    int used = 0;
    TPredSysNNResults request = {};
    request.pValues[0] = predicted;
    request.pHistoryOut = &used;
    request.nReserved = -1;
    request.nWeightSet = weightSet;
    request.nHistory = wanted;
    request.nFuture = kEvaluationFuture;
    request.nCapacity = wanted + kEvaluationFuture;
    if (!GetResults(request)) return FALSE;
    // A history cut short by the data's lead-in leaves the future values right behind it.
    ValueDeviationAvg = ::ValueDeviationAvg(actual, predicted, used);
    CalcCorrelationCoef(actual, predicted, used, &EvalCorrelationCoef);
    // The second run overwrites predicted. The deviation and correlation above therefore describe
    // the plain run, the standard deviation below the walk-forward one.
    if (walkForward == 1) {
        Evaluating = 1;
        request.nHistory = wanted;
        const BOOL ok = GetResults(request);
        // Cleared before the result is tested, so a failed run does not leave later ones in
        // walk-forward mode. GetResults turns exceptions into FALSE, so they get here too.
        Evaluating = 0;
        if (!ok) return FALSE;
    }
    double mean = 0;
    CalcMean(predicted + used, kEvaluationFuture, &mean);
    CalcStdDev(predicted + used, kEvaluationFuture, &StdDev, mean);
    return TRUE;
}

// Sums, over the entries of the chosen windows, the mean absolute error of the outputs: errors of
// 0.1 and 0.3 add 0.2. Flags 0x11 take the training and test windows; upper bounds are exclusive.
// A real sum is never negative, which sets the failure value apart.
template <class T>
T TSynaptorImp<T>::AnalysisError(TTrainingData<T>& data, int weightSet, int windowFlags, int group,
                                 int selected)
{
    InputGroup = group;
    m_nInputGroups = selected;
    const struct {
        int flag, lower, upper;
    } windows[] = {{kTrainWindowFlag, data.TrainLWB, data.TrainUPB},
                   {kTestWindowFlag, data.TestLWB, data.TestUPB},
                   {kEvalWindowFlag, data.EvalLWB, data.EvalUPB}};
    const int outputs = OutputNeurons;
    T sum = 0;
    for (const auto& w : windows) {
        if (!(windowFlags & w.flag)) continue;
        for (int e = w.lower; e < w.upper; ++e) {
            if (!PredictFrom(data, e, weightSet, true)) return T(kFailedAnalysis);
            T error = 0;
            for (int j = 0; j < outputs; ++j)
                error += std::fabs(m_pOutputVector[j] - m_TargetValues[j]);
            sum += error / T(outputs);
        }
    }
    return sum;
}

// Each result is the group's error minus the base error, so a positive one means the error was
// larger for that group. The results array needs one element per selected input. The data lock
// spans all the passes, keeping base and groups on the same data.
template <class T> BOOL TSynaptorImp<T>::AdvInputAnalysis(int weightSet, T* results, int windowFlags)
{
    CSingleLock lock(&m_ObjectLock, TRUE);
    if (!results) return FALSE;
    TTrainingData<T>* data = ReadyToPresent();
    if (!data) return FALSE;
    const int selected = CountSelectedInputs(*m_pInputSet);
    if (selected <= 0) return FALSE;
    CSingleLock dataLock(&data->GetDataLock(), TRUE);
    const T base = AnalysisError(*data, weightSet, windowFlags, -1, selected);
    for (int g = 0; g < selected; ++g)
        results[g] = AnalysisError(*data, weightSet, windowFlags, g, selected) - base;
    InputGroup = -1;
    return TRUE;
}

#define QX_RESULTS_MEMBERS(T)                                                                                \
    template BOOL TSynaptorImp<T>::GetResults(TPredSysNNResults&);                                           \
    template BOOL TSynaptorImp<T>::EvaluateNet(const T*, T*, int, int);                                      \
    template BOOL TSynaptorImp<T>::AdvInputAnalysis(int, T*, int);                                           \
    template void TSynaptorImp<T>::RefitResults();
// Instantiates the members for both value types; the helpers they call are instantiated along with
// them.
QX_RESULTS_MEMBERS(float)
QX_RESULTS_MEMBERS(double)
#undef QX_RESULTS_MEMBERS
