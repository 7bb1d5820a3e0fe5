/*
 * Checks the single-weight training step StepWeight, the activation functions and the fast fifth
 * power. Expected results are worked out in double from the update formula: the new weight is the
 * old one plus 0.6666 of the new change plus 0.3333 of the previous change, minus a decay of
 * 0.00035 times the fifth power of the weight. StepWeight keeps its state behind pointers, so the
 * tests supply that storage themselves and look at it after each step.
 */
#include "servers/synaptor/WeightStep.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

// One state of each field, as a layer's arrays would hold it.
struct TOneState {
    float change = 1e-10f, previous = 1e-10f, rate = 0.075f, lastDiff = 0, largest = 0, lastFactor = 0,
          damping = 0;
    float gLo = -10, gHi = 10, wLo = -1.5f, wHi = 1.5f;
    int first = 1;
    // The returned pointers lead into this object, so they are valid only as long as it lives, and
    // each step changes its fields directly.
    TStateArrays<float> Arrays()
    {
        TStateArrays<float> s;
        s.change = &change;
        s.previousChange = &previous;
        s.firstStep = &first;
        s.rate = &rate;
        s.lastDifference = &lastDiff;
        s.largestDifference = &largest;
        s.lastFactor = &lastFactor;
        s.dampingScale = &damping;
        s.gradientLow = &gLo;
        s.gradientHigh = &gHi;
        s.weightLow = &wLo;
        s.weightHigh = &wHi;
        return s;
    }
};

double Decay(double w)
{
    return 0.00035 * std::pow(w, 5.0);
}

TEST(WeightStep, StepTable)
{
    struct Case {
        const char* name;
        int first;
        float change, largest, rate; // state before
        float g, w;
        bool ok;
        double rateAfter, changeAfter, wAfter;
    };
    // Both factors follow from the last change minus the new one. With 0.02 before and 0.1 x 0.1 =
    // 0.01 now, the difference is 0.01 and the rate grows by about 1.15, from 0.1 to 0.115. With
    // 0.005 before, the difference is -0.005 and the rate shrinks by about 0.913.
    const double up = 1.0 / (1.0 - 0.15 * std::tanh(0.01 / 0.0075));
    const double down = 1.0 + 0.15 * std::tanh(-0.005 / 0.0075);
    // The expected change uses the rate from before the step; an adjusted rate first counts in the
    // next one. In the dropped case 2.0 x 1.0 exceeds the weight limit of 1.5, so the change
    // becomes 0 and only the previous change still moves the weight.
    const Case cases[] = {
        {"first step keeps the rate", 1, 1e-10f, 0, 0.075f, 0.2f, 0.1f, true, 0.075, 0.015,
         0.1 + 0.6666 * 0.015 + 0.3333e-10 - Decay(0.1)},
        {"a step half the last raises the rate", 0, 0.02f, 0, 0.1f, 0.1f, 0.0f, true, 0.1 * up, 0.01,
         0.6666 * 0.01 + 0.3333 * 0.02},
        {"a larger step lowers the rate", 0, 0.005f, 0.01f, 0.1f, 0.1f, 0.0f, true, 0.1 * down, 0.01,
         0.6666 * 0.01 + 0.3333 * 0.005},
        {"the rate stops at 1", 0, 0.02f, 0, 1.0f, 0.01f, 0.0f, true, 1.0, 0.01,
         0.6666 * 0.01 + 0.3333 * 0.02},
        {"the rate stops at 0.05", 0, 0.0025f, 0.01f, 0.05f, 0.1f, 0.0f, true, 0.05, 0.005,
         0.6666 * 0.005 + 0.3333 * 0.0025},
        {"an upper weight stays there", 1, 1e-10f, 0, 0.075f, 1.0f, 1.5f, true, 0.075, 0.075, 1.5},
        {"a gradient of 10 is taken", 1, 1e-10f, 0, 0.075f, 10.0f, 0.0f, true, 0.075, 0.75, 0.6666 * 0.75},
        {"a gradient above 10 fails", 1, 1e-10f, 0, 0.075f, 10.5f, 0.3f, false, 0.075, 1e-10, 0.3},
        {"a gradient below -10 fails", 1, 1e-10f, 0, 0.075f, -10.001f, 0.3f, false, 0.075, 1e-10, 0.3},
        {"a change beyond the weight range is dropped", 1, 1e-10f, 0, 1.0f, 2.0f, 0.0f, true, 1.0, 0.0,
         0.3333e-10},
        {"decay pulls a large weight in", 1, 1e-10f, 0, 0.075f, 0.0f, 1.2f, true, 0.075, 0.0,
         1.2 + 0.3333e-10 - Decay(1.2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TOneState s;
        s.first = c.first;
        s.change = c.change;
        s.largest = c.largest;
        s.rate = c.rate;
        float w = c.w;
        EXPECT_EQ(StepWeight(c.g, w, s.Arrays(), 0), c.ok);
        EXPECT_NEAR(s.rate, c.rateAfter, 1e-6);
        EXPECT_NEAR(s.change, c.changeAfter, 1e-7);
        EXPECT_NEAR(w, c.wAfter, 2e-7);
        // A refused gradient must leave rate, change and weight as they were, which the expected
        // values above state. The flag and the previous change are checked for accepted steps
        // only.
        if (c.ok) {
            EXPECT_EQ(s.first, 0);
            EXPECT_EQ(s.previous, c.change);
        }
    }
}

TEST(WeightStep, RateStaysWithinItsBoundsOverManySteps)
{
    TOneState s;
    float w = 0;
    for (int i = 0; i < 2000; ++i) {
        // The gradients run from -10 to 2.5 in a pattern that repeats every 35 steps. -10 lies
        // exactly on the accepted limit, so no step may be refused.
        const float g = (i % 7 < 3 ? 0.5f : -2.0f) * float(1 + i % 5);
        ASSERT_TRUE(StepWeight(g, w, s.Arrays(), 0));
        ASSERT_GE(s.rate, 0.05f);
        ASSERT_LE(s.rate, 1.0f);
        ASSERT_GE(w, -1.5f);
        ASSERT_LE(w, 1.5f);
    }
}

TEST(WeightStep, DoubleFormRoundsTheBlendToSingle)
{
    TStateArrays<double> s;
    double change = 1e-10, previous = 1e-10, rate = 0.075, lastDiff = 0, largest = 0, lastFactor = 0,
           damping = 0;
    double gLo = -10, gHi = 10, wLo = -1.5, wHi = 1.5;
    int first = 1;
    // The pointers are matched to the fields by position, so their order has to follow the
    // declaration of TStateArrays.
    s = {&change,     &previous, &first, &rate, &lastDiff, &largest,
         &lastFactor, &damping,  &gLo,   &gHi,  &wLo,      &wHi};
    double w = 0.1;
    ASSERT_TRUE(StepWeight(0.3, w, s, 0));
    // The whole increment is computed in double, rounded to float once, and then added to the
    // double weight. The comparison is exact, so rounding at another point would fail.
    const double bracket = 0.6666 * (0.3 * 0.075) + 0.3333 * 1e-10 - 0.00035 * std::pow(0.1, 5.0);
    EXPECT_EQ(w, 0.1 + double(float(bracket)));
}

TEST(WeightStep, ActivationPairs)
{
    EXPECT_FLOAT_EQ(Logistic(0.5f, 1.0f), float(1.0 / (1.0 + std::exp(-0.5))));
    EXPECT_FLOAT_EQ(Tangent(0.5f, 2.0f), float(std::tanh(1.0)));
    EXPECT_FLOAT_EQ(LogisticDerivative(0.8f, 3.0f), 0.8f * 0.2f) << "the gain is not used";
    EXPECT_FLOAT_EQ(TangentDerivative(0.5f, 2.0f), 1.5f);
}

// Every float of the checked range gives pow's own float. Long: run by its own test entry.
TEST(Pow5Exhaustive, FastFifthPowerEqualsPowForEveryFloatInRange)
{
    if (!std::getenv("ZEVA_EXHAUSTIVE")) GTEST_SKIP() << "set ZEVA_EXHAUSTIVE=1 to run";
    // For positive floats the bit patterns rise with the value, so counting from 0 to this pattern
    // visits every float from zero to 1.5. The sign bit adds the negative half, about 2.1 billion
    // values in all.
    const std::uint32_t top = 0x3FC00000u; // 1.5f
    cpu_set_t usable;
    CPU_ZERO(&usable);
    // The affinity mask counts the processors this process may really use; if it cannot be read,
    // one thread does the work.
    const unsigned threads = sched_getaffinity(0, sizeof usable, &usable) == 0
                                 ? static_cast<unsigned>(std::max(1, CPU_COUNT(&usable)))
                                 : 1u;
    std::atomic<std::uint64_t> mismatches{0};
    std::atomic<std::uint32_t> firstBad{0};
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            std::uint64_t bad = 0;
            // Worker t takes t, t + threads, t + 2 x threads and so on, so no pattern is left out
            // or checked twice.
            for (std::uint64_t u = t; u <= top; u += threads)
                for (std::uint32_t sign : {0u, 0x80000000u}) {
                    const std::uint32_t bits = static_cast<std::uint32_t>(u) | sign;
                    float w;
                    std::memcpy(&w, &bits, sizeof w);
                    const float slow = static_cast<float>(std::pow(static_cast<double>(w), 5.0));
                    const float fast = Pow5RoundedToFloat(w);
                    // Comparing bytes instead of values also tells -0 from +0.
                    if (std::memcmp(&slow, &fast, sizeof slow) != 0 && bad++ == 0) firstBad = bits;
                }
            mismatches += bad;
        });
    // The totals are final only after every worker has been joined.
    for (std::thread& t : workers)
        t.join();
    EXPECT_EQ(mismatches.load(), 0u) << "first mismatch at bits " << std::hex << firstBad.load();
}

} // namespace
