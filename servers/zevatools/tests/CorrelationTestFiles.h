// Price files for the cross-correlation tests: a random walk, file k repeating it k entries later.
#pragma once

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/Time.h"
#include "platform/core/tests/ComTestSupport.h"

namespace corrtest {

// Row i holds walk[i + 100 - delay], so row 4 of a file with delay 4 equals row 0 of one with
// delay 0. The fixed seed gives every file the same walk. The delay must lie between 0 and 100, or
// the index leaves the array.
inline std::string WriteDelayedWalk(const comtest::TempDir& dir, const std::string& name, int delay,
                                    int entries = 722)
{
    constexpr int kLead = 100;
    std::vector<double> walk(static_cast<size_t>(entries + kLead));
    unsigned state = 12345;
    double v = 100;
    for (double& x : walk) {
        state = state * 1103515245u + 12345u;
        // Each step multiplies by 0.98 to 1.02, so the price moves by at most 2% and stays above
        // zero.
        v *= 1 + (static_cast<double>((state >> 8) % 2001) - 1000.0) / 50000.0;
        x = v;
    }
    const std::string path = dir.File(name);
    std::ofstream out(path, std::ios::binary);
    out << "Date,Open,High,Low,Close,Volume\n";
    const CTime first(2001, 1, 2, 0, 0, 0);
    for (int i = 0; i < entries; ++i) {
        const double c = walk[static_cast<size_t>(i + kLead - delay)];
        char line[160];
        std::snprintf(
            line, sizeof line, "%s,%.6f,%.6f,%.6f,%.6f,1000\n",
            CTime(first.GetTime() + static_cast<__time64_t>(i) * 86400).Format("%Y-%m-%d").GetString(), c, c,
            c, c);
        out << line;
    }
    return path;
}

} // namespace corrtest
