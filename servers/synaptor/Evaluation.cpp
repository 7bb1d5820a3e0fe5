#include "servers/synaptor/Evaluation.h"

#include <algorithm>
#include <cmath>

#include "foundation/MathHelpers.h"

namespace {
constexpr double kWalkForwardShare = 0.33;
constexpr int kWalkForwardMinimum = 5;
constexpr double kNoDeviation = 1000.0;
} // namespace

int LimitHistory(int dataEntries, int history)
{
    return std::max(0, std::min(history, dataEntries - kResultsLeadIn));
}

int WalkForwardSpan(int history)
{
    const int share = static_cast<int>(kWalkForwardShare * history);
    return std::max(std::min(history, kWalkForwardMinimum), std::min(share, history));
}

float RoundResult(float v)
{
    return RoundToDecimals(v, kResultDecimals);
}

double RoundResult(double v)
{
    return RoundToDecimals(v, kResultDecimals);
}

template <class T> double ValueDeviationAvg(const T* actual, const T* predicted, int n)
{
    // A zero actual value has no relative deviation: it is left out rather than made infinite.
    double sum = 0;
    int counted = 0;
    for (int i = 0; i < n; ++i) {
        if (actual[i] == T(0)) continue;
        sum += std::fabs(double(predicted[i] - actual[i]) / double(actual[i]));
        ++counted;
    }
    return counted == 0 ? kNoDeviation : 100.0 * sum / counted;
}

template double ValueDeviationAvg<float>(const float*, const float*, int);
template double ValueDeviationAvg<double>(const double*, const double*, int);
