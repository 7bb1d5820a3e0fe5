// CZEVAApp: the main program's application object. It runs the start-up in a fixed order of
// named steps (the name of the step in progress goes into the error report), owns the program
// manager, the application-wide engine container and the portfolio document, routes every
// message box through the skinned box, and answers what the main frame, the view handler and the
// portfolio document ask of the application.
#pragma once

#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/core/AutoRunCommands.h"
#include "app/core/MainFrameHost.h"
#include "app/core/PortfolioDocument.h"
#include "app/core/RunningInstance.h"
#include "app/core/ViewHandlerHost.h"
#include "platform/core/Guid.h"
#include "platform/core/wintypes.h"
#include "platform/module/App.h"

// The prediction-file document's class, registered for embedding and automation starts.
inline constexpr CLSID CLSID_ZEVADocument = QX_GUID("{C620F178-E656-11D3-8729-0000E8608368}");

class CCOMContainer;
class CImageList;
class CMainFrame;
class CSingleDocTemplate;
class CZEVADoc;
class CZEVAProgMngr;

// The name of the start-up step in progress, with every name it has held since start (the error
// report prints the last one; the history shows how far a start came).
class QX_MODULE_LOCAL CStartupStep {
public:
    CStartupStep& operator=(const CString& name)
    {
        m_name = name;
        if (!name.IsEmpty()) m_history.push_back(name);
        return *this;
    }
    operator const CString&() const { return m_name; }
    const CString& GetName() const { return m_name; }
    std::string str() const { return m_name.str(); }
    BOOL IsEmpty() const { return m_name.IsEmpty(); }
    const std::vector<CString>& GetHistory() const { return m_history; }

private:
    CString m_name;
    std::vector<CString> m_history;
};

// The steps of InitInstance that have names.
namespace startup_step {
inline constexpr const char* kInitCommonControls = "InitInstance::InitCommonControls";
inline constexpr const char* kOleInit = "InitInstance::AfxOleInit";
inline constexpr const char* kInitATL = "InitInstance::InitATL";
inline constexpr const char* kSocketInit = "InitInstance::AfxSocketInit";
inline constexpr const char* kCheckAutoUpdate = "InitInstance::CheckAutoUpdate";
inline constexpr const char* kCreatingDoc = "InitInstance::CreatingZEVADoc";
inline constexpr const char* kParseCommandLine = "InitInstance::ParseCommandLine";
inline constexpr const char* kCreatePortfolioDocument = "InitInstance::CreatePortfolioDocument";
inline constexpr const char* kProcessAutoRunCommands = "InitInstance::ProcessAutoRunCommands";
inline constexpr const char* kProcessShellCommand = "InitInstance::ProcessShellCommand %i";
inline constexpr const char* kNoMainWindow =
    "InitInstance::ProcessShellCommand Failed to Create a Main Window";
} // namespace startup_step

class QX_MODULE_LOCAL CZEVAApp : public CWinApp,
                                 public IMainFrameHost,
                                 public IViewHandlerHost,
                                 public IPortfolioDocumentHost {
public:
    CZEVAApp();
    ~CZEVAApp() override;
    CZEVAApp(const CZEVAApp&) = delete;
    CZEVAApp& operator=(const CZEVAApp&) = delete;

    // The program's start: runs InitInstance once. The program calls it first thing; an object
    // that is only asked for (AfxGetApp) without being started runs no start-up.
    BOOL Start();
    BOOL InitInstance() override;
    int ExitInstance() override;
    // Started for embedding or automation there is no window: the loop ends at once.
    int Run() override;
    // Only prediction files (".zvn") enter the recent-file list.
    void AddToRecentFileList(LPCSTR lpszPathName) override;
    // Every box of the program: the skinned box, caption "ZEVA", with a lone "&" shown as typed.
    int DoMessageBox(LPCSTR lpszPrompt, UINT nType, UINT nIDPrompt) override;

    // ---- the error report: a translated fault, or an exception without a message, ends the
    // program after the report; others are shown as the framework shows them.
    LRESULT ProcessWndProcException(CException* e, const MSG* msg) override;
    [[noreturn]] void ReportFatalException(CException* e, BOOL withoutMessage);
    // The whole report of the exception, block by block; a block that fails is left out.
    CString BuildErrorReport(CException* e);
    void FormatModuleInfo(CString& out, const CString& moduleName, const CString& callerName);
    void FormatCurrentState(CString& out);
    void FormatViewHistory(CString& out) const;
    void GetSystemInfoText(CString& out);
    // The version of an installed module, read from its file without loading it (see
    // ResolveReportModulePath); FALSE when the file is missing or carries no version.
    static BOOL GetModuleVersion(const CString& moduleFileName, double* version);
    // The last run's crash report, offered once through the error dialog with this machine's blocks.
    void OfferPreviousCrashReport();
    // Started by a run that has just ended on a fault (kShowErrorReportSwitch): its report, at once.
    // TRUE when the user asks for the program to start again (this start goes on).
    BOOL OfferJustEndedCrashReport();
    // The last run's crash report with this run's module and system blocks; it is offered once.
    CString TakeLastRunReport();
    // Start-up step 5's fault capture: the translator, this run's crash report file (keeping the
    // last run's report for the offer) and the handler of the window procedures' exceptions.
    // Removed when the application goes.
    void InstallErrorReport();
    void RemoveErrorReport();

    // The arguments InitInstance reads; by default the program's own.
    void SetArguments(std::vector<CString> arguments)
    {
        m_arguments = std::move(arguments);
        m_argumentsSet = true;
    }
    // The folder below which the file types are registered; empty: $XDG_DATA_HOME.
    void SetDesktopDataHome(const CString& folder) { m_strDesktopDataHome = folder; }

    void SetCurrentView(const CString& name);
    // 1: training started (a start time already set is kept); 0: no training runs.
    void SetTrainingStarted(int isTraining);
    BOOL IsCloseAllowed() const { return m_bCloseBusy == 0; }
    // A time-stamped line, newest first.
    void AddKeyInformation(const CString& text);
    CMainFrame* GetMainFrame() const;

    // ---- the web portfolio account: the user name, and the password in clear text only while
    // the callback runs (it is wiped afterwards).
    CString GetWebPortfolioUser() const;
    void UseWebPortfolioAccount(
        const std::function<void(const CString& user, const CString& password)>& use) const;

    // ---- the drag image of the program's drag and drop (one at a time)
    BOOL BeginDragImage(CImageList* images, int image, CPoint hotSpot, CWnd* over, CPoint point);
    BOOL MoveDragImage(CPoint point);
    void EndDragImage();

    // ---- IMainFrameHost
    BOOL IsAppBusy() override;
    CString GetAppName() override;
    BOOL IsAutoRun() override;
    CZEVAProgMngr* GetProgramManager() override { return m_pProgMngr; }
    CWnd* GetMainView() override;
    BOOL IsTraining() override;
    void StopTraining() override;
    BOOL HasDocument() override;
    BOOL IsDocumentModified() override;
    void SetDocumentModified(BOOL modified) override;
    BOOL SaveModified() override;
    void SaveSilently() override;
    CCOMContainer* GetDocumentContainer() override;
    CString GetPortfolioFilePath() override;
    void SavePortfolioFile(const CString& name, BOOL clearModified) override;
    void SetPortfolioModified(BOOL modified) override;
    BOOL IsPortfolioModified() override;
    void LatchPortfolioAlerts() override;
    BOOL PortfolioHasInvestments() override;
    void PreparePortfolioClose() override;

    // ---- IViewHandlerHost
    CPortfolio* GetPortfolio() override;
    void RecordViewHistory(const CString& header) override;

    // ---- IPortfolioDocumentHost
    HWND GetMainViewWindow() override;
    void SetPortfolioTitle(const CString& title) override;
    BOOL AskSavePortfolioPath(CString& path) override;
    BOOL AskOpenPortfolioPath(const CString& initialFolder, CString& path) override;
    IPredictionDocument* GetPredictionDocument() override;
    BOOL IsPortfolioTrainingRun() override;

    // ---- state, in the order the program's other parts read it
    TAutoRunState m_AutoRun;                       // the command line's auto-run request
    CZEVAProgMngr* m_pProgMngr = nullptr;          // owned
    CZEVADoc* m_pDocument = nullptr;               // the single document; not owned
    CPortfolioDocument* m_pPortfolioDoc = nullptr; // owned
    CSingleDocTemplate* m_pDocTemplate = nullptr;  // owned by the framework once added
    CCOMContainer* m_pCOMContainer = nullptr;      // owned
    CString m_strAppTitle = "ZEVA";
    CStartupStep m_strStartupStep; // the step in progress; empty once the main window exists
    CRunningInstance m_instances;
    int m_bOtherInstanceRunning = 0;
    int m_nInstanceIndex = -1;
    int m_bDebugMode = 0;
    std::recursive_mutex m_lock;
    int m_bCloseBusy = 0;
    // Set by the document when an engine module could not be created: start-up ends with code 1.
    int m_bEngineMissing = 0;
    CString m_strExePath;
    CString m_strVersion;
    CString m_strCurrentView;
    std::vector<CString> m_visitedViews; // "name\tlocal time" per change of view
    std::time_t m_tStart = 0;
    std::time_t m_tTrainingStart = 0;
    CString m_strKeyInformation;
    // The raw command line as the autostart entry writes it.
    CString m_strCommandLine;
    // The last run's crash report, until it was offered.
    CString m_strPreviousCrashReport;

protected:
    afx_msg void OnAppAbout();
    afx_msg void OnOpenRecentPortfolio(UINT id);
    afx_msg void OnUpdateRecentPortfolioMenu(CCmdUI* pCmdUI);
    afx_msg void OnUpdateRecentFileMenu(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()

private:
    BOOL RunStartup();
    // Started for embedding or automation, the document's class object goes into the process's
    // class table until the program ends.
    void RegisterClassObjects();
    void RevokeClassObjects();
    void InstallPortfolioServices();
    void LoginDataProviderAtStart();
    void ShowStartupError(const CString& text) const;

    std::vector<CString> m_arguments;
    bool m_argumentsSet = false;
    CString m_strDesktopDataHome;
    bool m_bNoWindow = false; // started for embedding or automation
    bool m_bClassObjectsRegistered = false;
    bool m_bOleInitialized = false;
    bool m_bExited = false;
    bool m_bStartRequested = false;
    IMainFrameHost* m_pPreviousFrameHost = nullptr;
    bool m_bFrameHostSet = false;
    CImageList* m_pDragImages = nullptr;
    HWND m_dragOver = nullptr;
    // The window procedures' exception handler this application replaced, while it is installed.
    LRESULT (*m_pPreviousWndProcHandler)(CException*, const MSG*) = nullptr;
    bool m_bWndProcHandlerSet = false;
    int m_nPreviousCrashReportFd = -1;
};

// The program's application object; null while there is none.
QX_MODULE_LOCAL CZEVAApp* GetZEVAApp();

// The allocation helpers of the start-up: a set pointer is left alone (FALSE); a construction that
// throws leaves it empty (FALSE).
template <class T, class... Args> BOOL SafeNew(T** pointer, Args&&... args)
{
    if (!pointer || *pointer) return FALSE;
    try {
        *pointer = new T(std::forward<Args>(args)...);
    } catch (...) {
        *pointer = nullptr;
        return FALSE;
    }
    return *pointer != nullptr;
}
template <class T> BOOL SafeDelete(T** pointer)
{
    if (!pointer) return FALSE;
    delete *pointer;
    *pointer = nullptr;
    return TRUE;
}
// FALSE for a null block or a negative count; elements of 400 bytes when size is below 1.
BOOL SafeZeroMemory(void* p, int count, int size);
