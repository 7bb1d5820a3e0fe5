// TAddSymbolsRequest: the record of UM_ADDTOPORTFOLIO, asking the portfolio view to add one
// symbol (with a data location to preset) or several {symbol, name} pairs. Broadcast as a copy
// per receiving window, so each receiver reads its own.
#pragma once

#include <vector>

#include "platform/core/String.h"
#include "platform/core/wintypes.h"

struct TAddSymbolsPair {
    CString Symbol;
    CString Name;
};

struct TAddSymbolsRequest {
    // Non-zero when the pairs hold several rows to add.
    DWORD dwFlags = 0;
    CString Symbol;
    // A data location to preset; empty when none.
    CString SecondText;
    std::vector<TAddSymbolsPair> Pairs;
};
