// The indicators page: the indicator selection window in input mode over the S&P 500's prices,
// located and analysed, with the summation page in front (OUT-indicators.png) and page 1 after the
// automatic choice (OUT-indicators-autoselect.png).
#pragma once

#include <string>

// Writes both pictures; with verify, checks a selected row's image, the tab face and the
// coefficient texts. Answers whether all of it worked.
bool WriteIndicatorsPage(const std::string& path, const std::string& autoSelectPath,
                         const std::string& priceFile, bool fromScreen, bool verify);
