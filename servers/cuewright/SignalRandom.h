// The generators the trade signals draw from, shared by every signal of the process and
// made at first use. Each seeds from the generators' clock; a generator guards its own state,
// so signals of trade systems on different threads may draw at the same time.
#pragma once

#include "foundation/analysis/Random.h"

// 5 fast methods x 5 slow methods x 29 fast periods x 35 slow periods.
inline constexpr LONGLONG kMARuleSpace = 5LL * 5 * 29 * 35;

struct TSignalGenerators {
    TSignalGenerators();
    // Puts all of them at one state (reproducible runs).
    void SetSeed(LONGLONG seed);

    CRandomGenerator Index;  // one index of the rule space
    CRandomGenerator Value;  // thresholds
    CRandomGenerator Chance; // rate draws, coins and mutation kinds
    CRandomGenerator Network; // every draw of the network signals
};

TSignalGenerators& GetSignalGenerators();
