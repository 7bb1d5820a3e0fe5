/*
 * Copies one solution's predictions at a time from the genetic engine into the graph window's line
 * buffers, then ranks, colours and combines them. SetSources supplies the container, dates and
 * history length that ComputeSolutionResults depends on. ComputeBestSolutions walks the ranking,
 * records the chosen solutions in m_Best and fills their lines. ComputeCombined reads that list
 * and those lines, and runs the walk first when it is not done. Two atomic flags let repeated
 * calls skip finished work until Invalidate clears them.
 */
#include "servers/zevaadvviews/PredictionLines.h"

#include <algorithm>
#include <vector>

#include "foundation/base/TSorter.h"
#include "foundation/system/COMContainer.h"
#include "interfaces/IGeneticNN.h"
#include "interfaces/IGenetics.h"
#include "servers/zevaadvviews/AdvViewWorkers.h"
#include "servers/zevaadvviews/PredictionGraphWnd.h"

namespace {

constexpr int kBestWeightSet = 1;
constexpr int kVolumeOutputFlag = 2;
constexpr COLORREF kCombinedVolumeColor = 0x00FF00;

// Null values mean zeros, which is how callers blank a line. The count is cut to the line's own
// size, and points past it keep what they held.
void CopyInto(TGraphLine<float>* line, const float* values, int n)
{
    if (!line || !line->m_pValues) return;
    n = std::min(n, line->m_nCount);
    if (n <= 0) return;
    if (values)
        std::copy_n(values, n, line->m_pValues);
    else
        std::fill_n(line->m_pValues, n, 0.0f);
}

} // namespace

void CPredictionLines::SetSources(CCOMContainer* container, COLORREF predicted, const __int64* dates,
                                  int history, BOOL hasVolume)
{
    m_pContainer = container;
    m_crPredicted = predicted;
    m_pDates = dates;
    m_nHistory = history;
    m_bHasVolume = hasVolume;
    m_Best.fill(0);
}

// Raises a COM error instead of returning null, so callers use the result unchecked; BestCount and
// LineCount raise it too.
IGeneticNN* CPredictionLines::Engine() const
{
    IGeneticNN* engine = m_pContainer ? m_pContainer->m_pGeneticNN : nullptr;
    if (!engine) _com_issue_error(E_POINTER);
    return engine;
}

int CPredictionLines::BestCount() const
{
    // The upper limit is also the size of m_Best, so a rank below this count is a valid index into
    // the list.
    return std::clamp(ReadEngineValue(Engine(), &IGeneticNN::get_NumberOfBestSolutions, 0), 0,
                      kMaxPredictionLines);
}

int CPredictionLines::LineCount() const
{
    return std::clamp(ReadEngineValue(Engine(), &IGeneticNN::get_Population, 0), 0, kMaxPredictionLines);
}

BOOL CPredictionLines::ComputeSolutionResults(int solution)
{
    if (m_nHistory <= 0 || !m_pDates) return FALSE;
    const int slots = m_nHistory + kPredictionFutureSlots;
    try {
        std::vector<float> predicted(static_cast<size_t>(slots), 0.0f);
        std::vector<float> second(static_cast<size_t>(slots), 0.0f);
        int flags = 0, delivered = 0;
        TSolutionResultsRequest request{};
        request.Results.pValues[0] = predicted.data();
        request.Results.pValues[1] = second.data();
        request.Results.pDates = const_cast<LONGLONG*>(reinterpret_cast<const LONGLONG*>(m_pDates));
        request.Results.pFlagsOut = &flags;
        request.Results.pHistoryOut = &delivered;
        request.Results.nWeightSet = kBestWeightSet;
        request.Results.nHistory = m_nHistory;
        request.Results.nFuture = kPredictionFutureSlots;
        request.Results.nCapacity = slots;
        request.nSolution = solution;
        // Success codes other than S_OK count as failure too, and nothing has been copied into the
        // graph yet at this point.
        if (Engine()->GetSolutionsResults(&request) != S_OK || request.nValid != 1) return FALSE;
        // The engine may deliver less history than was asked for. With 250 slots of history and
        // 200 delivered, 200 plus the future slots are copied; the clamp keeps the count within
        // the buffers.
        const int n = std::clamp(delivered, 0, m_nHistory) + kPredictionFutureSlots;
        CopyInto(m_Graph.SolutionLine(solution), predicted.data(), n);
        const bool volume = flags == kVolumeOutputFlag && m_bHasVolume && m_Graph.HasSolutionBanks();
        // Without usable volumes the null source zeroes the volume line, so no values of an
        // earlier fetch remain in it.
        CopyInto(m_Graph.SolutionVolumeLine(solution), volume ? second.data() : nullptr, n);
        return TRUE;
    } catch (...) {
        // An engine that fails leaves the solution's lines as they were.
        return FALSE;
    }
}

void CPredictionLines::ComputeBestSolutions(const std::atomic<int>* stop)
{
    IGeneticNN* engine = Engine();
    TSorter<double>* sorter = nullptr;
    engine->get_Sorter(&sorter);
    const int generations = ReadEngineValue(engine, &IGeneticNN::get_Generations, 0);
    const int count = BestCount();
    const int lines = LineCount();
    // Once the flag is set, a further call rebuilds the list and the colours from the current
    // ranking without fetching predictions again.
    const bool fetch = !m_bBestComputed.load();
    if (fetch) {
        IGenetics* genetics = nullptr;
        if (FAILED(engine->QueryInterface(IID_IGenetics, reinterpret_cast<void**>(&genetics))) || !genetics)
            _com_issue_error(E_POINTER);
        genetics->CalculateFitness(FALSE);
        genetics->Release();
    }
    for (int i = 0; i < count; ++i) {
        // Leaving here skips setting the flag, so the next call fetches from the start even though
        // part of m_Best is already rewritten.
        if (stop && stop->load()) return;
        int s = i;
        // Before the second generation, or past the end of the sorter, rank i simply stands for
        // solution i.
        if (generations >= 2 && sorter && i < sorter->GetCount()) s = (*sorter)[i].m_nIndex;
        // With 3 lines, index 5 becomes 2; with no lines the inner maximum keeps the upper bound
        // at 0.
        s = std::clamp(s, 0, std::max(lines - 1, 0));
        m_Best[static_cast<size_t>(i)] = s;
        if (fetch) ComputeSolutionResults(s);
        const COLORREF color = BestSolutionColor(m_crPredicted, count, i);
        for (TGraphLine<float>* line : {m_Graph.SolutionLine(s), m_Graph.SolutionVolumeLine(s)})
            if (line) line->m_crColor = color;
    }
    m_bBestComputed = TRUE;
}

void CPredictionLines::ComputeCombined(const std::atomic<int>* stop)
{
    if (m_bCombinedComputed.load()) return;
    const int count = BestCount();
    if (!m_bBestComputed.load()) ComputeBestSolutions(stop);
    // A stopped walk leaves the list incomplete, so this check must come before the list is read.
    if (stop && stop->load()) return;
    TGraphLine<float>& combined = m_Graph.m_CombinedLine;
    TGraphLine<float>& combinedVolume = m_Graph.m_CombinedVolumeLine;
    // Zeroing first means that slots the combination does not reach stay at 0.
    CopyInto(&combined, nullptr, combined.m_nCount);
    CopyInto(&combinedVolume, nullptr, combinedVolume.m_nCount);
    std::vector<const float*> values, volumes;
    int slots = combined.m_nCount;
    for (int k = 0; k < count; ++k) {
        TGraphLine<float>* line = m_Graph.SolutionLine(m_Best[static_cast<size_t>(k)]);
        TGraphLine<float>* volume = m_Graph.SolutionVolumeLine(m_Best[static_cast<size_t>(k)]);
        // Returning without setting the flag leaves the combined lines at zero and lets a later
        // call try again.
        if (!line || !line->m_pValues) return;
        if (k == 0) slots = std::min(slots, line->m_nCount);
        values.push_back(line->m_pValues);
        volumes.push_back(volume ? volume->m_pValues : nullptr);
    }
    slots = std::min(slots, combinedVolume.m_nCount);
    if (count > 0 && combined.m_pValues && combinedVolume.m_pValues)
        CombineRankedLines(values.data(), volumes.data(), count, slots, combined.m_pValues,
                           combinedVolume.m_pValues);
    combinedVolume.m_crColor = kCombinedVolumeColor;
    m_bCombinedComputed = TRUE;
}
