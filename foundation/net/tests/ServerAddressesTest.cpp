#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/net/OnlineChecks.h"
#include "foundation/net/ServiceHosts.h"
#include "foundation/net/tests/WebTestSupport.h"
#include "platform/net/tests/LoopbackHttpServer.h"

namespace {

namespace fs = std::filesystem;
using qxtest::Ok;

// The file check of callers whose reader takes any bytes.
bool AnyBytes(const CString&)
{
    return true;
}

class ServerAddresses : public WebTest {
protected:
    void SetUp() override
    {
        WebTest::SetUp();
        // The updates come over TLS from a peer that verifies against the server's own authority.
        QxSetInternetCaFile(m_server.CaFile().c_str());
        SetMakerHost(m_server.Origin());
        std::string dir = (fs::temp_directory_path() / "qxupdate-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(dir.data()));
        m_dir = dir;
        // The check before a download is an online check: the machine has a LAN here.
        m_network.Route("eth0");
    }
    void TearDown() override
    {
        fs::remove_all(m_dir);
        WebTest::TearDown();
    }
    static void SetMakerHost(const std::string& host)
    {
        ASSERT_EQ(RegSetKeyValue(HKEY_CURRENT_USER, QX_SERVICE_HOSTS_KEY, GetServiceHostName(HOST_MAKER),
                                 REG_SZ, host.c_str(), static_cast<DWORD>(host.size() + 1)),
                  ERROR_SUCCESS);
    }
    void Write(const std::string& name, const std::string& text)
    {
        fs::create_directories(fs::path(m_dir + "/" + name).parent_path());
        std::ofstream(m_dir + "/" + name) << text;
    }
    std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string Local() const { return "127.0.0.1:" + std::to_string(m_server.Port()); }

    qxtest::LoopbackHttpServer m_server{true};
    FakeNetwork m_network;
    std::string m_dir;
};

TEST_F(ServerAddresses, AnswerWithPortAndFolderGivesTheWholeUpdateUrl)
{
    m_server.AnswerPrefix("/IPAddresses/FileIPs.aspx?ip=0", Ok(Local() + "/mirror"));
    m_server.Answer("/mirror/PatchpilotFiles/Uncompressed/help.chm", Ok("help bytes"));
    CWebRequest r;
    ASSERT_TRUE(CWebFetchlinkImp().GetFileServerAddress(&r));
    EXPECT_EQ(r.m_strServerHost, "127.0.0.1");
    EXPECT_EQ(r.m_nPort, static_cast<int>(m_server.Port()));
    EXPECT_EQ(r.m_strServerPath, "mirror");
    // The list query carries the usage items after the index.
    EXPECT_EQ(m_server.Requests()[0].target.rfind("/IPAddresses/FileIPs.aspx?ip=0&pv=3.71&", 0), 0u);

    const std::string local = m_dir + "/docs/help.chm";
    EXPECT_TRUE(CWebLinks().DownloadUpdateServerFile(local.c_str(), FALSE, nullptr, AnyBytes));
    EXPECT_EQ(Read(local), "help bytes");
    const size_t before = m_server.RequestCount();
    EXPECT_TRUE(CWebLinks().DownloadUpdateServerFile(local.c_str(), FALSE, nullptr, AnyBytes));
    EXPECT_EQ(m_server.RequestCount(), before);
}

TEST_F(ServerAddresses, FramePageIsFollowedOnceAndOnlyToTheSameHost)
{
    m_server.AnswerPrefix(
        "/IPAddresses/FileIPs.aspx?ip=1",
        Ok("<html><FRAMESET><frame src=\"/IPAddresses/Real.aspx\" name=\"main\"></FRAMESET>"));
    m_server.Answer("/IPAddresses/Real.aspx", Ok("files.example"));
    CWebRequest r;
    r.m_nFileServerIndex = 1;
    ASSERT_TRUE(CWebFetchlinkImp().GetFileServerAddress(&r));
    EXPECT_EQ(r.m_strServerHost, "files.example");
    EXPECT_EQ(r.m_nPort, 80);
    EXPECT_TRUE(r.m_strServerPath.IsEmpty());

    m_server.AnswerPrefix("/IPAddresses/FileIPs.aspx?ip=2",
                          Ok("<frame src=\"http://elsewhere.example/list\" name=\"main\">"));
    CWebRequest away;
    away.m_nFileServerIndex = 2;
    EXPECT_FALSE(CWebFetchlinkImp().GetFileServerAddress(&away));

    m_server.AnswerPrefix("/IPAddresses/FileIPs.aspx?ip=3", Ok("<frame src=\"\" name=\"main\">"));
    CWebRequest empty;
    empty.m_nFileServerIndex = 3;
    EXPECT_FALSE(CWebFetchlinkImp().GetFileServerAddress(&empty));
}

TEST_F(ServerAddresses, FailedOrCutDownloadKeepsTheExistingFile)
{
    m_server.AnswerPrefix("/IPAddresses/FileIPs.aspx?ip=0", Ok(Local()));
    m_server.Answer("/PatchpilotFiles/Uncompressed/big.dat", Ok(std::string(2'000'001, 'b')));
    const std::string local = m_dir + "/big.dat";
    Write("big.dat", "old");
    EXPECT_FALSE(CWebLinks().DownloadUpdateServerFile(local.c_str(), TRUE, nullptr, AnyBytes));
    EXPECT_EQ(Read(local), "old");
    EXPECT_FALSE(
        CWebLinks().DownloadUpdateServerFile((m_dir + "/missing.dat").c_str(), TRUE, nullptr, AnyBytes));
    EXPECT_FALSE(fs::exists(m_dir + "/missing.dat"));

    SetOfflineValue(1);
    EXPECT_FALSE(CWebLinks().DownloadUpdateServerFile(local.c_str(), FALSE, nullptr, AnyBytes));
}

TEST_F(ServerAddresses, AnHttpHostSettingIsAskedOverHttps)
{
    // The setting keeps its name and host; only the scheme changes. The test server speaks TLS
    // only, so any plain request would fail.
    SetMakerHost("http://127.0.0.1:" + std::to_string(m_server.Port()));
    m_server.AnswerPrefix("/IPAddresses/FileIPs.aspx?ip=0", Ok(Local()));
    m_server.Answer("/PatchpilotFiles/Uncompressed/MarketIndexes.dat", Ok("^DJI,Dow\n"));
    const std::string local = m_dir + "/MarketIndexes.dat";
    ASSERT_TRUE(CWebLinks().DownloadUpdateServerFile(local.c_str(), FALSE, nullptr, AnyBytes));
    EXPECT_EQ(Read(local), "^DJI,Dow\n");
    EXPECT_EQ(m_server.RequestCount(), 2u);

    // With no answer from the list, the file comes from the maker's host itself, over https too.
    m_server.AnswerPrefix("/IPAddresses/FileIPs.aspx?ip=0", Ok(""));
    fs::remove(local);
    ASSERT_TRUE(CWebLinks().DownloadUpdateServerFile(local.c_str(), FALSE, nullptr, AnyBytes));
    EXPECT_EQ(Read(local), "^DJI,Dow\n");
}

TEST_F(ServerAddresses, UpdatesNeverComeFromAnUnverifiedOrPlainPeer)
{
    const std::string local = m_dir + "/ZEVARTNet.nnt";
    Write("ZEVARTNet.nnt", "old");
    m_server.AnswerPrefix("/IPAddresses/FileIPs.aspx?ip=0", Ok(Local()));
    m_server.Answer("/PatchpilotFiles/Uncompressed/ZEVARTNet.nnt", Ok("new"));

    // A certificate the system's authorities do not know.
    QxSetInternetCaFile(nullptr);
    EXPECT_FALSE(CWebLinks().DownloadUpdateServerFile(local.c_str(), TRUE, nullptr, AnyBytes));
    EXPECT_EQ(Read(local), "old");
    EXPECT_EQ(m_server.RequestCount(), 0u);

    // A list naming a plain http server: the file is asked of it over https, which it cannot answer.
    QxSetInternetCaFile(m_server.CaFile().c_str());
    qxtest::LoopbackHttpServer plain;
    plain.Answer("/PatchpilotFiles/Uncompressed/ZEVARTNet.nnt", Ok("from plain http"));
    m_server.AnswerPrefix("/IPAddresses/FileIPs.aspx?ip=0", Ok("127.0.0.1:" + std::to_string(plain.Port())));
    EXPECT_FALSE(CWebLinks().DownloadUpdateServerFile(local.c_str(), TRUE, nullptr, AnyBytes));
    EXPECT_EQ(Read(local), "old");
    EXPECT_EQ(plain.RequestCount(), 0u);
}

TEST_F(ServerAddresses, OnlyAFileTheReaderTakesWholeReplacesTheOldOne)
{
    const std::string local = m_dir + "/MarketIndexes.dat";
    Write("MarketIndexes.dat", "old");
    fs::permissions(local, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    m_server.AnswerPrefix("/IPAddresses/FileIPs.aspx?ip=0", Ok(Local()));
    m_server.Answer("/PatchpilotFiles/Uncompressed/MarketIndexes.dat", Ok("fetched bytes"));

    std::vector<std::string> seen;
    for (const bool whole : {false, true}) {
        SCOPED_TRACE(whole ? "whole" : "refused");
        const auto check = [&](const CString& path) {
            // The reader sees the fetched bytes under a name of their own beside the target.
            EXPECT_NE(std::string(path.GetString()), local);
            EXPECT_EQ(fs::path(path.GetString()).parent_path(), fs::path(local).parent_path());
            seen.push_back(Read(path.GetString()));
            return whole;
        };
        EXPECT_EQ(CWebLinks().DownloadUpdateServerFile(local.c_str(), TRUE, nullptr, check), whole);
        EXPECT_EQ(Read(local), whole ? "fetched bytes" : "old");
        // Nothing but the file itself is left in the folder.
        EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 1);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"fetched bytes", "fetched bytes"}));
    // What was fetched is data: nobody may run it, whatever the file it replaced allowed.
    const fs::perms mode = fs::status(local).permissions();
    EXPECT_EQ(mode & (fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec),
              fs::perms::none);

    // Without a check nothing is fetched.
    const size_t before = m_server.RequestCount();
    EXPECT_FALSE(CWebLinks().DownloadUpdateServerFile(local.c_str(), TRUE, nullptr, nullptr));
    EXPECT_EQ(m_server.RequestCount(), before);
}

TEST_F(ServerAddresses, TutorialAddressJoinsTheTutorialFolder)
{
    const std::string host = m_server.Origin();
    m_server.AnswerPrefix("/IPAddresses/TutorialIPs.aspx?ip=0", Ok("Videos/Set1.aspx"));
    CWebRequest r;
    EXPECT_FALSE(CWebFetchlinkImp().GetTutorialServerAddress(&r, FALSE)); // index -1
    r.m_nTutorialServerIndex = 0;
    ASSERT_TRUE(CWebFetchlinkImp().GetTutorialServerAddress(&r, FALSE));
    EXPECT_EQ(r.m_strURL, (host + "/Tutorials/Videos/Set1.aspx").c_str());
}

} // namespace

TEST(ServerAnswer, SplitsHostPortAndPathAndRefusesWhatNamesNoServer)
{
    const struct {
        const char* answer;
        const char* host;
        int port;
        const char* path;
    } cases[] = {
        {" files.example\r\n", "files.example", 80, ""},
        {"files.example:8080/mirror/a", "files.example", 8080, "mirror/a"},
        {"files.example\\mirror", "files.example", 80, "mirror"},
        {"http://files.example/x", "http://files.example/x", 80, ""},
        {"files.example:65535", "files.example", 65535, ""},
        // The path starts at the first separator, whichever it is; a colon after it is the path's.
        {"files.example/mirror:1", "files.example", 80, "mirror:1"},
        {"files.example\\a/b", "files.example", 80, "a/b"},
        // Leading separators of either kind go, so the path never starts with one.
        {"a:1\\/c", "a", 1, "c"},
        {"files.example//\\mirror", "files.example", 80, "mirror"},
        {"/mirror", "", 80, ""},
        {":8080/mirror", "", 80, ""},
        // Ports that fit no connection, however many digits they carry.
        {"files.example:65536", "", 80, ""},
        {"files.example:99999999999999999999/x", "", 80, ""},
        {"files.example:", "", 80, ""},
        {"files.example:0", "", 80, ""},
        {"user@files.example", "", 80, ""},
        {"files example", "", 80, ""},
        {"", "", 80, ""},
    };
    for (const auto& c : cases) {
        CWebRequest r;
        SplitServerAnswer(r, c.answer);
        EXPECT_EQ(r.m_strServerHost, c.host) << c.answer;
        EXPECT_EQ(r.m_nPort, c.port) << c.answer;
        EXPECT_EQ(r.m_strServerPath, c.path) << c.answer;
        EXPECT_EQ(r.m_strURL.IsEmpty(), r.m_strServerHost.IsEmpty()) << c.answer;
    }
}
