/*
 * Assigns an indicator number to each neuron by repeating a fixed order of selected indicators.
 * Build keeps the items it has when nothing relevant changed; otherwise it filters the lists below
 * through the selection and fills the items from the end. CopyFrom takes over the finished items
 * without the selection behind them.
 */
#include "servers/evolvia/TNNSequence.h"

#include <algorithm>
#include <span>

namespace {

// Walked repeatedly while the items are filled from the last towards the first, so each block of
// the network's inputs lists its sources in the reverse of this order, the oldest block first.
constexpr int kInputSourcesHead[] = {113, 115, 114, 110, 111, 112, 89, 85, 81, 76, 55, 49, 48};
constexpr int kMACombined = 46;
constexpr int kMAPair[] = {44, 45};
constexpr int kInputSourcesTail[] = {27, 26, 19, 13, 11, 1};
constexpr int kOutputSources[] = {113, 114, 110, 111, 112};

// 46 stands in for the pair: with 44, 45 and 46 all selected, only 46 is listed.
std::vector<int> SelectedInputSources(const TIndicatorSettings& selection)
{
    std::vector<int> sources;
    const auto add = [&](std::span<const int> list) {
        for (int n : list)
            if (selection.IsSelected(n)) sources.push_back(n);
    };
    add(kInputSourcesHead);
    if (selection.IsSelected(kMACombined))
        sources.push_back(kMACombined);
    else
        add(kMAPair);
    add(kInputSourcesTail);
    return sources;
}

std::vector<int> SelectedOutputSources(const TIndicatorSettings& selection)
{
    std::vector<int> sources;
    for (int n : kOutputSources)
        if (selection.IsSelected(n)) sources.push_back(n);
    return sources;
}

// Entries count as selected only when they are 1, so 0 and 2 compare as equal.
bool SameSelection(const TIndicatorSettings& a, const TIndicatorSettings& b)
{
    return std::equal(std::begin(a.Selection), std::end(a.Selection), std::begin(b.Selection),
                      [](int x, int y) { return (x == 1) == (y == 1); });
}

} // namespace

BOOL TNNSequence::Build(int n, int mode, const TIndicatorSettings& selection)
{
    if (n < 1) return FALSE;
    if (Capacity() < n) Items.assign(static_cast<size_t>(n), -1);
    const bool sameCount = Count == n;
    Count = n;
    // A first item of -1 means that no fill has succeeded, so matching settings are not enough.
    if (Items[0] != -1 && Mode == mode && sameCount && SameSelection(selection, Record)) return TRUE;

    Mode = mode;
    Record = selection;
    std::fill_n(Items.begin(), n, -1);
    std::vector<int> sources;
    if (mode == NNSEQUENCE_INPUTS) {
        if (Record.IsSelected(IND_CLOSE) && !Record.IsSelected(IND_CLOSE_SECOND))
            Record.Select(IND_CLOSE_SECOND, TRUE);
        Record.CountInputs();
        if (Record.InputCount >= 1) sources = SelectedInputSources(Record);
    } else {
        sources = SelectedOutputSources(Record);
    }
    if (sources.empty()) return FALSE;
    // Sources 113, 48 and five items give 113, 48, 113, 48, 113. When the count is no multiple of
    // the sources, the incomplete block is the one at the start.
    for (int item = n - 1; item >= 0;)
        for (auto s = sources.begin(); s != sources.end() && item >= 0; ++s)
            Items[static_cast<size_t>(item--)] = *s;
    return TRUE;
}

void TNNSequence::CopyFrom(const TNNSequence& other)
{
    if (&other == this) return;
    Mode = other.Mode;
    Count = other.Count;
    if (Capacity() < Count) Items.assign(static_cast<size_t>(Count), -1);
    std::copy_n(other.Items.begin(), std::min(Count, other.Capacity()), Items.begin());
}
