// The stock ticker page: the ticker strip mid-scroll with an alerted name flashing gold, above the
// column selector on a saved view with both lists filled and a shown column selected, pictured as
// OUT-stock-ticker.png.
#pragma once

#include <string>

// Writes the picture; with verify, probes a rising price's green text, the strip's background and
// the selector's selected row. Answers whether both worked.
bool WriteStockTickerPage(const std::string& path, bool fromScreen, bool verify);
