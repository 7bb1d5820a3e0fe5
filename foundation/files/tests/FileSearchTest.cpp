/*
 * Exercises CFileSearch on two levels. The table tests call PreparePatterns and then look at
 * GetPatterns, MatchesAll or Matches on a searcher that has no result list, and they search no
 * folder. The fixture tests build a small tree in a new temporary folder, run Search over it and
 * check the collected paths, their order, the hooks and the window messages. Patterns must be
 * prepared before Matches is asked, while Search takes the pattern text itself.
 */
#include "foundation/files/FileSearch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/system/tests/RecordingWnd.h"

namespace {

namespace fs = std::filesystem;

struct TPatternCase {
    const char* patterns;
    BOOL fullName;
    std::vector<std::string> expected; // the prepared list
    BOOL matchAll;
};

// Without fullName the dots are dropped from a pattern, so t.x.t is kept as txt; with it they
// stay. Empty pieces count, which is why ;; gives three empty patterns, yet an empty text gives
// none. Finding *.* in the text, even inside x*.*, sets the match-all flag and leaves the list
// empty.
TEST(FileSearchPatterns, TextIsSplitAtEverySemicolon)
{
    const TPatternCase cases[] = {
        {"", FALSE, {}, FALSE},
        {"url", FALSE, {"url"}, FALSE},
        {".zvn", FALSE, {"zvn"}, FALSE},
        {"txt;.csv", FALSE, {"txt", "csv"}, FALSE},
        {";;", FALSE, {"", "", ""}, FALSE},
        {"a;", FALSE, {"a", ""}, FALSE},
        {"t.x.t", FALSE, {"txt"}, FALSE},
        {"Read.Me;notes.txt", TRUE, {"Read.Me", "notes.txt"}, FALSE},
        {"txt;*.*;csv", FALSE, {}, TRUE},
        {"x*.*", TRUE, {}, TRUE},
    };
    for (const TPatternCase& c : cases) {
        CFileSearch search(nullptr, FALSE, nullptr);
        search.PreparePatterns(c.patterns, c.fullName);
        std::vector<std::string> got;
        for (const CString& p : search.GetPatterns())
            got.emplace_back(p.GetString());
        EXPECT_EQ(got, c.expected) << c.patterns;
        EXPECT_EQ(search.MatchesAll(), c.matchAll) << c.patterns;
    }
}

struct TMatchCase {
    const char* patterns;
    BOOL fullName;
    const char* path;
    BOOL matches;
};

TEST(FileSearchPatterns, ExtensionOrWholeNameWithoutCase)
{
    const TMatchCase cases[] = {
        {"url", FALSE, "/fav/A.URL", TRUE},
        {".url", FALSE, "/fav/links/B.Url", TRUE},
        {"url", FALSE, "/fav/url", FALSE},
        {"url", FALSE, "/fav/a.url.bak", FALSE},
        {"txt;csv", FALSE, "/d/prices.CSV", TRUE},
        // A dot in a folder's name is no extension of the file.
        {"d", FALSE, "/data.d/README", FALSE},
        {"d", FALSE, "C:\\data.d\\README", FALSE},
        {";;", FALSE, "/d/file.", FALSE},
        {";;", FALSE, "/d/file", FALSE},
        {"*.*", FALSE, "/d/no-extension", TRUE},
        {"readme.txt", TRUE, "/d/ReadMe.TXT", TRUE},
        {"readme.txt", TRUE, "C:\\d\\ReadMe.TXT", TRUE},
        {"txt", TRUE, "/d/readme.txt", FALSE},
        {"", FALSE, "/d/a.txt", FALSE},
    };
    for (const TMatchCase& c : cases) {
        CFileSearch search(nullptr, FALSE, nullptr);
        search.PreparePatterns(c.patterns, c.fullName);
        EXPECT_EQ(search.Matches(c.path), c.matches) << c.patterns << " " << c.path;
    }
}

class FileSearch : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X characters in the buffer itself, so dir holds the real name only
        // after the call.
        std::string dir = (fs::temp_directory_path() / "qxsearch-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(dir.data()));
        m_root = dir;
    }
    // remove_all deletes a symbolic link itself and does not descend into it, which matters for
    // the test that links back to the root.
    void TearDown() override { fs::remove_all(m_root); }
    void Touch(const std::string& name) const
    {
        fs::create_directories(fs::path(m_root + "/" + name).parent_path());
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a search looks at it.
        std::ofstream(m_root + "/" + name) << "x";
    }
    // Each call uses a new searcher and a new list, so runs do not influence each other. An empty
    // folder argument stands for m_root.
    std::vector<std::string> Run(const char* patterns, BOOL recurse, BOOL fullName = FALSE,
                                 const std::string& folder = {})
    {
        std::vector<CString> results;
        CFileSearch search(&results, recurse, nullptr);
        search.Search(nullptr, (folder.empty() ? m_root : folder).c_str(), patterns, fullName);
        std::vector<std::string> out;
        for (const CString& r : results)
            out.emplace_back(r.GetString());
        return out;
    }
    std::string P(const std::string& name) const { return m_root + "/" + name; }

    std::string m_root;
};

// Files and folders share one name order, so the content of sub comes between b.url and z.url.
TEST_F(FileSearch, WalksSubfoldersInNameOrderOnlyWhenAsked)
{
    Touch("b.url");
    Touch("A.URL");
    Touch("sub/c.url");
    Touch("sub/d.txt");
    Touch("sub.dir/README");
    Touch("z.url");
    EXPECT_EQ(Run("url", TRUE),
              (std::vector<std::string>{P("A.URL"), P("b.url"), P("sub/c.url"), P("z.url")}));
    EXPECT_EQ(Run("url", FALSE), (std::vector<std::string>{P("A.URL"), P("b.url"), P("z.url")}));
    // Every file, folders left out.
    EXPECT_EQ(Run("*.*", FALSE), (std::vector<std::string>{P("A.URL"), P("b.url"), P("z.url")}));
    // The folder sub.dir would fit this pattern, but a folder is not reported as a find.
    EXPECT_EQ(Run("dir", TRUE), std::vector<std::string>{});
    // The order follows the walk and not the pattern list: D.TXT is the second pattern, but sub is
    // visited before sub.dir.
    EXPECT_EQ(Run("readme;D.TXT", TRUE, TRUE),
              (std::vector<std::string>{P("sub/d.txt"), P("sub.dir/README")}));
    // A folder ending with either separator is joined with '/'.
    EXPECT_EQ(Run("txt", FALSE, FALSE, m_root + "/sub/"), std::vector<std::string>{P("sub/d.txt")});
    EXPECT_EQ(Run("txt", FALSE, FALSE, m_root + "\\sub\\"), std::vector<std::string>{P("sub/d.txt")});
}

// Search appends to the caller's vector without clearing it, so the earlier entry must survive. A
// missing folder and an empty folder name both count as finding nothing.
TEST_F(FileSearch, NothingFoundLeavesTheResultsAsTheyWere)
{
    Touch("a.txt");
    std::vector<CString> results{"kept"};
    CFileSearch search(&results, TRUE, nullptr);
    search.Search(nullptr, m_root.c_str(), "url", FALSE);
    EXPECT_EQ(results, std::vector<CString>{"kept"});
    search.Search(nullptr, (m_root + "/missing").c_str(), "*.*", FALSE);
    search.Search(nullptr, "", "*.*", FALSE);
    EXPECT_EQ(results, std::vector<CString>{"kept"});
    EXPECT_EQ(search.GetFoundCount(), 0);
}

// The link points back to the root, so following it would report top.url again below inner/loop
// and could go round without end.
TEST_F(FileSearch, LinkToAParentIsNotFollowed)
{
    Touch("top.url");
    Touch("inner/deep.url");
    fs::create_directory_symlink(m_root, m_root + "/inner/loop");
    // A link to a file is still a file.
    fs::create_symlink(m_root + "/top.url", m_root + "/inner/alias.url");
    EXPECT_EQ(Run("url", TRUE),
              (std::vector<std::string>{P("inner/alias.url"), P("inner/deep.url"), P("top.url")}));
}

TEST_F(FileSearch, FileHookAnswerStopsTheWalk)
{
    Touch("a.url");
    Touch("b.url");
    Touch("c/d.url");
    std::vector<CString> results;
    CFileSearch search(&results, TRUE, nullptr);
    // The count passed in already includes the current file. The hook answers TRUE for 1 and FALSE
    // for 2, so b.url is still stored but nothing from c is added.
    search.m_pFileHook = [](const CString&, int count, CWnd*, int) -> BOOL { return count < 2; };
    search.Search(nullptr, m_root.c_str(), "url", FALSE);
    EXPECT_EQ(results, (std::vector<CString>{P("a.url").c_str(), P("b.url").c_str()}));
}

TEST_F(FileSearch, HooksReportToTheNotifyWindowInWalkOrder)
{
    Touch("a.url");
    Touch("sub/b.url");
    Touch("sub/c.txt");
    CRecordingWnd window;
    std::vector<std::string> texts; // the text each sent message pointed to
    // wParam points to a CString of the sender, so the text is copied while the message is being
    // handled; the string may be gone later.
    window.SetHandler([&](UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (message == UM_SETSTATUSTEXT || message == UM_PORTFOLIOCHANGED)
            texts.push_back(std::to_string(message) + " " +
                            reinterpret_cast<const CString*>(wParam)->GetString() + " " +
                            std::to_string(lParam));
        return 0;
    });
    std::vector<CString> results;
    CFileSearch search(&results, TRUE, nullptr);
    // Turns on the UM_PORTFOLIOCHANGED report for finds.
    search.m_nFileEnabled = 1;
    search.Search(&window, m_root.c_str(), "url", FALSE);
    // UM_SEARCHDONE comes last, so once it is there the other messages have been recorded too.
    ASSERT_TRUE(CRecordingWnd::WaitFor([&] { return !window.Messages(UM_SEARCHDONE).empty(); }));

    const std::string status = std::to_string(UM_SETSTATUSTEXT) + " ";
    const std::string found = std::to_string(UM_PORTFOLIOCHANGED) + " ";
    // Finds carry the running count in lParam, status texts carry 0. A subfolder is announced
    // before its finds. Two folders are walked, the root and sub, and the closing text is expected
    // twice.
    EXPECT_EQ(texts, (std::vector<std::string>{
                         found + P("a.url") + " 1",
                         status + P("sub") + " 0",
                         found + P("sub/b.url") + " 2",
                         status + "Finished Searching 0",
                         status + "Finished Searching 0",
                     }));
    const std::vector<RecordedMessage> all = window.Messages();
    ASSERT_EQ(all.size(), 6u);
    EXPECT_EQ(all.back(), (RecordedMessage{UM_SEARCHDONE, 0, 0}));
    EXPECT_EQ(results.size(), 2u);

    // The file hook is off by default; without a window nothing is reported.
    window.Clear();
    texts.clear();
    CFileSearch quiet(nullptr, TRUE, nullptr);
    quiet.Search(&window, m_root.c_str(), "url", FALSE);
    ASSERT_TRUE(CRecordingWnd::WaitFor([&] { return !window.Messages(UM_SEARCHDONE).empty(); }));
    EXPECT_TRUE(window.Messages(UM_PORTFOLIOCHANGED).empty());
    // The announcement of sub and the two closing texts remain.
    EXPECT_EQ(window.Messages(UM_SETSTATUSTEXT).size(), 3u);
    window.Clear();
    quiet.Search(nullptr, m_root.c_str(), "url", FALSE);
    // Lets queued messages arrive first, so the check below cannot pass merely because one is
    // still waiting.
    PumpUntilIdle();
    EXPECT_TRUE(window.Messages().empty());
    // The count runs on across searches of one object: two finds in each of two runs give 4. Finds
    // are counted even without a result list.
    EXPECT_EQ(quiet.GetFoundCount(), 4);
}

} // namespace
