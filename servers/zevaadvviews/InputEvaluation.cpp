/*
 * Measures how strongly the inputs of trained networks count and keeps the outcome as sorted bars,
 * as list values and, for several solutions, as a matrix with one row per solution.
 * EvaluateSolution handles a single network; EvaluateBest picks the fixed or the variable
 * evaluation for the best solutions, depending on whether the engine optimizes its indicators.
 * Each evaluation sets m_nKind, and BarReadout and PlotReadout depend on it to scale values and
 * find names, so an evaluation has to run before the read-outs. The two long evaluations poll a
 * closing flag and report progress through a callback.
 */
#include "servers/zevaadvviews/InputEvaluation.h"

#include <algorithm>
#include <numeric>

#include "foundation/analysis/MathHelpers.h"
#include "foundation/system/COMContainer.h"
#include "interfaces/IGeneticNN.h"
#include "interfaces/IGenetics.h"
#include "interfaces/ISynaptor.h"
#include "servers/zevaadvviews/AdvViewWorkers.h"
#include "servers/zevaadvviews/IndicatorNames.h"
#include "servers/zevaadvviews/View2DNetsWeights.h"

namespace {

// Indexed by the selection passed to EntryGroupMaskOf, so the order here must match the order of
// the choices offered.
constexpr int kEntryGroupMasks[] = {kTrainingEntries, kTestingEntries, kEvaluationEntries, kAllEntries};
// A bit of the indicator's data mask; when set, the indicator gets no column in the variable
// evaluation's matrix.
constexpr WORD kNoExtraColumn = 0x80;
constexpr const char* kLongReadoutName = "Moving Average Convergence";
constexpr const char* kShortReadoutName = "MA Convergence";

// The engine writes a network's results in its own precision; room for doubles keeps a double
// network inside the array, and the view reads the floats of the single-precision networks.
std::vector<float> AnalysisBuffer(int inputs)
{
    // Ten inputs give 22 floats, 88 bytes, where ten doubles need 80. A negative count is treated
    // as zero.
    return std::vector<float>(static_cast<size_t>(std::max(inputs, 0)) * 2 + 2, 0.0f);
}

// _com_issue_error throws a _com_error, so code after this call can use the engine without another
// null test.
IGeneticNN* Checked(IGeneticNN* engine)
{
    if (!engine) _com_issue_error(E_POINTER);
    return engine;
}

// The network's input sequence, InputSet entries long.
std::vector<int> InputSequence(ISynaptor* net)
{
    // The clamp matters because a negative count cast to size_t would ask for an enormous vector.
    std::vector<int> ids(static_cast<size_t>(std::max(ReadEngineValue(net, &ISynaptor::get_InputSet, 0), 0)));
    if (!ids.empty()) net->GetInputSequence(static_cast<int>(ids.size()), ids.data());
    return ids;
}

// Expects a fraction of one, not a percentage: 0.125 becomes "12.50%".
CString PercentText(double fraction)
{
    CString text;
    text.Format("%0.2f%%", fraction * 100);
    return text;
}

} // namespace

int EntryGroupMaskOf(int selection)
{
    // Covers -1, the usual index for nothing selected, as well as values past the table.
    if (selection < 0 || selection >= static_cast<int>(std::size(kEntryGroupMasks)))
        return kEvaluationEntries;
    return kEntryGroupMasks[selection];
}

// Built once, on the first call, and then shared, so the returned reference stays valid. An
// indicator's position in this list is its column in the matrix of EvaluateVariable.
const std::vector<int>& ExtraDataIndicators()
{
    static const std::vector<int> list = [] {
        std::vector<int> ids;
        for (int n = 0; n < kLastPlainIndicator; ++n)
            if ((GetIndicatorDataMask(n) & kNoExtraColumn) == 0) ids.push_back(n);
        return ids;
    }();
    return list;
}

int FindExtraDataIndicator(int id)
{
    const std::vector<int>& list = ExtraDataIndicators();
    const auto at = std::find(list.begin(), list.end(), id);
    return at == list.end() ? -1 : static_cast<int>(at - list.begin());
}

CString InputIndicatorName(int identifier, BOOL intraday)
{
    return GetIndicatorName(DecodeInputDescriptor(identifier, intraday));
}

CString ShortenForReadout(const CString& name)
{
    CString shorter = name;
    // Works on a copy and replaces just the matching part: "Moving Average Convergence Divergence"
    // becomes "MA Convergence Divergence".
    shorter.Replace(kLongReadoutName, kShortReadoutName);
    return shorter;
}

CString EvaluationFailureText(eInputEvaluation result)
{
    // Every result but kUnsuccessful yields "Not Trained!", so the caller has to decide first
    // whether a failure text fits.
    return result == eInputEvaluation::kUnsuccessful ? "Unsuccessful!" : "Not Trained!";
}

void ToPercentShares(std::vector<float>& values)
{
    const float sum = std::accumulate(values.begin(), values.end(), 0.0f);
    // Values 1 and 3 have the sum 4 and become 25 and 75. A sum of zero would divide by zero, so
    // all shares are then set to 0.
    for (float& v : values)
        v = sum == 0 ? 0.0f : v / (sum / 100);
}

std::vector<TInputRow> BuildInputRows(const std::vector<int>& identifiers, const std::vector<float>& values,
                                      int mode, BOOL intraday)
{
    std::vector<TInputRow> rows;
    // Unequal lengths are cut to the shorter one, so each row has both a name and a value.
    const size_t n = std::min(identifiers.size(), values.size());
    rows.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        TInputRow row;
        if (mode == kEffectivenessListMode)
            row.first.Format("  Input %i", static_cast<int>(i) + 1);
        else
            row.first = "  na";
        // Keeps the original place, so sorting by column 0 can restore the input order later.
        row.position = static_cast<int>(i);
        row.value = values[i];
        row.name = "  " + InputIndicatorName(identifiers[i], intraday);
        // The value is printed as it is, so it must already be a percentage; PercentText, by
        // contrast, multiplies by 100.
        row.valueText.Format("%0.3f%%  ", static_cast<double>(row.value));
        rows.push_back(row);
    }
    return rows;
}

void SortInputRows(std::vector<TInputRow>& rows, int column, bool descending)
{
    const auto less = [column](const TInputRow& a, const TInputRow& b) {
        switch (column) {
        case 0: return a.position < b.position;
        case 1: return a.value < b.value;
        // Any column other than 0 and 1 sorts by name.
        default: return a.name.Compare(b.name) < 0;
        }
    };
    // Descending order swaps the arguments instead of negating the result: a negated comparison
    // would be true for equal rows, which std::sort does not allow. Rows that compare equal may
    // end up in any order.
    if (descending)
        std::sort(rows.begin(), rows.end(),
                  [&](const TInputRow& a, const TInputRow& b) { return less(b, a); });
    else
        std::sort(rows.begin(), rows.end(), less);
}

// ---- the evaluations ------------------------------------------------------------------------------------

void CInputEvaluation::SetBarsSorted(const std::vector<int>& identifiers, const std::vector<float>& values)
{
    // Sorts indices rather than values, so that each value stays with its identifier. Identifiers
    // 11, 55, 81 with values 20, 50, 30 give the order 1, 2, 0 and the bars 55, 81, 11.
    std::vector<size_t> order(std::min(identifiers.size(), values.size()));
    std::iota(order.begin(), order.end(), size_t{0});
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return values[a] > values[b]; });
    // The arguments must not be these members themselves, as they are still read after the
    // clearing.
    m_BarValues.clear();
    m_BarIdentifiers.clear();
    for (size_t i : order) {
        m_BarValues.push_back(values[i]);
        m_BarIdentifiers.push_back(identifiers[i]);
    }
}

// Analyses one network and stores its inputs' shares in percent, in input order for the list and
// largest first for the bars. The result code tells a missing network, an untrained one and a
// failed analysis apart.
eInputEvaluation CInputEvaluation::EvaluateSolution(IGeneticNN* engine, int solution, int mask)
{
    Checked(engine);
    m_nKind = 0;
    m_nCurrentSolution = solution;
    CCOMContainer local;
    if (FAILED(engine->GetSolutionsInterface(solution, &local)) || !local.m_pSynaptor) {
        local.ReleaseAll();
        return eInputEvaluation::kNoInterface;
    }
    ISynaptor* net = local.m_pSynaptor;
    std::vector<int> ids = InputSequence(net);
    // The analysis answers the inputs in the opposite order of the sequence.
    std::reverse(ids.begin(), ids.end());
    m_Identifiers = ids;
    const int bestPass = ReadEngineValue(net, &ISynaptor::get_BestPass, -1);
    const int trainCount = ReadEngineValue(net, &ISynaptor::get_TrainCount, 0);
    // Without a completed training or a best pass there is nothing to analyse, so the values of
    // any earlier evaluation are cleared before returning.
    if (trainCount < 1 || bestPass == -1) {
        local.ReleaseAll();
        m_bNoResult = TRUE;
        m_nBestCount = 0;
        m_BarValues.clear();
        m_BarIdentifiers.clear();
        m_ListIdentifiers.clear();
        m_ListValues.clear();
        // Trained at least once but without a best pass counts as unsuccessful; a train count
        // below 1 counts as not trained, whatever the best pass says.
        return bestPass == -1 && trainCount > 0 ? eInputEvaluation::kUnsuccessful
                                                : eInputEvaluation::kNotTrained;
    }
    m_bNoResult = FALSE;
    std::vector<float> results = AnalysisBuffer(static_cast<int>(ids.size()));
    const HRESULT analysed = net->AdvInputAnalysis(1, results.data(), mask);
    // The results are in the local buffer by now, so the network can be released before the
    // outcome is tested, and one call covers both paths.
    local.ReleaseAll();
    if (analysed != S_OK) return eInputEvaluation::kAnalysisFailed;
    // Takes one float per input and leaves out the buffer's spare room, which would otherwise show
    // up as extra inputs.
    std::vector<float> shares(results.begin(), results.begin() + static_cast<std::ptrdiff_t>(ids.size()));
    ToPercentShares(shares);
    m_ListIdentifiers = ids;
    m_ListValues = shares;
    m_nListMode = kEffectivenessListMode;
    SetBarsSorted(ids, shares);
    // Brought into the bars' order here, unlike in EvaluateBestFixed, where the identifiers follow
    // the matrix columns.
    m_Identifiers = m_BarIdentifiers;
    m_nBestCount = 1;
    return eInputEvaluation::kDone;
}

// Refreshes m_Ranking and m_nBestCount from the engine and returns the number of best solutions,
// never below zero. Both multi-solution evaluations call it before they ask RankedSolution for an
// index.
int CInputEvaluation::TakeRanking(IGeneticNN* engine)
{
    IGenetics* genetics = nullptr;
    const HRESULT hr = engine->QueryInterface(IID_IGenetics, reinterpret_cast<void**>(&genetics));
    if (SUCCEEDED(hr) && genetics) {
        // Has the fitness calculated before the sorter is fetched below.
        genetics->CalculateFitness(FALSE);
        genetics->Release();
    } else if (hr != E_NOINTERFACE) {
        // An engine that does not offer IGenetics is accepted and merely skips the calculation.
        // Any other failure throws, including a success code that came with a null pointer.
        _com_issue_error(FAILED(hr) ? hr : E_POINTER);
    }
    const int m = std::max(ReadEngineValue(engine, &IGeneticNN::get_NumberOfBestSolutions, 0), 0);
    TSorter<double>* sorter = nullptr;
    if (SUCCEEDED(engine->get_Sorter(&sorter)) && sorter)
        m_Ranking = *sorter;
    else
        m_Ranking.SetSize(0);
    m_nBestCount = m;
    return m;
}

int CInputEvaluation::RankedSolution(int i, BOOL useRanking) const
{
    // Maps rank i to a solution index. Without ranking, or past its end, i is taken as the index
    // itself.
    return useRanking && i < m_Ranking.GetCount() ? m_Ranking[i].m_nIndex : i;
}

eInputEvaluation CInputEvaluation::EvaluateBest(IGeneticNN* engine, int mask, const std::atomic<int>& closing,
                                                const Progress& progress)
{
    // The null check has to come before the property is read, as this read decides the branch.
    if (ReadEngineValue(Checked(engine), &IGeneticNN::get_OptimizeIndicators, FALSE) == 1)
        return EvaluateVariable(engine, mask, closing, progress);
    return EvaluateBestFixed(engine, mask, closing, progress);
}

eInputEvaluation CInputEvaluation::EvaluateBestFixed(IGeneticNN* engine, int mask,
                                                     const std::atomic<int>& closing,
                                                     const Progress& progress)
{
    Checked(engine);
    m_nKind = 1;
    const int m = TakeRanking(engine);
    // The ranking is applied only from the second generation on; before that the solutions are
    // taken in index order.
    const BOOL ranked = ReadEngineValue(engine, &IGeneticNN::get_Generations, 0) > 1;
    // The solutions share one input set: the first network analysed names the inputs.
    std::vector<int> ids;
    std::vector<float> total, fractions;
    std::vector<float> matrix;
    std::vector<int> rowSolutions;
    if (progress) progress(0, m);
    // The flag is looked at before each solution and again after its interface was fetched, so
    // closing waits for at most the engine call in progress.
    for (int i = 0; i < m && !closing; ++i) {
        const int solution = RankedSolution(i, ranked);
        CCOMContainer local;
        if (FAILED(engine->GetSolutionsInterface(solution, &local)) || !local.m_pSynaptor || closing) {
            local.ReleaseAll();
            continue;
        }
        ISynaptor* net = local.m_pSynaptor;
        const int inputs = std::max(ReadEngineValue(net, &ISynaptor::get_InputSet, 0), 0);
        if (ids.empty()) {
            ids = InputSequence(net);
            std::reverse(ids.begin(), ids.end());
            total.assign(ids.size(), 0.0f);
            fractions.assign(ids.size(), 0.0f);
        }
        // Sized for the larger of this network's own input count and the shared one: the engine
        // may write the former, and the code below keeps the latter.
        std::vector<float> one = AnalysisBuffer(std::max(inputs, static_cast<int>(ids.size())));
        const HRESULT analysed = net->AdvInputAnalysis(1, one.data(), mask);
        local.ReleaseAll();
        // Skips before anything is stored, so the matrix and rowSolutions always grow together and
        // row r of one belongs to entry r of the other.
        if (analysed != S_OK || ids.empty()) continue;
        one.resize(ids.size());
        // The matrix is stored row by row: the value for row r and input c is at r * ids.size() +
        // c. It holds the engine's results as they came, not shares.
        matrix.insert(matrix.end(), one.begin(), one.end());
        rowSolutions.push_back(solution);
        const float sum = std::accumulate(one.begin(), one.end(), 0.0f);
        for (size_t j = 0; j < one.size(); ++j) {
            // Each network is scaled to 100 first, so one with large raw results does not outweigh
            // the rest. Shares of 60 and 40 for one input in two networks add 100 to its total and
            // 1.0 to its fraction.
            const float share = sum == 0 ? 0.0f : one[j] / (sum / 100);
            total[j] += share;
            fractions[j] += share / 100;
        }
        if (progress) progress(i + 1, m);
    }
    // The results are held in locals up to here, so a stopped run stores no partial list, bars or
    // matrix.
    if (closing) return eInputEvaluation::kStopped;
    // Has to keep the order of the matrix columns, because PlotReadout looks the name up by
    // column.
    m_Identifiers = ids;
    // Scales the summed shares back so that the list adds up to 100 again.
    ToPercentShares(total);
    m_ListIdentifiers = ids;
    m_ListValues = total;
    m_nListMode = kEffectivenessListMode;
    // The bars show the summed fractions, which the read-out divides by the best count.
    SetBarsSorted(ids, fractions);
    m_Matrix = std::move(matrix);
    m_nMatrixColumns = static_cast<int>(ids.size());
    m_nMatrixRows = static_cast<int>(rowSolutions.size());
    m_RowSolutions = std::move(rowSolutions);
    return eInputEvaluation::kDone;
}

// Handles solutions that may each use different inputs. The matrix therefore has one column per
// entry of ExtraDataIndicators, and the bars count how often each indicator is used instead of
// averaging its effect.
eInputEvaluation CInputEvaluation::EvaluateVariable(IGeneticNN* engine, int mask,
                                                    const std::atomic<int>& closing, const Progress& progress)
{
    Checked(engine);
    m_nKind = 2;
    const int m = TakeRanking(engine);
    const std::vector<int>& extra = ExtraDataIndicators();
    const int columns = static_cast<int>(extra.size());
    std::vector<float> matrix;
    std::vector<int> rowSolutions;
    // Indexed by the plain indicator number up to and including kLastPlainIndicator, so
    // kIndicatorUseSlots must be greater than that.
    std::vector<float> counts(kIndicatorUseSlots, 0.0f);
    m_PlotIdentifiers.assign(extra.size(), 0);
    m_LastPacked.fill(0);
    if (progress) progress(0, m);
    for (int i = 0; i < m && !closing; ++i) {
        const int solution = RankedSolution(i, TRUE);
        CCOMContainer local;
        if (FAILED(engine->GetSolutionsInterface(solution, &local)) || !local.m_pSynaptor || closing) {
            local.ReleaseAll();
            if (progress) progress(i + 1, m);
            continue;
        }
        ISynaptor* net = local.m_pSynaptor;
        const std::vector<int> ids = InputSequence(net);
        std::vector<float> results = AnalysisBuffer(static_cast<int>(ids.size()));
        const HRESULT analysed = net->AdvInputAnalysis(1, results.data(), mask);
        local.ReleaseAll();
        if (analysed != S_OK) {
            if (progress) progress(i + 1, m);
            continue;
        }
        std::vector<float> row(extra.size(), 0.0f);
        for (size_t j = 0; j < ids.size() && !closing; ++j) {
            const int id = ids[j];
            // An id above the plain range is packed and has its indicator number in the low 16
            // bits: 0x000A002C gives 0x002C, which is 44.
            const int base =
                id > kLastPlainIndicator ? static_cast<int>(static_cast<unsigned>(id) & 0xFFFF) : id;
            // Guards the access to counts below; ids outside the plain range are left out of both
            // the matrix and the counts.
            if (base < 0 || base > kLastPlainIndicator) continue;
            const int k = FindExtraDataIndicator(base);
            if (id > kLastPlainIndicator) {
                const auto at = std::find(std::begin(kPackedBases), std::end(kPackedBases), base);
                // When several networks use the same indicator with different settings, the last
                // packed id seen is the one kept for naming it.
                if (at != std::end(kPackedBases))
                    m_LastPacked[static_cast<size_t>(at - std::begin(kPackedBases))] = id;
                if (k != -1) m_PlotIdentifiers[static_cast<size_t>(k)] = id;
            }
            if (k != -1) row[static_cast<size_t>(k)] = results[j];
            // Counted even without a matrix column, so the bars can show indicators that the plot
            // lacks.
            counts[static_cast<size_t>(base)] += 1;
        }
        const float sum = std::accumulate(row.begin(), row.end(), 0.0f);
        // Scales to fractions of one, not to percent: results 1 and 3 become 0.25 and 0.75.
        for (float& v : row)
            v = sum == 0 ? 0.0f : v / sum;
        matrix.insert(matrix.end(), row.begin(), row.end());
        rowSolutions.push_back(solution);
        // Failed solutions report progress too, so the display reaches m in any run that is not
        // stopped.
        if (progress) progress(i + 1, m);
    }
    // Also discards a row that closing cut short in the inner loop, as nothing has been copied to
    // the matrix member yet.
    if (closing) return eInputEvaluation::kStopped;
    std::vector<int> used;
    std::vector<float> usedCounts;
    for (int n = 0; n < kIndicatorUseSlots; ++n) {
        if (counts[static_cast<size_t>(n)] <= 0) continue;
        int id = n;
        const auto at = std::find(std::begin(kPackedBases), std::end(kPackedBases), n);
        // Swaps the bare number for the packed id, which lets the name show the settings. Zero
        // means no packed id was seen, thanks to the fill before the loop.
        if (at != std::end(kPackedBases) &&
            m_LastPacked[static_cast<size_t>(at - std::begin(kPackedBases))] != 0)
            id = m_LastPacked[static_cast<size_t>(at - std::begin(kPackedBases))];
        used.push_back(id);
        usedCounts.push_back(counts[static_cast<size_t>(n)]);
    }
    SetBarsSorted(used, usedCounts);
    m_Identifiers = m_BarIdentifiers;
    // The bars are sorted largest first, so the front value is the maximum.
    const float most = m_BarValues.empty() ? 0.0f : m_BarValues.front();
    m_ListIdentifiers = m_BarIdentifiers;
    m_ListValues = m_BarValues;
    // The list is relative to the most used indicator: counts of 8 and 4 become 100 and 50.
    for (float& v : m_ListValues)
        v = most == 0 ? 0.0f : v / (most / 100);
    m_nListMode = kUseListMode;
    m_Matrix = std::move(matrix);
    m_nMatrixColumns = columns;
    m_nMatrixRows = static_cast<int>(rowSolutions.size());
    m_RowSolutions = std::move(rowSolutions);
    return eInputEvaluation::kDone;
}

// ---- read-outs ------------------------------------------------------------------------------------------

BOOL CInputEvaluation::BarReadout(int index, BOOL intraday, CString& name, CString& value) const
{
    if (index < 0 || index >= static_cast<int>(m_BarIdentifiers.size())) return FALSE;
    name =
        " " + ShortenForReadout(InputIndicatorName(m_BarIdentifiers[static_cast<size_t>(index)], intraday));
    value.Empty();
    // Guards the division below; with no best solutions the name is still returned, with an empty
    // value.
    if (m_nBestCount != 0 && index < static_cast<int>(m_BarValues.size())) {
        const double bar = m_BarValues[static_cast<size_t>(index)];
        // For several solutions the bar is a sum or a count: used 4 times among 10 solutions reads
        // "40.00%". For a single one it is already a percentage, and 25 reads "25.00%".
        value = PercentText(m_nKind != 0 ? bar / m_nBestCount : bar / 100);
    }
    return TRUE;
}

BOOL CInputEvaluation::PlotReadout(int column, int row, double value, BOOL intraday, CString& name,
                                   CString& text) const
{
    // Returns before name and text are touched, so the caller's strings stay unchanged on FALSE.
    if (column < 0 || column >= m_nMatrixColumns || row < 0 || row >= static_cast<int>(m_RowSolutions.size()))
        return FALSE;
    int id = -1;
    if (m_nKind == 2) {
        const std::vector<int>& extra = ExtraDataIndicators();
        if (column >= static_cast<int>(extra.size())) return FALSE;
        const int packed = column < static_cast<int>(m_PlotIdentifiers.size())
                               ? m_PlotIdentifiers[static_cast<size_t>(column)]
                               : 0;
        // Prefers the packed id last seen for this column, so its settings appear in the name; a
        // column never filled that way holds 0 and uses the plain indicator.
        id = packed > kLastPlainIndicator ? packed : extra[static_cast<size_t>(column)];
    } else {
        if (column >= static_cast<int>(m_Identifiers.size())) return FALSE;
        id = m_Identifiers[static_cast<size_t>(column)];
    }
    // Solutions are indexed from zero but shown from one, so index 0 reads "Solution 1".
    name.Format(" Solution %i - %s", m_RowSolutions[static_cast<size_t>(row)] + 1,
                ShortenForReadout(InputIndicatorName(id, intraday)).GetString());
    text = PercentText(value);
    return TRUE;
}
