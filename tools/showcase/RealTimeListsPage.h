// The real-time lists page: a time-and-sales list and a level II book of an investment fed from a
// fixed stream made from the last 30 bars of a price file, pictured side by side as
// OUT-realtime-lists.png.
#pragma once

#include <string>

// Writes the picture from the price file; with verify, checks a few probes. Answers whether both
// worked.
bool WriteRealTimeListsPage(const std::string& path, const std::string& priceFile, bool fromScreen,
                            bool verify);
