/*
 * Picks the generator set afresh on each call; draws advance the returned set itself.
 */
#include "servers/evolvia/EvolviaRandom.h"

namespace {

TChromosomeGenerators g_Generators;

} // namespace

TChromosomeGenerators& GetChromosomeGenerators()
{
    if (TEngineRandom* engine = GetThreadEngineRandom()) return engine->Chromosomes;
    return g_Generators;
}
