// The generators the chromosomes draw from: eight per process, each made at load with the
// servers' fixed seed, so every start of the program replays the same sequences. They are shared
// by every chromosome and driven from one thread at a time.
#pragma once

#include "foundation/analysis/Random.h"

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

TChromosomeGenerators& GetChromosomeGenerators();

// A uniform draw in [0, 1).
inline double UniformDraw(CRandomGenerator& generator)
{
    return static_cast<double>(generator.NextValue()) * generator.GetScale();
}
