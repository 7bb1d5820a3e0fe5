// The statistics and scaling record of one series, and the blocks that group such records for
// a set of indicator series. A record keeps what is needed to map scaled values back.
#pragma once

#include <memory>

#include "interfaces/TRange.h"
#include "platform/core/wintypes.h"

template <class T> struct TSeriesStats {
    // Minimum and maximum of the series in the transformed domain; the source of the linear map.
    // Its carried value is the centre of methods 2, 3 and 5, its carried double the gain of method 3.
    TRange<T> m_ValueRange;
    // Target interval, lower bound first.
    TRange<double> m_TargetRange;
    int m_Method = 0;
    // Method 4 takes base-10 logarithms when non-zero.
    int m_LogBase = 0;
    // 1: the centre (and the gain of method 3) is computed from the data; otherwise it is reused.
    int m_ComputeCentre = 1;
    T m_Centre = 0;
    double m_Gain = 0;
    // The target bounds as given, unsorted.
    double m_TargetA = 0;
    double m_TargetB = 0;
    double m_TargetWidth = 0;
    double m_TargetRecip = 0;
    // The value range at the time of the last linear map.
    T m_SourceMin = 0;
    T m_SourceMax = 0;
    double m_SourceWidth = 0;
    double m_SourceRecip = 0;

    TSeriesStats() = default;
    TSeriesStats(const TSeriesStats&) = default;
    // Copies everything but the compute flag, which belongs to the record's owner.
    TSeriesStats& operator=(const TSeriesStats& other);

    void SetSourceRange(T a, T b);

    // Scales the values in place onto [A, B] by method 0..5 and records how. Methods 0 and 1 are
    // linear and clamp; 2 is the signed cube root about a centre, 3 the hyperbolic tangent about
    // the median, 4 a logarithm, 5 the natural logarithm followed by method 2; none of 2..5 clamps.
    // A value range still (0, 0) is measured from the transformed data. Any other method leaves
    // the values alone. FALSE only for a null array or a negative count.
    BOOL ScaleData(T* data, int count, int method, double A, double B);

    // One value through the recorded scaling, and back. Method 3 is tanh(x * gain) - centre here
    // (its inverse is artanh(v + centre) / gain), the form the networks' outputs are read with.
    // An empty source width maps the source minimum to the middle of the target, values below
    // it to the target's first bound and above it to its second; an unknown method gives 0.
    T ScaleValue(T value) const;
    T UnscaleValue(T value) const;
};

// Statistics block of an indicator tuple: 22 fixed records and an owned array of further ones.
// A copy is deep: it gets records of its own.
template <class T = float> struct TTupleStats {
    static constexpr int kFixedCount = 22;

    TSeriesStats<T> m_Stats[kFixedCount];
    std::unique_ptr<TSeriesStats<T>[]> m_pExtraStats;
    int m_nExtraStats = 0;

    TTupleStats() = default;
    TTupleStats(const TTupleStats& other) { *this = other; }
    TTupleStats& operator=(const TTupleStats& other)
    {
        if (this == &other) return *this;
        for (int i = 0; i < kFixedCount; ++i)
            m_Stats[i] = other.m_Stats[i];
        std::unique_ptr<TSeriesStats<T>[]> extra;
        if (other.m_pExtraStats && other.m_nExtraStats > 0) {
            extra = std::make_unique<TSeriesStats<T>[]>(static_cast<size_t>(other.m_nExtraStats));
            for (int i = 0; i < other.m_nExtraStats; ++i)
                extra[i] = other.m_pExtraStats[i];
        }
        m_pExtraStats = std::move(extra);
        m_nExtraStats = m_pExtraStats ? other.m_nExtraStats : 0;
        return *this;
    }
    ~TTupleStats()
    {
        m_nExtraStats = 0;
        m_pExtraStats.reset();
    }

    // Every record's value range back to (0, 0), so that the next scaling measures it.
    void ResetRanges()
    {
        for (auto& s : m_Stats)
            s.m_ValueRange.SetRange(T(0), T(0));
    }
};
