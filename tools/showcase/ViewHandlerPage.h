// The showcase's view handler page: the navigation tree as the view handler builds it with
// recording servers adding their items (the security and system roots greyed without a file), the
// header bar with an intraday symbol header, and the push pin pinned and unpinned, pictured as
// OUT-viewhandler.png.
#pragma once

#include <string>

// Writes the picture; with verify, checks a greyed item's image, the pinned image and the pin's
// transparent corner. Answers whether both worked.
bool WriteViewHandlerPage(const std::string& path, bool fromScreen, bool verify);
