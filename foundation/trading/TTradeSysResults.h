// TTradeSysResults: a trade system's simulated transactions with their profit and loss and the
// timing of its last signal. The results' transactions group always works on the results' own
// profit-and-loss record.
#pragma once

#include <cstdint>

#include "foundation/files/ArchiveReaders.h"
#include "foundation/system/COMContainer.h"
#include "foundation/trading/TProfitAndLoss.h"
#include "foundation/trading/TTransactionsGroup.h"
#include "interfaces/TRange.h"
#include "platform/core/String.h"
#include "platform/core/Time.h"

constexpr int kTradeSysResultsVersion = 3;

class TTradeSysResults {
public:
    CString Name; // the investment's symbol
    CString Description;
    TTransactionsGroup Transactions;
    TProfitAndLoss ProfitAndLoss;
    int ResultsTimeLow = 0;
    int ResultsTimeHigh = 0;
    CCOMContainer Engines;
    // -1 none, 0 moving-average signal, 1 network signal.
    int ResultsIndex = -1;
    int Reserved8A = 0;
    int Reserved8B = 0;
    CTimeSpan ResultsStamp;
    CTime LastSignalTime;
    int Reserved11[4] = {};
    CTimeSpan BarInterval;
    TRange<CTime> RangeA;
    TRange<CTime> RangeB;
    int HoldingLimit = 0;

    TTradeSysResults();
    TTradeSysResults(const TTradeSysResults& other);
    ~TTradeSysResults() = default;
    TTradeSysResults& operator=(const TTradeSysResults& other);

    // The two int32 of the results time as one 64-bit time, low half first.
    int64_t GetResultsTime() const { return JoinHalves(ResultsTimeLow, ResultsTimeHigh); }
    void SetResultsTime(int64_t t) { SplitHalves(t, ResultsTimeLow, ResultsTimeHigh); }

    // Bars left of the holding limit since the last signal, offset bars not counted.
    int GetRemainingBars(int offset);
    // Bar steps from now back to the last signal; a cap of 0 or more stops the count there.
    // Without a signal time the count is full at once when capped, else -1 (nothing to count).
    int CountBarsSinceSignal(int cap = -1) const;
    BOOL GetLastTransaction(TTransaction* out);
    // A signal that waits for its price: trained results with a confidence and a last transaction
    // whose price is 0 or less.
    BOOL IsNewSignal();
    void SetLastTransaction(const TTransaction& t);
    BOOL HasPendingSignal();
    void LinkGroup();

    // RangeA: from the last refresh (now) to the next bar time after now for the bar interval.
    void SetRefreshTimes();
    // An unset interval (0) counts as daily, as the bar counts take it.
    BOOL IsIntraday() const
    {
        const LONGLONG seconds = BarInterval.GetTotalSeconds();
        return seconds > 0 && seconds < 86400 ? TRUE : FALSE;
    }
    // What the last signal means now: its text, the bars since it (-3 without a signal), the
    // shares held, the text and background colours and the signal as shown. Any output may be
    // null. A signal counts as current by the last refresh's window (RangeA) and the trading
    // window (RangeB).
    void GetPositionText(CString* text, int* bars = nullptr, float* shares = nullptr,
                         COLORREF* textColour = nullptr, COLORREF* backColour = nullptr,
                         int* shownSignal = nullptr);

    // Bars of the bar interval from the results' time to now, at most kMaxBarsSince; 0 for
    // an unset or future time.
    int GetBarsSinceTraining() const;

    // The "\nTSO\n" section: stores version 3, loads 1 to 3.
    void Serialize(CArchive& ar);
    void LoadV1(CArchive& ar, int version);
};
