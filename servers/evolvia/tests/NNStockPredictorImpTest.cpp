/*
 * Drives the stock predictor engine through a shared fixture and checks its state and the messages
 * it sends out. Most tests first call Populate, which by default gives ten solutions at indices 0
 * to 9, so index 10 serves as the first invalid one. They then set marker values, make one call on
 * the engine, and compare counters on the fake networks or whole recorded message lists. Those
 * lists are compared by content and order, so an added, dropped or moved message in the engine
 * fails a test here. Helpers read genomes through their COM interfaces, and a subclass near the
 * end makes genome creation fail on purpose.
 */
#include "servers/evolvia/NNStockPredictorImp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/core/MessageBoxHook.h"
#include "servers/evolvia/tests/OptimizerTestSupport.h"

using namespace optimizertest;

namespace {

// Adds genome access to the shared fixture. Each helper goes through engine->GetGenome without a
// null check, so the index must lie inside the current population.
class Optimizer : public OptimizerFixture {
protected:
    // Returns borrowed pointers, which no caller here releases. They serve to compare identity
    // before and after a resize, and should not be dereferenced once the engine may have dropped
    // the genomes.
    std::vector<IGenomeNN*> GenomePointers(int n)
    {
        std::vector<IGenomeNN*> out;
        for (int i = 0; i < n; ++i)
            out.push_back(engine->GetGenome(i));
        return out;
    }
    int GenomeID(int i)
    {
        // Starting from -1 makes a getter that writes nothing show up as a mismatch, since the
        // tests expect identifiers from 0 upwards.
        int id = -1;
        engine->GetGenome(i)->get_ID(&id);
        return id;
    }
    int InputNeuronsOf(int i)
    {
        // The local container receives the genome's chromosome interfaces and gives access to the
        // network chromosome. It lives only for this call.
        CCOMContainer c;
        engine->GetGenome(i)->get_ChromosomesInterface(&c);
        int n = 0;
        c.m_pChromosomeNN->get_InputNeurons(&n);
        return n;
    }
    void SetInputNeurons(int i, int n)
    {
        // A separate container from the one in InputNeuronsOf still reaches the same chromosome,
        // so a value written here is what that helper reads back later.
        CCOMContainer c;
        engine->GetGenome(i)->get_ChromosomesInterface(&c);
        c.m_pChromosomeNN->put_InputNeurons(n);
    }
};

} // namespace

TEST_F(Optimizer, PopulationSizesOutsideTenToFiftyAreRefused)
{
    Populate(30);
    const std::vector<IGenomeNN*> before = GenomePointers(30);
    // 9 and 51 sit one step outside the accepted range, while 0 and -1 cover the empty and the
    // negative size.
    for (int n : {9, 51, 0, -1}) {
        engine->SetPopulation(n);
        EXPECT_EQ(engine->GetPopulation(), 30) << n;
    }
    // Equal pointers show that a refused size leaves the genomes in place, which the unchanged
    // count alone would not prove.
    EXPECT_EQ(GenomePointers(30), before);
}

TEST_F(Optimizer, ShrinkingKeepsTheFirstGenomesReconfiguredAndRandomised)
{
    Populate(30);
    const std::vector<IGenomeNN*> before = GenomePointers(10);
    // Plants marks that reconfiguring must erase: identifiers from 900 to 909 and 9999 input
    // neurons. Without them, a genome that was merely kept would look the same as one set up
    // again.
    for (int i = 0; i < 10; ++i) {
        engine->GetGenome(i)->put_ID(900 + i);
        SetInputNeurons(i, 9999);
    }
    engine->SetPopulation(10);
    EXPECT_EQ(engine->GetPopulation(), 10);
    // The survivors are the same objects as before. The loop below shows that their contents are
    // nevertheless new, so a holder of such a pointer sees different settings after shrinking.
    EXPECT_EQ(GenomePointers(10), before);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(GenomeID(i), i) << "configured again";
        EXPECT_NE(InputNeuronsOf(i), 9999) << "randomised again";
    }
    EXPECT_EQ(engine->GetGenome(10), nullptr) << "beyond the population";
}

TEST_F(Optimizer, GrowingReplacesEveryGenome)
{
    Populate(20);
    const std::vector<IGenomeNN*> before = GenomePointers(20);
    // Held, so that no new genome can take an old one's address.
    const std::vector<ComPtr<IGenomeNN>> held(before.begin(), before.end());
    engine->SetPopulation(30);
    ASSERT_EQ(engine->GetPopulation(), 30);
    const std::vector<IGenomeNN*> after = GenomePointers(30);
    // Growing from 20 to 30 does not append ten genomes to the old ones: none of the 20 former
    // pointers may appear among the new 30.
    for (IGenomeNN* old : before)
        EXPECT_EQ(std::count(after.begin(), after.end(), old), 0);
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(GenomeID(i), i);
}

TEST_F(Optimizer, LinkingWithoutContainerOnlyMakesTheWindow)
{
    // With a null container the window is still created, but the manager passed along is not
    // stored either. The second call with a real container then completes the link on the same
    // engine.
    engine->LinkPtrs(nullptr, manager.get());
    EXPECT_NE(engine->GetSafeHwnd(), nullptr);
    EXPECT_EQ(engine->GetContainer(), nullptr);
    EXPECT_EQ(engine->GetProgramManager(), nullptr);

    // The broadcast of the main program is answered by a post of the training status.
    engine->LinkPtrs(&container, manager.get());
    ::SendMessage(engine->GetSafeHwnd(), UM_TRAININGSTATECHANGED, 0, 0);
    EXPECT_EQ(Posted(), (std::vector<RecordedMessage>{{UM_TRAININGPHASE, 0, 0}}));
}

TEST_F(Optimizer, LinkingAContainerWithoutSecurityFailsAfterStoringIt)
{
    CCOMContainer bare;
    try {
        // The call has to throw, because the container has no security data object. The next line
        // is reached only if it does not, and turns that into a failure.
        engine->LinkPtrs(&bare, manager.get());
        ADD_FAILURE() << "no security data object";
    } catch (const com_error& e) {
        EXPECT_EQ(e.Error(), E_POINTER);
    }
    // The container and the manager are stored before the check that throws, so the failed call
    // leaves the engine pointing at a local object.
    EXPECT_EQ(engine->GetContainer(), &bare);
    EXPECT_EQ(engine->GetProgramManager(), manager.get());
    engine->LinkPtrs(&container, manager.get()); // before `bare` goes away
}

TEST_F(Optimizer, InitialisationWithoutPricesFallsBackAndStaysPending)
{
    data->HasPrices = false;
    // Clears the close from the outputs and empties the input selection, so that the selections
    // checked below can only come from the engine's fallback.
    data->OutputSet.Select(IND_CLOSE, FALSE);
    data->InputSet.SetSelection(TIndicatorMask());
    engine->LinkPtrs(&container, manager.get());
    FlushRoutes();
    engine->InitializeSolutions(10);

    EXPECT_TRUE(engine->GetSolutionsPending());
    EXPECT_EQ(engine->GetPopulation(), 10) << "built all the same";
    EXPECT_TRUE(data->OutputSet.IsSelected(IND_CLOSE));
    EXPECT_EQ(data->OutputSet.InputCount, 1);
    EXPECT_TRUE(data->InputSet.IsSelected(IND_CLOSE));
    EXPECT_TRUE(data->InputSet.IsSelected(IND_CLOSE_SECOND));
    EXPECT_GT(data->InputSet.InputCount, 0);
    EXPECT_TRUE(Queued().empty()) << "no broadcast while pending";
    EXPECT_TRUE(Posted().empty());
    // Zero marks the pending state. An index outside the population returns 1 instead, as the
    // evaluation test shows, so callers cannot treat the two cases alike.
    EXPECT_EQ(engine->EvaluateSolution(0, 0), 0) << "pending solutions are not evaluated";
}

TEST_F(Optimizer, InitialisationWithDataResetsStatisticsAndAnnouncesIt)
{
    engine->LinkPtrs(&container, manager.get());
    // Values that differ from the expected 1, 0 and 1.0, so that each check below proves a reset
    // and not an untouched default.
    engine->Generations = 7;
    engine->TrainCount = 55;
    engine->AvgEvalError = 0.4;
    FlushRoutes();
    engine->InitializeSolutions(10);

    EXPECT_FALSE(engine->GetSolutionsPending());
    EXPECT_EQ(engine->GetGenerations(), 1);
    EXPECT_EQ(engine->TrainCount.load(), 0);
    // The average error restarts at 1.0 and not at zero, so a fresh population does not appear to
    // have a perfect result.
    EXPECT_EQ(engine->AvgEvalError, 1.0);
    EXPECT_TRUE(data->InputSet.IsSelected(IND_CLOSE_SECOND)) << "the second close follows the close";
    EXPECT_FALSE(data->OutputSet.IsSelected(IND_VOLUME)) << "handed on unchanged";
    EXPECT_EQ(Queued(), (std::vector<RecordedMessage>{{UM_SHOWSOLUTION, 0, 1}}));
    EXPECT_EQ(Posted(), (std::vector<RecordedMessage>{{UM_SOLUTIONSRESET, 0, 0}}));

    // Five lies below the minimum of ten, so the population built by the call above stays.
    engine->InitializeSolutions(5);
    EXPECT_EQ(engine->GetPopulation(), 10) << "refused";
}

TEST_F(Optimizer, EvaluationSendsTheChannelTwoRecordThenQueuesTheReport)
{
    Populate();
    ASSERT_EQ(engine->EvaluateSolution(4, 0), 1);
    ASSERT_EQ(sentRecords.size(), 1u);
    const stSolutionOutput& r = sentRecords[0];
    EXPECT_EQ(r.nSolution, 4);
    EXPECT_EQ(r.nEntries, kEvalEntries);
    EXPECT_EQ(r.nPredictionOffset, kPredictionOffset);
    // The closes begin at the last kEvalEntries entries of the data, so the record covers the
    // evaluation part at the end of the series.
    EXPECT_EQ(r.pCloses, data->Closes + (kEntries - kEvalEntries));
    // The record points into the engine's own output buffer and holds no copy, so a receiver has
    // to use it before the buffer is filled again.
    EXPECT_EQ(r.pOutputs, engine->GetOutputBuffer());
    EXPECT_EQ(r.pOutputs[0], 42.0f) << "the network's outputs";
    // The expected lParam is taken from the recorded message itself, so only the message and its
    // channel 2 are checked. Using at(0) makes an empty list throw instead of reading past its
    // end.
    EXPECT_EQ(views.Messages(),
              (std::vector<RecordedMessage>{{UM_SOLUTIONVALUES, 2, views.Messages().at(0).lParam}}));
    EXPECT_EQ(Queued(), (std::vector<RecordedMessage>{{UM_SHOWSOLUTION, 4, 1}}));

    EXPECT_EQ(engine->EvaluateSolution(10, 0), 1) << "outside the population: nothing";
    // The return value is 1 for both calls, so the counter is what shows that network 4 ran once
    // and the invalid index did not run it again.
    EXPECT_EQ(Net(4).Evaluations, 1);
}

TEST_F(Optimizer, SolutionWeightsCountAndRefuseASmallBuffer)
{
    Populate();
    Net(0).LayerWeights = 24;
    int total = 0;
    // A null buffer turns the call into a size query: total receives the number of weights and
    // nothing is copied.
    EXPECT_TRUE(engine->GetSolutionsWeights(0, 1, nullptr, &total));
    EXPECT_EQ(total, 24);

    std::vector<float> small(23, -1.0f);
    float* buffer = small.data();
    // With a buffer, total goes in as its capacity and comes back as the number written. Here 23
    // is one short of the 24 weights, so the call is refused as a whole and not cut off.
    total = 23;
    EXPECT_FALSE(engine->GetSolutionsWeights(0, 1, &buffer, &total));
    EXPECT_EQ(small, std::vector<float>(23, -1.0f)) << "nothing written";

    std::vector<float> room(30, -1.0f);
    buffer = room.data();
    total = 30;
    EXPECT_TRUE(engine->GetSolutionsWeights(0, 1, &buffer, &total));
    EXPECT_EQ(total, 24);
    // The fake network writes each weight's own index, so element 23 is the last of the 24.
    // Element 24 keeping its -1 shows that the spare room is not touched.
    EXPECT_EQ(room[23], 23.0f);
    EXPECT_EQ(room[24], -1.0f);

    for (int layer : {0, 3}) // layer 0 and layer = Layers
        EXPECT_FALSE(engine->GetSolutionsWeights(0, layer, nullptr, &total)) << layer;
    EXPECT_FALSE(engine->GetSolutionsWeights(10, 1, nullptr, &total));
}

// Ten solutions: eight trained of chosen quality q (0 best), two untrained (best pass 0 and -1).
TEST_F(Optimizer, FitnessGivesDenseRanksAndTheWeightedOrder)
{
    Populate();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr int kUntrained = -1;
    // Maps a solution index to its quality. For example, solution 1 has quality 0 and so must come
    // first, while solution 5 has quality 7 and comes last of the trained ones.
    const int quality[10] = {4, 0, kUntrained, 6, 1, 7, kUntrained, 3, 2, 5};
    struct Stats {
        float test, eval;
        double correlation, deviation;
        float noise;
    };
    // Equal neighbours are deliberate, as they test shared ranks. The test errors 0.1, 0.1, 0.2,
    // 0.3 give the ranks 1, 1, 2, 3, with no gap after the tie. A higher correlation is better, so
    // that column falls as quality gets worse.
    const Stats byQuality[8] = {
        {0.1f, 0.1f, 0.9, 1, 0}, {0.1f, 0.2f, 0.8, 2, 0}, {0.2f, 0.2f, 0.7, 3, 1}, {0.3f, 0.3f, 0.6, 4, 2},
        {0.4f, 0.4f, 0.5, 5, 3}, {0.5f, 0.5f, 0.4, 6, 4}, {0.6f, 0.6f, nan, 7, 5}, {0.7f, 0.7f, 0.3, 8, 6},
    };
    for (int i = 0; i < 10; ++i) {
        FakeNet& n = Net(i);
        n.ResultCloses = data->Closes;
        if (quality[i] == kUntrained) {
            // A best pass of 0 and one of -1 must both count as untrained, so each of the two
            // solutions takes one of them.
            n.BestPass = i == 2 ? 0 : -1;
            continue;
        }
        const Stats& s = byQuality[quality[i]];
        n.BestPass = 50;
        n.TestError = s.test;
        n.EvalError = s.eval;
        n.EvalCorrelation = s.correlation;
        n.ValueDeviation = s.deviation;
        n.Noise = s.noise;
    }
    Net(5).LastTrainedDate = 0; // trained on older data: brought up to date first

    ASSERT_EQ(engine->CalculateFitness(FALSE), 1);

    struct Expected {
        // A pointer to a COM getter, which lets one loop check every criterion. The calling
        // convention is part of the type and has to match the interface's methods.
        HRESULT (STDMETHODCALLTYPE IGenomeNN::*get)(int*);
        int trained[8]; // by quality
        int untrained;
        // Names the criterion in a failure message, as the loop below is shared by all rows.
        const char* name;
    } expected[] = {
        {&IGenomeNN::get_TestErrorFitness, {1, 1, 2, 3, 4, 5, 6, 7}, 8, "test error"},
        {&IGenomeNN::get_EvalErrorFitness, {1, 2, 2, 3, 4, 5, 6, 7}, 8, "evaluation error"},
        // NaN sorts after the untrained value and advances the rank.
        {&IGenomeNN::get_EvalCorrelationCoefFitness, {1, 2, 3, 4, 5, 6, 9, 7}, 8, "evaluation correlation"},
        {&IGenomeNN::get_ValueDeviationFitness, {1, 2, 3, 4, 5, 6, 7, 8}, 9, "value deviation"},
        {&IGenomeNN::get_ConnectionsFitness, {1, 1, 1, 1, 1, 1, 1, 1}, 2, "connections"},
        {&IGenomeNN::get_MinimizedInputsFitness, {1, 1, 1, 1, 1, 1, 1, 1}, 2, "minimised inputs"},
        {&IGenomeNN::get_PredCorrelationCoefFitness, {1, 1, 2, 3, 4, 5, 6, 7}, 8, "prediction correlation"},
        {&IGenomeNN::get_PredValueDeviationFitness, {1, 1, 2, 3, 4, 5, 6, 7}, 8, "prediction deviation"},
    };
    // The untrained solutions share one rank directly after the worst comparable one: 8 where the
    // trained ones contain a tie, 9 for the value deviation with its eight distinct values. In the
    // correlation row the seven usable values take 1 to 7, the untrained 8 and NaN 9.
    for (const Expected& e : expected)
        for (int i = 0; i < 10; ++i) {
            int rank = 0;
            (engine->GetGenome(i)->*e.get)(&rank);
            EXPECT_EQ(rank, quality[i] == kUntrained ? e.untrained : e.trained[quality[i]])
                << e.name << " of solution " << i;
        }
    int stdDevRank = 0;
    engine->GetGenome(0)->get_StdDevFitness(&stdDevRank);
    EXPECT_EQ(stdDevRank, -1) << "its switch is off";

    // Best quality first; the two untrained (score 200000) last, in index order.
    const int order[10] = {1, 4, 8, 7, 0, 9, 3, 5, 2, 6};
    for (int p = 0; p < 10; ++p) {
        EXPECT_EQ(engine->GetSorter()[p].m_nIndex, order[p]) << "position " << p;
        EXPECT_EQ(engine->GetRanking()[p].m_nIndex, order[p]);
        ComPtr<IGenome> genome;
        // The overall rank is read through IGenome and not IGenomeNN, hence the query. The smart
        // pointer releases the interface at the end of each round.
        ASSERT_EQ(engine->GetGenome(order[p])->QueryInterface(IID_IGenome, genome.GetVoidAddressOf()), S_OK);
        int rank = 0;
        genome->get_Rank(&rank);
        // Positions count from 0 but stored ranks from 1, so solution 1 at position 0 carries rank
        // 1.
        EXPECT_EQ(rank, p + 1);
    }
    EXPECT_EQ(engine->GetRanking()[8].m_Key, 200000.0f);
    EXPECT_EQ(Net(5).LastTrainedDate, kLastDate);
    // Only the network with the outdated training date is evaluated again by the calculation.
    // Network 0, already up to date, stays at zero evaluations.
    EXPECT_EQ(Net(5).Evaluations, 1);
    EXPECT_EQ(Net(0).Evaluations, 0);
    EXPECT_EQ(Net(4).PredCorrelation, 1.0) << "outputs equal to the closes";

    // Clears what the first calculation queued, so that the empty queue below speaks for the
    // second call alone. That call still returns 1, meaning that the fitness is available.
    FlushRoutes();
    EXPECT_EQ(engine->CalculateFitness(FALSE), 1);
    EXPECT_TRUE(Queued().empty()) << "a second calculation without change does nothing";
}

TEST_F(Optimizer, FitnessProgressCountsBothErrorPassesOnce)
{
    Populate();
    ASSERT_EQ(engine->CalculateFitness(FALSE), 1);
    const std::vector<RecordedMessage> queued = Queued();
    // Stops the test before the first three elements are indexed. The later size() - 2 relies on
    // this as well, since it would wrap around on an empty list.
    ASSERT_GE(queued.size(), 3u);
    // Seven switches on, the two error passes counted once: six steps of ten solutions.
    EXPECT_EQ(queued[0], (RecordedMessage{UM_PROGRESSDISPLAY, 2, 0}));
    // The range is six steps times ten solutions, hence 60. It has to follow the count of enabled
    // criteria, so switching one on by default changes this number.
    EXPECT_EQ(queued[1], (RecordedMessage{UM_PROGRESSRANGE, 0, 60}));
    EXPECT_EQ(queued[2], (RecordedMessage{UM_GENERATIONPROGRESS, 0, 0}));
    // One step per solution of each pass, the combination's included.
    EXPECT_EQ(queued.size(), 3u + 7 * 10 + 3);
    // The run ends with the progress position back at 0 and the range back at the ten solutions.
    // The download test expects the same closing pair.
    EXPECT_EQ(queued.back(), (RecordedMessage{UM_GENERATIONPROGRESS, 0, 0}));
    EXPECT_EQ(queued[queued.size() - 2], (RecordedMessage{UM_PROGRESSRANGE, 0, 10}));
}

TEST_F(Optimizer, FitnessNeedsDataEntries)
{
    Populate();
    data->Entries = 0;
    EXPECT_EQ(engine->CalculateFitness(FALSE), 0);
    // The failed attempt must not count as calculated, because a completed calculation makes the
    // next call do nothing.
    EXPECT_FALSE(engine->IsFitnessCalculated());
}

TEST_F(Optimizer, TrainingReportSendsTheErrorRangeAndTheCurrentSolution)
{
    Populate();
    manager->m_bShowCurrentNet = TRUE;
    engine->CurrentTrainingSolution = 3;
    FakeNet& net = Net(3);
    net.NewLow = net.NewLowEval = net.NewHighEval = 1;
    // Fractions chosen to show truncation: 3.7 is sent as 3 and 12.9 as 12, where rounding would
    // give 4 and 13.
    net.EvalErrorMin = 3.7f;
    net.EvalErrorMax = 12.9f;
    net.TrainPasses = 20;
    net.AddRef();
    EXPECT_TRUE(engine->ReportTrainingResult(&net));

    std::vector<WPARAM> channels;
    for (const RecordedMessage& m : views.Messages())
        channels.push_back(m.wParam);
    // Channels 0 and 1 carry the lower and upper error bound. The solution itself then goes out on
    // channel 2, then 3, then 2 again, which accounts for the three records checked below.
    EXPECT_EQ(channels, (std::vector<WPARAM>{0, 1, 2, 3, 2}));
    EXPECT_EQ(views.Messages()[0].lParam, 3);
    EXPECT_EQ(views.Messages()[1].lParam, 12);
    ASSERT_EQ(sentRecords.size(), 3u);
    EXPECT_EQ(sentRecords[1].nEntries, 0) << "channel 3 carries no data";
    EXPECT_EQ(sentRecords[1].pOutputs, nullptr);
    const LPARAM id = static_cast<LPARAM>(engine->GetMessageID());
    // The evaluated message stands between the two display requests and carries the engine's
    // message identifier, so a receiver can tell which engine reported solution 3.
    EXPECT_EQ(Queued(), (std::vector<RecordedMessage>{{UM_SHOWSOLUTION, 3, 1},
                                                      {UM_SOLUTIONEVALUATED, static_cast<WPARAM>(id), 3},
                                                      {UM_SHOWSOLUTION, 3, 1}}));
    EXPECT_EQ(engine->LowErrorSolution.load(), 3);
}

TEST_F(Optimizer, DownloadedFileWithNoTrainedSolutionOnlyShowsProgress)
{
    Populate();
    engine->HandleFileDownloaded();
    // No solution is trained, so the first range is 0 to 0 and no step follows. The last three
    // messages switch the progress display off and set the range back to the population of ten.
    EXPECT_EQ(Queued(), (std::vector<RecordedMessage>{{UM_PROGRESSDISPLAY, 1, 0},
                                                      {UM_PROGRESSRANGE, 0, 0},
                                                      {UM_GENERATIONPROGRESS, 0, 0},
                                                      {UM_PROGRESSDISPLAY, 0, 0},
                                                      {UM_PROGRESSRANGE, 0, 10},
                                                      {UM_GENERATIONPROGRESS, 0, 0}}));
    EXPECT_EQ(Posted(), (std::vector<RecordedMessage>{{UM_TRAININGPHASE, 4, 1}}));
    EXPECT_TRUE(views.Messages().empty());
    EXPECT_EQ(Net(0).Evaluations, 0);
}

TEST_F(Optimizer, StatusRecordIsFilledAndPosted)
{
    Populate();
    engine->AvgEvalCorrelationCoef = 0.7;
    engine->ConfidenceLevel = 40;
    engine->ElapsedTime = CTimeSpan(90);
    engine->LastGenerationTime = CTime(1700001234);
    engine->PostStatus(TRUE);
    // A reference to the engine's own record and not a copy, so the checks after the second call
    // see the new values without fetching it again.
    const TPredSysResults& r = engine->GetPredSysResults();
    ExpectResultsCopyPosted(Posted(), engine->GetMessageID(), r);
    EXPECT_EQ(r.Name, CString("SPX"));
    EXPECT_EQ(r.Description, CString("/data/SPX.csv"));
    // The correlation of 0.7 and the confidence of 40 are already set, but during the first
    // generation the record reports both as zero. They appear once the generation count reaches 2.
    EXPECT_EQ(r.Stat1, 0.0) << "before the second generation";
    EXPECT_EQ(r.StatInt, 0);
    EXPECT_EQ(r.SpanA.GetTotalSeconds(), 90);
    EXPECT_EQ(r.ResultTime.GetTime(), 1700001234);

    engine->Generations = 2;
    // FALSE refreshes the record without sending it. The one message still counted below is from
    // the first call.
    engine->PostStatus(FALSE);
    EXPECT_EQ(r.Stat1, 0.7);
    EXPECT_EQ(r.StatInt, 40);
    EXPECT_TRUE(Posted().size() == 1) << "not posted again";
}

TEST_F(Optimizer, FullProcessorShareSwitchesThrottlingOffAndZeroIsTheLowestShare)
{
    Populate();
    engine->SetTargetCPUUsagePercent(1.0);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(Net(i).Throttles, (std::vector<std::pair<int, int>>{{0, 5}})) << i;
    engine->SetTargetCPUUsagePercent(0.0);
    // A share of 0 is raised to 0.01, so the stored value is not the one passed in.
    EXPECT_EQ(engine->TargetCPUUsagePercent.load(), 0.01);
    engine->IsTraining = TRUE;
    // The intervals are checked while training is marked as running. A half share needs no pause,
    // 0.2 gives 10000000, and 0.0 takes effect as 0.01 and gives 250000000. The first element
    // spells out its pair type so that the type of the list can be deduced.
    for (const auto& [share, interval] : {std::pair{0.5, 0LL}, {0.2, 10000000LL}, {0.0, 250000000LL}}) {
        engine->SetTargetCPUUsagePercent(share);
        EXPECT_EQ(engine->ThrottleInterval.load(), interval) << share;
    }
    engine->IsTraining = FALSE;
}

TEST_F(Optimizer, IdentifiersAreDistinctAndBelowTwoToThe32)
{
    CNNStockPredictorImp other;
    EXPECT_NE(other.GetID(), engine->GetID());
    // The identifier travels in message parameters, as the training report test shows. The ull
    // suffix is needed because shifting a 32-bit 1 by 32 places is undefined.
    EXPECT_LT(other.GetID(), 1ull << 32);
    EXPECT_LT(engine->GetID(), 1ull << 32);
}

TEST_F(Optimizer, CascadeTrainingFixesTheComplexityAndReinitialises)
{
    Populate();
    engine->Generations = 6;
    engine->SetCascadeTraining(TRUE);
    // Cascade training pins the range to a single value, 0.95, and switches the search for a
    // complexity level off.
    EXPECT_EQ(engine->ComplexityLevelRange.m_Min, 0.95);
    EXPECT_EQ(engine->ComplexityLevelRange.m_Max, 0.95);
    EXPECT_FALSE(engine->OptimizeComplexityLevel.load());
    EXPECT_EQ(engine->MaxPassesAllowed, 10000);
    EXPECT_EQ(engine->GetGenerations(), 1) << "initialised again";

    // Switching back finds minimum and maximum both at 0.95. Only the minimum is moved, to 0.02,
    // which makes the range usable again.
    engine->SetCascadeTraining(FALSE);
    EXPECT_EQ(engine->ComplexityLevelRange.m_Min, 0.02) << "an empty range is opened again";
    EXPECT_EQ(engine->ComplexityLevelRange.m_Max, 0.95);
    EXPECT_EQ(engine->MaxPassesAllowed, 1000);
    // Calling with FALSE once more must not overwrite a range that already has some width, so 0.3
    // to 0.4 survives.
    engine->ComplexityLevelRange = TRange<double>(0.3, 0.4);
    engine->SetCascadeTraining(FALSE);
    EXPECT_EQ(engine->ComplexityLevelRange.m_Min, 0.3) << "a real range is kept";
}

TEST_F(Optimizer, SetToCopiesTheSettingsAndEveryGenome)
{
    Populate();
    engine->Generations = 5;
    engine->TrainCount = 321;
    engine->CrossoverPercent = 0.3;
    engine->AvgSurvivalCount = 2.5;
    engine->InputPeriodRange = TRange<int>(4, 9);
    // Gives every genome a different survival count, 1 to 10, so that a copy in the wrong order or
    // of one genome for all would be noticed.
    for (int i = 0; i < 10; ++i)
        engine->GetGenome(i)->put_GenerationsSurvived(i + 1);

    CNNStockPredictorImp copy;
    copy.SetTo(*engine);
    EXPECT_EQ(copy.GetContainer(), &container) << "taken over when it had none";
    EXPECT_EQ(copy.GetGenerations(), 5);
    EXPECT_EQ(copy.TrainCount.load(), 321);
    EXPECT_EQ(copy.CrossoverPercent.load(), 0.3);
    // The average survival count stays at its initial 0.0 although the source holds 2.5, so code
    // using a copy cannot rely on that statistic.
    EXPECT_EQ(copy.AvgSurvivalCount, 0.0) << "not copied";
    EXPECT_EQ(copy.InputPeriodRange.m_Max, 9);
    ASSERT_EQ(copy.GetPopulation(), 10);
    for (int i = 0; i < 10; ++i) {
        EXPECT_NE(copy.GetGenome(i), engine->GetGenome(i)) << "genomes of its own";
        int survived = 0, id = -1;
        copy.GetGenome(i)->get_GenerationsSurvived(&survived);
        copy.GetGenome(i)->get_ID(&id);
        EXPECT_EQ(survived, i + 1);
        EXPECT_EQ(id, i);
    }
}

TEST_F(Optimizer, SolutionResultsMarkTheRequestValid)
{
    Populate();
    std::vector<float> values(50);
    // The braces zero the whole request. Only the first value pointer gets a buffer, the others
    // stay null, and nValid starts at 0 so that the 1 below must come from the call.
    TSolutionResultsRequest request{};
    request.Results.pValues[0] = values.data();
    request.Results.nHistory = 5;
    request.nSolution = 2;
    EXPECT_TRUE(engine->GetSolutionsResults(&request));
    EXPECT_EQ(request.nValid, 1);
    // The fake network writes each position's index, so the fifth of the five requested values is
    // 4.
    EXPECT_EQ(values[4], 4.0f) << "the network's results";
    request.nSolution = 10;
    // A mark neither 0 nor 1, so that both a cleared and a set flag would be noticed after the
    // refusal.
    request.nValid = 7;
    EXPECT_FALSE(engine->GetSolutionsResults(&request));
    EXPECT_EQ(request.nValid, 7) << "an invalid solution is refused unwritten";
}

namespace {

// The fourth genome cannot be made.
class CFailingOptimizer : public CNNStockPredictorImp {
public:
    // Counts every attempt, the failing one included, which lets the test detect a retry.
    int calls = 0;

protected:
    HRESULT CreateGenome(IGenomeNN** genome) override
    {
        // The count goes up before the comparison, so calls 1 to 3 build real genomes and call 4
        // fails without touching the output pointer. Call 5 would succeed again, so a retry would
        // not fail but would raise the count.
        return ++calls == 4 ? E_FAIL : CNNStockPredictorImp::CreateGenome(genome);
    }
};

} // namespace

TEST_F(Optimizer, AGenomeThatCannotBeMadeLeavesNoPopulation)
{
    // Has to be in place before the failing call, as the error is reported through a message box
    // and the test reads its text from here.
    ScopedMessageBoxRecorder boxes;
    CFailingOptimizer failing;
    EXPECT_FALSE(failing.SetPopulationSize(10, TRUE));
    // Three genomes had been made before the failure, yet none is kept: the result is an empty
    // population and not a partial one.
    EXPECT_EQ(failing.GetPopulation(), 0);
    EXPECT_EQ(failing.GetGenome(0), nullptr);
    EXPECT_EQ(failing.calls, 4) << "an error that registering cannot mend is not retried";
    ASSERT_EQ(boxes.Calls().size(), 1u);
    EXPECT_NE(boxes.Calls()[0].text.Find("Error Creating"), -1) << boxes.Calls()[0].text.GetString();
}
