/*
 * Turns the price and volume arrays into the scaled input series the network signals read. Control
 * runs through one table, whose rows pair the fields an input needs with a builder that computes
 * it and, in most rows, scales it. BuildInputs walks that table in order, hands a builder a zeroed
 * series and a scaler record, and packs the successes without gaps, so a series index says nothing
 * about its row unless SeriesRow is consulted. The series must hold the bar count before a build;
 * BuildInputs calls AllocSeries itself when they are missing or too short.
 */
#include "servers/cuewright/GNInputs.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "foundation/analysis/IndicatorSupport.h"
#include "foundation/analysis/MathHelpers.h"
#include "foundation/analysis/MovingAverages.h"
#include "foundation/analysis/Volatility.h"
#include "foundation/base/NumberFormat.h"
#include "foundation/base/SafeArray.h"
#include "servers/cuewright/GNIndicators.h"

using indicator_support::TScratch;

namespace {

// The target of the scaled rows and the bounds of the position rows.
constexpr double kTarget = 0.9;
// kTarget in single precision, so that RangePosition stays in float throughout.
constexpr float kBound = 0.9f;
constexpr float kPositionLimit = 1.0f;
constexpr float kPercentBLimit = 2.0f;

// Borrowed views of the record's arrays for one build. A pointer is null when its field is
// missing, and a builder may read just the arrays its row's mask names, because BuildInputs checks
// no others.
struct TInputContext {
    const float* close;
    const float* open;
    const float* high;
    const float* low;
    const float* volume;
    int n;
};

using Stats = TSeriesStats<float>;

// ---- scaling -----------------------------------------------------------------------------------

double Reciprocal(double width)
{
    // A flat series has width 0; answering 0 keeps an infinite factor out of the scaler record.
    return width == 0 ? 0.0 : 1.0 / width;
}

// The scaling operation in mode 0 onto [low, high] over the whole series; a preset range skips
// the search.
void Scale(float* s, int n, Stats& st, double low, double high)
{
    st.ScaleData(s, n, 0, low, high);
}

void ScalePreset(float* s, int n, Stats& st, float a, float b, double low, double high)
{
    // Has to come before ScaleData, which takes the source range from the record and searches the
    // data when none is set.
    st.m_ValueRange.SetRange(a, b);
    st.ScaleData(s, n, 0, low, high);
}

// The linear map from the given source range onto [low, high] in place, recorded as the
// scaling operation records it.
void MapLinear(float* s, int n, Stats& st, float sourceMin, float sourceMax, double low, double high,
               BOOL clamp)
{
    // ScaleArrayToRange is not given the scaler, so the record is filled by hand; otherwise it
    // would keep its reset state and not describe the map applied here.
    st.m_ValueRange.SetRange(sourceMin, sourceMax);
    ScaleArrayToRange(s, n, low, high, sourceMin, sourceMax, TRUE, clamp);
    st.m_Method = 0;
    st.m_TargetRange.SetRange(low, high);
    st.m_TargetA = low;
    st.m_TargetB = high;
    st.m_TargetWidth = high - low;
    st.m_TargetRecip = Reciprocal(st.m_TargetWidth);
    st.m_SourceMin = sourceMin;
    st.m_SourceMax = sourceMax;
    // Widened before subtracting, so the width is not rounded to float.
    st.m_SourceWidth = static_cast<double>(sourceMax) - static_cast<double>(sourceMin);
    st.m_SourceRecip = Reciprocal(st.m_SourceWidth);
}

// The series' own range (no clipping) mapped onto [-0.9, 0.9] with clamping.
void ScaleDirect(float* s, int n, Stats& st)
{
    TRange<float> range;
    CalcDataRange(s, n, &range, FALSE);
    // The range's ends land on the targets: a series running from 0.5 to 2.5 takes 0.5 to -0.9,
    // 1.5 to 0 and 2.5 to 0.9.
    MapLinear(s, n, st, range.m_Min, range.m_Max, -kTarget, kTarget, TRUE);
}

// Assigning a default record drops what an earlier build left. The value range matters most, since
// DirectionalIndexRow treats a set range as a preset.
void ResetScaler(Stats& st)
{
    st = Stats();
    st.m_ComputeCentre = 1;
    st.m_Gain = 1.0;
    st.m_ValueRange.m_Scale = 1.0;
}

// ---- the rows ----------------------------------------------------------------------------------

using RowBuilder = BOOL (*)(const TInputContext& c, float* s, Stats& st);

// The first Lag bars have no earlier close to compare with, so they keep the zeros BuildInputs put
// there. The result is left unscaled and the scaler untouched.
template <int Lag> BOOL RateOfChange(const TInputContext& c, float* s, Stats&)
{
    return CalcRateOfChange<float>(c.close, c.n, s + Lag, c.n - Lag, Lag);
}

BOOL OpeningGap(const TInputContext& c, float* s, Stats&)
{
    // The gap belongs to the later bar: a close of 100 followed by an open of 102 puts 0.02 there.
    // Bar 0 keeps its 0.
    for (int i = 0; i + 1 < c.n; ++i)
        s[i + 1] = c.close[i] == 0 ? 0.0f : (c.open[i + 1] - c.close[i]) / c.close[i];
    return TRUE;
}

BOOL RangeVolatilityRow(const TInputContext& c, float* s, Stats& st)
{
    TScratch<float> column(c.n);
    if (!column.Data()) return FALSE;
    // With both lengths 5 there is a single column of n - 6 values, so n floats are room enough.
    // For n = 100 it answers 94, and the copy to s + 6 puts the last value on the last bar.
    const int m = CalcRangeVolatility(c.high, c.low, c.n, column.Data(), c.n, 5, 5);
    if (m < 1) return FALSE;
    std::copy_n(column.Data(), m, s + (c.n - m));
    // The column already lies on [0, 100], hence the preset. The six leading zeros are scaled with
    // the rest and end on -0.9.
    ScalePreset(s, c.n, st, 0.0f, 100.0f, -kTarget, kTarget);
    return TRUE;
}

BOOL DailyRange(const TInputContext& c, float* s, Stats&)
{
    for (int i = 0; i < c.n; ++i)
        s[i] = c.close[i] == 0 ? 0.0f : (c.high[i] - c.low[i]) / c.close[i];
    return TRUE;
}

// Where price lies within the bar's range, on [-0.9, 0.9] (-0.9 without a range), held to [-1, 1].
float RangePosition(float price, float low, float high)
{
    // With low 10 and high 12, a price of 11 gives 0.5 * 1.8 - 0.9 = 0 and a price of 12 gives
    // 0.9. A price of 13 would give 1.8 and is cut to 1.
    const float span = high - low;
    if (span == 0) return -kBound;
    return std::clamp((price - low) / span * (2 * kBound) - kBound, -kPositionLimit, kPositionLimit);
}

BOOL ClosePosition(const TInputContext& c, float* s, Stats&)
{
    for (int i = 0; i < c.n; ++i)
        s[i] = RangePosition(c.close[i], c.low[i], c.high[i]);
    return TRUE;
}

// Measures an open against the range of the bar before it, so the price can lie outside that range
// and reach the limits of -1 and 1.
BOOL OpeningPosition(const TInputContext& c, float* s, Stats&)
{
    for (int i = 0; i + 1 < c.n; ++i)
        s[i + 1] = RangePosition(c.open[i + 1], c.low[i], c.high[i]);
    return TRUE;
}

template <int P> BOOL VolumeRatio(const TInputContext& c, float* s, Stats& st)
{
    // The copy below reads P volumes, so a shorter series has to be refused first.
    if (c.n < P) return FALSE;
    TScratch<float> average(c.n);
    if (!average.Data()) return FALSE;
    // The first P bars stand in their own volume for the average, which makes a nonzero volume's
    // ratio 1. For P = 5 that is bars 0 to 4; the moving average supplies bar 5 onwards.
    std::copy_n(c.volume, P, average.Data());
    if (!CalcSimpleMovingAvg<float>(c.volume, c.n, average.Data() + P, c.n - P, P)) return FALSE;
    for (int i = 0; i < c.n; ++i)
        s[i] = average[i] == 0 ? c.volume[i] : c.volume[i] / average[i];
    ScaleDirect(s, c.n, st);
    return TRUE;
}

BOOL AccumulationLine(const TInputContext& c, float* s, Stats& st)
{
    if (!CalcAccumLogVolume(c.close, c.low, c.high, c.volume, c.n, s, 0.0f)) return FALSE;
    s[0] = 0;
    ScaleDirect(s, c.n, st);
    return TRUE;
}

BOOL AroonRow(const TInputContext& c, float* s, Stats& st)
{
    if (!CalcAroonOscillator<float>(c.close, c.n, s + 14, c.n - 14, 14)) return FALSE;
    ScalePreset(s, c.n, st, -100.0f, 100.0f, -1.0, 1.0);
    return TRUE;
}

// The average of 30 bars of a directional movement of 30 bars reads 61 bars before its first
// value: the last n - 61 bars have one.
constexpr int kAdxHistory = 61;

BOOL DirectionalIndexRow(const TInputContext& c, float* s, Stats& st)
{
    // The movement's first value falls on bar 32 and the 30 values from there end on bar 61, hence
    // the offset. For n = 200 the count is 139.
    const int count = c.n - kAdxHistory;
    if (!CalcAvgDirectionalIndex(c.close, c.low, c.high, c.n, s + kAdxHistory, count, 30, 30)) return FALSE;
    // Transforms the computed bars alone; the 61 leading zeros stay 0 but still take part in the
    // range search below.
    LogTransformValues(s + kAdxHistory, count, st.m_LogBase);
    // Read before MapLinear, which overwrites m_ValueRange.
    float lo = st.m_ValueRange.m_Min, hi = st.m_ValueRange.m_Max;
    if (st.m_ValueRange.IsUnset()) {
        TRange<float> range;
        CalcDataRange(s, c.n, &range, FALSE);
        lo = range.m_Min;
        hi = range.m_Max;
    } else {
        // Preset ends are in the units of the untransformed index, so they go through the same
        // logarithm as the data.
        lo = SafeLog(lo, st.m_LogBase);
        hi = SafeLog(hi, st.m_LogBase);
    }
    MapLinear(s, c.n, st, lo, hi, -kTarget, kTarget, FALSE);
    return TRUE;
}

BOOL PercentBRow(const TInputContext& c, float* s, Stats& st)
{
    if (!CalcPercentOfRange<float>(c.close, c.n, s + 40, c.n - 40, 20, 2.0)) return FALSE;
    // Cutting to [-2, 2] first makes the preset range below a true bound for the data.
    for (int i = 40; i < c.n; ++i)
        s[i] = std::clamp(s[i], -kPercentBLimit, kPercentBLimit);
    ScalePreset(s, c.n, st, -kPercentBLimit, kPercentBLimit, -1.0, 1.0);
    return TRUE;
}

BOOL BandWidthRow(const TInputContext& c, float* s, Stats& st)
{
    // Two periods of 20 bars must lie before the first output, hence the offset of 40.
    if (!CalcBandWidth(c.close, c.n, s + 40, c.n - 40, 20, 2.0)) return FALSE;
    ScaleDirect(s, c.n, st);
    return TRUE;
}

BOOL ChaikinRow(const TInputContext& c, float* s, Stats& st)
{
    if (!CalcChaikinVolatility<float>(c.low, c.high, c.n, s + 20, c.n - 20, 10, 10)) return FALSE;
    ScaleDirect(s, c.n, st);
    return TRUE;
}

BOOL DetrendedRow(const TInputContext& c, float* s, Stats& st)
{
    if (!CalcDetrendedPriceOsc<float>(c.close, c.n, s + 30, c.n - 30, 20)) return FALSE;
    Scale(s, c.n, st, -kTarget, kTarget);
    return TRUE;
}

// The directional movement of 30 bars reads 32 bars before its first value.
constexpr int kMovementHistory = 32;

BOOL MovementRow(const TInputContext& c, float* s, Stats& st)
{
    if (!CalcDirectionalMovement<float>(c.close, c.low, c.high, c.n, s + kMovementHistory,
                                        c.n - kMovementHistory, 30))
        return FALSE;
    Scale(s, c.n, st, -kTarget, kTarget);
    return TRUE;
}

BOOL EaseRow(const TInputContext& c, float* s, Stats& st)
{
    if (!CalcEaseOfMovement(c.low, c.high, c.volume, c.n, s + 15, c.n - 15, 14)) return FALSE;
    Scale(s, c.n, st, -kTarget, kTarget);
    return TRUE;
}

BOOL MacdLineRow(const TInputContext& c, float* s, Stats& st)
{
    if (!CalcMACDLine<float>(c.close, c.n, s + 26, c.n - 26, 26, 12)) return FALSE;
    Scale(s, c.n, st, -kTarget, kTarget);
    return TRUE;
}

BOOL MacdHistogramRow(const TInputContext& c, float* s, Stats& st)
{
    // The nine-bar signal average comes on top of the 26-bar line, so output starts at 26 + 9 =
    // 35.
    if (!CalcMACDHistogram<float>(c.close, c.n, s + 35, c.n - 35, 26, 12, 9)) return FALSE;
    Scale(s, c.n, st, -kTarget, kTarget);
    return TRUE;
}

BOOL MassIndexRow(const TInputContext& c, float* s, Stats& st)
{
    if (!CalcMassIndex<float>(c.low, c.high, c.n, s + 43, c.n - 43, 25, 9)) return FALSE;
    Scale(s, c.n, st, -kTarget, kTarget);
    return TRUE;
}

BOOL MomentumRow(const TInputContext& c, float* s, Stats& st)
{
    // Bar 20 is the first with a close 20 bars back; a close of 110 against 100 gives 10 before
    // scaling.
    if (!CalcMomentum(c.close, c.n, s + 20, c.n - 20, 20)) return FALSE;
    Scale(s, c.n, st, -kTarget, kTarget);
    return TRUE;
}

BOOL MoneyFlowRow(const TInputContext& c, float* s, Stats& st)
{
    if (!CalcMoneyFlowIndex<float>(c.high, c.low, c.close, c.volume, c.n, s + 20, c.n - 20, 20, FALSE))
        return FALSE;
    ScalePreset(s, c.n, st, 0.0f, 100.0f, -1.0, 1.0);
    return TRUE;
}

// A running line whose first value belongs to bar 0 but is not written.
template <BOOL (*Line)(const float*, const float*, int, float*, float), int Start>
BOOL VolumeLineFromBar1(const TInputContext& c, float* s, Stats& st)
{
    // Start is the value bar 1 continues from: 1 for the two volume indices, 0 for the trend line.
    // Bar 0 is overwritten before Scale, so its 0 is scaled with the rest.
    if (!Line(c.close, c.volume, c.n, s, static_cast<float>(Start))) return FALSE;
    s[0] = 0;
    Scale(s, c.n, st, -kTarget, kTarget);
    return TRUE;
}

BOOL OnBalanceRow(const TInputContext& c, float* s, Stats& st)
{
    if (!CalcOnBalanceLogVolume(c.close, c.volume, c.n, s, 0.0f)) return FALSE;
    Scale(s, c.n, st, -kTarget, kTarget);
    return TRUE;
}

BOOL RsiRow(const TInputContext& c, float* s, Stats& st)
{
    if (!CalcRSI<float>(c.close, c.n, s + 15, c.n - 15, 14)) return FALSE;
    ScalePreset(s, c.n, st, 0.0f, 100.0f, -1.0, 1.0);
    return TRUE;
}

BOOL StochasticRow(const TInputContext& c, float* s, Stats& st)
{
    if (!CalcStochasticOsc<float>(c.close, c.low, c.high, c.n, s + 13, c.n - 13, 10, 3)) return FALSE;
    Scale(s, c.n, st, -kTarget, kTarget);
    return TRUE;
}

constexpr WORD C = AVAILABLE_CLOSE, O = AVAILABLE_OPEN, H = AVAILABLE_HIGH, L = AVAILABLE_LOW,
               V = AVAILABLE_VOLUME;

// A table entry. The mask must name every array the builder reads, or the builder can be called
// with a null pointer.
struct TInputRow {
    // The fields the row reads.
    WORD fields;
    RowBuilder build;
};

// The rows in series order; row r is kRows[r - 1].
const TInputRow kRows[] = {
    {C, &RateOfChange<1>},
    {C, &RateOfChange<30>},
    {C, &RateOfChange<50>},
    {C | O, &OpeningGap},
    {H | L, &RangeVolatilityRow},
    {C | H | L, &DailyRange},
    {C | H | L, &ClosePosition},
    {H | L | O, &OpeningPosition},
    {V, &VolumeRatio<5>},
    {V, &VolumeRatio<10>},
    {V, &VolumeRatio<15>},
    {V, &VolumeRatio<30>},
    {C | L | H | V, &AccumulationLine},
    {C, &AroonRow},
    {C | L | H, &DirectionalIndexRow},
    {C, &PercentBRow},
    {C, &BandWidthRow},
    {L | H, &ChaikinRow},
    {C, &DetrendedRow},
    {C | L | H, &MovementRow},
    {L | H | V, &EaseRow},
    {C, &MacdLineRow},
    {C, &MacdHistogramRow},
    {L | H, &MassIndexRow},
    {C, &MomentumRow},
    {C | L | H | V, &MoneyFlowRow},
    {C | V, &VolumeLineFromBar1<CalcNegativeVolumeIndex, 1>},
    {C | V, &OnBalanceRow},
    {C | V, &VolumeLineFromBar1<CalcPositiveVolumeIndex, 1>},
    {C | V, &VolumeLineFromBar1<CalcPriceVolumeLogTrend, 0>},
    {C, &RsiRow},
    {C | L | H, &StochasticRow},
};
// The row loop indexes the table up to kTradeSysDataMaxInputs, so table and constant have to
// change together.
static_assert(std::size(kRows) == kTradeSysDataMaxInputs);

WORD PresentFields(const TTradeSysDataGN<float>& d)
{
    WORD fields = 0;
    if (d.ClosePrices) fields |= C;
    if (d.OpenPrices) fields |= O;
    if (d.HighPrices) fields |= H;
    if (d.LowPrices) fields |= L;
    if (d.Volumes) fields |= V;
    return fields;
}

} // namespace

// Looks at fields alone, not at history or InputCount. A record with just closes allows 11 rows,
// which is an upper bound for what BuildInputs can build from it.
int CTradeSysDataGNInputs::CountAvailableInputs() const
{
    const WORD present = PresentFields(*this);
    int count = 0;
    for (const TInputRow& row : kRows)
        if ((row.fields & present) == row.fields) ++count;
    return count;
}

// A row dropped for too short a history, or cut off by InputCount, also makes the counts differ,
// even when the fields are unchanged.
int CTradeSysDataGNInputs::InputCountChanged() const
{
    return CountAvailableInputs() != BuiltInputCount ? 1 : 0;
}

BOOL CTradeSysDataGNInputs::AllocSeries(int maxSeries, int entries, BOOL reset)
{
    const int count = std::clamp(maxSeries, 0, kTradeSysDataMaxInputs);
    const int wanted = std::max(entries == -1 ? BarCount : entries, 0);
    // Asking for 500 bars allocates 600 entries, so growth up to 600 bars keeps the arrays and 601
    // replaces them. Replacing discards the old contents, whatever reset says.
    if (!InputSeries[0] || wanted > OutputCount || count > InputCount) {
        Clear();
        // Bounds the size so that neither the spare entries nor the threefold cache length
        // overflows an int.
        if (wanted > (INT32_MAX / kNetworkCacheWidth) - kInputSeriesSpare) return FALSE;
        const int capacity = wanted + kInputSeriesSpare;
        bool ok =
            SafeAllocArray(Outputs, kNetworkCacheWidth * capacity) && SafeAllocArray(OutputDone, capacity);
        for (int k = 0; ok && k < count; ++k)
            ok = SafeAllocArray(InputSeries[k], capacity);
        // The loop stops at the first failed allocation; Clear then releases the arrays already
        // obtained.
        if (!ok) {
            Clear();
            return FALSE;
        }
        OutputCount = capacity;
    } else if (reset == 1) {
        // Zeroes the whole capacity, spare entries included. Outputs keeps its values; its
        // OutputDone entries are zeroed instead.
        for (float* series : InputSeries)
            if (series) std::fill_n(series, OutputCount, 0.0f);
        std::fill_n(OutputDone, OutputCount, 0);
    }
    InputCount = count;
    return TRUE;
}

int CTradeSysDataGNInputs::BuildInputs(TSeriesStats<float>* scalers)
{
    const int n = BarCount;
    if ((InputCount == 0 || OutputCount < n || !InputSeries[0]) && !AllocSeries()) return BuiltInputCount;
    // Covers the full 32 entries, so those past the built count do not keep a former build's rows
    // or scalers.
    for (int k = 0; k < kTradeSysDataMaxInputs; ++k) {
        if (scalers) ResetScaler(scalers[k]);
        SeriesRow[k] = 0;
    }
    const WORD present = PresentFields(*this);
    const TInputContext context{ClosePrices, OpenPrices, HighPrices, LowPrices, Volumes, n};
    int k = 0;
    Stats unused;
    // r walks the table while k counts built series and moves on success alone. With just closes
    // and volumes and enough history, rows 4 to 8 are skipped and SeriesRow[3] becomes 9.
    for (int r = 0; r < kTradeSysDataMaxInputs && k < InputCount && n > 0; ++r) {
        const TInputRow& row = kRows[r];
        if ((row.fields & present) != row.fields) continue;
        float* series = InputSeries[k];
        // Builders write from their first computable bar and rely on these zeros for the bars
        // before it.
        std::fill_n(series, OutputCount, 0.0f);
        // Without caller records one local scaler serves the rows in turn, reset before each so
        // that a preset range does not leak into the next row.
        Stats& stats = scalers ? scalers[k] : (ResetScaler(unused), unused);
        if (!row.build(context, series, stats)) {
            // A builder can fail after writing part of its output. k stays put, so the next row
            // takes over this series and scaler.
            std::fill_n(series, OutputCount, 0.0f);
            if (scalers) ResetScaler(stats);
            continue;
        }
        SeriesRow[k++] = r + 1;
    }
    BuiltInputCount = k;
    return k;
}
