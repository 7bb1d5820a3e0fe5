// The Synaptor server module: its classes, type library and start steps.
#pragma once

#include "platform/core/ComModule.h"

inline constexpr const char* kSynaptorTypeLibVersion = "1.0";
inline constexpr const char* kSynaptorTypeLibName = "SynaptorCOM 1.0 Type Library";

CComServerModule& GetSynaptorModule();
// Writes or removes HKEY_CLASSES_ROOT\TypeLib\{LIBID}\1.0 (there is no type-library file).
HRESULT RegisterSynaptorTypeLib();
HRESULT UnregisterSynaptorTypeLib();
// The calling thread's fault translator and the stored market-time offset (profile
// "Settings"/"MarketTimeOffset", the current offset when absent).
void StartSynaptorModule();
