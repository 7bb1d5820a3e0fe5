/*
 * Tests the window that reports a fired price alert by calling its handlers directly. Fire stores
 * an alert in the investment and returns a notice with the investment's handle and the alert's id,
 * and the window finds both through that notice. The handlers then change the stored alert, the
 * window's fields or the sound setting, which the tests read back. Sounds go to a counter, so
 * ringing can be checked without being heard.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/module/Profile.h"
#include "portfolio/PortfolioInvestment.h"
#include "portfolio/StockAlertMessage.h"

namespace {

struct CountingSound : IAlarmSound {
    int played = 0, stopped = 0;
    void Play(const CString&) override { ++played; }
    void Stop() override { ++stopped; }
};

class StockAlertMessage : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetRegistryKey("Quarvex Tech");
        SetAlarmSound(&sound);
        inv = std::make_unique<CZEVAPortfolioInvestment>();
        inv->SetSymbol("XYZ");
        inv->LastPrice = 10.5f;
        inv->Open = 11;
        inv->NetChange = 0.5f;
    }
    // The sound object is a member of the fixture, so the global pointer to it is cleared before
    // the fixture goes away.
    void TearDown() override { SetAlarmSound(nullptr); }

    // A fired alert of the investment and the notice that names it.
    TAlertNotice Fire(int variable, int condition, float value)
    {
        TPriceAlert alert(variable, condition, 0, value);
        alert.Fired = 1;
        // AppendAlert returns a position, which shifts when an earlier alert is removed. The
        // notice carries the stored alert's id instead.
        const int i = inv->AppendAlert(alert);
        return TAlertNotice{inv->GetHandle(), inv->Alerts[i].Id};
    }

    CountingSound sound;
    // Held by pointer so that a test can destroy it while a window still has its handle.
    std::unique_ptr<CZEVAPortfolioInvestment> inv;
};

} // namespace

// A percentage of 5 is divided by 100, while 0.5 is kept as a fraction unless a percent sign
// follows: "0.5%" gives 0.005. A minus sign, a dollar sign and thousands separators are dropped,
// and a price is rounded to four decimals. Storing also clears Fired, so the alert can fire again.
TEST_F(StockAlertMessage, UpdateStoresTheValueAndRearms)
{
    struct Case {
        int type;
        const char* text;
        float stored;
    } cases[] = {
        {kAlertPercentChange, "5", 0.05f},   {kAlertPercentChange, "0.5", 0.5f},
        {kAlertPercentChange, "0.5%", 0.005f}, {kAlertEstVolume, "-3", 0.03f},
        {kAlertLastPrice, "$12.34567", 12.3457f}, {kAlertVolume, "1,500", 1500.0f},
    };
    for (const Case& c : cases) {
        CStockAlertMessage msg(Fire(c.type, 1, 1));
        ASSERT_TRUE(msg.OnInitDialog());
        msg.ValueText = c.text;
        msg.OnUpdate();
        EXPECT_TRUE(msg.Closed);
        TPriceAlert stored;
        ASSERT_TRUE(inv->CopyAlert(msg.Notice.AlertId, &stored));
        EXPECT_FLOAT_EQ(stored.Value, c.stored) << c.text;
        EXPECT_EQ(stored.Fired, 0) << c.text;
        EXPECT_EQ(stored.Variable, c.type);
    }
}

// The alerts have the values 1, 2 and 3. Removing the first moves the second from position 1 to 0,
// so deleting by the old position would take 3 and leave 2. Only 3 may remain.
TEST_F(StockAlertMessage, DeleteFindsItsAlertAfterAnEarlierOneWasRemoved)
{
    Fire(kAlertLastPrice, 0, 1);
    const TAlertNotice second = Fire(kAlertLastPrice, 0, 2);
    Fire(kAlertLastPrice, 0, 3);
    CStockAlertMessage msg(second);
    ASSERT_TRUE(msg.OnInitDialog());
    ASSERT_TRUE(inv->RemoveAlert(0));
    msg.OnDelete();
    ASSERT_EQ(inv->AlertCount, 1);
    EXPECT_EQ(inv->Alerts[0].Value, 3.0f);
    // Deleting again finds nothing and changes nothing.
    CStockAlertMessage again(second);
    again.OnDelete();
    EXPECT_EQ(inv->AlertCount, 1);
    EXPECT_TRUE(again.Closed);
}

// With the investment gone the handle finds nothing: the handlers must still return and leave the
// window closed, and a window opened later refuses to start.
TEST_F(StockAlertMessage, AStaleInvestmentChangesNothing)
{
    const TAlertNotice notice = Fire(kAlertLastPrice, 0, 1);
    CStockAlertMessage msg(notice);
    ASSERT_TRUE(msg.OnInitDialog());
    inv.reset();
    msg.ValueText = "99";
    msg.OnUpdate();
    msg.OnDelete();
    msg.OnEditAll();
    EXPECT_TRUE(msg.Closed);
    CStockAlertMessage late(notice);
    EXPECT_FALSE(late.OnInitDialog());
    EXPECT_TRUE(late.Closed);
}

TEST_F(StockAlertMessage, TextsAndSentenceLine)
{
    // The prior close is not set directly: it is the last price less the net change, 10.5 - 0.5 =
    // 10.
    CStockAlertMessage msg(Fire(kAlertGappedUp, 0, 0));
    ASSERT_TRUE(msg.OnInitDialog());
    EXPECT_EQ(msg.Caption, CString("  Alert for XYZ"));
    EXPECT_EQ(msg.AlertText, CString("XYZ Gapped Up\nOpen Price:         11.0000\nPrior Close Price: 10.0000"));
    EXPECT_EQ(msg.TypeNames.size(), 17u); // "New News" is not offered
    EXPECT_EQ(msg.ActionNames.back(), CString("Show Icon"));
    EXPECT_EQ(msg.IsCaption, CString("over Prior Close then"));
    EXPECT_FALSE(msg.ConditionShown || msg.ValueShown || msg.ThenShown);

    struct Step {
        int type;
        int condition;
        const char* value;
        const char* isCaption;
        bool enabled;
    } steps[] = {
        {kAlertLastPrice, 0, "0.0000", "is", true},
        {kAlertLow2, 3, "", "is", false},
        {kAlertHigh1, 1, "", "is", false},
        {kAlertGappedDown, 1, "", "over Prior Close then", true},
    };
    // The steps run on one window in this order, so each starts from the state the step before it
    // left.
    for (const Step& s : steps) {
        msg.OnTypeChanged(s.type);
        EXPECT_EQ(msg.SelectedCondition, s.condition) << s.type;
        EXPECT_EQ(msg.ValueText, CString(s.value)) << s.type;
        EXPECT_EQ(msg.IsCaption, CString(s.isCaption)) << s.type;
        EXPECT_EQ(msg.ConditionEnabled, s.enabled) << s.type;
        EXPECT_EQ(msg.ValueEnabled, s.enabled) << s.type;
        const bool gap = s.type == kAlertGappedDown;
        EXPECT_EQ(msg.ConditionShown, !gap);
    }
    EXPECT_EQ(CStockAlertMessage::FormatValueText(kAlertPercentChange, 0.05f), CString("5.00%"));
    EXPECT_EQ(CStockAlertMessage::FormatValueText(kAlertHigh2, 3), CString("Last Value"));
}

// The ring at opening counts as the first of ten, so nine timer ticks ring and the tenth sound
// ends the timer. The other six of the 15 ticks must stay silent.
TEST_F(StockAlertMessage, RingsAtOpeningThenEachMinuteTenTimes)
{
    CStockAlertMessage msg(Fire(kAlertLastPrice, 0, 1));
    ASSERT_TRUE(msg.OnInitDialog());
    EXPECT_EQ(sound.played, 1);
    EXPECT_TRUE(msg.RingTimerRunning);
    for (int minute = 0; minute < 15; ++minute) msg.OnTimer(kRingTimer);
    EXPECT_EQ(sound.played, 10);
    EXPECT_FALSE(msg.RingTimerRunning);
    // The bell swings through its frames 0, 1, 2, 1 while the window is open.
    const int frames[] = {0, 1, 2, 1, 0};
    for (int f : frames) {
        msg.OnTimer(kBellTimer);
        EXPECT_EQ(msg.FrameIndex, f);
    }
}

TEST_F(StockAlertMessage, NoSoundStopsTheSoundAndIsKept)
{
    CStockAlertMessage msg(Fire(kAlertLastPrice, 0, 1));
    ASSERT_TRUE(msg.OnInitDialog());
    msg.OnNoSound();
    EXPECT_EQ(sound.stopped, 1);
    // The default given here is the opposite of the expected value, so a setting that was never
    // written fails the check.
    EXPECT_EQ(GetProfileInt("Settings", "UseAlarmSound", 1), 0u);
    msg.OnTimer(kRingTimer);
    EXPECT_EQ(sound.played, 1);

    CStockAlertMessage later(Fire(kAlertLastPrice, 0, 2));
    ASSERT_TRUE(later.OnInitDialog());
    EXPECT_TRUE(later.NoSoundChecked);
    EXPECT_EQ(sound.played, 1);
    // A second press turns the sound on again and leaves the stored setting at 1.
    later.OnNoSound();
    EXPECT_EQ(GetProfileInt("Settings", "UseAlarmSound", 0), 1u);
}
