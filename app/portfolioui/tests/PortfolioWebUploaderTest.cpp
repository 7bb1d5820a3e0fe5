/*
 * Tests the upload of the exported portfolio page against a TLS server on the loopback address.
 * The fixture writes the page to PVBuf.dat, the uploader stamps, compresses and sends it in a
 * six-step exchange, and RunService reads the steps and answers them from a ServiceScript. An
 * accepted page is remembered unstamped in PVSent.dat and compared with the next one, so uploads
 * that share a folder depend on what was accepted before. Further tests call the stamping and
 * protocol functions directly, and the last one runs the whole path from the view's timer.
 */
#include "app/portfolioui/PortfolioWebUploader.h"

#include "app/portfolioui/PortfoliosView.h"
#include "app/portfolioui/tests/PortfolioViewTestKit.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/base/LZRW1Codec.h"
#include "foundation/base/Scrambler.h"
#include "foundation/net/ServiceHosts.h"
#include "foundation/system/DebugTracer.h"
#include "foundation/time/TimeEx.h"
#include "platform/core/MemFile.h"
#include "platform/core/Messages.h"
#include "platform/core/Registry.h"
#include "platform/core/tests/FileTestSupport.h"
#include "platform/core/tests/TempRegistry.h"
#include "platform/gui/DC.h"
#include "platform/module/Profile.h"
#include "platform/net/tests/LoopbackTlsServer.h"

namespace {

using portfolioweb::kCheckNumber;

constexpr char kUser[] = "ann";
// The byte counts below rest on its nine characters: the length byte 0x09 and the 10 bytes the
// password takes in the exchange.
constexpr char kPassword[] = "Secr3t-Pw";
// The page the export job writes, with the markers the uploader stamps.
constexpr char kPage[] =
    "<html><h1>[DATE]</h1><table width=\"100%\"><tr><td>ABC</td><td>12.5</td></tr>"
    "<tr><td>ABD</td><td>12.5</td></tr><tr><td>ABE</td><td>12.5</td></tr></table></html>";

std::string Bytes(std::initializer_list<int> bytes)
{
    std::string s;
    for (int b : bytes)
        s += static_cast<char>(b);
    return s;
}

// Copies the bytes instead of casting the pointer because the offset may be unaligned; the packed
// length of the exchange lies at 38. The string must hold four bytes from the offset on.
int32_t IntAt(const std::string& s, size_t at)
{
    int32_t v = 0;
    std::memcpy(&v, s.data() + at, 4);
    return v;
}

// The service's side: reads each step's values and answers from the script; an answer other
// than the expected one ends the exchange, as the service would.
struct ServiceScript {
    // The index is the step: 3 answers the login, 4 the two lengths, 5 the page itself.
    int Answers[6] = {1, kCheckNumber, 1, 1, 1, 1};
    // Called once the login has arrived, before its answer (a test may hold the upload there).
    std::function<void()> AfterLogin;
};

// Reads a text as an archive writes a short CString: a length byte, then the characters. 0xFF
// announces a longer count that follows, which is not supported here, so the read fails.
bool ReadText(qxtest::LoopbackStream& s)
{
    unsigned char length = 0;
    if (!s.ReadExact(&length, 1)) return false;
    std::string text(length, '\0');
    return length < 0xFF && s.ReadExact(text.data(), length);
}

// Step 0 reads eight bytes, 1 the four-byte check number, 2 eight more, 3 the installation with
// user and password, 4 the packed and plain lengths, and 5 as many bytes as the packed length
// said. A stream that ends early stops the service without an answer.
void RunService(qxtest::LoopbackStream& s, const ServiceScript& script)
{
    const int expected[6] = {1, kCheckNumber, 1, 1, 1, 1};
    char buffer[8];
    int32_t lengths[2] = {};
    for (int step = 0; step < 6; ++step) {
        bool ok = true;
        switch (step) {
        case 0:
        case 2: ok = s.ReadExact(buffer, 8); break;
        case 1: ok = s.ReadExact(buffer, 4); break;
        case 3: ok = s.ReadExact(buffer, 4) && ReadText(s) && ReadText(s); break;
        case 4: ok = s.ReadExact(lengths, 8); break;
        default: {
            // A negative length would become a huge size_t, so it is read as 0.
            std::string data(static_cast<size_t>(std::max(lengths[0], 0)), '\0');
            ok = s.ReadExact(data.data(), data.size());
        }
        }
        if (!ok) return;
        if (step == 3 && script.AfterLogin) script.AfterLogin();
        const int32_t answer = script.Answers[step];
        // The answer is written before it is judged, so the uploader receives the wrong value and
        // not just a closed connection.
        if (!s.Write(&answer, 4) || answer != expected[step]) return;
    }
}

class PortfolioWebUploaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetRegistryKey("Quarvex Tech");
        SetServiceHost("https://localhost");
        m_now = CTime(2026, 12, 18, 9, 5, 0);
    }
    // Runs before the fixture's members are destroyed, m_folder among them; a test may have
    // pointed the tracer at a file in that folder.
    void TearDown() override { ResetDebugTracer(); }

    static void SetServiceHost(const std::string& host)
    {
        ASSERT_EQ(RegSetKeyValue(HKEY_CURRENT_USER, QX_SERVICE_HOSTS_KEY,
                                 GetServiceHostName(HOST_WEB_PORTFOLIO), REG_SZ, host.c_str(),
                                 static_cast<DWORD>(host.size() + 1)),
                  ERROR_SUCCESS);
    }

    std::unique_ptr<qxtest::LoopbackTlsServer> StartService(qxtest::TlsServerOptions options = {})
    {
        // The script is read through this while a connection is served, so m_script may change
        // only when no exchange is running, and the server has to be gone before the fixture is.
        return std::make_unique<qxtest::LoopbackTlsServer>(
            [this](qxtest::LoopbackStream& s) { RunService(s, m_script); }, std::move(options));
    }

    // An uploader of the folder that connects to the server and trusts its authority.
    std::unique_ptr<CPortfolioWebUploader> MakeUploader(const qxtest::LoopbackTlsServer& server)
    {
        // The lookup replaces only the address to connect to; the certificate is still checked
        // against the service's host, localhost. Account and clock are read through this when they
        // are called, so a test can change m_now between two uploads.
        auto u = std::make_unique<CPortfolioWebUploader>(m_folder.Path().c_str());
        const UINT port = server.Port();
        u->SetAddressLookup([port](const TProxySettings*, CString& host, UINT& p) {
            host = "127.0.0.1";
            p = port;
            return TRUE;
        });
        u->SetAccount([this](const std::function<void(const CString&, const CString&)>& use) {
            use(m_user.c_str(), m_password.c_str());
        });
        u->SetClock([this] { return m_now; });
        u->SetCAFile(server.CaFile().c_str());
        // Picks up the page remembered in the folder, which makes a new uploader over the same
        // folder behave like a restarted program.
        u->LoadLastPage();
        return u;
    }

    void WritePage(const std::string& page) { qxtest::WriteBytes(m_folder / "PVBuf.dat", page); }

    static std::string Stamped(std::string page, CTime now)
    {
        CString text(page.c_str());
        // Width 0 is below the 980 from which the width is stamped, so the table keeps its 100%
        // and only the date marker changes.
        CPortfolioWebUploader::StampPage(text, now, 0);
        return text.str();
    }

    TempRegistry m_registry;
    qxtest::TempFolder m_folder;
    ServiceScript m_script;
    std::string m_user = kUser;
    std::string m_password = kPassword;
    CTime m_now;
};

} // namespace

TEST_F(PortfolioWebUploaderTest, TheExchangeInsideTlsIsTheGoldenByteStream)
{
    auto server = StartService();
    auto uploader = MakeUploader(*server);
    WritePage(kPage);
    uploader->Upload(3, "short", nullptr);
    ASSERT_EQ(uploader->GetLastStatus(), 1) << uploader->GetLastMessage().str();
    EXPECT_TRUE(uploader->GetLastMessage().IsEmpty());

    const auto received = server->Received();
    ASSERT_EQ(received.size(), 1u);
    const std::string& s = received[0];
    // 8 + 4 + 8 + 4 + 4 + 10 = 38 bytes, numbers with the low byte first. A text is a length byte
    // and the scrambled characters, so the three letters of the user take 4 bytes.
    const std::string head = Bytes({0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x8F, 0xC0, // -1000.0
                                    0x31, 0x41, 0x56, 0x5A,                         // the check number
                                    0xAE, 0x47, 0xE1, 0x7A, 0x14, 0xAE, 0x0D, 0x40, // 3.71
                                    0x03, 0x00, 0x00, 0x00,                         // installation 3
                                    0x03, 0xC2, 0xDC, 0xDC,                         // "ann" scrambled
                                    0x09, 0xA6, 0xCA, 0xC6, 0xE4, 0x66, 0xE8, 0x5A, 0xA0, 0xEE}); // password
    ASSERT_GE(s.size(), head.size() + 8);
    EXPECT_EQ(s.substr(0, head.size()), head);
    const int32_t packed = IntAt(s, head.size());
    const int32_t plain = IntAt(s, head.size() + 4);
    const std::string expectedPage = Stamped(kPage, m_now);
    EXPECT_EQ(plain, static_cast<int32_t>(expectedPage.size()));
    ASSERT_EQ(s.size(), head.size() + 8 + static_cast<size_t>(packed)) << "nothing after the page";

    std::vector<BYTE> page(static_cast<size_t>(plain) + 16);
    // Goes in as the room available and comes back as the expanded size, which the comparison
    // below relies on.
    UINT length = static_cast<UINT>(page.size());
    ASSERT_EQ(s[head.size() + 8], 0) << "a compressed block";
    ASSERT_TRUE(CLZRW1Codec::ExpandBuffer(reinterpret_cast<const BYTE*>(s.data() + head.size() + 8),
                                          static_cast<UINT>(packed), page.data(), length));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(page.data()), length), expectedPage);
    EXPECT_NE(expectedPage.find("Portfolio Details on " + FormatDate(m_now, 0).str() + " @ 9:05"),
              std::string::npos);
    // Accepted: remembered beside the buffer, as the page before stamping.
    EXPECT_EQ(qxtest::ReadBytes(m_folder / "PVSent.dat"), kPage);
}

TEST_F(PortfolioWebUploaderTest, AnAnswerOtherThanTheExpectedOneEndsTheExchange)
{
    // The refusing answer becomes the status as it is. bytesRead adds up the steps so far: a
    // refusal at step 1 comes after 8 + 4 = 12 bytes, one at step 4 after the 38 bytes up to the
    // password and the 8 of the two lengths, 46. Of these answers only the 2 at step 0 gives the
    // message about an outdated program.
    const struct {
        int step;
        int answer;
        size_t bytesRead; // what the service read before it answered
        bool outOfDate;
    } cases[] = {{0, 2, 8, true},
                 {0, 7, 8, false},
                 {1, kCheckNumber + 1, 12, false},
                 {4, 0, 8 + 4 + 8 + 4 + 4 + 10 + 8, false}};
    for (const auto& c : cases) {
        m_script = ServiceScript();
        m_script.Answers[c.step] = c.answer;
        auto server = StartService();
        auto uploader = MakeUploader(*server);
        WritePage(kPage);
        uploader->Upload(1, "", nullptr);
        EXPECT_EQ(uploader->GetLastStatus(), c.answer) << c.step;
        ASSERT_EQ(server->Received().size(), 1u);
        EXPECT_EQ(server->Received()[0].size(), c.bytesRead) << "step " << c.step << " ends it";
        EXPECT_EQ(uploader->GetLastMessage().Find("out dated") >= 0, c.outOfDate) << c.step;
        EXPECT_TRUE(uploader->GetLastPage().empty()) << "a refused page is not remembered";
        EXPECT_FALSE(qxtest::Exists(m_folder / "PVSent.dat"));
    }
}

TEST_F(PortfolioWebUploaderTest, AnUnchangedPageIsNotSentEvenWhenOnlyTheStampedDateWouldDiffer)
{
    auto server = StartService();
    auto uploader = MakeUploader(*server);
    WritePage(kPage);
    uploader->Upload(1, "", nullptr);
    ASSERT_EQ(server->Accepts(), 1u);
    // A day later the stamped page would differ while the exported one is the same. The single
    // space added below is enough to count as a change.
    m_now = CTime(2026, 12, 19, 15, 30, 0);
    uploader->Upload(1, "", nullptr);
    EXPECT_EQ(server->Accepts(), 1u) << "the comparison is made before stamping";
    WritePage(std::string(kPage) + " ");
    uploader->Upload(1, "", nullptr);
    EXPECT_EQ(server->Accepts(), 2u);
}

TEST_F(PortfolioWebUploaderTest, AFailedPageGoesOutAfterARestartAndAnAcceptedOneDoesNot)
{
    // The last step refuses, so the page has been sent in full but does not count as accepted.
    m_script.Answers[5] = 0;
    auto failing = StartService();
    WritePage(kPage);
    MakeUploader(*failing)->Upload(1, "", nullptr);
    ASSERT_EQ(failing->Accepts(), 1u);

    m_script = ServiceScript();
    auto server = StartService();
    // No page is written again: PVBuf.dat is still there from the failed attempt, and the new
    // uploader finds nothing remembered.
    auto restarted = MakeUploader(*server);
    restarted->Upload(1, "", nullptr);
    EXPECT_EQ(restarted->GetLastStatus(), 1);
    ASSERT_EQ(server->Accepts(), 1u) << "the failed page is sent after the restart";

    auto again = MakeUploader(*server);
    again->Upload(1, "", nullptr);
    EXPECT_EQ(server->Accepts(), 1u) << "the accepted page is known after the next restart";
}

TEST_F(PortfolioWebUploaderTest, InstallationIsKeptWithinOneToTen)
{
    const int cases[][2] = {{0, 1}, {-4, 1}, {1, 1}, {10, 10}, {25, 10}};
    for (const auto& c : cases) {
        auto server = StartService();
        auto uploader = MakeUploader(*server);
        // The cases share the folder and an accepted page is not sent twice, so the number at the
        // end makes the pages differ; without it only the first case would reach its server.
        WritePage(kPage + std::to_string(c[0]));
        uploader->Upload(c[0], "", nullptr);
        ASSERT_EQ(server->Received().size(), 1u) << c[0];
        // Offset 20 follows the first three values, 8 + 4 + 8 bytes.
        EXPECT_EQ(IntAt(server->Received()[0], 20), c[1]) << c[0];
    }
}

TEST_F(PortfolioWebUploaderTest, PagesTooShortOrTooLargeAreNeverSent)
{
    auto server = StartService();
    auto uploader = MakeUploader(*server);
    WritePage("abcd");
    uploader->Upload(1, "", nullptr);
    EXPECT_EQ(server->Accepts(), 0u) << "four bytes";
    // A sparse file just above the largest length the exchange can announce.
    const std::string big = m_folder / "PVBuf.dat";
    // Lengthens the file to 2 GiB without writing that much. The cast comes before the addition,
    // since INT_MAX + 1 would overflow as an int.
    ASSERT_EQ(truncate(big.c_str(), static_cast<off_t>(INT_MAX) + 1), 0);
    uploader->Upload(1, "", nullptr);
    EXPECT_EQ(server->Accepts(), 0u) << "above INT_MAX bytes";
}

TEST_F(PortfolioWebUploaderTest, NoUploadWithoutTheServiceHostOrTheWholeAccount)
{
    // Each case leaves out one of the three. None is accepted, so the page stays due and a missing
    // connection can't be put down to an unchanged page.
    const struct {
        const char* host;
        const char* user;
        const char* password;
    } cases[] = {
        {"", kUser, kPassword}, {"https://localhost", "", kPassword}, {"https://localhost", kUser, ""}};
    for (const auto& c : cases) {
        SetServiceHost(c.host);
        m_user = c.user;
        m_password = c.password;
        auto server = StartService();
        WritePage(kPage);
        MakeUploader(*server)->Upload(1, "", nullptr);
        EXPECT_EQ(server->Accepts(), 0u) << c.host << "/" << c.user << "/" << c.password;
    }
}

// Only a peer whose certificate checks out for the service's host hears anything of the exchange.
TEST_F(PortfolioWebUploaderTest, PlainUntrustedOrMisnamedPeersGetNothing)
{
    const std::string marker = Bytes({0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x8F, 0xC0});
    const struct {
        const char* what;
        qxtest::TlsServerOptions options;
    } cases[] = {
        {"plain", {false, "IP:127.0.0.1,DNS:localhost", true}},
        {"untrusted", {true, "IP:127.0.0.1,DNS:localhost", false}},
        {"another name", {true, "IP:127.0.0.1,DNS:other.example", true}},
    };
    for (const auto& c : cases) {
        auto server = std::make_unique<qxtest::LoopbackTlsServer>(
            [](qxtest::LoopbackStream& s) { s.ReadSome(); }, c.options);
        auto uploader = MakeUploader(*server);
        WritePage(kPage);
        uploader->Upload(1, "", nullptr);
        EXPECT_EQ(uploader->GetLastStatus(), 0) << c.what;
        // The connection itself was made, so the refusal comes from the check of the peer and not
        // from a server out of reach.
        EXPECT_EQ(server->Accepts(), 1u) << c.what;
        for (const std::string& r : server->Received()) {
            EXPECT_EQ(r.find(marker), std::string::npos) << c.what;
            EXPECT_EQ(r.find("SYMBOL"), std::string::npos) << c.what;
            EXPECT_TRUE(r.empty() || r[0] == 0x16) << c.what << ": a TLS handshake at most";
        }
        EXPECT_TRUE(uploader->GetLastPage().empty()) << c.what;
    }
}

TEST_F(PortfolioWebUploaderTest, TwoExportsAtOnceMakeOneUpload)
{
    std::mutex mu;
    std::condition_variable cv;
    bool inLogin = false;
    bool release = false;
    // Runs on the server's side and holds the first upload after its login until release is set.
    // mu guards both flags, and waiting on a predicate covers a notification that comes before the
    // wait.
    m_script.AfterLogin = [&] {
        std::unique_lock lk(mu);
        inLogin = true;
        cv.notify_all();
        cv.wait(lk, [&] { return release; });
    };
    auto server = StartService();
    auto uploader = MakeUploader(*server);
    WritePage(kPage);
    std::thread first([&] { uploader->Upload(1, "", nullptr); });
    {
        std::unique_lock lk(mu);
        cv.wait(lk, [&] { return inLogin; });
    }
    uploader->Upload(1, "", nullptr); // gives way to the running one
    {
        // Set only after the second call has returned: had that call waited for the first upload,
        // the test would hang.
        std::lock_guard lk(mu);
        release = true;
    }
    cv.notify_all();
    first.join();
    EXPECT_EQ(server->Accepts(), 1u);
    EXPECT_EQ(uploader->GetLastStatus(), 1);
}

TEST_F(PortfolioWebUploaderTest, ThePasswordIsInNoTraceFile)
{
    const std::string trace = m_folder / "trace.log";
    StartTracer(trace.c_str());
    m_script.Answers[3] = 5; // the service refuses the login
    {
        auto server = StartService();
        WritePage(kPage);
        MakeUploader(*server)->Upload(1, "", nullptr);
    }
    {
        // A second way to fail, before the exchange begins. The page is still due because the
        // refused login left nothing remembered.
        auto untrusted = std::make_unique<qxtest::LoopbackTlsServer>(
            [](qxtest::LoopbackStream& s) { s.ReadSome(); },
            qxtest::TlsServerOptions{true, "IP:127.0.0.1,DNS:localhost", false});
        MakeUploader(*untrusted)->Upload(1, "", nullptr);
    }
    const std::string text = qxtest::ReadBytes(trace);
    // These two show that both failures reached the trace; without them an empty file would pass
    // the checks for the password and its scrambled form.
    EXPECT_NE(text.find("Portfolio upload: status 5"), std::string::npos) << text;
    EXPECT_NE(text.find("no secure connection"), std::string::npos) << text;
    EXPECT_EQ(text.find(kPassword), std::string::npos);
    EXPECT_EQ(text.find(ScrambleString(kPassword).str()), std::string::npos);
}

TEST(PortfolioWebPageStamp, WidthWithoutADcIsEightPixelsACharacterAndStampedFrom980)
{
    // 123 times 8 is 984, which reaches 980 and replaces the 100%; 122 times 8 is 976 and leaves
    // it.
    const struct {
        int characters;
        int width;
        bool stamped;
    } cases[] = {{123, 984, true}, {122, 976, false}};
    for (const auto& c : cases) {
        const int width = CPortfolioWebUploader::MeasurePageWidth(CString('x', c.characters), nullptr);
        EXPECT_EQ(width, c.width);
        CString page = "<table width=\"100%\">";
        CPortfolioWebUploader::StampPage(page, CTime(2026, 1, 2, 3, 4, 0), width);
        EXPECT_EQ(page.Find("100%") < 0, c.stamped) << c.characters;
        if (c.stamped) {
            EXPECT_GE(page.Find(std::to_string(c.width).c_str()), 0);
        }
    }
    CString page = "100%";
    CPortfolioWebUploader::StampPage(page, CTime(2026, 1, 2, 3, 4, 0), 979);
    EXPECT_EQ(page, "100%");
    CPortfolioWebUploader::StampPage(page, CTime(2026, 1, 2, 3, 4, 0), 980);
    EXPECT_EQ(page, "980");
}

TEST(PortfolioWebPageStamp, WidthWithADcIsTwoAndAHalfTimesTheMeasuredTextPlusItsCommas)
{
    CDC screen;
    ASSERT_TRUE(screen.CreateCompatibleDC(nullptr));
    CFont font;
    font.CreateFont(10, 0, 0, 0, 400, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 2, 1, DEFAULT_QUALITY, 1,
                    "Arial");
    CFont* previous = screen.SelectObject(&font);
    const int measured = screen.GetTextExtent(CString("Symbol Name Last  Change  Volume")).cx;
    // The DC is handed over with its earlier font, so the test relies on MeasurePageWidth
    // selecting a matching font by itself.
    screen.SelectObject(previous);
    ASSERT_GT(measured, 0);
    // The heading's two commas are not in the measured text but enter through the constant, 3 * 2
    // + 3 = 9. A measured 201 would give 502.5 + 9, cut to 511.
    EXPECT_EQ(CPortfolioWebUploader::MeasurePageWidth("Symbol, Name, Last  Change  Volume", &screen),
              static_cast<int>(measured * 2.5 + 3 * 2 + 3));
}

// The exchange's own parser over archives in memory: a reply that ends early is an error message,
// never a success, even when the steps before the break were accepted (the page would be marked sent).
TEST(PortfolioWebProtocol, RepliesThatEndEarlyAreReportedNotAccepted)
{
    const BYTE data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const portfolioweb::TUploadLogin login{1, kUser, kPassword};
    const std::vector<int32_t> full = {1, kCheckNumber, 1, 1, 1, 1};
    // Counts the whole replies before the break, 0 to 6. With five of them the last one read was a
    // 1, and the status must still not be 1; only all six make a success.
    for (size_t answers = 0; answers <= full.size(); ++answers) {
        std::string replies(reinterpret_cast<const char*>(full.data()), answers * 4);
        CMemFile outFile;
        // The file works on the buffer of replies itself, which therefore has to outlive it.
        CMemFile inFile(reinterpret_cast<BYTE*>(replies.data()), static_cast<UINT>(replies.size()));
        CArchive out(&outFile, CArchive::store);
        CArchive in(&inFile, CArchive::load);
        CString message;
        const int status = portfolioweb::RunUploadProtocol(out, in, login, data, 8, 8, message);
        EXPECT_EQ(status == 1, answers == full.size()) << answers;
        EXPECT_EQ(message.IsEmpty(), answers == full.size()) << answers;
        if (answers < full.size()) {
            EXPECT_EQ(message.Find("Portfolio View Upload Encountered Error:\n"), 0);
        }
    }
}

namespace {

class PortfolioViewWebExportTest : public pvtest::ViewFixture {};

} // namespace

// Timer 59 of the view exports the list and uploads it to the local TLS service.
TEST_F(PortfolioViewWebExportTest, TimerExportsTheListAndUploadsIt)
{
    const std::string host = "https://localhost";
    ASSERT_EQ(RegSetKeyValue(HKEY_CURRENT_USER, QX_SERVICE_HOSTS_KEY, GetServiceHostName(HOST_WEB_PORTFOLIO),
                             REG_SZ, host.c_str(), static_cast<DWORD>(host.size() + 1)),
              ERROR_SUCCESS);
    // Declared before the server, whose handler refers to it, so that it is destroyed later.
    ServiceScript script;
    qxtest::LoopbackTlsServer server([&script](qxtest::LoopbackStream& s) { RunService(s, script); });
    MakeView();
    pvtest::AddInvestment(m_portfolio, 0, "IBM");
    m_view->RefreshList();
    m_view->GetViewExport().SetOnlineCheck([] { return TRUE; });
    CPortfolioWebUploader& uploader = m_view->GetWebUploader();
    const UINT port = server.Port();
    uploader.SetAddressLookup([port](const TProxySettings*, CString& h, UINT& p) {
        h = "127.0.0.1";
        p = port;
        return TRUE;
    });
    uploader.SetAccount(
        [](const std::function<void(const CString&, const CString&)>& use) { use(kUser, kPassword); });
    uploader.SetCAFile(server.CaFile().c_str());
    // The program's common data folder, as the installation makes it.
    std::filesystem::create_directories(std::filesystem::path(uploader.GetBufferFile().str()).parent_path());

    // SendMessage returns when the timer's handler is done, but the export may still be running
    // then; GetRunningExports falls to 0 at its end.
    m_view->SendMessage(WM_TIMER, CPortfolioViewExport::kWebExportTimer, 0);
    // The export reads the list through its window, so the wait serves the messages it sends.
    ASSERT_TRUE(WaitServingSentMessages([this] { return m_view->GetRunningExports() == 0; }, 5, INFINITE));
    ASSERT_EQ(server.Accepts(), 1u);
    ASSERT_EQ(server.Received().size(), 1u);
    EXPECT_EQ(uploader.GetLastStatus(), 1);
    // The remembered page is neither stamped nor compressed, so the symbol can be looked for
    // directly, and finding it shows that the upload was accepted.
    EXPECT_NE(qxtest::ReadBytes(uploader.GetSentFile().str()).find("IBM"), std::string::npos);
}
