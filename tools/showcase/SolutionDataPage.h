// The showcase's page of the current solution and the security's data: the current solution's
// view (its two lists, the values graph with the divider and the walk-forward line, the error
// strip chart with three lines) beside the data view with indicator columns over the daily
// fixture, pictured as OUT-solution-data.png.
#pragma once

#include <string>

// With verify, checks the divider's colour, a pixel of an error line at the strip chart's right
// edge and the background of an odd row of the data list.
bool WriteSolutionDataPage(const std::string& path, bool fromScreen, bool verify);
