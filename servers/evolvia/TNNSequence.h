// The source of every input or output neuron of a genome's network: per neuron, the indicator
// number (0..115) whose series feeds it, built from an indicator selection.
#pragma once

#include <vector>

#include "foundation/trading/TTupleInfo.h"

enum : int { NNSEQUENCE_NONE = -1, NNSEQUENCE_INPUTS = 0, NNSEQUENCE_OUTPUTS = 1 };

struct TNNSequence {
    int Mode = NNSEQUENCE_NONE;
    // Capacity is Items.size(); the first Count items are in use, -1 where no source was given.
    std::vector<int> Items;
    int Count = 0;
    // The selection the items were built from.
    TIndicatorSettings Record;

    int Capacity() const { return static_cast<int>(Items.size()); }

    // Sizes the sequence for n items and fills it from the selection in the given mode, unless
    // it was already built from the same selection, mode and count. FALSE when the selection
    // gives no source for the items (they are all -1 then).
    BOOL Build(int n, int mode, const TIndicatorSettings& selection);
    // Mode, Count and the items in use; Record stays.
    void CopyFrom(const TNNSequence& other);
};
