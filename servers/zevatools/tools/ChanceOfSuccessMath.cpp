#include "servers/zevatools/tools/ChanceOfSuccessMath.h"

#include <algorithm>

double CalcRiskOfRuin(double p, int n, double r)
{
    const double edge = (p - (1.0 - p)) + (2.0 * r - 1.0);
    // With 1 + E at or below 0 the ratio's sign would flip and an odd power of it would promise
    // success to a method that only loses.
    if (1.0 + edge <= 0.0) return 1.0;
    double g = std::clamp((1.0 - edge) / (1.0 + edge), 0.0, 1.0);
    double result = 1.0;
    for (unsigned bits = n > 0 ? static_cast<unsigned>(n) : 0u; bits; bits >>= 1) {
        if (bits & 1u) result *= g;
        g *= g;
    }
    return result;
}

double CalcChanceOfSuccess(double p, int n, double r)
{
    return std::clamp(1.0 - CalcRiskOfRuin(p, n, r), 0.0, 1.0);
}

double CalcCapitalToRisk(double a, double c, int n)
{
    return ((a + 1.0) * c - 1.0) / a / n;
}
