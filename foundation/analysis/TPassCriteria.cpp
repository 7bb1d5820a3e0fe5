/*
 * Prepares the pass test's weights and computes measures from a run's figures and prices.
 * SetWeightsFromParams scales the copied weights by the switches in force at that moment, so the
 * switches must be set first; the free functions keep no state.
 */
#include "foundation/analysis/TPassCriteria.h"

#include <algorithm>
#include <cmath>

#include "foundation/trading/TTradeSysParams.h"

namespace {

// The parameter weight behind each criterion.
constexpr int kParamWeightOf[kPassCriterionCount] = {0, 1, 2, 7, 8, 3, 4, 5, 6, 9};
constexpr float kMinShortPrice = 5.0f;

} // namespace

TPassCriteria::TPassCriteria()
{
    std::fill(std::begin(Weights), std::end(Weights), 1.0);
}

void TPassCriteria::SetWeightsFromParams(const TTradeSysParams* params)
{
    if (!params) return;
    for (int i = 0; i < kPassCriterionCount; ++i)
        Weights[i] = params->RankWeights[kParamWeightOf[i]];
    NormalizeWeights();
}

void TPassCriteria::NormalizeWeights()
{
    double sum = 0;
    // Only switches equal to 1 count toward the sum, yet the division covers the switched-off
    // weights too: four switches on at weight 1.0 turn all ten weights into 0.25.
    for (int i = 0; i < kPassCriterionCount; ++i)
        if (Switches[i] == 1) sum += Weights[i];
    if (sum == 0 || !std::isfinite(sum)) return;
    for (double& w : Weights)
        w /= sum;
}

double Ramp(double x, double x0, double x1)
{
    return x1 == x0 ? 0.0 : (x - x0) / (x1 - x0);
}

double CalcConsistency(const double* values, double lo, double hi)
{
    if (!values) return hi;
    const double mean = (values[0] + values[1] + values[2]) / 3;
    const double least = std::min({values[0], values[1], values[2]});
    double var = 0;
    for (int i = 0; i < 3; ++i)
        var += (values[i] - mean) * (values[i] - mean);
    // Sample variance, hence the divisor 2. The measure depends on scale: 1, 2, 3 gives 1 - 1 / 1
    // = 0, while 0.1, 0.2, 0.3 gives 1 - 0.01 / 0.1 = 0.9.
    var /= 2;
    if (!std::isfinite(mean) || !std::isfinite(var) || mean == least) return hi;
    const double c = 1 - var / (mean - least);
    return std::max(lo, std::min(c, hi));
}

BOOL BuildIdealReturnCurve(const float* open, const float* close, int priceCount, float* out, int n,
                           float* sum, int shortsAllowed)
{
    if (!close || !out || n < 0 || priceCount - n - 1 < 0) return FALSE;
    const int s = priceCount - n;
    if (!(close[s - 1] > 0)) return FALSE;
    float total = 0;
    for (int i = s; i < priceCount; ++i) {
        // The negated comparison rejects NaN as well. Earlier elements of out are already written
        // by then, while sum is still untouched.
        if (!(close[i] > 0)) return FALSE;
        const float r = (close[i] - close[i - 1]) / close[i - 1];
        if (r > 0) {
            total += r;
        } else if (r < 0 && shortsAllowed == 1 &&
                   ((open && open[i] >= kMinShortPrice) || close[i] >= kMinShortPrice)) {
            total += -r;
        }
        out[i - s] = total;
    }
    if (sum) *sum = total;
    return TRUE;
}
