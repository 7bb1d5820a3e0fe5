// The window layer's classes: the widget of a window, the layer's table and its input routing.
// Private to qxgui (it brings Qt); the test kit reaches it too.
#pragma once

#include <QImage>
#include <QRegion>
#include <QWidget>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/WndLayer.h"
#include "platform/gui/Surface.h"
#include "platform/gui/Windows.h"

class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QKeyEvent;
class QMouseEvent;
class QMoveEvent;
class QResizeEvent;
class QWheelEvent;

namespace qxwin {

// A frame's menu band is at least this tall, directly above the client area.
constexpr int kMinMenuBand = 19;

// A frameless widget (top-level or child) that shows a window's retained surface and hands its
// input to the layer.
class HwndWidget : public QWidget {
public:
    HwndWidget(HWND hwnd, QWidget* parent);
    HWND Hwnd() const { return m_hwnd; }
    // Dropped files (DropFiles.cpp): a drag of local files is taken where a window accepts files.
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void leaveEvent(QEvent* e) override;
    // The window system moved, sized, maximised or minimised a top-level window: the record follows.
    void moveEvent(QMoveEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    bool focusNextPrevChild(bool next) override;
    void closeEvent(QCloseEvent* e) override;
    // Composed characters and dead keys come from the input method as committed text.
    void inputMethodEvent(QInputMethodEvent* e) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

private:
    HWND m_hwnd;
};

struct WindowEntry {
    HWND hwnd = nullptr;
    QWidget* widget = nullptr; // GUI thread only
    std::shared_ptr<CRetainedSurface> surface;
    bool transparent = false; // WS_EX_TRANSPARENT: unpainted pixels show the parent
    // Under mu, in window coordinates: what must be painted, and what painting has touched.
    std::mutex mu;
    QRegion update;
    QRegion painted;
    bool erase = false;
    bool frame = false;
    bool internal = false;
    // Layered windows.
    COLORREF key = 0;
    BYTE alpha = 255;
    BYTE frameAlpha = 255; // the non-client area's, blended by the compositor
    DWORD layered = 0;
    HICON iconSmall = nullptr;
    HICON iconBig = nullptr;
    // The title the desktop shows instead of the window text (GUI thread only).
    std::optional<std::string> desktopTitle;
    // The frame's scroll bars SB_HORZ, SB_VERT, and SB_CTL for a scroll-bar control (GUI thread only).
    struct Bar {
        int min = 0, max = 100, pos = 0, trackPos = 0;
        UINT page = 0;
        bool disabled = false;
    } bars[3];
    HMENU systemMenu = nullptr;
    // A top-level's geometries asked of the window system and not yet reported back (GUI thread
    // only): a late report of an older one is no move by the window manager.
    std::vector<QRect> asked;
};

// The parts of a scroll bar, in window coordinates.
struct ScrollBarParts {
    QRect whole, lineUp, lineDown, pageUp, pageDown, thumb;
    bool vertical = true;
};

// Where the parts of a window's non-client area are, in window coordinates.
struct NonClientLayout {
    QRect window, client, caption, menu, vscroll, hscroll, close, maxButton, minButton, sysMenu;
    int border = 0;
    bool sizing = false;
};

enum class MouseKind { Down, Up, Double, Move };

// A character typed with no key of its own (another layout's letter, an input method's text).
constexpr int VK_PACKET = 0xE7;

// What a key press was on the Qt side, kept by its serial so that a key handed on to a hosted Qt
// widget arrives there as it was typed.
struct KeyRecord {
    int vk = 0;
    std::string text; // UTF-8
    int qtKey = 0;
    int modifiers = 0; // Qt::KeyboardModifiers
};

class QueuePump;

class GuiLayer final : public QxWindowLayer {
public:
    void Install();
    std::shared_ptr<WindowEntry> Entry(HWND hwnd);
    // Handles the GUI thread's queue; re-arms the timer for the earliest window timer.
    int Drain();

    bool MakesVisibleWindows() override;
    void Created(HWND hwnd) override;
    void Destroyed(HWND hwnd) override;
    void Reparented(HWND hwnd) override;
    void Placed(HWND hwnd, UINT swpFlags) override;
    bool DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL Redraw(HWND hwnd, const RECT* rect, HRGN region, UINT rdwFlags) override;
    bool UpdateBounds(HWND hwnd, RECT* rect) override;
    RECT FrameInsets(DWORD style, DWORD exStyle, bool menu) override;
    RECT WorkArea() override;
    void FocusChanged(HWND focus) override;
    void CaptureChanged(HWND capture) override;
    void ActiveChanged(HWND active) override;
    std::string KeyText(const MSG& keyDown) override;
    // The Qt key and text behind a key message; empty when the message came from elsewhere.
    KeyRecord KeyOf(const MSG& keyDown);
    // Text an input method committed (a composed or dead-key character): WM_CHAR to the focus.
    void Committed(const QString& text);
    // The pointer where the desktop has it, when it moved since the last mouse event we saw.
    bool PointerNow(POINT* screen) override;
    void PrintSetup(HWND owner) override;
    void SetDefaultPrinter(const char* name) override;

    HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps);
    BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps);
    // The window's widget must show its surface again.
    void Shown(HWND hwnd);
    // A window DC drew into the surface outside painting: shown at the end of this pass, or on the
    // next pass when none is running on the GUI thread.
    void DrawnOutsidePaint(HWND hwnd);
    NonClientLayout Layout(HWND hwnd);
    LRESULT HitTest(HWND hwnd, POINT screen);
    // What the widget shows: the surface with a colour key applied.
    QImage ShownImage(HWND hwnd, QImage image);
    BOOL SetLayered(HWND hwnd, COLORREF key, BYTE alpha, DWORD flags);
    BOOL SetFrameTranslucency(HWND hwnd, BYTE alpha);
    void SetDesktopTitle(HWND hwnd, const char* title);
    void GreyClose(HWND hwnd, bool grey);
    HWND WindowOfWidget(const QWidget* w) const;
    static bool IsOffscreen();
    // The window system reports a top-level widget's new geometry or state.
    void WidgetGeometryReported(HWND hwnd, const QRect& reported);
    void WidgetStateReported(HWND hwnd);
    // The desktop gave the window its keyboard (made it the active X window).
    void WidgetActivated(HWND hwnd);
    // The screen's size and work area from the window system (not offscreen, whose screen tests set).
    void FollowScreens();

    void Mouse(HWND widgetWindow, const QMouseEvent& e, MouseKind kind);
    void Wheel(HWND widgetWindow, const QWheelEvent& e);
    void Key(const QKeyEvent& e, bool down);
    void Left(HWND hwnd);
    ScrollBarParts BarParts(HWND hwnd, int bar);
    void ScrollBarPress(HWND hwnd, int bar, POINT screen);
    // The bar's track is filled with `track`, or the scroll-bar colour without one.
    void PaintScrollBar(HWND hwnd, HDC dc, int bar, HBRUSH track = nullptr);
    bool InSizeMove() const { return m_sizeMove.hwnd != nullptr; }
    // The system menu's popup below the window's caption icon; from the keyboard its first item
    // is highlighted.
    void OpenSystemMenuPopup(HWND hwnd, bool byKeyboard);
    // While a menu popup is open it gets the keys.
    void SetMenuPopup(HWND popup) { m_menuPopup = popup; }
    // Whether a window menu is open: it has the keyboard, whichever control had it.
    bool MenuPopupOpen() const { return m_menuPopup && IsWindow(m_menuPopup); }
    HWND MenuPopup() const { return m_menuPopup; }
    // Whether the Alt key now released was pressed alone; asking clears it.
    bool TakeAltAlone() { return std::exchange(m_altAlone, false); }
    // The keyboard went elsewhere (another window, the window manager): a held Alt is no menu key,
    // and the modifiers are as the desktop has them now.
    void KeyboardMoved();

private:
    static void Wake(void* context);
    void FlushShown();
    // A colour-keyed top-level's shape on a real display: its pixels that are not the key, taken
    // again whenever its surface changes size or content.
    void FollowColourKey(WindowEntry& e);
    // WS_EX_TRANSPARENT set or cleared after the window was made takes effect when the window is
    // next placed or layered: its unpainted (and keyed) pixels show the parent again, or stop.
    void FollowTransparency(WindowEntry& e);
    QRect WidgetGeometry(HWND hwnd) const;
    void Restack(HWND hwnd);
    // Gives the desktop's keyboard to the window our record has active, when Qt's is elsewhere.
    void FollowActive(HWND active);
    // A top-level's title, owner and always-on-top state as the window system should know them.
    void FollowTopLevel(HWND hwnd, QWidget* w, bool followingOwner = false);
    void PaintFrame(HWND hwnd);
    void NcButtonDown(HWND hwnd, int hit, LPARAM lParam);
    void SysCommand(HWND hwnd, WPARAM wParam, LPARAM lParam);
    // byMouse: a press of the left button began it, which must still be held.
    void StartSizeMove(HWND hwnd, int edge, POINT at, bool byMouse);
    // Whether the left button is still down; if not, where it went up.
    bool LeftButtonHeld(POINT* releasedAt) const;
    void TrackSizeMove(POINT screen, bool end);
    // Ends the loop; cancelled, the window gets its rectangle from before the loop back.
    void EndSizeMove(bool cancel);
    // Arrow keys move the window (or the edge being sized), Enter ends the loop, Escape cancels.
    bool SizeMoveKey(int vk);
    static POINT CursorNow();
    static constexpr int kEdgeByKeys = -1; // sizing whose edge the first arrow key chooses
    void LeaveTracking(HWND target, bool client);
    void HoverTracking(HWND target, bool client, POINT screen, LRESULT hit);
    static void CALLBACK HoverDue(HWND, UINT, UINT_PTR id, DWORD);
    struct Hover {
        UINT_PTR timer = 0;
        HWND hwnd = nullptr;
        bool client = true;
        POINT at{};
        LRESULT hit = HTCLIENT;
    } m_hover;

    static void PaintCaptionGlyphs(HDC dc, const NonClientLayout& l, bool closeGreyed, bool zoomed);
    HICON CaptionIcon(HWND hwnd);
    void TrackScroll(POINT screen, bool end);
    static void CALLBACK ScrollRepeatDue(HWND, UINT, UINT_PTR id, DWORD);
    struct ScrollTrack {
        HWND hwnd = nullptr;
        int bar = SB_VERT;
        int code = -1;      // the SB_ code of an arrow or page press; -1 drags the thumb
        int grab = 0;       // the pointer's offset into the thumb
        POINT pointer{};    // where the pointer is now (screen)
        UINT_PTR timer = 0; // repeats a held arrow or page part
    } m_scrollTrack;

    struct SizeMove {
        HWND hwnd = nullptr;
        int edge = 0; // WMSZ_ edge; 0 moves
        POINT at{};   // where the pointer was when the window had its start rectangle
        RECT start{};
        POINT now{}; // where the pointer (or the arrow keys) are now
    };

    std::mutex m_mu;
    std::unordered_map<HWND, std::shared_ptr<WindowEntry>> m_entries;
    std::set<HWND> m_changed;
    std::map<BYTE, KeyRecord> m_keyTexts;
    std::set<HWND> m_closeGreyed;
    std::set<HWND> m_wmMaximised; // top-levels the window manager reported maximised
    DWORD m_guiThread = 0;
    QueuePump* m_pump = nullptr;
    std::atomic<bool> m_wakePosted{false};
    SizeMove m_sizeMove;
    HWND m_lastMouse = nullptr;
    bool m_lastClient = false;
    HWND m_pressed = nullptr;
    QWidget* m_captureWidget = nullptr;
    BYTE m_keySerial = 0;
    int m_drainDepth = 0;
    HWND m_menuPopup = nullptr;
    bool m_altAlone = false;
    Qt::MouseButtons m_buttons; // as the last mouse event left them
    HWND m_placing = nullptr;   // the window whose widget the layer is placing now
    POINT m_leftReleasedAt{};   // where the left button last went up
    QPoint m_pointerAtNote;     // where Qt's cursor was at the last mouse event (or the start)
};

GuiLayer& Layer();

// The window classes the layer itself provides, registered when it is installed.
void RegisterScrollBarClass();

} // namespace qxwin
