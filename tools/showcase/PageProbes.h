// Probes the showcase pages share: a pixel of a picture and a point of a window in a page.
#pragma once

#include <QImage>

#include "platform/core/Messages.h"

// The colour at p, or CLR_INVALID outside the picture.
inline COLORREF At(const QImage& image, POINT p)
{
    if (!image.valid(p.x, p.y)) return CLR_INVALID;
    const QRgb c = image.pixel(p.x, p.y);
    return RGB(qRed(c), qGreen(c), qBlue(c));
}

// A point of a window's client area in the page's window coordinates.
inline POINT InPage(HWND page, HWND window, POINT client)
{
    ::ClientToScreen(window, &client);
    RECT wr{};
    ::GetWindowRect(page, &wr);
    return POINT{client.x - wr.left, client.y - wr.top};
}
