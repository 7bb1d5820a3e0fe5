// Prices, amounts and returns as the views, reports, quote windows and charts show them, and the
// few numeric rules those places share.
#pragma once

#include "platform/core/String.h"

// Modes 0 to 9 write a whole number and a fraction (eighths, quarters, 32nds, 64ths, 256ths),
// 10 to 18 a fixed count of decimals; mode 5 and any other value use the decimals argument.
void FormatPriceFraction(float price, int fractionMode, int decimals, CString& out);
void FormatPriceFraction(double price, int fractionMode, int decimals, CString& out);
// The printf format for a security's prices: "%0.5f", "%0.4f" or "%0.2f". Nothing with no out.
void GetPriceFormat(int securityType, const CString& symbol, CString* out, float price);
// The value rounded to decimals (0 or more), digits grouped by thousands; with trimZeros the
// trailing zeros go (the point stays). 0 gives "0".
CString FormatDoubleWithCommas(double value, int decimals, BOOL trimZeros);
CString FormatFloatWithCommas(float value, int decimals, BOOL trimZeros);
// The number kinds of the result lists: 0 plain, 1 signed, 2 percent, 3 dollar, each with the
// given decimals and trimmed on both sides; any other kind gives an empty text.
enum eNumberKind : int { kNumberPlain = 0, kNumberSigned = 1, kNumberPercent = 2, kNumberDollar = 3 };
CString FormatNumberByKind(double value, int decimals, int kind);
// Half away from zero in single precision; decimals are clamped to 0..8.
float RoundToPriceDecimals(float value, int decimals);
// The yearly return as a fraction (0.12 for 12 %); basis 1 counts 246 trading days to a year,
// any other basis 365 calendar days.
double CalcAnnualizedReturn(float startValue, float endValue, int days, int basis);
// The same rule on double values.
double CalcAnnualizedReturn(double startValue, double endValue, int days, int basis);
// x mapped linearly from [minimum, maximum] onto [low, high]; low for an empty source range.
double ScaleToRange(float x, float minimum, float maximum, int low, int high);
double InterpolateLinear(double x, double x0, double x1, double y0, double y1);
// y0 + (y1 - y0) x (x - x0) / (x1 - x0), the differences taken as 32-bit integers; y0 when x1 = x0.
double LinearInterpolate(int x, int x0, int x1, double y0, double y1);
// Each value above 0 becomes its logarithm (base 10 with base10 set), every other value 0.
BOOL LogTransformValues(float* values, int count, int base10);
BOOL LogTransformValues(double* values, int count, int base10);
// True when the printf format takes exactly one double: one f, e, g or a conversion (flags, width,
// precision and an "l" allowed, no "*"), besides any number of "%%". Formats from data or settings
// are checked with it before they meet a number.
BOOL IsSingleNumberFormat(const char* format);
// True when the printf format takes exactly one int: one d, i, u, o, x or X conversion (flags and
// width allowed; no precision, length or "*"), besides any number of "%%".
BOOL IsSingleIntegerFormat(const char* format);
// Tells the user that a view server's interface could not be obtained.
void ShowInterfaceError(const CString& interfaceName);
