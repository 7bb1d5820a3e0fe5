// Probes the showcase pages share: a pixel of a picture and a point of a window in a page.
#pragma once

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/core/Messages.h"
#include "platform/gui/Menus.h"
#include "platform/gui/WindowPictures.h"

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

// The pixels of a colour in a rectangle of a window's client area, in the page's picture.
inline int CountIn(const QImage& image, HWND page, HWND window, const RECT& rect, COLORREF color)
{
    int count = 0;
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x)
            if (At(image, InPage(page, window, POINT{x, y})) == color) ++count;
    return count;
}

// A window's picture, taken through a file at path that is removed again; null when it failed.
inline QImage WindowPicture(HWND window, const std::string& path, bool fromScreen)
{
    if (!QxWriteWindowPng(window, path.c_str(), fromScreen)) return QImage();
    QImage image(QString::fromStdString(path));
    std::remove(path.c_str());
    return image;
}

// Saves two pictures side by side, gap pixels apart, on a transparent page.
inline bool SavePicturesSideBySide(const QImage& left, const QImage& right, int gap, const std::string& path)
{
    if (left.isNull() || right.isNull()) return false;
    QImage page(left.width() + gap + right.width(), std::max(left.height(), right.height()),
                QImage::Format_ARGB32);
    page.fill(Qt::transparent);
    QPainter painter(&page);
    painter.drawImage(0, 0, left);
    painter.drawImage(left.width() + gap, 0, right);
    painter.end();
    return page.save(QString::fromStdString(path));
}

// Prints the probe and answers whether the colour is within tolerance (the sum of the channels'
// differences) of the expected one; a miss is also reported on stderr.
inline bool ProbeMatches(const char* name, COLORREF got, COLORREF expected, int tolerance)
{
    const int off = std::abs(GetRValue(got) - GetRValue(expected)) +
                    std::abs(GetGValue(got) - GetGValue(expected)) +
                    std::abs(GetBValue(got) - GetBValue(expected));
    std::printf("probe %-22s %06X (expected %06X)\n", name, static_cast<unsigned>(got),
                static_cast<unsigned>(expected));
    if (off <= tolerance) return true;
    std::fprintf(stderr, "qxshowcase: %s is %06X, expected %06X\n", name, static_cast<unsigned>(got),
                 static_cast<unsigned>(expected));
    return false;
}

// Whether a dark pixel (a check mark) lies in the left 24 pixels of an item's row of a popup.
inline bool RowHasMark(const QImage& popup, const RECT& row)
{
    for (int y = row.top + 1; y < row.bottom - 1; ++y)
        for (int x = row.left; x < row.left + 24; ++x) {
            const COLORREF c = At(popup, POINT{x, y});
            if (c != CLR_INVALID && GetRValue(c) + GetGValue(c) + GetBValue(c) < 200) return true;
        }
    return false;
}

// Whether the text of an item's row (right of the check column) has dark pixels: a greyed item's
// has none.
inline bool RowHasDarkText(const QImage& popup, const RECT& row)
{
    for (int y = row.top + 1; y < row.bottom - 1; ++y)
        for (int x = row.left + 24; x < row.right; ++x) {
            const COLORREF c = At(popup, POINT{x, y});
            if (c != CLR_INVALID && GetRValue(c) + GetGValue(c) + GetBValue(c) < 150) return true;
        }
    return false;
}

// The row of a popup's item, in the popup window's coordinates.
inline RECT PopupRow(HWND popup, HMENU menu, UINT position)
{
    RECT r{};
    if (!::GetMenuItemRect(popup, menu, position, &r)) return r;
    RECT wr{};
    ::GetWindowRect(popup, &wr);
    return RECT{r.left - wr.left, r.top - wr.top, r.right - wr.left, r.bottom - wr.top};
}

// The position of a command in a menu, -1 when it is not there.
inline int PositionOf(HMENU menu, UINT id)
{
    for (int i = 0; i < ::GetMenuItemCount(menu); ++i)
        if (::GetMenuItemID(menu, i) == id) return i;
    return -1;
}
