// The loader finds no data file, its user chooses the download, and the real Fetchlink.so,
// created by class id from the registration, fetches the history from the portal.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "foundation/net/WebFetchlink.h"
#include "interfaces/IFetchlink.h"
#include "iqfeed/testing/LookupLoopback.h"
#include "platform/core/Registry.h"
#include "platform/core/tests/ComTestSupport.h"
#include "platform/core/tests/TempRegistry.h"
#include "servers/fetchlink/tests/FetchlinkTestSupport.h"
#include "servers/ingestor/tests/LoaderTestSupport.h"

namespace {

using fltest::Local;
using fltest::PortalCsv;

// Registers both modules before the test, so that the loader and the download object can be
// created by class id as in a running program.
class FetchlinkEndToEnd : public fltest::FetchlinkFixture {
protected:
    void SetUp() override
    {
        FetchlinkFixture::SetUp();
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
        // Writes 0 for offline mode explicitly, so that the run does not depend on what the key
        // holds. The setting goes through the registry here, not through WebOfflineMode().
        const DWORD online = 0;
        ASSERT_EQ(RegSetKeyValue(HKEY_CURRENT_USER, QX_GLOBALS_KEY, QX_OFFLINE_MODE_VALUE, REG_DWORD, &online,
                                 sizeof online),
                  ERROR_SUCCESS);
        // A module that fails to register ends the setup at once, with the registrar's output in
        // the message; creation by class id would otherwise fail later with less to go on.
        for (const char* module : {"Fetchlink.so", "Ingestor.so"}) {
            const comtest::RunResult r =
                comtest::Registrar({"/s", std::string(ZEVA_BINARY_DIR "/lib/zeva/") + module});
            ASSERT_EQ(r.exitCode, 0) << module << r.output;
        }
    }
    void TearDown() override
    {
        // Undoes the setup in reverse: COM was started after the base fixture, so it ends before
        // it.
        CoUninitialize();
        FetchlinkFixture::TearDown();
    }
};

TEST_F(FetchlinkEndToEnd, AMissingFileIsDownloadedAndLoaded)
{
    // Serves 300 bars, well above the 200 entries the test asks for below.
    m_server.AnswerPrefix("/table.csv?s=ibm&", qxtest::Ok(PortalCsv(300, CTime(Local(2025, 1, 15)))));
    m_server.Answer(
        "/d/quotes.csv?s=IBM&f=sl1d1t1c1ohgv&e=.csv",
        qxtest::Ok("\"IBM\",123.45,\"1/15/2025\",\"4:00pm\",+1.20,122.00,124.00,121.00,4000000\r\n"));
    loadertest::ScriptedPrompts prompts;
    // The answer has to be set before Run, which asks for it. The count of 1 afterwards shows that
    // the user was asked once and not again after the download.
    prompts.choice = ILoaderPrompts::kDownload;
    ScopedMessageBoxRecorder boxes;
    const std::string missing = DataFile("GONE.csv");
    loadertest::Load load(missing, "IBM");

    ASSERT_EQ(load.Run(), S_OK);
    EXPECT_EQ(prompts.choices, 1);
    EXPECT_GT(load.Entries(), 200);
    // The caller owns the returned string and frees it. A null result is turned into an empty
    // text, because std::string may not be built from a null pointer.
    BSTR path = nullptr;
    load.Data()->get_DataPath(&path);
    // The loader ends up with a file named after the symbol, in the Data folder, and not with the
    // missing GONE.csv it was asked for.
    EXPECT_EQ(std::string(path ? path : ""), DataFile("Data/IBM.csv"));
    SysFreeString(path);
    EXPECT_TRUE(std::filesystem::exists(DataFile("Data/IBM.csv")));
    EXPECT_FALSE(m_server.Requests().empty()) << "the portal was asked";
    const std::string module = std::filesystem::canonical(ZEVA_BINARY_DIR "/lib/zeva/Fetchlink.so").string();
    // RTLD_NOLOAD gives a handle only if the module is already in the process, so the check does
    // not load it by itself. A handle obtained this way adds a reference, which dlclose returns.
    void* loaded = dlopen(module.c_str(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_NE(loaded, nullptr) << "the download ran in the module";
    if (loaded) dlclose(loaded);
}

// The registered Fetchlink.so with an attached IQFeed client: history requests go through the
// client's lookup connection to the fake IQFeed program and come back as price files.
class FetchlinkIQFeedEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        QxSetFixedNow(Local(2025, 1, 15, 20));
        // The offset is kept for TearDown before it is set to 0. It is shared by the process, so a
        // changed value would reach later tests.
        m_offset = GetMarketTimeOffset();
        SetMarketTimeOffset(0);
        // Called on the class and not on an object, before and after each test, so that lists
        // filled by one test are not met by the next.
        CIQFeedLookup::ResetListsForTesting();
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
        const comtest::RunResult r =
            comtest::Registrar({"/s", std::string(ZEVA_BINARY_DIR "/lib/zeva/") + "Fetchlink.so"});
        ASSERT_EQ(r.exitCode, 0) << r.output;
        // The server is started and given its two replies, HDX for daily and HIT for intraday
        // requests, before the client is attached to the object.
        ASSERT_TRUE(m_loopback.Start());
        ASSERT_TRUE(m_loopback.Answer("HDX", "daily.reply"));
        ASSERT_TRUE(m_loopback.Answer("HIT", "intraday.reply"));
        ASSERT_EQ(CoCreateInstance(CLSID_Fetchlink, nullptr, CLSCTX_INPROC_SERVER, IID_IFetchlink,
                                   reinterpret_cast<void**>(&m_fetchlink)),
                  S_OK);
        ASSERT_EQ(m_fetchlink->AttachDataProviderPtr(PROVIDER_IQFEED, m_loopback.Client()), S_OK);
    }
    void TearDown() override
    {
        // TearDown also runs when SetUp has failed, so the pointer may still be null. The object
        // has to go before CoUninitialize.
        if (m_fetchlink) m_fetchlink->Release();
        CoUninitialize();
        CIQFeedLookup::ResetListsForTesting();
        SetMarketTimeOffset(static_cast<int>(m_offset.GetTotalSeconds()));
        QxClearFixedNow();
    }
    // Initializes the object for the symbol's history into the file and runs it.
    void Retrieve(const char* symbol, const std::string& file, int intervalMinutes, LONGLONG start,
                  LONGLONG end)
    {
        stFetchlinkUpdateParams params;
        params.m_strSymbol = symbol;
        params.m_bIntraday = intervalMinutes > 0;
        params.m_BarInterval = CTimeSpan(intervalMinutes > 0 ? intervalMinutes * 60 : 86400);
        params.m_StartTime = CTime(start);
        params.m_EndTime = CTime(end);
        BSTR path = SysAllocString(file.c_str());
        ASSERT_EQ(m_fetchlink->Initialize(nullptr, 10, PROVIDER_IQFEED, path, &params), S_OK);
        SysFreeString(path);
        ASSERT_EQ(m_fetchlink->RetrieveDataNow(), S_OK);
    }

    ::TempRegistry m_registry;
    comtest::TempDir m_dir;
    // Members are built in the order of their declaration. This initializer calls
    // m_registry.Folder(), so m_registry has to stay above it.
    CLookupLoopback m_loopback{m_registry.Folder() + "/args.txt"};
    IFetchlink* m_fetchlink = nullptr;
    CTimeSpan m_offset;
};

TEST_F(FetchlinkIQFeedEndToEnd, DailyAndIntradayHistoriesBecomeTheirFiles)
{
    // The path is given without an extension and the file appears with .csv. Rows run from the
    // newest to the oldest, and the daily layout has an Open Interest column that the intraday one
    // lacks.
    Retrieve("@ESH25", m_dir.File("ES"), 0, Local(2025, 1, 13), Local(2025, 1, 15));
    EXPECT_EQ(fltest::ReadText(m_dir.File("ES.csv")),
              "Date,Open,High,Low,Close,Volume,Open Interest\r\n"
              "2025-01-15,12.60000,13.00000,12.50000,12.80000,150000,0\r\n"
              "2025-01-14,12.45000,12.70000,12.40000,12.60000,120000,0\r\n");
    // The expected rows follow each other in steps of five minutes; 10:05 and 10:10 carry a volume
    // of 0 between the bars with 300 and 400.
    Retrieve("IBM", m_dir.File("IBM~5"), 5, Local(2025, 1, 14, 10), Local(2025, 1, 14, 16));
    EXPECT_EQ(fltest::ReadText(m_dir.File("IBM~5.csv")),
              "Date,Time,Open,High,Low,Close,Volume\r\n"
              "2025-01-14,10:15 AM,12.85,12.90,12.80,12.88,400\r\n"
              "2025-01-14,10:10 AM,12.88,12.88,12.70,12.88,0\r\n"
              "2025-01-14,10:05 AM,12.88,12.88,12.70,12.88,0\r\n"
              "2025-01-14,10:00 AM,12.70,12.85,12.60,12.80,300\r\n");
    // One line for each Retrieve, in the order of the calls. Only the start of a line is compared;
    // the 300 in the second is the 5-minute interval in seconds.
    const auto lines = m_loopback.Server().LookupLines("H");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].substr(0, 11), "HDX,@ESH25,");
    EXPECT_EQ(lines[1].substr(0, 13), "HIT,IBM,300,2");
}

} // namespace
