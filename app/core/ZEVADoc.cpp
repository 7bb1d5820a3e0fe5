/*
 * Runs the life of a prediction document: it creates the engines in the application's container,
 * reads and writes the prediction file, switches the trade system and deletes the open file. The
 * constructor registers the document with the application and tries the engines; if one is
 * missing, new and open both fail. Opening runs from OnOpenDocument through LoadArchive to
 * Serialize, saving from OnSaveDocument through SaveArchive to the same Serialize. On both ways
 * m_strArchivePath tells which path the document takes, and m_bBusy keeps one open or save from
 * starting inside another.
 */
#include "app/core/ZEVADoc.h"

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>

#include "app/core/MainFrame.h"
#include "app/core/MainViewHandle.h"
#include "app/core/PredictionFile.h"
#include "app/core/ZEVAApp.h"
#include "foundation/base/EnumNames.h"
#include "foundation/base/ErrorTexts.h"
#include "foundation/files/FileHeader.h"
#include "foundation/files/FileHelpers.h"
#include "foundation/files/FileTypes.h"
#include "foundation/files/PathHelpers.h"
#include "foundation/net/MapiMail.h"
#include "foundation/net/SupportAddress.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/COMContainer.h"
#include "foundation/system/DebugTracer.h"
#include "foundation/system/ServerCreation.h"
#include "graphs/ChartCtrl.h"
#include "interfaces/IGenetics.h"
#include "platform/core/Bstr.h"
#include "platform/core/File.h"
#include "platform/core/FileException.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/Messages.h"
#include "platform/core/Path.h"
#include "platform/core/ReplaceFile.h"
#include "platform/core/WinMessages.h"
#include "platform/module/App.h"
#include "platform/module/RecentFileList.h"
#include "uilib/QXMessageBox.h"

IMPLEMENT_DYNCREATE(CZEVADoc, CDocument)

namespace {

constexpr int kDeleteTries = 3;
// The pause falls only between tries: three tries wait at most twice, 1000 ms in all, and the
// calling thread sleeps through it.
constexpr int kDeletePauseMs = 500;
constexpr int kDeletedNoticeSeconds = 300;
constexpr const char* kCriticalErrorSubject = "ZEVA Critical Error";
constexpr const char* kBackupExtension = ".bak";
constexpr const char* kDamagedExtension = ".damaged";
constexpr int kArchiveBufferSize = 4096;

// A regular file (or a link to one) at the path.
bool IsExistingFile(const CString& path)
{
    std::error_code ec;
    // The error_code overload does not throw, so a path that cannot be examined simply reads as no
    // file.
    return !path.IsEmpty() && std::filesystem::is_regular_file(qx::NormalizePath(path).str(), ec);
}

// Without a server file there is no module to register again, and so no retry.
HRESULT DefaultEngineCreator(REFCLSID clsid, REFIID iid, void** out, const CString& serverFile,
                             const CString& displayName, CCoInitializer* initializer)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    if (serverFile.IsEmpty()) return CreateRunningObject(clsid, iid, out);
    return CreateServerInstance(clsid, iid, out, serverFile, displayName, initializer);
}

std::mutex g_creatorLock;
TEngineCreator g_creator = DefaultEngineCreator;

TEngineCreator CurrentCreator()
{
    // The creator is copied under the lock and called after the lock is free, so a creator that
    // takes long or itself calls SetEngineCreator does not block on it.
    std::lock_guard lock(g_creatorLock);
    return g_creator;
}

// S_OK and an object, or the object is missing.
template <class T>
bool CreateEngine(T** slot, REFCLSID clsid, REFIID iid, const CString& serverFile, const CString& displayName,
                  CCoInitializer* initializer)
{
    *slot = nullptr;
    const HRESULT hr =
        CurrentCreator()(clsid, iid, reinterpret_cast<void**>(slot), serverFile, displayName, initializer);
    // Another success code such as S_FALSE does not count. An object that came with it is
    // released, so after a false result the slot is null.
    if (hr == S_OK && *slot) return true;
    if (*slot) {
        (*slot)->Release();
        *slot = nullptr;
    }
    return false;
}

// A trade-system engine of the type into the container's slot (the slot must be empty).
bool CreateTradeSystemEngine(CCOMContainer* container, int type, CCoInitializer* initializer)
{
    // Other types are refused here, so the choice below only has to tell MA from GN.
    if (!container || (type != kTradeSystemTypeMA && type != kTradeSystemTypeGN)) return false;
    return CreateEngine(&container->m_pTradeSystemBase,
                        type == kTradeSystemTypeMA ? CLSID_TradeSystemMA : CLSID_TradeSystemGN,
                        IID_ITradeSystemBase, "Cuewright.dll", "\"Trade System\"", initializer);
}

CString LoadText(UINT id)
{
    char buffer[1024] = {};
    // A text longer than the buffer is cut to 1023 characters; an unknown id gives an empty
    // string.
    const int n = ::LoadString(AfxFindResourceHandle(), id, buffer, sizeof buffer);
    return n > 0 ? CString(buffer, n) : CString();
}

void SetStartupStep(const char* step)
{
    if (CZEVAApp* app = GetZEVAApp()) app->m_strStartupStep = step;
}

bool SamePath(const CString& a, const CString& b)
{
    // An empty path matches nothing, not even another empty one. That is why an emptied
    // m_strDeletedFilePath or m_strFailedOpenPath means that no file is noted.
    return !a.IsEmpty() && qx::NormalizePath(a) == qx::NormalizePath(b);
}

// Removes the directory entry: a regular file, or a link itself (never what it points to). A
// read-only or locked file stays, as does anything that is not a file; a missing entry counts as
// removed. The path comes from files anyone may write, so nothing else is ever touched.
bool RemoveFileEntry(const CString& path, int tries, int pauseMs)
{
    const CString native = qx::NormalizePath(path);
    for (int attempt = 1; attempt <= tries; ++attempt) {
        struct stat st {};
        // lstat looks at a link itself, not at its target. Failures other than a missing entry,
        // such as a folder that may not be searched, end the attempt without another try.
        if (::lstat(native.GetString(), &st) != 0) return errno == ENOENT;
        if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) return false;
        try {
            CFile::Remove(path);
            return true;
        } catch (const CFileException& e) {
            // The entry can vanish between the check and the removal, which is as good as removing
            // it. Other causes lead to the next try, and that examines the entry afresh.
            if (e.m_cause == CFileException::fileNotFound) return true;
        }
        if (attempt < tries) std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
    }
    return false;
}

void ShowDeletedNotice(UINT id)
{
    CQXMessageBox::ShowResourceMessage(id, "ZEVA", CString(), static_cast<UINT>(-1), kDeletedNoticeSeconds);
}

} // namespace

// Returns the creator used until now, so that a caller can put it back later. An empty function
// selects the default one. Engines already made are not touched.
TEngineCreator CZEVADoc::SetEngineCreator(TEngineCreator creator)
{
    std::lock_guard lock(g_creatorLock);
    TEngineCreator previous = std::move(g_creator);
    g_creator = creator ? std::move(creator) : TEngineCreator(DefaultEngineCreator);
    return previous;
}

CZEVADoc::CZEVADoc()
{
    // The container and the program manager must be taken over before VerifyEngines, which works
    // on both.
    if (CZEVAApp* app = GetZEVAApp()) {
        m_pProgMngr = app->m_pProgMngr;
        m_pContainer = app->m_pCOMContainer;
        app->m_pDocument = this;
    }
    if (!m_pGeneticInfoChart) m_pGeneticInfoChart = new CChartCtrl;
    if (!VerifyEngines()) {
        // A constructor has no result to return, so the failure is kept: OnNewDocument and
        // OnOpenDocument test the document's flag and refuse.
        m_bEngineMissing = 1;
        if (CZEVAApp* app = GetZEVAApp()) app->m_bEngineMissing = 1;
    }
}

// Makes the engines one after the other and stops at the first that fails: those made before it
// stay in the container, those after it are not tried. The startup step is set before each, so it
// names the module being tried when something goes wrong.
BOOL CZEVADoc::VerifyEngines()
{
    if (!m_pContainer) {
        // A document made without the application (a host of the views alone) holds no engines.
        AppendTracerLine("The document has no engine container: no engine is made.");
        return TRUE;
    }
    SetStartupStep("CZEVADoc::Verifying Tickerbook Module");
    // CreateEngine sets the slot to null without releasing what it held, so the old engine has to
    // be released first. The same holds for the other slots below.
    m_pContainer->ReleaseTickerbook();
    if (!CreateEngine(&m_pContainer->m_pTickerbook, CLSID_Tickerbook, IID_ITickerbook, "Tickerbook.dll",
                      "\"Tickerbook\"", &m_CoInitializer)) {
        ReportMissingEngine("Tickerbook");
        return FALSE;
    }
    m_pContainer->m_pTickerbook->put_UseAdjClose(m_pProgMngr ? m_pProgMngr->m_bUseAdjClose : TRUE);

    // The network object only proves that its server works; the document keeps none.
    SetStartupStep("CZEVADoc::Verifying Synaptor Module");
    ISynaptor* synaptor = nullptr;
    if (!CreateEngine(&synaptor, CLSID_Synaptor, IID_ISynaptor, "Synaptor.dll", "\"Synaptor\"",
                      &m_CoInitializer)) {
        ReportMissingEngine("Synaptor");
        return FALSE;
    }
    synaptor->Release();

    SetStartupStep("CZEVADoc::Verifying Prediction System Module");
    m_pContainer->ReleaseGeneticNN();
    if (!CreateEngine(&m_pContainer->m_pGeneticNN, CLSID_GeneticNN, IID_IGeneticNN, "Evolvia.dll",
                      "\"Evolvia\"", &m_CoInitializer)) {
        ReportMissingEngine("Prediction System");
        return FALSE;
    }

    // The fundamental data come from the first module's server: registering it again would not help.
    SetStartupStep("CZEVADoc::Verifying Fundamental Data Module");
    m_pContainer->ReleaseFundamentalData();
    // The empty server file makes DefaultEngineCreator take its CreateRunningObject branch.
    if (!CreateEngine(&m_pContainer->m_pFundamentalData, CLSID_FundamentalData, IID_IFundamentalData,
                      CString(), CString(), &m_CoInitializer)) {
        ReportMissingEngine("Fundamental Data");
        return FALSE;
    }
    SetStartupStep("CZEVADoc::Finished Verifying Fundamental Data Module");
    return TRUE;
}

// The application's pointer is reset only while it still names this document; a newer document
// that has registered itself in the meantime keeps its place.
CZEVADoc::~CZEVADoc()
{
    if (CPortfolioDocument* portfolio = GetPortfolioDocument()) portfolio->Clear(0);
    if (m_pContainer && m_pContainer->m_pTickerbook && GetRefCount(m_pContainer->m_pTickerbook) > 0)
        m_pContainer->m_pTickerbook->CleanUp();
    delete m_pGeneticInfoChart;
    m_pGeneticInfoChart = nullptr;
    // The engines stay in the container: the application releases it at exit.
    if (CZEVAApp* app = GetZEVAApp(); app && app->m_pDocument == this) app->m_pDocument = nullptr;
}

void CZEVADoc::ReportMissingEngine(const CString& objectName)
{
    CString text;
    // The text resource has to take two string arguments, both filled with the engine's name.
    text.Format(LoadText(kMsgEngineMissing).GetString(), objectName.GetString(), objectName.GetString());
    AppendTracerLine(text);
    if (AfxMessageBox(text, QXMB_EMAIL | MB_ICONWARNING, kMsgEngineMissing) != kAnswerEmail) return;
    CString body;
    body.Format(LoadText(kMsgEngineMissingReport).GetString(), objectName.GetString());
    ReportCriticalError(body, kCriticalErrorSubject);
}

// ---- paths and title ------------------------------------------------------------------------------

CString CZEVADoc::GetOpenPath()
{
    // The path can be empty although a file was open before: Serialize empties it when a file's
    // header is refused, and the path noted when that open began then answers. With A open and B
    // refused, this gives A.
    const CString& path = CDocument::GetPathName();
    return path.IsEmpty() ? m_strPreviousPath : path;
}

void CZEVADoc::SetPathName(const CString& path, BOOL addToRecentList)
{
    SetPathName(static_cast<LPCSTR>(path), addToRecentList);
}

void CZEVADoc::SetPathName(LPCSTR lpszPathName, BOOL bAddToMRU)
{
    // OnOpenDocument can answer TRUE for a startup file that failed to open, and the framework
    // then names the document after it. This test refuses that name, so a later save does not go
    // to a file that was never read.
    if (lpszPathName && *lpszPathName && !m_strFailedOpenPath.IsEmpty() &&
        SamePath(m_strFailedOpenPath, lpszPathName))
        return;
    CDocument::SetPathName(lpszPathName, bAddToMRU);
    UpdateMainFrameTitle(GetFileNameFromPath(lpszPathName ? CString(lpszPathName) : CString()));
}

void CZEVADoc::UpdateMainFrameTitle(const CString& fileName)
{
    CWinApp* app = AfxGetApp();
    if (!app || !app->m_pMainWnd) return;
    if (auto* frame = dynamic_cast<CMainFrame*>(app->m_pMainWnd)) frame->SetDocumentTitle(fileName, FALSE);
}

int CZEVADoc::TakeTemplateFlag(int clear)
{
    const int flag = m_bTemplateFlag;
    // Only 1 takes the flag away; with any other argument the caller just looks at it.
    if (clear == 1) m_bTemplateFlag = 0;
    return flag;
}

CView* CZEVADoc::GetFirstView() const
{
    return m_views.empty() ? nullptr : m_views.front();
}

// ---- the framework's document life ----------------------------------------------------------------

BOOL CZEVADoc::OnNewDocument()
{
    if (m_bEngineMissing) return FALSE;
    try {
        return CDocument::OnNewDocument();
    } catch (...) {
        // The framework expects a BOOL here, so an exception ends as a failed new document.
        return FALSE;
    }
}

BOOL CZEVADoc::OnOpenDocument(LPCSTR lpszPathName)
{
    if (m_bEngineMissing) return FALSE;
    const CString path = lpszPathName ? lpszPathName : "";
    CZEVAApp* app = GetZEVAApp();
    // The startup flag is used up by the first open that gets this far, so later opens report
    // their real result.
    const int startupFile = app ? app->m_AutoRun.m_bStartFileGiven : 0;
    if (app) app->m_AutoRun.m_bStartFileGiven = 0;

    CWnd* view = GetFirstView();
    if (!view && m_pProgMngr) view = m_pProgMngr->GetMainView();
    const HWND viewWnd = view ? view->GetSafeHwnd() : nullptr;
    // SendMessage returns only when the view has handled the message, so the pointer to the path's
    // text stays valid for it. A nonzero answer means that training could not be stopped.
    const bool stillTraining =
        viewWnd && ::SendMessage(viewWnd, UM_OPENINGFILE, reinterpret_cast<WPARAM>(path.GetString()), 0) != 0;
    if (stillTraining)
        AfxMessageBox(LoadText(kMsgTrainingNotStopped), MB_OK | MB_ICONEXCLAMATION, kMsgTrainingNotStopped);
    // While another open or save runs, the second test is not reached, so a portfolio file is not
    // handed over either. The view has already heard UM_OPENINGFILE and is told here that no
    // prediction file follows.
    if (m_bBusy || !HandOverPortfolioFile(path)) {
        if (viewWnd) ::SendMessage(viewWnd, UM_FILEOPENED, 0, 1);
        return startupFile;
    }

    m_bBusy = 1;
    // Emptying this path lifts the ban on saving that DeleteOpenFile set up.
    m_strDeletedFilePath.Empty();
    // This must happen before the read: on a second attempt at the same file, SetPathName would
    // otherwise still refuse the path when the header is accepted.
    m_strFailedOpenPath.Empty();
    if (!CDocument::GetPathName().IsEmpty()) m_strPreviousPath = CDocument::GetPathName();
    // This stays the requested path even when the backup is read: a document loaded from "a.x.bak"
    // is still named "a.x".
    m_strArchivePath = path;
    const CString backup = path + kBackupExtension;
    CString errorText = "Unknown Error";
    BOOL loaded = FALSE;
    bool fileExisted = true;
    // Set once a read got past a header: the engines no longer hold the previous file.
    bool enginesTouched = false;
    bool headerRefused = false;

    CString loadPath = path;
    if (!IsExistingFile(path)) {
        if (IsExistingFile(backup)) {
            // With the file missing, its backup is read in its place. Both branches after the read
            // that copy files ask for loadPath != backup, so this open writes no file.
            loadPath = backup;
        } else {
            fileExisted = false;
            errorText = "File Doesn't Exist";
        }
    }
    if (fileExisted) {
        if (m_pContainer && m_pContainer->m_pTickerbook) {
            CComBSTR filePath(loadPath.GetString());
            m_pContainer->m_pTickerbook->put_FilePath(filePath);
        }
        loaded = LoadArchive(loadPath);
        // Each LoadArchive resets m_bHeaderAccepted, so the answer for the first file is kept
        // before the backup may be tried.
        const bool firstHeaderAccepted = m_bHeaderAccepted != 0;
        enginesTouched = firstHeaderAccepted;
        // A refused header is not thrown: Serialize returns normally and LoadArchive reports
        // success. Only the missing acceptance tells this case apart.
        headerRefused = loaded && !firstHeaderAccepted;
        // The backup is tried only after a read that failed. A file with a refused header counts
        // as loaded and so does not get here.
        if (!loaded && loadPath != backup && IsExistingFile(backup)) {
            // LoadArchive clears the kept failure when it starts, so the first file's own is put
            // aside for the message.
            const std::exception_ptr fileFailure = m_KeptLoadFailure;
            loaded = LoadArchive(backup);
            enginesTouched = enginesTouched || m_bHeaderAccepted;
            // A backup that is no prediction file repairs nothing: the file's own failure stands.
            if (loaded && !m_bHeaderAccepted) {
                loaded = FALSE;
                m_KeptLoadFailure = fileFailure;
            }
            if (loaded) {
                // The damaged file is kept for a closer look; the backup then takes its place.
                std::error_code ec;
                // The rename comes first, because copying the backup would overwrite the damaged
                // file. If it fails, nothing is copied. If only the copy fails, the file is
                // written anew from what was just loaded.
                std::filesystem::rename(path.str(), (path + kDamagedExtension).str(), ec);
                if (ec) {
                    AppendTracerLine("The damaged file stays in place until it is saved again: " + path);
                } else if (!CopyFileOverwrite(backup, path, FALSE)) {
                    SaveArchive(path);
                }
            }
        } else if (loaded && firstHeaderAccepted && loadPath != backup && m_pProgMngr &&
                   m_pProgMngr->m_bAutoBackupZEVAFiles == 1) {
            // The backup is renewed only after the file itself was read with an accepted header,
            // so a damaged file does not replace a good backup. If the copy fails, the backup is
            // written from memory.
            if (!CopyFileOverwrite(path, backup, FALSE)) SaveArchive(backup);
        }
    }

    if (loaded) {
        // A file whose header was refused is not open: it is not the one to open next time.
        if (!headerRefused)
            if (CWinApp* winApp = AfxGetApp()) winApp->WriteProfileString("Open", "FileName", path);
    } else {
        // Rethrowing the kept exception recovers its type and with it the best text. An unknown
        // type leaves "Unknown Error"; an empty text is replaced by the system's.
        if (m_KeptLoadFailure) {
            try {
                std::rethrow_exception(m_KeptLoadFailure);
            } catch (const CException& e) {
                errorText = e.GetErrorText();
            } catch (const std::exception& e) {
                errorText = e.what();
            } catch (...) {
            }
            if (errorText.IsEmpty()) GetSystemErrorText(static_cast<DWORD>(::GetLastError()), errorText);
        } else if (fileExisted) {
            GetSystemErrorText(static_cast<DWORD>(::GetLastError()), errorText);
        }
        m_KeptLoadFailure = nullptr;
        // Engines that still train are cleared by the view, which stops them first (UM_FILECLEARED
        // once it hears that the document has no path).
        if (enginesTouched) ForgetUnreadFile(stillTraining ? 0 : 1);

        int training = 0;
        // The view writes its answer through the pointer before SendMessage returns. Without a
        // view the value stays 0, and the message is not limited to the log.
        if (viewWnd) ::SendMessage(viewWnd, UM_QUERYSTATE, 1, reinterpret_cast<LPARAM>(&training));
        TPortfolioMessage message;
        message.Text.Format("Failed to Open ZEVA File:\n%s\nCaused by Error: %s", path.GetString(),
                            errorText.GetString());
        message.EntryType = kLogError;
        message.IncludeFileName = 0;
        message.LogOnly = training;
        if (CPortfolioDocument* portfolio = GetPortfolioDocument())
            portfolio->ShowInvestmentMessage(&message);
        else
            AppendTracerLine(message.Text);
        // Posted, not sent: the view handles it from the message loop, when m_bBusy is down again
        // and the paths are settled.
        if (viewWnd)
            ::PostMessage(viewWnd, UM_FILEOPENED, 1, 0);
        else
            UpdateMainFrameTitle(CString());
    }
    // A file whose header was refused was read to its end but is not open either.
    const BOOL opened = loaded && !headerRefused;
    if (!opened) m_strFailedOpenPath = path;
    m_strArchivePath.Empty();
    m_bBusy = 0;
    // A startup file answers TRUE even when it could not be read, so the framework does not treat
    // the start as failed. The path noted in m_strFailedOpenPath keeps the document from taking
    // its name.
    return startupFile == 1 ? TRUE : opened;
}

BOOL CZEVADoc::OnSaveDocument(LPCSTR lpszPathName)
{
    const CString path = lpszPathName ? lpszPathName : "";
    if (m_bBusy || path.IsEmpty()) return FALSE;
    // The document keeps its path after DeleteOpenFile, so without this test a save to the current
    // path would bring the deleted file back.
    if (SamePath(m_strDeletedFilePath, path)) {
        AppendTracerLine("The file was deleted; it is not written again until a file is opened: " + path);
        return FALSE;
    }
    m_bBusy = 1;
    // Saving is the user's own choice of path, also over a file that could not be read.
    m_strFailedOpenPath.Empty();
    if (CWinApp* app = AfxGetApp()) app->WriteProfileString("Open", "FileName", path);
    UpdateMainFrameTitle(GetFileNameFromPath(path));
    // Serialize gives the document this path while storing. It is emptied after the write, so a
    // Serialize call outside an open or save leaves the document's path alone.
    m_strArchivePath = path;
    const BOOL saved = SaveArchive(path);
    m_strArchivePath.Empty();
    m_bBusy = 0;
    return saved;
}

BOOL CZEVADoc::SaveToCurrentPath()
{
    const CString path = GetOpenPath();
    if (path.IsEmpty()) return FALSE;
    return OnSaveDocument(path);
}

// TRUE means that the path is no portfolio file and the caller goes on loading it. For a portfolio
// file such as "a.nnp" the answer is FALSE, and the portfolio document, if there is one, opens it.
BOOL CZEVADoc::HandOverPortfolioFile(const CString& path)
{
    const int kind = GetFileTypeFromExtension(path, TRUE);
    if (kind != GetFileTypeFromExtension("nnp", FALSE) && kind != GetFileTypeFromExtension("nnb", FALSE))
        return TRUE;
    if (!m_pProgMngr || !m_pProgMngr->GetMainView()) m_bEnginesNotLinked = 1;
    if (CPortfolioDocument* portfolio = GetPortfolioDocument()) portfolio->OpenPortfolio(path);
    return FALSE;
}

// ---- the trade system -----------------------------------------------------------------------------

BOOL CZEVADoc::CreateTradeSystem(int type, int deferInitialization, int keepParameters)
{
    if (!m_pContainer) return FALSE;
    // An engine of the wanted type is kept and only initialized again; the other two arguments
    // then have no effect.
    if (m_nTradeSystemType == type && m_pContainer->m_pTradeSystemBase) {
        InitializeTradeSystem();
        return TRUE;
    }
    if (ITradeSystemBase* old = m_pContainer->m_pTradeSystemBase) {
        TTradeSysParams* params = nullptr;
        // The parameters are copied while the old engine still exists; the release follows.
        // Without keepParameters, the document's own copy goes to the new engine.
        if (keepParameters == 1 && old->get_TradeSystemParams(&params) == S_OK && params)
            m_TradeSysParams = *params;
        m_pContainer->ReleaseTradeSystemBase();
    }
    if (!CreateTradeSystemEngine(m_pContainer, type, &m_CoInitializer)) {
        // No engine of either type is left: the operation fails, the program goes on.
        m_nTradeSystemType = -1;
        ReportMissingEngine(GetTradeSystemTypeName(type, "Unknown Trade System"));
        return FALSE;
    }
    m_nTradeSystemType = type;
    ITradeSystemBase* engine = m_pContainer->m_pTradeSystemBase;
    if (m_pProgMngr) engine->AttachProgramManager(m_pProgMngr);
    if (GetMainViewHandle()) engine->SetParentWnd(MainViewHandleAddress());
    // A caller that defers gets a bare engine: no parameters are passed, no data file is loaded
    // and the main view is not told.
    if (deferInitialization == 0) {
        InitializeTradeSystem();
        // InitializeTradeSystem has just refreshed DataFileLoc from the container, so this has to
        // come after it.
        CComBSTR dataFile(m_TradeSysParams.DataFileLoc.GetString());
        INT code = 0;
        engine->LoadDataFile(dataFile, &code);
        if (m_pProgMngr) m_pProgMngr->SendToMainView(UM_ENGINESLINKED, static_cast<WPARAM>(type), 0);
    }
    return TRUE;
}

// Brings the kept parameters in line with the container's data, then passes them on. Data file and
// symbol are overwritten; the security type changes only when the Tickerbook answers S_OK, else
// the former one stays.
void CZEVADoc::InitializeTradeSystem()
{
    if (!m_pContainer || !m_pContainer->m_pTradeSystemBase) return;
    CString dataFile;
    m_pContainer->GetDataFileLoc(dataFile);
    m_TradeSysParams.DataFileLoc = dataFile;
    m_TradeSysParams.Symbol = m_pContainer->GetSymbol();
    if (m_pContainer->m_pTickerbook) {
        SHORT securityType = 0;
        if (m_pContainer->m_pTickerbook->get_SecurityType(&securityType) == S_OK)
            m_TradeSysParams.SecurityType = securityType;
    }
    // The engine gets a local copy, so whatever it writes into the structure does not reach the
    // document's parameters.
    TTradeSysParams copy = m_TradeSysParams;
    m_pContainer->m_pTradeSystemBase->Initialize(&copy);
}

BOOL CZEVADoc::CreateTradeSystemInContainer(CCOMContainer* container, int type)
{
    if (!container) return FALSE;
    // The release precedes the type test, so an unknown type leaves the container without a trade
    // system.
    container->ReleaseTradeSystemBase();
    if (type != kTradeSystemTypeMA && type != kTradeSystemTypeGN) return FALSE;
    CCoInitializer initializer(TRUE, COINIT_APARTMENTTHREADED);
    return CreateTradeSystemEngine(container, type, &initializer) ? TRUE : FALSE;
}

// ---- the genetic-info chart -----------------------------------------------------------------------

void CZEVADoc::ResetGeneticInfoChart()
{
    if (!m_pGeneticInfoChart) return;
    while (!m_pGeneticInfoChart->m_Lines.empty())
        if (!m_pGeneticInfoChart->RemoveLine(0)) break;
    constexpr int kPoints = 75;
    // The colours have the layout 0x00BBGGRR, so 0x0000FF is red and 0xFF0000 is blue.
    // SerializeGeneticInfo counts on exactly three lines.
    m_pGeneticInfoChart->AddLine(0x00FF00, 0, 100, kPoints); // green
    m_pGeneticInfoChart->AddLine(0x0000FF, 0, 25, kPoints);  // red
    m_pGeneticInfoChart->AddLine(0xFF0000, 0, 100, kPoints); // blue
    m_pGeneticInfoChart->SetLineWidth(2);
    for (int line = 0; line < 3; ++line)
        m_pGeneticInfoChart->ShowLine(line, TRUE, FALSE);
}

// ---- deleting the open file -----------------------------------------------------------------------

int CZEVADoc::DeleteOpenFile()
{
    const CString path = GetOpenPath();
    if (path.IsEmpty()) return 0;
    CString question;
    question.Format(LoadText(kMsgConfirmDelete).GetString(), GetFileNameFromPath(path).GetString());
    if (AfxMessageBox(question, QXMB_DONTASKAGAIN | MB_YESNO, kMsgConfirmDelete) != IDYES) return 0;
    if (!RemoveFileEntry(path, kDeleteTries, kDeletePauseMs)) {
        AfxMessageBox(LoadText(kMsgDeleteFailed), MB_OK, kMsgDeleteFailed);
        return 0;
    }
    // From here on OnSaveDocument refuses this path. The modified flag is cleared as well, so
    // closing does not ask to save a file the user has just deleted.
    m_strDeletedFilePath = path;
    SetModifiedFlag(FALSE);
    ShowDeletedNotice(kMsgFileDeleted);

    if (CWinApp* app = AfxGetApp(); app && app->m_pRecentFileList) {
        CRecentFileList& recent = *app->m_pRecentFileList;
        for (int i = 0; i < recent.GetSize(); ++i) {
            if (SamePath(recent[i], path)) {
                recent.Remove(i);
                recent.WriteList();
                // The removal shifts the later entries, so the loop ends instead of going on with
                // an outdated index.
                break;
            }
        }
    }

    // The data file's path is read from the prediction file: the user sees which file it is.
    const CString dataFile = GetDataFileLocation(m_pContainer);
    if (!dataFile.IsEmpty()) {
        const CString ask = LoadText(kMsgDeleteDataFileToo) + "\n\n" + dataFile;
        if (AfxMessageBox(ask, QXMB_DONTASKAGAIN | MB_YESNO, kMsgDeleteDataFileToo) == IDYES &&
            RemoveFileEntry(dataFile, kDeleteTries, kDeletePauseMs))
            ShowDeletedNotice(kMsgDataFileDeleted);
    }
    // The answer concerns the prediction file alone; it is 1 whether the data file was deleted,
    // kept or could not be removed.
    return 1;
}

CString CZEVADoc::GetDataFileLocation(CCOMContainer* container)
{
    CString path;
    if (!container || !container->GetDataFileLoc(path)) return CString();
    return path;
}

// ---- the critical-error report --------------------------------------------------------------------

void CZEVADoc::ReportCriticalError(const CString& body, CString subject)
{
    if (subject.IsEmpty()) subject = "CZEVADoc Critical Error";
    CMapiMail mail;
    CWinApp* app = AfxGetApp();
    HWND parent = app && app->m_pMainWnd ? app->m_pMainWnd->GetSafeHwnd() : nullptr;
    // Before the main window exists the mail program has no window to stay in front of.
    mail.m_hWndParent = parent ? parent : HWND_MESSAGE;
    // The recipient list needs its one entry before GetTo()[0] can be filled.
    mail.SetToCount(1);
    mail.GetTo()[0].m_strName = "Customer Support";
    mail.GetTo()[0].m_strAddress.Format("SMTP:%s", GetSupportAddress().GetString());
    mail.m_strSubject = subject;
    mail.m_strText = body;
    mail.Send();
}

// ---- the prediction file's open and save ---------------------------------------------------------

void CZEVADoc::Serialize(CArchive& ar)
{
    // A file being read takes its path only once its header is accepted (NoteFileHeaderAccepted):
    // a read that fails before that leaves the document's path as it was.
    if (ar.IsStoring() && !m_strArchivePath.IsEmpty()) SetPathName(m_strArchivePath, FALSE);
    // Set before the write, so a file read in an older version is saved in the current one.
    if (ar.IsStoring()) m_dFileVersion = kPredictionFileVersion;
    const short provider = m_pProgMngr ? static_cast<short>(m_pProgMngr->m_nDataProvider) : 0;
    const int result = SerializePredictionFile(ar, m_dFileVersion, m_bTemplateFlag, provider,
                                               m_nTradeSystemType, m_pContainer, m_TradeSysParams, this);
    const bool hasView = m_pProgMngr && m_pProgMngr->GetMainView();
    // A result of 0 is no exception, so the archive code above sees a normal end; the emptied path
    // and the missing header acceptance carry the news to OnOpenDocument.
    if (result == 0) {
        m_strPathName.Empty();
        if (hasView) m_pProgMngr->PostToMainView(UM_FILEOPENED, 0, 0);
        return;
    }
    // The view is told by a posted message and so reacts after the read has ended. Without a view,
    // the flag keeps the fact that the engines are still to be linked.
    if (ar.IsLoading()) {
        if (hasView)
            m_pProgMngr->PostToMainView(UM_FILEINITIALIZED, 0, 0);
        else
            m_bEnginesNotLinked = 1;
    }
}

void CZEVADoc::NoteFileHeaderAccepted()
{
    // From here on a failed read is no longer harmless to the engines: OnOpenDocument sees this
    // flag and calls ForgetUnreadFile.
    m_bHeaderAccepted = 1;
    if (!m_strArchivePath.IsEmpty()) SetPathName(m_strArchivePath, FALSE);
}

void CZEVADoc::SerializeGeneticInfo(CArchive& ar)
{
    int version = kGeneticInfoVersion;
    // A version outside 1 to kGeneticInfoVersion ends here with a message, before the chart is
    // touched.
    if (SerializeRangedInt(ar, version, TRange<int>(1, kGeneticInfoVersion), 0, CString()) != 0) {
        CString text = LoadText(kMsgWrongGeneticInfoVersion);
        text += GetSupportContact();
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION, kMsgWrongGeneticInfoVersion);
        return;
    }
    if (ar.IsLoading() && version == 1) {
        // Version 1 holds one more integer before the chart. It is read and dropped so that the
        // chart starts at the right place in the archive.
        int ignored = 0;
        ar >> ignored;
    }
    if (!m_pGeneticInfoChart) m_pGeneticInfoChart = new CChartCtrl;
    m_pGeneticInfoChart->Serialize(ar);
    // A chart that comes back with any other number of lines is replaced by the three standard
    // ones.
    if (m_pGeneticInfoChart->m_Lines.size() != 3) ResetGeneticInfoChart();
}

BOOL CZEVADoc::LoadArchive(const CString& path)
{
    m_KeptLoadFailure = nullptr;
    m_bHeaderAccepted = 0;
    CFile file;
    CFileException error;
    // A file that cannot be opened fails before DeleteContents, so the document's contents stay as
    // they were.
    if (!file.Open(path, CFile::modeRead | CFile::shareExclusive, &error)) {
        m_KeptLoadFailure = std::make_exception_ptr(error);
        return FALSE;
    }
    DeleteContents();
    SetModifiedFlag(TRUE);
    try {
        CArchive ar(&file, CArchive::load | CArchive::bNoFlushOnDelete, kArchiveBufferSize);
        // An empty file is treated as damaged and not as a new document, so OnOpenDocument goes on
        // to the backup.
        if (file.GetLength() == 0) AfxThrowArchiveException(CArchiveException::endOfFile, "CZEVADoc");
        Serialize(ar);
        ar.Close();
    } catch (...) {
        // Abort closes the file without throwing, which matters inside a handler. The exception is
        // kept beyond it, so OnOpenDocument can still report it after trying the backup.
        file.Abort();
        DeleteContents();
        m_KeptLoadFailure = std::current_exception();
        return FALSE;
    }
    file.Close();
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CZEVADoc::SaveArchive(const CString& path)
{
    m_KeptLoadFailure = nullptr;
    std::exception_ptr failure;
    // The callback lets no exception pass through WriteFileReplacing: it keeps the exception,
    // answers false, and the failure is rethrown and reported below.
    const BOOL written = WriteFileReplacing(path, [&](CFile& file) {
        try {
            // Without a flush on destruction, a Serialize that throws does not push its remaining
            // data into the file. The good case therefore needs the explicit Close, which flushes
            // inside the try so that a full disk is caught too.
            CArchive ar(&file, CArchive::store | CArchive::bNoFlushOnDelete, kArchiveBufferSize);
            Serialize(ar);
            ar.Close();
            return true;
        } catch (...) {
            failure = std::current_exception();
            return false;
        }
    });
    if (written) {
        SetModifiedFlag(FALSE);
        return TRUE;
    }
    try {
        if (failure) std::rethrow_exception(failure);
        // No kept failure means that the file work around the callback failed. The system's error
        // code is read first, before another call can change it.
        const auto osError = static_cast<LONG>(::GetLastError());
        throw CFileException(CFileException::OsErrorToException(osError), osError, path);
    } catch (CException& e) {
        ReportSaveLoadException(path, &e, TRUE, 0);
    } catch (const std::exception& e) {
        // ReportSaveLoadException takes a framework exception, so the standard one's text is
        // wrapped in one.
        COleException described(E_FAIL, e.what());
        ReportSaveLoadException(path, &described, TRUE, 0);
    } catch (...) {
        ReportSaveLoadException(path, nullptr, TRUE, 0);
    }
    return FALSE;
}

// Leaves the document without a file after a read that broke off half way. Both paths go, so
// GetOpenPath is empty and SaveToCurrentPath cannot write the half-read state over the file that
// was open before.
void CZEVADoc::ForgetUnreadFile(int clearEngines)
{
    if (clearEngines == 1 && m_pContainer) {
        if (m_pContainer->m_pTickerbook) m_pContainer->m_pTickerbook->Clear();
        if (m_pContainer->m_pTradeSystemBase) m_pContainer->m_pTradeSystemBase->Clear();
    }
    m_strPathName.Empty();
    m_strPreviousPath.Empty();
    SetModifiedFlag(FALSE);
}
