/*
 * Holds the arithmetic and the wording of the cross-correlation, as functions that keep no state.
 * Two series are first aligned at their ends, then correlated over sliding windows into a matrix
 * with one row per span, which is condensed into averages and a confidence. The confidence, the
 * typical ratio of the two series' moves and a predicted date go into the verdict, whose values
 * later fill the batch's CSV lines. One sign rule runs through all of it: a positive lag means the
 * first series leads, a negative one that the second does.
 */
#include "servers/zevatools/tools/CrossCorrelationMath.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>

#include "foundation/analysis/SeriesStats.h"
#include "foundation/time/MarketTimeFrame.h"

// Only the ends are matched by stamp; from there back the entries are paired by position. The
// starts and the entry count describe the common stretch in the caller's arrays, which are not
// changed.
BOOL AlignSeriesEnds(const LONGLONG* stamps1, int n1, const LONGLONG* stamps2, int n2, stSeriesAlignment* out)
{
    *out = stSeriesAlignment{};
    if (!stamps1 || !stamps2 || n1 < 1 || n2 < 1) return FALSE;
    const LONGLONG last1 = stamps1[n1 - 1];
    const LONGLONG last2 = stamps2[n2 - 1];
    // The later-ending series loses its entries after the other's end, the other as many of its
    // oldest; the walk stops at the first entry instead of reading before the array.
    const auto trailingAfter = [](const LONGLONG* stamps, int n, LONGLONG limit) {
        // Counting from the newest entry back requires stamps in ascending order.
        int t = 0;
        while (t < n && stamps[n - 1 - t] > limit)
            ++t;
        return t;
    };
    if (last1 > last2) {
        const int t = trailingAfter(stamps1, n1, last2);
        // The cut comes off both series, so it must leave at least one entry in each. With 700
        // entries each and t 3, series 1 keeps 0 to 696 and series 2 keeps 3 to 699.
        if (t >= n1 || t >= n2) return FALSE;
        n1 -= t;
        out->start2 = t;
        n2 -= t;
    } else if (last2 > last1) {
        const int t = trailingAfter(stamps2, n2, last1);
        if (t >= n2 || t >= n1) return FALSE;
        n2 -= t;
        out->start1 = t;
        n1 -= t;
    }
    // Equal lengths name file 1.
    out->shorter = n2 < n1 ? 2 : 1;
    // The surplus is dropped from the oldest end, on top of any earlier cut: 700 against 650
    // entries adds 50 to start1.
    if (n1 > n2) out->start1 += n1 - n2;
    if (n2 > n1) out->start2 += n2 - n1;
    out->entries = std::min(n1, n2);
    return TRUE;
}

// Each row has |lag| zeros, then m - |lag| coefficients, then |lag| zeros. At m 600 and lag -15
// that is 615 columns with coefficients in 15 to 599, the layout CalcSpanStatistics relies on.
void ComputeCorrelationMatrix(const double* close1, const double* close2, int n, int m, int lag, int minSpan,
                              int maxSpan, std::vector<double>& matrix, BOOL* outOfSync)
{
    const int absLag = std::abs(lag);
    const int rowLength = m + absLag;
    const int rows = maxSpan - minSpan + 1;
    matrix.assign(static_cast<size_t>(rows) * static_cast<size_t>(std::max(rowLength, 0)), 0.0);
    *outOfSync = FALSE;
    int usable = n - absLag;
    // Both series skip the same number of old entries, which keeps their pairing intact.
    if (usable > m + maxSpan) {
        const int skip = usable - (m + maxSpan);
        close1 += skip;
        close2 += skip;
        usable = m + maxSpan;
    }
    // Only the following series is shifted forward, so at lag -15 entry t + 15 of series 1 meets
    // entry t of series 2.
    const int o1 = lag < 0 ? absLag : 0;
    const int o2 = lag > 0 ? lag : 0;
    for (int r = 0; r < rows; ++r) {
        const int span = minSpan + r;
        // Places the windows so that start plus span ends at the same entry in every row. With
        // usable 650, m 600 and lag -15, span 50 starts at 15 and span 5 at 60; their last starts,
        // 599 and 644, both reach 649.
        const int b = usable - span - m + absLag;
        // The series is too short for m entries plus this span; the row keeps its zeros and the
        // flag tells the caller.
        if (b < 0) {
            *outOfSync = TRUE;
            continue;
        }
        double* row = matrix.data() + static_cast<size_t>(r) * static_cast<size_t>(rowLength) + absLag;
        for (int j = 0; j < m - absLag; ++j)
            CalcCorrelationCoef<double>(close1 + o1 + b + j, close2 + o2 + b + j, span, &row[j]);
    }
}

// Recovers m from the row length, so it must be given the lag the matrix was built with. Only the
// coefficient columns are averaged, since the zeros at either side would pull the mean down.
void CalcSpanStatistics(const double* matrix, int rows, int rowLength, int lag, stSpanStatistics* out)
{
    const int absLag = std::abs(lag);
    const int m = rowLength - absLag;
    const int coefficients = m - absLag;
    out->average.assign(static_cast<size_t>(std::max(rows, 0)), 0.0);
    out->last.assign(static_cast<size_t>(std::max(rows, 0)), 0.0);
    out->totalAverage = out->lastAverage = 0.0;
    if (!matrix || rows < 1 || m < 1) return;
    for (int r = 0; r < rows; ++r) {
        const double* row = matrix + static_cast<size_t>(r) * static_cast<size_t>(rowLength);
        if (coefficients > 0)
            out->average[static_cast<size_t>(r)] =
                std::accumulate(row + absLag, row + m, 0.0) / static_cast<double>(coefficients);
        // Column m - 1 holds the newest coefficient.
        out->last[static_cast<size_t>(r)] = row[m - 1];
    }
    out->totalAverage = std::accumulate(out->average.begin(), out->average.end(), 0.0) / rows;
    out->lastAverage = std::accumulate(out->last.begin(), out->last.end(), 0.0) / rows;
}

// Full weight goes to a correlation that is holding or rising. Averages 0.5 and then 0.6 give 55,
// while 0.6 falling to 0.5 gives 0.55 times 90, or 49.5; a negative result becomes 0.
double CalcCorrelationConfidence(double totalAverage, double lastAverage)
{
    const double factor =
        lastAverage >= totalAverage ? 100.0 : (1.0 - std::fabs(totalAverage - lastAverage)) * 100.0;
    const double confidence = (totalAverage + lastAverage) * 0.5 * factor;
    return confidence < 0.0 ? 0.0 : confidence;
}

// Returns how far the follower typically moves for each unit of the leader's move. The median
// keeps a few extreme ratios from dominating.
double CalcMoveScale(const double* close1, const double* close2, int count, int lag)
{
    const int absLag = std::abs(lag);
    // One entry is held back because each change reads its successor: 600 entries at lag 15 give
    // 584 ratios.
    const int ratios = count - absLag - 1;
    if (!close1 || !close2 || ratios < 1) return 0.0;
    const auto change = [](const double* close, int i) {
        return close[i] == 0.0 ? 0.0 : (close[i + 1] - close[i]) / close[i];
    };
    const int p0 = std::max(-lag, 0);
    const int q0 = std::max(lag, 0);
    std::vector<double> ratio(static_cast<size_t>(ratios));
    for (int i = 0; i < ratios; ++i) {
        const double q = change(close2, q0 + i);
        // A flat bar in series 2 cannot be divided by and counts as an equal move.
        ratio[static_cast<size_t>(i)] = q == 0.0 ? 1.0 : std::fabs(change(close1, p0 + i) / q);
    }
    double scale = 0.0;
    CalcMedian<double>(ratio.data(), ratios, &scale);
    // The ratios are series 1 over series 2, which suits series 2 as leader. With series 1
    // leading, a median of 2 turns into 0.5.
    if (lag > 0 && scale != 0.0) scale = 1.0 / scale;
    return scale;
}

// The sign of steps is ignored; the prediction lies |steps| bars after the last one.
CTime CalcPredictionTime(CTime last, int steps, BOOL intraday, int intervalMinutes, BOOL forexHours)
{
    CMarketTimeFrame frame;
    frame.m_bFuturesForex = forexHours;
    frame.m_BarInterval = CTimeSpan(static_cast<LONGLONG>(intraday ? intervalMinutes : 1440) * 60);
    frame.m_Time = last;
    CTime time = last;
    for (int k = 0; k < std::abs(steps); ++k) {
        time = forexHours ? StepToNextBarTime(&frame) : GetNextBarTime(&frame);
        // The next step starts from the bar just found.
        frame.m_Time = time;
    }
    return time;
}

CString FormatPredictionTime(CTime time, BOOL intraday)
{
    // The # flag of the Microsoft runtime drops the hour's leading zero.
    return intraday ? time.Format("%x %#I:%M:%S %p") : FormatDate(time, 0);
}

stCrossCorrelationVerdict BuildCorrelationVerdict(CString name1, CString name2, int lag, double confidence,
                                                  double scale, BOOL inverse, const double* close1,
                                                  const double* close2, int count, const CString& dateText)
{
    stCrossCorrelationVerdict v;
    if (name1.IsEmpty()) name1 = "1";
    if (name2.IsEmpty()) name2 = "2";
    const int absLag = std::abs(lag);
    if (confidence == 0.0) {
        v.text = "Correlation values are to low, no predictive capabilities.";
        return v;
    }
    if (lag == 0) {
        v.text = "Both are in sync, no predictive capabilities.";
        return v;
    }
    // The leader's last move over the lag foretells the follower's.
    const double* lead = lag > 0 ? close1 : close2;
    const double* follow = lag > 0 ? close2 : close1;
    v.leader = lag > 0 ? name1 : name2;
    v.follower = lag > 0 ? name2 : name1;
    const int from = count - 2 - absLag;
    if (lead && follow && from >= 0 && lead[from] != 0.0) {
        // A leader rising from 100 to 105 with scale 2 predicts 10 percent, taking a follower at
        // 50 to 55, or to 45 when inverse.
        v.move = (lead[count - 1] - lead[from]) / lead[from] * scale;
        if (inverse) v.move = -v.move;
        v.newValue = (v.move + 1.0) * follow[count - 1];
    }
    CString moveText = "not move";
    if (v.move < 0)
        moveText.Format("move down aprox. %0.2f%% to %0.2f", std::fabs(v.move) * 100.0, v.newValue);
    else if (v.move > 0)
        moveText.Format("move up aprox. %0.2f%% to %0.2f", std::fabs(v.move) * 100.0, v.newValue);
    // The offset is printed as a positive number for either sign of the lag; the order of the
    // names, follower first, carries the direction.
    v.text.Format("%s Cross Correlated to %s by %+i Day(s).\nTherefore %s Predicts %s will %s\nby %s with a "
                  "%0.2f%% confidence.",
                  (lag > 0 ? name2 : name1).GetString(), (lag > 0 ? name1 : name2).GetString(), absLag,
                  v.leader.GetString(), v.follower.GetString(), moveText.GetString(), dateText.GetString(),
                  confidence);
    return v;
}

namespace {

CString CsvText(const CString& text)
{
    // Quotes are added only where a comma, quote or line break would split the field; inner quotes
    // are doubled.
    if (text.FindOneOf(",\"\r\n") < 0) return text;
    CString quoted = text;
    quoted.Replace("\"", "\"\"");
    return "\"" + quoted + "\"";
}

} // namespace

CString FormatBatchHeader(BOOL intraday)
{
    CString header;
    // The twelve columns must stay in step with the full line written by FormatBatchLine.
    header.Format("File1,File2,Offset,Total Avg,Last Avg,Confidence Level,Leader Symbol,Follower Symbol,%s "
                  "Offset,Move Percent,New Value,Date\r\n",
                  intraday ? "Bars" : "Days");
    return header;
}

CString FormatBatchLine(const CString& file1, const CString& file2, const stBestLag& best)
{
    CString line;
    if (best.confidence == 0.0) {
        line.Format("%s,%s,Confidence Level at 0%% - No Predictive Capabilities\r\n",
                    CsvText(file1).GetString(), CsvText(file2).GetString());
        return line;
    }
    // The averages and the move are fractions and are multiplied by 100 here; the confidence is
    // already a percentage.
    line.Format("%s,%s,%i,%0.2f%%,%0.2f%%,%0.2f%%,%s,%s,%+i,%+0.2f%%,%0.2f,%s\r\n",
                CsvText(file1).GetString(), CsvText(file2).GetString(), best.lag, best.totalAverage * 100.0,
                best.lastAverage * 100.0, best.confidence, CsvText(best.leader).GetString(),
                CsvText(best.follower).GetString(), std::abs(best.lag), best.move * 100.0, best.newValue,
                CsvText(best.dateText).GetString());
    return line;
}

CString JoinBatchLines(std::vector<stBatchLine> lines)
{
    if (lines.empty()) return "No Results";
    // The stable sort keeps pairs of equal confidence in the order in which the batch met them.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const stBatchLine& a, const stBatchLine& b) { return a.confidence > b.confidence; });
    CString joined;
    for (const stBatchLine& l : lines)
        joined += l.line;
    return joined;
}
