#include "servers/fetchlink/FetchlinkImp.h"

#include <algorithm>
#include <exception>

#include "foundation/base/EnumNames.h"
#include "foundation/market/SpecialSymbols.h"
#include "foundation/market/SymbolMarkets.h"
#include "foundation/market/SymbolRules.h"
#include "foundation/system/ExceptionExt.h"
#include "foundation/system/ThreadPool.h"
#include "iqfeed/IQFeedData.h"
#include "platform/core/Exception.h"
#include "platform/core/Messages.h"
#include "platform/core/WinMessages.h"
#include "platform/core/Wnd.h"

namespace {

constexpr int kProviderNameCount = 3;
constexpr int kLongDailyRequest = 3501;
constexpr int kSecondsPerDay = 86400;

bool EndsWith(const CString& text, const char* tail)
{
    const int n = static_cast<int>(std::char_traits<char>::length(tail));
    return text.GetLength() >= n && text.Right(n).CompareNoCase(tail) == 0;
}

// Decimals the portal's prices carry: 2 for short stock symbols of a dollar or more, 4 for other
// symbols, 5 for currency pairs.
int GetPricePrecision(const CString& symbol, float lastPrice)
{
    const float price = lastPrice > 0.0f ? lastPrice : 1.0f;
    const int type = GetSecurityTypeFromSymbol(symbol);
    if (symbol.GetLength() <= 4 && price >= 1.0f && type != 3) return 2;
    return type == 4 ? 5 : 4;
}

} // namespace

int ChooseHistoryProvider(const CString& symbol, BOOL intraday, int entries, BOOL iqfeedRunning,
                          float lastPrice)
{
    const BOOL foreign = GetMarketFromSymbol(symbol) != 0;
    const bool composite = symbol.Find('/') >= 0 || EndsWith(symbol, ".COMP") || EndsWith(symbol, ".FXCM");
    if (symbol.Find('.') >= 0 && !HasZIndexSuffix(symbol) && !composite && !IsIndexSymbol(symbol))
        return PROVIDER_PORTAL_HISTORY;
    if (!intraday && entries >= kLongDailyRequest) {
        if (GetPricePrecision(symbol, lastPrice) <= 2 || foreign || !iqfeedRunning)
            return PROVIDER_PORTAL_HISTORY;
    } else if (foreign || !iqfeedRunning) {
        return intraday ? -1 : PROVIDER_PORTAL_HISTORY;
    }
    if (!intraday && GetSecurityTypeFromSymbol(symbol) == 2 && !HasZIndexSuffix(symbol) &&
        !HasIndexSuffix(symbol))
        return PROVIDER_PORTAL_HISTORY;
    return PROVIDER_IQFEED;
}

int PeriodFromInterval(int intervalMinutes)
{
    const LONGLONG days = static_cast<LONGLONG>(intervalMinutes) * 60 / kSecondsPerDay;
    if (days > 7) return 2;
    if (days >= 2) return 1;
    return 0;
}

CFetchlinkImp::CFetchlinkImp(int creationArgument) : m_nCreationArgument(creationArgument)
{
    LoadSpecialSymbols();
}

CFetchlinkImp::~CFetchlinkImp()
{
    if (m_pDataProvider) m_pDataProvider->Release();
}

BOOL CFetchlinkImp::Initialize(CWnd* notifyWnd, int entries, int dataProvider, const CString& filePath,
                               stFetchlinkUpdateParams* params)
{
    if (!params) return FALSE;
    std::lock_guard hold(m_lock);
    TFetchRequest& r = m_Request;
    r.m_pNotifyWnd = notifyWnd;
    r.m_pUpdateParams = params;
    r.m_pConnectionParams = params->m_pConnectionParams;
    r.m_nEntries = entries;
    r.m_tStart =
        params->m_StartTime.GetTime() != 0 ? params->m_StartTime.GetTime() : params->m_LastDate.GetTime();
    r.m_tEnd =
        params->m_EndTime.GetTime() != 0 ? params->m_EndTime.GetTime() : params->m_ExpectedTime.GetTime();
    r.m_nDataProvider = dataProvider;
    r.m_nInterval = params->m_bIntraday ? static_cast<int>(params->m_BarInterval.GetTotalSeconds() / 60) : 0;
    r.m_nDataType = params->m_bIntraday;
    r.m_strSymbol = params->m_strSymbol;
    r.m_strFilePath = filePath;
    r.m_nPeriod = 0;
    CheckDataProvider();
    if (r.m_nDataProvider == PROVIDER_DEFAULT) r.m_nDataProvider = PROVIDER_PORTAL_HISTORY;
    r.m_nPeriod = PeriodFromInterval(r.m_nInterval);
    m_bInitialized.store(1);
    m_bIQFeedOnly.store(0);
    return TRUE;
}

CString CFetchlinkImp::GetSymbol() const
{
    std::lock_guard hold(m_lock);
    return m_Request.m_strSymbol;
}

void CFetchlinkImp::SetSymbol(const CString& symbol)
{
    std::lock_guard hold(m_lock);
    m_Request.m_strSymbol = symbol;
}

CString CFetchlinkImp::GetFilePath() const
{
    std::lock_guard hold(m_lock);
    return m_Request.m_strFilePath;
}

void CFetchlinkImp::SetFilePath(const CString& path)
{
    std::lock_guard hold(m_lock);
    m_Request.m_strFilePath = path;
}

int CFetchlinkImp::GetRetrieveEntries() const
{
    std::lock_guard hold(m_lock);
    return m_Request.m_nEntries;
}

void CFetchlinkImp::SetRetrieveEntries(int entries)
{
    std::lock_guard hold(m_lock);
    m_Request.m_nEntries = entries;
}

int CFetchlinkImp::GetDataProvider() const
{
    std::lock_guard hold(m_lock);
    return m_Request.m_nDataProvider;
}

void CFetchlinkImp::SetDataProvider(int provider)
{
    std::lock_guard hold(m_lock);
    m_Request.m_nDataProvider = provider == PROVIDER_DEFAULT ? PROVIDER_PORTAL_HISTORY : provider;
}

int CFetchlinkImp::GetPeriod() const
{
    std::lock_guard hold(m_lock);
    return m_Request.m_nPeriod;
}

int CFetchlinkImp::GetInterval() const
{
    std::lock_guard hold(m_lock);
    return m_Request.m_nInterval;
}

TFetchRequest CFetchlinkImp::GetRequest() const
{
    std::lock_guard hold(m_lock);
    return m_Request;
}

CString CFetchlinkImp::GetLastURL() const
{
    std::lock_guard hold(m_lock);
    return m_strLastURL;
}

BOOL CFetchlinkImp::CheckDataProvider()
{
    std::lock_guard hold(m_lock);
    if (m_pDataProvider && m_pDataProvider->IsStopped()) {
        m_pDataProvider->Release();
        m_pDataProvider = nullptr;
    }
    if (m_Request.m_nDataProvider == PROVIDER_IQFEED && !m_pDataProvider)
        m_Request.m_nDataProvider = PROVIDER_PORTAL_HISTORY;
    return m_pDataProvider != nullptr;
}

BOOL CFetchlinkImp::AttachDataProviderPtr(int provider, CIQFeedData* client)
{
    if (provider != PROVIDER_IQFEED) return TRUE;
    std::lock_guard hold(m_lock);
    if (client) client->AddRef();
    if (m_pDataProvider) m_pDataProvider->Release();
    m_pDataProvider = client;
    const BOOL running = CheckDataProvider();
    return !client || running;
}

BOOL CFetchlinkImp::GetDataProviders(int count, CWnd* comboBox) const
{
    if (!comboBox) return FALSE;
    comboBox->SendMessage(CB_RESETCONTENT, 0, 0);
    for (int code = 0; code < std::min(count, kProviderNameCount); ++code) {
        const CString name = " " + GetDataSourceName(code);
        comboBox->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.GetString()));
    }
    return TRUE;
}

void CFetchlinkImp::PostCompletion(TFetchRequest& request, BOOL success) const
{
    const HWND hwnd = request.m_pNotifyWnd ? request.m_pNotifyWnd->GetSafeHwnd() : nullptr;
    if (!hwnd) return;
    request.m_bPosted = TRUE;
    if (success)
        PostMessage(hwnd, UM_FETCHDONE, 0, 0);
    else
        PostMessage(hwnd, UM_FETCHFAILED, static_cast<WPARAM>(m_nLastError.load()), 0);
}

void CFetchlinkImp::SetLastQuote(const TFinancialQuote& quote)
{
    std::lock_guard hold(m_lock);
    m_LastQuote = quote;
}

float CFetchlinkImp::GetLastQuotePrice() const
{
    std::lock_guard hold(m_lock);
    return m_LastQuote.Last;
}

void CFetchlinkImp::GetIntradayData(TFinancialQuote* destination) const
{
    if (!destination) return;
    std::lock_guard hold(m_lock);
    *destination = m_LastQuote;
}

BOOL CFetchlinkImp::RetrieveData()
{
    if (!m_bInitialized.load()) return FALSE;
    const std::shared_ptr<CFetchlinkImp> self = weak_from_this().lock();
    if (!self) return FALSE;
    int idle = 0;
    if (!m_bRunning.compare_exchange_strong(idle, 1)) return FALSE;
    auto* keep = new std::shared_ptr<CFetchlinkImp>(self);
    if (!BeginThreadWithAffinity(&CFetchlinkImp::RetrieveDataThread, keep, THREAD_PRIORITY_LOWEST)) {
        delete keep;
        m_bRunning.store(0);
        return FALSE;
    }
    return TRUE;
}

UINT CFetchlinkImp::RetrieveDataThread(LPVOID param)
{
    InstallExceptionTranslator("Fetchlink.dll (Retrieve Data)");
    const std::unique_ptr<std::shared_ptr<CFetchlinkImp>> keep(
        static_cast<std::shared_ptr<CFetchlinkImp>*>(param));
    CFetchlinkImp& engine = **keep;
    TFetchRequest request = engine.GetRequest();
    BOOL result = FALSE;
    try {
        result = engine.RunDispatch(request);
    } catch (const std::exception&) {
        result = FALSE;
    }
    // An asynchronous caller always hears how its download ended.
    if (!result && !request.m_bPosted) engine.PostCompletion(request, FALSE);
    engine.m_bRunning.store(0);
    return 0;
}

BOOL CFetchlinkImp::RetrieveDataNow()
{
    TFetchRequest request = GetRequest();
    try {
        return RunDispatch(request);
    } catch (const std::exception&) {
        return FALSE;
    }
}

BOOL CFetchlinkImp::RunDispatch(TFetchRequest& request)
{
    if (!m_bInitialized.load()) return FALSE;
    m_bInvalidSymbol.store(0);
    const BOOL iqfeedRunning = CheckDataProvider();
    request = GetRequest();
    int provider =
        request.m_nDataProvider == PROVIDER_DEFAULT ? PROVIDER_PORTAL_HISTORY : request.m_nDataProvider;
    if (provider < PROVIDER_PORTAL_HISTORY || provider > PROVIDER_PORTAL_QUOTE) return FALSE;
    if (provider == PROVIDER_IQFEED) {
        provider = ChooseHistoryProvider(request.m_strSymbol, request.m_nDataType == 1, request.m_nEntries,
                                         iqfeedRunning, GetLastQuotePrice());
        if (provider < 0) return FALSE;
    }
    if (provider != PROVIDER_IQFEED) request.m_strSymbol.Replace('$', '^');
    if (request.m_pUpdateParams && request.m_pUpdateParams->m_nSecurityType == -1)
        request.m_pUpdateParams->m_nSecurityType = GetSecurityTypeFromSymbol(request.m_strSymbol);

    switch (provider) {
    case PROVIDER_PORTAL_HISTORY: return DownloadPortalHistory(request);
    case PROVIDER_IQFEED: return RequestIQFeedHistory(request);
    default: {
        TFinancialQuote quote;
        {
            std::lock_guard hold(m_lock);
            quote = m_LastQuote;
        }
        quote.Symbol = request.m_strSymbol;
        const BOOL ok = GetQuote(PROVIDER_PORTAL_QUOTE, nullptr, &quote);
        SetLastQuote(quote);
        return ok;
    }
    }
}

BOOL CFetchlinkImp::RequestIQFeedQuote(TFinancialQuote* quote)
{
    if (!quote) return FALSE;
    const ClientHold client = AttachedClient();
    if (!client) return FALSE;
    try {
        return client->RequestQuote(quote);
    } catch (...) {
        return FALSE;
    }
}

void CFetchlinkImp::TClientRelease::operator()(CIQFeedData* client) const
{
    client->Release();
}

CFetchlinkImp::ClientHold CFetchlinkImp::AttachedClient()
{
    std::lock_guard hold(m_lock);
    if (m_pDataProvider) m_pDataProvider->AddRef();
    return ClientHold(m_pDataProvider);
}
