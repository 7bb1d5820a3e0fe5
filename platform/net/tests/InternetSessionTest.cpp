/*
 * Exercises the HTTP and FTP client classes against servers that each test starts on the loopback
 * address. A test registers canned answers or files, drives a session through connection and file
 * objects, then checks both what the client received and what the server logged. The fixture
 * clears the proxy variables and the trusted CA file, which are shared by the whole process.
 * ErrorOf turns a thrown CInternetException into its number so that failures can be compared like
 * values.
 */
#include "platform/net/InternetSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "platform/net/tests/LoopbackFtpServer.h"
#include "platform/net/tests/LoopbackHttpServer.h"

namespace {

using qxtest::CannedAnswer;
using qxtest::LoopbackHttpServer;

// Every test talks to its own server directly, whatever the environment says.
class Internet : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* v :
             {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"})
            unsetenv(v);
        // The CA file is set for the process, not for a session. Resetting it before and after
        // keeps one test's trusted server from affecting the next.
        QxSetInternetCaFile(nullptr);
    }
    void TearDown() override { QxSetInternetCaFile(nullptr); }

    // Keeps the three objects of a request together. Members are destroyed in reverse order, so
    // the file goes before its connection and the connection before its session.
    struct Request {
        std::unique_ptr<CInternetSession> session;
        std::unique_ptr<CHttpConnection> connection;
        std::unique_ptr<CHttpFile> file;
    };
    static Request Open(const LoopbackHttpServer& server, const char* object, bool secure = false)
    {
        Request r;
        r.session = std::make_unique<CInternetSession>("ZevaTest", 7, INTERNET_OPEN_TYPE_DIRECT);
        r.connection.reset(r.session->GetHttpConnection("127.0.0.1", secure ? INTERNET_FLAG_SECURE : 0,
                                                        static_cast<INTERNET_PORT>(server.Port()), nullptr,
                                                        nullptr));
        r.file.reset(r.connection->OpenRequest(CHttpConnection::HTTP_VERB_GET, object));
        return r;
    }
    static std::string ReadAll(CHttpFile& f, UINT chunk = 1000)
    {
        std::string out;
        std::vector<char> buffer(chunk);
        // Read answers 0 only at the end of the answer, so short reads in between just go round
        // the loop again.
        for (UINT n; (n = f.Read(buffer.data(), chunk)) > 0;)
            out.append(buffer.data(), n);
        return out;
    }
    // Answers 0 when nothing was thrown. It also checks that GetLastError agrees with the
    // exception; exceptions of other types pass through and fail the test.
    static DWORD ErrorOf(const std::function<void()>& action)
    {
        try {
            action();
        } catch (const CInternetException& e) {
            EXPECT_EQ(GetLastError(), e.m_dwError);
            return e.m_dwError;
        }
        return 0;
    }
};

TEST_F(Internet, GetCarriesOurHeadersAndStreamsALargeAnswer)
{
    LoopbackHttpServer server;
    // 3 << 20 is 3,145,728 bytes, far more than one read of 1024 can take. The pattern repeats
    // every 23 bytes, and 1024 leaves 12 when divided by 23, so two neighbouring chunks in the
    // wrong order would not compare equal.
    std::string big(3 << 20, '\0');
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>('a' + i % 23);
    CannedAnswer a;
    a.body = big;
    a.headers = {"Last-Modified: Wed, 21 Oct 2015 07:28:00 GMT"};
    server.Answer("/data/q?s=IBM&f=1", a);
    // The object is given without its leading slash; the server's log below shows that the request
    // line has one.
    auto r = Open(server, "data/q?s=IBM&f=1");
    ASSERT_TRUE(r.file->AddRequestHeaders("X-One: 1\r\nX-Two: 2\r\n"));
    ASSERT_TRUE(r.file->SendRequest());
    DWORD status = 0;
    ASSERT_TRUE(r.file->QueryInfoStatusCode(status));
    EXPECT_EQ(status, 200u);
    DWORD length = 0;
    ASSERT_TRUE(r.file->QueryInfo(HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER, length));
    EXPECT_EQ(length, big.size());
    SYSTEMTIME st{};
    ASSERT_TRUE(r.file->QueryInfo(HTTP_QUERY_LAST_MODIFIED | HTTP_QUERY_FLAG_SYSTEMTIME, &st));
    EXPECT_EQ(st.wYear, 2015);
    EXPECT_EQ(st.wMonth, 10);
    EXPECT_EQ(st.wDay, 21);
    EXPECT_EQ(st.wHour, 7);
    EXPECT_EQ(st.wMinute, 28);
    // The file counts as open until its answer has been read to the end, hence the opposite result
    // after ReadAll.
    EXPECT_TRUE(r.file->IsOpen());
    EXPECT_TRUE(ReadAll(*r.file, 1024) == big);
    EXPECT_FALSE(r.file->IsOpen());

    const auto log = server.Requests();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].method, "GET");
    EXPECT_EQ(log[0].target, "/data/q?s=IBM&f=1");
    EXPECT_EQ(log[0].Header("X-One"), "1");
    EXPECT_EQ(log[0].Header("X-Two"), "2");
    EXPECT_EQ(log[0].Header("User-Agent"), "ZevaTest");
    EXPECT_FALSE(log[0].HasHeader("Authorization"));
}

// A session that records the stages it is told of, with the host name and address texts.
class CStatusSession : public CInternetSession {
public:
    // 31 is the context value that the callback must be handed back.
    CStatusSession() : CInternetSession("ZevaTest", 31, INTERNET_OPEN_TYPE_DIRECT) {}
    void OnStatusCallback(DWORD_PTR context, DWORD status, LPVOID info, DWORD length) override
    {
        EXPECT_EQ(context, 31u);
        stages.push_back(status);
        // Just these two stages are recorded as text. The info pointer means something different
        // from stage to stage, so it must not be read as a string for the others.
        if ((status == INTERNET_STATUS_RESOLVING_NAME || status == INTERNET_STATUS_CONNECTED_TO_SERVER) &&
            info && length)
            texts.emplace_back(static_cast<const char*>(info));
        // Here info points to a DWORD holding the number of bytes sent; the length is checked
        // before it is read as one.
        if (status == INTERNET_STATUS_REQUEST_SENT && info && length == sizeof(DWORD))
            sentBytes.push_back(*static_cast<const DWORD*>(info));
    }
    std::vector<DWORD> stages;
    std::vector<std::string> texts;
    std::vector<DWORD> sentBytes;
};

// Gets the object through the session, reading the answer to its end.
std::string Fetch(CInternetSession& session, const LoopbackHttpServer& server, const char* object)
{
    // Connection and file are gone when this returns while the session lives on, so a connection
    // used by the next Fetch must have been kept by the session.
    std::unique_ptr<CHttpConnection> connection(session.GetHttpConnection(
        "127.0.0.1", 0, static_cast<INTERNET_PORT>(server.Port()), nullptr, nullptr));
    std::unique_ptr<CHttpFile> file(connection->OpenRequest(CHttpConnection::HTTP_VERB_GET, object));
    EXPECT_TRUE(file->SendRequest());
    std::string out;
    char buffer[256];
    for (UINT n; (n = file->Read(buffer, sizeof buffer)) > 0;)
        out.append(buffer, n);
    return out;
}

TEST_F(Internet, TheStatusCallbackHearsTheStagesAndASessionReusesItsConnection)
{
    LoopbackHttpServer server;
    server.KeepConnectionsAlive();
    server.Answer("/a", qxtest::Ok("first"));
    server.Answer("/b", qxtest::Ok("second"));
    CStatusSession session;
    EXPECT_EQ(Fetch(session, server, "a"), "first");
    // The full sequence for a first request: resolve, connect, send, receive, each as a begin and
    // end pair. The order matters, as the vectors are compared whole.
    const std::vector<DWORD> first = {
        INTERNET_STATUS_RESOLVING_NAME,       INTERNET_STATUS_NAME_RESOLVED,
        INTERNET_STATUS_CONNECTING_TO_SERVER, INTERNET_STATUS_CONNECTED_TO_SERVER,
        INTERNET_STATUS_SENDING_REQUEST,      INTERNET_STATUS_REQUEST_SENT,
        INTERNET_STATUS_RECEIVING_RESPONSE,   INTERNET_STATUS_RESPONSE_RECEIVED};
    EXPECT_EQ(session.stages, first);
    // One text comes from the resolving stage and one from the connected stage.
    EXPECT_EQ(session.texts, (std::vector<std::string>{"127.0.0.1", "127.0.0.1"}));
    ASSERT_EQ(session.sentBytes.size(), 1u);
    EXPECT_GT(session.sentBytes[0], 20u) << "the request's header bytes";

    // Emptied so that the next comparison sees the second request alone. It must lack the four
    // resolving and connecting stages.
    session.stages.clear();
    EXPECT_EQ(Fetch(session, server, "b"), "second");
    const std::vector<DWORD> again = {INTERNET_STATUS_SENDING_REQUEST, INTERNET_STATUS_REQUEST_SENT,
                                      INTERNET_STATUS_RECEIVING_RESPONSE, INTERNET_STATUS_RESPONSE_RECEIVED};
    EXPECT_EQ(session.stages, again) << "the kept connection is used again";
    EXPECT_EQ(server.Accepts(), 1u);
    EXPECT_EQ(server.RequestCount(), 2u);

    session.stages.clear();
    // Closing the session is what ends the idle connection, so the two closing stages are heard
    // now and not after the second Fetch.
    session.Close();
    EXPECT_EQ(session.stages,
              (std::vector<DWORD>{INTERNET_STATUS_CLOSING_CONNECTION, INTERNET_STATUS_CONNECTION_CLOSED}));
    // A closed session still works, on a new connection.
    EXPECT_EQ(Fetch(session, server, "a"), "first");
    // The count runs over the whole test: one connection for the first two requests and one after
    // Close.
    EXPECT_EQ(server.Accepts(), 2u);
}

TEST_F(Internet, AServerThatClosesItsConnectionIsHeardClosingAndANewOneOpens)
{
    LoopbackHttpServer server; // answers "Connection: close"
    server.Answer("/a", qxtest::Ok("first"));
    CStatusSession session;
    EXPECT_EQ(Fetch(session, server, "a"), "first");
    // The closing is heard as soon as the answer has been read, without closing the session.
    EXPECT_EQ(session.stages.back(), INTERNET_STATUS_CONNECTION_CLOSED);
    EXPECT_EQ(Fetch(session, server, "a"), "first");
    // The stages were not cleared between the two fetches, so both connects are counted.
    EXPECT_EQ(std::count(session.stages.begin(), session.stages.end(), INTERNET_STATUS_CONNECTING_TO_SERVER),
              2);
    EXPECT_EQ(server.Accepts(), 2u);
}

TEST_F(Internet, SendingAgainRepeatsTheRequestWithTheAddedHeader)
{
    LoopbackHttpServer server;
    CannedAnswer a;
    a.requireAuthorization = "Basic dXNlcjpwYXNz";
    a.body = "secret";
    server.Answer("/p", a);
    auto r = Open(server, "/p");
    // A 401 is an answer like any other: SendRequest succeeds and the refusal shows only in the
    // status code.
    ASSERT_TRUE(r.file->SendRequest());
    DWORD status = 0;
    r.file->QueryInfoStatusCode(status);
    EXPECT_EQ(status, 401u);
    // Added to the same file object, which is then sent again; no new request is opened for the
    // second attempt.
    r.file->AddRequestHeaders("Authorization: Basic dXNlcjpwYXNz\r\n", HTTP_ADDREQ_FLAG_ADD);
    ASSERT_TRUE(r.file->SendRequest());
    r.file->QueryInfoStatusCode(status);
    EXPECT_EQ(status, 200u);
    EXPECT_EQ(ReadAll(*r.file), "secret");
    ASSERT_EQ(server.RequestCount(), 2u);
    EXPECT_EQ(server.Requests()[1].Header("Authorization"), "Basic dXNlcjpwYXNz");
}

TEST_F(Internet, ReadAnswersWhatHasArrivedAndASilenceTimesOutWith12002)
{
    LoopbackHttpServer server;
    CannedAnswer a;
    a.body = std::string(300, 'x');
    // Three pieces of 100 bytes. The first comes unasked, the others when ReleaseNextPiece is
    // called.
    a.trickle = {100, 100, 100};
    server.Answer("/t", a);
    auto r = Open(server, "/t");
    // Half a second, in milliseconds, keeps the wait for the missing piece short.
    r.session->SetOption(INTERNET_OPTION_RECEIVE_TIMEOUT, 500);
    ASSERT_TRUE(r.file->SendRequest());
    char buffer[1024];
    // The buffer has room for 1024, but Read answers with the 100 that are there instead of
    // waiting to fill it.
    EXPECT_EQ(r.file->Read(buffer, sizeof buffer), 100u);
    server.ReleaseNextPiece();
    EXPECT_EQ(r.file->Read(buffer, sizeof buffer), 100u);
    // The last piece is never released.
    EXPECT_EQ(ErrorOf([&] { r.file->Read(buffer, sizeof buffer); }),
              static_cast<DWORD>(ERROR_INTERNET_TIMEOUT));
    // Lets the third piece go once the time-out has been seen, so the server is not left holding
    // it at the end of the test.
    server.ReleaseNextPiece();
}

TEST_F(Internet, AnswerEndedByClosingIsReadToItsEnd)
{
    LoopbackHttpServer server;
    CannedAnswer a;
    a.body = "no length given";
    a.closeAfterSend = true;
    server.Answer("/c", a);
    auto r = Open(server, "/c");
    ASSERT_TRUE(r.file->SendRequest());
    DWORD length = 0;
    // Without a Content-Length the query fails with its own error number, and only the closed
    // connection marks the end of the body.
    EXPECT_FALSE(r.file->QueryInfo(HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER, length));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_HTTP_HEADER_NOT_FOUND));
    EXPECT_EQ(ReadAll(*r.file), "no length given");
}

TEST_F(Internet, ConnectFailuresHaveWinInetNumbers)
{
    UINT freePort = 0;
    {
        // Takes a port and gives it up at the end of the block, leaving a number on which this
        // test has nothing listening.
        LoopbackHttpServer gone;
        freePort = gone.Port();
    }
    CInternetSession session(nullptr, 1, INTERNET_OPEN_TYPE_DIRECT);
    std::unique_ptr<CHttpConnection> c(
        session.GetHttpConnection("127.0.0.1", static_cast<INTERNET_PORT>(freePort)));
    std::unique_ptr<CHttpFile> f(c->OpenRequest("GET", "/"));
    // Opening the connection and request objects above succeeds with no server there; the failure
    // appears when the request is sent.
    EXPECT_EQ(ErrorOf([&] { f->SendRequest(); }), static_cast<DWORD>(ERROR_INTERNET_CANNOT_CONNECT));
    EXPECT_FALSE(QxInternetErrorText(ERROR_INTERNET_CANNOT_CONNECT).IsEmpty());
}

TEST_F(Internet, TlsIsCheckedAgainstTheTrustedAuthorities)
{
    LoopbackHttpServer server(true);
    CannedAnswer a;
    a.body = "over tls";
    server.Answer("/s", a);
    {
        // The default authorities do not include the test server's, so the same request that
        // succeeds below must fail here. The block ends this session before the CA file is set.
        auto r = Open(server, "/s", true);
        EXPECT_EQ(ErrorOf([&] { r.file->SendRequest(); }), static_cast<DWORD>(ERROR_INTERNET_INVALID_CA));
    }
    // Set before the second session is opened, so that its handshake can trust the server.
    QxSetInternetCaFile(server.CaFile().c_str());
    auto r = Open(server, "/s", true);
    ASSERT_TRUE(r.file->SendRequest());
    EXPECT_EQ(ReadAll(*r.file), "over tls");
}

TEST_F(Internet, RedirectsDropAuthorizationAcrossHostsAndNeverLeaveHttps)
{
    LoopbackHttpServer target;
    CannedAnswer end;
    end.body = "arrived";
    target.Answer("/end", end);
    LoopbackHttpServer first;
    CannedAnswer move;
    move.status = 302;
    move.reason = "Found";
    // An absolute address on the other server, so following it leaves the origin that the
    // Authorization header was meant for.
    move.headers = {"Location: " + target.Origin() + "/end"};
    first.Answer("/start", move);
    auto r = Open(first, "/start");
    r.file->AddRequestHeaders("Authorization: Basic dXNlcjpwYXNz\r\n");
    ASSERT_TRUE(r.file->SendRequest());
    EXPECT_EQ(ReadAll(*r.file), "arrived");
    // The first server must receive the header, otherwise its absence at the target would prove
    // nothing.
    EXPECT_EQ(first.Requests()[0].Header("Authorization"), "Basic dXNlcjpwYXNz");
    ASSERT_EQ(target.RequestCount(), 1u);
    EXPECT_FALSE(target.Requests()[0].HasHeader("Authorization"));

    LoopbackHttpServer secure(true);
    QxSetInternetCaFile(secure.CaFile().c_str());
    // The same answer served over TLS now leads from https to http, which must be refused.
    secure.Answer("/down", move);
    auto s = Open(secure, "/down", true);
    EXPECT_EQ(ErrorOf([&] { s.file->SendRequest(); }),
              static_cast<DWORD>(ERROR_INTERNET_HTTPS_TO_HTTP_ON_REDIR));
    // Still the one request from the first part: the redirect was refused before anything was sent
    // to the target.
    EXPECT_EQ(target.RequestCount(), 1u);

    CannedAnswer loop = move;
    // Points to itself, so following it would never end.
    loop.headers = {"Location: /loop"};
    first.Answer("/loop", loop);
    auto l = Open(first, "/loop");
    EXPECT_EQ(ErrorOf([&] { l.file->SendRequest(); }), static_cast<DWORD>(ERROR_HTTP_REDIRECT_FAILED));
    // One request for /start plus eleven for /loop: the original and ten followed redirects. The
    // eleventh answer, again a redirect, ends in the error.
    EXPECT_EQ(first.RequestCount(), 1u + 11u);
}

TEST_F(Internet, NamedProxyReceivesTheWholeUrl)
{
    LoopbackHttpServer proxy;
    CannedAnswer a;
    a.body = "via proxy";
    // The answer is registered under the absolute URL because a proxy is sent that in the request
    // line, not just the path.
    proxy.Answer("http://quotes.invalid/q?s=A", a);
    const std::string name = "127.0.0.1:" + std::to_string(proxy.Port());
    CInternetSession session("Agent", 1, INTERNET_OPEN_TYPE_PROXY, name.c_str());
    // Names under .invalid never resolve, so success shows that the client left the host name to
    // the proxy.
    std::unique_ptr<CHttpConnection> c(session.GetHttpConnection("quotes.invalid"));
    std::unique_ptr<CHttpFile> f(c->OpenRequest("GET", "q?s=A"));
    ASSERT_TRUE(f->SendRequest());
    EXPECT_EQ(ReadAll(*f), "via proxy");
    EXPECT_EQ(proxy.RequestCount(), 1u);
}

TEST_F(Internet, CredentialsDialogIsCancelledWithoutAHook)
{
    LoopbackHttpServer server;
    // The request is never sent; the dialog function only needs a file object to work on.
    auto r = Open(server, "/");
    EXPECT_EQ(InternetErrorDlg(nullptr, *r.file, ERROR_INTERNET_INCORRECT_PASSWORD,
                               FLAGS_ERROR_UI_FLAGS_GENERATE_DATA),
              static_cast<DWORD>(ERROR_CANCELLED));
    int asked = 0;
    // The hook's return value must come back unchanged as the dialog's result.
    QxSetCredentialsDialogHook([&](CHttpFile&, DWORD, DWORD) {
        ++asked;
        return static_cast<DWORD>(ERROR_INTERNET_FORCE_RETRY);
    });
    EXPECT_EQ(InternetErrorDlg(nullptr, *r.file, ERROR_INTERNET_INCORRECT_PASSWORD, 0),
              static_cast<DWORD>(ERROR_INTERNET_FORCE_RETRY));
    // The hook refers to the local variable asked, so it must be removed before the test returns.
    QxSetCredentialsDialogHook(nullptr);
    EXPECT_EQ(asked, 1);
}

TEST_F(Internet, FtpFindsAndFetchesFilesInActiveMode)
{
    qxtest::LoopbackFtpServer ftp;
    ASSERT_NE(ftp.Port(), 0u);
    // The length is given because a plain C string would stop at the embedded zero after 10 bytes.
    // 10 for the address line, 1 zero, 6 letters, 1 byte 0xFF and the literal's own terminator
    // make 19.
    ftp.AddFile("servers.txt", std::string("10.0.0.1\r\n\0binary\xff", 19));
    CInternetSession session(nullptr, 1, INTERNET_OPEN_TYPE_DIRECT);
    // A refused login throws from GetFtpConnection itself; the delete only matters if it
    // unexpectedly succeeds.
    EXPECT_EQ(ErrorOf([&] {
                  delete session.GetFtpConnection("127.0.0.1", "user", "wrong",
                                                  static_cast<INTERNET_PORT>(ftp.Port()));
              }),
              static_cast<DWORD>(ERROR_INTERNET_LOGIN_FAILURE));
    std::unique_ptr<CFtpConnection> c(
        session.GetFtpConnection("127.0.0.1", "user", "pass", static_cast<INTERNET_PORT>(ftp.Port())));
    ASSERT_TRUE(c);
    EXPECT_FALSE(c->IsPassive());
    CFtpFileFind find(c.get());
    ASSERT_TRUE(find.FindFile("servers.txt", INTERNET_FLAG_RELOAD));
    EXPECT_EQ(find.GetFileName(), "servers.txt");
    EXPECT_EQ(find.GetLength(), 19u);
    // A missing file is answered with FALSE, not an exception. The server's reply to it, 550, is
    // then read through InternetGetLastResponseInfo, so no other FTP call may come in between.
    EXPECT_FALSE(find.FindFile("missing.txt", INTERNET_FLAG_RELOAD));
    DWORD code = 0;
    char reply[256];
    DWORD length = sizeof reply;
    ASSERT_TRUE(InternetGetLastResponseInfo(&code, reply, &length));
    EXPECT_EQ(code, 550u);

    const std::string local = ftp.Root() + "/copy.bin";
    ASSERT_TRUE(c->GetFile("servers.txt", local.c_str(), FALSE));
    std::ifstream in(local, std::ios::binary);
    std::ostringstream got;
    got << in.rdbuf();
    // Comparing all 19 bytes shows that the line ending, the zero and 0xFF come through the
    // transfer unchanged.
    EXPECT_EQ(got.str(), std::string("10.0.0.1\r\n\0binary\xff", 19));
    // The last argument now asks to fail if the local file exists, and the copy made above does.
    EXPECT_FALSE(c->GetFile("servers.txt", local.c_str(), TRUE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
    EXPECT_FALSE(c->GetFile("missing.txt", (ftp.Root() + "/none").c_str(), FALSE));
    // A failed download must not leave an empty local file behind.
    std::ifstream none(ftp.Root() + "/none");
    EXPECT_FALSE(none.good());
}

} // namespace
