// The application object of a module. Each program, server and control has one, constructed
// when the module is loaded; its InitInstance runs the first time the module's code asks for it.
#pragma once

#include <mutex>

#include "platform/module/ModuleState.h"

class CException;
struct MSG;

class QX_MODULE_LOCAL CWinApp {
public:
    // With no name the module's application name is used.
    explicit CWinApp(LPCSTR appName = nullptr);
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    virtual BOOL InitInstance() { return TRUE; }
    virtual int ExitInstance() { return 0; }
    // Receives an exception that escaped the module's code (msg null when none came with it).
    // The application core overrides it with its error report; the default shows the message.
    virtual LRESULT ProcessWndProcException(CException* e, const MSG* msg);

    // Runs InitInstance once; answers its result.
    BOOL EnsureInitialized();
    BOOL IsInitialized() const { return m_initialized; }
    // Whether this application belongs to the program itself rather than a loaded module.
    bool IsHostProgram() const { return m_hostProgram; }

    CString m_strAppName;
    LPCSTR m_pszAppName = nullptr; // m_strAppName's text
    CString m_strExeName;          // the module's file name without its type
    LPCSTR m_pszExeName = nullptr;

private:
    std::once_flag m_once;
    BOOL m_initResult = FALSE;
    BOOL m_initialized = FALSE;
    bool m_hostProgram = false;
};

// The application object of the module in effect on this thread, initialised on first use;
// null when the module has none.
QX_MODULE_LOCAL CWinApp* AfxGetApp();
// The application object of the program that hosts this process's modules; null when the
// program has none.
QX_MODULE_LOCAL CWinApp* AfxGetHostApp();
