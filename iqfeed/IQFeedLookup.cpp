/*
 * Turns a blocking call for history or a quote into a command line on a connection and waits until
 * replies, a failure or a deadline end it. A caller takes a slot in a fixed table, fills it in and
 * waits on its event. A posted start message leads to OnStartRequest, which builds and sends a
 * history command, while a quote instead watches the symbol through the client. Reply lines find
 * their slot by request number, quote and fundamental lines by symbol. The reference lists, shared
 * by the whole process, must be loaded before history is accepted. Stopping or losing the
 * connection abandons the waiting requests.
 */
#include "iqfeed/IQFeedLookup.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>

#include "foundation/analysis/Random.h"
#include "foundation/time/MarketTimeFrame.h"
#include "iqfeed/IQFeedData.h"
#include "iqfeed/IQFeedFields.h"
#include "platform/core/Clock.h"

using namespace iqfeed;

namespace {

constexpr std::string_view kSyntaxError = "!SYNTAX_ERROR!";
constexpr size_t kShortestReplyLine = 9;
constexpr int kListFields = 3;
constexpr const char* kDayStart = "000000";
constexpr const char* kDayEnd = "235959";
constexpr int kTickDaysPoints = 10000;
constexpr int kDirection = 0;

// Scales the limits that are counted in seconds. At 1000 they run in real time; at 10, a limit of
// 60 seconds lasts 600 ms.
std::atomic<int> g_msPerSecond{1000};

// Guards the entries of g_lists, which all lookup objects of the process share. Whether the lists
// are complete is kept apart, in s_listsLoaded.
std::mutex g_listLock;
std::vector<TIQFeedListEntry> g_lists[CIQFeedLookup::kLists] = {
    std::vector<TIQFeedListEntry>(CIQFeedLookup::kListSizes[0]),
    std::vector<TIQFeedListEntry>(CIQFeedLookup::kListSizes[1]),
    std::vector<TIQFeedListEntry>(CIQFeedLookup::kListSizes[2]),
    std::vector<TIQFeedListEntry>(CIQFeedLookup::kListSizes[3]),
};

// Guards the one random generator behind the request numbers. A slot lock would not do, since each
// lookup object has its own.
std::mutex g_idLock;

CString Text(std::string_view s)
{
    return CString(s.data(), static_cast<int>(s.size()));
}

// The number before the first comma; FALSE when the text has none or it is no number.
BOOL ReadLeadingNumber(std::string_view text, bool needComma, UINT* number)
{
    const size_t comma = text.find(',');
    if (comma == std::string_view::npos && needComma) return FALSE;
    // Without a comma the position is npos and substr takes the whole text. The copy also gives
    // strtoll the terminating null that a view lacks.
    const std::string digits(text.substr(0, comma));
    if (digits.empty()) return FALSE;
    char* end = nullptr;
    // Signed text is accepted and folded to 32 bits below: "-5" and "4294967291" both give
    // 4294967291. NextRequestNumber folds its signed value the same way, so either spelling of an
    // id finds the same request.
    const long long value = std::strtoll(digits.c_str(), &end, 10);
    // The digits must reach up to the comma or the end: "12x,..." is refused rather than read as
    // 12.
    if (end == digits.c_str() || *end != '\0') return FALSE;
    *number = static_cast<UINT>(static_cast<unsigned long long>(value) & 0xFFFFFFFFu);
    return TRUE;
}

} // namespace

std::atomic<bool> CIQFeedLookup::s_listsLoaded{false};

CIQFeedLookup::CIQFeedLookup(CIQFeedData& client, CIQFeedConnection& connection)
    : m_client(client), m_connection(connection)
{}

CIQFeedLookup::~CIQFeedLookup()
{
    // Set before the requests are failed, so that an AllocateRequest woken by FailAllInUse finds
    // CanPlace false and gives up instead of taking a slot.
    m_stopped = true;
    FailAllInUse();
}

void CIQFeedLookup::SetMillisecondsPerSecond(int ms)
{
    // At least 1, because a factor of zero would turn each wait and deadline into nothing.
    g_msPerSecond = std::max(ms, 1);
}

int CIQFeedLookup::GetMillisecondsPerSecond()
{
    return g_msPerSecond.load();
}

// Gives null for an index outside the table or a slot not created yet. The lock covers reading the
// pointer while AllocateRequest may be filling it. The pointer may be used after the lock is gone,
// because a created slot object is reused and not replaced.
CIQFeedWorkRequest* CIQFeedLookup::GetSlot(int slot)
{
    if (slot < 0 || slot >= kSlots) return nullptr;
    std::lock_guard<std::recursive_mutex> hold(m_slotLock);
    return m_slots[slot].get();
}

// ---- reference lists ------------------------------------------------------------------------

TIQFeedListEntry CIQFeedLookup::GetListEntry(int list, int n)
{
    // An index out of range gives an empty entry, the same as a place no list line has filled.
    // Callers get a copy, so they hold no reference into the shared list once the lock is
    // released.
    if (list < 0 || list >= kLists || n < 0 || n >= kListSizes[list]) return {};
    std::lock_guard<std::mutex> hold(g_listLock);
    return g_lists[list][static_cast<size_t>(n)];
}

void CIQFeedLookup::ResetListsForTesting()
{
    std::lock_guard<std::mutex> hold(g_listLock);
    for (int i = 0; i < kLists; ++i)
        g_lists[i].assign(static_cast<size_t>(kListSizes[i]), TIQFeedListEntry{});
    s_listsLoaded = false;
}

// Starts the loading at most once per connection; OnConnected makes it possible again. If a
// connection drops halfway, s_listsLoaded is still false and the next one starts over at list 0.
void CIQFeedLookup::BeginListLoading()
{
    if (m_loading != kNotBegun) return;
    // The lists are the process's: a connection after the first finds them loaded.
    if (s_listsLoaded.load()) {
        m_loading = kLists;
        return;
    }
    m_loading = 0;
    m_connection.Send(kListRequests[0]);
}

// Moves on to the next list and requests it. The lists are fetched strictly one after another
// because their lines do not say which list they belong to: m_loading alone decides where
// StoreListLine puts them. After the last list the shared flag opens history requests.
void CIQFeedLookup::AdvanceListLoading()
{
    if (m_loading < 0 || m_loading >= kLists) return;
    if (++m_loading == kLists) {
        s_listsLoaded = true;
        return;
    }
    m_connection.Send(kListRequests[m_loading]);
}

// Needs m_loading to be a valid list index, which OnLookupLine checks before calling. A line such
// as "7,AB,Some name," is stored as entry 7 with the texts "AB" and "Some name"; a second line
// with the same number replaces the first.
void CIQFeedLookup::StoreListLine(std::string_view line)
{
    // The line's own end (a comma and the carriage return) is no part of its last field.
    line = TrimLineEnd(line);
    if (line.ends_with(',')) line.remove_suffix(1);
    CIQFeedFields fields;
    if (fields.Split(line, kListFields) < kListFields) {
        // A refused list request counts as finished, so one list the server rejects does not hold
        // up the others and, with them, all history requests.
        if (fields.GetCount() > 1 && fields.View(1) == kSyntaxError) AdvanceListLoading();
        return;
    }
    const int n = fields.Int(0);
    // The number comes from the feed and is used as an index, so a value outside this list's fixed
    // size drops the line.
    if (n < 0 || n >= kListSizes[m_loading]) return;
    std::lock_guard<std::mutex> hold(g_listLock);
    g_lists[m_loading][static_cast<size_t>(n)] = TIQFeedListEntry{Text(fields.View(1)), Text(fields.View(2))};
}

// ---- the lookup worker ----------------------------------------------------------------------

void CIQFeedLookup::OnLookupLine(std::string_view line)
{
    if (line.empty()) return;
    if (line == kSyntaxError) {
        m_client.PostLookupError(Text(line));
        return;
    }
    // Cannot swallow a list line or a reply, as those begin with a number.
    if (line[0] == 'S') {
        m_client.OnSystemMessage(TrimLineEnd(line), kIQFeedLookup);
        return;
    }
    // The length test comes after the error and system lines, so it does not apply to them. An end
    // mark of eight bytes passes only with something after it, such as its comma.
    if (!m_connection.GetRing().IsActive() || line.size() < kShortestReplyLine) return;
    if (m_loading == kNotBegun) {
        // A line before the protocol reply begins the loading, once.
        BeginListLoading();
        return;
    }
    if (m_loading < kLists) {
        if (line.find("!ENDMSG!") != std::string_view::npos)
            AdvanceListLoading();
        else
            StoreListLine(line);
        return;
    }
    UINT number = 0;
    // From here on the lists are done and a line belongs to a request. A line without a leading
    // number and a comma is dropped.
    if (!ReadLeadingNumber(line, true, &number)) return;
    // The number is passed along with the line because FindRequestById has released the slot lock
    // by now, and the slot may meanwhile carry another request.
    if (CIQFeedWorkRequest* request = FindRequestById(line)) request->AppendReplyFor(number, line);
}

CIQFeedWorkRequest* CIQFeedLookup::FindRequestById(std::string_view line)
{
    UINT number = 0;
    if (!ReadLeadingNumber(line, true, &number)) return nullptr;
    std::lock_guard<std::recursive_mutex> hold(m_slotLock);
    for (const auto& slot : m_slots) {
        // Slots are created from the front and not removed, so the first null ends the used part
        // of the table. The other scans rely on this too.
        if (!slot) break;
        if (slot->m_nRequestNumber == number && slot->IsInUse()) return slot.get();
    }
    return nullptr;
}

// Searches from *position on and leaves the slot found there, or -1 when there is none. A caller
// resumes the search by adding one, as the two Serve methods do.
BOOL CIQFeedLookup::FindSnapshotRequest(const CString& symbol, int* position)
{
    const int from = std::max(*position, 0);
    *position = -1;
    // A cheap way out without the lock, since this runs for incoming quote lines. It relies on
    // RunRequest raising the counter before the watch is sent.
    if (m_inProgress.load() <= 0) return FALSE;
    std::lock_guard<std::recursive_mutex> hold(m_slotLock);
    for (int i = from; i < kSlots; ++i) {
        const CIQFeedWorkRequest* r = m_slots[i].get();
        if (!r) break;
        if (r->IsInUse() && !r->m_bDone.load() && r->m_pSnapshot && r->m_strSymbol == symbol) {
            *position = i;
            return TRUE;
        }
    }
    return FALSE;
}

void CIQFeedLookup::ServeQuoteSnapshots(const CString& symbol, const CIQFeedFields& fields, int protocolMajor,
                                        const TIQFeedClock& clock)
{
    // One line can answer several callers waiting for the same symbol. Stepping past the served
    // slot keeps a request from being offered the same line twice.
    for (int position = 0; FindSnapshotRequest(symbol, &position); ++position) {
        GetSlot(position)->ServeSnapshot(symbol, TRUE, [&](TFinancialQuote& quote) {
            // A line that makes the parser throw counts as a failed parse (0), so the exception
            // does not leave the callback and reach the thread that reads the feed.
            try {
                quote.Symbol = CFinancialSymbol(symbol);
                return ParseQuote(fields, protocolMajor, clock, quote) ? 1 : 0;
            } catch (...) {
                return 0;
            }
        });
    }
}

void CIQFeedLookup::ServeFundamentalSnapshots(const CString& symbol, const CIQFeedFields& fields)
{
    for (int position = 0; FindSnapshotRequest(symbol, &position); ++position) {
        GetSlot(position)->ServeSnapshot(symbol, FALSE, [&](TFinancialQuote& quote) {
            try {
                quote.Symbol = CFinancialSymbol(symbol);
                return ParseFundamentals(fields, quote) ? 1 : 0;
            } catch (...) {
                return 0;
            }
        });
    }
}

void CIQFeedLookup::OnLookupError(const CString& text)
{
    UINT number = 0;
    const std::string_view s(text.GetString(), static_cast<size_t>(text.GetLength()));
    // No comma is needed here: both "123" and "123,some text" name request 123. An error without a
    // leading number fails no request.
    if (!ReadLeadingNumber(s, false, &number)) return;
    std::lock_guard<std::recursive_mutex> hold(m_slotLock);
    for (const auto& slot : m_slots) {
        if (!slot) break;
        if (slot->m_nRequestNumber == number && slot->IsInUse()) slot->Abandon();
    }
}

int CIQFeedLookup::OnStartRequest(int slot, int kind)
{
    CIQFeedWorkRequest* request = GetSlot(slot);
    if (!request) return 0;
    BOOL taken = FALSE;
    // The callback may not run at all, which also leaves the line without content. The flag tells
    // that case, where the request is left alone, from a line that could not be built, where it
    // must be abandoned.
    const std::string line = request->TakeLine(kind, [&](const CIQFeedWorkRequest& r) {
        taken = TRUE;
        return BuildRequestLine(kind, r, CTime(QxNow()));
    });
    if (!taken) return 0;
    // Nothing to wait for when the line cannot go out.
    if (line.empty() || !m_connection.Send(line)) {
        request->Abandon();
        return 0;
    }
    return 1;
}

// ---- connection state -------------------------------------------------------------------------

void CIQFeedLookup::OnConnected()
{
    // The list loading state belongs to the connection, so it is reset before requests are
    // admitted again. History still has to wait for s_listsLoaded.
    m_loading = kNotBegun;
    m_usable = true;
}

void CIQFeedLookup::OnConnectionLost()
{
    // Cleared before the requests are failed, so that a history caller woken by the notification
    // does not take a slot on a dead connection.
    m_usable = false;
    FailAllInUse();
}

void CIQFeedLookup::StopRequests()
{
    m_usable = false;
    FailAllInUse();
}

void CIQFeedLookup::FailAllInUse()
{
    {
        std::lock_guard<std::recursive_mutex> hold(m_slotLock);
        for (const auto& slot : m_slots)
            if (slot) slot->Abandon();
    }
    // Wakes callers waiting for a free slot, so they check CanPlace at once instead of sleeping
    // out the rescan pause.
    m_slotFreed.notify_all();
}

// ---- request lines ------------------------------------------------------------------------------

namespace {

// A count of points from a computed figure, held inside the int range whatever dates it came from.
int PointsFrom(double figure)
{
    // Written as a negated comparison so that a NaN also gives 0. Together with the upper bound
    // this keeps the cast defined, as converting a double outside the int range is not.
    if (!(figure > 0)) return 0;
    if (figure >= static_cast<double>(INT_MAX)) return INT_MAX;
    return static_cast<int>(figure);
}

} // namespace

// Estimates how many points a request needs when the caller sets no count; RequestHistory also
// uses it to size the wait. Partial days are dropped by the integer division. Weekly rounds to the
// nearest week: 11 days give 11 / 7 + 0.5 = 2.07, so 2. The two interval kinds ignore the dates:
// an interval of 5 gives 300. The result is at least 2, the smallest count FormatRequestLine
// accepts.
int CIQFeedLookup::ComputeMaxDataPoints(int kind, const CIQFeedWorkRequest& r, CTime now)
{
    const CTime begin(r.m_tBegin);
    const CTime end = r.m_tEnd != 0 ? CTime(r.m_tEnd) : GetPeriodBoundary(now, 0, 2);
    const LONGLONG days = (end.GetTime() - begin.GetTime()) / 86400;
    int points = 2;
    switch (kind) {
    case kIQFeedDaily: points = CountBarsBetween(begin, end, CTimeSpan(1, 0, 0, 0), -1); break;
    case kIQFeedWeekly: points = PointsFrom(static_cast<double>(days) / 7.0 + 0.5); break;
    case kIQFeedMonthly: points = PointsFrom(static_cast<double>(days) / 356.0 * 12.0 + 0.5); break;
    case kIQFeedIntervalByCount:
    case kIQFeedIntervalByDates:
        points = r.m_nInterval > 0 ? PointsFrom(static_cast<double>(r.m_nInterval) * 60.0) : 2;
        break;
    default: points = 2; break;
    }
    return std::max(points, 2);
}

std::string CIQFeedLookup::BuildRequestLine(int kind, const CIQFeedWorkRequest& r, CTime now)
{
    // Zero or a negative count means the caller left it open and it is computed; a count of 1 is
    // raised to 2. An empty line comes back when the request cannot be expressed.
    int points = r.m_nMaxDataPoints;
    if (points <= 0)
        points = ComputeMaxDataPoints(kind, r, now);
    else if (points == 1)
        points = 2;
    return FormatRequestLine(kind, r, points, now);
}

std::string CIQFeedLookup::FormatRequestLine(int kind, const CIQFeedWorkRequest& r, int points, CTime now)
{
    if (static_cast<UINT>(points) < 2) return {};
    const std::string_view symbol(r.m_strSymbol.GetString(), static_cast<size_t>(r.m_strSymbol.GetLength()));
    // The symbol goes unquoted into a comma-separated line that ends with a newline. A comma in it
    // would shift the later fields, and a newline would begin a second command.
    if (!IsSafeSymbol(symbol)) return {};
    const char* s = r.m_strSymbol.GetString();
    const char* id = r.m_strRequestId.GetString();
    // The interval is held in minutes and sent in seconds: 5 becomes 300. It is widened before the
    // multiplication so that a large interval does not overflow an int.
    const long long seconds = static_cast<long long>(r.m_nInterval) * 60;
    CString line;
    switch (kind) {
    case kIQFeedDaily:
        line.Format("HDX,%s,%i,%i,%s,%i\n", s, points, kDirection, id, kDataPointsPerSend);
        break;
    case kIQFeedWeekly:
        line.Format("HWX,%s,%i,%i,%s,%i\n", s, points, kDirection, id, kDataPointsPerSend);
        break;
    case kIQFeedMonthly:
        line.Format("HMX,%s,%i,%i,%s,%i\n", s, points, kDirection, id, kDataPointsPerSend);
        break;
    case kIQFeedIntervalByCount:
        line.Format("HIX,%s,%lld,%i,%i,%s,%i\n", s, seconds, points, kDirection, id, kDataPointsPerSend);
        break;
    case kIQFeedIntervalByDates: {
        const CString begin = CTime(r.m_tBegin).Format("%Y%m%d %H%M%S");
        // An end of 0 means open, and the request then runs up to now.
        const CString end = (r.m_tEnd != 0 ? CTime(r.m_tEnd) : now).Format("%Y%m%d %H%M%S");
        line.Format("HIT,%s,%lld,%s,%s,%i,%s,%s,%i,%s,%i\n", s, seconds, begin.GetString(), end.GetString(),
                    points, kDayStart, kDayEnd, kDirection, id, kDataPointsPerSend);
        break;
    }
    case kIQFeedTicks:
        line.Format("HTX,%s,%i,%i,%s,%i\n", s, points, kDirection, id, kDataPointsPerSend);
        break;
    case kIQFeedTickDays: {
        // Whole days back from now: a begin two and a half days ago gives 2. This kind sends the
        // fixed kTickDaysPoints and not the points passed in.
        const LONGLONG days = (now.GetTime() - r.m_tBegin) / 86400;
        line.Format("HTD,%s,%i,%i,%s,%s,%i,%s,%i\n", s, static_cast<int>(days % 65536), kTickDaysPoints,
                    kDayStart, kDayEnd, kDirection, id, kDataPointsPerSend);
        break;
    }
    default: return {};
    }
    return std::string(line.GetString(), static_cast<size_t>(line.GetLength()));
}

// ---- placing requests ---------------------------------------------------------------------------

UINT CIQFeedLookup::NextRequestNumber()
{
    std::lock_guard<std::mutex> hold(g_idLock);
    static CRandomGenerator generator(53, 8);
    // For a non-negative generator value the remainder is 0 to 4294967294, and the shift makes it
    // -2147483647 to 2147483647. The cast keeps the low 32 bits, so -2147483647 becomes
    // 2147483649.
    const LONGLONG value = generator.NextValue() % 4294967295LL - 2147483647LL;
    return static_cast<UINT>(static_cast<unsigned long long>(value) & 0xFFFFFFFFu);
}

BOOL CIQFeedLookup::CanPlace(BOOL history) const
{
    if (m_stopped.load() || m_client.IsStopped()) return FALSE;
    // History needs the lookup connection and the loaded lists. A quote travels over the client's
    // level 1 connection and depends on neither.
    if (history) return m_usable.load() && s_listsLoaded.load() && m_connection.m_connectFlag.load() == 1;
    return m_client.IsLevel1Up();
}

// Waits for a usable slot and returns it prepared with a fresh number, or null when requests are
// not admitted or the time since begun runs out. The conditions are checked anew in each round, so
// a stop also ends a wait for a full table.
CIQFeedWorkRequest* CIQFeedLookup::AllocateRequest(BOOL history, TimePoint begun)
{
    const auto giveUp = begun + std::chrono::milliseconds(kMaxDeadlineSeconds * g_msPerSecond.load());
    for (;;) {
        if (!CanPlace(history) || std::chrono::steady_clock::now() >= giveUp) return nullptr;
        {
            // Held from the scan through Prepare, so that two callers cannot pick the same slot or
            // number. It is released before the pause below, as replies need the same lock to find
            // their slots.
            std::lock_guard<std::recursive_mutex> hold(m_slotLock);
            const LONGLONG now = QxNow();
            CIQFeedWorkRequest* best = nullptr;
            int empty = -1;
            for (int i = 0; i < kSlots; ++i) {
                CIQFeedWorkRequest* r = m_slots[i].get();
                if (!r) {
                    empty = i;
                    break;
                }
                if (!r->IsInUse() && r->m_tWaitEnd <= now && (!best || r->m_tWaitEnd < best->m_tWaitEnd))
                    best = r;
            }
            // A new slot is created only when no existing one can be reused. Otherwise the slot
            // whose last wait ended longest ago is taken.
            if (!best && empty >= 0) {
                m_slots[empty] = std::make_unique<CIQFeedWorkRequest>();
                best = m_slots[empty].get();
                best->m_nSlot = empty;
            }
            if (best) {
                UINT number = 0;
                do {
                    number = NextRequestNumber();
                } while (std::any_of(std::begin(m_slots), std::end(m_slots), [number](const auto& s) {
                    return s && s->IsInUse() && s->m_nRequestNumber == number;
                }));
                best->Prepare(number);
                best->m_pLookup = this;
                return best;
            }
        }
        // A full table: look again after the rescan pause, or sooner when a slot frees.
        std::unique_lock<std::mutex> hold(m_freeLock);
        // The wait is timed because a slot freed between the scan and this line has already sent
        // its notification; the next round finds it.
        m_slotFreed.wait_for(hold, std::chrono::milliseconds(kFullTableRescanSeconds * g_msPerSecond.load()));
    }
}

// Tells whether another request in use asks for the same thing. The targets are compared as
// pointers, so two quote requests for one symbol into different records are not equal. The point
// count is not compared.
BOOL CIQFeedLookup::HasEqualRequest(const CIQFeedWorkRequest& request)
{
    std::lock_guard<std::recursive_mutex> hold(m_slotLock);
    for (const auto& slot : m_slots) {
        if (!slot) break;
        const CIQFeedWorkRequest& o = *slot;
        if (&o == &request || !o.IsInUse()) continue;
        if (o.m_strPath == request.m_strPath && o.m_strSymbol == request.m_strSymbol &&
            o.m_tBegin == request.m_tBegin && o.m_tEnd == request.m_tEnd &&
            o.m_nInterval == request.m_nInterval && o.m_nPeriod == request.m_nPeriod &&
            o.m_pSnapshot == request.m_pSnapshot && o.m_pTextReply == request.m_pTextReply)
            return TRUE;
    }
    return FALSE;
}

// Adds delta without going below 0. A failed exchange reloads current, so the clamp is worked out
// again from the latest value.
void CIQFeedLookup::ChangeInProgress(int delta)
{
    int current = m_inProgress.load();
    while (!m_inProgress.compare_exchange_weak(current, std::max(current + delta, 0))) {
    }
}

int CIQFeedLookup::WaitForRequest(CIQFeedWorkRequest& r, CIQFeedWaitLimits::eFamily family, int expected,
                                  TimePoint begun)
{
    using Clock = std::chrono::steady_clock;
    CIQFeedWaitLimits& limits = CIQFeedWaitLimits::Get();
    const int pending = limits.BeginPending(family);
    const int limitMs = limits.Limit(family, expected, pending) * g_msPerSecond.load();
    const int deadlineMs = std::min(kDeadlineLimits * limitMs, kMaxDeadlineSeconds * g_msPerSecond.load());
    // Counted from begun, so time spent waiting for a free slot uses up part of the deadline.
    const auto deadline = begun + std::chrono::milliseconds(deadlineMs);
    r.m_tWaitStart = QxNow();
    BOOL signaled = FALSE;
    for (;;) {
        // Cleared before each round, so that after the wait it shows whether data came during that
        // round.
        r.m_bDataArrived = 0;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        // A round lasts the limit or what is left of the deadline, whichever is shorter: with a
        // limit of 5000 ms and 2000 ms left it waits 2000. A deadline already passed gives a wait
        // of 0, not a negative one.
        if (r.WaitEvent(static_cast<int>(std::min<long long>(limitMs, std::max<long long>(left, 0))))) {
            signaled = TRUE;
            break;
        }
        // Waited out: again only while the reply is still arriving.
        if (!r.m_bDataArrived.load() || Clock::now() >= deadline) break;
    }
    const int result = signaled ? r.m_nResult.load() : r.TimeOut();
    limits.Record(family, !signaled);
    limits.EndPending(family);
    // AllocateRequest picks slots by this time, so it must be set before RunRequest gives the slot
    // back.
    r.m_tWaitEnd = QxNow();
    return result;
}

int CIQFeedLookup::RunRequest(CIQFeedWorkRequest& r, CIQFeedWaitLimits::eFamily family, int expected,
                              TimePoint begun, const std::function<BOOL()>& start)
{
    int result = 0;
    // A duplicate of a running request is not sent; it ends at once with 0, which its caller sees
    // as a failure.
    if (HasEqualRequest(r)) {
        r.SignalRequestDone(0);
    } else {
        // Reset before start, because a quick reply may signal the event before the wait begins,
        // and a later reset would lose that signal.
        r.ResetRequestEvent();
        // Raised before start so that FindSnapshotRequest does not skip a quote that arrives right
        // after the watch is sent.
        ChangeInProgress(1);
        if (start())
            result = WaitForRequest(r, family, expected, begun);
        else
            r.SignalRequestDone(0);
        ChangeInProgress(-1);
    }
    r.m_bWaiting = 0; // last: the slot may be taken again from here on
    m_slotFreed.notify_all();
    return result;
}

BOOL CIQFeedLookup::RequestHistory(const TIQFeedHistoryAsk& ask)
{
    // Held first, released last: the client outlives this call.
    CIQFeedDataRef client(&m_client);
    // Checked before a slot is taken, so a bad symbol neither waits for the table nor occupies a
    // place in it.
    if (!IsSafeSymbol(std::string_view(ask.Symbol.GetString(), static_cast<size_t>(ask.Symbol.GetLength()))))
        return FALSE;
    const TimePoint begun = std::chrono::steady_clock::now();
    CIQFeedWorkRequest* r = AllocateRequest(TRUE, begun);
    if (!r) return FALSE;
    r->m_strPath = ask.Path;
    r->m_strSymbol = ask.Symbol;
    r->m_tBegin = ask.Begin;
    r->m_tEnd = ask.End;
    r->m_nInterval = ask.Interval;
    r->m_nPeriod = ask.Period;
    r->m_nMaxDataPoints = ask.MaxDataPoints;
    r->m_nSmallestDecimals = ask.SmallestDecimals;
    r->m_bPad = ask.Pad;
    r->m_pTextReply = ask.TextReply;
    r->m_nKind = ask.Kind;
    // The slot's fields must be complete here: the estimate reads them, and so does
    // OnStartRequest, which receives just the slot index and the kind.
    const int expected =
        ask.MaxDataPoints > 0 ? ask.MaxDataPoints : ComputeMaxDataPoints(ask.Kind, *r, CTime(QxNow()));
    return RunRequest(*r, CIQFeedWaitLimits::kHistory, expected, begun,
                      [&] { return m_client.PostStartRequest(r->m_nSlot, ask.Kind); }) == 1;
}

BOOL CIQFeedLookup::RequestQuote(TFinancialQuote* quote)
{
    CIQFeedDataRef client(&m_client);
    if (!quote) return FALSE;
    const CString symbol = quote->Symbol.GetString();
    if (!IsSafeSymbol(std::string_view(symbol.GetString(), static_cast<size_t>(symbol.GetLength()))))
        return FALSE;
    const TimePoint begun = std::chrono::steady_clock::now();
    CIQFeedWorkRequest* r = AllocateRequest(FALSE, begun);
    if (!r) return FALSE;
    r->m_strSymbol = symbol;
    r->m_pSnapshot = quote;
    BOOL watched = FALSE;
    const int result = RunRequest(*r, CIQFeedWaitLimits::kQuote, 0, begun, [&] {
        // Set when the watch is attempted, not when it succeeds. It stays FALSE for a duplicate,
        // which sends no watch and so must not remove one.
        watched = TRUE;
        return m_client.SendSnapshotWatch(symbol, TRUE);
    });
    // Takes the temporary watch back whether the request succeeded or not, unless the client
    // itself watches the symbol, whose updates would otherwise stop.
    if (watched && !m_client.IsWatchedSymbol(symbol)) m_client.SendSnapshotWatch(symbol, FALSE);
    return result == 1;
}
