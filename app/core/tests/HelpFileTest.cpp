#include "app/core/HelpFile.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <set>

#include "app/core/AutoUpdateCheck.h"
#include "foundation/net/ServiceHosts.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/RegistryAccess.h"
#include "platform/core/tests/ProcessTestSupport.h"
#include "platform/core/tests/TempRegistry.h"
#include "platform/net/tests/LoopbackHttpServer.h"

namespace fs = std::filesystem;

namespace {

constexpr LPCSTR kUpdateKey = "Software\\Quarvex Tech\\ZEVA\\SoftwareUpdate";

// A temporary program folder with the files named, each holding a line.
class HelpFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_root = fs::path(testing::TempDir()) / ("helpfile-" + std::to_string(getpid()));
        fs::remove_all(m_root);
        fs::create_directories(m_root);
        ASSERT_TRUE(CRegKeyExt(HKEY_CURRENT_USER).WriteDWORD(kUpdateKey, "ZEVAHLPVer", 300, TRUE));
    }
    void TearDown() override { fs::remove_all(m_root); }
    void Make(std::initializer_list<const char*> files, bool pages)
    {
        for (const char* file : files)
            qxtest::WriteFile((m_root / file).string(), "old help");
        if (pages) {
            fs::create_directories(m_root / "ZEVA");
            qxtest::WriteFile((m_root / "ZEVA" / "index.html").string(), "<html></html>");
        }
    }
    CString Folder() const { return (m_root.string() + "/").c_str(); }
    DWORD StoredVersion() const
    {
        return CRegKeyExt(HKEY_CURRENT_USER).ReadDWORD(kUpdateKey, "ZEVAHLPVer", static_cast<DWORD>(0));
    }

    TempRegistry m_store;
    fs::path m_root;
};

TEST_F(HelpFileTest, TheHelpFileNamesThePageFolderOfTheProgramFolder)
{
    EXPECT_EQ(GetHelpFilePath(Folder()).str(), m_root.string() + "/ZEVA.chm");
    EXPECT_EQ(GetHelpPageFolder(Folder()).str(), m_root.string() + "/ZEVA/");
    EXPECT_EQ(GetHelpIndexPage(m_root.string().c_str()).str(), m_root.string() + "/ZEVA/index.html");
}

TEST_F(HelpFileTest, TheOldFormatGoesWithItsVersionAndThePagesStay)
{
    Make({"ZEVA.hlp", "ZEVA.cnt"}, true);
    const THelpFileCheck check = CheckHelpFile(Folder());
    EXPECT_TRUE(check.OldFormatRemoved);
    EXPECT_TRUE(check.PagesPresent);
    EXPECT_FALSE(fs::exists(m_root / "ZEVA.hlp"));
    EXPECT_FALSE(fs::exists(m_root / "ZEVA.cnt"));
    EXPECT_TRUE(fs::exists(m_root / "ZEVA" / "index.html"));
    EXPECT_EQ(StoredVersion(), 0u);
}

TEST_F(HelpFileTest, WithOnlyThePagesNothingChanges)
{
    // A "ZEVA.cnt" alone is not the old help's: it stays, and so does the version.
    Make({"ZEVA.cnt"}, true);
    const THelpFileCheck check = CheckHelpFile(Folder());
    EXPECT_FALSE(check.OldFormatRemoved);
    EXPECT_TRUE(check.PagesPresent);
    EXPECT_TRUE(fs::exists(m_root / "ZEVA.cnt"));
    EXPECT_EQ(StoredVersion(), 300u);
}

TEST_F(HelpFileTest, MissingPagesAreNotFetched)
{
    qxtest::LoopbackHttpServer maker;
    maker.AnswerPrefix("/", {});
    ASSERT_TRUE(
        CRegKeyExt(HKEY_CURRENT_USER)
            .WriteString(QX_SERVICE_HOSTS_KEY, GetServiceHostName(HOST_MAKER), maker.Origin().c_str(), TRUE));
    Make({"ZEVA.hlp"}, false);
    const THelpFileCheck check = CheckHelpFile(Folder());
    EXPECT_TRUE(check.OldFormatRemoved);
    EXPECT_FALSE(check.PagesPresent);
    EXPECT_FALSE(fs::exists(m_root / "ZEVA"));
    EXPECT_FALSE(fs::exists(m_root / "ZEVA.chm"));
    EXPECT_EQ(maker.RequestCount(), 0u);
}

TEST(HelpTopics, ViewsOpenTheirTopicsAndTheRestTheDefault)
{
    struct Case {
        WORD group, item;
        BOOL emptyList;
        DWORD topic;
    };
    const Case cases[] = {
        {0, 1, FALSE, 131511},  {0, 1, TRUE, 131523},       {0, 2, TRUE, 131510},   {0, 0, FALSE, 131475},
        {1, 5, FALSE, 135778},  {2, 4, FALSE, 135779},      {3, 11, FALSE, 132782}, {3, 12, FALSE, 131475},
        {4, 5, FALSE, 133781},  {5, 1, FALSE, 131475},      {5, 3, FALSE, 135782},  {6, 2, FALSE, 133788},
        {7, 17, FALSE, 134791}, {7, 18, FALSE, 131475},     {8, 4, FALSE, 133786},  {8, 10, FALSE, 133789},
        {9, 1, FALSE, 131475},  {0xFFFF, 1, FALSE, 131475},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetViewHelpTopic(MAKELONG(c.group, c.item), c.emptyList), c.topic)
            << c.group << "," << c.item;
}

// The build puts the pages into the tree's program folder, as an install does.
TEST(HelpTopics, EveryTopicHasAPageInTheBuiltTree)
{
    std::set<DWORD> topics;
    for (WORD group = 0; group < 10; ++group)
        for (WORD item = 0; item < 20; ++item)
            for (BOOL empty : {FALSE, TRUE})
                topics.insert(GetViewHelpTopic(MAKELONG(group, item), empty));
    EXPECT_EQ(topics.size(), 59u);
    for (DWORD topic : topics) {
        const CString page = GetHelpPageFolder() + std::to_string(topic).c_str() + ".html";
        EXPECT_TRUE(fs::is_regular_file(page.str())) << page.str();
    }
    EXPECT_TRUE(fs::is_regular_file(GetHelpIndexPage().str()));
}

TEST(HelpTopics, TheUpdaterIsToldOfTheIndexPage)
{
    TempRegistry store;
    RegisterUpdateFiles("/opt/zeva/bin/ZEVA");
    const CString file = CRegistrySection(CZEVAProgMngr::kRegistryBasePath)
                             .ReadSettingString("SoftwareUpdate", "QXAUFile2", "");
    const int at = file.Find(';');
    ASSERT_GT(at, 0) << file.str();
    EXPECT_EQ(file.Mid(at + 1).str(), "Help Pages");
    EXPECT_TRUE(fs::is_regular_file(file.Left(at).str())) << file.str();
}

} // namespace
