#include "platform/core/DesktopEntry.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

constexpr const char* kMainGroup = "[Desktop Entry]";
constexpr const char* kDefaultDataDirs = "/usr/local/share:/usr/share";
constexpr std::string_view kSuffix = ".desktop";
// Characters that the Exec rules allow only inside a quoted argument.
constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
// Characters that a backslash escapes inside a quoted argument.
constexpr std::string_view kQuotedEscapes = "\"`$\\";

std::string TrimSpaces(const std::string& s)
{
    const size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return std::string();
    const size_t e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

bool IsRegularFile(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void AddAbsoluteDirs(const std::string& list, std::vector<CString>& out)
{
    size_t start = 0;
    for (;;) {
        const size_t end = list.find(':', start);
        const std::string dir =
            list.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!dir.empty() && dir[0] == '/') out.emplace_back(dir);
        if (end == std::string::npos) return;
        start = end + 1;
    }
}

bool IsFileFieldCode(char c)
{
    return c == 'f' || c == 'F' || c == 'u' || c == 'U';
}

} // namespace

// ---- values ----------------------------------------------------------------------------------
CString UnescapeDesktopValue(const CString& raw)
{
    const std::string& s = raw.str();
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\' || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        switch (s[i + 1]) {
        case 's': out += ' '; break;
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case '\\': out += '\\'; break;
        default: out += s[i]; continue; // not an escape: the backslash stays
        }
        ++i;
    }
    return CString(std::move(out));
}

CString EscapeDesktopValue(const CString& text)
{
    const std::string& s = text.str();
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        switch (s[i]) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        // A reader drops spaces after '=', so a leading one must be written as an escape.
        case ' ': out += i == 0 ? "\\s" : " "; break;
        default: out += s[i];
        }
    }
    return CString(std::move(out));
}

// ---- files -----------------------------------------------------------------------------------
bool CDesktopEntry::Load(const CString& path)
{
    m_path = path;
    m_values.clear();
    std::ifstream in(path.str(), std::ios::binary);
    if (!in) return false;
    bool inMain = false, sawMain = false;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string t = TrimSpaces(line);
        if (t.empty() || t[0] == '#') continue;
        if (t[0] == '[') {
            inMain = t == kMainGroup;
            sawMain = sawMain || inMain;
            continue;
        }
        if (!inMain) continue;
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = TrimSpaces(line.substr(0, eq));
        const size_t valueAt = line.find_first_not_of(" \t", eq + 1);
        std::string value = valueAt == std::string::npos ? std::string() : line.substr(valueAt);
        if (key.empty() || HasKey(key.c_str())) continue; // a repeated key: the first one counts
        m_values.emplace_back(CString(key), CString(std::move(value)));
    }
    return sawMain;
}

bool CDesktopEntry::LoadById(const CString& id)
{
    CString path;
    if (!FindDesktopEntry(id, path)) return false;
    return Load(path) && !IsHidden();
}

bool CDesktopEntry::HasKey(const char* key) const
{
    for (const auto& kv : m_values) {
        if (kv.first == key) return true;
    }
    return false;
}

CString CDesktopEntry::GetValue(const char* key) const
{
    for (const auto& kv : m_values) {
        if (kv.first == key) return UnescapeDesktopValue(kv.second);
    }
    return CString();
}

bool CDesktopEntry::GetCommand(std::vector<CString>& argv, const CString& target) const
{
    argv.clear();
    std::vector<CString> raw;
    if (!HasKey("Exec") || !SplitExecLine(GetExec(), raw)) return false;
    // The program itself never comes from a field code: a target must not become what runs.
    const std::string& program = raw[0].str();
    for (size_t i = program.find('%'); i != std::string::npos; i = program.find('%', i + 2)) {
        if (i + 1 < program.size() && program[i + 1] != '%') return false;
    }
    argv = ExpandExecFieldCodes(raw, target);
    return !argv.empty() && !argv[0].IsEmpty();
}

std::vector<CString> GetXdgDataDirs()
{
    std::vector<CString> dirs;
    const char* home = std::getenv("XDG_DATA_HOME");
    if (home && home[0] == '/') {
        dirs.emplace_back(home);
    } else if (const char* h = std::getenv("HOME"); h && h[0] == '/') {
        dirs.emplace_back(std::string(h) + "/.local/share");
    }
    const char* list = std::getenv("XDG_DATA_DIRS");
    AddAbsoluteDirs(list && *list ? list : kDefaultDataDirs, dirs);
    return dirs;
}

bool FindDesktopEntry(const CString& id, CString& path)
{
    std::string name = id.str();
    if (name.size() < kSuffix.size() ||
        name.compare(name.size() - kSuffix.size(), kSuffix.size(), kSuffix) != 0) {
        name += kSuffix;
    }
    // An id names a file in the folder; anything that could leave it is refused.
    if (name == kSuffix || name.find('/') != std::string::npos || name.find('\0') != std::string::npos ||
        name[0] == '.') {
        return false;
    }
    for (const CString& dir : GetXdgDataDirs()) {
        const std::string candidate = dir.str() + "/applications/" + name;
        if (IsRegularFile(candidate)) {
            path = CString(candidate);
            return true;
        }
    }
    return false;
}

// ---- Exec lines --------------------------------------------------------------------------------
bool SplitExecLine(const CString& exec, std::vector<CString>& argv)
{
    argv.clear();
    const std::string& s = exec.str();
    std::string arg;
    bool inArg = false, quoted = false;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (quoted) {
            if (c == '"') {
                quoted = false;
            } else if (c == '\\' && i + 1 < s.size() &&
                       kQuotedEscapes.find(s[i + 1]) != std::string_view::npos) {
                arg += s[++i];
            } else {
                arg += c;
            }
        } else if (c == ' ' || c == '\t' || c == '\n') {
            if (inArg) argv.emplace_back(std::move(arg));
            arg.clear();
            inArg = false;
        } else if (c == '"') {
            quoted = inArg = true;
        } else {
            arg += c;
            inArg = true;
        }
    }
    if (quoted) {
        argv.clear();
        return false;
    }
    if (inArg) argv.emplace_back(std::move(arg));
    return !argv.empty();
}

std::vector<CString> ExpandExecFieldCodes(const std::vector<CString>& argv, const CString& target)
{
    std::vector<CString> out;
    bool targetPlaced = false;
    for (const CString& a : argv) {
        const std::string& s = a.str();
        std::string result;
        bool onlyDroppedCodes = !s.empty();
        for (size_t i = 0; i < s.size(); ++i) {
            if (s[i] != '%' || i + 1 == s.size()) {
                result += s[i];
                onlyDroppedCodes = false;
                continue;
            }
            const char code = s[++i];
            if (code == '%') {
                result += '%';
                onlyDroppedCodes = false;
            } else if (IsFileFieldCode(code) && !targetPlaced) {
                targetPlaced = true;
                if (!target.IsEmpty()) {
                    result += target.str();
                    onlyDroppedCodes = false;
                }
            }
        }
        if (!onlyDroppedCodes) out.emplace_back(std::move(result));
    }
    return out;
}

CString QuoteExecLine(const std::vector<CString>& argv)
{
    std::string line;
    for (const CString& a : argv) {
        const std::string& s = a.str();
        if (!line.empty()) line += ' ';
        const bool quote = s.empty() || s.find_first_of(kReserved) != std::string::npos;
        if (quote) line += '"';
        for (const char c : s) {
            if (c == '%') {
                line += "%%";
                continue;
            }
            if (quote && kQuotedEscapes.find(c) != std::string_view::npos) line += '\\';
            line += c;
        }
        if (quote) line += '"';
    }
    return CString(std::move(line));
}
