// The showcase's page of the advanced views server's exporter and trade system graph: the
// solution exporter on its parameter page with the range slider and on its indicator page, and
// the trade system graph over the harness's daily fixture with its bars, volume, a shaded trade
// and the equity curve, pictured as OUT-exporttradegraph.png.
#pragma once

#include <string>

// With verify, checks the slider's selection strip, the equity line and the trade's region.
bool WriteExportTradeGraphPage(const std::string& path, bool fromScreen, bool verify);
