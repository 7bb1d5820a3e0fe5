// The start's check of the main program's data servers and their versions.
#include "fetchdesk/FetchdeskStartup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "fetchdesk/FetchdeskApp.h"
#include "fetchdesk/FetchdeskDoc.h"
#include "fetchdesk/FetchdeskFrame.h"
#include "fetchdesk/FetchdeskResource.h"
#include "fetchdesk/FetchdeskView.h"
#include "fetchdesk/tests/DownloadTestSupport.h"
#include "fetchdesk/tests/IdleServers.h"
#include "foundation/net/ServiceHosts.h"
#include "foundation/system/RegistryAccess.h"
#include "platform/core/ComModule.h"
#include "platform/core/DesktopEntry.h"
#include "platform/core/ElfNote.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/Process.h"
#include "platform/core/tests/ComTestSupport.h"
#include "platform/core/tests/TempRegistry.h"
#include "platform/gui/Frame.h"
#include "platform/gui/tests/WindowTestKit.h"
#include "uilib/MenuExt.h"
#include "uilib/QXFrameWnd.h"
#include "uilib/testing/FakeQXControls.h"

namespace {

// The versions the fake servers report. They are globals because the class factories create the
// servers, so a test holds no object on which it could set them.
double g_fetchlinkVersion = 0;
double g_ingestorVersion = 0;

// An idle server that answers with the version set at the time of the call, so a test can change
// it between two checks without putting in a new factory.
class VersionedFetchlink : public fdidle::IdleFetchlink {
public:
    STDMETHODIMP get_Version(double* version) override
    {
        *version = g_fetchlinkVersion;
        return S_OK;
    }
};

// The same for the second server. Its separate variable lets a test make just one of the two too
// old.
class VersionedIngestor : public fdidle::IdleIngestor {
public:
    STDMETHODIMP get_Version(double* version) override
    {
        *version = g_ingestorVersion;
        return S_OK;
    }
};

using fdidle::PutFactory;

// Puts a cache-tool runner in place for a scope (null: the real tools).
class ScopedDesktopRunner {
public:
    // Keeps the runner that the call hands back, the one in place until now, for the destructor.
    explicit ScopedDesktopRunner(DesktopToolRunner runner)
        : m_previous(SetDesktopToolRunner(std::move(runner)))
    {}
    // Scopes must end in the reverse order of their start, or an older runner is put back over a
    // newer one.
    ~ScopedDesktopRunner() { SetDesktopToolRunner(m_previous); }
    // A copy would put the previous runner back a second time, perhaps over one set in between.
    ScopedDesktopRunner(const ScopedDesktopRunner&) = delete;
    ScopedDesktopRunner& operator=(const ScopedDesktopRunner&) = delete;

private:
    DesktopToolRunner m_previous;
};

class FetchdeskStartupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The factories stand under the servers' real class ids, so the start's check creates
        // these fakes by its normal path.
        PutFactory(CLSID_Fetchlink, new CComClassFactoryT<VersionedFetchlink>());
        PutFactory(CLSID_Ingestor, new CComClassFactoryT<VersionedIngestor>());
    }
    // The program's other tests make their documents with the download's fakes.
    void TearDown() override { dltest::InstallFakeServers(); }
    // Gives each test its own settings, so the maker host that one test stores is unset again for
    // the next.
    TempRegistry m_registry;
};

TEST_F(FetchdeskStartupTest, BothServersInTheirLowestVersionsOrNewerLetTheStartGoOn)
{
    // The lowest versions are 3.03 and 3.06. Each of the first two rows misses one limit by 0.01
    // while the other server is at its own, and the third row meets both exactly, so the
    // comparison must let the limit itself pass.
    const struct {
        double fetchlink, ingestor;
        bool installed;
    } cases[] = {
        {3.02, 3.06, false},
        {3.03, 3.05, false},
        {3.03, 3.06, true},
        {3.61, 3.61, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fetchlink << " " << c.ingestor);
        g_fetchlinkVersion = c.fetchlink;
        g_ingestorVersion = c.ingestor;
        // New for each case, so the count below belongs to this check alone.
        ScopedMessageBoxRecorder boxes;
        EXPECT_EQ(CheckMainProgramInstalled(), c.installed ? TRUE : FALSE);
        // Stops the test on a wrong count, since the first box is read below.
        ASSERT_EQ(boxes.Count(), c.installed ? 0u : 1u);
        if (!c.installed) {
            EXPECT_EQ(boxes.Calls()[0].text, GetMainProgramMissingMessage());
        }
    }
}

TEST_F(FetchdeskStartupTest, AServerThatCannotBeCreatedEndsTheStartWithTheMessage)
{
    // Both versions are high enough, so the failed creation is the one reason left for the
    // message.
    g_fetchlinkVersion = g_ingestorVersion = 4;
    PutFactory(CLSID_Ingestor, new fdidle::FailingFactory());
    ScopedMessageBoxRecorder boxes;
    EXPECT_FALSE(CheckMainProgramInstalled());
    ASSERT_EQ(boxes.Count(), 1u) << "the handler shows nothing of its own";
    EXPECT_EQ(boxes.Calls()[0].text, GetMainProgramMissingMessage());
}

TEST_F(FetchdeskStartupTest, TheMessageEndsWithTheDownloadPageOnceTheMakerHostIsSet)
{
    // The trailing blanks belong to the text: the address follows directly after them.
    const std::string lead = "ZEVA can be downloaded at        \n           ";
    // Taken before the host is stored, as the message with the address is later compared with this
    // text plus the page.
    const std::string bare = GetMainProgramMissingMessage().str();
    // The lengths are unsigned, so a message shorter than the lead would make the difference below
    // wrap round to a huge position.
    ASSERT_GE(bare.size(), lead.size());
    EXPECT_EQ(bare.substr(bare.size() - lead.size()), lead) << "no address while the host is unset";
    EXPECT_TRUE(GetFetchdeskDownloadPage().IsEmpty());

    // The host is stored while the program runs and shows in the very next call, so neither the
    // page nor the message may be kept from an earlier one.
    ASSERT_TRUE(CRegKeyExt(HKEY_CURRENT_USER)
                    .WriteString(QX_SERVICE_HOSTS_KEY, GetServiceHostName(HOST_MAKER),
                                 "https://maker.example", TRUE));
    EXPECT_EQ(GetFetchdeskDownloadPage(), "https://maker.example/Download.aspx");
    EXPECT_EQ(GetMainProgramMissingMessage().str(), bare + "https://maker.example/Download.aspx");
}

TEST_F(FetchdeskStartupTest, TheMainProgramAskedForIsTheVersionItsFileCarries)
{
    DWORD major = 0, minor = 0, build = 0;
    CString name;
    // Reads the version from the built program file itself, so the number in the message is held
    // to what that file carries.
    ASSERT_TRUE(GetFileVersion(ZEVA_BINARY_DIR "/bin/ZEVA", &major, &minor, &build, &name));
    EXPECT_EQ(name, "ZEVA");
    // The suite's servers are at 3.x: so is the product that installs them.
    EXPECT_EQ(major, 3u);
    CString asked;
    // The message must begin with this sentence, hence the 0 expected from Find. With a file at
    // 3.5 it would start "This program requires ZEVA v3.5".
    asked.Format("This program requires ZEVA v%u.%u to be Installed.", major, minor);
    EXPECT_EQ(GetMainProgramMissingMessage().Find(asked), 0) << GetMainProgramMissingMessage().str();
}

} // namespace

namespace {

// The program's start with the servers in their lowest versions: the command line's file, or none.
class FetchdeskAppStart : public FetchdeskStartupTest {
protected:
    // The base goes first, since it puts the versioned servers in place. Their versions are then
    // set to exactly the lowest accepted, so the start gets past its check unless a test lowers
    // one.
    void SetUp() override
    {
        FetchdeskStartupTest::SetUp();
        g_fetchlinkVersion = 3.03;
        g_ingestorVersion = 3.06;
        // The start creates the servers through COM, so this thread is initialised before any
        // program object is made. TearDown has the matching CoUninitialize.
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        QxRegisterFakeQXControls();
        // The desktop files go to a folder of the test's; a recorder stands in for the cache tools
        // and leaves the cache file a real tool would.
        const char* home = std::getenv("XDG_DATA_HOME");
        // Copied into a string at once, because the setenv below may invalidate the pointer that
        // getenv returned. No value means the variable was unset, which differs from set but
        // empty.
        m_previousHome = home ? std::optional<std::string>(home) : std::nullopt;
        ::setenv("XDG_DATA_HOME", m_dataHome.Path().c_str(), 1);
        // The runner holds a pointer to this fixture, so TearDown must take it out again before
        // the fixture is gone.
        m_previousRunner = SetDesktopToolRunner([this](const std::vector<CString>& argv) {
            m_toolCalls.push_back(argv);
            // argv[0] is the tool and argv[1] the folder it works on. update-mime-database leaves
            // globs2 there, and the other tool leaves mimeinfo.cache.
            const char* cache = argv[0] == "update-mime-database" ? "globs2" : "mimeinfo.cache";
            std::ofstream(std::filesystem::path(argv[1].str()) / cache) << "";
            return true;
        });
    }
    void TearDown() override
    {
        // Pending messages are handled first, while COM, the recorder and the test's data folder
        // are still in place.
        PumpUntilIdle();
        CoUninitialize();
        SetDesktopToolRunner(m_previousRunner);
        if (m_previousHome)
            ::setenv("XDG_DATA_HOME", m_previousHome->c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
        FetchdeskStartupTest::TearDown();
    }
    // Null when the start made no template, so a caller has to check before using the document.
    static CFetchdeskDoc* Document(const CFetchdeskApp& app)
    {
        return app.GetDocTemplate() ? dynamic_cast<CFetchdeskDoc*>(app.GetDocTemplate()->GetDocument())
                                    : nullptr;
    }
    // The window is destroyed and its last messages are handled before ExitInstance runs. A start
    // that made no window goes straight to the end.
    static void Quit(CFetchdeskApp& app)
    {
        if (app.m_pMainWnd && app.m_pMainWnd->m_hWnd) app.m_pMainWnd->DestroyWindow();
        PumpUntilIdle();
        app.ExitInstance();
    }
    comtest::TempDir m_dir;
    // XDG_DATA_HOME points here during a test, so the start does not touch the user's own desktop
    // files.
    comtest::TempDir m_dataHome;
    // Without a value TearDown removes the variable instead of setting it.
    std::optional<std::string> m_previousHome;
    DesktopToolRunner m_previousRunner;
    // One argument list for each tool call, in the order of the calls.
    std::vector<std::vector<CString>> m_toolCalls;
};

TEST_F(FetchdeskAppStart, ANamedListOpensAsTheDocumentAndNoneGivesAnEmptyList)
{
    const std::string list = m_dir.File("three.fdk");
    {
        // The list file is written by a document of its own, which is gone before the program
        // starts.
        CFetchdeskDoc doc;
        for (const char* symbol : {"AAA", "BBB", "CCC"})
            doc.AddEntry({symbol, CTime(), CString("/data/") + symbol + ".csv"});
        ASSERT_TRUE(doc.OnSaveDocument(list.c_str()));
    }
    // No argument gives an untitled list with 0 entries, and the saved file gives its 3.
    const struct {
        std::vector<CString> arguments;
        int entries;
    } cases[] = {{{}, 0}, {{CString(list.c_str())}, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entries);
        ScopedMessageBoxRecorder boxes;
        CFetchdeskApp app;
        // The arguments have to be there before EnsureInitialized, which runs the start and opens
        // the file they name.
        app.SetArguments(c.arguments);
        ASSERT_TRUE(app.EnsureInitialized());
        ASSERT_NE(app.m_pMainWnd, nullptr);
        EXPECT_TRUE(app.m_pMainWnd->IsWindowVisible());
        CFetchdeskDoc* doc = Document(app);
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(doc->GetEntryCount(), c.entries);
        // The view's rows are counted after the queue has run, so messages still waiting from the
        // start have been handled.
        PumpUntilIdle();
        auto* view = dynamic_cast<CFetchdeskView*>(doc->Views().front());
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->m_List.GetItemCount(), c.entries) << "the list's rows show";
        EXPECT_EQ(boxes.Count(), 0u);
        Quit(app);
    }
}

TEST_F(FetchdeskAppStart, TheTitleAndTheStatusPaneNameTheOpenListAndTheStatusBarCanBeHidden)
{
    const std::string list = m_dir.File("three.fdk");
    {
        CFetchdeskDoc doc;
        doc.AddEntry({"AAA", CTime(), CString("/data/AAA.csv")});
        ASSERT_TRUE(doc.OnSaveDocument(list.c_str()));
    }
    // The title shows the bare file name and the pane the whole path. With no file they show
    // "Untitled" and "Idle".
    const struct {
        std::vector<CString> arguments;
        const char* title;
        std::string pane;
    } cases[] = {{{}, "Untitled - Fetch Desk", "Idle"},
                 {{CString(list.c_str())}, "three.fdk - Fetch Desk", list}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        CFetchdeskApp app;
        app.SetArguments(c.arguments);
        ASSERT_TRUE(app.EnsureInitialized());
        PumpUntilIdle();
        auto* frame = dynamic_cast<CFetchdeskFrame*>(app.m_pMainWnd);
        ASSERT_NE(frame, nullptr);
        CString title;
        frame->GetWindowText(title);
        EXPECT_EQ(title.str(), c.title);
        auto* bar = dynamic_cast<CStatusBar*>(frame->GetControlBar(AFX_IDW_STATUS_BAR));
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->GetPaneText(0).str(), c.pane);
        // View > Status Bar: enabled, checked while the bar shows, and it hides and shows the bar.
        const auto state = [&] {
            // Both values stay -1 when no handler is reached, so a command without one cannot pass
            // for a disabled or unchecked item.
            struct : CCmdUI {
                int enabled = -1, check = -1;
                void Enable(BOOL on) override { enabled = on ? 1 : 0; }
                void SetCheck(int value) override { check = value; }
            } probe;
            probe.m_nID = ID_FD_VIEW_STATUS_BAR;
            probe.DoUpdate(frame, FALSE);
            return std::make_pair(probe.enabled, probe.check);
        };
        EXPECT_EQ(state(), std::make_pair(1, 1));
        // Sent twice in all: the first hides the bar and clears the mark but leaves the command
        // enabled, or the bar could not be brought back from the menu.
        frame->SendMessage(WM_COMMAND, ID_FD_VIEW_STATUS_BAR, 0);
        EXPECT_FALSE(bar->GetStyle() & WS_VISIBLE);
        EXPECT_EQ(state(), std::make_pair(1, 0));
        frame->SendMessage(WM_COMMAND, ID_FD_VIEW_STATUS_BAR, 0);
        EXPECT_TRUE(bar->GetStyle() & WS_VISIBLE);
        EXPECT_EQ(state(), std::make_pair(1, 1));
        Quit(app);
    }
}

TEST_F(FetchdeskAppStart, TheEmptyRecentFileMenuShowsNoPlaceholder)
{
    CFetchdeskApp app;
    app.SetArguments({});
    ASSERT_TRUE(app.EnsureInitialized());
    auto* frame = dynamic_cast<CQXFrameWnd*>(app.m_pMainWnd);
    // Either pointer may be null, and the menu bar is used right below.
    ASSERT_TRUE(frame && frame->m_pMenuBar);
    CMenuExt* recent = frame->m_pMenuBar->FindSubMenu(CFetchdeskApp::kRecentFileMenu, TRUE, TRUE);
    ASSERT_NE(recent, nullptr);
    ASSERT_EQ(recent->GetMenuItemCount(), 1) << "the resource's placeholder";
    // Opening the popup is what takes the placeholder away, so the message is sent by hand: with
    // no recent files one item becomes none.
    frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(recent->GetSafeHmenu()), 6);
    EXPECT_EQ(recent->GetMenuItemCount(), 0);
    Quit(app);
}

TEST_F(FetchdeskAppStart, TheDesktopEntryAndListTypeAreWrittenAtTheFirstStartOnly)
{
    const std::filesystem::path home = m_dataHome.Path();
    const std::vector<std::string> files = {
        "applications/fetchdesk.desktop",
        "mime/packages/fetchdesk.xml",
        "icons/hicolor/scalable/apps/fetchdesk.svg",
        "icons/hicolor/scalable/mimetypes/application-x-fetchdesk-list.svg",
    };
    // The write times after the first start. The second start must leave them unchanged, which
    // shows that it did not even write the same content again.
    std::vector<std::filesystem::file_time_type> stamps;
    // Both starts share this test's data folder and registry, so the second one finds what the
    // first left behind.
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        CFetchdeskApp app;
        app.SetArguments({});
        ASSERT_TRUE(app.EnsureInitialized());
        Quit(app);
        for (size_t i = 0; i < files.size(); ++i) {
            ASSERT_TRUE(std::filesystem::exists(home / files[i])) << files[i];
            const auto stamp = std::filesystem::last_write_time(home / files[i]);
            if (start == 0)
                stamps.push_back(stamp);
            else
                EXPECT_EQ(stamp, stamps[i]) << files[i] << " rewritten";
        }
        // Only the first start changed what the desktop's caches hold.
        EXPECT_EQ(m_toolCalls.size(), start == 0 ? 2u : 0u);
        // Emptied so that the next round counts just its own calls.
        m_toolCalls.clear();
    }
    CDesktopEntry entry;
    ASSERT_TRUE(entry.Load((home / files[0]).c_str()));
    std::vector<CString> argv;
    // The path has a blank in it and must still come out as one argument, next to the program's
    // own path.
    ASSERT_TRUE(entry.GetCommand(argv, "/home/u/my list.fdk"));
    EXPECT_EQ(argv, (std::vector<CString>{GetProgramFile(), "/home/u/my list.fdk"}));
}

TEST(FetchdeskDesktop, ListFilesAreKnownByTheirNameAndTheirTag)
{
    // A fixed program path keeps the expected text independent of the folder the tests are built
    // in.
    const TDesktopIntegration desktop = GetFetchdeskDesktopIntegration("/opt/zeva/bin/Fetchdesk");
    EXPECT_EQ(BuildDesktopEntry(desktop), "[Desktop Entry]\n"
                                          "Type=Application\n"
                                          "Name=Fetch Desk\n"
                                          "Exec=/opt/zeva/bin/Fetchdesk %f\n"
                                          "Icon=fetchdesk\n"
                                          "MimeType=application/x-fetchdesk-list;\n"
                                          "Categories=Office;Finance;\n"
                                          "Terminal=false\n");
    // Two rules lead to the type: the name pattern *.fdk, and the text FetchdeskListFile at offset
    // 0, which also finds a list saved under another name.
    EXPECT_EQ(BuildMimePackage(desktop),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
              "  <mime-type type=\"application/x-fetchdesk-list\">\n"
              "    <comment>Fetch Desk File</comment>\n"
              "    <glob pattern=\"*.fdk\"/>\n"
              "    <magic priority=\"50\">\n"
              "      <match type=\"string\" offset=\"0\" value=\"FetchdeskListFile\"/>\n"
              "    </magic>\n"
              "    <icon name=\"application-x-fetchdesk-list\"/>\n"
              "  </mime-type>\n"
              "</mime-info>\n");
    // The two text comparisons above need no tool and run everywhere. What follows is skipped
    // where the tool is missing.
    if (FindProgramInPath("update-mime-database").IsEmpty())
        GTEST_SKIP() << "update-mime-database is not installed";
    comtest::TempDir home;
    ScopedDesktopRunner real(nullptr);
    // Run with the real tool on a temporary home, which shows that it accepts the package and not
    // just that the text is as expected.
    EXPECT_TRUE(WriteDesktopIntegration(desktop, home.Path().c_str()).mimeDatabaseUpdated);
    std::ifstream globs(std::filesystem::path(home.Path()) / "mime/globs2");
    const std::string text((std::istreambuf_iterator<char>(globs)), std::istreambuf_iterator<char>());
    // A line in globs2 has a weight in front of the type and the pattern. Searching for the last
    // two leaves the weight open.
    EXPECT_NE(text.find("application/x-fetchdesk-list:*.fdk"), std::string::npos) << text;
}

TEST_F(FetchdeskAppStart, ServersTooOldEndTheStartBeforeAnyWindow)
{
    // One step below the 3.06 from SetUp; the other server keeps its accepted version.
    g_ingestorVersion = 3.05;
    ScopedMessageBoxRecorder boxes;
    CFetchdeskApp app;
    app.SetArguments({});
    EXPECT_FALSE(app.EnsureInitialized());
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, GetMainProgramMissingMessage());
    // The box carries the program's name although no window exists yet to lend it a title.
    EXPECT_EQ(boxes.Calls()[0].caption, CString("Fetch Desk"));
    // Called directly, since there is no window that Quit would have to destroy first.
    app.ExitInstance();
}

} // namespace
