/*
 * Turns test input into Qt events sent straight to widgets, and window images into pictures that
 * tests read pixel by pixel. The mouse calls share g_pressed and g_buttons: a press records its
 * widget and button, moves follow that widget while a button is down, and a release clears the
 * button, so a MouseDown should be paired with a MouseUp. A Qt mouse grabber overrides that
 * choice. Key calls choose their target by activation or focus, not by the pointer. Input that
 * finds a target is followed by a pump until idle, so work it posted has run when the call
 * returns.
 */
#include "platform/gui/tests/WindowTestKit.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/gui/WindowLayer_p.h"
#include "platform/gui/WindowPictures_p.h"
#include "platform/gui/Windows_p.h"

using namespace qxwin;

namespace qxtest {

namespace {

// Writes a picture under the running test's name when QX_SNAPSHOT_DIR names a folder.
void SaveForPeople(const WindowPicture& picture, const char* kind)
{
    const char* folder = std::getenv("QX_SNAPSHOT_DIR");
    if (!folder || !*folder) return;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Counts over the whole program run, so several pictures from one test get different names,
    // for example Windows.IconsAreKeptPerSize.snapshot3.png.
    static int serial = 0;
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "picture";
    // Parameterised tests have a slash in their names, which would otherwise be read as a folder.
    for (char& c : name)
        if (c == '/') c = '_';
    picture.Save((std::string(folder) + "/" + name + "." + kind + std::to_string(++serial) + ".png").c_str());
}

// Keeps transparency only as all or nothing: at() drops partial alpha, so any pixel that is not
// fully transparent is written opaque.
QImage ImageOf(const WindowPicture& p)
{
    QImage image(p.width(), p.height(), QImage::Format_ARGB32);
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x) {
            const COLORREF c = p.at(x, y);
            image.setPixel(
                x, y, c == WindowPicture::kTransparent ? 0u : qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
        }
    return image;
}

// WindowFromPoint makes the choice, so the layer's own hit testing picks the target. Null means no
// window is there, or it has no widget.
QWidget* WidgetAt(POINT screen)
{
    const HWND h = WindowFromPoint(screen);
    const auto e = h ? Layer().Entry(h) : nullptr;
    return e ? e->widget : nullptr;
}

// The widget a button went down on; it may be deleted while the button is down.
QPointer<QWidget> g_pressed;
Qt::MouseButtons g_buttons;

// 2 is the right button and 3 the middle one; any other number counts as the left.
Qt::MouseButton ButtonOf(int button)
{
    return button == 2 ? Qt::RightButton : button == 3 ? Qt::MiddleButton : Qt::LeftButton;
}

void SendMouse(QEvent::Type type, POINT screen, Qt::MouseButton button)
{
    // A pressed button keeps the mouse with its widget, and a grab (capture, sizing) takes it.
    if (g_buttons && !g_pressed) g_buttons = {};
    // The order matters: a grabber comes first, then the widget holding the press, and only with
    // no button down the window under the pointer.
    QWidget* w = QWidget::mouseGrabber();
    if (!w) w = g_buttons ? g_pressed.data() : WidgetAt(screen);
    if (!w) return;
    const QPointF global(screen.x, screen.y);
    const QPointF local = w->mapFromGlobal(global.toPoint());
    QMouseEvent event(type, local, local, global, button, g_buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

} // namespace

WindowPicture::WindowPicture(int width, int height)
    : m_width(width), m_height(height), m_argb(static_cast<size_t>(width) * height, 0)
{}

COLORREF WindowPicture::at(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return CLR_INVALID;
    const DWORD v = m_argb[static_cast<size_t>(y) * m_width + x];
    // kTransparent cannot be mistaken for a colour, because RGB() leaves the top byte 0. The
    // stored red-first value is reordered here: 0xFFC80000 becomes RGB(200, 0, 0).
    if ((v >> 24) == 0) return kTransparent;
    return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}

int WindowPicture::alphaAt(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return 0;
    return static_cast<int>(m_argb[static_cast<size_t>(y) * m_width + x] >> 24);
}

bool WindowPicture::Save(const char* path) const
{
    return path && ImageOf(*this).save(QString::fromUtf8(path), "PNG");
}

// With opaque set, alpha is forced to 255, so at() reports the colour whatever alpha the image
// carried. Otherwise the image's own alpha is kept for alphaAt.
WindowPicture PictureOf(const QImage& image, bool opaque)
{
    WindowPicture p(image.width(), image.height());
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            p.m_argb[static_cast<size_t>(y) * p.m_width + x] =
                image.pixel(x, y) | (opaque ? 0xFF000000u : 0u);
    return p;
}

WindowPicture Snapshot(HWND hwnd)
{
    const QImage image = QxWindowImage(hwnd);
    // With no image the picture is 0 x 0: at() answers CLR_INVALID everywhere and no file is
    // written.
    if (image.isNull()) return {};
    WindowPicture p = PictureOf(image, false);
    SaveForPeople(p, "snapshot");
    return p;
}

WindowPicture Screenshot(HWND hwnd)
{
    const QImage image = QxScreenImage(hwnd);
    if (image.isNull()) return {};
    WindowPicture p = PictureOf(image, true);
    SaveForPeople(p, "screenshot");
    return p;
}

void MouseDown(POINT screen, int button)
{
    // The target is fixed before the event goes out, since handling the press may open, move or
    // delete windows.
    g_pressed = QWidget::mouseGrabber() ? QWidget::mouseGrabber() : WidgetAt(screen);
    g_buttons |= ButtonOf(button);
    SendMouse(QEvent::MouseButtonPress, screen, ButtonOf(button));
    ::PumpUntilIdle();
}

void MouseUp(POINT screen, int button)
{
    // Cleared before the event is built, because Qt reports in a release only the buttons still
    // held.
    g_buttons &= ~ButtonOf(button);
    // Fetched before g_pressed is cleared, so the release reaches the widget that took the press
    // even when the pointer has left it.
    QWidget* keep = g_pressed.data();
    if (!g_buttons) g_pressed = nullptr;
    QWidget* w = QWidget::mouseGrabber() ? QWidget::mouseGrabber() : (keep ? keep : WidgetAt(screen));
    if (w) {
        const QPointF global(screen.x, screen.y);
        const QPointF local = w->mapFromGlobal(global.toPoint());
        QMouseEvent event(QEvent::MouseButtonRelease, local, local, global, ButtonOf(button), g_buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(w, &event);
    }
    ::PumpUntilIdle();
}

void MouseMove(POINT screen)
{
    SendMouse(QEvent::MouseMove, screen, Qt::NoButton);
    ::PumpUntilIdle();
}

void DoubleClick(POINT screen)
{
    MouseDown(screen);
    MouseUp(screen);
    // The second press is replaced by a double-click event, as Qt delivers it, so the state
    // MouseDown would set is set by hand here.
    g_pressed = WidgetAt(screen);
    g_buttons |= Qt::LeftButton;
    SendMouse(QEvent::MouseButtonDblClick, screen, Qt::LeftButton);
    ::PumpUntilIdle();
    MouseUp(screen);
}

void Click(POINT screen)
{
    MouseDown(screen);
    MouseUp(screen);
}

namespace {

void SendKey(QEvent::Type type, int qtKey, const std::string& text, int modifiers)
{
    const auto e = Layer().Entry(GetActiveWindow());
    if (!e || !e->widget) return;
    QKeyEvent event(type, qtKey, Qt::KeyboardModifiers(modifiers), QString::fromStdString(text));
    // Through QWidget::event, so Tab meets focusNextPrevChild as it would in a running program.
    QApplication::sendEvent(e->widget, &event);
    ::PumpUntilIdle();
}

} // namespace

void KeyPress(int qtKey, const std::string& text, int modifiers)
{
    SendKey(QEvent::KeyPress, qtKey, text, modifiers);
    SendKey(QEvent::KeyRelease, qtKey, text, modifiers);
}

void KeyPressInFocus(int qtKey, const std::string& text, int modifiers)
{
    // The target is looked up again for the release, because the press may have moved the focus or
    // closed a window.
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QWidget* to =
            QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
        if (!to) return;
        QKeyEvent event(type, qtKey, Qt::KeyboardModifiers(modifiers), QString::fromStdString(text));
        QApplication::sendEvent(to, &event);
        ::PumpUntilIdle();
    }
}

void KeyRelease(int qtKey, const std::string& text, int modifiers)
{
    SendKey(QEvent::KeyRelease, qtKey, text, modifiers);
}

// The event may be refused or may destroy the window, so a caller checks IsWindow afterwards.
void CloseFromSystem(HWND hwnd)
{
    const auto e = Layer().Entry(hwnd);
    if (!e || !e->widget) return;
    QCloseEvent event;
    QApplication::sendEvent(e->widget, &event);
    ::PumpUntilIdle();
}

} // namespace qxtest
