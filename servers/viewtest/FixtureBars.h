// The price bars of the harness's fixtures: 60 daily bars (testdata/daily60.csv) and 120
// five-minute bars over two trading days (testdata/fiveminute120.csv), oldest first.
#pragma once

#include <string>
#include <vector>

#include "platform/core/wintypes.h"

namespace viewtest {

struct TFixtureBars {
    std::vector<__int64> times; // local time of each bar's close
    std::vector<float> open, high, low, close;
    std::vector<int> volume;
};

// The full path of a fixture of the harness.
std::string FixturePath(const char* name);
// Reads "date,open,high,low,close,adjclose,volume" (daily, closed at 16:00) or
// "date,time,open,high,low,close,volume" (intraday) rows; empty when the file cannot be read.
TFixtureBars LoadFixtureBars(const std::string& path);

} // namespace viewtest
