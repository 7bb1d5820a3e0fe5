// The Ingestor server module: its classes, type library and application object.
#pragma once

#include "platform/core/ComModule.h"

// The type library's key below HKEY_CLASSES_ROOT\TypeLib and its name.
inline constexpr const char* kIngestorTypeLibVersion = "1.0";
inline constexpr const char* kIngestorTypeLibName = "IngestorCOM 1.0 Type Library";

CComServerModule& GetIngestorModule();
// Writes or removes HKEY_CLASSES_ROOT\TypeLib\{LIBID}\1.0 (there is no type-library file).
HRESULT RegisterIngestorTypeLib();
HRESULT UnregisterIngestorTypeLib();

// HKEY_CURRENT_USER\Software\Quarvex Tech\Ingestor\Settings\, value DebugMode; 0 when absent.
DWORD ReadIngestorDebugMode();
// The start steps that follow the profile key: the calling thread's fault translator, the debug
// tracer (profile "Settings"/"DebugModeTracer") and the stored market-time offset (profile
// "Settings"/"MarketTimeOffset", the current offset when absent).
void StartIngestorModule();
