/*
 * Checks the text and the picture of the pop-up for an investment or a group, where the column id
 * chooses the kind of content. AskTip asks without a device context and reads the text back,
 * Measure asks with one and gets an image size, and DrawInto paints on a canvas while a recorder
 * notes each piece of text with its place and colour. Sample investments start from the same
 * quote, so Header can supply the common opening of the expected texts. The fixtures hold the
 * clock at kNow, because ages, predicted dates and today's gains depend on it.
 */
#include "app/portfolioui/SnapshotPopup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/portfolioui/tests/SnapshotTestKit.h"
#include "foundation/time/TimeEx.h"
#include "platform/core/Clock.h"
#include "platform/core/tests/TestData.h"
#include "platform/gui/DC.h"
#include "platform/gui/Gdi.h"
#include "platform/gui/TextOutHook.h"
#include "portfolio/PortfolioGroup.h"
#include "portfolio/PortfolioInvestment.h"

namespace snaptest {

constexpr __time64_t kNow = 1773154800; // a Tuesday afternoon in March 2026
// A fixed time of its own, since the header prints it. Expected texts format it with
// FormatDateTime and don't spell it out.
const CTime kQuoteTime(2009, 3, 2, 14, 5, 7);

// A stock with a full quote and no bid and ask.
void FillQuote(CZEVAPortfolioInvestment& inv, const char* name = "Acme Corp")
{
    // The numbers give round results: the prior close is 25.50 - 0.50 = 25.00, and the change is
    // 0.50 / 25.00 = 2.00 %. Bid, ask, estimated and average volume keep their defaults.
    inv.SetSymbol("ACME");
    inv.Name = name;
    inv.LastPrice = 25.5f;
    inv.NetChange = 0.5f;
    inv.Open = 25.25f;
    inv.Low = 24.75f;
    inv.High = 25.75f;
    inv.Volume = 1234567;
    inv.QuoteTime = CTimeEx(kQuoteTime);
}

std::string Header(const char* name = "Acme Corp", const char* last = "25.50")
{
    // The last value is a parameter because a zero price prints with four decimals, "0.0000". No
    // line break ends the header, so each expected text adds its own.
    return std::string("Name:\t\t") + name + "\nSymbol:\t\tACME\nLast Value:\t" + last + "\nDate/Time:\t" +
           FormatDateTime(kQuoteTime, 1).GetString();
}

// A purchase five days before now.
TTransaction Bought(float shares, float price)
{
    TTransaction t;
    t.Action = kActionBuyLong;
    t.Date = CTime(kNow - 5 * 86400);
    t.Shares = shares;
    t.Price = price;
    return t;
}

// A prediction file and a trade system trained an hour ago with one open long trade.
void TrainTradeSystem(CZEVAPortfolioInvestment& inv)
{
    // Keeps a name the caller has already set, such as "x.zpf" in the test of percent signs.
    if (inv.PredictionFile.IsEmpty()) inv.PredictionFile = "acme.zpf";
    TTradeSysResults& r = inv.TradeSysResults;
    r.Transactions.AddTransaction(Bought(100, 12));
    // Trades are derived from the transactions, so the purchase has to be added first.
    r.Transactions.BuildTrades(CTime(), CTime());
    r.SetResultsTime(kNow - 3600);
    r.HoldingLimit = 40;
}

// One tip request without a device context: the tip text, or "<none>" when no pop-up shows.
struct TTipAnswer {
    BOOL shown = FALSE;
    std::string text;
    // GetTipText may change the column in the request, and this holds the value found afterwards.
    int column = -1;
};

TTipAnswer AskTip(CSnapshotPopup& popup, CPortfolioGroup* group, CZEVAPortfolioInvestment* inv, int column,
                  int bufferSize = 1024)
{
    // One character more than the stated size, and zeroed, so the text reads as "" when GetTipText
    // writes nothing.
    std::vector<char> buffer(static_cast<size_t>(bufferSize) + 1, 0);
    NMLVGETINFOTIP info{};
    info.pszText = buffer.data();
    info.cchTextMax = bufferSize;
    info.iItem = 0;
    info.iSubItem = column;
    const int ranges[3] = {1, 2, 3};
    TTipAnswer answer;
    // The null in place of the extended tip record asks for plain text, with neither measuring nor
    // drawing.
    answer.shown = popup.GetTipText(group, inv, 0, &info, nullptr, ranges);
    answer.text = buffer.data();
    answer.column = info.iSubItem;
    return answer;
}

class SnapshotTips : public ::testing::Test {
protected:
    void SetUp() override { FillQuote(inv); }
    TTipAnswer Tip(int column) { return AskTip(popup, nullptr, &inv, column); }

    // Declared first, so the clock is already fixed when the pop-up and the investment are built
    // and is released after both are gone.
    QxFixedNowScope clock{kNow};
    CSnapshotPopup popup;
    CZEVAPortfolioInvestment inv;
};

} // namespace snaptest

using namespace snaptest;

TEST(SnapshotKinds, ByColumnId)
{
    struct TRange {
        int first, last;
        ESnapshotKind kind;
    };
    // Both ends are included, and together the ranges cover the ids from -1 to 80 once each. News
    // at 5 and the trend at 14 lie as single columns among the quote columns.
    const TRange ranges[] = {
        {0, 0, kSnapshotNotes},         {1, 2, kSnapshotNone},           {3, 4, kSnapshotQuote},
        {5, 5, kSnapshotNews},          {6, 12, kSnapshotQuote},         {13, 13, kSnapshotNone},
        {14, 14, kSnapshotTrend},       {15, 25, kSnapshotQuote},        {26, 26, kSnapshotNone},
        {27, 32, kSnapshotRetracement}, {33, 43, kSnapshotFundamentals}, {44, 52, kSnapshotPosition},
        {53, 60, kSnapshotPrediction},  {61, 66, kSnapshotTradeSystem},  {67, 80, kSnapshotNone},
        {-1, -1, kSnapshotNone},
    };
    for (const TRange& r : ranges)
        for (int id = r.first; id <= r.last; ++id)
            EXPECT_EQ(SnapshotKindOfColumn(id), r.kind) << id;
}

TEST(SnapshotText, AbbreviatesAndCutsToTheBuffer)
{
    // The value is divided by 1000 until it is small enough, and the number of divisions picks the
    // suffix: none for 999, K for 1500, M for 4.2e6 and B for 2.35e9. Stopping after three leaves
    // 7e12 as 7000B.
    EXPECT_EQ(std::string(AbbreviateNumber(2.35e9, 2)), "2.35B");
    EXPECT_EQ(std::string(AbbreviateNumber(999, 2)), "999.00");
    EXPECT_EQ(std::string(AbbreviateNumber(1500, 1)), "1.5K");
    EXPECT_EQ(std::string(AbbreviateNumber(4.2e6, 2)), "4.20M");
    // Three divisions at most.
    EXPECT_EQ(std::string(AbbreviateNumber(7e12, 0)), "7000B");

    // Filled with a visible character, so a missing terminator would show up in the comparison.
    char buffer[1025];
    std::memset(buffer, 'x', sizeof buffer);
    const CString long1030(std::string(1030, 'a').c_str());
    CopyTipText(long1030, buffer, 1024);
    // 1020 letters, three dots and the terminator make exactly 1024.
    EXPECT_EQ(std::string(buffer), std::string(1020, 'a') + "...");
    // Nothing past the buffer, even for a buffer smaller than the ellipsis.
    char tiny[4] = {'x', 'x', 'x', 'z'};
    CopyTipText("abcdef", tiny, 3);
    // A size of 3 leaves room for two characters and the terminator, so even the ellipsis is cut.
    // The fourth element is a guard that must keep its value.
    EXPECT_EQ(std::string(tiny), "..");
    EXPECT_EQ(tiny[3], 'z');
}

TEST_F(SnapshotTips, QuoteTexts)
{
    struct TCase {
        const char* name;
        // The lambdas capture nothing, so they convert to a plain function pointer.
        void (*setup)(CZEVAPortfolioInvestment&);
        std::string expected;
    };
    const std::string rest = "\nDay's Range:\t24.75 - 25.75\nPrior Close:\t25.00\nOpen:\t\t25.25";
    // Missing values get words of their own: a zero volume prints as "na" and a zero open as
    // "N/A".
    const TCase cases[] = {
        {"plain", [](CZEVAPortfolioInvestment&) {},
         Header() + "\n\nDay's Change:\t0.50  (2.00%)\nVolume:\t\t1,234,567" + rest},
        {"estimated volume",
         [](CZEVAPortfolioInvestment& i) {
             // 1000 of 3000 is 33.33 %, and the extra line comes directly below the volume.
             i.EstVolume = 1000;
             i.AvgVolume = 3000;
         },
         Header() + "\n\nDay's Change:\t0.50  (2.00%)\nVolume:\t\t1,234,567\nEst. Volume:\t33.33%" + rest},
        {"bid and ask",
         [](CZEVAPortfolioInvestment& i) {
             // The two lines go between the date and the blank line. Both prices are needed, as
             // the case with a bid alone prints neither line.
             i.BidPrice = 25.25f;
             i.BidSize = 300;
             i.AskPrice = 25.75f;
             i.AskSize = 500;
         },
         Header() +
             "\nBid:\t\t25.25 x 300\nAsk:\t\t25.75 x 500\n\nDay's Change:\t0.50  "
             "(2.00%)\nVolume:\t\t1,234,567" +
             rest},
        {"bid without ask", [](CZEVAPortfolioInvestment& i) { i.BidPrice = 25.25f; },
         Header() + "\n\nDay's Change:\t0.50  (2.00%)\nVolume:\t\t1,234,567" + rest},
        {"no last price",
         [](CZEVAPortfolioInvestment& i) {
             // A zero last price switches the prices to four decimals. The percentage and the
             // prior close then become zero and are not worked out from the change.
             i.LastPrice = 0;
             i.Volume = 0;
         },
         Header("Acme Corp", "0.0000") +
             "\n\nDay's Change:\t0.5000  (0.00%)\nVolume:\t\tna\nDay's Range:\t24.7500 - 25.7500\nPrior "
             "Close:\t0.0000\nOpen:\t\t25.2500"},
        {"no open", [](CZEVAPortfolioInvestment& i) { i.Open = 0; },
         Header() +
             "\n\nDay's Change:\t0.50  (2.00%)\nVolume:\t\t1,234,567\nDay's Range:\t24.75 - 25.75\nPrior "
             "Close:\t25.00\nOpen:\t\tN/A"},
    };
    for (const TCase& c : cases) {
        // Each case gets its own investment, or the changes of earlier setups would add up.
        CZEVAPortfolioInvestment fresh;
        FillQuote(fresh);
        c.setup(fresh);
        const TTipAnswer a = AskTip(popup, nullptr, &fresh, 3);
        EXPECT_TRUE(a.shown) << c.name;
        EXPECT_EQ(a.text, c.expected) << c.name;
    }
}

TEST_F(SnapshotTips, ZeroLastPriceOnAZSymbolTakesMinusTheChange)
{
    inv.SetSymbol("ES.Z");
    inv.LastPrice = 0;
    const std::string text = Tip(3).text;
    // For this symbol zero counts as a real price: 0 - 0.50 gives a prior close of -0.50, and 0.50
    // / -0.50 is -100 %. A plain symbol in the same state shows 0.0000.
    EXPECT_NE(text.find("Prior Close:\t-0.5000"), std::string::npos) << text;
    EXPECT_NE(text.find("(-100.00%)"), std::string::npos) << text;
}

TEST_F(SnapshotTips, FundamentalsLeaveOutZeroLines)
{
    inv.Earnings = 1.5f;
    inv.EstEarnings = 0;
    inv.MarketCap = 2.35e9;
    // The estimate is printed even when it is zero, whereas the other zero values lose their
    // lines. The market cap appears here in full digits.
    EXPECT_EQ(Tip(33).text, Header() + "\n\nEarnings:\t1.50\nEst Earnings:\t0.00\nMarket Cap:\t2350000000");
    inv.Yield = 1.25f;
    inv.Dividend = 0.5f;
    inv.PERatio = 12;
    inv.Beta = 0.75f;
    inv.AvgVolume = 250000;
    inv.Week52Low = 20;
    inv.Week52High = 30;
    // The order of the lines is fixed by the text and not by the order of assignment, so the
    // 52-week range and the average volume now stand above the earnings.
    EXPECT_EQ(Tip(43).text,
              Header() + "\n\n52wk Range:\t20.00 - 30.00\nAvg Volume:\t250,000\nEarnings:\t1.50\nEst "
                         "Earnings:\t0.00\nYield:\t\t1.25\nDividend Rate:\t0.50\nP/E Ratio:\t12.00\nBeta:"
                         "\t\t0.75\nMarket Cap:\t2350000000");
    // The drawn values abbreviate it.
    const TSnapshotQuote q = TSnapshotQuote::Read(inv);
    EXPECT_NE(std::string(popup.FormatFundamentals(q, 1)).find("\t\t2.35B"), std::string::npos);
}

TEST_F(SnapshotTips, RetracementListsFromTheHighest)
{
    inv.Levels.Above[0] = 26;
    inv.Levels.Above[1] = 27;
    inv.Levels.Above[2] = 28;
    inv.Levels.Below[0] = 24;
    inv.Levels.Below[1] = 23;
    inv.Levels.Below[2] = 22;
    // The upper levels are listed from the last index to the first and the lower ones from the
    // first to the last, so the values fall all the way from 28 to 22.
    EXPECT_EQ(Tip(30).text,
              Header() +
                  "\n\n\tRetracement Values\nHigh:\t\t28.00; 27.00; 26.00\nLow:\t\t24.00; 23.00; 22.00");
}

TEST_F(SnapshotTips, NewsWrapsTheHeadlineBehindTabs)
{
    inv.LatestNews.m_Headline.Empty();
    // Without a headline there is no pop-up at all, not one with an empty article.
    EXPECT_FALSE(Tip(5).shown);
    inv.LatestNews.m_Headline = "Acme raises its outlook after a strong quarter of sales in every region";
    inv.LatestNews.m_Time = CTime(2026, 3, 9, 9, 30, 0);
    const std::string text = Tip(5).text;
    const std::string head = Header() + "\n\n\tLatest News\nDate:\t\t" +
                             FormatDateTime(inv.LatestNews.m_Time, 0).GetString() + "\nArticle:";
    // A search backwards from position 0 can match only at the very start, so a result of 0 means
    // that the text begins with this string. The tests below use the same idiom.
    ASSERT_EQ(text.rfind(head, 0), 0u) << text;
    std::string article = text.substr(head.size());
    std::vector<std::string> lines;
    for (size_t start = 0;;) {
        const size_t end = article.find('\n', start);
        // On the last line end is npos, and substr then takes all that is left.
        lines.push_back(article.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    ASSERT_GE(lines.size(), 2u) << article;
    std::string joined;
    for (const std::string& line : lines) {
        ASSERT_EQ(line.rfind("\t\t", 0), 0u) << line;
        // The width limit of 38 characters leaves out the two leading tabs.
        EXPECT_LE(line.size() - 2, 38u) << line;
        joined += (joined.empty() ? "" : " ") + line.substr(2);
    }
    // Joined with single spaces the lines give the headline back, so wrapping replaced spaces only
    // and neither split nor lost a word.
    EXPECT_EQ(joined, std::string(inv.LatestNews.m_Headline));
}

TEST_F(SnapshotTips, TradeSystemNamesTheCurrentPosition)
{
    // No prediction file and no trained system yet, so there is nothing to show.
    EXPECT_FALSE(Tip(61).shown);
    TrainTradeSystem(inv);
    const TTipAnswer a = Tip(63);
    EXPECT_TRUE(a.shown);
    // The position's wording is left open here, and only the layout around it is checked.
    EXPECT_EQ(a.text.rfind(Header() + "\n\nCurrent Position:\t", 0), 0u) << a.text;
    EXPECT_NE(a.text.find("\nConf. Level:\t"), std::string::npos) << a.text;
    EXPECT_NE(a.text.find("\n\n\tLast Trade Info\nEntry Date:\t"), std::string::npos) << a.text;
}

TEST_F(SnapshotTips, PositionNeedsATrade)
{
    EXPECT_FALSE(Tip(44).shown);
    const TTransaction buy = Bought(100, 20);
    // BuildTrades isn't called here, so the tip has to work from the added transaction alone.
    inv.Transactions.AddTransaction(buy);
    const TTipAnswer a = Tip(52);
    ASSERT_TRUE(a.shown);
    EXPECT_EQ(a.text.rfind(Header() + "\n\nShares Owned:\t100.\nAvg Cost:\t20.00\nToday's Gain:\t", 0), 0u)
        << a.text;
    // 100 shares bought at 20 and now at 25.50 gain 550, which is 27.50 % of the 2000 paid.
    EXPECT_NE(a.text.find("\nTotal Gain:\t550.00  (27.50%)"), std::string::npos) << a.text;
    // FillQuote leaves this field alone, yet after the tip it holds 25.50 - 0.50.
    EXPECT_FLOAT_EQ(inv.PriorClose, 25.0f);
}

TEST_F(SnapshotTips, NotesAndColumnsWithoutAKind)
{
    EXPECT_FALSE(Tip(0).shown);
    inv.SetNotes("Watch the earnings call");
    const TTipAnswer a = Tip(0);
    EXPECT_TRUE(a.shown);
    // Notes stand alone, without the quote header that begins the other investment texts.
    EXPECT_EQ(a.text, "Watch the earnings call");
    // These ids lie in ranges without a kind, and the buffer must stay empty for them.
    for (int id : {1, 2, 13, 26, 67, 68}) {
        const TTipAnswer none = Tip(id);
        EXPECT_FALSE(none.shown) << id;
        EXPECT_EQ(none.text, "") << id;
    }
    // A long note is cut to the buffer.
    inv.SetNotes(CString(std::string(1030, 'n').c_str()));
    EXPECT_EQ(Tip(0).text, std::string(1020, 'n') + "...");
}

TEST_F(SnapshotTips, TrendWithoutTwoQuotesIsTheQuote)
{
    const TTipAnswer a = Tip(14);
    EXPECT_TRUE(a.shown);
    // With no quote history the trend falls back to the quote, and the request's column is changed
    // from 14 to 3 to say so.
    EXPECT_EQ(a.column, 3);
    EXPECT_EQ(a.text, Tip(3).text);
}

// Finds a training time that lies the given number of bars back from now.
CTime TrainedBarsAgo(const TPredSysResults& results, CTimeSpan interval, int bars)
{
    // Works on a copy, because each probe overwrites the training time.
    TPredSysResults probe(results);
    // Goes back one interval at a time and asks GetBarsSinceTraining about each time. This works
    // even where bars and elapsed intervals differ, as over a weekend, and 400 steps leave ample
    // room for the 90 bars asked for below.
    for (int steps = 0; steps < 400; ++steps) {
        probe.ResultTime = CTime(kNow - static_cast<__time64_t>(steps) * interval.GetTotalSeconds() - 60);
        if (probe.GetBarsSinceTraining(interval) == bars) return probe.ResultTime;
    }
    // A zero time means that no step gave the wanted number of bars.
    return CTime();
}

class SnapshotPredictionTips : public SnapshotTips {
protected:
    // Ten predicted bars of the interval; the first `past` of them already behind now.
    void Predict(LONGLONG interval, int past)
    {
        inv.PredictionFile = "acme.zpf";
        inv.DataBarSpan = CTimeSpan(interval);
        TPredSysResults& r = inv.PredSysResults;
        ASSERT_TRUE(r.Allocate(0, 0, 10));
        for (int i = 0; i < 10; ++i) {
            // The values run from 30 to 39, so a printed value gives away the index it came from.
            r.Values[i] = 30.0f + static_cast<float>(i);
            // The extra minute keeps the points clear of now. With two past bars, indexes 0 and 1
            // lie behind now and index 2 is one minute ahead.
            r.Times[i] = CTime(kNow + (i - past) * interval + 60);
        }
        r.StatInt = 80;
        // Trained a minute ago, so the confidence has not aged and shows as the full 80 %.
        r.ResultTime = CTime(kNow - 60);
    }
    std::string Date(int index, BOOL intraday)
    {
        // Bars within a day need the time of day, while daily bars show the weekday and the date.
        const CTime t = inv.PredSysResults.Times[index];
        return intraday ? std::string(FormatDateTime(t, 0))
                        : std::string(t.Format("%a")) + " " + FormatDate(t, 0).GetString();
    }
};

TEST_F(SnapshotPredictionTips, DatesByBarInterval)
{
    Predict(3600, 0);
    // Prediction texts begin with an empty line before the header, unlike the other kinds.
    EXPECT_EQ(Tip(55).text, "\n" + Header() + "\n\n1 Bar PS Est\t30.00    " + Date(0, TRUE) +
                                "\n2 Bar PS Est\t31.00    " + Date(1, TRUE) + "\n3 Bar PS Est\t32.00    " +
                                Date(2, TRUE) + "\nConf. Level:\t80%");
    Predict(86400, 0);
    EXPECT_EQ(Tip(53).text, "\n" + Header() + "\n\n1 Bar PS Est\t30.00    " + Date(0, FALSE) +
                                "\n2 Bar PS Est\t31.00    " + Date(1, FALSE) + "\n3 Bar PS Est\t32.00    " +
                                Date(2, FALSE) + "\nConf. Level:\t80%");
}

TEST_F(SnapshotPredictionTips, PointsInThePastMoveTogether)
{
    Predict(3600, 2);
    const std::string text = Tip(57).text;
    // The two points already past are skipped and the labels start again at 1, so "1 Bar" shows
    // 32.00 from index 2 with that point's own date.
    EXPECT_NE(text.find("\n1 Bar PS Est\t32.00    " + Date(2, TRUE) + "\n2 Bar PS Est\t33.00    " +
                        Date(3, TRUE) + "\n3 Bar PS Est\t34.00"),
              std::string::npos)
        << text;
}

TEST_F(SnapshotPredictionTips, ConfidenceAgesByBars)
{
    Predict(86400, 0);
    // From a trained confidence of 80, two bars take nothing away, five leave 78, and after 90
    // bars it is 0.
    const struct {
        int bars, shown;
    } cases[] = {{5, 78}, {2, 80}, {90, 0}};
    for (const auto& c : cases) {
        const CTime trained = TrainedBarsAgo(inv.PredSysResults, inv.DataBarSpan, c.bars);
        ASSERT_NE(trained.GetTime(), 0) << c.bars;
        inv.PredSysResults.ResultTime = trained;
        const std::string text = Tip(54).text;
        EXPECT_NE(text.find("\nConf. Level:\t" + std::to_string(c.shown) + "%"), std::string::npos)
            << c.bars << text;
    }
    // Untrained results or no prediction file: no pop-up.
    inv.PredSysResults.StatInt = 0;
    EXPECT_FALSE(Tip(54).shown);
}

TEST_F(SnapshotTips, PercentInANameShowsLiterallyInEveryKind)
{
    CZEVAPortfolioInvestment named;
    // Used as a printf format, "% G" in this name would be read as a conversion and eat an
    // argument. It must therefore reach the text as data.
    FillQuote(named, "50% Growth");
    named.SetNotes("50% Growth");
    named.PredictionFile = "x.zpf";
    named.LatestNews.m_Headline = "50% Growth";
    const TTransaction buy = Bought(10, 20);
    named.Transactions.AddTransaction(buy);
    TrainTradeSystem(named);
    ASSERT_TRUE(named.PredSysResults.Allocate(0, 0, 3));
    for (int i = 0; i < 3; ++i)
        named.PredSysResults.Times[i] = CTime(kNow + (i + 1) * 86400);
    named.PredSysResults.StatInt = 70;
    named.PredSysResults.ResultTime = CTime(kNow - 60);
    // One column for each kind with a text of its own. The trend is left out, since without
    // history it shows the quote.
    for (int id : {0, 3, 5, 30, 33, 44, 53, 61}) {
        const TTipAnswer a = AskTip(popup, nullptr, &named, id);
        EXPECT_TRUE(a.shown) << id;
        EXPECT_NE(a.text.find("50% Growth"), std::string::npos) << id << ": " << a.text;
    }
}

// ---- groups ---------------------------------------------------------------------------------------------

namespace snaptest {

class SnapshotGroupTips : public ::testing::Test {
protected:
    void SetUp() override
    {
        group.Name = "Tech";
        for (int i = 0; i < 3; ++i) {
            auto* inv = new CZEVAPortfolioInvestment();
            FillQuote(*inv);
            // The investments are made on the heap and handed to the group, and nothing here
            // deletes them.
            group.AddInvestment(inv);
        }
        // Makes the third member a cash account, which is why the texts count two investments and
        // one cash account.
        group.GetInvestment(2)->Kind = 1;
    }
    void Trade()
    {
        // Ten shares at 30 cost 300 and are worth 255 at the last price of 25.50.
        const TTransaction buy = Bought(10, 30);
        group.GetInvestment(0)->Transactions.AddTransaction(buy);
        group.GetInvestment(0)->Transactions.BuildTrades(CTime(), CTime());
    }
    TTipAnswer Tip(CZEVAPortfolioInvestment* inv, int column = 7)
    {
        // The investment chooses the row: null for the group's header, Totals for its totals row,
        // or a member for that member's own row.
        return AskTip(popup, &group, inv, column);
    }

    QxFixedNowScope clock{kNow};
    CSnapshotPopup popup;
    CPortfolioGroup group;
};

} // namespace snaptest

TEST_F(SnapshotGroupTips, CollapsedWithoutTradesIsNarrow)
{
    group.SetExpanded(0);
    // While the group is collapsed, its totals row carries the description of the whole group.
    EXPECT_EQ(Tip(&group.Totals).text, "Group:\t\tTech\nInvestments:\t2\nCash Accounts:\t1\nZEVA Files:\t0");
    // The training line only with prediction files: 7260 s of training is 121 minutes.
    group.GetInvestment(0)->PredictionFile = "a.zpf";
    group.GetInvestment(0)->PredSysResults.SpanA = CTimeSpan(7260);
    EXPECT_EQ(
        Tip(&group.Totals, 55).text,
        "Group:\t\tTech\nInvestments:\t2\nCash Accounts:\t1\nZEVA Files:\t1\nTrainingTime:\t121 Minutes");
}

TEST_F(SnapshotGroupTips, CollapsedWithTradesIsWideWithTotals)
{
    group.SetExpanded(0);
    Trade();
    // 255 - 300 is -45, or -15 % of the cost. Once totals are present the labels take an extra
    // tab. The comparison ends at today's gain, whose value is left open.
    const std::string text = Tip(&group.Totals, 0).text;
    EXPECT_EQ(
        text.rfind(
            "Group:\t\t\tTech\nInvestments:\t\t2\nCash Accounts:\t\t1\nZEVA Files:\t\t0\n\n\tTransaction "
            "Totals\nTotal Value:\t255.00\nTotal Cost:\t300.00\nTotal Fees:\t0.00\n\nTotal Gain:\t-45.00\n"
            "Total % Gain:\t-15.00%\n\nToday's Gain:\t",
            0),
        0u)
        << text;
}

TEST_F(SnapshotGroupTips, ExpandedHeaderAndTotalsRows)
{
    group.SetExpanded(1);
    Trade();
    // Although trades exist, the header row of an expanded group gives only the counts. The totals
    // move to the totals row, which in turn leaves out the group's name.
    const std::string header = Tip(nullptr).text;
    EXPECT_EQ(header, "Group:\t\tTech\nInvestments:\t2\nCash Accounts:\t1\nZEVA Files:\t0");
    const std::string totals = Tip(&group.Totals).text;
    EXPECT_EQ(totals.rfind("\tTransaction Totals\nTotal Value:\t\t255.00\nTotal Cost:\t\t300.00", 0), 0u)
        << totals;
    EXPECT_EQ(totals.find("Group:"), std::string::npos);
    // An investment row of an expanded group is the investment's own pop-up.
    EXPECT_EQ(Tip(group.GetInvestment(0), 3).text.rfind("Name:\t\tAcme Corp", 0), 0u);
}

TEST_F(SnapshotGroupTips, TotalsRowWithoutTradesShowsNothing)
{
    group.SetExpanded(1);
    EXPECT_FALSE(Tip(&group.Totals).shown);
}

// ---- with a device context --------------------------------------------------------------------------------

namespace snaptest {

using snapkit::CCanvas;
using snapkit::CTextRecorder;

class SnapshotDrawing : public ::testing::Test {
protected:
    void SetUp() override { FillQuote(inv); }
    // A tip request measured in the canvas.
    BOOL Measure(CZEVAPortfolioInvestment* investment, CPortfolioGroup* group, int column, stListInfoTip& tip)
    {
        // Starts from an empty record, so nothing left from an earlier measurement can pass for a
        // result.
        tip = stListInfoTip{};
        tip.info.pszText = buffer;
        tip.info.cchTextMax = 1024;
        tip.info.iSubItem = column;
        tip.info.lParam = 1;
        // The device context turns the request into one for an image. The answer is then a size,
        // and the text buffer stays empty.
        tip.pTipDC = &canvas.dc;
        tip.rcMargins = RECT{4, 5, 6, 7};
        buffer[0] = 0;
        const int ranges[3] = {1, 2, 3};
        return popup.GetTipText(group, investment, 0, &tip.info, &tip, ranges);
    }
    // The text's size as the pop-up measures it, in the normal font.
    CSize TextSize(const std::string& text)
    {
        // The canvas is shared with the pop-up, so the previous font has to be selected again
        // afterwards.
        CFont* old = canvas.dc.SelectObject(popup.GetNormalFont());
        CRect r(0, 0, 500, 0);
        // Computes the rectangle without drawing. The text wraps at 500, and tabs are expanded as
        // in the pop-up.
        canvas.dc.DrawText(text.c_str(), &r, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
        canvas.dc.SelectObject(old);
        return CSize(r.Width(), r.Height());
    }
    BOOL DrawInto(CZEVAPortfolioInvestment* investment, CPortfolioGroup* group, int column)
    {
        stTipImageRequest request{nullptr, &canvas.dc,       RECT{0, 0, 300, 400},
                                  content, RECT{4, 5, 6, 7}, {0, column}};
        const int ranges[3] = {1, 2, 3};
        return popup.Draw(group, investment, 0, &request, column, ranges);
    }
    int LineOf(const QxTextOutRecord& r)
    {
        // Lines count from zero at the top of the content. Half a line is added to round to the
        // nearest one: with lines of 16, a top 80 below the content's gives (80 + 8) / 16 = 5.
        const int lineHeight = TextSize("X").cy;
        return (r.bounds.top - content.top + lineHeight / 2) / lineHeight;
    }
    // The record of the text drawn in the colour.
    const QxTextOutRecord* FindIn(const CTextRecorder& texts, const std::string& part, COLORREF colour)
    {
        // Returns the first match as a pointer into the recorder's list, so it is good only while
        // the recorder lives and records nothing more.
        for (const QxTextOutRecord& r : texts.records)
            if (r.color == colour && std::string(r.text).find(part) != std::string::npos) return &r;
        return nullptr;
    }

    QxFixedNowScope clock{kNow};
    CSnapshotPopup popup;
    CZEVAPortfolioInvestment inv;
    CCanvas canvas{300, 400};
    const RECT content{10, 10, 290, 390};
    char buffer[1025] = {};
};

} // namespace snaptest

TEST_F(SnapshotDrawing, SizeIsTheMeasuredTextWithMargins)
{
    const std::string plain = AskTip(popup, nullptr, &inv, 3).text;
    stListInfoTip tip;
    ASSERT_TRUE(Measure(&inv, nullptr, 3, tip));
    EXPECT_TRUE(tip.bImage);
    EXPECT_EQ(std::string(buffer), "");
    // The height adds 7, the bottom margin alone, while the width adds the left and right margins,
    // 4 + 6 = 10.
    const CSize size = TextSize(plain);
    // Without chart data the reserved chart area is dropped.
    EXPECT_EQ(tip.nImageHeight, size.cy + 7);
    EXPECT_EQ(tip.nImageWidth, std::max(225, static_cast<int>(size.cx) + 10));
    // A group measures its own text in the same way.
    CPortfolioGroup group;
    group.Name = "Tech";
    const std::string groupText = AskTip(popup, &group, nullptr, 7).text;
    ASSERT_TRUE(Measure(nullptr, &group, 7, tip));
    EXPECT_EQ(tip.nImageHeight, TextSize(groupText).cy + 7);
    // A group's width follows its text alone, without the lower limit of 225 that an investment
    // has.
    EXPECT_EQ(tip.nImageWidth, TextSize(groupText).cx + 10);
}

TEST_F(SnapshotDrawing, SizeKeepsTheChartWhenItsDataIsReady)
{
    // Ends the test early where the price data is not installed.
    ZEVA_REQUIRE_PRICE_DATA();
    // The factory is process-wide and is set back to null at the end, so that other tests draw
    // without chart objects.
    SetSnapshotObjectFactory(snapkit::InProcessObjects);
    inv.SetSymbol("SP500");
    inv.SetDataLocation(ZEVA_TESTDATA "/prices/SP500.csv");
    // Taken after the symbol has changed, because the header is part of the measured text.
    const std::string plain = AskTip(popup, nullptr, &inv, 3).text;
    stListInfoTip tip;
    ASSERT_TRUE(Measure(&inv, nullptr, 3, tip));
    // The chart takes 75 above the text, and the bottom margin is added as before.
    EXPECT_EQ(tip.nImageHeight, 75 + TextSize(plain).cy + 7);
    SetSnapshotObjectFactory(nullptr);
}

TEST_F(SnapshotDrawing, PositionTabsAreDoubledForMeasuring)
{
    const TTransaction buy = Bought(100, 20);
    inv.Transactions.AddTransaction(buy);
    CString doubled = AskTip(popup, nullptr, &inv, 44).text.c_str();
    // A position is measured with each tab counted twice, so the expected width comes from a text
    // changed in the same way.
    doubled.Replace("\t", "\t\t");
    stListInfoTip tip;
    ASSERT_TRUE(Measure(&inv, nullptr, 44, tip));
    EXPECT_EQ(tip.nImageWidth, std::max(225, static_cast<int>(TextSize(std::string(doubled)).cx) + 10));
}

TEST_F(SnapshotDrawing, DaysChangeLineAndColours)
{
    for (const BOOL bidAsk : {FALSE, TRUE}) {
        inv.BidPrice = bidAsk ? 25.25f : 0;
        inv.AskPrice = bidAsk ? 25.75f : 0;
        inv.EstVolume = 1200;
        inv.AvgVolume = 1000;
        // A new recorder in each pass, so that a match can't come from the earlier drawing.
        CTextRecorder texts;
        EXPECT_TRUE(DrawInto(&inv, nullptr, 3));
        const QxTextOutRecord* change = FindIn(texts, "0.50  (2.00%)", CSnapshotPopup::kGreen);
        ASSERT_NE(change, nullptr) << bidAsk;
        EXPECT_EQ(LineOf(*change), bidAsk ? 7 : 5);
        // 1200 of 1000 is 120 %, and an estimate above the average is green.
        const QxTextOutRecord* est = FindIn(texts, "120.00%", CSnapshotPopup::kGreen);
        ASSERT_NE(est, nullptr);
        EXPECT_EQ(LineOf(*est), bidAsk ? 9 : 7);
        // Labels and values on their lines, in black.
        const QxTextOutRecord* label = FindIn(texts, "Day's Change:", 0);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(LineOf(*label), LineOf(*change));
        const QxTextOutRecord* open = FindIn(texts, "25.25", 0);
        ASSERT_NE(open, nullptr);
    }
    // A falling price and a low estimate are red.
    inv.NetChange = -0.5f;
    inv.EstVolume = 1000;
    inv.AvgVolume = 3000;
    CTextRecorder texts;
    DrawInto(&inv, nullptr, 3);
    EXPECT_NE(FindIn(texts, "-0.50", CSnapshotPopup::kRed), nullptr);
    // 1000 of 3000 is below the average, so the estimate turns red, independent of the price.
    EXPECT_NE(FindIn(texts, "33.33%", CSnapshotPopup::kRed), nullptr);
}

TEST_F(SnapshotDrawing, GroupTotalsOverlayBySign)
{
    CPortfolioGroup group;
    group.Name = "Tech";
    auto* member = new CZEVAPortfolioInvestment();
    FillQuote(*member);
    group.AddInvestment(member);
    const TTransaction buy = Bought(10, 30);
    member->Transactions.AddTransaction(buy);
    member->Transactions.BuildTrades(CTime(), CTime());
    // Collapsed, so that the totals row's pop-up includes the transaction totals.
    group.SetExpanded(0);
    CTextRecorder texts;
    EXPECT_TRUE(DrawInto(&group.Totals, &group, 9));
    const QxTextOutRecord* loss = FindIn(texts, "-45.00", CSnapshotPopup::kRed);
    ASSERT_NE(loss, nullptr);
    const QxTextOutRecord* label = FindIn(texts, "Total Gain:", 0);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(LineOf(*loss), LineOf(*label));
    // Ten shares times the day's change of 0.50. The text "5.00" also occurs in "255.00" and
    // "-45.00", and the colour tells them apart.
    const QxTextOutRecord* today = FindIn(texts, "5.00", CSnapshotPopup::kGreen);
    ASSERT_NE(today, nullptr);
    EXPECT_EQ(LineOf(*today), LineOf(*FindIn(texts, "Today's Gain:", 0)));
    EXPECT_EQ(FindIn(texts, "-45.00", CSnapshotPopup::kGreen), nullptr);
}

TEST_F(SnapshotDrawing, PredictionGauge)
{
    inv.PredictionFile = "acme.zpf";
    inv.DataBarSpan = CTimeSpan(86400);
    TPredSysResults& r = inv.PredSysResults;
    ASSERT_TRUE(r.Allocate(0, 0, 5));
    for (int i = 0; i < 5; ++i)
        r.Times[i] = CTime(kNow + (i + 1) * 86400);
    r.StatInt = 80;
    // Five bars old, which brings the trained 80 down to the 78 shown on the gauge.
    r.ResultTime = TrainedBarsAgo(r, inv.DataBarSpan, 5);
    CTextRecorder texts;
    DrawInto(&inv, nullptr, 53);
    const QxTextOutRecord* gauge = texts.Find("78% Confidence");
    ASSERT_NE(gauge, nullptr);
    // The bar in its colour over 78 % of the gauge's inner width, on the text's row.
    const int y = (gauge->bounds.top + gauge->bounds.bottom) / 2;
    int first = -1, last = -1;
    // Only the outermost coloured pixels are kept, because the text is drawn on the same row and
    // may interrupt the bar.
    for (int x = content.left; x < content.right; ++x)
        if (canvas.At(x, y) == CSnapshotPopup::kGaugeColour) {
            if (first < 0) first = x;
            last = x;
        }
    ASSERT_GE(first, 0);
    // The content is 280 wide and the edge takes 2 on each side, which leaves 276. 78 % of that is
    // a bar of 215 pixels, checked to within 2.
    const int inner = (content.right - content.left) - 4;
    EXPECT_NEAR(first, content.left + 2, 1);
    EXPECT_NEAR(last - first + 1, inner * 78 / 100, 2);
    // A sunken edge round it: not the bar colour just outside.
    EXPECT_NE(canvas.At(content.left, y), CSnapshotPopup::kGaugeColour);
}

TEST_F(SnapshotDrawing, TradeSystemPositionLine)
{
    TrainTradeSystem(inv);
    // The recommendation is built on this copy, which is declared first so that it outlives it. It
    // supplies the expected wording and colour of the position.
    TTradeSysResults copy;
    inv.CopyTradeSysResults(&copy);
    TTradeRecommendation rec(&copy);
    ASSERT_TRUE(inv.BuildRecommendation(&rec));
    CTextRecorder texts;
    DrawInto(&inv, nullptr, 61);
    const QxTextOutRecord* label = texts.Find("Current Pos:");
    ASSERT_NE(label, nullptr);
    // The drawn label is shorter than the one in the plain text, which says "Current Position:".
    EXPECT_EQ(texts.Find("Current Position:"), nullptr);
    const QxTextOutRecord* position =
        FindIn(texts, std::string(rec.PositionText), static_cast<COLORREF>(rec.TextColor));
    ASSERT_NE(position, nullptr);
    EXPECT_EQ(LineOf(*position), LineOf(*label));
}
