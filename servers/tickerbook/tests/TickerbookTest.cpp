/*
 * Drives the Tickerbook COM object through its interface, and through its implementation object
 * where a value has no getter in use here. A typical test calls Create, writes a price file with
 * PriceFile and hands it to Load, which sets the path and window length before loading. The
 * outcome is then read from three places: the returned code, the getters, and the messages that
 * the recording main view received. The recording network data set shows what the object told its
 * data set, and in which order. Messages arrive through a queue, so they are read only after
 * pumping or waiting.
 */
#include "servers/tickerbook/Tickerbook.h"

#include <gtest/gtest.h>

#include <climits>
#include <thread>

#include "foundation/time/MarketCalendar.h"
#include "platform/core/Clock.h"

#include "servers/tickerbook/tests/TickerbookTestSupport.h"

using namespace tbtest;

namespace {

class Tickerbook : public TickerbookFixture {};

// The genetic optimiser's side of a load: its lock and the reset of its genomes' sets.
class FakeGeneticNN : public enginestubs::StubGeneticNN<CComObjectBase<IGeneticNN>> {
public:
    // Both calls go into one list, so a test can compare their order relative to each other and
    // not just their number.
    STDMETHODIMP ResetGenomesNNSets() override
    {
        calls.push_back("reset");
        return S_OK;
    }
    STDMETHODIMP put_Lock(LONG v) override
    {
        calls.push_back("lock " + std::to_string(v));
        return S_OK;
    }
    std::vector<std::string> calls;
};

} // namespace

TEST_F(Tickerbook, NewObjectDefaultsAndItsNetworkDataSet)
{
    ITickerbook* book = Create();
    ASSERT_NE(book, nullptr);
    // The getters share one signature, so pointers to them can sit in a table and be run through
    // GetInt.
    const struct {
        HRESULT (ITickerbook::*get)(int*);
        int expected;
    } ints[] = {{&ITickerbook::get_Entries, 0},         {&ITickerbook::get_RequestedEntries, 750},
                {&ITickerbook::get_ScalingMethod, 5},   {&ITickerbook::get_IntradayInterval, 5},
                {&ITickerbook::get_QuoteInterval, 300}, {&ITickerbook::get_OriginalEntries, 0}};
    for (const auto& c : ints)
        EXPECT_EQ(GetInt(c.get), c.expected);
    double score = 0, version = 0;
    book->get_ChaosScore(&score);
    // Both scores start at -2 and not at 0, so code that reads them must not take zero for the
    // initial state.
    EXPECT_EQ(score, -2.0);
    book->get_ExtrapolationScore(&score);
    EXPECT_EQ(score, -2.0);
    book->get_Version(&version);
    // The comparison is exact: a version that had passed through a float on its way would no
    // longer equal the double 3.63.
    EXPECT_EQ(version, 3.63);
    EXPECT_EQ(book->CleanUp(), E_NOTIMPL);
    LONG adj = 0;
    book->get_UseAdjClose(&adj);
    EXPECT_EQ(adj, 1);

    // Create took this pointer from the newest FakeSynaptorData, so it is non-null only if
    // creating the book also created its data set.
    ASSERT_NE(m_synaptorData, nullptr);
    EXPECT_EQ(m_synaptorData->dataType, DATA_TYPE_FLOAT);
    // Addresses are compared, not contents: the data set must work on the book's own sets, so that
    // a later selection is seen by both.
    EXPECT_EQ(m_synaptorData->inputSet, &Imp().InputSet);
    EXPECT_EQ(m_synaptorData->outputSet, &Imp().OutputSet);
    TNNSet<float>* set = nullptr;
    // Here 1 asks for the input set and 0 for the output set. The data set's put_IndicatorSet
    // numbers them the other way round, with 0 for input.
    book->GetIndicatorSet(1, &set);
    EXPECT_EQ(set, &Imp().InputSet);

    // The signed 16-bit type round-trips; the quote interval is widened with its sign.
    book->put_SecurityType(-3);
    SHORT type = 0;
    book->get_SecurityType(&type);
    EXPECT_EQ(type, -3);
    book->put_QuoteInterval(-1);
    // Widened without its sign, a 16-bit -1 would arrive as 65535.
    EXPECT_EQ(Imp().QuoteInterval, -1);
}

TEST_F(Tickerbook, QuoteIntervalComesFromTheSettings)
{
    // The setting has to exist before Create, because the new object is expected to hold it at
    // once. Without it the interval is the 300 checked among the defaults.
    CRegistrySection("Software\\Quarvex Tech\\").WriteSettingDWORD("Settings", "YahooQuoteInterval", 90);
    Create();
    EXPECT_EQ(GetInt(&ITickerbook::get_QuoteInterval), 90);
}

TEST_F(Tickerbook, ContainerSlotsTakeOneReferenceOnlyWhenTheyChange)
{
    ITickerbook* book = Create();
    CCOMContainer c;
    EXPECT_EQ(book->GetNNDataPtr(nullptr), S_FALSE);
    EXPECT_EQ(book->get_DataPtr(nullptr), S_FALSE);
    ASSERT_EQ(book->GetNNDataPtr(&c), S_OK);
    EXPECT_EQ(c.m_pSynaptorData, static_cast<ISynaptorData*>(m_synaptorData));
    // The count is taken after the first fill, so it already includes the container's reference.
    // The second fill finds the same pointer in the slot and must leave the count alone; one more
    // reference per call would keep the data set alive for ever.
    const ULONG refs = m_synaptorData->RefCount();
    ASSERT_EQ(book->GetNNDataPtr(&c), S_OK);
    EXPECT_EQ(m_synaptorData->RefCount(), refs);
    ASSERT_EQ(book->get_DataPtr(&c), S_OK);
    EXPECT_EQ(c.m_pData, Imp().COMContainer.m_pData);
}

TEST_F(Tickerbook, ACreationThatFailsLeavesNoObject)
{
    // A data-set factory that fails: with none at all, the installed network server would serve it.
    RevokeInprocFactory(CLSID_SynaptorData);
    Register(CLSID_SynaptorData, new CComClassFactory(
                                     [](CComServerModule*, IUnknown*, REFIID, void** out) -> HRESULT {
                                         *out = nullptr;
                                         return E_FAIL;
                                     },
                                     nullptr));
    // Taken before the attempt, so that a half-built object which still held the module would show
    // up as a higher count afterwards.
    const LONG before = GetTickerbookModule().GetLockCount();
    ITickerbook* book = nullptr;
    const HRESULT hr = CoCreateInstance(CLSID_Tickerbook, nullptr, CLSCTX_ALL, IID_ITickerbook,
                                        reinterpret_cast<void**>(&book));
    EXPECT_TRUE(FAILED(hr));
    EXPECT_EQ(book, nullptr);
    EXPECT_EQ(GetTickerbookModule().GetLockCount(), before);
}

TEST_F(Tickerbook, WindowRuleAndResultCodes)
{
    // The window is the smaller of the requested count and the series length less 225, and it
    // needs at least 450 bars. So 1000 bars with 900 requested give 775, 974 with 750 give 749,
    // and 675 with 450 just pass. 674 bars leave 449 and are refused, as is a request for 400
    // however long the series is.
    const struct {
        int original, requested;
        int code, entries;
    } cases[] = {
        {1000, 750, TICKERBOOK_LOADED, 750},
        {1000, 900, TICKERBOOK_LOADED, 775},
        {976, 750, TICKERBOOK_LOADED, 750},
        {975, 750, TICKERBOOK_LOADED, 750},
        {974, 750, TICKERBOOK_LOADED, 749},
        {675, 450, TICKERBOOK_LOADED, 450},
        {2000, 400, TICKERBOOK_TOO_FEW_ENTRIES, 0},
        {674, 750, TICKERBOOK_TOO_FEW_ENTRIES, 0},
        // A requested count from a damaged file: the difference to the series does not wrap.
        {1000, INT_MIN, TICKERBOOK_TOO_FEW_ENTRIES, 0},
        {1000, -1, TICKERBOOK_TOO_FEW_ENTRIES, 0},
    };
    ITickerbook* book = Create();
    for (const auto& c : cases) {
        // Neighbouring rows differ in the path or in the requested count. Repeating a pair that
        // has just been loaded would answer TICKERBOOK_UNCHANGED instead of running the rule
        // again.
        const std::string path = PriceFile("S" + std::to_string(c.original) + ".csv", c.original);
        // Emptied for each row, so that the check for exactly one message below counts this load
        // alone.
        m_view.Clear();
        EXPECT_EQ(Load(path, c.requested), c.code) << c.original << "/" << c.requested;
        EXPECT_EQ(GetInt(&ITickerbook::get_Entries), c.entries) << c.original << "/" << c.requested;
        if (c.code == TICKERBOOK_LOADED) {
            // The window is the newest part of the series, so its offset is the number of older
            // bars in front of it: 1000 - 775 = 225 in the second row.
            EXPECT_EQ(GetInt(&ITickerbook::get_OriginalDataOffset), c.original - c.entries);
            EXPECT_EQ(m_synaptorData->trainingEntries, c.entries);
            // The fake reads the entry count back from the book during InitializeData, so the
            // window must already be set when that call is made.
            EXPECT_EQ(m_synaptorData->entriesSeen, c.entries) << "the data set is built from this object";
        } else {
            EXPECT_EQ(GetInt(&ITickerbook::get_OriginalEntries), 0);
        }
        const auto loaded = Loaded();
        ASSERT_EQ(loaded.size(), 1u);
        EXPECT_EQ(loaded[0].wParam, static_cast<WPARAM>(c.code));
        // Only a refusal for too few entries carries 1 in lParam; a load carries 0.
        EXPECT_EQ(loaded[0].lParam, c.code == TICKERBOOK_TOO_FEW_ENTRIES ? 1 : 0);
    }
    // The data set is locked for every file load and released after it.
    for (size_t i = 0; i < m_synaptorData->locks.size(); i += 2) {
        EXPECT_EQ(m_synaptorData->locks[i], 1);
        EXPECT_EQ(m_synaptorData->locks[i + 1], 0);
    }
    // The pointer reflects the last row, so that row has to stay a refused one for this check to
    // hold.
    void* close = nullptr;
    book->get_InputClosePtr(&close);
    EXPECT_EQ(close, nullptr) << "a refused series leaves no window";
}

TEST_F(Tickerbook, MissingUnchangedAndBusy)
{
    ITickerbook* book = Create();
    EXPECT_EQ(Load(m_dataDir.File("none.csv")), TICKERBOOK_NO_FILE);
    const std::string path = PriceFile("A.csv", 1000);
    EXPECT_EQ(Load(path), TICKERBOOK_LOADED);
    void* before = nullptr;
    book->get_InputClosePtr(&before);
    EXPECT_EQ(Load(path), TICKERBOOK_UNCHANGED);
    void* after = nullptr;
    book->get_InputClosePtr(&after);
    EXPECT_EQ(after, before) << "an unchanged file is not reloaded";
    EXPECT_EQ(GetInt(&ITickerbook::get_Entries), 750);

    // Another window length is a new load; a busy main program refuses it and keeps the data.
    m_busy = true;
    // The requested count must differ from the 750 already loaded, or the unchanged answer would
    // come before the main view is asked whether it is busy.
    EXPECT_EQ(Load(path, 800), TICKERBOOK_BUSY);
    m_busy = false;
    const auto loaded = Loaded();
    std::vector<WPARAM> codes;
    for (const auto& m : loaded)
        codes.push_back(m.wParam);
    // Every outcome here posts its code, including those that load nothing: no file, loaded,
    // unchanged, busy, in the order of the calls.
    EXPECT_EQ(codes, (std::vector<WPARAM>{8, 1, 2, 3}));
}

TEST_F(Tickerbook, ALoadInsideALoadAnswersFourAndAnotherThreadWaits)
{
    ITickerbook* book = Create();
    const std::string path = PriceFile("B.csv", 1000);
    book->put_DataFileLoc(CComBSTR(path.c_str()));
    int inner = -1;
    std::atomic<int> other{-1};
    std::thread second;
    // The hook runs while the outer load is waiting for the main view's answer, which puts the
    // inner call inside a load on purpose. The view drops the hook before running it, so it fires
    // once. Its captured locals stay valid because the outer call returns before they go.
    m_onReloadQuery = [&] {
        book->LoadData(DATA_TYPE_FLOAT, nullptr, &inner);
        second = std::thread([&] {
            // COM is set up per thread, so the second thread needs a scope of its own.
            comtest::ComScope com;
            int code = -1;
            book->LoadData(DATA_TYPE_FLOAT, nullptr, &code);
            other = code;
        });
    };
    int outer = -1;
    book->LoadData(DATA_TYPE_FLOAT, nullptr, &outer);
    // Joined only after the outer load has returned. Joining inside the hook would hang, since the
    // second thread waits for a load that cannot finish until the hook returns.
    second.join();
    EXPECT_EQ(outer, TICKERBOOK_LOADED);
    EXPECT_EQ(inner, TICKERBOOK_ALREADY_LOADING);
    // By the time the second thread gets its turn, the same path and window length are loaded, so
    // it finds nothing to do.
    EXPECT_EQ(other.load(), TICKERBOOK_UNCHANGED);
    std::vector<WPARAM> codes;
    for (const auto& m : Loaded())
        codes.push_back(m.wParam);
    EXPECT_EQ(codes, (std::vector<WPARAM>{1, 2})) << "the re-entered load posts nothing";
}

TEST_F(Tickerbook, TooFewEntriesNamesTheNextBarsDateOrTodayOnceItHasPassed)
{
    Create();
    // A computer in the market's zone.
    const int offset = static_cast<int>(GetMarketTimeOffset().GetTotalSeconds());
    SetMarketTimeOffset(0);
    // 674 bars ending on Friday 3 January 2020: one more is needed, one bar after the last. A
    // single bar of 2006 needs years of bars that have long been there to download.
    const struct {
        const char* name;
        int bars;
        // The advised day is the later of the projected bar date and the current time. One bar
        // after Friday 3 January is Monday 6 January, still ahead of Friday evening. The 674
        // weekdays missing after December 2006 would have ended in 2009, so the second case
        // advises the fixed current time.
        CTime last, now, advised;
    } cases[] = {
        {"one bar short", 674, CTime(2020, 1, 3, 0, 0, 0), CTime(2020, 1, 3, 18, 0, 0),
         CTime(2020, 1, 6, 0, 0, 0)},
        {"one old bar", 1, CTime(2006, 12, 12, 0, 0, 0), CTime(2026, 12, 29, 9, 30, 0),
         CTime(2026, 12, 29, 9, 30, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The clock stays fixed until the end of the loop body, which covers both the load and the
        // wait for its message.
        QxFixedNowScope clock(c.now.GetTime());
        const size_t before = Shown().size();
        EXPECT_EQ(Load(PriceFile(std::string(c.name) + ".csv", c.bars, c.last)), TICKERBOOK_TOO_FEW_ENTRIES);
        ASSERT_TRUE(CRecordingWnd::WaitFor([&] { return Shown().size() == before + 1; }));
        // The date is formatted with the same %x as the expected message needs, so the comparison
        // does not depend on the locale's date layout.
        const std::string expected =
            "Insufficient entries to create an accurate Prediction System.\r\nMinimum 675 total entries "
            "required. Counted only " +
            std::to_string(c.bars) + " entries.\r\n" + std::to_string(675 - c.bars) +
            " more entries are required before training can start.\r\nTry downloading data after " +
            std::string(c.advised.Format("%x").GetString()) +
            " to acquire the minimum entries.\r\nReleasing data until minimum is reached to prevent "
            "inaccuracies.";
        EXPECT_EQ(Shown()[before], expected);
    }
    SetMarketTimeOffset(offset);
}

TEST_F(Tickerbook, ASeriesWithoutVolumeRepairsTheIndicatorSets)
{
    ITickerbook* book = Create();
    TNNSet<float>* input = nullptr;
    book->GetIndicatorSet(1, &input);
    // Seven are selected. Without volume 114 and 55 have to go and 115 is added, which gives the
    // six counted at the end.
    for (int n : {13, 55, 110, 111, 112, 113, 114})
        input->Select(n, TRUE);
    EXPECT_EQ(Load(PriceFile("NoVolume.csv", 1000, CTime(2020, 1, 3, 0, 0, 0), false)), TICKERBOOK_LOADED);
    EXPECT_FALSE(input->IsSelected(114));
    EXPECT_FALSE(input->IsSelected(55)) << "money flow needs volume";
    EXPECT_TRUE(input->IsSelected(13));
    EXPECT_TRUE(input->IsSelected(115)) << "the close brings its second input set";
    TNNSet<float>* output = nullptr;
    book->GetIndicatorSet(0, &output);
    // The output set was left untouched by the test, so a match over 110 to 114 shows that the
    // load brought it in line with the repaired input set, including the dropped 114.
    for (int n = 110; n <= 114; ++n)
        EXPECT_EQ(output->IsSelected(n), input->IsSelected(n)) << n;
    ASSERT_TRUE(CRecordingWnd::WaitFor([&] { return Shown().size() == 1; }));
    EXPECT_EQ(Shown()[0], "Indicators were improperly selected\nand had to be modifed to assure\n"
                          "program stability.  Save file to\nstop this message from coming back.");
    EXPECT_EQ(Posted(UM_SETMODIFIED).size(), 1u);
    int inputs = 0;
    book->get_IndicatorSetCount(1, &inputs);
    EXPECT_EQ(inputs, 6); // 13, 110, 111, 112, 113, 115
}

TEST_F(Tickerbook, IndicatorSetCounts)
{
    ITickerbook* book = Create();
    TNNSet<float>* input = nullptr;
    TNNSet<float>* output = nullptr;
    book->GetIndicatorSet(1, &input);
    book->GetIndicatorSet(0, &output);
    input->Select(113, TRUE);
    int n = 0;
    book->get_IndicatorSetCount(1, &n);
    // One selection counts as two, because 115 has joined 113 by the time the count is returned.
    EXPECT_EQ(n, 2);
    EXPECT_TRUE(input->IsSelected(115));
    output->Select(113, TRUE);
    output->Select(114, TRUE);
    output->Select(55, TRUE);
    book->get_IndicatorSetCount(0, &n);
    // Three selections were made and two are counted, so the count of an output set is not simply
    // the number of Select calls. InputCount must agree with what the getter returned.
    EXPECT_EQ(n, 2);
    EXPECT_EQ(output->InputCount, 2);
}

TEST_F(Tickerbook, ClearKeepsScoresAndSetsAndDeleteDataKeepsTexts)
{
    ITickerbook* book = Create();
    EXPECT_EQ(Load(PriceFile("D.csv", 1000)), TICKERBOOK_LOADED);
    book->put_Notes(CComBSTR("watch"));
    Imp().ExtrapolationScore = 0.5;
    Imp().InputSet.Select(13, TRUE);
    book->DeleteData();
    EXPECT_EQ(GetInt(&ITickerbook::get_Entries), 0);
    // Starts non-null so that the check below proves the getter wrote null, and did not merely
    // leave the variable alone.
    void* close = reinterpret_cast<void*>(1);
    book->get_OriginalClosePtr(&close);
    EXPECT_EQ(close, nullptr);
    BSTR notes = nullptr;
    book->get_Notes(&notes);
    EXPECT_STREQ(notes, "watch");
    SysFreeString(notes);
    // Clear goes further than DeleteData and empties the texts as well, yet the score and the
    // selection set above must survive both calls.
    book->Clear();
    book->get_Notes(&notes);
    EXPECT_STREQ(notes, "");
    SysFreeString(notes);
    EXPECT_EQ(Imp().ExtrapolationScore.load(), 0.5);
    EXPECT_TRUE(Imp().InputSet.IsSelected(13));
}

TEST_F(Tickerbook, SetToCopiesAnotherSecurity)
{
    ITickerbook* book = Create();
    EXPECT_EQ(Load(PriceFile("E.csv", 1000)), TICKERBOOK_LOADED);
    book->put_StockSymbol(CComBSTR("IBM"));
    book->put_Sector(4);
    Imp().InputSet.Select(13, TRUE);
    // Created by hand, because Create would put the new object into m_book and release the source
    // of the copy.
    ITickerbook* copy = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_Tickerbook, nullptr, CLSCTX_ALL, IID_ITickerbook,
                               reinterpret_cast<void**>(&copy)),
              S_OK);
    // The newest data set now belongs to the copy, while m_synaptorData still points at the one of
    // the source.
    FakeSynaptorData* copySet = FakeSynaptorData::Last();
    CCOMContainer empty, other;
    EXPECT_EQ(copy->SetTo(&empty), S_FALSE);
    EXPECT_EQ(copy->SetTo(nullptr), S_FALSE);
    // The container's slot gets a reference of its own, apart from the one m_book holds.
    book->AddRef();
    other.m_pTickerbook = book;
    EXPECT_EQ(copy->SetTo(&other), S_OK);
    int entries = 0, sector = 0;
    copy->get_Entries(&entries);
    copy->get_Sector(&sector);
    EXPECT_EQ(entries, 750);
    EXPECT_EQ(sector, 4);
    BSTR symbol = nullptr;
    copy->get_StockSymbol(&symbol);
    EXPECT_STREQ(symbol, "IBM");
    SysFreeString(symbol);
    void* base = nullptr;
    // Imp() reaches only the object in m_book, so the copy's implementation is fetched directly.
    copy->GetBaseClassPtr(&base);
    auto* imp = static_cast<TTickerbookImp*>(base);
    EXPECT_TRUE(imp->InputSet.IsSelected(13));
    // The full series has to come across too, not just the window that the entry count describes.
    EXPECT_NE(imp->OriginalClosePtr, nullptr);
    EXPECT_EQ(copySet->copies, 1);
    EXPECT_EQ(copySet->initializations, 1);
    // No fixture member owns the copy, so its creation reference is given back here.
    copy->Release();
}

TEST_F(Tickerbook, LastDateAndUpToDate)
{
    ITickerbook* book = Create();
    LONGLONG last = -1;
    book->get_LastDate(&last);
    EXPECT_EQ(last, 0);
    EXPECT_EQ(Load(PriceFile("F.csv", 1000, CTime(2020, 1, 3, 0, 0, 0))), TICKERBOOK_LOADED);
    book->get_LastDate(&last);
    EXPECT_EQ(CTime(last).Format("%Y-%m-%d"), "2020-01-03");
    LONG upToDate = 1;
    book->get_IsUpToDate(&upToDate);
    // The clock is not fixed in this test; any present date is far enough past January 2020. The
    // variable starts at 1, so the 0 must come from the getter.
    EXPECT_EQ(upToDate, 0) << "a series that ended in 2020 is behind";
}

TEST_F(Tickerbook, AnOptimiserInTheCallersContainerIsLockedForTheFileLoad)
{
    ITickerbook* book = Create();
    auto* optimiser = new FakeGeneticNN();
    CCOMContainer container;
    optimiser->AddRef();
    container.m_pGeneticNN = optimiser;
    // 1000 bars load, while 600 fall short of the 675 a series needs.
    const std::string good = PriceFile("G.csv", 1000), short_ = PriceFile("H.csv", 600);
    const struct {
        const std::string* path;
        int code;
        std::vector<std::string> calls;
    } cases[] = {
        {&good, TICKERBOOK_LOADED, {"lock 1", "lock 0", "reset"}},
        {&short_, TICKERBOOK_TOO_FEW_ENTRIES, {"lock 1", "lock 0"}},
    };
    for (const auto& c : cases) {
        optimiser->calls.clear();
        book->put_DataFileLoc(CComBSTR(c.path->c_str()));
        int code = -1;
        // Called directly because the Load helper passes no container, and the optimiser is found
        // only through it.
        book->LoadData(DATA_TYPE_FLOAT, &container, &code);
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(optimiser->calls, c.calls);
    }
}
