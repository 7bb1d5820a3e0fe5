// IPatchpilot: the updater's automation object, called late-bound by dispatch identifier.
#pragma once

#include <iterator>

#include "platform/core/TypeInfo.h"

inline constexpr CLSID CLSID_Patchpilot = QX_GUID("{D4D3825C-53CA-4B32-9DD9-ADE9E319EA90}");
inline constexpr IID IID_IPatchpilot = QX_GUID("{6948F9D8-0B75-4860-A8B5-6D5374548770}");
inline constexpr GUID LIBID_PatchpilotLib = QX_GUID("{3B1A760C-F562-4AC9-91AA-2EB807E81491}");
inline constexpr WORD kPatchpilotLibMajor = 1;
inline constexpr WORD kPatchpilotLibMinor = 0;
inline constexpr const char* kPatchpilotProgId = "Patchpilot.Application";

// The updater posts UM_UPDATERCLOSED to the window token given with SetParentWnd when it asks the
// client to let it go, and UM_UPDATERDESTROYED when its dialog is destroyed.
enum : DISPID {
    DISPID_PATCHPILOT_NeedsUpdating = 1,    // get/put, int: 1 when the last check found newer files
    DISPID_PATCHPILOT_FilesUpdated = 2,     // get/put, int: 1 when the last download got every file
    DISPID_PATCHPILOT_UpdateWaiting = 3,    // get, int: 1 when downloaded files wait to be installed
    DISPID_PATCHPILOT_UpdateAvailable = 4,  // get, int: 1 when the update server has newer files
    DISPID_PATCHPILOT_UpdateWebsite = 5,    // put, text
    DISPID_PATCHPILOT_ShowWindow = 6,       // (show command)
    DISPID_PATCHPILOT_SetParentWnd = 7,     // (LONG* window token, by reference)
    DISPID_PATCHPILOT_ScanForFiles = 8,     // () -> int
    DISPID_PATCHPILOT_CheckOnlineFiles = 9, // (short product, short version)
    DISPID_PATCHPILOT_EndDialog = 10,
    DISPID_PATCHPILOT_UpdateFiles = 11,    // () -> int
    DISPID_PATCHPILOT_DownloadFiles = 12,  // (int silently) -> int
    DISPID_PATCHPILOT_Version = 13,        // get, double
    DISPID_PATCHPILOT_SetProductInfo = 14, // (short product, int version, unsigned configuration)
};

// The interface's description, from which callers in other processes find the ids by name.
inline constexpr QxParamDescription kPatchpilotValueParam[] = {{"newValue", {VT_I4}}};
inline constexpr QxParamDescription kPatchpilotTextParam[] = {{"newValue", {VT_BSTR}}};
inline constexpr QxTypeSpec kPatchpilotLongType = {VT_I4};
inline constexpr QxParamDescription kPatchpilotShowParams[] = {{"nCmdShow", {VT_UI4}}};
inline constexpr QxParamDescription kPatchpilotParentParams[] = {
    {"pParentWnd", {VT_PTR, &kPatchpilotLongType}}};
inline constexpr QxParamDescription kPatchpilotCheckParams[] = {{"sBaseProductCode", {VT_I2}},
                                                                {"sBaseProductVersion", {VT_I2}}};
inline constexpr QxParamDescription kPatchpilotDownloadParams[] = {{"bSilently", {VT_BOOL}}};
inline constexpr QxParamDescription kPatchpilotProductParams[] = {
    {"sProductCode", {VT_I2}}, {"lProductVersion", {VT_I4}}, {"ulProductConfig", {VT_UI4}}};
inline constexpr QxFuncDescription kPatchpilotFuncs[] = {
    {"NeedsUpdating", DISPID_PATCHPILOT_NeedsUpdating, INVOKE_PROPERTYGET, {VT_I4}, nullptr, 0},
    {"NeedsUpdating",
     DISPID_PATCHPILOT_NeedsUpdating,
     INVOKE_PROPERTYPUT,
     {VT_EMPTY},
     kPatchpilotValueParam,
     1},
    {"FilesUpdated", DISPID_PATCHPILOT_FilesUpdated, INVOKE_PROPERTYGET, {VT_I4}, nullptr, 0},
    {"FilesUpdated",
     DISPID_PATCHPILOT_FilesUpdated,
     INVOKE_PROPERTYPUT,
     {VT_EMPTY},
     kPatchpilotValueParam,
     1},
    {"UpdateWaiting", DISPID_PATCHPILOT_UpdateWaiting, INVOKE_PROPERTYGET, {VT_I4}, nullptr, 0},
    {"UpdateAvailable", DISPID_PATCHPILOT_UpdateAvailable, INVOKE_PROPERTYGET, {VT_I4}, nullptr, 0},
    {"UpdateWebsite", DISPID_PATCHPILOT_UpdateWebsite, INVOKE_PROPERTYGET, {VT_BSTR}, nullptr, 0},
    {"UpdateWebsite",
     DISPID_PATCHPILOT_UpdateWebsite,
     INVOKE_PROPERTYPUT,
     {VT_EMPTY},
     kPatchpilotTextParam,
     1},
    {"ShowWindow", DISPID_PATCHPILOT_ShowWindow, INVOKE_FUNC, {VT_EMPTY}, kPatchpilotShowParams, 1},
    {"SetParentWnd", DISPID_PATCHPILOT_SetParentWnd, INVOKE_FUNC, {VT_EMPTY}, kPatchpilotParentParams, 1},
    {"ScanForFiles", DISPID_PATCHPILOT_ScanForFiles, INVOKE_FUNC, {VT_I4}, nullptr, 0},
    {"CheckOnlineFiles",
     DISPID_PATCHPILOT_CheckOnlineFiles,
     INVOKE_FUNC,
     {VT_EMPTY},
     kPatchpilotCheckParams,
     2},
    {"EndDialog", DISPID_PATCHPILOT_EndDialog, INVOKE_FUNC, {VT_EMPTY}, nullptr, 0},
    {"UpdateFiles", DISPID_PATCHPILOT_UpdateFiles, INVOKE_FUNC, {VT_I4}, nullptr, 0},
    {"DownloadFiles", DISPID_PATCHPILOT_DownloadFiles, INVOKE_FUNC, {VT_BOOL}, kPatchpilotDownloadParams, 1},
    {"Version", DISPID_PATCHPILOT_Version, INVOKE_PROPERTYGET, {VT_R8}, nullptr, 0},
    {"SetProductInfo",
     DISPID_PATCHPILOT_SetProductInfo,
     INVOKE_FUNC,
     {VT_EMPTY},
     kPatchpilotProductParams,
     3},
};
inline constexpr QxTypeDescription kPatchpilotType = {IID_IPatchpilot,
                                                      "IPatchpilot",
                                                      TKIND_DISPATCH,
                                                      TYPEFLAG_FDISPATCHABLE,
                                                      kPatchpilotFuncs,
                                                      static_cast<int>(std::size(kPatchpilotFuncs)),
                                                      nullptr,
                                                      0,
                                                      {}};
inline constexpr const QxTypeDescription* kPatchpilotTypes[] = {&kPatchpilotType};
inline constexpr QxTypeLibDescription kPatchpilotTypeLib = {
    LIBID_PatchpilotLib, kPatchpilotLibMajor, kPatchpilotLibMinor, 0, kPatchpilotTypes, 1};
inline const bool g_bPatchpilotTypeLibRegistered = QxRegisterTypeLib(&kPatchpilotTypeLib);
