// Small numeric helpers shared by the library's users.
#pragma once

#include <algorithm>
#include <cmath>

// The integer part of x, plus one when the fraction of x, truncated to d decimals (d kept within
// 0 to 15), reaches 0.5 - 10^-d; 0 for x = 0. With d = 4 a fraction of .4999 already rounds up.
inline int RoundToInt(double x, int d)
{
    if (x == 0.0) return 0;
    d = std::clamp(d, 0, 15);
    const double scale = std::pow(10.0, d);
    const double whole = std::trunc(x);
    const double fraction = std::trunc((x - whole) * scale) / scale;
    int result = static_cast<int>(whole);
    if (fraction >= 0.5 - 1.0 / scale) ++result;
    return result;
}
