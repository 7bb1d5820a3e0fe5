// The main program as it starts: the application object runs its start-up on a temporary
// settings store and data folder and opens its main window with an untitled document, pictured
// as OUT-main-window.png.
#pragma once

#include <string>

// Writes the picture; with verify, checks a few probes. Answers whether it worked.
bool WriteMainWindowPage(const std::string& path, bool fromScreen, bool verify);
