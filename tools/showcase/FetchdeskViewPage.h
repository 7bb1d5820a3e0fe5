// The data retrieval program's page: its list view in a plain frame with six securities (each
// status image, a row added and not yet downloaded, alternating colours, one selected), the range
// pickers and combo, and a download halfway; beside it the New Symbol dialog and the about box.
// Pictured as OUT-fetchdesk-view.png.
#pragma once

#include <string>

// Writes the picture; with verify, checks the images', the selection's and the bar's colours.
bool WriteFetchdeskViewPage(const std::string& path, bool fromScreen, bool verify);
