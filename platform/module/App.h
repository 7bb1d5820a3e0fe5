// The application object of a module. Each program, server and control has one, constructed
// when the module is loaded; its InitInstance runs the first time the module's code asks for it.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/core/CmdTarget.h"
#include "platform/module/CommandLineInfo.h"
#include "platform/module/ModuleState.h"
#include "platform/module/RecentFileList.h"

class CCmdUI;
class CDocTemplate;
class CDocument;
class CException;
class CWnd;
struct MSG;

// The commands the application object answers.
#define ID_FILE_NEW 0xE100
#define ID_FILE_OPEN 0xE101
#define ID_FILE_PRINT_SETUP 0xE106
#define ID_FILE_PRINT_DIRECT 0xE108
#define ID_FILE_MRU_FILE1 0xE110
#define ID_FILE_MRU_FILE16 0xE11F
#define ID_APP_EXIT 0xE141

class QX_MODULE_LOCAL CWinApp : public CCmdTarget {
public:
    // With no name the module's application name is used.
    explicit CWinApp(LPCSTR appName = nullptr);
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    virtual BOOL InitInstance() { return TRUE; }
    // Writes the recent-file list; answers the program's exit code (WM_QUIT's, after Run).
    virtual int ExitInstance();
    // Receives an exception that escaped the module's code (msg null when none came with it).
    // The application core overrides it with its error report; the default shows the message.
    virtual LRESULT ProcessWndProcException(CException* e, const MSG* msg);
    // Every AfxMessageBox of the module (of the program, for the program's application) comes here;
    // the default shows the box as it is.
    virtual int DoMessageBox(LPCSTR lpszPrompt, UINT nType, UINT nIDPrompt);

    // Runs InitInstance once; answers its result. Asked again on the thread running it, while it
    // runs, it answers TRUE at once.
    BOOL EnsureInitialized();
    BOOL IsInitialized() const { return m_initialized; }
    // Whether this application belongs to the program itself rather than a loaded module.
    bool IsHostProgram() const { return m_hostProgram; }

    // ---- the message loop ----
    // Runs the thread's message loop (the window layer's event loop when it has one) with the idle
    // passes until WM_QUIT, then ExitInstance; answers ExitInstance's code.
    virtual int Run();
    // One idle pass, lCount counting from 0 since the last message: pass 0 updates the menus and
    // bars of the frames through their commands' update handlers, pass 1 drops the temporary window
    // objects. Answers whether more passes are wanted.
    virtual BOOL OnIdle(LONG lCount);
    // The main window: destroying it ends the message loop.
    CWnd* m_pMainWnd = nullptr;
    CWnd* GetMainWnd() const { return m_pMainWnd; }
    int m_nExitCode = 0;

    // ---- the profile, below HKEY_CURRENT_USER\Software\<company>\<application> ----
    void SetRegistryKey(LPCSTR lpszRegistryKey);
    UINT GetProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nDefault);
    CString GetProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszDefault = nullptr);
    BOOL GetProfileBinary(LPCSTR lpszSection, LPCSTR lpszEntry, BYTE** ppData, UINT* pBytes);
    BOOL WriteProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nValue);
    BOOL WriteProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszValue);
    BOOL WriteProfileBinary(LPCSTR lpszSection, LPCSTR lpszEntry, const BYTE* pData, UINT nBytes);
    CString m_strRegistryKey;          // the company key, empty before SetRegistryKey
    LPCSTR m_pszRegistryKey = nullptr; // m_strRegistryKey's text once set
    LPCSTR m_pszProfileName = nullptr; // the application's key below it

    // ---- documents ----
    // Reads the recent-file list of nMaxMRU entries (none for 0) from the profile.
    void LoadStdProfileSettings(UINT nMaxMRU = 4);
    virtual void AddToRecentFileList(LPCSTR lpszPathName);
    std::unique_ptr<CRecentFileList> m_pRecentFileList;
    // The application owns the templates it is given.
    void AddDocTemplate(CDocTemplate* pTemplate);
    const std::vector<CDocTemplate*>& DocTemplates() const { return m_templates; }
    // Opens the file through the first template; null when it could not be opened.
    virtual CDocument* OpenDocumentFile(LPCSTR lpszFileName);

    // ---- the command line ----
    // Hands each of the program's arguments to rCmdInfo.ParseParam (QxCommandLineSwitch tells
    // switches from parameters).
    void ParseCommandLine(CCommandLineInfo& rCmdInfo);
    void ParseCommandLine(CCommandLineInfo& rCmdInfo, const std::vector<CString>& arguments);
    // Carries out the parsed command: a new document, the named file, nothing when started embedded
    // or for automation. A print (/p, /pt on the printer named) opens the file, has the main window
    // print it (ID_FILE_PRINT_DIRECT, with the printer the print dialogs start with) and closes it
    // again. FALSE (the program should end) when it failed, when a new document left no main
    // window, and for the commands this platform does not carry out (register).
    BOOL ProcessShellCommand(CCommandLineInfo& rCmdInfo);

    // ---- help ----
    // The help file: the module's file with the type ".chm" (its pages are the folder of that name
    // beside it; see HtmlHelp).
    CString m_strHelpFilePath;
    LPCSTR m_pszHelpFilePath = nullptr;
    // HTML Help is the only kind of help here; kept for the programs that ask for it.
    void EnableHtmlHelp() {}

    CString m_strAppName;
    LPCSTR m_pszAppName = nullptr; // m_strAppName's text
    CString m_strExeName;          // the module's file name without its type
    LPCSTR m_pszExeName = nullptr;

protected:
    afx_msg void OnFileNew();
    // Asks for a file through the first template's file dialog and opens it.
    afx_msg void OnFileOpen();
    afx_msg void OnOpenRecentFile(UINT nID);
    // The print setup: the printer chosen becomes the one the print dialogs start with.
    afx_msg void OnFilePrintSetup();
    afx_msg void OnUpdateRecentFileMenu(CCmdUI* pCmdUI);
    afx_msg void OnAppExit();
    DECLARE_MESSAGE_MAP()

private:
    static BOOL IdleThunk(void* app, LONG count);
    std::vector<CDocTemplate*> m_templates;
    std::once_flag m_once;
    std::atomic<std::thread::id> m_initThread{};
    BOOL m_initResult = FALSE;
    BOOL m_initialized = FALSE;
    bool m_hostProgram = false;
    QxMessageBoxRoute m_replacedRoute;
};

// The message-box route's way to an application's DoMessageBox.
QX_MODULE_LOCAL int QxApplicationMessageBox(void* app, LPCSTR text, UINT type, UINT helpId);

// The application object of the module in effect on this thread, initialised on first use;
// null when the module has none.
QX_MODULE_LOCAL CWinApp* AfxGetApp();
// The application object of the program that hosts this process's modules; null when the
// program has none.
QX_MODULE_LOCAL CWinApp* AfxGetHostApp();
