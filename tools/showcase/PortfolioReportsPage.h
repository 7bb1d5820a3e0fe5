// The portfolio reports page: over a portfolio built here whose trades use the shared S&P 500
// closes, the trades report grouped by symbol with its sub-totals and totals beside the allocation
// report by symbol as its three-dimensional pie, pictured as OUT-portfolio-reports.png.
#pragma once

#include <string>

// Writes the picture from the price file; with verify, probes a gain cell's text, a sub-total
// separator row and a pie slice. Answers whether both worked.
bool WritePortfolioReportsPage(const std::string& path, const std::string& priceFile, bool fromScreen,
                               bool verify);
