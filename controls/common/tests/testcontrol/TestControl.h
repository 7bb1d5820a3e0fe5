// The test control module's identity: a control and page of their own, so registering them never
// touches a real control's keys.
#pragma once

#include "interfaces/_DQXCommon.h"

// These five ids differ only in their first group and must stay distinct, as registration uses
// them as keys.
inline constexpr GUID LIBID_QXTESTCTLLib = QX_GUID("{6D2B7A10-3C4E-4F51-9A62-7B8C9DA0E1F1}");
inline constexpr CLSID CLSID_QXTestCtl = QX_GUID("{6D2B7A14-3C4E-4F51-9A62-7B8C9DA0E1F1}");
inline constexpr IID DIID__DQXTestCtl = QX_GUID("{6D2B7A12-3C4E-4F51-9A62-7B8C9DA0E1F1}");
inline constexpr IID DIID__DQXTestCtlEvents = QX_GUID("{6D2B7A13-3C4E-4F51-9A62-7B8C9DA0E1F1}");
inline constexpr CLSID CLSID_QXTestCtlPropPage = QX_GUID("{6D2B7A15-3C4E-4F51-9A62-7B8C9DA0E1F1}");

// The ids 1 and 2 have to match the entries for ShowColors and Level in the dispatch map of
// CQXTestCtlCtrl.
inline constexpr QXDispEntry kQXTestCtlDispatch[] = {
    QXProperty("Caption", DISPID_CAPTION, VT_BSTR),      QXProperty("Enabled", DISPID_ENABLED, VT_BOOL),
    QXProperty("ShowColors", 1, VT_BOOL, "Show Colors"), QXProperty("Level", 2, VT_I4, "Fill Level"),
    QXMethod("AboutBox", DISPID_ABOUTBOX, VT_EMPTY),
};

// Holds addresses of the ids above; being inline, they are the same objects in every translation
// unit that includes this.
inline constexpr QXControlIdentity kQXTestCtlIdentity = {
    &LIBID_QXTESTCTLLib,
    3,
    7,
    "QXTESTCTLLib",
    "QXTestCtl OLE Control module",
    &CLSID_QXTestCtl,
    &DIID__DQXTestCtl,
    &DIID__DQXTestCtlEvents,
    &CLSID_QXTestCtlPropPage,
    "QXTESTCTL.QXTestCtlCtrl.1",
    "QXTESTCTL.QXTestCtlPropPage.1",
    kQXTestCtlDispatch,
    {},
};

// Repeats the 3 and 7 of the identity as one number, so the two change together.
inline constexpr double kQXTestCtlVersion = 3.07;
inline constexpr const char* kQXTestCtlNiceName = "QX Test Ctrl";
inline constexpr DWORD kQXTestCtlMiscStatus = QX_OLEMISC_CONTROL | QX_OLEMISC_ACTSLIKEBUTTON;
