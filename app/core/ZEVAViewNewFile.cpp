// The main view's new prediction files and templates: the wizard's engines become the open file's
// (or are written as a template), the price data is found and loaded, and the new file is saved.
#include "app/core/ZEVAView.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <utility>

#include "app/core/CoreDialogs.h"
#include "app/core/PredictionFile.h"
#include "app/core/ZEVAApp.h"
#include "app/core/ZEVADoc.h"
#include "foundation/files/FileHelpers.h"
#include "foundation/files/PathHelpers.h"
#include "foundation/market/SymbolRules.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/COMContainer.h"
#include "foundation/system/ServerCreation.h"
#include "foundation/trading/TTradeSysParams.h"
#include "interfaces/IGenetics.h"
#include "platform/core/Com.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/Messages.h"
#include "platform/core/Thread.h"
#include "platform/core/WinMessages.h"
#include "platform/gui/CommonDialogs.h"
#include "platform/gui/Dialog.h"
#include "platform/module/Profile.h"
#include "portfolio/PredictionFileRequest.h"

namespace {

constexpr LPCSTR kSettings = "Settings";
constexpr int kNewFileTrainingEntries = 850;
constexpr UINT kMsgStoppingForNewFile = 7095;
constexpr UINT kMsgNewHighs = 7009;
constexpr UINT kMsgSaveFailed = 7032;
constexpr UINT kMsgInvalidSymbol = 7051;
constexpr UINT kMsgNoIQFeed = 7063;
constexpr UINT kMsgBrowseHint = 7003;
constexpr const char* kStoppingForNewFile = "Stopping training to create\na new ZEVA file.";
constexpr const char* kNewHighs =
    "%s is hitting new %ss.\nThis can potentially decrease the accuracy\nof the "
    "prediction system, sometimes substantially.\nConsider waiting until the values "
    "go back %s\nor use a different security.";
constexpr const char* kSaveFailed = "Error Saving File.";
constexpr const char* kInvalidSymbol =
    "Could not retrieve data for %s\n%s appears to be invalid.\nPlease check symbol/spelling\nand try again.";
constexpr const char* kNoIQFeed =
    "You have selected Intraday training and do\nnot have a IQFeed account to "
    "acquire\nIntraday history data.  Please sign up for\nan IQFeed subscription and "
    "try again.\nReverting back to normal training.";
constexpr const char* kBrowseHint =
    "Browse for custom data file...\n(Change \"Files of type:\" to browse for other file types)";
constexpr const char* kZvnFilter = "ZEVA Files (*.zvn)|*.zvn|All Files (*.*)|*.*||";
constexpr const char* kTemplateFilter = "Template ZEVA Files (*.nnt)|*.nnt|All Files (*.*)|*.*||";
// A download the request started: how often the data file is looked for, and how long apart.
constexpr int kDownloadChecks = 60;
constexpr DWORD kDownloadCheckPause = 250;

CString ReadText(ITickerbook* book, HRESULT (ITickerbook::*get)(BSTR*))
{
    CComBSTR value;
    if (!book || (book->*get)(&value) != S_OK) return CString();
    return value.m_str ? CString(value.m_str, static_cast<int>(value.Length())) : CString();
}

BOOL FileExists(const CString& path)
{
    std::error_code error;
    return !path.IsEmpty() && std::filesystem::is_regular_file(path.GetString(), error);
}

CString DocumentsFolder()
{
    CString folder = GetProfileString(kSettings, "DocumentsPath", "");
    if (folder.IsEmpty()) folder = GetMyDocumentsFolder();
    folder.TrimRight("/\\");
    return folder;
}

TTemplateWriter& TemplateWriter()
{
    static TTemplateWriter writer = SaveTemplateFile;
    return writer;
}

} // namespace

TTemplateWriter CZEVAView::SetTemplateWriter(TTemplateWriter writer)
{
    return std::exchange(TemplateWriter(), std::move(writer));
}

CString CZEVAView::ProposeNewFileName(const CString& securityName, const CString& symbol)
{
    CString name = securityName;
    name.Replace('/', '-');
    name.Replace('\\', '-');
    if (name.IsEmpty()) name = MakeSymbolFileName(symbol);
    name.TrimRight(" ");
    name.TrimRight(".");
    return name;
}

CString CZEVAView::MakeNewFilePath(const CString& chosen)
{
    const CString ending(".zvn");
    if (chosen.GetLength() >= ending.GetLength() &&
        chosen.Right(ending.GetLength()).CompareNoCase(ending) == 0)
        return chosen;
    return chosen + ending;
}

void CZEVAView::OnFileNewPrediction()
{
    CreateNewFileAndSettle(nullptr);
}

LRESULT CZEVAView::OnCreatePredictionFile(WPARAM wParam, LPARAM)
{
    if (!wParam) return 0;
    const std::unique_ptr<TPredictionFileRequest> request(reinterpret_cast<TPredictionFileRequest*>(wParam));
    CreateNewFileAndSettle(request.get());
    return 0;
}

void CZEVAView::CreateNewFileAndSettle(TPredictionFileRequest* request)
{
    // A creation left busy would keep Open, Save, Exit and training disabled for the session.
    try {
        CreateNewFile(request);
    } catch (...) {
        m_bCreatingFile = 0;
        try {
            m_ViewHandler.UpdateTreeItemStates();
        } catch (...) {
            // The creation's own failure is the one to report.
        }
        ShowStatus(CString());
        throw;
    }
    m_bCreatingFile = 0;
    m_ViewHandler.UpdateTreeItemStates();
}

void CZEVAView::CreateNewFile(TPredictionFileRequest* request)
{
    CZEVADoc* document = GetDocument();
    if (!document || !m_pCOMContainer) return;
    if (IsTrainingOrPending()) {
        AfxMessageBox(kStoppingForNewFile, MB_OK, kMsgStoppingForNewFile);
        if (m_pSystemsHandler) m_pSystemsHandler->SyncLinkedTraining(0, 0, 1);
    }

    CNewZEVAFileData wizard;
    if (GetCoreDialogs().RunNewFileWizard(m_pProgMngr, request, this, wizard) != IDOK) return;
    ITickerbook* newBook = wizard.Engines.m_pTickerbook;
    // A wizard that could not make its engines leaves the open file as it is.
    if (!newBook || !wizard.Engines.m_pGeneticNN) return;
    if (wizard.CreateTemplate) {
        MakeTemplate(wizard);
        return;
    }

    // Intraday data wants a logged-in IQFeed account.
    ITickerbook* book = m_pCOMContainer->m_pTickerbook;
    LONG intraday = 0;
    int interval = 0;
    newBook->get_IsIntradayData(&intraday);
    newBook->get_IntradayInterval(&interval);
    BOOL intradayWithoutAccount = FALSE;
    if (intraday) {
        LONG loggedIn = 0;
        if (book) book->get_IsDataProviderLoggedIn(1, &loggedIn);
        if (loggedIn == 1 && m_pProgMngr)
            m_pProgMngr->SetDataProvider(1, TRUE);
        else
            intradayWithoutAccount = TRUE;
    } else {
        interval = 0;
        newBook->put_IntradayInterval(0);
    }

    const CString symbol = ReadText(newBook, &ITickerbook::get_StockSymbol);
    CString proposal = DocumentsFolder() + "/" +
                       ProposeNewFileName(ReadText(newBook, &ITickerbook::get_SecuritysName), symbol);
    if (intraday && interval > 0) proposal.AppendFormat(" (%i Minute)", interval);
    CString chosen;
    if (!GetCoreDialogs().ChooseFile(FALSE, "zvn", proposal, kZvnFilter,
                                     OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, this, chosen))
        return;

    ShowStatus("Loading New ZEVA File");
    if (document->IsModified()) document->SaveModified();
    m_bCreatingFile = 1;
    CString chosenFolder = GetFolderFromPath(chosen);
    WriteProfileString(kSettings, "DocumentsPath", CString(chosenFolder).TrimRight("/\\"));

    // The data file: the wizard's when it is the security's at the chosen interval, else one under
    // "Data" beside the new file, named by the file-name-safe symbol.
    CString location = ReadText(newBook, &ITickerbook::get_DataFileLoc);
    if (!location.IsEmpty()) {
        CString fileSymbol;
        int fileInterval = 0;
        if (!ParseDataFileName(location, nullptr, &fileSymbol, &fileInterval) ||
            fileSymbol.CompareNoCase(MakeSymbolFileName(symbol)) != 0 || fileInterval != interval)
            location.Empty();
    }
    if (location.IsEmpty()) {
        const CString dataFolder = chosenFolder + "Data/";
        location = MakeDataFilePath(symbol, interval, dataFolder);
        newBook->put_DataFileLoc(CComBSTR(location.GetString()));
        if (!location.IsEmpty()) CreateFolderPath(dataFolder);
    }

    // The open file takes the wizard's engines over; training must have ended first.
    if (m_pSystemsHandler) m_pSystemsHandler->StopAllTrainingAndWait();
    if (book) ThrowIfFailed(book->SetTo(&wizard.Engines));
    if (IGeneticNN* genetics = m_pCOMContainer->m_pGeneticNN) {
        IGenetics* optimiser = nullptr;
        ThrowIfFailed(genetics->QueryInterface(IID_IGenetics, reinterpret_cast<void**>(&optimiser)));
        const HRESULT hr = optimiser->SetTo(&wizard.Engines);
        optimiser->Release();
        ThrowIfFailed(hr);
    }
    if (m_pSystemsHandler) m_pSystemsHandler->InitializeSolutions(-1);

    // The price data.
    const BOOL downloadMode = request && request->DownloadStarted == 1 && !wizard.CustomData;
    BOOL present = downloadMode || (!wizard.CustomData && FileExists(location));
    int choice = wizard.CustomData ? 1 : (m_pProgMngr ? m_pProgMngr->m_nDataAcquisition : 0);
    if (!wizard.FetchedDataFile.IsEmpty()) {
        if (wizard.CustomData)
            DeleteFileRetry(wizard.FetchedDataFile, 3, 500, FALSE);
        else if (RenameFile(wizard.FetchedDataFile, location, TRUE))
            present = TRUE;
    }
    if (!present) {
        if (intradayWithoutAccount && choice == 0) {
            AfxMessageBox(kNoIQFeed, MB_OK, kMsgNoIQFeed);
            location = MakeDataFilePath(symbol, 0, GetFolderFromPath(location));
            for (ITickerbook* each : {newBook, book}) {
                if (!each) continue;
                each->put_DataFileLoc(CComBSTR(location.GetString()));
                each->put_IsIntradayData(0);
                each->put_IntradayInterval(0);
            }
        }
        if (book) {
            LONG openIntraday = 0;
            book->get_IsIntradayData(&openIntraday);
            book->get_IntradayInterval(&m_nIntradayMinutes);
            m_bIntradayData = openIntraday ? 1 : 0;
            if (!m_bIntradayData) {
                m_nIntradayMinutes = 0;
                book->put_IntradayInterval(0);
            }
        }
        if (wizard.CustomData) AfxMessageBox(kBrowseHint, MB_OK, kMsgBrowseHint);
        present = ResolveMissingDataFile(choice) == 1;
    }
    if (downloadMode && !FileExists(location)) {
        // The request's download writes the file meanwhile; the window keeps serving its messages.
        WaitServingSentMessages([&location] { return FileExists(location) != FALSE; }, kDownloadCheckPause,
                                kDownloadChecks * kDownloadCheckPause);
        present = FileExists(location);
    }

    // The trade system and its parameters.
    TTradeSysParams& params = document->GetTradeSysParams();
    params.TrainingEntries = kNewFileTrainingEntries;
    CopyWizardTradeSettings(params, wizard, kNewFileTrainingEntries);
    document->CreateTradeSystem(wizard.TradeSystem, 0, 0);

    const CString path = MakeNewFilePath(chosen);
    document->SetPathName(path, FALSE);

    if (present) {
        const int code = LoadSecurityData(2);
        if (code == 1 && book) {
            double ratio = 0.0;
            int period = 0;
            LONG adjusted = 0, success = 0;
            if (book->AutoSelectTrainingPeriod(&ratio, &period, &adjusted, TRUE, &success) == S_OK &&
                success) {
                if (std::fabs(ratio) > 0.6) {
                    CString text;
                    text.Format(kNewHighs, symbol.GetString(), ratio > 0 ? "high" : "low",
                                ratio > 0 ? "down" : "up");
                    AfxMessageBox(text, MB_OK, kMsgNewHighs);
                }
                if (adjusted) {
                    int original = 0;
                    book->get_OriginalEntries(&original);
                    const int cap = original - (wizard.TradeSystem == 0 ? 212 : 8);
                    params.TrainingEntries = std::min(2 * period, cap);
                    // The engine trains on, and the file stores, the engine's own copy.
                    document->InitializeTradeSystem();
                }
            }
            if (IGeneticNN* genetics = m_pCOMContainer->m_pGeneticNN) genetics->CheckDataSync();
        } else if (code == kLoadRefused || code == 4) {
            SetTimer(kReloadRetryTimer, kReloadRetryInterval, nullptr);
        } else if (code == kLoadNothing && m_pProgMngr) {
            m_pProgMngr->PostToAll(UM_DATALOADED, 0, 0);
        }
    } else if (m_pProgMngr) {
        m_pProgMngr->PostToAll(UM_DATALOADED, 0, 0);
    }

    if (ITradeSystemBase* trade = m_pCOMContainer->m_pTradeSystemBase) trade->Reset();
    if (m_pProgMngr) m_pProgMngr->PostToAll(UM_TRADESYSTEMTYPE, 0, static_cast<LPARAM>(wizard.TradeSystem));
    RecordNewFileCreated(symbol, CString());
    wizard.Engines.ReleaseAll();

    if (m_bInvalidSymbol) {
        CString text;
        text.Format(kInvalidSymbol, symbol.GetString(), symbol.GetString());
        AfxMessageBox(text, MB_OK, kMsgInvalidSymbol);
        return;
    }
    // A price file of the user's own that the reader refused (it has said why): a file without
    // data written for it would only be one more to delete. The new file stays open, unsaved.
    if (wizard.CustomData && present && GetSecurityEntries() <= 0) {
        ShowStatus(CString());
        return;
    }

    if (m_pSystemsHandler) m_pSystemsHandler->ResetSolutions(1);
    if (IGeneticNN* genetics = m_pCOMContainer->m_pGeneticNN) genetics->CalculateConfidenceLevel();
    if (ISynaptorData* data = m_pCOMContainer->m_pSynaptorData) data->InitializeData(m_pCOMContainer);

    if (!document->OnSaveDocument(path)) {
        AfxMessageBox(kSaveFailed, MB_OK, kMsgSaveFailed);
        ShowStatus(document->GetPathName().IsEmpty() ? CString("No File Open") : CString());
        return;
    }
    document->SetPathName(path, TRUE);
    if (m_pProgMngr) m_pProgMngr->PostToAll(UM_FUNDAMENTALDATARETRIEVED, 0, 1);
    document->SetModifiedFlag(FALSE);
    if (m_pProgMngr) m_pProgMngr->PostToAll(UM_FILEINITIALIZED, 0, 0);
    ShowStatus(CString());
    m_ViewHandler.UpdateHeaderText();

    int entries = 0;
    if (book) book->get_Entries(&entries);
    if (entries > 0 && m_bNewUser && GetCoreDialogs().RunStartTrainingDialog(this) == IDOK)
        SetTimer(kFirstTrainingTimer, 100, nullptr);
    m_bGettingStartedCompleted = 1;
    WriteProfileInt(kSettings, "NewUser", 0);
}

void CZEVAView::MakeTemplate(CNewZEVAFileData& wizard)
{
    CCOMContainer& engines = wizard.Engines;
    if (!engines.m_pFundamentalData)
        CreateRunningObject(CLSID_FundamentalData, IID_IFundamentalData,
                            reinterpret_cast<void**>(&engines.m_pFundamentalData));
    if (!engines.m_pTickerbook || !engines.m_pFundamentalData || !engines.m_pGeneticNN) {
        engines.ReleaseAll();
        AfxMessageBox("Failed to create Template");
        return;
    }
    int population = 0;
    engines.m_pGeneticNN->get_Population(&population);
    engines.m_pGeneticNN->InitializeSolutions(population);

    ITickerbook* book = engines.m_pTickerbook;
    book->put_StockSymbol(CComBSTR("[SYMBOL]"));
    book->put_DataFileLoc(CComBSTR("[DATALOC]"));
    book->put_SecuritysName(CComBSTR(""));
    book->put_Notes(CComBSTR(""));

    CZEVADoc* document = GetDocument();
    TTradeSysParams params = document ? document->GetTradeSysParams() : TTradeSysParams();
    CopyWizardTradeSettings(params, wizard, kNewFileTrainingEntries);
    params.Symbol = "[SYMBOL]";
    params.DataFileLoc = "[DATALOC]";

    if (!engines.m_pTradeSystemBase) CZEVADoc::CreateTradeSystemInContainer(&engines, wizard.TradeSystem);
    if (!engines.m_pTradeSystemBase) {
        engines.ReleaseAll();
        AfxMessageBox("Failed to create Template Trade System");
        return;
    }
    engines.m_pTradeSystemBase->Initialize(&params);

    CString chosen;
    if (GetCoreDialogs().ChooseFile(FALSE, "nnt", DocumentsFolder() + "/Template.nnt", kTemplateFilter,
                                    OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, this, chosen)) {
        const short provider = static_cast<short>(m_pProgMngr ? m_pProgMngr->m_nDataProvider : 0);
        if (TemplateWriter()) TemplateWriter()(chosen, provider, wizard.TradeSystem, &engines, params);
    }
    engines.ReleaseAll();
}
