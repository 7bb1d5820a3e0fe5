// The showcase's security views page: the views server's summation view with its four sections
// and its chart of the daily fixture's last bars, predictions and a trade running into the
// future, beside the fundamentals view filled from a fake record and the basic information
// view, pictured as OUT-summation.png.
#pragma once

#include <string>

// With verify, checks a verdict's colour, the trade's region and the chart's future zone.
bool WriteSummationViewsPage(const std::string& path, bool fromScreen, bool verify);
