#include "servers/synaptor/Layer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "foundation/system/SystemInfo.h"
#include "servers/synaptor/tests/ReferenceSums.h"

namespace {

// Built on first use: the records read the settings store, which the test run points elsewhere.
const CMathThresholds& WithSSE()
{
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
    TwoLayers(int inputs, int neurons, int kind, const CMathThresholds& settings)
    {
        EXPECT_TRUE(input.Build(0, kInputActivation, nullptr, inputs, 5, &settings));
        EXPECT_TRUE(layer.Build(1, kind, &input, neurons, 5, &settings));
    }
    TLayer<float> input;
    TLayer<float> layer;
};

TEST(Layer, RowStrideFollowsWidthAndVectorFlag)
{
    struct Case {
        int width;
        const CMathThresholds* settings;
        int stride;
    };
    const Case cases[] = {{11, &WithSSE(), 11},    {12, &WithSSE(), 12}, {13, &WithSSE(), 16},
                          {13, &WithoutSSE(), 13}, {17, &WithSSE(), 20}, {3, &WithSSE(), 3}};
    for (const Case& c : cases) {
        TwoLayers net(c.width, 2, kTangentActivation, *c.settings);
        EXPECT_EQ(net.layer.GetStride(), c.stride) << "width " << c.width;
        EXPECT_EQ(net.layer.GetWidth(), c.width);
        for (int j = 0; j < 2; ++j)
            for (int i = c.width; i < c.stride; ++i)
                EXPECT_EQ(net.layer.Neuron(j).Weights()[i], 0.0f);
    }
}

TEST(Layer, ForwardPassMatchesHandSumsOnBothPaths)
{
    for (int width : {11, 12, 13}) {
        for (const CMathThresholds* settings : {&WithSSE(), &WithoutSSE()}) {
            TwoLayers net(width, 6, kTangentActivation, *settings);
            std::vector<float> x(width);
            for (int i = 0; i < width; ++i) {
                x[i] = 0.37f * std::sin(1.7f * float(i) + 0.3f);
                net.input.m_pOutputs[i] = x[i];
            }
            for (int j = 0; j < 6; ++j) {
                TNeuron<float> n = net.layer.Neuron(j);
                n.Bias() = 0.01f * float(j) - 0.02f;
                for (int i = 0; i < width; ++i)
                    n.Weights()[i] = 0.11f * std::cos(float(3 * j + i));
            }
            ASSERT_TRUE(net.layer.Forward(0));
            const bool blocks = settings->HasSSE() && width >= 12;
            for (int j = 0; j < 6; ++j) {
                TNeuron<float> n = net.layer.Neuron(j);
                const float sum = blocks ? BlockNet<float>(n.Weights(), n.Bias(), x.data(), width)
                                         : ScalarNet<float>(n.Weights(), n.Bias(), x.data(), width);
                EXPECT_EQ(net.layer.m_pOutputs[j], std::tanh(sum)) << "width " << width << " neuron " << j;
            }
        }
    }
}

TEST(Layer, DoubleFormSumsInBlocksOfFourDoubles)
{
    TLayer<double> input, layer;
    ASSERT_TRUE(input.Build(0, kInputActivation, nullptr, 14, 5, &WithSSE()));
    ASSERT_TRUE(layer.Build(1, kLogisticActivation, &input, 3, 5, &WithSSE()));
    ASSERT_EQ(layer.GetStride(), 16);
    for (int i = 0; i < 14; ++i)
        input.m_pOutputs[i] = (i % 3 == 0) ? 0.9 : 1e-9 * double(i + 1);
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 14; ++i)
            layer.Neuron(j).Weights()[i] = (i % 2 ? 1.0 : -1.0) * (0.3 + 1e-3 * i + j);
    ASSERT_TRUE(layer.Forward(0));
    for (int j = 0; j < 3; ++j) {
        TNeuron<double> n = layer.Neuron(j);
        const double net = BlockNet<double>(n.Weights(), n.Bias(), input.m_pOutputs, 14);
        EXPECT_EQ(layer.m_pOutputs[j], 1.0 / (1.0 + std::exp(-net))) << j;
    }
}

TEST(Layer, BothOrdersDifferSomewhereSoThePathIsSeen)
{
    // Inputs of mixed magnitude make the two orders round differently.
    TwoLayers a(16, 1, kTangentActivation, WithSSE()), b(16, 1, kTangentActivation, WithoutSSE());
    for (TwoLayers* net : {&a, &b}) {
        for (int i = 0; i < 16; ++i) {
            net->input.m_pOutputs[i] = (i % 3 == 0) ? 0.9f : 1e-4f * float(i + 1);
            net->layer.Neuron(0).Weights()[i] = (i % 2 ? 1.0f : -1.0f) * (0.3f + 1e-3f * float(i));
        }
        net->layer.Neuron(0).Bias() = 0.1f;
        ASSERT_TRUE(net->layer.Forward(0));
    }
    const float* x = a.input.m_pOutputs;
    const float* w = a.layer.Neuron(0).Weights();
    EXPECT_NE(BlockNet<float>(w, 0.1f, x, 16), ScalarNet<float>(w, 0.1f, x, 16));
    EXPECT_EQ(a.layer.m_pOutputs[0], std::tanh(BlockNet<float>(w, 0.1f, x, 16)));
    EXPECT_EQ(b.layer.m_pOutputs[0], std::tanh(ScalarNet<float>(w, 0.1f, x, 16)));
}

TEST(Layer, BestWeightSetIsReadOnlyWhenAskedFor)
{
    TwoLayers net(3, 2, kLogisticActivation, WithoutSSE());
    const float x[3] = {0.5f, -0.25f, 1.0f};
    for (int i = 0; i < 3; ++i)
        net.input.m_pOutputs[i] = x[i];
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
        const float sum = ScalarNet<float>(n.BestWeights(), n.BestBias(), x, 3);
        EXPECT_EQ(net.layer.m_pOutputs[j], 1.0f / (1.0f + std::exp(-sum)));
    }
    ASSERT_TRUE(net.layer.Forward(0));
    EXPECT_EQ(net.layer.m_pOutputs[0],
              1.0f / (1.0f + std::exp(-ScalarNet<float>(net.layer.Neuron(0).Weights(), 0.1f, x, 3))));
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
        n.Weights()[0] = n.Weights()[1] = 0;
        net.layer.m_pOutputs[j] = -1;
    }
    EXPECT_FALSE(net.layer.Forward(0));
    EXPECT_EQ(net.layer.m_pOutputs[0], 1.0f / (1.0f + std::exp(-0.25f)));
    EXPECT_EQ(net.layer.m_pOutputs[1], -1.0f);
    EXPECT_EQ(net.layer.m_pOutputs[2], -1.0f);
    net.layer.Neuron(1).Bias() = -8.0f;
    EXPECT_FALSE(net.layer.Forward(0));
    net.layer.Neuron(1).Bias() = 7.99f;
    EXPECT_TRUE(net.layer.Forward(0));
    EXPECT_FALSE(net.layer.Forward(2)) << "only weight sets 0 and 1";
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

    ASSERT_TRUE(net.layer.OutputError(targets, &error, true));
    ASSERT_TRUE(net.layer.OutputError(targets, &error, true));
    EXPECT_EQ(net.layer.m_pDeltaCounts[1], 2);
    net.layer.AverageDeltas();
    EXPECT_FLOAT_EQ(net.layer.m_pDeltas[1], 0.8f * 0.2f * (-0.3f / 0.8f) * 1.5f);
    EXPECT_EQ(net.layer.m_pDeltaCounts[1], 1);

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
    const Case cases[] = {
        {1, true, 2, 0b00000111, 0b00000111},   {3, true, 3, 0b00001111, 0b00001111},
        {5, true, 5, 0b00111111, 0b00110000},   {7, true, 7, 0b11111111, 0b11000000},
        {9, false, 7, 0b11111111, 0b11111111}, // no flag changes
        {-1, true, -1, 0b11111111, 0b11111111},
    };
    for (const Case& c : cases) {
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
    std::vector<float> before(net.layer.m_pWeights, net.layer.m_pWeights + 16);
    for (int j = 0; j < 8; ++j)
        net.layer.m_pDeltas[j] = 0.1f;
    ASSERT_TRUE(net.layer.StepWeights());
    for (int j = 0; j < 8; ++j) {
        const bool moved = net.layer.m_pWeights[2 * j] != before[2 * j];
        EXPECT_EQ(moved, j >= 6) << "neuron " << j;
    }
}

TEST(Layer, ResizingKeepsNothingStaleAndViewsSeeTheArrays)
{
    TLayer<double> input, layer;
    ASSERT_TRUE(input.Build(0, kInputActivation, nullptr, 4, 5, &WithoutSSE()));
    ASSERT_TRUE(layer.Build(1, kTangentActivation, &input, 3, 5, &WithoutSSE()));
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

    ASSERT_TRUE(input.Build(0, kInputActivation, nullptr, 6, 5, &WithoutSSE()));
    ASSERT_TRUE(layer.Build(1, kTangentActivation, &input, 3, 5, &WithoutSSE()));
    EXPECT_EQ(layer.GetWidth(), 6);
    EXPECT_EQ(layer.m_pInputs, input.m_pOutputs);
    for (int j = 0; j < 3; ++j) {
        TNeuron<double> n = layer.Neuron(j);
        EXPECT_EQ(n.BiasState().FirstStep(), 1);
        for (int i = 0; i < 6; ++i) {
            EXPECT_GE(n.Weights()[i], -0.2);
            EXPECT_LT(n.Weights()[i], 0.2);
            EXPECT_EQ(n.BestWeights()[i], n.Weights()[i]);
        }
    }
}

} // namespace
