// The trade system's price graph: a gradient background, the security's prices as a line or as
// bars with a volume panel below, and the best signal's trades as shaded regions for the time
// each was open with ring markers at its entry and exit. The painter takes everything it draws
// as arguments, so the trade system output view and the advanced views' trade system graph draw
// with the same code.
#pragma once

#include <atomic>

#include "platform/gui/DC.h"
#include "platform/gui/Gdi.h"
#include "uilib/GraphFrame.h"
#include "uilib/TGraphLine.h"

class TTransactionsGroup;

inline constexpr COLORREF kGraphRed = 0x0000FF;       // RGB(255, 0, 0)
inline constexpr COLORREF kGraphDarkRed = 0x00007F;   // RGB(127, 0, 0)
inline constexpr COLORREF kGraphGreen = 0x00FF00;     // RGB(0, 255, 0)
inline constexpr COLORREF kGraphDarkGreen = 0x007F00; // RGB(0, 127, 0)
inline constexpr COLORREF kLongTradeColour = kGraphDarkGreen;
inline constexpr COLORREF kShortTradeColour = kGraphDarkRed;
inline constexpr COLORREF kOhlcPriceColour = 0xDCFFFF;  // RGB(255, 255, 220)
inline constexpr COLORREF kClosePriceColour = 0x00D6FF; // RGB(255, 214, 0)
inline constexpr int kMarkerRings = 6;

// The four pens of the trade markers.
struct TTradeGraphPens {
    TTradeGraphPens();
    CPen red, darkRed, green, darkGreen;
};

// What one painting of the graph reads.
struct TTradeGraphData {
    int count = 0;
    const __int64* times = nullptr; // bar times, or dates
    const float* close = nullptr;
    const float* open = nullptr;
    const float* high = nullptr;
    const float* low = nullptr;
    const float* volume = nullptr;
    bool ohlc = false;
    bool intraday = false;
    TTransactionsGroup* trades = nullptr; // the trades drawn; null or without trades: none
    bool tradeSystemReady = false;        // a trade system with at least one generation
    COLORREF top = 0, bottom = 0;         // the background gradient
    CFont* labelFont = nullptr;
    int decimals = 2;
    int fractionMode = -1; // the investment's price fractions; -1 "%0.<decimals>f"
    int fractionDecimals = 2;
    const std::atomic<int>* stop = nullptr; // ends the drawing of trades when set
    bool candles = false;                   // OHLC prices as candlesticks rather than bars
    int volumeColourRule = 0;               // the volume bars' colours: 0 unchanged, 2 open to close
};

// Where the last painting put the price and volume areas.
struct TTradeGraphLayout {
    CRect price{0, 0, 0, 0};
    CRect volume{0, 0, 0, 0};
    float priceMin = 0, priceMax = 0;
    double volumeMax = 0;  // the volume axis's maximum as labelled
    int volumeDivisor = 1; // the volumes' unit on the axis
};

// The ring colours of a marker kind (0 long entry, 1 long exit, 2 short entry, 3 short exit),
// outermost first.
const COLORREF* MarkerRingColours(int kind);
// Six circles of radius 6 down to 1 around (x, y) in the kind's pens.
void DrawTradeMarker(CDC* dc, int kind, int x, int y, const TTradeGraphPens& pens);
// Pass 1 the trades' regions, pass 0 their markers, over the price area between the prices.
void DrawTrades(CDC* dc, const CRect& area, float priceMin, float priceMax, int pass,
                const TTradeGraphData& data, const TTradeGraphPens& pens);
// The whole graph into client; FALSE when only the background was drawn.
BOOL PaintGraph(CDC* dc, const CRect& client, const TTradeGraphData& data, TGraphLine<float>& priceLine,
                TGraphLine<float>& volumeLine, stGraphFrame& priceFrame, stGraphFrame& timeFrame,
                const TTradeGraphPens& pens, TTradeGraphLayout* layout = nullptr);

// Open, high and low are there, start above 0 and differ from the closes: daily data count as
// such; intraday data compare bars 0, k, 2k... (k = count / 10, at least 1) and one difference
// suffices.
bool HasOhlcPrices(bool intraday, const float* open, const float* high, const float* low, const float* close,
                   int count);
// The divisor (a power of 10) that brings a volume down to at most 99999.
int VolumeLabelDivisor(double volume);
// The price labels' decimals: 2; 4 for prices below 1, symbols longer than 4 characters or
// futures; 5 for forex among those; never fewer than the investment's own.
int GraphPriceDecimals(float priceMax, const CString& symbol, int investmentDecimals);
