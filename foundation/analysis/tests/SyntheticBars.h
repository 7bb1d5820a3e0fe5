// A reproducible random walk of daily bars for tests and benchmarks: the same seed gives the
// same bars on every machine (integer generator, plain double arithmetic). Every 97th bar is
// flat and repeats the previous close, so ranges, changes and money flows of zero occur.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

struct TSyntheticBars {
    std::vector<double> high, low, close, volume;

    int Size() const { return static_cast<int>(close.size()); }
};

inline TSyntheticBars MakeSyntheticBars(int n, uint64_t seed = 0x5EED2026u)
{
    uint64_t state = seed;
    auto next = [&state] { // splitmix64, as a uniform double in [0, 1)
        uint64_t z = (state += 0x9E3779B97F4A7C15u);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        z ^= z >> 31;
        return static_cast<double>(z >> 11) * 0x1.0p-53;
    };
    TSyntheticBars b;
    const size_t count = n > 0 ? static_cast<size_t>(n) : 0;
    b.high.reserve(count);
    b.low.reserve(count);
    b.close.reserve(count);
    b.volume.reserve(count);
    double close = 1000.0;
    for (int i = 0; i < n; ++i) {
        const double step = next();
        const double up = next();
        const double down = next();
        const double volume = std::floor(1e5 + 9e6 * next());
        if (i % 97 == 96) {
            b.high.push_back(close);
            b.low.push_back(close);
            b.close.push_back(close);
            b.volume.push_back(volume);
            continue;
        }
        // Pulled back towards 1000 so a long walk stays within float's comfortable range.
        close *= 1.0 + 0.02 * (step - 0.5) + 0.0005 * (std::log(1000.0 / close) > 0 ? 1 : -1);
        b.close.push_back(close);
        b.high.push_back(close * (1.0 + 0.01 * up));
        b.low.push_back(close * (1.0 - 0.01 * down));
        b.volume.push_back(volume);
    }
    return b;
}
