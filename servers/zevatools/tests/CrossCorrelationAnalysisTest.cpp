// The cross-correlation tool's lag search and folder batch over generated price files.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "servers/zevatools/tests/CorrelationTestFiles.h"
#include "servers/zevatools/tests/ToolsTestRig.h"
#include "servers/zevatools/tools/CrossCorrelationAnalysis.h"

namespace {

using corrtest::WriteDelayedWalk;

// Reads in binary so that the \r\n line ends, which the tests check, arrive unchanged. A file that
// cannot be opened gives an empty string.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class CrossCorrelationAnalysisTest : public toolsrig::ToolsTest {
protected:
    comtest::TempDir m_dir;
    CCrossCorrelationAnalysis m_analysis;
};

TEST_F(CrossCorrelationAnalysisTest, TheLagSearchFindsTheDelayEitherWay)
{
    const std::string a = WriteDelayedWalk(m_dir, "aaa.csv", 0);
    const std::string b = WriteDelayedWalk(m_dir, "bbb.csv", 4);
    // The second file repeats the first four entries later, so the first leads and the best lag is
    // +4.
    stBestLag best;
    std::vector<int> lags;
    ASSERT_TRUE(m_analysis.SearchBestLag(a.c_str(), b.c_str(), -15, 15, FALSE, &best,
                                         [&](int lag) { lags.push_back(lag); }));
    EXPECT_EQ(best.lag, 4);
    EXPECT_NEAR(best.confidence, 100.0, 1e-6);
    // -15 to 15 makes 31 lags, but lag 0 is not tried, so the callback runs 30 times.
    EXPECT_EQ(lags.size(), 30u);
    EXPECT_EQ(std::count(lags.begin(), lags.end(), 0), 0);
    EXPECT_EQ(best.leader, "AAA");
    EXPECT_EQ(best.follower, "BBB");
    // Find returning 0 means the verdict starts with this text. It is compared only up to "will",
    // as what follows depends on the prices.
    ASSERT_TRUE(m_analysis.AnalyzeFilePair(a.c_str(), b.c_str(), 4, FALSE));
    EXPECT_EQ(
        m_analysis.m_Result.verdict.text.Find("BBB Cross Correlated to AAA by +4 Day(s).\nTherefore AAA "
                                              "Predicts BBB will "),
        0);

    // With the files swapped the lag changes its sign, yet the verdict must name the same leader
    // and the same +4 days.
    ASSERT_TRUE(m_analysis.SearchBestLag(b.c_str(), a.c_str(), -15, 15, FALSE, &best));
    EXPECT_EQ(best.lag, -4);
    ASSERT_TRUE(m_analysis.AnalyzeFilePair(b.c_str(), a.c_str(), -4, FALSE));
    EXPECT_EQ(
        m_analysis.m_Result.verdict.text.Find("BBB Cross Correlated to AAA by +4 Day(s).\nTherefore AAA "
                                              "Predicts BBB will "),
        0);
    EXPECT_NE(m_analysis.m_Result.verdict.text.Find("with a 100.00% confidence."), -1);

    // A folder pattern is no single file: the pair analysis refuses it and leaves the reason in
    // m_strError.
    EXPECT_FALSE(m_analysis.AnalyzeFilePair((m_dir.Path() + "/*.csv").c_str(), a.c_str(), 0, FALSE));
    EXPECT_EQ(m_analysis.m_strError, "Invalide File Location");
}

TEST_F(CrossCorrelationAnalysisTest, ABatchOverOneFolderSearchesEveryOrderedPairAndRanksTheExport)
{
    WriteDelayedWalk(m_dir, "a.csv", 0);
    WriteDelayedWalk(m_dir, "b.csv", 3);
    // The comma in this name forces the export to quote the path.
    WriteDelayedWalk(m_dir, "c,d.csv", 7);
    const CString folder = (m_dir.Path() + "/*.csv").c_str();
    // The export goes to a folder of its own, since result.csv would match the *.csv pattern being
    // searched.
    comtest::TempDir out;
    const std::string target = out.File("result.csv");
    std::vector<int> done;
    const auto result =
        m_analysis.RunDirectoryBatch(folder, folder, target.c_str(), [&](int pairsDone, int pairs) {
            // Three files on either side make 3 x 3 = 9 pairs. A file met with itself counts
            // towards the progress, though it gets no line in the export.
            EXPECT_EQ(pairs, 9);
            done.push_back(pairsDone);
        });
    EXPECT_EQ(done, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    // Only negative lags are searched: the best pair is the later file against the earlier one.
    EXPECT_NEAR(result.bestConfidence, 100.0, 1e-6);
    // b repeats a three entries later, and with the later file first the lag is negative.
    EXPECT_EQ(result.bestLag, -3);
    EXPECT_EQ(std::string(result.best1.GetString()), m_dir.File("b.csv"));
    EXPECT_EQ(std::string(result.best2.GetString()), m_dir.File("a.csv"));
    EXPECT_FALSE(result.exportFailed);

    const std::string text = ReadText(target);
    std::vector<std::string> lines;
    std::stringstream s(text);
    // getline splits at \n only, so each \r stays at the end of its line, as the header comparison
    // expects.
    for (std::string line; std::getline(s, line);)
        lines.push_back(line);
    // The header and the six pairs of different files.
    ASSERT_EQ(lines.size(), 7u) << text;
    EXPECT_EQ(lines[0],
              "File1,File2,Offset,Total Avg,Last Avg,Confidence Level,Leader Symbol,Follower Symbol,Days "
              "Offset,Move Percent,New Value,Date\r");
    // The confidences fall from line to line; no file is paired with itself; a comma is quoted.
    double previous = 1e9;
    int quoted = 0;
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        quoted += l.find("\"" + m_dir.File("c,d.csv") + "\"") != std::string::npos;
        // Takes the line up to the end of the first path. For a quoted path this includes the
        // opening quote, so a file paired with itself would still repeat it later in the line.
        const std::string first = l.substr(0, l.find(".csv") + 4);
        EXPECT_EQ(l.find(first, first.size()), std::string::npos) << l;
        if (l.find("Confidence Level at 0% - No Predictive Capabilities") != std::string::npos) {
            // Such a line has words where the number would stand. It counts as 0, so any line
            // after it must be at 0 too.
            previous = 0;
            continue;
        }
        // Counting starts behind the second path, so a comma inside a file name does no harm. The
        // four commas passed end File2, Offset, Total Avg and Last Avg, which leaves the
        // confidence next.
        size_t at = l.rfind(".csv");
        for (int field = 0; field < 4; ++field)
            at = l.find(',', at + 1);
        const double confidence = std::stod(l.substr(at + 1));
        EXPECT_LE(confidence, previous) << l;
        previous = confidence;
    }
    // The file with the comma takes part in four of the six pairs, twice on each side.
    EXPECT_EQ(quoted, 4);
    EXPECT_EQ(lines[1].find(m_dir.File("b.csv") + "," + m_dir.File("a.csv") + ",-3,"), 0u) << lines[1];
}

TEST_F(CrossCorrelationAnalysisTest, BatchEndsEmptiesStopsAndFailedExports)
{
    comtest::TempDir empty;
    const CString none = (empty.Path() + "/*.csv").c_str();
    WriteDelayedWalk(m_dir, "a.csv", 0, 300);
    WriteDelayedWalk(m_dir, "b.csv", 1, 300);
    const CString folder = (m_dir.Path() + "/*.csv").c_str();
    // emptyLocation tells which of the two folders held no files, 1 for the first and 2 for the
    // second.
    EXPECT_EQ(m_analysis.RunDirectoryBatch(none, folder, "").emptyLocation, 1);
    EXPECT_EQ(m_analysis.RunDirectoryBatch(folder, none, "").emptyLocation, 2);

    // Every pair fails (too few entries): the export holds the header and "No Results".
    const std::string target = empty.File("out.txt");
    const auto failed = m_analysis.RunDirectoryBatch(folder, folder, target.c_str());
    // Pairs that fail still count as done: two files make four.
    EXPECT_EQ(failed.pairsDone, 4);
    // Skips the header with its line end; "No Results" must be all that follows, without a line
    // end of its own.
    EXPECT_EQ(ReadText(target).substr(ReadText(target).find("\r\n") + 2), "No Results");

    // A target that cannot be written is reported.
    const auto blocked = m_analysis.RunDirectoryBatch(folder, folder, empty.Path().c_str());
    // The target is an existing folder, which cannot be opened as a file and must still be there
    // afterwards.
    EXPECT_TRUE(blocked.exportFailed);
    EXPECT_TRUE(std::filesystem::is_directory(empty.Path()));

    // A stop during the first pair ends the batch after it.
    const auto stopped =
        m_analysis.RunDirectoryBatch(folder, folder, "", [&](int, int) { m_analysis.m_bStop = 1; });
    // The callback runs after a pair is finished, so one of the four pairs is done when the stop
    // takes effect.
    EXPECT_EQ(stopped.pairsDone, 1);
}

} // namespace
