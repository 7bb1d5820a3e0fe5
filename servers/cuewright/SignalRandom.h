// The generators the trade signals draw from: those of the engine the thread works for, else the
// ones every signal of the process shares, made at first use. Each seeds from the generators'
// clock; a generator guards its own state, so signals on different threads may draw at once.
#pragma once

#include "foundation/analysis/EngineRandom.h"

TSignalGenerators& GetSignalGenerators();
