/*
 * Pictures three snapshot pop-ups side by side: each is measured and drawn in a memory DC of its
 * own, then copied pixel by pixel into one QImage that is saved as PNG. A canvas asks the shared
 * pop-up builder for its size while it is being constructed, so the investment data must be
 * complete by then. The page is laid out from those sizes, after which each canvas is drawn before
 * it is copied. Probes read the finished page rather than the DCs, and a failed probe still leaves
 * the picture on disk.
 */
#include "tools/showcase/SnapshotsPage.h"

#include <QImage>

#include <algorithm>
#include <cstdio>

#include "app/portfolioui/MiniCharts.h"
#include "app/portfolioui/SnapshotPopup.h"
#include "platform/core/Clock.h"
#include "platform/gui/DC.h"
#include "platform/gui/Gdi.h"
#include "platform/gui/TextOutHook.h"
#include "portfolio/PortfolioGroup.h"
#include "portfolio/PortfolioInvestment.h"
#include "tools/showcase/PageProbes.h"

namespace {

constexpr int kGap = 10;
constexpr COLORREF kTipBack = 0xE1FFFF;

bool Fail(const char* what)
{
    std::fprintf(stderr, "qxshowcase: snapshots page: %s\n", what);
    return false;
}

const int kRanges[3] = {1, 5, 10};
const RECT kMargins{4, 4, 4, 4};

// One pop-up's picture at the size its tip request measured, as the list's tip window opens it:
// the tip's background, then what the builder draws into its image area.
class CPopupCanvas {
public:
    // Keeps the pop-up by reference and the group and investment as plain pointers for Draw, so
    // all three must outlive the canvas.
    CPopupCanvas(CSnapshotPopup& popup, CPortfolioGroup* group, CZEVAPortfolioInvestment* investment,
                 int column)
        : m_popup(popup), m_group(group), m_investment(investment), m_column(column)
    {
        dc.CreateCompatibleDC(nullptr);
        // The tip request needs a DC before the size is known, so a one-pixel colour bitmap serves
        // until then; a new memory DC would otherwise be monochrome.
        bitmap.CreateBitmap(1, 1, 1, 32, nullptr);
        old = dc.SelectObject(&bitmap);
        char text[1025] = {};
        stListInfoTip tip{};
        tip.info.pszText = text;
        tip.info.cchTextMax = 1024;
        tip.info.iSubItem = column;
        tip.info.lParam = 1;
        tip.pTipDC = &dc;
        tip.rcMargins = kMargins;
        popup.GetTipText(group, investment, 0, &tip.info, &tip, kRanges);
        // An image 200 wide gives a picture of 208, with content running from 7 to 201.
        width = tip.nImageWidth + kMargins.left + kMargins.right;
        height = tip.nImageHeight + kMargins.top + kMargins.bottom;
        content = RECT{kMargins.left + 3, kMargins.top + 3, kMargins.left + tip.nImageWidth - 3,
                       kMargins.top + tip.nImageHeight - 3};
        dc.SelectObject(old);
        sized.CreateBitmap(width, height, 1, 32, nullptr);
        dc.SelectObject(&sized);
        dc.FillSolidRect(0, 0, width, height, kTipBack);
        CRect frame(0, 0, width, height);
        dc.FrameRect(&frame, CBrush::FromHandle(static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH))));
    }
    // GDI does not delete a bitmap that is selected into a DC, and the members are destroyed after
    // this body, bitmaps before the DC, so the original bitmap goes back first.
    ~CPopupCanvas() { dc.SelectObject(old); }
    BOOL Draw()
    {
        stTipImageRequest request{nullptr, &dc, RECT{0, 0, width, height}, content, kMargins, {0, m_column}};
        return m_popup.Draw(m_group, m_investment, 0, &request, m_column, kRanges);
    }
    void CopyTo(QImage& page, int left)
    {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // COLORREF and QRgb order red and blue differently, so the channels are taken
                // apart instead of copying the value.
                const COLORREF c = dc.GetPixel(x, y);
                page.setPixel(left + x, kGap + y, qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
            }
    }
    int width = 0;
    int height = 0;
    RECT content{};
    CDC dc;

private:
    CSnapshotPopup& m_popup;
    CPortfolioGroup* m_group;
    CZEVAPortfolioInvestment* m_investment;
    int m_column;
    CBitmap bitmap;
    CBitmap sized;
    CBitmap* old = nullptr;
};

void FillQuote(CZEVAPortfolioInvestment& inv, const char* symbol, const char* name)
{
    inv.SetSymbol(symbol);
    inv.Name = name;
    inv.LastPrice = 3230.78f;
    inv.NetChange = 9.49f;
    inv.Open = 3215.18f;
    inv.Low = 3212.03f;
    inv.High = 3231.72f;
    inv.Volume = 2726170;
    inv.EstVolume = 3100000;
    inv.AvgVolume = 2500000;
    inv.BidPrice = 3230.5f;
    inv.BidSize = 12;
    inv.AskPrice = 3231.0f;
    inv.AskSize = 9;
    inv.QuoteTime = CTimeEx(CTime(2019, 12, 31, 16, 0, 0));
}

} // namespace

bool WriteSnapshotsPage(const std::string& path, const char* pricesPath, bool verify)
{
    // The fixed time is an hour past the 16:00 that the quotes and the prediction carry, and the
    // scope is declared first so that it outlives the pop-up and the canvases.
    QxFixedNowScope clock{CTime(2019, 12, 31, 17, 0, 0).GetTime()};
    CSnapshotPopup popup;

    // The quote with its price chart.
    CZEVAPortfolioInvestment quote;
    FillQuote(quote, "SPX", "S&P 500 Index");
    quote.SetDataLocation(pricesPath);

    // The prediction with its gauge, trained an hour ago.
    CZEVAPortfolioInvestment predicted;
    FillQuote(predicted, "SPX", "S&P 500 Index");
    predicted.SetDataLocation(pricesPath);
    predicted.PredictionFile = "SPX.zpf";
    TPredSysResults& r = predicted.PredSysResults;
    r.Allocate(0, 0, 10);
    for (int i = 0; i < 10; ++i) {
        r.Values[i] = 3235.0f + 6.5f * static_cast<float>(i);
        r.Times[i] = CTime(2020, 1, 2 + i, 0, 0, 0);
    }
    r.StatInt = 78;
    r.ResultTime = CTime(2019, 12, 31, 16, 0, 0);

    // A collapsed group: a loss in total, a gain today.
    CPortfolioGroup group;
    group.Name = "Index Funds";
    auto* member = new CZEVAPortfolioInvestment();
    FillQuote(*member, "SPY", "SPDR S&P 500 ETF");
    member->LastPrice = 321.86f;
    member->NetChange = 0.94f;
    group.AddInvestment(member);
    auto* cash = new CZEVAPortfolioInvestment();
    cash->Kind = 1;
    cash->Name = "Cash";
    group.AddInvestment(cash);
    // Fifty shares bought at 330 and now at 321.86 lose 407 in total, while today's change of 0.94
    // gains 47; the red probe depends on that loss.
    TTransaction buy;
    buy.Action = kActionBuyLong;
    buy.Date = CTime(2019, 11, 1, 12, 0, 0);
    buy.Shares = 50;
    buy.Price = 330;
    member->Transactions.AddTransaction(buy);
    member->Transactions.BuildTrades(CTime(), CTime());
    group.SetExpanded(0);

    CPopupCanvas quoteCanvas(popup, nullptr, &quote, 3);
    CPopupCanvas predictionCanvas(popup, nullptr, &predicted, 53);
    CPopupCanvas groupCanvas(popup, &group, &group.Totals, 7);
    // With widths of 200 and 150 the pop-ups start at 10, 220 and 380.
    const int left[3] = {kGap, 2 * kGap + quoteCanvas.width,
                         3 * kGap + quoteCanvas.width + predictionCanvas.width};
    const int tallest = std::max({quoteCanvas.height, predictionCanvas.height, groupCanvas.height});
    QImage page(left[2] + groupCanvas.width + kGap, tallest + 2 * kGap, QImage::Format_RGB32);
    page.fill(QColor(235, 238, 242));

    bool ok = quoteCanvas.Draw() != FALSE;
    quoteCanvas.CopyTo(page, left[0]);
    RECT gauge{};
    // Catches where the confidence text lands, in canvas coordinates; without a match the
    // rectangle stays zero, which the probe treats as no gauge. The hook refers to a local, so it
    // is cleared right after the draw.
    QxSetTextOutHook([&gauge](const QxTextOutRecord& t) {
        if (CString(t.text).Find("Confidence") >= 0) gauge = t.bounds;
    });
    predictionCanvas.Draw();
    QxSetTextOutHook({});
    predictionCanvas.CopyTo(page, left[1]);
    ok = groupCanvas.Draw() && ok;
    groupCanvas.CopyTo(page, left[2]);

    bool checked = true;
    if (verify) {
        // The gauge's bar at its left end, on its text's middle row.
        const POINT bar{left[1] + predictionCanvas.content.left + 4, kGap + (gauge.top + gauge.bottom) / 2};
        // Text bounds of 40 to 56 give canvas row 48 and page row 58.
        if (gauge.bottom == 0 || At(page, bar) != CSnapshotPopup::kGaugeColour)
            checked = Fail("no gauge bar");
        // The price chart's black inside at the quote pop-up's bottom.
        const POINT chart{left[0] + quoteCanvas.content.left + 3, kGap + quoteCanvas.content.bottom - 4};
        if (At(page, chart) != kMiniChartBack) checked = Fail("no mini chart background");
        // Some red ink of the negative total.
        int red = 0;
        for (int y = kGap; y < kGap + groupCanvas.height; ++y)
            for (int x = left[2]; x < left[2] + groupCanvas.width; ++x) {
                const COLORREF c = At(page, POINT{x, y});
                // Strong red counts as one pixel, while the tip's background fails on its green of
                // 255.
                red += GetRValue(c) > 160 && GetGValue(c) < 90 && GetBValue(c) < 90;
            }
        if (red < 10) checked = Fail("no red total");
    }
    // The save stands before ok so that the picture is written even when a pop-up failed to draw.
    ok = page.save(QString::fromStdString(path), "PNG") && ok;
    if (!ok) std::fprintf(stderr, "qxshowcase: cannot write %s\n", path.c_str());
    return ok && checked;
}
