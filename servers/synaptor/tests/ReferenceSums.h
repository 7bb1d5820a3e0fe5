// The two summation orders of a net input, written out plainly for the tests' references.
#pragma once

// The products added one by one to the bias.
template <class R> R ScalarNet(const R* w, R bias, const R* x, int m)
{
    R net = bias;
    for (int i = 0; i < m; ++i)
        net = net + w[i] * x[i];
    return net;
}

// Four partial sums over blocks of four, added to the bias in order, then the remaining products.
template <class R> R BlockNet(const R* w, R bias, const R* x, int m)
{
    R s[4] = {0, 0, 0, 0};
    int i = 0;
    for (; i + 4 <= m; i += 4)
        for (int q = 0; q < 4; ++q)
            s[q] = s[q] + w[i + q] * x[i + q];
    R net = bias + s[0];
    net = net + s[1];
    net = net + s[2];
    net = net + s[3];
    for (; i < m; ++i)
        net = net + w[i] * x[i];
    return net;
}
