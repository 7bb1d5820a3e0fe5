// The showcase's correlation tool pages: the cross-correlation of the S&P 500 with a copy of
// itself three days later, and the volatility analysis of the S&P 500.
#pragma once

#include <string>

// With verify, checks the per-span bar colours, a yellow curve pixel and the verdict, and the blue
// overlay line of the volatility plot with the list at a hovered cell.
bool WriteCorrelationToolPages(const std::string& crossPath, const std::string& volatilityPath,
                               const std::string& prices, bool fromScreen, bool verify);
