/*
 * Keeps a trade system's parameters consistent and moves them to and from an archive. Loading
 * reads the version first, then either the current layout directly or, for a lower version, the
 * layouts handled by LoadOld. Both paths finish by normalizing the ranking weights, as do the
 * constructor and SetRankWeightsFrom, so after any of them the weights sum to one within rounding.
 * Code that writes RankWeights directly has to call NormalizeWeights itself.
 */
#include "foundation/trading/TTradeSysParams.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

#include "foundation/files/ArchiveReaders.h"
#include "foundation/files/FileHeader.h"
#include "foundation/trading/TTransaction.h"

namespace {

constexpr int kThrow = 1;
constexpr double kEvenWeight = 1.0 / kRankWeightCount;
// About 8.9e-15 for ten weights. Ten doubles of 0.1 add up to 0.9999999999999999, which is off by
// about 1.1e-16 and so counts as normalized.
constexpr double kNormalisedSlack = 4 * kRankWeightCount * std::numeric_limits<double>::epsilon();
// Weights in the order of the current form, and in that of the old forms.
constexpr int kStoredWeightOrder[kRankWeightCount] = {6, 7, 9, 2, -1, 8, 5, 3, 1, 0};
// Entry i is the slot that takes the i-th stored weight: the second one read goes to
// RankWeights[2], the last to RankWeights[1].
constexpr int kOldWeightOrder[kRankWeightCount] = {0, 2, 3, 4, 5, 6, 7, 8, 9, 1};

} // namespace

TTradeSysParams::TTradeSysParams()
{
    for (double& w : RankWeights)
        w = 1.0;
    NormalizeWeights();
}

// Scales the weights in proportion, so ten weights of 1 become 0.1 each.
void TTradeSysParams::NormalizeWeights()
{
    double sum = 0;
    for (double w : RankWeights)
        sum += w;
    // A sum of 0 would divide by zero, and one NaN or infinite weight would spoil the others
    // through the sum; even weights replace the whole set. Negative weights that cancel out end
    // here too.
    if (sum == 0 || !std::isfinite(sum)) {
        for (double& w : RankWeights)
            w = kEvenWeight;
        return;
    }
    // Weights read back from a file already sum to one but for rounding; dividing again would move
    // them by an ulp on every load, so a file would never save as it was read.
    if (std::fabs(sum - 1.0) <= kNormalisedSlack) return;
    for (double& w : RankWeights)
        w /= sum;
}

void TTradeSysParams::SetRankWeightsFrom(const TTradeSysParams& other)
{
    for (int i = 0; i < kRankWeightCount; ++i)
        RankWeights[i] = other.RankWeights[i];
    NormalizeWeights();
}

// Floating-point members compare exactly, without tolerance. Weights compare as they stand, so ten
// of 1 differ from ten of 0.1 although both rank alike.
bool operator==(const TTradeSysParams& a, const TTradeSysParams& b)
{
    if (a.DataFileLoc.Compare(b.DataFileLoc) != 0 || a.Symbol.Compare(b.Symbol) != 0) return false;
    const bool same = a.PosAllowed == b.PosAllowed && a.OptimizeIndicators == b.OptimizeIndicators &&
                      a.TrainingEntries == b.TrainingEntries && a.StartingValue == b.StartingValue &&
                      a.CostPerTrade == b.CostPerTrade && a.ReservedValue1 == b.ReservedValue1 &&
                      a.ReservedValue2 == b.ReservedValue2 && a.OptimizationRatio == b.OptimizationRatio &&
                      a.ReservedInt == b.ReservedInt && a.BuyPoint == b.BuyPoint &&
                      a.SellPoint == b.SellPoint && a.ShortPoint == b.ShortPoint &&
                      a.CoverPoint == b.CoverPoint && a.MaxOpenPos == b.MaxOpenPos &&
                      a.LongVolThresh == b.LongVolThresh && a.ShortVolThresh == b.ShortVolThresh &&
                      a.AvgVolInterval == b.AvgVolInterval && a.UnlimitedVol == b.UnlimitedVol &&
                      a.UseMaxTradeValue == b.UseMaxTradeValue && a.MaxTradeValue == b.MaxTradeValue;
    return same && std::equal(std::begin(a.RankWeights), std::end(a.RankWeights), std::begin(b.RankWeights));
}

// Trade points start at 0, so -1 tells the caller that the action has none.
int TTradeSysParams::GetDefaultTradePoint(int action) const
{
    switch (action) {
    case kActionBuyLong: return BuyPoint;
    case kActionSellLong: return SellPoint;
    case kActionShortSell: return ShortPoint;
    case kActionCoverShort: return CoverPoint;
    default: return -1;
    }
}

// Returns 1 after storing or loading, 0 when the version is not accepted. The store and load
// sequences must match member for member; a changed layout needs a new version number.
int TTradeSysParams::Serialize(CArchive& ar)
{
    int version = kTradeSysParamsVersion;
    if (ar.IsStoring()) {
        ar << version << OptimizeIndicators << ReservedInt << UseMaxTradeValue << UnlimitedVol << DataFileLoc
           << Symbol << ReservedValue1 << ReservedValue2;
        // OptimizationRatio sits among the weights.
        for (int slot : kStoredWeightOrder)
            ar << (slot < 0 ? OptimizationRatio : RankWeights[slot]);
        // Slot 4 is the one kStoredWeightOrder leaves out, its place there being taken by the -1
        // entry, so it follows the loop here and in the load.
        ar << RankWeights[4] << LongVolThresh << ShortVolThresh << MaxOpenPos << TrainingEntries
           << AvgVolInterval << CostPerTrade << MaxTradeValue << StartingValue << BuyPoint << CoverPoint
           << SellPoint << ShortPoint << PosAllowed;
        return 1;
    }
    if (SerializeRangedInt(ar, version, TRange<int>(1, kTradeSysParamsVersion), kThrow, "TTradeSysParams") !=
        0)
        return 0;
    if (version < kTradeSysParamsVersion) {
        LoadOld(version, ar);
        return 1;
    }
    ar >> OptimizeIndicators >> ReservedInt >> UseMaxTradeValue >> UnlimitedVol >> DataFileLoc >> Symbol >>
        ReservedValue1 >> ReservedValue2;
    for (int slot : kStoredWeightOrder)
        ar >> (slot < 0 ? OptimizationRatio : RankWeights[slot]);
    int posAllowed = 0;
    ar >> RankWeights[4] >> LongVolThresh >> ShortVolThresh >> MaxOpenPos >> TrainingEntries >>
        AvgVolInterval >> CostPerTrade >> MaxTradeValue >> StartingValue >> BuyPoint >> CoverPoint >>
        SellPoint >> ShortPoint >> posAllowed;
    NormalizeWeights();
    // Set only after the last read, so an archive exception leaves the previous value in place.
    PosAllowed = posAllowed;
    return 1;
}

void TTradeSysParams::ReadOldWeights(CArchive& ar)
{
    for (int slot : kOldWeightOrder)
        ar >> RankWeights[slot];
}

// Reads versions 1 to 3; storing in these forms throws badClass.
void TTradeSysParams::LoadOld(int version, CArchive& ar)
{
    static const char* const kNames[] = {"TTradeSystemParamsV1", "TTradeSystemParamsV2",
                                         "TTradeSystemParamsV3"};
    if (ar.IsStoring())
        AfxThrowArchiveException(CArchiveException::badClass,
                                 kNames[version >= 1 && version <= 3 ? version - 1 : 2]);
    // Versions 1 and 2 hold none of the values set here, so these defaults stay; version 3
    // overwrites them all below.
    LongVolThresh = 0.125;
    ShortVolThresh = 0.085;
    OptimizeIndicators = 0;
    BuyPoint = SellPoint = ShortPoint = CoverPoint = 0;
    MaxOpenPos = 1;
    AvgVolInterval = 5;
    UnlimitedVol = 0;
    UseMaxTradeValue = 1;
    int posAllowed = PosAllowed;
    ar >> DataFileLoc;
    // Version 1 has no symbol, and the member keeps what it held.
    if (version >= 2) ar >> Symbol;
    if (version <= 2) {
        ar >> posAllowed >> TrainingEntries >> ReservedInt;
    } else {
        ar >> OptimizeIndicators >> TrainingEntries >> ReservedInt;
    }
    StartingValue = ReadDoubleAsFloat(ar);
    CostPerTrade = ReadDoubleAsFloat(ar);
    ar >> ReservedValue1 >> ReservedValue2 >> OptimizationRatio;
    if (version <= 2) {
        ReadOldWeights(ar);
        // Passes over 32 stored bytes that have no member here, keeping the archive in step for
        // whatever follows.
        SkipArchiveBytes(ar, 2 * 8 + 4 * 4);
        // These forms carry no trade limit, so the starting value read above serves as one.
        MaxTradeValue = StartingValue;
    } else {
        ar >> BuyPoint >> SellPoint >> ShortPoint >> CoverPoint >> posAllowed >> MaxOpenPos >>
            LongVolThresh >> ShortVolThresh >> AvgVolInterval >> UnlimitedVol >> UseMaxTradeValue;
        MaxTradeValue = ReadDoubleAsFloat(ar);
        ReadOldWeights(ar);
    }
    NormalizeWeights();
    PosAllowed = posAllowed;
}
