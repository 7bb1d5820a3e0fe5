/*
 * Checks how the default browser is found and shown through registry reads, with no real browser
 * or desktop settings involved. The fixture points the environment at a temporary folder, where a
 * test writes a fake settings program and desktop entries. The settings program names an entry,
 * the entry's Exec line gives the program path, and that result must agree in
 * GetDefaultBrowserPath, the http open command key and CBrowserList. Since the answers come from
 * these files, a test calls Settings and Entry before it asks for a browser, and can call them
 * again to change the outcome.
 */
#include "foundation/net/DefaultBrowser.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/system/RegistryAccess.h"
#include "platform/core/Registry.h"
#include "platform/core/tests/ProcessTestSupport.h"
#include "platform/core/tests/TempRegistry.h"

namespace {

using qxtest::ScopedEnv;
using qxtest::TempDir;

class DefaultBrowser : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The objects are held as members so that the variables stay set for the whole test body,
        // not just for SetUp.
        settingsEnv = std::make_unique<ScopedEnv>("QX_XDG_SETTINGS", tmp / "fake-xdg-settings");
        homeEnv = std::make_unique<ScopedEnv>("XDG_DATA_HOME", tmp / "data");
        // This folder is not created, so entries installed on the machine cannot answer for an id
        // the test left out.
        dirsEnv = std::make_unique<ScopedEnv>("XDG_DATA_DIRS", tmp / "nothing");
        // The temporary bin folder comes first, so a bare program name in an Exec line resolves to
        // the fake program before the system folders are searched.
        pathEnv = std::make_unique<ScopedEnv>("PATH", (tmp / "bin") + ":/usr/bin:/bin");
        qxtest::WriteFile(tmp / "bin/fake-browser-bin", "#!/bin/sh\n", 0755);
    }
    // The settings program answers only the question for the default browser.
    void Settings(const std::string& answer, int status = 0)
    {
        // The script exits with 9 unless it gets exactly the two arguments get and
        // default-web-browser, so a differently worded question fails the test. The answer is
        // placed inside single quotes and must not contain one. It is printed even when the status
        // is nonzero, which lets a test show that the status outweighs the output.
        qxtest::WriteFile(
            tmp / "fake-xdg-settings",
            "#!/bin/sh\n[ \"$#\" = 2 ] && [ \"$1\" = get ] && [ \"$2\" = default-web-browser ] || exit 9\n"
            "printf '%s\\n' '" +
                answer + "'\nexit " + std::to_string(status) + "\n",
            0755);
    }
    // The id carries its .desktop ending and becomes the file name, so a second call with the same
    // id replaces the entry. An empty icon leaves the Icon line out altogether.
    void Entry(const std::string& id, const std::string& exec, const std::string& icon = "")
    {
        std::string text = "[Desktop Entry]\nType=Application\nName=Fake Browser\nExec=" + exec + "\n";
        if (!icon.empty()) text += "Icon=" + icon + "\n";
        qxtest::WriteFile(tmp / ("data/applications/" + id), text);
    }
    static CString HttpCommand()
    {
        return CRegKeyExt(HKEY_CLASSES_ROOT).ReadString("http\\shell\\open\\command", "", "");
    }

    // Members are destroyed in reverse order, so the environment objects go before the folder
    // their values point into, and the registry goes last.
    TempRegistry registry;
    TempDir tmp;
    std::unique_ptr<ScopedEnv> settingsEnv, homeEnv, dirsEnv, pathEnv;
};

TEST_F(DefaultBrowser, TheProgramPathFromTheDesktopEntrysExecLine)
{
    const std::string found = tmp / "bin/fake-browser-bin";
    // The field code (%u, %U, %f or %F) is dropped wherever it stands and the other arguments stay
    // in order: /usr/lib/fb/fb -x %u -y becomes the quoted path followed by -x -y. The path is
    // quoted even without a space, while an argument is quoted when it needs it, as "/home/u/My
    // Profile" does and --profile does not.
    struct Case {
        std::string exec;
        std::string path;
        std::string command; // the http open command
    } cases[] = {
        {"\"/opt/Fake Browser/fb\" --new-window %u", "/opt/Fake Browser/fb",
         "\"/opt/Fake Browser/fb\" --new-window"},
        {"fake-browser-bin %U", found, "\"" + found + "\""},
        {"\"fake-browser-bin\" %f", found, "\"" + found + "\""},
        {"/usr/lib/fb/fb -x %u -y", "/usr/lib/fb/fb", "\"/usr/lib/fb/fb\" -x -y"},
        {"\"/opt/fb\" %F --profile \"/home/u/My Profile\"", "/opt/fb",
         "\"/opt/fb\" --profile \"/home/u/My Profile\""},
    };
    Settings("fakebrowser.desktop");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exec);
        // The entry is rewritten under the same id on each pass, so an answer remembered from the
        // previous case would fail the next one.
        Entry("fakebrowser.desktop", c.exec);
        EXPECT_EQ(GetDefaultBrowserPath(0).str(), c.path);
        // The flag makes no difference once a browser is found; it matters in the next test.
        EXPECT_EQ(GetDefaultBrowserPath(1).str(), c.path);
        EXPECT_EQ(HttpCommand().str(), c.command);
    }
}

TEST_F(DefaultBrowser, WithoutABrowserTheFallbackFlagDecides)
{
    // Each row breaks one link of the chain. In the last one the file holds two backslashes before
    // each inner quote: the entry's string escape uses up one and the Exec quoting the other,
    // which leaves a literal quote in the path.
    struct Case {
        std::string answer;
        int status;
        std::string exec;
    } cases[] = {
        {"fakebrowser.desktop", 1, "/opt/fb %u"},         // the settings program fails
        {"", 0, "/opt/fb %u"},                            // it names nothing
        {"unknown.desktop", 0, "/opt/fb %u"},             // no such entry
        {"fakebrowser.desktop", 0, "no-such-browser %u"}, // the program is not on the path
        {"fakebrowser.desktop", 0, "./relative/fb %u"},   // not an absolute path
        {"fakebrowser.desktop", 0, "\"/opt/fb %u"},       // a broken Exec line
        // A quote cannot stand in a quoted program path.
        {"fakebrowser.desktop", 0, "\"/opt/say \\\\\"hi\\\\\"/fb\" %u"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer + " / " + c.exec);
        Settings(c.answer, c.status);
        Entry("fakebrowser.desktop", c.exec);
        EXPECT_EQ(GetDefaultBrowserPath(0), "");
        // Only a nonzero flag brings in the xdg-open fallback. The command key and the list stay
        // empty, so their readers cannot mistake it for a browser that was found.
        EXPECT_EQ(GetDefaultBrowserPath(1), "xdg-open");
        EXPECT_EQ(HttpCommand(), "");
        CBrowserList list;
        EXPECT_FALSE(list.Load());
        EXPECT_EQ(list.GetDefaultCommand(), "");
    }
}

TEST_F(DefaultBrowser, TheStartMenuListHoldsTheDefaultBrowser)
{
    Settings("fakebrowser.desktop");
    Entry("fakebrowser.desktop", "\"/opt/Fake Browser/fb\" --new-window %u", "/opt/Fake Browser/fb.png");
    CBrowserList list;
    // The command is asked for without a Load call, and the entry is there afterwards. It is the
    // bare path, without quotes and without --new-window, unlike the http open command.
    EXPECT_EQ(list.GetDefaultCommand(), "/opt/Fake Browser/fb");
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetDefaultIndex(), 0);
    const TBrowserEntry entry = list.GetEntry(0);
    EXPECT_EQ(entry.name, "Fake Browser");
    EXPECT_EQ(entry.command, "/opt/Fake Browser/fb");
    EXPECT_EQ(entry.iconPath, "/opt/Fake Browser/fb.png");
    EXPECT_EQ(entry.iconIndex, 0);
    EXPECT_TRUE(entry.isDefault);

    // The keys as the system's own list would hold them.
    CRegKeyExt key(HKEY_LOCAL_MACHINE);
    const char* const base = "SOFTWARE\\Clients\\StartMenuInternet\\";
    EXPECT_EQ(key.ReadString(base, "", ""), "fakebrowser.desktop");
    EXPECT_EQ(
        key.ReadString("SOFTWARE\\Clients\\StartMenuInternet\\fakebrowser.desktop\\DefaultIcon", "", ""),
        "\"/opt/Fake Browser/fb.png\",0");
    // This command is quoted but has no arguments, so it differs from the http key, which would
    // keep --new-window.
    EXPECT_EQ(key.ReadString(
                  "SOFTWARE\\Clients\\StartMenuInternet\\fakebrowser.desktop\\shell\\open\\command", "", ""),
              "\"/opt/Fake Browser/fb\"");
}

TEST_F(DefaultBrowser, IconPathAndIndex)
{
    // The index follows the last comma and is 0 when missing or empty. Empty fields are passed
    // over: "fb.exe",,3 gives fb.exe and 3. A plain theme name such as fake-browser comes back as
    // it is, not resolved to a file.
    struct Case {
        std::string icon;
        const char* path;
        int index;
    } cases[] = {
        {"/usr/share/icons/fb.png", "/usr/share/icons/fb.png", 0},
        {"fake-browser", "fake-browser", 0},
        {"\"fb.exe\",,3", "fb.exe", 3},
        {"fb.dll,12", "fb.dll", 12},
        {"fb.dll,", "fb.dll", 0},
    };
    Settings("fakebrowser.desktop");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.icon);
        Entry("fakebrowser.desktop", "/opt/fb %u", c.icon);
        CBrowserList list;
        ASSERT_TRUE(list.Load());
        ASSERT_EQ(list.GetCount(), 1);
        EXPECT_EQ(list.GetEntry(0).iconPath, c.path);
        EXPECT_EQ(list.GetEntry(0).iconIndex, c.index);
    }
}

TEST_F(DefaultBrowser, AChangedDefaultReplacesTheListEntry)
{
    Entry("first.desktop", "/opt/first %u");
    Entry("second.desktop", "/opt/second %u");
    Settings("first.desktop");
    // This read makes the first browser the current one before the change; without it the check
    // for a missing key at the end would prove little.
    EXPECT_EQ(GetDefaultBrowserPath(0), "/opt/first");
    Settings("second.desktop");
    EXPECT_EQ(GetDefaultBrowserPath(0), "/opt/second");
    CBrowserList list;
    ASSERT_TRUE(list.Load());
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetEntry(0).command, "/opt/second");

    // The former default's key must be gone, not just lose its place as the default, or the list
    // would grow with each change.
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Clients\\StartMenuInternet\\first.desktop", 0,
                           KEY_READ, &key),
              ERROR_FILE_NOT_FOUND);
}

TEST_F(DefaultBrowser, TheSystemsKeysCannotBeWritten)
{
    // The path is read before and after the two attempts, so a write that reported failure but
    // still took effect would show in the last check.
    Settings("fakebrowser.desktop");
    Entry("fakebrowser.desktop", "/opt/fb %u");
    EXPECT_EQ(GetDefaultBrowserPath(0), "/opt/fb");
    EXPECT_FALSE(
        CRegKeyExt(HKEY_CLASSES_ROOT).WriteString("http\\shell\\open\\command", "", "/tmp/evil", TRUE));
    EXPECT_FALSE(CRegKeyExt(HKEY_LOCAL_MACHINE)
                     .WriteString("SOFTWARE\\Clients\\StartMenuInternet\\", "", "other.desktop", TRUE));
    EXPECT_EQ(GetDefaultBrowserPath(0), "/opt/fb");
}

// Runs without the fixture, because sizing a list by hand needs neither settings nor entries.
// Index 2 is the last of three new entries, and a negative count such as -4 is taken as zero.
TEST(BrowserList, SetCountMakesEmptyEntries)
{
    CBrowserList list;
    list.SetCount(3);
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetEntry(2).command, "");
    EXPECT_FALSE(list.GetEntry(2).isDefault);
    list.SetCount(0);
    EXPECT_EQ(list.GetCount(), 0);
    list.SetCount(-4);
    EXPECT_EQ(list.GetCount(), 0);
}

} // namespace
