/*
 * Keeps one portfolio investment up to date from several threads: quotes arrive, pass filters,
 * enter a bounded history and may raise price alerts. Other parts name an investment by a numeric
 * handle in a process-wide table; pinning a handle delays destruction until the pin is dropped.
 * Quote and price fields are guarded by one lock, with separate locks for results, trade signal,
 * report files and the worker thread; the nested calls need locks the same thread can take again.
 * Trade-signal objects come from installed services, and a worker can link them to the trade
 * system. Prices for a date come from live values while the bar is unfinished, otherwise from the
 * chart series.
 */
#include "portfolio/PortfolioInvestment.h"

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "foundation/analysis/MathHelpers.h"
#include "foundation/base/NumberFormat.h"
#include "foundation/data/QuoteCsv.h"
#include "foundation/programs/BaseProgMgr.h"
#include "foundation/programs/MainViewQuery.h"
#include "foundation/system/DebugTracer.h"
#include "foundation/system/ServerCreation.h"
#include "foundation/time/MarketTimeFrame.h"
#include "platform/core/Clock.h"
#include "platform/core/Exception.h"
#include "platform/core/FileStatus.h"
#include "platform/core/ProcessObject.h"
#include "platform/core/ReplaceFile.h"
#include "platform/core/Thread.h"
#include "platform/core/WinMessages.h"
#include "platform/core/Wnd.h"

namespace {

// What the program installs for every module's investments: one set per process.
struct InstalledServices {
    std::atomic<ITradeSignalClasses*> signalClasses{nullptr};
    std::atomic<FetchlinkFactory> fetchlinkFactory{nullptr};
    std::atomic<CreationErrorHandler> creationErrorHandler{nullptr};
};

InstalledServices& Services()
{
    return qx::ProcessObject<InstalledServices, "portfolio.investment-services">();
}

// The live investments by handle, one table per process: the program registers an investment and
// hands its handle to the servers, which look it up here. A pinned investment is being used by a notice's
// operation; its destructor waits until no pin is left.
struct LiveTable {
    std::mutex mu;
    std::condition_variable unpinned;
    // pins counts the operations now using inv; the entry may be erased only at 0.
    struct Entry {
        CZEVAPortfolioInvestment* inv;
        int pins;
    };
    std::unordered_map<InvestmentHandle, Entry> entries;
    // Handles start at 1, which leaves 0 free to mean no investment, as QueryOpenInvestment
    // returns it.
    InvestmentHandle next = 1;
};

LiveTable& Live()
{
    return qx::ProcessObject<LiveTable, "portfolio.investments">();
}

// The table holds a plain pointer and does not own the investment, so each registered investment
// has to unregister before its memory goes.
InvestmentHandle Register(CZEVAPortfolioInvestment* inv)
{
    LiveTable& t = Live();
    std::lock_guard lock(t.mu);
    const InvestmentHandle h = t.next++;
    t.entries.emplace(h, LiveTable::Entry{inv, 0});
    return h;
}

// Blocks until the pins are gone. Destroying an investment from inside its own WithInvestment
// callback would therefore wait for itself forever.
void Unregister(InvestmentHandle h)
{
    LiveTable& t = Live();
    std::unique_lock lock(t.mu);
    // The wait returns with the lock held, so no Pin can slip in between the zero count and the
    // erase. A handle that is not in the table does not wait.
    t.unpinned.wait(lock, [&] {
        const auto it = t.entries.find(h);
        return it == t.entries.end() || it->second.pins == 0;
    });
    t.entries.erase(h);
}

// Brings the results back to an empty run; the bar interval becomes one day (86400 seconds), not
// zero.
void ResetTradeSysResults(TTradeSysResults& r)
{
    r.Transactions.ResetAll();
    r.ProfitAndLoss.Reset(1);
    r.HoldingLimit = 0;
    r.LastSignalTime = CTime(0);
    r.ResultsTimeLow = r.ResultsTimeHigh = 0;
    std::memset(r.Reserved11, 0, sizeof(r.Reserved11));
    r.ResultsStamp = CTimeSpan(0);
    r.Reserved8A = r.Reserved8B = 0;
    r.BarInterval = CTimeSpan(86400);
}

// Hands a pop-up notice to the alert-message host, or, without one, writes its text to the tracer.
void StartAlertMessage(TAlertNotice* notice, const CString& text)
{
    // With a host the notice is handed over and must not be touched here again; without one this
    // function still owns it and deletes it after writing the text.
    if (IAlertMessageHost* host = GetAlertMessageHost()) {
        host->ShowAlertMessage(notice);
        return;
    }
    AppendTracerLine(text);
    delete notice;
}

__time64_t Seconds(const TPackedTimeEx& t)
{
    return t.Get().GetTime().GetTime();
}

// The comparison covers the whole record, so two quotes with equal prices but different times
// count as different.
bool SameBytes(const TFinancialQuote& a, const TFinancialQuote& b)
{
    return std::memcmp(&a, &b, sizeof(TFinancialQuote)) == 0;
}

// The worker holds a bare pointer without a pin; it stays valid because the destructor waits for
// this thread before it releases anything the worker uses.
UINT LinkWorker(LPVOID param)
{
    static_cast<CZEVAPortfolioInvestment*>(param)->LinkTradeSystem();
    return 0;
}

} // namespace

namespace portfolio_detail {
// Each successful Pin needs exactly one Unpin; a null result took no pin and needs none.
// WithInvestment pairs the two even when its callback throws.
CZEVAPortfolioInvestment* Pin(InvestmentHandle h)
{
    LiveTable& t = Live();
    std::lock_guard lock(t.mu);
    const auto it = t.entries.find(h);
    if (it == t.entries.end()) return nullptr;
    ++it->second.pins;
    return it->second.inv;
}

void Unpin(InvestmentHandle h)
{
    LiveTable& t = Live();
    {
        std::lock_guard lock(t.mu);
        const auto it = t.entries.find(h);
        if (it != t.entries.end()) --it->second.pins;
    }
    // One condition variable serves the whole table, so all waiters are woken and each checks the
    // count of its own handle.
    t.unpinned.notify_all();
}
} // namespace portfolio_detail

// The pointer is only stored, not owned: nothing here deletes it, so the object has to outlive its
// use by the investments.
void SetTradeSignalClasses(ITradeSignalClasses* classes)
{
    Services().signalClasses = classes;
}

ITradeSignalClasses* GetTradeSignalClasses()
{
    return Services().signalClasses;
}

void SetFetchlinkFactory(FetchlinkFactory factory)
{
    Services().fetchlinkFactory = factory;
}

void SetCreationErrorHandler(CreationErrorHandler handler)
{
    Services().creationErrorHandler = handler;
}

CreationErrorHandler GetCreationErrorHandler()
{
    return Services().creationErrorHandler;
}

CZEVAPortfolioInvestment::CZEVAPortfolioInvestment(CWnd* notifyWnd) : NotifyWnd(notifyWnd)
{
    // The array is larger than the 1000 quotes AddQuoteToHistory keeps, and it is allocated once
    // and reused for the life of the investment.
    QuoteHistory = new TFinancialQuote[kQuoteHistoryCapacity];
    GetAlarmSoundPath();
    LinkResultsToParams();
    // Registration comes last, so that a lookup by handle cannot reach an investment whose history
    // and parameter link are not set up yet.
    m_Handle = Register(this);
}

// The order matters: stop quotes, close windows, wait out the pins, wait for the worker, and only
// then free the files, buffers and trade objects that those users could still touch.
CZEVAPortfolioInvestment::~CZEVAPortfolioInvestment()
{
    {
        CSingleLock lock(&Lock, TRUE);
        // Set under the lock, so a quote being applied finishes first and later calls to SetQuote
        // return 0 at once.
        Alive = 0;
    }
    for (int kind : {kTechChartWindow, kBidAskTradeWindow, kMoneyFlowWindow, kLastSaleWindow})
        CloseWindow(kind);
    // No notice reaches this investment from here on.
    Unregister(m_Handle);
    if (IAlertMessageHost* host = GetAlertMessageHost()) host->InvestmentDestroyed(m_Handle);
    {
        // LinkTradeSystem does not take this lock, so waiting for the worker while holding it
        // cannot block the worker.
        CSingleLock lock(&m_LinkWorkerLock, TRUE);
        if (m_LinkWorker) {
            WaitForSingleObject(m_LinkWorker->m_hThread, INFINITE);
            delete m_LinkWorker;
            m_LinkWorker = nullptr;
        }
    }
    // The file object is deleted and its pointer cleared even when flushing or closing throws;
    // each report has its own lock against a writer still at work.
    auto closeReport = [](CCriticalSection& guard, CFile*& file) {
        CSingleLock lock(&guard, TRUE);
        if (!file) return;
        try {
            file->Flush();
            file->Close();
        } catch (const CException&) {
            // A report that cannot be finished is given up; the destructor must not throw.
        }
        delete file;
        file = nullptr;
    };
    closeReport(TradesFileLock, TradesFile);
    closeReport(RecommendationFileLock, RecommendationFile);
    delete[] AlertBuffer;
    delete[] QuoteHistory;
    ReleaseTradeSignal();
    TradeSystemObjects.ReleaseAll();
}

CZEVAPortfolioInvestment& CZEVAPortfolioInvestment::operator=(const CZEVAPortfolioInvestment& other)
{
    if (this == &other) return *this;
    // Both locks are taken in address order. If one thread ran a = b and another b = a, taking the
    // own lock first could leave each waiting for the other.
    CCriticalSection* first = this < &other ? &Lock : &other.Lock;
    CCriticalSection* second = this < &other ? &other.Lock : &Lock;
    CSingleLock lockFirst(first, TRUE);
    CSingleLock lockSecond(second, TRUE);
    AlertState = other.AlertState;
    RecordFlag = other.RecordFlag;
    Active = other.Active;
    NewsEnabled = other.NewsEnabled;
    IsTotalsRow = other.IsTotalsRow;
    Alive = other.Alive;
    RememberQuotes = other.RememberQuotes;
    TrainPredictionSystem = other.TrainPredictionSystem;
    TrainTradeSystem = other.TrainTradeSystem;
    StatusText = other.StatusText;
    DataFileStatus = other.DataFileStatus;
    CurrentQuote = other.CurrentQuote;
    Position = other.Position;
    GroupIndex = other.GroupIndex;
    // The count is capped before the copy below, which uses it as its length, so at most 1000
    // quotes are copied.
    QuoteCount = other.QuoteCount < kMaxQuoteHistory ? other.QuoteCount : kMaxQuoteHistory;
    // A source without a notify window does not take away the one this investment already has.
    if (other.NotifyWnd) NotifyWnd = other.NotifyWnd;
    LatestNews = other.LatestNews;
    {
        CSingleLock results(&ResultsLock, TRUE);
        PredSysResults = other.PredSysResults;
        TradeSysResults = other.TradeSysResults;
    }
    std::memcpy(static_cast<void*>(QuoteHistory), other.QuoteHistory,
                sizeof(TFinancialQuote) * static_cast<size_t>(QuoteCount));
    CInvestment::operator=(other);
    // The copied results would point at the source's parameters; they use this investment's.
    TradeSysResults.ProfitAndLoss.Params = &TradeSysParams;
    return *this;
}

void CZEVAPortfolioInvestment::LinkResultsToParams()
{
    TradeSysResults.ProfitAndLoss.AttachParams(&TradeSysParams);
}

// Quotes are dropped by setting the count to 0 while the array stays allocated. ResetResults takes
// ResultsLock while Lock is held, the same order as in the assignment; taking them the other way
// round elsewhere could deadlock.
void CZEVAPortfolioInvestment::Reset()
{
    CSingleLock lock(&Lock, TRUE);
    CInvestment::Reset();
    ResetResults();
    StatusText.Empty();
    AlertState = 0;
    Active = 1;
    IsTotalsRow = 0;
    RecordFlag = 0;
    Position = -1;
    GroupIndex = -1;
    QuoteCount = 0;
}

void CZEVAPortfolioInvestment::ResetResults()
{
    CSingleLock lock(&ResultsLock, TRUE);
    ResetTradeSysResults(TradeSysResults);
    PredSysResults.Reset();
}

BOOL CZEVAPortfolioInvestment::SetPredSysResults(const TPredSysResults& results)
{
    CSingleLock lock(&ResultsLock, TRUE);
    const BOOL changed = !results.IsSame(PredSysResults);
    if (changed) PredSysResults = results;
    // The name follows this investment's symbol whether or not the results changed, and it is set
    // after the comparison, so it does not affect the returned value.
    PredSysResults.Name = Symbol;
    return changed;
}

// ---- quotes ------------------------------------------------------------------------------------

int CZEVAPortfolioInvestment::SetQuote(const TFinancialQuote* quote, const int* atHome)
{
    if (!quote) return 0;
    CSingleLock lock(&Lock, TRUE);
    if (Alive != 1) return 0;
    // An OTC quote outside the session, whose two ends count as inside, is dropped before it can
    // become the current quote. With no open time set (0) the filter is off.
    if (IsOtc == 1 && TradingDay.m_Open.GetTime() > 0) {
        const __time64_t t = Seconds(quote->QuoteTime);
        if (t < TradingDay.m_Open.GetTime() || t > TradingDay.m_Close.GetTime()) return AlertState;
    }
    // Stored before the checks below, so a quote that they turn away still becomes the current
    // quote.
    CurrentQuote = *quote;
    // A quote with ask 611.39 and bid 0.01 gets neither into the history nor to the alerts. Both
    // sides are rounded to two decimals because floats rarely hold such values exactly.
    if (RoundToDecimals(quote->Ask, 2) == RoundToDecimals(611.39f, 2) &&
        RoundToDecimals(quote->Bid, 2) == RoundToDecimals(0.01f, 2))
        return AlertState;
    // The flag is read from the newest kept quote, not from the incoming one. This runs before the
    // duplicate check, so a repeated quote still updates the signal.
    if (UseRealTimeNet == 1 && QuoteCount > 0 && QuoteHistory[0].QuoteStatusA == 1)
        UpdateRealTimeNetSignal(quote);
    // A repeat leaves before AlertState is cleared, so a raised alert is not lost when the same
    // quote arrives twice.
    if (QuoteCount > 0 && SameBytes(*quote, QuoteHistory[0])) return AlertState;
    const int before = AlertState;
    // The state is cleared and then raised again by CheckAlerts if a condition still holds. Going
    // from 1 to 0 therefore marks a change just as 0 to 1 does, while 1 to 1 marks none.
    AlertState = 0;
    AddQuoteToHistory(*quote);
    CheckAlerts(quote, atHome);
    if (AlertState != before) Changed[kChAlertState] = 1;
    return AlertState;
}

// Keeps the history newest first. A quote up to 15 seconds older than the newest still goes to the
// front with its own time; a later straggler is treated according to its source.
void CZEVAPortfolioInvestment::AddQuoteToHistory(const TFinancialQuote& quote)
{
    CSingleLock lock(&Lock, TRUE);
    // The number of old entries that stay. With 1000 quotes held, 999 stay and the new one brings
    // the count back to 1000.
    const int kept = QuoteCount < kMaxQuoteHistory ? QuoteCount : kMaxQuoteHistory - 1;
    int at = 0;
    // Working on a copy allows the time to be changed and keeps the quote intact even if the
    // argument refers to an entry that the move below overwrites.
    TFinancialQuote entry = quote;
    if (QuoteCount > 0) {
        const TFinancialQuote& newest = QuoteHistory[0];
        if (Seconds(quote.QuoteTime) < Seconds(newest.QuoteTime) - 15) {
            if (quote.QuoteSource == newest.QuoteSource) {
                // A late quote from the same source is still taken as the latest word: it goes to
                // the front and borrows the newest time, so times there do not run backwards.
                entry.QuoteTime = newest.QuoteTime;
            } else {
                // A late quote from another source is filed by its time, never before index 1.
                // With entries at 10:00:00, 9:59:40 and 9:59:00, a quote from 9:59:20 passes the
                // second and lands at index 2.
                at = 1;
                while (at < kept && Seconds(QuoteHistory[at].QuoteTime) > Seconds(quote.QuoteTime))
                    ++at;
            }
        }
    }
    // Entries from at on move down one place; with a full history the oldest falls off.
    std::memmove(static_cast<void*>(QuoteHistory + at + 1), QuoteHistory + at,
                 sizeof(TFinancialQuote) * static_cast<size_t>(kept - at));
    std::memcpy(static_cast<void*>(QuoteHistory + at), &entry, sizeof(TFinancialQuote));
    QuoteCount = kept + 1;
}

// Compares with the current quote, not the newest history entry; the two differ after a quote that
// SetQuote stored but did not add. Null gives FALSE.
BOOL CZEVAPortfolioInvestment::IsNewQuote(const TFinancialQuote* quote) const
{
    return quote && !SameBytes(*quote, CurrentQuote);
}

BOOL CZEVAPortfolioInvestment::ClearQuoteHistory()
{
    CSingleLock lock(&Lock, TRUE);
    const BOOL had = QuoteCount > 0;
    // Only the count is cleared; CurrentQuote and the investment's price fields keep their values.
    QuoteCount = 0;
    if (IRealTimeWindows* windows = GetRealTimeWindows()) {
        if (BidAskTradeWnd) windows->ClearQuotes(kBidAskTradeWindow, BidAskTradeWnd);
        if (MoneyFlowWnd) windows->ClearQuotes(kMoneyFlowWindow, MoneyFlowWnd);
        if (LastSaleWnd) windows->ClearQuotes(kLastSaleWindow, LastSaleWnd);
    }
    return had;
}

// TRUE means a newer item replaced an earlier headline. The first headline after a reset is stored
// as unread too, but returns FALSE.
BOOL CZEVAPortfolioInvestment::AddNewsItem(const CNewsArticle* item)
{
    // A reset article holds "na" in place of a headline.
    auto hasHeadline = [](const CNewsArticle& a) { return !a.m_Headline.IsEmpty() && a.m_Headline != "na"; };
    if (!item || !hasHeadline(*item)) return FALSE;
    CSingleLock lock(&Lock, TRUE);
    if (!hasHeadline(LatestNews)) {
        LatestNews = *item;
        NewsRead = 0;
        return FALSE;
    }
    // An item with the same time but other content is accepted; an older or identical one leaves
    // the stored item and its read mark alone.
    if (item->m_Time.GetTime() < LatestNews.m_Time.GetTime() || *item == LatestNews) return FALSE;
    LatestNews = *item;
    NewsRead = 0;
    return TRUE;
}

void CZEVAPortfolioInvestment::ClearNews()
{
    CSingleLock lock(&Lock, TRUE);
    LatestNews.Reset();
    NewsRead = 0;
}

// The link decides, so a stored headline without a link does not count as news here.
BOOL CZEVAPortfolioInvestment::HasNews() const
{
    CSingleLock lock(&Lock, TRUE);
    return !LatestNews.m_Link.IsEmpty();
}

BOOL CZEVAPortfolioInvestment::HasUnreadNews() const
{
    CSingleLock lock(&Lock, TRUE);
    return !LatestNews.m_Link.IsEmpty() && NewsRead == 0;
}

CString CZEVAPortfolioInvestment::GetNewsLink() const
{
    CSingleLock lock(&Lock, TRUE);
    return LatestNews.m_Link;
}

// ---- alerts ------------------------------------------------------------------------------------

void CZEVAPortfolioInvestment::EnsureAlertBuffer(int count)
{
    // A buffer that is large enough is reused and zeroed over its full size, not just over count
    // entries.
    if (AlertBuffer && AlertBufferSize >= count) {
        std::memset(AlertBuffer, 0, sizeof(int) * static_cast<size_t>(AlertBufferSize));
        return;
    }
    delete[] AlertBuffer;
    // Five spare places avoid a new allocation for each added alert: a count of 3 makes room for
    // 8, which then serves counts up to 8.
    AlertBufferSize = count + 5;
    AlertBuffer = new int[static_cast<size_t>(AlertBufferSize)]();
}

void CZEVAPortfolioInvestment::CheckAlerts(const TFinancialQuote* quote, const int* atHome)
{
    CSingleLock lock(&Lock, TRUE);
    if (AlertCount == 0 || !quote) return;
    EnsureAlertBuffer(AlertCount);
    // Passed in as the room in the buffer and returned as the number of hits; the buffer then
    // holds indexes into Alerts.
    int hits = AlertBufferSize;
    CInvestment::CheckAlerts(AlertBuffer, &hits);
    if (hits == 0) return;
    // Raised for any hit, including alerts that have already fired, so the state stays 1 while the
    // condition holds even though no new notice appears.
    AlertState = 1;
    const bool home = atHome && *atHome == 0;
    for (int h = 0; h < hits; ++h) {
        TPriceAlert& alert = Alerts[AlertBuffer[h]];
        int action = alert.Action;
        // A zero behind atHome turns an alert that has not fired yet into a mail notice, whatever
        // its own action is. A null atHome leaves the action alone.
        if (!alert.Fired && home) action = 2;
        switch (action) {
        case 0:
            if (alert.Fired) break;
            alert.Fired = 1;
            // The notice carries the handle instead of a pointer, so it may outlive the
            // investment: a later lookup then simply finds nothing.
            StartAlertMessage(new TAlertNotice{m_Handle, alert.Id},
                              FormatAlertText(alert, *quote, " ", &Levels));
            break;
        // This action neither checks nor sets Fired, so the sound plays on each new quote that
        // meets the condition.
        case 1: PlayAlarmSound(GetAlarmSoundPath()); break;
        case 2: {
            if (alert.Fired) break;
            alert.Fired = 1;
            const CString text = FormatAlertText(alert, *quote, " ", &Levels);
            // If no window can take the mail notice, the same text goes out as a pop-up message,
            // so the alert is not lost after Fired has been set.
            if (PostAlertNotice(text))
                PlayAlarmSound(GetAlarmSoundPath());
            else
                StartAlertMessage(new TAlertNotice{m_Handle, alert.Id}, text);
            break;
        }
        default: break;
        }
    }
}

BOOL CZEVAPortfolioInvestment::PostAlertNotice(const CString& text)
{
    if (!NotifyWnd || !NotifyWnd->GetSafeHwnd()) return FALSE;
    auto* notice = new TMailNotice;
    notice->Subject = text;
    notice->Body = FormatMailNoticeBody(text, QxNow());
    // Once posted, the notice belongs to the window that receives the message; if posting fails it
    // is still owned here and must be deleted.
    if (!NotifyWnd->PostMessage(UM_SENDMAILNOTICE, reinterpret_cast<WPARAM>(notice), 0)) {
        delete notice;
        return FALSE;
    }
    return TRUE;
}

// ---- trade signal ------------------------------------------------------------------------------

void CZEVAPortfolioInvestment::ReleaseTradeSignal()
{
    CSingleLock lock(&TradeSignalLock, TRUE);
    delete TradeSysDataGN;
    TradeSysDataGN = nullptr;
    delete TradeSysData;
    TradeSysData = nullptr;
    TradeSignalObjects.ReleaseAll();
}

// Makes the signal for type 0 or 1 together with its matching data object. TradeSignalType records
// the kind in place and stays -1 if any step fails, so the next call tries again.
BOOL CZEVAPortfolioInvestment::CreateTradeSignal(int type, int reset)
{
    CSingleLock lock(&TradeSignalLock, TRUE);
    ITradeSignalClasses* classes = Services().signalClasses;
    ITradeSignalBase* held = TradeSignalObjects.m_pTradeSignalBase;
    // The same kind is not built again: a held signal is initialized with its existing data and,
    // with reset 1, also reset.
    if (TradeSignalType == type) {
        if (held && classes) {
            if (type == 0) classes->Initialize(held, TradeSysData);
            if (type == 1) classes->Initialize(held, TradeSysDataGN);
            if (reset == 1) classes->Reset(held);
        }
        return TRUE;
    }
    if (held) ReleaseTradeSignal();
    TradeSignalType = -1;
    if ((type != 0 && type != 1) || !classes) return FALSE;
    HRESULT hr = classes->Create(type, TradeSignalObjects);
    if (FAILED(hr) || !TradeSignalObjects.m_pTradeSignalBase) {
        CreationErrorHandler handler = Services().creationErrorHandler;
        // The handler decides about a single second attempt; hr takes that attempt's result, and
        // the signal pointer is read again below for the same reason.
        if (handler && handler(hr, "Cuewright.dll", "\"Trade System\""))
            hr = classes->Create(type, TradeSignalObjects);
    }
    ITradeSignalBase* signal = TradeSignalObjects.m_pTradeSignalBase;
    if (FAILED(hr) || !signal) return FALSE;
    if (type == 0) {
        TradeSysData = new TTradeSysData<float>(212, &TradeSysParams);
        classes->Initialize(signal, TradeSysData);
    } else {
        TradeSysDataGN = new TTradeSysDataGN<float>(8, &TradeSysParams);
        classes->Initialize(signal, TradeSysDataGN);
    }
    // Set last, so the kind is recorded only when both the signal and its data exist.
    TradeSignalType = type;
    return TRUE;
}

// The system's parameters are copied before the signal is made, because the signal's data is built
// on the address of TradeSysParams. ResultsIndex of the current results picks the kind of signal.
void CZEVAPortfolioInvestment::LinkTradeSystem()
{
    if (ITradeSystemBase* system = TradeSystemObjects.m_pTradeSystemBase) {
        TTradeSysParams* params = nullptr;
        if (SUCCEEDED(system->get_TradeSystemParams(&params)) && params) TradeSysParams = *params;
    }
    if (!CreateTradeSignal(TradeSysResults.ResultsIndex, 0)) return;
    // CreateTradeSignal has released the lock by now, so the signal is checked again before the
    // engines of the results are handed to it.
    CSingleLock lock(&TradeSignalLock, TRUE);
    ITradeSignalClasses* classes = Services().signalClasses;
    if (classes && TradeSignalObjects.m_pTradeSignalBase && TradeSysResults.Engines.m_pTradeSignalBase)
        classes->SetTo(TradeSignalObjects.m_pTradeSignalBase, &TradeSysResults.Engines);
}

BOOL CZEVAPortfolioInvestment::StartLinkTradeSystem()
{
    CSingleLock lock(&m_LinkWorkerLock, TRUE);
    // At most one worker runs per investment: a second call blocks until the earlier one has ended
    // and then frees its thread object.
    if (m_LinkWorker) {
        WaitForSingleObject(m_LinkWorker->m_hThread, INFINITE);
        delete m_LinkWorker;
        m_LinkWorker = nullptr;
    }
    // Started suspended so that automatic deletion is off before the thread can finish. Otherwise
    // a quick worker could delete its thread object, and the later wait would use a dangling
    // pointer.
    CWinThread* worker = AfxBeginThread(LinkWorker, this, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    if (!worker) return FALSE;
    worker->m_bAutoDelete = FALSE;
    m_LinkWorker = worker;
    worker->ResumeThread();
    return TRUE;
}

// ---- data file ---------------------------------------------------------------------------------

int CZEVAPortfolioInvestment::UpdateDataFile(CCOMContainer* engines,
                                             IInvestmentProgramManager* programManager, CWnd* notifyWindow)
{
    CString path, symbol;
    int barMinutes;
    {
        // The settings are copied under the lock and the lock is then released, so quotes are not
        // held up while the download runs.
        CSingleLock lock(&Lock, TRUE);
        path = DataLocation;
        symbol = Symbol;
        barMinutes = BarMinutes;
    }
    if (path.IsEmpty() || symbol.IsEmpty()) return UPDATE_FAILED;
    CFileStatus status;
    if (!CFile::GetStatus(path, status) || (status.m_attribute & CFile::readOnly)) return UPDATE_FAILED;

    auto* job = new (std::nothrow) TDownloadJob;
    if (!job) return UPDATE_FAILED;
    FetchlinkFactory factory = Services().fetchlinkFactory;
    HRESULT hr;
    // An installed factory takes precedence, and the error handler is asked only on that path; on
    // TRUE the factory is called once more.
    if (factory) {
        hr = factory(job->m_COMContainer);
        CreationErrorHandler handler = Services().creationErrorHandler;
        if ((FAILED(hr) || !job->m_COMContainer.m_pFetchlink) && handler && handler(hr, "Fetchlink.dll", ""))
            hr = factory(job->m_COMContainer);
    } else {
        hr = CreateServerInstance(CLSID_Fetchlink, IID_IFetchlink,
                                  reinterpret_cast<void**>(&job->m_COMContainer.m_pFetchlink),
                                  "Fetchlink.dll", "", &job->m_COMScope);
    }
    IFetchlink* fetchlink = job->m_COMContainer.m_pFetchlink;
    if (FAILED(hr) || !fetchlink) {
        delete job;
        return UPDATE_FAILED;
    }
    if (engines && engines->m_pTickerbook)
        engines->m_pTickerbook->LinkDataProvider(1, 0, &job->m_COMContainer);
    job->m_bRunInline = 1;
    job->m_strDataFilePath = path;
    job->m_strSymbol = symbol;
    job->m_bIntraday = barMinutes > 0;
    job->m_pConnectionParams = programManager ? programManager->GetRetrievalSettings() : nullptr;
    // Bar minutes become seconds: 5 minutes give a span of 300. With 0 the job counts as not
    // intraday and keeps its own default interval.
    if (barMinutes > 0) job->m_BarInterval = CTimeSpan(static_cast<LONGLONG>(barMinutes) * 60);
    // The investment's data times and bar span change only after a successful result; a failed or
    // still running update leaves the old ones.
    if (SUCCEEDED(fetchlink->AutoUpdateDataFile(job)) &&
        (job->m_nResult == UPDATE_UP_TO_DATE || job->m_nResult == UPDATE_DONE)) {
        CSingleLock lock(&Lock, TRUE);
        Intraday = job->m_bIntraday;
        DataTimeA = job->m_LastDate;
        DataTimeB = job->m_ExpectedTime;
        DataBarSpan = job->m_BarInterval;
    }
    // Read before posting, because the receiving window may already have deleted the job when
    // PostMessage returns.
    const int result = job->m_nResult;
    if (notifyWindow && notifyWindow->GetSafeHwnd()) {
        // COM is set up per thread, so the interfaces are released and then the scope is closed
        // here, before the job passes to the window. Interfaces have to go before the scope that
        // supports them.
        job->m_COMContainer.ReleaseAll();
        job->m_COMScope.Uninitialize();
        if (notifyWindow->PostMessage(UM_FETCHDONE, 1, reinterpret_cast<LPARAM>(job))) return result;
    }
    delete job;
    return result;
}

// ---- prices ------------------------------------------------------------------------------------

BOOL IsTradePointPriced(int securityType, int tradePoint, const TFinancialQuote* quote)
{
    if (!quote) return FALSE;
    // Points 1 and 13 use the last price alone, so neither the security type nor the other prices
    // matter.
    if (tradePoint == 1 || tradePoint == 13) return quote->Last > 0;
    if (securityType == 1 || securityType > 5 || tradePoint < 0 || tradePoint > 12) return FALSE;
    const float o = quote->Open, h = quote->High, l = quote->Low, c = quote->Last;
    // Four equal prices are taken as having no usable range, so every point other than 1 and 13 is
    // refused.
    if (o == h && h == l && l == c) return FALSE;
    enum { O = 1, H = 2, L = 4 };
    // Indexed by trade point, with a bit for each price that must be above 0; the last price is
    // not checked. Point 7 needs high and low, so open 10, high 12, low 0, last 11 is refused.
    // Keep the table in step with PriceAtTradePoint.
    static const int kNeeds[13] = {O, 0, H, L, O, L | O, L, H | L, H | O, H, H | L, H | L | O, H | L | O};
    const int need = kNeeds[tradePoint];
    return (!(need & O) || o > 0) && (!(need & H) || h > 0) && (!(need & L) || l > 0);
}

BOOL CZEVAPortfolioInvestment::GetQuotePrice(float* price, const __time64_t* date, const int* priceType,
                                             long long barInterval, int intraday, BOOL allowFallback)
{
    if (!price || !priceType) return FALSE;
    TFinancialQuote q;
    const int type = *priceType;
    if (type < 0 || type > 13) return FALSE;
    if (!FillQuoteFromSeries(&q, date, priceType, barInterval, intraday)) return FALSE;
    const float o = q.Open, h = q.High, l = q.Low, c = q.Last;
    // If the wanted point cannot be priced, the last price stands in, but only when allowFallback
    // is exactly 1. Either way a price of 0 or less returns FALSE.
    if (!IsTradePointPriced(SecurityType, type, &q)) {
        if (allowFallback != 1) return FALSE;
        *price = c;
        return *price > 0;
    }
    *price = PriceAtTradePoint(type, o, h, l, c);
    return *price > 0;
}

// Values without a case, 1 and 13 among them, give the close. With open 10, high 12, low 9 and
// close 11, point 12 gives 42 / 4 = 10.5 and point 7 gives 10.5 as well.
float PriceAtTradePoint(int point, float o, float h, float l, float c)
{
    switch (point) {
    case 0: return o;
    case 2: return h;
    case 3: return l;
    case 4: return (o + c) / 2;
    case 5: return (l + o) / 2;
    case 6: return (l + c) / 2;
    case 7: return (l + h) / 2;
    case 8: return (h + o) / 2;
    case 9: return (h + c) / 2;
    case 10: return (l + h + c) / 3;
    case 11: return (l + h + o) / 3;
    case 12: return (l + h + o + c) / 4;
    default: return c;
    }
}

// Tries the live prices first and then the chart series. Fields it has no value for are left as
// the caller passed them, so TRUE does not mean that every price was filled.
BOOL CZEVAPortfolioInvestment::FillQuoteFromSeries(TFinancialQuote* quote, const __time64_t* date,
                                                   const int* priceType, long long barInterval, int intraday)
{
    if (!quote || !date || *date == 0 || *date > QxNow()) return FALSE;
    const bool stepped = SecurityType == 3 || SecurityType == 4;
    auto nextBarAfter = [&](__time64_t t) {
        // An interval of 0 or less counts as one day, and a negative market is treated as market
        // 0.
        CMarketTimeFrame frame(CTimeEx(CTime(t)), CTimeSpan(barInterval > 0 ? barInterval : 86400));
        frame.m_MarketID = Market < 0 ? 0 : Market;
        if (intraday == 1) frame.m_bDateOnly = FALSE;
        return (stepped ? StepToNextBarTime(&frame) : GetNextBarTime(&frame)).GetTime();
    };
    const __time64_t next = nextBarAfter(*date);
    {
        CSingleLock lock(&Lock, TRUE);
        // The live values apply only to a bar that has not ended yet, for non-intraday data on
        // market 0.
        if (QxNow() < next && intraday != 1 && Market == 0) {
            TradingDay.IsCurrent(CTime(QxNow()));
            const __time64_t quoteTime = QuoteTime.GetTime().GetTime();
            // A quote from the close or later completes the day, so all its prices can be used.
            if (TradingDay.m_Close.GetTime() > 0 && quoteTime >= TradingDay.m_Close.GetTime()) {
                quote->Last = LastPrice;
                quote->Open = Open;
                quote->High = High;
                quote->Low = Low;
                quote->Volume = Volume;
                return TRUE;
            }
            // During the session only the open is final, so only the open is filled; high, low and
            // last could still change.
            if (TradingDay.m_Open.GetTime() > 0 && quoteTime >= TradingDay.m_Open.GetTime()) {
                quote->Open = Open;
                return TRUE;
            }
        }
    }
    const int loaded = MiniChart.LoadSnapshotData(0);
    if (loaded != kSnapshotLoaded && loaded != kSnapshotUnchanged && loaded != kSnapshotShort) return FALSE;
    FillPricesFromSeries();

    IData* data = MiniChart.Data.Series;
    int n = 0;
    if (!data || FAILED(data->get_Entries(&n)) || n <= 0) return FALSE;
    LONGLONG* times = nullptr;
    // The time array is preferred, and the date array stands in when the series has none.
    if (FAILED(data->get_TimePtr(&times)) || !times) data->get_DatesPtr(&times);
    if (!times) return FALSE;
    const __time64_t newest = times[n - 1];
    // A date past the newest bar is accepted only up to the start of the bar that would follow it;
    // beyond that the series is too old to answer.
    if (*date > newest && *date > nextBarAfter(newest)) return FALSE;

    int i = n - 1;
    // Finds the last bar at or before the date.
    while (i >= 0 && times[i] > *date)
        --i;
    if (i < 0) {
        i = n - 1; // every bar lies after the date: the newest
    } else if (times[i] < *date && *priceType != 0) {
        // Between two bars, the open (type 0) keeps the earlier bar and other types take the next
        // one. With bars on days 10, 11 and 14 and a date on day 12, type 0 uses day 11 and type 1
        // uses day 14. If no next bar exists yet, there is no price.
        if (i + 1 >= n) return FALSE;
        ++i;
    }
    // Gives null when a getter fails, so a series may lack open, high, low or volume; only the
    // close is required.
    auto series = [data](HRESULT (STDMETHODCALLTYPE IData::*get)(void**)) {
        void* p = nullptr;
        return SUCCEEDED((data->*get)(&p)) ? static_cast<const float*>(p) : nullptr;
    };
    const float* close = series(&IData::get_ClosePtr);
    if (!close) return FALSE;
    quote->Last = close[i];
    if (const float* v = series(&IData::get_OpenPtr)) quote->Open = v[i];
    if (const float* v = series(&IData::get_HighPtr)) quote->High = v[i];
    if (const float* v = series(&IData::get_LowPtr)) quote->Low = v[i];
    if (const float* v = series(&IData::get_VolumePtr)) quote->Volume = static_cast<int>(v[i]);
    return TRUE;
}

BOOL CZEVAPortfolioInvestment::LoadSnapshotData()
{
    const int result = MiniChart.LoadSnapshotData(1);
    if (result != kSnapshotLoaded && result != kSnapshotUnchanged && result != kSnapshotShort) return FALSE;
    FillPricesFromSeries();
    return TRUE;
}

void CZEVAPortfolioInvestment::FillPricesFromSeries()
{
    IData* data = MiniChart.Data.Series;
    if (!data) return;
    {
        CSingleLock lock(&Lock, TRUE);
        // Prices from a real quote win: once both a quote time and a last price are set, the
        // series no longer overwrites them.
        if (QuoteTime.GetTime().GetTime() != 0 && LastPrice > 0) return;
        int n = 0;
        if (FAILED(data->get_Entries(&n)) || n <= 0) return;
        LONGLONG* times = nullptr;
        if (FAILED(data->get_TimePtr(&times)) || !times) data->get_DatesPtr(&times);
        if (!times) return;
        void *close = nullptr, *open = nullptr, *high = nullptr, *low = nullptr, *volume = nullptr;
        data->get_ClosePtr(&close);
        data->get_OpenPtr(&open);
        data->get_HighPtr(&high);
        data->get_LowPtr(&low);
        data->get_VolumePtr(&volume);
        const int last = n - 1;
        if (close) LastPrice = static_cast<const float*>(close)[last];
        if (open) Open = static_cast<const float*>(open)[last];
        if (high) High = static_cast<const float*>(high)[last];
        if (low) Low = static_cast<const float*>(low)[last];
        if (volume) Volume = static_cast<int>(static_cast<const float*>(volume)[last]);
        // The quote time only moves forward, so an older bar cannot set it back.
        if (times[last] > QuoteTime.GetTime().GetTime()) QuoteTime = CTimeEx(CTime(times[last]));
    }
    // Reached only when prices were taken from the series, and posted after the lock is released.
    // The message names the investment by handle, since it may be gone when the message is read.
    if (NotifyWnd && NotifyWnd->GetSafeHwnd())
        NotifyWnd->PostMessage(UM_SETTINGCHANGED, 12, static_cast<LPARAM>(GetHandle()));
}

void CZEVAPortfolioInvestment::UpdateRealTimeNetSignal(const TFinancialQuote* quote)
{
    if (!quote) return;
    CSingleLock lock(&Lock, TRUE);
    // Without a network the notify window is asked to make one, and this quote yields no signal.
    // The request is repeated on later calls until RealTimeNet is set.
    if (!RealTimeNet) {
        if (NotifyWnd && NotifyWnd->GetSafeHwnd())
            NotifyWnd->PostMessage(UM_CREATEREALTIMENET, static_cast<WPARAM>(GetHandle()), 0);
        return;
    }
    // SetQuote calls this before adding the quote, so these are the two quotes that came before
    // it; both need an open price.
    if (!RealTimeNetReady || QuoteCount < 2 || QuoteHistory[0].Open <= 0 || QuoteHistory[1].Open <= 0) return;
    float signal = RealTimeNet->GetOutput(*quote);
    // The sign is turned before the comparison, so the change mark refers to the stored form: an
    // output of 0.4 is compared and kept as -0.4.
    if (IndexClass == 1) signal = -signal;
    Changed[kChRealTimeNet] = signal != RealTimeNetSignal ? 1 : 0;
    RealTimeNetSignal = signal;
}

BOOL CZEVAPortfolioInvestment::SaveQuoteHistory(const CString& path)
{
    // A copy of the history is taken under the lock; the file is written without it.
    std::vector<TFinancialQuote> quotes;
    int securityType;
    CString format;
    {
        CSingleLock lock(&Lock, TRUE);
        quotes.assign(QuoteHistory, QuoteHistory + QuoteCount);
        securityType = SecurityType;
        // One format, chosen from the last price at this moment, serves every row, so the whole
        // file has uniform decimals.
        GetPriceFormat(SecurityType, Symbol, &format, LastPrice);
    }
    return WriteFileReplacing(path, [&](CFile& file) {
        WriteQuoteHistoryHeader(&file, securityType);
        for (const TFinancialQuote& q : quotes)
            WriteQuoteHistoryRow(&file, &q, securityType, format);
        return true;
    });
}

InvestmentHandle QueryOpenInvestment(CBaseProgMgr* broker)
{
    if (!broker) return 0;
    InvestmentHandle answer = 0;
    const LRESULT answered =
        broker->SendToAll(UM_MAINVIEWQUERY, kQueryPortfolioInvestment, reinterpret_cast<LPARAM>(&answer));
    if (answered == 0 || answer == 0) return 0;
    // The empty callback only tests that the handle is still live. The pin ends with the call, so
    // the caller has to go through WithInvestment again to use the investment and be ready for
    // FALSE.
    return CZEVAPortfolioInvestment::WithInvestment(answer, [](CZEVAPortfolioInvestment&) {}) ? answer : 0;
}
