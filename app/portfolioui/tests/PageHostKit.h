// Stands in for the investment editor in the pages' tests: a top-level window that owns the tab
// control and records what the pages tell it.
#pragma once

#include <vector>

#include "platform/core/Messages.h"
#include "platform/core/WinMessages.h"
#include "platform/core/Wnd.h"
#include "uilib/TabCtrlExt.h"

namespace pagetest {

// What a QX control shows: its caption, whether it is enabled, its background colour.
inline CString CaptionOf(CWnd& control)
{
    BSTR text = nullptr;
    control.GetProperty(DISPID_CAPTION, VT_BSTR, &text);
    CString out(text ? text : "");
    SysFreeString(text);
    return out;
}
inline BOOL EnabledOf(CWnd& control)
{
    BOOL on = FALSE;
    control.GetProperty(DISPID_ENABLED, VT_BOOL, &on);
    return on;
}
inline COLORREF BackOf(CWnd& control)
{
    ULONG colour = 0;
    control.GetProperty(DISPID_BACKCOLOR, VT_UI4, &colour);
    return static_cast<COLORREF>(colour);
}

// Stands in for the investment editor: owns the tab control and records what the pages tell it.
class CPageHostWnd : public CWnd {
public:
    struct Notice {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    // The editor's messages are recorded; everything else takes its usual way.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        for (UINT recorded : {UINT(UM_SETMODIFIED), UINT(UM_INSTDATACHANGED), UINT(UM_PAGEBUSY),
                              UINT(UM_OPENPLCALCULATOR), UINT(UM_SETTINGCHANGED), UINT(UM_CREATEPREDICTIONFILE)})
            if (message == recorded) {
                notices.push_back({message, wParam, lParam});
                return 0;
            }
        return CWnd::WindowProc(message, wParam, lParam);
    }

    // Delivers what the pages posted to this window.
    void Drain()
    {
        MSG msg{};
        while (PeekMessage(&msg, GetSafeHwnd(), 0, 0, PM_REMOVE))
            DispatchMessage(&msg);
    }
    int Count(UINT message) const
    {
        int n = 0;
        for (const Notice& notice : notices)
            n += notice.message == message;
        return n;
    }

    CTabCtrlExt tabs;
    std::vector<Notice> notices;
};

} // namespace pagetest
