#include "platform/core/MessageBoxHook.h"

#include <array>
#include <cstdio>
#include <memory>

namespace {

struct BoxState {
    std::mutex mu;
    std::shared_ptr<const MessageBoxHook> hook;
    std::shared_ptr<const AfxMessageBoxCaption> caption;
};

BoxState& State()
{
    static BoxState* s = new BoxState; // boxes may still be shown while the process winds down
    return *s;
}

// Newlines would split the log line; they are written as \n.
std::string OneLine(const char* s)
{
    std::string out;
    for (const char* p = s ? s : ""; *p; ++p) {
        if (*p == '\n')
            out += "\\n";
        else if (*p == '\r')
            out += "\\r";
        else
            out += *p;
    }
    return out;
}

int DefaultBox(const MessageBoxCall& call)
{
    const int answer = QxDefaultMessageBoxAnswer(call.type);
    std::fprintf(stderr, "[message box] %s: %s (answered %d)\n", OneLine(call.caption).c_str(),
                 OneLine(call.text).c_str(), answer);
    return answer;
}

int Show(MessageBoxCall call)
{
    std::shared_ptr<const MessageBoxHook> hook;
    {
        std::lock_guard lk(State().mu);
        hook = State().hook;
    }
    // Called without the lock: a box may run a nested loop that shows another box.
    return hook ? (*hook)(call) : DefaultBox(call);
}

} // namespace

MessageBoxHook SetMessageBoxHook(MessageBoxHook hook)
{
    auto next = hook ? std::make_shared<const MessageBoxHook>(std::move(hook)) : nullptr;
    std::lock_guard lk(State().mu);
    auto previous = std::exchange(State().hook, std::move(next));
    return previous ? *previous : MessageBoxHook();
}

int QxDefaultMessageBoxAnswer(UINT type)
{
    static const std::array<std::vector<int>, 7> kButtons = {{
        {IDOK},                             // MB_OK
        {IDOK, IDCANCEL},                   // MB_OKCANCEL
        {IDABORT, IDRETRY, IDIGNORE},       // MB_ABORTRETRYIGNORE
        {IDYES, IDNO, IDCANCEL},            // MB_YESNOCANCEL
        {IDYES, IDNO},                      // MB_YESNO
        {IDRETRY, IDCANCEL},                // MB_RETRYCANCEL
        {IDCANCEL, IDTRYAGAIN, IDCONTINUE}, // MB_CANCELTRYCONTINUE
    }};
    const UINT kind = type & MB_TYPEMASK;
    if (kind >= kButtons.size()) return 0;
    const auto& buttons = kButtons[kind];
    const size_t index = (type & MB_DEFMASK) >> 8;
    return index < buttons.size() ? buttons[index] : buttons.front();
}

int QxMessageBox(HWND owner, const char* text, const char* caption, UINT type)
{
    MessageBoxCall call;
    call.owner = owner;
    call.text = text;
    call.caption = caption ? caption : "Error";
    call.type = type;
    return Show(std::move(call));
}

AfxMessageBoxCaption SetAfxMessageBoxCaption(AfxMessageBoxCaption caption)
{
    auto next = caption ? std::make_shared<const AfxMessageBoxCaption>(std::move(caption)) : nullptr;
    std::lock_guard lk(State().mu);
    auto previous = std::exchange(State().caption, std::move(next));
    return previous ? *previous : AfxMessageBoxCaption();
}

namespace {
thread_local QxMessageBoxRoute t_route;
QxMessageBoxRoute g_programRoute; // under State().mu
} // namespace

QxMessageBoxRoute QxSetThreadMessageBoxRoute(QxMessageBoxRoute route)
{
    return std::exchange(t_route, route);
}

QxMessageBoxRoute QxSetProgramMessageBoxRoute(QxMessageBoxRoute route)
{
    std::lock_guard lk(State().mu);
    return std::exchange(g_programRoute, route);
}

int AfxMessageBox(LPCSTR lpszText, UINT nType, UINT nIDHelp)
{
    QxMessageBoxRoute route = t_route;
    if (!route.show) {
        std::lock_guard lk(State().mu);
        route = g_programRoute;
    }
    if (route.show && route.app) return route.show(route.app, lpszText, nType, nIDHelp);
    return QxShowAfxMessageBox(lpszText, nType, nIDHelp);
}

int QxShowAfxMessageBox(LPCSTR lpszText, UINT nType, UINT nIDHelp)
{
    std::shared_ptr<const AfxMessageBoxCaption> caption;
    {
        std::lock_guard lk(State().mu);
        caption = State().caption;
    }
    MessageBoxCall call;
    call.text = lpszText;
    call.caption = caption ? (*caption)() : CString("ZEVA");
    call.type = nType;
    call.helpId = nIDHelp;
    return Show(std::move(call));
}
