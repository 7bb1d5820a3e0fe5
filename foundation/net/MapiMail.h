// Handing a mail to the user's own mail program: the user sees its compose window filled with
// subject, text, recipients and attached files, and sends it from there. The mail program is
// started for each mail and waited for up to a time-out; when it cannot be started, sending fails
// with a message.
#pragma once

#include "platform/core/String.h"
#include "platform/core/wintypes.h"

struct TMapiRecipient {
    CString m_strAddress; // "SMTP:" and the address, or the address alone
    CString m_strName;
};

class CMapiMail {
public:
    // The most attachment paths one mail carries.
    static constexpr int kMaxAttachments = 100;
    // How long Send waits for the mail program; one still running then counts as a success.
    static DWORD s_nProgramWaitMs;

    CMapiMail() = default;
    ~CMapiMail();
    CMapiMail(const CMapiMail&) = delete;
    CMapiMail& operator=(const CMapiMail&) = delete;

    // Replaces the To list with n empty recipients (none, and FALSE, for n < 1).
    BOOL SetToCount(int n);
    BOOL SetCcCount(int n);
    BOOL SetBccCount(int n);
    TMapiRecipient* GetTo() { return m_pTo; }
    TMapiRecipient* GetCc() { return m_pCc; }
    TMapiRecipient* GetBcc() { return m_pBcc; }

    BOOL IsValid() const;
    BOOL Send();

    // The text of a mail result code.
    static CString ResultText(int code);

    HWND m_hWndParent = nullptr;
    CString m_strSubject;
    CString m_strText;
    CString m_strAttachmentPaths; // full paths separated by "\n"
    CString* m_pErrorText = nullptr;
    BOOL m_bShowErrors = TRUE;
    int m_nResult = 2;

private:
    BOOL SetCount(TMapiRecipient*& list, int& count, int n);
    BOOL Fail(const char* text, bool box);

    TMapiRecipient* m_pTo = nullptr;
    TMapiRecipient* m_pCc = nullptr;
    TMapiRecipient* m_pBcc = nullptr;
    int m_nToCount = 0;
    int m_nCcCount = 0;
    int m_nBccCount = 0;
};
