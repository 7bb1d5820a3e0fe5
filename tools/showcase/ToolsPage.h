// The showcase's tools page: the view handler with the tools server's own object, its "Tools"
// group in the tree under a bold root and the chance-of-success tool over the view area, pictured
// as OUT-tools.png.
#pragma once

#include <string>

// With verify, checks the bold root row of the group and a slider strip of the tool.
bool WriteToolsPage(const std::string& path, bool fromScreen, bool verify);
