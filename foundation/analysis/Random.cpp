/*
 * Produces pseudo-random numbers by multiplying a stored state and reducing it by a modulus picked
 * from a small table at construction. Clock seeds, explicit seeds, mixed stream pairs and restored
 * bytes all pass through StoreSeed, which keeps the state from being a multiple of the modulus.
 * StoreSeed takes no lock itself, so its caller must hold the object's mutex or still be
 * constructing. The replaceable clock is shared by all generators.
 */
#include "foundation/analysis/Random.h"

#include "platform/core/Archive.h"
#include "platform/core/Clock.h"
#include "platform/core/ProcessObject.h"

#include <atomic>
#include <ctime>
#include <iterator>

namespace {

struct TModulusPair {
    LONGLONG modulus;
    LONGLONG multiplier;
};

// Searched in order; for every pair multiplier * (modulus - 1) stays below 2^63.
constexpr TModulusPair kPairs[] = {
    {257, 19},
    {1009, 53},
    {5003, 277},
    {10007, 277},
    {50021, 5557},
    {100003, 1063},
    {627269, 2029},
    {1000003, 1031},
    {6272659, 3229},
    {15681623, 45191},
    {62726407, 90907},
    {92364901, 5433229},
    {2147483647, 524287},
    {4294967291LL, 46182443},
    {8589934609LL, 10928669},
    {34359738421LL, 385159},
};

// The table must stay in ascending order, since the first sufficient modulus is taken as the
// smallest: a request of 300 passes 257 and gets 1009.
const TModulusPair& PairFor(LONGLONG requested)
{
    for (const TModulusPair& pair : kPairs)
        if (pair.modulus >= requested) return pair;
    return kPairs[std::size(kPairs) - 1];
}

LONGLONG SystemClock()
{
    return static_cast<LONGLONG>(QxNow());
}

std::atomic<RandomClockFn> g_Clock{&SystemClock};

LONGLONG Now()
{
    return g_Clock.load()();
}

// Remainder in 0 .. m - 1 whatever the sign of v.
LONGLONG Reduce(LONGLONG v, LONGLONG m)
{
    const LONGLONG r = v % m;
    return r < 0 ? r + m : r;
}

} // namespace

CRandomGenerator::CRandomGenerator(LONGLONG requestedModulus)
{
    const TModulusPair& pair = PairFor(requestedModulus);
    m_Modulus = pair.modulus;
    m_Multiplier = pair.multiplier;
    StoreSeed(Now());
}

CRandomGenerator::CRandomGenerator(DWORD requestLow, LONG requestHigh)
    : CRandomGenerator(
          static_cast<LONGLONG>((static_cast<ULONGLONG>(static_cast<DWORD>(requestHigh)) << 32) | requestLow))
{}

CRandomGenerator::CRandomGenerator(const CRandomGenerator& other)
{
    std::lock_guard<std::mutex> guard(other.m_Lock);
    m_Modulus = other.m_Modulus;
    m_Multiplier = other.m_Multiplier;
    m_State = other.m_State;
}

CRandomGenerator& CRandomGenerator::operator=(const CRandomGenerator& other)
{
    // Locking one mutex twice would be undefined, hence the early return. scoped_lock then takes
    // both without deadlock, even if another thread assigns the opposite way.
    if (this == &other) return *this;
    std::scoped_lock guard(m_Lock, other.m_Lock);
    m_Modulus = other.m_Modulus;
    m_Multiplier = other.m_Multiplier;
    m_State = other.m_State;
    return *this;
}

// With modulus 257 and multiplier 19, a seed of 258 reduces to 1 and the draws start 19, 104 (361
// - 257).
LONGLONG CRandomGenerator::NextValue()
{
    std::lock_guard<std::mutex> guard(m_Lock);
    // Reducing first gives (a * state) mod m exactly, also for a seed above m, without overflow.
    m_State = m_Multiplier * Reduce(m_State, m_Modulus) % m_Modulus;
    return m_State;
}

LONGLONG CRandomGenerator::NextInRange(LONGLONG low, LONGLONG high)
{
    // Unsigned arithmetic lets extreme bounds wrap instead of overflowing. For 5 .. 10 the span is
    // 6, so a draw of 104 gives offset 2 and result 7.
    const LONGLONG span =
        static_cast<LONGLONG>(static_cast<ULONGLONG>(high) - static_cast<ULONGLONG>(low) + 1u);
    // Happens when the bounds cover every 64-bit value or high is low - 1; the return avoids
    // dividing by zero and consumes no draw.
    if (span == 0) return low;
    const LONGLONG offset = NextValue() % span;
    return static_cast<LONGLONG>(static_cast<ULONGLONG>(low) + static_cast<ULONGLONG>(offset));
}

void CRandomGenerator::SetSeed(LONGLONG seed)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    StoreSeed(seed);
}

void CRandomGenerator::Reseed()
{
    SetSeed(Now());
}

namespace {

// The finaliser of SplitMix64: every input bit reaches every output bit.
ULONGLONG Mix(ULONGLONG z)
{
    z += 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

} // namespace

void CRandomGenerator::SetStream(LONGLONG key, LONGLONG index)
{
    // The key is mixed before the index joins it; a plain xor would give the pairs (1, 2) and (2,
    // 1) the same stream.
    const ULONGLONG mixed = Mix(Mix(static_cast<ULONGLONG>(key)) ^ static_cast<ULONGLONG>(index));
    // StoreSeed is called directly below because SetSeed would lock this non-recursive mutex
    // again.
    std::lock_guard<std::mutex> guard(m_Lock);
    // A state in 1 .. modulus - 1.
    StoreSeed(static_cast<LONGLONG>(1 + mixed % static_cast<ULONGLONG>(m_Modulus - 1)));
}

LONGLONG CRandomGenerator::GetState() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_State;
}

void CRandomGenerator::SetState(LONGLONG state)
{
    SetSeed(state);
}

void CRandomGenerator::StoreState(BYTE (&bytes)[kStateBytes]) const
{
    const ULONGLONG state = static_cast<ULONGLONG>(GetState());
    for (int i = 0; i < kStateBytes; ++i)
        bytes[i] = static_cast<BYTE>(state >> (8 * i));
}

void CRandomGenerator::LoadState(const BYTE (&bytes)[kStateBytes])
{
    ULONGLONG state = 0;
    for (int i = 0; i < kStateBytes; ++i)
        state |= static_cast<ULONGLONG>(bytes[i]) << (8 * i);
    // Only the state is restored, so the sequence continues only in a generator with the same
    // modulus and multiplier as the one stored.
    SetState(static_cast<LONGLONG>(state));
}

// A state that is a multiple of the modulus would make every value 0.
void CRandomGenerator::StoreSeed(LONGLONG seed)
{
    m_State = Reduce(seed, m_Modulus) == 0 ? 1 : seed;
}

namespace {
// Never destroyed (see ProcessObject), so its virtual destructor is never called through a
// module that may be gone.
struct SharedGenerator {
    CRandomGenerator generator{CRandomGenerator::kLargestModulus};
};
} // namespace

CRandomGenerator& GetSharedRandomGenerator()
{
    return qx::ProcessObject<SharedGenerator, "foundation.shared-random">().generator;
}

RandomClockFn SetRandomClock(RandomClockFn clock)
{
    // Null is replaced before the swap, so Now always has a function to call; existing generators
    // keep their state.
    return g_Clock.exchange(clock ? clock : &SystemClock);
}

CArchive& operator<<(CArchive& ar, const CRandomGenerator& g)
{
    BYTE bytes[CRandomGenerator::kStateBytes];
    g.StoreState(bytes);
    ar.Write(bytes, sizeof bytes);
    return ar;
}

CArchive& operator>>(CArchive& ar, CRandomGenerator& g)
{
    BYTE bytes[CRandomGenerator::kStateBytes];
    // A short read throws before g is touched, leaving its state as it was.
    if (ar.Read(bytes, sizeof bytes) != sizeof bytes)
        throw CArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
    g.LoadState(bytes);
    return ar;
}
