/*
 * Checks the drawdown estimate drawn from monthly changes and returns, and the table rows made
 * from it. The statistics are computed first and then formatted, so the tests look at the raw
 * numbers as well as at the texts, colours and bar length a user sees.
 */
#include "servers/zevatools/tools/MaxDrawDownMath.h"

#include <gtest/gtest.h>

namespace {

constexpr COLORREF kDrawDownTestRed = RGB(255, 0, 0);
constexpr COLORREF kDrawDownTestBlack = RGB(0, 0, 0);

TEST(DrawDownStats, FourDeviationsOfTheMonthlyReturns)
{
    // The mean return is 0 and the squares add up to 0.003, so the variance is 0.003 / 4 = 0.00075
    // and the deviation 0.02739. Four of these give the drawdown of 10.954 %, which the bar cuts
    // to 10.
    const double changes[] = {1, -1, 2, -2};
    const double returns[] = {0.02, -0.01, 0.03, -0.04};
    const double closes[] = {40, 50};
    const TDrawDownStats stats = CalcDrawDownStats(changes, returns, 4, closes, 2);
    EXPECT_NEAR(stats.MeanReturn, 0.0, 1e-15);
    EXPECT_NEAR(stats.Variance, 0.00075, 1e-12);
    EXPECT_NEAR(stats.DrawDown / 4, 0.02739, 1e-5);
    // The variance is put into dollars with the mean close of 45.
    EXPECT_NEAR(stats.VarianceDollars, 0.00075 * 45, 1e-12);
    EXPECT_DOUBLE_EQ(stats.AbsDevChange, 1.5);
    EXPECT_NEAR(stats.AbsDevReturn, 0.025, 1e-12);
    EXPECT_EQ(stats.RiskBar, 10);
    TDrawDownRow rows[kDrawDownRows];
    FormatDrawDownRows(stats, {}, rows);
    EXPECT_EQ(rows[3].Percent.Text, "10.954%  ");
    // The drawdown uses the last close instead: 0.10954 * 50 = 5.477.
    EXPECT_EQ(rows[3].Dollars.Text, "5.477  ");
    EXPECT_EQ(rows[3].Dollars.Color, kDrawDownTestRed);
    EXPECT_EQ(rows[1].Percent.Text, "0.075%  ");
    EXPECT_EQ(rows[2].Dollars.Text, "1.500  ");
    EXPECT_EQ(rows[2].Percent.Text, "2.500%  ");
    // The dollar cells take the price format when one is given.
    FormatDrawDownRows(
        stats, [](double v) { return CString(v > 5 ? "big" : "small"); }, rows);
    EXPECT_EQ(rows[3].Dollars.Text, "big");
    EXPECT_EQ(rows[3].Percent.Text, "10.954%  ");
}

TEST(DrawDownStats, RowsOfTheEdgeCases)
{
    const double fall[] = {-1, -2};
    const double fallReturns[] = {-0.02, -0.01};
    const double swing[] = {10, -10};
    const double swingReturns[] = {1.0, -1.0};
    const double closes[] = {10};
    struct Case {
        const double *changes, *returns;
        int months;
        const char *dollars0, *percent0;
        COLORREF color0;
        int bar;
        const char* drawDown;
    } const cases[] = {
        // A negative average return shows its size in red.
        {fall, fallReturns, 2, "1.500  ", "1.500%  ", kDrawDownTestRed, 2, "2.000%  "},
        // A drawdown beyond 100 % leaves the bar at its end.
        {swing, swingReturns, 2, "0.000  ", "0.000%  ", kDrawDownTestBlack, 100, "400.000%  "},
        // No month: every statistic is 0.
        {fall, fallReturns, 0, "0.000  ", "0.000%  ", kDrawDownTestBlack, 0, "0.000%  "},
    };
    for (const Case& c : cases) {
        const TDrawDownStats stats = CalcDrawDownStats(c.changes, c.returns, c.months, closes, 1);
        TDrawDownRow rows[kDrawDownRows];
        FormatDrawDownRows(stats, {}, rows);
        EXPECT_EQ(rows[0].Dollars.Text, c.dollars0) << c.months;
        EXPECT_EQ(rows[0].Percent.Text, c.percent0) << c.months;
        EXPECT_EQ(rows[0].Dollars.Color, c.color0) << c.months;
        EXPECT_EQ(rows[0].Percent.Color, c.color0) << c.months;
        EXPECT_EQ(stats.RiskBar, c.bar) << c.months;
        EXPECT_EQ(rows[3].Percent.Text, c.drawDown) << c.months;
    }
}

} // namespace
