// The ZEVAAdvViews server module: its class, type library and AppID keys, start steps, message
// boxes, strings and view ids.
#pragma once

#include "platform/core/ComModule.h"
#include "platform/core/String.h"

inline constexpr double kZEVAAdvViewsVersion = 1.46;
inline constexpr const char* kZEVAAdvViewsNiceName = "ZEVA Adv. Views";
inline constexpr const char* kZEVAAdvViewsTypeLibVersion = "1.0";
inline constexpr const char* kZEVAAdvViewsTypeLibName = "ZEVAAdvViewsCOM 1.0 Type Library";
inline constexpr const char* kZEVAAdvViewsAppIdName = "ZEVAAdvViewsCOM";
inline constexpr const char* kZEVAAdvViewsModuleFile = "ZEVAAdvViewsCOM.DLL";
// The caption of every message box of this module.
inline constexpr const char* kZEVAAdvViewsCaption = "ZEVA Adv Views";
// The module's profile section of its settings and the floating views' placements.
inline constexpr const char* kAdvViewsSettings = "Settings";

CComServerModule& GetZEVAAdvViewsModule();
// The type-library key and the AppID keys, written beside the class keys and removed with them.
HRESULT RegisterZEVAAdvViewsExtras();
HRESULT UnregisterZEVAAdvViewsExtras();

// HKEY_CURRENT_USER\Software\Quarvex Tech\ZEVAAdvViews\Settings\, value DebugMode; 0 when absent.
DWORD ReadZEVAAdvViewsDebugMode();
// The main program's help file, which the module's help path names as "ZEVAAdvViews.CHM".
CString ZEVAAdvViewsHelpFilePath(const CString& moduleHelpFile);
// The owner of this module's boxes: the active window, else the main window's last active pop-up.
HWND AdvViewsMessageBoxOwner();
// A box with this module's caption; answers its result.
int ShowAdvViewsMessage(LPCSTR text, UINT type);
// A string of this module's table; "" when it has none of that id.
CString LoadAdvViewsString(UINT id);
// A string whose line naming "%s" names the support address; without an address that line is left out.
CString LoadAdvViewsSupportString(UINT id);

// The tree groups this server shows items in, and their indexes.
inline constexpr WORD kPredictionSystemGroup = 2;
inline constexpr WORD kAnalysisGroup = 3;
inline constexpr WORD kTradeSystemGroup = 5;
inline constexpr WORD kLastAnalysisItem = 11;
inline constexpr WORD kTradeSystemGraphItem = 3;

inline constexpr DWORD AdvViewId(WORD group, WORD index)
{
    return static_cast<DWORD>(group) | static_cast<DWORD>(index) << 16;
}
// The ids this server shows: group 3 with items 1 to 11, and (5,3).
BOOL IsAdvViewsServerId(DWORD view);
