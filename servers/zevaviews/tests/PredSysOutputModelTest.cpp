/*
 * Builds forecast output tables from small bar fixtures and checks their cells, images and summary
 * figures. Data runs from fixture bars to made-up results, then to a series, then to rows, and
 * OutputFill does these steps in its constructor. The row builder also fills a figures record, so
 * a test calls Rows() before it reads the averages or the bar count. Cells are found through the
 * column layout, because intraday tables have one more column than daily ones. The remaining tests
 * call the helpers for layout choice, number formats, images and bar limits directly.
 */
#include "servers/zevaviews/PredSysOutputModel.h"

#include <gtest/gtest.h>

#include "foundation/base/NumberFormat.h"
#include "servers/viewtest/PredSysFixture.h"

namespace {

// The rows of a fill of the daily (or five-minute) fixture's last n bars.
struct OutputFill {
    // The steps depend on each other: the results are made from the bars, the series is read from
    // the results, and its evaluated count says how many of the newest closes to keep. The bars
    // are loaded in the initialiser list so that they exist before the body runs.
    explicit OutputFill(const char* fixture, viewtest::TPredSysFixture shape = {}, bool intraday = false)
        : bars(viewtest::LoadFixtureBars(viewtest::FixturePath(fixture)))
    {
        viewtest::MakePredSysResults(bars, shape, results);
        series = ReadOutputSeries(results, shape.evaluated);
        const int n = series.evaluated;
        closes.assign(bars.close.end() - n, bars.close.end());
        // These pointers lead into this same object. A copied OutputFill would still point at the
        // first one's series and closes, and resizing closes could leave its pointer dangling.
        // Changing an element in place is fine and shows up in the next Rows() call.
        data.series = &series;
        data.closes = closes.data();
        data.intraday = intraday;
        data.intradayData = intraday;
        // A share from 0 to 1; the statistic row shows it as 62.50%.
        data.movementAccuracy = 0.625;
    }
    // Every call builds the rows anew from data and writes figures as a side effect, so a test can
    // alter closes and call it again.
    std::vector<TOutputRow> Rows() { return BuildOutputRows(data, &figures); }
    const TOutputColumns& Columns() const { return GetOutputColumns(data.intraday); }

    viewtest::TFixtureBars bars;
    TPredSysResults results;
    TOutputSeries series;
    std::vector<float> closes;
    TOutputFillData data;
    TOutputFigures figures;
};

// The row index is not checked here, and the returned reference lives only as long as rows does.
const CString& Text(const std::vector<TOutputRow>& rows, size_t row, int column)
{
    return rows[row].cells[static_cast<size_t>(column)].text;
}

} // namespace

TEST(PredSysOutputModel, DailyRowsHoldHeaderForecastEvaluatedAndStatisticRows)
{
    OutputFill fill("daily60.csv");
    const std::vector<TOutputRow> rows = fill.Rows();
    // Rows 0 and 1 come before the forecasts, 2 to 16 are the 15 forecasts, 17 to 21 the five
    // evaluated bars and 22 to 25 the statistics. The literal row numbers below rest on this
    // count, so a mismatch stops the test here.
    ASSERT_EQ(rows.size(), 2u + 15u + 5u + 4u);
    const TOutputColumns& c = fill.Columns();
    EXPECT_EQ(c.count, 8);
    EXPECT_EQ(GetOutputColumnSpecs(false).size(), 8u);
    EXPECT_EQ(Text(rows, 1, c.date), "   Total 15 Day Forecasted Change");
    // Furthest forecast first: the last rises by 2 a bar from the newest forecast.
    const float newest = fill.bars.close.back() + 1.0f;
    EXPECT_EQ(Text(rows, 2, c.forecast), FormatNumberByKind(newest + 30.0f, 4, kNumberPlain));
    EXPECT_EQ(Text(rows, 2, c.forecastChange), "+2.0000");
    EXPECT_EQ(Text(rows, 2, c.close), "") << "a forecast row has no close";
    // The total is 15 forecast bars times a rise of 2, which is 30.
    EXPECT_EQ(Text(rows, 1, c.forecastChange), FormatNumberByKind(30.0, 4, kNumberSigned));
    // The evaluated rows, newest first, with their error.
    const size_t newestRow = 17;
    EXPECT_EQ(Text(rows, newestRow, c.close), FormatNumberByKind(fill.bars.close.back(), 4, kNumberPlain));
    // The fixture's forecast for the newest bar is its close plus 1, so the error is 1 as a
    // percentage of that close.
    const double error = 1.0 / fill.bars.close.back() * 100;
    EXPECT_EQ(Text(rows, newestRow, c.error), FormatNumberByKind(error, 3, kNumberPercent));
    EXPECT_EQ(Text(rows, newestRow, c.error).Right(1), "%");
    // The oldest evaluated bar: nothing to compare with.
    const size_t oldest = newestRow + 4;
    for (int column : {c.change, c.changePercent, c.forecastChange, c.forecastPercent})
        EXPECT_EQ(Text(rows, oldest, column), "") << column;
    EXPECT_EQ(rows[oldest].cells[static_cast<size_t>(c.close)].image, kImageNone);
    EXPECT_EQ(rows[oldest].cells[static_cast<size_t>(c.forecast)].image, kImageNone);
    // The statistics.
    EXPECT_EQ(Text(rows, 22, c.close), "");
    EXPECT_EQ(Text(rows, 23, c.close), "Average Test Error");
    EXPECT_EQ(Text(rows, 24, c.close), "Test Correlation %");
    EXPECT_EQ(Text(rows, 25, c.close), "Movement Accuracy");
    EXPECT_EQ(Text(rows, 25, c.error), "62.50%");
    EXPECT_EQ(fill.figures.countedBars, 5);
}

TEST(PredSysOutputModel, IntradayRowsAddTheTimeColumnAndCountBars)
{
    viewtest::TPredSysFixture shape;
    // Five minutes in seconds. Being shorter than a day, it makes the results intraday even though
    // false is passed for the security.
    shape.interval = 300;
    OutputFill fill("fiveminute120.csv", shape, true);
    EXPECT_TRUE(IsIntradayResults(fill.results, false));
    const std::vector<TOutputRow> rows = fill.Rows();
    const TOutputColumns& c = fill.Columns();
    EXPECT_EQ(c.count, 9);
    ASSERT_EQ(GetOutputColumnSpecs(true).size(), 9u);
    // Time sits at index 1, so the columns after it move up by one; that is why the cells are
    // addressed through Columns() and not by fixed numbers.
    EXPECT_STREQ(GetOutputColumnSpecs(true)[1].heading, "Time");
    EXPECT_EQ(Text(rows, 1, c.date), "   Total 15 Bar Forecasted Change");
    EXPECT_FALSE(Text(rows, 17, c.time).IsEmpty());
    EXPECT_EQ(Text(rows, 17, c.time).Right(2), "  ");
}

TEST(PredSysOutputModel, ResultsWithoutABarIntervalTakeTheLayoutOfTheSecurity)
{
    struct Case {
        __int64 interval; // seconds; 0 when the optimiser left it unset
        bool intradaySecurity;
        bool intraday;
    } cases[] = {
        {0, false, false}, // daily bars get no "12:00 AM" time column
        {0, true, true},      {300, false, true},        {86399, false, true},
        {86400, true, false}, {7 * 86400, false, false},
    };
    // An interval of 0 leaves the choice to the security. Any other interval decides alone: 86399
    // seconds is intraday, while 86400 is daily even for an intraday security.
    for (const Case& c : cases) {
        TPredSysResults results;
        results.SpanB = CTimeSpan(c.interval);
        EXPECT_EQ(IsIntradayResults(results, c.intradaySecurity), c.intraday)
            << c.interval << " " << c.intradaySecurity;
    }
}

TEST(PredSysOutputModel, AZeroCloseIsLeftOutOfTheAverageError)
{
    OutputFill fill("daily60.csv");
    // Index 0 is the oldest evaluated bar and 4 the newest, while the rows run the other way.
    fill.closes[2] = 0;
    const std::vector<TOutputRow> rows = fill.Rows();
    EXPECT_EQ(fill.figures.countedBars, 4);
    double sum = 0;
    // Index 2 is skipped and the sum is divided by 4, not 5; dividing by the zero close would make
    // the average infinite.
    for (int k : {0, 1, 3, 4})
        sum +=
            std::fabs((fill.closes[static_cast<size_t>(k)] - fill.series.forecast[static_cast<size_t>(k)]) /
                      fill.closes[static_cast<size_t>(k)]) *
            100;
    EXPECT_NEAR(fill.figures.averageError, sum / 4, 1e-6);
    EXPECT_TRUE(std::isfinite(fill.figures.averageError));
    const TOutputColumns& c = fill.Columns();
    // Bar 2 is row 17 + (4 - 2): no error, no close image; the bar above it has no change.
    EXPECT_EQ(Text(rows, 19, c.error), "");
    EXPECT_EQ(rows[19].cells[static_cast<size_t>(c.close)].image, -1);
    EXPECT_EQ(Text(rows, 18, c.change), "");
    EXPECT_EQ(rows[18].cells[static_cast<size_t>(c.close)].image, kImageNone);

    // With no bar to count, the average has to come out as 0 and not as 0 / 0.
    std::fill(fill.closes.begin(), fill.closes.end(), 0.0f);
    fill.Rows();
    EXPECT_EQ(fill.figures.averageError, 0.0) << "no counted bar";
}

TEST(PredSysOutputModel, DirectionImagesCompareWithTheOlderValue)
{
    const struct {
        double value, older;
        int image;
    } cases[] = {
        {10, 12, kImageLower}, {12, 10, kImageHigher}, {10, 10, kImageEqual},
        {10, 0, kImageNone},   {10, -1, kImageNone},
    };
    // An older value of 0 or below counts as missing and gives no image, whatever the newer value
    // is.
    for (const auto& c : cases)
        EXPECT_EQ(DirectionImage(c.value, c.older), c.image) << c.value << " after " << c.older;
}

TEST(PredSysOutputModel, InvestmentFormatWritesFractionsAndSignedDifferences)
{
    TOutputNumberFormat plain;
    plain.decimals = 2;
    TOutputNumberFormat investment = plain;
    investment.investmentFormat = true;
    investment.fractionMode = 0; // eighths
    CString eighths;
    // The expected fraction text comes from the formatter itself, so the table checks that Price
    // and Difference pass the value on and add the sign.
    FormatPriceFraction(12.375, 0, 2, eighths);
    const struct {
        const TOutputNumberFormat* format;
        double value;
        bool difference;
        CString text;
    } cases[] = {
        {&plain, 12.375, false, "12.38"},
        {&plain, 1.5, true, "+1.50"},
        {&plain, -1.5, true, "-1.50"},
        {&investment, 12.375, false, eighths},
        {&investment, 12.375, true, "+" + eighths},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.difference ? c.format->Difference(c.value) : c.format->Price(c.value), c.text) << c.value;
    EXPECT_EQ(plain.Percent(2.5), "+2.50% ");
    // If both formats gave the same text, the investment cases above would prove nothing.
    EXPECT_NE(eighths, "12.38") << "the fraction format differs from the plain one";
}

TEST(PredSysOutputModel, FewerFutureValuesShortenTheForecast)
{
    viewtest::TPredSysFixture shape;
    shape.future = 10;
    OutputFill fill("daily60.csv", shape);
    EXPECT_EQ(fill.series.future, 10);
    const std::vector<TOutputRow> rows = fill.Rows();
    EXPECT_EQ(rows.size(), 2u + 10u + 5u + 4u);
    // Ten forecasts rising by 2 each give 20, where the default 15 give 30.
    EXPECT_EQ(fill.figures.totalChange, 20.0);
}

TEST(PredSysOutputModel, EvaluatedBarsAreBoundedByEveryCount)
{
    const struct {
        int period, entries, original, capacity, n;
    } cases[] = {{500, 60, 60, 575, 60}, {5, 60, 60, 80, 5},   {50, 0, 60, 125, 0},
                 {50, 60, 20, 125, 20},  {50, 60, 60, 30, 30}, {-3, 60, 60, 80, 0}};
    // The expected count is the smallest of the four numbers, and a negative period gives 0. For
    // example 50, 60, 20 and 125 give 20.
    for (const auto& c : cases)
        EXPECT_EQ(BoundEvaluatedBars(c.period, c.entries, c.original, c.capacity), c.n) << c.period;
    // A series never reads past its section.
    OutputFill fill("daily60.csv");
    // 500 bars are asked for, but the section holds five.
    EXPECT_EQ(ReadOutputSeries(fill.results, 500).evaluated, 5);
    OutputFill empty("daily60.csv", {0});
    // Nothing evaluated leaves no table at all, without even the header or statistic rows.
    EXPECT_TRUE(empty.Rows().empty());
}
