#include "app/core/CoreDialogs.h"

#include <atomic>

#include "app/core/ZEVAApp.h"
#include "foundation/market/SymbolRules.h"
#include "foundation/net/SupportAddress.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/ProcessLaunch.h"
#include "foundation/trading/TTradeSysParams.h"
#include "foundation/trading/TTupleInfo.h"
#include "interfaces/IGeneticNN.h"
#include "interfaces/IGenetics.h"
#include "interfaces/ITickerbook.h"
#include "interfaces/TRange.h"
#include "platform/core/Com.h"
#include "platform/core/Shell.h"
#include "platform/module/Profile.h"
#include "uilib/FileDialogExt.h"
#include "uilib/IQFeedDataInfoDlg.h"

const char* const kPriceFileFilter =
    "CSV Data Files (*.csv)|*.csv|MetaStock Files (*.DAT;*.MWD)|*.DAT; "
    "*MWD|Log Files (*.log)|*.log|Text Files (*.txt)|*.txt|All Files (*.*)|*.*||";

namespace {

std::atomic<ICoreDialogs*> g_dialogs{nullptr};

// One object by class, retried once when the creation-error handling asks for it.
template <class Interface>
BOOL CreateInto(Interface** slot, REFCLSID clsid, REFIID iid, const CString& serverFile, CCoInitializer* init)
{
    *slot = nullptr;
    HRESULT hr = CreateRunningObject(clsid, iid, reinterpret_cast<void**>(slot));
    if (FAILED(hr) && HandleCreateInstanceError(hr, serverFile, init, TRUE, CString()) == 1)
        hr = CreateRunningObject(clsid, iid, reinterpret_cast<void**>(slot));
    if (FAILED(hr)) *slot = nullptr;
    return *slot != nullptr;
}

constexpr const char* kSetupDefaults = "SetupDefaults";

// A stored default: the number as unsigned 32 bits, divided by its factor.
double StoredDefault(LPCSTR name, int stored, double factor = 1.0)
{
    return static_cast<double>(static_cast<UINT>(GetProfileInt(kSetupDefaults, name, stored))) / factor;
}
int StoredInt(LPCSTR name, int stored)
{
    return static_cast<int>(GetProfileInt(kSetupDefaults, name, stored));
}

} // namespace

CNewZEVAFileData::CNewZEVAFileData()
{
    const TTradeSysParams defaults;
    StartingValue = defaults.StartingValue;
    CostPerTrade = defaults.CostPerTrade;
    OptimizationRatio = defaults.OptimizationRatio;
    OptimizeIndicators = defaults.OptimizeIndicators;
    BuyPoint = defaults.BuyPoint;
    SellPoint = defaults.SellPoint;
    ShortPoint = defaults.ShortPoint;
    CoverPoint = defaults.CoverPoint;
    PosAllowed = defaults.PosAllowed;
    MaxOpenPos = defaults.MaxOpenPos;
    LongVolThresh = defaults.LongVolThresh;
    ShortVolThresh = defaults.ShortVolThresh;
    AvgVolInterval = defaults.AvgVolInterval;
    UnlimitedVol = defaults.UnlimitedVol;
    UseMaxTradeValue = defaults.UseMaxTradeValue;
    MaxTradeValue = defaults.MaxTradeValue;
}

CNewZEVAFileData::~CNewZEVAFileData()
{
    Engines.ReleaseAll();
}

BOOL CNewZEVAFileData::CreateEngines(CZEVAProgMngr* programManager, CCOMContainer* applicationEngines)
{
    if (!Engines.m_pGeneticNN &&
        !CreateInto(&Engines.m_pGeneticNN, CLSID_GeneticNN, IID_IGeneticNN, "Evolvia.dll", &ComInit))
        return FALSE;
    if (!Engines.m_pTickerbook &&
        !CreateInto(&Engines.m_pTickerbook, CLSID_Tickerbook, IID_ITickerbook, "Tickerbook.dll", &ComInit))
        return FALSE;
    if (applicationEngines && applicationEngines->m_pTickerbook)
        applicationEngines->m_pTickerbook->LinkDataProvider(1, 1, &Engines);
    Engines.m_pGeneticNN->LinkPtrs(&Engines, programManager);
    ApplySetupDefaults();
    return TRUE;
}

void CNewZEVAFileData::ApplySetupDefaults()
{
    IGeneticNN* genetics = Engines.m_pGeneticNN;
    ITickerbook* book = Engines.m_pTickerbook;
    if (!genetics || !book) return;
    book->put_IsIntradayData(StoredInt("TrainingType", 0) != 0 ? 1 : 0);
    book->put_IntradayInterval(StoredInt("IntradayInterval", 5));

    genetics->put_OptimizeIndicators(StoredInt("OptimizedIndicators", 1));
    genetics->put_BatchTraining(StoredInt("BatchTraining", 0));
    genetics->put_OptimizeEpochs(StoredInt("OptimizeEpochs", 0));
    genetics->put_OptimizePredictionRange(StoredInt("OptimizePredRange", 1));
    TRange<int> epochs(StoredInt("EpochsLow", 2), StoredInt("EpochsHigh", 30));
    genetics->put_EpochsRange(&epochs);
    TRange<int> prediction(StoredInt("PredictionRangeLow", 1), StoredInt("PredictionRangeHigh", 5));
    genetics->put_PredictionRange(&prediction);

    TNNSet<float>* inputs = nullptr;
    if (SUCCEEDED(book->GetIndicatorSet(TRUE, &inputs)) && inputs) {
        inputs->SmoothingPeriod = StoredInt("SmoothingPeriod", 14);
        inputs->SmoothingType = StoredInt("SmoothingType", 1);
        TIndicatorMask mask;
        mask.m_Words[0] = static_cast<DWORD>(GetProfileInt(kSetupDefaults, "Ind1To32", 8192));
        mask.m_Words[1] = static_cast<DWORD>(GetProfileInt(kSetupDefaults, "Ind33To64", 65536));
        mask.m_Words[2] = static_cast<DWORD>(GetProfileInt(kSetupDefaults, "Ind65to96", 2101248));
        mask.m_Words[3] = static_cast<DWORD>(GetProfileInt(kSetupDefaults, "Ind97to128", 393216));
        inputs->SetSelection(mask);
        inputs->UpdateDerivedFlags();
        inputs->BBPeriod = StoredInt("BBPeriod", 20);
        inputs->MA1Period = StoredInt("MA1Period", 30);
        inputs->MA2Period = StoredInt("MA2Period", 50);
        inputs->MA1Type = StoredInt("MA1Type", 1);
        inputs->MA2Type = StoredInt("MA2Type", 0);
        inputs->SDPeriod = StoredInt("SDPeriod", 30);
    }

    genetics->put_OptimizeInputPeriod(StoredInt("OptimizeInputPeriod", 1));
    TRange<int> inputPeriod(StoredInt("InputPeriodLow", 5), StoredInt("InputPeriodHigh", 30));
    genetics->put_InputPeriodRange(&inputPeriod);
    TRange<double> complexity(StoredDefault("ComplexityLevelLow", 5, 100.0),
                              StoredDefault("ComplexityLevelHigh", 50, 100.0));
    genetics->put_ComplexityLevelRange(&complexity);
    genetics->put_OptimizeComplexityLevel(StoredInt("OptimizeComplexityLevel", 1));
    genetics->put_CrossoverPercent(StoredDefault("CrossoverPercent", 50, 100.0));
    genetics->put_CrossoverRate(StoredDefault("CrossoverRate", 100, 100.0));
    genetics->put_Population(StoredInt("Population", 30));
    genetics->put_MutationRate(StoredDefault("MutationRate", 15, 1000.0));
}

BOOL CNewZEVAFileData::TakePriceFile(const CString& path)
{
    ITickerbook* book = Engines.m_pTickerbook;
    CString symbol;
    int interval = 0;
    if (!book || !ParseDataFileName(path, nullptr, &symbol, &interval)) return FALSE;
    book->put_StockSymbol(CComBSTR(symbol.GetString()));
    book->put_DataFileLoc(CComBSTR(path.GetString()));
    book->put_IsIntradayData(interval > 0 ? 1 : 0);
    book->put_IntradayInterval(interval > 0 ? interval : 0);
    return TRUE;
}

INT_PTR CStandInCoreDialogs::RunNewFileWizard(CZEVAProgMngr* programManager, TPredictionFileRequest*,
                                              CWnd* parent, CNewZEVAFileData& data)
{
    CString path;
    if (!ChooseFile(TRUE, nullptr, CString(), kPriceFileFilter, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, parent,
                    path))
        return IDCANCEL;
    CZEVAApp* app = GetZEVAApp();
    CCOMContainer* application = app ? app->m_pCOMContainer : nullptr;
    if (!data.CreateEngines(programManager, application) || !data.TakePriceFile(path)) return IDCANCEL;
    data.CreateTemplate = FALSE;
    data.CustomData = FALSE;
    data.FetchedDataFile.Empty();
    data.TradeSystem = 1;
    return IDOK;
}

BOOL CStandInCoreDialogs::ChooseFile(BOOL open, LPCSTR defaultExtension, const CString& proposal,
                                     LPCSTR filter, DWORD flags, CWnd* parent, CString& chosen)
{
    CFileDialogExt dialog(open, defaultExtension, proposal.IsEmpty() ? nullptr : proposal.GetString(), flags,
                          filter, parent);
    if (dialog.DoModal() != IDOK) return FALSE;
    chosen = dialog.GetPathName();
    return TRUE;
}

ICoreDialogs* SetCoreDialogs(ICoreDialogs* dialogs)
{
    return g_dialogs.exchange(dialogs);
}

ICoreDialogs& GetCoreDialogs()
{
    static CStandInCoreDialogs standIn;
    ICoreDialogs* dialogs = g_dialogs.load();
    return dialogs ? *dialogs : standIn;
}

INT_PTR ICoreDialogs::ShowIQFeedDataInfo(const CString& address, CWnd* parent)
{
    CIQFeedDataInfoDlg dialog(address, parent);
    return dialog.DoModal();
}

INT_PTR ICoreDialogs::RunAboutDialog(CZEVAProgMngr*, CWnd*)
{
    const CZEVAApp* app = GetZEVAApp();
    CString text;
    text.Format("%s\nVersion %s", app ? app->m_strAppTitle.GetString() : "ZEVA",
                app ? app->m_strVersion.GetString() : "");
    return AfxMessageBox(text, MB_OK | MB_ICONINFORMATION);
}

INT_PTR ICoreDialogs::RunSupportDialog(int mode, CZEVAProgMngr*, CWnd*)
{
    return ComposeSupportMail(mode) ? IDOK : IDCANCEL;
}

BOOL ComposeSupportMail(int mode)
{
    UserMailMessage mail;
    const CString to = mode == 1 ? GetSuggestionsAddress() : GetSupportAddress();
    // Only a plain address: "?" or "&" in it could add headers to the mail.
    if (IsPlainMailAddress(to)) mail.to.push_back(to);
    mail.subject = mode == 1 ? "Submit a Suggestion" : "Customer Support";
    return ComposeMailWithUserProgram(mail) == SUCCESS_SUCCESS;
}
