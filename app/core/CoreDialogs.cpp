#include "app/core/CoreDialogs.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "app/core/ZEVAApp.h"
#include "foundation/market/SymbolRules.h"
#include "foundation/net/OnlineChecks.h"
#include "foundation/net/SupportAddress.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/ProcessLaunch.h"
#include "foundation/system/SystemInfo.h"
#include "foundation/trading/TTradeSysParams.h"
#include "foundation/trading/TTupleInfo.h"
#include "interfaces/IGeneticNN.h"
#include "interfaces/IGenetics.h"
#include "interfaces/ITickerbook.h"
#include "interfaces/TRange.h"
#include "platform/core/Com.h"
#include "platform/core/Shell.h"
#include "platform/module/Profile.h"
#include "portfolio/PredictionFileRequest.h"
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
// A setting stored times its factor, truncated toward zero.
void StoreDefault(LPCSTR name, double value, double factor = 1.0)
{
    WriteProfileInt(kSetupDefaults, name, static_cast<int>(std::trunc(value * factor)));
}

// The network trade system; 0 is the moving-average crossover system.
constexpr int kNetworkTradeSystem = 1;
constexpr int kMutualFund = 1;
constexpr int kIndex = 2;
constexpr int kIndicatorCloseSecond = 115;
constexpr int kIndicatorClose = 113;
constexpr int kIndicatorFast = 81;
constexpr double kReferenceCPUSpeed = 750.0;
constexpr double kSlowCPUSpeed = 300.0;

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

BOOL CNewZEVAFileData::CreateEngines(CZEVAProgMngr* programManager, CCOMContainer* applicationEngines,
                                     const TPredictionFileRequest* request)
{
    TOnlineCheck settingsOnly;
    settingsOnly.m_bQueryOnly = 1;
    CheckOnlineStatus(&settingsOnly);
    Offline = settingsOnly.m_bOffline ? TRUE : FALSE;
    ApplicationEngines = applicationEngines;
    if (!Engines.m_pGeneticNN &&
        !CreateInto(&Engines.m_pGeneticNN, CLSID_GeneticNN, IID_IGeneticNN, "Evolvia.dll", &ComInit))
        return FALSE;
    if (!Engines.m_pTickerbook &&
        !CreateInto(&Engines.m_pTickerbook, CLSID_Tickerbook, IID_ITickerbook, "Tickerbook.dll", &ComInit))
        return FALSE;
    if (applicationEngines && applicationEngines->m_pTickerbook)
        applicationEngines->m_pTickerbook->LinkDataProvider(1, 1, &Engines);
    Engines.m_pGeneticNN->LinkPtrs(&Engines, programManager);
    TNNSet<float>* set = nullptr;
    InputIndicators = SUCCEEDED(Engines.m_pTickerbook->GetIndicatorSet(TRUE, &set)) ? set : nullptr;
    set = nullptr;
    OutputIndicators = SUCCEEDED(Engines.m_pTickerbook->GetIndicatorSet(FALSE, &set)) ? set : nullptr;
    if (request) {
        ITickerbook* book = Engines.m_pTickerbook;
        book->put_SecuritysName(CComBSTR(request->Name.GetString()));
        book->put_Notes(CComBSTR(request->Notes.GetString()));
        book->put_DataFileLoc(CComBSTR(request->DataLocation.GetString()));
        book->put_StockSymbol(CComBSTR(request->Symbol.GetString()));
        book->put_IntradayInterval(request->IntradayInterval);
        book->put_IsIntradayData(request->IntradayInterval != 0 ? 1 : 0);
    }
    ApplySetupDefaults(request == nullptr);
    return TRUE;
}

void CNewZEVAFileData::ApplySetupDefaults(BOOL withTrainingType)
{
    IGeneticNN* genetics = Engines.m_pGeneticNN;
    ITickerbook* book = Engines.m_pTickerbook;
    if (!genetics || !book) return;
    if (withTrainingType) {
        book->put_IsIntradayData(StoredInt("TrainingType", 0) != 0 ? 1 : 0);
        book->put_IntradayInterval(StoredInt("IntradayInterval", 5));
    }
    const int instantConfiguration = StoredInt("InstantConfiguration", -2);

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

    // The instant configuration always makes a network trade system.
    TradeSystem =
        instantConfiguration >= 0 ? kNetworkTradeSystem : StoredInt("TradeSystem", kNetworkTradeSystem);
    StartingValue = static_cast<float>(StoredInt("StartingValue", 10000));
    CostPerTrade = static_cast<float>(StoredInt("CostPerTrade", 9990) / 1000.0);
    OptimizationRatio = StoredDefault("OptimizationRatio", 50, 100.0);
    OptimizeIndicators = StoredInt("OptimizeIndicators", 0);
    if (CostPerTrade < 0) {
        CostPerTrade = -CostPerTrade;
        StoreDefault("CostPerTrade", CostPerTrade, 1000.0);
    }
    if (StartingValue < 250) {
        StartingValue = StartingValue < 0 ? 10000.0f : 250.0f;
        StoreDefault("StartingValue", StartingValue);
    }
    BuyPoint = StoredInt("BuyPoint", 0);
    SellPoint = StoredInt("SellPoint", 0);
    ShortPoint = StoredInt("ShortPoint", 0);
    CoverPoint = StoredInt("CoverPoint", 0);
    PosAllowed = StoredInt("PosAllowed", 0);
    MaxOpenPos = StoredInt("MaxOpenPos", 1);
    LongVolThresh = StoredDefault("LongVolThresh", 125, 1000.0);
    ShortVolThresh = StoredDefault("ShortVolThresh", 85, 1000.0);
    AvgVolInterval = StoredInt("AvgVolInterval", 5);
    UnlimitedVol = StoredInt("UnlimitedVol", 0);
    UseMaxTradeValue = StoredInt("UseMaxTradeValue", 1);
    MaxTradeValue = static_cast<float>(StoredDefault("MaxTradeValue", 1000000, 100.0));
}

void CNewZEVAFileData::SaveDefaults()
{
    IGeneticNN* genetics = Engines.m_pGeneticNN;
    ITickerbook* book = Engines.m_pTickerbook;
    if (!genetics || !book) return;
    LONG intraday = 0;
    int interval = 0;
    book->get_IsIntradayData(&intraday);
    book->get_IntradayInterval(&interval);
    StoreDefault("TrainingType", intraday);
    StoreDefault("IntradayInterval", interval);
    BOOL flag = FALSE;
    genetics->get_OptimizeIndicators(&flag);
    StoreDefault("OptimizedIndicators", flag);
    genetics->get_BatchTraining(&flag);
    StoreDefault("BatchTraining", flag);
    genetics->get_OptimizeEpochs(&flag);
    StoreDefault("OptimizeEpochs", flag);
    TRange<int>* ints = nullptr;
    if (SUCCEEDED(genetics->get_EpochsRange(&ints)) && ints) {
        StoreDefault("EpochsLow", ints->m_Min);
        StoreDefault("EpochsHigh", ints->m_Max);
    }
    if (InputIndicators) {
        StoreDefault("SmoothingPeriod", InputIndicators->SmoothingPeriod);
        StoreDefault("SmoothingType", InputIndicators->SmoothingType);
        TIndicatorMask mask;
        InputIndicators->GetSelection(mask);
        const char* const words[] = {"Ind1To32", "Ind33To64", "Ind65to96", "Ind97to128"};
        for (int i = 0; i < 4; ++i)
            WriteProfileInt(kSetupDefaults, words[i], static_cast<int>(mask.m_Words[i]));
        StoreDefault("BBPeriod", InputIndicators->BBPeriod);
        StoreDefault("MA1Period", InputIndicators->MA1Period);
        StoreDefault("MA2Period", InputIndicators->MA2Period);
        StoreDefault("MA1Type", InputIndicators->MA1Type);
        StoreDefault("MA2Type", InputIndicators->MA2Type);
        StoreDefault("SDPeriod", InputIndicators->SDPeriod);
    }
    genetics->get_OptimizeInputPeriod(&flag);
    StoreDefault("OptimizeInputPeriod", flag);
    genetics->get_OptimizeComplexityLevel(&flag);
    StoreDefault("OptimizeComplexityLevel", flag);
    genetics->get_OptimizePredictionRange(&flag);
    StoreDefault("OptimizePredRange", flag);
    if (SUCCEEDED(genetics->get_InputPeriodRange(&ints)) && ints) {
        StoreDefault("InputPeriodLow", ints->m_Min);
        StoreDefault("InputPeriodHigh", ints->m_Max);
    }
    TRange<double>* complexity = nullptr;
    if (SUCCEEDED(genetics->get_ComplexityLevelRange(&complexity)) && complexity) {
        StoreDefault("ComplexityLevelLow", complexity->m_Min, 100.0);
        StoreDefault("ComplexityLevelHigh", complexity->m_Max, 100.0);
    }
    if (SUCCEEDED(genetics->get_PredictionRange(&ints)) && ints) {
        StoreDefault("PredictionRangeLow", ints->m_Min);
        StoreDefault("PredictionRangeHigh", ints->m_Max);
    }
    double value = 0;
    genetics->get_CrossoverPercent(&value);
    StoreDefault("CrossoverPercent", value, 100.0);
    genetics->get_CrossoverRate(&value);
    StoreDefault("CrossoverRate", value, 100.0);
    int population = 0;
    genetics->get_Population(&population);
    StoreDefault("Population", population);
    genetics->get_MutationRate(&value);
    StoreDefault("MutationRate", value, 1000.0);

    StoreDefault("TradeSystem", TradeSystem);
    StoreDefault("StartingValue", StartingValue);
    StoreDefault("CostPerTrade", CostPerTrade, 1000.0);
    StoreDefault("OptimizationRatio", OptimizationRatio, 100.0);
    StoreDefault("OptimizeIndicators", OptimizeIndicators);
    StoreDefault("BuyPoint", BuyPoint);
    StoreDefault("SellPoint", SellPoint);
    StoreDefault("ShortPoint", ShortPoint);
    StoreDefault("CoverPoint", CoverPoint);
    StoreDefault("PosAllowed", PosAllowed);
    StoreDefault("MaxOpenPos", MaxOpenPos);
    StoreDefault("LongVolThresh", LongVolThresh, 1000.0);
    StoreDefault("ShortVolThresh", ShortVolThresh, 1000.0);
    StoreDefault("AvgVolInterval", AvgVolInterval);
    StoreDefault("UnlimitedVol", UnlimitedVol);
    StoreDefault("UseMaxTradeValue", UseMaxTradeValue);
    StoreDefault("MaxTradeValue", MaxTradeValue, 100.0);
}

void CNewZEVAFileData::ApplyInstantConfiguration(int trainingSpeed, int investorType, int riskType)
{
    IGeneticNN* genetics = Engines.m_pGeneticNN;
    ITickerbook* book = Engines.m_pTickerbook;
    if (!genetics || !book) return;
    SHORT securityType = 0;
    book->get_SecurityType(&securityType);
    const double speed = GetCPUSpeed();
    int t = speed < kSlowCPUSpeed ? trainingSpeed - 1 : trainingSpeed;
    t = std::clamp(t, 0, 3);
    InstantConfigApplied = TRUE;
    TrainingSpeed = t;
    InvestorType = investorType;
    RiskType = riskType;

    const BOOL optimizeIndicators = t > 1 ? TRUE : FALSE;
    genetics->put_OptimizeIndicators(optimizeIndicators);
    genetics->put_CascadeTraining(FALSE);
    genetics->put_BatchTraining(FALSE);
    genetics->put_OptimizeEpochs(FALSE);
    TRange<int>* ints = nullptr;
    if (SUCCEEDED(genetics->get_EpochsRange(&ints)) && ints) *ints = TRange<int>(2, 10);
    if (InputIndicators) {
        InputIndicators->SmoothingPeriod = 14 * (investorType + 1);
        InputIndicators->SmoothingType = 4;
        if (!optimizeIndicators) {
            TIndicatorMask mask;
            mask.SetBit(kIndicatorClose);
            mask.SetBit(kIndicatorCloseSecond);
            if (t == 1) mask.SetBit(kIndicatorFast);
            InputIndicators->SetSelection(mask);
        }
    }
    genetics->put_OptimizeInputPeriod(TRUE);
    genetics->put_OptimizeComplexityLevel(TRUE);
    genetics->put_OptimizePredictionRange(TRUE);
    int n = 75;
    if (!optimizeIndicators && InputIndicators) {
        if (InputIndicators->IsSelected(kIndicatorClose) &&
            !InputIndicators->IsSelected(kIndicatorCloseSecond))
            InputIndicators->Select(kIndicatorCloseSecond, TRUE);
        InputIndicators->CountInputs();
        // A selection without inputs counts as one input.
        n = 150 / std::max(InputIndicators->InputCount, 1);
    }
    if (SUCCEEDED(genetics->get_InputPeriodRange(&ints)) && ints)
        *ints = TRange<int>(3, static_cast<int>(std::trunc((t + 1) * n * 0.25)));
    TRange<double>* complexity = nullptr;
    if (SUCCEEDED(genetics->get_ComplexityLevelRange(&complexity)) && complexity)
        *complexity = TRange<double>(0.05, 0.15 + 0.2375 * t);
    if (SUCCEEDED(genetics->get_PredictionRange(&ints)) && ints)
        *ints = TRange<int>(1, static_cast<int>(std::trunc(2.5 * (t + 1))));
    const double r = std::clamp(speed / kReferenceCPUSpeed, 0.5, 1.0);
    const int population = std::clamp(static_cast<int>(std::trunc(r * std::trunc(12.5 * (t + 1)))), 10, 50);
    genetics->put_CrossoverPercent(0.5);
    genetics->put_CrossoverRate(1.0);
    genetics->put_Population(population);
    genetics->put_MutationRate(0.015);

    OptimizationRatio = 0.5;
    PosAllowed = 0;
    MaxOpenPos = 1;
    if (riskType == 0) {
        OptimizationRatio = 0.25;
    } else if (riskType == 2) {
        OptimizationRatio = 0.75;
        if (investorType < 2) {
            PosAllowed = 2;
            MaxOpenPos = 3;
        }
    }
    OptimizeIndicators = t >= 2 ? 1 : 0;
    TradeSystem = kNetworkTradeSystem;
    if (securityType == kMutualFund || securityType == kIndex) {
        PosAllowed = 0;
        TradeSystem = 0;
    }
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

BOOL ComposeSupportMail(int mode, CString* error)
{
    UserMailMessage mail;
    const CString to = mode == 1 ? GetSuggestionsAddress() : GetSupportAddress();
    // Only a plain address: "?" or "&" in it could add headers to the mail.
    if (IsPlainMailAddress(to)) mail.to.push_back(to);
    mail.subject = mode == 1 ? "Submit a Suggestion" : "Customer Support";
    return ComposeMailWithUserProgram(mail, error) == SUCCESS_SUCCESS;
}
