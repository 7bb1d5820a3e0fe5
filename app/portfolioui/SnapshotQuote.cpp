// The quote, latest-news, retracement and fundamentals pop-ups.
#include <algorithm>

#include "app/portfolioui/MiniCharts.h"
#include "app/portfolioui/SnapshotPopup.h"
#include "foundation/base/StringHelpers.h"
#include "foundation/market/NewsArticle.h"
#include "foundation/time/TimeEx.h"
#include "platform/gui/Gdi.h"
#include "portfolio/PortfolioInvestment.h"

namespace {

constexpr int kNewsWrapCharacters = 38;
// What the headline wrapping keeps free on each side of a line.
constexpr int kNewsWrapMargin = 30;

// The format must hold one floating-point conversion. It may carry a line break as well, which the
// fundamentals use to end their rows.
CString SnapshotNumber(LPCSTR format, double value)
{
    CString text;
    text.Format(format, value);
    return text;
}

// Expects percent, so callers that hold a ratio multiply by 100 first.
CString SnapshotPercent(double value)
{
    return SnapshotNumber("%0.2f", value) + "%";
}

COLORREF SnapshotSignColour(double value)
{
    return value > 0 ? CSnapshotPopup::kGreen : value < 0 ? CSnapshotPopup::kRed : 0;
}

// The article is copied while the lock is held, so the caller can wrap and format it afterwards
// without blocking other users of the investment.
CNewsArticle LatestNewsOf(CZEVAPortfolioInvestment& investment)
{
    CSingleLock lock(&investment.Lock, TRUE);
    return investment.LatestNews;
}

// The width of a single line as the pop-up lays it out, tabs expanded.
CNewsArticle::TextWidthFunc WidthOver(CDC* dc)
{
    // Only measures, as DT_CALCRECT draws nothing. The result depends on the font selected in the
    // context at the time of the call, so callers select theirs first, and the context must live
    // as long as the function is in use.
    return [dc](const CString& text) {
        CRect r(0, 0, 0, 0);
        dc->DrawText(text, &r, DT_CALCRECT | DT_SINGLELINE | DT_EXPANDTABS | DT_NOPREFIX);
        return static_cast<int>(r.Width());
    };
}

} // namespace

// Divides by 1000 until the value is below 1000 or the last suffix is reached: 2530000 with two
// decimals becomes "2.53M". Past billions the number just grows, so 4.2 trillion reads "4200.00B".
CString AbbreviateNumber(double value, int decimals)
{
    static const char* const kSuffixes[] = {"", "K", "M", "B"};
    int divisions = 0;
    while (value >= 1000 && divisions < 3) {
        value /= 1000;
        ++divisions;
    }
    CString format;
    // The doubled percent signs survive this first formatting: two decimals give "%0.2f%s", which
    // the next call fills with the number and its suffix.
    format.Format("%%0.%if%%s", decimals);
    CString text;
    text.Format(format.GetString(), value, kSuffixes[divisions]);
    return text;
}

// ---- quote ------------------------------------------------------------------------------------------

BOOL CSnapshotPopup::BuildQuoteTip(TTip& tip)
{
    const TSnapshotQuote& q = tip.Quote;
    // A volume or opening price of zero counts as not available and is shown as text.
    const CString volume = q.Volume > 0 ? FormatWithThousands(q.Volume) : CString("na");
    const CString open = q.Open > 0 ? Price(q, q.Open) : CString("N/A");
    CString text = FormatHeader(q, 2, TRUE) + "\n\nDay's Change:\t" + Price(q, q.NetChange) + "  (" +
                   SnapshotPercent(q.ChangePercent()) + ")\nVolume:\t\t" + volume;
    // The ratio is a fraction of 1, so 1.25 appears as 125.00%. The row is left out without an
    // estimate, and DrawQuote drops its label under the same condition.
    if (q.HasEstVolume()) text += "\nEst. Volume:\t" + SnapshotPercent(q.EstVolumeRatio * 100);
    text += "\nDay's Range:\t" + Price(q, q.Low) + " - " + Price(q, q.High) + "\nPrior Close:\t" +
            Price(q, q.PriorClose()) + "\nOpen:\t\t" + open;
    tip.Text = text;
    MeasureIfDrawn(tip, m_ChartSize);
    return TRUE;
}

// The plain column leaves the rows of Day's Change and Est. Volume empty, and coloured overlays
// fill them afterwards. Labels, values and overlay line numbers must therefore change together.
BOOL CSnapshotPopup::DrawQuote(TDraw& d)
{
    const TSnapshotQuote& q = d.Quote;
    const BOOL bidAsk = q.HasBidAsk();
    const BOOL est = q.HasEstVolume();
    const CString labels =
        FormatHeader(q, 0, TRUE) +
        (est ? "\n\nDay's Change:\nVolume:\nEst. Volume:\nDay's Range:\nPrior Close:\nOpen:"
             : "\n\nDay's Change:\nVolume:\nDay's Range:\nPrior Close:\nOpen:");
    const CString volume = q.Volume > 0 ? FormatWithThousands(q.Volume) : CString("na");
    const CString open = q.Open > 0 ? Price(q, q.Open) : CString("N/A");
    // The three breaks pass over the Day's Change row, and the double break after the volume
    // passes over the estimate when there is one.
    const CString values = FormatHeader(q, 1, TRUE) + "\n\n\n\t\t" + volume + (est ? "\n\n\t\t" : "\n\t\t") +
                           Price(q, q.Low) + " - " + Price(q, q.High) + "\n\t\t" + Price(q, q.PriorClose()) +
                           "\n\t\t" + open;
    const int height = DrawLabelsAndValues(d, labels, values);
    if (est) {
        const double ratio = q.EstVolumeRatio;
        // The line number counts three breaks in the header, or five with bid and ask, and four
        // more down to the estimate: 7 or 9. A ratio of 0.8 is red, 1.2 is green and 1.0 stays
        // black.
        DrawOverlay(d, SnapshotLines(bidAsk ? 9 : 7) + "\t\t" + SnapshotPercent(ratio * 100),
                    ratio < 0.9   ? kRed
                    : ratio > 1.1 ? kGreen
                                  : 0);
    }
    DrawOverlay(d,
                SnapshotLines(bidAsk ? 7 : 5) + "\t\t" + Price(q, q.NetChange) + "  (" +
                    SnapshotPercent(q.ChangePercent()) + ")",
                SnapshotSignColour(q.NetChange));
    MoveBelowText(d, height);
    FillPricesAfterChart(*d.Investment, DrawPriceChart(*d.Investment, d.DC, d.Content, 0, 1));
    return TRUE;
}

// ---- latest news -------------------------------------------------------------------------------------

BOOL CSnapshotPopup::BuildNewsTip(TTip& tip)
{
    const CNewsArticle news = LatestNewsOf(*tip.Investment);
    // Without a headline there is no news pop-up, and the tip is left as it was.
    if (news.m_Headline.IsEmpty()) return FALSE;
    const CString head =
        FormatHeader(tip.Quote, 2, FALSE) + "\n\n\tLatest News\nDate:\t\t" + FormatDateTime(news.m_Time, 0);
    CString wrapped;
    if (tip.DC) {
        // The widths must be taken in the font of the pop-up, so it is selected for both
        // measurements and the old one is put back before MeasureIfDrawn.
        CFont* old = tip.DC->SelectObject(GetNormalFont());
        CRect measured(0, 0, 500, 0);
        tip.DC->DrawText(head + "\n", &measured, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
        // The headline is wrapped to the width of the head above it. The extra 60 is twice the
        // margin of 30, so a head of 220 gives a rectangle of 280 with 220 usable.
        wrapped = news.FormatWrapped(WidthOver(tip.DC), CRect(0, 0, measured.Width() + 60, 0), "\t\t", TRUE,
                                     kNewsWrapCharacters);
        tip.DC->SelectObject(old);
    } else {
        // Without a device context a character counts as one unit of width. The rectangle is then
        // 38 + 3 + 60 = 101 characters wide, and the margins leave 41 of them.
        const auto characters = [](const CString& text) { return text.GetLength(); };
        // Lines of at most 38 characters after the prefix.
        wrapped =
            news.FormatWrapped(characters, CRect(0, 0, kNewsWrapCharacters + 3 + 2 * kNewsWrapMargin, 0),
                               "\t\t", TRUE, kNewsWrapCharacters);
    }
    wrapped.TrimRight();
    // No tabs follow the label, because the wrapped text brings its own prefix of two.
    tip.Text = head + "\nArticle:" + wrapped;
    MeasureIfDrawn(tip, m_ChartSize);
    return TRUE;
}

BOOL CSnapshotPopup::DrawNews(TDraw& d)
{
    const CNewsArticle news = LatestNewsOf(*d.Investment);
    if (news.m_Headline.IsEmpty()) return FALSE;
    CRect wrapRect(d.Content);
    // Only the copy used for wrapping is narrowed by 25; the text itself is still drawn in the
    // full d.Content.
    wrapRect.right -= 25;
    CFont* old = d.DC->SelectObject(GetNormalFont());
    CString wrapped = news.FormatWrapped(WidthOver(d.DC), wrapRect, "\t\t", TRUE, kNewsWrapCharacters);
    d.DC->SelectObject(old);
    wrapped.TrimRight();
    const CString labels = FormatHeader(d.Quote, 0, FALSE) + "\n\n\tLatest News\nDate:\nArticle:";
    const CString values =
        FormatHeader(d.Quote, 1, FALSE) + "\n\n\n\t\t" + FormatDateTime(news.m_Time, 0) + "\n" + wrapped;
    const int height = DrawLabelsAndValues(d, labels, values);
    // Kept so that the area can be given back when no chart was drawn. The pop-up still counts as
    // drawn then, since the news itself is on it.
    const CRect before = d.Content;
    MoveBelowText(d, height);
    const int drawn = DrawPriceChart(*d.Investment, d.DC, d.Content, 0, 1);
    FillPricesAfterChart(*d.Investment, drawn);
    if (!drawn) d.Content = before;
    return TRUE;
}

// ---- retracement -------------------------------------------------------------------------------------

BOOL CSnapshotPopup::BuildRetracementTip(TTip& tip)
{
    const TSnapshotQuote& q = tip.Quote;
    // Highs run from index 2 down to 0 and lows from 0 up to 2, so the two innermost levels meet
    // where one row ends and the next begins. DrawRetracement lists them in the same order.
    tip.Text = FormatHeader(q, 2, FALSE) + "\n\n\tRetracement Values\nHigh:\t\t" + Price(q, q.HighLevels[2]) +
               "; " + Price(q, q.HighLevels[1]) + "; " + Price(q, q.HighLevels[0]) + "\nLow:\t\t" +
               Price(q, q.LowLevels[0]) + "; " + Price(q, q.LowLevels[1]) + "; " + Price(q, q.LowLevels[2]);
    MeasureIfDrawn(tip, m_RetracementSize);
    return TRUE;
}

BOOL CSnapshotPopup::DrawRetracement(TDraw& d)
{
    const TSnapshotQuote& q = d.Quote;
    const CString labels = FormatHeader(q, 0, FALSE) + "\n\n\tRetracement Values\nHigh:\nLow:";
    const CString values = FormatHeader(q, 1, FALSE) + "\n\n\n\t\t" + Price(q, q.HighLevels[2]) + "; " +
                           Price(q, q.HighLevels[1]) + "; " + Price(q, q.HighLevels[0]) + "\n\t\t" +
                           Price(q, q.LowLevels[0]) + "; " + Price(q, q.LowLevels[1]) + "; " +
                           Price(q, q.LowLevels[2]);
    MoveBelowText(d, DrawLabelsAndValues(d, labels, values));
    // The outcome of the chart is the outcome of the pop-up, unlike the quote and news drawings,
    // which return TRUE without one.
    return DrawSupportResistance(*d.Investment, d.DC, d.Content);
}

// ---- fundamentals ------------------------------------------------------------------------------------

CString CSnapshotPopup::FormatFundamentals(const TSnapshotQuote& q, int mode) const
{
    // Mode 0 gives the labels, 1 the values and 2 both together for the tip. The two columns are
    // built by separate calls, so whether a row appears must depend on the quote and never on the
    // mode, or labels and values would slip apart.
    CString text = FormatHeader(q, mode, FALSE) + "\n\n";
    // One line: its label, its value, and both in one (label and value parts of the tip).
    const auto line = [&](LPCSTR label, LPCSTR both, const CString& value) {
        // In mode 0 the break comes with the label; in the other modes it comes with the value.
        text += mode == 0 ? CString(label) : mode == 1 ? "\t\t" + value : CString(both) + value;
    };
    // Both ends must be known, as half a range is not shown.
    if (q.Week52Low > 0 && q.Week52High > 0)
        line("52wk Range:\n", "52wk Range:\t", Price(q, q.Week52Low) + " - " + Price(q, q.Week52High) + "\n");
    if (q.AvgVolume > 0) line("Avg Volume:\n", "Avg Volume:\t", FormatWithThousands(q.AvgVolume) + "\n");
    // The two earnings rows stay even at zero, while the rows below are left out.
    line("Earnings:\n", "Earnings:\t", SnapshotNumber("%0.2f\n", q.Earnings));
    line("Est Earnings:\n", "Est Earnings:\t", SnapshotNumber("%0.2f\n", q.EstEarnings));
    if (q.Yield != 0) line("Yield:\n", "Yield:\t\t", SnapshotNumber("%0.2f\n", q.Yield));
    if (q.Dividend != 0) line("Dividend:\n", "Dividend Rate:\t", SnapshotNumber("%0.2f\n", q.Dividend));
    if (q.PERatio != 0) line("P/E Ratio:\n", "P/E Ratio:\t", SnapshotNumber("%0.2f\n", q.PERatio));
    if (q.Beta != 0) line("Beta:\n", "Beta:\t\t", SnapshotNumber("%0.2f\n", q.Beta));
    // The drawn column shortens the number to fit: 2530000000 is "2.53B" there and written in full
    // in the tip. As the last row it carries no break.
    if (q.MarketCap != 0)
        line("Market Cap:", "Market Cap:\t",
             mode == 1 ? AbbreviateNumber(q.MarketCap, 2) : SnapshotNumber("%0.0f", q.MarketCap));
    // Removes the break left at the end when there is no market cap.
    text.TrimRight();
    return text;
}

BOOL CSnapshotPopup::BuildFundamentalsTip(TTip& tip)
{
    tip.Text = FormatFundamentals(tip.Quote, 2);
    MeasureIfDrawn(tip, CSize(0, 0));
    return TRUE;
}

BOOL CSnapshotPopup::DrawFundamentals(TDraw& d)
{
    // No chart follows, so the height of the text is not needed.
    DrawLabelsAndValues(d, FormatFundamentals(d.Quote, 0), FormatFundamentals(d.Quote, 1));
    return TRUE;
}
