/*
 * Turns the text lines of four feed connections into quote, fundamental, depth and news records,
 * posts them to a window by address, and keeps connections and watches going. Each connection has
 * a worker that parses its lines, while connecting, timers and shutdown are driven by messages to
 * WindowProc. Records live in shared rings: a worker fills one and lends it with the posted
 * message, and a later message returns a batch. Watched symbols sit in two tables under separate
 * recursive locks, so they can be sent again. Stopping must release the rings before it joins the
 * workers.
 */
#include "iqfeed/IQFeedData.h"

#include <algorithm>

#include "foundation/time/MarketCalendar.h"
#include "foundation/time/MarketTimeFrame.h"
#include "iqfeed/IQFeedSocket.h"
#include "iqfeed/IQFeedUIThread.h"
#include "platform/core/Clock.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/Messages.h"

using namespace iqfeed;

namespace {

constexpr int kAdminRing = 200;
constexpr int kLevel1Ring = 2000;
constexpr int kLevel2Ring = 1000;
constexpr int kLookupRing = 20000;
constexpr int kThreadStartFailed = 17;
constexpr const char* kNotInstalled =
    "IQFeed appears to either not be installed\nor installed incorrectly. Please reinstall\nthen try again.";
constexpr const char* kUnwatchAll = "S,UNWATCH ALL\n";
constexpr const char* kNewsOn = "S,NEWSON\n";
constexpr const char* kRequestFieldNames = "S,REQUEST ALL UPDATE FIELDNAMES\n";

// Notification kinds of UM_LEVEL1QUOTE.
enum eNotifyKind {
    // The kind travels in lParam and decides what wParam holds: a record address for 10 to 13, a
    // symbol text for 9, and zero for the others.
    kNotifyServerConnected = 0,
    kNotifyRewatched = 1,
    kNotifyReconnectFailed = 6,
    kNotifyServerDisconnected = 7,
    kNotifySymbolNotFound = 9,
    kNotifyQuote = 10,
    kNotifyDepth = 11,
    kNotifyFundamentals = 12,
    kNotifyNews = 13,
};

// Owned by a follow-up message posted behind lent records: the receiver's queue dispatches it
// after the records' own messages, so by the time it is deleted their handlers have returned. A
// dropped message (the window destroyed) deletes it too.
template <class Ring> class CLoanReturn : public QxMessagePayload {
public:
    CLoanReturn(std::shared_ptr<Ring> ring, std::vector<int> indexes)
        : m_ring(std::move(ring)), m_indexes(std::move(indexes))
    {}
    ~CLoanReturn() override
    {
        for (int index : m_indexes)
            m_ring->Release(index);
    }

private:
    // The ring outlives the client while its records are out.
    std::shared_ptr<Ring> m_ring;
    std::vector<int> m_indexes;
};

// One follow-up message returns this many records at once.
constexpr size_t kLoanBatch = 64;

// A symbol text a posted message carries in wParam.
class CSymbolPayload : public QxMessagePayload {
public:
    // The text has its own allocation, whose address travels in wParam. It is valid only while the
    // payload lives, so a receiver that needs it longer must copy it.
    explicit CSymbolPayload(const CString& symbol) : m_symbol(new CString[1]) { m_symbol[0] = symbol; }
    WPARAM Text() const { return reinterpret_cast<WPARAM>(m_symbol.get()); }

private:
    std::unique_ptr<CString[]> m_symbol;
};

// On FALSE the loan is still owned by the parameter and is deleted on return, so the caller has
// nothing to undo.
BOOL PostWithLoan(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                  std::unique_ptr<QxMessagePayload> loan)
{
    if (!window || !IsWindow(window) || !PostMessage(window, message, wParam, lParam)) return FALSE;
    // Posted second, so the payload is deleted only after the receiver has handled the message
    // that points into it.
    QxPostMessageWithPayload(window, WM_NULL, 0, std::move(loan));
    return TRUE;
}

} // namespace

CIQFeedData::CIQFeedData()
    : m_admin(kIQFeedAdmin, kAdminRing, "IQFeed (Admin Data Handler)", "AdminPort", "9300"),
      m_level1(kIQFeedLevel1, kLevel1Ring, "IQFeed (Level I Data Handler)", "Level1Port", "5009"),
      m_level2(kIQFeedLevel2, kLevel2Ring, "IQFeed (Level II Data Handler)", "Level2Port", "9200"),
      m_lookup(kIQFeedLookup, kLookupRing, "IQFeed (Lookup Data Handler)", "LookupPort", "-1"),
      m_requests(std::make_unique<CIQFeedLookup>(*this, m_lookup))
{
    for (int i = 0; i < kQuoteRing; ++i)
        ResetStreamQuote((*m_quotes)[i]);
}

CIQFeedData::~CIQFeedData()
{
    // Set first, so that an OnDisconnect running on the window's thread from here on does not post
    // another shutdown message.
    m_closing = TRUE;
    StopWorkers();
    std::unique_ptr<CIQFeedUIThread> thread;
    {
        // The thread is only moved out under the lock and is destroyed after it. OnShutdown takes
        // the same lock on the window's thread, so waiting for that thread with the lock held
        // could block both.
        std::lock_guard<std::mutex> hold(m_threadLock);
        thread = std::move(m_thread);
    }
    // The thread closes the sockets and destroys the window on its way out.
    thread.reset();
    if (m_hWnd && !IsWindow(m_hWnd)) m_hWnd = nullptr;
    m_requests->StopRequests();
}

ULONG CIQFeedData::AddRef()
{
    return ++m_refs;
}

ULONG CIQFeedData::Release()
{
    // The new count is kept in a local because m_refs is gone once the object has been deleted.
    const ULONG left = --m_refs;
    if (left == 0) delete this;
    return left;
}

int CIQFeedData::IsIQFeedConfigured()
{
    // These temporary connections serve only to read the ports; no worker starts. With nothing
    // stored, level 1 and level 2 fall back to 5009 and 9200, but lookup falls back to "-1", so
    // the result is 0.
    CIQFeedConnection level1(kIQFeedLevel1, 2, "", "Level1Port", "5009");
    CIQFeedConnection level2(kIQFeedLevel2, 2, "", "Level2Port", "9200");
    CIQFeedConnection lookup(kIQFeedLookup, 2, "", "LookupPort", "-1");
    return level1.ReadPort() >= 0 && level2.ReadPort() >= 0 && lookup.ReadPort() >= 0 ? 1 : 0;
}

void CIQFeedData::SetMarketTimeOffset(CTimeSpan offset)
{
    m_marketOffset.store(offset.GetTotalSeconds());
    // The library's own session and bar-slot rules (the price-file writers) take the same offset.
    ::SetMarketTimeOffset(static_cast<int>(offset.GetTotalSeconds()));
}

TIQFeedClock CIQFeedData::Clock() const
{
    // Built anew for each call, so a changed offset applies from the next parsed line on. An
    // offset of two hours is held as 7200 seconds.
    return TIQFeedClock{CTimeSpan(m_marketOffset.load())};
}

BOOL CIQFeedData::IsLookupAvailable() const
{
    return m_lookup.m_connectFlag.load() == 1 && IsConnected();
}

int CIQFeedData::GetSymbolLimit() const
{
    // The customer and protocol values are written by connection workers and read from other
    // threads, so they are copied out under this lock.
    std::lock_guard<std::mutex> hold(m_valuesLock);
    return m_customer.SymbolLimit;
}

int CIQFeedData::GetRealTimeFlag() const
{
    std::lock_guard<std::mutex> hold(m_valuesLock);
    return m_customer.RealTime;
}

TIQFeedProtocol CIQFeedData::GetProtocol() const
{
    std::lock_guard<std::mutex> hold(m_valuesLock);
    return m_protocol;
}

// ---- starting and stopping ------------------------------------------------------------------

void CIQFeedData::StartWorkers()
{
    // StopWorkers stops these rings, so a new start has to reopen them before a worker asks for a
    // record.
    m_quotes->Restart();
    m_depth->Restart();
    m_news->Restart();
    m_admin.StartWorker([this](std::string_view line) { OnAdminLine(line); });
    // The idle callback returns loans that fall short of a full batch. Without it, ten quotes
    // followed by silence would stay lent until more lines arrived. The admin and lookup workers
    // lend no records from these rings and need none.
    m_level1.StartWorker([this](std::string_view line) { OnLevel1Line(line); },
                         [this] { ReturnLevel1Loans(); });
    m_level2.StartWorker([this](std::string_view line) { OnLevel2Line(line); },
                         [this] { ReturnLevel2Loans(); });
    m_lookup.StartWorker([this](std::string_view line) { m_requests->OnLookupLine(line); });
}

void CIQFeedData::StopWorkers()
{
    // A worker waiting for a lent record must be let go before it can be joined.
    m_quotes->Stop();
    m_depth->Stop();
    m_news->Stop();
    for (CIQFeedConnection* c : {&m_admin, &m_level1, &m_level2, &m_lookup})
        c->StopWorker();
    // Records still out come back once their receiver has handled them.
    ReturnLevel1Loans();
    // The loan lists are filled by the workers, which is why they are emptied here only after the
    // joins.
    ReturnLevel2Loans();
}

// Returns -1 when level 1 has no usable port, 17 when the thread or its start message fails, and 0
// when the start has been requested. Zero does not yet mean connected: the sockets are opened
// later, through messages.
int CIQFeedData::Connect(HWND owner, double clientVersion)
{
    if (m_level1.ReadPort() < 0) {
        MessageBox(owner, kNotInstalled, "IQFeed", MB_OK);
        return -1;
    }
    // A worker that is already running is left alone, so a second Connect does not start a second
    // set.
    StartWorkers();
    {
        // After a shutdown the old thread ends: it is joined (outside every lock its way out
        // takes) and a new one takes its place.
        std::unique_ptr<CIQFeedUIThread> finished;
        {
            // The old thread is held by a variable outside this inner block, so its destructor,
            // and with it the join, runs after m_threadLock is released.
            std::lock_guard<std::mutex> hold(m_threadLock);
            if (m_thread && (m_shutDown.load() || !m_thread->IsRunning())) finished = std::move(m_thread);
        }
    }
    // OnDisconnect takes the same two locks, so it cannot close connections while owner and thread
    // are being replaced. Taking both in one scoped_lock avoids a deadlock over their order.
    std::scoped_lock both(m_level1Lock, m_level2Lock);
    m_owner.store(owner);
    std::lock_guard<std::mutex> hold(m_threadLock);
    m_shutDown = FALSE;
    if (!m_thread) {
        m_clientVersion = clientVersion;
        auto thread = std::make_unique<CIQFeedUIThread>(this, owner, clientVersion);
        // A thread that fails to start is not stored, so the next Connect tries again with a new
        // one.
        if (!thread->Start()) return kThreadStartFailed;
        m_thread = std::move(thread);
    }
    if (!m_hWnd && !m_thread->PostStart()) return kThreadStartFailed;
    return 0;
}

// Returns 1 when the disconnect has been posted, and 0 when there was nothing to stop or the work
// was done directly on the calling thread.
int CIQFeedData::Disconnect()
{
    if (!m_started.load()) return 0;
    // The zero lParam makes OnDisconnect post the shutdown message, so this path ends in
    // OnShutdown too. The direct path passes 1 and calls OnShutdown itself, since there may be no
    // window to post to.
    if (m_hWnd && PostMessage(UM_IQDISCONNECT, 0, 0)) return 1;
    OnDisconnect(1);
    OnShutdown(0, 0);
    return 0;
}

void CIQFeedData::OnThreadStop()
{
    // The 1 suppresses the shutdown message, as the window that would receive it is destroyed
    // next. Windows allows only the creating thread to destroy a window.
    OnDisconnect(1);
    if (m_hWnd) DestroyWindow();
}

// ---- the window's messages --------------------------------------------------------------------

LRESULT CIQFeedData::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case UM_IQCONNECTADMIN: ConnectSocket(m_admin); return 0;
    case UM_IQCONNECTDATA: OnConnectData(); return 0;
    case UM_IQDATADISCONNECTED: OnDataDisconnected(); return 0;
    case UM_IQERROR: ForwardError(message, wParam, lParam); return 0;
    case UM_IQDISCONNECT: OnDisconnect(lParam); return 0;
    case UM_IQSHUTDOWN: OnShutdown(wParam, lParam); return 0;
    case WM_TIMER: OnWatchdogTick(static_cast<UINT_PTR>(wParam)); return 0;
    case UM_IQSTARTREQUEST:
        // The result is returned to the caller, which matters only when the message was sent and
        // not posted.
        return m_requests->OnStartRequest(static_cast<int>(wParam), static_cast<int>(lParam));
    case UM_IQLOOKUPERROR:
        if (wParam) m_requests->OnLookupError(reinterpret_cast<const CString*>(wParam)[0]);
        return 0;
    default: return CWnd::WindowProc(message, wParam, lParam);
    }
}

void CIQFeedData::OnConnectData()
{
    m_started = TRUE;
    m_state = kStateConnected;
    // A level 1 connection that is already up is kept. Level 2 and lookup are tried only when
    // level 1 is up after this step.
    if (m_level1.m_connectFlag.load() == 0) ConnectSocket(m_level1);
    if (m_level1.m_connectFlag.load() == 1) ConnectSocket(m_level2);
    if (m_level1.m_connectFlag.load() == 1) ConnectSocket(m_lookup);
    // The watches are not sent here but with the next level 1 time stamp, in OnTimeStamp.
    m_rewatch = TRUE;
}

void CIQFeedData::OnDataDisconnected()
{
    // Only flags change: sockets and watches stay as they are, and a later connected report runs
    // OnConnectData, which skips level 1 if its flag is still 1.
    m_started = FALSE;
    m_dataConnected = FALSE;
    m_state = kStateDisconnected;
}

void CIQFeedData::OnDisconnect(LPARAM noShutdown)
{
    // Both watch locks are held, so WatchSymbol and AddLevelIISymbol cannot send a watch while the
    // sockets are being closed.
    std::scoped_lock both(m_level1Lock, m_level2Lock);
    if (m_hWnd) {
        KillTimer(kLevel1Timer);
        KillTimer(kLevel2Timer);
    }
    for (CIQFeedConnection* c : {&m_lookup, &m_level2, &m_level1, &m_admin}) {
        CloseSocket(*c);
        c->m_connectFlag = 0;
    }
    m_requests->StopRequests();
    m_level1Ready = FALSE;
    m_started = FALSE;
    m_dataConnected = FALSE;
    if (!noShutdown && !m_closing.load()) PostMessage(UM_IQSHUTDOWN, 0, 0);
}

void CIQFeedData::OnShutdown(WPARAM wParam, LPARAM lParam)
{
    {
        std::lock_guard<std::mutex> hold(m_threadLock);
        if (m_thread) m_thread->PostStop();
    }
    m_state = kStateDisconnected;
    m_shutDown = TRUE;
    // The notify window takes precedence; the owner given to Connect is the fallback.
    const HWND target = m_notify.load() ? m_notify.load() : m_owner.load();
    if (target) ::PostMessage(target, UM_IQSHUTDOWN, wParam, lParam);
}

void CIQFeedData::ForwardError(UINT message, WPARAM wParam, LPARAM lParam)
{
    const HWND target = m_notify.load() ? m_notify.load() : m_owner.load();
    if (target) ::PostMessage(target, message, wParam, lParam);
}

BOOL CIQFeedData::PostNotify(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Unlike ForwardError, this has no fallback to the owner: without a notify window the notice
    // is dropped and the caller gets FALSE.
    const HWND target = m_notify.load();
    if (!target || !IsWindow(target)) return FALSE;
    return ::PostMessage(target, message, wParam, lParam);
}

template <class Ring> BOOL CIQFeedData::PostLent(const std::shared_ptr<Ring>& shared, int index, LPARAM kind)
{
    Ring& ring = *shared;
    // Lent before the post, because the receiver may handle the message on another thread before
    // PostLent returns.
    ring.Lend(index);
    // The message that returns the loans wakes the receiver, once per batch of records: at the
    // latest when the worker runs out of lines.
    const HWND target = m_notify.load();
    if (!target ||
        !QxPostMessageQuietly(target, UM_LEVEL1QUOTE, reinterpret_cast<WPARAM>(&ring[index]), kind)) {
        // No receiver will see this record, so no return message would ever free it.
        ring.Release(index);
        return FALSE;
    }
    // Uncovered lists records that are posted but whose return message is not. The 64th entry
    // completes a batch and sends them back together.
    ring.Uncovered().push_back(index);
    if (ring.Uncovered().size() >= kLoanBatch) ReturnLoans(shared);
    return TRUE;
}

template <class Ring> void CIQFeedData::ReturnLoans(const std::shared_ptr<Ring>& shared)
{
    Ring& ring = *shared;
    // An idle worker with nothing lent posts no message.
    if (ring.Uncovered().empty()) return;
    std::vector<int> indexes;
    indexes.reserve(kLoanBatch);
    // The swap hands over the filled list and leaves the ring an empty one that already has room
    // for a full batch.
    indexes.swap(ring.Uncovered());
    // Without a window to carry it the payload is deleted at once, returning the records.
    QxPostMessageWithPayload(m_notify.load(), WM_NULL, 0,
                             std::make_unique<CLoanReturn<Ring>>(shared, std::move(indexes)));
}

template <class Ring> auto* CIQFeedData::NextRecord(const std::shared_ptr<Ring>& ring, int* index)
{
    // The record Next would wait for may be one whose return has not been posted yet.
    if (ring->NextIsLent()) ReturnLoans(ring);
    // Callers take a null record as the sign to drop the line.
    return ring->Next(index);
}

void CIQFeedData::ReturnLevel1Loans()
{
    // The level 1 worker fills both quotes and news, the level 2 worker only depth, so each worker
    // returns just the loans it made.
    ReturnLoans(m_quotes);
    ReturnLoans(m_news);
}

void CIQFeedData::ReturnLevel2Loans()
{
    ReturnLoans(m_depth);
}

BOOL CIQFeedData::PostSymbol(UINT message, LPARAM lParam, const CString& symbol)
{
    auto payload = std::make_unique<CSymbolPayload>(symbol);
    // Read before the payload is moved: the order in which call arguments are evaluated is not
    // fixed, and a moved-from pointer is null.
    const WPARAM text = payload->Text();
    return PostWithLoan(m_notify.load(), message, text, lParam, std::move(payload));
}

// ---- the lines --------------------------------------------------------------------------------

void CIQFeedData::OnAdminLine(std::string_view line)
{
    // A stats line that cannot be parsed ends here as well; it is not passed on as a system
    // message.
    if (IsStatsLine(line)) {
        TIQFeedStats stats;
        if (ParseStatsLine(line, stats)) SetDataConnected(stats.Connected, stats.Value);
        return;
    }
    OnSystemMessage(line, kIQFeedAdmin);
}

void CIQFeedData::SetDataConnected(BOOL connected, int value)
{
    // A value of -1 leaves the last known one in place.
    if (value != -1) m_statsValue = value;
    // Only a change posts a message. The flag is set here on the worker, before the message is
    // handled, so the reports connected, connected, disconnected post one connect and one
    // disconnect.
    if (connected && !m_dataConnected.load()) {
        m_dataConnected = TRUE;
        PostMessage(UM_IQCONNECTDATA, 0, 0);
    } else if (!connected && m_dataConnected.load()) {
        m_statsValue = 0;
        m_dataConnected = FALSE;
        PostMessage(UM_IQDATADISCONNECTED, 0, 0);
    }
}

int CIQFeedData::OnSystemMessage(std::string_view line, int source)
{
    // The code is returned even when no case acts on it. The source matters only for the field
    // name confirmation and the protocol line.
    const int code = ClassifySystemMessage(line);
    switch (code) {
    case kSysServerDisconnected:
        m_state = kStateDisconnected;
        PostNotify(UM_LEVEL1QUOTE, 0, kNotifyServerDisconnected);
        break;
    case kSysServerConnected:
        m_state = kStateConnected;
        PostNotify(UM_LEVEL1QUOTE, 0, kNotifyServerConnected);
        break;
    case kSysKey:
        if (line.starts_with("S,KEY,")) m_level1.Send(std::string(line) + "\n");
        break;
    case kSysKeyOk: OnKeyOk(); break;
    case kSysServerReconnectFailed:
        m_state = kStateReconnectFailed;
        PostNotify(UM_LEVEL1QUOTE, 0, kNotifyReconnectFailed);
        break;
    case kSysCustomer: OnCustomerLine(line); break;
    case kSysStats: {
        TIQFeedStats stats;
        if (ParseStatsLine(line, stats)) SetDataConnected(stats.Connected, stats.Value);
        break;
    }
    case kSysUpdateFieldNames: OnUpdateFieldNames(line); break;
    case kSysCurrentUpdateFieldNames:
        // Last step of the level 1 start from protocol 5 on: the protocol line triggers a request
        // for field names, the answer selects them, and this confirmation lets WatchSymbol send at
        // once.
        if (source == kIQFeedLevel1) m_level1Ready = TRUE;
        break;
    case kSysCurrentProtocol: OnProtocolLine(line, source); break;
    default: break;
    }
    return code;
}

void CIQFeedData::OnKeyOk()
{
    // An accepted key marks level 1 as connected and alive; the watches follow with its next time
    // stamp.
    m_level1.m_connectFlag = 1;
    m_level1.m_watchdogState = 2;
    if (GetProtocol().Major >= 5) m_level1.Send(kRequestFieldNames);
    m_state = kStateConnected;
    m_rewatch = TRUE;
    m_started = TRUE;
}

void CIQFeedData::OnCustomerLine(std::string_view line)
{
    TIQFeedCustomer customer;
    // A line that fails to parse leaves the former values untouched.
    if (!ParseCustomerLine(line, customer)) return;
    std::lock_guard<std::mutex> hold(m_valuesLock);
    m_customer = customer;
}

void CIQFeedData::OnProtocolLine(std::string_view line, int source)
{
    TIQFeedProtocol protocol;
    if (!ParseProtocolLine(line, protocol)) return;
    {
        // The block releases the lock before the calls below, so readers of these values do not
        // wait for a send.
        std::lock_guard<std::mutex> hold(m_valuesLock);
        m_protocol = protocol;
        // m_protocol holds the latest protocol from whichever connection reported it. Quote lines
        // are split by the level 1 value, which the other connections must not overwrite.
        if (source == kIQFeedLevel1) m_level1Protocol = protocol;
    }
    if (source == kIQFeedLookup) m_requests->BeginListLoading();
    if (source != kIQFeedLevel1) return;
    if (protocol.Major >= 5)
        m_level1.Send(kRequestFieldNames);
    else
        m_level1Ready = TRUE; // older protocols select no fields
}

void CIQFeedData::OnUpdateFieldNames(std::string_view line)
{
    const CString names = ParseUpdateFieldNames(line);
    if (names.IsEmpty()) return;
    // Field names "A,B" give "S,SELECT UPDATE FIELDS,A,B" and a line feed.
    std::string text = "S,SELECT UPDATE FIELDS,";
    text.append(names, static_cast<size_t>(names.GetLength())).push_back('\n');
    m_level1.Send(text);
}

void CIQFeedData::OnLevel1Line(std::string_view line)
{
    // The test for an empty line has to come before line[0], and OnCommonLine relies on it too.
    // Lines still queued when the ring is made inactive are dropped.
    if (!m_level1.GetRing().IsActive() || line.empty()) return;
    switch (line[0]) {
    case 'Q':
    case 'P': OnQuoteLine(line); break;
    case 'F': OnFundamentalLine(line); break;
    case 'N': OnNews(line); break;
    default: OnCommonLine(line, kIQFeedLevel1); break;
    }
}

void CIQFeedData::OnLevel2Line(std::string_view line)
{
    if (!m_level2.GetRing().IsActive() || line.empty()) return;
    switch (line[0]) {
    case '2':
    case 'Z':
    case 'U': OnDepthLine(line); break;
    default: OnCommonLine(line, kIQFeedLevel2); break;
    }
}

void CIQFeedData::OnCommonLine(std::string_view line, int source)
{
    switch (line[0]) {
    case 'T': OnTimeStamp(source); break;
    case 'S': OnSystemMessage(line, source); break;
    case 'n': OnSymbolNotFound(line, source); break;
    // An 'O' line sends the stored level II watches again, which also restores them after a
    // reconnect.
    case 'O':
        m_level2Open = TRUE;
        RewatchLevel2();
        break;
    case 'C': m_level2Open = FALSE; break;
    default: break; // 'R' and others carry nothing the client keeps
    }
}

TFinancialQuote* CIQFeedData::NextQuote(int* index)
{
    TFinancialQuote* quote = NextRecord(m_quotes, index);
    // Records are reused, so values from an earlier line must be cleared before parsing.
    if (quote) ResetStreamQuote(*quote);
    return quote;
}

void CIQFeedData::OnQuoteLine(std::string_view line)
{
    // The lambda keeps the lock to the reading of one number; splitting and parsing run without
    // it.
    const int major = [this] {
        std::lock_guard<std::mutex> hold(m_valuesLock);
        return m_level1Protocol.Major;
    }();
    // Protocol 5 expects kQuoteFields5 fields and protocol 4 kQuoteFieldsOld. A line with fewer is
    // dropped, so the parser can rely on the count.
    const int wanted = major > 4 ? kQuoteFields5 : kQuoteFieldsOld;
    if (m_level1Fields.Split(line, wanted) < wanted) return;
    if (IsNotFound(m_level1Fields)) {
        OnNotFound(m_level1Fields[1]);
        return;
    }
    // Snapshot requests are served before a record is taken, so they get their answer even when no
    // record is to be had.
    m_requests->ServeQuoteSnapshots(m_level1Fields[1], m_level1Fields, major, Clock());
    int index = 0;
    TFinancialQuote* quote = NextQuote(&index);
    if (!quote) return;
    quote->Symbol = CFinancialSymbol(m_level1Fields[1]);
    // A record is lent only after a successful parse, so a bad line leaves nothing to return.
    if (ParseQuote(m_level1Fields, major, Clock(), *quote)) PostLent(m_quotes, index, kNotifyQuote);
}

void CIQFeedData::OnFundamentalLine(std::string_view line)
{
    if (m_level1Fields.Split(line, kFundamentalFields) < kFundamentalFields) return;
    if (IsNotFound(m_level1Fields)) {
        OnNotFound(m_level1Fields[1]);
        return;
    }
    m_requests->ServeFundamentalSnapshots(m_level1Fields[1], m_level1Fields);
    int index = 0;
    TFinancialQuote* quote = NextQuote(&index);
    if (!quote) return;
    quote->Symbol = CFinancialSymbol(m_level1Fields[1]);
    ParseFundamentals(m_level1Fields, *quote);
    // Fundamentals use the same ring and message as quotes; only the kind in lParam tells the
    // receiver which fields were filled.
    PostLent(m_quotes, index, kNotifyFundamentals);
}

void CIQFeedData::OnNews(std::string_view line)
{
    int index = 0;
    CNewsArticle* article = NextRecord(m_news, &index);
    if (!article) return;
    if (ParseNewsLine(line, m_level1Scratch, *article)) PostLent(m_news, index, kNotifyNews);
}

void CIQFeedData::OnDepthLine(std::string_view line)
{
    const int wanted = line[0] == 'U' ? kDepthFieldsU : kDepthFields2Z;
    // Each worker splits into its own field object, so level 1 and level 2 can parse at the same
    // time without a lock.
    if (m_level2Fields.Split(line, wanted) < wanted) return;
    int index = 0;
    TLevelIIQuote* entry = NextRecord(m_depth, &index);
    if (!entry) return;
    if (ParseDepthLine(m_level2Fields, Clock(), *entry)) PostLent(m_depth, index, kNotifyDepth);
}

void CIQFeedData::OnNotFound(const CString& symbol)
{
    if (symbol.IsEmpty()) return;
    // Taken off the list so that the next RewatchLevel1 does not ask for the unknown symbol again.
    UnwatchLevel1(symbol);
    PostSymbol(UM_LEVEL1QUOTE, kNotifySymbolNotFound, symbol);
}

void CIQFeedData::OnSymbolNotFound(std::string_view line, int source)
{
    const CString symbol = ParseSymbolNotFound(line);
    if (symbol.IsEmpty()) return;
    if (source == kIQFeedLevel1) {
        PostSymbol(UM_IQSYMBOLNOTFOUND, 0, symbol);
        return;
    }
    const CTimeSpan offset(m_marketOffset.load());
    // The watch is given up only when IsNotMarketOpenTime holds for the current time and offset.
    // Otherwise it stays in the table and is sent again on the next 'O' line.
    if (IsNotMarketOpenTime(CTime(QxNow()), &offset)) UnwatchLevel2(symbol);
    PostSymbol(UM_QUEUEVIEWREQUEST, 0, symbol);
}

void CIQFeedData::ResetWatchdog(CIQFeedConnection& connection)
{
    // Clears all steps of the watchdog, so the next silence starts again with the first poke.
    connection.m_watchdogState = 2;
    connection.m_pokedTwice = 0;
    connection.m_reconnected = 0;
}

void CIQFeedData::OnTimeStamp(int source)
{
    // Setting a timer whose id is already running restarts its interval, so a tick means that a
    // whole interval passed without a time stamp on that connection.
    CIQFeedConnection& own = source == kIQFeedLevel1 ? m_level1 : m_level2;
    CIQFeedConnection& other = source == kIQFeedLevel1 ? m_level2 : m_level1;
    // The watchdog is reset before anything is announced: a receiver that reacts to the re-watch
    // notice must find the connection's silence counted from this time stamp.
    if (m_hWnd)
        SetTimer(source == kIQFeedLevel1 ? kLevel1Timer : kLevel2Timer,
                 source == kIQFeedLevel1 ? kLevel1TimerMs : kLevel2TimerMs);
    ResetWatchdog(own);
    // The flag is cleared only when every watch was sent; after a failed send it stays set and the
    // next time stamp tries again.
    if (source == kIQFeedLevel1 && m_rewatch.load() && RewatchLevel1()) {
        m_rewatch = FALSE;
        PostNotify(UM_LEVEL1QUOTE, 0, kNotifyRewatched);
    }
    // State 3 means that the other connection was silent at its last tick, so it is poked once
    // more.
    if (other.m_watchdogState.load() == 3) PokeSocket(other);
}

// Each silent tick goes one step further: the first pokes, the second pokes again, the third
// reconnects if that is allowed, and the next reports an error. A time stamp in between starts the
// sequence over.
void CIQFeedData::OnWatchdogTick(UINT_PTR timer)
{
    const bool level1 = timer == kLevel1Timer;
    if (!level1 && timer != kLevel2Timer) return;
    CIQFeedConnection& c = level1 ? m_level1 : m_level2;
    if (c.m_connectFlag.load() != 1) return;
    if (c.m_watchdogState.load() != 3) {
        c.m_watchdogState = 3;
        PokeSocket(c);
    } else if (!c.m_pokedTwice.load()) {
        c.m_pokedTwice = 1;
        PokeSocket(c);
    } else if (!c.m_reconnected.load() && c.m_autoReconnect.load()) {
        c.m_reconnected = 1;
        ReconnectSocket(c);
        // The level 1 watches are sent again once the new connection delivers a time stamp.
        if (level1) m_rewatch = TRUE;
    } else if (level1) {
        ForwardError(UM_IQERROR, 2, 0);
    } else {
        // Goes through the client's own window, where WindowProc passes it to ForwardError, so
        // both connections report to the same target.
        PostMessage(UM_IQERROR, 2, 0);
    }
}

// ---- level 1 watches --------------------------------------------------------------------------

BOOL CIQFeedData::SendLevel1Watch(const CString& symbol)
{
    return m_level1.SendCommand("w", symbol);
}

BOOL CIQFeedData::WatchSymbol(const CString& symbol, BOOL force)
{
    // Checked before the list is touched, so a refused symbol is not tried again by each later
    // rewatch.
    if (!IsSafeSymbol(std::string_view(symbol, static_cast<size_t>(symbol.GetLength())))) return FALSE;
    std::lock_guard<std::recursive_mutex> hold(m_level1Lock);
    const bool known = std::find(m_watched.begin(), m_watched.end(), symbol) != m_watched.end();
    if (known && !force) return TRUE;
    if (!known) m_watched.push_back(symbol);
    if (m_level1.m_connectFlag.load() != 1 || !m_level1Ready.load()) {
        // TRUE here means noted, not sent: the symbol is on the list and goes out with a later
        // time stamp.
        m_rewatch = TRUE;
        return TRUE;
    }
    const BOOL failed = !SendLevel1Watch(symbol);
    // The caller gets FALSE, yet the symbol stays on the list and is sent again with the next
    // rewatch.
    if (failed) m_rewatch = TRUE;
    m_level1.Send(kNewsOn);
    return !failed;
}

int CIQFeedData::UnwatchLevel1(const CString& symbol)
{
    std::lock_guard<std::recursive_mutex> hold(m_level1Lock);
    // The symbol leaves the list whether or not the send succeeds, so it does not return after a
    // reconnect. The result is that of the send alone.
    m_watched.erase(std::remove(m_watched.begin(), m_watched.end(), symbol), m_watched.end());
    return m_level1.SendCommand("r", symbol);
}

void CIQFeedData::UnwatchAll()
{
    std::lock_guard<std::recursive_mutex> hold(m_level1Lock);
    if (m_level1.m_connectFlag.load() == 1) m_level1.Send(kUnwatchAll);
    m_watched.clear();
}

void CIQFeedData::UnwatchAllAndLevelII()
{
    UnwatchAll();
    ClearLevelIISymbols();
}

int CIQFeedData::RewatchLevel1()
{
    std::lock_guard<std::recursive_mutex> hold(m_level1Lock);
    BOOL all = TRUE;
    // The send stands to the left of &&, so each symbol is sent even after a failure. The other
    // way round, the first failure would skip the rest. An empty list gives TRUE.
    for (const CString& symbol : m_watched)
        all = SendLevel1Watch(symbol) && all;
    return all;
}

// 0 is not started, 2 is started with level 1 up, and 4 is started with level 1 down.
int CIQFeedData::GetStreamState() const
{
    if (!m_started.load()) return 0;
    return m_level1.m_connectFlag.load() == 1 ? 2 : 4;
}

BOOL CIQFeedData::IsLevel1Active() const
{
    std::lock_guard<std::recursive_mutex> hold(m_level1Lock);
    return m_level1.m_connectFlag.load() == 1 && !m_watched.empty();
}

std::vector<CString> CIQFeedData::GetWatchedSymbols() const
{
    std::lock_guard<std::recursive_mutex> hold(m_level1Lock);
    return m_watched;
}

void CIQFeedData::StopAutoReconnect()
{
    // The watchdogs run on the client's thread and read the flag there.
    for (CIQFeedConnection* c : {&m_admin, &m_level1, &m_level2, &m_lookup})
        c->m_autoReconnect = 0;
    // A tick being handled now ends before this message is answered.
    if (m_hWnd && IsWindow(m_hWnd)) SendMessage(WM_NULL, 0, 0);
}

// ---- lookup requests -------------------------------------------------------------------------

BOOL CIQFeedData::PostStartRequest(int slot, int kind)
{
    return m_hWnd && IsWindow(m_hWnd) && PostMessage(UM_IQSTARTREQUEST, static_cast<WPARAM>(slot), kind);
}

void CIQFeedData::PostLookupError(const CString& text)
{
    // Posted to the client's own window, so the error is handled on that window's thread. Without
    // a window the text is dropped.
    auto payload = std::make_unique<CSymbolPayload>(text);
    const WPARAM wParam = payload->Text();
    if (m_hWnd) QxPostMessageWithPayload(m_hWnd, UM_IQLOOKUPERROR, wParam, std::move(payload));
}

BOOL CIQFeedData::SendSnapshotWatch(const CString& symbol, BOOL watch)
{
    // The symbol is not entered in m_watched, so a rewatch does not repeat a snapshot's watch.
    return m_level1.SendCommand(watch ? "w" : "r", symbol);
}

BOOL CIQFeedData::IsWatchedSymbol(const CString& symbol) const
{
    std::lock_guard<std::recursive_mutex> hold(m_level1Lock);
    return std::find(m_watched.begin(), m_watched.end(), symbol) != m_watched.end();
}

void CIQFeedData::OnSocketLost(CIQFeedConnection& connection)
{
    if (connection.GetSource() == kIQFeedLookup) m_requests->OnConnectionLost();
}

// ---- level II watches -------------------------------------------------------------------------

TLevelIIWatch* CIQFeedData::FindLevel2WatchLocked(const CString& symbol, BOOL add)
{
    // The caller must hold m_level2Lock. Symbols match without regard to case, and a slot with an
    // empty symbol is free and is reused before the table grows.
    for (TLevelIIWatch& w : m_level2Table)
        if (!w.Symbol.IsEmpty() && w.Symbol.CompareNoCase(symbol) == 0) return &w;
    if (!add) return nullptr;
    for (TLevelIIWatch& w : m_level2Table)
        if (w.Symbol.IsEmpty()) return &(w = TLevelIIWatch{symbol, 0});
    const size_t first = m_level2Table.size();
    // A full table of 10 slots puts the new entry at index 10 and leaves the rest of the growth
    // free. The resize may move the table, so pointers from earlier calls are no longer valid.
    m_level2Table.resize(first + kLevel2Growth);
    m_level2Table[first] = TLevelIIWatch{symbol, 0};
    return &m_level2Table[first];
}

BOOL CIQFeedData::AddLevelIISymbol(const CString& symbol, BOOL force)
{
    if (!IsSafeSymbol(std::string_view(symbol, static_cast<size_t>(symbol.GetLength())))) return FALSE;
    std::lock_guard<std::recursive_mutex> hold(m_level2Lock);
    // Looked up before the adding call, after which the entry exists in either case.
    const bool existed = FindLevel2WatchLocked(symbol, FALSE) != nullptr;
    TLevelIIWatch* w = FindLevel2WatchLocked(symbol, TRUE);
    if (existed && !force) return TRUE;
    // The first add gives a count of 1, a repeat without force leaves it at 1, and one with force
    // makes it 2, so two calls of UnwatchLevel2 are then needed.
    ++w->Count;
    return m_level2.SendCommand("w", symbol);
}

int CIQFeedData::UnwatchLevel2(const CString& symbol)
{
    std::lock_guard<std::recursive_mutex> hold(m_level2Lock);
    int result = 0;
    if (TLevelIIWatch* w = FindLevel2WatchLocked(symbol, FALSE)) {
        // A count of 2 drops to 1 and nothing is sent; from 1 it drops to 0, which frees the slot
        // and sends the removal.
        if (--w->Count <= 0) {
            *w = TLevelIIWatch{};
            result = m_level2.SendCommand("r", symbol);
        }
    }
    // Also reached when the symbol was not in the table. The count takes m_level2Lock a second
    // time, which works because the mutex is recursive.
    if (CountLevel2Watches() == 0) {
        if (m_hWnd) KillTimer(kLevel2Timer);
        m_level2.Send(kUnwatchAll);
    }
    return result;
}

void CIQFeedData::ClearLevelIISymbols()
{
    std::lock_guard<std::recursive_mutex> hold(m_level2Lock);
    for (TLevelIIWatch& w : m_level2Table) {
        if (w.Symbol.IsEmpty()) continue;
        // Sent before the slot is cleared, since the symbol is read from it. While disconnected
        // the slots are cleared without a send.
        if (m_level2.m_connectFlag.load() == 1) m_level2.SendCommand("r", w.Symbol);
        w = TLevelIIWatch{};
    }
}

void CIQFeedData::RewatchLevel2()
{
    // Entries with a count below 1, which SetLevelIISymbols can store, keep their slot but are not
    // sent.
    std::lock_guard<std::recursive_mutex> hold(m_level2Lock);
    for (const TLevelIIWatch& w : m_level2Table)
        if (!w.Symbol.IsEmpty() && w.Count >= 1) m_level2.SendCommand("w", w.Symbol);
}

BOOL CIQFeedData::SetLevelIISymbols(const TLevelIIWatch* entries, int count, BOOL replace)
{
    std::lock_guard<std::recursive_mutex> hold(m_level2Lock);
    if (replace) {
        // The old watches are removed and the new ones written from slot 0 on. Nothing is sent for
        // the new ones here; that is left to RewatchLevel2.
        ClearLevelIISymbols();
        if (static_cast<size_t>(count) > m_level2Table.size())
            m_level2Table.resize(static_cast<size_t>(count) + kLevel2Growth);
        for (int i = 0; i < count; ++i)
            m_level2Table[static_cast<size_t>(i)] = entries[i];
        return TRUE;
    }
    for (int i = 0; i < count; ++i) {
        if (entries[i].Symbol.IsEmpty()) continue;
        // The given count replaces the stored one and is not added to it: 3 over an existing 2
        // gives 3.
        FindLevel2WatchLocked(entries[i].Symbol, TRUE)->Count = entries[i].Count;
    }
    return TRUE;
}

int CIQFeedData::CountLevel2Watches() const
{
    std::lock_guard<std::recursive_mutex> hold(m_level2Lock);
    // Counts occupied slots, whatever their watch count.
    return static_cast<int>(std::count_if(m_level2Table.begin(), m_level2Table.end(),
                                          [](const TLevelIIWatch& w) { return !w.Symbol.IsEmpty(); }));
}

int CIQFeedData::GetLevelIICount(const CString& symbol) const
{
    std::lock_guard<std::recursive_mutex> hold(m_level2Lock);
    for (const TLevelIIWatch& w : m_level2Table)
        if (!w.Symbol.IsEmpty() && w.Symbol.CompareNoCase(symbol) == 0) return w.Count;
    // Zero stands for a symbol that is not in the table, but a stored entry can have a count of
    // zero as well.
    return 0;
}
