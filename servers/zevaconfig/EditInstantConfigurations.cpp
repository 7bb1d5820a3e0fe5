#include "servers/zevaconfig/EditInstantConfigurations.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "foundation/market/SymbolMarkets.h"
#include "foundation/market/SymbolRules.h"
#include "foundation/net/FetchlinkUpdateParams.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/COMContainer.h"
#include "foundation/system/ExceptionExt.h"
#include "foundation/system/ServerCreation.h"
#include "foundation/system/SystemInfo.h"
#include "foundation/system/ThreadPool.h"
#include "foundation/trading/TTradeSysParams.h"
#include "interfaces/IFetchlink.h"
#include "interfaces/IGeneticNN.h"
#include "interfaces/ITickerbook.h"
#include "interfaces/ITradeSystemBase.h"
#include "interfaces/TRange.h"
#include "interfaces/_DQXRadio.h"
#include "platform/core/Path.h"
#include "platform/core/WinMessages.h"
#include "servers/zevaconfig/EditPageStrings.h"
#include "servers/zevaconfig/ZEVAConfigModule.h"
#include "servers/zevaconfig/ZEVAConfigResource.h"

namespace instantconfig {

namespace {

constexpr double kSlowProcessorMHz = 300.0;
constexpr double kFullSpeedMHz = 750.0;
constexpr double kLeastProcessorScale = 0.5;
constexpr double kPopulationStep = 12.5;
constexpr int kLeastPopulation = 10;
constexpr int kMostPopulation = 50;
constexpr int kOptimizedPeriodBase = 75;
constexpr int kInputPeriodBudget = 150;
constexpr double kInputPeriodFactor = 0.25;
constexpr double kComplexityStep = 0.2375;
constexpr double kComplexityBase = 0.15;
constexpr double kPredictionStep = 2.5;
constexpr double kRiskWeights[] = {0.25, 0.5, 0.75};
constexpr int kHighRisk = 2;
constexpr int kLongTermTrader = 2;
constexpr int kMutualFund = 1;
constexpr int kIndex = 2;

struct TSpeedIndicators {
    int fromSpeed;
    int indicators[2];
    int count;
};
// Indicator 48 MACD histogram, 76 Price Volume Trend, 81 RSI.
constexpr TSpeedIndicators kSpeedIndicators[] = {
    {1, {81, 0}, 1},
    {2, {76, IND_VOLUME}, 2},
    {3, {IND_OPEN, 48}, 2},
};

} // namespace

int CorrectedSpeed(int speed, double cpuMHz)
{
    return cpuMHz < kSlowProcessorMHz && speed >= 1 ? speed - 1 : speed;
}

int Population(int speed, double cpuMHz)
{
    const double scale = std::clamp(cpuMHz / kFullSpeedMHz, kLeastProcessorScale, 1.0);
    const double base = std::trunc((speed + 1) * kPopulationStep);
    return std::clamp(static_cast<int>(base * scale), kLeastPopulation, kMostPopulation);
}

TIndicatorMask InputSelection(int speed)
{
    TIndicatorMask mask;
    mask.SetBit(IND_CLOSE);
    mask.SetBit(IND_CLOSE_SECOND);
    for (const TSpeedIndicators& step : kSpeedIndicators)
        if (speed >= step.fromSpeed)
            for (int i = 0; i < step.count; ++i)
                mask.SetBit(step.indicators[i]);
    return mask;
}

int InputPeriodMax(int speed, BOOL optimizedIndicators, int inputCount)
{
    const int base =
        optimizedIndicators ? kOptimizedPeriodBase : kInputPeriodBudget / std::max(1, inputCount);
    return static_cast<int>((speed + 1) * base * kInputPeriodFactor);
}

double ComplexityMax(int speed)
{
    return speed * kComplexityStep + kComplexityBase;
}

int PredictionMax(int speed)
{
    return static_cast<int>((speed + 1) * kPredictionStep);
}

TRiskSettings RiskSettings(int risk, int investorType, int securityType)
{
    TRiskSettings s;
    s.optimizeTowards = risk >= 0 && risk <= kHighRisk ? kRiskWeights[risk] : 0.5;
    s.positionsAllowed = risk == kHighRisk && investorType < kLongTermTrader ? 2 : 0;
    s.tradeSystemKind = 1;
    if (securityType == kMutualFund || securityType == kIndex) {
        s.positionsAllowed = 0;
        s.tradeSystemKind = 0;
    }
    return s;
}

} // namespace instantconfig

namespace {

constexpr UINT kRadioIds[CEditInstantConfigurations::kRadioCount] = {
    IDC_IC_ULTRA_FAST,  IDC_IC_FAST,       IDC_IC_AVERAGE,    IDC_IC_SLOW,
    IDC_IC_DAY_TRADER,  IDC_IC_SHORT_TERM, IDC_IC_LONG_TERM,  IDC_IC_LOW_RISK,
    IDC_IC_MEDIUM_RISK, IDC_IC_HIGH_RISK,  IDC_IC_END_OF_DAY, IDC_IC_INTRADAY,
};
constexpr UINT kSpeedIds[] = {IDC_IC_ULTRA_FAST, IDC_IC_FAST, IDC_IC_AVERAGE, IDC_IC_SLOW};
constexpr UINT kInvestorIds[] = {IDC_IC_DAY_TRADER, IDC_IC_SHORT_TERM, IDC_IC_LONG_TERM};
constexpr UINT kRiskIds[] = {IDC_IC_LOW_RISK, IDC_IC_MEDIUM_RISK, IDC_IC_HIGH_RISK};

constexpr int kNoSpeed = -2;
constexpr int kVariableMovingAverage = 4;
constexpr int kMovingAveragePeriodStep = 14;
constexpr int kIQFeedProvider = 1;
constexpr int kDefaultIntervalMinutes = 5;
constexpr int kIntervalSteps = 12;
constexpr int kLeastEpochs = 2, kMostEpochs = 10;
constexpr int kLeastInputPeriod = 3;
constexpr double kLeastComplexity = 0.05;
constexpr int kLeastPrediction = 1;
constexpr double kCrossoverPercent = 0.5, kCrossoverRate = 1.0, kMutationRate = 0.015;
constexpr double kIntervalSpinWidth = 0.5;
constexpr const char* kSelectSpeedText = "Please select Training Speed";
constexpr const char* kSelectInvestorText = "Please select Investor Type";
constexpr const char* kSelectRiskText = "Please select Risk Type";
constexpr const char* kForeignIntradayText = "Intraday History Data is not available\nthrough IQFeed for "
                                             "foreign stocks.    \nThis requires another data "
                                             "source.\nDo you wish to continue with\nIntraday Training?";
constexpr const char* kNotSignedInText =
    "Intraday training requires a 3rd party data provider.\nIQFeed (one of ZEVA's 3rd party day providers) "
    "is "
    "not signed in.\nDo you still wish to continue with intraday training?";
constexpr const char* kDownloadTask = "ZEVAConfig (Intraday Download)";

std::atomic<int> g_nRunningDownloads{0};

template <class T> void StoreRange(TRange<T>* range, T low, T high)
{
    if (range) range->SetRange(low, high);
}

// Everything one download uses, copied when it starts: the page may be gone before it ends.
struct TIntradayDownload {
    CString dataFilePath;
    CString symbol;
    CString newFilePath;
    int intervalMinutes = 0;
    int intraday = 0;
    stConnectionParams connection;
    ITickerbook* tickerbook = nullptr; // the worker's own reference
    HWND page = nullptr;
    HWND mainView = nullptr;

    ~TIntradayDownload()
    {
        if (tickerbook) tickerbook->Release();
    }
};

BOOL RunIntradayDownload(TIntradayDownload& job)
{
    if (job.dataFilePath.IsEmpty() || job.symbol.IsEmpty() || job.newFilePath.IsEmpty()) return FALSE;
    stFetchlinkUpdateParams record;
    IFetchlink* fetchlink = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_Fetchlink, nullptr, CLSCTX_ALL, IID_IFetchlink,
                                  reinterpret_cast<void**>(&fetchlink));
    // A worker shows no boxes: a failed creation ends the download silently.
    if (FAILED(hr) &&
        HandleCreateInstanceError(hr, "Fetchlink.dll", &record.m_COMScope, FALSE, "\"Fetchlink\"") == 1)
        hr = CoCreateInstance(CLSID_Fetchlink, nullptr, CLSCTX_ALL, IID_IFetchlink,
                              reinterpret_cast<void**>(&fetchlink));
    if (FAILED(hr) || !fetchlink) return FALSE;
    record.m_COMContainer.m_pFetchlink = fetchlink;
    if (job.tickerbook) job.tickerbook->LinkDataProvider(kIQFeedProvider, 0, &record.m_COMContainer);
    record.m_strDataFilePath = job.newFilePath;
    record.m_bIntraday = job.intraday;
    record.m_strSymbol = job.symbol;
    record.m_bRunInline = 1;
    record.m_pConnectionParams = &job.connection;
    if (job.intervalMinutes > 0) record.m_BarInterval = CTimeSpan(0, 0, job.intervalMinutes, 0);
    hr = fetchlink->AutoUpdateDataFile(&record);
    const BOOL updated = hr == S_OK && record.m_nResult == UPDATE_DONE;
    // The objects go while the worker's COM scope still stands.
    record.m_COMContainer.ReleaseAll();
    return updated;
}

UINT DownloadIntradayHistory(LPVOID param)
{
    InstallExceptionTranslator(kDownloadTask);
    std::unique_ptr<TIntradayDownload> job(static_cast<TIntradayDownload*>(param));
    BOOL updated = FALSE;
    try {
        updated = RunIntradayDownload(*job);
    } catch (...) {
        updated = FALSE; // nothing leaves the worker: a failed download only starts no reload
    }
    if (updated && job->mainView) ::PostMessage(job->mainView, UM_RELOADREQUEST, 1, 0);
    // A page that is gone drops the notice.
    if (job->page) ::PostMessage(job->page, UM_INTRADAYDOWNLOADDONE, updated, 0);
    job.reset();
    --g_nRunningDownloads;
    return 0;
}

} // namespace

BEGIN_MESSAGE_MAP(CEditInstantConfigurations, CEditConfigBase)
ON_MESSAGE(UM_SPINDELTA, &CEditInstantConfigurations::OnIntervalChanged)
ON_MESSAGE(UM_INTRADAYDOWNLOADDONE, &CEditInstantConfigurations::OnDownloadDone)
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CEditInstantConfigurations, CEditConfigBase)
ON_EVENT(CEditInstantConfigurations, IDC_CONFIG_DEFAULT, DISPID_CLICK, OnDefaultClicked, VTS_NONE)
ON_EVENT_RANGE(CEditInstantConfigurations, IDC_IC_ULTRA_FAST, IDC_IC_LONG_TERM, DISPID_CLICK, OnRadioClicked,
               VTS_NONE)
ON_EVENT_RANGE(CEditInstantConfigurations, IDC_IC_LOW_RISK, IDC_IC_HIGH_RISK, DISPID_CLICK, OnRadioClicked,
               VTS_NONE)
ON_EVENT_RANGE(CEditInstantConfigurations, IDC_IC_END_OF_DAY, IDC_IC_END_OF_DAY, DISPID_CLICK, OnRadioClicked,
               VTS_NONE)
ON_EVENT_RANGE(CEditInstantConfigurations, IDC_IC_INTRADAY, IDC_IC_INTRADAY, DISPID_CLICK, OnRadioClicked,
               VTS_NONE)
END_EVENTSINK_MAP()

CEditInstantConfigurations::CEditInstantConfigurations(CWnd* parent)
    : CEditConfigBase(CString("CEditInstantConfigurations"), IDD_EDIT_INSTANT_CONFIGURATIONS, parent)
{}

CEditInstantConfigurations::~CEditInstantConfigurations()
{
    if (GetSafeHwnd()) DestroyWindow();
}

int CEditInstantConfigurations::RunningDownloads()
{
    return g_nRunningDownloads.load();
}

void CEditInstantConfigurations::DoDataExchange(CDataExchange* pDX)
{
    CEditConfigBase::DoDataExchange(pDX);
    ExchangePageControls(pDX, m_Apply, m_Cancel, m_Default, m_Group);
    for (int i = 0; i < kRadioCount; ++i)
        DDX_Control(pDX, static_cast<int>(kRadioIds[i]), m_Radios[i]);
    DDX_Control(pDX, IDC_IC_INVESTOR_LABEL, m_InvestorLabel);
    DDX_Control(pDX, IDC_IC_TRAINING_LABEL, m_TrainingLabel);
    DDX_Control(pDX, IDC_IC_INTERVAL_SPIN, m_IntervalSpin);
}

CQXRadioCtrl& CEditInstantConfigurations::Radio(UINT id)
{
    for (int i = 0; i < kRadioCount; ++i)
        if (kRadioIds[i] == id) return m_Radios[i];
    return m_Radios[0];
}

ITradeSystemBase* CEditInstantConfigurations::TradeSystem() const
{
    return m_pCOMContainer ? m_pCOMContainer->m_pTradeSystemBase : nullptr;
}

int CEditInstantConfigurations::Init(CWnd* parent, CWnd* viewCtrl, CCOMContainer* container,
                                     CZEVAProgMngr* progMngr)
{
    if (m_bInitialised == 1) return 1;
    if (!container || !container->m_pTickerbook) return 0;
    if (Create(parent, viewCtrl, container, progMngr, &m_Apply, &m_Cancel) != 1) return 0;
    m_Buttons1.push_back(&m_Default);
    m_Groups.push_back(&m_Group);
    for (CQXRadioCtrl& radio : m_Radios)
        m_RadiosOnFace.push_back(&radio);
    m_StaticsOnFace.push_back(&m_InvestorLabel);
    m_StaticsOnFace.push_back(&m_TrainingLabel);
    ApplyColorScheme();
    if (m_IntervalSpin.GetSafeHwnd()) {
        m_IntervalSpin.Setup(GetDlgItem(IDC_IC_INTERVAL), "", 1.0, 2, kIntervalSpinWidth);
        m_IntervalSpin.SetRange(1.0, kIntervalSteps);
    }
    m_dCpuMHz = GetCPUSpeed();
    OnCancel();
    m_bInitialised = 1;
    return 1;
}

void CEditInstantConfigurations::CheckOnly(std::initializer_list<UINT> on)
{
    for (UINT id : kRadioIds) {
        if (id == IDC_IC_END_OF_DAY || id == IDC_IC_INTRADAY) continue;
        SetControlOn(Radio(id), DISPID_QXRADIO_Check, std::find(on.begin(), on.end(), id) != on.end());
    }
}

void CEditInstantConfigurations::ChooseEndOfDay()
{
    SetControlOn(Radio(IDC_IC_INTRADAY), DISPID_QXRADIO_Check, FALSE);
    SetControlOn(Radio(IDC_IC_END_OF_DAY), DISPID_QXRADIO_Check, TRUE);
}

void CEditInstantConfigurations::ShowInterval(int minutes)
{
    CString text;
    text.Format("%i min.", minutes);
    if (CWnd* shown = GetDlgItem(IDC_IC_INTERVAL)) shown->SetWindowText(text);
}

void CEditInstantConfigurations::OnCancel()
{
    ITickerbook* data = SecurityData();
    if (!data) return;
    CheckOnly({});
    m_nTrainingSpeed = kNoSpeed;
    m_nInvestorType = -1;
    m_nRiskType = -1;
    LONG intraday = 0;
    data->get_IsIntradayData(&intraday);
    m_bIntradayData = intraday ? 1 : 0;
    SetControlOn(Radio(IDC_IC_END_OF_DAY), DISPID_QXRADIO_Check, !m_bIntradayData);
    SetControlOn(Radio(IDC_IC_INTRADAY), DISPID_QXRADIO_Check, m_bIntradayData);
    INT interval = 0;
    data->get_IntradayInterval(&interval);
    if (interval == 0) interval = kDefaultIntervalMinutes;
    if (m_IntervalSpin.GetSafeHwnd()) m_IntervalSpin.SetPos(interval / kIntervalStep);
    ShowInterval(interval);
    CEditConfigBase::OnCancel();
}

void CEditInstantConfigurations::OnDefault()
{
    CheckOnly({IDC_IC_AVERAGE, IDC_IC_SHORT_TERM, IDC_IC_MEDIUM_RISK});
    ChooseEndOfDay();
    m_nTrainingSpeed = 2;
    m_nInvestorType = 1;
    m_nRiskType = 1;
    m_bIntradayData = 0;
    SetModified();
}

BOOL CEditInstantConfigurations::OnRadioClicked(UINT id)
{
    const auto indexIn = [id](const auto& ids) -> int {
        const auto at = std::find(std::begin(ids), std::end(ids), id);
        return at == std::end(ids) ? -1 : static_cast<int>(at - std::begin(ids));
    };
    if (id == IDC_IC_INTRADAY) {
        OnIntradayData();
        return TRUE;
    }
    if (id == IDC_IC_END_OF_DAY) m_bIntradayData = 0;
    if (const int speed = indexIn(kSpeedIds); speed >= 0) m_nTrainingSpeed = speed;
    if (const int investor = indexIn(kInvestorIds); investor >= 0) m_nInvestorType = investor;
    if (const int risk = indexIn(kRiskIds); risk >= 0) m_nRiskType = risk;
    SetModified();
    return TRUE;
}

void CEditInstantConfigurations::OnIntradayData()
{
    const CString symbol = m_pCOMContainer ? m_pCOMContainer->GetSymbol() : CString();
    if (GetMarketFromSymbol(symbol) != 0 &&
        ShowConfigMessage(this, kForeignIntradayText, MB_YESNO) != IDYES) {
        ChooseEndOfDay();
        return;
    }
    LONG loggedIn = 0;
    if (ITickerbook* data = SecurityData()) data->get_IsDataProviderLoggedIn(kIQFeedProvider, &loggedIn);
    if (loggedIn == 0 && ShowConfigMessage(this, kNotSignedInText, MB_YESNO) != IDYES) {
        ChooseEndOfDay();
        return;
    }
    m_bIntradayData = 1;
    SetModified();
}

LRESULT CEditInstantConfigurations::OnIntervalChanged(WPARAM wParam, LPARAM)
{
    if (static_cast<std::uint64_t>(wParam) == m_IntervalSpin.GetIdentifier())
        ShowInterval(static_cast<int>(m_IntervalSpin.GetPos()) * kIntervalStep);
    SetModified();
    return 0;
}

void CEditInstantConfigurations::SaveSettings()
{
    const struct {
        bool missing;
        const char* text;
    } choices[] = {
        {m_nTrainingSpeed == kNoSpeed, kSelectSpeedText},
        {m_nInvestorType == -1, kSelectInvestorText},
        {m_nRiskType == -1, kSelectRiskText},
    };
    for (const auto& choice : choices)
        if (choice.missing) {
            ShowConfigMessage(this, choice.text, MB_OK);
            return;
        }
    ITickerbook* data = SecurityData();
    if (!data) return;
    if (ShowConfigMessage(this, LoadPageString(IDS_IC_RESET_QUESTION), MB_YESNO | MB_ICONQUESTION) != IDYES) {
        OnCancel();
        return;
    }
    LONG intraday = 0;
    INT interval = 0;
    data->get_IsIntradayData(&intraday);
    data->get_IntradayInterval(&interval);
    m_bNewIntraday = m_bIntradayData == 1 ? 1 : 0;
    // End-of-day data has no interval: its file keeps the daily name, and the interval the spin
    // shows is no change to download for.
    m_nNewIntervalMinutes = m_bNewIntraday ? static_cast<int>(m_IntervalSpin.GetPos()) * kIntervalStep : 0;
    m_bDataChanged =
        m_bNewIntraday != (intraday ? 1 : 0) || (m_bNewIntraday && m_nNewIntervalMinutes != interval);
    m_bTradeSysKindChanged = 0;

    ApplyToPredictionSystem();
    if (ITradeSystemBase* trade = TradeSystem()) {
        CZEVAProgMngr* progMngr = GetProgMngr();
        if (m_bTradeSysKindChanged == 1) {
            if (progMngr) progMngr->PostToMainView(UM_TRADESYSTEMTYPE, 1, m_nTradeSysKind);
        } else {
            trade->Reset();
            if (progMngr) progMngr->PostToMainView(UM_TRADESYSTEMTYPE, 0, 0);
        }
    }
    if (m_bTradeSysKindChanged == 0 && m_bDataChanged == 1) StartIntradayDownload();
    SetFileModified();
    m_bModified = 0;
    UpdateButtons();
}

void CEditInstantConfigurations::ApplyRiskToTradeSystem()
{
    SHORT securityType = -1;
    if (ITickerbook* data = SecurityData()) data->get_SecurityType(&securityType);
    const instantconfig::TRiskSettings risk =
        instantconfig::RiskSettings(m_nRiskType, m_nInvestorType, securityType);
    m_nPositionsAllowed = risk.positionsAllowed;
    m_bTradeSysKindChanged = risk.tradeSystemKind != m_nTradeSysKind ? 1 : 0;
    m_nTradeSysKind = risk.tradeSystemKind;
    TTradeSysParams* params = nullptr;
    if (ITradeSystemBase* trade = TradeSystem();
        trade && SUCCEEDED(trade->get_TradeSystemParams(&params)) && params) {
        params->OptimizationRatio = risk.optimizeTowards;
        params->PosAllowed = m_nPositionsAllowed;
    }
}

void CEditInstantConfigurations::ApplyToPredictionSystem()
{
    using namespace instantconfig;
    if (!TradeSystem()) return;
    IGeneticNN* optimiser = Optimiser();
    ITickerbook* data = SecurityData();
    TNNSet<float>* inputs = nullptr;
    TNNSet<float>* outputs = nullptr;
    if (data) {
        data->GetIndicatorSet(1, &inputs);
        data->GetIndicatorSet(0, &outputs);
    }
    if (!optimiser || !inputs || !outputs) {
        ApplyRiskToTradeSystem();
        return;
    }
    const double cpuMHz = m_dCpuMHz;
    m_nTrainingSpeed = CorrectedSpeed(m_nTrainingSpeed, cpuMHz);
    const int s = m_nTrainingSpeed;
    ApplyRiskToTradeSystem();

    inputs->SmoothingPeriod = (m_nInvestorType + 1) * kMovingAveragePeriodStep;
    inputs->SmoothingType = kVariableMovingAverage;
    optimiser->put_OptimizeIndicators(s > 1);
    optimiser->put_CascadeTraining(FALSE);
    optimiser->put_BatchTraining(FALSE);
    optimiser->put_OptimizeEpochs(FALSE);
    TRange<int>* epochs = nullptr;
    optimiser->get_EpochsRange(&epochs);
    StoreRange(epochs, kLeastEpochs, kMostEpochs);

    BOOL optimized = FALSE;
    optimiser->get_OptimizeIndicators(&optimized);
    if (!optimized) inputs->SetSelection(InputSelection(s));
    optimiser->put_OptimizeInputPeriod(TRUE);
    optimiser->put_OptimizeComplexityLevel(TRUE);
    optimiser->put_OptimizePredictionRange(TRUE);

    // Counted on a copy: the file's set keeps its own count.
    TTupleInfo<float> counted(*inputs);
    counted.CountInputs();
    TRange<int>* period = nullptr;
    optimiser->get_InputPeriodRange(&period);
    StoreRange(period, kLeastInputPeriod, InputPeriodMax(s, optimized, counted.InputCount));
    TRange<double>* complexity = nullptr;
    optimiser->get_ComplexityLevelRange(&complexity);
    StoreRange(complexity, kLeastComplexity, ComplexityMax(s));
    TRange<int>* prediction = nullptr;
    optimiser->get_PredictionRange(&prediction);
    StoreRange(prediction, kLeastPrediction, PredictionMax(s));

    const int population = Population(s, cpuMHz);
    CZEVAProgMngr* progMngr = GetProgMngr();
    if (progMngr) progMngr->SetSolutionSelection(population, 0);
    optimiser->put_CrossoverPercent(kCrossoverPercent);
    optimiser->put_CrossoverRate(kCrossoverRate);
    optimiser->put_Population(population);
    optimiser->put_MutationRate(kMutationRate);
    optimiser->InitializeSolutions(population);
    optimiser->CalculateConfidenceLevel();
    if (progMngr) progMngr->SendToAll(UM_SOLUTIONSCHANGED, 0, 0);
    optimiser->EvaluateSolution(0, 0);
}

void CEditInstantConfigurations::StartIntradayDownload()
{
    if (m_bDownloadRunning.exchange(1) == 1) return;
    auto job = std::make_unique<TIntradayDownload>();
    if (m_pCOMContainer) {
        m_pCOMContainer->GetDataFileLoc(job->dataFilePath);
        job->symbol = m_pCOMContainer->GetSymbol();
        if ((job->tickerbook = m_pCOMContainer->m_pTickerbook)) job->tickerbook->AddRef();
    }
    job->intervalMinutes = m_nNewIntervalMinutes;
    job->intraday = m_bNewIntraday;
    // An empty name (a symbol the rules refuse) fails the download.
    if (!job->dataFilePath.IsEmpty() && !job->symbol.IsEmpty())
        job->newFilePath =
            MakeDataFilePath(job->symbol, m_nNewIntervalMinutes, qx::PathFolder(job->dataFilePath));
    if (CZEVAProgMngr* progMngr = GetProgMngr()) {
        job->connection = progMngr->GetProxySettings();
        if (CWnd* mainView = progMngr->GetMainView()) job->mainView = mainView->GetSafeHwnd();
    }
    job->page = GetSafeHwnd();
    ++g_nRunningDownloads;
    if (BeginThreadWithAffinity(DownloadIntradayHistory, job.get())) {
        job.release(); // the worker owns it now
        return;
    }
    --g_nRunningDownloads;
    m_bDownloadRunning = 0;
}

LRESULT CEditInstantConfigurations::OnDownloadDone(WPARAM, LPARAM)
{
    m_bDataChanged = 0;
    m_bDownloadRunning = 0;
    return 0;
}

void CEditInstantConfigurations::OnTradeSystemLinked()
{
    m_bTradeSysKindChanged = 0;
    if (m_bDataChanged == 1) StartIntradayDownload();
}

void CEditInstantConfigurations::OnDefaultClicked()
{
    OnDefault();
}
