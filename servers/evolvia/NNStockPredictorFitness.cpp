// The fitness of the solutions: one ranking per criterion from each solution's trained network,
// written into the genome's rank for that criterion, then a weighted combination of the ranks into
// the overall order (best first) that selection, the weighted prediction and the statistics read.
#include <cmath>
#include <functional>

#include "foundation/analysis/SeriesStats.h"
#include "foundation/programs/BaseProgMgr.h"
#include "servers/evolvia/NNStockPredictorImp.h"

namespace {

// Stand in for the measurement when a network's best pass is below 1. Ascending rankings use the
// large positive values and descending ones the negative values, so that untrained solutions
// gather at the bad end.
constexpr float kUntrainedHigh = 1000.0f;
constexpr float kUntrainedLow = -1000.0f;
constexpr float kUntrainedCorrelation = -100000.0f;
constexpr float kUntrainedDeviation = 10000.0f;
constexpr float kUntrainedScore = 200000.0f;

// The phase labels of the progress display.
enum : WPARAM { PROGRESS_OFF = 0, PROGRESS_EVALUATING = 2 };

using TRankEntry = TSortEntryT<float>;

// A strict weak order on the values: NaN after every number, equal values by solution index, so
// every ranking is the same on every run.
template <bool Descending> bool RankOrder(const TRankEntry& a, const TRankEntry& b)
{
    // NaN is handled first because each comparison with it is false, which would make it equal to
    // every number and break the sort's ordering rule. Descending keys 0.5, NaN, 0.9, 0.5 at
    // indices 0 to 3 come out as solutions 2, 0, 3, 1.
    const bool aNaN = std::isnan(a.m_Key), bNaN = std::isnan(b.m_Key);
    // Exactly one key is NaN here, so a goes first only if b is the NaN one; this holds in both
    // directions.
    if (aNaN != bNaN) return bNaN;
    if (!aNaN && a.m_Key != b.m_Key) return Descending ? a.m_Key > b.m_Key : a.m_Key < b.m_Key;
    return a.m_nIndex < b.m_nIndex;
}

void SortRanking(TSorter<float>& ranking, BOOL descending, int n)
{
    if (descending)
        ranking.Sort(RankOrder<true>, n);
    else
        ranking.Sort(RankOrder<false>, n);
}

int BestPassOf(ISynaptor* net)
{
    // Stays at -1 if the getter writes nothing, and the callers treat every value below 1 as
    // untrained.
    int pass = -1;
    net->get_BestPass(&pass);
    return pass;
}

// Rankings compare floats, so two doubles that narrow to the same float count as equal and share a
// dense rank.
float FloatProperty(ISynaptor* net, HRESULT (STDMETHODCALLTYPE ISynaptor::*get)(double*))
{
    double value = 0.0;
    (net->*get)(&value);
    return static_cast<float>(value);
}

// Ranks start at 1, so a failed read must not pass as 0: it would lower the weighted sum and
// improve the solution's place. Hence the throw, where the network getters above ignore their
// result.
int GenomeRank(IGenomeNN* genome, HRESULT (STDMETHODCALLTYPE IGenomeNN::*get)(int*))
{
    int rank = 0;
    ThrowIfFailed((genome->*get)(&rank));
    return rank;
}

} // namespace

// Describes one simple criterion for RankingPass: how a trained network is measured, which value
// an untrained one gets, whether large values are good, and which genome field takes the rank. The
// value for untrained networks has to fit the sort direction.
struct CNNStockPredictorImp::TFitnessPass {
    std::function<float(ISynaptor*)> measure;
    float untrained;
    BOOL descending;
    HRESULT (STDMETHODCALLTYPE IGenomeNN::*put)(int);
    // A sweep that meets a solution without network stops there but does not fail.
    bool stopQuietly = false;
};

// The network arrives in the caller's container, and the callers use the pointer only within that
// container's scope. FALSE means that no network is available.
BOOL CNNStockPredictorImp::NetworkOf(int i, CCOMContainer& container) const
{
    return GetSolutionsInterface(i, &container, FALSE);
}

// Posts before counting, so the first step after CalculateFitness sets the counter to 1 shows 1.
// Call it once per solution and sweep.
void CNNStockPredictorImp::ProgressStep()
{
    Queue(UM_GENERATIONPROGRESS, static_cast<WPARAM>(RankingProgress), 0);
    ++RankingProgress;
}

// Needs a ranking that is already sorted. Equal keys share a rank and the next key gets the
// following number without a gap: 0.1, 0.1, 0.3 become ranks 1, 1, 2.
void CNNStockPredictorImp::WriteDenseRanks(TSorter<float>& ranking,
                                           HRESULT (STDMETHODCALLTYPE IGenomeNN::*put)(int))
{
    int rank = 0;
    for (int p = 0; p < Population.load(); ++p) {
        const TRankEntry& entry = ranking[p];
        // NaN never equals the value before it, so it advances the rank.
        if (p == 0 || !(entry.m_Key == ranking[p - 1].m_Key)) ++rank;
        // The position says how good the entry is, and m_nIndex says which solution it belongs to;
        // the rank goes to that solution's genome.
        IGenomeNN* genome = GetGenome(entry.m_nIndex);
        if (!genome) _com_issue_error(E_POINTER);
        ThrowIfFailed((genome->*put)(rank));
    }
}

int CNNStockPredictorImp::RankingPass(const TFitnessPass& pass)
{
    const int population = Population.load();
    for (int i = 0; i < population; ++i) {
        CCOMContainer local;
        if (!NetworkOf(i, local)) {
            if (pass.stopQuietly) break;
            return 0;
        }
        ISynaptor* net = local.m_pSynaptor;
        // The measuring function runs only for networks with a best pass of at least 1; the others
        // take the fixed value without being asked for statistics.
        Ranking[i] = TRankEntry{i, BestPassOf(net) < 1 ? pass.untrained : pass.measure(net), CString()};
        ProgressStep();
    }
    SortRanking(Ranking, pass.descending, population);
    WriteDenseRanks(Ranking, pass.put);
    return 1;
}

// Keeps errors measured on an older data series out of the ranking. If the network's date equals
// the last date of the data, nothing is done; otherwise the new date is stored and the solution is
// evaluated at once.
BOOL CNNStockPredictorImp::SyncNetworkDate(int i, ISynaptor* net, LONGLONG lastDate)
{
    LONGLONG trained = 0;
    net->get_LastTrainedDate(&trained);
    if (trained == lastDate) return TRUE;
    net->put_LastTrainedDate(&lastDate);
    return EvaluateSolutionNow(i, 0, i == CurrentTrainingSolution.load());
}

// Ranks the test error, the evaluation error or both in one sweep. With both, Ranking carries the
// test error and SecondRanking the evaluation error, so the networks are fetched and brought up to
// date once instead of twice.
int CNNStockPredictorImp::ErrorPasses(BOOL test, BOOL eval)
{
    const int population = Population.load();
    LONGLONG lastDate = 0;
    DataSet()->get_LastDate(&lastDate);
    for (int i = 0; i < population; ++i) {
        CCOMContainer local;
        if (!NetworkOf(i, local)) return 0;
        ISynaptor* net = local.m_pSynaptor;
        if (!SyncNetworkDate(i, net, lastDate)) return 0;
        // Both values remain in place for a network without a best pass, which puts it behind
        // smaller errors in the ascending sort.
        float testError = kUntrainedHigh, evalError = kUntrainedHigh;
        if (BestPassOf(net) >= 1) {
            if (test) {
                net->ComputeTestError(1);
                net->get_TestError(&testError);
            }
            if (eval) {
                net->ComputeEvalError(1);
                net->get_EvalError(&evalError);
            }
        }
        Ranking[i] = TRankEntry{i, test ? testError : evalError, CString()};
        if (test && eval) SecondRanking[i] = TRankEntry{i, evalError, CString()};
        ProgressStep();
    }
    SortRanking(Ranking, FALSE, population);
    if (test && eval) {
        SortRanking(SecondRanking, FALSE, population);
        WriteDenseRanks(SecondRanking, &IGenomeNN::put_EvalErrorFitness);
        WriteDenseRanks(Ranking, &IGenomeNN::put_TestErrorFitness);
    } else {
        WriteDenseRanks(Ranking, test ? &IGenomeNN::put_TestErrorFitness : &IGenomeNN::put_EvalErrorFitness);
    }
    return 1;
}

// Ranks two criteria from one prediction run: the correlation of predicted with real closes, and
// their mean relative distance. The first sweep runs the networks and stores both figures on them;
// the second only reads the stored distance back and ranks it.
int CNNStockPredictorImp::PredictionPass()
{
    const int population = Population.load();
    ISynaptorData* data = DataSet();
    CCOMContainer nnData;
    if (Tickerbook()) Tickerbook()->GetNNDataPtr(&nnData);
    int evalEntries = 0, entries = 0;
    void* closePtr = nullptr;
    data->get_EvalEntries(&evalEntries);
    data->get_OriginalClosePtr(&closePtr);
    data->get_OriginalEntries(&entries);
    // With 1000 entries and 101 evaluation entries, half is 50 and start is 949, so the
    // predictions are compared with closes 949 to 998. With 0 or 1 evaluation entries half is 0
    // and the pass fails below.
    const int half = evalEntries / 2;
    const int start = entries - half - 1;
    const float* closes = static_cast<const float*>(closePtr);
    if (!closes || half < 1 || start < 0) return 0;
    // Has to come before FitnessWork.data() is put into the request, because growing the vector
    // moves its storage.
    EnsureFitnessWorkArray(half);
    EnsureBestPasses();

    int historyOut = 0;
    // One request serves all solutions, and each GetResults call writes to the same buffer. A
    // solution's figures must therefore be calculated before the next network runs.
    TPredSysNNResults request{};
    request.nReserved = -1;
    request.nWeightSet = 1;
    request.pValues[0] = FitnessWork.data();
    request.pHistoryOut = &historyOut;
    request.nHistory = half;
    request.nFuture = 0;
    request.nCapacity = static_cast<int>(FitnessWork.size());

    for (int i = 0; i < population; ++i) {
        CCOMContainer local;
        if (!NetworkOf(i, local)) return 0;
        ISynaptor* net = local.m_pSynaptor;
        const int bestPass = BestPassOf(net);
        // Kept for the second sweep, so both criteria use the same decision on which networks are
        // trained.
        BestPasses[static_cast<size_t>(i)] = bestPass;
        float value = kUntrainedLow;
        if (bestPass >= 1) {
            // The result is checked only after the data is restored and the evaluating flag is
            // cleared, so a failed prediction leaves neither of them behind.
            net->put_Evaluating(1);
            const HRESULT hr = net->GetResults(&request);
            data->RestoreData(1);
            net->put_Evaluating(0);
            if (hr != S_OK) return 0;
            double correlation = 0.0, deviation = 0.0;
            if (!CalcCorrelationCoef<float>(FitnessWork.data(), closes + start, half, &correlation)) return 0;
            net->put_PredCorrelationCoef(correlation);
            MeanAbsRelativeDiff(FitnessWork.data(), closes + start, half, &deviation);
            net->put_PredValueDeviationAvg(deviation);
            value = FloatProperty(net, &ISynaptor::get_PredCorrelationCoef);
        }
        Ranking[i] = TRankEntry{i, value, CString()};
        ProgressStep();
    }
    SortRanking(Ranking, TRUE, population);
    WriteDenseRanks(Ranking, &IGenomeNN::put_PredCorrelationCoefFitness);

    // Ranking is used again here, which is possible only because the correlation ranks are already
    // written into the genomes. This time small values are good.
    for (int i = 0; i < population; ++i) {
        CCOMContainer local;
        if (!NetworkOf(i, local)) return 0;
        const float value = BestPasses[static_cast<size_t>(i)] >= 1
                                ? FloatProperty(local.m_pSynaptor, &ISynaptor::get_PredValueDeviationAvg)
                                : kUntrainedHigh;
        Ranking[i] = TRankEntry{i, value, CString()};
    }
    SortRanking(Ranking, FALSE, population);
    WriteDenseRanks(Ranking, &IGenomeNN::put_PredValueDeviationFitness);
    return 1;
}

// Turns the criterion ranks into one score per solution, where the lowest is best. It has to be
// the last pass, since the order it leaves in Ranking is the one PerformCrossover reads.
int CNNStockPredictorImp::CombinationPass()
{
    struct Weighted {
        int criterion;
        HRESULT (STDMETHODCALLTYPE IGenomeNN::*get)(int*);
        double weight;
    };
    // The weights add up to 1.0, so with every criterion on the score is an average rank and
    // cannot exceed the population. The prediction switch controls two rows. Test error and
    // standard deviation get ranks but have no row, so they do not change the score.
    static const Weighted kWeights[] = {
        {FITNESS_PREDICTION, &IGenomeNN::get_PredCorrelationCoefFitness, 0.2374},
        {FITNESS_PREDICTION, &IGenomeNN::get_PredValueDeviationFitness, 0.2374},
        {FITNESS_EVALERROR, &IGenomeNN::get_EvalErrorFitness, 0.1879},
        {FITNESS_EVALCORRELATION, &IGenomeNN::get_EvalCorrelationCoefFitness, 0.1186},
        {FITNESS_VALUEDEVIATION, &IGenomeNN::get_ValueDeviationFitness, 0.1186},
        {FITNESS_MININPUTS, &IGenomeNN::get_MinimizedInputsFitness, 0.0567},
        {FITNESS_CONNECTIONS, &IGenomeNN::get_ConnectionsFitness, 0.0434},
    };
    const int population = Population.load();
    Ranking.ResetEntries();
    SecondRanking.ResetEntries();
    for (int i = 0; i < population; ++i) {
        CCOMContainer local;
        if (!NetworkOf(i, local)) return 0;
        float score = kUntrainedScore;
        if (BestPassOf(local.m_pSynaptor) >= 1) {
            IGenomeNN* genome = GetGenome(i);
            double sum = 0.0;
            // A criterion that is off got no ranks in this run, and its genomes may still hold old
            // ones, so it is left out. With only prediction (ranks 2 and 1) and evaluation error
            // (rank 3) on, the score is 0.4748 + 0.2374 + 0.5637 = 1.2759.
            for (const Weighted& w : kWeights)
                if (CriterionSwitches[w.criterion] == 1) sum += GenomeRank(genome, w.get) * w.weight;
            score = static_cast<float>(sum);
        }
        Ranking[i] = TRankEntry{i, score, CString()};
        ProgressStep();
    }
    SortRanking(Ranking, FALSE, population);
    // The overall rank is the plain position, so unlike the criterion ranks it is unique even when
    // scores are equal. Sorter receives a copy of the order.
    for (int p = 0; p < population; ++p) {
        Sorter[p].m_nIndex = Ranking[p].m_nIndex;
        ThrowIfFailed(GenomeOps(Ranking[p].m_nIndex)->put_Rank(p + 1));
    }
    return 1;
}

// Runs the enabled criteria one after the other and then combines them. A result of 1 does not
// prove that new ranks were made: it is also returned if the solutions are not initialised or the
// fitness is already marked as calculated. To force a new ranking, clear FitnessCalculated first.
int CNNStockPredictorImp::CalculateFitness(BOOL update)
{
    if (EnsureSolutionsInitialized() != 1 || FitnessCalculated) return 1;
    ISynaptorData* data = DataSet();
    LONG entries = 0;
    if (!data || FAILED(data->get_DataEntries(&entries)) || entries < 1) return 0;

    CEngineLock lock(*this);
    const int* on = CriterionSwitches;
    const bool bothErrors = on[FITNESS_TESTERROR] == 1 && on[FITNESS_EVALERROR] == 1;
    int steps = update ? 1 : 0;
    for (int criterion = 0; criterion < FITNESS_CRITERIA; ++criterion)
        steps += on[criterion] == 1 ? 1 : 0;
    // Both errors share one sweep, which advances the progress once per solution, so they count as
    // one step.
    if (bothErrors) --steps;
    RankingProgress = 1;
    Queue(UM_PROGRESSDISPLAY, PROGRESS_EVALUATING, 0);
    Queue(UM_PROGRESSRANGE, 0, steps * Population.load());
    Queue(UM_GENERATIONPROGRESS, 0, 0);

    const TFitnessPass evalCorrelation{
        [](ISynaptor* n) { return FloatProperty(n, &ISynaptor::get_EvalCorrelationCoef); },
        kUntrainedCorrelation, TRUE, &IGenomeNN::put_EvalCorrelationCoefFitness};
    const TFitnessPass valueDeviation{
        [](ISynaptor* n) { return FloatProperty(n, &ISynaptor::get_ValueDeviationAvg); }, kUntrainedDeviation,
        FALSE, &IGenomeNN::put_ValueDeviationFitness};
    // Hidden neurons per input: 12 hidden and 8 inputs give 1.5, and a smaller ratio ranks better.
    // The cast to double keeps the fraction.
    const TFitnessPass connections{[](ISynaptor* n) {
                                       int hidden = 0, inputs = 0;
                                       n->GetHiddenNeurons(0, &hidden);
                                       n->get_InputNeurons(&inputs);
                                       return static_cast<float>(static_cast<double>(hidden) / inputs);
                                   },
                                   kUntrainedHigh, FALSE, &IGenomeNN::put_ConnectionsFitness};
    const TFitnessPass minimizedInputs{[](ISynaptor* n) {
                                           int inputs = 0;
                                           n->get_InputNeurons(&inputs);
                                           return static_cast<float>(inputs);
                                       },
                                       kUntrainedHigh, FALSE, &IGenomeNN::put_MinimizedInputsFitness, true};
    double avgStdDev = 0.0;
    if (Tickerbook()) Tickerbook()->get_AvgStdDev(&avgStdDev);
    const TFitnessPass stdDev{[avgStdDev](ISynaptor* n) {
                                  double deviation = 0.0;
                                  n->get_StdDev(&deviation);
                                  float r = static_cast<float>(deviation / avgStdDev);
                                  // A ratio of exactly 1 ranks best: 1.25 ranks like 0.75.
                                  if (r > 1.0f) r = r - 2.0f * (r - 1.0f);
                                  return r;
                              },
                              kUntrainedLow, TRUE, &IGenomeNN::put_StdDevFitness};

    // A criterion that is off counts as passed, so the chain goes on; only a pass that returns 0
    // breaks it.
    const auto run = [&](int criterion, const std::function<int()>& pass) {
        return on[criterion] != 1 || pass() != 0;
    };
    // The passes share Ranking and have to run in sequence, each writing its ranks before the next
    // one starts. After a failure the later passes and the combination are skipped and
    // FitnessCalculated stays clear, so the next call ranks again.
    const bool ranked = (bothErrors ? ErrorPasses(TRUE, TRUE) != 0
                                    : run(FITNESS_TESTERROR, [&] { return ErrorPasses(TRUE, FALSE); }) &&
                                          run(FITNESS_EVALERROR, [&] { return ErrorPasses(FALSE, TRUE); })) &&
                        run(FITNESS_EVALCORRELATION, [&] { return RankingPass(evalCorrelation); }) &&
                        run(FITNESS_VALUEDEVIATION, [&] { return RankingPass(valueDeviation); }) &&
                        run(FITNESS_CONNECTIONS, [&] { return RankingPass(connections); }) &&
                        run(FITNESS_MININPUTS, [&] { return RankingPass(minimizedInputs); }) &&
                        run(FITNESS_PREDICTION, [&] { return PredictionPass(); }) &&
                        run(FITNESS_STDDEV, [&] { return RankingPass(stdDev); }) && CombinationPass() != 0;
    if (!ranked) return 0;
    if (update) CalcBestSolutionAverages();
    FitnessCalculated = TRUE;
    Queue(UM_PROGRESSDISPLAY, PROGRESS_OFF, 0);
    // Puts the progress display back to the solution being trained, with the same range and
    // position that LoadSection announces.
    Queue(UM_PROGRESSRANGE, 0, Population.load());
    Queue(UM_GENERATIONPROGRESS, static_cast<WPARAM>(CurrentTrainingSolution.load()), 0);
    return 1;
}
