// The cross-correlation arithmetic over plain arrays.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "servers/zevatools/tools/CrossCorrelationMath.h"

namespace {

// Adds a sine of amplitude 10, about 21 entries a period, to a level that climbs 0.05 an entry.
// The values keep changing, so the windows correlated below have a spread to divide by; two phases
// give two different series.
std::vector<double> Wave(int n, double phase)
{
    std::vector<double> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        v[static_cast<size_t>(i)] = 100 + 10 * std::sin(0.3 * i + phase) + 0.05 * i;
    return v;
}

TEST(CrossCorrelationMath, AlignmentDropsTheLaterEndsAndTheLongerStart)
{
    std::vector<LONGLONG> a(10), b(8);
    for (int i = 0; i < 10; ++i)
        a[static_cast<size_t>(i)] = 100 + i; // 100 .. 109
    for (int i = 0; i < 8; ++i)
        b[static_cast<size_t>(i)] = 98 + i; // 98 .. 105
    // The shared entries are 102 .. 105: start1 + 3 must be index 5 of a, so start1 is 2, and
    // start2 + 3 must be index 7 of b, so start2 is 4.
    stSeriesAlignment al;
    ASSERT_TRUE(AlignSeriesEnds(a.data(), 10, b.data(), 8, &al));
    // a loses 106 .. 109 and b its four oldest; both then hold 4 entries ending on 105.
    EXPECT_EQ(al.entries, 4);
    EXPECT_EQ(a[static_cast<size_t>(al.start1 + al.entries - 1)], 105);
    EXPECT_EQ(b[static_cast<size_t>(al.start2 + al.entries - 1)], 105);
    // With the arguments swapped the roles of start1 and start2 swap too, so the end on 105 must
    // hold whichever series runs longer.
    ASSERT_TRUE(AlignSeriesEnds(b.data(), 8, a.data(), 10, &al));
    EXPECT_EQ(b[static_cast<size_t>(al.start1 + al.entries - 1)], 105);
    EXPECT_EQ(a[static_cast<size_t>(al.start2 + al.entries - 1)], 105);

    // This series begins at 200, after b has ended on 105. Without a common entry the alignment
    // reports failure in either argument order.
    std::vector<LONGLONG> later(5, 0);
    for (int i = 0; i < 5; ++i)
        later[static_cast<size_t>(i)] = 200 + i;
    EXPECT_FALSE(AlignSeriesEnds(later.data(), 5, b.data(), 8, &al));
    EXPECT_FALSE(AlignSeriesEnds(b.data(), 8, later.data(), 5, &al));
}

TEST(CrossCorrelationMath, ShortDataLeavesTheLongSpanRowsZeroAndOutOfSync)
{
    const std::vector<double> x = Wave(40, 0), y = Wave(40, 1);
    std::vector<double> matrix;
    BOOL outOfSync = FALSE;
    // 40 entries, 30 columns: spans above 10 have no room.
    ComputeCorrelationMatrix(x.data(), y.data(), 40, 30, 0, 5, 20, matrix, &outOfSync);
    EXPECT_TRUE(outOfSync);
    // Spans 5 to 20 give 16 rows, and at lag 0 a row is as long as its 30 columns. Row r belongs
    // to span 5 + r.
    ASSERT_EQ(matrix.size(), 16u * 30u);
    for (int r = 0; r < 16; ++r) {
        bool allZero = true;
        for (int c = 0; c < 30; ++c)
            allZero = allZero && matrix[static_cast<size_t>(r * 30 + c)] == 0.0;
        // 40 entries less 30 columns leave room for spans up to 10, so rows 0 .. 5 hold values and
        // rows 6 .. 15 stay zero.
        EXPECT_EQ(allZero, 5 + r > 10) << "span " << 5 + r;
    }
}

TEST(CrossCorrelationMath, ACopyShiftedByTheLagCorrelatesFully)
{
    // y repeats x three entries later: at lag +3 every window pairs equal values.
    const int n = 100;
    const std::vector<double> x = Wave(n + 3, 0);
    std::vector<double> y(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        y[static_cast<size_t>(i)] = x[static_cast<size_t>(i)];
    // Dropping three entries makes x1[i] equal x[i + 3], which is y[i + 3] wherever y has that
    // entry. The second series therefore runs three entries ahead of the first.
    std::vector<double> x1(x.begin() + 3, x.end());
    std::vector<double> matrix;
    // Starts as TRUE so that the FALSE expected below has to be written by the call.
    BOOL outOfSync = TRUE;
    ComputeCorrelationMatrix(y.data(), x1.data(), n, 40, 3, 5, 10, matrix, &outOfSync);
    EXPECT_FALSE(outOfSync);
    // Refills the matrix of the +3 call, of which just the sync flag was looked at. Lag -3 is the
    // one that pairs y[i + 3] with x1[i], so the checks below read this result.
    ComputeCorrelationMatrix(y.data(), x1.data(), n, 40, -3, 5, 10, matrix, &outOfSync);
    // A row is longer than its columns by the size of the lag: 40 + 3. Indexing by 40 would drift
    // into the neighbouring row.
    const int rowLength = 43;
    for (int r = 0; r < 6; ++r)
        for (int c = 3; c < 40; ++c)
            EXPECT_NEAR(matrix[static_cast<size_t>(r * rowLength + c)], 1.0, 1e-9);
    stSpanStatistics stats;
    // Takes the same signed lag as the matrix did. Cells 0 .. 2 of a row were left out of the
    // check above, and an average of 1.0 means that they do not pull the statistics down.
    CalcSpanStatistics(matrix.data(), 6, rowLength, -3, &stats);
    EXPECT_NEAR(stats.totalAverage, 1.0, 1e-9);
    EXPECT_NEAR(stats.lastAverage, 1.0, 1e-9);
    EXPECT_NEAR(CalcCorrelationConfidence(stats.totalAverage, stats.lastAverage), 100.0, 1e-7);
}

TEST(CrossCorrelationMath, Confidence)
{
    // The expected values follow the mean of both averages in percent: 0.5 and 0.7 give 60. When
    // the last average is below the total one, the gap reduces it: 0.6 and 0.4 give 0.5 * (1 -
    // 0.2) * 100 = 40. A negative mean ends at 0, not below.
    struct Case {
        double total, last, confidence;
    } cases[] = {{0.5, 0.7, 60.0}, {0.6, 0.4, 0.5 * (1 - 0.2) * 100}, {-0.5, -0.2, 0.0}, {0.1, -0.3, 0.0}};
    for (const Case& c : cases)
        EXPECT_NEAR(CalcCorrelationConfidence(c.total, c.last), c.confidence, 1e-9)
            << c.total << " " << c.last;
}

TEST(CrossCorrelationMath, MoveScaleIsTheMedianRatioOfReturns)
{
    // Returns of file 2 are twice those of file 1 at the same entry (lag 0): scale 0.5.
    std::vector<double> a(20), b(20);
    a[0] = b[0] = 100;
    for (int i = 1; i < 20; ++i) {
        // The return is 0.01 or, at each third entry, -0.02. It is not zero at any entry, so the
        // ratio of the two returns exists throughout.
        const double r = (i % 3 ? 0.01 : -0.02);
        a[static_cast<size_t>(i)] = a[static_cast<size_t>(i - 1)] * (1 + r);
        b[static_cast<size_t>(i)] = b[static_cast<size_t>(i - 1)] * (1 + 2 * r);
    }
    EXPECT_NEAR(CalcMoveScale(a.data(), b.data(), 20, 0), 0.5, 1e-9);
    EXPECT_NEAR(CalcMoveScale(b.data(), a.data(), 20, 0), 2.0, 1e-9);
    // A single entry has no return to compare, and the scale is then 0.
    EXPECT_EQ(CalcMoveScale(a.data(), b.data(), 1, 0), 0.0);
}

TEST(CrossCorrelationMath, VerdictTexts)
{
    // The last move of the leader over the lag: close 1 from 100 to 110 (+10 %).
    std::vector<double> c1(10, 100.0), c2(10, 50.0);
    c1[9] = 110.0;
    // The move is measured over the lag, from c1[6] = 100 to c1[9] = 110. At scale 1.0 the
    // follower's last close of 50 becomes 50 * 1.10 = 55.
    const auto v =
        BuildCorrelationVerdict("AAA", "BBB", 3, 42.5, 1.0, FALSE, c1.data(), c2.data(), 10, "1/5/24");
    EXPECT_EQ(v.text,
              "BBB Cross Correlated to AAA by +3 Day(s).\nTherefore AAA Predicts BBB will move up aprox. "
              "10.00% to 55.00\nby 1/5/24 with a 42.50% confidence.");
    EXPECT_EQ(v.leader, "AAA");
    EXPECT_NEAR(v.newValue, 55.0, 1e-9);
    // File 2 leads at -3; an inverse correlation turns its rise into the follower's fall.
    const auto w = BuildCorrelationVerdict("", "BBB", -3, 12.0, 0.5, TRUE, c2.data(), c1.data(), 10, "D");
    EXPECT_EQ(w.text,
              "1 Cross Correlated to BBB by +3 Day(s).\nTherefore BBB Predicts 1 will move down aprox. "
              "5.00% to 47.50\nby D with a 12.00% confidence.");
    // A leader that has not moved over the lag gives a sentence of its own, without percentage or
    // price.
    const auto flat = BuildCorrelationVerdict("A", "B", 2, 5.0, 1.0, FALSE, c2.data(), c2.data(), 10, "D");
    EXPECT_NE(flat.text.Find("Therefore A Predicts B will not move\nby D"), -1);
    // Lag 0 decides the text before the confidence does: 50 % still yields no prediction.
    EXPECT_EQ(BuildCorrelationVerdict("A", "B", 0, 50.0, 1.0, FALSE, c1.data(), c2.data(), 10, "").text,
              "Both are in sync, no predictive capabilities.");
    const auto low = BuildCorrelationVerdict("A", "B", 4, 0.0, 1.0, FALSE, c1.data(), c2.data(), 10, "");
    EXPECT_EQ(low.text, "Correlation values are to low, no predictive capabilities.");
    // A verdict without a prediction names no leader, so callers can test for the empty string.
    EXPECT_TRUE(low.leader.IsEmpty());
}

// Fixes the local time zone to New York for the test, because CTime splits a moment into calendar
// fields by the process's zone. The earlier setting is put back afterwards so that other tests in
// the process are not affected.
class PredictionTime : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* tz = std::getenv("TZ");
        m_hadTz = tz != nullptr;
        // Copied at once: the text getenv returned may be overwritten by the setenv below.
        if (tz) m_tz = tz;
        setenv("TZ", "America/New_York", 1);
        // The C runtime has to read TZ again, both here and after the restore.
        tzset();
    }
    void TearDown() override
    {
        if (m_hadTz)
            setenv("TZ", m_tz.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    // Tells a TZ that was not set from one set to an empty text, which the restore must treat
    // differently.
    bool m_hadTz = false;
    std::string m_tz;
};

TEST_F(PredictionTime, StepsOverTheWeekendAndAHoliday)
{
    // After the close of Friday 20 December 2024, 3 trading days: Monday 23, Tuesday 24, Thursday 26
    // (Christmas).
    const CTime friday(2024, 12, 20, 23, 0, 0);
    const CTime t = CalcPredictionTime(friday, 3, FALSE, 0, FALSE);
    EXPECT_EQ(t.GetYear(), 2024);
    EXPECT_EQ(t.GetMonth(), 12);
    EXPECT_EQ(t.GetDay(), 26);
    EXPECT_EQ(FormatPredictionTime(t, FALSE), "12/26/24");
    // The sign of the lag says which file leads, not the direction in time, so -3 gives the same
    // day as 3.
    EXPECT_EQ(CalcPredictionTime(friday, -3, FALSE, 0, FALSE), t);
}

TEST(CrossCorrelationMath, BatchExportLines)
{
    stBestLag strong;
    strong.lag = -3;
    strong.totalAverage = 0.5;
    strong.lastAverage = 0.6;
    strong.confidence = 55.0;
    strong.move = 0.0123;
    strong.newValue = 101.5;
    strong.leader = "B";
    strong.follower = "A";
    strong.dateText = "1/5/24";
    stBestLag weak = strong;
    weak.confidence = 10.0;
    weak.move = -0.02;
    stBestLag none;
    none.confidence = 0.0;
    // The lines go in with confidences 10, 0 and 55 and must come out as 55, 10, 0. A path with a
    // comma or a quote is put in quotes with its inner quotes doubled, and a result at confidence
    // 0 has a sentence in place of its figures.
    const CString joined = JoinBatchLines({{10.0, FormatBatchLine("/d/a.csv", "/d/b.csv", weak)},
                                           {0.0, FormatBatchLine("/d/x,y.csv", "/d/\"q\".csv", none)},
                                           {55.0, FormatBatchLine("/d/b.csv", "/d/a.csv", strong)}});
    EXPECT_EQ(FormatBatchHeader(FALSE) + joined,
              "File1,File2,Offset,Total Avg,Last Avg,Confidence Level,Leader Symbol,Follower Symbol,Days "
              "Offset,Move Percent,New Value,Date\r\n"
              "/d/b.csv,/d/a.csv,-3,50.00%,60.00%,55.00%,B,A,+3,+1.23%,101.50,1/5/24\r\n"
              "/d/a.csv,/d/b.csv,-3,50.00%,60.00%,10.00%,B,A,+3,-2.00%,101.50,1/5/24\r\n"
              "\"/d/x,y.csv\",\"/d/\"\"q\"\".csv\",Confidence Level at 0% - No Predictive Capabilities\r\n");
    // The bar header differs in the ninth column's name. The eight names before it, with their
    // commas, take 85 characters, so finding it at 85 shows that they are unchanged.
    EXPECT_EQ(FormatBatchHeader(TRUE).Find("Bars Offset"), 85);
    EXPECT_EQ(JoinBatchLines({}), "No Results");
}

} // namespace
