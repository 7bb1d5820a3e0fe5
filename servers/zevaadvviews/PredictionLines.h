// The computing side of the prediction graph: one solution's predictions fetched from the genetic
// optimiser into its lines of the graph window, the list of best solutions with their graded
// colours, and the rank-weighted combination of the best solutions. The view calls these under
// its lock; nothing here touches a window.
#pragma once

#include <array>
#include <atomic>

#include "servers/zevaadvviews/PredictionGraphMath.h"

class CCOMContainer;
class CPredictionGraphWnd;
struct IGeneticNN;

// The history slots of a security: its bars after the original-data offset less the 150 lead-in
// bars that are never shown.
inline constexpr int kPredictionLeadIn = 150;

class CPredictionLines {
public:
    explicit CPredictionLines(CPredictionGraphWnd& graph) : m_Graph(graph) {}

    // dates: the bar times from the first shown bar (history, then the future bars).
    void SetSources(CCOMContainer* container, COLORREF predicted, const __int64* dates, int history,
                    BOOL hasVolume);
    // The solution's predictions (and volume predictions when the engine gives them) into its
    // lines. FALSE when the engine failed: the lines keep their values.
    BOOL ComputeSolutionResults(int solution);
    // The best list and its lines; stop ends the walk (the list then stays stale).
    void ComputeBestSolutions(const std::atomic<int>* stop);
    void ComputeCombined(const std::atomic<int>* stop);

    // The number of best solutions the engine names, at most 50.
    int BestCount() const;
    const int* BestList() const { return m_Best.data(); }
    // The population, at most 50 (the banks' size); 0 without an engine.
    int LineCount() const;
    void Invalidate() { m_bBestComputed = m_bCombinedComputed = FALSE; }

    std::atomic<int> m_bBestComputed{0};
    std::atomic<int> m_bCombinedComputed{0};

private:
    IGeneticNN* Engine() const;

    CPredictionGraphWnd& m_Graph;
    CCOMContainer* m_pContainer = nullptr;
    COLORREF m_crPredicted = 0x00FF00;
    const __int64* m_pDates = nullptr;
    int m_nHistory = 0;
    BOOL m_bHasVolume = FALSE;
    std::array<int, kMaxPredictionLines> m_Best{};
};
