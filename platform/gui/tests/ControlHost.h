// A parent window for control tests: it records the notifications its children send (WM_NOTIFY
// codes and WM_COMMAND codes) and answers them through a handler the test sets.
#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/gui/CommonControls.h"
#include "platform/gui/SystemMetrics.h"
#include "platform/gui/Windows.h"
#include "platform/gui/tests/WindowTestKit.h"

namespace qxtest {

class ControlHost {
public:
    explicit ControlHost(int width = 400, int height = 300)
    {
        static const bool registered = [] {
            WNDCLASSEX wc{};
            wc.cbSize = sizeof wc;
            wc.lpfnWndProc = &ControlHost::Proc;
            wc.lpszClassName = "QxControlHost";
            wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
            return RegisterClassEx(&wc) != 0;
        }();
        (void)registered;
        hwnd = CreateWindowEx(0, "QxControlHost", "Host", WS_POPUP | WS_VISIBLE, 30, 30, width, height, nullptr,
                              nullptr, nullptr, this);
        SetActiveWindow(hwnd);
    }
    ~ControlHost()
    {
        // The handlers may refer to the test's locals, gone by now.
        onNotify = nullptr;
        onMessage = nullptr;
        if (IsWindow(hwnd)) DestroyWindow(hwnd);
        PumpUntilIdle();
    }
    ControlHost(const ControlHost&) = delete;
    ControlHost& operator=(const ControlHost&) = delete;

    HWND Child(const char* cls, DWORD style, int x, int y, int cx, int cy, int id = 100, const char* text = "")
    {
        return CreateWindowEx(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, cx, cy, hwnd,
                              reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), nullptr, nullptr);
    }
    int CountOf(UINT code) const { return static_cast<int>(std::count(codes.begin(), codes.end(), code)); }
    int CommandsOf(int code) const { return static_cast<int>(std::count(commands.begin(), commands.end(), code)); }
    // A point of a child's client area on the screen.
    static POINT Screen(HWND child, int x, int y)
    {
        POINT p{x, y};
        ClientToScreen(child, &p);
        return p;
    }

    HWND hwnd = nullptr;
    std::vector<UINT> codes;  // WM_NOTIFY codes in arrival order
    std::vector<int> commands; // WM_COMMAND notification codes
    std::function<LRESULT(NMHDR*)> onNotify;
    std::function<LRESULT(UINT, WPARAM, LPARAM, bool&)> onMessage;

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        auto* self = reinterpret_cast<ControlHost*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
        if (message == WM_NCCREATE) {
            self = static_cast<ControlHost*>(reinterpret_cast<CREATESTRUCT*>(lParam)->lpCreateParams);
            SetWindowLongPtr(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        }
        if (self && self->onMessage) {
            bool handled = false;
            const LRESULT r = self->onMessage(message, wParam, lParam, handled);
            if (handled) return r;
        }
        if (self && message == WM_NOTIFY) {
            auto* hdr = reinterpret_cast<NMHDR*>(lParam);
            self->codes.push_back(hdr->code);
            return self->onNotify ? self->onNotify(hdr) : 0;
        }
        if (self && message == WM_COMMAND && lParam) self->commands.push_back(HIWORD(wParam));
        if (message == WM_NCDESTROY) SetWindowLongPtr(hwnd, GWLP_USERDATA, 0);
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
};

inline std::string WindowTextOf(HWND hwnd)
{
    char buffer[512] = {};
    GetWindowText(hwnd, buffer, sizeof buffer);
    return buffer;
}

// A colour of a window's retained surface, window coordinates, after its pending paints.
inline COLORREF PixelOf(HWND hwnd, int x, int y)
{
    UpdateWindow(hwnd);
    return Snapshot(hwnd).at(x, y);
}

// A class-library object of type T over an existing control for the test's length (a handle's
// temporary object is a plain CWnd, never a T).
template <class T>
struct Attached : T {
    explicit Attached(HWND hwnd) { this->Attach(hwnd); }
    ~Attached() { this->Detach(); }
    Attached(const Attached&) = delete;
    Attached& operator=(const Attached&) = delete;
};

} // namespace qxtest
