// The tech chart's indicator lines: all 17 computed after every load over the loaded series, the
// failed ones hidden and flagged, and the price-scale ones put on the percent scale when asked.
#include <algorithm>

#include "foundation/analysis/MovingAverages.h"
#include "foundation/analysis/SeriesHelpers.h"
#include "foundation/analysis/SeriesStats.h"
#include "foundation/analysis/Volatility.h"
#include "foundation/analysis/ZigZag.h"
#include "graphs/AdvGraphTechChartWnd.h"
#include "graphs/TechChartIndicators.h"

namespace {

// The Day's % range needs no bar before the first output.
constexpr int kDaysRangeMargin = 1;
// The mass index takes these two fixed periods rather than values from the settings.
constexpr int kMassIndexSum = 25;
constexpr int kMassIndexSmoothing = 9;

} // namespace

void CAdvGraphTechChartWnd::ResizeIndicatorLines(int n)
{
    // The upper band has no colour of its own. It takes the lower band's before the loop, because
    // SetSize is given the line's current colour.
    m_State.Lines[kLineUpperBand].m_crColor = m_State.Lines[kLineLowerBand].m_crColor;
    for (TGraphLine<double>& line : m_State.Lines)
        line.SetSize(nullptr, n, line.m_crColor);
}

int CAdvGraphTechChartWnd::CalculateIndicators(int m)
{
    ++m_nCalculations;
    // FALSE puts the median price line on plain percent change, without the offset from the first
    // close that the other price lines get.
    return CalcTechChartIndicators(m_State, m_pClose, m_pHigh, m_pLow, m_pVolume, m_nEntries, m, FALSE);
}

BOOL CalcTechChartIndicators(TTechChartSettings& s, const double* close, const double* high,
                             const double* low, const double* volume, int entries, int m,
                             BOOL offsetMedianPrice)
{
    // Borrowed pointers into the lines' buffers, valid for this call only. The lines must already
    // have been sized for m values, as ResizeIndicatorLines does.
    double* out[kTechLineCount];
    for (int i = 0; i < kTechLineCount; ++i)
        out[i] = s.Lines[i].m_pValues;
    TTechChartCalc calc;
    calc.Close = close;
    calc.High = high;
    calc.Low = low;
    calc.Volume = volume;
    calc.Entries = entries;
    // The settings and flags go in by address, so an indicator that fails is hidden in the
    // caller's own state; the third average's period and type are only read and go by value.
    calc.Settings = &s.Settings;
    calc.Failed = &s.Failed;
    calc.MA3Period = s.MA3Period;
    calc.MA3Type = s.MA3Type;
    calc.ShowMA3 = &s.ShowMA3;
    calc.MA3Failed = &s.MA3Failed;
    calc.ShowDaysRange = &s.ShowDaysRange;
    calc.DaysRangeFailed = &s.DaysRangeFailed;
    calc.Lines = out;
    calc.Scaling = s.GraphScaling;
    calc.OffsetMedianPrice = offsetMedianPrice;
    return CalcTechChartIndicators(calc, m);
}

BOOL TechChartLineMinMax(const TGraphLine<double>& line, int count, double* low, double* high)
{
    // The smaller count wins, so a request for 200 values from a line of 150 scans 150. On FALSE,
    // low and high are left untouched.
    const int n = std::min(count, line.m_nCount);
    if (!line.m_pValues || n < 1) return FALSE;
    *low = *high = line.m_pValues[0];
    for (int i = 1; i < n; ++i) {
        *low = std::min(*low, line.m_pValues[i]);
        *high = std::max(*high, line.m_pValues[i]);
    }
    return TRUE;
}

void ConvertLineToPercent(double* values, int m, double base)
{
    if (!values || m <= 0) return;
    // Taken before the conversion overwrites values[0]. With a base of 50 and a first value of 55
    // the offset is 10 points, which is then added to every converted value, so lines keep their
    // distance from the common base. A base of zero or less gives no offset and avoids the
    // division.
    const double offset = base <= 0 ? 0 : (values[0] - base) / base * 100.0;
    ConvertToPercentChange(values, m, nullptr, m, kNoPercentBase);
    for (int i = 0; i < m; ++i)
        values[i] += offset;
}

BOOL CalcTechChartIndicators(const TTechChartCalc& c, int m)
{
    TTupleInfo<double>& s = *c.Settings;
    // Flags of an earlier run are cleared first; the two failure flags kept outside this block are
    // overwritten by recordMember.
    c.Failed->ResetToDefaults();
    const int n = c.Entries;
    const double* close = c.Close;
    const double* high = c.High;
    const double* low = c.Low;
    const double* volume = c.Volume;
    double* const* out = c.Lines;

    // The outcome of one routine: its flag, and a shown indicator hidden when it failed.
    const auto record = [&](BOOL ok, int position) {
        // Success never switches an indicator on: a selection of 1 stays 1 or drops to 0, and one
        // that is 0 stays 0.
        c.Failed->Selection[position] = ok ? 0 : 1;
        if (s.Selection[position] == 1) s.Selection[position] = ok ? 1 : 0;
    };
    // Does the same for the two indicators whose flags lie outside the settings block. Either
    // pointer may be null.
    const auto recordMember = [](BOOL ok, int* insufficient, int* show) {
        if (insufficient) *insufficient = ok ? 0 : 1;
        if (show && *show == 1) *show = ok ? 1 : 0;
    };

    // The routines run for hidden indicators too, so the failure flags also tell which of those
    // lack data.
    record(CalcMovingAvg<double>(close, n, out[kLineMA1], m, s.MA1Period, static_cast<unsigned>(s.MA1Type)),
           kTechMA1);
    record(CalcMovingAvg<double>(close, n, out[kLineMA2], m, s.MA2Period, static_cast<unsigned>(s.MA2Type)),
           kTechMA2);
    recordMember(
        CalcMovingAvg<double>(close, n, out[kLineMA3], m, c.MA3Period, static_cast<unsigned>(c.MA3Type)),
        c.MA3Failed, c.ShowMA3);
    record(CalcAroonOscillator<double>(close, n, out[kLineAroon], m, s.AroonPeriod), kTechAroon);
    record(CalcAvgTrueRange<double>(close, low, high, n, out[kLineAvgTrueRange], m, s.AtrPeriod),
           kTechAvgTrueRange);
    // One call fills both bands, so they share a single flag and are shown or hidden together.
    record(CalcBollingerBands<double>(close, n, out[kLineUpperBand], out[kLineLowerBand], m, s.BBPeriod,
                                      s.BollingerOffset),
           kTechBollinger);
    record(
        CalcChaikinVolatility<double>(low, high, n, out[kLineChaikin], m, s.ChaikinPeriod1, s.ChaikinPeriod2),
        kTechChaikin);
    // The pointer test short-circuits the call, so a missing price series counts as a failed
    // indicator.
    recordMember(
        ArePointersValid(3, close, low, high) &&
            CalcSignedRangeRatio(close, low, high, n, out[kLineDaysRange], m, kDaysRangeMargin, 100.0),
        c.DaysRangeFailed, c.ShowDaysRange);
    record(CalcMACDLine<double>(close, n, out[kLineMACD], m, s.MacdPeriod1, s.MacdPeriod2), kTechMACD);
    record(CalcMACDHistogram<double>(close, n, out[kLineMACDH], m, s.MacdhPeriod1, s.MacdhPeriod2,
                                     s.MacdhTriggerPeriod),
           kTechMACDH);
    record(CalcMassIndex<double>(low, high, n, out[kLineMassIndex], m, kMassIndexSum, kMassIndexSmoothing),
           kTechMassIndex);
    record(ArePointersValid(2, high, low) && CalcMidpointSeries(high, low, n, out[kLineMedianPrice], m),
           kTechMedianPrice);
    record(CalcMoneyFlowIndex<double>(high, low, close, volume, n, out[kLineMoneyFlowIndex], m, s.MfiPeriod,
                                      FALSE),
           kTechMoneyFlowIndex);
    record(CalcRSI<double>(close, n, out[kLineRSI], m, s.RsiPeriod), kTechRSI);
    record(CalcStochasticOsc<double>(close, low, high, n, out[kLineStochastic], m, s.StochasticPeriod2,
                                     s.StochasticPeriod1),
           kTechStochastic);
    const BOOL zigZag = CalcZigZag<double>(close, n, out[kLineZigZag], m, s.ZigZagThreshold);
    record(zigZag, kTechZigZag);

    // Scaling 2 is the percent scale. The conversion comes after the calculations because it
    // overwrites the lines in place; the oscillators keep their own units.
    if (c.Scaling == 2 && close && m > 0) {
        // The close at the first output bar is the common base: 250 entries and 200 outputs give
        // close[50]. This requires m to be no larger than n.
        const double c0 = close[n - m];
        for (int line : {kLineMA1, kLineMA2, kLineMA3, kLineUpperBand, kLineLowerBand, kLineZigZag})
            ConvertLineToPercent(out[line], m, c0);
        if (c.OffsetMedianPrice)
            ConvertLineToPercent(out[kLineMedianPrice], m, c0);
        else if (out[kLineMedianPrice])
            ConvertToPercentChange(out[kLineMedianPrice], m, nullptr, m, kNoPercentBase);
    }
    // Only the zigzag's outcome is returned; the other results must be read from the failure
    // flags.
    return zigZag;
}
