// CCrossCorrelationAnalysis: what the cross-correlation tool does with two locations, without its
// window: one pair at one lag (matrix, per-span statistics, confidence, verdict), the search for
// the best lag, and the batch over every ordered pair of two folders with its ranked CSV export.
// The tool runs the search and the batch on its worker threads; the stop flag is polled before
// every lag and every pair.
#pragma once

#include <atomic>
#include <functional>
#include <vector>

#include "servers/zevatools/tools/CrossCorrelationLoader.h"
#include "servers/zevatools/tools/CrossCorrelationMath.h"

class CCrossCorrelationAnalysis {
public:
    static constexpr int kCount = 600;
    static constexpr int kMinSpan = 5;
    static constexpr int kMaxSpan = 50;
    static constexpr int kRows = kMaxSpan - kMinSpan + 1;

    // The results of the last successful analysis.
    struct stResult {
        int lag = 0;
        stSpanStatistics stats;
        double confidence = 0.0;
        double scale = 0.0;
        CString dateText;
        stCrossCorrelationVerdict verdict;
    };
    // The batch's end: the best pair (empty without one), the pairs done and what went wrong.
    struct stBatchResult {
        CString best1, best2;
        int bestLag = -15;
        double bestConfidence = -100.0;
        int pairs = 0;
        int pairsDone = 0;
        // 1 or 2 when that location held no data files.
        int emptyLocation = 0;
        BOOL exportFailed = FALSE;
    };

    // Name 1 and 2: the file names without extension, upper case.
    static CString SymbolNameOf(const CString& path);
    // The data files of a location: its folder's *.csv files (sorted by name) for a location
    // holding "*", else the location itself.
    static std::vector<CString> ListLocation(const CString& location);

    // One pair at one lag. Inside a batch, files out of sync are refused ("Data File's Dates are
    // Not in Sync"); outside, m_Loader.m_bOutOfSync tells the caller to warn.
    BOOL AnalyzeFilePair(const CString& path1, const CString& path2, int lag, BOOL inBatch);
    // Lags first .. last, 0 left out; the best confidence wins, among zero confidences the best
    // total average. progress(lag done) is called after each lag.
    BOOL SearchBestLag(const CString& path1, const CString& path2, int first, int last, BOOL inBatch,
                       stBestLag* best, const std::function<void(int)>& progress = {});
    // Every ordered pair of different files over lags -15 .. -1; with an export path the header
    // (Bars or Days by the last data analysed) and the kept lines from the highest confidence
    // down, written in one piece so that a failed write keeps the previous file.
    stBatchResult RunDirectoryBatch(const CString& location1, const CString& location2,
                                    const CString& exportPath,
                                    const std::function<void(int pairsDone, int pairs)>& progress = {});

    CCrossCorrelationLoader m_Loader;
    stResult m_Result;
    CString m_strError;
    std::atomic<int> m_bStop{0};
    // The futures and forex hours for the predicted date.
    BOOL m_bForexHours = FALSE;
    stConnectionParams* m_pParams = nullptr;
};
