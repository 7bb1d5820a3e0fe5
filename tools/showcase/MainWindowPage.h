// The main program as it starts: the application object runs its start-up on a temporary
// settings store and data folder and opens its main window with an untitled document, pictured
// as OUT-main-window.png.
#pragma once

#include <string>

// Writes the picture; with verify, checks a few probes. Answers whether it worked.
bool WriteMainWindowPage(const std::string& path, bool fromScreen, bool verify);

// The main window with a trained prediction file: "New" on the S&P 500's history, both systems
// trained for a few generations and stopped, the file saved; pictured as OUT-trained-file.png.
bool WriteTrainedFilePage(const std::string& path, const std::string& priceFile, bool fromScreen,
                          bool verify);

// The main window with the "View" menu open on its navigation popups (the tree from recording
// view servers) and the portfolio's popup open beside it; pictured as OUT-navigation-menu.png.
bool WriteNavigationMenuPage(const std::string& path, bool fromScreen, bool verify);

// The main window with a new prediction file on the S&P 500's history open and its owner-drawn
// "File" menu dropped down ("Print..." greyed, the recent-file submenus); pictured as
// OUT-file-menu.png.
bool WriteFileMenuPage(const std::string& path, const std::string& priceFile, bool fromScreen, bool verify);
