// The Tickerbook server module: its class table, type library and module start.
#pragma once

#include "platform/core/ComModule.h"

inline constexpr const char* kTickerbookTypeLibVersion = "1.0";
inline constexpr const char* kTickerbookTypeLibName = "TickerbookCOM 1.0 Type Library";

CComServerModule& GetTickerbookModule();
// Writes or removes HKEY_CLASSES_ROOT\TypeLib\{LIBID}\1.0 (there is no type-library file).
HRESULT RegisterTickerbookTypeLib();
HRESULT UnregisterTickerbookTypeLib();

// HKEY_CURRENT_USER\Software\Quarvex Tech\Tickerbook\Settings\, value DebugMode; 0 when absent.
DWORD ReadTickerbookDebugMode();
// The value read once per process, which every object copies.
DWORD GetTickerbookDebugMode();
// The start steps that follow the profile key: the calling thread's fault translator, the debug
// tracer and the stored market-time offset.
void StartTickerbookModule();
