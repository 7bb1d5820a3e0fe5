#include "foundation/analysis/TNNMutationParams.h"

#include <gtest/gtest.h>

#include <cstddef>

#include "foundation/analysis/RandomDraws.h"

namespace {

CRandomGenerator Seeded()
{
    return MakeServerRandomGenerator();
}

} // namespace

// Callers in other modules read the record in place: the fields the networks read keep their
// offsets.
TEST(TNNMutationParams, LayoutOfTheFieldsReadInPlace)
{
    EXPECT_EQ(offsetof(TNNMutationParams, m_Rate), 0u);
    EXPECT_EQ(offsetof(TNNMutationParams, m_pGenerator), 8u);
    EXPECT_EQ(offsetof(TNNMutationParams, m_Step), 16u);
    EXPECT_EQ(offsetof(TNNMutationParams, m_Low), 24u);
    EXPECT_EQ(offsetof(TNNMutationParams, m_High), 32u);
    EXPECT_LT(offsetof(TNNMutationParams, m_High), offsetof(TNNMutationParams, m_StepProbability));
    EXPECT_LT(offsetof(TNNMutationParams, m_StepProbability),
              offsetof(TNNMutationParams, m_StepOrMirrorProbability));
    EXPECT_LT(offsetof(TNNMutationParams, m_StepOrMirrorProbability),
              offsetof(TNNMutationParams, m_bFreshOnly));
    // The stream of the bred member comes after every field of the earlier layout.
    EXPECT_LT(offsetof(TNNMutationParams, m_bFreshOnly), offsetof(TNNMutationParams, m_pStream));
}

TEST(TNNMutationParams, ConstructionGivesDefaultsAndFreshOnly)
{
    const TNNMutationParams p(-0.9, 0.9);
    EXPECT_EQ(p.m_Rate, 0.015);
    EXPECT_EQ(p.m_pGenerator, nullptr);
    EXPECT_EQ(p.m_Step, 1.0);
    EXPECT_EQ(p.m_Low, -0.9);
    EXPECT_EQ(p.m_High, 0.9);
    EXPECT_EQ(p.m_StepProbability, 0.0);
    EXPECT_EQ(p.m_StepOrMirrorProbability, 0.0);
    EXPECT_EQ(p.m_Total, 1.0);
    EXPECT_TRUE(p.m_bFreshOnly);
}

TEST(TNNMutationParams, ProbabilitiesFollowTheEnabledWeights)
{
    const struct {
        BOOL step, mirror;
        double stepP, cumulative;
    } cases[] = {
        {TRUE, TRUE, 0.94, 0.95},
        {TRUE, FALSE, 0.94 / 0.99, 0.94 / 0.99},
        {FALSE, TRUE, 0.0, 0.01 / 0.06},
        {FALSE, FALSE, 0.0, 0.0},
    };
    for (const auto& c : cases) {
        TNNMutationParams p(-1, 1);
        p.SetMutationKinds(c.step, c.mirror);
        EXPECT_DOUBLE_EQ(p.m_StepProbability, c.stepP) << c.step << c.mirror;
        EXPECT_DOUBLE_EQ(p.m_StepOrMirrorProbability, c.cumulative) << c.step << c.mirror;
        EXPECT_DOUBLE_EQ(p.m_Total, 1.0);
        EXPECT_EQ(p.m_bFreshOnly, !c.step && !c.mirror);
    }
}

TEST(TNNMutationParams, ChooseKindDrawsOnceAgainstTheProbabilities)
{
    TNNMutationParams p(-1, 1);
    p.SetMutationKinds(TRUE, TRUE);
    p.m_StepProbability = 0.3;
    p.m_StepOrMirrorProbability = 0.6;
    CRandomGenerator reference = Seeded();
    CRandomGenerator g = Seeded();
    int seen[3] = {};
    for (int i = 0; i < 300; ++i) {
        const double u = RandomUniform(reference);
        const eMutationKind expected = u < 0.3 ? kMutationStep : u < 0.6 ? kMutationMirror : kMutationFresh;
        const eMutationKind kind = ChooseMutationKind(p, &g);
        ASSERT_EQ(kind, expected) << i;
        ++seen[kind];
    }
    EXPECT_GT(seen[kMutationFresh], 0);
    EXPECT_GT(seen[kMutationStep], 0);
    EXPECT_GT(seen[kMutationMirror], 0);
}

TEST(TNNMutationParams, ChooseKindFallsBackToTheRecordsGeneratorOrFresh)
{
    TNNMutationParams p(-1, 1);
    p.SetMutationKinds(TRUE, FALSE);
    // No generator anywhere: fresh, and nothing to draw from.
    EXPECT_EQ(ChooseMutationKind(p, nullptr), kMutationFresh);

    CRandomGenerator own = Seeded();
    CRandomGenerator reference = Seeded();
    p.m_pGenerator = &own;
    const double u = RandomUniform(reference);
    EXPECT_EQ(ChooseMutationKind(p, nullptr), u < p.m_StepProbability ? kMutationStep : kMutationFresh);
    EXPECT_EQ(own.GetState(), reference.GetState());

    // Fresh-only never draws.
    p.SetMutationKinds(FALSE, FALSE);
    const LONGLONG before = own.GetState();
    EXPECT_EQ(ChooseMutationKind(p, &own), kMutationFresh);
    EXPECT_EQ(own.GetState(), before);
}
