// The brokerage-ratings and earnings-surprise tools: both watch a site's calendar in the
// background on the schedule of their level, turn each listed event into a rating record that
// fetches and scores the security's data on a thread of its own, and list, keep and alert on the
// results. CRatingAnalysisTool is their common body; each tool names its own dialog, timer,
// schedule, settings, files and texts.
#pragma once

#include <atomic>
#include <mutex>

#include "foundation/system/TaskCrashChecker.h"
#include "platform/gui/CommonControlObjects.h"
#include "platform/gui/DispatchMap.h"
#include "servers/zevatools/host/ToolsBase.h"
#include "servers/zevatools/web/RatingPages.h"
#include "servers/zevatools/web/RatingToolState.h"
#include "servers/zevatools/web/RatingsSchedule.h"
#include "uilib/ListCtrlExt.h"

struct TRatingToolTraits {
    int kind; // eRatingToolKind
    UINT dialog;
    UINT_PTR updateTimer;
    UINT activationDelay; // ms to the first tick after activation or a level change
    UINT fallbackDelay;   // ms when the schedule has no time ahead
    const TRatingsSchedule* schedule;
    const char* settingsSection;
    const char* viewSection;
    const char* crashMarker;
    const char* resultsFile;
    int defaultSortColumn;
    const char* emptyText;
    const char* crashMessage;
    const char* siteName; // the caption "Ratings Provided by" and the tip name "Online"
};

class CRatingAnalysisTool : public CToolsBase {
public:
    static constexpr UINT_PTR kWatchdogTimer = 55;
    static constexpr UINT kWatchdogMs = 900000;
    static constexpr int kMaxRunningRecords = 10;
    static constexpr const char* kSecondCopyText = "Monitored by the first running copy of ZEVA";
    static constexpr UINT kCrashStyle = 0x630;
    static constexpr int kEmailAnswer = 20;
    static constexpr const char* kExportFilter =
        "Web Page (*.htm;*.html)|*.htm|CSV (Comma Delimited)(*.csv)|*.csv|Text (Tab "
        "Delimited)(*.txt)|*.txt||";

    CRatingAnalysisTool(const TRatingToolTraits& traits, int hostIndex);
    ~CRatingAnalysisTool() override;

    int Create(CWnd* parent, CWnd* viewCtrl, CPortfolio* portfolio, CZEVAProgMngr* progMngr,
               CCOMContainer* container, RECT* clientRect = nullptr) override;
    void ResizeTool(int dx, int dy, BOOL repaint) override;
    void DoDataExchange(CDataExchange* pDX) override;

    void StartRefresh();
    void ScheduleNextUpdate();
    LONGLONG CalcNextUpdateDelay() const;
    // Stops the refresh and every record; waits until they finished, at most the rounds' time.
    void StopBackgroundTask(int rounds);
    bool AllRecordsFinished(int* unfinished = nullptr) const;

    // Pauses of the record starts and the rounds' unit of StopBackgroundTask; tests shrink them.
    static inline DWORD s_nRecordPauseMs = 250;
    static inline DWORD s_nStopUnitMs = 1000;

    const TRatingToolTraits& Traits() const { return m_Traits; }

    // The clicks of the update controls.
    void OnUpdateNowClicked() { StartRefresh(); }
    void OnManualUpdateClicked();
    void OnHideBadOppsClicked();

    // ---- state (public for the tests)
    TRatingToolState m_State;
    CRatingScales m_Scales;
    CTaskCrashChecker m_CrashChecker;
    CListCtrlExt m_List;
    CWnd m_UpdateNow, m_ManualUpdate, m_HideBadOpps, m_SubscriptionLabel, m_Status, m_SiteLink;
    CComboBox m_Subscription;
    CProgressCtrl m_Progress;
    CString m_strResultsPath;
    std::atomic<int> m_bBusy{0};
    std::atomic<int> m_bCancel{0};
    std::atomic<int> m_nRunning{0};
    std::atomic<int> m_bNewData{0};
    int m_bAutoUpdatesStopped = 0;
    int m_bFirstTimer = 0;
    int m_bInitialized = 0;
    int m_bManualUpdate = 0;
    int m_bSecondCopy = 0;
    std::atomic<int> m_bWorkerAlive{0};

protected:
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg LRESULT OnStartupComplete(WPARAM, LPARAM);
    afx_msg LRESULT OnAppClosing(WPARAM, LPARAM);
    afx_msg LRESULT OnRatingInfoDone(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnPortfolioNotice(WPARAM, LPARAM);
    afx_msg LRESULT OnColumnClick(WPARAM wParam, LPARAM);
    afx_msg LRESULT OnColumnOrder(WPARAM, LPARAM);
    afx_msg LRESULT OnColumnWidth(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnScheduleMessage(WPARAM, LPARAM);
    afx_msg void OnSubscriptionChange();
    afx_msg void OnListDoubleClick(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnAddSelected();
    afx_msg LRESULT OnPrepareMenu(WPARAM wParam, LPARAM);
    afx_msg void OnExportRatings();
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()

    // The tool's own steps of a refresh: the page and its records.
    virtual int RetrievePage() = 0;
    virtual void ParseRecords(RatingRecords& fresh) = 0;
    // Activation: the brokerage tool loads its rating scales first.
    virtual void OnActivate() {}
    // The static 4006's caption, tip and address for the level.
    virtual void SetSiteCaptions() = 0;

    TRatingToolTraits m_Traits;

private:
    static UINT RefreshThread(LPVOID param);
    void RunRefresh();
    void StartRecordRetrievals();
    void StopRecords();
    void EndBusy();
    void ReadSettings();
    void CheckLastRun();
    void EnableControls();
    void OnAllRecordsFinished();
    int FinishedCount() const;

    std::mutex m_StartLock;
    // Guards the records: the refresh thread merges and starts them while this window's thread
    // sorts, lists and stores them.
    mutable std::recursive_mutex m_RecordsLock;
};

class CToolBrokerageRatingsAnalysis : public CRatingAnalysisTool {
public:
    static constexpr int kBrokerageKind = 4;
    CToolBrokerageRatingsAnalysis();

    // The rating types dialog; changed types are stored and the day's page counts as new.
    void Customize();

protected:
    int RetrievePage() override;
    void ParseRecords(RatingRecords& fresh) override;
    void OnActivate() override;
    void SetSiteCaptions() override;
    afx_msg void OnCustomize() { Customize(); }
    DECLARE_MESSAGE_MAP()
};

class CToolEarningsAnalysis : public CRatingAnalysisTool {
public:
    static constexpr int kEarningsKind = 5;
    CToolEarningsAnalysis();
    // Drops the stored column order and widths of the earnings list.
    static void ResetEarningsColumnLayout();

protected:
    int RetrievePage() override;
    void ParseRecords(RatingRecords& fresh) override;
    void SetSiteCaptions() override;
};

const TRatingToolTraits& GetBrokerageRatingsTraits();
const TRatingToolTraits& GetEarningsTraits();
