// The portfolio investment's record: version 14 stored, 3 to 14 and the early untagged form
// loaded.
#include <cstring>

#include "foundation/files/FileHeader.h"
#include "foundation/market/SymbolMarkets.h"
#include "platform/core/ArchiveException.h"
#include "portfolio/PortfolioInvestment.h"

namespace {
constexpr char kRecordName[] = "CZEVAPortfolioInvestment";
// Version 6 wrote this many value and time pairs for its third results section, however many were
// in use, so it is both the loop length and the upper limit of the stored count.
constexpr int kOldSection3Room = 15;

// Builds texts such as "CZEVAPortfolioInvestment: quote count -3". It does not return, so callers
// can use the checked value on the next line.
[[noreturn]] void ThrowDamaged(const char* what, int value)
{
    CString text;
    text.Format("%s: %s %i", kRecordName, what, value);
    AfxThrowArchiveException(CArchiveException::badIndex, text);
}

// LoadVersion and LoadEarly have no writing branch, so they call this before touching any member.
void RefuseStoring(CArchive& ar)
{
    if (ar.IsStoring()) AfxThrowArchiveException(CArchiveException::badClass, kRecordName);
}

// Reads n values of type T and drops them. T must match the stored type in size, or everything
// read afterwards is shifted.
template <class T> void Skip(CArchive& ar, int n)
{
    T unused{};
    for (int i = 0; i < n; ++i) ar >> unused;
}
} // namespace

void CZEVAPortfolioInvestment::StoreQuotes(CArchive& ar)
{
    // The count goes out before the quotes because LoadQuotes needs it to know how many records
    // follow.
    ar << QuoteCount;
    bool zeroTime = false;
    for (int i = 0; i < QuoteCount; ++i) {
        QuoteHistory[i].Serialize(ar);
        zeroTime = zeroTime || QuoteHistory[i].QuoteTime.Get().GetTime().GetTime() == 0;
    }
    // One quote with a zero time empties the whole history in memory, but only after all quotes
    // were written, so the stored count still matches the stored records. LoadQuotes applies the
    // same rule to what it reads.
    if (zeroTime) QuoteCount = 0;
    if (QuoteCount > 0) CurrentQuote = QuoteHistory[0];
}

void CZEVAPortfolioInvestment::LoadQuotes(CArchive& ar)
{
    int count = 0;
    ar >> count;
    // Checked before the loop, since the count comes from the archive and indexes QuoteHistory
    // directly.
    if (count < 0 || count > kMaxQuoteHistory) ThrowDamaged("quote count", count);
    bool zeroTime = false;
    for (int i = 0; i < count; ++i) {
        QuoteHistory[i].Serialize(ar);
        zeroTime = zeroTime || QuoteHistory[i].QuoteTime.Get().GetTime().GetTime() == 0;
    }
    // Set only once every record has been read. Both callers zero QuoteCount first, so an
    // exception halfway leaves a count of 0 rather than an old count over partly replaced quotes.
    QuoteCount = zeroTime ? 0 : count;
    if (QuoteCount > 0) CurrentQuote = QuoteHistory[0];
}

// Only the newest entry, index 0, is compared. If it differs from the investment's symbol, the
// whole history is relabelled; if it matches, the other entries are left as they are.
void CZEVAPortfolioInvestment::FixQuoteSymbols()
{
    if (RememberQuotes != 1 || QuoteCount <= 0) return;
    const CFinancialSymbol own(Symbol.GetString());
    if (QuoteHistory[0].Symbol.GetString() == own.GetString()) return;
    for (int i = 0; i < QuoteCount; ++i) QuoteHistory[i].Symbol = own;
}

// The signal's own record follows the parameters; it has no length, so a signal that cannot be
// made leaves nothing to read it with.
void CZEVAPortfolioInvestment::LoadSignal(CArchive& ar, int kind, bool withParams)
{
    // Only kinds 0 and 1 have a signal class here. For another kind the current signal is released
    // and the type becomes -1; the parameters are still read when the version has them, but no
    // signal record is.
    const bool known = kind == 0 || kind == 1;
    if (known && !CreateTradeSignal(kind, 0)) ThrowDamaged("trade signal cannot be created, kind", kind);
    if (!known) {
        CSingleLock lock(&TradeSignalLock, TRUE);
        ReleaseTradeSignal();
        TradeSignalType = -1;
    }
    if (withParams) TradeSysParams.Serialize(ar);
    CSingleLock lock(&TradeSignalLock, TRUE);
    ITradeSignalBase* signal = TradeSignalObjects.m_pTradeSignalBase;
    if (known && signal) {
        if (ITradeSignalClasses* classes = GetTradeSignalClasses()) classes->Serialize(signal, ar);
    }
}

// Both callers run this last, after CInvestment::Serialize, because it copies Symbol into the
// results and quotes. bodyPath is the path found in versions 3 to 5; it fills PredictionFile only
// when that is empty, and with neither path the results are reset.
void CZEVAPortfolioInvestment::ApplyLoadFixups(const CString& bodyPath)
{
    FixQuoteSymbols();
    PredSysResults.Name = Symbol;
    TradeSysResults.Name = Symbol;
    TradeSysResults.Transactions.Name = Symbol;
    TradeSysResults.Transactions.TradingDay.m_MarketID = GetMarketFromSymbol(Symbol);
    if (PredictionFile.IsEmpty() && !bodyPath.IsEmpty()) PredictionFile = bodyPath;
    if (PredictionFile.IsEmpty()) ResetResults();
}

void CZEVAPortfolioInvestment::Serialize(CArchive& ar)
{
    CSingleLock lock(&Lock, TRUE);
    int version = kPortfolioInvestmentVersion;
    // Writes the version when storing. When loading, it replaces the initial value with the stored
    // one, which then selects the layout.
    SerializeRangedInt(ar, version, TRange<int>(3, kPortfolioInvestmentVersion), 1, kRecordName);
    if (ar.IsStoring()) {
        CSingleLock signalLock(&TradeSignalLock, TRUE);
        const int kind = TradeSignalType;
        // LatestNews is always written below, and the loader reads it only when this flag is 1, so
        // the flag must be set before it is stored.
        NewsEnabled = 1;
        // Needs both a known kind and a live object. Kind 1 with a null object is stored as
        // hasSignal 0, and the loader then ignores the kind and sets -1.
        const int hasSignal = (kind == 0 || kind == 1) && TradeSignalObjects.m_pTradeSignalBase ? 1 : 0;
        // The order here is the file format: it must match the extraction chain for versions 13
        // and 14 below, and a new field needs a new version.
        ar << hasSignal << RecordFlag << Active << NewsEnabled << RememberQuotes << BidAskTradeWasOpen
           << MoneyFlowWasOpen << LastSaleWasOpen << LevelIIFeedWasOpen << LevelIIWasOpen << TrainPredictionSystem
           << TrainTradeSystem << kind << TechChartWasOpen;
        PredSysResults.Serialize(ar);
        TradeSysResults.Serialize(ar);
        if (hasSignal) {
            TradeSysParams.Serialize(ar);
            if (ITradeSignalClasses* classes = GetTradeSignalClasses())
                classes->Serialize(TradeSignalObjects.m_pTradeSignalBase, ar);
        } else {
            TradeSignalType = -1;
            if (TradeSignalObjects.m_pTradeSignalBase) TradeSignalObjects.ReleaseAll();
        }
        signalLock.Unlock();
        if (RememberQuotes == 1) StoreQuotes(ar);
        LatestNews.Serialize(ar);
        CInvestment::Serialize(ar);
        FixQuoteSymbols();
        return;
    }

    // Defaults for what the older records do not hold; only version 14 overwrites
    // TechChartWasOpen.
    TechChartWasOpen = 0;
    NewsRead = 0;
    if (version <= 12) {
        LoadVersion(version, ar);
        return;
    }
    LinkResultsToParams();
    int hasSignal = 0, kind = -1;
    ar >> hasSignal >> RecordFlag >> Active >> NewsEnabled >> RememberQuotes >> BidAskTradeWasOpen >>
        MoneyFlowWasOpen >> LastSaleWasOpen >> LevelIIFeedWasOpen >> LevelIIWasOpen >> TrainPredictionSystem >>
        TrainTradeSystem >> kind;
    if (version == 14) ar >> TechChartWasOpen;
    PredSysResults.Serialize(ar);
    TradeSysResults.Serialize(ar);
    QuoteCount = 0;
    if (hasSignal == 1) {
        LoadSignal(ar, kind, true);
    } else {
        CSingleLock signalLock(&TradeSignalLock, TRUE);
        TradeSignalType = -1;
        TradeSignalObjects.ReleaseAll();
    }
    if (RememberQuotes == 1)
        LoadQuotes(ar);
    else
        QuoteCount = 0;
    if (NewsEnabled == 1) LatestNews.Serialize(ar);
    CInvestment::Serialize(ar);
    ApplyLoadFixups(CString());
}

void CZEVAPortfolioInvestment::LoadVersion(int version, CArchive& ar)
{
    RefuseStoring(ar);
    if (version < 3 || version > 12) {
        CString text;
        text.Format("%s v%i", kRecordName, version);
        AfxThrowArchiveException(CArchiveException::badSchema, text);
    }
    // Serialize already holds Lock on this thread when it calls here, so Lock has to allow nested
    // locking.
    CSingleLock lock(&Lock, TRUE);
    TProfitAndLoss& pnl = TradeSysResults.ProfitAndLoss;
    // Versions 3 to 6 hold only single result figures, so the rest is cleared first. NewsEnabled 0
    // keeps the news from being read near the end, where it is then set to 1.
    if (version < 7) {
        ResetResults();
        pnl.LastSignal.ClearAsNoSignal();
        LatestNews = CNewsArticle();
        NewsEnabled = 0;
    }
    if (version < 9) TrainPredictionSystem = TrainTradeSystem = 1;
    // Versions 3 to 6 keep all five zeros. Versions 7 to 9 read the first three from the archive,
    // so only the two Level II flags stay 0.
    if (version < 10) BidAskTradeWasOpen = MoneyFlowWasOpen = LastSaleWasOpen = LevelIIFeedWasOpen = LevelIIWasOpen = 0;
    LinkResultsToParams();

    CString bodyPath;
    // Up to version 6 the archive holds equity as a difference from the starting value. It waits
    // here until the end: a StartingValue of 10000 and d of 250.5 give an EndingEquity of 10250.5.
    double d = 0;
    if (version <= 5) {
        ar >> bodyPath >> Active >> d >> pnl.AnnualReturn >> pnl.PriceFormat.FractionMode >>
            TradeSysResults.HoldingLimit;
        LONGLONG resultsTime = 0;
        ar >> resultsTime;
        TradeSysResults.SetResultsTime(resultsTime);
        if (version >= 4) {
            double base = 0;
            ar >> base;
            PredSysResults.BasePrice = static_cast<float>(base);
        }
        ar >> PredSysResults.StatInt >> PredSysResults.Stat1;
        // Version 3 has 28 extra bytes here, one int and three doubles, and one more int after
        // RememberQuotes.
        if (version == 3) {
            Skip<int>(ar, 1);
            Skip<double>(ar, 3);
        }
        ar >> PredSysResults.ResultTime >> RememberQuotes;
        if (version == 3) Skip<int>(ar, 1);
        ar >> RecordFlag;
        Skip<int>(ar, version == 3 ? 5 : 6);
        Skip<double>(ar, 3);
        // Versions 4 and 5 end this block with three pairs of a double and a 64-bit integer, 48
        // bytes in all.
        if (version >= 4) {
            for (int i = 0; i < 3; ++i) {
                Skip<double>(ar, 1);
                Skip<LONGLONG>(ar, 1);
            }
        }
    } else if (version == 6) {
        double base = 0;
        int section3 = 0;
        ar >> RecordFlag >> Active >> RememberQuotes >> PredSysResults.Stat1 >> base >> d >> pnl.AnnualReturn >>
            PredSysResults.StatInt >> section3 >> TradeSysResults.HoldingLimit >> PredSysResults.ResultTime;
        PredSysResults.BasePrice = static_cast<float>(base);
        if (section3 < 0 || section3 > kOldSection3Room) ThrowDamaged("section 3 count", section3);
        LONGLONG resultsTime = 0;
        ar >> resultsTime >> PredSysResults.SpanB >> pnl.PriceFormat.FractionMode;
        TradeSysResults.SetResultsTime(resultsTime);
        Skip<int>(ar, 7);
        Skip<double>(ar, 3);
        PredSysResults.Allocate(0, 0, kOldSection3Room);
        TPredSysSection& forecast = PredSysResults.Sections[2];
        // All 15 pairs are read even if section3 is 4 or an array is null; stopping early would
        // leave the archive in the middle of the section.
        for (int i = 0; i < kOldSection3Room; ++i) {
            float value = 0;
            CTime t;
            ar >> value >> t;
            if (forecast.Values) forecast.Values[i] = value;
            if (forecast.Times) forecast.Times[i] = t;
        }
        forecast.Count = section3;
        // This trade is read only to move past it.
        TTrade dropped;
        dropped.Serialize(ar);
    } else {
        // The order differs from versions 13 and 14: last sale comes before money flow here, Level
        // II before its feed, and kind before hasSignal.
        ar >> RecordFlag >> Active >> RememberQuotes >> BidAskTradeWasOpen >> LastSaleWasOpen >> MoneyFlowWasOpen;
        if (version >= 10) ar >> LevelIIWasOpen >> LevelIIFeedWasOpen;
        ar >> NewsEnabled;
        int kind = -1, hasSignal = 0;
        if (version >= 9) {
            ar >> TrainPredictionSystem >> TrainTradeSystem;
            if (version >= 11) ar >> kind >> hasSignal;
        } else {
            // Versions 7 and 8 have two doubles where later ones have the training flags, which
            // keep the 1 set above.
            Skip<double>(ar, 2);
        }
        PredSysResults.Serialize(ar);
        TradeSysResults.Serialize(ar);
        if (version >= 9) {
            // Versions 9 and 10 store no signal fields, so hasSignal stays 0 and the signal is
            // released. Version 11 has a signal without parameters, version 12 has both.
            if (hasSignal != 0) {
                LoadSignal(ar, kind, version >= 12);
            } else {
                CSingleLock signalLock(&TradeSignalLock, TRUE);
                TradeSignalType = -1;
                ReleaseTradeSignal();
            }
        }
    }
    if (version <= 6) pnl.EndingEquity = static_cast<float>(TradeSysParams.StartingValue + d);
    if (version <= 8) {
        CSingleLock signalLock(&TradeSignalLock, TRUE);
        TradeSignalType = -1;
        ReleaseTradeSignal();
    }
    QuoteCount = 0;
    if (RememberQuotes != 0) LoadQuotes(ar);
    if (NewsEnabled != 0)
        LatestNews.Serialize(ar);
    else if (version < 8)
        NewsEnabled = 1;
    CInvestment::Serialize(ar);
    ApplyLoadFixups(bodyPath);
}

// This form has no quotes, news or base investment record, so the base is reset instead of read.
// PredictionFile and Kind are set after that reset so that it cannot undo them, and an empty path
// resets the results just read.
void CZEVAPortfolioInvestment::LoadEarly(CArchive& ar)
{
    RefuseStoring(ar);
    CSingleLock lock(&Lock, TRUE);
    ResetResults();
    TProfitAndLoss& pnl = TradeSysResults.ProfitAndLoss;
    CString path;
    double d = 0;
    LONGLONG resultsTime = 0;
    ar >> path >> Active >> d >> pnl.AnnualReturn >> pnl.PriceFormat.FractionMode >> TradeSysResults.HoldingLimit >>
        resultsTime;
    TradeSysResults.SetResultsTime(resultsTime);
    LinkResultsToParams();
    pnl.EndingEquity = static_cast<float>(TradeSysParams.StartingValue + d);
    CInvestment::Reset();
    PredictionFile = path;
    Kind = 0;
    RememberQuotes = RecordFlag = QuoteCount = 0;
    if (path.IsEmpty()) ResetResults();
}
