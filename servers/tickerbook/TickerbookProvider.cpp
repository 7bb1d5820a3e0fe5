// The provider side's shared state: the ring of quote records, the streaming and web-quote symbol
// lists with the level II table, and the thread that brings a broken stream back.
#include <algorithm>

#include "foundation/market/SymbolMarkets.h"
#include "foundation/market/SymbolRules.h"
#include "foundation/system/ExceptionExt.h"
#include "iqfeed/IQFeedData.h"
#include "platform/core/WinMessages.h"
#include "servers/tickerbook/TickerbookImp.h"

namespace {

constexpr int kSecurityTypeFuture = 3; // types from here on are futures and forex, not web-quoted
constexpr int kReconnectWaitStepMs = 5000;
constexpr int kReconnectLastWaitMs = 20000;

BOOL IsWebQuotable(const CString& symbol)
{
    return GetSecurityTypeFromSymbol(symbol) < kSecurityTypeFuture;
}

bool Contains(const std::vector<CString>& list, const CString& symbol)
{
    return std::find(list.begin(), list.end(), symbol) != list.end();
}

} // namespace

template <class T> TFinancialQuote* TTickerbookImpT<T>::NextQuoteRecord()
{
    // One atomic step a record: the web workers and the snapshot thread take records at once.
    for (int tries = 0; tries < kQuoteRingSize; ++tries) {
        const int slot =
            static_cast<int>(m_NextQuote.fetch_add(1, std::memory_order_relaxed) % kQuoteRingSize);
        if (QuoteStore->IsLent(slot)) continue;
        TFinancialQuote* quote = &QuotePool[slot];
        quote->Reset();
        return quote;
    }
    return nullptr;
}

template <class T>
BOOL TTickerbookImpT<T>::ChangeSymbols(const CString& symbols, std::vector<CString>* added,
                                       std::vector<CString>* removed)
{
    WebWorkers.MarkAllTasks(1);
    if (symbols.IsEmpty()) return TRUE;
    BOOL changed = FALSE;
    std::vector<CString> watch, unwatch;
    {
        CSingleLock lock(&ProviderLock, TRUE);
        // Every piece as it stands; a last one after the final comma only when not empty.
        std::vector<CString> pieces;
        int start = 0;
        for (int comma; (comma = symbols.Find(',', start)) >= 0; start = comma + 1)
            pieces.push_back(symbols.Mid(start, comma - start));
        if (start < symbols.GetLength()) pieces.push_back(symbols.Mid(start));
        for (CString& piece : pieces) {
            if (piece.Find('-') >= 0) {
                piece.Remove('-');
                const auto found = std::find(StreamSymbols.begin(), StreamSymbols.end(), piece);
                if (found == StreamSymbols.end()) continue;
                StreamSymbols.erase(found);
                changed = TRUE;
                unwatch.push_back(piece);
            } else if (!Contains(StreamSymbols, piece)) {
                StreamSymbols.push_back(piece);
                changed = TRUE;
                watch.push_back(piece);
            }
        }
    }
    // The feed follows the list while it is logged in.
    if (IsProviderConnected(kIQFeedProvider)) {
        CIQFeedDataRef client(ProviderClient);
        for (const CString& symbol : unwatch)
            client.Get()->UnwatchLevel1(symbol);
        for (const CString& symbol : watch)
            client.Get()->WatchSymbol(symbol, FALSE);
    }
    if (added) added->insert(added->end(), watch.begin(), watch.end());
    if (removed) removed->insert(removed->end(), unwatch.begin(), unwatch.end());
    if (!changed) return FALSE;
    UpdateForeignSymbols();
    // An early web poll serves the new symbols.
    SetWindowTimer(kWebQuoteTimer, kEarlyPollMs);
    return TRUE;
}

template <class T> void TTickerbookImpT<T>::UpdateForeignSymbols()
{
    CSingleLock lock(&ProviderLock, TRUE);
    HasForeignSymbols = FALSE;
    for (const CString& symbol : StreamSymbols) {
        if (GetMarketFromSymbol(symbol) == 0) continue;
        HasForeignSymbols = TRUE;
        if (IsWebQuotable(symbol) && !Contains(WebQuoteSymbols, symbol)) WebQuoteSymbols.push_back(symbol);
    }
}

template <class T> BOOL TTickerbookImpT<T>::AddWebQuoteSymbol(int index, const CString& text)
{
    CSingleLock lock(&ProviderLock, TRUE);
    const CString symbol = index >= 0 && index < static_cast<int>(StreamSymbols.size())
                               ? StreamSymbols[static_cast<size_t>(index)]
                               : text;
    if (symbol.IsEmpty() || !IsWebQuotable(symbol)) return FALSE;
    if (!Contains(WebQuoteSymbols, symbol)) WebQuoteSymbols.push_back(symbol);
    return TRUE;
}

template <class T> void TTickerbookImpT<T>::AddLevelIIEntry(const CString& symbol)
{
    if (symbol.IsEmpty()) return;
    CSingleLock lock(&ProviderLock, TRUE);
    auto entry = std::find_if(LevelIISymbols.begin(), LevelIISymbols.end(), [&](const TLevelIIEntry& e) {
        return !e.Symbol.IsEmpty() && e.Symbol.CompareNoCase(symbol) == 0;
    });
    if (entry == LevelIISymbols.end())
        entry = std::find_if(LevelIISymbols.begin(), LevelIISymbols.end(),
                             [](const TLevelIIEntry& e) { return e.Symbol.IsEmpty(); });
    if (entry == LevelIISymbols.end()) {
        const size_t used = LevelIISymbols.size();
        LevelIISymbols.resize(used + kLevelIIGrowth);
        entry = LevelIISymbols.begin() + static_cast<std::ptrdiff_t>(used);
    }
    if (entry->Symbol.IsEmpty()) entry->Symbol = symbol;
    ++entry->Count;
}

template <class T> void TTickerbookImpT<T>::RemoveLevelIIEntry(const CString& symbol)
{
    if (symbol.IsEmpty()) return;
    CSingleLock lock(&ProviderLock, TRUE);
    for (TLevelIIEntry& entry : LevelIISymbols) {
        if (entry.Symbol.IsEmpty() || entry.Symbol.CompareNoCase(symbol) != 0) continue;
        if (--entry.Count < 1) {
            entry.Symbol.Empty();
            entry.Count = 0;
        }
        return;
    }
}

template <class T> void TTickerbookImpT<T>::ClearSymbolLists()
{
    CSingleLock lock(&ProviderLock, TRUE);
    WebWorkers.MarkAllTasks(1);
    StreamSymbols.clear();
    WebQuoteSymbols.clear();
}

template <class T> int TTickerbookImpT<T>::GetWatchingSymbolsCount()
{
    CSingleLock lock(&ProviderLock, TRUE);
    return static_cast<int>(WebQuoteSymbols.size());
}

// ---- reconnecting --------------------------------------------------------------------------------

template <class T> BOOL TTickerbookImpT<T>::SleepUnlessStopping(int ms)
{
    if (ms > 0) WaitForSingleObject(m_StopEvent.m_hObject, static_cast<DWORD>(ms));
    return !Stopping;
}

template <class T> BOOL TTickerbookImpT<T>::StartReconnectThread()
{
    if (Stopping || ReconnectThreadRunning.exchange(TRUE)) return !Stopping;
    // One that ended earlier is joined before the next starts.
    JoinReconnectThread();
    m_pReconnectThread = StartJoinableThread(&TTickerbookImpT::ReconnectThread, this);
    if (!m_pReconnectThread) ReconnectThreadRunning = FALSE;
    return m_pReconnectThread != nullptr;
}

template <class T> void TTickerbookImpT<T>::JoinReconnectThread()
{
    JoinThread(m_pReconnectThread);
}

template <class T> UINT TTickerbookImpT<T>::ReconnectThread(LPVOID self)
{
    auto* imp = static_cast<TTickerbookImpT*>(self);
    InstallExceptionTranslator(kReconnectTask);
    imp->RunReconnect();
    imp->ReconnectThreadRunning = FALSE;
    return 0;
}

template <class T> void TTickerbookImpT<T>::RunReconnect()
{
    // Tries at 10, 25 and 45 seconds, then a last wait of 25 before the timer takes over.
    const int unit = ReconnectFirstWaitMs;
    const auto scaled = [unit](int ms) { return static_cast<int>(static_cast<LONGLONG>(ms) * unit / 10000); };
    if (!SleepUnlessStopping(unit)) return;
    for (int wait = 10000; wait <= kReconnectLastWaitMs;) {
        if (!ReconnectAttempt) return;
        if (Stopping) break;
        const int result = ReconnectAttempt();
        // Nothing left to reconnect.
        if (result == -1) return;
        wait += kReconnectWaitStepMs;
        if (result == 1) {
            ProviderFailed = FALSE;
            PostToMainView(UM_STREAMINGSTATUS, 0, 0);
            return;
        }
        if (result != 0) break;
        if (!SleepUnlessStopping(scaled(wait))) break;
    }
    if (!ReconnectAttempt || Stopping) return;
    LONGLONG none = 0;
    ReconnectStart.compare_exchange_strong(none, CTime::GetCurrentTime().GetTime());
    SetWindowTimer(kReconnectTimer, kReconnectTimerMs);
}

// The float object that CTickerbook creates, and the double form of the same.
#define TICKERBOOK_INSTANTIATE(E)                                                                            \
    template TFinancialQuote* TTickerbookImpT<E>::NextQuoteRecord();                                         \
    template BOOL TTickerbookImpT<E>::ChangeSymbols(const CString& symbols, std::vector<CString>* added,     \
                                                    std::vector<CString>* removed);                          \
    template void TTickerbookImpT<E>::UpdateForeignSymbols();                                                \
    template BOOL TTickerbookImpT<E>::AddWebQuoteSymbol(int index, const CString& text);                     \
    template void TTickerbookImpT<E>::AddLevelIIEntry(const CString& symbol);                                \
    template void TTickerbookImpT<E>::RemoveLevelIIEntry(const CString& symbol);                             \
    template void TTickerbookImpT<E>::ClearSymbolLists();                                                    \
    template int TTickerbookImpT<E>::GetWatchingSymbolsCount();                                              \
    template BOOL TTickerbookImpT<E>::SleepUnlessStopping(int ms);                                           \
    template BOOL TTickerbookImpT<E>::StartReconnectThread();                                                \
    template void TTickerbookImpT<E>::JoinReconnectThread();                                                 \
    template UINT TTickerbookImpT<E>::ReconnectThread(LPVOID self);                                          \
    template void TTickerbookImpT<E>::RunReconnect();
TICKERBOOK_INSTANTIATE(float)
TICKERBOOK_INSTANTIATE(double)
#undef TICKERBOOK_INSTANTIATE
