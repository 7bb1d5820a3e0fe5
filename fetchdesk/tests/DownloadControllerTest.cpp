// The download controller: the day count, the entry step against recording servers, stopping,
// the merge's own file, the IQFeed client against the fake IQFeed program, and one download
// through the registered servers from a portal on 127.0.0.1.
#include "fetchdesk/DownloadController.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "fetchdesk/FetchdeskDoc.h"
#include "fetchdesk/tests/DownloadTestSupport.h"
#include "fetchdesk/tests/IdleServers.h"
#include "foundation/net/ServiceHosts.h"
#include "foundation/net/WebFetchlink.h"
#include "foundation/system/RegistryAccess.h"
#include "foundation/time/MarketCalendar.h"
#include "iqfeed/testing/FakeIQFeedServer.h"
#include "platform/core/Clock.h"
#include "platform/core/DesktopEntry.h"
#include "platform/core/Registry.h"
#include "platform/core/tests/ComTestSupport.h"
#include "platform/core/tests/TempRegistry.h"
#include "platform/net/tests/LoopbackHttpServer.h"

namespace dltest {

// Registers class factories for the three classes, so that a controller built afterwards creates
// the recording servers. CLSID_Data gets the real CData, as only the retrieval and the loading are
// faked.
void InstallFakeServers()
{
    const auto put = [](REFCLSID clsid, IClassFactory* factory) {
        // A reference is held across the registration, so the new factory cannot be freed while it
        // is being handed over; the helper then drops its own.
        factory->AddRef();
        RegisterInprocFactory(clsid, factory);
        factory->Release();
    };
    put(CLSID_Fetchlink, new CComClassFactoryT<FakeFetchlink>());
    put(CLSID_Ingestor, new CComClassFactoryT<FakeIngestor>());
    put(CLSID_Data, new CComClassFactoryT<CData>());
}

// The live tests call this so that the class ids are no longer answered by the fakes.
void RemoveFakeServers()
{
    for (const CLSID& clsid : {CLSID_Fetchlink, CLSID_Ingestor, CLSID_Data})
        RevokeInprocFactory(clsid);
}

} // namespace dltest

namespace {

using namespace dltest;

// Every document of the test program makes its servers from the fakes.
class FakeServersEnvironment : public ::testing::Environment {
public:
    void SetUp() override { InstallFakeServers(); }
    void TearDown() override { RemoveFakeServers(); }
};
// The variable exists only to make the call run during static initialisation, before the tests
// start. Google Test takes ownership of the environment object, so nothing here deletes it.
const auto* const g_fakeServers = ::testing::AddGlobalTestEnvironment(new FakeServersEnvironment);

constexpr LONGLONG kSecondsPerDay = 86400;

// ---- the day count -------------------------------------------------------------------------------

TEST(DownloadDays, WholeDaysFromStartToEndNeverBelowZero)
{
    // Part days are cut off: 1 January 00:00 to 10 January 23:59:59 is nine days and almost a
    // tenth, and counts as 9. An end before the start gives 0. The last span is 1,261,440,000,000
    // seconds, which a 32-bit count could not hold.
    const struct {
        LONGLONG start, end, days;
    } cases[] = {
        {Day(2025, 1, 1), Day(2025, 1, 10, 23, 59, 59), 9},
        {Day(2025, 1, 1), Day(2025, 1, 1, 23, 59, 59), 0},
        {Day(2025, 1, 10), Day(2025, 1, 1), 0},
        // Spans far beyond 32 bits of seconds.
        {0, 40000LL * 365 * kSecondsPerDay, 40000LL * 365},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CDownloadController::CountDays(CTime(c.start), CTime(c.end)), c.days)
            << c.start << " " << c.end;
}

// ---- downloads against the recording servers -----------------------------------------------------

// The range of the entry-step table: 1 January to 10 January 2025, 23:59:59; the clock stands
// on 20 January, so the range end is the cut-off.
const LONGLONG kRangeStart = Day(2025, 1, 1);
const LONGLONG kRangeEnd = Day(2025, 1, 10, 23, 59, 59);
// Five whole days after kRangeStart, again with the last second of the day as the end.
const LONGLONG kFiveDayEnd = Day(2025, 1, 6, 23, 59, 59);

// Gives a test a fixed clock, a temporary folder, the recorded server calls and one controller. A
// test adds entries, sets the callbacks of m_world for what the servers should do, runs Download,
// and then reads the calls and the report.
class DownloadTest : public ::testing::Test {
protected:
    // The owner view is a precondition: Start returns false on a controller that has none.
    void SetUp() override { m_controller.SetOwnerView(m_report.GetSafeHwnd()); }

    std::string File(const std::string& name) const { return m_dir.File(name); }
    // An entry whose data file holds the series (and some bytes), or none when series is null.
    stSymbolEntry AddEntry(const std::string& name, const Series* series, LONGLONG lastUpdated = 0)
    {
        const std::string path = File(name + ".csv");
        // A null series means no file on disk and nothing for the loader to find. With a series,
        // the bytes on disk are only a marker to compare later; the dates the loader reports come
        // from m_world.
        if (series) {
            WriteBytes(path, "Date,Close\n" + name + " as stored\n");
            m_world.SetSeries(path, *series);
        }
        stSymbolEntry entry;
        entry.Symbol = name.c_str();
        entry.DataFileLoc = path.c_str();
        entry.LastUpdated = CTime(lastUpdated);
        // The controller updates the element in m_entries. The returned entry is a copy and keeps
        // the values from before the download.
        m_entries.push_back(entry);
        return entry;
    }
    // Runs a download to its end.
    void Download(LONGLONG start = kRangeStart, LONGLONG end = kRangeEnd)
    {
        // The controller gets the address of m_entries and works on it from another thread, so the
        // vector must not be changed until WaitDone returns.
        ASSERT_TRUE(m_controller.Start(&m_report, &m_entries, CTime(start), CTime(end)));
        ASSERT_TRUE(m_report.WaitDone(m_controller));
    }
    // Gives the bar counts asked for, in call order. {9, 1} means a first load over the nine-day
    // range and then a reload of just the last bar.
    std::vector<int> LoadsOf(const std::string& path) const
    {
        std::vector<int> entries;
        for (const LoadCall& call : m_world.Loads())
            if (call.Path == path) entries.push_back(call.Entries);
        return entries;
    }
    // Members are destroyed in reverse order, so the order here matters: the controller goes
    // first, while the entries, the report, the recorded world and the folder its work uses still
    // exist. The clock is set before any of them is made.
    QxFixedNowScope m_now{Day(2025, 1, 20, 12)};
    comtest::TempDir m_dir;
    World m_world;
    RecordingReport m_report;
    std::vector<stSymbolEntry> m_entries;
    CDownloadController m_controller;
};

// What one entry does when it follows an entry whose file is current: the calls it makes and
// what the entry and its row show afterwards.
struct StepCase {
    // Also becomes the last part of the test's name, for which Google Test accepts only letters,
    // digits and underscores.
    const char* name;
    LONGLONG rangeEnd;
    bool fileExists;
    // Empty dates together with fileExists stand for a file that is on disk but cannot be loaded.
    Series stored;
    // What the retrieval does with the file it is asked to write (S_OK and the series it now
    // holds, or a failure), and what a merge leaves in the data file.
    HRESULT retrieval;
    Series retrieved;
    // What the merge call returns: 1 for a merge that worked, 0 for one that failed and left the
    // data file as it was.
    LONG merged;
    bool reloadFails;
    // Expected.
    int fetchEntries; // -1: nothing retrieved
    bool intoMergeFile;
    std::vector<int> loads;
    // 1 when the last bar lies after the range end, 0 when it does not, 2 for a failure. With the
    // end at 10 January 23:59:59, a file up to 11 January shows 1 and one up to 10 January shows
    // 0.
    int image;
    LONGLONG lastUpdated;
    // In seconds. The default lets the rows for daily data leave it out; only the half-hour case
    // sets it, to 30 * 60 = 1800.
    LONGLONG barInterval = kSecondsPerDay;
};

// Bars every other or third day, sparser than trading days: the last nine (or five) reach back
// before the range.
const Series kCovering{Back(Day(2025, 1, 11), 20, 3), 0};
const Series kToRangeEndDay{Back(Day(2025, 1, 10), 20, 2), 0};
// Every other day back from 7 January, the last nine bars reach 22 December. The file therefore
// covers the start of the range and lacks only its end, which is the case for a merge.
const Series kToJan7{Back(Day(2025, 1, 7), 20, 2), 0};
const Series kSpecialized{Back(Day(2025, 1, 7), 20, 2), 1};
// Two bars, on 4 and 5 January. The file begins after the range does, so adding newer bars would
// not fill it, and the whole range is retrieved into the file itself.
const Series kLate{Back(Day(2025, 1, 5), 2, 1), 0};
const Series kWhole{Back(Day(2025, 1, 10), 20, 1), 0};
const Series kFiveDays{Back(Day(2025, 1, 6), 20, 1), 0};
const Series kHalfHours{Back(Day(2025, 1, 7), 20, 2), 0, 30};

// Each row gives the state of the second entry, the servers' answers and the expected outcome.
// Three paths are covered: no retrieval because the file reaches the last day, retrieval straight
// into a missing or late-starting file, and retrieval into a separate file that is then merged.
// The first load asks for 9 bars, the day count of the range; the load after a retrieval asks for
// 1, as only the new last date is needed.
const StepCase kStepCases[] = {
    {"MissingFileNineDaysAsksForFour",
     kRangeEnd,
     false,
     {},
     S_OK,
     kWhole,
     0,
     false,
     4,
     false,
     {1},
     0,
     Day(2025, 1, 10)},
    {"MissingFileFiveDaysAsksForFive",
     kFiveDayEnd,
     false,
     {},
     S_OK,
     kFiveDays,
     0,
     false,
     5,
     false,
     {1},
     0,
     Day(2025, 1, 6)},
    {"CoveringFileIsNotRetrieved",
     kRangeEnd,
     true,
     kCovering,
     E_FAIL,
     {},
     0,
     false,
     -1,
     false,
     {9},
     1,
     Day(2025, 1, 11)},
    {"FileUpToTheRangeEndsDayIsNotRetrieved",
     kRangeEnd,
     true,
     kToRangeEndDay,
     E_FAIL,
     {},
     0,
     false,
     -1,
     false,
     {9},
     0,
     Day(2025, 1, 10)},
    {"LateStartingFileIsRetrievedWholeIntoItself",
     kRangeEnd,
     true,
     kLate,
     S_OK,
     kWhole,
     0,
     false,
     4,
     false,
     {9, 1},
     0,
     Day(2025, 1, 10)},
    {"MergeThenReloadsOneEntry",
     kRangeEnd,
     true,
     kToJan7,
     S_OK,
     kWhole,
     1,
     false,
     3,
     true,
     {9, 1},
     0,
     Day(2025, 1, 10)},
    {"MergeWhoseRetrievalFailsKeepsTheFileAndSucceeds",
     kRangeEnd,
     true,
     kToJan7,
     E_FAIL,
     {},
     0,
     false,
     3,
     true,
     {9},
     0,
     Day(2025, 1, 7)},
    {"FailedMergeFailsWithTheShortDate",
     kRangeEnd,
     true,
     kToJan7,
     S_OK,
     {},
     0,
     false,
     3,
     true,
     {9, 1},
     2,
     Day(2025, 1, 7)},
    {"MergeWhoseReloadFailsFailsWithUnknown",
     kRangeEnd,
     true,
     kToJan7,
     S_OK,
     kWhole,
     1,
     true,
     3,
     true,
     {9, 1},
     2,
     0},
    {"IntradayFileAsksForItsBarInterval",
     kRangeEnd,
     true,
     kHalfHours,
     S_OK,
     kWhole,
     1,
     false,
     3,
     true,
     {9, 1},
     0,
     Day(2025, 1, 10),
     30 * 60},
    {"SpecializedDataWithoutAClientFails",
     kRangeEnd,
     true,
     kSpecialized,
     S_OK,
     {},
     0,
     false,
     -1,
     false,
     {9},
     2,
     Day(2025, 1, 7)},
    {"MissingFileWhoseRetrievalFailsIsUnknown",
     kRangeEnd,
     false,
     {},
     E_FAIL,
     {},
     0,
     false,
     4,
     false,
     {},
     2,
     0},
    {"UnloadableFileFailsWithoutADate", kRangeEnd, true, {}, S_OK, kWhole, 0, false, -1, false, {9}, 2, 0},
};

// Google Test finds this overload by the argument's type and prints the case's name in its
// messages; without it the struct would be printed as raw bytes.
void PrintTo(const StepCase& c, std::ostream* os)
{
    *os << c.name;
}

class DownloadStep : public DownloadTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(DownloadStep, CallsTheServersAndShowsTheResult)
{
    const StepCase& c = GetParam();
    // The entry under test is row 1 and never the first, so a state carried over from the entry
    // before it would show.
    const stSymbolEntry first = AddEntry("AAA", &kCovering);
    const stSymbolEntry entry = AddEntry("IBM", c.fileExists ? &c.stored : nullptr);
    const std::string path = entry.DataFileLoc.GetString();
    // AddEntry has registered the empty series, so it is taken out again; the file stays on disk,
    // but loading it fails.
    if (c.fileExists && c.stored.Dates.empty()) m_world.RemoveSeries(path);
    const std::string stored = ReadBytes(path);
    m_world.OnRetrieve = [&](const FetchCall& call) {
        if (FAILED(c.retrieval)) return c.retrieval;
        WriteBytes(call.Path, "downloaded\n");
        // Only a download straight into the data file changes what the loader finds. One into the
        // merge file changes nothing until OnMerge has run.
        if (call.Path == path) m_world.SetSeries(path, c.retrieved);
        return S_OK;
    };
    m_world.OnMerge = [&](const MergeCall& call) {
        if (c.merged) {
            WriteBytes(call.DataPath, "merged\n");
            m_world.SetSeries(call.DataPath, c.retrieved);
        }
        // Comes after the series is set, so the merge itself succeeds and only the reload that
        // follows fails.
        if (c.reloadFails) m_world.RemoveSeries(call.DataPath);
        return c.merged;
    };

    Download(kRangeStart, c.rangeEnd);

    const std::vector<FetchCall> fetches = m_world.Fetches();
    if (c.fetchEntries < 0) {
        EXPECT_TRUE(fetches.empty());
    } else {
        ASSERT_EQ(fetches.size(), 1u);
        const FetchCall& f = fetches[0];
        EXPECT_EQ(f.Entries, c.fetchEntries);
        EXPECT_EQ(f.Provider, CDownloadController::kProviderPortal);
        EXPECT_EQ(f.Symbol, "IBM");
        EXPECT_EQ(f.End, c.rangeEnd);
        EXPECT_EQ(f.Expected, c.rangeEnd);
        EXPECT_EQ(f.BarInterval, c.barInterval);
        if (c.intoMergeFile) {
            EXPECT_NE(f.Path, path);
            // The merge file lies in the data file's own folder under another name, and it already
            // exists when the retrieval is asked to fill it.
            EXPECT_EQ(std::filesystem::path(f.Path).parent_path(), std::filesystem::path(m_dir.Path()));
            EXPECT_TRUE(f.PathExisted) << "made before the download";
        } else {
            EXPECT_EQ(f.Path, path);
        }
    }
    const std::vector<MergeCall> merges = m_world.Merges();
    // A merge is expected only after a retrieval that succeeded; after a failed one there is
    // nothing to merge, and the data file must keep its bytes.
    if (c.intoMergeFile && SUCCEEDED(c.retrieval)) {
        ASSERT_EQ(merges.size(), 1u);
        EXPECT_EQ(merges[0].MergePath, fetches[0].Path);
        EXPECT_EQ(merges[0].DataPath, path);
        EXPECT_TRUE(merges[0].MergeFileExisted);
    } else {
        EXPECT_TRUE(merges.empty());
    }
    if (c.intoMergeFile) {
        // Holds for every merge case in the table, including a failed retrieval, a failed merge
        // and a failed reload.
        EXPECT_FALSE(std::filesystem::exists(fetches[0].Path)) << "the merge file is gone";
    }
    if (c.intoMergeFile && FAILED(c.retrieval)) {
        EXPECT_EQ(ReadBytes(path), stored) << "byte for byte";
    }
    EXPECT_EQ(LoadsOf(path), c.loads);

    EXPECT_EQ(m_entries[1].LastUpdated.GetTime(), c.lastUpdated);
    EXPECT_EQ(m_entries[1].DataFileLoc.GetString(), path);
    const std::vector<int> images = m_report.Images(2);
    EXPECT_EQ(images[1], c.image);
    const std::vector<std::string> rowTexts = m_report.EventsOf("text 1 ");
    // The events read "text row column value". Column 2 is the date and comes first, column 3 is
    // the location.
    ASSERT_FALSE(rowTexts.empty());
    EXPECT_EQ(rowTexts[0], std::string("text 1 2 ") + FormatLastUpdated(CTime(c.lastUpdated)).GetString());
    // A success also shows the location; a failure only the date.
    EXPECT_EQ(rowTexts.size(), c.image == 2 ? 1u : 2u);
    // The first entry must come out the same in each case, whatever happens to the second.
    EXPECT_EQ(m_entries[0].LastUpdated.GetTime(), Day(2025, 1, 11));
    EXPECT_TRUE(m_report.AllOnTestThread());
}

INSTANTIATE_TEST_SUITE_P(Table, DownloadStep, ::testing::ValuesIn(kStepCases),
                         [](const ::testing::TestParamInfo<StepCase>& info) {
                             return std::string(info.param.name);
                         });

// Fixes the whole sequence: the images of all rows are reset first, then the range is set, and
// each entry gives its position, caption, scroll, texts and image. The position moves past the
// last row at the end, so two entries end at "pos 2".
TEST_F(DownloadTest, ReportsEveryStepInOrderAndTellsTheViewOnce)
{
    AddEntry("AAA", &kCovering);
    AddEntry("BBB", &kCovering);
    Download();
    const std::vector<std::string> expected = {
        "image 0 0",
        "image 1 0",
        "range 0 2",
        "pos 0",
        "caption AAA",
        "scroll 0",
        "text 0 2 Jan 11, 2025",
        "text 0 3 " + m_entries[0].DataFileLoc.str(),
        "image 0 1",
        "pos 1",
        "caption BBB",
        "scroll 1",
        "text 1 2 Jan 11, 2025",
        "text 1 3 " + m_entries[1].DataFileLoc.str(),
        "image 1 1",
        "pos 2",
    };
    EXPECT_EQ(m_report.Events(), expected);
    ASSERT_EQ(m_report.Done().size(), 1u);
    // The first value is 1 for a download that had entries, the second is 1 because shown dates
    // changed.
    EXPECT_EQ(m_report.Done()[0], std::make_pair(WPARAM{1}, LPARAM{1}));
}

TEST_F(DownloadTest, TheViewHearsOfAChangeOnlyWhenALastUpdatedTextChanged)
{
    // Stored as the display text already shows it: the download finds the same date.
    AddEntry("AAA", &kCovering, Day(2025, 1, 11, 15));
    // This entry was unknown before and is unknown after its failure, so its text stays the same
    // too.
    m_world.RemoveSeries(AddEntry("BBB", &kCovering).DataFileLoc.str()); // fails: no change
    Download();
    ASSERT_EQ(m_report.Done().size(), 1u);
    EXPECT_EQ(m_report.Done()[0].second, 0);
    // The stored time moved from 15:00 to midnight of the same day. Both read "Jan 11, 2025",
    // which is why the view was told of no change.
    EXPECT_EQ(m_entries[0].LastUpdated.GetTime(), Day(2025, 1, 11));
}

// The red rows are told why, once: no place to download from, or downloads that did not come.
TEST_F(DownloadTest, FailedEntriesAreToldWhyOnceForTheWholeList)
{
    const struct {
        const char* name;
        const char* portal;
        int failing;
        const char* box;
    } cases[] = {
        {"no data source", "", 1,
         "box 1 of 2 symbols could not be brought up to date: no data source is set up.\nStart IQFeed, or "
         "set the address of the quote portal\n(the setting \"Portal\" in Software\\Quarvex "
         "Tech\\Globals\\Hosts),\nthen try again."},
        {"the portal did not answer", "https://portal.example.org", 2,
         "box 2 of 2 symbols could not be downloaded from the quote portal.\nCheck the internet connection, "
         "then try again."},
        {"all current", "", 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new registry for each case keeps the portal address set in one case from reaching the
        // next.
        TempRegistry store;
        if (*c.portal) {
            ASSERT_EQ(RegSetKeyValue(HKEY_CURRENT_USER, QX_SERVICE_HOSTS_KEY, GetServiceHostName(HOST_PORTAL),
                                     REG_SZ, c.portal, static_cast<DWORD>(std::strlen(c.portal) + 1)),
                      ERROR_SUCCESS);
        }
        m_entries.clear();
        // The report gathers events over all cases, so the boxes already there are counted now and
        // removed from the list before the comparison.
        const size_t before = m_report.EventsOf("box").size();
        for (int i = 0; i < 2; ++i) {
            // The first letter of the case name goes into the symbol, giving Fn0, Ft0 and Fa0.
            // Each case thus has its own files, and a series removed in one does not affect
            // another.
            const stSymbolEntry& entry =
                AddEntry(std::string("F") + c.name[0] + std::to_string(i), &kCovering);
            // The first c.failing entries keep their file but cannot be loaded; the others are
            // current. One box must cover them all, even when both fail.
            if (i < c.failing) m_world.RemoveSeries(entry.DataFileLoc.str());
        }
        Download();
        std::vector<std::string> boxes = m_report.EventsOf("box");
        boxes.erase(boxes.begin(), boxes.begin() + static_cast<long>(before));
        if (!c.box) {
            EXPECT_TRUE(boxes.empty());
            continue;
        }
        EXPECT_EQ(boxes, std::vector<std::string>{c.box});
        EXPECT_EQ(m_report.Images(2).front(), IDownloadReport::kImageFailed);
    }
}

// A stop request lets the entry in progress finish and then ends the loop. The remaining rows are
// not loaded; they only get an image chosen from their stored date.
TEST_F(DownloadTest, StoppingDuringTheThirdEntryFinishesItAndMarksTheRestByTheirDates)
{
    for (int i = 0; i < 10; ++i) {
        // The rows the loop does not reach: current on even rows, older on odd ones.
        const LONGLONG stored = i % 2 == 0 ? Day(2025, 1, 12) : Day(2025, 1, 2);
        AddEntry("S" + std::to_string(i), &kCovering, stored);
    }
    const std::string third = m_entries[2].DataFileLoc.str();
    // This runs on the download's own thread, in the middle of the third entry, so the stop
    // arrives at a fixed point instead of depending on timing.
    m_world.OnLoad = [&](const LoadCall& call) {
        if (call.Path == third) m_controller.RequestStop();
    };
    Download();

    EXPECT_EQ(m_world.Loads().size(), 3u);
    EXPECT_EQ(m_entries[2].LastUpdated.GetTime(), Day(2025, 1, 11)) << "the third entry finished";
    EXPECT_EQ(m_entries[3].LastUpdated.GetTime(), Day(2025, 1, 2)) << "the rest stay as stored";
    // Rows 0 to 2 were loaded up to 11 January and show 1. After them the stored dates decide: 2
    // January gives 0 on odd rows and 12 January gives 1 on even ones.
    EXPECT_EQ(m_report.Images(10), (std::vector<int>{1, 1, 1, 0, 1, 0, 1, 0, 1, 0}));
    EXPECT_EQ(m_report.EventsOf("caption").size(), 3u);
    EXPECT_EQ(m_report.EventsOf("pos").back(), "pos 3");
    // Handles whatever is still queued, so that a second end message would be counted below.
    PumpUntilIdle();
    ASSERT_EQ(m_report.Done().size(), 1u);
    EXPECT_EQ(m_report.Done()[0], std::make_pair(WPARAM{1}, LPARAM{1}));
    EXPECT_FALSE(m_controller.IsDownloading());
}

TEST_F(DownloadTest, AnEmptyListSaysNothingToDownloadOnTheViewsThread)
{
    ScopedMessageBoxRecorder boxes;
    Download();
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, CDownloadController::kNothingToDownload);
    EXPECT_EQ(m_report.Events(), std::vector<std::string>{"box Nothing to Download"});
    EXPECT_TRUE(m_report.AllOnTestThread());
    ASSERT_EQ(m_report.Done().size(), 1u);
    // Even an empty list reports its end, with 0 for nothing downloaded and 0 for nothing changed,
    // so a view waiting for it is not left waiting.
    EXPECT_EQ(m_report.Done()[0], std::make_pair(WPARAM{0}, LPARAM{0}));
}

TEST_F(DownloadTest, ADownloadNeedsItsViewAndRunsOneAtATime)
{
    CDownloadController lonely;
    EXPECT_FALSE(lonely.Start(&m_report, &m_entries, CTime(kRangeStart), CTime(kRangeEnd)));
    EXPECT_FALSE(lonely.IsDownloading());

    AddEntry("AAA", &kCovering);
    // The test holds this mutex, so the first load blocks and the download is sure to be running
    // when the second Start is tried. It must be released before WaitDone, or the download could
    // not end.
    std::mutex gate;
    gate.lock();
    m_world.OnLoad = [&](const LoadCall&) { std::lock_guard wait(gate); };
    ASSERT_TRUE(m_controller.Start(&m_report, &m_entries, CTime(kRangeStart), CTime(kRangeEnd)));
    EXPECT_TRUE(m_controller.IsDownloading());
    EXPECT_FALSE(m_controller.Start(&m_report, &m_entries, CTime(kRangeStart), CTime(kRangeEnd)));
    gate.unlock();
    ASSERT_TRUE(m_report.WaitDone(m_controller));
    EXPECT_EQ(m_report.Done().size(), 1u);
    // A finished download can be followed by the next.
    Download();
    EXPECT_EQ(m_report.Done().size(), 2u);
}

// ---- the merge's own file ------------------------------------------------------------------------

TEST_F(DownloadTest, TheMergeFileIsNewBesideTheDataFileAndGoneAfterwardsAndTempCsvIsLeftAlone)
{
    // The program's old fixed name in the current folder must survive a download.
    comtest::TempDir current;
    WriteBytes(current.File("temp.csv"), "someone else's\n");
    // The current folder belongs to the whole process, so the old one is remembered and restored
    // for the tests that follow.
    char previous[4096] = {};
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(current.Path().c_str()), 0);
    // Has the prefix of the program's merge files. A download that picked a name without looking
    // for an existing file could overwrite it.
    WriteBytes(File(".merge-taken.csv"), "not ours\n");

    AddEntry("IBM", &kToJan7);
    m_world.OnRetrieve = [&](const FetchCall& call) {
        WriteBytes(call.Path, "downloaded\n");
        return S_OK;
    };
    m_world.OnMerge = [&](const MergeCall& call) {
        m_world.SetSeries(call.DataPath, kWhole);
        return LONG{1};
    };
    Download();
    // Restored before the checks, because a failing ASSERT leaves the test at once and the process
    // would stay in a folder that is then deleted.
    ASSERT_EQ(chdir(previous), 0);

    ASSERT_EQ(m_world.Merges().size(), 1u);
    const std::filesystem::path merge = m_world.Merges()[0].MergePath;
    EXPECT_EQ(merge.parent_path(), std::filesystem::path(m_dir.Path()));
    EXPECT_NE(merge.filename(), "temp.csv");
    EXPECT_NE(merge.filename(), ".merge-taken.csv");
    EXPECT_FALSE(std::filesystem::exists(merge));
    EXPECT_EQ(ReadBytes(File(".merge-taken.csv")), "not ours\n");
    EXPECT_EQ(ReadBytes(current.File("temp.csv")), "someone else's\n");
    EXPECT_EQ(m_entries[0].LastUpdated.GetTime(), Day(2025, 1, 10));
}

TEST_F(DownloadTest, TwoControllersMergingIntoOneFolderAtOnceUseFilesOfTheirOwn)
{
    CDownloadController second;
    second.SetOwnerView(m_report.GetSafeHwnd());
    std::vector<stSymbolEntry> others;
    AddEntry("IBM", &kToJan7);
    // AddEntry fills only m_entries, so the entry is moved to the second list. The two controllers
    // then share the folder and the report but no entry.
    others.push_back(m_entries.back());
    m_entries.pop_back();
    AddEntry("MSFT", &kToJan7);
    // Both retrievals are under way before either goes on.
    std::mutex lock;
    std::condition_variable arrived;
    int waiting = 0;
    m_world.OnRetrieve = [&](const FetchCall& call) {
        std::unique_lock hold(lock);
        // Each retrieval counts itself and waits until both have arrived, so both merge files
        // exist at the same time. The time limit turns a download that never comes into a failure
        // instead of a hang.
        ++waiting;
        arrived.notify_all();
        EXPECT_TRUE(arrived.wait_for(hold, qxtest::kHangGuard, [&] { return waiting == 2; }));
        WriteBytes(call.Path, call.Symbol + "\n");
        return S_OK;
    };
    m_world.OnMerge = [&](const MergeCall& call) {
        // Each retrieval wrote its own symbol, so the text must match the name of the data file it
        // is merged into: "IBM\n" for IBM.csv. With one shared file, a merge could find the other
        // symbol.
        EXPECT_EQ(ReadBytes(call.MergePath), std::filesystem::path(call.DataPath).stem().string() + "\n");
        m_world.SetSeries(call.DataPath, kWhole);
        return LONG{1};
    };
    ASSERT_TRUE(second.Start(&m_report, &others, CTime(kRangeStart), CTime(kRangeEnd)));
    ASSERT_TRUE(m_controller.Start(&m_report, &m_entries, CTime(kRangeStart), CTime(kRangeEnd)));
    // Both controllers report to the same object, so the test waits for two end messages rather
    // than for one controller.
    ASSERT_TRUE(PumpUntil([&] { return m_report.Done().size() == 2 && !second.IsDownloading(); }));

    const std::vector<MergeCall> merges = m_world.Merges();
    ASSERT_EQ(merges.size(), 2u);
    EXPECT_NE(merges[0].MergePath, merges[1].MergePath);
    EXPECT_EQ(m_entries[0].LastUpdated.GetTime(), Day(2025, 1, 10));
    EXPECT_EQ(others[0].LastUpdated.GetTime(), Day(2025, 1, 10));
    for (const MergeCall& m : merges)
        EXPECT_FALSE(std::filesystem::exists(m.MergePath));
}

// ---- the document's end --------------------------------------------------------------------------

TEST_F(DownloadTest, DestroyingTheDocumentDuringADownloadEndsItCleanly)
{
    auto document = std::make_unique<CFetchdeskDoc>();
    document->GetController().SetOwnerView(m_report.GetSafeHwnd());
    // Each entry needs a merge and so two loads, one for the range and one for the reload. Forty
    // entries would make 80 loads, and fewer than 80 at the end shows that the download was cut
    // short.
    for (int i = 0; i < 40; ++i) {
        Series series = kToJan7;
        stSymbolEntry entry;
        entry.Symbol = ("S" + std::to_string(i)).c_str();
        entry.DataFileLoc = File(entry.Symbol.str() + ".csv").c_str();
        WriteBytes(entry.DataFileLoc.str(), "stored\n");
        m_world.SetSeries(entry.DataFileLoc.str(), series);
        document->AddEntry(entry);
    }
    // Atomic because the download's thread adds to it while the test thread reads it in the pump
    // condition.
    std::atomic<int> loads{0};
    m_world.OnLoad = [&](const LoadCall&) { ++loads; };
    m_world.OnRetrieve = [&](const FetchCall& call) {
        WriteBytes(call.Path, "downloaded\n");
        return S_OK;
    };
    m_world.OnMerge = [](const MergeCall&) { return LONG{1}; };
    ASSERT_TRUE(document->StartDownload(&m_report, CTime(kRangeStart), CTime(kRangeEnd)));
    EXPECT_TRUE(document->IsModified());
    // Four loads mean that two entries have gone through their merge, so the document is destroyed
    // in the middle of the work.
    ASSERT_TRUE(PumpUntil([&] { return loads.load() >= 4; }));
    document.reset();

    PumpUntilIdle();
    EXPECT_LT(m_world.Loads().size(), 80u) << "the download stopped";
    EXPECT_EQ(m_report.Done().size(), 1u);
    // rfind with position 0 tests the start of the name only, so the loop fails for any file that
    // begins with ".merge-".
    for (const auto& e : std::filesystem::directory_iterator(m_dir.Path()))
        EXPECT_NE(e.path().filename().string().rfind(".merge-", 0), 0u) << e.path();
}

// ---- creating the servers ------------------------------------------------------------------------

using fdidle::FailingFactory;
using fdidle::PutFactory;

TEST(DownloadServers, WithoutALoaderEveryEntryFailsAndTheDownloadEnds)
{
    QxFixedNowScope now{Day(2025, 1, 20, 12)};
    World world;
    ScopedMessageBoxRecorder boxes;
    // The controller creates its servers in its constructor, so the failing factory has to be in
    // place before it. The fakes are put back straight after, for the tests that follow.
    PutFactory(CLSID_Ingestor, new FailingFactory);
    CDownloadController controller;
    InstallFakeServers();
    EXPECT_EQ(boxes.Count(), 1u) << "the creation error";
    RecordingReport report;
    controller.SetOwnerView(report.GetSafeHwnd());
    std::vector<stSymbolEntry> entries(2);
    entries[0].Symbol = "IBM";
    entries[1].Symbol = "MSFT";
    ASSERT_TRUE(controller.Start(&report, &entries, CTime(kRangeStart), CTime(kRangeEnd)));
    ASSERT_TRUE(report.WaitDone(controller));
    EXPECT_EQ(report.Images(2), (std::vector<int>{2, 2}));
    EXPECT_TRUE(world.Fetches().empty());
    // The download counts as run, but no date text changed: both entries were unknown and stayed
    // so.
    EXPECT_EQ(report.Done()[0], std::make_pair(WPARAM{1}, LPARAM{0}));
}

TEST(DownloadServersDeathTest, WithoutTheRetrievalServerTheProgramEndsWithCode3)
{
    // In this style the child process starts the test program anew instead of carrying on from a
    // fork, which matters in a program with several threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The constructor itself ends the process. The failing factory is registered in the child
    // only, so this process keeps its fakes and nothing has to be put back.
    EXPECT_EXIT(
        {
            ScopedMessageBoxRecorder boxes;
            PutFactory(CLSID_Fetchlink, new FailingFactory);
            CDownloadController controller;
        },
        ::testing::ExitedWithCode(3), "");
}

// ---- the IQFeed client ---------------------------------------------------------------------------

constexpr const char* kGlobals = "Software\\Quarvex Tech\\Globals\\";

class DownloadIQFeed : public DownloadTest {
protected:
    void SetUp() override
    {
        DownloadTest::SetUp();
        m_argsFile = m_registry.Folder() + "/args.txt";
        // The command the client uses to start the feed program is replaced by a script, so no
        // installed program is run. It is written to the temporary registry before any test
        // connects.
        CRegKeyExt(HKEY_CURRENT_USER)
            .WriteString(
                kGlobals, "IQFeedClientCommand",
                QuoteExecLine({"/usr/bin/python3", ZEVA_SOURCE_DIR "/iqfeed/testing/iqconnect_standin.py",
                               m_argsFile.c_str()}),
                TRUE);
    }
    void TearDown() override
    {
        // The two numbers multiply to the hang guard, a tenth of its milliseconds times 10. A test
        // may have set a very short wait, so the long one is set again before the final
        // disconnect.
        m_controller.SetDisconnectWait(static_cast<int>(qxtest::kHangGuardMs / 10), 10);
        EXPECT_EQ(m_controller.DisconnectIQFeed(TRUE), 1);
        PumpUntilIdle();
    }
    // The fake IQFeed program running a normal start; the client watches IBM before it is ready.
    void StartFeed()
    {
        ASSERT_TRUE(m_server.Start());
        // The ports must be stored before ConnectIQFeed, which makes no client when none are
        // configured.
        m_server.WritePorts();
        ASSERT_TRUE(m_server.LoadScriptFile(ZEVA_SOURCE_DIR "/testdata/iqfeed/startup.script"));
        m_controller.ConnectIQFeed();
        ASSERT_TRUE(m_controller.HasIQFeedClient());
        m_controller.GetIQFeedClient()->WatchSymbol("IBM", FALSE);
        ASSERT_TRUE(m_server.WaitScriptDone());
        // The end of the script only means that the server has sent its part; the client still has
        // to handle it, so its own state is waited for as well.
        ASSERT_TRUE(PumpUntil([&] { return m_controller.GetIQFeedClient()->IsConnected() != FALSE; }));
    }

    TempRegistry m_registry;
    CFakeIQFeedServer m_server;
    std::string m_argsFile;
};

TEST_F(DownloadIQFeed, WithoutConfiguredPortsThereIsNoClient)
{
    m_controller.ConnectIQFeed();
    EXPECT_FALSE(m_controller.HasIQFeedClient());
    // Disconnecting without a client counts as done and returns 1, so callers need not ask first.
    EXPECT_EQ(m_controller.DisconnectIQFeed(TRUE), 1);
}

TEST_F(DownloadIQFeed, TheConnectedClientIsLentToTheServersWithTheProgramsMarketOffset)
{
    StartFeed();
    CIQFeedData* client = m_controller.GetIQFeedClient();
    EXPECT_EQ(client->GetMarketTimeOffset().GetTotalSeconds(), GetMarketTimeOffset().GetTotalSeconds());
    if (const char* zone = getenv("TZ"); zone && std::string(zone) == "America/Chicago") {
        // Chicago is one hour behind the market's time in New York, so the offset is 3600 seconds.
        // Other zones are only checked for agreement with the program's own offset.
        EXPECT_EQ(client->GetMarketTimeOffset().GetTotalSeconds(), 3600);
    }
    m_controller.ConnectIQFeed();
    EXPECT_EQ(m_controller.GetIQFeedClient(), client) << "one client";

    AddEntry("IBM", &kCovering);
    Download();
    ASSERT_EQ(m_world.Attached().size(), 1u);
    // The servers get the same pointer the controller holds. The client is lent and not copied,
    // and it is attached once for the download.
    EXPECT_EQ(m_world.Attached()[0], std::make_pair(CDownloadController::kProviderIQFeed, client));
    ASSERT_FALSE(m_world.Loads().empty());
    EXPECT_EQ(m_world.Loads()[0].Client, client);
}

// Holds the client's own thread at the start of its disconnect for as long as the gate is locked.
std::mutex g_disconnectGate;
// The window's earlier procedure, kept so that HoldingProc can pass each message on. It is a
// global because a window procedure is a plain function and cannot capture anything.
WNDPROC g_clientProc = nullptr;
LRESULT HoldingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The lock lasts only for this statement: it waits until the gate opens and lets go at once,
    // before the message is handled.
    if (message == UM_IQDISCONNECT) std::lock_guard wait(g_disconnectGate);
    return CallWindowProc(g_clientProc, hwnd, message, wParam, lParam);
}

TEST_F(DownloadIQFeed, ADisconnectWithoutWaitingKeepsTheClosingClientAndAWaitReleasesIt)
{
    StartFeed();
    const HWND window = m_controller.GetIQFeedClient()->GetSafeHwnd();
    ASSERT_NE(window, nullptr);
    // Locked before the new procedure is installed, so the disconnect cannot slip through.
    std::unique_lock gate(g_disconnectGate);
    // The procedure is exchanged on the window's own thread, so no message is being handled while
    // g_clientProc is still unset.
    QxRunOnWindowThread(window, [window] {
        g_clientProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtr(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&HoldingProc)));
        return LRESULT{0};
    });
    ASSERT_NE(g_clientProc, nullptr);

    // Without waiting, 1 says that the disconnect was started, not that it is over; the client
    // object stays until a later call finds it closed.
    EXPECT_EQ(m_controller.DisconnectIQFeed(FALSE), 1);
    EXPECT_TRUE(m_controller.HasIQFeedClient()) << "still closing";
    // A very short wait that must run out while the gate is held. The call then returns 0 and
    // keeps the client, so the same disconnect can be tried again.
    m_controller.SetDisconnectWait(2, 1);
    EXPECT_EQ(m_controller.DisconnectIQFeed(TRUE), 0) << "not closed in time";
    EXPECT_TRUE(m_controller.HasIQFeedClient());

    gate.unlock();
    m_controller.SetDisconnectWait(static_cast<int>(qxtest::kHangGuardMs / 10), 10);
    EXPECT_EQ(m_controller.DisconnectIQFeed(TRUE), 1);
    EXPECT_FALSE(m_controller.HasIQFeedClient());
}

// ---- through the registered servers --------------------------------------------------------------

// "Date,Open,High,Low,Close,Volume,Adj Close", one line a weekday from first to last, newest first.
std::string PriceCsv(LONGLONG first, LONGLONG last)
{
    std::string text = "Date,Open,High,Low,Close,Volume,Adj Close\n";
    int n = 0;
    for (CTime day(last); day.GetTime() >= first; day -= CTimeSpan(1, 0, 0, 0)) {
        // Day 1 is Sunday and day 7 is Saturday. Skipped days do not raise n, so prices and
        // volumes run on without a gap over a weekend.
        if (day.GetDayOfWeek() == 1 || day.GetDayOfWeek() == 7) continue;
        // The closes repeat from 100 to 112, so neighbouring bars always differ.
        const double close = 100.0 + n % 13;
        char line[160];
        std::snprintf(line, sizeof line, "%s,%.2f,%.2f,%.2f,%.2f,%d,%.2f\n",
                      day.Format("%Y-%m-%d").GetString(), close - 0.5, close + 1, close - 1, close, 1000 + n,
                      close);
        text += line;
        ++n;
    }
    return text;
}

class DownloadLive : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The fakes have to go first, since otherwise they would answer for the class ids. The
        // modules are then registered in the temporary registry, which the fixture's member has
        // already set up.
        RemoveFakeServers();
        for (const char* module : {"Fetchlink.so", "Ingestor.so"}) {
            const comtest::RunResult r =
                comtest::Registrar({"/s", std::string(ZEVA_BINARY_DIR "/lib/zeva/") + module});
            ASSERT_EQ(r.exitCode, 0) << r.output;
        }
        // A proxy from the environment could take the requests away from the server on 127.0.0.1.
        for (const char* v : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            unsetenv(v);
        const DWORD online = 0;
        ASSERT_EQ(RegSetKeyValue(HKEY_CURRENT_USER, QX_GLOBALS_KEY, QX_OFFLINE_MODE_VALUE, REG_DWORD, &online,
                                 sizeof online),
                  ERROR_SUCCESS);
        for (eServiceHost host : {HOST_PORTAL, HOST_PORTAL_CHART}) {
            const std::string origin = m_server.Origin();
            ASSERT_EQ(RegSetKeyValue(HKEY_CURRENT_USER, QX_SERVICE_HOSTS_KEY, GetServiceHostName(host),
                                     REG_SZ, origin.c_str(), static_cast<DWORD>(origin.size() + 1)),
                      ERROR_SUCCESS);
        }
    }
    // Puts the fakes back for the tests that run later in the same program.
    void TearDown() override { InstallFakeServers(); }

    TempRegistry m_registry;
    // Thursday 16 January 2025, 20:00.
    QxFixedNowScope m_now{Day(2025, 1, 16, 20)};
    qxtest::LoopbackHttpServer m_server;
    comtest::TempDir m_dir;
};

TEST_F(DownloadLive, OneEntryOfTwoIsMergedUpToDateAndReloadsWithItsNewLastBar)
{
    const std::string current = m_dir.File("MSFT.csv");
    const std::string old = m_dir.File("IBM.csv");
    // With the range ending on 14 January, this file reaches a day past it and needs nothing. The
    // other one stops at 8 January and has to be brought up to date.
    WriteBytes(current, PriceCsv(Day(2023, 12, 1), Day(2025, 1, 15)));
    WriteBytes(old, PriceCsv(Day(2023, 12, 1), Day(2025, 1, 8)));
    const std::string currentBytes = ReadBytes(current);
    // Matching by prefix leaves the date parameters after the symbol open, so the test does not
    // depend on the exact range requested.
    m_server.AnswerPrefix("/table.csv?s=ibm&", qxtest::Ok(PriceCsv(Day(2024, 11, 1), Day(2025, 1, 14))));
    // The quote of the newest bar's day is two days old: that bar is final and stays.
    m_server.Answer(
        "/d/quotes.csv?s=IBM&f=sl1d1t1c1ohgv&e=.csv",
        qxtest::Ok("\"IBM\",123.45,\"1/14/2025\",\"4:00pm\",+1.20,122.00,124.00,121.00,4000000\r\n"));
    ScopedMessageBoxRecorder boxes;

    CFetchdeskDoc document;
    RecordingReport report;
    document.GetController().SetOwnerView(report.GetSafeHwnd());
    for (const auto& [symbol, path] : {std::pair{"MSFT", current}, std::pair{"IBM", old}}) {
        stSymbolEntry entry;
        entry.Symbol = symbol;
        entry.DataFileLoc = path.c_str();
        document.AddEntry(entry);
    }
    ASSERT_TRUE(
        document.StartDownload(&report, CTime(Day(2024, 1, 10)), CTime(Day(2025, 1, 14, 23, 59, 59))));
    ASSERT_TRUE(report.WaitDone(document.GetController()));

    EXPECT_EQ(document.GetEntry(0)->LastUpdated.GetTime(), Day(2025, 1, 15));
    EXPECT_EQ(ReadBytes(current), currentBytes) << "the current file is not touched";
    EXPECT_EQ(document.GetEntry(1)->LastUpdated.GetTime(), Day(2025, 1, 14));
    EXPECT_NE(ReadBytes(old).find("2025-01-14"), std::string::npos);
    // The downloaded bars begin on 1 November 2024, so a line from December 2023 can only come
    // from the old file.
    EXPECT_NE(ReadBytes(old).find("2023-12-01"), std::string::npos) << "merged, not replaced";
    // The first file lies past the range end and shows 1; the merged one ends on the range's last
    // day and shows 0.
    EXPECT_EQ(report.Images(2), (std::vector<int>{1, 0}));
    EXPECT_EQ(boxes.Count(), 0u);
    for (const auto& e : std::filesystem::directory_iterator(m_dir.Path()))
        EXPECT_TRUE(e.path() == current || e.path() == old) << e.path();
}

} // namespace
