// The indicator routines' outputs over the S&P 500 history and a long synthetic walk, pinned bit
// for bit: networks and trade systems were trained on these exact values, so a faster form of a
// routine must give every bit of every output again. Each pin is a hash of the return value and
// the output bytes; a changed routine names itself and shows its new hash.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "PriceSeries.h"
#include "SyntheticBars.h"
#include "foundation/MovingAverages.h"
#include "foundation/Volatility.h"
#include "platform/core/tests/SharedTestData.h"

namespace {

// One price history as separate columns, the layout the routines take. Index i is the same bar in
// each column, and n is an int because the routines count in int.
template <class T> struct TBars {
    std::vector<T> high, low, close, volume;
    int n = 0;
};

// Converts the double columns to T, which rounds each value when T is float. The bar count comes
// from close alone, so the four inputs must have equal length.
template <class T> TBars<T> ToBars(const std::vector<double>& high, const std::vector<double>& low,
                                   const std::vector<double>& close, const std::vector<double>& volume)
{
    TBars<T> b{std::vector<T>(high.begin(), high.end()), std::vector<T>(low.begin(), low.end()),
               std::vector<T>(close.begin(), close.end()), std::vector<T>(volume.begin(), volume.end()),
               static_cast<int>(close.size())};
    return b;
}

// Enough bars for running sums to build up rounding differences; the flat bar count at the end of
// the file is derived from it too.
constexpr int kSyntheticBars = 200000;

template <class T> const TBars<T>& SP500()
{
    // A function-local static is built on the first call and kept, once for each T, so the file is
    // loaded at most twice however many routines run over it.
    static const TBars<T> bars = [] {
        const TestPriceSeries s = LoadSP500();
        return ToBars<T>(s.high, s.low, s.close, s.volume);
    }();
    return bars;
}

template <class T> const TBars<T>& Synthetic()
{
    // Cached in the same way, because generating the bars again for each routine would only repeat
    // the work.
    static const TBars<T> bars = [] {
        const TSyntheticBars s = MakeSyntheticBars(kSyntheticBars);
        return ToBars<T>(s.high, s.low, s.close, s.volume);
    }();
    return bars;
}

// FNV-1a over the bytes.
struct THash {
    // The state carries over from one Add to the next, so hashing two arrays in turn equals
    // hashing their bytes joined together, and their order matters.
    uint64_t h = 0xCBF29CE484222325u;
    // Works on the stored bytes, not on values: 0.0 and -0.0 compare equal but hash differently,
    // which is what a bit for bit pin needs. The product wraps modulo 2^64 by the rules for
    // unsigned arithmetic.
    void Add(const void* p, size_t bytes)
    {
        const unsigned char* c = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < bytes; ++i)
            h = (h ^ c[i]) * 0x100000001B3u;
    }
    // The length is not hashed, so an empty vector leaves the state as it was.
    template <class T> void Add(const std::vector<T>& v) { Add(v.data(), v.size() * sizeof(T)); }
};

// One routine call: fills the outputs (sized by the call) and hashes them with its result.
template <class T> using TCall = std::function<uint64_t(const TBars<T>&)>;

// Runs a routine with a single output array. history is the number of leading bars that get no
// output and must not exceed b.n: with 200000 bars and a history of 49, the routine is asked for
// 199951 values.
template <class T> uint64_t One(const TBars<T>& b, int history, const std::function<BOOL(const TBars<T>&, T*, int)>& fn)
{
    const int nOut = b.n - history;
    // The fill makes an element the routine fails to write show up as a fixed value, so the hash
    // stays repeatable and still differs from that of a full output.
    std::vector<T> out(static_cast<size_t>(nOut), T(-7));
    const BOOL ok = fn(b, out.data(), nOut);
    // An ASSERT cannot be used here because it returns without a value. The hash is therefore
    // still computed after a refusal, and appears in the printed table.
    EXPECT_TRUE(ok);
    THash hash;
    // Hashes the exact BOOL, so a routine that starts to return another nonzero value for success
    // changes its pin as well.
    hash.Add(&ok, sizeof ok);
    hash.Add(out);
    return hash.h;
}

// Pairs a routine call with the name that finds its pin. Names must be unique, since the lookup
// stops at the first match.
template <class T> struct TPinnedCall {
    const char* name;
    std::function<uint64_t(const TBars<T>&)> run;
};

// Builds the list of calls for one element type. Both types get the same rows in the same order,
// which lets the test pair them by index.
template <class T> std::vector<TPinnedCall<T>> Calls()
{
    using B = TBars<T>;
    // Wraps a one-output routine in the common form. The inner lambda captures history and fn by
    // value because it is called long after this function has returned.
    auto single = [](int history, std::function<BOOL(const B&, T*, int)> fn) {
        return [history, fn](const B& b) { return One<T>(b, history, fn); };
    };
    // The first number of a row is the history passed to One. Rows marked late skip far more bars
    // than their period, 333 for an EMA of 12, so they pin how a routine treats the bars ahead of
    // its first output.
    return {
        {"SMA 50", single(49, [](const B& b, T* o, int m) { return CalcSimpleMovingAvg(b.close.data(), b.n, o, m, 50); })},
        {"SMA 1", single(0, [](const B& b, T* o, int m) { return CalcSimpleMovingAvg(b.close.data(), b.n, o, m, 1); })},
        {"SMA 600 clamped", single(700, [](const B& b, T* o, int m) { return CalcSimpleMovingAvg(b.close.data(), b.n, o, m, 600); })},
        {"EMA 50", single(50, [](const B& b, T* o, int m) { return CalcExpMovingAvg(b.close.data(), b.n, o, m, 50); })},
        {"EMA 12 late window", single(333, [](const B& b, T* o, int m) { return CalcExpMovingAvg(b.close.data(), b.n, o, m, 12); })},
        {"RSI 14", single(15, [](const B& b, T* o, int m) { return CalcRSI(b.close.data(), b.n, o, m, 14); })},
        {"RSI 1", single(2, [](const B& b, T* o, int m) { return CalcRSI(b.close.data(), b.n, o, m, 1); })},
        {"RSI 9 late window", single(101, [](const B& b, T* o, int m) { return CalcRSI(b.close.data(), b.n, o, m, 9); })},
        {"MACD line", single(26, [](const B& b, T* o, int m) { return CalcMACDLine(b.close.data(), b.n, o, m, 12, 26); })},
        {"MACD histogram", single(35, [](const B& b, T* o, int m) { return CalcMACDHistogram(b.close.data(), b.n, o, m, 12, 26, 9); })},
        {"MACD histogram 26 12 9", single(35, [](const B& b, T* o, int m) { return CalcMACDHistogram(b.close.data(), b.n, o, m, 26, 12, 9); })},
        {"MACD histogram 5 35 5 late", single(250, [](const B& b, T* o, int m) { return CalcMACDHistogram(b.close.data(), b.n, o, m, 5, 35, 5); })},
        {"stochastic %K 14", single(14, [](const B& b, T* o, int m) { return CalcStochasticK(b.close.data(), b.low.data(), b.high.data(), b.n, o, m, 14); })},
        {"stochastic %K 1", single(1, [](const B& b, T* o, int m) { return CalcStochasticK(b.close.data(), b.low.data(), b.high.data(), b.n, o, m, 1); })},
        {"stochastic %D 14 3", single(17, [](const B& b, T* o, int m) { return CalcStochasticD(b.close.data(), b.low.data(), b.high.data(), b.n, o, m, 14, 3); })},
        {"stochastic oscillator 14 3", single(17, [](const B& b, T* o, int m) { return CalcStochasticOsc(b.close.data(), b.low.data(), b.high.data(), b.n, o, m, 14, 3); })},
        {"stochastic oscillator 5 1 late", single(77, [](const B& b, T* o, int m) { return CalcStochasticOsc(b.close.data(), b.low.data(), b.high.data(), b.n, o, m, 5, 1); })},
        {"directional movement 14", [](const B& b) {
             // This call has four outputs, so it does without One. The three extra vectors are
             // copies of out, which gives them its length, and they may copy it because
             // declarators are initialized from left to right.
             const int m = b.n - 16;
             std::vector<T> out(static_cast<size_t>(m)), dx(out), plus(out), minus(out);
             const BOOL ok = CalcDirectionalMovement(b.close.data(), b.low.data(), b.high.data(), b.n, out.data(), m, 14,
                                                     dx.data(), plus.data(), minus.data());
             EXPECT_TRUE(ok);
             THash h;
             h.Add(&ok, sizeof ok);
             // The order of these Adds is part of the pin: swapping two of them changes the hash
             // even when each output is the same.
             h.Add(out);
             h.Add(dx);
             h.Add(plus);
             h.Add(minus);
             return h.h;
         }},
        {"moving deviation 20", single(20, [](const B& b, T* o, int m) { return CalcMovingStdDev(b.close.data(), b.n, o, m, 20); })},
        {"moving deviation 2", single(2, [](const B& b, T* o, int m) { return CalcMovingStdDev(b.close.data(), b.n, o, m, 2); })},
        {"moving deviation 1", single(1, [](const B& b, T* o, int m) { return CalcMovingStdDev(b.close.data(), b.n, o, m, 1); })},
        {"Bollinger bands 20 2", [](const B& b) {
             // Skips twice the period of 20. Both bands are hashed, so an error in only one of
             // them is still seen.
             const int m = b.n - 40;
             std::vector<T> upper(static_cast<size_t>(m)), lower(upper);
             const BOOL ok = CalcBollingerBands(b.close.data(), b.n, upper.data(), lower.data(), m, 20, 2.0);
             EXPECT_TRUE(ok);
             THash h;
             h.Add(&ok, sizeof ok);
             h.Add(upper);
             h.Add(lower);
             return h.h;
         }},
        {"Bollinger bands 2 1.5 late", [](const B& b) {
             // The shortest period used for the bands here, with 90 bars skipped, so nearly all
             // the history lies before the first window.
             const int m = b.n - 90;
             std::vector<T> upper(static_cast<size_t>(m)), lower(upper);
             const BOOL ok = CalcBollingerBands(b.close.data(), b.n, upper.data(), lower.data(), m, 2, 1.5);
             EXPECT_TRUE(ok);
             THash h;
             h.Add(&ok, sizeof ok);
             h.Add(upper);
             h.Add(lower);
             return h.h;
         }},
        {"percent of range 20", single(40, [](const B& b, T* o, int m) { return CalcPercentOfRange(b.close.data(), b.n, o, m, 20, 2.0); })},
        {"average true range 14", single(15, [](const B& b, T* o, int m) { return CalcAvgTrueRange(b.close.data(), b.low.data(), b.high.data(), b.n, o, m, 14); })},
        {"average true range 1", single(2, [](const B& b, T* o, int m) { return CalcAvgTrueRange(b.close.data(), b.low.data(), b.high.data(), b.n, o, m, 1); })},
        {"money flow index 20", single(20, [](const B& b, T* o, int m) { return CalcMoneyFlowIndex(b.high.data(), b.low.data(), b.close.data(), b.volume.data(), b.n, o, m, 20, FALSE); })},
        {"money flow ratio 14 late", single(140, [](const B& b, T* o, int m) { return CalcMoneyFlowIndex(b.high.data(), b.low.data(), b.close.data(), b.volume.data(), b.n, o, m, 14, TRUE); })},
        {"mass index 25 9", single(43, [](const B& b, T* o, int m) { return CalcMassIndex(b.low.data(), b.high.data(), b.n, o, m, 25, 9); })},
        {"Chaikin volatility 10 10", single(20, [](const B& b, T* o, int m) { return CalcChaikinVolatility(b.low.data(), b.high.data(), b.n, o, m, 10, 10); })},
        {"detrended price 20", single(30, [](const B& b, T* o, int m) { return CalcDetrendedPriceOsc(b.close.data(), b.n, o, m, 20); })},
        {"triangular average 20", single(22, [](const B& b, T* o, int m) { return CalcTriangularMovingAvg(b.close.data(), b.n, o, m, 20); })},
        {"average difference EMA 5 SMA 20", single(20, [](const B& b, T* o, int m) { return CalcMovingAvgDifference(b.close.data(), b.n, o, m, kMovingAvgExponential, 5, kMovingAvgSimple, 20); })},
    };
}

// One row of expected hashes. The fields stand in the order in which the test computes and prints
// them, so a printed row can serve as an initializer.
struct TPin {
    const char* name;
    uint64_t sp500Float, sp500Double, syntheticFloat, syntheticDouble;
};

// clang-format off
const TPin kPins[] = {

};
// clang-format on

const TPin* FindPin(const std::string& name)
{
    // Comparing a std::string with the C string compares text; two char pointers would compare
    // addresses.
    for (const TPin& p : kPins)
        if (name == p.name) return &p;
    // Null means the name has no row, which the caller reports as a failure instead of passing
    // over the routine.
    return nullptr;
}

std::string Hex(uint64_t v)
{
    // The text takes 20 bytes: two for 0x, sixteen digits, the u and the terminator. Padding keeps
    // the columns even, so 255 becomes 0x00000000000000FFu.
    char text[24];
    std::snprintf(text, sizeof text, "0x%016llXu", static_cast<unsigned long long>(v));
    return text;
}

TEST(IndicatorPins, EveryOutputBitStaysTheSame)
{
    // Has to come before the first use of SP500, which would try to load the file and keep
    // whatever it got.
    ZEVA_SKIP_WITHOUT_SHARED_TESTDATA();
    // Guards against a truncated file. It also leaves room for the longest history asked for, 700
    // bars.
    ASSERT_GT(SP500<double>().n, 5000);
    const auto floatCalls = Calls<float>();
    const auto doubleCalls = Calls<double>();
    // The loop uses one index for both lists, so they must be equally long.
    ASSERT_EQ(floatCalls.size(), doubleCalls.size());
    std::string table;
    for (size_t i = 0; i < floatCalls.size(); ++i) {
        const std::string name = floatCalls[i].name;
        SCOPED_TRACE(name);
        // Braced initializers are evaluated from left to right, so the four runs happen in the
        // order of the pin's fields.
        const uint64_t got[4] = {floatCalls[i].run(SP500<float>()), doubleCalls[i].run(SP500<double>()),
                                 floatCalls[i].run(Synthetic<float>()), doubleCalls[i].run(Synthetic<double>())};
        // Added before the pin is looked up, so that a routine without a pin still gets its row in
        // the printed table.
        table += "    {\"" + name + "\", " + Hex(got[0]) + ", " + Hex(got[1]) + ", " + Hex(got[2]) + ", " +
                 Hex(got[3]) + "},\n";
        const TPin* pin = FindPin(name);
        if (!pin) {
            ADD_FAILURE() << name << " has no pin";
            // Goes on to the next routine, so one run reports all the missing and changed pins.
            continue;
        }
        EXPECT_EQ(got[0], pin->sp500Float) << name << ", float over the S&P 500";
        EXPECT_EQ(got[1], pin->sp500Double) << name << ", double over the S&P 500";
        EXPECT_EQ(got[2], pin->syntheticFloat) << name << ", float over the synthetic walk";
        EXPECT_EQ(got[3], pin->syntheticDouble) << name << ", double over the synthetic walk";
    }
    // Prints the complete table, unchanged rows included, and stays silent when all pins hold.
    if (HasFailure()) std::printf("Hashes now:\n%s", table.c_str());
}

// Edge shapes over a short series: every period and output count below, with the outputs
// prefilled, so the results of refused calls (nothing written) are pinned as well as the values.
template <class T> uint64_t EdgeHash(int which)
{
    const TBars<T>& all = SP500<T>();
    // The window covers bars 1000 to 1063, so the series needs at least 1064 bars. Keeping it at
    // 64 lets the periods and counts below reach both sides of its length.
    const int n = 64;
    const T* c = all.close.data() + 1000;
    const T* h = all.high.data() + 1000;
    const T* l = all.low.data() + 1000;
    const T* v = all.volume.data() + 1000;
    THash hash;
    // Fifteen periods times thirteen counts make 195 calls, all fed into one hash. Negative, zero
    // and oversized values are included on purpose, and the values around 32 and 64 catch
    // comparisons that are off by one at half and full length.
    for (int p : {-1, 0, 1, 2, 3, 5, 12, 26, 31, 32, 33, 63, 64, 65, 600})
        for (int m : {-1, 0, 1, 2, 10, 31, 32, 33, 61, 62, 63, 64, 65}) {
            // The buffers hold 80 elements, more than the largest count of 65, and are hashed
            // whole, so a write beyond the requested count but within the buffer changes the hash.
            // Different fills keep an untouched second output distinct from the first.
            std::vector<T> out(80, T(-7)), second(80, T(-9));
            BOOL ok = FALSE;
            // The case number is also the index into the names of the test below, so the two lists
            // must change together.
            switch (which) {
            case 0: ok = CalcSimpleMovingAvg(c, n, out.data(), m, p); break;
            case 1: ok = CalcExpMovingAvg(c, n, out.data(), m, p); break;
            case 2: ok = CalcRSI(c, n, out.data(), m, p); break;
            // One parameter varies while the others stay fixed, so p passes them on the way: with
            // 12 against 7 here the first period is longer than the second.
            case 3: ok = CalcMACDLine(c, n, out.data(), m, p, 7); break;
            case 4: ok = CalcMACDLine(c, n, out.data(), m, 5, p); break;
            case 5: ok = CalcMACDHistogram(c, n, out.data(), m, p, 9, 4); break;
            // The last argument varies here and the middle one in the next case, so these two
            // cases do not follow the parameter order.
            case 6: ok = CalcMACDHistogram(c, n, out.data(), m, 3, 8, p); break;
            case 7: ok = CalcMACDHistogram(c, n, out.data(), m, 8, p, 3); break;
            case 8: ok = CalcStochasticK(c, l, h, n, out.data(), m, p); break;
            case 9: ok = CalcStochasticD(c, l, h, n, out.data(), m, p, 3); break;
            case 10: ok = CalcStochasticD(c, l, h, n, out.data(), m, 4, p); break;
            case 11: ok = CalcStochasticOsc(c, l, h, n, out.data(), m, p, 2); break;
            case 12: ok = CalcStochasticOsc(c, l, h, n, out.data(), m, 5, p); break;
            // Only the first optional output is requested, unlike the pinned call above, which
            // asks for all three.
            case 13: ok = CalcDirectionalMovement(c, l, h, n, out.data(), m, p, second.data()); break;
            case 14: ok = CalcMovingStdDev(c, n, out.data(), m, p); break;
            case 15: ok = CalcBollingerBands(c, n, out.data(), second.data(), m, p, 2.0); break;
            case 16: ok = CalcPercentOfRange(c, n, out.data(), m, p, 2.0); break;
            case 17: ok = CalcAvgTrueRange(c, l, h, n, out.data(), m, p); break;
            case 18: ok = CalcMoneyFlowIndex(h, l, c, v, n, out.data(), m, p, FALSE); break;
            case 19: ok = CalcMoneyFlowIndex(h, l, c, v, n, out.data(), m, p, TRUE); break;
            }
            // Without the result, a refusal and a success that writes nothing would hash alike.
            hash.Add(&ok, sizeof ok);
            hash.Add(out);
            hash.Add(second);
        }
    return hash.h;
}

// Expected hashes for one routine over all its edge calls. A mismatch names the routine and
// element type, not the period or count that caused it.
struct TEdgePin {
    const char* name;
    uint64_t asFloat, asDouble;
};

// clang-format off
const TEdgePin kEdgePins[] = {

};
// clang-format on

TEST(IndicatorPins, EdgeShapesStayTheSame)
{
    ZEVA_SKIP_WITHOUT_SHARED_TESTDATA();
    // EdgeHash indexes the columns without a check of its own and reads up to bar 1063, so this
    // test must stop first on a shorter series.
    ASSERT_GT(SP500<double>().n, 1100);
    // Entry i describes case i of EdgeHash; a wrong order would compare a routine with another
    // routine's pin.
    const char* names[] = {"SMA", "EMA", "RSI", "MACD line fast", "MACD line slow", "MACD histogram fast",
                           "MACD histogram signal", "MACD histogram slow", "stochastic %K", "stochastic %D k",
                           "stochastic %D d", "stochastic oscillator k", "stochastic oscillator d",
                           "directional movement", "moving deviation", "Bollinger bands", "percent of range",
                           "average true range", "money flow index", "money flow ratio"};
    std::string table;
    for (int which = 0; which < 20; ++which) {
        const uint64_t f = EdgeHash<float>(which);
        const uint64_t d = EdgeHash<double>(which);
        table += std::string("    {\"") + names[which] + "\", " + Hex(f) + ", " + Hex(d) + "},\n";
        const TEdgePin* pin = nullptr;
        // The loop does not stop at a match, so with duplicate names the last row would win, while
        // FindPin takes the first.
        for (const TEdgePin& e : kEdgePins)
            if (std::string(e.name) == names[which]) pin = &e;
        if (!pin) {
            ADD_FAILURE() << names[which] << " has no pin";
            continue;
        }
        EXPECT_EQ(f, pin->asFloat) << names[which] << ", float";
        EXPECT_EQ(d, pin->asDouble) << names[which] << ", double";
    }
    if (HasFailure()) std::printf("Hashes now:\n%s", table.c_str());
}

// The pins mean something only if the routines did their work on series that move.
TEST(IndicatorPins, SyntheticWalkHasFlatBarsAndStaysPositive)
{
    // Needs no shared data, so this test runs even where the other two are skipped.
    const TBars<float>& b = Synthetic<float>();
    ASSERT_EQ(b.n, kSyntheticBars);
    int flat = 0;
    for (int i = 0; i < b.n; ++i) {
        // Together the three checks require 0 < low <= close <= high for each bar, after rounding
        // to float. ASSERT stops at the first bad bar instead of reporting up to 200000 of them.
        ASSERT_GT(b.low[static_cast<size_t>(i)], 0.0f) << i;
        ASSERT_LE(b.low[static_cast<size_t>(i)], b.close[static_cast<size_t>(i)]) << i;
        ASSERT_GE(b.high[static_cast<size_t>(i)], b.close[static_cast<size_t>(i)]) << i;
        if (b.high[static_cast<size_t>(i)] == b.low[static_cast<size_t>(i)]) ++flat;
    }
    // Integer division gives 2061. The exact comparison also shows that rounding to float made no
    // further bar flat.
    EXPECT_EQ(flat, kSyntheticBars / 97);
}

} // namespace
