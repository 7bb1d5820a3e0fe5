// The Fetchlink server module: its class table, type library and module start.
#pragma once

#include "platform/core/ComModule.h"

inline constexpr const char* kFetchlinkTypeLibVersion = "1.0";
inline constexpr const char* kFetchlinkTypeLibName = "FetchlinkCOM 1.0 Type Library";

CComServerModule& GetFetchlinkModule();
// Writes or removes HKEY_CLASSES_ROOT\TypeLib\{LIBID}\1.0 (there is no type-library file).
HRESULT RegisterFetchlinkTypeLib();
HRESULT UnregisterFetchlinkTypeLib();
