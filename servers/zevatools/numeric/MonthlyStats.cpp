#include "servers/zevatools/numeric/MonthlyStats.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>

#include "foundation/analysis/SeriesStats.h"
#include "foundation/base/StringHelpers.h"
#include "platform/core/Wnd.h"

namespace {

int MonthDayOf(LONGLONG seconds)
{
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm parts{};
    if (!localtime_r(&t, &parts)) return 0;
    return parts.tm_mday;
}

// Walks the month starts and hands each (previous, current) pair of month-start closes to pair,
// which stores one value; stops at the capacity.
template <class Pair>
int WalkMonthStarts(const double* closes, const LONGLONG* times, int count, double* out, int capacity,
                    int* outCount, Pair pair)
{
    if (!closes || !times || !out || !outCount) return 0;
    *outCount = 0;
    if (capacity > 0) std::fill(out, out + capacity, 0.0);
    int stored = 0;
    double previous = 0;
    bool havePrevious = false; // a non-zero month start to pair with
    bool paired = false;       // the first pair is made
    int previousDay = count > 0 ? MonthDayOf(times[0]) : 0;
    for (int i = 1; i < count && stored < capacity; ++i) {
        const int day = MonthDayOf(times[i]);
        const bool monthStart = day < previousDay;
        previousDay = day;
        if (!monthStart) continue;
        const double close = closes[i];
        if (!paired) {
            // Until the first pair, zero closes are passed over.
            if (close == 0) continue;
            if (!havePrevious) {
                previous = close;
                havePrevious = true;
                continue;
            }
            paired = true;
        }
        out[stored++] = pair(previous, close);
        previous = close;
    }
    *outCount = stored;
    return 1;
}

} // namespace

int CalcMonthlyChanges(const double* closes, const LONGLONG* times, int count, double* out, int capacity,
                       int* outCount)
{
    return WalkMonthStarts(closes, times, count, out, capacity, outCount,
                           [](double before, double now) { return now - before; });
}

int CalcMonthlyReturns(const double* closes, const LONGLONG* times, int count, double* out, int capacity,
                       int* outCount)
{
    return WalkMonthStarts(closes, times, count, out, capacity, outCount, [](double before, double now) {
        return before == 0 ? 0.0 : (now - before) / before;
    });
}

template <class T> int CalcMeanAbsDeviation(const T* values, int count, double* out)
{
    if (!out) return 0;
    *out = 0;
    if (!values || count < 1) return 0;
    double mean = 0;
    if (!CalcMean(values, count, &mean)) return 0;
    double sum = 0;
    for (int i = 0; i < count; ++i)
        sum += std::fabs(static_cast<double>(values[i]) - mean);
    *out = sum / count;
    return 1;
}

template int CalcMeanAbsDeviation<double>(const double*, int, double*);

double CalcMeanSquaredDeviation(const double* values, int count)
{
    double mean = 0;
    if (!values || count < 1 || !CalcMean(values, count, &mean)) return 0;
    double squares = 0;
    for (int i = 0; i < count; ++i) {
        const double deviation = values[i] - mean;
        squares += deviation * deviation;
    }
    return squares / count;
}

int ReadNumberText(const CString& text, double* out, double minimum, double maximum)
{
    if (!out) return 0;
    *out = 0;
    if (text.IsEmpty()) return 0;
    CString numeric = text;
    KeepNumericChars(numeric);
    *out = std::clamp(std::atof(numeric.GetString()), minimum, maximum);
    return 1;
}

int ReadEditDouble(CWnd* edit, double* out, double minimum, double maximum)
{
    if (out) *out = 0;
    if (!edit || !edit->GetSafeHwnd()) return 0;
    CString text;
    edit->GetWindowText(text);
    return ReadNumberText(text, out, minimum, maximum);
}
