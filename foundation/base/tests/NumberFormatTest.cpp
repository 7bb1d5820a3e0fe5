/*
 * Pins down the helpers that turn prices and other numbers into text, and those that round, scale
 * and transform them. Most tests walk a table whose rows hold the arguments of a call and its
 * expected result, and the failure message names the row. Price fractions come in a float and a
 * double form that must agree. Two checkers decide whether a printf-style format takes exactly one
 * number. Many rows sit on edges: empty ranges, null pointers, halves, negative counts and
 * non-positive input.
 */
#include "foundation/base/NumberFormat.h"

#include <gtest/gtest.h>

#include "platform/core/MessageBoxHook.h"

#include <cmath>
#include <limits>

TEST(NumberFormatTest, PriceFractions)
{
    struct Case {
        float price;
        int mode;
        // Matters to mode 5 and to codes such as 19 and -1. Modes 10, 12 and 18 bring their own 1,
        // 3 and 9 decimals. In mode 5 a count of 19 prints no decimals, just like 0.
        int decimals;
        const char* text;
    };
    // The mode picks the unit: 0 eighths, 1 quarters, 2 thirty-seconds, 6 sixty-fourths, 9
    // two-hundred-fifty-sixths. In mode 0, 12.4 leaves 0.4 * 8 = 3.2 and prints 3/8. Mode 3 turns
    // a remainder into a half: 12.1 leaves 3.2 thirty-seconds and prints 3.5, but 12.125 leaves
    // exactly 4 and prints no half.
    const Case cases[] = {
        {12.0f, 0, 2, "12"}, // no fraction: the whole part alone
        {12.4f, 0, 2, "12 3/8"},
        {12.5f, 1, 2, "12 2/4"}, // fractions are not reduced
        {12.25f, 2, 2, "12 8/32"},
        {12.1f, 3, 2, "12 3.5/32"},
        {12.125f, 3, 2, "12 4/32"},
        {12.1f, 8, 2, "12 3.5/32"},
        {12.1f, 4, 2, "12 3.25/32"},      // 3.2 32nds: remainder 0.2
        {12.10625f, 4, 2, "12 3.5/32"},   // remainder 0.4
        {12.115625f, 4, 2, "12 3.75/32"}, // remainder 0.7
        {12.125f, 4, 2, "12 4/32"},
        {12.5f, 6, 2, "12 32/64"},
        {12.5078125f, 7, 2, "12 32.5/64"},
        {12.5f, 7, 2, "12 32/64"},
        {12.5f, 9, 2, "12 128/256"},
        {-1.5f, 0, 2, "-1 -4/8"}, // split toward zero
        {0.5f, 0, 2, "0 4/8"},
        {12.3456f, 10, 2, "12.3"},
        {12.3456f, 12, 0, "12.346"},
        {1.5f, 18, 0, "1.500000000"},
        {12.3456f, 5, 3, "12.346"},
        {12.3456f, 5, 0, "12"},
        {12.3456f, 5, 19, "12"},
        {12.3456f, 5, 1, "12.3"},
        {12.3456f, 19, 2, "12.35"},
        {12.3456f, -1, 4, "12.3456"},
    };
    for (const Case& c : cases) {
        // Text is already in place, so a call that appended to it or left it alone would fail.
        CString out = "unchanged";
        FormatPriceFraction(c.price, c.mode, c.decimals, out);
        EXPECT_EQ(out, c.text) << c.price << " mode " << c.mode;
    }
}

TEST(NumberFormatTest, PriceFormats)
{
    struct Case {
        int type;
        const char* symbol;
        float price;
        const char* format;
    };
    // For type 0 both symbol and price count: ABCD at 20 gets two decimals, but ABCDE at the same
    // price gets four, and so does ABC at 0.75. Type 4 gives five at 150 and at 0.5.
    const Case cases[] = {
        {0, "ABC", 0.75f, "%0.4f"},      {0, "ABCDE", 20.0f, "%0.4f"}, {0, "ABCD", 20.0f, "%0.2f"},
        {4, "EUR/USD", 150.0f, "%0.5f"}, {4, "X", 0.5f, "%0.5f"},      {3, "ES", 2000.0f, "%0.4f"},
        {0, "A.OB", 20.0f, "%0.4f"},     {2, "SPX", 1.0f, "%0.2f"},
    };
    for (const Case& c : cases) {
        CString out;
        GetPriceFormat(c.type, c.symbol, &out, c.price);
        EXPECT_EQ(out, c.format) << c.symbol;
    }
    GetPriceFormat(0, "ABC", nullptr, 1.0f);
}

TEST(NumberFormatTest, Commas)
{
    struct Case {
        double value;
        int decimals;
        BOOL trim;
        const char* text;
    };
    // Digits are grouped after rounding, so 999.999 becomes 1,000.00. Trimming drops trailing
    // zeros but leaves the point, as in "12.", except that zero gives a bare "0"; with no decimals
    // the zeros of 100 must survive. Negative decimals act as 0, and the tie 2.5 then gives 2.
    // Three billion shows that the whole part may exceed 32 bits.
    const Case cases[] = {
        {1234567.891, 2, FALSE, "1,234,567.89"},
        {0.0, 3, TRUE, "0"},
        {1.999, 2, FALSE, "2.00"},
        {-0.25, 2, FALSE, "-0.25"},
        {12.0, 2, TRUE, "12."},
        {12.5, 2, TRUE, "12.5"},
        {1000.0, 0, FALSE, "1,000"},
        {-1234.5, 1, FALSE, "-1,234.5"},
        {999.999, 2, FALSE, "1,000.00"},
        {100.0, 0, TRUE, "100"},
        {-5.0, 0, TRUE, "-5"},
        {2.5, -2, FALSE, "2"},
        {3000000000.0, 0, FALSE, "3,000,000,000"},
        {-12345678901.26, 1, FALSE, "-12,345,678,901.3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatDoubleWithCommas(c.value, c.decimals, c.trim), c.text) << c.value;
    EXPECT_EQ(FormatFloatWithCommas(1234.5f, 1, FALSE), "1,234.5");
    EXPECT_EQ(FormatFloatWithCommas(-0.25f, 2, FALSE), "-0.25");
    EXPECT_EQ(FormatFloatWithCommas(-1000000.0f, 2, TRUE), "-1,000,000.");
}

TEST(NumberFormatTest, FloatRounding)
{
    struct Case {
        float value;
        int decimals;
        float rounded;
    };
    // Halves move away from zero here, 2.5 to 3 and -2.5 to -3, unlike the comma formatter, which
    // prints 2.5 as 2.
    const Case cases[] = {
        {2.345f, 2, 2.35f}, {-2.345f, 2, -2.35f}, {0.0f, 2, 0.0f},  {2.5f, -3, 3.0f},
        {2.4f, 0, 2.0f},    {-2.5f, 0, -3.0f},    {1.23f, 1, 1.2f}, {7.0f, 4, 7.0f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RoundToPriceDecimals(c.value, c.decimals), c.rounded) << c.value << " to " << c.decimals;
    // Decimals beyond 8 act as 8.
    EXPECT_EQ(RoundToPriceDecimals(1.23456789f, 12), RoundToPriceDecimals(1.23456789f, 8));
}

TEST(NumberFormatTest, AnnualizedReturn)
{
    struct Case {
        float start;
        float end;
        int days;
        int basis;
        double expected;
    };
    // The result is (end / start)^(year / days) - 1, with a year of 365 days for basis 0. Doubling
    // over 730 days gives 2^0.5 - 1, and 492 / 246 is again two years. A zero start would divide
    // by zero and gives 0 instead; a negative span counts as one year.
    const Case cases[] = {
        {100, 50, 365, 0, -0.5},
        {0, 50, 365, 0, 0.0},
        {100, 100, 365, 0, 0.0},
        {100, 200, 730, 0, std::sqrt(2.0) - 1.0},
        {100, 200, 492, 1, std::sqrt(2.0) - 1.0}, // 246 trading days a year
        {100, 200, 0, 0, 1.0},                    // no days count as one year
        {100, 200, -365, 0, 1.0},
        {-100, 50, 365, 0, -1.5},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(CalcAnnualizedReturn(c.start, c.end, c.days, c.basis), c.expected, 1e-12)
            << c.start << "->" << c.end << " over " << c.days;
}

TEST(NumberFormatTest, ScalingAndInterpolation)
{
    // An empty source range would divide by zero, so both helpers return the first target value.
    // The target may run downwards, as from 200 to 0.
    EXPECT_DOUBLE_EQ(ScaleToRange(5, 0, 10, 0, 200), 100.0);
    EXPECT_DOUBLE_EQ(ScaleToRange(5, 3, 3, 7, 9), 7.0);
    EXPECT_DOUBLE_EQ(ScaleToRange(15, 0, 10, 0, 200), 300.0); // not clamped
    EXPECT_DOUBLE_EQ(ScaleToRange(0, 0, 10, 200, 0), 200.0);
    EXPECT_DOUBLE_EQ(InterpolateLinear(0.5, 0, 1, 10, 20), 15.0);
    EXPECT_DOUBLE_EQ(InterpolateLinear(3, 2, 2, 7, 9), 7.0);
    EXPECT_DOUBLE_EQ(InterpolateLinear(-1, 0, 2, 0, 10), -5.0);
}

TEST(NumberFormatTest, LogTransform)
{
    float values[] = {100.0f, 0.0f, -5.0f, std::numeric_limits<float>::quiet_NaN(), 1000.0f};
    // Works in place; the last argument picks base 10 (1) or the natural logarithm (0). Zero,
    // negative and NaN inputs become 0, which is also the logarithm of 1, so the result cannot
    // tell them apart.
    ASSERT_EQ(LogTransformValues(values, 5, 1), TRUE);
    EXPECT_FLOAT_EQ(values[0], 2.0f);
    EXPECT_EQ(values[1], 0.0f);
    EXPECT_EQ(values[2], 0.0f);
    EXPECT_EQ(values[3], 0.0f);
    EXPECT_FLOAT_EQ(values[4], 3.0f);
    float natural[] = {static_cast<float>(std::exp(2.0))};
    ASSERT_EQ(LogTransformValues(natural, 1, 0), TRUE);
    EXPECT_FLOAT_EQ(natural[0], 2.0f);
    EXPECT_EQ(LogTransformValues(static_cast<float*>(nullptr), 1, 0), FALSE);
    EXPECT_EQ(LogTransformValues(natural, 0, 0), FALSE);
    // The double form keeps the full precision of the chart's double lines.
    double wide[] = {1e-3, 0.0, 12345.678};
    ASSERT_EQ(LogTransformValues(wide, 3, 1), TRUE);
    EXPECT_DOUBLE_EQ(wide[0], -3.0);
    EXPECT_EQ(wide[1], 0.0);
    // Compared exactly: a detour through float would lose digits and fail here.
    EXPECT_EQ(wide[2], std::log10(12345.678));
    EXPECT_EQ(LogTransformValues(static_cast<double*>(nullptr), 1, 1), FALSE);
    double signs[] = {1000.0, -1.0, 0.0};
    ASSERT_EQ(LogTransformValues(signs, 3, 1), TRUE);
    EXPECT_DOUBLE_EQ(signs[0], 3.0);
    EXPECT_EQ(signs[1], 0.0);
    EXPECT_EQ(signs[2], 0.0);
}

TEST(NumberFormatTest, InterfaceErrorMessages)
{
    ScopedMessageBoxRecorder boxes;
    ShowInterfaceError("ISynaptor");
    ShowInterfaceError("");
    const auto calls = boxes.Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].text, "Error Acquiring ISynaptor Interface Ptr");
    EXPECT_EQ(calls[1].text, "Error Acquiring Interface Ptr");
    // The mask keeps only the button bits, so the test does not depend on the icon.
    EXPECT_EQ(calls[0].type & MB_TYPEMASK, MB_OK);
}

TEST(NumberFormatTest, DoublePriceFractionsMatchTheFloatTexts)
{
    struct Case {
        double price;
        int mode;
        int decimals;
        const char* text;
    };
    // The fraction rows use sums of powers of two, which float holds exactly, so both forms start
    // from the same price. For example, 0.0234375 * 32 = 0.75.
    const Case cases[] = {
        {12.5, 0, 2, "12 4/8"},
        {12.0, 0, 2, "12"},
        {101.515625, 3, 2, "101 16.5/32"},
        {101.515625, 2, 2, "101 16/32"},
        {-2.25, 1, 2, "-2 -1/4"},
        {12.0078125, 4, 2, "12 0.25/32"},
        {12.015625, 4, 2, "12 0.5/32"},
        {12.0234375, 4, 2, "12 0.75/32"},
        {12.3456, 5, 3, "12.346"},
        {12.3456, 5, 0, "12"},
        {12.3456, 13, 0, "12.3456"},
    };
    for (const Case& c : cases) {
        CString text, fromFloat;
        FormatPriceFraction(c.price, c.mode, c.decimals, text);
        EXPECT_EQ(text, c.text) << c.price << " mode " << c.mode;
        FormatPriceFraction(static_cast<float>(c.price), c.mode, c.decimals, fromFloat);
        EXPECT_EQ(fromFloat, text) << c.price << " mode " << c.mode;
    }
}

TEST(NumberFormatTest, LinearInterpolateTakesIntegerDifferences)
{
    // 10 + 3 / 4 * 10 = 17.5; dividing the differences as integers would give 10.
    EXPECT_DOUBLE_EQ(LinearInterpolate(3, 0, 4, 10.0, 20.0), 17.5);
    EXPECT_DOUBLE_EQ(LinearInterpolate(7, 5, 5, 2.5, 9.0), 2.5);    // empty range: y0 whatever x is
    EXPECT_DOUBLE_EQ(LinearInterpolate(8, 0, 4, 10.0, 20.0), 30.0); // extrapolates
    EXPECT_DOUBLE_EQ(LinearInterpolate(-2, 0, 4, 10.0, 20.0), 5.0);
}

TEST(IsSingleNumberFormat, TakesOnlyFormatsOfExactlyOneFloatingNumber)
{
    struct Case {
        const char* format;
        bool single;
    };
    // A doubled percent sign is literal and takes no argument. A star is refused because it would
    // read an extra int, and so is a conversion left unfinished at the end, as in "100%" and "%5".
    const Case cases[] = {
        {"%0.0f%%", true}, {"%+08.3lf", true}, {"%% %e %%", true}, {"%g", true},    {"%-10.2G pts", true},
        {"", false},       {"75", false},      {"%d", false},      {"%s", false},   {"%f %f", false},
        {"%*.2f", false},  {"%.*f", false},    {"%n", false},      {"100%", false}, {"%5", false},
        {"%%", false},     {nullptr, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsSingleNumberFormat(c.format) != FALSE, c.single) << (c.format ? c.format : "null");
}

TEST(IsSingleIntegerFormat, TakesOnlyFormatsOfExactlyOneInt)
{
    struct Case {
        const char* format;
        bool single;
    };
    // Flags and a width are allowed. "%ld" is refused because it reads a long, and "%.3d" although
    // printf would read just one int for it.
    const Case cases[] = {
        {"%d%%", true},       {"Step %-5i of 9", true},
        {"%% %08x %%", true}, {"%u", true},
        {"%+d", true},        {"", false},
        {"75", false},        {"%f", false},
        {"%s%s", false},      {"%d %d", false},
        {"%*d", false},       {"%ld", false},
        {"%.3d", false},      {"%n", false},
        {"100%", false},      {"%%", false},
        {"%5", false},        {nullptr, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsSingleIntegerFormat(c.format) != FALSE, c.single) << (c.format ? c.format : "null");
}

TEST(NumberFormatTest, PriceFractionEdgeCodesAndTruncation)
{
    struct Case {
        double price;
        int mode;
        int decimals;
        const char* text;
    };
    // 0.37 * 8 = 2.96 still prints 2. For -0.25 the whole part is 0, so only the numerator carries
    // the sign.
    const Case cases[] = {
        {10.37, 0, 2, "10 2/8"}, // numerators are truncated, never rounded
        {-1.25, 0, 2, "-1 -2/8"},       {-0.25, 0, 2, "0 -2/8"},   {101.5234375, 4, 2, "101 16.75/32"},
        {101.53125, 4, 2, "101 17/32"}, {12.3456, 19, 2, "12.35"}, {12.3456, -1, 2, "12.35"},
        {12.3456, 5, 25, "12"},         {12.0, 2, 2, "12"},        {0.5, 1, 2, "0 2/4"},
    };
    for (const Case& c : cases) {
        CString text;
        FormatPriceFraction(c.price, c.mode, c.decimals, text);
        EXPECT_EQ(text, c.text) << c.price << " mode " << c.mode;
    }
    // Code 8 is a second name of code 3, in both forms.
    for (double price : {12.1, 12.125, -3.3, 0.015625, 99.99}) {
        CString three, eight;
        FormatPriceFraction(price, 3, 2, three);
        FormatPriceFraction(price, 8, 2, eight);
        EXPECT_EQ(eight, three) << price;
        FormatPriceFraction(static_cast<float>(price), 3, 2, three);
        FormatPriceFraction(static_cast<float>(price), 8, 2, eight);
        EXPECT_EQ(eight, three) << price;
    }
    // The float form prints the float widened to double.
    CString widened;
    // Nine decimals make the widening visible: the float nearest 10.1 is about 10.10000038, while
    // the double would print 10.100000000.
    FormatPriceFraction(10.1f, 18, 0, widened);
    EXPECT_EQ(widened, "10.100000381");
}

TEST(NumberFormatTest, NumbersByKind)
{
    struct Case {
        double value;
        int decimals;
        int kind;
        const char* text;
    };
    // Percent only appends the sign and does not multiply by 100. The dollar sign goes before the
    // minus, zero counts as positive, and an unknown kind gives empty text.
    const Case cases[] = {
        {12.3456, 2, kNumberPlain, "12.35"},   {-0.5, 3, kNumberPlain, "-0.500"},
        {1.25, 2, kNumberSigned, "+1.25"},     {-1.25, 2, kNumberSigned, "-1.25"},
        {0.0, 1, kNumberSigned, "+0.0"},       {3.14159, 3, kNumberPercent, "3.142%"},
        {12.5, 2, kNumberDollar, "$12.50"},    {-7.0, 0, kNumberDollar, "$-7"},
        {1.0, 2, 4, ""},                       {1.0, 2, -1, ""},
        {123456789.0, 0, kNumberPlain, "123456789"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatNumberByKind(c.value, c.decimals, c.kind), c.text) << c.value << " kind " << c.kind;
}
