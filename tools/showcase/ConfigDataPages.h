// The showcase's data pages of the open prediction file: the data processing page on the daily
// S&P 500 of the shared test data (OUT-config-dataprocessing.png) with its graph window open
// (OUT-config-dataprocessing-graph.png), and the instant configurations page with its default
// choices (OUT-config-instant.png).
#pragma once

#include <functional>
#include <string>

// Writes the three pictures at the paths made from their suffixes, the prices read from the
// file; with verify, probes what each must show.
bool WriteConfigDataPages(const std::function<std::string(const char*)>& pathFor, const std::string& prices,
                          bool fromScreen, bool verify);
