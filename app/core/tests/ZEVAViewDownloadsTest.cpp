// The main view keeping the open file's data current: a missing data file downloaded or asked
// for, the download command and its report, the reload after a download, and the fundamental
// data with its events, its busy retries and the fundamental view in the tree.
#include "app/core/tests/ViewDataFixture.h"

#include <atomic>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <thread>

#include "app/core/CoreDialogs.h"
#include "app/core/FundamentalDataEvents.h"
#include "app/core/ZEVACommands.h"
#include "foundation/analysis/StockAnalysis.h"
#include "foundation/net/FetchlinkUpdateParams.h"
#include "foundation/net/ServiceHosts.h"
#include "foundation/net/WebFetchlink.h"
#include "interfaces/IFetchlink.h"
#include "interfaces/IFundamentalData.h"
#include "platform/core/ComConnectionPoint.h"
#include "platform/core/Registry.h"
#include "platform/core/Thread.h"
#include "platform/core/tests/HangGuard.h"
#include "platform/net/tests/LoopbackHttpServer.h"
#include "servers/fetchlink/tests/FetchlinkTestSupport.h"

using viewdata::Heard;

namespace {

// ---- a retrieval server in the factory table ----------------------------------------------------------

// What the retrieval servers of one test answer, and what they were asked.
struct FetchScript {
    // A failure code here makes the factory refuse before it builds a server.
    HRESULT createFailure = S_OK;
    int creations = 0;
    HRESULT hr = S_OK;
    int result = UPDATE_DONE;
    // Seconds for a CTime, written into the job as its expected time. 0 means that the server
    // names no next update.
    LONGLONG nextUpdate = 0;
    LONG invalidSymbol = 0;
    // Values are copied out of the job during the call, since the view may delete the job before
    // the test looks at it.
    struct Job {
        int kind;
        std::string path, symbol;
        CWnd* notify;
        int intraday;
        LONGLONG intervalSeconds;
        DWORD thread;
    };
    std::vector<Job> jobs;
    // Valid only while the view or the server keeps the job. After a finished update it points to
    // a deleted one, so the test reads it only for an update left running.
    stFetchlinkUpdateParams* last = nullptr; // the job of the last update asked for
};
// Global because the servers are made through the class factory, which gives them no way back to
// the fixture. SetUp replaces it, so no answer carries over between tests.
FetchScript g_fetch;
// The proof that jobs are freed: a job's container holds a server, so a count of 0 means that the
// containers have let go. Atomic because servers are also made and released on worker threads.
std::atomic<int> g_liveFetchlinks{0};

class FakeFetchlink : public enginestubs::StubFetchlink<CComObjectBase<IFetchlink>> {
public:
    FakeFetchlink() { ++g_liveFetchlinks; }
    ~FakeFetchlink() override { --g_liveFetchlinks; }
    STDMETHODIMP AutoUpdateDataFile(stFetchlinkUpdateParams* job) override
    {
        // Recorded before anything is changed in the job. The thread id is taken here, on the
        // calling thread, which later shows whether the download ran on the worker.
        g_fetch.jobs.push_back({job->m_bRunInline, job->m_strDataFilePath.str(), job->m_strSymbol.str(),
                                job->m_pNotifyWnd, job->m_bIntraday, job->m_BarInterval.GetTotalSeconds(),
                                QxCurrentThreadId()});
        g_fetch.last = job;
        // The outcome travels in the job and not in the return value, so a call can return E_FAIL
        // and still name a next update time.
        job->m_nResult = g_fetch.result;
        job->m_ExpectedTime = CTime(g_fetch.nextUpdate);
        // An update run at once lets go of the job's server, as the real one does.
        if (job->m_bRunInline) job->m_COMContainer.ReleaseAll();
        return g_fetch.hr;
    }
    STDMETHODIMP get_InvalidSymbol(LONG* out) override
    {
        *out = g_fetch.invalidSymbol;
        return S_OK;
    }
};

class FetchlinkFactory : public CComObjectBase<IClassFactory> {
public:
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) override
    {
        // Counted before the failure check, so refused attempts count too. The retry after
        // E_OUTOFMEMORY is seen as 2 creations this way.
        ++g_fetch.creations;
        if (outer) return CLASS_E_NOAGGREGATION;
        if (FAILED(g_fetch.createFailure)) return g_fetch.createFailure;
        auto* object = new FakeFetchlink;
        // Holds the object during the query. After the Release below, the caller's reference from
        // QueryInterface is the one that keeps it alive, and a refused interface leaves none
        // behind.
        object->AddRef();
        const HRESULT hr = object->QueryInterface(iid, out);
        object->Release();
        return hr;
    }
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }
};

// A job as a background download hands it back: with a server of its own in its container.
stFetchlinkUpdateParams* MakeFinishedJob(const char* path, int result, LONGLONG nextUpdate = 0)
{
    // The pointer travels in the lParam of UM_FETCHDONE and the view becomes its owner, so a test
    // that sends the job must not delete it.
    auto* job = new stFetchlinkUpdateParams;
    job->m_strDataFilePath = path;
    job->m_strSymbol = "MSFT";
    job->m_nResult = result;
    job->m_ExpectedTime = CTime(nextUpdate);
    auto* server = new FakeFetchlink;
    // This reference belongs to the container and is dropped with the job, which ties the live
    // count to the job's life.
    server->AddRef();
    job->m_COMContainer.m_pFetchlink = server;
    return job;
}

// ---- a fundamental-data object that fires from a thread of its own ---------------------------------

class FakeFundamentals
    : public enginestubs::StubFundamentalData<CComObjectBase<IFundamentalData, IConnectionPointContainer>> {
public:
    // A std::thread that is still joinable when destroyed ends the program. The event thread also
    // uses this object, so it has to finish first.
    ~FakeFundamentals() override { Join(); }
    STDMETHODIMP ClearValues() override
    {
        Record("clear");
        return S_OK;
    }
    // Records the request, answers through the result pointer and, when fireWith is 0 or more,
    // raises the event from a new thread. The call can return before the event arrives, so tests
    // join the thread before they rely on it.
    STDMETHODIMP UpdateData(BSTR symbol, CCOMContainer*, stConnectionParams*, LONG forced,
                            int* result) override
    {
        Record("update " + datafakes::Text(symbol).str() + (forced ? " forced" : ""));
        *result = updateResult;
        if (fireWith >= 0) {
            // Assigning to a std::thread that is still joinable would end the program, so the
            // thread of an earlier update is finished first.
            Join();
            // The flag is copied into the thread, so a later change of fireWith cannot alter an
            // event already under way.
            m_fire = std::thread([this, value = fireWith] {
                firedOn = QxCurrentThreadId();
                for (const ComPtr<IDispatch>& sink : m_point.Sinks<IDispatch>()) {
                    VARIANT arg;
                    VariantInit(&arg);
                    arg.vt = VT_I4;
                    arg.lVal = value;
                    // One argument by position and no named ones: the sink receives the flag as a
                    // single VT_I4.
                    DISPPARAMS params{&arg, nullptr, 1, 0};
                    sink->Invoke(DISPID_FUNDAMENTALDATAEVENTS_DataRetrieved, IID_NULL, 0, DISPATCH_METHOD,
                                 &params, nullptr, nullptr, nullptr);
                }
            });
        }
        return S_OK;
    }
    STDMETHODIMP Serialize(CArchive*) override { return S_OK; }
    STDMETHODIMP get_IsAvailable(LONG* out) override
    {
        *out = available;
        return S_OK;
    }
    STDMETHODIMP get_AnalysisResults(CStockAnalysis** out) override
    {
        *out = &analysis;
        return S_OK;
    }
    STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints**) override { return E_NOTIMPL; }
    STDMETHODIMP FindConnectionPoint(REFIID iid, IConnectionPoint** out) override
    {
        return FindConnectionPointIn(m_points, 1, iid, out);
    }

    // Returns a copy made under the lock, because requests are recorded on the view's worker
    // threads while the test reads on its own.
    std::vector<std::string> Calls()
    {
        std::lock_guard lk(m_mu);
        return m_calls;
    }
    void ClearCalls()
    {
        std::lock_guard lk(m_mu);
        m_calls.clear();
    }
    void Join()
    {
        if (m_fire.joinable()) m_fire.join();
    }
    size_t Sinks() const { return m_point.SinkCount(); }

    // Answers get_IsAvailable. Together with the symbol it decides whether a request is made at
    // all and whether the fundamental view may stay.
    LONG available = 0;
    int updateResult = eFDESucceeded;
    int fireWith = -1; // the event's flag after an update; -1: no event
    std::atomic<DWORD> firedOn{0};
    // Handed out by address and still owned here, so a test can change a value between two
    // requests and the view sees it.
    CStockAnalysis analysis;

private:
    void Record(const std::string& call)
    {
        std::lock_guard lk(m_mu);
        m_calls.push_back(call);
    }
    std::mutex m_mu;
    std::vector<std::string> m_calls;
    // Declared before the array below, which stores its address for the lookup by interface.
    CConnectionPoint m_point{this, DIID__IFundamentalDataEvents};
    CConnectionPoint* m_points[1] = {&m_point};
    std::thread m_fire;
};

// Writes the setting to the user's registry key. Tests switch it in the middle of a run and see
// the effect at once, so the view has to look at it when it decides and not just at its start. The
// assertion leaves this helper only, not the calling test.
void SetOffline(int offline)
{
    const DWORD value = static_cast<DWORD>(offline);
    ASSERT_EQ(RegSetKeyValue(HKEY_CURRENT_USER, QX_GLOBALS_KEY, QX_OFFLINE_MODE_VALUE, REG_DWORD, &value,
                             sizeof value),
              ERROR_SUCCESS);
}

// Dialogs whose choices and picked file the test gives.
class ChoosingDialogs : public CStandInCoreDialogs {
public:
    INT_PTR RunChoicesDialog(CWnd*) override
    {
        ++asked;
        return answer;
    }
    // Notes the calling thread as well: the reload worker finds the missing file, but the dialog
    // has to run on the window thread. An empty pick counts as cancelled.
    BOOL ChooseFile(BOOL, LPCSTR, const CString&, LPCSTR, DWORD, CWnd*, CString& chosen) override
    {
        ++browsed;
        browsedOn = QxCurrentThreadId();
        chosen = picked.c_str();
        return !picked.empty();
    }
    // 2 chooses the file dialog and 1 the download. These differ from the values of the choice
    // variable, where 1 browses and 0 downloads.
    INT_PTR answer = 2;
    int asked = 0, browsed = 0;
    DWORD browsedOn = 0;
    std::string picked;
};

// Puts a scripted retrieval server behind CLSID_Fetchlink and scripted dialogs in front of the
// user, so a download or a question runs through the view's own code without a network or a
// person.
class ZEVAViewDownloadsTest : public viewdata::ViewDataTest {
protected:
    void SetUp() override
    {
        ViewDataTest::SetUp();
        g_fetch = FetchScript{};
        // The fixture holds its own reference to the factory and gives it back in TearDown, after
        // the registration is revoked.
        m_factory = new FetchlinkFactory;
        m_factory->AddRef();
        ASSERT_EQ(RegisterInprocFactory(CLSID_Fetchlink, m_factory), S_OK);
        SetOffline(0);
        m_previousDownloadDialogs = SetCoreDialogs(&m_dialogs);
    }
    void TearDown() override
    {
        // The workers use the view, the dialogs and the servers, so they end before any of these
        // is taken away. The pointer is null after a test that closed the frame itself. The live
        // count comes last, once the view has freed what it still held.
        if (m_view) m_view->WaitForDataWorkers(qxtest::kHangGuardMs);
        if (m_fundamentals) m_fundamentals->Join();
        SetCoreDialogs(m_previousDownloadDialogs);
        ViewDataTest::TearDown();
        RevokeInprocFactory(CLSID_Fetchlink);
        m_factory->Release();
        EXPECT_EQ(g_liveFetchlinks.load(), 0) << "every job let go of its server";
    }
    // The open file with a security whose data file is missing.
    RecordingView* OpenWithSecurity(const char* dataFile = "/nowhere/MSFT.csv")
    {
        // The path and the symbol are set after opening, so the opening itself does not meet the
        // missing file.
        RecordingView* view = Open();
        m_book.dataFile = dataFile;
        m_book.symbol = "MSFT";
        return view;
    }
    // The fundamental-data double in the open file's container, the view's sink connected to it.
    FakeFundamentals& UseFundamentals()
    {
        // The file's own object is released before its pointer is overwritten, or its reference
        // would be lost.
        m_engines.ReleaseFundamentalData();
        m_fundamentals = new FakeFundamentals;
        // Not 0 on purpose: a market value of 0 turns a plain request into a forced one and would
        // change the calls that tests expect.
        m_fundamentals->analysis.MarketCap = 2.5e9;
        m_engines.m_pFundamentalData = m_fundamentals; // the container's reference
        // The container's pointer is assigned directly, so its reference is counted by hand.
        m_fundamentals->AddRef();
        // The sink was connected to the object just released, so it has to be connected again to
        // hear this one.
        m_view->ReconnectFundamentalSink();
        return *m_fundamentals;
    }
    // Runs a request to its end.
    std::vector<std::string> Request(int forced)
    {
        // Earlier calls are dropped first and the result is read after the worker has ended, so
        // the list holds this request alone. An accepted request answers 0.
        m_fundamentals->ClearCalls();
        EXPECT_EQ(m_view->RequestFundamentalData(forced), 0);
        EXPECT_TRUE(m_view->WaitForDataWorkers(qxtest::kHangGuardMs));
        return m_fundamentals->Calls();
    }
    // The status pane; a cleared status shows the idle text.
    std::string Status() const { return m_frame->m_wndStatusBar.GetPaneText(0).str(); }
    static constexpr const char* kIdle = "Idle";
    // The pair 1, 2 finds the fundamental item in the tree. A null result means that the view is
    // not shown.
    bool HasFundamentalItem() const { return m_view->m_NavigationTree.FindItemByData(1, 2) != nullptr; }

    FetchlinkFactory* m_factory = nullptr;
    ChoosingDialogs m_dialogs;
    ICoreDialogs* m_previousDownloadDialogs = nullptr;
    FakeFundamentals* m_fundamentals = nullptr;
};

} // namespace

// ---- a missing data file --------------------------------------------------------------------------------

TEST_F(ZEVAViewDownloadsTest, ADownloadedMissingFileIsThereWhenTheServerFinished)
{
    // An up-to-date or finished result makes the file available whatever the symbol answer is.
    // Only after a failure is the server asked about the symbol, and its answer sets the flag.
    ASSERT_NE(OpenWithSecurity(), nullptr);
    struct Case {
        int result;
        LONG invalidSymbol;
        int available;
        int invalidFlag;
    };
    const Case cases[] = {
        {UPDATE_UP_TO_DATE, 0, 1, 0},
        {UPDATE_DONE, 1, 1, 0}, // a finished download does not ask about the symbol
        {UPDATE_FAILED, 1, 0, 1},
        {UPDATE_FAILED, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const std::string label = "result " + std::to_string(c.result);
        g_fetch.jobs.clear();
        g_fetch.result = c.result;
        g_fetch.invalidSymbol = c.invalidSymbol;
        // Raised before every download, so a 0 afterwards shows that the flag was cleared and not
        // merely left alone.
        m_view->SetInvalidSymbol(1);
        int choice = 0;
        EXPECT_EQ(m_view->ResolveMissingDataFile(choice), c.available) << label;
        EXPECT_EQ(m_view->IsInvalidSymbol(), c.invalidFlag) << label;
        ASSERT_EQ(g_fetch.jobs.size(), 1u) << label;
        const FetchScript::Job& job = g_fetch.jobs[0];
        EXPECT_EQ(job.kind, 1) << "downloaded now, without a report";
        EXPECT_EQ(job.path, "/nowhere/MSFT.csv");
        EXPECT_EQ(job.symbol, "MSFT");
        EXPECT_EQ(job.notify, nullptr);
        EXPECT_EQ(g_liveFetchlinks.load(), 0) << label << ": the job was deleted";
        EXPECT_EQ(m_view->GetTrainingFlags().m_bDownloadInProgress, 0) << label;
        EXPECT_EQ(Status(), kIdle) << label;
    }
}

TEST_F(ZEVAViewDownloadsTest, AServerThatCannotBeMadeEndsTheDownloadAfterTheCreationErrorHandling)
{
    ASSERT_NE(OpenWithSecurity(), nullptr);
    struct Case {
        HRESULT failure;
        int creations;
        size_t messages;
    };
    const Case cases[] = {
        {E_FAIL, 1, 1},        // shown once, not tried again
        {E_OUTOFMEMORY, 2, 0}, // tried once more after a moment
    };
    for (const Case& c : cases) {
        g_fetch.createFailure = c.failure;
        g_fetch.creations = 0;
        // The recorder keeps boxes from earlier rows, so a row is judged by the difference.
        const size_t before = m_boxes.Count();
        int choice = 0;
        EXPECT_EQ(m_view->ResolveMissingDataFile(choice), 0);
        EXPECT_EQ(g_fetch.creations, c.creations);
        EXPECT_EQ(m_boxes.Count() - before, c.messages);
        EXPECT_TRUE(g_fetch.jobs.empty());
        EXPECT_EQ(m_view->GetTrainingFlags().m_bDownloadInProgress, 0);
    }
}

TEST_F(ZEVAViewDownloadsTest, TheAskedChoiceLeadsToTheDownloadOrToTheFileDialog)
{
    ASSERT_NE(OpenWithSecurity(), nullptr);
    m_dialogs.picked = "/elsewhere/MSFT.csv";
    m_dialogs.answer = 2; // browse
    // The choice goes in and out: 2 asks the user, and the answer replaces it with 1 for browse or
    // 0 for download, which the caller can then see.
    int choice = 2;
    EXPECT_EQ(m_view->ResolveMissingDataFile(choice), 1);
    EXPECT_EQ(choice, 1);
    EXPECT_EQ(m_dialogs.asked, 1);
    EXPECT_EQ(m_dialogs.browsed, 1);
    EXPECT_EQ(m_book.dataFile.str(), "/elsewhere/MSFT.csv");
    EXPECT_TRUE(g_fetch.jobs.empty());

    m_dialogs.answer = 1; // download
    choice = 2;
    EXPECT_EQ(m_view->ResolveMissingDataFile(choice), 1);
    EXPECT_EQ(choice, 0);
    EXPECT_EQ(m_dialogs.browsed, 1);
    EXPECT_EQ(g_fetch.jobs.size(), 1u);

    // Until the choices dialog exists the question answers browse.
    CStandInCoreDialogs standIn;
    EXPECT_EQ(standIn.RunChoicesDialog(nullptr), 2);
}

TEST_F(ZEVAViewDownloadsTest, AMissingFileMetByTheReloadWorkerIsAskedForOnTheWindowThreadOrDownloadedThere)
{
    comtest::TempDir folder;
    ASSERT_NE(OpenWithSecurity(folder.File("MSFT.csv").c_str()), nullptr);
    m_programManager.m_nDataAcquisition = 1; // browse
    m_dialogs.picked = folder.File("MSFT2.csv");
    // With the code fixed at 8 even the picked file counts as missing, so 2 loads mean the first
    // attempt and one more, with no further question.
    m_trade.loadCode = 8;
    EXPECT_EQ(m_view->RequestTask(ePendingReloadPriceData), 0);
    ASSERT_TRUE(m_view->WaitForReloadWorker(qxtest::kHangGuardMs));
    PumpUntilIdle();
    EXPECT_EQ(m_dialogs.browsed, 1);
    EXPECT_EQ(m_dialogs.browsedOn, QxCurrentThreadId()) << "the worker waited for the window thread's answer";
    EXPECT_EQ(m_book.dataFile.str(), m_dialogs.picked);
    EXPECT_EQ(m_trade.loads, 2) << "the picked file was loaded";

    // A download asks nothing: it runs on the worker.
    m_programManager.m_nDataAcquisition = 0;
    m_book.dataFile = folder.File("MSFT.csv").c_str();
    m_trade.loads = 0;
    EXPECT_EQ(m_view->RequestTask(ePendingReloadPriceData), 0);
    ASSERT_TRUE(m_view->WaitForReloadWorker(qxtest::kHangGuardMs));
    PumpUntilIdle();
    ASSERT_EQ(g_fetch.jobs.size(), 1u);
    // The reverse of the browse case: a download needs no window, so the server is called on the
    // worker's thread.
    EXPECT_NE(g_fetch.jobs[0].thread, QxCurrentThreadId());
    EXPECT_EQ(m_dialogs.browsed, 1);
    EXPECT_EQ(m_trade.loads, 2) << "the downloaded file was loaded";
}

// ---- the download command -------------------------------------------------------------------------------

TEST_F(ZEVAViewDownloadsTest, TheDownloadCommandKeepsABackgroundJobAndEndsAFinishedOne)
{
    ASSERT_NE(OpenWithSecurity(), nullptr);
    // The view's interval of 5 minutes and the security's 15 differ on purpose. The job must carry
    // 15 * 60 = 900 seconds, which shows whose value is used.
    m_view->SetIntraday(1, 5);
    m_book.interval = 15;
    const auto download = [&] { m_view->SendMessage(WM_COMMAND, ID_DATA_DOWNLOAD, 0); };

    // Nothing while a download runs or offline.
    m_view->GetTrainingFlags().m_bDownloadInProgress = 1;
    download();
    m_view->GetTrainingFlags().m_bDownloadInProgress = 0;
    SetOffline(1);
    // The request message is held to the same rule as the command. The creation count of 0 below
    // covers both blocked attempts.
    m_view->SendMessage(UM_DOWNLOADREQUEST, 0, 0);
    SetOffline(0);
    EXPECT_EQ(g_fetch.creations, 0);

    // Finished at once: nothing is kept.
    g_fetch.result = UPDATE_UP_TO_DATE;
    download();
    ASSERT_EQ(g_fetch.jobs.size(), 1u);
    EXPECT_EQ(g_fetch.jobs[0].kind, 0);
    EXPECT_EQ(g_fetch.jobs[0].notify, m_view) << "a background update reports to the view";
    EXPECT_EQ(g_fetch.jobs[0].intraday, 1);
    EXPECT_EQ(g_fetch.jobs[0].intervalSeconds, 15 * 60) << "the security's own interval";
    EXPECT_EQ(g_liveFetchlinks.load(), 0);
    EXPECT_EQ(m_view->GetTrainingFlags().m_bDownloadInProgress, 0);
    EXPECT_EQ(Status(), kIdle);

    // A failed call with a next update time plans the next update.
    g_fetch.hr = E_FAIL;
    // The call fails, yet the job carries a time, and that alone decides whether an update is
    // planned. The next call, with the time back at 0, leaves the list at one entry.
    g_fetch.nextUpdate = CTime(2025, 1, 16, 16, 10, 0).GetTime();
    download();
    EXPECT_EQ(m_view->scheduled, std::vector<std::string>{"MSFT"});
    g_fetch.nextUpdate = 0;
    download();
    EXPECT_EQ(m_view->scheduled.size(), 1u) << "no time, nothing to plan";
    EXPECT_EQ(g_liveFetchlinks.load(), 0);

    // Going on in the background: the job stays with the server until it reports.
    g_fetch.hr = S_OK;
    g_fetch.result = UPDATE_RUNNING;
    download();
    EXPECT_EQ(Status(), "Downloading");
    EXPECT_EQ(m_view->GetTrainingFlags().m_bDownloadInProgress, 1);
    EXPECT_EQ(g_liveFetchlinks.load(), 1);
    // The flag of the running download blocks this one. The total of 4 jobs is one finished at
    // once, two failed calls and the one still running.
    download();
    EXPECT_EQ(g_fetch.jobs.size(), 4u) << "one background download at a time";
    // The server's report hands the job back, and the view deletes it.
    stFetchlinkUpdateParams* kept = g_fetch.last;
    // Filled in as a server would before its report. The message then gives the job back to the
    // view, and the live count falls to 0.
    kept->m_nResult = UPDATE_UP_TO_DATE;
    m_view->SendMessage(UM_FETCHDONE, 1, reinterpret_cast<LPARAM>(kept));
    EXPECT_EQ(m_view->GetTrainingFlags().m_bDownloadInProgress, 0);
    EXPECT_EQ(g_liveFetchlinks.load(), 0);
}

// ---- the report of a finished download
// ----------------------------------------------------------------------

TEST_F(ZEVAViewDownloadsTest, AReportWhileTheViewIsBusyWaitsWithItsJobOrGoesWhenAReloadWaits)
{
    ASSERT_NE(OpenWithSecurity(), nullptr);
    // A load in progress makes the view busy, so the report goes to the deferred queue with its
    // job still attached.
    m_view->GetTrainingFlags().m_bLoadingData = 1;
    stFetchlinkUpdateParams* job = MakeFinishedJob("/nowhere/MSFT.csv", 1);
    m_view->SendMessage(UM_FETCHDONE, 1, reinterpret_cast<LPARAM>(job));
    ASSERT_EQ(m_view->GetDeferredMessages().GetCount(), 1);
    TDeferredMessage deferred;
    m_view->GetDeferredMessages().GetQueue().GetAt(0, deferred);
    EXPECT_EQ(deferred, (TDeferredMessage{UM_FETCHDONE, 1, reinterpret_cast<LPARAM>(job)}));
    EXPECT_EQ(g_liveFetchlinks.load(), 1) << "kept with the message";

    // A reload waits already: the report has nothing left to do.
    m_view->GetPendingTasks().AddPendingTask(ePendingReloadPriceData);
    // This second job is freed at once and not queued: one deferred message and one live server
    // remain, both of the first report.
    m_view->SendMessage(UM_FETCHDONE, 1, reinterpret_cast<LPARAM>(MakeFinishedJob("/nowhere/MSFT.csv", 1)));
    EXPECT_EQ(m_view->GetDeferredMessages().GetCount(), 1);
    EXPECT_EQ(g_liveFetchlinks.load(), 1);
    m_view->GetPendingTasks().RemovePendingTask(ePendingClearAll);
    m_view->GetTrainingFlags().m_bLoadingData = 0;

    // The delivery timer hands the kept report back once the view is free.
    m_view->SendMessage(WM_TIMER, CZEVAView::kDeferredMessageTimer, 0);
    // The tick posts the kept report, pumping delivers it, and handling it starts the reload
    // worker. That is why a wait for the worker and a second round of pumping follow.
    PumpUntilIdle();
    ASSERT_TRUE(m_view->WaitForReloadWorker(qxtest::kHangGuardMs));
    PumpUntilIdle();
    EXPECT_EQ(g_liveFetchlinks.load(), 0);
    EXPECT_EQ(m_book.loads, 1) << "the updated file was loaded again";
}

TEST_F(ZEVAViewDownloadsTest, OnlyAnUpdateOfTheOpenFileItselfIsLoadedAgain)
{
    ASSERT_NE(OpenWithSecurity("/data/MSFT.csv"), nullptr);
    struct Case {
        const char* path;
        int result;
        LONGLONG nextUpdate;
        int loads;
        size_t scheduled;
    };
    // Two decisions are tested apart. A reload needs a finished update of the very path that is
    // open; a plan for the next update needs that path and a time other than 0. The third row has
    // a time but no new data, so it plans without loading.
    const Case cases[] = {
        {"/data/MSFT.csv", UPDATE_DONE, 0, 1, 0},
        {"/data/MSFT.csv", UPDATE_DONE, 1737000000, 1, 1},
        {"/data/MSFT.csv", UPDATE_UP_TO_DATE, 1737000000, 0, 1},
        {"/DATA/msft.csv", UPDATE_DONE, 1737000000, 0, 0}, // another file on this system
        {"/data/IBM.csv", UPDATE_DONE, 0, 0, 0},
    };
    for (const Case& c : cases) {
        m_book.loads = 0;
        m_view->scheduled.clear();
        // Raised in every round, as a report must end the download even when its path belongs to
        // another file.
        m_view->GetTrainingFlags().m_bDownloadInProgress = 1;
        m_view->SendMessage(UM_FETCHDONE, 1,
                            reinterpret_cast<LPARAM>(MakeFinishedJob(c.path, c.result, c.nextUpdate)));
        // Also true when no reload was started, as in the last three rows, so one check serves the
        // whole table.
        ASSERT_TRUE(m_view->WaitForReloadWorker(qxtest::kHangGuardMs));
        PumpUntilIdle();
        EXPECT_EQ(m_book.loads, c.loads) << c.path << " " << c.result;
        EXPECT_EQ(m_view->scheduled.size(), c.scheduled) << c.path << " " << c.result;
        EXPECT_EQ(m_view->GetTrainingFlags().m_bDownloadInProgress, 0);
        EXPECT_EQ(g_liveFetchlinks.load(), 0);
    }
    // A report without a job only ends the download.
    m_view->GetTrainingFlags().m_bDownloadInProgress = 1;
    m_view->SendMessage(UM_FETCHDONE, 1, 0);
    EXPECT_EQ(m_view->GetTrainingFlags().m_bDownloadInProgress, 0);
}

TEST_F(ZEVAViewDownloadsTest, AViewClosedWithAKeptReportFreesItsJob)
{
    ASSERT_NE(OpenWithSecurity(), nullptr);
    // Creating a file keeps the view busy, so both reports and their jobs stay in the deferred
    // queue until the view goes.
    m_view->SetCreatingFile(1);
    m_view->SendMessage(UM_FETCHDONE, 1, reinterpret_cast<LPARAM>(MakeFinishedJob("/nowhere/MSFT.csv", 1)));
    m_view->SendMessage(UM_FETCHDONE, 1, reinterpret_cast<LPARAM>(MakeFinishedJob("/nowhere/MSFT.csv", 0)));
    EXPECT_EQ(m_view->GetDeferredMessages().GetCount(), 2);
    EXPECT_EQ(g_liveFetchlinks.load(), 2);
    m_frame->DestroyWindow();
    PumpUntilIdle();
    // The view is gone with its frame, and TearDown tests this pointer before it uses the view.
    m_view = nullptr;
    EXPECT_EQ(g_liveFetchlinks.load(), 0);
}

// ---- fundamental data -----------------------------------------------------------------------------------

TEST_F(ZEVAViewDownloadsTest, TheEventFromTheServersThreadIsHandledOnTheWindowThreadUntilTheViewEnds)
{
    ASSERT_NE(OpenWithSecurity(), nullptr);
    EXPECT_NE(m_view->GetFundamentalSink(), nullptr)
        << "connected to the file's own data at the initial update";
    // Replaces the file's own object. The sink count of 1 shows that the view is connected once,
    // and that reconnecting did not add a second connection.
    FakeFundamentals& data = UseFundamentals();
    EXPECT_EQ(data.Sinks(), 1u);
    data.fireWith = 1;
    m_document->SetModifiedFlag(FALSE);
    EXPECT_EQ(Request(0), std::vector<std::string>{"update MSFT"});
    // Once the thread has ended, its id is final and the event has gone through the sink. What
    // remains is the message to the window thread, which the pump delivers.
    data.Join();
    ASSERT_TRUE(PumpUntilHeard(UM_FUNDAMENTALDATARETRIEVED));
    EXPECT_NE(data.firedOn.load(), QxCurrentThreadId());
    EXPECT_EQ(m_listener.Of(UM_FUNDAMENTALDATARETRIEVED),
              (std::vector<Heard>{{UM_FUNDAMENTALDATARETRIEVED, 1, 0}}));
    EXPECT_TRUE(m_document->IsModified()) << "the fundamentals are part of the file";
    EXPECT_EQ(m_view->GetTrainingFlags().m_bFundamentalThreadRunning, 0);
    // The view's end ends the connection.
    m_frame->DestroyWindow();
    PumpUntilIdle();
    m_view = nullptr;
    // The double is still there to be asked, since the fixture's container holds a reference of
    // its own.
    EXPECT_EQ(data.Sinks(), 0u);
}

TEST_F(ZEVAViewDownloadsTest, AFailedDownloadRemovesTheFundamentalViewOnlyWithoutDataAndOnline)
{
    ASSERT_NE(OpenWithSecurity(), nullptr);
    FakeFundamentals& data = UseFundamentals();
    std::vector<std::string> keys;
    // Takes the place of the fixture's recorder, so it has to fill m_portfolioTexts itself. It
    // also keeps the key under which the user's wish not to see the message again is stored.
    m_portfolio.MessageShower = [&](const MessageBoxCall& call, int, const CString& remember) {
        m_portfolioTexts.push_back(call.text.str());
        keys.push_back(remember.str());
        return IDOK;
    };
    m_view->GetViewHandler().ShowFundamentalsItem(TRUE);
    ASSERT_TRUE(HasFundamentalItem());
    // Sends the event with flag 0, a failed retrieval. The second wait is short because in some
    // cases its message must not come, and the checks after it look for exactly that silence.
    const auto fail = [&] {
        m_listener.heard.clear();
        m_view->SendMessage(UM_FUNDAMENTALDATARETRIEVED, 0, 0);
        PumpUntilHeard(UM_FUNDAMENTALDATARETRIEVED);
        PumpUntilHeard(UM_FUNDAMENTALVIEWCHECKED, 300);
    };
    // Data are there: only the broadcast.
    data.available = 1;
    fail();
    EXPECT_TRUE(HasFundamentalItem());
    EXPECT_TRUE(m_listener.Of(UM_FUNDAMENTALVIEWCHECKED).empty());
    // Offline: nothing is decided.
    data.available = 0;
    SetOffline(1);
    fail();
    EXPECT_TRUE(HasFundamentalItem());
    EXPECT_TRUE(m_listener.Of(UM_FUNDAMENTALVIEWCHECKED).empty());
    EXPECT_TRUE(m_portfolioTexts.empty());
    // Online without data: the view goes, with one message for the log.
    SetOffline(0);
    // Cleared so that the check below sees only what the removal of the view does to the document.
    m_document->SetModifiedFlag(FALSE);
    fail();
    EXPECT_FALSE(HasFundamentalItem());
    EXPECT_EQ(m_listener.Of(UM_FUNDAMENTALVIEWCHECKED).size(), 1u);
    EXPECT_EQ(m_portfolioTexts, std::vector<std::string>{
                                    "Fundamental Data unavailable for MSFT\nRemoving the Fundamental View."});
    EXPECT_EQ(keys, std::vector<std::string>{"NoFundamentalData"}) << "the user may ask not to see it again";
    EXPECT_FALSE(m_document->IsModified()) << "the file holds nothing of the tree's item: nothing to save";
    // Gone already: no second message, only the check's broadcast.
    fail();
    EXPECT_EQ(m_portfolioTexts.size(), 1u);
    EXPECT_EQ(m_listener.Of(UM_FUNDAMENTALVIEWCHECKED).size(), 1u);
}

TEST_F(ZEVAViewDownloadsTest, WhatTheRequestAsksOfTheServer)
{
    // A forced request clears the old values before the update. Forcing also overrides the
    // restriction and the skipped foreign symbol without data, but a request with no symbol
    // reaches nothing even when forced.
    ASSERT_NE(OpenWithSecurity(), nullptr);
    FakeFundamentals& data = UseFundamentals();
    struct Case {
        const char* what;
        const char* symbol;
        LONG available;
        double marketCap;
        int restricted;
        int forced;
        std::vector<std::string> calls;
    };
    // NaN does not compare equal to 0, so an unknown market value stays a plain request while a
    // stored 0 becomes a forced one.
    const double nan = std::nan("");
    const Case cases[] = {
        {"plain", "MSFT", 1, 2.5e9, 0, 0, {"update MSFT"}},
        {"a market value of 0", "MSFT", 1, 0.0, 0, 0, {"clear", "update MSFT forced"}},
        {"no market value", "MSFT", 1, nan, 0, 0, {"update MSFT"}},
        {"forced", "MSFT", 1, 2.5e9, 0, 1, {"clear", "update MSFT forced"}},
        {"foreign, none available", "BMW.DE", 0, 2.5e9, 0, 0, {}},
        {"foreign, available", "BMW.DE", 1, 2.5e9, 0, 0, {"update BMW.DE"}},
        {"foreign, forced", "BMW.DE", 0, 2.5e9, 0, 1, {"clear", "update BMW.DE forced"}},
        {"no symbol", "", 1, 2.5e9, 0, 1, {}},
        {"restricted", "MSFT", 1, 2.5e9, 1, 0, {}},
        {"restricted, forced", "MSFT", 1, 2.5e9, 1, 1, {"clear", "update MSFT forced"}},
    };
    for (const Case& c : cases) {
        m_book.symbol = c.symbol;
        data.available = c.available;
        data.analysis.MarketCap = c.marketCap;
        // With this set, only a forced request goes to the server.
        m_programManager.m_bManuallyUpdateFunData = c.restricted;
        EXPECT_EQ(Request(c.forced), c.calls) << c.what;
    }
    // One request at a time, none while the view closes.
    m_view->GetTrainingFlags().m_bFundamentalThreadRunning = 1;
    // A refused request answers 1, so a caller can tell it from an accepted one, which answers 0.
    EXPECT_EQ(m_view->RequestFundamentalData(0), 1);
    m_view->GetTrainingFlags().m_bFundamentalThreadRunning = 0;
    m_view->GetTrainingFlags().m_bClosing = 1;
    EXPECT_EQ(m_view->RequestFundamentalData(0), 1);
    m_view->GetTrainingFlags().m_bClosing = 0;
}

TEST_F(ZEVAViewDownloadsTest, ABusyServerIsAskedAgainEvery500MsUntilTheFifthBusyAnswer)
{
    // The count follows the busy answers: 1 after the request, 2 after the first tick, then 3, 4
    // and 5. The next tick finds 5, asks nothing and returns the count to 0.
    ASSERT_NE(OpenWithSecurity(), nullptr);
    FakeFundamentals& data = UseFundamentals();
    data.available = 1;
    data.updateResult = eFDEBusy;
    m_view->timers.clear();
    // Retries must repeat the clear and the forced update: the request's force has to survive
    // until the timer asks again.
    const std::vector<std::string> forcedCalls{"clear", "update MSFT forced"};
    EXPECT_EQ(Request(1), forcedCalls);
    EXPECT_EQ(m_view->GetFundamentalRetries(), 1);
    // The timer's first tick comes by itself and asks again.
    data.ClearCalls();
    ASSERT_TRUE(HeardTimer(CZEVAView::kFundamentalRetryTimer, qxtest::kHangGuardMs));
    ASSERT_TRUE(m_view->WaitForDataWorkers(qxtest::kHangGuardMs));
    // A busy answer arms the timer again. It is stopped so that no tick of its own slips between
    // the ones sent by hand.
    m_view->KillTimer(CZEVAView::kFundamentalRetryTimer);
    EXPECT_EQ(data.Calls(), forcedCalls);
    EXPECT_EQ(m_view->GetFundamentalRetries(), 2);
    // Further ticks: three more requests, then the count starts again without one.
    for (int tick = 2; tick <= 5; ++tick) {
        data.ClearCalls();
        m_view->SendMessage(WM_TIMER, CZEVAView::kFundamentalRetryTimer, 0);
        ASSERT_TRUE(m_view->WaitForDataWorkers(qxtest::kHangGuardMs));
        m_view->KillTimer(CZEVAView::kFundamentalRetryTimer);
        EXPECT_EQ(data.Calls(), tick < 5 ? forcedCalls : std::vector<std::string>{}) << "tick " << tick;
        EXPECT_EQ(m_view->GetFundamentalRetries(), tick < 5 ? tick + 1 : 0) << "tick " << tick;
    }
    // An answer that is not busy ends the count.
    data.updateResult = eFDEAlreadyUpToDate;
    Request(0);
    EXPECT_EQ(m_view->GetFundamentalRetries(), 0);
    m_view->KillTimer(CZEVAView::kFundamentalRetryTimer);
}

TEST_F(ZEVAViewDownloadsTest, AnInitialisedFileShowsTheFundamentalViewsOfAStockOnly)
{
    ASSERT_NE(OpenWithSecurity(), nullptr);
    FakeFundamentals& data = UseFundamentals();
    data.available = 1;
    m_book.dataFile = ""; // nothing to load
    // Sends the initialisation message and returns what the server was asked. The worker has ended
    // by then, so an empty list means that no request was made.
    const auto initialise = [&] {
        data.ClearCalls();
        m_view->SendMessage(UM_FILEINITIALIZED, 0, 0);
        EXPECT_TRUE(m_view->WaitForDataWorkers(qxtest::kHangGuardMs));
        return data.Calls();
    };
    // Another type of security: no fundamental views, nothing asked.
    m_book.securityType = 2;
    // Shown first, so that its absence after the initialisation is a removal.
    m_view->GetViewHandler().ShowFundamentalsItem(TRUE);
    EXPECT_TRUE(initialise().empty());
    EXPECT_FALSE(HasFundamentalItem());
    // A stock: the views come back and its data are asked for.
    m_book.securityType = 0;
    EXPECT_EQ(initialise(), std::vector<std::string>{"update MSFT"});
    EXPECT_TRUE(HasFundamentalItem());
    // Offline: shown, not asked.
    SetOffline(1);
    EXPECT_TRUE(initialise().empty());
    EXPECT_TRUE(HasFundamentalItem());
    SetOffline(0);
    // A foreign stock without data loses the view, without a message.
    m_book.symbol = "BMW.DE";
    // A foreign symbol without data is not asked for, so no failed retrieval reports it. The
    // initialisation itself has to take the view away, and it does so silently.
    data.available = 0;
    EXPECT_TRUE(initialise().empty());
    EXPECT_FALSE(HasFundamentalItem());
    EXPECT_TRUE(m_portfolioTexts.empty());
}

// ---- the reload after a download
// ----------------------------------------------------------------------------

TEST_F(ZEVAViewDownloadsTest, TheReloadAfterADownloadAsksForFundamentalsAndUpdatesTheInvestment)
{
    ASSERT_NE(OpenWithSecurity(), nullptr);
    FakeFundamentals& data = UseFundamentals();
    data.available = 1;
    m_book.securityType = 2; // the initialisation itself asks for nothing
    MakeTrainingItem();
    CZEVAPortfolioInvestment* item = m_portfolio.GetCurrentInvestment();
    ASSERT_NE(item, nullptr);
    // The item is given the open file's own symbol and path, so it describes the security that is
    // being reloaded.
    item->Symbol = "MSFT";
    item->DataLocation = "/nowhere/MSFT.csv";
    m_book.lastDate = CTime(2025, 1, 15, 16, 0, 0).GetTime();
    m_book.loadCode = 1;
    auto* document = dynamic_cast<CZEVADoc*>(m_document);
    // State 1 marks a download that waited for this load, so the reload is followed by the file's
    // initialisation.
    document->SetViewState(1);
    EXPECT_EQ(m_view->RequestTask(ePendingReloadPriceData), 0);
    ASSERT_TRUE(m_view->WaitForReloadWorker(qxtest::kHangGuardMs));
    PumpUntilHeard(UM_FILEINITIALIZED);
    // The fundamental request has a worker of its own, apart from the reload's, and is waited for
    // separately before its calls are read.
    ASSERT_TRUE(m_view->WaitForDataWorkers(qxtest::kHangGuardMs));
    EXPECT_EQ(data.Calls(), std::vector<std::string>{"update MSFT"}) << "one request, not forced";
    EXPECT_EQ(item->DataTimeA.GetTime(), m_book.lastDate);
    // One day: 24 * 60 * 60 = 86400 seconds.
    EXPECT_EQ(item->DataBarSpan.GetTotalSeconds(), 86400);
}

// ---- the data location ------------------------------------------------------------------------------------

TEST_F(ZEVAViewDownloadsTest, AChangedDataLocationReloadsOnItsWorkerAndTellsEveryWindow)
{
    ASSERT_NE(OpenWithSecurity(), nullptr);
    m_book.loadCode = 4; // busy: the retry timer takes over
    m_document->SetModifiedFlag(FALSE);
    m_view->timers.clear();
    m_view->StartDataLocationChanged();
    ASSERT_TRUE(m_view->WaitForDataWorkers(qxtest::kHangGuardMs));
    ASSERT_TRUE(PumpUntilHeard(UM_SETTINGCHANGED));
    EXPECT_EQ(m_listener.Of(UM_SETTINGCHANGED), (std::vector<Heard>{{UM_SETTINGCHANGED, 2, 0}}));
    // One attempt and not five: unlike the reload task, this worker leaves a busy security to the
    // retry timer, which is checked below.
    EXPECT_EQ(m_book.loads, 1);
    EXPECT_TRUE(m_document->IsModified());
    EXPECT_TRUE(HeardTimer(CZEVAView::kReloadRetryTimer, qxtest::kHangGuardMs));
    m_view->KillTimer(CZEVAView::kReloadRetryTimer);
}

// ---- a live download ------------------------------------------------------------------------------------

namespace {

// The open file's own engines and the registered retrieval server, the portal on 127.0.0.1.
class ZEVAViewLiveDownloadTest : public viewdata::ViewDataTest {
protected:
    void SetUp() override
    {
        ViewDataTest::SetUp();
        // Registers the built library, so that creating a retrieval server in this suite loads it
        // instead of a double.
        const comtest::RunResult r = comtest::Registrar({"/s", ZEVA_BINARY_DIR "/lib/zeva/Fetchlink.so"});
        ASSERT_EQ(r.exitCode, 0) << r.output;
        // A proxy from the environment would take the requests away from the loopback server.
        for (const char* v : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            unsetenv(v);
        SetOffline(0);
        // Both hosts are pointed to the loopback server, so neither can lead a request out of the
        // machine.
        for (eServiceHost host : {HOST_PORTAL, HOST_PORTAL_CHART}) {
            const std::string origin = m_server.Origin();
            ASSERT_EQ(RegSetKeyValue(HKEY_CURRENT_USER, QX_SERVICE_HOSTS_KEY, GetServiceHostName(host),
                                     REG_SZ, origin.c_str(), static_cast<DWORD>(origin.size() + 1)),
                      ERROR_SUCCESS);
        }
        // Wednesday 15 January 2025, 20:00: after the session's close.
        QxSetFixedNow(CTime(2025, 1, 15, 20, 0, 0).GetTime());
    }
    void TearDown() override
    {
        // The view ends while the clock is still fixed, and only then does the time run on.
        ViewDataTest::TearDown();
        QxClearFixedNow();
    }
    qxtest::LoopbackHttpServer m_server;
    comtest::TempDir m_dataDir;
};

} // namespace

TEST_F(ZEVAViewLiveDownloadTest, AMissingDataFileIsDownloadedLoadedAndTheTreeTurnsEnabled)
{
    // The & at the end belongs to the prefix: it keeps a longer symbol that starts with the same
    // letters from matching.
    m_server.AnswerPrefix("/table.csv?s=ibm&",
                          qxtest::Ok(fltest::PortalCsv(1500, CTime(2025, 1, 15, 0, 0, 0))));
    ASSERT_NE(Open(RUNTIME_CLASS(CZEVADoc), true, false), nullptr);
    // Borrowed from the container without a reference of its own, so it is not released here.
    ITickerbook* book = m_engines.m_pTickerbook;
    ASSERT_NE(book, nullptr);
    const std::string file = m_dataDir.File("IBM.csv");
    ASSERT_EQ(book->put_DataFileLoc(CComBSTR(file.c_str())), S_OK);
    ASSERT_EQ(book->put_StockSymbol(CComBSTR("IBM")), S_OK);
    // FALSE keeps the path out of the recent file list.
    m_document->SetPathName((m_dataDir.Path() + "/IBM.zvn").c_str(), FALSE);
    m_programManager.m_nDataAcquisition = 0; // download
    ScopedMessageBoxRecorder boxes;

    // One call covers the whole path: the file is missing, the portal is asked, the answer is
    // written to the security's data path and the load is tried again.
    const int code = m_view->LoadSecurityData(2);
    EXPECT_TRUE(code == 1 || code == 2) << code;
    EXPECT_FALSE(m_server.Requests().empty()) << "the portal was asked";
    EXPECT_TRUE(std::filesystem::exists(file));
    int entries = 0;
    book->get_Entries(&entries);
    // The loaded count is checked as well as the file, since a file can exist and still yield no
    // entries.
    EXPECT_GT(entries, 500);
    PumpUntilHeard(UM_DATALOADED);
    CTreeCtrlExt& tree = m_view->m_NavigationTree;
    // The tree changes as a result of the load, so it is read after the loaded message has been
    // handled.
    EXPECT_TRUE(tree.IsItemEnabled(tree.FindItemByData(1, 0)));
    EXPECT_TRUE(tree.IsItemEnabled(tree.FindItemByData(2, 0)));
    EXPECT_EQ(boxes.Count(), 0u);
}
