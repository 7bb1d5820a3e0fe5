// The start's check of the main program's data servers and their versions.
#include "fetchdesk/FetchdeskStartup.h"

#include <gtest/gtest.h>

#include "fetchdesk/FetchdeskApp.h"
#include "fetchdesk/FetchdeskDoc.h"
#include "fetchdesk/tests/DownloadTestSupport.h"
#include "fetchdesk/tests/IdleServers.h"
#include "foundation/net/ServiceHosts.h"
#include "foundation/system/RegistryAccess.h"
#include "platform/core/ComModule.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/tests/ComTestSupport.h"
#include "platform/core/tests/TempRegistry.h"
#include "platform/gui/Frame.h"
#include "platform/gui/tests/WindowTestKit.h"
#include "uilib/MenuExt.h"
#include "uilib/QXFrameWnd.h"
#include "uilib/testing/FakeQXControls.h"

namespace {

double g_fetchlinkVersion = 0;
double g_ingestorVersion = 0;

class VersionedFetchlink : public fdidle::IdleFetchlink {
public:
    STDMETHODIMP get_Version(double* version) override
    {
        *version = g_fetchlinkVersion;
        return S_OK;
    }
};

class VersionedIngestor : public fdidle::IdleIngestor {
public:
    STDMETHODIMP get_Version(double* version) override
    {
        *version = g_ingestorVersion;
        return S_OK;
    }
};

using fdidle::PutFactory;

class FetchdeskStartupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PutFactory(CLSID_Fetchlink, new CComClassFactoryT<VersionedFetchlink>());
        PutFactory(CLSID_Ingestor, new CComClassFactoryT<VersionedIngestor>());
    }
    // The program's other tests make their documents with the download's fakes.
    void TearDown() override { dltest::InstallFakeServers(); }
    TempRegistry m_registry;
};

TEST_F(FetchdeskStartupTest, BothServersInTheirLowestVersionsOrNewerLetTheStartGoOn)
{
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
        ScopedMessageBoxRecorder boxes;
        EXPECT_EQ(CheckMainProgramInstalled(), c.installed ? TRUE : FALSE);
        ASSERT_EQ(boxes.Count(), c.installed ? 0u : 1u);
        if (!c.installed) {
            EXPECT_EQ(boxes.Calls()[0].text, GetMainProgramMissingMessage());
        }
    }
}

TEST_F(FetchdeskStartupTest, AServerThatCannotBeCreatedEndsTheStartWithTheMessage)
{
    g_fetchlinkVersion = g_ingestorVersion = 4;
    PutFactory(CLSID_Ingestor, new fdidle::FailingFactory());
    ScopedMessageBoxRecorder boxes;
    EXPECT_FALSE(CheckMainProgramInstalled());
    ASSERT_EQ(boxes.Count(), 1u) << "the handler shows nothing of its own";
    EXPECT_EQ(boxes.Calls()[0].text, GetMainProgramMissingMessage());
}

TEST_F(FetchdeskStartupTest, TheMessageEndsWithTheDownloadPageOnceTheMakerHostIsSet)
{
    const std::string lead = "ZEVA can be downloaded at        \n           ";
    const std::string bare = GetMainProgramMissingMessage().str();
    ASSERT_GE(bare.size(), lead.size());
    EXPECT_EQ(bare.substr(bare.size() - lead.size()), lead) << "no address while the host is unset";
    EXPECT_TRUE(GetFetchdeskDownloadPage().IsEmpty());

    ASSERT_TRUE(CRegKeyExt(HKEY_CURRENT_USER)
                    .WriteString(QX_SERVICE_HOSTS_KEY, GetServiceHostName(HOST_MAKER),
                                 "https://maker.example", TRUE));
    EXPECT_EQ(GetFetchdeskDownloadPage(), "https://maker.example/Download.aspx");
    EXPECT_EQ(GetMainProgramMissingMessage().str(), bare + "https://maker.example/Download.aspx");
}

} // namespace

namespace {

// The program's start with the servers in their lowest versions: the command line's file, or none.
class FetchdeskAppStart : public FetchdeskStartupTest {
protected:
    void SetUp() override
    {
        FetchdeskStartupTest::SetUp();
        g_fetchlinkVersion = 3.03;
        g_ingestorVersion = 3.06;
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        QxRegisterFakeQXControls();
    }
    void TearDown() override
    {
        PumpUntilIdle();
        CoUninitialize();
        FetchdeskStartupTest::TearDown();
    }
    static CFetchdeskDoc* Document(const CFetchdeskApp& app)
    {
        return app.GetDocTemplate() ? dynamic_cast<CFetchdeskDoc*>(app.GetDocTemplate()->GetDocument())
                                    : nullptr;
    }
    static void Quit(CFetchdeskApp& app)
    {
        if (app.m_pMainWnd && app.m_pMainWnd->m_hWnd) app.m_pMainWnd->DestroyWindow();
        PumpUntilIdle();
        app.ExitInstance();
    }
    comtest::TempDir m_dir;
};

TEST_F(FetchdeskAppStart, ANamedListOpensAsTheDocumentAndNoneGivesAnEmptyList)
{
    const std::string list = m_dir.File("three.fdk");
    {
        CFetchdeskDoc doc;
        for (const char* symbol : {"AAA", "BBB", "CCC"})
            doc.AddEntry({symbol, CTime(), CString("/data/") + symbol + ".csv"});
        ASSERT_TRUE(doc.OnSaveDocument(list.c_str()));
    }
    const struct {
        std::vector<CString> arguments;
        int entries;
    } cases[] = {{{}, 0}, {{CString(list.c_str())}, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entries);
        ScopedMessageBoxRecorder boxes;
        CFetchdeskApp app;
        app.SetArguments(c.arguments);
        ASSERT_TRUE(app.EnsureInitialized());
        ASSERT_NE(app.m_pMainWnd, nullptr);
        EXPECT_TRUE(app.m_pMainWnd->IsWindowVisible());
        CFetchdeskDoc* doc = Document(app);
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(doc->GetEntryCount(), c.entries);
        EXPECT_EQ(boxes.Count(), 0u);
        Quit(app);
    }
}

TEST_F(FetchdeskAppStart, TheEmptyRecentFileMenuShowsNoPlaceholder)
{
    CFetchdeskApp app;
    app.SetArguments({});
    ASSERT_TRUE(app.EnsureInitialized());
    auto* frame = dynamic_cast<CQXFrameWnd*>(app.m_pMainWnd);
    ASSERT_TRUE(frame && frame->m_pMenuBar);
    CMenuExt* recent = frame->m_pMenuBar->FindSubMenu(CFetchdeskApp::kRecentFileMenu, TRUE, TRUE);
    ASSERT_NE(recent, nullptr);
    ASSERT_EQ(recent->GetMenuItemCount(), 1) << "the resource's placeholder";
    frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(recent->GetSafeHmenu()), 6);
    EXPECT_EQ(recent->GetMenuItemCount(), 0);
    Quit(app);
}

TEST_F(FetchdeskAppStart, ServersTooOldEndTheStartBeforeAnyWindow)
{
    g_ingestorVersion = 3.05;
    ScopedMessageBoxRecorder boxes;
    CFetchdeskApp app;
    app.SetArguments({});
    EXPECT_FALSE(app.EnsureInitialized());
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, GetMainProgramMissingMessage());
    EXPECT_EQ(boxes.Calls()[0].caption, CString("Fetch Desk"));
    app.ExitInstance();
}

} // namespace
