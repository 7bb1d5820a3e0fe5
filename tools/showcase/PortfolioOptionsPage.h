// The portfolio options page: the portfolio view's options dialog with the export ticked, its two
// spins, the link to the user's page on the web portfolio service, the account fields with a typed
// password and the font size box, pictured as OUT-portfolio-options.png.
#pragma once

#include <string>

// Writes the picture; with verify, probes the ticked check box, the link's colour and the masked
// password field. Answers whether both worked.
bool WritePortfolioOptionsPage(const std::string& path, bool fromScreen, bool verify);
