/*
 * Turns a window of prices into straight legs and then draws them as a polyline. A forward pass
 * opens, extends or turns legs, the last leg is stretched to the final bar, and a second pass
 * interpolates the legs into the output. Every refusal comes before the drawing pass, so a FALSE
 * result leaves the output unwritten.
 */
#include "foundation/analysis/ZigZag.h"

#include <cmath>
#include <memory>
#include <new>

#include "foundation/analysis/SeriesStats.h"

namespace {

int ZigZagSign(double v)
{
    return v > 0 ? 1 : v < 0 ? -1 : 0;
}

} // namespace

template <class T> BOOL CalcZigZag(const T* src, int n, T* out, int nOut, double threshold)
{
    if (!ArePointersValid(2, src, out) || nOut < 1 || n - nOut - 1 < 0) return FALSE;
    const T* w = src + (n - nOut);
    if (w[0] == 0) return FALSE;
    // A leg ends at a distinct bar, so there are never more legs than bars (plus the two a window
    // without pivots uses); one allocation serves the whole trace.
    std::unique_ptr<TZigZagLeg[]> legs(new (std::nothrow) TZigZagLeg[static_cast<size_t>(nOut) + 2]);
    if (!legs) return FALSE;
    int count = 0;
    const double limit = std::fabs(threshold);
    double reference = w[0];
    for (int i = 1; i <= nOut - 2; ++i) {
        const double value = w[i];
        const double change = (value - reference) / reference;
        const int direction = ZigZagSign(change);
        TZigZagLeg* last = count > 0 ? &legs[count - 1] : nullptr;
        // The reference is the last accepted value, so small moves add up against it. With a
        // threshold of 0.1 and 100, 112, 115, 108, 103, a rising leg opens at 112, 115 extends it
        // although the step is below 0.1, 108 (-6.1%) is skipped, and 103 (-10.4%) starts a
        // falling leg from 115.
        const bool extends = last && (last->Direction >= 1 ? value > last->EndValue : value < last->EndValue);
        if (!(std::fabs(change) >= limit || extends)) continue;
        if (!last) {
            legs[count++] = TZigZagLeg{value, static_cast<double>(w[0]), 0, i, 0, direction, 0};
        } else if (direction == last->Direction) {
            last->EndIndex = i;
            last->EndValue = value;
        } else {
            legs[count++] = TZigZagLeg{value, last->EndValue, 0, i, last->EndIndex, direction, 0};
        }
        reference = value;
        // The reference divides the next change, so a zero pivot ends the trace.
        if (reference == 0) return FALSE;
    }
    if (count > 0) {
        legs[count - 1].EndIndex = nOut - 1;
        legs[count - 1].EndValue = w[nOut - 1];
    } else {
        legs[count++] = TZigZagLeg{static_cast<double>(w[0]), static_cast<double>(w[0]), 0, 0, 0, 0, 0};
        legs[count++] = TZigZagLeg{static_cast<double>(w[nOut - 1]),
                                   static_cast<double>(w[0]),
                                   0,
                                   nOut - 1,
                                   0,
                                   ZigZagSign(static_cast<double>(w[nOut - 1]) - w[0]),
                                   0};
    }
    for (int l = 0; l < count; ++l) {
        TZigZagLeg& leg = legs[l];
        leg.Length = leg.EndIndex - leg.StartIndex;
        // A leg of one bar has no slope: it writes nothing and the final point closes the line.
        if (leg.Length > 0) leg.Slope = (leg.EndValue - leg.StartValue) / leg.Length;
        // A leg leaves out its own end, because the next leg starts on that same bar with the same
        // value; the very last end is written after the loop.
        for (int k = 0; k < leg.Length; ++k)
            out[leg.StartIndex + k] = static_cast<T>(leg.StartValue + k * leg.Slope);
    }
    out[legs[count - 1].EndIndex] = static_cast<T>(legs[count - 1].EndValue);
    return TRUE;
}

template BOOL CalcZigZag<double>(const double*, int, double*, int, double);
