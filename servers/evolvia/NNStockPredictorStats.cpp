// The statistics of the best solutions, the confidence level built on them, and the helpers that
// pick parents and keep children distinct.
#include <cmath>
#include <csignal>

#include "foundation/programs/BaseProgMgr.h"
#include "interfaces/IChromosome.h"
#include "servers/evolvia/EvolviaRandom.h"
#include "servers/evolvia/NNStockPredictorImp.h"

namespace {

constexpr double kErrorCeiling = 10.0;
constexpr double kCorrelationCeiling = 1.0;

} // namespace

// Takes off two places and the truncated crossover share of the rest: 50 solutions at 0.5 give 50
// - 24 - 2 = 24. A population of two gives 0.
int CNNStockPredictorImp::BestSolutionCount(int population, double crossoverPercent)
{
    return population - static_cast<int>(std::trunc((population - 2) * crossoverPercent)) - 2;
}

int CNNStockPredictorImp::GetBestSolutionCount() const
{
    return BestSolutionCount(Population.load(), CrossoverPercent.load());
}

int CNNStockPredictorImp::GetNumberOfBestSolutions() const
{
    return static_cast<int>(std::trunc((1.0 - CrossoverPercent.load()) * Population.load() * 0.5));
}

// References of 100 and 200 with values of 110 and 190 give (0.10 + 0.05) / 2 = 0.075. The
// reference values are divisors and must not be zero. When result is given it is set to 0 first,
// so it is defined even when the call returns FALSE.
BOOL CNNStockPredictorImp::MeanAbsRelativeDiff(const float* reference, const float* values, int n,
                                               double* result)
{
    if (result) *result = 0.0;
    if (!reference || !values || n < 1 || !result) return FALSE;
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        sum += std::fabs((static_cast<double>(values[i]) - reference[i]) / reference[i]);
    *result = sum / n;
    return TRUE;
}

// Sums the figures of the best solutions in rank order and divides them by the number that had a
// best pass. A rank outside the population or a solution without a network ends the loop, and the
// figures gathered so far are used.
void CNNStockPredictorImp::CalcBestSolutionAverages()
{
    AvgEvalError = AvgLowError = AvgComplexityLevel = AvgEvalCorrelationCoef = AvgValueDif = 0.0;
    AvgSurvivalCount = MaxPassesEstimate = AvgPredCorrelationCoef = AvgPredValueDeviation = 0.0;
    EnsureBestPasses();
    const int population = Population.load();
    const int best = GetBestSolutionCount();
    int trained = 0;
    int largestPass = 0;
    for (int r = 0; r < best; ++r) {
        const int s = Ranking.GetIndex(r);
        if (s < 0 || s >= population) break;
        IGenomeNN* genome = GetGenome(s);
        if (!genome) _com_issue_error(E_POINTER);
        CCOMContainer local;
        if (FAILED(genome->get_NetsInterface(&local)) || !local.m_pSynaptor) break;
        ISynaptor* net = local.m_pSynaptor;
        int bestPass = -1;
        net->get_BestPass(&bestPass);
        // A best pass of -1 marks a solution without results; it adds nothing and is not counted
        // in the divisor.
        if (bestPass != -1) {
            float evalError = 0.0f, testError = 0.0f;
            double correlation = 0.0, deviation = 0.0, predCorrelation = 0.0, predDeviation = 0.0;
            int hidden = 0, inputs = 0, survived = 0;
            net->get_EvalError(&evalError);
            net->get_TestError(&testError);
            net->GetHiddenNeurons(0, &hidden);
            net->get_InputNeurons(&inputs);
            net->get_EvalCorrelationCoef(&correlation);
            net->get_ValueDeviationAvg(&deviation);
            net->get_PredCorrelationCoef(&predCorrelation);
            net->get_PredValueDeviationAvg(&predDeviation);
            genome->get_GenerationsSurvived(&survived);
            AvgEvalError += evalError;
            AvgLowError += testError;
            // The cast keeps the fraction: 12 hidden neurons on 8 inputs count as 1.5, not 1.
            AvgComplexityLevel += static_cast<double>(hidden) / inputs;
            // The sign is dropped here but kept for the prediction correlation below, where
            // opposite signs cancel out.
            AvgEvalCorrelationCoef += std::fabs(correlation);
            AvgValueDif += deviation;
            AvgSurvivalCount += survived;
            AvgPredCorrelationCoef += predCorrelation;
            AvgPredValueDeviation += predDeviation;
            // Indexed by rank, not by solution number.
            BestPasses[static_cast<size_t>(r)] = bestPass;
            largestPass = std::max(largestPass, bestPass);
            ++trained;
        }
        Queue(UM_GENERATIONPROGRESS, static_cast<WPARAM>(RankingProgress), 0);
        ++RankingProgress;
    }
    // A pass that stopped early divides by the trained entries it saw.
    if (trained == 0) return;
    const double t = trained;
    for (double* average : {&AvgEvalError, &AvgLowError, &AvgComplexityLevel, &AvgEvalCorrelationCoef,
                            &AvgValueDif, &AvgSurvivalCount, &AvgPredCorrelationCoef, &AvgPredValueDeviation})
        *average /= t;
    // An average error above 10 is replaced by 9 plus a random draw rather than cut to the
    // ceiling.
    for (double* error : {&AvgEvalError, &AvgLowError})
        if (*error > kErrorCeiling) *error = 9.0 + UniformDraw(Random);
    // A correlation cannot exceed 1, so a larger average is replaced by 0.5.
    for (double* correlation : {&AvgEvalCorrelationCoef, &AvgPredCorrelationCoef})
        if (*correlation > kCorrelationCeiling) *correlation = 0.5;
    // Five percent above the largest best pass: 400 gives 420. GetMaxPasses turns this into the
    // limit in use.
    MaxPassesEstimate = largestPass + 0.05 * largestPass;
}

namespace {

constexpr int kHighestConfidence = 97;
constexpr int kParentRedraws = 1000;
constexpr int kFutileMutations = 10;
constexpr int kForcedMutationRoundsLimit = 25;
constexpr double kDefaultForcedMutationRate = 0.015;

// Gives -1, 0 or 1; a NaN fails both comparisons and gives 0.
int Sign(float step)
{
    return (step > 0.0f) - (step < 0.0f);
}

// std::clamp would hand a NaN through, so it is turned into 0 first.
double Clamp100(double v)
{
    return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 100.0);
}

} // namespace

// Measures how often the prediction moves in the same direction as the close from one entry to the
// next. Outputs 5, 6, 5 against closes 10, 11, 12 match once in two steps, giving 0.5. Two flat
// steps also match. If nothing can be compared, the earlier accuracy stays.
void CNNStockPredictorImp::CalcMovementAccuracy()
{
    const TPredSysSection& predictions = PredSysResults.Sections[1];
    const int n = predictions.Count;
    ISynaptorData* data = DataSet();
    if (n < 2 || !data || !predictions.Values) return;
    int entries = 0;
    void* closePtr = nullptr;
    data->get_OriginalEntries(&entries);
    data->get_OriginalClosePtr(&closePtr);
    const float* close = static_cast<const float*>(closePtr);
    const float* out = predictions.Values;
    if (!close) return;
    int matches = 0, compared = 0;
    for (int j = 0; j + 1 < n; ++j) {
        // Lines the section up with the newest closes: with 500 closes and 30 predictions, step 0
        // compares entries 470 and 471 and the last step 498 and 499. Steps before the first close
        // are skipped.
        const int e = entries - n + j;
        if (e < 0) continue;
        const float predicted = out[j + 1] - out[j];
        const float actual = close[e + 1] - close[e];
        matches += Sign(predicted) == Sign(actual) ? 1 : 0;
        ++compared;
    }
    if (compared > 0) MovementAccuracy = static_cast<double>(matches) / compared;
}

// Scales five figures to 0 to 100, averages them with both correlations counted twice (hence the
// 7), and damps the result while few generations have passed. The messages are queued after the
// engine's lock is released.
void CNNStockPredictorImp::CalculateConfidenceLevel()
{
    {
        CEngineLock lock(*this);
        const int generations = Generations.load();
        if (generations < 2) {
            ConfidenceLevel = 0;
        } else {
            // An accuracy of 0 is taken as not yet calculated.
            if (MovementAccuracy == 0.0) CalcMovementAccuracy();
            // For the two deviations smaller is better, so the scale is turned round: an
            // AvgValueDif of 0.5 or less gives 100, and 10 or more gives 0.
            const double value = 100.0 - Clamp100((AvgValueDif - 0.5) / 9.5 * 100.0);
            const double deviation = 100.0 - Clamp100((AvgPredValueDeviation - 3.0) / 9.5 * 100.0);
            // The correlation scale runs from 0.65 (0 points) to 0.97 (100 points).
            const double correlation =
                Clamp100((AvgEvalCorrelationCoef - 0.65) / 0.31999999999999995 * 100.0);
            const double prediction = Clamp100((AvgPredCorrelationCoef - 0.5) / 0.35 * 100.0);
            const double movement = Clamp100((MovementAccuracy - 0.55) / 0.29999999999999993 * 100.0);
            const double k = OptimizeIndicators ? 15.0 : 10.0;
            // An S-curve over the generations that reaches one half at generation 5, or at 7.5
            // when indicators are optimised too. If all five figures were 80, generation 5 would
            // give a level of 40.
            const double maturity = 0.5 * std::tanh(4.0 * (generations / k - 0.5)) + 0.5;
            const double level = std::trunc(
                maturity * (value + deviation + 2.0 * correlation + 2.0 * prediction + movement) / 7.0);
            ConfidenceLevel =
                static_cast<int>(std::clamp(level, 0.0, static_cast<double>(kHighestConfidence)));
        }
    }
    Queue(UM_CONFIDENCELEVEL, GetMessageID(), ConfidenceLevel.load());
    // Clearing the flag makes this progress update happen once per request.
    if (NotifyPending && ProgramManager) {
        NotifyPending = FALSE;
        Queue(UM_PROGRESSRANGE, 0, Population.load());
        Queue(UM_GENERATIONPROGRESS, static_cast<WPARAM>(CurrentTrainingSolution.load()), 0);
    }
}

int CNNStockPredictorImp::GetProgress()
{
    if (Generations.load() < 2) return 0;
    // A level of -1 means not calculated, so the first query does the work.
    if (ConfidenceLevel.load() == -1) CalculateConfidenceLevel();
    return ConfidenceLevel.load();
}

// The lower bound is applied last and wins: an estimate of 0 gives 100, and 420 with 300 allowed
// gives 300.
int CNNStockPredictorImp::GetMaxPasses() const
{
    return std::max(100, std::min(static_cast<int>(std::trunc(MaxPassesEstimate)), MaxPassesAllowed));
}

double CNNStockPredictorImp::GetCutOutFactor() const
{
    return Generations.load() <= 10 ? 0.95 : 0.85;
}

// Can end the training but does not set ContinueTraining back to TRUE. Either goal is enough.
void CNNStockPredictorImp::CheckEarlyStop()
{
    if (!ProgramManager) return;
    WasEarlyStop = FALSE;
    const bool correlationGoal =
        ProgramManager->m_bAvgCorrGoalActive == 1 && AvgEvalCorrelationCoef >= ProgramManager->m_dAvgCorrGoal;
    // The level is a percentage and the goal a fraction, so 72 is compared as 0.72.
    const bool confidenceGoal = ProgramManager->m_bConfLevelGoalActive == 1 &&
                                ConfidenceLevel.load() / 100.0 >= ProgramManager->m_dConfLevelGoal;
    if (correlationGoal || confidenceGoal) {
        ContinueTraining = FALSE;
        WasEarlyStop = TRUE;
    }
}

// Low confidence raises the crossover share, which shrinks both groups of best solutions; high
// confidence lowers it. From 0.30, a confidence of 60 gives 0.35 + 0.02 = 0.37. Levels from 75 to
// 84 leave it alone, and the limits 0.2 and 0.5 apply from the first generation on.
void CNNStockPredictorImp::AdaptCrossoverPercent()
{
    double share = CrossoverPercent.load();
    if (Generations.load() > 10) {
        const int c = ConfidenceLevel.load();
        if (c >= 85) {
            share -= 0.01;
        } else if (c < 67) {
            share = std::max(share, 0.35) + (c < 50 ? 0.03 : 0.02);
        } else if (c < 75) {
            share += 0.01;
        }
    }
    CrossoverPercent = std::clamp(share, 0.2, 0.5);
}

// Draws a solution from the first n ranks, where an exclude of -1 allows all of them. The redraws
// are limited, and a scan of the ranks then finds another solution. If there is none, as with n =
// 1, the excluded one is returned, so the parents may coincide.
int CNNStockPredictorImp::PickParent(int n, int exclude)
{
    const auto draw = [&] { return Ranking.GetIndex(n > 0 ? static_cast<int>(Random.NextValue() % n) : 0); };
    int parent = draw();
    for (int redraw = 0; exclude != -1 && parent == exclude && redraw < kParentRedraws; ++redraw)
        parent = draw();
    if (exclude == -1 || parent != exclude) return parent;
    for (int p = 0; p < n; ++p)
        if (Ranking.GetIndex(p) != exclude) return Ranking.GetIndex(p);
    return parent;
}

bool CNNStockPredictorImp::SameAsChild(int i, CCOMContainer& child) const
{
    IGenomeNN* genome = GetGenome(i);
    if (!genome) _com_issue_error(E_POINTER);
    // COM guarantees one IUnknown pointer per object, so identity is tested on that interface and
    // not on the genome pointers. The contents are compared only when the objects differ.
    ComPtr<IUnknown> a, b;
    genome->QueryInterface(IID_IUnknown, a.GetVoidAddressOf());
    if (child.m_pGenomeNN) child.m_pGenomeNN->QueryInterface(IID_IUnknown, b.GetVoidAddressOf());
    if (a && a == b) return true;
    int same = 0;
    ThrowIfFailed(GenomeOps(i)->IsSame(&child, &same));
    return same != 0;
}

// Mutates the child until at most the allowed number of solutions equal it. With allowed at 1, one
// match is accepted and a second forces a mutation. The whole population is checked again after a
// mutation, since the changed child may now equal another solution.
void CNNStockPredictorImp::EnsureUniqueChild(CCOMContainer* child, int allowed)
{
    if (!child || !child->m_pGenomeNN) _com_issue_error(E_POINTER);
    for (;;) {
        int left = allowed;
        for (int i = 0; i < Population.load() && left >= 0; ++i)
            if (SameAsChild(i, *child)) --left;
        if (left >= 0) return;

        const double base = MutationRate.load() == 0.0 ? kDefaultForcedMutationRate : MutationRate.load();
        // ForcedMutationRounds is a member and is not reset here, so the rate climbs across calls
        // too: a base of 0.015 gives 0.06 in round 4.
        double rate = base * ForcedMutationRounds;
        ++ForcedMutationRounds;
        // Fills the container's chromosome pointer, which is tested and queried next.
        ThrowIfFailed(child->m_pGenomeNN->get_ChromosomesInterface(child));
        ComPtr<IChromosome> chromosome;
        if (!child->m_pChromosomeNN ||
            FAILED(child->m_pChromosomeNN->QueryInterface(IID_IChromosome, chromosome.GetVoidAddressOf())))
            _com_issue_error(E_POINTER);
        // Degenerate ranges may leave no gene to change: give up on this child and keep it.
        int futile = 0;
        while (chromosome->Mutate(rate) != S_OK) {
            // Attempts count as futile only once the rate has passed 1.0; the tenth such attempt
            // ends the search.
            if (rate > 1.0 && ++futile >= kFutileMutations) return;
            rate += 0.01;
        }
        // Past this limit the child is kept without another check, so a caller cannot rely on it
        // being unique.
        if (ForcedMutationRounds > kForcedMutationRoundsLimit) return;
    }
}
