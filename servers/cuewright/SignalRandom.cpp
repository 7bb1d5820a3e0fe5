/*
 * Finds the generators for the calling thread, preferring its engine's own.
 */
#include "servers/cuewright/SignalRandom.h"

TSignalGenerators& GetSignalGenerators()
{
    if (TEngineRandom* engine = GetThreadEngineRandom()) return engine->Signals;
    static TSignalGenerators generators;
    return generators;
}
