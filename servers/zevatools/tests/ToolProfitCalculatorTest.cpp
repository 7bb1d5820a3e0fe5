#include "servers/zevatools/tools/ToolProfitCalculator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "platform/core/Messages.h"
#include "platform/core/tests/HangGuard.h"
#include "servers/zevatools/ZEVAToolsResource.h"
#include "servers/zevatools/tests/AnalysisToolRig.h"
#include "uilib/MenuExt.h"
#include "uilib/QXMessageBox.h"

using namespace toolsrig;

namespace {

// A quote retrieval that holds the worker until the tool is being destroyed.
class SlowQuoteCalculator : public CToolProfitCalculator {
public:
    BOOL GetQuote() override
    {
        m_entered = 1;
        qxtest::WaitUntil([this] { return m_bDestroying.load() != 0; });
        m_finishedQuote = 1;
        return FALSE;
    }
    std::atomic<int> m_entered{0};
    std::atomic<int> m_finishedQuote{0};
};

// A quote that always comes, in the price format the test gives it.
class FixedQuoteCalculator : public CToolProfitCalculator {
public:
    BOOL GetQuote() override
    {
        m_Quote.Last = 10.5f;
        m_Quote.QuoteSource = m_quoteSource;
        m_Quote.PriceFormat.Set(0, 2); // eighths
        return TRUE;
    }
    int m_quoteSource = 2;
};

template <class Tool> class ProfitCalcFixture : public AnalysisToolTest<Tool> {
protected:
    void SetUp() override
    {
        AnalysisToolTest<Tool>::SetUp();
        this->AddInvestment("STORED", "");
        this->AddInvestment("BARE", "");
        this->m_group->GetInvestment(0)->LastPrice = 12;
        SetOnline(true);
        this->MakeTool();
    }
    void TearDown() override
    {
        CToolsBase::SetOnlineChecks({}, {});
        AnalysisToolTest<Tool>::TearDown();
    }
    void SetOnline(bool online)
    {
        CToolsBase::SetOnlineChecks([online] { return online ? TRUE : FALSE; }, [](CString&) { return 0; });
    }
    void Choose(const char* symbol)
    {
        this->m_tool->m_SymbolBox.SelectString(-1, symbol);
        this->m_tool->OnSymbolChange();
    }
    void Type(UINT id, const char* text) { this->m_tool->SetDlgItemText(static_cast<int>(id), text); }
    void RunCalculation()
    {
        this->m_tool->StartCalculation();
        ASSERT_TRUE(
            WaitServingSentMessages([this] { return !this->m_tool->IsBusy(); }, 5, qxtest::kHangGuardMs));
        PumpUntilIdle();
    }
    std::string Cell(int key, int column) const
    {
        const int row = this->m_tool->m_RowOfKey[key];
        return row < 0 ? "(none)" : this->m_tool->m_Results.GetItemText(row, column).GetString();
    }
};

using ProfitCalculatorTest = ProfitCalcFixture<CToolProfitCalculator>;

} // namespace

TEST_F(ProfitCalculatorTest, APositionGivesItsExitAndStop)
{
    Choose("BARE");
    Type(IDC_PC_SHARES, "100");
    Type(IDC_PC_PRICE, "10");
    Type(IDC_PC_COMMISSION, "10");
    Type(IDC_PC_TARGET, "5");
    Type(IDC_PC_LOSS, "2.5");
    m_progMngr.m_bUseDataFeedPriceFormat = 0;
    RunCalculation();
    ASSERT_EQ(m_tool->m_bResultsValid, 1);
    EXPECT_EQ(Cell(8, 1), "10.600");
    EXPECT_EQ(Cell(9, 1), "9.750");
    EXPECT_EQ(Cell(2, 1), "1010.000");
    EXPECT_EQ(Cell(1, 1), "(none)");
    CString total;
    m_tool->GetDlgItemText(IDC_PC_TOTAL, total);
    EXPECT_EQ(total, "1010.00");
    EXPECT_EQ(m_tool->m_Results.GetCell(m_tool->m_RowOfKey[8], 1)->crText, RGB(0, 127, 0));
    EXPECT_EQ(m_tool->m_Results.GetCell(m_tool->m_RowOfKey[9], 1)->crText, RGB(127, 0, 0));
    EXPECT_TRUE(m_tool->m_SetAlertsButton.IsWindowEnabled());
    EXPECT_TRUE(m_tool->m_UpdateButton.IsWindowEnabled());

    m_tool->OnSetAlerts();
    CZEVAPortfolioInvestment* investment = m_group->GetInvestment(1);
    ASSERT_EQ(investment->AlertCount, 2);
    EXPECT_EQ(investment->GetAlert(0)->Condition, 1);
    EXPECT_FLOAT_EQ(investment->GetAlert(0)->Value, 10.6f);
    EXPECT_EQ(investment->GetAlert(1)->Condition, 3);
    EXPECT_FLOAT_EQ(investment->GetAlert(1)->Value, 9.75f);
    EXPECT_FALSE(m_tool->m_SetAlertsButton.IsWindowEnabled());
}

TEST_F(ProfitCalculatorTest, AFailedQuoteSaysWhy)
{
    // Offline, the investment's stored quote stands in for the one that could not be had.
    m_group->GetInvestment(0)->CurrentQuote.Last = 12;
    m_progMngr.m_bUseDataFeedPriceFormat = 0;
    struct Case {
        bool online;
        const char* symbol;
        const char* start;
        bool remember;
        bool currentPrice;
    } const cases[] = {
        {true, "BARE", "Current quote information cannot be\nretrieved because", false, false},
        {true, "STORED", "Current quote information cannot be\nretrieved because", false, false},
        {false, "STORED",
         "Current quote information cannot\nbe retrieved while offline.\nSome information may", true, true},
        {false, "BARE",
         "Current quote information cannot\nbe retrieved while offline.\nSome information will", true, false},
    };
    for (const Case& c : cases) {
        m_boxes.clear();
        m_boxStyles.clear();
        SetOnline(c.online);
        Choose(c.symbol);
        Type(IDC_PC_PRICE, "10");
        RunCalculation();
        ASSERT_EQ(m_boxes.size(), 1u) << c.symbol;
        EXPECT_EQ(m_boxes.front().rfind(c.start, 0), 0u) << m_boxes.front();
        EXPECT_EQ((m_boxStyles.front() & QXMB_DONTSHOWAGAIN) != 0, c.remember) << c.symbol;
        // A failed quote does not stop the calculation; the rows that need a quote follow it.
        EXPECT_EQ(m_tool->m_bResultsValid, 1) << c.symbol;
        EXPECT_EQ(m_tool->m_RowOfKey[1] >= 0, c.currentPrice) << c.symbol;
        if (c.currentPrice) {
            EXPECT_EQ(Cell(1, 1), "12.000") << c.symbol;
        }
    }
}

TEST_F(ProfitCalculatorTest, EnterInTheSymbolBoxCalculates)
{
    m_tool->m_SymbolBox.SetCurSel(-1);
    m_tool->m_SymbolBox.SetWindowText("");
    m_tool->m_strSymbol.Empty();
    EXPECT_EQ(m_tool->SendMessage(UM_MAINVIEWKEY, VK_RETURN, 0), 0);
    // The investment's last price fills the average price.
    m_tool->m_SymbolBox.SetWindowText("stored");
    EXPECT_EQ(m_tool->SendMessage(UM_MAINVIEWKEY, VK_RETURN, 0), 1);
    ASSERT_TRUE(WaitServingSentMessages([this] { return !m_tool->IsBusy(); }, 5, qxtest::kHangGuardMs));
    EXPECT_EQ(m_tool->m_strSymbol, "STORED");
    EXPECT_EQ(m_tool->m_bResultsValid, 1);
    EXPECT_EQ(m_tool->SendMessage(UM_MAINVIEWKEY, 'A', 0), 0);
}

TEST_F(ProfitCalculatorTest, AutoSetAlertsNeedsAnInvestmentAndResults)
{
    const auto offered = [this] {
        CMenuExt menu(&m_tool->m_MenuStyle, FALSE);
        EXPECT_TRUE(menu.LoadMenu(IDR_TOOLS_POPUP));
        CMenuExt* popup = menu.GetSubMenu(0);
        m_tool->SendMessage(UM_PREPAREPOPUPMENU, reinterpret_cast<WPARAM>(popup), 0);
        return ::GetMenuState(popup->GetSafeHmenu(), ID_TOOL_AUTO_SET_ALERTS, MF_BYCOMMAND) !=
               static_cast<UINT>(-1);
    };
    m_tool->m_SymbolBox.SetWindowText("XYZ");
    EXPECT_FALSE(offered());
    Choose("BARE");
    EXPECT_FALSE(offered());
    Type(IDC_PC_PRICE, "10");
    RunCalculation();
    EXPECT_TRUE(offered());
}

using FixedQuoteTest = ProfitCalcFixture<FixedQuoteCalculator>;

TEST_F(FixedQuoteTest, PricesTakeTheInvestmentsFormatThenTheQuotesThenPlainDecimals)
{
    m_group->GetInvestment(1)->FractionMode = 1; // quarters
    struct Case {
        const char* symbol; // typed: no investment; chosen: the investment
        bool chosen;
        int useInvestmentFormat, quoteSource;
        const char* row;
        const char* field;
    } const cases[] = {
        {"BARE", true, 1, 1, "10 2/4", "10 2/4"},  {"BARE", true, 0, 1, "10 4/8", "10 4/8"},
        {"BARE", true, 0, 2, "10.500", "10.5000"}, {"XYZ", false, 1, 1, "10 4/8", "10 4/8"},
        {"XYZ", false, 1, 2, "10.500", "10.50"},
    };
    for (const Case& c : cases) {
        m_progMngr.m_bUseDataFeedPriceFormat = c.useInvestmentFormat;
        m_tool->m_quoteSource = c.quoteSource;
        if (c.chosen) {
            Choose(c.symbol);
        } else {
            m_tool->m_SymbolBox.SetCurSel(-1);
            m_tool->m_SymbolBox.SetWindowText(c.symbol);
            m_tool->OnSymbolChange();
        }
        ASSERT_EQ(m_tool->m_pSelectedInvestment != nullptr, c.chosen) << c.symbol;
        // An empty average price is taken from the quote and written in the field's format.
        Type(IDC_PC_PRICE, "");
        RunCalculation();
        ASSERT_EQ(m_tool->m_bResultsValid, 1) << c.symbol;
        EXPECT_EQ(Cell(1, 1), c.row) << c.symbol << c.useInvestmentFormat << c.quoteSource;
        CString field;
        m_tool->GetDlgItemText(IDC_PC_PRICE, field);
        EXPECT_EQ(field, c.field) << c.symbol << c.useInvestmentFormat << c.quoteSource;
    }
}

using SlowQuoteTest = ProfitCalcFixture<SlowQuoteCalculator>;

TEST_F(SlowQuoteTest, DestroyingWaitsForTheCalculation)
{
    Choose("BARE");
    m_tool->StartCalculation();
    // The worker reads the symbol box through this thread, which serves it while it waits.
    ASSERT_TRUE(
        WaitServingSentMessages([this] { return m_tool->m_entered.load() != 0; }, 5, qxtest::kHangGuardMs));
    EXPECT_TRUE(m_tool->IsBusy());
    m_tool->DestroyWindow();
    EXPECT_EQ(m_tool->m_finishedQuote.load(), 1);
    EXPECT_FALSE(m_tool->IsBusy());
}
