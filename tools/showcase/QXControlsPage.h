// The progress and static-text controls' page: the built QXProgress and QXStatic modules hosted by
// CLSID in a dialog (a single bar, stacked bars, ticks with a caption, a vertical bar; thin, double
// and curved frames, a gradient interior, a line, a drop shadow and a web link), pictured as
// OUT-qxcontrols.png.
#pragma once

#include <string>

// Writes the picture; with verify, checks a bar's start colour, a frame ring and the shadow's
// darkest pixel. Answers whether both worked.
bool WriteQXControlsPage(const std::string& path, bool fromScreen, bool verify);
