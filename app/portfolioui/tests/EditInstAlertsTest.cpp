#include "app/portfolioui/EditInstAlerts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "app/portfolioui/PortfolioUIResource.h"
#include "app/portfolioui/tests/PageHostKit.h"
#include "app/portfolioui/tests/PortfolioViewTestKit.h"
#include "foundation/market/TFinancialQuote.h"
#include "interfaces/testing/FakeTickerbook.h"
#include "platform/core/tests/HangGuard.h"
#include "platform/gui/DC.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Surface.h"
#include "portfolio/PortfolioInvestment.h"
#include "uilib/QXMessageBox.h"

namespace {

// Answers one quote; with `hold` set it waits in GetQuote until released. Its references are
// counted across threads.
class CAlertsQuoteBook : public FakeTickerbook {
public:
    std::atomic<int> refCount{1};
    std::atomic<int> requests{0};
    bool hold = false;
    float last = 12.5f, low = 12.25f, high = 13.0f, change = 0.4f;

    STDMETHOD_(ULONG, AddRef)() override { return static_cast<ULONG>(++refCount); }
    STDMETHOD_(ULONG, Release)() override { return static_cast<ULONG>(--refCount); }
    STDMETHOD(GetQuote)(int, stConnectionParams*, TFinancialQuote* quote) override
    {
        ++requests;
        std::unique_lock<std::mutex> lock(m_lock);
        m_entered = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return !hold || m_released; });
        quote->Last = last;
        quote->Low = low;
        quote->High = high;
        quote->NetChange = change;
        return S_OK;
    }
    bool WaitEntered()
    {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, qxtest::kHangGuard, [this] { return m_entered; });
    }
    void Unblock()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_released = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_entered = false;
    bool m_released = false;
};

using pagetest::CaptionOf;
using pagetest::EnabledOf;

class EditInstAlertsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pvtest::ResetStore();
        setlocale(LC_ALL, "C");
        ASSERT_TRUE(
            m_host.CreateEx(0, nullptr, "editor", WS_POPUP | WS_VISIBLE, 20, 20, 720, 560, nullptr, nullptr));
        ASSERT_TRUE(m_host.tabs.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 700, 540), &m_host, 6045));
        m_inv.SetSymbol("ABC");
        m_inv.LastPrice = 25.5f;
    }
    void TearDown() override
    {
        QxSetModalHook({});
        m_page.reset();
        m_host.DestroyWindow();
        PumpUntilIdle();
    }
    CEditInstAlerts& Page(BOOL existing = TRUE)
    {
        m_page = std::make_unique<CEditInstAlerts>();
        m_page->SetQuoteSource(&m_book);
        EXPECT_TRUE(m_page->CreatePage(&m_host, &m_host.tabs, nullptr, &m_inv, nullptr, existing));
        m_page->ShowPage(SW_SHOW);
        return *m_page;
    }
    // Types the value, picks the variable (as the user would, with its change notice) and the
    // condition and action.
    void Fill(int variable, int condition, int action, const char* value)
    {
        CEditInstAlerts& page = *m_page;
        page.m_VariableBox.SetCurSel(variable);
        page.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_ALERT_VARIABLE, CBN_SELCHANGE),
                         reinterpret_cast<LPARAM>(page.m_VariableBox.GetSafeHwnd()));
        if (condition >= 0) page.m_ConditionBox.SetCurSel(condition);
        page.m_ActionBox.SetCurSel(action);
        if (value) page.m_ValueEdit.SetWindowText(value);
        page.UpdateButtons();
    }
    // A real click of the list at the middle of a cell: the list toggles a check, then notifies.
    void ClickCell(int row, int column)
    {
        CListCtrlExt& list = m_page->m_List;
        CRect cell;
        ASSERT_TRUE(list.GetCellRect(row, column, LVIR_BOUNDS, &cell));
        const CPoint at = cell.CenterPoint();
        list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
        list.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    }
    std::vector<CString> CaptureMessages(int answer = IDOK)
    {
        m_messages.clear();
        QxSetModalHook([this, answer](HWND d) {
            if (auto* box = dynamic_cast<CQXMessageBox*>(CWnd::FromHandlePermanent(d))) {
                m_messages.push_back(box->m_strMessage);
                box->EndWithResult(answer);
            }
        });
        return {};
    }
    TPriceAlert Rule(int variable, int condition, int action, float value, int fired = 0)
    {
        TPriceAlert rule(variable, condition, action, value);
        rule.Fired = fired;
        return rule;
    }

    pvtest::ScopedFakeQXControls m_controls;
    pagetest::CPageHostWnd m_host;
    CZEVAPortfolioInvestment m_inv;
    CAlertsQuoteBook m_book;
    std::unique_ptr<CEditInstAlerts> m_page;
    std::vector<CString> m_messages;
};

TEST_F(EditInstAlertsTest, TheFormReadsValuesByTheAlertWindowsRule)
{
    CEditInstAlerts& page = Page();
    struct Case {
        int variable;
        const char* typed;
        float stored;
    } const cases[] = {
        {kAlertLastPrice, "$1,234.50", 1234.5f},
        {kAlertPercentChange, "-5%", -0.05f},
        {kAlertPercentChange, "-5", -5.0f}, // no sign and not above 1: taken as a fraction
        {kAlertEstVolume, "-3", 0.03f},
    };
    for (const Case& c : cases) {
        Fill(c.variable, 0, 0, c.typed);
        TPriceAlert rule;
        page.ReadForm(&rule);
        EXPECT_EQ(rule.Variable, c.variable) << c.typed;
        EXPECT_FLOAT_EQ(rule.Value, c.stored) << c.typed;
    }
}

TEST_F(EditInstAlertsTest, LevelRulesForceTheirConditionAndGapRulesShrinkTheSentence)
{
    CEditInstAlerts& page = Page();
    Fill(kAlertLow2, -1, 0, nullptr);
    EXPECT_EQ(page.m_ConditionBox.GetCurSel(), 3); // "<="
    CString value;
    page.m_ValueEdit.GetWindowText(value);
    EXPECT_EQ(value, "Last Value");
    EXPECT_FALSE(page.m_ValueEdit.IsWindowEnabled());
    EXPECT_FALSE(page.m_ConditionBox.IsWindowEnabled());
    page.OnAdd();
    ASSERT_EQ(m_inv.AlertCount, 1);
    EXPECT_EQ(m_inv.GetAlert(0)->Condition, 3);
    EXPECT_EQ(m_inv.GetAlert(0)->Value, 0.0f);
    EXPECT_EQ(page.m_List.GetItemText(0, 3), "Last Value");

    CRect narrow;
    page.m_IsStatic.GetWindowRect(&narrow);
    Fill(kAlertGappedUp, -1, 0, nullptr);
    EXPECT_FALSE(page.m_ConditionBox.IsWindowVisible());
    EXPECT_FALSE(page.m_ValueEdit.IsWindowVisible());
    EXPECT_FALSE(page.m_ThenStatic.IsWindowVisible());
    EXPECT_EQ(CaptionOf(page.m_IsStatic), "over Prior Close then");
    CRect wide;
    page.m_IsStatic.GetWindowRect(&wide);
    CRect then;
    page.m_ThenStatic.GetWindowRect(&then);
    EXPECT_EQ(wide.right, then.right) << "the word reaches as far as \"then\" did";
    EXPECT_TRUE(EnabledOf(page.m_AddButton)) << "a gap rule needs no condition";
    page.OnAdd();
    ASSERT_EQ(m_inv.AlertCount, 2);
    EXPECT_EQ(page.m_List.GetItemText(1, 2), "over Prior Close");
    EXPECT_EQ(page.m_List.GetItemText(1, 3), "");

    // Back to an ordinary variable: the sentence and the word's width come back.
    Fill(kAlertLastPrice, 0, 0, "10");
    EXPECT_TRUE(page.m_ValueEdit.IsWindowVisible());
    EXPECT_EQ(CaptionOf(page.m_IsStatic), "is");
    CRect back;
    page.m_IsStatic.GetWindowRect(&back);
    EXPECT_EQ(back.Width(), narrow.Width());
}

TEST_F(EditInstAlertsTest, ZeroValuesAreRefusedAndCalculateAsksOnlyWithRules)
{
    CEditInstAlerts& page = Page();
    EXPECT_FALSE(EnabledOf(page.m_DeleteAllButton));
    CaptureMessages();
    for (int variable = kAlertLastPrice; variable <= kAlertAskPrice; ++variable) {
        Fill(variable, 0, 0, "0");
        page.OnAdd();
    }
    EXPECT_EQ(m_inv.AlertCount, 0);
    ASSERT_EQ(m_messages.size(), 9u);
    EXPECT_EQ(m_messages[0], "Please select a valid value");

    // Without rules the calculator opens without a question.
    page.OnCalculate();
    m_host.Drain();
    EXPECT_EQ(m_messages.size(), 9u);
    EXPECT_EQ(m_host.Count(UM_OPENPLCALCULATOR), 1);

    // A negative net change is a valid threshold; now Calculate asks, and Yes empties the list.
    Fill(kAlertNetChange, 2, 0, "-2");
    page.OnAdd();
    ASSERT_EQ(m_inv.AlertCount, 1);
    EXPECT_FLOAT_EQ(m_inv.GetAlert(0)->Value, -2.0f);
    EXPECT_TRUE(EnabledOf(page.m_DeleteAllButton));
    CaptureMessages(IDYES);
    page.OnCalculate();
    m_host.Drain();
    EXPECT_EQ(m_messages, std::vector<CString>{"Delete All Alerts First?"});
    EXPECT_EQ(m_inv.AlertCount, 0);
    EXPECT_EQ(page.m_List.GetItemCount(), 0);
    EXPECT_EQ(m_host.Count(UM_OPENPLCALCULATOR), 2);
}

TEST_F(EditInstAlertsTest, TheCheckColumnRearmsATriggeredRuleAndMarksThePage)
{
    m_inv.AppendAlert(Rule(kAlertLastPrice, 0, 0, 30.0f, 1));
    m_inv.AppendAlert(Rule(kAlertHigh, 1, 1, 31.0f));
    CEditInstAlerts& page = Page();
    CListCtrlExt& list = page.m_List;
    EXPECT_EQ(list.GetCellCheck(0, 0), 0);
    EXPECT_EQ(list.GetCellCheck(1, 0), 1);
    const stListCtrlExtCell* cell = list.GetCell(0, 1);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->crText, kTriggeredAlertText);
    EXPECT_EQ(cell->crBk, kTriggeredAlertBack);

    ClickCell(0, 0);
    m_host.Drain();
    EXPECT_EQ(m_inv.GetAlert(0)->Fired, 0);
    EXPECT_EQ(list.GetCellCheck(0, 0), 1);
    EXPECT_EQ(list.GetCell(0, 1)->crText, RGB(0, 0, 0));
    EXPECT_EQ(list.GetCell(0, 1)->crBk, RGB(255, 255, 255));
    EXPECT_TRUE(page.IsModified());
    EXPECT_EQ(m_host.Count(UM_SETMODIFIED), 1);
    EXPECT_EQ(page.GetSelectedRow(), 0);

    ClickCell(0, 0);
    EXPECT_EQ(m_inv.GetAlert(0)->Fired, 1);
    EXPECT_EQ(list.GetCellCheck(0, 0), 0);
}

TEST_F(EditInstAlertsTest, AChangedActionIsKeptAndRearmedWhenAnotherRowIsClicked)
{
    m_inv.AppendAlert(Rule(kAlertLastPrice, 0, 0, 30.0f));
    m_inv.AppendAlert(Rule(kAlertLow, 3, 1, 20.0f, 1));
    CEditInstAlerts& page = Page();
    ClickCell(1, 2);
    EXPECT_EQ(page.m_VariableBox.GetCurSel(), kAlertLow);
    EXPECT_EQ(m_inv.GetAlert(1)->Fired, 1) << "a click off the check column leaves the state";
    page.m_ActionBox.SetCurSel(2);
    ClickCell(0, 1);
    EXPECT_EQ(m_inv.GetAlert(1)->Action, 2);
    EXPECT_EQ(m_inv.GetAlert(1)->Fired, 0);
    EXPECT_EQ(page.m_List.GetItemText(1, 4), "Send email");
    EXPECT_EQ(page.m_List.GetCellCheck(1, 0), 1);
    EXPECT_EQ(page.GetSelectedRow(), 0);
    EXPECT_EQ(m_inv.GetAlert(0)->Action, 0) << "the newly selected rule is only loaded";
}

TEST_F(EditInstAlertsTest, GetQuoteShowsTheRangeAndTheGreenArrowAndIgnoresASecondClick)
{
    CEditInstAlerts& page = Page();
    m_book.hold = true;
    page.OnGetQuote();
    ASSERT_TRUE(m_book.WaitEntered());
    EXPECT_TRUE(page.IsFetching());
    page.OnGetQuote(); // still fetching
    m_book.Unblock();
    ASSERT_TRUE(qxtest::WaitUntil([&] {
        PumpUntilIdle();
        return !page.IsFetching();
    }));
    EXPECT_EQ(m_book.requests.load(), 1);
    EXPECT_EQ(CaptionOf(page.m_PriceStatic), "12.50 (Day's Range 12.25 - 13.00)");
    EXPECT_EQ(page.GetArrow(), CEditInstAlerts::kUpArrow);
    ASSERT_TRUE(qxtest::WaitUntil([&] { return m_book.refCount.load() == 1; })) << "the worker let go";

    page.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    HDC dc = ::GetDC(page.m_QuoteGroup.GetSafeHwnd());
    const CPoint centre = page.GetArrowRect().CenterPoint();
    EXPECT_EQ(::GetPixel(dc, centre.x, centre.y), RGB(20, 170, 40));
    ::ReleaseDC(page.m_QuoteGroup.GetSafeHwnd(), dc);
}

TEST_F(EditInstAlertsTest, ClosingThePageDuringAQuoteNeitherWaitsNorTakesTheResult)
{
    CEditInstAlerts& page = Page();
    m_book.hold = true;
    page.OnGetQuote();
    ASSERT_TRUE(m_book.WaitEntered());
    page.DestroyWindow(); // must not wait for the blocked request
    m_book.Unblock();
    ASSERT_TRUE(qxtest::WaitUntil([&] { return m_book.refCount.load() == 1; }));
    PumpUntilIdle();
    EXPECT_EQ(page.GetArrow(), CEditInstAlerts::kNoArrow);
    m_page.reset();
}

TEST_F(EditInstAlertsTest, WithoutASymbolGetQuoteOnlyTellsTheUserWhere)
{
    m_inv.SetSymbol("");
    CEditInstAlerts& page = Page(FALSE);
    EXPECT_TRUE(page.m_NoSymbolStatic.IsWindowVisible());
    EXPECT_FALSE(page.m_PriceStatic.IsWindowVisible());
    EXPECT_FALSE(EnabledOf(page.m_GetQuoteButton));
    CaptureMessages();
    page.OnGetQuote();
    EXPECT_EQ(m_messages, std::vector<CString>{"Type a Symbol in the \"Symbol\" field.\nThis is located in the "
                                               "\"General\" tab.     "});
    EXPECT_FALSE(page.IsFetching());
    EXPECT_EQ(m_book.requests.load(), 0);
}

} // namespace
