// The rewrite of a damaged intraday data file.
#pragma once

#include "platform/core/String.h"

#include "foundation/TProxySettings.h" // stConnectionParams

// TRUE when the file was rewritten and replaced. Only files of the written form (date, time,
// open, high, low, close, volume, no seconds) are rewritten.
BOOL RepairIntradayDataFile(const CString& path, const CString& symbol, stConnectionParams* connectionParams);
