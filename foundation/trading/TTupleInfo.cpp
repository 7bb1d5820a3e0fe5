/*
 * Keeps a tuple's indicator flags in step with the raw price series they depend on, and moves them
 * to and from a bit mask that is also their stored form. UpdateDerivedFlags and
 * RestrictToGroupedSet go from indicators to series and switch the needed series on, while
 * FilterIndicatorsByColumns goes the other way and drops indicators whose series are off.
 * InputCount is a cached figure: SetSelection and loading a record leave it as it was, so
 * CountInputs has to run afterwards.
 */
#include "foundation/trading/TTupleInfo.h"

#include <algorithm>

#include "foundation/analysis/MathHelpers.h"
#include "foundation/files/FileHeader.h"
#include "platform/core/Archive.h"

namespace {

constexpr int kTupleInfoVersion = 2;
// Only one of the moving averages 44 and 45 and their combination 46 counts.
constexpr int kMAPairFirst = 44, kMAPairSecond = 45, kMAPairCombined = 46;
constexpr int kTwoInputIndicators[] = {12, 71};
constexpr int kNeedOpen[] = {90};
constexpr int kNeedHighLow[] = {1, 9, 10, 11, 19, 27, 29, 49, 52, 55, 89, 90};
constexpr int kNeedVolume[] = {1, 55, 56, 63, 73, 76, 95, 104};
// The indicators of the genetic search's groups and what each of them needs.
constexpr int kGroupedIndicators[] = {1, 11, 13, 19, 27, 44, 45, 46, 48, 49, 55, 76, 81, 85, 89};
constexpr int kGroupedNeedHighLow[] = {1, 11, 19, 27, 49, 55, 89};
constexpr int kGroupedNeedVolume[] = {1, 55, 76};
constexpr int kGroupedOpenSource = 90;

template <class T, size_t N> bool AnySelected(const TTupleInfo<T>& info, const int (&list)[N])
{
    return std::any_of(std::begin(list), std::end(list), [&](int n) { return info.IsSelected(n); });
}

} // namespace

template <class T> void TTupleInfo<T>::SetSelection(const TIndicatorMask& mask)
{
    for (int n = 0; n < kIndicatorCount; ++n)
        Selection[n] = mask.IsBitSet(n) ? 1 : 0;
}

template <class T> TIndicatorMask& TTupleInfo<T>::GetSelection(TIndicatorMask& mask) const
{
    mask = TIndicatorMask();
    for (int n = 0; n < kIndicatorCount; ++n)
        if (Selection[n] & 1) mask.SetBit(n);
    return mask;
}

template <class T> void TTupleInfo<T>::CountInputs()
{
    int count = 0;
    for (int n = 0; n < kIndicatorCount; ++n)
        if (IsSelected(n)) ++count;
    // These indicators were counted once above and get a second input here, so selecting just 12
    // gives an InputCount of 2.
    for (int n : kTwoInputIndicators)
        if (IsSelected(n)) ++count;
    // With 44, 45 and 46 all selected, the first loop counted 3 and 2 come off, leaving 1. Without
    // 46 nothing is taken off, and 44 and 45 count as two inputs.
    if (IsSelected(kMAPairCombined)) count -= IsSelected(kMAPairFirst) + IsSelected(kMAPairSecond);
    InputCount = count;
}

template <class T> void TTupleInfo<T>::UpdateDerivedFlags()
{
    Select(IND_CLOSE, TRUE);
    if (AnySelected(*this, kNeedOpen)) Select(IND_OPEN, TRUE);
    if (AnySelected(*this, kNeedHighLow)) {
        Select(IND_HIGH, TRUE);
        Select(IND_LOW, TRUE);
    }
    if (AnySelected(*this, kNeedVolume)) Select(IND_VOLUME, TRUE);
}

template <class T> void TTupleInfo<T>::RestrictToGroupedSet()
{
    // Stopping before IND_OPEN leaves the raw series flags alone, so a high, low or volume that
    // was already on stays on even if no kept indicator needs it.
    for (int n = 0; n < IND_OPEN; ++n)
        if (std::find(std::begin(kGroupedIndicators), std::end(kGroupedIndicators), n) ==
            std::end(kGroupedIndicators))
            Selection[n] = 0;
    Select(IND_CLOSE, TRUE);
    if (AnySelected(*this, kGroupedNeedHighLow)) {
        Select(IND_HIGH, TRUE);
        Select(IND_LOW, TRUE);
    }
    if (AnySelected(*this, kGroupedNeedVolume)) Select(IND_VOLUME, TRUE);
    // The open follows indicator 90, which is not kept: it always ends clear.
    Select(IND_OPEN, IsSelected(kGroupedOpenSource));
}

template <class T> void TTupleInfo<T>::FilterIndicatorsByColumns()
{
    const WORD available =
        (IsSelected(IND_CLOSE) ? AVAILABLE_CLOSE : 0) | (IsSelected(IND_OPEN) ? AVAILABLE_OPEN : 0) |
        (IsSelected(IND_HIGH) ? AVAILABLE_HIGH : 0) | (IsSelected(IND_LOW) ? AVAILABLE_LOW : 0) |
        (IsSelected(IND_VOLUME) ? AVAILABLE_VOLUME : 0);
    TIndicatorMask mask;
    GetSelection(mask);
    for (int n = 0; n < kIndicatorCount; ++n) {
        const WORD need = GetIndicatorDataMask(n);
        // An indicator stays selected if the whole of its need is available: one that needs high
        // and low is dropped when just the high is on.
        if (IsSelected(n) && (need & available) != need) mask.ClearBit(n);
    }
    SetSelection(mask);
}

template <class T> void TTupleInfo<T>::ResetToDefaults()
{
    SetSelection(TIndicatorMask());
    MA1Type = 1;
    MA2Type = 0;
    SmoothingType = 1;
    MA1Period = 30;
    MA2Period = 50;
    SmoothingPeriod = 14;
    AroonPeriod = 14;
    AtrPeriod = 14;
    BBPeriod = 20;
    ChaikinPeriod1 = 10;
    ChaikinPeriod2 = 10;
    MacdPeriod1 = 12;
    MacdPeriod2 = 26;
    MacdhPeriod1 = 12;
    MacdhPeriod2 = 26;
    MacdhTriggerPeriod = 9;
    MfiPeriod = 20;
    RsiPeriod = 14;
    StochasticPeriod1 = 3;
    StochasticPeriod2 = 10;
    SDPeriod = 30;
    BollingerOffset = 2.0;
    ZigZagThreshold = 0.18;
    InputCount = 0;
}

template <class T> void TTupleInfo<T>::Serialize(CArchive& ar)
{
    int version = kTupleInfoVersion;
    SerializeRangedInt(ar, version, TRange<int>(1, kTupleInfoVersion), 1, "TTupleInfo");
    TIndicatorMask mask;
    if (ar.IsStoring()) {
        GetSelection(mask);
        for (DWORD word : mask.m_Words)
            ar << word;
        ar << MA1Period << MA2Period << SDPeriod << BBPeriod << MA1Type << MA2Type << SmoothingType;
        return;
    }
    for (DWORD& word : mask.m_Words)
        ar >> word;
    ar >> MA1Period >> MA2Period >> SDPeriod >> BBPeriod >> MA1Type >> MA2Type;
    // SmoothingType ends the record because version 1 lacks it; such a record gets the default 1.
    if (version >= 2)
        ar >> SmoothingType;
    else
        SmoothingType = 1;
    // CArchive throws when the data runs out, so setting the flags last keeps the old selection if
    // a read fails, although the periods read so far have changed by then.
    SetSelection(mask);
}

// The member definitions live here rather than in the header, so a further element type needs its
// own line or its users fail to link.
template struct TTupleInfo<float>;
template struct TTupleInfo<double>;
