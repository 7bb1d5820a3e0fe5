// The base of the program manager: its base settings, the table of windows that receive the
// application's broadcasts, the main view, and a broadcast ring drained by a message thread. The
// servers receive the program manager as a raw pointer and call this part, so every deliverable
// builds the same code and the layout is shared.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "foundation/base/CircularQueue.h"
#include "foundation/net/FetchlinkUpdateParams.h"
#include "foundation/net/TEmailSettings.h"
#include "foundation/system/GlobalRegistrySettings.h"
#include "platform/core/Messages.h"
#include "platform/core/Sync.h"
#include "platform/core/Thread.h"

class CWnd;

// One broadcast waiting in the ring (also the entry of the notification channels' rings).
struct TQueuedMessage {
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

// ---- broadcasts carrying a record
// The record of such a broadcast, copied once from the sender's; each window receives a copy of
// its own, which its message owns (lParam points at it while the window handles the message).
class TBroadcastRecord {
public:
    virtual ~TBroadcastRecord() = default;
    virtual std::unique_ptr<QxMessagePayload> MakeCopy() const = 0;
};

template <class Record> class TBroadcastRecordOf final : public TBroadcastRecord {
public:
    explicit TBroadcastRecordOf(const Record& record) : m_record(record) {}
    std::unique_ptr<QxMessagePayload> MakeCopy() const override { return std::make_unique<TCopy>(m_record); }

private:
    class TCopy final : public QxMessagePayload {
    public:
        explicit TCopy(const Record& record) : m_record(record) {}
        LPARAM Param() const override { return reinterpret_cast<LPARAM>(&m_record); }

    private:
        Record m_record;
    };
    Record m_record;
};

class CBaseProgMgr : private CGlobalRegistrySettings {
public:
    static constexpr int kRingSize = 500;
    static constexpr int kRingWaitMs = 750;

    CBaseProgMgr(LPCSTR registryBasePath, int windowSlots);
    virtual ~CBaseProgMgr();
    CBaseProgMgr(const CBaseProgMgr&) = delete;
    CBaseProgMgr& operator=(const CBaseProgMgr&) = delete;

    // Ends the message thread (a broadcast still in the ring is delivered first); at once when it
    // has ended already.
    void StopMessageThread();

    // TRUE when the window is in the table or took its first free slot; FALSE when it is full.
    BOOL RegisterWindow(CWnd* wnd, const CString& name);
    // Clears the window's slot; no broadcast reaches it once this has returned.
    BOOL UnregisterWindow(CWnd* wnd, const CString& name);
    void SetMainView(CWnd* wnd);
    void ClearMainView();
    CWnd* GetMainView() const;

    // 0 for no window or a window without a handle.
    static BOOL PostToWindow(CWnd* wnd, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT SendToWindow(CWnd* wnd, UINT message, WPARAM wParam, LPARAM lParam);
    // Posts to every slot of [first, last); null bounds stand for the window table's own.
    void PostToAll(UINT message, WPARAM wParam, LPARAM lParam, CWnd** first = nullptr, CWnd** last = nullptr);
    // The bitwise OR of every registered window's answer.
    LRESULT SendToAll(UINT message, WPARAM wParam, LPARAM lParam);
    BOOL PostToMainView(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT SendToMainView(UINT message, WPARAM wParam, LPARAM lParam);
    // Queued: through the ring and the message thread (the caller never waits); otherwise posted
    // to every registered window at once. A queued broadcast finding the ring full is refused and counted.
    void BroadcastMessage(UINT message, WPARAM wParam, LPARAM lParam, BOOL queued);

    // ---- broadcasts carrying a record: the record is copied before the call returns, and every
    // registered window receives its own copy of it (lParam; wParam passes unchanged), never the
    // sender's record, which may change while the windows read. Queued: in turn with the other
    // queued broadcasts, through the ring and the message thread; a full ring refuses it (FALSE,
    // counted). Otherwise posted to every registered window at once.
    template <class Record>
    BOOL BroadcastRecord(UINT message, WPARAM wParam, const Record& record, BOOL queued)
    {
        return BroadcastRecordCopy(message, wParam, std::make_unique<TBroadcastRecordOf<Record>>(record),
                                   queued);
    }
    BOOL BroadcastRecordCopy(UINT message, WPARAM wParam, std::unique_ptr<TBroadcastRecord> record,
                             BOOL queued);
    // Posts a copy of the record to the main view (lParam points at it while the view handles the
    // message, which owns it); FALSE, with the copy freed, when there is no main view to take it.
    template <class Record> BOOL PostRecordToMainView(UINT message, WPARAM wParam, const Record& record)
    {
        return PostRecordCopyToMainView(message, wParam, TBroadcastRecordOf<Record>(record).MakeCopy());
    }
    BOOL PostRecordCopyToMainView(UINT message, WPARAM wParam, std::unique_ptr<QxMessagePayload> copy);

    // The program's data provider (0 the web, 1 IQFeed), saved as a setting when asked. A manager
    // without that setting keeps nothing.
    virtual void SetDataProvider(int value, BOOL save)
    {
        (void)value;
        (void)save;
    }

    BOOL IsMessageThreadRunning() const { return m_bMessageThreadRunning.load(); }
    // Queued broadcasts a full ring refused.
    int GetRefusedBroadcasts() const { return m_Queue.GetRefusedCount(); }
    const CRegistrySection& GetRegistry() const { return *this; }

    // ---- base settings ----------------------------------------------------------------------------
    int m_nColorKind = 0;
    BOOL m_bAllowFeedback = TRUE;
    BOOL m_bAutoSave = FALSE;
    BOOL m_bAutoUpdate = TRUE;
    BOOL m_bReloadLastFile = FALSE;
    BOOL m_bUseOnlineTutorials = FALSE;
    BOOL m_bUseTrayIcon = TRUE;
    COLORREF m_GradientStart2 = 0;
    COLORREF m_GradientEnd2 = 0;
    int m_nAutoUpdateInterval = 15;
    TEmailSettings m_EmailSettings;
    int m_nEmailFormat = 0;
    TProxySettings m_ProxySettings;

    // ---- the settings the prediction engines read (section "Settings"; the program loads them) ----
    BOOL m_bAvgCorrGoalActive = FALSE;
    // Both goals are fractions: the stored percentage divided by 100.
    double m_dAvgCorrGoal = 0.90;
    BOOL m_bConfLevelGoalActive = TRUE;
    double m_dConfLevelGoal = 0.94;
    BOOL m_bShowCurrentNet = FALSE;
    BOOL m_bUseWalkForwardResults = FALSE;
    // Training passes between display updates.
    int m_nUpdateRate = 13;
    BOOL m_bNoUpdates = FALSE;
    // The trade systems' confidence goal (a fraction) and whether the price files' adjusted closes
    // are used.
    BOOL m_bSigConfLevelGoalActive = TRUE;
    double m_dSigConfLevelGoal = 0.94;
    BOOL m_bUseAdjClose = TRUE;
    // The main window: the parent the engines' hidden windows notify; null until the program sets it.
    CWnd* m_pMainWnd = nullptr;

    // ---- the solution views: windows that follow the network in training ------------------------
    // No duplicates; FALSE for no window.
    BOOL AddSolutionView(CWnd* wnd);
    BOOL RemoveSolutionView(CWnd* wnd);
    void SetSolutionViewsActive(BOOL active) { m_bSolutionViewsActive.store(active ? TRUE : FALSE); }
    BOOL AreSolutionViewsActive() const { return m_bSolutionViewsActive.load(); }
    BOOL IsSendingToSolutionViews() const { return m_bSolutionViewsBusy.load(); }
    // Sends UM_SOLUTIONVALUES (channel, value) to every solution view and answers the ORed answers
    // (0 for no view); 1 without sending while the list is not active.
    LRESULT SendToSolutionViews(int channel, LPARAM value);

protected:
    // The one lock of the window table and of the notification channels' tables.
    CCriticalSection& GetTableLock() const { return m_TableLock; }

private:
    static UINT MessageThreadProc(LPVOID self);
    // The window of a slot by the handle it had when it registered; the caller holds the lock.
    HWND SlotHandle(CWnd** slot) const;
    void RunMessageThread();
    void PostToTable(const TQueuedMessage& entry);

    std::atomic<BOOL> m_bMessageThreadRunning{FALSE};
    std::unique_ptr<TQueuedMessage[]> m_pRing;
    CCircularQueue m_Queue;
    // Guards the window table (and the notification channels' tables).
    mutable CCriticalSection m_TableLock;
    std::unique_ptr<CWnd*[]> m_pWindows;
    CWnd** m_pWindowsEnd = nullptr;
    int m_nWindowSlots = 0;
    std::atomic<CWnd*> m_pMainView{nullptr};
    // Several threads may queue at once.
    std::mutex m_RingWriters;
    CWinThread* m_pMessageThread = nullptr;
    std::vector<CWnd*> m_SolutionViews;
    // Beside the window table: each slot's handle, taken when the window registered, so that a
    // window destroyed without unregistering fails as a stale handle and is never touched.
    std::unique_ptr<HWND[]> m_pHandles;
    std::atomic<BOOL> m_bSolutionViewsActive{TRUE};
    std::atomic<BOOL> m_bSolutionViewsBusy{FALSE};
    // The records of queued record broadcasts, by ring index; empty for a plain broadcast.
    std::unique_ptr<std::unique_ptr<TBroadcastRecord>[]> m_pRingRecords =
        std::make_unique<std::unique_ptr<TBroadcastRecord>[]>(kRingSize);
    void PostRecordToTable(UINT message, WPARAM wParam, const TBroadcastRecord& record);
};
