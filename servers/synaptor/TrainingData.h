// The arrays of a network data set that training and evaluation read: the input arrays by
// indicator code, the target arrays, the windows and the training draw. The data set fills them
// when it is initialised; a network reaches them once per pass, takes the data lock once and then
// gathers every entry without any further call through the interface.
#pragma once

#include "foundation/analysis/Random.h"
#include "platform/core/Sync.h"
#include "platform/core/wintypes.h"

// The indicator codes the data set serves, in the order of their statistics records.
inline constexpr int kTrainingInputCount = 22;
inline constexpr int kTrainingInputCodes[kTrainingInputCount] = {
    1, 11, 13, 19, 26, 27, 48, 49, 55, 46, 44, 45, 76, 81, 85, 89, 115, 110, 111, 112, 113, 114};
// Targets are the output prices 110 open, 111 high, 112 low, 113 close, 114 volume.
inline constexpr int kFirstTargetCode = 110;
inline constexpr int kTrainingTargetCount = 5;
// Rows behind the data into which a network writes its own predictions.
inline constexpr int kPredictionRoom = 135;

// The record index of an input code, -1 for a code the data set does not serve.
int TrainingInputIndex(int code);
// 0..4 for the codes 110..114, else -1.
inline int TrainingTargetIndex(int code)
{
    return code >= kFirstTargetCode && code < kFirstTargetCode + kTrainingTargetCount
               ? code - kFirstTargetCode
               : -1;
}

template <class T> class TTrainingData {
public:
    TTrainingData();
    TTrainingData(const TTrainingData&) = delete;
    TTrainingData& operator=(const TTrainingData&) = delete;

    // The input vector of a position: the sequence is walked from its last code to its first, each
    // code taking the value under its own cursor, which then moves one position back, so a code
    // repeated m times gives its m most recent values in sequence order. Absent arrays give 0.
    // Fails for a position outside 0 .. capacity - 1, a lag before position 0 or a code the data
    // set does not serve (slots written so far keep their values).
    BOOL GatherInputs(int position, int count, const int* sequence, T* out) const;
    // The target vector of a position; at or beyond DataEntries it succeeds and writes nothing.
    // Fails for a negative position or a code outside 110..114.
    BOOL GatherTargets(int position, int count, const int* sequence, T* out) const;
    // A position from TrainLWB to TrainUPB, both included; TrainLWB for an empty window.
    int DrawTrainEntry();

    CCriticalSection& GetDataLock() { return m_DataLock; }
    CRandomGenerator& GetRandom() { return m_Random; }

    // The arrays belong to the data set; null when the security does not supply them.
    T* m_pInputs[kTrainingInputCount] = {};
    T* m_pTargets[kTrainingTargetCount] = {};
    int m_nDataEntries = 0;
    int m_nCapacity = 0;

    int TrainLWB = 0;
    int TrainUPB = 0;
    int TrainEntries = 0;
    int TestLWB = 0;
    int TestUPB = 0;
    int TestEntries = 30;
    int EvalLWB = 0;
    int EvalUPB = 0;
    int EvalEntries = 0;

private:
    CCriticalSection m_DataLock;
    CRandomGenerator m_Random;
};
