// _DQXStatic: the static-text control's dispatch interface (no events). The dialogs of every
// deliverable place this control for their labels and separator lines.
#pragma once

#include "interfaces/_DQXCommon.h"

inline constexpr GUID LIBID_QXSTATICLib = QX_GUID("{F5245161-F2FD-40FA-A732-19D0B4F26F63}");
inline constexpr CLSID CLSID_QXStatic = QX_GUID("{F5245164-F2FD-40FA-A732-19D0B4F26F63}");
inline constexpr IID DIID__DQXStatic = QX_GUID("{F5245162-F2FD-40FA-A732-19D0B4F26F63}");
inline constexpr IID DIID__DQXStaticEvents = QX_GUID("{F5245163-F2FD-40FA-A732-19D0B4F26F63}");
inline constexpr CLSID CLSID_QXStaticPropPage = QX_GUID("{F5245165-F2FD-40FA-A732-19D0B4F26F63}");
inline constexpr WORD QXSTATIC_VERSION_MAJOR = 4;
inline constexpr WORD QXSTATIC_VERSION_MINOR = 5;
// The control's own font when it starts or is reset: bold 15-pixel (cell height) "Microsoft Sans Serif".
inline constexpr const char* QXSTATIC_RESET_FONT_FACE = "Microsoft Sans Serif";
inline constexpr LONG QXSTATIC_RESET_FONT_HEIGHT = 15;
inline constexpr LONG QXSTATIC_RESET_FONT_WEIGHT = 700;

enum eQXShadowDirection : LONG {
    QXSHADOW_UPPER_RIGHT = 0,
    QXSHADOW_UPPER_LEFT = 1,
    QXSHADOW_LOWER_RIGHT = 2,
    QXSHADOW_LOWER_LEFT = 3,
};

enum eQXLineDirs : LONG {
    QXLNDIR_HORIZ = 0,
    QXLNDIR_VERT = 1,
    QXLNDIR_DIAGUP = 2,
    QXLNDIR_DIAGDOWN = 3,
};

enum eQXFontWeight : LONG {
    QXFONTWEIGHT_FW_THIN = 100,
    QXFONTWEIGHT_FW_EXTRALIGHT = 200,
    QXFONTWEIGHT_FW_LIGHT = 300,
    QXFONTWEIGHT_FW_NORMAL = 400,
    QXFONTWEIGHT_FW_MEDIUM = 500,
    QXFONTWEIGHT_FW_SEMIBOLD = 600,
    QXFONTWEIGHT_FW_BOLD = 700,
    QXFONTWEIGHT_FW_EXTRABOLD = 800,
    QXFONTWEIGHT_FW_HEAVY = 900,
};

enum eQXFontQuality : LONG {
    QXFONTQUALITY_DEFAULT_QUALITY = 0,
    QXFONTQUALITY_DRAFT_QUALITY = 1,
    QXFONTQUALITY_PROOF_QUALITY = 2,
    QXFONTQUALITY_NONANTIALIASED_QUALITY = 3,
    QXFONTQUALITY_ANTIALIASED_QUALITY = 4,
    QXFONTQUALITY_CLEARTYPE_QUALITY = 5,
    QXFONTQUALITY_CLEARTYPE_NATURAL_QUALITY = 6,
};

enum eQXFontPrecision : LONG {
    QXFONTPRECIS_DEFAULT = 0,
    QXFONTPRECIS_TT = 4,
    QXFONTPRECIS_DEVICE = 5,
    QXFONTPRECIS_RASTER = 6,
    QXFONTPRECIS_TT_ONLY = 7,
    QXFONTPRECIS_OUTLINE = 8,
    QXFONTPRECIS_SCREEN_OUTLINE = 9,
    QXFONTPRECIS_PS_ONLY = 10,
};

enum eQXClipPrecision : LONG {
    QXCLIPPRECISION_DEFAULT = 0,
    QXCLIPPRECISION_LH_ANGLES = 16,
    QXCLIPPRECISION_DFA_DISABLE = 64,
    QXCLIPPRECISION_EMBEDDED = 128,
};

enum : DISPID {
    DISPID_QXSTATIC_DrawText = 1,
    DISPID_QXSTATIC_OpenURL = 2,
    DISPID_QXSTATIC_SetColorInfoBorder = 3,
    DISPID_QXSTATIC_SetColorInfoInterior = 4,
    DISPID_QXSTATIC_BorderLineStyle = 5,
    DISPID_QXSTATIC_BorderRadiusLower = 6,
    DISPID_QXSTATIC_BorderRadiusUpper = 7,
    DISPID_QXSTATIC_BorderStyle = 8,
    DISPID_QXSTATIC_BorderWidth = 9,
    DISPID_QXSTATIC_ColorBorder = 10,
    DISPID_QXSTATIC_ColorInterior = 11,
    DISPID_QXSTATIC_ColorDoubleBorderInner = 12,
    DISPID_QXSTATIC_ColorDropShadow = 13,
    DISPID_QXSTATIC_ColorTextOutline = 14,
    DISPID_QXSTATIC_ColorTextShadow = 15,
    DISPID_QXSTATIC_ColorDirBorder = 16,
    DISPID_QXSTATIC_ColorDirInterior = 17,
    DISPID_QXSTATIC_ColorsBorder = 18,
    DISPID_QXSTATIC_ColorsInterior = 19,
    DISPID_QXSTATIC_ColorsPosBorder = 20,
    DISPID_QXSTATIC_ColorsPosInterior = 21,
    DISPID_QXSTATIC_CurvedBorder = 22,
    DISPID_QXSTATIC_DoubleBorderGapWidth = 23,
    DISPID_QXSTATIC_DropShadowBlurDistance = 24,
    DISPID_QXSTATIC_DropShadowDirection = 25,
    DISPID_QXSTATIC_DropShadowInset = 26,
    DISPID_QXSTATIC_DropShadowOpacity = 27,
    DISPID_QXSTATIC_DropShadowSpreadDistance = 28,
    DISPID_QXSTATIC_FontClipPrecision = 29,
    DISPID_QXSTATIC_FontEscapement = 30,
    DISPID_QXSTATIC_FontHeight = 31,
    DISPID_QXSTATIC_FontItalic = 32,
    DISPID_QXSTATIC_FontName = 33,
    DISPID_QXSTATIC_FontOrientation = 34,
    DISPID_QXSTATIC_FontPitch = 35,
    DISPID_QXSTATIC_FontPrecision = 36,
    DISPID_QXSTATIC_FontQuality = 37,
    DISPID_QXSTATIC_FontStrikeOut = 38,
    DISPID_QXSTATIC_FontUnderline = 39,
    DISPID_QXSTATIC_FontWeight = 40,
    DISPID_QXSTATIC_FontWidth = 41,
    DISPID_QXSTATIC_Line = 42,
    DISPID_QXSTATIC_LineDirection = 43,
    DISPID_QXSTATIC_LineWidth = 44,
    DISPID_QXSTATIC_Multiline = 45,
    DISPID_QXSTATIC_OverrideWebLinkTextColor = 46,
    DISPID_QXSTATIC_ShowColorsBorder = 47,
    DISPID_QXSTATIC_ShowColorsInterior = 48,
    DISPID_QXSTATIC_ShowDropShadow = 49,
    DISPID_QXSTATIC_ShowTextOutline = 50,
    DISPID_QXSTATIC_ShowTextShadow = 51,
    DISPID_QXSTATIC_ShowToolTips = 52,
    DISPID_QXSTATIC_TextAlignment = 53,
    DISPID_QXSTATIC_TextOffsetLeft = 54,
    DISPID_QXSTATIC_TextOffsetTop = 55,
    DISPID_QXSTATIC_TextOffsetRight = 56,
    DISPID_QXSTATIC_TextOffsetBottom = 57,
    DISPID_QXSTATIC_TextShadowDirection = 58,
    DISPID_QXSTATIC_TextShadowOffset = 59,
    DISPID_QXSTATIC_TextOutlineWidth = 60,
    DISPID_QXSTATIC_ToolTipText = 61,
    DISPID_QXSTATIC_Transparent = 62,
    DISPID_QXSTATIC_TransparentCenter = 63,
    DISPID_QXSTATIC_WebAddress = 64,
    DISPID_QXSTATIC_WebLink = 65,
};

inline constexpr QXDispEntry kQXStaticDispatch[] = {
    QXProperty("ColorBackGnd", DISPID_BACKCOLOR, VT_UI4, "BackColor"),
    QXProperty("Caption", DISPID_CAPTION, VT_BSTR),
    QXProperty("Enabled", DISPID_ENABLED, VT_BOOL),
    // Kept and persisted for the framework; the text is drawn with the control's own font.
    QXProperty("Font", DISPID_FONT, VT_DISPATCH),
    QXProperty("ColorText", DISPID_FORECOLOR, VT_UI4, "ForeColor"),
    QXProperty("BorderLineStyle", DISPID_QXSTATIC_BorderLineStyle, VT_I4),
    QXProperty("BorderRadiusLower", DISPID_QXSTATIC_BorderRadiusLower, VT_I2),
    QXProperty("BorderRadiusUpper", DISPID_QXSTATIC_BorderRadiusUpper, VT_I2),
    QXProperty("BorderStyle", DISPID_QXSTATIC_BorderStyle, VT_I4),
    QXProperty("BorderWidth", DISPID_QXSTATIC_BorderWidth, VT_I2),
    QXProperty("ColorBorder", DISPID_QXSTATIC_ColorBorder, VT_UI4),
    QXProperty("ColorInterior", DISPID_QXSTATIC_ColorInterior, VT_UI4),
    QXProperty("ColorDoubleBorderInner", DISPID_QXSTATIC_ColorDoubleBorderInner, VT_UI4),
    QXProperty("ColorDropShadow", DISPID_QXSTATIC_ColorDropShadow, VT_UI4),
    QXProperty("ColorTextOutline", DISPID_QXSTATIC_ColorTextOutline, VT_UI4),
    QXProperty("ColorTextShadow", DISPID_QXSTATIC_ColorTextShadow, VT_UI4),
    QXProperty("ColorDirBorder", DISPID_QXSTATIC_ColorDirBorder, VT_I4),
    QXProperty("ColorDirInterior", DISPID_QXSTATIC_ColorDirInterior, VT_I4),
    QXProperty("ColorsBorder", DISPID_QXSTATIC_ColorsBorder, VT_BSTR),
    QXProperty("ColorsInterior", DISPID_QXSTATIC_ColorsInterior, VT_BSTR),
    QXProperty("ColorsPosBorder", DISPID_QXSTATIC_ColorsPosBorder, VT_BSTR),
    QXProperty("ColorsPosInterior", DISPID_QXSTATIC_ColorsPosInterior, VT_BSTR),
    QXProperty("CurvedBorder", DISPID_QXSTATIC_CurvedBorder, VT_BOOL),
    QXProperty("DoubleBorderGapWidth", DISPID_QXSTATIC_DoubleBorderGapWidth, VT_I2),
    QXProperty("DropShadowBlurDistance", DISPID_QXSTATIC_DropShadowBlurDistance, VT_I2),
    QXProperty("DropShadowDirection", DISPID_QXSTATIC_DropShadowDirection, VT_I4),
    QXProperty("DropShadowInset", DISPID_QXSTATIC_DropShadowInset, VT_BOOL),
    QXProperty("DropShadowOpacity", DISPID_QXSTATIC_DropShadowOpacity, VT_UI1),
    QXProperty("DropShadowSpreadDistance", DISPID_QXSTATIC_DropShadowSpreadDistance, VT_I2),
    QXProperty("FontClipPrecision", DISPID_QXSTATIC_FontClipPrecision, VT_I4),
    QXProperty("FontEscapement", DISPID_QXSTATIC_FontEscapement, VT_I4),
    QXProperty("FontHeight", DISPID_QXSTATIC_FontHeight, VT_I4),
    QXProperty("FontItalic", DISPID_QXSTATIC_FontItalic, VT_BOOL),
    QXProperty("FontName", DISPID_QXSTATIC_FontName, VT_BSTR),
    QXProperty("FontOrientation", DISPID_QXSTATIC_FontOrientation, VT_I4),
    QXProperty("FontPitch", DISPID_QXSTATIC_FontPitch, VT_UI1),
    QXProperty("FontPrecision", DISPID_QXSTATIC_FontPrecision, VT_I4),
    QXProperty("FontQuality", DISPID_QXSTATIC_FontQuality, VT_I4),
    QXProperty("FontStrikeOut", DISPID_QXSTATIC_FontStrikeOut, VT_BOOL),
    QXProperty("FontUnderline", DISPID_QXSTATIC_FontUnderline, VT_BOOL),
    QXProperty("FontWeight", DISPID_QXSTATIC_FontWeight, VT_I4),
    QXProperty("FontWidth", DISPID_QXSTATIC_FontWidth, VT_I4),
    QXProperty("Line", DISPID_QXSTATIC_Line, VT_BOOL),
    QXProperty("LineDirection", DISPID_QXSTATIC_LineDirection, VT_I4),
    QXProperty("LineWidth", DISPID_QXSTATIC_LineWidth, VT_I2),
    QXProperty("Multiline", DISPID_QXSTATIC_Multiline, VT_BOOL),
    QXProperty("OverrideWebLinkTextColor", DISPID_QXSTATIC_OverrideWebLinkTextColor, VT_BOOL),
    QXProperty("ShowColorsBorder", DISPID_QXSTATIC_ShowColorsBorder, VT_BOOL),
    QXProperty("ShowColorsInterior", DISPID_QXSTATIC_ShowColorsInterior, VT_BOOL),
    QXProperty("ShowDropShadow", DISPID_QXSTATIC_ShowDropShadow, VT_BOOL),
    QXProperty("ShowTextOutline", DISPID_QXSTATIC_ShowTextOutline, VT_BOOL),
    QXProperty("ShowTextShadow", DISPID_QXSTATIC_ShowTextShadow, VT_I4),
    QXProperty("ShowToolTips", DISPID_QXSTATIC_ShowToolTips, VT_BOOL),
    QXProperty("TextAlignment", DISPID_QXSTATIC_TextAlignment, VT_I4),
    QXProperty("TextOffsetLeft", DISPID_QXSTATIC_TextOffsetLeft, VT_I4),
    QXProperty("TextOffsetTop", DISPID_QXSTATIC_TextOffsetTop, VT_I4),
    QXProperty("TextOffsetRight", DISPID_QXSTATIC_TextOffsetRight, VT_I4),
    QXProperty("TextOffsetBottom", DISPID_QXSTATIC_TextOffsetBottom, VT_I4),
    QXProperty("TextShadowDirection", DISPID_QXSTATIC_TextShadowDirection, VT_I4),
    QXProperty("TextShadowOffset", DISPID_QXSTATIC_TextShadowOffset, VT_I2),
    QXProperty("TextOutlineWidth", DISPID_QXSTATIC_TextOutlineWidth, VT_I2),
    QXProperty("ToolTipText", DISPID_QXSTATIC_ToolTipText, VT_BSTR),
    QXProperty("Transparent", DISPID_QXSTATIC_Transparent, VT_BOOL),
    QXProperty("TransparentCenter", DISPID_QXSTATIC_TransparentCenter, VT_BOOL),
    QXProperty("WebAddress", DISPID_QXSTATIC_WebAddress, VT_BSTR),
    QXProperty("WebLink", DISPID_QXSTATIC_WebLink, VT_BOOL),
    QXMethod("AboutBox", DISPID_ABOUTBOX, VT_EMPTY),
    QXMethod("DrawText", DISPID_QXSTATIC_DrawText, VT_EMPTY, QX_PARAMS_DRAW),
    QXMethod("OpenURL", DISPID_QXSTATIC_OpenURL, VT_EMPTY),
    QXMethod("SetColorInfoBorder", DISPID_QXSTATIC_SetColorInfoBorder, VT_EMPTY, QX_PARAMS_SETCOLORINFO),
    QXMethod("SetColorInfoInterior", DISPID_QXSTATIC_SetColorInfoInterior, VT_EMPTY, QX_PARAMS_SETCOLORINFO),
};

inline constexpr QXControlIdentity kQXStaticIdentity = {
    &LIBID_QXSTATICLib,
    QXSTATIC_VERSION_MAJOR,
    QXSTATIC_VERSION_MINOR,
    "QXSTATICLib",
    "QXStatic OLE Control module",
    &CLSID_QXStatic,
    &DIID__DQXStatic,
    &DIID__DQXStaticEvents,
    &CLSID_QXStaticPropPage,
    "QXSTATIC.QXStaticCtrl.1",
    "QXSTATIC.QXStaticPropPage.1",
    kQXStaticDispatch,
    {},
};

struct _DQXStatic : IDispatch {
    QX_INTERFACE_IID(DIID__DQXStatic)
};
struct _DQXStaticEvents : IDispatch {
    QX_INTERFACE_IID(DIID__DQXStaticEvents)
};
