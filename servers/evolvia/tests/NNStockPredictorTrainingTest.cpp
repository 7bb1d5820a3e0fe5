// The training thread and the prediction-system section of the optimiser.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>

#include "foundation/files/tests/ArchiveBytes.h"
#include "platform/core/ArchiveException.h"
#include "servers/evolvia/NNStockPredictorImp.h"
#include "servers/evolvia/tests/OptimizerTestSupport.h"

using namespace optimizertest;

namespace {

// Runs the optimiser's real training thread over fake networks and checks how a run starts, stops,
// posts its results and is saved. Hooks on the fakes decide what a pass or an evaluation does, so
// a test can request a stop, fail or block at an exact pass. Tests wait for the thread to end
// before reading the fakes, then pump the posted messages to collect the forecasts. The section
// tests build expected bytes by hand and load them into a second optimiser. The stop limits are
// static and shared between tests, so they are saved before and restored after each one.
class Training : public OptimizerFixture {
protected:
    void SetUp() override
    {
        OptimizerFixture::SetUp();
        savedWaitMs = CNNStockPredictorImp::StopWaitMs;
        savedWaits = CNNStockPredictorImp::StopWaits;
    }
    void TearDown() override
    {
        CNNStockPredictorImp::StopWaitMs = savedWaitMs;
        CNNStockPredictorImp::StopWaits = savedWaits;
        OptimizerFixture::TearDown();
    }
    bool WaitUntilStopped()
    {
        const bool stopped = CRecordingWnd::WaitFor([&] { return !engine->IsTraining.load(); });
        // Joined even when the wait timed out. After the join the thread no longer writes, so the
        // plain counters of the fakes can be read without a race.
        engine->JoinTrainingThread();
        return stopped;
    }
    std::vector<RecordedMessage> QueuedOf(UINT message)
    {
        std::vector<RecordedMessage> out;
        for (const RecordedMessage& m : Queued())
            if (m.message == message) out.push_back(m);
        return out;
    }

    // The evaluated bars' forecasts and the future ones, ranked afresh: what an opened copy of
    // the saved file gives. Empty when the engines give nothing.
    std::vector<float> FreshForecast()
    {
        // Clearing the flag and asking for a recalculation below force a new ranking. The engine's
        // order of solutions is therefore changed by this call.
        engine->FitnessCalculated = FALSE;
        constexpr int kFuture = 30;
        // Three blocks of evaluation length plus 30 future entries, the same extent as the three
        // sections of a results record.
        const int total = 3 * kEvalEntries + kFuture;
        std::vector<float> values(total);
        std::vector<LONGLONG> dates(total);
        TWeightedOutputRequest request{};
        request.Results.pValues[0] = values.data();
        request.Results.pDates = dates.data();
        request.Results.nReserved = -1;
        request.Results.nWeightSet = 1;
        request.Results.nHistory = 3 * kEvalEntries;
        request.Results.nFuture = kFuture;
        request.Results.nCapacity = total;
        request.nRecalculateFitness = 1;
        if (engine->GetWeightedAvgOutput(&request) != 1) return {};
        // The first two blocks are the part before the evaluated bars and are dropped, which
        // leaves the same stretch that Forecast collects from a record.
        return std::vector<float>(values.begin() + 2 * kEvalEntries, values.end());
    }

    DWORD savedWaitMs = 0;
    int savedWaits = 0;
};

// The evaluated bars' forecasts and the future ones of a results record, oldest first.
std::vector<float> Forecast(const TPredSysResults& r)
{
    std::vector<float> out;
    // Starts at section 1 to leave out the bars before the evaluated ones. A section without
    // values adds nothing, whatever its count says.
    for (int s = 1; s < 3; ++s)
        for (int k = 0; r.Sections[s].Values && k < r.Sections[s].Count; ++k)
            out.push_back(r.Sections[s].Values[k]);
    return out;
}

// Blocks every pass until released, whatever the optimiser asks.
struct TGate {
    // Atomic, because the test opens the gate while the training thread is spinning on it.
    std::atomic<bool> open{false};
    HRESULT Pass()
    {
        while (!open.load())
            std::this_thread::yield();
        return S_OK;
    }
};

} // namespace

// No population is made here, so the start has to be refused without leaving the training flag
// set.
TEST_F(Training, WithoutDataNothingStarts)
{
    EXPECT_EQ(engine->StartTraining(), 0);
    EXPECT_FALSE(engine->IsTraining.load());
}

TEST_F(Training, CutOutOnlyInThePassOfANewLowAndAFloorOfOneHundredPasses)
{
    Populate();
    engine->MaxPassesAllowed = 50; // the floor of 100 holds
    // Solution 0: under the cut-out in pass 3 without a new low, with one in pass 5.
    Net(0).OnTrain = [](FakeNet& n) {
        // Pass 3 has the low error but no new low and must go on; pass 5 has both and ends the
        // solution. Checking the error alone would give 3 passes.
        n.TestError = n.TrainPasses == 3 || n.TrainPasses == 5 ? 0.05f : 5.0f;
        n.NewLow = n.TrainPasses == 5 ? 1 : 0;
        return S_OK;
    };
    // Solution 1 never reaches a low; solution 2 asks for the stop in its first pass.
    Net(2).OnTrain = [this](FakeNet&) {
        // Called from inside a pass, on the training thread itself, so it must not wait: the
        // thread would be waiting for its own end.
        engine->StopTraining(FALSE);
        return S_OK;
    };
    ASSERT_EQ(engine->StartTraining(), 1);
    ASSERT_TRUE(WaitUntilStopped());
    EXPECT_EQ(Net(0).TrainPasses, 5);
    EXPECT_EQ(Net(1).TrainPasses, 100);
    EXPECT_EQ(Net(2).TrainPasses, 1);
    EXPECT_EQ(engine->CurrentTrainingSolution.load(), 2);
    // 5 passes by cut-out, 100 by the limit and 1 by the stop.
    EXPECT_EQ(engine->TrainCount.load(), 106);
    EXPECT_FALSE(engine->WasEarlyStop.load());
    const WPARAM id = engine->GetMessageID();
    // Solution 2 was stopped rather than finished, so no message may report it.
    EXPECT_EQ(QueuedOf(UM_SOLUTIONFINISHED),
              (std::vector<RecordedMessage>{{UM_SOLUTIONFINISHED, id, 0}, {UM_SOLUTIONFINISHED, id, 1}}));
    const std::vector<RecordedMessage> posted = Posted();
    ASSERT_FALSE(posted.empty());
    EXPECT_EQ(posted.front(), (RecordedMessage{UM_TRAININGPHASE, 2, 0}));
    EXPECT_EQ(posted[posted.size() - 2], (RecordedMessage{UM_PREDSYSTRAINING, id, 0}));
    EXPECT_EQ(posted.back().message, UM_PREDSYSRESULTS);
}

TEST_F(Training, AFailingPassEndsTrainingWithItsFailure)
{
    Populate();
    // Fails in the third pass only. The count of 2 below shows that a failing pass is not counted.
    Net(0).OnTrain = [](FakeNet& n) { return n.TrainPasses == 3 ? E_OUTOFMEMORY : S_OK; };
    ASSERT_EQ(engine->StartTraining(), 1);
    ASSERT_TRUE(WaitUntilStopped());
    EXPECT_TRUE(engine->WasEarlyStop.load());
    EXPECT_EQ(engine->GetTrainingFailure(), E_OUTOFMEMORY);
    EXPECT_EQ(engine->TrainCount.load(), 2);

    // A new run starts with a clean record.
    Net(0).OnTrain = [this](FakeNet&) {
        engine->StopTraining(FALSE);
        return S_OK;
    };
    ASSERT_EQ(engine->StartTraining(), 1);
    ASSERT_TRUE(WaitUntilStopped());
    EXPECT_EQ(engine->GetTrainingFailure(), S_OK);
    EXPECT_FALSE(engine->WasEarlyStop.load());
}

TEST_F(Training, StopWithWaitReturnsOnceTheThreadEnds)
{
    Populate();
    ASSERT_EQ(engine->StartTraining(), 1);
    EXPECT_EQ(engine->StartTraining(), 1) << "already training: nothing more starts";
    // Waits for a few passes, so the stop meets a thread that is really at work and not one still
    // starting.
    ASSERT_TRUE(CRecordingWnd::WaitFor([&] { return engine->TrainCount.load() > 3; }));
    engine->StopTraining(TRUE);
    EXPECT_TRUE(WaitUntilStopped());
    EXPECT_GE(Net(engine->CurrentTrainingSolution.load()).StopRequests, 1) << "the running pass is stopped";
}

TEST_F(Training, StopWithWaitGivesUpAtItsLimit)
{
    Populate();
    // Short limits let the wait run out quickly while the pass is blocked.
    CNNStockPredictorImp::StopWaitMs = 20;
    CNNStockPredictorImp::StopWaits = 2;
    TGate gate;
    std::atomic<bool> entered{false};
    Net(0).OnTrain = [&](FakeNet&) {
        entered = true;
        return gate.Pass();
    };
    ASSERT_EQ(engine->StartTraining(), 1);
    // The stop must come after the pass has begun. Otherwise the thread could notice it before
    // reaching the gate and end, and the limit would not be tested.
    ASSERT_TRUE(CRecordingWnd::WaitFor([&] { return entered.load(); }));
    engine->StopTraining(TRUE);
    EXPECT_TRUE(engine->IsTraining.load()) << "still in its pass";
    // Opened before the wait below, whose join would otherwise block on a pass that cannot return.
    gate.open = true;
    EXPECT_TRUE(WaitUntilStopped());
}

TEST_F(Training, LoadingStopsTrainingFirstOrFails)
{
    Populate();
    // Stored before training starts, so both loads read the same complete section.
    const std::vector<BYTE> section = StoredBytes([&](CArchive& ar) { engine->Serialize(ar); });
    ASSERT_EQ(engine->StartTraining(), 1);
    ASSERT_TRUE(CRecordingWnd::WaitFor([&] { return engine->TrainCount.load() > 2; }));
    {
        LoadingArchive ar(section);
        // Loading replaces the solutions the thread works on, so it has to end the run first. This
        // run can stop between passes, and the load goes through to the last byte.
        engine->Serialize(*ar);
        EXPECT_EQ(ar.Remaining(), 0u);
    }
    EXPECT_FALSE(engine->IsTraining.load());

    CNNStockPredictorImp::StopWaitMs = 20;
    CNNStockPredictorImp::StopWaits = 2;
    TGate gate;
    std::atomic<bool> entered{false};
    // Loading sets the current solution again, and a run resumes there, so the hook goes on that
    // network and not simply on the first.
    Net(engine->CurrentTrainingSolution.load()).OnTrain = [&](FakeNet&) {
        entered = true;
        return gate.Pass();
    };
    ASSERT_EQ(engine->StartTraining(), 1);
    ASSERT_TRUE(CRecordingWnd::WaitFor([&] { return entered.load(); }));
    LoadingArchive ar(section);
    // The pass cannot end, so the wait for the thread gives up and loading must throw before it
    // touches the population.
    const CArchiveException e = CatchArchive([&] { engine->Serialize(*ar); });
    EXPECT_EQ(e.m_cause, CArchiveException::genericException);
    EXPECT_EQ(engine->GetPopulation(), 10) << "nothing rebuilt under the running thread";
    gate.open = true;
    EXPECT_TRUE(WaitUntilStopped());
}

// ---- the section ---------------------------------------------------------------------------------

namespace {

std::vector<BYTE> Le32(int v)
{
    // Converted to unsigned so that the shifts are well defined for negative values too. 30
    // becomes 1E 00 00 00.
    const auto u = static_cast<unsigned>(v);
    return {static_cast<BYTE>(u), static_cast<BYTE>(u >> 8), static_cast<BYTE>(u >> 16),
            static_cast<BYTE>(u >> 24)};
}

std::vector<BYTE> Le64(ULONGLONG u)
{
    std::vector<BYTE> out;
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<BYTE>(u >> (8 * i)));
    return out;
}

std::vector<BYTE> Double(double d)
{
    ULONGLONG u = 0;
    // Copies the bit pattern without breaking aliasing rules. 0.5 is 3FE0000000000000 in
    // hexadecimal, stored as six zero bytes, then E0 3F.
    std::memcpy(&u, &d, 8);
    return Le64(u);
}

std::vector<BYTE> Concat(std::initializer_list<std::vector<BYTE>> parts)
{
    std::vector<BYTE> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

std::vector<BYTE> Text(const char* s)
{
    std::vector<BYTE> out;
    // One length byte comes first, so the helper suits only short texts: "\nNet1" becomes 05 0A 4E
    // 65 74 31.
    out.push_back(static_cast<BYTE>(std::strlen(s)));
    for (const char* c = s; *c; ++c)
        out.push_back(static_cast<BYTE>(*c));
    return out;
}

} // namespace

TEST_F(Training, SectionBytesAndMarkers)
{
    Populate();
    // Mostly distinct values, so that fields written in the wrong order or width show up in the
    // comparison.
    engine->LastGenerationTime = CTime(0x5F5E1000);
    engine->ElapsedTime = CTimeSpan(3600);
    engine->TrainCount = 77;
    engine->Generations = 4;
    engine->CurrentTrainingSolution = 3;
    engine->PredictionRange = TRange<int>(1, 2);
    engine->EpochsRange = TRange<int>(2, 30);
    engine->InputPeriodRange = TRange<int>(3, 4);
    engine->ComplexityLevelRange = TRange<double>(0.25, 0.5);
    const std::vector<BYTE> bytes = StoredBytes([&](CArchive& ar) { engine->Serialize(ar); });

    const std::vector<BYTE> head = Concat({
        Le32(2),      Le64(0x5F5E1000), Le64(3600),     Le32(77),      Le32(10),
        Le32(0),      Le32(0),          Le32(4),        Double(0.1),   Double(1.0),
        Double(0.0),  Double(-1.0), // averages as initialisation left them
        Le32(3),      Double(1.0),      Double(0.5),    Double(0.015), Double(-1.0),
        Le32(1),      Le32(0),          Le32(1),        Le32(1),       Double(0.0),
        Double(-1.0), Double(325.0),    Double(0.0),    Le32(0),       Double(0.0),
        Le32(0),      Le32(0),          Double(0.0),    Double(0.0),   Double(0.0),
        Le32(0),      Le32(0),          Le32(0),        Le32(0),       Le32(0),
        Le32(1),      Le32(2),          Le32(2),        Le32(30),      Le32(3),
        Le32(5),      Le32(3),          Le32(4),        Double(0.25),  Double(0.5),
        Double(0.25), Double(0.5),      Text("\nNet1"),
    });
    // Checked first, because the range taken below would run past the end of a shorter section.
    ASSERT_GT(bytes.size(), head.size());
    EXPECT_EQ(std::vector<BYTE>(bytes.begin(), bytes.begin() + static_cast<long>(head.size())), head);
    const std::vector<BYTE> end = Text("\nEndNet10");
    EXPECT_EQ(std::vector<BYTE>(bytes.end() - static_cast<long>(end.size()), bytes.end()), end);

    // Read back into a fresh optimiser: the same section again.
    CNNStockPredictorImp loaded;
    loaded.LinkPtrs(&container, manager.get());
    LoadingArchive ar(bytes);
    loaded.Serialize(*ar);
    EXPECT_EQ(ar.Remaining(), 0u);
    EXPECT_EQ(loaded.GetPopulation(), 10);
    EXPECT_EQ(loaded.GetConfidenceLevel(), -1);
    EXPECT_EQ(loaded.CurrentTrainingSolution.load(), 3);
    // Storing the loaded copy and comparing all bytes also covers the networks, which the
    // hand-written head stops short of.
    EXPECT_EQ(StoredBytes([&](CArchive& out) { loaded.Serialize(out); }), bytes);
}

TEST_F(Training, VersionOneHasNoGenerationTimeAndReversedRangesAreOrdered)
{
    Populate();
    std::vector<BYTE> bytes = StoredBytes([&](CArchive& ar) { engine->Serialize(ar); });
    // Version 1: row 2 left out; a prediction range stored as 5 .. 1.
    std::vector<BYTE> v1 = Concat({Le32(1)});
    // Skips 12 bytes, the old version number of 4 and the generation time of 8, and keeps
    // everything after them.
    v1.insert(v1.end(), bytes.begin() + 12, bytes.end());
    // Adds up the fields before the prediction range in the version 1 layout, 212 bytes in all. In
    // version 2 the generation time would make it 220. A field added or widened ahead of the range
    // moves this offset.
    const size_t prediction =
        4 + 8 + 4 * 5 + 8 * 4 + 4 + 8 * 4 + 4 * 4 + 8 * 4 + 4 + 8 + 4 + 4 + 8 * 3 + 4 * 5;
    const std::vector<BYTE> reversed = Concat({Le32(5), Le32(1)});
    std::copy(reversed.begin(), reversed.end(), v1.begin() + static_cast<long>(prediction));

    CNNStockPredictorImp loaded;
    loaded.LastGenerationTime = CTime(1234);
    LoadingArchive ar(v1);
    loaded.Serialize(*ar);
    EXPECT_EQ(ar.Remaining(), 0u);
    EXPECT_EQ(loaded.LastGenerationTime.GetTime(), 1234) << "kept";
    // Stored as 5 and 1, the bounds are swapped on loading, so the minimum does not exceed the
    // maximum.
    EXPECT_EQ(loaded.PredictionRange.m_Min, 1);
    EXPECT_EQ(loaded.PredictionRange.m_Max, 5);
    const std::vector<BYTE> again = StoredBytes([&](CArchive& out) { loaded.Serialize(out); });
    EXPECT_EQ(std::vector<BYTE>(again.begin(), again.begin() + 4), Le32(2)) << "written as version 2";

    EXPECT_TRUE(loaded.NotifyPending) << "without a program manager the population notices wait";
}

TEST_F(Training, InvalidPopulationAndVersionAreRefused)
{
    Populate();
    const std::vector<BYTE> bytes = StoredBytes([&](CArchive& ar) { engine->Serialize(ar); });
    for (int count : {9, 51}) {
        std::vector<BYTE> bad = bytes;
        const std::vector<BYTE> n = Le32(count);
        // The count follows the version, the generation time, the elapsed time and the train
        // count: 4 + 8 + 8 + 4 = byte 24.
        std::copy(n.begin(), n.end(), bad.begin() + 4 + 8 + 8 + 4);
        CNNStockPredictorImp loaded;
        LoadingArchive ar(bad);
        const CArchiveException e = CatchArchive([&] { loaded.Serialize(*ar); });
        EXPECT_EQ(e.m_cause, CArchiveException::badIndex);
        CString text;
        text.Format("DA Zevoz Ovivuroza v2 read an invalid\nsolution count of %i which", count);
        // The readable message travels in the exception's file name member.
        EXPECT_EQ(e.m_strFileName, text);
        // The count is refused before any solution is made, so the optimiser stays empty.
        EXPECT_EQ(loaded.GetPopulation(), 0);
    }
    std::vector<BYTE> v3 = bytes;
    // The version is stored low byte first, so changing the first byte turns 2 into 3.
    v3[0] = 3;
    CNNStockPredictorImp loaded;
    LoadingArchive ar(v3);
    EXPECT_EQ(CatchArchive([&] { loaded.Serialize(*ar); }).m_cause, CArchiveException::badSchema);
}

// The views' queries and the setters run beside the training thread (the thread-sanitizer run
// checks this one for data races).
TEST_F(Training, QueriesWhileTraining)
{
    Populate();
    engine->MaxPassesAllowed = 100;
    engine->MaxPassesEstimate = 100;
    ASSERT_EQ(engine->StartTraining(), 1);
    int weights = 0;
    const ULONGLONG until = GetTickCount64() + 300;
    int rounds = 0;
    // Runs for at least 300 ms and at least 20 rounds, so a slow machine still queries each of the
    // ten solutions twice.
    while (GetTickCount64() < until || rounds < 20) {
        CCOMContainer c;
        EXPECT_TRUE(engine->GetSolutionsInterface(rounds % 10, &c, FALSE));
        EXPECT_TRUE(engine->GetSolutionsWeights(rounds % 10, 1, nullptr, &weights));
        engine->EvaluateSolution(rounds % 10, 0);
        // The target alternates so that the setter really changes a value the training thread may
        // be reading.
        engine->SetTargetCPUUsagePercent(rounds % 2 ? 1.0 : 0.9);
        engine->GetTotalTrainTime();
        engine->GetProgress();
        engine->GetSolutionsInputPeriod(rounds % 10);
        // Handles what the training thread has posted meanwhile, so messages do not pile up during
        // the loop.
        PumpUntilIdle();
        ++rounds;
    }
    engine->StopTraining(TRUE);
    EXPECT_TRUE(WaitUntilStopped());
    EXPECT_GT(engine->TrainCount.load(), 0);
}

TEST_F(Training, AfterTheLastSolutionTheGenerationStepRunsAndSolutionZeroStartsAgain)
{
    Populate();
    engine->AvgLowError = 0.0; // no cut-out: every solution runs the 100 passes
    engine->MaxPassesAllowed = 100;
    engine->MaxPassesEstimate = 100;
    Net(0).OnTrain = [this](FakeNet& n) {
        // The generation is tested as well, because solution 0 also goes through a third pass in
        // the first generation, where a stop would end the run too early.
        if (engine->GetGenerations() >= 2 && n.TrainPasses == 3) engine->StopTraining(FALSE);
        return S_OK;
    };
    ASSERT_EQ(engine->StartTraining(), 1);
    ASSERT_TRUE(WaitUntilStopped());
    EXPECT_EQ(engine->GetGenerations(), 2);
    // Solution 0 had run the limit: new weights and a count from 0, so it trains on.
    EXPECT_EQ(Net(0).Randomized, 1);
    EXPECT_EQ(Net(0).TrainPasses, 3);
    EXPECT_EQ(engine->CurrentTrainingSolution.load(), 0);
    // Ten solutions of 100 passes each make 1000, and solution 0 adds 3 in the new generation.
    EXPECT_EQ(engine->TrainCount.load(), 1003);
    const WPARAM id = engine->GetMessageID();
    bool generationDone = false;
    for (const RecordedMessage& m : Posted())
        generationDone =
            generationDone || (m.message == UM_GENERATIONDONE && m.wParam == id && m.lParam == 2);
    EXPECT_TRUE(generationDone);
}

TEST_F(Training, AGenerationLimitEndsTheRunAtAGenerationsEndAsAStopWould)
{
    struct LimitScope {
        int saved = CNNStockPredictorImp::EvolviaGenerationLimit();
        // Restores the limit even when an assertion leaves the test early; it is static and would
        // otherwise cut short the runs of later tests.
        ~LimitScope() { CNNStockPredictorImp::EvolviaGenerationLimit() = saved; }
    } scope;
    CNNStockPredictorImp::EvolviaGenerationLimit() = 2;
    Populate();
    engine->AvgLowError = 0.0;
    engine->MaxPassesAllowed = 100;
    engine->MaxPassesEstimate = 100;
    // Compared with the starting value, since generations keep counting across runs while the
    // limit counts afresh in each.
    const int start = engine->GetGenerations();
    ASSERT_EQ(engine->StartTraining(), 1);
    ASSERT_TRUE(WaitUntilStopped());
    EXPECT_EQ(engine->GetGenerations(), start + 2);
    EXPECT_EQ(engine->CurrentTrainingSolution.load(), 0);
    EXPECT_FALSE(engine->WasEarlyStop.load());
    // The count is per run: a second run trains two generations more.
    ASSERT_EQ(engine->StartTraining(), 1);
    ASSERT_TRUE(WaitUntilStopped());
    EXPECT_EQ(engine->GetGenerations(), start + 4);
}

// A stop within a generation: the solutions trained since the generation's forecast are what a
// save keeps, so the posted forecast is made again from them, with the ranking they now earn.
TEST_F(Training, AStopWithinAGenerationPostsTheForecastOfTheSolutionsAsTheyStand)
{
    Populate();
    data->HasDates = true;
    // The outputs nearest the closes rank best: solutions 9 and 8 make the forecast.
    for (int i = 0; i < 10; ++i) {
        FakeNet& n = Net(i);
        n.BestPass = 50;
        n.SeriesBase = 10.0f * static_cast<float>(i);
    }
    engine->FitnessCalculated = FALSE;
    engine->CalculateAverageOutputs();
    ASSERT_GT(engine->GetPredSysResults().Sections[2].Count, 0);
    const std::vector<float> generation = Forecast(engine->GetPredSysResults());
    // Delivers what is still under way and then empties the list, so the results found later come
    // from the run alone.
    FlushRoutes();
    postedResults.clear();

    Net(0).OnTrain = [this](FakeNet& n) {
        // A view ranks the solutions while the run goes on; then the pass gives solution 0 best
        // weights whose outputs come nearest the closes.
        engine->CalculateFitness(FALSE);
        n.SeriesBase = 95.0f;
        engine->StopTraining(FALSE);
        return S_OK;
    };
    ASSERT_EQ(engine->StartTraining(), 1);
    ASSERT_TRUE(WaitUntilStopped());
    ASSERT_EQ(engine->GetGenerations(), 1);
    // Called for its effect: pumping the messages fills the list of posted results.
    Posted();
    ASSERT_FALSE(postedResults.empty());
    // Taken before the fresh forecast, which ranks the solutions again.
    const std::vector<float> shown = Forecast(postedResults.back());

    // What the engines give when asked afresh, as an opened copy of the saved file is.
    const std::vector<float> fresh = FreshForecast();
    EXPECT_EQ(engine->GetSorter()[0].m_nIndex, 0);
    EXPECT_EQ(shown, fresh);
    // Guards against an empty success: if the new outputs did not change the forecast, the
    // comparison above would prove nothing.
    EXPECT_NE(shown, generation) << "the generation's forecast kept";
}

// The solution a stop leaves is evaluated as the run ends, and the figures that evaluation gives
// are the ones a save keeps: the forecast posted is ranked with them, not with the ones before.
TEST_F(Training, AStopRanksTheSolutionItLeavesWithTheEvaluationItEndsWith)
{
    Populate();
    data->HasDates = true;
    // Ranked by the evaluation's correlation alone: solution 9 is best until 0 is evaluated.
    std::fill(std::begin(engine->CriterionSwitches), std::end(engine->CriterionSwitches), 0);
    engine->CriterionSwitches[FITNESS_EVALCORRELATION] = 1;
    for (int i = 0; i < 10; ++i) {
        FakeNet& n = Net(i);
        n.BestPass = 50;
        n.SeriesBase = 10.0f * static_cast<float>(i);
        n.EvalCorrelation = 0.05 * i;
    }
    Net(0).OnTrain = [this](FakeNet&) {
        engine->StopTraining(FALSE);
        return S_OK;
    };
    // Evaluated once trained, solution 0 correlates best.
    Net(0).OnEvaluate = [](FakeNet& n) {
        // An evaluation before the first pass leaves the old figure, so the 0.99 can come only
        // from one made after training.
        if (n.TrainPasses > 0) n.EvalCorrelation = 0.99;
    };
    postedResults.clear();
    ASSERT_EQ(engine->StartTraining(), 1);
    ASSERT_TRUE(WaitUntilStopped());
    Posted();
    ASSERT_FALSE(postedResults.empty());
    // Without an evaluation the correlation would stay at 0 and the test would not cover its case.
    ASSERT_GT(Net(0).Evaluations, 0);

    const std::vector<float> fresh = FreshForecast();
    ASSERT_EQ(engine->GetSorter()[0].m_nIndex, 0);
    EXPECT_EQ(Forecast(postedResults.back()), fresh);
}

// Stopped where its generation's forecast was made, nothing trained since: the forecast posted
// is that one, the ranking it was made with untouched.
TEST_F(Training, AStopRightAfterAGenerationPostsThatGenerationsForecast)
{
    struct LimitScope {
        int saved = CNNStockPredictorImp::EvolviaGenerationLimit();
        ~LimitScope() { CNNStockPredictorImp::EvolviaGenerationLimit() = saved; }
    } scope;
    // A limit of 1 ends the run right at a generation's end, with no pass made since its forecast.
    CNNStockPredictorImp::EvolviaGenerationLimit() = 1;
    Populate();
    data->HasDates = true;
    postedResults.clear();
    engine->AvgLowError = 0.0;
    engine->MaxPassesAllowed = 100;
    engine->MaxPassesEstimate = 100;
    ASSERT_EQ(engine->StartTraining(), 1);
    ASSERT_TRUE(WaitUntilStopped());
    ASSERT_EQ(engine->GetGenerations(), 2);
    Posted();
    // The generation's refresh and the end's status: one forecast, posted twice.
    ASSERT_EQ(postedResults.size(), 2u);
    EXPECT_EQ(Forecast(postedResults[0]), Forecast(postedResults[1]));
    // The generation step replaces solutions after its forecast, which makes the fitness out of
    // date. If the mark were set, the end of the run would have ranked again.
    EXPECT_FALSE(engine->IsFitnessCalculated()) << "the ranking was made again after the generation";
}
