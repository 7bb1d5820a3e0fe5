#include "app/core/AutoRunCommands.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <filesystem>

#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/DebugTracer.h"
#include "platform/module/Profile.h"

namespace {

constexpr const char* kBlanks = " \t";

// "/run", "-run2", "/run-1": a run option as the Run entry writes it.
bool IsRunOption(const CString& argument)
{
    const std::string& a = argument.str();
    if (a.size() < 4 || (a[0] != '/' && a[0] != '-') || a.compare(1, 3, "run") != 0) return false;
    size_t i = 4;
    if (i < a.size() && (a[i] == '+' || a[i] == '-')) ++i;
    if (i == a.size()) return a.size() == 4; // a sign needs digits
    for (; i < a.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(a[i]))) return false;
    return true;
}

// A file the document can open: a directory or a missing path is not one.
bool IsOpenableFile(const CString& path)
{
    std::error_code ec;
    return !path.IsEmpty() && std::filesystem::is_regular_file(path.str(), ec);
}

// The start-up file and the shell command belong together; other commands (printing,
// registration) are not this line's business.
bool CommandTakesStartFile(const CCommandLineInfo& cmd)
{
    return cmd.m_nShellCommand == CCommandLineInfo::FileNew ||
           cmd.m_nShellCommand == CCommandLineInfo::FileOpen;
}

void OpenAtStart(CCommandLineInfo& cmd, const CString& file)
{
    cmd.m_strFileName = file;
    cmd.m_nShellCommand = CCommandLineInfo::FileOpen;
}

void NewAtStart(CCommandLineInfo& cmd)
{
    cmd.m_strFileName.Empty();
    cmd.m_nShellCommand = CCommandLineInfo::FileNew;
}

// The number left once the letters of "run" are taken out: a signed decimal, 1 when nothing
// remains.
int RunModeOf(const CString& options)
{
    CString number = options;
    for (const char c : {'r', 'u', 'n', 'R', 'U', 'N'})
        number.Remove(c);
    if (number.IsEmpty()) return 1;
    const long long n = std::strtoll(number, nullptr, 10);
    return static_cast<int>(n < INT_MIN ? INT_MIN : n > INT_MAX ? INT_MAX : n);
}

// Options that are "run" with a number applied to the state; any other form is ignored.
void ApplyRunOption(const CString& options, TAutoRunState& state)
{
    CString letters = options;
    for (const char c : {'-', '.'})
        letters.Remove(c);
    for (char c = '0'; c <= '9'; ++c)
        letters.Remove(c);
    if (letters.CompareNoCase("run") != 0) return;
    state.m_nAutoRunMode = RunModeOf(options);
    state.m_bAutoRunActive = state.m_nAutoRunMode > 0 && state.m_nAutoRunMode < 4 ? 1 : 0;
}

// Where the run option starts in an unquoted command line: a last word "run" with its number, alone
// or after its "/" or "-", so that a folder named "run" or "rerun" inside the path is no option.
int FindRunOption(const CString& s)
{
    const auto blank = [&s](int at) { return at < 0 || s[at] == ' ' || s[at] == '\t'; };
    const auto endsTheLine = [&s](int from) {
        CString rest = s.Mid(from);
        rest.TrimRight(kBlanks);
        return rest.SpanIncluding("0123456789.-").GetLength() == rest.GetLength();
    };
    for (int at = s.GetLength() - 3; at >= 0; --at) {
        if (s.Mid(at, 3) != "run" || !endsTheLine(at + 3)) continue;
        if (blank(at - 1) || ((s[at - 1] == '/' || s[at - 1] == '-') && blank(at - 2))) return at;
    }
    return -1;
}

} // namespace

TStartupProfile ReadStartupProfile()
{
    TStartupProfile profile;
    profile.ReloadLastFile = static_cast<int>(GetProfileInt("Settings", "ReloadLastFile", 0));
    profile.LastPortfolioFile = GetProfileString("Open", "PortfolioName");
    return profile;
}

CString BuildRawCommandLine(const std::vector<CString>& arguments)
{
    CString raw;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const CString& a = arguments[i];
        if (i > 0) {
            raw += " " + a;
        } else if (a == "debug" || IsRunOption(a)) {
            raw = a;
        } else {
            raw = "\"" + a + "\"";
        }
    }
    return raw;
}

void ProcessAutoRunCommands(const CString& rawCommandLine, CCommandLineInfo& cmd, TAutoRunState& state,
                            const TStartupProfile& profile, bool crashGuardFired)
{
    const bool ownsStartFile = CommandTakesStartFile(cmd);
    if (rawCommandLine.IsEmpty()) {
        if (!crashGuardFired && ownsStartFile && cmd.m_strFileName.IsEmpty() && profile.ReloadLastFile != 0 &&
            IsOpenableFile(profile.LastPortfolioFile))
            OpenAtStart(cmd, profile.LastPortfolioFile);
    } else {
        CString s = rawCommandLine;
        if (s[0] == '"') s = s.Mid(1);
        // The options hold no quote, so the file's closing quote is the last one: a quote inside
        // the path stays part of it.
        const int quote = s.ReverseFind('"');
        CString file = s, options;
        if (quote >= 0) {
            file = s.Left(quote);
            options = s.Mid(quote + 1);
        } else {
            if (s.Find("debug") >= 0) {
                StartDefaultTracer();
                WriteTracerStamp();
            }
            if (const int run = FindRunOption(s); run >= 0) {
                file = s.Left(run);
                options = s.Mid(run);
                // The "/" or "-" that introduces the run option is no part of the file.
                file.TrimRight(kBlanks);
                file.TrimRight("/-");
            }
        }
        if (!crashGuardFired) {
            file.Trim(kBlanks);
            options.TrimLeft("/\" \t");
            if (!options.IsEmpty()) ApplyRunOption(options, state);
            if (file == "LastFile") file = profile.LastPortfolioFile;
            if (file.IsEmpty()) {
                state.m_nAutoRunMode = eAutoRunNone;
                state.m_bAutoRunActive = 0;
            }
            if (ownsStartFile) {
                if (IsOpenableFile(file)) {
                    OpenAtStart(cmd, file);
                } else {
                    NewAtStart(cmd);
                }
            }
        }
    }
    state.m_bStartFileGiven = cmd.m_strFileName.IsEmpty() ? 0 : 1;
}

void ClearStartupOptions(CString& rawCommandLine, CCommandLineInfo* cmd, TAutoRunState& state,
                         CZEVAProgMngr& manager)
{
    if (cmd) NewAtStart(*cmd);
    if (rawCommandLine.GetLength() == 1) {
        rawCommandLine.Empty();
        stAutoRunSettings reset;
        reset.AutoRun = FALSE;
        reset.UseLastFile = FALSE;
        reset.RunOptions = 1;
        manager.SetAutoRunSettings(reset, TRUE);
    }
    manager.SetReloadLastFile(0);
    state.m_nAutoRunMode = eAutoRunBoth;
    state.m_bAutoRunActive = 0;
}
