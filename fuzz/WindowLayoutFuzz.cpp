// The window-layout setting: a stored placement (any 44 bytes, or a value of another length) and
// the show command asked for, restored onto a top-level window. A restored window in its normal
// state is not empty and lies in the work area of its monitor.
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/gui/GuiApplication.h"
#include "platform/gui/Monitors.h"
#include "platform/gui/SystemMetrics.h"
#include "platform/module/ModuleState.h"
#include "platform/module/Profile.h"
#include "uilib/WindowLayout.h"

namespace {

AFX_MODULE_STATE& Module()
{
    static AFX_MODULE_STATE module = [] {
        AFX_MODULE_STATE m;
        m.m_strModuleName = "ZEVA";
        m.m_strAppName = "ZEVA";
        return m;
    }();
    return module;
}

CWnd& Window()
{
    static CWnd* window = [] {
        auto* w = new CWnd; // lives as long as the process
        if (!w->CreateEx(0, nullptr, "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 30, 40, 200, 100, nullptr, nullptr))
            std::abort();
        return w;
    }();
    return *window;
}

} // namespace

void zevafuzz::InitializeTarget()
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static CQtApplication* application = new CQtApplication; // lives as long as the process
    (void)application;
    QxSetSystemMetric(SM_CXSCREEN, 1024);
    QxSetSystemMetric(SM_CYSCREEN, 768);
    AFX_MANAGE_STATE(&Module());
    SetRegistryKey("Quarvex Tech");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    AFX_MANAGE_STATE(&Module());
    zevafuzz::Bytes input(data, size);
    const int showCommand = static_cast<int8_t>(input.Byte());
    const std::string_view stored = input.Rest();
    if (!WriteProfileBinary("Windows", "Main", reinterpret_cast<const BYTE*>(stored.data()),
                            static_cast<UINT>(stored.size())))
        return 0;
    CWnd& w = Window();
    if (!RestoreWindowPlacement(&w, "Main", RECT{0, 0, 400, 300}, "Windows", showCommand)) return 0;
    if (w.IsIconic() || w.IsZoomed() || !w.IsWindowVisible()) return 0;
    RECT r{};
    w.GetWindowRect(&r);
    if (r.right <= r.left || r.bottom <= r.top) __builtin_trap();
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfo(MonitorFromWindow(w.GetSafeHwnd(), MONITOR_DEFAULTTONEAREST), &info)) __builtin_trap();
    const RECT& work = info.rcWork;
    if (r.left < work.left || r.top < work.top || r.right > work.right || r.bottom > work.bottom)
        __builtin_trap();
    return 0;
}
