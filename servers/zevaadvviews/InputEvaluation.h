// What the Evaluate Inputs view measures, apart from its windows: how much each input indicator of
// the prediction system's networks contributes, from the engine's input analysis (the increase of
// a network's error when the input is left out). One solution, the best solutions sharing one
// input set (their average shares), or the best solutions with evolved input sets (how many use
// each indicator). The view shows what this leaves behind as a list, bars and a plot.
#pragma once

#include <array>
#include <atomic>
#include <functional>
#include <vector>

#include "foundation/base/TSorter.h"
#include "platform/core/String.h"

struct IGeneticNN;

// Entry groups of a data set.
inline constexpr int kTrainingEntries = 0x1;
inline constexpr int kTestingEntries = 0x10;
inline constexpr int kEvaluationEntries = 0x100;
inline constexpr int kAllEntries = 0x111;

// Identifiers up to this are plain indicator numbers; above it a packed base with two parameters.
inline constexpr int kLastPlainIndicator = 116;
inline constexpr int kIndicatorUseSlots = kLastPlainIndicator + 1;

// The mask of the entry-set combo box's selection; no selection is the evaluation entries.
int EntryGroupMaskOf(int selection);

// In ascending order, the indicators that need a data column other than the close.
const std::vector<int>& ExtraDataIndicators();
// The position of id in that list, or -1.
int FindExtraDataIndicator(int id);

// The display name of a plain or packed identifier.
CString InputIndicatorName(int identifier, BOOL intraday);
// The read-outs name a long indicator shorter; the list keeps the full name.
CString ShortenForReadout(const CString& name);

// What the list shows: input shares of the total (each in percent) or use relative to the most
// used indicator.
enum eInputListMode : int { kUseListMode = 0, kEffectivenessListMode = 1 };

struct TInputRow {
    CString first;
    CString valueText;
    CString name;
    int position = 0;
    float value = 0;
};

// Each value as its share of their sum, in percent; all 0 when the sum is 0.
void ToPercentShares(std::vector<float>& values);
// The list's rows for values already in percent.
std::vector<TInputRow> BuildInputRows(const std::vector<int>& identifiers, const std::vector<float>& values,
                                      int mode, BOOL intraday);
// Column 0 by input position, 1 by value, 2 by name; equal keys in no particular order.
void SortInputRows(std::vector<TInputRow>& rows, int column, bool descending);

enum class eInputEvaluation : int {
    kDone,
    kNoInterface, // the solution's network could not be had
    kNotTrained,
    kUnsuccessful, // trained, without a best pass
    kAnalysisFailed,
    kStopped, // closing was set
};

// The text shown for a network without a result: "Not Trained!" or "Unsuccessful!".
CString EvaluationFailureText(eInputEvaluation result);

class CInputEvaluation {
public:
    static constexpr int kPackedBases[5] = {13, 44, 45, 85, 115};

    // Progress of a best-solutions evaluation: (solutions done, solutions in all).
    using Progress = std::function<void(int done, int total)>;

    // One network; the list's shares in input order, the bars sorted largest first.
    eInputEvaluation EvaluateSolution(IGeneticNN* engine, int solution, int mask);
    // The best solutions: with evolved input sets the use counts, otherwise the average shares.
    eInputEvaluation EvaluateBest(IGeneticNN* engine, int mask, const std::atomic<int>& closing,
                                  const Progress& progress);
    eInputEvaluation EvaluateBestFixed(IGeneticNN* engine, int mask, const std::atomic<int>& closing,
                                       const Progress& progress);
    eInputEvaluation EvaluateVariable(IGeneticNN* engine, int mask, const std::atomic<int>& closing,
                                      const Progress& progress);

    // The name and value read-outs of bar `index`; FALSE outside the bars.
    BOOL BarReadout(int index, BOOL intraday, CString& name, CString& value) const;
    // The read-outs of plot cell (column, row); FALSE outside the matrix.
    BOOL PlotReadout(int column, int row, double value, BOOL intraday, CString& name, CString& text) const;

    // 0 single solution, 1 best solutions of one input set, 2 with evolved input sets.
    int m_nKind = 0;
    int m_nBestCount = 0;
    int m_nCurrentSolution = 0;
    BOOL m_bNoResult = FALSE;
    // The list: identifiers and values (percent) in list order, and its mode.
    std::vector<int> m_ListIdentifiers;
    std::vector<float> m_ListValues;
    int m_nListMode = kEffectivenessListMode;
    // The network's identifiers: after a one-set evaluation in input order (the plot's columns).
    std::vector<int> m_Identifiers;
    // The bars, largest first, and what each names.
    std::vector<float> m_BarValues;
    std::vector<int> m_BarIdentifiers;
    // The plot: one row per evaluated solution, row after row.
    std::vector<float> m_Matrix;
    int m_nMatrixRows = 0;
    int m_nMatrixColumns = 0;
    std::vector<int> m_RowSolutions;
    // For each extra-data indicator the packed identifier last seen for it (0: none).
    std::vector<int> m_PlotIdentifiers;
    std::array<int, 5> m_LastPacked{};
    TSorter<double> m_Ranking{0};

private:
    // Brings the ranking up to date and copies it; the best count.
    int TakeRanking(IGeneticNN* engine);
    int RankedSolution(int i, BOOL useRanking) const;
    void SetBarsSorted(const std::vector<int>& identifiers, const std::vector<float>& values);
};
