// The state of one module (a program, a server or a control): its names, its file and its
// profile key. This library is linked into every deliverable, so each has its own state, and its
// functions are hidden so that one module's copy never stands in for another's.
#pragma once

#include "platform/core/MessageBoxHook.h"
#include "platform/core/String.h"
#include "platform/module/Resources.h"

#define QX_MODULE_LOCAL __attribute__((visibility("hidden")))

class CWinApp;

struct AFX_MODULE_STATE {
    CString m_strModuleName;             // "ZEVA", "Tickerbook": the module's file name without its type
    CString m_strAppName;                // the application object's name; the module name unless set
    CString m_strRegistryKey;            // the company key given to SetRegistryKey; empty until then
    CString m_strProfileName;            // the key below the company key; the application name unless set
    CString m_strModulePath;             // the module's file
    CString m_strDisplayName;            // the name shown to users; the module name unless set
    CWinApp* m_pCurrentWinApp = nullptr; // the module's application object, when it has one
    // The module's resources: its own table first, then the tables of the libraries it links.
    QxResourceTable* m_pResources = nullptr;
};

// This module's own state, filled from the module's file on first use.
QX_MODULE_LOCAL AFX_MODULE_STATE* AfxGetStaticModuleState();
// The state in effect on this thread: the one an AFX_MANAGE_STATE switched to, else this
// module's own.
QX_MODULE_LOCAL AFX_MODULE_STATE* AfxGetModuleState();

// Switches the thread to a module's state for a scope and back again at its end.
class QX_MODULE_LOCAL AFX_MAINTAIN_STATE2 {
public:
    explicit AFX_MAINTAIN_STATE2(AFX_MODULE_STATE* state);
    ~AFX_MAINTAIN_STATE2();
    AFX_MAINTAIN_STATE2(const AFX_MAINTAIN_STATE2&) = delete;
    AFX_MAINTAIN_STATE2& operator=(const AFX_MAINTAIN_STATE2&) = delete;

private:
    AFX_MODULE_STATE* m_previous;
    QxMessageBoxRoute m_previousRoute; // the message boxes go to the module's application meanwhile
};

// The first line of every exported entry point of a server or control.
#define AFX_MANAGE_STATE(state) AFX_MAINTAIN_STATE2 afxManageState_(state)

// ---- resources ----------------------------------------------------------------------------------
// The module's own table goes first in the search; a library's table (the user-interface library's,
// the controls') goes after every table registered before it. A table is registered once.
QX_MODULE_LOCAL void AfxRegisterModuleResources(QxResourceTable* table);
QX_MODULE_LOCAL void AfxRegisterLibraryResources(QxResourceTable* table);
// The handle the window layer's resource functions take (LoadString, LoadMenu, dialogs): the
// search of the module state in effect.
QX_MODULE_LOCAL HINSTANCE AfxGetResourceHandle();
QX_MODULE_LOCAL HINSTANCE AfxFindResourceHandle();
