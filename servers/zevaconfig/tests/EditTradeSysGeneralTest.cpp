/*
 * Tests the trade system's general page: the training bars slider, the dates beside it, the money
 * boxes and the kind of system. The free functions TradeBarsRange and TrainingStartIndex are
 * checked on their own first, and the page is then checked against the same numbers. UseBars feeds
 * the page daily dates and reloads it, so a test can change m_trade and call it again on the page
 * that Make created. Apply is judged by the records in m_trade->writes and the notices to the main
 * view.
 */
#include "servers/zevaconfig/EditTradeSysGeneral.h"

#include <gtest/gtest.h>

#include "foundation/time/TimeEx.h"
#include "interfaces/_DQXSlider.h"
#include "servers/zevaconfig/ZEVAConfigImp.h"
#include "servers/zevaconfig/ZEVAConfigResource.h"
#include "servers/zevaconfig/tests/ConfigTestRig.h"
#include "uilib/testing/FakeQXControls.h"

using namespace configrig;

namespace {

constexpr LONGLONG kFirstDay = 1262304000; // 2010-01-01 00:00 UTC
constexpr LONGLONG kDay = 86400;

// Fixture that keeps the dates given to the page, so that expected captions can be built from the
// same data.
class GeneralPageTest : public PageTestBase<CEditTradeSysGeneral> {
protected:
    void SetUp() override
    {
        PageTestBase::SetUp();
        Fill("bt");
    }
    // The page over daily data of this many bars, reloaded.
    void UseBars(int bars)
    {
        // Held in a member, so the pointer handed to UseDates stays valid after this method
        // returns, until the next call.
        m_dates.assign(static_cast<size_t>(bars), 0);
        for (int i = 0; i < bars; ++i)
            m_dates[static_cast<size_t>(i)] = kFirstDay + i * kDay;
        m_page->UseDates(m_dates.data(), bars, FALSE);
        // The changed m_trade is read before the range is set, since the kind decides the range;
        // the reload of the controls comes last.
        m_page->ReadParams();
        m_page->SetBarsRange();
        m_page->OnCancel();
    }
    std::pair<long, long> BarsRange()
    {
        CFakeQXControl* fake = CFakeQXControl::FromWindow(m_page->m_TotalBars.GetSafeHwnd());
        EXPECT_NE(fake, nullptr);
        // The newest call counts, because the range is set again with each UseBars. {-1, -1} means
        // it was never set.
        for (auto call = fake->m_calls.rbegin(); call != fake->m_calls.rend(); ++call)
            if (call->id == DISPID_QXSLIDER_SetRange) return {call->args[0].lVal, call->args[1].lVal};
        return {-1, -1};
    }
    std::string Day(int index)
    {
        return FormatDate(CTime(m_dates[static_cast<size_t>(index)]), 0).GetString();
    }

    std::vector<LONGLONG> m_dates;
};

} // namespace

TEST(TradeBarsRange, TheKindSetsTheMinimumAndTheDataTheMaximum)
{
    // The maximum is the number of entries less an offset that depends on the kind: 1000 - 212 =
    // 788 for kind 0 and 1000 - 8 = 992 for kind 1. If that is below the usual minimum, the
    // minimum drops to it, as with 500 - 212 = 288. It can even be negative, as with 100 - 212 =
    // -112. With no entries, both ends are the usual minimum.
    const struct {
        int entries, kind, min, max;
    } cases[] = {{1000, 0, 650, 788}, {1000, 1, 200, 992}, {500, 0, 288, 288},
                 {0, 0, 650, 650},    {0, 1, 200, 200},    {100, 0, -112, -112}};
    for (const auto& c : cases) {
        const TBarsRange r = TradeBarsRange(c.entries, c.kind);
        EXPECT_EQ(r.min, c.min) << c.entries << " " << c.kind;
        EXPECT_EQ(r.max, c.max) << c.entries << " " << c.kind;
    }
    // 700 of the 788 usable bars leave 88 unused, and the window starts that far behind the offset
    // of 212.
    EXPECT_EQ(TrainingStartIndex(1000, 0, 700), 212 + 88);
    EXPECT_EQ(TrainingStartIndex(1000, 0, 5000), 212); // never before the usable data
    // 100 bars do not reach the offset, so there is no start and the answer is -1.
    EXPECT_EQ(TrainingStartIndex(100, 0, 850), -1);
}

TEST_F(GeneralPageTest, TheBarsSliderFollowsTheKindAndTheData)
{
    Make();
    m_trade->kind = 0;
    UseBars(1000);
    EXPECT_EQ(BarsRange(), (std::pair<long, long>{650, 788}));
    m_trade->kind = 1;
    UseBars(1000);
    EXPECT_EQ(BarsRange(), (std::pair<long, long>{200, 992}));
    EXPECT_TRUE(Enabled(IDC_TSG_OPTIMIZE_INPUTS));
    // 850 bars of 992 usable: the window starts 142 bars after the first usable one.
    EXPECT_EQ(Caption(Item(IDC_TSG_START_DATE)), Day(8 + 142));
    // Index 8 is the first usable bar for kind 1, and 999 is the last of the 1000 bars.
    EXPECT_EQ(Caption(Item(IDC_TSG_FIRST_DATE)), Day(8));
    EXPECT_EQ(Caption(Item(IDC_TSG_END_DATE)), Day(999));
    EXPECT_EQ(Caption(Item(IDC_TSG_BAR_COUNT)), "850");
}

TEST_F(GeneralPageTest, ShortDataRaisesTheTrainingBarsAndWritesThem)
{
    m_trade->params.TrainingEntries = 100;
    Make();
    // Leaves just the writes that UseBars causes.
    m_trade->writes.clear();
    UseBars(500);
    // 500 - 212 leaves 288 as both ends of the range, so the stored 100 is raised to 288.
    EXPECT_EQ(m_trade->params.TrainingEntries, 288);
    ASSERT_EQ(m_trade->writes.size(), 1u);
    EXPECT_EQ(m_trade->writes[0].TrainingEntries, 288);
    EXPECT_FALSE(Enabled(IDC_TSG_OPTIMIZE_INPUTS)); // a moving-average system
}

TEST_F(GeneralPageTest, DataShorterThanTheOffsetLeavesTheDatesAlone)
{
    Make();
    UseBars(100);
    EXPECT_EQ(Caption(Item(IDC_TSG_START_DATE)), "na");
    EXPECT_EQ(Caption(Item(IDC_TSG_BAR_COUNT)), "na");
    EXPECT_FALSE(Enabled(IDC_TSG_TOTAL_BARS));
    // Called directly, as the slider is disabled. The handler must cope with data that has no
    // start index.
    m_page->OnBarsStopSliding();
    EXPECT_EQ(Caption(Item(IDC_TSG_START_DATE)), "na");
}

TEST_F(GeneralPageTest, TheStartingValueIsReadAsANumberOfAtLeast250)
{
    Make();
    UseBars(1000);
    Type(IDC_TSG_STARTING_VALUE, "249.99");
    EXPECT_EQ(m_page->IsModified(), 1);
    Click(IDC_CONFIG_APPLY);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, "Set \"Starting Value\"\n to 250.00 or Above.");
    // A refused value must not reach the trade system, not even as part of a record.
    EXPECT_TRUE(m_trade->writes.empty());

    Type(IDC_TSG_STARTING_VALUE, "1,234");
    Click(IDC_CONFIG_APPLY);
    // One write in total, so the refused Apply before it added none. The comma is accepted when
    // read and put back when shown.
    ASSERT_EQ(m_trade->writes.size(), 1u);
    EXPECT_FLOAT_EQ(m_trade->params.StartingValue, 1234.0f);
    EXPECT_EQ(Shown(IDC_TSG_STARTING_VALUE), "1,234.00");

    Type(IDC_TSG_COST_PER_TRADE, "-1");
    Click(IDC_CONFIG_APPLY);
    EXPECT_EQ(m_boxes.back().text, "Set Cost Per Trade\n to 0.00 or Above.");
    EXPECT_EQ(m_trade->writes.size(), 1u);
}

TEST_F(GeneralPageTest, ACostPerTradeIsStoredToTheCentOrRefusedNamingItsRange)
{
    // Too large an amount is refused with both ends of the range, whereas -1 in the test above
    // names the lower end alone. 99,999.995 lies past the top of 99,999.99 and is refused, not
    // rounded or cut to fit.
    const struct {
        const char* typed;
        const char* shown; // null: refused
        const char* stored;
    } cases[] = {
        {"99,999,999", nullptr, nullptr},      {"100000", nullptr, nullptr},
        {"99,999.995", nullptr, nullptr},      {"99,999.99", "99,999.99", "99999.99"},
        {"12345.67", "12,345.67", "12345.67"}, {"9.99", "9.99", "9.99"},
    };
    Make();
    UseBars(1000);
    size_t writes = m_trade->writes.size();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        m_boxes.clear();
        Type(IDC_TSG_COST_PER_TRADE, c.typed);
        Click(IDC_CONFIG_APPLY);
        if (!c.shown) {
            ASSERT_EQ(m_boxes.size(), 1u);
            EXPECT_EQ(m_boxes[0].text, "Set Cost Per Trade\n between 0.00 and 99,999.99.");
            EXPECT_EQ(m_trade->writes.size(), writes) << "nothing stored";
            EXPECT_EQ(Shown(IDC_TSG_COST_PER_TRADE), c.typed) << "the box keeps what was typed";
            continue;
        }
        EXPECT_TRUE(m_boxes.empty());
        // An accepted case adds exactly one write, and the raised count is the base for the next
        // case.
        ASSERT_EQ(m_trade->writes.size(), ++writes);
        EXPECT_EQ(Shown(IDC_TSG_COST_PER_TRADE), c.shown);
        CString stored;
        // Compared as text with two decimals, so the rounding of the stored number does not
        // matter.
        stored.Format("%0.2f", m_trade->params.CostPerTrade);
        EXPECT_EQ(stored.str(), c.stored);
    }
}

TEST_F(GeneralPageTest, TheCashPerTradeFollowsTheStartingValueWhileTheyWereEqual)
{
    // The starting value is 10000 by default. A cash maximum equal to it follows to 20000, while
    // 5000 was set apart from it and stays.
    const struct {
        float cashMax, expected;
    } cases[] = {{10000.0f, 20000.0f}, {5000.0f, 5000.0f}};
    for (const auto& c : cases) {
        // A new record for each case; otherwise the starting value would still be 20000 from the
        // case before.
        m_trade->params = TTradeSysParams();
        m_trade->params.MaxTradeValue = c.cashMax;
        Make();
        Type(IDC_TSG_STARTING_VALUE, "20000");
        Click(IDC_CONFIG_APPLY);
        EXPECT_FLOAT_EQ(m_trade->params.MaxTradeValue, c.expected) << c.cashMax;
        EXPECT_FLOAT_EQ(m_trade->params.StartingValue, 20000.0f);
    }
}

TEST_F(GeneralPageTest, AKindChangeAsksTheMainProgramForAnotherTradeSystem)
{
    Make();
    UseBars(1000);
    m_mainView.Clear();
    Select(IDC_TSG_KIND, 1);
    EXPECT_EQ(m_page->IsModified(), 1);
    EXPECT_TRUE(Enabled(IDC_TSG_OPTIMIZE_INPUTS));
    Click(IDC_CONFIG_APPLY);
    auto notices = Posted(UM_TRADESYSTEMTYPE);
    ASSERT_EQ(notices.size(), 1u);
    // wParam carries the selected kind. lParam is 1 here, where the kind was changed, and 0 below,
    // where it is back at its start.
    EXPECT_EQ(notices[0].wParam, 1u);
    EXPECT_EQ(notices[0].lParam, 1);
    EXPECT_EQ(m_trade->writes.size(), 1u);

    m_mainView.Clear();
    Select(IDC_TSG_KIND, 0);
    // Going back to kind 0 may leave nothing that differs, so the page is marked as modified for
    // Apply.
    m_page->SetModified();
    Click(IDC_CONFIG_APPLY);
    notices = Posted(UM_TRADESYSTEMTYPE);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].wParam, 0u);
    EXPECT_EQ(notices[0].lParam, 0);
}

TEST(GeneralPageTable, TheTradeSystemsFirstViewMakesThePage)
{
    const std::unique_ptr<CEditConfigBase> made = MakeConfigPage(6, 1);
    EXPECT_NE(dynamic_cast<CEditTradeSysGeneral*>(made.get()), nullptr);
}
