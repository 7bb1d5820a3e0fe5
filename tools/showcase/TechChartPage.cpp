/*
 * Draws the tech chart in several setups and writes the pictures, feeding it through registry
 * settings and through loader objects registered in this process. A run first makes a
 * TechChartPlace, then writes settings, and only then creates a chart. The chart page checks
 * pixels in the chart's memory bitmap and the texts caught while it draws. The second page opens a
 * popup menu and a modal dialog, which block their caller, so hooks take the pictures and close
 * them from inside.
 */
#include "tools/showcase/TechChartPage.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <utility>

#include "foundation/system/RegistryAccess.h"
#include "graphs/AdvGraphTechChart.h"
#include "graphs/AdvGraphTechChartWnd.h"
#include "graphs/CustomizeTechGraphDlg.h"
#include "graphs/GraphHelpers.h"
#include "graphs/GraphsResource.h"
#include "platform/core/ComModule.h"
#include "platform/core/Messages.h"
#include "platform/core/SettingsStore.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Menus.h"
#include "platform/gui/TextOutHook.h"
#include "platform/gui/WindowPictures.h"
#include "portfolio/Investment.h"
#include "portfolio/PortfolioInvestment.h"
#include "servers/ingestor/Data.h"
#include "servers/ingestor/Ingestor.h"
#include "tools/showcase/PageProbes.h"
#include "tools/showcase/TemporaryStore.h"
#include "uilib/testing/FakeQXControls.h"

namespace {

namespace fs = std::filesystem;

// The page window and the chart child share this size, so the chart covers the page completely.
constexpr int kWidth = 820;
constexpr int kHeight = 520;
// The last part is the symbol, the same "SP500" that both pages give their investment. If one
// changes, the other has to follow, or the settings are written under another symbol's key.
constexpr char kKey[] = "Software\\Quarvex Tech\\ZEVA\\AdvGraphTechChart\\SP500\\";

// A settings store of the page's own and the loader's objects served in-process.
class TechChartPlace {
public:
    // Takes a reference of its own on both factories before registering them. The destructor
    // revokes the registrations first and drops these references last, so no registration is left
    // pointing at a factory already given up.
    TechChartPlace()
    {
        m_data->AddRef();
        m_loader->AddRef();
        RegisterInprocFactory(CLSID_Data, m_data);
        RegisterInprocFactory(CLSID_Ingestor, m_loader);
    }
    ~TechChartPlace()
    {
        RevokeInprocFactory(CLSID_Ingestor);
        RevokeInprocFactory(CLSID_Data);
        m_loader->Release();
        m_data->Release();
    }

private:
    // Declared first, so the temporary store is in place before the factories are created and goes
    // away only after the destructor's body has revoked them.
    CTemporaryStore m_store{"zeva-tech-chart"};
    CComClassFactory* m_data = new CComClassFactoryT<CData>();
    CComClassFactory* m_loader = new CComClassFactoryT<CIngestor>();
};

// Writes values over what the key already holds and clears nothing. A later call therefore has to
// switch off by name what an earlier one switched on: the second picture sets ShowVolume to 0,
// while ShowMA1 is not written again.
void Settings(std::initializer_list<std::pair<const char*, DWORD>> values)
{
    CRegKeyExt reg(HKEY_CURRENT_USER);
    reg.WriteDWORD(kKey, "Initialized", 1, TRUE);
    for (const auto& v : values)
        reg.WriteDWORD(kKey, v.first, v.second, TRUE);
}

// Demands the exact colour, unlike the tolerant comparison used for the dialog's gradient. Its
// callers read the chart's memory bitmap, not a picture file.
bool Probe(const char* what, COLORREF got, COLORREF want)
{
    if (got == want) return true;
    std::fprintf(stderr, "qxshowcase: tech chart page: %s is %06lX, not %06lX\n", what,
                 static_cast<unsigned long>(got), static_cast<unsigned long>(want));
    return false;
}

// SplitVolumePane changes the rectangle in place. The price scale has to be mapped onto this
// result and not onto the whole plot, or the y values computed from prices would be off.
RECT PricePane(CAdvGraphTechChartWnd& chart)
{
    RECT plot{};
    chart.GetPlotRect(&plot);
    chart.SplitVolumePane(&plot, 0);
    return plot;
}

// The middle of the body of the first candle rising (or falling) by at least 6 pixels.
std::optional<POINT> CandleBody(CAdvGraphTechChartWnd& chart, bool rising)
{
    const RECT pane = PricePane(chart);
    // The width of one bar's place. With a pane 750 pixels wide and 250 bars it is 3, and bar 10
    // has its centre at 3 * 10.5 = 31.5, cut to 31.
    const double slot = static_cast<double>(pane.right - pane.left) / chart.m_nVisible;
    // Maps a price linearly to a pixel row, the lowest price at the bottom. With a bottom of 300,
    // a top of 100 and prices from 90 to 110, 105 gives 300 + 0.75 * -200 = 150.
    const auto y = [&](double v) {
        return static_cast<int>(pane.bottom + (v - chart.m_dPriceMin) /
                                                  (chart.m_dPriceMax - chart.m_dPriceMin) *
                                                  (pane.top - pane.bottom));
    };
    for (int i = 0; i < chart.m_nVisible; ++i) {
        const double open = chart.m_pOpen[i], close = chart.m_pClose[i];
        // Bodies under 6 pixels are passed over, so the returned middle has body above and below
        // it. A bar that closes where it opened counts as not rising, but its height of 0 rules it
        // out here.
        if ((close > open) != rising || std::abs(y(open) - y(close)) < 6) continue;
        return POINT{static_cast<int>(pane.left + slot * (i + 0.5)), (y(open) + y(close)) / 2};
    }
    return std::nullopt;
}

// The chart of one set of settings in a page window, pictured; `check` runs on the drawn chart.
template <class Check>
bool Picture(CInvestment& investment, const std::string& path, bool fromScreen, bool withTrades, Check check)
{
    CWnd page;
    if (!page.CreateEx(0, nullptr, "Tech Chart", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr,
                       nullptr))
        return false;
    // The same investment serves several pictures, so trades from an earlier one would otherwise
    // show up in the next.
    investment.Transactions.RemoveAllTransactions();
    auto chart = std::make_unique<CAdvGraphTechChartWnd>(nullptr, &investment);
    // The chain stops at the first failure. Setup must have succeeded with at least one visible
    // bar before the trades and the drawing below may use the chart's arrays.
    bool ok = chart->CreateEx(0, "CAdvGraphTechChartWnd", "", WS_CHILD | WS_VISIBLE, 0, 0, kWidth, kHeight,
                              page.m_hWnd, nullptr) &&
              chart->Setup(&page, 0) && chart->m_nVisible > 0;
    if (ok && withTrades) {
        // A buy and a sale at the closes of two bars of the year.
        for (const auto& [bar, action] : {std::pair{60, kActionBuyLong}, std::pair{180, kActionSellLong}}) {
            TTransaction t;
            t.Action = action;
            t.Shares = 100;
            t.Price = static_cast<float>(chart->m_pClose[bar]);
            t.Date = CTime(chart->m_pDates[bar]);
            investment.Transactions.AddTransaction(t);
        }
    }
    std::vector<QxTextOutRecord> texts;
    if (ok) {
        // The hook is set only around UpdateChart, so the list holds the texts of that one drawing
        // and none from the painting done by the pump or the picture.
        QxSetTextOutHook([&](const QxTextOutRecord& r) { texts.push_back(r); });
        chart->UpdateChart();
        QxSetTextOutHook({});
        PumpUntilIdle();
        ok = QxWriteWindowPng(page.m_hWnd, path.c_str(), fromScreen) != FALSE;
        if (!ok) std::fprintf(stderr, "qxshowcase: cannot write %s\n", path.c_str());
    }
    // The check needs the live chart, its bitmap and its line data, so it runs before the window
    // is destroyed. It is skipped if the picture could not be written.
    if (ok) ok = check(*chart, texts);
    // The chart goes before the page that is its parent, and the last pump works off messages left
    // over from both.
    chart->DestroyWindow();
    chart.reset();
    page.DestroyWindow();
    PumpUntilIdle();
    return ok;
}

// Puts the suffix between stem and extension and keeps the folder: "out/page.png" with
// "-tech-chart" becomes "out/page-tech-chart.png".
std::string Sibling(const std::string& path, const char* suffix)
{
    const fs::path p(path);
    return (p.parent_path() / (p.stem().string() + suffix + p.extension().string())).string();
}

} // namespace

bool WriteTechChartPage(const std::string& path, const std::string& priceFile, bool fromScreen, bool verify)
{
    // Must stay alive for the whole function: the charts below read their settings from its store
    // and their data through its factories.
    TechChartPlace place;
    CInvestment investment;
    investment.Symbol = "SP500";
    investment.DataLocation = priceFile.c_str();
    // Set explicitly for rising candles and rising volume, so the probe of a rising body compares
    // with a known value and not with a default.
    const COLORREF up = RGB(0, 200, 80);
    Settings({{"GraphType", 2},
              {"DataRange", 4},
              {"ShowVolume", 1},
              {"VolumeFillColorRule", 2},
              {"VolUpColor", up},
              {"CandleStickUpColor", up},
              {"ShowMA1", 1},
              {"ShowMA2", 1},
              {"ShowBBands", 1},
              {"ShowRSI", 1},
              {"GraphBottom", 0xFFE8C0}});
    bool ok = Picture(
        investment, Sibling(path, "-tech-chart"), fromScreen, true,
        [&](CAdvGraphTechChartWnd& chart, const std::vector<QxTextOutRecord>& texts) {
            if (!verify) return true;
            const std::optional<POINT> rising = CandleBody(chart, true);
            const std::optional<POINT> falling = CandleBody(chart, false);
            bool good = rising && falling;
            if (rising)
                good &= Probe("a rising candle body", chart.m_MemDC.GetPixel(rising->x + 1, rising->y), up);
            if (falling)
                good &= Probe("a falling candle body", chart.m_MemDC.GetPixel(falling->x + 1, falling->y),
                              chart.m_State.CandleDown);
            RECT plot{};
            chart.GetPlotRect(&plot);
            // The text alone is not enough, as the same number may be drawn elsewhere. A record
            // counts only if it starts at the plot's right edge, give or take one pixel, or
            // further right.
            bool topLabel = false;
            for (const QxTextOutRecord& r : texts)
                topLabel = topLabel || (r.text == "100.00" && r.bounds.left >= plot.right - 1);
            if (!topLabel) std::fprintf(stderr, "qxshowcase: tech chart page: no right scale label\n");
            return good && topLabel;
        });
    Settings({{"GraphType", 1},
              {"DataRange", 5},
              {"GraphScaling", 1},
              {"ShowVolume", 0},
              {"ShowBBands", 0},
              {"ShowRSI", 0}});
    // This picture has no probes. It passes when the chart can be set up and the file written.
    ok &= Picture(investment, Sibling(path, "-tech-chart-log"), fromScreen, false,
                  [](CAdvGraphTechChartWnd&, const std::vector<QxTextOutRecord>&) { return true; });
    // Volume, bands and RSI are not named here because the previous call already switched them
    // off.
    Settings(
        {{"GraphType", 0}, {"DataRange", 3}, {"GraphScaling", 2}, {"ShowMedianPrice", 1}, {"ShowZigZag", 1}});
    ok &=
        Picture(investment, Sibling(path, "-tech-chart-percent"), fromScreen, false,
                [&](CAdvGraphTechChartWnd& chart, const std::vector<QxTextOutRecord>&) {
                    if (!verify) return true;
                    // A polyline leaves out its very last pixel: the last close is probed
                    // where its segment starts, and placed at the last slot's centre.
                    const int n = chart.m_nVisible;
                    // Start of the last segment, which needs at least two visible points.
                    const POINT last = chart.m_State.CloseLine.m_pPoints[n - 2];
                    const RECT pane = PricePane(chart);
                    // Half a slot in from the right edge: a pane from 0 to 750 with 125 bars gives
                    // 750 - 750 / 250 = 747.
                    const int centre = static_cast<int>(pane.right - (pane.right - pane.left) / (2.0 * n));
                    bool good =
                        Probe("the close line at its last segment", chart.m_MemDC.GetPixel(last.x, last.y),
                              chart.m_State.CloseLine.m_crColor);
                    if (chart.m_State.CloseLine.m_pPoints[n - 1].x != centre) {
                        std::fprintf(stderr, "qxshowcase: tech chart page: the last close is not centred\n");
                        good = false;
                    }
                    return good;
                });
    return ok;
}

namespace {

bool UIProbe(const char* what, bool good)
{
    if (!good) std::fprintf(stderr, "qxshowcase: tech-chart-ui page: %s\n", what);
    return good;
}

} // namespace

bool WriteTechChartUIPage(const std::string& menuPath, const std::string& customizePath,
                          const std::string& priceFile, bool fromScreen, bool verify)
{
    TechChartPlace place;
    QxRegisterMissingQXControls();
    // HideCursor is set to 1 so that the menu has a checked row to probe. The flag is reset
    // through SetHideCursorFlag once the dialog is gone, so later charts do not inherit it.
    Settings({{"GraphType", 2},
              {"DataRange", 3},
              {"ShowVolume", 1},
              {"ShowMA1", 1},
              {"ShowBBands", 1},
              {"HideCursor", 1},
              {"GraphBottom", 0xFFE8C0}});
    CWnd owner;
    if (!owner.CreateEx(0, nullptr, "Portfolio", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr)) return false;
    CZEVAPortfolioInvestment investment;
    investment.SetSymbol("SP500");
    investment.SetName("S&P 500 Index");
    investment.DataLocation = priceFile.c_str();
    investment.SecurityType = 2;

    // Without verify the check counts as passed from the start. With verify it stays false until
    // the probes have run, so a dialog that was not created also fails the page.
    bool ok = false, checked = !verify;
    {
        CAdvGraphTechChart dialog(investment.GetName(), &investment, nullptr, 0, 0, &owner);
        if (dialog.IsCreated()) {
            dialog.SetWindowPos(nullptr, 40, 40, 640, 420, SWP_NOZORDER);
            PumpUntilIdle();
            const QImage chart = WindowPicture(dialog.GetSafeHwnd(), menuPath, fromScreen);
            QImage popupPicture;
            RECT hideRow{}, customizeRow{};
            // Installed before OpenMenu, which does not return until the popup closes. The picture
            // is taken on the first call only, guarded by isNull. Escape is posted on every call
            // and not sent, so the popup handles it after the hook has returned.
            QxSetModalHook([&](HWND popup) {
                if (popupPicture.isNull() && dialog.m_pTrackedMenu) {
                    const HMENU menu = dialog.m_pTrackedMenu->GetSafeHmenu();
                    PumpUntilIdle();
                    popupPicture = WindowPicture(popup, menuPath, fromScreen);
                    // The rows are measured while the popup exists. The marks are looked up later,
                    // in the stored picture, when the window has closed.
                    hideRow = PopupRow(popup, menu, static_cast<UINT>(PositionOf(menu, ID_BAT_HIDECURSOR)));
                    customizeRow =
                        PopupRow(popup, menu, static_cast<UINT>(PositionOf(menu, ID_TC_CUSTOMIZE)));
                }
                ::PostMessage(popup, WM_KEYDOWN, VK_ESCAPE, 0);
            });
            dialog.OpenMenu(CPoint(-1, -1));
            // The hook refers to local variables of this block, so it must be removed before they
            // go out of scope.
            QxSetModalHook({});
            // The chart and the popup were both pictured under menuPath. This last write leaves
            // the joined picture there, with a gap of 8.
            ok = SavePicturesSideBySide(chart, popupPicture, 8, menuPath);
            if (!ok) std::fprintf(stderr, "qxshowcase: cannot write %s\n", menuPath.c_str());
            if (ok && verify)
                checked =
                    UIProbe("\"Hide Cursor\" shows no check mark", RowHasMark(popupPicture, hideRow)) &
                    UIProbe("\"Customize...\" shows a check mark", !RowHasMark(popupPicture, customizeRow));
        }
        dialog.DestroyWindow();
    }
    PumpUntilIdle();
    CAdvGraphTechChartWnd::SetHideCursorFlag(FALSE);

    // The customisation dialog on its Appearance page, over a copy of a chart's colours.
    std::vector<CString> names(std::begin(kTechChartColorNames), std::end(kTechChartColorNames));
    // Values are in COLORREF order, blue in the highest byte, so 0x960000 is a dark blue. The
    // probes below use positions 4, 28 and 29 as the Volume, Graph Top and Graph Bottom colours.
    std::vector<COLORREF> colors = {
        0x960000, 0xC300B1, 0x1E1EF0, 0x1E6E1E, 0x960000, 0xFF0000, 0x0000FF, 0x007F00, 0x7891AE, 0x0096FF,
        0x7F7F7F, 0x0000F5, 0x00007F, 0x00D6FF, 0x414141, 0xB41E1E, 0xD028D0, 0x8585FE, 0xC300B1, 0x00BEFF,
        0x960000, 0xFFFFFF, 0x960000, 0x000000, 0xFFFFFF, 0x960000, 0x7F7F7F, 0xFF00FF, 0xFFFFFF, 0xFF8000};
    TTupleInfo<double> record;
    int ma3Period = 100, ma3Type = 4, angle = 0;
    // Holds only pointers to the locals above, which therefore have to outlive the dialog.
    stTechGraphCustomizeData data{&names, &colors, &record, &ma3Period, &ma3Type, &angle};
    bool written = false, customizeChecked = !verify;
    QxSetModalHook([&](HWND d) {
        auto* dialog = dynamic_cast<CCustomizeTechGraphDlg*>(CWnd::FromHandlePermanent(d));
        // Leaves other modal windows alone and does the work once, even if the hook is called
        // again after the picture has been written.
        if (!dialog || written) return;
        dialog->SetWindowPos(nullptr, 40, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        // The page is switched first, and RDW_UPDATENOW then paints the dialog and its children at
        // once, so the picture shows the Appearance page fully drawn.
        dialog->ShowPage(CCustomizeTechGraphDlg::kAppearancePage);
        ::RedrawWindow(d, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        PumpUntilIdle();
        written = QxWriteWindowPng(d, customizePath.c_str(), fromScreen) != FALSE;
        if (written && verify) {
            const QImage image(QString::fromStdString(customizePath));
            CEditTechGraphAppearance& page = dialog->m_Appearance;
            RECT row{};
            // Row 4 pairs with colors[4]. The probed point lies 4 pixels in from the row's right
            // end, to read the background and not the name.
            page.m_ColorList.GetItemRect(4, &row, LVIR_BOUNDS);
            const POINT inRow =
                InPage(d, page.m_ColorList.GetSafeHwnd(), POINT{row.right - 4, (row.top + row.bottom) / 2});
            RECT preview{};
            page.m_Preview.GetClientRect(&preview);
            const HWND demo = page.m_Preview.GetSafeHwnd();
            // The row must match exactly. The gradient is read 1 pixel below its top and 2 above
            // its bottom, where it is not quite at its end colours, hence tolerances of 12 and 24.
            customizeChecked = UIProbe("the Volume row is not on its colour", At(image, inRow) == colors[4]) &
                               UIProbe("the preview's top is not Graph Top",
                                       ProbeMatches("preview top", At(image, InPage(d, demo, POINT{1, 1})),
                                                    colors[28], 12)) &
                               UIProbe("the preview's bottom is not Graph Bottom",
                                       ProbeMatches("preview bottom",
                                                    At(image, InPage(d, demo, POINT{1, preview.bottom - 2})),
                                                    colors[29], 24));
        }
        // Ends the modal loop, so DoModal below returns without anyone pressing a button.
        dialog->OnCancel();
    });
    {
        CCustomizeTechGraphDlg dialog(&data, &owner);
        dialog.m_nLineWidth = 2;
        // A result of -1 means the dialog could not be created. The hook then never saw it, so
        // written stays false and the page fails.
        const INT_PTR result = dialog.DoModal();
        if (result == -1)
            std::fprintf(stderr, "qxshowcase: tech-chart-ui page: Customize Chart did not open\n");
    }
    QxSetModalHook({});
    if (!written) std::fprintf(stderr, "qxshowcase: cannot write %s\n", customizePath.c_str());
    owner.DestroyWindow();
    PumpUntilIdle();
    // Both pictures must be written and both sets of probes passed. Everything has been torn down
    // by now, so a failure in one part does not cut the other short.
    return ok && written && checked && customizeChecked;
}
