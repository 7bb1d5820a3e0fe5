/*
 * Prepares a copy of a series, runs it through a radix-2 Fourier transform and reduces the result
 * to power values. CSpectrumAnalyzer owns the arrays and a CFourierTransform, which does the
 * arithmetic and holds no state. SetSize has to come first, then Run, then GetPowerSpectrum, which
 * reads what the last Run left in the work array. The transform needs a size that is a power of
 * two.
 */
#include "foundation/analysis/SpectrumAnalyzer.h"

#include <cmath>
#include <utility>

#include "foundation/analysis/SeriesStats.h"
#include "foundation/base/SafeArray.h"

namespace {
// The transform's turn, as the engine has always written it: results stay comparable with
// spectra computed before.
constexpr double kTransformTurn = 6.28318530717959;
} // namespace

BOOL CFourierTransform::PackComplex(const double* re, const double* im, double* out, int n) const
{
    if (!re || !out) return FALSE;
    const int m = n - n % 2;
    for (int i = 0; i < m; ++i) {
        out[2 * i] = re[i];
        out[2 * i + 1] = im ? im[i] : 0.0;
    }
    return TRUE;
}

void CFourierTransform::Transform(double* data, int nn, int sign) const
{
    if (!data || nn < 1) return;
    // The loops count from 1 as the algorithm is written: element j is data[j - 1].
    const int n = 2 * nn;
    // Puts the complex values into bit-reversed order, which lets the passes below work in place.
    // The test j > i swaps each pair only once. With nn = 4 only values 1 and 2, counted from 0,
    // change places.
    int j = 1;
    for (int i = 1; i < n; i += 2) {
        if (j > i) {
            std::swap(data[j - 1], data[i - 1]);
            std::swap(data[j], data[i]);
        }
        int m = n / 2;
        while (m >= 2 && j > m) {
            j -= m;
            m /= 2;
        }
        j += m;
    }
    // Each pass joins blocks of mmax doubles into blocks twice as long, from single complex values
    // up to the whole array: nn = 8 takes three passes.
    int mmax = 2;
    while (n > mmax) {
        const int istep = 2 * mmax;
        const double theta = sign * (kTransformTurn / mmax);
        // wpr is cos(theta) - 1 written through the half-angle sine, which keeps its precision
        // when theta is small.
        const double wtemp = std::sin(0.5 * theta);
        const double wpr = -2.0 * wtemp * wtemp;
        const double wpi = std::sin(theta);
        double wr = 1.0;
        double wi = 0.0;
        for (int m = 1; m < mmax; m += 2) {
            for (int i = m; i <= n; i += istep) {
                double* a = data + (i - 1);
                double* b = data + (i + mmax - 1);
                const double tempr = wr * b[0] - wi * b[1];
                const double tempi = wr * b[1] + wi * b[0];
                b[0] = a[0] - tempr;
                b[1] = a[1] - tempi;
                a[0] += tempr;
                a[1] += tempi;
            }
            // The new wi needs the old wr, so that is saved before wr is turned.
            const double wrOld = wr;
            wr = wr + (wr * wpr - wi * wpi);
            wi = wi + (wi * wpr + wrOld * wpi);
        }
        mmax = istep;
    }
    if (sign == -1) {
        for (int i = 0; i < nn; ++i) {
            data[2 * i] /= nn;
            data[2 * i + 1] = 0.0;
        }
    }
}

// m counts doubles, not complex values, which is why GetPowerSpectrum passes twice the size. A
// constant series of 3 has data[0] = 3h and gives out[0] = 9 at any size.
void CFourierTransform::PowerSpectrum(const double* data, double* out, int m) const
{
    if (!data || !out) return;
    const int h = m / 2;
    if (h < 1) return;
    const double c = static_cast<double>(h) * h;
    out[0] = data[0] * data[0] / c;
    for (int k = 1; k < h; ++k) {
        const double re = data[2 * k];
        const double im = data[2 * k + 1];
        out[k] = (re * re + im * im) / c;
    }
}

CSpectrumAnalyzer::CSpectrumAnalyzer()
{
    CreateFourierTransform(&m_pTransform);
}

CSpectrumAnalyzer::~CSpectrumAnalyzer()
{
    FreeArrays();
    SafeDelete(m_pTransform);
}

void CSpectrumAnalyzer::FreeArrays()
{
    DeleteArray(&m_pWork);
    DeleteArray(&m_pData);
    DeleteArray(&m_pPower);
}

void CSpectrumAnalyzer::SetSize(int n)
{
    if (n == m_nSize) return;
    FreeArrays();
    m_nSize = n;
    m_nSpectrumLength = n / 2;
    // Size 0 ends here with the arrays released, and Run then answers FALSE.
    if (n == 0) return;
    AllocDoubleArray(&m_pWork, 2 * n, 0);
    AllocDoubleArray(&m_pData, n, 0);
    AllocDoubleArray(&m_pPower, n, 0);
}

void CSpectrumAnalyzer::SetOption(int flag, int on)
{
    if (on)
        m_nOptions |= flag;
    else
        m_nOptions &= ~flag;
}

BOOL CSpectrumAnalyzer::Run(const double* series, int bInverse)
{
    if (m_nSize <= 0 || !series || !m_pData || !m_pWork || !m_pTransform) return FALSE;
    const int n = m_nSize;
    // The transforms overwrite their input, so they work on m_pData and the caller's series stays
    // as it was. The order counts: the logarithm has to come before values are shifted below zero,
    // and the window comes last so that the prepared values taper to 0 at both ends.
    CopyDoubleArray(m_pData, series, n);
    if (m_nOptions & SPECTRUM_LOG) ApplyLogTransform(m_pData, n);
    if (m_nOptions & SPECTRUM_LINEAR_DETREND) ApplyLinearDetrend(m_pData, n);
    if (m_nOptions & SPECTRUM_DIFFERENCE_DETREND) ApplyDifferenceDetrend(m_pData, n, m_nDifferenceLag);
    if (m_nOptions & SPECTRUM_CENTER) ApplyCentering(m_pData, n);
    if (m_nOptions & SPECTRUM_WINDOW) ApplyDataWindow(m_pData, n);
    if (!m_pTransform->PackComplex(m_pData, nullptr, m_pWork, n)) return FALSE;
    m_pTransform->Transform(m_pWork, n, bInverse ? -1 : 1);
    return TRUE;
}

const double* CSpectrumAnalyzer::GetPowerSpectrum(int* pCount)
{
    if (!m_pTransform || !m_pWork || !m_pPower) return nullptr;
    if (pCount) *pCount = m_nSize;
    m_pTransform->PowerSpectrum(m_pWork, m_pPower, 2 * m_nSize);
    return m_pPower;
}

BOOL CreateFourierTransform(CFourierTransform** pp)
{
    return pp ? SafeNew(*pp) : FALSE;
}

BOOL CreateSpectrumAnalyzer(CSpectrumAnalyzer** pp)
{
    return pp ? SafeNew(*pp) : FALSE;
}

BOOL DeleteSpectrumAnalyzer(CSpectrumAnalyzer** pp)
{
    // Nothing to release counts as done, while the creators answer FALSE for a null pp.
    return pp ? SafeDelete(*pp) : TRUE;
}
