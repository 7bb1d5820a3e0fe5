// The technical chart tool's layout and scale rules over plain inputs: the split into price and
// volume panes, the padded price range, the division and time-label counts and the oscillators'
// shared overlay range. The drawing calls them; tests check them without a window.
#pragma once

#include <utility>
#include <vector>

#include "servers/zevatools/techchart/TechChartState.h"

struct TTechChartPanes {
    RECT Price{};
    RECT Volume{}; // empty without a volume pane
};

// Without volume the price pane is the whole plot; with volume the lower quarter (less a gap of
// h / 72 + 5) is the volume pane.
TTechChartPanes TechChartSplitPanes(const RECT& plot, bool volume);
// The range padded by 2.5 % of its span, or of its maximum for a flat series.
void TechChartPadRange(double low, double high, double* min, double* max);
int TechChartPriceDivisions(int paneHeight);
int TechChartVolumeDivisions(int pricePaneHeight);
// Labels at twice the label width, made even against the bar count; at least 5 unless fewer bars.
int TechChartTimeLabelCount(int plotWidth, int labelWidth, int bars);

// The price range over the lines of the first m values the state shows (both 0 when none is).
// hasBarSeries: open, high and low exist; extra: further lines' values and counts (the compared
// securities).
using TTechChartValues = std::vector<std::pair<const double*, int>>;
void TechChartPriceRange(const TTechChartState& s, int m, bool hasBarSeries, double* min, double* max,
                         const TTechChartValues& extra = {});
// Whether any oscillator of the overlay is shown.
bool TechChartOverlayShown(const TTechChartState& s);
// The overlay's shared range (both 0 when no oscillator is shown); *daysOnly: the Day's % Range is
// its only oscillator.
void TechChartOverlayRange(const TTechChartState& s, int m, double* min, double* max, bool* daysOnly);
// The oscillator lines of the overlay, in their drawing order, ending with -1.
extern const int kTechChartOverlayLines[];
bool TechChartLineShown(const TTechChartState& s, int line);
// The volume pane's range over n volumes: capped at mean + 2.5 standard deviations, rounded up by
// 100000 above that.
void TechChartVolumeRange(const double* volume, int n, double* min, double* max);
// Whether the data's open differs from its close: intraday data needs a difference among its first
// 25 bars, daily data always qualifies.
bool TechChartGenuineOpen(const double* open, const double* close, int n, bool intraday);
