// The WebBrowser control as its hosts see it: its class, its dispatch interface and the members
// and events they use by dispatch id. Any control registered under the class serves them.
#pragma once

#include "interfaces/_DQXCommon.h"

inline constexpr GUID LIBID_SHDocVw = QX_GUID("{EAB22AC0-30C1-11CF-A7EB-0000C05BAE0B}");
inline constexpr CLSID CLSID_WebBrowser = QX_GUID("{8856F961-340A-11D0-A96B-00C04FD705A2}");
inline constexpr IID DIID_IWebBrowser2 = QX_GUID("{D30C1661-CDAF-11D0-8A3E-00C04FC9E26E}");
inline constexpr IID DIID_DWebBrowserEvents2 = QX_GUID("{34A715A0-6587-11D0-924A-0020AFC7AC4D}");
// The least property page a control module carries.
inline constexpr CLSID CLSID_QXWebBrowserPropPage = QX_GUID("{2F6B1C31-8E4D-4C2A-9D57-61A0B3E7C912}");
inline constexpr WORD QXWEBBROWSER_VERSION_MAJOR = 1;
inline constexpr WORD QXWEBBROWSER_VERSION_MINOR = 1;

enum : DISPID {
    DISPID_WEBBROWSER_Navigate = 104,
    DISPID_WEBBROWSER_Stop = 106,
    DISPID_WEBBROWSER_LocationURL = 211,
    DISPID_WEBBROWSER_Busy = 212,
    DISPID_WEBBROWSER_Refresh = DISPID_REFRESH,
    // events
    DISPID_WEBBROWSER_StatusTextChange = 102,
    DISPID_WEBBROWSER_ProgressChange = 108,
    DISPID_WEBBROWSER_NewWindow2 = 251,
    DISPID_WEBBROWSER_DocumentComplete = 259,
    DISPID_WEBBROWSER_NavigateError = 271,
};

inline constexpr QXDispEntry kWebBrowserDispatch[] = {
    QXMethod("Navigate", DISPID_WEBBROWSER_Navigate, VT_EMPTY, {VT_BSTR, VT_PTR, VT_PTR, VT_PTR}),
    QXMethod("Refresh", DISPID_WEBBROWSER_Refresh, VT_EMPTY),
    QXMethod("Stop", DISPID_WEBBROWSER_Stop, VT_EMPTY),
    QXProperty("LocationURL", DISPID_WEBBROWSER_LocationURL, VT_BSTR),
    QXProperty("Busy", DISPID_WEBBROWSER_Busy, VT_BOOL),
};

inline constexpr QXEventEntry kWebBrowserEvents[] = {
    {"StatusTextChange", DISPID_WEBBROWSER_StatusTextChange, nullptr},
    {"ProgressChange", DISPID_WEBBROWSER_ProgressChange, nullptr},
    {"NewWindow2", DISPID_WEBBROWSER_NewWindow2, nullptr},
    {"DocumentComplete", DISPID_WEBBROWSER_DocumentComplete, nullptr},
    {"NavigateError", DISPID_WEBBROWSER_NavigateError, nullptr},
};

inline constexpr QXControlIdentity kWebBrowserIdentity = {
    &LIBID_SHDocVw,
    QXWEBBROWSER_VERSION_MAJOR,
    QXWEBBROWSER_VERSION_MINOR,
    "SHDocVw",
    "Web browser control module",
    &CLSID_WebBrowser,
    &DIID_IWebBrowser2,
    &DIID_DWebBrowserEvents2,
    &CLSID_QXWebBrowserPropPage,
    "Shell.Explorer.2",
    "QXWEBBROWSER.QXWebBrowserPropPage.1",
    kWebBrowserDispatch,
    kWebBrowserEvents,
};
