// CAdvDlgsBase: the base of an investment's real-time list dialogs (time and sales, level II
// book). It keeps no history of its own: up to two rings, one of level I quotes and one of level
// II records, each drained by its own worker that hands every item to the derived dialog and then
// says that the batch is done.
//
// The rings hold copies, so a producer may reuse its record at once. A derived dialog stops the
// workers (StopWorkers(TRUE)) first thing in its destructor, before the members its overrides
// touch go.
#pragma once

#include <atomic>
#include <memory>

#include "foundation/base/CircularQueue.h"
#include "foundation/market/TFinancialQuote.h"
#include "foundation/market/TLevelIIQuote.h"
#include "graphs/RealTimeDlgBase.h"
#include "platform/core/Sync.h"

class CAdvDlgsBase : public CRealTimeDlgBase {
public:
    static constexpr int kLevel1RingSize = 500;
    static constexpr int kLevel2RingSize = 300;
    // Five minutes and a quarter second: the workers wake on their events long before.
    static constexpr int kRingWaitMs = 300250;
    static constexpr LPCSTR kShowMillisecondsEntry = "ShowTimeInMilliseconds";
    // The context menu's "Trade" popup, removed without online brokerage.
    static constexpr int kTradePopupPosition = 3;

    CAdvDlgsBase(int kind, const CString& name, const CString& title, UINT templateId, UINT closeMessage,
                 CZEVAProgMngr* programManager, CZEVAPortfolioInvestment* investment, CWnd* parent,
                 int marketTime, int priceFormat, int minWidth, int minHeight, int level1, int level2);
    ~CAdvDlgsBase() override;

    void SetMarketTimeFlag(int marketTime) { m_bMarketTime = marketTime; }
    int GetMarketTimeFlag() const { return m_bMarketTime; }
    // Records the show state, then shows or hides the window.
    virtual void ShowWithState(int showCommand);
    int GetShowState() const { return m_nShowState; }

    // A copy of the item goes into its ring for the worker; ignored while closing, without a
    // running queue or for a disabled one. A full ring refuses the item (GetRefusedCount).
    void QueueLevel1Quote(const TFinancialQuote* quote);
    void QueueLevel2Data(const TLevelIIQuote* record);
    BOOL IsLevel1QueueActive() const { return !m_bClosing && m_Level1Queue.IsActive(); }
    BOOL IsLevel2QueueActive() const { return !m_bClosing && m_Level2Queue.IsActive(); }
    int GetRefusedCount(int level) const
    {
        return (level == 2 ? m_Level2Queue : m_Level1Queue).GetRefusedCount();
    }
    BOOL IsLevel1WorkerStarted() const { return m_pLevel1Worker != nullptr; }
    BOOL IsLevel2WorkerStarted() const { return m_pLevel2Worker != nullptr; }

    // The derived dialog's data lock. The workers hold it while they send their list updates to
    // the dialog's thread, so that thread serves sent messages while it waits for the lock.
    class CDataLock {
    public:
        explicit CDataLock(CAdvDlgsBase& dialog);
        ~CDataLock();
        CDataLock(const CDataLock&) = delete;
        CDataLock& operator=(const CDataLock&) = delete;

    private:
        CCriticalSection& m_lock;
    };

protected:
    // On the workers: one item, then the end of its batch. Nothing here.
    virtual void OnLevel1Quote(const TFinancialQuote* quote) { (void)quote; }
    virtual void OnLevel1QuotesDone() {}
    virtual void OnLevel2Update(const TLevelIIQuote* record) { (void)record; }
    virtual void OnLevel2UpdatesDone() {}

    void StopWorkers(BOOL wait) override;

    CCriticalSection m_Lock;
    // Both are set on the user-interface thread and read by the workers.
    std::atomic<int> m_bMarketTime;
    int m_bPriceFormat;
    std::atomic<int> m_nShowState{SW_SHOW};

private:
    static UINT Level1Worker(LPVOID self);
    static UINT Level2Worker(LPVOID self);
    template <class Record, class OnItem, class OnDone>
    void Drain(CCircularQueue& queue, const Record* ring, int size, OnItem onItem, OnDone onDone);

    BOOL m_bLevel1Enabled;
    BOOL m_bLevel2Enabled;
    std::unique_ptr<TFinancialQuote[]> m_pLevel1Ring;
    std::unique_ptr<TLevelIIQuote[]> m_pLevel2Ring;
    CCircularQueue m_Level1Queue{kLevel1RingSize, kRingWaitMs};
    CCircularQueue m_Level2Queue{kLevel2RingSize, kRingWaitMs};
    CWinThread* m_pLevel1Worker = nullptr;
    CWinThread* m_pLevel2Worker = nullptr;
};
