/*
 * Runs the trade simulator over short hand-made price series and compares the orders, equity curve
 * and last signal with figures worked out by hand. SimulatorRun builds the arrays, parameters and
 * profit record, attaches them to a group named TEST, and leaves the call to Run to the test. A
 * signal on one bar is executed on the next, while a stop exits on the bar that touches it. The
 * remaining tests cover price points, a pending order after the last bar, next-bar dates, failing
 * runs and the handling of groups.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "foundation/trading/TTradeSysParams.h"
#include "servers/cuewright/TradeSimulator.h"

namespace {

struct Bar {
    float o, h, l, c, v;
};

// One expected transaction; dateBar -1 means no date.
struct Expected {
    // The stop field is compared with the transaction's Reference: 1 for a stop exit, 0 otherwise.
    int action, point, stop;
    float shares, price, equity;
    int dateBar, barIndex;
};

// The rule mode and stop percent come last because they have defaults, so a table row can leave
// them out.
struct Scenario {
    const char* name;
    std::vector<Bar> bars;
    std::vector<int> signals;
    std::function<void(TTradeSysParams&)> tweak;
    int securityType;
    std::vector<Expected> transactions;
    std::vector<float> equity;
    float finalEquity;
    Expected lastSignal;
    int ruleMode = 2;
    float stopPercent = 0.33f;
};

// Charged once per order, so buying and selling again costs 20.
constexpr float kCost = 10.0f;

Bar Flat(float price, float volume = 0)
{
    return {price, price, price, price, volume};
}

// Weekdays from Monday 6 January 2020.
std::vector<__time64_t> Weekdays(int n)
{
    std::vector<__time64_t> dates;
    for (int i = 0; static_cast<int>(dates.size()) < n; ++i) {
        // The day number is not carried into February, so days 6 to 31 are the usable ones and
        // they hold 20 weekdays. Longer series need another way of stepping the date.
        const CTime day(2020, 1, 6 + i, 0, 0, 0);
        // CTime counts days of the week from Sunday as 1 to Saturday as 7.
        if (day.GetDayOfWeek() != 1 && day.GetDayOfWeek() != 7) dates.push_back(day.GetTime());
    }
    return dates;
}

// The arrays, parameters and record of one run, fed to a simulator as a trade signal does.
class SimulatorRun {
public:
    SimulatorRun(const std::vector<Bar>& bars, const std::vector<int>& signals, int securityType,
                 int ruleMode, float stopPercent, const std::function<void(TTradeSysParams&)>& tweak)
        : m_Dates(Weekdays(static_cast<int>(bars.size())))
    {
        for (const Bar& b : bars) {
            m_Open.push_back(b.o);
            m_High.push_back(b.h);
            m_Low.push_back(b.l);
            m_Close.push_back(b.c);
            m_Volume.push_back(b.v);
        }
        m_Params.CostPerTrade = kCost;
        m_Params.UnlimitedVol = 1;
        m_Params.PosAllowed = 2;
        m_Params.SecurityType = securityType;
        // Runs after the defaults, so a scenario can override them, and before the parameters are
        // handed over. Rows without changes pass nullptr, and calling an empty std::function would
        // throw.
        if (tweak) tweak(m_Params);
        const int n = static_cast<int>(bars.size());
        // The record reads these vectors in place, so they must not grow afterwards and must live
        // as long as the record. The closes come before the opens here, unlike the order in Bar.
        m_Record.SetPriceData(m_Dates.data(), m_Close.data(), m_Open.data(), m_High.data(), m_Low.data(),
                              m_Volume.data(), n);
        m_Record.AttachParams(&m_Params);
        m_Record.SetRuleMode(ruleMode);
        // The count comes from the signals and not from the bars, which lets a test build a run
        // with more signals than prices.
        m_Record.TotalBars = static_cast<int>(signals.size());
        // Must come before the copy, which writes straight into the array allocated here.
        m_Record.AllocSignalArrays(m_Record.TotalBars, 1);
        std::copy(signals.begin(), signals.end(), m_Record.Signals);
        m_Simulator.Reset(FALSE);
        m_Simulator.AddGroup("TEST", securityType);
        m_Simulator.SetParams(&m_Params);
        m_Simulator.SetStopPercent(stopPercent);
        m_Group = m_Simulator.FindGroup("TEST");
        // FALSE leaves ownership with this object: the record is a member and must not be deleted
        // by the group.
        m_Group->SetProfitAndLoss(&m_Record, FALSE);
    }
    ~SimulatorRun()
    {
        // Detaches the borrowed record before the members are destroyed, so the group never holds
        // a pointer to a record that is gone.
        if (m_Group) m_Group->SetProfitAndLoss(nullptr, FALSE);
    }

    std::vector<__time64_t> m_Dates;
    std::vector<float> m_Open, m_High, m_Low, m_Close, m_Volume;
    TTradeSysParams m_Params;
    TProfitAndLoss m_Record;
    TTradeSimulator m_Simulator;
    TTransactionsGroup* m_Group = nullptr;
};

void ExpectTransaction(const TTransaction& t, const Expected& e, const std::vector<__time64_t>& dates,
                       const std::string& where)
{
    EXPECT_EQ(t.Action, e.action) << where;
    EXPECT_EQ(t.TradePoint, e.point) << where;
    EXPECT_EQ(t.Reference, e.stop) << where;
    EXPECT_FLOAT_EQ(t.Shares, e.shares) << where;
    EXPECT_FLOAT_EQ(t.Price, e.price) << where;
    EXPECT_FLOAT_EQ(t.Equity, e.equity) << where;
    // Hold, wait and pending entries carry the commission too; only an empty entry has none.
    EXPECT_FLOAT_EQ(t.Commission, e.action == kActionNone ? 0.0f : kCost) << where;
    // A bar index outside the series, such as -1, stands for a date of 0.
    const __time64_t date =
        e.dateBar >= 0 && e.dateBar < static_cast<int>(dates.size()) ? dates[e.dateBar] : 0;
    EXPECT_EQ(t.Date.GetTime(), date) << where;
    EXPECT_EQ(t.BarIndex, e.barIndex) << where;
}

// What LastSignal holds when a run places no order: trade point and bar index are -1, not 0, since
// 0 is a valid value for both.
const Expected kNoSignal{kActionNone, -1, 0, 0, 0, 0, -1, -1};

} // namespace

// Orders spend the cash less the commission, in whole shares. In the first row (10000 - 10) / 11
// gives 908 shares and leaves 2 in cash. Selling at 13 makes 11806, the equity stored with the
// sale, and the curve shows 11796 once the commission is off. A transaction's equity is thus the
// value before its own commission.
TEST(TradeSimulator, ScenariosThroughRun)
{
    // 998 shares at 10.01; the stop lies at 0.67 of the entry, less half a cent, in cents.
    const float stopPrice = 6.70f;
    // 998 shares cost 9989.98 plus 10, so 0.02 is left. In the stop row bar 2 falls to 6, below
    // 6.70, and the exit carries bar 2's date. The curve still values that bar at its close,
    // 8982.02, and shows the exit at the next point: 0.02 + 6686.60 - 10 = 6676.62.
    const float cash0 = 10000 - (998 * 10.01f + kCost);
    const std::vector<Scenario> scenarios = {
        {"buy and sell at the next bar's open",
         {Flat(10), Flat(11), Flat(12), Flat(13)},
         {1, 3, -1, 3},
         nullptr,
         0,
         {{kActionBuyLong, 0, 0, 908, 11, 10000, 1, 1},
          {kActionSellLong, 0, 0, 908, 13, 2 + 908 * 13.0f, 3, 3}},
         {10000, 2 + 908 * 11.0f, 2 + 908 * 12.0f, 11796},
         11796,
         {kActionWait, 0, 0, 908, 13, 2 + 908 * 13.0f, 3, 3}},
        {"a stop exit on its own bar, the stop percent held at 0.33",
         {Flat(10), Flat(10.01f), {10, 10, 6, 9, 0}, Flat(9)},
         {1, 3, 3, 3},
         nullptr,
         0,
         {{kActionBuyLong, 0, 0, 998, 10.01f, 10000, 1, 1},
          {kActionSellLong, kTradePointStopLoss, 1, 998, stopPrice, cash0 + 998 * stopPrice, 2, 2}},
         {10000, cash0 + 998 * 10.01f, cash0 + 998 * 9.0f, cash0 + 998 * stopPrice - kCost},
         cash0 + 998 * stopPrice - kCost,
         {kActionWait, kTradePointStopLoss, 1, 998, stopPrice, cash0 + 998 * stopPrice, 2, 2},
         2,
         0.5f},
        {"a buy while short covers",
         {Flat(20), Flat(20), Flat(18), Flat(16)},
         {-2, 3, 1, 3},
         nullptr,
         0,
         {{kActionShortSell, 0, 0, 332, 20, 10000, 1, 1},
          {kActionCoverShort, 0, 0, 332, 16, 16630 - 332 * 16.0f, 3, 3}},
         {10000, 16630 - 332 * 20.0f, 16630 - 332 * 18.0f, 16630 - 332 * 16.0f - kCost},
         16630 - 332 * 16.0f - kCost,
         {kActionWait, 0, 0, 332, 16, 16630 - 332 * 16.0f, 3, 3}},
        {"a sale while short sells short, volume share 0.1",
         {Flat(20, 1000), Flat(20, 1000), Flat(20, 1000)},
         {kSimShortSell, kSimSellLong, kSimWait},
         [](TTradeSysParams& p) {
             // Lets the second short sale add to the first instead of being held. Each sale is 0.1
             // of a volume of 1000, so 100 shares.
             p.MaxOpenPos = -1;
             p.UnlimitedVol = 0;
             p.ShortVolThresh = 0.1;
         },
         0,
         {{kActionShortSell, 0, 0, 100, 20, 10000, 1, 1}, {kActionShortSell, 0, 0, 100, 20, 9990, 2, 2}},
         {10000, 9990, 13980 - 200 * 20.0f},
         13980 - 200 * 20.0f,
         {kActionHold, 0, 0, 100, 20, 9990, 2, 2},
         1},
        {"a short sale with buying power 1999.99 waits",
         {Flat(20), Flat(20), Flat(20)},
         {-2, 3, 3},
         [](TTradeSysParams& p) {
             // One cent below the 2000 that a short sale requires; the next row has exactly 2000
             // and trades.
             p.StartingValue = 1999.99f;
             p.UseMaxTradeValue = 0;
             p.PosAllowed = 1;
         },
         0,
         {},
         {1999.99f, 1999.99f, 1999.99f},
         1999.99f,
         kNoSignal},
        {"a short sale with buying power 2000 goes ahead",
         {Flat(20), Flat(20), Flat(20)},
         {-2, 3, 3},
         [](TTradeSysParams& p) {
             // A short sale uses the buying power divided by 1.5, less the commission: 2000 / 1.5
             // - 10 = 1323.33, or 66 shares at 20. The Forex row further down skips both the
             // division and the minimum: (1000 - 10) / 4 gives 247 shares.
             p.StartingValue = 2000;
             p.UseMaxTradeValue = 0;
             p.PosAllowed = 1;
         },
         0,
         {{kActionShortSell, 0, 0, 66, 20, 2000, 1, 1}},
         {2000, 2000 + 66 * 20.0f - kCost - 66 * 20.0f, 2000 + 66 * 20.0f - kCost - 66 * 20.0f},
         2000 + 66 * 20.0f - kCost - 66 * 20.0f,
         {kActionHold, 0, 0, 66, 20, 2000, 1, 1}},
        {"a short sale at 4.99 waits",
         {Flat(20), Flat(4.99f), Flat(4.99f)},
         {-2, 3, 3},
         nullptr,
         0,
         {},
         {10000, 10000, 10000},
         10000,
         kNoSignal},
        {"a Forex group shorts with the whole buying power, below 2000 and 5 too",
         {Flat(4), Flat(4), Flat(4)},
         {-2, 3, 3},
         [](TTradeSysParams& p) { p.StartingValue = 1000; },
         kSecurityTypeForex,
         {{kActionShortSell, 0, 0, 247, 4, 1000, 1, 1}},
         {1000, 1000 + 247 * 4.0f - kCost - 247 * 4.0f, 1000 + 247 * 4.0f - kCost - 247 * 4.0f},
         1000 - kCost,
         {kActionHold, 0, 0, 247, 4, 1000, 1, 1}},
        {"MaxOpenPos 1 holds a second buy; MaxTradeValue below the cash caps the order",
         {Flat(10), Flat(10), Flat(10)},
         {1, 1, 1},
         [](TTradeSysParams& p) { p.MaxTradeValue = 1000; },
         0,
         {{kActionBuyLong, 0, 0, 99, 10, 10000, 1, 1}},
         {10000, 10000 - kCost, 10000 - kCost},
         10000 - kCost,
         {kActionHold, 0, 0, 99, 10, 10000, 1, 1}},
        {"MaxOpenPos 2 takes the second buy",
         {Flat(10), Flat(10), Flat(10)},
         {1, 1, 3},
         [](TTradeSysParams& p) {
             // The cap includes the commission: (1000 - 10) / 10 = 99 shares for each buy. The row
             // before has the same cap but leaves MaxOpenPos alone, and its second buy is held.
             p.MaxTradeValue = 1000;
             p.MaxOpenPos = 2;
         },
         0,
         {{kActionBuyLong, 0, 0, 99, 10, 10000, 1, 1}, {kActionBuyLong, 0, 0, 99, 10, 10000 - kCost, 2, 2}},
         {10000, 10000 - kCost, 10000 - 2 * kCost},
         10000 - 2 * kCost,
         {kActionHold, 0, 0, 99, 10, 10000 - kCost, 2, 2}},
        {"MaxTradeValue above the cash does not cap",
         {Flat(10), Flat(10), Flat(10)},
         {1, 3, 3},
         [](TTradeSysParams& p) { p.MaxTradeValue = 20000; },
         0,
         {{kActionBuyLong, 0, 0, 999, 10, 10000, 1, 1}},
         {10000, 10000 - kCost, 10000 - kCost},
         10000 - kCost,
         {kActionHold, 0, 0, 999, 10, 10000, 1, 1}},
        {"a volume share of 0.05 counts as 0.1",
         {Flat(10, 1000), Flat(10, 1000), Flat(10, 1000)},
         {1, 3, 3},
         [](TTradeSysParams& p) {
             // Taken literally, 0.05 of 1000 would allow 50 shares; the expected 100 shows that
             // the share is raised to 0.1.
             p.UnlimitedVol = 0;
             p.LongVolThresh = 0.05;
         },
         0,
         {{kActionBuyLong, 0, 0, 100, 10, 10000, 1, 1}},
         {10000, 10000 - kCost, 10000 - kCost},
         10000 - kCost,
         {kActionHold, 0, 0, 100, 10, 10000, 1, 1}},
        {"a bar of volume 0 sets no limit",
         {Flat(10, 0), Flat(10, 0), Flat(10, 0)},
         {1, 3, 3},
         [](TTradeSysParams& p) { p.UnlimitedVol = 0; },
         0,
         {{kActionBuyLong, 0, 0, 999, 10, 10000, 1, 1}},
         {10000, 10000 - kCost, 10000 - kCost},
         10000 - kCost,
         {kActionHold, 0, 0, 999, 10, 10000, 1, 1}},
        {"fewer than one share is no order",
         {Flat(10, 5), Flat(10, 5), Flat(10, 5)},
         {1, 3, 3},
         [](TTradeSysParams& p) {
             // 0.1 of a volume of 5 is half a share, which rounds down to nothing, so no order is
             // recorded and the equity stays at 10000.
             p.UnlimitedVol = 0;
             p.LongVolThresh = 0.1;
         },
         0,
         {},
         {10000, 10000, 10000},
         10000,
         kNoSignal},
        {"a 0 close makes no order",
         {Flat(10), Flat(0), Flat(10)},
         {1, 3, 3},
         nullptr,
         0,
         {},
         {10000, 10000, 10000},
         10000,
         kNoSignal},
    };
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.name);
        SimulatorRun run(s.bars, s.signals, s.securityType, s.ruleMode, s.stopPercent, s.tweak);
        ASSERT_EQ(run.m_Simulator.Run("TEST"), 1);
        TTransactionsGroup& g = *run.m_Group;
        const TProfitAndLoss& r = run.m_Record;
        // Fatal on a mismatch, because the loop below fetches transactions by index and must not
        // run past the end. The equity count is checked first for the same reason.
        ASSERT_EQ(g.GetTransactionCount(), static_cast<int>(s.transactions.size()));
        for (size_t i = 0; i < s.transactions.size(); ++i)
            ExpectTransaction(*g.GetTransaction(static_cast<int>(i)), s.transactions[i], run.m_Dates,
                              "transaction " + std::to_string(i));
        ASSERT_EQ(r.EquityCount, static_cast<int>(s.equity.size()));
        for (size_t i = 0; i < s.equity.size(); ++i)
            EXPECT_FLOAT_EQ(r.EquityCurve[i], s.equity[i]) << "equity point " << i;
        EXPECT_FLOAT_EQ(r.EndingEquity, s.finalEquity);
        // After an entry the last signal repeats the final transaction with the action changed to
        // hold, and after an exit with the action changed to wait.
        ExpectTransaction(r.LastSignal, s.lastSignal, run.m_Dates, "last signal");
        // Holds for every row, including the one that asks for 0.5: larger stop percents are cut
        // to 0.33.
        EXPECT_FLOAT_EQ(r.GetStopPercent(), 0.33f);
    }
}

TEST(TradeSimulator, EveryTradePointExecutesOnTheNextBar)
{
    // Bar 1: open 10, high 14, low 9.8, close 12 (above the stop of every entry).
    const struct {
        // Each price comes from bar 1 alone and is rounded to cents: point 4 is (10 + 12) / 2 =
        // 11, and point 10 is (14 + 9.8 + 12) / 3 = 11.933, stored as 11.93. Shares are 9990
        // divided by the price, rounded down. Even the dearest entry, 14, has its stop near 9.38,
        // below the low of 9.8, so the buy stays the single transaction.
        int point;
        float price;
        float shares;
    } cases[] = {
        {0, 10, 999},      {1, 12, 832},      {2, 14, 713},      {3, 9.8f, 1019}, {4, 11, 908},
        {5, 9.9f, 1009},   {6, 10.9f, 916},   {7, 11.9f, 839},   {8, 12, 832},    {9, 13, 768},
        {10, 11.93f, 837}, {11, 11.27f, 886}, {12, 11.45f, 872}, {13, 10, 999},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.point);
        // The bars on either side are flat at 20, so a price taken from the wrong bar would stand
        // out.
        SimulatorRun run({Flat(20), {10, 14, 9.8f, 12, 0}, Flat(20)}, {1, 3, 3}, 0, 2, 0.33f,
                         [&](TTradeSysParams& p) { p.BuyPoint = c.point; });
        ASSERT_EQ(run.m_Simulator.Run("TEST"), 1);
        ASSERT_EQ(run.m_Group->GetTransactionCount(), 1);
        ExpectTransaction(*run.m_Group->GetTransaction(0),
                          {kActionBuyLong, c.point, 0, c.shares, c.price, 10000, 1, 1}, run.m_Dates, "buy");
    }
}

TEST(TradeSimulator, OneBarLeavesAPendingBuyForTheNextTradingDay)
{
    SimulatorRun run({Flat(10)}, {1}, 0, 2, 0.33f, nullptr);
    // Friday 10 January 2020: the next bar is Monday the 13th.
    run.m_Dates[0] = CTime(2020, 1, 10, 0, 0, 0).GetTime();
    ASSERT_EQ(run.m_Simulator.Run("TEST"), 1);
    const TTransaction& t = run.m_Record.LastSignal;
    EXPECT_EQ(t.Action, kActionBuyLong);
    EXPECT_EQ(t.TradePoint, 0);
    // Price and share count depend on a bar that does not exist yet, so both are -1.
    EXPECT_FLOAT_EQ(t.Shares, -1.0f);
    EXPECT_FLOAT_EQ(t.Price, -1.0f);
    EXPECT_FLOAT_EQ(t.Equity, 10000);
    EXPECT_FLOAT_EQ(t.Commission, kCost);
    // One past the last bar, the position the next bar will take.
    EXPECT_EQ(t.BarIndex, 1);
    EXPECT_EQ(t.Date, CTime(2020, 1, 13, 0, 0, 0));
    EXPECT_FLOAT_EQ(run.m_Record.EndingEquity, 10000);
    ASSERT_EQ(run.m_Group->GetTransactionCount(), 1);
    // The pending order is also added to the group's transactions, not just kept as the last
    // signal.
    EXPECT_TRUE(run.m_Group->GetTransaction(0)->SameAs(t));
}

TEST(TradeSimulator, NextBarDateSkipsWeekendsAndHolidays)
{
    const struct {
        CTime last;
        CTime next;
    } cases[] = {
        {CTime(2020, 1, 10, 0, 0, 0), CTime(2020, 1, 13, 0, 0, 0)}, // Friday to Monday
        {CTime(2020, 7, 2, 0, 0, 0), CTime(2020, 7, 6, 0, 0, 0)},   // over Independence Day, observed
        {CTime(2019, 12, 24, 0, 0, 0), CTime(2019, 12, 26, 0, 0, 0)},
    };
    for (const auto& c : cases) {
        // The day before the last one only fills the first slot; the series has to end on the date
        // under test.
        const __time64_t dates[2] = {CTime(c.last.GetTime() - 86400).GetTime(), c.last.GetTime()};
        const float close[2] = {1, 1};
        TProfitAndLoss r;
        r.SetPriceData(dates, close, nullptr, nullptr, nullptr, nullptr, 2);
        // Index 2 equals the bar count, so the date is worked out from the last bar. Independence
        // Day 2020 fell on a Saturday and was observed on Friday the 3rd, so Thursday the 2nd
        // leads to Monday the 6th.
        EXPECT_EQ(r.GetNextBarDate(2), c.next) << c.last.GetTime();
        // An index inside the series returns the stored date, with no calendar rule applied.
        EXPECT_EQ(r.GetNextBarDate(1), c.last);
    }
}

TEST(TradeSimulator, RunFailsWithoutWhatItNeeds)
{
    TTradeSimulator empty;
    EXPECT_EQ(empty.Run("TEST"), 0);

    // Three signals for two bars: the run is refused instead of reading past the prices. The group
    // name below that was never added fails too.
    SimulatorRun tooMany({Flat(10), Flat(10)}, {1, 3, 3}, 0, 2, 0.33f, nullptr);
    EXPECT_EQ(tooMany.m_Simulator.Run("TEST"), 0);
    EXPECT_EQ(tooMany.m_Simulator.Run("OTHER"), 0);
}

TEST(TradeSimulator, GroupsAreKeptByExactNameAndTheirForexFlagFollowsTheLastAdd)
{
    TTradeSimulator s;
    EXPECT_EQ(s.AddGroup("EURUSD", kSecurityTypeForex), 1);
    // The 0 says that no group was created, yet the call still replaces the security type, so the
    // group stops being Forex.
    EXPECT_EQ(s.AddGroup("EURUSD", 0), 0);
    EXPECT_EQ(s.GetGroupCount(), 1);
    EXPECT_FALSE(s.FindGroup("EURUSD")->IsForex());
    EXPECT_EQ(s.FindGroup("eurusd"), nullptr);
    s.SetStopPercent(0.001f);
    // The lower bound of the stop percent: 0.001 is raised to 0.005.
    EXPECT_FLOAT_EQ(s.GetStopPercent(), 0.005f);
    s.Reset(TRUE);
    EXPECT_EQ(s.GetGroupCount(), 0);
}
