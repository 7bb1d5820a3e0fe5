/*
 * Sorts input vectors into patterns that it learns as it goes, and stores the weights. Create
 * sizes the buffers, and the first Analyze fills in the starting weights. Each Analyze runs RunF0,
 * which turns the input into the normalized vector m_I, and then RunF1, which lets patterns
 * compete for m_I, rejects poor matches and trains the winner. The activations left in m_T by the
 * last competition are what Rank sorts for GetMatchCount and GetTopResults. Two storage formats
 * exist: Serialize throws on bad data, BinarySerialize returns FALSE.
 */
#include "servers/cognitor/ART2Imp.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "foundation/files/ArchiveTag.h"
#include "platform/core/Archive.h"
#include "platform/core/ArchiveException.h"
#include "platform/core/File.h"

namespace {

constexpr int kThrow = 1;
constexpr int kArchiveVersion = 1;
constexpr int kTagLength = 8; // "ART2Imp" and its terminating zero
constexpr const char* kTag = "ART2Imp";
constexpr const char* kClassName = "CART2Imp";
constexpr const char* kBadSizeText = "CART2Imp Invalid Size";
constexpr const char* kCreateText = "CART2Imp Create";
// The width of the signal function's step around the threshold.
constexpr double kSignalSlope = 0.001;
// A presentation that keeps learning ends here even when the weights still move: learning
// converges geometrically, so a well-posed presentation ends long before.
constexpr int kPresentationIterationCap = 100000;

using TVector = std::vector<double>;

double Norm(const TVector& v)
{
    double sum = 0;
    for (double x : v)
        sum += x * x;
    return std::sqrt(sum);
}

// out = v / |v|; a zero vector for a norm of 0.
void Normalize(const TVector& v, TVector& out)
{
    // The norm is taken before anything is written, and out must already be as long as v.
    const double n = Norm(v);
    for (std::size_t i = 0; i < v.size(); ++i)
        out[i] = n == 0 ? 0.0 : v[i] / n;
}

// The mean absolute difference of two vectors.
double Change(const TVector& a, const TVector& b)
{
    // Avoids dividing zero by zero.
    if (a.empty()) return 0;
    double sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        sum += std::abs(a[i] - b[i]);
    return sum / static_cast<double>(a.size());
}

void Clear(TVector& v)
{
    std::fill(v.begin(), v.end(), 0.0);
}

[[noreturn]] void ThrowBadSize()
{
    AfxThrowArchiveException(CArchiveException::badSchema, kBadSizeText);
}

// Raw doubles, as the matrices are stored.
void ReadDoubles(CArchive& ar, double* p, std::size_t n)
{
    const UINT bytes = static_cast<UINT>(n * sizeof(double));
    // A short read throws; otherwise the tail of the matrix would keep the zeros from Create.
    if (ar.Read(p, bytes) != bytes) AfxThrowArchiveException(CArchiveException::endOfFile, kClassName);
}

bool ReadExactly(CFile& file, void* p, std::size_t bytes)
{
    return file.Read(p, static_cast<UINT>(bytes)) == bytes;
}

} // namespace

// ---- building ------------------------------------------------------------------------------------

bool CART2Imp::SizesAccepted(long long inputSize, long long totalSize)
{
    // The total is inputs plus patterns, so 4 inputs and 6 patterns give 10 and a matrix of 40
    // cells. Zero patterns are accepted. The arithmetic is in long long so that the product of
    // int-sized values is compared with the limit before it can overflow.
    return inputSize >= 1 && totalSize >= inputSize && inputSize * totalSize <= kMaxMatrixCells &&
           totalSize - inputSize <= kMaxPatterns;
}

void CART2Imp::Free()
{
    // Swapping with an empty temporary gives the memory back, which clear() would not do.
    for (TVector* v : {&m_X0, &m_W0, &m_U0, &m_PreviousU0, &m_V0, &m_I, &m_X, &m_W, &m_U, &m_P, &m_V, &m_Q,
                       &m_R, &m_T, &m_States, &m_BottomUp, &m_TopDown, &m_PreviousW, &m_PreviousP})
        TVector().swap(*v);
    m_Sorter.SetSize(0);
    m_bCreated = FALSE;
    m_nInputSize = m_nTotalSize = m_nPatterns = 0;
}

BOOL CART2Imp::Create(int inputSize, int potentialPatterns)
{
    // The old network goes first, so refused sizes leave the classifier in the not-created state.
    Free();
    // Widened before the addition, as the sum of two large ints would overflow.
    const long long total = static_cast<long long>(inputSize) + potentialPatterns;
    if (potentialPatterns < 0 || !SizesAccepted(inputSize, total)) return FALSE;
    m_nInputSize = inputSize;
    m_nPatterns = potentialPatterns;
    m_nTotalSize = static_cast<int>(total);
    // Starting weights wait for the first Analyze, which computes them from m_D as it stands then.
    // A load overrides this flag after Create.
    m_bWeightsPending = TRUE;
    m_bResultsSorted = FALSE;
    m_nWinner = -1;
    m_nPatternsFound = 0;
    try {
        // The sorter reports failure by its result; throwing here sends it through the same
        // cleanup as a failed vector.
        if (!m_Sorter.SetSize(m_nTotalSize)) throw std::bad_alloc();
        const std::size_t m = std::size_t(inputSize);
        for (TVector* v : {&m_X0, &m_W0, &m_U0, &m_PreviousU0, &m_V0, &m_I, &m_X, &m_W, &m_U, &m_P, &m_V,
                           &m_Q, &m_R, &m_PreviousW, &m_PreviousP})
            v->assign(m, 0.0);
        m_T.assign(std::size_t(potentialPatterns), 0.0);
        m_States.assign(std::size_t(potentialPatterns), 0.0);
        const std::size_t cells = m * std::size_t(m_nTotalSize);
        m_BottomUp.assign(cells, 0.0);
        m_TopDown.assign(cells, 0.0);
    } catch (const std::bad_alloc&) {
        Free();
        return FALSE;
    }
    m_bCreated = TRUE;
    return TRUE;
}

BOOL CART2Imp::SetInputSize(int inputSize)
{
    if (m_bCreated && inputSize == m_nInputSize) return TRUE;
    // The pattern count is passed by value, so it survives Free zeroing m_nPatterns inside Create.
    return Create(inputSize, m_nPatterns);
}

void CART2Imp::InitializeWeights()
{
    // With m_D at 0.9 and 4 inputs this is 1 / (0.1 * 2) = 5. m_D must not be 1. Equal starting
    // weights give all untrained patterns the same activation, and the zeros in the top-down
    // matrix mean that an untrained winner adds nothing to m_P.
    const double initial = 1.0 / ((1.0 - m_D) * std::sqrt(static_cast<double>(m_nInputSize)));
    for (int i = 0; i < m_nInputSize; ++i)
        std::fill_n(BottomUp(i), m_nPatterns, initial);
    std::fill_n(m_TopDown.begin(), std::size_t(m_nPatterns) * m_nInputSize, 0.0);
}

// ---- a presentation ------------------------------------------------------------------------------

double CART2Imp::Signal(double x) const
{
    // The smooth form gives exactly half of x at the threshold. With a threshold of 0.1, 0.105
    // passes almost whole as about 0.104, and 0.095 shrinks to about 0.0006. The hard form below
    // gives 0 at the threshold itself.
    if (m_bNonLinear) return x / (1.0 + std::exp((m_Threshold - x) / kSignalSlope));
    return x > m_Threshold ? x : 0.0;
}

// Resets what belongs to one input, including the exclusions in m_States, so patterns rejected
// last time may compete again. Weights and m_nPatternsFound carry over.
void CART2Imp::ClearPresentation()
{
    for (TVector* v : {&m_X0, &m_W0, &m_U0, &m_PreviousU0, &m_V0, &m_I, &m_X, &m_W, &m_U, &m_P, &m_V, &m_Q,
                       &m_R, &m_PreviousW, &m_PreviousP})
        Clear(*v);
    m_nWinner = m_nLastWinner = -1;
    Clear(m_States);
    m_nResetCount = 0;
    m_bWinnerChosen = FALSE;
}

int CART2Imp::Analyze(BOOL learning, const double* input)
{
    // The result is kNotCreated, kNoClass, a zero-based pattern index, or -1 when no pattern was
    // accepted.
    if (!m_bCreated) return kNotCreated;
    if (!input && m_nInputSize > 0) return kNoClass;
    // The input is borrowed for this call and forgotten at the end; RunF0 reads it, and RunF1
    // works from m_I.
    m_pInput = input;
    m_bLearning = learning;
    if (m_bWeightsPending) {
        m_bWeightsPending = FALSE;
        InitializeWeights();
    }
    ClearPresentation();
    RunF0();
    RunF1();
    m_pInput = nullptr;
    return m_nWinner;
}

// Repeats the loop until m_W0 settles. For input (3, 4), m_A = 10 and a hard threshold of 0.1, the
// first pass gives m_U0 = (0.6, 0.8), the second m_W0 = (9, 12), and the third changes nothing and
// ends the loop with m_I = (0.6, 0.8).
void CART2Imp::RunF0()
{
    const int m = m_nInputSize;
    for (int iteration = 0; iteration < m_nIterationLimit; ++iteration) {
        m_PreviousW = m_W0;
        for (int i = 0; i < m; ++i)
            m_W0[i] = m_pInput[i] + m_A * m_U0[i];
        m_PreviousU0 = m_U0;
        Normalize(m_PreviousU0, m_I);
        Normalize(m_W0, m_X0);
        for (int i = 0; i < m; ++i)
            m_V0[i] = Signal(m_X0[i]) + m_B * Signal(m_I[i]);
        Normalize(m_V0, m_U0);
        // m_I comes from the previous m_U0, which is zero on the first pass, so a single pass
        // would hand RunF1 an empty vector.
        if (iteration >= 1 && Change(m_W0, m_PreviousW) <= m_Theta) break;
    }
}

// One pass updates the layer, picks a winner if none stands, tests the match and then either
// rejects the winner or trains it. The winner's top-down row enters m_P on the pass after Compete
// chose it, so the learned pattern is first judged there.
void CART2Imp::RunF1()
{
    const int m = m_nInputSize;
    int i = 0;
    double learned = 0;
    for (int total = 0; total < kPresentationIterationCap; ++total) {
        m_PreviousW = m_W;
        m_PreviousP = m_P;
        for (int k = 0; k < m; ++k)
            m_W[k] = m_I[k] + m_A * m_U[k];
        if (m_nWinner >= 0) {
            const double* z = TopDown(m_nWinner);
            for (int k = 0; k < m; ++k)
                m_P[k] = m_U[k] + m_D * z[k];
        } else {
            m_P = m_U;
        }
        Normalize(m_P, m_Q);
        Normalize(m_W, m_X);
        for (int k = 0; k < m; ++k)
            m_V[k] = Signal(m_X[k]) + m_B * Signal(m_Q[k]);
        Normalize(m_V, m_U);
        const double changeP = Change(m_P, m_PreviousP);
        const double changeW = Change(m_W, m_PreviousW);

        if (m_bWinnerChosen)
            m_nLastWinner = m_nWinner;
        else
            Compete();

        // The norm of m_R is near 1 when m_I and m_P point the same way and falls as they diverge.
        // A zero input makes it 0, so with a positive vigilance each pass is a rejection until the
        // count reaches m_nPatterns and the result is -1.
        const double denominator = Norm(m_I) + m_C * Norm(m_P);
        for (int k = 0; k < m; ++k)
            m_R[k] = denominator == 0 ? 0.0 : (m_I[k] + m_C * m_P[k]) / denominator;
        if (Norm(m_R) < m_Vigilance) {
            if (m_nWinner >= 0) {
                // Zeroed here too, because no further competition may follow and Rank reads m_T as
                // it stands.
                m_T[m_nWinner] = 0;
                // Keeps this pattern out of the competition for the rest of the presentation.
                m_States[m_nWinner] = -1;
            }
            ++m_nResetCount;
            m_bWinnerChosen = FALSE;
            m_nWinner = m_nLastWinner = -1;
            // The layer restarts from m_I alone, without traces of the rejected pattern.
            for (TVector* v : {&m_W, &m_P, &m_X, &m_Q, &m_V, &m_U})
                Clear(*v);
            i = 0;
            learned = 0;
        } else {
            learned = m_bLearning && m_nWinner >= 0 ? Learn(m_nWinner) : 0.0;
        }
        // Patterns are used up, and the winner was just set to -1. With zero patterns this ends
        // the first pass.
        if (m_nResetCount >= m_nPatterns) break;
        ++i;
        // The iteration limit bounds the settling but not the learning, which goes on while Learn
        // reports more than m_E.
        const bool moving = changeP + changeW > m_Theta && i < m_nIterationLimit;
        // On the first pass m_P is zero and nobody can win, so a second pass is required.
        if (!(moving || i < 2 || learned > m_E)) break;
    }
    m_bWinnerChosen = FALSE;
}

void CART2Imp::Compete()
{
    m_bResultsSorted = FALSE;
    Clear(m_T);
    // Row by row: each activation still sums its inputs in order.
    for (int i = 0; i < m_nInputSize; ++i) {
        const double* row = BottomUp(i);
        const double p = m_P[i];
        for (int j = 0; j < m_nPatterns; ++j)
            m_T[j] += row[j] * p;
    }
    // Starting from 0 keeps negative activations from winning.
    double best = 0;
    for (int j = 0; j < m_nPatterns; ++j) {
        if (m_States[j] <= -1) m_T[j] = 0;
        best = std::max(best, m_T[j]);
    }
    m_nWinner = -1;
    // With no positive activation m_bWinnerChosen stays FALSE, and the next pass competes again.
    if (best == 0) return;
    // A tie goes to the lowest index, so among untrained patterns still allowed to compete the
    // first one is taken.
    for (int j = 0; j < m_nPatterns && m_nWinner < 0; ++j)
        if (m_T[j] >= best) m_nWinner = j;
    // One past the highest index that ever won; with winners 0 and 3 it is 4. Ranking looks at
    // this many patterns.
    m_nPatternsFound = std::max(m_nPatternsFound, m_nWinner + 1);
    m_bWinnerChosen = TRUE;
}

// Classic fourth-order Runge-Kutta step for a value drawn towards target at a speed of rate times
// the distance. From z = 0 with rate, target and h all 1, the four slopes are 1, 0.5, 0.75 and
// 0.25, and the result is 0.625.
double CART2Imp::RungeKuttaStep(double z, double rate, double target, double h)
{
    const double k1 = h * rate * (target - z);
    const double k2 = h * rate * (target - (z + k1 / 2));
    const double k3 = h * rate * (target - (z + k2 / 2));
    const double k4 = h * rate * (target - (z + k3));
    return z + (k1 + 2 * k2 + 2 * k3 + k4) / 6;
}

double CART2Imp::Learn(int j)
{
    // Both weights of an input move towards the same target. With m_D at 0.9 and m_U[i] at 0.6,
    // the target is 6 and the rate 0.09. m_D has to lie between 0 and 1 for the weights to
    // converge.
    const double rate = m_D * (1.0 - m_D);
    double* z = TopDown(j);
    double bottomUp = 0;
    double topDown = 0;
    for (int i = 0; i < m_nInputSize; ++i) {
        const double target = m_U[i] / (1.0 - m_D);
        double& w = BottomUp(i)[j];
        const double oldW = w;
        w = RungeKuttaStep(w, rate, target, m_Step);
        bottomUp += std::abs(w - oldW);
        const double oldZ = z[i];
        z[i] = RungeKuttaStep(z[i], rate, target, m_Step);
        topDown += std::abs(z[i] - oldZ);
    }
    // Total bottom-up movement plus the mean top-down movement; RunF1 compares it with m_E to
    // decide whether to go on.
    return bottomUp + (m_nInputSize > 0 ? topDown / m_nInputSize : 0.0);
}

// ---- ranking -------------------------------------------------------------------------------------

void CART2Imp::Rank()
{
    // Sorting waits until a ranking is asked for; Compete clears the flag when it recomputes m_T.
    if (m_bResultsSorted) return;
    TSortEntry* entries = m_Sorter.GetEntries();
    const int n = m_nPatternsFound;
    for (int j = 0; j < n; ++j) {
        entries[j].m_nIndex = j;
        entries[j].m_Key = m_T[j];
    }
    // The stable sort keeps the lower pattern index first among equal activations.
    std::stable_sort(entries, entries + n, CompareSortEntryGreater<double>);
    m_bResultsSorted = TRUE;
}

double CART2Imp::Ratio(int position) const
{
    const double best = m_Sorter[0].m_Key;
    // Before the first presentation after a load the activations are all zero, and the ratio is
    // then 0.
    return best > 0 ? m_Sorter[position].m_Key / best : 0.0;
}

int CART2Imp::GetMatchCount(double ratioThreshold)
{
    if (!m_bCreated) return 0;
    Rank();
    // Rejected patterns have activation 0 and are deducted: 5 found and 2 rejected leave 3
    // positions. With ratios 1, 0.8 and 0.3, a threshold of 0.5 returns 2.
    const int n = std::clamp(m_nPatternsFound - m_nResetCount, 0, m_nPatternsFound);
    for (int position = 0; position < n; ++position)
        if (Ratio(position) < ratioThreshold) return position;
    return n;
}

int CART2Imp::GetTopResults(int count, int* nodes, double* ratios)
{
    if (!m_bCreated || !nodes || !ratios) return 0;
    Rank();
    // Both arrays need room for the smaller of count and the patterns found; asking for 10 with 3
    // found writes 3 and returns 3.
    count = std::clamp(count, 0, m_nPatternsFound);
    for (int position = 0; position < count; ++position) {
        nodes[position] = m_Sorter[position].m_nIndex;
        ratios[position] = Ratio(position);
    }
    return count;
}

// ---- storage -------------------------------------------------------------------------------------

void CART2Imp::Serialize(CArchive& ar)
{
    char tag[kTagLength + 1] = {};
    std::copy_n(kTag, kTagLength - 1, tag);
    int version = kArchiveVersion;
    SerializeTagAndVersion(ar, &version, TRange<int>(kArchiveVersion, kArchiveVersion), tag, kTagLength,
                           kThrow, kClassName);
    const std::size_t cells = m_BottomUp.size();
    if (ar.IsStoring()) {
        // Sizes and weights are stored, but not settings such as vigilance or threshold, which the
        // owner has to keep itself.
        ar << m_nInputSize << m_nTotalSize << m_bWeightsPending << m_nPatternsFound;
        // Pending weights hold nothing learned, so the flag alone is enough and the first Analyze
        // after loading computes them.
        if (!m_bWeightsPending && cells > 0) {
            ar.Write(m_BottomUp.data(), static_cast<UINT>(cells * sizeof(double)));
            ar.Write(m_TopDown.data(), static_cast<UINT>(cells * sizeof(double)));
        }
        return;
    }
    int inputSize = 0, totalSize = 0, pending = 0, found = 0;
    ar >> inputSize >> totalSize >> pending >> found;
    // Checked before allocating; found may not exceed the pattern count, since Rank uses it to
    // index m_T.
    if (!SizesAccepted(inputSize, totalSize) || found < 0 || found > totalSize - inputSize) ThrowBadSize();
    const ULONGLONG stored = ULONGLONG(inputSize) * ULONGLONG(totalSize);
    // Both matrices must be present in the archive before Create allocates room for them.
    if (!pending) ar.CheckAvailable(2 * stored, sizeof(double));
    if (!Create(inputSize, totalSize - inputSize))
        AfxThrowArchiveException(CArchiveException::genericException, kCreateText);
    // Create has just marked the weights pending and zeroed the count, so the stored values go in
    // afterwards.
    m_bWeightsPending = pending;
    m_nPatternsFound = found;
    if (!pending) {
        ReadDoubles(ar, m_BottomUp.data(), stored);
        ReadDoubles(ar, m_TopDown.data(), stored);
    }
}

BOOL CART2Imp::BinarySerialize(CFile& file, BOOL store)
{
    try {
        if (store) {
            const double version = kBinaryVersion;
            file.Write(&version, sizeof version);
            // This layout has no count of patterns found; after a load it starts at 0 and grows as
            // Compete picks winners.
            const int header[] = {m_nInputSize, m_nTotalSize, m_bWeightsPending};
            file.Write(header, sizeof header);
            if (!m_bWeightsPending) {
                const UINT bytes = static_cast<UINT>(m_BottomUp.size() * sizeof(double));
                file.Write(m_BottomUp.data(), bytes);
                file.Write(m_TopDown.data(), bytes);
            }
            return TRUE;
        }
        double version = 0;
        int header[3] = {};
        if (!ReadExactly(file, &version, sizeof version) || version != kBinaryVersion) return FALSE;
        if (!ReadExactly(file, header, sizeof header)) return FALSE;
        const int inputSize = header[0], totalSize = header[1], pending = header[2];
        if (!SizesAccepted(inputSize, totalSize)) return FALSE;
        const std::size_t cells = std::size_t(inputSize) * std::size_t(totalSize);
        // Weights are read into locals first, so a short or invalid file leaves the present
        // network untouched.
        TVector bottomUp, topDown;
        if (!pending) {
            const std::size_t bytes = 2 * cells * sizeof(double);
            // Compared before resizing, so a header cannot ask for more memory than the file can
            // fill. For 4 inputs and a total of 10, 640 bytes must remain.
            if (file.GetLength() < file.GetPosition() + bytes) return FALSE;
            bottomUp.resize(cells);
            topDown.resize(cells);
            if (!ReadExactly(file, bottomUp.data(), cells * sizeof(double)) ||
                !ReadExactly(file, topDown.data(), cells * sizeof(double)))
                return FALSE;
        }
        if (!Create(inputSize, totalSize - inputSize)) return FALSE;
        m_bWeightsPending = pending;
        if (!pending) {
            // Swapped in after Create, which would otherwise overwrite them with zeros.
            m_BottomUp.swap(bottomUp);
            m_TopDown.swap(topDown);
        }
        return TRUE;
    } catch (const CException&) {
        return FALSE;
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
}
