/*
 * Opens three tools of the tools server in turn, each on a portfolio holding one index with two
 * purchases, and writes a picture of each. A page's callback casts the server's tool to its class,
 * chooses the index, lets pending messages finish and only then takes the picture. With verify,
 * the saved PNG is loaded again and its pixels are compared with what the controls should have
 * painted. The online checks and the modal hook stay in place for all three pages and are cleared
 * after the last one.
 */
#include "tools/showcase/TradingToolsPage.h"
#include "tools/showcase/PageProbes.h"
#include "tools/showcase/ToolsPage.h"

#include <QImage>

#include <cstdio>

#include "foundation/programs/TViewRequest.h"
#include "platform/core/Messages.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/WindowPictures.h"
#include "portfolio/Portfolio.h"
#include "portfolio/PortfolioGroup.h"
#include "portfolio/PortfolioInvestment.h"
#include "servers/zevatools/ZEVAToolsResource.h"
#include "servers/zevatools/tools/ToolCalcExits.h"
#include "servers/zevatools/tools/ToolMaxDrawDown.h"
#include "servers/zevatools/tools/ToolProfitCalculator.h"
#include "uilib/QXMessageBox.h"

namespace {

constexpr const char* kTradedSymbol = "SPX";
// Upper limit for the profit calculator's background work: 60000 ms is one minute, after which the
// page fails instead of hanging.
constexpr DWORD kWorkerWaitMs = 60000;

// Hands the condition back so that callers can gather results with &=. The text names the failure,
// not the expectation, because it is printed only when the condition is false.
bool Check(const char* what, bool holds)
{
    if (!holds) std::fprintf(stderr, "qxshowcase: the trading tool pages: %s\n", what);
    return holds;
}

// The index with two open long trades.
void FillWithTradedIndex(CPortfolio& portfolio, const std::string& prices)
{
    // Nothing here deletes the group or the investment: they are handed on through AddInvestment
    // and AddGroup.
    auto* group = new CPortfolioGroup();
    group->Name = "Indexes";
    auto* investment = new CZEVAPortfolioInvestment();
    investment->SetSymbol(kTradedSymbol);
    investment->Name = "S&P 500";
    investment->SetDataLocation(prices.c_str());
    // Together 30 shares for 20 x 2744.45 + 10 x 2940.25 = 84291.50, about 2809.72 a share before
    // the two commissions of 9.99.
    const struct {
        int year, month, day;
        float shares, price;
    } buys[] = {{2019, 6, 3, 20, 2744.45f}, {2019, 10, 1, 10, 2940.25f}};
    for (const auto& b : buys) {
        TTransaction t;
        t.Action = kActionBuyLong;
        t.Shares = b.shares;
        t.Price = b.price;
        t.Commission = 9.99f;
        t.Date = CTime(b.year, b.month, b.day, 0, 0, 0);
        investment->Transactions.AddTransaction(t);
    }
    group->AddInvestment(investment);
    portfolio.AddGroup(group);
}

// Selecting by code sends the box's parent no selection-change notification, so callers must tell
// the tool themselves, through SelectInvestment or OnSymbolChange. The -1 starts the search at the
// first entry.
void ShowTradedIndex(CComboBox& box)
{
    box.SelectString(-1, kTradedSymbol);
}

bool WritePicture(HWND host, const std::string& path, bool fromScreen)
{
    if (QxWriteWindowPng(host, path.c_str(), fromScreen)) return true;
    std::fprintf(stderr, "qxshowcase: cannot write %s\n", path.c_str());
    return false;
}

// Takes a point in the client coordinates of a control and reads the saved picture there. The file
// is loaded anew on each call, so the picture must have been written before.
COLORREF Probe(const std::string& path, HWND host, HWND window, POINT point)
{
    const QImage image(QString::fromStdString(path));
    return At(image, InPage(host, window, point));
}

// How many pixels of the colour lie in the rectangle of a window.
int CountIn(const std::string& path, HWND host, HWND window, const CRect& rect, COLORREF color)
{
    const QImage image(QString::fromStdString(path));
    int count = 0;
    // Right and bottom are exclusive: a cell 40 wide and 16 high gives 640 probes. Only exact
    // matches count.
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x)
            if (At(image, InPage(host, window, POINT{x, y})) == color) ++count;
    return count;
}

// The bars blend from their low colour RGB(200, 255, 110) at the start edge.
bool NearLowColor(COLORREF c)
{
    // Twelve steps either way leave room for the blend having moved on a little at the probed
    // pixel: red may be 188 to 212, blue 98 to 122, and green 243 up to its ceiling of 255.
    const auto near = [](int value, int target) { return value >= target - 12 && value <= target + 12; };
    return near(GetRValue(c), 200) && near(GetGValue(c), 255) && near(GetBValue(c), 110);
}

bool VerifyExits(const std::string& path, HWND host, CToolCalcExits* tool)
{
    CRect bar;
    tool->m_DangerBar.GetClientRect(&bar);
    // Two probes at mid-height, just inside either end: in a bar 100 wide they fall at x = 2 and x
    // = 97. The first should show the fill's start, the second the background beyond it.
    const COLORREF filled =
        Probe(path, host, tool->m_DangerBar.m_hWnd, POINT{bar.left + 2, bar.Height() / 2});
    const COLORREF empty =
        Probe(path, host, tool->m_DangerBar.m_hWnd, POINT{bar.right - 3, bar.Height() / 2});
    std::printf("probe stops and exits danger %d filled %06X beyond %06X valid %d\n",
                tool->m_DangerBar.GetPos(), static_cast<unsigned>(filled), static_cast<unsigned>(empty),
                tool->m_bResultsValid);
    bool ok = Check("no valid results", tool->m_bResultsValid == 1);
    // With &= instead of && the later checks still run after a failure, so one run reports
    // everything that is wrong.
    ok &= Check("the danger bar does not start in its low colour", NearLowColor(filled));
    ok &= Check("the danger bar is filled to its end", empty != filled);
    return ok;
}

bool VerifyDrawDown(const std::string& path, HWND host, CToolMaxDrawDown* tool)
{
    CRect bar;
    tool->m_RiskBar.GetClientRect(&bar);
    // The bar stands upright and fills from the bottom.
    const COLORREF start = Probe(path, host, tool->m_RiskBar.m_hWnd, POINT{bar.Width() / 2, bar.bottom - 3});
    std::printf("probe max drawdown risk %d start %06X rows %d\n", tool->m_RiskBar.GetPos(),
                static_cast<unsigned>(start), tool->m_List.GetItemCount());
    bool ok = Check("not the four rows", tool->m_List.GetItemCount() == kDrawDownRows);
    // The position is checked apart from the colour, which tells an empty bar from one painted
    // wrongly.
    ok &= Check("the risk bar is empty", tool->m_RiskBar.GetPos() > 0);
    ok &= Check("the risk bar does not start in its low colour", NearLowColor(start));
    return ok;
}

bool VerifyProfit(const std::string& path, HWND host, CToolProfitCalculator* tool)
{
    bool ok = Check("no results", tool->m_bResultsValid == 1);
    const struct {
        int key;
        COLORREF color;
        const char* what;
    } cells[] = {{8, RGB(0, 127, 0), "the exit point is not dark green"},
                 {9, RGB(127, 0, 0), "the stop loss is not dark red"}};
    for (const auto& c : cells) {
        // Keys are not row numbers: the tool's table says in which row a key landed, and a
        // negative entry means it has none.
        const int row = tool->m_RowOfKey[c.key];
        CRect cell;
        // The row is tested first, so a negative one never reaches the list. A missing row fails
        // this cell only, and the loop goes on to the other.
        if (row < 0 || !tool->m_Results.GetSubItemRect(row, 1, LVIR_BOUNDS, cell)) {
            ok &= Check(c.what, false);
            continue;
        }
        const int pixels = CountIn(path, host, tool->m_Results.m_hWnd, cell, c.color);
        std::printf("probe profit calculator row %d \"%s\" pixels %d\n", row,
                    tool->m_Results.GetItemText(row, 1).GetString(), pixels);
        // One pixel of the exact colour is enough, since smoothed letter edges may be mixed with
        // the background.
        ok &= Check(c.what, pixels > 0);
    }
    return ok;
}

} // namespace

bool WriteTradingToolPages(const std::string& exitsPath, const std::string& drawDownPath,
                           const std::string& profitPath, const std::string& prices, bool fromScreen,
                           bool verify)
{
    auto fill = [&](CPortfolio& portfolio) { FillWithTradedIndex(portfolio, prices); };
    // No quote server here: the tools answer offline, and their message boxes close at once.
    CToolsBase::SetOnlineChecks([] { return FALSE; }, [](CString&) { return 0; });
    // FromHandlePermanent finds only windows that already have a C++ object, and the cast then
    // lets through message boxes alone. Other modal windows are left running.
    QxSetModalHook([](HWND w) {
        if (auto* box = dynamic_cast<CQXMessageBox*>(CWnd::FromHandlePermanent(w))) box->EndWithResult(IDOK);
    });
    const bool exits =
        WithToolsServerPage("Stops & Exits", 8, fill, [&](HWND host, CTreeCtrlExt&, CToolsBase* base) {
            auto* tool = dynamic_cast<CToolCalcExits*>(base);
            if (!Check("no stops and exits tool", tool != nullptr)) return false;
            ShowTradedIndex(tool->m_SymbolBox);
            tool->SelectInvestment();
            PumpUntilIdle();
            // The order matters: verification reads the file just written, so it is skipped when
            // writing failed.
            return WritePicture(host, exitsPath, fromScreen) &&
                   (!verify || VerifyExits(exitsPath, host, tool));
        });
    const bool drawDown =
        WithToolsServerPage("Max DrawDown", 7, fill, [&](HWND host, CTreeCtrlExt&, CToolsBase* base) {
            auto* tool = dynamic_cast<CToolMaxDrawDown*>(base);
            if (!Check("no max drawdown tool", tool != nullptr)) return false;
            // This tool gets the symbol through a view request instead of its combo box. The
            // request lives on the stack and lasts only for this callback.
            TViewRequest request;
            request.Text = kTradedSymbol;
            tool->OnViewRequest(&request);
            PumpUntilIdle();
            return WritePicture(host, drawDownPath, fromScreen) &&
                   (!verify || VerifyDrawDown(drawDownPath, host, tool));
        });
    const bool profit = WithToolsServerPage(
        "Profit/Loss Calculator", 6, fill, [&](HWND host, CTreeCtrlExt&, CToolsBase* base) {
            auto* tool = dynamic_cast<CToolProfitCalculator*>(base);
            if (!Check("no profit calculator", tool != nullptr)) return false;
            ShowTradedIndex(tool->m_SymbolBox);
            tool->OnSymbolChange();
            tool->OnUpdate();
            // OnUpdate leaves work running, so the picture has to wait until the tool is no longer
            // busy. Taken earlier, it could lack the results that VerifyProfit looks for.
            if (!Check("the calculation did not end",
                       WaitServingSentMessages([tool] { return !tool->IsBusy(); }, 5, kWorkerWaitMs)))
                return false;
            PumpUntilIdle();
            return WritePicture(host, profitPath, fromScreen) &&
                   (!verify || VerifyProfit(profitPath, host, tool));
        });
    // The returns above leave only their own callbacks, so a failed page still gets here. A hook
    // left set would go on closing message boxes opened later.
    QxSetModalHook({});
    CToolsBase::SetOnlineChecks({}, {});
    return exits && drawDown && profit;
}
