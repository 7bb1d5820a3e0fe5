// _DQXProgress: the progress-bar control's dispatch interface (no events). Hosts set its
// properties by these ids; the first bar is reached through the plain properties, every bar
// through the indexed methods, whose set and get arguments are pointers either of which may be null.
#pragma once

#include "interfaces/_DQXCommon.h"

inline constexpr GUID LIBID_QXPROGRESSLib = QX_GUID("{63E48316-3848-4005-8184-4F197BED4A67}");
inline constexpr CLSID CLSID_QXProgress = QX_GUID("{C8FF862D-FDB6-4C42-824B-4E6364124255}");
inline constexpr IID DIID__DQXProgress = QX_GUID("{EF883EB3-AC93-48C7-9AA7-3FCE092DF596}");
inline constexpr IID DIID__DQXProgressEvents = QX_GUID("{0D3D40C4-5E67-433A-8CDF-9CBAE2C596C6}");
inline constexpr CLSID CLSID_QXProgressPropPage = QX_GUID("{4CC99717-7CA3-447F-A238-8FB063FD94ED}");
inline constexpr WORD QXPROGRESS_VERSION_MAJOR = 1;
inline constexpr WORD QXPROGRESS_VERSION_MINOR = 0;

enum eQXCaptionType : LONG {
    QXCAPTION_NONE = 0,
    QXCAPTION_TEXT = 1,
    QXCAPTION_PROGRESSFORMAT = 2,
    QXCAPTION_PROGRESSPOS = 3,
    QXCAPTION_PROGRESSPERCT = 4,
};

enum eQXShadowDirections : LONG {
    QXSHADOW_UPPERRIGHT = 0,
    QXSHADOW_UPPERLEFT = 1,
    QXSHADOW_LOWERRIGHT = 2,
    QXSHADOW_LOWERLEFT = 3,
};

enum eQXProgressTickType : LONG {
    QXPROGRESSTICKTYPE_NONE = 0,
    QXPROGRESSTICKTYPE_LINE = 1,
    QXPROGRESSTICKTYPE_RECTANGLE = 2,
    QXPROGRESSTICKTYPE_CIRCLE = 3,
    QXPROGRESSTICKTYPE_TRIANGLE = 4,
    QXPROGRESSTICKTYPE_TRIANGLE_ROTATECLOCKWISE = 5,
    QXPROGRESSTICKTYPE_TRIANGLE_ROTATECOUNTERCLOCKWISE = 6,
    QXPROGRESSTICKTYPE_ROUNDRECTANGLE = 7,
    QXPROGRESSTICKTYPE_CUSTOM = 8,
};

enum eQXProgressTickTypeCustom : LONG {
    QXPROGRESSTICKTYPECUSTOM_ELLIPSE = 0,
    QXPROGRESSTICKTYPECUSTOM_BUTTON = 1,
    QXPROGRESSTICKTYPECUSTOM_3D_BAR = 2,
    QXPROGRESSTICKTYPECUSTOM_3D_ROUNDED_BAR = 3,
    QXPROGRESSTICKTYPECUSTOM_ARROW = 4,
    QXPROGRESSTICKTYPECUSTOM_ARROW_ROTATECLOCKWISE = 5,
    QXPROGRESSTICKTYPECUSTOM_ARROW_ROTATECOUNTERCLOCKWISE = 6,
};

enum eQXTickType : LONG {
    QXTICKTYPE_NONE = 0,
    QXTICKTYPE_TOP = 1,
    QXTICKTYPE_BOTTOM = 2,
    QXTICKTYPE_TOP_AND_BOTTOM = 3,
    QXTICKTYPE_LEFT = 4,
    QXTICKTYPE_RIGHT = 5,
    QXTICKTYPE_LEFT_AND_RIGHT = 6,
};

enum eQXProgressDirection : LONG {
    QXPROGRESSDIRECTION_LEFTTORIGHT = 0,
    QXPROGRESSDIRECTION_RIGHTTOLEFT = 1,
    QXPROGRESSDIRECTION_BOTTOMTOTOP = 2,
    QXPROGRESSDIRECTION_TOPTOBOTTOM = 3,
};

enum : DISPID {
    DISPID_QXPROGRESS_DrawProgress = 1,
    DISPID_QXPROGRESS_Range = 2,
    DISPID_QXPROGRESS_IndexedRange = 3,
    DISPID_QXPROGRESS_IndexedRangeHigh = 4,
    DISPID_QXPROGRESS_IndexedRangeLow = 5,
    DISPID_QXPROGRESS_IndexedProgressPosCurrent = 6,
    DISPID_QXPROGRESS_IndexedProgressPosStart = 7,
    DISPID_QXPROGRESS_IndexedProgressTickType = 8,
    DISPID_QXPROGRESS_IndexedProgressTickTypeCustom = 9,
    DISPID_QXPROGRESS_IndexedProgressTickHeight = 10,
    DISPID_QXPROGRESS_IndexedProgressTickOffset = 11,
    DISPID_QXPROGRESS_IndexedProgressTickOutlineWidth = 12,
    DISPID_QXPROGRESS_IndexedProgressTickWidth = 13,
    DISPID_QXPROGRESS_IndexedColorProgressTick = 14,
    DISPID_QXPROGRESS_IndexedColorProgressTickOutline = 15,
    DISPID_QXPROGRESS_IndexedProgressDirection = 16,
    DISPID_QXPROGRESS_IndexedDrawBar = 17,
    DISPID_QXPROGRESS_OpenURL = 18,
    DISPID_QXPROGRESS_SetColorInfoBackGnd = 19,
    DISPID_QXPROGRESS_SetColorInfoBorder = 20,
    DISPID_QXPROGRESS_SetColorInfoProgress = 21,
    DISPID_QXPROGRESS_BorderLineStyle = 22,
    DISPID_QXPROGRESS_BorderStyle = 23,
    DISPID_QXPROGRESS_BorderWidth = 24,
    DISPID_QXPROGRESS_CaptionFormat = 25,
    DISPID_QXPROGRESS_CaptionType = 26,
    DISPID_QXPROGRESS_ColorBorder = 27,
    DISPID_QXPROGRESS_ColorDirBackGnd = 28,
    DISPID_QXPROGRESS_ColorDirBorder = 29,
    DISPID_QXPROGRESS_ColorDirProgress = 30,
    DISPID_QXPROGRESS_ColorProgress = 31,
    DISPID_QXPROGRESS_ColorProgressTick = 32,
    DISPID_QXPROGRESS_ColorProgressTickOutline = 33,
    DISPID_QXPROGRESS_ColorTextOutline = 34,
    DISPID_QXPROGRESS_ColorTextShadow = 35,
    DISPID_QXPROGRESS_ColorTicks = 36,
    DISPID_QXPROGRESS_ColorsBackGnd = 37,
    DISPID_QXPROGRESS_ColorsBorder = 38,
    DISPID_QXPROGRESS_ColorsProgress = 39,
    DISPID_QXPROGRESS_ColorsPosBackGnd = 40,
    DISPID_QXPROGRESS_ColorsPosBorder = 41,
    DISPID_QXPROGRESS_ColorsPosProgress = 42,
    DISPID_QXPROGRESS_CurvedBorder = 43,
    DISPID_QXPROGRESS_CurvedBorderRadius = 44,
    DISPID_QXPROGRESS_DrawProgressBar = 45,
    DISPID_QXPROGRESS_ProgressBarsBorder = 46,
    DISPID_QXPROGRESS_ProgressBarsSpacing = 47,
    DISPID_QXPROGRESS_ProgressDirection = 48,
    DISPID_QXPROGRESS_ProgressPosCurrent = 49,
    DISPID_QXPROGRESS_ProgressPosStart = 50,
    DISPID_QXPROGRESS_ProgressTickHeight = 51,
    DISPID_QXPROGRESS_ProgressTickOffset = 52,
    DISPID_QXPROGRESS_ProgressTickOutlineWidth = 53,
    DISPID_QXPROGRESS_ProgressTickType = 54,
    DISPID_QXPROGRESS_ProgressTickTypeCustom = 55,
    DISPID_QXPROGRESS_ProgressTickWidth = 56,
    DISPID_QXPROGRESS_RangeHigh = 57,
    DISPID_QXPROGRESS_RangeLow = 58,
    DISPID_QXPROGRESS_ShowColorsBackGnd = 59,
    DISPID_QXPROGRESS_ShowColorsBorder = 60,
    DISPID_QXPROGRESS_ShowColorsProgress = 61,
    DISPID_QXPROGRESS_ShowTextOutline = 62,
    DISPID_QXPROGRESS_ShowTextShadow = 63,
    DISPID_QXPROGRESS_ShowToolTips = 64,
    DISPID_QXPROGRESS_TextAlignment = 65,
    DISPID_QXPROGRESS_TextOutlineWidth = 66,
    DISPID_QXPROGRESS_TextShadowDirection = 67,
    DISPID_QXPROGRESS_TextShadowWidth = 68,
    DISPID_QXPROGRESS_TickCount = 69,
    DISPID_QXPROGRESS_TickLength = 70,
    DISPID_QXPROGRESS_TickType = 71,
    DISPID_QXPROGRESS_TickWidth = 72,
    DISPID_QXPROGRESS_ToolTipText = 73,
    DISPID_QXPROGRESS_Transparent = 74,
    DISPID_QXPROGRESS_UseStackedProgressBars = 75,
    DISPID_QXPROGRESS_WebAddress = 76,
    DISPID_QXPROGRESS_WebLink = 77,
};

#define QX_PARAMS_INDEXED                                                                                    \
    {                                                                                                        \
        VT_I2, VT_PTR, VT_PTR                                                                                \
    } // index, set, get

inline constexpr QXDispEntry kQXProgressDispatch[] = {
    QXProperty("ColorBackGnd", DISPID_BACKCOLOR, VT_UI4, "BackColor"),
    QXProperty("Caption", DISPID_CAPTION, VT_BSTR),
    QXProperty("Enabled", DISPID_ENABLED, VT_BOOL),
    QXProperty("CaptionFont", DISPID_FONT, VT_DISPATCH, "Font"),
    QXProperty("ColorText", DISPID_FORECOLOR, VT_UI4, "ForeColor"),
    QXProperty("BorderLineStyle", DISPID_QXPROGRESS_BorderLineStyle, VT_I4),
    QXProperty("BorderStyle", DISPID_QXPROGRESS_BorderStyle, VT_I4),
    QXProperty("BorderWidth", DISPID_QXPROGRESS_BorderWidth, VT_I2),
    QXProperty("CaptionFormat", DISPID_QXPROGRESS_CaptionFormat, VT_BSTR),
    QXProperty("CaptionType", DISPID_QXPROGRESS_CaptionType, VT_I4),
    QXProperty("ColorBorder", DISPID_QXPROGRESS_ColorBorder, VT_UI4),
    QXProperty("ColorDirBackGnd", DISPID_QXPROGRESS_ColorDirBackGnd, VT_I4),
    QXProperty("ColorDirBorder", DISPID_QXPROGRESS_ColorDirBorder, VT_I4),
    QXProperty("ColorDirProgress", DISPID_QXPROGRESS_ColorDirProgress, VT_I4),
    QXProperty("ColorProgress", DISPID_QXPROGRESS_ColorProgress, VT_UI4),
    QXProperty("ColorProgressTick", DISPID_QXPROGRESS_ColorProgressTick, VT_UI4),
    QXProperty("ColorProgressTickOutline", DISPID_QXPROGRESS_ColorProgressTickOutline, VT_UI4),
    QXProperty("ColorTextOutline", DISPID_QXPROGRESS_ColorTextOutline, VT_UI4),
    QXProperty("ColorTextShadow", DISPID_QXPROGRESS_ColorTextShadow, VT_UI4),
    QXProperty("ColorTicks", DISPID_QXPROGRESS_ColorTicks, VT_UI4),
    QXProperty("ColorsBackGnd", DISPID_QXPROGRESS_ColorsBackGnd, VT_BSTR),
    QXProperty("ColorsBorder", DISPID_QXPROGRESS_ColorsBorder, VT_BSTR),
    QXProperty("ColorsProgress", DISPID_QXPROGRESS_ColorsProgress, VT_BSTR),
    QXProperty("ColorsPosBackGnd", DISPID_QXPROGRESS_ColorsPosBackGnd, VT_BSTR),
    QXProperty("ColorsPosBorder", DISPID_QXPROGRESS_ColorsPosBorder, VT_BSTR),
    QXProperty("ColorsPosProgress", DISPID_QXPROGRESS_ColorsPosProgress, VT_BSTR),
    QXProperty("CurvedBorder", DISPID_QXPROGRESS_CurvedBorder, VT_BOOL),
    QXProperty("CurvedBorderRadius", DISPID_QXPROGRESS_CurvedBorderRadius, VT_I2),
    QXProperty("DrawProgressBar", DISPID_QXPROGRESS_DrawProgressBar, VT_BOOL),
    QXProperty("ProgressBarsBorder", DISPID_QXPROGRESS_ProgressBarsBorder, VT_I2),
    QXProperty("ProgressBarSpacing", DISPID_QXPROGRESS_ProgressBarsSpacing, VT_I2, "ProgressBarsSpacing"),
    QXProperty("ProgressDirection", DISPID_QXPROGRESS_ProgressDirection, VT_I4),
    QXProperty("ProgressPosCurrent", DISPID_QXPROGRESS_ProgressPosCurrent, VT_I4),
    QXProperty("ProgressPosStart", DISPID_QXPROGRESS_ProgressPosStart, VT_I4),
    QXProperty("ProgressTickHeight", DISPID_QXPROGRESS_ProgressTickHeight, VT_I2),
    QXProperty("ProgressTickOffset", DISPID_QXPROGRESS_ProgressTickOffset, VT_I2),
    QXProperty("ProgressTickOutlineWidth", DISPID_QXPROGRESS_ProgressTickOutlineWidth, VT_I2),
    QXProperty("ProgressTickType", DISPID_QXPROGRESS_ProgressTickType, VT_I4),
    QXProperty("ProgressTickTypeCustom", DISPID_QXPROGRESS_ProgressTickTypeCustom, VT_I4),
    QXProperty("ProgressTickWidth", DISPID_QXPROGRESS_ProgressTickWidth, VT_I2),
    QXProperty("RangeHigh", DISPID_QXPROGRESS_RangeHigh, VT_I4),
    QXProperty("RangeLow", DISPID_QXPROGRESS_RangeLow, VT_I4),
    QXProperty("ShowColorsBackGnd", DISPID_QXPROGRESS_ShowColorsBackGnd, VT_BOOL),
    QXProperty("ShowColorsBorder", DISPID_QXPROGRESS_ShowColorsBorder, VT_BOOL),
    QXProperty("ShowColorsProgress", DISPID_QXPROGRESS_ShowColorsProgress, VT_BOOL),
    QXProperty("ShowTextOutline", DISPID_QXPROGRESS_ShowTextOutline, VT_BOOL),
    QXProperty("ShowTextShadow", DISPID_QXPROGRESS_ShowTextShadow, VT_I4),
    QXProperty("ShowToolTips", DISPID_QXPROGRESS_ShowToolTips, VT_BOOL),
    QXProperty("TextAlignment", DISPID_QXPROGRESS_TextAlignment, VT_I4),
    QXProperty("TextOutlineWidth", DISPID_QXPROGRESS_TextOutlineWidth, VT_I2),
    QXProperty("TextShadowDirection", DISPID_QXPROGRESS_TextShadowDirection, VT_I4),
    QXProperty("TextShadowWidth", DISPID_QXPROGRESS_TextShadowWidth, VT_I2),
    QXProperty("TickCount", DISPID_QXPROGRESS_TickCount, VT_I2),
    QXProperty("TickLength", DISPID_QXPROGRESS_TickLength, VT_I2),
    QXProperty("TickType", DISPID_QXPROGRESS_TickType, VT_I4),
    QXProperty("TickWidth", DISPID_QXPROGRESS_TickWidth, VT_I2),
    QXProperty("ToolTipText", DISPID_QXPROGRESS_ToolTipText, VT_BSTR),
    QXProperty("Transparent", DISPID_QXPROGRESS_Transparent, VT_BOOL),
    QXProperty("UseStackedProgressBars", DISPID_QXPROGRESS_UseStackedProgressBars, VT_BOOL),
    QXProperty("WebAddress", DISPID_QXPROGRESS_WebAddress, VT_BSTR),
    QXProperty("WebLink", DISPID_QXPROGRESS_WebLink, VT_BOOL),
    QXMethod("AboutBox", DISPID_ABOUTBOX, VT_EMPTY),
    QXMethod("DrawProgress", DISPID_QXPROGRESS_DrawProgress, VT_EMPTY, QX_PARAMS_DRAW),
    QXMethod("Range", DISPID_QXPROGRESS_Range, VT_EMPTY, {VT_PTR, VT_PTR}),
    QXMethod("IndexedRange", DISPID_QXPROGRESS_IndexedRange, VT_EMPTY, QX_PARAMS_INDEXED),
    QXMethod("IndexedRangeHigh", DISPID_QXPROGRESS_IndexedRangeHigh, VT_EMPTY, QX_PARAMS_INDEXED),
    QXMethod("IndexedRangeLow", DISPID_QXPROGRESS_IndexedRangeLow, VT_EMPTY, QX_PARAMS_INDEXED),
    QXMethod("IndexedPosCurrent", DISPID_QXPROGRESS_IndexedProgressPosCurrent, VT_EMPTY, QX_PARAMS_INDEXED,
             "IndexedProgressPosCurrent"),
    QXMethod("IndexedPosStart", DISPID_QXPROGRESS_IndexedProgressPosStart, VT_EMPTY, QX_PARAMS_INDEXED,
             "IndexedProgressPosStart"),
    QXMethod("IndexedProgressTickType", DISPID_QXPROGRESS_IndexedProgressTickType, VT_EMPTY,
             QX_PARAMS_INDEXED),
    QXMethod("IndexedProgressTickTypeCustom", DISPID_QXPROGRESS_IndexedProgressTickTypeCustom, VT_EMPTY,
             QX_PARAMS_INDEXED),
    QXMethod("IndexedProgressTickHeight", DISPID_QXPROGRESS_IndexedProgressTickHeight, VT_EMPTY,
             QX_PARAMS_INDEXED),
    QXMethod("IndexedProgressTickOffset", DISPID_QXPROGRESS_IndexedProgressTickOffset, VT_EMPTY,
             QX_PARAMS_INDEXED),
    QXMethod("IndexedProgressTickOutlineWidth", DISPID_QXPROGRESS_IndexedProgressTickOutlineWidth, VT_EMPTY,
             QX_PARAMS_INDEXED),
    QXMethod("IndexedProgressTickWidth", DISPID_QXPROGRESS_IndexedProgressTickWidth, VT_EMPTY,
             QX_PARAMS_INDEXED),
    QXMethod("IndexedColorProgressTick", DISPID_QXPROGRESS_IndexedColorProgressTick, VT_EMPTY,
             QX_PARAMS_INDEXED),
    QXMethod("IndexedColorProgressTickOutline", DISPID_QXPROGRESS_IndexedColorProgressTickOutline, VT_EMPTY,
             QX_PARAMS_INDEXED),
    QXMethod("IndexedProgressDirection", DISPID_QXPROGRESS_IndexedProgressDirection, VT_EMPTY,
             QX_PARAMS_INDEXED),
    QXMethod("IndexedDrawBar", DISPID_QXPROGRESS_IndexedDrawBar, VT_EMPTY, QX_PARAMS_INDEXED),
    QXMethod("OpenURL", DISPID_QXPROGRESS_OpenURL, VT_EMPTY),
    QXMethod("SetColorInfoBackGnd", DISPID_QXPROGRESS_SetColorInfoBackGnd, VT_EMPTY, QX_PARAMS_SETCOLORINFO),
    QXMethod("SetColorInfoBorder", DISPID_QXPROGRESS_SetColorInfoBorder, VT_EMPTY, QX_PARAMS_SETCOLORINFO),
    QXMethod("SetColorInfoProgress", DISPID_QXPROGRESS_SetColorInfoProgress, VT_EMPTY,
             QX_PARAMS_SETCOLORINFO),
};

#undef QX_PARAMS_INDEXED

inline constexpr QXControlIdentity kQXProgressIdentity = {
    &LIBID_QXPROGRESSLib,
    QXPROGRESS_VERSION_MAJOR,
    QXPROGRESS_VERSION_MINOR,
    "QXPROGRESSLib",
    "QXProgress ActiveX Control module",
    &CLSID_QXProgress,
    &DIID__DQXProgress,
    &DIID__DQXProgressEvents,
    &CLSID_QXProgressPropPage,
    "QXPROGRESS.QXProgressCtrl.1",
    "QXPROGRESS.QXProgressPropPage.1",
    kQXProgressDispatch,
    {},
};

struct _DQXProgress : IDispatch {
    QX_INTERFACE_IID(DIID__DQXProgress)
};
struct _DQXProgressEvents : IDispatch {
    QX_INTERFACE_IID(DIID__DQXProgressEvents)
};
