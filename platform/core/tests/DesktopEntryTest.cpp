/*
 * Checks the handling of Exec lines, the reading of .desktop files and the search for them in the
 * XDG data folders. Splitting, field-code expansion and quoting are first tested alone from
 * tables, then chained: awkward arguments are quoted, split and expanded, once in memory and once
 * through a file, and must come back unchanged. The lookup tests share a fixture that points the
 * XDG variables at temporary folders, so entries installed on the machine have no influence.
 */
#include "platform/core/DesktopEntry.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/core/tests/ProcessTestSupport.h"

namespace {

using qxtest::ScopedEnv;
using qxtest::TempDir;
using Args = std::vector<std::string>;

Args ToStrings(const std::vector<CString>& v)
{
    Args out;
    for (const CString& s : v)
        out.push_back(s.str());
    return out;
}

std::vector<CString> ToCStrings(const Args& v)
{
    std::vector<CString> out;
    for (const std::string& s : v)
        out.emplace_back(s);
    return out;
}

TEST(SplitExecLine, FollowsTheQuotingRules)
{
    // Inside quotes a backslash escapes only the quote, the backtick, the dollar sign and itself;
    // before other characters it stays, so "a\b\n" keeps both. Quotes may begin in mid-word and
    // join what touches them: pre"fix mid"post is one argument.
    struct Case {
        std::string exec;
        bool ok;
        Args argv;
    } cases[] = {
        {"/usr/bin/app %u", true, {"/usr/bin/app", "%u"}},
        {R"("/opt/My App/bin/app" --flag %U)", true, {"/opt/My App/bin/app", "--flag", "%U"}},
        {R"(sh -c "echo \"hi\" \$HOME \`id\` back\\slash")",
         true,
         {"sh", "-c", R"(echo "hi" $HOME `id` back\slash)"}},
        {"a   b\tc\nd", true, {"a", "b", "c", "d"}},
        {R"(app "" x)", true, {"app", "", "x"}},
        {R"("a\b\n")", true, {R"(a\b\n)"}},
        {R"(pre"fix mid"post)", true, {"prefix midpost"}},
        {"  app  ", true, {"app"}},
        {R"(app "unterminated)", false, {}},
        {R"(app "ends in escape\")", false, {}},
        {"   ", false, {}},
        {"", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exec);
        std::vector<CString> argv;
        EXPECT_EQ(SplitExecLine(c.exec, argv), c.ok);
        // A failed split gives back no arguments at all: for app "unterminated the result is empty
        // and not just app.
        EXPECT_EQ(ToStrings(argv), c.argv);
    }
}

TEST(ExpandExecFieldCodes, PlacesTheTargetOnceAndDropsOtherCodes)
{
    // The target goes in once, so %f followed by %u gives a single t. Its own text is not scanned
    // again, which keeps the %u inside the URL. With no target, an argument that is only a code
    // disappears, while an argument that was empty from the start stays.
    struct Case {
        Args argv;
        std::string target;
        Args expected;
    } cases[] = {
        {{"app", "%u"}, "http://x.test/a b?q=%20%u", {"app", "http://x.test/a b?q=%20%u"}},
        {{"app", "%U"}, "", {"app"}},
        {{"app", "%F", "--new"}, "/tmp/a file", {"app", "/tmp/a file", "--new"}},
        {{"app", "--url=%u"}, "t", {"app", "--url=t"}},
        {{"app", "%i", "%c", "%k", "%f"}, "/tmp/f", {"app", "/tmp/f"}},
        {{"app", "%f", "%u"}, "t", {"app", "t"}},
        {{"app", "100%%", "%%u"}, "t", {"app", "100%", "%u"}},
        {{"app", "%"}, "", {"app", "%"}},
        {{"app", ""}, "t", {"app", ""}},
        {{"app"}, "t", {"app"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argv.back() + " <- " + c.target);
        EXPECT_EQ(ToStrings(ExpandExecFieldCodes(ToCStrings(c.argv), c.target)), c.expected);
    }
}

TEST(QuoteExecLine, QuotesOnlyWhatNeedsIt)
{
    // A percent sign is doubled but needs no quotes, since field codes are expanded after
    // splitting. An empty argument has to become "" or it would vanish from the line.
    struct Case {
        Args argv;
        std::string line;
    } cases[] = {
        {{"/usr/bin/zeva", "--minimized"}, "/usr/bin/zeva --minimized"},
        {{"/opt/My App/zeva", "50%"}, R"("/opt/My App/zeva" 50%%)"},
        {{R"(a"b$c`d\e)"}, R"("a\"b\$c\`d\\e")"},
        {{"x", ""}, R"(x "")"},
        {{"semi;colon", "it's"}, R"("semi;colon" "it's")"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QuoteExecLine(ToCStrings(c.argv)).str(), c.line);
}

// Each list holds text that one of the stages could mistake for syntax: a literal %u that is no
// field code, quotes, backslashes, a line break, an empty argument.
const Args kAwkwardArgs[] = {
    {"/usr/bin/zeva"},
    {"/opt/Quarvex Tech/ZEVA", "--open", "/home/u/My Files/a;b.zpf"},
    {"prog", "$HOME", "`id`", "\"q\"", "back\\slash", "100%", "%u", ""},
    {"prog", "line\nbreak", "tab\there", " leading space", "trailing\\"},
};

TEST(QuoteExecLine, SplittingGivesBackTheArguments)
{
    for (const Args& argv : kAwkwardArgs) {
        const CString line = QuoteExecLine(ToCStrings(argv));
        SCOPED_TRACE(line.str());
        std::vector<CString> split;
        ASSERT_TRUE(SplitExecLine(line, split));
        // Expansion belongs to the round trip because it undoes the doubling: 100% is quoted as
        // 100%%, splits as 100%% and expands to 100%. The empty target has nowhere to go, as no
        // real field code is left.
        EXPECT_EQ(ToStrings(ExpandExecFieldCodes(split, "")), argv);
    }
}

TEST(CDesktopEntry, AnExecWrittenToAFileReadsBackAsTheSameCommand)
{
    TempDir tmp;
    for (const Args& argv : kAwkwardArgs) {
        const std::string path = tmp / "entry.desktop";
        // Two layers of escaping, applied in the reverse order of reading: quoting for the command
        // line, then escaping for the file. The one backslash in back\slash becomes two, then
        // four. The second layer also keeps a line break in an argument from ending the Exec line.
        qxtest::WriteFile(path, "[Desktop Entry]\nType=Application\nExec=" +
                                    EscapeDesktopValue(QuoteExecLine(ToCStrings(argv))).str() + "\n");
        CDesktopEntry e;
        ASSERT_TRUE(e.Load(CString(path)));
        std::vector<CString> command;
        ASSERT_TRUE(e.GetCommand(command));
        EXPECT_EQ(ToStrings(command), argv);
    }
}

TEST(CDesktopEntry, ReadsTheMainGroupOnly)
{
    TempDir tmp;
    const std::string path = tmp / "fake.desktop";
    // The text mixes a CRLF line end, spaces around an equals sign, a translated name ahead of the
    // plain one, a repeated Icon whose first value wins, and a second group whose Name and Exec
    // must not replace the main ones.
    qxtest::WriteFile(path, "# a comment\n"
                            "[Desktop Entry]\r\n"
                            "Name[de]=Falscher Browser\n"
                            "Name = Fake Browser\n"
                            "Icon=fake-icon\n"
                            "Comment=Says \\s hello\\nworld\\\\ \\x\n"
                            "Exec=\"/opt/Fake Browser/fb\" --new-window %u\n"
                            "Icon=second-icon\n"
                            "\n"
                            "[Desktop Action private]\n"
                            "Name=Private window\n"
                            "Exec=/opt/fb --private %u\n");
    CDesktopEntry e;
    ASSERT_TRUE(e.Load(CString(path)));
    EXPECT_EQ(e.GetName(), "Fake Browser");
    EXPECT_EQ(e.GetIcon(), "fake-icon");
    // \s turns into a space, giving three in a row with its neighbours, and \n into a line break,
    // while the unknown \x is left as written.
    EXPECT_EQ(e.GetValue("Comment").str(), "Says   hello\nworld\\ \\x");
    EXPECT_EQ(e.GetValue("Name[de]"), "Falscher Browser");
    EXPECT_FALSE(e.IsHidden());
    EXPECT_FALSE(e.HasKey("Missing"));
    std::vector<CString> argv;
    ASSERT_TRUE(e.GetCommand(argv, "https://example.test/?a=1&b=%41"));
    EXPECT_EQ(ToStrings(argv),
              (Args{"/opt/Fake Browser/fb", "--new-window", "https://example.test/?a=1&b=%41"}));
}

TEST(CDesktopEntry, FilesWithoutAUsableCommandFail)
{
    TempDir tmp;
    // Loading needs only the main group; a usable command is a separate question. The last three
    // cases have a field code in the program's place, where the target would decide which program
    // runs.
    struct Case {
        std::string text;
        bool loads;
    } cases[] = {
        {"[Other Group]\nExec=/bin/true\n", false},
        {"[Desktop Entry]\nName=No command\n", true},
        {"[Desktop Entry]\nExec=\"/bin/unterminated\n", true},
        {"[Desktop Entry]\nExec=%u\n", true},
        {"[Desktop Entry]\nExec=%U --flag\n", true},
        {"[Desktop Entry]\nExec=/opt/%f/app\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        qxtest::WriteFile(tmp / "x.desktop", c.text);
        CDesktopEntry e;
        EXPECT_EQ(e.Load(CString(tmp / "x.desktop")), c.loads);
        std::vector<CString> argv;
        EXPECT_FALSE(e.GetCommand(argv, "http://x.test/"));
    }
    CDesktopEntry missing;
    EXPECT_FALSE(missing.Load(CString(tmp / "missing.desktop")));
}

class DesktopEntryLookup : public ::testing::Test {
protected:
    // The relative folder comes first in the list, so a search that did not skip it would shift
    // the positions the tests check.
    void SetUp() override
    {
        home = std::make_unique<ScopedEnv>("XDG_DATA_HOME", tmp / "home");
        dirs = std::make_unique<ScopedEnv>("XDG_DATA_DIRS",
                                           "relative/share:" + (tmp / "sys1") + ":" + (tmp / "sys2"));
    }
    void Write(const std::string& dir, const std::string& file, const std::string& exec, bool hidden = false)
    {
        // The entry's name is its folder, so a test can tell from GetName which of several entries
        // with the same id was found.
        qxtest::WriteFile(tmp / (dir + "/applications/" + file), "[Desktop Entry]\nName=" + dir +
                                                                     "\nExec=" + exec + "\n" +
                                                                     (hidden ? "Hidden=true\n" : ""));
    }
    // Declared before the environment objects, so the folder is destroyed after them.
    TempDir tmp;
    std::unique_ptr<ScopedEnv> home, dirs;
};

TEST_F(DesktopEntryLookup, SearchesTheDataFoldersInOrder)
{
    const auto folders = GetXdgDataDirs();
    ASSERT_EQ(folders.size(), 3u); // the relative entry is ignored
    EXPECT_EQ(folders[0].str(), tmp / "home");
    EXPECT_EQ(folders[2].str(), tmp / "sys2");

    Write("sys2", "both.desktop", "/bin/sys2");
    Write("sys1", "both.desktop", "/bin/sys1");
    Write("sys2", "only2.desktop", "/bin/only2");
    Write("home", "mine.desktop", "/bin/mine");
    Write("sys1", "mine.desktop", "/bin/theirs");

    // An id works with or without its suffix. "../applications/mine" would lead to an existing
    // file if simply joined to the folder, so it has to be refused as an id.
    struct Case {
        std::string id;
        std::string folder;
    } cases[] = {
        {"both.desktop", "sys1"}, {"both", "sys1"}, {"only2", "sys2"},
        {"mine.desktop", "home"}, {"none", ""},     {"../applications/mine", ""},
        {".desktop", ""},         {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        CString path;
        const bool found = FindDesktopEntry(CString(c.id), path);
        EXPECT_EQ(found, !c.folder.empty());
        if (found) {
            CDesktopEntry e;
            ASSERT_TRUE(e.LoadById(CString(c.id)));
            EXPECT_EQ(e.GetName().str(), c.folder);
            EXPECT_EQ(path, e.GetPath());
        }
    }
}

TEST_F(DesktopEntryLookup, AHiddenEntryHidesTheOnesBelowIt)
{
    Write("home", "gone.desktop", "/bin/gone", true);
    Write("sys1", "gone.desktop", "/bin/system");
    CDesktopEntry e;
    // The hidden entry in the first folder ends the search; the visible one in sys1 must not be
    // used in its place.
    EXPECT_FALSE(e.LoadById("gone"));
}

TEST_F(DesktopEntryLookup, DefaultsApplyWhenTheVariablesAreUnset)
{
    // These override the values set by the fixture; nullopt removes a variable instead of setting
    // it to an empty string.
    ScopedEnv noHome("XDG_DATA_HOME", std::nullopt);
    ScopedEnv noDirs("XDG_DATA_DIRS", std::nullopt);
    ScopedEnv user("HOME", tmp / "user");
    const Args expected = {tmp / "user/.local/share", "/usr/local/share", "/usr/share"};
    EXPECT_EQ(ToStrings(GetXdgDataDirs()), expected);
}

} // namespace
