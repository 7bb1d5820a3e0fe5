// The closes of the shared daily S&P 500 history, oldest first, for the benchmarks that read it.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

template <class T> std::vector<T> ReadSharedCloses()
{
    std::vector<T> closes;
    std::ifstream in(std::string(ZEVA_SHARED_TESTDATA) + "/prices/SP500.csv");
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::stringstream fields(line);
        std::string f[5];
        for (std::string& s : f)
            std::getline(fields, s, ',');
        if (!f[4].empty()) closes.push_back(static_cast<T>(std::stod(f[4])));
    }
    return closes;
}
