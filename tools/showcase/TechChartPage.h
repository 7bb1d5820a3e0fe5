// The tech chart page: the chart window over the S&P 500 file through the real loader, pictured
// three ways: candles for a year with volume, averages, bands, RSI and two transactions
// (OUT-tech-chart.png), bars for three years on the logarithmic scale (OUT-tech-chart-log.png) and
// lines in percent for six months (OUT-tech-chart-percent.png).
#pragma once

#include <string>

// Writes the three pictures next to `path` (its name with the suffixes above); with verify, checks
// a rising and a falling candle body, the last close point and the right scale's top label.
bool WriteTechChartPage(const std::string& path, const std::string& priceFile, bool fromScreen, bool verify);

// The tech chart in use (OUT-tech-chart-ui.png): the chart dialog over the S&P 500 file beside its
// popup menu as the window prepared it, and "Customize Chart" on its Appearance page
// (OUT-tech-chart-ui-customize.png). With verify, checks that "Hide Cursor" is checked and
// "Customize..." is not, a colour row's background and the preview's gradient ends.
bool WriteTechChartUIPage(const std::string& menuPath, const std::string& customizePath,
                          const std::string& priceFile, bool fromScreen, bool verify);
