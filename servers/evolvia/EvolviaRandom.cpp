#include "servers/evolvia/EvolviaRandom.h"

TChromosomeGenerators::TChromosomeGenerators()
    : ExclusiveGroup(CRandomGenerator::kLargestModulus), MaskBit(CRandomGenerator::kLargestModulus),
      Complexity(CRandomGenerator::kLargestModulus), Prediction(CRandomGenerator::kLargestModulus),
      Decision(CRandomGenerator::kLargestModulus), Epochs(CRandomGenerator::kLargestModulus),
      Momentum(CRandomGenerator::kLargestModulus), InputNeuron(CRandomGenerator::kLargestModulus)
{
    SetSeed(kServerRandomSeed);
}

void TChromosomeGenerators::SetSeed(LONGLONG seed)
{
    for (CRandomGenerator* g :
         {&ExclusiveGroup, &MaskBit, &Complexity, &Prediction, &Decision, &Epochs, &Momentum, &InputNeuron})
        g->SetSeed(seed);
}

namespace {

TChromosomeGenerators g_Generators;

} // namespace

TChromosomeGenerators& GetChromosomeGenerators()
{
    return g_Generators;
}
