/*
 * Turns a position and a list of indicator codes into the input and target vectors of one
 * presentation, and draws random training positions. Codes go through a lookup table to an array;
 * an unknown code ends the gathering with failure, while a known code without an array leaves its
 * slot at 0.
 */
#include "servers/synaptor/TrainingData.h"

#include <algorithm>

namespace {

// Code -> record index, built once from the code list.
struct TInputIndexTable {
    // Sized for codes 0 to 115, 115 being the largest code served; a larger code in the list needs
    // a larger table.
    signed char index[116];
    TInputIndexTable()
    {
        std::fill(std::begin(index), std::end(index), static_cast<signed char>(-1));
        for (int i = 0; i < kTrainingInputCount; ++i)
            index[kTrainingInputCodes[i]] = static_cast<signed char>(i);
    }
};

const TInputIndexTable kInputIndex;

} // namespace

int TrainingInputIndex(int code)
{
    return code >= 0 && code < 116 ? kInputIndex.index[code] : -1;
}

template <class T> TTrainingData<T>::TTrainingData() : m_Random(CRandomGenerator::kLargestModulus)
{
    m_Random.SetSeed(kServerRandomSeed);
}

template <class T>
BOOL TTrainingData<T>::GatherInputs(int position, int count, const int* sequence, T* out) const
{
    if (!sequence || !out || count < 0 || position < 0 || position >= m_nCapacity) return FALSE;
    std::fill(out, out + count, T(0));
    int lag[kTrainingInputCount] = {};
    for (int slot = count - 1; slot >= 0; --slot) {
        const int index = TrainingInputIndex(sequence[slot]);
        if (index < 0) return FALSE;
        // With position 50 and the sequence {113, 113, 113}, slot 2 takes values[50], slot 1
        // values[49] and slot 0 values[48].
        const int at = position - lag[index]++;
        if (at < 0) return FALSE;
        if (const T* values = m_pInputs[index]) out[slot] = values[at];
    }
    return TRUE;
}

template <class T>
BOOL TTrainingData<T>::GatherTargets(int position, int count, const int* sequence, T* out) const
{
    if (position < 0) return FALSE;
    // Tested before the pointers, so a position behind the data succeeds even with null arguments.
    if (position >= m_nDataEntries) return TRUE;
    if (!sequence || !out || count < 0) return FALSE;
    std::fill(out, out + count, T(0));
    for (int slot = 0; slot < count; ++slot) {
        const int index = TrainingTargetIndex(sequence[slot]);
        if (index < 0) return FALSE;
        if (const T* values = m_pTargets[index]) out[slot] = values[position];
    }
    return TRUE;
}

template <class T> int TTrainingData<T>::DrawTrainEntry()
{
    // Widened so that the difference cannot overflow int. A window of 10 to 14 has span 5, and a
    // draw of 7 gives 10 + 7 % 5 = 12.
    const LONGLONG span = static_cast<LONGLONG>(TrainUPB) - TrainLWB + 1;
    if (span == 0) return TrainLWB;
    return TrainLWB + static_cast<int>(m_Random.NextValue() % span);
}

template class TTrainingData<float>;
template class TTrainingData<double>;
