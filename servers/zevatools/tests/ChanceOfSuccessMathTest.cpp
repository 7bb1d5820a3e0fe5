/*
 * Checks the odds formulas of a trading method against values worked out in closed form, passing
 * the computed chance on to the capital calculation.
 */
#include "servers/zevatools/tools/ChanceOfSuccessMath.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(ChanceOfSuccessMath, TheMethodsOddsGiveTheChanceAndTheCapitalToRisk)
{
    const struct {
        double p;
        int n;
        double r;
        double chance;
        double capital; // NAN: not checked
    } cases[] = {
        {0.55, 5, 0.50, 1.0 - std::pow(0.9 / 1.1, 5), 0.05334},
        {0.55, 5, 0.75, 1.0 - std::pow(0.4 / 1.6, 5), 0.19968},
        {0.50, 5, 0.50, 0.0, -0.2},
        // A losing method is ruin, whatever the power's parity.
        {0.10, 5, 0.0, 0.0, NAN},
        {0.10, 4, 0.0, 0.0, NAN},
        {1.00, 1, 1.0, 1.0, NAN},
    };
    for (const auto& c : cases) {
        const double chance = CalcChanceOfSuccess(c.p, c.n, c.r);
        EXPECT_NEAR(chance, c.chance, 1e-9) << c.p << " " << c.n << " " << c.r;
        if (!std::isnan(c.capital)) {
            // For the first row the chance is 0.63335 and 2 x 0.50 = 1, so the capital is (0.63335
            // x 2 - 1) / 1 / 5 = 0.05334.
            EXPECT_NEAR(CalcCapitalToRisk(2 * c.r, chance, c.n), c.capital, 1e-4) << c.p;
        }
    }
    EXPECT_EQ(static_cast<int>(CalcChanceOfSuccess(0.55, 5, 0.5) * 100), 63);
    // The chance is 99.90%: the cast cuts it to 99, where rounding would give 100.
    EXPECT_EQ(static_cast<int>(CalcChanceOfSuccess(0.55, 5, 0.75) * 100), 99);
}

TEST(ChanceOfSuccessMath, TheRiskOfRuinIsThePowerOfTheRatio)
{
    for (int n = 1; n <= 25; ++n)
        EXPECT_NEAR(CalcRiskOfRuin(0.6, n, 0.5), std::pow(0.8 / 1.2, n), 1e-12) << n;
}
