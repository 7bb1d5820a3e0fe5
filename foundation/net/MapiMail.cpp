#include "foundation/net/MapiMail.h"

#include <vector>

#include "foundation/base/SafeArray.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/Messages.h"
#include "platform/core/Process.h"
#include "platform/core/Shell.h"
#include "platform/core/Sync.h"

namespace {

constexpr char kNoParent[] = "Parent Window is Invalid";
constexpr char kNoRecipient[] = "To Field is Empty";
constexpr char kLoadFailed[] = "Failed to load MAPI32.dll";

// Exit codes of xdg-email.
constexpr DWORD kMailerMissingFile = 2;
constexpr DWORD kMailerMissingTool = 3;
constexpr DWORD kMailerNoPermission = 5;
constexpr int kMapiAttachmentOpenFailure = 12;

const char* const kResultTexts[] = {
    "The message was sent successfully",
    "The user canceled one of the dialog boxes",
    "One or more unspecified errors occurred",
    "There was no default logon, and the user failed to log on successfully when the logon dialog box was "
    "displayed",
    "Disk full",
    "There was insufficient memory to proceed",
    "Access denied",
    nullptr,
    "The user had too many sessions open simultaneously",
    "There were too many file attachments",
    "There were too many recipients",
    "A specified attachment was not found",
    "The specified attachment could not be opened",
    "Attachment write failure",
    "A recipient did not appear in the address list",
    "Bad recipient type",
    "No messages",
    "Invalid message",
    "The text in the message was too large",
    "Invalid session",
    "Type not supported",
    "A recipient was specified ambiguously",
    "Message in use",
    "Network failure",
    "Invalid edit fields",
    "One or more recipients were invalid or did not resolve to any address",
    "Not supported",
};

bool HasFirstAddress(const TMapiRecipient* list, int count)
{
    return list && count > 0 && !list[0].m_strAddress.IsEmpty();
}

// The display name as it may stand before "<address>": without the characters that would end it
// or start another recipient, and without control characters.
CString CleanName(const CString& name)
{
    std::string out;
    for (const unsigned char c : name.str()) {
        if (c < 0x20 || c == 0x7F)
            out.push_back(' ');
        else if (c != '<' && c != '>' && c != '"' && c != ',' && c != ';' && c != '\\')
            out.push_back(static_cast<char>(c));
    }
    CString clean(out);
    clean.Trim();
    return clean;
}

// A recipient as the mail program takes it: "Name <address>" with a display name, else the address.
void AppendAddresses(const TMapiRecipient* list, int count, std::vector<CString>& out)
{
    for (int i = 0; list && i < count; ++i) {
        const TMapiRecipient& r = list[i];
        if (r.m_strAddress.IsEmpty()) continue;
        const CString name = CleanName(r.m_strName);
        out.push_back(name.IsEmpty() ? r.m_strAddress : name + " <" + r.m_strAddress + ">");
    }
}

// The parent window while the mail program starts: it holds the mouse, has no focus and takes no
// input; afterwards it is enabled, active and focused again.
class CParentWhileMailing {
public:
    explicit CParentWhileMailing(HWND parent) : m_hWnd(IsWindow(parent) ? parent : nullptr)
    {
        if (!m_hWnd) return;
        SetCapture(m_hWnd);
        SetFocus(nullptr);
        m_bDisabled = IsWindowEnabled(m_hWnd) != FALSE;
        if (m_bDisabled) EnableWindow(m_hWnd, FALSE);
    }
    ~CParentWhileMailing()
    {
        if (!m_hWnd || !IsWindow(m_hWnd)) return;
        if (GetCapture() == m_hWnd) ReleaseCapture();
        if (m_bDisabled) EnableWindow(m_hWnd, TRUE);
        SetActiveWindow(m_hWnd);
        SetFocus(m_hWnd);
    }
    CParentWhileMailing(const CParentWhileMailing&) = delete;
    CParentWhileMailing& operator=(const CParentWhileMailing&) = delete;

private:
    HWND m_hWnd;
    bool m_bDisabled = false;
};

// The attachment text split at each "\n", the piece after the last one included.
std::vector<CString> SplitPaths(const CString& paths)
{
    std::vector<CString> out;
    if (paths.IsEmpty()) return out;
    int start = 0;
    while (static_cast<int>(out.size()) < CMapiMail::kMaxAttachments) {
        const int end = paths.Find('\n', start);
        out.push_back(paths.Mid(start, end < 0 ? paths.GetLength() - start : end - start));
        if (end < 0) break;
        start = end + 1;
    }
    return out;
}

// The mail program's end as a mail result; -1 when the program proved unusable.
int ResultOfProgram(HANDLE process)
{
    if (WaitForProcess(process, CMapiMail::s_nProgramWaitMs) != WAIT_OBJECT_0) return SUCCESS_SUCCESS;
    DWORD code = MAPI_E_FAILURE;
    if (!GetExitCodeProcess(process, &code)) return MAPI_E_FAILURE;
    switch (code) {
    case 0: return SUCCESS_SUCCESS;
    case kMailerMissingFile: return MAPI_E_ATTACHMENT_NOT_FOUND;
    case kMailerNoPermission: return kMapiAttachmentOpenFailure;
    case kMailerMissingTool: return -1;
    default: return MAPI_E_FAILURE;
    }
}

} // namespace

DWORD CMapiMail::s_nProgramWaitMs = 30000;

CMapiMail::~CMapiMail()
{
    SafeDeleteArray(m_pTo);
    SafeDeleteArray(m_pCc);
    SafeDeleteArray(m_pBcc);
}

BOOL CMapiMail::SetCount(TMapiRecipient*& list, int& count, int n)
{
    SafeDeleteArray(list);
    count = n;
    if (n < 1) {
        count = 0;
        return FALSE;
    }
    if (!SafeNewArray(list, n)) {
        count = 0;
        return FALSE;
    }
    return TRUE;
}

BOOL CMapiMail::SetToCount(int n)
{
    return SetCount(m_pTo, m_nToCount, n);
}

BOOL CMapiMail::SetCcCount(int n)
{
    return SetCount(m_pCc, m_nCcCount, n);
}

BOOL CMapiMail::SetBccCount(int n)
{
    return SetCount(m_pBcc, m_nBccCount, n);
}

BOOL CMapiMail::IsValid() const
{
    if (!m_hWndParent) return FALSE;
    return HasFirstAddress(m_pTo, m_nToCount) || HasFirstAddress(m_pCc, m_nCcCount) ||
           HasFirstAddress(m_pBcc, m_nBccCount);
}

CString CMapiMail::ResultText(int code)
{
    const int known = static_cast<int>(sizeof kResultTexts / sizeof kResultTexts[0]);
    if (code < 0 || code >= known || !kResultTexts[code]) return "Unknown Error";
    return kResultTexts[code];
}

BOOL CMapiMail::Fail(const char* text, bool box)
{
    if (m_pErrorText) *m_pErrorText = text;
    if (box && m_bShowErrors) AfxMessageBox(text, MB_OK | MB_ICONERROR);
    return FALSE;
}

BOOL CMapiMail::Send()
{
    if (!IsValid()) return Fail(m_hWndParent ? kNoRecipient : kNoParent, false);
    UserMailMessage mail;
    mail.subject = m_strSubject;
    mail.body = m_strText;
    AppendAddresses(m_pTo, m_nToCount, mail.to);
    AppendAddresses(m_pCc, m_nCcCount, mail.cc);
    AppendAddresses(m_pBcc, m_nBccCount, mail.bcc);
    mail.attachments = SplitPaths(m_strAttachmentPaths);

    HANDLE process = nullptr;
    int result = SUCCESS_SUCCESS;
    {
        const CParentWhileMailing parent(m_hWndParent);
        result = static_cast<int>(ComposeMailWithUserProgram(mail, nullptr, &process));
        if (result == SUCCESS_SUCCESS) {
            result = ResultOfProgram(process);
            CloseProcessHandle(process);
        }
    }
    // Neither a program that cannot be started nor one that lacks its tools can send mail.
    if (result == MAPI_E_FAILURE && !process) return Fail(kLoadFailed, true);
    if (result < 0) return Fail(kLoadFailed, true);
    m_nResult = result;
    if (m_pErrorText) *m_pErrorText = ResultText(result);
    return result == SUCCESS_SUCCESS;
}
