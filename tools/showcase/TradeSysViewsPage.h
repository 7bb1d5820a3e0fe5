// The showcase's trade system page: the views server's output view filled from the harness's fake
// signal (the summary with its long and short sections, the position list) with the daily
// fixture's bars, a long and a short trade shaded and ringed in its graph, beside the details
// view showing the trades report, pictured as OUT-tradesys.png.
#pragma once

#include <string>

// With verify, checks the long region's blend, a ring of the entry marker, the report's rows and
// the heading band's gradient.
bool WriteTradeSysViewsPage(const std::string& path, bool fromScreen, bool verify);
