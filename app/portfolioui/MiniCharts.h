// The small charts of an investment's snapshot pop-up, drawn from its mini chart's loaded series
// (CZPIDrawing): prices, prediction, trade-system and own trades as bands, support and resistance
// levels, and the recorded quotes. Each answers 1 when it drew and 0 otherwise, and draws nothing
// without a device context or with an empty rectangle.
#pragma once

#include <vector>

#include "platform/gui/DC.h"

class CZEVAPortfolioInvestment;
struct TTrade;

constexpr COLORREF kMiniChartBack = 0x000000;
constexpr COLORREF kMiniBarColour = 0xDCFFFF;
constexpr COLORREF kMiniCloseColour = 0x00D6FF;
constexpr COLORREF kMiniPredictionColour = 0xFF8000;
constexpr COLORREF kMiniNowColour = 0x0000FF;
constexpr COLORREF kMiniShortBand = 0x00007F;
constexpr COLORREF kMiniLongBand = 0x007F00;
constexpr COLORREF kMiniUpperLevels = 0x0000F5;
constexpr COLORREF kMiniLowerLevels = 0x00C800;
constexpr COLORREF kMiniLastMarker = 0x0064FF;
constexpr int kMiniPredictionPeriods = 15;

int DrawPriceChart(CZEVAPortfolioInvestment& investment, CDC* dc, const RECT& rect, int drawBars,
                   int penWidth);
int DrawPredictionChart(CZEVAPortfolioInvestment& investment, CDC* dc, const RECT& rect);
int DrawTradeSystemChart(CZEVAPortfolioInvestment& investment, CDC* dc, const RECT& rect, int penWidth);
int DrawTransactionsChart(CZEVAPortfolioInvestment& investment, CDC* dc, const RECT& rect, int penWidth);
int DrawSupportResistance(CZEVAPortfolioInvestment& investment, CDC* dc, const RECT& rect);
int DrawQuoteHistory(CZEVAPortfolioInvestment& investment, CDC* dc, const RECT& rect, COLORREF colour,
                     int penWidth);

// The loaded series in the plot rectangle: pen bars (drawBars 1) or the graph line's bars.
int DrawSeries(CZEVAPortfolioInvestment& investment, CDC* dc, const RECT& plot, int drawBars, int penWidth);
void DrawNeedsTraining(CDC* dc, const RECT& rect);
// The x span of a trade over the bar dates in the plot from xL to xR; FALSE when the trade ended
// on or before the first bar.
BOOL FindTimeSpanX(const LONGLONG* dates, int bars, LONGLONG entry, LONGLONG exit, int xL, int xR, int* x1,
                   int* x2);
// Room for n points; FALSE when it cannot be had.
BOOL EnsurePointBuffer(std::vector<POINT>& buffer, int n);
// The slot of the last price among the six levels, lowest first: how many lie at or below it
// before the first that does not.
int FindLastPriceSlot(const float levels[6], float last);
