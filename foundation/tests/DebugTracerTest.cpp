/*
 * Exercises the debug tracer's path, switch, stamp and file handling inside a temporary folder.
 * The tracer keeps its state between calls, so the fixture resets it before and after each test
 * and points XDG_STATE_HOME at the folder before a path is asked for. Tests then start the tracer,
 * through the profile setting or directly, and judge it by what is on disk.
 */
#include "foundation/DebugTracer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <regex>
#include <string>

#include "platform/core/tests/ProcessTestSupport.h"
#include "platform/core/tests/TempRegistry.h"
#include "platform/module/Profile.h"

namespace {

using qxtest::ReadFile;
using qxtest::ScopedEnv;
using qxtest::TempDir;

class DebugTracer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetDebugTracer();
        // The state folder is only named here, not made, so a test can tell from its absence that
        // the tracer wrote nothing.
        stateEnv = std::make_unique<ScopedEnv>("XDG_STATE_HOME", tmp / "state");
        SetRegistryKey("Quarvex Tech");
        logPath = tmp / "state/Quarvex Tech/QX ZEVA Tracer Output.log";
    }
    void TearDown() override { ResetDebugTracer(); }

    static mode_t Mode(const std::string& path)
    {
        // lstat describes a link itself, not its target. The mask drops the file type, and 0
        // stands for a failed lookup.
        struct stat st {};
        return lstat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
    }
    static bool IsStamp(const std::string& text)
    {
        // The whole text must match, so leftovers or a second stamp fail. "3/7/24 9:05 PM" with
        // two line ends passes; "03/07/24" does not.
        static const std::regex stamp(
            R"(([1-9]|1[0-2])/([1-9]|[12][0-9]|3[01])/[0-9]{2} ([1-9]|1[0-2]):[0-5][0-9] (AM|PM)\r\n\r\n)");
        return std::regex_match(text, stamp);
    }

    TempRegistry registry;
    TempDir tmp;
    std::unique_ptr<ScopedEnv> stateEnv;
    std::string logPath;
};

TEST_F(DebugTracer, TheDefaultFileIsInTheUsersStateFolder)
{
    EXPECT_EQ(GetDefaultTracerPath().str(), logPath);
}

TEST_F(DebugTracer, SwitchedOffNoFileIsMade)
{
    WriteProfileInt("Settings", "DebugModeTracer", 0);
    InitDebugTracer();
    WriteTracerStamp();
    EXPECT_FALSE(IsTracerActive());
    EXPECT_FALSE(std::filesystem::exists(logPath));
}

TEST_F(DebugTracer, SwitchedOnTheFileHoldsOneStampReadableOnlyByTheUser)
{
    WriteProfileInt("Settings", "DebugModeTracer", 1);
    InitDebugTracer();
    EXPECT_TRUE(IsTracerActive());
    EXPECT_EQ(GetTracerPath().str(), logPath);
    ASSERT_TRUE(std::filesystem::exists(logPath));
    EXPECT_EQ(Mode(logPath), 0600u);
    WriteTracerStamp();
    EXPECT_TRUE(IsStamp(ReadFile(logPath))) << ReadFile(logPath);
}

TEST_F(DebugTracer, AStampReplacesTheEarlierContent)
{
    qxtest::WriteFile(logPath, std::string(500, 'x') + "\r\n", 0644);
    StartDefaultTracer();
    // An existing file is left to the stamp that follows.
    EXPECT_EQ(ReadFile(logPath).size(), 502u);
    // A stamp is far shorter than the 502 bytes, so overwriting without truncating would leave x's
    // behind and fail the match.
    WriteTracerStamp();
    EXPECT_TRUE(IsStamp(ReadFile(logPath))) << ReadFile(logPath);
    WriteTracerStamp();
    EXPECT_TRUE(IsStamp(ReadFile(logPath))) << ReadFile(logPath);
}

TEST_F(DebugTracer, AnActiveTracerDoesNotReadTheSettingAgain)
{
    const std::string own = tmp / "own.log";
    StartTracer(CString(own));
    WriteProfileInt("Settings", "DebugModeTracer", 1);
    InitDebugTracer();
    EXPECT_EQ(GetTracerPath().str(), own);
    EXPECT_FALSE(std::filesystem::exists(logPath));
    // Nothing here calls WriteTracerStamp, so the stamp has to come from StartTracer or
    // InitDebugTracer.
    EXPECT_TRUE(IsStamp(ReadFile(own)));
}

TEST_F(DebugTracer, AnEmptyPathWritesNothing)
{
    StartTracer(CString());
    EXPECT_FALSE(IsTracerActive());
    WriteTracerStamp();
    EXPECT_FALSE(std::filesystem::exists(tmp / "state"));
}

TEST_F(DebugTracer, ASymbolicLinkInPlaceOfTheFileIsNotFollowed)
{
    std::filesystem::create_directories(tmp / "state/Quarvex Tech");
    const std::string target = tmp / "target.txt";
    // Writing through the link would alter an existing target, or create a missing one; each case
    // catches one of these.
    struct Case {
        bool targetExists;
    } cases[] = {{true}, {false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.targetExists);
        ResetDebugTracer();
        std::filesystem::remove(target);
        std::filesystem::remove(logPath);
        if (c.targetExists) qxtest::WriteFile(target, "precious");
        ASSERT_EQ(symlink(target.c_str(), logPath.c_str()), 0);
        StartDefaultTracer();
        WriteTracerStamp();
        EXPECT_TRUE(std::filesystem::is_symlink(logPath));
        EXPECT_EQ(std::filesystem::exists(target), c.targetExists);
        if (c.targetExists) {
            EXPECT_EQ(ReadFile(target), "precious");
        }
    }
}

TEST_F(DebugTracer, SomethingOtherThanAFileIsLeftAlone)
{
    std::filesystem::create_directories(tmp / "state/Quarvex Tech");
    // Opening a FIFO for writing can block while it has no reader, so reaching the checks below is
    // part of the test.
    ASSERT_EQ(mkfifo(logPath.c_str(), 0600), 0);
    StartDefaultTracer();
    WriteTracerStamp();
    struct stat st {};
    ASSERT_EQ(lstat(logPath.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

} // namespace
