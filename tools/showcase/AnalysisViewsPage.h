// The showcase's page of three analysis views: the error correlation chart over a fake network's
// outputs for the harness's daily fixture, the input period histogram of five best solutions and
// the net's weights histogram with its layer lines, pictured as OUT-analysisviews.png.
#pragma once

#include <string>

// With verify, checks an evaluation point, a histogram bar and the chart's band.
bool WriteAnalysisViewsPage(const std::string& path, bool fromScreen, bool verify);
