/*
 * Gives each calling thread its engine's generators, or this module's shared set.
 */
#include "servers/cognitor/CognitorRandom.h"

namespace {

TCognitorRandom g_Random;

} // namespace

TCognitorRandom& GetCognitorRandom()
{
    if (TEngineRandom* engine = GetThreadEngineRandom()) return engine->Networks;
    return g_Random;
}
