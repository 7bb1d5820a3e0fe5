// qxrc: the resource compiler. Reads a module's .rc file (the subset the system's modules use) and
// writes the module's resource table as C++ records (platform/module/Resources.h).
//
//   qxrc [--library] [--name NAME] [-I DIR]... [--list FILE] [--depfile FILE] -o OUT.cpp IN.rc
//
// --library registers the table behind the module's own (a library's resources). --list writes
// every control the compiler had to place, one a line, so a person can place it properly later.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/Accelerators.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/WndStyles.h"
#include "platform/gui/DialogStyles.h"
#include "platform/gui/Menus.h"
#include "platform/module/Resources.h"

namespace fs = std::filesystem;

namespace {

struct RcError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// ---- symbols --------------------------------------------------------------------------------------
#define QX_SYM(name)                                                                                         \
    {                                                                                                        \
#name, static_cast < long long>(static_cast <DWORD>(name))                                           \
    }
const std::map<std::string, long long>& BuiltinSymbols()
{
    static const std::map<std::string, long long> symbols = {
        QX_SYM(WS_OVERLAPPED),
        QX_SYM(WS_POPUP),
        QX_SYM(WS_CHILD),
        QX_SYM(WS_MINIMIZE),
        QX_SYM(WS_VISIBLE),
        QX_SYM(WS_DISABLED),
        QX_SYM(WS_CLIPSIBLINGS),
        QX_SYM(WS_CLIPCHILDREN),
        QX_SYM(WS_MAXIMIZE),
        QX_SYM(WS_CAPTION),
        QX_SYM(WS_BORDER),
        QX_SYM(WS_DLGFRAME),
        QX_SYM(WS_VSCROLL),
        QX_SYM(WS_HSCROLL),
        QX_SYM(WS_SYSMENU),
        QX_SYM(WS_THICKFRAME),
        QX_SYM(WS_GROUP),
        QX_SYM(WS_TABSTOP),
        QX_SYM(WS_MINIMIZEBOX),
        QX_SYM(WS_MAXIMIZEBOX),
        QX_SYM(WS_SIZEBOX),
        QX_SYM(WS_CHILDWINDOW),
        QX_SYM(WS_OVERLAPPEDWINDOW),
        QX_SYM(WS_POPUPWINDOW),
        QX_SYM(WS_EX_DLGMODALFRAME),
        QX_SYM(WS_EX_NOPARENTNOTIFY),
        QX_SYM(WS_EX_TOPMOST),
        QX_SYM(WS_EX_ACCEPTFILES),
        QX_SYM(WS_EX_TRANSPARENT),
        QX_SYM(WS_EX_TOOLWINDOW),
        QX_SYM(WS_EX_WINDOWEDGE),
        QX_SYM(WS_EX_CLIENTEDGE),
        QX_SYM(WS_EX_CONTEXTHELP),
        QX_SYM(WS_EX_RIGHT),
        QX_SYM(WS_EX_RTLREADING),
        QX_SYM(WS_EX_LEFTSCROLLBAR),
        QX_SYM(WS_EX_CONTROLPARENT),
        QX_SYM(WS_EX_STATICEDGE),
        QX_SYM(WS_EX_APPWINDOW),
        QX_SYM(WS_EX_LAYERED),
        QX_SYM(WS_EX_NOACTIVATE),
        QX_SYM(DS_ABSALIGN),
        QX_SYM(DS_SYSMODAL),
        QX_SYM(DS_3DLOOK),
        QX_SYM(DS_FIXEDSYS),
        QX_SYM(DS_NOFAILCREATE),
        QX_SYM(DS_LOCALEDIT),
        QX_SYM(DS_SETFONT),
        QX_SYM(DS_MODALFRAME),
        QX_SYM(DS_NOIDLEMSG),
        QX_SYM(DS_SETFOREGROUND),
        QX_SYM(DS_CONTROL),
        QX_SYM(DS_CENTER),
        QX_SYM(DS_CENTERMOUSE),
        QX_SYM(DS_CONTEXTHELP),
        QX_SYM(DS_SHELLFONT),
        QX_SYM(BS_PUSHBUTTON),
        QX_SYM(BS_DEFPUSHBUTTON),
        QX_SYM(BS_CHECKBOX),
        QX_SYM(BS_AUTOCHECKBOX),
        QX_SYM(BS_RADIOBUTTON),
        QX_SYM(BS_3STATE),
        QX_SYM(BS_AUTO3STATE),
        QX_SYM(BS_GROUPBOX),
        QX_SYM(BS_USERBUTTON),
        QX_SYM(BS_AUTORADIOBUTTON),
        QX_SYM(BS_PUSHBOX),
        QX_SYM(BS_OWNERDRAW),
        QX_SYM(BS_LEFTTEXT),
        QX_SYM(BS_TEXT),
        QX_SYM(BS_ICON),
        QX_SYM(BS_BITMAP),
        QX_SYM(BS_LEFT),
        QX_SYM(BS_RIGHT),
        QX_SYM(BS_CENTER),
        QX_SYM(BS_TOP),
        QX_SYM(BS_BOTTOM),
        QX_SYM(BS_VCENTER),
        QX_SYM(BS_PUSHLIKE),
        QX_SYM(BS_MULTILINE),
        QX_SYM(BS_NOTIFY),
        QX_SYM(BS_FLAT),
        QX_SYM(SS_LEFT),
        QX_SYM(SS_CENTER),
        QX_SYM(SS_RIGHT),
        QX_SYM(SS_ICON),
        QX_SYM(SS_BLACKRECT),
        QX_SYM(SS_GRAYRECT),
        QX_SYM(SS_WHITERECT),
        QX_SYM(SS_BLACKFRAME),
        QX_SYM(SS_GRAYFRAME),
        QX_SYM(SS_WHITEFRAME),
        QX_SYM(SS_SIMPLE),
        QX_SYM(SS_LEFTNOWORDWRAP),
        QX_SYM(SS_OWNERDRAW),
        QX_SYM(SS_BITMAP),
        QX_SYM(SS_ETCHEDHORZ),
        QX_SYM(SS_ETCHEDVERT),
        QX_SYM(SS_ETCHEDFRAME),
        QX_SYM(SS_REALSIZECONTROL),
        QX_SYM(SS_NOPREFIX),
        QX_SYM(SS_NOTIFY),
        QX_SYM(SS_CENTERIMAGE),
        QX_SYM(SS_RIGHTJUST),
        QX_SYM(SS_REALSIZEIMAGE),
        QX_SYM(SS_SUNKEN),
        QX_SYM(SS_ENDELLIPSIS),
        QX_SYM(SS_PATHELLIPSIS),
        QX_SYM(SS_WORDELLIPSIS),
        QX_SYM(ES_LEFT),
        QX_SYM(ES_CENTER),
        QX_SYM(ES_RIGHT),
        QX_SYM(ES_MULTILINE),
        QX_SYM(ES_UPPERCASE),
        QX_SYM(ES_LOWERCASE),
        QX_SYM(ES_PASSWORD),
        QX_SYM(ES_AUTOVSCROLL),
        QX_SYM(ES_AUTOHSCROLL),
        QX_SYM(ES_NOHIDESEL),
        QX_SYM(ES_OEMCONVERT),
        QX_SYM(ES_READONLY),
        QX_SYM(ES_WANTRETURN),
        QX_SYM(ES_NUMBER),
        QX_SYM(LBS_NOTIFY),
        QX_SYM(LBS_SORT),
        QX_SYM(LBS_NOREDRAW),
        QX_SYM(LBS_MULTIPLESEL),
        QX_SYM(LBS_OWNERDRAWFIXED),
        QX_SYM(LBS_OWNERDRAWVARIABLE),
        QX_SYM(LBS_HASSTRINGS),
        QX_SYM(LBS_USETABSTOPS),
        QX_SYM(LBS_NOINTEGRALHEIGHT),
        QX_SYM(LBS_MULTICOLUMN),
        QX_SYM(LBS_WANTKEYBOARDINPUT),
        QX_SYM(LBS_EXTENDEDSEL),
        QX_SYM(LBS_DISABLENOSCROLL),
        QX_SYM(LBS_NODATA),
        QX_SYM(LBS_NOSEL),
        QX_SYM(LBS_STANDARD),
        QX_SYM(CBS_SIMPLE),
        QX_SYM(CBS_DROPDOWN),
        QX_SYM(CBS_DROPDOWNLIST),
        QX_SYM(CBS_OWNERDRAWFIXED),
        QX_SYM(CBS_OWNERDRAWVARIABLE),
        QX_SYM(CBS_AUTOHSCROLL),
        QX_SYM(CBS_OEMCONVERT),
        QX_SYM(CBS_SORT),
        QX_SYM(CBS_HASSTRINGS),
        QX_SYM(CBS_NOINTEGRALHEIGHT),
        QX_SYM(CBS_DISABLENOSCROLL),
        QX_SYM(IDOK),
        QX_SYM(IDCANCEL),
        QX_SYM(IDABORT),
        QX_SYM(IDRETRY),
        QX_SYM(IDIGNORE),
        QX_SYM(IDYES),
        QX_SYM(IDNO),
        QX_SYM(IDCLOSE),
        QX_SYM(IDHELP),
        QX_SYM(IDC_STATIC),
        QX_SYM(VK_BACK),
        QX_SYM(VK_TAB),
        QX_SYM(VK_RETURN),
        QX_SYM(VK_ESCAPE),
        QX_SYM(VK_SPACE),
        QX_SYM(VK_PRIOR),
        QX_SYM(VK_NEXT),
        QX_SYM(VK_END),
        QX_SYM(VK_HOME),
        QX_SYM(VK_LEFT),
        QX_SYM(VK_UP),
        QX_SYM(VK_RIGHT),
        QX_SYM(VK_DOWN),
        QX_SYM(VK_INSERT),
        QX_SYM(VK_DELETE),
        QX_SYM(VK_F1),
        QX_SYM(VK_F2),
        QX_SYM(VK_F3),
        QX_SYM(VK_F4),
        QX_SYM(VK_F5),
        QX_SYM(VK_F6),
        QX_SYM(VK_F7),
        QX_SYM(VK_F8),
        QX_SYM(VK_F9),
        QX_SYM(VK_F10),
        QX_SYM(VK_F11),
        QX_SYM(VK_F12),
    };
    return symbols;
}
#undef QX_SYM

// ---- tokens ---------------------------------------------------------------------------------------
enum class Tok { End, Ident, Number, String, Punct };

struct Token {
    Tok kind = Tok::End;
    std::string text; // identifier, string contents (UTF-8) or punctuation
    long long value = 0;
    std::string where; // file:line
};

bool IsUtf8(const std::string& s)
{
    for (size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        const size_t n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : 4;
        if (n == 4 || i + n >= s.size() + (n ? 0 : 1)) return n == 0;
        for (size_t k = 1; k <= n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
        i += n;
    }
    return true;
}

// Older .rc files are in the Windows Western code page; its upper half is taken as Latin-1.
std::string ToUtf8(const std::string& s)
{
    if (IsUtf8(s)) return s;
    std::string out;
    for (const char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out += ch;
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

class Lexer {
public:
    void AddLine(std::string line, std::string where)
    {
        m_lines.push_back({std::move(line), std::move(where)});
    }

    std::vector<Token> Tokens()
    {
        std::vector<Token> out;
        for (const auto& [line, where] : m_lines)
            Split(line, where, out);
        out.push_back(Token{Tok::End, {}, 0, m_lines.empty() ? "" : m_lines.back().second});
        return out;
    }

    static void Split(const std::string& s, const std::string& where, std::vector<Token>& out)
    {
        size_t i = 0;
        while (i < s.size()) {
            const char c = s[i];
            if (isspace(static_cast<unsigned char>(c))) {
                ++i;
            } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '/') {
                break;
            } else if (c == '"') {
                out.push_back(Token{Tok::String, ToUtf8(ReadString(s, i, where)), 0, where});
            } else if (isdigit(static_cast<unsigned char>(c))) {
                size_t end = i;
                const long long v = std::stoll(s.substr(i), &end, 0);
                i += end;
                while (i < s.size() && (s[i] == 'L' || s[i] == 'l' || s[i] == 'U' || s[i] == 'u'))
                    ++i;
                out.push_back(Token{Tok::Number, {}, v, where});
            } else if (isalpha(static_cast<unsigned char>(c)) || c == '_') {
                size_t j = i;
                while (j < s.size() && (isalnum(static_cast<unsigned char>(s[j])) || s[j] == '_'))
                    ++j;
                out.push_back(Token{Tok::Ident, s.substr(i, j - i), 0, where});
                i = j;
            } else {
                out.push_back(Token{Tok::Punct, std::string(1, c), 0, where});
                ++i;
            }
        }
    }

private:
    static std::string ReadString(const std::string& s, size_t& i, const std::string& where)
    {
        std::string out;
        ++i;
        while (true) {
            if (i >= s.size()) throw RcError(where + ": unterminated string");
            const char c = s[i++];
            if (c == '"') {
                if (i < s.size() && s[i] == '"') {
                    out += '"';
                    ++i;
                    continue;
                }
                return out;
            }
            if (c != '\\' || i >= s.size()) {
                out += c;
                continue;
            }
            const char e = s[i++];
            switch (e) {
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case 'r': out += '\r'; break;
            case 'a': out += '\a'; break;
            case '\\': out += '\\'; break;
            case '"': out += '"'; break;
            case 'x': {
                int v = 0, n = 0;
                while (n < 2 && i < s.size() && isxdigit(static_cast<unsigned char>(s[i]))) {
                    v = v * 16 +
                        (isdigit(static_cast<unsigned char>(s[i])) ? s[i] - '0' : (tolower(s[i]) - 'a' + 10));
                    ++i;
                    ++n;
                }
                out += static_cast<char>(v);
                break;
            }
            default:
                if (e >= '0' && e <= '7') {
                    int v = e - '0', n = 1;
                    while (n < 3 && i < s.size() && s[i] >= '0' && s[i] <= '7') {
                        v = v * 8 + (s[i++] - '0');
                        ++n;
                    }
                    out += static_cast<char>(v);
                } else {
                    out += '\\';
                    out += e;
                }
            }
        }
    }

    std::vector<std::pair<std::string, std::string>> m_lines;
};

// ---- the model ------------------------------------------------------------------------------------
struct Control {
    std::string windowClass, text;
    long long id = 0;
    DWORD style = 0, exStyle = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
    bool placed = true;
    std::vector<unsigned char> data;
};

struct ResName {
    long long id = 0;
    std::string name; // quoted names only
};

struct Dialog {
    ResName res;
    DWORD style = WS_POPUP | WS_BORDER | WS_SYSMENU, exStyle = 0, helpId = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
    std::string caption, windowClass, fontFace;
    long long menuId = 0;
    int pointSize = 0, weight = 0, italic = 0, charSet = 1;
    std::vector<Control> controls;
};

struct MenuItem {
    UINT flags = 0;
    long long id = 0;
    std::string text;
};

struct Menu {
    ResName res;
    std::vector<MenuItem> items;
};

struct Toolbar {
    long long id = 0;
    std::vector<WORD> words;
};

struct Accelerators {
    ResName res;
    std::vector<ACCEL> entries;
};

struct FileRes {
    ResName res;
    std::vector<unsigned char> bytes;
};

struct Module {
    std::vector<Dialog> dialogs;
    std::map<long long, std::string> strings;
    std::vector<Menu> menus;
    std::vector<Toolbar> toolbars;
    std::vector<Accelerators> accelerators;
    std::vector<FileRes> bitmaps, icons, cursors, sounds;
    std::map<long long, std::vector<std::pair<long long, std::vector<unsigned char>>>> dlgInit;
};

// ---- reading ----------------------------------------------------------------------------------------
class Reader {
public:
    Reader(std::vector<fs::path> includeDirs) : m_includeDirs(std::move(includeDirs)) {}

    Module Read(const fs::path& rc)
    {
        Preprocess(rc, true);
        m_tokens = m_lexer.Tokens();
        Module module;
        while (!AtEnd())
            Statement(module);
        for (auto& d : module.dialogs)
            AttachInitData(module, d);
        return module;
    }

    const std::set<std::string>& Inputs() const { return m_inputs; }
    fs::path BaseDir() const { return m_baseDir; }

private:
    // ---- preprocessing: #include, #define and the conditionals; everything else becomes tokens.
    void Preprocess(const fs::path& file, bool isRc)
    {
        std::ifstream in(file, std::ios::binary);
        if (!in) throw RcError("cannot open " + file.string());
        m_inputs.insert(fs::absolute(file).string());
        if (isRc) m_baseDir = file.parent_path();
        std::vector<bool> active;
        std::string line, pending;
        int number = 0;
        while (std::getline(in, line)) {
            ++number;
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (!line.empty() && line.back() == '\\') {
                pending += line.substr(0, line.size() - 1);
                continue;
            }
            line = pending + line;
            pending.clear();
            const std::string where = file.filename().string() + ":" + std::to_string(number);
            const size_t first = line.find_first_not_of(" \t");
            const bool live = std::all_of(active.begin(), active.end(), [](bool b) { return b; });
            if (first != std::string::npos && line[first] == '#') {
                Directive(line.substr(first + 1), where, file, active, live);
                continue;
            }
            if (live && isRc) m_lexer.AddLine(StripBlockComments(line), where);
        }
    }

    std::string StripBlockComments(const std::string& line)
    {
        std::string out;
        for (size_t i = 0; i < line.size(); ++i) {
            if (m_inComment) {
                if (line.compare(i, 2, "*/") == 0) {
                    m_inComment = false;
                    ++i;
                }
                continue;
            }
            if (line[i] == '"') {
                const size_t end = line.find('"', i + 1);
                const size_t stop = end == std::string::npos ? line.size() : end + 1;
                out += line.substr(i, stop - i);
                i = stop - 1;
                continue;
            }
            if (line.compare(i, 2, "/*") == 0) {
                m_inComment = true;
                ++i;
                continue;
            }
            out += line[i];
        }
        return out;
    }

    void Directive(const std::string& text, const std::string& where, const fs::path& file,
                   std::vector<bool>& active, bool live)
    {
        std::istringstream is(text);
        std::string word;
        is >> word;
        std::string rest;
        std::getline(is, rest);
        const size_t a = rest.find_first_not_of(" \t");
        rest = a == std::string::npos ? std::string() : rest.substr(a);
        if (word == "ifdef" || word == "ifndef") {
            const bool defined = m_symbols.count(FirstWord(rest)) != 0;
            active.push_back(word == "ifdef" ? defined : !defined);
        } else if (word == "if") {
            active.push_back(EvalCondition(rest));
        } else if (word == "elif") {
            if (active.empty()) throw RcError(where + ": #elif without #if");
            active.back() = !active.back() && EvalCondition(rest);
        } else if (word == "else") {
            if (active.empty()) throw RcError(where + ": #else without #if");
            active.back() = !active.back();
        } else if (word == "endif") {
            if (active.empty()) throw RcError(where + ": #endif without #if");
            active.pop_back();
        } else if (!live) {
            return;
        } else if (word == "include") {
            const std::string name = rest.size() > 2 ? rest.substr(1, rest.find_last_of("\">") - 1) : "";
            if (const auto path = FindInclude(name, file.parent_path())) {
                const std::string ext = path->extension().string();
                Preprocess(*path, ext == ".rc" || ext == ".rc2");
            }
            // System headers (windows.h, afxres.h) are not needed: their symbols are built in.
        } else if (word == "define") {
            const std::string name = FirstWord(rest);
            std::string value = rest.substr(std::min(rest.size(), name.size()));
            std::vector<Token> tokens;
            Lexer::Split(value, where, tokens);
            if (name.find('(') == std::string::npos && !tokens.empty()) {
                try {
                    size_t pos = 0;
                    tokens.push_back(Token{Tok::End, {}, 0, where});
                    m_symbols[name] = Expr(tokens, pos).value;
                } catch (const RcError&) {
                    // Not a number (a string or a macro of another kind): not a resource symbol.
                }
            } else if (tokens.empty()) {
                m_symbols[name] = 1;
            }
        } else if (word == "undef") {
            m_symbols.erase(FirstWord(rest));
        }
        // #pragma, #error and the rest do not change the table.
    }

    static std::string FirstWord(const std::string& s)
    {
        size_t i = 0;
        while (i < s.size() && (isalnum(static_cast<unsigned char>(s[i])) || s[i] == '_'))
            ++i;
        return s.substr(0, i);
    }

    bool EvalCondition(const std::string& text)
    {
        std::string s = text;
        for (size_t p; (p = s.find("defined")) != std::string::npos;) {
            size_t q = p + 7;
            while (q < s.size() && (s[q] == ' ' || s[q] == '('))
                ++q;
            const std::string name = FirstWord(s.substr(q));
            size_t e = q + name.size();
            while (e < s.size() && (s[e] == ' ' || s[e] == ')'))
                ++e;
            s.replace(p, e - p, m_symbols.count(name) ? " 1 " : " 0 ");
        }
        std::vector<Token> tokens;
        Lexer::Split(s, "#if", tokens);
        tokens.push_back(Token{Tok::End, {}, 0, "#if"});
        try {
            size_t pos = 0;
            return Expr(tokens, pos, true).value != 0;
        } catch (const RcError&) {
            return false;
        }
    }

    std::optional<fs::path> FindInclude(const std::string& name, const fs::path& from) const
    {
        std::vector<fs::path> dirs{from};
        dirs.insert(dirs.end(), m_includeDirs.begin(), m_includeDirs.end());
        for (const auto& d : dirs)
            if (fs::exists(d / name)) return d / name;
        return std::nullopt;
    }

    // ---- expressions: numbers and symbols joined by | + - and &, with ~ and NOT.
    struct Value {
        long long value = 0;
        long long cleared = 0; // bits NOT removes from a style's defaults
    };

    long long Symbol(const std::string& name, const std::string& where, bool lenient) const
    {
        if (const auto it = m_symbols.find(name); it != m_symbols.end()) return it->second;
        const auto& builtin = BuiltinSymbols();
        if (const auto it = builtin.find(name); it != builtin.end()) return it->second;
        if (lenient) return 0;
        throw RcError(where + ": unknown symbol " + name);
    }

    Value Term(const std::vector<Token>& t, size_t& pos, bool lenient)
    {
        const Token& tok = t[pos];
        if (tok.kind == Tok::Number) {
            ++pos;
            return {tok.value, 0};
        }
        if (tok.kind == Tok::Ident && tok.text == "NOT") {
            ++pos;
            const Value v = Term(t, pos, lenient);
            return {0, v.value};
        }
        if (tok.kind == Tok::Ident) {
            ++pos;
            return {Symbol(tok.text, tok.where, lenient), 0};
        }
        if (tok.kind == Tok::Punct && tok.text == "(") {
            ++pos;
            const Value v = Expr(t, pos, lenient);
            if (t[pos].text != ")") throw RcError(t[pos].where + ": ')' expected");
            ++pos;
            return v;
        }
        if (tok.kind == Tok::Punct && (tok.text == "~" || tok.text == "-" || tok.text == "!")) {
            ++pos;
            const Value v = Term(t, pos, lenient);
            return {tok.text == "~" ? ~v.value : tok.text == "-" ? -v.value : !v.value, 0};
        }
        throw RcError(tok.where + ": a number was expected");
    }

    Value Expr(const std::vector<Token>& t, size_t& pos, bool lenient = false)
    {
        Value v = Term(t, pos, lenient);
        while (t[pos].kind == Tok::Punct &&
               (t[pos].text == "|" || t[pos].text == "+" || t[pos].text == "-" || t[pos].text == "&")) {
            const std::string op = t[pos++].text;
            const Value r = Term(t, pos, lenient);
            if (op == "|")
                v.value |= r.value;
            else if (op == "+")
                v.value += r.value;
            else if (op == "-")
                v.value -= r.value;
            else
                v.value &= r.value;
            v.cleared |= r.cleared;
        }
        return v;
    }

    // ---- statements
    const Token& Peek(size_t ahead = 0) const
    {
        return m_tokens[std::min(m_pos + ahead, m_tokens.size() - 1)];
    }
    bool AtEnd() const { return Peek().kind == Tok::End; }
    const Token& Next()
    {
        const Token& t = Peek();
        if (t.kind != Tok::End) ++m_pos;
        return t;
    }
    bool IsWord(const Token& t, const char* w) const { return t.kind == Tok::Ident && t.text == w; }
    bool IsPunct(const Token& t, const char* p) const { return t.kind == Tok::Punct && t.text == p; }
    bool Accept(const char* p)
    {
        if (!IsPunct(Peek(), p)) return false;
        ++m_pos;
        return true;
    }
    bool IsBegin(const Token& t) const { return IsWord(t, "BEGIN") || IsPunct(t, "{"); }
    bool IsEnd(const Token& t) const { return IsWord(t, "END") || IsPunct(t, "}"); }
    void ExpectBegin()
    {
        if (!IsBegin(Next())) throw RcError(Peek().where + ": BEGIN expected");
    }
    long long Number() { return Expr(m_tokens, m_pos).value; }
    Value Style() { return Expr(m_tokens, m_pos); }
    std::string String()
    {
        const Token& t = Next();
        if (t.kind != Tok::String) throw RcError(t.where + ": a string was expected");
        std::string s = t.text;
        while (Peek().kind == Tok::String) // adjacent literals join
            s += Next().text;
        return s;
    }
    // A number or a list item that may be missing: true when a comma and a value follow.
    bool MoreValues() const { return IsPunct(Peek(), ",") && !IsEnd(Peek(1)) && Peek(1).kind != Tok::End; }
    // Whether the tokens after this point still belong to the current statement (same line in
    // practice: the next statement starts with a keyword).
    bool StartsStatement(const Token& t) const
    {
        static const std::set<std::string> words = {
            "CONTROL",    "LTEXT",        "RTEXT",       "CTEXT",           "PUSHBUTTON", "DEFPUSHBUTTON",
            "CHECKBOX",   "AUTOCHECKBOX", "RADIOBUTTON", "AUTORADIOBUTTON", "GROUPBOX",   "STATE3",
            "AUTO3STATE", "EDITTEXT",     "COMBOBOX",    "LISTBOX",         "ICON",       "SCROLLBAR",
            "END",        "MENUITEM",     "POPUP",       "BUTTON",          "SEPARATOR"};
        return (t.kind == Tok::Ident && words.count(t.text)) || IsPunct(t, "}");
    }

    ResName Name()
    {
        const Token& t = Next();
        if (t.kind == Tok::String) return ResName{0, t.text};
        if (t.kind == Tok::Number) return ResName{t.value, {}};
        if (t.kind == Tok::Ident) {
            if (const auto it = m_symbols.find(t.text); it != m_symbols.end()) return ResName{it->second, {}};
            return ResName{0, t.text}; // an undefined name is the resource's name, as rc takes it
        }
        throw RcError(t.where + ": a resource name was expected");
    }

    void SkipBlock()
    {
        int depth = 0;
        while (!AtEnd()) {
            const Token& t = Next();
            if (IsBegin(t)) ++depth;
            if (IsEnd(t) && --depth <= 0) return;
        }
    }

    // Skips the rest of a statement we do not compile: up to its block, or its line's file name.
    void SkipResource()
    {
        while (!AtEnd() && !IsBegin(Peek())) {
            if (Peek().kind == Tok::String) {
                Next();
                return;
            }
            Next();
        }
        SkipBlock();
    }

    void Statement(Module& m)
    {
        if (IsWord(Peek(), "STRINGTABLE")) {
            Next();
            while (!IsBegin(Peek()))
                Next(); // memory options
            Next();
            while (!IsEnd(Peek())) {
                const long long id = Number();
                Accept(",");
                m.strings[id] = String();
            }
            Next();
            return;
        }
        if (IsWord(Peek(), "LANGUAGE")) {
            Next();
            Number();
            Accept(",");
            Number();
            return;
        }
        const ResName name = Name();
        const Token& type = Next();
        if (type.kind != Tok::Ident) throw RcError(type.where + ": a resource type was expected");
        if (type.text == "DIALOGEX" || type.text == "DIALOG")
            m.dialogs.push_back(ReadDialog(name));
        else if (type.text == "MENU" || type.text == "MENUEX")
            m.menus.push_back(ReadMenu(name));
        else if (type.text == "TOOLBAR")
            m.toolbars.push_back(ReadToolbar(name));
        else if (type.text == "BITMAP")
            m.bitmaps.push_back(ReadFile(name));
        else if (type.text == "ICON")
            m.icons.push_back(ReadFile(name));
        else if (type.text == "CURSOR")
            m.cursors.push_back(ReadFile(name));
        else if (type.text == "WAVE")
            m.sounds.push_back(ReadFile(name));
        else if (type.text == "DLGINIT")
            ReadDlgInit(name, m);
        else if (type.text == "ACCELERATORS")
            m.accelerators.push_back(ReadAccelerators(name));
        else
            SkipResource(); // VERSIONINFO, TEXTINCLUDE, DESIGNINFO, AFX_DIALOG_LAYOUT …
    }

    FileRes ReadFile(const ResName& name)
    {
        while (Peek().kind != Tok::String && !AtEnd())
            Next(); // memory options
        const Token& t = Next();
        std::string p = t.text;
        std::replace(p.begin(), p.end(), '\\', '/');
        const fs::path path = m_baseDir / p;
        std::ifstream in(path, std::ios::binary);
        if (!in) throw RcError(t.where + ": cannot open " + path.string());
        m_inputs.insert(fs::absolute(path).string());
        FileRes f;
        f.res = name;
        f.bytes.assign(std::istreambuf_iterator<char>(in), {});
        return f;
    }

    Dialog ReadDialog(const ResName& name)
    {
        Dialog d;
        d.res = name;
        while (IsWord(Peek(), "DISCARDABLE") || IsWord(Peek(), "PRELOAD") || IsWord(Peek(), "MOVEABLE") ||
               IsWord(Peek(), "PURE") || IsWord(Peek(), "LOADONCALL"))
            Next();
        d.x = static_cast<int>(Number());
        Accept(",");
        d.y = static_cast<int>(Number());
        Accept(",");
        d.cx = static_cast<int>(Number());
        Accept(",");
        d.cy = static_cast<int>(Number());
        if (Accept(",")) d.helpId = static_cast<DWORD>(Number());
        while (!IsBegin(Peek())) {
            const Token& k = Next();
            if (IsWord(k, "STYLE")) {
                const Value v = Style();
                d.style = static_cast<DWORD>(v.value & ~v.cleared);
            } else if (IsWord(k, "EXSTYLE")) {
                d.exStyle = static_cast<DWORD>(Style().value);
            } else if (IsWord(k, "CAPTION")) {
                d.caption = String();
            } else if (IsWord(k, "CLASS")) {
                d.windowClass = String();
            } else if (IsWord(k, "MENU")) {
                d.menuId = Name().id;
            } else if (IsWord(k, "FONT")) {
                d.pointSize = static_cast<int>(Number());
                Accept(",");
                d.fontFace = String();
                if (Accept(",")) d.weight = static_cast<int>(Number());
                if (Accept(",")) d.italic = static_cast<int>(Number());
                if (Accept(",")) d.charSet = static_cast<int>(Number());
            } else if (IsWord(k, "CHARACTERISTICS") || IsWord(k, "VERSION")) {
                Number();
            } else if (IsWord(k, "LANGUAGE")) {
                Number();
                Accept(",");
                Number();
            } else {
                throw RcError(k.where + ": unknown dialog option " + k.text);
            }
        }
        Next();
        // A FONT statement means the template carries a font, whatever STYLE says.
        if (!d.fontFace.empty()) d.style |= DS_SETFONT;
        while (!IsEnd(Peek())) {
            if (AtEnd()) throw RcError("END of dialog expected");
            d.controls.push_back(ReadControl());
        }
        Next();
        return d;
    }

    // The short forms: their class and base style, whether they carry a text, and their default
    // styles beyond WS_CHILD | WS_VISIBLE.
    struct ShortForm {
        const char* keyword;
        const char* windowClass;
        DWORD style;
        bool hasText;
    };

    Control ReadControl()
    {
        static const ShortForm forms[] = {
            {"LTEXT", "Static", SS_LEFT | WS_GROUP, true},
            {"RTEXT", "Static", SS_RIGHT | WS_GROUP, true},
            {"CTEXT", "Static", SS_CENTER | WS_GROUP, true},
            {"PUSHBUTTON", "Button", BS_PUSHBUTTON | WS_TABSTOP, true},
            {"DEFPUSHBUTTON", "Button", BS_DEFPUSHBUTTON | WS_TABSTOP, true},
            {"CHECKBOX", "Button", BS_CHECKBOX | WS_TABSTOP, true},
            {"AUTOCHECKBOX", "Button", BS_AUTOCHECKBOX | WS_TABSTOP, true},
            {"RADIOBUTTON", "Button", BS_RADIOBUTTON, true},
            {"AUTORADIOBUTTON", "Button", BS_AUTORADIOBUTTON, true},
            {"STATE3", "Button", BS_3STATE | WS_TABSTOP, true},
            {"AUTO3STATE", "Button", BS_AUTO3STATE | WS_TABSTOP, true},
            {"GROUPBOX", "Button", BS_GROUPBOX, true},
            {"EDITTEXT", "Edit", ES_LEFT | WS_BORDER | WS_TABSTOP, false},
            {"COMBOBOX", "ComboBox", CBS_SIMPLE | WS_TABSTOP, false},
            {"LISTBOX", "ListBox", LBS_NOTIFY | WS_BORDER, false},
            {"SCROLLBAR", "ScrollBar", 0, false},
            {"ICON", "Static", SS_ICON, true},
        };
        const Token& k = Next();
        Control c;
        if (IsWord(k, "CONTROL")) {
            c.text = ControlText();
            Accept(",");
            c.id = Number();
            Accept(",");
            c.windowClass = Peek().kind == Tok::String ? String() : Next().text;
            Accept(",");
            const Value v = Style();
            c.style = static_cast<DWORD>(((WS_CHILD | WS_VISIBLE) | v.value) & ~v.cleared);
            ReadPosition(c, false);
            if (Accept(",")) c.exStyle = static_cast<DWORD>(Style().value);
            return c;
        }
        const ShortForm* form = nullptr;
        for (const auto& f : forms)
            if (IsWord(k, f.keyword)) form = &f;
        if (!form) throw RcError(k.where + ": unknown control " + k.text);
        c.windowClass = form->windowClass;
        c.style = WS_CHILD | WS_VISIBLE | form->style;
        if (form->hasText) {
            c.text = ControlText();
            Accept(",");
        }
        c.id = Number();
        const bool icon = std::strcmp(form->keyword, "ICON") == 0;
        ReadPosition(c, icon);
        if (MoreValues()) {
            Next();
            const Value v = Style();
            // A combo box's type is one value in its two low bits: a given type replaces the
            // default simple one instead of adding to it (simple | drop-down would be a drop list).
            constexpr DWORD kComboType = CBS_SIMPLE | CBS_DROPDOWN | CBS_DROPDOWNLIST;
            if (std::strcmp(form->keyword, "COMBOBOX") == 0 && (v.value & kComboType) != 0)
                c.style &= ~kComboType;
            c.style = static_cast<DWORD>((c.style | v.value) & ~v.cleared);
            if (MoreValues()) {
                Next();
                c.exStyle = static_cast<DWORD>(Style().value);
            }
        }
        return c;
    }

    std::string ControlText()
    {
        if (Peek().kind == Tok::String) return String();
        // An icon or bitmap named by its id: the text is "#id", as the window layer reads it.
        const ResName n = Name();
        return n.name.empty() ? "#" + std::to_string(n.id) : n.name;
    }

    // x, y, cx, cy; an ICON may give only x and y. A control without them is placed later.
    void ReadPosition(Control& c, bool twoOptional)
    {
        if (!MoreValues() || StartsStatement(Peek(1))) {
            c.placed = false;
            return;
        }
        Next();
        c.x = static_cast<int>(Number());
        Accept(",");
        c.y = static_cast<int>(Number());
        if (twoOptional && !MoreValues()) return;
        Accept(",");
        c.cx = static_cast<int>(Number());
        Accept(",");
        c.cy = static_cast<int>(Number());
    }

    Menu ReadMenu(const ResName& name)
    {
        Menu m;
        m.res = name;
        while (!IsBegin(Peek()))
            Next();
        Next();
        ReadMenuLevel(m.items);
        return m;
    }

    void ReadMenuLevel(std::vector<MenuItem>& items)
    {
        const size_t first = items.size();
        size_t last = std::string::npos;
        while (!IsEnd(Peek())) {
            if (AtEnd()) throw RcError("END of menu expected");
            const Token& k = Next();
            MenuItem item;
            if (IsWord(k, "MENUITEM") && IsWord(Peek(), "SEPARATOR")) {
                Next();
                item.flags = MF_SEPARATOR;
                last = items.size();
                items.push_back(item);
                continue;
            }
            if (!IsWord(k, "MENUITEM") && !IsWord(k, "POPUP")) throw RcError(k.where + ": MENUITEM expected");
            const bool popup = IsWord(k, "POPUP");
            item.text = String();
            if (popup) {
                item.flags |= MF_POPUP;
            } else {
                Accept(",");
                item.id = Number();
            }
            while (Accept(",")) {
                const Token& o = Next();
                if (IsWord(o, "GRAYED"))
                    item.flags |= MF_GRAYED;
                else if (IsWord(o, "INACTIVE"))
                    item.flags |= MF_DISABLED;
                else if (IsWord(o, "CHECKED"))
                    item.flags |= MF_CHECKED;
                else if (IsWord(o, "MENUBARBREAK"))
                    item.flags |= MF_MENUBARBREAK;
                else if (IsWord(o, "MENUBREAK"))
                    item.flags |= MF_MENUBREAK;
                else if (IsWord(o, "HELP"))
                    item.flags |= MF_HELP;
                else
                    throw RcError(o.where + ": unknown menu option " + o.text);
            }
            last = items.size();
            items.push_back(item);
            if (popup) {
                ExpectBegin();
                ReadMenuLevel(items);
            }
        }
        Next();
        if (last != std::string::npos && last >= first) items[last].flags |= QX_RC_MF_END;
    }

    Toolbar ReadToolbar(const ResName& name)
    {
        Toolbar t;
        t.id = name.id;
        while (IsWord(Peek(), "DISCARDABLE") || IsWord(Peek(), "PRELOAD"))
            Next();
        const long long w = Number();
        Accept(",");
        const long long h = Number();
        ExpectBegin();
        std::vector<WORD> ids;
        while (!IsEnd(Peek())) {
            const Token& k = Next();
            if (IsWord(k, "SEPARATOR"))
                ids.push_back(0);
            else if (IsWord(k, "BUTTON"))
                ids.push_back(static_cast<WORD>(Number()));
            else
                throw RcError(k.where + ": BUTTON expected");
        }
        Next();
        t.words = {1, static_cast<WORD>(w), static_cast<WORD>(h), static_cast<WORD>(ids.size())};
        t.words.insert(t.words.end(), ids.begin(), ids.end());
        return t;
    }

    // ACCELERATORS: one entry a line, key, command[, type][, options]. The key is a quoted
    // character ("a", "^C" for Ctrl+C) or a number or symbol; VIRTKEY makes it a virtual-key code
    // (a quoted letter then stands for its key); ASCII (the default) a character.
    Accelerators ReadAccelerators(const ResName& name)
    {
        Accelerators a;
        a.res = name;
        while (!IsBegin(Peek()))
            Next(); // memory options
        Next();
        while (!IsEnd(Peek())) {
            if (AtEnd()) throw RcError("END of accelerators expected");
            const Token& k = Peek();
            long long key = 0;
            bool control = false;
            const bool quoted = k.kind == Tok::String;
            if (quoted) {
                const std::string text = Next().text;
                if (text.size() == 2 && text[0] == '^' && isalpha(static_cast<unsigned char>(text[1]))) {
                    key = toupper(static_cast<unsigned char>(text[1]));
                    control = true;
                } else if (text.size() == 1) {
                    key = static_cast<unsigned char>(text[0]);
                } else {
                    throw RcError(k.where + ": an accelerator key is one character");
                }
            } else {
                key = Number();
            }
            Accept(",");
            ACCEL entry{};
            entry.cmd = static_cast<WORD>(Number());
            bool virtualKey = false;
            while (Accept(",")) {
                const Token& o = Next();
                if (IsWord(o, "VIRTKEY"))
                    virtualKey = true;
                else if (IsWord(o, "ASCII"))
                    virtualKey = false;
                else if (IsWord(o, "NOINVERT"))
                    entry.fVirt |= FNOINVERT;
                else if (IsWord(o, "SHIFT"))
                    entry.fVirt |= FSHIFT;
                else if (IsWord(o, "CONTROL"))
                    entry.fVirt |= FCONTROL;
                else if (IsWord(o, "ALT"))
                    entry.fVirt |= FALT;
                else
                    throw RcError(o.where + ": unknown accelerator option " + o.text);
            }
            if (virtualKey) {
                entry.fVirt |= FVIRTKEY;
                if (control) entry.fVirt |= FCONTROL;
                if (quoted && key >= 'a' && key <= 'z') key = key - 'a' + 'A';
            } else if (control) {
                key = key - 'A' + 1; // the control character
            }
            if ((entry.fVirt & (FSHIFT | FCONTROL)) && !virtualKey)
                throw RcError(k.where + ": SHIFT and CONTROL need VIRTKEY");
            entry.key = static_cast<WORD>(key);
            a.entries.push_back(entry);
        }
        Next();
        return a;
    }

    // DLGINIT: entries of control id, message, byte count (as two words), the bytes as words or
    // strings; a lone 0 ends the block. Each control keeps its entries as [message WORD][count
    // DWORD][bytes], so both persisted properties and initial list strings travel with it.
    void ReadDlgInit(const ResName& name, Module& m)
    {
        ExpectBegin();
        std::vector<unsigned char> raw;
        std::vector<std::pair<long long, size_t>> marks;
        while (!IsEnd(Peek())) {
            const Token& t = Peek();
            if (t.kind == Tok::String) {
                for (const char c : Next().text)
                    raw.push_back(static_cast<unsigned char>(c));
                if (raw.size() % 2) raw.push_back(0);
            } else {
                const long long v = Number();
                raw.push_back(static_cast<unsigned char>(v & 0xFF));
                raw.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
            }
            Accept(",");
        }
        Next();
        auto word = [&](size_t at) { return at + 1 < raw.size() ? raw[at] | (raw[at + 1] << 8) : 0; };
        size_t at = 0;
        auto& entries = m.dlgInit[name.id];
        while (at + 2 <= raw.size() && word(at) != 0) {
            const long long control = word(at);
            const unsigned message = word(at + 2);
            const size_t count = word(at + 4) | (static_cast<size_t>(word(at + 6)) << 16);
            at += 8;
            if (at + count > raw.size())
                throw RcError("DLGINIT entry of control " + std::to_string(control) + " is cut short");
            std::vector<unsigned char> e{static_cast<unsigned char>(message & 0xFF),
                                         static_cast<unsigned char>(message >> 8)};
            for (int s = 0; s < 32; s += 8)
                e.push_back(static_cast<unsigned char>((count >> s) & 0xFF));
            e.insert(e.end(), raw.begin() + static_cast<long>(at),
                     raw.begin() + static_cast<long>(at + count));
            entries.push_back({control, std::move(e)});
            at += count + (count % 2);
        }
    }

    void AttachInitData(Module& m, Dialog& d)
    {
        const auto it = m.dlgInit.find(d.res.id);
        if (it == m.dlgInit.end()) return;
        for (const auto& [control, bytes] : it->second)
            for (auto& c : d.controls)
                if (c.id == control) c.data.insert(c.data.end(), bytes.begin(), bytes.end());
    }

    std::vector<fs::path> m_includeDirs;
    fs::path m_baseDir;
    Lexer m_lexer;
    std::vector<Token> m_tokens;
    size_t m_pos = 0;
    bool m_inComment = false;
    std::map<std::string, long long> m_symbols;
    std::set<std::string> m_inputs;
};

// ---- placing controls without a position --------------------------------------------------------
// Dialog units. Label and field rows in template order from the top left; standard buttons in a
// row at the bottom right, rightmost last.
constexpr int kMargin = 7;
constexpr int kGap = 4;
constexpr int kButtonWidth = 50;
constexpr int kButtonHeight = 14;

DWORD ButtonKind(const Control& c)
{
    return c.style & BS_TYPEMASK;
}
bool IsClass(const Control& c, const char* name)
{
    return strcasecmp(c.windowClass.c_str(), name) == 0;
}
bool IsPushButton(const Control& c)
{
    return IsClass(c, "Button") && (ButtonKind(c) == BS_PUSHBUTTON || ButtonKind(c) == BS_DEFPUSHBUTTON);
}
// A text static without a frame labels what follows it; a framed one shows a value.
bool IsLabel(const Control& c)
{
    return IsClass(c, "Static") && (c.style & SS_TYPEMASK) <= SS_RIGHT &&
           !(c.style & (WS_BORDER | SS_SUNKEN));
}
int RowHeight(const Control& c)
{
    if (IsLabel(c)) return 8;
    if (IsClass(c, "Button")) {
        const DWORD k = ButtonKind(c);
        if (k == BS_GROUPBOX) return 40;
        if (k != BS_PUSHBUTTON && k != BS_DEFPUSHBUTTON && k != BS_OWNERDRAW) return 10;
    }
    if (IsClass(c, "ListBox") || IsClass(c, "SysListView32") || IsClass(c, "SysTreeView32")) return 60;
    return 14;
}

void PlaceControls(Dialog& d, std::vector<std::string>& listing)
{
    const int inner = std::max(0, d.cx - 2 * kMargin);
    std::vector<Control*> buttons;
    for (auto& c : d.controls)
        if (!c.placed && IsPushButton(c)) buttons.push_back(&c);
    int x = d.cx - kMargin;
    for (auto it = buttons.rbegin(); it != buttons.rend(); ++it) {
        Control& c = **it;
        x -= kButtonWidth;
        c.x = x;
        c.y = d.cy - kMargin - kButtonHeight;
        c.cx = kButtonWidth;
        c.cy = kButtonHeight;
        x -= kGap;
    }
    int y = kMargin;
    const int labelWidth = inner / 3;
    for (size_t i = 0; i < d.controls.size(); ++i) {
        Control& c = d.controls[i];
        if (c.placed || IsPushButton(c)) continue;
        Control* field = nullptr;
        if (IsLabel(c) && i + 1 < d.controls.size() && !d.controls[i + 1].placed &&
            !IsLabel(d.controls[i + 1]) && !IsPushButton(d.controls[i + 1]))
            field = &d.controls[i + 1];
        if (field) {
            const int h = std::max(RowHeight(c), RowHeight(*field));
            c.x = kMargin;
            c.cx = labelWidth - kGap;
            c.cy = 8;
            c.y = y + (h - c.cy) / 2;
            field->x = kMargin + labelWidth;
            field->cx = inner - labelWidth;
            field->cy = RowHeight(*field);
            field->y = y + (h - field->cy) / 2;
            y += h + kGap;
            ++i;
        } else {
            c.x = kMargin;
            c.cx = inner;
            c.cy = RowHeight(c);
            c.y = y;
            y += c.cy + kGap;
        }
    }
    const std::string dialog = d.res.name.empty() ? std::to_string(d.res.id) : d.res.name;
    for (const auto& c : d.controls)
        if (!c.placed)
            listing.push_back("dialog " + dialog + ": control " + std::to_string(c.id) + " (" +
                              c.windowClass + ") placed at " + std::to_string(c.x) + "," +
                              std::to_string(c.y) + "," + std::to_string(c.cx) + "," + std::to_string(c.cy));
}

// ---- writing ------------------------------------------------------------------------------------------
std::string Quote(const std::string& s)
{
    std::string out = "\"";
    for (const char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c < 0x20 || c >= 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\%03o", c);
            out += buf;
        } else {
            out += ch;
        }
    }
    return out + "\"";
}

std::string CStr(const std::string& s)
{
    return s.empty() ? "nullptr" : Quote(s);
}

std::string Bytes(const std::vector<unsigned char>& b)
{
    std::string out;
    for (size_t i = 0; i < b.size(); ++i) {
        out += std::to_string(b[i]);
        out += i + 1 < b.size() ? (i % 24 == 23 ? ",\n    " : ",") : "";
    }
    return out;
}

std::string Hex(DWORD v)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08Xu", v);
    return buf;
}

void WriteFiles(std::ostream& o, const char* kind, const std::vector<FileRes>& files)
{
    for (size_t i = 0; i < files.size(); ++i)
        o << "const BYTE k" << kind << "Bytes" << i << "[] = {\n    " << Bytes(files[i].bytes) << "};\n";
    if (files.empty()) return;
    o << "const QxRcFile k" << kind << "s[] = {\n";
    for (size_t i = 0; i < files.size(); ++i)
        o << "    {" << files[i].res.id << "u, " << CStr(files[i].res.name) << ", k" << kind << "Bytes" << i
          << ", " << files[i].bytes.size() << "u},\n";
    o << "};\n";
}

std::string Array(const char* name, size_t count)
{
    return count ? std::string(name) + ", " + std::to_string(count) + "u" : "nullptr, 0u";
}

void Write(std::ostream& o, const Module& m, const std::string& name, bool library, const std::string& source)
{
    o << "// The resource table of " << name << ", written by qxrc from " << source << ". Do not edit.\n"
      << (m.accelerators.empty() ? "" : "#include \"platform/core/Accelerators.h\"\n")
      << (m.sounds.empty() ? "" : "#include \"platform/core/SoundResources.h\"\n")
      << "#include \"platform/module/ModuleState.h\"\n\nnamespace qxrc_" << name << " {\nnamespace {\n\n";
    for (size_t d = 0; d < m.dialogs.size(); ++d) {
        const Dialog& dlg = m.dialogs[d];
        for (size_t c = 0; c < dlg.controls.size(); ++c)
            if (!dlg.controls[c].data.empty())
                o << "const BYTE kDialog" << d << "Data" << c << "[] = {" << Bytes(dlg.controls[c].data)
                  << "};\n";
        if (dlg.controls.empty()) continue;
        o << "const QxRcControl kDialog" << d << "Controls[] = {\n";
        for (size_t c = 0; c < dlg.controls.size(); ++c) {
            const Control& k = dlg.controls[c];
            o << "    {" << Quote(k.windowClass) << ", " << Quote(k.text) << ", " << static_cast<UINT>(k.id)
              << "u, " << Hex(k.style) << ", " << Hex(k.exStyle) << ", " << k.x << ", " << k.y << ", " << k.cx
              << ", " << k.cy << ", " << (k.placed ? 0 : 1) << ", ";
            if (k.data.empty())
                o << "nullptr, 0u},\n";
            else
                o << "kDialog" << d << "Data" << c << ", " << k.data.size() << "u},\n";
        }
        o << "};\n";
    }
    if (!m.dialogs.empty()) {
        o << "const QxRcDialog kDialogs[] = {\n";
        for (size_t d = 0; d < m.dialogs.size(); ++d) {
            const Dialog& g = m.dialogs[d];
            o << "    {" << g.res.id << "u, " << CStr(g.res.name) << ", " << Hex(g.style) << ", "
              << Hex(g.exStyle) << ", " << g.helpId << "u, " << g.x << ", " << g.y << ", " << g.cx << ", "
              << g.cy << ", " << Quote(g.caption) << ", " << g.menuId << "u, " << CStr(g.windowClass) << ", "
              << CStr(g.fontFace) << ", " << g.pointSize << ", " << g.weight << ", " << g.italic << ", "
              << g.charSet << ", ";
            if (g.controls.empty())
                o << "nullptr, 0u},\n";
            else
                o << "kDialog" << d << "Controls, " << g.controls.size() << "u},\n";
        }
        o << "};\n";
    }
    if (!m.strings.empty()) {
        o << "const QxRcString kStrings[] = {\n";
        for (const auto& [id, text] : m.strings)
            o << "    {" << id << "u, " << Quote(text) << "},\n";
        o << "};\n";
    }
    for (size_t i = 0; i < m.menus.size(); ++i) {
        o << "const QxRcMenuItem kMenu" << i << "Items[] = {\n";
        for (const auto& it : m.menus[i].items)
            o << "    {" << Hex(it.flags) << ", " << it.id << "u, " << Quote(it.text) << "},\n";
        o << "};\n";
    }
    if (!m.menus.empty()) {
        o << "const QxRcMenu kMenus[] = {\n";
        for (size_t i = 0; i < m.menus.size(); ++i)
            o << "    {" << m.menus[i].res.id << "u, " << CStr(m.menus[i].res.name) << ", kMenu" << i
              << "Items, " << m.menus[i].items.size() << "u},\n";
        o << "};\n";
    }
    for (size_t i = 0; i < m.toolbars.size(); ++i) {
        o << "const WORD kToolbar" << i << "Words[] = {";
        for (size_t w = 0; w < m.toolbars[i].words.size(); ++w)
            o << (w ? ", " : "") << m.toolbars[i].words[w];
        o << "};\n";
    }
    if (!m.toolbars.empty()) {
        o << "const QxRcToolbar kToolbars[] = {\n";
        for (size_t i = 0; i < m.toolbars.size(); ++i)
            o << "    {" << m.toolbars[i].id << "u, kToolbar" << i << "Words, " << m.toolbars[i].words.size()
              << "u},\n";
        o << "};\n";
    }
    for (size_t i = 0; i < m.accelerators.size(); ++i) {
        o << "const ACCEL kAccelerators" << i << "Entries[] = {\n";
        for (const ACCEL& e : m.accelerators[i].entries)
            o << "    {" << static_cast<int>(e.fVirt) << ", " << e.key << ", " << e.cmd << "},\n";
        o << "};\n";
    }
    if (!m.accelerators.empty()) {
        o << "const QxRcAccelTable kAccelerators[] = {\n";
        for (size_t i = 0; i < m.accelerators.size(); ++i)
            o << "    {" << m.accelerators[i].res.id << "u, " << CStr(m.accelerators[i].res.name)
              << ", kAccelerators" << i << "Entries, " << m.accelerators[i].entries.size() << "u},\n";
        o << "};\n";
    }
    WriteFiles(o, "Bitmap", m.bitmaps);
    WriteFiles(o, "Icon", m.icons);
    WriteFiles(o, "Cursor", m.cursors);
    WriteFiles(o, "Sound", m.sounds);
    o << "\n} // namespace\n\nQxResourceTable g_table = {\n    " << Quote(name) << ",\n    "
      << Array("kDialogs", m.dialogs.size()) << ",\n    " << Array("kStrings", m.strings.size()) << ",\n    "
      << Array("kMenus", m.menus.size()) << ",\n    " << Array("kToolbars", m.toolbars.size()) << ",\n    "
      << Array("kBitmaps", m.bitmaps.size()) << ",\n    " << Array("kIcons", m.icons.size()) << ",\n    "
      << Array("kCursors", m.cursors.size()) << ",\n    nullptr};\n\n"
      << "namespace {\nconst bool g_registered = (Afx"
      << (library ? "RegisterLibraryResources" : "RegisterModuleResources") << "(&g_table), true);\n";
    if (!m.sounds.empty())
        o << "const bool g_soundsRegistered = (QxRegisterSoundResources(&g_table, kSounds, "
          << m.sounds.size() << "u), true);\n";
    if (!m.accelerators.empty())
        o << "const bool g_acceleratorsRegistered = (QxRegisterAcceleratorResources(&g_table, kAccelerators, "
          << m.accelerators.size() << "u), true);\n";
    o << "}\n\n} // namespace qxrc_" << name << "\n";
}

std::string Identifier(std::string s)
{
    for (char& c : s)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
    return s;
}

int Usage()
{
    std::fprintf(stderr, "usage: qxrc [--library] [--name NAME] [-I DIR]... [--list FILE] [--depfile FILE] "
                         "-o OUT.cpp IN.rc\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<fs::path> includes;
    std::string out, in, name, list, depfile;
    bool library = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--library")
            library = true;
        else if (a == "--name")
            name = value();
        else if (a == "-I")
            includes.emplace_back(value());
        else if (a == "-o")
            out = value();
        else if (a == "--list")
            list = value();
        else if (a == "--depfile")
            depfile = value();
        else if (!a.empty() && a[0] == '-')
            return Usage();
        else
            in = a;
    }
    if (in.empty() || out.empty()) return Usage();
    if (name.empty()) name = fs::path(in).stem().string();
    name = Identifier(name);
    try {
        Reader reader(includes);
        Module module = reader.Read(in);
        std::vector<std::string> listing;
        for (auto& d : module.dialogs)
            PlaceControls(d, listing);
        std::ostringstream code;
        Write(code, module, name, library, fs::path(in).filename().string());
        // Written through a temporary file, so an interrupted run leaves no half table behind.
        const std::string tmp = out + ".tmp";
        {
            std::ofstream o(tmp, std::ios::binary);
            o << code.str();
            if (!o.flush()) throw RcError("cannot write " + out);
        }
        fs::rename(tmp, out);
        if (!list.empty()) {
            std::ofstream l(list);
            for (const auto& line : listing)
                l << line << "\n";
        } else
            for (const auto& line : listing)
                std::fprintf(stderr, "qxrc: %s\n", line.c_str());
        if (!depfile.empty()) {
            std::ofstream dep(depfile);
            dep << out << ":";
            for (const auto& f : reader.Inputs())
                dep << " \\\n  " << f;
            dep << "\n";
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "qxrc: %s: %s\n", in.c_str(), e.what());
        return 1;
    }
    return 0;
}
