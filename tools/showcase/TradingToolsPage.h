// The showcase's trading tool pages: the stops-and-exits calculator, the maximum drawdown tool and
// the profit calculator of the tools server, on the S&P 500's daily closes held in two open trades.
#pragma once

#include <string>

// With verify, checks the danger bar's fill, the risk bar's fill and the profit calculator's dark
// green exit and dark red stop cells.
bool WriteTradingToolPages(const std::string& exitsPath, const std::string& drawDownPath,
                           const std::string& profitPath, const std::string& prices, bool fromScreen,
                           bool verify);
