/*
 * Searches a close series for the window start that leaves the last close nearest the middle of
 * the window's range. SetSeries must run first, as it keeps the caller's pointer and sets the
 * bounds and flag FindWindow reads; FindWindow then scores each start through CalcPosition, which
 * works from StartIndex.
 */
#include "foundation/analysis/BalancedWindow.h"

#include <algorithm>
#include <cmath>

template <class T> int TBalancedWindow<T>::SetSeries(const T* closes, int count)
{
    Closes = closes;
    Count = closes ? count : 0;
    Usable = 0;
    if (!closes || count < kFewestForSearch) return 0;
    const int counted = std::min(count, kMostCounted);
    // With 675 closes 675 - 451 is 224, so starts 375 down to 225 are tried; with 826 both bounds
    // are 375 and nothing is left to search.
    LowerBound = std::min(kFixedBound, counted - kEndDistance);
    UpperBound = std::max(kFixedBound, counted - kEndDistance);
    Usable = count >= MinCount ? 1 : 0;
    return Usable;
}

template <class T> int TBalancedWindow<T>::CalcPosition()
{
    if (!Closes || Count < 1) return 0;
    const int start = std::clamp(StartIndex, 0, Count - 1);
    const T last = Closes[Count - 1];
    T low = RangeFromFirst ? Closes[0] : Closes[start];
    T high = low;
    for (int k = start; k < Count; ++k) {
        low = std::min(low, Closes[k]);
        high = std::max(high, Closes[k]);
    }
    // A flat window would divide by zero and counts as -1. A last close of 15 in a range of 10 to
    // 20 gives 0.
    Position =
        high == low ? -1.0 : 2.0 * (static_cast<double>(last) - low) / (static_cast<double>(high) - low) - 1;
    PositionSide = Position > 0 ? 1 : (Position < 0 ? -1 : 0);
    return 1;
}

template <class T> int TBalancedWindow<T>::FindWindow()
{
    if (!Usable) return 0;
    if (UpperBound - LowerBound < 1) {
        StartIndex = kSingleStart;
        CalcPosition();
        EntriesUsed = Count - StartIndex;
        return 1;
    }
    double best = 100;
    int bestStart = UpperBound;
    int bestSide = 0;
    for (int s = UpperBound; s > LowerBound; --s) {
        StartIndex = s;
        CalcPosition();
        if (std::fabs(Position) < best) {
            best = std::fabs(Position);
            bestStart = s;
            bestSide = PositionSide;
        }
        if (best == 0) break;
    }
    // The loop leaves the last start tried in the fields, so the best one is put back, its sign
    // restored from the side.
    StartIndex = bestStart;
    Position = best * bestSide;
    PositionSide = bestSide;
    EntriesUsed = Count - bestStart;
    return 1;
}

template struct TBalancedWindow<float>;
template struct TBalancedWindow<double>;
