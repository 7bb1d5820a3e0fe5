/*
 * Decides which columns can be shown, computes the series behind the derived ones, handles their
 * order and writes the cell texts. The logical column number ties these together: it indexes the
 * column table, selects the series and is what the orders hold. Compute and ShownTickerbookColumns
 * both ask IsTickerbookColumnShown, so with equal arguments they agree on the columns.
 * TickerbookCellText then reads a price array or a computed series at the same bar index, so
 * Compute has to run again whenever the bars or settings change.
 */
#include "servers/zevaviews/TickerbookListModel.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

#include "foundation/analysis/MathHelpers.h"
#include "foundation/analysis/MovingAverages.h"
#include "foundation/analysis/Volatility.h"
#include "foundation/base/NumberFormat.h"
#include "foundation/base/StringHelpers.h"
#include "foundation/time/TimeEx.h"

namespace {

// Indexed by logical column, so the rows must keep the order of the column constants; stored
// orders and widths also refer to these positions. The second header is the one for adjusted
// prices. A bit of -1 marks a column the indicator selection does not govern, which
// IsTickerbookColumnShown has to handle before it uses the bit.
constexpr TTickerbookColumn kTickerbookColumnTable[kTickerbookColumns] = {
    {"Date", "Date", -1, 70, true},
    {"Time", "Time", -1, 70, false},
    {"Close", "Close*", -1, 60, false},
    {"Open", "Open*", IND_OPEN, 60, false},
    {"High", "High*", IND_HIGH, 60, false},
    {"Low", "Low*", IND_LOW, 60, false},
    {"Volume", "Volume", IND_VOLUME, 85, false},
    {"Price Change", "Price Change", -1, 60, false},
    {"Percent Change", "Percent Change", -1, 60, false},
    {"Base MA", "Base MA", -1, 60, false},
    {"Accum/Dist", "Accum/Dist", 1, 60, false},
    {"Avg True Range", "Avg True Range", 11, 60, false},
    {"Bollinger Bands %B", "Bollinger Bands %B", 13, 60, false},
    {"Chaikins Volatility", "Chaikins Volatility", 19, 60, false},
    {"DM Osc", "DM Osc", 27, 60, false},
    {"MA Osc", "MA Osc", 46, 60, false},
    {"MA 2", "MA 2", 44, 60, false},
    {"MA 3", "MA 3", 45, 60, false},
    {"MACDH", "MACDH", 48, 60, false},
    {"Mass Index", "Mass Index", 49, 60, false},
    {"Money Flow", "Money Flow", 55, 60, false},
    {"PVT", "PVT", 76, 60, false},
    {"RSI", "RSI", 81, 60, false},
    {"Std Dev", "Std Dev", 85, 60, false},
    {"Stoch Osc", "Stoch Osc", 89, 60, false},
};

// The order the columns go into the list: Base MA before the two changes.
constexpr int kColumnInsertOrder[kTickerbookColumns] = {0,  1,  2,  3,  4,  5,  6,  9,  7,  8,  10, 11, 12,
                                                        13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};

// A null pointer counts as a missing array. The result is compared with the arrays a column needs.
WORD AvailablePriceArrays(const TPriceBars& bars)
{
    WORD mask = 0;
    if (bars.close) mask |= AVAILABLE_CLOSE;
    if (bars.open) mask |= AVAILABLE_OPEN;
    if (bars.high) mask |= AVAILABLE_HIGH;
    if (bars.low) mask |= AVAILABLE_LOW;
    if (bars.volume) mask |= AVAILABLE_VOLUME;
    return mask;
}

// The leading bars a moving average of the type leaves beside its period.
int MovingAvgLead(int type)
{
    if (type == kMovingAvgTriangular) return 2;
    if (type == kMovingAvgVariable) return 12;
    return 0;
}

// Fills values first .. n-1 of out with the routine's outputs; nothing when none fit.
template <class F> void FillSeriesFrom(std::vector<float>& out, int first, F&& routine)
{
    // The routine's first output belongs to bar `first`. With 100 bars and a first of 15 it is
    // asked for 85 values, which land in bars 15 to 99.
    const int n = static_cast<int>(out.size());
    const int count = n - first;
    // Too few bars leave the zeros the caller put there. A negative start, possible with a stored
    // period, would point before the data.
    if (first < 0 || count <= 0) return;
    // A routine that fails may have written part of its output, so all of that range goes back to
    // 0.
    if (!routine(n, out.data() + first, count)) std::fill(out.begin() + first, out.end(), 0.0f);
}

// The value the float stands for (its shortest decimal form): a stored 12345.67 is written as
// 12345.6700, not as the 12345.6699 of its binary value.
double FloatAsDecimal(float value)
{
    char text[32];
    // Without a precision, to_chars gives the shortest text that reads back as the same float. It
    // writes no terminator, so one byte is held back for it.
    const auto written = std::to_chars(text, text + sizeof(text) - 1, value);
    // Falls back to the plain conversion if the text could not be written.
    if (written.ec != std::errc()) return static_cast<double>(value);
    *written.ptr = '\0';
    return std::strtod(text, nullptr);
}

CString TickerbookPriceText(float value, const TTickerbookFormat& f, bool allowLarge)
{
    // Tested before the fraction form, so a security with large numbers is written with separators
    // even when fractions are on.
    if (allowLarge && f.largeNumbers) return FormatDoubleWithCommas(FloatAsDecimal(value), f.decimals, FALSE);
    CString text;
    if (f.fraction) {
        FormatPriceFraction(value, f.fractionMode, f.fractionDecimals, text);
        return text;
    }
    // The star takes the number of decimals from the argument list: 12.5 with 4 decimals gives
    // "12.5000".
    text.Format("%0.*f", f.decimals, FloatAsDecimal(value));
    return text;
}

// Ignores both the large-number and the fraction setting; only the decimals count.
CString TickerbookPlainText(float value, const TTickerbookFormat& f)
{
    CString text;
    text.Format("%0.*f", f.decimals, FloatAsDecimal(value));
    return text;
}

} // namespace

const TTickerbookColumn& GetTickerbookColumn(int logical)
{
    // A number out of range gives the nearest end of the table: -1 the date column, 30 the last
    // one.
    return kTickerbookColumnTable[std::clamp(logical, 0, kTickerbookColumns - 1)];
}

int LogicalColumnOf(const CString& header)
{
    // Either header matches, so the lookup works whether or not prices are adjusted: "Close" and
    // "Close*" both give 2.
    for (int i = 0; i < kTickerbookColumns; ++i)
        if (header == kTickerbookColumnTable[i].header || header == kTickerbookColumnTable[i].adjustedHeader)
            return i;
    return kUnknownColumn;
}

// A column needs its data and, except for date, time and close, also a choice of the user. Compute
// relies on this test to skip columns whose arrays are missing.
bool IsTickerbookColumnShown(int logical, const TIndicatorSettings& settings, const TPriceBars& bars,
                             const TAdditionalColumns& additional)
{
    const WORD available = AvailablePriceArrays(bars);
    // True only when all the arrays in the mask are there, not just some of them.
    auto has = [&](WORD needed) { return (available & needed) == needed; };
    switch (logical) {
    case kColDate: return bars.dates != nullptr;
    case kColTime: return bars.times != nullptr;
    case kColClose: return bars.close != nullptr;
    case kColPriceChange: return additional.priceChange && has(AVAILABLE_CLOSE);
    case kColPercentChange: return additional.percentChange && has(AVAILABLE_CLOSE);
    case kColBaseMA: return additional.baseMA && has(AVAILABLE_CLOSE);
    default: break;
    }
    // Checked before the table is indexed.
    if (logical < 0 || logical >= kTickerbookColumns) return false;
    const int bit = kTickerbookColumnTable[logical].bit;
    // A selected indicator stays hidden while one of the arrays it needs is missing.
    return settings.IsSelected(bit) && has(GetIndicatorDataMask(bit));
}

std::vector<int> ShownTickerbookColumns(const TIndicatorSettings& settings, const TPriceBars& bars,
                                        const TAdditionalColumns& additional)
{
    // The position in the result becomes the list column number. With dates, closes and all three
    // additional columns but nothing selected, it is {0, 2, 9, 7, 8}.
    std::vector<int> shown;
    for (int logical : kColumnInsertOrder)
        if (IsTickerbookColumnShown(logical, settings, bars, additional)) shown.push_back(logical);
    return shown;
}

void CTickerbookSeries::Clear()
{
    // Swapping with an empty vector gives the memory back, which clear() need not do.
    for (std::vector<float>& s : m_Series)
        std::vector<float>().swap(s);
}

// The pointer holds until the next Compute or Clear. Null means that the column is not a computed
// one or has no series now.
const float* CTickerbookSeries::Get(int logical) const
{
    if (logical < kFirstComputedColumn || logical >= kTickerbookColumns) return nullptr;
    const std::vector<float>& s = m_Series[static_cast<size_t>(logical - kFirstComputedColumn)];
    return s.empty() ? nullptr : s.data();
}

void CTickerbookSeries::Compute(const TPriceBars& bars, const TIndicatorSettings& st,
                                const TAdditionalColumns& additional)
{
    // Comes first, so columns no longer shown lose their old series, and with no bars everything
    // stays empty.
    Clear();
    const int n = bars.entries;
    if (n <= 0) return;
    const float *c = bars.close, *l = bars.low, *h = bars.high, *v = bars.volume;
    for (int logical = kFirstComputedColumn; logical < kTickerbookColumns; ++logical) {
        if (!IsTickerbookColumnShown(logical, st, bars, additional)) continue;
        std::vector<float>& out = m_Series[static_cast<size_t>(logical - kFirstComputedColumn)];
        // Every series is as long as the price arrays, so one bar index fits both. Leading bars
        // without a value keep this 0.
        out.assign(static_cast<size_t>(n), 0.0f);
        switch (logical) {
        case kColPriceChange:
            // Starts at bar 1, as the first bar has nothing before it and keeps 0.
            for (int i = 1; i < n; ++i)
                out[i] = c[i] - c[i - 1];
            break;
        // Stored already in per cent: a close of 51 after 50 gives 2.
        case kColPercentChange:
            // A bar after a close of 0 has no percent change.
            for (int i = 1; i < n; ++i)
                out[i] = c[i - 1] != 0 ? (c[i] - c[i - 1]) / c[i - 1] * 100 : 0.0f;
            break;
        case kColBaseMA:
            // The second argument is the first bar to get a value. Here and below it belongs with
            // the periods handed to the routine, so change them together.
            FillSeriesFrom(out, st.SmoothingPeriod, [&](int, float* o, int m) {
                return CalcMovingAvg(c, n, o, m, st.SmoothingPeriod, static_cast<unsigned>(st.SmoothingType));
            });
            break;
        case kColAccumDist:
            FillSeriesFrom(
                out, 1, [&](int, float* o, int m) { return CalcAccumDistLine(c, l, h, v, n, o, m, 0.0f); });
            break;
        case kColAvgTrueRange:
            FillSeriesFrom(out, 15,
                           [&](int, float* o, int m) { return CalcAvgTrueRange(c, l, h, n, o, m, 14); });
            break;
        case kColBollinger:
            // Leaves two periods free: with a period of 20 the values start at bar 40.
            FillSeriesFrom(out, 2 * st.BBPeriod, [&](int, float* o, int m) {
                return CalcPercentOfRange(c, n, o, m, st.BBPeriod, 2.0);
            });
            break;
        case kColChaikin:
            FillSeriesFrom(
                out, 20, [&](int, float* o, int m) { return CalcChaikinVolatility(l, h, n, o, m, 10, 10); });
            break;
        case kColDMOsc:
            FillSeriesFrom(
                out, 31, [&](int, float* o, int m) { return CalcDirectionalMovement(c, l, h, n, o, m, 30); });
            break;
        case kColMAOsc:
            // Both averages have to exist, so the longer period decides: 30 and 50 start at bar
            // 50.
            FillSeriesFrom(out, std::max(st.MA1Period, st.MA2Period), [&](int, float* o, int m) {
                return CalcMovingAvgDifference(c, n, o, m, static_cast<unsigned>(st.MA1Type), st.MA1Period,
                                               static_cast<unsigned>(st.MA2Type), st.MA2Period);
            });
            break;
        case kColMA2:
        case kColMA3: {
            // The names are one apart: the MA 2 column uses the MA1 settings and the MA 3 column
            // the MA2 settings.
            const bool second = logical == kColMA2;
            const int period = second ? st.MA1Period : st.MA2Period;
            const int type = second ? st.MA1Type : st.MA2Type;
            // Some types need more bars than their period: a triangular average of 30 starts at
            // bar 32.
            FillSeriesFrom(out, period + MovingAvgLead(type), [&](int, float* o, int m) {
                return CalcMovingAvg(c, n, o, m, period, static_cast<unsigned>(type));
            });
            break;
        }
        case kColMACDH:
            FillSeriesFrom(out, 26,
                           [&](int, float* o, int m) { return CalcMACDHistogram(c, n, o, m, 26, 12, 9); });
            break;
        case kColMassIndex:
            FillSeriesFrom(out, 43,
                           [&](int, float* o, int m) { return CalcMassIndex(l, h, n, o, m, 25, 9); });
            break;
        case kColMoneyFlow:
            FillSeriesFrom(out, 20, [&](int, float* o, int m) {
                return CalcMoneyFlowIndex(h, l, c, v, n, o, m, 20, FALSE);
            });
            break;
        case kColPVT:
            // Starts at 0, so the routine fills the whole series.
            FillSeriesFrom(out, 0,
                           [&](int, float* o, int m) { return CalcPriceVolumeTrend(c, v, n, o, m, 0.0f); });
            break;
        case kColRSI:
            FillSeriesFrom(out, 15, [&](int, float* o, int m) { return CalcRSI(c, n, o, m, 14); });
            break;
        case kColStdDev:
            FillSeriesFrom(out, st.SDPeriod,
                           [&](int, float* o, int m) { return CalcMovingStdDev(c, n, o, m, st.SDPeriod); });
            break;
        case kColStochOsc:
            FillSeriesFrom(out, 13,
                           [&](int, float* o, int m) { return CalcStochasticOsc(c, l, h, n, o, m, 10, 3); });
            break;
        default: break;
        }
    }
}

TColumnOrder DefaultColumnOrder()
{
    // Each column stands at its own number, which is also a valid permutation for
    // ParseColumnOrder.
    TColumnOrder order{};
    for (int i = 0; i < kTickerbookColumns; ++i)
        order[static_cast<size_t>(i)] = i;
    return order;
}

// Accepts only a text that names each column exactly once. The result is built aside, so on
// failure the caller's order is untouched.
BOOL ParseColumnOrder(const CString& text, TColumnOrder* order)
{
    TColumnOrder parsed{};
    std::array<bool, kTickerbookColumns> seen{};
    int count = 0;
    int start = 0;
    const CString& s = text;
    // Running up to and including the length also takes in the piece after the last comma. An
    // empty text is thus one piece, read as 0, and fails the count below.
    while (start <= s.GetLength()) {
        int comma = s.Find(',', start);
        if (comma < 0) comma = s.GetLength();
        // One piece too many ends here, before it could be written past the array.
        if (count == kTickerbookColumns) return FALSE;
        const int value = std::atoi(s.Mid(start, comma - start).GetString());
        // A repeated number is refused at once: "0,1,1" fails at its third piece.
        if (value < 0 || value >= kTickerbookColumns || seen[static_cast<size_t>(value)]) return FALSE;
        seen[static_cast<size_t>(value)] = true;
        parsed[static_cast<size_t>(count++)] = value;
        start = comma + 1;
    }
    if (count != kTickerbookColumns) return FALSE;
    // A null pointer only asks whether the text is valid.
    if (order) *order = parsed;
    return TRUE;
}

CString FormatColumnOrder(const TColumnOrder& order)
{
    CString text;
    for (int i = 0; i < kTickerbookColumns; ++i) {
        CString piece;
        // The last number gets no comma, because ParseColumnOrder would take a trailing one as a
        // further piece and refuse the text.
        piece.Format(i + 1 < kTickerbookColumns ? "%i," : "%i", order[static_cast<size_t>(i)]);
        text += piece;
    }
    return text;
}

// Gives positions in `shown`, not logical columns. With shown {0, 2, 9, 7, 8} and the default
// order the result is {0, 1, 3, 4, 2}: Base MA is inserted before the two changes but displayed
// after them.
std::vector<int> RestoreColumnOrder(const std::vector<int>& shown, const TColumnOrder& order)
{
    std::vector<std::pair<int, int>> ranked; // (rank, shown index)
    for (size_t i = 0; i < shown.size(); ++i) {
        // A column missing from the order ranks behind all others, and the stable sort keeps
        // several such columns in their inserted order.
        const auto at = std::find(order.begin(), order.end(), shown[i]);
        ranked.emplace_back(static_cast<int>(at - order.begin()), static_cast<int>(i));
    }
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<int> display;
    for (const auto& r : ranked)
        display.push_back(r.second);
    return display;
}

// Moves the displayed columns to the front in their display order, while the hidden ones keep
// their order among themselves. An order starting 0, 1, 2, 3, 4 with {4, 0, 2} displayed becomes
// 4, 0, 2, 1, 3.
void ReadBackColumnOrder(const std::vector<int>& displayed, TColumnOrder* order)
{
    if (!order) return;
    for (size_t j = 0; j < displayed.size() && j < order->size(); ++j) {
        const int logical = displayed[j];
        const auto at = std::find(order->begin(), order->end(), logical);
        // Skips columns the order does not hold and those already in place. Rotating instead of
        // overwriting keeps the order a whole permutation.
        if (at == order->end() || static_cast<size_t>(at - order->begin()) == j) continue;
        // Move the column from its place to position j; those between shift back.
        if (static_cast<size_t>(at - order->begin()) > j)
            std::rotate(order->begin() + static_cast<long>(j), at, at + 1);
        else
            std::rotate(at, at + 1, order->begin() + static_cast<long>(j) + 1);
    }
}

CString TickerbookCellText(int logical, int bar, const TPriceBars& bars, const CTickerbookSeries& series,
                           const TTickerbookFormat& f)
{
    // The bar is an index into the arrays, where 0 is the oldest; the caller has already turned
    // the row round.
    if (bar < 0 || bar >= bars.entries) return "";
    // A missing array gives an empty text.
    auto price = [&](const float* a) { return a ? TickerbookPriceText(a[bar], f, true) : CString(); };
    switch (logical) {
    case kColDate: return bars.dates ? FormatDate(CTime(bars.dates[bar]), 0) : CString();
    case kColTime: {
        const LONGLONG* times = bars.times ? bars.times : bars.dates;
        return times ? FormatTimeOfDay(CTime(times[bar]), 0, 1) : CString();
    }
    case kColClose: return price(bars.close);
    case kColOpen: return price(bars.open);
    case kColHigh: return price(bars.high);
    case kColLow: return price(bars.low);
    case kColVolume: return bars.volume ? FormatWithThousands(static_cast<int>(bars.volume[bar])) : CString();
    default: break;
    }
    // From here on the columns are computed ones. A column without a series, such as after Clear,
    // is left empty.
    const float* s = series.Get(logical);
    if (!s) return "";
    const float value = s[bar];
    switch (logical) {
    case kColPriceChange: {
        const CString text = TickerbookPriceText(value, f, true);
        // Only a rise needs its sign added, since a fall brings its own minus: 0.25 with 4
        // decimals reads "+0.2500", and no change reads "0.0000".
        return value > 0 ? "+" + text : text;
    }
    case kColPercentChange: {
        CString text;
        // Compute has already multiplied by 100, so only the percent sign is added.
        text.Format("%+0.2f%%", static_cast<double>(value));
        return text;
    }
    case kColBaseMA:
    case kColMA2:
    case kColMA3: return TickerbookPriceText(value, f, true);
    case kColAccumDist:
    // The cast drops the decimals towards zero before the separators are put in.
    case kColPVT: return FormatWithThousands(static_cast<int>(value));
    case kColAvgTrueRange:
        // Follows the large-number setting like a price, but is never written as a fraction.
        return f.largeNumbers ? FormatDoubleWithCommas(FloatAsDecimal(value), f.decimals, FALSE)
                              : TickerbookPlainText(value, f);
    // Passing false keeps the separators away even for a security with large numbers.
    case kColBollinger: return TickerbookPriceText(value, f, false);
    default: return TickerbookPlainText(value, f);
    }
}
