/*
 * Checks the exit calculator by handing it a position and comparing the prices, danger figure and
 * formatted cells it returns. The tests start from Position, one round set of figures, and change
 * single fields, so the expected numbers can be worked out by hand. Cells are compared as text
 * with their trailing space, and some by colour, so a change of formatting fails here as well as a
 * change of arithmetic.
 */
#include "servers/zevatools/tools/CalcExitsMath.h"

#include <gtest/gtest.h>

namespace {

constexpr COLORREF kExitsTestGreen = RGB(0, 127, 0);
constexpr COLORREF kExitsTestRed = RGB(255, 0, 0);

// Deviation 2 and volatility 4 differ, so a result shows which of the two it was computed from.
TExitsInput Position(int isShort, int daily)
{
    TExitsInput in;
    in.CurrentPrice = 100;
    in.Shares = 100;
    in.AvgPrice = 100;
    in.AbsDeviation = 2;
    in.Volatility = 4;
    in.Short = isShort;
    in.Daily = daily;
    return in;
}

TEST(CalcExits, StopsAndExitsBySideAndBasis)
{
    // A long position takes its stop from the volatility and its exit from the deviation; a short
    // one swaps them. The stop uses half the figure, the exit a quarter, and the daily basis
    // divides by 30. Long and monthly: 100 - 4 x 0.5 = 98 and 100 + 2 x 0.25 = 100.5.
    struct Case {
        int isShort, daily;
        double stop, exit;
    } const cases[] = {
        {0, 1, 100 - 4 * 0.5 / 30, 100 + 2 * 0.25 / 30},
        {0, 0, 98, 100.5},
        {1, 1, 100 + 2 * 0.5 / 30, 100 - 4 * 0.25 / 30},
        {1, 0, 101, 99},
    };
    for (const Case& c : cases) {
        const TExitsResult r = CalcExits(Position(c.isShort, c.daily), {});
        EXPECT_NEAR(r.StopLoss, c.stop, 1e-9) << c.isShort << c.daily;
        EXPECT_NEAR(r.ExitPoint, c.exit, 1e-9) << c.isShort << c.daily;
        EXPECT_EQ(r.Multiplier, 1.0);
        EXPECT_EQ(r.Danger, 50);
    }
    // The monthly basis moves 30 times as far.
    const TExitsResult daily = CalcExits(Position(0, 1), {});
    const TExitsResult monthly = CalcExits(Position(0, 0), {});
    EXPECT_NEAR(100 - monthly.StopLoss, 30 * (100 - daily.StopLoss), 1e-9);
    EXPECT_NEAR(monthly.ExitPoint - 100, 30 * (daily.ExitPoint - 100), 1e-9);
    EXPECT_EQ(daily.Dollar[kExitsStopLoss].Text, "99.9333 ");
    EXPECT_EQ(daily.Percent[kExitsStopLoss].Text, "0.07% ");
    EXPECT_EQ(daily.Dollar[kExitsAvgCost].Text, "100.0000 ");
    EXPECT_EQ(daily.Dollar[kExitsTotalPaid].Text, "10000.00 ");
}

TEST(CalcExits, TheLossLimitBoundsTheStop)
{
    TExitsInput wideLong = Position(0, 0);
    wideLong.Volatility = 100;
    // Half of 100 would put the stop at 50; the limit holds it 12.5% from the price, at 87.5 here
    // and at 112.5 for the short.
    EXPECT_DOUBLE_EQ(CalcExits(wideLong, {}).StopLoss, 100 * (1 - 0.5 / 4));
    TExitsInput wideShort = Position(1, 0);
    wideShort.AbsDeviation = 100;
    EXPECT_DOUBLE_EQ(CalcExits(wideShort, {}).StopLoss, 100 * (1 + 0.5 / 4));
}

TEST(CalcExits, AnExitShortOfBreakEvenMovesThereAndRaisesTheDanger)
{
    // A commission of 100 on 100 shares is 1 a share, so the long breaks even at 101 and the short
    // at 99. In the first row the plain exit is 99.0167; moving it gives a multiplier of 1.4917,
    // and 50 x 1.4917 = 74.58 is cut to 74. The multiplier divides by the deviation, so a
    // deviation of 0 leaves it at 1.
    struct Case {
        int isShort;
        double current, deviation, breakEven, multiplier;
        int danger;
    } const cases[] = {
        {0, 99, 2, 101, 1 + (101 - (99 + 0.5 / 30 + 1)) / 2, 74},
        {1, 101, 2, 99, 1 - (99 - (101 - 1.0 / 30 - 1)) / 2, 74},
        // Flat monthly changes: the exit still moves, the danger does not.
        {0, 99, 0, 101, 1, 50},
    };
    for (const Case& c : cases) {
        TExitsInput in = Position(c.isShort, 1);
        in.CurrentPrice = c.current;
        in.AbsDeviation = c.deviation;
        in.Commission = 100;
        const TExitsResult r = CalcExits(in, {});
        EXPECT_NEAR(r.ExitPoint, c.breakEven, 1e-9) << c.isShort;
        EXPECT_NEAR(r.Multiplier, c.multiplier, 1e-9) << c.isShort;
        EXPECT_EQ(r.Danger, c.danger) << c.isShort;
    }
}

TEST(CalcExits, ProfitAndLossCells)
{
    TExitsInput in = Position(0, 0);
    in.CurrentPrice = 110;
    in.Commission = 10;
    const TExitsResult r = CalcExits(in, {});
    // 10 x 100 less the commission of 10 is 990, which is 9.90% of the 10000 paid.
    EXPECT_EQ(r.Dollar[kExitsCurrentProfit].Text, "990.00 ");
    EXPECT_EQ(r.Percent[kExitsCurrentProfit].Text, "9.90% ");
    EXPECT_EQ(r.Dollar[kExitsCurrentProfit].Color, kExitsTestGreen);
    // Stop at 108 is above the average price: no loss, a 0 in black.
    EXPECT_EQ(r.Dollar[kExitsPotentialLoss].Text, "0 ");
    EXPECT_EQ(r.Percent[kExitsPotentialLoss].Text, "0.00% ");
    in.CurrentPrice = 90;
    const TExitsResult down = CalcExits(in, {});
    // The current loss is written without a sign, so the colour alone marks it; the potential loss
    // below carries a minus.
    EXPECT_EQ(down.Dollar[kExitsCurrentProfit].Text, "1,010.00 ");
    EXPECT_EQ(down.Dollar[kExitsCurrentProfit].Color, kExitsTestRed);
    // Stop 88: (100 - 88) x 100 + 10 lost.
    EXPECT_EQ(down.Dollar[kExitsPotentialLoss].Text, "-1,210.00 ");
    EXPECT_EQ(down.Percent[kExitsPotentialLoss].Text, "-12.10% ");
    EXPECT_EQ(down.Dollar[kExitsPotentialLoss].Color, kExitsTestRed);
}

TEST(CalcExits, UnguardedDivisionsLeaveCellsEmpty)
{
    TExitsInput in = Position(0, 1);
    in.CurrentPrice = 0;
    const TExitsResult noPrice = CalcExits(in, {});
    // These percentages need a price to divide by, so at price 0 they stay empty while the dollar
    // cell is still filled.
    EXPECT_TRUE(noPrice.Percent[kExitsExitPoint].Text.IsEmpty());
    EXPECT_TRUE(noPrice.Percent[kExitsStopLoss].Text.IsEmpty());
    EXPECT_FALSE(noPrice.Dollar[kExitsExitPoint].Text.IsEmpty());
    in = Position(0, 1);
    in.Shares = 0;
    const TExitsResult noShares = CalcExits(in, {});
    EXPECT_EQ(noShares.Dollar[kExitsAvgCost].Text, "0.0000 ");
    EXPECT_TRUE(noShares.Dollar[kExitsCurrentProfit].Text.IsEmpty());
    EXPECT_TRUE(noShares.Dollar[kExitsPotentialProfit].Text.IsEmpty());
    EXPECT_TRUE(noShares.Dollar[kExitsPotentialLoss].Text.IsEmpty());
}

} // namespace
