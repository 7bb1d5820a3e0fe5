// The generators this server's objects share, each made at load with the servers' fixed seed.
// The networks' initial weights come from the layers' own generator (GetSynaptorRandom, this
// module's copy). Tests put every one back to the start with SetSeed(kServerRandomSeed).
#pragma once

#include "foundation/analysis/Random.h"

struct TCognitorRandom {
    CRandomGenerator m_CrossoverRate;        // the draw against a crossover's rate
    CRandomGenerator m_FloatLayerCrossover;  // which parent gives a value, float networks
    CRandomGenerator m_DoubleLayerCrossover; // the same for double networks
    CRandomGenerator m_Mutation;             // kinds and new values of mutations
};

TCognitorRandom& GetCognitorRandom();
