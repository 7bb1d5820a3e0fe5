// The money-flow page: an investment's money-flow graph over a fixed trade stream made from the
// last 300 bars of a price file on one day, pictured with the money-flow bars and with the
// money-flow line.
#pragma once

#include <string>

// Writes both pictures from the price file; with verify, checks a few probes. Answers whether all
// worked.
bool WriteMoneyFlowPage(const std::string& barsPath, const std::string& linePath,
                        const std::string& priceFile, bool fromScreen, bool verify);
