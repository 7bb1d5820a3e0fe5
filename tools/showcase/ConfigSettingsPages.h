// The showcase's global settings pages of the configuration server, each over a view area with
// stored values of its own loaded: graphics (OUT-config-graphics.png), display and formatting
// (-config-display), startup options (-config-startup), online settings (-config-online), online
// brokerage (-config-brokerage) and the global training options (-config-training).
#pragma once

#include <functional>
#include <string>

// Writes the six pictures at the paths made from their suffixes; with verify, probes what each
// must show.
bool WriteConfigSettingsPages(const std::function<std::string(const char*)>& pathFor, bool fromScreen,
                              bool verify);
