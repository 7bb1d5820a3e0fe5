/*
 * Keeps a graph dialog's quote history current and lets the user drag the window by its body.
 * Quotes enter through QueueQuote into a ring; the worker in ProcessQuotes drains them in batches,
 * keeps those of its own symbol and passes them to InsertQuotes. That step drops repeats and puts
 * the rest on top of the newest-first history under the buffer lock, after which OnQuotesUpdated
 * runs. Growing the history is only requested by other callers and is carried out on the worker,
 * between batches. The worker must be stopped before the windows and the arrays go.
 */
#include "graphs/AdvGraphsBase.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "foundation/system/ExceptionExt.h"
#include "graphs/GraphHelpers.h"
#include "platform/core/WinMessages.h"
#include "uilib/GraphicsWnd.h"

namespace {

bool IsTrade(const TFinancialQuote& q)
{
    return q.QuoteStatusC != 0;
}

bool SameTime(const CTimeEx& a, const CTimeEx& b)
{
    return !(a < b) && !(b < a);
}

// Whether the compared fields of a quote differ from the reference of its kind.
bool FieldsDiffer(const TFinancialQuote& q, const TFinancialQuote& ref)
{
    // For quotes from other sources the price alone counts here, so a changed size or volume at
    // the same price is no difference.
    if (ref.QuoteSource != kRealTimeFeedSource) return q.Last != ref.Last;
    if (IsTrade(q))
        return q.NumTrades != ref.NumTrades || q.Last != ref.Last || q.TradeVolume != ref.TradeVolume;
    return q.Ask != ref.Ask || q.Bid != ref.Bid || q.Last != ref.Last || q.AskSize != ref.AskSize ||
           q.BidSize != ref.BidSize;
}

} // namespace

BEGIN_MESSAGE_MAP(CAdvGraphsBase, CRealTimeDlgBase)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDBLCLK()
ON_MESSAGE(UM_MENUCLOSED, &CAdvGraphsBase::OnMenuClosed)
ON_WM_TIMER()
END_MESSAGE_MAP()

CAdvGraphsBase::CAdvGraphsBase(int graphKind, const CString& name, const CString& title, UINT templateId,
                               UINT closeMessage, CZEVAProgMngr* programManager,
                               CZEVAPortfolioInvestment* investment, const TFinancialQuote* initialQuotes,
                               int initialCount, int capacity, CWnd* parent, CGraphicsWnd* graphWnd,
                               int minWidth, int minHeight, int workerFlag)
    : CRealTimeDlgBase(graphKind, name, title, templateId, closeMessage, programManager, investment, parent,
                       minWidth, minHeight),
      m_pGraphWnd(graphWnd), m_bWorkerEnabled(workerFlag == 1)
{
    m_bGraphCommands = TRUE;
    CString eventName;
    eventName.Format("Adv Graph %llu Level 1 Quote Lock", static_cast<unsigned long long>(m_nIdentity));
    m_Queue.CreateSignalEvent(eventName);
    m_pRing.reset(new (std::nothrow) TFinancialQuote[kRingSize]);
    m_pBatch.reset(new (std::nothrow) TFinancialQuote[kRingSize]);
    if (capacity > 0) m_pQuotes.reset(new (std::nothrow) TFinancialQuote[static_cast<size_t>(capacity)]);
    // A failed allocation leaves count and capacity at zero, which the insert functions test. The
    // count is clamped: 120 initial quotes with a capacity of 100 keep the first 100, and a null
    // array starts an empty history.
    if (m_pQuotes) {
        m_nQuoteCapacity = capacity;
        m_nQuoteCount = std::min(std::max(initialCount, 0), capacity);
        if (initialQuotes && m_nQuoteCount > 0)
            std::copy_n(initialQuotes, m_nQuoteCount, m_pQuotes.get());
        else
            m_nQuoteCount = 0;
    }
    // Started last, because the worker uses the ring, the batch and the history set up above.
    if (m_bWorkerEnabled && m_pRing && m_pBatch)
        m_pWorker = StartWorker(m_Queue, &CAdvGraphsBase::QuoteWorker);
}

CAdvGraphsBase::~CAdvGraphsBase()
{
    CloseOnDestruction();
}

void CAdvGraphsBase::CloseHostedGraph()
{
    StopWorkers(TRUE);
    if (m_pGraphWnd && m_pGraphWnd->GetSafeHwnd()) m_pGraphWnd->DestroyWindow();
    if (::IsWindow(m_hWnd)) DestroyWindow();
}

void CAdvGraphsBase::StopWorkers(BOOL wait)
{
    // The queue goes inactive before the join because the worker's loops end only on that test.
    // Without the wait, the worker may still be running on return.
    m_bClosing = TRUE;
    m_Queue.SetActive(FALSE);
    if (wait) JoinWorker(m_pWorker);
}

void CAdvGraphsBase::QueueQuote(const TFinancialQuote* quote)
{
    if (!m_bWorkerEnabled || !quote || !m_bCreated || !m_Queue.IsActive() || !m_pRing) return;
    if (m_bTradesOnly && !IsPricedSale(*quote)) return;
    // The slot at the write position is never one the worker still has to read.
    m_pRing[m_Queue.GetWriteIndex()] = *quote;
    // The index moves after the slot is filled, so the worker's count never covers a quote still
    // being copied. Nothing locks the slot, so callers must queue from one thread at a time.
    if (m_Queue.AdvanceWriteIndex()) m_Queue.Signal();
}

void CAdvGraphsBase::RequestBufferGrow(int n)
{
    if (n < 1) return;
    CSingleLock lock(&m_BufferLock, TRUE);
    // A later request replaces a pending one instead of adding to it: 50 and then 20 leaves 20.
    // The worker is not signalled, so the request waits until it next wakes.
    m_bGrowRequested = TRUE;
    m_nGrowBy = n;
}

void CAdvGraphsBase::RequestCapacity(int capacity)
{
    int held = 0;
    {
        CSingleLock lock(&m_BufferLock, TRUE);
        held = m_nQuoteCapacity;
    }
    if (capacity - held >= 1) RequestBufferGrow(capacity - held);
}

BOOL CAdvGraphsBase::GrowQuoteBuffer(int slack)
{
    if (!m_bGrowRequested) return FALSE;
    // With 300 held, 200 requested and a slack of 50 the new array has 550 places.
    const int capacity = m_nQuoteCapacity + m_nGrowBy + slack;
    std::unique_ptr<TFinancialQuote[]> grown(new (std::nothrow)
                                                 TFinancialQuote[static_cast<size_t>(capacity)]);
    m_bGrowRequested = FALSE;
    m_nGrowBy = 0;
    if (!grown) return FALSE;
    if (m_pQuotes) std::copy_n(m_pQuotes.get(), m_nQuoteCapacity, grown.get());
    // This frees the old array, so a pointer from GetQuotes is good only while the buffer lock is
    // held.
    m_pQuotes = std::move(grown);
    m_nQuoteCapacity = capacity;
    return TRUE;
}

UINT CAdvGraphsBase::QuoteWorker(LPVOID self)
{
    InstallExceptionTranslator(kTaskName);
    auto* dialog = static_cast<CAdvGraphsBase*>(self);
    dialog->m_bWorkerRunning = TRUE;
    dialog->ProcessQuotes();
    dialog->m_bWorkerRunning = FALSE;
    return 0;
}

void CAdvGraphsBase::ProcessQuotes()
{
    while (m_Queue.IsActive()) {
        m_Queue.WaitWhileEmpty();
        if (!m_Queue.IsActive()) break;
        int read = m_Queue.GetReadIndex();
        m_Queue.WrapIndex(read);
        int n = m_Queue.GetWriteIndex() - read;
        // The write position may have wrapped past the end: read 490 and write 10 give -480, plus
        // 500 makes 20 waiting quotes. Quotes queued after this count wait for the next round.
        if (n < 0) n += kRingSize;
        {
            CSingleLock lock(&m_BufferLock, TRUE);
            if (m_bGrowRequested) ResizeQuoteBuffer();
        }
        int taken = 0;
        for (int i = 0; i < n && m_Queue.IsActive(); ++i) {
            read = m_Queue.GetReadIndex();
            m_Queue.WrapIndex(read);
            if (m_strSymbol == m_pRing[read].Symbol.GetString()) m_pBatch[taken++] = m_pRing[read];
            // Only now may the producer reuse the slot.
            m_Queue.IncrementReadIndex();
            m_Queue.WrapReadIndex();
        }
        // InsertQuotes has released its lock by the time the notice runs, and a batch of repeats
        // alone gives no notice.
        if (taken > 0 && InsertQuotes(m_pBatch.get(), taken) > 0) OnQuotesUpdated();
    }
}

const TFinancialQuote* CAdvGraphsBase::FindReference(const TFinancialQuote& quote,
                                                     const TFinancialQuote* pending, int pendingCount) const
{
    // Walks back from the newest pending quote. For the stored ones, a full history of 100 with 3
    // pending leaves only the first 97 as candidates.
    for (int i = pendingCount - 1; i >= 0; --i)
        if (IsTrade(pending[i]) == IsTrade(quote)) return &pending[i];
    if (!m_pQuotes) return nullptr;
    // Stored quotes that the pending ones will push out are no reference any more.
    const int stored = std::min(m_nQuoteCount, m_nQuoteCapacity - pendingCount);
    for (int i = 0; i < stored; ++i)
        if (IsTrade(m_pQuotes[i]) == IsTrade(quote)) return &m_pQuotes[i];
    return nullptr;
}

BOOL CAdvGraphsBase::IsNewQuote(const TFinancialQuote& quote) const
{
    // Takes no lock itself, so the caller holds the buffer lock while the worker may change the
    // history. The first quote of its kind is always new.
    const TFinancialQuote* ref = m_nQuoteCount > 0 ? FindReference(quote, nullptr, 0) : nullptr;
    if (!ref) return TRUE;
    return FieldsDiffer(quote, *ref) || !SameTime(quote.QuoteTime.Get(), ref->QuoteTime.Get());
}

int CAdvGraphsBase::InsertQuotes(TFinancialQuote* quotes, int n)
{
    CSingleLock lock(&m_BufferLock, TRUE);
    if (!m_pQuotes || m_nQuoteCapacity <= 0) return 0;
    // The new quotes are gathered at the front of the array, oldest first, each taking its time
    // from the one before it as a single insertion would; a quote that would reorder the history
    // goes in on its own.
    int pending = 0, inserted = 0;
    for (int i = 0; i < n; ++i) {
        TFinancialQuote& q = quotes[i];
        const TFinancialQuote* ref = FindReference(q, quotes, pending);
        if (ref && !FieldsDiffer(q, *ref) && SameTime(q.QuoteTime.Get(), ref->QuoteTime.Get())) continue;
        const TFinancialQuote* before = pending > 0         ? &quotes[pending - 1]
                                        : m_nQuoteCount > 0 ? &m_pQuotes[0]
                                                            : nullptr;
        ++inserted;
        // A late quote from the same source takes the time before it: 10:00:03 after 10:00:05 is
        // stored as 10:00:05. From another source it keeps its time, so the pending quotes go in
        // first and InsertQuote then sorts it into place.
        if (m_nQuoteCapacity >= 2 && before && q.QuoteTime.Get() < before->QuoteTime.Get()) {
            if (q.QuoteSource != before->QuoteSource) {
                ShiftIn(quotes, pending);
                pending = 0;
                InsertQuote(q);
                continue;
            }
            q.QuoteTime = before->QuoteTime;
        }
        // Closes the gaps left by skipped quotes. The target is never beyond the quote being read,
        // so no unread quote is overwritten.
        if (pending != i) quotes[pending] = q;
        ++pending;
    }
    ShiftIn(quotes, pending);
    return inserted;
}

void CAdvGraphsBase::ShiftIn(const TFinancialQuote* quotes, int n)
{
    if (n <= 0) return;
    // With capacity 100, 99 stored and 3 new, 97 old quotes are kept and the count becomes 100.
    // When more arrive than fit, only the newest survive.
    const int fresh = std::min(n, m_nQuoteCapacity);
    const int kept = std::min(m_nQuoteCount, m_nQuoteCapacity - fresh);
    std::memmove(static_cast<void*>(m_pQuotes.get() + fresh), m_pQuotes.get(),
                 sizeof(TFinancialQuote) * kept);
    for (int i = 0; i < fresh; ++i)
        m_pQuotes[i] = quotes[n - 1 - i];
    m_nQuoteCount = fresh + kept;
}

void CAdvGraphsBase::InsertQuote(const TFinancialQuote& quote)
{
    // InsertQuotes already holds this lock when it calls here; a critical section lets the same
    // thread enter again.
    CSingleLock lock(&m_BufferLock, TRUE);
    if (!m_pQuotes || m_nQuoteCapacity <= 0) return;
    ShiftIn(&quote, 1);
    if (m_nQuoteCount < 2) return;
    TFinancialQuote& newest = m_pQuotes[0];
    const TFinancialQuote& previous = m_pQuotes[1];
    if (!(newest.QuoteTime.Get() < previous.QuoteTime.Get())) return;
    if (newest.QuoteSource == previous.QuoteSource) {
        newest.QuoteTime = previous.QuoteTime;
        return;
    }
    std::sort(m_pQuotes.get(), m_pQuotes.get() + m_nQuoteCount,
              [](const TFinancialQuote& a, const TFinancialQuote& b) {
                  return b.QuoteTime.Get() < a.QuoteTime.Get();
              });
}

void CAdvGraphsBase::OnPrintGraph()
{
    if (!m_pGraphWnd || (m_nKind != 1 && m_nKind != 2)) return;
    CString title;
    title.Format(m_nKind == 1 ? "%s's Trade Graph" : "%s's Money Flow Graph", m_strSymbol.GetString());
    m_pGraphWnd->Print(title, TRUE, nullptr);
}

void CAdvGraphsBase::OnSaveGraph()
{
    if (m_pGraphWnd) m_pGraphWnd->SaveAsBitmap(8, 0);
}

void CAdvGraphsBase::OnLButtonDown(UINT, CPoint point)
{
    // A click while the menu counts as shown only clears that flag and starts no drag.
    if (IsMenuShown() || !m_bCreated) {
        SetMenuShown(FALSE);
        return;
    }
    SetCapture();
    m_ptLastMouse = point;
    ClientToScreen(&m_ptLastMouse);
}

void CAdvGraphsBase::OnLButtonUp(UINT, CPoint)
{
    if (GetCapture() == this) ::ReleaseCapture();
}

void CAdvGraphsBase::OnMouseMove(UINT flags, CPoint point)
{
    if (m_bCreated) {
        CPoint screen = point;
        ClientToScreen(&screen);
        // Capture marks a drag in progress. Screen coordinates are compared because client ones
        // shift with the window: from 400,300 to 410,295 moves it 10 right and 5 up.
        if (!IsMenuShown() && GetCapture() == this && screen != m_ptLastMouse) {
            CRect window;
            GetWindowRect(&window);
            window.OffsetRect(screen.x - m_ptLastMouse.x, screen.y - m_ptLastMouse.y);
            SetWindowPos(nullptr, window.left, window.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        m_ptLastMouse = screen;
    }
    CQXDialog::OnMouseMove(flags, point);
}

void CAdvGraphsBase::ForwardDoubleClick(CWnd* parent, UINT flags, CPoint point)
{
    if (auto* graph = dynamic_cast<CAdvGraphsBase*>(parent)) graph->OnLButtonDblClk(flags, point);
}

void CAdvGraphsBase::OnLButtonDblClk(UINT, CPoint)
{
    PostToParent(UM_EDITINVESTMENT, static_cast<WPARAM>(InvestmentHandle()), 0);
}

LRESULT CAdvGraphsBase::OnMenuClosed(WPARAM, LPARAM)
{
    // The menu flag stays set until the timer fires, so a click arriving just after the menu
    // closes is still not taken for a drag.
    SetTimer(kMenuTimer, kMenuTimerMs, nullptr);
    return 0;
}

void CAdvGraphsBase::OnTimer(UINT_PTR id)
{
    if (id != kMenuTimer) {
        Default();
        return;
    }
    // Windows timers repeat, so it is killed on its first tick.
    KillTimer(kMenuTimer);
    SetMenuShown(FALSE);
    OnMenuTimer();
}
