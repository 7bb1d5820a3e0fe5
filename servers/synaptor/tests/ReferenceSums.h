// The layers' arithmetic written out plainly for the tests' references: the net input in its
// lane order (eight partial sums over the row padded with zeros, combined in a fixed tree, then
// added to the bias) and the activations (the float kernels' own for float, the library's for
// double).
#pragma once

#include <cmath>

#include "servers/synaptor/LaneKernels.h"

template <class R> R LaneNet(const R* w, R bias, const R* x, int m)
{
    R s[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < LanePadded(m); ++i) {
        const R product = i < m ? w[i] * x[i] : R(0) * R(0);
        s[i % 8] = s[i % 8] + product;
    }
    const R left = (s[0] + s[4]) + (s[2] + s[6]);
    const R right = (s[1] + s[5]) + (s[3] + s[7]);
    return bias + (left + right);
}

inline float RefTangent(float net)
{
    return lanes::Tangent(net, 1.0f);
}
inline double RefTangent(double net)
{
    return std::tanh(net);
}
inline float RefLogistic(float net)
{
    return lanes::Logistic(net, 1.0f);
}
inline double RefLogistic(double net)
{
    return 1.0 / (1.0 + std::exp(-net));
}
