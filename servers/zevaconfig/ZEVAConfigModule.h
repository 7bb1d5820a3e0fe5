// The ZEVAConfig server module: its class, type library, start steps and message boxes.
#pragma once

#include "platform/core/ComModule.h"
#include "platform/core/String.h"

class CWnd;

inline constexpr double kZEVAConfigVersion = 1.43;
inline constexpr const char* kZEVAConfigNiceName = "ZEVA Configurations";
// The type library's key below HKEY_CLASSES_ROOT\TypeLib and its name.
inline constexpr const char* kZEVAConfigTypeLibVersion = "1.0";
inline constexpr const char* kZEVAConfigTypeLibName = "ZEVAConfigCOM 1.0 Type Library";
// The caption of every message box of this module (the main program keeps its own).
inline constexpr const char* kZEVAConfigCaption = "ZEVA Configurations";

CComServerModule& GetZEVAConfigModule();
// Writes or removes HKEY_CLASSES_ROOT\TypeLib\{LIBID}\1.0 (there is no type-library file).
HRESULT RegisterZEVAConfigTypeLib();
HRESULT UnregisterZEVAConfigTypeLib();

// HKEY_CURRENT_USER\Software\Quarvex Tech\ZEVAConfig\Settings\, value DebugMode; 0 when absent.
DWORD ReadZEVAConfigDebugMode();
// The start steps that follow the profile key: the calling thread's fault translator, the debug
// tracer (profile "Settings"/"DebugModeTracer") and the stored market-time offset.
void StartZEVAConfigModule();
// The module's help file: the main program's, which lies beside the module as "ZEVA.chm" in the
// Windows form; with a host program its own help file.
CString ZEVAConfigHelpFilePath(const CString& moduleHelpFile);

// A skinned box with this module's caption. The owner is the given window, else the active
// window, else the main window. Answers the box's result.
int ShowConfigMessage(CWnd* owner, const CString& text, UINT style, UINT helpId = 0);
