// The generator that draws every network's initial weights: the engine's the thread works for,
// else one per module, seeded with the servers' fixed seed. Tests put it back to the start with
// SetSeed(kServerRandomSeed).
#pragma once

#include "foundation/analysis/EngineRandom.h"

CRandomGenerator& GetSynaptorRandom();
