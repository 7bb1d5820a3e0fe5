// The portfolio rows page: the portfolio view over a built-in portfolio (an expanded group with
// quotes, holdings and predictions, a collapsed group with its totals), pictured as
// OUT-portfolio-rows.png.
#pragma once

#include <string>

// Writes the picture; with verify, probes a green change cell, the selection colour, the totals
// background, a bold and a shadowed cell and a trend line pixel. Answers whether both worked.
bool WritePortfolioRowsPage(const std::string& path, bool fromScreen, bool verify);
