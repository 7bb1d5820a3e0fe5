/*
 * Checks how portfolio columns are formatted, coloured, chosen for repainting and stored as named
 * sets. The first tests call free functions with tables of inputs and expected results. The
 * fixture tests at the end build a view and compare its layout with what has reached the registry,
 * which they read through a separate column setup object. Two numberings meet here: a kind
 * identifies what a column shows, while a list column is its present position, and hidden kinds
 * have no position.
 */
#include "app/portfolioui/PortfolioColumns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/portfolioui/tests/PortfolioViewTestKit.h"
#include "foundation/trading/TTransaction.h"
#include "platform/core/Clock.h"
#include "platform/core/Registry.h"
#include "portfolio/PortfolioInvestment.h"

namespace {

CString StoredText(const char* set, const char* value)
{
    CColumnSetup reader(1);
    reader.SetRegistryKeys("PortfolioView", "PortfolioViews", "Software\\Quarvex Tech\\ZEVA\\");
    return reader.ReadText(CString("PortfolioViews\\") + set, value, "<none>");
}

// Works like StoredText. The fallback -99 can't be mistaken for a column count.
int StoredInt(const char* set, const char* value)
{
    CColumnSetup reader(1);
    reader.SetRegistryKeys("PortfolioView", "PortfolioViews", "Software\\Quarvex Tech\\ZEVA\\");
    return reader.ReadInt(CString("PortfolioViews\\") + set, value, -99);
}

} // namespace

TEST(PortfolioColumns, FormatLargeNumberTestsThousandsOnTheTruncatedValue)
{
    // The suffix is chosen from the truncated value but the text is rounded to two decimals. So
    // 999.999 counts as 999, gets no K and still prints as 1000.00, and 999999.9 stays in
    // thousands and prints as 1000.00K.
    const struct {
        double value;
        const char* text;
    } cases[] = {{999.999, "1000.00"},  {1000, "1.00K"},    {-1, "na"},
                 {2.5e9, "2.50B"},      {1234567, "1.23M"}, {0, "0.00"},
                 {999999.9, "1000.00K"}};
    for (const auto& c : cases)
        EXPECT_EQ(FormatLargeNumber(c.value), c.text) << c.value;
}

TEST(PortfolioColumns, ConfidenceColourBands)
{
    // The values sit on both sides of the band limits: 67 is the first of the middle band and 75
    // the first of the top one.
    const struct {
        double percent;
        COLORREF colour;
        int image;
    } cases[] = {{66, RGB(245, 0, 0), 20},
                 {67, RGB(255, 214, 0), 21},
                 {74, RGB(255, 214, 0), 21},
                 {75, RGB(0, 127, 0), 22}};
    for (const auto& c : cases) {
        const TConfidenceLook look = ConfidenceColour(c.percent);
        EXPECT_EQ(look.Colour, c.colour) << c.percent;
        EXPECT_EQ(look.Image, c.image) << c.percent;
    }
}

TEST(PortfolioColumns, SignColourOfZeroNaNOrNoValueIsTheDefault)
{
    // Unlike the green and red expected below, so a returned default can't pass for either of
    // them.
    constexpr COLORREF kDefault = RGB(1, 2, 3);
    const float nanF = std::numeric_limits<float>::quiet_NaN();
    const double nanD = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(SignColour(nanF, kDefault), kDefault);
    EXPECT_EQ(SignColour(nanD, kDefault), kDefault);
    EXPECT_EQ(SignColour(&nanF, kDefault), kDefault);
    EXPECT_EQ(SignColour(static_cast<const double*>(nullptr), kDefault), kDefault);
    EXPECT_EQ(SignColour(0.0f, kDefault), kDefault);
    EXPECT_EQ(SignColour(0.25, kDefault), RGB(0, 127, 0));
    EXPECT_EQ(SignColour(-0.25f, kDefault), RGB(245, 0, 0));
}

TEST(PortfolioColumns, AlarmIconIndexTable)
{
    // An alert state or a triggered alert gives 8 whatever the news says. Otherwise news counts
    // when it is enabled and has a headline. With alerts set it gives 10 while unread and 7 once
    // NewsRead or the article's own flag is set; without alerts the flagged article gives 9.
    const struct {
        int alertState, triggered, newsEnabled, newsRead, alerts;
        const char* headline;
        int articleFlag;
        int expected;
    } cases[] = {
        {1, 0, 1, 0, 0, "", 0, 8},   {0, 1, 0, 0, 0, "", 0, 8},   {0, 0, 1, 0, 2, "Up", 0, 10},
        {0, 0, 1, 0, 2, "Up", 1, 7}, {0, 0, 1, 0, 0, "Up", 1, 9}, {0, 0, 1, 0, 0, "", 0, 0},
        {0, 0, 1, 1, 3, "Up", 0, 7}, {0, 0, 0, 0, 0, "Up", 0, 0},
    };
    for (const auto& c : cases) {
        CZEVAPortfolioInvestment inv;
        inv.AlertState = c.alertState;
        inv.AlertsTriggered = c.triggered;
        inv.NewsEnabled = c.newsEnabled;
        inv.NewsRead = c.newsRead;
        inv.AlertCount = c.alerts;
        inv.LatestNews.m_Headline = c.headline;
        inv.LatestNews.m_Flag = c.articleFlag;
        // The pointer difference is the row's index in the table, which names the failing case.
        EXPECT_EQ(AlarmIconIndex(inv), c.expected) << &c - cases;
    }
}

TEST(PortfolioColumns, ChangedCellRules)
{
    // One flag can repaint several kinds, and one kind can follow several flags: kind 21 is
    // repainted for the low, the high and the open.
    const struct {
        int flag;
        std::vector<int> kinds; // the kinds 2 to 43 that this flag alone repaints
    } cases[] = {
        {kChLastPrice, {6, 15, 16, 19, 36}},
        {kChLow, {17, 20, 21}},
        {kChHigh, {18, 20, 21}},
        {kChOpen, {21, 22}},
        {kChBelow3, {27}},
        {kChAbove1 + 2, {32}},
        {kChBeta, {43}},
    };
    for (const auto& c : cases) {
        CInvestment inv;
        inv.Levels.Above[0] = 1.0f; // levels are known: nothing is computed
        inv.Changed[c.flag] = 1;
        std::vector<int> repainted;
        for (int kind = 0; kind < kPortfolioColumnKinds; ++kind)
            if (IsChangedCell(inv, kind)) repainted.push_back(kind);
        // Comparing the whole list also catches a kind that is repainted without being in the
        // table.
        EXPECT_EQ(repainted, c.kinds) << "flag " << c.flag;
    }
    // With all flags raised at once, these kinds still report no change, so none of the flags is
    // tied to them.
    CInvestment all;
    for (int& flag : all.Changed)
        flag = 1;
    all.Levels.Above[0] = 1.0f;
    for (int kind : {0, 1, 3, 4, 14, 44, 50, 68})
        EXPECT_FALSE(IsChangedCell(all, kind)) << kind;
}

TEST(PortfolioColumns, LevelCellsComputeTheLevelsWhenTheReferenceIsZero)
{
    // Above[0] is still zero here, which marks the levels as not yet computed. The other tests set
    // it to 1 to keep this calculation out of the way.
    CInvestment inv;
    TRetracementFactors factors;
    inv.Levels.Factors = &factors;
    inv.LastQuote.Last = 10;
    inv.LastQuote.High = 11;
    inv.LastQuote.Low = 9;
    inv.LastQuote.QuoteTime.Set(CTimeEx(CTime(1700000000)));
    // This call must come first, as it is the one that computes the levels. The two checks after
    // it look at what it left behind.
    EXPECT_TRUE(IsChangedCell(inv, 27)) << "the first look computes and flags the levels";
    EXPECT_NE(inv.Levels.Above[0], 0.0f);
    // Computing the levels must not flag the last price as changed, even though the price is one
    // of its inputs.
    EXPECT_FALSE(IsChangedCell(inv, 6));
}

TEST(PortfolioColumns, ImageColumnsInKindOrderWithoutHiddenOnes)
{
    // The index is the kind and the value its list column, with -1 for a hidden kind. Kinds 0, 5
    // and 14 thus give columns 0, 3 and 6; mapping kind 2 as well puts its column between the
    // first two.
    std::vector<int> map(kPortfolioColumnKinds, -1);
    map[0] = 0;
    map[5] = 3;
    map[14] = 6;
    EXPECT_EQ(GetImageColumns(map), (std::vector<int>{0, 3, 6}));
    map[2] = 2;
    EXPECT_EQ(GetImageColumns(map), (std::vector<int>{0, 2, 3, 6}));
}

TEST(PortfolioColumns, BoldWidensOnlyWideColumns)
{
    // Bold adds a fifth to the name column, 100 to 120, while the narrow columns come out at 17
    // and 24 even in bold.
    EXPECT_EQ(GetDefaultColumnWidth(kColName, TRUE), 120);
    EXPECT_EQ(GetDefaultColumnWidth(kColAlarmIcon, TRUE), 17);
    EXPECT_EQ(GetDefaultColumnWidth(kColName, FALSE), 100);
    EXPECT_EQ(GetDefaultColumnWidth(kColExpand, TRUE), 24);
}

TEST(PortfolioColumns, TitlesOfThePredictionKinds)
{
    // For an estimate the last argument is added to the number of bars, so 3 becomes 4 in kind 57.
    // The direction title of kind 58 still says 3 with the same argument.
    const int points[3] = {1, 3, 5};
    EXPECT_EQ(FormatColumnTitle(56, points, 3, 0), "3 Bar PS Est");
    EXPECT_EQ(FormatColumnTitle(57, points, 3, 1), "4 Bar PS Est");
    EXPECT_EQ(FormatColumnTitle(58, points, 3, 1), "3 Bar PS Dir");
    EXPECT_EQ(FormatColumnTitle(4, points, 3, 0), "Name");
}

TEST(PortfolioColumns, TransactionHeapKeepsTheListOrder)
{
    const CompareTransactions byShares{2, 1, 0};
    std::vector<TTransaction> heap;
    for (float shares : {30.0f, 10.0f, 50.0f, 20.0f, 40.0f}) {
        TTransaction t;
        t.Shares = shares;
        PushTransactionHeap(heap, t, byShares);
        // Tested after each push, since sort_heap below needs a valid heap built with the same
        // comparison.
        EXPECT_TRUE(std::is_heap(heap.begin(), heap.end(), byShares));
    }
    std::sort_heap(heap.begin(), heap.end(), byShares);
    std::vector<float> shares;
    for (const TTransaction& t : heap)
        shares.push_back(t.Shares);
    EXPECT_EQ(shares, (std::vector<float>{10, 20, 30, 40, 50}));
}

TEST(PortfolioColumns, SmallFormats)
{
    EXPECT_DOUBLE_EQ(InterpolateValue(5, 0, 10, 100, 200), 150);
    EXPECT_DOUBLE_EQ(InterpolateValue(5, 3, 3, 7, 9), 7) << "an empty range gives the start";
    EXPECT_EQ(FormatDurationHoursMinutes(0), "");
    // 11100 seconds are three hours and five minutes; the minutes are padded to two digits.
    EXPECT_EQ(FormatDurationHoursMinutes(3 * 3600 + 5 * 60), "3:05");
    // Pins the current time, so the day count doesn't depend on when the test runs. Three days and
    // 100 seconds count as 3.
    const QxFixedNowScope now(1700000000);
    EXPECT_EQ(DaysSince(CTime(1700000000 - 3 * 86400 - 100)), 3);
}

class PortfolioColumnSets : public pvtest::ViewFixture {};

TEST_F(PortfolioColumnSets, DefaultSetsAreStoredAsWritten)
{
    MakeView();
    for (const TPortfolioColumnSet& set : kDefaultColumnSets) {
        EXPECT_EQ(StoredText(set.Name, "ColumnShown"), set.Shown) << set.Name;
        EXPECT_EQ(StoredText(set.Name, "ColumnOrder"), set.Order) << set.Name;
        EXPECT_EQ(StoredInt(set.Name, "ColumnCount"), kPortfolioColumnKinds) << set.Name;
    }
    EXPECT_EQ(StoredText("Basic", "ColumnOrder").Left(22), "0,1,2,3,5,4,7,8,9,6,-1");
    EXPECT_EQ(GetProfileString("PortfolioView", "LastCustView", ""), "Basic");
    EXPECT_EQ(GetProfileInt("Settings", "DVsCreated", 0), 1u);
    EXPECT_EQ(m_view->GetCurrentColumnSet(), "Basic");
    // "Basic" shows kinds 0, 1, 3, 5, 6, 8, 14, 16, 19, 24.
    EXPECT_EQ(m_view->GetList().GetColumnCount(), 10);
    EXPECT_EQ(m_view->GetListColumnOfKind(kColName), -1);
    // Kinds 0, 1 and 3 are shown ahead of kind 5 and take list columns 0 to 2. A hidden kind takes
    // up no position, and asking for one gives -1 as above.
    EXPECT_EQ(m_view->GetListColumnOfKind(kColAlarmIcon), 3);
}

TEST_F(PortfolioColumnSets, ASetTextOfTheWrongLengthInstallsNothing)
{
    CPortfoliosView& view = MakeView();
    // Both vectors are copies, so they keep the layout as it was before the refused calls.
    const std::vector<int> shown = view.GetColumnLayout().GetShownFlags();
    const std::vector<int> order = view.GetColumnLayout().GetOrder();
    CString sixtyEight, seventy;
    // Builds one text of 68 entries and then one of 70. Neither length may be accepted, and the
    // third call below shows that the order text is checked as well as the shown flags.
    for (int i = 0; i < 68; ++i)
        sixtyEight += i ? ",1" : "1";
    seventy = sixtyEight + ",1,1";
    const CString good = kDefaultColumnSets[3].Order;
    EXPECT_FALSE(view.InstallColumnSet(sixtyEight, good, "Odd"));
    EXPECT_FALSE(view.InstallColumnSet(seventy, good, "Odd"));
    EXPECT_FALSE(view.InstallColumnSet(good, sixtyEight, "Odd"));
    EXPECT_EQ(view.GetColumnLayout().GetShownFlags(), shown);
    EXPECT_EQ(view.GetColumnLayout().GetOrder(), order);
    EXPECT_EQ(StoredText("Odd", "ColumnShown"), "<none>");
}

TEST_F(PortfolioColumnSets, AHiddenKindIsNeverRepainted)
{
    CPortfoliosView& view = MakeView();
    CZEVAPortfolioInvestment* inv = pvtest::AddInvestment(m_portfolio, 0, "AAA");
    view.SetListItemCount(m_portfolio.GetListRowCount(), FALSE);
    for (int& flag : inv->Changed)
        flag = 1;
    inv->Levels.Above[0] = 1.0f;
    // Forgets the repaints caused by building the list, so that what follows counts from zero.
    ClearRepainted();
    // "Basic" hides Last Change (7) and Low (17) but shows Last Value (6).
    for (int kind : {7, 17, 6})
        view.InvalidateChangedCell(inv, 1, kind);
    view.RefreshColumn(17);
    // Row 1 is the investment, as row 0 belongs to its group. RefreshColumn on the hidden kind 17
    // adds nothing to the list.
    EXPECT_EQ(Repainted(), (std::vector<std::pair<int, int>>{{1, 6}}));
}

TEST_F(PortfolioColumnSets, ColumnWidthMessageStoresTheWidthOfTheColumnsKind)
{
    CPortfoliosView& view = MakeView();
    // List column 3 shows kind 5 in "Basic".
    view.SendMessage(UM_LISTCOLUMNWIDTH, 3, 44);
    EXPECT_EQ(view.GetColumnWidth(kColAlarmIcon), 44);
    EXPECT_EQ(view.GetColumnWidth(kColSymbol), 55);
}
