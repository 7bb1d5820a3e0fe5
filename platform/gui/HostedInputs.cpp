// The window classes that host a Qt input widget for real text and date entry: "Edit" (QLineEdit,
// QPlainTextEdit with ES_MULTILINE), "ComboBox" (QComboBox) and "SysDateTimePick32" (QDateTimeEdit).
//
// The Qt widget is a child of the window's own widget over its client area. Keys pressed in it take
// the system's path first: they are posted as WM_KEYDOWN/WM_KEYUP to the window, so the class
// library's PreTranslateMessage and IsDialogMessage see them, and only what reaches the window's own
// procedure is handed back to the Qt widget. Notifications (EN_*, CBN_*, DTN_DATETIMECHANGE) follow
// the user's changes; WM_SETTEXT on an edit sends EN_UPDATE then EN_CHANGE as well. The parent's
// WM_CTLCOLOREDIT (WM_CTLCOLORSTATIC when read-only or disabled) colours the widget, and each paint
// copies the widget into the window's surface so pictures of the window show it.
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QTextBlock>

#include "platform/gui/CommonControls_p.h"
#include "platform/gui/Dialogs_p.h"
#include "platform/gui/Gdi_p.h"
#include "platform/gui/WindowLayer_p.h"

namespace qxcc {
namespace hosted {

// Keeps one State record per window handle, made at WM_CREATE and forgotten at WM_NCDESTROY, and
// moves messages, keys and signals between the window and its Qt widget through it. Apart from a
// few messages caught earlier, a window procedure offers each message to Common and then handles
// its own. In the other direction a signal's lambda looks the record up by handle and notifies the
// parent unless quiet is set. A typed key makes one round: Router takes it from Qt, the window's
// procedure receives it as a message, and Deliver gives it to the widget. Creation fills the
// widget and calls Host before connecting signals, so the initial content notifies nobody.
enum class Kind { Edit, Combo, DateTime };

// One record per hosted window. widget is the same object as plain, combo or date, or as line for
// a single-line edit. An editable combo has both combo and line set, a drop-down list only combo,
// so code that works on the edit field tests line and not kind.
struct State {
    Kind kind = Kind::Edit;
    QWidget* widget = nullptr; // owned by the window's widget
    QLineEdit* line = nullptr; // the single-line edit, or the combo's edit field
    QPlainTextEdit* plain = nullptr;
    QComboBox* combo = nullptr;
    QDateTimeEdit* date = nullptr;
    HFONT font = nullptr;
    bool quiet = false; // a change made by a message: no user notifications
    int limit = 0;      // multi-line text limit (0: none)
    // The height the combo was created with, kept because the window itself is shrunk to its
    // selection field.
    int droppedHeight = 0;
    // Zero until CB_SETITEMHEIGHT sets it; CB_GETITEMHEIGHT then derives a height from the font.
    int itemHeight = 0;
    // True while a combo's list is open; set and cleared by Combo's showPopup and hidePopup.
    bool dropped = false;
};

// The table is allocated once and never deleted, so windows and signals that outlive static
// destruction at program exit can still look records up.
TStates<State>& States()
{
    static auto* s = new TStates<State>;
    return *s;
}

// A key handed back to the Qt widget is delivered straight, without the way through the queue.
thread_local bool t_delivering = false;

// Window messages carry UTF-8 bytes and the widgets hold UTF-16, so text crosses through Q and S.
// The length is passed along, so a zero byte inside the string does not end it.
QString Q(const std::string& s)
{
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}
std::string S(const QString& s)
{
    const QByteArray bytes = s.toUtf8();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

// Sends keys through the system's message path; gives focus clicks to the window's focus record.
class Router : public QObject {
public:
    explicit Router(HWND hwnd, QObject* parent) : QObject(parent), m_hwnd(hwnd) {}

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            // Deliver is handing this key to the widget at the moment. Routing it again would post
            // it to the window once more and it would never arrive.
            if (t_delivering) return false;
            // The key goes where our focus is: Qt's keyboard may still be here while a window just
            // opened (a dialog) has ours, and must not be taken back by the key.
            qxwin::Layer().Key(*static_cast<QKeyEvent*>(e), e->type() == QEvent::KeyPress);
            return true;
        }
        case QEvent::ShortcutOverride:
            // Every key is the window's to route, none a Qt shortcut.
            e->accept();
            return false;
        case QEvent::FocusIn: {
            // The user put the focus here (not Qt giving it back after a pop-up or on activation).
            const Qt::FocusReason why = static_cast<QFocusEvent*>(e)->reason();
            if (why != Qt::PopupFocusReason && why != Qt::ActiveWindowFocusReason &&
                why != Qt::OtherFocusReason && GetFocus() != m_hwnd && IsWindow(m_hwnd))
                SetFocus(m_hwnd);
            return false;
        }
        default: return QObject::eventFilter(watched, e);
        }
    }

private:
    HWND m_hwnd;
};

// Covers the widget and the children it has at this moment, because Qt gives the key to whichever
// inner widget has its focus. Parts made later are not covered, so a combo's edit field has to
// exist before Host is called.
void Watch(QWidget* w, QObject* router)
{
    w->installEventFilter(router);
    for (QWidget* child : w->findChildren<QWidget*>())
        child->installEventFilter(router);
}

// The Qt key of a virtual key, for keys handed back to the widget.
int QtKeyOf(WPARAM vk)
{
    if (vk >= 'A' && vk <= 'Z') return Qt::Key_A + static_cast<int>(vk - 'A');
    if (vk >= '0' && vk <= '9') return Qt::Key_0 + static_cast<int>(vk - '0');
    if (vk >= VK_F1 && vk <= VK_F12) return Qt::Key_F1 + static_cast<int>(vk - VK_F1);
    switch (vk) {
    case VK_BACK: return Qt::Key_Backspace;
    case VK_TAB: return Qt::Key_Tab;
    case VK_RETURN: return Qt::Key_Return;
    case VK_ESCAPE: return Qt::Key_Escape;
    case VK_SPACE: return Qt::Key_Space;
    case VK_PRIOR: return Qt::Key_PageUp;
    case VK_NEXT: return Qt::Key_PageDown;
    case VK_END: return Qt::Key_End;
    case VK_HOME: return Qt::Key_Home;
    case VK_LEFT: return Qt::Key_Left;
    case VK_UP: return Qt::Key_Up;
    case VK_RIGHT: return Qt::Key_Right;
    case VK_DOWN: return Qt::Key_Down;
    case VK_INSERT: return Qt::Key_Insert;
    case VK_DELETE: return Qt::Key_Delete;
    default: return 0;
    }
}

// A key that reached the window's own procedure goes on to the Qt widget, as it was typed when
// it came from Qt (its own key, modifiers and text), else made from the virtual key.
void Deliver(HWND hwnd, const State& s, UINT message, WPARAM vk, LPARAM lParam)
{
    // The widget itself, not through the application: an unused key must not travel on to the
    // window's own widget, which would post it again.
    QWidget* target = s.widget;
    const bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
    const MSG m{hwnd, message, vk, lParam, 0, {}};
    // The record holds the Qt key behind this message, if there was one. A qtKey of zero, as for a
    // message made by code, sends the lines below to the virtual key and the current state of
    // Shift, Ctrl and Alt.
    const qxwin::KeyRecord typed = qxwin::Layer().KeyOf(m);
    int key = typed.qtKey;
    auto mods = Qt::KeyboardModifiers::fromInt(typed.modifiers);
    // Text belongs to the press; a release that carried it too could be taken for a second
    // character.
    const std::string text = down ? typed.text : std::string();
    if (!key) {
        key = QtKeyOf(vk);
        mods = {};
        if (GetKeyState(VK_SHIFT) & 0x8000) mods |= Qt::ShiftModifier;
        if (GetKeyState(VK_CONTROL) & 0x8000) mods |= Qt::ControlModifier;
        if (GetKeyState(VK_MENU) & 0x8000) mods |= Qt::AltModifier;
    }
    if (!target || (!key && text.empty())) return;
    // Ctrl+Tab and Ctrl+Enter put a tab and a line break into a multi-line text, where Tab and
    // Enter alone may belong to the dialog.
    if (s.plain && down && (vk == VK_TAB || vk == VK_RETURN) && (mods & Qt::ControlModifier) &&
        !s.plain->isReadOnly()) {
        s.plain->insertPlainText(vk == VK_TAB ? QStringLiteral("\t") : QStringLiteral("\n"));
        return;
    }
    // Bit 30 of lParam says the key was already down, which marks a repeat on a press. On a
    // release that bit is set as a matter of course, hence the test of down.
    QKeyEvent event(down ? QEvent::KeyPress : QEvent::KeyRelease, key, mods, Q(text),
                    (lParam & (1 << 30)) != 0 && down);
    // Calling event() on the target skips its own event filters, but if the widget sends the key
    // on to a child through Qt, Router sees it there; the flag lets it pass. The cast is needed
    // because event() is public in QObject and protected in the widgets.
    t_delivering = true;
    static_cast<QObject*>(target)->event(&event);
    t_delivering = false;
}

// Where the client area lies in the window (its widget's coordinates).
QRect ClientRect(HWND hwnd)
{
    RECT wr{}, cr{};
    GetWindowRect(hwnd, &wr);
    GetClientRect(hwnd, &cr);
    POINT origin{0, 0};
    ClientToScreen(hwnd, &origin);
    // A client rectangle starts at 0,0, so its right and bottom are the width and height. With the
    // window at 100,50 and a frame of 2 pixels, the client origin is 102,52 on the screen and the
    // result starts at 2,2.
    return QRect(origin.x - wr.left, origin.y - wr.top, cr.right, cr.bottom);
}

void Place(HWND hwnd, State& s)
{
    if (s.widget) s.widget->setGeometry(ClientRect(hwnd));
}

// The parent's colours for the control, applied to the widget's palette.
void ApplyColors(HWND hwnd, State& s, HDC dc)
{
    const bool readOnly = !IsWindowEnabled(hwnd) || (s.kind == Kind::Edit && (StyleOf(hwnd) & ES_READONLY));
    const UINT message = readOnly ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT;
    // This has to come before GetTextColor below: a parent answers the colour message by setting
    // the text colour on dc and returning the background brush.
    const HBRUSH brush =
        ParentBrush(hwnd, dc, message, COLOR_WINDOWTEXT, readOnly ? COLOR_BTNFACE : COLOR_WINDOW);
    LOGBRUSH lb{};
    GetObject(brush, sizeof lb, &lb);
    const COLORREF back = lb.lbColor, text = GetTextColor(dc);
    QPalette palette = s.widget->palette();
    const QColor qb(GetRValue(back), GetGValue(back), GetBValue(back));
    const QColor qt(GetRValue(text), GetGValue(text), GetBValue(text));
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, qb);
        palette.setColor(group, QPalette::Window, qb);
        palette.setColor(group, QPalette::Button, qb);
        // The disabled group keeps the text colours it had, so a disabled widget still draws its
        // text in Qt's greyed shade on the parent's background.
        if (group != QPalette::Disabled) {
            palette.setColor(group, QPalette::Text, qt);
            palette.setColor(group, QPalette::WindowText, qt);
            palette.setColor(group, QPalette::ButtonText, qt);
        }
    }
    // This runs during painting, and setting a palette makes Qt update the widget. Setting it only
    // when something differs keeps one paint from causing the next.
    if (palette != s.widget->palette()) s.widget->setPalette(palette);
}

// Paints: the parent's colours, then the widget as Qt draws it, into the window's surface.
void Paint(HWND hwnd, State& s, HDC given)
{
    // The colours are applied inside the callback because asking the parent needs the device
    // context, and before the grab so that the picture already shows them.
    PaintInto(hwnd, reinterpret_cast<WPARAM>(given), [&](HDC dc) {
        ApplyColors(hwnd, s, dc);
        RECT client{};
        GetClientRect(hwnd, &client);
        if (client.right <= 0 || client.bottom <= 0 || !s.widget) return;
        // RGB32 takes four bytes a pixel, so rows have no padding and the bits fit a 32-bit bitmap
        // as they are. On a scaled screen the grab can hold more pixels than the client area,
        // which the next step evens out.
        QImage image = s.widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
        if (image.width() != client.right || image.height() != client.bottom)
            image = image.scaled(client.right, client.bottom);
        const HBITMAP bitmap = CreateBitmap(image.width(), image.height(), 1, 32, image.constBits());
        const HDC mem = CreateCompatibleDC(dc);
        const HGDIOBJ old = SelectObject(mem, bitmap);
        BitBlt(dc, 0, 0, image.width(), image.height(), mem, 0, 0, SRCCOPY);
        // GDI does not delete a bitmap that is still selected into a device context, so the old
        // object goes back before the two deletes.
        SelectObject(mem, old);
        DeleteDC(mem);
        DeleteObject(bitmap);
    });
}

void ApplyFont(State& s, HFONT font)
{
    // The handle is kept just as it was given, null included, because WM_GETFONT answers with it.
    // The widget gets a font built from whatever FontOr returns.
    s.font = font;
    LOGFONT lf{};
    if (s.widget && GetObject(FontOr(font), sizeof lf, &lf)) s.widget->setFont(qxgdi::MakeQFont(lf));
}

// The order of the tests matters for combos: one with an edit field answers with what stands in
// the field, even if no item matches, and a drop-down list, having no line, answers with its
// current item.
std::string TextNow(const State& s)
{
    if (s.plain) return S(s.plain->toPlainText());
    if (s.line) return S(s.line->text());
    if (s.combo) return S(s.combo->currentText());
    if (s.date) return S(s.date->text());
    return {};
}

// Keeps the window's own copy of its text, for code that reads it without a message.
void StoreText(HWND hwnd, const State& s)
{
    const std::string text = TextNow(s);
    // Goes straight to DefWindowProc. Sending WM_SETTEXT to the window would come back to its own
    // procedure, which would set the widget again and, for an edit, notify the parent.
    DefWindowProc(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

LRESULT CopyText(const State& s, WPARAM size, LPARAM buffer)
{
    return CopyOut(TextNow(s), reinterpret_cast<LPSTR>(buffer), static_cast<int>(size));
}

// Handling every hosted class shares: geometry, focus, fonts, colours, text and keys.
bool Common(HWND hwnd, State& s, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    result = 0;
    switch (message) {
    case WM_SIZE:
    case WM_MOVE: Place(hwnd, s); return true;
    case WM_SETFOCUS:
        // OtherFocusReason is one of the reasons Router ignores, so focus given here does not come
        // back as another SetFocus.
        if (s.widget) s.widget->setFocus(Qt::OtherFocusReason);
        NotifyCommand(hwnd, s.kind == Kind::Combo ? CBN_SETFOCUS : EN_SETFOCUS);
        return true;
    case WM_KILLFOCUS:
        if (s.widget && s.widget->hasFocus()) s.widget->clearFocus();
        // Closing the list here runs Combo::hidePopup, so CBN_CLOSEUP reaches the parent before
        // CBN_KILLFOCUS.
        if (s.combo && s.dropped) s.combo->hidePopup();
        if (s.kind != Kind::DateTime)
            NotifyCommand(hwnd, s.kind == Kind::Combo ? CBN_KILLFOCUS : EN_KILLFOCUS);
        return true;
    case WM_ENABLE:
        if (s.widget) s.widget->setEnabled(wParam != 0);
        InvalidateRect(hwnd, nullptr, FALSE);
        return true;
    case WM_SETFONT:
        ApplyFont(s, reinterpret_cast<HFONT>(wParam));
        if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, FALSE);
        return true;
    case WM_GETFONT: result = reinterpret_cast<LRESULT>(s.font); return true;
    case WM_PAINT:
    case WM_PRINTCLIENT: Paint(hwnd, s, reinterpret_cast<HDC>(wParam)); return true;
    // Claims the background as erased, since Paint covers the whole client area; a separate erase
    // would only flicker.
    case WM_ERASEBKGND: result = 1; return true;
    case WM_GETTEXT: result = CopyText(s, wParam, lParam); return true;
    // Counts UTF-8 bytes, not characters, to match what WM_GETTEXT copies: a text of one "ä" has
    // length 2.
    case WM_GETTEXTLENGTH: result = static_cast<LRESULT>(TextNow(s).size()); return true;
    case WM_KEYDOWN:
    case WM_KEYUP: Deliver(hwnd, s, message, wParam, lParam); return true;
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        // The widget hears system keys too (Alt+Down drops a list), and so does the frame: Alt+F4,
        // Alt alone and F10 are the window's.
        Deliver(hwnd, s, message, wParam, lParam);
        result = DefWindowProc(hwnd, message, wParam, lParam);
        return true;
    case WM_CHAR: return true; // the text came with the key
    case WM_SYSCHAR: result = DefWindowProc(hwnd, message, wParam, lParam); return true; // a menu's mnemonic
    case WM_NCDESTROY:
        // This is the last message a window gets. Signals that the widget still raises while it is
        // torn down look the record up by handle, find none and stop.
        States().Forget(hwnd);
        result = DefWindowProc(hwnd, message, wParam, lParam);
        return true;
    default: return false;
    }
}

// Takes a finished widget into the window. s.widget has to be set before Place and ApplyFont,
// which work through it, and callers connect their signals afterwards.
void Host(HWND hwnd, State& s, QWidget* w)
{
    // The Qt widget brings its own scroll bars (a combo's belong to its list): none in the frame.
    const LONG_PTR style = GetWindowLongPtr(hwnd, GWL_STYLE);
    if (style & (WS_VSCROLL | WS_HSCROLL)) {
        // The style bits are gone after this, so a caller that needs them must have read them
        // earlier. SWP_FRAMECHANGED below has the frame worked out anew, which gives the bars'
        // space to the client area before Place measures it.
        SetWindowLongPtr(hwnd, GWL_STYLE, style & ~static_cast<LONG_PTR>(WS_VSCROLL | WS_HSCROLL));
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }
    const auto entry = qxwin::Layer().Entry(hwnd);
    s.widget = w;
    // From here the window's widget owns w and deletes it with itself. Qt hides a widget when its
    // parent changes, which is why show() follows once place, font and state are set.
    if (entry && entry->widget) w->setParent(entry->widget);
    w->setAutoFillBackground(true);
    Place(hwnd, s);
    ApplyFont(s, nullptr);
    w->setEnabled(IsWindowEnabled(hwnd) != FALSE);
    w->show();
    // The router is a child of the widget it watches, so it goes when the widget goes.
    Watch(w, new Router(hwnd, w));
}

// ---- edits ---------------------------------------------------------------------------------------------
bool LabelEditor(HWND hwnd)
{
    char cls[32] = {};
    const HWND parent = GetParent(hwnd);
    return parent && GetClassName(parent, cls, sizeof cls) &&
           (strcasecmp(cls, WC_LISTVIEW) == 0 || strcasecmp(cls, WC_TREEVIEW) == 0);
}

// Both edit signals end here. The window's copy of the text and its picture are renewed even for a
// quiet change; only the parent's notifications are held back. The text is stored first, so a
// parent that reads it while handling EN_CHANGE gets the new one.
void EditChanged(HWND hwnd, State& s)
{
    StoreText(hwnd, s);
    InvalidateRect(hwnd, nullptr, FALSE);
    if (s.quiet) return;
    NotifyCommand(hwnd, EN_UPDATE);
    NotifyCommand(hwnd, EN_CHANGE);
}

void CreateEdit(HWND hwnd, State& s, const CREATESTRUCT& cs)
{
    // Taken before Host strips WS_VSCROLL and WS_HSCROLL from the window; the wrapping and scroll
    // bar choices below depend on those bits.
    const DWORD style = StyleOf(hwnd);
    s.kind = Kind::Edit;
    const QString text = Q(cs.lpszName ? cs.lpszName : "");
    if (style & ES_MULTILINE) {
        s.plain = new QPlainTextEdit;
        s.plain->setFrameShape(QFrame::NoFrame);
        s.plain->setPlainText(text);
        s.plain->setReadOnly((style & ES_READONLY) != 0);
        // A text that can scroll sideways is not wrapped; without either style, lines break at the
        // widget's width.
        s.plain->setLineWrapMode((style & (WS_HSCROLL | ES_AUTOHSCROLL)) ? QPlainTextEdit::NoWrap
                                                                         : QPlainTextEdit::WidgetWidth);
        s.plain->setVerticalScrollBarPolicy((style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded
                                                                 : Qt::ScrollBarAlwaysOff);
        s.plain->setHorizontalScrollBarPolicy((style & WS_HSCROLL) ? Qt::ScrollBarAsNeeded
                                                                   : Qt::ScrollBarAlwaysOff);
        Host(hwnd, s, s.plain);
        QObject::connect(s.plain, &QPlainTextEdit::textChanged, s.plain, [hwnd] {
            if (const auto st = States().Find(hwnd)) EditChanged(hwnd, *st);
        });
        return;
    }
    s.line = new QLineEdit;
    s.line->setFrame(false);
    s.line->setText(text);
    s.line->setReadOnly((style & ES_READONLY) != 0);
    if (style & ES_PASSWORD) s.line->setEchoMode(QLineEdit::Password);
    if (style & ES_NUMBER)
        s.line->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), s.line));
    // Each case compares the masked value as a whole, so a style with both bits set matches
    // neither and is aligned left.
    const int justify = style & (ES_CENTER | ES_RIGHT);
    s.line->setAlignment((justify == ES_CENTER  ? Qt::AlignHCenter
                          : justify == ES_RIGHT ? Qt::AlignRight
                                                : Qt::AlignLeft) |
                         Qt::AlignVCenter);
    Host(hwnd, s, s.line);
    // textEdited follows the user's typing and is not raised by setText, so changing the case
    // below does not enter this handler again.
    QObject::connect(s.line, &QLineEdit::textEdited, s.line, [hwnd](const QString& t) {
        const auto st = States().Find(hwnd);
        if (!st) return;
        const DWORD style = StyleOf(hwnd);
        if (style & (ES_UPPERCASE | ES_LOWERCASE)) {
            const QString cased = (style & ES_UPPERCASE) ? t.toUpper() : t.toLower();
            if (cased != t) {
                // setText moves the caret to the end. With ES_UPPERCASE and "c" typed inside "AB",
                // the text is "AcB" and the caret 2; after setText("ACB") it would be 3, so 2 is
                // put back.
                const int cursor = st->line->cursorPosition();
                st->line->setText(cased);
                st->line->setCursorPosition(cursor);
            }
        }
        EditChanged(hwnd, *st);
    });
}

// The text of one line of a multi-line edit.
QString LineText(const State& s, int line)
{
    if (s.plain) {
        const QTextBlock block = s.plain->document()->findBlockByNumber(line);
        return block.isValid() ? block.text() : QString();
    }
    return line == 0 ? s.line->text() : QString();
}

int LineStart(const State& s, int line)
{
    if (s.plain) {
        const QTextBlock block = s.plain->document()->findBlockByNumber(line);
        return block.isValid() ? block.position() : -1;
    }
    return line == 0 ? 0 : -1;
}

int LineOf(const State& s, int pos)
{
    if (s.plain) return s.plain->document()->findBlock(pos).blockNumber();
    return 0;
}

// Without a selection both ends are the caret's position, so callers need no separate case for it.
// start is never greater than end, whichever way the user dragged.
void Selection(const State& s, int* start, int* end)
{
    if (s.plain) {
        const QTextCursor c = s.plain->textCursor();
        *start = c.selectionStart();
        *end = c.selectionEnd();
    } else if (s.line) {
        *start = s.line->hasSelectedText() ? s.line->selectionStart() : s.line->cursorPosition();
        *end =
            s.line->hasSelectedText() ? static_cast<int>(s.line->selectionEnd()) : s.line->cursorPosition();
    } else {
        *start = *end = 0;
    }
}

// Needs plain or line to be set; a combo calls it for its edit field. The ends may come in either
// order, and the caret lands at the higher one.
void SetSelection(State& s, int start, int end)
{
    const int length = static_cast<int>(s.plain ? s.plain->toPlainText().size() : s.line->text().size());
    if (start < 0) {
        // -1 leaves no selection, the caret where it was.
        int a = 0, b = 0;
        Selection(s, &a, &b);
        start = end = b;
    }
    // With five characters, (0, -1) selects 0 to 5. (9, 2) has its start cut to 5 and then
    // swapped, which selects 2 to 5.
    if (end < 0 || end > length) end = length;
    start = std::min(start, length);
    const int lo = std::min(start, end), hi = std::max(start, end);
    if (s.plain) {
        QTextCursor c = s.plain->textCursor();
        // The first call moves caret and anchor together to lo; the second moves the caret alone,
        // which stretches the selection from lo to hi.
        c.setPosition(lo);
        c.setPosition(hi, QTextCursor::KeepAnchor);
        s.plain->setTextCursor(c);
    } else {
        s.line->setSelection(lo, hi - lo);
        if (hi == lo) s.line->setCursorPosition(lo);
    }
}

// What an edit asks of its dialog. A multi-line text takes its keys, except that Tab (without
// Ctrl) moves on, Escape cancels, and Enter presses the default button unless ES_WANTRETURN (or
// Ctrl) makes it a new line; asked without a message, it answers for the keys in general.
LRESULT EditDlgCode(HWND hwnd, const State& s, const MSG* msg)
{
    LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    // Enter and Escape have to reach EditProc, which ends the label edit with them, and not the
    // buttons of a surrounding dialog.
    if (LabelEditor(hwnd)) return code | DLGC_WANTALLKEYS;
    if (!s.plain) return code;
    code |= DLGC_WANTALLKEYS;
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_CHAR)) return code;
    const bool control = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    // A key message carries a virtual key and a character message a character code. Both are
    // brought to the virtual key, so that a press and the character made from it get the same
    // answer.
    const WPARAM key = msg->message == WM_CHAR ? (msg->wParam == '\t'   ? VK_TAB
                                                  : msg->wParam == '\r' ? VK_RETURN
                                                  : msg->wParam == 27   ? VK_ESCAPE
                                                                        : 0)
                                               : msg->wParam;
    const bool dialogs = (key == VK_TAB && !control) || key == VK_ESCAPE ||
                         (key == VK_RETURN && !control && !(StyleOf(hwnd) & ES_WANTRETURN));
    // Only the claim to all keys is withdrawn; arrows, characters and the select-all on entry stay
    // as they were.
    return dialogs ? code & ~static_cast<LRESULT>(DLGC_WANTALLKEYS) : code;
}

LRESULT CALLBACK EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CREATE) {
        // Get makes the record here and Find looks it up from then on. Messages that arrive before
        // the widget is in place fall through to DefWindowProc below.
        const auto s = States().Get(hwnd);
        CreateEdit(hwnd, *s, *reinterpret_cast<const CREATESTRUCT*>(lParam));
        StoreText(hwnd, *s);
        return 0;
    }
    const auto state = States().Find(hwnd);
    if (!state || !state->widget) return DefWindowProc(hwnd, message, wParam, lParam);
    State& s = *state;
    LRESULT result = 0;
    // Has to stand before Common, which would hand the key to the widget. The message is posted
    // and not sent, so this procedure has returned before the parent acts on it; wParam is 1 for
    // Enter and 0 for Escape.
    if (message == WM_KEYDOWN && LabelEditor(hwnd) && (wParam == VK_RETURN || wParam == VK_ESCAPE)) {
        PostMessage(GetParent(hwnd), WM_QXLABELEDITDONE, wParam == VK_RETURN, 0);
        return 0;
    }
    if (Common(hwnd, s, message, wParam, lParam, result)) return result;
    switch (message) {
    case WM_GETDLGCODE: return EditDlgCode(hwnd, s, reinterpret_cast<const MSG*>(lParam));
    case WM_SETTEXT: {
        // setPlainText raises textChanged and so runs EditChanged, which stops at this flag. The
        // parent therefore gets one EN_UPDATE and one EN_CHANGE, the pair sent below.
        s.quiet = true;
        const QString text = Q(TextIn(reinterpret_cast<LPCSTR>(lParam)));
        if (s.plain)
            s.plain->setPlainText(text);
        else
            s.line->setText(text);
        s.quiet = false;
        StoreText(hwnd, s);
        InvalidateRect(hwnd, nullptr, FALSE);
        // Set by code, the text still tells the parent it changed.
        NotifyCommand(hwnd, EN_UPDATE);
        NotifyCommand(hwnd, EN_CHANGE);
        return TRUE;
    }
    case EM_SETSEL: SetSelection(s, static_cast<int>(wParam), static_cast<int>(lParam)); return 0;
    case EM_GETSEL: {
        int start = 0, end = 0;
        Selection(s, &start, &end);
        // Either pointer may be null. The packed return value has 16 bits for each end, so
        // positions above 65535 come out whole only through the pointers.
        if (wParam) *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(start);
        if (lParam) *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(end);
        return MAKELONG(static_cast<WORD>(start), static_cast<WORD>(end));
    }
    case EM_REPLACESEL: {
        const QString text = Q(TextIn(reinterpret_cast<LPCSTR>(lParam)));
        // Both insert calls replace the selection, or insert at the caret if there is none. The
        // flag keeps the widget's own signal from notifying as well as the two calls below.
        s.quiet = true;
        if (s.plain)
            s.plain->insertPlainText(text);
        else
            s.line->insert(text);
        s.quiet = false;
        StoreText(hwnd, s);
        NotifyCommand(hwnd, EN_UPDATE);
        NotifyCommand(hwnd, EN_CHANGE);
        return 0;
    }
    case EM_SCROLLCARET:
        if (s.plain) s.plain->ensureCursorVisible();
        return TRUE;
    case EM_LIMITTEXT:
        // Zero asks for the largest limit and is stored as that number, because a stored 0 means
        // no limit was ever set and makes EM_GETLIMITTEXT fall back to the widget's own.
        s.limit = wParam ? static_cast<int>(wParam) : 0x7FFFFFFE;
        if (s.line) s.line->setMaxLength(std::min(s.limit, 32767 * 1024));
        return 0;
    case EM_GETLIMITTEXT: return s.limit ? s.limit : (s.line ? s.line->maxLength() : 0x7FFFFFFE);
    case EM_GETMODIFY: return s.plain ? s.plain->document()->isModified() : s.line->isModified();
    case EM_SETMODIFY:
        if (s.plain)
            s.plain->document()->setModified(wParam != 0);
        else
            s.line->setModified(wParam != 0);
        return 0;
    case EM_SETREADONLY: {
        if (s.plain)
            s.plain->setReadOnly(wParam != 0);
        else
            s.line->setReadOnly(wParam != 0);
        // The style bit has to follow the widget's state: ApplyColors reads it to choose between
        // WM_CTLCOLORSTATIC and WM_CTLCOLOREDIT, and the repaint below picks up the new colours.
        const LONG_PTR style = GetWindowLongPtr(hwnd, GWL_STYLE);
        SetWindowLongPtr(hwnd, GWL_STYLE, wParam ? (style | ES_READONLY) : (style & ~ES_READONLY));
        InvalidateRect(hwnd, nullptr, FALSE);
        return TRUE;
    }
    case EM_SETPASSWORDCHAR:
        if (s.line) s.line->setEchoMode(wParam ? QLineEdit::Password : QLineEdit::Normal);
        return 0;
    case EM_GETPASSWORDCHAR: return s.line && s.line->echoMode() == QLineEdit::Password ? '*' : 0;
    case EM_CANUNDO: return s.plain ? s.plain->document()->isUndoAvailable() : s.line->isUndoAvailable();
    case EM_UNDO:
    case WM_UNDO:
        if (s.plain)
            s.plain->undo();
        else
            s.line->undo();
        return TRUE;
    case EM_EMPTYUNDOBUFFER:
        if (s.plain) s.plain->document()->clearUndoRedoStacks();
        return 0;
    case WM_CUT:
        if (s.plain)
            s.plain->cut();
        else
            s.line->cut();
        return 0;
    case WM_COPY:
        if (s.plain)
            s.plain->copy();
        else
            s.line->copy();
        return 0;
    case WM_PASTE:
        if (s.plain)
            s.plain->paste();
        else
            s.line->paste();
        return 0;
    case WM_CLEAR:
        if (s.plain)
            s.plain->textCursor().removeSelectedText();
        else
            s.line->del();
        return 0;
    case EM_GETLINECOUNT: return s.plain ? s.plain->document()->blockCount() : 1;
    case EM_LINEINDEX: {
        int line = static_cast<int>(wParam);
        if (line < 0) {
            int a = 0, b = 0;
            Selection(s, &a, &b);
            line = LineOf(s, a);
        }
        return LineStart(s, line);
    }
    case EM_LINELENGTH: {
        const int pos = static_cast<int>(wParam);
        return LineText(s, pos < 0 ? 0 : LineOf(s, pos)).size();
    }
    case EM_LINEFROMCHAR: {
        int pos = static_cast<int>(wParam);
        if (pos < 0) {
            int b = 0;
            Selection(s, &pos, &b);
        }
        return LineOf(s, pos);
    }
    case EM_GETLINE: {
        // The buffer's first WORD gives its size; the line is not terminated.
        auto* buffer = reinterpret_cast<char*>(lParam);
        if (!buffer) return 0;
        WORD size = 0;
        // The size has to be read before the text is copied, since the text overwrites the same
        // bytes. With a size of 10 and the line "cde", three bytes are copied and 3 is returned.
        std::memcpy(&size, buffer, sizeof size);
        const std::string line = S(LineText(s, static_cast<int>(wParam)));
        const size_t n = std::min<size_t>(size, line.size());
        std::memcpy(buffer, line.data(), n);
        return static_cast<LRESULT>(n);
    }
    case EM_GETFIRSTVISIBLELINE: return s.plain ? s.plain->cursorForPosition(QPoint(0, 0)).blockNumber() : 0;
    case EM_LINESCROLL:
        // The scroll bar of a QPlainTextEdit counts in lines, so lParam is added as it is.
        // setValue holds the sum within the bar's range, and a negative lParam scrolls up.
        if (s.plain)
            s.plain->verticalScrollBar()->setValue(s.plain->verticalScrollBar()->value() +
                                                   static_cast<int>(lParam));
        return TRUE;
    case EM_GETRECT:
        if (lParam) GetClientRect(hwnd, reinterpret_cast<RECT*>(lParam));
        return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

// ---- combo boxes
// --------------------------------------------------------------------------------------------
class Combo : public QComboBox {
public:
    explicit Combo(HWND hwnd) : m_hwnd(hwnd) {}
    void showPopup() override
    {
        // Sent before the list is shown, so a parent that fills the combo while handling
        // CBN_DROPDOWN has its items in the list that opens.
        NotifyCommand(m_hwnd, CBN_DROPDOWN);
        if (const auto s = States().Find(m_hwnd)) s->dropped = true;
        QComboBox::showPopup();
    }
    void hidePopup() override
    {
        QComboBox::hidePopup();
        const auto s = States().Find(m_hwnd);
        // hidePopup may be called with no list open; the flag lets through one CBN_CLOSEUP for
        // each opening. It is cleared before the notification, so CB_GETDROPPEDSTATE already
        // answers closed inside the parent's handler.
        if (!s || !s->dropped) return;
        s->dropped = false;
        NotifyCommand(m_hwnd, CBN_CLOSEUP);
    }

private:
    HWND m_hwnd;
};

// The height of the closed combo: a font with lines of 16 pixels gives a window of 24.
int FieldHeight(const State& s)
{
    return LineHeightOf(s.font) + 8;
}

// Searches from after `start` to the end, then from the beginning, case-insensitively: the whole
// text with `exact`, a prefix otherwise.
int Find(const State& s, int start, const std::string& text, bool exact)
{
    const int n = s.combo->count();
    if (n == 0) return CB_ERR;
    // With 4 items and start 1 the order is 2, 3, 0, 1, so the start item itself is tried last.
    // After the last item, start 3, first is 4 and the remainder brings it to 0. A start of -1
    // begins at item 0.
    const int first = start < 0 || start >= n ? 0 : start + 1;
    const QString wanted = Q(text);
    for (int k = 0; k < n; ++k) {
        const int i = (first + k) % n;
        const QString item = s.combo->itemText(i);
        if (exact ? item.compare(wanted, Qt::CaseInsensitive) == 0
                  : item.startsWith(wanted, Qt::CaseInsensitive))
            return i;
    }
    return CB_ERR;
}

// A negative at means the caller named no place, and only then does CBS_SORT count.
// CB_INSERTSTRING turns its -1 into the item count beforehand, so it appends even to a sorted
// list. Returns the index the item got.
int AddString(HWND hwnd, State& s, const std::string& text, int at)
{
    if (at < 0 && (StyleOf(hwnd) & CBS_SORT)) {
        at = 0;
        const QString q = Q(text);
        // Stops at the first item greater than the new one, so equal texts keep their order of
        // arrival: "apple" added to "Apple", "Pear" goes to index 1.
        while (at < s.combo->count() && s.combo->itemText(at).compare(q, Qt::CaseInsensitive) <= 0)
            ++at;
    }
    if (at < 0 || at > s.combo->count()) at = s.combo->count();
    s.quiet = true;
    // Each item starts with a data value of 0, which CB_GETITEMDATA returns until CB_SETITEMDATA
    // changes it.
    s.combo->insertItem(at, Q(text), QVariant::fromValue<qlonglong>(0));
    // Qt selects the first item added to an empty list; the control selects nothing by itself.
    if (s.combo->count() == 1) s.combo->setCurrentIndex(-1);
    s.quiet = false;
    return at;
}

// A selection made by message: the parent gets no CBN_SELCHANGE, which is sent from the activated
// signal that Qt raises for the user's choice. An index of -1 leaves nothing selected.
void Select(HWND hwnd, State& s, int index)
{
    s.quiet = true;
    s.combo->setCurrentIndex(index);
    // Text the user typed need not belong to an item, so the field is emptied explicitly.
    if (index < 0 && s.line) s.line->clear();
    s.quiet = false;
    StoreText(hwnd, s);
    InvalidateRect(hwnd, nullptr, FALSE);
}

void CreateCombo(HWND hwnd, State& s, const CREATESTRUCT& cs)
{
    s.kind = Kind::Combo;
    s.combo = new Combo(hwnd);
    // The low two bits hold the combo's type as a number, not as separate flags, so they are
    // compared as a whole.
    const DWORD type = StyleOf(hwnd) & 3;
    s.combo->setEditable(type != CBS_DROPDOWNLIST);
    // Qt would otherwise add the typed text to the list when Enter is pressed in the field.
    s.combo->setInsertPolicy(QComboBox::NoInsert);
    s.combo->setFrame(false);
    // Null for a drop-down list. It can be fetched only after setEditable, which creates the
    // field.
    s.line = s.combo->lineEdit();
    if (s.line) s.line->setFrame(false);
    s.droppedHeight = cs.cy;
    Host(hwnd, s, s.combo);
    // The window is as tall as its selection field; the template's height is the dropped list's.
    SetWindowPos(hwnd, nullptr, 0, 0, cs.cx, FieldHeight(s), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // activated is raised for the user's choice, even if the same item is picked again, and not
    // for setCurrentIndex.
    QObject::connect(s.combo, qOverload<int>(&QComboBox::activated), s.combo, [hwnd](int) {
        const auto st = States().Find(hwnd);
        if (!st || st->quiet) return;
        StoreText(hwnd, *st);
        InvalidateRect(hwnd, nullptr, FALSE);
        NotifyCommand(hwnd, CBN_SELCHANGE);
        if (st->dropped) NotifyCommand(hwnd, CBN_SELENDOK);
    });
    if (s.line)
        QObject::connect(s.line, &QLineEdit::textEdited, s.line, [hwnd](const QString&) {
            // The handlers capture the window handle and not the record, and look the record up
            // each time, so a signal that comes after WM_NCDESTROY finds nothing.
            const auto st = States().Find(hwnd);
            if (!st || st->quiet) return;
            StoreText(hwnd, *st);
            InvalidateRect(hwnd, nullptr, FALSE);
            NotifyCommand(hwnd, CBN_EDITUPDATE);
            NotifyCommand(hwnd, CBN_EDITCHANGE);
        });
}

LRESULT CALLBACK ComboProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CREATE) {
        const auto s = States().Get(hwnd);
        CreateCombo(hwnd, *s, *reinterpret_cast<const CREATESTRUCT*>(lParam));
        return 0;
    }
    const auto state = States().Find(hwnd);
    if (!state || !state->combo) return DefWindowProc(hwnd, message, wParam, lParam);
    State& s = *state;
    LRESULT result = 0;
    if (message == WM_SETFONT) {
        // Common has to store the new font first, because FieldHeight measures s.font. The window
        // keeps its width and takes the height that fits the font.
        Common(hwnd, s, message, wParam, lParam, result);
        RECT r{};
        GetWindowRect(hwnd, &r);
        SetWindowPos(hwnd, nullptr, 0, 0, WidthOf(r), FieldHeight(s),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    if (Common(hwnd, s, message, wParam, lParam, result)) return result;
    const int count = s.combo->count();
    // Many CB_ messages carry an item index in wParam, so it is read and checked once here. For
    // the others index and valid mean nothing and are not used. count is the number before the
    // message takes effect.
    const int index = static_cast<int>(wParam);
    const bool valid = index >= 0 && index < count;
    switch (message) {
    case WM_GETDLGCODE: return DLGC_WANTCHARS | DLGC_WANTARROWS | (s.line ? DLGC_HASSETSEL : 0);
    case WM_SETTEXT: {
        const std::string text = TextIn(reinterpret_cast<LPCSTR>(lParam));
        if (s.line) {
            s.quiet = true;
            s.line->setText(Q(text));
            s.quiet = false;
            StoreText(hwnd, s);
            InvalidateRect(hwnd, nullptr, FALSE);
            return TRUE;
        }
        // A drop-down list has no field to write in, so the text must be that of an item, whole
        // but in any case. Without a match the selection stays as it was.
        const int i = Find(s, -1, text, true);
        if (i == CB_ERR) return CB_ERR;
        Select(hwnd, s, i);
        return TRUE;
    }
    case CB_ADDSTRING: return AddString(hwnd, s, TextIn(reinterpret_cast<LPCSTR>(lParam)), -1);
    case CB_INSERTSTRING:
        return AddString(hwnd, s, TextIn(reinterpret_cast<LPCSTR>(lParam)), index < 0 ? count : index);
    case CB_DELETESTRING:
        if (!valid) return CB_ERR;
        s.quiet = true;
        s.combo->removeItem(index);
        s.quiet = false;
        return s.combo->count();
    case CB_RESETCONTENT:
        s.quiet = true;
        s.combo->clear();
        if (s.line) s.line->clear();
        s.quiet = false;
        StoreText(hwnd, s);
        InvalidateRect(hwnd, nullptr, FALSE);
        return CB_OKAY;
    case CB_GETCOUNT: return count;
    case CB_GETCURSEL: return s.combo->currentIndex() < 0 ? CB_ERR : s.combo->currentIndex();
    case CB_SETCURSEL:
        if (!valid) {
            // -1 (or any index outside) clears the selection and the field.
            Select(hwnd, s, -1);
            return CB_ERR;
        }
        Select(hwnd, s, index);
        return index;
    case CB_GETLBTEXT:
        if (!valid) return CB_ERR;
        // The message carries no buffer size, so the caller must have made room beforehand, going
        // by CB_GETLBTEXTLEN.
        return CopyOut(S(s.combo->itemText(index)), reinterpret_cast<LPSTR>(lParam), 0x7FFFFFFF);
    case CB_GETLBTEXTLEN: return valid ? static_cast<LRESULT>(S(s.combo->itemText(index)).size()) : CB_ERR;
    case CB_FINDSTRING: return Find(s, index, TextIn(reinterpret_cast<LPCSTR>(lParam)), false);
    case CB_FINDSTRINGEXACT: return Find(s, index, TextIn(reinterpret_cast<LPCSTR>(lParam)), true);
    case CB_SELECTSTRING: {
        // The search starts after the given index and takes a prefix: "Pe" selects "Pear". The
        // selection changes only on a match.
        const int i = Find(s, index, TextIn(reinterpret_cast<LPCSTR>(lParam)), false);
        if (i != CB_ERR) Select(hwnd, s, i);
        return i;
    }
    case CB_GETITEMDATA: return valid ? static_cast<LRESULT>(s.combo->itemData(index).toLongLong()) : CB_ERR;
    case CB_SETITEMDATA:
        if (!valid) return CB_ERR;
        s.combo->setItemData(index, QVariant::fromValue<qlonglong>(static_cast<qlonglong>(lParam)));
        return TRUE;
    case CB_SHOWDROPDOWN:
        if (wParam)
            s.combo->showPopup();
        else
            s.combo->hidePopup();
        return TRUE;
    case CB_GETDROPPEDSTATE: return s.dropped ? TRUE : FALSE;
    case CB_GETDROPPEDCONTROLRECT: {
        if (!lParam) return CB_ERR;
        RECT r{};
        GetWindowRect(hwnd, &r);
        // The rectangle covers field and list together and is never shorter than the window.
        // Created 120 high and now 24 high at top 50, it reaches down to 170.
        r.bottom = r.top + std::max(s.droppedHeight, static_cast<int>(HeightOf(r)));
        *reinterpret_cast<RECT*>(lParam) = r;
        return TRUE;
    }
    case CB_SETITEMHEIGHT:
        // Index -1 means the selection field, whose height is that of the window. Any other index
        // sets one height that is shared by all items.
        if (index == -1) {
            RECT r{};
            GetWindowRect(hwnd, &r);
            SetWindowPos(hwnd, nullptr, 0, 0, WidthOf(r), static_cast<int>(lParam),
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        } else {
            s.itemHeight = static_cast<int>(lParam);
        }
        return 0;
    case CB_GETITEMHEIGHT: {
        if (index == -1) {
            RECT r{};
            GetWindowRect(hwnd, &r);
            return HeightOf(r);
        }
        return s.itemHeight ? s.itemHeight : LineHeightOf(s.font) + 2;
    }
    case CB_GETDROPPEDWIDTH: return s.combo->view()->minimumWidth();
    case CB_SETDROPPEDWIDTH: s.combo->view()->setMinimumWidth(index); return index;
    case CB_GETEDITSEL: {
        int start = 0, end = 0;
        if (s.line) Selection(s, &start, &end);
        if (wParam) *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(start);
        if (lParam) *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(end);
        return MAKELONG(static_cast<WORD>(start), static_cast<WORD>(end));
    }
    case CB_SETEDITSEL:
        if (!s.line) return CB_ERR;
        // Both ends come packed in lParam as 16-bit halves. The cast to short turns 0xFFFF back
        // into -1, which SetSelection takes as the end of the text, or as no selection when it is
        // the start.
        SetSelection(s, static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        return TRUE;
    case CB_LIMITTEXT:
        if (s.line) s.line->setMaxLength(wParam ? static_cast<int>(wParam) : 32767);
        return TRUE;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

// ---- date-time pickers
// --------------------------------------------------------------------------------------
QDateTime FromSystemTime(const SYSTEMTIME& st)
{
    return QDateTime(QDate(st.wYear, st.wMonth, st.wDay),
                     QTime(st.wHour, st.wMinute, st.wSecond, st.wMilliseconds));
}

SYSTEMTIME ToSystemTime(const QDateTime& dt)
{
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(dt.date().year());
    st.wMonth = static_cast<WORD>(dt.date().month());
    st.wDay = static_cast<WORD>(dt.date().day());
    // Qt counts Monday as 1 up to Sunday as 7, SYSTEMTIME counts Sunday as 0: 7 % 7 gives 0, and
    // the other days keep their number.
    st.wDayOfWeek = static_cast<WORD>(dt.date().dayOfWeek() % 7);
    st.wHour = static_cast<WORD>(dt.time().hour());
    st.wMinute = static_cast<WORD>(dt.time().minute());
    st.wSecond = static_cast<WORD>(dt.time().second());
    st.wMilliseconds = static_cast<WORD>(dt.time().msec());
    return st;
}

// A picture format ("dd'.'MM'.'yyyy", "hh':'mm tt") in Qt's words: the letters agree but for the
// a.m./p.m. marker.
QString QtFormat(const std::string& format)
{
    QString out;
    bool quoted = false;
    for (size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        // The quote marks are copied too, since Qt quotes literal text the same way; the flag only
        // protects a "t" inside them. "hh':'mm tt" becomes "hh':'mm AP".
        if (c == '\'') quoted = !quoted;
        if (!quoted && c == 't') {
            const bool two = i + 1 < format.size() && format[i + 1] == 't';
            out += two ? "AP" : "A";
            if (two) ++i;
            continue;
        }
        out += QChar(c);
    }
    return out;
}

// A click in a date-time picker takes the whole field under it (day, month, year, hour …), so the
// digits typed next replace that field; Qt's own edit would only place a caret there, where a
// full field refuses every digit.
class FieldOnClick : public QObject {
public:
    FieldOnClick(QDateTimeEdit* date, QLineEdit* line) : QObject(date), m_date(date), m_line(line) {}

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched != m_line || e->type() != QEvent::MouseButtonRelease ||
            static_cast<QMouseEvent*>(e)->button() != Qt::LeftButton)
            return false;
        // The release ends the click first; the caret it left names the field.
        static_cast<QObject*>(m_line)->event(e);
        // A range the user has dragged over is left alone; only a plain click is widened to its
        // field.
        if (!m_line->hasSelectedText()) m_date->setSelectedSection(m_date->currentSection());
        return true;
    }

private:
    QDateTimeEdit* m_date;
    QLineEdit* m_line;
};

void CreateDateTime(HWND hwnd, State& s)
{
    s.kind = Kind::DateTime;
    const DWORD style = StyleOf(hwnd);
    s.date = new QDateTimeEdit;
    s.date->setFrame(false);
    // DTS_TIMEFORMAT consists of more than one bit and shares one with DTS_UPDOWN, so the whole
    // mask is compared; a simple bit test would take an up-down date picker for a time picker.
    const bool time = (style & DTS_TIMEFORMAT) == DTS_TIMEFORMAT;
    s.date->setDisplayFormat(time                           ? "HH:mm:ss"
                             : (style & DTS_LONGDATEFORMAT) ? "dddd, d MMMM yyyy"
                                                            : "dd.MM.yyyy");
    // A calendar is offered only for dates, and not where the style asks for up-down arrows in its
    // place.
    s.date->setCalendarPopup(!time && !(style & DTS_UPDOWN));
    s.date->setDateTime(QDateTime::currentDateTime());
    Host(hwnd, s, s.date);
    // Qt calls the filter installed last first, so this one sees a click before Router does. Keys
    // are passed on to Router untouched.
    if (auto* line = s.date->findChild<QLineEdit*>())
        line->installEventFilter(new FieldOnClick(s.date, line));
    QObject::connect(s.date, &QDateTimeEdit::dateTimeChanged, s.date, [hwnd](const QDateTime& dt) {
        const auto st = States().Find(hwnd);
        if (!st || st->quiet) return;
        InvalidateRect(hwnd, nullptr, FALSE);
        NMDATETIMECHANGE nm{};
        nm.dwFlags = GDT_VALID;
        nm.st = ToSystemTime(dt);
        Notify(hwnd, nm.nmhdr, DTN_DATETIMECHANGE);
    });
}

LRESULT CALLBACK DateTimeProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CREATE) {
        CreateDateTime(hwnd, *States().Get(hwnd));
        return 0;
    }
    const auto state = States().Find(hwnd);
    if (!state || !state->date) return DefWindowProc(hwnd, message, wParam, lParam);
    State& s = *state;
    LRESULT result = 0;
    if (Common(hwnd, s, message, wParam, lParam, result)) return result;
    switch (message) {
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case DTM_GETSYSTEMTIME:
        if (!lParam) return GDT_ERROR;
        *reinterpret_cast<SYSTEMTIME*>(lParam) = ToSystemTime(s.date->dateTime());
        return GDT_VALID;
    case DTM_SETSYSTEMTIME: {
        if (wParam != GDT_VALID) return wParam == GDT_NONE; // no "none" state is shown
        const auto* st = reinterpret_cast<const SYSTEMTIME*>(lParam);
        if (!st) return FALSE;
        const QDateTime dt = FromSystemTime(*st);
        if (!dt.isValid()) return FALSE;
        // Unlike textEdited, dateTimeChanged is raised for changes made by code too, so the flag
        // is what keeps DTN_DATETIMECHANGE for the user's own changes.
        s.quiet = true;
        s.date->setDateTime(dt);
        s.quiet = false;
        InvalidateRect(hwnd, nullptr, FALSE);
        return TRUE;
    }
    case DTM_SETRANGE: {
        const auto* st = reinterpret_cast<const SYSTEMTIME*>(lParam);
        if (!st) return FALSE;
        s.quiet = true;
        // st points to two entries, the minimum and then the maximum, and wParam says which of
        // them count. A new bound can move the current value into the range, and the quiet flag
        // keeps that from being notified.
        if (wParam & GDTR_MIN) s.date->setMinimumDateTime(FromSystemTime(st[0]));
        if (wParam & GDTR_MAX) s.date->setMaximumDateTime(FromSystemTime(st[1]));
        s.quiet = false;
        return TRUE;
    }
    case DTM_GETRANGE: {
        auto* st = reinterpret_cast<SYSTEMTIME*>(lParam);
        if (!st) return 0;
        st[0] = ToSystemTime(s.date->minimumDateTime());
        st[1] = ToSystemTime(s.date->maximumDateTime());
        return GDTR_MIN | GDTR_MAX;
    }
    case DTM_SETFORMATA:
        s.date->setDisplayFormat(lParam ? QtFormat(reinterpret_cast<LPCSTR>(lParam)) : QString("dd.MM.yyyy"));
        InvalidateRect(hwnd, nullptr, FALSE);
        return TRUE;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

} // namespace hosted

// Has to run before the first window of these classes is created, since window creation looks the
// class up by name.
void RegisterHostedInputClasses()
{
    RegisterClassOnce(WC_EDIT, &hosted::EditProc, CS_DBLCLKS);
    RegisterClassOnce(WC_COMBOBOX, &hosted::ComboProc, CS_DBLCLKS);
    RegisterClassOnce(DATETIMEPICK_CLASS, &hosted::DateTimeProc, 0);
}

} // namespace qxcc

// Tells whether a key press is one of the clipboard or undo combinations that belong to a text
// field. Editable combos count because their line is set; date-time pickers and drop-down lists
// have neither line nor plain and answer false. It only tests and changes nothing.
bool QxEditTakesKey(const MSG* msg)
{
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return false;
    const auto s = qxcc::hosted::States().Find(msg->hwnd);
    if (!s || !s->widget || (!s->line && !s->plain)) return false;
    const bool control = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    const bool alt = (GetKeyState(VK_MENU) & 0x8000) != 0;
    if (alt) return false;
    switch (msg->wParam) {
    case 'C':
    case 'V':
    case 'X':
    case 'Z': return control && !shift;
    // Exactly one of the two must be held: Ctrl+Insert copies and Shift+Insert pastes, while
    // Insert alone or with both is left to others.
    case VK_INSERT: return control != shift;
    case VK_DELETE: return shift && !control;
    default: return false;
    }
}
