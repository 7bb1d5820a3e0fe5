// The showcase's graphics page: a graphics window with a gradient, custom static texts (a rotated
// caption, a red negative number) and the window's owner-drawn popup menu open over it, pictured
// as OUT-graphics.png.
#pragma once

#include <string>

// Writes the picture; with verify, checks the gradient's ends, the highlighted item and the check
// cell. Answers whether both worked.
bool WriteGraphicsPage(const std::string& path, bool fromScreen, bool verify);
