// CZEVADoc: the main program's single document, one open prediction file. It creates the engine
// objects once, keeps them in the application-wide engine container and reads and writes them
// through the prediction file; it owns the open file's trade-system parameters and the
// genetic-info chart.
#pragma once

#include <exception>
#include <functional>

#include "app/core/PortfolioDocument.h"
#include "foundation/system/CoInitializer.h"
#include "foundation/trading/TTradeSysParams.h"
#include "platform/core/Com.h"
#include "platform/gui/Frame.h"
#include "portfolio/PortfolioMessage.h" // TPortfolioMessage, the record the document hands to the portfolio

class CChartCtrl;
class CCOMContainer;
class CView;
class CZEVAProgMngr;

// Makes one engine object: the class, the interface asked for, where the pointer goes, the server's
// module file and display name for the create-error handler, and the COM initialiser that handler
// may use. The default is CreateServerInstance.
using TEngineCreator =
    std::function<HRESULT(REFCLSID clsid, REFIID iid, void** out, const CString& serverFile,
                          const CString& displayName, CCoInitializer* initializer)>;

class QX_MODULE_LOCAL CZEVADoc : public CDocument, public IPredictionDocument {
    DECLARE_DYNCREATE(CZEVADoc)
public:
    // Message ids of the document's texts.
    static constexpr UINT kMsgFileDeleted = 7001;
    static constexpr UINT kMsgConfirmDelete = 7011;
    static constexpr UINT kMsgDataFileDeleted = 7016;
    static constexpr UINT kMsgDeleteDataFileToo = 7019;
    static constexpr UINT kMsgDeleteFailed = 7036;
    static constexpr UINT kMsgEngineMissing = 7039;
    static constexpr UINT kMsgEngineMissingReport = 7040;
    // The eMail button's answer of the engine-missing box.
    static constexpr int kAnswerEmail = 20;

    // Verifies the engine modules (the step in progress goes into the application's start-up step
    // text). A module that cannot be made is reported and leaves the document unusable: the
    // application's m_bEngineMissing is set and OnNewDocument and OnOpenDocument answer FALSE.
    CZEVADoc();
    ~CZEVADoc() override;

    // Replaces how engine objects are made (an empty creator brings back the default); answers the
    // previous one. Takes effect for the next creation.
    static TEngineCreator SetEngineCreator(TEngineCreator creator);

    CZEVAProgMngr* GetProgramManager() const { return m_pProgMngr; }
    CCOMContainer* GetContainer() const { return m_pContainer; }
    CChartCtrl* GetGeneticInfoChart() const { return m_pGeneticInfoChart; }
    // Set when a file was read while the program had no main view; the view reads it when it
    // initialises, the training driver clears it when it links the engines.
    int GetEnginesNotLinked() const { return m_bEnginesNotLinked; }
    void SetEnginesNotLinked(int value) { m_bEnginesNotLinked = value; }
    int GetViewState() const { return m_nViewState; }
    void SetViewState(int state) { m_nViewState = state; }
    double GetFileVersion() const { return m_dFileVersion; }
    // 1 while a file is being opened or saved.
    int IsBusy() const { return m_bBusy; }
    // -1 until a trade system exists; 0 the moving-average system, 1 the network system.
    int GetTradeSystemType() const { return m_nTradeSystemType; }
    TTradeSysParams& GetTradeSysParams() { return m_TradeSysParams; }
    // The path the last DeleteOpenFile removed; empty after an open.
    const CString& GetDeletedFilePath() const { return m_strDeletedFilePath; }
    // 1 when an engine module could not be made at construction.
    int IsEngineMissing() const { return m_bEngineMissing; }
    // Answers the template flag of the last file read or written; clear 1 resets it.
    int TakeTemplateFlag(int clear);
    CView* GetFirstView() const;

    // ---- IPredictionDocument
    BOOL IsModified() override { return CDocument::IsModified(); }
    void SetModifiedFlag(BOOL modified = TRUE) override { CDocument::SetModifiedFlag(modified); }
    // The path name, or the one the document had when the last open began.
    CString GetOpenPath() override;
    CString GetPathName() override { return CDocument::GetPathName(); }
    void SetPathName(const CString& path, BOOL addToRecentList) override;
    // Then the file part of the main frame's title shows the path's file name.
    void SetPathName(LPCSTR lpszPathName, BOOL bAddToMRU = TRUE) override;
    BOOL DoFileSave() override { return CDocument::DoFileSave(); }
    BOOL OnSaveDocument(const CString& path) override { return OnSaveDocument(static_cast<LPCSTR>(path)); }
    // Refuses the path DeleteOpenFile removed until the next open.
    BOOL OnSaveDocument(LPCSTR lpszPathName) override;
    BOOL OnOpenDocument(const CString& path) override { return OnOpenDocument(static_cast<LPCSTR>(path)); }
    BOOL OnOpenDocument(LPCSTR lpszPathName) override;
    const TTradeSysParams* GetOpenTradeSysParams() override { return &m_TradeSysParams; }
    BOOL OnNewDocument() override;

    // Saves to GetOpenPath when there is one.
    BOOL SaveToCurrentPath();
    // Sets the file part of the main frame's title, when the application has a main window.
    void UpdateMainFrameTitle(const CString& fileName);
    // A portfolio file (".nnp", ".nnb") goes to the portfolio document: FALSE. Any other path: TRUE.
    BOOL HandOverPortfolioFile(const CString& path);

    // Makes (or keeps) the trade-system engine of the type: 0 moving average, 1 networks. With the
    // same type and an engine, it is only initialised again. keepParameters 1 takes the old engine's
    // parameter record over. Unless deferInitialization, the engine is initialised, loads its data
    // file and the main view hears UM_ENGINESLINKED. FALSE (after the engine-missing message) when
    // no engine of the type could be made; the program goes on without one.
    BOOL CreateTradeSystem(int type, int deferInitialization, int keepParameters);
    // Hands the container's security to the engine's parameters and initialises the engine with them.
    void InitializeTradeSystem();
    // Replaces the container's trade-system engine by one of the type (0 or 1); shows nothing.
    static BOOL CreateTradeSystemInContainer(CCOMContainer* container, int type);

    void ResetGeneticInfoChart();
    // Asks, deletes the open file (a read-only or locked file is kept and the failure shown),
    // forgets it in the recent-file list and offers to delete its data file too. 1 when deleted.
    int DeleteOpenFile();
    // Composes a mail to the support address in the user's mail program; the user sends it.
    void ReportCriticalError(const CString& body, CString subject);
    // The data file of the security behind the container; empty when there is none.
    static CString GetDataFileLocation(CCOMContainer* container);

protected:
    // The engine-missing box for the object's name, and the report when the user asks for it.
    void ReportMissingEngine(const CString& objectName);
    BOOL VerifyEngines();

    CZEVAProgMngr* m_pProgMngr = nullptr;      // not owned
    CCOMContainer* m_pContainer = nullptr;     // not owned
    CChartCtrl* m_pGeneticInfoChart = nullptr; // owned
    CString m_strPreviousPath;
    int m_nTradeSystemType = -1;
    // Initialises nothing by itself; the create-error handler may initialise COM through it.
    CCoInitializer m_CoInitializer{TRUE, COINIT_APARTMENTTHREADED};
    TTradeSysParams m_TradeSysParams;
    CString m_strDeletedFilePath;
    // The file the last open could not read: the framework names it after an open that the start
    // counts as done, and it must never become the path to save over or delete.
    CString m_strFailedOpenPath;
    int m_nViewState = 0;
    int m_bEnginesNotLinked = 0;
    int m_bBusy = 0;
    int m_bTemplateFlag = 0;
    double m_dFileVersion = 0.0;
    std::exception_ptr m_KeptLoadFailure;
    int m_bEngineMissing = 0;

    // ---- the prediction file's open and save
public:
    // Writes or reads the whole file under the path being opened or saved; a refused header
    // leaves the document without a path and tells the main view (UM_FILEOPENED), a read file
    // asks it to initialise the file (UM_FILEINITIALIZED).
    void Serialize(CArchive& ar) override;
    // The genetic-info rows: version and chart. A version this program does not know is shown
    // and the chart is left as it was.
    void SerializeGeneticInfo(CArchive& ar);
    // Called by the reader once a file's header was accepted: from then on the engines hold
    // what the file gave them, and the document takes the path being read.
    void NoteFileHeaderAccepted();

protected:
    // Reads the file into the engines; FALSE with the failure kept in m_KeptLoadFailure.
    BOOL LoadArchive(const CString& path);
    // Writes the file through a replacing writer: a failed save leaves the previous file whole.
    BOOL SaveArchive(const CString& path);
    // After a read that failed past the header in the file and its backup: the document holds no
    // path, so nothing half read is ever saved, and with clearEngines 1 the engines are cleared.
    void ForgetUnreadFile(int clearEngines);
    // The path the document takes while a file is read or written (the file read may be the
    // backup, the file written a temporary one).
    CString m_strArchivePath;
    int m_bHeaderAccepted = 0;
};
