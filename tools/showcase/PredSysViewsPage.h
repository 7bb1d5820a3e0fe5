// The showcase's prediction system page: the views server's output view filled from the daily
// fixture (the list with its gradient total row and shadowed texts, the price bars and the
// predicted line) beside the details view with its training history chart, pictured as
// OUT-predsys.png.
#pragma once

#include <string>

// With verify, checks the total row's gradient on both rows it spans, a text and a shadow pixel
// of its label, a bar's tick and the predicted line's colour right of the last bar.
bool WritePredSysViewsPage(const std::string& path, bool fromScreen, bool verify);
