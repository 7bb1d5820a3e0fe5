/*
 * Checks how damaged intraday CSV files are repaired, both through a full load and by calling
 * RepairIntradayDataFile directly. Each test writes a small file into a temporary folder, runs the
 * load or the repair, then compares the resulting values and the bytes left on disk. A file that
 * is not repaired must stay byte for byte the same. The fixture registers the ingestor module in a
 * temporary registry first, since the loads create their objects through COM. The last test loads
 * daily files with CPriceDataFile, one present and one missing.
 */
#include "servers/ingestor/Repair.h"

#include <gtest/gtest.h>

#include "foundation/data/PriceDataFile.h"
#include "foundation/time/MarketCalendar.h"
#include "foundation/time/MarketTimeFrame.h"
#include "platform/core/Time.h"
#include "platform/core/tests/ComTestSupport.h"
#include "platform/core/tests/FileTestSupport.h"
#include "servers/ingestor/tests/LoaderTestSupport.h"

namespace {

// The members are built before SetUp runs, so the registrar already works against the temporary
// registry. They are destroyed in reverse order, which ends the COM scope before the registry it
// relies on goes away.
class IntradayRepair : public ::testing::Test {
protected:
    void SetUp() override
    {
        const comtest::RunResult r = comtest::Registrar({"/s", ZEVA_BINARY_DIR "/lib/zeva/Ingestor.so"});
        // A fatal failure here keeps the test body from running, and the registrar's output is
        // printed as the reason.
        ASSERT_EQ(r.exitCode, 0) << r.output;
    }
    comtest::TempRegistry m_registry;
    comtest::ComScope m_com;
    loadertest::ScriptedPrompts m_prompts;
    ScopedMessageBoxRecorder m_boxes;
};

const char* const kHeader = "Date,Time,Open,High,Low,Close,Volume\r\n";

} // namespace

TEST_F(IntradayRepair, AnEmptyOpeningBarIsDroppedAndASwappedBarFixedThenTheReloadPasses)
{
    // The session opens at 09:30 market time, whatever the computer's zone.
    const CTimeSpan offset = GetMarketTimeOffset();
    // The opening is computed, not written as 9:30, because the bar times are compared in the
    // computer's own zone. Noon is just a time inside the wanted day.
    const CTime opening = GetMarketOpenOnDate(nullptr, CTime(2020, 1, 2, 12, 0, 0), &offset);
    const CTime second = opening + CTimeSpan(0, 0, 30, 0);
    const CTime third = opening + CTimeSpan(0, 1, 0, 0);
    // Gives the date and time columns as the file holds them, with no leading zero on the hour:
    // "9:30 AM", not "09:30 AM".
    auto at = [](CTime t) { return std::string(t.Format("%Y-%m-%d,%#I:%M %p")); };
    qxtest::TempFolder dir;
    const std::string path = dir / "XYZ~30.csv";
    // Three half-hour bars: the opening one has volume 0, the second has its high (10.00) below
    // its low (12.00), and the third is sound.
    qxtest::WriteBytes(path, std::string(kHeader) + at(opening) + ",10.00,11.00,9.00,10.50,0\r\n" +
                                 at(second) + ",10.50,10.00,12.00,11.00,300\r\n" + at(third) +
                                 ",11.00,11.50,10.50,11.20,200\r\n");
    loadertest::Load load(path, "XYZ");
    ASSERT_EQ(load.Run(), S_OK);
    EXPECT_EQ(load.Entries(), 2);
    // Two bars remain, oldest first. The second bar's 10 and 12 have changed places, so its high
    // is 12 and its low 10.
    EXPECT_EQ(load.Values(&IData::get_HighPtr), (std::vector<double>{12.0, 11.5}));
    EXPECT_EQ(load.Values(&IData::get_LowPtr), (std::vector<double>{10.0, 10.5}));
    EXPECT_EQ(load.Times(&IData::get_TimePtr).front(), second.GetTime());
    // The repaired file is written newest first, so the third bar now precedes the second, the
    // reverse of the order in memory.
    EXPECT_EQ(qxtest::ReadBytes(path), std::string(kHeader) + at(third) + ",11.00,11.50,10.50,11.20,200\r\n" +
                                           at(second) + ",10.50,12.00,10.00,11.00,300\r\n");
    EXPECT_FALSE(qxtest::Exists(dir / "TMP_REPAIR_XYZ~30.csv"));
}

TEST_F(IntradayRepair, OnlySwappedBarsAreCheckedButTheFileStays)
{
    qxtest::TempFolder dir;
    const std::string path = dir / "XYZ~30.csv";
    // The first bar has high and low swapped, but no bar has zero volume. The swap alone must not
    // cause a rewrite, so the result is false.
    const std::string text = std::string(kHeader) + "2020-01-02,10:00 AM,10.50,10.00,12.00,11.00,300\r\n"
                                                    "2020-01-02,10:30 AM,11.00,11.50,10.50,11.20,200\r\n";
    qxtest::WriteBytes(path, text);
    EXPECT_FALSE(RepairIntradayDataFile(path.c_str(), "XYZ", nullptr));
    EXPECT_EQ(qxtest::ReadBytes(path), text);
    EXPECT_FALSE(qxtest::Exists(dir / "TMP_REPAIR_XYZ~30.csv"));
}

TEST_F(IntradayRepair, IndexesAndOtherLayoutsAreLeftAlone)
{
    const CTimeSpan offset = GetMarketTimeOffset();
    const std::string open = std::string(
        GetMarketOpenOnDate(nullptr, CTime(2020, 1, 2, 12, 0, 0), &offset).Format("%Y-%m-%d,%#I:%M %p"));
    qxtest::TempFolder dir;
    // Both files hold a zero-volume opening bar like the one dropped in the first test. What
    // spares them is the index symbol in one case and the eighth column in the other.
    const struct {
        const char* name;
        const char* symbol;
        std::string text;
    } cases[] = {
        {"^GSPC~30.csv", "^GSPC",
         std::string(kHeader) + open +
             ",10.00,11.00,9.00,10.50,0\r\n"
             "2020-01-02,10:00 AM,10.50,11.00,10.00,11.00,300\r\n"},
        {"ABC~30.csv", "ABC",
         std::string("Date,Time,Open,High,Low,Close,Volume,Extra\r\n") + open +
             ",10.00,11.00,9.00,10.50,0,1\r\n"
             "2020-01-02,10:00 AM,10.50,11.00,10.00,11.00,300,1\r\n"},
    };
    for (const auto& c : cases) {
        qxtest::WriteBytes(dir / c.name, c.text);
        EXPECT_FALSE(RepairIntradayDataFile((dir / c.name).c_str(), c.symbol, nullptr)) << c.name;
        EXPECT_EQ(qxtest::ReadBytes(dir / c.name), c.text) << c.name;
    }
}

TEST_F(IntradayRepair, PriceDataFileLoadsAndReportsItsSeries)
{
    qxtest::TempFolder dir;
    qxtest::WriteBytes(dir / "D.csv", "Date,Open,High,Low,Close,Volume\r\n2020-01-02,10,11,9,10.5,100\r\n"
                                      "2020-01-03,10,11,9,10.6,100\r\n");
    CPriceDataFile file;
    ASSERT_TRUE(file.Load(nullptr, DATA_TYPE_FLOAT, (dir / "D.csv").c_str(), "D", 200));
    EXPECT_EQ(file.GetEntries(), 2);
    EXPECT_FALSE(file.HasTimeValues());
    LONGLONG last = 0;
    EXPECT_TRUE(file.GetLastDate(last));
    // A daily row has no time, so its date is midnight local time of the last row, January 3.
    EXPECT_EQ(last, CTime(2020, 1, 3, 0, 0, 0).GetTime());
    EXPECT_TRUE(file.m_FileStatus.IsValid());

    CPriceDataFile missing;
    EXPECT_FALSE(missing.Load(nullptr, DATA_TYPE_FLOAT, (dir / "none.csv").c_str(), "N", 200));
    // A failed load still leaves both objects created; only the series is absent.
    EXPECT_NE(missing.m_pData, nullptr);
    EXPECT_NE(missing.m_pIngestor, nullptr);
    // Without a series the call returns false and also resets its output: `last` still held
    // January 3 from the first file and must become 0.
    EXPECT_FALSE(missing.GetLastDate(last));
    EXPECT_EQ(last, 0);
}
