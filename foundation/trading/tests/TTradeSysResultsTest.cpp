/*
 * Checks TTradeSysResults: its link to its own profit record, the bars left under the holding
 * limit, the last signal, the stored forms and the bars since training. Transactions points at the
 * ProfitAndLoss member beside it, so copying, assigning and loading all have to keep that pointer
 * inside the same object. The bar counts depend on the current time, the time zone and the market
 * offset, which the tests fix before asking for a count. A signal time or results time of zero
 * means there is none.
 */
#include "foundation/trading/TTradeSysResults.h"

#include "foundation/trading/TPredSysResults.h"

#include <gtest/gtest.h>

#include "foundation/files/tests/ArchiveBytes.h"
#include "foundation/files/tests/ArchiveCuts.h"
#include "foundation/files/tests/ByteWriter.h"
#include "foundation/time/tests/NewYorkMarket.h"
#include "platform/core/Clock.h"

namespace {

constexpr __time64_t kDay = 86400;
constexpr __time64_t kHour = 3600;
// Wednesday 8 November 2023, 10:00 and 14:00 New York time.
constexpr __time64_t kWednesday10 = 1699455600;
constexpr __time64_t kWednesday14 = 1699470000;

// The price matters to the signal tests: they use -1 for a signal that can still be pending and a
// positive price for a completed trade.
TTransaction MakeTx(int action, float price, __time64_t date)
{
    TTransaction t;
    t.Action = action;
    t.Shares = 10;
    t.Price = price;
    t.Date = CTime(date);
    return t;
}

// Hourly bars of IBM with a holding limit of 10, the last signal at 10:00 Wednesday New York time.
void SetHourlySignal(TTradeSysResults& r)
{
    r.Name = "IBM";
    r.HoldingLimit = 10;
    r.BarInterval = CTimeSpan(kHour);
    r.LastSignalTime = CTime(kWednesday10);
}

TEST(TTradeSysResults, TheGroupWorksOnTheResultsOwnRecord)
{
    TTradeSysResults r;
    EXPECT_EQ(r.Transactions.ProfitAndLoss, &r.ProfitAndLoss);
    // The group must not delete a record that is a member of the results object.
    EXPECT_EQ(r.Transactions.OwnsProfitAndLoss, 0);
    r.Name = "IBM";
    r.HoldingLimit = 7;
    // The 64-bit time is kept as two halves: the upper one becomes 2 and the lower one 1.
    r.SetResultsTime((int64_t{2} << 32) | 1);
    r.RangeA = TRange<CTime>(CTime(1), CTime(2));
    r.LastSignalTime = CTime(kWednesday10);
    r.Transactions.AddTransaction(MakeTx(kActionBuyLong, 10, kWednesday10));
    r.ProfitAndLoss.StartingCapital = 123;
    const TTradeSysResults copy(r);
    // A plain member copy would leave this pointer aimed at the record in r, so the copy would
    // change the original's figures and dangle once r is gone.
    EXPECT_EQ(copy.Transactions.ProfitAndLoss, &copy.ProfitAndLoss);
    EXPECT_EQ(copy.ProfitAndLoss.StartingCapital, 123.0f);
    EXPECT_EQ(copy.Transactions.TransactionCount, 1);
    EXPECT_EQ(copy.ResultsTimeHigh, 2);
    EXPECT_EQ(copy.RangeA.m_Max.GetTime(), 2);
    TTradeSysResults assigned;
    assigned.LastSignalTime = CTime(5);
    assigned = copy;
    EXPECT_EQ(assigned.Transactions.ProfitAndLoss, &assigned.ProfitAndLoss);
    EXPECT_EQ(assigned.RangeA.m_Max.GetTime(), 0); // ranges are not assigned
    EXPECT_EQ(assigned.HoldingLimit, 7);
    TTradeSysResults unset;
    // Assigning from results without a signal time keeps the time already held; the 5 set earlier
    // was replaced only because copy had a real one.
    assigned = unset;
    EXPECT_EQ(assigned.LastSignalTime.GetTime(), kWednesday10);
}

TEST(TTradeSysResults, RemainingBarsOfTheHoldingLimit)
{
    NewYorkMarketScope market;
    // The clock stands four hours after the signal, so four hourly bars have passed and 10 - 4 = 6
    // remain.
    QxFixedNowScope now(kWednesday14);
    TTradeSysResults r;
    SetHourlySignal(r);
    EXPECT_EQ(r.CountBarsSinceSignal(), 4);
    EXPECT_EQ(r.GetRemainingBars(0), 6);
    EXPECT_EQ(r.GetRemainingBars(2), 8);
    // The argument gives bars back, but never beyond the limit: 6 + 9 would be 15, and the result
    // stays at 10.
    EXPECT_EQ(r.GetRemainingBars(9), 10);
    r.BarInterval = CTimeSpan(kDay);
    // Three weeks hold at least 12 daily bars, more than the limit of 10, so the remainder stops
    // at 0 instead of going negative.
    r.LastSignalTime = CTime(kWednesday10 - 21 * kDay);
    EXPECT_GE(r.CountBarsSinceSignal(), 12);
    EXPECT_EQ(r.GetRemainingBars(0), 0);
    // A signal one hour ahead of the clock counts as no bars passed, which leaves the full limit.
    r.LastSignalTime = CTime(kWednesday14 + kHour);
    EXPECT_EQ(r.CountBarsSinceSignal(), 0);
    EXPECT_EQ(r.GetRemainingBars(0), 10);
}

TEST(TTradeSysResults, NoSignalTimeIsNotWalkedBackTo1970)
{
    NewYorkMarketScope market;
    QxFixedNowScope now(kWednesday14);
    TTradeSysResults r;
    SetHourlySignal(r);
    r.LastSignalTime = CTime(0);
    EXPECT_EQ(r.CountBarsSinceSignal(), -1);
    // The argument is the answer to give when there is no signal time; without it the answer is
    // -1.
    EXPECT_EQ(r.CountBarsSinceSignal(5), 5);
    // As many bars as the limit allows have passed: nothing remains.
    EXPECT_EQ(r.GetRemainingBars(0), 0);
    EXPECT_EQ(r.GetRemainingBars(3), 0);
}

TEST(TTradeSysResults, RemainingBarsOnATokyoComputer)
{
    // The same four hourly bars, from 0:00 to 4:00 Thursday here, in a session that opened at
    // 23:30 Wednesday local time.
    LocalZoneScope zone("Asia/Tokyo");
    const CTimeSpan saved = GetMarketTimeOffset();
    // Tokyo is 14 hours ahead of New York in November, so market time is local time minus 14
    // hours.
    SetMarketTimeOffset(-14 * 3600);
    QxFixedNowScope now(kWednesday14);
    TTradeSysResults r;
    SetHourlySignal(r);
    EXPECT_EQ(r.CountBarsSinceSignal(), 4);
    EXPECT_EQ(r.GetRemainingBars(0), 6);
    // The offset is shared by the whole process and has to go back for later tests. The checks
    // above are EXPECT rather than ASSERT, since a failing ASSERT would return before this line.
    SetMarketTimeOffset(static_cast<int>(saved.GetTotalSeconds()));
}

TEST(TTradeSysResults, LastTransactionAgainstTheLastSignal)
{
    TTradeSysResults r;
    TTransaction out;
    EXPECT_FALSE(r.GetLastTransaction(&out));
    r.Transactions.AddTransaction(MakeTx(kActionBuyLong, 10, kWednesday10));
    // The signal is a day older than the transaction, so GetLastTransaction returns the
    // transaction and also writes it over the stale LastSignal.
    r.ProfitAndLoss.LastSignal = MakeTx(kActionSellLong, 11, kWednesday10 - kDay);
    ASSERT_TRUE(r.GetLastTransaction(&out));
    EXPECT_EQ(out.Action, kActionBuyLong);
    EXPECT_EQ(r.ProfitAndLoss.LastSignal.Action, kActionBuyLong);
    // Now the signal is the newer of the two and is returned, although it is not in the
    // transaction list.
    r.ProfitAndLoss.LastSignal = MakeTx(kActionSellLong, -1, kWednesday10 + kDay);
    ASSERT_TRUE(r.GetLastTransaction(&out));
    EXPECT_EQ(out.Action, kActionSellLong);
    r.LastSignalTime = CTime(kWednesday10);
    r.HoldingLimit = 1;
    EXPECT_TRUE(r.HasPendingSignal());
    // This replaces the last list entry as well as LastSignal. With a price of 12 nothing is
    // pending any more.
    r.SetLastTransaction(MakeTx(kActionShortSell, 12, kWednesday10 + 2 * kDay));
    EXPECT_EQ(r.Transactions.Transactions[0].Action, kActionShortSell);
    EXPECT_EQ(r.ProfitAndLoss.LastSignal.Price, 12.0f);
    EXPECT_FALSE(r.HasPendingSignal());
    // Without a holding limit even a price of -1 does not make the signal pending.
    r.HoldingLimit = 0;
    r.SetLastTransaction(MakeTx(kActionShortSell, -1, kWednesday10 + 2 * kDay));
    EXPECT_FALSE(r.HasPendingSignal());
}

TEST(TTradeSysResults, CurrentSectionAndOldForms)
{
    TTradeSysResults r;
    r.HoldingLimit = 10;
    r.LastSignalTime = CTime(1700000000);
    r.SetResultsTime((int64_t{2} << 32) | 1);
    r.BarInterval = CTimeSpan(kDay);
    r.ResultsStamp = CTimeSpan(120);
    r.Transactions.AddTransaction(MakeTx(kActionBuyLong, 10, kWednesday10));
    r.ProfitAndLoss.LastSignal.ClearAsNoSignal();
    r.ProfitAndLoss.EndingEquity = 1;
    r.ProfitAndLoss.AnnualReturn = 0.5f;
    // The nested parts are stored by their own classes and joined to the head below. The test thus
    // fixes the head and the order of the parts, not the inner layout of the group or the profit
    // record.
    const auto group = StoredBytes([&](CArchive& ar) { r.Transactions.Serialize(ar); });
    const auto pnl = StoredBytes([&](CArchive& ar) { r.ProfitAndLoss.Serialize(ar, 1, 1); });
    const auto bytes = StoredBytes([&](CArchive& ar) { r.Serialize(ar); });
    const auto head = FromHex("0a54534f0a00 03000000 0a000000 00f1536500000000 0100000002000000"
                              "8051010000000000 7800000000000000");
    EXPECT_EQ(ToHex(bytes), ToHex(ByteWriter().Raw(head).Raw(group).Raw(pnl)));

    LoadingArchive ar(bytes);
    TTradeSysResults loaded;
    // Loading has to clear this leftover value.
    loaded.Reserved8A = 4;
    loaded.Serialize(*ar);
    EXPECT_EQ(ar.Remaining(), 0u);
    EXPECT_EQ(loaded.Reserved8A, 0);
    EXPECT_EQ(loaded.HoldingLimit, 10);
    EXPECT_EQ(loaded.ResultsTimeLow, 1);
    EXPECT_EQ(loaded.ResultsStamp.GetTotalSeconds(), 120);
    EXPECT_EQ(loaded.Transactions.TransactionCount, 1);
    EXPECT_EQ(loaded.Transactions.ProfitAndLoss, &loaded.ProfitAndLoss);
    EXPECT_EQ(loaded.ProfitAndLoss.AnnualReturn, 0.5f);
    // A section that is cut short must fail with one of these two causes and not load as if it
    // were complete.
    ExpectEveryCutFails(bytes, [](CArchive& a) { TTradeSysResults().Serialize(a); },
                        {CArchiveException::endOfFile, CArchiveException::badSchema});

    // Both old forms put the results time before the signal time, and only version 2 goes on with
    // a stamp.
    for (int version : {1, 2}) {
        ByteWriter w;
        w.Tag("\nTSO\n").I(version).I(9).T((int64_t{4} << 32) | 3).T(1700000000);
        if (version == 2) w.T(300);
        w.Raw(group).Raw(pnl);
        LoadingArchive old(w);
        TTradeSysResults o;
        // Neither preset is in a version 1 section, yet they fare differently: the stamp keeps its
        // 77 seconds, while the bar interval is set to one day.
        o.ResultsStamp = CTimeSpan(77);
        o.BarInterval = CTimeSpan(60);
        o.Serialize(*old);
        EXPECT_EQ(old.Remaining(), 0u) << version;
        EXPECT_EQ(o.HoldingLimit, 9) << version;
        EXPECT_EQ(o.ResultsTimeHigh, 4) << version;
        EXPECT_EQ(o.LastSignalTime.GetTime(), 1700000000) << version;
        EXPECT_EQ(o.BarInterval.GetTotalSeconds(), kDay) << version;
        EXPECT_EQ(o.ResultsStamp.GetTotalSeconds(), version == 1 ? 77 : 300) << version;
        EXPECT_EQ(o.Transactions.TransactionCount, 1) << version;
    }
}

} // namespace

TEST(TTradeSysResults, BarsSinceTrainingSkipTheWeekend)
{
    NewYorkMarketScope market;
    constexpr __time64_t kFriday15 = kWednesday10 + 2 * kDay + 5 * kHour;
    constexpr __time64_t kMonday10 = kWednesday10 + 5 * kDay;
    QxFixedNowScope now(kMonday10);
    TTradeSysResults r;
    r.SetResultsTime(kFriday15);
    r.BarInterval = CTimeSpan(300);
    const int fiveMinute = r.GetBarsSinceTraining();
    r.BarInterval = CTimeSpan(kDay);
    const int daily = r.GetBarsSinceTraining();
    // Both classes must give the same counts, though this one takes the bar interval as an
    // argument and keeps its time in a single member.
    TPredSysResults p;
    p.ResultTime = CTime(kFriday15);
    EXPECT_EQ(p.GetBarsSinceTraining(CTimeSpan(300)), fiveMinute);
    EXPECT_EQ(p.GetBarsSinceTraining(CTimeSpan(kDay)), daily);
    // Both ends counted, as the bar counts do: Friday 15:00 to 16:00 (13) and Monday 9:30 to 10:00
    // (7); daily, Friday 15:00 with Friday's and Monday's closes, and no day of the weekend.
    EXPECT_EQ(fiveMinute, 20);
    EXPECT_EQ(daily, 3);

    r.SetResultsTime(kMonday10 + kHour);
    EXPECT_EQ(r.GetBarsSinceTraining(), 0) << "a time still to come";
    r.SetResultsTime(0);
    EXPECT_EQ(r.GetBarsSinceTraining(), 0) << "no training yet";
    r.SetResultsTime(kFriday15 - 400 * kDay);
    // The interval was left at one day above. With five-minute bars over 400 days the count runs
    // into its upper bound, kMaxBarsSince.
    r.BarInterval = CTimeSpan(300);
    EXPECT_EQ(r.GetBarsSinceTraining(), kMaxBarsSince);
}
