/*
 * Checks how rating records become colours, cell texts, a sorted list, an export and a results
 * file that can be read back. Most tests start from FillBrokerage, whose records carry texts that
 * are hard to store and one record that must be left out. The results file is compared byte for
 * byte with a fixed text, then loaded into an empty state and saved again. Sorting and saving use
 * the registry and the disk, so those tests hold a TempRegistry, whose folder also takes the
 * files.
 */
#include "servers/zevatools/web/RatingList.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/tests/TempRegistry.h"
#include "servers/zevatools/host/ToolsBase.h"
#include "uilib/ColorScheme.h"
#include "uilib/HeaderCtrlExt.h"
#include "uilib/ListCtrlExt.h"

namespace {

namespace fs = std::filesystem;

// Binary mode keeps the carriage returns, which are part of the expected bytes.
std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// An analysisScore of 0 makes a record that counts as not analysed: the list does not show it and
// the results file does not contain it.
std::unique_ptr<CStockRatingInfo> Scored(const char* symbol, double finalScore, double analysisScore = 0.5)
{
    auto r = std::make_unique<CStockRatingInfo>();
    r->Symbol = symbol;
    r->FinalScore = finalScore;
    r->Analysis.KeyStatisticsScore = analysisScore;
    r->OverallScore = analysisScore;
    return r;
}

// Two records with the texts a results file must keep whole, and one without an analysis score.
void FillBrokerage(TRatingToolState& state)
{
    state.LastUpdate = CTime(2026, 12, 18, 16, 15, 5).GetTime();
    auto a = Scored("ALP", 0.7);
    a->Type = RATING_UPGRADE;
    a->RatingScore = 0.8;
    a->Broker = "Jones, Smith & Co";
    a->OldRating = "Hold";
    a->NewRating = "Buy";
    // The ends are given high first. The cells and the file still show 28 as the low target and 35
    // as the high one.
    a->PriceTarget.SetRange(35, 28);
    TFinancialQuote& q = a->Quote;
    q.Last = 30;
    q.High = 31;
    q.Low = 29;
    // The prior close and the percentage are derived from this: 30 - 1.5 = 28.50, and 1.5 / 28.50
    // = 5.26%.
    q.NetChange = 1.5f;
    q.Open = 29.5f;
    q.Week52High = 40;
    q.Week52Low = 20;
    q.Volume = 123456;
    q.AvgVolume = 200000;
    // The estimated volume is shown as a share of the average volume: 150000 / 200000 = 75.00%.
    q.ProjectedVolume = 150000;
    a->Levels.Below[0] = 29.5f;
    a->Levels.Below[1] = 29;
    a->Levels.Below[2] = 28.5f;
    a->Analysis.AvgVol10Day = 180000;
    a->Analysis.HeldByInsiders = 0.05;
    a->Analysis.HeldByInstitutions = 0.6;
    a->Company = "Alpha Corp";
    state.Records.push_back(std::move(a));

    auto b = Scored("BET", -0.6, 0.25);
    b->Type = RATING_DOWNGRADE;
    b->RatingScore = -0.1;
    // The quotation marks must be doubled in the file, and the whole cell quoted.
    b->Broker = "Say \"Yes\" Partners";
    b->OldRating = "Buy";
    b->NewRating = "Sell";
    // A line break inside a cell would split the record over two lines. The file gets one space
    // for each of the two characters, so the name reads back with two spaces.
    b->Company = "Beta\r\nHoldings";
    state.Records.push_back(std::move(b));

    // The final score of 0.9 is the highest of the three, yet the record is skipped because its
    // analysis score is 0.
    state.Records.push_back(Scored("NIL", 0.9, 0));
}

// The expected file: the header, a line with the time of the last update, then one line for each
// record, ended by CR LF. BET has no quote, which gives zeros and an estimated volume of 100.00%.
constexpr const char* kBrokerageGolden =
    "Symbol,Rating Type,Final Score,Brokerage Score,Key Stats Score,Brokerage Firm,Prior Rating,Post Rating,"
    "Low Target,High Target,Close,Level 1,Level 2,Level 3,Change,Change%,52 Week High,52 Week Low,Prior "
    "Close,"
    "Open,High,Low,Volume,Est. Vol,Avg 10 Day Volume,Insider Ownership,Institutional Ownership,Company,Avg "
    "Vol\r\n"
    "12/18/26 4:15:05 PM\r\n"
    "ALP,Upgrade,70.00%,80.00%,50.00%,\"Jones, Smith & "
    "Co\",Hold,Buy,28.00,35.00,30.00,29.50,29.00,28.50,1.50,"
    "5.26%,40.00,20.00,28.50,29.50,31.00,29.00,123456,75.00%,180000,5.00%,60.00%,Alpha Corp,200000\r\n"
    "BET,Downgrade,-60.00%,-10.00%,25.00%,\"Say \"\"Yes\"\" "
    "Partners\",Buy,Sell,0.00,0.00,0.00,0.00,0.00,0.00,"
    "0.00,0.00%,0.00,0.00,0.00,0.00,0.00,0.00,0,100.00%,0,0.00%,0.00%,Beta  Holdings,0\r\n";

class ResultsFiles : public ::testing::Test {
protected:
    std::string Path(const char* name) const { return m_registry.Folder() + "/" + name; }
    TempRegistry m_registry;
};

TEST(RatingListColors, RowTintsByTheFinalScore)
{
    struct Case {
        double f;
        COLORREF background, text;
        double tint;
    };
    // The tint grows from 0.1 at a score of 0.6 by 2.25 per point: 0.95 gives 0.1 + 0.35 * 2.25 =
    // 0.8875. Colours are in the order blue, green, red, so 0x007F00 is green for long and
    // 0x00007F red for short. The text lightens at 0.95 but is still black at 0.9.
    const Case cases[] = {
        {0.6, BlendColors(0xFFFFFF, 0x007F00, 0.1), 0x000000, 0.1},
        {0.95, BlendColors(0xFFFFFF, 0x007F00, 0.8875), BlendColors(0x000000, 0xFFFFFF, 0.8875), 0.8875},
        {0.9, BlendColors(0xFFFFFF, 0x007F00, 0.775), 0x000000, 0.775},
        {-0.6, BlendColors(0xFFFFFF, 0x00007F, 0.1), 0x000000, 0.1},
        {-0.59, 0xDCDCDC, 0x000000, 0},
        {0, 0xDCDCDC, 0x000000, 0},
    };
    for (const Case& c : cases) {
        const TRatingRowColors colors = GetRatingRowColors(c.f);
        EXPECT_EQ(colors.Background, c.background) << c.f;
        EXPECT_EQ(colors.Text, c.text) << c.f;
        EXPECT_NEAR(colors.Tint, c.tint, 1e-12) << c.f;
    }
    // Makes sure the lightened text colour expected above is not simply black, which would make
    // that case prove nothing.
    EXPECT_NE(BlendColors(0x000000, 0xFFFFFF, 0.8875), 0x000000u);
}

TEST(RatingListColors, TheQuestionableFilter)
{
    // The limits are not symmetrical: a long score needs 0.6 but a short one only -0.55. The short
    // tint starts later, at -0.6.
    const std::pair<double, bool> cases[] = {{0.6, true},    {-0.55, true}, {0.59, false},
                                             {-0.54, false}, {0.99, true},  {0, false}};
    for (const auto& [f, shown] : cases) {
        EXPECT_EQ(IsRatingShown(f, true), shown) << f;
        EXPECT_TRUE(IsRatingShown(f, false)) << f;
    }
}

TEST(RatingListColors, PortfolioSymbolsAndEntryLevels)
{
    TRatingToolState state;
    state.PortfolioSymbols = {"HELD"};
    // The last argument is the colour to use for a symbol that is not held. A held one is red,
    // green or blue for a negative, positive or zero value.
    EXPECT_EQ(GetRatingTextColor(state, "HELD", -0.1, 7), 0x0000F5u);
    EXPECT_EQ(GetRatingTextColor(state, "HELD", 0.1, 7), 0x00C800u);
    EXPECT_EQ(GetRatingTextColor(state, "HELD", 0, 7), 0xFF0000u);
    EXPECT_EQ(GetRatingTextColor(state, "OTHER", 0.9, 7), 7u);

    CStockRatingInfo r;
    r.Quote.Low = 29;
    r.Quote.High = 31;
    r.FinalScore = 0.7; // long: the levels below, reached at or above the day's low
    r.Levels.Below[0] = 29.5f;
    // A level equal to the day's low counts as reached: with a low of 29, the levels 29.5 and 29
    // are reached and 28.5 is not.
    r.Levels.Below[1] = 29;
    r.Levels.Below[2] = 28.5f;
    r.Levels.Above[0] = 30.5f;
    EXPECT_TRUE(IsEntryLevelReached(r, 0));
    EXPECT_TRUE(IsEntryLevelReached(r, 1));
    EXPECT_FALSE(IsEntryLevelReached(r, 2));
    EXPECT_EQ(GetEntryLevel(r, 0), 29.5);
    // The sign of the final score picks the side, so the same record now answers from the levels
    // above.
    r.FinalScore = -0.7; // short: the levels above, reached at or below the day's high
    EXPECT_EQ(GetEntryLevel(r, 0), 30.5);
    EXPECT_TRUE(IsEntryLevelReached(r, 0));
    // A level that was not set stays unreached, although 0 lies below the day's high of 31.
    EXPECT_FALSE(IsEntryLevelReached(r, 1)); // a level of 0
}

TEST(RatingListCells, TextsOfTheColumns)
{
    TRatingToolState state;
    FillBrokerage(state);
    CStockRatingInfo& a = *state.Records[0];
    // The cell writes the abbreviation out as Market Perform, while the record keeps the text it
    // was given.
    a.OldRating = "Mkt Perform";
    // In the list a gain carries a plus sign, as in +1.50. The results file writes the same value
    // without it.
    const std::pair<int, const char*> cells[] = {
        {0, "ALP"},
        {1, "Upgrade"},
        {2, "70.00%"},
        {5, "Jones, Smith & Co"},
        {6, "Market Perform"},
        {8, "28.00"},
        {9, "35.00"},
        {11, "29.50"},
        {14, "+1.50"},
        {15, "+5.26%"},
        {18, "28.50"},
        {22, "123456"},
        {23, "75.00%"},
        {26, "60.00%"},
        {27, "Alpha Corp"},
    };
    for (const auto& [column, text] : cells)
        EXPECT_EQ(FormatRatingCell(state, a, column), CString(text)) << column;
    CStockRatingInfo& b = *state.Records[1];
    EXPECT_EQ(FormatRatingCell(state, b, 8), CString()); // no target
    // There is no average volume to divide by, so the list says na where the results file writes
    // 100.00%.
    EXPECT_EQ(FormatRatingCell(state, b, 23), CString("na"));
    // Without a company name of its own the record shows the one found by the analysis.
    b.Company.Empty();
    b.Analysis.CompanyName = "From the analysis";
    EXPECT_EQ(FormatRatingCell(state, b, 27), CString("From the analysis"));

    // The same record is now read as an earnings one: columns 1 and 5 change their meaning with
    // the tool's kind.
    state.Kind = RATING_TOOL_EARNINGS;
    a.SurpriseClass = SURPRISE_INLINE;
    a.ConsensusEstimate = 0.48;
    EXPECT_EQ(FormatRatingCell(state, a, 1), CString("In-Line"));
    EXPECT_EQ(FormatRatingCell(state, a, 5), CString("0.48"));
    EXPECT_EQ(CString(GetRatingColumns(RATING_TOOL_EARNINGS)[9].Heading),
              CString("Last Years Quarter Earnings"));
    EXPECT_EQ(CString(GetRatingColumns(RATING_TOOL_EARNINGS)[10].Heading), CString("Close"));
    EXPECT_EQ(CString(GetRatingColumns(RATING_TOOL_BROKERAGE)[1].Heading), CString("Rating Type"));
}

TEST(RatingListSort, ByAnyColumnInEitherDirection)
{
    // SelectSortColumn stores its choice in the settings, so the test needs a registry of its own.
    TempRegistry registry;
    TRatingToolState state;
    state.Records.push_back(Scored("BBB", 0.2));
    // The lower-case symbol shows that case counts: small letters come after capitals, so aaa is
    // the largest of the three.
    state.Records.push_back(Scored("aaa", -0.7));
    state.Records.push_back(Scored("CCC", 0.9));
    const auto order = [&state] {
        std::string s;
        for (const auto& r : state.Records)
            s += std::string(r->Symbol.GetString()) + " ";
        return s;
    };
    // The default: final score, largest first.
    SortRatingRecords(state, state.Records);
    EXPECT_EQ(order(), "CCC BBB aaa ");
    // A new column keeps the direction; the same column again flips it.
    EXPECT_EQ(SelectSortColumn(state, 0), 1);
    SortRatingRecords(state, state.Records);
    EXPECT_EQ(order(), "aaa CCC BBB "); // case-sensitive, reversed
    // The answer is 1 while the largest value comes first and 2 while the smallest does.
    // SortAscending is 1 in the first case and 0 in the second.
    EXPECT_EQ(SelectSortColumn(state, 0), 2);
    SortRatingRecords(state, state.Records);
    EXPECT_EQ(order(), "BBB CCC aaa ");
    EXPECT_EQ(CToolsBase::ReadToolSetting("BRSettings", "LastSortedCol", -1), 0);
    EXPECT_EQ(CToolsBase::ReadToolSetting("BRSettings", "SortAscending", -1), 0);
    EXPECT_EQ(SelectSortColumn(state, 0), 1);
    EXPECT_EQ(state.SortAscending, 1);
    // A column outside the table compares the final scores.
    EXPECT_TRUE(CompareRatings(RATING_TOOL_BROKERAGE, 99, 1, *Scored("X", 0.5), *Scored("Y", 0.1)));
    EXPECT_FALSE(CompareRatings(RATING_TOOL_BROKERAGE, 99, 0, *Scored("X", 0.5), *Scored("Y", 0.1)));
}

TEST(RatingListControl, RowsSortArrowAndColours)
{
    TempRegistry registry;
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "ratings", WS_POPUP, 0, 0, 900, 300, nullptr, nullptr));
    CListCtrlExt list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 900, 300), &parent, 100));
    TRatingToolState state;
    FillBrokerage(state);
    // At 0.95 the row's text is no longer black, so the colour checks below can tell the row's own
    // text colour from a plain default.
    state.Records[0]->FinalScore = 0.95;
    SetupRatingColumns(list, state);
    EXPECT_EQ(list.GetColumnCount(), kRatingColumnCount);
    RedisplayRatings(list, state);
    ASSERT_EQ(list.GetItemCount(), 2); // NIL has no analysis score
    stListCtrlExtCell* symbol = list.GetCell(0, 0);
    ASSERT_NE(symbol, nullptr);
    EXPECT_EQ(symbol->crBk, GetRatingRowColors(0.95).Background);
    EXPECT_TRUE(symbol->bBold);
    // The first level of 29.5 is above the day's low of 29, so it is marked red. The third, 28.5,
    // was not reached and keeps the row's text colour.
    EXPECT_EQ(list.GetCell(0, 11)->crText, 0x0000F5u); // entry 1 reached
    EXPECT_EQ(list.GetCell(0, 13)->crText, GetRatingRowColors(0.95).Text);
    EXPECT_EQ(list.GetCell(0, 14)->crBk, 0x00C800u);
    EXPECT_TRUE(list.GetCell(0, 15)->bBold);
    EXPECT_EQ(list.GetCell(1, 14)->crBk, GetRatingRowColors(-0.6).Background); // no change: the row's
    state.HideQuestionable = true;
    // -0.5 is weaker than the short limit of -0.55, so the filter hides this row and only the one
    // with 0.95 stays.
    state.Records[1]->FinalScore = -0.5;
    RedisplayRatings(list, state);
    EXPECT_EQ(list.GetItemCount(), 1);

    CHeaderCtrlExt* header = list.GetHeaderCtrlExt();
    ASSERT_NE(header, nullptr);
    SortRatings(&list, state, 5, true);
    // The header mark follows the sort: 1 for largest first, 0 for smallest first and -1 for a
    // column that is not sorted. Column 7 takes over the direction column 5 had.
    EXPECT_EQ(header->GetItemCheck(5), 1);
    SortRatings(&list, state, 5, true);
    EXPECT_EQ(header->GetItemCheck(5), 0);
    SortRatings(&list, state, 7, true);
    EXPECT_EQ(header->GetItemCheck(5), -1);
    EXPECT_EQ(header->GetItemCheck(7), 0);
    // Destroying the parent also destroys the list's window, while both objects still exist.
    parent.DestroyWindow();
}

TEST(RatingListControl, ASortByTheUserKeepsWhereTheListWasScrolled)
{
    TempRegistry registry;
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "ratings", WS_POPUP, 0, 0, 400, 160, nullptr, nullptr));
    CListCtrlExt list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 400, 160), &parent, 100));
    TRatingToolState state;
    // Forty rows are far more than the window is high, so the list can really be scrolled.
    for (int i = 0; i < 40; ++i) {
        const std::string symbol = "S" + std::to_string(i);
        state.Records.push_back(Scored(symbol.c_str(), 0.01 * i));
    }
    SetupRatingColumns(list, state);
    RedisplayRatings(list, state);
    ASSERT_EQ(list.GetItemCount(), 40);
    CRect row;
    ASSERT_TRUE(list.GetItemRect(0, &row, LVIR_BOUNDS));
    // The distance is in pixels, so twelve rows are counted by the height of one.
    ASSERT_TRUE(list.Scroll(CSize(120, 12 * row.Height())));
    const int top = list.GetTopIndex();
    const int across = ::GetScrollPos(list.GetSafeHwnd(), SB_HORZ);
    // Without a real scroll position the comparisons after the sort would hold even if the list
    // had jumped back to the start.
    ASSERT_GT(top, 0);
    ASSERT_GT(across, 0);
    // Column 2 holds the final score, by which the list is already sorted, so this turns the order
    // round and every row moves.
    SortRatings(&list, state, 2, true);
    EXPECT_EQ(list.GetTopIndex(), top);
    EXPECT_EQ(::GetScrollPos(list.GetSafeHwnd(), SB_HORZ), across);
    parent.DestroyWindow();
}

TEST_F(ResultsFiles, TheExportWritesTheShownColumnsByTheFileType)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "ratings", WS_POPUP, 0, 0, 900, 300, nullptr, nullptr));
    CListCtrlExt list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 900, 300), &parent, 100));
    TRatingToolState state;
    FillBrokerage(state);
    SetupRatingColumns(list, state);
    RedisplayRatings(list, state);
    const CTime when(2026, 12, 18, 10, 0, 0);
    // The extension picks the format: commas for csv, tabs for txt and a table with a heading for
    // htm.
    ASSERT_TRUE(ExportRatingList(list, RATING_TOOL_BROKERAGE, Path("out.csv").c_str(), when, FALSE));
    const std::string csv = ReadBytes(Path("out.csv"));
    EXPECT_EQ(csv.rfind("Symbol,Rating Type,Final Score,", 0), 0u) << csv.substr(0, 80);
    EXPECT_NE(csv.find("\"Jones, Smith & Co\""), std::string::npos);
    ASSERT_TRUE(ExportRatingList(list, RATING_TOOL_BROKERAGE, Path("out.txt").c_str(), when, FALSE));
    EXPECT_EQ(ReadBytes(Path("out.txt")).rfind("Symbol\tRating Type\t", 0), 0u);
    ASSERT_TRUE(ExportRatingList(list, RATING_TOOL_BROKERAGE, Path("out.htm").c_str(), when, FALSE));
    const std::string html = ReadBytes(Path("out.htm"));
    EXPECT_NE(html.find("Brokerage Ratings Analysis on Dec 18, 2026"), std::string::npos);
    EXPECT_NE(html.find("<table"), std::string::npos);
    parent.DestroyWindow();
}

TEST_F(ResultsFiles, BrokerageResultsBytesAndRoundTrip)
{
    TRatingToolState state;
    FillBrokerage(state);
    const std::string path = Path("BR.csv");
    ASSERT_TRUE(SaveResultsFile(state, path.c_str()));
    EXPECT_EQ(ReadBytes(path), kBrokerageGolden);

    TRatingToolState back;
    ASSERT_TRUE(LoadResultsFile(back, path.c_str()));
    EXPECT_EQ(back.LastUpdate, state.LastUpdate);
    // The status text is made from the time in the file, so it shows the time of the last update
    // and not that of loading.
    EXPECT_EQ(back.StatusText, CTime(state.LastUpdate).Format("%x %#I:%M %p"));
    ASSERT_EQ(back.Records.size(), 2u);
    const CStockRatingInfo& a = *back.Records[0];
    EXPECT_EQ(a.Symbol, CString("ALP"));
    EXPECT_EQ(a.Type, RATING_UPGRADE);
    EXPECT_DOUBLE_EQ(a.FinalScore, 0.7);
    EXPECT_DOUBLE_EQ(a.RatingScore, 0.8);
    EXPECT_DOUBLE_EQ(a.GetAnalysisScore(), 0.5);
    // The file has no column for the overall score. It is restored from the analysis score, which
    // is 0.5 here.
    EXPECT_DOUBLE_EQ(a.OverallScore, 0.5);
    EXPECT_EQ(a.Broker, CString("Jones, Smith & Co"));
    EXPECT_EQ(a.PriceTarget.m_Min, 28);
    EXPECT_EQ(a.PriceTarget.m_Max, 35);
    EXPECT_EQ(a.Levels.Below[2], 28.5f);
    EXPECT_EQ(+a.Quote.Volume, 123456); // + reads the packed field: no reference to it
    EXPECT_EQ(+a.Quote.AvgVolume, 200000);
    EXPECT_DOUBLE_EQ(a.Analysis.HeldByInstitutions, 0.6);
    // The quote's time is not in the file either, so the quote gets the time of the last update.
    EXPECT_EQ(a.Quote.QuoteTime.Get().GetTime().GetTime(), state.LastUpdate);
    const CStockRatingInfo& b = *back.Records[1];
    EXPECT_EQ(b.Broker, CString("Say \"Yes\" Partners"));
    EXPECT_EQ(b.Company, CString("Beta  Holdings"));
    EXPECT_EQ(b.Type, RATING_DOWNGRADE);
    // Strong results are counted as alerted already.
    EXPECT_EQ(back.AlertedSymbols, (std::vector<CString>{"ALP", "BET"}));
    // Saved again, the bytes are the same but for the estimated volume, which is not read back.
    const std::string again = Path("again.csv");
    ASSERT_TRUE(SaveResultsFile(back, again.c_str()));
    std::string expected = kBrokerageGolden;
    // Replaces the 8 characters of the old cell with its commas. Loading leaves the projected
    // volume at 0, and that is written as 100.00%.
    expected.replace(expected.find(",75.00%,"), 8, ",100.00%,");
    EXPECT_EQ(ReadBytes(again), expected);
}

TEST_F(ResultsFiles, EarningsResultsBytesAndRoundTrip)
{
    TRatingToolState state;
    // The kind decides what the columns mean, so it has to be set before saving here and before
    // loading below.
    state.Kind = RATING_TOOL_EARNINGS;
    auto r = Scored("THE", 0.65, 0.3);
    r->SurpriseClass = SURPRISE_POSITIVE;
    r->EarningsScore = 0.4;
    r->ConsensusEstimate = 0.48;
    r->ReportedEPS = 0.52;
    r->Surprise = 0.04;
    r->LatestQtrPerFloat = 0.5;
    r->OldestQtrPerFloat = 0.4;
    r->Company = "Theta, Inc";
    state.Records.push_back(std::move(r));
    const std::string path = Path("Earnings.csv");
    ASSERT_TRUE(SaveResultsFile(state, path.c_str()));
    // Without an update time the second line is a plain 0, which loads as the hint to download.
    // The surprise class is written as a number, unlike the rating type of the other tool.
    EXPECT_EQ(
        ReadBytes(path),
        "Symbol,Type,Final Score,Earnings Score,Key Stats Score,Expected Earnings,Actual Earnings,"
        "Surprise Earnings,Last Quarters Earnings,Last Years Quarters Earnings,Close,Level 1,Level 2,Level 3,"
        "Change,Change%,52 Week High,52 Week Low,Prior Close,Open,High,Low,Volume,Est. Vol,Avg 10 Day Volume,"
        "Insider Ownership,Institutional Ownership,Company,Avg Vol\r\n"
        "0\r\n"
        "THE,0,65.00%,40.00%,30.00%,0.48,0.52,0.04,0.50,0.40,0.00,0.00,0.00,0.00,0.00,0.00%,0.00,0.00,0.00,"
        "0.00,0.00,0.00,0,100.00%,0,0.00%,0.00%,\"Theta, Inc\",0\r\n");
    TRatingToolState back;
    back.Kind = RATING_TOOL_EARNINGS;
    ASSERT_TRUE(LoadResultsFile(back, path.c_str()));
    EXPECT_EQ(back.LastUpdate, 0);
    EXPECT_EQ(back.StatusText, CString("Click Download Now"));
    ASSERT_EQ(back.Records.size(), 1u);
    EXPECT_EQ(back.Records[0]->SurpriseClass, SURPRISE_POSITIVE);
    EXPECT_DOUBLE_EQ(back.Records[0]->EarningsScore, 0.4);
    EXPECT_DOUBLE_EQ(back.Records[0]->ReportedEPS, 0.52);
    EXPECT_DOUBLE_EQ(back.Records[0]->OldestQtrPerFloat, 0.4);
    EXPECT_EQ(back.Records[0]->Company, CString("Theta, Inc"));
    EXPECT_EQ(back.AlertedSymbols, std::vector<CString>{"THE"});
}

TEST_F(ResultsFiles, FilesOfAnotherWidthAreIgnored)
{
    TRatingToolState state;
    FillBrokerage(state);
    const std::string good = FormatResultsFile(state);
    const std::string header = good.substr(0, good.find("\r\n"));
    const std::string body = good.substr(good.find("\r\n"));
    // The header loses its last column, gains one, or is missing altogether. The rows stay as they
    // were, so the width of the header is what makes the load fail.
    for (const std::string& other : {header.substr(0, header.rfind(',')) + body, header + ",Extra" + body,
                                     std::string("nothing here\r\n")}) {
        const std::string path = Path("BR.csv");
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before it is loaded.
        std::ofstream(path, std::ios::binary) << other;
        TRatingToolState loaded;
        // A refused file must leave the state alone, so an existing record and an update time are
        // there to be checked afterwards.
        loaded.Records.push_back(Scored("KEEP", 0.1));
        loaded.LastUpdate = 5;
        EXPECT_FALSE(LoadResultsFile(loaded, path.c_str()));
        ASSERT_EQ(loaded.Records.size(), 1u);
        EXPECT_EQ(loaded.Records[0]->Symbol, CString("KEEP"));
        EXPECT_EQ(loaded.LastUpdate, 5);
    }
    TRatingToolState none;
    EXPECT_FALSE(LoadResultsFile(none, Path("missing.csv").c_str()));
}

TEST_F(ResultsFiles, AFailedSaveKeepsTheLastResults)
{
    TRatingToolState state;
    FillBrokerage(state);
    // The file's place is taken by a folder that cannot be replaced.
    const std::string path = Path("BR.csv");
    // A folder with something in it cannot be replaced by a file, so the save fails at that step
    // even though the data is fine.
    fs::create_directories(path + "/inside");
    EXPECT_FALSE(SaveResultsFile(state, path.c_str()));
    EXPECT_TRUE(fs::is_directory(path + "/inside"));
}

TEST(RatingListExport, NamesCarryTheDate)
{
    const CTime when(2026, 12, 18, 10, 0, 0);
    EXPECT_EQ(GetRatingExportHeading(RATING_TOOL_BROKERAGE, when),
              CString("Brokerage Ratings Analysis on Dec 18, 2026"));
    // The title writes the date with dashes, so unlike a date with slashes it can be part of a
    // file name.
    EXPECT_EQ(GetRatingExportTitle(RATING_TOOL_BROKERAGE, when),
              CString("Brokerage Ratings Analysis on 12-18-26"));
    EXPECT_EQ(GetRatingExportHeading(RATING_TOOL_EARNINGS, when),
              CString("Earnings Analysis on Dec 18, 2026"));
}

TEST(RatingListFile, LinesSplitIntoCells)
{
    // A trailing comma adds an empty last cell, and an empty line is one empty cell. A quotation
    // mark inside an unquoted cell is an ordinary character, so the comma after it still
    // separates.
    const std::pair<const char*, std::vector<CString>> cases[] = {
        {"a,b,,c", {"a", "b", "", "c"}},
        {"\"x, y\",z", {"x, y", "z"}},
        {"\"say \"\"hi\"\"\",", {"say \"hi\"", ""}},
        {"a\"b,c", {"a\"b", "c"}},
        {"", {""}},
    };
    for (const auto& [line, cells] : cases)
        EXPECT_EQ(SplitResultsLine(line), cells) << line;
}

} // namespace
