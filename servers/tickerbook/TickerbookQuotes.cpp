// Quotes the security object polls: the finance portal's quote pages, one worker per market, and
// IQFeed snapshots while the feed does not stream; and the two timers that say when.
#include <algorithm>
#include <cstdlib>
#include <utility>

#include "foundation/data/DataTable.h"
#include "foundation/market/SpecialSymbols.h"
#include "foundation/market/SymbolMarkets.h"
#include "foundation/market/SymbolRules.h"
#include "foundation/system/ExceptionExt.h"
#include "foundation/time/MarketCalendar.h"
#include "foundation/time/MarketTimeFrame.h"
#include "iqfeed/IQFeedData.h"
#include "platform/core/Clock.h"
#include "servers/ingestor/CsvPriceFile.h"
#include "servers/tickerbook/TickerbookImp.h"

namespace {

constexpr LONGLONG kMinimumTimerSeconds = 5;
constexpr LONGLONG kMinimumForeignSeconds = 60;
constexpr LONGLONG kLateAfterCloseSeconds = 3600;
constexpr LONGLONG kLongestTimerSeconds = 0x7FFFFFFF / 1000;
constexpr int kMultiQuoteLink = 36;
// The market whose quote pages moved to another regional host.
constexpr int kRelocatedMarket = 30;
constexpr int kResponseBytesPerSymbol = 100;

BOOL IsSnapshotStatus(int status)
{
    return status == 4 || status == 5 || status == 6;
}

UINT TimerMs(LONGLONG seconds)
{
    return static_cast<UINT>(std::clamp<LONGLONG>(seconds, 0, kLongestTimerSeconds) * 1000);
}

CString Field(const CString& line, int index)
{
    CString value = CDataTable::ExtractField(line, index, ",");
    return value.Trim();
}

// A price field; false for an empty text or one that is not a number as a whole.
bool ReadPrice(const CString& text, double* value)
{
    if (text.IsEmpty()) return false;
    char* end = nullptr;
    *value = std::strtod(text.GetString(), &end);
    return end && *end == '\0';
}

float ToFloat(const CString& text)
{
    return static_cast<float>(std::atof(text.GetString()));
}

} // namespace

// ---- when to poll --------------------------------------------------------------------------------

template <class T> LONGLONG TTickerbookImpT<T>::BarAlignedDelay(CTime now, LONGLONG interval) const
{
    const BOOL futuresForex = IsFutureOrForexType(SecurityType);
    CMarketTimeFrame frame{CTimeEx(now), CTimeSpan(std::max<LONGLONG>(interval, 1))};
    frame.m_MarketID = GetMarketFromSymbol(StockSymbol);
    frame.m_bFuturesForex = futuresForex;
    CTime next = futuresForex ? StepToNextBarTime(&frame) : GetNextBarTime(&frame);
    CTime close;
    if (futuresForex) {
        frame.m_Time = CTimeEx(next);
        close = StepToNextBarTime(&frame);
    } else {
        frame.m_Time = CTimeEx(now);
        close = GetTradingDayClose(&frame);
    }
    // After the close (within the hour) the next bar is the first on the close's grid from now.
    if (next > close && now.GetTime() - close.GetTime() < kLateAfterCloseSeconds) {
        next = close;
        while (next < now)
            next += CTimeSpan(std::max<LONGLONG>(interval, 1));
    }
    return std::max(kMinimumTimerSeconds, next.GetTime() - now.GetTime());
}

template <class T> LONGLONG TTickerbookImpT<T>::FiveMinuteDelay(CTime now, LONGLONG interval)
{
    CTime t = now + CTimeSpan(interval);
    const int minute = t.GetMinute(), second = t.GetSecond();
    if (minute % 5 != 0) t += CTimeSpan(0, 0, 5 - minute % 5, 0);
    if (second != 0) t += CTimeSpan(0, 0, 0, 60 - second);
    return std::max(kMinimumForeignSeconds, t.GetTime() - now.GetTime());
}

template <class T> void TTickerbookImpT<T>::ScheduleQuoteTimers()
{
    const CTime now(QxNow());
    const BOOL snapshots = IsSnapshotStatus(ProviderStatus);
    if (!StreamTimerActive && snapshots && IsProviderConnected(kIQFeedProvider)) {
        StreamTimerActive = TRUE;
        SetWindowTimer(kSnapshotTimer, TimerMs(BarAlignedDelay(now, StreamingInterval)));
    } else if (StreamTimerActive && !snapshots) {
        StreamTimerActive = FALSE;
        KillWindowTimer(kSnapshotTimer);
    }
    const LONGLONG delay =
        HasForeignSymbols ? FiveMinuteDelay(now, QuoteInterval) : BarAlignedDelay(now, QuoteInterval);
    SetWindowTimer(kWebQuoteTimer, TimerMs(delay));
}

template <class T> void TTickerbookImpT<T>::OnWebQuoteTimer()
{
    if (!Owner) return;
    KillWindowTimer(kWebQuoteTimer);
    PollWebQuotes();
    ScheduleQuoteTimers();
}

template <class T> void TTickerbookImpT<T>::OnSnapshotTimer()
{
    BOOL none = FALSE;
    {
        CSingleLock lock(&ProviderLock, TRUE);
        none = StreamSymbols.empty();
    }
    if (none) {
        KillWindowTimer(kSnapshotTimer);
        StreamTimerActive = FALSE;
        return;
    }
    if (!SnapshotRunning) StartSnapshotThread();
}

// ---- web polling ---------------------------------------------------------------------------------

template <class T> std::vector<CString> TTickerbookImpT<T>::PolledSymbols()
{
    const BOOL streaming = IsProviderConnected(kIQFeedProvider) && !ProviderFailed;
    CSingleLock lock(&ProviderLock, TRUE);
    return streaming ? WebQuoteSymbols : StreamSymbols;
}

template <class T> void TTickerbookImpT<T>::PollWebQuotes()
{
    if (!ProgramManager || Stopping) return;
    if (PolledSymbols().empty() || !AllowStreamingData) return;
    TOnlineCheck check;
    check.m_bQueryOnly = 1;
    if (!WebLinks.CheckOnlineStatus(&check)) return;
    if (!StreamTimerActive && IsProviderConnected(kIQFeedProvider) && IsSnapshotStatus(ProviderStatus))
        StartSnapshotThread();
    if (m_RunningWebWorkers.load() > 0) return;
    JoinWebWorkers();
    const int groups = GroupSymbolsByMarket();
    if (groups < 1 || Stopping) return;
    // Asked here, on the window's thread: a worker waiting on the main view could meet a main view
    // that waits for the workers.
    m_bWebUsesProxy = RefreshConnectionParams();
    WebWorkers.SetTaskCount(groups);
    std::lock_guard<std::mutex> hold(m_WorkersLock);
    for (int i = 0; i < groups; ++i) {
        ++m_RunningWebWorkers;
        CWinThread* worker =
            StartJoinableThread(&TTickerbookImpT::WebWorkerThread, this, THREAD_PRIORITY_BELOW_NORMAL);
        if (!worker) {
            --m_RunningWebWorkers;
            break;
        }
        m_WebWorkers.push_back(worker);
    }
}

template <class T> UINT TTickerbookImpT<T>::WebWorkerThread(LPVOID self)
{
    auto* imp = static_cast<TTickerbookImpT*>(self);
    InstallExceptionTranslator(kWebQuoteTask);
    const int group = imp->WebWorkers.ClaimNextTask(1);
    if (group >= 0) imp->FetchWebQuotes(group);
    int running = imp->m_RunningWebWorkers.load();
    while (running > 0 && !imp->m_RunningWebWorkers.compare_exchange_weak(running, running - 1)) {
    }
    return 0;
}

template <class T> void TTickerbookImpT<T>::JoinWebWorkers()
{
    std::vector<CWinThread*> workers;
    {
        std::lock_guard<std::mutex> hold(m_WorkersLock);
        workers.swap(m_WebWorkers);
    }
    for (CWinThread*& worker : workers)
        JoinThread(worker);
}

template <class T> int TTickerbookImpT<T>::GroupSymbolsByMarket()
{
    const std::vector<CString> symbols = PolledSymbols();
    if (symbols.empty()) return MarketGroupCount;
    for (std::vector<CString>& group : MarketGroups)
        group.clear();
    MarketGroupCount = 0;
    std::vector<int> markets;
    for (const CString& symbol : symbols) {
        if (Stopping) break;
        const int market = GetMarketFromSymbol(symbol);
        auto found = std::find(markets.begin(), markets.end(), market);
        if (found == markets.end()) {
            // Symbols of markets beyond the table's are not polled.
            if (static_cast<int>(markets.size()) == kMaxMarketGroups) continue;
            markets.push_back(market);
            found = markets.end() - 1;
        }
        const size_t group = static_cast<size_t>(found - markets.begin());
        if (MarketGroups.size() <= group) MarketGroups.resize(group + 1);
        MarketGroups[group].push_back(symbol);
    }
    MarketGroupCount = static_cast<int>(markets.size());
    return MarketGroupCount;
}

template <class T> void TTickerbookImpT<T>::FetchWebQuotes(int group)
{
    if (group < 0 || group >= MarketGroupCount || Stopping) return;
    const std::vector<CString>& symbols = MarketGroups[static_cast<size_t>(group)];
    const int total = static_cast<int>(symbols.size());
    if (total == 0) return;
    int n = std::min(kWebQuoteBatch, total);
    CWebRequest web;
    if (!web.AllocBuffer(n * kResponseBytesPerSymbol)) return;
    for (int offset = 0; offset < total && !Stopping;) {
        TWebLinkQuery query(symbols[static_cast<size_t>(offset)], kMultiQuoteLink, 1, 0, 0);
        query.m_pSymbols = &symbols[static_cast<size_t>(offset)];
        query.m_nSymbolCount = n;
        query.m_nMultiQuoteRegional = 1;
        TWebLinkQuery plain = query;
        plain.m_nFlag = 0;
        plain.m_nMultiQuoteRegional = 0;
        const int market = GetMarketFromSymbol(query.m_strSymbol);
        CString mainUrl = WebLinks.GetLinkURL(query);
        const CString plainUrl = WebLinks.GetLinkURL(plain);
        BOOL differ = mainUrl != plainUrl;
        if (differ && market == kRelocatedMarket && !RegionalQuoteHost.IsEmpty() &&
            !OlderRegionalQuoteHost.IsEmpty())
            mainUrl.Replace(RegionalQuoteHost, OlderRegionalQuoteHost);

        const auto fetch = [&](const CString& url, CDataTable& table) {
            web.ClearBuffer();
            web.m_strURL = url;
            if (m_bWebUsesProxy) web.m_Proxy.Set(ConnectionParams);
            if (url.IsEmpty() || WebLinks.RetrieveWebRequest(&web) != 1 || web.m_bSuccess != 1 ||
                web.m_nBytesRead < 1)
                return false;
            table.LoadText(reinterpret_cast<const char*>(web.m_pBuffer), web.m_nBytesRead, FALSE);
            return true;
        };
        const auto usable = [n](const CDataTable& table) {
            return table.m_nLineCount >= 1 && table.m_nLineCount <= n;
        };
        CDataTable table;
        const bool fetched = fetch(mainUrl, table);
        const bool missing =
            fetched && web.m_nBytesRead >= 7 && std::equal(web.m_pBuffer, web.m_pBuffer + 7, "Missing");
        if (!missing) {
            if (fetched && usable(table)) {
                ParseWebQuotes(table, differ, market);
            } else if (differ && !web.m_bOffline) {
                CDataTable second;
                if (fetch(plainUrl, second) && usable(second)) {
                    differ = FALSE;
                    ParseWebQuotes(second, FALSE, 0);
                }
            }
        }
        if (!differ) FetchSpecialQuotes(&symbols[static_cast<size_t>(offset)], n);
        offset += n;
        n = std::min(kWebQuoteBatch, total - offset);
    }
}

template <class T> int TTickerbookImpT<T>::ParseWebQuotes(const CDataTable& table, BOOL pair, int market)
{
    CMarketTimeFrame frame{CTimeEx(CTime(QxNow()))};
    frame.m_MarketID = market;
    frame.m_bSkipHolidays = market == 0;
    int posted = 0;
    for (int i = 0; i < table.m_nLineCount && !Stopping; ++i) {
        CString line = table.GetLine(i);
        line.Remove('"');
        line.Trim();
        double last = 0;
        if (!ReadPrice(Field(line, 1), &last) || !(last > 0)) continue;
        CString a = Field(line, 2), b = Field(line, 3);
        if (b.Find('/') >= 0 && a.Find(':') >= 0) std::swap(a, b);
        BOOL hasDate = FALSE;
        if (a.Find('/') >= 0 && a.Find("N/A") < 0) {
            hasDate = TRUE;
        } else if (a == "N/A" && b != "N/A") {
            a = FormatDate(GetLatestBarTime(&frame), 0);
            hasDate = TRUE;
        } else {
            b = a;
            a.Empty();
        }
        const int first = hasDate ? 4 : 3;
        const LONGLONG day = hasDate ? ReadDateTimeText(a) : GetLatestBarTime(&frame).GetTime();
        const LONGLONG time = day != 0 ? ReadDateTimeText(b, day, TRUE) : 0;
        if (time <= 0) break;
        TFinancialQuote* quote = NextQuoteRecord();
        if (!quote) break;
        TFinancialQuote& q = *quote;
        q.Symbol = Field(line, 0);
        q.Last = static_cast<float>(last);
        q.NetChange = ToFloat(Field(line, first));
        q.Open = ToFloat(Field(line, first + 1));
        const float high = ToFloat(Field(line, first + 2)), low = ToFloat(Field(line, first + 3));
        q.High = std::max(high, low);
        q.Low = std::min(high, low);
        q.Volume = std::atoi(Field(line, first + 4).GetString());
        CTimeEx quoted{CTime(time)};
        if (!pair) quoted = ApplyMarketTimeOffsetEx(quoted);
        q.QuoteTime.Set(quoted);
        posted += PostQuote(quote) ? 1 : 0;
    }
    return posted;
}

template <class T> void TTickerbookImpT<T>::FetchSpecialQuotes(const CString* symbols, int count)
{
    for (int i = 0; i < count && !Stopping; ++i) {
        if (!IsSpecialSymbol(symbols[i])) continue;
        TFinancialQuote* quote = NextQuoteRecord();
        if (!quote) return;
        quote->Symbol = symbols[i];
        if (GetQuote(2, nullptr, quote)) PostQuote(quote);
    }
}

template <class T> BOOL TTickerbookImpT<T>::PostQuote(TFinancialQuote* quote)
{
    const int index = static_cast<int>(quote - &QuotePool[0]);
    return PostLentRecord(MainViewWindow(), UM_LEVEL1QUOTE, reinterpret_cast<WPARAM>(quote), QuoteStore,
                          index);
}

// ---- IQFeed snapshots ----------------------------------------------------------------------------

template <class T> BOOL TTickerbookImpT<T>::StartSnapshotThread()
{
    if (Stopping || SnapshotRunning.exchange(TRUE)) return !Stopping;
    std::lock_guard<std::mutex> hold(m_WorkersLock);
    // One that ended earlier is joined before the next starts.
    JoinThread(m_pSnapshotThread);
    m_pSnapshotThread =
        StartJoinableThread(&TTickerbookImpT::SnapshotThread, this, THREAD_PRIORITY_BELOW_NORMAL);
    if (!m_pSnapshotThread) SnapshotRunning = FALSE;
    return m_pSnapshotThread != nullptr;
}

template <class T> void TTickerbookImpT<T>::JoinSnapshotThread()
{
    std::lock_guard<std::mutex> hold(m_WorkersLock);
    JoinThread(m_pSnapshotThread);
}

template <class T> UINT TTickerbookImpT<T>::SnapshotThread(LPVOID self)
{
    auto* imp = static_cast<TTickerbookImpT*>(self);
    InstallExceptionTranslator(kSnapshotTask);
    imp->RequestSnapshots();
    imp->SnapshotRunning = FALSE;
    return 0;
}

template <class T> void TTickerbookImpT<T>::RequestSnapshots()
{
    std::vector<CString> symbols;
    {
        CSingleLock lock(&ProviderLock, TRUE);
        symbols = StreamSymbols;
    }
    // With none the snapshot timer stops at its next firing (it belongs to the window's thread).
    if (!symbols.empty()) RequestIQFeedQuotes(static_cast<int>(symbols.size()), symbols.data());
}

template <class T> int TTickerbookImpT<T>::RequestIQFeedQuotes(int count, const CString* symbols)
{
    int queued = 0;
    for (int i = 0; i < count && !Stopping; ++i) {
        if (!IsProviderConnected(kIQFeedProvider)) break;
        CIQFeedDataRef client(ProviderClient);
        TFinancialQuote* quote = NextQuoteRecord();
        if (!quote || !client.Get()) break;
        quote->Symbol = symbols[i];
        BOOL obtained = FALSE;
        try {
            obtained = client.Get()->RequestQuote(quote);
        } catch (...) {
            obtained = FALSE;
        }
        if (obtained && QueueCopy(Level1Queue, *quote)) ++queued;
    }
    return queued;
}

#define TICKERBOOK_INSTANTIATE(E)                                                                            \
    template LONGLONG TTickerbookImpT<E>::BarAlignedDelay(CTime now, LONGLONG interval) const;               \
    template LONGLONG TTickerbookImpT<E>::FiveMinuteDelay(CTime now, LONGLONG interval);                     \
    template void TTickerbookImpT<E>::ScheduleQuoteTimers();                                                 \
    template void TTickerbookImpT<E>::OnWebQuoteTimer();                                                     \
    template void TTickerbookImpT<E>::OnSnapshotTimer();                                                     \
    template std::vector<CString> TTickerbookImpT<E>::PolledSymbols();                                       \
    template void TTickerbookImpT<E>::PollWebQuotes();                                                       \
    template UINT TTickerbookImpT<E>::WebWorkerThread(LPVOID self);                                          \
    template void TTickerbookImpT<E>::JoinWebWorkers();                                                      \
    template int TTickerbookImpT<E>::GroupSymbolsByMarket();                                                 \
    template void TTickerbookImpT<E>::FetchWebQuotes(int group);                                             \
    template int TTickerbookImpT<E>::ParseWebQuotes(const CDataTable& table, BOOL pair, int market);         \
    template void TTickerbookImpT<E>::FetchSpecialQuotes(const CString* symbols, int count);                 \
    template BOOL TTickerbookImpT<E>::PostQuote(TFinancialQuote* quote);                                     \
    template BOOL TTickerbookImpT<E>::StartSnapshotThread();                                                 \
    template void TTickerbookImpT<E>::JoinSnapshotThread();                                                  \
    template UINT TTickerbookImpT<E>::SnapshotThread(LPVOID self);                                           \
    template void TTickerbookImpT<E>::RequestSnapshots();                                                    \
    template int TTickerbookImpT<E>::RequestIQFeedQuotes(int count, const CString* symbols);
TICKERBOOK_INSTANTIATE(float)
TICKERBOOK_INSTANTIATE(double)
#undef TICKERBOOK_INSTANTIATE
