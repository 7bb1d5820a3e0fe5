// A small data set for the engine's tests: arrays owned here and handed to a TTrainingData, the
// windows set by hand.
#pragma once

#include <array>
#include <vector>

#include "foundation/trading/TTupleInfo.h"
#include "servers/synaptor/SynaptorImp.h"
#include "servers/synaptor/TrainingData.h"

// An indicator set for the engine's tests.
struct TStandInSet : TNNSet<float> {};
inline TNetworkSet* StandInSet(TStandInSet& set)
{
    return &set;
}
// The set with the prices of the output flags selected (and only those).
inline TNetworkSet* PriceSet(TStandInSet& set, BYTE prices)
{
    const struct {
        BYTE flag;
        int code;
    } kPriceCodes[] = {{kOutputLow, IND_LOW},
                   {kOutputHigh, IND_HIGH},
                   {kOutputOpen, IND_OPEN},
                   {kOutputVolume, IND_VOLUME},
                   {kOutputClose, IND_CLOSE}};
    for (const auto& p : kPriceCodes)
        set.Select(p.code, (prices & p.flag) != 0);
    return &set;
}

template <class T> struct TFakeTrainingData {
    explicit TFakeTrainingData(int entries)
    {
        data.m_nDataEntries = entries;
        data.m_nCapacity = entries + kPredictionRoom;
    }
    // Input array of a code; values at positions 0.. of the window.
    void SetInput(int code, const std::vector<T>& values)
    {
        std::vector<T>& a = inputs[TrainingInputIndex(code)];
        a.assign(data.m_nCapacity, T(0));
        std::copy(values.begin(), values.end(), a.begin());
        data.m_pInputs[TrainingInputIndex(code)] = a.data();
    }
    void SetTarget(int code, const std::vector<T>& values)
    {
        std::vector<T>& a = targets[TrainingTargetIndex(code)];
        a.assign(data.m_nCapacity, T(0));
        std::copy(values.begin(), values.end(), a.begin());
        data.m_pTargets[TrainingTargetIndex(code)] = a.data();
    }
    void SetTrainWindow(int lower, int upper, int entries)
    {
        data.TrainLWB = lower;
        data.TrainUPB = upper;
        data.TrainEntries = entries;
    }

    std::array<std::vector<T>, kTrainingInputCount> inputs;
    std::array<std::vector<T>, kTrainingTargetCount> targets;
    TTrainingData<T> data;
};
