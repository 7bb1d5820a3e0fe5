// What training a prediction file's networks asks of the machine: the processor hint for a
// population, the memory its networks are estimated to take, and the longest input period the
// input count allows. The genetic parameters page and the training wizard show the same figures in
// the same colours, so both take them from here.
#pragma once

#include <algorithm>
#include <cstdint>

#include "foundation/trading/TTupleInfo.h"
#include "interfaces/TRange.h"
#include "platform/core/String.h"
#include "platform/core/wintypes.h"

namespace trainingestimate {

constexpr COLORREF kEnoughColor = RGB(0, 0x7F, 0);   // dark green
constexpr COLORREF kShortColor = RGB(0xFF, 0, 0);    // red
constexpr COLORREF kTightColor = RGB(0xFF, 0x64, 0); // orange
constexpr int kMHzPerSolution = 20;
// The longest input period over all inputs, and the shortest any network uses.
constexpr int kInputPeriodBudget = 150;
constexpr int kMinInputPeriod = 3;
// The units the memory figures are given in.
constexpr double kMemoryUnit = 1024000.0;

// The per-solution and fixed sizes the estimate adds up, in bytes.
constexpr std::int64_t kSolutionBytes = 13536 + 120 + 480 + 3 * 112;
constexpr std::int64_t kPerNeuronBytes = 40;
constexpr std::int64_t kPerWeightBytes = 104;
constexpr std::int64_t kFixedBytes = 776 + 592000000;
constexpr std::int64_t kElementBytes = 4, kSetRecordBytes = 4112;
constexpr std::int64_t kPerInputElements = 10091, kSharedElements = 160035;
constexpr double kMemoryMarginMB = 20.0;

// The processor a population wants, in MHz.
inline int SuggestedCpuMHz(int population)
{
    return population * kMHzPerSolution;
}
inline CString CpuHintText(int population)
{
    CString text;
    text.Format(" > %i MHz", SuggestedCpuMHz(population));
    return text;
}
inline COLORREF CpuHintColor(double machineMHz, int population)
{
    return machineMHz > SuggestedCpuMHz(population) ? kEnoughColor : kShortColor;
}

// The longest input period: 150 over the input count (a count below 1 counts as 1), never below
// the shortest period.
inline int MaxInputPeriod(int inputCount)
{
    return std::max(kMinInputPeriod, kInputPeriodBudget / std::max(1, inputCount));
}

// The output count of a set whose outputs are not chosen yet: five when the indicators are
// optimised, else the raw series the inputs would bring along (close at least). Works on a copy:
// the file's set is never changed by an estimate.
inline int DerivedOutputCount(TTupleInfo<float> inputs, BOOL optimizeIndicators)
{
    if (optimizeIndicators) return 5;
    static constexpr int kNeedHighLow[] = {1, 9, 10, 11, 19, 27, 29, 49, 52, 55, 89, 90};
    static constexpr int kNeedVolume[] = {1, 55, 56, 63, 73, 76, 95, 104};
    auto any = [&](const auto& list) {
        return std::any_of(std::begin(list), std::end(list), [&](int n) { return inputs.IsSelected(n); });
    };
    inputs.Select(IND_CLOSE, TRUE);
    if (inputs.IsSelected(90)) inputs.Select(IND_OPEN, TRUE);
    if (any(kNeedHighLow)) {
        inputs.Select(IND_HIGH, TRUE);
        inputs.Select(IND_LOW, TRUE);
    }
    if (any(kNeedVolume)) inputs.Select(IND_VOLUME, TRUE);
    int count = 0;
    for (int n = IND_OPEN; n <= IND_VOLUME; ++n)
        count += inputs.IsSelected(n) ? 1 : 0;
    return std::max(1, count);
}

struct TMemoryNeeds {
    int population = 0;
    int inputCount = 0;
    TRange<int> inputPeriod;
    TRange<double> complexity;
    int outputCount = 0;
};

// The memory a training of the population is estimated to take, in units of 1,024,000 bytes.
inline double EstimateMemoryMB(const TMemoryNeeds& needs)
{
    const std::int64_t n = needs.inputCount;
    const std::int64_t inputs =
        (static_cast<std::int64_t>(needs.inputPeriod.m_Min) + needs.inputPeriod.m_Max) * n / 2;
    const auto hidden = static_cast<std::int64_t>((needs.complexity.m_Min + needs.complexity.m_Max) * 0.5 *
                                                  static_cast<double>(inputs));
    const std::int64_t outputs = needs.outputCount;
    const std::int64_t networks =
        needs.population * (kSolutionBytes + kPerNeuronBytes * (inputs + hidden + outputs) +
                            kPerWeightBytes * hidden * (inputs + outputs)) +
        kFixedBytes;
    const std::int64_t data =
        (n * kPerInputElements + kSharedElements) * kElementBytes + 2 * kSetRecordBytes + 12;
    return static_cast<double>(networks + data) / kMemoryUnit + kMemoryMarginMB;
}
inline CString MemoryText(double estimateMB)
{
    CString text;
    text.Format(" > %i MB", static_cast<int>(estimateMB));
    return text;
}
// Red when the machine has no more than the estimate, orange when it has it but not free, green
// when it is free.
inline COLORREF MemoryColor(double estimateMB, double totalMB, double availableMB)
{
    if (!(totalMB > estimateMB)) return kShortColor;
    return availableMB > estimateMB ? kEnoughColor : kTightColor;
}

} // namespace trainingestimate
