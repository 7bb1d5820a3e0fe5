// Test helpers of the Cognitor server: its generators back at the start, and the weights of a
// base network read in place.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "servers/cognitor/CognitorRandom.h"
#include "servers/cognitor/NNImp.h"
#include "servers/synaptor/SynaptorRandom.h"

inline void ResetCognitorGenerators()
{
    GetSynaptorRandom().SetSeed(kServerRandomSeed);
    TCognitorRandom& random = GetCognitorRandom();
    for (CRandomGenerator* g : {&random.m_CrossoverRate, &random.m_FloatLayerCrossover,
                                &random.m_DoubleLayerCrossover, &random.m_Mutation})
        g->SetSeed(kServerRandomSeed);
}

// Every generator starts from the servers' seed in each test.
class CognitorTest : public ::testing::Test {
protected:
    void SetUp() override { ResetCognitorGenerators(); }
};

// The current weights of weighted layer i, row by row, then its biases.
template <class T> std::vector<double> LayerValues(const TNNImp<T>& net, int i, bool best = false)
{
    std::vector<double> values;
    const TLayer<T>* layer = net.GetLayer(i);
    if (!layer || !layer->m_pWeights) return values;
    const T* weights = best ? layer->m_pBestWeights : layer->m_pWeights;
    const T* biases = best ? layer->m_pBestBiases : layer->m_pBiases;
    for (int j = 0; j < layer->GetNeurons(); ++j)
        for (int w = 0; w < layer->GetWidth(); ++w)
            values.push_back(weights[std::size_t(j) * layer->GetStride() + w]);
    values.insert(values.end(), biases, biases + layer->GetNeurons());
    return values;
}

// Every weighted layer's values, one after the other.
template <class T> std::vector<double> AllValues(const TNNImp<T>& net, bool best = false)
{
    std::vector<double> values;
    for (int i = 1; i < net.Layers; ++i) {
        const std::vector<double> layer = LayerValues(net, i, best);
        values.insert(values.end(), layer.begin(), layer.end());
    }
    return values;
}
