/*
 * Keeps the state of one security and brings it up to date from quotes, with the values derived
 * from them: support and resistance levels, estimated volume, percent change and price format.
 * UpdateFromQuote and ApplyQuote both filter a quote and hand it to CopyQuote, which stores the
 * fields in a fixed order because later steps use earlier ones. SetChanged stores a value and
 * marks its entry in Changed, which tells readers what moved. The quote paths, Reset and
 * assignment work under Lock. A real-time network is made on demand through a factory installed
 * for the process, and each investment owns its own.
 */
#include "portfolio/Investment.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>
#include <utility>

#include "foundation/analysis/MathHelpers.h"
#include "foundation/analysis/SeriesHelpers.h"
#include "foundation/base/NumberFormat.h"
#include "foundation/files/ArchiveReaders.h"
#include "foundation/files/FileHeader.h"
#include "foundation/files/FileHelpers.h"
#include "foundation/files/PathHelpers.h"
#include "foundation/market/SymbolMarkets.h"
#include "foundation/market/SymbolRules.h"
#include "foundation/net/OnlineChecks.h"
#include "foundation/system/ExceptionExt.h"
#include "foundation/system/ThreadPool.h"
#include "platform/core/ArchiveException.h"
#include "platform/core/File.h"
#include "platform/core/ProcessObject.h"
#include "platform/module/Profile.h"

// ---- support and resistance -------------------------------------------------------------------

TRetracementFactors* GetSharedRetracementFactors()
{
    static TRetracementFactors table;
    static std::once_flag once;
    // The profile is read on the first call only, so a later change to these settings is not seen
    // until the program restarts. The stored integers are ten-thousandths: 916 becomes a factor of
    // 0.0916.
    std::call_once(once, [] {
        static const int kDefaults[4] = {916, 1833, 2750, 5500};
        for (int i = 0; i < 4; ++i) {
            CString entry;
            entry.Format("RetracementPt%i", i + 1);
            const int value = static_cast<int>(GetProfileInt("Settings", entry, kDefaults[i]));
            table.Factor[i] = static_cast<float>(value) / 10000.0f;
        }
    });
    return &table;
}

TSupportResistance& TSupportResistance::operator=(const TSupportResistance& other)
{
    std::memcpy(Above, other.Above, sizeof(Above));
    std::memcpy(Below, other.Below, sizeof(Below));
    // The factor table is shared, not owned, and a source without one must not take it away, since
    // Compute does nothing when Factors is null.
    if (other.Factors) Factors = other.Factors;
    return *this;
}

void TSupportResistance::Clear()
{
    for (int i = 0; i < 4; ++i)
        Above[i] = Below[i] = 0;
}

bool TSupportResistance::operator!=(const TSupportResistance& other) const
{
    for (int i = 0; i < 4; ++i)
        if (Above[i] != other.Above[i] || Below[i] != other.Below[i]) return true;
    return false;
}

BOOL TSupportResistance::Compute(const TFinancialQuote& quote)
{
    if (!Factors) return FALSE;
    TSupportResistance next(*this);
    // The levels spread from the last price by shares of the day's range. With Last 100, High 102
    // and Low 98 the range is 4, so a factor of 0.0916 puts the first pair at about 100.37 and
    // 99.63, and 0.55 puts the fourth at 102.2 and 97.8.
    const float range = quote.High - quote.Low;
    for (int i = 0; i < 4; ++i) {
        next.Above[i] = quote.Last + range * Factors->Factor[i];
        next.Below[i] = quote.Last - range * Factors->Factor[i];
    }
    // FALSE here means that the levels are already up to date, not that the quote was bad.
    if (next == *this) return FALSE;
    *this = next;
    return TRUE;
}

// ---- real-time network -------------------------------------------------------------------------

namespace {
// Installed once for the process; every module's investments make their networks through them.
RealTimeNetFactory& NetFactory()
{
    return qx::ProcessObject<RealTimeNetFactory, "portfolio.realtime-net-factory">();
}
RealTimeNetFileCheck& NetFileCheck()
{
    return qx::ProcessObject<RealTimeNetFileCheck, "portfolio.realtime-net-check">();
}

// True for a source 1 quote that brings company figures and no prices to be taken; both callers
// then leave the price fields and the quote time alone.
bool IsFundamentalsOnly(const TFinancialQuote& q)
{
    return q.QuoteSource == 1 && (q.FundamentalsFlag == 1 || q.QuoteStatusB == 1);
}

int AverageVolumeOf(const TFinancialQuote& q)
{
    return q.AvgVolume != 0 ? q.AvgVolume : q.AvgVolume2;
}
} // namespace

void SetRealTimeNetFactory(RealTimeNetFactory factory)
{
    NetFactory() = factory;
}

void SetRealTimeNetFileCheck(RealTimeNetFileCheck check)
{
    NetFileCheck() = check;
}

void CInvestment::CreateRealTimeNet()
{
    // Safe to repeat: an existing network is kept, and without a factory RealTimeNet simply stays
    // null, which callers have to test for.
    if (RealTimeNet || !NetFactory()) return;
    RealTimeNet = NetFactory()();
    if (RealTimeNet) RealTimeNetReady = RealTimeNet->IsReady();
}

void CInvestment::SetUseRealTimeNet(int on)
{
    UseRealTimeNet = on;
    if (on)
        CreateRealTimeNet();
    else if (RealTimeNet)
        RealTimeNet->Release();
}

namespace {
// Runs on a thread of its own and is given no pointer to the investment, so it does not depend on
// the investment staying alive.
UINT DownloadRealTimeNetFile(LPVOID)
{
    InstallExceptionTranslator("Real-time network download");
    if (!NetFileCheck()) return 0;
    // A network file is taken only when both networks read from it.
    CWebLinks().DownloadUpdateServerFile(GetProgramDataFolder() + "ZEVARTNet.nnt", FALSE, nullptr,
                                         [](const CString& fetched) { return NetFileCheck()(fetched); });
    return 0;
}
} // namespace

void CInvestment::StartRealTimeNetDownload(CWnd* window)
{
    if (UseRealTimeNet != 1) return;
    CreateRealTimeNet();
    if (!window || !RealTimeNet || RealTimeNet->IsReady() || RealTimeNet->IsFileNeeded() != 1 ||
        RealTimeNetDownloading)
        return;
    // Set before the thread starts, so that another call on this investment returns above instead
    // of starting a second download.
    RealTimeNetDownloading = 1;
    BeginThreadWithAffinity(DownloadRealTimeNetFile, nullptr);
}

BOOL CInvestment::FreeRealTimeNet()
{
    delete RealTimeNet;
    // Cleared after the delete so that a second call is harmless and CreateRealTimeNet can make a
    // new network.
    RealTimeNet = nullptr;
    return TRUE;
}

// ---- life cycle --------------------------------------------------------------------------------

CInvestment::CInvestment()
{
    Reset();
    std::memset(Changed, 0, sizeof(Changed));
    ProviderSlots = new DWORD[kProviderSlots][5];
    std::memset(ProviderSlots, 0, sizeof(DWORD) * 5 * kProviderSlots);
    // The factors must be in place before Compute, which returns at once without them.
    Levels.Factors = GetSharedRetracementFactors();
    Levels.Compute(LastQuote);
    LinkTradeSysParams();
}

CInvestment::~CInvestment()
{
    RemoveAllAlerts();
    delete[] ProviderSlots;
    FreeRealTimeNet();
}

void CInvestment::LinkTradeSysParams()
{
    // Profit and loss points at this object's own parameters. The link is renewed after
    // Transactions is assigned, so that it doesn't depend on whatever pointer the assignment left
    // there.
    if (Transactions.EnsureProfitAndLoss()) Transactions.ProfitAndLoss->Params = &TradeSysParams;
}

// Puts the fields back to the state of an investment without symbol or quote. m_NextAlertId is not
// touched, so the alert numbering goes on and an id in an older notice is not given to a new
// alert. Changed is not cleared either; the constructor does that itself.
void CInvestment::Reset()
{
    CSingleLock lock(&Lock, TRUE);
    delete[] Alerts;
    Alerts = nullptr;
    AlertCount = 0;
    Transactions.ResetAll();
    Contact.Clear();
    Levels.Clear();
    LastQuote.Reset();

    Kind = IsOtc = QuoteStatusA = QuoteStatusB = QuoteStatusC = 0;
    Reserved1 = 1;
    QuoteSource = 2;
    QuoteTime = CTimeEx();
    PricedFromDataFile = 0;
    BarMinutes = 0;
    SymbolLength = 3;
    PriceFormatText.Empty();
    DataFileName.Empty();
    DataLocation.Empty();
    Name.Empty();
    Summary.Empty();
    AskPrice = Reserved2 = BidPrice = Reserved3 = 0;
    AskSize = BidSize = 0;
    AvgVolume = QuoteCountA = Reserved4 = TradeVolume = 0;
    LastPrice = PrevLastPrice = PriorClose = NetChange = PercentChange = LastChange = 0;
    Open = Low = High = Week52Low = Week52High = Dividend = 0;
    // Missing earnings have a marker of their own, because 0 is a possible figure.
    Earnings = EstEarnings = kNoEarnings;
    PERatio = Yield = Beta = RealTimeNetSignal = 0;
    MarketCap = 0;
    Volume = EstVolume = 0;
    // -1 means not yet worked out; GetMarket derives the market from the symbol when it is first
    // asked for.
    Market = -1;
    SecurityType = SectorCode = ExtraValue = EmployeeCount = 0;
    IndexMembership.Empty();
    Industry.Empty();
    PredictionFile.Empty();
    Symbol.Empty();
    Reserved7 = AlertsTriggered = 0;
    ExportTrades = ExportLastTradeRec = AppendExportFile = 0;
    SymbolChanged = 0;
}

CInvestment& CInvestment::operator=(const CInvestment& other)
{
    if (this == &other) return *this;
    // Both locks, always in the same order, so two copies in opposite directions cannot deadlock.
    CCriticalSection* first = this < &other ? &Lock : &other.Lock;
    CCriticalSection* second = this < &other ? &other.Lock : &Lock;
    CSingleLock lockFirst(first, TRUE);
    CSingleLock lockSecond(second, TRUE);

    // The new array is allocated before the old one is freed, so if the allocation throws, this
    // investment still has its alerts.
    TPriceAlert* alerts = nullptr;
    if (other.AlertCount > 0) {
        alerts = new TPriceAlert[other.AlertCount];
        for (int i = 0; i < other.AlertCount; ++i)
            alerts[i] = other.Alerts[i];
    }
    delete[] Alerts;
    Alerts = alerts;
    AlertCount = other.AlertCount;
    m_NextAlertId = other.m_NextAlertId;

    Kind = other.Kind;
    IsOtc = other.IsOtc;
    QuoteStatusA = other.QuoteStatusA;
    QuoteStatusB = other.QuoteStatusB;
    QuoteStatusC = other.QuoteStatusC;
    QuoteSource = other.QuoteSource;
    QuoteTime = other.QuoteTime;
    BarMinutes = other.BarMinutes;
    SymbolLength = other.SymbolLength;
    PriceFormatText = other.PriceFormatText;
    DataFileName = other.DataFileName;
    DataLocation = other.DataLocation;
    Name = other.Name;
    Summary = other.Summary;
    Contact = other.Contact;
    AskPrice = other.AskPrice;
    AskSize = other.AskSize;
    Reserved2 = other.Reserved2;
    BidPrice = other.BidPrice;
    BidSize = other.BidSize;
    Reserved3 = other.Reserved3;
    AvgVolume = other.AvgVolume;
    QuoteCountA = other.QuoteCountA;
    Reserved4 = other.Reserved4;
    TradeVolume = other.TradeVolume;
    LastPrice = other.LastPrice;
    PrevLastPrice = other.PrevLastPrice;
    PriorClose = other.PriorClose;
    NetChange = other.NetChange;
    PercentChange = other.PercentChange;
    LastChange = other.LastChange;
    Open = other.Open;
    Low = other.Low;
    High = other.High;
    Week52Low = other.Week52Low;
    Week52High = other.Week52High;
    Dividend = other.Dividend;
    Earnings = other.Earnings;
    EstEarnings = other.EstEarnings;
    PERatio = other.PERatio;
    Yield = other.Yield;
    Beta = other.Beta;
    MarketCap = other.MarketCap;
    Levels = other.Levels;
    Volume = other.Volume;
    Transactions = other.Transactions;
    LinkTradeSysParams();
    IndexClass = other.IndexClass;
    Market = other.Market;
    SecurityType = other.SecurityType;
    SectorCode = other.SectorCode;
    ExtraValue = other.ExtraValue;
    EmployeeCount = other.EmployeeCount;
    IndexMembership = other.IndexMembership;
    Industry = other.Industry;
    PredictionFile = other.PredictionFile;
    Symbol = other.Symbol;
    TradingDay = other.TradingDay;
    LastQuote = other.LastQuote;
    // Only the setting is copied. The network object belongs to the other investment, whose
    // destructor deletes it, so sharing the pointer would delete it twice.
    UseRealTimeNet = other.UseRealTimeNet;
    PricedFromDataFile = other.PricedFromDataFile;
    // These two calls come last because they read fields copied above: the export settings depend
    // on Symbol, and EstVolume is not copied but worked out again from Volume, AvgVolume,
    // QuoteTime and TradingDay.
    LoadTradeExportSettings();
    UpdateEstimatedVolume();
    return *this;
}

// ---- symbol and format -------------------------------------------------------------------------

int CInvestment::GetMarket()
{
    // An empty symbol leaves the market at -1, so a later call tries again once a symbol is set.
    if (Market == -1 && !Symbol.IsEmpty()) Market = GetMarketFromSymbol(Symbol);
    return Market;
}

void CInvestment::SetName(CString name)
{
    CSingleLock lock(&Lock, TRUE);
    // The text arrives by value and is moved, so the caller's copy is made before the lock is
    // taken and the lock is held only briefly.
    Name = std::move(name);
}

void CInvestment::SetNotes(CString notes)
{
    CSingleLock lock(&Lock, TRUE);
    Summary = std::move(notes);
}

CString CInvestment::GetNotes() const
{
    CSingleLock lock(&Lock, TRUE);
    // The returned copy is made while the lock is still held, so a concurrent SetNotes cannot
    // change the text halfway through.
    return Summary;
}

void CInvestment::SetSymbol(const CString& symbol)
{
    Symbol = symbol;
    SkipWebQuote = 0;
    SymbolLength = Symbol.GetLength();
    // With no price yet, 1.0 stands in, so that a missing price is not treated as one below a
    // dollar.
    GetPriceFormat(SecurityType, Symbol, &PriceFormatText, LastPrice != 0 ? LastPrice : 1.0f);
    Transactions.Name = Symbol;
    // Needs the new Symbol, since the data file name, index class, OTC flag and export settings
    // are all derived from it.
    UpdatePriceFormat();
    GetMarket();
}

void CInvestment::UpdatePriceFormat()
{
    if (Kind == 1) {
        PriceFormatText = "%0.2f";
        IsOtc = 0;
        IndexClass = -1;
        DataFileName.Empty();
        FractionMode = 5;
        PriceDecimals = 2;
    } else {
        const float price = LastPrice != 0 ? LastPrice : 1.0f;
        const int type = GetSecurityTypeFromSymbol(Symbol);
        int decimals;
        // Prices below one and symbols of five or more characters get more decimals, and security
        // types 3 and 4 have counts of their own.
        if (price < 1.0f || Symbol.GetLength() >= 5)
            decimals = type == 4 ? 5 : 4;
        else
            decimals = type == 3 ? 4 : 2;
        // The number of decimals only grows here, so the display doesn't jump back and forth
        // around one dollar. A three-letter stock seen at 0.50 gets 4 decimals and keeps them at
        // 1.20, where the rule alone would give 2.
        if (decimals > PriceDecimals) {
            PriceDecimals = decimals;
            GetPriceFormat(SecurityType, Symbol, &PriceFormatText, price);
        } else {
            // The doubled percent sign prints as one, so 4 decimals give the format "%0.4f".
            PriceFormatText.Format("%%0.%if", PriceDecimals);
        }
        IsOtc = IsOtcSymbol(Symbol);
        DataFileName = MakeDataFilePath(Symbol, BarMinutes, CString());
        // The name is kept without the ".csv" ending; a path with any other ending stays whole.
        if (DataFileName.GetLength() >= 4 && DataFileName.Right(4) == ".csv")
            DataFileName = DataFileName.Left(DataFileName.GetLength() - 4);
        IndexClass = ClassifyIndexSymbol(Symbol, 0);
    }
    LoadTradeExportSettings();
}

void CInvestment::LoadTradeExportSettings()
{
    static const char kSection[] = "TSExportSettings";
    ExportTrades = GetProfileInt(kSection, "ExportTrades", 0) != 0;
    ExportLastTradeRec = GetProfileInt(kSection, "ExportLastTradeRec", 0) != 0;
    AppendExportFile = GetProfileInt(kSection, "AppendExportFile", 0) != 0;
    // The symbol is part of a value name, never of a key path.
    CString entry;
    entry.Format("%sExportTrades", static_cast<const char*>(Symbol));
    // A symbol's own entry can only switch an export off. When it is missing, the default -1
    // leaves the general setting in force, and a 1 doesn't switch on what the general setting has
    // off.
    if (static_cast<int>(GetProfileInt(kSection, entry, -1)) == 0) ExportTrades = 0;
    entry.Format("%sExportLastTradeRec", static_cast<const char*>(Symbol));
    if (static_cast<int>(GetProfileInt(kSection, entry, -1)) == 0) ExportLastTradeRec = 0;
}

CString CInvestment::GetPriceFormatText()
{
    if (Kind == 1) return "%0.2f";
    if (PriceFormatText.IsEmpty()) UpdatePriceFormat();
    return PriceFormatText;
}

CString CInvestment::FormatPrice(float price, int flag) const
{
    (void)flag;
    CString text;
    FormatPriceFraction(price, FractionMode, PriceDecimals, text);
    return text;
}

CString CInvestment::FormatPriceChange(float change) const
{
    CString text = FormatPrice(change, 0);
    // A minus sign already comes with the formatted number, so only a rise needs a sign added; no
    // change shows none.
    return change > 0 ? "+" + text : text;
}

CString CInvestment::GetQuoteTimeText(int asTime, int withFraction) const
{
    // A time of zero means that no quote has been taken yet.
    if (QuoteTime.GetTime().GetTime() == 0) return "Unknown";
    const char* format = asTime ? (withFraction ? "%I:%M:%S.f %p" : "%I:%M:%S %p") : "%b %d, %Y";
    return QuoteTime.GetTime().Format(format);
}

// ---- derived values ----------------------------------------------------------------------------

float CInvestment::GetPercentChange()
{
    // Zero serves as "not worked out yet", so whoever changes the price must set PercentChange to
    // 0 first, as CopyQuote does. The calculation also rewrites PriorClose. The result is a
    // fraction: LastPrice 102 with NetChange 2 gives a prior close of 100 and 0.02. A prior close
    // of 0 gives 0 instead of a division by zero.
    if (PercentChange != 0) return PercentChange;
    PriorClose = LastPrice - NetChange;
    PercentChange = PriorClose == 0 ? 0.0f : NetChange / PriorClose;
    return PercentChange;
}

double CInvestment::GetEstVolumeRatio() const
{
    // Without both volumes the ratio is the neutral 1.0. An estimate of 3,000,000 against an
    // average of 2,000,000 gives 1.5.
    if (EstVolume < 1 || AvgVolume < 1) return 1.0;
    return RoundToDecimals(static_cast<double>(static_cast<float>(EstVolume) / static_cast<float>(AvgVolume)),
                           4);
}

int CInvestment::UpdateEstimatedVolume()
{
    if (!TradingDay.IsCurrent(QuoteTime.GetTime())) UpdateSupportResistance();
    const LONGLONG minutes = (QuoteTime.GetTime().GetTime() - TradingDay.m_Open.GetTime()) / 60;
    // The first 15 minutes are too short to project from, and the limit also keeps the divisor
    // below from being zero or negative. Until then the average volume stands in, and with no
    // volume at all the old estimate is kept.
    if (minutes >= 15 && Volume != 0) {
        const LONGLONG length = TradingDay.m_MinutesOpen;
        // During the session the volume is scaled to the full day: 1,000,000 after 60 of 390
        // minutes gives 6,500,000. Once the session's length has passed, the actual volume is the
        // answer.
        if (minutes <= length) {
            // A projection beyond the int range (indexes, heavy low-priced issues) is capped.
            const double estimate = std::trunc(static_cast<double>(length) / static_cast<double>(minutes) *
                                               static_cast<double>(Volume));
            EstVolume = estimate >= static_cast<double>(INT_MAX)   ? INT_MAX
                        : estimate <= static_cast<double>(INT_MIN) ? INT_MIN
                                                                   : static_cast<int>(estimate);
        } else {
            EstVolume = Volume;
        }
    } else if (Volume != 0) {
        EstVolume = AvgVolume;
    }
    return EstVolume;
}

BOOL CInvestment::UpdateSupportResistance()
{
    if (LastQuote.QuoteTime.Get().GetTime().GetTime() == 0) return FALSE;
    // The new levels are worked out in a copy, so each one can be compared with the old and only
    // those that moved are flagged.
    TSupportResistance next(Levels);
    if (!next.Compute(LastQuote)) return FALSE;
    for (int i = 0; i < 3; ++i) {
        if (next.Below[i] != Levels.Below[i]) {
            Levels.Below[i] = next.Below[i];
            // The flags of the lower levels run the other way: Below[2] uses kChBelow3 itself and
            // Below[0] the entry two further on. The upper ones run upwards from kChAbove1.
            Changed[kChBelow3 + 2 - i] = 1;
        }
        if (next.Above[i] != Levels.Above[i]) {
            Levels.Above[i] = next.Above[i];
            Changed[kChAbove1 + i] = 1;
        }
    }
    // The result says whether a first lower level exists, not whether anything changed.
    return Levels.Below[0] != 0;
}

// ---- quotes ------------------------------------------------------------------------------------

void CInvestment::SetChanged(float& member, float value, int flag)
{
    // The flag is raised only on a real difference and is never lowered here. A negative flag
    // stores the value without marking it, which is how CopyQuote works quietly. The two overloads
    // below follow the same rule.
    if (member != value) {
        member = value;
        if (flag >= 0) Changed[flag] = 1;
    }
}

void CInvestment::SetChanged(int& member, int value, int flag)
{
    if (member != value) {
        member = value;
        if (flag >= 0) Changed[flag] = 1;
    }
}

void CInvestment::SetChanged(double& member, double value, int flag)
{
    if (member != value) {
        member = value;
        if (flag >= 0) Changed[flag] = 1;
    }
}

void CInvestment::SetLastChange(float quoteLast)
{
    // Both prices are rounded to 4 decimals first, so float noise doesn't count as a move.
    // PrevLastPrice must already hold the price before this quote.
    if (RoundToDecimals(quoteLast, 4) != RoundToDecimals(PrevLastPrice, 4)) {
        // The change is cut, not rounded, to three decimals: from 10.25 to 10.3756 it is 0.125.
        const double change = std::trunc((static_cast<double>(quoteLast) - PrevLastPrice) * 1000.0) / 1000.0;
        SetChanged(LastChange, static_cast<float>(change), kChLastChange);
    } else if (LastChange == 0 && NetChange != 0) {
        SetChanged(LastChange, NetChange, kChLastChange);
    }
}

CInvestment* CInvestment::UpdateFromQuote(const TFinancialQuote* quote)
{
    if (!quote || quote->Symbol != Symbol) return this;
    CSingleLock lock(&Lock, TRUE);
    const TFinancialQuote& q = *quote;
    const CTimeEx quoteTime = q.QuoteTime.Get();
    if (IsFundamentalsOnly(q)) {
        QuoteStatusB = 1;
        const int avg = AverageVolumeOf(q);
        // An average of 0 means that the quote has none, so the known value is kept.
        if (avg > 0) SetChanged(AvgVolume, avg, kChAvgVolume);
        SetChanged(QuoteCountB, q.QuoteCountB, kChQuoteCountB);
        SetChanged(Week52Low, q.Week52Low, kChWeek52Low);
        SetChanged(Week52High, q.Week52High, kChWeek52High);
        SetChanged(Dividend, q.Dividend, kChDividend);
        SetChanged(Earnings, q.Earnings, kChEarnings);
        SetChanged(EstEarnings, q.EstEarnings, kChEstEarnings);
        SetChanged(PERatio, q.PERatio, kChPERatio);
        SetChanged(Beta, q.Beta, kChBeta);
        return this;
    }
    // A repeat of the quote already held is dropped while the trading day's close lies after the
    // quote's time. From the close on, even an identical quote is copied.
    if (q.NetChange == 0 && quoteTime == QuoteTime && q.Last == LastPrice &&
        TradingDay.m_Close > quoteTime.GetTime())
        return this;
    CopyQuote(q, true);
    return this;
}

BOOL CInvestment::TakeDataFileClose(float close, CTime barTime)
{
    CSingleLock lock(&Lock, TRUE);
    // A close from the data file only fills a gap: it never replaces a price already held, and
    // NaN, infinite, zero and negative values are refused.
    if (LastPrice != 0 || !std::isfinite(close) || close <= 0) return FALSE;
    PrevLastPrice = 0;
    SetChanged(LastPrice, close, kChLastPrice);
    PriorClose = close;
    NetChange = 0;
    PercentChange = 0;
    QuoteTime = CTimeEx(barTime);
    Changed[kChQuoteTime] = 1;
    PricedFromDataFile = 1;
    return TRUE;
}

void CInvestment::CopyQuote(const TFinancialQuote& q, bool flags)
{
    // Without flags each field gets -1, which makes SetChanged store silently. The caller must
    // hold Lock and have checked the symbol.
    auto flag = [flags](int f) { return flags ? f : -1; };
    const CTimeEx quoteTime = q.QuoteTime.Get();
    QuoteStatusA = q.QuoteStatusA;
    QuoteStatusC = q.QuoteStatusC;
    QuoteSource = q.QuoteSource;
    // Combined, not assigned, so the mark left by an earlier fundamentals quote survives a price
    // quote that lacks it.
    QuoteStatusB |= q.QuoteStatusB;
    PricedFromDataFile = 0;
    if (quoteTime != QuoteTime) {
        QuoteTime = quoteTime;
        if (flags) Changed[kChQuoteTime] = 1;
    }
    // Has to come before LastPrice is overwritten, because SetLastChange measures the move from
    // it.
    PrevLastPrice = LastPrice;
    SetChanged(LastPrice, q.Last, flag(kChLastPrice));
    if (q.QuoteSource == 1) {
        SetChanged(TradeVolume, q.TradeVolume, flag(kChTradeVolume));
        SetChanged(AskPrice, q.Ask, flag(kChAskPrice));
        SetChanged(AskSize, q.AskSize, flag(kChAskSize));
        if (TickDirection != static_cast<signed char>(q.TickDirection)) {
            TickDirection = static_cast<signed char>(q.TickDirection);
            if (flags) Changed[kChTickDirection] = 1;
        }
        SetChanged(BidPrice, q.Bid, flag(kChBidPrice));
        SetChanged(BidSize, q.BidSize, flag(kChBidSize));
        QuoteCountA = q.NumTrades;
        SetChanged(MarketCap, q.MarketCap, flag(kChMarketCap));
        SetChanged(Yield, q.Yield, flag(kChYield));
        if (flags) {
            FractionMode = q.PriceFormat.FractionMode;
            PriceDecimals = q.PriceFormat.Decimals;
        }
    } else {
        int trade = 0;
        if (QuoteSource == 2 && Volume > 0) {
            // This source gives no size for the single trade, so it is taken from the growth of
            // the day's volume: 1,000,000 to 1,000,500 gives 500. A volume that fell, as on a new
            // day, gives 0. Volume must still hold the old figure here, so it is updated further
            // down.
            trade = q.Volume - Volume;
            if (trade < 0 || trade > q.Volume) trade = 0;
        }
        SetChanged(TradeVolume, trade, flag(kChTradeVolume));
        // Quotes from other sources set no ask or bid here, so the old ones are cleared rather
        // than shown beside a newer price.
        SetChanged(AskPrice, 0.0f, flag(kChAskPrice));
        SetChanged(AskSize, 0, flag(kChAskSize));
        SetChanged(BidPrice, 0.0f, flag(kChBidPrice));
        SetChanged(BidSize, 0, flag(kChBidSize));
        QuoteCountA = 0;
    }
    SetChanged(Volume, q.Volume, flag(kChVolume));
    if (q.QuoteSource == 1) {
        // Estimated from the day's volume just received.
        const int before = EstVolume;
        // Reads the QuoteTime and Volume stored above. It writes EstVolume directly, so the change
        // is found by comparing with the value saved before.
        UpdateEstimatedVolume();
        if (flags && EstVolume != before) Changed[kChEstVolume] = 1;
    }
    SetChanged(NetChange, q.NetChange, flag(kChNetChange));
    SetChanged(Open, q.Open, flag(kChOpen));
    SetChanged(Low, q.Low, flag(kChLow));
    SetChanged(High, q.High, flag(kChHigh));
    SetChanged(MarketCap, q.MarketCap, flag(kChMarketCap));
    SetChanged(Yield, q.Yield, flag(kChYield));
    const bool fundamentals = flags ? q.FundamentalsFlag != 0 : q.FundamentalsFlag == 1;
    if (fundamentals) {
        const int avg = AverageVolumeOf(q);
        if (flags) {
            if (avg > 0) SetChanged(AvgVolume, avg, kChAvgVolume);
        } else {
            AvgVolume = avg;
        }
        SetChanged(Week52Low, q.Week52Low, flag(kChWeek52Low));
        SetChanged(Week52High, q.Week52High, flag(kChWeek52High));
        SetChanged(Dividend, q.Dividend, flag(kChDividend));
        SetChanged(Earnings, q.Earnings, flag(kChEarnings));
        SetChanged(EstEarnings, q.EstEarnings, flag(kChEstEarnings));
        SetChanged(PERatio, q.PERatio, flag(kChPERatio));
        SetChanged(Beta, q.Beta, flag(kChBeta));
    }
    if (flags) {
        // The flag goes up only for the first prior close; after that GetPercentChange below
        // rewrites the value with each quote.
        if (PriorClose == 0) SetChanged(PriorClose, q.Last - q.NetChange, kChPriorClose);
    } else {
        PriorClose = q.Last - q.NetChange;
        // On a first quote there is no earlier price, so the move is measured from the prior
        // close: Last 50 with NetChange 2 gives 48 and a last change of 2.
        if (PrevLastPrice == 0) PrevLastPrice = PriorClose;
    }
    // The zero makes GetPercentChange work the value out again instead of returning the one from
    // the previous quote.
    PercentChange = 0;
    GetPercentChange();
    // Called in both modes, and it raises the flag of LastChange itself when that value moves.
    SetLastChange(q.Last);
}

// Takes a quote without the repeat check of UpdateFromQuote and has CopyQuote store it quietly. A
// null quote or one for another symbol is ignored.
void CInvestment::ApplyQuote(const TFinancialQuote* quote)
{
    if (!quote || quote->Symbol != Symbol) return;
    CSingleLock lock(&Lock, TRUE);
    const TFinancialQuote& q = *quote;
    if (IsFundamentalsOnly(q)) {
        QuoteStatusB = 1;
        Week52High = q.Week52High;
        Week52Low = q.Week52Low;
        Dividend = q.Dividend;
        Earnings = q.Earnings;
        EstEarnings = q.EstEarnings;
        PERatio = q.PERatio;
        Beta = q.Beta;
        return;
    }
    QuoteTime = CTimeEx(); // always taken from the quote
    CopyQuote(q, false);
}
