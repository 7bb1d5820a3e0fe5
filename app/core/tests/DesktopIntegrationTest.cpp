/*
 * Checks the texts that tie the program to its file types on a freedesktop system, and the step
 * that installs them under a data directory. The text tests compare whole strings and read the
 * entry back through the parser. The installing tests work in a temporary directory, where a
 * recorder replaces the cache tools unless a test sets another runner. Running the registration
 * again shows what is rewritten and which tools are called.
 */
#include "app/core/DesktopIntegration.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/core/DesktopEntry.h"
#include "platform/core/Process.h"

namespace fs = std::filesystem;

namespace {

// Reads in binary, so zero bytes survive. A file that can't be opened gives an empty string.
std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class DesktopIntegrationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string tmpl = (fs::temp_directory_path() / "desktop-XXXXXX").string();
        // mkdtemp writes the chosen name into the buffer it is given, so the template must be a
        // changeable string, and m_home may be set only after the call.
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        m_home = tmpl;
        // A recorder in place of the cache tools; it leaves the cache file a real tool would.
        m_previous = SetDesktopToolRunner([this](const std::vector<CString>& argv) {
            // The first argument is the tool and the second its directory. The empty cache file
            // matters: without it a later registration takes the cache as never built and calls
            // the tool again.
            m_calls.push_back(argv);
            const char* cache = argv[0] == "update-mime-database" ? "globs2" : "mimeinfo.cache";
            std::ofstream(fs::path(argv[1].str()) / cache) << "";
            return true;
        });
    }
    void TearDown() override
    {
        // The recorder holds a pointer to this fixture, so the previous runner must be back before
        // the fixture is destroyed.
        SetDesktopToolRunner(m_previous);
        fs::remove_all(m_home);
    }

    fs::path m_home;
    std::vector<std::vector<CString>> m_calls;
    DesktopToolRunner m_previous;
};

TEST(DesktopIntegration, TheEntryStartsTheProgramWithTheFileWhateverItsPathHolds)
{
    // The path holds a space, a quote, a dollar sign and a backslash. Inside the quoted Exec
    // argument the last three get a backslash in front, and then every backslash is doubled as in
    // any string value of the entry. A quote thus becomes two backslashes and a quote, and one
    // backslash becomes four.
    const CString program = "/opt/my apps/ZE\"VA $1\\bin";
    const std::string entry = BuildDesktopEntry(program);
    EXPECT_EQ(entry, "[Desktop Entry]\n"
                     "Type=Application\n"
                     "Name=ZEVA\n"
                     "Exec=\"/opt/my apps/ZE\\\\\"VA \\\\$1\\\\\\\\bin\" %f\n"
                     "Icon=zeva\n"
                     "MimeType=application/x-zeva-prediction;application/x-zeva-portfolio;\n"
                     "Categories=Office;Finance;\n"
                     "Terminal=false\n");
    const fs::path file = fs::temp_directory_path() / ("entry-" + std::to_string(::getpid()) + ".desktop");
    // The unnamed stream closes at the end of the statement, so the whole text is on disk before
    // Load reads it.
    std::ofstream(file) << entry;
    CDesktopEntry parsed;
    ASSERT_TRUE(parsed.Load(file.c_str()));
    std::vector<CString> argv;
    ASSERT_TRUE(parsed.GetCommand(argv, "/home/u/a b.zvn"));
    // After parsing, the program path is unchanged and the file name with its space is still one
    // argument.
    EXPECT_EQ(argv, (std::vector<CString>{program, "/home/u/a b.zvn"}));
    fs::remove(file);

    // A line break in the path would end the Exec line and start a second key. Such a path, like
    // an empty one, gives no entry at all.
    EXPECT_EQ(BuildDesktopEntry("/opt/ZEVA\nExec=/bin/evil"), "");
    EXPECT_EQ(BuildDesktopEntry(""), "");
}

TEST(DesktopIntegration, TheMimePackageNamesBothTypesByNameAndFirstBytes)
{
    // The prediction type's match value ends in a backslash and the digit 0 in the XML. This is
    // the escape for a zero byte, so the file must begin with the name and a zero right after it.
    EXPECT_EQ(BuildMimePackage(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
              "  <mime-type type=\"application/x-zeva-prediction\">\n"
              "    <comment>ZEVA prediction file</comment>\n"
              "    <glob pattern=\"*.zvn\"/>\n"
              "    <magic priority=\"50\">\n"
              "      <match type=\"string\" offset=\"0\" value=\"ZEVAFile\\0\"/>\n"
              "    </magic>\n"
              "    <icon name=\"application-x-zeva-prediction\"/>\n"
              "  </mime-type>\n"
              "  <mime-type type=\"application/x-zeva-portfolio\">\n"
              "    <comment>ZEVA portfolio</comment>\n"
              "    <glob pattern=\"*.nnp\"/>\n"
              "    <glob pattern=\"*.nnb\"/>\n"
              "    <magic priority=\"50\">\n"
              "      <match type=\"string\" offset=\"0\" value=\"ZEVAPortfolio\"/>\n"
              "    </magic>\n"
              "    <icon name=\"application-x-zeva-portfolio\"/>\n"
              "  </mime-type>\n"
              "</mime-info>\n");
}

TEST_F(DesktopIntegrationTest, FilesAreWrittenOnceAndTheCachesRefreshedOnlyForWhatChanged)
{
    // The written list holds paths relative to the data directory, in the order in which the files
    // are handled.
    const TDesktopIntegrationResult first = RegisterDesktopIntegration("/opt/zeva/bin/ZEVA", m_home.c_str());
    EXPECT_EQ(first.written,
              (std::vector<CString>{"applications/zeva.desktop", "mime/packages/zeva.xml",
                                    "icons/hicolor/scalable/apps/zeva.svg",
                                    "icons/hicolor/scalable/mimetypes/application-x-zeva-prediction.svg",
                                    "icons/hicolor/scalable/mimetypes/application-x-zeva-portfolio.svg"}));
    const std::vector<std::vector<CString>> tools = {
        {"update-mime-database", (m_home / "mime").c_str()},
        {"update-desktop-database", (m_home / "applications").c_str()},
    };
    EXPECT_EQ(m_calls, tools);
    EXPECT_TRUE(first.mimeDatabaseUpdated);
    EXPECT_TRUE(first.desktopDatabaseUpdated);
    EXPECT_EQ(ReadAll(m_home / "mime/packages/zeva.xml"), BuildMimePackage());
    // The time is kept so that the second run can prove the file was left alone and not rewritten
    // with the same content.
    const auto stamp = fs::last_write_time(m_home / "mime/packages/zeva.xml");

    m_calls.clear();
    const TDesktopIntegrationResult second = RegisterDesktopIntegration("/opt/zeva/bin/ZEVA", m_home.c_str());
    EXPECT_TRUE(second.written.empty());
    EXPECT_TRUE(m_calls.empty());
    EXPECT_EQ(fs::last_write_time(m_home / "mime/packages/zeva.xml"), stamp);

    // The program moved: only its entry changes.
    const TDesktopIntegrationResult moved = RegisterDesktopIntegration("/usr/local/bin/ZEVA", m_home.c_str());
    EXPECT_EQ(moved.written, (std::vector<CString>{"applications/zeva.desktop"}));
    // Only the applications directory changed, so only its tool runs. The MIME database is not
    // rebuilt.
    EXPECT_EQ(m_calls, (std::vector<std::vector<CString>>{tools[1]}));
    EXPECT_EQ(ReadAll(m_home / "applications/zeva.desktop"), BuildDesktopEntry("/usr/local/bin/ZEVA"));
}

TEST_F(DesktopIntegrationTest, FailingCacheToolsLeaveTheFilesInPlace)
{
    // One tool fails by throwing and the other by returning false. Both count as not updated, and
    // the exception must not stop the second tool from being called.
    SetDesktopToolRunner([this](const std::vector<CString>& argv) -> bool {
        m_calls.push_back(argv);
        if (argv[0] == "update-mime-database") throw std::runtime_error("broken");
        return false;
    });
    const TDesktopIntegrationResult result = RegisterDesktopIntegration("/opt/zeva/bin/ZEVA", m_home.c_str());
    EXPECT_EQ(result.written.size(), 5u);
    EXPECT_FALSE(result.mimeDatabaseUpdated);
    EXPECT_FALSE(result.desktopDatabaseUpdated);
    EXPECT_EQ(m_calls.size(), 2u);
    // The caches were never built, so the next start tries again without rewriting anything.
    m_calls.clear();
    EXPECT_TRUE(RegisterDesktopIntegration("/opt/zeva/bin/ZEVA", m_home.c_str()).written.empty());
    EXPECT_EQ(m_calls.size(), 2u);
}

TEST_F(DesktopIntegrationTest, TheMimeDatabaseKnowsBothTypes)
{
    if (FindProgramInPath("update-mime-database").IsEmpty())
        GTEST_SKIP() << "update-mime-database is not installed";
    SetDesktopToolRunner(nullptr); // the real tools
    const TDesktopIntegrationResult result = RegisterDesktopIntegration("/opt/zeva/bin/ZEVA", m_home.c_str());
    EXPECT_TRUE(result.mimeDatabaseUpdated);
    // Each line of globs2 begins with a weight, so the test searches for the rest of the line and
    // does not compare whole lines.
    const std::string globs = ReadAll(m_home / "mime/globs2");
    EXPECT_NE(globs.find("application/x-zeva-prediction:*.zvn"), std::string::npos) << globs;
    EXPECT_NE(globs.find("application/x-zeva-portfolio:*.nnp"), std::string::npos) << globs;
    EXPECT_NE(globs.find("application/x-zeva-portfolio:*.nnb"), std::string::npos) << globs;
    const std::string magic = ReadAll(m_home / "mime/magic");
    // The explicit length of 9 keeps the zero byte in the searched text. Built from the literal
    // alone, the string would end before it.
    EXPECT_NE(magic.find(std::string("ZEVAFile\0", 9)), std::string::npos);
    EXPECT_NE(magic.find("ZEVAPortfolio"), std::string::npos);
}

} // namespace
