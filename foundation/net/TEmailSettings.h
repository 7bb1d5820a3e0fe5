// The user's e-mail account: the program manager loads it from the application settings
// (section "Settings") and hands it to the mail code by pointer. The password is plain text in
// memory only; the settings keep it protected for the user.
#pragma once

#include "platform/core/String.h"
#include "platform/core/wintypes.h"

struct TEmailSettings {
    CString EmailName;
    CString EmailAddress;
    CString m_strUnused1;
    CString EmailSMTPServer; // a host name or a dotted address
    CString m_strUnused2;
    CString m_strUnused3;
    CString SMTPUserName;
    CString SMTPPassword;
    int m_nSecondPort = 110; // carried along, never loaded or stored
    int EmailSMTPPort = 25;
    BOOL eMailingCellPhone = FALSE;
    BOOL SMTPRequiresAuth = FALSE;

    // Mail can be sent: a server and a sender address are known.
    BOOL IsConfigured() const { return !EmailSMTPServer.IsEmpty() && !EmailAddress.IsEmpty(); }
};
