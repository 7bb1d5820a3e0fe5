#include "app/core/ZEVAApp.h"

#include <algorithm>

#include "app/core/ErrorReport.h"

#include "portfolio/Investment.h"
#include "portfolio/RealTimeNet.h"
#include "portfolio/ServerTradeSignalClasses.h"
#include "uilib/ColorScheme.h"
#include "uilib/InterfaceHelpers.h"

#include <cstring>

#include "app/core/AutoUpdateCheck.h"
#include "app/core/CoreDialogs.h"
#include "app/core/DesktopIntegration.h"
#include "app/core/HelpFile.h"
#include "app/core/MainFrame.h"
#include "app/core/MainFrameResource.h"
#include "app/core/MainViewHandle.h"
#include "app/core/ServerLogEngineReader.h"
#include "app/core/ZEVACommands.h"
#include "app/core/ZEVADoc.h"
#include "app/core/ZEVAView.h"
#include "foundation/base/StringTable.h"
#include "foundation/files/FileHelpers.h"
#include "foundation/net/OnlineChecks.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/COMContainer.h"
#include "foundation/system/DebugTracer.h"
#include "foundation/system/ExceptionExt.h"
#include "foundation/time/MarketCalendar.h"
#include "graphs/RealTimeWindows.h"
#include "platform/core/Bstr.h"
#include "platform/core/Clock.h"
#include "platform/core/Com.h"
#include "platform/core/ComModule.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/Process.h"
#include "platform/core/Registry.h"
#include "platform/core/WinMessages.h"
#include "platform/gui/DropFiles.h"
#include "platform/gui/Menus.h"

namespace {

CZEVAApp* g_app = nullptr;

constexpr char kSettings[] = "Settings";
constexpr UINT kAppAboutCommand = 57664;
// The application's own key: the framework's profile key is set only in step 5.
constexpr char kSettingsKey[] = "Software\\Quarvex Tech\\ZEVA\\Settings";

// The prediction-file document as a class object. An object made from it stands for the program's
// one document, which the template opens when there is none yet; it binds early and answers no
// calls by name.
class CDocumentObject : public CComEarlyBoundObject<IDispatch> {
public:
    explicit CDocumentObject(CDocument* document) : m_document(document) {}
    CDocument* Document() const { return m_document; }

private:
    CDocument* m_document;
};

class CDocumentClassFactory : public CComObjectBase<IClassFactory> {
public:
    explicit CDocumentClassFactory(CZEVAApp* app) : m_app(app) {}
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) override
    {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        CSingleDocTemplate* const docTemplate = m_app->m_pDocTemplate;
        if (!docTemplate) return E_FAIL;
        CDocument* document = docTemplate->GetDocument();
        if (!document) document = docTemplate->OpenDocumentFile(nullptr);
        if (!document) return E_FAIL;
        auto* object = new (std::nothrow) CDocumentObject(document);
        if (!object) return E_OUTOFMEMORY;
        object->AddRef();
        const HRESULT hr = object->QueryInterface(iid, out);
        object->Release();
        return hr;
    }
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }

private:
    CZEVAApp* m_app;
};

int ReadDebugMode()
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
    DWORD value = 0, size = sizeof value, type = 0;
    const LSTATUS rc =
        RegQueryValueEx(key, "DebugMode", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS && type == REG_DWORD ? static_cast<int>(value) : 0;
}

CString LoadText(UINT id)
{
    CString text;
    LoadStringResource(id, text);
    return text;
}

// The extension after the last dot of the file name, lower case.
CString LowerExtension(const CString& path)
{
    const int slash = path.ReverseFind('/');
    const int dot = path.ReverseFind('.');
    if (dot <= slash) return CString();
    CString ext = path.Mid(dot + 1);
    ext.MakeLower();
    return ext;
}

// Whether the item being updated opens a submenu (the framework updates those too).
bool IsSubmenuItem(const CCmdUI* cmdUI)
{
    return cmdUI->m_hMenu && ::GetSubMenu(cmdUI->m_hMenu, static_cast<int>(cmdUI->m_nIndex)) != nullptr;
}

} // namespace

CZEVAApp* GetZEVAApp()
{
    return g_app;
}

BOOL SafeZeroMemory(void* p, int count, int size)
{
    if (!p || count < 0) return FALSE;
    if (count == 0) return TRUE;
    std::memset(p, 0, static_cast<size_t>(count) * static_cast<size_t>(size < 1 ? 400 : size));
    return TRUE;
}

BEGIN_MESSAGE_MAP(CZEVAApp, CWinApp)
ON_COMMAND(kAppAboutCommand, &CZEVAApp::OnAppAbout)
ON_COMMAND_RANGE(ID_FILE_MRU_PORTFOLIO1, ID_FILE_MRU_PORTFOLIO1 + CPortfolioDocument::kRecentPortfolios - 1,
                 &CZEVAApp::OnOpenRecentPortfolio)
ON_UPDATE_COMMAND_UI(ID_FILE_MRU_PORTFOLIO1, &CZEVAApp::OnUpdateRecentPortfolioMenu)
ON_UPDATE_COMMAND_UI(ID_FILE_MRU_FILE1, &CZEVAApp::OnUpdateRecentFileMenu)
END_MESSAGE_MAP()

CZEVAApp::CZEVAApp() : CWinApp("ZEVA")
{
    EnableHtmlHelp();
    m_tStart = std::time(nullptr);
    m_bDebugMode = ReadDebugMode();
    g_app = this;
}

CZEVAApp::~CZEVAApp()
{
    RemoveErrorReport();
    EndDragImage();
    if (g_app == this) g_app = nullptr;
}

// ---- start-up -----------------------------------------------------------------------------------------

BOOL CZEVAApp::Start()
{
    m_bStartRequested = true;
    return EnsureInitialized();
}

BOOL CZEVAApp::InitInstance()
{
    if (!m_bStartRequested) return TRUE;
    BOOL started = FALSE;
    try {
        started = RunStartup();
    } catch (const std::exception& e) {
        ShowStartupError(CString("ZEVA could not start (") + m_strStartupStep.GetName() + "):\n" + e.what());
    } catch (CException* e) {
        ShowStartupError(CString("ZEVA could not start (") + m_strStartupStep.GetName() + "):\n" +
                         e->GetErrorText());
        e->Delete();
    }
    // A start that did not finish is not a success for whoever started the program.
    if (!started && m_nExitCode == 0) m_nExitCode = 1;
    return started;
}

void CZEVAApp::ShowStartupError(const CString& text) const
{
    QxMessageBox(nullptr, text, "ZEVA", MB_OK | MB_ICONERROR);
}

// What the portfolio and the settings need of the program before anything is read: the trade
// signals of its investments, the engines' figures for the group logs, the investments' retracement
// table, the caption gradient, the investments' real-time networks and the usage report's screen size.
void CZEVAApp::InstallPortfolioServices()
{
    SetTradeSignalClasses(&CServerTradeSignalClasses::Instance());
    SetLogEngineReader(&CServerLogEngineReader::Instance());
    m_pProgMngr->SetSharedRetracementTable(reinterpret_cast<float*>(GetSharedRetracementFactors()));
    m_pProgMngr->SetDefaultGradientSource(&GetDefaultCaptionGradient);
    InstallRealTimeNetFactory();
    InstallScreenSizeForUsageReport();
}

BOOL CZEVAApp::RunStartup()
{
    using namespace startup_step;

    // 1-4: the common controls, COM, the server object and the sockets need no set-up here
    // beyond COM on this thread.
    m_strStartupStep = kInitCommonControls;
    m_strStartupStep = kOleInit;
    m_bOleInitialized = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    m_strStartupStep = kInitATL;
    m_strStartupStep = kSocketInit;

    // 5: the profile, the program manager and the engine container.
    SetRegistryKey("Quarvex Tech");
    // The help pages lie in the program folder, not beside the program file.
    m_strHelpFilePath = GetHelpFilePath();
    m_pszHelpFilePath = m_strHelpFilePath;
    LoadStdProfileSettings(GetProfileInt(kSettings, "MaxFileList", 9));
    SafeNew(&m_pProgMngr, 5, 5, 5, 30, 3);
    SafeNew(&m_pCOMContainer);
    if (!m_pProgMngr || !m_pCOMContainer) return FALSE;
    InstallPortfolioServices();
    m_pProgMngr->LoadSettings();
    // The portfolio's investments open their real-time windows through these.
    InstallRealTimeWindows();
    m_strExePath = GetProgramFile();
    DWORD high = 0, low = 0;
    GetFileVersion(m_strExePath, &high, &low);
    m_strVersion.Format("%i.%i.%i.%i", static_cast<int>(HIWORD(high)), static_cast<int>(LOWORD(high)),
                        static_cast<int>(HIWORD(low)), static_cast<int>(LOWORD(low)));
    // The fault capture with this run's crash report file, and the report of escaping exceptions.
    InstallErrorReport();
    // A run that has just ended on a fault started this one with its report: shown at once, and
    // the program starts only when the user asks for it.
    {
        std::vector<CString> arguments = m_argumentsSet ? m_arguments : QxProgramArguments();
        const auto shown = std::find_if(arguments.begin(), arguments.end(), [](const CString& a) {
            return a.CompareNoCase(kShowErrorReportSwitch) == 0;
        });
        if (shown != arguments.end()) {
            arguments.erase(shown);
            m_arguments = arguments;
            m_argumentsSet = true;
            if (!OfferJustEndedCrashReport()) return FALSE;
        }
    }

    // 6: the updater's file list, a waiting update, the servers registered once after an install.
    m_strStartupStep = kCheckAutoUpdate;
    CheckAutoUpdate(m_strExePath);
    CheckModuleRegistration();
    CheckControlRegistration();

    // 7: the document template and the desktop's file types.
    m_strStartupStep = kCreatingDoc;
    if (!SafeNew(&m_pDocTemplate, static_cast<UINT>(IDR_MAINFRAME_MENU), RUNTIME_CLASS(CZEVADoc),
                 RUNTIME_CLASS(CMainFrame), RUNTIME_CLASS(CZEVAView)))
        return FALSE;
    AddDocTemplate(m_pDocTemplate);
    // The frame the template makes asks this application what it needs.
    m_pPreviousFrameHost = CMainFrame::SetDefaultHost(this);
    m_bFrameHostSet = true;
    RegisterDesktopIntegration(m_strExePath, m_strDesktopDataHome);

    // 8: the command line. For embedding or automation the program opens no window.
    m_strStartupStep = kParseCommandLine;
    if (!m_argumentsSet) m_arguments = QxProgramArguments();
    CCommandLineInfo cmdInfo;
    ParseCommandLine(cmdInfo, m_arguments);
    if (cmdInfo.m_bRunEmbedded || cmdInfo.m_bRunAutomated) {
        m_bNoWindow = true;
        RegisterClassObjects();
        return TRUE;
    }
    m_strCommandLine = BuildRawCommandLine(m_arguments);

    // 9: the portfolio document.
    m_strStartupStep = kCreatePortfolioDocument;
    if (!SafeNew(&m_pPortfolioDoc, static_cast<IPortfolioDocumentHost*>(this))) return FALSE;
    m_pPortfolioDoc->Engines = m_pCOMContainer;

    // 10: the crash guard. A start that did not finish last time does not get the file (or the
    // last portfolio) that may have broken it.
    const bool guardFired = GetProfileInt(kSettings, "SuccessfulStart", 1) == 0;
    if (guardFired && (GetProfileInt(kSettings, "ReloadLastFile", 0) != 0 ||
                       cmdInfo.m_nShellCommand == CCommandLineInfo::FileOpen))
        ClearStartupOptions(m_strCommandLine, &cmdInfo, m_AutoRun, *m_pProgMngr);
    WriteProfileInt(kSettings, "SuccessfulStart", 0);

    // 11: the start-up options, the tracer and the market-time offset.
    m_strStartupStep = kProcessAutoRunCommands;
    ProcessAutoRunCommands(m_strCommandLine, cmdInfo, m_AutoRun, ReadStartupProfile(), guardFired);
    InitDebugTracer();
    const int offset = static_cast<int>(GetMarketTimeOffset().GetTotalSeconds());
    SetMarketTimeOffset(static_cast<int>(GetProfileInt(kSettings, "MarketTimeOffset", offset)));

    // 12: the shell command makes the document (and with it the engines), the frame and the view.
    CString step;
    step.Format(kProcessShellCommand, cmdInfo.m_nShellCommand);
    m_strStartupStep = step;
    const BOOL shellDone = ProcessShellCommand(cmdInfo);
    // The document has told the user which engine is missing; nothing can run without it.
    if (m_bEngineMissing) return FALSE;
    if (!shellDone) {
        ShowStartupError(LoadText(IDS_SHELL_COMMAND_FAILED));
        ClearStartupOptions(m_strCommandLine, nullptr, m_AutoRun, *m_pProgMngr);
        return FALSE;
    }

    // 13: the main window exists; it stays hidden until it is complete.
    if (!m_pMainWnd || !m_pMainWnd->m_hWnd) {
        m_strStartupStep = kNoMainWindow;
        return FALSE;
    }
    m_strStartupStep = CString();
    m_pMainWnd->ShowWindow(SW_HIDE);

    // 14: the document and the running-instance table.
    m_pDocument = dynamic_cast<CZEVADoc*>(m_pDocTemplate->GetDocument());
    const TInstanceStart instance = StartRunningInstance(m_instances, m_pProgMngr);
    m_nInstanceIndex = instance.Instance;
    m_bOtherInstanceRunning = instance.OtherCopyRuns ? 1 : 0;

    // 15: the data provider's sign-in.
    LoginDataProviderAtStart();

    // 16: the caption.
    CMainFrame* frame = GetMainFrame();
    if (frame) {
        frame->m_strTitle = m_strAppTitle;
        CString file = m_pDocument ? m_pDocument->GetOpenPath() : CString();
        file = file.Mid(file.ReverseFind('/') + 1);
        frame->SetDocumentTitle(file, FALSE);
    }

    // 17: show the window.
    if (m_AutoRun.m_bAutoRunActive == 1 && m_AutoRun.m_nAutoRunMode != 0 && m_pDocument)
        m_pDocument->SetModifiedFlag(TRUE);
    m_pMainWnd->ShowWindow(SW_SHOWNORMAL);
    m_pMainWnd->UpdateWindow();
    DragAcceptFiles(m_pMainWnd->m_hWnd, TRUE);

    // 18: with the last portfolio reopened the prediction file starts untitled, unless the command
    // line named the prediction file to open.
    const bool openedPredictionFile = cmdInfo.m_nShellCommand == CCommandLineInfo::FileOpen &&
                                      LowerExtension(cmdInfo.m_strFileName) == "zvn";
    if (m_pDocument && m_pDocument->GetFileVersion() != 1.0 && m_pProgMngr->m_bReloadLastFile == 1 &&
        !openedPredictionFile) {
        if (frame) frame->SetDocumentTitle(CString(), FALSE);
        m_pDocument->SetPathName(CString(), FALSE);
        m_pDocument->OnNewDocument();
    }

    // 19: the main view finishes its start; this start counts as successful.
    m_pProgMngr->PostToMainView(UM_STARTUPCOMPLETE, 0, 0);
    CheckHelpFile();
    WriteProfileInt(kSettings, "SuccessfulStart", 1);
    OfferPreviousCrashReport();
    return TRUE;
}

void CZEVAApp::LoginDataProviderAtStart()
{
    ITickerbook* data = m_pCOMContainer ? m_pCOMContainer->m_pTickerbook : nullptr;
    if (!data) return;
    LONG available = 0;
    if (m_pProgMngr->m_nDataProvider != 1 &&
        (FAILED(data->get_DataProviderAvailable(1, &available)) || !available))
        return;
    DWORD flags = 0;
    if (!InternetGetConnectedState(&flags, 0)) return;
    LONG loggedIn = 0;
    if (SUCCEEDED(data->get_IsDataProviderLoggedIn(1, &loggedIn)) && loggedIn == 1) return;
    int result = -1;
    CComBSTR user(""), password("");
    if (FAILED(data->LoginDataProvider(1, user, password, 0, &result))) result = -1;
    const int provider = result == 0 ? 1 : 0;
    data->put_DataProvider(provider);
    m_pProgMngr->SetDataProvider(provider, TRUE);
}

int CZEVAApp::Run()
{
    if (m_bNoWindow || !m_pMainWnd) return ExitInstance();
    return CWinApp::Run();
}

// ---- exit ---------------------------------------------------------------------------------------------

int CZEVAApp::ExitInstance()
{
    if (m_bExited) return m_nExitCode;
    m_bExited = true;
    RevokeClassObjects();
    // A start that ended early may leave its window and document behind; they go before the
    // engines they use.
    if (m_pMainWnd && m_pMainWnd->m_hWnd) m_pMainWnd->DestroyWindow();
    if (m_pDocTemplate && m_pDocTemplate->GetDocument()) m_pDocTemplate->GetDocument()->OnCloseDocument();

    if (m_bFrameHostSet) {
        CMainFrame::SetDefaultHost(m_pPreviousFrameHost);
        m_bFrameHostSet = false;
    }
    EndRunningInstance(m_instances);
    SafeDelete(&m_pPortfolioDoc);
    if (m_pCOMContainer) m_pCOMContainer->ReleaseAll();
    SafeDelete(&m_pCOMContainer);
    SafeDelete(&m_pProgMngr);
    if (m_bOleInitialized) {
        CoUninitialize();
        m_bOleInitialized = false;
    }
    return CWinApp::ExitInstance();
}

// ---- class objects ----------------------------------------------------------------------------------------

void CZEVAApp::RegisterClassObjects()
{
    if (m_bClassObjectsRegistered) return;
    const ComPtr<IClassFactory> factory(new CDocumentClassFactory(this));
    m_bClassObjectsRegistered = SUCCEEDED(RegisterInprocFactory(CLSID_ZEVADocument, factory.Get()));
}

void CZEVAApp::RevokeClassObjects()
{
    if (!m_bClassObjectsRegistered) return;
    RevokeInprocFactory(CLSID_ZEVADocument);
    m_bClassObjectsRegistered = false;
}

// ---- the recent-file list and the message box -----------------------------------------------------------

void CZEVAApp::AddToRecentFileList(LPCSTR lpszPathName)
{
    const CString path(lpszPathName ? lpszPathName : "");
    if (path.GetLength() < 3) return;
    CString tail = path.Right(3);
    tail.MakeLower();
    if (tail == "zvn") CWinApp::AddToRecentFileList(path);
}

int CZEVAApp::DoMessageBox(LPCSTR lpszPrompt, UINT nType, UINT nIDPrompt)
{
    CString text(lpszPrompt ? lpszPrompt : "");
    if (text.Find('&') >= 0 && text.Find("&&") < 0) text.Replace("&", "&&");
    // The program's box is the skinned one (installed by the program at start), caption "ZEVA".
    return QxShowAfxMessageBox(text, nType, nIDPrompt);
}

// ---- small state --------------------------------------------------------------------------------------

void CZEVAApp::SetCurrentView(const CString& name)
{
    if (name == m_strCurrentView) return;
    m_strCurrentView = name;
    CString entry;
    entry.Format("%s\t%s", name.GetString(), CTime::GetCurrentTime().Format("%c").GetString());
    m_visitedViews.push_back(entry);
}

void CZEVAApp::SetTrainingStarted(int isTraining)
{
    if (isTraining == 1) {
        if (m_tTrainingStart == 0) m_tTrainingStart = std::time(nullptr);
    } else if (isTraining == 0) {
        m_tTrainingStart = 0;
    }
}

void CZEVAApp::AddKeyInformation(const CString& text)
{
    if (text.IsEmpty()) return;
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    CString line;
    line.Format("%s\t%s%s", CTime(QxNow()).Format("%m/%d/%Y %H:%M:%S").GetString(), text.GetString(),
                m_strKeyInformation.IsEmpty() ? "" : "\r\n");
    m_strKeyInformation = line + m_strKeyInformation;
}

CMainFrame* CZEVAApp::GetMainFrame() const
{
    return dynamic_cast<CMainFrame*>(m_pMainWnd);
}

// ---- commands -----------------------------------------------------------------------------------------

void CZEVAApp::OnAppAbout()
{
    GetCoreDialogs().RunAboutDialog(m_pProgMngr, m_pMainWnd);
}

void CZEVAApp::OnOpenRecentPortfolio(UINT id)
{
    if (m_pPortfolioDoc) m_pPortfolioDoc->OpenRecentPortfolio(static_cast<int>(id - ID_FILE_MRU_PORTFOLIO1));
}

void CZEVAApp::OnUpdateRecentPortfolioMenu(CCmdUI* pCmdUI)
{
    if (IsSubmenuItem(pCmdUI) || !m_pPortfolioDoc) return;
    m_pPortfolioDoc->UpdateRecentPortfolioMenu(pCmdUI);
}

void CZEVAApp::OnUpdateRecentFileMenu(CCmdUI* pCmdUI)
{
    // An empty list keeps the framework's disabled placeholder: without the item the menu would
    // never be asked again and files opened later would not show until the next start.
    if (IsSubmenuItem(pCmdUI)) return;
    CWinApp::OnUpdateRecentFileMenu(pCmdUI);
}
