// _DQXCheck: the check-box control's dispatch and event interfaces. It fires Click.
#pragma once

#include "interfaces/_DQXCommon.h"

inline constexpr GUID LIBID_QXCHECKLib = QX_GUID("{A363C7A1-CE36-4909-956F-8B3AB5AAB007}");
inline constexpr CLSID CLSID_QXCheck = QX_GUID("{A363C7A4-CE36-4909-956F-8B3AB5AAB007}");
inline constexpr IID DIID__DQXCheck = QX_GUID("{A363C7A2-CE36-4909-956F-8B3AB5AAB007}");
inline constexpr IID DIID__DQXCheckEvents = QX_GUID("{A363C7A3-CE36-4909-956F-8B3AB5AAB007}");
inline constexpr CLSID CLSID_QXCheckPropPage = QX_GUID("{A363C7A5-CE36-4909-956F-8B3AB5AAB007}");
inline constexpr WORD QXCHECK_VERSION_MAJOR = 2;
inline constexpr WORD QXCHECK_VERSION_MINOR = 5;

enum eQXCheckStyles : LONG {
    QXCHECK_LEFT = 0,  // indicator left of the caption
    QXCHECK_RIGHT = 1, // indicator at the right edge, caption right-aligned
};

enum eQXCheckTypes : LONG {
    QXCHECK_ROUND = 0,
    QXCHECK_SQUARE = 1,
    QXCHECK_MARK = 2,
};

enum : DISPID {
    DISPID_QXCHECK_Check = 1,
    DISPID_QXCHECK_ColorCheckFace = 2,
    DISPID_QXCHECK_ColorTextShadow = 3,
    DISPID_QXCHECK_Style = 4,
    DISPID_QXCHECK_ShowTextShadow = 5,
    DISPID_QXCHECK_ColorCheckOffFace = 6,
    DISPID_QXCHECK_Type = 7,
    DISPID_QXCHECK_KeepColorsInSync = 8,
    DISPID_QXCHECK_AutoScale = 9,
    DISPID_QXCHECK_Transparent = 10,
    DISPID_QXCHECK_Locked = 11,
};

inline constexpr QXDispEntry kQXCheckDispatch[] = {
    QXProperty("BackColor", DISPID_BACKCOLOR, VT_UI4),
    QXProperty("Caption", DISPID_CAPTION, VT_BSTR),
    QXProperty("Enabled", DISPID_ENABLED, VT_BOOL),
    QXProperty("Font", DISPID_FONT, VT_DISPATCH),
    QXProperty("ForeColor", DISPID_FORECOLOR, VT_UI4),
    QXProperty("Check", DISPID_QXCHECK_Check, VT_BOOL),
    QXProperty("ColorCheckFace", DISPID_QXCHECK_ColorCheckFace, VT_UI4),
    QXProperty("ColorTextShadow", DISPID_QXCHECK_ColorTextShadow, VT_UI4),
    QXProperty("Style", DISPID_QXCHECK_Style, VT_I4),
    QXProperty("ShowTextShadow", DISPID_QXCHECK_ShowTextShadow, VT_BOOL),
    QXProperty("ColorCheckOffFace", DISPID_QXCHECK_ColorCheckOffFace, VT_UI4),
    QXProperty("Type", DISPID_QXCHECK_Type, VT_I4),
    QXProperty("KeepColorsInSync", DISPID_QXCHECK_KeepColorsInSync, VT_BOOL),
    QXProperty("AutoScale", DISPID_QXCHECK_AutoScale, VT_BOOL),
    QXProperty("Transparent", DISPID_QXCHECK_Transparent, VT_BOOL),
    QXProperty("Locked", DISPID_QXCHECK_Locked, VT_BOOL),
    QXMethod("AboutBox", DISPID_ABOUTBOX, VT_EMPTY),
};

inline constexpr QXEventEntry kQXCheckEvents[] = {
    {"Click", DISPID_CLICK, nullptr},
};

inline constexpr QXControlIdentity kQXCheckIdentity = {
    &LIBID_QXCHECKLib,
    QXCHECK_VERSION_MAJOR,
    QXCHECK_VERSION_MINOR,
    "QXCHECKLib",
    "QXCheck OLE Control module",
    &CLSID_QXCheck,
    &DIID__DQXCheck,
    &DIID__DQXCheckEvents,
    &CLSID_QXCheckPropPage,
    "QXCHECK.QXCheckCtrl.1",
    "QXCHECK.QXCheckPropPage.1",
    kQXCheckDispatch,
    kQXCheckEvents,
};

struct _DQXCheck : IDispatch {
    QX_INTERFACE_IID(DIID__DQXCheck)
};
struct _DQXCheckEvents : IDispatch {
    QX_INTERFACE_IID(DIID__DQXCheckEvents)
};
