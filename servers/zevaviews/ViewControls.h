// What the views do with their hosted check boxes and labels: dispatch properties set or read
// only while the control exists, a control without the property leaving the view as it is.
#pragma once

#include "platform/core/Wnd.h"

inline constexpr DISPID kDispidCheckValue = 1;     // a check box's state
inline constexpr DISPID kDispidCheckFaceColor = 2; // ColorCheckFace
inline constexpr COLORREF kViewWhite = 0xFFFFFF;

template <class F> void WithControl(CWnd& control, F&& f)
{
    if (!control.GetSafeHwnd()) return;
    try {
        f();
    } catch (...) {
        // The property is missing: nothing changes.
    }
}

inline BOOL GetCheckValue(CWnd& box, BOOL fallback)
{
    BOOL value = fallback;
    WithControl(box, [&] { box.GetProperty(kDispidCheckValue, VT_BOOL, &value); });
    return value ? TRUE : FALSE;
}

inline void SetCheckValue(CWnd& box, BOOL value)
{
    WithControl(box, [&] { box.SetProperty(kDispidCheckValue, VT_BOOL, value ? TRUE : FALSE); });
}

// The hosted control's Enabled property (dispatch id -514).
inline void SetControlEnabled(CWnd& control, BOOL enabled)
{
    WithControl(control, [&] { control.SetProperty(-514, VT_BOOL, enabled ? TRUE : FALSE); });
}
