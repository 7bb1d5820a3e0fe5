/*
 * Exercises the tech chart dialog and its chart windows by sending real window messages and
 * commands, then looks at what comes out: cursor state, messages at a parent, a printed page, a
 * bitmap file or a menu. The dialog fixture prepares a recording host, an investment and its price
 * file, and a test then opens the dialog or lets the investment open it. Messages for the host are
 * read only after the queue has been pumped. The cursor flags are static members of the chart
 * window class, so they outlive a dialog, and tests that switch hiding on switch it off again
 * before they end.
 */
#include "graphs/AdvGraphTechChart.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <vector>

#include "graphs/GraphsResource.h"
#include "graphs/RealTimeWindows.h"
#include "graphs/TechAnalysisWnd.h"
#include "graphs/tests/RealTimeTestKit.h"
#include "graphs/tests/TechChartTestKit.h"
#include "platform/gui/CommonDialogs.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Windows.h"
#include "uilib/testing/FakeQXControls.h"

namespace {

// A chart window inside a host that records the mouse messages it is handed.
class CMouseHost : public CWnd {
public:
    // Each entry pairs the message with its position; the coordinates pass through short so that a
    // negative one keeps its sign.
    std::vector<std::pair<UINT, CPoint>> received;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Only these two kinds are kept, so the messages that creation and painting send cannot
        // disturb the count a test checks.
        if (message == WM_MOUSEMOVE || message == WM_LBUTTONDOWN)
            received.push_back(
                {message, CPoint(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)))});
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// Closes cycle through five values: i = 4 gives 54 and i = 5 is back at 50, so the series moves
// without trending.
std::vector<double> DialogCloses(int n)
{
    std::vector<double> closes;
    for (int i = 0; i < n; ++i)
        closes.push_back(50 + (i % 5));
    return closes;
}

// The tech chart dialog of a portfolio investment whose price file the test writes.
class TechChartDialog : public techtest::TechChartTest {
protected:
    void SetUp() override
    {
        TechChartTest::SetUp();
        QxRegisterFakeQXControls();
        rttest::ResetDialogProfile();
        // A failed assertion here keeps the test body from running, so no dialog is opened on a
        // missing host.
        ASSERT_TRUE(m_host.Make());
        m_portfolioInvestment.SetSymbol("TEST");
        m_portfolioInvestment.SetName("Test Corp");
        m_portfolioInvestment.DataLocation = WriteBars(FromCloses(DialogCloses(120))).c_str();
    }
    void TearDown() override
    {
        // The order matters: the dialog goes while its host still exists, the pump then delivers
        // whatever was posted meanwhile, and only after that does the host window go.
        m_dialog.reset();
        PumpUntilIdle();
        m_host.DestroyWindow();
        TechChartTest::TearDown();
    }
    // The fixture keeps ownership and the caller gets a reference. A second call would replace the
    // first dialog and leave its reference dangling.
    CAdvGraphTechChart& OpenDialog()
    {
        m_dialog =
            std::make_unique<CAdvGraphTechChart>("Test Corp", &m_portfolioInvestment, nullptr, 0, 0, &m_host);
        return *m_dialog;
    }

    // Host and investment are declared before the dialog, which is given pointers to both; members
    // are destroyed in reverse order, so the dialog goes first.
    rttest::CRecordingParent m_host;
    CZEVAPortfolioInvestment m_portfolioInvestment;
    std::unique_ptr<CAdvGraphTechChart> m_dialog;
};

} // namespace

TEST_F(TechChartDialog, AfterTheIdleTimerTheCursorHidesUntilTheNextMove)
{
    CAdvGraphTechChart& dialog = OpenDialog();
    CAdvGraphTechChartWnd& chart = dialog.GetGraph();
    // Both flag values run through the same steps: the timer arms hiding either way, but the
    // cursor disappears only while the flag is set.
    for (BOOL hide : {TRUE, FALSE}) {
        CAdvGraphTechChartWnd::SetHideCursorFlag(hide);
        ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
        // The arrow is set again before each check, so a null cursor afterwards can only come from
        // the message just sent.
        chart.SendMessage(WM_TIMER, CAdvGraphTechChartWnd::kCursorTimer, 0);
        EXPECT_TRUE(CAdvGraphTechChartWnd::GetCursorHideArmed());
        EXPECT_EQ(::GetCursor() == nullptr, hide == TRUE);
        ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
        // Windows asks for the cursor again through WM_SETCURSOR. While hiding is armed the answer
        // must stay the hidden cursor, or it would reappear without a move.
        chart.SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(chart.m_hWnd),
                          MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        EXPECT_EQ(::GetCursor() == nullptr, hide == TRUE);
        // The move disarms hiding, so the next WM_SETCURSOR leaves a cursor visible even with the
        // flag set.
        chart.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
        EXPECT_FALSE(CAdvGraphTechChartWnd::GetCursorHideArmed());
        ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
        chart.SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(chart.m_hWnd),
                          MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        EXPECT_NE(::GetCursor(), nullptr);
    }
    // Another timer is not the idle one.
    chart.SendMessage(WM_TIMER, 7, 0);
    EXPECT_FALSE(CAdvGraphTechChartWnd::GetCursorHideArmed());
    CAdvGraphTechChartWnd::SetHideCursorFlag(FALSE);
}

TEST_F(TechChartTest, AMouseMoveReachesTheHostInItsCoordinates)
{
    CMouseHost host;
    ASSERT_TRUE(
        host.CreateEx(0, nullptr, "Host", WS_POPUP | WS_VISIBLE, 100, 100, 500, 400, nullptr, nullptr));
    m_investment.DataLocation = WriteBars(FromCloses(DialogCloses(60))).c_str();
    CAdvGraphTechChartWnd chart(nullptr, &m_investment);
    // The chart's corner lies at (30, 40) in the host, so a move at (5, 7) must arrive as (35, 47)
    // and a click at (1, 2) as (31, 42).
    ASSERT_TRUE(chart.CreateEx(0, "CAdvGraphTechChartWnd", "", WS_CHILD | WS_VISIBLE, 30, 40, 300, 200,
                               host.m_hWnd, nullptr));
    ASSERT_TRUE(chart.Setup(&host, 0));
    chart.SendMessage(WM_MOUSEMOVE, MK_SHIFT, MAKELPARAM(5, 7));
    chart.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 2));
    ASSERT_EQ(host.received.size(), 2u);
    EXPECT_EQ(host.received[0].first, static_cast<UINT>(WM_MOUSEMOVE));
    EXPECT_EQ(host.received[0].second, CPoint(35, 47));
    EXPECT_EQ(host.received[1].first, static_cast<UINT>(WM_LBUTTONDOWN));
    EXPECT_EQ(host.received[1].second, CPoint(31, 42));
    chart.DestroyWindow();
    host.DestroyWindow();
}

TEST_F(TechChartDialog, PrintShowsThePictureWithoutATitleLine)
{
    CAdvGraphTechChart& dialog = OpenDialog();
    CAdvGraphTechChartWnd& chart = dialog.GetGraph();
    // A solid blue background makes the picture differ from white paper right up to its edges,
    // which the pixel scan relies on.
    chart.m_crBackTop = chart.m_crBackBottom = RGB(0, 0, 200);
    chart.UpdateChart();
    int top = -1, left = -1;
    // The first callback supplies a 1000 by 1000 page and the second inspects it before deleting
    // it. The second holds references to top and left, so the former target must be back before
    // these locals go out of scope.
    auto previous =
        CGraphicsWnd::SetPrintTarget({[](const CString&) { return QxCreatePrinterDC("", 1000, 1000); },
                                      [&](HDC dc) {
                                          // Walks down the middle column to the first row that is
                                          // not white.
                                          for (int y = 0; y < 1000 && top < 0; ++y)
                                              if (GetPixel(dc, 500, y) != RGB(255, 255, 255)) top = y;
                                          // Searches five rows below the top edge, inside the
                                          // picture. If nothing was printed, left stays -1 and the
                                          // assertion after the print fails.
                                          for (int x = 0; x < 1000 && left < 0; ++x)
                                              if (GetPixel(dc, x, top + 5) != RGB(255, 255, 255)) left = x;
                                          DeleteDC(dc);
                                      }});
    // The hook answers the modal print dialog in place of a user; without it the command would
    // wait for input.
    QxSetModalHook([](HWND d) {
        SendMessage(d, CDM_SETCONTROLTEXT, QXPD_PRINTERNAME, reinterpret_cast<LPARAM>("Desk"));
        SendMessage(d, WM_COMMAND, IDOK, 0);
    });
    dialog.OnGraphCommand(ID_RT_PRINTGRAPH);
    QxSetModalHook({});
    CGraphicsWnd::SetPrintTarget(previous);
    // The picture starts at the page margin at the top as at the left: no title line above it.
    ASSERT_GT(left, 0);
    EXPECT_EQ(top, left);
}

TEST_F(TechChartDialog, SaveToFileWritesATwentyFourBitBitmap)
{
    CAdvGraphTechChart& dialog = OpenDialog();
    const std::string path = m_dir.File("chart.bmp");
    // The hook types the path into the file name field and confirms, so the command returns with
    // the file written.
    QxSetModalHook([&](HWND d) {
        SendMessage(d, CDM_SETCONTROLTEXT, edt1, reinterpret_cast<LPARAM>(path.c_str()));
        SendMessage(d, WM_COMMAND, IDOK, 0);
    });
    dialog.OnGraphCommand(ID_RT_SAVETOFILE);
    QxSetModalHook({});
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in.good());
    // Thirty bytes reach just past the bit count: the file header takes 14 bytes, and the field
    // sits 14 bytes into the info header, at offsets 28 and 29, low byte first.
    unsigned char header[30] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    EXPECT_EQ(header[0], 'B');
    EXPECT_EQ(header[1], 'M');
    EXPECT_EQ(header[28] | header[29] << 8, 24);
}

TEST_F(TechChartDialog, AReloadWithoutChartDataLeavesTheChart)
{
    CAdvGraphTechChart& dialog = OpenDialog();
    // The calculation counter shows whether a reload did any work: it must stand still when there
    // is no chart data.
    const int computed = dialog.GetGraph().m_nCalculations;
    EXPECT_EQ(CAdvGraphTechChart::ChartDataCount(&m_portfolioInvestment), 0);
    EXPECT_EQ(CAdvGraphTechChart::ChartDataCount(nullptr), 0);
    dialog.Reload();
    EXPECT_EQ(dialog.GetGraph().m_nCalculations, computed);
}

TEST_F(TechChartDialog, FSixBringsTheMainWindowUp)
{
    CAdvGraphTechChart& dialog = OpenDialog();
    // The key message is built by hand and passed straight to PreTranslateMessage, so the result
    // depends on neither focus nor the queue.
    MSG key{dialog.m_hWnd, WM_KEYDOWN, VK_F6, 0, 0, {}};
    EXPECT_TRUE(dialog.PreTranslateMessage(&key));
    PumpUntilIdle();
    EXPECT_EQ(m_host.Of(UM_BRINGMAINTOTOP).size(), 1u);
    MSG other{dialog.m_hWnd, WM_KEYDOWN, VK_F5, 0, 0, {}};
    dialog.PreTranslateMessage(&other);
    PumpUntilIdle();
    // The host's record accumulates, so a count still at one shows that F5 added nothing.
    EXPECT_EQ(m_host.Of(UM_BRINGMAINTOTOP).size(), 1u);
}

TEST_F(TechChartDialog, TheDialogHostsTheLoadedChartAndPreparesItsMenu)
{
    CAdvGraphTechChart& dialog = OpenDialog();
    CString caption;
    dialog.GetWindowText(caption);
    EXPECT_GE(caption.Find("Test Corp"), 0);
    EXPECT_EQ(dialog.GetGraph().m_nVisible, 21);
    CAdvGraphTechChartWnd::SetHideCursorFlag(TRUE);
    // Hiding is armed beforehand so that the check after the menu can see it being cleared.
    CAdvGraphTechChartWnd::SetCursorHideArmed(TRUE);
    rttest::WithTrackedMenu(dialog, [](HMENU menu) {
        EXPECT_TRUE(rttest::MenuHoldsCommand(menu, ID_TC_CUSTOMIZE));
        EXPECT_FALSE(rttest::MenuHoldsCommand(menu, ID_RT_LEVELIIGRAPH));
        EXPECT_FALSE(rttest::MenuHoldsCommand(menu, ID_TC_DATATOFILE));
        HMENU owner = nullptr;
        int position = 0;
        // The search returns the submenu that holds the command and its position there, which is
        // why the state is queried by position. A failed assertion leaves only this lambda, not
        // the test.
        ASSERT_TRUE(FindMenuCommand(menu, ID_BAT_HIDECURSOR, &owner, &position));
        EXPECT_TRUE(::GetMenuState(owner, static_cast<UINT>(position), MF_BYPOSITION) & MF_CHECKED);
        ASSERT_TRUE(FindMenuCommand(menu, ID_TC_RANGE_1MONTH, &owner, &position));
        EXPECT_TRUE(::GetMenuState(owner, static_cast<UINT>(position), MF_BYPOSITION) & MF_CHECKED);
    });
    // The menu shows the cursor again.
    EXPECT_FALSE(CAdvGraphTechChartWnd::GetCursorHideArmed());
    CAdvGraphTechChartWnd::SetHideCursorFlag(FALSE);
    // A menu command reaches the chart; Tile goes to the parent.
    dialog.SendMessage(WM_COMMAND, ID_TC_RANGE_3MONTHS, 0);
    EXPECT_EQ(dialog.GetGraph().m_nVisible, 65);
    dialog.SendMessage(WM_COMMAND, ID_BAT_TILE, 0);
    PumpUntilIdle();
    EXPECT_EQ(m_host.Of(UM_TILEADVGRAPHS).size(), 1u);
}

TEST_F(TechChartDialog, AnInvestmentOpensItsTechChartAndItsCloseNamesIt)
{
    InstallRealTimeWindows();
    TRealTimeWindowArgs args;
    args.Parent = &m_host;
    void* window = m_portfolioInvestment.OpenWindow(kTechChartWindow, args);
    ASSERT_NE(window, nullptr);
    // A void pointer carries no type, so it is first cast to the dialog base and then checked at
    // run time for the chart class.
    auto* chart = dynamic_cast<CAdvGraphTechChart*>(static_cast<CRealTimeDlgBase*>(window));
    ASSERT_NE(chart, nullptr);
    EXPECT_TRUE(chart->IsWindowVisible());
    EXPECT_EQ(chart->GetGraph().m_nVisible, 21);
    EXPECT_TRUE(m_portfolioInvestment.ShowWindows(FALSE, kTechChartWindow));
    EXPECT_FALSE(chart->IsWindowVisible());
    EXPECT_TRUE(m_portfolioInvestment.ShowWindows(TRUE, kTechChartWindow));
    EXPECT_TRUE(chart->IsWindowVisible());
    const int computed = chart->GetGraph().m_nCalculations;
    GetRealTimeWindows()->Refresh(kTechChartWindow, window, 0); // no chart data: nothing
    EXPECT_EQ(chart->GetGraph().m_nCalculations, computed);
    // Read before the close, because the chart need not exist once the queue has been pumped.
    const std::uint64_t identity = chart->GetIdentity();
    chart->SendMessage(WM_COMMAND, IDCANCEL, 0);
    PumpUntilIdle();
    const auto closed = m_host.Of(UM_TECHCHARTCLOSED);
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_EQ(closed[0].wParam, static_cast<WPARAM>(identity));
    // The identity from the close message is what the investment matches against its open window
    // before letting go of it.
    EXPECT_TRUE(m_portfolioInvestment.CloseWindowIf(kTechChartWindow, closed[0].wParam));
    SetRealTimeWindows(nullptr);
}

TEST(TechAnalysisWnd, ThePlotAreaLeavesRoomForTheAxes)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "Host", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr));
    CTechAnalysisWnd chart;
    ASSERT_TRUE(chart.CreateEx(0, CTechAnalysisWnd::kClassName, "", WS_CHILD | WS_VISIBLE, 0, 0, 300, 200,
                               parent.m_hWnd, nullptr));
    chart.Attach(nullptr);
    RECT r{};
    chart.CalcPlotArea(&r, CString(), FALSE);
    EXPECT_EQ(CRect(r), CRect(0, 0, 300, 200));
    chart.CalcPlotArea(&r, "1", TRUE);
    // With axes the 300 by 200 client area loses 45 pixels on the left, 27 at the top and 15 each
    // at the right and bottom.
    EXPECT_EQ(CRect(r), CRect(45, 27, 285, 185));
    const CString wide = "1234567890.123456";
    SIZE size{};
    // The width is measured in the label font, and the former font is then selected back into the
    // shared device context.
    CFont* old = chart.m_MemDC.SelectObject(&chart.GetLabelFont());
    size = chart.m_MemDC.GetTextExtent(wide);
    chart.m_MemDC.SelectObject(old);
    // The text must need more than the 45 pixel minimum, or the next check could not tell a
    // widened margin from the default.
    ASSERT_GT(size.cx + 10, 45);
    chart.CalcPlotArea(&r, wide, TRUE);
    EXPECT_EQ(r.left, size.cx + 10);
    // The stored text stands in for an empty one.
    chart.m_strAxisText = wide;
    chart.CalcPlotArea(&r, CString(), TRUE);
    EXPECT_EQ(r.left, size.cx + 10);
    // Bars under x positions of the plot.
    chart.m_strAxisText.Empty();
    // The plot runs from 45 up to but not including 285. Ten bars share 240 pixels, 24 each, so x
    // = 284 gives 239 / 24, truncated to bar 9.
    EXPECT_EQ(chart.BarIndexAt(44, 10), -1);
    EXPECT_EQ(chart.BarIndexAt(45, 10), 0);
    EXPECT_EQ(chart.BarIndexAt(284, 10), 9);
    EXPECT_EQ(chart.BarIndexAt(285, 10), -1);
    chart.DestroyWindow();
    parent.DestroyWindow();
}
