// Starting outside programs, documents and web addresses.
//
// Nothing goes through a shell. A program is started with its parameters split into separate
// arguments by the Desktop Entry quoting rules (white space separates, double quotes group). A web
// address (http or https only) is handed as one argument to the user's default browser, started
// in the browser's folder; a document is handed to the desktop's opener. Every other scheme is
// refused.
#pragma once

#include <vector>

#include "platform/core/String.h"
#include "platform/core/wintypes.h"

// The description of one launch. It owns the process handle it keeps: the handle is closed when
// the record goes or is launched again.
struct TProcessLaunch {
    TProcessLaunch();
    ~TProcessLaunch();
    TProcessLaunch(const TProcessLaunch&) = delete;
    TProcessLaunch& operator=(const TProcessLaunch&) = delete;

    CString m_strFile;        // the program, document or web address
    CString m_strVerb;        // "open"; no other verb is served
    CString m_strParameters;  // a program's arguments in one text
    CString m_strDirectory;   // the started program's working folder; empty: the caller's
    BOOL m_bDeleteWhenDone;   // the launch step deletes the record
    BOOL m_bWaitForInputIdle; // wait until the new process waits for input
    int m_nLaunchResult;      // non-zero when the launch succeeded
    DWORD m_dwIdleTimeout;    // milliseconds
    DWORD m_dwIdleWaitResult; // what the wait for input idle answered
    int m_nInstanceCode;      // above 32 on success, else an SE_ERR_ code
    int m_nShowCommand;       // SW_SHOWNORMAL; the desktop decides how programs show
    ULONG m_fMask;            // keep the process handle, complete synchronously, no error UI
    HANDLE m_hProcess;        // the started process, waitable (see Process.h)
    HANDLE m_hMonitor;        // not used here
};

// How a launch record is carried out, worked out without starting anything.
struct LaunchCommand {
    enum Kind {
        Refused, // nothing can be started; instanceCode says why
        Program, // argv is started in directory
        Opener,  // the desktop's opener gets target
    };
    Kind kind = Refused;
    std::vector<CString> argv;
    CString directory;
    CString target;
    int instanceCode = 0; // with Refused: SE_ERR_FNF, SE_ERR_NOASSOC ...
};
LaunchCommand BuildLaunchCommand(const TProcessLaunch& launch);

// Whether a text is an http or https address (any case).
bool IsWebAddress(const CString& text);
// Whether a text is a plain mail address: one "@" and no blank, control character, "?", "&" or
// "%", so that "mailto:" before it can add no header or body.
bool IsPlainMailAddress(const CString& text);

// The openers for addresses that come from outside (a downloaded profile, a stored record): a web
// address goes to the desktop's opener only when IsWebAddress accepts it, a mail address only when
// it is plain. Surrounding blanks are dropped first. TRUE when the opener was started.
BOOL OpenWebPage(const CString& address);
BOOL OpenMailAddress(const CString& address);

// Starts the command (a program, document or web address). With asynchronous 1 the launch runs on
// a worker thread and the answer is 1 once the worker started (0 when it could not); otherwise the
// launch result.
int ExecuteProcess(const CString& command, BOOL asynchronous);
// The launch procedure of the worker thread: -1 without a record, else the launch result. Waits
// for input idle when asked and deletes the record when it says so.
UINT ExecuteProcessThread(LPVOID launch);
// The launch step: 0 without a record, else non-zero on success. Fills the launch result, the
// instance code and the process handle of the record.
int LaunchProcess(TProcessLaunch* launch);
