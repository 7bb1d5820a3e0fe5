// The prediction-system and trade-system pop-ups, each with a confidence gauge and a mini chart.
#include "app/portfolioui/MiniCharts.h"
#include "app/portfolioui/PortfolioColumns.h"
#include "app/portfolioui/SnapshotPopup.h"
#include "foundation/time/TimeEx.h"
#include "portfolio/PortfolioInvestment.h"

namespace {

// Confidence loses a point per bar after the first three since the training.
constexpr int kSnapshotConfidenceGrace = 3;
// Used when the caller brings no ranges of its own. Ranges count from 1, while the prediction
// indices count from 0.
constexpr int kSnapshotDefaultRanges[3] = {1, 2, 3};

// One of the three prediction points: value, and its date texts (empty without a time).
struct TPredictionPoint {
    // Stays 0 when no prediction can be read for the point; its title is shown all the same.
    float Value = 0;
    CString Title;
    CString DateTime; // intraday
    CString Weekday;  // daily
    CString Date;     // daily
};

// A copy of what the pop-up shows, so that no lock is needed while text is formatted and drawn.
struct TPredictionSnapshot {
    BOOL Intraday = FALSE;
    int Confidence = 0;
    TPredictionPoint Points[3];
};

// FALSE when the investment has no trained prediction to show.
BOOL ReadPrediction(CZEVAPortfolioInvestment& inv, const int* ranges, BOOL needResults,
                    TPredictionSnapshot& s)
{
    // Tested first, before a lock is taken: without a prediction file there is nothing to read.
    if (inv.GetPredictionFile().IsEmpty()) return FALSE;
    if (!ranges) ranges = kSnapshotDefaultRanges;
    {
        // Covers the reading of the results only and is released before the predictions are looked
        // up below.
        CSingleLock lock(&inv.ResultsLock, TRUE);
        const TPredSysResults& r = inv.PredSysResults;
        if (r.ResultTime.GetTime() == 0 || r.StatInt <= 0) return FALSE;
        // The tip asks for counted results and the drawing does not, so a drawing can go ahead
        // where a tip is refused.
        if (needResults && r.GetTotalCount() <= 0) return FALSE;
        s.Confidence = r.GetConfidence(kSnapshotConfidenceGrace, inv.DataBarSpan);
    }
    // A bar shorter than a day, 86400 seconds, is intraday. Hourly bars of 3600 seconds get date
    // and time, daily bars a weekday and a date.
    s.Intraday = inv.DataBarSpan.GetTotalSeconds() < 86400;
    // Range 1 is index 0. LocatePredictionIndex may move the index it is given, and the other
    // points are counted from the moved one.
    int first = ranges[0] - 1;
    inv.LocatePredictionIndex(&first);
    for (int k = 0; k < 3; ++k) {
        int index = first;
        if (k > 0) {
            // Ranges of 1, 3 and 5 lie 0, 2 and 4 places after the first point. Each index is
            // located again, as it may need moving by itself.
            index += ranges[k] - ranges[0];
            inv.LocatePredictionIndex(&index);
        }
        TPredictionPoint& p = s.Points[k];
        p.Title = FormatColumnTitle(55 + k, ranges, 1, 0);
        __time64_t t = 0;
        // Both outputs are reset on failure, so that nothing half filled is shown.
        if (!inv.GetPredictionAndTimeAt(index, &p.Value, &t)) {
            p.Value = 0;
            t = 0;
        }
        // Without a time the date texts stay empty, but the point keeps its row.
        if (t == 0) continue;
        const CTime time(t);
        if (s.Intraday) {
            p.DateTime = FormatDateTime(time, 0);
        } else {
            p.Weekday = time.Format("%a");
            p.Date = FormatDate(time, 0);
        }
    }
    return TRUE;
}

// The texts not used for the bar length are empty, so the caller need not know which form applies.
CString PointDates(const TPredictionSnapshot& s, const TPredictionPoint& p)
{
    return s.Intraday ? p.DateTime : p.Weekday + " " + p.Date;
}

} // namespace

BOOL CSnapshotPopup::BuildPredictionTip(TTip& tip)
{
    TPredictionSnapshot s;
    if (!ReadPrediction(*tip.Investment, tip.Ranges, TRUE, s)) return FALSE;
    CString text = FormatHeader(tip.Quote, 2, FALSE) + "\n";
    for (const TPredictionPoint& p : s.Points)
        text += "\n" + p.Title + "\t" + Price(tip.Quote, p.Value) + "    " + PointDates(s, p);
    // A drawn pop-up shows the confidence on its gauge and needs room for gauge and chart, so the
    // text leaves it out. Without a device context it becomes a line of text.
    if (tip.DC) {
        tip.Text = text;
        MeasureIfDrawn(tip, CSize(m_ChartSize.cx, m_ChartSize.cy + m_GaugeSize.cy));
    } else {
        CString confidence;
        confidence.Format("\nConf. Level:\t%i%%", s.Confidence);
        tip.Text = "\n" + text + confidence;
    }
    return TRUE;
}

BOOL CSnapshotPopup::DrawPrediction(TDraw& d)
{
    TPredictionSnapshot s;
    if (!ReadPrediction(*d.Investment, d.Ranges, FALSE, s)) return FALSE;
    CString labels = FormatHeader(d.Quote, 0, FALSE) + "\n";
    CString values = FormatHeader(d.Quote, 1, FALSE) + "\n";
    for (const TPredictionPoint& p : s.Points) {
        labels += "\n" + p.Title;
        values += "\n\t\t" + Price(d.Quote, p.Value) + "    " + PointDates(s, p);
    }
    // The gauge and then the chart go into what the text leaves of d.Content, so this order must
    // stay.
    MoveBelowText(d, DrawLabelsAndValues(d, labels, values));
    DrawGauge(d, s.Confidence);
    const int drawn = DrawPredictionChart(*d.Investment, d.DC, d.Content);
    FillPricesAfterChart(*d.Investment, drawn);
    // Returns what the chart reported: with no chart the pop-up does not count as drawn, even
    // though text and gauge are already there.
    return drawn;
}

namespace {

// FALSE when the investment has no trade system to show.
BOOL ReadTradeSystem(CZEVAPortfolioInvestment& inv, BOOL needTraining, TTradeSysResults& results,
                     TTradeRecommendation& rec, int* confidence)
{
    if (inv.GetPredictionFile().IsEmpty()) return FALSE;
    // Works on the caller's copy from here on, so the investment's own results are not held while
    // the recommendation is built.
    inv.CopyTradeSysResults(&results);
    if (needTraining && (results.GetResultsTime() <= 0 || results.HoldingLimit <= 0)) return FALSE;
    // The recommendation points into the caller's results and must not outlive them. Both callers
    // declare the results first, so they are destroyed last.
    rec.Results = &results;
    if (!inv.BuildRecommendation(&rec)) return FALSE;
    *confidence = results.GetRemainingBars(kSnapshotConfidenceGrace);
    return TRUE;
}

} // namespace

BOOL CSnapshotPopup::BuildTradeSystemTip(TTip& tip)
{
    TTradeSysResults results;
    TTradeRecommendation rec;
    int confidence = 0;
    if (!ReadTradeSystem(*tip.Investment, TRUE, results, rec, &confidence)) return FALSE;
    const CString head = FormatHeader(tip.Quote, 2, FALSE) + "\n\nCurrent Position:\t" + rec.PositionText +
                         "\nStop Loss:\t" + rec.StopLossText;
    const CString entry = "\n\n\tLast Trade Info\nEntry Date:\t" + rec.EntryDateText + "\nEntry Price:\t" +
                          rec.EntryPriceText + rec.ProfitText;
    const CString exit = "\nExit Date:\t" + rec.ExitDateText + "\nExit Price:\t" + rec.ExitPriceText;
    // As with the prediction, the level is text only when there is no gauge. It then stands
    // between the stop loss and the last trade, and an empty line sets off the exit.
    if (tip.DC) {
        tip.Text = head + entry + exit;
        MeasureIfDrawn(tip, CSize(m_ChartSize.cx, m_ChartSize.cy + m_GaugeSize.cy));
    } else {
        CString level;
        level.Format("\nConf. Level:\t%i%%", confidence);
        tip.Text = head + level + entry + "\n" + exit;
    }
    return TRUE;
}

BOOL CSnapshotPopup::DrawTradeSystem(TDraw& d)
{
    TTradeSysResults results;
    TTradeRecommendation rec;
    int confidence = 0;
    if (!ReadTradeSystem(*d.Investment, FALSE, results, rec, &confidence)) return FALSE;
    const CString labels =
        FormatHeader(d.Quote, 0, FALSE) +
        "\n\nCurrent Pos:\t\nStop Loss:\t\n\n\tLast Trade Info\nEntry Date:\t\nEntry Price:\t\n"
        "Exit Date:\t\nExit Price:\t";
    // The position's row has tabs but no text here, because it is drawn separately in bold below.
    const CString values = FormatHeader(d.Quote, 1, FALSE) + "\n\n\t\t\n\t\t" + rec.StopLossText +
                           "\n\n\n\t\t" + rec.EntryDateText + "\n\t\t" + rec.EntryPriceText + rec.ProfitText +
                           "\n\t\t" + rec.ExitDateText + "\n\t\t" + rec.ExitPriceText;
    const int height = DrawLabelsAndValues(d, labels, values);
    // The position in bold on its line, in the record's colour.
    CRect rect(d.Content);
    rect.left += 3;
    CFont* old = d.DC->SelectObject(GetBoldFont());
    // The colour and the font are both put back after the line, so that later drawing on this
    // context does not inherit them.
    d.DC->SetTextColor(static_cast<COLORREF>(rec.TextColor));
    // Five breaks reach the position's row: three in the header and two after it. A change to the
    // rows above must be followed here.
    d.DC->DrawText("\n\n\n\n\n\t\t" + rec.PositionText, &rect, DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
    d.DC->SetTextColor(0);
    d.DC->SelectObject(old);
    MoveBelowText(d, height);
    DrawGauge(d, confidence);
    const int drawn = DrawTradeSystemChart(*d.Investment, d.DC, d.Content, 1);
    FillPricesAfterChart(*d.Investment, drawn);
    return drawn;
}
