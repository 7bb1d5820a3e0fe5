/*
 * Runs the fetch engine against loopback HTTP, TLS, FTP and proxy servers and checks both the
 * outcome and the requests that reached them. Most tests follow one path: fill a request with a
 * URL and a buffer, call Retrieve, then read the result, status, text and byte count from the same
 * request object. Request counts and logged headers show what was sent, which the result alone
 * cannot tell. Two plain tests cover URL splitting, Base64 and buffer ownership without any
 * server.
 */
#include "foundation/net/WebFetchlink.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "foundation/net/tests/WebTestSupport.h"
#include "platform/core/Messages.h"
#include "platform/net/tests/LoopbackFtpServer.h"
#include "platform/net/tests/LoopbackHttpServer.h"

namespace {

using qxtest::CannedAnswer;
using qxtest::LoopbackHttpServer;

class WebFetchlink : public WebTest {
protected:
    static void Prepare(CWebRequest& r, const std::string& url, int size)
    {
        r.m_strURL = url.c_str();
        // A failed ASSERT here leaves only this helper; the calling test goes on with its next
        // line.
        ASSERT_TRUE(r.AllocBuffer(size));
    }
    // The length comes from m_nBytesRead and not from a closing zero, so bytes beyond the answer
    // never enter the comparison.
    static std::string Text(const CWebRequest& r)
    {
        return std::string(reinterpret_cast<const char*>(r.m_pBuffer), static_cast<size_t>(r.m_nBytesRead));
    }
};

TEST_F(WebFetchlink, OfflineModeMakesNoRequestAtAll)
{
    LoopbackHttpServer server;
    server.Answer("/q", qxtest::Ok("data"));
    SetOfflineValue(1);
    CWebFetchlinkImp engine;
    CWebRequest r;
    Prepare(r, server.Origin() + "/q", 100);
    EXPECT_EQ(engine.Retrieve(&r), 0);
    EXPECT_EQ(r.m_bOffline, 1);
    // Being offline is flagged in m_bOffline and is not reported as an error, hence the empty
    // message.
    EXPECT_TRUE(r.m_strErrorMessage.IsEmpty());
    r.m_pProgressCallback = [](LONGLONG, double) { return 0; };
    // Without a connection the size is -1 and not 0, which could be taken for the length of an
    // empty answer.
    EXPECT_EQ(engine.GetContentLength(&r), -1);
    EXPECT_EQ(engine.GetFileSize(&r), -1);
    EXPECT_EQ(server.RequestCount(), 0u);

    SetOfflineValue(0);
    CWebRequest again;
    Prepare(again, server.Origin() + "/q", 100);
    // The same engine object succeeds once the flag is cleared, so the offline state is looked up
    // anew and not remembered from the first call.
    EXPECT_EQ(engine.Retrieve(&again), 1);
    EXPECT_EQ(Text(again), "data");
}

TEST_F(WebFetchlink, FileSizeIsAskedWithoutTheBody)
{
    LoopbackHttpServer server;
    server.Answer("/files/a.bin", qxtest::Ok(std::string(70000, 'a')));
    CWebFetchlinkImp engine;
    CWebRequest found;
    found.m_strURL = (server.Origin() + "/files/a.bin").c_str();
    CWebRequest missing;
    missing.m_strURL = (server.Origin() + "/files/gone.bin").c_str();

    EXPECT_EQ(engine.GetFileSize(&found), 70000);
    EXPECT_EQ(found.m_bSuccess, 1);
    EXPECT_EQ(engine.GetFileSize(&missing), -1);
    EXPECT_EQ(missing.m_bSuccess, 0);
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "HEAD");
    EXPECT_EQ(requests[1].method, "HEAD");
}

TEST_F(WebFetchlink, ChallengeIsAnsweredByExactlyOneResendWithBasicCredentials)
{
    // The loopback server speaks plain HTTP, where credentials are held back unless the host is
    // allowed; without this line the resend would carry no header, as the next test shows.
    AllowPlainCredentialsFor("127.0.0.1");
    LoopbackHttpServer server;
    CannedAnswer a;
    a.requireAuthorization = "Basic dXNlcjpwYXNz";
    a.body = "member data";
    server.Answer("/members", a);
    CWebRequest r;
    Prepare(r, server.Origin() + "/members", 100);
    r.m_strUserName = "user";
    r.m_strPassword = "pass";
    EXPECT_EQ(CWebFetchlinkImp().Retrieve(&r), 1);
    EXPECT_EQ(Text(r), "member data");
    const auto log = server.Requests();
    ASSERT_EQ(log.size(), 2u);
    // The first request goes out bare even though the user name is already set; the credentials
    // follow only after the server has asked for them.
    EXPECT_FALSE(log[0].HasHeader("Authorization"));
    EXPECT_EQ(log[1].Header("Authorization"), "Basic dXNlcjpwYXNz");
}

TEST_F(WebFetchlink, CredentialsNeverGoOverPlainHttpToAHostNotAllowedIt)
{
    LoopbackHttpServer server;
    CannedAnswer a;
    a.requireAuthorization = "Basic dXNlcjpwYXNz";
    server.Answer("/members", a);
    CWebRequest r;
    Prepare(r, server.Origin() + "/members", 100);
    r.m_strUserName = "user";
    r.m_strPassword = "pass";
    EXPECT_EQ(CWebFetchlinkImp().Retrieve(&r), 0);
    EXPECT_EQ(r.m_dwStatus, 401u);
    const auto log = server.Requests();
    // The resend still takes place, so two requests are logged, but it carries no credentials and
    // the 401 stands.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_FALSE(log[1].HasHeader("Authorization"));
}

// Records what the notify window receives.
struct ErrorWindow {
    CWnd wnd;
    std::vector<std::string> texts;
    std::vector<DWORD> threads;
};

// The text pointer arrives in WPARAM and is copied at once. Only this one message reads the user
// data, so messages sent while the window is being created, before the pointer is stored, pass to
// DefWindowProc without touching it.
LRESULT CALLBACK ErrorWindowProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == UM_WEBRETRIEVALERROR) {
        auto* self = reinterpret_cast<ErrorWindow*>(GetWindowLongPtr(h, GWLP_USERDATA));
        self->texts.emplace_back(reinterpret_cast<const char*>(w));
        self->threads.push_back(QxCurrentThreadId());
        return 0;
    }
    return DefWindowProc(h, m, w, l);
}

// The window keeps the address of e, so the record must stay where it is and outlive the window.
void MakeErrorWindow(ErrorWindow& e)
{
    // A class name can be registered only once per process, so the result is kept in a static and
    // later calls reuse it.
    static const bool registered = [] {
        WNDCLASS wc{};
        wc.lpfnWndProc = &ErrorWindowProc;
        wc.lpszClassName = "WebErrorTestWindow";
        return RegisterClass(&wc) != 0;
    }();
    ASSERT_TRUE(registered);
    e.wnd.m_hWnd =
        CreateWindowEx(0, "WebErrorTestWindow", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    SetWindowLongPtr(e.wnd.m_hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&e));
}

constexpr const char* k404Message =
    "Failed to Retrieve Online Data Caused By:\nThe server has not found anything "
    "matching\nthe requested URI (Uniform Resource Identifier)\nCheck Internet "
    "Connections and Try Again\nError Code: 404";

TEST_F(WebFetchlink, NotFoundGivesTheStatusTextAndTellsTheWindow)
{
    LoopbackHttpServer server;
    ErrorWindow window;
    MakeErrorWindow(window);
    CWebRequest r;
    Prepare(r, server.Origin() + "/nothing", 100);
    r.m_pNotifyWnd = &window.wnd;
    EXPECT_EQ(CWebFetchlinkImp().Retrieve(&r), 0);
    EXPECT_EQ(r.m_dwStatus, 404u);
    EXPECT_EQ(r.m_strErrorMessage, k404Message);
    // No messages have been pumped yet: on the window's own thread the text is delivered before
    // Retrieve returns.
    ASSERT_EQ(window.texts.size(), 1u);
    EXPECT_EQ(window.texts[0], k404Message);

    // From a worker the text is posted with a copy that outlives the request.
    std::thread([&] {
        CWebRequest w;
        w.m_strURL = (server.Origin() + "/nothing").c_str();
        w.AllocBuffer(10);
        w.m_pNotifyWnd = &window.wnd;
        CWebFetchlinkImp().Retrieve(&w);
    }).join();
    // The worker has ended and its request is gone, yet the window has seen nothing new, because a
    // posted message waits until this thread pumps.
    EXPECT_EQ(window.texts.size(), 1u);
    PumpUntilIdle();
    ASSERT_EQ(window.texts.size(), 2u);
    EXPECT_EQ(window.texts[1], k404Message);
    // The handler ran on the thread that owns the window, not on the worker that posted the text.
    EXPECT_EQ(window.threads[1], QxCurrentThreadId());
    DestroyWindow(window.wnd.m_hWnd);
    // The handle is cleared so that wnd does not go on naming a destroyed window.
    window.wnd.m_hWnd = nullptr;
}

int RecordFraction(LONGLONG, double fraction);
// The callback has no context argument, so the fractions go into a global. More than one test adds
// to it, and a test that reads it must clear it first.
std::vector<double> g_fractions;
int RecordFraction(LONGLONG, double fraction)
{
    g_fractions.push_back(fraction);
    return 0;
}

TEST_F(WebFetchlink, AnswerLengthAgainstTheBufferSize)
{
    struct Case {
        int bodySize;
        bool progress;
        int result;
        int bytesRead;
        int cut;
        const char* message;
    };
    const int size = 2000;
    // A buffer of 2000 bytes takes a body of 2000 whole. With 2001 bytes the outcome depends on
    // progress reporting: without it the answer is cut to 2000 and counts as a success with m_bCut
    // set, with it the fetch fails and nothing counts as read. An empty body is a failure as well.
    const Case cases[] = {
        {size, false, 1, size, 0, ""},         {size + 1, false, 1, size, 1, ""},
        {size, true, 1, size, 0, ""},          {size + 1, true, 0, 0, 0, "Buffer overflow\n"},
        {0, false, 0, 0, 0, "No data read\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bodySize << " progress " << c.progress);
        LoopbackHttpServer server;
        server.Answer("/a", qxtest::Ok(std::string(static_cast<size_t>(c.bodySize), 'z')));
        CWebRequest r;
        Prepare(r, server.Origin() + "/a", size);
        if (c.progress) r.m_pProgressCallback = &RecordFraction;
        EXPECT_EQ(CWebFetchlinkImp().Retrieve(&r), c.result);
        EXPECT_EQ(r.m_nBytesRead, c.bytesRead);
        EXPECT_EQ(r.m_bCut, c.cut);
        if (!c.result) {
            EXPECT_EQ(r.m_strErrorMessage, c.message);
        }
    }
}

TEST_F(WebFetchlink, ProgressIsReportedInTenthsOfTheAnnouncedLength)
{
    struct Bar : IProgressControl {
        int low = -1, high = -1;
        std::vector<int> positions;
        void SetRange(int a, int b) override
        {
            // The two ends are sorted, so the test does not depend on the order in which the
            // engine passes them.
            low = std::min(a, b);
            high = std::max(a, b);
        }
        int SetPos(int p) override
        {
            positions.push_back(p);
            return 0;
        }
    } bar;
    LoopbackHttpServer server;
    server.Answer("/p", qxtest::Ok(std::string(1000, 'p')));
    CWebRequest r;
    Prepare(r, server.Origin() + "/p", 5000);
    r.m_pProgressCtrl = &bar;
    // Fractions left by an earlier test would make front() and the count wrong.
    g_fractions.clear();
    r.m_pProgressCallback = &RecordFraction;
    EXPECT_EQ(CWebFetchlinkImp().Retrieve(&r), 1);
    EXPECT_EQ(r.m_nBytesRead, 1000);
    EXPECT_EQ(server.RequestCount(), 2u); // the length is asked first
    EXPECT_EQ(bar.low, 0);
    EXPECT_EQ(bar.high, 10);
    // Chunks of 1000 / 10 + 1 = 101 bytes, the fractions going up to 1.
    ASSERT_GE(g_fractions.size(), 2u);
    EXPECT_EQ(g_fractions.front(), 0.0);
    // One chunk of 101 out of 1000 bytes gives 0.101. Nine such chunks make 909, which leaves the
    // 91 bytes of the last one.
    EXPECT_DOUBLE_EQ(g_fractions[1], 0.101);
    EXPECT_DOUBLE_EQ(g_fractions.back(), 1.0);
    EXPECT_EQ(bar.positions.front(), 0);
    EXPECT_EQ(bar.positions.back(), 10); // the last chunk is the 91 bytes left: 1000 / 91
}

TEST_F(WebFetchlink, TrickledAnswerBacksOffInGrowingSteps)
{
    LoopbackHttpServer server;
    CannedAnswer a;
    a.body = std::string(1024, 'a') + std::string(600, 'b');
    // The pieces add up to the body: 1024 plus six times 100 is 1624, the same as 1024 "a" and 600
    // "b".
    a.trickle = {1024, 100, 100, 100, 100, 100, 100};
    server.Answer("/slow", a);
    // Every wait lets the next piece go, so each read finds exactly one small piece.
    m_onWait = [&](DWORD) { server.ReleaseNextPiece(); };
    CWebRequest r;
    Prepare(r, server.Origin() + "/slow", 4096);
    EXPECT_EQ(CWebFetchlinkImp().Retrieve(&r), 1);
    EXPECT_EQ(Text(r), a.body);
    // 100 after opening, then the back-off.
    EXPECT_EQ(Waits(), (std::vector<DWORD>{100, 100, 200, 300, 400, 500, 500}));
}

TEST_F(WebFetchlink, LastModifiedIsReadAsGmt)
{
    LoopbackHttpServer server;
    server.Answer("/m", qxtest::Ok("x", {"Last-Modified: Wed, 21 Oct 2015 07:28:00 GMT"}));
    server.Answer("/none", qxtest::Ok("x"));
    CWebRequest r;
    Prepare(r, server.Origin() + "/m", 10);
    // Starting from -1 shows that Retrieve sets the field itself: a missing header gives 0 below,
    // not the old value.
    r.m_tLastModified = -1;
    EXPECT_EQ(CWebFetchlinkImp().Retrieve(&r), 1);
    // 07:28:00 on that day in seconds since 1970, read as GMT; a reading in local time would be
    // off by the zone's hours.
    EXPECT_EQ(r.m_tLastModified, 1445412480);

    CWebRequest none;
    Prepare(none, server.Origin() + "/none", 10);
    none.m_tLastModified = -1;
    EXPECT_EQ(CWebFetchlinkImp().Retrieve(&none), 1);
    EXPECT_EQ(none.m_tLastModified, 0);
}

TEST_F(WebFetchlink, TlsAnswerNeedsATrustedAuthority)
{
    LoopbackHttpServer server(true);
    server.Answer("/s", qxtest::Ok("secure"));
    CWebRequest r;
    Prepare(r, server.Origin() + "/s", 100);
    EXPECT_EQ(CWebFetchlinkImp().Retrieve(&r), 0);
    // The status holds the WinInet error code here, since the handshake failed before any HTTP
    // status could exist. For the same reason the server has logged no request.
    EXPECT_EQ(r.m_dwStatus, static_cast<DWORD>(ERROR_INTERNET_INVALID_CA));
    EXPECT_EQ(server.RequestCount(), 0u);

    // This must come after the first fetch, which needs the server's authority to be still
    // unknown.
    QxSetInternetCaFile(server.CaFile().c_str());
    CWebRequest trusted;
    Prepare(trusted, server.Origin() + "/s", 100);
    EXPECT_EQ(CWebFetchlinkImp().Retrieve(&trusted), 1);
    EXPECT_EQ(Text(trusted), "secure");
}

TEST_F(WebFetchlink, FtpFetchIntoTheBufferAndAMissingFile)
{
    qxtest::LoopbackFtpServer ftp;
    ASSERT_NE(ftp.Port(), 0u);
    ftp.AddFile("list.txt", "10.1.2.3\r\n");
    const std::string base = "ftp://127.0.0.1:" + std::to_string(ftp.Port()) + "/";
    CWebRequest r;
    // The protocol is set by hand for FTP; the HTTP tests leave it at its default.
    r.m_nProtocol = WEBPROTOCOL_FTP;
    r.m_strUserName = "user";
    r.m_strPassword = "pass";
    // The file is eight characters plus CR and LF, so it fills the buffer of 10 exactly.
    Prepare(r, base + "list.txt", 10);
    EXPECT_EQ(CWebFetchlinkImp().Retrieve(&r), 1);
    EXPECT_EQ(Text(r), "10.1.2.3\r\n");

    CWebRequest missing;
    missing.m_nProtocol = WEBPROTOCOL_FTP;
    missing.m_strUserName = "user";
    missing.m_strPassword = "pass";
    Prepare(missing, base + "gone.txt", 10);
    EXPECT_EQ(CWebFetchlinkImp().Retrieve(&missing), 0);
    EXPECT_EQ(missing.m_dwStatus, static_cast<DWORD>(ERROR_INTERNET_EXTENDED_ERROR));
    // 12003 is the number behind ERROR_INTERNET_EXTENDED_ERROR, so the text and the status name
    // the same error.
    EXPECT_NE(missing.m_strErrorMessage.Find("Error Code: 12003"), -1);
}

TEST(WebUrls, HostAndObjectOfEachScheme)
{
    struct Case {
        const char* url;
        int protocol;
        const char* host;
        const char* object;
    };
    const Case cases[] = {
        {"http://quotes.example/q?s=IBM&f=1", 0, "quotes.example", "q?s=IBM&f=1"},
        {"https://secure.example/a/b", 1, "secure.example", "a/b"},
        {"http://bare.example", 0, "bare.example", "/"},
        {"ftp://files.example/list.txt", 2, "files.example", "list.txt"},
        {"http://files.example/list.txt", 2, "http:", "/files.example/list.txt"},
        {"http://host.example/x", 5, "http://host.example/x", "http://host.example/x"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CWebFetchlinkImp::GetUrlHost(c.url, c.protocol), c.host) << c.url;
        EXPECT_EQ(CWebFetchlinkImp::GetUrlObject(c.url, c.protocol), c.object) << c.url;
    }
    EXPECT_EQ(CWebFetchlinkImp::BuildBasicAuthHeader("user", "pass"),
              "Authorization: Basic dXNlcjpwYXNz\r\n");
    // "user:pass" is nine bytes and needs no padding, so the two endings are tried here: two bytes
    // over give one "=", one byte over gives two.
    EXPECT_EQ(CWebFetchlinkImp::Base64Encode("ab"), "YWI=");
    EXPECT_EQ(CWebFetchlinkImp::Base64Encode("a"), "YQ==");
}

TEST(WebRequest, BufferIsReusedWhenLargeEnoughAndForeignBuffersAreNeverFreed)
{
    CWebRequest r;
    ASSERT_TRUE(r.AllocBuffer(100));
    BYTE* first = r.m_pBuffer;
    // Marks left in the buffer and the count show that a reused buffer is cleared and the count
    // set back to 0. Byte 5 lies inside the 50 bytes asked for next.
    r.m_pBuffer[5] = 'x';
    r.m_nBytesRead = 7;
    ASSERT_TRUE(r.AllocBuffer(50));
    EXPECT_EQ(r.m_pBuffer, first);
    EXPECT_EQ(r.m_pBuffer[5], 0);
    EXPECT_EQ(r.m_nBufferSize, 50);
    EXPECT_EQ(r.m_nBytesRead, 0);

    // This array lives on the stack, so freeing it would corrupt the heap. Ownership starts with
    // the buffer AllocBuffer makes itself.
    BYTE own[8] = {};
    CWebRequest foreign;
    foreign.m_pBuffer = own;
    foreign.m_nBufferSize = 7;
    ASSERT_TRUE(foreign.AllocBuffer(64)); // the caller's buffer is let go, not freed
    EXPECT_NE(foreign.m_pBuffer, own);
    EXPECT_EQ(foreign.m_bBufferOwned, 1);
}

} // namespace

namespace {

std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST_F(WebFetchlink, HttpAnswerKeptAsAFileIsReplacedOnlyWhenWhole)
{
    LoopbackHttpServer server;
    // Three megabytes against a buffer of 10 bytes: when a local file is named, the buffer size
    // does not limit the answer.
    const std::string big(3 << 20, 'f');
    server.Answer("/file", qxtest::Ok(big));
    std::string dir = (std::filesystem::temp_directory_path() / "qxhttpfile-XXXXXX").string();
    ASSERT_TRUE(mkdtemp(dir.data()));
    const std::string path = dir + "/data.csv";

    CWebRequest r;
    Prepare(r, server.Origin() + "/file", 10);
    r.m_strLocalFile = path.c_str();
    EXPECT_EQ(CWebFetchlinkImp().Retrieve(&r), 1);
    EXPECT_EQ(r.m_nBytesRead, static_cast<int>(big.size()));
    // Compared through EXPECT_TRUE, because EXPECT_EQ would print both megabyte strings on a
    // failure.
    EXPECT_TRUE(FileBytes(path) == big);

    // The connection closes before the announced length: the earlier file stays.
    CannedAnswer shortened;
    shortened.body = std::string(5000, 'y');
    // 9000 bytes are announced and 5000 sent before the close, so the missing 4000 are the only
    // sign that the answer is broken.
    shortened.headers = {"Content-Length: 9000"};
    shortened.closeAfterSend = true;
    server.Answer("/short", shortened);
    CWebRequest partial;
    Prepare(partial, server.Origin() + "/short", 10);
    partial.m_strLocalFile = path.c_str();
    EXPECT_EQ(CWebFetchlinkImp().Retrieve(&partial), 0);
    EXPECT_EQ(partial.m_nBytesRead, 0);
    EXPECT_TRUE(FileBytes(path) == big);

    // Into the buffer the same break is a failure too, not a shorter answer.
    CWebRequest buffered;
    // 20000 bytes would hold even the announced length, so the failure cannot come from a full
    // buffer.
    Prepare(buffered, server.Origin() + "/short", 20000);
    EXPECT_EQ(CWebFetchlinkImp().Retrieve(&buffered), 0);
    EXPECT_EQ(buffered.m_nBytesRead, 0);
    EXPECT_EQ(buffered.m_strErrorMessage.Left(41), "Failed to Retrieve Online Data Caused By:");
    std::filesystem::remove_all(dir);
}

// A proxy named without a port is reached on the settings' port; one named with a port keeps it.
TEST_F(WebFetchlink, ProxyIsReachedOnThePortOfTheSettings)
{
    LoopbackHttpServer proxy;
    proxy.Answer("http://quotes.localhost/q", qxtest::Ok("through the proxy"));
    const int proxyPort = static_cast<int>(proxy.Port());
    const std::string port = std::to_string(proxyPort);
    struct Case {
        std::string server;
        int port;
    };
    for (const Case& c : {Case{"127.0.0.1", proxyPort}, Case{"127.0.0.1:" + port, 1},
                          Case{"http://127.0.0.1", proxyPort}}) {
        SCOPED_TRACE(c.server);
        CWebRequest r;
        Prepare(r, "http://quotes.localhost/q", 100);
        r.m_Proxy.m_bUseProxy = 1;
        r.m_Proxy.m_strProxyServer = c.server.c_str();
        r.m_Proxy.m_nProxyPort = c.port;
        EXPECT_EQ(CWebFetchlinkImp().Retrieve(&r), 1);
        EXPECT_EQ(Text(r), "through the proxy");
    }
    // One request per case: each fetch reached the proxy, and none was sent to it twice.
    EXPECT_EQ(proxy.RequestCount(), 3u);
}

} // namespace
