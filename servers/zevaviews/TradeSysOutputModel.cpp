/*
 * Turns profit-and-loss records, the current position and the last trade into the display texts of
 * two lists. For the summary, row tables pair each label with a value kind; AppendSection walks a
 * table and asks ValueText for one text per result column, handing it the all, long or short
 * details of that column's record. For the position list, BuildPositionValues first settles one
 * position code, which then decides whether the last signal or the last trade supplies the entry,
 * exit and stop rows. No state is kept between calls.
 */
#include "servers/zevaviews/TradeSysOutputModel.h"

#include <cmath>
#include <iterator>

#include "foundation/base/EnumNames.h"
#include "foundation/base/NumberFormat.h"
#include "foundation/time/TimeEx.h"
#include "foundation/trading/TProfitAndLoss.h"
#include "foundation/trading/TTransaction.h"
#include "interfaces/ITradeSignalGN.h"
#include "interfaces/ITradeSignalMA.h"

namespace {

CString Printf(const char* format, double value)
{
    CString text;
    text.Format(format, value);
    return text;
}

CString Count(int value)
{
    CString text;
    text.Format("%i", value);
    return text;
}

CString Percent(double fraction)
{
    // Takes a fraction, not a percentage: 0.125 reads "12.50%".
    return Printf("%0.2f%%", fraction * 100);
}

CString BarsPer(int bars, int count)
{
    // A group without winners or losers has a count of 0 and must not reach the division. The cast
    // keeps the fraction: 7 bars over 2 trades read "3.50", not "3.00".
    return count == 0 ? CString("0") : Printf("%0.2f", static_cast<double>(bars) / count);
}

CString StartOrEnd(CTime time, CTime start, bool intraday)
{
    // A time of 0 counts as unset. The end row passes the start as well, so a record without a
    // start reads "na" in both rows even when its end is set.
    if (start.GetTime() == 0 || time.GetTime() == 0) return "na";
    CString text = FormatDate(time, 0);
    if (intraday) text += "  " + FormatTimeOfDay(time, 0, 0);
    return text;
}

// The rows every section shares, by name; the all-trades section also has record-wide ones.
enum eValue : int {
    kBlank,
    kStart,
    kEnd,
    kTotalBars,
    kNetProfit,
    kAnnualReturn,
    kRiskAdjusted,
    kBuyHold,
    kGrossProfit,
    kGrossLoss,
    kFees,
    kProfitFactor,
    kLargestWin,
    kLargestLoss,
    kSystemDrawdown,
    kMaxDrawdown,
    kAvgDrawdown,
    kAvgNet,
    kAvgWin,
    kAvgLoss,
    kPayoff,
    kTrades,
    kTradesPerYear,
    kWinners,
    kLosers,
    kProfitable,
    kLongTrades,
    kShortTrades,
    kConsecWinners,
    kConsecLosers,
    kBarsHeld,
    kExposure,
    kBarsPerTrade,
    kBarsInWinners,
    kBarsInLosers,
};

struct TRowSpec {
    const char* name;
    eValue value;
};

constexpr TRowSpec kAllTradesRows[] = {
    {"Start Date/Time", kStart},
    {"End Date/Time", kEnd},
    {"Total Bars", kTotalBars},
    {"", kBlank},
    {"Total Net Profit", kNetProfit},
    {"Annualized Return", kAnnualReturn},
    {"Risk Adj. Annualized Return", kRiskAdjusted},
    {"B/H Annualized Return", kBuyHold},
    {"Gross Profit", kGrossProfit},
    {"Gross Loss", kGrossLoss},
    {"Total Fees", kFees},
    {"Profit Factor", kProfitFactor},
    {"", kBlank},
    {"Largest Winning Trade", kLargestWin},
    {"Largest Losing Trade", kLargestLoss},
    {"Max System DrawDown %", kSystemDrawdown},
    {"Max DrawDown %", kMaxDrawdown},
    {"Avg DrawDown %", kAvgDrawdown},
    {"Avg Net Trade", kAvgNet},
    {"Avg Winning Trade", kAvgWin},
    {"Avg Losing Trade", kAvgLoss},
    {"Payoff Ratio", kPayoff},
    {"", kBlank},
    {"Total # of Trades", kTrades},
    {"Avg Annual # Trades", kTradesPerYear},
    {"# Winning Trades", kWinners},
    {"# Losing Trades", kLosers},
    {"% Profitable", kProfitable},
    {"# Long Trades", kLongTrades},
    {"# Short Trades", kShortTrades},
    {"Max Consec. Winners", kConsecWinners},
    {"Max Consec. Losers", kConsecLosers},
    {"", kBlank},
    {"Total # of Bars Held", kBarsHeld},
    {"Exposure %", kExposure},
    {"Avg # Bars Per Trade", kBarsPerTrade},
    {"Avg # Bars in Winners", kBarsInWinners},
    {"Avg # Bars in Losers", kBarsInLosers},
    {"", kBlank},
};
// The list writer judges by the row count whether its names still fit, so table and constant must
// change together. With the hidden and heading rows this section takes 39 + 2 = 41 rows.
static_assert(std::size(kAllTradesRows) == kSummaryPlainRows);

// The kinds used here read only the section's details. A kind that reads the record itself, such
// as kTotalBars or kExposure, would show the same figure under long and short.
constexpr TRowSpec kDirectionRows[] = {
    {"Total Net Profit", kNetProfit},
    {"Gross Profit", kGrossProfit},
    {"Gross Loss", kGrossLoss},
    {"Profit Factor", kProfitFactor},
    {"", kBlank},
    {"Largest Winning Trade", kLargestWin},
    {"Largest Losing Trade", kLargestLoss},
    {"Max DrawDown %", kMaxDrawdown},
    {"Avg DrawDown %", kAvgDrawdown},
    {"Avg Net Trade", kAvgNet},
    {"Avg Winning Trade", kAvgWin},
    {"Avg Losing Trade", kAvgLoss},
    {"Payoff Ratio", kPayoff},
    {"", kBlank},
    {"Total # of Trades", kTrades},
    {"# Winning Trades", kWinners},
    {"# Losing Trades", kLosers},
    {"% Profitable", kProfitable},
    {"", kBlank},
    {"Avg # Bars Per Trade", kBarsPerTrade},
    {"Avg # Bars in Winners", kBarsInWinners},
    {"Avg # Bars in Losers", kBarsInLosers},
    {"", kBlank},
};
// 23 table rows plus the hidden and heading rows make 25, which is 66 - 41. The short section uses
// the same table, so its end has to stay 25 further on, at 91.
static_assert(std::size(kDirectionRows) + 2 == kSummaryLongEnd - kSummaryBreakdownMainRows);

// d holds one section's figures and pnl the whole record's, so the source a case reads decides
// whether its value differs between sections.
CString ValueText(eValue value, TProfitAndLoss& pnl, const TPnLDetails& d, float fees, bool intraday)
{
    switch (value) {
    case kBlank: return "";
    case kStart: return StartOrEnd(pnl.TestStart, pnl.TestStart, intraday);
    case kEnd: return StartOrEnd(pnl.TestEnd, pnl.TestStart, intraday);
    case kTotalBars: return Count(pnl.TotalBars);
    // The gross loss is subtracted, so it is held as a positive amount: 500 won and 200 lost give
    // 300. Widening one operand makes the subtraction run in double.
    case kNetProfit: return FormatSummaryMoney(static_cast<double>(d.GrossProfit) - d.GrossLoss);
    // A record without trades reads "0.00%" whatever its AnnualReturn holds.
    case kAnnualReturn: return Percent(pnl.AllTrades.NumTrades > 0 ? pnl.AnnualReturn : 0.0);
    case kRiskAdjusted: return Percent(pnl.GetRiskAdjustedReturn());
    case kBuyHold: return Percent(pnl.BuyHoldReturn);
    case kGrossProfit: return FormatSummaryMoney(d.GrossProfit);
    case kGrossLoss: return FormatSummaryMoney(d.GrossLoss);
    case kFees: return FormatSummaryMoney(fees);
    case kProfitFactor: return d.GrossLoss == 0 ? CString("No Losses") : Printf("%0.2f", d.GetProfitFactor());
    case kLargestWin: return FormatSummaryMoney(d.LargestWin);
    case kLargestLoss: return FormatSummaryMoney(d.LargestLoss);
    case kSystemDrawdown: return Percent(pnl.MaxSystemDrawDown);
    case kMaxDrawdown: return Percent(d.MaxDrawDown);
    case kAvgDrawdown: return Percent(d.AvgDrawDown);
    case kAvgNet:
        return d.NumTrades == 0
                   ? CString("0.00")
                   : FormatSummaryMoney((static_cast<double>(d.GrossProfit) - d.GrossLoss) / d.NumTrades);
    case kAvgWin: return FormatSummaryMoney(d.AvgWin);
    case kAvgLoss: return FormatSummaryMoney(d.AvgLoss);
    case kPayoff: return d.AvgLoss == 0 ? CString("No Losses") : Printf("%0.2f", d.GetPayoffRatio());
    case kTrades: return Count(d.NumTrades);
    case kTradesPerYear: return Printf("%0.2f", pnl.GetTradesPerYear());
    case kWinners: return Count(d.NumWinners);
    case kLosers: return Count(d.NumLosers);
    case kProfitable: return Printf("%0.0f%%", d.GetPercentProfitable() * 100.0);
    case kLongTrades: return Count(pnl.NumLongTrades);
    case kShortTrades: return Count(pnl.NumShortTrades);
    case kConsecWinners: return Count(pnl.MaxConsecWinners);
    case kConsecLosers: return Count(pnl.MaxConsecLosers);
    case kBarsHeld: return Count(pnl.TotalBarsHeld);
    case kExposure: return Percent(pnl.GetExposure());
    case kBarsPerTrade: return Printf("%0.2f", d.AvgBarsPerTrade);
    case kBarsInWinners: return BarsPer(d.BarsInWinners, d.NumWinners);
    case kBarsInLosers: return BarsPer(d.BarsInLosers, d.NumLosers);
    }
    // Reached only by a value outside the enumerators, since every one of them returns above.
    return "";
}

const TPnLDetails& SectionDetails(const TProfitAndLoss& pnl, int section)
{
    switch (section) {
    case kSectionLong: return pnl.LongTrades;
    case kSectionShort: return pnl.ShortTrades;
    default: return pnl.AllTrades;
    }
}

// N is deduced from the table, so tables of different lengths share this code. With headings, all
// trades start at row 0 with data from row 2, long trades at 41 with data from 43, and short
// trades at 66 with data from 68.
template <size_t N>
void AppendSection(std::vector<TSummaryRow>& rows, const TRowSpec (&specs)[N], int section, bool headed,
                   const TSummaryColumn (&columns)[kSummaryColumns], bool intraday)
{
    if (headed) {
        TSummaryRow hidden;
        hidden.kind = kSummaryRowHidden;
        hidden.section = section;
        rows.push_back(hidden);
        TSummaryRow heading;
        heading.kind = kSummaryRowHeading;
        heading.section = section;
        heading.name = SummaryHeading(section);
        rows.push_back(heading);
    }
    for (const TRowSpec& spec : specs) {
        TSummaryRow row;
        row.section = section;
        row.name = spec.name;
        for (int c = 0; c < kSummaryColumns; ++c) {
            TProfitAndLoss* pnl = columns[c].pnl;
            // The row is still added with empty texts, so a missing record never shifts the rows
            // below it.
            if (!pnl) continue;
            row.values[c] =
                ValueText(spec.value, *pnl, SectionDetails(*pnl, section), columns[c].totalFees, intraday);
        }
        rows.push_back(row);
    }
}

// Indexed by ePositionRow, so the order must follow that enum; the empty names are the spacer rows
// 3, 7 and 11. Leaving a name out would still compile and put a null pointer at the end.
constexpr const char* kPositionRowNames[kPositionRowCount] = {"Current Position",
                                                              "Confidence Level",
                                                              "Stop Loss",
                                                              "",
                                                              "Entry Date",
                                                              "Entry Time",
                                                              "Entry Price",
                                                              "",
                                                              "Exit Date",
                                                              "Exit Time",
                                                              "Exit Price",
                                                              "",
                                                              "Generations Survived",
                                                              "Total Generations",
                                                              "Training Time hh:mm"};

// Fills the date, time and price rows from `first` on.
class TPositionWriter {
public:
    // Keeps references to both arguments, so they must outlive the writer.
    TPositionWriter(const TPositionInput& input, TPositionValues& out) : m_In(input), m_Out(out) {}

    CString Price(float price) const
    {
        if (m_In.formatPrice) return m_In.formatPrice(price);
        return Printf("%0.2f", price);
    }
    CString Time(CTime time, int point) const
    {
        // Without intraday data the row names the trade point instead of a time of day.
        return m_In.intraday ? FormatTimeOfDay(time, 0, 0) : "@ " + GetTradePointName(point);
    }
    // Relies on date, time and price being neighbouring rows: first = 4 fills rows 4 to 6, first =
    // 8 fills rows 8 to 10.
    void Point(int first, CTime date, int point, float price)
    {
        m_Out.values[first] = FormatDate(date, 0);
        m_Out.values[first + 1] = Time(date, point);
        m_Out.values[first + 2] = Price(price);
    }
    // A signal's own point; one not priced yet is a future trade or reads NA.
    void Signal(int first, const TTransaction& t)
    {
        Point(first, t.Date, t.TradePoint, t.Price);
        // Has to follow Point, because it replaces the price text written there. A date equal to
        // now is not in the future and reads "NA".
        if (t.Price <= 0) m_Out.values[first + 2] = t.Date > m_In.now ? "Future Trade" : "NA";
    }
    void Dashes(int first)
    {
        for (int row = first; row < first + 3; ++row)
            m_Out.values[row] = "-";
    }
    void Stop(float basis, int side)
    {
        // 0 stands for "no stop" and is shown as a dash. The callback is never asked about a basis
        // of 0 or less.
        const float stop = basis > 0 && m_In.stopPrice ? m_In.stopPrice(basis, side) : 0.0f;
        m_Out.values[kPositionStopLoss] = stop == 0 ? CString("-") : Price(stop);
    }

private:
    const TPositionInput& m_In;
    TPositionValues& m_Out;
};

} // namespace

const char* PositionRowName(int row)
{
    return row >= 0 && row < kPositionRowCount ? kPositionRowNames[row] : "";
}

CString FormatTrainingTime(CTimeSpan span)
{
    return FormatTimeSpan(span, 5, 1, ":");
}

// The code leads to one of four cases: a closing signal, an opening signal, no such signal but a
// known trade, or neither. Spacer rows 3, 7 and 11 are never written and stay empty.
TPositionValues BuildPositionValues(const TPositionInput& in)
{
    TPositionValues out;
    TPositionWriter w(in, out);
    if (in.hasProfitAndLoss) {
        out.values[kPositionCurrent] = in.positionText;
        out.textColour = in.textColour;
        out.backColour = in.backColour;
        out.code = in.code;
        // A hold whose last transaction opened a position is treated as that opening signal, so
        // the entry rows come from the transaction. A hold after a closing transaction keeps its
        // code and is shown from the last trade.
        if (out.code == kActionHold && in.last &&
            (in.last->Action == kActionBuyLong || in.last->Action == kActionShortSell))
            out.code = in.last->Action;
    } else {
        out.values[kPositionCurrent] = "No Trans";
        out.ownColours = false;
        // This code matches neither signal case below, so the last trade, if there is one, fills
        // the rows.
        out.code = kActionNone;
    }

    const TTrade* trade = in.trade;
    // Without a trade this falls back to long, so the closing case tests trade again before
    // relying on it.
    const int tradeSide = trade && trade->Short ? kActionShortSell : kActionBuyLong;
    if (out.code == kActionSellLong || out.code == kActionCoverShort) {
        // The last signal closes the trade.
        float basis = 0;
        if (in.last) {
            w.Signal(kPositionExitDate, *in.last);
            basis = in.last->Price;
        }
        // A closing signal that has no price yet cannot carry the stop, so the entry price steps
        // in: signal 0 and entry 50 give a basis of 50. With no trade either, the stop row reads
        // "-".
        if (basis <= 0 && trade) basis = trade->EntryPrice;
        w.Stop(basis,
               trade ? tradeSide : (out.code == kActionCoverShort ? kActionShortSell : kActionBuyLong));
        if (trade)
            w.Point(kPositionEntryDate, trade->EntryDate, trade->EntryPoint, trade->EntryPrice);
        else
            w.Dashes(kPositionEntryDate);
    } else if (out.code == kActionBuyLong || out.code == kActionShortSell) {
        // The last signal opens a trade.
        if (in.last)
            w.Signal(kPositionEntryDate, *in.last);
        else
            w.Dashes(kPositionEntryDate);
        w.Dashes(kPositionExitDate);
        // The side comes from the code, not from tradeSide, because the last complete trade may
        // have run in the other direction.
        w.Stop(in.last ? in.last->Price : 0.0f, out.code);
    } else if (trade) {
        w.Point(kPositionEntryDate, trade->EntryDate, trade->EntryPoint, trade->EntryPrice);
        if (trade->IsOpen()) {
            out.values[kPositionExitDate] = "Still Open";
            out.values[kPositionExitTime] = "Still Open";
            out.values[kPositionExitPrice] = "-";
            w.Stop(trade->EntryPrice, tradeSide);
        } else {
            w.Point(kPositionExitDate, trade->ExitDate, trade->ExitPoint, trade->ExitPrice);
            // A stop is worked out only while the trade is open; a closed one gets a dash.
            out.values[kPositionStopLoss] = "-";
        }
    } else {
        for (int first : {kPositionEntryDate, kPositionExitDate}) {
            out.values[first] = "No Trades";
            out.values[first + 1] = in.intraday ? "No Trades" : "na";
            out.values[first + 2] = "-";
        }
        out.values[kPositionStopLoss] = "-";
    }

    // The cast cuts rather than rounds, so 0.756 gives 75. The row text is written from this same
    // number, which keeps text and bar in step.
    out.confidence = static_cast<int>(in.confidence * 100);
    out.values[kPositionConfidence].Format("%i", out.confidence);
    out.values[kPositionGenerationsSurvived].Format("%i", in.generationsSurvived);
    out.values[kPositionTotalGenerations].Format("%i", in.generations);
    out.values[kPositionTrainingTime] = FormatTrainingTime(in.trainingTime);
    return out;
}

const char* SummaryHeading(int section)
{
    switch (section) {
    case kSectionLong: return "Performance Summary: Long Trades";
    case kSectionShort: return "Performance Summary: Short Trades";
    default: return "Performance Summary: All Trades";
    }
}

CString FormatSummaryMoney(double value)
{
    return FormatDoubleWithCommas(value, 2, FALSE);
}

std::vector<TSummaryRow> BuildSummaryRows(const TSummaryColumn (&columns)[kSummaryColumns], bool intraday,
                                          bool breakdown)
{
    std::vector<TSummaryRow> rows;
    rows.reserve(breakdown ? kSummaryShortEnd : kSummaryPlainRows);
    // Only the breakdown gives this section a heading, which moves its first data row from 0 to 2.
    AppendSection(rows, kAllTradesRows, kSectionAllTrades, breakdown, columns, intraday);
    if (breakdown) {
        AppendSection(rows, kDirectionRows, kSectionLong, true, columns, intraday);
        AppendSection(rows, kDirectionRows, kSectionShort, true, columns, intraday);
    }
    return rows;
}

// Both directions must occur in the same record: one column with only long trades beside another
// with only short trades gives false.
bool SummaryNeedsBreakdown(const TProfitAndLoss* const (&records)[kSummaryColumns])
{
    for (const TProfitAndLoss* pnl : records)
        if (pnl && pnl->NumLongTrades > 0 && pnl->NumShortTrades > 0) return true;
    return false;
}

// The kind selects which details record is passed to the signal, so it has to match the signal
// given. On FALSE *generations is left untouched, and a default the caller put there survives.
BOOL ReadGenerationsSurvived(ITradeSignalBase* signal, int kind, int* generations)
{
    if (!signal || !generations) return FALSE;
    if (kind == 0) {
        TTradeSignalMADetails details{};
        if (FAILED(signal->GetDetails(&details))) return FALSE;
        *generations = details.GenerationsSurvived;
        return TRUE;
    }
    if (kind == 1) {
        TTradeSignalGNDetails details{};
        if (FAILED(signal->GetDetails(&details))) return FALSE;
        *generations = details.GenerationsSurvived;
        return TRUE;
    }
    return FALSE;
}
