// The advanced graph page: an investment's bid/ask/trade graph over a fixed stream made from the
// last 100 bars of a price file on one day, with alerts, an open trade, the day's levels, the
// ask/bid sizes, the predictor strip and the gain read-out, pictured as OUT-advanced-graph.png.
#pragma once

#include <string>
#include <vector>

// Writes the picture from the price file; with verify, checks a few probes. Answers whether both
// worked.
bool WriteAdvancedGraphPage(const std::string& path, const std::string& priceFile, bool fromScreen,
                            bool verify);

// One bar of a price file.
struct GraphBar {
    float open, high, low, close;
    double volume;
};
// The last count bars of a price file, oldest first; empty when it cannot be read.
std::vector<GraphBar> ReadLastPriceBars(const std::string& path, int count);
