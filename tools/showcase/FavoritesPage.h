// The favourites menu's page: the Favorites submenu open over a folder of its own (two nested
// folders, a shortcut whose name holds "&", every shortcut with the link image); pictured as
// OUT-favorites.png.
#pragma once

#include <string>

// Writes the picture; with verify, checks the link image of a shortcut row and its absence on a
// folder row. Answers whether both worked.
bool WriteFavoritesPage(const std::string& path, bool fromScreen, bool verify);
