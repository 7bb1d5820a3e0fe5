/*
 * Drives the loader and the correlation formulas at three levels, each built on the one below: the
 * batch calls the lag search for its pairs, and the search calls the single analysis for its lags.
 * Each analysis leaves its outcome in m_Result and m_strError, which the next one overwrites, so
 * the search copies what it wants to keep. The single loader is shared by all levels, which means
 * one object can serve only one run at a time. Setting m_bStop ends the search and the batch early
 * with what they have so far.
 */
#include "servers/zevatools/tools/CrossCorrelationAnalysis.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "foundation/files/PathHelpers.h"
#include "platform/core/ReplaceFile.h"

CString CCrossCorrelationAnalysis::SymbolNameOf(const CString& path)
{
    CString name = GetFileNameFromPath(path);
    const CString extension = GetFileExtension(path);
    if (!extension.IsEmpty()) name.Replace(extension, "");
    name.MakeUpper();
    return name;
}

// A "*" anywhere only switches to folder mode; the rest of the file name pattern is ignored. A
// plain path is returned without checking that it exists, and an empty one gives an empty list.
std::vector<CString> CCrossCorrelationAnalysis::ListLocation(const CString& location)
{
    std::vector<CString> files;
    if (location.Find('*') < 0) {
        if (!location.IsEmpty()) files.push_back(location);
        return files;
    }
    CString folder = location.Left(location.GetLength() - GetFileNameFromPath(location).GetLength());
    std::error_code ec;
    // With the error code, a folder that cannot be opened yields no entries instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder.GetString(), ec)) {
        if (!entry.is_regular_file(ec)) continue;
        CString path = entry.path().string().c_str();
        // The extension is accepted with or without its dot and in either case.
        if (GetFileExtension(path).CompareNoCase(".csv") == 0 ||
            GetFileExtension(path).CompareNoCase("csv") == 0)
            files.push_back(path);
    }
    // Directory order is unspecified; sorting makes the batch order repeatable, which matters
    // because the first of equally good pairs is kept.
    std::sort(files.begin(), files.end(),
              [](const CString& a, const CString& b) { return a.Compare(b) < 0; });
    return files;
}

BOOL CCrossCorrelationAnalysis::AnalyzeFilePair(const CString& path1, const CString& path2, int lag,
                                                BOOL inBatch)
{
    m_strError.Empty();
    if (path1.IsEmpty() || path2.IsEmpty() || path1.Find('*') >= 0 || path2.Find('*') >= 0) {
        m_strError = "Invalide File Location";
        return FALSE;
    }
    // Spans 5 to 50 lie inside the loader's own limits, so the matrix has the kRows (46) rows that
    // the statistics below assume. Message boxes are turned off inside a batch.
    if (!m_Loader.LoadAndCorrelate(path1, path2, kCount, TRange<int>(kMinSpan, kMaxSpan), lag, m_pParams,
                                   !inBatch)) {
        m_strError = m_Loader.m_strError;
        return FALSE;
    }
    int size = 0, rowLength = 0;
    const double* matrix = m_Loader.GetCorrelationMatrix(&size, &rowLength, nullptr);
    if (!matrix) return FALSE;
    stResult r;
    r.lag = lag;
    CalcSpanStatistics(matrix, kRows, rowLength, lag, &r.stats);
    r.confidence = CalcCorrelationConfidence(r.stats.totalAverage, r.stats.lastAverage);
    // Reading kCount entries relies on the loader, which succeeds only when both files have at
    // least that many aligned entries.
    r.scale = CalcMoveScale(m_Loader.m_pClose1, m_Loader.m_pClose2, kCount, lag);
    const CTime predicted = CalcPredictionTime(CTime(m_Loader.m_pStamps1[kCount - 1]), lag,
                                               m_Loader.m_bIntraday1, m_Loader.m_nInterval1, m_bForexHours);
    r.dateText = FormatPredictionTime(predicted, m_Loader.m_bIntraday1);
    r.verdict = BuildCorrelationVerdict(SymbolNameOf(path1), SymbolNameOf(path2), lag, r.confidence, r.scale,
                                        r.stats.lastAverage < 0, m_Loader.m_pClose1, m_Loader.m_pClose2,
                                        kCount, r.dateText);
    m_Result = r;
    if (m_Loader.m_bOutOfSync && inBatch) {
        m_strError = "Data File's Dates are Not in Sync";
        return FALSE;
    }
    return TRUE;
}

// A lag that fails ends the whole search with FALSE, while a stop returns TRUE with the best lag
// so far. Each lag loads both files again through AnalyzeFilePair.
BOOL CCrossCorrelationAnalysis::SearchBestLag(const CString& path1, const CString& path2, int first, int last,
                                              BOOL inBatch, stBestLag* best,
                                              const std::function<void(int)>& progress)
{
    if (path1.IsEmpty() || path2.IsEmpty() || path1.Find('*') >= 0 || path2.Find('*') >= 0) return FALSE;
    *best = stBestLag{};
    best->lag = first;
    for (int lag = first; lag <= last && !m_bStop; ++lag) {
        // Lag 0 predicts nothing, so -2 to 2 visits -2, -1, 1 and 2.
        if (lag == 0) {
            lag = 1;
            if (lag > last) break;
        }
        if (!AnalyzeFilePair(path1, path2, lag, inBatch)) return FALSE;
        if (progress) progress(lag);
        const stResult& r = m_Result;
        // Comparing with exactly 0 works because CalcCorrelationConfidence cuts negative values to
        // 0. On a tie the earlier lag stays.
        const bool better =
            r.confidence > best->confidence ||
            (r.confidence == 0.0 && best->confidence == 0.0 && r.stats.totalAverage > best->totalAverage);
        if (better) {
            best->lag = lag;
            best->confidence = r.confidence;
            best->totalAverage = r.stats.totalAverage;
            best->lastAverage = r.stats.lastAverage;
            best->leader = r.verdict.leader;
            best->follower = r.verdict.follower;
            best->move = r.verdict.move;
            best->newValue = r.verdict.newValue;
            best->dateText = r.dateText;
        }
    }
    return TRUE;
}

CCrossCorrelationAnalysis::stBatchResult
CCrossCorrelationAnalysis::RunDirectoryBatch(const CString& location1, const CString& location2,
                                             const CString& exportPath,
                                             const std::function<void(int, int)>& progress)
{
    stBatchResult result;
    const std::vector<CString> list1 = ListLocation(location1);
    const std::vector<CString> list2 = ListLocation(location2);
    // Pairs of a file with itself are counted too, though not analysed: the same three files on
    // both sides give 9 pairs, of which 6 are searched.
    result.pairs = static_cast<int>(list1.size() * list2.size());
    if (list1.empty() || list2.empty()) {
        result.emptyLocation = list1.empty() ? 1 : 2;
        return result;
    }
    // These names are only a starting value; if no pair succeeds they remain, with bestConfidence
    // still at -100.
    result.best1 = list1.front();
    result.best2 = list2.front();
    std::vector<stBatchLine> lines;
    for (const CString& a : list1) {
        if (m_bStop) break;
        for (const CString& b : list2) {
            if (m_bStop) break;
            stBestLag best;
            // A pair that fails is skipped: it counts for the progress and writes no line.
            if (a.Compare(b) != 0 && SearchBestLag(a, b, -15, -1, TRUE, &best)) {
                if (best.confidence > result.bestConfidence) {
                    result.best1 = a;
                    result.best2 = b;
                    result.bestLag = best.lag;
                    result.bestConfidence = best.confidence;
                }
                if (!exportPath.IsEmpty()) lines.push_back({best.confidence, FormatBatchLine(a, b, best)});
            }
            ++result.pairsDone;
            if (progress) progress(result.pairsDone, result.pairs);
        }
    }
    if (!exportPath.IsEmpty()) {
        // Built after the loops because the header needs the loaded data's kind; a stopped batch
        // still exports the lines gathered so far.
        const CString text = FormatBatchHeader(m_Loader.m_bIntraday1) + JoinBatchLines(std::move(lines));
        result.exportFailed =
            !WriteFileReplacing(exportPath, text.GetString(), static_cast<size_t>(text.GetLength()));
    }
    return result;
}
