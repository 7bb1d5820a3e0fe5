/*
 * Runs the SMTP client against scripted loopback servers and, towards the end, a local mail server
 * that speaks TLS. The usual path is to start a server, connect, send a message, disconnect, wait
 * for the server to finish and then compare the bytes it received. A scripted server takes its
 * greeting as a list of texts and a function that maps a command to its reply, so a test can
 * refuse, stall or flood at one chosen point. Failures are checked through the return value, the
 * error text and the last-error code, which do not all change together.
 */
#include "foundation/net/SMTPConnection.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/net/tests/SmtpTestServers.h"
#include "foundation/time/tests/LocalZone.h"
#include "platform/core/Clock.h"
#include "platform/core/Process.h"
#include "platform/core/tests/HangGuard.h"
#include "platform/core/tests/ProcessTestSupport.h"
#include "platform/core/tests/TempRegistry.h"
#include "platform/module/Profile.h"

using namespace smtptest;

namespace {

constexpr int64_t kJulyAfternoon = 1784140205; // Wed 15 Jul 2026 14:30:05 in New York
// Long enough for loopback traffic, short enough that waiting for a server that sends nothing does
// not hold up the run.
constexpr DWORD kShortTimeoutMs = 300;

// Uses one recipient of each type, so a test can tell who is named in the envelope and who in the
// headers. The body has bare line feeds, a line of a single dot and a line starting with two dots,
// which exercises both line-end conversion and dot doubling.
void FillMessage(CSMTPMessage& m)
{
    m.m_From = CSMTPAddress("ZEVA", "zeva@example.org");
    m.m_sSubject = "Alert";
    m.AddRecipient(CSMTPAddress("to@example.org"));
    m.AddRecipient(CSMTPAddress("cc@example.org"), CSMTPMessage::CC);
    m.AddRecipient(CSMTPAddress("bcc@example.org"), CSMTPMessage::BCC);
    m.SetBody("Price reached\n.\n.. and more", FALSE);
}

// Members are constructed before SetUp runs, so the registry key is chosen with the temporary
// registry already in place. The fixed zone and clock make the Date line predictable to the
// second.
class SMTPConnectionTest : public ::testing::Test {
protected:
    void SetUp() override { SetRegistryKey("Quarvex Tech"); }
    TempRegistry m_registry;
    LocalZoneScope m_zone{"America/New_York"};
    QxFixedNowScope m_now{kJulyAfternoon};
};

} // namespace

TEST_F(SMTPConnectionTest, WholeExchangeOnTheWire)
{
    // The greeting arrives in two parts, the first marked as continued by "220-". The client has
    // to read on to "220 ready"; stopping early would leave that line to be taken as the reply to
    // EHLO.
    ScriptedServer server({"220-smtp.test ESMTP\r\n", "220 ready\r\n"}, Agreeable);
    CSMTPConnection smtp;
    CString error;
    ASSERT_TRUE(smtp.Connect("127.0.0.1", static_cast<int>(server.Port()), &error)) << error;
    EXPECT_FALSE(smtp.IsEncrypted());
    CSMTPMessage message;
    FillMessage(message);
    ASSERT_TRUE(smtp.SendMessage(message, &error)) << error;
    EXPECT_TRUE(smtp.Disconnect());
    server.WaitForEnd();
    // The bcc address has a RCPT command but appears in no header line. The body's last line
    // carries no line break of its own, so the CRLF before the final dot ends it.
    EXPECT_EQ(server.Received(), "EHLO " + LocalHostName() +
                                     "\r\n"
                                     "MAIL FROM:<zeva@example.org>\r\n"
                                     "RCPT TO:<to@example.org>\r\n"
                                     "RCPT TO:<cc@example.org>\r\n"
                                     "RCPT TO:<bcc@example.org>\r\n"
                                     "DATA\r\n"
                                     "From: ZEVA <zeva@example.org>\r\n"
                                     "To: to@example.org\r\n"
                                     "Cc: cc@example.org\r\n"
                                     "Subject: Alert\r\n"
                                     "Date: Wed, 15 Jul 2026 14:30:05 -0400\r\n"
                                     "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=US-ASCII\r\n"
                                     "X-Mailer: Quarvex Technologies eMailer, v1.00\r\n"
                                     "\r\n"
                                     "Price reached\r\n..\r\n... and more"
                                     "\r\n.\r\n"
                                     "QUIT\r\n");
}

TEST_F(SMTPConnectionTest, ServerWithoutEhloIsGreetedWithHelo)
{
    // The 502 answers EHLO alone; HELO goes to the agreeable replies, so the connection can still
    // succeed.
    ScriptedServer server({"220 old server\r\n"}, [](const std::string& c) {
        return c.rfind("EHLO", 0) == 0 ? std::string("502 Command not implemented\r\n") : Agreeable(c);
    });
    CSMTPConnection smtp;
    ASSERT_TRUE(smtp.Connect("127.0.0.1", static_cast<int>(server.Port())));
    smtp.Disconnect();
    server.WaitForEnd();
    // The leading CRLF in the pattern ties HELO to the start of a line that follows another
    // command.
    EXPECT_NE(server.Received().find("\r\nHELO " + LocalHostName() + "\r\n"), std::string::npos);
}

TEST_F(SMTPConnectionTest, LongRepliesAreReadWhole)
{
    // The greeting is one line of 1006 bytes. The EHLO reply is 31 lines and 1140 bytes: ten of
    // 37, twenty of 38 and a last one of 10. Neither may be cut at a line or buffer limit.
    const std::string longLine = "220 " + std::string(1000, 'g') + "\r\n";
    std::string ehlo;
    for (int i = 0; i < 30; ++i)
        ehlo += "250-EXTENSION" + std::to_string(i) + " " + std::string(20, 'x') + "\r\n";
    ehlo += "250 LAST\r\n";
    ScriptedServer server(
        {longLine}, [&](const std::string& c) { return c.rfind("EHLO", 0) == 0 ? ehlo : Agreeable(c); });
    CSMTPConnection smtp;
    ASSERT_TRUE(smtp.Connect("127.0.0.1", static_cast<int>(server.Port())));
    // The stored reply keeps its inner line breaks but drops the final CRLF, which is added back
    // for the comparison.
    EXPECT_EQ(smtp.GetLastReply().str() + "\r\n", ehlo);
    EXPECT_EQ(smtp.GetLastReplyCode(), 250);
}

TEST_F(SMTPConnectionTest, RefusedRecipientFailsWithBadCommand)
{
    // The responder sees a command without its CRLF, so a whole command can be compared with ==.
    // The cc recipient is the second of three, which leaves one that must not be tried.
    ScriptedServer server({"220 ready\r\n"}, [](const std::string& c) {
        return c == "RCPT TO:<cc@example.org>" ? std::string("550 No such user\r\n") : Agreeable(c);
    });
    CSMTPConnection smtp;
    ASSERT_TRUE(smtp.Connect("127.0.0.1", static_cast<int>(server.Port())));
    CSMTPMessage message;
    FillMessage(message);
    // A marker text: a refused recipient is reported through the last-error code, 22, and the
    // caller's string stays as it was.
    CString error = "untouched";
    SetLastError(0);
    EXPECT_FALSE(smtp.SendMessage(message, &error));
    EXPECT_EQ(GetLastError(), 22u);
    EXPECT_EQ(error, "untouched");
    smtp.Disconnect();
    server.WaitForEnd();
    EXPECT_EQ(server.Received().find("bcc@example.org"), std::string::npos); // stopped at the refusal
    EXPECT_EQ(server.Received().find("DATA"), std::string::npos);
}

TEST_F(SMTPConnectionTest, SilentServerTimesOutAndIsStillSentQuit)
{
    // No greeting and an empty answer to each command: the server accepts the connection and then
    // says nothing, so Connect can end only through its time-out.
    ScriptedServer server({}, [](const std::string&) { return std::string(); });
    CSMTPConnection smtp;
    smtp.SetReplyTimeout(kShortTimeoutMs);
    CString error;
    // Clears any code left by earlier calls, so the value checked below comes from Connect.
    SetLastError(0);
    EXPECT_FALSE(smtp.Connect("127.0.0.1", static_cast<int>(server.Port()), &error));
    EXPECT_EQ(error, "An unexpected SMTP login response was received\n");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(WSAETIMEDOUT));
    server.WaitForEnd();
    EXPECT_EQ(server.Received(), "QUIT\r\n");

    // The failed Connect has already sent QUIT and given up its socket, so reading returns -1 at
    // once instead of a reply code.
    CString readError;
    EXPECT_EQ(smtp.ReadResponse(250, &readError), -1); // no socket left
}

TEST_F(SMTPConnectionTest, ReplyErrorsAndUnexpectedCodes)
{
    // Refusing MAIL takes a different path from refusing a recipient: the last-error code is 22 in
    // both cases, but here the error text is filled in too. The server's own words remain
    // available from GetLastReply.
    ScriptedServer server({"220 ready\r\n"}, [](const std::string& c) {
        if (c.rfind("MAIL", 0) == 0) return std::string("451 Try later\r\n");
        return Agreeable(c);
    });
    CSMTPConnection smtp;
    ASSERT_TRUE(smtp.Connect("127.0.0.1", static_cast<int>(server.Port())));
    CSMTPMessage message;
    FillMessage(message);
    CString error;
    EXPECT_FALSE(smtp.SendMessage(message, &error));
    EXPECT_EQ(error, "Encountered unknown error in read response");
    EXPECT_EQ(GetLastError(), 22u);
    EXPECT_EQ(smtp.GetLastReply(), "451 Try later");
}

TEST_F(SMTPConnectionTest, EndlessContinuationLinesStopAtTheReplyCap)
{
    // Far more continuation lines than any server sends, and an end that must not be waited for.
    std::string flood;
    // Sixteen times the cap, followed by a valid last line. A client that read everything would
    // find "220 ready" and connect, so the failure shows that reading stopped at the cap.
    while (flood.size() < 16 * CSMTPConnection::kMaxReplyBytes)
        flood += "220-still greeting you\r\n";
    ScriptedServer server({flood, "220 ready\r\n"}, Agreeable);
    CSMTPConnection smtp;
    CString error;
    SetLastError(0);
    EXPECT_FALSE(smtp.Connect("127.0.0.1", static_cast<int>(server.Port()), &error));
    EXPECT_EQ(error, "An unexpected SMTP login response was received\n");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(WSAEMSGSIZE));
    // The part of the reply that was kept obeys the cap as well, not just the decision to stop.
    EXPECT_LE(static_cast<size_t>(smtp.GetLastReply().GetLength()), CSMTPConnection::kMaxReplyBytes);
}

// The reply time-out bounds the whole reply: a server that keeps a reply going with one line per
// look at the clock is cut off when the time is up, not kept waiting for as long as it sends.
TEST_F(SMTPConnectionTest, TheTimeOutCoversTheWholeReply)
{
    // At one second per look at the clock, 50 lines would take 50 seconds against a limit of 5.
    // The gap leaves room for the client to read the clock more than once per line without
    // changing the outcome.
    constexpr int kLines = 50;
    CSocket listener;
    // Port 0 lets the system pick a free port, which GetSockName then reports.
    ASSERT_TRUE(listener.Create(0, SOCK_STREAM, "127.0.0.1"));
    ASSERT_TRUE(listener.Listen());
    CString address;
    UINT port = 0;
    listener.GetSockName(address, port);
    CSocket peer;
    // Accept blocks until the client dials, and Connect runs on the test's own thread, so
    // accepting needs a second one.
    std::thread accepting([&] { EXPECT_TRUE(listener.Accept(peer)); });

    CSMTPConnection smtp;
    int64_t nowMs = 0;
    int sent = 0;
    smtp.SetReplyTimeout(5000);
    // The client's clock drives the server here: each look sends one more line and moves the time
    // on by a second. No real waiting is involved, and there is a fresh line to read after each
    // look, so a time-out that restarted with each line would not expire.
    smtp.SetReplyClock([&] {
        // Waits for the accept to finish before peer is used, since the other thread fills it.
        // Later looks find the thread already joined.
        if (accepting.joinable()) accepting.join();
        // Looks 1 to 50 send a continuation line, look 51 sends the line that ends the reply, and
        // later ones send nothing.
        const std::string line = sent < kLines ? "220-one more line\r\n" : "220 ready\r\n";
        if (sent <= kLines) peer.Send(line.data(), static_cast<int>(line.size()));
        ++sent;
        nowMs += 1000;
        return nowMs;
    });
    CString error;
    SetLastError(0);
    EXPECT_FALSE(smtp.Connect("127.0.0.1", static_cast<int>(port), &error));
    EXPECT_EQ(error, "An unexpected SMTP login response was received\n");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(WSAETIMEDOUT));
    EXPECT_LT(sent, kLines); // cut off long before the server ended the reply
    // Covers a Connect that ended without looking at the clock: destroying a thread that is still
    // joinable would terminate the program.
    if (accepting.joinable()) accepting.join();
}

// Descriptors above FD_SETSIZE are as good as any other.
TEST_F(SMTPConnectionTest, ReplyOnAHighDescriptor)
{
    ScriptedServer server({"220 ready\r\n"}, Agreeable);
    std::vector<int> fillers;
    const int base = open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(base, 0);
    // Each duplicate takes the lowest free number, so the loop fills the table without gaps until
    // it passes FD_SETSIZE, and the client's socket has to land above that. If the process may not
    // open so many, fcntl returns -1 and the loop ends early.
    for (int fd = base; fd >= 0 && fd <= FD_SETSIZE + 8; fd = fcntl(base, F_DUPFD_CLOEXEC, 0))
        fillers.push_back(fd);
    // Without this check a low descriptor limit would let the test pass on an ordinary socket
    // number.
    ASSERT_GT(fillers.back(), FD_SETSIZE);
    CSMTPConnection smtp;
    CString error;
    EXPECT_TRUE(smtp.Connect("127.0.0.1", static_cast<int>(server.Port()), &error)) << error;
    EXPECT_EQ(smtp.GetLastReplyCode(), 250);
    for (int fd : fillers)
        close(fd);
    smtp.Disconnect();
    server.WaitForEnd();
}

TEST_F(SMTPConnectionTest, LineBreaksInHeaderFieldsAreRefusedBeforeMailFrom)
{
    ScriptedServer server({"220 ready\r\n"}, Agreeable);
    CSMTPConnection smtp;
    ASSERT_TRUE(smtp.Connect("127.0.0.1", static_cast<int>(server.Port())));
    CSMTPMessage message;
    FillMessage(message);
    // Written out as it stands, this subject would add a Bcc line to the headers. The message is
    // refused before the mail transaction starts, so the server sees no MAIL FROM.
    message.m_sSubject = "Hi\r\nBcc: someone@example.org";
    SetLastError(0);
    EXPECT_FALSE(smtp.SendMessage(message));
    EXPECT_EQ(GetLastError(), 22u);
    smtp.Disconnect();
    server.WaitForEnd();
    EXPECT_EQ(server.Received().find("MAIL FROM"), std::string::npos);
}

TEST_F(SMTPConnectionTest, MessageWithoutRecipientsStopsAfterMailFrom)
{
    ScriptedServer server({"220 ready\r\n"}, Agreeable);
    CSMTPConnection smtp;
    ASSERT_TRUE(smtp.Connect("127.0.0.1", static_cast<int>(server.Port())));
    CSMTPMessage message;
    message.m_From = CSMTPAddress("zeva@example.org");
    // As with a refused recipient, the failure leaves the error text alone.
    CString error = "untouched";
    EXPECT_FALSE(smtp.SendMessage(message, &error));
    EXPECT_EQ(error, "untouched");
    smtp.Disconnect();
    server.WaitForEnd();
    // Cuts off the first line, the EHLO with the machine's host name, and compares the rest
    // exactly. No DATA follows, since there is nobody to deliver to.
    EXPECT_EQ(server.Received().substr(server.Received().find('\n') + 1),
              "MAIL FROM:<zeva@example.org>\r\nQUIT\r\n");
}

TEST_F(SMTPConnectionTest, AuthenticationNeedsEncryptionUnlessAllowed)
{
    // Plays the server side of AUTH LOGIN: one 334 prompt for the user name, one for the password,
    // then 235 or 535 depending on the encoded password. The EHLO reply offers AUTH but no
    // STARTTLS, so the session stays unencrypted.
    const auto responder = [](const std::string& c) -> std::string {
        if (c.rfind("EHLO", 0) == 0) return "250-smtp.test\r\n250 AUTH LOGIN\r\n";
        if (c == "AUTH LOGIN") return "334 VXNlcm5hbWU6\r\n";
        if (c == "dXNlcg==") return "334 UGFzc3dvcmQ6\r\n";
        if (c == "c2VjcmV0") return "235 2.7.0 Authentication successful\r\n";
        if (c.rfind("d3Jvbmc", 0) == 0 || c == "YmFk")
            return "535 5.7.8 Authentication credentials invalid\r\n";
        return Agreeable(c);
    };
    {
        ScriptedServer server({"220 ready\r\n"}, responder);
        CSMTPConnection smtp;
        smtp.m_bAuthenticate = TRUE;
        smtp.m_sUserName = "user";
        smtp.m_sPassword = "secret";
        CString error;
        EXPECT_FALSE(smtp.Connect("127.0.0.1", static_cast<int>(server.Port()), &error));
        EXPECT_EQ(error, "Authentication failed from\nThe server offers no encrypted connection");
        smtp.Disconnect();
        server.WaitForEnd();
        // The refusal has to come before the login starts: neither the AUTH command nor the
        // encoded password may have gone over the plain connection.
        EXPECT_EQ(server.Received().find("AUTH"), std::string::npos);
        EXPECT_EQ(server.Received().find("c2VjcmV0"), std::string::npos);
    }
    // The setting stays in force for the rest of the test, so the cases below do reach the login
    // exchange.
    ASSERT_TRUE(WriteProfileInt("Settings", "SMTPAllowPlainAuth", 1));
    const struct {
        const char* password;
        BOOL ok;
        const char* error;
    } cases[] = {{"secret", TRUE, ""},
                 {"bad", FALSE, "Authentication failed from\n535 5.7.8 Authentication credentials invalid"}};
    for (const auto& c : cases) {
        ScriptedServer server({"220 ready\r\n"}, responder);
        CSMTPConnection smtp;
        smtp.m_bAuthenticate = TRUE;
        smtp.m_sUserName = "user";
        smtp.m_sPassword = c.password;
        CString error;
        EXPECT_EQ(smtp.Connect("127.0.0.1", static_cast<int>(server.Port()), &error), c.ok) << c.password;
        // Success leaves the error empty; a refusal puts the server's reply, without its CRLF,
        // after the fixed first line.
        EXPECT_EQ(error, c.error);
    }
    // Authentication is switched on without a user name. The second line of the error is then the
    // client's own text and not a server reply.
    ScriptedServer server({"220 ready\r\n"}, responder);
    CSMTPConnection smtp;
    smtp.m_bAuthenticate = TRUE;
    CString error;
    EXPECT_FALSE(smtp.Connect("127.0.0.1", static_cast<int>(server.Port()), &error));
    EXPECT_EQ(error, "Authentication failed from\nUsername not specified");
}

TEST_F(SMTPConnectionTest, RefusedConnectionAndAccountChecks)
{
    // Finds a port that will refuse: binding with port 0 gets a free one, getsockname reads its
    // number, and closing releases it.
    SOCKET probe = socket(AF_INET, SOCK_STREAM, 0);
    SOCKADDR_IN a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(probe, reinterpret_cast<SOCKADDR*>(&a), sizeof a), 0);
    socklen_t len = sizeof a;
    getsockname(probe, reinterpret_cast<SOCKADDR*>(&a), &len);
    const int port = ntohs(a.sin_port);
    closesocket(probe); // nothing listens there now

    CSMTPConnection smtp;
    CString error;
    EXPECT_FALSE(smtp.Connect("127.0.0.1", port, &error));
    CString expected;
    // 10061 is WSAECONNREFUSED, the Winsock number, whatever the platform's own error code may be.
    expected.Format(
        "Could not connect to the SMTP server 127.0.0.1 on port %d\n\tGetLastError returns: 10061\n", port);
    EXPECT_EQ(error, expected);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(WSAECONNREFUSED));
    EXPECT_FALSE(smtp.Disconnect()); // not connected: nothing is sent

    // No TCP port: refused before anything is sent, with the port as given.
    for (const int outside : {0, -25, 65536, 99999999}) {
        // Narrowed to 16 bits, -25 would become 65511 and 99999999 would become 57599, both valid
        // ports. The range check therefore has to come before any such conversion, and the message
        // shows the number as it was passed.
        EXPECT_FALSE(smtp.Connect("127.0.0.1", outside, &error));
        expected.Format(
            "Could not connect to the SMTP server 127.0.0.1 on port %d\n\tGetLastError returns: 10022\n",
            outside);
        EXPECT_EQ(error, expected);
    }

    // A null account and one left at its defaults are both turned down with a plain FALSE.
    TEmailSettings account;
    EXPECT_FALSE(smtp.ConnectWithAccount(nullptr));
    EXPECT_FALSE(smtp.ConnectWithAccount(&account));
}

// ---- against a real mail server -----------------------------------------------------------------

TEST_F(SMTPConnectionTest, StartTlsThenAuthenticateAndDeliver)
{
    // The certificate the server presents also serves as the client's CA file, which is what lets
    // verification succeed for a certificate made on the spot.
    qxtest::TempDir certs;
    ASSERT_TRUE(MakeCertificate(certs.Path()));
    LocalMailServer server(
        {"--tls", CString(certs / "cert.pem"), CString(certs / "key.pem"), "--user", "zeva", "pa55"});
    ASSERT_GT(server.Port(), 0);

    CSMTPConnection smtp;
    smtp.SetCAFile(CString(certs / "cert.pem"));
    TEmailSettings account;
    account.EmailSMTPServer = "127.0.0.1";
    account.EmailSMTPPort = server.Port();
    account.SMTPRequiresAuth = TRUE;
    account.SMTPUserName = "zeva";
    account.SMTPPassword = "pa55";
    CString error;
    ASSERT_TRUE(smtp.ConnectWithAccount(&account, &error)) << error;
    EXPECT_TRUE(smtp.IsEncrypted());
    CSMTPMessage message;
    FillMessage(message);
    CSMTPAttachment attachment;
    // Three bytes of 0x7f encode in base64 as f39/, so the attachment's content is easy to
    // recognise in the delivered text below.
    const std::string bytes(200, '\x7f');
    attachment.SetContent(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()));
    attachment.m_sTitle = attachment.m_sFileName = "data.bin";
    message.AddAttachment(&attachment);
    ASSERT_TRUE(smtp.SendMessage(message, &error)) << error;
    EXPECT_TRUE(smtp.Disconnect());

    const std::string delivered = server.Message(1);
    EXPECT_EQ(delivered.rfind("From: ZEVA <zeva@example.org>\r\n", 0), 0u) << delivered;
    // The doubled dots are gone again: the receiving server strips them, so the lines read "." and
    // ".. and more" as in FillMessage.
    EXPECT_NE(delivered.find("\r\n\r\nPrice reached\r\n.\r\n.. and more\r\n\r\n--#BOUNDARY#\r\n"),
              std::string::npos)
        << delivered;
    EXPECT_NE(delivered.find("filename=data.bin\r\n\r\nf39/f39/"), std::string::npos);
    // The closing boundary with its line breaks is 2 + 14 + 2 = 18 characters, and nothing may
    // follow it.
    EXPECT_EQ(delivered.substr(delivered.size() - 18), "\r\n--#BOUNDARY#--\r\n");

    // Reuses the account with a changed password on a new connection object.
    account.SMTPPassword = "wrong"; // refused by the server, over TLS
    CSMTPConnection second;
    second.SetCAFile(CString(certs / "cert.pem"));
    EXPECT_FALSE(second.ConnectWithAccount(&account, &error));
    // The fixed first line is 27 characters with its line feed. What follows is the server's
    // wording and is not compared.
    EXPECT_EQ(error.Left(27), "Authentication failed from\n");
}

TEST_F(SMTPConnectionTest, UntrustedCertificateFailsTheConnection)
{
    // Two unrelated certificates: the server presents one while the client is told to trust the
    // other.
    qxtest::TempDir certs, other;
    ASSERT_TRUE(MakeCertificate(certs.Path()));
    ASSERT_TRUE(MakeCertificate(other.Path()));
    LocalMailServer server({"--tls", CString(certs / "cert.pem"), CString(certs / "key.pem")});
    ASSERT_GT(server.Port(), 0);
    CSMTPConnection smtp;
    smtp.SetCAFile(CString(other / "cert.pem"));
    CString error;
    EXPECT_FALSE(smtp.Connect("127.0.0.1", server.Port(), &error));
    // A result of 0 means that the text starts with this sentence; details may follow. A failed
    // verification ends the connection instead of carrying on unencrypted.
    EXPECT_EQ(error.Find("The server's certificate was refused"), 0) << error;
    EXPECT_FALSE(smtp.IsEncrypted());
}
