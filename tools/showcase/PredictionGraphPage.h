// The showcase's prediction graph page: the advanced views' prediction graph docked over the
// S&P 500's last bars with five stand-in best solutions, their combined line, the volume bars and
// the three period markers, pictured as OUT-predgraph.png.
#pragma once

#include <string>

// With verify, checks a period marker, the combined line and a volume bar in the picture.
bool WritePredictionGraphPage(const std::string& path, const std::string& pricesCsv, bool fromScreen,
                              bool verify);
