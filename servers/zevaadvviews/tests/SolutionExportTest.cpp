#include "servers/zevaadvviews/SolutionExport.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/core/tests/FileTestSupport.h"
#include "portfolio/Investment.h"
#include "servers/zevaadvviews/IndicatorNames.h"
#include "servers/zevaadvviews/tests/SolutionExportFixture.h"

namespace {

// Ten bars; the range starts at entry 3 (start thumb 2) and ends two periods past the last bar.
TSolutionExportJob MakeJob(const exporttest::ExportEngines& e, int kind, const std::string& file)
{
    TSolutionExportJob job;
    job.indicators = e.book->inputs;
    job.order = {IND_CLOSE, IND_CLOSE_SECOND, 44, IND_VOLUME};
    job.solutionsKind = kind;
    // Seven rows, entries 3 to 9, which are the bars of 01/05 to 01/13.
    job.backCount = 10 - 2 - 1;
    // Two future rows, 01/16 and 01/17, since the weekend after the last bar is skipped.
    job.futureCount = 11 - 10 + 1;
    job.bestCount = 3;
    // Counted from 0: index 4 is headed "Solution 5" and its outputs start at 104.
    job.solutionIndex = 4;
    job.path = file.c_str();
    // Only the .txt ending selects tabs; other names, with or without an extension, get type 0 and
    // commas.
    job.fileType = file.ends_with(".txt") ? kExportTabSeparated : 0;
    return job;
}

constexpr const char* kHeader = "Date,Close,Base 3 Day Standard MA,3 Day Standard MA,Volume";

// Columns follow the ranking 4, 1, 7, so their first outputs are 104, 101 and 107. History outputs
// run from slot 0 on 01/05 to slot 6 on 01/13: 104 + 6 × 0.125 = 104.75. Future rows count from
// slot 0 again, which gives 104 on 01/16 and 104.125 on 01/17. They leave the four indicator cells
// empty, hence five commas after the date.
constexpr const char* kBestThree = "Date,Close,Base 3 Day Standard MA,3 Day Standard MA,Volume,"
                                   "Best Solution 1,Best Solution 2,Best Solution 3\r\n"
                                   "01/17/23,,,,,104.1250,101.1250,107.1250\r\n"
                                   "01/16/23,,,,,104.0000,101.0000,107.0000\r\n"
                                   "01/13/23,109.0000,108.0000,108.0000,1090,104.7500,101.7500,107.7500\r\n"
                                   "01/12/23,108.0000,107.0000,107.0000,1080,104.6250,101.6250,107.6250\r\n"
                                   "01/11/23,107.0000,106.0000,106.0000,1070,104.5000,101.5000,107.5000\r\n"
                                   "01/10/23,106.0000,105.0000,105.0000,1060,104.3750,101.3750,107.3750\r\n"
                                   "01/09/23,105.0000,104.0000,104.0000,1050,104.2500,101.2500,107.2500\r\n"
                                   "01/06/23,104.0000,103.0000,103.0000,1040,104.1250,101.1250,107.1250\r\n"
                                   "01/05/23,103.0000,102.0000,102.0000,1030,104.0000,101.0000,107.0000\r\n";

// Swapping each comma is enough because the expected texts hold commas only as separators.
std::string Tabs(std::string text)
{
    for (char& c : text)
        if (c == ',') c = '\t';
    return text;
}

class SolutionExportTest : public ::testing::Test {
protected:
    std::string Export(const TSolutionExportJob& job, const CInvestment* investment = nullptr,
                       BOOL flag = FALSE)
    {
        // A non-fatal check, so the file is still read and compared when the export reports
        // failure.
        EXPECT_TRUE(WriteSolutionExport(job, investment, flag, e.container));
        return qxtest::ReadBytes(job.path.GetString());
    }
    // Declared before the engines, so the zone is already set when their constructor works out bar
    // times and weekdays in local time.
    predgraph::ScopedLocalZone zone{"America/New_York"};
    exporttest::ExportEngines e;
    qxtest::TempFolder folder;
};

TEST_F(SolutionExportTest, BestSolutionsFileHasFutureRowsFirstThenTheDataNewestFirst)
{
    EXPECT_EQ(Export(MakeJob(e, kExportBestSolutions, folder / "a.csv")), kBestThree);
    EXPECT_EQ(Export(MakeJob(e, kExportBestSolutions, folder / "a.txt")), Tabs(kBestThree));
    // A file without an extension gets commas, as the chooser's type code gives it.
    EXPECT_EQ(Export(MakeJob(e, kExportBestSolutions, folder / "plain")), kBestThree);
    // One fitness calculation for each of the three exports.
    EXPECT_EQ(e.optimizer->genetics.fitnessCalculations.load(), 3);
}

TEST_F(SolutionExportTest, ThePriceFormatFlagWritesPriceLikeCodesAndOutputsAsFractions)
{
    CInvestment eighths;
    eighths.FractionMode = 0;
    TSolutionExportJob job = MakeJob(e, kExportOneSolution, folder / "f.csv");
    job.futureCount = 0;
    // The two rows take outputs 0 and 1, so 01/13 gets 104.125, which the flag turns into 104 1/8,
    // and 01/12 gets 104, written without a fraction. The volume reads the same in either format.
    job.backCount = 2;
    EXPECT_EQ(Export(job, &eighths, TRUE), std::string(kHeader) + ",Solution 5\r\n" +
                                               "01/13/23,109,108,108,1090,104 1/8\r\n"
                                               "01/12/23,108,107,107,1080,104\r\n");
    // Without the flag, or without an investment, the numbers keep their decimals.
    const std::string plain = std::string(kHeader) + ",Solution 5\r\n" +
                              "01/13/23,109.0000,108.0000,108.0000,1090,104.1250\r\n"
                              "01/12/23,108.0000,107.0000,107.0000,1080,104.0000\r\n";
    EXPECT_EQ(Export(job, &eighths, FALSE), plain);
    EXPECT_EQ(Export(job, nullptr, TRUE), plain);
}

TEST_F(SolutionExportTest, KindsNameTheirColumnsAndPlaceTheirOutputs)
{
    TSolutionExportJob one = MakeJob(e, kExportOneSolution, folder / "one.csv");
    one.futureCount = 1;
    one.backCount = 2;
    // The value 104.0000 appears twice because the future row and the oldest data row both take
    // slot 0, each of its own request.
    EXPECT_EQ(Export(one), std::string(kHeader) + ",Solution 5\r\n" +
                               "01/16/23,,,,,104.0000\r\n"
                               "01/13/23,109.0000,108.0000,108.0000,1090,104.1250\r\n"
                               "01/12/23,108.0000,107.0000,107.0000,1080,104.0000\r\n");
    // The weighted average reports no output count: its data rows carry no network cell.
    TSolutionExportJob weighted = one;
    weighted.solutionsKind = kExportWeightedAverage;
    // A data row without a network cell ends right after the volume, with no trailing separator.
    EXPECT_EQ(Export(weighted), std::string(kHeader) + ",Weighted Avg of Best\r\n" +
                                    "01/16/23,,,,,200.0000\r\n"
                                    "01/13/23,109.0000,108.0000,108.0000,1090\r\n"
                                    "01/12/23,108.0000,107.0000,107.0000,1080\r\n");
    // Without network columns a range that ends 3 bars before the last entry stops there, and a
    // range into the future ends at the last entry.
    TSolutionExportJob none = one;
    none.solutionsKind = kExportNoSolutions;
    // Five entries back from the last bar are entries 5 to 9. The -3 below drops the newest three,
    // which leaves 5 and 6, the bars of 01/09 and 01/10.
    none.backCount = 10 - 4 - 1;
    none.futureCount = -3;
    EXPECT_EQ(Export(none), std::string(kHeader) + "\r\n" +
                                "01/10/23,106.0000,105.0000,105.0000,1060\r\n"
                                "01/09/23,105.0000,104.0000,104.0000,1050\r\n");
    // Future rows exist only for network outputs, so here the count of 5 adds none.
    none.futureCount = 5;
    none.backCount = 1;
    EXPECT_EQ(Export(none), std::string(kHeader) + "\r\n01/13/23,109.0000,108.0000,108.0000,1090\r\n");
    // The one-solution and the weighted exports account for the two calculations; the two exports
    // without network columns add none.
    EXPECT_EQ(e.optimizer->genetics.fitnessCalculations.load(), 2);
}

TEST_F(SolutionExportTest, RangesBeyondTheDataAndTheRankingStayInBounds)
{
    // More best solutions than the ranking holds, a start before the first bar, an output count
    // shorter than asked: every index stays inside its array (the sanitizer build checks).
    TSolutionExportJob job = MakeJob(e, kExportBestSolutions, folder / "wide.csv");
    // The ranking names three solutions, so three columns are written, not 40.
    job.bestCount = 40;
    job.backCount = 25;
    job.futureCount = 90;
    e.optimizer->delivered = 4;
    const std::string text = Export(job);
    const std::string header = std::string(kHeader) + ",Best Solution 1,Best Solution 2,Best Solution 3\r\n";
    ASSERT_EQ(text.substr(0, header.size()), header);
    int lines = 0;
    for (char c : text)
        lines += c == '\n';
    // The header, 90 future rows and the ten bars that exist, although 25 were asked for.
    EXPECT_EQ(lines, 1 + 90 + 10);
    // The oldest bars lie before the four outputs delivered: no network cells there.
    EXPECT_NE(text.find("01/02/23,100.0000,0.0000,0.0000,1000\r\n"), std::string::npos) << text;
    // The four delivered outputs belong to the newest four bars, 01/10 to 01/13, so output 0 lands
    // on 01/10.
    EXPECT_NE(text.find("01/10/23,106.0000,105.0000,105.0000,1060,104.0000,101.0000,107.0000\r\n"),
              std::string::npos)
        << text;
}

TEST_F(SolutionExportTest, AColumnShortOfHistoryKeepsTheValuesItCanHave)
{
    TSolutionExportJob job = MakeJob(e, kExportNoSolutions, folder / "h.csv");
    job.order = {44};
    job.backCount = 10;
    job.futureCount = 0;
    const std::string text = Export(job);
    // Three closes are first available on 01/04: (100 + 101 + 102) / 3 = 101. The row before it is
    // still written, with 0.
    EXPECT_NE(text.find("01/04/23,101.0000\r\n01/03/23,0.0000\r\n"), std::string::npos) << text;
}

TEST_F(SolutionExportTest, FailedRequestsDropTheirRows)
{
    TSolutionExportJob job = MakeJob(e, kExportBestSolutions, folder / "fail.csv");
    // Export still expects TRUE: a failed request shortens the file but does not count as a failed
    // write.
    e.optimizer->fail = true;
    // Both requests fail: the header stays alone.
    EXPECT_EQ(Export(job), std::string(kHeader) + ",Best Solution 1,Best Solution 2,Best Solution 3\r\n");
}

TEST_F(SolutionExportTest, AFailedWriteLeavesTheEarlierFile)
{
    const std::string path = folder / "keep.csv";
    qxtest::WriteBytes(path, "old,bytes\r\n");
    // The setter returns the writer it replaces, which is kept so that it can be put back.
    auto previous = SetSolutionExportWriterForTesting([](CFile& file, const CString& text) {
        // Half the text goes out before the failure, so an export that wrote straight into the
        // destination would fail the byte check below.
        file.Write(static_cast<const char*>(text), static_cast<UINT>(text.GetLength() / 2));
        return false;
    });
    EXPECT_FALSE(WriteSolutionExport(MakeJob(e, kExportBestSolutions, path), nullptr, FALSE, e.container));
    // Restored before the next check, which would otherwise fail because of the replaced writer
    // and not because of the absent folder.
    SetSolutionExportWriterForTesting(std::move(previous));
    EXPECT_EQ(qxtest::ReadBytes(path), "old,bytes\r\n");
    // A folder that does not exist cannot take the file.
    EXPECT_FALSE(WriteSolutionExport(MakeJob(e, kExportBestSolutions, folder / "no/such.csv"), nullptr, FALSE,
                                     e.container));
}

TEST_F(SolutionExportTest, NetworkColumnsNeedTheOptimiser)
{
    e.container.m_pGeneticNN->Release();
    // The container's reference was just given up; clearing the pointer keeps the fixture's
    // ReleaseAll from releasing it a second time.
    e.container.m_pGeneticNN = nullptr;
    EXPECT_ANY_THROW(
        WriteSolutionExport(MakeJob(e, kExportBestSolutions, folder / "x.csv"), nullptr, FALSE, e.container));
    // The same export succeeds without network columns, since the bars alone supply its cells.
    EXPECT_TRUE(
        WriteSolutionExport(MakeJob(e, kExportNoSolutions, folder / "x.csv"), nullptr, FALSE, e.container));
}

TEST(SolutionExportNames, NoNameHoldsASeparator)
{
    for (int code = 0; code < kIndicatorCodeCount; ++code)
        for (int bars = 0; bars < 2; ++bars) {
            // Names go into the header row unquoted, so a comma, tab or line break inside one
            // would shift the columns under it. The loops cover each code with both values of
            // bars.
            const std::string name = GetIndicatorName({code, 14, 0, bars}).GetString();
            EXPECT_EQ(name.find_first_of(",\t\r\n"), std::string::npos) << code;
        }
}

} // namespace
