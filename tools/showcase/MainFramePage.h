// The main program's main frame at 1024 x 768: its menu bar, the standard bar, the tools bar and
// the five status panes at a fixed clock, pictured as OUT-mainframe.png; and the frame minimised
// into the notification area while training, as OUT-mainframe-tray.png.
#pragma once

#include <string>

// Writes the pictures; with verify, checks a few probes. Answers whether both worked.
bool WriteMainFramePage(const std::string& path, const std::string& trayPath, bool fromScreen, bool verify);
