// A daily price history read from a CSV file of the form
// date,open,high,low,close,adjclose,volume (the shared test data's), oldest first.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/Time.h"

struct TPriceHistory {
    std::vector<__time64_t> dates;
    std::vector<float> open, high, low, close, volume;
    int Count() const { return static_cast<int>(close.size()); }
};

// Empty when the file cannot be read; rows without a volume are left out.
inline TPriceHistory ReadPriceHistory(const std::string& path)
{
    TPriceHistory h;
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::stringstream fields(line);
        std::string f[7];
        for (std::string& s : f)
            std::getline(fields, s, ',');
        if (f[6].empty()) continue;
        const CTime day(std::stoi(f[0].substr(0, 4)), std::stoi(f[0].substr(5, 2)),
                        std::stoi(f[0].substr(8, 2)), 0, 0, 0);
        h.dates.push_back(day.GetTime());
        h.open.push_back(std::stof(f[1]));
        h.high.push_back(std::stof(f[2]));
        h.low.push_back(std::stof(f[3]));
        h.close.push_back(std::stof(f[4]));
        h.volume.push_back(std::stof(f[6]));
    }
    return h;
}
