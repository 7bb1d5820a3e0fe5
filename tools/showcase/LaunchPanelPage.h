// The launch panel page: the start page with both recent-file lists (one prediction file missing,
// on its light-red row) beside the file deletion dialog in portfolio mode with "Delete Physical
// File" ticked and the group editor on the middle of three groups, pictured as
// OUT-launch-panel.png.
#pragma once

#include <string>

// Writes the picture; with verify, probes the missing file's row, a group box's header and the
// locked entry check box. Answers whether both worked.
bool WriteLaunchPanelPage(const std::string& path, bool fromScreen, bool verify);
