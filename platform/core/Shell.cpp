/*
 * Opens documents and web addresses, composes mail and looks up the default browser by starting
 * the desktop's xdg programs. An open request runs through OpenRequest: CheckOpenRequest decides
 * on the target, and only an accepted one reaches RunOpener. Inside, 0 means success and other
 * values are ShellExecute error codes, which the two public functions turn into an HINSTANCE and a
 * last error. Mail requests are checked in full before the mail program is started.
 */
#include "platform/core/Shell.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/core/DesktopEntry.h"
#include "platform/core/Process.h"

namespace {

// What ShellExecute answers on success; callers only test for "above 32".
constexpr INT_PTR kShellSuccess = 42;
// xdg-settings only reads configuration; a hung one is ended after this long.
constexpr DWORD kSettingsTimeoutMs = 10000;
// Passed on when a timed-out xdg-settings is told to end.
constexpr DWORD kSettingsEndWaitMs = 1000;

// An empty variable counts as unset. The result may point into the environment, so it should be
// copied before the environment is changed.
const char* ProgramFromEnv(const char* variable, const char* fallback)
{
    const char* p = std::getenv(variable);
    return p && *p ? p : fallback;
}

bool HasControlChar(std::string_view s)
{
    // Read as unsigned, so the bytes of UTF-8 names (0x80 and above) are not taken for control
    // characters.
    for (const unsigned char c : s) {
        if (c < 0x20 || c == 0x7F) return true;
    }
    return false;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix)
{
    // The size test has to come first: a string_view need not end in a NUL, and strncasecmp could
    // read past a shorter one.
    return s.size() >= prefix.size() && strncasecmp(s.data(), prefix.data(), prefix.size()) == 0;
}

// A scheme is two or more letters, digits, '+', '-' or '.' before a ':' (one letter is a drive).
bool HasUrlScheme(std::string_view s)
{
    // "C:\x" has its colon at 1 and is no scheme; "javascript:x" has it at 10 and is one. "a/b:c"
    // is none, because '/' is not allowed before the colon.
    const size_t colon = s.find(':');
    if (colon == std::string_view::npos || colon < 2 || !std::isalpha(static_cast<unsigned char>(s[0])))
        return false;
    for (size_t i = 1; i < colon; ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
    }
    return true;
}

bool IsOpenableUrl(std::string_view s)
{
    for (const std::string_view web : {"http://", "https://"}) {
        if (StartsWithNoCase(s, web)) return s.size() > web.size();
    }
    return StartsWithNoCase(s, "mailto:");
}

std::string CurrentDirectory()
{
    std::string buf(4096, '\0');
    // ERANGE means that the buffer is too small, so it doubles: 4096, 8192 and so on. Other errors
    // give an empty string.
    while (!::getcwd(buf.data(), buf.size())) {
        if (errno != ERANGE) return std::string();
        buf.resize(buf.size() * 2);
    }
    // Going through c_str() cuts the result at the NUL and drops the unused rest of the buffer.
    return buf.c_str();
}

// An absolute form of path; the opener then can never take it for an option.
std::string Absolute(const std::string& path, const std::string& base)
{
    if (!path.empty() && path[0] == '/') return path;
    // A relative base is itself resolved against the current directory; the inner call has an
    // empty base, so it goes no deeper. With "/home/u" as current directory, "a.txt" and base
    // "docs" give "/home/u/docs/a.txt".
    const std::string dir = base.empty()     ? CurrentDirectory()
                            : base[0] == '/' ? base
                                             : Absolute(base, std::string());
    return (dir.empty() || dir.back() == '/' ? dir : dir + "/") + path;
}

int ShellCodeFromErrno(int err)
{
    switch (err) {
    case ENOENT: return SE_ERR_FNF;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return SE_ERR_PNF;
    case EACCES:
    case EPERM: return SE_ERR_ACCESSDENIED;
    case ENOMEM: return SE_ERR_OOM;
    default: return SE_ERR_FNF;
    }
}

// SE_ERR_NOASSOC has no case of its own and takes the default.
DWORD LastErrorFromShellCode(int code)
{
    switch (code) {
    case SE_ERR_FNF: return ERROR_FILE_NOT_FOUND;
    case SE_ERR_PNF: return ERROR_PATH_NOT_FOUND;
    case SE_ERR_ACCESSDENIED: return ERROR_ACCESS_DENIED;
    case SE_ERR_OOM: return ERROR_NOT_ENOUGH_MEMORY;
    default: return ERROR_NO_ASSOCIATION;
    }
}

// Checks a document path: 0 and its absolute form when it names a readable regular file.
int CheckDocument(const std::string& file, const std::string& directory, std::string& target)
{
    struct stat st {};
    target = Absolute(file, directory);
    // The name is tried unchanged first, since a backslash is a legal character in a file name
    // here. Only if that fails are the separators converted.
    if (::stat(target.c_str(), &st) != 0 && file.find('\\') != std::string::npos) {
        // A path kept in Windows form names the same file with '/' separators.
        std::string native = file;
        for (char& c : native)
            c = c == '\\' ? '/' : c;
        target = Absolute(native, directory);
    }
    // Asked again because target may have changed, and so that errno belongs to this very path.
    // stat follows links, so a link to a regular file is accepted.
    if (::stat(target.c_str(), &st) != 0) return ShellCodeFromErrno(errno);
    if (!S_ISREG(st.st_mode)) return SE_ERR_NOASSOC;
    if (::access(target.c_str(), R_OK) != 0) return SE_ERR_ACCESSDENIED;
    return 0;
}

// Decides what the opener gets: 0 and the target, or the ShellExecute error code.
int CheckOpenRequest(LPCSTR verb, LPCSTR file, LPCSTR directory, std::string& target)
{
    // A null or empty verb means "open"; others, such as "print", are refused.
    if (verb && *verb && strcasecmp(verb, "open") != 0) return SE_ERR_NOASSOC;
    if (!file || !*file) return SE_ERR_FNF;
    const std::string_view f(file);
    if (HasControlChar(f)) return SE_ERR_NOASSOC;
    std::string dir;
    // Checked even when file is a web address, because RunOpener uses the directory as the
    // opener's working directory.
    if (directory && *directory) {
        struct stat st {};
        if (HasControlChar(directory) || ::stat(directory, &st) != 0 || !S_ISDIR(st.st_mode))
            return SE_ERR_PNF;
        dir = directory;
    }
    // Must come before the HasUrlScheme test, which would also match http, https and mailto and
    // refuse them.
    if (IsOpenableUrl(f)) {
        target = file;
        return 0;
    }
    if (HasUrlScheme(f)) return SE_ERR_NOASSOC; // file:, javascript:, ftp: and the rest
    return CheckDocument(file, dir, target);
}

int RunOpener(const std::string& target, LPCSTR directory, bool keepHandle, HANDLE& process)
{
    ProcessStartOptions o;
    if (directory && *directory) o.workingDirectory = directory;
    o.keepHandle = keepHandle;
    const ProcessResult r = StartProcess({ProgramFromEnv("QX_OPENER", "xdg-open"), CString(target)}, o);
    // The document was checked earlier, so ENOENT is taken to mean that the opener program is
    // missing: no association instead of file not found.
    if (!r.started) return r.error == ENOENT ? SE_ERR_NOASSOC : ShellCodeFromErrno(r.error);
    process = r.hProcess;
    return 0;
}

int OpenRequest(LPCSTR verb, LPCSTR file, LPCSTR directory, bool keepHandle, HANDLE& process)
{
    process = nullptr;
    std::string target;
    const int refused = CheckOpenRequest(verb, file, directory, target);
    return refused ? refused : RunOpener(target, directory, keepHandle, process);
}

// The number is carried in the pointer itself, so the result can be compared but not dereferenced.
HINSTANCE AsInstance(INT_PTR code)
{
    return reinterpret_cast<HINSTANCE>(code);
}

// ---- mail --------------------------------------------------------------------------------------
// An address goes to the mail program as one argument, which it may turn into a mailto address:
// only the characters of a plain address are let through, so none can add headers, options or
// attachments.
bool NormaliseAddress(const CString& given, std::string& address)
{
    std::string_view a(given.str());
    // "Name <address>": the name as it stands (no '<', '>', '"', ',' or control characters), the
    // address checked as a plain one.
    std::string_view name;
    // a.back() is read only after a '<' was found, so the view is not empty. "Sales <SMTP:a@b>"
    // has '<' at 6 and 16 characters, so the address is the 16 - 6 - 2 = 8 characters "SMTP:a@b",
    // and the result is "Sales <a@b>".
    if (const size_t open = a.rfind('<'); open != std::string_view::npos && a.back() == '>') {
        name = a.substr(0, open);
        a = a.substr(open + 1, a.size() - open - 2);
        while (!name.empty() && name.back() == ' ')
            name.remove_suffix(1);
        for (const unsigned char c : name)
            if (c < 0x20 || c == 0x7F || c == '<' || c == '>' || c == '"' || c == ',') return false;
        // The name opens the finished argument, so a leading '-' could be read as an option.
        // Brackets without a name before them are refused as well.
        if (name.empty() || name[0] == '-') return false;
    }
    if (StartsWithNoCase(a, "SMTP:")) a.remove_prefix(5);
    // '?', '&' and '%' are left out because in a mailto address they start, separate or escape
    // fields. Spaces, commas and quotes are missing too, while bytes from 0x80 up pass the loop
    // below.
    static constexpr std::string_view kAllowed = ".!#$'*+-/=^_`{|}~@";
    const size_t at = a.find('@');
    if (a.empty() || a[0] == '-' || at == 0 || at == std::string_view::npos || at + 1 == a.size())
        return false;
    for (const unsigned char c : a) {
        if (c < 0x80 && !std::isalnum(c) && kAllowed.find(static_cast<char>(c)) == std::string_view::npos)
            return false;
    }
    address = name.empty() ? std::string(a) : std::string(name) + " <" + std::string(a) + ">";
    return true;
}

ULONG MailFailure(ULONG code, const std::string& reason, CString* errorText)
{
    if (errorText) *errorText = CString(reason);
    return code;
}

} // namespace

// The parameters and the show command are ignored. The last error is set on success too, to
// ERROR_SUCCESS, so an older value does not remain.
HINSTANCE ShellExecute(HWND, LPCSTR verb, LPCSTR file, LPCSTR, LPCSTR directory, INT)
{
    HANDLE process = nullptr;
    const int code = OpenRequest(verb, file, directory, false, process);
    SetLastError(code ? LastErrorFromShellCode(code) : ERROR_SUCCESS);
    return AsInstance(code ? code : kShellSuccess);
}

BOOL ShellExecuteEx(SHELLEXECUTEINFO* info)
{
    if (!info) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    HANDLE process = nullptr;
    const int code = OpenRequest(info->lpVerb, info->lpFile, info->lpDirectory,
                                 (info->fMask & SEE_MASK_NOCLOSEPROCESS) != 0, process);
    // Both result fields are written on failure as well; hProcess is then null.
    info->hInstApp = AsInstance(code ? code : kShellSuccess);
    info->hProcess = process;
    SetLastError(code ? LastErrorFromShellCode(code) : ERROR_SUCCESS);
    return code ? FALSE : TRUE;
}

ULONG ComposeMailWithUserProgram(const UserMailMessage& m, CString* errorText, HANDLE* process)
{
    if (process) *process = nullptr;
    std::vector<CString> argv = {ProgramFromEnv("QX_MAILER", "xdg-email"), "--utf8"};
    std::vector<CString> to;
    // Options for cc and bcc go straight into argv. A null option marks the plain recipients,
    // which are collected in to and appended after all options.
    struct {
        const std::vector<CString>& list;
        const char* option;
    } recipients[] = {{m.cc, "--cc"}, {m.bcc, "--bcc"}, {m.to, nullptr}};
    for (const auto& kind : recipients) {
        for (const CString& given : kind.list) {
            std::string address;
            if (!NormaliseAddress(given, address)) {
                return MailFailure(MAPI_E_INVALID_RECIPS, "Not a valid mail address: " + given.str(),
                                   errorText);
            }
            if (kind.option) {
                argv.emplace_back(kind.option);
                argv.emplace_back(address);
            } else {
                to.emplace_back(address);
            }
        }
    }
    if (!m.subject.IsEmpty()) argv.insert(argv.end(), {"--subject", m.subject});
    if (!m.body.IsEmpty()) argv.insert(argv.end(), {"--body", m.body});
    for (const CString& file : m.attachments) {
        // A relative name is resolved against this process's current directory, so the mail
        // program gets a path that does not depend on its own.
        const std::string path = Absolute(file.str(), std::string());
        struct stat st {};
        if (file.IsEmpty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
            return MailFailure(MAPI_E_ATTACHMENT_NOT_FOUND, "Attachment not found: " + file.str(), errorText);
        }
        argv.insert(argv.end(), {"--attach", CString(path)});
    }
    argv.insert(argv.end(), to.begin(), to.end());

    ProcessStartOptions o;
    o.keepHandle = process != nullptr;
    const ProcessResult r = StartProcess(argv, o);
    if (!r.started) {
        return MailFailure(MAPI_E_FAILURE, "The mail program could not be started: " + argv[0].str(),
                           errorText);
    }
    // Set only after a successful start; on the failure paths the caller finds the null written at
    // the top.
    if (process) *process = r.hProcess;
    if (errorText) errorText->Empty();
    return SUCCESS_SUCCESS;
}

CString GetDefaultWebBrowserId()
{
    ProcessStartOptions o;
    o.wait = true;
    o.captureStdout = true;
    o.timeoutMs = kSettingsTimeoutMs;
    const ProcessResult r =
        StartProcess({ProgramFromEnv("QX_XDG_SETTINGS", "xdg-settings"), "get", "default-web-browser"}, o);
    // Without this a hung program would go on running after the call has given up on it.
    if (r.timedOut) TerminateProcessGracefully(static_cast<DWORD>(r.pid), kSettingsEndWaitMs);
    if (!r.started || !r.ended || r.exitCode != 0) return CString();
    CString id = r.output;
    const int newline = id.Find('\n');
    // Keeps the first line only: "browser.desktop\n" becomes "browser.desktop". An empty result
    // stands for no known browser.
    if (newline >= 0) id.Truncate(newline);
    id.Trim();
    return id;
}

bool GetDefaultWebBrowserCommand(std::vector<CString>& argv, const CString& url)
{
    argv.clear();
    const CString id = GetDefaultWebBrowserId();
    CDesktopEntry entry;
    // The steps depend on each other and stop at the first failure: an id is needed to load the
    // desktop entry, and the entry to build the command. argv is to be used only when the result
    // is true.
    return !id.IsEmpty() && entry.LoadById(id) && entry.GetCommand(argv, url);
}

CString GetDefaultWebBrowserPath()
{
    std::vector<CString> argv;
    if (!GetDefaultWebBrowserCommand(argv)) return CString();
    // Only the program is looked up; the other arguments of the browser's command are dropped.
    return FindProgramInPath(argv[0]);
}
