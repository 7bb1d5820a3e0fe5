// The portfolio list's snapshot pop-ups: a quote with its price mini chart over the shared prices,
// a prediction with its confidence gauge and a collapsed group with its totals, side by side,
// pictured as OUT-snapshots.png.
#pragma once

#include <string>

// Writes the picture; with verify, probes the gauge's bar, a mini chart's background and a red
// total. Answers whether both worked.
bool WriteSnapshotsPage(const std::string& path, const char* pricesPath, bool verify);
