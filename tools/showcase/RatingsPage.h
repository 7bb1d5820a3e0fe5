// The showcase's ratings page: the rating tools' list filled from a canned "BR.csv", with its
// tinted strong rows, red entry levels and the header's sort mark; beside it, on a second
// picture, the rating types dialog and an alert box.
#pragma once

#include <string>

// With verify, probes a tinted row, a red entry-level cell and the sort mark.
bool WriteRatingsPage(const std::string& listPath, const std::string& dialogsPath, bool fromScreen,
                      bool verify);
