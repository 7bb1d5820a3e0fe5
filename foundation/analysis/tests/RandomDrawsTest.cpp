#include "foundation/analysis/RandomDraws.h"

#include <gtest/gtest.h>

namespace {

CRandomGenerator Seeded()
{
    return MakeServerRandomGenerator();
}

} // namespace

// Each helper takes exactly one value and compares that value's uniform form with its threshold.
TEST(RandomDraws, EachDrawTakesOneValueAndComparesItsUniformForm)
{
    CRandomGenerator reference = Seeded();
    CRandomGenerator g = Seeded();
    for (int i = 0; i < 200; ++i) {
        const double u = static_cast<double>(reference.NextValue()) * reference.GetScale();
        ASSERT_GE(u, 0.0);
        ASSERT_LT(u, 1.0);
        switch (i % 4) {
        case 0: EXPECT_EQ(RandomUniform(g), u); break;
        case 1: EXPECT_EQ(RandomBool(g), u < 0.5 ? TRUE : FALSE); break;
        case 2: EXPECT_EQ(RandomChance(g, 0.3), u < 0.3 ? TRUE : FALSE); break;
        case 3: EXPECT_EQ(RandomBetween(g, -2.0, 3.0), -2.0 + u * 5.0); break;
        }
    }
}

TEST(RandomDraws, ChanceZeroNeverAndOneAlways)
{
    CRandomGenerator g = Seeded();
    int coins = 0;
    for (int i = 0; i < 1000; ++i) {
        EXPECT_FALSE(RandomChance(g, 0.0));
        EXPECT_TRUE(RandomChance(g, 1.0));
        coins += RandomBool(g);
    }
    // A fair coin over a thousand throws stays well inside these bounds.
    EXPECT_GT(coins, 420);
    EXPECT_LT(coins, 580);
}
