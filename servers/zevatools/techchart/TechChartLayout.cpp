// The technical chart tool's layout and scale rules.
#include "servers/zevatools/techchart/TechChartLayout.h"

#include <algorithm>
#include <cmath>

#include "foundation/analysis/SeriesStats.h"

namespace {

// TechChartPriceRange reads the first m - period / 2 values of an average of this type: with 100
// bars and a period of 20 it reads 90 and leaves the last 10 out of the scale.
constexpr int kCentredAverage = 6;

// How an oscillator widens the overlay range.
enum class eOverlay { Own, Macd, Fixed, Widened };

// low and high count for the Fixed kind alone; rows of the other kinds hold 0 there.
struct TOverlayRule {
    int line;
    eOverlay kind;
    double low, high;
};

// Holds the same lines in the same order as kTechChartOverlayLines, so an oscillator added to one
// belongs in the other too.
const TOverlayRule kOverlayRules[] = {
    {kLineAroon, eOverlay::Fixed, -100, 100},   {kLineAvgTrueRange, eOverlay::Own, 0, 0},
    {kLineChaikin, eOverlay::Fixed, -100, 100}, {kLineDaysRange, eOverlay::Widened, 0, 0},
    {kLineMACD, eOverlay::Macd, 0, 0},          {kLineMACDH, eOverlay::Macd, 0, 0},
    {kLineMassIndex, eOverlay::Fixed, 20, 30},  {kLineMoneyFlowIndex, eOverlay::Fixed, 0, 100},
    {kLineRSI, eOverlay::Fixed, 0, 100},        {kLineStochastic, eOverlay::Fixed, -100, 100},
};

} // namespace

const int kTechChartOverlayLines[] = {
    kLineAroon,     kLineAvgTrueRange,   kLineChaikin, kLineDaysRange,  kLineMACD, kLineMACDH,
    kLineMassIndex, kLineMoneyFlowIndex, kLineRSI,     kLineStochastic, -1};

bool TechChartLineShown(const TTechChartState& s, int line)
{
    // Indexed by line number, so the order has to follow the kLine constants. Both bands share one
    // selection position, and the -1 entries stand for the two lines that have switches of their
    // own and return before the lookup.
    static constexpr int kPositions[kTechLineCount] = {kTechMA1,
                                                       kTechMA2,
                                                       -1,
                                                       kTechAroon,
                                                       kTechAvgTrueRange,
                                                       kTechBollinger,
                                                       kTechBollinger,
                                                       kTechChaikin,
                                                       -1,
                                                       kTechMACD,
                                                       kTechMACDH,
                                                       kTechMassIndex,
                                                       kTechMedianPrice,
                                                       kTechMoneyFlowIndex,
                                                       kTechRSI,
                                                       kTechStochastic,
                                                       kTechZigZag};
    if (line == kLineMA3) return s.ShowMA3 == 1;
    if (line == kLineDaysRange) return s.ShowDaysRange == 1;
    // The bounds are tested before the lookup, so the closing -1 of kTechChartOverlayLines counts
    // as not shown instead of indexing the table.
    return line >= 0 && line < kTechLineCount && s.Settings.IsSelected(kPositions[line]);
}

TTechChartPanes TechChartSplitPanes(const RECT& plot, bool volume)
{
    TTechChartPanes p;
    p.Price = plot;
    if (!volume) {
        // A rectangle of zero height on the plot's bottom edge, which keeps the plot's left and
        // right.
        p.Volume = RECT{plot.left, plot.bottom, plot.right, plot.bottom};
        return p;
    }
    const int h = plot.bottom - plot.top;
    const int quarter = static_cast<int>(0.25 * h);
    const int g = h - quarter;
    // For a plot from 0 to 400, quarter is 100 and g is 300, so the price pane ends at 300 - (4 +
    // 5) = 291. The volume pane starts at 300 + 5 + 5 = 310, which leaves 19 pixels between them.
    p.Price.bottom = plot.top + g - (g / 72 + 5);
    p.Volume = plot;
    p.Volume.top = static_cast<int>(plot.bottom - 0.25 * h) + h / 72 + 5;
    return p;
}

void TechChartPadRange(double low, double high, double* min, double* max)
{
    double t = (high - low) * 0.025;
    // A flat series has no span to take a share of: at 40 the padding is 1 and the range 39 to 41.
    // A flat series at 0 stays 0 to 0.
    if (t == 0) t = high * 0.025;
    *min = low - t;
    *max = high + t;
}

int TechChartPriceDivisions(int paneHeight)
{
    // One division per 25 pixels, multiplied before dividing so that integer division loses
    // little: 275 pixels give 11. Panes lower than 150 pixels get the minimum of 5.
    return std::max(5, paneHeight * 11 / 275);
}

int TechChartVolumeDivisions(int pricePaneHeight)
{
    // One division per 55 pixels of the price pane, not of the volume pane: 275 pixels give 5, and
    // less than 220 gives the minimum of 3.
    return std::max(3, pricePaneHeight * 5 / 275);
}

int TechChartTimeLabelCount(int plotWidth, int labelWidth, int bars)
{
    int labels = labelWidth > 0 ? plotWidth / (2 * labelWidth) : 0;
    // Gives the label count the parity of the bar count: 800 pixels with labels of 50 give 8, and
    // 63 bars turn that into 7. From 0 it steps up, so the count can't go negative.
    if ((bars - labels) % 2 != 0) labels = labels > 0 ? labels - 1 : labels + 1;
    // The minimum of 5 comes after the parity step and can undo it: 2 labels over 20 bars become
    // 5. With fewer bars than labels, each bar gets one.
    if (bars < std::max(labels, 5)) return bars;
    return std::max(labels, 5);
}

void TechChartPriceRange(const TTechChartState& s, int m, bool hasBarSeries, double* min, double* max,
                         const TTechChartValues& extra)
{
    const bool lineType = s.GraphType == 0;
    bool any = false;
    double low = 0, high = 0;
    // The first line with values sets the range instead of widening 0 to 0; otherwise prices from
    // 40 to 50 would be scaled from 0. A line without a minimum and maximum changes nothing.
    const auto widen = [&](const TGraphLine<double>& line, int count) {
        double a = 0, b = 0;
        if (!TechChartLineMinMax(line, count, &a, &b)) return;
        low = any ? std::min(low, a) : a;
        high = any ? std::max(high, b) : b;
        any = true;
    };
    const TTupleInfo<double>& t = s.Settings;
    const bool closeShown = t.IsSelected(IND_CLOSE);
    if (closeShown) widen(s.CloseLine, m);
    // Bar types draw from open, high and low, so these three widen the range even when they aren't
    // selected themselves. A line chart takes just those that are selected and not missing.
    const bool barSeries = !lineType && closeShown && hasBarSeries;
    const struct {
        int position;
        const TGraphLine<double>& line;
    } raw[] = {{IND_OPEN, s.OpenLine}, {IND_HIGH, s.HighLine}, {IND_LOW, s.LowLine}};
    for (const auto& r : raw)
        if ((lineType && t.IsSelected(r.position) && !s.Failed.IsSelected(r.position)) || barSeries)
            widen(r.line, m);
    const struct {
        int line, type, period;
    } averages[] = {{kLineMA1, t.MA1Type, t.MA1Period},
                    {kLineMA2, t.MA2Type, t.MA2Period},
                    {kLineMA3, s.MA3Type, s.MA3Period}};
    for (const auto& a : averages)
        if (TechChartLineShown(s, a.line))
            widen(s.Lines[a.line], a.type == kCentredAverage ? m - a.period / 2 : m);
    // These lines are in price units and share the price scale; the oscillators get theirs from
    // TechChartOverlayRange.
    for (int line : {kLineUpperBand, kLineLowerBand, kLineMedianPrice, kLineZigZag})
        if (TechChartLineShown(s, line)) widen(s.Lines[line], m);
    for (const auto& [values, count] : extra)
        for (int i = 0; i < count; ++i) {
            low = any ? std::min(low, values[i]) : values[i];
            high = any ? std::max(high, values[i]) : values[i];
            any = true;
        }
    if (!any) {
        *min = *max = 0;
        return;
    }
    TechChartPadRange(low, high, min, max);
}

bool TechChartOverlayShown(const TTechChartState& s)
{
    // Asks for the switches alone, so an oscillator that is shown but has no values still counts.
    for (const TOverlayRule& r : kOverlayRules)
        if (TechChartLineShown(s, r.line)) return true;
    return false;
}

void TechChartOverlayRange(const TTechChartState& s, int m, double* min, double* max, bool* daysOnly)
{
    bool any = false;
    int shown = 0;
    double low = 0, high = 0;
    for (const TOverlayRule& r : kOverlayRules) {
        if (!TechChartLineShown(s, r.line)) continue;
        // Counted before the values are looked at, so daysOnly follows the switches even when a
        // line has no values.
        ++shown;
        double a = 0, b = 0;
        if (!TechChartLineMinMax(s.Lines[r.line], m, &a, &b)) continue;
        switch (r.kind) {
        case eOverlay::Macd:
            // Moves each end outward by a tenth of itself, whichever its sign: a low of -2 becomes
            // -2.2 and a low of 2 becomes 1.8; a high of 3 becomes 3.3 and a high of -3 becomes
            // -2.7.
            a *= a < 0 ? 1.1 : 0.9;
            b *= b > 0 ? 1.1 : 0.9;
            break;
        case eOverlay::Fixed:
            // The fixed scale is a minimum extent: an RSI between 30 and 70 gives 0 to 100, while
            // a Mass Index down to 18 stretches 20 to 30 into 18 to 30.
            a = std::min(a, r.low);
            b = std::max(b, r.high);
            break;
        case eOverlay::Widened: {
            // Both ends move by a tenth of the original high, hence the variable: 20 to 80 becomes
            // 12 to 88.
            const double widen = 0.1 * b;
            a -= widen;
            b += widen;
            break;
        }
        case eOverlay::Own: break;
        }
        // One scale serves all the shown oscillators: an RSI at 0 to 100 with a MACD at -2.2 to
        // 3.3 gives -2.2 to 100.
        low = any ? std::min(low, a) : a;
        high = any ? std::max(high, b) : b;
        any = true;
    }
    *min = any ? low : 0;
    *max = any ? high : 0;
    if (daysOnly) *daysOnly = shown == 1 && s.ShowDaysRange == 1;
}

void TechChartVolumeRange(const double* volume, int n, double* min, double* max)
{
    *min = *max = 0;
    if (!volume || n < 1) return;
    double low = volume[0], high = volume[0];
    for (int i = 1; i < n; ++i) {
        low = std::min(low, volume[i]);
        high = std::max(high, volume[i]);
    }
    double mean = 0, variance = 0;
    if (!CalcMean(volume, n, &mean)) mean = 0;
    if (!CalcVariance(volume, n, &variance, mean)) variance = 0;
    // Keeps one spike from flattening the other bars: with a mean of 1000 and a deviation of 200,
    // a volume of 9000 is cut to 1500. A variance below 0 is raised to 0 before the root, which
    // would otherwise give NaN.
    high = std::min(high, mean + 2.5 * std::sqrt(std::max(variance, 0.0)));
    if (high > 100000) {
        low = std::trunc(low);
        // A high of 1234567.8 becomes 1234567 and then 1334567, which leaves headroom above the
        // tallest bar.
        high = std::trunc(high);
        if (high != 0) high += 100000;
    }
    *min = low;
    *max = high;
}

bool TechChartGenuineOpen(const double* open, const double* close, int n, bool intraday)
{
    if (!open || !close) return false;
    if (!intraday) return true;
    // The comparison is exact, and one differing bar is enough. Intraday data without bars returns
    // false.
    for (int i = 0; i < std::min(25, n); ++i)
        if (open[i] != close[i]) return true;
    return false;
}
