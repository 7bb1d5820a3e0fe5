// CIQFeedWorkRequest: one request of the lookup connection, placed in a slot by the code that
// wants the data and completed by the client. A history request's reply becomes a price file
// (or a text); a snapshot request is filled from the level 1 stream.
//
// The flags by role: waiting (the placing code waits for the request), busy (a completion is
// under way), done. A request is in use unless it is done and neither waiting nor busy, so no
// slot is reused before the waiter has read its result.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/market/TFinancialQuote.h"
#include "platform/core/Exception.h"
#include "platform/core/String.h"
#include "platform/core/Time.h"

class CFile;
class CIQFeedLookup;

class QX_EXPORT CIQFeedWorkRequest {
public:
    // A reply that grows beyond this is no price file the client writes.
    static constexpr size_t kMaxReplyBytes = size_t(64) << 20;

    CIQFeedWorkRequest() = default;
    // A request still in use completes with 0 first.
    ~CIQFeedWorkRequest();
    CIQFeedWorkRequest(const CIQFeedWorkRequest&) = delete;
    CIQFeedWorkRequest& operator=(const CIQFeedWorkRequest&) = delete;

    // ---- the record, filled by the placing code before the request goes out ----
    int m_nSlot = -1;
    UINT m_nRequestNumber = 0;
    CString m_strRequestId; // "%u" of the number: the first field of every reply line
    CString m_strPath;      // empty: the reply is handed over as text
    CString m_strSymbol;
    LONGLONG m_tBegin = 0;
    LONGLONG m_tEnd = 0;      // 0: up to now
    int m_nInterval = 0;      // minutes: 0 daily kinds, below 0 ticks, above 0 intraday bars
    int m_nMaxDataPoints = 0; // 0 or less: worked out when the line is built
    int m_nPeriod = 0;
    int m_nKind = -1; // the request kind the line is built for
    int m_nSmallestDecimals = 0;
    int m_bPad = 1;                  // intraday files get filler bars for missing intervals
    CString* m_pTextReply = nullptr; // where a text reply goes (it must be empty)
    TFinancialQuote* m_pSnapshot = nullptr;
    LONGLONG m_tWaitStart = 0;
    LONGLONG m_tWaitEnd = 0;
    CIQFeedLookup* m_pLookup = nullptr;

    // ---- state ----
    std::atomic<int> m_nResult{0};
    std::atomic<int> m_bDataArrived{0};
    std::atomic<int> m_bWaiting{0};
    std::atomic<int> m_bBusy{0};
    std::atomic<int> m_bDone{1};

    BOOL IsInUse() const { return !m_bDone.load() || m_bWaiting.load() || m_bBusy.load(); }
    // The request line of this preparation for the kind, once: empty when the request is done,
    // its line went out already or the kind is another's (a start message that outlived its
    // request, whose slot was taken again).
    template <class Build> std::string TakeLine(int kind, Build&& build)
    {
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        if (m_bDone.load() || m_bSent || kind != m_nKind) return {};
        m_bSent = true;
        return build(*this);
    }
    // Clears the record for a new request (the slot and the lookup stay) and marks it waiting.
    void Prepare(UINT requestNumber);

    // ---- the completion contract ----
    // Arms the event for a new wait.
    void ResetRequestEvent();
    // Stores the result, sets the event, clears busy and sets done.
    void SignalRequestDone(int result);
    // Waits for the event up to the given milliseconds; TRUE when it was set (and takes it).
    BOOL WaitEvent(int milliseconds);
    // A reply line as received (without its line feed). Ignored once done or busy; the end
    // marker completes the request.
    void AppendReply(std::string_view line);
    // Turns the reply into the file or text; only once.
    void CompleteRequest();
    // The placing code gives up: unless a completion ended it first (one under way is waited
    // for), the request ends with 0 and later lines are ignored. Answers the result.
    int TimeOut();
    // Completes a request in use with 0 at once (a lost connection, a stop).
    void Abandon();
    // Snapshot halves: the request completes with the AND of both once both have arrived.
    void SetQuotePart(int result);
    void SetFundamentalPart(int result);
    // Fills the snapshot target of a request in use for the symbol and sets the part (quote or
    // fundamental) with fill's result, all under the request's lock; FALSE when the request is
    // done, busy or another's by now.
    template <class Fill> BOOL ServeSnapshot(const CString& symbol, BOOL quotePart, Fill&& fill)
    {
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        if (m_bDone.load() || m_bBusy.load() || !m_pSnapshot || m_strSymbol != symbol) return FALSE;
        const int result = fill(*m_pSnapshot);
        if (quotePart)
            SetQuotePart(result);
        else
            SetFundamentalPart(result);
        return TRUE;
    }
    // AppendReply for the request of that number only (the slot may have been reused since).
    void AppendReplyFor(UINT requestNumber, std::string_view line)
    {
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        if (m_nRequestNumber == requestNumber) AppendReply(line);
    }

    // ---- the price-file writers: 1 when every line was written, 0 for an aborted file ----
    int WriteDailyFile(const std::vector<std::string>& lines, CFile* file, CTimeSpan marketOffset);
    int WriteIntradayFile(const std::vector<std::string>& lines, CFile* file, CTimeSpan marketOffset);
    int WriteTickFile(const std::vector<std::string>& lines, CFile* file, CTimeSpan marketOffset);

    // Reply lines collected so far (tests and the text reply).
    std::vector<std::string> GetReplyLines() const;

private:
    void SignalLocked(int result);
    void SetPartLocked(int& done, int& result, int value, int otherDone, int otherResult);
    // The reply written as the price file of the path: 1 written, 0 refused or failed. The old
    // file stays as it was unless a whole new one replaces it.
    int WriteReplyFile();
    int WriteByInterval(CFile* file, CTimeSpan marketOffset);
    CTimeSpan MarketOffset() const;

    mutable std::recursive_mutex m_lock;
    std::vector<std::string> m_reply;
    bool m_bSent = false;
    size_t m_replyBytes = 0;
    BOOL m_bOverflow = FALSE;
    int m_bQuotePartDone = 0, m_nQuotePartResult = 0;
    int m_bFundamentalPartDone = 0, m_nFundamentalPartResult = 0;

    // The request's own auto-reset event.
    std::mutex m_eventLock;
    std::condition_variable m_eventChanged;
    bool m_bSignaled = false;
};

// The number format of a price file: "%0.<d>f" with d the larger of the request's smallest
// number of decimals and 2, or 5 (6 for forex) when the first reply line's field 3 is below 1,
// the symbol is longer than 4 characters or names a future.
CString MakePriceFileFormat(const CString& symbol, int securityType, double firstField3,
                            int smallestDecimals);
// Completes a bar's open, high and low from its close and the previous close.
void FillMissingPrices(TFinancialQuote& quote, float previousClose);
// The header lines of daily price files by security type.
void WriteDailyHeader(CFile* file, int securityType);
void WriteDailyRow(CFile* file, const TFinancialQuote* quote, int securityType, const CString& numberFormat);
