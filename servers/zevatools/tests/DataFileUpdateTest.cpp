// The online update of a data file with a retrieval server from the factory table and a security
// data object that links a probe provider into each job.
#include "servers/zevatools/tools/DataFileUpdate.h"

#include <string>
#include <vector>

#include "foundation/system/ServerCreation.h"
#include "foundation/system/tests/EngineStubs.h"
#include "interfaces/IData.h"
#include "interfaces/IFetchlink.h"
#include "interfaces/ITickerbook.h"
#include "servers/zevatools/tests/ToolsTestRig.h"

namespace {

// Holds both what the scripted objects are to answer and what they saw. The defaults describe an
// update that succeeds at the first try, so a test sets just the parts in which it differs.
struct UpdateScript {
    std::vector<HRESULT> createFailures; // one per creation, in turn; S_OK beyond the list
    int creations = 0;
    HRESULT hr = S_OK;
    int result = UPDATE_DONE;
    // Notes of a job, taken while the server runs it. The texts are copied because the job's own
    // strings do not have to outlast the update.
    struct Job {
        int runMode;
        std::string path, symbol;
        stConnectionParams* connection;
        int intraday;
        LONGLONG interval;
        // Kept as an address to compare with the container of the link; nothing reads through it.
        const CCOMContainer* container;
    };
    std::vector<Job> jobs;
    struct Link {
        int provider, module;
        const CCOMContainer* container;
    };
    std::vector<Link> links;
    // Raised by the constructors and lowered by the destructors, so a count above 0 after an
    // update means that a reference was kept.
    int liveServers = 0;
    int liveProviders = 0;
};
// Global because the factory creates the servers without any link to the fixture. SetUp resets it
// for each test.
UpdateScript g_update;

class ScriptedFetchlink : public enginestubs::StubFetchlink<CComObjectBase<IFetchlink>> {
public:
    ScriptedFetchlink() { ++g_update.liveServers; }
    ~ScriptedFetchlink() override { --g_update.liveServers; }
    STDMETHODIMP AutoUpdateDataFile(stFetchlinkUpdateParams* job) override
    {
        g_update.jobs.push_back({job->m_bRunInline, job->m_strDataFilePath.GetString(),
                                 job->m_strSymbol.GetString(), job->m_pConnectionParams, job->m_bIntraday,
                                 job->m_BarInterval.GetTotalSeconds(), &job->m_COMContainer});
        // The job's result and the returned HRESULT are set separately, so a script can let them
        // contradict each other, such as E_FAIL with UPDATE_DONE.
        job->m_nResult = g_update.result;
        return g_update.hr;
    }
};

class ScriptedFactory : public CComObjectBase<IClassFactory> {
public:
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) override
    {
        // Counted before anything can fail, so refused creations are included in the number.
        const size_t turn = static_cast<size_t>(g_update.creations++);
        if (outer) return CLASS_E_NOAGGREGATION;
        if (turn < g_update.createFailures.size() && FAILED(g_update.createFailures[turn]))
            return g_update.createFailures[turn];
        auto* object = new ScriptedFetchlink;
        // This reference keeps the object alive during the query. On success the caller holds the
        // one from QueryInterface; on failure the Release below is the last and destroys the
        // object.
        object->AddRef();
        const HRESULT hr = object->QueryInterface(iid, out);
        object->Release();
        return hr;
    }
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }
};

// A data provider object: it lives as long as the job's container holds it.
class ProbeProvider : public enginestubs::StubTickerbook<CComObjectBase<ITickerbook>> {
public:
    ProbeProvider() { ++g_update.liveProviders; }
    ~ProbeProvider() override { --g_update.liveProviders; }
};

class LinkingTickerbook : public enginestubs::StubTickerbook<CComObjectBase<ITickerbook>> {
public:
    STDMETHODIMP LinkDataProvider(int provider, int module, CCOMContainer* container) override
    {
        g_update.links.push_back({provider, module, container});
        auto* probe = new ProbeProvider;
        probe->AddRef();
        // The reference taken above passes to the container, which has to release it. If it did
        // not, liveProviders would stay above 0.
        container->m_pTickerbook = probe;
        return S_OK;
    }
};

// Puts a scripted server behind the Fetchlink class and a linking security data object into the
// tool's container, so that an update runs in full without a network. TearDown checks once more
// that no server or provider is left.
class DataFileUpdateTest : public toolsrig::ToolsTest {
protected:
    void SetUp() override
    {
        ToolsTest::SetUp();
        g_update = UpdateScript{};
        m_factory = new ScriptedFactory;
        m_factory->AddRef();
        // From here on a creation by this class identifier reaches the scripted factory.
        ASSERT_EQ(RegisterInprocFactory(CLSID_Fetchlink, m_factory), S_OK);
        m_book = new LinkingTickerbook;
        m_book->AddRef();
        // The reference from AddRef now belongs to the container, so the fixture does not release
        // the book itself.
        m_engines.m_pTickerbook = m_book;
        ASSERT_TRUE(SUCCEEDED(CreateServerInstance(CLSID_Data, IID_IData, reinterpret_cast<void**>(&m_data),
                                                   "Ingestor.dll", "", nullptr)));
    }
    void TearDown() override
    {
        // TearDown also runs when an assertion stopped SetUp early, and the data object may then
        // be missing.
        if (m_data) m_data->Release();
        // Revoked before the fixture gives up its own reference, so the table does not lead to a
        // factory that is gone.
        RevokeInprocFactory(CLSID_Fetchlink);
        m_factory->Release();
        ToolsTest::TearDown(); // releases the book with the main container
        EXPECT_EQ(g_update.liveServers, 0);
        EXPECT_EQ(g_update.liveProviders, 0);
    }
    int Update(IData* data)
    {
        return UpdateDataFileOnline("/data/MSFT.csv", "MSFT", &m_engines, data, &m_progMngr, "\"Fetchlink\"");
    }
    // Every object a job held is gone once the update returned.
    void ExpectJobFreed(const char* what)
    {
        EXPECT_EQ(g_update.liveServers, 0) << what;
        EXPECT_EQ(g_update.liveProviders, 0) << what;
    }

    ScriptedFactory* m_factory = nullptr;
    LinkingTickerbook* m_book = nullptr;
    IData* m_data = nullptr;
};

} // namespace

TEST_F(DataFileUpdateTest, OnlyAnUpdateThatReportsOneCounts)
{
    // An update counts when the call returns exactly S_OK and the job reports UPDATE_DONE. S_FALSE
    // is a success code as well, yet it does not count.
    const struct {
        HRESULT hr;
        int result, updated;
    } cases[] = {{S_OK, UPDATE_DONE, 1},   {S_OK, UPDATE_UP_TO_DATE, 0}, {S_OK, UPDATE_RUNNING, 0},
                 {S_OK, UPDATE_FAILED, 0}, {E_FAIL, UPDATE_DONE, 0},     {S_FALSE, UPDATE_DONE, 0},
                 {S_OK, UPDATE_NOT_RUN, 0}};
    for (const auto& c : cases) {
        g_update.hr = c.hr;
        g_update.result = c.result;
        EXPECT_EQ(Update(m_data), c.updated) << c.hr << " " << c.result;
        ExpectJobFreed("after an update");
    }
    // One creation per case: an update that fails after its server was made is not tried again.
    EXPECT_EQ(g_update.creations, static_cast<int>(std::size(cases)));
}

TEST_F(DataFileUpdateTest, TheJobCarriesTheFileTheLinkedProvidersAndTheBarSpacing)
{
    const struct {
        int intraday, minutes;
        LONGLONG seconds;
    } cases[] = {{0, 0, 86400}, {0, 15, 86400}, {1, 5, 300}, {1, 60, 3600}};
    for (const auto& c : cases) {
        // The notes pile up over the cases, and the checks below expect one entry.
        g_update.jobs.clear();
        g_update.links.clear();
        m_data->put_IsIntradayData(c.intraday);
        m_data->put_IntervalPeriod(c.minutes);
        ASSERT_EQ(Update(m_data), 1);
        ASSERT_EQ(g_update.jobs.size(), 1u);
        const auto& job = g_update.jobs[0];
        EXPECT_EQ(job.runMode, 1);
        EXPECT_EQ(job.path, "/data/MSFT.csv");
        EXPECT_EQ(job.symbol, "MSFT");
        EXPECT_NE(job.connection, nullptr);
        EXPECT_EQ(job.intraday, c.intraday);
        EXPECT_EQ(job.interval, c.seconds) << c.minutes;
        ASSERT_EQ(g_update.links.size(), 1u);
        EXPECT_EQ(g_update.links[0].provider, 1);
        EXPECT_EQ(g_update.links[0].module, 0);
        // The provider has to be linked into the container of the very job the server receives; in
        // another one the server would not find it.
        EXPECT_EQ(g_update.links[0].container, job.container);
        ExpectJobFreed("after the update");
    }
}

TEST_F(DataFileUpdateTest, AFailedCreationGoesToTheHandlerAndIsTriedOnceMore)
{
    // Uninitialised COM is answered by the job's own COM scope, and the server made once more.
    g_update.createFailures = {CO_E_NOTINITIALIZED};
    EXPECT_EQ(Update(m_data), 1);
    EXPECT_EQ(g_update.creations, 2);
    EXPECT_EQ(g_update.jobs.size(), 1u);
    ExpectJobFreed("after the retry");

    // The notes start anew so that the creations of the second part are counted from 0. This is
    // possible because no scripted object is alive at this point.
    g_update = UpdateScript{};
    g_update.createFailures = {CO_E_NOTINITIALIZED, CO_E_NOTINITIALIZED};
    EXPECT_EQ(Update(m_data), 0);
    EXPECT_EQ(g_update.creations, 2);
    EXPECT_TRUE(g_update.jobs.empty());
    // No provider is linked when there is no server to use it.
    EXPECT_TRUE(g_update.links.empty());
    ExpectJobFreed("after the second failure");
}

TEST_F(DataFileUpdateTest, NoSecurityDataObjectOrNoToolDataMeansNoUpdate)
{
    EXPECT_EQ(Update(nullptr), 0);
    m_engines.m_pTickerbook = nullptr;
    EXPECT_EQ(Update(m_data), 0);
    // Put back because the base class releases the book through this container; left null, the
    // book would leak.
    m_engines.m_pTickerbook = m_book;
    EXPECT_TRUE(g_update.jobs.empty());
    ExpectJobFreed("without the objects");
}

TEST(FetchlinkObject, CreatesIntoAnEmptyPointerOnly)
{
    TDownloadJob* job = nullptr;
    ASSERT_TRUE(CreateFetchlinkObject(&job));
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(job->m_bRunInline, 0);
    EXPECT_EQ(job->m_nResult, UPDATE_NOT_RUN);
    EXPECT_EQ(job->m_BarInterval.GetTotalSeconds(), 86400);
    TDownloadJob* kept = job;
    // A pointer already in use is refused and left as it is. Overwriting it would lose the first
    // job.
    EXPECT_FALSE(CreateFetchlinkObject(&job));
    EXPECT_EQ(job, kept);
    EXPECT_TRUE(DeleteFetchlinkObject(&job));
    EXPECT_EQ(job, nullptr);
    // Deleting sets the pointer to null, so a second deletion finds nothing to do and still
    // succeeds.
    EXPECT_TRUE(DeleteFetchlinkObject(&job));
    EXPECT_FALSE(CreateFetchlinkObject(nullptr));
}
