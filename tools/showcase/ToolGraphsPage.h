// The tools' graphs page: a histogram of the S&P 500's daily close changes, a contour plot with a
// middle colour, plain and up/down coloured volume bars, and an owner-coloured tool bar, pictured
// as OUT-tool-graphs.png.
#pragma once

#include <string>

// Writes the picture from the price file; with verify, checks a few probes. Answers whether both
// worked.
bool WriteToolGraphsPage(const std::string& path, const std::string& priceFile, bool fromScreen, bool verify);
