// The random generators of one engine. Each prediction system and each trade system owns a set,
// made as the servers' process-wide sets are made (the chromosomes' and the networks' from the
// servers' fixed seed, the trade signals' and the windows' from the generators' clock). While a
// thread works for an engine (CEngineRandomScope), every server it calls draws from that engine's
// set, so a seeded run repeats whatever else trains beside it; a thread that works for no engine
// draws from the servers' process-wide sets.
#pragma once

#include "foundation/analysis/Random.h"

// The prediction system's chromosomes.
struct TChromosomeGenerators {
    TChromosomeGenerators();
    // Puts all eight back to one state (tests).
    void SetSeed(LONGLONG seed);

    CRandomGenerator ExclusiveGroup; // resolving the exclusive indicator groups
    CRandomGenerator MaskBit;        // random indicator bits
    CRandomGenerator Complexity;     // complexity levels
    CRandomGenerator Prediction;     // days of prediction
    CRandomGenerator Decision;       // yes/no and parent choices of Crossover and Mutate
    CRandomGenerator Epochs;         // epochs
    CRandomGenerator Momentum;       // momentum factors
    CRandomGenerator InputNeuron;    // input neuron counts
};

// The networks' crossover and mutation.
struct TCognitorRandom {
    TCognitorRandom();

    CRandomGenerator m_CrossoverRate;        // the draw against a crossover's rate
    CRandomGenerator m_FloatLayerCrossover;  // which parent gives a value, float networks
    CRandomGenerator m_DoubleLayerCrossover; // the same for double networks
    CRandomGenerator m_Mutation;             // kinds and new values of mutations
};

// 5 fast methods x 5 slow methods x 29 fast periods x 35 slow periods.
inline constexpr LONGLONG kMARuleSpace = 5LL * 5 * 29 * 35;

// The trade signals.
struct TSignalGenerators {
    TSignalGenerators();
    // Puts all of them at one state (reproducible runs).
    void SetSeed(LONGLONG seed);

    CRandomGenerator Index;   // one index of the rule space
    CRandomGenerator Value;   // thresholds
    CRandomGenerator Chance;  // rate draws, coins and mutation kinds
    CRandomGenerator Network; // every draw of the network signals
};

struct TEngineRandom {
    TEngineRandom();

    TChromosomeGenerators Chromosomes;
    TCognitorRandom Networks;
    CRandomGenerator Weights; // every network layer's initial weights
    TSignalGenerators Signals;
    CRandomGenerator Windows; // the moving-average trade system's training windows
};

// The set of the engine the calling thread works for, or null.
TEngineRandom* GetThreadEngineRandom();

// The calling thread works for the engine while the scope lasts; scopes nest.
class CEngineRandomScope {
public:
    explicit CEngineRandomScope(TEngineRandom* random);
    ~CEngineRandomScope();
    CEngineRandomScope(const CEngineRandomScope&) = delete;
    CEngineRandomScope& operator=(const CEngineRandomScope&) = delete;

private:
    void* m_pPrevious;
};
