// The generator that draws every network's initial weights: one per module, seeded with the
// servers' fixed seed. Tests put it back to the start with SetSeed(kServerRandomSeed).
#pragma once

#include "foundation/analysis/Random.h"

CRandomGenerator& GetSynaptorRandom();
