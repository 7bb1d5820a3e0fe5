// IPatchpilot: the updater's automation object, called late-bound by dispatch identifier.
#pragma once

#include "platform/core/Dispatch.h"

inline constexpr CLSID CLSID_Patchpilot = QX_GUID("{D4D3825C-53CA-4B32-9DD9-ADE9E319EA90}");
inline constexpr IID IID_IPatchpilot = QX_GUID("{6948F9D8-0B75-4860-A8B5-6D5374548770}");

// The updater posts UM_UPDATERCLOSED to the window given with SetParentWnd when its dialog ends.
enum : DISPID {
    DISPID_PATCHPILOT_UpdateWaiting = 3,    // get, int: 1 when downloaded files wait to be installed
    DISPID_PATCHPILOT_UpdateAvailable = 4,  // get, int: 1 when the update server has newer files
    DISPID_PATCHPILOT_UpdateWebsite = 5,    // put, text
    DISPID_PATCHPILOT_ShowWindow = 6,       // (show command)
    DISPID_PATCHPILOT_SetParentWnd = 7,     // (HWND*)
    DISPID_PATCHPILOT_ScanForFiles = 8,     // () -> int
    DISPID_PATCHPILOT_CheckOnlineFiles = 9, // (short product, short version)
    DISPID_PATCHPILOT_EndDialog = 10,
    DISPID_PATCHPILOT_UpdateFiles = 11,    // () -> int
    DISPID_PATCHPILOT_DownloadFiles = 12,  // (int silently) -> int
    DISPID_PATCHPILOT_Version = 13,        // get, double
    DISPID_PATCHPILOT_SetProductInfo = 14, // (short product, int version, unsigned configuration)
};
