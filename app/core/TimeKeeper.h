// The clock keeper: a hidden child window of the main view that keeps the computer's clock in step
// with Internet time servers. On its timers a worker asks a daytime server (RFC 867, the NIST line
// format) for the time, sets the clock and adapts its own interval to the size of the corrections.
// While it keeps the clock, the Windows Time service's own synchronisation is switched off.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "foundation/net/OnlineChecks.h"
#include "interfaces/TProxySettings.h"
#include "platform/core/MessageMap.h"
#include "platform/core/Thread.h"
#include "platform/core/Wnd.h"

// The Windows Time service's "Type" value and its update command. This system has no such
// service: the default answers that the value is missing, so the keeper leaves it alone.
class IWindowsTimeService {
public:
    virtual ~IWindowsTimeService() = default;
    // FALSE when the value does not exist.
    virtual BOOL ReadType(CString& type) = 0;
    // Creates the key when missing; FALSE without the right to write it.
    virtual BOOL WriteType(const CString& type) = 0;
    // Runs "w32tm /config /update" on a thread of its own that waits for it.
    virtual void RunConfigUpdate() = 0;
};
IWindowsTimeService& SystemWindowsTimeService();

class CTimeKeeper : public CWnd {
public:
    static constexpr UINT_PTR kInitialSyncTimer = 15;
    static constexpr UINT kInitialSyncDelayMs = 10'000;
    static constexpr UINT_PTR kUpdateTimer = 36;
    static constexpr int64_t kDefaultInterval = 3600;
    static constexpr int64_t kMinimumInterval = 900;
    static constexpr int64_t kMaximumInterval = 43200;
    static constexpr int64_t kIntervalStep = 150;
    static constexpr int kServerCapacity = 15;
    static constexpr UINT kDaytimePort = 13;
    static constexpr int kAnswerCapacity = 200;
    static constexpr DWORD kDefaultReadTimeoutMs = 10'000;
    static constexpr HRESULT kRunInProgress = static_cast<HRESULT>(0x8004020B);

    CTimeKeeper(CWnd* parent = nullptr, TProxySettings* proxy = nullptr, BOOL initialSync = FALSE);
    // Stops and waits for a run still in progress, then restores the Windows Time setting.
    ~CTimeKeeper() override;
    CTimeKeeper(const CTimeKeeper&) = delete;
    CTimeKeeper& operator=(const CTimeKeeper&) = delete;

    using CWnd::Attach;
    // Stores the arguments; re-parents an existing window (and with syncNow starts a run at once,
    // answering 1), else answers Start.
    BOOL Attach(CWnd* parent, TProxySettings* proxy, BOOL syncNow);
    // Creates the window under the parent, arms the timers and takes over the Windows Time setting.
    BOOL Start();

    void SetUpdateInterval(int64_t seconds);
    // The next server after the current one (wrapping), written to the profile.
    int NextServer();

    // One run of the worker: online check, the servers in turn, the clock set and the interval
    // adapted. TRUE when a valid time was obtained.
    BOOL Synchronize();
    // Parses one daytime answer into the server time, reading the answer time from the clock first.
    BOOL ParseAnswer(const CString& answer);
    // Sets the clock to the server time moved on by the time since the answer came, and adapts the
    // interval to the correction.
    void ApplyServerTime();
    // The interval after a correction of `correction` seconds, clamped into the keeper's range.
    static int64_t AdaptInterval(int64_t interval, int64_t correction);

    void ConfigureWindowsTime(BOOL restore);
    void ReconcileDefaultTimeType();

    // Starts a run unless the keeper stops or a run is in progress.
    BOOL StartWorker();
    // Waits for a run in progress to end.
    void WaitForWorker();

    void SetWindowsTimeService(IWindowsTimeService* service) { m_pTimeService = service; }
    void SetReadTimeout(DWORD milliseconds) { m_readTimeoutMs = milliseconds; }

    int64_t GetUpdateInterval() const { return m_nUpdateInterval.load(); }
    int GetServerIndex() const { return m_nServerIndex.load(); }
    int GetServerCount() const { return m_Servers.GetSize(); }
    const CStringArray& GetServers() const { return m_Servers; }
    int64_t GetServerTime() const { return m_ServerTime; }
    BOOL GetLastResult() const { return m_bLastResult; }
    BOOL IsRunning() const { return m_bRunning.load(); }
    BOOL IsStopping() const { return m_bStopping.load(); }
    const CString& GetSavedTimeType() const { return m_strSavedTimeType; }
    const CString& GetAnswerWord(int i) const { return m_AnswerWords[i]; }

    BOOL m_bSetClock = TRUE;
    BOOL m_bAdaptive = FALSE;

protected:
    afx_msg void OnDestroy();
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg LRESULT OnAppClosing(WPARAM, LPARAM);
    afx_msg LRESULT OnNewInterval(WPARAM seconds, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    static UINT WorkerProc(LPVOID param);
    void RunWorker();
    void FillServerList();
    // One daytime read of the server at `index`: TRUE with a non-empty answer.
    BOOL RetrieveAnswer(int index, CString& answer);
    void RestartUpdateTimer();
    // The interval in the profile is in minutes.
    void StoreUpdateInterval(int64_t seconds);
    void RunWindowsTimeUpdate();

    CWnd* m_pParent = nullptr;
    TProxySettings* m_pProxy = nullptr;
    CWebLinks m_WebAccess;
    std::atomic<int64_t> m_nUpdateInterval{kDefaultInterval};
    std::atomic<BOOL> m_bInitialSync{FALSE};
    BOOL m_bLastResult = FALSE;
    std::atomic<BOOL> m_bRunning{FALSE};
    std::atomic<BOOL> m_bStopping{FALSE};
    int64_t m_ServerTime = 0;
    int64_t m_AnswerTime = 0;
    CStringArray m_Servers;
    CString m_AnswerWords[9];
    std::atomic<int> m_nServerIndex{0};
    CString m_strSavedTimeType;
    IWindowsTimeService* m_pTimeService;
    DWORD m_readTimeoutMs = kDefaultReadTimeoutMs;
    std::atomic<HWND> m_hWndSafe{nullptr}; // the window as the worker may see it
    std::mutex m_WorkerLock;
    CWinThread* m_pWorker = nullptr; // kept for joining
};
