// Slow reference forms of the indicator definitions, written straight from their rules in
// double precision, for comparison with the library's routines.
#pragma once

#include <cmath>
#include <vector>

namespace ref {

using Series = std::vector<double>;

inline double Mean(const Series& s, int from, int to) // inclusive bounds
{
    double sum = 0;
    for (int i = from; i <= to; ++i)
        sum += s[static_cast<size_t>(i)];
    return sum / (to - from + 1);
}

inline double SampleSd(const Series& s, int from, int to)
{
    const double m = Mean(s, from, to);
    double ss = 0;
    for (int i = from; i <= to; ++i)
        ss += (s[static_cast<size_t>(i)] - m) * (s[static_cast<size_t>(i)] - m);
    return std::sqrt(ss / (to - from));
}

// The simple average at bar t.
inline double Sma(const Series& s, int t, int p)
{
    return Mean(s, t - p + 1, t);
}

// Last nOut values of the exponential form: previous bar's simple average blended with today.
inline Series Ema(const Series& s, int nOut, int p)
{
    const int base = static_cast<int>(s.size()) - nOut;
    const double a = 2.0 / (p + 1);
    Series out(static_cast<size_t>(nOut));
    out[0] = Sma(s, base, p);
    for (int k = 1; k < nOut; ++k)
        out[static_cast<size_t>(k)] =
            Sma(s, base + k - 1, p) * (1 - a) + s[static_cast<size_t>(base + k)] * a;
    return out;
}

inline Series Last(const Series& s, int m)
{
    return Series(s.end() - m, s.end());
}

} // namespace ref
