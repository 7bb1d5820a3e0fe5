/*
 * Tests the network template TNNImp directly, without COM: building, presentations, learning,
 * crossover, mutation, comparing, copying and storage. A network keeps two sets of values, the
 * current ones and the best ones; learning moves the current set, and SaveWeightsBest copies it to
 * the best. Tests run for float and double where the precision matters, and for float alone
 * elsewhere. Weights come from shared generators that are reseeded before each test, so networks
 * built one after the other differ while a whole run repeats. The storage tests compare bytes, so
 * a change of the record layout shows up there first.
 */
#include "servers/cognitor/NNImp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "foundation/analysis/TNNMutationParams.h"
#include "foundation/files/tests/ArchiveBytes.h"
#include "foundation/files/tests/ByteWriter.h"
#include "platform/core/ArchiveException.h"
#include "platform/core/MemFile.h"
#include "servers/cognitor/tests/CognitorTestSupport.h"

namespace {

// A test on this fixture runs once for each type in Forms, with TypeParam naming the type.
template <class T> class NNImpTest : public CognitorTest {};
using Forms = ::testing::Types<float, double>;
TYPED_TEST_SUITE(NNImpTest, Forms);

class NNImpFloat : public CognitorTest {};

// Create takes a pointer and reads one size per hidden layer, so tests pass kHidden + 1 or kHidden
// + 2 to start at 4 or 3. At most five layers are built, so three sizes are enough.
const int kHidden[] = {5, 4, 3};

template <class T> std::vector<BYTE> Store(TNNImp<T>& net)
{
    return StoredBytes([&](CArchive& ar) { net.Serialize(ar); });
}

template <class T> void Load(TNNImp<T>& net, const std::vector<BYTE>& bytes)
{
    LoadingArchive ar(bytes);
    net.Serialize(*ar);
    // Nothing may be left over: a reader that stops early would otherwise pass unnoticed.
    EXPECT_EQ(ar.Remaining(), 0u);
}

// Presents the input without learning or target, so the weights stay as they are. Weight set 0 is
// the current one and 1 the best.
template <class T> std::vector<T> Outputs(TNNImp<T>& net, const std::vector<T>& input, int weightSet = 0)
{
    std::vector<T> out(std::size_t(net.OutputNeurons), T(-1));
    EXPECT_TRUE(net.Analyze(weightSet, FALSE, input.data(), out.data(), nullptr));
    return out;
}

template <class T> std::vector<double> Limits(const std::vector<double>& v)
{
    // Returns the smallest value, then the largest. v must not be empty, because both iterators
    // are dereferenced.
    return {*std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end())};
}

} // namespace

// ---- building ---------------------------------------------------------------------------------------

TEST_F(NNImpFloat, CreateClampsTheLayersAndChecksTheSizes)
{
    // The sizes sit on both sides of the limits: 2 and 499 are accepted for a hidden layer, 1 and
    // 500 are refused.
    const int one[] = {1}, big[] = {500}, highest[] = {499}, two[] = {2, 2, 2};
    const struct {
        const char* what;
        int inputs;
        const int* hidden;
        int outputs, layers;
        BOOL ok;
        int builtLayers;
    } cases[] = {
        {"two layers build three", 4, kHidden, 2, 2, TRUE, 3},
        {"seven layers build five", 4, kHidden, 2, 7, TRUE, 5},
        {"smallest hidden", 4, two, 2, 5, TRUE, 5},
        {"largest hidden", 4, highest, 2, 3, TRUE, 3},
        {"hidden of one", 4, one, 2, 3, FALSE, 0},
        {"hidden of 500", 4, big, 2, 3, FALSE, 0},
        {"no hidden sizes", 4, nullptr, 2, 3, FALSE, 0},
        {"no sizes at all", 0, kHidden, 0, 3, FALSE, 0},
        {"no inputs", 0, kHidden, 2, 3, FALSE, 0},
        {"no outputs", 4, kHidden, 0, 3, FALSE, 0},
        {"more inputs than a layer holds", 1001, kHidden, 2, 3, FALSE, 0},
    };
    for (const auto& c : cases) {
        TNNImp<float> net;
        EXPECT_EQ(net.Create(c.inputs, c.hidden, c.outputs, c.layers, TRUE), c.ok) << c.what;
        // A refused network has no layers, so the checks below would have nothing to look at.
        if (!c.ok) continue;
        EXPECT_EQ(net.Layers, c.builtLayers) << c.what;
        EXPECT_EQ(net.GetLayer(0)->GetNeurons(), c.inputs);
        EXPECT_EQ(net.GetLayer(net.Layers - 1)->GetNeurons(), c.outputs);
        EXPECT_EQ(net.GetLayer(net.Layers - 1)->GetActivation(), kLogisticActivation);
        for (int i = 1; i < net.Layers - 1; ++i) {
            // Layer 0 is the input, so layer i takes hidden size i - 1.
            EXPECT_EQ(net.GetLayer(i)->GetNeurons(), c.hidden[i - 1]);
            EXPECT_EQ(net.GetLayer(i)->GetActivation(), kTangentActivation);
        }
    }
}

TEST_F(NNImpFloat, ZeroInputsAndOutputsKeepTheCurrentCounts)
{
    TNNImp<float> net;
    ASSERT_TRUE(net.Create(3, kHidden, 2, 3, TRUE));
    net.TrainPass = 9;
    net.BestPass = 4;
    // Zero means "as before" for inputs and outputs, which gives a 3-4-3-2 network here.
    // Rebuilding also starts the pass counters again.
    ASSERT_TRUE(net.Create(0, kHidden + 1, 0, 4, TRUE));
    EXPECT_EQ(net.InputNeurons, 3);
    EXPECT_EQ(net.OutputNeurons, 2);
    EXPECT_EQ(net.Layers, 4);
    EXPECT_EQ(net.TrainPass, 0);
    EXPECT_EQ(net.BestPass, 0);
}

TYPED_TEST(NNImpTest, DynamicInitialRangeFollowsTheLayerBelow)
{
    using T = TypeParam;
    const int hidden[] = {9};
    const struct {
        int inputs, dynamic;
        double hiddenBound, outputBound;
    } cases[] = {
        {4, 1, 0.5, 1.0 / 3}, // 1 / sqrt(4), 1 / sqrt(9)
        {1, 1, 0.9, 1.0 / 3}, // 1 / sqrt(1) is limited to 0.9
        {4, 0, 0.9, 0.9},     // the stored bounds
    };
    for (const auto& c : cases) {
        TNNImp<T> net;
        // Must be set before Create, which draws the weights and would otherwise use the stored
        // bounds.
        net.UseDynamicWeightInit = c.dynamic;
        ASSERT_TRUE(net.Create(c.inputs, hidden, 2, 3, TRUE));
        const double bounds[] = {c.hiddenBound, c.outputBound};
        for (int i = 1; i <= 2; ++i) {
            T low, high;
            net.GetWeightInitRange(i, low, high);
            // The bound is rounded to T before comparing. For float, 1.0 / 3 and its float value
            // differ by far more than the comparison allows.
            EXPECT_DOUBLE_EQ(high, T(bounds[i - 1]));
            EXPECT_DOUBLE_EQ(low, -T(bounds[i - 1]));
            const std::vector<double> limits = Limits<T>(LayerValues(net, i));
            EXPECT_GE(limits[0], -bounds[i - 1]) << c.inputs << " layer " << i;
            EXPECT_LE(limits[1], bounds[i - 1]) << c.inputs << " layer " << i;
            // The draws spread over the range, not over a narrower one.
            EXPECT_GT(limits[1] - limits[0], bounds[i - 1]) << c.inputs << " layer " << i;
            // Create fills both sets with the same values, so a new network has best weights to
            // work with from the start.
            EXPECT_EQ(LayerValues(net, i), LayerValues(net, i, true));
        }
    }
}

TEST_F(NNImpFloat, StoredRangeIsUsedAsGiven)
{
    TNNImp<float> net;
    net.WeightInitLow = -0.05f;
    net.WeightInitHigh = 0.3f;
    ASSERT_TRUE(net.Create(6, kHidden, 2, 4, TRUE));
    const std::vector<double> limits = Limits<float>(AllValues(net));
    // The limits are float literals on purpose. 0.3f is slightly larger than 0.3, so a weight
    // lying exactly on the bound would fail against the double literal.
    EXPECT_GE(limits[0], -0.05f);
    EXPECT_LE(limits[1], 0.3f);
    // A negative value must turn up among the draws, which shows that the lower bound is used and
    // the range does not start at 0.
    EXPECT_LT(limits[0], 0.0);
}

// ---- presentations -------------------------------------------------------------------------------------

TYPED_TEST(NNImpTest, AnalyzeWithoutATargetLeavesTheErrorAndLearningNeedsOne)
{
    using T = TypeParam;
    TNNImp<T> net;
    ASSERT_TRUE(net.Create(3, kHidden, 2, 3, TRUE));
    const std::vector<T> input = {T(0.2), T(-0.4), T(0.9)};
    const std::vector<T> target = {T(0.7), T(0.3)};
    std::vector<T> out(2, T(-1));
    ASSERT_TRUE(net.Analyze(0, FALSE, input.data(), out.data(), nullptr));
    // Without a target there is no error to compute, so the starting value of 10 stays.
    EXPECT_EQ(net.Error, T(10));
    for (T o : out) {
        EXPECT_GT(o, T(0));
        EXPECT_LT(o, T(1));
    }
    const std::vector<double> before = AllValues(net);
    // Learning without a target is refused before anything changes: neither the pass counter nor a
    // weight moves.
    EXPECT_FALSE(net.Analyze(0, TRUE, input.data(), out.data(), nullptr));
    EXPECT_EQ(net.TrainPass, 0);
    EXPECT_EQ(AllValues(net), before);

    ASSERT_TRUE(net.Analyze(0, FALSE, input.data(), out.data(), target.data()));
    // The error is the mean of the squared differences over the two outputs. A target alone does
    // not count as training, so the weights and TrainPass stay as they were.
    const T expected =
        ((target[0] - out[0]) * (target[0] - out[0]) + (target[1] - out[1]) * (target[1] - out[1])) / 2;
    EXPECT_NEAR(net.Error, expected, 1e-6);
    EXPECT_EQ(net.TrainPass, 0);
    EXPECT_EQ(AllValues(net), before);
}

TYPED_TEST(NNImpTest, LearningStepsTheWeightsAndLowersTheError)
{
    using T = TypeParam;
    TNNImp<T> net;
    ASSERT_TRUE(net.Create(3, kHidden, 2, 3, TRUE));
    const std::vector<T> input = {T(0.2), T(-0.4), T(0.9)};
    const std::vector<T> target = {T(0.9), T(0.1)};
    std::vector<T> out(2);
    // Measures the error before any learning. This presentation leaves the weights alone, so the
    // values taken next are still those drawn by Create.
    ASSERT_TRUE(net.Analyze(0, FALSE, input.data(), out.data(), target.data()));
    const T first = net.Error;
    const std::vector<double> before = AllValues(net);
    for (int pass = 1; pass <= 60; ++pass) {
        ASSERT_TRUE(net.Analyze(0, TRUE, input.data(), out.data(), target.data())) << pass;
        EXPECT_EQ(net.TrainPass, pass);
    }
    EXPECT_NE(AllValues(net), before);
    // The best weights stay where they were until they are saved.
    EXPECT_EQ(AllValues(net, true), before);
    // A presentation without learning gives the error of the weights as the 60 passes left them.
    ASSERT_TRUE(net.Analyze(0, FALSE, input.data(), out.data(), target.data()));
    EXPECT_LT(net.Error, first / 4);
    net.SaveWeightsBest();
    EXPECT_EQ(AllValues(net, true), AllValues(net));
    // Once saved, both weight sets hold the same values and must give exactly equal outputs.
    EXPECT_EQ(Outputs(net, input, 1), Outputs(net, input, 0));
}

TEST_F(NNImpFloat, ResetDrawsFreshWeightsAndClearsThePasses)
{
    TNNImp<float> net;
    ASSERT_TRUE(net.Create(3, kHidden, 2, 3, TRUE));
    net.TrainPass = 12;
    net.BestPass = 8;
    const std::vector<double> before = AllValues(net);
    net.Reset();
    EXPECT_EQ(net.TrainPass, 0);
    EXPECT_EQ(net.BestPass, 0);
    EXPECT_NE(AllValues(net), before);
    // The fresh weights go into the best set too, so nothing of the earlier network is left in
    // either.
    EXPECT_EQ(AllValues(net, true), AllValues(net));
}

// ---- crossover --------------------------------------------------------------------------------------

TYPED_TEST(NNImpTest, CrossoverIsRepeatableAndTakesEachValueFromAParent)
{
    using T = TypeParam;
    TNNImp<T> a, b;
    ASSERT_TRUE(a.Create(4, kHidden, 2, 4, TRUE));
    ASSERT_TRUE(b.Create(4, kHidden, 2, 4, TRUE));
    ASSERT_FALSE(a.IsSame(b));
    // Reseeds before each crossover, so both children see the same draws. The lambda has to return
    // void, because ASSERT_TRUE leaves it with a plain return.
    const auto child = [&](TNNImp<T>& c) {
        ResetCognitorGenerators();
        ASSERT_TRUE(c.Crossover(a, b));
    };
    // Neither child has been built. Crossover gives them the structure of the parents first.
    TNNImp<T> first, second;
    child(first);
    child(second);
    EXPECT_TRUE(first.IsSame(second));
    EXPECT_TRUE(first.SameStructure(a));

    const std::vector<double> x = AllValues(first), p1 = AllValues(a), p2 = AllValues(b);
    ASSERT_EQ(x.size(), p1.size());
    int fromFirst = 0, fromSecond = 0;
    for (std::size_t k = 0; k < x.size(); ++k) {
        // A value must be an exact copy from one parent, never a blend of the two, so comparing
        // with == is right.
        ASSERT_TRUE(x[k] == p1[k] || x[k] == p2[k]) << k;
        fromFirst += x[k] == p1[k];
        fromSecond += x[k] == p2[k];
    }
    // The 4-5-4-2 network has 25 + 24 + 10 = 59 values, so more than 14 must come from each
    // parent. A value equal in both parents counts for both.
    EXPECT_GT(fromFirst, int(x.size()) / 4);
    EXPECT_GT(fromSecond, int(x.size()) / 4);
    EXPECT_FALSE(first.IsSame(a));
    EXPECT_FALSE(first.IsSame(b));
}

TEST_F(NNImpFloat, CrossoverOfParentsOfDifferentStructureFails)
{
    TNNImp<float> a, b, c, child;
    ASSERT_TRUE(a.Create(4, kHidden, 2, 3, TRUE));
    // b differs from a in its outputs, 3 against 2, and c in its hidden size, 4 against 5. Either
    // difference makes the crossover fail, and it must do so before the child is touched.
    ASSERT_TRUE(b.Create(4, kHidden, 3, 3, TRUE));
    ASSERT_TRUE(c.Create(4, kHidden + 1, 2, 3, TRUE));
    ASSERT_TRUE(child.Create(4, kHidden, 2, 3, TRUE));
    const std::vector<double> before = AllValues(child);
    EXPECT_FALSE(child.Crossover(a, b));
    EXPECT_FALSE(child.Crossover(a, c));
    EXPECT_EQ(AllValues(child), before);
}

TEST_F(NNImpFloat, CrossoverRebuildsAChildOfAnotherStructure)
{
    TNNImp<float> a, b, child;
    ASSERT_TRUE(a.Create(4, kHidden, 2, 4, TRUE));
    ASSERT_TRUE(b.Create(4, kHidden, 2, 4, TRUE));
    // A 2-3-1 child receives genes from 4-5-4-2 parents, so it has to be rebuilt; its layer 2 then
    // has 4 neurons where it had 1 before.
    ASSERT_TRUE(child.Create(2, kHidden + 2, 1, 3, TRUE));
    ASSERT_TRUE(child.Crossover(a, b));
    EXPECT_TRUE(child.SameStructure(a));
    EXPECT_EQ(child.GetLayer(2)->GetNeurons(), 4);
}

// ---- mutation ---------------------------------------------------------------------------------------

namespace {

// A record that mutates every value with the one kind given.
TNNMutationParams EveryValue(eMutationKind kind, CRandomGenerator* g)
{
    TNNMutationParams p(0, 0);
    p.m_Rate = 1.0;
    p.m_pGenerator = g;
    p.SetMutationKinds(kind != kMutationFresh, kind != kMutationFresh);
    // The two probabilities are cumulative. With both at 1.0 each mutation is a step; with 0.0 and
    // 1.0 the step gets no share and the mirror gets all of it. They are set after
    // SetMutationKinds so that these values stand.
    if (kind == kMutationStep) p.m_StepProbability = p.m_StepOrMirrorProbability = 1.0;
    if (kind == kMutationMirror) {
        p.m_StepProbability = 0.0;
        p.m_StepOrMirrorProbability = 1.0;
    }
    return p;
}

} // namespace

TYPED_TEST(NNImpTest, MutationIsRepeatableUnderAFixedSeed)
{
    using T = TypeParam;
    TNNImp<T> a, b;
    ASSERT_TRUE(a.Create(4, kHidden, 2, 4, TRUE));
    // Both networks must start from equal values, otherwise equal draws would not lead to equal
    // results.
    ASSERT_TRUE(b.SetTo(a));
    CRandomGenerator g(CRandomGenerator::kLargestModulus);
    TNNMutationParams p(-0.9, 0.9);
    p.m_pGenerator = &g;
    p.m_Rate = 0.3;
    p.SetMutationKinds(TRUE, TRUE);
    for (TNNImp<T>* net : {&a, &b}) {
        // The server's generators and g are both put back, so the second network sees the same
        // sequence as the first, whichever of them a draw comes from.
        ResetCognitorGenerators();
        g.SetSeed(77);
        EXPECT_TRUE(net->Mutate(p));
    }
    EXPECT_TRUE(a.IsSame(b));
    // Mutate brings the best set in line with the current one, so a mutated network does not keep
    // best weights from before.
    EXPECT_EQ(AllValues(a, true), AllValues(a));
}

TEST_F(NNImpFloat, PerturbationsStayWithinPlusMinusOne)
{
    TNNImp<float> net;
    net.WeightInitLow = -1.0f;
    net.WeightInitHigh = 1.0f;
    ASSERT_TRUE(net.Create(6, kHidden, 3, 5, TRUE));
    const std::vector<double> before = AllValues(net);
    TNNMutationParams p = EveryValue(kMutationStep, nullptr);
    // A step of 3 is wider than the whole range from -1 to 1, so many results would leave it. They
    // end exactly on the limit, which the equality checks below confirm.
    p.m_Step = 3.0;
    for (int round = 0; round < 5; ++round)
        ASSERT_TRUE(net.Mutate(p));
    const std::vector<double> after = AllValues(net);
    const std::vector<double> limits = Limits<float>(after);
    EXPECT_GE(limits[0], -1.0);
    EXPECT_LE(limits[1], 1.0);
    // Steps this large reach both limits.
    EXPECT_EQ(limits[0], -1.0);
    EXPECT_EQ(limits[1], 1.0);
    EXPECT_EQ(AllValues(net, true), after);
}

TYPED_TEST(NNImpTest, ReplacementsLieInEachLayersInitialRange)
{
    using T = TypeParam;
    TNNImp<T> net;
    net.UseDynamicWeightInit = 1;
    const int hidden[] = {16, 25};
    ASSERT_TRUE(net.Create(64, hidden, 3, 4, TRUE));
    // The record starts with the range 0 to 0. Mutate puts each layer's initial range into it
    // before drawing, so replacements follow the layer and not what the caller set.
    TNNMutationParams p = EveryValue(kMutationFresh, nullptr);
    ASSERT_TRUE(net.Mutate(p));
    const double bounds[] = {0.125, 0.25, 0.2}; // 1 / sqrt of 64, 16 and 25
    for (int i = 1; i <= 3; ++i) {
        const std::vector<double> limits = Limits<T>(LayerValues(net, i));
        EXPECT_GE(limits[0], -bounds[i - 1]) << i;
        EXPECT_LE(limits[1], bounds[i - 1]) << i;
    }
    // The record's range is left at the last layer's.
    EXPECT_EQ(p.m_Low, double(T(-0.2)));
    EXPECT_EQ(p.m_High, double(T(0.2)));
}

TEST_F(NNImpFloat, SignFlipsNegateAndARateOfZeroChangesNothing)
{
    TNNImp<float> net;
    ASSERT_TRUE(net.Create(3, kHidden, 2, 3, TRUE));
    const std::vector<double> before = AllValues(net);
    TNNMutationParams flip = EveryValue(kMutationMirror, nullptr);
    ASSERT_TRUE(net.Mutate(flip));
    const std::vector<double> after = AllValues(net);
    // Changing the sign is exact in floating point, so equality needs no tolerance.
    for (std::size_t k = 0; k < before.size(); ++k)
        EXPECT_EQ(after[k], -before[k]);

    TNNMutationParams none = EveryValue(kMutationFresh, nullptr);
    // With a rate of 0 no value is chosen. Mutate then returns FALSE, which is how callers learn
    // that nothing changed.
    none.m_Rate = 0.0;
    EXPECT_FALSE(net.Mutate(none));
    EXPECT_EQ(AllValues(net), after);
}

// ---- comparing and copying -------------------------------------------------------------------------

TYPED_TEST(NNImpTest, SetToMakesACopyThatIsTheSame)
{
    using T = TypeParam;
    TNNImp<T> a, copy;
    ASSERT_TRUE(a.Create(4, kHidden, 2, 5, TRUE));
    const std::vector<T> input = {T(0.1), T(0.2), T(-0.3), T(0.4)};
    const std::vector<T> target = {T(0.6), T(0.2)};
    std::vector<T> out(2);
    for (int pass = 0; pass < 5; ++pass)
        ASSERT_TRUE(a.Analyze(0, TRUE, input.data(), out.data(), target.data()));
    a.UseDynamicWeightInit = 1;
    // The copy starts as a 2-4-1 network, so SetTo has to replace its structure as well as its
    // values.
    ASSERT_TRUE(copy.Create(2, kHidden + 1, 1, 3, TRUE));
    ASSERT_TRUE(copy.SetTo(a));
    EXPECT_TRUE(copy.IsSame(a));
    EXPECT_TRUE(a.IsSame(copy));
    EXPECT_EQ(copy.TrainPass, 5);
    EXPECT_EQ(copy.Error, a.Error);
    EXPECT_EQ(copy.UseDynamicWeightInit, 1);
    EXPECT_EQ(Outputs(copy, input), Outputs(a, input));

    // A single weight, a learning state or a decay word tells them apart.
    TLayer<T>& layer = *copy.GetLayer(2);
    layer.m_pWeights[1] += T(0.001);
    EXPECT_FALSE(copy.IsSame(a));
    layer.m_pWeights[1] -= T(0.001);
    // Adding and subtracting 0.001 can leave a rounding difference in the weight, so the copy is
    // restored from a and the next check starts from equal networks.
    ASSERT_TRUE(copy.SetTo(a));
    // The learning rates kept per weight are compared too, although they have no direct effect on
    // the outputs.
    layer.m_WeightStates.rate[0] *= T(2);
    EXPECT_FALSE(copy.IsSame(a));
    ASSERT_TRUE(copy.SetTo(a));
    copy.UseWeightDecay(0);
    EXPECT_FALSE(copy.IsSame(a));
    // Giving a the same decay setting restores the equality, so the setting was the one difference
    // left.
    a.UseWeightDecay(0);
    EXPECT_TRUE(copy.IsSame(a));
}

// ---- the archive record -----------------------------------------------------------------------------

TYPED_TEST(NNImpTest, ArchiveRoundTripKeepsTheNetwork)
{
    using T = TypeParam;
    TNNImp<T> net;
    // kHidden + 2 points at the 3, which makes a 2-3-1 network: three hidden neurons with 2
    // weights each and one output neuron with 3.
    ASSERT_TRUE(net.Create(2, kHidden + 2, 1, 3, TRUE));
    net.BestPass = 3;
    net.MomentumFactor = T(0.7);
    const std::vector<BYTE> bytes = Store(net);
    // Header, hidden size, then two layer records of (version, count, kind, scaling) and their
    // neurons: version, weights, best weights, best and current bias, bias change and rate, and a
    // change and a rate per weight.
    const std::size_t t = sizeof(T);
    const std::size_t neurons = 3 * (4 + 2 * 2 * t + 4 * t + 2 * 2 * t) + (4 + 2 * 3 * t + 4 * t + 2 * 3 * t);
    // For float, t is 4: the neurons take 3 * 52 + 68 = 224 bytes, and the record 24 + 4 + 4 + 32
    // + 224 = 288. For double the same sums give 432 and 500.
    ASSERT_EQ(bytes.size(), 6 * 4 + t + 4 + 2 * 16 + neurons);
    const std::vector<BYTE> head =
        ByteWriter().Put(2).Put(3).Put(2).Put(3).Put(1).Put(0).Put(T(0.7)).Put(3).Bytes();
    EXPECT_TRUE(std::equal(head.begin(), head.end(), bytes.begin()));
    const std::vector<BYTE> layer = ByteWriter().Put(2).Put(3).Put(kTangentActivation).Put(5).Bytes();
    EXPECT_TRUE(std::equal(layer.begin(), layer.end(), bytes.begin() + head.size()));

    TNNImp<T> copy;
    Load(copy, bytes);
    EXPECT_TRUE(copy.IsSame(net));
    EXPECT_EQ(copy.BestPass, 3);
    // The factor 0.7 is in the stored header, yet the loaded network has 0.25. IsSame still holds,
    // so this factor takes no part in the comparison.
    EXPECT_EQ(copy.MomentumFactor, T(0.25));
}

TYPED_TEST(NNImpTest, TrainedNetworkReadBackGivesTheSameOutputs)
{
    using T = TypeParam;
    TNNImp<T> net;
    ASSERT_TRUE(net.Create(4, kHidden, 2, 5, TRUE));
    const std::vector<T> input = {T(0.5), T(-0.2), T(0.1), T(0.7)};
    const std::vector<T> target = {T(0.8), T(0.3)};
    std::vector<T> out(2);
    // Training without saving moves the current weights away from the best ones, so a reader that
    // mixed up the two sets would be caught below.
    for (int pass = 0; pass < 20; ++pass)
        ASSERT_TRUE(net.Analyze(0, TRUE, input.data(), out.data(), target.data()));
    TNNImp<T> copy;
    Load(copy, Store(net));
    EXPECT_EQ(copy.TrainPass, 20);
    EXPECT_EQ(copy.Layers, 5);
    EXPECT_EQ(AllValues(copy), AllValues(net));
    EXPECT_EQ(AllValues(copy, true), AllValues(net, true));
    EXPECT_EQ(Outputs(copy, input), Outputs(net, input));
}

TEST_F(NNImpFloat, ANetworkNeverBuiltIsStoredAndReadAsSuch)
{
    TNNImp<float> empty;
    TNNImp<float> target;
    // The target is built first to show that reading an empty record removes the layers already
    // there.
    ASSERT_TRUE(target.Create(2, kHidden, 1, 3, TRUE));
    Load(target, Store(empty));
    EXPECT_FALSE(target.HasLayers());
    EXPECT_EQ(target.Layers, 0);
}

TEST_F(NNImpFloat, VersionOneRecordIsReadIntoTheLayers)
{
    // Two inputs, one hidden layer of two, one output.
    ByteWriter b;
    // Fractions are written here as doubles, although a float network reads them, so the checks
    // below round each sum to float.
    b.Put(1).Put(3).Put(2).Put(1).Put(0.5).Put(7).Put(3).Zeros(12).Put(2);
    // Writes one neuron whose values all follow from base: best bias, current bias, their change
    // and rate, then the same four for each weight. Both layers have two weights per neuron, so
    // one lambda serves the hidden and the output neurons.
    const auto neuron = [&](double base) {
        b.Put(1).Put(base + 0.01).Put(base + 0.02).Put(0.001).Put(0.1);
        for (int w = 0; w < 2; ++w)
            b.Put(base + 0.1 * (w + 1)).Put(base + 0.2 * (w + 1)).Put(0.002).Put(0.2);
    };
    for (double base : {0.9, 0.3, -0.3}) // the unused record, then the two hidden neurons
        neuron(base);
    for (double base : {0.9, 0.05}) // the same for the output neuron
        neuron(base);
    TNNImp<float> net;
    Load(net, b.Bytes());
    EXPECT_EQ(net.Layers, 3);
    EXPECT_EQ(net.InputNeurons, 2);
    EXPECT_EQ(net.OutputNeurons, 1);
    EXPECT_EQ(net.TrainPass, 7);
    EXPECT_EQ(net.BestPass, 3);
    EXPECT_EQ(net.MomentumFactor, 0.5f);
    const TLayer<float>& hidden = *net.GetLayer(1);
    // The first hidden neuron has base 0.3 and not 0.9, which shows that the leading unused record
    // was skipped. Its best bias is 0.31.
    EXPECT_EQ(hidden.m_pBestBiases[0], float(0.3 + 0.01));
    EXPECT_EQ(hidden.m_pBiases[1], float(-0.3 + 0.02));
    // Rows are GetStride() apart, so this is weight 1 of the second hidden neuron: base -0.3 plus
    // 0.1 * 2, about -0.1.
    EXPECT_EQ(hidden.m_pBestWeights[hidden.GetStride() + 1], float(-0.3 + 0.2));
    EXPECT_EQ(hidden.m_pWeights[1], float(0.3 + 0.4));
    const TLayer<float>& output = *net.GetLayer(2);
    EXPECT_EQ(output.m_pWeights[0], float(0.05 + 0.2));
    EXPECT_EQ(output.m_WeightStates.rate[0], 0.2f);
}

TEST_F(NNImpFloat, BadRecordsRaiseTheirArchiveErrors)
{
    TNNImp<float> net;
    ASSERT_TRUE(net.Create(2, kHidden + 2, 1, 3, TRUE));
    const std::vector<BYTE> good = Store(net);
    // Returns a copy of the good record with one int replaced, so a case has a single fault.
    // memcpy is used because the bytes are not an int array.
    const auto patched = [&](std::size_t at, int value) {
        std::vector<BYTE> bytes = good;
        std::memcpy(bytes.data() + at, &value, 4);
        return bytes;
    };
    // The first layer record starts at byte 32: six header ints, the float momentum and one hidden
    // size. Within it, the neuron count is at 4 and the kind at 8. The offsets hold for float
    // only.
    const std::size_t firstLayer = 6 * 4 + 4 + 4;
    const struct {
        const char* what;
        std::vector<BYTE> bytes;
        int cause;
        const char* text;
    } cases[] = {
        {"version 3", patched(0, 3), CArchiveException::badSchema, nullptr},
        {"nine layers", patched(12, 9), CArchiveException::genericException, "TNNImp<float> Create"},
        {"hidden size 1", patched(28, 1), CArchiveException::genericException, "TNNImp<float> Create"},
        {"501 neurons", patched(firstLayer + 4, 501), CArchiveException::badSchema, "TLayer Invalid Args"},
        {"another neuron count", patched(firstLayer + 4, 4), CArchiveException::badSchema,
         "TLayer Invalid Args"},
        {"input kind", patched(firstLayer + 8, 0), CArchiveException::badSchema, "TLayer Invalid Args"},
        {"truncated", std::vector<BYTE>(good.begin(), good.end() - 2), CArchiveException::endOfFile, nullptr},
    };
    for (const auto& c : cases) {
        // A new network for each case, so a failed load cannot influence the next one.
        TNNImp<float> copy;
        LoadingArchive ar(c.bytes);
        const CArchiveException e = CatchArchive([&] { copy.Serialize(*ar); });
        EXPECT_EQ(e.m_cause, c.cause) << c.what;
        if (c.text) {
            EXPECT_STREQ(e.m_strFileName.GetString(), c.text) << c.what;
        }
    }
}

TEST_F(NNImpFloat, BinaryFormHoldsItsVersionOnly)
{
    TNNImp<float> net;
    ASSERT_TRUE(net.Create(2, kHidden, 1, 3, TRUE));
    CMemFile file;
    ASSERT_TRUE(net.BinarySerialize(file, TRUE));
    // The binary form is one double, the version 3.0, and holds none of the weights.
    ASSERT_EQ(file.GetLength(), 8u);
    double version = 0;
    file.SeekToBegin();
    file.Read(&version, 8);
    EXPECT_EQ(version, 3.0);

    const struct {
        std::vector<BYTE> bytes;
        BOOL ok;
    } cases[] = {
        {ByteWriter().Put(3.0).Bytes(), TRUE},
        {ByteWriter().Put(3.5).Bytes(), TRUE},
        {ByteWriter().Put(2.99).Bytes(), FALSE},
        {std::vector<BYTE>(5, 0), FALSE},
    };
    for (const auto& c : cases) {
        CMemFile in;
        in.Write(c.bytes.data(), UINT(c.bytes.size()));
        in.SeekToBegin();
        EXPECT_EQ(net.BinarySerialize(in, FALSE), c.ok);
    }
    // Reading the binary form, whether it succeeds or fails, leaves the network with its three
    // layers.
    EXPECT_EQ(net.Layers, 3);
}
