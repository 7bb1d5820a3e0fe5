// A small local server used by the runtime's tests: one dispatch interface, served by the
// ToyLocalServer program. Including the header registers its type description in the process.
#pragma once

#include "platform/core/TypeInfo.h"

inline constexpr IID IID_IToyLocal = QX_GUID("{9C7E1A51-0B2D-4E8F-A1C3-5D6E7F809A12}");
inline constexpr CLSID CLSID_ToyLocal = QX_GUID("{9C7E1A52-0B2D-4E8F-A1C3-5D6E7F809A12}");
inline constexpr GUID LIBID_ToyLocalLib = QX_GUID("{9C7E1A53-0B2D-4E8F-A1C3-5D6E7F809A12}");

enum : DISPID {
    DISPID_TOYLOCAL_Echo = 1,        // (value) -> value; a VT_BYREF | VT_I4 is doubled in place
    DISPID_TOYLOCAL_PostToToken = 2, // (token, message): posts message (7, 9) to the token
    DISPID_TOYLOCAL_HoldUntil = 3,   // (path): answers once the file exists
    DISPID_TOYLOCAL_ProcessId = 4,   // get, int
};

inline constexpr QxParamDescription kToyLocalEchoParams[] = {{"value", {VT_VARIANT}}};
inline constexpr QxParamDescription kToyLocalPostParams[] = {{"token", {VT_I4}}, {"message", {VT_I4}}};
inline constexpr QxParamDescription kToyLocalHoldParams[] = {{"path", {VT_BSTR}}};
inline constexpr QxFuncDescription kToyLocalFuncs[] = {
    {"Echo", DISPID_TOYLOCAL_Echo, INVOKE_FUNC, {VT_VARIANT}, kToyLocalEchoParams, 1},
    {"PostToToken", DISPID_TOYLOCAL_PostToToken, INVOKE_FUNC, {VT_EMPTY}, kToyLocalPostParams, 2},
    {"HoldUntil", DISPID_TOYLOCAL_HoldUntil, INVOKE_FUNC, {VT_EMPTY}, kToyLocalHoldParams, 1},
    {"ProcessId", DISPID_TOYLOCAL_ProcessId, INVOKE_PROPERTYGET, {VT_I4}, nullptr, 0},
};
inline constexpr QxTypeDescription kToyLocalType = {
    IID_IToyLocal, "IToyLocal", TKIND_DISPATCH, 0, kToyLocalFuncs, 4, nullptr, 0, {}};
inline constexpr const QxTypeDescription* kToyLocalTypes[] = {&kToyLocalType};
inline constexpr QxTypeLibDescription kToyLocalTypeLib = {LIBID_ToyLocalLib, 1, 0, 0, kToyLocalTypes, 1};
inline const bool g_bToyLocalTypeLibRegistered = QxRegisterTypeLib(&kToyLocalTypeLib);
