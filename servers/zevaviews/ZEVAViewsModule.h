// The ZEVAViews server module: its class, type library, start steps, message boxes and view ids.
#pragma once

#include "platform/core/ComModule.h"
#include "platform/core/String.h"

inline constexpr double kZEVAViewsVersion = 3.61;
inline constexpr const char* kZEVAViewsNiceName = "ZEVA Views";
inline constexpr const char* kZEVAViewsTypeLibVersion = "1.0";
inline constexpr const char* kZEVAViewsTypeLibName = "ZEVAViewsCOM 1.0 Type Library";
// The caption of every message box of this module.
inline constexpr const char* kZEVAViewsCaption = "ZEVA Views";

CComServerModule& GetZEVAViewsModule();
// Writes or removes HKEY_CLASSES_ROOT\TypeLib\{LIBID}\1.0 (there is no type-library file).
HRESULT RegisterZEVAViewsTypeLib();
HRESULT UnregisterZEVAViewsTypeLib();

// HKEY_CURRENT_USER\Software\Quarvex Tech\ZEVAViews\Settings\, value DebugMode; 0 when absent.
DWORD ReadZEVAViewsDebugMode();
// The start steps after the profile key: the thread's fault translator, the debug tracer and the
// stored market-time offset.
void StartZEVAViewsModule();
// The main program's help file, which the module's help path names as "ZEVAViews.CHM".
CString ZEVAViewsHelpFilePath(const CString& moduleHelpFile);
// A box with this module's caption over the active window; answers its result.
int ShowViewsMessage(const CString& text, UINT type);
// A string of this module's table; "" when it has none of that id.
CString LoadViewsString(UINT id);

// The ids this server shows: groups 1 and 2 with items 1 to 4, group 5 with items 1 and 2.
BOOL IsViewsServerId(DWORD view);
