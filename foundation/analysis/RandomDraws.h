// Draws on a CRandomGenerator that the engines share: a uniform value, a fair coin and a chance.
// Each takes exactly one value from the generator.
#pragma once

#include "foundation/analysis/Random.h"

// A uniform value in [0, 1): the generator's next value times its scale.
inline double RandomUniform(CRandomGenerator& g)
{
    return static_cast<double>(g.NextValue()) * g.GetScale();
}

// A uniform value in [low, high).
inline double RandomBetween(CRandomGenerator& g, double low, double high)
{
    return low + RandomUniform(g) * (high - low);
}

// A fair coin: 1 when the uniform value is below 0.5.
inline BOOL RandomBool(CRandomGenerator& g)
{
    return RandomUniform(g) < 0.5 ? TRUE : FALSE;
}

// 1 when the uniform value is below p.
inline BOOL RandomChance(CRandomGenerator& g, double p)
{
    return RandomUniform(g) < p ? TRUE : FALSE;
}

// A generator of the engine servers: the largest modulus, seeded with the servers' fixed seed.
inline CRandomGenerator MakeServerRandomGenerator()
{
    CRandomGenerator generator(CRandomGenerator::kLargestModulus);
    generator.SetSeed(kServerRandomSeed);
    return generator;
}
