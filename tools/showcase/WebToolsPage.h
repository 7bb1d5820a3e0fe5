// The showcase's web tools page: the web browser tool over a view area with its tool bar, its
// address box holding two visited pages and the browser control's panel naming the page it
// handed to the user's browser.
#pragma once

#include <string>

// With verify, checks the tool bar's background, the panel and its link.
bool WriteWebToolsPage(const std::string& path, bool fromScreen, bool verify);
