// The window layer's message box: a plain modal dialog of a text and a row of buttons, behind the
// message-box hook. A box asked for on another thread shows on the GUI thread; the asking thread
// waits for its answer.
#include <QGuiApplication>

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/core/MessageBoxHook.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Dialogs_p.h"
#include "platform/gui/Menus.h"

namespace qxmsgbox {

struct Button {
    int id;
    const char* text;
};

// The buttons of each MB_ type, in their order in the row.
const std::vector<Button>& ButtonsOf(UINT type)
{
    static const std::vector<Button> sets[] = {
        {{IDOK, "OK"}},
        {{IDOK, "OK"}, {IDCANCEL, "Cancel"}},
        {{IDABORT, "&Abort"}, {IDRETRY, "&Retry"}, {IDIGNORE, "&Ignore"}},
        {{IDYES, "&Yes"}, {IDNO, "&No"}, {IDCANCEL, "Cancel"}},
        {{IDYES, "&Yes"}, {IDNO, "&No"}},
        {{IDRETRY, "&Retry"}, {IDCANCEL, "Cancel"}},
        {{IDCANCEL, "Cancel"}, {IDTRYAGAIN, "&Try Again"}, {IDCONTINUE, "&Continue"}},
    };
    const UINT kind = type & MB_TYPEMASK;
    return sets[kind < std::size(sets) ? kind : 0];
}

constexpr int kTextId = 0xFFFF;
constexpr short kMargin = 7, kButtonW = 50, kButtonH = 14, kGap = 4;
constexpr int kMaxTextWidth = 400; // pixels, before the text wraps

struct Box {
    UINT type;
    bool hasCancel;
    int defaultId;
};

INT_PTR CALLBACK BoxProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        QxSetDialogLong(dialog, DWLP_USER, lParam);
        const auto* box = reinterpret_cast<const Box*>(lParam);
        // Without a Cancel button the box cannot be closed from its frame, except a plain OK box.
        if (!box->hasCancel && (box->type & MB_TYPEMASK) != MB_OK)
            EnableMenuItem(GetSystemMenu(dialog, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
        // The default button starts with the focus, so Enter answers it.
        SendMessage(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, box->defaultId)),
                    TRUE);
        return FALSE;
    }
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        const auto* box = reinterpret_cast<const Box*>(QxGetDialogLong(dialog, DWLP_USER));
        int id = LOWORD(wParam);
        if (id == IDCANCEL && box && !box->hasCancel) {
            if ((box->type & MB_TYPEMASK) != MB_OK) return TRUE;
            id = IDOK; // Esc on a plain box answers OK
        }
        if (id == IDHELP) return TRUE; // help is the owner's business (WM_HELP); the box stays
        EndDialog(dialog, id);
        return TRUE;
    }
    return FALSE;
}

// The text's size in dialog units, measured in the dialog font.
SIZE TextUnits(const std::string& text)
{
    const HFONT font = CreateFont(-11, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, "MS Shell Dlg");
    const HDC dc = CreateCompatibleDC(nullptr);
    const HGDIOBJ old = SelectObject(dc, font);
    RECT r{0, 0, kMaxTextWidth, 0};
    DrawText(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(font);
    const LONG units = GetDialogBaseUnits();
    return SIZE{(r.right * 4 + LOWORD(units) - 1) / LOWORD(units),
                (r.bottom * 8 + HIWORD(units) - 1) / HIWORD(units)};
}

QxDialogTemplate BoxTemplate(const MessageBoxCall& call, bool& hasCancel, int& defaultId)
{
    std::vector<Button> buttons = ButtonsOf(call.type);
    if (call.type & MB_HELP) buttons.push_back({IDHELP, "Help"});
    hasCancel = false;
    for (const auto& b : buttons)
        hasCancel |= b.id == IDCANCEL;
    size_t def = (call.type & MB_DEFMASK) >> 8;
    if (def >= buttons.size()) def = 0;
    defaultId = buttons[def].id;

    const SIZE text = TextUnits(call.text.str());
    const short rowWidth = static_cast<short>(buttons.size() * kButtonW + (buttons.size() - 1) * kGap);
    const short width = static_cast<short>(std::max<int>(text.cx, rowWidth) + 2 * kMargin);
    const short textHeight = static_cast<short>(std::max<int>(text.cy, 8));

    QxDialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
    if (call.type & MB_TOPMOST) t.exStyle |= WS_EX_TOPMOST;
    t.caption = call.caption.str();
    t.fontFace = "MS Shell Dlg";
    t.pointSize = 8;
    t.cx = width;
    t.cy = static_cast<short>(kMargin + textHeight + 10 + kButtonH + kMargin);
    QxDialogItem label;
    label.windowClass = "Static";
    label.text = call.text.str();
    label.id = kTextId;
    label.style = WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX | WS_GROUP;
    label.x = kMargin;
    label.y = kMargin;
    label.cx = static_cast<short>(width - 2 * kMargin);
    label.cy = textHeight;
    t.items.push_back(label);
    short x = static_cast<short>((width - rowWidth) / 2);
    for (size_t i = 0; i < buttons.size(); ++i) {
        QxDialogItem b;
        b.windowClass = "Button";
        b.text = buttons[i].text;
        b.id = static_cast<UINT>(buttons[i].id);
        b.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (i == def ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) |
                  (i == 0 ? WS_GROUP : 0);
        b.x = x;
        b.y = static_cast<short>(t.cy - kMargin - kButtonH);
        b.cx = kButtonW;
        b.cy = kButtonH;
        t.items.push_back(b);
        x = static_cast<short>(x + kButtonW + kGap);
    }
    return t;
}

int ShowHere(const MessageBoxCall& call)
{
    // On the offscreen platform nobody can answer unless a test drives the box.
    if (QGuiApplication::platformName() == "offscreen" && !QxHasModalHook()) {
        const int answer = QxDefaultMessageBoxAnswer(call.type);
        std::fprintf(stderr, "[message box] %s: %s (answered %d)\n", call.caption.GetString(),
                     call.text.GetString(), answer);
        return answer;
    }
    bool hasCancel = false;
    int defaultId = IDOK;
    const QxDialogTemplate t = BoxTemplate(call, hasCancel, defaultId);
    Box box{call.type, hasCancel, defaultId};
    HWND owner = call.owner && IsWindow(call.owner) ? call.owner : GetActiveWindow();
    const INT_PTR answer =
        DialogBoxIndirectParam(nullptr, &t, owner, &BoxProc, reinterpret_cast<LPARAM>(&box));
    return answer < 0 ? QxDefaultMessageBoxAnswer(call.type) : static_cast<int>(answer);
}

std::atomic<DWORD> g_guiThread{0};
std::atomic<HWND> g_host{nullptr};
UINT g_request = 0;

LRESULT CALLBACK HostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == g_request && g_request) return ShowHere(*reinterpret_cast<const MessageBoxCall*>(lParam));
    return DefWindowProc(hwnd, message, wParam, lParam);
}

int Show(const MessageBoxCall& call)
{
    const HWND host = g_host.load();
    if (QxCurrentThreadId() == g_guiThread.load() || !host) return ShowHere(call);
    // Another thread waits for the GUI thread's answer, serving messages sent to itself meanwhile.
    return static_cast<int>(SendMessage(host, g_request, 0, reinterpret_cast<LPARAM>(&call)));
}

} // namespace qxmsgbox

void QxInstallMessageBox()
{
    if (qxmsgbox::g_host.load()) return;
    qxmsgbox::g_request = RegisterWindowMessage("QxMessageBoxRequest");
    WNDCLASSEX wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &qxmsgbox::HostProc;
    wc.lpszClassName = "QxMessageBoxHost";
    RegisterClassEx(&wc);
    qxmsgbox::g_guiThread = QxCurrentThreadId();
    qxmsgbox::g_host = CreateWindowEx(0, "QxMessageBoxHost", nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                      nullptr, nullptr);
    SetMessageBoxHook(&qxmsgbox::Show);
}
