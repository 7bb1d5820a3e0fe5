// The window layer's private side, shared by qxgui's sources (it brings Qt).
#pragma once

#include <QImage>
#include <QRect>
#include <QRegion>

#include "platform/gui/Surface.h"

// The raw value of a transparent window's pixels that nothing has painted: drawing writes colours
// with a zero top byte, so this one stays apart from every colour.
constexpr DWORD kUnpaintedRaw = 0x5A000000u;
inline bool IsUnpaintedRaw(DWORD raw)
{
    return (raw >> 24) == 0x5Au;
}

// The client area in window (surface) coordinates.
QRect QxClientAreaInWindow(HWND window);
// A client DC limited to a region (surface coordinates) as well as to the client area.
HDC QxCreateClientDC(HWND window, const QRegion* limit);
// What a window DC drew outside painting goes to the screen, as drawing with a window's DC does.
void QxWindowDrawn(HWND window);
// The surface as an image; with `transparent`, unpainted pixels have alpha 0.
QImage QxSurfaceImage(const CRetainedSurface& surface, bool transparent);
