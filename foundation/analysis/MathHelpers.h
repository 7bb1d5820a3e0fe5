// Small numeric helpers shared by the statistics, indicator and scaling code: rounding, range
// walks, guarded logarithms and the transforms that map a series onto a network's target range.
#pragma once

#include <algorithm>
#include <cmath>

#include "interfaces/TRange.h"
#include "platform/core/wintypes.h"

// Rounds half away from zero to 0..15 decimals (other counts are clamped); 0 stays 0.
double RoundToDecimals(double x, int decimals);
// The float form adds the half-step in single precision before scaling.
float RoundToDecimals(float x, int decimals);

// The integer part of x, plus one when the fraction of x, truncated to d decimals (d kept within
// 0 to 15), reaches 0.5 - 10^-d; 0 for x = 0. With d = 4 a fraction of .4999 already rounds up.
inline int RoundToInt(double x, int d)
{
    if (x == 0.0) return 0;
    d = std::clamp(d, 0, 15);
    const double scale = std::pow(10.0, d);
    const double whole = std::trunc(x);
    const double fraction = std::trunc((x - whole) * scale) / scale;
    int result = static_cast<int>(whole);
    if (fraction >= 0.5 - 1.0 / scale) ++result;
    return result;
}

// a / b, or 0 when b is 0.
inline double SafeDivide(double a, double b)
{
    return b == 0 ? 0.0 : a / b;
}
inline float SafeDivideF(float a, float b)
{
    return b == 0 ? 0.0f : a / b;
}

// Widens the caller's preset *pMin/*pMax over [first, last); with decimals >= 0 both results
// are then rounded. FALSE for a null first pointer.
BOOL GetMinMax(const float* first, const float* last, float* pMin, float* pMax, int decimals);
BOOL GetMinMax(const double* first, const double* last, double* pMin, double* pMax, int decimals);

// The int form rounds through the double RoundToDecimals and truncates back to int.
BOOL GetMinMax(const int* first, const int* last, int* pMin, int* pMax, int decimals);

// Adds [first, last) to *pSum in the element's own precision, storing after every addition.
BOOL SumRange(const float* first, const float* last, float* pSum, BOOL reset);
BOOL SumRange(const double* first, const double* last, double* pSum, BOOL reset);

// Adds every element of [first, last) that equals value to *pTotal (with value 1: counts them).
// FALSE for a null pointer; *pTotal is zeroed first with reset.
BOOL SumOfEqualValues(const int* first, const int* last, int* pTotal, int value, BOOL reset);

// With reduce 1 the full turns are taken off, so the result keeps the input's sign and lies
// strictly within one turn.
double DegreesToRadians(double degrees, int reduce);
double RadiansToDegrees(double radians, int reduce);

// Replaces an exact 0.0 by 1e-10.
void AvoidZeroDivisor(double* pValue);

// 0 for x <= 0 or not a number; else log10(x) with base10 non-zero, the natural logarithm otherwise.
float SafeLog(float x, BOOL base10);
double SafeLog(double x, BOOL base10);
// SafeLog of each of count values, in place.
void SafeLogValues(float* values, int count, BOOL base10);
void SafeLogValues(double* values, int count, BOOL base10);

// exp(ln|x| / 3) with the sign of x; 0 for 0. The float form rounds the logarithm to float first.
float SignedCubeRoot(float x);
double SignedCubeRoot(double x);

float CubicScaleValue(float x, const float* centre);
double CubicScaleValue(double x, const double* centre);

// Signed cube root less the centre, in place. With computeCentre 1 the centre is first set to
// the element at n / 2 of the sorted roots; otherwise the stored centre is used.
int CubicScaleArray(float* data, int n, float* centre, BOOL computeCentre);
int CubicScaleArray(double* data, int n, double* centre, BOOL computeCentre);

// tanh((x - centre) * slope), in place. With computeCentre 1 the centre is the median and the
// slope follows from the spread and the sample standard deviation; otherwise the slope becomes 0.
int TanhScaleArray(float* data, int n, double* slope, float* centre, BOOL computeCentre);
int TanhScaleArray(double* data, int n, double* slope, double* centre, BOOL computeCentre);

// Minimum and maximum of the data into *range (ordered); with clip 1 the bounds are pulled in to
// mean +/- 2.5 standard deviations. A null array or n < 1 leaves the range (0, 0) and gives 0.
int CalcDataRange(const float* data, int n, TRange<float>* range, BOOL clip);
int CalcDataRange(const double* data, int n, TRange<double>* range, BOOL clip);

// Maps the data linearly from [dataMin, dataMax] (measured when rangeGiven is 0) onto
// [targetLow, targetHigh], clamping with clamp 1. A constant series maps to the target's middle.
// A negative targetHigh maps onto the mirrored target and negates, so the map runs reversed.
int ScaleArrayToRange(float* data, int n, double targetLow, double targetHigh, float dataMin, float dataMax,
                      BOOL rangeGiven, BOOL clamp);
int ScaleArrayToRange(double* data, int n, double targetLow, double targetHigh, double dataMin,
                      double dataMax, BOOL rangeGiven, BOOL clamp);

// Each element x becomes ln(x) when x > 0, else 0; 0 for a null array or n < 1, else 1.
int SafeLogArray(float* data, int n);

// y0 + (y1 - y0) * (x - x0) / (x1 - x0), or y0 when x1 equals x0.
double InterpolateAtFloatBounds(double x, float x0, float x1, double y0, double y1);
double InterpolateAtInt(int x, double x0, double x1, double y0, double y1);

// The name the double-precision scaling code uses for the linear step.
inline int ScaleToRange(double* data, int count, double lower, double upper, double sourceMin,
                        double sourceMax, int useGivenSource, int clamp)
{
    return ScaleArrayToRange(data, count, lower, upper, sourceMin, sourceMax, useGivenSource, clamp);
}

// The columns a series has, and those an indicator needs.
enum : WORD {
    AVAILABLE_CLOSE = 0x01,
    AVAILABLE_OPEN = 0x02,
    AVAILABLE_HIGH = 0x04,
    AVAILABLE_LOW = 0x08,
    AVAILABLE_VOLUME = 0x10,
    // A column no price series has.
    AVAILABLE_NEVER = 0x80,
};

// The columns indicator n (0..115) is computed from; 0 above 115.
WORD GetIndicatorDataMask(int indicator);
