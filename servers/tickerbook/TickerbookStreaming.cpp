// Streaming: the symbol list the main program hands over, which of its symbols IQFeed serves, the
// streaming status, the hidden window's life, and bringing a broken stream back for up to an hour.
#include <algorithm>

#include "foundation/programs/BaseProgMgr.h"
#include "iqfeed/IQFeedData.h"
#include "platform/core/Clock.h"
#include "platform/core/WinMessages.h"
#include "servers/tickerbook/TickerbookImp.h"

namespace {

constexpr LPCSTR kMsgWndName = "CSecuritysMsgWnd";
constexpr int kLookAtFiveMinutes = 5;

// Of the provider states, these three make ChangeStreamingSymbols start the snapshot thread even
// when the stream timer is not active.
BOOL IsSnapshotStatus(int status)
{
    return status == 4 || status == 5 || status == 6;
}

} // namespace

// Takes over a symbol list, or with an empty string carries on with the present one, which is how
// StartStreaming restarts a stream. The proxy settings are kept in members so that such a restart
// can pass them in again.
template <class T>
BOOL TTickerbookImpT<T>::StreamData(int provider, const CString& symbols, BOOL useProxy, int proxyPort,
                                    const CString& proxyServer)
{
    for (TNotificationQueue* queue : {&Level1Queue, &Level2Queue, &NewsQueue})
        StartPostingThread(*queue);
    if (!symbols.IsEmpty()) {
        BOOL had = FALSE;
        {
            CSingleLock lock(&ProviderLock, TRUE);
            had = !StreamSymbols.empty();
        }
        // The old list goes before ChangeSymbols sees the new one. An empty string skips this,
        // because a restart must not lose the symbols it is to bring back.
        if (had) {
            ClearSymbolLists();
            if (ProviderClient) ProviderClient->UnwatchAll();
        }
    }
    StreamProxyUse = useProxy;
    StreamProxyPort = proxyPort;
    StreamProxyServer = proxyServer;
    // When ChangeSymbols returns FALSE, a call with symbols still answers TRUE, but a restart with
    // the empty string answers FALSE, which StartStreaming takes as a failed stream.
    if (!ChangeSymbols(symbols)) return !symbols.IsEmpty();
    BOOL feedHasWork = FALSE;
    {
        CSingleLock lock(&ProviderLock, TRUE);
        // Only the sizes are compared, not the contents: 5 streaming symbols against 3 web quote
        // symbols leave work for the feed, 5 against 5 leave none.
        feedHasWork = WebQuoteSymbols.size() < StreamSymbols.size();
    }
    if (feedHasWork) {
        if (IsProviderConnected(provider)) {
            KillWindowTimer(kReconnectTimer);
            PostToMainView(UM_STREAMINGSTATUS, 0, 0);
        }
    } else if (ProviderClient) {
        ProviderClient->UnwatchAllAndLevelII();
    }
    return TRUE;
}

template <class T> BOOL TTickerbookImpT<T>::ChangeStreamingSymbols(int provider, const CString& symbols)
{
    // With the feed down, the connection test further on asks about provider 0 instead. The
    // replacement is made once, before the symbols change.
    if (provider == kIQFeedProvider && !IsProviderConnected(kIQFeedProvider)) provider = 0;
    if (!ChangeSymbols(symbols)) return FALSE;
    BOOL any = FALSE;
    {
        CSingleLock lock(&ProviderLock, TRUE);
        any = !StreamSymbols.empty() || !WebQuoteSymbols.empty();
    }
    if (IsProviderConnected(provider) && any) {
        if (provider == kIQFeedProvider) PostToMainView(UM_STREAMINGSTATUS, 0, 0);
        return TRUE;
    }
    // Reached when the provider is not connected or no symbols are left: quotes are then polled
    // from the web, with the snapshot thread as an addition in the states tested next.
    PollWebQuotes();
    if (StreamTimerActive || IsSnapshotStatus(ProviderStatus)) StartSnapshotThread();
    return TRUE;
}

// Unwatching and clearing happen under one hold of ProviderLock, so another thread taking that
// lock cannot find the one done without the other. The queues are deactivated after the lock is
// let go.
template <class T> void TTickerbookImpT<T>::StopStreaming(int provider)
{
    {
        CSingleLock lock(&ProviderLock, TRUE);
        if ((provider == kIQFeedProvider || provider == 4) && ProviderClient)
            ProviderClient->UnwatchAllAndLevelII();
        ClearSymbolLists();
    }
    DeactivateQueues();
}

// Empties the lists but, unlike StopStreaming, leaves the queues active and calls UnwatchAll
// instead of UnwatchAllAndLevelII.
template <class T> void TTickerbookImpT<T>::ClearStreamingSymbols(int provider)
{
    CSingleLock lock(&ProviderLock, TRUE);
    if (provider == kIQFeedProvider && ProviderClient) ProviderClient->UnwatchAll();
    ClearSymbolLists();
}

// More than a query: asking about a connected IQFeed whose level 1 is idle also starts the stream
// if the feed has work. The status returned is the one found before that start. A set
// ProviderFailed prevents the start, so repeated asking does not retry a failed stream.
template <class T> int TTickerbookImpT<T>::GetStreamingStatus(int provider)
{
    int status = kStreamingNotLoggedIn;
    if (IsProviderConnected(provider)) {
        if (ProviderFailed) {
            status = kStreamingFailed;
        } else {
            status = ProviderClient->GetStreamState();
            if (status == kStreamingUp) return status;
        }
    }
    if (provider == kIQFeedProvider && IsProviderConnected(kIQFeedProvider) &&
        !ProviderClient->IsLevel1Active() && !ProviderFailed) {
        BOOL feedHasWork = FALSE;
        {
            CSingleLock lock(&ProviderLock, TRUE);
            feedHasWork = StreamSymbols.size() > WebQuoteSymbols.size();
        }
        // ProviderLock is already free here; StartStreaming leads to StreamData, which takes it
        // itself.
        if (feedHasWork) StartStreaming(kIQFeedProvider, 0);
    }
    return status;
}

// Returns kStreamingUp when level 1 is active or StreamData succeeded, 1 when the reconnect thread
// has been asked to take over, and 0 when nothing was tried or the wait was cut short by stopping.
// ReconnectTimerStep depends on these answers.
template <class T> int TTickerbookImpT<T>::StartStreaming(int provider, int delayMs)
{
    if (!ProviderClient || ReconnectThreadRunning) return 0;
    BOOL ok = IsProviderConnected(kIQFeedProvider) ? TRUE : ReconnectDataProvider(kIQFeedProvider);
    if (ok) {
        if (ProviderClient && ProviderClient->IsLevel1Active()) return kStreamingUp;
        if (delayMs > 0 && !SleepUnlessStopping(delayMs)) return 0;
        ok = StreamData(provider, CString(), StreamProxyUse, StreamProxyPort, StreamProxyServer);
        ProviderFailed = !ok;
        if (ok) return kStreamingUp;
    }
    StartReconnectThread();
    return 1;
}

// Decides from its arguments alone and changes nothing. Success is tested first, so a stream that
// comes up in the last minute still counts; an answer of 0 gives up at whatever minute. Minute 10
// polls and waits, minute 12 only waits, and minute 0 is excluded because 0 % 5 is 0 too.
template <class T> int TTickerbookImpT<T>::ReconnectTimerStep(int started, LONGLONG minutes)
{
    if (started == kStreamingUp) return kReconnectDone;
    if (minutes >= kReconnectLimitMinutes || started == 0) return kReconnectGiveUp;
    // Quotes keep coming from the web every five minutes meanwhile.
    return minutes > 0 && minutes % kLookAtFiveMinutes == 0 ? kReconnectPollAndWait : kReconnectWait;
}

template <class T> void TTickerbookImpT<T>::OnReconnectTimer()
{
    BOOL feedHasWork = FALSE;
    {
        CSingleLock lock(&ProviderLock, TRUE);
        feedHasWork = StreamSymbols.size() > WebQuoteSymbols.size();
    }
    if (!feedHasWork) {
        KillWindowTimer(kReconnectTimer);
        return;
    }
    const int started = StartStreaming(kIQFeedProvider, 0);
    // ReconnectStart must hold the starting time in seconds before the timer runs: left at 0, the
    // difference would be far beyond the limit. The division drops part minutes, so 299 seconds
    // count as 4.
    switch (ReconnectTimerStep(started, (QxNow() - ReconnectStart.load()) / 60)) {
    case kReconnectDone:
        ProviderFailed = FALSE;
        ReconnectStart = 0;
        KillWindowTimer(kReconnectTimer);
        PostToMainView(UM_STREAMINGSTATUS, 0, 0);
        break;
    case kReconnectPollAndWait: PollWebQuotes(); break;
    case kReconnectWait: break;
    // Giving up logs out and clears the failure mark and the start time, so a later attempt begins
    // afresh. The main view is told last, when the state it may ask for is settled.
    default:
        KillWindowTimer(kReconnectTimer);
        LogoutDataProvider(kIQFeedProvider, FALSE);
        ProviderFailed = FALSE;
        ReconnectStart = 0;
        PostToMainView(UM_STREAMINGSTATUS, 0, 0);
        break;
    }
}

// The window is a message window of the calling thread: the client's notices and the timers run
// there. One made already (the program manager's registration needs it) is kept.
template <class T> HRESULT TTickerbookImpT<T>::InitializeStreamingWnd(HWND* parent)
{
    ParentWnd = parent ? *parent : nullptr;
    if (!MsgWnd.GetSafeHwnd()) {
        const BOOL made =
            ParentWnd && IsWindow(ParentWnd)
                ? MsgWnd.CreateEx(0, nullptr, kMsgWndName, WS_CHILD, 0, 0, 0, 0, ParentWnd, nullptr)
                : MsgWnd.CreateMessageWindow(kMsgWndName);
        // Covers a child window that could not be made: the message window is tried before giving
        // up. S_FALSE passes the SUCCEEDED test, so callers have to compare with S_OK.
        if (!made && !MsgWnd.CreateMessageWindow(kMsgWndName)) return S_FALSE;
        if (ProgramManager) ProgramManager->RegisterWindow(&MsgWnd, kMsgWndName);
    }
    // Done for a kept window as well, so a client that came into being after the window still
    // learns its handle.
    if (ProviderClient) ProviderClient->SetNotifyWindow(MsgWnd.GetSafeHwnd());
    ScheduleQuoteTimers();
    return S_OK;
}

// Having no window counts as success, so a second call does no harm.
template <class T> HRESULT TTickerbookImpT<T>::DestroyStreamingWnd()
{
    if (!MsgWnd.GetSafeHwnd()) return S_OK;
    return MsgWnd.DestroyWindow() ? S_OK : S_FALSE;
}

// The members are defined in this source file, so one that other files call must be listed here
// for both element types or the program will not link.
#define TICKERBOOK_INSTANTIATE(E)                                                                            \
    template BOOL TTickerbookImpT<E>::StreamData(int provider, const CString& symbols, BOOL useProxy,        \
                                                 int proxyPort, const CString& proxyServer);                 \
    template BOOL TTickerbookImpT<E>::ChangeStreamingSymbols(int provider, const CString& symbols);          \
    template void TTickerbookImpT<E>::StopStreaming(int provider);                                           \
    template void TTickerbookImpT<E>::ClearStreamingSymbols(int provider);                                   \
    template int TTickerbookImpT<E>::GetStreamingStatus(int provider);                                       \
    template int TTickerbookImpT<E>::StartStreaming(int provider, int delayMs);                              \
    template int TTickerbookImpT<E>::ReconnectTimerStep(int started, LONGLONG minutes);                      \
    template void TTickerbookImpT<E>::OnReconnectTimer();                                                    \
    template HRESULT TTickerbookImpT<E>::InitializeStreamingWnd(HWND* parent);                               \
    template HRESULT TTickerbookImpT<E>::DestroyStreamingWnd();
TICKERBOOK_INSTANTIATE(float)
TICKERBOOK_INSTANTIATE(double)
#undef TICKERBOOK_INSTANTIATE
