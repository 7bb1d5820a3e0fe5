// The indicator tuple description: which of the 116 indicators and raw price series are selected,
// the parameters they are computed with, the statistics block of the selected series and the
// running values of a network data set. TIndicatorSettings is the name the dialogs use for the
// selection part; TNNSet is the security's input or output set.
#pragma once

#include "foundation/analysis/SeriesStats.h"
#include "interfaces/TSeriesStats.h"

class CArchive;

constexpr int kIndicatorCount = 116;

// The raw series among the indicator numbers.
enum : int {
    IND_OPEN = 110,
    IND_HIGH = 111,
    IND_LOW = 112,
    IND_CLOSE = 113,
    IND_VOLUME = 114,
    // A second input set derived from the close, selected whenever the close is.
    IND_CLOSE_SECOND = 115,
};

template <class T> struct TTupleInfo {
    TTupleInfo() { ResetToDefaults(); }
    TTupleInfo(const TTupleInfo&) = default;
    TTupleInfo& operator=(const TTupleInfo&) = default;
    virtual ~TTupleInfo() = default;

    // Flag n is 1 when indicator n is selected; only the value 1 counts.
    int Selection[kIndicatorCount];
    int MA1Type;
    int MA2Type;
    int SmoothingType;
    int MA1Period;
    int MA2Period;
    int SmoothingPeriod;
    int AroonPeriod;
    int AtrPeriod;
    int BBPeriod;
    int ChaikinPeriod1;
    int ChaikinPeriod2;
    int MacdPeriod1;
    int MacdPeriod2;
    int MacdhPeriod1;
    int MacdhPeriod2;
    int MacdhTriggerPeriod;
    int MfiPeriod;
    int RsiPeriod;
    int StochasticPeriod1;
    int StochasticPeriod2;
    int SDPeriod;
    double BollingerOffset;
    double ZigZagThreshold;
    TTupleStats<T> m_TupleStats;
    // The last unscaled accumulation/distribution and price-volume-trend values.
    T LastAccumDist = T(0);
    T LastPVT = T(0);
    int Position = 0;
    // The network inputs per period that the selection gives, as CountInputs last found.
    int InputCount;
    // 1 while the selection is made as a prediction system's inputs (the indicator windows apply
    // their input rules then); not stored.
    int InputMode = 0;

    BOOL IsSelected(int n) const { return n >= 0 && n < kIndicatorCount && Selection[n] == 1; }
    void Select(int n, BOOL on)
    {
        if (n >= 0 && n < kIndicatorCount) Selection[n] = on ? 1 : 0;
    }

    // Flag n = bit n of the mask for n = 0..115.
    void SetSelection(const TIndicatorMask& mask);
    // The flags' lowest bits packed into a cleared mask; bits 116..127 stay 0.
    TIndicatorMask& GetSelection(TIndicatorMask& mask) const;
    void CountInputs();
    // Turns on (never off) the raw series the selected indicators need.
    void UpdateDerivedFlags();
    // Keeps only the indicators the genetic search chooses among (and the raw series 110..115),
    // then selects the close and the raw series the kept indicators need; the open ends clear.
    void RestrictToGroupedSet();
    // Deselects every indicator that needs a raw series whose flag (113, 110, 111, 112, 114) is off.
    void FilterIndicatorsByColumns();
    void ResetToDefaults();

    // The "TTupleInfo" archive record, version 2 (1 is read too): the selection mask, the two
    // moving-average periods, the deviation and Bollinger periods and the three type switches.
    void Serialize(CArchive& ar);
};

using TIndicatorSettings = TTupleInfo<float>;

// One indicator set of a security: the tuple description and two values and a count that the
// network side keeps with it. Assignment takes everything but the count.
template <class T> struct TNNSet : TTupleInfo<T> {
    TNNSet() = default;
    TNNSet(const TNNSet& other) : TTupleInfo<T>(other), Value1(other.Value1), Value2(other.Value2) {}
    TNNSet& operator=(const TNNSet& other)
    {
        if (this == &other) return *this;
        TTupleInfo<T>::operator=(other);
        Value1 = other.Value1;
        Value2 = other.Value2;
        return *this;
    }

    float Value1 = 0.0f;
    float Value2 = 0.0f;
    int Count = 0;
};
