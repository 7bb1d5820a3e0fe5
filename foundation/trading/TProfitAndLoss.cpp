/*
 * Holds the outcome of a trading-system test: trade statistics, an equity curve, signals with
 * their values per bar, and borrowed price series. The returns are calculated from capital, prices
 * and test length, and FillMissingReturns completes them at the end of a copy and before a store.
 * Serialize handles the section header and passes the archive to StoreBody, LoadBody or, for older
 * versions, LoadV4, which picks a body reader and then brings the result into the present form.
 * The allocation methods take m_Lock even while Serialize holds it, which works because a critical
 * section can be entered again by the thread that owns it.
 */
#include "foundation/trading/TProfitAndLoss.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "foundation/base/NumberFormat.h"
#include "foundation/base/SafeArray.h"
#include "foundation/files/ArchiveReaders.h"
#include "foundation/files/ArchiveTag.h"
#include "foundation/files/FileHeader.h"
#include "foundation/time/TimeEx.h"
#include "foundation/trading/TTradeSysParams.h"

namespace {

constexpr int kThrow = 1;
// Spare entries made with every signal array and equity curve.
constexpr int kSpareEntries = 126;
// A count whose entries the record does not store (an all-zero curve, absent signals, the bar count
// of an old body) cannot be measured against the bytes left; about forty years of one-minute bars.
constexpr int kMaxUnstoredEntries = 1 << 22;
const char* const kPnLName = "TProfitAndLoss";
const char* const kPnLV4Name = "TProfitAndLossV4";
constexpr char kPnLTag[] = "\nP&L\n";
constexpr int kPnLTagLength = 6;
constexpr const char* kEquityMemoryText =
    "Memory Error serializing profit and loss\ninformation.\n\nCause: Failed to create equity curve\nfor %i "
    "entries.\n\nContact customer support for further assistance.";
constexpr const char* kSignalMemoryText =
    "Memory Error serializing profit and loss\ninformation.\n\nCause: Failed to create trade signals\nfor %i "
    "entries.\n\nContact customer support for further assistance.";
// Five trading days make a week of seven calendar days.
constexpr int kTradingDaysPerWeek = 5;
constexpr int kCalendarDaysPerWeek = 7;

// Does not return, so callers use the arrays right after the call without another test. The format
// must take exactly one int.
[[noreturn]] void ThrowMemoryError(const char* format, int count)
{
    CString text;
    text.Format(format, count);
    AfxThrowArchiveException(CArchiveException::genericException, text);
}

// Leaves room for adding the spare entries without overflowing an int; the largest count accepted
// is INT_MAX - 126.
bool CountFits(int count)
{
    return count >= 0 && count <= INT_MAX - kSpareEntries;
}

// A count that either stores its entries, and so was checked against the bytes left, or stays
// within the fixed maximum; beyond it the array is refused as one that cannot be made.
void CheckUnstoredCount(int count, bool stored, const char* format)
{
    // The limit is inclusive: 4194304 unstored entries pass, 4194305 are refused.
    if (!stored && count > kMaxUnstoredEntries) ThrowMemoryError(format, count);
}

// Decides whether an array needs to be stored. A missing array counts as all zero, as does one
// holding only -0.0, while a NaN counts as non-zero and gets the array written.
template <class T> bool AnyNonZero(const T* values, int count)
{
    if (!values) return false;
    for (int i = 0; i < count; ++i)
        if (values[i] != 0) return true;
    return false;
}

// Reads a double into a float target.
void ReadF(CArchive& ar, float& target)
{
    // The old bodies hold these figures as eight-byte doubles. The float operator would take only
    // four bytes and shift every field after it.
    target = ReadDoubleAsFloat(ar);
}

// The archive has no field names or lengths, so a field that no member takes must still be stepped
// over at its stored width.
void SkipDoubles(CArchive& ar, int n)
{
    SkipArchiveBytes(ar, static_cast<UINT>(n) * 8);
}

void SkipInts(CArchive& ar, int n)
{
    SkipArchiveBytes(ar, static_cast<UINT>(n) * 4);
}

// Guards the readers of old layouts, which have no storing counterpart.
void RefuseStoring(CArchive& ar, const char* name)
{
    if (ar.IsStoring()) AfxThrowArchiveException(CArchiveException::badClass, name);
}

} // namespace

// ---- TPnLDetails -----------------------------------------------------------------------------

void TPnLDetails::Serialize(CArchive& ar)
{
    int version = kPnLDetailsVersion;
    if (ar.IsStoring()) {
        // The order is the format: the extraction at the end of this method repeats it field for
        // field, so the two must change together and under a new version.
        ar << version << AvgBarsPerTrade << AvgDrawDown << MaxDrawDown << NumTrades << BarsInLosers
           << BarsInWinners << NumLosers << NumWinners << DetailValue2 << AvgLoss << AvgWin << DetailValue1
           << LargestLoss << LargestWin << GrossLoss << GrossProfit;
        return;
    }
    // The details carry a version of their own, independent of the version of the section around
    // them.
    SerializeRangedInt(ar, version, TRange<int>(1, kPnLDetailsVersion), kThrow, "TPnLDetails");
    if (version < kPnLDetailsVersion) {
        LoadV1(ar);
        return;
    }
    ar >> AvgBarsPerTrade >> AvgDrawDown >> MaxDrawDown >> NumTrades >> BarsInLosers >> BarsInWinners >>
        NumLosers >> NumWinners >> DetailValue2 >> AvgLoss >> AvgWin >> DetailValue1 >> LargestLoss >>
        LargestWin >> GrossLoss >> GrossProfit;
}

// Version 1 has a different field order, keeps several figures as doubles that are narrowed here,
// and puts the trade counts last.
void TPnLDetails::LoadV1(CArchive& ar)
{
    RefuseStoring(ar, "TPnLDetailsV1");
    ar >> AvgBarsPerTrade;
    ReadF(ar, DetailValue2);
    ar >> AvgDrawDown;
    ReadF(ar, AvgLoss);
    ReadF(ar, AvgWin);
    ReadF(ar, DetailValue1);
    ar >> MaxDrawDown;
    ReadF(ar, LargestLoss);
    ReadF(ar, LargestWin);
    ReadF(ar, GrossLoss);
    ReadF(ar, GrossProfit);
    ar >> NumTrades >> NumLosers >> NumWinners >> BarsInWinners >> BarsInLosers;
}

// ---- TProfitAndLoss: life and arrays ----------------------------------------------------------

TProfitAndLoss::TProfitAndLoss()
{
    // A record that never ran holds no signal (a default transaction is a buy dated now).
    LastSignal.ClearAsNoSignal();
}

TProfitAndLoss::TProfitAndLoss(const TProfitAndLoss& other) : TProfitAndLoss()
{
    *this = other;
}

TProfitAndLoss::~TProfitAndLoss()
{
    FreeArrays();
}

// Frees what the record owns. The price series and Params are borrowed, so they are not deleted
// here and must stay alive for as long as they are attached.
void TProfitAndLoss::FreeArrays()
{
    SafeDeleteArray(EquityCurve);
    SafeDeleteArray(SignalValues);
    SafeDeleteArray(Signals);
    SafeDeleteArray(OwnedArray1);
    SafeDeleteArray(OwnedArray2);
}

// The 64-bit start is kept as two ints. Going through this pair of methods keeps the halves in
// step.
int64_t TProfitAndLoss::GetEquityStart() const
{
    return JoinHalves(EquitySpanA, EquitySpanB);
}

void TProfitAndLoss::SetEquityStart(int64_t value)
{
    SplitHalves(value, EquitySpanA, EquitySpanB);
}

void TProfitAndLoss::Reset(int full)
{
    CSingleLock lock(&m_Lock, TRUE);
    // Any value other than 1 keeps the curve, the last signal and the buy-and-hold return. The
    // signal arrays and the bar count survive either way.
    if (full == 1) {
        if (EquityCurve && EquityCapacity > 0) SafeZeroArray(EquityCurve, EquityCapacity);
        LastSignal.ClearAsNoSignal();
        BuyHoldReturn = 0;
    }
    AllTrades = TPnLDetails();
    LongTrades = TPnLDetails();
    ShortTrades = TPnLDetails();
    NumLongTrades = NumShortTrades = TotalBarsHeld = 0;
    MaxConsecLosers = MaxConsecWinners = 0;
    ExtraValue = 0;
    AnnualReturn = 0;
    std::fill(std::begin(ExtraStats), std::end(ExtraStats), 0.0f);
    MaxSystemDrawDown = 0;
    // With equal start and end values CalcAnnualReturn gives 0 for a record without trades,
    // provided Params still holds the value AttachParams copied.
    EndingEquity = Params ? Params->StartingValue : StartingCapital;
}

// Only detaches the series, since the record does not own them. The count and the pointers change
// under one lock, so no other holder of it meets a count over null pointers.
void TProfitAndLoss::ClearPrices()
{
    CSingleLock lock(&m_Lock, TRUE);
    PriceCount = 0;
    Prices = nullptr;
    OpenPrices = HighPrices = LowPrices = Volumes = nullptr;
    PricesSet = nullptr;
}

// Arrays that are large enough are reused and cleared only if zero is 1. Otherwise they are
// replaced and their content is lost, which is why EnsureSignalArrays saves it beforehand.
BOOL TProfitAndLoss::AllocSignalArrays(int count, int zero)
{
    CSingleLock lock(&m_Lock, TRUE);
    if (Signals && count >= 0 && count <= SignalCapacity) {
        if (zero == 1) {
            SafeZeroArray(Signals, SignalCapacity);
            SafeZeroArray(SignalValues, SignalCapacity);
        }
        return TRUE;
    }
    SafeDeleteArray(Signals);
    SafeDeleteArray(SignalValues);
    // Set to 0 before the attempt, so a refused or failed allocation leaves no capacity over
    // deleted arrays.
    SignalCapacity = 0;
    if (!CountFits(count)) return FALSE;
    const int entries = count + kSpareEntries;
    if (!SafeAllocArray(Signals, entries) || !SafeAllocArray(SignalValues, entries)) {
        SafeDeleteArray(Signals);
        SafeDeleteArray(SignalValues);
        return FALSE;
    }
    // One less than was allocated: a count of 100 makes 226 entries and a capacity of 225.
    SignalCapacity = count + kSpareEntries - 1;
    return TRUE;
}

BOOL TProfitAndLoss::AllocEquityCurve(int count, int spanA, int spanB, int zero)
{
    CSingleLock lock(&m_Lock, TRUE);
    // The start is stored first, so it changes even if the curve is merely reused or the
    // allocation fails.
    EquitySpanA = spanA;
    EquitySpanB = spanB;
    if (EquityCurve && count >= 0 && count <= EquityCapacity) {
        if (zero == 1) SafeZeroArray(EquityCurve, EquityCapacity);
        return TRUE;
    }
    SafeDeleteArray(EquityCurve);
    EquityCapacity = 0;
    if (!CountFits(count)) return FALSE;
    if (!SafeAllocArray(EquityCurve, count + kSpareEntries - 1)) return FALSE;
    // Unlike the signal arrays, the capacity here is the full allocated length, 225 for a count of
    // 100.
    EquityCapacity = count + kSpareEntries - 1;
    return TRUE;
}

BOOL TProfitAndLoss::AllocEquityCurve(int count, int64_t start, int zero)
{
    int spanA = 0;
    int spanB = 0;
    SplitHalves(start, spanA, spanB);
    return AllocEquityCurve(count, spanA, spanB, zero);
}

// Grows the arrays and keeps the bars they hold unless zero is 1. It throws where
// AllocSignalArrays would return FALSE, and takes no lock of its own around the saving and
// restoring; the loaders call it with the lock held.
void TProfitAndLoss::EnsureSignalArrays(int count, int zero)
{
    // Limited by the capacity as well, because the bar count can stand without that many entries.
    const int held = Signals ? std::min(TotalBars, SignalCapacity) : 0;
    if (Signals && count <= SignalCapacity) {
        if (zero == 1) AllocSignalArrays(count, 1);
        return;
    }
    std::vector<int> signals;
    std::vector<float> values;
    if (zero != 1 && held > 0) {
        signals.assign(Signals, Signals + held);
        values.assign(SignalValues, SignalValues + held);
    }
    if (!AllocSignalArrays(count, 1)) ThrowMemoryError(kSignalMemoryText, count);
    // The saved bars fit: a count within the old capacity has already returned above, and no more
    // than that capacity was saved.
    std::copy(signals.begin(), signals.end(), Signals);
    std::copy(values.begin(), values.end(), SignalValues);
}

// Works like EnsureSignalArrays for the curve. The present start halves are passed back in, so
// growing the curve does not move its start.
void TProfitAndLoss::EnsureEquityCurve(int count, int zero)
{
    if (EquityCurve && count <= EquityCapacity) {
        if (zero == 1) SafeZeroArray(EquityCurve, EquityCapacity);
        return;
    }
    std::vector<float> kept;
    if (zero != 1 && EquityCurve && EquityCount > 0)
        kept.assign(EquityCurve, EquityCurve + std::min(EquityCount, EquityCapacity));
    if (!AllocEquityCurve(count, EquitySpanA, EquitySpanB, 1)) ThrowMemoryError(kEquityMemoryText, count);
    std::copy(kept.begin(), kept.end(), EquityCurve);
}

// Clamps a copy and then stores it, so the loaders can pass RangedValue itself to bring a stored
// value into range.
void TProfitAndLoss::ClampRangedValue(float value)
{
    Range.Clamp(&value);
    RangedValue = value;
}

void TProfitAndLoss::AttachParams(TTradeSysParams* params)
{
    // Borrowed, not owned. Null detaches the parameters and leaves the capital and commission
    // copied last.
    Params = params;
    if (!params) return;
    // Copied by value: a later change in the parameters does not reach StartingCapital, whereas
    // Reset reads the current value through Params.
    StartingCapital = params->StartingValue;
    TradeCommission = params->CostPerTrade;
}

// ---- figures -------------------------------------------------------------------------------------

int TProfitAndLoss::GetTestDays() const
{
    // Both dates must be set for the calendar count. Twice the bar count is formed in 64 bits and
    // capped, so a large count cannot overflow the int argument.
    if (TestStart.GetTime() != 0 && TestEnd.GetTime() != 0)
        return CountDaysSpanned(TestStart, TestEnd,
                                static_cast<int>(std::min<LONGLONG>(2LL * TotalBars, INT_MAX)));
    // The division comes first, so only whole weeks count: 13 bars give 2 * 7 = 14 days.
    return TotalBars / kTradingDaysPerWeek * kCalendarDaysPerWeek;
}

float TProfitAndLoss::CalcAnnualReturn()
{
    if (StartingCapital == EndingEquity) {
        AnnualReturn = 0;
        return 0;
    }
    const float net = AllTrades.GrossProfit - AllTrades.GrossLoss;
    // The gross loss is held as a positive amount: capital 10000, profit 3000 and loss 1000 end at
    // 12000. The stored ending equity is used only if the trades net to exactly 0.
    const float end = net == 0 ? EndingEquity : StartingCapital + net;
    AnnualReturn = static_cast<float>(CalcAnnualizedReturn(StartingCapital, end, GetTestDays(), 0));
    return AnnualReturn;
}

float TProfitAndLoss::CalcBuyHoldAnnualReturn()
{
    // Without two prices and a non-zero first one nothing can be calculated, and the stored return
    // stands. A return read from an archive thus survives while no prices are attached.
    if (PriceCount < 2 || !Prices || Prices[0] == 0) return BuyHoldReturn;
    try {
        const float first = Prices[0];
        const float last = Prices[PriceCount - 1];
        // Whole shares only. Capital 10000, commission 10 and a first price of 40 buy 249 shares
        // and leave 30 in cash; at a last price of 50 the end value is 12450 - 10 + 30 = 12470.
        // The commission is charged on the purchase and on the sale.
        const float shares = std::trunc((StartingCapital - TradeCommission) / first);
        const float cash = StartingCapital - (shares * first + TradeCommission);
        const float end = shares * last - TradeCommission + cash;
        BuyHoldReturn = static_cast<float>(CalcAnnualizedReturn(StartingCapital, end, GetTestDays(), 0));
    } catch (...) {
    }
    return BuyHoldReturn;
}

// ---- copying ---------------------------------------------------------------------------------

TProfitAndLoss& TProfitAndLoss::operator=(const TProfitAndLoss& other)
{
    if (this == &other) return *this;
    CSingleLock lock(&m_Lock, TRUE);
    CSingleLock otherLock(const_cast<CCriticalSection*>(&other.m_Lock), TRUE);
    CopyFrom(other);
    return *this;
}

void TProfitAndLoss::FillMissingReturns()
{
    // Zero stands for a return not yet calculated. A record with neither ending equity nor net
    // trades is left out, because calculating it would report the loss of the whole capital.
    const bool neverRan = EndingEquity == 0 && AllTrades.GrossProfit - AllTrades.GrossLoss == 0;
    if (AnnualReturn == 0 && StartingCapital != EndingEquity && !neverRan) CalcAnnualReturn();
    if (BuyHoldReturn == 0 && Prices) CalcBuyHoldAnnualReturn();
}

void TProfitAndLoss::CopyFrom(const TProfitAndLoss& o)
{
    // Params and the price series below are shared by pointer, so both records then depend on the
    // same owners. The curve and the signals are copied entry by entry.
    Params = o.Params;
    AllTrades = o.AllTrades;
    LongTrades = o.LongTrades;
    ShortTrades = o.ShortTrades;
    LastSignal = o.LastSignal;
    TestStart = o.TestStart;
    TestEnd = o.TestEnd;
    PriceCount = o.PriceCount;
    PricesSet = o.PricesSet;
    Prices = o.Prices;
    OpenPrices = o.OpenPrices;
    HighPrices = o.HighPrices;
    LowPrices = o.LowPrices;
    Volumes = o.Volumes;
    TradeCommission = o.TradeCommission;
    StartingCapital = o.StartingCapital;
    EndingEquity = o.EndingEquity;
    AnnualReturn = o.AnnualReturn;
    BuyHoldReturn = o.BuyHoldReturn;
    ExtraValue = o.ExtraValue;
    RangedValue = o.RangedValue;
    std::copy(std::begin(o.ExtraStats2), std::end(o.ExtraStats2), ExtraStats2);
    NumLongTrades = o.NumLongTrades;
    NumShortTrades = o.NumShortTrades;
    TotalBarsHeld = o.TotalBarsHeld;
    std::copy(std::begin(o.ExtraStats), std::end(o.ExtraStats), ExtraStats);
    MaxSystemDrawDown = o.MaxSystemDrawDown;
    MaxConsecLosers = o.MaxConsecLosers;
    MaxConsecWinners = o.MaxConsecWinners;
    PriceFormat.FractionMode = o.PriceFormat.FractionMode;
    ExtraInt1 = o.ExtraInt1;
    ExtraInt2 = o.ExtraInt2;
    ExtraInt3 = o.ExtraInt3;
    EquityCount = o.EquityCount;
    if (EquityCount > 0 && o.EquityCurve && AllocEquityCurve(EquityCount, o.EquitySpanA, o.EquitySpanB, 1)) {
        SafeCopyArray(EquityCurve, o.EquityCurve, std::min(EquityCount, o.EquityCapacity));
    } else {
        EquitySpanA = EquitySpanB = 0;
    }
    TotalBars = o.TotalBars;
    if (TotalBars > 0 && o.Signals && AllocSignalArrays(TotalBars, 1)) {
        // The source can have a bar count larger than its arrays, so the copy stops at its
        // capacity.
        const int n = std::min(TotalBars, o.SignalCapacity);
        SafeCopyArray(Signals, o.Signals, n);
        SafeCopyArray(SignalValues, o.SignalValues, n);
    }
    // A set lacking Prices, OpenPrices or PricesSet is detached as a whole. FillMissingReturns
    // follows last, since it needs the dates, the bar count and the prices in their final state.
    if (!Prices || !OpenPrices || !PricesSet) ClearPrices();
    FillMissingReturns();
}

// ---- comparisons -------------------------------------------------------------------------------

bool operator==(const TPnLDetails& a, const TPnLDetails& b)
{
    // AvgBarsPerTrade, BarsInLosers and BarsInWinners take no part, so details that differ only
    // there are equal. The figures are compared exactly, without a tolerance.
    return a.DetailValue1 == b.DetailValue1 && a.MaxDrawDown == b.MaxDrawDown &&
           a.DetailValue2 == b.DetailValue2 && a.AvgDrawDown == b.AvgDrawDown &&
           a.LargestLoss == b.LargestLoss && a.LargestWin == b.LargestWin && a.GrossLoss == b.GrossLoss &&
           a.GrossProfit == b.GrossProfit && a.NumTrades == b.NumTrades && a.NumLosers == b.NumLosers &&
           a.NumWinners == b.NumWinners && a.AvgLoss == b.AvgLoss && a.AvgWin == b.AvgWin;
}

bool operator==(const TProfitAndLoss& a, const TProfitAndLoss& b)
{
    // Compares figures and the last signal, not the curve, the signal arrays, the prices or the
    // test dates. A NaN in a float figure makes a record unequal even to itself.
    return a.AnnualReturn == b.AnnualReturn && a.BuyHoldReturn == b.BuyHoldReturn &&
           a.StartingCapital == b.StartingCapital && a.EndingEquity == b.EndingEquity &&
           a.TradeCommission == b.TradeCommission && a.ExtraValue == b.ExtraValue &&
           a.NumLongTrades == b.NumLongTrades && a.NumShortTrades == b.NumShortTrades &&
           a.TotalBarsHeld == b.TotalBarsHeld &&
           std::equal(std::begin(a.ExtraStats), std::end(a.ExtraStats), std::begin(b.ExtraStats)) &&
           a.MaxSystemDrawDown == b.MaxSystemDrawDown && a.MaxConsecLosers == b.MaxConsecLosers &&
           a.MaxConsecWinners == b.MaxConsecWinners && a.ExtraInt3 == b.ExtraInt3 &&
           a.AllTrades == b.AllTrades && a.LongTrades == b.LongTrades && a.ShortTrades == b.ShortTrades &&
           a.LastSignal.SameAs(b.LastSignal);
}

BOOL NewProfitAndLoss(TProfitAndLoss*& p)
{
    return SafeNew(p);
}

BOOL DeleteProfitAndLoss(TProfitAndLoss*& p)
{
    return SafeDelete(p);
}

// ---- the current section -----------------------------------------------------------------------

void TProfitAndLoss::Serialize(CArchive& ar, int withEquity, int withSignals)
{
    CSingleLock lock(&m_Lock, TRUE);
    int version = kProfitAndLossVersion;
    SerializeSectionHeader(ar, version, TRange<int>(1, kProfitAndLossVersion), kPnLTag, kPnLTagLength,
                           kPnLName);
    // The two arguments decide what gets stored. When a current body is loaded they are ignored,
    // and the flags found in the archive decide.
    if (ar.IsStoring()) {
        StoreBody(ar, withEquity, withSignals);
    } else if (version < kProfitAndLossVersion) {
        LoadV4(version, ar, withEquity, withSignals);
    } else {
        LoadBody(ar);
    }
}

void TProfitAndLoss::StoreBody(CArchive& ar, int withEquity, int withSignals)
{
    // Runs before anything is written so that the archive receives calculated returns; storing can
    // therefore change the record.
    FillMissingReturns();
    const int equityFlag = withEquity == 1 ? 1 : 0;
    const int signalFlag = withSignals == 1 ? 1 : 0;
    // LoadBody extracts these fields in the same order, so the two lists must change together. The
    // flags are reduced to 0 or 1 because the loader tests for 1.
    ar << equityFlag << signalFlag << ExtraInt1 << ExtraInt2 << AnnualReturn << BuyHoldReturn << ExtraStats[4]
       << MaxSystemDrawDown << NumLongTrades << MaxConsecLosers << MaxConsecWinners << NumShortTrades
       << ExtraStats[0] << ExtraStats[1] << TradeCommission << TestEnd << EndingEquity << ExtraValue
       << RangedValue << ExtraStats[2] << ExtraStats[3] << TestStart << StartingCapital
       << PriceFormat.FractionMode;
    AllTrades.Serialize(ar);
    LongTrades.Serialize(ar);
    ShortTrades.Serialize(ar);
    if (equityFlag) {
        // Without a curve the count still stands, its entries all zero.
        const int count = std::max(0, EquityCurve ? std::min(EquityCount, EquityCapacity) : EquityCount);
        // An all-zero curve is stored as its count alone, and the loader restores it from a
        // cleared array. A null curve also gives 0 here, which keeps the write below from touching
        // it.
        const int present = AnyNonZero(EquityCurve, count) ? 1 : 0;
        ar << count << static_cast<LONGLONG>(count > 0 ? GetEquityStart() : 0) << present;
        if (count > 0 && present) ar.Write(EquityCurve, static_cast<UINT>(count) * sizeof(float));
    }
    if (signalFlag) {
        const int count = std::max(0, Signals ? std::min(TotalBars, SignalCapacity) : TotalBars);
        // Signals and values are judged separately, so signals whose values are all zero cost only
        // the first block.
        const int signalsPresent = AnyNonZero(Signals, count) ? 1 : 0;
        const int valuesPresent = AnyNonZero(SignalValues, count) ? 1 : 0;
        // ExtraStats2 goes out in the order 0, 3, 1, 2, and LoadSignalBlock takes it in the same
        // order.
        ar << count << ExtraStats2[0] << ExtraStats2[3] << ExtraStats2[1] << ExtraStats2[2] << signalsPresent
           << valuesPresent;
        if (count > 0 && signalsPresent) ar.Write(Signals, static_cast<UINT>(count) * sizeof(int));
        if (count > 0 && valuesPresent) ar.Write(SignalValues, static_cast<UINT>(count) * sizeof(float));
    }
    LastSignal.Serialize(ar);
}

void TProfitAndLoss::LoadBody(CArchive& ar)
{
    // The volume series stays attached.
    Prices = OpenPrices = HighPrices = LowPrices = nullptr;
    PricesSet = nullptr;
    int withEquity = 0;
    int withSignals = 0;
    // Kept in a local until the end, so a load that throws leaves FractionMode as it was.
    int format = PriceFormat.FractionMode;
    ar >> withEquity >> withSignals >> ExtraInt1 >> ExtraInt2 >> AnnualReturn >> BuyHoldReturn >>
        ExtraStats[4] >> MaxSystemDrawDown >> NumLongTrades >> MaxConsecLosers >> MaxConsecWinners >>
        NumShortTrades >> ExtraStats[0] >> ExtraStats[1] >> TradeCommission >> TestEnd >> EndingEquity >>
        ExtraValue >> RangedValue >> ExtraStats[2] >> ExtraStats[3] >> TestStart >> StartingCapital;
    ClampRangedValue(RangedValue);
    ar >> format;
    AllTrades.Serialize(ar);
    LongTrades.Serialize(ar);
    ShortTrades.Serialize(ar);
    if (withEquity == 1) {
        LoadEquityBlock(ar);
    } else {
        EquitySpanA = EquitySpanB = 0;
        // With the count at 0, EnsureEquityCurve below still clears entries left from earlier
        // content.
        EquityCount = 0;
    }
    if (withSignals == 1) {
        LoadSignalBlock(ar);
    } else {
        std::fill(std::begin(ExtraStats2), std::end(ExtraStats2), 0.0f);
        TotalBars = 0;
    }
    EnsureSignalArrays(TotalBars, withSignals == 1 ? 0 : 1);
    // Sized by the bars rather than by the stored curve, so the array has room for every bar even
    // if the stored curve was shorter or absent. A 1 clears an array the archive did not carry.
    EnsureEquityCurve(TotalBars, withEquity == 1 ? 0 : 1);
    LastSignal.Serialize(ar);
    PriceFormat.FractionMode = format;
}

void TProfitAndLoss::LoadEquityBlock(CArchive& ar)
{
    int count = 0;
    LONGLONG start = 0;
    int present = 0;
    ar >> count >> start >> present;
    // A curve that is not stored has no bytes to measure its count against, so the fixed limit on
    // the next line takes over.
    CheckArchiveCount(ar, count, present == 1 ? sizeof(float) : 0, kPnLName);
    CheckUnstoredCount(count, present == 1, kEquityMemoryText);
    SetEquityStart(start);
    // Stays 0 until the entries are in, so an exception on the way leaves no count over unread
    // entries.
    EquityCount = 0;
    if (!AllocEquityCurve(count, EquitySpanA, EquitySpanB, 1)) ThrowMemoryError(kEquityMemoryText, count);
    if (count > 0 && present == 1)
        ReadArchiveBlock(ar, EquityCurve, static_cast<ULONGLONG>(count), sizeof(float));
    EquityCount = count;
}

void TProfitAndLoss::LoadSignalBlock(CArchive& ar)
{
    int count = 0;
    int signalsPresent = 0;
    int valuesPresent = 0;
    ar >> count >> ExtraStats2[0] >> ExtraStats2[3] >> ExtraStats2[1] >> ExtraStats2[2] >> signalsPresent >>
        valuesPresent;
    // Eight bytes per bar with both blocks, four with one and none without: 1000 bars with both
    // need 8000 bytes.
    const ULONGLONG perEntry =
        (signalsPresent == 1 ? sizeof(int) : 0) + (valuesPresent == 1 ? sizeof(float) : 0);
    CheckArchiveCount(ar, count, perEntry, kPnLName);
    CheckUnstoredCount(count, perEntry > 0, kSignalMemoryText);
    TotalBars = 0;
    // Asks for cleared arrays, because a block marked as absent is all zero and is not read below.
    if (!AllocSignalArrays(count, 1)) ThrowMemoryError(kSignalMemoryText, count);
    if (count > 0 && signalsPresent == 1)
        ReadArchiveBlock(ar, Signals, static_cast<ULONGLONG>(count), sizeof(int));
    if (count > 0 && valuesPresent == 1)
        ReadArchiveBlock(ar, SignalValues, static_cast<ULONGLONG>(count), sizeof(float));
    TotalBars = count;
}

// ---- the old sections ------------------------------------------------------------------------

void TProfitAndLoss::LoadV4(int version, CArchive& ar, int withEquity, int withSignals)
{
    RefuseStoring(ar, kPnLName);
    CSingleLock lock(&m_Lock, TRUE);
    // Old bodies lack some fields, such as the long and short trades before version 5 and the last
    // signal before version 8. Those keep the reset values instead of earlier content.
    Reset(1);
    // Versions 1 to 5 store no dates. One unset date is enough to make GetTestDays fall back on
    // the bar count.
    TestEnd = CTime();
    ClearPrices();
    // A body that lacks one of these leaves it as set here: versions 7 to 9 keep the present
    // FractionMode, and versions 4 to 6 keep 0 trades, so the loop at the end does nothing.
    int bars = 0, unused = 0, format = PriceFormat.FractionMode, trades = 0;
    switch (version) {
    case 1: LoadBodyV1(ar, &bars, &format, &trades); break;
    case 2: LoadBodyV2(ar, &bars, &format, &trades); break;
    case 3: LoadBodyV3(ar, &bars, &unused, &format, &trades); break;
    case 4: LoadBodyV4(ar, &bars, &unused, &format, &withEquity, &withSignals); break;
    case 5:
    case 6: LoadBodyV5(version, ar, &bars, &unused, &format, &withEquity, &withSignals); break;
    case 7:
    case 8:
    case 9: LoadBodyV7(version, ar, &bars, &trades, &withEquity, &withSignals); break;
    default: {
        CString text;
        text.Format("TProfitAndLoss<type> v%i", version);
        AfxThrowArchiveException(CArchiveException::badSchema, text);
    }
    }
    // Every body keeps the stop percent inside its range, or a stored 0 would change on the next save.
    ClampRangedValue(RangedValue);
    // A negative count would pass the capacity test in EnsureSignalArrays, which only looks for
    // counts that are too large.
    if (bars < 0) ThrowMemoryError(kSignalMemoryText, bars);
    // The old bodies store the bar count apart from the arrays; only the arrays' own counts were
    // checked against the bytes.
    CheckUnstoredCount(bars, bars <= std::max(TotalBars, EquityCount), kSignalMemoryText);
    // The oldest bodies carry no arrays, only the bar count of the test.
    if (version <= 3) TotalBars = bars;
    // From version 4 on the body reader has replaced both flags with those in the archive, so
    // loaded entries are kept and absent ones cleared.
    EnsureSignalArrays(bars, withSignals == 1 ? 0 : 1);
    EnsureEquityCurve(bars, withEquity == 1 ? 0 : 1);
    PriceFormat.FractionMode = format;
    // Versions 4 to 8 supply only the first two values, and the other two mirror them: 2 repeats
    // 1, and 3 repeats 0. Version 9 stores all four.
    if (version < 9) {
        ExtraStats2[2] = ExtraStats2[1];
        ExtraStats2[3] = ExtraStats2[0];
    }
    if (version >= 8) LastSignal.Serialize(ar);
    // The record has no place for these trades, but they must be read to bring the archive to the
    // end of the section. Checking the count first keeps a damaged one from driving the loop.
    CheckArchiveCount(ar, trades, kTradeMinBytes, kPnLName);
    for (int i = 0; i < trades; ++i) {
        TTrade dropped;
        dropped.Serialize(ar);
    }
}

// Items 1 to 19 of the version-1 body, shared with version 2.
static void ReadV1Figures(CArchive& ar, TProfitAndLoss& p)
{
    ReadF(ar, p.StartingCapital);
    ReadF(ar, p.TradeCommission);
    ReadF(ar, p.EndingEquity);
    ReadF(ar, p.ExtraValue);
    ReadF(ar, p.RangedValue);
    ar >> p.AllTrades.NumWinners >> p.AllTrades.NumLosers;
    // No member takes these two doubles; stepping over them keeps the averages that follow
    // aligned.
    SkipDoubles(ar, 2);
    ReadF(ar, p.AllTrades.AvgWin);
    ReadF(ar, p.AllTrades.AvgLoss);
    ReadF(ar, p.AllTrades.LargestWin);
    ReadF(ar, p.AllTrades.LargestLoss);
    ReadF(ar, p.AllTrades.GrossProfit);
    ReadF(ar, p.AllTrades.GrossLoss);
    ReadF(ar, p.ExtraStats[1]);
    ReadF(ar, p.ExtraStats[0]);
    ReadF(ar, p.ExtraStats[3]);
    ReadF(ar, p.ExtraStats[2]);
}

// Items 20 to 32 of the version-1 body, shared with version 2.
static void ReadV1Counts(CArchive& ar, TProfitAndLoss& p, int* pBars, int* pFormat, int* pTrades)
{
    // Bar count, format and trade count go back through pointers, because LoadV4 applies them only
    // after the body is complete.
    ar >> p.MaxConsecLosers >> p.MaxConsecWinners >> p.AllTrades.NumTrades >> *pBars;
    SkipInts(ar, 3);
    ar >> p.ExtraInt1;
    SkipInts(ar, 1);
    ar >> p.ExtraInt2;
    SkipInts(ar, 1);
    ar >> *pFormat >> *pTrades;
}

void TProfitAndLoss::LoadBodyV1(CArchive& ar, int* pBars, int* pFormat, int* pTrades)
{
    RefuseStoring(ar, kPnLName);
    ReadV1Figures(ar, *this);
    ReadV1Counts(ar, *this, pBars, pFormat, pTrades);
}

void TProfitAndLoss::LoadBodyV2(CArchive& ar, int* pBars, int* pFormat, int* pTrades)
{
    RefuseStoring(ar, kPnLName);
    ReadV1Figures(ar, *this);
    // Version 2 puts this field between the two groups of version-1 items, so those are read by
    // two helpers rather than one.
    ar >> MaxSystemDrawDown;
    ReadV1Counts(ar, *this, pBars, pFormat, pTrades);
    // Version 1 has no returns; there they stay 0 from Reset until FillMissingReturns works them
    // out.
    ReadF(ar, AnnualReturn);
    ReadF(ar, BuyHoldReturn);
    SkipDoubles(ar, 1);
    SkipInts(ar, 3);
}

// Items 4 to 21 of the version-3 body, shared with version 4.
static void ReadV3Figures(CArchive& ar, TProfitAndLoss& p)
{
    // The order differs from that of version 1, and the returns are among the figures, so the two
    // helpers are not interchangeable.
    ReadF(ar, p.AnnualReturn);
    ReadF(ar, p.ExtraStats[0]);
    ReadF(ar, p.AllTrades.AvgLoss);
    ReadF(ar, p.AllTrades.AvgWin);
    ReadF(ar, p.ExtraStats[1]);
    ReadF(ar, p.BuyHoldReturn);
    ReadF(ar, p.TradeCommission);
    ReadF(ar, p.EndingEquity);
    ReadF(ar, p.ExtraValue);
    ReadF(ar, p.RangedValue);
    ReadF(ar, p.ExtraStats[2]);
    ReadF(ar, p.AllTrades.LargestLoss);
    ar >> p.MaxSystemDrawDown;
    ReadF(ar, p.AllTrades.LargestWin);
    ReadF(ar, p.ExtraStats[3]);
    ReadF(ar, p.StartingCapital);
    ReadF(ar, p.AllTrades.GrossLoss);
    ReadF(ar, p.AllTrades.GrossProfit);
}

void TProfitAndLoss::LoadBodyV3(CArchive& ar, int* pBars, int* pUnused, int* pFormat, int* pTrades)
{
    RefuseStoring(ar, kPnLName);
    ar >> ExtraInt1 >> ExtraInt2;
    // Version 4 has no such int before the shared figures, which is why it is skipped here and not
    // in ReadV3Figures.
    SkipInts(ar, 1);
    ReadV3Figures(ar, *this);
    SkipDoubles(ar, 2);
    SkipInts(ar, 2);
    ar >> AllTrades.NumLosers >> MaxConsecLosers;
    SkipInts(ar, 1);
    ar >> MaxConsecWinners >> AllTrades.NumTrades >> *pBars >> AllTrades.NumWinners >> *pUnused >> *pFormat >>
        *pTrades;
    // These fields follow the trade count but precede the trades themselves, which LoadV4 reads
    // once the body has ended.
    SkipDoubles(ar, 2);
    SkipInts(ar, 4);
}

void TProfitAndLoss::LoadBodyV4(CArchive& ar, int* pBars, int* pUnused, int* pFormat, int* pWithEquity,
                                int* pWithSignals)
{
    RefuseStoring(ar, kPnLV4Name);
    ar >> ExtraInt1 >> ExtraInt2;
    ReadV3Figures(ar, *this);
    SkipDoubles(ar, 1);
    ar >> MaxConsecLosers >> MaxConsecWinners >> AllTrades.NumTrades >> AllTrades.NumLosers >> *pBars >>
        AllTrades.NumWinners >> *pUnused >> *pFormat;
    SkipInts(ar, 1);
    SkipDoubles(ar, 2);
    SkipInts(ar, 2);
    // Version 4 is the first with arrays. The stored flags overwrite the caller's and tell which
    // blocks follow, equity before signals.
    ar >> *pWithEquity >> *pWithSignals;
    if (*pWithEquity == 1) LoadOldEquityBlock(ar);
    if (*pWithSignals == 1) LoadOldSignalBlock(ar, 1);
}

void TProfitAndLoss::LoadBodyV5(int version, CArchive& ar, int* pBars, int* pUnused, int* pFormat,
                                int* pWithEquity, int* pWithSignals)
{
    RefuseStoring(ar, kPnLName);
    ar >> ExtraInt1 >> ExtraInt2;
    ReadF(ar, AnnualReturn);
    ReadF(ar, ExtraStats[0]);
    ReadF(ar, ExtraStats[1]);
    ReadF(ar, BuyHoldReturn);
    ReadF(ar, TradeCommission);
    ReadF(ar, EndingEquity);
    ReadF(ar, ExtraValue);
    ReadF(ar, RangedValue);
    ReadF(ar, ExtraStats[2]);
    // Read at the width of the member, not as a double like the figures around it.
    ar >> ExtraStats[4] >> MaxSystemDrawDown;
    ReadF(ar, ExtraStats[3]);
    ReadF(ar, StartingCapital);
    ar >> NumLongTrades >> MaxConsecLosers >> MaxConsecWinners >> NumShortTrades >> *pBars >> *pUnused >>
        *pFormat >> *pWithEquity >> *pWithSignals;
    if (version >= 6) ar >> TestStart >> TestEnd;
    // From version 5 on all three groups are stored as details. Earlier bodies carry loose figures
    // for all trades only, and leave the long and short groups reset.
    AllTrades.Serialize(ar);
    LongTrades.Serialize(ar);
    ShortTrades.Serialize(ar);
    if (*pWithEquity == 1) LoadOldEquityBlock(ar);
    if (*pWithSignals == 1) LoadOldSignalBlock(ar, 2);
}

void TProfitAndLoss::LoadBodyV7(int version, CArchive& ar, int* pBars, int* pTrades, int* pWithEquity,
                                int* pWithSignals)
{
    ar >> ExtraInt1 >> ExtraInt2;
    // All of these are stored as doubles, and the order of the list is the order in the archive,
    // so an entry cannot be moved or regrouped.
    for (float* target :
         {&AnnualReturn, &ExtraStats[0], &ExtraStats[1], &BuyHoldReturn, &TradeCommission, &StartingCapital,
          &EndingEquity, &ExtraValue, &RangedValue, &ExtraStats[2], &ExtraStats[4]})
        ReadF(ar, *target);
    ClampRangedValue(RangedValue);
    ar >> MaxSystemDrawDown;
    ReadF(ar, ExtraStats[3]);
    ar >> NumLongTrades >> MaxConsecLosers >> MaxConsecWinners >> NumShortTrades;
    SkipInts(ar, 1);
    ar >> TestStart >> TestEnd;
    // Only version 7 has this int. Skipping it for versions 8 and 9 would swallow the trade count
    // and misread both flags.
    if (version == 7) SkipInts(ar, 1);
    ar >> *pTrades >> *pWithEquity >> *pWithSignals;
    AllTrades.Serialize(ar);
    LongTrades.Serialize(ar);
    ShortTrades.Serialize(ar);
    if (*pWithEquity == 1) LoadOldEquityBlock(ar);
    if (*pWithSignals == 1) LoadOldSignalBlock(ar, version >= 9 ? 4 : 2);
    *pBars = std::max(TotalBars, EquityCount);
}

void TProfitAndLoss::LoadOldEquityBlock(CArchive& ar)
{
    int count = 0;
    LONGLONG start = 0;
    ar >> count >> start;
    // Measured at the stored width of eight bytes per entry, although the curve in memory takes
    // four.
    CheckArchiveCount(ar, count, sizeof(double), kPnLName);
    SetEquityStart(start);
    // An empty block ends after the start, so there is nothing further to read.
    if (count <= 0) return;
    if (!AllocEquityCurve(count, EquitySpanA, EquitySpanB, 1)) ThrowMemoryError(kEquityMemoryText, count);
    EquityCount = count;
    if (!ReadDoubleArrayAsFloats(EquityCurve, 0, count, ar)) {
        // Withdrawn before the throw, so the record does not claim entries that were not filled.
        EquityCount = 0;
        AfxThrowArchiveException(CArchiveException::badClass, kPnLV4Name);
    }
}

// doubles: 1 fills both of the first two values, 2 gives them one each, 4 all four.
void TProfitAndLoss::LoadOldSignalBlock(CArchive& ar, int doubles)
{
    int count = 0;
    ar >> count;
    // These values sit between the count and the entries, so they must be consumed before the
    // count is measured against the bytes left.
    for (int i = 0; i < doubles; ++i)
        ReadF(ar, ExtraStats2[i]);
    if (doubles == 1) ExtraStats2[1] = ExtraStats2[0];
    // Twelve bytes per bar, a signal and a double: 1000 bars need 12000 bytes.
    CheckArchiveCount(ar, count, sizeof(int) + sizeof(double), kPnLName);
    if (count <= 0) return;
    if (!AllocSignalArrays(count, 1)) ThrowMemoryError(kSignalMemoryText, count);
    TotalBars = count;
    // The signals are stored as one block and the values as another after it, not in pairs per
    // bar.
    ReadArchiveBlock(ar, Signals, static_cast<ULONGLONG>(count), sizeof(int));
    if (!ReadDoubleArrayAsFloats(SignalValues, 0, count, ar)) {
        TotalBars = 0;
        AfxThrowArchiveException(CArchiveException::badClass, kPnLV4Name);
    }
}
