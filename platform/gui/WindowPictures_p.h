// The composing behind window pictures, shared with the window-test kit.
#pragma once

#include <QImage>
#include <QPoint>

#include "platform/core/Messages.h"

// Draws a window's shown surface and its visible children over `out`, the window's top left at `at`.
void QxComposeWindow(QImage& out, HWND hwnd, QPoint at);
// The window's pixels composed from its surfaces, in window coordinates; null for no visible window.
QImage QxWindowImage(HWND hwnd);
// What the screen shows over the window's rectangle, after the window has been painted there.
QImage QxScreenImage(HWND hwnd);
