/*
 * Checks the text a mail message turns into before it is sent: headers, body and attachments as an
 * ordered list of pieces. Recipients, subject, body and attachments are set first; GetHeader and
 * GetWirePieces then build the text from the message's current state, so a test can change a field
 * and ask again. Dots are doubled when the body is set, while line ends and encoding are settled
 * when the pieces are made. The header check is separate and reports whether a field contains a
 * line break.
 */
#include "foundation/net/SMTPMessage.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "foundation/time/tests/LocalZone.h"
#include "platform/core/Clock.h"

namespace {

// Wed 15 Jul 2026 14:30:05 in New York (daylight time).
constexpr int64_t kJulyAfternoon = 1784140205;
// Sun 13 Dec 2026 23:50:37 in New York (standard time).
constexpr int64_t kDecemberNight = 1797223837;

// The fixed zone and clock feed the Date line. The message is new for each test, so recipients and
// attachments do not carry over.
class SMTPMessageTest : public ::testing::Test {
protected:
    LocalZoneScope m_zone{"America/New_York"};
    QxFixedNowScope m_now{kJulyAfternoon};
    CSMTPMessage m_msg;
};

// Gives the message as one string, for checks that do not depend on where one piece ends and the
// next begins. The pieces are built anew on each call.
std::string Joined(CSMTPMessage& msg)
{
    std::string all;
    for (const auto& piece : msg.GetWirePieces())
        all += piece.text.str();
    return all;
}

} // namespace

TEST_F(SMTPMessageTest, HeaderTextIsExact)
{
    m_msg.m_From = CSMTPAddress("ZEVA User", "user@example.org");
    m_msg.m_sSubject = "Price alert";
    m_msg.AddRecipient(CSMTPAddress("Ann", "ann@example.org"));
    m_msg.AddRecipient(CSMTPAddress("bob@example.org"));
    m_msg.AddRecipient(CSMTPAddress("hidden@example.org"), CSMTPMessage::BCC);
    m_msg.SetBody("Hello", FALSE);
    // Reply-To and Cc have no line at all while they are empty, and the hidden recipient leaves no
    // trace.
    EXPECT_EQ(m_msg.GetHeader(), "From: ZEVA User <user@example.org>\r\n"
                                 "To: Ann <ann@example.org>,bob@example.org\r\n"
                                 "Subject: Price alert\r\n"
                                 "Date: Wed, 15 Jul 2026 14:30:05 -0400\r\n"
                                 "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=US-ASCII\r\n"
                                 "X-Mailer: Quarvex Technologies eMailer, v1.00\r\n"
                                 "\r\n");

    m_msg.m_ReplyTo = CSMTPAddress("replies@example.org");
    m_msg.AddRecipient(CSMTPAddress("Cy", "cy@example.org"), CSMTPMessage::CC);
    m_msg.AddRecipient(CSMTPAddress("dee@example.org"), CSMTPMessage::CC);
    m_msg.SetBody("<b>Hello</b>", TRUE);
    // Replaces the July time for the rest of the test. In December New York is on standard time,
    // so the offset changes from -0400 to -0500 along with the date.
    QxFixedNowScope winter(kDecemberNight);
    EXPECT_EQ(m_msg.GetHeader(), "Reply-To: replies@example.org\r\n"
                                 "From: ZEVA User <user@example.org>\r\n"
                                 "To: Ann <ann@example.org>,bob@example.org\r\n"
                                 "Cc: Cy <cy@example.org>,dee@example.org\r\n"
                                 "Subject: Price alert\r\n"
                                 "Date: Sun, 13 Dec 2026 23:50:37 -0500\r\n"
                                 "MIME-Version: 1.0\r\nContent-Type: text/html; charset=US-ASCII\r\n"
                                 "X-Mailer: Quarvex Technologies eMailer, v1.00\r\n"
                                 "\r\n");
    EXPECT_EQ(Joined(m_msg).find("hidden@example.org"), std::string::npos);
}

TEST_F(SMTPMessageTest, EmptyToListStillWritesTheToLine)
{
    m_msg.m_From = CSMTPAddress("me@example.org");
    // Unlike Cc, the To line is written even when it has no addresses.
    EXPECT_NE(m_msg.GetHeader().Find("\r\nTo: \r\n"), -1);
}

TEST(SMTPZoneText, BiasesGiveSignedHoursAndMinutes)
{
    // The bias is minutes to add to local time to reach UTC, so its sign is the reverse of the
    // text's: 300 gives -0500, and -330, which is 5 hours 30 minutes, gives +0530.
    const struct {
        int bias;
        const char* text;
    } cases[] = {{300, "-0500"},  {240, "-0400"}, {-60, "+0100"},
                 {-330, "+0530"}, {0, "+0000"},   {210, "-0330"}};
    for (const auto& c : cases)
        EXPECT_EQ(SMTPZoneText(c.bias), c.text) << c.bias;
}

TEST_F(SMTPMessageTest, BodyLinesBeginningWithADotGetAnother)
{
    // A dot is doubled at the start of the body or after a line feed, so ".b" after CRLF gains
    // one, while the dot inside "c.d" stays single. Existing line ends are stored unchanged.
    const struct {
        const char* body;
        const char* stored;
    } cases[] = {
        {"one\n.two\n..three", "one\n..two\n...three"},
        {".first", "..first"},
        {"a\r\n.b\r\nc.d", "a\r\n..b\r\nc.d"},
        {"no dots", "no dots"},
    };
    for (const auto& c : cases) {
        m_msg.SetBody(c.body, FALSE);
        EXPECT_EQ(m_msg.GetBody(), c.stored) << c.body;
    }
    m_msg.SetBody("a\n.\nb", FALSE); // a line of one dot must not end the data early
    // The last 8 characters are a, CRLF, two dots, CRLF and b.
    EXPECT_EQ(Joined(m_msg).substr(Joined(m_msg).size() - 8), "a\r\n..\r\nb");
}

TEST_F(SMTPMessageTest, WithoutAttachmentsThereIsNoBoundaryAndLineFeedsBecomeCRLF)
{
    m_msg.SetBody("line 1\nline 2\r\nline 3", FALSE);
    const auto pieces = m_msg.GetWirePieces();
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[1].kind, CSMTPMessage::TWirePiece::Body);
    EXPECT_EQ(pieces[1].text, "line 1\r\nline 2\r\nline 3");
    EXPECT_EQ(Joined(m_msg).find("BOUNDARY"), std::string::npos);
}

TEST_F(SMTPMessageTest, AttachmentsMakeAMultipartMessageInOrder)
{
    CSMTPAttachment first, second;
    // 57 bytes fill one base64 line of 76 characters. These 124 bytes make two full lines and a
    // rest of 10 bytes, which covers both wrapping and padding.
    const std::string bytes(57 * 2 + 10, '\x01');
    first.SetContent(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()));
    first.m_sTitle = "report.txt";
    first.m_sFileName = "report.txt";
    // The length of 3 leaves out the literal's terminating null, and three bytes encode without
    // padding.
    second.SetContent(reinterpret_cast<const BYTE*>("ABC"), 3);
    second.m_sTitle = "b";
    second.m_sFileName = "b.bin";
    m_msg.AddAttachment(&first);
    m_msg.AddAttachment(&second);
    // Covers a byte outside ASCII, an equals sign and a leading dot, each of which needs its own
    // treatment in the quoted-printable body.
    m_msg.SetBody("Caf\xe9 = 1\n.dot", FALSE);
    const auto pieces = m_msg.GetWirePieces();
    using P = CSMTPMessage::TWirePiece;
    ASSERT_EQ(pieces.size(), 8u);
    const P::Kind kinds[] = {
        P::Header,           P::BodyHeader,        P::Body,   P::AttachmentHeader, P::AttachmentContent,
        P::AttachmentHeader, P::AttachmentContent, P::Closing};
    for (size_t i = 0; i < pieces.size(); ++i)
        EXPECT_EQ(pieces[i].kind, kinds[i]) << i;
    EXPECT_NE(pieces[0].text.Find("Content-type: multipart/mixed; boundary=\"#BOUNDARY#\"\r\n"), -1);
    EXPECT_EQ(pieces[1].text, "\r\n--#BOUNDARY#\r\nContent-Type: text/plain; charset=us-ascii\r\n"
                              "Content-Transfer-Encoding: quoted-printable\r\n\r\n");
    // The dot was doubled by SetBody and passes through the encoder as it is.
    EXPECT_EQ(pieces[2].text, "Caf=E9 =3D 1\r\n..dot");
    EXPECT_EQ(pieces[3].text,
              "\r\n\r\n--#BOUNDARY#\r\nContent-Type: application/octet-stream; name=report.txt\r\n"
              "Content-Transfer-Encoding: base64\r\nContent-Disposition: attachment; "
              "filename=report.txt\r\n\r\n");
    const std::string content = pieces[4].text.str();
    // 76 + 76 + 16 characters make 168, plus two line breaks of two characters. The last line has
    // none, because the piece that follows begins with its own.
    EXPECT_EQ(content.size(), 168u + 2u * 2u);
    // The breaks sit at 76 and, after another full line starting at 78, at 154; the last line
    // starts at 156.
    EXPECT_EQ(content.find("\r\n"), 76u);
    EXPECT_EQ(content.find("\r\n", 78), 154u);
    std::string line;
    // Three bytes of 0x01 encode as AQEB, and 19 such groups make up the 76 characters.
    for (int i = 0; i < 19; ++i)
        line += "AQEB";
    EXPECT_EQ(content.substr(0, 76), line);
    EXPECT_EQ(content.substr(156), "AQEBAQEBAQEBAQ==");
    EXPECT_EQ(pieces[6].text, "QUJD");
    EXPECT_EQ(pieces[7].text, "\r\n--#BOUNDARY#--");
}

TEST_F(SMTPMessageTest, HtmlWithAttachmentsNestsAnAlternativePart)
{
    // An HTML body beside an attachment gets a multipart/alternative part with a boundary of its
    // own. The body piece both opens and closes that inner part, so the attachment that follows
    // belongs to the outer one.
    CSMTPAttachment a;
    a.SetContent(reinterpret_cast<const BYTE*>("x"), 1);
    a.m_sTitle = a.m_sFileName = "x";
    m_msg.AddAttachment(&a);
    m_msg.SetBody("<p>hi</p>", TRUE);
    const auto pieces = m_msg.GetWirePieces();
    // Stops the test before the indexing below if there are too few pieces.
    ASSERT_GE(pieces.size(), 3u);
    EXPECT_EQ(pieces[1].text, "\r\n--#BOUNDARY#\r\nContent-Type: multipart/alternative;\r\n"
                              "\tboundary=\"----=_NextPart_000_000D_01C4F125.24B3BEA0\"\r\n\r\n");
    EXPECT_EQ(pieces[2].text, "------=_NextPart_000_000D_01C4F125.24B3BEA0\r\n"
                              "Content-Type: text/html; charset=US-ASCII\r\n"
                              "Content-Transfer-Encoding: quoted-printable\r\n\r\n"
                              "<p>hi</p>\r\n------=_NextPart_000_000D_01C4F125.24B3BEA0--");
}

TEST(QuotedPrintable, LongLinesBreakSoftlyAndNeverStartWithADot)
{
    // An encoded line holds at most 76 characters, the "=" of a soft break included: 76 letters
    // stay whole, but 77 split into 75 plus "=" and then two. If a soft break puts a dot at the
    // start of a line, it becomes =2E, since dots were doubled before encoding and this one would
    // be lost on receipt.
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"plain", "plain"},
        {"trailing space \nx", "trailing space=20\r\nx"},
        {"tab\t", "tab=09"},
        {std::string(76, 'a'), std::string(76, 'a')},
        {std::string(77, 'a'), std::string(75, 'a') + "=\r\naa"},
        {std::string(75, 'a') + ".b", std::string(75, 'a') + "=\r\n=2Eb"},
        {"\x80\xff", "=80=FF"},
        {"bare\rcr", "bare=0Dcr"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EncodeQuotedPrintable(CString(c.in)).str(), c.out) << c.in;
    // 500 escapes of three characters cannot fill 76 evenly: 25 of them plus the "=" make exactly
    // 76. The loop measures each line that ends in a break.
    const CString encoded = EncodeQuotedPrintable(CString(std::string(500, '\xe9')));
    for (int start = 0, end; (end = encoded.Find("\r\n", start)) >= 0; start = end + 2)
        EXPECT_LE(end - start, 76);
}

TEST(SMTPMessageRecipients, ListsByTypeAndBadIndexes)
{
    // Indexes count within one type, so the first BCC recipient gets 0 although two TO recipients
    // came before it.
    CSMTPMessage msg;
    EXPECT_EQ(msg.m_sXMailer, "Quarvex Technologies eMailer, v1.00");
    EXPECT_EQ(msg.AddRecipient(CSMTPAddress("a@x"), CSMTPMessage::TO), 0);
    EXPECT_EQ(msg.AddRecipient(CSMTPAddress("b@x"), CSMTPMessage::TO), 1);
    EXPECT_EQ(msg.AddRecipient(CSMTPAddress("c@x"), CSMTPMessage::BCC), 0);
    EXPECT_EQ(msg.AddRecipient(CSMTPAddress("d@x"), 3), -1);
    EXPECT_EQ(msg.GetRecipientCount(CSMTPMessage::TO), 2);
    EXPECT_EQ(msg.GetRecipientCount(CSMTPMessage::CC), 0);
    EXPECT_EQ(msg.GetRecipientCount(CSMTPMessage::BCC), 1);
    EXPECT_EQ(msg.GetRecipientCount(3), 0);
    EXPECT_EQ(msg.GetRecipient(1, CSMTPMessage::TO).m_sEmailAddress, "b@x");
    // An unknown type yields an empty recipient, whereas a bad index within a known type throws.
    EXPECT_EQ(msg.GetRecipient(0, 7).m_sEmailAddress, "");
    EXPECT_THROW(msg.GetRecipient(2, CSMTPMessage::TO), std::invalid_argument);
    EXPECT_THROW(msg.GetRecipient(-1, CSMTPMessage::BCC), std::invalid_argument);
}

TEST(SMTPMessageSafety, LineBreaksInAnyHeaderFieldAreFound)
{
    CSMTPAttachment attachment;
    attachment.m_sTitle = attachment.m_sFileName = "ok.txt";
    // Starts each case from a message that passes, so that a later refusal can come only from the
    // one field that was changed.
    const auto fresh = [&](CSMTPMessage& m) {
        m.m_From = CSMTPAddress("Me", "me@example.org");
        m.m_sSubject = "fine";
        m.AddRecipient(CSMTPAddress("to@example.org"));
        m.AddAttachment(&attachment);
    };
    {
        CSMTPMessage m;
        fresh(m);
        EXPECT_TRUE(m.HasSafeHeaderFields());
    }
    // The breaks come as CRLF, a lone line feed and a lone carriage return. BCC addresses matter
    // although no header shows them, because they are written into RCPT TO commands.
    const std::function<void(CSMTPMessage&)> breaks[] = {
        [](CSMTPMessage& m) { m.m_sSubject = "hi\r\nBcc: victim@example.org"; },
        [](CSMTPMessage& m) { m.m_From.m_sFriendlyName = "Me\n"; },
        [](CSMTPMessage& m) { m.m_ReplyTo.m_sEmailAddress = "r@x\rDATA"; },
        [](CSMTPMessage& m) { m.m_sXMailer = "x\n"; },
        [](CSMTPMessage& m) { m.AddRecipient(CSMTPAddress("a@x>\r\nRCPT TO:<b@x"), CSMTPMessage::BCC); },
        [](CSMTPMessage& m) { m.AddRecipient(CSMTPAddress("Name\r\n", "c@x"), CSMTPMessage::CC); },
    };
    for (size_t i = 0; i < std::size(breaks); ++i) {
        CSMTPMessage m;
        fresh(m);
        breaks[i](m);
        EXPECT_FALSE(m.HasSafeHeaderFields()) << i;
    }
    // Added after the good attachment, so the check has to look beyond the first one, and at the
    // file name as well as the title.
    CSMTPAttachment bad;
    bad.m_sTitle = "t";
    bad.m_sFileName = "f\r\n";
    CSMTPMessage m;
    fresh(m);
    m.AddAttachment(&bad);
    EXPECT_FALSE(m.HasSafeHeaderFields());
}
