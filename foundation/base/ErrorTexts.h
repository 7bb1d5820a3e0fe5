// Readable texts for failures: an exception's message, a system error number, the internet
// layer's last server reply, and the program's own wording for HTTP statuses, socket and WinINet
// errors and archive and file exception causes.
#pragma once

#include "platform/core/Exception.h"
#include "platform/core/String.h"

class CWebRequest;

enum eErrorCodeKind : int {
    ERRORKIND_HTTP = 0,
    ERRORKIND_SOCKET = 1,
    ERRORKIND_WININET = 2,
    ERRORKIND_ARCHIVE = 3,
    ERRORKIND_FILE = 4,
};

// The exception's own message; FALSE and an empty text for none.
BOOL GetExceptionText(const CException* e, CString& text);
// The platform's description of an error number (socket and internet numbers have one here);
// FALSE and an empty text for 0 or a number without one.
BOOL GetSystemErrorText(DWORD error, CString& text);
// The FTP server's last reply and its code, trimmed; TRUE when there was one.
BOOL GetInternetResponseText(DWORD& error, CString& text);
// The text for a code read as a code of the given kind.
CString GetErrorCodeText(int kind, DWORD code);
// The same for the status field of a request.
CString GetErrorCodeText(int kind, const CWebRequest* request);
