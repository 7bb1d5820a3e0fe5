// CAdvGraphsBase: the base of an investment's real-time graph dialogs (bid/ask/trade graph,
// money-flow graph, technical chart). It keeps the quote history the hosted graph window draws,
// newest first, fed by a worker that drains a ring of level I quotes; the dialog is dragged by its
// body and closes with one notice to its parent.
//
// A derived dialog stops the worker (StopWorkers(TRUE)) first thing in its destructor, before the
// members its overrides touch go.
#pragma once

#include <memory>

#include "foundation/base/CircularQueue.h"
#include "foundation/market/TFinancialQuote.h"
#include "graphs/RealTimeDlgBase.h"
#include "platform/core/Sync.h"
#include "platform/core/Thread.h"

class CGraphicsWnd;

class CAdvGraphsBase : public CRealTimeDlgBase {
public:
    static constexpr int kRingSize = 500;
    // Five minutes and a quarter second: the worker wakes on the event long before.
    static constexpr int kRingWaitMs = 300250;
    static constexpr LPCSTR kTaskName = "ZEVA.exe (Adv Graphs Base Level I Data Handler)";

    CAdvGraphsBase(int graphKind, const CString& name, const CString& title, UINT templateId,
                   UINT closeMessage, CZEVAProgMngr* programManager, CZEVAPortfolioInvestment* investment,
                   const TFinancialQuote* initialQuotes, int initialCount, int capacity, CWnd* parent,
                   CGraphicsWnd* graphWnd, int minWidth, int minHeight, int workerFlag);
    ~CAdvGraphsBase() override;

    // A copy of the quote goes into the ring for the worker. Ignored unless the worker runs, the
    // dialog is created and the queue is active; with trades only, a quote without a priced trade
    // is dropped. A full ring refuses the quote (GetRefusedCount).
    void QueueQuote(const TFinancialQuote* quote);
    // Asks the worker for n more quotes of room.
    void RequestBufferGrow(int n);
    // Asks the worker for room up to capacity quotes when the history holds less.
    void RequestCapacity(int capacity);
    // An option code that reaches every open graph (UM_ADVGRAPHOPTION codes); nothing here.
    virtual void ApplyOption(int code, int value)
    {
        (void)code;
        (void)value;
    }
    int GetRefusedCount() const { return m_Queue.GetRefusedCount(); }
    // No quote waits in the ring (every queued one has been handled).
    BOOL IsQueueEmpty() const { return m_Queue.IsEmpty(); }
    BOOL IsWorkerRunning() const { return m_bWorkerRunning.load(); }

    // A hosted chart's double click, handed to the graph dialog that is its parent (nothing without
    // one): the dialog asks its owner to edit the investment.
    static void ForwardDoubleClick(CWnd* parent, UINT flags, CPoint point);

    // Whether the quote is new against the latest stored one of its kind (trade or not).
    BOOL IsNewQuote(const TFinancialQuote& quote) const;

    // The history, read under the buffer lock.
    CCriticalSection& GetBufferLock() { return m_BufferLock; }
    int GetQuoteCount() const { return m_nQuoteCount; }
    int GetQuoteCapacity() const { return m_nQuoteCapacity; }
    const TFinancialQuote* GetQuotes() const { return m_pQuotes.get(); }

protected:
    // The reference a quote is compared with: the newest of its kind among the pending quotes
    // (oldest first), then among the stored ones they leave room for.
    const TFinancialQuote* FindReference(const TFinancialQuote& quote, const TFinancialQuote* pending,
                                         int pendingCount) const;
    // Puts n quotes (oldest first) on top of the history at once.
    void ShiftIn(const TFinancialQuote* quotes, int n);

    // The start of a derived dialog's destructor: the worker stops, then the hosted graph window and
    // the dialog's own window go, while the members the overrides touch still live.
    void CloseHostedGraph();

    // Applies a pending grow request (under the buffer lock); nothing here.
    virtual void ResizeQuoteBuffer() {}
    // The common step of ResizeQuoteBuffer (under the buffer lock): the history gains the requested
    // room and slack quotes more, keeping its quotes. The request is spent either way; FALSE when
    // none was pending or the memory could not be had, the history as it was.
    BOOL GrowQuoteBuffer(int slack);
    // The history changed (on the worker); nothing here.
    virtual void OnQuotesUpdated() {}

    void StopWorkers(BOOL wait) override;
    void OnPrintGraph() override;
    void OnSaveGraph() override;

    static UINT QuoteWorker(LPVOID self);
    void ProcessQuotes();
    // Inserts the quote at the top, dropping the oldest when full, and keeps the order.
    void InsertQuote(const TFinancialQuote& quote);
    // Inserts the new ones of n quotes (oldest first) as InsertQuote would one by one, moving the
    // history once for the lot; the array is used as scratch. Answers how many went in.
    int InsertQuotes(TFinancialQuote* quotes, int n);

    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    afx_msg LRESULT OnMenuClosed(WPARAM wParam, LPARAM lParam);
    afx_msg void OnTimer(UINT_PTR id);
    DECLARE_MESSAGE_MAP()

    CGraphicsWnd* m_pGraphWnd;
    std::unique_ptr<TFinancialQuote[]> m_pQuotes;
    int m_nQuoteCount = 0;
    int m_nQuoteCapacity = 0;
    // Guarded by the buffer lock.
    BOOL m_bGrowRequested = FALSE;
    int m_nGrowBy = 0;
    CCriticalSection m_BufferLock;
    std::unique_ptr<TFinancialQuote[]> m_pRing;
    // The worker's copy of one drain of the ring.
    std::unique_ptr<TFinancialQuote[]> m_pBatch;
    CCircularQueue m_Queue{kRingSize, kRingWaitMs};
    BOOL m_bWorkerEnabled;
    std::atomic<BOOL> m_bWorkerRunning{FALSE};
    CWinThread* m_pWorker = nullptr;
    BOOL m_bTradesOnly = FALSE;
    // The last mouse point in screen coordinates.
    CPoint m_ptLastMouse{0, 0};
};
