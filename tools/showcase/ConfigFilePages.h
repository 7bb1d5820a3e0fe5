// The showcase's pages of the open prediction file's engines, each over a view area with the
// engines' own values loaded: advanced training options (OUT-config-advtraining.png), the
// indicators with the selection window (-config-indicators) and with optimised indicators
// (-config-indicators-optimized), the net's parameters (-config-netparams), the genetic parameters
// (-config-genetic), the trade system's general page (-config-tsgeneral) and its trade
// constraints (-config-constraints).
#pragma once

#include <functional>
#include <string>

// Writes the seven pictures at the paths made from their suffixes; with verify, probes what each
// must show.
bool WriteConfigFilePages(const std::function<std::string(const char*)>& pathFor, bool fromScreen,
                          bool verify);
