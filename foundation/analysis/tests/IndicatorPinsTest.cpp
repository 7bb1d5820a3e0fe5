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
#include "foundation/analysis/IndicatorSupport.h"
#include "foundation/analysis/MovingAverages.h"
#include "foundation/analysis/Volatility.h"
#include "platform/core/tests/TestData.h"

namespace {

// Four parallel columns of one series, index i being the same bar in each. The element type is a
// parameter because every routine is pinned for float and for double separately.
template <class T> struct TBars {
    std::vector<T> high, low, close, volume;
    int n = 0;
};

// Converts the double columns one element at a time, so the float runs work on rounded prices and
// need hashes of their own. The bar count is taken from the closes; the other columns are expected
// to be as long.
template <class T>
TBars<T> ToBars(const std::vector<double>& high, const std::vector<double>& low,
                const std::vector<double>& close, const std::vector<double>& volume)
{
    // Aggregate initialisation follows the order of the fields. All four columns have the same
    // type, so exchanging two of them would compile and show up only as changed hashes.
    TBars<T> b{std::vector<T>(high.begin(), high.end()), std::vector<T>(low.begin(), low.end()),
               std::vector<T>(close.begin(), close.end()), std::vector<T>(volume.begin(), volume.end()),
               static_cast<int>(close.size())};
    return b;
}

// The synthetic pins depend on this length, and the flat-bar check at the end of the file derives
// its expected count from it.
constexpr int kSyntheticBars = 200000;

// The local static is built on the first call, once for each element type, and the returned
// reference stays valid while the tests run. Tests therefore put their price-data requirement
// ahead of the first call.
template <class T> const TBars<T>& SP500()
{
    static const TBars<T> bars = [] {
        const TestPriceSeries s = LoadSP500();
        return ToBars<T>(s.high, s.low, s.close, s.volume);
    }();
    return bars;
}

template <class T> const TBars<T>& Synthetic()
{
    // Built once for each element type, like the price history, so that the many routine calls
    // share a single conversion of the 200000 bars.
    static const TBars<T> bars = [] {
        const TSyntheticBars s = MakeSyntheticBars(kSyntheticBars);
        return ToBars<T>(s.high, s.low, s.close, s.volume);
    }();
    return bars;
}

// FNV-1a over the bytes.
struct THash {
    // The state carries on from one Add to the next, so the order of the calls is part of the
    // result: hashing the upper band before the lower one gives another value than the reverse. No
    // lengths or separators are mixed in.
    uint64_t h = 0xCBF29CE484222325u;
    void Add(const void* p, size_t bytes)
    {
        const unsigned char* c = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < bytes; ++i)
            h = (h ^ c[i]) * 0x100000001B3u;
    }
    // Works on the raw bytes and not on numeric equality: 0.0 and -0.0 compare equal but hash
    // differently, and a NaN counts by its exact bits. An empty vector leaves the state as it was.
    template <class T> void Add(const std::vector<T>& v) { Add(v.data(), v.size() * sizeof(T)); }
};

// One routine call: fills the outputs (sized by the call) and hashes them with its result.
template <class T> using TCall = std::function<uint64_t(const TBars<T>&)>;

// Runs a routine with a single output. The first `history` bars get no output cell of their own,
// so that a routine has earlier bars to start from: with 49 bars of history, a 50-bar average has
// a full window for its first output.
template <class T>
uint64_t One(const TBars<T>& b, int history, const std::function<BOOL(const TBars<T>&, T*, int)>& fn)
{
    const int nOut = b.n - history;
    // The fill of -7 makes the hash repeatable even where a routine leaves a cell unwritten, and
    // such a cell then differs from one in which a zero was stored.
    std::vector<T> out(static_cast<size_t>(nOut), T(-7));
    const BOOL ok = fn(b, out.data(), nOut);
    // A non-fatal check, since this function returns a value and the fatal ASSERT macros need a
    // void function. The hash is still completed after a refusal, so the caller can go on to the
    // next routine.
    EXPECT_TRUE(ok);
    THash hash;
    hash.Add(&ok, sizeof ok);
    hash.Add(out);
    return hash.h;
}

// The name is the key that joins a call to its row of pins, so the two spellings must agree to the
// letter.
template <class T> struct TPinnedCall {
    const char* name;
    std::function<uint64_t(const TBars<T>&)> run;
};

// Builds the same list for either element type. The order of entries does not depend on the type,
// which lets the caller pair the float and double forms by index.
template <class T> std::vector<TPinnedCall<T>> Calls()
{
    using B = TBars<T>;
    // The history and the routine are captured by copy because the returned closure lives on in
    // the list after this helper's arguments are gone.
    auto single = [](int history, std::function<BOOL(const B&, T*, int)> fn) {
        return [history, fn](const B& b) { return One<T>(b, history, fn); };
    };
    // Both bands of the newest n - history bars, hashed together.
    auto bands = [](int history, int period, double width) {
        return [=](const B& b) {
            // The row with period 20 and 40 bars of history writes b.n - 40 values into each band.
            // Both bands go into one hash, the upper first.
            const int m = b.n - history;
            std::vector<T> upper(static_cast<size_t>(m)), lower(upper);
            const BOOL ok =
                CalcBollingerBands(b.close.data(), b.n, upper.data(), lower.data(), m, period, width);
            EXPECT_TRUE(ok);
            THash h;
            h.Add(&ok, sizeof ok);
            h.Add(upper);
            h.Add(lower);
            return h.h;
        };
    };
    // History and period are chosen together: most plain rows start close to the first bar their
    // periods allow, while the late rows start further in. The 12-bar exponential average, for
    // instance, starts at bar 333, which pins how a routine treats the values before its output
    // window. The MACD histogram appears with 12 and 26 in both orders, and the two orders have
    // different pins.
    return {
        {"SMA 50", single(49, [](const B& b, T* o,
                                 int m) { return CalcSimpleMovingAvg(b.close.data(), b.n, o, m, 50); })},
        {"SMA 1", single(0, [](const B& b, T* o,
                               int m) { return CalcSimpleMovingAvg(b.close.data(), b.n, o, m, 1); })},
        {"SMA 600 clamped",
         single(700,
                [](const B& b, T* o, int m) { return CalcSimpleMovingAvg(b.close.data(), b.n, o, m, 600); })},
        {"EMA 50",
         single(50, [](const B& b, T* o, int m) { return CalcExpMovingAvg(b.close.data(), b.n, o, m, 50); })},
        {"EMA 12 late window",
         single(333,
                [](const B& b, T* o, int m) { return CalcExpMovingAvg(b.close.data(), b.n, o, m, 12); })},
        {"RSI 14",
         single(15, [](const B& b, T* o, int m) { return CalcRSI(b.close.data(), b.n, o, m, 14); })},
        {"RSI 1", single(2, [](const B& b, T* o, int m) { return CalcRSI(b.close.data(), b.n, o, m, 1); })},
        {"RSI 9 late window",
         single(101, [](const B& b, T* o, int m) { return CalcRSI(b.close.data(), b.n, o, m, 9); })},
        {"MACD line",
         single(26, [](const B& b, T* o, int m) { return CalcMACDLine(b.close.data(), b.n, o, m, 12, 26); })},
        {"MACD histogram",
         single(35, [](const B& b, T* o,
                       int m) { return CalcMACDHistogram(b.close.data(), b.n, o, m, 12, 26, 9); })},
        {"MACD histogram 26 12 9",
         single(35, [](const B& b, T* o,
                       int m) { return CalcMACDHistogram(b.close.data(), b.n, o, m, 26, 12, 9); })},
        {"MACD histogram 5 35 5 late",
         single(250, [](const B& b, T* o,
                        int m) { return CalcMACDHistogram(b.close.data(), b.n, o, m, 5, 35, 5); })},
        {"stochastic %K 14", single(14,
                                    [](const B& b, T* o, int m) {
                                        // These calls take close, low, high. The arguments are all
                                        // pointers to the same type, so the compiler cannot notice
                                        // a wrong order.
                                        return CalcStochasticK(b.close.data(), b.low.data(), b.high.data(),
                                                               b.n, o, m, 14);
                                    })},
        {"stochastic %K 1", single(1,
                                   [](const B& b, T* o, int m) {
                                       return CalcStochasticK(b.close.data(), b.low.data(), b.high.data(),
                                                              b.n, o, m, 1);
                                   })},
        {"stochastic %D 14 3", single(17,
                                      [](const B& b, T* o, int m) {
                                          return CalcStochasticD(b.close.data(), b.low.data(), b.high.data(),
                                                                 b.n, o, m, 14, 3);
                                      })},
        {"stochastic oscillator 14 3", single(17,
                                              [](const B& b, T* o, int m) {
                                                  return CalcStochasticOsc(b.close.data(), b.low.data(),
                                                                           b.high.data(), b.n, o, m, 14, 3);
                                              })},
        {"stochastic oscillator 5 1 late",
         single(77,
                [](const B& b, T* o, int m) {
                    return CalcStochasticOsc(b.close.data(), b.low.data(), b.high.data(), b.n, o, m, 5, 1);
                })},
        {"directional movement 14",
         [](const B& b) {
             // Four outputs do not fit the single-output helper, so this row does its own sizing
             // and hashing. The 16 bars of history are the period of 14 and two more.
             const int m = b.n - 16;
             // The three extra vectors are copies of the first only to get its size; all start out
             // as zeros.
             std::vector<T> out(static_cast<size_t>(m)), dx(out), plus(out), minus(out);
             const BOOL ok = CalcDirectionalMovement(b.close.data(), b.low.data(), b.high.data(), b.n,
                                                     out.data(), m, 14, dx.data(), plus.data(), minus.data());
             EXPECT_TRUE(ok);
             THash h;
             h.Add(&ok, sizeof ok);
             h.Add(out);
             h.Add(dx);
             h.Add(plus);
             h.Add(minus);
             return h.h;
         }},
        {"moving deviation 20",
         single(20, [](const B& b, T* o, int m) { return CalcMovingStdDev(b.close.data(), b.n, o, m, 20); })},
        {"moving deviation 2",
         single(2, [](const B& b, T* o, int m) { return CalcMovingStdDev(b.close.data(), b.n, o, m, 2); })},
        {"moving deviation 1",
         single(1, [](const B& b, T* o, int m) { return CalcMovingStdDev(b.close.data(), b.n, o, m, 1); })},
        {"Bollinger bands 20 2", bands(40, 20, 2.0)},
        {"Bollinger bands 2 1.5 late", bands(90, 2, 1.5)},
        {"percent of range 20",
         single(40, [](const B& b, T* o,
                       int m) { return CalcPercentOfRange(b.close.data(), b.n, o, m, 20, 2.0); })},
        {"average true range 14", single(15,
                                         [](const B& b, T* o, int m) {
                                             return CalcAvgTrueRange(b.close.data(), b.low.data(),
                                                                     b.high.data(), b.n, o, m, 14);
                                         })},
        {"average true range 1", single(2,
                                        [](const B& b, T* o, int m) {
                                            return CalcAvgTrueRange(b.close.data(), b.low.data(),
                                                                    b.high.data(), b.n, o, m, 1);
                                        })},
        {"money flow index 20", single(20,
                                       [](const B& b, T* o, int m) {
                                           // High, low, close here, unlike the close, low, high of
                                           // the stochastic, true range and directional calls. A
                                           // row copied from one of those needs its arguments
                                           // reordered.
                                           return CalcMoneyFlowIndex(b.high.data(), b.low.data(),
                                                                     b.close.data(), b.volume.data(), b.n, o,
                                                                     m, 20, FALSE);
                                       })},
        {"money flow ratio 14 late", single(140,
                                            [](const B& b, T* o, int m) {
                                                // The same routine as in the row above, with its
                                                // last flag set. Another period and a later start
                                                // are used too, so the two pins cannot be compared
                                                // with each other.
                                                return CalcMoneyFlowIndex(b.high.data(), b.low.data(),
                                                                          b.close.data(), b.volume.data(),
                                                                          b.n, o, m, 14, TRUE);
                                            })},
        {"mass index 25 9",
         single(43, [](const B& b, T* o,
                       int m) { return CalcMassIndex(b.low.data(), b.high.data(), b.n, o, m, 25, 9); })},
        {"Chaikin volatility 10 10", single(20,
                                            [](const B& b, T* o, int m) {
                                                return CalcChaikinVolatility(b.low.data(), b.high.data(), b.n,
                                                                             o, m, 10, 10);
                                            })},
        {"detrended price 20",
         single(30, [](const B& b, T* o,
                       int m) { return CalcDetrendedPriceOsc(b.close.data(), b.n, o, m, 20); })},
        {"triangular average 20",
         single(22, [](const B& b, T* o,
                       int m) { return CalcTriangularMovingAvg(b.close.data(), b.n, o, m, 20); })},
        {"average difference EMA 5 SMA 20", single(20,
                                                   [](const B& b, T* o, int m) {
                                                       // The history of 20 covers the longer of the two
                                                       // averages, 5 and 20 bars.
                                                       return CalcMovingAvgDifference(
                                                           b.close.data(), b.n, o, m, kMovingAvgExponential,
                                                           5, kMovingAvgSimple, 20);
                                                   })},
    };
}

// One row of expected hashes. The order of the four numbers is the order in which the check
// computes them and prints a new row: first the price history as float and double, then the
// synthetic walk as float and double.
struct TPin {
    const char* name;
    uint64_t sp500Float, sp500Double, syntheticFloat, syntheticDouble;
};

// clang-format off
const TPin kPins[] = {
    {"SMA 50", 0xBA2410AC60352A35u, 0x8CA81888F1893C58u, 0x5FAA346CAA8BF2C1u, 0x8850F816EC488AA1u},
    {"SMA 1", 0xF462FAF11FC0D20Cu, 0xFA5C7DA33D42B294u, 0x14A739FC07BE2780u, 0x3A0498DFAD0A991Du},
    {"SMA 600 clamped", 0x5DD9BC7DE76EE6F7u, 0x3B2719D39E39041Fu, 0x5EB7AF22D03D89C5u, 0xDA8DB6EEBA6268CCu},
    {"EMA 50", 0xFAF5D3E7BF0ACB4Au, 0xD9225F84CF486FE4u, 0xF26AE55277FC0C22u, 0xB9394AF37E3FCAA8u},
    {"EMA 12 late window", 0xE0E5D1E02D8F8CA8u, 0x91AFED52846EB127u, 0x30625CFB286D67C7u, 0xB1A93BC414E6F728u},
    {"RSI 14", 0xE7D2D1CD015EB28Cu, 0x6ADABAA16F332EC6u, 0x606DA3F07C636CEAu, 0x6C8DC1E31542CFBDu},
    {"RSI 1", 0x74132D343974F714u, 0xE7A5FB89D0E80810u, 0xF4925C5B2FED8C5Au, 0x60991AA029E511D9u},
    {"RSI 9 late window", 0x40AB74EB4639E40Au, 0x494F8B17398A67AAu, 0xB81DA7A979F6C627u, 0x7DF6C7C57B914033u},
    {"MACD line", 0xCC5782C68D6A464Fu, 0xD43ECD12CD6AF8B7u, 0x63D74B63872316DEu, 0x9145020B61782D8Bu},
    {"MACD histogram", 0x5098A7F766BB9B8Du, 0x51B6995078B3CD91u, 0xD109C07112C1A9D3u, 0x68B9079E1535153Au},
    {"MACD histogram 26 12 9", 0x45C3746CC4B9F98Du, 0xEF42FBA8E71F6F91u, 0xD718858A6EAADB53u, 0xBC929F1359CAD1BAu},
    {"MACD histogram 5 35 5 late", 0x4F7073698599AE6Du, 0xADBC8CE77A759345u, 0x35120B9E665DD1CAu, 0x4EB277C1469BB9A4u},
    {"stochastic %K 14", 0x8046821724019217u, 0xD1C9AA302A318D08u, 0x0521B8E6C2AEBF04u, 0xB4E52A338E6324C0u},
    {"stochastic %K 1", 0xA5B5C6E297D4BEFEu, 0x287AC2ACB1D4E8D9u, 0x7D094916294AE36Cu, 0x0B1F822477846799u},
    {"stochastic %D 14 3", 0x54410B7F8C2787BEu, 0xD69ED13B765EA4A9u, 0x83C80842DDA5E3A7u, 0xD92C8F6339227DECu},
    {"stochastic oscillator 14 3", 0xB783C0C1BB8F966Du, 0x0FDDF661622E3D5Cu, 0xABBA7FBB4A8B6056u, 0x04020843DE1E14D8u},
    {"stochastic oscillator 5 1 late", 0x66F5880179C470AEu, 0x680D09A7842012CFu, 0xCCD0325294BADFB8u, 0x0C2F0BF63D6BBF0Eu},
    {"directional movement 14", 0x9CDEB67BD25FB399u, 0xB7E727F292613438u, 0x8679110515CD4434u, 0x6FE9AB0738DD5F37u},
    {"moving deviation 20", 0xC047A670F0AA7AC4u, 0x2FB015B9FB608F15u, 0x569AD1DB20A0333Eu, 0x8AB84FC17E5FE36Cu},
    {"moving deviation 2", 0xA30DA6B42A98A791u, 0x5DDE3EA0F3EB0DBBu, 0x589C8CC303B2D1ABu, 0x5FB19351FEEAE720u},
    {"moving deviation 1", 0x080AB0DCBD66F364u, 0x177DDCCF3E998F64u, 0x18052FEE1A4FF324u, 0xB6BEC2E7C5F5B2E4u},
    {"Bollinger bands 20 2", 0x4FDF33405B2AE364u, 0x14CBF6E52D31047Au, 0xFB58FB4F112E323Bu, 0x160B9CEDF616BBF7u},
    {"Bollinger bands 2 1.5 late", 0x4928F6A1DDADDBFCu, 0xB6F39D5916F0653Cu, 0x2964E004539B378Au, 0x32621EA82C948EF2u},
    {"percent of range 20", 0x57C9D1F57A766F46u, 0xD98AA0A5491D8248u, 0xC6F25E869F7371EEu, 0x9C26C09543FE39D2u},
    {"average true range 14", 0xA47BA03F49F28DF0u, 0x1FE51CD5BF9FEBC5u, 0x081DC4AA3A995DF2u, 0x6A268E684E879DC1u},
    {"average true range 1", 0xC4DF9310A9333D3Du, 0xED952D858F26B031u, 0x42ADCE7CCFD40068u, 0x4C84A4A9F2F60022u},
    {"money flow index 20", 0xF0C50E3E9F731425u, 0x93BAF51D28EC18D8u, 0xC5253B170E742BDAu, 0x61C88C369E788B0Fu},
    {"money flow ratio 14 late", 0xB2FBEFD4425B478Du, 0x45B7233A252C23F2u, 0x57C8D1C27D34710Fu, 0x0A1B9FDE4509ACEEu},
    {"mass index 25 9", 0x7978F766376390FFu, 0x51F9289464656128u, 0xA0B5EF0542A8DA61u, 0x0943E3883038AAF6u},
    {"Chaikin volatility 10 10", 0xA27BD7F574A52F47u, 0xFD94B65B88AC1170u, 0xF28DA87D9B857F87u, 0x61BE55F9E689BD1Bu},
    {"detrended price 20", 0x79D7BB45A886D35Au, 0x17AFD3D8A5521DB8u, 0xD4AC3F09D20DE7ADu, 0xE66043DB3714D297u},
    {"triangular average 20", 0x8009E2C4A545E819u, 0x5E58A4749BA71A16u, 0xE0F05543A8F730CEu, 0x341332264F99556Du},
    {"average difference EMA 5 SMA 20", 0x158841C27281BA33u, 0x7AB3700B931F54FEu, 0x2FE342BA155D4F43u, 0x2FCEE077AA0AD210u},
};
// clang-format on

const TPin* FindPin(const std::string& name)
{
    // The comparison is by text, since the name is a std::string. The first matching row wins, and
    // a null result is left to the caller to report.
    for (const TPin& p : kPins)
        if (name == p.name) return &p;
    return nullptr;
}

std::string Hex(uint64_t v)
{
    // The text needs 20 characters: "0x", 16 digits, the suffix u and the terminator. Padding to
    // 16 digits keeps the printed rows in the same form as the table in the source.
    char text[24];
    std::snprintf(text, sizeof text, "0x%016llXu", static_cast<unsigned long long>(v));
    return text;
}

// Declared ahead because both tests below call it before its body appears.
void CheckPins();

// Runs with the lane switch as it stands; the tests that set it put it back to false, which leaves
// the choice of vector form to the library.
TEST(IndicatorPins, EveryOutputBitStaysTheSame)
{
    CheckPins();
}

// The window loops have a 16-byte form and, where the processor has AVX2, a 32-byte one: both
// must give the pinned values.
TEST(IndicatorPins, BaselineVectorFormGivesTheSameBits)
{
    // A guard object resets the switch on every way out of the test, including an exception. The
    // switch is global, so a value left at true would carry over into later tests in the same
    // process.
    struct TBaseline {
        TBaseline() { indicator_support::g_BaselineLanesOnly = true; }
        ~TBaseline() { indicator_support::g_BaselineLanesOnly = false; }
    } baseline;
    CheckPins();
}

// Returns void because the ASSERT macros leave the function with a plain return. Both tests share
// it, so the two vector forms are held to one table of pins.
void CheckPins()
{
    ZEVA_REQUIRE_PRICE_DATA();
    // The output size is the bar count less the history and is cast to an unsigned size. The
    // largest history in the list is 700, so this bound keeps each count well above zero.
    ASSERT_GT(SP500<double>().n, 5000);
    const auto floatCalls = Calls<float>();
    const auto doubleCalls = Calls<double>();
    // Fatal, because the loop below indexes both lists with one counter.
    ASSERT_EQ(floatCalls.size(), doubleCalls.size());
    std::string table;
    for (size_t i = 0; i < floatCalls.size(); ++i) {
        const std::string name = floatCalls[i].name;
        // The trace adds the routine's name to failures raised deeper down, such as a refused
        // call, where the helper itself does not know which row it is running.
        SCOPED_TRACE(name);
        // The element type of the call and of the series must match, and the order of the four
        // runs must match the columns of the pin row.
        const uint64_t got[4] = {floatCalls[i].run(SP500<float>()), doubleCalls[i].run(SP500<double>()),
                                 floatCalls[i].run(Synthetic<float>()),
                                 doubleCalls[i].run(Synthetic<double>())};
        // The row is added before the pin is looked up, so a routine that has no pin yet still
        // gets its line in the printed table, in the layout of the source.
        table += "    {\"" + name + "\", " + Hex(got[0]) + ", " + Hex(got[1]) + ", " + Hex(got[2]) + ", " +
                 Hex(got[3]) + "},\n";
        const TPin* pin = FindPin(name);
        // Reports and moves on, so that one run shows every missing or changed row.
        if (!pin) {
            ADD_FAILURE() << name << " has no pin";
            continue;
        }
        EXPECT_EQ(got[0], pin->sp500Float) << name << ", float over the S&P 500";
        EXPECT_EQ(got[1], pin->sp500Double) << name << ", double over the S&P 500";
        EXPECT_EQ(got[2], pin->syntheticFloat) << name << ", float over the synthetic walk";
        EXPECT_EQ(got[3], pin->syntheticDouble) << name << ", double over the synthetic walk";
    }
    // The static form is needed in a free function. It reports a failure from anywhere in the
    // current test, and the whole table is printed once instead of row by row.
    if (::testing::Test::HasFailure()) std::printf("Hashes now:\n%s", table.c_str());
}

// Edge shapes over a short series: every period and output count below, with the outputs
// prefilled, so the results of refused calls (nothing written) are pinned as well as the values.
template <class T> uint64_t EdgeHash(int which)
{
    // Each `which` selects one routine and the argument that varies, and all its results are
    // folded into one hash. A mismatch therefore names the routine but not the period or count
    // that changed.
    const TBars<T>& all = SP500<T>();
    // The slice covers bars 1000 to 1063 of the history, which is why the calling test first
    // requires more than 1100 bars.
    const int n = 64;
    const T* c = all.close.data() + 1000;
    const T* h = all.high.data() + 1000;
    const T* l = all.low.data() + 1000;
    const T* v = all.volume.data() + 1000;
    THash hash;
    // 15 periods times 13 output counts make 195 calls for each hash. The values include negatives
    // and zero and lie on both sides of 32 and of the series length of 64, so both accepted and
    // refused shapes occur. Adding, removing or reordering a value changes all the edge pins.
    for (int p : {-1, 0, 1, 2, 3, 5, 12, 26, 31, 32, 33, 63, 64, 65, 600})
        for (int m : {-1, 0, 1, 2, 10, 31, 32, 33, 61, 62, 63, 64, 65}) {
            // Fresh buffers for each call, so that nothing carries over from the one before. They
            // hold 80 cells while the largest count is 65, so a write shortly past the requested
            // end lands in the buffer and changes the hash. The two fills differ, which tells an
            // untouched first output from an untouched second one.
            std::vector<T> out(80, T(-7)), second(80, T(-9));
            BOOL ok = FALSE;
            switch (which) {
            case 0: ok = CalcSimpleMovingAvg(c, n, out.data(), m, p); break;
            case 1: ok = CalcExpMovingAvg(c, n, out.data(), m, p); break;
            case 2: ok = CalcRSI(c, n, out.data(), m, p); break;
            // One period varies while the other stays at 7, so the pair is tried in both orders
            // and with equal distance from the ordinary case left to chance; the next case varies
            // the second period against a fixed 5.
            case 3: ok = CalcMACDLine(c, n, out.data(), m, p, 7); break;
            case 4: ok = CalcMACDLine(c, n, out.data(), m, 5, p); break;
            // The three histogram cases vary the first period, the third and then the second. The
            // names in the test below follow this order: fast, signal, slow.
            case 5: ok = CalcMACDHistogram(c, n, out.data(), m, p, 9, 4); break;
            case 6: ok = CalcMACDHistogram(c, n, out.data(), m, 3, 8, p); break;
            case 7: ok = CalcMACDHistogram(c, n, out.data(), m, 8, p, 3); break;
            case 8: ok = CalcStochasticK(c, l, h, n, out.data(), m, p); break;
            case 9: ok = CalcStochasticD(c, l, h, n, out.data(), m, p, 3); break;
            case 10: ok = CalcStochasticD(c, l, h, n, out.data(), m, 4, p); break;
            case 11: ok = CalcStochasticOsc(c, l, h, n, out.data(), m, p, 2); break;
            case 12: ok = CalcStochasticOsc(c, l, h, n, out.data(), m, 5, p); break;
            // Asks for one extra output only, in contrast to the pinned call above, which also
            // requests the two directional series.
            case 13: ok = CalcDirectionalMovement(c, l, h, n, out.data(), m, p, second.data()); break;
            case 14: ok = CalcMovingStdDev(c, n, out.data(), m, p); break;
            case 15: ok = CalcBollingerBands(c, n, out.data(), second.data(), m, p, 2.0); break;
            case 16: ok = CalcPercentOfRange(c, n, out.data(), m, p, 2.0); break;
            case 17: ok = CalcAvgTrueRange(c, l, h, n, out.data(), m, p); break;
            case 18: ok = CalcMoneyFlowIndex(h, l, c, v, n, out.data(), m, p, FALSE); break;
            case 19: ok = CalcMoneyFlowIndex(h, l, c, v, n, out.data(), m, p, TRUE); break;
            }
            // The result is hashed with the buffers, so a call that starts to refuse, or stops
            // refusing, is noticed even if no cell changes.
            hash.Add(&ok, sizeof ok);
            hash.Add(out);
            // Routines with one output leave this buffer at its fill. It is hashed all the same,
            // which keeps one path for all the cases.
            hash.Add(second);
        }
    return hash.h;
}

// One hash for each element type; only the price history is used here, so there are no synthetic
// columns.
struct TEdgePin {
    const char* name;
    uint64_t asFloat, asDouble;
};

// clang-format off
const TEdgePin kEdgePins[] = {
    {"SMA", 0x557A8D9CFF969578u, 0x3DD6BC95400D47DFu},
    {"EMA", 0xA5B888C9FD5CD1DAu, 0x89C2450B8EBE7C28u},
    {"RSI", 0xA94F1A10AA961C67u, 0x535C258FE8156AEDu},
    {"MACD line fast", 0x09400C6DC0AC95E5u, 0xC54BD29FE5C120EDu},
    {"MACD line slow", 0xCDDBAC81AE1825B7u, 0x8466782281B68A48u},
    {"MACD histogram fast", 0x44D80FDF8C31BD86u, 0x1AA7F3877EDBE89Cu},
    {"MACD histogram signal", 0x4BA065A652267A06u, 0x6AEA1C62C164300Au},
    {"MACD histogram slow", 0xE00E08C391C57BAAu, 0x93CD4B442FAF6A63u},
    {"stochastic %K", 0x8D6D917E5706D105u, 0x52DF6E3B4145C636u},
    {"stochastic %D k", 0xAE40237BEC5EFF00u, 0x026981D7439469ABu},
    {"stochastic %D d", 0x4C55832E412E0DF1u, 0x375E059B6A133634u},
    {"stochastic oscillator k", 0xFD926484C6EC758Cu, 0x8AF92C0EF36189A7u},
    {"stochastic oscillator d", 0xAF5D098671B7B118u, 0xEC64B92944411181u},
    {"directional movement", 0xB7B2BCD4125317FFu, 0x5CBADB43B74B0F6Eu},
    {"moving deviation", 0x9AF16B6ED27A37F0u, 0xE5FB3B06666FFAB9u},
    {"Bollinger bands", 0x29810A9F19034D75u, 0x6FB8F0E4DC84BFFFu},
    {"percent of range", 0x1A092A31DF7C94E3u, 0x93BF572843BC7B4Au},
    {"average true range", 0x9DD39796C0737AC2u, 0x034AEDAD30E3F925u},
    {"money flow index", 0xA9EF5F79030F5307u, 0xE767C82F4D51DE3Cu},
    {"money flow ratio", 0x94C0F6253EB2951Au, 0xBF8161520DE130C6u},
};
// clang-format on

TEST(IndicatorPins, EdgeShapesStayTheSame)
{
    ZEVA_REQUIRE_PRICE_DATA();
    ASSERT_GT(SP500<double>().n, 1100);
    // The position in this list is the case number of the switch in EdgeHash. A new case needs its
    // name at the same place, a row of pins and a higher loop limit.
    const char* names[] = {"SMA",
                           "EMA",
                           "RSI",
                           "MACD line fast",
                           "MACD line slow",
                           "MACD histogram fast",
                           "MACD histogram signal",
                           "MACD histogram slow",
                           "stochastic %K",
                           "stochastic %D k",
                           "stochastic %D d",
                           "stochastic oscillator k",
                           "stochastic oscillator d",
                           "directional movement",
                           "moving deviation",
                           "Bollinger bands",
                           "percent of range",
                           "average true range",
                           "money flow index",
                           "money flow ratio"};
    std::string table;
    for (int which = 0; which < 20; ++which) {
        const uint64_t f = EdgeHash<float>(which);
        const uint64_t d = EdgeHash<double>(which);
        table += std::string("    {\"") + names[which] + "\", " + Hex(f) + ", " + Hex(d) + "},\n";
        // Looked up by name, so the rows of the pin table may stand in any order, unlike the list
        // of names.
        const TEdgePin* pin = nullptr;
        for (const TEdgePin& e : kEdgePins)
            if (std::string(e.name) == names[which]) pin = &e;
        if (!pin) {
            ADD_FAILURE() << names[which] << " has no pin";
            continue;
        }
        EXPECT_EQ(f, pin->asFloat) << names[which] << ", float";
        EXPECT_EQ(d, pin->asDouble) << names[which] << ", double";
    }
    // Prints the complete table of both columns once after any failure, including the rows that
    // still agree.
    if (HasFailure()) std::printf("Hashes now:\n%s", table.c_str());
}

// The bands over a million synthetic bars (windows across many blocks of outputs), both types,
// with a period below and above the block's lane groups.
template <class T> uint64_t MillionBarBands(int period, double width)
{
    // One static series for each element type: the million bars are generated on the first call
    // and shared by the three periods and both vector forms. The second argument gives a different
    // call from the one behind the shorter synthetic series.
    static const TBars<T> bars = [] {
        const TSyntheticBars s = MakeSyntheticBars(1000000, 0xB011B0u);
        return ToBars<T>(s.high, s.low, s.close, s.volume);
    }();
    // Two periods of history are left out, so a period of 20 gives 999960 values in each band and
    // a period of 61 gives 999878.
    const int m = bars.n - 2 * period;
    std::vector<T> upper(static_cast<size_t>(m)), lower(upper);
    THash hash;
    const BOOL ok =
        CalcBollingerBands(bars.close.data(), bars.n, upper.data(), lower.data(), m, period, width);
    // The result is not checked on its own here; a refusal shows through the hash, which covers
    // the return value as well as the bands.
    hash.Add(&ok, sizeof ok);
    hash.Add(upper);
    hash.Add(lower);
    return hash.h;
}

// Complements the shorter runs with a long series and three periods, 7, 20 and 61. Each hash
// covers both bands, so a change in a single value anywhere among the outputs is enough to fail.
TEST(IndicatorPins, BollingerBandsOverAMillionBars)
{
    struct Case {
        int period;
        double width;
        uint64_t asFloat, asDouble;
    };
    const Case cases[] = {
        {20, 2.0, 0x9FF684887790E47Cu, 0x3430347F3C93C199u},
        {7, 1.5, 0x81EC0C2F8B7511EFu, 0xBF777F13EA9884D1u},
        {61, 2.5, 0xB08456855DCC01B2u, 0xAC3C60E09F97A809u},
    };
    // Both forms of the window loops: the 16-byte one and, where the processor has it, AVX2.
    for (const bool baseline : {false, true}) {
        // The switch is set before the routines run and both passes compare with the same
        // constants, so agreement between the two vector forms is tested along with the pins.
        indicator_support::g_BaselineLanesOnly = baseline;
        for (const Case& c : cases) {
            const uint64_t f = MillionBarBands<float>(c.period, c.width);
            const uint64_t d = MillionBarBands<double>(c.period, c.width);
            // The current hash goes into the message, since this test prints no table.
            EXPECT_EQ(f, c.asFloat) << c.period << " " << c.width << " baseline " << baseline << ": "
                                    << Hex(f);
            EXPECT_EQ(d, c.asDouble) << c.period << " " << c.width << " baseline " << baseline << ": "
                                     << Hex(d);
        }
    }
    // The loop ends with the switch at true, so it is put back for later tests. The checks above
    // are EXPECTs, which do not return early, so a mismatch still reaches this line.
    indicator_support::g_BaselineLanesOnly = false;
}

// The pins mean something only if the routines did their work on series that move.
TEST(IndicatorPins, SyntheticWalkHasFlatBarsAndStaysPositive)
{
    // The float form is the stricter one to look at: rounding to float could make a narrow bar's
    // high and low equal and raise the count of flat bars.
    const TBars<float>& b = Synthetic<float>();
    ASSERT_EQ(b.n, kSyntheticBars);
    int flat = 0;
    for (int i = 0; i < b.n; ++i) {
        // Fatal checks stop at the first bad bar and print its index, instead of repeating the
        // message for up to 200000 bars.
        ASSERT_GT(b.low[static_cast<size_t>(i)], 0.0f) << i;
        ASSERT_LE(b.low[static_cast<size_t>(i)], b.close[static_cast<size_t>(i)]) << i;
        ASSERT_GE(b.high[static_cast<size_t>(i)], b.close[static_cast<size_t>(i)]) << i;
        if (b.high[static_cast<size_t>(i)] == b.low[static_cast<size_t>(i)]) ++flat;
    }
    // Integer division: 200000 / 97 gives 2061 flat bars. The count must match exactly, so a walk
    // with fewer or more of them fails.
    EXPECT_EQ(flat, kSyntheticBars / 97);
}

} // namespace
