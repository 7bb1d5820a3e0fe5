// The Evolvia server module: its seven classes, type library, start steps and string table.
#pragma once

#include "platform/core/ComModule.h"
#include "platform/core/String.h"

inline constexpr double kEvolviaVersion = 3.49;
inline constexpr const char* kEvolviaTypeLibVersion = "1.0";
inline constexpr const char* kEvolviaTypeLibName = "EvolviaCOM 1.0 Type Library";

// The module's strings.
enum : UINT {
    IDS_EVOLVIA_PROJNAME = 100,
    IDS_EVOLVIA_NO_NETS_INTERFACE = 8100,
    IDS_EVOLVIA_BAD_NETS_DATA = 8101,
};

CComServerModule& GetEvolviaModule();
// Writes or removes HKEY_CLASSES_ROOT\TypeLib\{LIBID}\1.0 (there is no type-library file).
HRESULT RegisterEvolviaTypeLib();
HRESULT UnregisterEvolviaTypeLib();

// HKEY_CURRENT_USER\Software\Quarvex Tech\Evolvia\Settings\, value DebugMode; 0 when absent.
DWORD ReadEvolviaDebugMode();
// The calling thread's fault translator and the debug tracer (profile "Settings"/"DebugModeTracer").
void StartEvolviaModule();

// The text of a string of the module; empty for an unknown id.
CString LoadEvolviaString(UINT id);
