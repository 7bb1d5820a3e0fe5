#include <vector>

#include "foundation/analysis/BalancedWindow.h"
#include "foundation/analysis/MathHelpers.h"
#include "foundation/programs/BaseProgMgr.h"
#include "foundation/system/ExceptionExt.h"
#include "foundation/system/ThreadPool.h"
#include "platform/core/WinMessages.h"
#include "servers/tickerbook/Tickerbook.h"
#include "servers/tickerbook/TickerbookImp.h"
#include "servers/tickerbook/TickerbookStats.h"

namespace {

// The scaler records of both sets that hold the raw columns.
constexpr int kScalerRecords[] = {20, 17, 18, 19, 21}; // close, open, high, low, volume
// The recent window of the extrapolation score leaves out the working window's first entries.
constexpr int kRecentWindowSkip = 150;
constexpr int kShortSeriesPeriod = 601;
constexpr int kPeriodMargin = 150;

using InputScalerGetter = HRESULT (IData::*)(void**);
constexpr InputScalerGetter kInputScalers[] = {&IData::get_CloseInputScaler, &IData::get_OpenInputScaler,
                                               &IData::get_HighInputScaler, &IData::get_LowInputScaler,
                                               &IData::get_VolumeInputScaler};
constexpr InputScalerGetter kOutputScalers[] = {&IData::get_CloseOutputScaler, &IData::get_OpenOutputScaler,
                                                &IData::get_HighOutputScaler, &IData::get_LowOutputScaler,
                                                &IData::get_VolumeOutputScaler};

} // namespace

template <class T> void TTickerbookImpT<T>::ComputeStatistics()
{
    const TWindowStats s = CalcWindowStats(InputClose, InputClose ? Entries : 0);
    AvgStdDev = s.avgStdDev;
    AvgSkewness = s.avgSkewness;
    AvgKurtosis = s.avgKurtosis;
    Close30DayAvgRange = s.avgRange;
    Close30DayAvgMovementRatio = s.avgMovementRatio;
    LargestRise = s.largestRise;
    LargestFall = s.largestFall;
}

template <class T> void TTickerbookImpT<T>::CopyScalers()
{
    IData* data = Data();
    data->NormalizeDataValues();
    for (size_t i = 0; i < std::size(kScalerRecords); ++i) {
        void* scaler = nullptr;
        (data->*kInputScalers[i])(&scaler);
        if (scaler)
            InputSet.m_TupleStats.m_Stats[kScalerRecords[i]] = *static_cast<TSeriesStats<Element>*>(scaler);
        scaler = nullptr;
        (data->*kOutputScalers[i])(&scaler);
        if (scaler)
            OutputSet.m_TupleStats.m_Stats[kScalerRecords[i]] = *static_cast<TSeriesStats<Element>*>(scaler);
    }
    MeanInputClose = 0;
    if (InputClose && Entries > 0) {
        Element sum = 0;
        for (int i = 0; i < Entries; ++i)
            sum += InputClose[i];
        MeanInputClose = static_cast<double>(sum) / Entries;
    }
}

template <class T> BOOL TTickerbookImpT<T>::GetCenteredRatio(double* pCenteredRatio)
{
    if (!OriginalClosePtr || OriginalEntries < kMinimumEntries || !pCenteredRatio) return FALSE;
    TBalancedWindow<Element> window;
    window.RangeFromFirst = 1;
    if (!window.SetSeries(OriginalClosePtr, OriginalEntries)) return FALSE;
    window.StartIndex = GetOriginalDataOffset() + kRecentWindowSkip;
    window.CalcPosition();
    *pCenteredRatio = window.Position;
    if (window.Position != ExtrapolationScore.load()) {
        ExtrapolationScore = window.Position;
        StartChaosScoreThread();
    }
    return TRUE;
}

template <class T> double TTickerbookImpT<T>::GetChaosScore()
{
    if (ChaosScore.load() == -2.0 && ExtrapolationScore.load() == -2.0) {
        double ratio = 0;
        GetCenteredRatio(&ratio);
    }
    return ChaosScore.load();
}

template <class T> double TTickerbookImpT<T>::GetExtrapolationScore()
{
    const double stored = ExtrapolationScore.load();
    if (stored != -2.0) return stored;
    double ratio = 0;
    return GetCenteredRatio(&ratio) ? ratio : -2.0;
}

template <class T>
BOOL TTickerbookImpT<T>::AutoSelectTrainingPeriod(double* pCenteredRatio, int* pTrainingPeriod,
                                                  LONG* pAdjustedData, BOOL adjust)
{
    if (!OriginalClosePtr || OriginalEntries < kMinimumEntries || !pAdjustedData) return FALSE;
    if (pCenteredRatio) *pCenteredRatio = 0;
    TBalancedWindow<Element> window;
    window.RangeFromFirst = 1;
    if (!window.SetSeries(OriginalClosePtr, OriginalEntries)) return FALSE;
    window.FindWindow();
    const BOOL searched = window.UpperBound - window.LowerBound >= 1;
    const int period = searched ? window.EntriesUsed + kPeriodMargin : kShortSeriesPeriod;
    *pAdjustedData = 0;
    BOOL result = TRUE;
    if (RequestedEntries != period && adjust) {
        RequestedEntries = period;
        const int code = LoadData(nullptr);
        *pAdjustedData = code;
        result = code;
        if (code == TICKERBOOK_LOADED) {
            ExtrapolationScore = window.Position;
            StartChaosScoreThread();
        }
    }
    if (pTrainingPeriod) *pTrainingPeriod = RequestedEntries;
    if (pCenteredRatio) *pCenteredRatio = window.Position;
    return result;
}

// ---- the chaos-score thread ----------------------------------------------------------------------

template <class T> void TTickerbookImpT<T>::StartChaosScoreThread()
{
    std::lock_guard threads(m_ChaosThreadsLock);
    if (m_bCancelChaos.load()) return;
    if (CWinThread* thread = StartJoinableThread(&TTickerbookImpT::ChaosScoreThread, this))
        m_ChaosThreads.push_back(thread);
}

template <class T> void TTickerbookImpT<T>::JoinChaosScoreThreads()
{
    m_bCancelChaos = true;
    std::vector<CWinThread*> threads;
    {
        std::lock_guard lock(m_ChaosThreadsLock);
        threads.swap(m_ChaosThreads);
    }
    for (CWinThread*& thread : threads)
        JoinThread(thread);
}

template <class T> UINT TTickerbookImpT<T>::ChaosScoreThread(LPVOID self)
{
    InstallExceptionTranslator(kChaosScoreTask);
    static_cast<TTickerbookImpT*>(self)->RunChaosScore();
    return 0;
}

template <class T> void TTickerbookImpT<T>::RunChaosScore()
{
    CSingleLock dataLock(&DataLock, TRUE);
    if (m_bCancelChaos.load() || !OriginalClosePtr || Entries < 1) return;
    std::vector<Element> window(OriginalClosePtr + GetOriginalDataOffset(),
                                OriginalClosePtr + GetOriginalDataOffset() + Entries);
    Element centre = 0;
    CubicScaleArray(window.data(), Entries, &centre, TRUE);
    TRange<Element> range;
    CalcDataRange(window.data(), Entries, &range, FALSE);
    ScaleArrayToRange(window.data(), Entries, -1.0, 1.0, range.m_Min, range.m_Max, TRUE, FALSE);
    double score = ChaosScore.load();
    if (!CalcChaosScore(window.data(), Entries, ExtrapolationScore.load(), &score, &m_bCancelChaos)) return;
    ChaosScore = score;
    PostToMainView(UM_CHAOSSCOREREADY, 0, 0);
}

// The float object that CTickerbook creates, and the double form of the same.
#define TICKERBOOK_INSTANTIATE(E)                                                                            \
    template void TTickerbookImpT<E>::ComputeStatistics();                                                   \
    template void TTickerbookImpT<E>::CopyScalers();                                                         \
    template BOOL TTickerbookImpT<E>::GetCenteredRatio(double* pCenteredRatio);                              \
    template double TTickerbookImpT<E>::GetChaosScore();                                                     \
    template double TTickerbookImpT<E>::GetExtrapolationScore();                                             \
    template BOOL TTickerbookImpT<E>::AutoSelectTrainingPeriod(double* pCenteredRatio, int* pTrainingPeriod, \
                                                               LONG* pAdjustedData, BOOL adjust);            \
    template void TTickerbookImpT<E>::StartChaosScoreThread();                                               \
    template void TTickerbookImpT<E>::JoinChaosScoreThreads();                                               \
    template UINT TTickerbookImpT<E>::ChaosScoreThread(LPVOID self);                                         \
    template void TTickerbookImpT<E>::RunChaosScore();
TICKERBOOK_INSTANTIATE(float)
TICKERBOOK_INSTANTIATE(double)
#undef TICKERBOOK_INSTANTIATE
