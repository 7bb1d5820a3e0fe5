// The series record inside a Data object. IData::DataHolder hands out its address, so its field
// order and widths are shared by every module that reads it.
#pragma once

#include "interfaces/TSeriesStats.h"
#include "platform/core/wintypes.h"

// Spare elements beyond the entry count of every data array, for indicator look-backs.
constexpr int kDataSpareEntries = 135;
constexpr int kMaxExtraSeries = 10;
// Scaled series: close, open, high, low, volume.
constexpr int kScaledSeries = 5;

// The presence, input and output flags, copied as one block between objects.
struct TDataFlags {
    int m_bHasTime = 0;
    int m_bHasDate = 0;
    int m_bHasClose = 0;
    int m_bHasOpen = 0;
    int m_bHasHigh = 0;
    int m_bHasLow = 0;
    int m_bHasVolume = 0;
    int m_bHasOpenInterest = 0;
    int m_InputFlags[kScaledSeries] = {};  // close, open, high, low, volume
    int m_OutputFlags[kScaledSeries] = {}; // close, open, high, low, volume
};

template <class T> struct TDataHolder {
    int m_nEntries = 0;
    int m_nMngdEntries = 0;
    int m_nExtraCount = 0;
    int m_nListCount = 0;
    LONGLONG* m_pDates = nullptr;
    LONGLONG* m_pTimes = nullptr;
    T* m_pClose = nullptr;
    T* m_pOpen = nullptr;
    T* m_pHigh = nullptr;
    T* m_pLow = nullptr;
    T* m_pVolume = nullptr;
    T* m_pOpenInterest = nullptr;
    T* m_pExtra[kMaxExtraSeries] = {};
    T** m_ppList = nullptr;
    T* m_pInputClose = nullptr;
    T* m_pInputOpen = nullptr;
    T* m_pInputHigh = nullptr;
    T* m_pInputLow = nullptr;
    T* m_pInputVolume = nullptr;
    T* m_pOutputClose = nullptr;
    T* m_pOutputOpen = nullptr;
    T* m_pOutputHigh = nullptr;
    T* m_pOutputLow = nullptr;
    T* m_pOutputVolume = nullptr;
    TSeriesStats<T> m_CloseInputScaler;
    TSeriesStats<T> m_OpenInputScaler;
    TSeriesStats<T> m_HighInputScaler;
    TSeriesStats<T> m_LowInputScaler;
    TSeriesStats<T> m_VolumeInputScaler;
    TSeriesStats<T> m_CloseOutputScaler;
    TSeriesStats<T> m_OpenOutputScaler;
    TSeriesStats<T> m_HighOutputScaler;
    TSeriesStats<T> m_LowOutputScaler;
    TSeriesStats<T> m_VolumeOutputScaler;
    // Five records in the order the normalisation fills them.
    TSeriesStats<T>* m_pOutputScalers = nullptr;
    int m_bSpecializedData = 0;
    int m_bMetaStock = 0;
    TDataFlags m_Flags;
};
