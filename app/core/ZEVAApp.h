// CZEVAApp: the main program's application object. It runs the start-up in a fixed order of
// named steps (the name of the step in progress goes into the error report), owns the program
// manager, the application-wide engine container and the portfolio document, routes every
// message box through the skinned box, and answers what the main frame, the view handler and the
// portfolio document ask of the application.
#pragma once

#include <ctime>
#include <memory>
#include <mutex>
#include <vector>

#include "app/core/AutoRunCommands.h"
#include "app/core/MainFrameHost.h"
#include "app/core/PortfolioDocument.h"
#include "app/core/RunningInstance.h"
#include "app/core/ViewHandlerHost.h"
#include "platform/module/App.h"

class CCOMContainer;
class CMainFrame;
class CSingleDocTemplate;
class CZEVADoc;
class CZEVAProgMngr;

class QX_MODULE_LOCAL CZEVAApp : public CWinApp,
                                 public IMainFrameHost,
                                 public IViewHandlerHost,
                                 public IPortfolioDocumentHost {
public:
    CZEVAApp();
    ~CZEVAApp() override;

    BOOL InitInstance() override;
    int ExitInstance() override;
    void AddToRecentFileList(LPCSTR lpszPathName) override;
    int DoMessageBox(LPCSTR lpszPrompt, UINT nType, UINT nIDPrompt) override;

    void SetCurrentView(const CString& name);
    void SetTrainingStarted(int isTraining);
    BOOL IsCloseAllowed() const { return m_bCloseBusy == 0; }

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
    CString m_strStartupStep; // the step in progress; empty once the main window exists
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
};

// The program's application object; null while there is none.
QX_MODULE_LOCAL CZEVAApp* GetZEVAApp();
