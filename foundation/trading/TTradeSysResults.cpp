/*
 * Holds what a trade system's run produced: the transactions group, the profit-and-loss record it
 * works on and the time of the last signal. The group is linked to the record on construction,
 * again after assignment and again before loading. Signal queries go through GetLastTransaction,
 * which reconciles the group's last entry with ProfitAndLoss.LastSignal by date and so may change
 * the record. Bar counts step back from the present, and GetPositionText combines them with the
 * shares held and the two time windows, renewing RangeA once it has run out.
 */
#include "foundation/trading/TTradeSysResults.h"

#include "foundation/base/EnumNames.h"
#include "foundation/files/ArchiveTag.h"
#include "foundation/market/SymbolRules.h"
#include "foundation/time/MarketTimeFrame.h"
#include "platform/core/Clock.h"

namespace {

constexpr LONGLONG kOneDay = 86400;
constexpr int kFutureType = 3;
constexpr int kForexType = 4;
const char* const kResultsName = "TTradeSysResults";
constexpr char kResultsTag[] = "\nTSO\n";
// The five characters of the tag and its terminating zero; the length is part of the stored
// format.
constexpr int kResultsTagLength = 6;

} // namespace

TTradeSysResults::TTradeSysResults()
{
    LinkGroup();
}

TTradeSysResults::TTradeSysResults(const TTradeSysResults& other)
{
    LinkGroup();
    *this = other;
    // Assignment leaves both ranges alone, so a copy has to take them here.
    RangeA = other.RangeA;
    RangeB = other.RangeB;
}

void TTradeSysResults::LinkGroup()
{
    Transactions.SetProfitAndLoss(&ProfitAndLoss, FALSE);
}

TTradeSysResults& TTradeSysResults::operator=(const TTradeSysResults& o)
{
    // Without this test a self-assignment would release the very engines it is about to copy.
    if (this == &o) return *this;
    Engines.ReleaseAll();
    Engines.AssignFrom(o.Engines);
    ResultsIndex = o.ResultsIndex;
    Transactions = o.Transactions;
    ProfitAndLoss = o.ProfitAndLoss;
    Name = o.Name;
    Description = o.Description;
    HoldingLimit = o.HoldingLimit;
    ResultsTimeLow = o.ResultsTimeLow;
    ResultsTimeHigh = o.ResultsTimeHigh;
    BarInterval = o.BarInterval;
    ResultsStamp = o.ResultsStamp;
    for (int i = 0; i < 4; ++i)
        Reserved11[i] = o.Reserved11[i];
    // An unset time in the source does not erase the time already held here.
    if (o.LastSignalTime.GetTime() != 0) LastSignalTime = o.LastSignalTime;
    LinkGroup();
    return *this;
}

int TTradeSysResults::CountBarsSinceSignal(int cap) const
{
    // An unset time would walk every bar back to 1970.
    if (LastSignalTime.GetTime() <= 0) return cap >= 0 ? cap : -1;
    const CTime now(QxNow());
    if (!(LastSignalTime < now)) return 0;
    const int type = GetSecurityTypeFromSymbol(Name);
    const bool stepped = type == kFutureType || type == kForexType;
    CMarketTimeFrame frame(CTimeEx(now),
                           BarInterval.GetTotalSeconds() > 0 ? BarInterval : CTimeSpan(kOneDay));
    // Intraday intervals are cut to whole minutes: 90 seconds step as 60.
    if (frame.m_BarInterval.GetTotalSeconds() < kOneDay)
        frame.m_BarInterval = CTimeSpan(frame.m_BarInterval.GetTotalSeconds() / 60 * 60);
    frame.m_bFuturesForex = stepped ? TRUE : FALSE;
    int count = 0;
    CTime step = now;
    // The step that reaches or passes the signal still counts, so a signal between two bar times
    // adds one bar.
    while (step > LastSignalTime && (cap < 0 || count < cap)) {
        frame.m_Time = CTimeEx(step);
        const CTime previous = stepped ? StepToPreviousBarTime(&frame) : GetPreviousBarTime(&frame);
        // A frame that cannot step back ends the count instead of looping.
        if (!(previous < step)) break;
        step = previous;
        ++count;
    }
    return count;
}

int TTradeSysResults::GetRemainingBars(int offset)
{
    // One bar beyond limit and offset is enough, as more bars cannot change the result. With a
    // limit of 5 and an offset of 2 the cap is 8: 4 bars count as 2 and leave 3, while 7 or more
    // leave 0. Without a signal time the count equals the cap, which also leaves 0.
    const LONGLONG cap = static_cast<LONGLONG>(HoldingLimit) + (offset > 0 ? offset : 0) + 1;
    const int bars = CountBarsSinceSignal(cap > INT32_MAX ? -1 : static_cast<int>(cap));
    const int counted = bars < offset ? 0 : bars - offset;
    const LONGLONG left = static_cast<LONGLONG>(HoldingLimit) - counted;
    return left < 0 ? 0 : static_cast<int>(left);
}

BOOL TTradeSysResults::IsNewSignal()
{
    if (GetResultsTime() <= 0 || HoldingLimit < 1) return FALSE;
    TTransaction last;
    return GetLastTransaction(&last) && last.Price <= 0 ? TRUE : FALSE;
}

BOOL TTradeSysResults::GetLastTransaction(TTransaction* out)
{
    TTransaction last;
    if (!Transactions.GetLastTransaction(&last)) return FALSE;
    // The later of the two entries wins. A newer group entry is also written to LastSignal, so
    // this query can change state; on equal dates the group's entry is returned and LastSignal
    // stays. An empty group fails even when LastSignal is filled.
    if (last.Date > ProfitAndLoss.LastSignal.Date) {
        ProfitAndLoss.LastSignal = last;
    } else if (ProfitAndLoss.LastSignal.Date > last.Date) {
        last = ProfitAndLoss.LastSignal;
    }
    if (out) *out = last;
    return TRUE;
}

void TTradeSysResults::SetLastTransaction(const TTransaction& t)
{
    {
        CSingleLock lock(&Transactions.m_Lock, TRUE);
        if (Transactions.TransactionCount > 0) {
            Transactions.Transactions[Transactions.TransactionCount - 1] = t;
            // Summaries and totals were derived from the replaced entry, so they are dropped under
            // the same lock.
            Transactions.InvalidateSummaries();
            Transactions.InvalidateTotals();
        }
    }
    ProfitAndLoss.LastSignal = t;
}

BOOL TTradeSysResults::HasPendingSignal()
{
    if (Transactions.GetTransactionCount() <= 0 || LastSignalTime.GetTime() <= 0 || HoldingLimit < 1)
        return FALSE;
    TTransaction last;
    if (!GetLastTransaction(&last)) return FALSE;
    return last.Price > 0 ? FALSE : TRUE;
}

void TTradeSysResults::SetRefreshTimes()
{
    const CTime now(QxNow());
    const LONGLONG interval = BarInterval.GetTotalSeconds() > 0 ? BarInterval.GetTotalSeconds() : kOneDay;
    CMarketTimeFrame frame{CTimeEx(now), CTimeSpan(interval)};
    const int type = GetSecurityTypeFromSymbol(Name);
    frame.m_bFuturesForex = type == kFutureType || type == kForexType ? TRUE : FALSE;
    CTime next = GetNextBarTime(&frame);
    // Keeps the window from being empty when the frame yields no later bar time.
    if (!(next > now)) next = now + CTimeSpan(interval);
    RangeA = TRange<CTime>(now, next);
}

void TTradeSysResults::GetPositionText(CString* text, int* bars, float* shares, COLORREF* textColour,
                                       COLORREF* backColour, int* shownSignal)
{
    TTransaction last;
    last.Action = kActionHold;
    if (!GetLastTransaction(&last)) {
        if (text) *text = "Unknown";
        if (textColour) *textColour = 0;
        if (backColour) *backColour = 0xFFFFFF;
        if (bars) *bars = -3;
        if (shares) *shares = 0;
        if (shownSignal) *shownSignal = kActionNone;
        return;
    }
    const CTime now(QxNow());
    if (now > RangeA.m_Max) SetRefreshTimes();
    const CTime t = last.Date, e = RangeA.m_Max, s = RangeB.m_Min, f = RangeB.m_Max;
    // The first matching test decides. With a trading window of 9:30 to 16:00, a refresh window
    // ending at 10:05 and the time now 10:00, a buy dated 10:05 is current because it lies after
    // 9:30, but a sale dated 10:05 is not, as it would have to lie after 16:00.
    bool current;
    if (t > e) current = false;
    else if (!(t < s) && now < s) current = false;
    else if (!(now < f)) current = true;
    else if (!(t > now)) current = true;
    else if (last.Action == kActionBuyLong) current = t > s;
    else if (last.Action >= 1 && last.Action <= 12) current = t > f;
    else current = false;

    const float held = Transactions.GetSharesHeld();
    const BOOL flat = held == 0 ? TRUE : FALSE;
    COLORREF fore = 0, back = 0xFFFFFF;
    int shown = kActionNone;
    const CString described = FormatTradeSignalText(last.Action, current ? 0 : 1, flat, flat, &fore, &back, &shown);
    // Without a signal time there is nothing to count back to.
    const int count = LastSignalTime.GetTime() > 0 ? CountBarsSinceSignal() : -1;
    if (text) *text = described;
    if (bars) *bars = count;
    if (shares) *shares = held;
    if (shownSignal) *shownSignal = shown;
    if (backColour) *backColour = back;
    if (textColour) {
        // Only a black text without a signal time is recoloured by the holding: dark green for
        // long, red for short.
        if (fore == 0 && count == -1) fore = held > 0 ? 0x7F00 : held < 0 ? 0x0000FF : 0;
        *textColour = fore;
    }
}

void TTradeSysResults::Serialize(CArchive& ar)
{
    int version = kTradeSysResultsVersion;
    SerializeSectionHeader(ar, version, TRange<int>(1, kTradeSysResultsVersion), kResultsTag,
                           kResultsTagLength, kResultsName);
    if (ar.IsStoring()) {
        ar << HoldingLimit << LastSignalTime << static_cast<LONGLONG>(GetResultsTime()) << BarInterval
           << ResultsStamp;
        Transactions.Serialize(ar);
        ProfitAndLoss.Serialize(ar, 1, 1);
        return;
    }
    Reserved8A = Reserved8B = 0;
    // The group must point at this object's record before either loader fills the two.
    LinkGroup();
    if (version < kTradeSysResultsVersion) {
        LoadV1(ar, version);
        return;
    }
    LONGLONG resultsTime = 0;
    ar >> HoldingLimit >> LastSignalTime >> resultsTime >> BarInterval >> ResultsStamp;
    SetResultsTime(resultsTime);
    Transactions.Serialize(ar);
    ProfitAndLoss.Serialize(ar, 1, 1);
}

void TTradeSysResults::LoadV1(CArchive& ar, int version)
{
    if (ar.IsStoring()) AfxThrowArchiveException(CArchiveException::badClass, "TTradeSysResultsV1");
    LONGLONG resultsTime = 0;
    // Versions 1 and 2 store the results time before the signal time, the reverse of version 3,
    // and have no bar interval, so daily is assumed. Version 1 also lacks the stamp, which then
    // keeps its value.
    ar >> HoldingLimit >> resultsTime >> LastSignalTime;
    SetResultsTime(resultsTime);
    if (version >= 2) ar >> ResultsStamp;
    BarInterval = CTimeSpan(kOneDay);
    Transactions.Serialize(ar);
    ProfitAndLoss.Serialize(ar, 1, 1);
}

int TTradeSysResults::GetBarsSinceTraining() const
{
    return CountBarsSince(CTime(static_cast<__time64_t>(GetResultsTime())), BarInterval);
}
