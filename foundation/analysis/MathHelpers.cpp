/*
 * Rounds, measures and rescales number series, converts angles, interpolates, and tells which
 * price columns an indicator needs. Most public overloads only forward to templates in the unnamed
 * namespace, so a change there reaches each number type at once. The scaling routines overwrite
 * the caller's array and hand back what they fitted through pointers. Null or empty input is
 * mostly answered with 0 or FALSE instead of a failure.
 */
#include "foundation/analysis/MathHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "foundation/analysis/SeriesStats.h"

namespace {

// Exact powers of ten, so that rounding never depends on the run time's pow().
constexpr double kPow10[] = {1e0, 1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7, 1e8,
                             1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16};
// Rounding reads kPow10[d + 1], and the table ends at index 16, so 15 is the largest count of
// decimals it can serve.
constexpr int kMaxDecimals = 15;
// Beyond this a double has no fraction left, and the whole part would not fit the integer.
constexpr double kNoFractionAbove = 9007199254740992.0; // 2^53

// The bounds are both input and output: the scan widens what the caller put there, so they must be
// set beforehand, and several series can be measured in turn. An empty range leaves them as they
// are, apart from the rounding.
template <class T> BOOL GetMinMaxT(const T* first, const T* last, T* pMin, T* pMax, int decimals)
{
    if (!first || !pMin || !pMax) return FALSE;
    T lo = *pMin;
    T hi = *pMax;
    for (const T* p = first; p < last; ++p) {
        if (!(*p > lo)) lo = *p;
        if (!(*p < hi)) hi = *p;
    }
    // Negative decimals keep the exact bounds. Rounding goes to the nearest step, not outwards: a
    // low of 1.26 at one decimal becomes 1.3, above the smallest value.
    if (decimals >= 0) {
        lo = static_cast<T>(RoundToDecimals(static_cast<double>(lo), decimals));
        hi = static_cast<T>(RoundToDecimals(static_cast<double>(hi), decimals));
    }
    *pMin = lo;
    *pMax = hi;
    return TRUE;
}

template <class T> BOOL SumRangeT(const T* first, const T* last, T* pSum, BOOL reset)
{
    if (!pSum) return FALSE;
    // The reset comes before the range check, so a call with a null range still leaves 0. Without
    // reset the values are added to the sum already held, which lets calls be chained.
    if (reset) *pSum = 0;
    if (!first || !last) return FALSE;
    T sum = *pSum;
    for (const T* p = first; p < last; ++p)
        sum = sum + *p;
    *pSum = sum;
    return TRUE;
}

template <class T> T SafeLogT(T x, BOOL base10)
{
    // The negated test also catches NaN. The 0 returned for such input is the same as the
    // logarithm of 1.
    if (!(x > 0)) return 0;
    const double v = static_cast<double>(x);
    return static_cast<T>(base10 ? std::log10(v) : std::log(v));
}

// The float root rounds its logarithm to float before the division.
template <class T> T SignedCubeRootT(T x)
{
    // The cube root is taken as exp(ln(x) / 3), and since a logarithm needs a positive argument
    // the sign is handled apart: 8 gives 2 and -8 gives -2.
    if (x > 0) return static_cast<T>(std::exp(static_cast<T>(std::log(static_cast<double>(x))) / 3.0));
    if (x < 0) return static_cast<T>(-std::exp(static_cast<T>(std::log(-static_cast<double>(x))) / 3.0));
    return 0;
}

// Sorts a copy so that the caller's series keeps its time order. The data must hold no NaN, which
// would break the ordering std::sort relies on.
template <class T> bool SortedCopy(const T* data, int n, std::vector<T>& copy)
{
    try {
        copy.assign(data, data + n);
    } catch (...) {
        return false;
    }
    std::sort(copy.begin(), copy.end());
    return true;
}

// The centre is the median of the cube roots, not of the raw values. For -8, 1, 27 the roots are
// -2, 1, 3, the centre is 1 and the data become -3, 0, 2. Unless computeCentre is 1 the caller's
// centre is used, so a later series can be put on the same scale.
template <class T> int CubicScaleArrayT(T* data, int n, T* centre, BOOL computeCentre)
{
    if (!centre) return 0;
    if (computeCentre == 1) *centre = 0;
    if (!data || n < 1) return 0;
    if (computeCentre == 1) {
        std::vector<T> roots;
        try {
            roots.resize(static_cast<size_t>(n));
        } catch (...) {
            return 0;
        }
        for (int i = 0; i < n; ++i)
            roots[static_cast<size_t>(i)] = SignedCubeRootT(data[i]);
        // With an even count the upper of the two middle roots is taken, index 2 of 4.
        std::sort(roots.begin(), roots.end());
        *centre = roots[static_cast<size_t>(n / 2)];
    }
    for (int i = 0; i < n; ++i)
        data[i] = SignedCubeRootT(data[i]) - *centre;
    return 1;
}

// The slope's shape factor: steep for a tight series, 2 when the upper spread gives no hint.
double TanhShapeFactor(double upperSpread, double sd)
{
    if (upperSpread == 0) return 2.0;
    // This is the share of the upper spread that lies beyond three standard deviations. A spread
    // of 10 with sd 2 gives 0.4 and a factor of about 0.332; at 0.05 or less the formula is left
    // for the fixed 2.
    const double e = (upperSpread - 3 * sd) / upperSpread;
    if (!(e > 0.05)) return 2.0;
    return std::sqrt(0.5 * (1 - e) / e) / 2.455 - 0.052 * e;
}

template <class T> int TanhScaleArrayT(T* data, int n, double* slope, T* centre, BOOL computeCentre)
{
    if (!centre || !slope) return 0;
    if (computeCentre == 1) *centre = 0;
    if (!data || n < 1) return 0;
    T upperSpread = 0;
    T width = 0;
    if (computeCentre == 1) {
        std::vector<T> sorted;
        if (!SortedCopy(data, n, sorted)) return 0;
        *centre = sorted[static_cast<size_t>(n / 2)];
        // For 1, 2, 6 the centre is 2, the upper spread 4 and the width 5.
        upperSpread = sorted.back() - *centre;
        width = sorted.back() - sorted.front();
    }
    double sd = 0;
    // A failure here returns before the slope or the data are written.
    if (!CalcStdDev<T>(data, n, &sd, 0)) return 0;
    const double factor = TanhShapeFactor(upperSpread, sd);
    *slope = width == 0 ? 0.0 : 1.0 / (width * factor);
    // A value equal to the centre becomes 0, and the others fall within -1 to 1 on their own side
    // of it when the slope is positive.
    for (int i = 0; i < n; ++i)
        data[i] = static_cast<T>(std::tanh((data[i] - *centre) * *slope));
    return 1;
}

template <class T> int CalcDataRangeT(const T* data, int n, TRange<T>* range, BOOL clip)
{
    if (!range) return 0;
    if (!data || n < 1) {
        range->m_Min = range->m_Max = 0;
        return 0;
    }
    // GetMinMaxT only widens the bounds it is given, so they start from a real element; starting
    // at 0 would pull 0 into the range.
    T lo = data[0];
    T hi = data[0];
    if (!GetMinMaxT(data, data + n, &lo, &hi, -1)) {
        range->m_Min = range->m_Max = 0;
        return 0;
    }
    // Clipping only narrows the range. With mean 50 and sd 10 the limits are 25 and 75, so data
    // from 30 to 200 give 30 to 75. The mean has to be calculated first because CalcStdDev is
    // given it.
    if (clip == 1) {
        double mean = 0;
        double sd = 0;
        CalcMean<T>(data, n, &mean);
        CalcStdDev<T>(data, n, &sd, mean);
        const double upper = mean + 2.5 * sd;
        const double lower = mean - 2.5 * sd;
        if (upper < hi) hi = static_cast<T>(upper);
        if (lower > lo) lo = static_cast<T>(lower);
    }
    range->SetRange(lo, hi);
    return 1;
}

template <class T>
int ScaleArrayToRangeT(T* data, int n, double lo, double hi, T dataMin, T dataMax, BOOL rangeGiven,
                       BOOL clamp)
{
    if (!data || n < 1) return 0;
    // A target wholly below zero is worked as its positive mirror and negated at the end. For -10
    // to -2 the working range is 2 to 10, so the smallest input ends at -2 and the largest at -10.
    const bool mirrored = hi < 0;
    if (mirrored) {
        const double mirroredLow = -hi;
        hi = -lo;
        lo = mirroredLow;
    }
    if (rangeGiven == 0) {
        dataMin = dataMax = data[0];
        GetMinMaxT(data, data + n, &dataMin, &dataMax, -1);
    }
    // Equal bounds would divide by zero, so each element takes the middle of the target, 5 for 0
    // to 10. This also holds for equal bounds given by the caller, whatever the data are.
    if (dataMax == dataMin) {
        const T middle = static_cast<T>((lo + hi) * 0.5);
        for (int i = 0; i < n; ++i)
            data[i] = middle;
    } else {
        const double width = static_cast<double>(dataMax) - static_cast<double>(dataMin);
        for (int i = 0; i < n; ++i) {
            double r = (static_cast<double>(data[i]) - static_cast<double>(dataMin)) / width * (hi - lo) + lo;
            // Values can leave the target when the caller's bounds are narrower than the data: 12
            // on a scale of 0 to 10 mapped to 0 to 1 gives 1.2, clamped to 1. It runs before the
            // mirroring is undone, while lo and hi are still the mirrored limits.
            if (clamp == 1) {
                if (r > hi) r = hi;
                if (lo > r) r = lo;
            }
            data[i] = static_cast<T>(r);
        }
    }
    if (mirrored)
        for (int i = 0; i < n; ++i)
            data[i] = -data[i];
    return 1;
}

} // namespace

// Rounds halves away from zero by working on the absolute value and restoring the sign last. For
// -2.347 at two decimals, 0.347 + 0.005 is 0.352, times 100 truncates to 35, and the result is
// -2.35. Splitting off the whole part keeps the scaled number small enough for the integer; a
// carry, as in 1.999, simply adds 1 to it.
double RoundToDecimals(double x, int decimals)
{
    if (x == 0) return 0;
    if (!std::isfinite(x)) return x;
    const int d = std::clamp(decimals, 0, kMaxDecimals);
    const double a = std::fabs(x);
    if (a >= kNoFractionAbove) return x;
    const double whole = static_cast<double>(static_cast<int64_t>(a));
    const double fraction = a - whole;
    const double r =
        whole +
        static_cast<double>(static_cast<int64_t>((fraction + 5.0 / kPow10[d + 1]) * kPow10[d])) / kPow10[d];
    // A value that rounds to nothing is 0, not -0 ("-0.00" until the next save made it 0).
    return x < 0 && r != 0 ? -r : r;
}

float RoundToDecimals(float x, int decimals)
{
    if (x == 0) return 0;
    if (!std::isfinite(x)) return x;
    const int d = std::clamp(decimals, 0, kMaxDecimals);
    const float a = std::fabs(x);
    if (a >= static_cast<float>(kNoFractionAbove)) return x;
    const float whole = static_cast<float>(static_cast<int64_t>(a));
    const float halfStep = static_cast<float>(5.0 / kPow10[d + 1]);
    // The half step is added in float and only the scaling runs in double, so a near tie can round
    // differently from the double overload.
    const float shifted = (a - whole) + halfStep;
    const double r =
        static_cast<double>(whole) +
        static_cast<double>(static_cast<int64_t>(static_cast<double>(shifted) * kPow10[d])) / kPow10[d];
    return static_cast<float>(x < 0 && r != 0 ? -r : r);
}

BOOL GetMinMax(const float* first, const float* last, float* pMin, float* pMax, int decimals)
{
    return GetMinMaxT(first, last, pMin, pMax, decimals);
}
BOOL GetMinMax(const double* first, const double* last, double* pMin, double* pMax, int decimals)
{
    return GetMinMaxT(first, last, pMin, pMax, decimals);
}

BOOL GetMinMax(const int* first, const int* last, int* pMin, int* pMax, int decimals)
{
    // Decimals make no difference here, since rounding returns whole numbers unchanged.
    return GetMinMaxT(first, last, pMin, pMax, decimals);
}

BOOL SumRange(const float* first, const float* last, float* pSum, BOOL reset)
{
    return SumRangeT(first, last, pSum, reset);
}
BOOL SumRange(const double* first, const double* last, double* pSum, BOOL reset)
{
    return SumRangeT(first, last, pSum, reset);
}

// Adds up the matching elements and does not count them: 3, 5, 3 with value 3 gives 6, and a value
// of 0 adds nothing however often it occurs.
BOOL SumOfEqualValues(const int* first, const int* last, int* pTotal, int value, BOOL reset)
{
    if (!pTotal) return FALSE;
    if (reset) *pTotal = 0;
    if (!first || !last) return FALSE;
    // Unsigned sums wrap instead of overflowing into undefined behaviour.
    auto total = static_cast<uint32_t>(*pTotal);
    for (const int* p = first; p < last; ++p)
        if (*p == value) total += static_cast<uint32_t>(*p);
    *pTotal = static_cast<int>(total);
    return TRUE;
}

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// The angle in turns, less its full turns when asked (the count truncated towards zero). Taking
// them off in turns is exact, so a whole number of turns leaves 0 and not nearly one turn.
double Turns(double angle, double perTurn, int reduce)
{
    // The sign survives the reduction: 370 degrees leaves 1/36 of a turn and -370 leaves -1/36.
    const double turns = angle / perTurn;
    return reduce == 1 ? turns - std::trunc(turns) : turns;
}

} // namespace

double DegreesToRadians(double degrees, int reduce)
{
    return Turns(degrees, 360.0, reduce) * kTwoPi;
}

double RadiansToDegrees(double radians, int reduce)
{
    return Turns(radians, kTwoPi, reduce) * 360.0;
}

void AvoidZeroDivisor(double* pValue)
{
    // Only an exact zero is replaced, and negative zero also becomes +1e-10; tiny non-zero
    // divisors pass unchanged.
    if (pValue && *pValue == 0.0) *pValue = 1e-10;
}

float SafeLog(float x, BOOL base10)
{
    return SafeLogT(x, base10);
}
double SafeLog(double x, BOOL base10)
{
    return SafeLogT(x, base10);
}

void SafeLogValues(float* values, int count, BOOL base10)
{
    for (int i = 0; values && i < count; ++i)
        values[i] = SafeLogT(values[i], base10);
}

void SafeLogValues(double* values, int count, BOOL base10)
{
    for (int i = 0; values && i < count; ++i)
        values[i] = SafeLogT(values[i], base10);
}

float SignedCubeRoot(float x)
{
    return SignedCubeRootT(x);
}
double SignedCubeRoot(double x)
{
    return SignedCubeRootT(x);
}

float CubicScaleValue(float x, const float* centre)
{
    // Given the centre that CubicScaleArray returned, this puts a single value on that array's
    // scale; a null centre counts as 0.
    return SignedCubeRootT(x) - (centre ? *centre : 0.0f);
}
double CubicScaleValue(double x, const double* centre)
{
    return SignedCubeRootT(x) - (centre ? *centre : 0.0);
}

int CubicScaleArray(float* data, int n, float* centre, BOOL computeCentre)
{
    return CubicScaleArrayT(data, n, centre, computeCentre);
}
int CubicScaleArray(double* data, int n, double* centre, BOOL computeCentre)
{
    return CubicScaleArrayT(data, n, centre, computeCentre);
}

int TanhScaleArray(float* data, int n, double* slope, float* centre, BOOL computeCentre)
{
    return TanhScaleArrayT(data, n, slope, centre, computeCentre);
}
int TanhScaleArray(double* data, int n, double* slope, double* centre, BOOL computeCentre)
{
    return TanhScaleArrayT(data, n, slope, centre, computeCentre);
}

int CalcDataRange(const float* data, int n, TRange<float>* range, BOOL clip)
{
    return CalcDataRangeT(data, n, range, clip);
}
int CalcDataRange(const double* data, int n, TRange<double>* range, BOOL clip)
{
    return CalcDataRangeT(data, n, range, clip);
}

int ScaleArrayToRange(float* data, int n, double targetLow, double targetHigh, float dataMin, float dataMax,
                      BOOL rangeGiven, BOOL clamp)
{
    return ScaleArrayToRangeT(data, n, targetLow, targetHigh, dataMin, dataMax, rangeGiven, clamp);
}
int ScaleArrayToRange(double* data, int n, double targetLow, double targetHigh, double dataMin,
                      double dataMax, BOOL rangeGiven, BOOL clamp)
{
    return ScaleArrayToRangeT(data, n, targetLow, targetHigh, dataMin, dataMax, rangeGiven, clamp);
}

WORD GetIndicatorDataMask(int indicator)
{
    struct Need {
        WORD mask;
        int indicators[9];
    };
    // Unlisted numbers up to 115 need a column no series has; -1 ends a row.
    static const Need kNeeds[] = {
        {AVAILABLE_CLOSE, {13, 44, 45, 46, 48, 81, 85, 113, 115}},
        {AVAILABLE_OPEN, {110, -1}},
        {AVAILABLE_HIGH, {111, -1}},
        {AVAILABLE_LOW, {112, -1}},
        {AVAILABLE_HIGH | AVAILABLE_LOW, {19, -1}},
        {AVAILABLE_CLOSE | AVAILABLE_HIGH | AVAILABLE_LOW, {11, 27, 49, 89, -1}},
        {AVAILABLE_VOLUME, {114, -1}},
        {AVAILABLE_CLOSE | AVAILABLE_VOLUME, {76, -1}},
        {AVAILABLE_CLOSE | AVAILABLE_HIGH | AVAILABLE_LOW | AVAILABLE_VOLUME, {1, 55, -1}},
    };
    if (indicator < 0 || indicator > 115) return 0;
    for (const Need& need : kNeeds)
        for (int n : need.indicators) {
            // A row with fewer than nine numbers needs its -1: the unused slots are filled with 0
            // and would otherwise match indicator 0. The first row is full, so the array's end
            // stops it.
            if (n < 0) break;
            if (n == indicator) return need.mask;
        }
    return AVAILABLE_NEVER;
}

int SafeLogArray(float* data, int n)
{
    if (!data || n < 1) return 0;
    // The logarithm is natural and, for float, computed in float, while SafeLogValues computes in
    // double and then rounds, so the last digit can differ.
    for (int i = 0; i < n; ++i)
        data[i] = data[i] > 0 ? std::log(data[i]) : 0.0f;
    return 1;
}

namespace {

double Interpolate(double x, double x0, double x1, double y0, double y1)
{
    // Points outside x0 to x1 are extrapolated, not clamped: between (10, 100) and (20, 200), 15
    // gives 150 and 25 gives 250. Equal bounds give y0 to avoid dividing by zero.
    return x1 == x0 ? y0 : y0 + (y1 - y0) * (x - x0) / (x1 - x0);
}

} // namespace

double InterpolateAtFloatBounds(double x, float x0, float x1, double y0, double y1)
{
    // The float bounds widen to double exactly, so comparing them for equality means the same as
    // it would in float.
    return Interpolate(x, x0, x1, y0, y1);
}

double InterpolateAtInt(int x, double x0, double x1, double y0, double y1)
{
    return Interpolate(x, x0, x1, y0, y1);
}
