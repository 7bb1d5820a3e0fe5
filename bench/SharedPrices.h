// The closes of the shared daily S&P 500 history, oldest first, for the benchmarks that read it.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

template <class T> std::vector<T> ReadSharedCloses()
{
    std::vector<T> closes;
    std::ifstream in(std::string(ZEVA_TESTDATA) + "/prices/SP500.csv");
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

// The history, then the history again scaled to go on from its last close, up to `count` values.
template <class T> std::vector<T> ContinuedSharedCloses(size_t count)
{
    const std::vector<T> history = ReadSharedCloses<T>();
    std::vector<T> c = history;
    while (!history.empty() && c.size() < count) {
        const T scale = c.back() / history.front();
        for (size_t i = 0; i < history.size() && c.size() < count; ++i)
            c.push_back(history[i] * scale);
    }
    return c;
}
