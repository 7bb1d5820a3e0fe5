/*
 * Runs a tool window against a small portfolio and checks how it keeps its symbol, its investment
 * number and its selected investment in step. The fixture's portfolio begins with a totals row
 * that the symbol box leaves out, so a box entry's position and its investment number differ by
 * one, and the tests depend on that gap. The other tests cover the tool's name, place and
 * registration, the Escape key, price alerts and the creation of the data objects. A tool has to
 * be created before the box, which is its child window, and the box is destroyed first.
 */
#include "servers/zevatools/host/ToolsBase.h"

#include <gtest/gtest.h>

#include "interfaces/IData.h"
#include "interfaces/IIngestor.h"
#include "platform/gui/CommonControlObjects.h"
#include "portfolio/Portfolio.h"
#include "portfolio/PortfolioGroup.h"
#include "portfolio/PortfolioInvestment.h"
#include "servers/zevatools/tests/ToolsTestRig.h"

using namespace toolsrig;

namespace {

constexpr UINT kSymbolBoxId = 4126;

// A stand-in tool over the rig's view with a symbol box and a portfolio whose first row is a
// totals row.
class ToolBaseTest : public ToolsTest {
protected:
    void SetUp() override
    {
        ToolsTest::SetUp();
        auto* group = new CPortfolioGroup();
        group->Name = "G";
        // The investment numbers are TOTAL 0, ABC 1, XYZ 2 and QQQ 3, while the box lists ABC, XYZ
        // and QQQ as entries 0 to 2.
        for (const char* symbol : {"TOTAL", "ABC", "XYZ", "QQQ"}) {
            auto* investment = new CZEVAPortfolioInvestment();
            investment->SetSymbol(symbol);
            investment->IsTotalsRow = std::string(symbol) == "TOTAL" ? 1 : 0;
            group->AddInvestment(investment);
        }
        m_portfolio.AddGroup(group);
        m_tool = std::make_unique<StandInTool>(7, nullptr);
        ASSERT_EQ(m_tool->Create(&m_view, &m_area, &m_portfolio, &m_progMngr, &m_engines), 1);
        ASSERT_TRUE(m_box.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, CRect(10, 10, 120, 200), m_tool.get(),
                                 kSymbolBoxId));
    }
    void TearDown() override
    {
        m_box.DestroyWindow();
        if (m_tool->GetSafeHwnd()) m_tool->DestroyWindow();
        m_tool.reset();
        ToolsTest::TearDown();
    }
    std::string BoxText()
    {
        CString text;
        m_box.GetWindowText(text);
        return text.GetString();
    }

    CPortfolio m_portfolio;
    std::unique_ptr<StandInTool> m_tool;
    CComboBox m_box;
};

} // namespace

TEST_F(ToolBaseTest, TheToolIsNamedByItsKindPlacedOverTheViewAndRegistered)
{
    EXPECT_EQ(CToolsBase::GetToolName(7), CString("CToolMaxDrawDown"));
    // Kind 0 has a name of its own; 18 and -1 lie outside the named kinds and give the fallback
    // text instead of reading past the names.
    EXPECT_EQ(CToolsBase::GetToolName(0), CString("CZEVAToolsImp"));
    EXPECT_EQ(CToolsBase::GetToolName(18), CString("Unknown ZEVATool"));
    EXPECT_EQ(CToolsBase::GetToolName(-1), CString("Unknown ZEVATool"));
    CRect rect;
    m_tool->GetWindowRect(&rect);
    // GetWindowRect gives screen coordinates, while kViewArea is measured in the view's client
    // area.
    m_view.ScreenToClient(&rect);
    EXPECT_EQ(rect, kViewArea);
    EXPECT_TRUE(m_tool->GetExStyle() & WS_EX_CLIENTEDGE);
    // Unregistering succeeds only for a window that is known under this name, which shows that
    // Create() registered the tool with the name of its kind.
    EXPECT_TRUE(m_progMngr.UnregisterWindow(m_tool.get(), "CToolMaxDrawDown"));
}

TEST_F(ToolBaseTest, EscapeNeverClosesATool)
{
    m_tool->ShowTool(SW_SHOW);
    // Escape is tried both ways: through PreTranslateMessage, which must report the key as
    // handled, and as a message sent straight to the window, which passes that filter by.
    MSG msg{m_tool->m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0, 0, {}};
    EXPECT_TRUE(m_tool->PreTranslateMessage(&msg));
    m_tool->SendMessage(WM_KEYDOWN, VK_ESCAPE, 0);
    PumpUntilIdle();
    EXPECT_TRUE(::IsWindow(m_tool->m_hWnd));
    EXPECT_TRUE(m_tool->GetStyle() & WS_VISIBLE);
    EXPECT_EQ(m_tool->m_nShown, SW_SHOW);
}

TEST_F(ToolBaseTest, TheSymbolBoxMapsEntriesToTheirInvestmentsPastATotalsRow)
{
    // A leftover number is set first to show that filling the box clears it.
    m_tool->m_nInvestment = 2;
    m_tool->FillSymbolBox(&m_box);
    EXPECT_EQ(m_tool->m_nInvestment, -1);
    ASSERT_EQ(m_box.GetCount(), 3);

    // A picked entry: the investment behind it, not the one at the entry's position.
    m_box.SetCurSel(1);
    m_tool->SelectSymbolFromBox(&m_box, 1);
    // Entry 1 is XYZ, which is investment 2; taking the position as the number would have given
    // ABC.
    EXPECT_EQ(m_tool->m_strSymbol, CString("XYZ"));
    EXPECT_EQ(m_tool->m_nInvestment, 2);
    ASSERT_NE(m_tool->m_pSelectedInvestment, nullptr);
    EXPECT_EQ(m_tool->m_pSelectedInvestment->GetSymbol(), CString("XYZ"));

    // The order of the cases matters, as the empty text keeps the QQQ that the case before it
    // selected. Typed text is trimmed and put in upper case, so " xyz " finds XYZ as investment 2
    // and entry 1. MSFT is not in the portfolio: it stays as the symbol, but with no investment
    // and no entry.
    const struct {
        const char* typed;
        const char* symbol;
        int investment;
        int entry;
    } cases[] = {
        {" xyz ", "XYZ", 2, 1},
        {"qqq", "QQQ", 3, 2},
        {"", "QQQ", 3, 2}, // an empty box keeps the symbol
        {"msft", "MSFT", -1, -1},
    };
    for (const auto& c : cases) {
        // The selection is cleared before the text is set, because clearing it also empties the
        // edit field.
        m_box.SetCurSel(-1);
        m_box.SetWindowText(c.typed);
        m_tool->SelectSymbolFromBox(&m_box, 1);
        EXPECT_EQ(std::string(m_tool->m_strSymbol.GetString()), c.symbol) << c.typed;
        EXPECT_EQ(BoxText(), c.symbol) << c.typed;
        EXPECT_EQ(m_tool->m_nInvestment, c.investment) << c.typed;
        EXPECT_EQ(m_box.GetCurSel(), c.entry) << c.typed;
        EXPECT_EQ(m_tool->m_pSelectedInvestment != nullptr, c.investment >= 0) << c.typed;
    }
}

TEST_F(ToolBaseTest, AReplacedSymbolTakesTheSelectedEntrysPlace)
{
    m_tool->FillSymbolBox(&m_box);
    m_box.SetCurSel(1);
    m_tool->m_strSymbol = "XYZ2";
    m_tool->PutSymbolIntoBox(&m_box);
    ASSERT_EQ(m_box.GetCount(), 3);
    EXPECT_EQ(m_box.GetCurSel(), 1);
    CString entry;
    m_box.GetLBText(1, entry);
    EXPECT_EQ(entry, CString("XYZ2"));
    // The new text keeps the old entry's investment number, so choosing XYZ2 still leads to
    // investment 2.
    EXPECT_EQ(m_box.GetItemData(1), 2u);
    // Without a selection the text takes it.
    m_box.SetCurSel(-1);
    m_tool->m_strSymbol = "NEW";
    m_tool->PutSymbolIntoBox(&m_box);
    EXPECT_EQ(BoxText(), "NEW");
    EXPECT_EQ(m_box.GetCount(), 3);
}

TEST_F(ToolBaseTest, InvestmentsAreFoundBySymbolInAnyCase)
{
    // The search also sets m_pSelectedInvestment, and a failed search clears it, so the pointer
    // never stays on an earlier find.
    EXPECT_EQ(m_tool->FindInvestmentBySymbol("xyz"), 2);
    ASSERT_NE(m_tool->m_pSelectedInvestment, nullptr);
    EXPECT_EQ(m_tool->m_pSelectedInvestment->GetSymbol(), CString("XYZ"));
    EXPECT_EQ(m_tool->FindInvestmentBySymbol("nope"), -1);
    EXPECT_EQ(m_tool->m_pSelectedInvestment, nullptr);
    m_tool->m_pPortfolio = nullptr;
    EXPECT_EQ(m_tool->FindInvestmentBySymbol("XYZ"), -1);
    EXPECT_EQ(m_tool->GetInvestment(1), nullptr);
}

TEST_F(ToolBaseTest, APriceAlertIsAddedOnceAfterRounding)
{
    // Values are rounded to four decimals before they are compared: 12.345678 and 12.34571 both
    // become 12.3457, so the second call finds the alert already there.
    m_tool->AddPriceAlert(1, kAlertLastPrice, 1, 2, 12.345678f);
    m_tool->AddPriceAlert(1, kAlertLastPrice, 1, 2, 12.34571f);
    CZEVAPortfolioInvestment* abc = m_tool->GetInvestment(1);
    ASSERT_NE(abc, nullptr);
    ASSERT_EQ(abc->AlertCount, 1);
    EXPECT_FLOAT_EQ(abc->GetAlert(0)->Value, 12.3457f);
    // Another condition is another alert; no investment, no alert.
    m_tool->AddPriceAlert(1, kAlertLastPrice, 0, 2, 12.3457f);
    EXPECT_EQ(abc->AlertCount, 2);
    m_tool->AddPriceAlert(-1, kAlertLastPrice, 1, 2, 1.0f);
    // The portfolio has four rows, so 9 is past its end and is ignored just as -1 is.
    m_tool->AddPriceAlert(9, kAlertLastPrice, 1, 2, 1.0f);
    EXPECT_EQ(abc->AlertCount, 2);
}

TEST_F(ToolBaseTest, TheLoaderServerIsRegisteredAgainWhenMissingAndBothObjectsAreMade)
{
    // The fresh store knows no loader server: the first creation fails, the module is registered
    // from the build's module folder and the creation is tried once more.
    EXPECT_EQ(comtest::ReadClassesKeyValue("CLSID\\" + std::string(GuidToString(CLSID_Data).str())),
              "(missing)");
    ASSERT_EQ(m_tool->InitDataHandlers(), 1);
    EXPECT_NE(m_tool->m_COMContainer.m_pData, nullptr);
    EXPECT_NE(m_tool->m_COMContainer.m_pIngestor, nullptr);
    IData* data = m_tool->m_COMContainer.m_pData;
    // A second call must succeed and keep the existing data object, which the pointer comparison
    // checks.
    ASSERT_EQ(m_tool->InitDataHandlers(), 1);
    EXPECT_EQ(m_tool->m_COMContainer.m_pData, data);
}
