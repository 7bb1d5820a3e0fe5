// The Cuewright server module: its class table, its registry entries beyond the classes (the
// AppID and the type library), its message box and its string table.
#pragma once

#include "platform/core/ComModule.h"

inline constexpr double kCuewrightVersion = 1.56;
inline constexpr const char* kCuewrightName = "Cuewright";
inline constexpr const char* kCuewrightTypeLibVersion = "1.0";
inline constexpr const char* kCuewrightTypeLibName = "CuewrightCOM 1.0 Type Library";
inline constexpr GUID APPID_CuewrightCOM = QX_GUID("{38B9ED16-62C7-4EF0-856E-3F9F73677799}");
// The GN engine's notice of missing price fields.
inline constexpr UINT IDS_CUEWRIGHT_MISSING_FIELDS = 7100;

CComServerModule& GetCuewrightModule();
// The type-library key, the AppID keys below HKEY_CLASSES_ROOT\AppID and the AppID value of
// every class. Unregistering leaves the AppID keys.
HRESULT RegisterCuewrightExtras();
HRESULT UnregisterCuewrightExtras();

// HKEY_CURRENT_USER\Software\Quarvex Tech\Cuewright\Settings\, value DebugMode; 0 when absent.
DWORD ReadCuewrightDebugMode();
// The fault translator, the debug tracer and the stored market-time offset.
void StartCuewrightModule();

// Every message box of the module: owned by the active window, captioned "Cuewright".
// The owner of the module's boxes: the active window, else the last active pop-up of the
// program's main window (none without one).
HWND CuewrightMessageBoxOwner();
int CuewrightMessageBox(LPCSTR prompt, UINT type, UINT helpId);
// The module's string of an id; null for an unknown id.
LPCSTR LoadCuewrightString(UINT id);
