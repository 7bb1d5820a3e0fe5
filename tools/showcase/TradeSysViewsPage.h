// The showcase's trade system page: the trade system's price graph over the daily fixture, with a
// long and a short trade shaded and ringed over the price bars and the volume panel, beside the
// views server's details view showing the trades report, pictured as OUT-tradesys.png.
#pragma once

#include <string>

// With verify, checks the long region's blend, a ring of the entry marker and the report's rows.
bool WriteTradeSysViewsPage(const std::string& path, bool fromScreen, bool verify);
