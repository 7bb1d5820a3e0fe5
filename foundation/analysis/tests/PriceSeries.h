// Reads the shared daily price file (date,open,high,low,close,adjclose,volume) for tests.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// The five columns run in parallel: index i is the same row in each, and Size() counts on that by
// measuring close alone.
struct TestPriceSeries {
    std::vector<double> open, high, low, close, volume;

    int Size() const { return static_cast<int>(close.size()); }

    template <class T> static std::vector<T> As(const std::vector<double>& v)
    {
        return std::vector<T>(v.begin(), v.end());
    }
};

inline TestPriceSeries LoadSP500()
{
    TestPriceSeries s;
    std::ifstream in(std::string(ZEVA_TESTDATA) + "/prices/SP500.csv");
    std::string line;
    std::getline(in, line); // header
    while (std::getline(in, line)) {
        std::stringstream fields(line);
        std::string date, open, high, low, close, adjclose, volume;
        // A row with fewer than seven fields is skipped before anything is appended, so the
        // columns keep equal lengths. An empty last field also fails the read and drops the row.
        if (!std::getline(fields, date, ',') || !std::getline(fields, open, ',') ||
            !std::getline(fields, high, ',') || !std::getline(fields, low, ',') ||
            !std::getline(fields, close, ',') || !std::getline(fields, adjclose, ',') ||
            !std::getline(fields, volume, ','))
            continue;
        // std::stod throws on text that doesn't start with a number, which ends the load.
        s.open.push_back(std::stod(open));
        s.high.push_back(std::stod(high));
        s.low.push_back(std::stod(low));
        s.close.push_back(std::stod(close));
        s.volume.push_back(std::stod(volume));
    }
    return s;
}
