// The window-test kit: pumping, injected input, and pictures of windows. Every window-test program
// links it with the offscreen application.
#pragma once

#include <string>

#include "platform/gui/Windows.h"

class QImage;

// PumpUntilIdle runs Qt's pending events too on the GUI thread of a window-test program.

namespace qxtest {

// A window's picture: what its retained surfaces hold, or what the screen shows.
class WindowPicture {
public:
    WindowPicture() = default;
    WindowPicture(int width, int height);
    int width() const { return m_width; }
    int height() const { return m_height; }
    // CLR_INVALID outside; transparent pixels answer kTransparent.
    COLORREF at(int x, int y) const;
    // The pixel's alpha (255 opaque); 0 outside.
    int alphaAt(int x, int y) const;
    bool Save(const char* path) const;
    static constexpr COLORREF kTransparent = 0xFF000000u;

private:
    friend WindowPicture PictureOf(const QImage&, bool);
    int m_width = 0;
    int m_height = 0;
    std::vector<DWORD> m_argb; // 0xAARRGGBB
};

// The picture of an image (opaque: every pixel counts as painted).
WindowPicture PictureOf(const QImage& image, bool opaque);
// The surfaces of a window and its visible children composed, in window coordinates (a colour
// key's pixels and unpainted transparent pixels transparent). With QX_SNAPSHOT_DIR set, also
// written there under the running test's name.
WindowPicture Snapshot(HWND hwnd);
// What Qt shows over the window's rectangle (the screen's own grab), in device pixels: at a
// device pixel ratio of 2 it is twice the window's size.
WindowPicture Screenshot(HWND hwnd);

// Injected input at screen coordinates, delivered as Qt events so hit testing runs.
void MouseDown(POINT screen, int button = 1);
void MouseUp(POINT screen, int button = 1);
void MouseMove(POINT screen);
void DoubleClick(POINT screen);
void Click(POINT screen);
// A key press (and release) with its text, to the active window's widget.
void KeyPress(int qtKey, const std::string& text = {}, int modifiers = 0);
void KeyRelease(int qtKey, const std::string& text = {}, int modifiers = 0);
// A key press and release as the keyboard gives them: to the Qt widget with the keyboard (a Qt
// control a dialog hosts), else to the active window.
void KeyPressInFocus(int qtKey, const std::string& text = {}, int modifiers = 0);
// Sends a close request as the window manager would.
void CloseFromSystem(HWND hwnd);

} // namespace qxtest
