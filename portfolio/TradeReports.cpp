// The investment's trade-system results: taking over a run's results, keeping the open trade
// current with the quotes, the recommendation, and the two report files beside the data file.
#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/base/EnumNames.h"
#include "foundation/market/SymbolMarkets.h"
#include "foundation/market/SymbolRules.h"
#include "foundation/time/MarketTimeFrame.h"
#include "platform/core/Clock.h"
#include "platform/core/File.h"
#include "portfolio/PortfolioInvestment.h"

namespace {

// The sixteen columns must keep the order of the cells array in WriteTradesReport.
constexpr const char* kTradesHeader =
    "Entry Date,Entry Point,Exit Date,Exit Point,Bars Held,Trans Type,Shares,Entry Price,Exit Price,"
    "Tot Commission,Avg Share Price,Profit,% Profit,Annualize Profit,Trans Total,Running Equity\r\n";
// The ten columns must keep the order of the arguments in WriteRecommendationReport.
constexpr const char* kRecommendationHeader =
    "Current Date/Time,Current Position,Data File Changed,Confidence Level,Last Trans Type,Entry Date,"
    "Entry Price,Exit Date,Exit Price,Stop Loss\r\n";
constexpr int kReportedTrades = 5;
// Used for both the confidence text and sort column 62, so that the list sorts by the figure that
// is shown.
constexpr int kConfidenceOffset = 3;

CString Fixed(const char* format, double value)
{
    CString text;
    text.Format(format, value);
    return text;
}

CString Whole(int value)
{
    CString text;
    text.Format("%i", value);
    return text;
}

void WriteText(CFile& file, const CString& text)
{
    file.Write(text.GetString(), static_cast<UINT>(text.GetLength()));
}

// A closed intraday trade steps through the whole day for futures and currency pairs; an open
// one counts through the session up to now.
int IntradayBarsHeld(const TTrade& trade, const CString& symbol, CTimeSpan interval)
{
    const CTime until = trade.IsOpen() ? CTime(QxNow()) : trade.ExitDate;
    // Without usable dates the bar numbers decide: entry bar 120 and exit bar 135 give 15.
    if (trade.EntryDate.GetTime() <= 0 || until.GetTime() <= 0) return trade.ExitBar - trade.EntryBar;
    if (trade.IsOpen()) return CountBarsBetween(trade.EntryDate, until, interval, -1);
    return CountBarsBetween(trade.EntryDate, until, symbol.GetString(), interval, -1);
}

} // namespace

// ---- the routines on the results -------------------------------------------------------------

__time64_t CZEVAPortfolioInvestment::GetUnpricedTransactionTime()
{
    // Zero stands for "no transaction" as well as "already priced". RefreshOpenTrade compares the
    // quote time with this result, so zero holds no quote back.
    TTransaction last;
    if (!TradeSysResults.GetLastTransaction(&last)) return 0;
    return last.Price > 0 ? 0 : last.Date.GetTime();
}

float CZEVAPortfolioInvestment::GetStopPriceAt(float price, int mode)
{
    TTradeSysResults& r = TradeSysResults;
    // The profit and loss object is handed to the group before the band price is asked for;
    // GetStopPrice keeps the same order.
    r.Transactions.SetProfitAndLoss(&r.ProfitAndLoss, FALSE);
    return r.Transactions.GetBandPrice(&r.ProfitAndLoss, price, mode);
}

float CZEVAPortfolioInvestment::GetStopPrice(int force)
{
    TTradeSysResults& r = TradeSysResults;
    TTransactionsGroup& g = r.Transactions;
    g.SetProfitAndLoss(&r.ProfitAndLoss, FALSE);
    CSingleLock lock(&g.m_Lock, TRUE);
    TTrade trade;
    if (!g.GetLastTrade(&trade)) return 0;
    // A closed trade has no stop unless the caller passes force 1. Zero means "no stop" on every
    // early return here, so callers test for a value above zero.
    if (!trade.IsOpen() && force != 1) return 0;
    TProfitAndLoss* pnl = &r.ProfitAndLoss;
    if (!g.StopRange.IsInRange(pnl->RangedValue)) return 0;
    TTransaction last;
    if (!g.GetLastTransaction(&last, pnl)) return 0;
    // A transaction dated after the entry moves the base of the stop: with an entry at 50 and a
    // later transaction at 54, the band is taken around 54.
    const float p = last.Date > trade.EntryDate ? last.Price : trade.EntryPrice;
    pnl->SetLastTradePrice(p);
    return g.GetBandPrice(pnl, p, trade.Short ? 2 : 0);
}

void CZEVAPortfolioInvestment::SetLastTrade(const TTrade& trade)
{
    TTransactionsGroup& g = TradeSysResults.Transactions;
    CSingleLock lock(&g.m_Lock, TRUE);
    // The trade list is built only when needed, so there may be transactions but no trades yet.
    // Without this step there would be no slot to write to.
    if (g.TradeCount <= 0 && g.TransactionCount > 0) g.BuildTrades(CTime(), CTime());
    if (g.TradeCount <= 0 || !g.Trades) return;
    g.LastTrade = trade;
    // The last trade is held twice, in LastTrade and at the end of the array, and both must stay
    // equal.
    g.Trades[g.TradeCount - 1] = trade;
}

BOOL CZEVAPortfolioInvestment::IsLastTradeOpen()
{
    TTrade trade;
    if (!TradeSysResults.Transactions.GetLastTrade(&trade)) return FALSE;
    // Goes by the exit price and not by the exit date, so a trade whose exit is not priced yet
    // still counts as open.
    return trade.ExitPrice > 0 ? FALSE : TRUE;
}

// ---- taking over and copying ------------------------------------------------------------------

void CZEVAPortfolioInvestment::SetTradeSysResults(CCOMContainer* container, const TTradeSysResults& results)
{
    {
        // This scope ends before the reports are written. The writers take their file lock first
        // and ResultsLock second; holding ResultsLock across them would reverse that order and
        // could deadlock with another thread.
        CSingleLock lock(&ResultsLock, TRUE);
        if (container) TradeSystemObjects.AssignFrom(*container);
        TradeSysResults = results;
        // The assignment above replaces the results as a whole, so the link to the parameters, the
        // names and the trading day have to be set after it.
        LinkResultsToParams();
        // RefreshOpenTrade ignores results whose name differs from the symbol, so without this
        // line quotes would no longer reach the open trade.
        TradeSysResults.Name = Symbol;
        TradeSysResults.Transactions.Name = Symbol;
        TradeSysResults.Transactions.TradingDay.Refresh(GetMarketFromSymbol(Symbol));
    }
    if (TradeSysResults.ResultsIndex >= 0) StartLinkTradeSystem();
    // The data file's status matters only to the reports, so with both switched off the file is
    // not looked at.
    if (ExportTrades == 0 && ExportLastTradeRec == 0) return;

    if (!DataFileStatus.IsValid()) {
        // The first reading is only a baseline and does not count as a change.
        DataFileStatus.ReadFromFile(DataLocation);
    } else {
        CFileStatusExt current;
        current.ReadFromFile(DataLocation);
        if (!current.IsValid()) {
            // A file that cannot be read counts as changed, but the old status is kept, so the
            // same file coming back is not a further change.
            DataFileChanged = 1;
        } else if (!(current == DataFileStatus)) {
            DataFileStatus = current;
            DataFileChanged = 1;
        }
    }
    WriteTradesReport();
    WriteRecommendationReport();
    // Cleared only after both writers have run, since each of them prints the flag.
    DataFileChanged = 0;
}

void CZEVAPortfolioInvestment::CopyTradeSysResults(TTradeSysResults* out)
{
    // Without a prediction file the caller's object is left untouched, so it must not be taken as
    // filled.
    if (!out || PredictionFile.IsEmpty()) return;
    CSingleLock lock(&ResultsLock, TRUE);
    // The results are brought up to date only when the present lies past the end of RangeA; before
    // that they are copied as they stand.
    if (CTime(QxNow()) > TradeSysResults.RangeA.m_Max) {
        RefreshOpenTrade(&TradeSysResults);
        TradeSysResults.SetRefreshTimes();
    }
    *out = TradeSysResults;
    out->RangeA = TradeSysResults.RangeA;
    out->RangeB = TradeSysResults.RangeB;
    LinkResultsToParams();
    out->ProfitAndLoss.AttachParams(&TradeSysParams);
}

// ---- the open trade ----------------------------------------------------------------------------

void CZEVAPortfolioInvestment::RefreshOpenTrade(TTradeSysResults* results)
{
    if (!results) return;
    // The callers in CopyTradeSysResults and WriteTradesReport already hold this lock, so it has
    // to be one that the same thread may take again.
    CSingleLock lock(&ResultsLock, TRUE);
    // The quotes belong to this symbol and data file; results of another symbol or file must not
    // be priced with them.
    if (results->Name != Symbol || results->Description != DataLocation) return;
    if (results->Transactions.GetTransactionCount() <= 0) return;
    // With no signal waiting for a price there is nothing to fill, and only the stop of an open
    // trade is checked.
    if (!results->HasPendingSignal()) {
        if (IsLastTradeOpen()) ApplyStopLoss(results);
        return;
    }
    // A quote older than the waiting transaction cannot be its price.
    if (QuoteTime.GetTime().GetTime() < GetUnpricedTransactionTime()) return;

    TTransaction t;
    if (!results->GetLastTransaction(&t)) return;
    float fill = 0;
    // Trade point 13 is a fill at the stop, the same number ApplyStopLoss writes. When no stop can
    // be worked out the last price stands in.
    if (t.TradePoint == 13) {
        const float stop = GetStopPrice(0);
        fill = stop > 0 ? stop : LastPrice;
    } else {
        fill = PriceAtTradePoint(t.TradePoint, Open, High, Low, LastPrice);
    }
    // Written as a negation so that a NaN price is refused along with zero and negative ones.
    if (!(fill > 0)) return;

    TTrade trade;
    if (!results->Transactions.GetLastTrade(&trade)) return;
    // The entry price tells which side is waiting: once the trade has one, the fill closes it,
    // otherwise the fill opens it.
    if (trade.EntryPrice > 0) {
        trade.ExitPrice = fill;
        trade.ExitDate = t.Date;
        trade.ExitPoint = t.TradePoint;
        if (trade.ExitCommission == 0) trade.ExitCommission = trade.EntryCommission;
    } else {
        trade.EntryPrice = fill;
        trade.EntryDate = t.Date;
        trade.EntryPoint = t.TradePoint;
        if (trade.EntryCommission == 0) trade.EntryCommission = t.Commission;
    }
    if (trade.Shares == -1) trade.Shares = 1;
    t.Price = fill;
    // The transaction carries a positive share count for short trades too; the direction lies in
    // its action.
    t.Shares = std::fabs(trade.Shares);
    t.Commission = trade.EntryCommission;
    results->SetLastTransaction(t);
    // The order matters: the priced transaction goes back first, the trades are rebuilt from the
    // transactions, and only then is the edited trade put over the rebuilt one. Set earlier, it
    // would be lost in the rebuild.
    results->Transactions.BuildTrades(CTime(), CTime());
    SetLastTrade(trade);
}

void CZEVAPortfolioInvestment::ApplyStopLoss(TTradeSysResults* results)
{
    if (!results) return;
    float shares = 0;
    int shown = kActionNone;
    results->GetPositionText(nullptr, nullptr, &shares, nullptr, nullptr, &shown);
    // Nothing to stop when no shares are held or the position already shows an exit.
    if (shares == 0 || shown == kActionSellLong || shown == kActionCoverShort) return;
    TTrade trade;
    if (!results->Transactions.GetLastTrade(&trade)) return;
    const float stop = GetStopPrice(0);
    if (!(stop > 0)) return;

    const bool isShort = shares < 0 || shown == kActionShortSell;
    // A stop is tested against the worst price of the day, the high for a short position and the
    // low for a long one. The last price and then a quote later than the entry stand in when that
    // price is missing.
    float test = isShort ? High : Low;
    if (!(test > 0)) test = LastPrice;
    if (!(test > 0) && LastQuote.QuoteTime.Get().GetTime() > trade.EntryDate) test = LastQuote.Last;
    if (!(test > 0)) return;

    TTransaction t;
    // A long position with its stop at 47.50 and a low of 47.20 is sold; a low of 47.80 leaves it
    // open. A short position is the mirror image, and touching the stop is enough in both.
    if (!isShort && stop >= test) {
        t.Action = kActionSellLong;
        t.Shares = shares;
    } else if (isShort && test >= stop) {
        t.Action = kActionCoverShort;
        t.Shares = std::fabs(shares);
    } else {
        return;
    }
    t.TradePoint = 13;
    t.Reference = 1;
    // The exit is booked at the stop itself, not at the low or high that set it off.
    t.Price = stop;
    // The investment's own quote time is preferred; the last quote's time is used when that is
    // unset.
    t.Date = QuoteTime.GetTime().GetTime() != 0 ? QuoteTime.GetTime() : LastQuote.QuoteTime.Get().GetTime();
    if (results->Transactions.AddTransaction(t) < 0) return;
    results->Transactions.BuildTrades(CTime(), CTime());
    results->SetLastTransaction(t);
}

// ---- the recommendation ------------------------------------------------------------------------

void CZEVAPortfolioInvestment::FormatTradeProfit(float entry, float exit, BOOL isShort, BOOL open, CString* out) const
{
    if (!out) return;
    out->Empty();
    if (!(entry > 0)) return;
    (void)open;
    // An exit of zero means the trade is valued at the last price. A short entered at 50 and left
    // at 45 gives -0.1, turned to 0.1 below and shown as " [10.00% Profit]".
    double r = ((exit == 0 ? LastPrice : exit) - entry) / static_cast<double>(entry);
    if (r == 0) {
        *out = " [0.00%]";
        return;
    }
    if (isShort) r = -r;
    out->Format(" [%0.2f%% %s]", std::fabs(r) * 100, r < 0 ? "Loss" : "Profit");
}

BOOL CZEVAPortfolioInvestment::BuildRecommendation(TTradeRecommendation* rec)
{
    if (!rec || !rec->Results) return FALSE;
    TTradeSysResults& r = *rec->Results;
    TTransaction last;
    TTrade trade;
    if (!r.GetLastTransaction(&last) || !r.Transactions.GetLastTrade(&trade)) return FALSE;
    if (trade.EntryPoint == -1) {
        // The entry point may still be -1, which names no trade point, so the system's own short
        // or buy point is filled in before the text is made.
        trade.EntryPoint = trade.Short ? TradeSysParams.ShortPoint : TradeSysParams.BuyPoint;
        SetLastTrade(trade);
    }
    const BOOL intraday = r.IsIntraday();
    COLORREF fore = 0, back = 0xFFFFFF;
    int shown = kActionNone;
    r.GetPositionText(&rec->PositionText, nullptr, &rec->PositionValue, &fore, &back, &shown);
    rec->TextColor = static_cast<int>(fore);
    rec->BackColor = static_cast<int>(back);
    rec->LastTransType = shown;
    // The position may read as hold or less although the last transaction is an entry. Its action
    // is then reported, so that the switch below describes the entry from that transaction.
    if ((last.Action == kActionBuyLong || last.Action == kActionShortSell) && rec->LastTransType <= kActionHold)
        rec->LastTransType = last.Action;
    // Remaining bars can run below zero once the forecast has expired; the text stops at 0%.
    rec->ConfidenceText.Format("%i%%", std::max(0, r.GetRemainingBars(kConfidenceOffset)));

    auto dateText = [intraday](CTime date, int point) {
        CString text = date.Format("%x") + " @ ";
        // Intraday dates show the time, while end-of-day dates show the name of the trade point.
        // The # in the format drops the leading zero of the hour.
        text += intraday ? date.Format("%#I:%M %p") : GetTradePointName(point);
        return text;
    };
    const CTime now(QxNow());
    auto priceOrPending = [&](const TTransaction& t) {
        if (t.Price > 0) return FormatPrice(t.Price, 0);
        // A transaction without a price is either still to come or has simply not been priced, and
        // the text tells the two apart.
        return CString(t.Date > now ? "Future Trade" : "NA");
    };
    bool open = false;
    bool withStop = true;
    float exitPrice = 0;
    // An entry or exit is described from the last transaction, which may still be unpriced; the
    // remaining actions are described from the last trade.
    switch (rec->LastTransType) {
    case kActionBuyLong:
    case kActionShortSell:
        rec->EntryDateText = dateText(last.Date, last.TradePoint);
        rec->EntryPriceText = priceOrPending(last);
        rec->StopLoss = GetStopPriceAt(last.Price, rec->LastTransType);
        rec->ExitDateText = "-";
        rec->ExitPriceText = "-";
        open = true;
        break;
    case kActionSellLong:
    case kActionCoverShort:
        rec->EntryPriceText = FormatPrice(trade.EntryPrice, 0);
        rec->EntryDateText = dateText(trade.EntryDate, trade.EntryPoint);
        rec->ExitDateText = dateText(last.Date, last.TradePoint);
        rec->ExitPriceText = priceOrPending(last);
        // An unpriced exit stays zero, which makes FormatTradeProfit value the trade at the last
        // price.
        exitPrice = last.Price > 0 ? last.Price : 0;
        rec->StopLoss = GetStopPriceAt(last.Price > 0 ? last.Price : trade.EntryPrice, trade.Short ? 2 : 0);
        break;
    default:
        rec->EntryDateText = dateText(trade.EntryDate, trade.EntryPoint);
        rec->EntryPriceText = FormatPrice(trade.EntryPrice, 0);
        if (!trade.IsOpen()) {
            rec->ExitDateText = dateText(trade.ExitDate, trade.ExitPoint);
            rec->ExitPriceText = trade.ExitPrice > 0 ? FormatPrice(trade.ExitPrice, 0) : CString("NA");
            exitPrice = trade.ExitPrice > 0 ? trade.ExitPrice : 0;
            rec->StopLossText = "Not in Trade";
            // Keeps the line after the switch from replacing "Not in Trade" with a price or a
            // dash.
            withStop = false;
        } else {
            rec->ExitDateText = "Still Open";
            rec->ExitPriceText = "Still Open";
            rec->StopLoss = GetStopPriceAt(trade.EntryPrice, trade.Short ? 2 : 0);
            open = true;
        }
        break;
    }
    if (withStop) rec->StopLossText = rec->StopLoss > 0 ? FormatPrice(rec->StopLoss, 0) : CString("-");
    if (trade.EntryPrice > 0) {
        const int type = rec->LastTransType;
        // When holding, the last action does not give the direction, so the trade itself does.
        const BOOL isShort = type == kActionShortSell || type == kActionCoverShort ||
                                     (type == kActionHold && trade.Short)
                                 ? TRUE
                                 : FALSE;
        FormatTradeProfit(trade.EntryPrice, open && (type == kActionBuyLong || type == kActionShortSell) ? 0 : exitPrice,
                          isShort, open ? TRUE : FALSE, &rec->ProfitText);
    }
    return TRUE;
}

// ---- the report files --------------------------------------------------------------------------

CString CZEVAPortfolioInvestment::GetReportPath(BOOL recommendation) const
{
    // An empty path makes EnsureReportFile switch the report off.
    if (DataLocation.IsEmpty()) return CString();
    CString folder = DataLocation;
    // Paths may use either slash, so the later of the two counts. Without one the report gets a
    // bare file name.
    const int slash = std::max(folder.ReverseFind('/'), folder.ReverseFind('\\'));
    folder = slash >= 0 ? folder.Left(slash + 1) : CString();
    CString interval = "EOD";
    if (BarMinutes > 0) interval.Format("%i Min", BarMinutes);
    CString path;
    // A data file data/quotes.txt, a symbol file name XYZ and five-minute bars give "data/XYZ (5
    // Min) Trades.csv"; with no bar minutes the brackets hold EOD.
    path.Format(recommendation ? "%s%s (%s) Last Trade Recomendation.csv" : "%s%s (%s) Trades.csv",
                folder.GetString(), MakeSymbolFileName(Symbol).GetString(), interval.GetString());
    return path;
}

namespace {

// Opens the report when it is not open yet; a failure switches the report off.
BOOL EnsureReportFile(CFile*& file, int& enabled, const CString& path, int append)
{
    // The file stays open from one set of results to the next, so the path is used only for the
    // first opening.
    if (file) return TRUE;
    if (path.IsEmpty()) {
        enabled = 0;
        return FALSE;
    }
    file = new CFile;
    // Existing content is kept on opening so that append mode can continue it; other programs may
    // read the file meanwhile but not write to it.
    if (!file->Open(path, CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite | CFile::shareDenyWrite)) {
        delete file;
        file = nullptr;
        // The caller's export setting is passed by reference, so a file that cannot be opened is
        // not tried again until the setting is switched back on.
        enabled = 0;
        return FALSE;
    }
    if (append == 1) file->SeekToEnd();
    return TRUE;
}

void PrepareForWrite(CFile& file, int append, const char* header)
{
    // Outside append mode each write starts from an empty file, so only the latest report remains.
    if (append != 1) {
        file.SetLength(0);
        file.SeekToBegin();
    }
    // The header depends on the length alone, which covers a new file and one just emptied, and
    // keeps it from repeating in append mode.
    if (file.GetLength() == 0) WriteText(file, header);
}

CString Now(const char* format)
{
    return CTime(QxNow()).Format(format);
}

} // namespace

void CZEVAPortfolioInvestment::WriteTradesReport()
{
    // The file lock comes before ResultsLock, as in WriteRecommendationReport. The export setting
    // is read under it because opening the file may clear it.
    CSingleLock lock(&TradesFileLock, TRUE);
    if (ExportTrades == 0) return;
    if (!EnsureReportFile(TradesFile, ExportTrades, GetReportPath(FALSE), AppendExportFile)) return;

    CSingleLock results(&ResultsLock, TRUE);
    TTradeSysResults& r = TradeSysResults;
    // Prices a waiting signal or applies the stop first, so that the rows show the trades as of
    // the latest quote.
    RefreshOpenTrade(&r);
    TTransactionsGroup& g = r.Transactions;
    if (g.GetTransactionCount() > 0 && g.GetTradeCount() == 0) g.BuildTrades(CTime(), CTime());

    try {
        PrepareForWrite(*TradesFile, AppendExportFile, kTradesHeader);
        CString out;
        out.Format("___________________________________ %s  %s %s___________________________________\r\n",
                   Now("%x").GetString(), Now("%I:%M:%S %p").GetString(),
                   DataFileChanged == 1 ? " on Data File Change" : "");
        Intraday = r.IsIntraday();
        const float price = LastPrice;
        const int count = g.GetTradeCount();
        // Only the last five trades are listed: 12 trades give rows 7 to 11, and 3 trades give
        // rows 0 to 2.
        for (int i = std::max(0, count - kReportedTrades); i < count; ++i) {
            const TTrade* p = g.GetTrade(i);
            if (!p) continue;
            const TTrade& t = *p;
            const bool open = t.IsOpen() == TRUE;
            // Without a positive share count the shares and profit cells become dashes, and an
            // open trade reads "Future Trade" instead of "Still Open".
            const bool held = t.Shares > 0;
            auto date = [this](CTime d) { return Intraday ? d.Format("%x") + " " + d.Format("%I:%M %p") : d.Format("%x"); };
            const int bars = Intraday ? IntradayBarsHeld(t, Symbol, r.BarInterval)
                                      : t.GetBarsHeld(open ? CTime(QxNow()) : t.ExitDate);
            CString exitPrice = "-";
            if (t.ExitPrice > 0) {
                if (!open) exitPrice = FormatPrice(t.ExitPrice, 0);
                else if (price > 0) exitPrice = FormatPrice(price, 0);
            }
            // Calls one of the trade's profit methods with the last price for an open trade and -1
            // for a closed one. The percentages come as fractions, so a scale of 100 turns 0.125
            // into "12.50%".
            auto figure = [&](float (TTrade::*fn)(float) const, double scale, const char* format) {
                if (!held) return CString("-");
                if (open && !(price > 0)) return CString("-");
                return Fixed(format, (t.*fn)(open ? price : -1.0f) * scale);
            };
            // Commission adds to the cost of a purchase and takes from the proceeds of a short
            // sale. For 100 shares at 50 with a commission of 10, the average is 50.10 long and
            // 49.90 short.
            const float signedCommission = t.Short ? -t.EntryCommission : t.EntryCommission;
            CString average = "-";
            // Zero shares would divide by zero, so they print 0.0000.
            if (t.EntryPrice > 0)
                average = Fixed("%0.4f", t.Shares == 0 ? 0.0
                                                        : (t.EntryPrice * t.Shares + signedCommission) / t.Shares);
            CString equity = "-";
            if (held) {
                // Without a recorded exit equity the present value is worked out: 10000 at entry,
                // less 100 shares at 50 and 10 commission, plus 100 shares at 52, gives 10190.
                if (t.ExitEquity != 0) equity = Fixed("%0.2f", t.ExitEquity);
                else if (price > 0)
                    equity = Fixed("%0.2f", t.EntryEquity - t.EntryPrice * t.Shares - t.EntryCommission + t.Shares * price);
            }
            const CString cells[16] = {
                date(t.EntryDate),
                "@ " + GetTradePointName(t.EntryPoint),
                !open ? date(t.ExitDate) : CString(held ? "Still Open" : "Future Trade"),
                open && held ? CString("-") : "@ " + GetTradePointName(t.ExitPoint),
                Whole(bars),
                t.Short ? "Short" : "Long",
                held ? Fixed("%0.4f", t.Shares) : CString("-"),
                FormatPrice(t.EntryPrice, 0),
                exitPrice,
                held ? Fixed("%0.4f", t.EntryCommission + t.ExitCommission) : CString("-"),
                average,
                figure(&TTrade::GetProfit, 1, "%0.2f"),
                figure(&TTrade::GetPercentProfit, 100, "%0.2f%%"),
                figure(&TTrade::GetAnnualizedProfit, 100, "%0.2f%%"),
                held ? Fixed("%0.2f", t.EntryPrice * t.Shares + signedCommission) : CString("-"),
                equity,
            };
            for (int c = 0; c < 16; ++c)
                out += (c ? "," : "") + cells[c];
            out += "\r\n";
        }
        // All rows go out in one write, so a failure while they are being formatted adds no rows
        // to the file. The flush matters because the file stays open.
        WriteText(*TradesFile, out);
        TradesFile->Flush();
    } catch (const CException&) {
        // A report that cannot be written waits for the next results; the reports report nothing.
    }
}

void CZEVAPortfolioInvestment::WriteRecommendationReport()
{
    CSingleLock lock(&RecommendationFileLock, TRUE);
    if (ExportLastTradeRec == 0) return;
    if (!EnsureReportFile(RecommendationFile, ExportLastTradeRec, GetReportPath(TRUE), AppendExportFile)) return;

    CSingleLock results(&ResultsLock, TRUE);
    TTradeSysResults& r = TradeSysResults;
    TTransactionsGroup& g = r.Transactions;
    if (g.GetTradeCount() == 0 && g.GetTransactionCount() > 0) g.BuildTrades(CTime(), CTime());
    // Returns before PrepareForWrite, so with no trades an earlier recommendation stays in the
    // file.
    if (g.GetTradeCount() == 0) return;
    Intraday = r.IsIntraday();
    TTradeRecommendation rec(&r);
    if (!BuildRecommendation(&rec)) return;

    // The texts join date and time or trade point with " @ ", and the file wants them parted by a
    // space alone.
    auto withoutAt = [](CString text) {
        text.Replace("@ ", "");
        return text;
    };
    try {
        PrepareForWrite(*RecommendationFile, AppendExportFile, kRecommendationHeader);
        CString line;
        // Date and time share the first column, so eleven values fill the ten columns of the
        // header.
        line.Format("%s %s,%s,%s,%s,%s,%s,%s,%s,%s,%s\r\n", Now("%x").GetString(), Now("%I:%M:%S %p").GetString(),
                    rec.PositionText.GetString(), DataFileChanged == 1 ? "TRUE" : "FALSE",
                    rec.ConfidenceText.GetString(), GetTransactionTypeName(rec.LastTransType).GetString(),
                    withoutAt(rec.EntryDateText).GetString(), rec.EntryPriceText.GetString(),
                    withoutAt(rec.ExitDateText).GetString(), rec.ExitPriceText.GetString(),
                    rec.StopLossText.GetString());
        WriteText(*RecommendationFile, line);
        RecommendationFile->Flush();
    } catch (const CException&) {
        // A report that cannot be written waits for the next results; the reports report nothing.
    }
}

// ---- the list's sort order ---------------------------------------------------------------------

TTradeSysSortKey ReadTradeSysSortKey(int column, CZEVAPortfolioInvestment* inv)
{
    TTradeSysSortKey key;
    // The key is copied out under the lock, which is released on return. A comparison therefore
    // never holds two investments' locks at once, and two sorts in opposite order cannot block
    // each other.
    CSingleLock lock(&inv->ResultsLock, TRUE);
    TTradeSysResults& r = inv->TradeSysResults;
    switch (column) {
    // Column 61 is the one text key; the others fill value.
    case 61: r.GetPositionText(&key.text); break;
    case 62: key.value = r.GetRemainingBars(kConfidenceOffset); break;
    // Net profit, with the loss held as a positive amount: 900 gained and 350 lost give 550.
    case 63: key.value = r.ProfitAndLoss.AllTrades.GrossProfit - r.ProfitAndLoss.AllTrades.GrossLoss; break;
    case 64: key.value = r.ProfitAndLoss.AnnualReturn; break;
    case 65: key.value = static_cast<double>(r.GetResultsTime()); break;
    // Serves column 66, the last one that CompareTradeSysColumn lets through.
    default: key.value = static_cast<double>(r.ResultsStamp.GetTotalSeconds()); break;
    }
    return key;
}

BOOL CompareTradeSysColumn(int column, int order, CZEVAPortfolioInvestment* a, CZEVAPortfolioInvestment* b)
{
    // The null test has to come before the keys are read, since ReadTradeSysSortKey uses the
    // pointer unchecked.
    if (column < 61 || column > 66 || !a || !b) return FALSE;
    const TTradeSysSortKey ka = ReadTradeSysSortKey(column, a);
    const TTradeSysSortKey kb = ReadTradeSysSortKey(column, b);
    const int cmp = column == 61 ? ka.text.Compare(kb.text) : (ka.value < kb.value ? -1 : ka.value > kb.value ? 1 : 0);
    // With order 1 the answer is TRUE when a has the greater key, otherwise when it has the
    // smaller one. Equal keys give FALSE both ways, as a sort needs.
    return (order == 1 ? cmp > 0 : cmp < 0) ? TRUE : FALSE;
}
