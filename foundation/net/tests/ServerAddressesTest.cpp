#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "foundation/net/OnlineChecks.h"
#include "foundation/net/ServiceHosts.h"
#include "foundation/net/tests/WebTestSupport.h"
#include "platform/net/tests/LoopbackHttpServer.h"

namespace {

namespace fs = std::filesystem;
using qxtest::Ok;

class ServerAddresses : public WebTest {
protected:
    void SetUp() override
    {
        WebTest::SetUp();
        const std::string host = m_server.Origin();
        ASSERT_EQ(RegSetKeyValue(HKEY_CURRENT_USER, QX_SERVICE_HOSTS_KEY, GetServiceHostName(HOST_MAKER),
                                 REG_SZ, host.c_str(), static_cast<DWORD>(host.size() + 1)),
                  ERROR_SUCCESS);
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

    qxtest::LoopbackHttpServer m_server;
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
    EXPECT_TRUE(CWebLinks().DownloadUpdateServerFile(local.c_str(), FALSE, nullptr));
    EXPECT_EQ(Read(local), "help bytes");
    const size_t before = m_server.RequestCount();
    EXPECT_TRUE(CWebLinks().DownloadUpdateServerFile(local.c_str(), FALSE, nullptr));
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
    EXPECT_FALSE(CWebLinks().DownloadUpdateServerFile(local.c_str(), TRUE, nullptr));
    EXPECT_EQ(Read(local), "old");
    EXPECT_FALSE(CWebLinks().DownloadUpdateServerFile((m_dir + "/missing.dat").c_str(), TRUE, nullptr));
    EXPECT_FALSE(fs::exists(m_dir + "/missing.dat"));

    SetOfflineValue(1);
    EXPECT_FALSE(CWebLinks().DownloadUpdateServerFile(local.c_str(), FALSE, nullptr));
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
