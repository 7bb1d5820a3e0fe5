// The showcase's frame window: a menu, a tool bar, a status bar with an owner-drawn part and a
// view, pictured as OUT-frame.png.
#pragma once

#include <string>

// Writes the picture; with verify, checks a few probes. Answers whether both worked.
bool WriteFramePage(const std::string& path, bool fromScreen, bool verify);
