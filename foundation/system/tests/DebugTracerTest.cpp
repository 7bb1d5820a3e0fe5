/*
 * Checks when the debug trace file is created and what it holds. Starting the tracer fixes the
 * path and makes the file if there is none; WriteTracerStamp then replaces the content with one
 * line of local date and time and a blank line. The tracer's state is shared by the whole process,
 * so the fixture resets it around each test and points the settings and the state folder at
 * temporary places.
 */
#include "foundation/system/DebugTracer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/Clock.h"
#include "platform/core/Time.h"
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
        stateEnv = std::make_unique<ScopedEnv>("XDG_STATE_HOME", tmp / "state");
        SetRegistryKey("Quarvex Tech");
        logPath = tmp / "state/Quarvex Tech/QX ZEVA Tracer Output.log";
    }
    void TearDown() override { ResetDebugTracer(); }

    static mode_t Mode(const std::string& path)
    {
        // lstat looks at the entry itself and not at a link's target. A missing file gives 0,
        // which no mode check here accepts.
        struct stat st {};
        return lstat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
    }
    // "M/D/YY H:MM AM" with no leading zeros, then two line breaks.
    static bool IsStamp(const std::string& text)
    {
        // sscanf takes leading zeros and ignores whatever follows the sixth field, so the text is
        // built again from the parsed values and compared: 03/2/26 comes back as 3/2/26, and a
        // second stamp makes the text too long.
        int month = 0, day = 0, year = 0, hour = 0, minute = 0;
        char half[3] = {};
        if (std::sscanf(text.c_str(), "%d/%d/%d %d:%d %2s", &month, &day, &year, &hour, &minute, half) != 6)
            return false;
        char rebuilt[64];
        std::snprintf(rebuilt, sizeof rebuilt, "%d/%d/%02d %d:%02d %s\r\n\r\n", month, day, year, hour,
                      minute, half);
        return text == rebuilt && month >= 1 && month <= 12 && day >= 1 && day <= 31 && hour >= 1 &&
               hour <= 12 && minute < 60 && (std::string(half) == "AM" || std::string(half) == "PM");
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

// The clock's time of a local date and time.
int64_t LocalTime(int year, int month, int day, int hour, int minute)
{
    // Takes local time, so the expected stamps hold in whatever time zone the tests run.
    return CTime(year, month, day, hour, minute, 0).GetTime();
}

TEST_F(DebugTracer, TheStampIsTheLocalDateAndTimeAndTwoLineBreaks)
{
    struct Case {
        // The hour changes form at 0, 12 and 13: 0 gives 12 AM, 12 gives 12 PM and 13 gives 1 PM.
        // The year keeps two digits, so 2000 becomes 00, while month, day and hour have no leading
        // zero.
        int year, month, day, hour, minute;
        const char* stamp;
    } cases[] = {
        {2026, 12, 5, 9, 5, "12/5/26 9:05 AM\r\n\r\n"},
        {2027, 1, 1, 0, 0, "1/1/27 12:00 AM\r\n\r\n"},
        {2026, 7, 14, 12, 30, "7/14/26 12:30 PM\r\n\r\n"},
        {2009, 10, 31, 23, 59, "10/31/09 11:59 PM\r\n\r\n"},
        {2000, 2, 29, 13, 1, "2/29/00 1:01 PM\r\n\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stamp);
        QxFixedNowScope now(LocalTime(c.year, c.month, c.day, c.hour, c.minute));
        EXPECT_EQ(GetTracerStampText(), c.stamp);
    }
}

TEST_F(DebugTracer, AStartInDebugModeLeavesExactlyTheStamp)
{
    WriteProfileInt("Settings", "DebugModeTracer", 1);
    {
        QxFixedNowScope now(LocalTime(2026, 12, 5, 9, 5));
        InitDebugTracer();
        WriteTracerStamp();
        EXPECT_EQ(ReadFile(logPath), "12/5/26 9:05 AM\r\n\r\n");
    }
    // A later start replaces the stamp instead of adding to it.
    QxFixedNowScope later(LocalTime(2026, 12, 6, 17, 45));
    // Without the reset the tracer would still be active and InitDebugTracer would not read the
    // setting again. The file is already there, so only the stamp that follows changes it.
    ResetDebugTracer();
    InitDebugTracer();
    EXPECT_EQ(ReadFile(logPath), "12/5/26 9:05 AM\r\n\r\n");
    WriteTracerStamp();
    EXPECT_EQ(ReadFile(logPath), "12/6/26 5:45 PM\r\n\r\n");
    EXPECT_EQ(Mode(logPath), 0600u);
}

TEST_F(DebugTracer, TheDebugSwitchStartsTheTracerWithoutTheSetting)
{
    WriteProfileInt("Settings", "DebugModeTracer", 0);
    QxFixedNowScope now(LocalTime(2026, 3, 2, 8, 0));
    StartDefaultTracer();
    WriteTracerStamp();
    EXPECT_TRUE(IsTracerActive());
    EXPECT_EQ(ReadFile(logPath), "3/2/26 8:00 AM\r\n\r\n");
}

TEST_F(DebugTracer, AStampReplacesTheEarlierContent)
{
    // 502 bytes, far longer than a stamp, so old text left behind the new stamp would fail
    // IsStamp.
    qxtest::WriteFile(logPath, std::string(500, 'x') + "\r\n", 0644);
    StartDefaultTracer();
    // An existing file is left to the stamp that follows.
    EXPECT_EQ(ReadFile(logPath).size(), 502u);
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
    // No WriteTracerStamp was called in this test: start-up on a path without a file already
    // leaves one stamp there.
    EXPECT_TRUE(IsStamp(ReadFile(own)));
}

TEST_F(DebugTracer, AnEmptyPathWritesNothing)
{
    StartTracer(CString());
    EXPECT_FALSE(IsTracerActive());
    WriteTracerStamp();
    // Not even the folder may be made.
    EXPECT_FALSE(std::filesystem::exists(tmp / "state"));
}

TEST_F(DebugTracer, ASymbolicLinkInPlaceOfTheFileIsNotFollowed)
{
    std::filesystem::create_directories(tmp / "state/Quarvex Tech");
    const std::string target = tmp / "target.txt";
    struct Case {
        bool targetExists;
    } cases[] = {{true}, {false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.targetExists);
        ResetDebugTracer();
        std::filesystem::remove(target);
        // Removes the link itself and not its target; symlink fails if the name is still taken.
        std::filesystem::remove(logPath);
        if (c.targetExists) qxtest::WriteFile(target, "precious");
        ASSERT_EQ(symlink(target.c_str(), logPath.c_str()), 0);
        StartDefaultTracer();
        WriteTracerStamp();
        EXPECT_TRUE(std::filesystem::is_symlink(logPath));
        // Following a dangling link would create the target, so its absence is checked as well.
        EXPECT_EQ(std::filesystem::exists(target), c.targetExists);
        if (c.targetExists) {
            EXPECT_EQ(ReadFile(target), "precious");
        }
    }
}

TEST_F(DebugTracer, SomethingOtherThanAFileIsLeftAlone)
{
    std::filesystem::create_directories(tmp / "state/Quarvex Tech");
    // A FIFO with no reader blocks a plain open for writing, so a tracer that opened it that way
    // would hang here instead of failing.
    ASSERT_EQ(mkfifo(logPath.c_str(), 0600), 0);
    StartDefaultTracer();
    WriteTracerStamp();
    struct stat st {};
    ASSERT_EQ(lstat(logPath.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

} // namespace
