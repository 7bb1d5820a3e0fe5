// The showcase's views server page: the navigation tree with the server's items (the trade
// system's greyed, the others enabled) beside an interactive graph of two days of five-minute
// bars with its day separator and label, pictured as OUT-views.png.
#pragma once

#include <string>

// With verify, checks that a trade-system item was drawn greyed, a security item was not, and
// that the separator line lies where the second day starts.
bool WriteViewsPage(const std::string& path, bool fromScreen, bool verify);
