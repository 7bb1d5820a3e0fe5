// The skinned frame's page: a frame window base with its owner-drawn menu bar and caption buttons,
// a custom tool bar with one hot button and a custom status bar with coloured panes and an image;
// pictured as OUT-qxframe.png.
#pragma once

#include <string>

// Writes the picture; with verify, checks a few probes. Answers whether both worked.
bool WriteQXFramePage(const std::string& path, bool fromScreen, bool verify);
