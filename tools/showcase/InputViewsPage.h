// The showcase's page of the input evaluation and the visual net: the Evaluate Inputs view of a
// fake solution as its list and as its bars, and the visual net of a fake 12-4-1 network, pictured
// as OUT-inputviews.png.
#pragma once

#include <string>

// With verify, checks a bar, an input neuron's fill and a significant line.
bool WriteInputViewsPage(const std::string& path, bool fromScreen, bool verify);
