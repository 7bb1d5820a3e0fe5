/*
 * Keeps a module's application object: it registers itself in the module's static state, starts up
 * lazily, runs the message loop and answers the standard file commands. Construction only records
 * names and routes; InitInstance runs when AfxGetApp or AfxGetHostApp first hands the object out,
 * through EnsureInitialized. Profile calls switch to the module's own state first, so they reach
 * its own settings whichever module is active on the thread. Documents go through the first
 * registered template, from the menu, the command line or the recent-file list alike.
 */
#include "platform/module/App.h"

#include <algorithm>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include "platform/core/Exception.h"
#include "platform/core/HostApplication.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/Wnd.h"
#include "platform/core/WndLayer.h"
#include "platform/module/Profile.h"
// The window layer's framework classes are used only through their virtual functions, so modules
// without windows link this file without the window layer.
#include "platform/gui/Frame.h"

namespace {

// Tells whether path names the running executable. An empty path, a failed readlink or a path that
// does not resolve all answer false.
bool IsProgramFile(const CString& path)
{
    char exe[PATH_MAX];
    // readlink does not terminate its result, so one byte is held back for the terminator written
    // below.
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0 || path.IsEmpty()) return false;
    exe[n] = '\0';
    char resolved[PATH_MAX];
    // The link in /proc names the resolved file, so path has its own symbolic links resolved
    // before the two are compared.
    return realpath(path, resolved) && CString(resolved) == CString(exe);
}

} // namespace

CWinApp::CWinApp(LPCSTR appName)
{
    AFX_MODULE_STATE* state = AfxGetStaticModuleState();
    // A given name becomes the module's name as well; a null or empty one leaves the module's name
    // as it is.
    if (appName && *appName) state->m_strAppName = appName;
    m_strAppName = state->m_strAppName;
    // The m_psz pointers refer to the text inside the strings beside them. Code that changes such
    // a string must set its pointer again.
    m_pszAppName = m_strAppName;
    m_strExeName = state->m_strModuleName;
    m_pszExeName = m_strExeName;
    state->m_pCurrentWinApp = this;
    m_strHelpFilePath = state->m_strModulePath;
    const int slash = m_strHelpFilePath.ReverseFind('/');
    // Only a dot after the last slash starts a file type. "/opt/x/prog.exe" loses ".exe", but in
    // "/opt/my.app/tool" the dot at 7 lies before the slash at 11, so nothing is cut.
    if (const int dot = m_strHelpFilePath.ReverseFind('.'); dot > slash)
        m_strHelpFilePath = m_strHelpFilePath.Left(dot);
    if (!m_strHelpFilePath.IsEmpty()) m_strHelpFilePath += ".chm";
    m_pszHelpFilePath = m_strHelpFilePath;
    m_hostProgram = IsProgramFile(state->m_strModulePath);
    // Only the program's own application takes over the message boxes and the host role; one in a
    // loaded module leaves both alone. The route replaced is kept for the destructor.
    if (m_hostProgram) {
        QxSetHostApplication(this);
        m_replacedRoute = QxSetProgramMessageBoxRoute({this, &QxApplicationMessageBox});
    }
}

CWinApp::~CWinApp()
{
    for (CDocTemplate* t : m_templates)
        delete t;
    AFX_MODULE_STATE* state = AfxGetStaticModuleState();
    // Another application object may have registered since, so the entry is cleared only while it
    // still names this one.
    if (state->m_pCurrentWinApp == this) state->m_pCurrentWinApp = nullptr;
    if (QxGetHostApplication() == this) QxSetHostApplication(nullptr);
    if (m_hostProgram) {
        // Gone, it hands the program's boxes back to the application it took them from.
        const QxMessageBoxRoute route = QxSetProgramMessageBoxRoute(m_replacedRoute);
        // The exchange answers the route that was in place. If that belonged to another
        // application, it is put back.
        if (route.app != this) QxSetProgramMessageBoxRoute(route);
    }
}

LRESULT CWinApp::ProcessWndProcException(CException* e, const MSG*)
{
    // A null exception shows nothing; the message still gets 0 as its result.
    if (e) AfxMessageBox(e->GetErrorText(), MB_OK | MB_ICONEXCLAMATION);
    return 0;
}

int CWinApp::DoMessageBox(LPCSTR lpszPrompt, UINT nType, UINT nIDPrompt)
{
    return QxShowAfxMessageBox(lpszPrompt, nType, nIDPrompt);
}

int QxApplicationMessageBox(void* app, LPCSTR text, UINT type, UINT helpId)
{
    // The route stores the object as void*. The constructor registers a CWinApp pointer, so the
    // cast back must name that same type; the virtual call then reaches an override.
    return static_cast<CWinApp*>(app)->DoMessageBox(text, type, helpId);
}

BOOL CWinApp::EnsureInitialized()
{
    // Code that InitInstance runs may ask for the application (a message box during start-up):
    // on that thread the start-up in progress counts as done, instead of waiting for itself.
    if (m_initThread.load() == std::this_thread::get_id()) return TRUE;
    // Other threads that arrive during start-up wait here until InitInstance has returned, then
    // read its stored result.
    std::call_once(m_once, [this] {
        m_initThread = std::this_thread::get_id();
        // The result is kept even when it is FALSE, so a failed start-up is not tried again.
        // m_initialized only says that InitInstance has run, not that it succeeded.
        m_initResult = InitInstance();
        m_initialized = TRUE;
        // A default id matches no running thread, which ends the early answer above.
        m_initThread = std::thread::id();
    });
    return m_initResult;
}

CWinApp* AfxGetApp()
{
    CWinApp* app = AfxGetModuleState()->m_pCurrentWinApp;
    // The start-up result is not looked at here: the object is returned even when InitInstance
    // answered FALSE.
    if (app) app->EnsureInitialized();
    return app;
}

CWinApp* AfxGetHostApp()
{
    auto* app = static_cast<CWinApp*>(QxGetHostApplication());
    if (app) app->EnsureInitialized();
    return app;
}

// ---- commands ----------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
ON_COMMAND(ID_FILE_NEW, &CWinApp::OnFileNew)
ON_COMMAND(ID_FILE_OPEN, &CWinApp::OnFileOpen)
ON_COMMAND(ID_FILE_PRINT_SETUP, &CWinApp::OnFilePrintSetup)
ON_COMMAND(ID_APP_EXIT, &CWinApp::OnAppExit)
ON_COMMAND_RANGE(ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE16, &CWinApp::OnOpenRecentFile)
ON_UPDATE_COMMAND_UI(ID_FILE_MRU_FILE1, &CWinApp::OnUpdateRecentFileMenu)
END_MESSAGE_MAP()

int CWinApp::ExitInstance()
{
    // The list exists only after LoadStdProfileSettings was called with a nonzero size.
    if (m_pRecentFileList) m_pRecentFileList->WriteList();
    return m_nExitCode;
}

// ---- the message loop -------------------------------------------------------------------------------

BOOL CWinApp::IdleThunk(void* app, LONG count)
{
    // A static function can serve as the loop's callback; the call through the object reaches an
    // overridden OnIdle.
    return static_cast<CWinApp*>(app)->OnIdle(count);
}

int CWinApp::Run()
{
    // The exit code is stored before ExitInstance runs, because that is where ExitInstance takes
    // its answer from.
    m_nExitCode = QxRunMessageLoop(&CWinApp::IdleThunk, this);
    return ExitInstance();
}

BOOL CWinApp::OnIdle(LONG lCount)
{
    if (lCount == 0) {
        QxIdleUpdate();
        // TRUE asks for another pass, which is the one that frees the temporary window objects. A
        // pointer from CWnd::FromHandle must therefore not be kept across idle time.
        return TRUE;
    }
    CWnd::DeleteTempMap();
    return FALSE;
}

// ---- the profile ------------------------------------------------------------------------------------
// The application's profile is its own module's, whatever module state is in effect on the thread.

void CWinApp::SetRegistryKey(LPCSTR lpszRegistryKey)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    ::SetRegistryKey(lpszRegistryKey);
    // The global function has just updated the module state; the members are refreshed from it so
    // that both agree.
    AFX_MODULE_STATE* state = AfxGetStaticModuleState();
    m_strRegistryKey = state->m_strRegistryKey;
    m_pszRegistryKey = m_strRegistryKey.IsEmpty() ? nullptr : static_cast<LPCSTR>(m_strRegistryKey);
    m_pszProfileName = state->m_strProfileName;
}

namespace {

// Runs f under the application's own module state.
template <class F> auto InOwnModule(F f)
{
    // The guard stays in force until f has returned, then the previous module state is in effect
    // again.
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return f();
}

} // namespace

UINT CWinApp::GetProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nDefault)
{
    // The leading :: picks the global function; without it the member would call itself.
    return InOwnModule([&] { return ::GetProfileInt(lpszSection, lpszEntry, nDefault); });
}

CString CWinApp::GetProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszDefault)
{
    return InOwnModule([&] { return ::GetProfileString(lpszSection, lpszEntry, lpszDefault); });
}

BOOL CWinApp::GetProfileBinary(LPCSTR lpszSection, LPCSTR lpszEntry, BYTE** ppData, UINT* pBytes)
{
    return InOwnModule([&] { return ::GetProfileBinary(lpszSection, lpszEntry, ppData, pBytes); });
}

BOOL CWinApp::WriteProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nValue)
{
    return InOwnModule([&] { return ::WriteProfileInt(lpszSection, lpszEntry, nValue); });
}

BOOL CWinApp::WriteProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszValue)
{
    return InOwnModule([&] { return ::WriteProfileString(lpszSection, lpszEntry, lpszValue); });
}

BOOL CWinApp::WriteProfileBinary(LPCSTR lpszSection, LPCSTR lpszEntry, const BYTE* pData, UINT nBytes)
{
    return InOwnModule([&] { return ::WriteProfileBinary(lpszSection, lpszEntry, pData, nBytes); });
}

// ---- documents --------------------------------------------------------------------------------------

void CWinApp::LoadStdProfileSettings(UINT nMaxMRU)
{
    // Dropped first, so a call with 0 also switches the list off.
    m_pRecentFileList.reset();
    if (nMaxMRU == 0) return;
    // The menu has 16 command ids for recent files (0xE110 to 0xE11F), so a request for 40 entries
    // gives 16.
    const int size = static_cast<int>(std::min<UINT>(nMaxMRU, ID_FILE_MRU_FILE16 - ID_FILE_MRU_FILE1 + 1));
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    m_pRecentFileList = std::make_unique<CRecentFileList>(0, "Recent File List", "File%d", size);
    m_pRecentFileList->ReadList();
}

void CWinApp::AddToRecentFileList(LPCSTR lpszPathName)
{
    if (!m_pRecentFileList) return;
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    m_pRecentFileList->Add(lpszPathName);
    m_pRecentFileList->WriteList(); // kept at once: a program that ends abruptly keeps its list
}

void CWinApp::AddDocTemplate(CDocTemplate* pTemplate)
{
    // The destructor deletes each entry, so a template must come from new and be added only once.
    if (pTemplate) m_templates.push_back(pTemplate);
}

CDocument* CWinApp::OpenDocumentFile(LPCSTR lpszFileName)
{
    if (m_templates.empty() || !lpszFileName || !*lpszFileName) return nullptr;
    return m_templates.front()->OpenDocumentFile(lpszFileName, TRUE);
}

void CWinApp::ParseCommandLine(CCommandLineInfo& rCmdInfo)
{
    ParseCommandLine(rCmdInfo, QxProgramArguments());
}

void CWinApp::ParseCommandLine(CCommandLineInfo& rCmdInfo, const std::vector<CString>& arguments)
{
    for (size_t i = 0; i < arguments.size(); ++i) {
        CString name;
        const bool flag = QxCommandLineSwitch(arguments[i], &name);
        // The last argument tells ParseParam that no more follow: with three arguments it is true
        // at i = 2. An empty list makes no call and leaves rCmdInfo as it was.
        rCmdInfo.ParseParam(flag ? name : arguments[i], flag, i + 1 == arguments.size());
    }
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& rCmdInfo)
{
    switch (rCmdInfo.m_nShellCommand) {
    case CCommandLineInfo::FileNothing:
    case CCommandLineInfo::FileDDE: return TRUE;
    case CCommandLineInfo::FileNew:
        // A handler of the program's own comes first.
        if (!OnCmdMsg(ID_FILE_NEW, CN_COMMAND, nullptr, nullptr)) OnFileNew();
        // Success is judged by the main window, so creating the new document must have set
        // m_pMainWnd.
        return m_pMainWnd != nullptr;
    case CCommandLineInfo::FileOpen: return OpenDocumentFile(rCmdInfo.m_strFileName) != nullptr;
    case CCommandLineInfo::FilePrint:
    case CCommandLineInfo::FilePrintTo: {
        if (!OpenDocumentFile(rCmdInfo.m_strFileName) || !m_pMainWnd) return FALSE;
        // The named printer has to be set before the print command is sent, since printing starts
        // from it.
        if (rCmdInfo.m_nShellCommand == CCommandLineInfo::FilePrintTo)
            if (QxWindowLayer* layer = QxWindowLayerInstalled())
                layer->SetDefaultPrinter(rCmdInfo.m_strPrinterName);
        // Sent rather than posted, so the command has returned before the close is queued. The
        // window is checked again afterwards because it may be gone by then.
        m_pMainWnd->SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT, 0);
        // Printed: the program ends once its loop runs.
        if (m_pMainWnd && m_pMainWnd->m_hWnd) m_pMainWnd->PostMessage(WM_CLOSE, 0, 0);
        return TRUE;
    }
    default: return FALSE;
    }
}

void CWinApp::OnFilePrintSetup()
{
    if (QxWindowLayer* layer = QxWindowLayerInstalled())
        layer->PrintSetup(m_pMainWnd ? m_pMainWnd->GetSafeHwnd() : nullptr);
}

void CWinApp::OnFileNew()
{
    // A null file name asks the template for a new, empty document.
    if (!m_templates.empty()) m_templates.front()->OpenDocumentFile(nullptr, TRUE);
}

void CWinApp::OnFileOpen()
{
    if (m_templates.empty()) return;
    CString name;
    if (m_templates.front()->DoPromptFileName(name, TRUE)) OpenDocumentFile(name);
}

void CWinApp::OnOpenRecentFile(UINT nID)
{
    if (!m_pRecentFileList) return;
    // The command range maps ids to 0 to 15, so 0xE113 is entry 3. The list can be shorter or have
    // empty slots, which the next check covers.
    const int index = static_cast<int>(nID - ID_FILE_MRU_FILE1);
    if (index >= m_pRecentFileList->GetSize() || (*m_pRecentFileList)[index].IsEmpty()) return;
    // A copy, so changes to the list while the file is being opened cannot alter the path in use.
    const CString path = (*m_pRecentFileList)[index];
    if (!OpenDocumentFile(path)) {
        AFX_MANAGE_STATE(AfxGetStaticModuleState());
        // A file that would not open leaves the list, and the shorter list is saved at once.
        m_pRecentFileList->Remove(index);
        m_pRecentFileList->WriteList();
    }
}

void CWinApp::OnUpdateRecentFileMenu(CCmdUI* pCmdUI)
{
    if (m_pRecentFileList)
        m_pRecentFileList->UpdateMenu(pCmdUI);
    else
        pCmdUI->Enable(FALSE);
}

void CWinApp::OnAppExit()
{
    // With a main window, exit is a posted close, so the window handles it like any other close.
    // Without one, the loop is told to quit with code 0.
    if (m_pMainWnd && m_pMainWnd->m_hWnd)
        ::PostMessage(m_pMainWnd->m_hWnd, WM_CLOSE, 0, 0);
    else
        ::PostQuitMessage(0);
}
