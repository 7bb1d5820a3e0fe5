// The two-file correlation loader over generated price files read by the built loader server.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#include "foundation/system/COMContainer.h"
#include "portfolio/tests/FailingIngestor.h"
#include "servers/zevatools/tests/ToolsTestRig.h"
#include "servers/zevatools/tools/CrossCorrelationLoader.h"

namespace {

constexpr LONGLONG kDay = 86400;
// Day 0 of the day numbers used throughout these tests.
const LONGLONG kFirstDay = CTime(2001, 1, 2, 0, 0, 0).GetTime();

// The close of a day (by its number) in each generated file: distinct per file, never flat.
double CloseOn(int file, LONGLONG day)
{
    // The close depends on the file and the day number, not on the row, so a test can work out
    // what the loader should hold without reading the file back.
    return 100.0 + 10.0 * std::sin(0.37 * static_cast<double>(day) + file) + 0.01 * static_cast<double>(day);
}

// entries bars of the file, the first on day `first`, one day apart; intraday bars are `minutes`
// apart from 00:00 of the first day.
std::string WriteFile(const comtest::TempDir& dir, const std::string& name, int file, int first, int entries,
                      int minutes = 0)
{
    const std::string path = dir.File(name);
    std::ofstream out(path, std::ios::binary);
    out << (minutes ? "Date,Time,Open,High,Low,Close,Volume\n" : "Date,Open,High,Low,Close,Volume\n");
    for (int i = 0; i < entries; ++i) {
        const LONGLONG day = first + i;
        // Intraday times count from day 0 by the row alone, while the close still changes with
        // every bar. At 5 minutes, 722 bars run past midnight into the third date.
        const CTime at(minutes ? kFirstDay + static_cast<LONGLONG>(i) * minutes * 60
                               : kFirstDay + day * kDay);
        const double c = CloseOn(file, day);
        char line[200];
        if (minutes)
            std::snprintf(line, sizeof line, "%s,%s,%.6f,%.6f,%.6f,%.6f,1000\n",
                          at.Format("%Y-%m-%d").GetString(), at.Format("%I:%M %p").GetString(), c, c, c, c);
        else
            std::snprintf(line, sizeof line, "%s,%.6f,%.6f,%.6f,%.6f,1000\n",
                          at.Format("%Y-%m-%d").GetString(), c, c, c, c);
        out << line;
    }
    return path;
}

class CrossCorrelationLoaderTest : public toolsrig::ToolsTest {
protected:
    // The lag comes before the spans here, unlike in LoadAndCorrelate, so that a case can set the
    // lag and keep the usual 600 entries and spans 5 to 50.
    BOOL Load(const std::string& a, const std::string& b, int lag = 0, TRange<int> spans = TRange<int>(5, 50),
              int count = 600, BOOL messages = FALSE)
    {
        return m_loader.LoadAndCorrelate(a.c_str(), b.c_str(), count, spans, lag, nullptr, messages);
    }
    comtest::TempDir m_dir;
    CCrossCorrelationLoader m_loader;
};

// Entries of file 1 and 2, their first days, the lag, and what the load must end with.
struct LoadCase {
    // The first days are day numbers as in CloseOn, so a file covers the days first to first +
    // entries - 1. An empty error means that the load must succeed.
    const char* name;
    int entries1, first1, entries2, first2, lag;
    const char* error;
};

class LoadCases : public CrossCorrelationLoaderTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LoadCases, AlignsOrRefusesWithTheReason)
{
    const LoadCase& c = GetParam();
    const std::string a = WriteFile(m_dir, "A.csv", 1, c.first1, c.entries1);
    const std::string b = WriteFile(m_dir, "B.csv", 2, c.first2, c.entries2);
    const BOOL loaded = Load(a, b, c.lag);
    // Compared before the ASSERT, so that a load with the wrong outcome also shows the reason it
    // gave.
    EXPECT_EQ(m_loader.m_strError, c.error);
    ASSERT_EQ(loaded, *c.error == 0);
    if (!loaded) return;
    EXPECT_EQ(m_loader.m_nUsable, 600);
    EXPECT_FALSE(m_loader.m_bOutOfSync);
    // Both windows end on the earlier of the two last days and hold the same days.
    const int lastDay = std::min(c.first1 + c.entries1, c.first2 + c.entries2) - 1;
    EXPECT_EQ(m_loader.m_pStamps1[599], CTime(kFirstDay + lastDay * kDay).GetTime());
    for (int i : {0, 300, 599}) {
        // The windows run from oldest to newest: ending on day 721, index 0 is day 122. This holds
        // in the lag cases too, so the stored closes are not shifted by the lag.
        const LONGLONG day = lastDay - 599 + i;
        EXPECT_NEAR(m_loader.m_pClose1[i], CloseOn(1, day), 1e-6) << i;
        EXPECT_NEAR(m_loader.m_pClose2[i], CloseOn(2, day), 1e-6) << i;
    }
    int size = 0, rowLength = 0;
    TRange<int> range;
    const double* matrix = m_loader.GetCorrelationMatrix(&size, &rowLength, &range);
    ASSERT_NE(matrix, nullptr);
    const int absLag = std::abs(c.lag);
    EXPECT_EQ(rowLength, 600 + absLag);
    // One row for each span from 5 to 50, both included, makes 46. At lag 3 a row has 603 entries
    // and the matrix 46 x 603 = 27738.
    EXPECT_EQ(size, 46 * rowLength);
    EXPECT_EQ(range.m_Min, 5);
    EXPECT_EQ(range.m_Max, 50);
    for (int r = 0; r < 46; ++r) {
        const double* row = matrix + r * rowLength;
        int zeros = 0;
        for (int k = 0; k < rowLength; ++k)
            zeros += row[k] == 0.0;
        // The total is checked along with the ends: at lag 3 there are six zeros, three at each
        // end, so no value between them may be zero.
        EXPECT_EQ(zeros, 2 * absLag) << "row " << r;
        for (int k = 0; k < absLag; ++k) {
            EXPECT_EQ(row[k], 0.0);
            EXPECT_EQ(row[rowLength - 1 - k], 0.0);
        }
    }
}

// A load needs 600 entries plus the longest span of 50 plus the size of the lag. 640 aligned
// entries therefore lack 10, and 660 at lag -15 lack 5 of 665. In NoOverlap file 1 starts on day
// 1000, after file 2 has ended on day 721. Both files of the last case end on day 721, but only
// file 2 is too short, so the message names it.
INSTANTIATE_TEST_SUITE_P(
    Files, LoadCases,
    ::testing::Values(
        LoadCase{"SameEnd", 722, 0, 722, 0, 0, ""}, LoadCase{"File1EndsLater", 725, 0, 722, 0, 0, ""},
        LoadCase{"File2EndsLater", 722, 0, 726, 0, 0, ""}, LoadCase{"LagPlus3", 722, 0, 722, 0, 3, ""},
        LoadCase{"LagMinus3", 722, 0, 722, 0, -3, ""},
        LoadCase{"NoOverlap", 722, 1000, 722, 0, 0, "Files Do Not Overlap"},
        LoadCase{"File1Short", 599, 0, 722, 0, 0, "File 1 Needs 1 More Entries to Process"},
        LoadCase{"File2Short", 722, 0, 599, 0, 0, "File 2 Needs 1 More Entries to Process"},
        LoadCase{"FewAligned", 640, 0, 640, 0, 0, "File 1 Needs 10 More Entries to Process"},
        LoadCase{"FewAlignedAtLag", 722, 0, 660, 62, -15, "File 2 Needs 5 More Entries to Process"}),
    [](const ::testing::TestParamInfo<LoadCase>& info) { return std::string(info.param.name); });

TEST_F(CrossCorrelationLoaderTest, IntervalsMustMatch)
{
    const std::string daily = WriteFile(m_dir, "D.csv", 1, 0, 722);
    const std::string five = WriteFile(m_dir, "F.csv", 2, 0, 722, 5);
    const std::string ten = WriteFile(m_dir, "T.csv", 2, 0, 722, 10);
    // Both mismatches leave the same text in m_strError; only the message boxes tell daily against
    // intraday from two different intraday intervals.
    EXPECT_FALSE(Load(daily, five, 0, TRange<int>(5, 50), 600, TRUE));
    EXPECT_EQ(m_loader.m_strError, "Files Use Different Interval Periods");
    EXPECT_FALSE(Load(five, ten, 0, TRange<int>(5, 50), 600, TRUE));
    EXPECT_EQ(m_loader.m_strError, "Files Use Different Interval Periods");
    // Loaded without messages, this pair fails silently, so m_boxes holds two texts and not three.
    EXPECT_FALSE(Load(daily, five));
    EXPECT_EQ(m_boxes,
              (std::vector<std::string>{
                  "Cannot compute Cross Correlation\nAnalysis when one file is Intraday\nData and the "
                  "other is Daily Data.",
                  "Cannot compute Cross Correlation\nAnalysis on Intraday files that\nuse different "
                  "Interval Periods."}));
}

TEST_F(CrossCorrelationLoaderTest, SpansAreHeldToFiveAndTwoHundred)
{
    const std::string a = WriteFile(m_dir, "A.csv", 1, 0, 722);
    const std::string b = WriteFile(m_dir, "B.csv", 2, 0, 722);
    // Only 100 entries are asked for, because 600 plus a span of 200 would need 800 and the files
    // have 722.
    ASSERT_TRUE(Load(a, b, 0, TRange<int>(3, 250), 100));
    int size = 0, rowLength = 0;
    TRange<int> range;
    ASSERT_NE(m_loader.GetCorrelationMatrix(&size, &rowLength, &range), nullptr);
    EXPECT_EQ(range.m_Min, 5);
    EXPECT_EQ(range.m_Max, 200);
    EXPECT_EQ(rowLength, 100);
    // Spans 5 to 200, both included, make 196 rows.
    EXPECT_EQ(size, 196 * 100);
}

TEST_F(CrossCorrelationLoaderTest, MissingFilesAndRefusedLoads)
{
    const std::string a = WriteFile(m_dir, "A.csv", 1, 0, 722);
    EXPECT_FALSE(Load(a, m_dir.File("none.csv")));
    EXPECT_EQ(m_loader.m_strError, "Invalid File Location");
    // Preset to 1 so that the check can tell that a failed load sets both to 0. The range may be
    // null.
    int size = 1, rowLength = 1;
    EXPECT_EQ(m_loader.GetCorrelationMatrix(&size, &rowLength, nullptr), nullptr);
    EXPECT_EQ(size + rowLength, 0);

    CFailingIngestor refusing;
    m_loader.m_pIngestor = &refusing;
    // The file exists, so the refusal comes from the ingestor and not from the check of the
    // location, and the first file already ends the load.
    EXPECT_FALSE(Load(a, a));
    EXPECT_EQ(m_loader.m_strError, "Failed to Load File 1");
    // The loader belongs to the fixture and outlives the local ingestor, so it must let go of it
    // before the test returns.
    m_loader.m_pIngestor = nullptr;
}

} // namespace
