/*
 * Pictures the technical chart tool twice inside the tools server's page harness and, when asked,
 * tests the pixels and the controls. Both public functions store the tool's settings first, then
 * pass WithToolsServerPage a callback that fills the portfolio and one that works with the live
 * tool. The first makes its own price files in a temporary folder and joins two tracked submenus
 * to the page's picture. The second reads a price file named by the caller and adds a trade, a
 * cross-hair and a values list before the picture is taken. The callback's bool comes back through
 * the harness as the result.
 */
#include "tools/showcase/TechChartToolPage.h"
#include "tools/showcase/PageProbes.h"
#include "tools/showcase/ToolsPage.h"

#include <QImage>

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "graphs/GraphsResource.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Menus.h"
#include "portfolio/Portfolio.h"
#include "portfolio/PortfolioGroup.h"
#include "portfolio/PortfolioInvestment.h"
#include "servers/zevatools/techchart/TechChartLayout.h"
#include "servers/zevatools/techchart/ToolTechChart.h"
#include "uilib/MenuExt.h"

namespace {

// The text describes the failure and is printed just when the condition is false. The condition is
// handed back, so a caller can return on it at once or gather it with &=.
bool Confirm(const char* what, bool holds)
{
    if (!holds) std::fprintf(stderr, "qxshowcase: the chart tool page: %s\n", what);
    return holds;
}

// Daily bars from 2 January 2024, or 5-minute bars of 15 January 2024 from 9:30.
void WritePrices(const std::filesystem::path& file, int count, bool intraday)
{
    std::ofstream out(file, std::ios::binary);
    out << (intraday ? "Date,Time,Open,High,Low,Close,Volume\n" : "Date,Open,High,Low,Close,Volume\n");
    const CTime first(2024, 1, 2, 0, 0, 0);
    for (int i = 0; i < count; ++i) {
        // A sine wave of about 30 bars (2 pi / 0.21) on a base that rises 0.02 a bar, starting at
        // 50. The offsets below keep low < open < close < high in each row, so the bars are well
        // formed and close above their open.
        const double close = 50 + 5 * std::sin(i * 0.21) + i * 0.02;
        char line[160];
        if (intraday) {
            // A day holds 78 bars: index 77 is 15:55, and index 78 wraps to 9:30 while i / 78
            // moves the date on by one. 400 bars thus give five full days and ten bars of a sixth.
            const int minutes = 9 * 60 + 30 + 5 * (i % 78);
            const int h = minutes / 60;
            const CTime day(CTime(2024, 1, 15, 0, 0, 0).GetTime() + static_cast<__time64_t>(i / 78) * 86400);
            // The time is written on a 12-hour clock. Bar 43 is minute 785, hour 13, and becomes
            // "1:05 PM"; hour 12 stays 12 and takes PM.
            std::snprintf(line, sizeof line, "%s,%d:%02d %s,%.4f,%.4f,%.4f,%.4f,1000\n",
                          day.Format("%Y-%m-%d").GetString(), h > 12 ? h - 12 : h, minutes % 60,
                          h >= 12 ? "PM" : "AM", close - 0.3, close + 0.6, close - 0.7, close);
        } else {
            const CTime day(first.GetTime() + static_cast<__time64_t>(i) * 86400);
            std::snprintf(line, sizeof line, "%s,%.4f,%.4f,%.4f,%.4f,1000\n",
                          day.Format("%Y-%m-%d").GetString(), close - 0.3, close + 0.6, close - 0.7, close);
        }
        out << line;
    }
}

// Tracks a submenu of the prepared menu over the chart and answers its picture and the rows of
// the commands asked for.
QImage PictureSubmenu(CToolTechChart* tool, HMENU submenu, const std::string& path, bool fromScreen,
                      std::vector<std::pair<UINT, RECT>>& rows)
{
    QImage picture;
    // TrackPopupMenu does not return while the menu is open, so the picture must be taken from
    // inside this hook. The null test keeps a later call from replacing a picture already taken.
    // Escape is posted on each call, which closes the menu and lets TrackPopupMenu return.
    QxSetModalHook([&](HWND popup) {
        if (picture.isNull()) {
            PumpUntilIdle();
            picture = WindowPicture(popup, path, fromScreen);
            // Fills in the caller's rectangles: each command id is turned into its position in the
            // submenu, and the position into that row's place in the popup.
            for (auto& row : rows)
                row.second = PopupRow(popup, submenu, static_cast<UINT>(PositionOf(submenu, row.first)));
        }
        ::PostMessage(popup, WM_KEYDOWN, VK_ESCAPE, 0);
    });
    RECT chart{};
    // The menu opens at a screen position just inside the chart's top left corner. TPM_RETURNCMD
    // makes a choice a return value instead of a WM_COMMAND, and that value is dropped here.
    tool->m_Chart.GetWindowRect(&chart);
    ::TrackPopupMenu(submenu, TPM_RETURNCMD, chart.left + 20, chart.top + 10, 0, tool->m_Chart.GetSafeHwnd(),
                     nullptr);
    // The hook refers to this function's locals, so it has to be cleared before they go out of
    // scope; a later modal loop would otherwise call it with dead references.
    QxSetModalHook({});
    return picture;
}

} // namespace

bool WriteTechChartToolPage(const std::string& path, bool fromScreen, bool verify)
{
    // mkdtemp replaces the six X's in place, so the string must be writable and holds the real
    // folder name afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "zeva-techtool-XXXXXX").string();
    if (!Confirm("no folder for the data files", mkdtemp(pattern.data()) != nullptr)) return false;
    const std::filesystem::path folder = pattern;
    // These names pair with the file column of the table in `fill`, which adds ".csv"; change both
    // together.
    WritePrices(folder / "IBM.csv", 300, false);
    WritePrices(folder / "ES~5.csv", 400, true);
    WritePrices(folder / "24HES.csv", 300, false);
    // Type 2 is the candle mode that the check for a greyed "High" relies on.
    CToolsBase::WriteToolSetting(kTechChartSection, "GraphType", 2);

    const auto fill = [&](CPortfolio& portfolio) {
        auto* group = new CPortfolioGroup();
        group->Name = "Charts";
        portfolio.AddGroup(group);
        // The order of the rows matters: item 0, with the prediction file, is the one whose image
        // is probed, and item 1, the 5-minute file, is the one selected for the chart.
        const struct {
            const char* symbol;
            const char* file;
            int minutes, kind;
            const char* prediction;
        } investments[] = {
            {"IBM", "IBM", 0, 0, "IBM.zpf"}, {"ES", "ES~5", 5, 0, ""}, {"@ES", "24HES", 0, 1, ""}};
        for (const auto& i : investments) {
            auto* investment = new CZEVAPortfolioInvestment();
            investment->SetSymbol(i.symbol);
            investment->SetDataLocation((folder / (std::string(i.file) + ".csv")).c_str());
            investment->DataFileName = i.file;
            investment->BarMinutes = i.minutes;
            investment->Kind = i.kind;
            investment->PredictionFile = i.prediction;
            group->AddInvestment(investment);
        }
    };
    const bool ok = WithToolsServerPage(
        "Advanced Charting", CToolTechChart::kTechChartKind, fill,
        [&](HWND host, CTreeCtrlExt&, CToolsBase* base) {
            // The cast gives null both for a missing tool and for one of another class, so one
            // test covers the two.
            auto* tool = dynamic_cast<CToolTechChart*>(base);
            if (!Confirm("no chart tool", tool != nullptr)) return false;
            // Selects the intraday investment. The messages this causes are pumped before the load
            // is tested.
            tool->m_StockList.SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
            PumpUntilIdle();
            // m_pTimes tells an intraday load from a daily one. A failure is remembered but does
            // not return, so the picture is still written for inspection.
            bool good = Confirm("the intraday file did not load", tool->IsDataLoaded() && tool->m_pTimes);
            const QImage page = WindowPicture(host, path, fromScreen);

            stMenuExtStyle style;
            CMenuExt menu(&style, TRUE);
            if (!Confirm("no chart menu", menu.LoadMenu(IDR_TECHCHART_MENU))) return false;
            tool->PrepareChartMenu(&menu);
            const HMENU popup = ::GetSubMenu(menu.GetSafeHmenu(), 0);
            // The rectangles start empty and PictureSubmenu fills them. The checks below use the
            // order: 0 is "Close", 1 is "High".
            std::vector<std::pair<UINT, RECT>> rawRows = {{ID_TC_CLOSE, {}}, {ID_TC_HIGH, {}}};
            std::vector<std::pair<UINT, RECT>> rangeRows = {{ID_TC_RANGE_1MONTH, {}}};
            const QImage raw = PictureSubmenu(tool, ::GetSubMenu(popup, 0), path, fromScreen, rawRows);
            // The "Range" submenu is found by a command it contains, not by a fixed position, and
            // the loop stops at the first match.
            int rangePosition = -1;
            for (int i = 0; i < ::GetMenuItemCount(popup) && rangePosition < 0; ++i)
                if (const HMENU sub = ::GetSubMenu(popup, i))
                    if (PositionOf(sub, ID_TC_RANGE_1MONTH) >= 0) rangePosition = i;
            const QImage range =
                PictureSubmenu(tool, ::GetSubMenu(popup, rangePosition), path, fromScreen, rangeRows);
            QImage menus;
            const std::string menusPath = path + ".menus.png";
            // The joining helper writes to a file, so the two menus go through a temporary picture
            // that is read back. QImage loads it in the constructor, which is why it can be
            // removed straight away.
            if (SavePicturesSideBySide(raw, range, 8, menusPath))
                menus = QImage(QString::fromStdString(menusPath));
            std::remove(menusPath.c_str());
            if (!Confirm("cannot write the page", SavePicturesSideBySide(page, menus, 8, path))) return false;
            if (!verify) return good;

            // The first item's image: the prediction file's green square.
            CRect icon;
            // The icon's rectangle is in the list's client coordinates, so InPage moves the point
            // into the page picture. Four pixels in keeps the probe off the image's edge.
            tool->m_StockList.GetItemRect(0, &icon, LVIR_ICON);
            const COLORREF image =
                At(page, InPage(host, tool->m_StockList.m_hWnd, POINT{icon.left + 4, icon.top + 4}));
            // A COLORREF has red in its lowest byte, so the hex digits read blue, green, red; the
            // expected colour prints as 009600.
            std::printf("probe chart tool stock image %06X\n", static_cast<unsigned>(image));
            // With &= the remaining checks still run after a failure, so one run reports them
            // together.
            good &= Confirm("the stock list shows no prediction image", image == RGB(0, 150, 0));
            good &= Confirm("\"Close\" shows no check mark", RowHasMark(raw, rawRows[0].second));
            good &= Confirm("\"Close\" is greyed", RowHasDarkText(raw, rawRows[0].second));
            good &= Confirm("\"High\" is not greyed in candle mode", !RowHasDarkText(raw, rawRows[1].second));
            good &= Confirm("\"21  Intervals\" shows no check mark", RowHasMark(range, rangeRows[0].second));
            return good;
        });
    // The files go after the harness has taken the tool down. With an error code remove_all does
    // not throw for file system errors, and a failed clean-up leaves the page's result unchanged.
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return ok;
}

bool WriteTechChartDrawingPage(const std::string& path, const std::string& sp500, bool fromScreen,
                               bool verify)
{
    // Stored before the harness makes the tool. The pixel counts below depend on them: without the
    // volume or the RSI there is nothing of those colours to find.
    CToolsBase::WriteToolSetting(kTechChartSection, "GraphType", 2);
    CToolsBase::WriteToolSetting(kTechChartSection, "DataRange", 2);
    CToolsBase::WriteToolSetting(kTechChartSection, "ShowVolume", 1);
    CToolsBase::WriteToolSetting(kTechChartSection, "VolumeFillColorRule", 1);
    CToolsBase::WriteToolSetting(kTechChartSection, "ShowRSI", 1);
    CToolsBase::WriteToolSetting(kTechChartSection, "ShowMA1", 1);
    CToolsBase::WriteToolSetting(kTechChartSection, "ShowMA2", 1);
    const auto fill = [&](CPortfolio& portfolio) {
        auto* group = new CPortfolioGroup();
        group->Name = "Charts";
        portfolio.AddGroup(group);
        auto* investment = new CZEVAPortfolioInvestment();
        investment->SetSymbol("SP500");
        investment->SetDataLocation(sp500.c_str());
        investment->DataFileName = "SP500";
        group->AddInvestment(investment);
    };
    return WithToolsServerPage(
        "Advanced Charting", CToolTechChart::kTechChartKind, fill,
        [&](HWND host, CTreeCtrlExt&, CToolsBase* base) {
            auto* tool = dynamic_cast<CToolTechChart*>(base);
            if (!Confirm("no chart tool", tool != nullptr)) return false;
            // A reference, so the colours go into the tool's own state. They are set before the
            // stock is selected, and the probes later count pixels of exactly these values.
            TTechChartState& s = tool->m_State;
            s.VolUp = RGB(0, 160, 0);
            s.VolDown = RGB(200, 0, 0);
            s.CandleUp = RGB(255, 255, 255);
            s.CandleDown = RGB(0, 0, 150);
            tool->m_StockList.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
            PumpUntilIdle();
            bool good = Confirm("SP500 did not load", tool->IsDataLoaded() && tool->m_pDates);
            // Returns at once, since the trade below reads element 10 of the loaded arrays.
            if (!good) return false;
            // One open trade: a purchase at the close of the chart's tenth bar.
            TTransaction buy;
            buy.Action = kActionBuyLong;
            buy.Shares = 10;
            buy.Price = static_cast<float>(tool->m_pClose[10]);
            buy.Date = CTime(tool->m_pDates[10]);
            tool->GetInvestment(0)->Transactions.AddTransaction(buy);
            // The trade was added after the chart had loaded, so a redraw is needed to bring its
            // mark into the picture.
            tool->RedrawChart();
            PumpUntilIdle();
            const RECT plot = tool->m_rcPlot;
            const CPoint cross((plot.left + plot.right) / 2 + 3, plot.top + (plot.bottom - plot.top) / 3);
            // Must be read before the cross-hair is drawn: it is the colour the inverted pixel is
            // compared with.
            const COLORREF underCross = tool->m_Chart.m_MemDC.GetPixel(cross.x, plot.top + 4);
            tool->DrawCrossHair(cross);
            tool->ShowValuesAtBar(tool->m_nEntries / 2);
            PumpUntilIdle();
            const QImage page = WindowPicture(host, path, fromScreen);
            if (!Confirm("cannot write the drawing page", page.save(QString::fromStdString(path))))
                return false;
            if (!verify) return true;

            const TTechChartPanes panes = TechChartSplitPanes(plot, true);
            // The strips are inverted on the chart window's own surface, which a screen grab need not
            // show yet: the probe reads the picture composed from the surfaces.
            const QImage surfaces = fromScreen ? WindowPicture(host, path + ".surfaces.png", false) : page;
            const auto inPage = [&](int x, int y) {
                return At(surfaces, InPage(host, tool->m_Chart.GetSafeHwnd(), POINT{x, y}));
            };
            // Counts exact matches in the chart's memory bitmap, right and bottom edges excluded.
            // Blended pixels do not count, and keeping to one pane stops a colour used in the
            // other from being counted.
            const auto count = [&](const RECT& r, COLORREF color) {
                int n = 0;
                for (int y = r.top; y < r.bottom; ++y)
                    for (int x = r.left; x < r.right; ++x)
                        if (tool->m_Chart.m_MemDC.GetPixel(x, y) == color) ++n;
                return n;
            };
            const int up = count(panes.Price, s.CandleUp), down = count(panes.Price, s.CandleDown);
            const int volUp = count(panes.Volume, s.VolUp), volDown = count(panes.Volume, s.VolDown);
            // The RSI is looked for in the price pane, where it is drawn over the candles with its
            // own scale.
            const int rsi = count(panes.Price, s.Lines[kLineRSI].m_crColor);
            std::printf("probe chart drawing candles %d/%d volume %d/%d rsi %d\n", up, down, volUp, volDown,
                        rsi);
            // More than ten pixels are asked for, so a few stray ones of the same colour do not
            // pass as a drawn shape.
            good &= Confirm("no up candle body", up > 10);
            good &= Confirm("no down candle body", down > 10);
            good &= Confirm("no rising volume bar", volUp > 10);
            good &= Confirm("no falling volume bar", volDown > 10);
            good &= Confirm("no RSI line", rsi > 10);
            // The overlay scale must reach 100, the top of the RSI's range, while the price scale
            // stays above zero and so has not been stretched to take in the RSI.
            good &= Confirm("the RSI has no right-hand scale",
                            tool->m_dOverlayMax >= 100 && tool->m_dPriceMin > 0);
            // The same point as underCross: on the vertical line, and well above the horizontal
            // one, which lies a third of the way down the plot.
            const COLORREF inverted = inPage(cross.x, plot.top + 4);
            std::printf("probe chart drawing cross-hair %06X over %06X\n", static_cast<unsigned>(inverted),
                        static_cast<unsigned>(underCross));
            // Inversion is an exclusive or with the drag colour: over white, a drag colour of
            // FFFFFF would give 000000.
            good &= Confirm("the cross-hair is not inverted", inverted == (underCross ^ s.DragLines));
            // The row count is tested first, so the text of row 1 is read only when that row
            // exists.
            good &= Confirm("the values list is empty", tool->m_ValuesList.GetItemCount() > 3 &&
                                                            !tool->m_ValuesList.GetItemText(1, 1).IsEmpty());
            return good;
        });
}
