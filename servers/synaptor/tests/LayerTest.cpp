/*
 * Checks a layer's storage, forward pass, output error, cascade flags and weight step, and the
 * vector kernels that do the forward arithmetic. The forward tests write the input layer's outputs
 * by hand, set weights through TNeuron views, run Forward and compare with LaneNet followed by an
 * activation. The kernel tests leave the layer out and call the function table of a path on
 * TAlignedFloats arrays. Many comparisons are exact, down to the bits, which works because the
 * reference adds its products in the same lane order as the kernels. A changed order of summation
 * therefore shows up here as failures.
 */
#include "servers/synaptor/Layer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "foundation/system/SystemInfo.h"
#include "servers/synaptor/LaneKernels.h"
#include "servers/synaptor/tests/ReferenceSums.h"

namespace {

// Built on first use: the records read the settings store, which the test run points elsewhere.
const CMathThresholds& WithSSE()
{
    // A function-local static is built once and lives to the end of the run, so the address passed
    // to Build stays valid for the layers that use it.
    static const CMathThresholds settings(CPU_FEATURE_MMX | CPU_FEATURE_SSE | CPU_FEATURE_SSE2);
    return settings;
}
const CMathThresholds& WithoutSSE()
{
    static const CMathThresholds settings(CPU_FEATURE_MMX);
    return settings;
}

// An input layer of `inputs` neurons feeding a layer of `neurons` of the given kind.
struct TwoLayers {
    // The input layer has to be built first, because the second Build takes its width and its
    // input pointer from it. The checks are EXPECT since gtest's ASSERT returns from the function,
    // which a constructor does not allow.
    TwoLayers(int inputs, int neurons, int kind, const CMathThresholds& settings)
    {
        EXPECT_TRUE(input.Build(0, kInputActivation, nullptr, inputs, 5, &settings));
        EXPECT_TRUE(layer.Build(1, kind, &input, neurons, 5, &settings));
    }
    // Declared before the layer so that it is destroyed after it: the layer's m_pInputs points at
    // this layer's m_pOutputs, which is also why a test can feed Forward by writing those outputs.
    TLayer<float> input;
    TLayer<float> layer;
};

TEST(Layer, RowsArePaddedWithZerosToWholeLanes)
{
    struct Case {
        int width;
        int stride;
    };
    // The stride is the width rounded up to a multiple of 8: 8 stays 8, 11 becomes 16, 17 becomes
    // 24 and 75 becomes 80.
    const Case cases[] = {{1, 8}, {3, 8}, {8, 8}, {11, 16}, {16, 16}, {17, 24}, {75, 80}};
    for (const CMathThresholds* settings : {&WithSSE(), &WithoutSSE()})
        for (const Case& c : cases) {
            TwoLayers net(c.width, 2, kTangentActivation, *settings);
            EXPECT_EQ(net.layer.GetStride(), c.stride) << "width " << c.width;
            EXPECT_EQ(net.layer.GetWidth(), c.width);
            for (int j = 0; j < 2; ++j)
                for (int i = c.width; i < c.stride; ++i)
                    EXPECT_EQ(net.layer.Neuron(j).Weights()[i], 0.0f);
            // The kernels run over the whole stride, so the padded inputs are multiplied as well.
            // A NaN or infinity left in one would make the sum NaN even against a zero weight.
            for (int i = c.width; i < c.stride; ++i)
                EXPECT_EQ(net.input.m_pOutputs[i], 0.0f) << "the inputs' padding, width " << c.width;
        }
}

TEST(Layer, ForwardPassMatchesHandSumsWithAndWithoutTheVectorSetting)
{
    // These widths share the stride 16 and leave 5, 4 and 3 padded lanes, so the last block of
    // eight is filled differently each time.
    for (int width : {11, 12, 13}) {
        for (const CMathThresholds* settings : {&WithSSE(), &WithoutSSE()}) {
            TwoLayers net(width, 6, kTangentActivation, *settings);
            std::vector<float> x(width);
            for (int i = 0; i < width; ++i) {
                x[i] = 0.37f * std::sin(1.7f * float(i) + 0.3f);
                net.input.m_pOutputs[i] = x[i];
            }
            // With weights up to 0.11 and inputs up to 0.37 in size the net inputs stay below 0.6,
            // far from the saturation limit of 4 m (44 for width 11), so Forward has to succeed.
            for (int j = 0; j < 6; ++j) {
                TNeuron<float> n = net.layer.Neuron(j);
                n.Bias() = 0.01f * float(j) - 0.02f;
                for (int i = 0; i < width; ++i)
                    n.Weights()[i] = 0.11f * std::cos(float(3 * j + i));
            }
            ASSERT_TRUE(net.layer.Forward(0));
            for (int j = 0; j < 6; ++j) {
                TNeuron<float> n = net.layer.Neuron(j);
                const float sum = LaneNet<float>(n.Weights(), n.Bias(), x.data(), width);
                // Exact equality holds under both settings because LaneNet adds in the layer's own
                // order. The next check is looser, as the library's tanh may round differently:
                // 2e-7 is a few float steps near 1.
                EXPECT_EQ(net.layer.m_pOutputs[j], RefTangent(sum)) << "width " << width << " neuron " << j;
                EXPECT_NEAR(net.layer.m_pOutputs[j], std::tanh(sum), 2e-7f);
            }
        }
    }
}

TEST(Layer, DoubleFormSumsInTheLaneOrder)
{
    TLayer<double> input, layer;
    ASSERT_TRUE(input.Build(0, kInputActivation, nullptr, 14, 5, &WithSSE()));
    ASSERT_TRUE(layer.Build(1, kLogisticActivation, &input, 3, 5, &WithSSE()));
    ASSERT_EQ(layer.GetStride(), 16);
    // Inputs near 0.9 are mixed with ones near 1e-9, and the weights below alternate in sign. The
    // small products lose digits depending on what they are added to, so a sum in another order
    // would most likely differ in its last bits.
    for (int i = 0; i < 14; ++i)
        input.m_pOutputs[i] = (i % 3 == 0) ? 0.9 : 1e-9 * double(i + 1);
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 14; ++i)
            layer.Neuron(j).Weights()[i] = (i % 2 ? 1.0 : -1.0) * (0.3 + 1e-3 * i + j);
    ASSERT_TRUE(layer.Forward(0));
    for (int j = 0; j < 3; ++j) {
        TNeuron<double> n = layer.Neuron(j);
        // The biases are the ones Build left in place, so the reference reads them from the neuron
        // instead of assuming a value.
        const double net = LaneNet<double>(n.Weights(), n.Bias(), input.m_pOutputs, 14);
        EXPECT_EQ(layer.m_pOutputs[j], 1.0 / (1.0 + std::exp(-net))) << j;
    }
}

// Zeroed floats on the alignment the layers' arrays have (the kernels load whole lanes).
struct TAlignedFloats {
    // aligned_alloc expects a size that is a multiple of the alignment, so the byte count is
    // rounded up to 64: 8 floats (32 bytes) take 64 bytes and 17 floats (68 bytes) take 128. Only
    // the n requested floats are zeroed.
    explicit TAlignedFloats(std::size_t n)
        : p(static_cast<float*>(std::aligned_alloc(64, (n * sizeof(float) + 63) / 64 * 64)))
    {
        std::fill_n(p.get(), n, 0.0f);
    }
    float& operator[](std::size_t i) { return p.get()[i]; }
    float* data() { return p.get(); }
    // Memory from aligned_alloc has to go back through free; the default deleter of unique_ptr
    // would call delete.
    struct TFree {
        void operator()(float* f) const { std::free(f); }
    };
    std::unique_ptr<float, TFree> p;
};

// The float activations against the library's, over the range a net input can take.
TEST(LaneKernels, ActivationsStayWithinAFewUnitsOfTheLastPlace)
{
    double worstTangent = 0, worstLogistic = 0;
    for (int k = -200000; k <= 200000; ++k) {
        const float x = float(k) * 1e-4f * 3.0f; // -60 .. 60
        const double t = std::tanh(double(x));
        const double l = 1.0 / (1.0 + std::exp(-double(x)));
        // The error is measured in units of the exact value times 2^-23, which is between one and
        // two float steps at that value. The floor of 1e-30 avoids a division by zero at k = 0,
        // where tanh is 0, and in effect demands an exact result there.
        const double ulpT = std::max(std::fabs(t), 1e-30) * 0x1p-23;
        const double ulpL = std::max(l, 1e-30) * 0x1p-23;
        worstTangent = std::max(worstTangent, std::fabs(lanes::Tangent(x, 1.0f) - t) / ulpT);
        worstLogistic = std::max(worstLogistic, std::fabs(lanes::Logistic(x, 1.0f) - l) / ulpL);
    }
    EXPECT_LT(worstTangent, 4.0);
    EXPECT_LT(worstLogistic, 4.0);
    // The fixed points are exact: zero maps to 0 and 0.5, and a far negative input reaches -1
    // itself. A NaN has to come through, so a clamp inside the activation must not replace it with
    // a bound.
    EXPECT_EQ(lanes::Tangent(0.0f, 1.0f), 0.0f);
    EXPECT_EQ(lanes::Tangent(-200.0f, 1.0f), -1.0f);
    EXPECT_EQ(lanes::Logistic(0.0f, 1.0f), 0.5f);
    EXPECT_TRUE(std::isnan(lanes::Tangent(NAN, 1.0f)));
    EXPECT_TRUE(std::isnan(lanes::Logistic(NAN, 1.0f)));
}

// Every path over a table of shapes, on inputs of mixed magnitude (where orders round
// differently): the same bits as the scalar reference, net inputs and outputs alike.
TEST(LaneKernels, EveryPathGivesTheReferenceBits)
{
    const ELanePath paths[] = {ELanePath::Scalar, ELanePath::SSE2, ELanePath::AVX2};
    // Pairs of input count and neuron count, below, at and past multiples of 8, so that full rows,
    // padded rows and partial blocks of neurons all occur.
    const int shapes[][2] = {{1, 1},   {3, 2},  {7, 5},   {8, 8},  {9, 4},
                             {10, 30}, {16, 3}, {17, 40}, {31, 7}, {75, 37}};
    for (const auto& shape : shapes) {
        const int m = shape[0], n = shape[1], stride = LanePadded(m);
        // The weights are n rows of stride floats. The fills below touch the first m of each row,
        // and the rest keeps the zeros from TAlignedFloats that the kernels count on.
        TAlignedFloats w{std::size_t(n) * stride}, x{std::size_t(stride)}, b{std::size_t(n)};
        for (int i = 0; i < m; ++i)
            x[i] = (i % 3 == 0) ? 0.9f * std::sin(float(i)) : 1e-4f * float(i + 1);
        for (int j = 0; j < n; ++j) {
            b[j] = 0.05f * float(j % 5) - 0.1f;
            for (int i = 0; i < m; ++i)
                w[std::size_t(j) * stride + i] = (i % 2 ? 1.0f : -1.0f) * (0.3f + 1e-3f * float(i + j));
        }
        for (const ELanePath path : paths) {
            // A path the processor lacks is skipped, since running its instructions would end the
            // whole test program.
            if (!IsLanePathAvailable(path)) continue;
            const TLaneKernels& k = GetLaneKernels(path);
            std::vector<float> net(n), tangent(n), logistic(n);
            // The kernel is given the stride and not m, so it cannot tell padding from data; the
            // scalar reference below takes m and supplies the zeros itself.
            k.netInputs(w.data(), b.data(), x.data(), net.data(), n, stride);
            k.tangent(net.data(), tangent.data(), n, 1.5f);
            k.logistic(net.data(), logistic.data(), n, 1.0f);
            for (int j = 0; j < n; ++j) {
                const float ref = LaneNet<float>(w.data() + std::size_t(j) * stride, b[j], x.data(), m);
                // Bits are compared because float equality treats 0.0 and -0.0 as equal and a NaN
                // as different from itself.
                const auto bits = [](float v) { return lanes::Bits(v); };
                EXPECT_EQ(bits(net[j]), bits(ref))
                    << m << "-" << n << " path " << int(path) << " neuron " << j;
                EXPECT_EQ(bits(tangent[j]), bits(lanes::Tangent(ref, 1.5f)))
                    << m << "-" << n << " path " << int(path);
                EXPECT_EQ(bits(logistic[j]), bits(lanes::Logistic(ref, 1.0f)))
                    << m << "-" << n << " path " << int(path);
            }
        }
    }
}

// The whole pass of a layer on every path over a table of shapes and of neurons pushed to +-4 m
// (at the start, inside a block of eight, in the last partial block, past the first 32, or a NaN,
// which is not saturated): the nets all come out with the reference bits, the outputs before the
// first saturated neuron too, the ones from it on keep what they held and the padding stays zero.
TEST(LaneKernels, WholePassStopsAtTheFirstSaturatedNeuronOnEveryPath)
{
    struct Case {
        int m, n;
        int at;     // the neuron given a huge bias, -1 for none
        float bias; // its bias
        int valid;  // the answer expected
    };
    // Far beyond the largest limit in the table, 4 * 75 = 300, so the weighted sum cannot bring
    // the net input back into range.
    const float big = 1e6f;
    // The positions follow the blocks of eight. With 37 neurons the last block holds 32 to 36, so
    // 33 lies inside a partial block; with 30 it holds 24 to 29, so 24 is its first neuron and 27
    // a middle one; with 40, neuron 39 ends a full block.
    const Case cases[] = {{75, 37, -1, 0, 37},    {10, 30, -1, 0, 30},   {37, 1, -1, 0, 1},
                          {9, 40, -1, 0, 40},     {3, 3, -1, 0, 3},      {75, 37, 0, big, 0},
                          {75, 37, 5, -big, 5},   {75, 37, 33, big, 33}, {10, 30, 27, big, 27},
                          {10, 30, 24, -big, 24}, {9, 40, 39, big, 39},  {9, 40, 16, big, 16},
                          {37, 1, 0, -big, 0},    {75, 37, 12, NAN, 37}};
    for (const Case& c : cases) {
        const int stride = LanePadded(c.m), padded = LanePadded(c.n);
        TAlignedFloats w{std::size_t(c.n) * stride}, x{std::size_t(stride)}, b{std::size_t(c.n)};
        for (int i = 0; i < c.m; ++i)
            x[i] = (i % 3 == 0) ? 0.9f * std::sin(float(i)) : 1e-4f * float(i + 1);
        for (int j = 0; j < c.n; ++j) {
            b[j] = j == c.at ? c.bias : 0.05f * float(j % 5) - 0.1f;
            for (int i = 0; i < c.m; ++i)
                w[std::size_t(j) * stride + i] = (i % 2 ? 1.0f : -1.0f) * (0.3f + 1e-3f * float(i + j));
        }
        const float limit = float(4 * c.m);
        for (const ELanePath path : {ELanePath::Scalar, ELanePath::SSE2, ELanePath::AVX2}) {
            if (!IsLanePathAvailable(path)) continue;
            for (const bool logistic : {false, true}) {
                // Net inputs and outputs are sized to whole lanes as well (37 neurons take 40
                // floats), which leaves room for a kernel that stores full blocks.
                TAlignedFloats net{std::size_t(padded)}, out{std::size_t(padded)};
                // -7 lies outside the range of both activations, so an output still holding it was
                // not written. The padding is left at zero on purpose, for the check at the end of
                // the loop.
                for (int j = 0; j < c.n; ++j)
                    out[j] = -7.0f;
                // The result is the index of the first saturated neuron, or the neuron count when
                // there is none.
                const int valid = GetLaneKernels(path).forward(
                    w.data(), b.data(), x.data(), net.data(), out.data(), c.n, stride, 1.5f, limit, logistic);
                const std::string where = std::to_string(c.m) + "-" + std::to_string(c.n) + " at " +
                                          std::to_string(c.at) + " path " + std::to_string(int(path)) +
                                          (logistic ? " logistic" : " tangent");
                EXPECT_EQ(valid, c.valid) << where;
                for (int j = 0; j < c.n; ++j) {
                    const float ref = LaneNet<float>(w.data() + std::size_t(j) * stride, b[j], x.data(), c.m);
                    EXPECT_EQ(lanes::Bits(net[j]), lanes::Bits(ref)) << where << ", net " << j;
                    // For the case at 5 of 37, outputs 0 to 4 are computed and 5 to 36 still hold
                    // -7, while all 37 net inputs are compared. A block that contains the
                    // saturated neuron thus has to be stored in part.
                    const float expected = j >= c.valid ? -7.0f
                                           : logistic   ? lanes::Logistic(ref, 1.5f)
                                                        : lanes::Tangent(ref, 1.5f);
                    EXPECT_EQ(lanes::Bits(out[j]), lanes::Bits(expected)) << where << ", output " << j;
                }
                // A following layer would read these slots as part of its padded inputs. Logistic
                // of a zero net input is 0.5, so a kernel that stored its whole last block would
                // leave 0.5 here instead of zero.
                for (int j = c.n; j < padded; ++j)
                    EXPECT_EQ(lanes::Bits(out[j]), 0u) << where << ", padding " << j;
            }
        }
    }
}

// The activations alone over a sweep that crosses the tangent's two forms, the exponential's
// clamps and both signs of zero, on every path.
TEST(LaneKernels, ActivationsAgreeBitForBitOnEveryPath)
{
    std::vector<float> net;
    // The sweep runs from -124 to 124 in steps of 0.031. Its 8001 values and the 11 below make
    // 8012, four more than a multiple of 8, so the last block is a partial one.
    for (int k = -4000; k <= 4000; ++k)
        net.push_back(float(k) * 0.031f);
    // 0.62499994f is the float just below 0.625f, which puts a value on either side of that
    // boundary.
    for (float v : {0.0f, -0.0f, 0.625f, -0.625f, 0.62499994f, 44.0f, -44.0f, 90.0f, -90.0f, 1e-30f, NAN})
        net.push_back(v);
    // Scalar is left out because the expected values come from the scalar functions in lanes.
    for (const ELanePath path : {ELanePath::SSE2, ELanePath::AVX2}) {
        if (!IsLanePathAvailable(path)) continue;
        const TLaneKernels& k = GetLaneKernels(path);
        std::vector<float> t(net.size()), l(net.size());
        k.tangent(net.data(), t.data(), int(net.size()), 1.0f);
        k.logistic(net.data(), l.data(), int(net.size()), 2.0f);
        for (std::size_t i = 0; i < net.size(); ++i) {
            EXPECT_EQ(lanes::Bits(t[i]), lanes::Bits(lanes::Tangent(net[i], 1.0f)))
                << net[i] << " path " << int(path);
            EXPECT_EQ(lanes::Bits(l[i]), lanes::Bits(lanes::Logistic(net[i], 2.0f)))
                << net[i] << " path " << int(path);
        }
    }
}

TEST(Layer, BestWeightSetIsReadOnlyWhenAskedFor)
{
    TwoLayers net(3, 2, kLogisticActivation, WithoutSSE());
    const float x[3] = {0.5f, -0.25f, 1.0f};
    for (int i = 0; i < 3; ++i)
        net.input.m_pOutputs[i] = x[i];
    // The two weight sets give different sums, so reading the wrong one shows. Neuron 1 has best
    // weights -0.1, 0 and 0.1 and best bias -0.6, which gives -0.6 - 0.05 + 0.1 = -0.55; its
    // working set gives 0.1 + 0.2 * 1.25 = 0.35.
    for (int j = 0; j < 2; ++j) {
        TNeuron<float> n = net.layer.Neuron(j);
        n.Bias() = 0.1f;
        n.BestBias() = -0.3f * float(j + 1);
        for (int i = 0; i < 3; ++i) {
            n.Weights()[i] = 0.2f;
            n.BestWeights()[i] = 0.1f * float(i - j);
        }
    }
    ASSERT_TRUE(net.layer.Forward(1));
    for (int j = 0; j < 2; ++j) {
        TNeuron<float> n = net.layer.Neuron(j);
        const float sum = LaneNet<float>(n.BestWeights(), n.BestBias(), x, 3);
        EXPECT_EQ(net.layer.m_pOutputs[j], RefLogistic(sum));
    }
    // Going back to set 0 shows that the pass over the best set left the working weights in use
    // and unchanged.
    ASSERT_TRUE(net.layer.Forward(0));
    EXPECT_EQ(net.layer.m_pOutputs[0],
              RefLogistic(LaneNet<float>(net.layer.Neuron(0).Weights(), 0.1f, x, 3)));
}

TEST(Layer, SaturatedNetInputFailsAtThatNeuron)
{
    TwoLayers net(2, 3, kLogisticActivation, WithoutSSE());
    net.input.m_pOutputs[0] = 1.0f;
    net.input.m_pOutputs[1] = 1.0f;
    const float biases[3] = {0.25f, 8.0f, 0.0f}; // neuron 1 reaches exactly 4 m = 8
    for (int j = 0; j < 3; ++j) {
        TNeuron<float> n = net.layer.Neuron(j);
        n.Bias() = biases[j];
        // With zero weights the net input is the bias itself, so the limit can be hit exactly. The
        // -1 stored in the outputs is a value the logistic function cannot give.
        n.Weights()[0] = n.Weights()[1] = 0;
        net.layer.m_pOutputs[j] = -1;
    }
    EXPECT_FALSE(net.layer.Forward(0));
    EXPECT_EQ(net.layer.m_pOutputs[0], RefLogistic(0.25f));
    EXPECT_EQ(net.layer.m_pOutputs[1], -1.0f);
    EXPECT_EQ(net.layer.m_pOutputs[2], -1.0f);
    // The limit applies to the magnitude and includes its end: 8 and -8 both fail, while 7.99
    // passes.
    net.layer.Neuron(1).Bias() = -8.0f;
    EXPECT_FALSE(net.layer.Forward(0));
    net.layer.Neuron(1).Bias() = 7.99f;
    EXPECT_TRUE(net.layer.Forward(0));
    EXPECT_FALSE(net.layer.Forward(2)) << "only weight sets 0 and 1";
}

// The same over more neurons than one block of the scan: the first neuron at or beyond +-4 m fails
// the pass wherever it lies, and a NaN net input is not one.
TEST(Layer, FirstSaturatedNeuronIsFoundInEveryPosition)
{
    struct Case {
        int at;
        float bias;
        int expected; // the first neuron left unset, 11 when the pass succeeds
    };
    // With two inputs the limit is again 8. The NaN case expects success because comparisons with
    // a NaN are false, so it does not count as reaching the limit.
    const Case cases[] = {{0, 8.0f, 0},  {3, -8.0f, 3},  {4, 8.0f, 4},   {6, 1e30f, 6},
                          {9, -8.5f, 9}, {10, 8.0f, 10}, {5, 7.99f, 11}, {7, NAN, 11}};
    for (const Case& c : cases) {
        TwoLayers net(2, 11, kTangentActivation, WithoutSSE());
        net.input.m_pOutputs[0] = net.input.m_pOutputs[1] = 1.0f;
        for (int j = 0; j < 11; ++j) {
            TNeuron<float> n = net.layer.Neuron(j);
            n.Bias() = j == c.at ? c.bias : 0.5f;
            n.Weights()[0] = n.Weights()[1] = 0;
            net.layer.m_pOutputs[j] = -7.0f;
        }
        // A later neuron saturated too: only the first counts.
        if (c.expected < 10) net.layer.Neuron(10).Bias() = -9.0f;
        EXPECT_EQ(net.layer.Forward(0), c.expected == 11) << "neuron " << c.at;
        // Both directions are checked: outputs before the failing neuron must have been replaced,
        // and those from it on must still hold -7, which tanh cannot give.
        for (int j = 0; j < 11; ++j)
            EXPECT_EQ(net.layer.m_pOutputs[j] == -7.0f, j >= c.expected)
                << "neuron " << c.at << ", output " << j;
    }
}

TEST(Layer, OutputErrorIsRelativeToTheLargerSide)
{
    TwoLayers net(1, 3, kLogisticActivation, WithoutSSE());
    const float out[3] = {0.0f, 0.8f, 0.25f};
    const float targets[3] = {0.0f, 0.5f, 0.75f};
    for (int j = 0; j < 3; ++j)
        net.layer.m_pOutputs[j] = out[j];
    float error = 0;
    ASSERT_TRUE(net.layer.OutputError(targets, &error, false));
    EXPECT_EQ(net.layer.m_pDeltas[0], 0.0f) << "0 over 0 gives no step";
    EXPECT_FLOAT_EQ(net.layer.m_pDeltas[1], 0.8f * 0.2f * (-0.3f / 0.8f));
    EXPECT_FLOAT_EQ(net.layer.m_pDeltas[2], 0.25f * 0.75f * (0.5f / 0.75f));
    EXPECT_FLOAT_EQ(error, (0.09f + 0.25f) / 3.0f);

    // With the last argument true the steps add up in m_pDeltas. Neuron 1 holds three steps of
    // -0.06 by now, one from the call above, and its count is 2, so averaging gives -0.18 / 2 =
    // -0.09, or 1.5 single steps, and sets the count back to 1.
    ASSERT_TRUE(net.layer.OutputError(targets, &error, true));
    ASSERT_TRUE(net.layer.OutputError(targets, &error, true));
    EXPECT_EQ(net.layer.m_pDeltaCounts[1], 2);
    net.layer.AverageDeltas();
    EXPECT_FLOAT_EQ(net.layer.m_pDeltas[1], 0.8f * 0.2f * (-0.3f / 0.8f) * 1.5f);
    EXPECT_EQ(net.layer.m_pDeltaCounts[1], 1);

    // A tangent layer is refused: the step is built on out * (1 - out), the slope of the logistic
    // function.
    TwoLayers tangent(1, 1, kTangentActivation, WithoutSSE());
    EXPECT_FALSE(tangent.layer.OutputError(targets, &error, false));
}

TEST(Layer, CascadeTable)
{
    struct Case {
        int n;
        bool ok;
        int adjusted;
        int active;    // bit i: neuron i active
        int trainable; // bit i: neuron i not frozen
    };
    // Neurons up to the adjusted n are active and later ones are both inactive and frozen. Up to 3
    // the whole active group trains; from 5 on just the pair n - 1 and n does, so 5 gives bits 4
    // and 5. An n of 1 is raised to 2, 9 is refused but lowered to 7, and -1 turns the cascade off
    // with every neuron active and trainable.
    const Case cases[] = {
        {1, true, 2, 0b00000111, 0b00000111},   {3, true, 3, 0b00001111, 0b00001111},
        {5, true, 5, 0b00111111, 0b00110000},   {7, true, 7, 0b11111111, 0b11000000},
        {9, false, 7, 0b11111111, 0b11111111}, // no flag changes
        {-1, true, -1, 0b11111111, 0b11111111},
    };
    for (const Case& c : cases) {
        // A new layer for each case, so flags set by one row cannot make the next one pass.
        TwoLayers net(4, 8, kTangentActivation, WithoutSSE());
        int n = c.n;
        EXPECT_EQ(net.layer.SetCascadeNeuron(n), c.ok) << c.n;
        EXPECT_EQ(n, c.adjusted) << c.n;
        EXPECT_EQ(net.layer.m_nCascadeOn, c.ok && c.n != -1 ? 1 : 0);
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(net.layer.Neuron(i).Active(), (c.active >> i) & 1) << c.n << " neuron " << i;
            EXPECT_EQ(net.layer.Neuron(i).Frozen(), ((c.trainable >> i) & 1) ? 0 : 1)
                << c.n << " neuron " << i;
        }
    }
    TwoLayers logistic(4, 8, kLogisticActivation, WithoutSSE());
    int n = 3;
    EXPECT_FALSE(logistic.layer.SetCascadeNeuron(n));
}

TEST(Layer, FrozenNeuronsKeepTheirWeights)
{
    TwoLayers net(2, 8, kTangentActivation, WithoutSSE());
    net.input.m_pOutputs[0] = 0.5f;
    net.input.m_pOutputs[1] = -0.5f;
    int n = 7;
    ASSERT_TRUE(net.layer.SetCascadeNeuron(n));
    const int stride = net.layer.GetStride();
    std::vector<float> before(net.layer.m_pWeights, net.layer.m_pWeights + 8 * stride);
    // Every neuron gets the same step and the inputs are not zero, so the frozen flag is what
    // decides whether a weight moves. With n = 7 just neurons 6 and 7 are trainable.
    for (int j = 0; j < 8; ++j)
        net.layer.m_pDeltas[j] = 0.1f;
    ASSERT_TRUE(net.layer.StepWeights());
    for (int j = 0; j < 8; ++j) {
        // Rows start stride apart (8 floats for two inputs), so this compares the first weight of
        // each neuron.
        const bool moved = net.layer.m_pWeights[stride * j] != before[stride * j];
        EXPECT_EQ(moved, j >= 6) << "neuron " << j;
    }
}

TEST(Layer, ResizingKeepsNothingStaleAndViewsSeeTheArrays)
{
    TLayer<double> input, layer;
    ASSERT_TRUE(input.Build(0, kInputActivation, nullptr, 4, 5, &WithoutSSE()));
    ASSERT_TRUE(layer.Build(1, kTangentActivation, &input, 3, 5, &WithoutSSE()));
    // The view refers to the layer's arrays and holds no copy: the rate written through it appears
    // at 2 * 8 + 3 = 19, the slot of neuron 2 and input 3.
    TWeightState<double> state = layer.Neuron(2).WeightState(3);
    EXPECT_EQ(state.Rate(), 0.075);
    EXPECT_EQ(state.FirstStep(), 1);
    EXPECT_EQ(state.WeightHigh(), 1.5);
    EXPECT_EQ(state.GradientLow(), -10.0);
    state.Rate() = 0.5;
    EXPECT_EQ(layer.m_WeightStates.rate[2 * layer.GetStride() + 3], 0.5);

    const double kept = layer.Neuron(1).Weights()[1];
    ASSERT_TRUE(layer.Build(1, kTangentActivation, &input, 3, 5, &WithoutSSE()));
    EXPECT_EQ(layer.Neuron(1).Weights()[1], kept) << "an unchanged layer keeps its weights";

    // Widths 4 and 6 both pad to a stride of 8, so the arrays keep their size and the layer has to
    // notice the new width itself. It is rebuilt after its input layer so that m_pInputs matches
    // that layer's current outputs.
    ASSERT_TRUE(input.Build(0, kInputActivation, nullptr, 6, 5, &WithoutSSE()));
    ASSERT_TRUE(layer.Build(1, kTangentActivation, &input, 3, 5, &WithoutSSE()));
    EXPECT_EQ(layer.GetWidth(), 6);
    EXPECT_EQ(layer.m_pInputs, input.m_pOutputs);
    for (int j = 0; j < 3; ++j) {
        TNeuron<double> n = layer.Neuron(j);
        // A changed width starts the layer afresh: first-step flags are set again, weights are
        // drawn from [-0.2, 0.2) and the best set starts as a copy of the working set.
        EXPECT_EQ(n.BiasState().FirstStep(), 1);
        for (int i = 0; i < 6; ++i) {
            EXPECT_GE(n.Weights()[i], -0.2);
            EXPECT_LT(n.Weights()[i], 0.2);
            EXPECT_EQ(n.BestWeights()[i], n.Weights()[i]);
        }
    }
}

} // namespace
