/*
 * Builds the trades report: one list row per trade, with subtotals per group and a closing total.
 * Build collects, filters and sorts the trades, then walks them once, adding each to the running
 * group totals and closing a group where the next trade belongs to another. Open trades may first
 * get an estimated exit from a quote, which is requested on the calling thread, while the rows are
 * written through OnView. Row numbers pass through the Add and Write methods, each answering the
 * next free row. The time taken at the start, the last quote and the report's earliest and latest
 * dates are members shared by these steps.
 */
#include "app/portfolioui/TradesReport.h"

#include <algorithm>

#include "app/portfolioui/PortfolioReportsView.h"
#include "foundation/system/COMContainer.h"
#include "foundation/time/TimeEx.h"
#include "graphs/PieChartWnd.h"
#include "interfaces/ITickerbook.h"
#include "uilib/ListCtrlExt.h"

namespace {

constexpr TReportColumn kTradeColumns[] = {
    {"Symbol", LVCFMT_LEFT, 75},         {"Entry Date", LVCFMT_LEFT, 60},  {"Exit Date", LVCFMT_LEFT, 60},
    {"Bars Held", LVCFMT_RIGHT, 60},     {"Trans Type", LVCFMT_LEFT, 60},  {"Shares", LVCFMT_RIGHT, 60},
    {"Entry Price", LVCFMT_RIGHT, 60},   {"Exit Price", LVCFMT_RIGHT, 60}, {"Commission", LVCFMT_RIGHT, 60},
    {"Avg/Share", LVCFMT_RIGHT, 60},     {"Gain", LVCFMT_RIGHT, 60},       {"%Gain", LVCFMT_RIGHT, 60},
    {"Yearly Profit", LVCFMT_RIGHT, 60}, {"Total", LVCFMT_RIGHT, 60},
};
constexpr int kTradeColumnCount = static_cast<int>(std::size(kTradeColumns));
// The values index kTradeColumns and the list's columns, so both must keep the same order.
enum {
    kColSymbol,
    kColEntryDate,
    kColExitDate,
    kColBarsHeld,
    kColTransType,
    kColShares,
    kColEntryPrice,
    kColExitPrice,
    kColCommission,
    kColAvgShare,
    kColGain,
    kColPercentGain,
    kColYearlyProfit,
    kColTotal,
};
constexpr LPCSTR kNotClosed = "-  ";
constexpr int kSymbolChars = 15;
constexpr int kColumnPadding = 3;
constexpr int kFeedProvider = 1;
constexpr int kQuoteMode = 1;

// The format must hold exactly one floating-point conversion, since one double is passed to it.
CString Text(const char* format, double value)
{
    CString text;
    text.Format(format, value);
    return text;
}

// Zero is black, and so is NaN, which fails both comparisons.
COLORREF GainColor(double gain)
{
    return gain > 0   ? CTradesReport::kGainColor
           : gain < 0 ? CTradesReport::kLossColor
                      : CPortfolioReportBase::kBlack;
}

} // namespace

// Each written trade counts as long or short, so one row is enough to make its totals non-empty.
// Build and AddTotalsRows rely on this.
BOOL TTradeTotals::IsEmpty() const
{
    return BarsHeld == 0 && LongTrades == 0 && ShortTrades == 0 && WinningTrades == 0 && LosingTrades == 0 &&
           Winnings == 0 && Losses == 0 && LargestGain == 0 && LargestLoss == 0 && Gain == 0 && Total == 0 &&
           Commission == 0;
}

TTradeTotals& TTradeTotals::operator+=(const TTradeTotals& o)
{
    BarsHeld += o.BarsHeld;
    LongTrades += o.LongTrades;
    ShortTrades += o.ShortTrades;
    WinningTrades += o.WinningTrades;
    LosingTrades += o.LosingTrades;
    Winnings += o.Winnings;
    Losses += o.Losses;
    LargestGain += o.LargestGain;
    LargestLoss += o.LargestLoss;
    Gain += o.Gain;
    Total += o.Total;
    Commission += o.Commission;
    return *this;
}

// Grouping compares neighbours only, so the sort has to bring the trades of a group together. For
// trades in A, A, B the walk writes a subtotal after the second A, one for B after the loop, and
// then the totals. If all trades fall in one group, a single totals row is written.
void CTradesReport::Build(CTime start, CTime end, const int* excluded, int excludedCount,
                          stConnectionParams* connection)
{
    if (!m_pList) return;
    ResetList(TRUE, kTradeColumns, kTradeColumnCount);
    ShowListOnly();
    std::vector<TReportTrade> trades;
    if (!CollectTrades(trades, excluded, excludedCount) || trades.empty()) {
        SetEmptyText(kNoTradesText);
        return;
    }
    const int grouping = Grouping();
    // Taken once, so that filter, sort, bars held and estimated exits all use the same moment.
    m_Now = CTime::GetCurrentTime();
    FilterTradesByDate(DateFilter(), trades, start, end, m_Now);
    if (trades.empty()) {
        SetEmptyText(kNoTradesPassText);
        return;
    }
    std::sort(trades.begin(), trades.end(), CompareReportTrades{grouping, m_Now});
    // Drawing stays off until all rows are in. There is no return between here and the matching
    // call below.
    SetListRedraw(FALSE);

    // Start values that the first trade replaces: a far future date for the minimum and the zero
    // time for the maximum.
    m_EarliestEntry = CTime(2900, 1, 1, 0, 0, 0);
    m_LatestExit = CTime();
    m_Quote.Reset();
    CTime groupStart = trades.front().Item.EntryDate;
    CTime groupEnd = GetTradeEnd(trades.front().Item, m_Now);
    TTradeTotals group, report;
    int row = 0;
    for (size_t i = 0; i < trades.size(); ++i) {
        TReportTrade& trade = trades[i];
        row = AddTradeRow(row, trade, group, connection);
        // Tested after AddTradeRow, which may have written an estimated exit into this trade.
        if (!trade.Item.IsOpen() && trade.Item.ExitDate > groupEnd) groupEnd = trade.Item.ExitDate;
        // The last trade has no successor to compare with; its group is closed after the loop.
        if (grouping == kGroupNone || i + 1 >= trades.size()) continue;
        const TReportTrade& next = trades[i + 1];
        const CTime thisEnd = GetTradeEnd(trade.Item, m_Now);
        if (!IsNewGroup(grouping, thisEnd, GetTradeEnd(next.Item, m_Now), GetRecordSymbol(trade.Investment),
                        GetRecordSymbol(next.Investment), trade.GroupIndex, next.GroupIndex))
            continue;
        row = AddTotalsRows(row, group, groupStart, groupEnd, GetTradeGroupLabel(grouping, trade, thisEnd),
                            TRUE);
        // The group has to go into the report before it is cleared for the next one.
        report += group;
        group = TTradeTotals();
        groupStart = next.Item.EntryDate;
        groupEnd = GetTradeEnd(next.Item, m_Now);
    }
    // An empty report means that no group was closed on the way, so the current group already
    // holds everything and a subtotal would only repeat the totals.
    if (report.IsEmpty()) {
        row = AddTotalsRows(row, group, groupStart, groupEnd, CString(), FALSE);
    } else {
        const TReportTrade& last = trades.back();
        const CTime lastEnd = GetTradeEnd(last.Item, m_Now);
        row = AddTotalsRows(row, group, groupStart, groupEnd, GetTradeGroupLabel(grouping, last, lastEnd),
                            TRUE);
        report += group;
        AddTotalsRows(row, report, m_EarliestEntry, m_LatestExit, CString(), FALSE);
    }
    SetListRedraw(TRUE);
    SizeColumns();
}

// Gives an open trade an exit at the quote's last price. The quote is kept for the next trade, so
// a run of trades in one symbol asks once. On failure the trade is left unchanged and the kept
// quote is cleared, so the next trade asks again.
BOOL CTradesReport::EstimateExit(TReportTrade& trade, stConnectionParams* connection)
{
    const CString symbol = GetRecordSymbol(trade.Investment);
    // An empty symbol is not answered from the kept quote.
    if (m_Quote.Symbol.GetString().CompareNoCase(symbol) != 0 || symbol.IsEmpty()) {
        m_Quote.Reset();
        m_Quote.Symbol = symbol.Left(kSymbolChars);
        m_Quote.QuoteSource = kQuoteMode;
        ITickerbook* const book = m_pContainer ? m_pContainer->m_pTickerbook : nullptr;
        // Without the security data object the trade simply stays open.
        if (!book || book->GetQuote(kFeedProvider, connection, &m_Quote) != S_OK) {
            m_Quote.Reset();
            return FALSE;
        }
    }
    trade.Item.ExitDate = m_Now;
    trade.Item.ExitPrice = m_Quote.Last;
    // The exit is assumed to cost the same commission as the entry.
    trade.Item.ExitCommission = trade.Item.EntryCommission;
    return TRUE;
}

int CTradesReport::AddTradeRow(int row, TReportTrade& trade, TTradeTotals& totals,
                               stConnectionParams* connection)
{
    // The quote is asked for here; the row is written where the list lives.
    const BOOL estimated =
        trade.Item.IsOpen() && m_pSettings && m_pSettings->EstOpenTrades == 1 && trade.Investment
            ? EstimateExit(trade, connection)
            : FALSE;
    int next = row;
    // The lambda refers to locals of this call, so OnView has to finish it before returning. If it
    // does not run, the row number stays as it was.
    OnView([&] { next = WriteTradeRow(row, trade, totals, estimated); });
    return next;
}

// Writes the cells and adds the trade to the totals in the same pass. The totals must therefore
// start empty for each group.
int CTradesReport::WriteTradeRow(int row, TReportTrade& trade, TTradeTotals& totals, BOOL estimated)
{
    TTrade& t = trade.Item;
    const COLORREF background = GetRowColor(row);
    const int item =
        m_pList->InsertItemWithColors(row, GetRecordSymbol(trade.Investment), kBlack, background);
    // A row that could not be inserted is left out of the totals and dates too, and its number is
    // used again.
    if (item < 0) return row;
    const auto cell = [&](int column, const CString& text, COLORREF colour) {
        m_pList->SetItemTextWithColors(item, column, text, colour, background);
    };
    cell(kColEntryDate, FormatDate(t.EntryDate, 0), kBlack);
    if (estimated) {
        cell(kColExitDate, "Open*", kEstimateColor);
        m_pList->SetCellBold(item, kColExitDate, TRUE);
    } else {
        cell(kColExitDate, t.IsOpen() ? CString("Open") : FormatDate(t.ExitDate, 0), kBlack);
    }
    const BOOL open = t.IsOpen();
    // An open trade lasts until now, so it moves the report's end to the present.
    m_LatestExit = open ? m_Now : std::max(m_LatestExit, t.ExitDate);
    m_EarliestEntry = std::min(m_EarliestEntry, t.EntryDate);

    const int bars = t.GetBarsHeld(m_Now);
    totals.BarsHeld += bars;
    CString barsText;
    barsText.Format("%i", bars);
    cell(kColBarsHeld, barsText, kBlack);
    cell(kColTransType, t.Short ? "Short" : "Long", kBlack);
    // The conditional selects the counter itself, so exactly one of the two is raised.
    ++(t.Short ? totals.ShortTrades : totals.LongTrades);
    cell(kColShares, Text("%0.4f", t.Shares), kBlack);
    cell(kColEntryPrice, FormatPrice(t.EntryPrice, trade.Investment), kBlack);
    cell(kColExitPrice, open ? CString(kNotClosed) : FormatPrice(t.ExitPrice, trade.Investment),
         estimated ? kEstimateColor : kBlack);
    if (estimated) m_pList->SetCellBold(item, kColExitPrice, TRUE);
    const float commission = t.EntryCommission + t.ExitCommission;
    cell(kColCommission, Text("%0.4f", commission), kBlack);
    totals.Commission += commission;
    // The commission adds to what a long trade costs and reduces what a short one brings in. For
    // 100 shares at 20 with an entry commission of 10, the average is 20.10 long and 19.90 short,
    // and the total 2010 or 1990.
    const float signedCommission = t.Short ? -t.EntryCommission : t.EntryCommission;
    // Zero shares would divide by zero, so the average is shown as 0.
    const float average = t.Shares == 0 ? 0.0f : (t.Shares * t.EntryPrice + signedCommission) / t.Shares;
    cell(kColAvgShare, Text("%0.4f", average), kBlack);

    const float gain = t.GetProfit(-1);
    totals.Gain += gain;
    // A gain of exactly zero counts as neither winning nor losing.
    if (gain > 0) {
        ++totals.WinningTrades;
        totals.Winnings += gain;
        // The type is spelled out because std::max cannot deduce one type from a float and a
        // double.
        totals.LargestGain = std::max<double>(totals.LargestGain, gain);
    } else if (gain < 0) {
        ++totals.LosingTrades;
        totals.Losses += gain;
        totals.LargestLoss = std::min<double>(totals.LargestLoss, gain);
    }
    const COLORREF gainColour = GainColor(gain);
    cell(kColGain, open ? CString(kNotClosed) : Text("%0.2f", gain), gainColour);
    cell(kColPercentGain, open ? CString(kNotClosed) : Text("%0.2f%%", t.GetPercentProfit(-1) * 100.0f),
         gainColour);
    cell(kColYearlyProfit, open ? CString(kNotClosed) : Text("%0.2f%%", t.GetAnnualizedProfit(-1) * 100.0f),
         gainColour);
    const float total = t.Shares * t.EntryPrice + signedCommission;
    cell(kColTotal, Text("%0.2f", total), kBlack);
    totals.Total += total;
    return item + 1;
}

int CTradesReport::AddTotalsRows(int row, const TTradeTotals& totals, CTime start, CTime end,
                                 const CString& label, BOOL subTotal)
{
    // Empty totals add no rows, not even the separator.
    if (totals.IsEmpty() || !m_pList) return row;
    int next = row;
    OnView([&] { next = WriteTotalsRows(row, totals, start, end, label, subTotal); });
    return next;
}

// A subtotal takes three rows: separator, figures and a blank one. Starting at row 5 it fills 5, 6
// and 7 and answers 8. The closing totals have no blank row after them and would answer 7.
int CTradesReport::WriteTotalsRows(int row, const TTradeTotals& totals, CTime start, CTime end,
                                   const CString& label, BOOL subTotal)
{
    row = AddBlankRow(row, subTotal ? GetSubTotalSeparatorColor() : GetTotalSeparatorColor());
    const COLORREF background = GetRowColor(row);
    // AddBlankRow answers the next row, so one less is the row just added. If it answers the same
    // row, as for 7 giving 7 - 1 = 6, nothing was added and the method stops.
    const int item = AddBlankRow(row, background) - 1;
    if (item < row) return row;
    const auto cell = [&](int column, const CString& text, COLORREF colour) {
        m_pList->SetItemTextWithColors(item, column, text, colour, background);
    };
    cell(kColSymbol, subTotal ? " " + label + "Sub Total:" : CString("Totals:"), kBlack);
    m_pList->SetCellBold(item, kColSymbol, TRUE);
    m_pList->SetCellTextSpan(item, kColSymbol, TRUE);
    m_pList->SetCellTextSpan(item, kColEntryDate, TRUE);
    CString bars;
    bars.Format("%i", static_cast<int>(totals.BarsHeld));
    cell(kColBarsHeld, bars, kBlack);
    cell(kColCommission, Text("%0.2f", totals.Commission), kBlack);
    const COLORREF gainColour = GainColor(totals.Gain);
    cell(kColGain, Text("%0.2f", totals.Gain), gainColour);
    // Without a total there is nothing to divide by, so both percentages are written as plain
    // zeros.
    if (totals.Total == 0) {
        cell(kColPercentGain, "0.00", kBlack);
        cell(kColYearlyProfit, "0.00", kBlack);
    } else {
        // A gain of 150 on a total of 3000 shows as 5.00%. The yearly figure takes the same
        // amounts as growth from 3000 to 3150 between start and end.
        cell(kColPercentGain, Text("%0.2f%%", totals.Gain / totals.Total * 100.0), gainColour);
        const double yearly =
            CalcAnnualizedReturnBetween(totals.Total, totals.Total + totals.Gain, start, end);
        cell(kColYearlyProfit, Text("%0.2f%%", yearly * 100.0), gainColour);
    }
    cell(kColTotal, Text("%0.2f", totals.Total), kBlack);
    row = item + 1;
    if (subTotal) row = AddBlankRow(row, GetRowColor(row));
    return row;
}

void CTradesReport::SizeColumns()
{
    OnView([this] { SizeColumnsHere(); });
}

// Runs after the rows are written, because the automatic width measures their texts. The loop
// starts at 1, so the symbol column keeps its width.
void CTradesReport::SizeColumnsHere()
{
    for (int column = 1; column < kTradeColumnCount; ++column) {
        m_pList->SetColumnWidth(column, LVSCW_AUTOSIZE_USEHEADER);
        // For the last column this automatic width fills the rest of the list, so extra padding
        // there would push it past the edge.
        if (column + 1 < kTradeColumnCount)
            m_pList->SetColumnWidth(column, m_pList->GetColumnWidth(column) + kColumnPadding);
    }
}
