// Writes the trade system output view's rows into its lists.
#pragma once

#include <vector>

#include "servers/zevaviews/TradeSysOutputModel.h"

class CListCtrlExt;

// Writes the summary rows into the list. The names are written anew (every row deleted first)
// only when the list's row count does not fit the breakdown (41 or more rows with it, exactly 39
// without); the long and short sections are added only while the list is shorter than their
// end. Then every value is written. TRUE when the names were written anew.
BOOL WriteSummaryList(CListCtrlExt& list, const std::vector<TSummaryRow>& rows, bool breakdown);

// Drawing is suspended meanwhile.

// Empties the value columns of the summary list.
void EmptySummaryValues(CListCtrlExt& list);
