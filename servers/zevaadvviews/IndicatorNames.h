// The display names of the prediction system's input indicators, as the analysis views and the
// solution export files show them (the files' column headings keep these texts as they are).
#pragma once

#include "platform/core/String.h"

// An input indicator as the prediction system describes it.
struct TIndicatorRef {
    int code = 0;          // 0 to 115
    int period = 0;        // in bars or days; 0 when it has none
    int movingAverage = 0; // the kind, for codes 44, 45 and 115 only: 0 standard … 6 centered
    int bars = 0;          // 1: the period counts bars (intraday data), 0: days
};

inline constexpr int kIndicatorCodeCount = 116;

CString GetIndicatorName(const TIndicatorRef& reference);
