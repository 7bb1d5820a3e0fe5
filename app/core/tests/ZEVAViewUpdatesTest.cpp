/*
 * Drives the main view's update checks, tool commands, web pages and favourites, and compares what
 * leaves the view with what is expected. The updater is a COM object whose Invoke notes each call
 * in static lists and answers from a script, so a test sets the script first, sends a command and
 * then reads the calls. The automatic check runs beside the view's thread, which is why those
 * lists are guarded by a mutex and the tests wait for the check to end. Browsers and programs are
 * replaced by scripts that leave their arguments in a file. Settings in the registry and folders
 * outlast a test, so values and files changed there have to be put back.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "app/core/MainFrameResource.h"
#include "app/core/ZEVACommands.h"
#include "app/core/tests/ViewDataFixture.h"
#include "foundation/files/PathHelpers.h"
#include "foundation/net/ServiceHosts.h"
#include "foundation/net/SupportAddress.h"
#include "foundation/net/WebFetchlink.h"
#include "foundation/programs/TViewRequest.h"
#include "foundation/system/RegistryAccess.h"
#include "foundation/system/UpdaterClient.h"
#include "interfaces/IPatchpilot.h"
#include "platform/core/Clock.h"
#include "platform/core/ComModule.h"
#include "platform/core/SpecialFolders.h"
#include "platform/core/tests/ProcessTestSupport.h"
#include "platform/module/Profile.h"
#include "uilib/MenuExt.h"

namespace fs = std::filesystem;

namespace {

// It still fits an unsigned 32-bit value, whose limit is 4,294,967,295, so the casts to DWORD
// below keep it whole.
constexpr int64_t kNow = 2'200'000'000; // 2039: past what a signed 32-bit count of seconds holds
constexpr int64_t kDay = 86400;
constexpr const char* kMakerHost = "https://maker.example.org";

const CRegistrySection& ProgramSettings()
{
    static const CRegistrySection zeva(CZEVAProgMngr::kRegistryBasePath);
    return zeva;
}

// Writes the setting under the name the program itself looks up. An empty value means that no host
// is set, which is how the fixture starts and ends for the maker's host.
void SetServiceHost(eServiceHost host, const char* value)
{
    CRegKeyExt key(HKEY_CURRENT_USER);
    ASSERT_TRUE(key.WriteString(QX_SERVICE_HOSTS_KEY, GetServiceHostName(host), value, TRUE));
}

void SetGlobal(LPCSTR value, const char* text)
{
    CRegKeyExt key(HKEY_CURRENT_USER);
    ASSERT_TRUE(key.WriteString(QX_GLOBALS_KEY, value, text, TRUE));
}

// What the recording updater answers.
struct TUpdaterScript {
    double version = 2.09;
    int waiting = 0;
    int available = 0;
    HRESULT availableFails = S_OK;
    int scanned = 1;
    int downloaded = 1;
    // Makes UpdateAvailable block until EndDialog is called, so that a test can act while the
    // worker is inside the updater.
    bool holdAvailable = false;
};

// A recording updater: every call with its arguments, and the answers a test scripts. Its
// UpdateAvailable can hold the caller until EndDialog comes.
class RecordingUpdater : public CComObjectBase<IDispatch> {
public:
    // The view creates the object through the class factory, out of the test's reach, so
    // everything is static. Calls of several instances end up in one list. The lock guards all the
    // members below.
    static inline std::mutex lock;
    // Signals each change of calls, inAvailable and ended, both to the test and to a held call.
    static inline std::condition_variable changed;
    static inline std::vector<std::string> calls;
    static inline TUpdaterScript script;
    static inline bool inAvailable = false;
    static inline bool ended = false;

    static void Reset()
    {
        std::lock_guard guard(lock);
        calls.clear();
        script = TUpdaterScript();
        // With ended left true, the next held UpdateAvailable would return at once. A reset
        // therefore must not come while a call is held, because its release would be forgotten.
        inAvailable = ended = false;
    }
    static std::vector<std::string> Calls()
    {
        // A copy is returned, so the caller can compare it without the lock while another thread
        // goes on recording.
        std::lock_guard guard(lock);
        return calls;
    }
    static size_t Count(const std::string& call)
    {
        // Takes its list from Calls and does not lock here, since the mutex is not recursive and
        // Calls locks it itself.
        const std::vector<std::string> all = Calls();
        return static_cast<size_t>(std::count(all.begin(), all.end(), call));
    }

    // Neither type information nor names are offered, so a caller has to know the dispatch
    // identifiers.
    STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                        UINT*) override
    {
        // A unique_lock is needed because the wait below has to give the mutex up. Otherwise
        // EndDialog could not get in to end the wait.
        std::unique_lock guard(lock);
        // Noted before any answer, so a call that fails or is held is in the list as well.
        calls.push_back(Describe(id, params));
        changed.notify_all();
        switch (id) {
        case DISPID_PATCHPILOT_UpdateWaiting: return Answer(result, script.waiting);
        case DISPID_PATCHPILOT_UpdateAvailable:
            if (script.holdAvailable) {
                // Tells the test that the worker has arrived. Only from then on does ending the
                // check or destroying the view meet a call in progress.
                inAvailable = true;
                changed.notify_all();
                // The predicate covers an EndDialog that came before the wait began, as well as
                // wake-ups for other changes.
                changed.wait(guard, [] { return ended; });
                return E_ABORT;
            }
            // A scripted failure takes the place of the answer, and result stays untouched.
            if (FAILED(script.availableFails)) return script.availableFails;
            return Answer(result, script.available);
        case DISPID_PATCHPILOT_ScanForFiles: return Answer(result, script.scanned);
        case DISPID_PATCHPILOT_UpdateFiles: return Answer(result, 1);
        case DISPID_PATCHPILOT_DownloadFiles:
            // A caller that does not want the result may pass null, so it is tested before it is
            // written.
            if (result) {
                result->vt = VT_BOOL;
                result->boolVal = script.downloaded ? VARIANT_TRUE : VARIANT_FALSE;
            }
            return S_OK;
        case DISPID_PATCHPILOT_Version:
            if (result) {
                result->vt = VT_R8;
                result->dblVal = script.version;
            }
            return S_OK;
        case DISPID_PATCHPILOT_EndDialog:
            // Stays true until Reset, so EndDialog may come more than once without harm to the
            // wait.
            ended = true;
            changed.notify_all();
            return S_OK;
        default: return S_OK;
        }
    }
    void* QueryExtraInterface(REFIID iid) override
    {
        // The updater's interface is answered with the dispatch pointer, which is enough because
        // calls reach this object through Invoke.
        return iid == IID_IPatchpilot ? static_cast<IDispatch*>(this) : nullptr;
    }

private:
    static HRESULT Answer(VARIANT* result, int value)
    {
        if (result) {
            result->vt = VT_I4;
            result->lVal = value;
        }
        return S_OK;
    }
    // "Name arg arg": the arguments in their natural order.
    static std::string Describe(DISPID id, const DISPPARAMS* params)
    {
        // The index is the dispatch identifier, so the order has to follow the identifiers and the
        // bound 15 below has to follow the length of the list.
        static const char* const names[] = {"",
                                            "NeedsUpdating",
                                            "FilesUpdated",
                                            "UpdateWaiting",
                                            "UpdateAvailable",
                                            "UpdateWebsite",
                                            "ShowWindow",
                                            "SetParentWnd",
                                            "ScanForFiles",
                                            "CheckOnlineFiles",
                                            "EndDialog",
                                            "UpdateFiles",
                                            "DownloadFiles",
                                            "Version",
                                            "SetProductInfo"};
        std::string text = id >= 0 && id < 15 ? names[id] : "?";
        // Automation passes arguments last first, so counting down restores their order. For
        // "CheckOnlineFiles 0 3" the 0 is in rgvarg[1] and the 3 in rgvarg[0]. Without parameters
        // the loop does not run.
        for (UINT i = params ? params->cArgs : 0; i-- > 0;) {
            const VARIANT& v = params->rgvarg[i];
            switch (v.vt) {
            // A null BSTR counts as an empty string.
            case VT_BSTR: text += " " + std::string(v.bstrVal ? v.bstrVal : ""); break;
            case VT_I2: text += " " + std::to_string(v.iVal); break;
            case VT_I4: text += " " + std::to_string(v.lVal); break;
            case VT_UI4: text += " " + std::to_string(v.ulVal); break;
            case VT_BOOL: text += v.boolVal ? " true" : " false"; break;
            // A handle differs from run to run, so the fixed word stands for it and the lists stay
            // comparable.
            case VT_BYREF | VT_I4: text += " window"; break;
            default: text += " ?"; break;
            }
        }
        return text;
    }
};

// The base fixture opens the document and view when a test calls Open. This one adds the updater's
// factory, which a test registers itself where it needs it, since some tests are about its
// absence.
class ViewUpdatesTest : public viewdata::ViewDataTest {
protected:
    void SetUp() override
    {
        ViewDataTest::SetUp();
        RecordingUpdater::Reset();
        m_factory = new CComClassFactoryT<RecordingUpdater>();
        // The fixture holds its own reference, so the factory outlives Unregister until TearDown
        // releases it.
        m_factory->AddRef();
        // Online and without the maker's host is the starting point. Tests that need something
        // else set it themselves.
        viewdata::SetOfflineMode(0);
        SetServiceHost(HOST_MAKER, "");
    }
    void TearDown() override
    {
        // A check still running has to end before the factory is revoked and released. Tests that
        // destroy the view set m_view to null, and then there is nothing to end.
        if (m_view) m_view->EndAutoUpdateCheck(qxtest::kHangGuardMs);
        Unregister();
        m_factory->Release();
        SetServiceHost(HOST_MAKER, "");
        SetUpdaterProgramFolder(CString());
        ViewDataTest::TearDown();
    }
    // Called before the first command that needs the updater. Without it the view cannot create
    // the object in this process.
    void Register() { ASSERT_EQ(RegisterInprocFactory(CLSID_Patchpilot, m_factory), S_OK); }
    void Unregister() { RevokeInprocFactory(CLSID_Patchpilot); }
    // The message is sent, not posted, so the handler has returned when the recorded calls are
    // read.
    void Command(UINT id) const { m_view->SendMessage(WM_COMMAND, id, 0); }
    // Serves the view's thread until the automatic check has ended.
    bool WaitForCheck() const
    {
        // Messages sent to this thread are served during the wait. A worker that sends one would
        // otherwise stand still and never finish.
        return WaitServingSentMessages([this] { return !m_view->IsUpdateCheckRunning(); }, 5,
                                       qxtest::kHangGuardMs);
    }
    std::vector<std::string> Opened(const std::string& opener)
    {
        // The script shows that it ran by leaving a file with the ending ".argc". An empty result
        // means that nothing ran in time.
        if (!qxtest::WaitUntil([&] { return fs::exists(opener + ".argc"); })) return {};
        std::vector<std::string> args = qxtest::RecordedArgs(opener);
        // Removed after reading, so that the next call waits for a new run and does not find this
        // one.
        fs::remove(opener + ".argc");
        return args;
    }
    // Looks once after the message queue has run empty. A file left by an earlier run would count
    // too, so Opened has to have taken it away.
    bool NothingOpened(const std::string& opener) const
    {
        PumpUntilIdle();
        return !fs::exists(opener + ".argc");
    }

    IClassFactory* m_factory = nullptr;
    qxtest::TempDir m_dir;
};

// ---- the updater's object ----------------------------------------------------------------------

TEST_F(ViewUpdatesTest, TheUpdaterLearnsTheProductFrom209OnAndTheDownloadPageOnlyWithTheMakersHost)
{
    Register();
    ASSERT_NE(Open(), nullptr);
    QxFixedNowScope clock(kNow);
    // With 0 no first check has been recorded yet, so the first updater that is told the product
    // has to write the time.
    ProgramSettings().WriteSettingDWORD("Settings", "SetupConfig3", 0);
    // Built once from kNow and expected in both later rows, although the clock moves on before the
    // last.
    const std::string first = "SetProductInfo 0 371 " + std::to_string(kNow);
    struct Case {
        double version;
        const char* host;
        std::vector<std::string> calls;
    };
    // At 2.08 there is no SetProductInfo and the setting stays 0. From 2.09 on it follows Version.
    // With a host set, UpdateWebsite comes between SetParentWnd and Version, whatever the version.
    const Case cases[] = {
        {2.08, "", {"SetParentWnd window", "Version"}},
        {2.08,
         kMakerHost,
         {"SetParentWnd window", "UpdateWebsite https://maker.example.org/Download.aspx?REF=ZEVA",
          "Version"}},
        {2.09, "", {"SetParentWnd window", "Version", first}},
        // The first check's time stays what it was.
        {2.10,
         kMakerHost,
         {"SetParentWnd window", "UpdateWebsite https://maker.example.org/Download.aspx?REF=ZEVA", "Version",
          first}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.version << " " << c.host);
        SetServiceHost(HOST_MAKER, c.host);
        RecordingUpdater::Reset();
        RecordingUpdater::script.version = c.version;
        // Only the 2.10 row moves the clock. A first time written anew would then differ from kNow
        // and fail both the call list and the setting below.
        if (c.version > 2.09) QxAdvanceFixedNow(kDay * 1'000'000LL);
        ASSERT_EQ(m_view->StartUpdater(), 1);
        EXPECT_NE(m_view->GetUpdater(), nullptr);
        EXPECT_EQ(RecordingUpdater::Calls(), c.calls);
        // The setting stays 0 in the two rows of 2.08, becomes kNow in the 2.09 row and has to be
        // the same in the 2.10 row.
        EXPECT_EQ(ProgramSettings().ReadSettingDWORD("Settings", "SetupConfig3", 0),
                  c.version >= 2.09 ? static_cast<DWORD>(kNow) : 0u);
        // The next start ends this one first.
        RecordingUpdater::Reset();
        m_view->SendMessage(UM_UPDATERCLOSED, 0, 0);
        EXPECT_EQ(m_view->GetUpdater(), nullptr);
        EXPECT_EQ(RecordingUpdater::Calls(), std::vector<std::string>{"EndDialog"});
    }
    // A second 0x8045 finds nothing to release.
    RecordingUpdater::Reset();
    // The view's pointer is already null, so no EndDialog may be sent this time.
    m_view->SendMessage(UM_UPDATERCLOSED, 0, 0);
    EXPECT_TRUE(RecordingUpdater::Calls().empty());
}

// ---- the check by hand -------------------------------------------------------------------------

TEST_F(ViewUpdatesTest, TheManualCheckInstallsAWaitingUpdateOrShowsTheUpdatersDialogAndAsksOnline)
{
    Register();
    ASSERT_NE(Open(), nullptr);
    // The third entry only holds a place. The clock is not fixed in this test, so the time is
    // filled in from the setting for each row.
    const std::vector<std::string> created = {"SetParentWnd window", "Version",
                                              "SetProductInfo 0 371 " + std::to_string(QxNow())};
    struct Case {
        int waiting;
        int scanned;
        std::vector<std::string> then; // after the updater was made
        const char* box;
    };
    // A waiting update is installed at once, with a box. Otherwise the dialog is shown and the
    // files are scanned, and only a scan that answers 1 leads on to the online check.
    const Case cases[] = {
        {1, 1, {"UpdateWaiting", "UpdateFiles"}, "Update waiting.\nCompleting update."},
        {0, 1, {"UpdateWaiting", "ShowWindow 5", "ScanForFiles", "CheckOnlineFiles 0 3"}, nullptr},
        {0, 0, {"UpdateWaiting", "ShowWindow 5", "ScanForFiles"}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.waiting << " " << c.scanned);
        // Lets go of the updater of the row before, so each row begins with the calls that create
        // one. In the first row there is none.
        m_view->SendMessage(UM_UPDATERCLOSED, 0, 0);
        ProgramSettings().WriteSettingDWORD("Settings", "SetupConfig3", static_cast<DWORD>(QxNow()));
        RecordingUpdater::Reset();
        RecordingUpdater::script.waiting = c.waiting;
        RecordingUpdater::script.scanned = c.scanned;
        const size_t boxes = m_boxes.Count();
        Command(ID_HELP_CHECK_UPDATES);
        std::vector<std::string> expected = created;
        // Read back from the setting, because a second may pass between writing it and the
        // comparison.
        expected[2] = "SetProductInfo 0 371 " +
                      std::to_string(ProgramSettings().ReadSettingDWORD("Settings", "SetupConfig3", 0));
        expected.insert(expected.end(), c.then.begin(), c.then.end());
        EXPECT_EQ(RecordingUpdater::Calls(), expected);
        ASSERT_EQ(m_boxes.Count(), boxes + (c.box ? 1 : 0));
        if (c.box) {
            EXPECT_EQ(m_boxes.Calls().back().text.str(), c.box);
        }
        // The updater stays until it asks to be let go.
        EXPECT_NE(m_view->GetUpdater(), nullptr);
    }
}

TEST_F(ViewUpdatesTest, WithoutTheUpdatersObjectOnlyTheInstallsUpdaterProgramStartsElseTheUserIsTold)
{
    ASSERT_NE(Open(), nullptr);
    // The address appears in the message checked below, so the test sets a known one.
    SetGlobal(QX_SUPPORT_ADDRESS_VALUE, "help@example.org");
    // A program of that name in the common data folder is never run.
    const std::string planted = std::string(GetCommonDataFolder().GetString()) + "Patchpilot.exe";
    fs::create_directories(fs::path(planted).parent_path());
    // If this program were started, it would leave its ".argc" file, which the test looks for at
    // the end.
    qxtest::WriteRecordingScript(planted);
    const fs::path bin = fs::path(m_dir.Path()) / "install" / "bin";
    fs::create_directories(bin);
    // The folder exists but holds no program yet, so the first command finds neither the object
    // nor the program.
    SetUpdaterProgramFolder(bin.c_str());

    // Not installed: the user is told whom to ask.
    Command(ID_HELP_CHECK_UPDATES);
    ASSERT_EQ(m_boxes.Count(), 1u);
    EXPECT_EQ(m_boxes.Calls().back().text.str(),
              "Failed to create Auto Updater.\nPlease contact Quarvex Technologies for further assistance if "
              "needed at\nhelp@example.org.");
    EXPECT_EQ(m_view->GetUpdater(), nullptr);

    // Installed: it starts on its own, by its path and without arguments.
    const std::string program = (bin / "Patchpilot").string();
    qxtest::WriteRecordingScript(program);
    // The same command now starts the program, because the script has been put in the folder set
    // above.
    Command(ID_HELP_CHECK_UPDATES);
    ASSERT_TRUE(qxtest::WaitUntil([&] { return fs::exists(program + ".argc"); }));
    EXPECT_TRUE(qxtest::RecordedArgs(program).empty());
    // Still the one box from before: a successful start says nothing.
    EXPECT_EQ(m_boxes.Count(), 1u);
    PumpUntilIdle();
    EXPECT_FALSE(fs::exists(planted + ".argc"));
    // The common data folder and the global setting are shared with other tests, so both are put
    // back.
    fs::remove(planted);
    SetGlobal(QX_SUPPORT_ADDRESS_VALUE, "");
}

// ---- the automatic check -----------------------------------------------------------------------

TEST_F(ViewUpdatesTest, TheAutomaticCheckComesOncePerIntervalAndCountsOnlyACompletedCheck)
{
    Register();
    ASSERT_NE(Open(), nullptr);
    QxFixedNowScope clock(kNow);
    ProgramSettings().WriteSettingDWORD("Settings", "SetupConfig3", static_cast<DWORD>(kNow));
    const std::string info = "SetProductInfo 0 371 " + std::to_string(kNow);
    // Unlike the check by hand, the automatic one sends no SetParentWnd and no ShowWindow, and
    // starts with Version.
    const std::vector<std::string> asked = {"Version", info, "UpdateAvailable"};
    struct Case {
        const char* name;
        int autoUpdate;
        int64_t sinceLast; // seconds
        int available;
        HRESULT fails;
        int answer;
        int downloaded;
        // An empty list means that no check may start at all.
        std::vector<std::string> calls;
        bool written;
    };
    auto with = [&asked](std::vector<std::string> tail) {
        std::vector<std::string> calls = asked;
        calls.insert(calls.end(), tail.begin(), tail.end());
        return calls;
    };
    // With an interval of 15 days, 1,296,000 seconds are due exactly at the limit, while
    // 1,292,400, one hour less, are not. Only "nothing new" and "downloaded" write the new time.
    // After a refusal, a failed download or a failed call the old time stays, so the check remains
    // due. Every check that started closes with EndDialog.
    const Case cases[] = {
        {"switched off", 0, 30 * kDay, 0, S_OK, IDYES, 1, {}, false},
        {"a day short by an hour", 1, 15 * kDay - 3600, 0, S_OK, IDYES, 1, {}, false},
        {"nothing new", 1, 15 * kDay, 0, S_OK, IDYES, 1, with({"EndDialog"}), true},
        {"downloaded", 1, 15 * kDay, 1, S_OK, IDYES, 1, with({"DownloadFiles false", "EndDialog"}), true},
        {"download failed", 1, 15 * kDay, 1, S_OK, IDYES, 0, with({"DownloadFiles false", "EndDialog"}),
         false},
        {"declined", 1, 15 * kDay, 1, S_OK, IDNO, 1, with({"EndDialog"}), false},
        {"raised", 1, 15 * kDay, 1, DISP_E_EXCEPTION, IDYES, 1, with({"EndDialog"}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_programManager.m_bAutoUpdate = c.autoUpdate;
        m_programManager.m_nAutoUpdateInterval = 15;
        const DWORD last = static_cast<DWORD>(kNow - c.sinceLast);
        ProgramSettings().WriteSettingDWORD("SoftwareUpdate", "LastUpdateCheck", last);
        RecordingUpdater::Reset();
        RecordingUpdater::script.available = c.available;
        RecordingUpdater::script.availableFails = c.fails;
        RecordingUpdater::script.downloaded = c.downloaded;
        const size_t boxes = m_boxes.Count();
        // The user is asked only when the call succeeded and reported an update. The "raised" row
        // has available set to 1 and must still show no box.
        const bool question = c.available == 1 && c.fails == S_OK && !c.calls.empty();
        // Queued before the check starts, because the question can come as soon as it runs.
        if (question) m_boxes.QueueAnswer(c.answer);
        m_view->StartAutoUpdateCheck();
        ASSERT_TRUE(WaitForCheck());
        EXPECT_EQ(RecordingUpdater::Calls(), c.calls);
        EXPECT_EQ(ProgramSettings().ReadSettingDWORD("SoftwareUpdate", "LastUpdateCheck", 0),
                  c.written ? static_cast<DWORD>(kNow) : last);
        ASSERT_EQ(m_boxes.Count(), boxes + (question ? 1 : 0));
        if (question) {
            const MessageBoxCall box = m_boxes.Calls().back();
            EXPECT_EQ(box.text.str(), "Update for ZEVA is available\nWould you like to update now?");
            // The whole type is compared, so an additional flag would fail as well.
            EXPECT_EQ(box.type, MB_YESNO | MB_ICONSTOP);
        }
        // The user's own check is not touched.
        EXPECT_EQ(m_view->GetUpdater(), nullptr);
    }
}

TEST_F(ViewUpdatesTest, NoAutomaticCheckStartsOfflineOrBesideARunningOne)
{
    Register();
    ASSERT_NE(Open(), nullptr);
    // A last check at 0 lies far enough back to be due, so only the offline mode can hold the
    // check back.
    ProgramSettings().WriteSettingDWORD("SoftwareUpdate", "LastUpdateCheck", 0);
    viewdata::SetOfflineMode(1);
    m_view->StartAutoUpdateCheck();
    EXPECT_FALSE(m_view->IsUpdateCheckRunning());
    PumpUntilIdle();
    EXPECT_TRUE(RecordingUpdater::Calls().empty());
    viewdata::SetOfflineMode(0);

    RecordingUpdater::script.holdAvailable = true;
    m_view->StartAutoUpdateCheck();
    {
        // Waiting gives the lock up so that the worker can enter Invoke. The block ends before the
        // calls below, because Count takes the same lock.
        std::unique_lock guard(RecordingUpdater::lock);
        ASSERT_TRUE(RecordingUpdater::changed.wait_for(guard, std::chrono::milliseconds(qxtest::kHangGuardMs),
                                                       [] { return RecordingUpdater::inAvailable; }));
    }
    EXPECT_TRUE(m_view->IsUpdateCheckRunning());
    m_view->StartAutoUpdateCheck();
    // A second check would have asked for the version again, so one call shows that the start
    // beside the running check did nothing.
    EXPECT_EQ(RecordingUpdater::Count("Version"), 1u);
    // Ending it lets the held call go; the check is not counted.
    EXPECT_TRUE(m_view->EndAutoUpdateCheck(qxtest::kHangGuardMs));
    EXPECT_FALSE(m_view->IsUpdateCheckRunning());
    // The default of 1 differs from the 0 stored above, so 0 shows that the value is still there
    // and unchanged.
    EXPECT_EQ(ProgramSettings().ReadSettingDWORD("SoftwareUpdate", "LastUpdateCheck", 1), 0u);
}

TEST_F(ViewUpdatesTest, TheViewGoesWhileItsWorkerIsInsideTheUpdaterAndTheWorkerEndsOnItsOwnShare)
{
    Register();
    ASSERT_NE(Open(), nullptr);
    ProgramSettings().WriteSettingDWORD("SoftwareUpdate", "LastUpdateCheck", 0);
    // Has to be set before the check starts, or the worker could pass UpdateAvailable without
    // stopping.
    RecordingUpdater::script.holdAvailable = true;
    m_view->StartAutoUpdateCheck();
    {
        std::unique_lock guard(RecordingUpdater::lock);
        ASSERT_TRUE(RecordingUpdater::changed.wait_for(guard, std::chrono::milliseconds(qxtest::kHangGuardMs),
                                                       [] { return RecordingUpdater::inAvailable; }));
    }
    // Destroys the view while the worker is held. One EndDialog lets the held call go and the
    // worker's own closing call is the second, hence the count of two below.
    m_frame->DestroyWindow();
    // Frame and view are gone, so TearDown must find null and leave them alone.
    m_frame = nullptr;
    m_view = nullptr;
    PumpUntilIdle();
    // The destruction ended the held call and waited for the worker's last call.
    EXPECT_EQ(RecordingUpdater::Count("EndDialog"), 2u);
    EXPECT_EQ(ProgramSettings().ReadSettingDWORD("SoftwareUpdate", "LastUpdateCheck", 1), 0u);
}

TEST_F(ViewUpdatesTest, TimerTwentyOneWaitsForANewUsersFirstTrainingAndIsKilledWhenTheCheckStarts)
{
    const QxTimerClock previous = QxSetTimerClockForTesting(&viewdata::TestTimerTicks);
    Register();
    m_programManager.m_bKeepTime = 0;
    m_programManager.m_nAutoUpdateInterval = 15;
    ProgramSettings().WriteSettingDWORD("SoftwareUpdate", "LastUpdateCheck", 0);
    // Advances the test clock, lets the due timers run and returns how often the update timer
    // fired. The list is cleared first, so only this step counts.
    auto ticks = [this](ULONGLONG ms) {
        m_view->timers.clear();
        viewdata::g_testTimerTicks += ms;
        PumpUntilIdle();
        return std::count(m_view->timers.begin(), m_view->timers.end(), CZEVAView::kUpdateCheckTimer);
    };
    // The new user comes first and the timer only waits. In the second pass the same steps start
    // the check.
    for (const int newUser : {1, 0}) {
        SCOPED_TRACE(newUser);
        // Written before Open, so that the view finds them from the start.
        WriteProfileInt("Settings", "NewUser", newUser);
        WriteProfileInt("Settings", "StartCount", 10);
        ASSERT_NE(Open(), nullptr);
        RecordingUpdater::Reset();
        m_view->SendMessage(UM_STARTUPCOMPLETE, 0, 0);
        // The other start-up timer is stopped so that it cannot act while the clock is moved.
        m_view->KillTimer(CZEVAView::kGettingStartedTimer);
        // Nothing may happen at 4999 ms, and one more millisecond makes the timer due at exactly
        // 5000.
        EXPECT_EQ(ticks(4999), 0);
        EXPECT_EQ(ticks(1), 1);
        ASSERT_TRUE(WaitForCheck());
        EXPECT_EQ(RecordingUpdater::Count("UpdateAvailable"), newUser ? 0u : 1u);
        // Waiting, it ticks again; started, it is gone.
        EXPECT_EQ(ticks(5000), newUser ? 1 : 0);
        ASSERT_TRUE(WaitForCheck());
        EXPECT_EQ(RecordingUpdater::Count("UpdateAvailable"), newUser ? 0u : 1u);
        // In the new user's pass the timer is still running here and has to end before the view
        // does.
        m_view->KillTimer(CZEVAView::kUpdateCheckTimer);
        m_frame->DestroyWindow();
        PumpUntilIdle();
        m_frame = nullptr;
        m_view = nullptr;
        // The second pass opens everything again, so the frame, the template and the listener of
        // this pass are taken down by hand, in the order in which one depends on the next.
        m_template.reset();
        m_programManager.UnregisterWindow(&m_listener, "listener");
        m_listener.DestroyWindow();
    }
    QxSetTimerClockForTesting(previous);
}

// ---- the real updater --------------------------------------------------------------------------

TEST_F(ViewUpdatesTest, AManualCheckAgainstTheUpdaterProgramEndsWhenItAsksToBeLetGo)
{
    ASSERT_NE(Open(), nullptr);
    const ComClassEntry updater{
        &CLSID_Patchpilot, "Patchpilot.Application.1", "Patchpilot.Application", "Patchpilot", nullptr,
        nullptr,           &LIBID_PatchpilotLib};
    // Registers the built program as a local server, so the object lives in a process of its own.
    // The recording factory is not registered in this test.
    ASSERT_EQ(RegisterLocalServerClass(updater, ZEVA_BINARY_DIR "/bin/Patchpilot-testkey"), S_OK);
    Command(ID_HELP_CHECK_UPDATES);
    ASSERT_NE(m_view->GetUpdater(), nullptr);
    // Starts at -1, so the 0 checked below has to come from the updater.
    int waiting = -1;
    ASSERT_EQ(CUpdaterClient(m_view->GetUpdater()).GetUpdateWaiting(waiting), S_OK);
    EXPECT_EQ(waiting, 0);
    // Ending its dialog, the updater asks the view to let it go, and the view does.
    EXPECT_EQ(CUpdaterClient(m_view->GetUpdater()).EndDialog(), S_OK);
    // The updater's request comes from another process after EndDialog has returned, so the test
    // has to pump messages until the view has handled it.
    EXPECT_TRUE(WaitServingSentMessages(
        [this] {
            PumpUntilIdle();
            return m_view->GetUpdater() == nullptr;
        },
        5, qxtest::kHangGuardMs));
}

// ---- tools and web pages -----------------------------------------------------------------------

TEST_F(ViewUpdatesTest, EachToolCommandShowsItsToolsView)
{
    ASSERT_NE(Open(), nullptr);
    // The second number is the tool's place in group 7 of the navigation tree. There is no command
    // for 15.
    const struct {
        UINT command;
        WORD item;
    } tools[] = {
        {32917, 2},  {32865, 3},  {32778, 4},  {32805, 5},  {32864, 6},  {32840, 7},  {32913, 8},  {32863, 9},
        {32774, 10}, {32784, 11}, {32931, 12}, {32789, 13}, {32779, 14}, {32912, 16}, {32932, 17},
    };
    CTreeCtrlExt& tree = m_view->m_NavigationTree;
    // Tools missing from the tree are added below the group's root, item 0, so that every command
    // finds its item.
    for (const auto& t : tools)
        if (!tree.FindItemByData(7, t.item))
            tree.InsertItemByData(7, t.item, "Tool", 1, tree.FindItemByData(7, 0));
    for (const auto& t : tools) {
        SCOPED_TRACE(t.command);
        // Leaves the tools before each command, so the view checked next must have been chosen by
        // this command and not the one before.
        m_view->GetViewHandler().SelectView(0, 1, TRUE);
        Command(t.command);
        EXPECT_EQ(m_view->GetViewHandler().GetCurrentView(), static_cast<DWORD>(MAKELONG(7, t.item)));
    }
    // The last tool is item 17, which is 0x11 in the high word, with group 7 in the low word.
    EXPECT_EQ(m_view->GetViewHandler().GetCurrentView(), 0x110007u);
}

TEST_F(ViewUpdatesTest, AViewRequestReachesTheViewHandlerAndIsFreed)
{
    ASSERT_NE(Open(), nullptr);
    CTreeCtrlExt& tree = m_view->m_NavigationTree;
    ASSERT_NE(tree.FindItemByData(7, 2), nullptr);
    // Ownership goes to the view with the posted message, so the test must not touch or delete the
    // record after that.
    auto* request = new TViewRequest;
    request->dwView = MAKELONG(7, 2);
    request->Text = " msft ";
    ASSERT_TRUE(m_view->PostMessage(UM_SHOWVIEWREQUEST, reinterpret_cast<WPARAM>(request), 0));
    PumpUntilIdle();
    EXPECT_EQ(m_view->GetViewHandler().GetCurrentView(), 0x20007u);
    // The text " msft " arrives without its spaces and in capitals.
    EXPECT_EQ(m_viewServers->Tools()->requests, std::vector<std::string>{"MSFT"});
    // Without a record nothing happens.
    EXPECT_EQ(m_view->SendMessage(UM_SHOWVIEWREQUEST, 0, 0), 0);
    EXPECT_EQ(m_viewServers->Tools()->requests.size(), 1u);
}

TEST_F(ViewUpdatesTest, TheWebCommandsOpenTheirLinksAndTheMakersPagesOnlyWithItsHost)
{
    ASSERT_NE(Open(), nullptr);
    const std::string opener = m_dir.Path() + "/opener";
    qxtest::WriteRecordingScript(opener);
    // Puts the recording script in the place of the desktop's opener for the length of the test.
    qxtest::ScopedEnv program("QX_OPENER", opener);
    SetServiceHost(HOST_PORTAL, "https://portal.example.org");
    SetServiceHost(HOST_PORTAL_BUSINESS, "https://business.example.org");
    SetServiceHost(HOST_PORTAL_SCREENER, "https://screener.example.org");
    const struct {
        UINT command;
        const char* url;
    } links[] = {
        {ID_ONLINE_LOOKUP_SYMBOL, "https://portal.example.org/lookup?"},
        {ID_ONLINE_SECTOR_ANALYSIS, "https://business.example.org/p/s_conameu.html"},
        {ID_ONLINE_STOCK_SCREENER, "https://screener.example.org/stocks.html"},
        {ID_HELP_FAQ, "https://maker.example.org/ZEVAFAQ.aspx"},
        {ID_HELP_CURRENT_ISSUES, "https://maker.example.org/CurrentIssues.aspx?REF=ZEVA"},
        {ID_HELP_MAKER_ONLINE, "https://maker.example.org"},
    };
    SetServiceHost(HOST_MAKER, kMakerHost);
    for (const auto& l : links) {
        SCOPED_TRACE(l.command);
        Command(l.command);
        // The address has to be the opener's only argument.
        EXPECT_EQ(Opened(opener), std::vector<std::string>{l.url});
    }
    // An opener that does not start is told, with the address the user can open himself.
    {
        // Hides the outer setting only for this block. The loop over the pages afterwards relies
        // on the recording script being in place again.
        qxtest::ScopedEnv missing("QX_OPENER", m_dir.Path() + "/no-such-opener");
        const size_t boxes = m_boxes.Count();
        Command(ID_HELP_FAQ);
        ASSERT_EQ(m_boxes.Count(), boxes + 1);
        EXPECT_EQ(m_boxes.Calls().back().text.str(),
                  "The ZEVA FAQ could not be opened:\nhttps://maker.example.org/ZEVAFAQ.aspx\nThe desktop's "
                  "opener (xdg-open) did not start.\nOpen the address in your web browser.");
    }
    // Without the maker's host each page says which setting it needs, and opens nothing.
    SetServiceHost(HOST_MAKER, "");
    // Only the pages on the maker's host are listed, because the portal commands have hosts of
    // their own.
    const struct {
        UINT command;
        const char* name;
    } pages[] = {{ID_HELP_FAQ, "the ZEVA FAQ"},
                 {ID_HELP_CURRENT_ISSUES, "the Current Issues page"},
                 {ID_HELP_MAKER_ONLINE, "Quarvex Technologies Online"}};
    for (const auto& p : pages) {
        SCOPED_TRACE(p.name);
        const size_t boxes = m_boxes.Count();
        Command(p.command);
        EXPECT_TRUE(NothingOpened(opener));
        ASSERT_EQ(m_boxes.Count(), boxes + 1);
        EXPECT_EQ(m_boxes.Calls().back().text.str(),
                  std::string("No address is set for ") + p.name + ".\nIt is the setting \"" +
                      GetServiceHostName(HOST_MAKER) + "\" in " QX_SERVICE_HOSTS_KEY ".");
    }
    // The portal hosts were set for this test alone and would otherwise stay in the registry for
    // the next.
    for (eServiceHost host : {HOST_PORTAL, HOST_PORTAL_BUSINESS, HOST_PORTAL_SCREENER})
        SetServiceHost(host, "");
}

TEST_F(ViewUpdatesTest, AFavoriteOpensItsWebAddressAndNothingElseWhileTheForumKeepsItsCommand)
{
    const fs::path root =
        fs::path(std::string(GetSpecialFolder(CSIDL_FAVORITES, TRUE))) / "ZEVAViewUpdatesTest";
    // Removes what an interrupted earlier run may have left, since the favourites folder is not a
    // temporary one.
    fs::remove_all(root);
    fs::create_directories(root);
    std::ofstream(root / "A Quotes.url") << "[InternetShortcut]\r\nURL=https://quotes.example.org/\r\n";
    std::ofstream(root / "B Local.url") << "[InternetShortcut]\r\nURL=file:///etc/passwd\r\n";
    ASSERT_NE(Open(), nullptr);
    const std::string opener = m_dir.Path() + "/opener";
    qxtest::WriteRecordingScript(opener);
    qxtest::ScopedEnv program("QX_OPENER", opener);
    // Together with the names beginning with A and B, this fixes the order, so ID_FAVORITES_FIRST
    // is the web address.
    SetFavoritesSortMode(1);
    stMenuExtStyle style;
    CMenuExt menu(&style, FALSE);
    ASSERT_TRUE(menu.Attach(::CreatePopupMenu()));
    ASSERT_TRUE(m_view->Favorites().Build(m_view, &menu, "\\ZEVAViewUpdatesTest"));
    // The local file is in the menu as well. Its command therefore exists and is turned down only
    // when it is chosen.
    ASSERT_EQ(m_view->Favorites().GetItems().size(), 2u);

    Command(ID_FAVORITES_FIRST);
    EXPECT_EQ(Opened(opener), std::vector<std::string>{"https://quotes.example.org/"});
    // The three ids are the entry with the file address, the first id behind the two entries, and
    // the last id of the range. None of them may open anything.
    for (const UINT none : {ID_FAVORITES_FIRST + 1, ID_FAVORITES_FIRST + 2, ID_FAVORITES_LAST}) {
        Command(none);
        EXPECT_TRUE(NothingOpened(opener)) << none;
    }
    SetGlobal(QX_FORUM_ADDRESS_VALUE, "https://forum.example.org/");
    // The forum command has to open its own address from the global setting and not be taken for a
    // favourite.
    Command(ID_ONLINE_FORUM);
    EXPECT_EQ(Opened(opener), std::vector<std::string>{"https://forum.example.org/"});
    SetGlobal(QX_FORUM_ADDRESS_VALUE, "");
    SetFavoritesSortMode(0);
    // The view goes before the menu its favourites were built into.
    m_frame->DestroyWindow();
    PumpUntilIdle();
    // Set to null because both are destroyed, so that TearDown does not use them.
    m_frame = nullptr;
    m_view = nullptr;
    fs::remove_all(root);
}

} // namespace
