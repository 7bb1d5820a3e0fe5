// The window layer on Qt: each visible window gets a frameless widget that shows its retained
// surface, an update region, the default non-client layout, hit test and paint, and Qt's input
// turned into window messages. The GUI thread's queue is pumped by Qt's event loop.
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QBitmap>
#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QSessionManager>
#include <QThread>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <strings.h>

#include <atomic>
#include <unordered_map>

#include "platform/core/Wnd.h"
#include "platform/core/WndLayer.h"
#include "platform/gui/Accessibility_p.h"
#include "platform/gui/CommonControls.h"
#include "platform/gui/CommonDialogs.h"
#include "platform/gui/DC.h"
#include "platform/gui/Dialogs_p.h"
#include "platform/gui/FrameworkLoop_p.h"
#include "platform/gui/Gdi_p.h"
#include "platform/gui/ImageList.h"
#include "platform/gui/Menus.h"
#include "platform/gui/SystemMetrics.h"
#include "platform/gui/WindowLayer_p.h"
#include "platform/gui/Windows.h"
#include "platform/gui/Windows_p.h"

using namespace qxgdi;

namespace qxwin {

namespace {

LONG Width(const RECT& r)
{
    return r.right - r.left;
}
LONG Height(const RECT& r)
{
    return r.bottom - r.top;
}

QRect ToQRect(const RECT& r)
{
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

DWORD StyleOf(HWND hwnd)
{
    return static_cast<DWORD>(GetWindowLongPtr(hwnd, GWL_STYLE));
}
DWORD ExStyleOf(HWND hwnd)
{
    return static_cast<DWORD>(GetWindowLongPtr(hwnd, GWL_EXSTYLE));
}

UINT ClassStyleOf(HWND hwnd)
{
    char name[256];
    WNDCLASSEX wc{};
    if (!GetClassName(hwnd, name, sizeof name) || !GetClassInfoEx(nullptr, name, &wc)) return 0;
    return wc.style;
}

HBRUSH ClassBrushOf(HWND hwnd)
{
    char name[256];
    WNDCLASSEX wc{};
    if (!GetClassName(hwnd, name, sizeof name) || !GetClassInfoEx(nullptr, name, &wc)) return nullptr;
    const auto value = reinterpret_cast<uintptr_t>(wc.hbrBackground);
    // (HBRUSH)(COLOR_x + 1) names a system colour.
    if (value > 0 && value <= QX_SYSCOLOR_COUNT) return GetSysColorBrush(static_cast<int>(value - 1));
    return wc.hbrBackground;
}

bool HasMenuBand(HWND hwnd)
{
    const DWORD style = StyleOf(hwnd);
    return !(style & WS_CHILD) && GetWindowLongPtr(hwnd, GWLP_ID) != 0;
}

// The top-level windows, topmost first.
std::vector<HWND> TopLevelWindows()
{
    std::vector<HWND> top;
    EnumWindows(
        [](HWND h, LPARAM p) {
            reinterpret_cast<std::vector<HWND>*>(p)->push_back(h);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&top));
    return top;
}

constexpr QEvent::Type kPumpEvent = static_cast<QEvent::Type>(QEvent::User + 0x5158);

} // namespace

// ---- the widget ---------------------------------------------------------------------------------------

namespace {

// An owned top-level window is a dialog to the desktop: only then does it hear of the owner Qt
// names as its transient parent (X's WM_TRANSIENT_FOR), which keeps it with the owner and above it.
// A tip is no window of the desktop's: it takes no keyboard and the window manager leaves it alone,
// where it is put, above the rest.
Qt::WindowFlags WidgetFlags(HWND hwnd, bool child)
{
    if (child) return Qt::Widget;
    char cls[64] = {};
    GetClassName(hwnd, cls, sizeof cls);
    if (strcasecmp(cls, TOOLTIPS_CLASS) == 0) return Qt::ToolTip | Qt::FramelessWindowHint;
    return (GetWindow(hwnd, GW_OWNER) ? Qt::Dialog : Qt::Window) | Qt::FramelessWindowHint;
}

} // namespace

HwndWidget::HwndWidget(HWND hwnd, QWidget* parent)
    : QWidget(parent, WidgetFlags(hwnd, parent != nullptr)), m_hwnd(hwnd)
{
    setMouseTracking(true);
    setFocusPolicy(parent ? Qt::NoFocus : Qt::StrongFocus);
    // A top-level window has the keyboard for all its windows, so also the input method's text.
    if (!parent) setAttribute(Qt::WA_InputMethodEnabled);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    if (!(ExStyleOf(hwnd) & WS_EX_TRANSPARENT)) setAttribute(Qt::WA_OpaquePaintEvent);
}

void HwndWidget::paintEvent(QPaintEvent*)
{
    const auto surface = QxWindowSurface(m_hwnd);
    if (!surface) return;
    const bool transparent = (ExStyleOf(m_hwnd) & WS_EX_TRANSPARENT) != 0;
    const QImage image = Layer().ShownImage(m_hwnd, QxSurfaceImage(*surface, transparent));
    QPainter painter(this);
    // At a device pixel ratio above 1 the surface is scaled up, as for a program unaware of scaling.
    const qreal ratio = devicePixelRatioF();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, ratio != qRound(ratio));
    painter.drawImage(QRect(0, 0, image.width(), image.height()), image);
}

void HwndWidget::mousePressEvent(QMouseEvent* e)
{
    Layer().Mouse(m_hwnd, *e, MouseKind::Down);
}
void HwndWidget::mouseReleaseEvent(QMouseEvent* e)
{
    Layer().Mouse(m_hwnd, *e, MouseKind::Up);
}
void HwndWidget::mouseDoubleClickEvent(QMouseEvent* e)
{
    Layer().Mouse(m_hwnd, *e, MouseKind::Double);
}
void HwndWidget::mouseMoveEvent(QMouseEvent* e)
{
    Layer().Mouse(m_hwnd, *e, MouseKind::Move);
}
void HwndWidget::wheelEvent(QWheelEvent* e)
{
    Layer().Wheel(m_hwnd, *e);
}
namespace {

// Keys the desktop gave another of our windows than the active one (a disabled owner just
// clicked, before the keyboard is back with its modal window): the Qt control that has the
// active window's keyboard takes them, as it would have.
QWidget* ActiveQtControl(HWND receiver)
{
    const HWND active = GetActiveWindow();
    if (!active || active == receiver) return nullptr;
    const auto e = Layer().Entry(active);
    QWidget* inner = e && e->widget ? e->widget->focusWidget() : nullptr;
    return inner && inner != e->widget && !dynamic_cast<HwndWidget*>(inner) ? inner : nullptr;
}

} // namespace

void HwndWidget::keyPressEvent(QKeyEvent* e)
{
    if (QWidget* to = isWindow() ? ActiveQtControl(m_hwnd) : nullptr) {
        QApplication::sendEvent(to, e);
        return;
    }
    Layer().Key(*e, true);
}
void HwndWidget::keyReleaseEvent(QKeyEvent* e)
{
    if (QWidget* to = isWindow() ? ActiveQtControl(m_hwnd) : nullptr) {
        QApplication::sendEvent(to, e);
        return;
    }
    Layer().Key(*e, false);
}
void HwndWidget::leaveEvent(QEvent*)
{
    Layer().Left(m_hwnd);
}

void HwndWidget::moveEvent(QMoveEvent* e)
{
    if (isWindow()) Layer().WidgetGeometryReported(m_hwnd, QRect(e->pos(), size()));
}
void HwndWidget::resizeEvent(QResizeEvent* e)
{
    if (isWindow()) Layer().WidgetGeometryReported(m_hwnd, QRect(pos(), e->size()));
}
void HwndWidget::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::WindowStateChange && isWindow()) Layer().WidgetStateReported(m_hwnd);
    if (e->type() == QEvent::ActivationChange && isWindow() && isActiveWindow())
        Layer().WidgetActivated(m_hwnd);
}

bool HwndWidget::focusNextPrevChild(bool)
{
    return false; // Tab is a key like any other: the window and its dialog rules decide.
}

void HwndWidget::closeEvent(QCloseEvent* e)
{
    // Qt closes nothing itself: the window hears WM_CLOSE and decides. The desktop asked (Alt+F4
    // taken by the window manager, say): the Alt still held is no menu key for what opens now.
    e->ignore();
    Layer().KeyboardMoved();
    SendMessage(m_hwnd, WM_CLOSE, 0, 0);
}

void HwndWidget::inputMethodEvent(QInputMethodEvent* e)
{
    if (!e->commitString().isEmpty()) Layer().Committed(e->commitString());
    e->accept();
}

QVariant HwndWidget::inputMethodQuery(Qt::InputMethodQuery query) const
{
    switch (query) {
    case Qt::ImEnabled: return true;
    case Qt::ImCursorRectangle: {
        // A composition window belongs by the window that has the focus.
        RECT r{};
        const HWND focus = GetFocus();
        if (!focus || !GetWindowRect(focus, &r)) return QRect();
        return QRect(mapFromGlobal(QPoint(r.left, r.top)), QSize(1, r.bottom - r.top));
    }
    default: return QWidget::inputMethodQuery(query);
    }
}

// ---- the queue pump -------------------------------------------------------------------------------------

class QueuePump : public QObject {
public:
    explicit QueuePump(GuiLayer& layer) : m_layer(layer)
    {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { m_layer.Drain(); });
    }
    bool event(QEvent* e) override
    {
        if (e->type() != kPumpEvent) return QObject::event(e);
        m_layer.Drain();
        return true;
    }
    QTimer m_timer;

private:
    GuiLayer& m_layer;
};

// ---- the layer --------------------------------------------------------------------------------------------

GuiLayer& Layer()
{
    static GuiLayer* layer = new GuiLayer; // lives as long as windows may
    return *layer;
}

std::shared_ptr<WindowEntry> GuiLayer::Entry(HWND hwnd)
{
    std::lock_guard lk(m_mu);
    const auto it = m_entries.find(hwnd);
    return it == m_entries.end() ? nullptr : it->second;
}

bool GuiLayer::MakesVisibleWindows()
{
    return m_guiThread != 0 && QxCurrentThreadId() == m_guiThread;
}

void GuiLayer::Install()
{
    m_guiThread = QxCurrentThreadId();
    m_pointerAtNote = QCursor::pos();
    if (!m_pump) m_pump = new QueuePump(*this);
    QxSetQueueWakeHook(&GuiLayer::Wake, this);
    QxSetPumpHook(&QxPumpGuiUntilIdle);
    QxSetWindowLayer(this);
    QxSetTopLevelWindowSource(&TopLevelWindows);
    RegisterScrollBarClass();
    QxSetGuiThread();
    FollowScreens();
    static bool watching = false;
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()); app && !watching) {
        watching = true;
        const auto watch = [this](QScreen* screen) {
            QObject::connect(screen, &QScreen::geometryChanged, m_pump, [this] { FollowScreens(); });
            QObject::connect(screen, &QScreen::availableGeometryChanged, m_pump, [this] { FollowScreens(); });
        };
        for (QScreen* screen : QGuiApplication::screens())
            watch(screen);
        QObject::connect(app, &QGuiApplication::screenAdded, m_pump, [this, watch](QScreen* screen) {
            watch(screen);
            FollowScreens();
        });
        QObject::connect(app, &QGuiApplication::primaryScreenChanged, m_pump, [this] { FollowScreens(); });
    }
}

void GuiLayer::Wake(void* context)
{
    auto* self = static_cast<GuiLayer*>(context);
    if (!self->m_pump || self->m_wakePosted.exchange(true)) return;
    QCoreApplication::postEvent(self->m_pump, new QEvent(kPumpEvent));
}

int GuiLayer::Drain()
{
    m_wakePosted.store(false);
    ++m_drainDepth;
    int n = 0;
    MSG m;
    // A window that never validates would be painted for ever; a pass ends after this many.
    for (int guard = 0; guard < 4096 && PeekMessage(&m, nullptr, 0, 0, PM_REMOVE); ++guard) {
        if (m.message == WM_QUIT) {
            QCoreApplication::exit(static_cast<int>(m.wParam));
            break;
        }
        if (!QxMenuPreTranslate(&m) && !QxOleControlPreTranslate(&m) && !AfxPreTranslateMessage(&m) &&
            !QxDialogPreTranslate(&m)) {
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
        QxNoteDispatchedMessage(m);
        ++n;
    }
    FlushShown();
    // Idle: the temporary objects handed out while handling messages go, unless a handler that
    // may still hold them is running a nested loop.
    if (--m_drainDepth == 0 && !InSendMessage()) {
        CWnd::DeleteTempMap();
        CDC::DeleteTempMap();
        CGdiObject::DeleteTempMap();
    }
    const DWORD delay = QxNextTimerDelay();
    if (m_pump) {
        if (delay == INFINITE)
            m_pump->m_timer.stop();
        else
            m_pump->m_timer.start(static_cast<int>(std::min<DWORD>(delay, 0x7FFFFFFF)));
    }
    return n;
}

void GuiLayer::Created(HWND hwnd)
{
    auto e = std::make_shared<WindowEntry>();
    e->hwnd = hwnd;
    RECT r{};
    GetWindowRect(hwnd, &r);
    e->surface = std::make_shared<CRetainedSurface>(Width(r), Height(r));
    e->transparent = (ExStyleOf(hwnd) & WS_EX_TRANSPARENT) != 0;
    if (e->transparent) e->surface->MarkTransparent(RECT{0, 0, Width(r), Height(r)});
    QWidget* parentWidget = nullptr;
    if (StyleOf(hwnd) & WS_CHILD)
        if (const auto p = Entry(GetAncestor(hwnd, GA_PARENT))) parentWidget = p->widget;
    e->widget = new HwndWidget(hwnd, parentWidget);
    QxBindWindowSurface(hwnd, e->surface);
    {
        std::lock_guard lk(m_mu);
        m_entries[hwnd] = e;
    }
    Placed(hwnd, SWP_NOZORDER | SWP_NOACTIVATE);
}

void GuiLayer::Destroyed(HWND hwnd)
{
    std::shared_ptr<WindowEntry> e;
    {
        std::lock_guard lk(m_mu);
        const auto it = m_entries.find(hwnd);
        if (it == m_entries.end()) return;
        e = it->second;
        m_entries.erase(it);
    }
    QxBindWindowSurface(hwnd, nullptr);
    QxAccessibleDestroyed(hwnd);
    if (e->systemMenu) DestroyMenu(e->systemMenu);
    m_closeGreyed.erase(hwnd);
    m_wmMaximised.erase(hwnd);
    if (m_lastMouse == hwnd) m_lastMouse = nullptr;
    if (m_sizeMove.hwnd == hwnd) m_sizeMove = {};
    if (m_scrollTrack.hwnd == hwnd) m_scrollTrack = {};
    if (m_pressed == hwnd) m_pressed = nullptr;
    if (m_captureWidget == e->widget) m_captureWidget = nullptr;
    if (QWidget* w = e->widget) {
        // deleteLater does not run inside a nested loop: the widget goes out of sight at once.
        // Child windows' widgets belong to their own entries and are let go; hosted Qt content
        // (an edit's line, a file dialog and its folder watcher) goes with the window.
        e->widget = nullptr;
        w->hide();
        for (QObject* child : w->children())
            if (auto* cw = dynamic_cast<HwndWidget*>(child)) cw->setParent(nullptr);
        w->deleteLater();
    }
}

void GuiLayer::Reparented(HWND hwnd)
{
    const auto e = Entry(hwnd);
    if (!e || !e->widget) return;
    QWidget* parentWidget = nullptr;
    if (StyleOf(hwnd) & WS_CHILD)
        if (const auto p = Entry(GetAncestor(hwnd, GA_PARENT))) parentWidget = p->widget;
    // setParent hides the widget; Placed shows it again where the record says.
    e->widget->setParent(parentWidget, WidgetFlags(hwnd, parentWidget != nullptr));
    e->widget->setFocusPolicy(parentWidget ? Qt::NoFocus : Qt::StrongFocus);
    Placed(hwnd, SWP_NOACTIVATE);
}

QRect GuiLayer::WidgetGeometry(HWND hwnd) const
{
    RECT r{};
    GetWindowRect(hwnd, &r);
    if (!(StyleOf(hwnd) & WS_CHILD)) return ToQRect(r);
    // A child widget sits in its parent's widget, which covers the parent's whole window.
    const HWND parent = GetAncestor(hwnd, GA_PARENT);
    RECT pr{};
    GetWindowRect(parent, &pr);
    return QRect(r.left - pr.left, r.top - pr.top, Width(r), Height(r));
}

namespace {

// Maximised by the window manager (Qt hears of that state only from it), and maximised here.
bool ManagerMaximised(HWND hwnd, const QWidget* w)
{
    return (StyleOf(hwnd) & WS_MAXIMIZE) && w->isWindow() && (w->windowState() & Qt::WindowMaximized);
}

} // namespace

void GuiLayer::Placed(HWND hwnd, UINT flags)
{
    const auto e = Entry(hwnd);
    if (!e || !e->widget) return;
    QxAccessibleChanged(hwnd);
    FollowTransparency(*e);
    RECT r{};
    GetWindowRect(hwnd, &r);
    const bool sized = e->surface->Width() != Width(r) || e->surface->Height() != Height(r);
    if (sized) {
        e->surface->Resize(Width(r), Height(r));
        if (e->transparent) e->surface->MarkTransparent(RECT{0, 0, Width(r), Height(r)});
    }
    if (sized || (flags & SWP_FRAMECHANGED)) {
        Redraw(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
        // Children keep their places relative to the client area, which may have moved.
        std::vector<HWND> children;
        for (HWND c = GetWindow(hwnd, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
            children.push_back(c);
        for (HWND c : children)
            if (const auto ce = Entry(c); ce && ce->widget) ce->widget->setGeometry(WidgetGeometry(c));
    }
    QWidget* w = e->widget;
    const DWORD style = StyleOf(hwnd);
    const bool child = (style & WS_CHILD) != 0;
    const QRect geometry = WidgetGeometry(hwnd);
    if (!child) {
        // A window the manager maximised and we then restore or move must be its own size again.
        if (!(style & WS_MAXIMIZE) && (w->windowState() & Qt::WindowMaximized))
            w->setWindowState(w->windowState() & ~Qt::WindowMaximized);
        if (w->geometry() != geometry && !ManagerMaximised(hwnd, w)) {
            constexpr size_t kAskedKept = 16;
            if (e->asked.size() >= kAskedKept) e->asked.erase(e->asked.begin());
            e->asked.push_back(geometry);
        }
    }
    // A window the manager maximised has the place the manager gives it, and reports it: setting a
    // geometry of our own would make Qt forget the maximised state without a word, so that the
    // manager's restore later goes unheard and the window stays maximised here.
    if (child || !ManagerMaximised(hwnd, w)) {
        // Qt reports our own request back at once; that is no move by the window system.
        const auto placing = std::exchange(m_placing, hwnd);
        w->setGeometry(geometry);
        m_placing = placing;
    }
    if (sized) FollowColourKey(*e);
    const bool shown = (style & WS_VISIBLE) && (child || !(style & WS_MINIMIZE));
    if (!(flags & SWP_NOZORDER)) Restack(hwnd);
    if (!child) FollowTopLevel(hwnd, w);
    // Qt shows every child not explicitly hidden along with its parent, and isVisible() is false for
    // all children of a hidden parent: a child's own show state is what must follow the record.
    const bool settled = !child || w->testAttribute(Qt::WA_WState_ExplicitShowHide);
    const bool widgetShown = child ? !w->isHidden() : w->isVisible();
    if (shown && !widgetShown && !child) {
        // A window being shown gets its frame painted at once, so the first picture the desktop
        // shows has its frame and caption; a frame that paints only while visible painted nothing
        // before.
        {
            std::lock_guard lk(e->mu);
            e->frame = false;
        }
        SendMessage(hwnd, WM_NCPAINT, 1, 0);
    }
    if (!settled || shown != widgetShown) {
        w->setVisible(shown);
        // The window our record made active before Qt could show it gets the keyboard now.
        if (!child && shown && GetActiveWindow() == hwnd) FollowActive(hwnd);
    }
    if (!child && shown) FollowTopLevel(hwnd, w);
    w->update();
}

namespace {

// Qt reads "[*]" in a title as the place of the modified mark; a caption means it literally.
QString TitleOf(const char* caption)
{
    QString title = QString::fromUtf8(caption ? caption : "");
    title.replace(QLatin1String("[*]"), QLatin1String("[*][*]"));
    return title;
}

// Whether a top-level window or one of its owners is always on top: what a topmost window owns
// must stay above it.
bool TopmostOrOwnedByTopmost(HWND hwnd)
{
    int depth = 0;
    for (HWND h = hwnd; h && depth < 64; h = GetWindow(h, GW_OWNER), ++depth)
        if (ExStyleOf(h) & WS_EX_TOPMOST) return true;
    return false;
}

} // namespace

void GuiLayer::FollowTopLevel(HWND hwnd, QWidget* w, bool followingOwner)
{
    if (!w->windowHandle()) w->winId(); // the native window, so the desktop can be told about it
    QWindow* window = w->windowHandle();
    if (!window) return;
    // The owner's native window, made now if need be: the desktop keeps an owned window (a dialog, a
    // message box) with its owner and above it.
    QWindow* transientFor = nullptr;
    if (const HWND owner = GetWindow(hwnd, GW_OWNER))
        if (const auto oe = Entry(owner); oe && oe->widget && oe->widget->isWindow()) {
            if (!oe->widget->windowHandle()) oe->widget->winId();
            transientFor = oe->widget->windowHandle();
        }
    if (window->transientParent() != transientFor) window->setTransientParent(transientFor);
    // setWindowFlags would hide the window; the handle's flag changes it in place.
    const bool topmost = TopmostOrOwnedByTopmost(hwnd);
    if (window->flags().testFlag(Qt::WindowStaysOnTopHint) != topmost)
        window->setFlag(Qt::WindowStaysOnTopHint, topmost);
    // What this window owns follows it in and out of the topmost band.
    if (!followingOwner)
        for (HWND h : TopLevelWindows())
            if (h != hwnd && GetWindow(h, GW_OWNER) == hwnd)
                if (const auto oe = Entry(h); oe && oe->widget && oe->widget->windowHandle())
                    FollowTopLevel(h, oe->widget, true);
    if (const auto e = Entry(hwnd); e && e->desktopTitle) {
        const QString title = TitleOf(e->desktopTitle->c_str());
        if (w->windowTitle() != title) w->setWindowTitle(title);
        return;
    }
    char caption[512];
    const int n = InternalGetWindowText(hwnd, caption, sizeof caption);
    const QString title = TitleOf(n > 0 ? caption : "");
    if (w->windowTitle() != title) w->setWindowTitle(title);
}

void GuiLayer::SetDesktopTitle(HWND hwnd, const char* title)
{
    const auto e = Entry(hwnd);
    if (!e) return;
    if (title)
        e->desktopTitle = title;
    else
        e->desktopTitle.reset();
    if (e->widget && e->widget->isWindow()) FollowTopLevel(hwnd, e->widget);
}

void GuiLayer::WidgetGeometryReported(HWND hwnd, const QRect& reported)
{
    const auto e = Entry(hwnd);
    if (!e || !e->widget || !e->widget->isWindow()) return;
    QWidget* w = e->widget;
    if (m_placing == hwnd || !w->isVisible() || w->isMinimized() || IsIconic(hwnd)) return;
    RECT r{};
    GetWindowRect(hwnd, &r);
    if (reported == ToQRect(r)) {
        e->asked.clear();
        return;
    }
    // A late report of a place we asked for before the latest one.
    if (const auto it = std::find(e->asked.begin(), e->asked.end(), reported); it != e->asked.end()) {
        e->asked.erase(e->asked.begin(), it); // it may be reported again, as a move and as a resize
        return;
    }
    // The window manager moved or sized the window: the record, hit-testing and the stored
    // placement follow, and the window hears WM_WINDOWPOSCHANGED, WM_MOVE and WM_SIZE.
    e->asked.clear();
    SetWindowPos(hwnd, nullptr, reported.x(), reported.y(), reported.width(), reported.height(),
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void GuiLayer::WidgetStateReported(HWND hwnd)
{
    const auto e = Entry(hwnd);
    if (!e || !e->widget || !e->widget->isWindow() || !e->widget->isVisible()) return;
    const Qt::WindowStates state = e->widget->windowState();
    // Minimising by the desktop is left to it: the window stays mapped to be restored from there.
    if (state & Qt::WindowMinimized) return;
    const bool zoomed = IsZoomed(hwnd) != FALSE;
    if ((state & Qt::WindowMaximized) && !zoomed)
        ShowWindow(hwnd, SW_SHOWMAXIMIZED);
    else if (!(state & (Qt::WindowMaximized | Qt::WindowFullScreen)) && zoomed && m_wmMaximised.count(hwnd))
        ShowWindow(hwnd, SW_RESTORE);
    if (state & Qt::WindowMaximized)
        m_wmMaximised.insert(hwnd);
    else
        m_wmMaximised.erase(hwnd);
}

void GuiLayer::FollowScreens()
{
    if (IsOffscreen()) return;
    QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary) return;
    const QRect screen = primary->geometry(), work = primary->availableGeometry();
    const QRect desktop = primary->virtualGeometry();
    RECT before{};
    SystemParametersInfo(SPI_GETWORKAREA, 0, &before, 0);
    const RECT area{work.x(), work.y(), work.x() + work.width(), work.y() + work.height()};
    const int frame = GetSystemMetrics(SM_CXSIZEFRAME);
    const std::pair<int, int> metrics[] = {
        {SM_CXSCREEN, screen.width()},
        {SM_CYSCREEN, screen.height()},
        {SM_CXFULLSCREEN, work.width()},
        {SM_CYFULLSCREEN, work.height() - GetSystemMetrics(SM_CYCAPTION)},
        {SM_CXMAXIMIZED, work.width() + 2 * frame},
        {SM_CYMAXIMIZED, work.height() + 2 * frame},
        {SM_XVIRTUALSCREEN, desktop.x()},
        {SM_YVIRTUALSCREEN, desktop.y()},
        {SM_CXVIRTUALSCREEN, desktop.width()},
        {SM_CYVIRTUALSCREEN, desktop.height()},
        {SM_CMONITORS, static_cast<int>(QGuiApplication::screens().size())},
    };
    for (const auto& [index, value] : metrics)
        QxSetSystemMetric(index, value);
    QxSetWorkArea(area);
    if (before.left == area.left && before.top == area.top && before.right == area.right &&
        before.bottom == area.bottom)
        return;
    // Maximised windows fill the new work area, as they fill it when maximised.
    for (HWND h : TopLevelWindows())
        if (IsZoomed(h) && !IsIconic(h))
            SetWindowPos(h, nullptr, area.left, area.top, area.right - area.left, area.bottom - area.top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
}

void GuiLayer::Restack(HWND hwnd)
{
    const HWND parent = (StyleOf(hwnd) & WS_CHILD) ? GetAncestor(hwnd, GA_PARENT) : nullptr;
    std::vector<HWND> order; // topmost first
    for (HWND c = parent ? GetWindow(parent, GW_CHILD) : GetTopWindow(nullptr); c;
         c = GetWindow(c, GW_HWNDNEXT))
        order.push_back(c);
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        if (const auto e = Entry(*it); e && e->widget && (parent || e->widget->isVisible()))
            e->widget->raise();
}

bool GuiLayer::UpdateBounds(HWND hwnd, RECT* rect)
{
    const auto e = Entry(hwnd);
    if (!e) return false;
    const QRect client = QxClientAreaInWindow(hwnd);
    std::lock_guard lk(e->mu);
    const QRect b = (e->update & client).boundingRect().translated(-client.topLeft());
    if (b.isEmpty()) return false;
    if (rect) *rect = RECT{b.left(), b.top(), b.right() + 1, b.bottom() + 1};
    return true;
}

BOOL GuiLayer::Redraw(HWND hwnd, const RECT* rect, HRGN region, UINT flags)
{
    const auto e = Entry(hwnd);
    if (!e) return FALSE;
    // What a window repaints may be a state it shows (a check, a selection, a new text).
    QxAccessibleChanged(hwnd);
    const QRect client = QxClientAreaInWindow(hwnd);
    QRegion area(client);
    if (region) {
        const auto r = FindObject(region, OBJ_REGION);
        if (!r) return FALSE;
        area = r->region.translated(client.topLeft());
    } else if (rect) {
        area = QRegion(ToQRect(*rect).translated(client.topLeft()));
    }
    bool pending = false;
    {
        std::lock_guard lk(e->mu);
        if (flags & RDW_INVALIDATE) {
            e->update |= area & QRegion(client);
            if (flags & RDW_ERASE) e->erase = true;
            if (flags & RDW_FRAME) e->frame = true;
        }
        if (flags & RDW_VALIDATE) {
            e->update -= area;
            if (flags & RDW_NOFRAME) e->frame = false;
            if (e->update.isEmpty()) e->erase = false;
        }
        if (flags & RDW_INTERNALPAINT) e->internal = true;
        if (flags & RDW_NOINTERNALPAINT) e->internal = false;
        pending = !e->update.isEmpty() || e->frame || e->internal;
    }
    QxSetPaintPending(hwnd, pending ? TRUE : FALSE);
    if (flags & RDW_ALLCHILDREN) {
        std::vector<HWND> children;
        for (HWND c = GetWindow(hwnd, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
            children.push_back(c);
        for (HWND c : children)
            Redraw(c, nullptr, nullptr, flags & ~(RDW_UPDATENOW | RDW_ERASENOW));
    }
    return TRUE;
}

HDC GuiLayer::BeginPaint(HWND hwnd, PAINTSTRUCT* ps)
{
    const auto e = Entry(hwnd);
    if (!e || !ps) return nullptr;
    bool frame = false;
    {
        std::lock_guard lk(e->mu);
        frame = std::exchange(e->frame, false);
    }
    if (frame) SendMessage(hwnd, WM_NCPAINT, 1, 0);
    const QRect client = QxClientAreaInWindow(hwnd);
    QRegion area;
    bool erase = false;
    {
        std::lock_guard lk(e->mu);
        area = e->update & QRegion(client);
        erase = std::exchange(e->erase, false);
        e->update = QRegion();
        e->internal = false;
    }
    QxSetPaintPending(hwnd, FALSE);
    if (e->transparent)
        for (const QRect& r : area)
            e->surface->MarkTransparent(RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1});
    const HDC dc = QxCreateClientDC(hwnd, &area);
    *ps = PAINTSTRUCT{};
    ps->hdc = dc;
    const QRect b = area.boundingRect().translated(-client.topLeft());
    ps->rcPaint = b.isEmpty() ? RECT{} : RECT{b.left(), b.top(), b.right() + 1, b.bottom() + 1};
    ps->fErase = TRUE;
    if (erase) ps->fErase = SendMessage(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
    {
        std::lock_guard lk(e->mu);
        e->painted |= area;
    }
    return dc;
}

BOOL GuiLayer::EndPaint(HWND hwnd, const PAINTSTRUCT* ps)
{
    if (!ps || !ps->hdc) return FALSE;
    DeleteDC(ps->hdc);
    Shown(hwnd);
    return TRUE;
}

void GuiLayer::Shown(HWND hwnd)
{
    std::lock_guard lk(m_mu);
    m_changed.insert(hwnd);
}

void GuiLayer::DrawnOutsidePaint(HWND hwnd)
{
    Shown(hwnd);
    const bool inPass = QCoreApplication::instance() &&
                        QThread::currentThread() == QCoreApplication::instance()->thread() && m_drainDepth > 0;
    if (!inPass) Wake(this);
}

void GuiLayer::FlushShown()
{
    std::set<HWND> changed;
    {
        std::lock_guard lk(m_mu);
        changed.swap(m_changed);
    }
    for (HWND h : changed)
        if (const auto e = Entry(h); e && e->widget) {
            FollowColourKey(*e);
            e->widget->update();
        }
}

void GuiLayer::FollowTransparency(WindowEntry& e)
{
    const bool transparent = (ExStyleOf(e.hwnd) & WS_EX_TRANSPARENT) != 0;
    if (transparent == e.transparent) return;
    e.transparent = transparent;
    // An opaque widget's parent paints nothing under it: what it leaves unpainted would keep the
    // display's older pixels.
    if (e.widget) e.widget->setAttribute(Qt::WA_OpaquePaintEvent, !transparent);
    if (transparent) e.surface->MarkTransparent(RECT{0, 0, e.surface->Width(), e.surface->Height()});
    Redraw(e.hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
}

void GuiLayer::FollowColourKey(WindowEntry& e)
{
    if (!e.widget || !e.widget->isWindow() || IsOffscreen()) return;
    if (!(e.layered & LWA_COLORKEY)) {
        if (!e.widget->mask().isEmpty()) e.widget->clearMask();
        return;
    }
    // The shape is the whole window: a mask taken from an older, smaller surface would clip the
    // window to that size on the display, however much of it is painted.
    const QImage shown = ShownImage(e.hwnd, QxSurfaceImage(*e.surface, false));
    const QRegion shape(QBitmap::fromImage(shown.createAlphaMask()));
    if (shape != e.widget->mask()) e.widget->setMask(shape);
}

RECT GuiLayer::WorkArea()
{
    RECT r{};
    SystemParametersInfo(SPI_GETWORKAREA, 0, &r, 0);
    return r;
}

RECT GuiLayer::FrameInsets(DWORD style, DWORD exStyle, bool menu)
{
    int border = 0;
    if (style & WS_THICKFRAME)
        border = GetSystemMetrics(SM_CXSIZEFRAME);
    else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
        border = GetSystemMetrics(SM_CXFIXEDFRAME);
    else if (style & WS_BORDER)
        border = GetSystemMetrics(SM_CXBORDER);
    int edge = 0;
    if (exStyle & WS_EX_CLIENTEDGE) edge += GetSystemMetrics(SM_CXEDGE);
    if (exStyle & WS_EX_STATICEDGE) edge += GetSystemMetrics(SM_CXBORDER);
    int top = border + edge;
    if ((style & WS_CAPTION) == WS_CAPTION)
        top += GetSystemMetrics((exStyle & WS_EX_TOOLWINDOW) ? SM_CYSMCAPTION : SM_CYCAPTION);
    if (menu) top += std::max(GetSystemMetrics(SM_CYMENU), kMinMenuBand);
    return RECT{border + edge, top, border + edge, border + edge};
}

NonClientLayout GuiLayer::Layout(HWND hwnd)
{
    NonClientLayout l;
    RECT wr{};
    GetWindowRect(hwnd, &wr);
    l.window = QRect(0, 0, Width(wr), Height(wr));
    const DWORD style = StyleOf(hwnd), ex = ExStyleOf(hwnd);
    const bool menu = HasMenuBand(hwnd);
    const RECT in = FrameInsets(style, ex, menu);
    int border = 0;
    if (style & WS_THICKFRAME)
        border = GetSystemMetrics(SM_CXSIZEFRAME);
    else if ((style & WS_DLGFRAME) || (ex & WS_EX_DLGMODALFRAME))
        border = GetSystemMetrics(SM_CXFIXEDFRAME);
    else if (style & WS_BORDER)
        border = GetSystemMetrics(SM_CXBORDER);
    l.border = border;
    l.sizing = (style & WS_THICKFRAME) != 0;
    const int edge = in.left - border;
    int y = border;
    if ((style & WS_CAPTION) == WS_CAPTION) {
        const int h = GetSystemMetrics((ex & WS_EX_TOOLWINDOW) ? SM_CYSMCAPTION : SM_CYCAPTION);
        l.caption = QRect(border, y, l.window.width() - 2 * border, h);
        y += h;
        const int button = h - 4;
        int x = l.caption.right() - 1 - button;
        if (style & WS_SYSMENU) {
            l.close = QRect(x, l.caption.top() + 2, button, button);
            x -= button + 2;
            l.sysMenu = QRect(l.caption.left() + 2, l.caption.top() + 2, button, button);
            if (style & (WS_MAXIMIZEBOX | WS_MINIMIZEBOX)) {
                l.maxButton = QRect(x, l.caption.top() + 2, button, button);
                x -= button;
                l.minButton = QRect(x, l.caption.top() + 2, button, button);
            }
        }
    }
    if (menu) {
        const int h = std::max(GetSystemMetrics(SM_CYMENU), kMinMenuBand);
        l.menu = QRect(border, y, l.window.width() - 2 * border, h);
        y += h;
    }
    QRect inner(border + edge, y + edge, l.window.width() - 2 * (border + edge),
                l.window.height() - y - edge - border - edge);
    if (style & WS_VSCROLL) {
        const int w = GetSystemMetrics(SM_CXVSCROLL);
        l.vscroll = QRect(inner.right() + 1 - w, inner.top(), w, inner.height());
        inner.setRight(inner.right() - w);
    }
    if (style & WS_HSCROLL) {
        const int h = GetSystemMetrics(SM_CYHSCROLL);
        l.hscroll = QRect(inner.left(), inner.bottom() + 1 - h, inner.width(), h);
        inner.setBottom(inner.bottom() - h);
        if (!l.vscroll.isNull()) l.vscroll.setBottom(l.vscroll.bottom() - h);
    }
    l.client = inner.width() < 0 || inner.height() < 0 ? QRect(inner.topLeft(), QSize(0, 0)) : inner;
    return l;
}

LRESULT GuiLayer::HitTest(HWND hwnd, POINT screen)
{
    RECT wr{};
    GetWindowRect(hwnd, &wr);
    const QPoint p(screen.x - wr.left, screen.y - wr.top);
    const NonClientLayout l = Layout(hwnd);
    if (!l.window.contains(p)) return HTNOWHERE;
    if (l.client.contains(p)) return HTCLIENT;
    if (l.sizing && !IsZoomed(hwnd)) {
        const int corner = GetSystemMetrics(SM_CYCAPTION);
        const bool left = p.x() < l.border, right = p.x() >= l.window.width() - l.border;
        const bool top = p.y() < l.border, bottom = p.y() >= l.window.height() - l.border;
        const bool nearLeft = p.x() < corner, nearRight = p.x() >= l.window.width() - corner;
        const bool nearTop = p.y() < corner, nearBottom = p.y() >= l.window.height() - corner;
        if ((top && nearLeft) || (left && nearTop)) return HTTOPLEFT;
        if ((top && nearRight) || (right && nearTop)) return HTTOPRIGHT;
        if ((bottom && nearLeft) || (left && nearBottom)) return HTBOTTOMLEFT;
        if ((bottom && nearRight) || (right && nearBottom)) return HTBOTTOMRIGHT;
        if (left) return HTLEFT;
        if (right) return HTRIGHT;
        if (top) return HTTOP;
        if (bottom) return HTBOTTOM;
    }
    if (l.close.contains(p)) return HTCLOSE;
    if (l.maxButton.contains(p)) return HTMAXBUTTON;
    if (l.minButton.contains(p)) return HTMINBUTTON;
    if (l.sysMenu.contains(p)) return HTSYSMENU;
    if (l.caption.contains(p)) return HTCAPTION;
    if (l.menu.contains(p)) return HTMENU;
    if (l.vscroll.contains(p)) return HTVSCROLL;
    if (l.hscroll.contains(p)) return HTHSCROLL;
    return HTBORDER;
}

void GuiLayer::PaintFrame(HWND hwnd)
{
    const NonClientLayout l = Layout(hwnd);
    if (l.client == l.window) return;
    const HDC dc = GetWindowDC(hwnd);
    if (!dc) return;
    const DWORD ex = ExStyleOf(hwnd);
    const bool active = GetActiveWindow() == hwnd;
    auto fill = [&](const QRect& r, int color) {
        if (r.isEmpty()) return;
        const RECT rr{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
        FillRect(dc, &rr, GetSysColorBrush(color));
    };
    // The frame, then the caption with its buttons, the menu band and the client edge.
    QRegion frame = QRegion(l.window) - QRegion(l.client);
    for (const QRect& r : frame)
        fill(r, COLOR_BTNFACE);
    if (l.border > 0) {
        const RECT outer{0, 0, l.window.width(), l.window.height()};
        FrameRect(dc, &outer, GetSysColorBrush(active ? COLOR_ACTIVEBORDER : COLOR_WINDOWFRAME));
    }
    if (!l.caption.isNull()) {
        fill(l.caption, active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
        char title[256];
        const int n = GetWindowText(hwnd, title, sizeof title);
        if (n > 0) {
            RECT tr{l.caption.left() + 4 + (l.sysMenu.isNull() ? 0 : l.sysMenu.width() + 2), l.caption.top(),
                    (l.minButton.isNull() ? (l.close.isNull() ? l.caption.right() : l.close.left())
                                          : l.minButton.left()) -
                        2,
                    l.caption.bottom() + 1};
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
            DrawText(dc, title, n, &tr, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
        }
        for (const QRect& b : {l.close, l.maxButton, l.minButton}) {
            if (b.isNull()) continue;
            fill(b, COLOR_BTNFACE);
            const RECT br{b.left(), b.top(), b.right() + 1, b.bottom() + 1};
            FrameRect(dc, &br, GetSysColorBrush(COLOR_BTNSHADOW));
        }
        PaintCaptionGlyphs(dc, l, m_closeGreyed.count(hwnd) != 0, IsZoomed(hwnd) != FALSE);
        if (const HICON icon = l.sysMenu.isNull() ? nullptr : CaptionIcon(hwnd))
            DrawIconEx(dc, l.sysMenu.left(), l.sysMenu.top(), icon, l.sysMenu.width(), l.sysMenu.height(), 0,
                       nullptr, DI_NORMAL);
    }
    if (!l.menu.isNull()) {
        fill(l.menu, COLOR_MENU);
        QxPaintMenuBar(hwnd, dc, RECT{l.menu.left(), l.menu.top(), l.menu.right() + 1, l.menu.bottom() + 1});
    }
    if (ex & WS_EX_CLIENTEDGE) {
        const QRect edge = l.client.adjusted(-2, -2, 2, 2);
        const RECT er{edge.left(), edge.top(), edge.right() + 1, edge.bottom() + 1};
        FrameRect(dc, &er, GetSysColorBrush(COLOR_BTNSHADOW));
    }
    if (!l.vscroll.isNull()) PaintScrollBar(hwnd, dc, SB_VERT);
    if (!l.hscroll.isNull()) PaintScrollBar(hwnd, dc, SB_HORZ);
    if (!l.vscroll.isNull() && !l.hscroll.isNull())
        fill(QRect(l.vscroll.left(), l.hscroll.top(), l.vscroll.width(), l.hscroll.height()), COLOR_BTNFACE);
    ReleaseDC(hwnd, dc);
    Shown(hwnd);
}

HICON GuiLayer::CaptionIcon(HWND hwnd)
{
    // The window's own small icon, else its big one, else its class's.
    if (const auto e = Entry(hwnd); e && (e->iconSmall || e->iconBig))
        return e->iconSmall ? e->iconSmall : e->iconBig;
    char name[256];
    WNDCLASSEX wc{};
    if (!GetClassName(hwnd, name, sizeof name) || !GetClassInfoEx(nullptr, name, &wc)) return nullptr;
    return wc.hIconSm ? wc.hIconSm : wc.hIcon;
}

void GuiLayer::PaintCaptionGlyphs(HDC dc, const NonClientLayout& l, bool closeGreyed, bool zoomed)
{
    auto line = [&](int x0, int y0, int x1, int y1, int color) {
        const HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(color));
        const HGDIOBJ old = SelectObject(dc, pen);
        MoveToEx(dc, x0, y0, nullptr);
        LineTo(dc, x1, y1);
        SelectObject(dc, old);
        DeleteObject(pen);
    };
    const int inset = 4;
    if (!l.close.isNull()) {
        const QRect g = l.close.adjusted(inset, inset, -inset, -inset);
        const int color = closeGreyed ? COLOR_GRAYTEXT : COLOR_BTNTEXT;
        line(g.left(), g.top(), g.right() + 1, g.bottom() + 1, color);
        line(g.right(), g.top(), g.left() - 1, g.bottom() + 1, color);
    }
    if (!l.maxButton.isNull()) {
        const QRect g = l.maxButton.adjusted(inset, inset, -inset, -inset);
        const RECT r{g.left(), g.top() + (zoomed ? 2 : 0), g.right() + 1 - (zoomed ? 2 : 0), g.bottom() + 1};
        FrameRect(dc, &r, GetSysColorBrush(COLOR_BTNTEXT));
        line(r.left, r.top + 1, r.right, r.top + 1, COLOR_BTNTEXT);
    }
    if (!l.minButton.isNull()) {
        const QRect g = l.minButton.adjusted(inset, inset, -inset, -inset);
        line(g.left(), g.bottom(), g.right() + 1, g.bottom(), COLOR_BTNTEXT);
        line(g.left(), g.bottom() - 1, g.right() + 1, g.bottom() - 1, COLOR_BTNTEXT);
    }
}

bool GuiLayer::DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    *result = 0;
    if (message == WM_SETTEXT) QxAccessibleChanged(hwnd); // compared once the text is stored
    switch (message) {
    case WM_NCCALCSIZE: {
        RECT* r = reinterpret_cast<RECT*>(lParam); // rgrc[0] comes first in both forms
        if (!r) return true;
        const DWORD style = StyleOf(hwnd), ex = ExStyleOf(hwnd);
        const RECT in = FrameInsets(style, ex, HasMenuBand(hwnd));
        r->left += in.left;
        r->top += in.top;
        r->right -= in.right;
        r->bottom -= in.bottom;
        if (style & WS_VSCROLL) r->right -= GetSystemMetrics(SM_CXVSCROLL);
        if (style & WS_HSCROLL) r->bottom -= GetSystemMetrics(SM_CYHSCROLL);
        r->right = std::max(r->right, r->left);
        r->bottom = std::max(r->bottom, r->top);
        return true;
    }
    case WM_NCHITTEST:
        *result = HitTest(hwnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return true;
    case WM_NCPAINT: PaintFrame(hwnd); return true;
    case WM_NCACTIVATE:
        // The caption shows the new state only while the window can be seen.
        if (StyleOf(hwnd) & WS_VISIBLE) PaintFrame(hwnd);
        *result = TRUE;
        return true;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        if (BeginPaint(hwnd, &ps)) EndPaint(hwnd, &ps);
        return true;
    }
    case WM_ERASEBKGND: {
        HBRUSH brush = ClassBrushOf(hwnd);
        if (!brush) return true;
        RECT c{};
        GetClientRect(hwnd, &c);
        FillRect(reinterpret_cast<HDC>(wParam), &c, brush);
        *result = 1;
        return true;
    }
    case WM_SETCURSOR:
        // A child's parent may decide first; in the client area the class cursor is shown.
        if ((StyleOf(hwnd) & WS_CHILD)) {
            if (SendMessage(GetAncestor(hwnd, GA_PARENT), WM_SETCURSOR, wParam, lParam)) {
                *result = TRUE;
                return true;
            }
        }
        if (LOWORD(lParam) == HTCLIENT) {
            char name[256];
            WNDCLASSEX wc{};
            const bool known = GetClassName(hwnd, name, sizeof name) && GetClassInfoEx(nullptr, name, &wc);
            SetCursor(known && wc.hCursor ? wc.hCursor : LoadCursor(nullptr, IDC_ARROW));
        }
        return true;
    case WM_NCLBUTTONDOWN: NcButtonDown(hwnd, static_cast<int>(wParam), lParam); return true;
    case WM_NCLBUTTONDBLCLK:
        if (wParam == HTCAPTION && (StyleOf(hwnd) & WS_MAXIMIZEBOX))
            SendMessage(hwnd, WM_SYSCOMMAND, IsZoomed(hwnd) ? SC_RESTORE : SC_MAXIMIZE, lParam);
        if (wParam == HTSYSMENU) SendMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, lParam);
        return true;
    case WM_SYSCOMMAND: SysCommand(hwnd, wParam, lParam); return true;
    case WM_GETMINMAXINFO: {
        auto* mmi = reinterpret_cast<MINMAXINFO*>(lParam);
        if (!mmi) return true;
        const RECT work = WorkArea();
        mmi->ptMaxSize = POINT{Width(work), Height(work)};
        mmi->ptMaxPosition = POINT{work.left, work.top};
        mmi->ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
        // Like the desktop: as large as every screen together, and a frame more.
        mmi->ptMaxTrackSize =
            POINT{GetSystemMetrics(SM_CXVIRTUALSCREEN) + 2 * GetSystemMetrics(SM_CXSIZEFRAME),
                  GetSystemMetrics(SM_CYVIRTUALSCREEN) + 2 * GetSystemMetrics(SM_CYSIZEFRAME)};
        return true;
    }
    case WM_SETICON: {
        const auto e = Entry(hwnd);
        if (!e) return true;
        HICON& slot = wParam == ICON_SMALL ? e->iconSmall : e->iconBig;
        *result = reinterpret_cast<LRESULT>(std::exchange(slot, reinterpret_cast<HICON>(lParam)));
        if (StyleOf(hwnd) & WS_VISIBLE) Redraw(hwnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
        return true;
    }
    case WM_GETICON: {
        const auto e = Entry(hwnd);
        if (e) *result = reinterpret_cast<LRESULT>(wParam == ICON_BIG ? e->iconBig : e->iconSmall);
        return true;
    }
    case WM_SETTEXT:
        // The core keeps the text; the caption shows it at the next frame paint, and the desktop
        // (task bar, window list) names the window by it.
        if (!(StyleOf(hwnd) & WS_CHILD)) {
            Redraw(hwnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
            if (const auto e = Entry(hwnd); e && e->widget && !e->desktopTitle)
                e->widget->setWindowTitle(TitleOf(reinterpret_cast<const char*>(lParam)));
        }
        return false;
    case WM_RBUTTONUP: {
        // The right button asks for the window's context menu at the pointer.
        POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ClientToScreen(hwnd, &at);
        SendMessage(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(at.x, at.y));
        return true;
    }
    case WM_KEYUP:
        // The menu key asks for it from the keyboard: the point is (-1, -1).
        if (wParam == VK_APPS) SendMessage(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), -1);
        return true;
    case WM_CONTEXTMENU:
        // A child that shows no menu of its own leaves it to its parent.
        if (StyleOf(hwnd) & WS_CHILD) {
            if (const HWND parent = GetAncestor(hwnd, GA_PARENT))
                *result = SendMessage(parent, WM_CONTEXTMENU, wParam, lParam);
        }
        return true;
    case WM_SYSCHAR:
        // Alt with a character asks the top-level window's menus: Alt+Space is its system menu.
        SendMessage(GetAncestor(hwnd, GA_ROOT), WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(wParam));
        return true;
    case WM_SYSKEYDOWN:
        // Alt+F4 closes the top-level window, also from a control inside it that has the focus.
        if (wParam == VK_F4 && (GetKeyState(VK_MENU) & 0x8000))
            SendMessage(GetAncestor(hwnd, GA_ROOT), WM_SYSCOMMAND, SC_CLOSE, 0);
        return true;
    case WM_SYSKEYUP:
        // Alt released with no key between, or F10 (without Shift, which asks for a context menu):
        // the keyboard goes to the menu bar.
        if ((wParam == VK_MENU && TakeAltAlone()) || (wParam == VK_F10 && !(GetKeyState(VK_SHIFT) & 0x8000)))
            SendMessage(GetAncestor(hwnd, GA_ROOT), WM_SYSCOMMAND, SC_KEYMENU, 0);
        else if (wParam == VK_F10)
            SendMessage(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), -1);
        return true;
    default: return false;
    }
}

void GuiLayer::NcButtonDown(HWND hwnd, int hit, LPARAM lParam)
{
    const HWND root = GetAncestor(hwnd, GA_ROOT);
    switch (hit) {
    case HTCAPTION: SendMessage(root, WM_SYSCOMMAND, SC_MOVE + HTCAPTION, lParam); break;
    case HTLEFT:
    case HTRIGHT:
    case HTTOP:
    case HTTOPLEFT:
    case HTTOPRIGHT:
    case HTBOTTOM:
    case HTBOTTOMLEFT:
    case HTBOTTOMRIGHT:
        SendMessage(hwnd, WM_SYSCOMMAND, static_cast<WPARAM>(SC_SIZE + hit - HTLEFT + WMSZ_LEFT), lParam);
        break;
    case HTCLOSE:
        if (!m_closeGreyed.count(hwnd)) SendMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, lParam);
        break;
    case HTVSCROLL:
    case HTHSCROLL:
        ScrollBarPress(hwnd, hit == HTVSCROLL ? SB_VERT : SB_HORZ,
                       POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        break;
    case HTMAXBUTTON:
        SendMessage(hwnd, WM_SYSCOMMAND, IsZoomed(hwnd) ? SC_RESTORE : SC_MAXIMIZE, lParam);
        break;
    case HTMINBUTTON: SendMessage(hwnd, WM_SYSCOMMAND, SC_MINIMIZE, lParam); break;
    case HTSYSMENU: SendMessage(hwnd, WM_SYSCOMMAND, SC_MOUSEMENU + HTSYSMENU, lParam); break;
    case HTMENU: QxTrackMenuBar(hwnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}); break;
    default: break;
    }
}

void GuiLayer::SysCommand(HWND hwnd, WPARAM wParam, LPARAM lParam)
{
    const UINT command = static_cast<UINT>(wParam & 0xFFF0);
    const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (command) {
    case SC_CLOSE:
        if (!m_closeGreyed.count(hwnd)) SendMessage(hwnd, WM_CLOSE, 0, 0);
        break;
    case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); break;
    case SC_MAXIMIZE: ShowWindow(hwnd, SW_MAXIMIZE); break;
    case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); break;
    // From a menu or the keyboard (no point, or no edge) the loop follows the arrow keys too.
    case SC_MOVE: StartSizeMove(hwnd, 0, lParam ? at : CursorNow(), lParam != 0); break;
    case SC_SIZE: {
        const int edge = static_cast<int>(wParam & 0xF);
        StartSizeMove(hwnd, edge ? edge : kEdgeByKeys, lParam ? at : CursorNow(), lParam != 0 && edge != 0);
        break;
    }
    case SC_MOUSEMENU: OpenSystemMenuPopup(hwnd, false); break;
    case SC_KEYMENU:
        if (lParam == ' ')
            OpenSystemMenuPopup(hwnd, true);
        else
            QxMenuBarKeys(hwnd, static_cast<WPARAM>(lParam));
        break;
    default: break;
    }
}

void GuiLayer::StartSizeMove(HWND hwnd, int edge, POINT at, bool byMouse)
{
    const auto e = Entry(hwnd);
    if (!e || !e->widget || IsZoomed(hwnd)) return;
    // A press already released when it is handled: the drag is over, and the window goes where it
    // left the pointer, as a loop fed the queued moves would put it (a click moves nothing). A loop
    // or a system move now would wait for a release that came before it, and move the window at
    // the next click elsewhere.
    POINT released{};
    if (byMouse && !LeftButtonHeld(&released)) {
        if (released.x == at.x && released.y == at.y) return;
        m_sizeMove = SizeMove{hwnd, edge, at, RECT{}, at};
        GetWindowRect(hwnd, &m_sizeMove.start);
        SendMessage(hwnd, WM_ENTERSIZEMOVE, 0, 0);
        TrackSizeMove(released, true);
        return;
    }
    // Moves by the mouse go to the compositor where only it places windows (Wayland). On X the loop
    // here follows the press's own grab, which has every motion since the press: the window
    // manager's move would start from wherever the pointer is when its request arrives, and miss
    // what came before, or all of a short drag. Sizing always runs here, because a manager's
    // resize offers no proposed rectangle to WM_SIZING. A move from the keyboard follows the arrow
    // keys in our loop.
    if (edge == 0 && byMouse && !IsOffscreen() && QGuiApplication::platformName() != QLatin1String("xcb") &&
        e->widget->windowHandle() && e->widget->windowHandle()->startSystemMove())
        return;
    m_sizeMove = SizeMove{hwnd, edge, at, RECT{}, at};
    GetWindowRect(hwnd, &m_sizeMove.start);
    SendMessage(hwnd, WM_ENTERSIZEMOVE, 0, 0);
    // Offscreen there is no grab; a pressed button keeps the mouse with its widget anyway.
    if (!IsOffscreen()) e->widget->grabMouse();
}

void GuiLayer::TrackSizeMove(POINT screen, bool end)
{
    SizeMove& s = m_sizeMove;
    const HWND hwnd = s.hwnd;
    s.now = screen;
    if (s.edge == kEdgeByKeys) {
        // Sizing waits for an arrow key to choose its edge; a click ends it.
        if (end) EndSizeMove(false);
        return;
    }
    const int dx = screen.x - s.at.x, dy = screen.y - s.at.y;
    RECT r = s.start;
    if (s.edge == 0) {
        r = RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
        SendMessage(hwnd, WM_MOVING, 0, reinterpret_cast<LPARAM>(&r));
    } else {
        const int edge = s.edge;
        if (edge == WMSZ_LEFT || edge == WMSZ_TOPLEFT || edge == WMSZ_BOTTOMLEFT) r.left += dx;
        if (edge == WMSZ_RIGHT || edge == WMSZ_TOPRIGHT || edge == WMSZ_BOTTOMRIGHT) r.right += dx;
        if (edge == WMSZ_TOP || edge == WMSZ_TOPLEFT || edge == WMSZ_TOPRIGHT) r.top += dy;
        if (edge == WMSZ_BOTTOM || edge == WMSZ_BOTTOMLEFT || edge == WMSZ_BOTTOMRIGHT) r.bottom += dy;
        SendMessage(hwnd, WM_SIZING, static_cast<WPARAM>(edge), reinterpret_cast<LPARAM>(&r));
        MINMAXINFO mmi{};
        LRESULT ignored = 0;
        DefWindowProc(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi), &ignored);
        SendMessage(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
        const bool fromLeft = edge == WMSZ_LEFT || edge == WMSZ_TOPLEFT || edge == WMSZ_BOTTOMLEFT;
        const bool fromTop = edge == WMSZ_TOP || edge == WMSZ_TOPLEFT || edge == WMSZ_TOPRIGHT;
        const LONG w = std::clamp<LONG>(Width(r), mmi.ptMinTrackSize.x,
                                        std::max(mmi.ptMinTrackSize.x, mmi.ptMaxTrackSize.x));
        const LONG h = std::clamp<LONG>(Height(r), mmi.ptMinTrackSize.y,
                                        std::max(mmi.ptMinTrackSize.y, mmi.ptMaxTrackSize.y));
        if (fromLeft)
            r.left = r.right - w;
        else
            r.right = r.left + w;
        if (fromTop)
            r.top = r.bottom - h;
        else
            r.bottom = r.top + h;
    }
    SetWindowPos(hwnd, nullptr, r.left, r.top, Width(r), Height(r), SWP_NOZORDER | SWP_NOACTIVATE);
    if (end) EndSizeMove(false);
}

void GuiLayer::EndSizeMove(bool cancel)
{
    const SizeMove s = std::exchange(m_sizeMove, SizeMove{});
    if (!IsWindow(s.hwnd)) return;
    if (cancel)
        SetWindowPos(s.hwnd, nullptr, s.start.left, s.start.top, Width(s.start), Height(s.start),
                     SWP_NOZORDER | SWP_NOACTIVATE);
    if (const auto e = Entry(s.hwnd); e && e->widget && !IsOffscreen()) e->widget->releaseMouse();
    SendMessage(s.hwnd, WM_EXITSIZEMOVE, 0, 0);
}

bool GuiLayer::SizeMoveKey(int vk)
{
    SizeMove& s = m_sizeMove;
    constexpr int kStep = 8; // pixels an arrow key moves the window or its edge
    const struct {
        int vk, dx, dy, edge;
    } arrows[] = {
        {VK_LEFT, -kStep, 0, WMSZ_LEFT},
        {VK_RIGHT, kStep, 0, WMSZ_RIGHT},
        {VK_UP, 0, -kStep, WMSZ_TOP},
        {VK_DOWN, 0, kStep, WMSZ_BOTTOM},
    };
    if (vk == VK_RETURN || vk == VK_ESCAPE) {
        EndSizeMove(vk == VK_ESCAPE);
        return true;
    }
    for (const auto& a : arrows) {
        if (a.vk != vk) continue;
        if (s.edge == kEdgeByKeys) {
            s.edge = a.edge; // the first arrow only chooses the edge to size
            s.at = s.now;
            return true;
        }
        TrackSizeMove(POINT{s.now.x + a.dx, s.now.y + a.dy}, false);
        return true;
    }
    return false;
}

POINT GuiLayer::CursorNow()
{
    POINT p{};
    GetCursorPos(&p);
    return p;
}

// ---- input --------------------------------------------------------------------------------------------

namespace {

WPARAM MouseKeys(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods)
{
    WPARAM k = 0;
    if (buttons & Qt::LeftButton) k |= MK_LBUTTON;
    if (buttons & Qt::RightButton) k |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton) k |= MK_MBUTTON;
    if (buttons & Qt::XButton1) k |= MK_XBUTTON1;
    if (buttons & Qt::XButton2) k |= MK_XBUTTON2;
    if (mods & Qt::ShiftModifier) k |= MK_SHIFT;
    if (mods & Qt::ControlModifier) k |= MK_CONTROL;
    return k;
}

// The client message of a button event (down, up, double) and its non-client twin.
struct ButtonMessages {
    UINT down, up, dbl;
};
ButtonMessages ClientButton(Qt::MouseButton b)
{
    switch (b) {
    case Qt::RightButton: return {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK};
    case Qt::MiddleButton: return {WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK};
    case Qt::XButton1:
    case Qt::XButton2: return {WM_XBUTTONDOWN, WM_XBUTTONUP, WM_XBUTTONDBLCLK};
    default: return {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK};
    }
}

// Input goes only to enabled windows of enabled top-level windows (a modal dialog disables its
// owner in our record, not in Qt, so that Qt keeps the dialog itself enabled).
bool AcceptsInput(HWND hwnd)
{
    return IsWindowEnabled(hwnd) && IsWindowEnabled(GetAncestor(hwnd, GA_ROOT));
}

// The virtual key of a Qt key: the key itself, or for a shifted character the key it is typed
// with on a US layout (as a keyboard driver names it). A key of another layout that makes a
// character has no key of its own here: VK_PACKET carries its text.
int VirtualKey(const QKeyEvent& e)
{
    const int k = e.key();
    if (k >= Qt::Key_A && k <= Qt::Key_Z) return 'A' + (k - Qt::Key_A);
    if (k >= Qt::Key_0 && k <= Qt::Key_9)
        return (e.modifiers() & Qt::KeypadModifier) ? VK_NUMPAD0 + (k - Qt::Key_0) : '0' + (k - Qt::Key_0);
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return VK_F1 + (k - Qt::Key_F1);
    if (e.modifiers() & Qt::KeypadModifier) {
        static const std::pair<int, int> keypad[] = {
            {Qt::Key_Asterisk, VK_MULTIPLY}, {Qt::Key_Plus, VK_ADD},     {Qt::Key_Minus, VK_SUBTRACT},
            {Qt::Key_Period, VK_DECIMAL},    {Qt::Key_Slash, VK_DIVIDE}, {Qt::Key_Comma, VK_DECIMAL}};
        for (const auto& [qt, vk] : keypad)
            if (qt == k) return vk;
    }
    static const std::pair<int, int> table[] = {
        {Qt::Key_Backspace, VK_BACK},
        {Qt::Key_Tab, VK_TAB},
        {Qt::Key_Backtab, VK_TAB},
        {Qt::Key_Return, VK_RETURN},
        {Qt::Key_Enter, VK_RETURN},
        {Qt::Key_Shift, VK_SHIFT},
        {Qt::Key_Control, VK_CONTROL},
        {Qt::Key_Alt, VK_MENU},
        {Qt::Key_AltGr, VK_MENU},
        {Qt::Key_Pause, VK_PAUSE},
        {Qt::Key_CapsLock, VK_CAPITAL},
        {Qt::Key_Escape, VK_ESCAPE},
        {Qt::Key_Space, VK_SPACE},
        {Qt::Key_PageUp, VK_PRIOR},
        {Qt::Key_PageDown, VK_NEXT},
        {Qt::Key_End, VK_END},
        {Qt::Key_Home, VK_HOME},
        {Qt::Key_Left, VK_LEFT},
        {Qt::Key_Up, VK_UP},
        {Qt::Key_Right, VK_RIGHT},
        {Qt::Key_Down, VK_DOWN},
        {Qt::Key_Insert, VK_INSERT},
        {Qt::Key_Delete, VK_DELETE},
        {Qt::Key_Help, VK_HELP},
        {Qt::Key_Meta, VK_LWIN},
        {Qt::Key_Menu, VK_APPS},
        {Qt::Key_NumLock, VK_NUMLOCK},
        {Qt::Key_ScrollLock, VK_SCROLL},
        {Qt::Key_Comma, VK_OEM_COMMA},
        {Qt::Key_Minus, VK_OEM_MINUS},
        {Qt::Key_Period, VK_OEM_PERIOD},
        {Qt::Key_Slash, VK_OEM_2},
        {Qt::Key_Semicolon, VK_OEM_1},
        {Qt::Key_QuoteLeft, VK_OEM_3},
        {Qt::Key_BracketLeft, VK_OEM_4},
        {Qt::Key_Backslash, VK_OEM_5},
        {Qt::Key_BracketRight, VK_OEM_6},
        {Qt::Key_Apostrophe, VK_OEM_7},
        {Qt::Key_Equal, VK_OEM_PLUS},
        {Qt::Key_Less, VK_OEM_COMMA},
        // Shifted characters: the key under them.
        {Qt::Key_Exclam, '1'},
        {Qt::Key_At, '2'},
        {Qt::Key_NumberSign, '3'},
        {Qt::Key_Dollar, '4'},
        {Qt::Key_Percent, '5'},
        {Qt::Key_AsciiCircum, '6'},
        {Qt::Key_Ampersand, '7'},
        {Qt::Key_Asterisk, '8'},
        {Qt::Key_ParenLeft, '9'},
        {Qt::Key_ParenRight, '0'},
        {Qt::Key_Underscore, VK_OEM_MINUS},
        {Qt::Key_Plus, VK_OEM_PLUS},
        {Qt::Key_Colon, VK_OEM_1},
        {Qt::Key_QuoteDbl, VK_OEM_7},
        {Qt::Key_Greater, VK_OEM_PERIOD},
        {Qt::Key_Question, VK_OEM_2},
        {Qt::Key_AsciiTilde, VK_OEM_3},
        {Qt::Key_BraceLeft, VK_OEM_4},
        {Qt::Key_Bar, VK_OEM_5},
        {Qt::Key_BraceRight, VK_OEM_6},
    };
    for (const auto& [qt, vk] : table)
        if (qt == k) return vk;
    return e.text().isEmpty() ? 0 : VK_PACKET;
}

} // namespace

bool GuiLayer::LeftButtonHeld(POINT* releasedAt) const
{
    *releasedAt = m_leftReleasedAt;
    if (!(m_buttons & Qt::LeftButton)) return false;
    // Qt may not have read the release yet; the X server knows, and where the pointer is now.
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return true;
    const auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) return true;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen) return true;
    auto* pointer = xcb_query_pointer_reply(connection, xcb_query_pointer(connection, screen->root), nullptr);
    if (!pointer) return true;
    const bool held = (pointer->mask & XCB_KEY_BUT_MASK_BUTTON_1) != 0;
    if (!held) *releasedAt = POINT{pointer->root_x, pointer->root_y};
    free(pointer);
    return held;
}

void GuiLayer::Mouse(HWND widgetWindow, const QMouseEvent& e, MouseKind kind)
{
    m_buttons = e.buttons();
    const QPoint g = e.globalPosition().toPoint();
    if (kind == MouseKind::Up && e.button() == Qt::LeftButton) m_leftReleasedAt = POINT{g.x(), g.y()};
    const POINT screen{g.x(), g.y()};
    QxNoteCursorPos(screen);
    m_pointerAtNote = QCursor::pos();
    if (kind != MouseKind::Move) m_altAlone = false; // Alt with a click is no menu key
    if (m_sizeMove.hwnd) {
        if (kind == MouseKind::Move || kind == MouseKind::Up) TrackSizeMove(screen, kind == MouseKind::Up);
        return;
    }
    if (m_scrollTrack.hwnd) {
        if (kind == MouseKind::Move || kind == MouseKind::Up) TrackScroll(screen, kind == MouseKind::Up);
        return;
    }
    const HWND capture = GetCapture();
    HWND target = capture;
    if (!target) {
        target = WindowFromPoint(screen);
        if (!target) target = widgetWindow;
        // Pressed buttons keep the mouse with the window they went down on, as Qt's grab does.
        if (kind != MouseKind::Down && kind != MouseKind::Double && (e.buttons() || kind == MouseKind::Up) &&
            m_pressed)
            target = m_pressed;
    }
    if (!IsWindow(target)) return;
    if (!capture && !AcceptsInput(target)) return;
    LRESULT hit = HTCLIENT;
    if (!capture) hit = SendMessage(target, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
    const bool client = hit == HTCLIENT;
    const ButtonMessages b = ClientButton(e.button());
    UINT message = WM_MOUSEMOVE;
    if (kind == MouseKind::Down) message = b.down;
    if (kind == MouseKind::Up) message = b.up;
    if (kind == MouseKind::Double)
        message = (client && !(ClassStyleOf(target) & CS_DBLCLKS)) ? b.down : b.dbl;
    if (!client) message += WM_NCMOUSEMOVE - WM_MOUSEMOVE;

    LeaveTracking(target, client);
    if (kind == MouseKind::Move) HoverTracking(target, client, screen, hit);
    if (kind == MouseKind::Down || kind == MouseKind::Double) {
        m_pressed = target;
        const HWND root = GetAncestor(target, GA_ROOT);
        if (root != GetActiveWindow() && !capture) {
            const LRESULT ma = SendMessage(target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(root),
                                           MAKELPARAM(static_cast<WORD>(hit), message));
            if (ma == MA_ACTIVATE || ma == MA_ACTIVATEANDEAT) SetActiveWindow(root);
            if (ma == MA_ACTIVATEANDEAT || ma == MA_NOACTIVATEANDEAT) return;
        } else if (root == GetActiveWindow()) {
            // Active in our record but without the desktop's keyboard (it went to another program,
            // or never came when the window was first shown): the click brings it.
            FollowActive(root);
        }
    }
    if (kind == MouseKind::Up && !e.buttons()) m_pressed = nullptr;
    if (!capture)
        SendMessage(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target),
                    MAKELPARAM(static_cast<WORD>(hit), message));
    WPARAM wParam = MouseKeys(e.buttons(), e.modifiers());
    if (e.button() == Qt::XButton1 || e.button() == Qt::XButton2)
        wParam |= static_cast<WPARAM>(e.button() == Qt::XButton1 ? 1 : 2) << 16;
    LPARAM lParam = MAKELPARAM(screen.x, screen.y);
    if (client) {
        POINT p = screen;
        ScreenToClient(target, &p);
        lParam = MAKELPARAM(p.x, p.y);
    } else {
        wParam = static_cast<WPARAM>(hit);
    }
    PostMessage(target, message, wParam, lParam);
}

void GuiLayer::LeaveTracking(HWND target, bool client)
{
    const HWND last = m_lastMouse;
    const bool lastClient = m_lastClient;
    m_lastMouse = target;
    m_lastClient = client;
    if (!last || (last == target && lastClient == client) || !IsWindow(last)) return;
    const DWORD tracked = QxTrackedMouseFlags(last, false);
    if (!(tracked & TME_LEAVE)) return;
    const bool ncTracked = (tracked & TME_NONCLIENT) != 0;
    if (ncTracked != !lastClient) return;
    QxTrackedMouseFlags(last, true);
    PostMessage(last, lastClient ? WM_MOUSELEAVE : WM_NCMOUSELEAVE, 0, 0);
}

// The pointer resting in a window that tracks hovering: after the hover time without moving
// away, WM_MOUSEHOVER (or WM_NCMOUSEHOVER) is posted once.
void GuiLayer::HoverTracking(HWND target, bool client, POINT screen, LRESULT hit)
{
    const DWORD tracked = QxTrackedMouseFlags(target, false);
    const bool wanted = (tracked & TME_HOVER) && ((tracked & TME_NONCLIENT) != 0) == !client;
    const int slack = GetSystemMetrics(SM_CXDOUBLECLK) / 2;
    if (m_hover.timer && (!wanted || m_hover.hwnd != target || std::abs(screen.x - m_hover.at.x) > slack ||
                          std::abs(screen.y - m_hover.at.y) > slack)) {
        KillTimer(nullptr, m_hover.timer);
        m_hover = {};
    }
    if (!wanted || m_hover.timer) return;
    constexpr UINT kHoverMs = 400; // the desktop's default hover time
    m_hover = Hover{SetTimer(nullptr, 0, kHoverMs, &GuiLayer::HoverDue), target, client, screen, hit};
}

void CALLBACK GuiLayer::HoverDue(HWND, UINT, UINT_PTR id, DWORD)
{
    GuiLayer& self = Layer();
    KillTimer(nullptr, id);
    const Hover h = std::exchange(self.m_hover, Hover{});
    if (h.timer != id || !IsWindow(h.hwnd)) return;
    const DWORD tracked = QxTrackedMouseFlags(h.hwnd, false);
    if (!(tracked & TME_HOVER)) return;
    // Hovering fires once; leave tracking stays.
    TRACKMOUSEEVENT cancel{sizeof cancel, TME_CANCEL | TME_HOVER, h.hwnd, 0};
    TrackMouseEvent(&cancel);
    if (h.client) {
        POINT p = h.at;
        ScreenToClient(h.hwnd, &p);
        PostMessage(h.hwnd, WM_MOUSEHOVER, 0, MAKELPARAM(p.x, p.y));
    } else {
        PostMessage(h.hwnd, WM_NCMOUSEHOVER, static_cast<WPARAM>(h.hit), MAKELPARAM(h.at.x, h.at.y));
    }
}

void GuiLayer::Left(HWND hwnd)
{
    if (m_lastMouse != hwnd && !IsChild(hwnd, m_lastMouse)) return;
    if (GetCapture() || m_sizeMove.hwnd) return;
    LeaveTracking(nullptr, false);
}

void GuiLayer::Wheel(HWND widgetWindow, const QWheelEvent& e)
{
    const QPoint g = e.globalPosition().toPoint();
    HWND target = GetFocus();
    if (!target) target = widgetWindow;
    const int delta = e.angleDelta().y() != 0 ? e.angleDelta().y() : e.angleDelta().x();
    const UINT message = e.angleDelta().y() != 0 ? WM_MOUSEWHEEL : WM_MOUSEHWHEEL;
    const WPARAM keys = MouseKeys(e.buttons(), e.modifiers());
    PostMessage(target, message,
                MAKEWPARAM(static_cast<WORD>(keys), static_cast<WORD>(static_cast<SHORT>(delta))),
                MAKELPARAM(g.x(), g.y()));
}

void GuiLayer::Key(const QKeyEvent& e, bool down)
{
    const int vk = VirtualKey(e);
    if (!vk) return;
    if (vk != VK_SHIFT && vk != VK_CONTROL && vk != VK_MENU) {
        // The modifiers are as the key says: a release the desktop kept from us (Alt of an
        // Alt+Tab, say) leaves none held.
        const Qt::KeyboardModifiers mods = e.modifiers();
        QxSetKeyDown(VK_SHIFT, (mods & Qt::ShiftModifier) != 0);
        QxSetKeyDown(VK_CONTROL, (mods & Qt::ControlModifier) != 0);
        QxSetKeyDown(VK_MENU, (mods & Qt::AltModifier) != 0);
    }
    QxSetKeyDown(vk, down);
    if (down) m_altAlone = vk == VK_MENU;
    if (m_sizeMove.hwnd && down && SizeMoveKey(vk)) return;
    if (vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU) {
        const bool right = e.nativeScanCode() == 62 || e.nativeScanCode() == 105 || e.nativeScanCode() == 108;
        QxSetKeyDown(vk == VK_SHIFT     ? (right ? VK_RSHIFT : VK_LSHIFT)
                     : vk == VK_CONTROL ? (right ? VK_RCONTROL : VK_LCONTROL)
                                        : (right ? VK_RMENU : VK_LMENU),
                     down);
    }
    HWND target = m_menuPopup && IsWindow(m_menuPopup) ? m_menuPopup : GetFocus();
    if (!target) target = GetActiveWindow();
    if (!target || !AcceptsInput(target)) return;
    // Alt and F10 make system keys, as do keys pressed with Alt when no window has the focus.
    // AltGr makes characters, not system keys.
    const bool altGr = e.key() == Qt::Key_AltGr || (e.modifiers() & Qt::GroupSwitchModifier);
    const bool alt =
        !altGr && ((GetKeyState(VK_MENU) & 0x8000) != 0 || (e.modifiers() & Qt::AltModifier) || vk == VK_F10);
    const UINT message = alt && vk != VK_MENU ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP)
                         : vk == VK_MENU      ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP)
                                              : (down ? WM_KEYDOWN : WM_KEYUP);
    // lParam: repeat count, a serial in the scan-code byte that names the key's Qt record, and
    // the previous-state and transition bits.
    // Serial 0 stays free: keys posted by code carry no record.
    m_keySerial = static_cast<BYTE>(m_keySerial == 255 ? 1 : m_keySerial + 1);
    const BYTE serial = m_keySerial;
    {
        std::lock_guard lk(m_mu);
        m_keyTexts[serial] = KeyRecord{vk, e.text().toStdString(), e.key(), static_cast<int>(e.modifiers())};
    }
    LPARAM lParam = 1 | (static_cast<LPARAM>(serial) << 16);
    if (alt) lParam |= 1 << 29;
    if (e.isAutoRepeat() && down) lParam |= 1 << 30;
    if (!down) lParam |= (1u << 30) | (1u << 31);
    PostMessage(target, message, static_cast<WPARAM>(vk), static_cast<LPARAM>(static_cast<DWORD>(lParam)));
}

KeyRecord GuiLayer::KeyOf(const MSG& keyDown)
{
    const BYTE serial = static_cast<BYTE>((keyDown.lParam >> 16) & 0xFF);
    std::lock_guard lk(m_mu);
    const auto it = m_keyTexts.find(serial);
    if (serial == 0 || it == m_keyTexts.end() || it->second.vk != static_cast<int>(keyDown.wParam)) return {};
    return it->second;
}

std::string GuiLayer::KeyText(const MSG& keyDown)
{
    return KeyOf(keyDown).text;
}

void GuiLayer::Committed(const QString& text)
{
    HWND target = GetFocus();
    if (!target) target = GetActiveWindow();
    if (!target || !AcceptsInput(target)) return;
    // One character message per byte of the UTF-8 text, as typed keys make them.
    for (const char c : text.toStdString())
        PostMessage(target, WM_CHAR, static_cast<BYTE>(c), 1);
}

bool GuiLayer::PointerNow(POINT* screen)
{
    // Only the GUI thread asks Qt; where Qt's cursor is where the last mouse event left it, that
    // event's position (which tests inject) is the answer.
    if (!screen || !MakesVisibleWindows() || !qApp) return false;
    const QPoint now = QCursor::pos();
    if (now == m_pointerAtNote) return false;
    *screen = POINT{now.x(), now.y()};
    return true;
}

void GuiLayer::KeyboardMoved()
{
    m_altAlone = false;
    if (IsOffscreen()) return;
    const Qt::KeyboardModifiers mods = QGuiApplication::queryKeyboardModifiers();
    QxSetKeyDown(VK_SHIFT, (mods & Qt::ShiftModifier) != 0);
    QxSetKeyDown(VK_CONTROL, (mods & Qt::ControlModifier) != 0);
    QxSetKeyDown(VK_MENU, (mods & Qt::AltModifier) != 0);
}

void GuiLayer::PrintSetup(HWND owner)
{
    CPrintDialog dialog(TRUE, PD_PRINTSETUP, owner ? CWnd::FromHandle(owner) : nullptr);
    dialog.DoModal();
}

void GuiLayer::SetDefaultPrinter(const char* name)
{
    QxSetDefaultPrinterName(name);
}

void GuiLayer::FocusChanged(HWND focus)
{
    // Qt delivers keys to the active top-level widget; the focus record routes them from there.
    QxAccessibleFocus(focus);
}

void GuiLayer::CaptureChanged(HWND capture)
{
    if (m_captureWidget) m_captureWidget->releaseMouse();
    m_captureWidget = nullptr;
    if (const auto e = capture ? Entry(capture) : nullptr;
        e && e->widget && e->widget->isVisible() && !IsOffscreen()) {
        e->widget->grabMouse();
        m_captureWidget = e->widget;
    }
}

void GuiLayer::ActiveChanged(HWND active)
{
    KeyboardMoved();
    FollowActive(active);
}

void GuiLayer::WidgetActivated(HWND hwnd)
{
    // A window its modal dialog disables takes no keyboard (a click on it under a click-to-focus
    // window manager hands it the desktop's): the dialog takes it back, as it keeps our activation.
    if (IsWindowEnabled(hwnd)) return;
    const HWND popup = GetLastActivePopup(hwnd);
    if (!popup || popup == hwnd || !IsWindowEnabled(popup) || !IsWindowVisible(popup)) return;
    if (GetActiveWindow() != popup)
        SetActiveWindow(popup);
    else
        FollowActive(popup);
}

void GuiLayer::FollowActive(HWND active)
{
    const auto e = active ? Entry(active) : nullptr;
    if (!e || !e->widget || !e->widget->isVisible() || !e->widget->isWindow()) return;
    if (e->widget->windowHandle() && QGuiApplication::focusWindow() == e->widget->windowHandle()) return;
    e->widget->activateWindow();
}

QImage GuiLayer::ShownImage(HWND hwnd, QImage image)
{
    const auto e = Entry(hwnd);
    if (e && e->frameAlpha < 255) {
        // The frame blends over what lies behind the window; the client area stays opaque.
        const NonClientLayout l = Layout(hwnd);
        const QRect client = l.client.translated(-l.window.topLeft());
        image = image.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                if (!client.contains(x, y)) row[x] = (row[x] & 0xFFFFFF) | (QRgb(e->frameAlpha) << 24);
        }
    }
    if (!e || !(e->layered & LWA_COLORKEY)) return image;
    // A colour key makes its pixels transparent.
    image = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = qRgb(GetRValue(e->key), GetGValue(e->key), GetBValue(e->key)) & 0xFFFFFF;
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((row[x] & 0xFFFFFF) == key) row[x] = 0;
    }
    return image;
}

BOOL GuiLayer::SetLayered(HWND hwnd, COLORREF key, BYTE alpha, DWORD flags)
{
    const auto e = Entry(hwnd);
    if (!e || !(ExStyleOf(hwnd) & WS_EX_LAYERED)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    e->key = key;
    e->alpha = alpha;
    e->layered = flags;
    FollowTransparency(*e);
    if (e->widget && !(StyleOf(hwnd) & WS_CHILD) && !IsOffscreen()) {
        e->widget->setWindowOpacity((flags & LWA_ALPHA) ? alpha / 255.0 : 1.0);
        FollowColourKey(*e);
    }
    Shown(hwnd);
    return TRUE;
}

BOOL GuiLayer::SetFrameTranslucency(HWND hwnd, BYTE alpha)
{
    const auto e = Entry(hwnd);
    if (!e || !e->widget || (StyleOf(hwnd) & WS_CHILD) || (alpha < 255 && !QxHasCompositor())) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (e->frameAlpha == alpha) return TRUE;
    e->frameAlpha = alpha;
    // The widget needs an alpha channel for the desktop to blend it; Qt gives a native window one
    // when it is made, so one already shown is made again.
    if (alpha < 255 && !e->widget->testAttribute(Qt::WA_TranslucentBackground) && !IsOffscreen()) {
        const bool shown = e->widget->isVisible();
        e->widget->setAttribute(Qt::WA_TranslucentBackground);
        if (shown && e->widget->windowHandle()) {
            e->widget->hide();
            e->widget->windowHandle()->destroy();
            e->widget->show();
        }
    }
    Redraw(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME);
    return TRUE;
}

bool GuiLayer::IsOffscreen()
{
    return QGuiApplication::platformName() == QLatin1String("offscreen");
}

HWND GuiLayer::WindowOfWidget(const QWidget* w) const
{
    const auto* hw = dynamic_cast<const HwndWidget*>(w);
    return hw ? hw->Hwnd() : nullptr;
}

void GuiLayer::GreyClose(HWND hwnd, bool grey)
{
    if (grey)
        m_closeGreyed.insert(hwnd);
    else
        m_closeGreyed.erase(hwnd);
}

} // namespace qxwin

using namespace qxwin;

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT paint)
{
    return Layer().BeginPaint(hwnd, paint);
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint)
{
    return Layer().EndPaint(hwnd, paint);
}

BOOL InvalidateRgn(HWND hwnd, HRGN region, BOOL erase)
{
    return RedrawWindow(hwnd, nullptr, region, RDW_INVALIDATE | (erase ? RDW_ERASE : 0u));
}

BOOL ValidateRgn(HWND hwnd, HRGN region)
{
    return RedrawWindow(hwnd, nullptr, region, RDW_VALIDATE);
}

BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip)
{
    const auto surface = QxWindowSurface(hwnd);
    if (!surface || !QxIsVisibleWindow(hwnd)) return FALSE;
    RECT c{};
    GetClientRect(hwnd, &c);
    RECT area = scroll ? *scroll : c;
    if (clip) {
        area.left = std::max(area.left, clip->left);
        area.top = std::max(area.top, clip->top);
        area.right = std::min(area.right, clip->right);
        area.bottom = std::min(area.bottom, clip->bottom);
    }
    const HDC dc = GetDC(hwnd);
    const int w = area.right - area.left, h = area.bottom - area.top;
    if (w > 0 && h > 0) {
        // Through a copy, so overlapping source and destination stay correct.
        const HDC mem = CreateCompatibleDC(dc);
        const HBITMAP bmp = CreateCompatibleBitmap(dc, w, h);
        const HGDIOBJ old = SelectObject(mem, bmp);
        BitBlt(mem, 0, 0, w, h, dc, area.left, area.top, SRCCOPY);
        const HRGN keep = CreateRectRgn(area.left, area.top, area.right, area.bottom);
        SelectClipRgn(dc, keep);
        BitBlt(dc, area.left + dx, area.top + dy, w, h, mem, 0, 0, SRCCOPY);
        SelectObject(mem, old);
        DeleteObject(bmp);
        DeleteDC(mem);
        // What the move uncovered must be painted again.
        const HRGN moved = CreateRectRgn(area.left + dx, area.top + dy, area.right + dx, area.bottom + dy);
        CombineRgn(keep, keep, moved, RGN_DIFF);
        InvalidateRgn(hwnd, keep, TRUE);
        DeleteObject(moved);
        DeleteObject(keep);
    }
    ReleaseDC(hwnd, dc);
    // Children move with the contents when the whole client area scrolls.
    if (!scroll) {
        for (HWND ch = GetWindow(hwnd, GW_CHILD); ch; ch = GetWindow(ch, GW_HWNDNEXT)) {
            RECT r{};
            GetWindowRect(ch, &r);
            POINT p{r.left, r.top};
            ScreenToClient(hwnd, &p);
            SetWindowPos(ch, nullptr, p.x + dx, p.y + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    Layer().Shown(hwnd);
    return TRUE;
}

BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF key, BYTE alpha, DWORD flags)
{
    // The widget's mask and opacity change on the GUI thread.
    return static_cast<BOOL>(QxRunOnWindowThread(
        hwnd, [&] { return static_cast<LRESULT>(Layer().SetLayered(hwnd, key, alpha, flags)); }));
}

namespace {
std::atomic<int> g_compositorForTests{-1};
}

void QxSetCompositorForTests(int present)
{
    g_compositorForTests = present;
}

BOOL QxHasCompositor()
{
    if (const int forced = g_compositorForTests.load(); forced >= 0) return forced ? TRUE : FALSE;
    const QString platform = QGuiApplication::platformName();
    if (platform.startsWith(QLatin1String("wayland"))) return TRUE;
    if (platform != QLatin1String("xcb")) return FALSE;
    // On X a compositing manager owns the selection _NET_WM_CM_S<screen>.
    const auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) return FALSE;
    const char* name = "_NET_WM_CM_S0";
    auto* atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, static_cast<uint16_t>(strlen(name)), name), nullptr);
    if (!atom) return FALSE;
    auto* owner =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr);
    const bool composited = owner && owner->owner != XCB_NONE;
    free(owner);
    free(atom);
    return composited ? TRUE : FALSE;
}

BOOL QxSetFrameTranslucency(HWND hwnd, BYTE alpha)
{
    return static_cast<BOOL>(QxRunOnWindowThread(
        hwnd, [&] { return static_cast<LRESULT>(Layer().SetFrameTranslucency(hwnd, alpha)); }));
}

void QxWindowDrawn(HWND hwnd)
{
    Layer().DrawnOutsidePaint(hwnd);
}

void QxSetDesktopTitle(HWND hwnd, LPCSTR title)
{
    const std::string text = title ? title : "";
    QxRunOnWindowThread(hwnd, [&] {
        Layer().SetDesktopTitle(hwnd, title ? text.c_str() : nullptr);
        return LRESULT{0};
    });
}

BYTE QxGetFrameTranslucency(HWND hwnd)
{
    const auto e = Layer().Entry(hwnd);
    return e ? e->frameAlpha : 255;
}

BOOL GetLayeredWindowAttributes(HWND hwnd, COLORREF* key, BYTE* alpha, DWORD* flags)
{
    const auto e = Layer().Entry(hwnd);
    if (!e || !(ExStyleOf(hwnd) & WS_EX_LAYERED)) return FALSE;
    if (key) *key = e->key;
    if (alpha) *alpha = e->alpha;
    if (flags) *flags = e->layered;
    return TRUE;
}

namespace {

std::atomic<HCURSOR> g_cursor{nullptr};

Qt::CursorShape ShapeOf(HCURSOR cursor)
{
    static const std::pair<uintptr_t, Qt::CursorShape> shapes[] = {
        {32512, Qt::ArrowCursor},     {32513, Qt::IBeamCursor},     {32514, Qt::WaitCursor},
        {32515, Qt::CrossCursor},     {32516, Qt::UpArrowCursor},   {32642, Qt::SizeFDiagCursor},
        {32643, Qt::SizeBDiagCursor}, {32644, Qt::SizeHorCursor},   {32645, Qt::SizeVerCursor},
        {32646, Qt::SizeAllCursor},   {32648, Qt::ForbiddenCursor}, {32649, Qt::PointingHandCursor}};
    const auto id = reinterpret_cast<uintptr_t>(cursor);
    for (const auto& [value, shape] : shapes)
        if (value == id) return shape;
    return Qt::ArrowCursor;
}

QCursor QCursorOf(HCURSOR cursor)
{
    if (!cursor) return QCursor(Qt::BlankCursor);
    QImage image;
    QPoint hot;
    if (QxCursorPicture(cursor, &image, &hot)) return QCursor(QPixmap::fromImage(image), hot.x(), hot.y());
    return QCursor(ShapeOf(cursor));
}

} // namespace

HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name)
{
    // A module's own cursors come from its resources; the system's have no module.
    if (instance) return QxLoadCursorResource(instance, name);
    const auto id = reinterpret_cast<uintptr_t>(name);
    if (id < 32512 || id > 32651) return nullptr;
    return reinterpret_cast<HCURSOR>(id);
}

HCURSOR SetCursor(HCURSOR cursor)
{
    const HCURSOR old = g_cursor.exchange(cursor);
    POINT p{};
    GetCursorPos(&p);
    const HWND under = WindowFromPoint(p);
    if (const auto e = under ? Layer().Entry(GetAncestor(under, GA_ROOT)) : nullptr; e && e->widget)
        e->widget->setCursor(QCursorOf(cursor));
    return old;
}

HCURSOR GetCursor()
{
    return g_cursor.load();
}

BOOL QxQueryEndSession()
{
    const std::vector<HWND> top = TopLevelWindows();
    bool agreed = true;
    for (HWND h : top)
        if (IsWindow(h) && !SendMessage(h, WM_QUERYENDSESSION, 0, 0)) {
            agreed = false;
            break;
        }
    for (HWND h : top)
        if (IsWindow(h)) SendMessage(h, WM_ENDSESSION, agreed ? TRUE : FALSE, 0);
    return agreed ? TRUE : FALSE;
}

RECT QxMenuBandRect(HWND hwnd)
{
    const QRect band = Layer().Layout(hwnd).menu;
    return band.isNull() ? RECT{} : RECT{band.left(), band.top(), band.right() + 1, band.bottom() + 1};
}

void QxInstallWindowLayer()
{
    Layer().Install();
    QxInstallFrameworkLoop();
    QxRegisterDialogClasses();
    QxInstallMessageBox();
    QxInstallAccessibility();
    static bool connected = false;
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()); app && !connected) {
        connected = true;
        QObject::connect(app, &QGuiApplication::commitDataRequest, [](QSessionManager& manager) {
            if (!QxQueryEndSession()) manager.cancel();
        });
    }
}

int QxPumpGuiUntilIdle()
{
    int total = 0;
    // Qt's events may post messages and messages may post Qt events; both run until neither has work.
    for (int round = 0; round < 64; ++round) {
        QCoreApplication::sendPostedEvents();
        bool qtWork = false;
        if (auto* d = QAbstractEventDispatcher::instance()) qtWork = d->processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const int n = Layer().Drain();
        total += n;
        if (!qtWork && n == 0) break;
    }
    return total;
}
