// The data retrieval program's main window: the skinned frame with its menu, tool bar and status
// bar around the list view, on a list opened from its file (current rows and rows behind, one that
// failed). Pictured as OUT-fetchdesk-frame.png.
#pragma once

#include <string>

// Writes the picture; with verify, checks the rows, their status images and the tool bar's colour.
bool WriteFetchdeskFramePage(const std::string& path, bool fromScreen, bool verify);
