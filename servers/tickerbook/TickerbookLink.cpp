// The IQFeed link of one security object: logging the shared client in and out, releasing the
// client this object made, and bringing a lost or failed link back.
//
// Every object that holds the client keeps one reference to it. The object that made the client
// (OwnsDataProvider) decides when it is let go; the others only drop their own reference, so the
// client lives on for as long as anyone still uses it.
#include <algorithm>
#include <new>

#include "foundation/system/ServerCreation.h"
#include "interfaces/IFetchlink.h"
#include "iqfeed/IQFeedData.h"
#include "platform/core/WinMessages.h"
#include "servers/tickerbook/TickerbookImp.h"

// Answers FALSE for a provider number other than kIQFeedProvider, even while the IQFeed client is
// online. Having no client also counts as not connected, so callers may use ProviderClient without
// a null check after a TRUE answer.
template <class T> BOOL TTickerbookImpT<T>::IsProviderConnected(int provider) const
{
    return provider == kIQFeedProvider && ProviderClient && !ProviderClient->IsDisconnected();
}

// Swaps the held client and keeps the count right: the new reference is taken first, and the old
// one is dropped only when the member already points at the new client. Attaching the client
// already held changes nothing, and null just lets go. OwnsDataProvider is left as it was.
template <class T> void TTickerbookImpT<T>::AttachDataProvider(CIQFeedData* client)
{
    if (client == ProviderClient) return;
    if (client) client->AddRef();
    CIQFeedData* previous = ProviderClient;
    ProviderClient = client;
    if (previous) previous->Release();
}

// Drops this object's one reference and gives up the right to decide over the client. It does not
// disconnect, so the callers here log out first.
template <class T> void TTickerbookImpT<T>::ReleaseDataProvider()
{
    AttachDataProvider(nullptr);
    OwnsDataProvider = 0;
}

template <class T> int TTickerbookImpT<T>::GetMaxSymbolsAllowed() const
{
    return IsProviderConnected(kIQFeedProvider) ? ProviderClient->GetSymbolLimit() : kOfflineSymbolLimit;
}

template <class T> void TTickerbookImpT<T>::SetDataProviderProperty(int provider)
{
    if (COMContainer.m_pData) COMContainer.m_pData->put_DataProvider(provider);
}

// Both timer helpers do nothing without a window, so a timer asked for before the window exists is
// lost, not deferred. Setting an identifier that is already running restarts its interval.
template <class T> void TTickerbookImpT<T>::SetWindowTimer(UINT_PTR timer, UINT ms)
{
    if (MsgWnd.GetSafeHwnd()) MsgWnd.SetTimer(timer, ms);
}

template <class T> void TTickerbookImpT<T>::KillWindowTimer(UINT_PTR timer)
{
    if (MsgWnd.GetSafeHwnd()) MsgWnd.KillTimer(timer);
}

// Sleeps before each look and blocks the calling thread meanwhile. With 3 looks of 100 ms the test
// runs after 100, 200 and 300 ms, then the answer is FALSE; with no looks the test is never run.
template <class T>
BOOL TTickerbookImpT<T>::WaitForClient(const std::function<bool()>& ready, int looks, int stepMs)
{
    for (int look = 0; look < looks; ++look) {
        Sleep(static_cast<DWORD>(stepMs));
        if (ready()) return TRUE;
    }
    return FALSE;
}

// Uses ProviderClient without a check: every caller here makes sure of a client first. Zero means
// success.
template <class T> int TTickerbookImpT<T>::ConnectClient()
{
    return ProviderClient->Connect(MsgWnd.GetSafeHwnd(), kIQFeedClientVersion);
}

template <class T> void TTickerbookImpT<T>::NoteConnectOutcome(BOOL success)
{
    // ProviderFailed normally holds the opposite of the last outcome, so differing values mean no
    // news. With ProviderFailed 0 and success 0 they match: the flag turns to 1 and the view is
    // told once. Both values must be plain 0 or 1 for this test to work.
    if (ProviderFailed != success) return;
    ProviderFailed = !success;
    PostToMainView(UM_STREAMINGSTATUS, 0, 0);
}

// Returns 0 when connected, already connected or asked for another provider, -1 when IQFeed is not
// configured or could not be started, 2 when no memory was left, and otherwise the code from
// ConnectClient. After such other codes the client stays attached.
template <class T> int TTickerbookImpT<T>::LoginDataProvider(int provider)
{
    if (provider != kIQFeedProvider) return 0;
    if (ProviderClient) {
        // A client that was attached earlier may still notify another window, so it is pointed at
        // this one even when it is already online.
        ProviderClient->SetNotifyWindow(MsgWnd.GetSafeHwnd());
        if (IsProviderConnected(provider)) return 0;
    } else {
        if (!CIQFeedData::IsIQFeedConfigured()) return -1;
        CIQFeedData* client = new (std::nothrow) CIQFeedData;
        if (!client) return 2;
        ProviderClient = client; // the reference it was made with
        OwnsDataProvider = 1;
        client->SetNotifyWindow(MsgWnd.GetSafeHwnd());
    }
    const int connected = ConnectClient();
    // Only this code switches the object over to web quotes, through OnProviderLost, which also
    // logs out again.
    if (connected == -1) {
        OnProviderLost(1);
        return -1;
    }
    if (connected != 0) return connected;
    SetDataProviderProperty(kIQFeedProvider);
    return 0;
}

// Returns 1 when the client is offline, or when there was nothing to log out, and 0 while it is
// still closing. Callers that get 0 set a pending flag and let OnProviderClosed go on. The client
// stays attached in both cases.
template <class T> int TTickerbookImpT<T>::LogoutDataProvider(int provider, BOOL restart)
{
    if (provider != kIQFeedProvider || !ProviderClient) return 1;
    try {
        CIQFeedData* client = ProviderClient;
        if (client->Disconnect() == 1 && !client->IsDisconnected())
            WaitForClient([client] { return client->IsDisconnected() != FALSE; }, kLogoutWaitSteps,
                          LogoutWaitStepMs);
    } catch (...) {
        // The release timer or the pending flags finish what the wait could not.
    }
    // The release is left to OnReleaseTimer, because the next line still needs ProviderClient.
    // Passing FALSE for restart keeps the client for a reconnect.
    if (OwnsDataProvider && restart) SetWindowTimer(kReleaseTimer, kReleaseTimerMs);
    return ProviderClient->IsDisconnected() ? 1 : 0;
}

// Ticks are ignored until the client has disconnected, so an owner never releases it here while it
// is still closing. Objects that do not own the client only stop the timer.
template <class T> void TTickerbookImpT<T>::OnReleaseTimer()
{
    if (!ProviderClient) {
        KillWindowTimer(kReleaseTimer);
        return;
    }
    if (!ProviderClient->IsDisconnected()) return;
    KillWindowTimer(kReleaseTimer);
    if (OwnsDataProvider) ReleaseDataProvider();
}

template <class T> void TTickerbookImpT<T>::OnReloginTimer()
{
    // Windows timers repeat, so this one is stopped first to give a single login attempt for each
    // time it is set.
    KillWindowTimer(kReloginTimer);
    LoginDataProvider(kIQFeedProvider);
}

// A result of 1 means either connected or still waiting for the old connection to close; 0 covers
// a failed connect, a missing client and a foreign provider. Without a client the failure flag is
// simply cleared and the view told.
template <class T> int TTickerbookImpT<T>::ReconnectDataProvider(int provider)
{
    if (provider != kIQFeedProvider) return 0;
    if (!ProviderClient) {
        ProviderFailed = FALSE;
        PostToMainView(UM_STREAMINGSTATUS, 0, 0);
        return 0;
    }
    if (LogoutDataProvider(kIQFeedProvider, FALSE) == 0) {
        ReconnectPending = TRUE;
        return 1;
    }
    const BOOL success = ConnectClient() == 0;
    NoteConnectOutcome(success);
    return success;
}

// Reason 1 gives up streaming and moves the symbols to web quotes; reason 2 marks the link as
// failed and tries to log in again. Other reasons do nothing.
template <class T> void TTickerbookImpT<T>::OnProviderLost(int reason)
{
    if (reason == 1) {
        // The IQFeed program could not be started: quotes come from the web from now on.
        LogoutDataProvider(kIQFeedProvider, TRUE);
        SetDataProviderProperty(0);
        if (ProgramManager) ProgramManager->SetDataProvider(0, TRUE);
        BOOL hadSymbols = FALSE;
        {
            // The lock covers only the move between the two lists. Symbols already on the web list
            // are not added twice: streaming A and B with B on the web list gives B, A.
            CSingleLock lock(&ProviderLock, TRUE);
            hadSymbols = !StreamSymbols.empty();
            for (const CString& symbol : StreamSymbols)
                if (std::find(WebQuoteSymbols.begin(), WebQuoteSymbols.end(), symbol) ==
                    WebQuoteSymbols.end())
                    WebQuoteSymbols.push_back(symbol);
            StreamSymbols.clear();
        }
        if (hadSymbols) SetWindowTimer(kWebQuoteTimer, 10);
        PostToMainView(UM_STREAMINGSTATUS, 0, 0);
    } else if (reason == 2) {
        ProviderFailed = TRUE;
        PostToMainView(UM_STREAMINGSTATUS, 0, 0);
        if (!ProviderClient) return;
        // While the client is still closing, the new login must wait for OnProviderClosed.
        // Otherwise an owner drops the client now, so that the relogin timer makes a fresh one,
        // and other objects log in again with the one they hold.
        if (LogoutDataProvider(kIQFeedProvider, FALSE) == 0) {
            ReloginPending = TRUE;
            return;
        }
        if (OwnsDataProvider) ReleaseDataProvider();
        SetWindowTimer(kReloginTimer, kReloginTimerMs);
    }
}

// Finishes what a logout had to leave open. A relogin outranks a reconnect and clears both flags,
// so one close leads to one attempt. The flags are reset before connecting, which keeps a later
// close from repeating the work.
template <class T> void TTickerbookImpT<T>::OnProviderClosed()
{
    if (ReloginPending) {
        ReloginPending = FALSE;
        ReconnectPending = FALSE;
        if (OwnsDataProvider) ReleaseDataProvider();
        LoginDataProvider(kIQFeedProvider);
    } else if (ReconnectPending) {
        ReconnectPending = FALSE;
        NoteConnectOutcome(ProviderClient && ConnectClient() == 0);
    }
}

// Fetches one quote through a Fetchlink object made just for this call. The answer is FALSE when
// the online check fails, the object cannot be created, an exception is thrown or the result is
// anything but S_OK.
template <class T>
BOOL TTickerbookImpT<T>::GetQuote(int provider, const stConnectionParams* params, TFinancialQuote* quote)
{
    TOnlineCheck check;
    check.m_bQueryOnly = 1;
    if (!WebLinks.CheckOnlineStatus(&check)) return FALSE;
    if (params) ConnectionParams = *params;
    CCoInitializer com(COINIT_APARTMENTTHREADED);
    IFetchlink* fetchlink = nullptr;
    if (FAILED(CreateServerInstance(CLSID_Fetchlink, IID_IFetchlink, reinterpret_cast<void**>(&fetchlink),
                                    "Fetchlink.dll", "\"Fetchlink\"", &com)))
        return FALSE;
    BOOL obtained = FALSE;
    try {
        stConnectionParams* proxy = RefreshConnectionParams() ? &ConnectionParams : nullptr;
        // The client is lent only while connected; otherwise Fetchlink gets null.
        fetchlink->AttachDataProviderPtr(kIQFeedProvider,
                                         IsProviderConnected(kIQFeedProvider) ? ProviderClient : nullptr);
        obtained = fetchlink->GetQuote(static_cast<SHORT>(provider), proxy, quote) == S_OK;
    } catch (...) {
        obtained = FALSE;
    }
    // Stands after the try block so that it runs on success and on failure alike, and before the
    // COM initializer goes out of scope.
    fetchlink->Release();
    return obtained;
}

// The method bodies are in a .cpp, so other sources can link only to the element types
// instantiated here. A method added above and used elsewhere needs its own line in this list.
#define TICKERBOOK_INSTANTIATE(E)                                                                            \
    template BOOL TTickerbookImpT<E>::IsProviderConnected(int provider) const;                               \
    template void TTickerbookImpT<E>::AttachDataProvider(CIQFeedData* client);                               \
    template void TTickerbookImpT<E>::ReleaseDataProvider();                                                 \
    template int TTickerbookImpT<E>::GetMaxSymbolsAllowed() const;                                           \
    template void TTickerbookImpT<E>::SetDataProviderProperty(int provider);                                 \
    template void TTickerbookImpT<E>::SetWindowTimer(UINT_PTR timer, UINT ms);                               \
    template void TTickerbookImpT<E>::KillWindowTimer(UINT_PTR timer);                                       \
    template BOOL TTickerbookImpT<E>::WaitForClient(const std::function<bool()>& ready, int looks,           \
                                                    int stepMs);                                             \
    template int TTickerbookImpT<E>::ConnectClient();                                                        \
    template void TTickerbookImpT<E>::NoteConnectOutcome(BOOL success);                                      \
    template int TTickerbookImpT<E>::LoginDataProvider(int provider);                                        \
    template int TTickerbookImpT<E>::LogoutDataProvider(int provider, BOOL restart);                         \
    template void TTickerbookImpT<E>::OnReleaseTimer();                                                      \
    template void TTickerbookImpT<E>::OnReloginTimer();                                                      \
    template int TTickerbookImpT<E>::ReconnectDataProvider(int provider);                                    \
    template void TTickerbookImpT<E>::OnProviderLost(int reason);                                            \
    template void TTickerbookImpT<E>::OnProviderClosed();                                                    \
    template BOOL TTickerbookImpT<E>::GetQuote(int provider, const stConnectionParams* params,               \
                                               TFinancialQuote* quote);
TICKERBOOK_INSTANTIATE(float)
TICKERBOOK_INSTANTIATE(double)
#undef TICKERBOOK_INSTANTIATE
