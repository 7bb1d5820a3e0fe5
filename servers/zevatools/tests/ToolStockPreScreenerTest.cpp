// The stock pre-screener over generated data files: browsing with the file dialog answered by the
// test, runs over one file and over a folder, stopping, sorting, the rows' colours, the export and
// the portfolio request, with the clock fixed.
#include "servers/zevatools/tools/ToolStockPreScreener.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <fstream>
#include <sstream>

#include "foundation/files/PathHelpers.h"
#include "foundation/programs/TAddSymbolsRequest.h"
#include "foundation/system/tests/EngineStubs.h"
#include "foundation/time/TimeEx.h"
#include "interfaces/IFetchlink.h"
#include "interfaces/_DQXCheck.h"
#include "platform/core/Clock.h"
#include "platform/core/Messages.h"
#include "platform/core/tests/HangGuard.h"
#include "platform/gui/CommonDialogs.h"
#include "servers/zevatools/host/AllFilesSelection.h"
#include "servers/zevatools/tests/AnalysisToolRig.h"
#include "uilib/HeaderCtrlExt.h"
#include "uilib/QXMessageBox.h"

using namespace toolsrig;

namespace {

// A screener that stops its run once the given row is shown.
class StoppingScreener : public CToolStockPreScreener {
public:
    // -1 matches no row, so a run goes through to its end unless a test sets this.
    int stopAfterRow = -1;

protected:
    void OnRowShown(int row) override
    {
        // Start and stop are one command: called during a run, OnStart ends it.
        if (row == stopAfterRow) OnStart();
    }
};

// Noon of a local day in July, away from any change of the clocks.
CTime JulyNoon(int day)
{
    return CTime(2024, 7, day, 12, 0, 0);
}

// The screener under test is the stopping one, which behaves like the plain tool until
// stopAfterRow is set.
class PreScreenerTest : public AnalysisToolTest<StoppingScreener> {
protected:
    void SetUp() override
    {
        AnalysisToolTest::SetUp();
        setenv("QX_OPENER", "/bin/true", 1); // exported pages are "opened" by a program that does nothing
        // With the clock on 20 July, a file whose last bar is of 15 July is five days old; the
        // tests on age and on updating count from here.
        m_clock = std::make_unique<QxFixedNowScope>(JulyNoon(20).GetTime());
        QxSetModalHook([this](HWND w) { Answer(w); });
        MakeTool();
    }
    void TearDown() override
    {
        // The hook captures this fixture and is removed before the base class takes the tool down;
        // the clock stays fixed until that is done.
        QxSetModalHook({});
        AnalysisToolTest::TearDown();
        m_clock.reset();
        unsetenv("QX_OPENER");
    }

    // File dialogs take the next typed name; the all-files question the next answer; boxes end.
    void Answer(HWND w)
    {
        CWnd* window = CWnd::FromHandlePermanent(w);
        if (auto* box = dynamic_cast<CQXMessageBox*>(window)) {
            m_boxes.push_back(box->m_strMessage.GetString());
            box->EndWithResult(IDOK);
        } else if (auto* confirm = dynamic_cast<CUseAllFilesConfirmationDlg*>(window)) {
            ++m_confirmations;
            confirm->EndDialog(m_useAllFiles ? IDOK : IDCANCEL);
        } else if (dynamic_cast<CFileDialog*>(window)) {
            // Every file dialog needs a name queued beforehand, so one that opens unexpectedly
            // fails the test.
            ASSERT_FALSE(m_typed.empty());
            // Copied, because pop_front destroys the string in the queue.
            const std::string typed = m_typed.front();
            m_typed.pop_front();
            // An empty name stands for a user who cancels.
            if (typed.empty()) {
                ::SendMessage(w, WM_COMMAND, IDCANCEL, 0);
                return;
            }
            ::SendMessage(w, CDM_SETCONTROLTEXT, edt1, reinterpret_cast<LPARAM>(typed.c_str()));
            ::SendMessage(w, WM_COMMAND, IDOK, 0);
        }
    }

    // Daily closes ending on a day of July 2024.
    std::string WriteEnding(const std::string& name, const std::vector<double>& closes, int lastDay = 19)
    {
        // Writes one bar for each calendar day, weekends included, with the four prices equal. The
        // stream is closed on return, so the file is complete when the caller gets its path.
        const std::string path = m_files.File(name);
        std::ofstream out(path, std::ios::binary);
        out << "Date,Open,High,Low,Close,Volume\n";
        const CTime last = JulyNoon(lastDay);
        const int n = static_cast<int>(closes.size());
        for (int i = 0; i < n; ++i) {
            // Counts back from the last day: with 700 closes, index 699 falls on lastDay and index
            // 0 lies 699 days earlier. Starting at noon keeps each step of 86400 seconds on its
            // own date, even where a clock change moves it by an hour.
            const CTime day(last.GetTime() - static_cast<__time64_t>(n - 1 - i) * 86400);
            char line[160];
            const double c = closes[static_cast<size_t>(i)];
            std::snprintf(line, sizeof line, "%s,%.6f,%.6f,%.6f,%.6f,1000\n",
                          day.Format("%Y-%m-%d").GetString(), c, c, c, c);
            out << line;
        }
        return path;
    }
    std::vector<double> Closes(int n, double period) { return Wave(n, period); }

    // Serves the worker's sent messages while it runs, then handles the posted ones, after which
    // the tool must have left its running state.
    void WaitForRun()
    {
        ASSERT_TRUE(
            WaitServingSentMessages([this] { return !m_tool->IsWorkerAlive(); }, 5, qxtest::kHangGuardMs));
        PumpUntilIdle();
        ASSERT_FALSE(m_tool->IsRunning());
    }
    // Accepting a name in the dialog starts the run by itself, so there is no call to OnStart
    // here.
    void Browse(const std::string& typed)
    {
        m_typed.push_back(typed);
        m_tool->OnBrowse();
        WaitForRun();
    }
    // Goes past the dialog by setting the path directly.
    void RunOn(const std::string& path)
    {
        m_tool->m_strPathToProcess = path.c_str();
        // -1 leaves it open whether the path means a whole folder, so the name decides: "^"
        // screens the folder and "BBB.csv" a single file.
        m_tool->m_nPathAllFiles = -1;
        m_tool->OnStart();
        WaitForRun();
    }
    // Reads what the list shows, while FileNames reads the stored results; comparing both shows
    // that a sort moves the two together.
    std::vector<std::string> Column(int column)
    {
        std::vector<std::string> texts;
        for (int i = 0; i < m_tool->m_List.GetItemCount(); ++i)
            texts.push_back(m_tool->m_List.GetItemText(i, column).GetString());
        return texts;
    }
    std::vector<std::string> FileNames()
    {
        std::vector<std::string> names;
        for (const TPreScreenResult& r : m_tool->GetResults())
            names.push_back(r.FileName.GetString());
        return names;
    }
    // A folder of three data files, another kind of file and a subfolder.
    void WriteFolder()
    {
        // 700 closes are enough for an analysis, while 300 are too few. The differing periods give
        // the files different waves.
        WriteEnding("BBB.csv", Closes(720, 31));
        WriteEnding("AAA.txt", Closes(700, 23));
        WriteEnding("CCC.dat", Closes(760, 47));
        WriteEnding("notes.xyz", Closes(700, 20));
        // The folder has to exist first, as opening a file for writing does not create it.
        std::filesystem::create_directory(m_files.File("inner"));
        WriteEnding("inner/DDD.csv", Closes(700, 20));
    }

    std::unique_ptr<QxFixedNowScope> m_clock;
    std::deque<std::string> m_typed;
    std::vector<std::string> m_boxes;
    int m_confirmations = 0;
    bool m_useAllFiles = true;
};

// A retrieval server that brings a file up to 19 July by adding that day's bar.
struct UpdateLog {
    std::vector<std::string> paths, symbols;
    int live = 0;
};
// Global because the objects are made by the factory, out of the test's reach; the test that uses
// it resets it first.
UpdateLog g_updates;

class AppendingFetchlink : public enginestubs::StubFetchlink<CComObjectBase<IFetchlink>> {
public:
    // Counting live objects lets the test prove that the tool has released each one it created.
    AppendingFetchlink() { ++g_updates.live; }
    ~AppendingFetchlink() override { --g_updates.live; }
    STDMETHODIMP AutoUpdateDataFile(stFetchlinkUpdateParams* job) override
    {
        g_updates.paths.push_back(job->m_strDataFilePath.GetString());
        g_updates.symbols.push_back(job->m_strSymbol.GetString());
        // The temporary stream closes at the end of the statement, so the new bar is on disk
        // before the job reports success.
        std::ofstream(job->m_strDataFilePath.GetString(), std::ios::binary | std::ios::app)
            << "2024-07-19,150,150,150,150,1000\n";
        job->m_nResult = UPDATE_DONE;
        return S_OK;
    }
};

class AppendingFactory : public CComObjectBase<IClassFactory> {
public:
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) override
    {
        if (outer) return CLASS_E_NOAGGREGATION;
        auto* object = new AppendingFetchlink;
        // Holds the object during QueryInterface. After the Release just the caller's reference is
        // left or, if the interface was refused, none, and the object is deleted.
        object->AddRef();
        const HRESULT hr = object->QueryInterface(iid, out);
        object->Release();
        return hr;
    }
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }
};

class PlainTickerbook : public enginestubs::StubTickerbook<CComObjectBase<ITickerbook>> {
public:
    STDMETHODIMP LinkDataProvider(int, int, CCOMContainer*) override { return S_OK; }
};

// Compared with the recorded boxes character by character, so the line breaks have to match as
// well.
const char* const kHint =
    "Type in ^ (Shift-6) or [All] with no\nbrackets for the \"File name:\" to process\nthe entire directory";

} // namespace

TEST(AllFilesSelection, NamesThatMeanTheWholeFolder)
{
    // The folder stays empty: the answer comes from the name alone, without looking for a file.
    comtest::TempDir dir;
    const struct {
        // Case does not matter, and "All" may carry a data file's extension. The word must be
        // complete, though: "Alle.csv" and "^x" are ordinary names, and so is an empty one.
        const char* name;
        int all;
    } cases[] = {{"^", 1},       {"*", 1},        {"*.*", 1},      {"All", 1}, {"all", 1}, {"ALL.csv", 1},
                 {"All.txt", 1}, {"MSFT.csv", 0}, {"Alle.csv", 0}, {"^x", 0},  {"", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(IsAllFilesSelection((dir.Path() + "/" + c.name).c_str()), c.all) << c.name;
}

TEST_F(PreScreenerTest, TheFirstBrowseShowsTheHintOnce)
{
    const std::string one = WriteEnding("ONE.csv", Closes(700, 29));
    Browse(one);
    Browse(one);
    // Both browses ran, yet the hint came once; the setting checked next is what remembers it.
    EXPECT_EQ(std::count(m_boxes.begin(), m_boxes.end(), kHint), 1);
    EXPECT_EQ(CToolsBase::ReadToolSetting("Messages", "StockPreScreenerFirstTimeBrowseMsg", 0), 1);
    // The folder is stored with its closing slash.
    EXPECT_EQ(CToolsBase::ReadToolText("StockPreScreener", "LastBrowseDir", ""),
              CString((m_files.Path() + "/").c_str()));
}

TEST_F(PreScreenerTest, CaretStarsAndAllScreenTheFolderInNameOrder)
{
    WriteFolder();
    for (const char* typed : {"^", "*.*", "All"}) {
        // The stored sort is by chaos; the file column ascending makes the order visible.
        Browse(m_files.File(typed));
        m_tool->SortResults(CToolStockPreScreener::kFileColumn);
        // A value other than 0 puts the larger name first, and choosing the current column again
        // turns the order round. In the second pass the call above turns 0 into 1, and this one
        // turns it back.
        if (CToolStockPreScreener::GetSortAscending())
            m_tool->SortResults(CToolStockPreScreener::kFileColumn);
        EXPECT_EQ(FileNames(), (std::vector<std::string>{"AAA.txt", "BBB.csv", "CCC.dat"})) << typed;
        EXPECT_EQ(Column(0), (std::vector<std::string>{"AAA", "BBB", "CCC"})) << typed;
    }
    // WriteFolder creates no file called All, so even that name leaves nothing to ask.
    EXPECT_EQ(m_confirmations, 0);
}

TEST_F(PreScreenerTest, AnAllCsvFileAsksWhichIsMeant)
{
    WriteFolder();
    const std::string all = WriteEnding("All.csv", Closes(700, 19));
    // Declining the question means the file itself, so a single result is expected.
    m_useAllFiles = false;
    Browse(all);
    EXPECT_EQ(m_confirmations, 1);
    EXPECT_EQ(FileNames(), (std::vector<std::string>{"All.csv"}));
    m_useAllFiles = true;
    Browse(all);
    EXPECT_EQ(m_confirmations, 2);
    // The folder's three files and All.csv. The earlier row for All.csv is gone, or there would be
    // five.
    EXPECT_EQ(m_tool->GetResults().size(), 4u);
}

TEST_F(PreScreenerTest, ASingleFileRunAddsARowAndAFolderRunStartsEmpty)
{
    WriteFolder();
    RunOn(m_files.File("AAA.txt"));
    RunOn(m_files.File("BBB.csv"));
    EXPECT_EQ(m_tool->GetResults().size(), 2u);
    EXPECT_EQ(m_tool->m_List.GetItemCount(), 2);
    RunOn(m_files.File("^"));
    // Three and not five: the folder run cleared the two rows from before.
    EXPECT_EQ(m_tool->GetResults().size(), 3u);
    EXPECT_EQ(m_tool->m_List.GetItemCount(), 3);
    RunOn(m_files.File("BBB.csv"));
    // A file already in the list gets a second row; results are not merged by name.
    EXPECT_EQ(m_tool->GetResults().size(), 4u);
}

TEST_F(PreScreenerTest, StopKeepsTheFinishedRowsInProcessingOrder)
{
    WriteFolder();
    // Sorting by name with the larger first would put BBB before AAA.
    CToolsBase::WriteToolSetting("PreScreener", "LastSortedCol", 0);
    // 1 puts the larger name first. Both settings are written before the tool is made again,
    // because the new one takes its sort order from them.
    CToolsBase::WriteToolSetting("PreScreener", "SortAscending", 1);
    m_tool->DestroyWindow();
    MakeTool();
    // Rows count from 0, so stopping at row 1 leaves two. It is set after MakeTool, since that
    // replaced the object.
    m_tool->stopAfterRow = 1;
    RunOn(m_files.File("^"));
    EXPECT_EQ(FileNames(), (std::vector<std::string>{"AAA.txt", "BBB.csv"}));
    EXPECT_EQ(Column(0), (std::vector<std::string>{"AAA", "BBB"}));
    // Once the run is over the list sorts again.
    m_tool->SortResults(CToolStockPreScreener::kChaosColumn);
    // Changing the column keeps the direction, still 1 from the settings, so BBB comes first.
    // Choosing the file column straight away would have reversed it, as it was already the current
    // one.
    m_tool->SortResults(CToolStockPreScreener::kFileColumn);
    EXPECT_EQ(FileNames(), (std::vector<std::string>{"BBB.csv", "AAA.txt"}));
}

TEST_F(PreScreenerTest, TheSameColumnTwiceReversesAndTheChoiceSurvives)
{
    WriteFolder();
    RunOn(m_files.File("^"));
    // The test relies on this starting state: smaller chaos first, and the file column not yet
    // chosen.
    ASSERT_EQ(CToolStockPreScreener::GetSortColumn(), CToolStockPreScreener::kChaosColumn);
    ASSERT_EQ(CToolStockPreScreener::GetSortAscending(), 0);
    std::vector<double> chaos;
    for (const TPreScreenResult& r : m_tool->GetResults())
        chaos.push_back(r.Chaos);
    EXPECT_TRUE(std::is_sorted(chaos.begin(), chaos.end())) << "the stored order: smaller first";

    m_tool->SortResults(CToolStockPreScreener::kFileColumn);
    EXPECT_EQ(FileNames(), (std::vector<std::string>{"AAA.txt", "BBB.csv", "CCC.dat"}));
    m_tool->SortResults(CToolStockPreScreener::kFileColumn);
    EXPECT_EQ(FileNames(), (std::vector<std::string>{"CCC.dat", "BBB.csv", "AAA.txt"}));
    EXPECT_EQ(Column(0), (std::vector<std::string>{"CCC", "BBB", "AAA"}));
    std::vector<std::string> runFiles;
    for (const CString& f : m_tool->GetRunFiles())
        runFiles.push_back(GetFileNameFromPath(f).GetString());
    // The run's list of paths is reordered with the rows, so a row number finds the right file
    // after a sort.
    EXPECT_EQ(runFiles, (std::vector<std::string>{"CCC.dat", "BBB.csv", "AAA.txt"}));
    const stHeaderCtrlExtItem* mark = m_tool->m_List.GetHeaderCtrlExt()->GetItemRecord(0);
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->nImage, 1);
    // The mark belongs to the sorted column alone; -1 means no image.
    EXPECT_EQ(m_tool->m_List.GetHeaderCtrlExt()->GetItemRecord(1)->nImage, -1);

    m_tool->DestroyWindow();
    m_tool.reset();
    MakeTool();
    EXPECT_EQ(CToolStockPreScreener::GetSortColumn(), 0);
    EXPECT_EQ(CToolStockPreScreener::GetSortAscending(), 1);
    // The static values could outlive the window by themselves. Reading the settings, with a
    // default of -1 that was never chosen, proves that the choice was stored.
    EXPECT_EQ(CToolsBase::ReadToolSetting("PreScreener", "LastSortedCol", -1), 0);
    EXPECT_EQ(CToolsBase::ReadToolSetting("PreScreener", "SortAscending", -1), 1);
}

TEST_F(PreScreenerTest, TheDateTurnsAmberAfterFiveDaysAndDarkRedAfterTen)
{
    const struct {
        // Both limits are tested from each side: 5 is still black, 6 to 10 are amber and 11 is
        // dark red.
        int age;
        COLORREF color;
    } cases[] = {{5, RGB(0, 0, 0)}, {6, RGB(255, 190, 0)}, {10, RGB(255, 190, 0)}, {11, RGB(127, 0, 0)}};
    for (const auto& c : cases) {
        char name[32];
        // Two digits make the order by name the same as the order by age, so row i belongs to
        // cases[i].
        std::snprintf(name, sizeof name, "AGE%02d.csv", c.age);
        // An age of 11 ends the file on 9 July, eleven days before the fixed clock.
        WriteEnding(name, Closes(700, 29), 20 - c.age);
    }
    RunOn(m_files.File("^"));
    m_tool->SortResults(CToolStockPreScreener::kFileColumn);
    ASSERT_EQ(FileNames(), (std::vector<std::string>{"AGE05.csv", "AGE06.csv", "AGE10.csv", "AGE11.csv"}));
    for (size_t i = 0; i < std::size(cases); ++i) {
        stListCtrlExtCell* cell =
            m_tool->m_List.GetCell(static_cast<int>(i), CToolStockPreScreener::kDateColumn);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->crText, cases[i].color) << cases[i].age;
        EXPECT_TRUE(cell->bBold);
        EXPECT_EQ(m_tool->m_List.GetItemText(static_cast<int>(i), CToolStockPreScreener::kDateColumn),
                  FormatDate(JulyNoon(20 - cases[i].age), 0));
    }
}

TEST_F(PreScreenerTest, FailedRowsWithAndWithoutTooFewEntries)
{
    WriteEnding("SHORT.csv", Closes(300, 29));
    // Neither line nor header fits a data file, so this one fails for another reason than too few
    // entries.
    std::ofstream(m_files.File("BAD.csv"), std::ios::binary) << "nothing,here\n";
    WriteEnding("GOOD.csv", Closes(720, 29));
    RunOn(m_files.File("^"));
    m_tool->SortResults(CToolStockPreScreener::kFileColumn);
    // From here on row 0 is the unreadable file, row 1 the good one and row 2 the short one.
    ASSERT_EQ(FileNames(), (std::vector<std::string>{"BAD.csv", "GOOD.csv", "SHORT.csv"}));
    EXPECT_EQ(Column(1)[0], "Failed");
    // The notation stays empty here, which tells this failure from the one in row 2.
    EXPECT_EQ(Column(3)[0], "");
    EXPECT_EQ(Column(1)[2], "Failed");
    EXPECT_EQ(Column(3)[2], "Insufficient Entries");
    for (int row : {0, 2}) {
        stListCtrlExtCell* cell = m_tool->m_List.GetCell(row, CToolStockPreScreener::kChaosColumn);
        EXPECT_EQ(cell->crText, RGB(127, 0, 0)) << row;
        EXPECT_TRUE(cell->bBold) << row;
        // A failed row has no chaos value to draw, so it gets no bar.
        EXPECT_FALSE(m_tool->m_List.GetCell(row, CToolStockPreScreener::kDangerColumn)->bPercent) << row;
    }
    // The analysed row: its percentage, its bar from green to red and its notation.
    const TPreScreenResult good = m_tool->GetResults()[1];
    char percent[32];
    std::snprintf(percent, sizeof percent, "%0.2f%%", good.Chaos * 100);
    EXPECT_EQ(Column(1)[1], percent);
    stListCtrlExtCell* bar = m_tool->m_List.GetCell(1, CToolStockPreScreener::kDangerColumn);
    EXPECT_TRUE(bar->bPercent);
    // The bar takes whole percents, rounded down: a chaos of 0.4567 reads 45.67% but fills 45.
    EXPECT_EQ(bar->dPercent, std::floor(good.Chaos * 100));
    EXPECT_EQ(bar->crPercentLow, RGB(0, 255, 0));
    EXPECT_EQ(bar->crPercentHigh, RGB(255, 0, 0));
    EXPECT_EQ(Column(3)[1], RatePreScreenResult(good).Notation.GetString());
}

TEST_F(PreScreenerTest, TheExportFollowsTheExtensionAndDatesItsTitle)
{
    WriteFolder();
    RunOn(m_files.File("^"));
    const struct {
        const char* name;
        // A text typical of each format: a table tag, a tab or a comma.
        const char* marker;
    } cases[] = {{"out.htm", "<table"}, {"out.txt", "\t"}, {"out", ","}};
    for (const auto& c : cases) {
        m_typed.push_back(m_files.File(c.name));
        m_tool->OnExport();
        // A name without an extension is written as comma-separated text, with .csv added.
        const std::string written = std::string(c.name) + (std::strchr(c.name, '.') ? "" : ".csv");
        std::ifstream in(m_files.File(written), std::ios::binary);
        ASSERT_TRUE(in.good()) << written;
        std::stringstream content;
        content << in.rdbuf();
        const std::string text = content.str();
        EXPECT_NE(text.find(c.marker), std::string::npos) << written;
        // The danger column is a drawn bar without text of its own and is left out, while the
        // column after it is kept.
        EXPECT_EQ(text.find("Danger Level"), std::string::npos) << written;
        EXPECT_NE(text.find("Notations"), std::string::npos) << written;
        // The web page carries the date twice, short in one title and written out in the other.
        if (c.marker[0] == '<') {
            EXPECT_NE(text.find("Stock Pre-Screener Results on 07-20-24"), std::string::npos);
            EXPECT_NE(text.find("Stock Pre-Screener Results on Jul 20, 2024"), std::string::npos);
        }
    }
    m_typed.push_back(""); // cancelled: nothing written
    m_tool->OnExport();
    EXPECT_TRUE(m_typed.empty());
    // Neither a finished export nor a cancelled one shows a box, so the failure below will be the
    // first.
    EXPECT_TRUE(m_boxes.empty());
    // A file that cannot be written is said so.
    m_typed.push_back(m_files.File("missing/out.csv"));
    // The folder "missing" was never created, so the file cannot be opened.
    m_tool->OnExport();
    EXPECT_EQ(m_boxes, (std::vector<std::string>{"Failed to open file"}));
}

TEST_F(PreScreenerTest, AddToPortfolioSendsOneRowWithItsPathOrSeveralWithoutNames)
{
    WriteFolder();
    RunOn(m_files.File("^"));
    m_tool->SortResults(CToolStockPreScreener::kFileColumn);
    // Declared before the receiver, whose handler refers to it, so it is destroyed after it.
    std::vector<TAddSymbolsRequest> seen;
    CRecordingWnd receiver;
    receiver.SetHandler([&seen](UINT message, WPARAM, LPARAM lParam) -> LRESULT {
        // The request is copied inside the handler, because lParam points to the sender's own
        // record.
        if (message == UM_ADDTOPORTFOLIO && lParam)
            seen.push_back(*reinterpret_cast<const TAddSymbolsRequest*>(lParam));
        return 0;
    });
    ASSERT_TRUE(m_progMngr.RegisterWindow(&receiver, "probe"));

    // Row 1 is BBB after the sort by file.
    m_tool->m_List.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    m_tool->SendMessage(UM_PREPAREPOPUPMENU, 0, 0);
    m_tool->SendMessage(WM_COMMAND, ID_TOOL_ADD_TO_PORTFOLIO, 0);
    ASSERT_TRUE(CRecordingWnd::WaitFor([&] { return seen.size() >= 1; }));
    EXPECT_EQ(seen[0].Symbol, CString("BBB"));
    // A single row sends its file's path with it; several rows are sent as pairs instead.
    EXPECT_EQ(seen[0].SecondText, CString(m_files.File("BBB.csv").c_str()));
    EXPECT_TRUE(seen[0].Pairs.empty());

    // Adds to the selection: row 1 stays selected, so BBB and CCC go out together.
    m_tool->m_List.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
    m_tool->SendMessage(WM_COMMAND, ID_TOOL_ADD_TO_PORTFOLIO, 0);
    ASSERT_TRUE(CRecordingWnd::WaitFor([&] { return seen.size() >= 2; }));
    EXPECT_NE(seen[1].dwFlags, 0u);
    ASSERT_EQ(seen[1].Pairs.size(), 2u);
    EXPECT_EQ(seen[1].Pairs[0].Symbol, CString("BBB"));
    EXPECT_EQ(seen[1].Pairs[1].Symbol, CString("CCC"));
    EXPECT_EQ(seen[1].Pairs[0].Name, CString());
    EXPECT_EQ(seen[1].Pairs[1].Name, CString());
    // The receiver is a local object, so it has to leave the manager before the test returns.
    m_progMngr.UnregisterWindow(&receiver, "probe");
}

TEST_F(PreScreenerTest, ChoosingASymbolStartsARunUnlessOneRuns)
{
    AddInvestment("AAA", WriteEnding("AAA.csv", Closes(700, 29)));
    AddInvestment("BBB", WriteEnding("BBB.csv", Closes(720, 31)));
    // Makes the tool fill its symbol box again, now with the two investments added above.
    m_tool->SendMessage(UM_PORTFOLIOCHANGED, 0, 0);
    ASSERT_EQ(m_tool->m_SymbolBox.GetCount(), 2);
    m_tool->m_SymbolBox.SetCurSel(0);
    m_tool->OnSymbolSelected();
    // A short run may be over before this line is reached, so a finished result counts as started
    // too.
    EXPECT_TRUE(m_tool->IsWorkerAlive() || m_tool->IsRunning() || m_tool->GetResults().size() == 1);
    // A second choice while the first run goes on only takes the path.
    m_tool->m_SymbolBox.SetCurSel(1);
    m_tool->OnSymbolSelected();
    WaitForRun();
    EXPECT_EQ(FileNames(), (std::vector<std::string>{"AAA.csv"}));
    EXPECT_EQ(m_tool->m_strPathToProcess, CString(m_files.File("BBB.csv").c_str()));
    // The same investment again starts nothing; another one starts at once.
    m_tool->OnSymbolSelected();
    // The path was already that of BBB from the choice made during the run, so choosing it once
    // more changes nothing, although BBB was never screened.
    EXPECT_FALSE(m_tool->IsWorkerAlive());
    m_tool->m_SymbolBox.SetCurSel(0);
    m_tool->OnSymbolSelected();
    WaitForRun();
    // Both results are of AAA.csv, as its second run added a row of its own.
    EXPECT_EQ(m_tool->GetResults().size(), 2u);
}

TEST_F(PreScreenerTest, DestroyingTheToolDuringARunWaitsForTheWorker)
{
    // Six long files give the run enough work to be still going on when the window is destroyed.
    for (const char* name : {"A1.csv", "A2.csv", "A3.csv", "A4.csv", "A5.csv", "A6.csv"})
        WriteEnding(name, Closes(2400, 29));
    m_tool->m_strPathToProcess = m_files.File("^").c_str();
    m_tool->OnStart();
    ASSERT_TRUE(m_tool->IsWorkerAlive() || !m_tool->IsRunning());
    m_tool->DestroyWindow();
    EXPECT_FALSE(m_tool->IsWorkerAlive());
    m_tool.reset();
    // Handles the messages left in the queue after the object is gone; none of them may reach it.
    PumpUntilIdle();
}

TEST_F(PreScreenerTest, StaleFilesAreUpdatedWhileScreeningWhenAsked)
{
    // Starts the log and the count of live objects afresh.
    g_updates = UpdateLog{};
    auto* factory = new AppendingFactory;
    // The test's own reference, given back at the end.
    factory->AddRef();
    ASSERT_EQ(RegisterInprocFactory(CLSID_Fetchlink, factory), S_OK);
    auto* book = new PlainTickerbook;
    book->AddRef();
    m_engines.m_pTickerbook = book;

    // Last bar on 10 July, against 19 July for the other file; the fixed clock says the 20th.
    const std::string stale = WriteEnding("STALE.csv", Closes(700, 29), 10);
    const std::string current = WriteEnding("CURRENT.csv", Closes(700, 29), 19);
    // Off: nothing is updated.
    RunOn(stale);
    EXPECT_TRUE(g_updates.paths.empty());
    // On: the stale file is updated and read again; the current one is left.
    for (const std::string& path : {stale, current}) {
        // Set again for each file, because the end of a run switches the option off.
        CToolsBase::SetControlOn(m_tool->m_UpdateCheck, DISPID_QXCHECK_Check, TRUE);
        m_tool->OnUpdateOption();
        RunOn(path);
        EXPECT_EQ(m_tool->m_bUpdateOption, 0) << "the option ends with the run";
    }
    // One update over three runs: the first had the option off, and the last found its file up to
    // date.
    EXPECT_EQ(g_updates.paths, (std::vector<std::string>{stale}));
    EXPECT_EQ(g_updates.symbols, (std::vector<std::string>{"STALE"}));
    const std::vector<TPreScreenResult> results = m_tool->GetResults();
    // The stale file was run twice and the current one once.
    ASSERT_EQ(results.size(), 3u);
    std::vector<int> staleDays, currentDays;
    for (const TPreScreenResult& r : results)
        (r.FileName == "STALE.csv" ? staleDays : currentDays).push_back(CTime(r.LastBarTime).GetDay());
    // The rows are in order of chaos, so the two days can come either way round.
    std::sort(staleDays.begin(), staleDays.end());
    // 10 is from the run without updating; 19 is the bar the server appended, which shows that the
    // file was read again.
    EXPECT_EQ(staleDays, (std::vector<int>{10, 19})) << "read again after its update";
    EXPECT_EQ(currentDays, (std::vector<int>{19}));
    // Every server object created during the runs has been released.
    EXPECT_EQ(g_updates.live, 0);
    // Takes the factory out of the registration before the test gives up its reference, so later
    // tests do not get this server.
    RevokeInprocFactory(CLSID_Fetchlink);
    factory->Release();
}
