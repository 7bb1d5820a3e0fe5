/*
 * Turns one mail into the ordered pieces of text sent after DATA. SetBody stores the body with its
 * leading dots already doubled; GetWirePieces then puts GetHeader's text first, followed by the
 * body with CRLF line ends or, once there are attachments, by a quoted-printable body and Base64
 * parts between boundaries. Fields and names go into the header text as they stand, so
 * HasSafeHeaderFields has to pass before GetWirePieces is called; it also refuses the null
 * attachments that GetWirePieces would dereference.
 */
#include "foundation/net/SMTPMessage.h"

#include <cstdio>
#include <ctime>
#include <stdexcept>

#include "foundation/base/Base64.h"
#include "platform/core/Clock.h"
#include "platform/core/File.h"
#include "platform/core/TimeZone.h"

namespace {

constexpr char kMailer[] = "Quarvex Technologies eMailer, v1.00";
constexpr char kMimeMixed[] =
    "MIME-Version: 1.0\r\nContent-type: multipart/mixed; boundary=\"#BOUNDARY#\"\r\n";
constexpr char kMimeHtml[] = "MIME-Version: 1.0\r\nContent-Type: text/html; charset=US-ASCII\r\n";
constexpr char kMimePlain[] = "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=US-ASCII\r\n";
// Opens the outer part and declares a nested multipart with its own boundary. A delimiter is the
// boundary with two dashes in front, which is why the inner header and close below show six dashes
// where this value has four; all three must change together.
constexpr char kHtmlBodyHeader[] =
    "\r\n--#BOUNDARY#\r\nContent-Type: multipart/alternative;\r\n\tboundary=\"----=_"
    "NextPart_000_000D_01C4F125.24B3BEA0\"\r\n\r\n";
constexpr char kHtmlInnerHeader[] = "------=_NextPart_000_000D_01C4F125.24B3BEA0\r\nContent-Type: text/html; "
                                    "charset=US-ASCII\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n";
constexpr char kHtmlInnerClose[] = "\r\n------=_NextPart_000_000D_01C4F125.24B3BEA0--";
constexpr char kPlainBodyHeader[] = "\r\n--#BOUNDARY#\r\nContent-Type: text/plain; "
                                    "charset=us-ascii\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n";
constexpr char kAttachmentHeader[] = "\r\n\r\n--#BOUNDARY#\r\nContent-Type: application/octet-stream; "
                                     "name=%s\r\nContent-Transfer-Encoding: base64\r\nContent-Disposition: "
                                     "attachment; filename=%s\r\n\r\n";
constexpr char kClosingBoundary[] = "\r\n--#BOUNDARY#--";
// Shared by Base64 and quoted-printable. As a multiple of 4 it cuts Base64 between whole groups:
// 76 characters are 19 groups, or 57 bytes.
constexpr int kLineLength = 76;
constexpr char kDays[7][4] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr char kMonths[12][4] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

CString JoinDisplayForms(const std::vector<CSMTPAddress>& list)
{
    CString text;
    for (const CSMTPAddress& a : list)
        text += a.GetRegularFormat() + ",";
    // An empty list gives an empty string, by which GetHeader knows to leave the Cc line out.
    text.TrimRight(',');
    return text;
}

bool HasLineBreak(const CString& text)
{
    return text.FindOneOf("\r\n") >= 0;
}

bool IsSafeAddress(const CSMTPAddress& a)
{
    return !HasLineBreak(a.m_sFriendlyName) && !HasLineBreak(a.m_sEmailAddress);
}

// The date in the mail's form with English names, whatever the locale.
CString MailDate()
{
    const time_t now = static_cast<time_t>(QxNow());
    tm local{};
    localtime_r(&now, &local);
    // The offset is positive east of UTC and the bias positive west, hence the sign: -18000
    // seconds give 300 minutes, which SMTPZoneText prints as -0500.
    const int bias = -GetLocalOffsetSeconds(QxNow()) / 60;
    CString date;
    date.Format("%s, %02d %s %04d %02d:%02d:%02d ", kDays[local.tm_wday], local.tm_mday,
                kMonths[local.tm_mon], local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec);
    return date + SMTPZoneText(bias);
}

bool IsLiteral(unsigned char c)
{
    return (c >= 33 && c <= 126 && c != '=') || c == ' ' || c == '\t';
}

void AppendQuotedLine(std::string& out, const std::string& line)
{
    static const char hex[] = "0123456789ABCDEF";
    int column = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        const auto c = static_cast<unsigned char>(line[i]);
        const bool last = i + 1 == line.size();
        // Trailing white space would be lost in transit; a dot opening a continuation line would be
        // taken for the server's transparency dot.
        const bool literal =
            IsLiteral(c) && !(last && (c == ' ' || c == '\t')) && !(c == '.' && column == 0 && i > 0);
        const int width = literal ? 1 : 3;
        // A line that goes on needs one column for the closing '=', so only 75 are filled, while
        // the last character may take column 76. So 76 letters stay on one line, and 77 become 75
        // letters with '=' and then two more.
        if (column + width > kLineLength - 1 && !(last && column + width <= kLineLength)) {
            out += "=\r\n";
            column = 0;
            // literal was worked out for the old column, so a dot that the break has just moved to
            // the line start is escaped here.
            if (c == '.') {
                out += "=2E";
                column = 3;
                continue;
            }
        }
        if (literal) {
            out += static_cast<char>(c);
        } else {
            out += '=';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
        column += width;
    }
}

} // namespace

CString CSMTPAddress::GetRegularFormat() const
{
    if (m_sFriendlyName.IsEmpty()) return m_sEmailAddress;
    CString text;
    text.Format("%s <%s>", m_sFriendlyName.GetString(), m_sEmailAddress.GetString());
    return text;
}

void CSMTPAttachment::SetContent(const BYTE* data, UINT length)
{
    CBase64 codec;
    codec.Encode(data, length);
    const std::string encoded = codec.GetEncoded() ? codec.GetEncoded() : "";
    std::string lines;
    for (size_t i = 0; i < encoded.size(); i += kLineLength) {
        // Breaks go between lines only; the attachment header or closing boundary that follows
        // brings its own leading CRLF. 100 bytes encode to 136 characters and so give lines of 76
        // and 60.
        if (i) lines += "\r\n";
        lines += encoded.substr(i, kLineLength);
    }
    m_sEncodedContent = CString(std::move(lines));
}

BOOL CSMTPAttachment::Attach(const CString& path)
{
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::typeBinary)) return FALSE;
    try {
        const ULONGLONG length = file.GetLength();
        // At most 1073741823 bytes pass, so the casts to UINT lose nothing, and the Base64 text, a
        // third longer, still has fewer characters than the largest int.
        if (length > 0x7FFFFFFF / 2) return FALSE;
        std::vector<BYTE> bytes(static_cast<size_t>(length));
        if (file.Read(bytes.data(), static_cast<UINT>(length)) != length) return FALSE;
        // The names are set only after the content is stored, so a failed read leaves the old
        // title, file name and content.
        SetContent(bytes.data(), static_cast<UINT>(length));
        m_sTitle = m_sFileName = file.GetFileName();
        return TRUE;
    } catch (...) {
        return FALSE;
    }
}

CSMTPMessage::CSMTPMessage() : m_sXMailer(kMailer) {}

const std::vector<CSMTPAddress>* CSMTPMessage::List(int type) const
{
    switch (type) {
    case TO: return &m_To;
    case CC: return &m_Cc;
    case BCC: return &m_Bcc;
    default: return nullptr;
    }
}

int CSMTPMessage::AddRecipient(const CSMTPAddress& address, int type)
{
    // The cast only removes the const that List adds; this method is non-const, so the vector may
    // be changed. An unknown type gives -1, otherwise the result is the index GetRecipient takes.
    auto* list = const_cast<std::vector<CSMTPAddress>*>(List(type));
    if (!list) return -1;
    list->push_back(address);
    return static_cast<int>(list->size()) - 1;
}

int CSMTPMessage::GetRecipientCount(int type) const
{
    const auto* list = List(type);
    return list ? static_cast<int>(list->size()) : 0;
}

CSMTPAddress CSMTPMessage::GetRecipient(int index, int type) const
{
    const auto* list = List(type);
    if (!list) return CSMTPAddress();
    if (index < 0 || index >= static_cast<int>(list->size())) throw std::invalid_argument("recipient index");
    return (*list)[static_cast<size_t>(index)];
}

void CSMTPMessage::SetBody(const CString& text, BOOL html)
{
    m_bHTML = html;
    std::string body;
    const std::string& in = text.str();
    body.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        // A line with a lone dot would end the mail at the server, which removes one dot from
        // lines that start with one. GetBody returns the doubled text, so passing it back in would
        // add yet another dot.
        if (in[i] == '.' && (i == 0 || in[i - 1] == '\n')) body += '.';
        body += in[i];
    }
    m_sBody = CString(std::move(body));
}

CString CSMTPMessage::GetHeader()
{
    const CString to = JoinDisplayForms(m_To), cc = JoinDisplayForms(m_Cc);
    // Attachments decide first: with them even an HTML body gets the multipart header, and its own
    // type is given in the part.
    const char* mime = !m_Attachments.empty() ? kMimeMixed : (m_bHTML ? kMimeHtml : kMimePlain);
    CString header, fields;
    if (!m_ReplyTo.m_sEmailAddress.IsEmpty())
        header.Format("Reply-To: %s\r\n", m_ReplyTo.GetRegularFormat().GetString());
    const CString from = m_From.GetRegularFormat(), date = MailDate();
    if (!cc.IsEmpty()) {
        fields.Format("From: %s\r\nTo: %s\r\nCc: %s\r\nSubject: %s\r\nDate: %s\r\n%sX-Mailer: %s\r\n",
                      from.GetString(), to.GetString(), cc.GetString(), m_sSubject.GetString(),
                      date.GetString(), mime, m_sXMailer.GetString());
    } else {
        fields.Format("From: %s\r\nTo: %s\r\nSubject: %s\r\nDate: %s\r\n%sX-Mailer: %s\r\n", from.GetString(),
                      to.GetString(), m_sSubject.GetString(), date.GetString(), mime, m_sXMailer.GetString());
    }
    // The last CRLF is the blank line that ends the header. Bcc recipients appear in no field, so
    // the mail's readers do not see them.
    return header + fields + "\r\n";
}

std::vector<CSMTPMessage::TWirePiece> CSMTPMessage::GetWirePieces()
{
    std::vector<TWirePiece> pieces;
    pieces.push_back({TWirePiece::Header, GetHeader()});
    if (m_Attachments.empty()) {
        pieces.push_back({TWirePiece::Body, ToCRLF(m_sBody)});
        return pieces;
    }
    // The parts declare quoted-printable, so the body is encoded as such.
    const CString encoded = EncodeQuotedPrintable(m_sBody);
    if (m_bHTML) {
        pieces.push_back({TWirePiece::BodyHeader, kHtmlBodyHeader});
        // The nested part is opened and closed inside this one piece. An '=' in the encoded body
        // is followed by hex digits or a line break, so the body cannot contain the inner
        // boundary.
        pieces.push_back({TWirePiece::Body, kHtmlInnerHeader + encoded + kHtmlInnerClose});
    } else {
        pieces.push_back({TWirePiece::BodyHeader, kPlainBodyHeader});
        pieces.push_back({TWirePiece::Body, encoded});
    }
    for (const CSMTPAttachment* a : m_Attachments) {
        CString header;
        header.Format(kAttachmentHeader, a->m_sTitle.GetString(), a->m_sFileName.GetString());
        pieces.push_back({TWirePiece::AttachmentHeader, header});
        pieces.push_back({TWirePiece::AttachmentContent, a->m_sEncodedContent});
    }
    pieces.push_back({TWirePiece::Closing, kClosingBoundary});
    return pieces;
}

BOOL CSMTPMessage::HasSafeHeaderFields() const
{
    if (!IsSafeAddress(m_From) || !IsSafeAddress(m_ReplyTo) || HasLineBreak(m_sSubject) ||
        HasLineBreak(m_sXMailer))
        return FALSE;
    for (const auto* list : {&m_To, &m_Cc, &m_Bcc}) {
        for (const CSMTPAddress& a : *list) {
            if (!IsSafeAddress(a)) return FALSE;
        }
    }
    for (const CSMTPAttachment* a : m_Attachments) {
        if (!a || HasLineBreak(a->m_sTitle) || HasLineBreak(a->m_sFileName)) return FALSE;
    }
    return TRUE;
}

CString SMTPZoneText(int biasMinutes)
{
    CString text;
    const int minutes = biasMinutes % 60;
    // Hours carry the sign and minutes are made positive: a bias of -330 gives 330 / 60 = 5 and a
    // remainder of -30, hence +0530.
    text.Format("%+.2d%.2d", -biasMinutes / 60, minutes < 0 ? -minutes : minutes);
    return text;
}

CString ToCRLF(const CString& text)
{
    std::string out;
    const std::string& in = text.str();
    out.reserve(in.size() + in.size() / 32);
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] == '\n' && (i == 0 || in[i - 1] != '\r')) out += '\r';
        out += in[i];
    }
    return CString(std::move(out));
}

CString EncodeQuotedPrintable(const CString& text)
{
    std::string out;
    const std::string& in = text.str();
    size_t start = 0;
    // The <= lets a text that is empty or ends in a line feed run one more pass with an empty last
    // line, which adds nothing and leaves through the break.
    while (start <= in.size()) {
        size_t end = in.find('\n', start);
        const bool more = end != std::string::npos;
        if (!more) end = in.size();
        size_t stop = end;
        // This CR belongs to the line break; left in, it would be written as =0D. A CR anywhere
        // else is text and is written that way.
        if (more && stop > start && in[stop - 1] == '\r') --stop;
        AppendQuotedLine(out, in.substr(start, stop - start));
        if (!more) break;
        out += "\r\n";
        start = end + 1;
    }
    return CString(std::move(out));
}
