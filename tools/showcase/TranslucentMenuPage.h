// A skinned dialog in translucent mode, pictured as OUT-translucent.png: where the desktop
// composites windows its frame is blended, elsewhere (offscreen) the plain frame, and the dialog says
// which. And a frame's menu bar with its letters underlined after Alt, as OUT-menukeys.png.
#pragma once

#include <string>

// Writes both pictures; with verify, checks a few probes. Answers whether all of it worked.
bool WriteTranslucentMenuPage(const std::string& dialogPath, const std::string& menuPath, bool fromScreen,
                              bool verify);
