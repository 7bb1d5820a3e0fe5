// The generators this server's objects draw from: those of the engine the thread works for, else
// the ones they share, each made at load with the servers' fixed seed.
// The networks' initial weights come from the layers' own generator (GetSynaptorRandom, this
// module's copy). Tests put every one back to the start with SetSeed(kServerRandomSeed).
#pragma once

#include "foundation/analysis/EngineRandom.h"

TCognitorRandom& GetCognitorRandom();
