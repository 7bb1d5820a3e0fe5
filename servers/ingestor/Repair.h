// The rewrite of a damaged intraday data file.
#pragma once

#include "platform/core/String.h"
#include "platform/core/Time.h"

#include "interfaces/TProxySettings.h" // stConnectionParams

// TRUE when the file was rewritten and replaced. Only files of the written form (date, time,
// open, high, low, close, volume, no seconds) are rewritten.
BOOL RepairIntradayDataFile(const CString& path, const CString& symbol, stConnectionParams* connectionParams);

// TRUE when time is the market's opening on its own day, or when that opening cannot be found
// (a time outside the calendar's years): an empty bar there is one to leave out.
BOOL IsAtMarketOpening(LONGLONG time, const CTimeSpan& offset);
