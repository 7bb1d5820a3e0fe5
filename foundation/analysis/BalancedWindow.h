// The balanced-window search over a close series: where the last close stands in the range of a
// window that ends at the last close, and which window start puts it nearest the middle.
#pragma once

#include "platform/core/wintypes.h"

template <class T> struct TBalancedWindow {
    static constexpr int kMinCount = 675;
    static constexpr int kFewestForSearch = 225;
    static constexpr int kMostCounted = 9625;
    static constexpr int kFixedBound = 375;
    static constexpr int kEndDistance = 451;
    // The start tried when the search bounds leave nothing to search.
    static constexpr int kSingleStart = 225;

    // -1 (last close at the window's low) .. 1 (at its high), and its sign.
    double Position = 0;
    int PositionSide = 0;
    // Closes from the chosen start to the end.
    int EntriesUsed = 0;
    int StartIndex = 0;
    const T* Closes = nullptr;
    int Count = 0;
    int MinCount = kMinCount;
    int LowerBound = 0;
    int UpperBound = 0;
    int Usable = 0;
    // With 1 the window's low and high start from the series' first close rather than from the
    // window's own first close.
    int RangeFromFirst = 0;

    // Takes the series and sets the search bounds; answers whether the series is long enough.
    int SetSeries(const T* closes, int count);
    // The position of the last close in the window from StartIndex; 0 without a series.
    int CalcPosition();
    // Searches the starts from the upper bound down to just above the lower one, keeping the
    // first smallest absolute position; 0 without a usable series.
    int FindWindow();
};
