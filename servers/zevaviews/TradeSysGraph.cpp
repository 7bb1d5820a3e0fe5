/*
 * Paints the trade system's price chart with an optional volume chart below it, and marks the
 * trades on the price chart. PaintGraph finds the value ranges, sizes the plots around their
 * labels, then draws in layers: background, trade bands, frames and axes, prices, volume bars and
 * finally trade markers. DrawTrades therefore runs twice, with pass 1 for the bands and pass 0 for
 * the markers. The frames and lines belong to the caller, and the frames' axis settings are
 * overwritten during a paint. The resulting rectangles and ranges go back through the layout.
 */
#include "servers/zevaviews/TradeSysGraph.h"

#include <algorithm>
#include <cmath>

#include "foundation/base/NumberFormat.h"
#include "foundation/market/SymbolRules.h"
#include "foundation/trading/TTransactionsGroup.h"
#include "uilib/ColorScheme.h"
#include "uilib/DrawingHelpers.h"
#include "uilib/InteractiveGraphWnd.h"
#include "uilib/MoneyFlowData.h"

namespace {

// The row is the marker kind: 0 long entry, 1 long exit, 2 short entry, 3 short exit, as
// DrawTrades passes them. Colours run from the outermost ring inwards, so kind 2 is red outside
// and green inside, and kind 3 the reverse.
constexpr COLORREF kRings[4][kMarkerRings] = {
    {kGraphDarkGreen, kGraphGreen, kGraphDarkGreen, kGraphDarkGreen, kGraphGreen, kGraphDarkGreen},
    {kGraphDarkRed, kGraphRed, kGraphDarkRed, kGraphDarkRed, kGraphRed, kGraphDarkRed},
    {kGraphDarkRed, kGraphRed, kGraphDarkRed, kGraphDarkGreen, kGraphGreen, kGraphDarkGreen},
    {kGraphDarkGreen, kGraphGreen, kGraphDarkGreen, kGraphDarkRed, kGraphRed, kGraphDarkRed},
};
constexpr int kVolumeLabelLimit = 99999;
constexpr int kSecurityFuture = 3;
constexpr int kSecurityForex = 4;

// The result points into pens and is valid only as long as that object. A colour without its own
// case gets the dark green pen.
const CPen* PenOf(const TTradeGraphPens& pens, COLORREF colour)
{
    switch (colour) {
    case kGraphRed: return &pens.red;
    case kGraphDarkRed: return &pens.darkRed;
    case kGraphGreen: return &pens.green;
    default: return &pens.darkGreen;
    }
}

// Widens the range passed in rather than starting a new one, so the caller must seed it, and can
// call twice to cover highs and lows together. NaN values fail both comparisons and leave the
// range as it was.
void MinMax(const float* values, int count, float& minimum, float& maximum)
{
    for (int i = 0; i < count; ++i) {
        minimum = std::min(minimum, values[i]);
        maximum = std::max(maximum, values[i]);
    }
}

} // namespace

TTradeGraphPens::TTradeGraphPens()
{
    red.CreatePen(PS_SOLID, 1, kGraphRed);
    darkRed.CreatePen(PS_SOLID, 1, kGraphDarkRed);
    green.CreatePen(PS_SOLID, 1, kGraphGreen);
    darkGreen.CreatePen(PS_SOLID, 1, kGraphDarkGreen);
}

const COLORREF* MarkerRingColours(int kind)
{
    // Clamping keeps the row index inside the table: -1 reads row 0 and 9 reads row 3.
    return kRings[std::clamp(kind, 0, 3)];
}

void DrawTradeMarker(CDC* dc, int kind, int x, int y, const TTradeGraphPens& pens)
{
    if (!dc) return;
    const COLORREF* rings = MarkerRingColours(kind);
    const int saved = dc->SaveDC();
    for (int ring = 0; ring < kMarkerRings; ++ring) {
        // Radii run from kMarkerRings down to 1, one pixel apart, so the one-pixel rings form a
        // nearly filled disc.
        const int radius = kMarkerRings - ring;
        dc->SelectObject(const_cast<CPen*>(PenOf(pens, rings[ring])));
        // A start equal to the end draws the whole circle.
        dc->Arc(x - radius, y - radius, x + radius, y + radius, x + radius, y, x + radius, y);
    }
    // Puts the caller's pen back. A pen left selected would still be in use by the device context
    // when its owner tries to delete it.
    dc->RestoreDC(saved);
}

void DrawTrades(CDC* dc, const CRect& area, float priceMin, float priceMax, int pass,
                const TTradeGraphData& data, const TTradeGraphPens& pens)
{
    // The count test also protects the division by count - 1 below.
    if (!dc || !data.tradeSystemReady || !data.times || !data.trades || data.count < 2) return;
    TTransactionsGroup& group = *data.trades;
    const int trades = group.GetTradeCount();
    if (trades <= 0 || !group.GetTrade(0)) return;
    const int saved = dc->SaveDC();
    dc->IntersectClipRect(area);
    // Half the distance between two bars. An area 400 wide with 101 bars gives 400 / 100 / 2 = 2,
    // hence an inset of 2.5, or 3.5 for price bars, which keeps the first and last bars off the
    // edges.
    const double halfBar = static_cast<double>(area.Width()) / (data.count - 1) / 2;
    const double inset = (data.ohlc ? 1.5 : 0.5) + halfBar;
    const double left = area.left + inset, right = area.right - inset;
    for (int i = 0; i < trades; ++i) {
        // The flag is read before each trade so that a long list can be cut short. Leaving by
        // break rather than return still reaches RestoreDC, which removes the clip region.
        if (data.stop && data.stop->load()) break;
        const TTrade* trade = group.GetTrade(i);
        int entryX = 0, exitX = 0;
        if (!trade || !trade->GetPlotRange(data.times, data.count, left, right, 0.5, 20, &entryX, &exitX))
            continue;
        const bool isShort = trade->Short == 1;
        if (pass == 1) {
            const COLORREF colour = isShort ? kShortTradeColour : kLongTradeColour;
            // The band reaches one pixel past the entry and exit and two past the top and bottom;
            // the clip region set above cuts off whatever falls outside the plot.
            const CRect region(entryX - 1, area.top - 2, exitX + 1, area.bottom + 2);
            FillGradientRect(dc, region, BlendColors(colour, data.top, 0.5),
                             BlendColors(colour, data.bottom, 0.5), GRADIENT_FILL_RECT_V);
            continue;
        }
        // The lowest price maps to the bottom edge and the highest to the top, because pixel rows
        // count downwards.
        const auto y = [&](float price) {
            return static_cast<int>(ValueToPixel(
                static_cast<double>(price), static_cast<double>(priceMin), static_cast<double>(priceMax),
                static_cast<double>(area.bottom), static_cast<double>(area.top)));
        };
        DrawTradeMarker(dc, isShort ? 2 : 0, entryX, y(trade->EntryPrice), pens);
        // A trade without an exit price gets its entry marker alone.
        if (trade->ExitPrice > 0) DrawTradeMarker(dc, isShort ? 3 : 1, exitX, y(trade->ExitPrice), pens);
    }
    dc->RestoreDC(saved);
}

namespace {

// The width of the widest value label, plus 2.
int LabelMargin(CDC* dc, const TTradeGraphData& data, float priceMax, double volumeMax)
{
    // The scaled price is measured as a whole number and the real label separately below, because
    // either can be wider: 12.3456 gives "12345 " here but "12.3456" with four decimals.
    double widest = priceMax * 1000.0;
    if (data.volume) widest = std::max(widest, volumeMax / VolumeLabelDivisor(volumeMax));
    CString text;
    text.Format("%i ", static_cast<int>(widest));
    CFont* previous = data.labelFont ? dc->SelectObject(data.labelFont) : nullptr;
    int width = dc->GetTextExtent(text).cx + 2;
    CString price;
    if (data.fractionMode >= 0)
        FormatPriceFraction(priceMax, data.fractionMode, data.fractionDecimals, price);
    else
        price.Format("%0.*f", data.decimals, static_cast<double>(priceMax));
    width = std::max(width, static_cast<int>(dc->GetTextExtent(price).cx) + 2);
    if (previous) dc->SelectObject(previous);
    return width;
}

// Reads the first time without a check, so there must be at least one; PaintGraph calls it only
// with times present and three or more bars.
int DateHeight(CDC* dc, const TTradeGraphData& data, const stGraphAxis& axis)
{
    const CString first = CTime(data.times[0]).Format(axis.TimeFormat);
    CFont* previous = axis.Font ? dc->SelectObject(axis.Font) : nullptr;
    const int height = dc->GetTextExtent(first).cy + 2;
    if (previous) dc->SelectObject(previous);
    return height;
}

void DrawFrame(CDC* dc, stGraphFrame& frame, const CRect& area, double minimum, double maximum, int divisions)
{
    frame.Rect = area;
    stGraphAxis& y = frame.Axes[1];
    // The first end of the range is the top of the axis, so the maximum goes there.
    y.RangeFirst = maximum;
    y.RangeSecond = minimum;
    y.Divisions = divisions;
    DrawChartFrame(dc, frame);
}

void DrawTimeAxis(CDC* dc, stGraphFrame& timeFrame, const CRect& area, const TTradeGraphData& data,
                  bool labels)
{
    stGraphAxis& x = timeFrame.Axes[0];
    x.Times = data.times;
    x.TimeCount = data.count;
    x.TimesShown = std::min(5, data.count);
    x.TimeFormat = data.intraday ? "%#I:%M %p" : "%x";
    x.ShowLabels = labels ? 1 : 0;
    DrawGraphXAxis(dc, area.left, area.top, area.right, area.bottom, x);
    if (data.intraday) {
        // Works on a copy so that switching the labels off for the separators leaves the caller's
        // axis as it was set above.
        stGraphAxis separators = x;
        separators.ShowLabels = 0;
        DrawDaySeparators(dc, area.left, area.top, area.right, area.bottom, separators);
    }
}

} // namespace

BOOL PaintGraph(CDC* dc, const CRect& client, const TTradeGraphData& data, TGraphLine<float>& priceLine,
                TGraphLine<float>& volumeLine, stGraphFrame& priceFrame, stGraphFrame& timeFrame,
                const TTradeGraphPens& pens, TTradeGraphLayout* layout)
{
    if (!dc) return FALSE;
    // Comes before the data checks, so a call that returns FALSE for lack of data still leaves a
    // painted background. The layout is not written in that case.
    FillGradientRect(dc, client, data.top, data.bottom, GRADIENT_FILL_RECT_V);
    if (data.count < 3 || !data.close) return FALSE;
    const int n = data.count;
    const bool volume = data.volume != nullptr;
    const bool ohlc = data.ohlc && data.open && data.high && data.low;

    // The seeds are the largest float and its negative, so the first ordinary value replaces both.
    float volumeMin = 3.4028235e38f, volumeMax = -3.4028235e38f;
    if (volume) MinMax(data.volume, n, volumeMin, volumeMax);
    float priceMin = 3.4028235e38f, priceMax = -3.4028235e38f;
    if (ohlc) {
        MinMax(data.high, n, priceMin, priceMax);
        MinMax(data.low, n, priceMin, priceMax);
    } else {
        MinMax(data.close, n, priceMin, priceMax);
    }

    const int margin = LabelMargin(dc, data, priceMax, volume ? volumeMax : 0);
    const bool dates = data.times != nullptr;
    CRect plot(client.left + margin + 8, client.top + 8, client.right - (dates ? 18 : 8), client.bottom - 8);
    const int bottomMargin = dates ? DateHeight(dc, data, timeFrame.Axes[0]) : 0;
    CRect priceArea = plot, volumeArea(0, 0, 0, 0);
    if (volume) {
        // The price plot takes the upper two thirds and volume the lower third, each giving up 7
        // pixels between them. With a plot 300 high, prices end at 193 and volume starts at 207.
        // The date labels take their room from the volume plot, the lower of the two.
        priceArea.bottom = plot.bottom - plot.Height() / 3 - 7;
        volumeArea =
            CRect(plot.left, plot.top + plot.Height() * 2 / 3 + 7, plot.right, plot.bottom - bottomMargin);
    } else {
        priceArea.bottom = plot.bottom - bottomMargin;
    }
    if (priceArea.Width() <= 2 || priceArea.Height() <= 2) return FALSE;

    // The bands go down before the frame and prices so that they stay behind them.
    DrawTrades(dc, priceArea, priceMin, priceMax, 1, data, pens);
    stGraphAxis& y = priceFrame.Axes[1];
    y.FractionMode = data.fractionMode;
    y.FractionDecimals = data.fractionDecimals;
    y.LabelFormat.Format("%%0.%if", data.decimals);
    DrawFrame(dc, priceFrame, priceArea, priceMin, priceMax, 5);
    // Dates are written once, under the lowest plot: the price plot carries them only when there
    // is no volume.
    if (dates) DrawTimeAxis(dc, timeFrame, priceArea, data, !volume);

    int divisor = 1;
    double labelledMax = 0;
    if (volume) {
        divisor = VolumeLabelDivisor(volumeMax);
        labelledMax = static_cast<double>(volumeMax) / divisor;
        // The copy takes over the look of the price frame, while fractions and decimals are
        // switched off for volume alone. -1 means no fraction format, as in LabelMargin.
        stGraphFrame volumeFrame = priceFrame;
        stGraphAxis& v = volumeFrame.Axes[1];
        v.FractionMode = -1;
        v.LabelFormat = "%0.0f";
        // Labels use divided values and the bars further down undivided ones, over the same
        // relative range. Volumes from 1,000,000 to 2,500,000 have divisor 100, so the axis runs
        // from 9000 to 25000 and the bars from 900,000 to 2,500,000. Starting at 0.9 of the
        // minimum gives the smallest bar some height.
        DrawFrame(dc, volumeFrame, volumeArea, 0.9 * volumeMin / divisor, labelledMax, 3);
        if (dates) DrawTimeAxis(dc, timeFrame, volumeArea, data, true);
    }

    // One pixel on each side keeps bars and lines off the frame. These smaller rectangles are also
    // the ones stored in the layout.
    priceArea.DeflateRect(1, 1);
    volumeArea.DeflateRect(1, 1);
    if (ohlc) {
        TMoneyFlowData<float> style;
        style.pDC = dc;
        style.SetRect(priceArea);
        style.minValue = priceMin;
        style.maxValue = priceMax;
        style.pClose = const_cast<float*>(data.close);
        style.pOpen = const_cast<float*>(data.open);
        style.pHigh = const_cast<float*>(data.high);
        style.pLow = const_cast<float*>(data.low);
        style.bCandles = data.candles ? 1 : 0;
        priceLine.DrawPriceBars(&style);
    } else {
        priceLine.Draw(dc, priceArea, priceMin, priceMax, 0, 0, 0);
    }
    if (volume && volumeArea.Width() > 0 && volumeArea.Height() > 0) {
        TMoneyFlowData<float> style;
        style.pDC = dc;
        style.SetRect(volumeArea);
        style.minValue = 0.9f * volumeMin;
        style.maxValue = volumeMax;
        // Every bar in the unchanged colour, unless the caller asks for the open-to-close colours.
        style.nStyle = data.volumeColourRule;
        style.pClose = const_cast<float*>(data.close);
        // Without opens the closes stand in, so each bar's open equals its close.
        style.pOpen = const_cast<float*>(data.open ? data.open : data.close);
        volumeLine.DrawUpDownBars(&style, 0);
    }
    // Drawn last so that prices do not cover the markers.
    DrawTrades(dc, priceArea, priceMin, priceMax, 0, data, pens);
    if (layout) {
        layout->price = priceArea;
        layout->volume = volumeArea;
        layout->priceMin = priceMin;
        layout->priceMax = priceMax;
        // This is the divided maximum, as labelled; multiply by volumeDivisor for real volume.
        // Without volume the two are 0 and 1.
        layout->volumeMax = labelledMax;
        layout->volumeDivisor = divisor;
    }
    return TRUE;
}

bool HasOhlcPrices(bool intraday, const float* open, const float* high, const float* low, const float* close,
                   int count)
{
    if (!open || !high || !low || !close || count <= 0) return false;
    // Only the first bar is tested for positive prices; later bars are taken to be like it.
    if (!(open[0] > 0) || !(high[0] > 0) || !(low[0] > 0)) return false;
    if (!intraday) return true;
    // Intraday data whose opens merely repeat the closes does not count as price bars. About ten
    // bars are sampled: 95 bars give step 9 and indexes 0, 9 and so on up to 90. The lower limit
    // of 1 matters below ten bars, where a step of 0 would never end the loop.
    const int step = std::max(1, count / 10);
    for (int i = 0; i < count; i += step)
        if (open[i] != close[i]) return true;
    return false;
}

int VolumeLabelDivisor(double volume)
{
    int divisor = 1;
    // 99,999 keeps divisor 1, 100,000 gets 10 and 2,500,000 gets 100. The second condition stops
    // at 1,000,000,000, since another factor of ten would overflow an int.
    while (volume / divisor > kVolumeLabelLimit && divisor < 1000000000)
        divisor *= 10;
    return divisor;
}

int GraphPriceDecimals(float priceMax, const CString& symbol, int investmentDecimals)
{
    int decimals = 2;
    const int type = GetSecurityTypeFromSymbol(symbol);
    // Forex gets its five decimals only when one of these conditions holds, which a six-letter
    // pair meets by its length. A four-letter symbol priced at 50 that is not a future keeps two.
    if (priceMax < 1 || symbol.GetLength() > 4 || type == kSecurityFuture)
        decimals = type == kSecurityForex ? 5 : 4;
    // The investment's own setting can raise the number of decimals but never lower it.
    return std::max(decimals, investmentDecimals);
}
