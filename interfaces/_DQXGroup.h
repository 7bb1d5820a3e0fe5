// _DQXGroup: the group-box control's dispatch interface (no events). In-process hosts can also
// have it paint itself into their own device context.
#pragma once

#include "interfaces/_DQXCommon.h"

inline constexpr GUID LIBID_QXGROUPLib = QX_GUID("{58D20EC1-0FA7-488F-B520-AEB4B6105AED}");
inline constexpr CLSID CLSID_QXGroup = QX_GUID("{58D20EC4-0FA7-488F-B520-AEB4B6105AED}");
inline constexpr IID DIID__DQXGroup = QX_GUID("{58D20EC2-0FA7-488F-B520-AEB4B6105AED}");
inline constexpr IID DIID__DQXGroupEvents = QX_GUID("{58D20EC3-0FA7-488F-B520-AEB4B6105AED}");
inline constexpr CLSID CLSID_QXGroupPropPage = QX_GUID("{58D20EC5-0FA7-488F-B520-AEB4B6105AED}");
inline constexpr WORD QXGROUP_VERSION_MAJOR = 2;
inline constexpr WORD QXGROUP_VERSION_MINOR = 2;

enum eQXGroupStyles : LONG {
    QXGROUP_BASIC = 0,
    QXGROUP_CLEAN = 1,
    QXGROUP_FANCY = 2,
};

enum eQXDropShadowDirection : LONG {
    QXDROPSHADOW_UPPER_RIGHT = 0,
    QXDROPSHADOW_UPPER_LEFT = 1,
    QXDROPSHADOW_LOWER_RIGHT = 2,
    QXDROPSHADOW_LOWER_LEFT = 3,
};

enum : DISPID {
    DISPID_QXGROUP_DrawGroup = 1,
    DISPID_QXGROUP_SetColorInfoBorder = 2,
    DISPID_QXGROUP_SetColorInfoHeader = 3,
    DISPID_QXGROUP_SetColorInfoHeaderSeparator = 4,
    DISPID_QXGROUP_SetColorInfoInterior = 5,
    DISPID_QXGROUP_BorderLineStyle = 6,
    DISPID_QXGROUP_BorderRadiusLower = 7,
    DISPID_QXGROUP_BorderRadiusUpper = 8,
    DISPID_QXGROUP_BorderWidth = 9,
    DISPID_QXGROUP_ColorBorder = 10,
    DISPID_QXGROUP_ColorDirBorder = 11,
    DISPID_QXGROUP_ColorDirHeader = 12,
    DISPID_QXGROUP_ColorDirHeaderSeparator = 13,
    DISPID_QXGROUP_ColorDirInterior = 14,
    DISPID_QXGROUP_ColorDoubleBorderInner = 15,
    DISPID_QXGROUP_ColorDropShadow = 16,
    DISPID_QXGROUP_ColorHeader = 17,
    DISPID_QXGROUP_ColorHeaderSeparator = 18,
    DISPID_QXGROUP_ColorInterior = 19,
    DISPID_QXGROUP_ColorTextShadow = 20,
    DISPID_QXGROUP_ColorsBorder = 21,
    DISPID_QXGROUP_ColorsHeader = 22,
    DISPID_QXGROUP_ColorsHeaderSeparator = 23,
    DISPID_QXGROUP_ColorsInterior = 24,
    DISPID_QXGROUP_ColorsPosBorder = 25,
    DISPID_QXGROUP_ColorsPosHeader = 26,
    DISPID_QXGROUP_ColorsPosHeaderSeparator = 27,
    DISPID_QXGROUP_ColorsPosInterior = 28,
    DISPID_QXGROUP_DoubleBorderGapWidth = 29,
    DISPID_QXGROUP_DropShadowDirection = 30,
    DISPID_QXGROUP_GroupStyle = 31,
    DISPID_QXGROUP_HeaderHeight = 32,
    DISPID_QXGROUP_HeaderSeparatorHeight = 33,
    DISPID_QXGROUP_ShadowBlurDistance = 34,
    DISPID_QXGROUP_ShadowInset = 35,
    DISPID_QXGROUP_ShadowOpacity = 36,
    DISPID_QXGROUP_ShadowSpreadDistance = 37,
    DISPID_QXGROUP_ShowColorsBorder = 38,
    DISPID_QXGROUP_ShowColorsHeaderSeparator = 39,
    DISPID_QXGROUP_ShowColorsHeader = 40,
    DISPID_QXGROUP_ShowColorsInterior = 41,
    DISPID_QXGROUP_ShowDropShadow = 42,
    DISPID_QXGROUP_ShowTextShadow = 43,
    DISPID_QXGROUP_ShowToolTips = 44,
    DISPID_QXGROUP_ToolTipText = 45,
    DISPID_QXGROUP_Transparent = 46,
    DISPID_QXGROUP_TransparentCenter = 47,
    DISPID_QXGROUP_WebAddress = 48,
    DISPID_QXGROUP_WebLink = 49,
};

inline constexpr QXDispEntry kQXGroupDispatch[] = {
    QXProperty("ColorBackGnd", DISPID_BACKCOLOR, VT_UI4, "BackColor"),
    QXProperty("Caption", DISPID_CAPTION, VT_BSTR),
    QXProperty("Enabled", DISPID_ENABLED, VT_BOOL),
    QXProperty("CaptionFont", DISPID_FONT, VT_DISPATCH, "Font"),
    QXProperty("ColorText", DISPID_FORECOLOR, VT_UI4, "ForeColor"),
    QXProperty("BorderLineStyle", DISPID_QXGROUP_BorderLineStyle, VT_I4),
    QXProperty("BorderRadiusLower", DISPID_QXGROUP_BorderRadiusLower, VT_I2),
    QXProperty("BorderRadiusUpper", DISPID_QXGROUP_BorderRadiusUpper, VT_I2),
    QXProperty("BorderWidth", DISPID_QXGROUP_BorderWidth, VT_I2),
    QXProperty("ColorBorder", DISPID_QXGROUP_ColorBorder, VT_UI4, "Color Border"),
    QXProperty("ColorDirBorder", DISPID_QXGROUP_ColorDirBorder, VT_I4),
    QXProperty("ColorDirHeader", DISPID_QXGROUP_ColorDirHeader, VT_I4),
    QXProperty("ColorDirHeaderSeparator", DISPID_QXGROUP_ColorDirHeaderSeparator, VT_I4),
    QXProperty("ColorDirInterior", DISPID_QXGROUP_ColorDirInterior, VT_I4),
    QXProperty("ColorDoubleBorderInner", DISPID_QXGROUP_ColorDoubleBorderInner, VT_UI4),
    QXProperty("ColorDropShadow", DISPID_QXGROUP_ColorDropShadow, VT_UI4),
    QXProperty("ColorHeader", DISPID_QXGROUP_ColorHeader, VT_UI4),
    QXProperty("ColorHeaderSeparator", DISPID_QXGROUP_ColorHeaderSeparator, VT_UI4),
    QXProperty("ColorInterior", DISPID_QXGROUP_ColorInterior, VT_UI4),
    QXProperty("ColorTextShadow", DISPID_QXGROUP_ColorTextShadow, VT_UI4),
    QXProperty("ColorsBorder", DISPID_QXGROUP_ColorsBorder, VT_BSTR),
    QXProperty("ColorsHeader", DISPID_QXGROUP_ColorsHeader, VT_BSTR),
    QXProperty("ColorsHeaderSeparator", DISPID_QXGROUP_ColorsHeaderSeparator, VT_BSTR),
    QXProperty("ColorsInterior", DISPID_QXGROUP_ColorsInterior, VT_BSTR),
    QXProperty("ColorsPosBorder", DISPID_QXGROUP_ColorsPosBorder, VT_BSTR),
    QXProperty("ColorsPosHeader", DISPID_QXGROUP_ColorsPosHeader, VT_BSTR),
    QXProperty("ColorsPosHeaderSeparator", DISPID_QXGROUP_ColorsPosHeaderSeparator, VT_BSTR),
    QXProperty("ColorsPosInterior", DISPID_QXGROUP_ColorsPosInterior, VT_BSTR),
    QXProperty("DoubleBorderGapWidth", DISPID_QXGROUP_DoubleBorderGapWidth, VT_I2),
    QXProperty("DropShadowDirection", DISPID_QXGROUP_DropShadowDirection, VT_I4),
    QXProperty("GroupStyle", DISPID_QXGROUP_GroupStyle, VT_I4),
    QXProperty("HeaderHeight", DISPID_QXGROUP_HeaderHeight, VT_I2),
    QXProperty("HeaderSeparatorHeight", DISPID_QXGROUP_HeaderSeparatorHeight, VT_I2),
    QXProperty("ShadowBlurDistance", DISPID_QXGROUP_ShadowBlurDistance, VT_I2),
    QXProperty("ShadowInset", DISPID_QXGROUP_ShadowInset, VT_BOOL),
    QXProperty("ShadowOpacity", DISPID_QXGROUP_ShadowOpacity, VT_UI1),
    QXProperty("ShadowSpreadDistance", DISPID_QXGROUP_ShadowSpreadDistance, VT_I2),
    QXProperty("ShowColorsBorder", DISPID_QXGROUP_ShowColorsBorder, VT_BOOL),
    QXProperty("ShowColorsHeaderSeparator", DISPID_QXGROUP_ShowColorsHeaderSeparator, VT_BOOL),
    QXProperty("ShowColorsHeader", DISPID_QXGROUP_ShowColorsHeader, VT_BOOL),
    QXProperty("ShowColorsInterior", DISPID_QXGROUP_ShowColorsInterior, VT_BOOL),
    QXProperty("ShowDropShadow", DISPID_QXGROUP_ShowDropShadow, VT_BOOL),
    QXProperty("ShowTextShadow", DISPID_QXGROUP_ShowTextShadow, VT_I4),
    QXProperty("ShowToolTips", DISPID_QXGROUP_ShowToolTips, VT_BOOL, "ShowToolTipText"),
    QXProperty("ToolTipText", DISPID_QXGROUP_ToolTipText, VT_BSTR),
    QXProperty("Transparent", DISPID_QXGROUP_Transparent, VT_BOOL),
    QXProperty("TransparentCenter", DISPID_QXGROUP_TransparentCenter, VT_BOOL),
    QXProperty("WebAddress", DISPID_QXGROUP_WebAddress, VT_BSTR),
    QXProperty("WebLink", DISPID_QXGROUP_WebLink, VT_BOOL),
    QXMethod("AboutBox", DISPID_ABOUTBOX, VT_EMPTY),
    QXMethod("DrawGroup", DISPID_QXGROUP_DrawGroup, VT_EMPTY, QX_PARAMS_DRAW),
    QXMethod("SetColorInfoBorder", DISPID_QXGROUP_SetColorInfoBorder, VT_EMPTY, QX_PARAMS_SETCOLORINFO),
    QXMethod("SetColorInfoHeader", DISPID_QXGROUP_SetColorInfoHeader, VT_EMPTY, QX_PARAMS_SETCOLORINFO),
    QXMethod("SetColorInfoHeaderSeparator", DISPID_QXGROUP_SetColorInfoHeaderSeparator, VT_EMPTY,
             QX_PARAMS_SETCOLORINFO),
    QXMethod("SetColorInfoInterior", DISPID_QXGROUP_SetColorInfoInterior, VT_EMPTY, QX_PARAMS_SETCOLORINFO),
};

inline constexpr QXControlIdentity kQXGroupIdentity = {
    &LIBID_QXGROUPLib,
    QXGROUP_VERSION_MAJOR,
    QXGROUP_VERSION_MINOR,
    "QXGROUPLib",
    "QXGroup OLE Control module",
    &CLSID_QXGroup,
    &DIID__DQXGroup,
    &DIID__DQXGroupEvents,
    &CLSID_QXGroupPropPage,
    "QXGROUP.QXGroupCtrl.1",
    "QXGROUP.QXGroupPropPage.1",
    kQXGroupDispatch,
    {},
};

struct _DQXGroup : IDispatch {
    QX_INTERFACE_IID(DIID__DQXGroup)
};
struct _DQXGroupEvents : IDispatch {
    QX_INTERFACE_IID(DIID__DQXGroupEvents)
};
