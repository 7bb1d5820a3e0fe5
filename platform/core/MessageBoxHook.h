// The system's message boxes. Every box goes through one replaceable hook: the window layer puts
// up a real box; without one the text is logged and the type's default button answers; tests
// record the calls and script the answers.
#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/core/String.h"
#include "platform/core/wintypes.h"

// ---- buttons --------------------------------------------------------------------------------
#define MB_OK 0x00000000u
#define MB_OKCANCEL 0x00000001u
#define MB_ABORTRETRYIGNORE 0x00000002u
#define MB_YESNOCANCEL 0x00000003u
#define MB_YESNO 0x00000004u
#define MB_RETRYCANCEL 0x00000005u
#define MB_CANCELTRYCONTINUE 0x00000006u
#define MB_TYPEMASK 0x0000000Fu
// ---- icons ----------------------------------------------------------------------------------
#define MB_ICONHAND 0x00000010u
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONQUESTION 0x00000020u
#define MB_ICONEXCLAMATION 0x00000030u
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONASTERISK 0x00000040u
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_USERICON 0x00000080u
#define MB_ICONMASK 0x000000F0u
// ---- default button -------------------------------------------------------------------------
#define MB_DEFBUTTON1 0x00000000u
#define MB_DEFBUTTON2 0x00000100u
#define MB_DEFBUTTON3 0x00000200u
#define MB_DEFBUTTON4 0x00000300u
#define MB_DEFMASK 0x00000F00u
// ---- modality and placement -----------------------------------------------------------------
#define MB_APPLMODAL 0x00000000u
#define MB_SYSTEMMODAL 0x00001000u
#define MB_TASKMODAL 0x00002000u
#define MB_MODEMASK 0x00003000u
#define MB_HELP 0x00004000u
#define MB_NOFOCUS 0x00008000u
#define MB_SETFOREGROUND 0x00010000u
#define MB_DEFAULT_DESKTOP_ONLY 0x00020000u
#define MB_TOPMOST 0x00040000u
#define MB_RIGHT 0x00080000u
#define MB_RTLREADING 0x00100000u
#define MB_SERVICE_NOTIFICATION 0x00200000u
#define MB_MISCMASK 0x0000C000u

// ---- answers --------------------------------------------------------------------------------
#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7
#define IDCLOSE 8
#define IDHELP 9
#define IDTRYAGAIN 10
#define IDCONTINUE 11

struct MessageBoxCall {
    HWND owner = nullptr;
    CString text;
    CString caption;
    UINT type = MB_OK;
    UINT helpId = 0;
};

using MessageBoxHook = std::function<int(const MessageBoxCall&)>;

// Installs the hook every box goes through and answers the previous one; an empty hook brings
// back the default (log and answer the default button).
MessageBoxHook SetMessageBoxHook(MessageBoxHook hook);
// The answer of a box's default button (MB_DEFBUTTONn of its buttons; the first when n is out of
// range); 0 for a type with no known buttons.
int QxDefaultMessageBoxAnswer(UINT type);

int QxMessageBox(HWND owner, const char* text, const char* caption, UINT type);
inline int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    return QxMessageBox(owner, text, caption, type);
}

// The caption of AfxMessageBox boxes: the name of the module that shows them ("ZEVA" when no
// module has said otherwise). The module layer installs its own; answers the previous one.
using AfxMessageBoxCaption = std::function<CString()>;
AfxMessageBoxCaption SetAfxMessageBoxCaption(AfxMessageBoxCaption caption);
int AfxMessageBox(LPCSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
// The box AfxMessageBox shows when no application takes the call.
int QxShowAfxMessageBox(LPCSTR lpszText, UINT nType, UINT nIDHelp);

// The application that takes a module's AfxMessageBox calls (its DoMessageBox). The module layer
// names, per thread, the application of the module in effect (a null app: that module has none, the
// box shows as it is); where the thread names none, the program's own application takes them.
struct QxMessageBoxRoute {
    void* app = nullptr;
    int (*show)(void* app, LPCSTR text, UINT type, UINT helpId) = nullptr; // null: no route named
};
// Both answer the route they replace.
QxMessageBoxRoute QxSetThreadMessageBoxRoute(QxMessageBoxRoute route);
QxMessageBoxRoute QxSetProgramMessageBoxRoute(QxMessageBoxRoute route);

// For tests: records every box while it lives and answers from a queue, then with the default
// button once the queue is empty. Restores the previous hook when it goes.
class ScopedMessageBoxRecorder {
public:
    explicit ScopedMessageBoxRecorder(std::vector<int> answers = {})
        : m_answers(answers.begin(), answers.end()),
          m_previous(SetMessageBoxHook([this](const MessageBoxCall& call) { return Record(call); }))
    {}
    ~ScopedMessageBoxRecorder() { SetMessageBoxHook(std::move(m_previous)); }
    ScopedMessageBoxRecorder(const ScopedMessageBoxRecorder&) = delete;
    ScopedMessageBoxRecorder& operator=(const ScopedMessageBoxRecorder&) = delete;

    void QueueAnswer(int answer)
    {
        std::lock_guard lk(m_mu);
        m_answers.push_back(answer);
    }
    std::vector<MessageBoxCall> Calls() const
    {
        std::lock_guard lk(m_mu);
        return m_calls;
    }
    size_t Count() const
    {
        std::lock_guard lk(m_mu);
        return m_calls.size();
    }

private:
    int Record(const MessageBoxCall& call)
    {
        std::lock_guard lk(m_mu);
        m_calls.push_back(call);
        if (m_answers.empty()) return QxDefaultMessageBoxAnswer(call.type);
        const int answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    }

    mutable std::mutex m_mu;
    std::vector<MessageBoxCall> m_calls;
    std::deque<int> m_answers;
    MessageBoxHook m_previous;
};
