#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "foundation/files/tests/ArchiveBytes.h"
#include "platform/core/Clock.h"
#include "platform/core/FileException.h"
#include "platform/core/tests/HangGuard.h"
#include "portfolio/LogFile.h"
#include "portfolio/PortfolioInvestment.h"
#include "portfolio/tests/TestFiles.h"

namespace {

// 2026-03-10 15:00 UTC.
constexpr __time64_t kNow = 1773154800;

class LogFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(scratch.Path().empty());
        dir = scratch.Path();
        log.Folder = (dir + "/").c_str();
        log.RetryWait = [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); };
    }
    std::string MessagesPath(const char* ext) const
    {
        return dir + "/ZEVA Program Errors and Messages Log" + ext;
    }
    void WaitForQueue(CLogFile& l)
    {
        EXPECT_TRUE(qxtest::WaitUntil([&] { return l.QueueLength() == 0; }));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }

    QxFixedNowScope clock{kNow};
    ScratchFolder scratch{"logfile"};
    std::string dir;
    CLogFile log;
};

TEST_F(LogFileTest, MessagesLogAsCsvTextAndHtml)
{
    log.FileType = kLogCsv;
    EXPECT_EQ(log.AddEntry("Disk full", kLogError, 1, 0, 0), 1);
    EXPECT_EQ(log.AddEntry("Quotes, then news", kLogInformation, 1, 0, 0), 1);
    EXPECT_EQ(ReadAll(MessagesPath(".csv")), "Time Stamp,Entry Type,Description\r\n"
                                             "3/10/26 3:00 PM,Information,Quotes, then news\r\n"
                                             "3/10/26 3:00 PM,Error,Disk full\r\n");

    log.FileType = kLogText;
    log.AddEntry("First", kLogOther, 1, 0, 0);
    log.AddEntry("Second.  Line\r\ntwo", kLogError, 1, 0, 0);
    EXPECT_EQ(ReadAll(MessagesPath(".txt")), "3/10/26 3:00 PM Error Second.  Line two\r\n"
                                             "3/10/26 3:00 PM Other First\r\n");

    log.FileType = kLogHtml;
    log.AddEntry("Old", kLogInformation, 1, 0, 0);
    log.AddEntry("A <b>, bold\nclaim", kLogError, 1, 0, 0);
    log.AddEntry("Plain", kLogOther, 1, 0, 0);
    // A message taken as it is, unformatted, is still text in the page.
    log.AddEntry("Raw <i>&", kLogOther, 0, 0, 0);
    const std::string expected =
        "<html>\r\n<head>\r\n<title>ZEVA Program Errors and Messages Log</title>\r\n</head>\r\n\r\n<body>\r\n"
        "<p align=\"center\"><font size=\"4\">ZEVA Program Errors and Messages Log</font></p>\r\n"
        "<table border=\"1\" id=\"ZEVAProgramErrorsTable1\" cellspacing=\"0\" cellpadding=\"2\" style=\"font-size: "
        "8pt; font-family:Arial\">\r\n"
        "\t<tr>\r\n"
        "\t\t<td align=\"center\" bgcolor=\"#C8C8C8\"><font size=\"2\"><b>Time Stamp</b></font></td>\r\n"
        "\t\t<td align=\"center\" bgcolor=\"#C8C8C8\"><font size=\"2\"><b>Entry Type</b></font></td>\r\n"
        "\t\t<td align=\"center\" bgcolor=\"#C8C8C8\"><font size=\"2\"><b>Description</b></font></td>\r\n"
        "\t</tr>\r\n"
        "\t<tr>\r\n"
        "\t\t<td><font size=\"2\">3/10/26 3:00 PM</font></td>\r\n"
        "\t\t<td><font size=\"2\"><b>Other</b></font></td>\r\n"
        "\t\t<td><font size=\"2\">Raw &lt;i&gt;&amp;</font></td>\r\n"
        "\t</tr>\r\n"
        "\t<tr>\r\n"
        "\t\t<td><font size=\"2\">3/10/26 3:00 PM</font></td>\r\n"
        "\t\t<td><font size=\"2\"><b>Other</b></font></td>\r\n"
        "\t\t<td><font size=\"2\">Plain</font></td>\r\n"
        "\t</tr>\r\n"
        "\t<tr>\r\n"
        "\t\t<td><font size=\"2\">3/10/26 3:00 PM</font></td>\r\n"
        "\t\t<td><font color=\"#F50000\" size=\"2\"><b>Error</b></font></td>\r\n"
        "\t\t<td><font size=\"2\">A &lt;b&gt;, bold<BR>claim</font></td>\r\n"
        "\t</tr>\r\n"
        "\t<tr>\r\n"
        "\t\t<td><font size=\"2\">3/10/26 3:00 PM</font></td>\r\n"
        "\t\t<td><font color=\"#0000FF\" size=\"2\"><b>Information</b></font></td>\r\n"
        "\t\t<td><font size=\"2\">Old</font></td>\r\n"
        "\t</tr>\r\n"
        "</table>\r\n"
        "\r\n</body>\r\n</html>";
    EXPECT_EQ(ReadAll(MessagesPath(".htm")), expected);
}

TEST_F(LogFileTest, OverwriteModeKeepsOnlyTheHeaderAndTheNewEntry)
{
    log.FileType = kLogCsv;
    log.OverwriteEveryTime = 1;
    log.AddEntry("One", kLogError, 1, 0, 0);
    log.AddEntry("Two", kLogError, 1, 0, 0);
    EXPECT_EQ(ReadAll(MessagesPath(".csv")), "Time Stamp,Entry Type,Description\r\n3/10/26 3:00 PM,Error,Two\r\n");
}

TEST_F(LogFileTest, ShortFilesAndAHeaderWithoutLineBreak)
{
    struct Case {
        int type;
        const char* ext;
        const char* before;
        const char* after;
    };
    const Case cases[] = {
        // 20 bytes or less: a CSV log is made anew with its header…
        {kLogCsv, ".csv", "twenty bytes exactly", "Time Stamp,Entry Type,Description\r\n3/10/26 3:00 PM,Error,X\r\n"},
        // …a text log is kept.
        {kLogText, ".txt", "short text", "3/10/26 3:00 PM Error X\r\nshort text"},
        // A header alone, without a line break: the entry goes after it.
        {kLogCsv, ".csv", "Time Stamp,Entry Type,Description",
         "Time Stamp,Entry Type,Description3/10/26 3:00 PM,Error,X\r\n"},
    };
    for (const Case& c : cases) {
        log.FileType = c.type;
        std::ofstream(MessagesPath(c.ext), std::ios::binary) << c.before;
        log.AddEntry("X", kLogError, 1, 0, 0);
        EXPECT_EQ(ReadAll(MessagesPath(c.ext)), c.after) << c.before;
    }
}

TEST_F(LogFileTest, FormattingOfMessages)
{
    log.FileType = kLogCsv;
    log.AddEntry("Spaces   here.Next. End\r\nline", kLogOther, 1, 0, 0);
    const std::string text = ReadAll(MessagesPath(".csv"));
    EXPECT_NE(text.find(",Other,Spaces here.Next.  End line\r\n"), std::string::npos) << text;
}

TEST_F(LogFileTest, MessagesNotWantedAreAnswered1)
{
    log.LogErrorsAndMessages = 0;
    EXPECT_EQ(log.AddEntry("x", kLogError, 1, 0, 0), 1);
    EXPECT_EQ(access(MessagesPath(".htm").c_str(), F_OK), -1);
}

TEST_F(LogFileTest, UnopenableFolderAnswers0)
{
    log.Folder = (dir + "/missing/").c_str();
    EXPECT_EQ(log.AddEntry("x", kLogError, 1, 0, 0), 0);
}

// A log another writer holds: the first opens answer a sharing violation.
TEST_F(LogFileTest, SharingViolationQueuesAndRetriesInOrder)
{
    log.FileType = kLogCsv;
    std::atomic<int> busyOpens{4};
    auto real = log.OpenFile;
    log.OpenFile = [&](CFile& file, const CString& path, UINT mode) {
        if ((mode & CFile::shareExclusive) == CFile::shareExclusive && busyOpens.fetch_sub(1) > 0)
            return static_cast<int>(CFileException::sharingViolation);
        return real(file, path, mode);
    };
    EXPECT_EQ(log.AddEntry("first", kLogError, 1, 0, 0), 1);
    EXPECT_EQ(log.AddEntry("second", kLogError, 1, 0, 0), 1);
    EXPECT_EQ(log.AddEntry("third", kLogError, 1, 0, 0), 1);
    WaitForQueue(log);
    const std::string text = ReadAll(MessagesPath(".csv"));
    EXPECT_EQ(Count(text, ",Error,"), 3) << text;
    // Newest first: third, second, first.
    EXPECT_LT(text.find("third"), text.find("second"));
    EXPECT_LT(text.find("second"), text.find("first"));
}

TEST_F(LogFileTest, TheEleventhAttemptIsDropped)
{
    log.FileType = kLogCsv;
    std::atomic<int> attempts{0};
    auto real = log.OpenFile;
    log.OpenFile = [&](CFile& file, const CString& path, UINT mode) {
        if ((mode & CFile::shareExclusive) == CFile::shareExclusive) {
            ++attempts;
            return static_cast<int>(CFileException::sharingViolation);
        }
        return real(file, path, mode);
    };
    EXPECT_EQ(log.AddEntry("never", kLogError, 1, 0, 0), 1);
    WaitForQueue(log);
    EXPECT_EQ(log.QueueLength(), 0);
    // Each write tries twice (one retry after the wait); the first call and ten queued attempts.
    // The header itself is written through the same guard when the file is made.
    const int writes = attempts.load();
    EXPECT_GE(writes, 2 * 11);
    EXPECT_LE(writes, 2 * 11 * 2);
    EXPECT_EQ(ReadAll(MessagesPath(".csv")).find("never"), std::string::npos);
}

TEST_F(LogFileTest, FullDiskAnswers0AndKeepsTheOldLog)
{
    log.FileType = kLogCsv;
    log.AddEntry("kept", kLogError, 1, 0, 0);
    const std::string before = ReadAll(MessagesPath(".csv"));
    const pid_t child = fork();
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit {
            static_cast<rlim_t>(before.size() + 10), static_cast<rlim_t>(before.size() + 10)
        };
        setrlimit(RLIMIT_FSIZE, &limit);
        CLogFile inner;
        inner.Folder = log.Folder;
        inner.FileType = kLogCsv;
        const int result = inner.AddEntry(CString('x', 200), kLogError, 1, 0, 0);
        _exit(result == 0 ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadAll(MessagesPath(".csv")), before);
}

// A log far larger than the memory the process may have (a sparse or damaged file) fails like any
// other unreadable log instead of ending the program. The sanitizer's allocator ends the process
// instead of throwing, so there the case cannot be shown.
TEST_F(LogFileTest, ALogTooLargeToHoldAnswers0)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer does not throw bad_alloc";
#endif
    log.FileType = kLogCsv;
    log.AddEntry("kept", kLogError, 1, 0, 0);
    constexpr off_t kSparseBytes = off_t{16} << 30;
    ASSERT_EQ(truncate(MessagesPath(".csv").c_str(), kSparseBytes), 0);
    const pid_t child = fork();
    if (child == 0) {
        struct rlimit limit {
            static_cast<rlim_t>(kSparseBytes / 2), static_cast<rlim_t>(kSparseBytes / 2)
        };
        setrlimit(RLIMIT_AS, &limit);
        CLogFile inner;
        inner.Folder = log.Folder;
        inner.FileType = kLogCsv;
        const int result = inner.AddEntry("lost", kLogError, 1, 0, 0);
        _exit(result == 0 ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    struct stat st {};
    ASSERT_EQ(stat(MessagesPath(".csv").c_str(), &st), 0);
    EXPECT_EQ(st.st_size, kSparseBytes);
}

TEST_F(LogFileTest, FourThreadsWriteEveryEntryOnceInOrder)
{
    log.FileType = kLogCsv;
    constexpr int kThreads = 4, kEach = 25;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([this, t] {
            for (int i = 0; i < kEach; ++i) {
                CString text;
                text.Format("t%i-%03i", t, i);
                log.AddEntry(text, kLogInformation, 1, 0, 0);
            }
        });
    for (auto& th : threads)
        th.join();
    WaitForQueue(log);
    const std::string text = ReadAll(MessagesPath(".csv"));
    for (int t = 0; t < kThreads; ++t) {
        size_t previous = std::string::npos;
        for (int i = 0; i < kEach; ++i) {
            char id[16];
            snprintf(id, sizeof id, "t%i-%03i\r", t, i);
            ASSERT_EQ(Count(text, id), 1) << id;
            const size_t at = text.find(id);
            // Newest first: each later entry of a thread stands above its earlier one.
            if (previous != std::string::npos) {
                EXPECT_LT(at, previous) << id;
            }
            previous = at;
        }
    }
}

TEST_F(LogFileTest, SettingsRecordVersionsAndTheOldForm)
{
    CLogFile stored;
    stored.Folder = "C:\\Logs\\";
    stored.OverwriteEveryTime = 1;
    stored.LogTomorrowOutput = 1;
    stored.FileType = kLogText;
    stored.LogTradeSysPerformance = 0;
    const std::vector<BYTE> bytes = StoredBytes([&](CArchive& ar) { stored.Serialize(ar); });
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(bytes[0], 2);
    for (int version : {0, 1, 2}) {
        std::vector<BYTE> v = bytes;
        v[0] = static_cast<BYTE>(version);
        LoadingArchive ar(v);
        CLogFile loaded;
        loaded.Serialize(*ar);
        EXPECT_TRUE(loaded.SameSettings(stored)) << version;
        EXPECT_EQ(ar.Remaining(), 0u);
    }
    std::vector<BYTE> v3 = bytes;
    v3[0] = 3;
    LoadingArchive ar3(v3);
    CLogFile bad;
    const CArchiveException e = CatchArchive([&] { bad.Serialize(*ar3); });
    EXPECT_EQ(e.m_cause, CArchiveException::badSchema);

    struct Old {
        int csv;
        int type;
    };
    for (const Old& o : {Old{1, kLogCsv}, Old{5, kLogCsv}, Old{0, kLogText}}) {
        const std::vector<BYTE> old = StoredBytes([&](CArchive& a) {
            a << CString("C:\\Logs\\x.csv") << 0 << 1 << 1 << 0 << 1 << o.csv;
        });
        LoadingArchive ar(old);
        CLogFile loaded;
        loaded.LogTradeSysPerformance = 0;
        loaded.SerializeOld(*ar);
        EXPECT_EQ(loaded.FileType, o.type);
        EXPECT_EQ(loaded.LogTradeSysPerformance, 1);
        EXPECT_EQ(std::string(loaded.Folder.GetString()), "C:\\Logs\\");
    }
}

TEST_F(LogFileTest, FolderRepairRemovesOnlyTheFinalName)
{
    EXPECT_EQ(std::string(CLogFile::RepairFolder("C:\\Logs\\x.csv").GetString()), "C:\\Logs\\");
    EXPECT_EQ(std::string(CLogFile::RepairFolder("/a.csv/b/a.csv").GetString()), "/a.csv/b/");
    EXPECT_EQ(std::string(CLogFile::RepairFolder("/logs/").GetString()), "/logs/");
}

TEST_F(LogFileTest, OwnerPrefixStaysInsideTheFolder)
{
    CZEVAPortfolioInvestment inv;
    inv.SetSymbol("XYZ");
    inv.Name = "../../etc/Acme\x01 Steel...";
    log.CurrentLog = kOutputLog;
    log.FileType = kLogCsv;
    const std::string path = log.GetLogFilePath(&inv).GetString();
    EXPECT_EQ(path.rfind(dir + "/", 0), 0u);
    EXPECT_EQ(path.find("/", dir.size() + 1), std::string::npos) << path;
    EXPECT_NE(path.find("'s Output Log.csv"), std::string::npos);

    inv.Name = "Acme Steel";
    EXPECT_EQ(std::string(log.GetLogFilePath(&inv).GetString()), dir + "/Acme Steel's Output Log.csv");
    inv.Name = "...";
    EXPECT_EQ(std::string(log.GetLogFilePath(&inv).GetString()), dir + "/XYZ's Output Log.csv");
    log.CurrentLog = kMessagesLog;
    EXPECT_EQ(std::string(log.GetLogFilePath(&inv).GetString()), dir + "/ZEVA Program Errors and Messages Log.csv");
}

TEST_F(LogFileTest, FolderWithoutSeparatorGetsOne)
{
    log.Folder = dir.c_str();
    log.FileType = kLogText;
    const CString path = log.GetLogFilePath(nullptr);
    EXPECT_EQ(std::string(path.GetString()), dir + "\\ZEVA Program Errors and Messages Log.txt");
    EXPECT_EQ(std::string(log.Folder.GetString()), dir + "\\");
}

TEST_F(LogFileTest, ColumnNamesAndWidths)
{
    int total = 0;
    for (int i = 0; i < 17; ++i)
        total += CLogFile::GetPerformanceColumnWidth(i);
    EXPECT_EQ(total, 1732);
    EXPECT_EQ(CLogFile::GetPerformanceColumnWidth(17), 95);
    EXPECT_TRUE(CLogFile::GetPerformanceColumnName(-1).IsEmpty());
    EXPECT_EQ(std::string(CLogFile::GetPerformanceColumnName(12).GetString()), "Last Trade Position");
    EXPECT_EQ(std::string(CLogFile::GetEntryTypeName(1).GetString()), "Information");
    EXPECT_TRUE(CLogFile::GetEntryTypeName(3).IsEmpty());
}

} // namespace
