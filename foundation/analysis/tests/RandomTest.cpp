/*
 * Checks a Lehmer generator, where each new state is the multiplier times the old state, mod the
 * modulus, against a separate computation of that step. Apart from the last test, the tests run in
 * a fixture that swaps in a fixed clock, because construction seeds from the clock and results
 * would otherwise change from run to run. They move from choosing the modulus and multiplier,
 * through seeding and ranges, to saved state, threads and streams. Many expected values use
 * modulus 34359738421 with multiplier 385159, the pair chosen for the largest request.
 */
#include "foundation/analysis/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <set>
#include <thread>
#include <vector>

#include "platform/core/Archive.h"
#include "platform/core/ArchiveException.h"
#include "platform/core/MemFile.h"

namespace {

// Leaves remainder 255 mod 257, not 0, so the small generator keeps it as its state instead of
// replacing it with 1.
constexpr LONGLONG kFixedTime = 1700000000;
LONGLONG FixedClock()
{
    return kFixedTime;
}
LONGLONG MultipleOf257Clock()
{
    // The product is 1699999745, a plausible clock time whose remainder mod 257 is 0.
    return 257LL * 6614785;
}

// Replaces the generators' clock for one test.
class RandomGeneratorTest : public ::testing::Test {
protected:
    // SetRandomClock hands back the clock it replaces. TearDown must put it back, or later tests
    // in the same process would run on the fixed time.
    void SetUp() override { m_Previous = SetRandomClock(&FixedClock); }
    void TearDown() override { SetRandomClock(m_Previous); }
    RandomClockFn m_Previous = nullptr;
};

// (a * s) mod m worked out independently, in 128 bits.
LONGLONG LehmerStep(LONGLONG a, LONGLONG s, LONGLONG m)
{
    // Widening one factor before the multiplication makes the whole product 128 bits, so no pair
    // of 64-bit inputs can overflow it.
    return static_cast<LONGLONG>((static_cast<__int128>(a) * s) % m);
}

struct TPairCase {
    LONGLONG request;
    LONGLONG modulus;
    LONGLONG multiplier;
};

TEST_F(RandomGeneratorTest, RequestSelectsFirstPairNotBelowIt)
{
    // Covers exact matches, requests just above a modulus (258 moves on to 1009), zero and
    // negative requests, which get the smallest pair, and requests past the largest modulus, which
    // stay at the last pair.
    const TPairCase cases[] = {
        {255, 257, 19},
        {257, 257, 19},
        {258, 1009, 53},
        {1000, 1009, 53},
        {0, 257, 19},
        {-5, 257, 19},
        {5004, 10007, 277},
        {25375, 50021, 5557},
        {2147483647, 2147483647, 524287},
        {2147483648LL, 4294967291LL, 46182443},
        {34359738421LL, 34359738421LL, 385159},
        {34359738422LL, 34359738421LL, 385159},
        {LLONG_MAX, 34359738421LL, 385159},
    };
    for (const TPairCase& c : cases) {
        CRandomGenerator g(c.request);
        EXPECT_EQ(g.GetModulus(), c.modulus) << c.request;
        EXPECT_EQ(g.GetMultiplier(), c.multiplier) << c.request;
    }
}

TEST_F(RandomGeneratorTest, HalvesFormTheRequest)
{
    // The first argument is the low 32 bits and the second the high: 8 * 2^32 + 53 = 34359738421.
    CRandomGenerator g(53, 8);
    EXPECT_EQ(g.GetModulus(), 34359738421LL);
    EXPECT_EQ(g.GetMultiplier(), 385159);
    CRandomGenerator small(255, 0);
    EXPECT_EQ(small.GetModulus(), 257);
}

TEST_F(RandomGeneratorTest, FirstValueIsMultiplierTimesClockSeed)
{
    for (LONGLONG request :
         std::initializer_list<LONGLONG>{255, 1000, 25375, 2147483647, CRandomGenerator::kLargestModulus}) {
        CRandomGenerator g(request);
        // The seed is stored unreduced, even when it exceeds the modulus; the first step reduces
        // it. For modulus 257 that step gives 19 * 255 mod 257 = 219.
        EXPECT_EQ(g.GetState(), kFixedTime);
        EXPECT_EQ(g.NextValue(), LehmerStep(g.GetMultiplier(), kFixedTime, g.GetModulus())) << request;
    }
}

TEST_F(RandomGeneratorTest, FixedSeedReproducesItsSequence)
{
    CRandomGenerator a(CRandomGenerator::kLargestModulus);
    CRandomGenerator b(CRandomGenerator::kLargestModulus);
    a.SetSeed(987654321);
    // Moves b off its starting state, so the match below shows that SetSeed discards earlier
    // draws.
    b.NextValue();
    b.SetSeed(987654321);
    LONGLONG expected = 987654321;
    for (int i = 0; i < 1000; ++i) {
        expected = LehmerStep(385159, expected, 34359738421LL);
        const LONGLONG va = a.NextValue();
        ASSERT_EQ(va, expected) << i;
        ASSERT_EQ(b.NextValue(), expected) << i;
    }
}

TEST_F(RandomGeneratorTest, InstancesSeededInTheSameSecondAgree)
{
    CRandomGenerator a(255);
    CRandomGenerator b(255);
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(a.NextValue(), b.NextValue());
}

TEST_F(RandomGeneratorTest, SeedThatIsAMultipleOfTheModulusBecomesOne)
{
    // Zero times the multiplier is zero again, so a seed with remainder 0 would repeat 0 forever.
    // State 1 stands in for it, and the first draw is then the multiplier, 19.
    for (LONGLONG seed : {0LL, 257LL, 257LL * 1000, -257LL}) {
        CRandomGenerator g(255);
        g.SetSeed(seed);
        EXPECT_EQ(g.GetState(), 1) << seed;
        EXPECT_EQ(g.NextValue(), 19) << seed;
    }
    SetRandomClock(&MultipleOf257Clock);
    CRandomGenerator fromClock(255);
    EXPECT_EQ(fromClock.GetState(), 1);
    EXPECT_NE(fromClock.NextValue(), 0);
}

TEST_F(RandomGeneratorTest, ReseedTakesTheClock)
{
    CRandomGenerator g(CRandomGenerator::kLargestModulus);
    // Seeding and drawing first move the state away from the clock value set at construction;
    // otherwise the check would pass even if Reseed did nothing.
    g.SetSeed(42);
    g.NextValue();
    g.Reseed();
    EXPECT_EQ(g.GetState(), kFixedTime);
}

TEST_F(RandomGeneratorTest, ValuesStayInsideTheModulusForAnySeed)
{
    // In C++ the remainder of a negative number is negative or zero, so negative seeds test that
    // draws still land in 0 to modulus - 1.
    for (LONGLONG seed : {-1LL, -123456789LL, LLONG_MIN + 1, LLONG_MAX}) {
        CRandomGenerator g(CRandomGenerator::kLargestModulus);
        g.SetSeed(seed);
        for (int i = 0; i < 100; ++i) {
            const LONGLONG v = g.NextValue();
            ASSERT_GE(v, 0) << seed;
            ASSERT_LT(v, g.GetModulus()) << seed;
            const double u = v * g.GetScale();
            ASSERT_GE(u, 0.0);
            ASSERT_LT(u, 1.0);
        }
    }
}

TEST_F(RandomGeneratorTest, NextInRange)
{
    CRandomGenerator g(CRandomGenerator::kLargestModulus);
    g.SetSeed(31337);
    bool sawLow = false;
    bool sawHigh = false;
    for (int i = 0; i < 20000; ++i) {
        // Equal bounds give a span of 1, and any value mod 1 is 0, so the low bound is the only
        // result.
        ASSERT_EQ(g.NextInRange(5, 5), 5);
        const LONGLONG v = g.NextInRange(0, 255);
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 255);
        sawLow |= v == 0;
        sawHigh |= v == 255;
    }
    // With 256 possible results, 20000 draws hit each about 78 times on average. The fixed seed
    // makes the outcome the same on every run.
    EXPECT_TRUE(sawLow);
    EXPECT_TRUE(sawHigh);
    // The full 64-bit range has a span that wraps to 0: the low bound comes back.
    EXPECT_EQ(g.NextInRange(LLONG_MIN, LLONG_MAX), LLONG_MIN);
    // The draw is low + the next value mod span.
    CRandomGenerator h(CRandomGenerator::kLargestModulus);
    h.SetSeed(31337);
    const LONGLONG next = LehmerStep(385159, 31337, 34359738421LL);
    // The span counts both ends: 10 - (-10) + 1 = 21. Here next is 12069727583, its remainder mod
    // 21 is 11, and the draw is 1.
    EXPECT_EQ(h.NextInRange(-10, 10), -10 + next % 21);
}

TEST_F(RandomGeneratorTest, StateRoundTripsAsEightLittleEndianBytes)
{
    CRandomGenerator g(CRandomGenerator::kLargestModulus);
    // Eight different bytes make any swap in the stored order visible. The value is above the
    // modulus, so this also shows that an unreduced seed is stored whole.
    g.SetSeed(0x0102030405060708LL);
    BYTE bytes[CRandomGenerator::kStateBytes] = {};
    g.StoreState(bytes);
    const BYTE expected[] = {0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01};
    EXPECT_TRUE(std::equal(std::begin(bytes), std::end(bytes), std::begin(expected)));

    // Saves from the middle of a sequence, so the copy must continue from the current state and
    // not from the seed.
    for (int i = 0; i < 17; ++i)
        g.NextValue();
    g.StoreState(bytes);
    CRandomGenerator loaded(CRandomGenerator::kLargestModulus);
    loaded.LoadState(bytes);
    EXPECT_EQ(loaded.GetState(), g.GetState());
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(loaded.NextValue(), g.NextValue());
}

TEST_F(RandomGeneratorTest, ArchiveHoldsTheStateAsEightBytes)
{
    CRandomGenerator g(CRandomGenerator::kLargestModulus);
    g.SetSeed(0x0102030405060708LL);
    CMemFile file;
    {
        // The inner block destroys the archive before the file length is read, so the file is
        // measured only once writing has ended.
        CArchive ar(&file, CArchive::store);
        ar << g;
    }
    ASSERT_EQ(file.GetLength(), 8u);
    file.SeekToBegin();
    CRandomGenerator loaded(CRandomGenerator::kLargestModulus);
    {
        CArchive ar(&file, CArchive::load);
        ar >> loaded;
    }
    EXPECT_EQ(loaded.GetState(), g.GetState());

    // A state cut short by the end of the data is an end-of-file error, not a partial state.
    CMemFile shortFile;
    {
        CArchive ar(&shortFile, CArchive::store);
        // A DWORD is four bytes, half of a state, so the load runs out of data partway.
        ar << static_cast<DWORD>(7);
    }
    shortFile.SeekToBegin();
    CArchive ar(&shortFile, CArchive::load);
    try {
        ar >> loaded;
        // Reached only if the load returns normally; FAIL also leaves the test at once.
        FAIL() << "a 4-byte state was accepted";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::endOfFile);
    }
}

TEST_F(RandomGeneratorTest, SharedDrawsFromThreadsFormOneSequence)
{
    CRandomGenerator shared(CRandomGenerator::kLargestModulus);
    shared.SetSeed(2024);
    constexpr int kPerThread = 20000;
    std::vector<LONGLONG> first(kPerThread);
    std::vector<LONGLONG> second(kPerThread);
    // Each thread writes only to its own vector and shares just the generator. The vectors are
    // read after both joins.
    std::thread a([&] {
        for (LONGLONG& v : first)
            v = shared.NextValue();
    });
    std::thread b([&] {
        for (LONGLONG& v : second)
            v = shared.NextValue();
    });
    a.join();
    b.join();
    std::vector<LONGLONG> drawn = first;
    drawn.insert(drawn.end(), second.begin(), second.end());
    std::vector<LONGLONG> expected;
    LONGLONG s = 2024;
    for (int i = 0; i < 2 * kPerThread; ++i)
        expected.push_back(s = LehmerStep(385159, s, 34359738421LL));
    // How the threads interleave is unknown, so only the sorted values can be compared. A lost
    // update would hand both threads the same value and break the match.
    std::sort(drawn.begin(), drawn.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(drawn, expected);
}

TEST_F(RandomGeneratorTest, AStreamDependsOnItsKeyAndIndexAlone)
{
    // Whatever a generator held before and whichever thread seeds it, the same pair gives the same
    // sequence; other indices or keys give others, each state inside the modulus.
    const auto sequence = [](LONGLONG key, LONGLONG index, LONGLONG before) {
        // The generator is built and moved to an arbitrary state on the calling thread, then given
        // its stream on another, so leftover state or per-thread data would show up as a
        // difference.
        CRandomGenerator g(CRandomGenerator::kLargestModulus);
        g.SetSeed(before);
        g.NextValue();
        std::vector<LONGLONG> values;
        std::thread([&] {
            g.SetStream(key, index);
            for (int i = 0; i < 8; ++i)
                values.push_back(g.NextValue());
        }).join();
        return values;
    };
    const std::vector<LONGLONG> a = sequence(12345, 7, 1);
    EXPECT_EQ(sequence(12345, 7, 999), a);
    EXPECT_NE(sequence(12345, 8, 1), a);
    EXPECT_NE(sequence(12346, 7, 1), a);
    std::set<LONGLONG> firsts;
    for (LONGLONG index = 0; index < 250; ++index) {
        CRandomGenerator g(CRandomGenerator::kLargestModulus);
        g.SetStream(-1, index);
        const LONGLONG state = g.GetState();
        // Zero is excluded because a state of 0 would never change again.
        EXPECT_GT(state, 0);
        EXPECT_LT(state, g.GetModulus());
        firsts.insert(g.NextValue());
    }
    // The set drops duplicates, so a size of 250 means that no two indices gave the same first
    // value.
    EXPECT_EQ(firsts.size(), 250u);
}

TEST(SharedRandomGenerator, UsesTheLargestModulus)
{
    CRandomGenerator& g = GetSharedRandomGenerator();
    // Both calls must return the same object, not equal copies, for callers to draw from one
    // sequence.
    EXPECT_EQ(&g, &GetSharedRandomGenerator());
    EXPECT_EQ(g.GetModulus(), 34359738421LL);
}

} // namespace
