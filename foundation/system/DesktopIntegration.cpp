/*
 * Renders a program's description into text files held in memory, then brings the disk into line
 * with them. The Build functions only return strings, so the whole layout can be inspected without
 * touching a folder; WriteDesktopIntegration compares, writes and then runs the cache tools. Tools
 * go through a replaceable runner, a global guarded by its own lock, and a tool's failure comes
 * back only as a false flag in the result.
 */
#include "foundation/system/DesktopIntegration.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>

#include "platform/core/DesktopEntry.h"
#include "platform/core/Process.h"
#include "platform/core/ReplaceFile.h"

namespace fs = std::filesystem;

namespace {

// A cache tool that hangs must not hold up the start.
constexpr DWORD kToolTimeoutMs = 20000;
constexpr DWORD kToolKillWaitMs = 1000;

// Works in one pass, so the ampersand of an entity just added is not escaped again: a<b&c becomes
// a&lt;b&amp;c. The double quote is covered because MagicValue's result stands inside a quoted
// attribute.
std::string XmlEscaped(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// A magic value in the database's string form: a NUL as "\0", backslashes doubled.
std::string MagicValue(const std::string& bytes)
{
    std::string out;
    for (const char c : bytes) {
        if (c == '\0') {
            out += "\\0";
        } else if (c == '\\') {
            out += "\\\\";
        } else {
            out += c;
        }
    }
    // XML escaping comes last because a reader undoes it first: the bytes a, NUL, & end up as
    // a\0&amp;.
    return XmlEscaped(out);
}

// Gives the icon name for a type, with text/plain becoming text-plain. The package's icon element
// and the icon's file name both come from here and must agree, or the type shows no icon.
CString IconFileName(const char* mimeType)
{
    CString name = mimeType;
    name.Replace('/', '-');
    return name;
}

// A file that is missing or cannot be opened counts as different, so the caller goes on to write
// it.
bool SameContent(const fs::path& path, const std::string& content)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    const std::string present((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return present == content;
}

bool RunToolBounded(const std::vector<CString>& argv)
{
    // A tool that is not installed is an ordinary case and ends here, before any process is
    // started.
    if (argv.empty() || FindProgramInPath(argv[0]).IsEmpty()) return false;
    ProcessStartOptions options;
    options.wait = true;
    options.timeoutMs = kToolTimeoutMs;
    options.captureStdout = true; // the tools' chatter is no concern of the program's
    const ProcessResult result = StartProcess(argv, options);
    if (result.timedOut) {
        TerminateProcessGracefully(static_cast<DWORD>(result.pid), kToolKillWaitMs);
        return false;
    }
    // The exit code means something only for a process that started and ended by itself, hence the
    // checks before it.
    return result.started && result.ended && !result.signaled && result.exitCode == 0;
}

// Guards g_runner; an empty g_runner stands for RunToolBounded.
std::mutex g_runnerLock;
DesktopToolRunner g_runner;

bool RunTool(const std::vector<CString>& argv)
{
    // The runner is copied under the lock and called after its release, so a slow tool does not
    // block SetDesktopToolRunner and a runner may itself call that function.
    DesktopToolRunner runner;
    {
        std::lock_guard lock(g_runnerLock);
        runner = g_runner;
    }
    try {
        return runner ? runner(argv) : RunToolBounded(argv);
    } catch (...) {
        // A runner that throws counts as a failed tool; the files are already written by then.
        return false;
    }
}

bool StartsWith(const CString& text, const char* prefix)
{
    return text.str().rfind(prefix, 0) == 0;
}

} // namespace

std::string BuildDesktopEntry(const TDesktopIntegration& desktop)
{
    // A line break in the path would end the Exec line early and let the rest be read as further
    // keys.
    if (desktop.programPath.IsEmpty() || HasLineBreakOrNul(desktop.programPath)) return std::string();
    std::string mimeTypes;
    for (const TDesktopFileType& type : desktop.types)
        mimeTypes += std::string(type.mimeType) + ";";
    // The %f is added after quoting so that it remains a field code, which the desktop replaces by
    // the opened file; inside the quoted path it would be part of the name. Escaping for the entry
    // format then covers the whole value.
    const CString exec = QuoteExecLine({desktop.programPath}) + " %f";
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=" +
           std::string(desktop.displayName) +
           "\n"
           "Exec=" +
           EscapeDesktopValue(exec).str() +
           "\n"
           "Icon=" +
           desktop.name +
           "\n"
           "MimeType=" +
           mimeTypes +
           "\n"
           "Categories=Office;Finance;\n"
           "Terminal=false\n";
}

std::string BuildMimePackage(const TDesktopIntegration& desktop)
{
    std::ostringstream xml;
    xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
    for (const TDesktopFileType& type : desktop.types) {
        xml << "  <mime-type type=\"" << type.mimeType << "\">\n"
            << "    <comment>" << XmlEscaped(type.comment) << "</comment>\n";
        for (const char* glob : type.globs)
            xml << "    <glob pattern=\"" << glob << "\"/>\n";
        xml << "    <magic priority=\"50\">\n"
            << "      <match type=\"string\" offset=\"0\" value=\"" << MagicValue(type.magic) << "\"/>\n"
            << "    </magic>\n"
            << "    <icon name=\"" << IconFileName(type.mimeType).str() << "\"/>\n"
            << "  </mime-type>\n";
    }
    xml << "</mime-info>\n";
    return xml.str();
}

std::vector<TDesktopFile> BuildDesktopIntegrationFiles(const TDesktopIntegration& desktop)
{
    const CString name = desktop.name;
    std::vector<TDesktopFile> files;
    // Without a usable program path only the entry is left out; the package and icons are still
    // produced.
    if (std::string entry = BuildDesktopEntry(desktop); !entry.empty())
        files.push_back({"applications/" + name + ".desktop", std::move(entry)});
    files.push_back({"mime/packages/" + name + ".xml", BuildMimePackage(desktop)});
    files.push_back({"icons/hicolor/scalable/apps/" + name + ".svg", desktop.icon});
    for (const TDesktopFileType& type : desktop.types)
        files.push_back(
            {"icons/hicolor/scalable/mimetypes/" + IconFileName(type.mimeType) + ".svg", type.icon});
    return files;
}

TDesktopIntegrationResult WriteDesktopIntegration(TDesktopIntegration desktop, const CString& dataHome)
{
    // The description is taken by value, so filling in the path leaves the caller's copy
    // unchanged.
    if (desktop.programPath.IsEmpty()) desktop.programPath = GetProgramFile();
    TDesktopIntegrationResult result;
    const CString home = dataHome.IsEmpty() ? GetXdgDataDirs().front() : dataHome;
    const fs::path root(home.str());
    // Changes are gathered first because each tool processes a whole folder: one run serves
    // however many files changed. Icons set neither flag.
    bool mimeChanged = false, entryChanged = false;
    for (const TDesktopFile& file : BuildDesktopIntegrationFiles(desktop)) {
        const fs::path path = root / file.relativePath.str();
        if (SameContent(path, file.content)) continue;
        std::error_code ec;
        fs::create_directories(path.parent_path(), ec);
        // A failed write is neither listed nor counted as a change. The content still differs at
        // the next call, which tries again; a folder that could not be created shows up here too.
        if (!WriteFileReplacing(path.c_str(), file.content.data(), file.content.size())) continue;
        result.written.push_back(file.relativePath);
        mimeChanged |= StartsWith(file.relativePath, "mime/");
        entryChanged |= StartsWith(file.relativePath, "applications/");
    }
    // A cache that was never built (the tool was missing last time) is built now.
    std::error_code ec;
    // With the error code overload a failed lookup gives false instead of throwing, and the tool
    // is then run.
    if (mimeChanged || !fs::exists(root / "mime" / "globs2", ec))
        result.mimeDatabaseUpdated = RunTool({"update-mime-database", (root / "mime").c_str()});
    if (entryChanged || !fs::exists(root / "applications" / "mimeinfo.cache", ec))
        result.desktopDatabaseUpdated = RunTool({"update-desktop-database", (root / "applications").c_str()});
    return result;
}

DesktopToolRunner SetDesktopToolRunner(DesktopToolRunner runner)
{
    std::lock_guard lock(g_runnerLock);
    // A moved-from function has an unspecified state, so the assignment that follows is needed
    // even when the new runner is empty.
    DesktopToolRunner previous = std::move(g_runner);
    g_runner = std::move(runner);
    return previous;
}
