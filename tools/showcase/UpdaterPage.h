// The updater's page: its dialog after a check (rows with the three status images, versions and
// sizes, the total row, the progress bar and the scrolling notice) beside its about box, pictured
// together as OUT-updater.png.
#pragma once

#include <string>

// Writes the picture; with verify, checks the row colours, the status images and the about box's
// base colour. Answers whether both worked.
bool WriteUpdaterPage(const std::string& path, bool fromScreen, bool verify);
