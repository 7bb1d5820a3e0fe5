// The portfolio columns page: the portfolio view's list with the headers of the four column sets
// the program installs, items in bold, one above the other, pictured as OUT-portfolio-columns.png.
#pragma once

#include <string>

// Writes the picture; with verify, probes the "Market Watch" header. Answers whether both worked.
bool WritePortfolioColumnsPage(const std::string& path, bool fromScreen, bool verify);
