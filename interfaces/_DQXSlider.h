// _DQXSlider: the slider control's dispatch and event interfaces. Positions are reported values
// (mirrored when ReverseValues is on); Buddy carries a window handle.
#pragma once

#include "interfaces/_DQXCommon.h"

inline constexpr GUID LIBID_QXSLIDERLib = QX_GUID("{C4EA14A1-BC10-4A0A-8724-52CB4C3B4C4F}");
inline constexpr CLSID CLSID_QXSlider = QX_GUID("{C4EA14A4-BC10-4A0A-8724-52CB4C3B4C4F}");
inline constexpr IID DIID__DQXSlider = QX_GUID("{C4EA14A2-BC10-4A0A-8724-52CB4C3B4C4F}");
inline constexpr IID DIID__DQXSliderEvents = QX_GUID("{C4EA14A3-BC10-4A0A-8724-52CB4C3B4C4F}");
inline constexpr CLSID CLSID_QXSliderPropPage = QX_GUID("{C4EA14A5-BC10-4A0A-8724-52CB4C3B4C4F}");
inline constexpr WORD QXSLIDER_VERSION_MAJOR = 2;
inline constexpr WORD QXSLIDER_VERSION_MINOR = 6;

enum eQXSliderButtonStyles : LONG {
    QXSLIDER_BUTTON_ROUND = 0,
    QXSLIDER_BUTTON_ARROW = 1,
    QXSLIDER_BUTTON_BAR = 2,
    QXSLIDER_BUTTON_NONE = 3, // no thumb; the mouse moves nothing
};

enum : DISPID {
    DISPID_QXSLIDER_Pos = 1,
    DISPID_QXSLIDER_RangeMax = 2,
    DISPID_QXSLIDER_RangeMin = 3,
    DISPID_QXSLIDER_TicFreq = 4,
    DISPID_QXSLIDER_ShowTicMarks = 5,
    DISPID_QXSLIDER_Vertical = 6,
    DISPID_QXSLIDER_ReverseValues = 7,
    DISPID_QXSLIDER_ColorUpper = 8,
    DISPID_QXSLIDER_ColorLower = 9,
    DISPID_QXSLIDER_ColorSlider = 10,
    DISPID_QXSLIDER_ColorTicMarks = 11,
    DISPID_QXSLIDER_AutoBuddy = 12,
    DISPID_QXSLIDER_FormatString = 13,
    DISPID_QXSLIDER_DivFactor = 14,
    DISPID_QXSLIDER_Buddy = 15,
    DISPID_QXSLIDER_ButtonStyle = 16,
    DISPID_QXSLIDER_SelectionSlider = 17,
    DISPID_QXSLIDER_Pos2 = 18,
    DISPID_QXSLIDER_ColorMiddle = 19,
    DISPID_QXSLIDER_Transparent = 21,
    DISPID_QXSLIDER_SetRange = 20,
};

enum : DISPID {
    DISPID_QXSLIDEREVENTS_Position = 1,
    DISPID_QXSLIDEREVENTS_StartSliding = 2,
    DISPID_QXSLIDEREVENTS_StopSliding = 3,
    DISPID_QXSLIDEREVENTS_Position2 = 4,
};

inline constexpr QXDispEntry kQXSliderDispatch[] = {
    QXProperty("BackColor", DISPID_BACKCOLOR, VT_UI4),
    QXProperty("Caption", DISPID_CAPTION, VT_BSTR),
    QXProperty("Enabled", DISPID_ENABLED, VT_BOOL),
    QXProperty("Font", DISPID_FONT, VT_DISPATCH),
    QXProperty("ForeColor", DISPID_FORECOLOR, VT_UI4),
    QXProperty("Pos", DISPID_QXSLIDER_Pos, VT_I4),
    QXProperty("RangeMax", DISPID_QXSLIDER_RangeMax, VT_I4, "Range Max"),
    QXProperty("RangeMin", DISPID_QXSLIDER_RangeMin, VT_I4, "Range Min"),
    QXProperty("TicFreq", DISPID_QXSLIDER_TicFreq, VT_I4, "Tic Freq"),
    QXProperty("ShowTicMarks", DISPID_QXSLIDER_ShowTicMarks, VT_BOOL, "Show Tic Marks"),
    QXProperty("Vertical", DISPID_QXSLIDER_Vertical, VT_BOOL),
    QXProperty("ReverseValues", DISPID_QXSLIDER_ReverseValues, VT_BOOL, "Reverse Values"),
    QXProperty("ColorUpper", DISPID_QXSLIDER_ColorUpper, VT_UI4, "Color Upper"),
    QXProperty("ColorLower", DISPID_QXSLIDER_ColorLower, VT_UI4, "Color Lower"),
    QXProperty("ColorSlider", DISPID_QXSLIDER_ColorSlider, VT_UI4, "Color Slider"),
    QXProperty("ColorTicMarks", DISPID_QXSLIDER_ColorTicMarks, VT_UI4, "Color Tic Marks"),
    QXProperty("AutoBuddy", DISPID_QXSLIDER_AutoBuddy, VT_BOOL, "Auto Buddy"),
    QXProperty("FormatString", DISPID_QXSLIDER_FormatString, VT_BSTR),
    QXProperty("DivFactor", DISPID_QXSLIDER_DivFactor, VT_R8, "Division Factor"),
    QXProperty("Buddy", DISPID_QXSLIDER_Buddy, VT_PTR, "Buddy Window"),
    QXProperty("ButtonStyle", DISPID_QXSLIDER_ButtonStyle, VT_I4, "Button Style"),
    QXProperty("SelectionSlider", DISPID_QXSLIDER_SelectionSlider, VT_BOOL, "Is Selection Slider"),
    QXProperty("Pos2", DISPID_QXSLIDER_Pos2, VT_I4),
    QXProperty("ColorMiddle", DISPID_QXSLIDER_ColorMiddle, VT_UI4, "Color Middle"),
    QXProperty("Transparent", DISPID_QXSLIDER_Transparent, VT_BOOL),
    QXMethod("AboutBox", DISPID_ABOUTBOX, VT_EMPTY),
    QXMethod("SetRange", DISPID_QXSLIDER_SetRange, VT_EMPTY, {VT_I4, VT_I4}),
};

inline constexpr QXEventEntry kQXSliderEvents[] = {
    {"Position", DISPID_QXSLIDEREVENTS_Position, "Pos", 1, {VT_I4}},
    {"StartSliding", DISPID_QXSLIDEREVENTS_StartSliding, nullptr},
    {"StopSliding", DISPID_QXSLIDEREVENTS_StopSliding, nullptr},
    {"Position2", DISPID_QXSLIDEREVENTS_Position2, "Pos2", 1, {VT_I4}},
};

inline constexpr QXControlIdentity kQXSliderIdentity = {
    &LIBID_QXSLIDERLib,
    QXSLIDER_VERSION_MAJOR,
    QXSLIDER_VERSION_MINOR,
    "QXSLIDERLib",
    "QXSlider OLE Control module",
    &CLSID_QXSlider,
    &DIID__DQXSlider,
    &DIID__DQXSliderEvents,
    &CLSID_QXSliderPropPage,
    "QXSLIDER.QXSliderCtrl.1",
    "QXSLIDER.QXSliderPropPage.1",
    kQXSliderDispatch,
    kQXSliderEvents,
};

struct _DQXSlider : IDispatch {
    QX_INTERFACE_IID(DIID__DQXSlider)
};
struct _DQXSliderEvents : IDispatch {
    QX_INTERFACE_IID(DIID__DQXSliderEvents)
};
