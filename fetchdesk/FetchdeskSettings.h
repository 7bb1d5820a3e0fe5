// The data retrieval program's settings in its profile (`Settings`): the data folder of new
// symbols, the main window's placement and the folder the last data-file search began in; and
// their move from an older installation's key, done once at start-up.
#pragma once

#include "platform/core/wintypes.h"

namespace fdsettings {

constexpr const char* kSection = "Settings";
constexpr const char* kDataDirectory = "DataDirectory";
constexpr const char* kMainWndPos = "MainWndPos";
// The older installation's key, below HKEY_CURRENT_USER, with the same values in its `Settings`.
constexpr const char* kLegacyKey = "Software\\Veltrane Science\\Fetchdesk";
constexpr const char* kLegacySettings = "Software\\Veltrane Science\\Fetchdesk\\Settings\\";
// The size of a stored window placement.
constexpr UINT kPlacementBytes = 44;

} // namespace fdsettings

// On a start without a data folder: takes the older installation's data folder (else the user's
// Documents folder) and its window placement when that has the placement's size, then deletes
// the older key. A start that has a data folder already changes nothing.
void LoadFetchdeskSettings();
