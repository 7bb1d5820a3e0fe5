/*
 * Feeds real-time quotes from producers to a dialog through two bounded rings, each with its own
 * worker thread. The queue methods copy a record into the ring and signal its event; the worker
 * wakes in Drain, passes the pending records one by one to the derived class's overrides and then
 * reports the end of the batch. The closing flag and the queues' active state are shared by both
 * sides, and StopWorkers uses them to end the loops before it joins the threads.
 */
#include "graphs/AdvDlgsBase.h"

#include <new>

#include "foundation/system/ExceptionExt.h"
#include "platform/core/Messages.h"

namespace {

constexpr LPCSTR kLevel1TaskName = "ZEVA.exe (Level II Data Dlg Level I Data Handler)";
constexpr LPCSTR kLevel2TaskName = "ZEVA.exe (Level II Data Dlg Level II Data Handler)";

// Names the queue's event after the dialog and makes the queue wait on it.
void NameQueue(CCircularQueue& queue, int level, std::uint64_t identity)
{
    // The identity and level keep the event names of different dialogs and rings apart: identity 7
    // at level 2 gives "Adv Dlg 7 Level 2 Quote Lock".
    CString name;
    name.Format("Adv Dlg %llu Level %i Quote Lock", static_cast<unsigned long long>(identity), level);
    queue.CreateSignalEvent(name);
}

// Copies the record into the free slot at the write position and hands it on.
template <class Record> void Enqueue(CCircularQueue& queue, Record* ring, const Record& record)
{
    // The copy must come before the advance, because moving the write index is what shows the slot
    // to the worker. A refused advance sends no signal.
    ring[queue.GetWriteIndex()] = record;
    if (queue.AdvanceWriteIndex()) queue.Signal();
}

} // namespace

CAdvDlgsBase::CDataLock::CDataLock(CAdvDlgsBase& dialog) : m_lock(dialog.m_Lock)
{
    // A free lock is taken at once without pumping. Otherwise the same zero-wait attempt is
    // repeated between served messages, since a plain blocking wait would deadlock with a worker
    // that is sending to this thread.
    if (m_lock.Lock(0)) return;
    WaitServingSentMessages([this] { return m_lock.Lock(0) != FALSE; }, 1, INFINITE);
}

CAdvDlgsBase::CDataLock::~CDataLock()
{
    m_lock.Unlock();
}

CAdvDlgsBase::CAdvDlgsBase(int kind, const CString& name, const CString& title, UINT templateId,
                           UINT closeMessage, CZEVAProgMngr* programManager,
                           CZEVAPortfolioInvestment* investment, CWnd* parent, int marketTime,
                           int priceFormat, int minWidth, int minHeight, int level1, int level2)
    : CRealTimeDlgBase(kind, name, title, templateId, closeMessage, programManager, investment, parent,
                       minWidth, minHeight),
      m_bMarketTime(marketTime), m_bPriceFormat(priceFormat), m_bLevel1Enabled(level1 == 1),
      m_bLevel2Enabled(level2 == 1)
{
    // The worker starts last because it uses the event and the ring straight away. If the
    // allocation fails no worker starts, and the queue method drops its quotes on the null ring.
    if (m_bLevel1Enabled) {
        NameQueue(m_Level1Queue, 1, m_nIdentity);
        m_pLevel1Ring.reset(new (std::nothrow) TFinancialQuote[kLevel1RingSize]);
        if (m_pLevel1Ring) m_pLevel1Worker = StartWorker(m_Level1Queue, &CAdvDlgsBase::Level1Worker);
    }
    if (m_bLevel2Enabled) {
        NameQueue(m_Level2Queue, 2, m_nIdentity);
        m_pLevel2Ring.reset(new (std::nothrow) TLevelIIQuote[kLevel2RingSize]);
        if (m_pLevel2Ring) m_pLevel2Worker = StartWorker(m_Level2Queue, &CAdvDlgsBase::Level2Worker);
    }
}

CAdvDlgsBase::~CAdvDlgsBase()
{
    CloseOnDestruction();
}

void CAdvDlgsBase::StopWorkers(BOOL wait)
{
    // The flag is set before the queues are deactivated, so a worker that wakes already finds
    // itself closing. Without wait, the workers may still be running on return.
    m_bClosing = TRUE;
    m_Level1Queue.SetActive(FALSE);
    m_Level2Queue.SetActive(FALSE);
    if (!wait) return;
    JoinWorker(m_pLevel1Worker);
    JoinWorker(m_pLevel2Worker);
}

void CAdvDlgsBase::ShowWithState(int showCommand)
{
    // Stored first, so handlers that run during ShowWindow already see the new state.
    m_nShowState = showCommand;
    ShowWindow(showCommand);
}

void CAdvDlgsBase::QueueLevel1Quote(const TFinancialQuote* quote)
{
    if (!m_bLevel1Enabled || !quote || !IsLevel1QueueActive() || !m_pLevel1Ring) return;
    Enqueue(m_Level1Queue, m_pLevel1Ring.get(), *quote);
}

void CAdvDlgsBase::QueueLevel2Data(const TLevelIIQuote* record)
{
    if (!m_bLevel2Enabled || !record || !IsLevel2QueueActive() || !m_pLevel2Ring) return;
    Enqueue(m_Level2Queue, m_pLevel2Ring.get(), *record);
}

template <class Record, class OnItem, class OnDone>
void CAdvDlgsBase::Drain(CCircularQueue& queue, const Record* ring, int size, OnItem onItem, OnDone onDone)
{
    // Tested again after the wait and between items, so a stop abandons the rest of a batch and
    // skips its onDone call.
    const auto active = [this, &queue] { return !m_bClosing && queue.IsActive(); };
    while (active()) {
        queue.WaitWhileEmpty();
        if (!active()) break;
        int read = queue.GetReadIndex();
        queue.WrapIndex(read);
        // Equal indices mean an empty ring; a negative difference means the writer has wrapped.
        // With size 500, read 498 and write 3, n is -495 + 500 = 5: slots 498, 499, 0, 1 and 2.
        // The count is fixed here, so later arrivals belong to the next batch.
        int n = queue.GetWriteIndex() - read;
        if (n < 0) n += size;
        for (int i = 0; i < n && active(); ++i) {
            read = queue.GetReadIndex();
            queue.WrapIndex(read);
            onItem(&ring[read]);
            // Only now may the producer reuse the slot.
            queue.IncrementReadIndex();
            queue.WrapReadIndex();
        }
        if (active()) onDone();
    }
}

UINT CAdvDlgsBase::Level1Worker(LPVOID self)
{
    InstallExceptionTranslator(kLevel1TaskName);
    auto* d = static_cast<CAdvDlgsBase*>(self);
    d->Drain(
        d->m_Level1Queue, d->m_pLevel1Ring.get(), kLevel1RingSize,
        [d](const TFinancialQuote* q) { d->OnLevel1Quote(q); }, [d] { d->OnLevel1QuotesDone(); });
    return 0;
}

UINT CAdvDlgsBase::Level2Worker(LPVOID self)
{
    InstallExceptionTranslator(kLevel2TaskName);
    auto* d = static_cast<CAdvDlgsBase*>(self);
    d->Drain(
        d->m_Level2Queue, d->m_pLevel2Ring.get(), kLevel2RingSize,
        [d](const TLevelIIQuote* r) { d->OnLevel2Update(r); }, [d] { d->OnLevel2UpdatesDone(); });
    return 0;
}
