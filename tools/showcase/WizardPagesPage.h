// The new-file wizard's pages page: the basic information page on an index symbol, its market
// index combo in the symbol edit's place, beside the data parameters page in intraday mode with
// the custom interval spin, pictured as OUT-wizard-pages.png.
#pragma once

#include <string>

// Writes the picture; with verify, probes the index combo's place and the spin's buddy. Answers
// whether both worked.
bool WriteWizardPagesPage(const std::string& path, bool fromScreen, bool verify);
