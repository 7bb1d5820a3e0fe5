/*
 * Checks that MoveToTrash moves a file into the trash folder and writes a matching record, and
 * that EncodeTrashPath escapes the path stored there. The fixture points XDG_DATA_HOME to a
 * temporary folder, so the user's own trash is not touched. Time zone and clock are fixed where
 * the deletion date is compared.
 */
#include "foundation/files/Trash.h"

#include <gtest/gtest.h>

#include "platform/core/Clock.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Local time is UTC for a scope.
class UtcZone {
public:
    // The old value is copied before it is overwritten, and tzset makes the C library take over
    // the new zone.
    UtcZone()
    {
        const char* zone = std::getenv("TZ");
        m_had = zone != nullptr;
        if (zone) m_zone = zone;
        ::setenv("TZ", "UTC", 1);
        ::tzset();
    }
    ~UtcZone()
    {
        if (m_had)
            ::setenv("TZ", m_zone.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    // Tells a TZ that was not set from one set to an empty text, so that the destructor restores
    // the right state.
    bool m_had = false;
    std::string m_zone;
};

class TrashTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "zeva-trash-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        const char* old = std::getenv("XDG_DATA_HOME");
        m_hadData = old != nullptr;
        if (old) m_oldData = old;
        ::setenv("XDG_DATA_HOME", (m_dir / "data").c_str(), 1);
    }
    void TearDown() override
    {
        if (m_hadData)
            ::setenv("XDG_DATA_HOME", m_oldData.c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    // Creates the parent folders too, so a name may contain subfolders. Returns the full path.
    std::string Make(const std::string& name, const std::string& content)
    {
        const fs::path path = m_dir / name;
        fs::create_directories(path.parent_path());
        std::ofstream(path) << content;
        return path.string();
    }
    // A file that cannot be opened reads as an empty string, so a missing file shows up as a
    // failed comparison.
    static std::string Read(const fs::path& path)
    {
        std::ifstream in(path);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    // Trashed files go to the files subfolder and their records to info.
    fs::path Trash() const { return m_dir / "data" / "Trash"; }

    fs::path m_dir;
    bool m_hadData = false;
    std::string m_oldData;
};

} // namespace

TEST_F(TrashTest, MovesTheFileBesideItsRecord)
{
    const std::string path = Make("my prices/EUR-USD~15.csv", "a,b");
    {
        UtcZone utc;
        QxFixedNowScope now(1709647620); // 2024-03-05 14:07:00 UTC
        // The move must happen inside this scope, because the record holds local time and both the
        // zone and the clock are restored at its end.
        ASSERT_TRUE(MoveToTrash(path.c_str()));
    }
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(Read(Trash() / "files" / "EUR-USD~15.csv"), "a,b");
    const std::string info = Read(Trash() / "info" / "EUR-USD~15.csv.trashinfo");
    const std::string head = "[Trash Info]\nPath=";
    // rfind with position 0 can match just at the very start, so this is a prefix test.
    ASSERT_EQ(info.rfind(head, 0), 0u) << info;
    const size_t dateAt = info.find("\nDeletionDate=");
    ASSERT_NE(dateAt, std::string::npos) << info;
    // Cuts out what stands between the head and the date line, which is the encoded original path.
    const std::string recorded = info.substr(head.size(), dateAt - head.size());
    EXPECT_EQ(recorded, EncodeTrashPath(path.c_str()).str());
    EXPECT_NE(recorded.find("/my%20prices/EUR-USD~15.csv"), std::string::npos) << recorded;
    EXPECT_EQ(info.substr(dateAt), "\nDeletionDate=2024-03-05T14:07:00\n");
}

// The first file keeps its name, and later ones get a number after the extension, starting at 2.
// The record takes the same number, which keeps the pair together, and still holds the path the
// file came from.
TEST_F(TrashTest, NamesNeverCollide)
{
    ASSERT_TRUE(MoveToTrash(Make("one/report.txt", "first").c_str()));
    ASSERT_TRUE(MoveToTrash(Make("two/report.txt", "second").c_str()));
    ASSERT_TRUE(MoveToTrash(Make("three/report.txt", "third").c_str()));
    EXPECT_EQ(Read(Trash() / "files" / "report.txt"), "first");
    EXPECT_EQ(Read(Trash() / "files" / "report.txt.2"), "second");
    EXPECT_EQ(Read(Trash() / "files" / "report.txt.3"), "third");
    EXPECT_TRUE(fs::exists(Trash() / "info" / "report.txt.3.trashinfo"));
    EXPECT_NE(Read(Trash() / "info" / "report.txt.2.trashinfo").find("/two/report.txt"), std::string::npos);
}

// Both calls must fail without leaving a record. The info folder itself may or may not have been
// made by then, so its content is checked only if it exists.
TEST_F(TrashTest, NothingToMove)
{
    EXPECT_FALSE(MoveToTrash((m_dir / "missing").c_str()));
    EXPECT_FALSE(MoveToTrash(""));
    // No record is left for a file that was not moved.
    if (fs::exists(Trash() / "info")) {
        EXPECT_TRUE(fs::is_empty(Trash() / "info"));
    }
}

// Escaping works byte by byte with capital hex digits, so a two-byte UTF-8 letter becomes %C3%A9.
// The separators stay readable, and the percent sign is escaped too, so that the text can be
// decoded without doubt.
TEST(TrashPathTest, Encoding)
{
    EXPECT_EQ(EncodeTrashPath("/home/me/a b%c.txt"), "/home/me/a%20b%25c.txt");
    EXPECT_EQ(EncodeTrashPath("/x/\xC3\xA9#?"), "/x/%C3%A9%23%3F");
    EXPECT_EQ(EncodeTrashPath("/A-z_0.9~"), "/A-z_0.9~");
}
