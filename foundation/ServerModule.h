// What every in-process server module does the same way: the type-library key it registers, its
// debug switch and the start steps after its profile key is set.
#pragma once

#include "platform/core/Guid.h"
#include "platform/core/wintypes.h"

// Writes or removes HKEY_CLASSES_ROOT\TypeLib\{libid}\<version> with the library's name (there is
// no type-library file).
HRESULT RegisterTypeLibKey(REFGUID libid, LPCSTR version, LPCSTR name);
HRESULT UnregisterTypeLibKey(REFGUID libid);

// HKEY_CURRENT_USER\Software\Quarvex Tech\<server>\Settings\, value DebugMode; 0 when absent.
DWORD ReadServerDebugMode(LPCSTR server);

// The calling thread's fault translator, the debug tracer (profile "Settings"/"DebugModeTracer")
// and the stored market-time offset (profile "Settings"/"MarketTimeOffset", the current offset
// when absent).
void StartServerModule();
