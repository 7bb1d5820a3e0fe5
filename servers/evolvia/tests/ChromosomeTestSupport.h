// A chromosome with its ranges and selection record, and the generators put back to their start.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>

#include "foundation/trading/TTupleInfo.h"
#include "interfaces/TRange.h"
#include "platform/core/ComPtr.h"
#include "servers/evolvia/ChromosomeNN.h"
#include "servers/evolvia/EvolviaRandom.h"

// The low five bits are set, so all five flags of the available set are switched on.
inline constexpr WORD kAllPriceFields = 0x1F;

inline TIndicatorMask MaskOf(std::initializer_list<int> bits)
{
    TIndicatorMask mask;
    for (int n : bits)
        mask.SetBit(n);
    return mask;
}

// A fresh generator in the state every chromosome generator starts in.
inline CRandomGenerator StartGenerator()
{
    CRandomGenerator g(CRandomGenerator::kLargestModulus);
    g.SetSeed(kServerRandomSeed);
    return g;
}

// The chromosome is handed raw addresses of the ranges and the record. It is declared last so that
// it is released first, while those members still exist. The constructor body runs after all
// members are built, so the chromosome can already be dereferenced there.
struct TChromosomeRig {
    TChromosomeRig()
    {
        GetChromosomeGenerators().SetSeed(kServerRandomSeed);
        Attach(*chromosome);
    }
    // Chromosomes attached to one rig share its record, so a later Select reaches them all. The
    // rig must outlive each of them.
    void Attach(CChromosomeNN& c)
    {
        c.put_EpochsRange(&epochs);
        c.put_InputPeriodRange(&inputPeriod);
        c.put_LayersRange(&layers);
        c.put_PredictionRange(&prediction);
        c.put_ComplexityLevelRange(&complexity);
        c.put_MomentumFactorRange(&momentum);
        c.put_TupleInfoPtr(&record);
        c.SetAvailableSet(kAllPriceFields);
    }
    void Select(std::initializer_list<int> bits) { record.SetSelection(MaskOf(bits)); }

    TRange<int> epochs{100, 900};
    TRange<int> inputPeriod{2, 10};
    TRange<int> layers{3, 5};
    TRange<int> prediction{1, 20};
    TRange<double> complexity{0.1, 2.0};
    TRange<float> momentum{0.1f, 0.9f};
    TIndicatorSettings record;
    ComPtr<CChromosomeNN> chromosome{new CChromosomeNN};
};
