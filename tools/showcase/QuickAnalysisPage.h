// The showcase's quick analysis page: the quick analysis tool of the tools server after a run over
// the project's canned portal pages for ABC, with its report rows, the gauge with its marker and end
// bitmaps, and the income graph.
#pragma once

#include <string>

// With verify, checks both ends of the gauge's colour band, a blue section title and the blue
// annual income line.
bool WriteQuickAnalysisPage(const std::string& path, bool fromScreen, bool verify);
