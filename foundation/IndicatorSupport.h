// Small pieces shared by the indicator routines' implementations.
#pragma once

#include <algorithm>
#include <vector>

namespace indicator_support {

// A zero-filled temporary; never empty, so that its data pointer is valid even for no outputs.
template <class T> bool MakeTemp(std::vector<T>& v, int count)
{
    if (count < 0) return false;
    try {
        v.assign(static_cast<size_t>(std::max(count, 1)), T(0));
    } catch (...) {
        return false;
    }
    return true;
}

// Shape of the output window: nOut newest bars of n, with at least `history` bars before it.
inline bool HasHistory(int n, int nOut, int history)
{
    return nOut >= 0 && n >= nOut && n - nOut >= history;
}

} // namespace indicator_support
