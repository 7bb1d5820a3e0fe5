// One outgoing mail and the exact text the SMTP connection sends for it between DATA and the
// final "\r\n.\r\n". Plain text and HTML bodies go as one part; with attachments the mail is a
// MIME multipart message with the fixed boundary "#BOUNDARY#".
#pragma once

#include <vector>

#include "platform/core/String.h"
#include "platform/core/wintypes.h"

class CSMTPAddress {
public:
    CSMTPAddress() = default;
    CSMTPAddress(const CString& address) : m_sEmailAddress(address) {}
    CSMTPAddress(const CString& friendlyName, const CString& address)
        : m_sFriendlyName(friendlyName), m_sEmailAddress(address)
    {}
    // "Name <address>", or the bare address without a name.
    CString GetRegularFormat() const;

    CString m_sFriendlyName;
    CString m_sEmailAddress;
};

class CSMTPAttachment {
public:
    // The content, kept as Base64 text in lines of 76 characters.
    void SetContent(const BYTE* data, UINT length);
    // Reads the file; its name becomes the title and the file name. FALSE when it cannot be read.
    BOOL Attach(const CString& path);

    CString m_sTitle;
    CString m_sFileName;
    CString m_sEncodedContent;
};

class CSMTPMessage {
public:
    enum RecipientType { TO = 0, CC = 1, BCC = 2 };

    // One piece of the text on the wire; the connection reports each failed send by its kind.
    struct TWirePiece {
        enum Kind { Header, BodyHeader, Body, AttachmentHeader, AttachmentContent, Closing } kind;
        CString text;
    };

    CSMTPMessage();
    virtual ~CSMTPMessage() = default;

    int AddRecipient(const CSMTPAddress& address, int type = TO);
    int GetRecipientCount(int type) const;
    // Throws std::invalid_argument for an index outside the list.
    CSMTPAddress GetRecipient(int index, int type) const;
    // Stores the body with every line that begins with "." given a second one.
    void SetBody(const CString& text, BOOL html);
    const CString& GetBody() const { return m_sBody; }
    BOOL IsHTML() const { return m_bHTML; }
    void AddAttachment(CSMTPAttachment* attachment) { m_Attachments.push_back(attachment); }
    int GetAttachmentCount() const { return static_cast<int>(m_Attachments.size()); }

    virtual CString GetHeader();
    // The whole text after DATA, in the order it is sent, without the end of data.
    std::vector<TWirePiece> GetWirePieces();
    // No header field holds a carriage return or line feed (they would start new header lines
    // or commands).
    BOOL HasSafeHeaderFields() const;

    CSMTPAddress m_From;
    CString m_sSubject;
    CString m_sXMailer;
    CSMTPAddress m_ReplyTo;

private:
    const std::vector<CSMTPAddress>* List(int type) const;

    BOOL m_bHTML = FALSE;
    CString m_sBody;
    std::vector<CSMTPAddress> m_To, m_Cc, m_Bcc;
    std::vector<CSMTPAttachment*> m_Attachments; // owned by the caller
};

// The local time-zone text of a mail date ("-0500") for a bias in minutes west of UTC.
CString SMTPZoneText(int biasMinutes);
// Text as quoted-printable in lines of at most 76 characters. A line break of the text ("\n" or
// "\r\n") becomes "\r\n"; a continuation line never begins with ".".
CString EncodeQuotedPrintable(const CString& text);
// "\r\n" for every line feed not already preceded by a carriage return.
CString ToCRLF(const CString& text);
