/*
 * Sets up the generator sets and ties one set to the calling thread. CEngineRandomScope puts a
 * set's pointer in the thread's engine slot, and GetThreadEngineRandom reads it back from there.
 */
#include "foundation/analysis/EngineRandom.h"

#include "foundation/analysis/RandomDraws.h"
#include "platform/core/Thread.h"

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
    // One seed goes to all eight, but each keeps its own state, so extra draws from one do not
    // shift the sequence of another.
    for (CRandomGenerator* g :
         {&ExclusiveGroup, &MaskBit, &Complexity, &Prediction, &Decision, &Epochs, &Momentum, &InputNeuron})
        g->SetSeed(seed);
}

TCognitorRandom::TCognitorRandom()
    : m_CrossoverRate(MakeServerRandomGenerator()), m_FloatLayerCrossover(MakeServerRandomGenerator()),
      m_DoubleLayerCrossover(MakeServerRandomGenerator()), m_Mutation(MakeServerRandomGenerator())
{}

TSignalGenerators::TSignalGenerators()
    : Index(kMARuleSpace), Value(CRandomGenerator::kLargestModulus),
      Chance(CRandomGenerator::kLargestModulus), Network(CRandomGenerator::kLargestModulus)
{}

void TSignalGenerators::SetSeed(LONGLONG seed)
{
    Index.SetSeed(seed);
    Value.SetSeed(seed);
    Chance.SetSeed(seed);
    Network.SetSeed(seed);
}

TEngineRandom::TEngineRandom()
    : Weights(MakeServerRandomGenerator()), Windows(CRandomGenerator::kLargestModulus)
{}

TEngineRandom* GetThreadEngineRandom()
{
    // The slot is untyped, so the cast holds only while whatever is stored there is a
    // TEngineRandom.
    return static_cast<TEngineRandom*>(QxGetThreadEngine());
}

// The scope does not own the set, which must outlive it.
CEngineRandomScope::CEngineRandomScope(TEngineRandom* random) : m_pPrevious(QxSetThreadEngine(random)) {}

CEngineRandomScope::~CEngineRandomScope()
{
    // Nested scopes must end in reverse order on the thread that opened them, or the wrong set is
    // restored.
    QxSetThreadEngine(m_pPrevious);
}
