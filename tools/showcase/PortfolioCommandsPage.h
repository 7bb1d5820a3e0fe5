// The portfolio commands page: the portfolio view with an investment row's context menu open and
// its first entry highlighted, pictured as OUT-portfolio-commands.png, and the mass symbol import
// dialog halfway through a run of a hundred symbols, pictured as OUT-portfolio-commands-import.png.
#pragma once

#include <string>

// Writes both pictures; with verify, probes the menu's highlighted entry, the import progress
// bar's fill and the stop button's face. Answers whether all worked.
bool WritePortfolioCommandsPage(const std::string& menuPath, const std::string& importPath, bool fromScreen,
                                bool verify);
