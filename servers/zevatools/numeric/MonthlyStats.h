// The month-to-month statistics that the stops-and-exits calculator and the maximum-drawdown tool
// take from a daily price history, and the number reading of their edits.
#pragma once

#include "platform/core/String.h"
#include "platform/core/wintypes.h"

class CWnd;

// The closes of the month starts (a bar whose local day of the month is smaller than the previous
// bar's opens a month) paired month by month. The first value pairs the first two non-zero
// month-start closes; every later month start adds one value against the month start before it.
// Changes are c(k) - c(k-1), returns (c(k) - c(k-1)) / c(k-1) (0 when c(k-1) is 0). The out
// array is zero-filled over its capacity; *outCount receives the values stored. 0 when the
// closes, the times, the out array or the out count is missing, else 1.
int CalcMonthlyChanges(const double* closes, const LONGLONG* times, int count, double* out, int capacity,
                       int* outCount);
int CalcMonthlyReturns(const double* closes, const LONGLONG* times, int count, double* out, int capacity,
                       int* outCount);

// The mean of the absolute differences of the values from their mean. *out is 0 after a failure:
// no array, a count below 1, or no mean.
template <class T> int CalcMeanAbsDeviation(const T* values, int count, double* out);

// The mean squared deviation of the values from their mean (the population variance); 0 for no
// values.
double CalcMeanSquaredDeviation(const double* values, int count);

// The text with everything but digits, "-" and "." removed, as a double clamped to
// [minimum, maximum]; 0 (and *out 0) for an empty text. ReadEditDouble reads an edit's text.
int ReadNumberText(const CString& text, double* out, double minimum, double maximum);
int ReadEditDouble(CWnd* edit, double* out, double minimum, double maximum);
