/*
 * Turns rating records into list rows, a sort order, a results file and export names for two kinds
 * of tool, brokerage ratings and earnings. One column index from 0 to 27 picks the heading, the
 * sort value, the cell text and the special colours. A user's sort runs through SortRatings, which
 * updates the state, sorts its records and refills the list from them. Saving writes lines of 29
 * comma-separated cells, and loading reads them back by position and sorts the result. Records and
 * sort settings live in the caller's TRatingToolState, so rows appear in the order of its records.
 */
#include "servers/zevatools/web/RatingList.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "foundation/base/NumberFormat.h"
#include "foundation/data/DataTable.h"
#include "foundation/files/FileTypes.h"
#include "foundation/time/DateText.h"
#include "platform/core/ReplaceFile.h"
#include "servers/zevatools/ZEVAToolsResource.h"
#include "servers/zevatools/host/ToolFactories.h"
#include "servers/zevatools/host/ToolsBase.h"
#include "uilib/ColorScheme.h"
#include "uilib/HeaderCtrlExt.h"
#include "uilib/ListCtrlExt.h"

namespace {

// These are the two ends of the range that IsRatingShown can hide. They are not symmetric: a score
// of -0.57 passes the filter, while GetRatingRowColors compares the absolute score with 0.6 alone
// and gives the same record a grey row.
constexpr double kLongThreshold = 0.6;
constexpr double kShortThreshold = -0.55;
// A COLORREF holds its bytes as 0x00BBGGRR, so 0x00007F is a dark red and 0xFF0000 is blue.
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kBlack = 0x000000;
constexpr COLORREF kDarkGreen = 0x007F00;
constexpr COLORREF kDarkRed = 0x00007F;
constexpr COLORREF kGrey = 0xDCDCDC;
constexpr COLORREF kRed = 0x0000F5;
constexpr COLORREF kGreen = 0x00C800;
constexpr COLORREF kBlue = 0xFF0000;
constexpr int kSortMarkSide = 1;
constexpr int kSortMarkWidth = 10;
constexpr COLORREF kMaskColor = RGB(255, 0, 255);

// The position in this table is the column number that ValueOf, FormatRatingCell and
// InsertRatingRow switch on, and it is also part of the stored width and order settings. A column
// put in the middle shifts the meaning of all of these.
constexpr TRatingColumn kBrokerageColumns[kRatingColumnCount] = {
    {"Symbol", LVCFMT_LEFT, 50},
    {"Rating Type", LVCFMT_LEFT, 70},
    {"Final Score", LVCFMT_RIGHT, 60},
    {"Brokerage Score", LVCFMT_RIGHT, 60},
    {"Analysis Score", LVCFMT_RIGHT, 60},
    {"Brokerage Firm", LVCFMT_LEFT, 100},
    {"Old Rating", LVCFMT_LEFT, 75},
    {"New Rating", LVCFMT_LEFT, 75},
    {"Low Target", LVCFMT_RIGHT, 50},
    {"High Target", LVCFMT_RIGHT, 50},
    {"Close", LVCFMT_RIGHT, 50},
    {"Entry 1", LVCFMT_RIGHT, 50},
    {"Entry 2", LVCFMT_RIGHT, 50},
    {"Entry 3", LVCFMT_RIGHT, 50},
    {"Change", LVCFMT_RIGHT, 50},
    {"Change%", LVCFMT_RIGHT, 60},
    {"52 Week High", LVCFMT_RIGHT, 50},
    {"52 Week Low", LVCFMT_RIGHT, 50},
    {"Prior Close", LVCFMT_RIGHT, 50},
    {"Open", LVCFMT_RIGHT, 50},
    {"High", LVCFMT_RIGHT, 50},
    {"Low", LVCFMT_RIGHT, 50},
    {"Volume", LVCFMT_RIGHT, 70},
    {"Est Vol", LVCFMT_RIGHT, 60},
    {"Avg 10 Day Volume", LVCFMT_RIGHT, 70},
    {"Insider Ownership", LVCFMT_RIGHT, 65},
    {"Institutional Ownership", LVCFMT_RIGHT, 65},
    {"Company", LVCFMT_LEFT, 100},
};

// The earnings list differs in columns 1 to 9.
constexpr TRatingColumn kEarningsColumns[10] = {
    {"Symbol", LVCFMT_LEFT, 50},
    {"Surprise Type", LVCFMT_LEFT, 100},
    {"Final Score", LVCFMT_RIGHT, 60},
    {"Earnings Score", LVCFMT_RIGHT, 60},
    {"Analysis Score", LVCFMT_RIGHT, 60},
    {"Expected Earnings", LVCFMT_RIGHT, 60},
    {"Actual Earnings", LVCFMT_RIGHT, 60},
    {"Surprise Earnings", LVCFMT_RIGHT, 60},
    {"Last Quarter Earnings", LVCFMT_RIGHT, 60},
    {"Last Years Quarter Earnings", LVCFMT_RIGHT, 60},
};

// The file has one column more than the list, the average volume at the end. LoadResultsFile
// checks the number of headings and not their words, so a wording may change, but the count must
// stay equal to the cells AppendRecordLine writes.
constexpr const char* kBrokerageHeader =
    "Symbol,Rating Type,Final Score,Brokerage Score,Key Stats Score,Brokerage Firm,Prior Rating,Post Rating,"
    "Low Target,High Target,Close,Level 1,Level 2,Level 3,Change,Change%,52 Week High,52 Week Low,Prior "
    "Close,"
    "Open,High,Low,Volume,Est. Vol,Avg 10 Day Volume,Insider Ownership,Institutional Ownership,Company,Avg "
    "Vol";
constexpr const char* kEarningsHeader =
    "Symbol,Type,Final Score,Earnings Score,Key Stats Score,Expected Earnings,Actual Earnings,Surprise "
    "Earnings,"
    "Last Quarters Earnings,Last Years Quarters Earnings,Close,Level 1,Level 2,Level 3,Change,Change%,"
    "52 Week High,52 Week Low,Prior Close,Open,High,Low,Volume,Est. Vol,Avg 10 Day Volume,Insider Ownership,"
    "Institutional Ownership,Company,Avg Vol";
// Keeps the seconds, because the page retrievals compare the stored update time with the time of
// the page: a time cut from 10:15:30 to 10:15:00 would make the same page look newer after a
// restart.
constexpr const char* kFileTimeFormat = "%x %#I:%M:%S %p";

struct CompareValue {
    bool text = false;
    CString s;
    double v = 0;
};

CString Printf(const char* format, double value)
{
    CString out;
    out.Format(format, value);
    return out;
}

CString Price(const TRatingToolState& state, const CStockRatingInfo& r, double value, bool sign)
{
    if (state.FractionalPrices) {
        CString out;
        FormatPriceFraction(value, r.Quote.PriceFormat.FractionMode, r.Quote.PriceFormat.Decimals, out);
        if (sign && value > 0) out = "+" + out;
        return out;
    }
    return Printf(sign ? "%+0.2f" : "%0.2f", value);
}

// Serves the list cells alone. Sorting and the results file use the rating as it was stored, so
// both spellings can occur there.
CString RatingWord(CString rating)
{
    if (rating == "Mkt Perform") rating = "Market Perform";
    return rating;
}

double PriorClose(const CStockRatingInfo& r)
{
    return static_cast<double>(r.Quote.Last) - r.Quote.NetChange;
}

// Gives the sort key of a column, following the cases of FormatRatingCell but with raw values: the
// rating type sorts by its number and not by its name, and an unknown column falls back to the
// final score.
CompareValue ValueOf(int kind, int column, const CStockRatingInfo& r)
{
    CompareValue c;
    const auto text = [&c](const CString& s) {
        c.text = true;
        c.s = s;
        return c;
    };
    const auto number = [&c](double v) {
        c.v = v;
        return c;
    };
    if (kind == RATING_TOOL_EARNINGS && column >= 1 && column <= 9) {
        // The leading 0 fills the place of column 0, so the column number is the index without an
        // offset: column 5 reads the consensus estimate.
        const double values[] = {0,
                                 static_cast<double>(r.SurpriseClass),
                                 r.FinalScore,
                                 r.EarningsScore,
                                 r.OverallScore,
                                 r.ConsensusEstimate,
                                 r.ReportedEPS,
                                 r.Surprise,
                                 r.LatestQtrPerFloat,
                                 r.OldestQtrPerFloat};
        return number(values[column]);
    }
    const TFinancialQuote& q = r.Quote;
    switch (column) {
    case 0: return text(r.Symbol);
    case 1: return number(r.Type);
    case 2: return number(r.FinalScore);
    case 3: return number(r.RatingScore);
    case 4: return number(r.OverallScore);
    case 5: return text(r.Broker);
    case 6: return text(r.OldRating);
    case 7: return text(r.NewRating);
    case 8: return number(r.PriceTarget.m_Min);
    case 9: return number(r.PriceTarget.m_Max);
    case 10: return number(q.Last);
    case 11:
    case 12:
    case 13: return number(GetEntryLevel(r, column - 11));
    case 14: return number(q.NetChange);
    case 15: return number(GetChangePercent(r));
    case 16: return number(q.Week52High);
    case 17: return number(q.Week52Low);
    case 18: return number(PriorClose(r));
    case 19: return number(q.Open);
    case 20: return number(q.High);
    case 21: return number(q.Low);
    case 22: return number(q.Volume);
    case 23: return number(GetEstimatedVolumeRatio(q));
    case 24: return number(r.Analysis.AvgVol10Day);
    case 25: return number(r.Analysis.HeldByInsiders);
    case 26: return number(r.Analysis.HeldByInstitutions);
    case 27: return text(GetRatingCompany(r));
    default: return number(r.FinalScore);
    }
}

// A text cell: quoted when it holds a comma or a quote, inner quotes doubled, line breaks as blanks.
void AppendTextCell(std::string& out, const CString& value, bool last = false)
{
    // The value Say "A", B is written as "Say ""A"", B", and SplitResultsLine restores it. Line
    // breaks have to go because the file is read back line by line, and a break inside a cell
    // would end its record early.
    std::string s = value.GetString();
    std::replace(s.begin(), s.end(), '\r', ' ');
    std::replace(s.begin(), s.end(), '\n', ' ');
    if (s.find(',') != std::string::npos || s.find('"') != std::string::npos) {
        std::string quoted = "\"";
        for (char c : s) {
            quoted += c;
            if (c == '"') quoted += '"';
        }
        s = quoted + "\"";
    }
    out += s;
    if (!last) out += ',';
}

void AppendNumber(std::string& out, const char* format, double value)
{
    out += Printf(format, value).GetString();
}

void AppendInt(std::string& out, int value, bool last = false)
{
    CString s;
    s.Format(last ? "%i" : "%i,", value);
    out += s.GetString();
}

// Writes the symbol, nine cells that depend on the kind, and nineteen common ones. Both branches
// must give exactly nine, because LoadResultsFile finds the common cells by fixed numbers from 10
// on. Change percent, prior close and the volume ratio are written but not read back.
void AppendRecordLine(std::string& out, const TRatingToolState& state, const CStockRatingInfo& r)
{
    const TFinancialQuote& q = r.Quote;
    AppendTextCell(out, r.Symbol);
    if (state.Kind == RATING_TOOL_EARNINGS) {
        AppendInt(out, r.SurpriseClass);
        AppendNumber(out, "%0.2f%%,", r.FinalScore * 100);
        AppendNumber(out, "%0.2f%%,", r.EarningsScore * 100);
        AppendNumber(out, "%0.2f%%,", r.GetAnalysisScore() * 100);
        for (double v :
             {r.ConsensusEstimate, r.ReportedEPS, r.Surprise, r.LatestQtrPerFloat, r.OldestQtrPerFloat})
            AppendNumber(out, "%0.2f,", v);
    } else {
        AppendTextCell(out, GetRatingChangeTypeName(r.Type));
        AppendNumber(out, "%0.2f%%,", r.FinalScore * 100);
        AppendNumber(out, "%0.2f%%,", r.RatingScore * 100);
        AppendNumber(out, "%0.2f%%,", r.GetAnalysisScore() * 100);
        AppendTextCell(out, r.Broker);
        AppendTextCell(out, r.OldRating);
        AppendTextCell(out, r.NewRating);
        AppendNumber(out, "%0.2f,", r.PriceTarget.m_Min);
        AppendNumber(out, "%0.2f,", r.PriceTarget.m_Max);
    }
    AppendNumber(out, "%0.2f,", q.Last);
    for (int n = 0; n < 3; ++n)
        AppendNumber(out, "%0.2f,", GetEntryLevel(r, n));
    AppendNumber(out, "%0.2f,", q.NetChange);
    AppendNumber(out, "%0.2f%%,", GetChangePercent(r));
    for (double v : {static_cast<double>(q.Week52High), static_cast<double>(q.Week52Low), PriorClose(r),
                     static_cast<double>(q.Open), static_cast<double>(q.High), static_cast<double>(q.Low)})
        AppendNumber(out, "%0.2f,", v);
    AppendInt(out, q.Volume);
    AppendNumber(out, "%0.2f%%,", GetEstimatedVolumeRatio(q) * 100);
    AppendInt(out, static_cast<int>(r.Analysis.AvgVol10Day));
    AppendNumber(out, "%0.2f%%,", r.Analysis.HeldByInsiders * 100);
    AppendNumber(out, "%0.2f%%,", r.Analysis.HeldByInstitutions * 100);
    AppendTextCell(out, GetRatingCompany(r));
    AppendInt(out, q.AvgVolume, true);
    out += "\r\n";
}

double Number(const CString& cell)
{
    return std::atof(cell);
}

} // namespace

const TRatingColumn* GetRatingColumns(int kind)
{
    // Built on the first call and kept until the program ends, so the pointer handed out stays
    // valid and must not be freed. The 28 brokerage columns are copied first, then the 10 earnings
    // columns overwrite the front.
    static const auto earnings = [] {
        std::array<TRatingColumn, kRatingColumnCount> columns{};
        std::copy(std::begin(kBrokerageColumns), std::end(kBrokerageColumns), columns.begin());
        std::copy(std::begin(kEarningsColumns), std::end(kEarningsColumns), columns.begin());
        return columns;
    }();
    return kind == RATING_TOOL_EARNINGS ? earnings.data() : kBrokerageColumns;
}

// Maps an absolute score from 0.6 to 1 onto a tint from 0.1 to 1. A score of 0.8 gives 0.2 / 0.4 *
// 0.9 + 0.1 = 0.55, and -0.8 gives the same share of dark red. Above 0.9 the tint exceeds 0.775,
// and the text is blended by the same share from black towards white to stand out on the dark
// ground.
TRatingRowColors GetRatingRowColors(double f)
{
    const double a = std::fabs(f);
    if (a < kLongThreshold) return {kGrey, kBlack, 0};
    const double d = (a - kLongThreshold) / 0.4 * 0.9 + 0.1;
    const COLORREF background = BlendColors(kWhite, f >= 0 ? kDarkGreen : kDarkRed, d);
    return {background, a > 0.9 ? BlendColors(kBlack, kWhite, d) : kBlack, d};
}

COLORREF GetRatingTextColor(const TRatingToolState& state, const CString& symbol, double f,
                            COLORREF defaultColor)
{
    if (std::find(state.PortfolioSymbols.begin(), state.PortfolioSymbols.end(), symbol) ==
        state.PortfolioSymbols.end())
        return defaultColor;
    return f < 0 ? kRed : (f > 0 ? kGreen : kBlue);
}

bool IsRatingShown(double f, bool hideQuestionable)
{
    return !hideQuestionable || !(f > kShortThreshold && f < kLongThreshold);
}

// A score of exactly 0 reads the levels above. LoadResultsFile makes the same choice when it fills
// the levels, so a change here alone would leave loaded levels in the array that is not read.
double GetEntryLevel(const CStockRatingInfo& r, int n)
{
    if (n < 0 || n > 2) return 0;
    return r.FinalScore > 0 ? r.Levels.Below[n] : r.Levels.Above[n];
}

// A long entry lies below the price, so the day's low decides: a level of 48.00 is reached by a
// low of 47.50. A short entry is judged by the day's high. A level of 0 means none is set; without
// the early return any positive high would count as reaching it.
bool IsEntryLevelReached(const CStockRatingInfo& r, int n)
{
    const double level = GetEntryLevel(r, n);
    if (level == 0) return false;
    return r.FinalScore > 0 ? level >= r.Quote.Low : level <= r.Quote.High;
}

// Returns a percentage and not a fraction: a last price of 52 with a change of 2 has a prior close
// of 50 and gives 4. Callers print it as it is, unlike the result of GetEstimatedVolumeRatio.
double GetChangePercent(const CStockRatingInfo& r)
{
    const double prior = PriorClose(r);
    return prior == 0 ? 0 : r.Quote.NetChange / prior * 100;
}

// The second average steps in when the first is 0. A projected volume of 1,234,567 over an average
// of 1,000,000 is rounded to 1.23, which the list prints as 123.00%.
double GetEstimatedVolumeRatio(const TFinancialQuote& q)
{
    const int average = q.AvgVolume != 0 ? q.AvgVolume : q.AvgVolume2;
    if (q.ProjectedVolume <= 0 || average <= 0) return 1;
    return std::round(static_cast<double>(q.ProjectedVolume) / average * 100) / 100;
}

CString GetRatingCompany(const CStockRatingInfo& r)
{
    return r.Company.IsEmpty() ? r.Analysis.CompanyName : r.Company;
}

CString GetSurpriseTypeName(int surpriseClass)
{
    switch (surpriseClass) {
    case SURPRISE_POSITIVE: return "Positive Surprise";
    case SURPRISE_INLINE: return "In-Line";
    case SURPRISE_NEGATIVE: return "Negative Surprise";
    default: return CString();
    }
}

// Scores and ownership are held as fractions and multiplied by 100 here, so 0.6123 shows as
// 61.23%. The earnings kind has its own columns 1 to 9 and shares the others with the brokerage
// kind.
CString FormatRatingCell(const TRatingToolState& state, const CStockRatingInfo& r, int column)
{
    const TFinancialQuote& q = r.Quote;
    if (state.Kind == RATING_TOOL_EARNINGS && column >= 1 && column <= 9) {
        switch (column) {
        case 1: return GetSurpriseTypeName(r.SurpriseClass);
        case 2: return Printf("%0.2f%%", r.FinalScore * 100);
        case 3: return Printf("%0.2f%%", r.EarningsScore * 100);
        case 4: return Printf("%0.2f%%", r.OverallScore * 100);
        case 5: return Printf("%0.2f", r.ConsensusEstimate);
        case 6: return Printf("%0.2f", r.ReportedEPS);
        case 7: return Printf("%0.2f", r.Surprise);
        case 8: return Printf("%0.2f", r.LatestQtrPerFloat);
        default: return Printf("%0.2f", r.OldestQtrPerFloat);
        }
    }
    switch (column) {
    case 0: return r.Symbol;
    case 1: return GetRatingChangeTypeName(r.Type);
    case 2: return Printf("%0.2f%%", r.FinalScore * 100);
    case 3: return Printf("%0.2f%%", r.RatingScore * 100);
    case 4: return Printf("%0.2f%%", r.OverallScore * 100);
    case 5: return r.Broker;
    case 6: return RatingWord(r.OldRating);
    case 7: return RatingWord(r.NewRating);
    case 8: return r.PriceTarget.m_Min > 0 ? Price(state, r, r.PriceTarget.m_Min, false) : CString();
    case 9: return r.PriceTarget.m_Max > 0 ? Price(state, r, r.PriceTarget.m_Max, false) : CString();
    case 10: return Price(state, r, q.Last, false);
    case 11:
    case 12:
    case 13: return Price(state, r, GetEntryLevel(r, column - 11), false);
    case 14: return Price(state, r, q.NetChange, true);
    case 15: return Printf("%+0.2f%%", GetChangePercent(r));
    case 16: return Price(state, r, q.Week52High, false);
    case 17: return Price(state, r, q.Week52Low, false);
    case 18: return Price(state, r, PriorClose(r), false);
    case 19: return Price(state, r, q.Open, false);
    case 20: return Price(state, r, q.High, false);
    case 21: return Price(state, r, q.Low, false);
    case 22: {
        CString s;
        s.Format("%i", q.Volume);
        return s;
    }
    // Without a projected volume the ratio comes back as 1 and would read as 100.00%, so the cell
    // says "na". Sorting still ranks such a record as 1.
    case 23:
        return q.ProjectedVolume == 0 ? CString("na") : Printf("%0.2f%%", GetEstimatedVolumeRatio(q) * 100);
    case 24: {
        CString s;
        s.Format("%i", static_cast<int>(r.Analysis.AvgVol10Day));
        return s;
    }
    case 25: return Printf("%0.2f%%", r.Analysis.HeldByInsiders * 100);
    case 26: return Printf("%0.2f%%", r.Analysis.HeldByInstitutions * 100);
    case 27: return GetRatingCompany(r);
    default: return CString();
    }
}

bool CompareRatings(int kind, int column, int ascending, const CStockRatingInfo& a, const CStockRatingInfo& b)
{
    const CompareValue x = ValueOf(kind, column, a);
    const CompareValue y = ValueOf(kind, column, b);
    if (x.text) {
        // The comparisons are strict, so equal records give false both ways round, as std::sort
        // requires; >= would break that rule. Text is compared by bytes, which puts capitals and
        // small letters in separate ranges.
        const int c = std::strcmp(x.s.GetString(), y.s.GetString());
        return ascending ? c > 0 : c < 0;
    }
    return ascending ? x.v > y.v : x.v < y.v;
}

// Moves the owning pointers and not the records, so a reference to a record survives the sort.
// Records with equal keys may change places, since std::sort does not keep their order. No entry
// may be null, because the predicate follows both pointers.
void SortRatingRecords(const TRatingToolState& state, RatingRecords& records)
{
    if (records.size() < 2) return;
    const int kind = state.Kind, column = state.SortColumn, ascending = state.SortAscending;
    std::sort(records.begin(), records.end(),
              [&](const auto& a, const auto& b) { return CompareRatings(kind, column, ascending, *a, *b); });
}

// A new column keeps the current direction. With column 2 sorted and the flag at 1, choosing
// column 2 again sets the flag to 0 and returns 2. The comparison must come before SortColumn is
// overwritten, or every choice would flip.
int SelectSortColumn(TRatingToolState& state, int column)
{
    if (column == state.SortColumn) state.SortAscending = state.SortAscending ? 0 : 1;
    state.SortColumn = column;
    CToolsBase::WriteToolSetting(state.SettingsSection, "LastSortedCol", column);
    CToolsBase::WriteToolSetting(state.SettingsSection, "SortAscending", state.SortAscending);
    return state.SortAscending ? 1 : 2;
}

// Records whose analysis score is 0 are left out, just as InsertRatingRow gives them no row. The
// second line holds "0" as long as there has been no update.
std::string FormatResultsFile(const TRatingToolState& state)
{
    std::string out = state.Kind == RATING_TOOL_EARNINGS ? kEarningsHeader : kBrokerageHeader;
    out += "\r\n";
    out += state.LastUpdate > 0 ? CTime(state.LastUpdate).Format(kFileTimeFormat).GetString() : "0";
    out += "\r\n";
    for (const auto& record : state.Records)
        if (record->GetAnalysisScore() != 0) AppendRecordLine(out, state, *record);
    return out;
}

BOOL SaveResultsFile(const TRatingToolState& state, const CString& path)
{
    const std::string bytes = FormatResultsFile(state);
    return WriteFileReplacing(path, bytes.data(), bytes.size());
}

std::vector<CString> SplitResultsLine(const CString& line)
{
    // The line a,"b ""c"", d",e gives three cells: a, then b "c", d, and then e. An empty line
    // gives one empty cell, so the result has at least one entry, which LoadResultsFile relies on
    // when it takes cell 0. A comma at the end adds an empty last cell.
    std::vector<CString> cells;
    const std::string s = line.GetString();
    size_t i = 0;
    while (true) {
        std::string cell;
        if (i < s.size() && s[i] == '"') {
            ++i;
            while (i < s.size()) {
                if (s[i] == '"') {
                    if (i + 1 < s.size() && s[i + 1] == '"') {
                        cell += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                cell += s[i++];
            }
            // Anything between the closing quote and the comma belongs to the cell, as before.
            while (i < s.size() && s[i] != ',')
                cell += s[i++];
        } else {
            while (i < s.size() && s[i] != ',')
                cell += s[i++];
        }
        cells.push_back(cell.c_str());
        if (i >= s.size()) break;
        ++i; // the comma
    }
    return cells;
}

bool LoadResultsFile(TRatingToolState& state, const CString& path)
{
    CDataTable table;
    // Every check comes before the first change to the state, so a refused file leaves the current
    // records and update time in place.
    if (table.LoadFile(path) != CGenericDataParser::kRead) return false;
    if (static_cast<int>(SplitResultsLine(table.m_strHeaderText).size()) != kResultsFileColumns ||
        table.m_nColumnCount != kResultsFileColumns)
        return false;

    state.Records.clear();
    // The first line below the headings is the update time, which is why the loop over the records
    // starts at 1.
    const CString first = table.m_nLineCount > 0 ? SplitResultsLine(table.GetLine(0))[0] : CString();
    state.LastUpdate = first.IsEmpty() ? 0 : ParseDateTimeText(first, CTime(0), -1, 0).GetTime();
    state.StatusText =
        state.LastUpdate > 0 ? CTime(state.LastUpdate).Format("%x %#I:%M %p") : CString("Click Download Now");
    const bool earnings = state.Kind == RATING_TOOL_EARNINGS;
    for (int i = 1; i < table.m_nLineCount; ++i) {
        const CString line = table.GetLine(i);
        if (line.IsEmpty()) continue;
        std::vector<CString> f = SplitResultsLine(line);
        // Pads a short line with empty cells, which read as 0 or empty text, and cuts a long one,
        // so the fixed indexes up to 28 used below exist.
        f.resize(kResultsFileColumns);
        CStockRatingInfo* made = nullptr;
        if (!CreateStockRatingInfoObject(&made)) break;
        std::unique_ptr<CStockRatingInfo> r(made);
        r->SetScoreThresholds();
        r->Quote.QuoteTime.Set(CTimeEx(state.LastUpdate));
        r->Symbol = f[0];
        r->FinalScore = Number(f[2]) / 100;
        // The one saved figure goes to both places: the list cell and the sort read OverallScore,
        // while the analysis keeps its own copy. A score of 0.61234 was saved as "61.23%" and
        // comes back as 0.6123.
        const double analysis = Number(f[4]) / 100;
        r->Analysis.KeyStatisticsScore = analysis;
        r->OverallScore = analysis;
        if (earnings) {
            r->SurpriseClass = std::atoi(f[1]);
            r->EarningsScore = Number(f[3]) / 100;
            r->ConsensusEstimate = Number(f[5]);
            r->ReportedEPS = Number(f[6]);
            r->Surprise = Number(f[7]);
            r->LatestQtrPerFloat = Number(f[8]);
            r->OldestQtrPerFloat = Number(f[9]);
        } else {
            r->Type = GetRatingChangeType(f[1]);
            r->RatingScore = Number(f[3]) / 100;
            r->Broker = f[5];
            r->OldRating = f[6];
            r->NewRating = f[7];
            r->PriceTarget.SetRange(Number(f[8]), Number(f[9]));
        }
        TFinancialQuote& q = r->Quote;
        q.Symbol = r->Symbol;
        q.Last = static_cast<float>(Number(f[10]));
        for (int n = 0; n < 3; ++n) {
            // The sign of FinalScore picks the array, so the score must already be set when the
            // levels are read.
            float* levels = r->FinalScore > 0 ? r->Levels.Below : r->Levels.Above;
            levels[n] = static_cast<float>(Number(f[11 + n]));
        }
        q.NetChange = static_cast<float>(Number(f[14]));
        q.Week52High = static_cast<float>(Number(f[16]));
        q.Week52Low = static_cast<float>(Number(f[17]));
        q.Open = static_cast<float>(Number(f[19]));
        q.High = static_cast<float>(Number(f[20]));
        q.Low = static_cast<float>(Number(f[21]));
        q.Volume = std::atoi(f[22]);
        r->Analysis.AvgVol10Day = Number(f[24]);
        r->Analysis.HeldByInsiders = Number(f[25]) / 100;
        r->Analysis.HeldByInstitutions = Number(f[26]) / 100;
        r->Company = f[27];
        q.AvgVolume = std::atoi(f[28]);
        r->SetContainerAndProxy(state.Container, state.Proxy);
        // Loaded results do not alert again.
        if (r->FinalScore < kShortThreshold || r->FinalScore > kLongThreshold) state.AddAlerted(r->Symbol);
        state.Records.push_back(std::move(r));
    }
    SortRatingRecords(state, state.Records);
    return true;
}

CString GetRatingExportHeading(int kind, CTime when)
{
    CString text;
    text.Format(kind == RATING_TOOL_EARNINGS ? "Earnings Analysis on %s" : "Brokerage Ratings Analysis on %s",
                when.Format("%b %d, %Y").GetString());
    return text;
}

CString GetRatingExportTitle(int kind, CTime when)
{
    CString text;
    text.Format(kind == RATING_TOOL_EARNINGS ? "Earnings Analysis on %s" : "Brokerage Ratings Analysis on %s",
                when.Format("%m-%d-%y").GetString());
    return text;
}

// ---- the list control ---------------------------------------------------------------------------

BOOL ExportRatingList(CListCtrlExt& list, int kind, const CString& path, CTime when, BOOL open)
{
    stListExportOptions options;
    options.nExcluded = 0;
    options.nHeadingFontSize = 4;
    options.nHeaderFontSize = 3;
    options.nBodyFontSize = 2;
    options.strHeading = GetRatingExportHeading(kind, when);
    options.strTitle = GetRatingExportTitle(kind, when);
    // Types 1 and 2 are passed on, and any other extension becomes 0. Type 1 goes to the HTML
    // export; 0 and 2 go to the text export, which finds the format in the options.
    const int type = GetFileTypeFromExtension(path, TRUE);
    options.nFormat = type == 1 || type == 2 ? type : 0;
    options.bOpen = open;
    return options.nFormat == 1 ? list.ExportHtml(path, &options) : list.ExportText(path, &options);
}

std::unique_ptr<CImageList> MakeRatingSortMarks()
{
    // The bitmap is a strip of marks, each 10 pixels wide, and gives the height itself. The image
    // list copies the pixels, so the local bitmap may be destroyed on return. The list object has
    // an owner before Create runs, so a failure after that frees it.
    CBitmap bitmap;
    bitmap.Attach(::LoadBitmap(AfxFindResourceHandle(), MAKEINTRESOURCE(IDB_PRESCREENER_SORT_MARKS)));
    BITMAP info{};
    if (!bitmap.GetSafeHandle() || !bitmap.GetBitmap(&info)) return nullptr;
    CImageList* made = nullptr;
    if (!CreateImageListObject(&made)) return nullptr;
    std::unique_ptr<CImageList> marks(made);
    if (!marks->Create(kSortMarkWidth, info.bmHeight, ILC_COLOR24 | ILC_MASK, 0, 1)) return nullptr;
    if (marks->Add(&bitmap, kMaskColor) == -1) return nullptr;
    return marks;
}

void SetupRatingColumns(CListCtrlExt& list, const TRatingToolState& state)
{
    list.DeleteAllItems();
    list.DeleteAllColumns();
    const TRatingColumn* columns = GetRatingColumns(state.Kind);
    for (int i = 0; i < kRatingColumnCount; ++i) {
        CString name;
        name.Format("Column%iWidth", i);
        const int width = CToolsBase::ReadToolSetting(state.ViewSection, name, columns[i].Width);
        list.InsertColumn(i, columns[i].Heading, columns[i].Format, width);
    }
    // The stored order is used only when it is a permutation of 0 to 27. An order starting "0,0,2"
    // fails at position 1, and the columns keep their plain order. Tokenize sets pos to -1 when
    // the text is used up, which ends the loop.
    const CString stored = CToolsBase::ReadToolText(state.ViewSection, "ColumnOrder", "");
    std::vector<int> order;
    int pos = 0;
    for (CString n = stored.Tokenize(",", pos); pos >= 0; n = stored.Tokenize(",", pos))
        order.push_back(std::atoi(n));
    std::vector<int> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    bool valid = static_cast<int>(order.size()) == kRatingColumnCount;
    for (int i = 0; valid && i < kRatingColumnCount; ++i)
        valid = sorted[i] == i;
    if (valid) list.SetColumnOrderArray(kRatingColumnCount, order.data());
}

bool InsertRatingRow(CListCtrlExt& list, const TRatingToolState& state, CStockRatingInfo& record, int index)
{
    // A score that throws is treated like a score of 0, so the record gets no row and the caller
    // sees false, not an exception.
    double score = 0;
    try {
        score = record.GetAnalysisScore();
    } catch (...) {
        score = 0;
    }
    if (score == 0) return false;
    const double f = record.FinalScore;
    const TRatingRowColors colors = GetRatingRowColors(f);
    const int at = index < 0 ? list.GetItemCount() : index;
    // The cells below are addressed by the row number returned here and not by the one asked for.
    const int row = list.InsertItemWithColors(
        at, record.Symbol, GetRatingTextColor(state, record.Symbol, f, colors.Text), colors.Background);
    if (row < 0) return false;
    list.SetCellBold(row, 0, TRUE);
    const double change = record.Quote.NetChange;
    // With no change in price the two change cells take the row's own background, and the bold
    // type is left out too.
    const COLORREF changeColor = change < 0 ? kRed : (change > 0 ? kGreen : colors.Background);
    for (int column = 1; column < kRatingColumnCount; ++column) {
        COLORREF text = colors.Text;
        COLORREF background = colors.Background;
        if (column >= 11 && column <= 13 && IsEntryLevelReached(record, column - 11)) text = kRed;
        if (column == 14 || column == 15) background = changeColor;
        list.SetItemTextWithColors(row, column, FormatRatingCell(state, record, column), text, background);
        if ((column == 14 || column == 15) && change != 0) list.SetCellBold(row, column, TRUE);
    }
    return true;
}

void RedisplayRatings(CListCtrlExt& list, const TRatingToolState& state)
{
    list.DeleteAllItems();
    // One repaint at the end, not one per cell.
    list.SuspendItemRedraw(-1, TRUE);
    for (const auto& record : state.Records) {
        // Caught for each record on its own, so one failing record does not keep the others out,
        // and the call that turns drawing back on is still reached.
        try {
            if (IsRatingShown(record->FinalScore, state.HideQuestionable))
                InsertRatingRow(list, state, *record, -1);
        } catch (...) {
            // A record whose row cannot be made is left out.
        }
    }
    list.SuspendItemRedraw(-1, FALSE);
}

void SortRatings(CListCtrlExt* list, TRatingToolState& state, int column, bool fromUser)
{
    // Taken now because SelectSortColumn overwrites the state's column, and the mark on the old
    // heading still has to be removed afterwards.
    const int previous = state.SortColumn;
    // Where the user had scrolled to: the list comes back there after it is refilled.
    const bool shown = fromUser && list && list->GetSafeHwnd();
    const auto scrolledTo = [list] {
        // Measured in pixels because Scroll takes pixels: with rows 17 high and row 20 at the top,
        // the vertical part is 340. An empty list has no row to measure and gives 0.
        CRect row;
        const int rowHeight =
            list->GetItemCount() > 0 && list->GetItemRect(0, &row, LVIR_BOUNDS) ? row.Height() : 0;
        return CSize(::GetScrollPos(list->GetSafeHwnd(), SB_HORZ), list->GetTopIndex() * rowHeight);
    };
    const CSize before = shown ? scrolledTo() : CSize(0, 0);
    if (fromUser) {
        const int arrow = SelectSortColumn(state, column);
        CHeaderCtrlExt* header = list && list->GetSafeHwnd() ? list->GetHeaderCtrlExt() : nullptr;
        if (header) {
            if (previous >= 0 && previous != column) header->SetSortArrow(previous, -1, 0);
            header->SetSortArrow(column, arrow == 1 ? 1 : 0, kSortMarkSide);
        }
    }
    // Needed for calls that do not come from the user, where SelectSortColumn has not run. The
    // direction then stays as it is and no setting is written.
    state.SortColumn = column;
    try {
        SortRatingRecords(state, state.Records);
    } catch (...) {
        // A comparison that throws ends the sort where it is.
    }
    // Here the records are sorted but the list is not refilled; a caller that wants the new order
    // on screen calls RedisplayRatings.
    if (!shown) return;
    RedisplayRatings(*list, state);
    // Refilling can move the list, so only the difference is scrolled: 340 before and 0 now moves
    // it down by 340.
    const CSize now = scrolledTo();
    if (now != before) list->Scroll(CSize(before.cx - now.cx, before.cy - now.cy));
}
