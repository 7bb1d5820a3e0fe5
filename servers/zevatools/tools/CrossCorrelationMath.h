// The arithmetic of the cross-correlation tool over plain arrays: aligning two price series on
// their newest entries, the matrix of correlation coefficients per span and lag, the per-span
// statistics, the confidence, the scale of the follower's move, the predicted date and the
// verdict in words, and the lines of the batch export.
#pragma once

#include <vector>

#include "platform/core/String.h"
#include "platform/core/Time.h"
#include "platform/core/wintypes.h"

inline constexpr int kCrossCorrelationMinSpan = 5;
inline constexpr int kCrossCorrelationMaxSpan = 200;

// Where the aligned stretch of each series starts and how long both are.
struct stSeriesAlignment {
    int start1 = 0;
    int start2 = 0;
    int entries = 0;
    // The series whose newest entries survived the end match with fewer entries (1 or 2).
    int shorter = 1;
};

// Drops the entries of the later-ending series that lie after the other's last stamp (and as
// many of the other's oldest), then the oldest of the longer one. FALSE when no entry of the
// later-ending series is at or before the other's last stamp: the files do not overlap.
BOOL AlignSeriesEnds(const LONGLONG* stamps1, int n1, const LONGLONG* stamps2, int n2,
                     stSeriesAlignment* out);

// The correlation rows of spans minSpan .. maxSpan over n aligned entries, m columns used and a
// signed lag: each row holds |lag| zeros, m - |lag| coefficients and |lag| zeros. The closes are
// the aligned series; *firstUsed receives how far the tool's window (the last m entries) lies
// from their start. A row whose windows would start before the data stays zero and sets
// *outOfSync.
void ComputeCorrelationMatrix(const double* close1, const double* close2, int n, int m, int lag, int minSpan,
                              int maxSpan, std::vector<double>& matrix, BOOL* outOfSync);

// Per row: the mean of its coefficients and its last one; then the means of both over the rows.
struct stSpanStatistics {
    std::vector<double> average;
    std::vector<double> last;
    double totalAverage = 0.0;
    double lastAverage = 0.0;
};
void CalcSpanStatistics(const double* matrix, int rows, int rowLength, int lag, stSpanStatistics* out);

// Percent, never negative: the mean of both averages, weighed down by how far the last one falls
// below the total one.
double CalcCorrelationConfidence(double totalAverage, double lastAverage);

// The median of |return 1 / return 2| with the leader's returns displaced by the lag (inverted
// for a positive lag); 0 without ratios.
double CalcMoveScale(const double* close1, const double* close2, int count, int lag);

// The bar time |steps| bars after last: daily bars of 1440 minutes or the intraday interval, on
// the futures and forex hours when asked; formatted "%x" (daily) or "%x %#I:%M:%S %p".
CTime CalcPredictionTime(CTime last, int steps, BOOL intraday, int intervalMinutes, BOOL forexHours);
CString FormatPredictionTime(CTime time, BOOL intraday);

struct stCrossCorrelationVerdict {
    CString text;
    CString leader;
    CString follower;
    double move = 0.0;
    double newValue = 0.0;
};
// The closes are the count aligned entries of each file. Empty names become "1" and "2".
stCrossCorrelationVerdict BuildCorrelationVerdict(CString name1, CString name2, int lag, double confidence,
                                                  double scale, BOOL inverse, const double* close1,
                                                  const double* close2, int count, const CString& dateText);

// The best lag a search kept, as the export writes it.
struct stBestLag {
    int lag = 0;
    double totalAverage = 0.0;
    double lastAverage = 0.0;
    double confidence = -100.0;
    double move = 0.0;
    double newValue = 0.0;
    CString leader;
    CString follower;
    CString dateText;
};
CString FormatBatchHeader(BOOL intraday);
CString FormatBatchLine(const CString& file1, const CString& file2, const stBestLag& best);
// The kept lines from the highest confidence down; "No Results" without any.
struct stBatchLine {
    double confidence;
    CString line;
};
CString JoinBatchLines(std::vector<stBatchLine> lines);
