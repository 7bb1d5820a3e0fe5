/*
 * Runs the e-mail settings page against SMTP servers on the local machine and against the registry
 * of the current user. Account() puts an account into m_progMngr and has to come before Make(),
 * which builds the page from it. A click on the test button makes the page send a mail with what
 * its fields show and report the outcome in a message box, whose text the rig collects in m_boxes.
 * Apply, or Yes to the question after a successful test, writes the fields to the registry and
 * back to m_progMngr. Clock and time zone are fixed, so the mail can be compared byte for byte.
 */
#include "servers/zevaconfig/EditEmailPagerSettings.h"

#include <gtest/gtest.h>

#include "foundation/base/Scrambler.h"
#include "foundation/net/SMTPConnection.h"
#include "foundation/net/tests/SmtpTestServers.h"
#include "foundation/time/tests/LocalZone.h"
#include "platform/core/Clock.h"
#include "platform/core/Registry.h"
#include "platform/module/Profile.h"
#include "servers/zevaconfig/ZEVAConfigResource.h"
#include "servers/zevaconfig/tests/ConfigTestRig.h"

using namespace configrig;

namespace {

constexpr int64_t kSummerAfternoon = 1784140205; // Wed 15 Jul 2026 14:30:05 in New York
// Bounds the wait for a server that never answers, so that such a case costs a fraction of a
// second.
constexpr DWORD kShortReplyTimeoutMs = 300;

constexpr const char* kPlainBody = "Plain Text Test of the Quarvex Technologies eMailer v1.00";
// Has no line break at its end; TestMail adds the one that must stand before the closing dot.
constexpr const char* kHtmlBody =
    "<HTML>\r\n<BODY>\r\n<P><B><FONT SIZE=\"5\"><FONT COLOR=\"#FF0000\">HTML</FONT> <FONT "
    "COLOR=\"#800000\">Test</FONT> of the <FONT COLOR=\"#0000FF\">Quarvex Technologies eMailer "
    "v1.00</FONT></FONT></B></P>\r\n</BODY>\r\n</HTML>";

class EmailPageTest : public ConfigTest {
protected:
    EmailPageTest() : ConfigTest({"QXButton.so", "QXCheck.so", "QXStatic.so", "QXGroup.so", "QXRadio.so"}) {}
    void SetUp() override
    {
        ConfigTest::SetUp();
        SetRegistryKey("Quarvex Tech");
        Fill("b");
    }
    void TearDown() override
    {
        // The page was given pointers to the rig's view, area, engines and settings, so it has to
        // go before the base class takes the rig down.
        m_page.reset();
        ConfigTest::TearDown();
    }
    // An account on the local server at the port.
    void Account(int port, int format = 0)
    {
        // Only these four fields are set; the others keep what TEmailSettings gives them, and the
        // expected conversation below shows no login step.
        TEmailSettings mail;
        mail.EmailName = "Pat Trader";
        mail.EmailAddress = "pat@example.org";
        mail.EmailSMTPServer = "127.0.0.1";
        mail.EmailSMTPPort = port;
        m_progMngr.SetEmailSettings(mail);
        // The format is kept apart from TEmailSettings and needs its own call: 0 sends plain text,
        // 1 sends HTML.
        m_progMngr.SetEmailFormat(format);
    }
    // May be called again within a test. The assignment constructs the new page first and then
    // destroys the previous one, both before Init runs. Init is checked with EXPECT because
    // gtest's ASSERT macros cannot be used in a function that returns a value.
    CEditEmailPagerSettings* Make()
    {
        m_page = std::make_unique<CEditEmailPagerSettings>();
        // The flag is read when a connection is prepared, not when the page is made, so a test may
        // set it at any time before it sends.
        m_page->m_PrepareConnection = [this](CSMTPConnection& c) {
            if (m_shortTimeout) c.SetReplyTimeout(kShortReplyTimeoutMs);
        };
        EXPECT_EQ(m_page->Init(&m_view, &m_area, &m_engines, &m_progMngr), 1);
        m_page->ShowPage(SW_SHOW);
        return m_page.get();
    }
    void Click(UINT id) { ClickControl(*m_page, id); }
    void Type(UINT id, const char* text)
    {
        // Replaces the whole text in one go, without keystrokes; pumping afterwards lets the page
        // handle the change before the test goes on.
        m_page->GetDlgItem(static_cast<int>(id))->SetWindowText(text);
        PumpUntilIdle();
    }
    CString Text(UINT id)
    {
        CString text;
        m_page->GetDlgItem(static_cast<int>(id))->GetWindowText(text);
        return text;
    }
    // Gives the rectangle in the page's client coordinates, so comparisons do not depend on where
    // the window sits on the screen.
    CRect Place(UINT id)
    {
        CRect r;
        m_page->GetDlgItem(static_cast<int>(id))->GetWindowRect(&r);
        m_page->ScreenToClient(&r);
        return r;
    }
    static CString StoredText(const char* name)
    {
        // The fallback text tells a value that is missing from one that is stored empty.
        return CRegKeyExt(HKEY_CURRENT_USER).ReadString(kSettingsKey, name, "<none>");
    }
    static int StoredInt(const char* name)
    {
        // The fallback differs from every number the tests expect, so a missing value cannot pass
        // for a stored 0 or 1.
        return static_cast<int>(CRegKeyExt(HKEY_CURRENT_USER).ReadDWORD(kSettingsKey, name, 0xDEAD));
    }
    std::vector<std::string> BoxTexts() const
    {
        std::vector<std::string> texts;
        for (const Box& b : m_boxes)
            texts.push_back(b.text);
        return texts;
    }

    // Zone and clock together fix the Date header: the instant above falls in daylight time, which
    // gives 14:30:05 with the offset -0400.
    LocalZoneScope m_zone{"America/New_York"};
    QxFixedNowScope m_now{kSummerAfternoon};
    bool m_shortTimeout = false;
    std::unique_ptr<CEditEmailPagerSettings> m_page;
};

// The DATA part the page sends for its test mail.
std::string TestMail(const char* mime, const char* body)
{
    // The names and addresses repeat those of Account(). An empty line parts the headers from the
    // body, and a line with a single dot ends the DATA part as SMTP requires.
    return std::string("From: Pat Trader <pat@example.org>\r\n"
                       "To: pat@example.org\r\n"
                       "Subject: ZEVA Email Settings Test\r\n"
                       "Date: Wed, 15 Jul 2026 14:30:05 -0400\r\n"
                       "MIME-Version: 1.0\r\nContent-Type: ") +
           mime +
           "\r\n"
           "X-Mailer: Quarvex Technologies eMailer, v1.00\r\n"
           "\r\n" +
           body + "\r\n.\r\n";
}

} // namespace

TEST_F(EmailPageTest, TheTestMailGoesFromTheAddressToItselfInTheChosenFormat)
{
    const struct {
        int format;
        const char* mime;
        const char* body;
    } cases[] = {
        {0, "text/plain; charset=US-ASCII", kPlainBody},
        {1, "text/html; charset=US-ASCII", kHtmlBody},
    };
    for (const auto& c : cases) {
        // Each case gets its own server, whose port is known only once it exists; that is why the
        // account is set up after it.
        smtptest::ScriptedServer server({"220 ready\r\n"}, smtptest::Agreeable);
        Account(static_cast<int>(server.Port()), c.format);
        m_boxes.clear();
        Make();
        Click(IDC_EMAIL_SEND_TEST);
        // Without this wait the record might be read before the closing QUIT has arrived.
        server.WaitForEnd();
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Email Test Succeeded"}) << c.format;
        EXPECT_EQ(server.Received(), "EHLO " + smtptest::LocalHostName() +
                                         "\r\n"
                                         "MAIL FROM:<pat@example.org>\r\n"
                                         "RCPT TO:<pat@example.org>\r\n"
                                         "DATA\r\n" +
                                         TestMail(c.mime, c.body) + "QUIT\r\n")
            << c.format;
        // Sending a test is no edit: the page stays unmodified, and the box above therefore
        // carries no question about saving.
        EXPECT_EQ(m_page->IsModified(), 0);
    }
}

TEST_F(EmailPageTest, TheRealServerDeliversTheBodyVerbatim)
{
    smtptest::LocalMailServer server({});
    ASSERT_GT(server.Port(), 0);
    Account(server.Port(), 1);
    Make();
    Click(IDC_EMAIL_SEND_TEST);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Email Test Succeeded"});
    const std::string delivered = server.Message(1);
    // rfind with start 0 can match only at the very beginning, so this tests that the message
    // starts with these headers.
    EXPECT_EQ(delivered.rfind("From: Pat Trader <pat@example.org>\r\nTo: pat@example.org\r\n", 0), 0u)
        << delivered;
    EXPECT_NE(delivered.find("X-Mailer: Quarvex Technologies eMailer, v1.00\r\n"), std::string::npos);
    // The leading empty line ties the match to the start of the body, so nothing may have been put
    // in front of the HTML.
    EXPECT_NE(delivered.find(std::string("\r\n\r\n") + kHtmlBody), std::string::npos) << delivered;
}

TEST_F(EmailPageTest, AfterAnEditTheTestAsksToSaveAndYesStoresWhatApplyStores)
{
    smtptest::ScriptedServer server({"220 ready\r\n"}, smtptest::Agreeable);
    Account(static_cast<int>(server.Port()));
    Make();
    Type(IDC_EMAIL_NAME, "Sam Saver");
    // HTML chosen, as a click leaves the pair.
    CEditConfigBase::SetControlOn(m_page->m_HtmlRadio, DISPID_QXRADIO_Check, TRUE);
    CEditConfigBase::SetControlOn(m_page->m_PlainTextRadio, DISPID_QXRADIO_Check, FALSE);
    ASSERT_EQ(m_page->IsModified(), 1);
    AnswerBoxes(IDYES);
    Click(IDC_EMAIL_SEND_TEST);
    // The mail goes out with the unsaved values first; success and the question then share one
    // box, which has the answer Yes prepared.
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Email Test Succeeded\nSave Changes Now?"});
    EXPECT_EQ(m_page->IsModified(), 0);
    EXPECT_EQ(StoredText("EmailName"), "Sam Saver");
    EXPECT_EQ(StoredInt("EmailFormat"), 1);
    EXPECT_EQ(StoredInt("EmailSMTPPort"), static_cast<int>(server.Port()));
    // Yes must update the settings in memory as well as the registry, just as Apply does.
    EXPECT_EQ(m_progMngr.GetEmailSettings().EmailName, "Sam Saver");

    // No: nothing is stored and the page stays modified.
    smtptest::ScriptedServer second({"220 ready\r\n"}, smtptest::Agreeable);
    // The second server listens on another port, so the field has to name it before the test can
    // reach it.
    Type(IDC_EMAIL_PORT, std::to_string(second.Port()).c_str());
    Type(IDC_EMAIL_NAME, "Not Stored");
    AnswerBoxes(IDNO);
    Click(IDC_EMAIL_SEND_TEST);
    // The name from the first round is still stored, so the No has left the earlier save alone.
    EXPECT_EQ(StoredText("EmailName"), "Sam Saver");
    EXPECT_EQ(m_page->IsModified(), 1);
}

TEST_F(EmailPageTest, AMissingAddressOrServerIsAskedForWithTheFocusOnItsField)
{
    Account(25);
    // The address is checked before the server: with both missing, the box asks for the address
    // and the focus goes there.
    const struct {
        const char* address;
        const char* server;
        const char* text;
        UINT focus;
    } cases[] = {
        {"", "127.0.0.1", "Please provide an email address", IDC_EMAIL_ADDRESS},
        {"", "", "Please provide an email address", IDC_EMAIL_ADDRESS},
        {"pat@example.org", "", "Please provide an SMTP server", IDC_EMAIL_SERVER},
    };
    Make();
    for (const auto& c : cases) {
        m_boxes.clear();
        // The fields are typed but never applied, so the requests follow what the page shows and
        // not the stored account, which is complete.
        Type(IDC_EMAIL_ADDRESS, c.address);
        Type(IDC_EMAIL_SERVER, c.server);
        Click(IDC_EMAIL_SEND_TEST);
        // Exactly one box per case: after the request no result of a connection attempt follows.
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{c.text});
        EXPECT_EQ(::GetFocus(), m_page->GetDlgItem(static_cast<int>(c.focus))->GetSafeHwnd()) << c.text;
    }
}

// Each case breaks the conversation at a different stage: a refusing greeting, no greeting at all,
// a login without encryption, and a refused recipient. The page must show the matching text in a
// single box.
TEST_F(EmailPageTest, ServerFailuresShowTheClientsTexts)
{
    m_shortTimeout = true;
    // Offers a login in the EHLO reply but no STARTTLS, so the client has no way to encrypt before
    // sending the password and gives up.
    const auto plainAuth = [](const std::string& c) -> std::string {
        if (c.rfind("EHLO", 0) == 0) return "250-smtp.test\r\n250 AUTH LOGIN\r\n";
        return smtptest::Agreeable(c);
    };
    const auto refuseRecipient = [](const std::string& c) -> std::string {
        if (c.rfind("RCPT", 0) == 0) return "550 No such user\r\n";
        return smtptest::Agreeable(c);
    };
    // The second case has neither a greeting nor replies, so it ends by the short reply timeout;
    // it gives the same text as the 554 greeting.
    const struct {
        std::vector<std::string> greeting;
        smtptest::ScriptedServer::Responder responder;
        bool auth;
        const char* text;
    } cases[] = {
        {{"554 go away\r\n"}, smtptest::Agreeable, false, "An unexpected SMTP login response was received\n"},
        {{},
         [](const std::string&) { return std::string(); },
         false,
         "An unexpected SMTP login response was received\n"},
        {{"220 ready\r\n"},
         plainAuth,
         true,
         "Authentication failed from\nThe server offers no encrypted connection"},
        {{"220 ready\r\n"}, refuseRecipient, false, "Email test encountered\nan unexpected error."},
    };
    for (const auto& c : cases) {
        smtptest::ScriptedServer server(c.greeting, c.responder);
        TEmailSettings mail;
        mail.EmailAddress = "pat@example.org";
        mail.EmailSMTPServer = "127.0.0.1";
        mail.EmailSMTPPort = static_cast<int>(server.Port());
        mail.SMTPRequiresAuth = c.auth ? TRUE : FALSE;
        mail.SMTPUserName = "pat";
        mail.SMTPPassword = "pa55word";
        m_progMngr.SetEmailSettings(mail);
        m_boxes.clear();
        // Destroys the old page before the next one is constructed, which the assignment in Make()
        // alone would not do.
        m_page.reset();
        Make();
        Click(IDC_EMAIL_SEND_TEST);
        server.WaitForEnd();
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{c.text});
        // The account holds a password in each case, also in those without authentication, and its
        // text must not show up in what the server got.
        EXPECT_EQ(server.Received().find("pa55word"), std::string::npos);
    }
}

TEST_F(EmailPageTest, ThePortIsStoredAsTypedWithinItsLimits)
{
    Account(25);
    // A typed number is brought into 1 to 99999999, so 0 becomes 1 and 123456789 becomes 99999999.
    // An emptied field is outside that rule and stores 0.
    const struct {
        const char* typed;
        int stored;
    } cases[] = {
        {"", 0}, {"0", 1}, {"587", 587}, {"123456789", 99999999}, {"99999999", 99999999},
    };
    Make();
    for (const auto& c : cases) {
        Type(IDC_EMAIL_PORT, c.typed);
        Click(IDC_CONFIG_APPLY);
        EXPECT_EQ(StoredInt("EmailSMTPPort"), c.stored) << c.typed;
    }
    // Reading stops at the first character that is not a digit, so the 5 is dropped and not joined
    // to the 2.
    EXPECT_EQ(CEditEmailPagerSettings::PortFromText("2-5"), 2);
    // The clamped port is no TCP port: the test mail is refused with the connection's text.
    m_boxes.clear();
    Type(IDC_EMAIL_ADDRESS, "pat@example.org");
    Type(IDC_EMAIL_SERVER, "127.0.0.1");
    Type(IDC_EMAIL_PORT, "123456789");
    Click(IDC_EMAIL_SEND_TEST);
    // 99999999 lies far above 65535, the highest TCP port. The text shows the port after limiting,
    // not as typed, and 10022 is the Windows sockets code for an invalid argument.
    EXPECT_EQ(BoxTexts(),
              std::vector<std::string>{"Could not connect to the SMTP server 127.0.0.1 on port 99999999\n"
                                       "\tGetLastError returns: 10022\n"});
}

TEST_F(EmailPageTest, ApplyCarriesTheFieldsThePageDoesNotShow)
{
    Account(25);
    // Put straight into the settings because the page has no control for them. Apply has to start
    // from the existing settings and replace only its own fields; starting from an empty structure
    // would lose these four.
    m_progMngr.m_EmailSettings.m_strUnused1 = "one";
    m_progMngr.m_EmailSettings.m_strUnused2 = "two";
    m_progMngr.m_EmailSettings.m_strUnused3 = "three";
    m_progMngr.m_EmailSettings.m_nSecondPort = 995;
    Make();
    Type(IDC_EMAIL_SERVER, "mail.example.org");
    // This box belongs to the advanced section, which is still hidden here; the click takes effect
    // all the same.
    Click(IDC_EMAIL_CELL_PHONE);
    Click(IDC_CONFIG_APPLY);
    const TEmailSettings after = m_progMngr.GetEmailSettings();
    EXPECT_EQ(after.m_strUnused1, "one");
    EXPECT_EQ(after.m_strUnused2, "two");
    EXPECT_EQ(after.m_strUnused3, "three");
    EXPECT_EQ(after.m_nSecondPort, 995);
    EXPECT_EQ(after.EmailSMTPServer, "mail.example.org");
    EXPECT_EQ(StoredInt("eMailingCellPhone"), 1);
    EXPECT_EQ(StoredText("EmailSMTPServer"), "mail.example.org");
}

TEST_F(EmailPageTest, AdvancedTogglesTheSectionAndTheButtonsFollowTheFrame)
{
    Account(25);
    CEditEmailPagerSettings* page = Make();
    const UINT advanced[] = {IDC_EMAIL_PORT,           IDC_EMAIL_PORT_LABEL,    IDC_EMAIL_PORT_NOTE,
                             IDC_EMAIL_CELL_PHONE,     IDC_EMAIL_REQUIRES_AUTH, IDC_EMAIL_USERNAME_LABEL,
                             IDC_EMAIL_PASSWORD_LABEL, IDC_EMAIL_USERNAME,      IDC_EMAIL_PASSWORD};
    // Checks the whole section at once and names the control that differs.
    const auto visible = [&](bool expected) {
        for (UINT id : advanced)
            EXPECT_EQ(page->GetDlgItem(static_cast<int>(id))->IsWindowVisible() != 0, expected) << id;
    };
    // A new page opens with the section hidden.
    visible(false);
    EXPECT_EQ(Caption(page->m_Advanced), " Advanced >>");
    const CRect group = Place(IDC_CONFIG_GROUP), apply = Place(IDC_CONFIG_APPLY),
                cancel = Place(IDC_CONFIG_CANCEL);
    // Apply and Cancel sit at the same distance from the frame, so they share one row before
    // anything moves.
    EXPECT_EQ(apply.top - group.bottom, cancel.top - group.bottom);

    Click(IDC_EMAIL_ADVANCED);
    visible(true);
    EXPECT_EQ(Caption(page->m_Advanced), "<< Advanced");
    // Opening the section adds 145 to the frame's bottom edge while its top stays. The buttons
    // move down by the same 145 with their size unchanged, so their distance to the frame is kept.
    EXPECT_EQ(Place(IDC_CONFIG_GROUP), CRect(group.left, group.top, group.right, group.bottom + 145));
    EXPECT_EQ(Place(IDC_CONFIG_APPLY), CRect(apply.left, apply.top + 145, apply.right, apply.bottom + 145));
    EXPECT_EQ(Place(IDC_CONFIG_CANCEL),
              CRect(cancel.left, cancel.top + 145, cancel.right, cancel.bottom + 145));
    // Showing the section changes the layout only, so there is nothing to save.
    EXPECT_EQ(page->IsModified(), 0);

    Click(IDC_EMAIL_ADVANCED);
    visible(false);
    EXPECT_EQ(Caption(page->m_Advanced), " Advanced >>");
    // Closing must restore the exact rectangles; a difference left over would add up with each
    // further toggle.
    EXPECT_EQ(Place(IDC_CONFIG_GROUP), group);
    EXPECT_EQ(Place(IDC_CONFIG_APPLY), apply);
    EXPECT_EQ(Place(IDC_CONFIG_CANCEL), cancel);
}

TEST_F(EmailPageTest, TheCredentialsFollowTheAuthenticationBoxAndAreStoredEither)
{
    Account(25);
    CEditEmailPagerSettings* page = Make();
    Click(IDC_EMAIL_ADVANCED);
    const UINT credentials[] = {IDC_EMAIL_USERNAME_LABEL, IDC_EMAIL_PASSWORD_LABEL, IDC_EMAIL_USERNAME,
                                IDC_EMAIL_PASSWORD};
    const auto enabled = [&](bool expected) {
        for (UINT id : credentials)
            EXPECT_EQ(page->GetDlgItem(static_cast<int>(id))->IsWindowEnabled() != 0, expected) << id;
    };
    enabled(false);
    Click(IDC_EMAIL_REQUIRES_AUTH);
    enabled(true);
    EXPECT_EQ(page->IsModified(), 1);
    Type(IDC_EMAIL_USERNAME, "pat");
    Type(IDC_EMAIL_PASSWORD, "pa55word");
    // Turning authentication off greys the fields but does not empty them, so a later return to it
    // finds the credentials still there.
    Click(IDC_EMAIL_REQUIRES_AUTH);
    enabled(false);
    Click(IDC_CONFIG_APPLY);
    // The flag and the credentials are stored independently: the box is off, yet user name and
    // password are written.
    EXPECT_EQ(StoredInt("SMTPRequiresAuth"), 0);
    EXPECT_EQ(StoredText("SMTPUserName"), "pat");
    EXPECT_EQ(m_progMngr.GetEmailSettings().SMTPPassword, "pa55word");
}

TEST_F(EmailPageTest, ThePasswordIsStoredProtectedAndShownAgainAfterAReload)
{
    Account(25);
    Make();
    Click(IDC_EMAIL_ADVANCED);
    Type(IDC_EMAIL_PASSWORD, "pa55word");
    EXPECT_NE(m_page->GetDlgItem(IDC_EMAIL_PASSWORD)->GetStyle() & ES_PASSWORD, 0u);
    Click(IDC_CONFIG_APPLY);

    HKEY key = nullptr;
    // Uses the registry functions directly, because the test needs the value's type and raw bytes
    // and not the text a settings reader would hand out.
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD type = 0, size = 0;
    // With no buffer given, this call returns only type and size; the string is then made that
    // long for the second call.
    ASSERT_EQ(RegQueryValueEx(key, "SMTPPassword", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    std::string raw(size, '\0');
    RegQueryValueEx(key, "SMTPPassword", nullptr, &type, reinterpret_cast<BYTE*>(raw.data()), &size);
    RegCloseKey(key);
    EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
    EXPECT_EQ(raw.find("pa55word"), std::string::npos);

    m_page.reset();
    // A fresh manager takes its values from the registry alone, so the password shown must have
    // survived storing and reading back.
    CZEVAProgMngr reloaded{5, 5, 5, 30, 3};
    reloaded.LoadSettings();
    m_page = std::make_unique<CEditEmailPagerSettings>();
    ASSERT_EQ(m_page->Init(&m_view, &m_area, &m_engines, &reloaded), 1);
    EXPECT_EQ(Text(IDC_EMAIL_PASSWORD), "pa55word");
    // The page holds a pointer to the local manager, which ends with this function and thus before
    // TearDown; the page has to go first.
    m_page.reset();
}

TEST_F(EmailPageTest, AnOlderScrambledPasswordIsShownAndStoredProtectedOnApply)
{
    const CString scrambled = ScrambleString("old-secret");
    // Writes the scrambled form as a string value, while Apply stores a binary one; loading has to
    // accept both.
    CRegKeyExt(HKEY_CURRENT_USER).WriteString(kSettingsKey, "SMTPPassword", scrambled, TRUE);
    CZEVAProgMngr reloaded{5, 5, 5, 30, 3};
    reloaded.LoadSettings();
    m_page = std::make_unique<CEditEmailPagerSettings>();
    ASSERT_EQ(m_page->Init(&m_view, &m_area, &m_engines, &reloaded), 1);
    EXPECT_EQ(Text(IDC_EMAIL_PASSWORD), "old-secret");
    // Edits a different field. Apply must convert the password even though nobody touched it.
    Type(IDC_EMAIL_NAME, "Pat");
    Click(IDC_CONFIG_APPLY);
    DWORD type = 0;
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueEx(key, "SMTPPassword", nullptr, &type, nullptr, nullptr), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
    m_page.reset();
    // A second fresh manager reads the converted value, which shows that the new form yields the
    // same password as the old.
    CZEVAProgMngr again{5, 5, 5, 30, 3};
    again.LoadSettings();
    EXPECT_EQ(again.GetEmailSettings().SMTPPassword, "old-secret");
}
