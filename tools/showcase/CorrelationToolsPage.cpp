/*
 * Runs two analysis tools inside the tools server's page and pictures their results. For the
 * cross-correlation, ShiftedCopy derives a second price file whose lag is known, so the verdict
 * can be checked against it; for the volatility tool, a portfolio with one investment is built and
 * opened through a view request. Each action callback prepares its tool, pumps messages until the
 * page is painted, writes the PNG and then probes its pixels and the tool's own state.
 */
#include "tools/showcase/CorrelationToolsPage.h"
#include "tools/showcase/PageProbes.h"
#include "tools/showcase/ToolsPage.h"

#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "foundation/programs/TViewRequest.h"
#include "interfaces/_DQXSlider.h"
#include "platform/core/WinMessages.h"
#include "platform/gui/WindowPictures.h"
#include "portfolio/Portfolio.h"
#include "portfolio/PortfolioGroup.h"
#include "portfolio/PortfolioInvestment.h"
#include "servers/zevatools/tools/ToolCrossCorrelationAnalysis.h"
#include "servers/zevatools/tools/ToolVolatilityAnalysis.h"

namespace {

// Reports a failed condition and returns it, which lets the callbacks leave early on a missing
// tool and the probes collect several results.
bool Confirm(const char* what, bool holds)
{
    if (!holds) std::fprintf(stderr, "qxshowcase: the correlation tool pages: %s\n", what);
    return holds;
}

bool WritePicture(HWND host, const std::string& path, bool fromScreen)
{
    if (QxWriteWindowPng(host, path.c_str(), fromScreen)) return true;
    std::fprintf(stderr, "qxshowcase: cannot write %s\n", path.c_str());
    return false;
}

// The price file and a copy whose prices follow three entries later, in a folder of their own.
struct ShiftedCopy {
    // The paths stay empty when the folder cannot be made, and the destructor then has nothing to
    // remove.
    std::string folder, original, shifted;
    explicit ShiftedCopy(const std::string& prices)
    {
        // mkdtemp replaces the X's in place with the name it made, so it needs the string's own
        // writable buffer.
        std::string pattern = (std::filesystem::temp_directory_path() / "qxcorr-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return;
        folder = pattern;
        original = folder + "/SP500.csv";
        shifted = folder + "/SP500 LATER.csv";
        std::ifstream in(prices, std::ios::binary);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        // Both streams are local to the constructor, so the files are flushed and closed before a
        // tool opens them.
        std::ofstream a(original, std::ios::binary), b(shifted, std::ios::binary);
        for (size_t i = 0; i < lines.size(); ++i) {
            a << lines[i] << "\n";
            if (i == 0) {
                b << lines[i] << "\n";
            } else if (i > 3) {
                // This line's date with the prices of three lines before.
                const std::string& earlier = lines[i - 3];
                b << lines[i].substr(0, lines[i].find(',')) << earlier.substr(earlier.find(',')) << "\n";
            }
        }
    }
    ~ShiftedCopy()
    {
        // The overload with an error code reports a failed removal without throwing, which a
        // destructor must not do.
        std::error_code ec;
        if (!folder.empty()) std::filesystem::remove_all(folder, ec);
    }
};

bool VerifyCross(const std::string& path, HWND host, CToolCrossCorrelationAnalysis* tool)
{
    const QImage image(QString::fromStdString(path));
    const auto& stats = tool->m_Analysis.m_Result.stats;
    const RECT inner = tool->m_Plot.m_rcPlot;
    const int h = (inner.bottom - inner.top) / CCrossCorrelationAnalysis::kRows;
    int barsRight = 0;
    // Must visit exactly five rows, 1, 10, 19, 28 and 37, because the check below compares with 5;
    // a change of kRows or of the step can alter that number.
    for (int row = 1; row < CCrossCorrelationAnalysis::kRows - 1; row += 9) {
        // Maps a correlation from -1..1 to the colour scale's 0..255, so 0 falls at 127.5. The
        // plot's own ValueColour gives the expected colour, and the picture must match it exactly.
        const COLORREF expected =
            tool->m_Plot.ValueColour((stats.average[static_cast<size_t>(row)] + 1.0) * 0.5 * 255.0);
        const COLORREF seen = At(image, InPage(host, tool->m_Plot.m_hWnd, POINT{5, row * h + h / 2}));
        barsRight += seen == expected;
    }
    int yellow = 0;
    // Looks at every second pixel both ways to save time; a single hit is enough for the check.
    for (int y = inner.top; y < inner.bottom; y += 2)
        for (int x = inner.left; x < inner.right; x += 2)
            yellow += At(image, InPage(host, tool->m_Plot.m_hWnd, POINT{x, y})) == RGB(255, 255, 0);
    CString verdict;
    tool->m_Verdict.GetWindowText(verdict);
    std::printf("probe cross correlation bar rows %d of 5, yellow pixels %d, verdict \"%s\"\n", barsRight,
                yellow, verdict.GetString());
    bool ok = Confirm("the per-span bar does not show the rows' colours", barsRight == 5);
    ok &= Confirm("no yellow curve", yellow > 0);
    // The +3 comes from the three-line shift in ShiftedCopy, and the two must change together.
    ok &= Confirm("the verdict does not name the lead", verdict.Find("by +3 Day(s)") >= 0);
    return ok;
}

// Counts pure blue pixels over the plot, taking each row but only every third column. The list
// check shows that the hover set up by the caller reached the tool.
bool VerifyVolatility(const std::string& path, HWND host, CToolVolatilityAnalysis* tool)
{
    const QImage image(QString::fromStdString(path));
    CRect client;
    tool->m_Plot.GetClientRect(&client);
    int blue = 0;
    for (int y = client.top; y < client.bottom; ++y)
        for (int x = client.left; x < client.right; x += 3)
            blue += At(image, InPage(host, tool->m_Plot.m_hWnd, POINT{x, y})) == RGB(0, 0, 255);
    std::printf("probe volatility blue overlay pixels %d, hovered value \"%s\", volatility \"%s\"\n", blue,
                tool->GetValueText(3).GetString(), tool->GetValueText(11).GetString());
    bool ok = Confirm("no blue overlay line", blue > 0);
    ok &= Confirm("the hovered list is empty", !tool->GetValueText(0).IsEmpty());
    return ok;
}

} // namespace

bool WriteCorrelationToolPages(const std::string& crossPath, const std::string& volatilityPath,
                               const std::string& prices, bool fromScreen, bool verify)
{
    // Outlives both page runs, so the folder is still there while the cross-correlation tool reads
    // from it.
    const ShiftedCopy copy(prices);
    const bool cross = WithToolsServerPage(
        "Cross Correlation", 11, [](CPortfolio&) {},
        [&](HWND host, CTreeCtrlExt&, CToolsBase* base) {
            auto* tool = dynamic_cast<CToolCrossCorrelationAnalysis*>(base);
            if (!Confirm("no cross-correlation tool", tool != nullptr)) return false;
            tool->SetLocation(1, copy.original.c_str());
            tool->SetLocation(2, copy.shifted.c_str());
            // The slider is placed before AnalyzeFilePair, so the analysis finds it in position.
            tool->m_Slider.SetProperty(DISPID_QXSLIDER_Pos, VT_I4, 3);
            if (!Confirm("the pair does not analyse", tool->AnalyzeFilePair() == TRUE)) return false;
            PumpUntilIdle();
            return WritePicture(host, crossPath, fromScreen) &&
                   (!verify || VerifyCross(crossPath, host, tool));
        });
    const bool volatility = WithToolsServerPage(
        "Volatility Analysis", 12,
        [&](CPortfolio& portfolio) {
            // The group and the investment are handed on with AddInvestment and AddGroup and are
            // not deleted here.
            auto* group = new CPortfolioGroup();
            group->Name = "Indexes";
            auto* investment = new CZEVAPortfolioInvestment();
            investment->SetSymbol("SPX");
            investment->Name = "S&P 500";
            investment->SetDataLocation(prices.c_str());
            group->AddInvestment(investment);
            portfolio.AddGroup(group);
        },
        [&](HWND host, CTreeCtrlExt&, CToolsBase* base) {
            auto* tool = dynamic_cast<CToolVolatilityAnalysis*>(base);
            if (!Confirm("no volatility tool", tool != nullptr)) return false;
            TViewRequest request;
            // Has to equal the symbol given to the investment above, since the request names it by
            // text.
            request.Text = "SPX";
            tool->OnViewRequest(&request);
            PumpUntilIdle();
            // Sets the hovered cell by hand instead of moving the mouse. Values are stored row by
            // row, so the cell is at 8 * columns + 100: with 200 columns, index 1700. The count is
            // compared first, so a smaller plot is not read past its end.
            tool->m_Plot.m_Hover.nColumn = 100;
            tool->m_Plot.m_Hover.nRow = 8;
            if (tool->m_Plot.m_pValues && tool->m_Plot.m_nCount > 8 * tool->m_Plot.m_nColumns + 100)
                tool->m_Plot.m_Hover.dValue = tool->m_Plot.m_pValues[8 * tool->m_Plot.m_nColumns + 100];
            // Tells the tool that the mouse moved over the plot, named by its control id.
            // SendMessage returns after the tool has handled it, so the list is filled before the
            // picture.
            tool->SendMessage(UM_CONTROLMOUSEMOVE, static_cast<WPARAM>(tool->m_Plot.GetDlgCtrlID()), 0);
            PumpUntilIdle();
            return WritePicture(host, volatilityPath, fromScreen) &&
                   (!verify || VerifyVolatility(volatilityPath, host, tool));
        });
    // Both runs have finished by now, so a failed first page does not suppress the second picture.
    return cross && volatility;
}
