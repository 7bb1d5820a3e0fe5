/*
 * Turns a history's length into window and lag limits, fills the lag coefficients, and maps them
 * to pixels and hover text.
 */
#include "servers/zevatools/tools/AutoCorrelationMath.h"

#include <algorithm>

#include "foundation/analysis/SeriesStats.h"

stAutoCorrelationLimits GetAutoCorrelationLimits(int bars, int keptLags)
{
    stAutoCorrelationLimits limits;
    limits.window = bars / 4;
    limits.insufficient = limits.window < kMinCorrelationWindow;
    // 199 bars give a window of 49 and stop here with the lag fields at 0; 200 bars give 50 and
    // pass.
    if (limits.insufficient) return limits;
    limits.maxLag = bars / 2;
    limits.sliderMin = limits.maxLag / 5;
    // For 1000 bars maxLag is 500: a kept 300 stays, while -1 or 500 gives 250.
    limits.lags = keptLags == -1 || keptLags >= limits.maxLag ? limits.maxLag / 2 : keptLags;
    return limits;
}

BOOL CalculateCorrelations(const double* x, int n, double* coefs, int lags)
{
    const int w = n / 4;
    if (!x || !coefs || w < kMinCorrelationWindow) return FALSE;
    // Every window must lie inside the data, whatever the caller asks.
    const int count = std::min(lags, n - w + 1);
    for (int k = 0; k < count; ++k)
        CalcCorrelationCoef<double>(x, x + k, w, &coefs[k]);
    return TRUE;
}

int CorrelationToY(double value, double minimum, int top, int bottom)
{
    const double span = 1.0 - minimum;
    if (span == 0) return bottom;
    // Pixel rows grow downwards, so top - bottom is negative and larger coefficients move up.
    return static_cast<int>(bottom + (value - minimum) / span * (top - bottom));
}

int LagAtX(int x, int margin, double scale, int lags)
{
    if (lags < 1) return 0;
    // A scale of zero or less selects lag 0 and avoids the division.
    const double at = scale > 0 ? (x - margin) / scale : 0.0;
    return static_cast<int>(std::clamp(at, 0.0, static_cast<double>(lags - 1)));
}

CString FormatLagText(int lag, double coefficient, BOOL intraday)
{
    CString text;
    text.Format(intraday ? "%i Bar Lag is  %+0.2f%% Correlated" : "%i Day Lag is  %+0.2f%% Correlated", lag,
                coefficient * 100);
    return text;
}
