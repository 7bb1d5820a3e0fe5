// The showcase's advanced views server page: the navigation tree with the "Analysis Views"
// branch, a floating view with its caption and icon over the page, and the magnifier over a
// striped picture, pictured as OUT-advviews.png.
#pragma once

#include <string>

// With verify, checks that the folder item was drawn enabled, that the floating view has its
// caption band, and that the magnifier shows a stripe three times as wide.
bool WriteAdvViewsPage(const std::string& path, bool fromScreen, bool verify);
