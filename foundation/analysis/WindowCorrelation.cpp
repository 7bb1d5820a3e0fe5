/*
 * Correlates each pair of the equally long windows sliding over a series and reports the mean
 * absolute correlation and how many pairs reach a threshold. CalcWindowCorrelations sizes the
 * caller's matrix, normalises the windows into the matrix's second buffer, builds the upper
 * triangle row by row as dot products, then mirrors it. Both buffers stay with the matrix object
 * between calls and are reallocated only when too small. SetSide has to run before WindowRoom,
 * because growing the cells frees the window buffer too.
 */
#include "foundation/analysis/WindowCorrelation.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {

// Tiles of the mirroring pass: two 32 x 32 tiles of doubles stay in the first-level cache.
constexpr int kMirrorTile = 32;

// A null flag means the run cannot be cancelled. Relaxed order is enough because no other data is
// read on the strength of the flag.
template <class Flag> bool IsCancelled(const std::atomic<Flag>* cancel)
{
    return cancel && cancel->load(std::memory_order_relaxed);
}

// Window b's values less their mean over the root of their squared deviations, stored by position
// in the window: z[k * windows + b]. A flat window stays zero, so it correlates 0 with every window.
template <class T> void NormaliseWindows(const T* values, int windows, int window, double* z)
{
    for (int b = 0; b < windows; ++b) {
        const T* w = values + b;
        double sum = 0;
        for (int k = 0; k < window; ++k)
            sum += static_cast<double>(w[k]);
        const double mean = sum / window;
        double squares = 0;
        for (int k = 0; k < window; ++k) {
            const double d = static_cast<double>(w[k]) - mean;
            squares += d * d;
        }
        // With this scale the dot product of two stored windows is their Pearson correlation.
        // Values 1, 2, 3 have mean 2 and squares 2, so they are stored as -0.707, 0, 0.707, and
        // their product with themselves is 1.
        const double scale = squares > 0 ? 1 / std::sqrt(squares) : 0;
        for (int k = 0; k < window; ++k)
            z[static_cast<size_t>(k) * windows + b] = (static_cast<double>(w[k]) - mean) * scale;
    }
}

// Copies the cells above the diagonal to their mirror places, tile by tile. Tiles start at b0 =
// a0, and max(b0, a + 1) keeps a tile on the diagonal from overwriting its own source cells.
void MirrorUpperTriangle(double* cells, int side)
{
    const size_t g = static_cast<size_t>(side);
    for (int a0 = 0; a0 < side; a0 += kMirrorTile) {
        const int a1 = std::min(a0 + kMirrorTile, side);
        for (int b0 = a0; b0 < side; b0 += kMirrorTile) {
            const int b1 = std::min(b0 + kMirrorTile, side);
            for (int a = a0; a < a1; ++a)
                for (int b = std::max(b0, a + 1); b < b1; ++b)
                    cells[b * g + a] = cells[a * g + b];
        }
    }
}

} // namespace

BOOL CWindowCorrelationMatrix::SetSide(int side)
{
    // Cleared first, so a failed call leaves a matrix of side 0.
    m_nSide = 0;
    if (side < 0) return FALSE;
    // Widened before multiplying: a side of 50000 needs 2.5 billion cells, more than an int holds.
    const size_t needed = static_cast<size_t>(side) * static_cast<size_t>(side);
    if (needed > m_nCapacity || !m_pCells) {
        Free();
        // The spare rows and columns let the side grow a little without another allocation.
        const size_t room = static_cast<size_t>(side + kSpare) * static_cast<size_t>(side + kSpare);
        m_pCells.reset(new (std::nothrow) double[room]);
        if (!m_pCells) return FALSE;
        m_nCapacity = room;
    }
    if (needed) std::memset(m_pCells.get(), 0, needed * sizeof(double));
    m_nSide = side;
    return TRUE;
}

void CWindowCorrelationMatrix::Free()
{
    m_pCells.reset();
    m_nCapacity = 0;
    m_nSide = 0;
    m_pWindows.reset();
    m_nWindowCapacity = 0;
}

// Contents are not kept when the buffer grows, nor cleared when it is reused, so the caller must
// fill it. After a failed allocation the capacity is 0 and the result null.
double* CWindowCorrelationMatrix::WindowRoom(size_t count)
{
    if (count > m_nWindowCapacity || !m_pWindows) {
        m_pWindows.reset(new (std::nothrow) double[count]);
        m_nWindowCapacity = m_pWindows ? count : 0;
    }
    return m_pWindows.get();
}

template <class T, class Flag>
BOOL CalcWindowCorrelations(const T* values, int n, int window, double threshold,
                            CWindowCorrelationMatrix& matrix, TWindowCorrelationStats* out,
                            const std::atomic<Flag>* cancel)
{
    if (!values || !out || window < 2) return FALSE;
    // With n = 10 and window = 4 there are 6 windows, starting at values 0 to 5.
    const int windows = n - window;
    if (windows < 2) return FALSE;
    if (!matrix.SetSide(windows)) return FALSE;
    double* z = matrix.WindowRoom(static_cast<size_t>(windows) * static_cast<size_t>(window));
    if (!z) return FALSE;
    NormaliseWindows(values, windows, window, z);

    double* cells = matrix.Cells();
    const size_t g = static_cast<size_t>(windows);
    double count = 0, sum = 0;
    for (int a = 0; a < windows; ++a) {
        // Polled once per row. A cancelled run leaves out unwritten and the matrix with its full
        // side but only the upper parts of the finished rows.
        if (IsCancelled(cancel)) return FALSE;
        // Row a from the diagonal on, summed over the window's positions in order; every cell of
        // the row has its own sum, so the compiler may run several cells at once.
        double* row = cells + a * g;
        const double* za = z + a;
        const double first = za[0];
        for (size_t b = static_cast<size_t>(a); b < g; ++b)
            row[b] = first * z[b];
        // Four positions a pass, each added in turn: the same sums, a quarter of the row traffic.
        int k = 1;
        // For window = 10 the passes start at k = 1 and 5, and the loop below adds position 9.
        for (; k + 3 < window; k += 4) {
            const double c0 = za[static_cast<size_t>(k) * g], c1 = za[static_cast<size_t>(k + 1) * g];
            const double c2 = za[static_cast<size_t>(k + 2) * g], c3 = za[static_cast<size_t>(k + 3) * g];
            const double* z0 = z + static_cast<size_t>(k) * g;
            const double* z1 = z0 + g;
            const double* z2 = z1 + g;
            const double* z3 = z2 + g;
            for (size_t b = static_cast<size_t>(a); b < g; ++b) {
                double r = row[b];
                r += c0 * z0[b];
                r += c1 * z1[b];
                r += c2 * z2[b];
                r += c3 * z3[b];
                row[b] = r;
            }
        }
        for (; k < window; ++k) {
            const double zak = za[static_cast<size_t>(k) * g];
            const double* zk = z + static_cast<size_t>(k) * g;
            for (size_t b = static_cast<size_t>(a); b < g; ++b)
                row[b] += zak * zk[b];
        }
        double rowCount = 0, rowSum = 0;
        for (size_t b = static_cast<size_t>(a) + 1; b < g; ++b) {
            // The sign is dropped in the stored cell as well, so -0.9 counts as strongly as 0.9.
            const double r = std::fabs(row[b]);
            row[b] = r;
            rowSum += r;
            rowCount += r >= threshold ? 1 : 0;
        }
        const double diagonal = std::fabs(row[a]);
        row[a] = diagonal;
        // Every cell right of the diagonal stands for itself and its mirror.
        count += 2 * rowCount + (diagonal >= threshold ? 1 : 0);
        sum += 2 * rowSum + diagonal;
    }
    MirrorUpperTriangle(cells, windows);
    const double cellCount = static_cast<double>(windows) * windows;
    out->windows = windows;
    out->count = count;
    // The diagonal's windows cells are taken off both terms: 3 windows and a count of 5 give (5 -
    // 3) / (9 - 3) = 0.33. At least 2 windows keep the divisor at 2 or more.
    out->share = (count - windows) / (cellCount - windows);
    out->mean = sum / cellCount;
    return TRUE;
}

// The template body lives in this source file, so another value or flag type needs its own line
// here to link.
template BOOL CalcWindowCorrelations(const float*, int, int, double, CWindowCorrelationMatrix&,
                                     TWindowCorrelationStats*, const std::atomic<bool>*);
template BOOL CalcWindowCorrelations(const double*, int, int, double, CWindowCorrelationMatrix&,
                                     TWindowCorrelationStats*, const std::atomic<bool>*);
template BOOL CalcWindowCorrelations(const float*, int, int, double, CWindowCorrelationMatrix&,
                                     TWindowCorrelationStats*, const std::atomic<int>*);
template BOOL CalcWindowCorrelations(const double*, int, int, double, CWindowCorrelationMatrix&,
                                     TWindowCorrelationStats*, const std::atomic<int>*);
