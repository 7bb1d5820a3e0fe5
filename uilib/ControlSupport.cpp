#include "uilib/ControlSupport.h"

#include <atomic>

#include "platform/core/Messages.h"
#include "platform/gui/Windows.h"
#include "platform/module/ModuleState.h"

std::uint64_t NextControlIdentifier()
{
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

void RegisterControlClass(LPCSTR name, UINT style, LPCSTR cursor, HBRUSH background)
{
    WNDCLASS wc{};
    wc.style = style;
    wc.lpfnWndProc = &::DefWindowProc;
    wc.hInstance = AfxGetResourceHandle();
    wc.hCursor = LoadCursor(nullptr, cursor);
    wc.hbrBackground = background;
    wc.lpszClassName = name;
    ::RegisterClass(&wc);
}
