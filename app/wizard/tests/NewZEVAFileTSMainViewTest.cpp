/*
 * Tests drive the wizard pages that edit the trade-system settings, all of them working on one
 * shared record, m_data. A test fills the record, creates a page on the host window, types into or
 * sets its controls, and then compares both the record and the text the page shows. Some edits
 * reach the record as they are typed, others when ApplyPage runs, and the tests tell the two
 * apart. Pages are built through Make or Place, and the fixture aliases give the price, position
 * and size pages the same starting record.
 */
#include "app/wizard/NewZEVAFileTSMainView.h"

#include <gtest/gtest.h>

#include "app/wizard/WizardResource.h"
#include "app/wizard/tests/WizardPageKit.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "interfaces/_DQXCheck.h"
#include "interfaces/_DQXSlider.h"

namespace {

class NewZEVAFileTSMainViewTest : public WizardPageTest<CNewZEVAFileTSMainView> {
protected:
    void SetUp() override
    {
        WizardPageTest::SetUp();
        m_data.StartingValue = 10000.0f;
        // Equal to StartingValue on purpose: the maximum follows the equity while the two are
        // equal, so a different number here would break the tests that expect it to move.
        m_data.MaxTradeValue = 10000.0f;
        m_data.CostPerTrade = 5.0f;
        m_data.OptimizationRatio = 0.5;
        m_data.OptimizeIndicators = 0;
        m_data.TradeSystem = 1;
    }
    // Creates a page the test owns on the host window and hands it the address of m_data. Two
    // pages placed in one test therefore see each other's writes. A failed creation is reported
    // without ending the test.
    template <class P> P& Place(P& page, CZEVAProgMngr* programManager = nullptr)
    {
        EXPECT_TRUE(page.CreatePage(&m_host, &m_host.m_Frame, programManager, &m_data));
        page.ShowWindow(SW_SHOW);
        PumpUntilIdle();
        return page;
    }
    // Replaces the whole text and then pumps, so that what the page posts in answer to the edit is
    // handled before the test reads the record or another page.
    static void Type(CWnd& edit, const char* text)
    {
        edit.SetWindowText(text);
        PumpUntilIdle();
    }
    static BOOL Enabled(CWnd& control) { return GetQXControlBool(&control, DISPID_ENABLED); }
};

} // namespace

TEST_F(NewZEVAFileTSMainViewTest, TheRecordIsShownAndTheKindOpensOptimizeIndicators)
{
    // Set before the page is made, because the controls are expected to show the record as it
    // stood at creation.
    m_data.TradeSystem = 0;
    m_data.StartingValue = 12500.5f;
    m_data.CostPerTrade = 9.5f;
    m_data.OptimizationRatio = 0.378;
    CNewZEVAFileTSMainView& page = Make();
    EXPECT_EQ(page.m_nHelpId, 432u);
    ASSERT_EQ(page.m_Kind.GetCount(), 2);
    CString item;
    page.m_Kind.GetLBText(1, item);
    EXPECT_EQ(item, "Genetically Trained Synaptors (Advanced)");
    EXPECT_EQ(page.m_Kind.GetCurSel(), 0);
    EXPECT_EQ(Text(page.m_Equity), "12,500.50");
    EXPECT_EQ(Text(page.m_Cost), "9.50");
    // 0.378 is 37.8 on the slider's scale of 100, and the position is 37: the fraction is cut off,
    // not rounded to 38.
    EXPECT_EQ(wizardpage::SliderPos(page.m_Towards), 37);
    EXPECT_FALSE(Enabled(page.m_OptimizeIndicators)) << "kind 0 picks no inputs";

    // The choice is in the record at once; no ApplyPage runs between Choose and the checks.
    Choose(page.m_Kind, 1);
    EXPECT_EQ(m_data.TradeSystem, 1);
    EXPECT_TRUE(Enabled(page.m_OptimizeIndicators));
    Choose(page.m_Kind, 0);
    EXPECT_EQ(m_data.TradeSystem, 0);
    EXPECT_FALSE(Enabled(page.m_OptimizeIndicators));
}

TEST_F(NewZEVAFileTSMainViewTest, ApplyCorrectsTheCostAndTheEquityInsteadOfRefusing)
{
    // In the first row -9.99 loses its sign, while $12,500.50 is read as 12500.5 and its text
    // stays as typed. In the second 249.99 is under the minimum of 250, so it is raised and
    // rewritten as 250.00, but the acceptable cost keeps its plain "3". In the last an empty
    // equity becomes 250 and an empty cost counts as 0 and stays empty.
    const struct {
        const char* equity;
        const char* cost;
        float storedEquity, storedCost;
        const char* shownEquity;
        const char* shownCost;
    } cases[] = {
        {"$12,500.50", "-9.99", 12500.5f, 9.99f, "$12,500.50", "9.99"},
        {"249.99", "3", 250.0f, 3.0f, "250.00", "3"},
        {"", "", 250.0f, 0.0f, "250.00", ""},
    };
    CNewZEVAFileTSMainView& page = Make();
    for (const auto& c : cases) {
        Type(page.m_Equity, c.equity);
        Type(page.m_Cost, c.cost);
        // TRUE is expected for the corrected values too, so no row holds the user on the page.
        EXPECT_TRUE(page.ApplyPage(nullptr)) << c.equity;
        EXPECT_FLOAT_EQ(m_data.StartingValue, c.storedEquity) << c.equity;
        EXPECT_FLOAT_EQ(m_data.CostPerTrade, c.storedCost) << c.cost;
        EXPECT_EQ(Text(page.m_Equity), c.shownEquity) << c.equity;
        EXPECT_EQ(Text(page.m_Cost), c.shownCost) << c.cost;
    }
    // The way back divides by 100: position 80 is stored as 0.8.
    wizardpage::SetSliderPos(page.m_Towards, 80);
    SetQXControlBool(&page.m_OptimizeIndicators, DISPID_QXCHECK_Check, TRUE);
    EXPECT_TRUE(page.ApplyPage(nullptr));
    EXPECT_DOUBLE_EQ(m_data.OptimizationRatio, 0.8);
    EXPECT_EQ(m_data.OptimizeIndicators, 1);
}

TEST_F(NewZEVAFileTSMainViewTest, TheMaximumFollowsTheEquityOnlyWhileTheyAreEqual)
{
    // Outlives the pages, as the program's does.
    CZEVAProgMngr programManager{5, 5, 5, 30, 3};
    {
        CNewZEVAFileTSMainView main;
        CNewZEVAFileTSSizeConstraints size;
        Place(main, &programManager);
        // Both pages get the same manager as well as the same record; the manager carries the news
        // of a change from one page to the other.
        Place(size, &programManager);
        EXPECT_EQ(Text(size.m_MaxTrade), "10,000.00");

        // Equity and maximum are both 10000 here, so typing 20000 moves both, and without an
        // ApplyPage.
        Type(main.m_Equity, "20000");
        EXPECT_FLOAT_EQ(m_data.StartingValue, 20000.0f);
        EXPECT_FLOAT_EQ(m_data.MaxTradeValue, 20000.0f);
        EXPECT_EQ(Text(size.m_MaxTrade), "20,000.00") << "the broadcast reached the size page";

        // Applying 15000 parts the maximum from the equity of 20000. The next equity, 30000, then
        // changes StartingValue alone.
        Type(size.m_MaxTrade, "15000");
        EXPECT_TRUE(size.ApplyPage(nullptr));
        EXPECT_FLOAT_EQ(m_data.MaxTradeValue, 15000.0f);
        Type(main.m_Equity, "30000");
        EXPECT_FLOAT_EQ(m_data.StartingValue, 30000.0f);
        EXPECT_FLOAT_EQ(m_data.MaxTradeValue, 15000.0f);
        EXPECT_EQ(Text(size.m_MaxTrade), "15,000.00");

        // A raised equity drags a maximum still tied to it along.
        Type(size.m_MaxTrade, "30000");
        // 30000 equals the stored equity again, which restores the tie for the next edit.
        EXPECT_TRUE(size.ApplyPage(nullptr));
        // Typing writes 100 to both values although it is under 250. The minimum is enforced by
        // ApplyPage, which raises the equity to 250 and takes the tied maximum with it.
        Type(main.m_Equity, "100");
        EXPECT_FLOAT_EQ(m_data.MaxTradeValue, 100.0f);
        EXPECT_TRUE(main.ApplyPage(nullptr));
        PumpUntilIdle();
        EXPECT_FLOAT_EQ(m_data.StartingValue, 250.0f);
        EXPECT_FLOAT_EQ(m_data.MaxTradeValue, 250.0f);
        EXPECT_EQ(Text(size.m_MaxTrade), "250.00");
    }
}

TEST_F(NewZEVAFileTSMainViewTest, WithoutABrokerTheEquityStillMovesTheMaximum)
{
    CNewZEVAFileTSMainView& page = Make();
    // The comma is accepted on reading. Moving the maximum is part of writing the record and does
    // not need a second page.
    Type(page.m_Equity, "20,000");
    EXPECT_FLOAT_EQ(m_data.MaxTradeValue, 20000.0f);
}

using NewZEVAFileTSPriceConstraintsTest = NewZEVAFileTSMainViewTest;

TEST_F(NewZEVAFileTSPriceConstraintsTest, EachActionKeepsItsTradePoint)
{
    // Four different points, so that a page mixing up two actions fails. The order in m_Points is
    // buy, sell, short, cover.
    m_data.BuyPoint = 0;
    m_data.SellPoint = 1;
    m_data.ShortPoint = 7;
    m_data.CoverPoint = 12;
    CNewZEVAFileTSPriceConstraints page;
    Place(page);
    EXPECT_EQ(page.m_nHelpId, 434u);
    const int shown[] = {0, 1, 7, 12};
    for (int a = 0; a < 4; ++a) {
        ASSERT_EQ(page.m_Points[a].GetCount(), 13);
        EXPECT_EQ(page.m_Points[a].GetCurSel(), shown[a]);
    }
    CString last;
    page.m_Points[3].GetLBText(12, last);
    EXPECT_EQ(last, "(High + Low + Close + Open) / 4");
    // Changing the first and last lists alone shows that applying leaves the 1 and 7 between them
    // as they were.
    page.m_Points[0].SetCurSel(4);
    page.m_Points[3].SetCurSel(10);
    EXPECT_TRUE(page.ApplyPage(nullptr));
    EXPECT_EQ(m_data.BuyPoint, 4);
    EXPECT_EQ(m_data.SellPoint, 1);
    EXPECT_EQ(m_data.ShortPoint, 7);
    EXPECT_EQ(m_data.CoverPoint, 10);

    // A point the list does not hold is never written back as "no selection".
    m_data.SellPoint = 13;
    // The list's indexes run from 0 to 12, so 13 selects nothing. A second page is needed because
    // the first had loaded its selection before the record changed.
    CNewZEVAFileTSPriceConstraints other;
    Place(other);
    EXPECT_EQ(other.m_Points[1].GetCurSel(), CB_ERR);
    EXPECT_TRUE(other.ApplyPage(nullptr));
    EXPECT_EQ(m_data.SellPoint, 13);
}

using NewZEVAFileTSPositionConstraintsTest = NewZEVAFileTSMainViewTest;

TEST_F(NewZEVAFileTSPositionConstraintsTest, PositionsAndTheirCountAreReadWithinTheirBounds)
{
    m_data.PosAllowed = 1;
    m_data.MaxOpenPos = -1;
    CNewZEVAFileTSPositionConstraints page;
    Place(page);
    EXPECT_EQ(page.m_nHelpId, 433u);
    EXPECT_TRUE(wizardpage::IsChecked(page.m_Allowed[1]));
    EXPECT_FALSE(wizardpage::IsChecked(page.m_Allowed[2]));
    EXPECT_EQ(Text(page.m_MaxOpen), "-1");
    // 12345678 is cut to the upper bound 9999999 and -5 raised to the lower bound -1. Empty text
    // gives 1, not 0, and 12abc is read up to its first letter. Each time the edit is rewritten
    // with the stored number.
    const struct {
        const char* typed;
        int stored;
        const char* shown;
    } cases[] = {{"12345678", 9999999, "9999999"}, {"-5", -1, "-1"}, {"", 1, "1"}, {"12abc", 12, "12"}};
    for (const auto& c : cases) {
        Type(page.m_MaxOpen, c.typed);
        EXPECT_TRUE(page.ApplyPage(nullptr));
        EXPECT_EQ(m_data.MaxOpenPos, c.stored) << c.typed;
        EXPECT_EQ(Text(page.m_MaxOpen), c.shown) << c.typed;
    }
    // PosAllowed starts at 1, and each value in this order differs from the one before, so a page
    // that stored nothing would fail.
    for (int allowed : {0, 2, 1}) {
        for (int i = 0; i < 3; ++i)
            wizardpage::SetChecked(page.m_Allowed[i], i == allowed);
        EXPECT_TRUE(page.ApplyPage(nullptr));
        EXPECT_EQ(m_data.PosAllowed, allowed);
    }
}

using NewZEVAFileTSSizeConstraintsTest = NewZEVAFileTSMainViewTest;

TEST_F(NewZEVAFileTSSizeConstraintsTest, TooLittleCashPerTradeKeepsThePageOnTheEdit)
{
    CNewZEVAFileTSSizeConstraints page;
    Place(page);
    EXPECT_EQ(page.m_nHelpId, 435u);
    // Record and check box are made to disagree, so that a refused page writing its box would show
    // as 0.
    m_data.UseMaxTradeValue = 1;
    SetQXControlBool(&page.m_UseMaxTrade, DISPID_QXCHECK_Check, FALSE);
    for (const char* typed : {"249.99", ""}) {
        Type(page.m_MaxTrade, typed);
        CWnd* focus = nullptr;
        EXPECT_FALSE(page.ApplyPage(&focus)) << typed << ": asked though the maximum is off";
        EXPECT_EQ(focus, &page.m_MaxTrade);
    }
    ASSERT_EQ(m_messages.size(), 2u);
    EXPECT_EQ(m_messages[0], "Set \"Per Trade Maximum\"\n to 250.00 or Above.");
    EXPECT_FLOAT_EQ(m_data.MaxTradeValue, 10000.0f);
    EXPECT_EQ(m_data.UseMaxTradeValue, 1) << "a refused page writes nothing";

    // Once the amount is accepted, the unchecked box left over from the refusals is stored along
    // with it.
    Type(page.m_MaxTrade, "$1250.5");
    EXPECT_TRUE(page.ApplyPage(nullptr));
    EXPECT_FLOAT_EQ(m_data.MaxTradeValue, 1250.5f);
    EXPECT_EQ(Text(page.m_MaxTrade), "1,250.50");
    EXPECT_EQ(m_data.UseMaxTradeValue, 0);
}

TEST_F(NewZEVAFileTSSizeConstraintsTest, TheVolumeSpinnersShowPercentsWithinTheirRanges)
{
    m_data.LongVolThresh = 0.98;
    m_data.ShortVolThresh = 0.02;
    m_data.AvgVolInterval = 24;
    m_data.UnlimitedVol = 1;
    CNewZEVAFileTSSizeConstraints page;
    Place(page);
    EXPECT_EQ(Text(page.m_LongValue), "98.0%");
    EXPECT_EQ(Text(page.m_ShortValue), "2.0%");
    EXPECT_EQ(Text(page.m_IntervalValue), "24");
    EXPECT_TRUE(wizardpage::IsChecked(page.m_Unlimited));
    EXPECT_FALSE(wizardpage::IsChecked(page.m_Volumes));
    // One step is five thousandths of the average volume, and each spinner stops at its end.
    const struct {
        CSpinCtrlExt& spin;
        CWnd& buddy;
        UINT key;
        int steps;
        const char* shown;
    } cases[] = {{page.m_LongSpin, page.m_LongValue, VK_UP, 1, "98.5%"},
                 {page.m_LongSpin, page.m_LongValue, VK_UP, 3, "99.0%"},
                 {page.m_ShortSpin, page.m_ShortValue, VK_DOWN, 3, "1.0%"},
                 {page.m_ShortSpin, page.m_ShortValue, VK_UP, 60, "25.0%"},
                 {page.m_IntervalSpin, page.m_IntervalValue, VK_UP, 3, "25"}};
    // The rows build on each other: three steps up from 98.5% would reach 100.0% but stop at
    // 99.0%, and sixty up from 1.0% would reach 31.0% but stop at 25.0%. The interval stops at 25
    // after one step from 24.
    for (const auto& c : cases) {
        for (int i = 0; i < c.steps; ++i)
            c.spin.SendMessage(WM_KEYDOWN, c.key, 0);
        PumpUntilIdle();
        EXPECT_EQ(Text(c.buddy), c.shown);
    }
    wizardpage::SetChecked(page.m_Unlimited, FALSE);
    wizardpage::SetChecked(page.m_Volumes, TRUE);
    EXPECT_TRUE(page.ApplyPage(nullptr));
    EXPECT_NEAR(m_data.LongVolThresh, 0.99, 1e-9);
    EXPECT_NEAR(m_data.ShortVolThresh, 0.25, 1e-9);
    EXPECT_EQ(m_data.AvgVolInterval, 25);
    EXPECT_EQ(m_data.UnlimitedVol, 0);
}
