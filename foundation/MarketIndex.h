// The market a security trades on, from its symbol's exchange suffix.
#pragma once

#include "platform/core/String.h"

// 0 (the home market, and every symbol without a known suffix) .. 30.
int GetMarketFromSymbol(const CString& symbol);
