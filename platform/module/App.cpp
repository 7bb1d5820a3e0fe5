#include "platform/module/App.h"

#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include "platform/core/Exception.h"
#include "platform/core/HostApplication.h"
#include "platform/core/MessageBoxHook.h"

namespace {

bool IsProgramFile(const CString& path)
{
    char exe[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0 || path.IsEmpty()) return false;
    exe[n] = '\0';
    char resolved[PATH_MAX];
    return realpath(path, resolved) && CString(resolved) == CString(exe);
}

} // namespace

CWinApp::CWinApp(LPCSTR appName)
{
    AFX_MODULE_STATE* state = AfxGetStaticModuleState();
    if (appName && *appName) state->m_strAppName = appName;
    m_strAppName = state->m_strAppName;
    m_pszAppName = m_strAppName;
    m_strExeName = state->m_strModuleName;
    m_pszExeName = m_strExeName;
    state->m_pCurrentWinApp = this;
    m_hostProgram = IsProgramFile(state->m_strModulePath);
    if (m_hostProgram) QxSetHostApplication(this);
}

CWinApp::~CWinApp()
{
    AFX_MODULE_STATE* state = AfxGetStaticModuleState();
    if (state->m_pCurrentWinApp == this) state->m_pCurrentWinApp = nullptr;
    if (QxGetHostApplication() == this) QxSetHostApplication(nullptr);
}

LRESULT CWinApp::ProcessWndProcException(CException* e, const MSG*)
{
    if (e) AfxMessageBox(e->GetErrorText(), MB_OK | MB_ICONEXCLAMATION);
    return 0;
}

BOOL CWinApp::EnsureInitialized()
{
    std::call_once(m_once, [this] {
        m_initResult = InitInstance();
        m_initialized = TRUE;
    });
    return m_initResult;
}

CWinApp* AfxGetApp()
{
    CWinApp* app = AfxGetModuleState()->m_pCurrentWinApp;
    if (app) app->EnsureInitialized();
    return app;
}

CWinApp* AfxGetHostApp()
{
    auto* app = static_cast<CWinApp*>(QxGetHostApplication());
    if (app) app->EnsureInitialized();
    return app;
}
