// The window-correlation matrix: how much every stretch of `window` consecutive values of a series
// resembles every other one. Cell (a, b) holds the absolute Pearson correlation of the windows that
// start at a and b. The pre-screener and the security data server's chaos score read the share of
// pairs that reach a significance threshold and the mean of all cells.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>

#include "platform/core/wintypes.h"

// A square matrix of doubles that keeps its room: asking for a side that fits zero-fills the
// cells in use; a larger side frees the room and takes (side + 100)² cells, so that later series
// of similar length do not allocate again.
class CWindowCorrelationMatrix {
public:
    static constexpr int kSpare = 100;

    // FALSE (and side 0) for a negative side or when the room cannot be had.
    BOOL SetSide(int side);
    // Gives the room back.
    void Free();

    int GetSide() const { return m_nSide; }
    size_t GetCapacity() const { return m_nCapacity; }
    const double* Cells() const { return m_pCells.get(); }
    double* Cells() { return m_pCells.get(); }
    double At(int a, int b) const { return m_pCells[static_cast<size_t>(a) * m_nSide + b]; }

    // Room for the normalised windows of one pass, kept like the cells.
    double* WindowRoom(size_t count);

private:
    std::unique_ptr<double[]> m_pCells;
    size_t m_nCapacity = 0;
    int m_nSide = 0;
    std::unique_ptr<double[]> m_pWindows;
    size_t m_nWindowCapacity = 0;
};

struct TWindowCorrelationStats {
    int windows = 0;  // g, the side of the matrix
    double count = 0; // cells at or above the threshold, the diagonal included
    double share = 0; // (count - g) / (g² - g): the pairs of distinct windows that reached it
    double mean = 0;  // mean of all g² cells
};

// Fills the matrix for the n - window windows of the values and counts it. FALSE, with the stats
// untouched, for fewer than two windows, a window below 2, no room, or when cancel is set (read
// between rows).
template <class T, class Flag = bool>
BOOL CalcWindowCorrelations(const T* values, int n, int window, double threshold,
                            CWindowCorrelationMatrix& matrix, TWindowCorrelationStats* out,
                            const std::atomic<Flag>* cancel = nullptr);
