// What the prediction system output view shows, worked out without a window: the columns of the
// daily and the intraday layout, the evaluated bar count, the forecast series read from the
// results record, and every row of the list with its cell texts and images. The view writes these
// rows into its list and draws the same series in its graph.
#pragma once

#include <vector>

#include "foundation/trading/TPredSysResults.h"
#include "platform/core/String.h"

inline constexpr int kOutputForecastBars = 15;
inline constexpr int kOutputHeaderRows = 2;
inline constexpr int kOutputStatisticsRows = 4;
inline constexpr __int64 kIntradayIntervalLimit = 86399;

// The images of the output list's image list.
enum eOutputImage : int {
    kImageLower = 0, // red arrow down: the older value was higher
    kImageHigher = 1,
    kImageEqual = 2,
    kImageWarning = 3,
    kImageNone = 9, // no older value to compare with
};

// The columns of one layout; absent columns are -1.
struct TOutputColumns {
    int count;
    int date, time, close, change, changePercent, forecast, forecastChange, forecastPercent, error;
};
const TOutputColumns& GetOutputColumns(bool intraday);

struct TOutputColumnSpec {
    const char* heading;
    int format; // LVCFMT_…
    int width;
    bool textSpan;
};
// The heading, alignment and width of each column of the layout, in column order.
std::vector<TOutputColumnSpec> GetOutputColumnSpecs(bool intraday);

// True for results whose bar interval is below a day. Results without an interval (the optimiser
// leaves it unset) follow the security: daily bars are not shown with a time of day.
bool IsIntradayResults(const TPredSysResults& results, bool intradaySecurity);

// The evaluated bars the view shows: the evaluation period bounded by the results' entries, the
// security's bars and the price arrays' capacity (never below 0).
int BoundEvaluatedBars(int evaluationPeriod, int entryCount, int originalEntries, int capacity);

// The series of the view: N evaluated bars of the results followed by up to 15 future ones, each
// read from its own section and bounded by its own count.
struct TOutputSeries {
    std::vector<float> forecast;
    std::vector<__int64> times;
    int evaluated = 0;
    int future = 0;
    int Total() const { return evaluated + future; }
};
TOutputSeries ReadOutputSeries(const TPredSysResults& results, int evaluated);

// How prices are written: the investment's own format (fraction mode and decimals) when
// investmentFormat is set, else plain numbers with the view's decimals.
struct TOutputNumberFormat {
    bool investmentFormat = false;
    int fractionMode = 5;
    int investmentDecimals = 2;
    int decimals = 4;

    CString Price(double value) const;
    CString Difference(double value) const;
    CString Percent(double value) const; // "+1.2345% "
};

struct TOutputCell {
    CString text;
    int image = -1;
};

struct TOutputRow {
    std::vector<TOutputCell> cells;
};

// The input of a fill: the series, the real closes of the evaluated bars (oldest first), the
// optimiser's movement accuracy (a fraction) and the wording of the total row.
struct TOutputFillData {
    const TOutputSeries* series = nullptr;
    const float* closes = nullptr;
    bool intraday = false;     // the layout
    bool intradayData = false; // "Bar" rather than "Day" in the total row
    double movementAccuracy = 0;
    TOutputNumberFormat format;
};

// The figures of the fill besides the rows.
struct TOutputFigures {
    double averageError = 0;
    double correlation = 0;
    double totalChange = 0;
    double totalPercent = 0;
    int countedBars = 0;
};

// The list's rows top to bottom: two header rows (empty, total), the forecast rows furthest first,
// the evaluated rows newest first, an empty row and the three statistics. Images follow
// SetRowDirectionImages for every bar row.
std::vector<TOutputRow> BuildOutputRows(const TOutputFillData& data, TOutputFigures* figures = nullptr);

// The image of a value against the older one: lower when the older was higher, higher when it was
// lower, equal, or none when the older is not above 0.
int DirectionImage(double value, double older);
