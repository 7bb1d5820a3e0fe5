// The adaptive-resonance classifier (ART-2): a preprocessing layer F0, a feature layer F1 with its
// sub-layers, and a category layer F2 of N potential classes joined by bottom-up and top-down
// weights. A pattern resonates with the class whose top-down template passes the vigilance test
// (and, when learning, refines it by integrating the weight equations), or takes a new class.
//
// All vectors and both weight matrices are allocated once by Create; a presentation allocates
// nothing.
#pragma once

#include <vector>

#include "foundation/base/TSorter.h"
#include "platform/core/wintypes.h"

class CArchive;
class CFile;

class CART2Imp {
public:
    // Analyze's answers besides a class index.
    static constexpr int kNoClass = -1;
    static constexpr int kNotCreated = -2;
    // The largest weight matrix Create accepts (cells of M x (M + N)), from a caller or a file.
    static constexpr long long kMaxMatrixCells = 1LL << 22;
    // The most potential classes Create accepts.
    static constexpr long long kMaxPatterns = 4096;
    static constexpr double kBinaryVersion = 3.01;

    CART2Imp() = default;
    virtual ~CART2Imp() = default;
    CART2Imp(const CART2Imp&) = delete;
    CART2Imp& operator=(const CART2Imp&) = delete;

    // Frees everything and builds the classifier for patterns of inputSize values (at least one)
    // and at most potentialPatterns classes, weights pending. FALSE (and not created) for a size
    // out of range or a failed allocation.
    BOOL Create(int inputSize, int potentialPatterns);
    // The winning class 0 .. N - 1 for the pattern of InputSize values; kNoClass when every node
    // was reset or none is activated; kNotCreated before Create.
    int Analyze(BOOL learning, const double* input);

    double GetVigilance() const { return m_Vigilance; }
    void SetVigilance(double v) { m_Vigilance = v; }
    double GetThreshold() const { return m_Threshold; }
    void SetThreshold(double v) { m_Threshold = v; }
    int GetNonLinearScaling() const { return m_bNonLinear; }
    void SetNonLinearScaling(int v) { m_bNonLinear = v; }
    int GetMaxPatternsFound() const { return m_nPatternsFound; }
    int GetInputSize() const { return m_nInputSize; }
    int GetPotentialPatterns() const { return m_nPatterns; }
    // Builds the classifier again (discarding the weights) only when the size changes.
    BOOL SetInputSize(int inputSize);
    void ResetWeights() { m_bWeightsPending = TRUE; }
    BOOL IsCreated() const { return m_bCreated; }
    BOOL AreWeightsPending() const { return m_bWeightsPending; }

    // Among the classes found (less those reset), the rank of the first whose activation for the
    // last pattern, relative to the best, is below the ratio; their count when there is none.
    int GetMatchCount(double ratioThreshold);
    // The best count classes of the last pattern (count limited to MaxPatternsFound) and their
    // activations relative to the best. Answers how many were written.
    int GetTopResults(int count, int* nodes, double* ratios);

    // Weight matrices in place: bottom-up row i holds M + N columns (the first N used), top-down
    // row j holds M values (the first N rows used).
    double* BottomUp(int i) { return m_BottomUp.data() + std::size_t(i) * m_nTotalSize; }
    double* TopDown(int j) { return m_TopDown.data() + std::size_t(j) * m_nInputSize; }
    const double* Activations() const { return m_T.data(); }

    // The archive section; raises CArchiveException on a bad header or size.
    void Serialize(CArchive& ar);
    // The binary form; FALSE (classifier unchanged when loading) on a bad version, size or a
    // short or failed transfer.
    BOOL BinarySerialize(CFile& file, BOOL store);

    // One fourth-order Runge-Kutta step of size h of dz/dt = rate (target - z).
    static double RungeKuttaStep(double z, double rate, double target, double h);

private:
    static bool SizesAccepted(long long inputSize, long long totalSize);
    void Free();
    void InitializeWeights();
    void ClearPresentation();
    double Signal(double x) const;
    void RunF0();
    void RunF1();
    void Compete();
    double Learn(int j);
    void Rank();
    double Ratio(int position) const;

    int m_nInputSize = 0;
    int m_nTotalSize = 0;
    // F0, primed in the design: x' (normalised w'), w', u', the previous u', v'.
    std::vector<double> m_X0, m_W0, m_U0, m_PreviousU0, m_V0;
    std::vector<double> m_I; // the F1 input: F0's normalised output
    std::vector<double> m_X, m_W, m_U, m_P, m_V, m_Q;
    std::vector<double> m_R;      // the reset vector
    std::vector<double> m_T;      // F2 activations of the last competition
    std::vector<double> m_States; // -1 a node reset during this presentation, 0 available
    const double* m_pInput = nullptr;
    std::vector<double> m_BottomUp;
    std::vector<double> m_TopDown;
    std::vector<double> m_PreviousW, m_PreviousP;
    double m_A = 5.0;
    double m_B = 5.0;
    double m_C = 0.225;
    double m_D = 0.8;
    double m_Theta = 0.001;
    double m_E = 0.01;
    double m_Vigilance = 0.8;
    double m_Threshold = 0.4;
    double m_Step = 0.1;
    int m_nResetCount = 0;
    int m_nIterationLimit = 100;
    TSorter<double> m_Sorter{0};
    int m_nPatternsFound = 0;
    int m_nPatterns = 0;
    int m_nWinner = -1;
    int m_nLastWinner = -1;
    BOOL m_bResultsSorted = FALSE;
    BOOL m_bWinnerChosen = FALSE;
    BOOL m_bWeightsPending = TRUE;
    BOOL m_bLearning = FALSE;
    int m_bNonLinear = 1;
    BOOL m_bCreated = FALSE;
};
