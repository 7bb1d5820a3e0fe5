/*
 * Runs the loader on small files written for each test and checks what reaches the Data object,
 * the message boxes and the prompts. A test writes its file or folder, sets up ScriptedPrompts and
 * a box recorder, builds a Load for the path and symbol, runs it and reads the arrays, flags and
 * counts back. Prompts, recorder and loader switches have to be in place before the run. S_OK
 * stands for a finished load and S_FALSE for one that ended without data. The download tests also
 * put FakeFetchlink in the retrieval server's place, which answers through the global g_fetchlink
 * while it lives.
 */
#include "servers/ingestor/Ingestor.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "foundation/data/tests/MetaStockFixture.h"
#include "foundation/net/FetchlinkUpdateParams.h"
#include "foundation/system/tests/EngineStubs.h"
#include "interfaces/IFetchlink.h"
#include "platform/core/Clock.h"
#include "platform/core/ComPtr.h"
#include "platform/core/Time.h"
#include "platform/core/tests/ComTestSupport.h"
#include "platform/core/tests/FileTestSupport.h"
#include "servers/ingestor/tests/FakeFetchlink.h"
#include "servers/ingestor/tests/LoaderTestSupport.h"

using loadertest::FakeFetchlink;
using loadertest::Load;
using loadertest::ScriptedPrompts;

namespace {

// Each line, the last included, ends in CR LF. Fields are passed through unquoted, so a caller
// writes separators and quotes itself; tests that need a broken file mostly bypass this helper.
std::string Csv(const std::string& header, const std::vector<std::string>& lines)
{
    std::string text = header + "\r\n";
    for (const auto& l : lines)
        text += l + "\r\n";
    return text;
}

// The reverse iterators select the vector's range constructor, so a new vector is built and the
// caller's list, taken by value, stays as it was.
std::vector<std::string> Reversed(std::vector<std::string> v)
{
    return {v.rbegin(), v.rend()};
}

// Five bars, oldest first, with volumes that both rise and fall. Other tests count on the five
// entries and on the closes 10.5, 11.5, 12.0, 11.2 and 11.8, so a change here has to be carried
// into them.
const std::vector<std::string> kDaily = {
    "2020-01-02,10.00,11.00,9.50,10.50,1000",  "2020-01-03,10.50,12.00,10.00,11.50,2000",
    "2020-01-06,11.50,12.50,11.00,12.00,1500", "2020-01-07,12.00,12.20,11.10,11.20,1800",
    "2020-01-08,11.20,11.90,10.90,11.80,2500",
};

// Builds the whole message for exact comparison. The path stands bare here, whereas the empty-file
// and sharing-violation messages put it in quotation marks.
std::string FailedToParseText(const std::string& symbol, const std::string& path)
{
    return "Unknown Security Type for " + symbol +
           "\nFailed to parse historical data file\nPlease check or delete your data file located at:\n" +
           path + "\nto prevent this message from coming back";
}

// Searching backwards from position 0 can match only at the start, so this asks whether a box's
// text begins with the given words, not whether they occur somewhere in it. With no boxes the
// answer is false.
bool Contains(const std::vector<MessageBoxCall>& calls, const char* start)
{
    for (const auto& c : calls)
        if (std::string(c.text).rfind(start, 0) == 0) return true;
    return false;
}

} // namespace

// The same five bars are written in both directions, and either way the arrays must run from the
// oldest bar to the newest.
TEST(IngestorLoad, NewestFirstAndOldestFirstGiveTheSameArrays)
{
    qxtest::TempFolder dir;
    qxtest::WriteBytes(dir / "OLD.csv", Csv("Date,Open,High,Low,Close,Volume", kDaily));
    qxtest::WriteBytes(dir / "NEW.csv", Csv("Date,Open,High,Low,Close,Volume", Reversed(kDaily)));
    ScriptedPrompts prompts;
    ScopedMessageBoxRecorder boxes;
    Load oldest(dir / "OLD.csv"), newest(dir / "NEW.csv");
    ASSERT_EQ(oldest.Run(), S_OK);
    ASSERT_EQ(newest.Run(), S_OK);
    ASSERT_EQ(oldest.Entries(), 5);
    EXPECT_EQ(oldest.Times(&IData::get_DatesPtr), newest.Times(&IData::get_DatesPtr));
    EXPECT_EQ(oldest.Values(&IData::get_ClosePtr), newest.Values(&IData::get_ClosePtr));
    EXPECT_EQ(oldest.Values(&IData::get_VolumePtr), newest.Values(&IData::get_VolumePtr));
    // The comparisons above would also hold if both loads were wrong in the same way; the literal
    // closes and the first date rule that out.
    EXPECT_EQ(oldest.Values(&IData::get_ClosePtr), (std::vector<double>{10.5, 11.5, 12.0, 11.2, 11.8}));
    EXPECT_EQ(oldest.Times(&IData::get_DatesPtr).front(), CTime(2020, 1, 2, 0, 0, 0).GetTime());
    EXPECT_EQ(oldest.FormatCode(), "0Col,1Col,2Col,3Col,4Col,5Col");
    EXPECT_EQ(boxes.Count(), 0u);
}

// Plain fields are read where they lie, everything else as before: each written form of a number
// gives what atof gives, and each form of a date its day.
TEST(IngestorLoad, EveryWrittenFormOfANumberAndADateReadsAsBefore)
{
    // The forms include trailing text (14.5abc reads as 14.5), a second point (1.2.3 reads as
    // 1.2), hexadecimal (0x1Ap0 is 26) and digits beyond a double's precision: 9007199254740993 is
    // 2^53 + 1, which no double holds, and becomes 9007199254740992.
    const char* numbers[] = {"10.25",
                             "0.1",
                             "007.50",
                             "1e1",
                             " 12.5",
                             "+13.5",
                             "14.5abc",
                             "12345678901234567.5",
                             "0.30000000000000004",
                             "9007199254740993",
                             "0x1Ap0",
                             "3.",
                             ".75",
                             "19.999999999999999999",
                             "-2.5",
                             "1.2.3",
                             "2.5.",
                             "12345678.5",
                             "123456789012.25",
                             "0.1234567890123",
                             "98765432"};
    // Entry i is always day 2 + i of January 2020, whatever its form; 1/3/2020 is thus 3 January,
    // month first. Both tables hold 21 entries and are read with one index, so they must grow
    // together.
    const char* dates[] = {"2020-01-02", "1/3/2020",   "20200104",   "2020-1-5",   "2020-01-06", "01/07/2020",
                           "2020-01-08", "20200109",   "2020-01-10", "2020-01-11", "2020-01-12", "2020/01/13",
                           "2020-01-14", "2020-01-15", "2020-01-16", "2020-01-17", "2020-01-18", "2020-01-19",
                           "2020-01-20", "2020-01-21", "2020-01-22"};
    std::vector<std::string> lines;
    std::vector<double> closes;
    std::vector<LONGLONG> days;
    for (std::size_t i = 0; i < std::size(numbers); ++i) {
        // Only the close carries the odd form. The other prices are plain ones, so a wrong result
        // points to the number under test.
        lines.push_back(std::string(dates[i]) + ",1,1,1," + numbers[i] + ",100");
        closes.push_back(std::atof(numbers[i]));
        days.push_back(CTime(2020, 1, 2 + static_cast<int>(i), 0, 0, 0).GetTime());
    }
    qxtest::TempFolder dir;
    qxtest::WriteBytes(dir / "FORMS.csv", Csv("Date,Open,High,Low,Close,Volume", lines));
    ScriptedPrompts prompts;
    ScopedMessageBoxRecorder boxes;
    Load load(dir / "FORMS.csv");
    ASSERT_EQ(load.Run(), S_OK);
    // The loop below indexes the loaded closes by the size of the expected ones, so a shorter
    // result has to end the test here.
    ASSERT_EQ(load.Entries(), static_cast<int>(std::size(numbers)));
    const std::vector<double> read = load.Values(&IData::get_ClosePtr);
    // Comparing bytes demands the same bits as atof gives, so a difference in the last place
    // fails, as would a zero of the wrong sign, which == lets pass.
    for (std::size_t i = 0; i < closes.size(); ++i)
        EXPECT_EQ(std::memcmp(&read[i], &closes[i], sizeof(double)), 0)
            << numbers[i] << " read as " << read[i];
    EXPECT_EQ(load.Times(&IData::get_DatesPtr), days);
    EXPECT_EQ(boxes.Count(), 0u);
}

// Each kind of header must be recognised by its names, wherever the columns stand. The codes come
// out in file order, which is why the row with a ticker column starts with 7Col before the date's
// 0Col.
TEST(IngestorLoad, HeaderKindsGiveTheirFormatCodesAndBars)
{
    const struct {
        const char* header;
        std::vector<std::string> lines;
        const char* code;
        // Closes show that the right column was read. In the PRICE row there is no open column:
        // PRICE yields 4Col as Close does, MAX and MIN yield 2Col and 3Col, and 1Col is absent.
        std::vector<double> closes;
    } cases[] = {
        {"Date,Open,High,Low,Close,Volume",
         kDaily,
         "0Col,1Col,2Col,3Col,4Col,5Col",
         {10.5, 11.5, 12.0, 11.2, 11.8}},
        {"<TICKER>,<DTYYYYMMDD>,<OPEN>,<HIGH>,<LOW>,<CLOSE>,<VOLUME>",
         {"XYZ,20200102,10,11,9,10.5,100", "XYZ,20200103,10.5,12,10,11.5,200"},
         "7Col,0Col,1Col,2Col,3Col,4Col,5Col",
         {10.5, 11.5}},
        {"\"date\",\"open\",\"high\",\"low\",\"close\",\"volume\"",
         {"01/02/2020,10,11,9,10.5,100", "01/03/2020,10.5,12,10,11.5,200"},
         "0Col,1Col,2Col,3Col,4Col,5Col",
         {10.5, 11.5}},
        {"Date,PRICE,MAX,MIN,vol",
         {"2020-01-02,10.5,11,9,100", "2020-01-03,11.5,12,10,200"},
         "0Col,4Col,2Col,3Col,5Col",
         {10.5, 11.5}},
        // Semicolons, as a spreadsheet saves CSV in many locales.
        {"Date;Open;High;Low;Close;Volume",
         {"2020-01-02;10;11;9;50.25;100", "2020-01-03;10.5;12;10;51.95;200"},
         "0Col,1Col,2Col,3Col,4Col,5Col",
         {50.25, 51.95}},
    };
    ScriptedPrompts prompts;
    ScopedMessageBoxRecorder boxes;
    for (const auto& c : cases) {
        // The file is called XYZ.csv in every row, so a new folder per row keeps the paths apart.
        qxtest::TempFolder dir;
        qxtest::WriteBytes(dir / "XYZ.csv", Csv(c.header, c.lines));
        Load load(dir / "XYZ.csv");
        ASSERT_EQ(load.Run(), S_OK) << c.header;
        EXPECT_EQ(load.FormatCode(), c.code) << c.header;
        EXPECT_EQ(load.Values(&IData::get_ClosePtr), c.closes) << c.header;
    }
    EXPECT_EQ(boxes.Count(), 0u);
}

// Covers files whose table cannot be built, each of which must end in exactly one box. Only the
// start of the text is compared here; TableFailureMessagesAreExact holds full wordings.
TEST(IngestorLoad, TableFailuresGiveTheirMessagesAndFalse)
{
    // The last row's trailing comma gives the header a seventh, nameless field while its lines
    // have six. That counts as an empty file, although good bars follow; the row above, with names
    // nobody knows, counts as a parse failure.
    const struct {
        const char* name;
        std::string content; // empty name content means no file
        const char* message;
    } cases[] = {
        {"TINY.csv", "ab\r\n",
         "Empty data file found for TEST\nPlease check or delete your data file located at:"},
        {"BLANK.csv", "\r\n\r\n\r\n", "Empty data file found for TEST"},
        {"NONAME.csv", Csv("alpha,beta,gamma", {"2020-01-02,1,2"}),
         "Unknown Security Type for TEST\nFailed to parse"},
        {"COMMA.csv", Csv("Date,Open,High,Low,Close,Volume,", kDaily), "Empty data file found for TEST"},
    };
    ScriptedPrompts prompts;
    for (const auto& c : cases) {
        qxtest::TempFolder dir;
        qxtest::WriteBytes(dir / c.name, c.content);
        ScopedMessageBoxRecorder boxes;
        Load load(dir / c.name);
        // S_FALSE is a success code, so FAILED() would not notice it. The result has to be
        // compared by value.
        EXPECT_EQ(load.Run(), S_FALSE) << c.name;
        // ASSERT guards the reading of the first recorded call in the next check's message.
        ASSERT_EQ(boxes.Count(), 1u) << c.name;
        EXPECT_TRUE(Contains(boxes.Calls(), c.message)) << c.name << ": " << boxes.Calls()[0].text;
    }
}

TEST(IngestorLoad, FailedLoadsReportNoEntries)
{
    // Each failure leaves a series without arrays; its entry count must not claim the capacity.
    const struct {
        const char* name;
        std::string content; // "-" makes a folder, "" no file at all
        int choice;
    } cases[] = {
        {"TINY.csv", "ab\r\n", ILoaderPrompts::kCancel},
        {"COMMA.csv", Csv("Date,Open,High,Low,Close,Volume,", kDaily), ILoaderPrompts::kCancel},
        {"NONAME.csv", Csv("alpha,beta,gamma", {"2020-01-02,1,2"}), ILoaderPrompts::kCancel},
        {"ZERO.csv", Csv("Date,Open,High,Low,Close,Volume", {"2020-01-02,0,0,0,0,100"}),
         ILoaderPrompts::kCancel},
        {"EMPTYDIR", "-", ILoaderPrompts::kCancel},
        {"GONE.csv", "", ILoaderPrompts::kCancel},
        {"GONE.csv", "", ILoaderPrompts::kLocate}, // the chooser is cancelled
    };
    for (const auto& c : cases) {
        qxtest::TempFolder dir;
        // Three states can lie at the path: a folder, a file with the given content, or nothing at
        // all, in which case nothing is created and the load meets a missing file.
        if (c.content == "-")
            mkdir((dir / c.name).c_str(), 0755);
        else if (!c.content.empty())
            qxtest::WriteBytes(dir / c.name, c.content);
        ScriptedPrompts prompts;
        prompts.choice = c.choice;
        ScopedMessageBoxRecorder boxes;
        // The series gets a capacity of 500, so a count left at its initial size would show as 500
        // where 0 is expected.
        Load load(dir / c.name, "TEST", DATA_TYPE_DOUBLE, 500);
        EXPECT_EQ(load.Run(), S_FALSE) << c.name;
        EXPECT_EQ(load.Entries(), 0) << c.name << " " << c.choice;
    }
}

TEST(IngestorLoad, MessagesStayHiddenWhenSwitchedOffAndTheResultIsTheSame)
{
    qxtest::TempFolder dir;
    qxtest::WriteBytes(dir / "TINY.csv", "ab");
    ScriptedPrompts prompts;
    ScopedMessageBoxRecorder boxes;
    Load load(dir / "TINY.csv");
    // Messages are switched off on the loader itself, before the run. The recorder must then stay
    // empty while the result remains S_FALSE, so callers can still tell that the load failed.
    load.Ingestor()->put_ShowMessages(0);
    EXPECT_EQ(load.Run(), S_FALSE);
    EXPECT_EQ(boxes.Count(), 0u);
}

// The prompts are left at their defaults, which end the load. The count of 1 shows that the user
// is asked once and not again after giving up.
TEST(IngestorLoad, MissingFileAsksAndCancelGivesFalse)
{
    qxtest::TempFolder dir;
    ScriptedPrompts prompts;
    ScopedMessageBoxRecorder boxes;
    Load load(dir / "GONE.csv");
    EXPECT_EQ(load.Run(), S_FALSE);
    EXPECT_EQ(prompts.choices, 1);
}

TEST(IngestorLoad, LocatedFileIsLoadedInstead)
{
    qxtest::TempFolder dir;
    qxtest::WriteBytes(dir / "ELSEWHERE.csv", Csv("Date,Open,High,Low,Close,Volume", kDaily));
    ScriptedPrompts prompts;
    // The first question is answered by pointing to another file, whose path is given in the next
    // line.
    prompts.choice = ILoaderPrompts::kLocate;
    prompts.chosenFile = dir / "ELSEWHERE.csv";
    // The chosen file's name does not fit what was asked for, so a second question follows. IDYES
    // is the scripted answer to it and lets the load go on.
    ScopedMessageBoxRecorder boxes({IDYES});
    Load load(dir / "GONE.csv");
    ASSERT_EQ(load.Run(), S_OK);
    EXPECT_EQ(load.Entries(), 5);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(std::string(boxes.Calls()[0].text), "Incorrect file, stock\nnames do not match.\nLoad Anyway?");
}

// Two kinds of bad line are told apart: a repeated bar is dropped without a word, while a bar
// against the file's direction is dropped and reported.
TEST(IngestorLoad, DuplicatesAreSkippedSilentlyAndOutOfOrderBarsReportedOnce)
{
    qxtest::TempFolder dir;
    // The file runs newest first. The second 8 January is a duplicate; 9 January after the 7th and
    // 10 January after the 6th go the wrong way. That leaves the 8th, 7th, 6th and 3rd, which
    // turned round give 11.5, 12.0, 11.2 and 11.8. The closes 99 and 98 mark the bars that must
    // not appear.
    const std::vector<std::string> lines = {
        "2020-01-08,11,12,10,11.8,100", "2020-01-08,11,12,10,11.8,100", "2020-01-07,11,12,10,11.2,100",
        "2020-01-09,11,12,10,99.0,100", "2020-01-06,11,12,10,12.0,100", "2020-01-10,11,12,10,98.0,100",
        "2020-01-03,11,12,10,11.5,100",
    };
    qxtest::WriteBytes(dir / "D.csv", Csv("Date,Open,High,Low,Close,Volume", lines));
    ScriptedPrompts prompts;
    {
        // Duplicates alone cause no box. The inner scope ends this recorder before the next one
        // starts, so the later count begins at zero.
        qxtest::WriteBytes(dir / "DUP.csv",
                           Csv("Date,Open,High,Low,Close,Volume",
                               {"2020-01-07,11,12,10,11.2,100", "2020-01-07,11,12,10,11.2,100",
                                "2020-01-06,11,12,10,12.0,100"}));
        ScopedMessageBoxRecorder boxes;
        Load dup(dir / "DUP.csv");
        ASSERT_EQ(dup.Run(), S_OK);
        EXPECT_EQ(dup.Entries(), 2);
        EXPECT_EQ(boxes.Count(), 0u);
    }
    ScopedMessageBoxRecorder boxes;
    Load load(dir / "D.csv");
    ASSERT_EQ(load.Run(), S_OK);
    EXPECT_EQ(load.Values(&IData::get_ClosePtr), (std::vector<double>{11.5, 12.0, 11.2, 11.8}));
    // Two bars are out of order, yet one box covers them both.
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_TRUE(Contains(boxes.Calls(), "Error(s) in data file. Out of order\ndates found."));
    // Both loads share these prompts, so the exact list also proves that DUP.csv was never opened
    // for the user.
    EXPECT_EQ(prompts.opened, (std::vector<std::string>{dir / "D.csv"}));
}

// A long daily series in date order stays whole and in order, however far its dates run on.
TEST(IngestorLoad, AMillionDailyBarsInDateOrderLoadWhole)
{
    qxtest::TempFolder dir;
    constexpr int kBars = 1000000;
    std::string text = "Date,Open,High,Low,Close,Volume\r\n";
    // A line takes 30 characters with its CR LF, so 40 for each bar is ample and the text does not
    // have to be moved as it grows.
    text.reserve(static_cast<size_t>(kBars) * 40);
    // Counting day numbers and converting each back gives calendar days without gaps. A million
    // days from 1971 reach the year 4708, which still fits the four-digit year and lies far beyond
    // what 32-bit seconds can hold.
    const int64_t firstDay = QxDaysFromCivil(1971, 1, 1);
    char line[64];
    for (int i = 0; i < kBars; ++i) {
        int64_t year = 0;
        int month = 0, day = 0;
        QxCivilFromDays(firstDay + i, &year, &month, &day);
        std::snprintf(line, sizeof line, "%04lld-%02d-%02d,10,11,9,10.5,1000\r\n",
                      static_cast<long long>(year), month, day);
        text += line;
    }
    qxtest::WriteBytes(dir / "LONG.csv", text);
    ScriptedPrompts prompts;
    ScopedMessageBoxRecorder boxes;
    // The capacity equals the number of bars, so losing or adding a single one would change the
    // entry count.
    Load load(dir / "LONG.csv", "LONG", DATA_TYPE_FLOAT, kBars);
    ASSERT_EQ(load.Run(), S_OK);
    EXPECT_EQ(load.Entries(), kBars);
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_TRUE(prompts.opened.empty());
    const std::vector<LONGLONG> dates = load.Times(&IData::get_DatesPtr);
    ASSERT_EQ(dates.size(), static_cast<size_t>(kBars));
    // Sorted order alone allows equal neighbours; with the next check, which finds none, the dates
    // are strictly rising.
    EXPECT_TRUE(std::is_sorted(dates.begin(), dates.end()));
    EXPECT_EQ(std::adjacent_find(dates.begin(), dates.end()), dates.end()) << "every day its own bar";
}

// The engines and tools each load the open file through a loader of their own: a bad file is told
// once and opened once, until it changes.
TEST(IngestorLoad, ABadFileIsToldAndOpenedOnceUntilItChanges)
{
    qxtest::TempFolder dir;
    // Newest first again, with 9 January against the direction. Four lines therefore give three
    // bars in each load.
    const std::vector<std::string> unordered = {
        "2020-01-08,11,12,10,11.8,100", "2020-01-07,11,12,10,11.2,100", "2020-01-09,11,12,10,99.0,100",
        "2020-01-06,11,12,10,12.0,100"};
    qxtest::WriteBytes(dir / "BAD.csv", Csv("Date,Open,High,Low,Close,Volume", unordered));
    ScriptedPrompts prompts;
    ScopedMessageBoxRecorder boxes;
    // A new loader is built in each pass, so whatever remembers that this file was reported must
    // outlive a single loader. The bad bar is still left out each time; just the report is not
    // repeated.
    for (int i = 0; i < 3; ++i) {
        Load load(dir / "BAD.csv");
        ASSERT_EQ(load.Run(), S_OK);
        EXPECT_EQ(load.Entries(), 3);
    }
    EXPECT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(prompts.opened, (std::vector<std::string>{dir / "BAD.csv"}));

    // Changed, and still bad: told again.
    std::vector<std::string> longer = unordered;
    // The added line is in order and makes the file longer. The content differs from the reported
    // one, but the fault of 9 January stays in it.
    longer.push_back("2020-01-02,11,12,10,10.0,100");
    qxtest::WriteBytes(dir / "BAD.csv", Csv("Date,Open,High,Low,Close,Volume", longer));
    Load again(dir / "BAD.csv");
    ASSERT_EQ(again.Run(), S_OK);
    // The recorder has been in place since the first pass: one box for the old content and one for
    // the new.
    EXPECT_EQ(boxes.Count(), 2u);
    EXPECT_EQ(prompts.opened.size(), 2u);
}

TEST(IngestorLoad, AllZeroPricesStopTheLoad)
{
    qxtest::TempFolder dir;
    // A single bar with four zero prices between two good ones is enough. It ends the load instead
    // of being skipped, even though its volume is not zero.
    qxtest::WriteBytes(dir / "Z.csv", Csv("Date,Open,High,Low,Close,Volume",
                                          {"2020-01-03,10,11,9,10.5,100", "2020-01-02,0,0,0,0,100",
                                           "2020-01-01,10,11,9,10.5,100"}));
    ScriptedPrompts prompts;
    ScopedMessageBoxRecorder boxes;
    Load load(dir / "Z.csv");
    EXPECT_EQ(load.Run(), S_FALSE);
    EXPECT_EQ(load.Entries(), 0);
    // Besides the result, the Data object carries the error, so code that holds nothing but the
    // data can see it.
    EXPECT_EQ(load.Get(&IData::get_Error), 1);
    EXPECT_TRUE(Contains(boxes.Calls(), "Error in data file. Close value(s) are 0 or NA."));
    // The file is opened for the user although the load failed, as it is for bars out of order.
    EXPECT_EQ(prompts.opened.size(), 1u);
}

// Volumes that run up through the day are turned into differences, starting afresh each day. Day
// one, 100, 250, 400, becomes 100, 150, 150; day two, 50, 120, becomes 50, 70.
TEST(IngestorLoad, CumulativeIntradayVolumeBecomesBarVolume)
{
    qxtest::TempFolder dir;
    qxtest::WriteBytes(dir / "I~30.csv",
                       Csv("Date,Time,Open,High,Low,Close,Volume",
                           {"2020-01-02,10:00 AM,10,11,9,10,100", "2020-01-02,10:30 AM,10,11,9,10,250",
                            "2020-01-02,11:00 AM,10,11,9,10,400", "2020-01-03,10:00 AM,10,11,9,10,50",
                            "2020-01-03,10:30 AM,10,11,9,10,120"}));
    ScriptedPrompts prompts;
    ScopedMessageBoxRecorder boxes;
    Load load(dir / "I~30.csv", "XYZ");
    // Validation is switched off before the run, so the volumes compared below come from a load
    // without that step.
    load.Ingestor()->put_ValidateData(0);
    ASSERT_EQ(load.Run(), S_OK);
    EXPECT_EQ(load.Values(&IData::get_VolumePtr), (std::vector<double>{100, 150, 150, 50, 70}));
    EXPECT_EQ(load.Get(&IData::get_IsIntradayData), 1);
    EXPECT_EQ(load.Get(&IData::get_IntervalPeriod), 30);
    // An entry of the time series is a full moment, date included, and not just the time of day.
    EXPECT_EQ(load.Times(&IData::get_TimePtr).front(), CTime(2020, 1, 2, 10, 0, 0).GetTime());
}

// Decumulating is decided once for the whole series by looking at one day: the second if it has
// more than one bar, otherwise the first. A fall in that day's volumes means that they are already
// per bar.
TEST(IngestorLoad, IntradayVolumeIsDecumulatedOnlyWhenTheCheckedDayNeverFalls)
{
    // In the first row equal neighbours do not count as a fall and give a volume of 0. In the last
    // row day 3 drops from 300 to 120, so day 2 keeps 100 and 250 as well, although it rises.
    const struct {
        const char* what;
        std::vector<std::pair<int, double>> bars; // day of January 2020 and volume, 30 minutes apart
        std::vector<double> volumes;
    } cases[] = {
        {"an unchanged cumulative volume",
         {{2, 100}, {2, 100}, {2, 250}, {3, 50}, {3, 50}},
         {100, 0, 150, 50, 0}},
        {"a second day of one bar checks the first",
         {{2, 100}, {2, 250}, {2, 400}, {3, 50}},
         {100, 150, 150, 50}},
        {"a falling first day with a one-bar second day", {{2, 400}, {2, 250}, {3, 50}}, {400, 250, 50}},
        {"a falling second day", {{2, 100}, {2, 250}, {3, 300}, {3, 120}}, {100, 250, 300, 120}},
    };
    ScriptedPrompts prompts;
    for (const auto& c : cases) {
        std::vector<std::string> lines;
        int previousDay = 0, slot = 0;
        for (const auto& [day, volume] : c.bars) {
            // The slot counts bars within a day and returns to 0 when the day changes. No day is
            // numbered 0, so the first bar starts a day too.
            slot = day == previousDay ? slot + 1 : 0;
            previousDay = day;
            char line[96];
            // Slot 0 is 10:00, slot 1 is 10:30 and slot 2 is 11:00. Slot 4 would print 12:00 AM,
            // which is midnight, so a row can hold at most four bars for one day.
            std::snprintf(line, sizeof line, "2020-01-%02d,%d:%02d AM,10,11,9,10,%.0f", day, 10 + slot / 2,
                          slot % 2 * 30, volume);
            lines.push_back(line);
        }
        qxtest::TempFolder dir;
        qxtest::WriteBytes(dir / "I~30.csv", Csv("Date,Time,Open,High,Low,Close,Volume", lines));
        ScopedMessageBoxRecorder boxes;
        Load load(dir / "I~30.csv", "XYZ");
        load.Ingestor()->put_ValidateData(0);
        ASSERT_EQ(load.Run(), S_OK) << c.what;
        EXPECT_EQ(load.Values(&IData::get_VolumePtr), c.volumes) << c.what;
    }
}

TEST(IngestorLoad, TableFailureMessagesAreExact)
{
    qxtest::TempFolder dir;
    ScriptedPrompts prompts;
    const std::string empty = dir / "EMPTY.csv";
    // Two characters and a line end are too little for a header, which leads to the empty-file
    // message.
    qxtest::WriteBytes(empty, "ab\r\n");
    {
        ScopedMessageBoxRecorder boxes;
        Load load(empty);
        EXPECT_EQ(load.Run(), S_FALSE);
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(std::string(boxes.Calls()[0].text),
                  "Empty data file found for TEST\nPlease check or delete your data file located at:\n\"" +
                      empty + "\"\nto return proper functionality to the program");
    }
    // A file another program holds for writing is retried, then reported as a sharing violation.
    const std::string locked = dir / "LOCKED.csv";
    qxtest::WriteBytes(locked, Csv("Date,Open,High,Low,Close,Volume", kDaily));
    // A flock lock belongs to the open file description, not to the process. The loader's own
    // opening of the file therefore conflicts with this descriptor although both are in one
    // process.
    const int fd = open(locked.c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    // LOCK_NB makes the call fail at once instead of waiting, and ASSERT ends the test if the lock
    // was not obtained, since the load would then meet an ordinary file.
    ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
    {
        ScopedMessageBoxRecorder boxes;
        Load load(locked);
        // The lock is held through the whole run, so the loader's retries must run out; the file
        // itself is good and would load otherwise.
        EXPECT_EQ(load.Run(), S_FALSE);
        EXPECT_EQ(load.Entries(), 0);
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(std::string(boxes.Calls()[0].text),
                  "Access to data file was denied\nbecause of a sharing violation\nClose any other programs "
                  "currentlyaccessing the data file located at:\n\"" +
                      locked + "\"\nfor TEST then try again");
    }
    // Closing the only descriptor also drops the lock.
    close(fd);
}

// A volume column that is zero in all bars is treated as if it were absent: the load succeeds and
// the series has no volume array, so callers have to test the pointer.
TEST(IngestorLoad, AllZeroVolumeLoadsWithoutAVolumeSeriesAsAnIndex)
{
    qxtest::TempFolder dir;
    qxtest::WriteBytes(dir / "V.csv", Csv("Date,Open,High,Low,Close,Volume",
                                          {"2020-01-02,10,11,9,10.5,0", "2020-01-03,10,11,9,10.6,0",
                                           "2020-01-06,10,11,9,10.7,0"}));
    ScriptedPrompts prompts;
    ScopedMessageBoxRecorder boxes;
    Load load(dir / "V.csv");
    ASSERT_EQ(load.Run(), S_OK);
    EXPECT_FALSE(load.HasSeries(&IData::get_VolumePtr));
    EXPECT_EQ(load.Get(&IData::get_SecurityType), 2);
}

TEST(IngestorLoad, ReadOnlyAndUnknownColumnFlags)
{
    qxtest::TempFolder dir;
    ScriptedPrompts prompts;
    ScopedMessageBoxRecorder boxes;
    qxtest::WriteBytes(dir / "RO.csv", Csv("Date,Open,High,Low,Close,Volume", kDaily));
    // The write permission is taken away after the content is written; the other order would block
    // the writing for an ordinary user.
    chmod((dir / "RO.csv").c_str(), 0444);
    Load readOnly(dir / "RO.csv");
    ASSERT_EQ(readOnly.Run(), S_OK);
    LONG loaderFlag = -1;
    readOnly.Ingestor()->get_IsMetaStockData(&loaderFlag);
    // Loader and Data object each have a flag of this name and they can differ: for the read-only
    // file the loader says 0 and the data says 1.
    EXPECT_EQ(loaderFlag, 0);
    EXPECT_EQ(readOnly.Get(&IData::get_IsMetaStockData), 1);
    EXPECT_EQ(readOnly.Get(&IData::get_SpecializedData), 1);

    // The unknown column stands between close and volume and holds 7 in both lines. Volumes of 100
    // and 200 show that it is passed over without shifting the columns after it.
    qxtest::WriteBytes(dir / "UK.csv",
                       Csv("Date,Open,High,Low,Close,Mystery,Volume",
                           {"2020-01-02,10,11,9,10.5,7,100", "2020-01-03,10,11,9,10.6,7,200"}));
    Load unknown(dir / "UK.csv");
    ASSERT_EQ(unknown.Run(), S_OK);
    unknown.Ingestor()->get_IsMetaStockData(&loaderFlag);
    // Here the loader's own flag is 1 too, unlike after the read-only load above.
    EXPECT_EQ(loaderFlag, 1);
    EXPECT_EQ(unknown.Get(&IData::get_IsMetaStockData), 1);
    EXPECT_EQ(unknown.Values(&IData::get_VolumePtr), (std::vector<double>{100, 200}));
}

// A line of markup with the right number of commas and a line whose low is empty are both dropped,
// and the load goes on. An empty price is thus milder than a bar of zeros, which stops the load.
TEST(IngestorLoad, SkipsLinesThatCarryNoBar)
{
    qxtest::TempFolder dir;
    qxtest::WriteBytes(dir / "S.csv", Csv("Date,Open,High,Low,Close,Volume",
                                          {"2020-01-02,10,11,9,10.5,100", "<!-- saved page -->,1,2,3,4,5",
                                           "2020-01-03,10,11,,10.6,100", "2020-01-06,10,11,9,10.7,100"}));
    ScriptedPrompts prompts;
    ScopedMessageBoxRecorder boxes;
    Load load(dir / "S.csv");
    ASSERT_EQ(load.Run(), S_OK);
    EXPECT_EQ(load.Values(&IData::get_ClosePtr), (std::vector<double>{10.5, 10.7}));
}

// ---- MetaStock folders ----------------------------------------------------------------------------

using namespace metastock_fixture;

namespace {

// Record i closes at 100 + i and has seven values. Days run from 1 to 28 so that they exist in any
// month: i = 27 is 28 January and i = 28 is 1 February. Beyond 336 records the month would pass
// 12.
std::vector<Record> DailyRecords(int count)
{
    std::vector<Record> records;
    for (int i = 0; i < count; ++i) {
        const float close = 100.0f + static_cast<float>(i);
        records.push_back({DateNumber(2001, 1 + i / 28, 1 + i % 28), close - 1, close + 1, close - 2, close,
                           1000.0f + i, static_cast<float>(i + 1)});
    }
    return records;
}

} // namespace

// The record is found by symbol without regard to case, and the data file is found in upper or
// lower case, which matters on a file system that tells them apart.
TEST(IngestorMetaStock, LoadsTheNewestBarsOfTheSymbolsRecord)
{
    for (const char* dataName : {"F1.DAT", "f1.dat"}) {
        qxtest::TempFolder dir;
        WriteBytes(dir / "MASTER", MasterBytes({{1, "IBM", "Intl Business", 'D', 7}}));
        WriteBytes(dir / dataName, DataFileBytes(7, DailyRecords(40)));
        ScriptedPrompts prompts;
        ScopedMessageBoxRecorder boxes;
        // Room for 25 of the 40 bars keeps the newest ones. Records 15 to 39 remain, so the closes
        // run from 115 to 139.
        Load load(dir / dataName, "ibm", DATA_TYPE_FLOAT, 25);
        ASSERT_EQ(load.Run(), S_OK) << dataName;
        ASSERT_EQ(load.Entries(), 25);
        const std::vector<double> closes = load.Values(&IData::get_ClosePtr);
        EXPECT_EQ(closes.front(), 115.0);
        EXPECT_EQ(closes.back(), 139.0);
        LONG flag = 0;
        load.Ingestor()->get_IsMetaStockData(&flag);
        EXPECT_EQ(flag, 1);
        EXPECT_EQ(load.Get(&IData::get_IsMetaStockData), 1);
        EXPECT_EQ(load.Get(&IData::get_IsIntradayData), 0);
        EXPECT_EQ(boxes.Count(), 0u);
    }
}

// The number of fields and the time frame together decide what a record holds. Six fields mean an
// open and no time in a daily file, but a time and no open in an intraday one.
TEST(IngestorMetaStock, EachFieldCountAndTimeFrameLoads)
{
    // The leading 0 in each record is a place for the date, which the loop fills in. The time
    // 93500 is read as 9:35:00, and the close is 11 in all rows wherever it stands.
    const struct {
        int fields;
        char frame;
        Record record; // one bar, repeated with rising dates
        bool open, time;
    } cases[] = {
        {5, 'D', {0, 12, 9, 11, 500}, false, false},
        {6, 'D', {0, 10, 12, 9, 11, 500}, true, false},
        {6, 'I', {0, 93500, 12, 9, 11, 500}, false, true},
        {7, 'I', {0, 93500, 10, 12, 9, 11, 500}, true, true},
        {7, 'D', {0, 10, 12, 9, 11, 500, 3}, true, false},
        {8, 'D', {0, 93500, 10, 12, 9, 11, 500, 3}, true, true},
    };
    for (const auto& c : cases) {
        qxtest::TempFolder dir;
        // Record number 3 leads to the file F3.DAT, so the number here and the name written below
        // belong together.
        WriteBytes(dir / "EMASTER", EMasterBytes({{3, "ABC", "Abc", c.frame, c.fields}}));
        std::vector<Record> records;
        for (int d = 0; d < 3; ++d) {
            Record r = c.record;
            // Three dates in a row make three bars from the one record, each in a copy so that the
            // table stays unchanged.
            r[0] = DateNumber(2010, 3, 1 + d);
            records.push_back(r);
        }
        WriteBytes(dir / "F3.DAT", DataFileBytes(c.fields, records));
        ScriptedPrompts prompts;
        ScopedMessageBoxRecorder boxes;
        Load load(dir / "F3.DAT", "ABC", DATA_TYPE_DOUBLE, 100);
        ASSERT_EQ(load.Run(), S_OK) << c.fields << c.frame;
        EXPECT_EQ(load.Entries(), 3) << c.fields << c.frame;
        EXPECT_EQ(load.Values(&IData::get_ClosePtr), (std::vector<double>{11, 11, 11}))
            << c.fields << c.frame;
        EXPECT_EQ(load.HasSeries(&IData::get_OpenPtr), c.open) << c.fields << c.frame;
        const std::vector<LONGLONG> times = load.Times(&IData::get_TimePtr);
        EXPECT_EQ(!times.empty(), c.time) << c.fields << c.frame;
        // The first time is read only where one is expected. It joins the record's date with the
        // 9:35 from its time field.
        if (c.time) {
            EXPECT_EQ(times.front(), CTime(2010, 3, 1, 9, 35, 0).GetTime());
        }
    }
}

TEST(IngestorMetaStock, AMonthOf13EndsWithTheReadMessage)
{
    qxtest::TempFolder dir;
    WriteBytes(dir / "MASTER", MasterBytes({{1, "BAD", "Bad", 'D', 5}}));
    // Dates are numbers made of years since 1900, month and day: 1241331 is year 124, month 13,
    // day 31. The good bar before it is not kept, since the load gives up as a whole.
    WriteBytes(dir / "F1.DAT",
               DataFileBytes(5, {{DateNumber(2024, 1, 2), 12, 9, 11, 5}, {1241331.0f, 12, 9, 11, 5}}));
    ScriptedPrompts prompts;
    ScopedMessageBoxRecorder boxes;
    Load load(dir / "F1.DAT", "BAD");
    EXPECT_EQ(load.Run(), S_FALSE);
    EXPECT_EQ(load.Entries(), 0);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(std::string(boxes.Calls()[0].text), FailedToParseText("BAD", dir / "F1.DAT"));
    // Unlike a CSV file with bad bars, the binary file is not opened for the user.
    EXPECT_TRUE(prompts.opened.empty());
}

// Damaged files may load partly or not at all, so the result is not compared. What must hold is
// that the run ends and that no more than the three written bars are claimed.
TEST(IngestorMetaStock, DamagedDataFilesNeverReadOutside)
{
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"oversized header", DataFileBytes(7, DailyRecords(3), 60000)},
        {"truncated header", std::vector<uint8_t>{0x00, 0x00, 0x05}},
        {"cut record",
         [] {
             // Taking five bytes off the end leaves the third record incomplete, while the header
             // still describes three.
             auto b = DataFileBytes(7, DailyRecords(3));
             b.resize(b.size() - 5);
             return b;
         }()},
    };
    for (const auto& c : cases) {
        qxtest::TempFolder dir;
        WriteBytes(dir / "MASTER", MasterBytes({{1, "IBM", "Intl", 'D', 7}}));
        WriteBytes(dir / "F1.DAT", c.bytes);
        ScriptedPrompts prompts;
        ScopedMessageBoxRecorder boxes;
        Load load(dir / "F1.DAT", "IBM");
        load.Run();
        EXPECT_LE(load.Entries(), 3) << c.what;
    }
}

TEST(IngestorMetaStock, UnmatchedSymbolAsksForARecordAndCancelGivesFalse)
{
    qxtest::TempFolder dir;
    // Two records are listed, but a data file is written just for the second, the one picked
    // further down.
    WriteBytes(dir / "MASTER", MasterBytes({{1, "AAA", "Aaa", 'D', 5}, {2, "BBB", "Bbb", 'D', 5}}));
    WriteBytes(dir / "F2.DAT", DataFileBytes(5, {{DateNumber(2024, 1, 2), 12, 9, 11, 5},
                                                 {DateNumber(2024, 1, 3), 12, 9, 13, 5}}));
    ScriptedPrompts prompts;
    {
        ScopedMessageBoxRecorder boxes;
        // The path names the folder alone, so the symbol is all the loader can choose a record by,
        // and ZZZ matches neither.
        Load load(dir.Path() + "/", "ZZZ");
        EXPECT_EQ(load.Run(), S_FALSE);
        EXPECT_EQ(prompts.selectorCalls, 1);
        EXPECT_TRUE(Contains(boxes.Calls(), "Record Not Found that Matches\nStock Symbol."));
    }
    // Picks count from 0, so 1 means the second record, BBB, whose data is in F2.DAT.
    prompts.pickedRecord = 1;
    ScopedMessageBoxRecorder boxes;
    Load picked(dir.Path() + "/", "ZZZ");
    ASSERT_EQ(picked.Run(), S_OK);
    EXPECT_EQ(picked.Values(&IData::get_ClosePtr), (std::vector<double>{11, 13}));
    BSTR symbol = nullptr;
    // The Data object was set up with ZZZ and must now carry the symbol of the record that was
    // really loaded.
    picked.Data()->get_StockSymbol(&symbol);
    EXPECT_STREQ(symbol, "BBB");
    SysFreeString(symbol);
}

// ---- downloading a missing file ---------------------------------------------------------------

namespace {

// Calls the loader directly, since these tests have to hand over a connection record, which may be
// null. The data type is fixed at double, so the Load objects used with it keep their default
// type.
HRESULT RunWith(Load& load, stConnectionParams* connection)
{
    return load.Ingestor()->GetFinancialData(DATA_TYPE_DOUBLE, &load.Container(), connection, nullptr, -1);
}

// A null string counts as empty. The text is copied before the BSTR is freed, so the result stays
// valid for the caller.
std::string DataPath(Load& load)
{
    BSTR b = nullptr;
    load.Data()->get_DataPath(&b);
    std::string s = b ? b : "";
    SysFreeString(b);
    return s;
}

} // namespace

// Follows a missing file through the whole download: the user chooses it, the fake server writes
// the file where the request says, and the loader reads it from there.
TEST(IngestorDownload, DownloadedFileIsLoadedFromTheDataFolder)
{
    qxtest::TempFolder dir;
    // Its constructor registers the class factory and sets the global script, so it must exist
    // before the loader asks for the server and live until the run is over.
    FakeFetchlink fetchlink;
    fetchlink.script.fileText = Csv("Date,Open,High,Low,Close,Volume", kDaily);
    ScriptedPrompts prompts;
    prompts.choice = ILoaderPrompts::kDownload;
    ScopedMessageBoxRecorder boxes;
    stConnectionParams connection;
    Load load(dir / "GONE.csv", "MSFT");
    // A format code from an earlier file is planted here. It must give way to the code of the
    // downloaded file, checked below.
    load.Data()->put_FormatCode(CComBSTR("0Col,4Col"));

    ASSERT_EQ(RunWith(load, &connection), S_OK);
    // The target lies in a Data folder beside the missing file and is named after the symbol, not
    // after GONE.csv.
    const std::string expected = dir / "Data/MSFT.csv";
    EXPECT_EQ(load.Entries(), 5);
    EXPECT_EQ(DataPath(load), expected);
    EXPECT_EQ(load.FormatCode(), "0Col,1Col,2Col,3Col,4Col,5Col");
    EXPECT_EQ(fetchlink.script.attachCalls, 1);
    EXPECT_EQ(fetchlink.script.attachedProvider, 1);
    // The script starts this pointer at a value that is not null, so null here proves that the
    // loader passed it.
    EXPECT_EQ(fetchlink.script.attachedPtr, nullptr);
    ASSERT_EQ(fetchlink.script.updateCalls, 1);
    // These copies were taken during the call. The address in seenRecord is not followed, as
    // nothing here shows that the record outlives the call.
    const stFetchlinkUpdateParams& seen = fetchlink.script.seen;
    EXPECT_EQ(seen.m_bRunInline, 1);
    EXPECT_EQ(std::string(seen.m_strDataFilePath), expected);
    EXPECT_EQ(std::string(seen.m_strSymbol), "MSFT");
    EXPECT_EQ(seen.m_bIntraday, 0);
    EXPECT_EQ(seen.m_BarInterval.GetTotalSeconds(), 0);
    // The caller's connection record is handed on by address, without being replaced by another.
    EXPECT_EQ(seen.m_pConnectionParams, &connection);
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST(IngestorDownload, IntradayIntervalNamesTheFileAndTheBarInterval)
{
    qxtest::TempFolder dir;
    FakeFetchlink fetchlink;
    fetchlink.script.fileText =
        Csv("Date,Time,Open,High,Low,Close,Volume",
            {"2020-01-06,10:00 AM,10,11,9,10.5,100", "2020-01-06,10:05 AM,10.5,12,10,11.5,200"});
    ScriptedPrompts prompts;
    prompts.choice = ILoaderPrompts::kDownload;
    ScopedMessageBoxRecorder boxes;
    Load load(dir / "GONE.csv", "MSFT");
    // The interval must be set before the run, as both the file name and the request come from it:
    // 5 minutes add ~5 to the name and become a bar interval of 5 * 60 = 300 seconds.
    load.Data()->put_IntervalPeriod(5);

    ASSERT_EQ(RunWith(load, nullptr), S_OK);
    EXPECT_EQ(DataPath(load), dir / "Data/MSFT~5.csv");
    EXPECT_EQ(fetchlink.script.seen.m_bIntraday, 1);
    EXPECT_EQ(fetchlink.script.seen.m_BarInterval.GetTotalSeconds(), 300);
    EXPECT_EQ(load.Entries(), 2);
}

TEST(IngestorDownload, UpdateOutcomesDecideTheStep)
{
    // The outcome weighs more than the call's result. UPDATE_DONE succeeds even with E_FAIL,
    // UPDATE_UP_TO_DATE needs a successful result as well, and a failed or still running update
    // ends the step even with S_OK.
    const struct {
        HRESULT hr;
        int outcome;
        bool succeeds;
    } cases[] = {
        {S_OK, UPDATE_DONE, true},          {S_OK, UPDATE_UP_TO_DATE, true}, {E_FAIL, UPDATE_DONE, true},
        {E_FAIL, UPDATE_UP_TO_DATE, false}, {S_OK, UPDATE_FAILED, false},    {S_OK, UPDATE_RUNNING, false},
    };
    for (const auto& c : cases) {
        qxtest::TempFolder dir;
        FakeFetchlink fetchlink;
        fetchlink.script.updateResult = c.hr;
        fetchlink.script.updateOutcome = c.outcome;
        // The fake writes this file in every row, the failing ones included. A good file on disk
        // must therefore not be enough to make the step succeed.
        fetchlink.script.fileText = Csv("Date,Open,High,Low,Close,Volume", kDaily);
        ScriptedPrompts prompts;
        prompts.choice = ILoaderPrompts::kDownload;
        ScopedMessageBoxRecorder boxes;
        Load load(dir / "GONE.csv", "MSFT");
        load.Data()->put_FormatCode(CComBSTR("0Col,4Col"));
        EXPECT_EQ(RunWith(load, nullptr), c.succeeds ? S_OK : S_FALSE) << c.hr << " " << c.outcome;
        // The stored path moves to the downloaded file only on success; after a failure it still
        // names the file that was missing.
        EXPECT_EQ(DataPath(load), c.succeeds ? dir / "Data/MSFT.csv" : dir / "GONE.csv") << c.outcome;
        if (!c.succeeds) {
            // The planted format code is cleared even when the download fails, so no code remains
            // that fits no loaded file.
            EXPECT_EQ(load.FormatCode(), "") << c.outcome;
        }
    }
}

TEST(IngestorDownload, CreationFailuresAreHandledAndRetriedOnce)
{
    {
        // Short of memory: the handler asks for one more try, which works.
        qxtest::TempFolder dir;
        FakeFetchlink fetchlink;
        // The fake fails its first creation only, so a second attempt gets a working server.
        fetchlink.script.createResult = E_OUTOFMEMORY;
        fetchlink.script.fileText = Csv("Date,Open,High,Low,Close,Volume", kDaily);
        ScriptedPrompts prompts;
        prompts.choice = ILoaderPrompts::kDownload;
        ScopedMessageBoxRecorder boxes;
        Load load(dir / "GONE.csv", "MSFT");
        EXPECT_EQ(RunWith(load, nullptr), S_OK);
        // One failure and one success make two creations, and no box may tell the user about the
        // first.
        EXPECT_EQ(fetchlink.script.creations, 2);
        EXPECT_EQ(fetchlink.script.updateCalls, 1);
        EXPECT_EQ(boxes.Count(), 0u);
    }
    {
        // Any other failure is reported with the component's name and ends the step.
        qxtest::TempFolder dir;
        FakeFetchlink fetchlink;
        // The fake would serve a second attempt here too. The count of 1 below shows that the
        // loader does not make one for this error.
        fetchlink.script.createResult = E_ACCESSDENIED;
        ScriptedPrompts prompts;
        prompts.choice = ILoaderPrompts::kDownload;
        ScopedMessageBoxRecorder boxes;
        Load load(dir / "GONE.csv", "MSFT");
        EXPECT_EQ(RunWith(load, nullptr), S_FALSE);
        EXPECT_EQ(fetchlink.script.creations, 1);
        EXPECT_EQ(fetchlink.script.updateCalls, 0);
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_TRUE(Contains(boxes.Calls(), "Error Creating \"Fetchlink\" Instance\n"));
        EXPECT_EQ(DataPath(load), dir / "GONE.csv");
    }
}

// ---- odd files, reused loaders and silent loads ---------------------------------------------------

TEST(IngestorLoad, AnEmptyIntradayBarBefore1970IsLeftOutAndTheRestLoads)
{
    qxtest::TempFolder dir;
    // The first bar lies before 1970, where times in seconds are negative, and has no volume. It
    // is left out without a box while the two later bars load.
    qxtest::WriteBytes(dir / "XYZ~30.csv",
                       Csv("Date,Time,Open,High,Low,Close,Volume",
                           {"1969-12-30,9:30 AM,10,11,9,10,0", "2020-01-02,10:00 AM,10,11,9,10.5,100",
                            "2020-01-02,10:30 AM,10,11,9,10.6,200"}));
    ScriptedPrompts prompts;
    ScopedMessageBoxRecorder boxes;
    Load load(dir / "XYZ~30.csv", "XYZ");
    ASSERT_EQ(load.Run(), S_OK);
    EXPECT_EQ(load.Values(&IData::get_ClosePtr), (std::vector<double>{10.5, 10.6}));
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST(IngestorLoad, FilesWithoutADateColumnFailToParse)
{
    // Names close to a date do not count: neither Time nor Day is taken for the date column, even
    // where, as in DAY.csv, the fields beneath it are well-formed dates.
    const struct {
        const char* name;
        std::string content;
    } cases[] = {
        {"T25.csv", "Time,Low,Close\n14d1 1,1,1"},
        {"DAY.csv", Csv("Day,Open,High,Low,Close,Volume", kDaily)},
        {"CLOSE.csv", Csv("Close,Volume", {"10.50,1000000", "10.75,2000000", "11.00,3000000"})},
    };
    ScriptedPrompts prompts;
    for (const auto& c : cases) {
        qxtest::TempFolder dir;
        qxtest::WriteBytes(dir / c.name, c.content);
        ScopedMessageBoxRecorder boxes;
        Load load(dir / c.name, "TEST", DATA_TYPE_FLOAT, 100);
        EXPECT_EQ(load.Run(), S_FALSE) << c.name;
        EXPECT_EQ(load.Entries(), 0) << c.name;
        ASSERT_EQ(boxes.Count(), 1u) << c.name;
        EXPECT_EQ(std::string(boxes.Calls()[0].text), FailedToParseText("TEST", dir / c.name)) << c.name;
    }
}

TEST(IngestorLoad, ColumnsBeyondTheFifteenthAreIgnored)
{
    ScriptedPrompts prompts;
    // The limit is tried from both sides: 15 columns just fit, 16 is one too many and 18 goes
    // further. All must give the same closes.
    for (const int columns : {15, 16, 18}) {
        std::string header = "Date,Open,High,Low,Close,Volume";
        std::vector<std::string> lines = {"2020-01-02,10,11,9,10.5,100", "2020-01-03,10,11,9,10.6,200"};
        // The header already has six columns, so counting from 6 ends with exactly the wanted
        // number. Each line gets a field for each added name and stays as wide as the header.
        for (int i = 6; i < columns; ++i) {
            header += ",Extra" + std::to_string(i);
            for (auto& l : lines)
                l += "," + std::to_string(i);
        }
        qxtest::TempFolder dir;
        qxtest::WriteBytes(dir / "WIDE.csv", Csv(header, lines));
        ScopedMessageBoxRecorder boxes;
        Load load(dir / "WIDE.csv");
        ASSERT_EQ(load.Run(), S_OK) << columns;
        EXPECT_EQ(load.Values(&IData::get_ClosePtr), (std::vector<double>{10.5, 10.6})) << columns;
        EXPECT_EQ(boxes.Count(), 0u) << columns;
    }
}

TEST(IngestorLoad, LinesOfTenCharactersOrFewerCarryNoBar)
{
    qxtest::TempFolder dir;
    // Length decides, not content: 20200102,5 has ten characters and is dropped although it is a
    // proper bar, while 20200103,5.5 has twelve and stays. The third line has nine.
    qxtest::WriteBytes(dir / "S.csv",
                       Csv("Date,Close", {"20200102,5", "20200103,5.5", "2020106,7", "20200106,6.5"}));
    ScriptedPrompts prompts;
    ScopedMessageBoxRecorder boxes;
    Load load(dir / "S.csv");
    ASSERT_EQ(load.Run(), S_OK);
    EXPECT_EQ(load.Values(&IData::get_ClosePtr), (std::vector<double>{5.5, 6.5}));
}

TEST(IngestorLoad, ADateWithATimeOfDayKeepsItsTimeInTheDates)
{
    qxtest::TempFolder dir;
    // There is no time column; the time of day stands in the date field. Dropping it would give
    // both bars the same date.
    qxtest::WriteBytes(dir / "DT.csv",
                       Csv("Date,Open,High,Low,Close,Volume",
                           {"2020-01-02 10:00,10,11,9,10.5,100", "2020-01-02 10:30,10,11,9,10.6,200"}));
    ScriptedPrompts prompts;
    ScopedMessageBoxRecorder boxes;
    Load load(dir / "DT.csv", "XYZ");
    load.Ingestor()->put_ValidateData(0);
    ASSERT_EQ(load.Run(), S_OK);
    const std::vector<LONGLONG> expected = {CTime(2020, 1, 2, 10, 0, 0).GetTime(),
                                            CTime(2020, 1, 2, 10, 30, 0).GetTime()};
    // Dates and times hold the same values here, whereas dates written without a time of day stand
    // at midnight.
    EXPECT_EQ(load.Times(&IData::get_DatesPtr), expected);
    EXPECT_EQ(load.Times(&IData::get_TimePtr), expected);
}

TEST(IngestorLoad, ASilentLoadOpensNoDataFile)
{
    // Both kinds of fault open the file for the user when messages are on. Silenced, they keep
    // their results: zero prices still end the load and bars out of order are still just dropped.
    const struct {
        const char* name;
        std::vector<std::string> lines;
        HRESULT result;
    } cases[] = {
        {"ZERO.csv", {"2020-01-03,10,11,9,10.5,100", "2020-01-02,0,0,0,0,100"}, S_FALSE},
        {"ORDER.csv",
         {"2020-01-08,11,12,10,11.8,100", "2020-01-07,11,12,10,11.2,100", "2020-01-09,11,12,10,99,100",
          "2020-01-06,11,12,10,12.0,100"},
         S_OK},
    };
    for (const auto& c : cases) {
        qxtest::TempFolder dir;
        qxtest::WriteBytes(dir / c.name, Csv("Date,Open,High,Low,Close,Volume", c.lines));
        ScriptedPrompts prompts;
        ScopedMessageBoxRecorder boxes;
        Load load(dir / c.name);
        load.Ingestor()->put_ShowMessages(0);
        EXPECT_EQ(load.Run(), c.result) << c.name;
        EXPECT_EQ(boxes.Count(), 0u) << c.name;
        // Hiding the boxes is not enough; a silent load must not bring up the file in another
        // program either.
        EXPECT_TRUE(prompts.opened.empty()) << c.name;
    }
}

TEST(IngestorMetaStock, AFieldCountOutsideFiveToEightLoadsNothing)
{
    // Four and nine are the nearest counts outside the range that EachFieldCountAndTimeFrameLoads
    // covers.
    for (const int fields : {4, 9}) {
        qxtest::TempFolder dir;
        WriteBytes(dir / "MASTER", MasterBytes({{1, "ODD", "Odd", 'D', fields}}));
        // The data file itself is sound and has five fields. The odd count stands in the MASTER
        // record alone, and that is enough to refuse the load.
        WriteBytes(dir / "F1.DAT", DataFileBytes(5, {{DateNumber(2024, 1, 2), 12, 9, 11, 5},
                                                     {DateNumber(2024, 1, 3), 12, 9, 11, 5}}));
        ScriptedPrompts prompts;
        ScopedMessageBoxRecorder boxes;
        Load load(dir / "F1.DAT", "ODD", DATA_TYPE_FLOAT, 100);
        EXPECT_EQ(load.Run(), S_FALSE) << fields;
        EXPECT_EQ(load.Entries(), 0) << fields;
    }
}

TEST(IngestorMetaStock, TheFolderIsThePathWithoutItsFileNameWhateverTheExtension)
{
    qxtest::TempFolder dir;
    WriteBytes(dir / "MASTER", MasterBytes({{1, "IBM", "Intl Business", 'D', 7}}));
    WriteBytes(dir / "F1.DAT", DataFileBytes(7, DailyRecords(10)));
    // An empty file with a foreign extension gives the path something to point to. The bars come
    // from F1.DAT, found through the folder and the symbol, so all ten must load.
    qxtest::WriteBytes(dir / "IBM.prn", "");
    ScriptedPrompts prompts;
    ScopedMessageBoxRecorder boxes;
    Load load(dir / "IBM.prn", "IBM", DATA_TYPE_FLOAT, 100);
    ASSERT_EQ(load.Run(), S_OK);
    EXPECT_EQ(load.Entries(), 10);
    EXPECT_EQ(boxes.Count(), 0u);
}

// A loader keeps column findings between loads, so a second load has to start from a clean set.
// The CSV file has time and open columns and the five-field record has neither, so leftovers would
// show.
TEST(IngestorMetaStock, ALoaderReusedAfterACsvFileKeepsNoneOfItsColumns)
{
    qxtest::TempFolder dir;
    qxtest::WriteBytes(dir / "XYZ~30.csv",
                       Csv("Date,Time,Open,High,Low,Close,Volume",
                           {"2020-01-02,10:00 AM,10,11,9,10.5,100", "2020-01-02,10:30 AM,10,11,9,10.6,200"}));
    WriteBytes(dir / "MASTER", MasterBytes({{1, "ABC", "Abc", 'D', 5}}));
    WriteBytes(dir / "F1.DAT", DataFileBytes(5, {{DateNumber(2024, 1, 2), 12, 9, 11, 5},
                                                 {DateNumber(2024, 1, 3), 12, 9, 11.5f, 5}}));
    ScriptedPrompts prompts;
    ScopedMessageBoxRecorder boxes;
    Load csv(dir / "XYZ~30.csv", "XYZ");
    ASSERT_EQ(csv.Run(), S_OK);
    Load metastock(dir / "F1.DAT", "ABC", DATA_TYPE_DOUBLE, 100);
    // The CSV test's loader is run on the other object's container. That object's own loader is
    // never run, it merely supplies the path, symbol and series.
    ASSERT_EQ(
        csv.Ingestor()->GetFinancialData(DATA_TYPE_DOUBLE, &metastock.Container(), nullptr, nullptr, -1),
        S_OK);
    EXPECT_EQ(metastock.Entries(), 2);
    // Both the flags and the array are checked, since callers may rely on either to learn that
    // there is no open series.
    EXPECT_EQ(metastock.Get(&IData::get_HasOpen), 0);
    EXPECT_EQ(metastock.Get(&IData::get_HasTime), 0);
    EXPECT_FALSE(metastock.HasSeries(&IData::get_OpenPtr));
}
