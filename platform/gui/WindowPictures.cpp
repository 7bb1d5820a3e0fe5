// Pictures of windows: the retained surfaces composed, or the screen's own grab.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QWindow>

#include "platform/gui/WindowLayer_p.h"
#include "platform/gui/WindowPictures.h"
#include "platform/gui/WindowPictures_p.h"
#include "platform/gui/Windows_p.h"

void QxComposeWindow(QImage& out, HWND hwnd, QPoint at)
{
    using qxwin::Layer;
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
        QxComposeWindow(out, *it, at + QPoint(cr.left - wr.left, cr.top - wr.top));
    }
}

QImage QxWindowImage(HWND hwnd)
{
    RECT r{};
    if (!QxIsVisibleWindow(hwnd) || !GetWindowRect(hwnd, &r)) return {};
    QImage out(r.right - r.left, r.bottom - r.top, QImage::Format_ARGB32);
    out.fill(0u);
    QxComposeWindow(out, hwnd, QPoint(0, 0));
    return out;
}

QImage QxScreenImage(HWND hwnd)
{
    RECT r{};
    if (!QxIsVisibleWindow(hwnd) || !GetWindowRect(hwnd, &r)) return {};
    ::PumpUntilIdle();
    const auto e = qxwin::Layer().Entry(GetAncestor(hwnd, GA_ROOT));
    if (e && e->widget) {
        // A real display shows the window once its server has exposed it.
        QElapsedTimer waited;
        waited.start();
        while (e->widget->windowHandle() && !e->widget->windowHandle()->isExposed() &&
               waited.elapsed() < 3000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        e->widget->repaint();
        QCoreApplication::processEvents();
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return {};
    if (screen->devicePixelRatio() != 1 && qxwin::GuiLayer::IsOffscreen() && e && e->widget) {
        // Above ratio 1 the offscreen screen's grab mixes logical and device pixels; the top-level
        // widget renders what it shows itself, at the screen's ratio.
        RECT rr{};
        GetWindowRect(GetAncestor(hwnd, GA_ROOT), &rr);
        return e->widget->grab(QRect(r.left - rr.left, r.top - rr.top, r.right - r.left, r.bottom - r.top))
            .toImage()
            .convertToFormat(QImage::Format_ARGB32);
    }
    return screen->grabWindow(0, r.left, r.top, r.right - r.left, r.bottom - r.top)
        .toImage()
        .convertToFormat(QImage::Format_ARGB32);
}

BOOL QxWriteWindowPng(HWND hwnd, LPCSTR path, BOOL fromScreen)
{
    if (!path) return FALSE;
    const QImage image = fromScreen ? QxScreenImage(hwnd) : QxWindowImage(hwnd);
    return !image.isNull() && image.save(QString::fromUtf8(path), "PNG") ? TRUE : FALSE;
}
