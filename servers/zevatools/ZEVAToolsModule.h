// The ZEVATools server module: its class, type library, start steps and message boxes.
#pragma once

#include "platform/core/ComModule.h"
#include "platform/core/String.h"

class CWnd;

inline constexpr double kZEVAToolsVersion = 1.6;
inline constexpr const char* kZEVAToolsNiceName = "ZEVA Tools";
inline constexpr const char* kZEVAToolsTypeLibVersion = "1.0";
inline constexpr const char* kZEVAToolsTypeLibName = "ZEVAToolsCOM 1.0 Type Library";
// The caption of every message box of this module.
inline constexpr const char* kZEVAToolsCaption = "ZEVA Tools";

CComServerModule& GetZEVAToolsModule();
// Writes or removes HKEY_CLASSES_ROOT\TypeLib\{LIBID}\1.0 (there is no type-library file).
HRESULT RegisterZEVAToolsTypeLib();
HRESULT UnregisterZEVAToolsTypeLib();

// HKEY_CURRENT_USER\Software\Quarvex Tech\ZEVATools\Settings\, value DebugMode; 0 when absent.
DWORD ReadZEVAToolsDebugMode();
// The start steps that follow the profile key: the calling thread's fault translator, the debug
// tracer and the stored market-time offset.
void StartZEVAToolsModule();
// The module's help file is the main program's, which lies beside it.
CString ZEVAToolsHelpFilePath(const CString& moduleHelpFile);

// A skinned box with this module's caption. The owner is the given window, else the active
// window, else the last active pop-up of the main window. Answers the box's result.
int ShowToolsMessage(CWnd* owner, const CString& text, UINT style, UINT helpId = 0);
