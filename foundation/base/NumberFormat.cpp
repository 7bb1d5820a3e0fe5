/*
 * Turns prices and amounts into display text and holds the small rounding, return, scaling and
 * interpolation rules that go with them. The public float and double overloads mostly pass to one
 * template, so both follow the same rules in their own precision. Text is usually built in two
 * steps, first a fixed-point number or a printf pattern, then its grouping, trimming or final
 * formatting. The two format checkers at the end walk a printf string without ever running it.
 * Nothing here keeps state between calls except the constant price formats.
 */
#include "foundation/base/NumberFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "foundation/analysis/MathHelpers.h"
#include "foundation/base/StringHelpers.h"
#include "foundation/market/SymbolRules.h"
#include "platform/core/MessageBoxHook.h"

namespace {

CString FixedDecimals(double value, int decimals)
{
    CString text;
    text.Format("%0.*f", decimals, value);
    return text;
}

// One fraction mode: the denominator and how a remainder below one unit is written.
enum class Remainder { Ignore, Half, Quarters };
struct FractionMode {
    int denominator;
    Remainder remainder;
};

// Modes 3 and 8 share one rule. Mode 5 has no entry, so it ends in the caller's decimals branch
// like an unknown mode.
bool LookupFractionMode(int mode, FractionMode& out)
{
    switch (mode) {
    case 0: out = {8, Remainder::Ignore}; return true;
    case 1: out = {4, Remainder::Ignore}; return true;
    case 2: out = {32, Remainder::Ignore}; return true;
    case 3:
    case 8: out = {32, Remainder::Half}; return true;
    case 4: out = {32, Remainder::Quarters}; return true;
    case 6: out = {64, Remainder::Ignore}; return true;
    case 7: out = {64, Remainder::Half}; return true;
    case 9: out = {256, Remainder::Ignore}; return true;
    default: return false;
    }
}

// Half writes ".5" for whatever is left over, however small. Quarters goes up to the next quarter
// but stops at ".75": 0.1 gives ".25", 0.3 gives ".5" and 0.9 gives ".75".
template <class T> const char* RemainderText(Remainder kind, T remainder)
{
    if (remainder == T(0) || kind == Remainder::Ignore) return "";
    if (kind == Remainder::Half) return ".5";
    if (remainder <= T(0.25)) return ".25";
    if (remainder <= T(0.5)) return ".5";
    return ".75";
}

// Both precisions write the same texts; each computes in its own.
template <class T> void FormatFraction(T price, int fractionMode, int decimals, CString& out)
{
    // The mode carries its own precision: 12 means 3 decimals, whatever the decimals argument
    // says.
    if (fractionMode >= 10 && fractionMode <= 18) {
        out = FixedDecimals(price, fractionMode - 9);
        return;
    }
    FractionMode mode;
    if (!LookupFractionMode(fractionMode, mode)) {
        out = FixedDecimals(price, decimals >= 1 && decimals <= 18 ? decimals : 0);
        return;
    }
    const int whole = static_cast<int>(price);
    const T fraction = price - static_cast<T>(whole);
    if (fraction == T(0)) {
        out.Format("%i", whole);
        return;
    }
    // The denominators are powers of two, so this product is exact and the remainder can be
    // compared with zero. 10.515625 in mode 3 gives 16.5 units and the text "10 16.5/32"; the
    // fraction is not reduced.
    const T units = fraction * static_cast<T>(mode.denominator);
    const int numerator = static_cast<int>(units);
    const T remainder = units - static_cast<T>(numerator);
    out.Format("%i %i%s/%i", whole, numerator, RemainderText(mode.remainder, remainder), mode.denominator);
}

template <class T> CString FormatWithCommas(T value, int decimals, BOOL trimZeros)
{
    if (value == 0) return "0";
    decimals = std::max(decimals, 0);
    // The rounding a fixed-point format does, then the whole part grouped by thousands.
    CString fixed = FixedDecimals(static_cast<double>(value), decimals);
    const bool negative = fixed[0] == '-';
    // The sign must not count as a digit, or "-123456" would be grouped as "-,123,456".
    if (negative) fixed.Delete(0);
    const int point = fixed.Find('.');
    // The whole part is grouped as digits: a volume or a market value passes any integer's range.
    const CString wholeDigits = point < 0 ? fixed : fixed.Left(point);
    const int count = wholeDigits.GetLength();
    CString text = negative ? "-" : "";
    for (int i = 0; i < count; ++i) {
        // A comma goes in wherever a multiple of three digits remains: in "1234567" that is before
        // the 2 and before the 5.
        if (i > 0 && (count - i) % 3 == 0) text += ',';
        text += wholeDigits[i];
    }
    if (decimals > 0) text += fixed.Mid(point);
    // Without decimals the zeros belong to the whole part, and trimming would turn "1,200" into
    // "1,2".
    if (trimZeros && decimals != 0) text.TrimRight('0');
    return text;
}

} // namespace

void FormatPriceFraction(float price, int fractionMode, int decimals, CString& out)
{
    FormatFraction(price, fractionMode, decimals, out);
}

void FormatPriceFraction(double price, int fractionMode, int decimals, CString& out)
{
    FormatFraction(price, fractionMode, decimals, out);
}

void GetPriceFormat(int securityType, const CString& symbol, CString* out, float price)
{
    static const CString formats[3] = {FormatWindows("%%0.%if", 5), FormatWindows("%%0.%if", 4),
                                       FormatWindows("%%0.%if", 2)};
    if (!out) return;
    // The order decides: type 4 gets five decimals even below 1, and only what passes all the
    // tests of the second branch gets two.
    if (securityType == 4)
        *out = formats[0];
    else if (price < 1.0f || securityType == 3 || IsOtcSymbol(symbol) || symbol.GetLength() > 4)
        *out = formats[1];
    else
        *out = formats[2];
}

CString FormatDoubleWithCommas(double value, int decimals, BOOL trimZeros)
{
    return FormatWithCommas(value, decimals, trimZeros);
}

CString FormatFloatWithCommas(float value, int decimals, BOOL trimZeros)
{
    return FormatWithCommas(value, decimals, trimZeros);
}

CString FormatNumberByKind(double value, int decimals, int kind)
{
    static constexpr const char* kPatterns[] = {"%%11.%if", "%%+11.%if", "%%11.%if%%%%", "$%%-11.%if"};
    // Has to come before kind is used as an index into the patterns.
    if (kind < kNumberPlain || kind > kNumberDollar) return CString();
    // A width or precision beyond this is no number a list shows.
    decimals = std::clamp(decimals, 0, 12);
    CString pattern;
    // The first pass fills in only the precision, which is why percent signs are doubled or
    // quadrupled: kind 2 with 2 decimals becomes "%11.2f%%", and 12.5 then gives "12.50%" once
    // trimmed. The dollar pattern aligns left so that no blanks fall between the sign and the
    // number.
    pattern.Format(kPatterns[kind], decimals);
    CString text;
    text.Format(pattern, value);
    text.Trim();
    return text;
}

float RoundToPriceDecimals(float value, int decimals)
{
    if (value == 0.0f) return 0.0f;
    const bool negative = value < 0.0f;
    const float magnitude = std::fabs(value);
    // Beyond a 32-bit whole part there are no decimals left to round.
    if (!(magnitude < 2147483648.0f)) return value;
    decimals = std::clamp(decimals, 0, 8);
    const float whole = static_cast<float>(static_cast<int32_t>(magnitude));
    const float fraction = magnitude - whole;
    const double scale = std::pow(10.0, decimals);
    // Adds half a unit of the last kept decimal, and the cast below then cuts off the rest. 2.75
    // with 1 decimal gives 0.8, 8 units and 2.8; 2.5 with 0 decimals gives one full unit, which
    // carries into the whole part as 3.
    const float shifted = static_cast<float>(fraction + 5.0 / (scale * 10.0));
    const float scaled = shifted * static_cast<float>(scale);
    const auto units = static_cast<int64_t>(scaled);
    const float rounded = static_cast<float>(whole + static_cast<double>(units) / scale);
    return negative ? -rounded : rounded;
}

// From 100 to 121 in 730 calendar days is a ratio of 1.21 over 2 years, so the result is 0.1. A
// negative day count is taken as positive, and 0 days count as one year.
double CalcAnnualizedReturn(double startValue, double endValue, int days, int basis)
{
    if (startValue == 0.0 || endValue == startValue) return 0.0;
    const double ratio = endValue / startValue;
    double years = days / (basis == 1 ? 246.0 : 365.0);
    if (years < 0) years = -years;
    if (years == 0) years = 1;
    const double power = 1.0 / years;
    // A negative base with a fractional exponent has no real power, so the root is taken of the
    // positive ratio and the sign put back: 100 to -121 over 2 years gives -1.1 - 1 = -2.1.
    if (ratio < 0) return -std::pow(-ratio, power) - 1.0;
    return std::pow(ratio, power) - 1.0;
}

double CalcAnnualizedReturn(float startValue, float endValue, int days, int basis)
{
    // Equality is decided in single precision, as the values were given.
    if (startValue == 0.0f || endValue == startValue) return 0.0;
    return CalcAnnualizedReturn(static_cast<double>(startValue), static_cast<double>(endValue), days, basis);
}

// Does not clamp: an x outside the source range lands outside the target range in proportion. 5
// from [0, 10] onto [100, 200] gives 150.
double ScaleToRange(float x, float minimum, float maximum, int low, int high)
{
    const double width = static_cast<double>(maximum) - static_cast<double>(minimum);
    if (width == 0) return low;
    return (static_cast<double>(x) - minimum) / width * (high - low) + low;
}

// Values of x beyond x0 or x1 are extrapolated along the same line.
double InterpolateLinear(double x, double x0, double x1, double y0, double y1)
{
    if (x1 - x0 == 0) return y0;
    return y0 + (y1 - y0) * ((x - x0) / (x1 - x0));
}

double LinearInterpolate(int x, int x0, int x1, double y0, double y1)
{
    if (x1 == x0) return y0;
    // Subtracting as unsigned makes a large difference wrap instead of overflowing a signed int.
    // The span cannot become 0 here, because 32-bit differences vanish only for equal inputs.
    const int32_t dx = static_cast<int32_t>(static_cast<uint32_t>(x) - static_cast<uint32_t>(x0));
    const int32_t span = static_cast<int32_t>(static_cast<uint32_t>(x1) - static_cast<uint32_t>(x0));
    return y0 + (y1 - y0) * static_cast<double>(dx) / static_cast<double>(span);
}

namespace {

template <class T> BOOL LogTransformAll(T* values, int count, int base10)
{
    // A null array or a count below 1 is turned away before SafeLogValues is called.
    if (!values || count < 1) return FALSE;
    SafeLogValues(values, count, base10 ? TRUE : FALSE);
    return TRUE;
}

} // namespace

BOOL LogTransformValues(float* values, int count, int base10)
{
    return LogTransformAll(values, count, base10);
}

BOOL LogTransformValues(double* values, int count, int base10)
{
    return LogTransformAll(values, count, base10);
}

void ShowInterfaceError(const CString& interfaceName)
{
    CString text = "Error Acquiring Interface Ptr";
    if (!interfaceName.IsEmpty()) text.Format("Error Acquiring %s Interface Ptr", interfaceName.GetString());
    AfxMessageBox(text, MB_OK);
}

// Steps through flags, width, precision and one "l" in printf order, then demands a floating-point
// conversion. "%.2f%%" passes; "%s", "%ld" and "%f %f" fail, as does plain text, which has no
// conversion at all.
BOOL IsSingleNumberFormat(const char* format)
{
    if (!format) return FALSE;
    int conversions = 0;
    for (const char* p = format; *p; ++p) {
        if (*p != '%') continue;
        ++p;
        // p stays on the second percent sign, and the loop's own step moves past it.
        if (*p == '%') continue;
        // strchr also finds the terminating zero of its set, so without the *p test the scan would
        // run past the end of the format.
        while (*p && std::strchr("-+ #0", *p))
            ++p;
        while (*p >= '0' && *p <= '9')
            ++p;
        if (*p == '.') {
            ++p;
            while (*p >= '0' && *p <= '9')
                ++p;
        }
        if (*p == 'l') ++p;
        if (!*p || !std::strchr("fFeEgGaA", *p)) return FALSE;
        ++conversions;
    }
    return conversions == 1;
}

BOOL IsSingleIntegerFormat(const char* format)
{
    if (!format) return FALSE;
    int conversions = 0;
    for (const char* p = format; *p; ++p) {
        if (*p != '%') continue;
        ++p;
        if (*p == '%') continue;
        while (*p && std::strchr("-+ #0", *p))
            ++p;
        while (*p >= '0' && *p <= '9')
            ++p;
        // A precision, a length letter or "*" was not skipped above, so it arrives here as the
        // conversion letter and is refused: "%05d" passes, "%.3d" and "%ld" do not.
        if (!*p || !std::strchr("diuoxX", *p)) return FALSE;
        ++conversions;
    }
    return conversions == 1;
}
