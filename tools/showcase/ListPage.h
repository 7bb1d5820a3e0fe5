// The extended list's page: a report list with a sort arrow, a check column, percent, gradient,
// bold, disabled, graph and image cells and an overflowing text, beside an empty list showing its
// text; pictured as OUT-list.png.
#pragma once

#include <string>

// Writes the picture; with verify, checks a few probes. Answers whether both worked.
bool WriteListPage(const std::string& path, bool fromScreen, bool verify);
