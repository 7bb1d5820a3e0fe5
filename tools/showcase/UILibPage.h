// The user-interface library's page: its tree, tab, progress and spin controls and a tooltip
// balloon, pictured as OUT-uilib.png.
#pragma once

#include <string>

// Writes the picture; with verify, checks a few probes. Answers whether both worked.
bool WriteUILibPage(const std::string& path, bool fromScreen, bool verify);
