/*
 * Builds the whole export as one string in memory and then hands it to a file-replacing writer.
 * WriteSolutionExport checks the interfaces and has the fitness calculated before BuildExportText
 * reads the ranking. Rows run from the newest date to the oldest: future periods first, from one
 * engine request, then the bars of the price series with their indicator columns and the outputs
 * of a second request. CExportText does the separators and number formats, and COutputRequests
 * holds the engine's arrays. A replaceable writer, kept in a function-level static, is the one
 * piece of state that outlives a call.
 */
#include "servers/zevaadvviews/SolutionExport.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "foundation/analysis/MovingAverages.h"
#include "foundation/analysis/Volatility.h"
#include "foundation/base/NumberFormat.h"
#include "foundation/base/TSorter.h"
#include "foundation/system/COMContainer.h"
#include "interfaces/IGeneticNN.h"
#include "interfaces/IGenetics.h"
#include "interfaces/ITickerbook.h"
#include "platform/core/ReplaceFile.h"
#include "platform/core/Time.h"
#include "portfolio/Investment.h"
#include "servers/zevaadvviews/IndicatorNames.h"

namespace {

constexpr int kExportWeightSet = 1;

// The static starts as an empty function, which WriteSolutionExport takes as the sign to use
// WriteWhole.
TSolutionExportWriter& ExportWriter()
{
    static TSolutionExportWriter writer;
    return writer;
}

// The result is true whenever it returns, so a failed write can be signalled from here only by an
// exception.
bool WriteWhole(CFile& file, const CString& text)
{
    file.Write(static_cast<const char*>(text), static_cast<UINT>(text.GetLength()));
    file.Flush();
    return true;
}

// The security's full series, as the data object holds them (null when absent).
struct TExportSeries {
    int entries = 0;
    BOOL intraday = FALSE;
    const LONGLONG* times = nullptr;
    const float* close = nullptr;
    const float* open = nullptr;
    const float* high = nullptr;
    const float* low = nullptr;
    const float* volume = nullptr;
};

// The pointers belong to the data object and are merely borrowed, so the result must not outlive
// the book. A getter that fails leaves its series null, which the column code tests for.
TExportSeries ReadSeries(ITickerbook& book)
{
    TExportSeries s;
    LONG intraday = 0;
    if (SUCCEEDED(book.get_IsIntradayData(&intraday))) s.intraday = intraday == 1;
    LONGLONG* times = nullptr;
    // Dates stand in when there are no separate bar times.
    if (FAILED(book.get_OriginalTimePtr(&times)) || !times) book.get_OriginalDatesPtr(&times);
    s.times = times;
    // Takes the getter as a member pointer, so the five price and volume series share one failure
    // rule and one cast.
    const auto series = [&book](HRESULT (STDMETHODCALLTYPE ITickerbook::*get)(void**)) {
        void* p = nullptr;
        return SUCCEEDED((book.*get)(&p)) ? static_cast<const float*>(p) : nullptr;
    };
    s.close = series(&ITickerbook::get_OriginalClosePtr);
    s.open = series(&ITickerbook::get_OriginalOpenPtr);
    s.high = series(&ITickerbook::get_OriginalHighPtr);
    s.low = series(&ITickerbook::get_OriginalLowPtr);
    s.volume = series(&ITickerbook::get_OriginalVolumePtr);
    // A failed or negative count becomes 0, which later leaves no history rows to write.
    if (FAILED(book.get_OriginalEntries(&s.entries)) || s.entries < 0) s.entries = 0;
    return s;
}

CString TimeText(LONGLONG time, BOOL intraday)
{
    // The # flag drops the leading zero of the hour, giving 9:30 AM instead of 09:30 AM.
    return CTime(static_cast<time_t>(time)).Format(intraday ? "%x %#I:%M %p" : "%x");
}

// The column of a code for the last `rows` points of the n given, right aligned. A routine that
// cannot fill them all for want of history fills the longest tail it can; the rest stay 0.
void ComputeColumn(int code, const TIndicatorSettings& set, const TExportSeries& s, int n, float* out,
                   int rows)
{
    const float *c = s.close, *o = s.open, *h = s.high, *l = s.low, *v = s.volume;
    // Tries to fill just the last m places of the column and reports whether that worked. With 10
    // rows and m = 4, writing starts at index 6, so the newest value lands in the last row
    // whatever m is.
    const auto run = [&](int m) -> bool {
        float* dst = out + (rows - m);
        switch (code) {
        // Each case tests the series it needs before the call, so a security without volume, for
        // example, yields false here instead of passing on a null pointer.
        case 1: return c && l && h && v && CalcAccumDistLine(c, l, h, v, n, dst, m, 0.0f);
        case 11: return c && l && h && CalcAvgTrueRange(c, l, h, n, dst, m, 14);
        case 13: return c && CalcPercentOfRange(c, n, dst, m, set.BBPeriod, 2.0);
        case 19: return l && h && CalcChaikinVolatility(l, h, n, dst, m, 10, 10);
        case 26: return c && CalcDetrendedPriceOsc(c, n, dst, m, 20);
        case 27: return c && l && h && CalcDirectionalMovement(c, l, h, n, dst, m, 30);
        case 44: return c && CalcSimpleMovingAvg(c, n, dst, m, set.MA1Period);
        case 45: return c && CalcSimpleMovingAvg(c, n, dst, m, set.MA2Period);
        case 46: return c && CalcMovingAvgDifference(c, n, dst, m, 0u, set.MA1Period, 0u, set.MA2Period);
        case 48: return c && CalcMACDHistogram(c, n, dst, m, 26, 12, 9);
        case 49: return l && h && CalcMassIndex(l, h, n, dst, m, 25, 9);
        case 55: return c && l && h && v && CalcMoneyFlowIndex(h, l, c, v, n, dst, m, 20, FALSE);
        case 76: return c && v && CalcPriceVolumeTrend(c, v, n, dst, m, 0.0f);
        case 81: return c && CalcRSI(c, n, dst, m, 14);
        case 85: return c && CalcMovingStdDev(c, n, dst, m, set.SDPeriod);
        case 89: return c && l && h && CalcStochasticOsc(c, l, h, n, dst, m, 10, 3);
        case IND_CLOSE_SECOND: return c && CalcSimpleMovingAvg(c, n, dst, m, set.SmoothingPeriod);
        default: break;
        }
        // Codes without a routine may still name a raw series, which is copied as it stands.
        const float* raw = code == IND_OPEN     ? o
                           : code == IND_HIGH   ? h
                           : code == IND_LOW    ? l
                           : code == IND_CLOSE  ? c
                           : code == IND_VOLUME ? v
                                                : nullptr;
        // An unknown code or an absent series fails for every length, so its column ends up as
        // zeros.
        if (!raw) return false;
        // The source is the last m of the first n points, not of the whole series, which keeps the
        // values lined up with the rows when the range ends before the last bar.
        std::copy_n(raw + (n - m), m, dst);
        return true;
    };
    if (run(rows)) return;
    std::fill_n(out, rows, 0.0f);
    // The routines accept every shorter tail of one they accept: search the longest.
    int lo = 0, hi = rows - 1;
    // The full length has already failed, so the search covers 0 to rows - 1. With 100 rows and a
    // longest accepted tail of 37, it tries 50, 25, 37, 43, 40 and 38 and ends with 37.
    while (lo < hi) {
        // Rounding up is needed for the loop to end: with lo = 3 and hi = 4, rounding down would
        // try 3 again and again.
        const int mid = lo + (hi - lo + 1) / 2;
        if (run(mid))
            lo = mid;
        else
            hi = mid - 1;
    }
    // The probes wrote into the same column, and the last one may have failed, so the column is
    // cleared and the accepted length run once more. A result of 0 leaves it all zeros.
    std::fill_n(out, rows, 0.0f);
    if (lo > 0) run(lo);
}

bool IsPriceLike(int code)
{
    // The indicator codes whose values are written in the investment's price format; the open,
    // high, low and close codes are decided by the same list.
    static constexpr int kPriceCodes[] = {11, 12, 14, 44, 45, 52, 98, 110, 111, 112, 113, 115};
    return std::find(std::begin(kPriceCodes), std::end(kPriceCodes), code) != std::end(kPriceCodes);
}

class CExportText {
public:
    // A null m_pFormat means plain decimals, and it stays null unless the flag is exactly 1.
    CExportText(const TSolutionExportJob& job, const CInvestment* investment, BOOL priceFormat)
        : m_Sep(job.fileType == kExportTabSeparated ? "\t" : ","),
          m_pFormat(priceFormat == 1 ? investment : nullptr)
    {}
    // The separator goes in front of the text, so a row has to begin with Start or it would open
    // with an empty cell.
    void Cell(const CString& text) { m_Text += m_Sep + text; }
    // Volume loses its fraction, so 1234.9 is written as 1234. Price-like values follow the
    // investment when there is one, and the rest get four decimals, so 12.34567 becomes 12.3457.
    void Value(float value, int code)
    {
        CString text;
        if (code == IND_VOLUME)
            text.Format("%i", static_cast<int>(value));
        else if (m_pFormat && (code < 0 || IsPriceLike(code)))
            FormatPriceFraction(value, m_pFormat->FractionMode, m_pFormat->PriceDecimals, text);
        else
            text.Format("%0.4f", static_cast<double>(value));
        Cell(text);
    }
    // The code -1 marks a network output, which Value treats as a price.
    void Output(float value) { Value(value, -1); }
    void Start(const CString& text) { m_Text += text; }
    void EndRow() { m_Text += "\r\n"; }
    // Moves the text out, so the builder is finished after this call.
    CString Take() { return std::move(m_Text); }

private:
    CString m_Sep;
    const CInvestment* m_pFormat;
    CString m_Text;
};

// The optimiser's outputs, one array per network column, of the last `history` entries or the
// `future` periods after the last one. FALSE when any request fails.
class COutputRequests {
public:
    COutputRequests(IGeneticNN& engine, const TSolutionExportJob& job, const std::vector<int>& solutions)
        : m_Engine(engine), m_nKind(job.solutionsKind), m_Solutions(solutions)
    {}
    // The weighted average is a single column although its solution list is empty.
    int Columns() const
    {
        return m_nKind == kExportWeightedAverage ? 1 : static_cast<int>(m_Solutions.size());
    }
    // Replaces the results of an earlier call. Negative counts are taken as 0, and with no columns
    // it succeeds without asking the engine. After a failure the arrays may be partly filled, so
    // callers use them only when this returns TRUE.
    BOOL Fetch(int history, int future)
    {
        const int n = std::max(history, 0) + std::max(future, 0);
        m_Values.assign(static_cast<size_t>(Columns()), std::vector<float>(static_cast<size_t>(n), 0.0f));
        m_Times.assign(static_cast<size_t>(n), 0);
        m_nReported = 0;
        for (int k = 0; k < Columns(); ++k) {
            TPredSysNNResults r{};
            r.pValues[0] = m_Values[static_cast<size_t>(k)].data();
            // The columns share one array of times, since they cover the same periods.
            r.pDates = m_Times.data();
            r.nWeightSet = kExportWeightSet;
            r.nHistory = std::max(history, 0);
            r.nFuture = std::max(future, 0);
            r.nCapacity = n;
            int reported = 0;
            if (m_nKind == kExportWeightedAverage) {
                TWeightedOutputRequest request{};
                request.Results = r;
                if (m_Engine.GetWeightedAvgOutput(&request) != S_OK) return FALSE;
            } else {
                r.pHistoryOut = &reported;
                TSolutionResultsRequest request{};
                request.Results = r;
                request.nSolution = m_Solutions[static_cast<size_t>(k)];
                if (m_Engine.GetSolutionsResults(&request) != S_OK || request.nValid != 1) return FALSE;
                // Every column answers the same count; the first one places them.
                if (k == 0) m_nReported = std::clamp(reported, 0, n);
            }
        }
        return TRUE;
    }
    float Value(int column, int index) const
    {
        return m_Values[static_cast<size_t>(column)][static_cast<size_t>(index)];
    }
    LONGLONG Time(int index) const { return m_Times[static_cast<size_t>(index)]; }
    int Reported() const { return m_nReported; }

private:
    IGeneticNN& m_Engine;
    int m_nKind;
    std::vector<int> m_Solutions;
    std::vector<std::vector<float>> m_Values;
    std::vector<LONGLONG> m_Times;
    int m_nReported = 0;
};

// The solutions of the network columns: the ranking's first ones, or the one asked for.
std::vector<int> ExportSolutions(IGeneticNN& engine, const TSolutionExportJob& job)
{
    std::vector<int> solutions;
    // The weighted average needs no list, so that kind falls through both branches and returns an
    // empty one.
    if (job.solutionsKind == kExportOneSolution) {
        solutions.push_back(job.solutionIndex);
    } else if (job.solutionsKind == kExportBestSolutions) {
        TSorter<double>* sorter = nullptr;
        if (FAILED(engine.get_Sorter(&sorter))) sorter = nullptr;
        // Asking for 10 solutions when the sorter holds 6 gives 6; a missing sorter gives none.
        const int count = std::min(job.bestCount, sorter ? sorter->GetCount() : 0);
        for (int i = 0; i < count; ++i)
            solutions.push_back(sorter->GetIndex(i));
    }
    return solutions;
}

void RankSolutions(IGeneticNN& engine)
{
    IGenetics* genetics = nullptr;
    if (FAILED(engine.QueryInterface(IID_IGenetics, reinterpret_cast<void**>(&genetics))) || !genetics)
        _com_issue_error(E_NOINTERFACE);
    // The queried interface carries its own reference, which is released as soon as the
    // calculation returns.
    genetics->CalculateFitness(FALSE);
    genetics->Release();
}

CString BuildExportText(const TSolutionExportJob& job, const CInvestment* investment, BOOL priceFormat,
                        ITickerbook& book, IGeneticNN* engine)
{
    const TExportSeries s = ReadSeries(book);
    LONG bars = 0;
    book.get_IsIntradayData(&bars);
    const bool networks = job.solutionsKind != kExportNoSolutions && engine;
    const std::vector<int> solutions = networks ? ExportSolutions(*engine, job) : std::vector<int>{};
    const int columns = !networks                                     ? 0
                        : job.solutionsKind == kExportWeightedAverage ? 1
                                                                      : static_cast<int>(solutions.size());
    // Without network columns a future row would have nothing to show, so 5 becomes 0. A negative
    // count such as -3 is kept, because it shortens the range below.
    int future = networks ? job.futureCount : std::min(job.futureCount, 0);

    CExportText text(job, investment, priceFormat);
    text.Start("Date");
    // The header follows job.order, as the cells of each row do, so names and values stay in the
    // same columns.
    for (int code : job.order)
        text.Cell(
            GetIndicatorName({code, ExportIndicatorPeriod(job.indicators, code), 0, bars == 1 ? 1 : 0}));
    if (networks) {
        for (int i = 0; i < columns; ++i) {
            CString name;
            if (job.solutionsKind == kExportBestSolutions)
                name.Format("Best Solution %i", i + 1);
            else if (job.solutionsKind == kExportWeightedAverage)
                name = "Weighted Avg of Best";
            else
                name.Format("Solution %i", job.solutionIndex + 1);
            text.Cell(name);
        }
    }
    text.EndRow();

    if (future > 0 && networks) {
        COutputRequests outputs(*engine, job, solutions);
        if (outputs.Fetch(0, future)) {
            // The furthest period comes first, so these rows run on into the history rows below in
            // falling date order.
            for (int i = future - 1; i >= 0; --i) {
                text.Start(TimeText(outputs.Time(i), s.intraday));
                // Empty cells stand in for the indicators and keep the outputs under their own
                // headings.
                for (size_t k = 0; k < job.order.size(); ++k)
                    text.Cell(CString());
                for (int k = 0; k < columns; ++k)
                    text.Output(outputs.Value(k, i));
                text.EndRow();
            }
        } else {
            // When the engine gives no future outputs, the export goes on with the history rows
            // alone.
            future = 0;
        }
    }

    const int first = std::max(0, s.entries - job.backCount);
    // With 1000 entries and a backCount of 100, first is 900 and last is 999, giving 100 rows. A
    // future count of -10 moves last to 989 and leaves 90.
    const int last = std::min(s.entries - 1, future >= 0 ? s.entries - 1 : s.entries + future - 1);
    const int rows = last - first + 1;
    // The header, and any future rows already added, still make up the file.
    if (rows <= 0 || !s.times) return text.Take();

    std::vector<std::vector<float>> indicatorColumns;
    indicatorColumns.reserve(job.order.size());
    for (int code : job.order) {
        indicatorColumns.emplace_back(static_cast<size_t>(rows), 0.0f);
        // Passing last + 1 as the length hides later bars from the routines and makes the column
        // end exactly at the last row.
        ComputeColumn(code, job.indicators, s, last + 1, indicatorColumns.back().data(), rows);
    }
    std::optional<COutputRequests> outputs;
    if (networks) {
        outputs.emplace(*engine, job, solutions);
        if (!outputs->Fetch(job.backCount, 0)) return text.Take();
    }
    for (int j = rows - 1; j >= 0; --j) {
        text.Start(TimeText(s.times[first + j], s.intraday));
        for (size_t k = 0; k < job.order.size(); ++k)
            text.Value(indicatorColumns[k][static_cast<size_t>(j)], job.order[k]);
        if (outputs) {
            // The outputs end at the last entry.
            const int r = outputs->Reported();
            // Counts back from the end of both series. With 1000 entries and 100 reported outputs,
            // bar 999 gets index 99 and bar 900 gets index 0; bar 899 gives -1, and its row ends
            // after the indicators.
            const int index = r - (s.entries - (first + j));
            if (index >= 0 && index < r)
                for (int k = 0; k < columns; ++k)
                    text.Output(outputs->Value(k, index));
        }
        text.EndRow();
    }
    return text.Take();
}

} // namespace

int ExportIndicatorPeriod(const TIndicatorSettings& set, int code)
{
    switch (code) {
    case 11: return set.AtrPeriod;
    case 13: return set.BBPeriod;
    case 44: return set.MA1Period;
    case 45: return set.MA2Period;
    case 55: return set.MfiPeriod;
    case 81: return set.RsiPeriod;
    case 85: return set.SDPeriod;
    case IND_CLOSE_SECOND: return set.SmoothingPeriod;
    default: return 0;
    }
}

BOOL WriteSolutionExport(const TSolutionExportJob& job, const CInvestment* investment, BOOL priceFormat,
                         CCOMContainer& container)
{
    ITickerbook* book = container.m_pTickerbook;
    // Missing interfaces are raised here, before the file at job.path is touched.
    if (!book) _com_issue_error(E_POINTER);
    IGeneticNN* engine = nullptr;
    if (job.solutionsKind != kExportNoSolutions) {
        engine = container.m_pGeneticNN;
        if (!engine) _com_issue_error(E_POINTER);
        RankSolutions(*engine);
    }
    // The text is complete before the file is opened, so an error while building it leaves an
    // earlier file alone.
    const CString text = BuildExportText(job, investment, priceFormat, *book, engine);
    const TSolutionExportWriter& writer = ExportWriter();
    return WriteFileReplacing(
        job.path, [&](CFile& file) { return writer ? writer(file, text) : WriteWhole(file, text); });
}

TSolutionExportWriter SetSolutionExportWriterForTesting(TSolutionExportWriter writer)
{
    // Hands back the writer that was in place, so a test can restore it; passing an empty function
    // brings back the normal writing.
    return std::exchange(ExportWriter(), std::move(writer));
}
