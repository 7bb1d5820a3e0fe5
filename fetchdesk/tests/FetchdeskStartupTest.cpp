// The start's check of the main program's data servers and their versions.
#include "fetchdesk/FetchdeskStartup.h"

#include <gtest/gtest.h>

#include "fetchdesk/tests/DownloadTestSupport.h"
#include "foundation/net/ServiceHosts.h"
#include "foundation/system/RegistryAccess.h"
#include "foundation/system/tests/EngineStubs.h"
#include "platform/core/ComModule.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/tests/TempRegistry.h"

namespace {

double g_fetchlinkVersion = 0;
double g_ingestorVersion = 0;

class VersionedFetchlink : public enginestubs::StubFetchlink<CComObjectBase<IFetchlink>> {
public:
    STDMETHODIMP get_Version(double* version) override
    {
        *version = g_fetchlinkVersion;
        return S_OK;
    }
};

class VersionedIngestor : public enginestubs::StubDispatch<CComObjectBase<IIngestor>> {
public:
    STDMETHODIMP GetFinancialData(int, CCOMContainer*, stConnectionParams*, CIQFeedData*, SHORT) override
    {
        return E_NOTIMPL;
    }
    STDMETHODIMP get_Version(double* version) override
    {
        *version = g_ingestorVersion;
        return S_OK;
    }
    STDMETHODIMP get_dllFilePath(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP get_IsMetaStockData(LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP get_UsingAdjClose(LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP put_ShowMessages(LONG) override { return E_NOTIMPL; }
    STDMETHODIMP put_ValidateData(LONG) override { return E_NOTIMPL; }
};

// A class that exists but never makes an object.
class RefusingFactory : public CComObjectBase<IClassFactory> {
public:
    STDMETHODIMP CreateInstance(IUnknown*, REFIID, void** out) override
    {
        *out = nullptr;
        return E_FAIL;
    }
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }
};

void Put(REFCLSID clsid, IClassFactory* factory)
{
    factory->AddRef();
    RegisterInprocFactory(clsid, factory);
    factory->Release();
}

class FetchdeskStartupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Put(CLSID_Fetchlink, new CComClassFactoryT<VersionedFetchlink>());
        Put(CLSID_Ingestor, new CComClassFactoryT<VersionedIngestor>());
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
    Put(CLSID_Ingestor, new RefusingFactory());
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
