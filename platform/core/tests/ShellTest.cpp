/*
 * Checks how web addresses, files and mails are handed to outside programs, and how the default
 * browser is found. Environment variables replace the real opener, mailer and settings program
 * with scripts in a temporary folder. The opener and mailer scripts record their arguments, so a
 * test makes a call, waits for the process and compares the recorded list with the expected one.
 * For refused input the list has to stay empty, which shows that no program ran. The browser tests
 * write a fake settings answer and desktop entries, then ask for the id, the command and the path.
 */
#include "platform/core/Shell.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/Process.h"
#include "platform/core/tests/ProcessTestSupport.h"

namespace {

using qxtest::RecordedArgs;
using qxtest::ScopedEnv;
using qxtest::TempDir;
using Args = std::vector<std::string>;

// Every test gets its own recording opener, mailer and settings program.
class ShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        opener = tmp / "fake-opener";
        mailer = tmp / "fake-mailer";
        qxtest::WriteRecordingScript(opener);
        qxtest::WriteRecordingScript(mailer);
        openerEnv = std::make_unique<ScopedEnv>("QX_OPENER", opener);
        mailerEnv = std::make_unique<ScopedEnv>("QX_MAILER", mailer);
        qxtest::WriteFile(tmp / "doc.txt", "text\n");
    }

    // Gathers the three ways ShellExecuteEx reports its outcome, so that a test can check that
    // they agree.
    struct Opened {
        BOOL ok;
        INT_PTR code;
        DWORD lastError;
        Args args; // what the opener received; empty when it did not run
    };

    // Makes one ShellExecuteEx call and, if it started a process, waits for that process before
    // reading the recorded arguments. It also checks that a process handle comes back exactly when
    // the call succeeds.
    Opened OpenEx(const char* file, const char* directory = nullptr, const char* verb = "open")
    {
        SHELLEXECUTEINFO sei = {};
        sei.cbSize = sizeof sei;
        // Asks for the process handle in hProcess. The caller then owns it and has to close it.
        sei.fMask = SEE_MASK_NOCLOSEPROCESS;
        sei.lpVerb = verb;
        sei.lpFile = file;
        sei.lpDirectory = directory;
        sei.nShow = 1;
        Opened o{};
        o.ok = ShellExecuteEx(&sei);
        // Read right after the call, before another call can change the last error.
        o.lastError = GetLastError();
        // The field is a handle by type but carries a number: above 32 means success, otherwise it
        // is an SE_ERR code.
        o.code = reinterpret_cast<INT_PTR>(sei.hInstApp);
        EXPECT_EQ(o.ok != FALSE, sei.hProcess != nullptr);
        if (sei.hProcess) {
            // The script writes its record while it runs, so reading earlier could find it missing
            // or half written.
            EXPECT_EQ(WaitForProcess(sei.hProcess, INFINITE), WAIT_OBJECT_0);
            CloseProcessHandle(sei.hProcess);
            o.args = RecordedArgs(opener);
        }
        return o;
    }

    // Declared before the environment settings, so it is destroyed after them and the variables do
    // not outlive the scripts they name.
    TempDir tmp;
    std::string opener, mailer;
    // Held by pointer because they are created in SetUp, once the script paths are known.
    std::unique_ptr<ScopedEnv> openerEnv, mailerEnv;
};

TEST_F(ShellTest, OpensWebAndMailAddressesAsOneArgument)
{
    // The first address holds spaces, quotes and characters that a shell would split or expand.
    // Arriving unchanged as one argument shows that no shell interprets it.
    const char* urls[] = {
        "http://example.test/a b?x=1;y=$HOME&z=`id`#frag",
        "HTTPS://EXAMPLE.TEST/",
        "https://example.test/--help",
        "mailto:someone@example.test?subject=Hi%20there",
    };
    for (const char* url : urls) {
        SCOPED_TRACE(url);
        const Opened o = OpenEx(url);
        EXPECT_TRUE(o.ok);
        EXPECT_GT(o.code, 32);
        EXPECT_EQ(o.lastError, static_cast<DWORD>(ERROR_SUCCESS));
        EXPECT_EQ(o.args, Args{url});
    }
}

TEST_F(ShellTest, OpensExistingFilesByTheirAbsolutePath)
{
    qxtest::WriteFile(tmp / "-looks like an option.html", "<p>\n");
    qxtest::WriteFile(tmp / "sub/page one.html", "<p>\n");
    // Relative names are joined to the given directory and backslashes become slashes, so
    // "sub\page one.html" arrives as the folder followed by "/sub/page one.html". The leading dash
    // of the second file ends up inside an absolute path, where the opener cannot take it for an
    // option.
    struct Case {
        std::string file;
        const char* directory;
        std::string expected;
    } cases[] = {
        {tmp / "doc.txt", nullptr, tmp / "doc.txt"},
        {"-looks like an option.html", tmp.Path().c_str(), tmp / "-looks like an option.html"},
        {"sub\\page one.html", tmp.Path().c_str(), tmp / "sub/page one.html"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const Opened o = OpenEx(c.file.c_str(), c.directory);
        EXPECT_TRUE(o.ok);
        EXPECT_EQ(o.args, Args{c.expected});
    }
}

TEST_F(ShellTest, ARelativeFolderIsTakenFromTheCurrentOne)
{
    qxtest::WriteFile(tmp / "-dir/doc.txt", "text\n");
    // The current folder belongs to the whole process, so it is restored before the checks.
    const std::string before = std::filesystem::current_path();
    std::filesystem::current_path(tmp.Path());
    const Opened o = OpenEx("doc.txt", "-dir");
    std::filesystem::current_path(before);
    EXPECT_TRUE(o.ok);
    EXPECT_EQ(o.args, Args{tmp / "-dir/doc.txt"});
}

TEST_F(ShellTest, RefusesEverythingElse)
{
    // These strings are named variables because the cases below keep bare pointers into them.
    const std::string dir = tmp.Path();
    const std::string missing = tmp / "missing.txt";
    // doc.txt is a file, so nothing can lie beneath it. The expected answer is a bad path, not a
    // missing file.
    const std::string underFile = tmp / "doc.txt/inner.txt";
    // The expected codes fall into three groups. Other address schemes, control characters, other
    // verbs, folders and devices have no association; a missing file is not found; a missing or
    // impossible folder is a bad path.
    struct Case {
        const char* file;
        const char* directory;
        const char* verb;
        INT_PTR code;
        DWORD lastError;
    } cases[] = {
        {"file:///etc/passwd", nullptr, "open", SE_ERR_NOASSOC, ERROR_NO_ASSOCIATION},
        {"FILE:/etc/passwd", nullptr, "open", SE_ERR_NOASSOC, ERROR_NO_ASSOCIATION},
        {"javascript:alert(1)", nullptr, "open", SE_ERR_NOASSOC, ERROR_NO_ASSOCIATION},
        {"ftp://example.test/", nullptr, "open", SE_ERR_NOASSOC, ERROR_NO_ASSOCIATION},
        {"data:text/html,<b>x</b>", nullptr, "open", SE_ERR_NOASSOC, ERROR_NO_ASSOCIATION},
        {"http://", nullptr, "open", SE_ERR_NOASSOC, ERROR_NO_ASSOCIATION},
        {"http://example.test/\n--new", nullptr, "open", SE_ERR_NOASSOC, ERROR_NO_ASSOCIATION},
        {"https://example.test/\x7f", nullptr, "open", SE_ERR_NOASSOC, ERROR_NO_ASSOCIATION},
        {"https://example.test/", nullptr, "print", SE_ERR_NOASSOC, ERROR_NO_ASSOCIATION},
        {"doc.txt", dir.c_str(), "edit", SE_ERR_NOASSOC, ERROR_NO_ASSOCIATION},
        {dir.c_str(), nullptr, "open", SE_ERR_NOASSOC, ERROR_NO_ASSOCIATION},
        {"/dev/null", nullptr, "open", SE_ERR_NOASSOC, ERROR_NO_ASSOCIATION},
        {missing.c_str(), nullptr, "open", SE_ERR_FNF, ERROR_FILE_NOT_FOUND},
        {underFile.c_str(), nullptr, "open", SE_ERR_PNF, ERROR_PATH_NOT_FOUND},
        {"C:\\Program Files\\readme.txt", dir.c_str(), "open", SE_ERR_FNF, ERROR_FILE_NOT_FOUND},
        {"doc.txt", missing.c_str(), "open", SE_ERR_PNF, ERROR_PATH_NOT_FOUND},
        {"", nullptr, "open", SE_ERR_FNF, ERROR_FILE_NOT_FOUND},
        {nullptr, nullptr, "open", SE_ERR_FNF, ERROR_FILE_NOT_FOUND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file ? c.file : "(null)");
        const Opened o = OpenEx(c.file, c.directory, c.verb);
        EXPECT_FALSE(o.ok);
        EXPECT_EQ(o.code, c.code);
        EXPECT_EQ(o.lastError, c.lastError);
    }
    // Checked after all the cases: one started opener would have left a record.
    EXPECT_TRUE(RecordedArgs(opener).empty());
    EXPECT_FALSE(ShellExecuteEx(nullptr));
}

TEST_F(ShellTest, TheVerbMayBeLeftOut)
{
    EXPECT_EQ(OpenEx("https://example.test/", nullptr, nullptr).args, Args{"https://example.test/"});
    EXPECT_EQ(OpenEx("https://example.test/", nullptr, "OPEN").args, Args{"https://example.test/"});
}

TEST_F(ShellTest, ShellExecuteAnswersAboveThirtyTwoOnlyWhenTheOpenerStarts)
{
    {
        // Nothing waits for this opener, so it must not need the test's folder.
        ScopedEnv quickOpener("QX_OPENER", std::string("/bin/true"));
        // ShellExecute returns its result as a handle, so it is turned into a number before it is
        // compared with 32.
        EXPECT_GT(reinterpret_cast<INT_PTR>(
                      ShellExecute(nullptr, "open", "https://example.test/", nullptr, nullptr, 1)),
                  32);
    }
    EXPECT_EQ(
        reinterpret_cast<INT_PTR>(ShellExecute(nullptr, "open", "file:///etc/passwd", nullptr, nullptr, 1)),
        SE_ERR_NOASSOC);

    // The address itself is acceptable here, so the refusal comes from the opener that cannot be
    // started, and it is reported as a missing association.
    ScopedEnv noOpener("QX_OPENER", tmp / "no-such-opener");
    EXPECT_EQ(reinterpret_cast<INT_PTR>(
                  ShellExecute(nullptr, nullptr, "https://example.test/", nullptr, nullptr, 1)),
              SE_ERR_NOASSOC);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_ASSOCIATION));
}

TEST_F(ShellTest, MailGoesToTheMailProgramAsSeparateArguments)
{
    qxtest::WriteFile(tmp / "report one.csv", "a,b\n");
    UserMailMessage m;
    // The "SMTP:" prefix is dropped on the way: the mailer receives the bare address, with its
    // plus tag kept.
    m.to = {"SMTP:first.last+tag@example.test", "b@example.test"};
    m.cc = {"c@example.test"};
    m.bcc = {"d@example.test"};
    m.subject = "Prices; $HOME `id`";
    m.body = "line one\nline \"two\"\n";
    m.attachments = {CString(tmp / "report one.csv")};
    // Starts out filled to show that a successful call clears it.
    CString error = "stale";
    HANDLE h = nullptr;
    ASSERT_EQ(ComposeMailWithUserProgram(m, &error, &h), static_cast<ULONG>(SUCCESS_SUCCESS));
    EXPECT_TRUE(error.IsEmpty());
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(WaitForProcess(h, INFINITE), WAIT_OBJECT_0);
    CloseProcessHandle(h);
    // Options come first and the main recipients last. Subject and body stay single arguments,
    // with their quotes, dollar signs and line breaks untouched.
    const Args expected = {
        "--utf8",         "--cc",      "c@example.test",       "--bcc",
        "d@example.test", "--subject", m.subject.str(),        "--body",
        m.body.str(),     "--attach",  tmp / "report one.csv", "first.last+tag@example.test",
        "b@example.test"};
    EXPECT_EQ(RecordedArgs(mailer), expected);
}

TEST_F(ShellTest, MailRefusesAddressesAndAttachmentsThatAreNotPlain)
{
    // Each entry breaks the form of a plain address: a leading dash would read as an option, "?"
    // and "&" could add mail fields, and "%3F" is an encoded "?".
    const char* badAddresses[] = {
        "-oProxyCommand=x@example.test",
        "a@example.test?attach=/etc/passwd",
        "a@example.test&cc=x@y",
        "a b@example.test",
        "a@example.test\n",
        "no-at-sign",
        "@example.test",
        "a@",
        "mailto:a@example.test",
        "a%3F@example.test",
        "",
    };
    for (const char* address : badAddresses) {
        SCOPED_TRACE(address);
        // Puts the same address in the to, cc and bcc list in turn, since all three must apply the
        // same rule.
        for (int kind = 0; kind < 3; ++kind) {
            UserMailMessage m;
            (kind == 0 ? m.to : kind == 1 ? m.cc : m.bcc).push_back(address);
            CString error;
            HANDLE h = nullptr;
            EXPECT_EQ(ComposeMailWithUserProgram(m, &error, &h), static_cast<ULONG>(MAPI_E_INVALID_RECIPS));
            EXPECT_FALSE(error.IsEmpty());
            EXPECT_EQ(h, nullptr);
        }
    }
    UserMailMessage m;
    // A valid recipient makes sure that the attachment alone decides the result below.
    m.to = {"a@example.test"};
    // An attachment has to be an existing file, so a missing name and a folder are both turned
    // down.
    for (const std::string& attachment : {tmp / "missing.csv", tmp.Path(), std::string()}) {
        m.attachments = {CString(attachment)};
        EXPECT_EQ(ComposeMailWithUserProgram(m), static_cast<ULONG>(MAPI_E_ATTACHMENT_NOT_FOUND))
            << attachment;
    }
    EXPECT_TRUE(RecordedArgs(mailer).empty());

    ScopedEnv noMailer("QX_MAILER", tmp / "no-such-mailer");
    // Without attachments the message is valid again, which leaves the missing mail program as the
    // cause of the failure.
    m.attachments.clear();
    CString error;
    EXPECT_EQ(ComposeMailWithUserProgram(m, &error), static_cast<ULONG>(MAPI_E_FAILURE));
    EXPECT_FALSE(error.IsEmpty());
}

// Builds a small desktop setup in a temporary folder: Settings writes the program that names the
// default browser, and Entry writes the desktop file that the name leads to. A test needs both
// before a command can be found.
class DefaultBrowserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        settingsEnv = std::make_unique<ScopedEnv>("QX_XDG_SETTINGS", tmp / "fake-xdg-settings");
        homeEnv = std::make_unique<ScopedEnv>("XDG_DATA_HOME", tmp / "data");
        // Points at a folder that is not created, so browsers installed on the machine cannot
        // affect the result.
        dirsEnv = std::make_unique<ScopedEnv>("XDG_DATA_DIRS", tmp / "nothing");
    }
    // The settings program answers only the question for the default browser.
    void Settings(const std::string& answer, int status = 0)
    {
        // The answer is placed between single quotes in the script, so it must not contain one
        // itself. Any question but the expected one ends with status 9.
        qxtest::WriteFile(
            tmp / "fake-xdg-settings",
            "#!/bin/sh\n[ \"$#\" = 2 ] && [ \"$1\" = get ] && [ \"$2\" = default-web-browser ] || exit 9\n"
            "printf '%s' '" +
                answer + "'\nexit " + std::to_string(status) + "\n",
            0755);
    }
    void Entry(const std::string& name, const std::string& exec)
    {
        qxtest::WriteFile(tmp / ("data/applications/" + name),
                          "[Desktop Entry]\nType=Application\nName=Fake\nExec=" + exec + "\n");
    }
    TempDir tmp;
    std::unique_ptr<ScopedEnv> settingsEnv, homeEnv, dirsEnv;
};

TEST_F(DefaultBrowserTest, FollowsTheSettingToTheDesktopFile)
{
    // The first line counts, with its surrounding spaces removed; the second line is ignored.
    Settings("  fakebrowser.desktop \nsecond line\n");
    // The quoted program path stays one argument despite its space, and %u gives way to the
    // address. The address contains "%25u" itself, which must not be expanded again.
    Entry("fakebrowser.desktop", "\"/opt/Fake Browser/fb\" --new-window %u");
    EXPECT_EQ(GetDefaultWebBrowserId(), "fakebrowser.desktop");
    std::vector<CString> argv;
    ASSERT_TRUE(GetDefaultWebBrowserCommand(argv, "https://example.test/?q=%25u"));
    const std::vector<CString> expected = {"/opt/Fake Browser/fb", "--new-window",
                                           "https://example.test/?q=%25u"};
    EXPECT_EQ(argv, expected);
    EXPECT_EQ(GetDefaultWebBrowserPath(), "/opt/Fake Browser/fb");
}

TEST_F(DefaultBrowserTest, AProgramNameIsFoundInThePath)
{
    Settings("fakebrowser.desktop\n");
    // A bare program name makes the lookup go through PATH, where the test's bin folder is put
    // first.
    Entry("fakebrowser.desktop", "fake-browser-bin %U");
    qxtest::WriteFile(tmp / "bin/fake-browser-bin", "#!/bin/sh\n", 0755);
    ScopedEnv path("PATH", (tmp / "bin") + ":/usr/bin:/bin");
    EXPECT_EQ(GetDefaultWebBrowserPath().str(), tmp / "bin/fake-browser-bin");
}

TEST_F(DefaultBrowserTest, NoAnswerMeansNoBrowser)
{
    // The entry exists throughout, so each failure below comes from the answer: status 1 voids
    // even the right id, an unknown id has no entry, and an id written as a path is not followed.
    Entry("fakebrowser.desktop", "/opt/fb %u");
    struct Case {
        std::string answer;
        int status;
    } cases[] = {
        {"fakebrowser.desktop", 1}, {"", 0}, {"unknown.desktop", 0}, {"../data/applications/fakebrowser", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        Settings(c.answer, c.status);
        std::vector<CString> argv;
        EXPECT_FALSE(GetDefaultWebBrowserCommand(argv));
        EXPECT_TRUE(GetDefaultWebBrowserPath().IsEmpty());
    }
    ScopedEnv missing("QX_XDG_SETTINGS", tmp / "no-such-program");
    EXPECT_TRUE(GetDefaultWebBrowserId().IsEmpty());
}

} // namespace
