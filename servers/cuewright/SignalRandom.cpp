#include "servers/cuewright/SignalRandom.h"

TSignalGenerators::TSignalGenerators()
    : Index(kMARuleSpace), Value(CRandomGenerator::kLargestModulus), Chance(CRandomGenerator::kLargestModulus),
      Network(CRandomGenerator::kLargestModulus)
{}

void TSignalGenerators::SetSeed(LONGLONG seed)
{
    Index.SetSeed(seed);
    Value.SetSeed(seed);
    Chance.SetSeed(seed);
    Network.SetSeed(seed);
}

TSignalGenerators& GetSignalGenerators()
{
    static TSignalGenerators generators;
    return generators;
}
