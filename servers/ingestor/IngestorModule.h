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
