#include "app/core/DesktopIntegration.h"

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

constexpr const char* kEntryPath = "applications/zeva.desktop";
constexpr const char* kMimePackagePath = "mime/packages/zeva.xml";
constexpr const char* kAppIconName = "zeva";
// A cache tool that hangs must not hold up the start.
constexpr DWORD kToolTimeoutMs = 20000;
constexpr DWORD kToolKillWaitMs = 1000;

// Simple original art: a rising price line on a dark tile, and the two document kinds.
constexpr const char* kAppIcon =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="48" height="48" viewBox="0 0 48 48">
<rect x="2" y="2" width="44" height="44" rx="8" fill="#1f3a5f"/>
<polyline points="8,36 17,27 24,31 33,18 40,12" fill="none" stroke="#5fd35f" stroke-width="4" stroke-linejoin="round" stroke-linecap="round"/>
<circle cx="40" cy="12" r="3" fill="#ffd24a"/>
</svg>
)";
constexpr const char* kPredictionIcon =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="48" height="48" viewBox="0 0 48 48">
<path d="M10 3h20l10 10v32H10z" fill="#ffffff" stroke="#1f3a5f" stroke-width="2"/>
<path d="M30 3v10h10" fill="none" stroke="#1f3a5f" stroke-width="2"/>
<polyline points="14,37 20,30 25,33 31,23 36,19" fill="none" stroke="#2e8b57" stroke-width="3" stroke-linejoin="round"/>
</svg>
)";
constexpr const char* kPortfolioIcon =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="48" height="48" viewBox="0 0 48 48">
<path d="M10 3h20l10 10v32H10z" fill="#ffffff" stroke="#1f3a5f" stroke-width="2"/>
<path d="M30 3v10h10" fill="none" stroke="#1f3a5f" stroke-width="2"/>
<rect x="14" y="30" width="5" height="9" fill="#1f6fbf"/>
<rect x="21.5" y="24" width="5" height="15" fill="#1f6fbf"/>
<rect x="29" y="19" width="5" height="20" fill="#1f6fbf"/>
</svg>
)";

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
    return XmlEscaped(out);
}

CString IconFileName(const char* mimeType)
{
    CString name = mimeType;
    name.Replace('/', '-');
    return name;
}

bool SameContent(const fs::path& path, const std::string& content)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    const std::string present((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return present == content;
}

bool RunToolBounded(const std::vector<CString>& argv)
{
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
    return result.started && result.ended && !result.signaled && result.exitCode == 0;
}

std::mutex g_runnerLock;
DesktopToolRunner g_runner;

bool RunTool(const std::vector<CString>& argv)
{
    DesktopToolRunner runner;
    {
        std::lock_guard lock(g_runnerLock);
        runner = g_runner;
    }
    try {
        return runner ? runner(argv) : RunToolBounded(argv);
    } catch (...) {
        return false;
    }
}

bool StartsWith(const CString& text, const char* prefix)
{
    return text.str().rfind(prefix, 0) == 0;
}

} // namespace

const std::vector<TDesktopFileType>& GetDesktopFileTypes()
{
    static const std::vector<TDesktopFileType> types = {
        {"application/x-zeva-prediction", "ZEVA prediction file", {"*.zvn"}, std::string("ZEVAFile\0", 9)},
        {"application/x-zeva-portfolio", "ZEVA portfolio", {"*.nnp", "*.nnb"}, "ZEVAPortfolio"},
    };
    return types;
}

std::string BuildDesktopEntry(const CString& programPath)
{
    if (programPath.IsEmpty() || HasLineBreakOrNul(programPath)) return std::string();
    std::string mimeTypes;
    for (const TDesktopFileType& type : GetDesktopFileTypes())
        mimeTypes += std::string(type.mimeType) + ";";
    const CString exec = QuoteExecLine({programPath}) + " %f";
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=ZEVA\n"
           "Exec=" +
           EscapeDesktopValue(exec).str() +
           "\n"
           "Icon=" +
           kAppIconName +
           "\n"
           "MimeType=" +
           mimeTypes +
           "\n"
           "Categories=Office;Finance;\n"
           "Terminal=false\n";
}

std::string BuildMimePackage()
{
    std::ostringstream xml;
    xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
    for (const TDesktopFileType& type : GetDesktopFileTypes()) {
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

std::vector<TDesktopFile> BuildDesktopIntegrationFiles(const CString& programPath)
{
    std::vector<TDesktopFile> files;
    if (std::string entry = BuildDesktopEntry(programPath); !entry.empty())
        files.push_back({kEntryPath, std::move(entry)});
    files.push_back({kMimePackagePath, BuildMimePackage()});
    files.push_back({CString("icons/hicolor/scalable/apps/") + kAppIconName + ".svg", kAppIcon});
    const char* typeIcons[] = {kPredictionIcon, kPortfolioIcon};
    const std::vector<TDesktopFileType>& types = GetDesktopFileTypes();
    for (size_t i = 0; i < types.size(); ++i)
        files.push_back(
            {"icons/hicolor/scalable/mimetypes/" + IconFileName(types[i].mimeType) + ".svg", typeIcons[i]});
    return files;
}

TDesktopIntegrationResult RegisterDesktopIntegration(const CString& programPath, const CString& dataHome)
{
    TDesktopIntegrationResult result;
    const CString home = dataHome.IsEmpty() ? GetXdgDataDirs().front() : dataHome;
    const fs::path root(home.str());
    bool mimeChanged = false, entryChanged = false;
    for (const TDesktopFile& file :
         BuildDesktopIntegrationFiles(programPath.IsEmpty() ? GetProgramFile() : programPath)) {
        const fs::path path = root / file.relativePath.str();
        if (SameContent(path, file.content)) continue;
        std::error_code ec;
        fs::create_directories(path.parent_path(), ec);
        if (!WriteFileReplacing(path.c_str(), file.content.data(), file.content.size())) continue;
        result.written.push_back(file.relativePath);
        mimeChanged |= StartsWith(file.relativePath, "mime/");
        entryChanged |= StartsWith(file.relativePath, "applications/");
    }
    // A cache that was never built (the tool was missing last time) is built now.
    std::error_code ec;
    if (mimeChanged || !fs::exists(root / "mime" / "globs2", ec))
        result.mimeDatabaseUpdated = RunTool({"update-mime-database", (root / "mime").c_str()});
    if (entryChanged || !fs::exists(root / "applications" / "mimeinfo.cache", ec))
        result.desktopDatabaseUpdated = RunTool({"update-desktop-database", (root / "applications").c_str()});
    return result;
}

DesktopToolRunner SetDesktopToolRunner(DesktopToolRunner runner)
{
    std::lock_guard lock(g_runnerLock);
    DesktopToolRunner previous = std::move(g_runner);
    g_runner = std::move(runner);
    return previous;
}
