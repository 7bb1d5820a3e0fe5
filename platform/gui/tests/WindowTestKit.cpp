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
    static int serial = 0;
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "picture";
    for (char& c : name)
        if (c == '/') c = '_';
    picture.Save((std::string(folder) + "/" + name + "." + kind + std::to_string(++serial) + ".png").c_str());
}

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

// Composes a window's shown surface and its visible children over `out` at (ox, oy).
void Compose(QImage& out, HWND hwnd, QPoint at)
{
    const auto e = Layer().Entry(hwnd);
    if (!e || !(GetWindowLongPtr(hwnd, GWL_STYLE) & WS_VISIBLE)) return;
    const bool transparent = (GetWindowLongPtr(hwnd, GWL_EXSTYLE) & WS_EX_TRANSPARENT) != 0;
    const QImage image = Layer().ShownImage(hwnd, QxSurfaceImage(*e->surface, transparent));
    {
        QPainter p(&out);
        // A layered window's alpha, which the offscreen platform cannot show, comes from our record.
        if (e->layered & LWA_ALPHA) p.setOpacity(e->alpha / 255.0);
        p.drawImage(at, image);
    }
    std::vector<HWND> children;
    for (HWND c = GetWindow(hwnd, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        children.push_back(c);
    RECT wr{};
    GetWindowRect(hwnd, &wr);
    // Bottom of the z-order first, so the topmost child is drawn last.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        RECT cr{};
        GetWindowRect(*it, &cr);
        Compose(out, *it, at + QPoint(cr.left - wr.left, cr.top - wr.top));
    }
}

QWidget* WidgetAt(POINT screen)
{
    const HWND h = WindowFromPoint(screen);
    const auto e = h ? Layer().Entry(h) : nullptr;
    return e ? e->widget : nullptr;
}

// The widget a button went down on; it may be deleted while the button is down.
QPointer<QWidget> g_pressed;
Qt::MouseButtons g_buttons;

Qt::MouseButton ButtonOf(int button)
{
    return button == 2 ? Qt::RightButton : button == 3 ? Qt::MiddleButton : Qt::LeftButton;
}

void SendMouse(QEvent::Type type, POINT screen, Qt::MouseButton button)
{
    // A pressed button keeps the mouse with its widget, and a grab (capture, sizing) takes it.
    if (g_buttons && !g_pressed) g_buttons = {};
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
    if ((v >> 24) == 0) return kTransparent;
    return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}

bool WindowPicture::Save(const char* path) const
{
    return path && ImageOf(*this).save(QString::fromUtf8(path), "PNG");
}

WindowPicture Snapshot(HWND hwnd)
{
    RECT r{};
    if (!GetWindowRect(hwnd, &r)) return {};
    QImage out(r.right - r.left, r.bottom - r.top, QImage::Format_ARGB32);
    out.fill(0u);
    Compose(out, hwnd, QPoint(0, 0));
    WindowPicture p(out.width(), out.height());
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
            p.m_argb[static_cast<size_t>(y) * p.m_width + x] = out.pixel(x, y);
    SaveForPeople(p, "snapshot");
    return p;
}

WindowPicture Screenshot(HWND hwnd)
{
    RECT r{};
    if (!GetWindowRect(hwnd, &r)) return {};
    ::PumpUntilIdle();
    const HWND root = GetAncestor(hwnd, GA_ROOT);
    const auto e = Layer().Entry(root);
    if (e && e->widget) e->widget->repaint();
    QScreen* screen = QGuiApplication::primaryScreen();
    QImage shot;
    if (screen->devicePixelRatio() != 1 && GuiLayer::IsOffscreen() && e && e->widget) {
        // Above ratio 1 the offscreen screen's grab mixes logical and device pixels; the top-level
        // widget renders what it shows itself, at the screen's ratio.
        RECT rr{};
        GetWindowRect(root, &rr);
        shot = e->widget->grab(QRect(r.left - rr.left, r.top - rr.top, r.right - r.left, r.bottom - r.top))
                   .toImage();
    } else {
        shot = screen->grabWindow(0, r.left, r.top, r.right - r.left, r.bottom - r.top).toImage();
    }
    shot = shot.convertToFormat(QImage::Format_ARGB32);
    WindowPicture p(shot.width(), shot.height());
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            p.m_argb[static_cast<size_t>(y) * p.m_width + x] = shot.pixel(x, y) | 0xFF000000u;
    SaveForPeople(p, "screenshot");
    return p;
}

void MouseDown(POINT screen, int button)
{
    g_pressed = QWidget::mouseGrabber() ? QWidget::mouseGrabber() : WidgetAt(screen);
    g_buttons |= ButtonOf(button);
    SendMouse(QEvent::MouseButtonPress, screen, ButtonOf(button));
    ::PumpUntilIdle();
}

void MouseUp(POINT screen, int button)
{
    g_buttons &= ~ButtonOf(button);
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

void KeyRelease(int qtKey, const std::string& text, int modifiers)
{
    SendKey(QEvent::KeyRelease, qtKey, text, modifiers);
}

void CloseFromSystem(HWND hwnd)
{
    const auto e = Layer().Entry(hwnd);
    if (!e || !e->widget) return;
    QCloseEvent event;
    QApplication::sendEvent(e->widget, &event);
    ::PumpUntilIdle();
}

} // namespace qxtest
