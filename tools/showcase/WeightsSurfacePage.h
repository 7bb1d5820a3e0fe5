// The showcase's page of the net weights views: the 3D surface of a fake network of 20 hidden
// neurons and 60 weights each, with its walls, grid and rotated labels, beside the 2D plot of the
// same weights with its day dividers, pictured as OUT-weightssurface.png.
#pragma once

#include <string>

// With verify, checks a surface pixel's gradient colour, a wall and a day divider.
bool WriteWeightsSurfacePage(const std::string& path, bool fromScreen, bool verify);
