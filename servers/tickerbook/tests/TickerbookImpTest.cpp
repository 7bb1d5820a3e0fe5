/*
 * Exercises the Tickerbook object through its COM interface and, by way of Imp(), through the
 * fields behind it. One group of tests builds the stored section byte by byte or patches a stored
 * one, loads it into a fresh object and checks the fields, and often the bytes it stores again.
 * The others load price series and compare the window, statistics and scores with values worked
 * out in the test. Create puts a new object behind m_book and Imp(), so pointers taken earlier
 * belong to the object before it. Work done on other threads is awaited through the message it
 * posts to the main view before its results are read.
 */
#include "servers/tickerbook/TickerbookImp.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/files/tests/ArchiveBytes.h"
#include "servers/tickerbook/TickerbookStats.h"
#include "servers/tickerbook/tests/TickerbookTestSupport.h"

using namespace tbtest;

namespace {

// The byte helpers append to the same vector, so the order of the calls is the order of the bytes
// in the section.
class TickerbookImp : public TickerbookFixture {
protected:
    // The shared S&P 500 history, copied into the data folder; empty when it is missing.
    std::string CopySharedSP500()
    {
        const std::string shared = ZEVA_TESTDATA "/prices/SP500.csv";
        // An empty result lets the caller fail on its own assertion instead of on an exception
        // from copy_file.
        if (!std::filesystem::exists(shared)) return std::string();
        const std::string path = m_dataDir.File("SP500.csv");
        // Without options copy_file throws when the target exists, so this can run only once per
        // data folder.
        std::filesystem::copy_file(shared, path);
        return path;
    }
    // Appends v as four bytes, low byte first: 750 is 0x2EE and becomes EE 02 00 00. The cast to
    // unsigned makes the shift of a negative value well defined.
    static void Int(std::vector<BYTE>& b, int v)
    {
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<BYTE>(static_cast<unsigned>(v) >> (8 * i)));
    }
    // Writes the short form of an archived CString, one length byte and then the characters with
    // no terminator. It holds for texts under 255 bytes, since a length byte of 255 announces a
    // longer form.
    static void Text(std::vector<BYTE>& b, const std::string& s)
    {
        b.push_back(static_cast<BYTE>(s.size()));
        b.insert(b.end(), s.begin(), s.end());
    }
    // A default indicator set's record: version 2, empty mask, 30, 50, 30, 20, 1, 0, 1.
    static void DefaultSet(std::vector<BYTE>& b)
    {
        for (int v : {2, 0, 0, 0, 0, 30, 50, 30, 20, 1, 0, 1})
            Int(b, v);
    }
    std::vector<BYTE> Store()
    {
        // The assertion returns from the lambda only, so after a failure the caller still goes on
        // with whatever bytes were written.
        return StoredBytes([&](CArchive& ar) { ASSERT_EQ(m_book->Serialize(&ar), S_OK); });
    }
    void LoadSection(const std::vector<BYTE>& bytes)
    {
        LoadingArchive ar(bytes);
        m_book->Serialize(&*ar);
        // Nothing may be left over: a layout longer than what Serialize reads shows up here even
        // when the fields look right.
        EXPECT_EQ(ar.Remaining(), 0u);
    }
};

} // namespace

TEST_F(TickerbookImp, SectionBytes)
{
    ITickerbook* book = Create();
    book->put_DataFileLoc(CComBSTR("/d/IBM.csv"));
    book->put_StockSymbol(CComBSTR("ibm"));
    book->put_SecuritysName(CComBSTR("Intl"));
    book->put_Notes(CComBSTR("n"));
    book->put_Industry(7);
    book->put_Sector(3);
    book->put_SecurityType(2);
    // The file status is filled in by hand because no file is loaded, and 9 is a time that is easy
    // to find in the bytes.
    Imp().LoadedFileStatus.m_mtime = CTime(9);
    Imp().LoadedFileStatus.m_strFullName = "/d/IBM.csv";
    std::strcpy(Imp().LoadedFileStatus.m_szFullName, "/d/IBM.csv");

    std::vector<BYTE> expected;
    DefaultSet(expected);
    DefaultSet(expected);
    Int(expected, 2);
    // The symbol was put as "ibm" and is expected in upper case.
    for (const char* text : {"/d/IBM.csv", "IBM", "Intl", "n", "5,4,3,2,1,0"})
        Text(expected, text);
    // The 7, 2 and 3 are the industry, security type and sector put above.
    for (int v : {14, 750, 5, 7, 0, 2, 3, 0, 5, 1})
        Int(expected, v);
    expected.insert(expected.end(), 24 + 20, 0);
    // This record takes 297 bytes: 4 for this number, 8 zeros, 8 for the modification time (the 9
    // and seven zeros), 17 more zeros and a name field of 260.
    Int(expected, 1); // the file-status record
    expected.insert(expected.end(), 8, 0);
    expected.push_back(9);
    expected.insert(expected.end(), 7 + 8 + 8 + 1, 0);
    const std::string name = "/d/IBM.csv";
    expected.insert(expected.end(), name.begin(), name.end());
    // The name field has a fixed width, so the 10 characters of the path are followed by 250
    // zeros.
    expected.insert(expected.end(), 260 - name.size(), 0);

    const std::vector<BYTE> bytes = Store();
    // The sum is 515. The five texts count one length byte each, so the 10 characters of the path
    // take 11.
    EXPECT_EQ(bytes.size(), 48u + 48 + 4 + (11 + 4 + 5 + 2 + 12) + 40 + 24 + 20 + 297);
    EXPECT_EQ(bytes, expected);

    // Read back into a fresh object: the description, the symbol upper case, the file status.
    Create();
    LoadSection(bytes);
    BSTR text = nullptr;
    m_book->get_StockSymbol(&text);
    EXPECT_STREQ(text, "IBM");
    SysFreeString(text);
    EXPECT_EQ(GetInt(&ITickerbook::get_Industry), 7);
    EXPECT_EQ(Imp().SecurityType, 2);
    EXPECT_EQ(Imp().LoadedFileStatus.m_mtime.GetTime(), 9);
    EXPECT_EQ(Imp().SectionVersion, 2);
    // -2.0 stands for a score that has not been computed; a loaded section does not bring one with
    // it.
    EXPECT_EQ(Imp().ChaosScore.load(), -2.0);
}

TEST_F(TickerbookImp, TextsOfASectionEndAtANul)
{
    // A symbol holding a NUL made a data-file name cut at it while the whole symbol was stored,
    // so the section did not store the same bytes twice.
    std::vector<BYTE> bytes;
    DefaultSet(bytes);
    DefaultSet(bytes);
    // A version 1 section has no file-status record, so these bytes end after the 44 zeros below.
    Int(bytes, 1);
    // The explicit lengths 5 and 3 keep the NUL and what follows it; built from the literal alone,
    // the strings would end at the NUL.
    for (const std::string& text : {std::string(), std::string("AB\0CD", 5), std::string("N\0x", 3),
                                   std::string(), std::string("5,4,3,2,1,0")})
        Text(bytes, text);
    for (int v : {14, 750, 0, 7, 0, 2, 3, 0, 5, 1})
        Int(bytes, v);
    bytes.insert(bytes.end(), 24 + 20, 0);
    Create();
    LoadSection(bytes);
    EXPECT_EQ(Imp().StockSymbol.GetLength(), 2);
    EXPECT_STREQ(Imp().StockSymbol, "AB");
    EXPECT_EQ(Imp().SecuritysName.GetLength(), 1);
    // The stored path is empty, so the location is derived from the symbol and would carry its NUL
    // along.
    EXPECT_EQ(Imp().DataFileLoc.Find('\0'), -1);
    const std::vector<BYTE> once = Store();
    Create();
    LoadSection(once);
    // The first store already writes the shortened texts as version 2, and loading and storing
    // that must give the same bytes.
    EXPECT_EQ(Store(), once);
}

// A data file known only from the file-status record, named in the Windows form, is the same file
// when the section is stored and when it is read back.
TEST_F(TickerbookImp, ADataFileTakenFromTheFileStatusIsNormalisedAsAStoredOneIs)
{
    Create();
    Imp().LoadedFileStatus.m_strFullName = "\\d\\IBM.csv";
    std::strcpy(Imp().LoadedFileStatus.m_szFullName, "\\d\\IBM.csv");
    const std::vector<BYTE> bytes = Store();
    // Storing itself fills in the live object's DataFileLoc from the status record, with the
    // slashes turned.
    EXPECT_STREQ(Imp().DataFileLoc, "/d/IBM.csv");
    Create();
    LoadSection(bytes);
    EXPECT_STREQ(Imp().DataFileLoc, "/d/IBM.csv");
    EXPECT_EQ(Store(), bytes);
}

TEST_F(TickerbookImp, StoredScalingMethodAndSwitchOnLoad)
{
    ITickerbook* book = Create();
    book->put_DataFileLoc(CComBSTR("/d/IBM.csv"));
    // 3 differs from the 5 expected after loading, so the check can tell a stored method from the
    // one the object sets itself.
    book->put_ScalingMethod(3);
    Imp().InputSet.SmoothingType = 4;
    Imp().InputSet.SmoothingPeriod = 21;
    std::vector<BYTE> bytes = Store();
    Create();
    LoadSection(bytes);
    EXPECT_EQ(GetInt(&ITickerbook::get_ScalingMethod), 5) << "the stored method is not used";
    EXPECT_EQ(m_synaptorData->scalingMethod, 5);
    EXPECT_EQ(Imp().InputSet.SmoothingType, 4);
    EXPECT_EQ(Imp().InputSet.SmoothingPeriod, 21);

    // The section's own copy of the switch wins over the set record's.
    const size_t switchAt = 48 + 48 + 4 + (11 + 1 + 1 + 1 + 12) + 9 * 4;
    // The offset is 100 for the sets and version, 26 for the texts and 36 for nine ints, so 162,
    // the low byte of the tenth int. The set record near the start still says 4, which shows which
    // copy is used.
    bytes[switchAt] = 6;
    Create();
    LoadSection(bytes);
    EXPECT_EQ(Imp().InputSet.SmoothingType, 6);
}

TEST_F(TickerbookImp, SectionVersionsOneAndThree)
{
    ITickerbook* book = Create();
    book->put_DataFileLoc(CComBSTR("/d/IBM.csv"));
    Imp().LoadedFileStatus.m_strFullName = "/d/old.csv";
    std::vector<BYTE> bytes = Store();
    // Byte 96 is the low byte of the section version, right after the two set records of 48 bytes.
    // With version 1 the 297 bytes of the file status have to go as well.
    bytes[96] = 1;
    bytes.resize(bytes.size() - 297);
    Create();
    // A name is put in beforehand so that the empty one checked below proves that loading version
    // 1 resets the status.
    Imp().LoadedFileStatus.m_strFullName = "/x";
    LoadSection(bytes);
    EXPECT_EQ(Imp().SectionVersion, 1);
    EXPECT_TRUE(Imp().LoadedFileStatus.m_strFullName.IsEmpty());

    bytes[96] = 3;
    Create();
    // LoadSection is not used here because the load stops at the version and leaves bytes unread.
    LoadingArchive ar(bytes);
    const CArchiveException e = CatchArchive([&] { m_book->Serialize(&*ar); });
    EXPECT_EQ(e.m_cause, CArchiveException::badSchema);
    const CString what = e.m_strFileName;
    EXPECT_NE(what.Find("TTickerbookImp"), -1);
    EXPECT_NE(what.Find("v1 thru v2"), -1);
}

TEST_F(TickerbookImp, DataFileLocationDerivedOnLoad)
{
    Create();
    // The rows follow the order of precedence: a stored path, then the path in the file status,
    // then one built from the symbol, and with none of them an empty location. A symbol that was
    // not stored is taken from the file name, without the ~ part and in upper case. A status name
    // ending in ~5 is kept as it is, while ~15 is replaced by the upper-case symbol with ~5.
    const struct {
        const char* storedPath;
        const char* statusPath;
        const char* symbol;
        std::string path;
        const char* expectedSymbol;
    } cases[] = {
        {"C:\\Data\\IBM.csv", "", "IBM", "C:/Data/IBM.csv", "IBM"},
        {"", "/q/msft~5.csv", "", "/q/msft~5.csv", "MSFT"},
        {"", "/q/msft~15.csv", "", "/q/MSFT~5.csv", "MSFT"},
        {"", "", "aapl", std::string(m_dataDir.Path()) + "/Data/AAPL.csv", "AAPL"},
        {"", "", "", "", ""},
    };
    for (const auto& c : cases) {
        ITickerbook* book = Create();
        book->put_DataFileLoc(CComBSTR(""));
        book->put_StockSymbol(CComBSTR(""));
        std::vector<BYTE> bytes = Store();
        // Rewrite the stored texts: path, symbol.
        std::vector<BYTE> section(bytes.begin(), bytes.begin() + 100);
        Text(section, c.storedPath);
        Text(section, c.symbol);
        const size_t afterTexts = 100 + 2; // the two empty texts stored above
        // Everything from the third text up to the name field is kept, and only the last 260 bytes
        // are written anew. "/q/msft~5.csv" has 13 characters and gets 247 zeros.
        section.insert(section.end(), bytes.begin() + afterTexts, bytes.end() - 260);
        std::string name = c.statusPath;
        section.insert(section.end(), name.begin(), name.end());
        section.insert(section.end(), 260 - name.size(), 0);
        Create();
        LoadSection(section);
        EXPECT_EQ(std::string(Imp().DataFileLoc.GetString()), c.path) << c.storedPath << c.statusPath;
        EXPECT_EQ(std::string(Imp().StockSymbol.GetString()), c.expectedSymbol)
            << c.storedPath << c.statusPath;
    }
}

TEST_F(TickerbookImp, TrainingPeriodOfAShortSeriesIs601)
{
    ITickerbook* book = Create();
    ASSERT_EQ(Load(PriceFile("P.csv", 826)), TICKERBOOK_LOADED);
    // The start values lie outside the expected results, so the range check on ratio, for
    // instance, fails if 9 is left in place.
    double ratio = 9;
    int period = 0;
    LONG adjusted = -1, success = 0;
    ASSERT_EQ(book->AutoSelectTrainingPeriod(&ratio, &period, &adjusted, TRUE, &success), S_OK);
    EXPECT_EQ(period, 601);
    EXPECT_EQ(adjusted, TICKERBOOK_LOADED) << "the window changed and was loaded again";
    EXPECT_EQ(success, TICKERBOOK_LOADED);
    EXPECT_EQ(GetInt(&ITickerbook::get_Entries), 601);
    EXPECT_GE(ratio, -1.0);
    EXPECT_LE(ratio, 1.0);

    // Unchanged: nothing to load again.
    ASSERT_EQ(book->AutoSelectTrainingPeriod(nullptr, &period, &adjusted, TRUE, &success), S_OK);
    // The window is already 601 entries long, so adjusted is 0 instead of a load code, and success
    // is a plain 1.
    EXPECT_EQ(adjusted, 0);
    EXPECT_EQ(success, 1);
}

TEST_F(TickerbookImp, ScoresNeedAUsableSeries)
{
    ITickerbook* book = Create();
    std::vector<float> closes(600, 1.0f);
    // The object borrows the vector's memory here, with the counts set by hand and no load behind
    // them.
    Imp().OriginalClosePtr = closes.data();
    Imp().OriginalEntries = 600;
    Imp().Entries = 375;
    double ratio = 7;
    LONG success = 1;
    book->GetCenteredRatio(&ratio, &success);
    EXPECT_EQ(success, 0);
    // On failure the ratio is left as the caller had it, whereas the extrapolation score below is
    // overwritten with -2.0.
    EXPECT_EQ(ratio, 7);
    book->get_ExtrapolationScore(&ratio);
    EXPECT_EQ(ratio, -2.0);
    LONG adjusted = 5;
    book->AutoSelectTrainingPeriod(nullptr, nullptr, &adjusted, TRUE, &success);
    EXPECT_EQ(success, 0);
    // The vector goes out of scope before the fixture's TearDown, so the object is cleared while
    // the pointer it borrowed is still valid.
    Imp().Clear(TRUE);
}

TEST_F(TickerbookImp, ChaosScoreArrivesFromItsThread)
{
    ITickerbook* book = Create();
    ASSERT_EQ(Load(PriceFile("Q.csv", 1000)), TICKERBOOK_LOADED);
    double score = 0;
    book->get_ChaosScore(&score);
    EXPECT_EQ(score, -2.0) << "the first call starts the computation";
    double extrapolation = 0;
    book->get_ExtrapolationScore(&extrapolation);
    EXPECT_NE(extrapolation, -2.0);
    // The message is posted when the score is ready; asking again before it could still answer
    // -2.0.
    ASSERT_TRUE(CRecordingWnd::WaitFor([&] { return !Posted(UM_CHAOSSCOREREADY).empty(); }));
    book->get_ChaosScore(&score);
    EXPECT_GE(score, 0.0);
    EXPECT_LE(score, 1.0);

    // The same window scaled and scored by hand.
    const int offset = Imp().GetOriginalDataOffset();
    // The window is taken from the original closes, which keep the prices as read, and is scaled
    // in a copy.
    std::vector<float> w(Imp().OriginalClosePtr + offset, Imp().OriginalClosePtr + offset + 750);
    for (float& v : w)
        v = std::cbrt(v);
    // The median needs sorted values while the score needs them in time order, so a second copy is
    // sorted. For 750 values the centre is element 375, the upper of the two middle ones.
    std::vector<float> sorted = w;
    std::sort(sorted.begin(), sorted.end());
    const float centre = sorted[sorted.size() / 2];
    for (float& v : w)
        v -= centre;
    const auto [lo, hi] = std::minmax_element(w.begin(), w.end());
    // lo and hi point into w, which the next loop overwrites, so the two values are copied out
    // first. The loop then maps low to -1 and high to 1.
    const float low = *lo, high = *hi;
    for (float& v : w)
        v = static_cast<float>(-1.0 + 2.0 * (v - low) / (high - low));
    double expected = -2;
    ASSERT_TRUE(CalcChaosScore(w.data(), 750, extrapolation, &expected));
    EXPECT_NEAR(score, expected, 1e-4);
}

TEST_F(TickerbookImp, SharedSP500HistoryLoadsEndToEnd)
{
    const std::string path = CopySharedSP500();
    ASSERT_FALSE(path.empty());
    ITickerbook* book = Create();
    book->put_StockSymbol(CComBSTR("SP500"));
    ASSERT_EQ(Load(path, 1000), TICKERBOOK_LOADED);
    EXPECT_EQ(GetInt(&ITickerbook::get_OriginalEntries), 5105);
    EXPECT_EQ(GetInt(&ITickerbook::get_Entries), 1000);
    // The window is the end of the series: 5105 - 1000 = 4105.
    EXPECT_EQ(GetInt(&ITickerbook::get_OriginalDataOffset), 4105);
    TTickerbookImp& imp = Imp();
    for (float* a :
         {imp.InputClose, imp.InputOpen, imp.InputHigh, imp.InputLow, imp.InputVolume, imp.OutputClose})
        EXPECT_NE(a, nullptr);
    // The window's dates are a pointer into the full array, not a copy of their own.
    EXPECT_EQ(imp.DatesPtr, imp.OriginalDatesPtr + 4105);
    EXPECT_EQ(CTime(imp.DatesPtr[0]).GetYear(), CTime(imp.OriginalDatesPtr[4105]).GetYear());
    for (double v : {imp.AvgStdDev, imp.Close30DayAvgRange, imp.LargestRise})
        EXPECT_GT(v, 0.0);
    EXPECT_LT(imp.LargestFall, 0.0);
    EXPECT_GT(imp.Close30DayAvgMovementRatio, 0.0); // rises over falls, made positive
    EXPECT_TRUE(std::isfinite(imp.AvgSkewness));
    EXPECT_TRUE(std::isfinite(imp.AvgKurtosis));
    // The statistics describe the window's closes as copied, before the Data object scales them.
    const TWindowStats direct = CalcWindowStats(imp.OriginalClosePtr + 4105, 1000);
    // Exact equality holds because the same function runs over the same floats.
    EXPECT_EQ(imp.AvgStdDev, direct.avgStdDev);
    EXPECT_NE(imp.MeanInputClose, 0.0);
    // The close scaler of the Data object is in record 20 of both sets, and the data set has it.
    void* scaler = nullptr;
    imp.COMContainer.m_pData->get_CloseInputScaler(&scaler);
    ASSERT_NE(scaler, nullptr);
    EXPECT_EQ(imp.InputSet.m_TupleStats.m_Stats[20].m_Method,
              static_cast<TSeriesStats<float>*>(scaler)->m_Method);
    EXPECT_NE(m_synaptorData->scalers[0], nullptr);
    EXPECT_EQ(m_synaptorData->inputScaleRange, 1.8f);
    EXPECT_EQ(m_synaptorData->outputScaleRange, 0.8f);
    LONGLONG last = 0;
    book->get_LastDate(&last);
    EXPECT_EQ(last, imp.OriginalDatesPtr[5104]);
}

TEST_F(TickerbookImp, PostingThreadsHandQueuedItemsToTheMainView)
{
    Create();
    TTickerbookImp& imp = Imp();
    // Only the addresses of these two matter: they travel as the items and come back in the
    // WPARAM.
    int quote = 0, news = 0;
    ASSERT_TRUE(imp.StartPostingThread(imp.Level1Queue));
    ASSERT_TRUE(imp.StartPostingThread(imp.NewsQueue));
    EXPECT_TRUE(imp.Level1Queue.Running.load());
    EXPECT_TRUE(imp.QueueNotification(imp.Level1Queue, nullptr)); // a null item is skipped
    EXPECT_TRUE(imp.QueueNotification(imp.Level1Queue, &quote));
    EXPECT_TRUE(imp.QueueNotification(imp.NewsQueue, &news));
    ASSERT_TRUE(CRecordingWnd::WaitFor(
        [&] { return !Posted(UM_LEVEL1QUOTE).empty() && !Posted(UM_NEWSITEM).empty(); }));
    // Exactly one message is expected, although two calls succeeded, because the null item is
    // never posted.
    EXPECT_EQ(Posted(UM_LEVEL1QUOTE),
              (std::vector<RecordedMessage>{{UM_LEVEL1QUOTE, reinterpret_cast<WPARAM>(&quote), 0}}));
    EXPECT_EQ(Posted(UM_NEWSITEM),
              (std::vector<RecordedMessage>{{UM_NEWSITEM, reinterpret_cast<WPARAM>(&news), 0}}));
    // The array has 250 slots after a single item, so its size is not the number of items waiting.
    EXPECT_EQ(imp.NewsQueue.Items.size(), 250u);
    imp.StopPostingThreads();
    EXPECT_FALSE(imp.Level1Queue.Running.load());
    EXPECT_EQ(imp.Level1Queue.Thread, nullptr);
}

TEST_F(TickerbookImp, TheDoubleFormLoadsTheSameSeriesInDoubles)
{
    const std::string path = CopySharedSP500();
    ASSERT_FALSE(path.empty());
    ITickerbook* book = Create();
    ASSERT_EQ(Load(path, 1000), TICKERBOOK_LOADED);
    TTickerbookImp& single = Imp();

    // The double form, owned by the same COM object for its network data set's sake.
    TTickerbookImpT<double> twin(static_cast<CTickerbook*>(book));
    ASSERT_EQ(twin.CreateServers(), S_OK);
    // Last answers the most recently created fake, so it is read straight after CreateServers.
    FakeSynaptorData* twinData = FakeSynaptorData::Last();
    ASSERT_NE(twinData, m_synaptorData);
    EXPECT_EQ(twinData->dataType, DATA_TYPE_DOUBLE);
    EXPECT_EQ(twinData->inputSet, &twin.InputSet);
    twin.AttachProgramManager(m_manager.get());
    twin.DataFileLoc = path.c_str();
    twin.RequestedEntries = 1000;
    ASSERT_EQ(twin.LoadData(nullptr), TICKERBOOK_LOADED);
    EXPECT_EQ(twin.OriginalEntries, single.OriginalEntries);
    EXPECT_EQ(twin.Entries, single.Entries);
    EXPECT_EQ(twin.DatesPtr[0], single.DatesPtr[0]);
    ASSERT_NE(twin.InputClose, nullptr);
    // Prices read as doubles agree with the float series to float precision, and so do the
    // statistics computed from them.
    for (int i : {0, 500, 999})
        EXPECT_NEAR(twin.OriginalClosePtr[4105 + i], single.OriginalClosePtr[4105 + i],
                    1e-6 * std::fabs(single.OriginalClosePtr[4105 + i]));
    for (auto [a, b] : {std::pair{twin.AvgStdDev, single.AvgStdDev},
                        {twin.AvgSkewness, single.AvgSkewness},
                        {twin.Close30DayAvgRange, single.Close30DayAvgRange},
                        {twin.LargestRise, single.LargestRise}})
        EXPECT_NEAR(a, b, 1e-4 * std::fabs(b));
    EXPECT_EQ(twin.InputScaleRange, 1.8);
    EXPECT_EQ(twin.OutputScaleRange, 0.8);
    // The data set takes the ranges as floats even from the double form, and 1.8f is not equal to
    // the double 1.8.
    EXPECT_EQ(twinData->inputScaleRange, 1.8f);
    EXPECT_EQ(twinData->outputScaleRange, 0.8f);
}
