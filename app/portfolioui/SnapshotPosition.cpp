// The position pop-up of an investment row and the group pop-up of a group row.
#include "app/portfolioui/MiniCharts.h"
#include "app/portfolioui/SnapshotPopup.h"
#include "foundation/base/NumberFormat.h"
#include "portfolio/PortfolioGroup.h"
#include "portfolio/PortfolioInvestment.h"

namespace {

// Rounds to two decimals and adds no thousands separators, so 1234.567 becomes "1234.57". Share
// counts go through FormatFloatWithCommas instead.
CString SnapshotFixed(double value)
{
    CString text;
    text.Format("%0.2f", value);
    return text;
}

// The percentage must already be in percent, not a fraction: 12.5 with 3.4 gives "12.50  (3.40%)".
CString SnapshotGain(double value, double percent)
{
    return SnapshotFixed(value) + "  (" + SnapshotFixed(percent) + "%)";
}

// The figures of one position, read once by ReadPosition so that the tip and the drawing work from
// the same set. Both percent fields hold percent, so 12.5 stands for 12.5 %.
struct TPosition {
    CString Shares;
    float AvgCost = 0;
    float TodaysGain = 0;
    float TodaysPercent = 0;
    float TotalGain = 0;
    float TotalPercent = 0;
};

// FALSE without a derived trade.
BOOL ReadPosition(CZEVAPortfolioInvestment& inv, const TSnapshotQuote& q, TPosition& p)
{
    TTransactionsGroup& t = inv.Transactions;
    // Trades are derived from the transactions on demand, only when there are transactions but no
    // trades yet. The count is then tested again, which catches both an investment without
    // transactions and a build that yields no trade.
    if (t.GetTradeCount() <= 0 && t.GetTransactionCount() > 0) t.BuildTrades(CTime(), CTime());
    if (t.GetTradeCount() <= 0) return FALSE;
    // Last price less the change: 50.00 with a change of 1.50 gives 48.50. The same value goes
    // into the investment and into the day gain below, so the two start from one base.
    const float prior = q.Last - q.NetChange;
    {
        // PriorClose is set before the percentage is asked for, and one lock covers both so that
        // no other holder of it can step in between. Reading a position therefore also changes the
        // investment. GetPercentChange gives a fraction, hence the factor of 100.
        CSingleLock lock(&inv.Lock, TRUE);
        inv.PriorClose = prior;
        p.TodaysPercent = inv.GetPercentChange() * 100;
    }
    p.Shares = FormatFloatWithCommas(t.GetSharesHeld(), 2, TRUE);
    p.AvgCost = t.GetAvgCostPerShare(0);
    p.TodaysGain = t.GetDayGain(prior, q.Last, q.QuoteTime, 1);
    p.TotalGain = t.GetGain(q.Last, 0);
    const float basis = t.GetCostBasis(0);
    // A zero basis shows 0 % instead of dividing by it. Otherwise a gain of 50 on a basis of 400
    // gives 12.5.
    p.TotalPercent = basis == 0 ? 0.0f : p.TotalGain / basis * 100;
    return TRUE;
}

// The figures of one group together with the flags that pick the layout. Values has meaning only
// while WithTotals is set; otherwise its entries stay zero.
struct TGroupFigures {
    CString Name;
    int Cash = 0;
    int Files = 0;
    int Investments = 0;
    long long TrainingMinutes = 0;
    BOOL HeaderRow = FALSE;
    BOOL TotalsRow = FALSE;
    BOOL WithTotals = FALSE;
    double Values[7] = {}; // value, cost, fees, gain, gain %, today's gain, today's %
};

// The row decides what is shown. No investment means the header row, an investment in an expanded
// group means the totals row, and an investment in a collapsed group leaves both flags off and
// gets the counts and the totals together.
TGroupFigures ReadGroup(CPortfolioGroup& group, CZEVAPortfolioInvestment* investment)
{
    TGroupFigures g;
    g.Name = group.Name;
    g.Cash = group.CountCashAccounts();
    g.Files = group.CountPredictionFiles();
    // Cash accounts are counted as investments by the group, so they are taken out here and shown
    // on a line of their own.
    g.Investments = group.GetInvestmentCount() - g.Cash;
    long long seconds = 0;
    {
        // The group's lock keeps the array steady during the walk, and each ResultsLock is taken
        // inside it. Code that needs both locks must take them in this order, or two threads can
        // block each other.
        CSingleLock lock(&group.Lock, TRUE);
        for (int i = 0; i < group.InvestmentCount; ++i) {
            CZEVAPortfolioInvestment* inv = group.Investments[i];
            if (!inv) continue;
            CSingleLock results(&inv->ResultsLock, TRUE);
            seconds += inv->PredSysResults.SpanA.GetTotalSeconds();
        }
    }
    // The seconds are summed first and divided once, so partial minutes add up: two files of 90
    // seconds give 3 minutes, not 1 + 1. What remains below a minute is dropped.
    g.TrainingMinutes = seconds / 60;
    g.HeaderRow = !investment;
    g.TotalsRow = investment && group.IsExpanded();
    // The header row gets no totals even when the group has trades.
    g.WithTotals = !g.HeaderRow && group.HasTrades(0);
    if (g.WithTotals) {
        const double cost = group.GetCostBasis(0);
        const double gain = group.GetGain(2);
        const double today = group.GetDayGain(1);
        // Today's percentage is taken on the value before today's gain: a market value of 1050
        // with a gain of 50 leaves 1000, which gives 5 %. A zero divisor shows 0.
        const double divisor = group.GetMarketValue(1) - today;
        g.Values[0] = group.GetMarketValue(2);
        g.Values[1] = cost;
        g.Values[2] = group.GetTotalCommissions(0);
        g.Values[3] = gain;
        g.Values[4] = cost > 0 ? gain / cost * 100 : 0;
        g.Values[5] = today;
        g.Values[6] = divisor == 0 ? 0 : today / divisor * 100;
    }
    return g;
}

// The block starts with a line break that sets it off from the counts above. A caller that shows
// it alone has to cut that break off.
CString TotalsBlock(const TGroupFigures& g)
{
    const CString tab = g.TotalsRow ? "\t\t" : "\t";
    const double* v = g.Values;
    return "\n\tTransaction Totals\nTotal Value:" + tab + SnapshotFixed(v[0]) + "\nTotal Cost:" + tab +
           SnapshotFixed(v[1]) + "\nTotal Fees:" + tab + SnapshotFixed(v[2]) + "\n\nTotal Gain:" + tab +
           SnapshotFixed(v[3]) + "\nTotal % Gain:" + tab + SnapshotFixed(v[4]) + "%\n\nToday's Gain:" + tab +
           SnapshotFixed(v[5]) + "\nToday's % Gain:" + tab + SnapshotFixed(v[6]) + "%";
}

// Works on its own copy and removes line breaks only, so tabs and spaces at the end stay.
CString WithoutTrailingBreaks(CString text)
{
    text.TrimRight("\n");
    return text;
}

// The format must hold exactly one %lld, because the value is passed as a long long. Plain int
// counts are widened by the parameter before they reach Format.
CString SnapshotWhole(LPCSTR format, long long value)
{
    CString text;
    text.Format(format, value);
    return text;
}

} // namespace

// Without a derived trade the tip stays as it was and FALSE is returned. With a device context the
// text is laid out and measured for drawing; without one it keeps its single tabs.
BOOL CSnapshotPopup::BuildPositionTip(TTip& tip)
{
    TPosition p;
    if (!ReadPosition(*tip.Investment, tip.Quote, p)) return FALSE;
    tip.Text = FormatHeader(tip.Quote, 2, FALSE) + "\n\nShares Owned:\t" + p.Shares + "\nAvg Cost:\t" +
               Price(tip.Quote, p.AvgCost) + "\nToday's Gain:\t" +
               SnapshotGain(p.TodaysGain, p.TodaysPercent) + "\nTotal Gain:\t" +
               SnapshotGain(p.TotalGain, p.TotalPercent);
    if (tip.DC) {
        ReserveChart(tip, m_ChartSize.cx, m_ChartSize.cy);
        // The drawing puts the values one tab further right.
        tip.Text.Replace("\t", "\t\t");
        // Measured after the tabs are doubled, since the wider text is the one that needs the
        // room.
        MeasureText(tip, CRect(0, 0, 500, 0), nullptr);
    }
    return TRUE;
}

// Draws in layers: the labels and plain values first, then the two gain lines over the rows left
// empty for them, each in its own colour, and the chart below the text.
BOOL CSnapshotPopup::DrawPosition(TDraw& d)
{
    TPosition p;
    if (!ReadPosition(*d.Investment, d.Quote, p)) return FALSE;
    const CString labels =
        FormatHeader(d.Quote, 0, FALSE) + "\n\nShares Owned:\nAvg Cost:\nToday's Gain:\nTotal Gain:";
    CString values =
        FormatHeader(d.Quote, 1, FALSE) + "\n\n\t\t" + p.Shares + "\n\t\t" + Price(d.Quote, p.AvgCost) + "\n";
    // The replacement covers the header's values too, which keeps the column in line with the
    // three tabs of the overlays.
    values.Replace("\t\t", "\t\t\t");
    const int height = DrawLabelsAndValues(d, labels, values);
    const CString today = m_nPriceMode == 1 ? Price(d.Quote, p.TodaysGain) : SnapshotFixed(p.TodaysGain);
    DrawOverlay(d, SnapshotLines(7) + "\t\t\t" + today + "  (" + SnapshotFixed(p.TodaysPercent) + "%)",
                p.TodaysGain > 0   ? kGreen
                : p.TodaysGain < 0 ? kRed
                                   : 0);
    DrawOverlay(d, SnapshotLines(8) + "\t\t\t" + SnapshotGain(p.TotalGain, p.TotalPercent),
                p.TotalGain > 0   ? kGreen
                : p.TotalGain < 0 ? kRed
                                  : 0);
    // The chart takes what is left of d.Content, so the text must be taken off first. The chart's
    // result goes on to FillPricesAfterChart but does not change the return value.
    MoveBelowText(d, height);
    FillPricesAfterChart(*d.Investment, DrawTransactionsChart(*d.Investment, d.DC, d.Content, 1));
    return TRUE;
}

BOOL CSnapshotPopup::BuildGroupTip(CPortfolioGroup* group, CZEVAPortfolioInvestment* investment, TTip& tip)
{
    const TGroupFigures g = ReadGroup(*group, investment);
    // A totals row without trades has nothing to show, so no pop-up is built.
    if (g.TotalsRow && !g.WithTotals) return FALSE;
    if (g.TotalsRow) {
        tip.Text = TotalsBlock(g).Mid(1);
    } else {
        // With the totals block present the count lines get one more tab. The cash line appears
        // only with cash accounts and the training line only with files, while the ZEVA Files line
        // is there even for 0.
        const BOOL wide = g.WithTotals;
        const CString cash =
            g.Cash > 0 ? SnapshotWhole(wide ? "Cash Accounts:\t\t%lld\n" : "Cash Accounts:\t%lld\n", g.Cash)
                       : CString();
        const CString training = g.Files > 0 ? SnapshotWhole(wide ? "TrainingTime:\t\t%lld Minutes\n"
                                                                  : "TrainingTime:\t%lld Minutes\n",
                                                             g.TrainingMinutes)
                                             : CString();
        tip.Text = WithoutTrailingBreaks(
            (wide ? "Group:\t\t\t" : "Group:\t\t") + g.Name +
            SnapshotWhole(wide ? "\nInvestments:\t\t%lld\n" : "\nInvestments:\t%lld\n", g.Investments) +
            cash + SnapshotWhole(wide ? "ZEVA Files:\t\t%lld\n" : "ZEVA Files:\t%lld\n", g.Files) + training +
            (wide ? TotalsBlock(g) : CString()));
    }
    MeasureIfDrawn(tip, CSize(0, 0));
    return TRUE;
}

BOOL CSnapshotPopup::DrawGroup(CPortfolioGroup* group, CZEVAPortfolioInvestment* investment, TDraw& d)
{
    const TGroupFigures g = ReadGroup(*group, investment);
    if (g.TotalsRow && !g.WithTotals) return FALSE;
    const CString totalsLabels =
        "\n\tTransaction Totals\nTotal Value:\nTotal Cost:\nTotal Fees:\n\nTotal Gain:\nTotal % "
        "Gain:\n\nToday's Gain:\nToday's % Gain:";
    const double* v = g.Values;
    const CString totalsValues = "\n\n\t\t\t" + SnapshotFixed(v[0]) + "\n\t\t\t" + SnapshotFixed(v[1]) +
                                 "\n\t\t\t" + SnapshotFixed(v[2]) + "\n\n\t\t\t" + SnapshotFixed(v[3]) +
                                 "\n\t\t\t" + SnapshotFixed(v[4]) + "%\n\n\t\t\t" + SnapshotFixed(v[5]) +
                                 "\n\t\t\t" + SnapshotFixed(v[6]) + "%";
    CString labels, values;
    // The line of the Total Gain value, counted from the first line.
    int gainLine = 0;
    if (g.TotalsRow) {
        // Mid(2) drops the leading break and tab and the tab is put back, so the heading moves up
        // to the first line. The values lose one break to match.
        labels = "\t" + totalsLabels.Mid(2);
        values = totalsValues.Mid(1);
        gainLine = 5;
    } else {
        const CString tabs = g.WithTotals ? "\t\t\t" : "\t\t";
        labels = WithoutTrailingBreaks(
            CString("Group:\nInvestments:\n") + (g.Cash > 0 ? "Cash Accounts:\n" : "") + "ZEVA Files:\n" +
            (g.Files > 0 ? "TrainingTime:\n" : "") + (g.WithTotals ? totalsLabels : CString()));
        values = WithoutTrailingBreaks(
            tabs + g.Name + "\n" + tabs + SnapshotWhole("%lld\n", g.Investments) +
            (g.Cash > 0 ? tabs + SnapshotWhole("%lld\n", g.Cash) : CString()) + tabs +
            SnapshotWhole("%lld\n", g.Files) +
            (g.Files > 0 ? tabs + SnapshotWhole("%lld Minutes\n", g.TrainingMinutes) : CString()) +
            (g.WithTotals ? totalsValues : CString()));
        // The three fixed count lines and the optional ones come first, then six more down to the
        // gain. With cash accounts but no files that is 3 + 1 + 0 + 6 = 10. The conditions must
        // stay the same as those that add the lines above.
        gainLine = 3 + (g.Cash > 0) + (g.Files > 0) + 6;
    }
    const int height = DrawLabelsAndValues(d, labels, values);
    if (g.WithTotals) {
        // Negative figures again in red, then positive ones in green.
        for (int sign = -1; sign <= 1; sign += 2) {
            // A figure without the sign of this pass leaves just its line break, so the rows below
            // keep their place. With a total gain of 120 and a day gain of -4, the red pass writes
            // the day rows and the green pass the total rows.
            const auto part = [&](double x, const CString& text, LPCSTR otherwise) {
                return x * sign > 0 ? text : CString(otherwise);
            };
            // Each percentage takes the colour of its amount, not of its own sign. Zero figures
            // match neither pass and stay as first drawn.
            const CString overlay = SnapshotLines(gainLine) +
                                    part(v[3], "\t\t\t" + SnapshotFixed(v[3]) + "\n", "\n") +
                                    part(v[3], "\t\t\t" + SnapshotFixed(v[4]) + "%\n", "\n") + "\n" +
                                    part(v[5], "\t\t\t" + SnapshotFixed(v[5]) + "\n", "\n") +
                                    part(v[5], "\t\t\t" + SnapshotFixed(v[6]) + "%", "");
            if ((sign < 0 && (v[3] < 0 || v[5] < 0)) || (sign > 0 && (v[3] > 0 || v[5] > 0)))
                DrawOverlay(d, overlay, sign < 0 ? kRed : kGreen);
        }
    }
    MoveBelowText(d, height);
    return TRUE;
}
