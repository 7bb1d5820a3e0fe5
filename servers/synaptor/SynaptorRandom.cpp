/*
 * The choice of generator is made anew on each call, so threads with their own engine never draw
 * from the module-wide one.
 */
#include "servers/synaptor/SynaptorRandom.h"

namespace {

CRandomGenerator MakeSeeded()
{
    CRandomGenerator generator(CRandomGenerator::kLargestModulus);
    generator.SetSeed(kServerRandomSeed);
    return generator;
}

CRandomGenerator g_Generator = MakeSeeded();

} // namespace

CRandomGenerator& GetSynaptorRandom()
{
    if (TEngineRandom* engine = GetThreadEngineRandom()) return engine->Weights;
    return g_Generator;
}
