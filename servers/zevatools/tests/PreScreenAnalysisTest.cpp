/*
 * Runs generated close series through the pre-screen analysis and checks the result it fills in,
 * then checks the smaller calculations on their own: correlation threshold, chaos value, rating
 * and age colour. The analysis picks a start bar whose range puts the last close nearest the
 * middle, correlates windows of the closes from there on, and derives the chaos value that the
 * rating turns into text and colour. The correlation matrix belongs to the caller and passes from
 * run to run, so its memory can be reused, while a result that was never filled keeps recognisable
 * constructed values.
 */
#include "servers/zevatools/tools/PreScreenAnalysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "foundation/analysis/SeriesStats.h"
#include "interfaces/TSeriesStats.h"

namespace {

// Parallel arrays: index i of both is the same bar. The times may stay empty when a test passes a
// null time pointer itself.
struct ScreenedSeries {
    std::vector<double> closes;
    std::vector<LONGLONG> times;
};

// A wave on a slow rise, one bar a day.
ScreenedSeries Screened(int n, double period = 37.0)
{
    ScreenedSeries s;
    for (int i = 0; i < n; ++i) {
        // The values depend only on n and period, so runs repeat exactly. With the swings of 8 and
        // 0.7 around 100 the closes stay above 91, clear of zero.
        s.closes.push_back(100 + 8 * std::sin(6.283185307179586 * i / period) + 0.002 * i +
                           0.7 * std::sin(i * 1.37));
        s.times.push_back(978393600LL + 86400LL * i);
    }
    return s;
}

// The length is taken from the closes alone, so the times must be at least as long. The matrix
// comes in by reference, which lets a test look at it afterwards or hand it to the next run.
int Analyse(ScreenedSeries& s, CWindowCorrelationMatrix& matrix, TPreScreenResult* result,
            const std::atomic<int>* cancel = nullptr)
{
    return AnalysePreScreenSeries(s.closes.data(), s.times.data(), static_cast<int>(s.closes.size()), matrix,
                                  cancel, result);
}

} // namespace

TEST(PreScreenAnalysis, TooShortBelow675ClosesAnalysedFrom675)
{
    CWindowCorrelationMatrix matrix;
    for (int n : {0, 224, 674}) {
        // With n = 0 both vectors are empty, so the call must return before it reads a close or a
        // time.
        ScreenedSeries s = Screened(n);
        TPreScreenResult r;
        EXPECT_EQ(Analyse(s, matrix, &r), PRESCREEN_TOO_SHORT) << n;
        // 2.0 lies outside the 0 to 1 of an analysed series, so a short series can't be mistaken
        // for a very chaotic one.
        EXPECT_EQ(r.Chaos, 2.0) << n;
        EXPECT_EQ(r.Position, 1.0) << n;
        EXPECT_EQ(r.PositionSide, 1) << n;
        // Here the field holds the 675 closes that are needed, not the number supplied.
        EXPECT_EQ(r.EntriesUsed, 675) << n;
        EXPECT_EQ(r.WindowLength, 0) << n;
        EXPECT_EQ(r.MeanCorrelation, 0.0) << n;
        EXPECT_EQ(r.Analysed, 0) << n;
        EXPECT_EQ(r.Notation, "Insufficient Entries") << n;
        EXPECT_EQ(r.LastBarTime, n ? s.times.back() : 0) << n;
        // The rating counts a short series as failed but keeps its text; a result that was never
        // filled also fails, with an empty text.
        const TPreScreenRating rating = RatePreScreenResult(r);
        EXPECT_TRUE(rating.Failed) << n;
        EXPECT_EQ(rating.Notation, "Insufficient Entries") << n;
    }
    ScreenedSeries s = Screened(675);
    TPreScreenResult r;
    ASSERT_EQ(Analyse(s, matrix, &r), PRESCREEN_ANALYSED);
    EXPECT_EQ(r.Analysed, 1);
    // The window length is 21 only if some share of the correlations is significant; otherwise
    // 10000 takes its place.
    EXPECT_EQ(r.WindowLength, r.SignificantShare > 0 ? 21 : 10000);
    EXPECT_GE(r.Chaos, 0.0);
    EXPECT_LE(r.Chaos, 1.0);
    EXPECT_EQ(r.LastBarTime, s.times.back());
    EXPECT_EQ(r.Notation, RatePreScreenResult(r).Notation);
    // The one start tried when the bounds meet: 675 - 451 = 224 is below 375.
    EXPECT_GT(r.EntriesUsed, 0);
    EXPECT_LE(r.EntriesUsed, 675 - 224);
}

TEST(PreScreenAnalysis, AFlatSeriesStandsAtMinusOneAndIsExtrapolating)
{
    ScreenedSeries s{std::vector<double>(900, 42.0), {}};
    CWindowCorrelationMatrix matrix;
    TPreScreenResult r;
    // Null times are allowed: the analysis runs on the closes alone and leaves LastBarTime at 0.
    ASSERT_EQ(AnalysePreScreenSeries(s.closes.data(), nullptr, 900, matrix, nullptr, &r), PRESCREEN_ANALYSED);
    // A flat series has a range of zero, so the position can't come from a division by it; it is
    // set to -1, which the rating then reads as beyond 0.6.
    EXPECT_EQ(r.Position, -1.0);
    EXPECT_EQ(r.PositionSide, -1);
    EXPECT_EQ(r.LastBarTime, 0);
    EXPECT_EQ(r.Notation, "Extrapolating");
    EXPECT_EQ(RatePreScreenResult(r).Color, RGB(127, 0, 0));
}

TEST(PreScreenAnalysis, TheSearchStopsAtAPositionOfExactlyZero)
{
    // 1000 closes: starts 549 down to 376. From 549 the range is 0 .. 2 and the last close 1.
    ScreenedSeries s = Screened(1000);
    // These values run from 0.25 to 0.75, so the 0 and the 2 set below are the extremes from bar
    // 549 on. The position is then 2 * (1 - 0) / (2 - 0) - 1 = 0. A start one bar earlier would
    // take in a close near 100 and push the position towards -1.
    for (size_t i = 549; i < 1000; ++i)
        s.closes[i] = 0.5 + 0.25 * std::sin(static_cast<double>(i));
    s.closes[600] = 0;
    s.closes[700] = 2;
    s.closes[999] = 1;
    s.closes[300] = -50; // would move the range of every start below 549
    CWindowCorrelationMatrix matrix;
    TPreScreenResult r;
    ASSERT_EQ(Analyse(s, matrix, &r), PRESCREEN_ANALYSED);
    EXPECT_EQ(r.Position, 0.0);
    EXPECT_EQ(r.PositionSide, 0);
    EXPECT_EQ(r.EntriesUsed, 1000 - 549);
}

TEST(PreScreenAnalysis, LongSeriesSearchStartsUpTo9174AndAnalyseTheLast2000)
{
    // Rising throughout: every start puts the last close at the top, so the first start tried stays.
    ScreenedSeries rising;
    for (int i = 0; i < 10000; ++i) {
        rising.closes.push_back(100 + 0.01 * i);
        rising.times.push_back(86400LL * i);
    }
    CWindowCorrelationMatrix matrix;
    TPreScreenResult r;
    ASSERT_EQ(Analyse(rising, matrix, &r), PRESCREEN_ANALYSED);
    // 826 closes remain, fewer than 2000, so the cap on the analysed length plays no part here.
    EXPECT_EQ(r.EntriesUsed, 10000 - 9174);
    EXPECT_EQ(r.Position, 1.0);
    EXPECT_EQ(r.Notation, "Extrapolating");

    // A peak at 450 above the last close: the smallest position lies at the lowest start, 376,
    // which leaves 2624 closes; only the last 2000 are analysed.
    ScreenedSeries peaked = Screened(3000);
    for (size_t i = 0; i < 3000; ++i)
        peaked.closes[i] = 100 + 10.0 * static_cast<double>(i) / 3000;
    peaked.closes[450] = 120;
    // The tail begins at bar 1000, so the peak at 450 steers the search for a start but is not
    // among the closes correlated.
    std::vector<double> tail(peaked.closes.end() - 2000, peaked.closes.end());
    ASSERT_EQ(Analyse(peaked, matrix, &r), PRESCREEN_ANALYSED);
    EXPECT_EQ(r.EntriesUsed, 2000);
    TSeriesStats<double> scaling;
    // The scaling has to come before the correlation, as in the analysis itself, because the
    // shares are compared for exact equality below.
    scaling.ScaleData(tail.data(), 2000, 2, -1, 1);
    CWindowCorrelationMatrix direct;
    TWindowCorrelationStats stats;
    ASSERT_TRUE(
        CalcWindowCorrelations(tail.data(), 2000, 21, CalcCorrelationThreshold(21, 0.05), direct, &stats));
    // A share that is not positive is reported as 0, so the expected value is limited the same
    // way.
    EXPECT_EQ(r.SignificantShare, stats.share > 0 ? stats.share : 0.0);
    // The side is the number of closes less the window length: 2000 - 21 = 1979.
    EXPECT_EQ(direct.GetSide(), 1979);
}

TEST(PreScreenAnalysis, TheThresholdOfWindowsOf21)
{
    EXPECT_NEAR(CalcCorrelationThreshold(21, 0.05), 0.343, 5e-4);
}

TEST(PreScreenAnalysis, ChaosValueAtTheWeightLimits)
{
    // The chaos is 1 - weight * 2 * share * mean, held to 0 to 1. The weight falls in a straight
    // line from 1 at |p| = 0.2 to 0.25 at |p| = 1, so 0.6 gives 1 - 0.75 * 0.4 / 0.8 = 0.625. The
    // limits are reached with 1 - 1.62 = -0.62, which becomes 0, and 1 + 0.5 = 1.5, which becomes
    // 1.
    const struct {
        double share, mean, position, chaos;
    } cases[] = {
        {0.3, 0.5, 0.2, 1 - 1.0 * 2 * 0.3 * 0.5},   // full weight from |p| = 0.2 down
        {0.3, 0.5, -0.2, 1 - 1.0 * 2 * 0.3 * 0.5},  //
        {0.3, 0.5, 0.0, 1 - 1.0 * 2 * 0.3 * 0.5},   // the weight stays at 1
        {0.3, 0.5, 1.0, 1 - 0.25 * 2 * 0.3 * 0.5},  // a quarter at |p| = 1
        {0.3, 0.5, -1.0, 1 - 0.25 * 2 * 0.3 * 0.5}, //
        {0.3, 0.5, 0.6, 1 - 0.625 * 2 * 0.3 * 0.5}, // between
        {0.9, 0.9, 0.0, 0.0},                       // limited at 0
        {-0.5, 0.5, 0.0, 1.0},                      // and at 1
    };
    for (const auto& c : cases)
        EXPECT_NEAR(CalcChaosValue(c.share, c.mean, c.position), c.chaos, 1e-15) << c.position;
}

TEST(PreScreenAnalysis, RatingTableAtItsBorders)
{
    constexpr COLORREF red = RGB(127, 0, 0), amber = RGB(255, 190, 0), green = RGB(0, 127, 0), black = 0;
    const double eps = 1e-9;
    // A position beyond 0.6 on either side overrides even an excellent chaos value; 0.6 itself
    // does not. A chaos of exactly 0.6 is a case of its own: bold, but still black and without
    // text.
    const struct {
        double chaos, position;
        const char* notation;
        COLORREF color;
        BOOL bold;
    } cases[] = {
        {0.4 - eps, 0.0, "Excellent Candidate", green, TRUE},
        {0.4, 0.0, "Good Candidate", black, TRUE},
        {0.5 - eps, 0.0, "Good Candidate", black, TRUE},
        {0.5, 0.0, "", black, FALSE},
        {0.6 - eps, 0.0, "", black, FALSE},
        {0.6, 0.0, "", black, TRUE},
        {0.6 + eps, 0.0, "Use Caution", amber, TRUE},
        {0.7, 0.0, "Use Caution", amber, TRUE},
        {0.7 + eps, 0.0, "Very Chaotic", red, TRUE},
        {0.1, 0.6, "Excellent Candidate", green, TRUE},
        {0.1, 0.6 + eps, "Extrapolating", red, TRUE},
        {0.1, -0.6 - eps, "Extrapolating", red, TRUE},
    };
    for (const auto& c : cases) {
        TPreScreenResult r;
        r.Analysed = 1;
        r.Chaos = c.chaos;
        r.Position = c.position;
        const TPreScreenRating rating = RatePreScreenResult(r);
        EXPECT_FALSE(rating.Failed) << c.chaos;
        EXPECT_EQ(rating.Notation, c.notation) << c.chaos << " " << c.position;
        EXPECT_EQ(rating.Color, c.color) << c.chaos << " " << c.position;
        EXPECT_EQ(rating.BoldChaos, c.bold) << c.chaos << " " << c.position;
    }
    TPreScreenResult failed; // a load that failed keeps the constructed chaos
    const TPreScreenRating rating = RatePreScreenResult(failed);
    EXPECT_TRUE(rating.Failed);
    EXPECT_EQ(rating.Notation, "");
    EXPECT_EQ(rating.Color, red);
    EXPECT_TRUE(rating.BoldChaos);
}

TEST(PreScreenAnalysis, AgeColours)
{
    // Up to 5 days the colour is black, from 6 to 10 amber and from 11 red; the pairs stand on
    // both sides of each change.
    const struct {
        int days;
        COLORREF color;
    } cases[] = {{0, 0}, {5, 0}, {6, RGB(255, 190, 0)}, {10, RGB(255, 190, 0)}, {11, RGB(127, 0, 0)}};
    for (const auto& c : cases)
        EXPECT_EQ(PreScreenAgeColor(c.days), c.color) << c.days;
}

TEST(PreScreenAnalysis, TheMatrixKeepsItsRoomAcrossFilesOfSimilarLength)
{
    CWindowCorrelationMatrix matrix;
    ScreenedSeries first = Screened(2400);
    TPreScreenResult r;
    ASSERT_EQ(Analyse(first, matrix, &r), PRESCREEN_ANALYSED);
    const double* room = matrix.Cells();
    const size_t capacity = matrix.GetCapacity();
    const int firstSide = matrix.GetSide();
    // The matrix reserves 100 more rows and columns than it uses: a side of 1000 would give room
    // for 1100 * 1100 cells.
    ASSERT_EQ(capacity, static_cast<size_t>(firstSide + 100) * (firstSide + 100));
    for (int n : {2300, 2000, 1500}) {
        ScreenedSeries next = Screened(n, 41.0);
        ASSERT_EQ(Analyse(next, matrix, &r), PRESCREEN_ANALYSED) << n;
        // The side follows from the start the search picks, not from n alone, so a shorter series
        // can still need a larger matrix. The same address and capacity are expected only when the
        // new side fits the reserved room.
        if (matrix.GetSide() <= firstSide + 100) {
            EXPECT_EQ(matrix.Cells(), room) << n;
            EXPECT_EQ(matrix.GetCapacity(), capacity) << n;
        }
    }
}

TEST(PreScreenAnalysis, ACancelledRunLeavesNoResult)
{
    CWindowCorrelationMatrix matrix;
    const std::atomic<int> cancel{1};
    // 500 closes are too few to analyse, yet the answer is still cancelled: the flag is looked at
    // before the length decides. The result keeps its constructed chaos of 10000.
    for (int n : {500, 1500}) {
        ScreenedSeries s = Screened(n);
        TPreScreenResult r;
        EXPECT_EQ(Analyse(s, matrix, &r, &cancel), PRESCREEN_CANCELLED) << n;
        EXPECT_EQ(r.Chaos, 10000.0) << n;
        EXPECT_EQ(r.Analysed, 0) << n;
        EXPECT_EQ(r.Notation, "") << n;
    }
}
