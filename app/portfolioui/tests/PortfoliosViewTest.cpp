/*
 * Drives a live list view through direct calls and window messages, then checks what changed: the
 * portfolio, the visible windows, the repainted cells, the modified count and the messages that
 * reached the main window. The fixture holds the portfolio, the parent area and the recorders, and
 * a test gets its view from MakeView or from the installed factory. Messages the view posts show
 * up only after PumpUntilIdle, so such tests send, pump and then read. Tests that replace the
 * process-wide view factory or real-time windows reset them at their end.
 */
#include "app/portfolioui/PortfoliosView.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/portfolioui/PortfolioReportsView.h"
#include "app/portfolioui/PortfolioViewFactory.h"
#include "app/portfolioui/ViewLauncher.h"
#include "app/portfolioui/tests/PortfolioViewTestKit.h"
#include "portfolio/RealTimeWindows.h"

namespace {

// Records every Show of every real-time window.
class CRecordingWindows : public pvtest::CNullRealTimeWindows {
public:
    // Entries stay in call order, and the window pointers are only compared, so a test may use any
    // distinct addresses.
    std::vector<std::pair<void*, BOOL>> shown;
    BOOL Show(int, void* window, BOOL show) override
    {
        shown.push_back({window, show});
        return TRUE;
    }
};

class PortfoliosView : public pvtest::ViewFixture {};

} // namespace

TEST_F(PortfoliosView, TheInstalledFactoryMakesTheListViewInTheViewArea)
{
    IPortfolioViewFactory* const before = GetPortfolioViewFactory();
    InstallPortfolioViews();
    IPortfolioViewFactory* const factory = GetPortfolioViewFactory();
    ASSERT_NE(factory, nullptr);
    std::unique_ptr<IPortfolioManagementView> view = factory->NewManagementView();
    ASSERT_NE(dynamic_cast<CPortfoliosView*>(view.get()), nullptr);
    // The cast needs no check of its own, since the assertion above has already proved the type.
    static_cast<CPortfoliosView*>(view.get())->SetPortfolio(&m_portfolio);
    ASSERT_EQ(view->Create(nullptr, &m_area, &m_engines, &m_pm), 1);
    ASSERT_NE(view->GetWnd(), nullptr);
    // Compares window handles, so the result doesn't depend on which CWnd object wraps the parent.
    EXPECT_EQ(::GetParent(view->GetWnd()->GetSafeHwnd()), m_area.GetSafeHwnd());
    EXPECT_NE(dynamic_cast<CPortfolioReportsView*>(factory->NewReportsView().get()), nullptr);
    view.reset();
    SetPortfolioViewFactory(before);
}

TEST_F(PortfoliosView, WithoutALauncherShowStateFiveShowsTheView)
{
    CPortfoliosView& view = MakeView();
    EXPECT_FALSE(view.IsWindowVisible());
    // The result tells whether the command before this one showed the view, not whether this call
    // worked. The first call therefore answers FALSE although the view appears, and the later
    // SW_HIDE answers TRUE.
    EXPECT_FALSE(view.SetShowState(5));
    EXPECT_TRUE(view.IsWindowVisible());
    EXPECT_TRUE(view.SetShowState(SW_HIDE)) << "the previous command was 5";
    EXPECT_FALSE(view.IsWindowVisible());
}

TEST_F(PortfoliosView, AnEmptyPortfolioShowsTheLauncherUntilItHasRows)
{
    rttest::CRecordingParent launcher;
    ASSERT_TRUE(launcher.Make());
    CPortfoliosView& view = MakeView();
    view.SetLauncher(&launcher);
    // With a launcher set and no rows, the request to show goes to the launcher and the view
    // itself stays hidden.
    view.SetShowState(5);
    EXPECT_FALSE(view.IsWindowVisible());
    EXPECT_TRUE(launcher.IsWindowVisible());
    pvtest::AddInvestment(m_portfolio, 0, "AAA");
    // The swap of the two windows is checked after this call, which tells the view its new row
    // count.
    view.SetListItemCount(m_portfolio.GetListRowCount(), TRUE);
    EXPECT_TRUE(view.IsWindowVisible());
    EXPECT_FALSE(launcher.IsWindowVisible());
    // The launcher is a local that goes before the fixture's view does, so the view must let go of
    // it first.
    view.SetLauncher(nullptr);
    launcher.DestroyWindow();
}

TEST_F(PortfoliosView, EnsureGroupCreatesExactlyTheFirstGroup)
{
    CPortfoliosView& view = MakeView();
    // With 0 the portfolio stays without groups. With 1 the first group is made, and the repeated
    // call finds it there and adds no second one.
    EXPECT_EQ(view.EnsureGroup(0), 0);
    EXPECT_EQ(m_portfolio.GroupCount, 0);
    EXPECT_EQ(view.EnsureGroup(1), 1);
    EXPECT_EQ(view.EnsureGroup(1), 1);
    ASSERT_EQ(m_portfolio.GroupCount, 1);
    EXPECT_EQ(m_portfolio.GetGroup(0)->Name, "Portfolio Group 1");
    // Three calls count as one modification, because just one of them changed the portfolio.
    EXPECT_EQ(m_modified, 1);
    EXPECT_EQ(view.GetList().GetItemCount(), m_portfolio.GetListRowCount());
}

TEST_F(PortfoliosView, GroupListNamesEveryGroupAndSelectsTheSelectedRowsGroup)
{
    pvtest::AddInvestment(m_portfolio, 0, "AAA");
    pvtest::AddInvestment(m_portfolio, 1, "BBB");
    pvtest::AddInvestment(m_portfolio, 2, "CCC");
    CPortfoliosView& view = MakeView();
    view.SetListItemCount(m_portfolio.GetListRowCount(), TRUE);
    CComboBox box;
    ASSERT_TRUE(box.Create(WS_CHILD | CBS_DROPDOWNLIST, CRect(0, 0, 120, 200), &m_area, 4711));

    EXPECT_TRUE(view.FillGroupList(&box));
    ASSERT_EQ(box.GetCount(), 3);
    CString name;
    box.GetLBText(2, name);
    // Names count from one and box indexes from zero, so item 2 is "Group 3".
    EXPECT_EQ(name, "Group 3");
    EXPECT_EQ(box.GetCurSel(), 0) << "no row selected: the first group";

    // The row is looked up rather than assumed, as GetSelectedGroupIndex decides which rows belong
    // to a group. The search stops at the first match, the group's topmost row.
    int rowOfThirdGroup = -1;
    for (int row = 0; row < m_portfolio.GetListRowCount() && rowOfThirdGroup < 0; ++row)
        if (view.GetSelectedGroupIndex(row) == 2) rowOfThirdGroup = row;
    ASSERT_GE(rowOfThirdGroup, 0);
    view.GetList().SelectItem(rowOfThirdGroup, FALSE);
    // Emptied so that the next fill is judged alone and not together with the three names already
    // there.
    box.ResetContent();
    EXPECT_TRUE(view.FillGroupList(&box));
    EXPECT_EQ(box.GetCurSel(), 2);

    // Removed from the highest index down, so that the lower indexes stay valid after each step.
    m_portfolio.RemoveGroup(2, TRUE);
    m_portfolio.RemoveGroup(1, TRUE);
    m_portfolio.RemoveGroup(0, TRUE);
    view.SetListItemCount(0, TRUE);
    box.ResetContent();
    // An empty portfolio still counts as success. The box then has no selection at all, CB_ERR and
    // not 0.
    EXPECT_TRUE(view.FillGroupList(&box));
    EXPECT_EQ(box.GetCount(), 0);
    EXPECT_EQ(box.GetCurSel(), CB_ERR);
    box.DestroyWindow();
}

TEST_F(PortfoliosView, FileCheckClearsMissingFilesAndBroadcastsAReloadTheViewIgnores)
{
    CPortfoliosView& view = MakeView();
    // Without this registration the view's own broadcast would not come back to it, and the check
    // that it ignores the message would prove nothing. The sender's pointer in lParam is what
    // marks the message as its own.
    m_pm.RegisterWindow(&view, "CPortfoliosView");
    CZEVAPortfolioInvestment* inv = pvtest::AddInvestment(m_portfolio, 0, "AAA");
    m_portfolio.SetCurrentInvestment(inv);
    inv->PredictionFile = "/nonexistent/AAA.zpf";
    inv->DataLocation = "/nonexistent/AAA.csv";
    const int row = m_portfolio.GetInvestmentRow(inv);
    // Drops the repaints caused by the setup, so that the check below sees those of the file check
    // alone.
    ClearRepainted();
    view.SendMessage(UM_CHECKINVESTMENTFILES, 0, 0);
    EXPECT_TRUE(inv->PredictionFile.IsEmpty());
    EXPECT_TRUE(inv->DataLocation.IsEmpty());
    // Two cleared paths count as one modification.
    EXPECT_EQ(m_modified, 1);
    // "Basic" shows neither file column: no cell is repainted.
    EXPECT_TRUE(Repainted().empty());
    // The broadcast is posted, so it reaches the recorder only when the queue is pumped.
    PumpUntilIdle();
    const std::vector<rttest::TPosted> reloads = m_main.Of(UM_TRAINPORTFOLIO);
    ASSERT_EQ(reloads.size(), 1u);
    EXPECT_EQ(reloads[0].wParam, 0u);
    EXPECT_EQ(reloads[0].lParam, reinterpret_cast<LPARAM>(&view));
    EXPECT_EQ(m_modified, 1) << "the view's own broadcast reloads nothing";
    EXPECT_EQ(view.GetList().GetItemCount(), m_portfolio.GetListRowCount());
    EXPECT_GT(m_portfolio.GetListRowCount(), row);
}

TEST_F(PortfoliosView, FileCheckWithBothFilesPresentOnlySetsTheRowCount)
{
    // XDG_DATA_HOME must be set, as a std::string can't be built from a null pointer. The folder
    // itself may be absent or already there.
    const std::string folder = std::string(getenv("XDG_DATA_HOME"));
    std::filesystem::create_directories(folder);
    const std::string zpf = folder + "/AAA.zpf", csv = folder + "/AAA.csv";
    std::ofstream(zpf) << "x";
    std::ofstream(csv) << "x";
    MakeView();
    CString shown, order;
    // Builds two comma-separated lists with one entry for each column kind. The order list reads
    // "0,1,2,-1,-1" and so on, and the shown list has a 1 for kind 3 and for the kinds from
    // kColFileName up.
    for (int kind = 0; kind < kPortfolioColumnKinds; ++kind) {
        shown += kind ? "," : "";
        shown += kind == 3 || kind >= kColFileName ? "1" : "0";
        order += kind ? "," : "";
        order += kind < 3 ? std::to_string(kind).c_str() : "-1";
    }
    // The file columns have to be on show here. Under "Basic" no cell would be repainted either
    // way, and the empty list below would say nothing about the files.
    ASSERT_TRUE(m_view->InstallColumnSet(shown, order, "Files"));
    CZEVAPortfolioInvestment* inv = pvtest::AddInvestment(m_portfolio, 0, "AAA");
    m_portfolio.SetCurrentInvestment(inv);
    inv->PredictionFile = zpf.c_str();
    inv->DataLocation = csv.c_str();
    ClearRepainted();
    m_view->SendMessage(UM_CHECKINVESTMENTFILES, 0, 0);
    PumpUntilIdle();
    EXPECT_EQ(inv->PredictionFile, zpf.c_str());
    EXPECT_EQ(inv->DataLocation, csv.c_str());
    EXPECT_EQ(m_modified, 0);
    EXPECT_TRUE(Repainted().empty());
    EXPECT_TRUE(m_main.Of(UM_TRAINPORTFOLIO).empty());
    EXPECT_EQ(m_view->GetList().GetItemCount(), m_portfolio.GetListRowCount());

    inv->DataLocation = "/nonexistent/AAA.csv";
    m_view->SendMessage(UM_CHECKINVESTMENTFILES, 0, 0);
    const int row = m_portfolio.GetInvestmentRow(inv);
    // One missing file repaints both file cells, the file name before the data path. There is no
    // pump in between, so the repaints must happen within SendMessage.
    EXPECT_EQ(Repainted(), (std::vector<std::pair<int, int>>{{row, kColFileName}, {row, kColDataPath}}));
}

TEST_F(PortfoliosView, BringMainToTopHidesEveryRealTimeWindow)
{
    CRecordingWindows windows;
    SetRealTimeWindows(&windows);
    CPortfoliosView& view = MakeView();
    CZEVAPortfolioInvestment* a = pvtest::AddInvestment(m_portfolio, 0, "AAA");
    CZEVAPortfolioInvestment* b = pvtest::AddInvestment(m_portfolio, 1, "BBB");
    // Three distinct addresses stand in for windows, and the recorder never looks behind them.
    int fakes[3];
    a->TechChartWnd = &fakes[0];
    a->LastSaleWnd = &fakes[1];
    b->LevelIIWnd = &fakes[2];
    view.SendMessage(UM_BRINGMAINTOTOP, 0, 0);
    // The order is by investment, and within one the chart comes before the last sale window.
    EXPECT_EQ(windows.shown, (std::vector<std::pair<void*, BOOL>>{
                                 {&fakes[0], FALSE}, {&fakes[1], FALSE}, {&fakes[2], FALSE}}));
    // The portfolio outlives these locals, so the pointers into the array and the recorder are
    // taken out before both go.
    a->TechChartWnd = a->LastSaleWnd = b->LevelIIWnd = nullptr;
    SetRealTimeWindows(nullptr);
}

TEST_F(PortfoliosView, ClearQuotesForAnUnknownInvestmentChangesNothing)
{
    CPortfoliosView& view = MakeView();
    CZEVAPortfolioInvestment* inv = pvtest::AddInvestment(m_portfolio, 0, "AAA");
    const InvestmentHandle handle = inv->GetHandle();
    // The portfolio holds a single investment, so no row has a handle 1000 higher.
    view.SendMessage(UM_CLEARQUOTES, 0, static_cast<LPARAM>(handle + 1000));
    EXPECT_EQ(m_modified, 0);
    EXPECT_TRUE(Repainted().empty());
    view.SendMessage(UM_CLEARQUOTES, 0, static_cast<LPARAM>(handle));
    EXPECT_EQ(m_modified, 1);
    EXPECT_EQ(Repainted(),
              (std::vector<std::pair<int, int>>{{m_portfolio.GetInvestmentRow(inv), kColTrend}}));
}

TEST_F(PortfoliosView, ObjectRequestCodes)
{
    CPortfoliosView& view = MakeView();
    CZEVAPortfolioInvestment* first = pvtest::AddInvestment(m_portfolio, 0, "AAA");
    CZEVAPortfolioInvestment* second = pvtest::AddInvestment(m_portfolio, 0, "BBB");
    m_portfolio.SetCurrentInvestment(second);
    // The low word of wParam is the request code. For code 6 the high word is a zero-based index
    // and lParam the place for the handle, so MAKELONG(6, 1) gives the second investment. Index 0
    // gives the first although the second is current.
    EXPECT_EQ(view.SendMessage(UM_MAINVIEWQUERY, 0, 0), 0);
    EXPECT_EQ(view.SendMessage(UM_MAINVIEWQUERY, 5, 0), TRUE);
    InvestmentHandle shown = 0;
    EXPECT_EQ(view.SendMessage(UM_MAINVIEWQUERY, 6, reinterpret_cast<LPARAM>(&shown)), 1);
    EXPECT_EQ(shown, first->GetHandle());
    EXPECT_EQ(view.SendMessage(UM_MAINVIEWQUERY, MAKELONG(6, 1), reinterpret_cast<LPARAM>(&shown)), 1);
    EXPECT_EQ(shown, second->GetHandle());
    EXPECT_EQ(view.SendMessage(UM_MAINVIEWQUERY, 6, 0), 0) << "nowhere to write";
}

TEST_F(PortfoliosView, ProfitLossCalculatorRequestNamesTheInvestment)
{
    CPortfoliosView& view = MakeView();
    pvtest::AddInvestment(m_portfolio, 0, "AAA");
    pvtest::AddInvestment(m_portfolio, 0, "BBB");
    // The index counts from zero, so 1 names "BBB". Index 7 lies past the end, and the count of
    // requests below stays at one.
    view.SendMessage(UM_OPENPLCALCULATOR, 1, 0);
    PumpUntilIdle();
    const std::vector<rttest::TPosted> requests = m_main.Of(UM_SHOWVIEWREQUEST);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(m_main.requestViews, (std::vector<DWORD>{0x60007}));
    EXPECT_EQ(m_main.requestTexts, (std::vector<CString>{"BBB"}));
    view.SendMessage(UM_OPENPLCALCULATOR, 7, 0);
    PumpUntilIdle();
    EXPECT_EQ(m_main.Of(UM_SHOWVIEWREQUEST).size(), 1u) << "no investment at that index";
}

TEST_F(PortfoliosView, TheProgramsViewLaysItsLaunchPanelOverAnEmptyList)
{
    pvtest::ScopedFakeQXControls controls;
    IPortfolioViewFactory* const before = GetPortfolioViewFactory();
    InstallPortfolioViews();
    std::unique_ptr<IPortfolioManagementView> made = GetPortfolioViewFactory()->NewManagementView();
    auto* view = static_cast<CPortfoliosView*>(made.get());
    view->SetPortfolio(&m_portfolio);
    ASSERT_EQ(view->Create(nullptr, &m_area, &m_engines, &m_pm), 1);
    CViewLauncher* panel = view->GetLaunchPanel();
    ASSERT_NE(panel, nullptr);
    // The panel is the view's sibling, not its child, so it can stay visible while the view is
    // hidden.
    EXPECT_EQ(::GetParent(panel->GetSafeHwnd()), m_area.GetSafeHwnd());
    view->SetShowState(5);
    EXPECT_TRUE(panel->IsWindowVisible());
    EXPECT_FALSE(view->IsWindowVisible());
    CRect covered, list;
    panel->GetWindowRect(&covered);
    view->GetWindowRect(&list);
    // Both rectangles are in screen coordinates and can be compared directly, and a hidden window
    // keeps its rectangle.
    EXPECT_EQ(covered, list);

    pvtest::AddInvestment(m_portfolio, 0, "AAA");
    view->SetListItemCount(m_portfolio.GetListRowCount(), TRUE);
    EXPECT_FALSE(panel->IsWindowVisible());
    EXPECT_TRUE(view->IsWindowVisible());
    made.reset();
    SetPortfolioViewFactory(before);
}
