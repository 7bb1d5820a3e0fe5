// The tech chart page: the chart window over the S&P 500 file through the real loader, pictured
// three ways: candles for a year with volume, averages, bands, RSI and two transactions
// (OUT-tech-chart.png), bars for three years on the logarithmic scale (OUT-tech-chart-log.png) and
// lines in percent for six months (OUT-tech-chart-percent.png).
#pragma once

#include <string>

// Writes the three pictures next to `path` (its name with the suffixes above); with verify, checks
// a rising and a falling candle body, the last close point and the right scale's top label.
bool WriteTechChartPage(const std::string& path, const std::string& priceFile, bool fromScreen, bool verify);
