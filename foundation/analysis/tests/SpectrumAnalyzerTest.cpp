/*
 * Checks the spectrum analyzer and the Fourier transform beneath it against a direct evaluation of
 * the definition, against series with a known spectrum and against a round trip. An analyzer is
 * used in a fixed order: SetSize, then options, then Run, after which the transformed data and the
 * power spectrum can be read. Comparison series come from a deterministic generator, so a failure
 * can be repeated. The remaining tests cover buffer reuse and the guarded create and delete
 * functions.
 */
#include "foundation/analysis/SpectrumAnalyzer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "foundation/analysis/SeriesStats.h"

namespace {

// |X_k|² / N² of the plain definition, in long double.
std::vector<long double> NaivePower(const std::vector<double>& x)
{
    // Quadratic in n, which is acceptable up to the 4096 points used here. The sign of the sine
    // part does not matter, because it is squared.
    const size_t n = x.size();
    const long double pi = 3.141592653589793238462643383279502884L;
    std::vector<long double> c(n), s(n);
    for (size_t j = 0; j < n; ++j) {
        c[j] = std::cos(2 * pi * j / n);
        s[j] = std::sin(2 * pi * j / n);
    }
    std::vector<long double> power(n);
    for (size_t k = 0; k < n; ++k) {
        long double re = 0, im = 0;
        for (size_t j = 0; j < n; ++j) {
            // The angle repeats after n steps, so the product is reduced to an index into the
            // tables; this also avoids the rounding error of large angles.
            const size_t t = (k * j) % n;
            re += x[j] * c[t];
            im += x[j] * s[t];
        }
        power[k] = (re * re + im * im) / (static_cast<long double>(n) * n);
    }
    return power;
}

std::vector<double> Spectrum(CSpectrumAnalyzer& engine, const std::vector<double>& x)
{
    engine.SetSize(static_cast<int>(x.size()));
    EXPECT_EQ(engine.Run(x.data(), 0), TRUE);
    int count = 0;
    const double* power = engine.GetPowerSpectrum(&count);
    EXPECT_EQ(count, static_cast<int>(x.size()));
    // Copies the values out, so that the result stays valid when the same engine is resized and
    // run again.
    return power ? std::vector<double>(power, power + count) : std::vector<double>();
}

// A price-like series: a drift, two cycles and a deterministic jitter.
std::vector<double> Prices(int n)
{
    std::vector<double> x(n);
    // Unsigned arithmetic wraps by definition, which makes the sequence the same everywhere.
    // Fifteen bits of the state give a jitter from -0.5 up to, but not including, 0.5.
    unsigned state = 12345;
    for (int i = 0; i < n; ++i) {
        state = state * 1103515245u + 12345u;
        const double jitter = static_cast<double>((state >> 16) & 0x7FFF) / 32768.0 - 0.5;
        x[i] = 100 + 0.05 * i + 3 * std::sin(i * 0.3) + 1.5 * std::cos(i * 1.1) + jitter;
    }
    return x;
}

TEST(SpectrumAnalyzer, EveryBinMatchesTheDefinitionFromEightToFourThousand)
{
    CSpectrumAnalyzer engine;
    // One engine goes through the sizes 8, 16, up to 4096, so growing an engine that has already
    // run is covered too.
    for (int n = 8; n <= 4096; n *= 2) {
        const std::vector<double> x = Prices(n);
        const std::vector<double> fast = Spectrum(engine, x);
        const std::vector<long double> slow = NaivePower(x);
        ASSERT_EQ(fast.size(), slow.size());
        for (int k = 0; k < n; ++k) {
            // The error is relative to the bin's own power, which holds small bins to the same
            // precision as large ones. The floor prevents a division by zero.
            const long double scale = std::max<long double>(std::fabs(slow[k]), 1e-300L);
            ASSERT_LE(std::fabs(fast[k] - slow[k]) / scale, 1e-10L) << "N " << n << " bin " << k;
        }
    }
}

TEST(SpectrumAnalyzer, ConstantAndCosineSeries)
{
    CSpectrumAnalyzer engine;
    const std::vector<double> flat = Spectrum(engine, std::vector<double>(8, 3.0));
    // The sum 8 * 3 = 24 over N = 8 is 3, and its square is 9.
    EXPECT_DOUBLE_EQ(flat[0], 9.0);
    for (int k = 1; k < 8; ++k)
        EXPECT_NEAR(flat[k], 0, 1e-24) << k;

    const double amplitude = 2.0;
    std::vector<double> cosine(64);
    for (int i = 0; i < 64; ++i)
        cosine[i] = amplitude * std::cos(2 * M_PI * i / 8);
    const std::vector<double> power = Spectrum(engine, cosine);
    for (int k = 0; k < 64; ++k) {
        // A period of 8 in 64 samples is 8 cycles, so the power falls into bin 8 and its mirror 64
        // - 8 = 56, each with amplitude² / 4 = 1.
        const double expected = k == 8 || k == 56 ? 0.25 * amplitude * amplitude : 0.0;
        EXPECT_NEAR(power[k], expected, 1e-12) << k;
    }
}

TEST(SpectrumAnalyzer, InverseReturnsTheRealPartsWithZeroImaginaryParts)
{
    const std::vector<double> x = Prices(32);
    // Holds 32 interleaved pairs of real and imaginary parts. The fill of -1 shows whether a null
    // imaginary input really writes zeros.
    std::vector<double> work(64, -1);
    CFourierTransform fft;
    ASSERT_EQ(fft.PackComplex(x.data(), nullptr, work.data(), 32), TRUE);
    fft.Transform(work.data(), 32, 1);
    // The forward and inverse passes together give back the input without a further division by N.
    fft.Transform(work.data(), 32, -1);
    for (int i = 0; i < 32; ++i) {
        EXPECT_NEAR(work[2 * i], x[i], 1e-11) << i;
        // Compared exactly: a rounding residue in the imaginary parts would fail.
        EXPECT_EQ(work[2 * i + 1], 0.0) << i;
    }
}

TEST(SpectrumAnalyzer, PackComplexPacksAnEvenCount)
{
    const double re[] = {1, 2, 3, 4, 5};
    const double im[] = {-1, -2, -3, -4, -5};
    std::vector<double> out(10, 9);
    CFourierTransform fft;
    ASSERT_EQ(fft.PackComplex(re, im, out.data(), 5), TRUE);
    // Of a count of 5 only 4 pairs are packed; the last two slots keep their fill of 9.
    EXPECT_EQ(out, (std::vector<double>{1, -1, 2, -2, 3, -3, 4, -4, 9, 9}));
    ASSERT_EQ(fft.PackComplex(re, nullptr, out.data(), 2), TRUE);
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(fft.PackComplex(nullptr, im, out.data(), 2), FALSE);
    EXPECT_EQ(fft.PackComplex(re, im, nullptr, 2), FALSE);
}

TEST(SpectrumAnalyzer, OptionsApplyTheTransformsInOrder)
{
    const std::vector<double> x = Prices(64);
    CSpectrumAnalyzer engine;
    engine.SetSize(64);
    engine.m_nDifferenceLag = 3;
    for (int flag : {SPECTRUM_LOG, SPECTRUM_LINEAR_DETREND, SPECTRUM_DIFFERENCE_DETREND, SPECTRUM_CENTER,
                     SPECTRUM_WINDOW})
        engine.SetOption(flag, 1);
    EXPECT_EQ(engine.GetOptions(), 31);
    ASSERT_EQ(engine.Run(x.data(), 0), TRUE);

    // The order matters, since each step works on the output of the one before. Exact equality
    // below requires the engine to perform the same operations in the same order.
    std::vector<double> byHand = x;
    ApplyLogTransform(byHand.data(), 64);
    ApplyLinearDetrend(byHand.data(), 64);
    ApplyDifferenceDetrend(byHand.data(), 64, 3);
    ApplyCentering(byHand.data(), 64);
    ApplyDataWindow(byHand.data(), 64);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(engine.GetData()[i], byHand[i]) << i;

    // An engine without options gets the series already transformed by hand, so its spectrum must
    // equal the one the other engine made from the raw series. Setting and clearing an option also
    // has to leave no trace.
    CSpectrumAnalyzer plain;
    plain.SetSize(64);
    plain.SetOption(SPECTRUM_CENTER, 1);
    plain.SetOption(SPECTRUM_CENTER, 0);
    EXPECT_EQ(plain.GetOptions(), 0);
    ASSERT_EQ(plain.Run(byHand.data(), 0), TRUE);
    int n = 0;
    const double* expected = plain.GetPowerSpectrum(&n);
    const double* actual = engine.GetPowerSpectrum(&n);
    for (int k = 0; k < n; ++k)
        EXPECT_EQ(actual[k], expected[k]) << k;
}

TEST(SpectrumAnalyzer, SameSizeKeepsDataAndOptionsAndSizeZeroRunsNothing)
{
    CSpectrumAnalyzer engine;
    // An engine without a size has no buffers: Run fails and there is no spectrum, and the null
    // count pointer is accepted.
    EXPECT_EQ(engine.Run(Prices(8).data(), 0), FALSE);
    EXPECT_EQ(engine.GetPowerSpectrum(nullptr), nullptr);
    engine.SetSize(16);
    engine.SetOption(SPECTRUM_CENTER, 1);
    ASSERT_EQ(engine.Run(Prices(16).data(), 0), TRUE);
    const double* work = engine.GetWork();
    const double first = work[0];
    // Setting the same size again must not reallocate or clear, so both the pointer and the
    // contents stay.
    engine.SetSize(16);
    EXPECT_EQ(engine.GetWork(), work);
    EXPECT_EQ(engine.GetWork()[0], first);
    EXPECT_EQ(engine.GetOptions(), SPECTRUM_CENTER);
    engine.SetSize(32);
    EXPECT_EQ(engine.GetSize(), 32);
    // Half of the size of 32.
    EXPECT_EQ(engine.m_nSpectrumLength, 16);
}

TEST(SpectrumAnalyzer, GuardedCreationAndDeletion)
{
    CSpectrumAnalyzer* engine = nullptr;
    ASSERT_EQ(CreateSpectrumAnalyzer(&engine), TRUE);
    EXPECT_NE(engine->m_pTransform, nullptr);
    EXPECT_EQ(engine->m_nDifferenceLag, 10);
    CSpectrumAnalyzer* held = engine;
    // A pointer that already holds an engine is refused and kept, as overwriting it would lose the
    // only reference. Deleting sets the pointer to null, and deleting a null pointer succeeds.
    EXPECT_EQ(CreateSpectrumAnalyzer(&engine), FALSE);
    EXPECT_EQ(engine, held);
    EXPECT_EQ(DeleteSpectrumAnalyzer(&engine), TRUE);
    EXPECT_EQ(engine, nullptr);
    EXPECT_EQ(DeleteSpectrumAnalyzer(&engine), TRUE);
}

} // namespace
