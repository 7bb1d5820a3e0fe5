/*
 * Runs CLogFile against fake engines and compares the log files it leaves in a scratch folder with
 * expected text. The fixture fills one investment, hands the fakes to the log through a
 * CCOMContainer and installs a fake reader through a global setter; the clock is fixed so time
 * stamps can be compared literally. Each test picks a file type, writes a log and reads the file
 * back. The reader must be installed before a write and removed before the fixture goes away.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

#include "foundation/system/tests/EngineStubs.h"
#include "interfaces/IGeneticNN.h"
#include "interfaces/ITradeSystemBase.h"
#include "platform/core/Clock.h"
#include "portfolio/LogFile.h"
#include "portfolio/PortfolioInvestment.h"
#include "portfolio/tests/LogEngineFakes.h"
#include "portfolio/tests/TestDispatch.h"
#include "portfolio/tests/TestFiles.h"

namespace {

// Shares its value with the engine fakes, so the dates they report and the time stamps in the logs
// agree.
constexpr __time64_t kNow = enginelogs::kEngineLogsNow;
constexpr __time64_t kDay = 86400;

class EngineLogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(scratch.Path().empty());
        dir = scratch.Path();
        // The folder carries its trailing slash here, while the tests add the slash themselves
        // when they build a path from dir.
        log.Folder = (dir + "/").c_str();
        inv.SetSymbol("XYZ");
        inv.Name = "Acme";
        // The comma in the file name is deliberate: it forces quoting in CSV, while the text and
        // HTML logs must show the name as it is.
        inv.PredictionFile = "/data/Acme, Inc.zpf";
        inv.LastPrice = 10;
        // Gross profit less gross loss, 1500 - 250.25, is the 1249.75 the performance logs print,
        // and the return of 0.125 prints as 12.50%.
        inv.TradeSysResults.ProfitAndLoss.AllTrades.GrossProfit = 1500;
        inv.TradeSysResults.ProfitAndLoss.AllTrades.GrossLoss = 250.25f;
        inv.TradeSysResults.ProfitAndLoss.AnnualReturn = 0.125f;
        engines.m_pTickerbook = &book;
        engines.m_pGeneticNN = &genetic;
        engines.m_pTradeSystemBase = &trader;
        SetLogEngineReader(&reader);
    }
    void TearDown() override
    {
        // The reader is registered globally while the object is a member of this fixture, so it
        // must be unregistered before the member is destroyed.
        SetLogEngineReader(nullptr);
        // The container is left without pointers to the fakes, which are members of the fixture
        // and not objects it could own.
        engines.m_pTickerbook = nullptr;
        engines.m_pGeneticNN = nullptr;
        engines.m_pTradeSystemBase = nullptr;
    }

    QxFixedNowScope clock{kNow};
    ScratchFolder scratch{"enginelogs"};
    std::string dir;
    CLogFile log;
    CZEVAPortfolioInvestment inv;
    enginelogs::FakeTickerbook book;
    enginelogs::FakeGeneticNN genetic;
    enginelogs::FakeTradeSystem trader;
    enginelogs::FakeReader reader;
    CCOMContainer engines;
};

TEST_F(EngineLogs, OutputLogAsCsvAndText)
{
    log.FileType = kLogCsv;
    EXPECT_EQ(log.WriteOutputLog(&inv, 0, &engines), 1);
    // The fake keeps the request it was given: five future values, no history and a single value
    // array, so the second array pointer is null.
    EXPECT_EQ(reader.seen.nFuture, 5);
    EXPECT_EQ(reader.seen.nCapacity, 5);
    EXPECT_EQ(reader.seen.nHistory, 0);
    EXPECT_EQ(reader.seen.nReserved, -1);
    EXPECT_EQ(reader.seen.nWeightSet, 1);
    EXPECT_EQ(reader.seen.pValues[1], nullptr);
    // The heading is padded with empty columns to nine, matching the row's four leading fields and
    // five outputs. Only the name with the comma is quoted.
    EXPECT_EQ(ReadAll(dir + "/Acme's Output Log.csv"),
              "File,Time Stamp,Last File's Date,Confidence Level,Output...,,,,\r\n"
              "\"Acme, Inc.zpf\",3/10/26 3:00 PM,03/09/26,87%,10.5000,11.0000,11.5000,12.0000,12.5000\r\n");

    log.FileType = kLogText;
    // With the tomorrow output alone the text log has one prediction line: 10.5 against the last
    // price of 10 is +5.00%.
    log.LogFiveDayOutput = 0;
    log.LogTomorrowOutput = 1;
    EXPECT_EQ(log.WriteOutputLog(&inv, 0, &engines), 1);
    EXPECT_EQ(
        ReadAll(dir + "/Acme's Output Log.txt"),
        "File Name:\tAcme, Inc.zpf\r\nTime Stamp:\t3/10/26 3:00 PM\r\nLast Close:\t03/09/26 at 10.0000\r\n"
        "Confidence Level:\t87%\r\n03/10/26:\t10.5000\t+5.00%\r\n\r\n");
}

// Takes away one requirement at a time and restores it before the next, so each 0 has a single
// cause: a failing reader, an empty prediction file, no genetic engine, and finally no output
// selected.
TEST_F(EngineLogs, OutputLogNeedsItsEnginesAndAPredictionFile)
{
    log.FileType = kLogCsv;
    reader.output = E_FAIL;
    EXPECT_EQ(log.WriteOutputLog(&inv, 0, &engines), 0);
    reader.output = S_OK;
    inv.PredictionFile.Empty();
    EXPECT_EQ(log.WriteOutputLog(&inv, 0, &engines), 0);
    inv.PredictionFile = "x.zpf";
    engines.m_pGeneticNN = nullptr;
    EXPECT_EQ(log.WriteOutputLog(&inv, 0, &engines), 0);
    engines.m_pGeneticNN = &genetic;
    log.LogFiveDayOutput = log.LogTomorrowOutput = 0;
    EXPECT_EQ(log.WriteOutputLog(&inv, 0, &engines), 0);
}

TEST_F(EngineLogs, PerformanceLogAsCsv)
{
    log.FileType = kLogCsv;
    // A name without a comma, so this row is expected without quotes.
    inv.PredictionFile = "/data/Acme.zpf";
    log.WritePerformanceLog(&inv, 0, &engines);
    const std::string header = "File,Time Stamp,Pred Sys Generation,Pred Sys Confidence Level,Avg Low "
                               "Error,Avg Value Difference,Avg "
                               "Correlation Coef,Avg Complexity Level,Overall Movement Direction,Pred Sys "
                               "Elapsed Time,Total Passes,Trade Sys "
                               "Generation,Last Trade Position,Trade Sys Confidence Level,Total "
                               "Profit,Annualized Return,Trade Sys Elapsed "
                               "Time\r\n";
    EXPECT_EQ(
        ReadAll(dir + "/Acme's Performance Log.csv"),
        header +
            "Acme.zpf,3/10/26 3:00 PM,120,87%,0.0123,1.500%,85.00%,50%,Even,1:02,12345,40,Unknown,0%,1249.75,"
            "12.50%,2:01\r\n");

    // The trade-system part alone starts with the file and the time stamp.
    log.LogPredSysPerformance = 0;
    // The file already holds the first row. With overwriting on, only the heading and the new row
    // may remain, which is what the exact comparison below proves.
    log.OverwriteEveryTime = 1;
    log.WritePerformanceLog(&inv, 0, &engines);
    EXPECT_EQ(ReadAll(dir + "/Acme's Performance Log.csv"),
              header + "Acme.zpf,3/10/26 3:00 PM,40,Unknown,0%,1249.75,12.50%,2:01\r\n");
}

TEST_F(EngineLogs, PerformanceLogHtmlColoursTheMovement)
{
    log.FileType = kLogHtml;
    TPredSysResults& p = inv.PredSysResults;
    ASSERT_TRUE(p.Allocate(1, 1, 2));
    // Both predictions are 11 against a base price of 10, which gives the green "Up (+10.00%)"
    // cell. The CSV test above leaves the predictions unset and gets "Even".
    p.Sections[2].Values[0] = 11;
    p.Sections[2].Values[1] = 11;
    // The predictions are dated one and two days after the fixed clock, so they lie in the future
    // for the log.
    p.Sections[2].Times[0] = CTime(kNow + kDay);
    p.Sections[2].Times[1] = CTime(kNow + 2 * kDay);
    p.BasePrice = 10;
    log.WritePerformanceLog(&inv, 0, &engines);
    const std::string text = ReadAll(dir + "/Acme's Performance Log.htm");
    EXPECT_NE(text.find("<table border=\"1\" width=\"1732\" id=\"PerformanceTable1\""), std::string::npos)
        << text;
    EXPECT_NE(
        text.find("<td align=\"center\" width=\"95\"><font color=\"#007F00\" size=\"2\"><b>Up (+10.00%)</b>"),
        std::string::npos)
        << text;
    // The thousands separator and the file name's comma stay inside their cells.
    EXPECT_NE(text.find("<td align=\"right\" width=\"73\"><font size=\"2\">12,345</font></td>"),
              std::string::npos);
    EXPECT_NE(text.find("<td width=\"234\"><font size=\"2\">Acme, Inc.zpf</font></td>"), std::string::npos);
    EXPECT_NE(text.find("<td align=\"right\" width=\"123\"><font size=\"2\">1,249.75</font></td>"),
              std::string::npos);
}

TEST_F(EngineLogs, WithoutAReaderNothingIsWritten)
{
    SetLogEngineReader(nullptr);
    log.FileType = kLogCsv;
    EXPECT_EQ(log.WriteOutputLog(&inv, 0, &engines), 0);
    log.WritePerformanceLog(&inv, 0, &engines);
    // access returns -1 when the path does not exist, so this checks that not even an empty file
    // or a lone heading was created.
    EXPECT_EQ(access((dir + "/Acme's Performance Log.csv").c_str(), F_OK), -1);
}

} // namespace
