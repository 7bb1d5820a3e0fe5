#include "foundation/market/MarketIndexList.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "foundation/net/ServiceHosts.h"
#include "foundation/net/tests/WebTestSupport.h"
#include "platform/net/tests/LoopbackHttpServer.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kFileTarget = "/PatchpilotFiles/Uncompressed/MarketIndexes.dat";

// The program data folder is a temporary folder; the update server answers on 127.0.0.1.
class MarketIndexList : public WebTest {
protected:
    void SetUp() override
    {
        WebTest::SetUp();
        QxSetInternetCaFile(m_server.CaFile().c_str());
        // mkdtemp writes the final name over the X characters, so it needs a writable buffer and
        // not a constant.
        std::string dir = (fs::temp_directory_path() / "qxindexes-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(dir.data()));
        m_dir = dir;
        setenv("QX_DATA_DIR", m_dir.c_str(), 1);
        const std::string host = m_server.Origin();
        // The size includes the closing zero of the string, as REG_SZ data requires.
        ASSERT_EQ(RegSetKeyValue(HKEY_CURRENT_USER, QX_SERVICE_HOSTS_KEY, GetServiceHostName(HOST_MAKER),
                                 REG_SZ, host.c_str(), static_cast<DWORD>(host.size() + 1)),
                  ERROR_SUCCESS);
        // The address lookup is answered with the test server's own address and port, so the
        // download that follows comes back to it.
        m_server.AnswerPrefix("/IPAddresses/FileIPs.aspx?ip=0",
                              qxtest::Ok("127.0.0.1:" + std::to_string(m_server.Port())));
        m_network.Route("eth0");
    }
    void TearDown() override
    {
        unsetenv("QX_DATA_DIR");
        fs::remove_all(m_dir);
        WebTest::TearDown();
    }
    std::string FilePath() const { return m_dir + "/MarketIndexes.dat"; }
    void WriteFile(const std::string& text) const { std::ofstream(FilePath(), std::ios::binary) << text; }
    // Counts requests for the list file alone; address lookups reach the same server and would
    // distort the number.
    size_t FileRequests() const
    {
        size_t n = 0;
        for (const auto& r : m_server.Requests())
            if (r.target == kFileTarget) ++n;
        return n;
    }

    qxtest::LoopbackHttpServer m_server{true};
    FakeNetwork m_network;
    std::string m_dir;
};

// The Nasdaq line stands after the empty line, so it is not an entry and its name finds nothing.
TEST_F(MarketIndexList, FirstEmptyLineEndsTheList)
{
    WriteFile("^DJI,Dow Jones Industrials\n^GSPC,S&P 500\n\n^IXIC,Nasdaq\n");
    CMarketIndexList list;
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetSymbol(0), "^DJI");
    EXPECT_EQ(list.GetName(0), "Dow Jones Industrials");
    EXPECT_EQ(list.GetSymbol(1), "^GSPC");
    EXPECT_EQ(list.GetName(1), "S&P 500");
    EXPECT_EQ(list.GetSymbolByName("Nasdaq"), "");
    EXPECT_EQ(FileRequests(), 0u);
}

// The quotes keep the comma from splitting the field and are not part of the name. Lines ending in
// a carriage return and newline leave no stray character in the last field.
TEST_F(MarketIndexList, QuotedNameKeepsItsComma)
{
    WriteFile("^N225,\"Nikkei 225, Tokyo\"\r\n^FTSE,FTSE 100\r\n");
    CMarketIndexList list;
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetName(0), "Nikkei 225, Tokyo");
    EXPECT_EQ(list.GetSymbol(1), "^FTSE");
    EXPECT_EQ(list.GetName(1), "FTSE 100");
    EXPECT_EQ(list.GetSymbolByName("Nikkei 225, Tokyo"), "^N225");
}

TEST_F(MarketIndexList, OutOfRangeAndCaseDifferingLookupsAreEmpty)
{
    WriteFile("^DJI,Dow Jones Industrials\n");
    CMarketIndexList list;
    ASSERT_EQ(list.GetCount(), 1);
    for (int i : {-1, 1, 1000}) {
        EXPECT_EQ(list.GetSymbol(i), "") << i;
        EXPECT_EQ(list.GetName(i), "") << i;
    }
    EXPECT_EQ(list.GetSymbolByName("Dow Jones Industrials"), "^DJI");
    // Names are matched with their exact case.
    EXPECT_EQ(list.GetSymbolByName("dow jones industrials"), "");
    EXPECT_EQ(list.GetSymbolByName(""), "");

    list.Clear();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetSymbol(0), "");
    // Allocation succeeds only while no entries are held, so Clear has to come before a second
    // one. A count of 0 is refused even then.
    EXPECT_TRUE(list.AllocateEntries(3));
    EXPECT_FALSE(list.AllocateEntries(3)); // one is held
    list.Clear();
    EXPECT_FALSE(list.AllocateEntries(0));
}

TEST_F(MarketIndexList, MissingFileIsDownloadedOnceAndRead)
{
    m_server.Answer(kFileTarget, qxtest::Ok("^RUT,Russell 2000\n^VIX,Volatility\n"));
    CMarketIndexList list;
    EXPECT_EQ(FileRequests(), 1u);
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetSymbolByName("Volatility"), "^VIX");
    // From now on the file is there.
    EXPECT_TRUE(list.Load());
    // The download was saved in the data folder, so loading again leaves the count at 1.
    EXPECT_EQ(FileRequests(), 1u);
}

// An error status must not be saved as the file, or later loads would find it and stop asking. The
// first request comes from the constructor and the second from Load.
TEST_F(MarketIndexList, FailedDownloadLeavesTheListEmpty)
{
    qxtest::CannedAnswer missing = qxtest::Ok("gone");
    missing.status = 404;
    missing.reason = "Not Found";
    m_server.Answer(kFileTarget, missing);
    CMarketIndexList list;
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_FALSE(fs::exists(FilePath()));
    EXPECT_EQ(FileRequests(), 1u);
    // Each load asks once more while the file is missing.
    EXPECT_FALSE(list.Load());
    EXPECT_EQ(FileRequests(), 2u);

    // In offline mode a load fails without a request, so the count stays at 2.
    SetOfflineValue(1);
    EXPECT_FALSE(list.Load());
    EXPECT_EQ(FileRequests(), 2u);
}

// One bad line rejects the whole list, even when a good line comes before it. Each text is tried
// twice: as a file already on disk, and as the server's answer when the file is missing.
TEST_F(MarketIndexList, AListThatIsNotWholeGivesNoEntries)
{
    const char* const lists[] = {
        "^DJI,Dow Jones Industrials\n^GSPC\n",               // a line without a name
        "^DJI,Dow Jones Industrials\n,S&P 500\n",            // one without a symbol
        "^DJI,Dow Jones Industrials\n^GSPC,S&P 500,extra\n", // one with a third field
        "<html><body>Service Unavailable</body></html>\n",   // a page in place of the file
    };
    for (const char* text : lists) {
        SCOPED_TRACE(text);
        // Read from the program data folder: no entry of it at all.
        WriteFile(text);
        // The server keeps its requests across the loop, so each round compares with the count at
        // its start.
        const size_t before = FileRequests();
        CMarketIndexList read;
        EXPECT_EQ(read.GetCount(), 0);
        EXPECT_FALSE(CMarketIndexList::IsWholeList(FilePath().c_str()));
        // A bad file that exists is not replaced by a download; only a missing one is fetched.
        EXPECT_EQ(FileRequests(), before);

        // Fetched: refused, so the file stays missing and nothing of it is used.
        fs::remove(FilePath());
        m_server.Answer(kFileTarget, qxtest::Ok(text));
        CMarketIndexList fetched;
        EXPECT_EQ(FileRequests(), before + 1);
        EXPECT_EQ(fetched.GetCount(), 0);
        EXPECT_FALSE(fs::exists(FilePath()));
    }
    // The last round removed its file, so an empty folder also rules out leftovers under other
    // names.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 0)
        << "no fetched copy is left behind";
}

TEST_F(MarketIndexList, TheListComesOnlyFromAVerifiedPeer)
{
    m_server.Answer(kFileTarget, qxtest::Ok("^RUT,Russell 2000\n"));
    // The system's authorities do not know the test server's.
    QxSetInternetCaFile(nullptr);
    // The authorities have to be switched before this line, because the constructor connects. The
    // connection fails before any request reaches the server, the address lookup included.
    CMarketIndexList list;
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_FALSE(fs::exists(FilePath()));
    EXPECT_EQ(m_server.RequestCount(), 0u);
}

// What counts is whether the path exists, not whether it can be read. An empty file behaves like
// the folder: the load fails and nothing is requested.
TEST_F(MarketIndexList, ExistingUnreadableFileMakesNoRequest)
{
    // A folder of that name exists but does not read, whoever runs the test.
    fs::create_directory(FilePath());
    CMarketIndexList list;
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(m_server.RequestCount(), 0u);

    fs::remove(FilePath());
    WriteFile("");
    EXPECT_FALSE(list.Load());
    EXPECT_EQ(m_server.RequestCount(), 0u);
}

} // namespace
