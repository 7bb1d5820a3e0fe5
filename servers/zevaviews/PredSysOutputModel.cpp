/*
 * Turns a results record into one joined series, and that series into list rows and summary
 * figures. ReadOutputSeries puts the evaluated bars first and the future bars behind them, so
 * index evaluated - 1 is the last evaluated bar and index evaluated the first future one.
 * BuildOutputRows walks this array backwards and needs closes that line up with its evaluated
 * part. Cells are addressed through a column table, which lets the same row code serve both
 * layouts. Nothing is kept between calls.
 */
#include "servers/zevaviews/PredSysOutputModel.h"

#include <algorithm>
#include <cmath>

#include "foundation/analysis/SeriesStats.h"
#include "foundation/base/NumberFormat.h"
#include "foundation/time/TimeEx.h"
#include "platform/gui/CommonControls.h"

namespace {

// The values follow the fields of TOutputColumns, starting with the count. Time is absent here, so
// close is column 1 instead of 2 and all later columns move down by one. The order must agree with
// kColumnSpecs.
constexpr TOutputColumns kDailyColumns{8, 0, -1, 1, 2, 3, 4, 5, 6, 7};
constexpr TOutputColumns kIntradayColumns{9, 0, 1, 2, 3, 4, 5, 6, 7, 8};

constexpr TOutputColumnSpec kColumnSpecs[] = {
    {"Date", LVCFMT_LEFT, 75, true},
    {"Time", LVCFMT_RIGHT, 75, true},
    {"Close", LVCFMT_LEFT, 82, true},
    {"Change", LVCFMT_RIGHT, 66, false},
    {"%Change", LVCFMT_RIGHT, 76, false},
    {"Forecast", LVCFMT_LEFT, 82, false},
    {"Forecast Change", LVCFMT_RIGHT, 82, false},
    {"Forecast %Change", LVCFMT_RIGHT, 82, false},
    {"Error %", LVCFMT_RIGHT, 63, false},
};
// The index of "Time" in kColumnSpecs, which the daily layout skips; it has to follow if an entry
// is inserted before it.
constexpr int kTimeSpec = 1;
constexpr int kErrorDecimals = 3;
constexpr int kStatisticsDecimals = 2;

CString DateText(__int64 time)
{
    return "  " + FormatDate(CTime(time), 0);
}

CString TimeText(__int64 time)
{
    return FormatTimeOfDay(CTime(time), 0, 1) + "  ";
}

// The cells of one bar row; values at or below 0 for the older ones leave the change cells empty.
struct TBarValues {
    __int64 time;
    double close; // < 0: a forecast row without a close
    double olderClose;
    double forecast;
    double olderForecast;
    bool hasError;
    double error;
};

TOutputRow MakeBarRow(const TOutputColumns& c, const TOutputNumberFormat& f, const TBarValues& v,
                      bool intraday)
{
    TOutputRow row;
    row.cells.resize(static_cast<size_t>(c.count));
    // The column is not checked, so an absent one (-1) must not be passed. That is why the time
    // cell is written only for the intraday layout, and why the flag must match the column table.
    auto cell = [&](int column) -> TOutputCell& { return row.cells[static_cast<size_t>(column)]; };
    cell(c.date).text = DateText(v.time);
    if (intraday) cell(c.time).text = TimeText(v.time);
    if (v.close >= 0) {
        cell(c.close).text = f.Price(v.close);
        // The older close is a divisor, so it must be above 0. A close of 102 after 100 gives a
        // change of 2 and 2 percent.
        if (v.olderClose > 0) {
            cell(c.change).text = f.Difference(v.close - v.olderClose);
            cell(c.changePercent).text = f.Percent((v.close - v.olderClose) / v.olderClose * 100);
        }
        // A zero close has nothing to compare with.
        if (v.close > 0) cell(c.close).image = DirectionImage(v.close, v.olderClose);
    }
    cell(c.forecast).text = f.Price(v.forecast);
    cell(c.forecast).image = DirectionImage(v.forecast, v.olderForecast);
    // The forecast is compared with the forecast one bar older, not with that bar's close.
    if (v.olderForecast > 0) {
        cell(c.forecastChange).text = f.Difference(v.forecast - v.olderForecast);
        cell(c.forecastPercent).text = f.Percent((v.forecast - v.olderForecast) / v.olderForecast * 100);
    }
    if (v.hasError) cell(c.error).text = FormatNumberByKind(v.error, kErrorDecimals, kNumberPercent);
    return row;
}

TOutputRow EmptyRow(const TOutputColumns& c)
{
    TOutputRow row;
    // The row gets a cell for every column of the layout, so callers can fill single columns by
    // index.
    row.cells.resize(static_cast<size_t>(c.count));
    return row;
}

} // namespace

const TOutputColumns& GetOutputColumns(bool intraday)
{
    return intraday ? kIntradayColumns : kDailyColumns;
}

std::vector<TOutputColumnSpec> GetOutputColumnSpecs(bool intraday)
{
    std::vector<TOutputColumnSpec> specs;
    for (int i = 0; i < static_cast<int>(std::size(kColumnSpecs)); ++i)
        if (intraday || i != kTimeSpec) specs.push_back(kColumnSpecs[i]);
    return specs;
}

bool IsIntradayResults(const TPredSysResults& results, bool intradaySecurity)
{
    const __int64 interval = results.SpanB.GetTotalSeconds();
    if (interval <= 0) return intradaySecurity;
    // The limit is the last whole second below a day: a span of 3600 counts as intraday, 86400 as
    // daily.
    return interval <= kIntradayIntervalLimit;
}

int BoundEvaluatedBars(int evaluationPeriod, int entryCount, int originalEntries, int capacity)
{
    // The smallest bound wins: a period of 250 with 300 entries, 200 original entries and a
    // capacity of 1000 gives 200. A negative bound gives 0.
    return std::max(0, std::min({evaluationPeriod, entryCount, originalEntries, capacity}));
}

TOutputSeries ReadOutputSeries(const TPredSysResults& results, int evaluated)
{
    TOutputSeries series;
    const TPredSysSection& past = results.Sections[1];
    const TPredSysSection& future = results.Sections[2];
    if (!past.Values || !past.Times) return series;
    // The count may end up lower than the one asked for. Closes passed on to BuildOutputRows must
    // match series.evaluated, not the argument.
    series.evaluated = std::clamp(evaluated, 0, past.Count);
    // Missing future arrays only drop the future bars; the evaluated ones are still read.
    series.future = future.Values && future.Times ? std::clamp(future.Count, 0, kOutputForecastBars) : 0;
    series.forecast.reserve(static_cast<size_t>(series.Total()));
    series.times.reserve(static_cast<size_t>(series.Total()));
    // The newest evaluated bars are the section's last ones.
    const int first = past.Count - series.evaluated;
    // With 100 bars in the section and 30 evaluated, first is 70 and bars 70 to 99 are copied in
    // their stored order.
    for (int i = 0; i < series.evaluated; ++i) {
        series.forecast.push_back(past.Values[first + i]);
        series.times.push_back(past.Times[first + i].GetTime());
    }
    for (int i = 0; i < series.future; ++i) {
        series.forecast.push_back(future.Values[i]);
        series.times.push_back(future.Times[i].GetTime());
    }
    return series;
}

CString TOutputNumberFormat::Price(double value) const
{
    if (!investmentFormat) return FormatNumberByKind(value, decimals, kNumberPlain);
    CString text;
    FormatPriceFraction(value, fractionMode, investmentDecimals, text);
    return text;
}

CString TOutputNumberFormat::Difference(double value) const
{
    if (!investmentFormat) return FormatNumberByKind(value, decimals, kNumberSigned);
    const CString text = Price(value);
    // The plus sign is added here because Price is also used for plain prices; a difference of 0
    // gets none.
    return value > 0 ? "+" + text : text;
}

CString TOutputNumberFormat::Percent(double value) const
{
    // Percentages use the view's own decimals even when prices follow the investment's format.
    return FormatNumberByKind(value, decimals, kNumberSigned) + "% ";
}

int DirectionImage(double value, double older)
{
    // Written as a negation so that a NaN older value also gives no image.
    if (!(older > 0)) return kImageNone;
    if (older > value) return kImageLower;
    if (older < value) return kImageHigher;
    return kImageEqual;
}

std::vector<TOutputRow> BuildOutputRows(const TOutputFillData& data, TOutputFigures* figures)
{
    std::vector<TOutputRow> rows;
    TOutputFigures local;
    TOutputFigures& out = figures ? *figures : local;
    // Cleared before the early returns, so a caller's figures never keep values from an earlier
    // fill.
    out = TOutputFigures{};
    if (!data.series || !data.closes) return rows;
    const TOutputSeries& s = *data.series;
    const int n = s.evaluated;
    const int total = s.Total();
    // Without an evaluated bar there is no base for the forecast change, so no rows are made even
    // if future bars exist.
    if (n <= 0) return rows;
    const TOutputColumns& c = GetOutputColumns(data.intraday);
    const TOutputNumberFormat& f = data.format;
    const float* forecast = s.forecast.data();
    rows.reserve(static_cast<size_t>(kOutputHeaderRows + total + kOutputStatisticsRows));

    rows.push_back(EmptyRow(c));
    TOutputRow totalRow = EmptyRow(c);
    CString label;
    label.Format(data.intradayData ? "   Total %i Bar Forecasted Change"
                                   : "   Total %i Day Forecasted Change",
                 s.future);
    totalRow.cells[static_cast<size_t>(c.date)].text = label;
    // With 30 evaluated and 15 future bars this is index 44 and the base is index 29; values of 55
    // and 50 give a change of 5 and 10 percent. Without future bars both are the same element and
    // the change is 0.
    const double last = forecast[total - 1];
    const double base = forecast[n - 1];
    out.totalChange = last - base;
    out.totalPercent = base != 0 ? out.totalChange / base * 100 : 0;
    totalRow.cells[static_cast<size_t>(c.forecastChange)].text = f.Difference(out.totalChange);
    totalRow.cells[static_cast<size_t>(c.forecastPercent)].text = f.Percent(out.totalPercent);
    rows.push_back(std::move(totalRow));

    // The nearest future bar, k == n, is compared with the last evaluated forecast; k - 1 is valid
    // because n is at least 1. The close of -1 makes MakeBarRow leave the close and change cells
    // empty.
    for (int k = total - 1; k >= n; --k)
        rows.push_back(
            MakeBarRow(c, f, {s.times[static_cast<size_t>(k)], -1, 0, forecast[k], forecast[k - 1], false, 0},
                       data.intraday));

    double errorSum = 0;
    for (int k = n - 1; k >= 0; --k) {
        const double close = data.closes[k];
        const bool counted = close != 0;
        // A close of 50 with a forecast of 49 gives 2 percent. A close of 0 cannot be divided by,
        // so that bar gets no error cell and stays out of the average.
        const double error = counted ? std::fabs((close - forecast[k]) / close) * 100 : 0;
        if (counted) {
            errorSum += error;
            ++out.countedBars;
        }
        // The oldest bar has no predecessor; -1 leaves its change cells empty and its images at
        // none.
        const double olderClose = k > 0 ? data.closes[k - 1] : -1;
        const double olderForecast = k > 0 ? forecast[k - 1] : -1;
        // A negative close is raised to 0, because MakeBarRow would take it for a forecast row.
        rows.push_back(MakeBarRow(c, f,
                                  {s.times[static_cast<size_t>(k)], std::max(close, 0.0), olderClose,
                                   forecast[k], olderForecast, counted, error},
                                  data.intraday));
    }
    out.averageError = out.countedBars > 0 ? errorSum / out.countedBars : 0;
    double correlation = 0;
    // The tests run from left to right, so the coefficient is calculated only from two bars up. A
    // failed or non-finite result is shown as 0.
    if (n < 2 || !CalcCorrelationCoef(data.closes, forecast, n, &correlation) || !std::isfinite(correlation))
        correlation = 0;
    out.correlation = correlation;

    rows.push_back(EmptyRow(c));
    const struct {
        const char* name;
        double value;
    } statistics[] = {{"Average Test Error", out.averageError},
                      {"Test Correlation %", out.correlation * 100},
                      {"Movement Accuracy", data.movementAccuracy * 100}};
    // The loop variable must stay a reference: the first entry is recognised by its address and
    // gets three decimals, the others two.
    for (const auto& statistic : statistics) {
        TOutputRow row = EmptyRow(c);
        row.cells[static_cast<size_t>(c.close)].text = statistic.name;
        row.cells[static_cast<size_t>(c.error)].text = FormatNumberByKind(
            statistic.value, &statistic == statistics ? kErrorDecimals : kStatisticsDecimals, kNumberPercent);
        rows.push_back(std::move(row));
    }
    return rows;
}
