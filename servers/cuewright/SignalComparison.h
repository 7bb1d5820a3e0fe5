// The comparison of two trade signals on their whole-data results: which of the two is better by
// the pass test, the direction of the market, the trade frequency and the weighted criteria.
#pragma once

#include "foundation/analysis/TPassCriteria.h"
#include "foundation/trading/TTransactionsGroup.h"

// 1 when the first list's results beat the second's, else 0 (also when either list or its P&L
// record is missing). The two weighted scores, when reached, go to the lists' BuildStamp.
int CompareSignals(TTransactionsGroup* first, TTransactionsGroup* second, const TPassCriteria& criteria,
                   int posAllowed, int strict, double threshold);
