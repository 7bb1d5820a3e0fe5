// The data-file search: the price files of a folder tree, the status texts in folder order, and a
// search stopped on its way.
#include "fetchdesk/DataFileSearch.h"

#include "foundation/files/FileSearch.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "iqfeed/tests/Pump.h"
#include "platform/core/WinMessages.h"
#include "platform/core/Wnd.h"
#include "platform/core/tests/ComTestSupport.h"

namespace {

// The main window and the view in one: it keeps the status texts and hears the end.
class SearchListener : public CWnd {
public:
    // A message-only window is enough, since the search reports by window messages. The window is
    // made in the constructor so that its handle can be passed to Start at once.
    SearchListener() { EXPECT_TRUE(CreateMessageWindow()); }
    ~SearchListener() override { DestroyWindow(); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == UM_SETSTATUSTEXT) {
            // The text is copied before onStatus runs, so the callback already finds it in the
            // list.
            statuses.push_back(reinterpret_cast<const CString*>(wParam)->GetString());
            if (onStatus) onStatus();
            return 0;
        }
        if (message == UM_SEARCHDONE) {
            // The count is never reset, so a test that runs a second search waits for 2.
            ++done;
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<std::string> statuses;
    std::function<void()> onStatus;
    int done = 0;
};

void Write(const std::string& path, const std::string& text)
{
    // Binary mode writes the line ends just as the test gives them, "\r\n" or "\n".
    std::ofstream(path, std::ios::binary) << text;
}

TEST(DataFileSearch, FindsThePriceFilesOfTheTreeWithoutFollowingALinkBack)
{
    comtest::TempDir root;
    const std::string sub = root.File("sub");
    std::filesystem::create_directory(sub);
    Write(root.File("a.csv"), "Date,Open,High,Low,Close,Volume\r\n2025-01-02,1,2,0.5,1.5,100\r\n");
    Write(sub + "/b.csv", "Date,Open,High,Low,Last\n");
    Write(root.File("notes.txt"), "Close\n");
    // The link leads from sub back to the root. A search that followed it would meet a.csv again
    // and count more than two files.
    std::filesystem::create_directory_symlink(root.Path(), sub + "/loop");
    // A link to nothing is passed over.
    std::filesystem::create_symlink(root.File("gone.csv"), root.File("c.csv"));

    SearchListener listener;
    CDataFileSearch search;
    // One window serves as receiver of both the status texts and the end message.
    ASSERT_TRUE(search.Start(root.Path().c_str(), listener.GetSafeHwnd(), listener.GetSafeHwnd()));
    ASSERT_TRUE(PumpUntil([&] { return listener.done == 1; }));
    EXPECT_FALSE(search.IsRunning());
    search.Wait();

    EXPECT_EQ(search.GetFoundFiles().size(), 2u) << "a.csv and sub/b.csv";
    std::vector<CString> found = search.GetFoundFiles();
    // A file that cannot be read is not taken.
    found.push_back(root.File("gone.csv").c_str());
    // Three paths go in and one entry comes out. gone.csv does not exist, and b.csv has no Close
    // in its heading; heading-only files with "Date,Close" do become entries in the next test, so
    // missing rows are not the reason.
    const std::vector<stSymbolEntry> entries = CDataFileSearch::MakeEntries(found);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].Symbol, "A");
    EXPECT_EQ(entries[0].DataFileLoc.str(), root.File("a.csv"));
    EXPECT_EQ(entries[0].LastUpdated.GetTime(), 0);
    // One folder is entered and the finished text comes twice. The loop link adds no folder text
    // of its own.
    EXPECT_EQ(listener.statuses,
              (std::vector<std::string>{sub, CFileSearch::kFinishedText, CFileSearch::kFinishedText}));
}

TEST(DataFileSearch, AStoppedSearchEndsAtItsNextFileAndKeepsWhatItFound)
{
    comtest::TempDir root;
    const std::string deep = root.File("deep");
    std::filesystem::create_directory(deep);
    for (int i = 0; i < 20; ++i)
        Write(deep + "/s" + std::to_string(i) + ".csv", "Date,Close\n");
    SearchListener listener;
    CDataFileSearch search;
    // Stopped as it enters the only folder, before any file there.
    listener.onStatus = [&] { search.Stop(); };
    ASSERT_TRUE(search.Start(root.Path().c_str(), listener.GetSafeHwnd(), listener.GetSafeHwnd()));
    // The refused second start must leave the first search alone, which then still reports its end
    // exactly once.
    EXPECT_FALSE(search.Start(root.Path().c_str(), listener.GetSafeHwnd(), listener.GetSafeHwnd()))
        << "one search at a time";
    ASSERT_TRUE(PumpUntil([&] { return listener.done == 1; }));
    search.Wait();
    // The stop takes effect at the next file, and that file is still kept: one of the twenty.
    ASSERT_EQ(search.GetFoundFiles().size(), 1u);
    EXPECT_EQ(CDataFileSearch::MakeEntries(search.GetFoundFiles()).size(), 1u);

    // The next search starts afresh.
    listener.onStatus = {};
    ASSERT_TRUE(search.Start(root.Path().c_str(), listener.GetSafeHwnd(), listener.GetSafeHwnd()));
    ASSERT_TRUE(PumpUntil([&] { return listener.done == 2; }));
    search.Wait();
    // Exactly 20 and not 21, because the file found by the stopped search is dropped when a new
    // one starts.
    EXPECT_EQ(search.GetFoundFiles().size(), 20u);
}

// Slash and backslash both count as folder separators, and an extension in upper case is removed
// as well. A symbol may begin with digits.
TEST(DataFileSearch, ASymbolIsTheFileNameInUpperCaseWithoutItsExtension)
{
    const struct {
        const char* path;
        const char* symbol;
    } cases[] = {
        {"/data/ibm.csv", "IBM"},
        {"/data/Msft.CSV", "MSFT"},
        {"C:\\Data\\ge.csv", "GE"},
        {"/data/24HES.csv", "24HES"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CDataFileSearch::SymbolOfFile(c.path), c.symbol) << c.path;
}

} // namespace
