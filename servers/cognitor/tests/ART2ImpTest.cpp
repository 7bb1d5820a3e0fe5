/*
 * Tests the ART2 classifier itself: how patterns get classes, how vigilance resets them, how the
 * weights are integrated, and how the two stored forms behave. Most tests train on three
 * directions and then compare classes, activations or the complete weight matrices. The stored
 * forms are checked byte by byte, then damaged one field at a time to see that loading refuses
 * them. The archive form reports a refusal by an exception and the binary form by FALSE.
 */
#include "servers/cognitor/ART2Imp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "foundation/files/tests/ArchiveBytes.h"
#include "platform/core/ArchiveException.h"
#include "platform/core/MemFile.h"

namespace {

using TPattern = std::vector<double>;

// The three patterns share no non-zero input, so each pair has a dot product of 0 and none
// resembles another. The diagonal is also longer than the other two.
const TPattern kEast = {1, 0, 0, 0};
const TPattern kNorth = {0, 0, 1, 0};
const TPattern kDiagonal = {0, 1, 0, 1};

constexpr int kInputs = 4;
// More classes than directions, so training leaves three unused.
constexpr int kClasses = 6;

// A classifier that has learnt the three directions in three presentations each.
void Train(CART2Imp& art)
{
    ASSERT_TRUE(art.Create(kInputs, kClasses));
    // The directions alternate within each round, so every class is revisited after the others
    // have learnt.
    for (int round = 0; round < 3; ++round)
        for (const TPattern* p : {&kEast, &kNorth, &kDiagonal})
            art.Analyze(TRUE, p->data());
}

// Flattens both weight matrices for exact comparison: one bottom-up row per input, then one
// top-down row per node. With 4 inputs and 6 classes a row spans 10 nodes, giving 2 * 4 * 10 = 80
// values.
std::vector<double> Matrices(CART2Imp& art)
{
    std::vector<double> all;
    const int m = art.GetInputSize();
    const int total = m + art.GetPotentialPatterns();
    for (int i = 0; i < m; ++i)
        all.insert(all.end(), art.BottomUp(i), art.BottomUp(i) + total);
    for (int j = 0; j < total; ++j)
        all.insert(all.end(), art.TopDown(j), art.TopDown(j) + m);
    return all;
}

std::vector<BYTE> BinaryImage(CART2Imp& art)
{
    CMemFile file;
    EXPECT_TRUE(art.BinarySerialize(file, TRUE));
    std::vector<BYTE> bytes(static_cast<size_t>(file.GetLength()));
    // Writing left the position at the end of the file; without the rewind nothing would be read
    // back.
    file.SeekToBegin();
    file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
    return bytes;
}

BOOL LoadBinary(CART2Imp& art, std::vector<BYTE> bytes)
{
    CMemFile file;
    file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    file.SeekToBegin();
    return art.BinarySerialize(file, FALSE);
}

} // namespace

TEST(ART2Imp, AnalyzeBeforeCreateAnswersNotCreated)
{
    CART2Imp art;
    EXPECT_EQ(art.Analyze(TRUE, kEast.data()), CART2Imp::kNotCreated);
    EXPECT_EQ(art.GetMaxPatternsFound(), 0);
    EXPECT_EQ(art.GetMatchCount(0.5), 0);
}

TEST(ART2Imp, DirectionsTakeClassesOfTheirOwnAndScaleDoesNotMatter)
{
    CART2Imp art;
    ASSERT_TRUE(art.Create(kInputs, kClasses));
    const int east = art.Analyze(TRUE, kEast.data());
    const int north = art.Analyze(TRUE, kNorth.data());
    const int diagonal = art.Analyze(TRUE, kDiagonal.data());
    EXPECT_EQ(east, 0);
    EXPECT_EQ(north, 1);
    EXPECT_EQ(diagonal, 2);
    EXPECT_EQ(art.GetMaxPatternsFound(), 3);

    // The same directions at 7.5 times and a quarter of the trained length; they must land in the
    // classes already found and add none.
    const TPattern eastScaled = {7.5, 0, 0, 0};
    const TPattern diagonalScaled = {0, 0.25, 0, 0.25};
    EXPECT_EQ(art.Analyze(TRUE, eastScaled.data()), east);
    EXPECT_EQ(art.Analyze(FALSE, diagonalScaled.data()), diagonal);
    EXPECT_EQ(art.Analyze(FALSE, kNorth.data()), north);
    EXPECT_EQ(art.GetMaxPatternsFound(), 3);
}

TEST(ART2Imp, VigilanceDecidesWhetherAMismatchIsReset)
{
    // One class only: after it has learnt one direction, another direction either resonates
    // with it (no reset at vigilance 0) or resets it, leaving no class.
    const struct {
        double vigilance;
        int expected;
    } cases[] = {{0.0, 0}, {0.8, CART2Imp::kNoClass}, {1.5, CART2Imp::kNoClass}};
    for (const auto& c : cases) {
        CART2Imp art;
        ASSERT_TRUE(art.Create(kInputs, 1));
        ASSERT_EQ(art.Analyze(TRUE, kEast.data()), 0);
        // Set only after the class has learnt east, so each case starts from the same weights and
        // differs only in the test applied to north.
        art.SetVigilance(c.vigilance);
        EXPECT_EQ(art.Analyze(FALSE, kNorth.data()), c.expected) << c.vigilance;
    }
}

TEST(ART2Imp, VigilanceAboveOneResetsEveryNode)
{
    CART2Imp art;
    ASSERT_TRUE(art.Create(kInputs, kClasses));
    // Just above 1, the best match there can be, so even the first pattern finds no class.
    art.SetVigilance(1.01);
    for (const TPattern* p : {&kEast, &kNorth, &kDiagonal})
        EXPECT_EQ(art.Analyze(TRUE, p->data()), CART2Imp::kNoClass);
}

TEST(ART2Imp, RungeKuttaStepAgainstAHandComputation)
{
    // z = 2.5, rate d (1 - d) = 0.16, target 5, h = 0.1:
    // k1 = 0.04, k2 = 0.03968, k3 = 0.0396825600, k4 = 0.0393650790 (to 10 places).
    const double k1 = 0.04, k2 = 0.03968, k3 = 0.03968256, k4 = 0.016 * (5 - (2.5 + 0.03968256));
    const double expected = 2.5 + (k1 + 2 * k2 + 2 * k3 + k4) / 6;
    EXPECT_NEAR(CART2Imp::RungeKuttaStep(2.5, 0.16, 5.0, 0.1), expected, 1e-15);
    EXPECT_NEAR(expected, 2.5396816998, 1e-10);
    // Fourth order: one step agrees with the exact solution t - (t - z) e^(-rate h) to 1e-10.
    EXPECT_NEAR(CART2Imp::RungeKuttaStep(2.5, 0.16, 5.0, 0.1), 5 - 2.5 * std::exp(-0.016), 1e-10);
    // At the target every slope is 0, so the value must come back exactly, not just nearly.
    EXPECT_EQ(CART2Imp::RungeKuttaStep(5.0, 0.16, 5.0, 0.1), 5.0);
}

TEST(ART2Imp, LearningIntegratesTheWinnersWeightsTowardItsTarget)
{
    // One input: F1's output u is 1, so both weights of the winner approach u / (1 - d) = 5.
    // The bottom-up weight starts there (1 / ((1 - d) sqrt(1))); the top-down weight starts at
    // 0 and after n steps stands at 5 - 5 q^n, q the step's factor.
    CART2Imp art;
    ASSERT_TRUE(art.Create(1, 2));
    const double one = 1.0;
    ASSERT_EQ(art.Analyze(TRUE, &one), 0);
    EXPECT_DOUBLE_EQ(art.BottomUp(0)[0], 5.0);
    EXPECT_DOUBLE_EQ(art.BottomUp(0)[1], 5.0);
    // A step moves the weight by a fixed share of its distance to the target. From 0 toward 1 that
    // step is the share itself, so q is what remains, about 0.984. Ten steps from 0 toward 5 would
    // reach about 0.74.
    const double q = 1.0 - CART2Imp::RungeKuttaStep(0.0, 0.16, 1.0, 0.1);
    const double z = art.TopDown(0)[0];
    // Solves 5 - 5 q^n = z for n. A result close to a whole number shows that the weight was moved
    // by complete steps of this size and nothing else.
    const double steps = std::log((5.0 - z) / 5.0) / std::log(q);
    EXPECT_GT(steps, 10.0);
    EXPECT_NEAR(steps, std::round(steps), 1e-6);
    // The node that did not win keeps its starting weight.
    EXPECT_EQ(art.TopDown(1)[0], 0.0);
}

TEST(ART2Imp, RankingOrdersTheClassesFoundByActivation)
{
    CART2Imp art;
    Train(art);
    // At vigilance 0 nothing is reset, so every class found keeps its activation.
    art.SetVigilance(0.0);
    // Equal parts of east and north, so more than one class responds.
    const TPattern between = {1, 0, 1, 0};
    ASSERT_GE(art.Analyze(FALSE, between.data()), 0);
    const int found = art.GetMaxPatternsFound();
    ASSERT_GE(found, 3);
    // Keeps nodes[found] below inside the array, where the -7 shows that nothing was written past
    // the count.
    ASSERT_LT(found, 8);
    int nodes[8] = {-7, -7, -7, -7, -7, -7, -7, -7};
    double ratios[8] = {};
    // The count is limited to the classes found.
    EXPECT_EQ(art.GetTopResults(8, nodes, ratios), found);
    EXPECT_EQ(nodes[found], -7);
    const double* t = art.Activations();
    // Marks each class listed; with as many entries as classes, all marks set means none is
    // missing or repeated.
    std::vector<bool> seen(found, false);
    for (int k = 0; k < found; ++k) {
        ASSERT_GE(nodes[k], 0);
        ASSERT_LT(nodes[k], found);
        seen[nodes[k]] = true;
        EXPECT_DOUBLE_EQ(ratios[k], t[nodes[k]] / t[nodes[0]]) << k;
        if (k > 0) {
            EXPECT_GE(t[nodes[k - 1]], t[nodes[k]]);
        }
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), true), found);
    EXPECT_EQ(ratios[0], 1.0);
    EXPECT_EQ(art.GetMatchCount(0.0), found);
    EXPECT_EQ(art.GetMatchCount(1.01), 0);
    // The threshold below must lie strictly between the two best ratios: with 1.0 and 0.6 it would
    // be 0.8, which only the first passes.
    ASSERT_LT(ratios[1], 1.0);
    EXPECT_EQ(art.GetMatchCount((ratios[0] + ratios[1]) / 2), 1);
}

TEST(ART2Imp, EqualActivationsRankTheLowerNodeFirst)
{
    CART2Imp art;
    Train(art);
    // Every node is reset, so all activations are 0.
    art.SetVigilance(1.5);
    ASSERT_EQ(art.Analyze(FALSE, kEast.data()), CART2Imp::kNoClass);
    int nodes[3] = {};
    // Starts at 1 so that the zeros expected below must have been written. With a top activation
    // of 0 the ratios are to be 0, not the NaN of 0 / 0.
    double ratios[3] = {1, 1, 1};
    EXPECT_EQ(art.GetTopResults(3, nodes, ratios), 3);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(nodes[k], k);
        EXPECT_EQ(ratios[k], 0.0);
    }
    // The classes reset leave none to match.
    EXPECT_EQ(art.GetMatchCount(0.5), 0);
}

TEST(ART2Imp, EqualActivationsOfAFreshClassifierGoToTheFirstNode)
{
    CART2Imp art;
    ASSERT_TRUE(art.Create(kInputs, kClasses));
    EXPECT_EQ(art.Analyze(FALSE, kDiagonal.data()), 0);
    const double* t = art.Activations();
    // Before any learning no class is preferred, so the tie is settled by node order.
    for (int j = 1; j < kClasses; ++j)
        EXPECT_EQ(t[j], t[0]);
    int node = -1;
    double ratio = 0;
    EXPECT_EQ(art.GetTopResults(1, &node, &ratio), 1);
    EXPECT_EQ(node, 0);
}

TEST(ART2Imp, CreateRefusesNegativeAndOversizedShapes)
{
    // For two inputs the edge lies between 4096 and 4097 classes. No classes at all is accepted,
    // no inputs is not. As 4096 classes pass with two inputs, 4096 by 4096 fails because of its
    // inputs.
    const struct {
        int inputs, classes;
        BOOL ok;
    } cases[] = {{4, 6, TRUE},      {-1, 6, FALSE}, {4, -1, FALSE},  {4096, 4096, FALSE}, {1, 0, TRUE},
                 {0, 70000, FALSE}, {0, 6, FALSE},  {2, 4096, TRUE}, {2, 4097, FALSE}};
    for (const auto& c : cases) {
        CART2Imp art;
        EXPECT_EQ(art.Create(c.inputs, c.classes), c.ok) << c.inputs << " " << c.classes;
        EXPECT_EQ(art.IsCreated(), c.ok);
    }
}

TEST(ART2Imp, InputSizeRecreatesOnlyWhenItChanges)
{
    CART2Imp art;
    Train(art);
    const std::vector<double> before = Matrices(art);
    // Setting the size it already has must keep what was learnt; only a different size starts
    // over.
    ASSERT_TRUE(art.SetInputSize(kInputs));
    EXPECT_EQ(Matrices(art), before);
    EXPECT_EQ(art.GetMaxPatternsFound(), 3);
    EXPECT_FALSE(art.AreWeightsPending());

    ASSERT_TRUE(art.SetInputSize(3));
    EXPECT_EQ(art.GetInputSize(), 3);
    EXPECT_EQ(art.GetPotentialPatterns(), kClasses);
    // The new shape has no weights yet; they stay pending, as after a plain Create.
    EXPECT_TRUE(art.AreWeightsPending());
    EXPECT_EQ(art.GetMaxPatternsFound(), 0);
}

TEST(ART2Imp, ArchiveRoundTripKeepsWeightsAndPatternsFound)
{
    CART2Imp art;
    Train(art);
    const std::vector<BYTE> bytes = StoredBytes([&](CArchive& ar) { art.Serialize(ar); });
    const int cells = kInputs * (kInputs + kClasses);
    // Signature 8, version 4, four ints 16, then two matrices of 40 doubles: 28 + 640 = 668 bytes.
    ASSERT_EQ(bytes.size(), 8u + 4 + 16 + 2u * cells * sizeof(double));
    // The ints after the version include the input size 4 at offset 12, the node total 4 + 6 = 10
    // at 16 and the 3 patterns found at 24. The bytes are little-endian.
    EXPECT_EQ(std::memcmp(bytes.data(), "ART2Imp\0\x01\0\0\0\x04\0\0\0\x0A\0\0\0\0\0\0\0\x03\0\0\0", 28), 0);

    CART2Imp copy;
    LoadingArchive ar(bytes);
    copy.Serialize(*ar);
    EXPECT_EQ(ar.Remaining(), 0u);
    EXPECT_EQ(Matrices(copy), Matrices(art));
    EXPECT_EQ(copy.GetMaxPatternsFound(), 3);
    EXPECT_FALSE(copy.AreWeightsPending());
    for (const TPattern* p : {&kEast, &kNorth, &kDiagonal})
        EXPECT_EQ(copy.Analyze(FALSE, p->data()), art.Analyze(FALSE, p->data()));
}

TEST(ART2Imp, ArchiveWithWeightsPendingHoldsNoMatrices)
{
    CART2Imp art;
    ASSERT_TRUE(art.Create(kInputs, kClasses));
    const std::vector<BYTE> bytes = StoredBytes([&](CArchive& ar) { art.Serialize(ar); });
    // Only the header, 8 + 4 + 16 bytes; weights that were never set up are not stored.
    EXPECT_EQ(bytes.size(), 28u);
    CART2Imp copy;
    LoadingArchive ar(bytes);
    copy.Serialize(*ar);
    EXPECT_TRUE(copy.AreWeightsPending());
    EXPECT_EQ(copy.GetInputSize(), kInputs);
    // The loaded classifier is usable at once: its first presentation takes class 0, as in a fresh
    // one.
    EXPECT_EQ(copy.Analyze(TRUE, kEast.data()), 0);
}

TEST(ART2Imp, ArchiveRefusesAWrongHeaderOrSize)
{
    CART2Imp art;
    Train(art);
    const std::vector<BYTE> good = StoredBytes([&](CArchive& ar) { art.Serialize(ar); });
    // Returns a copy of the good record with n bytes overwritten at one offset, so each case has a
    // single fault and its cause can be told apart.
    const auto patched = [&](std::size_t at, const void* value, std::size_t n) {
        std::vector<BYTE> bytes = good;
        std::memcpy(bytes.data() + at, value, n);
        return bytes;
    };
    // Chosen against the good record's 4 inputs and 6 classes: a total of 3 is less than the
    // inputs alone, and 11 patterns are more than the classes.
    const int two = 2, huge = 1 << 20, below = 3, tooMany = 11;
    const struct {
        const char* what;
        std::vector<BYTE> bytes;
        int cause;
    } cases[] = {
        {"version 2", patched(8, &two, 4), CArchiveException::badSchema},
        {"signature", patched(0, "ART3", 4), CArchiveException::badClass},
        {"huge input", patched(12, &huge, 4), CArchiveException::badSchema},
        {"total below input", patched(16, &below, 4), CArchiveException::badSchema},
        {"patterns above classes", patched(24, &tooMany, 4), CArchiveException::badSchema},
        {"truncated", std::vector<BYTE>(good.begin(), good.end() - 8), CArchiveException::endOfFile},
    };
    for (const auto& c : cases) {
        CART2Imp copy;
        LoadingArchive ar(c.bytes);
        EXPECT_EQ(CatchArchive([&] { copy.Serialize(*ar); }).m_cause, c.cause) << c.what;
    }
}

TEST(ART2Imp, BinaryRoundTripLeavesPatternsFoundAtZero)
{
    CART2Imp art;
    Train(art);
    const std::vector<BYTE> image = BinaryImage(art);
    const int cells = kInputs * (kInputs + kClasses);
    // The version is a double here, followed by 12 bytes of sizes and the same two matrices. There
    // is no count of patterns found, which is why the copy reports 0 although its weights still
    // classify.
    ASSERT_EQ(image.size(), 8u + 12 + 2u * cells * sizeof(double));
    double version = 0;
    std::memcpy(&version, image.data(), 8);
    EXPECT_EQ(version, 3.01);

    CART2Imp copy;
    ASSERT_TRUE(LoadBinary(copy, image));
    EXPECT_EQ(Matrices(copy), Matrices(art));
    EXPECT_EQ(copy.GetMaxPatternsFound(), 0);
    EXPECT_FALSE(copy.AreWeightsPending());
    EXPECT_EQ(copy.Analyze(FALSE, kNorth.data()), art.Analyze(FALSE, kNorth.data()));
}

TEST(ART2Imp, BinaryImageRefusedLeavesTheClassifierUnchanged)
{
    CART2Imp art;
    Train(art);
    const std::vector<BYTE> good = BinaryImage(art);
    std::vector<BYTE> otherVersion = good;
    const double v = 3.0;
    std::memcpy(otherVersion.data(), &v, 8);
    std::vector<BYTE> hugeSize = good;
    const int huge = 1 << 20;
    std::memcpy(hugeSize.data() + 8, &huge, 4);
    // Another version, an input size of 2^20, a last matrix one byte short, and a file that ends
    // inside the version.
    for (const std::vector<BYTE>& bytes :
         {otherVersion, hugeSize, std::vector<BYTE>(good.begin(), good.end() - 1),
          std::vector<BYTE>(good.begin(), good.begin() + 6)}) {
        CART2Imp target;
        // A shape and weights unlike those in the image, so any part loaded before the refusal
        // would show. For the image one byte short this means that all of it must be read before
        // the classifier changes.
        ASSERT_TRUE(target.Create(2, 3));
        const double x[2] = {1, 0};
        ASSERT_EQ(target.Analyze(TRUE, x), 0);
        const std::vector<double> before = Matrices(target);
        EXPECT_FALSE(LoadBinary(target, bytes));
        EXPECT_EQ(target.GetInputSize(), 2);
        EXPECT_EQ(Matrices(target), before);
        EXPECT_EQ(target.GetMaxPatternsFound(), 1);
    }
}
