// The showcase's chart tool page: the tools server's technical chart with its stock list of a
// daily, an intraday and a 24-hour investment, an intraday file loaded in candle mode, and beside
// it the prepared chart menu's "Raw Values" and "Range" submenus.
#pragma once

#include <string>

// With verify, checks an image of the stock list and a checked and a greyed item of the menu.
bool WriteTechChartToolPage(const std::string& path, bool fromScreen, bool verify);
// SP500 as candles over three months with the volume by rule 1, the averages, the RSI on the
// right-hand scale, an open trade's mark, the cross-hair and the values list.
bool WriteTechChartDrawingPage(const std::string& path, const std::string& sp500, bool fromScreen,
                               bool verify);
