// _DQXRadio: the radio-button control's dispatch and event interfaces. It fires Click.
#pragma once

#include "interfaces/_DQXCommon.h"

inline constexpr GUID LIBID_QXRADIOLib = QX_GUID("{E8FA15C1-CFD4-4F51-B8F0-A188C2783BEA}");
inline constexpr CLSID CLSID_QXRadio = QX_GUID("{E8FA15C4-CFD4-4F51-B8F0-A188C2783BEA}");
inline constexpr IID DIID__DQXRadio = QX_GUID("{E8FA15C2-CFD4-4F51-B8F0-A188C2783BEA}");
inline constexpr IID DIID__DQXRadioEvents = QX_GUID("{E8FA15C3-CFD4-4F51-B8F0-A188C2783BEA}");
inline constexpr CLSID CLSID_QXRadioPropPage = QX_GUID("{E8FA15C5-CFD4-4F51-B8F0-A188C2783BEA}");
inline constexpr WORD QXRADIO_VERSION_MAJOR = 1;
inline constexpr WORD QXRADIO_VERSION_MINOR = 4;

enum eQXRadioStyles : LONG {
    QXRADIO_LEFT = 0,  // indicator left of the caption
    QXRADIO_RIGHT = 1, // indicator at the right edge, caption right-aligned
};

enum : DISPID {
    DISPID_QXRADIO_Check = 1,
    DISPID_QXRADIO_ColorRadioFace = 2,
    DISPID_QXRADIO_ColorRadioCircle = 3,
    DISPID_QXRADIO_ColorTextShadow = 4,
    DISPID_QXRADIO_RadioStyle = 5,
    DISPID_QXRADIO_ShowTextShadow = 6,
    DISPID_QXRADIO_Transparent = 7,
};

inline constexpr QXDispEntry kQXRadioDispatch[] = {
    QXProperty("BackColor", DISPID_BACKCOLOR, VT_UI4),
    QXProperty("Caption", DISPID_CAPTION, VT_BSTR),
    QXProperty("Enabled", DISPID_ENABLED, VT_BOOL),
    QXProperty("Font", DISPID_FONT, VT_DISPATCH),
    QXProperty("ForeColor", DISPID_FORECOLOR, VT_UI4),
    QXProperty("Check", DISPID_QXRADIO_Check, VT_BOOL),
    QXProperty("ColorRadioFace", DISPID_QXRADIO_ColorRadioFace, VT_UI4, "Color Radio Face"),
    QXProperty("ColorRadioCircle", DISPID_QXRADIO_ColorRadioCircle, VT_UI4, "Color Radio Circle"),
    QXProperty("ColorTextShadow", DISPID_QXRADIO_ColorTextShadow, VT_UI4, "Color Text Shadow"),
    QXProperty("RadioStyle", DISPID_QXRADIO_RadioStyle, VT_I4, "Radio Style"),
    QXProperty("ShowTextShadow", DISPID_QXRADIO_ShowTextShadow, VT_BOOL, "Show Text Shadow"),
    QXProperty("Transparent", DISPID_QXRADIO_Transparent, VT_BOOL),
    QXMethod("AboutBox", DISPID_ABOUTBOX, VT_EMPTY),
};

inline constexpr QXEventEntry kQXRadioEvents[] = {
    {"Click", DISPID_CLICK, nullptr},
};

inline constexpr QXControlIdentity kQXRadioIdentity = {
    &LIBID_QXRADIOLib,
    QXRADIO_VERSION_MAJOR,
    QXRADIO_VERSION_MINOR,
    "QXRADIOLib",
    "QXRadio OLE Control module",
    &CLSID_QXRadio,
    &DIID__DQXRadio,
    &DIID__DQXRadioEvents,
    &CLSID_QXRadioPropPage,
    "QXRADIO.QXRadioCtrl.1",
    "QXRADIO.QXRadioPropPage.1",
    kQXRadioDispatch,
    kQXRadioEvents,
};

struct _DQXRadio : IDispatch {
    QX_INTERFACE_IID(DIID__DQXRadio)
};
struct _DQXRadioEvents : IDispatch {
    QX_INTERFACE_IID(DIID__DQXRadioEvents)
};
