/*
 * Checks renaming, copying, deleting, reading a version and matching a name's case against real
 * files. Every test works in a temporary folder of its own, which the fixture makes before it and
 * removes after it. Most tests look at the disk as well as the result: contents, permissions, and
 * the list of names, which would show a temporary file left behind. Some also change the state of
 * the whole process, such as an environment variable or the file size limit, and put it back
 * before checking results.
 */
#include "foundation/files/FileHelpers.h"

#include <gtest/gtest.h>

#include "platform/core/MessageBoxHook.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

class FileHelpersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X characters in place, so the pattern must be a writable
        // string, and it holds the real folder name afterwards.
        std::string pattern = (fs::temp_directory_path() / "zeva-files-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
    }
    void TearDown() override
    {
        // Permissions are opened up first, so that a folder without write permission does not keep
        // its contents from being removed. With an error code, remove_all reports a failure there
        // instead of throwing.
        std::error_code ec;
        for (const auto& entry : fs::recursive_directory_iterator(m_dir, ec))
            ::chmod(entry.path().c_str(), 0700);
        fs::remove_all(m_dir, ec);
    }
    CString Path(const char* name) const { return (m_dir / name).string(); }
    // An existing file is made writable first, or a read-only one could not be opened for
    // rewriting. The stream is a temporary that closes at the end of its statement, so the content
    // is on file before the final mode is set. Setting the mode explicitly also keeps the umask
    // out of it.
    static void Write(const CString& path, const std::string& content, mode_t mode = 0644)
    {
        ::chmod(path, 0644);
        std::ofstream(path.GetString(), std::ios::binary | std::ios::trunc) << content;
        ::chmod(path, mode);
    }
    static std::string Read(const CString& path)
    {
        std::ifstream in(path.GetString(), std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    static mode_t Mode(const CString& path)
    {
        struct stat st {};
        ::stat(path, &st);
        // Keeps the permission bits and drops those for the file type, so the result compares
        // directly with a value such as 0640.
        return st.st_mode & 07777;
    }
    // Every name in the folder, so a left-over temporary file shows.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_dir))
            names.push_back(entry.path().filename().string());
        // A folder is listed in no fixed order, so the names are sorted before they are compared
        // with a list.
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path m_dir;
};

} // namespace

// A rename onto an existing name fails and leaves both files as they were, where a plain POSIX
// rename would replace the target. A missing source and an empty name on either side fail too.
TEST_F(FileHelpersTest, RenameNeverReplaces)
{
    Write(Path("a"), "first");
    Write(Path("b"), "second");
    EXPECT_FALSE(RenameFile(Path("a"), Path("b"), TRUE));
    EXPECT_EQ(Read(Path("a")), "first");
    EXPECT_EQ(Read(Path("b")), "second");

    EXPECT_TRUE(RenameFile(Path("a"), Path("c"), TRUE));
    EXPECT_FALSE(fs::exists(Path("a").GetString()));
    EXPECT_EQ(Read(Path("c")), "first");

    EXPECT_FALSE(RenameFile(Path("missing"), Path("d"), TRUE));
    EXPECT_FALSE(RenameFile("", Path("d"), TRUE));
    EXPECT_FALSE(RenameFile(Path("c"), "", TRUE));
}

TEST_F(FileHelpersTest, CopyOverwrites)
{
    struct Case {
        const char* name;
        bool exists;
        mode_t mode;
        BOOL force;
        BOOL result;
    };
    const Case cases[] = {
        {"new", false, 0, FALSE, TRUE},
        {"plain", true, 0644, FALSE, TRUE},
        {"plain-forced", true, 0644, TRUE, TRUE},
        {"readonly", true, 0444, FALSE, FALSE}, // only a forced copy replaces a read-only file
        {"readonly-forced", true, 0444, TRUE, TRUE},
    };
    // The mode 0640 differs from that of every target in the table, so finding it on a target
    // proves that it came from the source.
    Write(Path("source"), "fresh content", 0640);
    for (const Case& c : cases) {
        const CString target = Path(c.name);
        if (c.exists) Write(target, "old", c.mode);
        EXPECT_EQ(CopyFileOverwrite(Path("source"), target, c.force), c.result) << c.name;
        if (c.result) {
            EXPECT_EQ(Read(target), "fresh content") << c.name;
            EXPECT_EQ(Mode(target), 0640u) << c.name; // the copy takes the source's permissions
        } else {
            EXPECT_EQ(Read(target), "old") << c.name;
            EXPECT_EQ(Mode(target), c.mode) << c.name;
        }
    }
    // The refused copy is covered here as well: no case may leave an extra file in the folder.
    EXPECT_EQ(Names(), (std::vector<std::string>{"new", "plain", "plain-forced", "readonly",
                                                 "readonly-forced", "source"}));
}

// Neither a missing source nor a folder can be copied. Even a forced copy must find that out
// before it harms the target.
TEST_F(FileHelpersTest, CopyFromNothingLeavesTheTarget)
{
    Write(Path("target"), "old");
    EXPECT_FALSE(CopyFileOverwrite(Path("missing"), Path("target"), TRUE));
    fs::create_directory(Path("folder").GetString());
    EXPECT_FALSE(CopyFileOverwrite(Path("folder"), Path("target"), TRUE));
    EXPECT_EQ(Read(Path("target")), "old");
    EXPECT_EQ(Names(), (std::vector<std::string>{"folder", "target"}));
}

TEST_F(FileHelpersTest, CopyThatFailsMidwayLeavesTheOldFile)
{
    // Four times the limit set below, so the copy is certain to hit it.
    Write(Path("source"), std::string(256 * 1024, 'x'));
    Write(Path("target"), "old");
    // Writes beyond 64 KiB fail (as on a full disk), so the copy breaks off part of the way.
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default this signal ends the process when the limit is passed; ignored, it lets the write
    // fail with an error instead.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Only the soft limit is lowered. The hard one stays, so the old value can be set again
    // without special rights.
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and checked only after the limit and the signal handler are back, so
    // nothing else runs under them.
    const BOOL copied = CopyFileOverwrite(Path("source"), Path("target"), TRUE);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_FALSE(copied);
    EXPECT_EQ(Read(Path("target")), "old");
    EXPECT_EQ(Names(), (std::vector<std::string>{"source", "target"})); // no half copy left behind
}

// A file that is already gone counts as deleted. With no tries allowed the call fails and the file
// stays, and a folder with something in it is still there after three tries. The delay of 0 keeps
// the test quick.
TEST_F(FileHelpersTest, DeleteRetry)
{
    EXPECT_TRUE(DeleteFileRetry(Path("missing"), 1, 0, FALSE));

    Write(Path("plain"), "x");
    EXPECT_TRUE(DeleteFileRetry(Path("plain"), 1, 0, FALSE));
    EXPECT_FALSE(fs::exists(Path("plain").GetString()));

    // A single try is enough: clearing the read-only mark gives the try back.
    Write(Path("readonly"), "x", 0444);
    EXPECT_TRUE(DeleteFileRetry(Path("readonly"), 1, 0, FALSE));
    EXPECT_FALSE(fs::exists(Path("readonly").GetString()));

    Write(Path("kept"), "x");
    EXPECT_FALSE(DeleteFileRetry(Path("kept"), 0, 0, FALSE));
    EXPECT_TRUE(fs::exists(Path("kept").GetString()));

    // What cannot be deleted uses up its tries.
    fs::create_directories((m_dir / "folder" / "inner").string());
    EXPECT_FALSE(DeleteFileRetry(Path("folder"), 3, 0, FALSE));
    EXPECT_TRUE(fs::exists(Path("folder").GetString()));
}

TEST_F(FileHelpersTest, DeleteIntoTheTrash)
{
    // The trash is placed inside the test folder, so the user's own trash is not touched and the
    // file stays on one file system, which moving it by rename requires.
    const CString data = Path("data");
    ::setenv("XDG_DATA_HOME", data, 1);
    Write(Path("doomed.csv"), "prices");
    EXPECT_TRUE(DeleteFileRetry(Path("doomed.csv"), 1, 0, TRUE));
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_FALSE(fs::exists(Path("doomed.csv").GetString()));
    EXPECT_EQ(Read(data + "/Trash/files/doomed.csv"), "prices");
    EXPECT_TRUE(fs::exists((data + "/Trash/info/doomed.csv.trashinfo").GetString()));
}

// Reads the version of the running test program itself. Each number holds two parts of 16 bits, so
// 0x00030004 and 0x00050000 together are 3.4.5.0. Both start at 1 to show that they are really
// set.
TEST_F(FileHelpersTest, VersionFromTheProgramsNote)
{
    DWORD ms = 1, ls = 1;
    ASSERT_TRUE(GetFileVersion("/proc/self/exe", &ms, &ls));
    EXPECT_EQ(ms, 0x00030004u);
    EXPECT_EQ(ls, 0x00050000u);
}

TEST_F(FileHelpersTest, VersionFromAFixedInformationRecord)
{
    // Thirteen words of four bytes, low byte first, make a record of 52 bytes. The third and
    // fourth words are the version the test expects back.
    auto record = [](DWORD structure) {
        std::string bytes;
        for (DWORD word :
             {0xFEEF04BDu, structure, 0x00020003u, 0x00040005u, 0u, 0u, 0u, 0u, 0u, 0u, 0u, 0u, 0u})
            for (int i = 0; i < 4; ++i)
                bytes += static_cast<char>((word >> (8 * i)) & 0xFF);
        return bytes;
    };
    struct Case {
        const char* name;
        std::string content;
        BOOL found;
    };
    // The record is found at offset 8 but not at offset 2, although the padding brings that file
    // to 56 bytes, a multiple of four. Cutting it to 40 of its 52 bytes also hides it. Of the
    // second words tried, 0x00010000 and 0x00050000 are accepted and 0x00060000 is not.
    const Case cases[] = {
        {"aligned", std::string(8, 'p') + record(0x00010000), TRUE},
        {"version-5", record(0x00050000), TRUE},
        {"unaligned", std::string(2, 'p') + record(0x00010000) + "pp", FALSE},
        {"truncated", record(0x00010000).substr(0, 40), FALSE},
        {"version-6", record(0x00060000), FALSE},
        {"empty", "", FALSE},
    };
    for (const Case& c : cases) {
        Write(Path(c.name), c.content);
        DWORD ms = 7, ls = 7;
        EXPECT_EQ(GetFileVersion(Path(c.name), &ms, &ls), c.found) << c.name;
        // A failure sets both numbers to zero rather than leaving the 7 they started with.
        EXPECT_EQ(ms, c.found ? 0x00020003u : 0u) << c.name;
        EXPECT_EQ(ls, c.found ? 0x00040005u : 0u) << c.name;
    }
    DWORD ms = 7, ls = 7;
    EXPECT_FALSE(GetFileVersion(Path("missing"), &ms, &ls));
    EXPECT_EQ(ms, 0u);
    EXPECT_EQ(ls, 0u);
}

// Each failure shows exactly one box, whose text depends on the reason. The quiet call runs under
// the same recorder, so the count must stay at 1. None of the cases moves anything, so "a" is
// still there for the rename that succeeds at the end, without a box.
TEST_F(FileHelpersTest, RenameFailuresAreShownUnlessQuiet)
{
    Write(Path("a"), "first");
    Write(Path("b"), "second");
    fs::create_directory(Path("folder").GetString());
    struct Case {
        CString from;
        CString to;
        const char* text;
    };
    const Case cases[] = {
        {Path("a"), Path("b"), "File exists"},
        {Path("missing"), Path("c"), "File or path specified by oldname not found"},
        {Path("folder"), Path("folder/inside"), "Name contains invalid characters"}, // into itself
    };
    for (const Case& c : cases) {
        ScopedMessageBoxRecorder boxes;
        EXPECT_FALSE(RenameFile(c.from, c.to, FALSE)) << c.text;
        const auto calls = boxes.Calls();
        ASSERT_EQ(calls.size(), 1u) << c.text;
        EXPECT_EQ(calls[0].text, c.text);
        EXPECT_FALSE(RenameFile(c.from, c.to, TRUE));
        EXPECT_EQ(boxes.Count(), 1u) << "a quiet rename showed a box";
    }
    ScopedMessageBoxRecorder boxes;
    EXPECT_TRUE(RenameFile(Path("a"), Path("c"), FALSE));
    EXPECT_EQ(boxes.Count(), 0u);
}

// An exact match wins over one that differs in case. With only ttrc.csv and Ttrc.csv present,
// TTRC.csv gives Ttrc.csv, the first of the two in byte order. The whole name has to match, so
// neither ttrc.csv.bak nor ttrc will do, and without a match the path comes back as it was asked
// for.
TEST_F(FileHelpersTest, AFileNameIsMatchedAsTheFileSystemSpellsIt)
{
    const struct {
        std::vector<const char*> files;
        const char* asked;
        const char* found;
    } cases[] = {
        {{"ttrc.csv"}, "TTRC.csv", "ttrc.csv"},
        {{"TTRC.csv", "ttrc.csv"}, "TTRC.csv", "TTRC.csv"},
        {{"ttrc.csv", "Ttrc.csv"}, "TTRC.csv", "Ttrc.csv"},
        {{"ttrc.csv.bak", "ttrc"}, "TTRC.csv", "TTRC.csv"},
        {{}, "MSFT~5.csv", "MSFT~5.csv"},
        {{"msft~5.CSV"}, "MSFT~5.csv", "msft~5.CSV"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        // Files of the case before could match the next name, so the folder is emptied first.
        for (const auto& entry : fs::directory_iterator(m_dir))
            fs::remove(entry.path());
        for (const char* file : c.files)
            Write(Path(file), "date,close\n");
        EXPECT_EQ(MatchFileNameCase(Path(c.asked)), Path(c.found));
    }
    EXPECT_EQ(MatchFileNameCase(Path("missing/TTRC.csv")), Path("missing/TTRC.csv")) << "no such folder";
    EXPECT_EQ(MatchFileNameCase(CString()), CString());
}
