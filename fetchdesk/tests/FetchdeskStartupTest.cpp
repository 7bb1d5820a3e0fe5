// The start's check of the main program's data servers and their versions.
#include "fetchdesk/FetchdeskStartup.h"

#include <gtest/gtest.h>

#include "fetchdesk/tests/DownloadTestSupport.h"
#include "fetchdesk/tests/IdleServers.h"
#include "foundation/net/ServiceHosts.h"
#include "foundation/system/RegistryAccess.h"
#include "platform/core/ComModule.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/tests/TempRegistry.h"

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
