/*
 * Runs the brokerage ratings and earnings tools: it retrieves a site's page on a schedule, merges
 * the parsed rows into m_State.Records, has the records retrieve their own data, then sorts,
 * shows, alerts and saves. StartRefresh starts a worker thread that runs RunRefresh; finished
 * records report to the window's thread through OnRatingInfoDone, and the last one leads to
 * OnAllRecordsFinished. m_RecordsLock guards the records between the threads, m_bBusy marks a
 * running task and m_bCancel ends it. The derived classes supply page, parsing and captions, and
 * the traits tables hold the constants that differ.
 */
#include "servers/zevatools/web/RatingAnalysisTool.h"

#include <algorithm>

#include "foundation/files/PathHelpers.h"
#include "foundation/programs/TAddSymbolsRequest.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/ExceptionExt.h"
#include "foundation/system/RegistryAccess.h"
#include "foundation/system/ThreadPool.h"
#include "interfaces/_DQXCheck.h"
#include "interfaces/_DQXStatic.h"
#include "platform/core/WinMessages.h"
#include "platform/core/WndLayer.h"
#include "portfolio/Portfolio.h"
#include "portfolio/PortfolioInvestment.h"
#include "servers/zevatools/ZEVAToolsResource.h"
#include "servers/zevatools/host/ToolFactories.h"
#include "servers/zevatools/web/CustomizeBRATool.h"
#include "servers/zevatools/web/RatingAlerts.h"
#include "servers/zevatools/web/RatingList.h"
#include "uilib/FileDialogExt.h"
#include "uilib/QXMessageBox.h"
#include "uilib/WindowLayout.h"

namespace {

// Posted by the refresh worker: the next tick is set on the window's own thread.
constexpr UINT kScheduleMessage = WM_APP + 0x3704;
constexpr const char* kToolsKey = "Software\\Quarvex Tech\\ZEVATools\\";
constexpr int kUSEarningsSurpriseLink = 38;

constexpr const char* kBrokerageCrash =
    "The Brokerage Ratings Analysis Tool failed to complete it's\nbackground task and appears to have "
    "resulted in "
    "ZEVA crashing.\nTo restore stability this tool has been set to manual update\nonly. Please report this "
    "problem to Quarvex Technologies\nas soon as possible.";
constexpr const char* kEarningsCrash = "The Earnings Analysis Tool failed to complete it's background\ntask "
                                       "and appears to have resulted in ZEVA "
                                       "crashing.\nTo restore stability this tool has been set to manual "
                                       "update\nonly. Please report this problem "
                                       "to Quarvex Technologies\nas soon as possible.";

// Filled by position, so the values must stay in the order in which TRatingToolTraits declares its
// members; the earnings table below follows the same order.
const TRatingToolTraits kBrokerageTraits = {
    RATING_TOOL_BROKERAGE,
    IDD_TOOL_BROKERAGE_RATINGS,
    2,
    60000,
    420000,
    &kBrokerageRatingsSchedule,
    "BRSettings",
    "BRView",
    CTaskCrashChecker::kBrokerageRatingsAnalysis,
    "BR.csv",
    2,
    "No Ratings to Display",
    kBrokerageCrash,
    "Briefing",
};

const TRatingToolTraits kEarningsTraits = {
    RATING_TOOL_EARNINGS,
    IDD_TOOL_EARNINGS,
    5,
    70000,
    900000,
    &kEarningsSchedule,
    "EarningsSettings",
    "EarningsView",
    CTaskCrashChecker::kEarningsAnalysis,
    "Earnings.csv",
    7,
    "No Earnings to Display",
    kEarningsCrash,
    "Briefing",
};

// Indexed by rating type, in the same order as the flags of the customize dialog, because
// Customize copies the dialog's array straight into TypeEnabled. The defaults below also match
// that dialog's defaults.
constexpr const char* kTypeSettings[RATING_TYPE_COUNT] = {"UpgradesAllowed", "DowngradesAllowed",
                                                          "CoverageInitAllowed", "CoverageDroppedAllowed",
                                                          "PriceTrgtChangedAllowed"};
constexpr int kTypeDefaults[RATING_TYPE_COUNT] = {1, 1, 0, 0, 0};

} // namespace

const TRatingToolTraits& GetBrokerageRatingsTraits()
{
    return kBrokerageTraits;
}

const TRatingToolTraits& GetEarningsTraits()
{
    return kEarningsTraits;
}

// The three portfolio notices share one handler, since the answer to each is the same: sort again
// and redisplay.
BEGIN_MESSAGE_MAP(CRatingAnalysisTool, CToolsBase)
ON_WM_TIMER()
ON_WM_DESTROY()
ON_MESSAGE(UM_STARTUPCOMPLETE, &CRatingAnalysisTool::OnStartupComplete)
ON_MESSAGE(UM_APPCLOSING, &CRatingAnalysisTool::OnAppClosing)
ON_MESSAGE(UM_RATINGINFODONE, &CRatingAnalysisTool::OnRatingInfoDone)
ON_MESSAGE(UM_PORTFOLIOCHANGED, &CRatingAnalysisTool::OnPortfolioNotice)
ON_MESSAGE(UM_TRAINPORTFOLIO, &CRatingAnalysisTool::OnPortfolioNotice)
ON_MESSAGE(UM_PORTFOLIOOPENED, &CRatingAnalysisTool::OnPortfolioNotice)
ON_MESSAGE(UM_LISTCOLUMNCLICK, &CRatingAnalysisTool::OnColumnClick)
ON_MESSAGE(UM_LISTCOLUMNORDER, &CRatingAnalysisTool::OnColumnOrder)
ON_MESSAGE(UM_LISTCOLUMNWIDTH, &CRatingAnalysisTool::OnColumnWidth)
ON_MESSAGE(kScheduleMessage, &CRatingAnalysisTool::OnScheduleMessage)
ON_CONTROL(CBN_SELCHANGE, IDC_RT_SUBSCRIPTION, &CRatingAnalysisTool::OnSubscriptionChange)
ON_NOTIFY(NM_DBLCLK, IDC_RT_LIST, &CRatingAnalysisTool::OnListDoubleClick)
ON_COMMAND(ID_TOOL_ADD_TO_PORTFOLIO, &CRatingAnalysisTool::OnAddSelected)
ON_MESSAGE(UM_PREPAREPOPUPMENU, &CRatingAnalysisTool::OnPrepareMenu)
ON_COMMAND(ID_RATINGS_EXPORT, &CRatingAnalysisTool::OnExportRatings)
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CRatingAnalysisTool, CToolsBase)
ON_EVENT(CRatingAnalysisTool, IDC_RT_UPDATE_NOW, DISPID_CLICK, OnUpdateNowClicked, VTS_NONE)
ON_EVENT(CRatingAnalysisTool, IDC_RT_MANUAL_UPDATE, DISPID_CLICK, OnManualUpdateClicked, VTS_NONE)
ON_EVENT(CRatingAnalysisTool, IDC_RT_HIDE_BAD_OPPS, DISPID_CLICK, OnHideBadOppsClicked, VTS_NONE)
END_EVENTSINK_MAP()

CRatingAnalysisTool::CRatingAnalysisTool(const TRatingToolTraits& traits, int hostIndex)
    : CToolsBase(traits.dialog, hostIndex, nullptr), m_CrashChecker(traits.crashMarker), m_Traits(traits)
{
    m_nContextMenuId = IDR_TOOLS_POPUP;
    m_State.Kind = traits.kind;
    m_State.SettingsSection = traits.settingsSection;
    m_State.ViewSection = traits.viewSection;
    m_State.SortColumn = traits.defaultSortColumn;
    // The page and parsing functions get only the state, so they can notice a cancel through this
    // pointer.
    m_State.Cancel = &m_bCancel;
}

// The order matters. The crash marker is cleared first, so that a process killed during the waits
// is not taken for a crash at the next start. Then the records are stopped, and the worker is
// awaited without a limit, because it uses this object until it clears m_bWorkerAlive. Only then
// may the records be deleted.
CRatingAnalysisTool::~CRatingAnalysisTool()
{
    if (m_bSecondCopy == 0) m_CrashChecker.End();
    StopBackgroundTask(5);
    // Sent messages are served during the wait, since the worker may itself be waiting in
    // QxRunOnWindowThread for this thread.
    WaitServingSentMessages([this] { return !m_bWorkerAlive.load(); }, kJoinStepMs, INFINITE);
    std::lock_guard records(m_RecordsLock);
    m_State.Records.clear();
}

void CRatingAnalysisTool::DoDataExchange(CDataExchange* pDX)
{
    CToolsBase::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_RT_LIST, m_List);
    DDX_Control(pDX, IDC_RT_UPDATE_NOW, m_UpdateNow);
    DDX_Control(pDX, IDC_RT_MANUAL_UPDATE, m_ManualUpdate);
    DDX_Control(pDX, IDC_RT_HIDE_BAD_OPPS, m_HideBadOpps);
    DDX_Control(pDX, IDC_RT_SUBSCRIPTION, m_Subscription);
    DDX_Control(pDX, IDC_RT_SUBSCRIPTION_LABEL, m_SubscriptionLabel);
    DDX_Control(pDX, IDC_RT_STATUS, m_Status);
    DDX_Control(pDX, IDC_RT_SITE_LINK, m_SiteLink);
    DDX_Control(pDX, IDC_RT_PROGRESS, m_Progress);
}

int CRatingAnalysisTool::Create(CWnd* parent, CWnd* viewCtrl, CPortfolio* portfolio, CZEVAProgMngr* progMngr,
                                CCOMContainer* container, RECT* clientRect)
{
    if (m_bInitialized == 1) return 1;
    CRect client;
    if (CToolsBase::Create(parent, viewCtrl, portfolio, progMngr, container, &client) != 1) return 0;
    if (clientRect) *clientRect = client;
    CRect now;
    GetClientRect(&now);
    // The base placed the tool over the view area, while the controls still stand where the
    // template put them; the difference between the two client sizes is applied to the controls
    // alone.
    ResizeTool(now.Width() - client.Width(), now.Height() - client.Height(), FALSE);

    m_State.Container = &m_COMContainer;
    if (progMngr) m_State.Proxy = progMngr->GetProxySettings();
    // The state's callbacks may run on the worker thread. This one carries the text by value over
    // to the window's thread, where the list control belongs.
    m_State.SetEmptyText = [this](const CString& text) {
        QxRunOnWindowThread(m_hWnd, [this, text] {
            m_List.SetEmptyText(text);
            return LRESULT{0};
        });
    };
    // Posted instead of done here, because a window's timer has to be killed on the thread that
    // owns the window.
    m_State.StopAutoUpdates = [this] { ::PostMessage(m_hWnd, kScheduleMessage, 1, 0); };
    m_State.HeldSymbols = [this] {
        std::vector<CString> held;
        const int count = m_pPortfolio ? m_pPortfolio->GetInvestmentCount() : 0;
        for (int i = 0; i < count; ++i)
            if (CZEVAPortfolioInvestment* investment = m_pPortfolio->GetInvestmentAt(i))
                held.push_back(investment->GetSymbol());
        return held;
    };

    SetupRatingColumns(m_List, m_State);
    m_List.SetEmptyText(m_Traits.emptyText);
    m_Progress.SetRange32(0, 1);
    m_Progress.ShowWindow(SW_HIDE);
    m_Subscription.AddString("Free");
    m_Subscription.AddString("Platinum");
    // The path is set before anything can load or save results, for OnStartupComplete reads from
    // it.
    m_strResultsPath = GetProgramDataFolder() + m_Traits.resultsFile;
    ReadSettings();

    m_bSecondCopy = progMngr && progMngr->m_nInstanceNumber > 0 ? 1 : 0;
    if (m_bSecondCopy) {
        // Only the first running copy watches the site and writes the results.
        m_List.SetEmptyText(kSecondCopyText);
        for (CWnd* control :
             {&m_UpdateNow, &m_ManualUpdate, &m_HideBadOpps, static_cast<CWnd*>(&m_Subscription)})
            EnableChild(*control, FALSE);
        m_bInitialized = 1;
        return 1;
    }
    // Runs after ReadSettings, because a crash found here overrides the stored manual update
    // setting; the check box and the button are set from the outcome.
    CheckLastRun();
    SetControlOn(m_ManualUpdate, DISPID_QXCHECK_Check, m_bManualUpdate);
    EnableChild(m_UpdateNow, m_bManualUpdate);
    // Set last: until then a change of the manual update box is stored but starts no refresh.
    m_bInitialized = 1;
    return 1;
}

void CRatingAnalysisTool::ReadSettings()
{
    const char* section = m_Traits.settingsSection;
    // Stored levels are limited in two steps: -3 becomes 0, and 2 passes the clamp but is lowered
    // to 1, the last entry of the subscription box.
    const int level = std::clamp(ReadToolSetting(section, "SubscriptionLevel", 0), 0, 2);
    m_State.SubscriptionLevel = std::min(level, 1);
    for (int t = 0; t < RATING_TYPE_COUNT; ++t)
        m_State.TypeEnabled[t] = ReadToolSetting(section, kTypeSettings[t], kTypeDefaults[t]);
    m_State.HideQuestionable = ReadToolSetting(section, "HideBadOpps", 0) != 0;
    m_bManualUpdate = ReadToolSetting(section, "ManualUpdate", 0);
    m_State.SortColumn = ReadToolSetting(section, "LastSortedCol", m_Traits.defaultSortColumn);
    m_State.SortAscending = ReadToolSetting(section, "SortAscending", 1);
    SetControlOn(m_HideBadOpps, DISPID_QXCHECK_Check, m_State.HideQuestionable);
    m_Subscription.SetCurSel(m_State.SubscriptionLevel);
    // Needs the subscription level read above, since the captions and the page address depend on
    // it.
    SetSiteCaptions();
}

void CRatingAnalysisTool::CheckLastRun()
{
    // A false answer means the last run left its marker set, so its background task never came to
    // an end. The tool then turns to manual update and stores that before showing the box, so the
    // setting holds even if the program ends while the box is open.
    if (m_CrashChecker.CheckAndReset()) return;
    m_bManualUpdate = 1;
    WriteToolSetting(m_Traits.settingsSection, "ManualUpdate", 1);
    const int answer =
        CQXMessageBox::ShowMessage(m_Traits.crashMessage, "ZEVA Tools", CString(), kCrashStyle);
    if (answer == kEmailAnswer) StartCriticalErrorReport(m_Traits.kind, m_hWnd);
}

// Applies a change in size, not a new size. With dx = 100 and dy = 40 the list grows by 100 x 40,
// the row below it moves down by 40 and the progress bar also widens by 100. Create passes FALSE
// for repaint to leave out the base's part.
void CRatingAnalysisTool::ResizeTool(int dx, int dy, BOOL repaint)
{
    if (repaint) CToolsBase::ResizeTool(dx, dy, repaint);
    MoveAndGrowChild(&m_List, 0, 0, dx, dy);
    for (CWnd* below : {&m_UpdateNow, &m_ManualUpdate, &m_HideBadOpps, &m_SubscriptionLabel,
                        static_cast<CWnd*>(&m_Subscription), &m_Status, &m_SiteLink})
        MoveAndGrowChild(below, 0, dy, 0, 0);
    // The second move of the link: the loop took it down by dy, this takes it right by dx, so it
    // keeps to the lower right corner.
    MoveAndGrowChild(&m_SiteLink, dx, 0, 0, 0);
    MoveAndGrowChild(&m_Progress, 0, dy, dx, 0);
}

// ---- activation and the schedule ------------------------------------------------------------------------

LRESULT CRatingAnalysisTool::OnStartupComplete(WPARAM, LPARAM)
{
    if (m_bSecondCopy) return 0;
    OnActivate();
    std::lock_guard records(m_RecordsLock);
    // Saved results fill the list at once, while the first retrieval waits for the activation
    // delay.
    if (LoadResultsFile(m_State, m_strResultsPath)) RedisplayRatings(m_List, m_State);
    SetTimer(m_Traits.updateTimer, m_Traits.activationDelay, nullptr);
    m_bFirstTimer = 1;
    return 0;
}

void CRatingAnalysisTool::OnTimer(UINT_PTR id)
{
    if (id == kWatchdogTimer) {
        // The task ran too long: every later refresh ends at once.
        KillTimer(kWatchdogTimer);
        // A single round keeps the wait short, because it holds up the window's thread. The busy
        // state and the count are then cleared whatever the outcome.
        StopBackgroundTask(1);
        m_bBusy = 0;
        m_nRunning = 0;
        m_bAutoUpdatesStopped = 1;
        KillTimer(m_Traits.updateTimer);
        return;
    }
    if (id != m_Traits.updateTimer) {
        Default();
        return;
    }
    // A tick during a running task is passed over. The timer repeats, so the first-tick work below
    // is only put off to a later tick.
    if (m_bBusy) return;
    if (!m_bManualUpdate) StartRefresh();
    // The timer still has the short activation interval here and would keep repeating at it, so
    // the first tick replaces it with the scheduled one. Later changes come from the message that
    // RunRefresh posts after it has retrieved the page.
    if (m_bFirstTimer) {
        m_bFirstTimer = 0;
        ScheduleNextUpdate();
    }
}

LONGLONG CRatingAnalysisTool::CalcNextUpdateDelay() const
{
    // Whether the last page brought news goes into the schedule, which is why RunRefresh sets
    // m_bNewData before it asks for the next tick.
    return ::CalcNextUpdateDelay(CTime::GetCurrentTime(), m_State.SubscriptionLevel, m_bNewData.load(),
                                 *m_Traits.schedule);
}

void CRatingAnalysisTool::ScheduleNextUpdate()
{
    if (m_bAutoUpdatesStopped || m_bSecondCopy || !GetSafeHwnd()) return;
    const LONGLONG delay = CalcNextUpdateDelay();
    // SetTimer takes at most 0x7FFFFFFF ms, about 24.8 days, so a delay of 3,000,000,000 is cut to
    // 2,147,483,647. A delay of zero or less means the schedule has no answer, and the fallback
    // interval is used.
    const UINT ms =
        delay > 0 ? static_cast<UINT>(std::min<LONGLONG>(delay, 0x7FFFFFFF)) : m_Traits.fallbackDelay;
    // Setting a timer under an id in use replaces it, so there is one update timer at a time.
    SetTimer(m_Traits.updateTimer, ms, nullptr);
}

LRESULT CRatingAnalysisTool::OnScheduleMessage(WPARAM stop, LPARAM)
{
    // A stop is lasting: ScheduleNextUpdate checks the flag and sets no timer after it.
    if (stop) {
        m_bAutoUpdatesStopped = 1;
        KillTimer(m_Traits.updateTimer);
    } else {
        ScheduleNextUpdate();
    }
    return 0;
}

// ---- the refresh ------------------------------------------------------------------------------------------

void CRatingAnalysisTool::StartRefresh()
{
    std::lock_guard lock(m_StartLock);
    // One refresh at a time, and none in a second copy or offline. A running count above zero also
    // blocks the start, as records of the former refresh would mix their notices with the new
    // ones.
    if (m_bSecondCopy || m_bBusy || m_nRunning > 0 || !GetSafeHwnd() || !IsComputerOnline()) return;
    SetTimer(kWatchdogTimer, kWatchdogMs, nullptr);
    m_bBusy = 1;
    EnableChild(m_ManualUpdate, FALSE);
    EnableChild(m_UpdateNow, FALSE);
    // Sets the marker that CheckLastRun looks for at the next start; each regular end of the task
    // has to clear it with End.
    m_CrashChecker.Begin();
    // Set before the thread exists. If the worker set it itself, a destructor running in between
    // would see no worker and not wait for it.
    m_bWorkerAlive = 1;
    if (!BeginThreadWithAffinity(&CRatingAnalysisTool::RefreshThread, this)) {
        m_bWorkerAlive = 0;
        EndBusy();
        m_CrashChecker.End();
    }
}

UINT CRatingAnalysisTool::RefreshThread(LPVOID param)
{
    auto* tool = static_cast<CRatingAnalysisTool*>(param);
    InstallExceptionTranslator(tool->m_Traits.kind == RATING_TOOL_EARNINGS
                                   ? "ZEVATools.dll (Earnings Analysis)"
                                   : "ZEVATools.dll (Brokerage Ratings)");
    try {
        // Whatever fails in the refresh is turned into the "nothing new" notice, so that the
        // window's thread still ends the task and enables the controls.
        tool->RunRefresh();
    } catch (...) {
        ::PostMessage(tool->m_hWnd, UM_RATINGINFODONE, static_cast<WPARAM>(-1), 0);
    }
    // The last touch of the tool: a destroy waiting on it may go on from here.
    tool->m_bWorkerAlive = 0;
    return 0;
}

void CRatingAnalysisTool::RunRefresh()
{
    // Every way out before the record retrievals must post this -1, as it is what ends the busy
    // state in OnRatingInfoDone.
    const auto nothingNew = [this] { ::PostMessage(m_hWnd, UM_RATINGINFODONE, static_cast<WPARAM>(-1), 0); };
    if (m_bCancel) return nothingNew();
    m_State.ReportText(CString());
    m_bNewData = RetrievePage() ? 1 : 0;
    // Checked again because the retrieval can take long and the tool may be closing by now.
    if (m_bCancel) return nothingNew();
    ::PostMessage(m_hWnd, kScheduleMessage, 0, 0);
    if (!m_bNewData) return nothingNew();

    RatingRecords fresh;
    // Parsed into a local list without the lock, so the window can go on using the old records
    // meanwhile.
    ParseRecords(fresh);
    {
        std::lock_guard records(m_RecordsLock);
        if (!MergeRecords(m_State, fresh)) {
            // Even with no change for the records the results are written again, unless there are
            // none to write.
            if (!m_State.Records.empty()) SaveResultsFile(m_State, m_strResultsPath);
            return nothingNew();
        }
    }
    StartRecordRetrievals();
}

// Starts the records one after another and returns without waiting for them to finish; the end of
// the task is recognized by OnRatingInfoDone. It runs on the worker thread, so the controls are
// reached through QxRunOnWindowThread.
void CRatingAnalysisTool::StartRecordRetrievals()
{
    int count = 0;
    {
        // The lock is held only for the count. Holding it across the call below would deadlock,
        // since the window's thread may be in a handler that waits for the same lock.
        std::lock_guard records(m_RecordsLock);
        count = static_cast<int>(m_State.Records.size());
    }
    QxRunOnWindowThread(m_hWnd, [this, count] {
        m_List.DeleteAllItems();
        m_HideBadOpps.ShowWindow(SW_HIDE);
        m_Progress.SetRange32(0, count);
        m_Progress.SetPos(0);
        m_Progress.ShowWindow(SW_SHOW);
        return LRESULT{0};
    });
    {
        std::lock_guard records(m_RecordsLock);
        // Cleared for the whole list before the first start. A record still marked done from the
        // last refresh would count as finished and could end this one early.
        for (auto& record : m_State.Records)
            if (record) record->Done = 0;
    }
    CZEVAProgMngr* progMngr = GetProgMngr();
    const TRetracementFactors* factors = GetSharedRetracementFactors();
    for (int i = 0; i < count; ++i) {
        // Limits how many records retrieve at once. The count goes down in OnRatingInfoDone, so
        // the worker moves on only as the window's thread handles the notices; a cancel ends the
        // wait too.
        while (m_nRunning >= kMaxRunningRecords && !m_bCancel)
            Sleep(s_nRecordPauseMs);
        if (m_bCancel) break;
        CStockRatingInfo* record = nullptr;
        {
            std::lock_guard records(m_RecordsLock);
            if (static_cast<size_t>(i) < m_State.Records.size())
                record = m_State.Records[static_cast<size_t>(i)].get();
            // OnRatingInfoDone takes a notice's wParam as an index into Records, and the id given
            // here is that index.
            if (record) record->MessageId = i;
        }
        if (!record) continue;
        // Counted before the start, since a record that finishes at once could otherwise have its
        // notice handled first, and the decrease would be lost at zero.
        ++m_nRunning;
        record->StartRetrieval(progMngr ? &progMngr->m_ProxySettings : nullptr, m_hWnd,
                               m_Scales.Entries.empty() ? nullptr : m_Scales.Entries.data(),
                               static_cast<int>(m_Scales.Entries.size()), factors);
        Sleep(s_nRecordPauseMs);
    }
    // Also reaches records that the loop had not started yet, so they do not keep the task open.
    if (m_bCancel) StopRecords();
}

void CRatingAnalysisTool::StopRecords()
{
    std::lock_guard records(m_RecordsLock);
    for (auto& record : m_State.Records) {
        if (!record) continue;
        // A record counts as finished when it is done and not busy. Marking it done lets one that
        // never started count at once, while a running one counts only after its retrieval has
        // stopped.
        record->Done = 1;
        record->RequestStop();
    }
}

int CRatingAnalysisTool::FinishedCount() const
{
    std::lock_guard records(m_RecordsLock);
    int finished = 0;
    // An empty entry counts as finished; it will never send a notice, and the total could not be
    // reached without it.
    for (const auto& record : m_State.Records)
        if (!record || (!record->IsBusy() && record->Done.load())) ++finished;
    return finished;
}

bool CRatingAnalysisTool::AllRecordsFinished(int* unfinished) const
{
    std::lock_guard records(m_RecordsLock);
    // FinishedCount takes m_RecordsLock again on the same thread, so the lock has to be a
    // recursive one. The same holds for the calls made from OnRatingInfoDone.
    const int left = static_cast<int>(m_State.Records.size()) - FinishedCount();
    if (unfinished) *unfinished = m_bBusy ? left : 0;
    return !m_bBusy || left == 0;
}

void CRatingAnalysisTool::EndBusy()
{
    m_bBusy = 0;
    if (GetSafeHwnd()) KillTimer(kWatchdogTimer);
}

void CRatingAnalysisTool::EnableControls()
{
    EnableChild(m_ManualUpdate, TRUE);
    // Update Now is for manual mode with no task running, so callers have to end the busy state
    // before they call this.
    EnableChild(m_UpdateNow, m_bManualUpdate && !m_bBusy);
}

LRESULT CRatingAnalysisTool::OnRatingInfoDone(WPARAM wParam, LPARAM lParam)
{
    std::lock_guard records(m_RecordsLock);
    if (static_cast<int>(wParam) == -1) {
        // Nothing new: the task ends here too, so no later kill of the process blames it.
        m_nRunning = 0;
        EndBusy();
        // With a cancel under way and the worker still alive, the task has not really ended and
        // the marker stays.
        if (!m_bCancel || !m_bWorkerAlive) m_CrashChecker.End();
        m_Progress.ShowWindow(SW_HIDE);
        m_HideBadOpps.ShowWindow(SW_SHOW);
        EnableControls();
        if (!m_State.Records.empty()) RedisplayRatings(m_List, m_State);
        return 0;
    }
    // Records can finish before their notices are read: once the last one was counted, the list
    // shows them all, and the notices still queued add nothing.
    if (!m_bBusy) return 0;
    const size_t index = static_cast<size_t>(wParam);
    // The index is checked against the present list before use, and only a notice with lParam 1
    // adds a row; others still count towards the end of the task.
    if (lParam == 1 && index < m_State.Records.size() && m_State.Records[index]) {
        try {
            InsertRatingRow(m_List, m_State, *m_State.Records[index], -1);
        } catch (...) {
            // A record that cannot be shown is skipped.
        }
    }
    // The count may already have been reset to zero, by a "nothing new" notice or the watchdog,
    // and must not go below it.
    if (m_nRunning > 0) --m_nRunning;
    if (!m_bCancel) m_Progress.SetPos(FinishedCount());
    // The records decide, not m_nRunning: if the first 3 of 30 finish before the fourth starts,
    // the count is 0, but only 3 are finished.
    if (FinishedCount() == static_cast<int>(m_State.Records.size())) OnAllRecordsFinished();
    return 0;
}

void CRatingAnalysisTool::OnAllRecordsFinished()
{
    std::lock_guard records(m_RecordsLock);
    m_CrashChecker.End();
    EndBusy();
    m_nRunning = 0;
    // After EndBusy, or Update Now would stay disabled in manual mode.
    EnableControls();
    if (m_bCancel) return;
    m_Progress.ShowWindow(SW_HIDE);
    m_HideBadOpps.ShowWindow(SW_SHOW);
    // Rows were added in the order the records finished, so the list is sorted and rebuilt now
    // that the scores are in.
    SortRatings(&m_List, m_State, m_State.SortColumn, false);
    RedisplayRatings(m_List, m_State);
    TRatingAlertHost host;
    // Tells the alert whether the user is already looking at this tool; if so, no view switch is
    // asked for.
    host.ToolShown = m_nShown == SW_SHOW;
    host.ProgMngr = GetProgMngr();
    BuildRatingAlerts(m_State, host);
    SaveResultsFile(m_State, m_strResultsPath);
}

// Cancels the task and waits a limited time for the records. The flag is set even when nothing
// runs, so that a refresh starting afterwards ends at its first check. The worker thread is not
// awaited here; the destructor does that.
void CRatingAnalysisTool::StopBackgroundTask(int rounds)
{
    m_bCancel = 1;
    if (!m_bBusy) return;
    StopRecords();
    int unfinished = 0;
    AllRecordsFinished(&unfinished);
    // The rounds' lengths bound the wait; it ends as soon as every record has finished.
    DWORD limit = 50;
    // Round i adds one stop unit per unfinished record times i, at least one unit and at most 4 x
    // i. Over 5 rounds 3 records give 3 x (1+2+3+4+5) = 45 units, and 10 records reach the cap of
    // 60, each plus the 50 ms.
    for (int i = 1; i <= rounds; ++i)
        limit +=
            std::min(std::max<DWORD>(unfinished * i * s_nStopUnitMs, s_nStopUnitMs), 4 * s_nStopUnitMs * i);
    WaitServingSentMessages([this] { return AllRecordsFinished(); }, kJoinStepMs, limit);
    // Stays busy when the time ran out with records still running, which OnAppClosing reports to
    // its caller.
    if (FinishedCount() == static_cast<int>(m_State.Records.size())) m_bBusy = 0;
}

LRESULT CRatingAnalysisTool::OnAppClosing(WPARAM, LPARAM)
{
    // Cleared before the wait: closing the program is a regular end, even if the process is killed
    // while records are still stopping.
    if (!m_bSecondCopy) m_CrashChecker.End();
    KillTimer(kWatchdogTimer);
    StopBackgroundTask(5);
    return m_bBusy ? static_cast<LRESULT>(UM_ANSWER_BUSY) : 0;
}

void CRatingAnalysisTool::OnDestroy()
{
    // Stops the task before the base handles the destruction, while the window that the records
    // report to still exists.
    StopBackgroundTask(5);
    CToolsBase::OnDestroy();
}

// ---- the controls
// -------------------------------------------------------------------------------------------

void CRatingAnalysisTool::OnManualUpdateClicked()
{
    m_bManualUpdate = IsControlOn(m_ManualUpdate, DISPID_QXCHECK_Check) ? 1 : 0;
    WriteToolSetting(m_Traits.settingsSection, "ManualUpdate", m_bManualUpdate);
    EnableChild(m_UpdateNow, m_bManualUpdate && !m_bBusy);
    // Leaving manual mode refreshes right away instead of waiting for the next tick.
    if (m_bInitialized && !m_bManualUpdate) StartRefresh();
}

void CRatingAnalysisTool::OnHideBadOppsClicked()
{
    // Only the display changes; the records stay, so clearing the box brings the hidden rows back
    // without a retrieval.
    m_State.HideQuestionable = IsControlOn(m_HideBadOpps, DISPID_QXCHECK_Check) != 0;
    WriteToolSetting(m_Traits.settingsSection, "HideBadOpps", m_State.HideQuestionable ? 1 : 0);
    std::lock_guard records(m_RecordsLock);
    RedisplayRatings(m_List, m_State);
}

void CRatingAnalysisTool::OnSubscriptionChange()
{
    const int level = m_Subscription.GetCurSel();
    // No entry is selected, so there is no level to store.
    if (level < 0) return;
    m_State.SubscriptionLevel = level;
    WriteToolSetting(m_Traits.settingsSection, "SubscriptionLevel", level);
    if (m_bSecondCopy) return;
    // Starts over as after program start: the first tick comes after the activation delay,
    // retrieves for the new level and then sets the scheduled interval.
    SetTimer(m_Traits.updateTimer, m_Traits.activationDelay, nullptr);
    m_bFirstTimer = 1;
    SetSiteCaptions();
}

LRESULT CRatingAnalysisTool::OnPortfolioNotice(WPARAM, LPARAM)
{
    std::lock_guard records(m_RecordsLock);
    // An empty list has nothing to sort, and redisplaying is left to the refresh that fills it.
    if (m_List.GetItemCount() > 0) {
        SortRatings(&m_List, m_State, m_State.SortColumn, false);
        RedisplayRatings(m_List, m_State);
    }
    return 0;
}

LRESULT CRatingAnalysisTool::OnColumnClick(WPARAM wParam, LPARAM)
{
    std::lock_guard records(m_RecordsLock);
    SortRatings(&m_List, m_State, static_cast<int>(wParam), true);
    RedisplayRatings(m_List, m_State);
    return 0;
}

LRESULT CRatingAnalysisTool::OnColumnOrder(WPARAM, LPARAM)
{
    int order[kRatingColumnCount];
    if (!m_List.GetColumnOrderArray(order, kRatingColumnCount)) return 0;
    CString text;
    for (int column : order) {
        CString item;
        item.Format("%i,", column);
        text += item;
    }
    // The loop ends each number with a comma, so the last one is cut off: "0,2,1," is stored as
    // "0,2,1".
    WriteToolText(m_Traits.viewSection, "ColumnOrder", text.Left(text.GetLength() - 1));
    return 0;
}

LRESULT CRatingAnalysisTool::OnColumnWidth(WPARAM wParam, LPARAM lParam)
{
    CString name;
    // One value per column, such as "Column3Width". ResetEarningsColumnLayout deletes by the same
    // names, so they must change together.
    name.Format("Column%iWidth", static_cast<int>(wParam));
    WriteToolSetting(m_Traits.viewSection, name, static_cast<int>(lParam));
    return 0;
}

void CRatingAnalysisTool::OnListDoubleClick(NMHDR*, LRESULT* pResult)
{
    if (pResult) *pResult = 0;
    const int row = m_List.GetNextItem(-1, LVNI_SELECTED);
    if (row < 0) return;
    m_strSymbol = m_List.GetItemText(row, 0);
    m_nInvestment = FindInvestmentBySymbol(m_strSymbol);
    // A negative index means the symbol is not in the portfolio, so the double click offers to add
    // it; otherwise it opens the investment for editing.
    if (m_nInvestment < 0)
        SendMessage(WM_COMMAND, ID_TOOL_ADD_TO_PORTFOLIO);
    else
        SendMessage(WM_COMMAND, ID_TOOL_EDIT_INVESTMENT);
}

void CRatingAnalysisTool::OnAddSelected()
{
    std::vector<int> rows;
    for (int row = m_List.GetNextItem(-1, LVNI_SELECTED); row >= 0;
         row = m_List.GetNextItem(row, LVNI_SELECTED))
        rows.push_back(row);
    if (rows.empty()) return;
    // A single symbol goes the base's way, which works on m_strSymbol. Several go out together in
    // one request.
    if (rows.size() == 1) {
        m_strSymbol = m_List.GetItemText(rows[0], 0);
        CToolsBase::OnAddToPortfolio();
        return;
    }
    CZEVAProgMngr* progMngr = GetProgMngr();
    TAddSymbolsRequest* request = nullptr;
    if (!progMngr || !CreateAddToPortfolioInfoObject(&request)) return;
    // Owned here, because the broadcast gets the request by reference; it is freed on return.
    std::unique_ptr<TAddSymbolsRequest> owned(request);
    owned->dwFlags = 1;
    for (int row : rows)
        owned->Pairs.push_back({m_List.GetItemText(row, 0), CString()});
    progMngr->BroadcastRecord(UM_ADDTOPORTFOLIO, 0, *owned, TRUE);
}

LRESULT CRatingAnalysisTool::OnPrepareMenu(WPARAM wParam, LPARAM)
{
    // The selected row becomes the current symbol before the menu is prepared. With no selection
    // the former symbol and investment stay.
    const int row = m_List.GetSafeHwnd() ? m_List.GetNextItem(-1, LVNI_SELECTED) : -1;
    if (row >= 0) {
        m_strSymbol = m_List.GetItemText(row, 0);
        m_nInvestment = FindInvestmentBySymbol(m_strSymbol);
    }
    auto* popup = reinterpret_cast<CMenuExt*>(wParam);
    PreparePopupMenu(popup);
    if (popup) popup->AppendMenu(FALSE, MF_STRING, ID_RATINGS_EXPORT, "Export");
    return 0;
}

void CRatingAnalysisTool::OnExportRatings()
{
    // Taken once, so the proposed file name and the exported list carry the same time.
    const CTime now = CTime::GetCurrentTime();
    CString folder = ReadToolText(m_Traits.viewSection, "ExportPath", "");
    CString proposed = GetRatingExportHeading(m_Traits.kind, now);
    // The slash is added only if missing: "reports" and "reports/" both lead to "reports/" before
    // the file name.
    if (!folder.IsEmpty()) proposed = (folder.Right(1) == "/" ? folder : folder + "/") + proposed;
    CFileDialogExt dialog(FALSE, "csv", proposed, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY, kExportFilter,
                          this);
    // Filter numbers in OPENFILENAME start at 1, so this selects the second one.
    dialog.m_ofn.nFilterIndex = 2;
    if (dialog.DoModal() != IDOK) return;
    const CString path = dialog.GetPathName();
    if (path.IsEmpty()) return;
    ExportRatingList(m_List, m_Traits.kind, path, now, TRUE);
    const int slash = path.ReverseFind('/');
    // Only the folder is remembered, "/a" for "/a/b.csv". A path without a slash, or with its only
    // slash at the start, leaves the stored folder alone.
    if (slash > 0) WriteToolText(m_Traits.viewSection, "ExportPath", path.Left(slash));
}

// ---- the two tools
// ------------------------------------------------------------------------------------------

CToolBrokerageRatingsAnalysis::CToolBrokerageRatingsAnalysis()
    : CRatingAnalysisTool(kBrokerageTraits, kBrokerageKind)
{}

BEGIN_MESSAGE_MAP(CToolBrokerageRatingsAnalysis, CRatingAnalysisTool)
ON_COMMAND(ID_TOOL_CUSTOMIZE, &CToolBrokerageRatingsAnalysis::OnCustomize)
END_MESSAGE_MAP()

void CToolBrokerageRatingsAnalysis::Customize()
{
    int flags[RATING_TYPE_COUNT];
    // The dialog writes into its array at each click, so it gets a copy; after Cancel the enabled
    // types are unchanged.
    std::copy(std::begin(m_State.TypeEnabled), std::end(m_State.TypeEnabled), flags);
    CCustomizeBRATool dialog(flags, this);
    if (dialog.DoModal() != IDOK) return;
    // OK without a change neither writes settings nor costs a retrieval.
    if (std::equal(std::begin(flags), std::end(flags), std::begin(m_State.TypeEnabled))) return;
    for (int t = 0; t < RATING_TYPE_COUNT; ++t) {
        m_State.TypeEnabled[t] = flags[t];
        WriteToolSetting(m_Traits.settingsSection, kTypeSettings[t], flags[t]);
    }
    const CTime now = CTime::GetCurrentTime();
    // Set back to 00:00 of the current day: a change made at 14:30 leaves today's midnight as the
    // last update.
    m_State.LastUpdate = CTime(now.GetYear(), now.GetMonth(), now.GetDay(), 0, 0, 0).GetTime();
    // Does nothing while a task is running; the new types are kept in the state and apply to the
    // next refresh.
    StartRefresh();
}

int CToolBrokerageRatingsAnalysis::RetrievePage()
{
    return RetrieveRatingsPage(m_State);
}

void CToolBrokerageRatingsAnalysis::ParseRecords(RatingRecords& fresh)
{
    // The index of a section is also the rating type its rows are parsed as; sections without text
    // are skipped.
    for (int type = 0; type < RATING_TYPE_COUNT; ++type)
        if (!m_State.Sections[type].IsEmpty()) ParseSectionRows(m_State, m_State.Sections[type], fresh, type);
}

void CToolBrokerageRatingsAnalysis::OnActivate()
{
    m_Scales.Proxy = m_State.Proxy;
    if (m_Scales.Path.IsEmpty()) m_Scales.Path = m_Scales.GetRatingScalesPath();
    // Without a path no scales are loaded, and if there are no entries the records are started
    // with a null table and a count of 0.
    if (!m_Scales.Path.IsEmpty()) m_Scales.LoadRatingScales();
}

void CToolBrokerageRatingsAnalysis::SetSiteCaptions()
{
    const CString name = m_Traits.siteName;
    m_SiteLink.SetWindowText("Ratings Provided by " + name);
    // The address of the page is set along with the captions, so this has to run again whenever
    // the subscription level changes.
    m_State.IndexPageURL = GetSitePageURL(m_State.SubscriptionLevel, SITE_INDEX_PAGE);
}

CToolEarningsAnalysis::CToolEarningsAnalysis() : CRatingAnalysisTool(kEarningsTraits, kEarningsKind)
{
    // Resets the stored column layout once: with nothing stored the version reads 0, 1 is written
    // and the layout is deleted, and the next start reads 1 and leaves it alone. Being in the
    // constructor, it comes before Create sets up the columns.
    const int version = ReadToolSetting("EarningsView", "ColSetupVer", 0);
    if (version == 0) WriteToolSetting("EarningsView", "ColSetupVer", 1);
    if (version != 1) ResetEarningsColumnLayout();
}

void CToolEarningsAnalysis::ResetEarningsColumnLayout()
{
    CRegKeyExt key(HKEY_CURRENT_USER);
    const CString path = CString(kToolsKey) + "EarningsView";
    key.DeleteValue(path, "ColumnOrder");
    for (int column = 0; column < kRatingColumnCount; ++column) {
        CString name;
        name.Format("Column%iWidth", column);
        key.DeleteValue(name);
    }
}

int CToolEarningsAnalysis::RetrievePage()
{
    return RetrieveEarningsPage(m_State);
}

void CToolEarningsAnalysis::ParseRecords(RatingRecords& fresh)
{
    ParseEarningsRows(m_State, m_State.SubscriptionLevel, m_State.EarningsSection, fresh);
}

void CToolEarningsAnalysis::SetSiteCaptions()
{
    // Built the first time and then kept, as the captions are set again at each change of level;
    // it must be ready before the page address below is made from it.
    if (m_State.FreeEarningsURL.IsEmpty()) {
        // Web link 38, built and not opened.
        TWebLinkQuery query(CString(), kUSEarningsSurpriseLink, 0, 0, 0);
        m_State.FreeEarningsURL = m_WebLinks.GetURL(query);
    }
    const CString name = m_Traits.siteName;
    m_SubscriptionLabel.SetWindowText(m_State.SubscriptionLevel == 1 ? "Subscription" : "Free Service");
    m_SiteLink.SetWindowText("Earnings Provided by " + name);
    m_State.IndexPageURL =
        GetEarningsPageURL(m_State.SubscriptionLevel, SITE_INDEX_PAGE, m_State.FreeEarningsURL);
}
