// Image-list drag images: a copy of one image in a frameless topmost window that follows the
// pointer, its mask made transparent through a colour key. Positions are given relative to the
// window rectangle of the window the drag is locked to (the screen without one), less the hot spot.
#include "platform/gui/CommonControls_p.h"

namespace qxcc {
namespace drag {

constexpr COLORREF kKey = RGB(255, 0, 255);

struct Drag {
    HIMAGELIST list = nullptr; // the dragged image, the drag's own copy
    POINT hotspot{};
    HWND lock = nullptr;
    POINT at{}; // relative to the lock window
    HWND window = nullptr;
    bool entered = false;
    bool shown = true;
};

Drag& Current()
{
    static Drag d; // GUI thread only
    return d;
}

LRESULT CALLBACK DragWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps{};
        const HDC dc = BeginPaint(hwnd, &ps);
        RECT r{};
        GetClientRect(hwnd, &r);
        FillColor(dc, r, kKey);
        // The key fill above has to come first: with ILD_TRANSPARENT the masked pixels are left
        // alone, so they keep kKey and the layered window shows what lies beneath them.
        if (Current().list) ImageList_Draw(Current().list, 0, dc, 0, 0, ILD_TRANSPARENT);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND: return 1;
    // Hit tests pass through to the window below, so the image under the pointer does not take the
    // place of the real target.
    case WM_NCHITTEST: return HTTRANSPARENT;
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

// With the lock window at (100, 50), a drag point of (30, 20) and a hot spot of (8, 8), the
// image's corner lands at (122, 62). Without a lock window the origin stays (0, 0).
POINT ScreenPosition(const Drag& d)
{
    RECT origin{};
    if (d.lock) GetWindowRect(d.lock, &origin);
    return POINT{origin.left + d.at.x - d.hotspot.x, origin.top + d.at.y - d.hotspot.y};
}

// Visible only while the drag has entered a window and is not hidden by ImageList_DragShowNolock.
// Either flag can change alone, so both are weighed again on each call.
void Place(Drag& d)
{
    if (!d.window) return;
    const POINT p = ScreenPosition(d);
    const bool show = d.entered && d.shown;
    SetWindowPos(d.window, HWND_TOPMOST, p.x, p.y, 0, 0,
                 SWP_NOSIZE | SWP_NOACTIVATE | (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

} // namespace drag
} // namespace qxcc

using qxcc::drag::Current;

BOOL ImageList_BeginDrag(HIMAGELIST list, int index, int dxHotspot, int dyHotspot)
{
    // Ends any earlier drag before the arguments are checked, so a call refused for a bad index
    // still leaves no drag running.
    ImageList_EndDrag();
    int cx = 0, cy = 0;
    if (!ImageList_GetIconSize(list, &cx, &cy) || index < 0 || index >= ImageList_GetImageCount(list)) return FALSE;
    const HICON icon = ImageList_GetIcon(list, index, ILD_TRANSPARENT);
    if (!icon) return FALSE;
    auto& d = Current();
    // The image is copied into a list of its own, so the temporary icon can be destroyed here and
    // EndDrag can destroy the list without touching the caller's.
    d.list = ImageList_Create(cx, cy, ILC_COLOR32 | ILC_MASK, 1, 0);
    ImageList_ReplaceIcon(d.list, -1, icon);
    DestroyIcon(icon);
    d.hotspot = POINT{dxHotspot, dyHotspot};
    static const bool registered = [] {
        qxcc::RegisterClassOnce("QxDragImage", &qxcc::drag::DragWindowProc, 0);
        return true;
    }();
    (void)registered;
    d.window = CreateWindowEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_LAYERED | WS_EX_NOACTIVATE, "QxDragImage", "",
                              WS_POPUP, 0, 0, cx, cy, nullptr, nullptr, nullptr, nullptr);
    if (d.window) SetLayeredWindowAttributes(d.window, qxcc::drag::kKey, 255, LWA_COLORKEY);
    return d.window != nullptr;
}

BOOL ImageList_DragEnter(HWND lock, int x, int y)
{
    auto& d = Current();
    if (!d.list) return FALSE;
    d.lock = lock;
    d.at = POINT{x, y};
    d.entered = true;
    qxcc::drag::Place(d);
    return TRUE;
}

BOOL ImageList_DragMove(int x, int y)
{
    auto& d = Current();
    if (!d.list) return FALSE;
    d.at = POINT{x, y};
    qxcc::drag::Place(d);
    return TRUE;
}

BOOL ImageList_DragShowNolock(BOOL show)
{
    auto& d = Current();
    if (!d.list) return FALSE;
    d.shown = show != FALSE;
    qxcc::drag::Place(d);
    return TRUE;
}

BOOL ImageList_DragLeave(HWND lock)
{
    auto& d = Current();
    // A null lock leaves whichever window was entered; any other handle must match the one given
    // to ImageList_DragEnter.
    if (!d.list || (lock && lock != d.lock)) return FALSE;
    d.entered = false;
    qxcc::drag::Place(d);
    return TRUE;
}

void ImageList_EndDrag()
{
    auto& d = Current();
    if (d.window) DestroyWindow(d.window);
    if (d.list) ImageList_Destroy(d.list);
    // Clears the handles and brings back the defaults, shown among them, so a hidden drag does not
    // hide the next one and a second call finds nothing to release.
    d = qxcc::drag::Drag{};
}

HIMAGELIST ImageList_GetDragImage(POINT* pt, POINT* hotspot)
{
    const auto& d = Current();
    if (!d.list) return nullptr;
    if (pt) {
        // ScreenPosition has taken the hot spot off, so adding it back gives the drag point itself
        // in screen coordinates.
        const POINT p = qxcc::drag::ScreenPosition(d);
        *pt = POINT{p.x + d.hotspot.x, p.y + d.hotspot.y};
    }
    if (hotspot) *hotspot = d.hotspot;
    // The list still belongs to the drag, and ImageList_EndDrag destroys it.
    return d.list;
}

HWND QxDragImageWindow()
{
    return Current().window;
}
