/*
 * Finds a readable message for an error code, an exception or a server reply. GetErrorCodeText is
 * the main path: it picks the table for the kind of error, looks for the code there, then asks the
 * system through GetSystemErrorText, and ends with a general sentence for the kind, so it has a
 * text for any code. The BOOL functions empty their output text first and return FALSE when
 * nothing readable was found, which lets GetErrorCodeText try one source after another. The tables
 * are constant and hold no state between calls.
 */
#include "foundation/base/ErrorTexts.h"

#include <iterator>

#include "foundation/net/WebFetchlink.h"
#include "platform/net/InternetSession.h"
#include "platform/net/Socket.h"

namespace {

// Messages are read into buffers of this many characters.
constexpr DWORD kTextLimit = 50'000;

struct CodeText {
    DWORD code;
    const char* text;
};

// Rows are found by code, so their order does not affect the result. Adjacent string pieces join
// without a separator, so a space at a break must stand inside one of the pieces. The line breaks
// in the texts reach the caller as they are.
constexpr CodeText kHttpTexts[] = {
    {100, "The request can be continued"},
    {101, "The server has switched protocols in an upgrade header"},
    {200, "The request completed successfully"},
    {201, "The request has been fulfilled and\nresulted in the creation of a new resource"},
    {202, "The request has been accepted for\nprocessing, but the processing has\nnot been completed"},
    {203, "The returned meta information in the\nentity-header is not the definitive set\navailable from the "
          "origin "
          "server"},
    {204, "The server has fulfilled the request,\nbut there is no new information to send back"},
    {205, "The request has been completed, and the\nclient program should reset the document\nview that "
          "caused the "
          "request to be sent to\nallow the user to easily initiate another input action"},
    {206, "The server has fulfilled the partial GET\nrequest for the resource"},
    {300, "The server couldn't decide what to return"},
    {301, "The requested resource has been assigned to a\nnew permanent URI (Uniform Resource "
          "Identifier),\nand any "
          "future references to this resource should\nbe done using one of the returned URIs"},
    {302, "The requested resource resides temporarily\nunder a different URI (Uniform Resource Identifier)"},
    {303, "The response to the request can be found under\na different URI (Uniform Resource "
          "Identifier)\nand should "
          "be retrieved using a GET case HTTP\nverb on that resource"},
    {304, "The requested resource has not been modified"},
    {305, "The requested resource must be accessed\nthrough the proxy given by the location field"},
    {307, "The redirected request keeps the same case\nHTTP verb case HTTP/11 behavior"},
    {400, "The request could not be processed by the server\ndue to invalid syntax"},
    {401, "The requested resource requires user authentication"},
    {402, "Not currently implemented in the case HTTP protocol"},
    {403, "The server understood the request, but is\nrefusing to fulfill it"},
    {404, "The server has not found anything matching\nthe requested URI (Uniform Resource Identifier)"},
    {405, "The case HTTP verb used is not allowed"},
    {406, "No responses acceptable to the client were found"},
    {407, "Proxy authentication required"},
    {408, "The server timed out waiting for the request"},
    {409,
     "The request could not be completed due\nto a conflict with the current state of\nthe resource The user "
     "should resubmit\nwith more information"},
    {410,
     "The requested resource is no longer\navailable at the server, and no\nforwarding address is known"},
    {411, "The server refuses to accept the request\nwithout a defined content length"},
    {412, "The precondition given in one or more of the\nrequest header fields evaluated to FALSE when\nit "
          "was tested "
          "on the server"},
    {413,
     "The server is refusing to process a request\nbecause the request entity is larger than\nthe server is "
     "willing or able to process"},
    {414, "The server is refusing to service the request\nbecause the request URI (Uniform Resource "
          "Identifier)\nis "
          "longer than the server is willing to interpret"},
    {415,
     "The server is refusing to service the request\nbecause the entity of the request is in a format\nnot "
     "supported by the requested resource for the\nrequested method"},
    {449, "The request should be retried after doing\nthe appropriate action"},
    {500, "The server encountered an unexpected condition\nthat prevented it from fulfilling the request"},
    {501, "The server does not support the functionality\nrequired to fulfill the request"},
    {502, "The server, while acting as a gateway or proxy,\nreceived an invalid response from the upstream "
          "server\nit "
          "accessed in attempting to fulfill the request"},
    {503, "The service is temporarily overloaded"},
    {504, "The request was timed out waiting for a gateway"},
    {505,
     "The server does not support, or refuses to support,\nthe HTTP protocol version that was used in the "
     "request message"},
};

// A row here wins over the text that QxSocketErrorText would give for the same code; codes without
// a row go on to that function through GetSystemErrorText.
constexpr CodeText kSocketTexts[] = {
    {1, "Incorrect function"},
    {10014, "The nSockAddrLen argument is incorrect"},
    {10022, "Invalid host address"},
    {10024, "No more file descriptors are available"},
    {10035, "The socket is marked as nonblocking and the\nconnection cannot be completed immediately"},
    {10036, "A blocking Windows Sockets operation is in progress"},
    {10038, "The descriptor is not a socket"},
    {10039, "A destination address is required"},
    {10041, "The specified port is the wrong type for this socket"},
    {10043, "The specified port is not supported"},
    {10044, "The specified socket type is not supported in this address family"},
    {10045, "The referenced socket is not of a type that\nsupports the Listen operation"},
    {10047, "The specified address family is not supported"},
    {10048, "An attempt has been made to listen on an address in use"},
    {10050, "The Windows Sockets implementation detected that\nthe network subsystem failed"},
    {10051, "The network cannot be reached from this host at this time"},
    {10054, "An existing connection was forcibly closed by the remote Host"},
    {10055, "No buffer space is available"},
    {10056, "The socket is already connected"},
    {10060, "Attempt to connect timed out without establishing a connection"},
    {10061, "The attempt to connect was rejected"},
    {10093, "A successful AfxSocketInit must occur before using this API"},
    {11004, "The requested name is valid, but no data of the\nrequested type was found"},
};

// ERROR_INTERNET_EXTENDED_ERROR has no row on purpose of order: the table is searched first, so a
// row for it would keep GetErrorCodeText from fetching the server's own reply.
constexpr CodeText kInternetTexts[] = {
    {12002, "The request has timed out."},
    {12011, "The request option cannot be set, only queried"},
    {12018, "The type of handle supplied is incorrect for this operation"},
};

// The row for 0 matters: GetSystemErrorText turns 0 away, so without it a code of 0 would read as
// an unspecified archive error.
constexpr CodeText kArchiveTexts[] = {
    {0, "No error occurred"},
    {1, "Unspecified error"},
    {2, "Tried to write into an archive opened for loading"},
    {3, "Reached end of file while reading an object"},
    {4, "Tried to read from an archive opened for storing"},
    {5, "Invalid file format"},
    {6, "Tried to read an object into an object of the wrong type"},
    {7, "Tried to read an object with a different version of the class"},
};

// These are file exception causes, not Windows error codes: 13 is a full disk here, but invalid
// data as a Windows error. The table must therefore be searched before the system is asked.
constexpr CodeText kFileTexts[] = {
    {0, "No error occurred"},
    {1, "An unspecified error occurred"},
    {2, "The file could not be located"},
    {3, "All or part of the path is invalid"},
    {4, "The permitted number of open files was exceeded"},
    {5, "The file could not be accessed"},
    {6, "There was an attempt to use an invalid file handle"},
    {7, "The current working directory cannot be removed"},
    {8, "There are no more directory entries"},
    {9, "There was an error trying to set the file pointer"},
    {10, "There was a hardware error"},
    {11, "SHARE.EXE was not loaded, or a shared region was locked"},
    {12, "There was an attempt to lock a region that was already locked"},
    {13, "The disk is full"},
    {14, "The end of file was reached"},
};

// The end pointer is one past the last row, which lets tables of different lengths sit in one
// array. Both pointers refer to constant tables, so there is nothing to free.
struct Kind {
    const CodeText* begin;
    const CodeText* end;
    const char* general;
};

// GetErrorCodeText uses the kind directly as the index, so the rows must follow the ERRORKIND_
// values, from 0 for ERRORKIND_HTTP to 4 for ERRORKIND_FILE. A new kind needs a row here and a
// matching change to the range check there.
const Kind kKinds[] = {
    {std::begin(kHttpTexts), std::end(kHttpTexts), "An unspecified HTTP error occurred"},
    {std::begin(kSocketTexts), std::end(kSocketTexts), "An unspecified connection error occurred"},
    {std::begin(kInternetTexts), std::end(kInternetTexts), "An unspecified internet error occurred"},
    {std::begin(kArchiveTexts), std::end(kArchiveTexts), "An unspecified archive exception error occurred"},
    {std::begin(kFileTexts), std::end(kFileTexts), "An unspecified file exception error occurred"},
};

// Null means that the table has no row for the code, and GetErrorCodeText then moves on to its
// next source. If a code stood in two rows, the first would win.
const char* FindText(const Kind& kind, DWORD code)
{
    for (const CodeText* t = kind.begin; t != kind.end; ++t)
        if (t->code == code) return t->text;
    return nullptr;
}

CString Limited(CString text)
{
    // A text of exactly 50,000 characters passes whole; a longer one is cut with nothing to show
    // it. The casts keep the comparison signed, like the length.
    if (text.GetLength() > static_cast<int>(kTextLimit)) text = text.Left(static_cast<int>(kTextLimit));
    return text;
}

} // namespace

// The text is emptied before the null check, so a FALSE does not leave an older message behind.
// Nothing is trimmed here, so a message of blanks counts as found. The exception is only read and
// remains the caller's to dispose of.
BOOL GetExceptionText(const CException* e, CString& text)
{
    text.Empty();
    if (!e) return FALSE;
    text = Limited(e->GetErrorText());
    return !text.IsEmpty();
}

BOOL GetSystemErrorText(DWORD error, CString& text)
{
    text.Empty();
    // Zero stands for success, so it is turned away before a lookup could present a success
    // message as an error.
    if (error == 0) return FALSE;
    // The socket text wins when both sources know the code. Trimming comes before the final test,
    // so that a text of blanks or line breaks alone counts as none.
    text = QxSocketErrorText(static_cast<int>(error));
    if (text.IsEmpty()) text = QxInternetErrorText(error);
    text.Trim();
    return !text.IsEmpty();
}

// Must run on the thread whose request failed, since WinINet keeps the last response per thread.
// FALSE can come with a nonzero error, when a reply was fetched but is blank after trimming.
BOOL GetInternetResponseText(DWORD& error, CString& text)
{
    text.Empty();
    error = 0;
    // Takes 50,000 bytes of the calling thread's stack. The length goes in as the room available,
    // and a reply that does not fit makes the call fail, which ends in FALSE with no partial text.
    char buffer[kTextLimit];
    DWORD length = sizeof buffer;
    if (!InternetGetLastResponseInfo(&error, buffer, &length)) return FALSE;
    text = buffer;
    text.Trim();
    return !text.IsEmpty();
}

// Goes from the most specific source to the most general. HTTP 404 stops at its own row; HTTP 0
// has no row and is refused by GetSystemErrorText, so it ends as "An unspecified HTTP error
// occurred".
CString GetErrorCodeText(int kind, DWORD code)
{
    CString text;
    // This check guards the array index below. A kind outside the range is not refused: its code
    // is still looked up as a system error.
    if (kind < ERRORKIND_HTTP || kind > ERRORKIND_FILE) {
        if (GetSystemErrorText(code, text)) return text;
        return "An unspecified error occurred";
    }
    const Kind& k = kKinds[kind];
    if (const char* own = FindText(k, code)) return own;
    // The code says only that the server sent details, so the reply itself is the useful message.
    // Its own number is dropped, and an empty reply falls through to the system text.
    if (kind == ERRORKIND_WININET && code == static_cast<DWORD>(ERROR_INTERNET_EXTENDED_ERROR)) {
        DWORD replyCode = 0;
        if (GetInternetResponseText(replyCode, text)) return text;
    }
    if (GetSystemErrorText(code, text)) return text;
    return k.general;
}

// A null request counts as status 0. For ERRORKIND_HTTP that gives the general sentence, but for
// the archive and file kinds it would read "No error occurred".
CString GetErrorCodeText(int kind, const CWebRequest* request)
{
    return GetErrorCodeText(kind, request ? request->m_dwStatus : 0);
}
