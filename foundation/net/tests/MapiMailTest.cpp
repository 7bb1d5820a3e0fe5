/*
 * Checks CMapiMail by letting it start a recording shell script in place of the mail program. The
 * fixture prepares a mail that is valid as it stands, and each test changes the part it is about,
 * calls Send and then looks at the recorded arguments, the result code and the error text. The
 * script appends to one log file, so several sends within a test add up and Calls splits them
 * again. Environment variables control the script's exit code and how long it runs, which stands
 * in for failures and slow programs.
 */
#include "foundation/net/MapiMail.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/core/MessageBoxHook.h"
#include "platform/core/Messages.h"
#include "platform/core/tests/ProcessTestSupport.h"

namespace {

using qxtest::ScopedEnv;
using qxtest::TempDir;

// A mail program that records its arguments (NUL-separated, each call ended by 036) and ends with
// $MAILER_EXIT; with $MAILER_HOLD it runs until that file appears or its folder is removed.
const char kRecorder[] = R"(#!/bin/sh
for a in "$@"; do printf '%s\0' "$a"; done >> "$MAILER_LOG"
printf '\036' >> "$MAILER_LOG"
if [ -n "$MAILER_HOLD" ]; then
    while [ ! -e "$MAILER_HOLD" ] && [ -d "${MAILER_HOLD%/*}" ]; do sleep 0.05; done
fi
exit ${MAILER_EXIT:-0}
)";

// A made-up number, not a created window. It is enough for sending, which refuses a null parent,
// and tests that watch the parent create a real one.
const HWND kParent = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1234));

class MapiMailTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string mailer = m_dir / "xdg-email";
        qxtest::WriteFile(mailer, kRecorder);
        ::chmod(mailer.c_str(), 0755);
        // Kept as members so that the variables last for the whole test and the script started by
        // Send inherits them.
        m_mailer = std::make_unique<ScopedEnv>("QX_MAILER", mailer);
        m_log = std::make_unique<ScopedEnv>("MAILER_LOG", m_dir / "log");
        m_mail.m_hWndParent = kParent;
        // Send reports its text through this pointer, so m_error is overwritten by each send and
        // must be read before the next one.
        m_mail.m_pErrorText = &m_error;
        m_mail.SetToCount(1);
        m_mail.GetTo()[0].m_strAddress = "SMTP:support@example.org";
    }
    // Each call of the mail program: its arguments after the program name.
    std::vector<std::vector<std::string>> Calls() const
    {
        std::vector<std::vector<std::string>> calls;
        const std::string log = qxtest::ReadFile(m_dir / "log");
        size_t start = 0;
        // Only text up to a terminator counts, so a record that is still being written is left
        // out.
        for (size_t end; (end = log.find('\036', start)) != std::string::npos; start = end + 1) {
            std::vector<std::string> args;
            const std::string line = log.substr(start, end - start);
            for (size_t a = 0, z; (z = line.find('\0', a)) != std::string::npos; a = z + 1)
                args.push_back(line.substr(a, z - a));
            calls.push_back(args);
        }
        return calls;
    }
    std::string File(const std::string& name)
    {
        const std::string path = m_dir / name;
        qxtest::WriteFile(path, "attached");
        return path;
    }

    // Declared first and so destroyed last, after the environment objects. Removing the folder
    // also ends a script that is still held, because its wait loop checks that the folder exists.
    TempDir m_dir;
    std::unique_ptr<ScopedEnv> m_mailer, m_log;
    CMapiMail m_mail;
    CString m_error;
};

} // namespace

TEST_F(MapiMailTest, ArgumentsCarryEveryPartOfTheMail)
{
    // The space in the second name shows that a path reaches the program as one argument and is
    // not split by a shell.
    const std::string a = File("report.txt"), b = File("crash dump.bin");
    m_mail.m_strSubject = "Error report";
    m_mail.m_strText = "Line one\nLine two";
    m_mail.SetCcCount(1);
    m_mail.GetCc()[0].m_strAddress = "SMTP:cc@example.org";
    m_mail.SetBccCount(1);
    m_mail.GetBcc()[0].m_strAddress = "bcc@example.org";
    m_mail.m_strAttachmentPaths = CString(a + "\n" + b);
    ASSERT_TRUE(m_mail.Send());
    EXPECT_EQ(m_error, "The message was sent successfully");
    // Options come first and the To address last, without a flag of its own. The SMTP: prefix is
    // removed from the addresses, and one without the prefix passes unchanged.
    const std::vector<std::string> expected = {"--utf8",
                                               "--cc",
                                               "cc@example.org",
                                               "--bcc",
                                               "bcc@example.org",
                                               "--subject",
                                               "Error report",
                                               "--body",
                                               "Line one\nLine two",
                                               "--attach",
                                               a,
                                               "--attach",
                                               b,
                                               "support@example.org"};
    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_EQ(Calls()[0], expected);

    // Sending must not use up or rewrite the mail's fields, for example by stripping a prefix
    // twice or leaving attachments behind.
    ASSERT_TRUE(m_mail.Send()); // the same mail object sends the same mail again
    ASSERT_EQ(Calls().size(), 2u);
    EXPECT_EQ(Calls()[1], expected);
}

TEST_F(MapiMailTest, DisplayNamesGoBeforeTheirAddresses)
{
    m_mail.SetToCount(3);
    // Angle brackets, commas, semicolons and quotes would change how the recipient is parsed, so
    // they are taken out of the name and the white space is tidied: the second name becomes Evil
    // Quoted Name. The third has nothing left, so its address goes alone, without brackets.
    const struct {
        const char* address;
        const char* name;
    } given[] = {{"SMTP:support@example.org", "ZEVA Support"},
                 {"a@example.org", " <Evil>, \"Quoted\";\tName "},
                 {"b@example.org", ",;<>"}};
    for (int i = 0; i < 3; ++i) {
        m_mail.GetTo()[i].m_strAddress = given[i].address;
        m_mail.GetTo()[i].m_strName = given[i].name;
    }
    ASSERT_TRUE(m_mail.Send()) << m_error.str();
    ASSERT_EQ(Calls().size(), 1u);
    const std::vector<std::string> expected = {"--utf8", "ZEVA Support <support@example.org>",
                                               "Evil Quoted Name <a@example.org>", "b@example.org"};
    EXPECT_EQ(Calls()[0], expected);
}

// The parent window's record of WM_ENABLE, with whether the mail program had run by then.
struct EnableLog {
    std::string log;
    std::vector<std::pair<bool, bool>> changes; // (enabled, the mail program had been started)
};

LRESULT CALLBACK ParentProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    // The script creates the log when it runs, so the file's existence at this moment tells
    // whether the program had started. The pointer is null until the test stores it, which is why
    // messages during creation are passed over.
    if (m == WM_ENABLE) {
        auto* e = reinterpret_cast<EnableLog*>(GetWindowLongPtr(h, GWLP_USERDATA));
        struct stat st {};
        if (e) e->changes.emplace_back(w != 0, ::stat(e->log.c_str(), &st) == 0);
    }
    return DefWindowProc(h, m, w, l);
}

TEST_F(MapiMailTest, TheParentIsDisabledWhileTheMailProgramStartsAndEnabledAfter)
{
    // A class name can be registered once per process, so the static keeps a repeated run of this
    // test from failing here.
    static const bool registered = [] {
        WNDCLASS wc{};
        wc.lpfnWndProc = &ParentProc;
        wc.lpszClassName = "MapiMailParentTest";
        return RegisterClass(&wc) != 0;
    }();
    ASSERT_TRUE(registered);
    const HWND parent = CreateWindowEx(0, "MapiMailParentTest", "", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10,
                                       nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(parent, nullptr);
    EnableLog log{m_dir / "log", {}};
    SetWindowLongPtr(parent, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&log));
    m_mail.m_hWndParent = parent;
    ASSERT_TRUE(m_mail.Send());
    // Two changes in this order: disabled while no log exists, then enabled when it does. Enabling
    // before the program ran would give a false in the second pair.
    const std::vector<std::pair<bool, bool>> expected = {{false, false}, {true, true}};
    EXPECT_EQ(log.changes, expected) << "disabled before the program starts, enabled once it ran";
    EXPECT_TRUE(IsWindowEnabled(parent));
    EXPECT_EQ(GetCapture(), nullptr);
    // A parent disabled already stays so.
    EnableWindow(parent, FALSE);
    // Disabling the window by hand was recorded too, so the list is cleared to leave just what
    // Send does.
    log.changes.clear();
    ASSERT_TRUE(m_mail.Send());
    EXPECT_TRUE(log.changes.empty());
    // Send restores the state it found; enabling without a check would open up a window that its
    // owner had disabled.
    EXPECT_FALSE(IsWindowEnabled(parent));
    DestroyWindow(parent);
}

TEST_F(MapiMailTest, AttachmentTextIsSplitAtLineBreaks)
{
    const std::string a = File("a"), b = File("b");
    const struct {
        std::string paths;
        size_t files;
    } cases[] = {{"", 0}, {a, 1}, {a + "\n" + b, 2}, {a + "\n" + b + "\n" + a, 3}};
    // The log is removed before each case because the script appends, and the check for exactly
    // one call would otherwise fail from the second case on.
    for (const auto& c : cases) {
        ::remove((m_dir / "log").c_str());
        m_mail.m_strAttachmentPaths = CString(c.paths);
        ASSERT_TRUE(m_mail.Send()) << c.paths;
        size_t attached = 0;
        const auto calls = Calls();
        ASSERT_EQ(calls.size(), 1u) << c.paths;
        for (const std::string& arg : calls[0])
            attached += arg == "--attach";
        EXPECT_EQ(attached, c.files) << c.paths;
    }
    // An empty piece is a missing file, refused before the program starts.
    ::remove((m_dir / "log").c_str());
    // The trailing line break makes two pieces, the file and an empty one, and the empty one is
    // enough to refuse the whole mail.
    m_mail.m_strAttachmentPaths = CString(a + "\n");
    EXPECT_FALSE(m_mail.Send());
    EXPECT_EQ(m_error, "A specified attachment was not found");
    EXPECT_TRUE(Calls().empty());
}

TEST_F(MapiMailTest, ExitCodesBecomeMailResults)
{
    // The program's exit codes are translated to MAPI result numbers: 2 becomes 11 for a missing
    // attachment, 5 becomes 12 for one that cannot be opened, and both 1 and 4 become the general
    // failure 2.
    const struct {
        const char* exit;
        BOOL sent;
        int result;
        const char* text;
    } cases[] = {
        {"0", TRUE, 0, "The message was sent successfully"},
        {"1", FALSE, 2, "One or more unspecified errors occurred"},
        {"2", FALSE, 11, "A specified attachment was not found"},
        {"4", FALSE, 2, "One or more unspecified errors occurred"},
        {"5", FALSE, 12, "The specified attachment could not be opened"},
    };
    for (const auto& c : cases) {
        ScopedEnv exit("MAILER_EXIT", std::string(c.exit));
        ScopedMessageBoxRecorder boxes;
        EXPECT_EQ(m_mail.Send(), c.sent) << c.exit;
        EXPECT_EQ(m_mail.m_nResult, c.result) << c.exit;
        EXPECT_EQ(m_error, c.text) << c.exit;
        // A program that ran and failed is reported through the result and text alone, without a
        // message box.
        EXPECT_EQ(boxes.Count(), 0u) << c.exit;
    }
}

TEST_F(MapiMailTest, AMailProgramThatCannotWorkTakesTheLoadFailurePath)
{
    // The first row keeps the fixture's script and lets it exit with 3, which must be treated like
    // a program that does not exist. The other two name a missing file and differ in whether
    // errors are shown.
    const struct {
        const char* mailer;
        const char* exit;
        BOOL showErrors;
    } cases[] = {
        {nullptr, "3", TRUE}, {"/nonexistent/xdg-email", "0", TRUE}, {"/nonexistent/xdg-email", "0", FALSE}};
    for (const auto& c : cases) {
        // A pointer, so that the override exists just for rows that name a program and ends with
        // the pass.
        std::unique_ptr<ScopedEnv> mailer;
        if (c.mailer) mailer = std::make_unique<ScopedEnv>("QX_MAILER", std::string(c.mailer));
        ScopedEnv exit("MAILER_EXIT", std::string(c.exit));
        ScopedMessageBoxRecorder boxes;
        m_mail.m_bShowErrors = c.showErrors;
        EXPECT_FALSE(m_mail.Send());
        // The text is set whether or not a box is shown, so a silent caller can still find the
        // reason.
        EXPECT_EQ(m_error, "Failed to load MAPI32.dll");
        ASSERT_EQ(boxes.Count(), c.showErrors ? 1u : 0u);
        if (c.showErrors) {
            EXPECT_EQ(boxes.Calls()[0].text, "Failed to load MAPI32.dll");
            EXPECT_EQ(boxes.Calls()[0].type & MB_ICONMASK, MB_ICONERROR);
        }
    }
}

TEST_F(MapiMailTest, AProgramStillRunningAtTheTimeOutCountsAsSent)
{
    const std::string release = m_dir / "release";
    // The script now waits for a file that does not exist yet, so it is sure to outlast the short
    // wait.
    ScopedEnv hold("MAILER_HOLD", release);
    // An exit code of 4 would become result 2 if Send saw it, so the 0 below shows that it stopped
    // waiting first.
    ScopedEnv exit("MAILER_EXIT", std::string("4"));
    const DWORD saved = CMapiMail::s_nProgramWaitMs;
    CMapiMail::s_nProgramWaitMs = 100;
    const BOOL sent = m_mail.Send();
    // The wait is static and shared by all mail objects, so it is put back before any check.
    CMapiMail::s_nProgramWaitMs = saved;
    // Creating the file lets the script leave its loop and end.
    qxtest::WriteFile(release, "");
    EXPECT_TRUE(sent);
    EXPECT_EQ(m_mail.m_nResult, 0);
}

TEST_F(MapiMailTest, InvalidMailsFailBeforeAnythingStarts)
{
    m_mail.GetTo()[0].m_strAddress = "";
    EXPECT_FALSE(m_mail.Send());
    EXPECT_EQ(m_error, "To Field is Empty");
    m_mail.GetTo()[0].m_strAddress = "SMTP:a@example.org";
    m_mail.m_hWndParent = nullptr;
    EXPECT_FALSE(m_mail.Send());
    EXPECT_EQ(m_error, "Parent Window is Invalid");
    m_mail.m_hWndParent = kParent;
    // A question mark could start further mailto fields and add a recipient, so the whole address
    // is refused instead of cut.
    m_mail.GetTo()[0].m_strAddress = "a@example.org?cc=b@example.org"; // no mailto tricks
    EXPECT_FALSE(m_mail.Send());
    EXPECT_EQ(m_error, "One or more recipients were invalid or did not resolve to any address");
    // Covers all three refusals above, since any start of the program would have left a record.
    EXPECT_TRUE(Calls().empty());

    // The result is false for an empty list, and with no entry in any list the mail is invalid.
    // One Cc address alone makes it valid again.
    EXPECT_FALSE(m_mail.SetToCount(0));
    EXPECT_FALSE(m_mail.IsValid());
    m_mail.SetCcCount(1); // any list's first entry will do
    m_mail.GetCc()[0].m_strAddress = "cc@example.org";
    EXPECT_TRUE(m_mail.IsValid());
}

TEST(MapiMailResultText, KnownAndUnknownCodes)
{
    EXPECT_EQ(CMapiMail::ResultText(1), "The user canceled one of the dialog boxes");
    EXPECT_EQ(CMapiMail::ResultText(26), "Not supported");
    // 7 lies between known codes but has no text of its own, and 27 is just past the last one
    // tested above, so gaps and both ends must give the same answer.
    for (int code : {7, 27, -1, 1000})
        EXPECT_EQ(CMapiMail::ResultText(code), "Unknown Error") << code;
}
