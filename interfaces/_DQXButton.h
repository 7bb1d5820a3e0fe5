// _DQXButton: the button control's dispatch and event interfaces. It fires Click and RightClick.
#pragma once

#include "interfaces/_DQXCommon.h"

inline constexpr GUID LIBID_QXBUTTONLib = QX_GUID("{A36A3280-DA66-44DA-A48F-77F7279D3137}");
inline constexpr CLSID CLSID_QXButton = QX_GUID("{A36A3283-DA66-44DA-A48F-77F7279D3137}");
inline constexpr IID DIID__DQXButton = QX_GUID("{A36A3281-DA66-44DA-A48F-77F7279D3137}");
inline constexpr IID DIID__DQXButtonEvents = QX_GUID("{A36A3282-DA66-44DA-A48F-77F7279D3137}");
inline constexpr CLSID CLSID_QXButtonPropPage = QX_GUID("{A36A3284-DA66-44DA-A48F-77F7279D3137}");
inline constexpr WORD QXBUTTON_VERSION_MAJOR = 3;
inline constexpr WORD QXBUTTON_VERSION_MINOR = 5;

enum eQXButtonAlignments : LONG {
    QXBUTTON_NORMAL = 0, // both caps
    QXBUTTON_LEFT = 1,   // left cap only
    QXBUTTON_RIGHT = 2,  // right cap only
    QXBUTTON_MIDDLE = 3, // no cap: the inner segment of a row of joined buttons
};

enum eQXPictureAlignments : LONG {
    QXPICTURE_NORMAL = 0,
    QXPICTURE_LEFT = 1,
    QXPICTURE_RIGHT = 2,
    QXQXPICTURE_MIDDLE_LEFT = 3,
    QXQXPICTURE_MIDDLE_RIGHT = 4,
};

enum eQXButtonStyles : LONG {
    QXBUTTON_ORIGINAL = 0,
    QXBUTTON_EMBOSSED = 1,
    QXBUTTON_GLASS = 2,
    QXBUTTON_METAL = 3,
    QXBUTTON_SOFT = 4,
};

enum eQXButtonSides : LONG {
    QXBUTTON_CAPSULE = 0,
    QXBUTTON_RECTANGLE = 1,
};

enum : DISPID {
    DISPID_QXBUTTON_ColorBtnFace = 1,
    DISPID_QXBUTTON_ColorTextHighlight = 2,
    DISPID_QXBUTTON_ColorTextShadow = 3,
    DISPID_QXBUTTON_Alignment = 4,
    DISPID_QXBUTTON_ShowTextHighlight = 5,
    DISPID_QXBUTTON_ShowTextShadow = 6,
    DISPID_QXBUTTON_Picture = 7,
    DISPID_QXBUTTON_PictureAlignment = 8,
    DISPID_QXBUTTON_DefaultButton = 10,
    DISPID_QXBUTTON_ButtonStyle = 11,
    DISPID_QXBUTTON_ButtonSides = 12,
    DISPID_QXBUTTON_Transparent = 13,
    DISPID_QXBUTTON_ShowWindow = 9,
};

enum : DISPID {
    DISPID_QXBUTTONEVENTS_RightClick = 1,
};

inline constexpr QXDispEntry kQXButtonDispatch[] = {
    QXProperty("BackColor", DISPID_BACKCOLOR, VT_UI4),
    QXProperty("Caption", DISPID_CAPTION, VT_BSTR),
    QXProperty("Enabled", DISPID_ENABLED, VT_BOOL),
    QXProperty("Font", DISPID_FONT, VT_DISPATCH),
    QXProperty("ForeColor", DISPID_FORECOLOR, VT_UI4),
    QXProperty("ColorBtnFace", DISPID_QXBUTTON_ColorBtnFace, VT_UI4, "Color Button Face"),
    QXProperty("ColorTextHighlight", DISPID_QXBUTTON_ColorTextHighlight, VT_UI4, "Color Text Highlight"),
    QXProperty("ColorTextShadow", DISPID_QXBUTTON_ColorTextShadow, VT_UI4, "Color Text Shadow"),
    QXProperty("Alignment", DISPID_QXBUTTON_Alignment, VT_I4),
    QXProperty("ShowTextHighlight", DISPID_QXBUTTON_ShowTextHighlight, VT_BOOL, "Show Text Highlight"),
    QXProperty("ShowTextShadow", DISPID_QXBUTTON_ShowTextShadow, VT_BOOL, "Show Text Shadow"),
    QXProperty("Picture", DISPID_QXBUTTON_Picture, VT_DISPATCH),
    QXProperty("PictureAlignment", DISPID_QXBUTTON_PictureAlignment, VT_I4, "Picture Alignment"),
    QXProperty("DefaultButton", DISPID_QXBUTTON_DefaultButton, VT_BOOL),
    QXProperty("ButtonStyle", DISPID_QXBUTTON_ButtonStyle, VT_I4),
    QXProperty("ButtonSides", DISPID_QXBUTTON_ButtonSides, VT_I4),
    QXProperty("Transparent", DISPID_QXBUTTON_Transparent, VT_BOOL),
    QXMethod("AboutBox", DISPID_ABOUTBOX, VT_EMPTY),
    QXMethod("ShowWindow", DISPID_QXBUTTON_ShowWindow, VT_BOOL, {VT_I4}),
};

inline constexpr QXEventEntry kQXButtonEvents[] = {
    {"Click", DISPID_CLICK, nullptr},
    {"RightClick", DISPID_QXBUTTONEVENTS_RightClick, nullptr},
};

inline constexpr QXControlIdentity kQXButtonIdentity = {
    &LIBID_QXBUTTONLib,
    QXBUTTON_VERSION_MAJOR,
    QXBUTTON_VERSION_MINOR,
    "QXBUTTONLib",
    "QXButton OLE Control module",
    &CLSID_QXButton,
    &DIID__DQXButton,
    &DIID__DQXButtonEvents,
    &CLSID_QXButtonPropPage,
    "QXBUTTON.QXButtonCtrl.1",
    "QXBUTTON.QXButtonPropPage.1",
    kQXButtonDispatch,
    kQXButtonEvents,
};

struct _DQXButton : IDispatch {
    QX_INTERFACE_IID(DIID__DQXButton)
};
struct _DQXButtonEvents : IDispatch {
    QX_INTERFACE_IID(DIID__DQXButtonEvents)
};
