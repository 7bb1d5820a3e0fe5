// The graphs page: a chart control with three lines over the S&P 500's last closes, a 3-D pie of
// the traded volume per year and a histogram of 2019's closes, pictured as OUT-graphs-basic.png.
#pragma once

#include <string>

// Writes the picture from the price file; with verify, checks a few probes. Answers whether both
// worked.
bool WriteGraphsPage(const std::string& path, const std::string& priceFile, bool fromScreen, bool verify);
