/*
 * Checks how a help request made with a .chm name is answered from a folder of loose HTML pages
 * beside it. The fixture builds a small page tree for each test and points QX_OPENER at a
 * recording script. One test asks QxHelpPage for paths only; the other goes through HtmlHelp and
 * reads back what the script was given.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "platform/core/tests/HangGuard.h"
#include "platform/core/tests/ProcessTestSupport.h"
#include "platform/gui/HelpOpener.h"

namespace {

namespace fs = std::filesystem;

class HelpOpenerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id in the name keeps test processes that run side by side out of each
        // other's tree.
        root = fs::path(testing::TempDir()) / ("help-" + std::to_string(getpid()));
        fs::create_directories(root / "ZEVA");
        qxtest::WriteFile((root / "ZEVA" / "index.html").string(), "<p>index</p>");
        qxtest::WriteFile((root / "ZEVA" / "131475.html").string(), "<p>topic</p>");
        qxtest::WriteFile((root / "ZEVA" / "7.htm").string(), "<p>old</p>");
        // This page exists one level above the page folder, so an empty answer for
        // "../secret.html" cannot come from a missing file.
        qxtest::WriteFile((root / "secret.html").string(), "outside");
        // No such file is written: the name alone leads to the folder with the same stem.
        helpFile = (root / "ZEVA.chm").string();
        opener = (root / "opener").string();
        qxtest::WriteRecordingScript(opener);
        setenv("QX_OPENER", opener.c_str(), 1);
    }
    void TearDown() override
    {
        unsetenv("QX_OPENER");
        fs::remove_all(root);
    }
    std::string Page(const char* leaf) const { return (root / "ZEVA" / leaf).string(); }

    fs::path root;
    std::string helpFile;
    std::string opener;
};

TEST_F(HelpOpenerTest, RequestsFindTheirLocalPage)
{
    const auto topic = [](const char* name) { return reinterpret_cast<DWORD_PTR>(name); };
    struct Case {
        UINT command;
        DWORD_PTR data;
        std::string expected; // empty: refused
    } const cases[] = {
        {HH_HELP_CONTEXT, 131475, Page("131475.html")},
        {HH_HELP_CONTEXT, 7, Page("7.htm")},
        {HH_HELP_CONTEXT, 99, Page("index.html")}, // no page of its own: the index
        {HH_DISPLAY_TOC, 0, Page("index.html")},
        {HH_DISPLAY_TOPIC, 0, Page("index.html")},
        {HH_DISPLAY_TOPIC, topic("7.htm"), Page("7.htm")},
        {HH_DISPLAY_TOPIC, topic("../secret.html"), ""},
        {HH_DISPLAY_TOPIC, topic("/etc/passwd"), ""},
        {HH_DISPLAY_TOPIC, topic("missing.html"), ""},
        {HH_CLOSE_ALL, 0, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(std::string(QxHelpPage(helpFile.c_str(), c.command, c.data)), c.expected)
            << "command " << c.command << " data " << c.data;
    }
    // Context 99 found the index above; without the index there is nothing left to fall back on.
    fs::remove(root / "ZEVA" / "index.html");
    EXPECT_EQ(std::string(QxHelpPage(helpFile.c_str(), HH_HELP_CONTEXT, 99)), "");
}

TEST_F(HelpOpenerTest, ContextHelpHandsTheOpenerTheLocalPage)
{
    const HWND caller = reinterpret_cast<HWND>(0x1234);
    EXPECT_EQ(HtmlHelp(caller, helpFile.c_str(), HH_HELP_CONTEXT, 131475), caller);
    // The opener runs detached: wait for its record.
    ASSERT_TRUE(qxtest::WaitUntil([&] { return !qxtest::RecordedArgs(opener).empty(); }));
    EXPECT_EQ(qxtest::RecordedArgs(opener), std::vector<std::string>{Page("131475.html")});

    // Drops the first call's record, which would otherwise be read again below.
    fs::remove(opener + ".argc");
    EXPECT_EQ(HtmlHelp(caller, (root / "Other.chm").string().c_str(), HH_HELP_CONTEXT, 1), nullptr)
        << "a help file without pages opens nothing";
    // An opener that must not run gives nothing to wait for, so the test allows it a moment to
    // leave a record.
    usleep(50000);
    EXPECT_TRUE(qxtest::RecordedArgs(opener).empty());
}

} // namespace
