/*
 * Checks the reader that collects log figures from a genetic optimiser and a trade system. Fake
 * engines answer fixed numbers, and their switches make them refuse some answers or report an
 * unfilled output. Most tests call the reader directly and compare its structures and result
 * codes. The last one installs it with SetLogEngineReader, lets CLogFile write two CSV files and
 * looks for the same numbers in their text.
 */
#include <gtest/gtest.h>

#include "app/core/ServerLogEngineReader.h"
#include "foundation/system/tests/EngineStubs.h"
#include "platform/core/Clock.h"
#include "portfolio/LogFile.h"
#include "portfolio/PortfolioInvestment.h"
#include "portfolio/tests/LogEngineFakes.h"
#include "portfolio/tests/TestDispatch.h"
#include "portfolio/tests/TestFiles.h"

namespace {

// An optimiser that answers the figures of a run of 1 h 2 min 5 s, and fills a weighted output
// request with 10.5, 11, 11.5 ... when asked to.
struct FiguresOptimiser : TestDispatch<enginestubs::StubGeneticNN<>> {
    CTimeSpan elapsed{3725};
    bool answerAverages = true;
    // With this off the values are still written but nDone stays 0, so a caller that looks only at
    // the HRESULT would take the output as complete.
    bool markDone = true;
    HRESULT outputResult = S_OK;
    TWeightedOutputRequest seen{};

    STDMETHODIMP get_ElapsedTime(CTimeSpan** out) override
    {
        *out = &elapsed;
        return S_OK;
    }
    STDMETHODIMP get_Generations(int* out) override
    {
        *out = 120;
        return S_OK;
    }
    STDMETHODIMP get_Progress(int* out) override
    {
        *out = 87;
        return S_OK;
    }
    STDMETHODIMP get_AvgLowError(double* out) override { return Average(0.0123, out); }
    STDMETHODIMP get_AvgValueDif(double* out) override { return Average(1.5, out); }
    STDMETHODIMP get_AvgEvalCorrelationCoef(double* out) override { return Average(0.85, out); }
    STDMETHODIMP get_AvgComplexityLevel(double* out) override { return Average(0.5, out); }
    STDMETHODIMP get_TrainCount(int* out) override
    {
        *out = 12345;
        return S_OK;
    }
    STDMETHODIMP GetWeightedAvgOutput(TWeightedOutputRequest* request) override
    {
        // The copy is taken before anything is filled in, so the tests see the request just as the
        // reader passed it, with nDone still 0.
        seen = *request;
        if (outputResult != S_OK) return outputResult;
        auto* values = static_cast<float*>(request->Results.pValues[0]);
        // Writes nFuture values and dates into the caller's arrays, which must be at least that
        // long. Dates step by 86400 seconds, one day for each value.
        for (int i = 0; i < request->Results.nFuture; ++i) {
            values[i] = 10.5f + 0.5f * static_cast<float>(i);
            request->Results.pDates[i] = enginelogs::kEngineLogsNow + i * 86400;
        }
        if (markDone) request->nDone = 1;
        return S_OK;
    }

    // When refusing, it leaves the output untouched, so a default set by the caller can survive.
    HRESULT Average(double value, double* out) const
    {
        if (!answerAverages) return E_NOTIMPL;
        *out = value;
        return S_OK;
    }
};

struct FiguresTradeSystem : TestDispatch<enginestubs::StubTradeSystemBase<>> {
    // 7260 seconds are 2 hours and 1 minute, which the performance log prints as 2:01.
    CTimeSpan total{7260};
    STDMETHODIMP get_Generations(INT* out) override
    {
        *out = 40;
        return S_OK;
    }
    STDMETHODIMP get_TotalTrainTime(CTimeSpan** out) override
    {
        *out = &total;
        return S_OK;
    }
};

CServerLogEngineReader& Reader()
{
    return CServerLogEngineReader::Instance();
}

TEST(ServerLogEngineReader, ReadsTheFiguresOfBothEngines)
{
    FiguresOptimiser optimiser;
    TPredSysLogFigures pred;
    ASSERT_TRUE(Reader().ReadPredSys(&optimiser, &pred));
    EXPECT_EQ(pred.ElapsedSeconds, 3725);
    EXPECT_EQ(pred.Generations, 120);
    EXPECT_EQ(pred.Progress, 87);
    EXPECT_FLOAT_EQ(pred.AvgLowError, 0.0123f);
    EXPECT_FLOAT_EQ(pred.AvgValueDif, 1.5f);
    EXPECT_FLOAT_EQ(pred.AvgCorrelation, 0.85f);
    EXPECT_FLOAT_EQ(pred.AvgComplexity, 0.5f);
    EXPECT_EQ(pred.TrainCount, 12345);

    FiguresTradeSystem trader;
    TTradeSysLogFigures trade;
    ASSERT_TRUE(Reader().ReadTradeSys(&trader, &trade));
    EXPECT_EQ(trade.Generations, 40);
    EXPECT_EQ(trade.TotalTrainSeconds, 7260);
}

TEST(ServerLogEngineReader, AFigureTheEngineDoesNotAnswerKeepsItsDefault)
{
    FiguresOptimiser optimiser;
    optimiser.answerAverages = false;
    TPredSysLogFigures pred;
    // The fake would answer 0.0123, so a remaining -1 shows that the reader left the field alone.
    // The read as a whole still succeeds, because the other figures are answered.
    pred.AvgLowError = -1;
    ASSERT_TRUE(Reader().ReadPredSys(&optimiser, &pred));
    EXPECT_EQ(pred.AvgLowError, -1);
    EXPECT_EQ(pred.Generations, 120);

    // An engine that answers nothing at all, and no engine, read nothing.
    enginelogs::FakeGeneticNN silent;
    // This fake gives the reader no figure, and that counts as a failed read just as a null engine
    // does.
    EXPECT_FALSE(Reader().ReadPredSys(&silent, &pred));
    EXPECT_FALSE(Reader().ReadPredSys(nullptr, &pred));
    TTradeSysLogFigures trade;
    EXPECT_FALSE(Reader().ReadTradeSys(nullptr, &trade));
}

TEST(ServerLogEngineReader, TheWeightedOutputIsAskedOfARankedPopulationAndCountsOnlyWhenFilled)
{
    // Each case pairs what the engine does with what the reader must return. A failure code passes
    // through unchanged, while success without nDone becomes S_FALSE.
    struct Case {
        HRESULT engine;
        bool markDone;
        HRESULT expected;
    } cases[] = {
        {S_OK, true, S_OK},
        {S_OK, false, S_FALSE}, // answered, but nothing was filled
        {S_FALSE, false, S_FALSE},
        {E_FAIL, false, E_FAIL},
    };
    for (const Case& c : cases) {
        FiguresOptimiser optimiser;
        optimiser.outputResult = c.engine;
        optimiser.markDone = c.markDone;
        float values[5] = {};
        LONGLONG dates[6] = {};
        TPredSysNNResults request{};
        request.pValues[0] = values;
        request.pDates = dates;
        request.nReserved = -1;
        request.nWeightSet = 1;
        request.nFuture = 5;
        request.nCapacity = 5;
        EXPECT_EQ(Reader().GetWeightedAvgOutput(&optimiser, &request), c.expected);
        // The reader sets this flag itself, since the caller's request has no such field filled in
        // here.
        EXPECT_EQ(optimiser.seen.nRecalculateFitness, 1);
        EXPECT_EQ(optimiser.seen.nWalkForwardMode, 0);
        EXPECT_EQ(optimiser.seen.nDone, 0);
        // The caller's own buffer reaches the engine, so the results land in it without being
        // copied back.
        EXPECT_EQ(optimiser.seen.Results.pValues[0], values);
        EXPECT_EQ(optimiser.seen.Results.nFuture, 5);
        if (c.expected == S_OK) {
            // The fifth value is 10.5 + 0.5 * 4 = 12.5, and the second date lies one day after the
            // first.
            EXPECT_EQ(values[4], 12.5f);
            EXPECT_EQ(dates[1], enginelogs::kEngineLogsNow + 86400);
        }
    }
    TPredSysNNResults request{};
    // No engine gives S_FALSE, the same answer as an output that was not filled, and not an error
    // code.
    EXPECT_EQ(Reader().GetWeightedAvgOutput(nullptr, &request), S_FALSE);
}

// The group logs print what the engines themselves answer.
TEST(ServerLogEngineReader, TheLogsLinesCarryTheEnginesFigures)
{
    // Fixes the clock so that the times in the log lines can be compared as plain text.
    QxFixedNowScope clock{enginelogs::kEngineLogsNow};
    ScratchFolder scratch{"serverlogreader"};
    ASSERT_FALSE(scratch.Path().empty());
    enginelogs::FakeTickerbook book;
    FiguresOptimiser optimiser;
    FiguresTradeSystem trader;
    CCOMContainer engines;
    engines.m_pTickerbook = &book;
    engines.m_pGeneticNN = &optimiser;
    engines.m_pTradeSystemBase = &trader;
    CZEVAPortfolioInvestment inv;
    inv.SetSymbol("XYZ");
    inv.Name = "Acme";
    inv.PredictionFile = "/data/Acme.zpf";
    CLogFile log;
    log.Folder = (scratch.Path() + "/").c_str();
    log.FileType = kLogCsv;
    SetLogEngineReader(&Reader());

    log.WritePerformanceLog(&inv, 0, &engines);
    const std::string performance = ReadAll(scratch.Path() + "/Acme's Performance Log.csv");
    // The log formats the raw figures: 1.5 becomes 1.500%, 0.85 becomes 85.00%, 0.5 becomes 50%,
    // and 3725 seconds become 1:02 with the 5 seconds dropped. The 40 after the train count is the
    // trade system's generations.
    EXPECT_NE(
        performance.find("\r\nAcme.zpf,3/10/26 3:00 PM,120,87%,0.0123,1.500%,85.00%,50%,Even,1:02,12345,40,"),
        std::string::npos)
        << performance;
    EXPECT_NE(performance.find(",2:01\r\n"), std::string::npos) << performance;

    EXPECT_EQ(log.WriteOutputLog(&inv, 0, &engines), 1);
    const std::string output = ReadAll(scratch.Path() + "/Acme's Output Log.csv");
    // The five outputs are the fake's 10.5 to 12.5 in steps of 0.5, so the log asked for five
    // periods. The prediction file appears without its folder.
    EXPECT_NE(
        output.find("Acme.zpf,3/10/26 3:00 PM,03/09/26,87%,10.5000,11.0000,11.5000,12.0000,12.5000\r\n"),
        std::string::npos)
        << output;

    // The installed reader would outlast this test, so it is removed again.
    SetLogEngineReader(nullptr);
    // The container was lent objects that live on the stack, so its pointers are cleared before it
    // goes out of scope.
    engines.m_pTickerbook = nullptr;
    engines.m_pGeneticNN = nullptr;
    engines.m_pTradeSystemBase = nullptr;
}

} // namespace
