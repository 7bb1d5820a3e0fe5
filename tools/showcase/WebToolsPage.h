// The showcase's web tools page: the brokerage ratings tool with the rows of a canned results
// file, its status and update controls, beside the web browser tool with its tool bar, its address
// box holding two visited pages and the browser control's panel naming the page it handed to the
// user's browser.
#pragma once

#include <string>

// With verify, checks a tinted row, the tool bar's background, the panel and its link.
bool WriteWebToolsPage(const std::string& path, bool fromScreen, bool verify);
