// The power spectrum of a price series: the series, optionally prepared by the series transforms,
// goes through a radix-2 complex Fourier transform, and the spectrum comes out normalised by N².
#pragma once

#include "platform/core/wintypes.h"

// The stateless transform worker: packing, the in-place transform and the power spectrum.
class CFourierTransform {
public:
    // out[2i] := re[i], out[2i+1] := im[i] (0 without im) for i below n rounded down to even.
    // FALSE without re or out.
    BOOL PackComplex(const double* re, const double* im, double* out, int n) const;
    // In place over nn interleaved complex values (nn a power of two); sign +1 forward, -1 inverse.
    // The inverse keeps the real parts divided by nn and clears the imaginary parts.
    void Transform(double* data, int nn, int sign) const;
    // out[k] := |X_k|² / h² for the h = m / 2 complex values of data (out[0] from the real part).
    void PowerSpectrum(const double* data, double* out, int m) const;
};

// The transform option flags, applied in this order when set.
enum eSpectrumOptions : int {
    SPECTRUM_LOG = 1,
    SPECTRUM_LINEAR_DETREND = 2,
    SPECTRUM_DIFFERENCE_DETREND = 4,
    SPECTRUM_CENTER = 8,
    SPECTRUM_WINDOW = 16,
};

class CSpectrumAnalyzer {
public:
    CSpectrumAnalyzer();
    ~CSpectrumAnalyzer();
    CSpectrumAnalyzer(const CSpectrumAnalyzer&) = delete;
    CSpectrumAnalyzer& operator=(const CSpectrumAnalyzer&) = delete;

    // A new size discards every array and result; the current size keeps them.
    void SetSize(int n);
    void SetOption(int flag, int on);
    // The N values of series, prepared and transformed (bInverse 0: forward). FALSE at size 0 or
    // when the arrays are missing.
    BOOL Run(const double* series, int bInverse);
    // The power spectrum of the current work array, N values, owned by the engine and valid until
    // the next SetSize; null when an array is missing.
    const double* GetPowerSpectrum(int* pCount);

    int GetSize() const { return m_nSize; }
    int GetOptions() const { return m_nOptions; }
    const double* GetWork() const { return m_pWork; }
    const double* GetData() const { return m_pData; }

    CFourierTransform* m_pTransform = nullptr;
    double* m_pWork = nullptr;  // 2N: real, imaginary, ...
    double* m_pData = nullptr;  // N: the series after the transforms
    double* m_pPower = nullptr; // N
    int m_nOptions = 0;
    int m_nSpectrumLength = 0; // N / 2
    int m_nSize = 0;
    int m_nDifferenceLag = 10;

private:
    void FreeArrays();
};

// The guarded creation and release of the family of SafeArray.h.
BOOL CreateFourierTransform(CFourierTransform** pp);
BOOL CreateSpectrumAnalyzer(CSpectrumAnalyzer** pp);
BOOL DeleteSpectrumAnalyzer(CSpectrumAnalyzer** pp);
