// The arithmetic of the auto-correlation tool, over plain arrays: the lag coefficients of the
// newest closes, the lag counts a history allows, the curve's pixel mapping and the hover text.
#pragma once

#include "platform/core/String.h"
#include "platform/core/wintypes.h"

// The newest closes that every lag compares: a quarter of the history, at least this many.
inline constexpr int kMinCorrelationWindow = 50;

// What a history of `bars` closes allows, with the lag count kept from an earlier load (-1: none).
struct stAutoCorrelationLimits {
    int window = 0;    // bars / 4
    int maxLag = 0;    // bars / 2
    int sliderMin = 0; // maxLag / 5
    int lags = 0;      // the lag count to show
    BOOL insufficient = TRUE;
};
stAutoCorrelationLimits GetAutoCorrelationLimits(int bars, int keptLags);

// coefs[k] := the correlation of x[0 .. w) with x[k .. k + w), w = n / 4, for k below lags; x runs
// newest first and lags is at most n / 2. FALSE, writing nothing, without data or with w below 50.
BOOL CalculateCorrelations(const double* x, int n, double* coefs, int lags);

// The curve's y of a coefficient between inner's bottom (the smallest, `minimum`) and top (1.0);
// the bottom when the span is empty.
int CorrelationToY(double value, double minimum, int top, int bottom);
// The lag under x: (x - margin) / scale truncated, clamped to 0 .. lags - 1.
int LagAtX(int x, int margin, double scale, int lags);

// "%i Day Lag is  %+0.2f%% Correlated", or the "Bar" form for intraday data.
CString FormatLagText(int lag, double coefficient, BOOL intraday);
