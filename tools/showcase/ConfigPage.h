// The showcase's configuration page: the view handler with the configuration server's own object,
// its items in the tree and the Program Settings page over the view area, pictured as
// OUT-config.png; then a page refused without a file, its text in the message panel, as
// OUT-config-refusal.png.
#pragma once

#include <string>

// Writes both pictures; with verify, checks that the page lies exactly over the view area, that
// Apply shows the disabled face and that the refusal text was drawn in the panel.
bool WriteConfigPage(const std::string& path, const std::string& refusalPath, bool fromScreen, bool verify);
