// The hidden window's handlers: the IQFeed client's status codes and the items it lends, symbols
// the service does not know, the queue-view request, and the application's close.
#include <algorithm>
#include <atomic>
#include <memory>

#include "foundation/market/NewsArticle.h"
#include "foundation/market/TLevelIIQuote.h"
#include "foundation/net/SupportAddress.h"
#include "foundation/programs/BaseProgMgr.h"
#include "foundation/system/MessageBoxAsync.h"
#include "iqfeed/IQFeedData.h"
#include "platform/core/Clock.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/Messages.h"
#include "platform/core/WinMessages.h"
#include "servers/tickerbook/TickerbookImp.h"

namespace {

constexpr LPCSTR kMsgWndName = "CSecuritysMsgWnd";
constexpr LPCSTR kAccountInUseText =
    "Another program has logged into your IQFeed account\nfrom another computer or from another instance of "
    "ZEVA.\n\nLogging out of IQFeed and reverting to Yahoo Finance quotes.\nTo re-establish your connection "
    "with IQFeed close\nand restart ZEVA.\n\nContact customer support at %s\nif you are in need of further "
    "assistance.";
constexpr LONGLONG kReconnectFailureGapSeconds = 30;
// The close answers this while the client stays logged in.
constexpr LRESULT kStillLoggedIn = 0x8004020B;
constexpr int kClosingLooks = 6;

// When the service last said it could not reconnect, for every security object of the server.
std::atomic<LONGLONG> g_lastReconnectFailure{0};

// A copy of a symbol text for the main view, owned by the message that carries it.
class CSymbolCopy : public QxMessagePayload {
public:
    explicit CSymbolCopy(const CString& symbol) : m_symbol(symbol) {}
    LPARAM Param() const override { return reinterpret_cast<LPARAM>(&m_symbol); }

private:
    CString m_symbol;
};

} // namespace

template <class T> void TTickerbookImpT<T>::OnProviderStatus(const void* item, int code)
{
    if (Stopping) return;
    ProviderStatus = code;
    CIQFeedDataRef client(ProviderClient);
    const auto retryIn30Seconds = [this] {
        ReconnectStart = QxNow();
        SetWindowTimer(kReconnectTimer, kStatusRetryMs);
    };
    switch (code) {
    case 0:
        if (client.Get()) RealTimeState = client.Get()->GetRealTimeFlag();
        PostToMainView(UM_STREAMINGSTATUS, 0, 0);
        break;
    case 1: {
        if (!client.Get()) {
            RealTimeState = -1;
            PostToMainView(UM_STREAMINGSTATUS, 0, 0);
            break;
        }
        RealTimeState = client.Get()->GetRealTimeFlag();
        std::vector<CString> symbols;
        {
            CSingleLock lock(&ProviderLock, TRUE);
            if (StreamSymbols.empty() && !WebQuoteSymbols.empty()) StreamSymbols.swap(WebQuoteSymbols);
            symbols = StreamSymbols;
        }
        for (const CString& symbol : symbols)
            client.Get()->WatchSymbol(symbol, TRUE);
        RestoreLevelII();
        PostToMainView(UM_STREAMINGSTATUS, 0, 0);
        break;
    }
    case 2:
    case 4: RealTimeState = -1; break;
    case 3:
        LogoutDataProvider(kIQFeedProvider, TRUE);
        if (!AccountInUseShown) {
            AccountInUseShown = TRUE;
            CString text;
            const CString contact = SupportEmail.IsEmpty() ? GetSupportContact() : SupportEmail;
            text.Format(kAccountInUseText, contact.GetString());
            ShowMessageBoxAsync(ProgramManager, text, 0, MB_OK, kMessageBoxTask);
        }
        RealTimeState = -1;
        break;
    case 5:
        RealTimeState = -1;
        ProviderFailed = TRUE;
        PostToMainView(UM_STREAMINGSTATUS, 0, 0);
        break;
    case 6: {
        BOOL feedHasWork = FALSE;
        {
            CSingleLock lock(&ProviderLock, TRUE);
            feedHasWork = StreamSymbols.size() > WebQuoteSymbols.size();
        }
        if (!feedHasWork) break;
        const LONGLONG now = QxNow();
        const LONGLONG previous = g_lastReconnectFailure.exchange(now);
        const BOOL due = previous == 0 || now - previous >= kReconnectFailureGapSeconds;
        if (due && !ProviderFailed && ReconnectDataProvider(kIQFeedProvider)) break;
        RealTimeState = -1;
        break;
    }
    case 7:
        if (client.Get()) client.Get()->UnwatchAllAndLevelII();
        ProviderFailed = TRUE;
        RealTimeState = -1;
        PostToMainView(UM_STREAMINGSTATUS, 0, 0);
        retryIn30Seconds();
        break;
    case 8:
        if (ReconnectDataProvider(kIQFeedProvider) == 1) break;
        RealTimeState = -1;
        retryIn30Seconds();
        break;
    case 9: OnSymbolNotStreamed(static_cast<const CString*>(item)); break;
    case 10:
    case 12:
        if (ProviderFailed) {
            ProviderFailed = FALSE;
            PostToMainView(UM_STREAMINGSTATUS, 0, 0);
        }
        if (item) {
            const TFinancialQuote& quote = *static_cast<const TFinancialQuote*>(item);
            if (quote.QuoteSource != 1) RealTimeState = quote.QuoteStatusA;
            QueueCopy(Level1Queue, quote);
        }
        break;
    case 11:
        if (item) QueueCopy(Level2Queue, *static_cast<const TLevelIIQuote*>(item));
        break;
    case 13:
        if (item) QueueCopy(NewsQueue, *static_cast<const CNewsArticle*>(item));
        break;
    default:
        ProviderFailed = TRUE;
        PostToMainView(UM_STREAMINGSTATUS, 0, 0);
        break;
    }
}

// The text belongs to the message that carried it; it is read here, never freed.
template <class T> void TTickerbookImpT<T>::OnSymbolNotStreamed(const CString* symbol)
{
    if (!symbol) return;
    CSingleLock lock(&ProviderLock, TRUE);
    const auto found = std::find(StreamSymbols.begin(), StreamSymbols.end(), *symbol);
    if (found != StreamSymbols.end()) StreamSymbols.erase(found);
    AddWebQuoteSymbol(-1, *symbol);
}

template <class T> void TTickerbookImpT<T>::RestoreLevelII()
{
    if (!IsProviderConnected(kIQFeedProvider)) return;
    CIQFeedDataRef client(ProviderClient);
    std::vector<TLevelIIWatch> mine;
    {
        CSingleLock lock(&ProviderLock, TRUE);
        for (const TLevelIIEntry& entry : LevelIISymbols)
            if (!entry.Symbol.IsEmpty()) mine.push_back(TLevelIIWatch{entry.Symbol, entry.Count});
    }
    if (static_cast<int>(mine.size()) == client.Get()->CountLevel2Watches())
        client.Get()->RewatchLevel2();
    else
        client.Get()->SetLevelIISymbols(mine.data(), static_cast<int>(mine.size()), TRUE);
}

template <class T> void TTickerbookImpT<T>::ForwardQueueViewRequest(const CString* symbol)
{
    const HWND view = MainViewWindow();
    if (!view) return;
    // The client's text goes with its own message: the main view gets a copy of its own.
    if (symbol)
        QxPostMessageWithPayloadInWParam(view, UM_QUEUEVIEWREQUEST, std::make_unique<CSymbolCopy>(*symbol),
                                         0);
    else
        ::PostMessage(view, UM_QUEUEVIEWREQUEST, 0, 0);
}

template <class T> void TTickerbookImpT<T>::BeginStopping()
{
    Stopping = TRUE;
    m_StopEvent.SetEvent();
    KillWindowTimer(kWebQuoteTimer);
    KillWindowTimer(kReconnectTimer);
    WebWorkers.SetStop(TRUE);
    WebWorkers.MarkAllTasks(1);
}

template <class T> LRESULT TTickerbookImpT<T>::OnAppClosing()
{
    BeginStopping();
    DeactivateQueues();
    if (OwnsDataProvider && ProviderClient) {
        CIQFeedDataRef client(ProviderClient);
        CIQFeedData& feed = *client.Get();
        if (!feed.IsDisconnected()) {
            LogoutDataProvider(kIQFeedProvider, FALSE);
            if (!feed.IsDisconnected()) return kStillLoggedIn;
        }
        feed.StopAutoReconnect();
        const auto socketsClosed = [&feed] {
            for (CIQFeedConnection* c : {&feed.Admin(), &feed.Level1(), &feed.Level2(), &feed.Lookup()})
                if (c->m_connectFlag.load() == 1) return false;
            return true;
        };
        if (WaitForClient(socketsClosed, 1 + kClosingLooks, ClosingWaitStepMs)) {
            feed.GetLookup().StopRequests();
            WaitForClient([&feed] { return feed.IsDisconnected() != FALSE; }, 1 + kClosingLooks,
                          2 * ClosingWaitStepMs);
        }
    }
    if (ProgramManager) ProgramManager->UnregisterWindow(&MsgWnd, kMsgWndName);
    return 0;
}

template <class T> void TTickerbookImpT<T>::OnWindowDestroy()
{
    BeginStopping();
    if (OwnsDataProvider && ProviderClient) LogoutDataProvider(kIQFeedProvider, FALSE);
    // Nothing the object started outlives its window. The quote records stay with the main view
    // for as long as it holds one.
    StopPostingThreads();
    JoinReconnectThread();
    JoinWebWorkers();
    JoinSnapshotThread();
}

#define TICKERBOOK_INSTANTIATE(E)                                                                            \
    template void TTickerbookImpT<E>::OnProviderStatus(const void* item, int code);                          \
    template void TTickerbookImpT<E>::OnSymbolNotStreamed(const CString* symbol);                            \
    template void TTickerbookImpT<E>::RestoreLevelII();                                                      \
    template void TTickerbookImpT<E>::ForwardQueueViewRequest(const CString* symbol);                        \
    template void TTickerbookImpT<E>::BeginStopping();                                                       \
    template LRESULT TTickerbookImpT<E>::OnAppClosing();                                                     \
    template void TTickerbookImpT<E>::OnWindowDestroy();
TICKERBOOK_INSTANTIATE(float)
TICKERBOOK_INSTANTIATE(double)
#undef TICKERBOOK_INSTANTIATE
