// The Cognitor server module: its classes, type library and start steps.
#pragma once

#include "platform/core/ComModule.h"

inline constexpr const char* kCognitorTypeLibVersion = "1.0";
inline constexpr const char* kCognitorTypeLibName = "CognitorCOM 1.0 Type Library";

CComServerModule& GetCognitorModule();
// Writes or removes HKEY_CLASSES_ROOT\TypeLib\{LIBID}\1.0 (there is no type-library file).
HRESULT RegisterCognitorTypeLib();
HRESULT UnregisterCognitorTypeLib();
// HKEY_CURRENT_USER\Software\Quarvex Tech\Cognitor\Settings\, value DebugMode; 0 when absent.
DWORD ReadCognitorDebugMode();
// The start steps that follow the profile key: the calling thread's fault translator and the
// debug tracer (profile "Settings"/"DebugModeTracer").
void StartCognitorModule();
