/*
 * Pictures three analysis tools, each on its own tools server page, over one index investment
 * built from a price file. For each page a shared callback fills the portfolio, and a second one
 * checks the tool's type, requests the index, moves the pointer where a read-out is wanted, writes
 * the picture and optionally verifies it. The verifiers read the saved picture but take positions
 * and colours from the live tool, so they must run inside the callback while the windows still
 * exist. A failure on one page does not keep the others from being made.
 */
#include "tools/showcase/AnalysisToolsPage.h"
#include "tools/showcase/PageProbes.h"
#include "tools/showcase/ToolsPage.h"

#include <QImage>

#include <cstdio>

#include "foundation/programs/TViewRequest.h"
#include "interfaces/_DQXSlider.h"
#include "platform/gui/WindowPictures.h"
#include "portfolio/Portfolio.h"
#include "portfolio/PortfolioGroup.h"
#include "portfolio/PortfolioInvestment.h"
#include "servers/zevatools/tools/AutoCorrelationMath.h"
#include "servers/zevatools/tools/ToolAutoCorrelation.h"
#include "servers/zevatools/tools/ToolCycleAnalysis.h"
#include "servers/zevatools/tools/ToolPriceDif.h"

namespace {

// Names the investment in the portfolio and is the text of the view request as well; the two must
// match for the tool to find its data.
constexpr const char* kSymbol = "SPX";
constexpr COLORREF kBlue = RGB(0, 0, 255);

// Returns its argument, so it serves both as a guard before an early return and as a term of an &=
// chain.
bool Confirm(const char* what, bool holds)
{
    if (!holds) std::fprintf(stderr, "qxshowcase: the analysis tool pages: %s\n", what);
    return holds;
}

void FillWithIndex(CPortfolio& portfolio, const std::string& prices)
{
    // The group and the investment are created with new and handed on; nothing here deletes them.
    // The investment gets its data location before it joins the group.
    auto* group = new CPortfolioGroup();
    group->Name = "Indexes";
    auto* investment = new CZEVAPortfolioInvestment();
    investment->SetSymbol(kSymbol);
    investment->Name = "S&P 500";
    investment->SetDataLocation(prices.c_str());
    group->AddInvestment(investment);
    portfolio.AddGroup(group);
}

void ShowIndex(CToolsBase* tool)
{
    // The request lives on the stack for the length of the call. Pumping afterwards lets pending
    // messages and paints finish before anything is read or pictured.
    TViewRequest request;
    request.Text = kSymbol;
    tool->OnViewRequest(&request);
    PumpUntilIdle();
}

bool WritePicture(HWND host, const std::string& path, bool fromScreen)
{
    if (QxWriteWindowPng(host, path.c_str(), fromScreen)) return true;
    std::fprintf(stderr, "qxshowcase: cannot write %s\n", path.c_str());
    return false;
}

// The number of pixels of the colour in a row of a window's client area, as the picture shows it.
int CountInRow(const QImage& image, HWND host, HWND window, int y, COLORREF color)
{
    // The row y is in the window's client coordinates; InPage carries each point over to the
    // host's picture. The right edge is exclusive, as usual for a RECT.
    RECT client{};
    ::GetClientRect(window, &client);
    int count = 0;
    for (int x = client.left; x < client.right; ++x)
        if (At(image, InPage(host, window, POINT{x, y})) == color) ++count;
    return count;
}

bool VerifyAutoCorrelation(const std::string& path, HWND host, CToolAutoCorrelation* tool)
{
    const QImage image(QString::fromStdString(path));
    CAutoCorrelationWnd& graph = tool->m_Graph;
    CRect inner;
    graph.GetClientRect(&inner);
    inner.DeflateRect(graph.m_nMargin, graph.m_nMargin);
    // The lower end of the vertical scale is the smallest coefficient. Starting from 1 works
    // because no correlation exceeds it.
    double minimum = 1;
    for (int k = 0; k < graph.m_nLags; ++k)
        minimum = std::min(minimum, graph.m_pCoefs[k]);
    // Uses the graph's own mapping, so the probe follows the scale: with a minimum of -0.5, zero
    // lies two thirds of the way down if the mapping is linear.
    const int y0 = CorrelationToY(0.0, minimum, inner.top, inner.bottom);
    // Three pixels left of the inner area the curve does not run, so the zero line cannot be
    // hidden by it there.
    const COLORREF zero = At(image, InPage(host, graph.m_hWnd, POINT{inner.left - 3, y0}));
    const COLORREF start = At(image, InPage(host, graph.m_hWnd, POINT{inner.left, inner.top}));
    CString details;
    tool->m_Details.GetWindowText(details);
    std::printf("probe auto-correlation zero line %06X curve start %06X lags %d details \"%s\"\n",
                static_cast<unsigned>(zero), static_cast<unsigned>(start), graph.m_nLags,
                details.GetString());
    bool ok = Confirm("the zero line is not red", zero == CAutoCorrelationWnd::kZeroLineColor);
    // Combined with &= rather than &&, so that a missing zero line does not hide the message about
    // the curve.
    ok &= Confirm("the curve does not start green at the top", start == CAutoCorrelationWnd::kCurveColor);
    return ok;
}

bool VerifyCycleAnalysis(const std::string& path, HWND host, CToolCycleAnalysis* tool)
{
    const QImage image(QString::fromStdString(path));
    CRect client;
    tool->m_Graph.GetClientRect(&client);
    // A single row near the foot of the graph is enough: a bar standing on the base crosses it,
    // and one blue pixel satisfies the check.
    const int bars = CountInRow(image, host, tool->m_Graph.m_hWnd, client.bottom - 22, kBlue);
    // Inside the legend box, right of its texts and left of its raised edge.
    const COLORREF legend = At(image, InPage(host, tool->m_Graph.m_hWnd,
                                             POINT{client.right - 40, (client.bottom - client.top) / 2}));
    std::printf("probe cycle analysis bar pixels %d legend %06X shown %d\n", bars,
                static_cast<unsigned>(legend), tool->m_nShownBins);
    bool ok = Confirm("no blue spectrum bar", bars > 0);
    ok &= Confirm("the legend box is not filled", legend == kToolPromptColor);
    return ok;
}

bool VerifyPriceDif(const std::string& path, HWND host, CToolPriceDif* tool)
{
    const QImage image(QString::fromStdString(path));
    CRect client;
    tool->m_Histogram.GetClientRect(&client);
    // Looks at every fourth row, so the printed count is a sample and not the area of the bars.
    // The bar colour comes from the histogram itself.
    int bars = 0;
    for (int y = client.top; y < client.bottom; y += 4)
        bars += CountInRow(image, host, tool->m_Histogram.m_hWnd, y, tool->m_Histogram.m_crBar);
    std::printf("probe price difference bar pixels %d values %d\n", bars, tool->m_Histogram.m_nCount);
    return Confirm("no histogram bar", bars > 0);
}

} // namespace

bool WriteAnalysisToolPages(const std::string& autoPath, const std::string& cyclePath,
                            const std::string& priceDifPath, const std::string& prices, bool fromScreen,
                            bool verify)
{
    // Captures by reference, which is fine because the three calls below use it before this
    // function returns.
    auto fill = [&](CPortfolio& portfolio) { FillWithIndex(portfolio, prices); };
    const bool autoCorrelation =
        WithToolsServerPage("Auto Correlation", 10, fill, [&](HWND host, CTreeCtrlExt&, CToolsBase* base) {
            // The cast gives null when the page holds another kind of tool; the callback then
            // stops before touching its members.
            auto* tool = dynamic_cast<CToolAutoCorrelation*>(base);
            if (!Confirm("no auto-correlation tool", tool != nullptr)) return false;
            ShowIndex(tool);
            // Every lag the history allows: the far lags correlate negatively, so the zero line shows.
            tool->m_Slider.SetProperty(DISPID_QXSLIDER_Pos, VT_I4, static_cast<LONG>(tool->m_nMaxLag));
            // The handler is called directly with the value just given to the slider, so the curve
            // follows without relying on the slider to report a change made by code. The largest
            // lag is read after the index is shown.
            tool->OnLagPosition(tool->m_nMaxLag);
            // The details line of the lag a quarter along the curve.
            CRect graph;
            tool->m_Graph.GetClientRect(&graph);
            // A mouse move packs x in the low word and y in the high word: a graph 400 wide and
            // 200 high gets (100, 100). SendMessage returns once the window has handled it.
            tool->m_Graph.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(graph.Width() / 4, graph.Height() / 2));
            PumpUntilIdle();
            // Verification runs after a successful write, since it reads that picture back from
            // disk; without verify the write alone decides.
            return WritePicture(host, autoPath, fromScreen) &&
                   (!verify || VerifyAutoCorrelation(autoPath, host, tool));
        });
    const bool cycle =
        WithToolsServerPage("Cycle Analysis", 13, fill, [&](HWND host, CTreeCtrlExt&, CToolsBase* base) {
            auto* tool = dynamic_cast<CToolCycleAnalysis*>(base);
            if (!Confirm("no cycle analysis tool", tool != nullptr)) return false;
            ShowIndex(tool);
            return WritePicture(host, cyclePath, fromScreen) &&
                   (!verify || VerifyCycleAnalysis(cyclePath, host, tool));
        });
    const bool priceDif =
        WithToolsServerPage("Price Difference", 9, fill, [&](HWND host, CTreeCtrlExt&, CToolsBase* base) {
            auto* tool = dynamic_cast<CToolPriceDif*>(base);
            if (!Confirm("no price difference tool", tool != nullptr)) return false;
            ShowIndex(tool);
            // The pointer is put in the middle of the histogram, so that its response to the mouse
            // is part of the picture.
            CRect histogram;
            tool->m_Histogram.GetClientRect(&histogram);
            tool->m_Histogram.SendMessage(WM_MOUSEMOVE, 0,
                                          MAKELPARAM(histogram.Width() / 2, histogram.Height() / 2));
            PumpUntilIdle();
            return WritePicture(host, priceDifPath, fromScreen) &&
                   (!verify || VerifyPriceDif(priceDifPath, host, tool));
        });
    // The three results are stored first and combined here; chaining the calls with && would skip
    // the pages after a failed one.
    return autoCorrelation && cycle && priceDif;
}
