#include "uilib/ControlSupport.h"

#include <atomic>

#include "platform/core/Messages.h"
#include "platform/core/ProcessObject.h"
#include "platform/gui/Windows.h"
#include "platform/module/ModuleState.h"

namespace {
struct ControlIdentifiers {
    std::atomic<std::uint64_t> next{1};
};
} // namespace

// Unique in the process: controls of several modules can sit in one window.
std::uint64_t NextControlIdentifier()
{
    return qx::ProcessObject<ControlIdentifiers, "uilib.control-identifiers">().next.fetch_add(
        1, std::memory_order_relaxed);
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
