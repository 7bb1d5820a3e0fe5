/*
 * Tests the trade constraints page, which edits a copy of the trade system's record, m_Params, and
 * writes it to m_trade on Apply. Typing and spinning are checked in m_Params straight away, Apply
 * in m_trade->params. A changed record also sends a notice to the main view and marks the file as
 * modified, so those two show whether anything was written.
 */
#include "servers/zevaconfig/EditTradeSysTradeConstraints.h"

#include <gtest/gtest.h>

#include "servers/zevaconfig/ZEVAConfigImp.h"
#include "servers/zevaconfig/ZEVAConfigResource.h"
#include "servers/zevaconfig/tests/ConfigTestRig.h"

using namespace configrig;

namespace {

class ConstraintsPageTest : public PageTestBase<CEditTradeSysTradeConstraints> {
protected:
    void SetUp() override
    {
        PageTestBase::SetUp();
        Fill("bt");
    }
    // Counts the notices posted so far; no test in this file clears them, so the count adds up
    // over several Applies.
    size_t TradeSystemNotices() { return Posted(UM_TRADESYSTEMTYPE).size(); }
};

} // namespace

TEST_F(ConstraintsPageTest, TheOpenPositionsBoxIsReadAsAWholeNumberInItsRange)
{
    CEditTradeSysTradeConstraints* page = Make();
    // Digits are read up to the first character that does not belong, so 12abc gives 12 and 7.9
    // gives 7, while commas are passed over. The result is held between -1 and 9999999, and an
    // empty box means 1. No Apply is needed, as typing alone updates m_Params.
    const struct {
        const char* typed;
        int stored;
    } cases[] = {{"12abc", 12}, {"-5", -1}, {"10,000,000", 9999999}, {"", 1}, {"7.9", 7}, {"0", 0}};
    for (const auto& c : cases) {
        Type(IDC_TSC_MAX_OPEN, c.typed);
        EXPECT_EQ(page->m_Params.MaxOpenPos, c.stored) << c.typed;
    }
}

TEST_F(ConstraintsPageTest, AnEmptyCashBoxStoresZeroAndTooLittleIsRefused)
{
    CEditTradeSysTradeConstraints* page = Make();
    Type(IDC_TSC_CASH_MAX, "249.99");
    Click(IDC_CONFIG_APPLY);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, "Set \"Per Trade Maximum\"\n to 250.00 or Above.");
    EXPECT_FLOAT_EQ(m_trade->params.MaxTradeValue, 10000.0f);

    Type(IDC_TSC_CASH_MAX, "");
    page->SetModified(); // an empty box alone does not count as a change
    Click(IDC_CONFIG_APPLY);
    EXPECT_EQ(m_boxes.size(), 1u);
    // Zero is allowed although it is below 250; the limit applies to amounts that are typed in.
    EXPECT_FLOAT_EQ(m_trade->params.MaxTradeValue, 0.0f);
    EXPECT_EQ(Shown(IDC_TSC_CASH_MAX), "0");
    // One notice after two Applies, so the refused one sent none.
    EXPECT_EQ(TradeSystemNotices(), 1u);

    Type(IDC_TSC_CASH_MAX, "$12,500.5");
    Click(IDC_CONFIG_APPLY);
    EXPECT_FLOAT_EQ(m_trade->params.MaxTradeValue, 12500.5f);
    EXPECT_EQ(Shown(IDC_TSC_CASH_MAX), "12,500.50");
}

TEST_F(ConstraintsPageTest, AShareSpinStepsHalfAPointAndStopsAtItsEnd)
{
    m_trade->params.LongVolThresh = 0.98;
    CEditTradeSysTradeConstraints* page = Make();
    EXPECT_EQ(Shown(IDC_TSC_LONG_VALUE), "98.0%");
    Spin(page->m_LongSpin, VK_UP);
    // Compared with a tolerance, because steps of 0.005 are not exact in binary.
    EXPECT_NEAR(page->m_Params.LongVolThresh, 0.985, 1e-9);
    EXPECT_EQ(Shown(IDC_TSC_LONG_VALUE), "98.5%");
    EXPECT_EQ(page->IsModified(), 1);
    // The first of these four steps reaches the end at 0.99 and the rest must do nothing. Steps
    // past the end are not saved up either: two steps down lead back to 0.98.
    for (int i = 0; i < 4; ++i)
        Spin(page->m_LongSpin, VK_UP);
    EXPECT_NEAR(page->m_Params.LongVolThresh, 0.99, 1e-9);
    Spin(page->m_ShortSpin, VK_DOWN);
    EXPECT_NEAR(page->m_Params.ShortVolThresh, 0.08, 1e-9);
    // Back where it was: nothing differs, nothing to apply.
    Spin(page->m_ShortSpin, VK_UP);
    Spin(page->m_LongSpin, VK_DOWN);
    Spin(page->m_LongSpin, VK_DOWN);
    EXPECT_NEAR(page->m_Params.LongVolThresh, 0.98, 1e-9);
}

TEST_F(ConstraintsPageTest, ApplyWritesTheRecordOnlyWhenItDiffers)
{
    CEditTradeSysTradeConstraints* page = Make();
    page->SetModified();
    Click(IDC_CONFIG_APPLY);
    // Marking the page as modified is not enough: Apply compares the records and, finding them
    // equal, just clears the mark.
    EXPECT_EQ(TradeSystemNotices(), 0u);
    EXPECT_EQ(m_view.fileModified, 0);
    ExpectClean();

    Select(IDC_TSC_SELL, 3);
    Pick(IDC_TSC_LONG_AND_SHORT);
    EXPECT_EQ(page->IsModified(), 1);
    Click(IDC_CONFIG_APPLY);
    EXPECT_EQ(m_trade->params.SellPoint, 3);
    EXPECT_EQ(m_trade->params.PosAllowed, 2);
    const auto notices = Posted(UM_TRADESYSTEMTYPE);
    // The earlier Apply sent nothing, so this one notice belongs to the change. Both parameters
    // are 0, as the kind of system stays the same.
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].wParam, 0u);
    EXPECT_EQ(notices[0].lParam, 0);
    EXPECT_EQ(m_view.fileModified, 1);
    ExpectClean();
}

TEST_F(ConstraintsPageTest, DefaultReplacesTheWholeRecord)
{
    // The general page's fields go back to their defaults too.
    m_trade->params.StartingValue = 20000.0f;
    m_trade->params.BuyPoint = 4;
    CEditTradeSysTradeConstraints* page = Make();
    EXPECT_EQ(Selection(IDC_TSC_BUY), 4);
    Click(IDC_CONFIG_DEFAULT);
    EXPECT_EQ(Selection(IDC_TSC_BUY), 0);
    EXPECT_EQ(page->IsModified(), 1);
    Click(IDC_CONFIG_APPLY);
    EXPECT_FLOAT_EQ(m_trade->params.StartingValue, 10000.0f);
    EXPECT_EQ(m_trade->params.BuyPoint, 0);
    // Compares the whole record, so a field that Default missed would show up even if no control
    // on this page edits it.
    EXPECT_TRUE(m_trade->params == TTradeSysParams());
}

TEST(ConstraintsPageTable, TheTradeSystemsSecondViewMakesThePage)
{
    // Group 6 with view 2 must give this page; view 1 gives the general one.
    const std::unique_ptr<CEditConfigBase> made = MakeConfigPage(6, 2);
    EXPECT_NE(dynamic_cast<CEditTradeSysTradeConstraints*>(made.get()), nullptr);
}
