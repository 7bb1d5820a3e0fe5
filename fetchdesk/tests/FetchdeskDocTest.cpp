// The symbol list document: its list, its date range, its sort and its list file.
#include "fetchdesk/FetchdeskDoc.h"

#include <gtest/gtest.h>

#include "fetchdesk/tests/FetchdeskTestSupport.h"
#include "platform/core/ArchiveException.h"
#include "platform/core/Clock.h"
#include "platform/core/WinMessages.h"

namespace {

// Exercises the symbol list document directly, without a frame or a real view. Lists are built
// through its edit methods or loaded from bytes made in memory, and the results are read back
// through its getters. A recording window stands in where posted messages matter. The clock is
// fixed, because a new document and a file with the current-day flag both take their end date from
// it. The sort direction is shared by the whole process, so the sort tests work out the first
// direction before they check the next.
constexpr __time64_t kListEnd = 1700000000;
constexpr __time64_t kDay = 86400;
// Five years counted as 1826 days, 5 * 365 plus one leap day, which gives 1542233600. This is also
// the start that range code 3 derives from kListEnd.
constexpr __time64_t kListStart = kListEnd - 1826 * kDay;

// Version 1.19, start and end as above, current-day flag 0, range code 3, and one entry: IBM at
// "C:\Data\IBM.csv" as a stored file may hold it, last updated 0.
constexpr const char* kGoldenListHex = "46657463686465736b4c69737446696c65" // "FetchdeskListFile"
                                       "0ad7a3703d0af33f"                   // 1.19
                                       "01000000"                           // one entry
                                       "009eec5b00000000"                   // start
                                       "00f1536500000000"                   // end
                                       "00000000"                           // current-day flag
                                       "03000000"                           // range code
                                       "0349424d"                           // "IBM"
                                       "0f433a5c446174615c49424d2e637376"   // "C:\Data\IBM.csv"
                                       "0000000000000000";                  // last updated

stSymbolEntry Entry(const char* symbol, const char* location, __time64_t updated = 0)
{
    stSymbolEntry e;
    e.Symbol = symbol;
    e.DataFileLoc = location;
    e.LastUpdated = CTime(updated);
    return e;
}

std::vector<std::string> SymbolsOf(const CFetchdeskDoc& doc)
{
    std::vector<std::string> symbols;
    for (int i = 0; i < doc.GetEntryCount(); ++i)
        symbols.push_back(doc.GetEntry(i)->Symbol.str());
    return symbols;
}

// A list file with the given header fields and entries.
std::string ListFileBytes(double version, int useCurrentDay, int range,
                          const std::vector<stSymbolEntry>& entries, __time64_t start = kListStart,
                          __time64_t end = kListEnd)
{
    // Written field by field and not by the document, so that a test can store headers the
    // document would not write itself, such as version 1.20 or range code 7. The order must stay
    // that of the golden bytes: tag, version, count, start, end, flag, range code, then the
    // entries.
    return fdtest::StoredBytes([&](CArchive& ar) {
        // The tag is raw bytes with neither length prefix nor terminator, so the version follows
        // at offset 17.
        ar.Write(CFetchdeskDoc::kListFileTag, CFetchdeskDoc::kListFileTagLength);
        ar << version << static_cast<int>(entries.size()) << CTime(start) << CTime(end) << useCurrentDay
           << range;
        for (const stSymbolEntry& e : entries)
            ar << e.Symbol << e.DataFileLoc << e.LastUpdated;
    });
}

// The archive error a load of the bytes raises; cause -1 when it raised none.
struct LoadFailure {
    // The causes of CArchiveException count up from 0, so -1 cannot be mistaken for one of them.
    int cause = -1;
    std::string text;
};
LoadFailure LoadListBytes(CFetchdeskDoc& doc, const std::string& bytes)
{
    LoadFailure failure;
    try {
        fdtest::LoadBytes(bytes, [&](CArchive& ar) { doc.Serialize(ar); });
    } catch (CArchiveException& e) {
        failure.cause = e.m_cause;
        failure.text = e.m_strFileName.str();
    }
    return failure;
}

class FetchdeskDocList : public ::testing::Test {
protected:
    // Must be declared before the document, whose constructor takes its range end from the clock.
    // Three days after kListEnd, so a date taken from the clock differs from one taken from a
    // file.
    QxFixedNowScope m_now{kListEnd + 3 * kDay};
    CFetchdeskDoc m_doc;
};

TEST_F(FetchdeskDocList, ANewDocumentCoversFiveYearsToNowAndKnowsItselfAsTheProgramsDocument)
{
    EXPECT_EQ(m_doc.GetRangeEnd().GetTime(), kListEnd + 3 * kDay);
    EXPECT_EQ(m_doc.GetRangeStart().GetTime(), kListEnd + 3 * kDay - 157766400);
    EXPECT_EQ(m_doc.GetUseCurrentDay(), 1);
    EXPECT_EQ(m_doc.GetDateRange(), CFetchdeskDoc::kRange5Years);
    EXPECT_EQ(CFetchdeskDoc::GetProgramDocument(), &m_doc);
    {
        // The latest document constructed becomes the program's document. Its destruction leaves
        // none: the older one, though still alive, does not come back.
        CFetchdeskDoc second;
        EXPECT_EQ(CFetchdeskDoc::GetProgramDocument(), &second);
    }
    EXPECT_EQ(CFetchdeskDoc::GetProgramDocument(), nullptr);
}

TEST_F(FetchdeskDocList, EditsMarkTheDocumentModifiedOnlyWhenSomethingChanged)
{
    m_doc.AddEntry(Entry("IBM", "/d/IBM.csv"));
    EXPECT_FALSE(m_doc.IsModified()) << "adding leaves the flag to the caller";
    EXPECT_EQ(m_doc.GetEntry(1), nullptr);
    EXPECT_EQ(m_doc.GetEntry(-1), nullptr);

    // With one entry, index 1 is just past the end: nothing is deleted and the flag stays clear.
    m_doc.DeleteEntry(1);
    EXPECT_FALSE(m_doc.IsModified());
    EXPECT_EQ(m_doc.GetEntryCount(), 1);

    // The cases run in order on one document and build on each other: the last finds an empty list
    // because the one before it deleted the only entry.
    const struct {
        const char* what;
        std::function<void()> edit;
        bool modifies;
    } cases[] = {
        {"same start", [&] { m_doc.SetRangeStart(m_doc.GetRangeStart()); }, false},
        {"same end", [&] { m_doc.SetRangeEnd(m_doc.GetRangeEnd()); }, false},
        {"same flag", [&] { m_doc.SetUseCurrentDay(1); }, false},
        {"same range", [&] { m_doc.SetDateRange(CFetchdeskDoc::kRange5Years); }, false},
        {"other flag", [&] { m_doc.SetUseCurrentDay(0); }, true},
        {"other start", [&] { m_doc.SetRangeStart(CTime(kListStart)); }, true},
        {"other end", [&] { m_doc.SetRangeEnd(CTime(kListEnd)); }, true},
        {"delete inside", [&] { m_doc.DeleteEntry(0); }, true},
        {"delete all of none", [&] { m_doc.DeleteAllEntries(); }, false},
    };
    for (const auto& c : cases) {
        // Cleared before each edit, so the flag shows the effect of that edit alone.
        m_doc.SetModifiedFlag(FALSE);
        c.edit();
        EXPECT_EQ(m_doc.IsModified() != FALSE, c.modifies) << c.what;
    }
    m_doc.AddEntry(Entry("A", "/a"));
    m_doc.SetModifiedFlag(FALSE);
    m_doc.DeleteAllEntries();
    EXPECT_TRUE(m_doc.IsModified());
    EXPECT_EQ(m_doc.GetEntryCount(), 0);
}

TEST_F(FetchdeskDocList, ARangeCodeMovesTheStartItsWholeDaysBeforeTheEnd)
{
    m_doc.SetRangeEnd(CTime(kListEnd));
    const struct {
        int code;
        __time64_t start;
    } cases[] = {{1, kListEnd - 365 * kDay}, {2, kListEnd - 1096 * kDay}, {3, kListEnd - 1826 * kDay}};
    for (const auto& c : cases) {
        // Going back to custom makes the next call a real change of code, and the start of 42
        // shows that the code has moved it. For code 1 the expected start is 1700000000 - 365 *
        // 86400 = 1668464000.
        m_doc.SetDateRange(CFetchdeskDoc::kRangeCustom);
        m_doc.SetRangeStart(CTime(42));
        m_doc.SetDateRange(c.code);
        EXPECT_EQ(m_doc.GetRangeStart().GetTime(), c.start) << c.code;
    }
    m_doc.SetDateRange(CFetchdeskDoc::kRangeCustom);
    // The start is still the one that code 3 set in the last round of the loop.
    EXPECT_EQ(m_doc.GetRangeStart().GetTime(), kListEnd - 1826 * kDay) << "custom keeps the start";
}

TEST_F(FetchdeskDocList, OnlyTheExactSameLocationCountsAsContained)
{
    m_doc.AddEntry(Entry("IBM", "/d/IBM.csv"));
    // The symbol plays no part. Letter case and a trailing space in the location do.
    EXPECT_TRUE(m_doc.ContainsDataFile(Entry("OTHER", "/d/IBM.csv")));
    EXPECT_FALSE(m_doc.ContainsDataFile(Entry("IBM", "/d/ibm.csv")));
    EXPECT_FALSE(m_doc.ContainsDataFile(Entry("IBM", "/d/IBM.csv ")));
}

TEST_F(FetchdeskDocList, ANewDocumentEmptiesTheListKeepsTheRangeAndTellsTheView)
{
    fdtest::RecordingView view;
    m_doc.SetViewWindow(view.Handle());
    m_doc.AddEntry(Entry("IBM", "/d/IBM.csv"));
    m_doc.SetDateRange(CFetchdeskDoc::kRange1Year);
    ASSERT_TRUE(m_doc.OnNewDocument());
    EXPECT_EQ(m_doc.GetEntryCount(), 0);
    EXPECT_EQ(m_doc.GetDateRange(), CFetchdeskDoc::kRange1Year);
    // The view is connected before the entry and the range are set, so this also shows that
    // neither of them posts a message.
    EXPECT_EQ(view.Messages(), std::vector<UINT>{0x8042u});
}

// The toggle is shared by the whole process: each test learns its state from the first sort.
class FetchdeskDocSort : public FetchdeskDocList {
protected:
    void SetUp() override
    {
        // Symbol, location and time each give a different order, so a sort by the wrong column
        // shows. Two entries share the time 10, to test how ties are kept.
        m_doc.AddEntry(Entry("b", "/3", 20));
        m_doc.AddEntry(Entry("C", "/1", 30));
        m_doc.AddEntry(Entry("a", "/2", 10));
        m_doc.AddEntry(Entry("B", "/4", 10));
    }
};

TEST_F(FetchdeskDocSort, SortingTwiceGivesBothDirectionsAndAnyOtherColumnOnlyFlipsTheToggle)
{
    m_doc.SortByColumn(1);
    // Upper-case letters have lower codes than lower-case ones: B is 66, C 67, a 97 and b 98.
    const std::vector<std::string> ascending{"B", "C", "a", "b"}, descending{"b", "a", "C", "B"};
    // Only finds out which way the toggle stood. The check that follows fails if the result is
    // neither of the two orders.
    const bool firstAscending = SymbolsOf(m_doc) == ascending;
    EXPECT_EQ(SymbolsOf(m_doc), firstAscending ? ascending : descending) << "by character code";
    m_doc.SortByColumn(1);
    EXPECT_EQ(SymbolsOf(m_doc), firstAscending ? descending : ascending);

    const std::vector<std::string> before = SymbolsOf(m_doc);
    // Columns without a sort leave the entries alone but still flip the toggle, once each.
    for (int column : {0, 4}) {
        m_doc.SortByColumn(column);
        EXPECT_EQ(SymbolsOf(m_doc), before) << column;
    }
    // Two flips since the last sort: the next goes the way the first did.
    m_doc.SortByColumn(1);
    EXPECT_EQ(SymbolsOf(m_doc), firstAscending ? ascending : descending);
    EXPECT_FALSE(m_doc.IsModified());
}

TEST_F(FetchdeskDocSort, TimeAndLocationColumnsSortByTheirOwnKeysKeepingEqualTimesInOrder)
{
    using Symbols = std::vector<std::string>;
    const Symbols byLocationUp{"C", "a", "b", "B"}, byLocationDown{"B", "b", "a", "C"};
    m_doc.SortByColumn(3);
    const bool ascending = SymbolsOf(m_doc) == byLocationUp;
    EXPECT_EQ(SymbolsOf(m_doc), ascending ? byLocationUp : byLocationDown);
    // a and B share a time and stand a before B after an ascending sort by location, B before a
    // after a descending one; the time sort, the other way round, keeps that order between them.
    m_doc.SortByColumn(2);
    // Ties must keep their order in both directions, so a descending sort cannot be an ascending
    // one reversed. From C, a, b, B the stable ascending order by time is a, B, b, C; reversed it
    // is C, b, B, a, where C, b, a, B is expected.
    const Symbols byTimeDown{"C", "b", "a", "B"}, byTimeUp{"B", "a", "b", "C"};
    EXPECT_EQ(SymbolsOf(m_doc), ascending ? byTimeDown : byTimeUp);
}

// ---- the list file ----

class FetchdeskListFile : public FetchdeskDocList {
protected:
    // The document holds five entries and a custom range before each load.
    void SetUp() override { Refill(); }
    // Restores the state that ExpectUnchanged looks for. Custom is set before the dates, so no
    // range code derives the start. The dates 111 and 222 match neither the clock nor the list
    // files, and the flag is set so that a load can be seen to clear it.
    void Refill()
    {
        m_doc.DeleteAllEntries();
        for (const char* s : {"A", "B", "C", "D", "E"})
            m_doc.AddEntry(Entry(s, (std::string("/old/") + s).c_str(), 7));
        m_doc.SetUseCurrentDay(0);
        m_doc.SetDateRange(CFetchdeskDoc::kRangeCustom);
        m_doc.SetRangeStart(CTime(111));
        m_doc.SetRangeEnd(CTime(222));
        m_doc.SetModifiedFlag(TRUE);
    }
    // Compares the symbols, dates, flag and range code, but neither the locations nor the modified
    // flag.
    void ExpectUnchanged(const std::string& what)
    {
        EXPECT_EQ(SymbolsOf(m_doc), (std::vector<std::string>{"A", "B", "C", "D", "E"})) << what;
        EXPECT_EQ(m_doc.GetRangeStart().GetTime(), 111) << what;
        EXPECT_EQ(m_doc.GetRangeEnd().GetTime(), 222) << what;
        EXPECT_EQ(m_doc.GetUseCurrentDay(), 0) << what;
        EXPECT_EQ(m_doc.GetDateRange(), 0) << what;
    }
};

TEST_F(FetchdeskListFile, TheOneEntryListIsItsEightyOneGoldenBytesAndReadsBackEqual)
{
    const std::string golden = fdtest::FromHex(kGoldenListHex);
    ASSERT_EQ(golden.size(), 81u);
    CFetchdeskDoc written;
    written.AddEntry(Entry("IBM", "C:\\Data\\IBM.csv"));
    written.SetUseCurrentDay(0);
    written.SetRangeEnd(CTime(kListEnd));
    // A new document already has the five-year code, and setting the same code again is no change.
    // The detour through custom makes the next call compute the start from the new end.
    written.SetDateRange(CFetchdeskDoc::kRangeCustom);
    written.SetDateRange(CFetchdeskDoc::kRange5Years);
    EXPECT_EQ(fdtest::StoredBytes([&](CArchive& ar) { written.Serialize(ar); }), golden);

    fdtest::RecordingView view;
    m_doc.SetViewWindow(view.Handle());
    ASSERT_EQ(LoadListBytes(m_doc, golden).cause, -1);
    ASSERT_EQ(m_doc.GetEntryCount(), 1);
    EXPECT_EQ(m_doc.GetEntry(0)->Symbol, "IBM");
    EXPECT_EQ(m_doc.GetEntry(0)->DataFileLoc, "C:\\Data\\IBM.csv");
    EXPECT_EQ(m_doc.GetEntry(0)->LastUpdated.GetTime(), 0);
    EXPECT_EQ(m_doc.GetRangeStart().GetTime(), kListStart);
    EXPECT_EQ(m_doc.GetRangeEnd().GetTime(), kListEnd);
    EXPECT_EQ(m_doc.GetUseCurrentDay(), 0);
    EXPECT_EQ(m_doc.GetDateRange(), 3);
    EXPECT_FALSE(m_doc.IsModified());
    // One message for a loaded list, the same code that a portfolio import posts.
    EXPECT_EQ(view.Messages(), std::vector<UINT>{0x8028u});
    // Storing what was just loaded gives the same bytes, so the reading lost nothing.
    EXPECT_EQ(fdtest::StoredBytes([&](CArchive& ar) { m_doc.Serialize(ar); }), golden);
}

TEST_F(FetchdeskListFile, VersionsOutsideOneThroughOneNineteenAreRefusedNamingTheProgram)
{
    const struct {
        double version;
        bool read;
        const char* found;
    } cases[] = {{0.99, false, "Found v0.99 instead"},
                 {1.20, false, "Found v1.20 instead"},
                 {1.0, true, nullptr},
                 {1.19, true, nullptr}};
    for (const auto& c : cases) {
        // An accepted version replaces the list, so each case starts from the five entries again.
        Refill();
        const LoadFailure failure = LoadListBytes(m_doc, ListFileBytes(c.version, 0, 0, {Entry("X", "/x")}));
        if (c.read) {
            EXPECT_EQ(failure.cause, -1) << c.version;
            EXPECT_EQ(SymbolsOf(m_doc), std::vector<std::string>{"X"}) << c.version;
            continue;
        }
        EXPECT_EQ(failure.cause, CArchiveException::badSchema) << c.version;
        // Searched for and not compared whole, because the text may hold more than this.
        EXPECT_NE(failure.text.find("Expecting Fetch Desk v1.00 thru v1.19 during file loading"),
                  std::string::npos)
            << failure.text;
        EXPECT_NE(failure.text.find(c.found), std::string::npos) << failure.text;
        ExpectUnchanged(std::to_string(c.version));
    }
}

TEST_F(FetchdeskListFile, AnotherTagIsRefusedShowingTheTagFound)
{
    std::string bytes = ListFileBytes(1.19, 0, 0, {});
    // Exactly 17 bytes, so the fields behind the tag stay in place. The message is expected
    // without the carriage return and line feed, which keeps the tag found on one line.
    bytes.replace(0, 17, "Fetch\r\nListFile!!");
    const LoadFailure failure = LoadListBytes(m_doc, bytes);
    EXPECT_EQ(failure.cause, CArchiveException::badClass);
    EXPECT_NE(failure.text.find(
                  "Expecting Fetch Desk's file tag during file loading\nFound \"FetchListFile!!\" tag"),
              std::string::npos)
        << failure.text;
    ExpectUnchanged("tag");
}

TEST_F(FetchdeskListFile, AFileCutAtAnyByteFailsAndLeavesTheListAndDatesAsTheyWere)
{
    const std::string whole =
        ListFileBytes(1.19, 1, 2, {Entry("IBM", "/d/IBM.csv", 99), Entry("MSFT", "/d/M.csv", 5)});
    // The file is 98 bytes: 53 of header, 23 for IBM and 22 for MSFT. The list is not refilled
    // between cuts, so a single load that left something behind would fail its check. Even at 97,
    // where just the last byte of the last time is lacking, the first entry must not appear. A
    // load may therefore change the document only after everything has been read.
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        const LoadFailure failure = LoadListBytes(m_doc, whole.substr(0, cut));
        EXPECT_NE(failure.cause, -1) << "cut at " << cut;
        ExpectUnchanged("cut at " + std::to_string(cut));
    }
    // Proves that the uncut bytes are valid, so the failures came from the cuts.
    EXPECT_EQ(LoadListBytes(m_doc, whole).cause, -1);
    EXPECT_EQ(SymbolsOf(m_doc), (std::vector<std::string>{"IBM", "MSFT"}));
}

TEST_F(FetchdeskListFile, ACountBeyondTheBytesLeftIsRefusedBeforeAnythingIsMade)
{
    // One entry is really there. For a count of 3, an entry needs at least 10 bytes, two length
    // bytes and an eight-byte time, so three need 30, but only 23 follow the header. The largest
    // int and -1 cover a huge and a negative count.
    for (int count : {0x7FFFFFFF, 3, -1}) {
        std::string bytes = ListFileBytes(1.19, 0, 0, {Entry("IBM", "/d/IBM.csv")});
        const int le[] = {count};
        // The count sits at offset 25, after 17 bytes of tag and 8 of version. The int is copied
        // as it lies in memory, which matches the file's byte order on a little-endian machine.
        bytes.replace(25, 4, reinterpret_cast<const char*>(le), 4);
        EXPECT_NE(LoadListBytes(m_doc, bytes).cause, -1) << count;
        ExpectUnchanged(std::to_string(count));
    }
}

TEST_F(FetchdeskListFile, TheCurrentDayFlagAndTheRangeCodeDecideTheDatesOverTheFilesOwn)
{
    const __time64_t now = QxNow();
    // Flag 1 puts the end at the clock's time, and a code from 1 to 3 then derives the start from
    // that end, so the first case starts 1826 days before now and not before kListEnd. Codes 7 and
    // -2 are read as custom, which keeps the file's start.
    const struct {
        int useCurrentDay, range;
        __time64_t start, end;
        int rangeRead;
    } cases[] = {
        {1, 3, now - 1826 * kDay, now, 3},
        {1, 0, kListStart + 5, now, 0},
        {0, 1, kListEnd - 365 * kDay, kListEnd, 1},
        {0, 7, kListStart + 5, kListEnd, 0},
        {1, -2, kListStart + 5, now, 0},
    };
    for (const auto& c : cases) {
        // The stored start is five seconds off, because kListStart itself equals the start that
        // code 3 derives from kListEnd and could not tell the two apart.
        const LoadFailure failure =
            LoadListBytes(m_doc, ListFileBytes(1.19, c.useCurrentDay, c.range, {}, kListStart + 5, kListEnd));
        ASSERT_EQ(failure.cause, -1) << failure.text;
        EXPECT_EQ(m_doc.GetRangeStart().GetTime(), c.start) << c.useCurrentDay << "/" << c.range;
        EXPECT_EQ(m_doc.GetRangeEnd().GetTime(), c.end) << c.useCurrentDay << "/" << c.range;
        EXPECT_EQ(m_doc.GetUseCurrentDay(), c.useCurrentDay);
        EXPECT_EQ(m_doc.GetDateRange(), c.rangeRead) << c.range;
    }
}

TEST_F(FetchdeskListFile, AnEmptyListFileOverFiveEntriesLeavesNone)
{
    // A count of 0 is a valid list, not an error: it replaces the five entries with none and
    // clears the modified flag that Refill set.
    ASSERT_EQ(LoadListBytes(m_doc, ListFileBytes(1.0, 0, 0, {})).cause, -1);
    EXPECT_EQ(m_doc.GetEntryCount(), 0);
    EXPECT_FALSE(m_doc.IsModified());
}

} // namespace
