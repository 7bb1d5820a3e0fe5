// CRandomGenerator: a multiplicative congruential (Lehmer) generator. Its modulus and multiplier
// come from a fixed table of primes, chosen by the range its user asks for; it seeds itself
// from the clock. Every instance guards its state, so one generator may be shared by threads.
#pragma once

#include <mutex>

#include "platform/core/wintypes.h"

class CArchive;

class CRandomGenerator {
public:
    // The request that selects the largest modulus of the table (given as 53 and 8 in halves).
    static constexpr LONGLONG kLargestModulus = 34359738421LL;
    static constexpr int kStateBytes = 8;

    // Takes the first pair whose modulus is at least the request, else the last pair.
    explicit CRandomGenerator(LONGLONG requestedModulus);
    CRandomGenerator(DWORD requestLow, LONG requestHigh);
    CRandomGenerator(const CRandomGenerator& other);
    CRandomGenerator& operator=(const CRandomGenerator& other);
    virtual ~CRandomGenerator() = default;

    // state = (multiplier * state) mod modulus; always in 0 .. modulus - 1.
    LONGLONG NextValue();
    // low + NextValue() mod (high - low + 1); low when that span is 0.
    LONGLONG NextInRange(LONGLONG low, LONGLONG high);

    LONGLONG GetModulus() const { return m_Modulus; }
    LONGLONG GetMultiplier() const { return m_Multiplier; }
    // NextValue() * GetScale() is a uniform draw in [0, 1).
    double GetScale() const { return 1.0 / static_cast<double>(m_Modulus); }

    // A reproducible run: the sequence depends on the seed alone.
    void SetSeed(LONGLONG seed);
    // Seeds from the current calendar time in seconds.
    void Reseed();
    // Seeds for one stream of draws: the one that `index` (a member, say) takes from a run whose
    // draw for the occasion (a generation, say) was `key`. The pair is mixed, so neighbouring
    // indices give unrelated sequences; the same pair always gives the same one, whichever thread
    // draws from it.
    void SetStream(LONGLONG key, LONGLONG index);

    // The archive form: the 64-bit state as 8 raw bytes, little-endian.
    LONGLONG GetState() const;
    void SetState(LONGLONG state);
    void StoreState(BYTE (&bytes)[kStateBytes]) const;
    void LoadState(const BYTE (&bytes)[kStateBytes]);

private:
    void StoreSeed(LONGLONG seed);

    LONGLONG m_Modulus;
    LONGLONG m_Multiplier;
    LONGLONG m_State = 0;
    mutable std::mutex m_Lock;
};

// A generator's state in an archive: its 8 raw state bytes.
CArchive& operator<<(CArchive& ar, const CRandomGenerator& g);
CArchive& operator>>(CArchive& ar, CRandomGenerator& g);

// The library's shared generator, built with the largest modulus at first use.
CRandomGenerator& GetSharedRandomGenerator();

// The clock the generators seed from: calendar seconds since 1970. Tests replace it; passing
// null restores the system clock. Returns the previous clock.
using RandomClockFn = LONGLONG (*)();
RandomClockFn SetRandomClock(RandomClockFn clock);

// The seed of every generator of the engine servers: each is made with kLargestModulus and then
// seeded with it, so seeded runs repeat from one start of a module to the next.
inline constexpr LONGLONG kServerRandomSeed = 0x2B7E1516LL;
