// TTradeSysData: the price data of one investment as its trade signal reads it, and the network
// signal's form TTradeSysDataGN with its input series and cached outputs. The investment builds
// them and hands them to its trade signal in the trade-signal server.
#pragma once

#include "foundation/analysis/MovingAverages.h"
#include "foundation/base/SafeArray.h"
#include "foundation/system/COMContainer.h"
#include "foundation/system/CoInitializer.h"
#include "foundation/trading/TTradeSysParams.h"
#include "platform/core/Time.h"

constexpr int kTradeSysDataDefaultPeriod = 5;
constexpr int kTradeSysDataMaxInputs = 32;
constexpr int kMovingAverageMinBars = 212;
constexpr int kNetworkMinBars = 8;

template <class T> class TTradeSysData {
public:
    CCOMContainer Engines;
    TTradeSysParams* Params = nullptr; // not owned
    // The series are not owned, except AvgVolumes.
    T* ClosePrices = nullptr;
    T* OpenPrices = nullptr;
    T* HighPrices = nullptr;
    T* LowPrices = nullptr;
    T* Volumes = nullptr;
    // The value buffer: the average volume of every bar.
    T* AvgVolumes = nullptr;
    // The date of every bar, its time too for intraday data.
    __time64_t* BarTimes = nullptr;
    // The entries a trade system works on, at most BarCount.
    int BarsInUse = 0;
    // The entries of every series.
    int BarCount = 0;
    int Intraday = 0;
    int BarMinutes = 0;
    // Not 0: the opening prices are checked for being real before they are used.
    int CheckOpen = 0;
    int MinBars = 0;
    CCoInitializer Com{TRUE, COINIT_APARTMENTTHREADED};
    // 1 while there are no prices or fewer bars than MinBars, and while the data waits to be
    // loaded again.
    BOOL NoData = TRUE;

    TTradeSysData(int minBars, TTradeSysParams* params) : Params(params), MinBars(minBars) {}
    TTradeSysData(const TTradeSysData&) = delete;
    TTradeSysData& operator=(const TTradeSysData&) = delete;
    virtual ~TTradeSysData()
    {
        SafeDeleteArray(AvgVolumes);
        Engines.ReleaseAll();
    }

    virtual void PrepareAverages()
    {
        SafeDeleteArray(AvgVolumes);
        FillAverage(AvgVolumes, Params ? Params->AvgVolInterval : kTradeSysDataDefaultPeriod);
    }

protected:
    // Entries period..BarCount-1 take the simple average over period; the first period entries
    // are the volumes themselves.
    void FillAverage(T*& target, int period)
    {
        if (!Volumes || BarCount < 1 || BarCount <= period || period < 1) return;
        if (!SafeAllocArray(target, BarCount)) return;
        CalcSimpleMovingAvg<T>(Volumes, BarCount, target + period, BarCount - period, period);
        SafeCopyArray(target, Volumes, period);
    }
};

template <class T> class TTradeSysDataGN : public TTradeSysData<T> {
public:
    // The inputs the network signal built; copied with the signal.
    int BuiltInputCount = 1;
    // The first InputCount are in use, each of OutputCount entries.
    T* InputSeries[kTradeSysDataMaxInputs] = {};
    // The network's cache: three outputs per bar and a flag per bar set once they are computed.
    T* Outputs = nullptr;
    int* OutputDone = nullptr;
    T* AvgVolumes2 = nullptr;
    int Period2 = 30;
    int InputCount = 0;
    // The bars the input series and the cache hold.
    int OutputCount = 0;

    TTradeSysDataGN(int minBars, TTradeSysParams* params) : TTradeSysData<T>(minBars, params) {}
    ~TTradeSysDataGN() override
    {
        SafeDeleteArray(AvgVolumes2);
        Clear();
    }

    void PrepareAverages() override
    {
        if (!this->Volumes) return;
        SafeDeleteArray(AvgVolumes2);
        this->FillAverage(AvgVolumes2, Period2);
        TTradeSysData<T>::PrepareAverages();
    }

    void Clear()
    {
        OutputCount = 0;
        InputCount = 0;
        for (T*& series : InputSeries)
            SafeDeleteArray(series);
        SafeDeleteArray(Outputs);
        SafeDeleteArray(OutputDone);
    }
};
