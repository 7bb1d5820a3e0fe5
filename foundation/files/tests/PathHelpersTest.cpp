/*
 * Checks the helpers that split, create, locate and shorten paths. Splitting and shortening are
 * table driven, with a fake measuring function in place of a real device. The folder tests work on
 * the real file system, and FolderEnvironment redirects the environment variables to a temporary
 * folder for as long as it lives.
 */
#include "foundation/files/PathHelpers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/core/SpecialFolders.h"
#include "platform/module/ModuleState.h"

namespace {

// Every character is 10 pixels wide.
int TenEach(const char*, int length)
{
    // The text itself is ignored, so the expected results below can be worked out by counting
    // characters.
    return length * 10;
}

} // namespace

// The extension keeps its dot and the folder keeps its closing separator, so folder plus name
// gives back the path in every row. Only the last dot of the name counts, and a dot in a folder's
// name does not.
TEST(PathHelpersTest, SplittingPaths)
{
    struct Case {
        const char* path;
        const char* name;
        const char* extension;
        const char* folder;
    };
    const Case cases[] = {
        {"/home/me/b.txt", "b.txt", ".txt", "/home/me/"},
        {"a/b.txt", "b.txt", ".txt", "a/"},
        {"C:\\a/b.txt", "b.txt", ".txt", "C:\\a/"}, // both separators split
        {"C:\\dir\\f.csv", "f.csv", ".csv", "C:\\dir\\"},
        {"/dir.x/file", "file", "", "/dir.x/"},
        {"C:\\dir.x\\file", "file", "", "C:\\dir.x\\"},
        {"archive.tar.gz", "archive.tar.gz", ".gz", ""},
        {"/data/data", "data", "", "/data/"}, // the folder of the same name stays
        {"/data/", "", "", "/data/"},
        {"", "", "", ""},
        {"plain", "plain", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetFileNameFromPath(c.path), c.name) << c.path;
        EXPECT_EQ(GetFileExtension(c.path), c.extension) << c.path;
        EXPECT_EQ(GetFolderFromPath(c.path), c.folder) << c.path;
    }
}

TEST(PathHelpersTest, ModulePathFollowsTheActiveModule)
{
    AFX_MODULE_STATE server;
    server.m_strModulePath = "/opt/zeva/lib/zeva/./Tickerbook.so";
    {
        // Makes server the active module until the end of this scope; the check after the scope
        // sees the static module again.
        AFX_MANAGE_STATE(&server);
        // The /./ step in the stored path is removed from the answer.
        EXPECT_EQ(GetModuleFilePath(), "/opt/zeva/lib/zeva/Tickerbook.so");
        EXPECT_EQ(GetModuleFolder(), "/opt/zeva/lib/zeva/");
    }
    EXPECT_EQ(GetModuleFilePath(), AfxGetStaticModuleState()->m_strModulePath);
}

TEST(PathHelpersTest, CreateFolderPathMakesParents)
{
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("zeva-folders-" + std::to_string(::getpid()));
    // Clears a folder that an earlier process with the same id may have left, since the test must
    // see the parents being made.
    std::filesystem::remove_all(root);
    const CString forward = (root / "a/b/c").string();
    EXPECT_TRUE(CreateFolderPath(forward));
    EXPECT_TRUE(std::filesystem::is_directory(root / "a/b/c"));
    EXPECT_TRUE(CreateFolderPath(forward)); // existing is fine

    // Both separators are accepted in one path, and a closing separator does no harm.
    CString mixed = (root.string() + "\\x\\y/z\\").c_str();
    EXPECT_TRUE(CreateFolderPath(mixed));
    EXPECT_TRUE(std::filesystem::is_directory(root / "x/y/z"));

    // A file in the way stops the walk.
    const std::filesystem::path blocker = root / "file";
    {
        std::FILE* f = std::fopen(blocker.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
    }
    EXPECT_FALSE(CreateFolderPath((blocker / "sub").string().c_str()));
    EXPECT_FALSE(CreateFolderPath(blocker.string().c_str())); // a file of that name is no folder
    EXPECT_FALSE(CreateFolderPath(""));
    std::filesystem::remove_all(root);
}

// Folders are dropped from the right, next to the file name, until the text fits. At 250 pixels
// /home/user/.../file.txt needs 230 and fits; at 200 it does not, but /home/.../file.txt needs
// 180. A result of exactly the given width fits, as with 13 characters in 130. When even
// .../file.txt is too wide the name is cut, then just the dots are left, and below 30 pixels
// nothing.
TEST(PathHelpersTest, CompactingPaths)
{
    struct Case {
        const char* path;
        int width;
        BOOL blank;
        const char* compacted;
    };
    // In the last row the blank decides: /abc/.../b.txt alone would take exactly 140 pixels, but
    // with the blank it takes 150, so abc has to go as well.
    const Case cases[] = {
        {"/home/user/documents/file.txt", 290, FALSE, "/home/user/documents/file.txt"}, // fits
        {"/home/user/documents/file.txt", 250, FALSE, "/home/user/.../file.txt"},
        {"/home/user/documents/file.txt", 200, FALSE, "/home/.../file.txt"},
        {"/home/user/documents/file.txt", 130, FALSE, "/.../file.txt"},
        {"/home/user/documents/file.txt", 120, FALSE, ".../file.txt"},
        {"/home/user/documents/file.txt", 100, FALSE, ".../fil..."},
        {"/home/user/documents/file.txt", 30, FALSE, "..."},
        {"/home/user/documents/file.txt", 20, FALSE, ""},
        {"C:\\data\\prices\\MSFT.csv", 150, FALSE, "C:\\...\\MSFT.csv"},
        {"averyveryverylongname.txt", 100, FALSE, "averyve..."},
        {"/a/b.txt", 90, TRUE, " /a/b.txt"}, // the blank comes first and counts
        {"/abc/defgh/b.txt", 140, TRUE, " /.../b.txt"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompactPathForDC(TenEach, c.path, c.width, c.blank), c.compacted)
            << c.path << " in " << c.width;

    // No device to measure on: unchanged.
    EXPECT_EQ(CompactPathForDC(nullptr, "/a/very/long/path", 1, FALSE), "/a/very/long/path");
    // A path beyond MAX_PATH characters is cut first.
    const CString longPath = CString('x', 300);
    // The width leaves room for all 300 characters, so the shorter result comes from the length
    // limit and not from fitting.
    EXPECT_EQ(CompactPathForDC(TenEach, longPath, 100000, FALSE).GetLength(), MAX_PATH);
}

TEST(PathHelpersTest, CompactingForAWindow)
{
    const CString path = "/home/user/documents/file.txt";
    // Half of a 400-pixel window is 200 pixels.
    EXPECT_EQ(CompactPathForWindow(400, TenEach, path, -1, 0.5, FALSE), "/home/.../file.txt");
    // A width other than -1 is used as given, and the fraction of the window no longer matters.
    EXPECT_EQ(CompactPathForWindow(400, TenEach, path, 250, 0.5, FALSE), "/home/user/.../file.txt");
    EXPECT_EQ(CompactPathForWindow(401, TenEach, path, -1, 0.5, FALSE), "/home/.../file.txt"); // truncated
}

namespace {

// HOME, XDG_CONFIG_HOME, XDG_DATA_HOME and QX_DATA_DIR pointed into a fresh folder for a test.
class FolderEnvironment {
public:
    // Saves the old values before changing anything, so the destructor can put them back. Only the
    // home folder is created; the others stay missing, so that tests can see them being made.
    FolderEnvironment()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "zeva-home-XXXXXX").string();
        if (::mkdtemp(pattern.data())) m_root = pattern;
        for (const char* name : kNames) {
            const char* value = std::getenv(name);
            // The value is copied because a later setenv may invalidate the pointer from getenv.
            // An empty optional marks a variable that was not set, which differs from one set to
            // an empty text.
            m_saved.emplace_back(value ? std::optional<std::string>(value) : std::nullopt);
        }
        ::setenv("HOME", (m_root / "home").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (m_root / "config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (m_root / "data").c_str(), 1);
        ::setenv("QX_DATA_DIR", (m_root / "common").c_str(), 1);
        std::filesystem::create_directories(m_root / "home");
    }
    ~FolderEnvironment()
    {
        for (size_t i = 0; i < std::size(kNames); ++i) {
            if (m_saved[i])
                ::setenv(kNames[i], m_saved[i]->c_str(), 1);
            else
                ::unsetenv(kNames[i]);
        }
        std::error_code ec;
        // The error_code form does not throw on a file system error, which matters in a
        // destructor.
        std::filesystem::remove_all(m_root, ec);
    }
    std::string Root() const { return m_root.string(); }

private:
    // The order ties each name to the entry of m_saved with the same index.
    static constexpr const char* kNames[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "QX_DATA_DIR"};
    std::filesystem::path m_root;
    std::vector<std::optional<std::string>> m_saved;
};

} // namespace

// The order of the calls matters. The lookups that do not create must run while the folder is
// missing, then GetMyDocumentsFolder makes it, and after that the same lookups find it.
TEST(PathHelpersFolderTest, SpecialFolders)
{
    FolderEnvironment env;
    const CString documents = (env.Root() + "/home/Documents/").c_str();
    EXPECT_EQ(GetSpecialFolder(CSIDL_PERSONAL, FALSE), ""); // missing and not to be made
    // The common folder is not created by asking for it; further down it gives the user's
    // documents folder once that exists.
    EXPECT_EQ(GetCommonDocumentsFolder(), "");
    EXPECT_EQ(GetMyDocumentsFolder(), documents); // made when missing
    EXPECT_TRUE(std::filesystem::is_directory(documents.GetString()));
    EXPECT_EQ(GetSpecialFolder(CSIDL_PERSONAL, FALSE), documents);
    EXPECT_EQ(GetCommonDocumentsFolder(), documents);
    EXPECT_EQ(GetSpecialFolder(0x7777, TRUE), ""); // an id the system cannot name

    // Asking for the favorites does not create them either; the call with TRUE below does.
    EXPECT_EQ(GetFavoritesFolder(), "");
    const CString favorites = GetSpecialFolder(CSIDL_FAVORITES, TRUE);
    EXPECT_FALSE(favorites.IsEmpty());
    EXPECT_EQ(GetFavoritesFolder(), favorites);

    // Comes from QX_DATA_DIR, with a closing separator added.
    EXPECT_EQ(GetProgramDataFolder(), (env.Root() + "/common/").c_str());
}

TEST(PathHelpersFolderTest, DocumentsFallBackToHome)
{
    FolderEnvironment env;
    // A file where the documents folder should be: it cannot be made.
    std::ofstream((env.Root() + "/home/Documents").c_str()) << "x";
    // The home folder is the answer when the documents folder cannot be made, also with a closing
    // separator.
    EXPECT_EQ(GetMyDocumentsFolder(), (env.Root() + "/home/").c_str());
}
