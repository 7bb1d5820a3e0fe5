// The investment editor's pages: the General page of a stock whose data file is missing (its path
// on light red) and the Alerts page with one armed and one triggered rule after a quote that rose
// (the green arrow), pictured as OUT-investment-pages.png, and the pop-up
// window of a hit price alert with its bell, pictured as OUT-investment-pages-alert.png.
#pragma once

#include <string>

// Writes both pictures; with verify, probes the missing path, the triggered rule's grey row, the
// arrow and the bell.
// Answers whether all worked.
bool WriteInvestmentEditorPages(const std::string& pagesPath, const std::string& alertPath, bool fromScreen,
                                bool verify);
