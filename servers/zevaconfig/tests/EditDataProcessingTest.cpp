/*
 * Tests the data processing page: its smoothing settings, the date range and the automatic search
 * for it, the full download, the start of an outside program and the graph window. The series in
 * the rig's book has a simple shape, so the expected range starts, dates and even pixel rows can
 * be worked out by hand. Tests call Make after setting up the book, then use controls or page
 * methods and compare the book, the posted messages and the boxes shown. Files, the trash and the
 * outside program live in a temporary folder, and a clock moved by hand drives the timers. The
 * folder, clock and environment settings reach beyond one fixture, so TearDown undoes them.
 */
#include "servers/zevaconfig/EditDataProcessing.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "foundation/analysis/MovingAverages.h"
#include "foundation/time/TimeEx.h"
#include "interfaces/_DQXButton.h"
#include "interfaces/_DQXCheck.h"
#include "interfaces/_DQXSlider.h"
#include "platform/core/tests/HangGuard.h"
#include "servers/zevaconfig/ZEVAConfigResource.h"
#include "servers/zevaconfig/tests/ConfigTestRig.h"

using namespace configrig;
namespace fs = std::filesystem;

namespace {

// Time in milliseconds for the timers under test; it stands still until a test adds to it.
ULONGLONG g_now = 1000000;
ULONGLONG TestClock()
{
    return g_now;
}

constexpr int kEntries = 1000;
constexpr int kUsedEntries = 600;          // range start 1000 - 600 + 150 = 550
constexpr LONGLONG kFirstDay = 1577966400; // 2020-01-02 12:00 UTC

class DataProcessingTest : public PageTestBase<CEditDataProcessing> {
protected:
    void SetUp() override
    {
        PageTestBase::SetUp();
        Fill("bg");
        m_book->closes.resize(kEntries);
        m_book->dates.resize(kEntries);
        for (int i = 0; i < kEntries; ++i) {
            // Entry i closes at 100 + i, so the last one is 1099 and any range has its lowest
            // close at the start and its highest at the end.
            m_book->closes[i] = 100.0f + static_cast<float>(i);
            // One entry for each calendar day, 86400 seconds apart, so an index maps straight to
            // its date.
            m_book->dates[i] = kFirstDay + static_cast<LONGLONG>(i) * 86400;
        }
        m_book->entries = kUsedEntries;
        m_book->requestedEntries = kUsedEntries;
        m_book->inputSet.SmoothingPeriod = 20;
        m_book->inputSet.SmoothingType = 2;
        m_book->symbol = "SPY";
        // The page looks for the outside program in this folder, which is empty unless a test
        // writes one there, so the result does not depend on the machine.
        CEditDataProcessing::SetProgramFolderForTesting(m_dir.Path().c_str());
    }
    void TearDown() override
    {
        PageTestBase::TearDown();
        // The folder and the clock are not members of the fixture and would otherwise carry over
        // into the next test.
        CEditDataProcessing::SetProgramFolderForTesting(CString());
        QxSetTimerClockForTesting(nullptr);
    }
    int SliderValue(UINT id) { return CEditConfigBase::SliderPos(Item(id)); }
    std::string LabelCaption(UINT id) { return Caption(Item(id)); }
    // Reduces the boxes to their texts in the order shown, so one comparison covers both the
    // number of boxes and their wording.
    std::vector<std::string> BoxTexts() const
    {
        std::vector<std::string> texts;
        for (const Box& box : m_boxes)
            texts.push_back(box.text);
        return texts;
    }

    comtest::TempDir m_dir;
};

TEST_F(DataProcessingTest, ReloadShowsTheFileSettingsTheRangeAndItsDates)
{
    Make();
    EXPECT_EQ(m_page->m_nSmoothingPeriod, 20);
    EXPECT_EQ(m_page->m_nSmoothingType, 2);
    EXPECT_EQ(SliderValue(IDC_DP_PERIOD), 20);
    EXPECT_EQ(Shown(IDC_DP_PERIOD_VALUE), "20");
    EXPECT_EQ(Selection(IDC_DP_TYPE), 2);
    EXPECT_EQ(LabelCaption(IDC_DP_PERIOD_CLASS), "Short Term");
    // The start is the series size less the used entries plus 150: 1000 - 600 + 150 = 550.
    EXPECT_EQ(m_page->m_nRangeStart, 550);
    EXPECT_EQ(SliderValue(IDC_DP_RANGE), 550);
    // The bounds run from 375 to the size less 451, here 549. The start loaded from the file is
    // kept at 550 all the same; loading does not pull it into the bounds.
    EXPECT_EQ(m_page->m_SliderBounds.minimum, 375);
    EXPECT_EQ(m_page->m_SliderBounds.maximum, 549);
    // The entries from the start to the end of the series: 1000 - 550 = 450.
    EXPECT_EQ(LabelCaption(IDC_DP_TOTAL), "450");
    EXPECT_EQ(LabelCaption(IDC_DP_FIRST_DATE), FormatDate(CTime(m_book->dates[375]), 0).GetString());
    EXPECT_EQ(LabelCaption(IDC_DP_START_DATE), FormatDate(CTime(m_book->dates[550]), 0).GetString());
    EXPECT_EQ(LabelCaption(IDC_DP_END_DATE), FormatDate(CTime(m_book->dates[999]), 0).GetString());
    EXPECT_EQ(m_page->IsModified(), 0);
}

TEST_F(DataProcessingTest, DatesOutsideTheSeriesReadNaAndTheDateArrayStandsInForMissingTimes)
{
    m_book->closes.resize(300);
    m_book->dates.resize(300);
    m_book->timesAvailable = false;
    // The formula would give 300 - 1000 + 150 = -550, and the start becomes 0, which makes the
    // total below the whole 300.
    m_book->entries = 1000; // more than the series: the start is held at its first entry
    Make();
    // With the times marked as not available, the page has to fall back on the date array, and the
    // read counter shows that it did.
    EXPECT_GE(m_book->datesReads, 1);
    EXPECT_EQ(m_page->m_nRangeStart, 0);
    EXPECT_EQ(LabelCaption(IDC_DP_FIRST_DATE), "na"); // entry 375 of 300
    EXPECT_EQ(LabelCaption(IDC_DP_START_DATE), FormatDate(CTime(m_book->dates[0]), 0).GetString());
    EXPECT_EQ(LabelCaption(IDC_DP_TOTAL), "300");
}

TEST_F(DataProcessingTest, TypingAPeriodRedrawsWithItAndLeavingTheFieldHoldsTheSliderWithinItsRange)
{
    Make();
    Click(IDC_DP_GRAPH);
    // The graph has to be open first, because the redraw is what the counter below is about.
    ASSERT_TRUE(m_page->m_pGraphDlg);
    const int draws = m_page->m_nGraphDraws;
    Type(IDC_DP_PERIOD_VALUE, "500");
    // While typing, the value is taken as it stands, even beyond the slider's 200; it is held back
    // when the field is left.
    EXPECT_EQ(m_page->m_nSmoothingPeriod, 500);
    EXPECT_GT(m_page->m_nGraphDraws, draws);
    EXPECT_EQ(m_page->IsModified(), 1);
    // Every kind takes the period without reading outside the series.
    for (int type = 0; type < 6; ++type) {
        // A period of 500 is longer than the 450 closes in the range, which makes it the hard case
        // for each kind of smoothing.
        Select(IDC_DP_TYPE, type);
        EXPECT_EQ(m_page->m_nSmoothingType, type);
    }
    Leave(IDC_DP_PERIOD_VALUE);
    EXPECT_EQ(SliderValue(IDC_DP_PERIOD), 200);
    // After leaving the field the slider, the member and the text have to agree on 200, or Apply
    // could write a number the user does not see.
    EXPECT_EQ(m_page->m_nSmoothingPeriod, 200);
    EXPECT_EQ(Shown(IDC_DP_PERIOD_VALUE), "200");
}

TEST_F(DataProcessingTest, ApplyWritesTheSmoothingAndTheRangeAndAsksForAReload)
{
    Make();
    Type(IDC_DP_PERIOD_VALUE, "30");
    Select(IDC_DP_TYPE, 3);
    CEditConfigBase::SetSliderPos(Item(IDC_DP_RANGE), 500);
    // Moving the slider from code does not store the position; the release handler takes it into
    // the page.
    m_page->OnRangeStopSliding();
    // Loading may call the optimiser too, so the list is emptied to count what SaveSettings does.
    m_optimiser->calls.clear();
    m_page->SaveSettings();

    EXPECT_EQ(m_book->inputSet.SmoothingPeriod, 30);
    EXPECT_EQ(m_book->inputSet.SmoothingType, 3);
    // Period and type both changed, yet the optimiser is told once for the pair.
    EXPECT_EQ(std::count(m_optimiser->calls.begin(), m_optimiser->calls.end(), "BaseMAChanged"), 1);
    // The load formula turned round: a start of 500 is stored as 1000 - 500 + 150 = 650 entries,
    // which loads as 500 again.
    EXPECT_EQ(m_book->requestedPuts, std::vector<int>{1000 - 500 + 150});
    const auto reloads = Posted(UM_RELOADREQUEST);
    ASSERT_EQ(reloads.size(), 1u);
    // This page asks for the reload with 1, the training options page with 0.
    EXPECT_EQ(reloads[0].wParam, 1u);
    EXPECT_EQ(m_view.fileModified, 1);
    EXPECT_TRUE(m_boxes.empty()); // the automatic range is off
    ExpectClean();
}

TEST_F(DataProcessingTest, ApplyRefusesAPeriodThatIsNoInteger)
{
    Make();
    // A parser that stops at the first odd character would read 12 here. The text has to be
    // refused as a whole, and the range is not written either.
    Type(IDC_DP_PERIOD_VALUE, "12x");
    m_page->SaveSettings();
    EXPECT_TRUE(m_book->requestedPuts.empty());
    EXPECT_EQ(m_book->inputSet.SmoothingPeriod, 20);
    EXPECT_TRUE(Posted(UM_RELOADREQUEST).empty());
    ASSERT_EQ(m_boxes.size(), 1u);
}

TEST_F(DataProcessingTest, AnAutomaticRangeThatTheUserChangedIsNoticedAndItsCheckFlashes)
{
    QxSetTimerClockForTesting(&TestClock);
    m_progMngr.m_bAutoAdjustData = TRUE;
    Make();
    CWnd& check = Item(IDC_DP_AUTO_ADJUST);
    EXPECT_TRUE(On(IDC_DP_AUTO_ADJUST));
    // With the automatic range on, the slider is disabled, which is why the next step writes the
    // member directly.
    EXPECT_FALSE(Item(IDC_DP_RANGE).IsWindowEnabled());
    m_page->m_nRangeStart = 500; // as a slider move would leave it
    m_page->SaveSettings();
    EXPECT_EQ(BoxTexts(),
              std::vector<std::string>{
                  "Having the \"Automatically Adjust Data\"\noption selected will eventually "
                  "override\nany Date Range settings you make. Unselect\nthis option if you want to "
                  "use specific\nDate Ranges for your files"});
    // The box is a notice and not a refusal: the range is still written, 1000 - 500 + 150 = 650.
    EXPECT_EQ(m_book->requestedPuts, std::vector<int>{650});

    // The first toggle comes at once, then one each 120 ms, and the check ends enabled.
    int toggles = 0;
    BOOL enabled = check.IsWindowEnabled();
    // The first toggle happened inside SaveSettings, before this loop can watch for it, so a check
    // found disabled counts as one.
    toggles += enabled ? 0 : 1;
    for (int tick = 0; tick < 30; ++tick) {
        // Moves the clock by one pause and lets the timer run, so a state that differs from the
        // last tick is one toggle. The spare ticks after the last toggle show that the flashing
        // stops by itself.
        g_now += CEditDataProcessing::kFlashPauseMs;
        PumpUntilIdle();
        if (check.IsWindowEnabled() != enabled) ++toggles;
        enabled = check.IsWindowEnabled();
    }
    EXPECT_EQ(toggles, CEditDataProcessing::kFlashCount);
    EXPECT_TRUE(check.IsWindowEnabled());
}

TEST_F(DataProcessingTest, DefaultMarksThePageModifiedAndSearchesTheRange)
{
    Make();
    m_page->OnDefault();
    EXPECT_EQ(m_page->m_nSmoothingPeriod, 14);
    EXPECT_EQ(m_page->m_nSmoothingType, 1);
    EXPECT_EQ(Selection(IDC_DP_TYPE), 1);
    EXPECT_TRUE(On(IDC_DP_AUTO_ADJUST));
    EXPECT_EQ(m_page->IsModified(), 1);
    // A rising series has its recent prices at the top of every range: the warning comes.
    EXPECT_EQ(m_page->m_nRangeStart, 549);
    EXPECT_EQ(m_boxes.size(), 1u);
}

// The recent prices hold `recent` in a band 0 .. high (see the arithmetic's tests).
void SetAutoFindSeries(Tickerbook& book, float high, float recent)
{
    std::fill(book.closes.begin(), book.closes.end(), high / 2);
    // The lowest and highest price sit behind the largest possible start, 549, and before the last
    // 30 entries. So the band is 0 .. high for any start the search can try. The series needs more
    // than 901 entries for this.
    book.closes[900] = 0;
    book.closes[901] = high;
    std::fill(book.closes.end() - 30, book.closes.end(), recent);
}

TEST_F(DataProcessingTest, AutoFindWarnsOnlyBeyondARatioOf06)
{
    // Measured from the middle of the band against half its height, 8 in 0 .. 10 is (8 - 5) / 5 =
    // 0.6. That is exactly the limit, and no warning comes.
    SetAutoFindSeries(*m_book, 10, 8);
    Make();
    m_page->AutoFind();
    EXPECT_EQ(m_page->m_nRangeStart, 549);
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(m_page->IsModified(), 1);

    // The same measure gives (80.5 - 50) / 50 = 0.61, just over the limit. The page is not
    // rebuilt, so AutoFind has to read the changed closes from the book itself.
    SetAutoFindSeries(*m_book, 100, 80.5f);
    m_page->AutoFind();
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].caption, "ZEVA Configurations");
    EXPECT_NE(m_boxes[0].text.find("SPY is hitting new highs."), std::string::npos) << m_boxes[0].text;
    EXPECT_NE(m_boxes[0].text.find("the values go back down"), std::string::npos);

    // The mirror case: (19.5 - 50) / 50 = -0.61, beyond the limit on the low side, with the other
    // wording.
    SetAutoFindSeries(*m_book, 100, 19.5f);
    m_page->AutoFind();
    ASSERT_EQ(m_boxes.size(), 2u);
    EXPECT_NE(m_boxes[1].text.find("SPY is hitting new lows."), std::string::npos) << m_boxes[1].text;
    EXPECT_NE(m_boxes[1].text.find("the values go back up"), std::string::npos);
}

TEST_F(DataProcessingTest, AutoFindOnASeriesTooShortForTheSliderTriesNothingAndWarnsOfNothing)
{
    // 826 - 451 = 375 equals the lower bound, which leaves no room to search. The file's figures
    // would give 826 - 600 + 150 = 376, so the 375 expected below is the slider's single position.
    m_book->closes.resize(826); // the slider runs 375 .. 375
    m_book->dates.resize(826);
    Make();
    m_page->AutoFind();
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(m_page->m_nRangeStart, 375);
}

TEST_F(DataProcessingTest, TheSymbolIsAnArgumentOfTheWarningNeverItsFormat)
{
    // Used as a format, this symbol would be replaced by other arguments, and %n would even write
    // through one. It has to come out of the box letter for letter.
    m_book->symbol = "%s%n%s";
    SetAutoFindSeries(*m_book, 100, 80.5f);
    Make();
    m_page->AutoFind();
    ASSERT_EQ(m_boxes.size(), 1u);
    // Searching backwards from position 0 can match at the very start only, so this asks whether
    // the text begins with the symbol.
    EXPECT_EQ(m_boxes[0].text.rfind("%s%n%s is hitting new highs.", 0), 0u) << m_boxes[0].text;
}

// ---- the full download

class FullDownloadTest : public DataProcessingTest {
protected:
    void SetUp() override
    {
        DataProcessingTest::SetUp();
        // This variable decides where the trash folder lies. It is pointed into the temporary
        // folder, so the tests do not put files into the user's own trash.
        const char* old = std::getenv("XDG_DATA_HOME");
        m_hadData = old != nullptr;
        // Copied at once, since the pointer from getenv may no longer be good after the setenv
        // that follows.
        if (old) m_oldData = old;
        ::setenv("XDG_DATA_HOME", m_dir.File("xdg").c_str(), 1);
        fs::create_directories(m_dir.File("data"));
    }
    void TearDown() override
    {
        // A variable that was not set is removed again and not set to an empty text, which
        // programs may treat differently.
        if (m_hadData)
            ::setenv("XDG_DATA_HOME", m_oldData.c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
        ::chmod(m_dir.File("data").c_str(), 0755);
        // The chmod above gives the folder its write permission back after the test that takes it
        // away; without it the files inside could not be deleted.
        DataProcessingTest::TearDown();
    }
    std::string Write(const std::string& name)
    {
        const std::string path = m_dir.File("data/" + name);
        std::ofstream(path) << "Date,Close\n2020-01-02,1\n";
        return path;
    }
    void Download(const std::string& path)
    {
        m_book->dataFile = path;
        Make();
        // Emptied after Make, so the texts compared later come from the click on the button alone.
        m_boxes.clear();
        Click(IDC_DP_FULL_DOWNLOAD);
    }

    bool m_hadData = false;
    std::string m_oldData;
};

TEST_F(FullDownloadTest, ADataFileGoesToTheTrashAndTheMainViewDownloadsItAgain)
{
    const std::string path = Write("SPY.csv");
    Download(path);
    EXPECT_FALSE(fs::exists(path));
    // Trash/files under the data folder is where the desktop trash keeps its files, so the old
    // data can still be brought back by the user.
    EXPECT_TRUE(fs::exists(m_dir.File("xdg/Trash/files/SPY.csv")));
    const auto requests = Posted(UM_DOWNLOADREQUEST);
    ASSERT_EQ(requests.size(), 1u);
    // The download is not done by the page itself; it posts one request, with 1, and the main view
    // has the rest to do.
    EXPECT_EQ(requests[0].wParam, 1u);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Downloading Now"});
}

TEST_F(FullDownloadTest, AnythingButARegularDataFileIsLeftAlone)
{
    const std::string target = Write("target.csv");
    const std::string link = m_dir.File("data/link.csv");
    fs::create_symlink(target, link);
    const std::string folder = m_dir.File("data/folder.csv");
    fs::create_directory(folder);
    const std::string portfolio = Write("portfolio.nnp");
    // Four reasons to refuse: a link, even one to a proper data file, a folder with the right
    // ending, a file with another ending, and a path with nothing there. The answer is the same
    // text for each, and no download is asked for.
    for (const std::string& path : {link, folder, portfolio, m_dir.File("data/missing.csv")}) {
        SCOPED_TRACE(path);
        Download(path);
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Failed to Delete Data File.\nDownload Unsuccessful"});
        EXPECT_TRUE(Posted(UM_DOWNLOADREQUEST).empty());
    }
    // is_symlink looks at the link itself and not at what it leads to; the target is checked
    // separately, since following the link would have moved that file.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(fs::exists(portfolio));
    EXPECT_TRUE(fs::exists(target));
}

TEST_F(FullDownloadTest, AFileThatCannotBeMovedIsLeftAndReported)
{
    // Moving a file out of a folder needs write permission on the folder, which the 0555 below
    // takes away, but root is not bound by it and the move would succeed.
    if (::geteuid() == 0) GTEST_SKIP() << "a read-only folder does not stop the super-user";
    const std::string path = Write("SPY.csv");
    ::chmod(m_dir.File("data").c_str(), 0555);
    Download(path);
    EXPECT_TRUE(fs::exists(path));
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Failed to Delete Data File.\nDownload Unsuccessful"});
    EXPECT_TRUE(Posted(UM_DOWNLOADREQUEST).empty());
}

// ---- the data retrieval program

void WriteProgram(const std::string& path, const std::string& text, fs::perms perms)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << text;
    // Set explicitly after writing, because the permissions of a new file depend on the process's
    // umask.
    fs::permissions(path, perms);
}
// The two sets differ in the owner's execute bit, which is what the search for the program has to
// look at.
constexpr fs::perms kExecutable = fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read;
constexpr fs::perms kPlain = fs::perms::owner_read | fs::perms::owner_write;

TEST(LocateFetchdeskTest, TheProgramIsFoundBesideTheProgramsOrThroughTheUpdaterRecordInsideTheInstall)
{
    comtest::TempDir dir;
    const std::string bin = dir.File("bin");
    WriteProgram(bin + "/tools/Fetchdesk", "#!/bin/sh\n", kExecutable);
    WriteProgram(bin + "/plain/Fetchdesk", "#!/bin/sh\n", kPlain);
    WriteProgram(dir.File("outside/Fetchdesk"), "#!/bin/sh\n", kExecutable);
    // The path of this link begins inside bin but ends outside it, so comparing the text of paths
    // would not be enough.
    fs::create_directory_symlink(dir.File("outside"), bin + "/escape");
    // Results are compared in resolved form, since the temporary folder may itself be reached
    // through a link.
    const std::string real = fs::canonical(bin).string();

    // The record names a program in the install, with an optional part after a semicolon. The
    // search takes its folder: "tools/ZEVA;ZEVA" under bin leads to tools/Fetchdesk. No file
    // called ZEVA is ever written here, so the named program need not exist.
    const struct {
        std::string registered;
        std::string found;
    } cases[] = {
        {bin + "/tools/ZEVA;ZEVA", real + "/tools/Fetchdesk"},
        {bin + "/tools/ZEVA", real + "/tools/Fetchdesk"},
        {dir.File("outside/ZEVA"), ""}, // outside the install's programs
        {bin + "/escape/ZEVA", ""},     // a link that leads out
        {bin + "/plain/ZEVA", ""},      // not executable
        {bin + "/../bin/tools/../../outside/ZEVA", ""},
        {"tools/ZEVA", ""}, // relative
        {"", ""},
    };
    // Runs before a Fetchdesk is written directly into bin. That one comes first in the search and
    // would be found in each of these cases.
    for (const auto& c : cases)
        EXPECT_EQ(LocateFetchdesk(bin.c_str(), c.registered.c_str()).GetString(), c.found) << c.registered;

    // The one beside the programs comes first.
    WriteProgram(bin + "/Fetchdesk", "#!/bin/sh\n", kExecutable);
    EXPECT_EQ(LocateFetchdesk(bin.c_str(), "").GetString(), real + "/Fetchdesk");
    // With neither a folder nor a record there is nothing to search, and the result is an empty
    // path.
    EXPECT_EQ(LocateFetchdesk("", "").GetString(), std::string());
}

TEST_F(DataProcessingTest, WithoutTheProgramTheButtonIsHidden)
{
    Make();
    EXPECT_TRUE(m_page->m_strProgramPath.IsEmpty());
    const CFakeQXControl* button = CFakeQXControl::FromWindow(Item(IDC_DP_FETCHDESK).m_hWnd);
    ASSERT_NE(button, nullptr);
    ASSERT_FALSE(button->m_calls.empty());
    // Looks at the last call the button received, so the page must not send it anything after
    // hiding it.
    EXPECT_EQ(button->m_calls.back().id, DISPID_QXBUTTON_ShowWindow);
    EXPECT_EQ(button->m_calls.back().args.at(0).lVal, SW_HIDE);
}

TEST_F(DataProcessingTest, TheProgramStartsWithNoArgumentsAndOneThatCannotStartDisablesTheButton)
{
    const std::string record = m_dir.File("arguments");
    // The script writes its argument count to a second name and then renames it. The waiting test
    // therefore never sees the record file half written.
    WriteProgram(m_dir.File("Fetchdesk"),
                 "#!/bin/sh\necho $# > '" + record + ".part'\nmv '" + record + ".part' '" + record + "'\n",
                 kExecutable);
    Make();
    ASSERT_FALSE(m_page->m_strProgramPath.IsEmpty());
    Click(IDC_DP_FETCHDESK);
    // The program runs on its own after the click, so the test has to wait for its file.
    ASSERT_TRUE(qxtest::WaitUntil([&] { return fs::exists(record); }));
    std::string count;
    std::ifstream(record) >> count;
    EXPECT_EQ(count, "0");
    EXPECT_TRUE(m_boxes.empty());

    // A file that is no program.
    WriteProgram(m_dir.File("Fetchdesk"), "not a program\n", kExecutable);
    Click(IDC_DP_FETCHDESK);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Unable to start Fetch Desk"});
    // The path is dropped after the failed start, which is what makes the later click do nothing
    // and show no second box.
    EXPECT_TRUE(m_page->m_strProgramPath.IsEmpty());
    EXPECT_FALSE(ButtonEnabled(Item(IDC_DP_FETCHDESK)));
    Click(IDC_DP_FETCHDESK); // nothing more happens
    EXPECT_EQ(m_boxes.size(), 1u);
}

// ---- the graph window

TEST_F(DataProcessingTest, TheGraphWindowIsHeldAtItsSmallestSizeAndTellsThePageOfResizesAndItsClose)
{
    Make();
    Click(IDC_DP_GRAPH);
    ASSERT_TRUE(m_page->m_pGraphDlg);
    EXPECT_EQ(Caption(Item(IDC_DP_GRAPH)), "Close Graph");
    CInteractiveGraphDlg& dlg = *m_page->m_pGraphDlg;

    CRect window;
    dlg.GetWindowRect(&window);
    // 120 by 60 is below the smallest size of 200 by 100. The handler corrects the rectangle in
    // place through the message's pointer.
    RECT proposed{window.left, window.top, window.left + 120, window.top + 60};
    dlg.SendMessage(WM_SIZING, WMSZ_BOTTOMRIGHT, reinterpret_cast<LPARAM>(&proposed));
    EXPECT_EQ(proposed.right - proposed.left, 200);
    EXPECT_EQ(proposed.bottom - proposed.top, 100);
    EXPECT_EQ(proposed.left, window.left); // the dragged edges move
    // Dragged at the top left, the right and bottom edges stay and the other two move out, so the
    // window does not slide away under the mouse.
    RECT fromTopLeft{window.right - 50, window.bottom - 20, window.right, window.bottom};
    dlg.SendMessage(WM_SIZING, WMSZ_TOPLEFT, reinterpret_cast<LPARAM>(&fromTopLeft));
    EXPECT_EQ(fromTopLeft.left, window.right - 200);
    EXPECT_EQ(fromTopLeft.top, window.bottom - 100);

    CRect graphBefore;
    dlg.m_Graph.GetClientRect(&graphBefore);
    const int draws = m_page->m_nGraphDraws;
    dlg.SetWindowPos(nullptr, 0, 0, window.Width() + 40, window.Height() + 30, SWP_NOMOVE | SWP_NOZORDER);
    PumpUntilIdle();
    CRect graphAfter;
    dlg.m_Graph.GetClientRect(&graphAfter);
    // The graph takes up the whole growth of the window, 40 across and 30 down, so the margins
    // around it stay the same.
    EXPECT_EQ(graphAfter.Width(), graphBefore.Width() + 40);
    EXPECT_EQ(graphAfter.Height(), graphBefore.Height() + 30);
    EXPECT_GT(m_page->m_nGraphDraws, draws);

    // Closing makes the page let go of the dialog, so the reference dlg must not be used after
    // this.
    dlg.SendMessage(WM_CLOSE);
    PumpUntilIdle();
    EXPECT_FALSE(m_page->m_pGraphDlg);
    EXPECT_EQ(Caption(Item(IDC_DP_GRAPH)), "Graph");
}

TEST_F(DataProcessingTest, TheGraphDrawsTheClosesTheSmoothedLineAndTheRecentLevels)
{
    // Prices rise by 1 a day, so their change over 5 days is constant in amount but shrinks as a
    // share of the price. The line falls while the closes rise, which keeps the two apart.
    m_book->inputSet.SmoothingPeriod = 5;
    m_book->inputSet.SmoothingType = 5; // the rate of change, on its own scale: it falls as prices rise
    Make();
    Click(IDC_DP_GRAPH);
    ASSERT_TRUE(m_page->m_pGraphDlg);
    CInteractiveGraphWnd& graph = m_page->m_pGraphDlg->m_Graph;
    CRect area;
    graph.GetClientRect(&area);
    area.DeflateRect(CEditDataProcessing::kGraphInset, CEditDataProcessing::kGraphInset);
    const int n = 450;
    const double step = static_cast<double>(area.Width()) / n;
    // The area is split into n equal columns, one for each close, and a point sits in the middle
    // of its column.
    const auto x = [&](int i) { return area.left + static_cast<int>((i + 0.5) * step); };
    // Turns a share of the scale into a pixel row: 0 is the bottom row and 1 the top one, as rows
    // count downwards.
    const auto y = [&](double fraction) {
        return area.bottom - 1 - static_cast<int>(fraction * (area.Height() - 1) + 0.5);
    };
    CDC& dc = graph.m_MemDC;
    // Accepts the colour one row above or below, so a different rounding in the drawing does not
    // fail the test.
    const auto near = [&](int px, int py, COLORREF color) {
        for (int dy = -1; dy <= 1; ++dy)
            if (dc.GetPixel(px, py + dy) == color) return true;
        return false;
    };
    // The closes rise from the bottom left; the smoothed line falls from the top left.
    EXPECT_TRUE(near(x(0), y(0.0), RGB(255, 0, 0)));
    // The range holds 650 .. 1099, so close 225 of it is 875 and lies at (875 - 650) / 449 of the
    // height.
    EXPECT_TRUE(near(x(n / 2), y((n / 2) / 449.0), RGB(255, 0, 0)));
    EXPECT_TRUE(near(x(0), y(1.0), RGB(0, 255, 0)));
    // The last but one point lies slightly above the lowest value, so one more row upwards is
    // accepted.
    EXPECT_TRUE(near(x(n - 2), y(0.0), RGB(0, 255, 0)) || near(x(n - 2), y(0.0) - 1, RGB(0, 255, 0)));

    // The recent part is the last 18 closes, 1082 .. 1099: d = 8.5 and the band 658.5 .. 1090.5.
    const double band = 1090.5 - 658.5;
    // d is half the spread of the recent closes, (1099 - 1082) / 2 = 8.5, and the band is the
    // range 650 .. 1099 drawn in by d at both ends. The level 1099 therefore comes out above 1, at
    // 440.5 / 432, and its line lies a little over the top of the inset area.
    for (double level : {1082.0, 1099.0}) {
        const int row = y((level - 658.5) / band);
        int yellow = 0, other = 0;
        for (int px = area.left + 40; px < area.left + 100; ++px)
            (dc.GetPixel(px, row) == RGB(255, 255, 0) ? yellow : other)++;
        EXPECT_GT(yellow, 10) << level;
        EXPECT_GT(other, 10) << level; // dotted
    }
    // The recent part begins after 450 - 18 = 432 closes. At that column a height between the two
    // levels is looked at, and either of two adjoining rows may hold the colour.
    const int recentX = area.left + static_cast<int>(432.0 / n * area.Width());
    EXPECT_EQ(dc.GetPixel(recentX, y((1090.0 - 658.5) / band)) == RGB(255, 255, 0) ||
                  dc.GetPixel(recentX, y((1090.0 - 658.5) / band) + 1) == RGB(255, 255, 0),
              true);
    // The middle of the recent closes, 1090.5, is the very top of the band, so the sign is
    // positive.
    EXPECT_EQ(m_page->m_nRatioSign, 1);
}

} // namespace
