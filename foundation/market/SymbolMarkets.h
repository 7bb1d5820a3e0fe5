// The market of a security symbol from its exchange suffix, and the country code its regional
// web hosts use.
#pragma once

#include "platform/core/String.h"

// 0 for the home market and for a symbol without a known suffix; otherwise 1 to 30.
int GetMarketFromSymbol(const CString& symbol);
// Two lower-case letters, or empty for a market without a code.
CString GetMarketCountryCode(int market);
BOOL MarketUsesCountryCode(int market);
