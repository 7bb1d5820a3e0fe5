// Retained surfaces: the image a window's DCs draw into at any time and its widget copies out.
// Drawing and copying take the surface's own lock, so a worker may draw while the GUI thread reads.
#pragma once

#include <functional>
#include <memory>

#include "platform/gui/Gdi.h"

class QXGUI_API CRetainedSurface {
public:
    CRetainedSurface(int width, int height);
    ~CRetainedSurface();
    CRetainedSurface(const CRetainedSurface&) = delete;
    CRetainedSurface& operator=(const CRetainedSurface&) = delete;

    int Width() const;
    int Height() const;
    // Keeps the overlapping top-left part; new pixels are black.
    void Resize(int width, int height);
    void Fill(COLORREF color);
    // A DC that draws into the surface (free it with DeleteDC).
    HDC CreateDC(HWND window = nullptr);
    // A DC over part of the surface: its device (0, 0) at origin, drawing only inside the rectangles
    // (surface coordinates), as a window's client and paint DCs do.
    HDC CreateAreaDC(HWND window, POINT origin, const RECT* limit, int count);
    // Pixels of a transparent window that nothing has painted yet; they show what lies beneath.
    void MarkTransparent(const RECT& area);
    bool IsTransparent(int x, int y) const;
    COLORREF Pixel(int x, int y) const;
    BOOL WritePng(LPCSTR path) const;
    // Top-down 32-bit rows (B, G, R, unused), under the surface's lock.
    void WithPixels(const std::function<void(const BYTE* bits, int width, int height, int stride)>& f) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// The window layer gives each window its surface; GetDC and GetWindowDC draw into it.
QXGUI_API void QxBindWindowSurface(HWND window, std::shared_ptr<CRetainedSurface> surface);
QXGUI_API std::shared_ptr<CRetainedSurface> QxWindowSurface(HWND window);
// NULL: a DC that measures like the screen. A window without a surface has no DC.
QXGUI_API HDC GetDC(HWND window);
QXGUI_API HDC GetWindowDC(HWND window);
// 1 when the DC came from GetDC or GetWindowDC of that window and is freed now.
QXGUI_API int ReleaseDC(HWND window, HDC dc);
// DCs handed out by GetDC and not yet released (leak checks in tests).
QXGUI_API int QxOutstandingWindowDCs();
