/*
 * Checks how TTrainingData turns a position and a list of indicator codes into input and target
 * vectors, and how it draws training positions. A six-entry fake keeps the expected values easy to
 * work out by hand: each input value tells which position it came from.
 */
#include "servers/synaptor/TrainingData.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "servers/synaptor/tests/FakeTrainingData.h"

namespace {

// RSI (81) holds 10 x position, close (113) 100 + position; no open array.
struct SixEntries {
    SixEntries() { Fill(fake); }
    static void Fill(TFakeTrainingData<float>& fake)
    {
        fake.SetInput(81, {0, 10, 20, 30, 40, 50});
        fake.SetInput(113, {100, 101, 102, 103, 104, 105});
        fake.SetTarget(113, {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f});
        fake.SetTarget(110, {0.7f, 0.7f, 0.7f, 0.7f, 0.7f, 0.8f});
    }
    TFakeTrainingData<float> fake{6};
};

TEST(TrainingData, RepeatedCodesGiveTheirMostRecentValuesInSequenceOrder)
{
    SixEntries six;
    TFakeTrainingData<float>& fake = six.fake;
    struct Case {
        std::vector<int> codes;
        std::vector<float> expected;
    };
    // At position 5 three RSI codes read positions 3, 4 and 5, oldest first, giving 30, 40, 50.
    // When codes alternate, each counts its own repeats: RSI gives 40 and 50, close 104 and 105.
    const Case cases[] = {
        {{81, 81, 81}, {30, 40, 50}},
        {{81, 113, 81, 113}, {40, 104, 50, 105}},
        {{110, 81, 110}, {0, 50, 0}}, // open is absent: its slots stay 0
    };
    for (const Case& c : cases) {
        std::vector<float> out(c.codes.size(), -1.0f);
        ASSERT_TRUE(fake.data.GatherInputs(5, static_cast<int>(c.codes.size()), c.codes.data(), out.data()));
        EXPECT_EQ(out, c.expected);
    }
}

TEST(TrainingData, GatherRefusesWhatItCannotServe)
{
    SixEntries six;
    TFakeTrainingData<float>& fake = six.fake;
    float out[3] = {};
    const int lagged[] = {81, 81, 81};
    // Three equal codes at position 1 would need position -1. Position 2 is the first that has
    // both lags.
    EXPECT_FALSE(fake.data.GatherInputs(1, 3, lagged, out)) << "a lag before position 0";
    EXPECT_TRUE(fake.data.GatherInputs(2, 3, lagged, out));
    const int unknown[] = {81, 2};
    EXPECT_FALSE(fake.data.GatherInputs(3, 2, unknown, out));
    EXPECT_FALSE(fake.data.GatherInputs(6 + kPredictionRoom, 1, lagged, out)) << "beyond the capacity";
    EXPECT_FALSE(fake.data.GatherInputs(-1, 1, lagged, out));
}

TEST(TrainingData, TargetsBeyondTheDataLeaveTheSlotsAlone)
{
    SixEntries six;
    TFakeTrainingData<float>& fake = six.fake;
    const int codes[] = {113, 110};
    float out[2] = {-1, -1};
    ASSERT_TRUE(fake.data.GatherTargets(5, 2, codes, out));
    EXPECT_EQ(out[0], 0.6f);
    EXPECT_EQ(out[1], 0.8f);
    out[0] = out[1] = -1;
    // Position 6 is one past the six targets. The call succeeds without writing, so the caller's
    // -1 remains; a code that is no target, such as 81, makes it fail.
    EXPECT_TRUE(fake.data.GatherTargets(6, 2, codes, out));
    EXPECT_EQ(out[0], -1);
    const int bad[] = {113, 81};
    EXPECT_FALSE(fake.data.GatherTargets(0, 2, bad, out));
    EXPECT_FALSE(fake.data.GatherTargets(-1, 2, codes, out));
}

TEST(TrainingData, DrawsCoverBothBoundsAndRepeatUnderTheSeed)
{
    TFakeTrainingData<double> fake(20);
    fake.SetTrainWindow(3, 7, 4);
    std::set<int> seen;
    std::vector<int> first;
    for (int i = 0; i < 200; ++i)
        first.push_back(fake.data.DrawTrainEntry());
    seen.insert(first.begin(), first.end());
    EXPECT_EQ(seen, (std::set<int>{3, 4, 5, 6, 7}));

    // Going back to the server's seed must replay the first 200 draws, which means a new data set
    // starts from that same seed.
    fake.data.GetRandom().SetSeed(kServerRandomSeed);
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(fake.data.DrawTrainEntry(), first[i]);

    fake.SetTrainWindow(9, 8, 0);
    EXPECT_EQ(fake.data.DrawTrainEntry(), 9) << "an empty window gives its lower bound";
}

} // namespace
