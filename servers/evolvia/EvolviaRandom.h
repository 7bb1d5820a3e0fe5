// The generators the chromosomes draw from: those of the engine the thread works for, else the
// process's eight, each made at load with the servers' fixed seed, so every start of the program
// replays the same sequences.
#pragma once

#include "foundation/analysis/EngineRandom.h"

TChromosomeGenerators& GetChromosomeGenerators();

// A uniform draw in [0, 1).
inline double UniformDraw(CRandomGenerator& generator)
{
    return static_cast<double>(generator.NextValue()) * generator.GetScale();
}
