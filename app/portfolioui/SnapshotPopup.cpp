/*
 * Builds and draws the pop-up for one list cell in two passes that must agree. GetTipText picks a
 * builder by column, which composes the text and, given a device context, measures it into the
 * request; Draw later picks the matching drawing method and paints into the reserved area. Each
 * pass reads its own quote snapshot under the investment's lock and sets the price mode and format
 * that Price uses, so these must be in place before text is composed. While drawing, text comes
 * first and moves the content's top down, and a chart or gauge takes the space below.
 */
#include "app/portfolioui/SnapshotPopup.h"

#include <algorithm>
#include <cstring>

#include "app/portfolioui/MiniCharts.h"
#include "foundation/base/NumberFormat.h"
#include "foundation/market/SymbolRules.h"
#include "foundation/time/TimeEx.h"
#include "platform/gui/Gdi.h"
#include "portfolio/PortfolioGroup.h"
#include "portfolio/PortfolioInvestment.h"

namespace {

// Apart from DT_CALCRECT both sets are equal, so text wraps and tabs expand alike when measured
// and when drawn. DT_NOPREFIX keeps an "&" in a name from turning into an underline.
constexpr UINT kMeasureFlags = DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX;
constexpr UINT kDrawFlags = DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX;
constexpr int kMeasureWidth = 500;

std::unique_ptr<CFont> MakeArial(int height, int weight)
{
    auto font = std::make_unique<CFont>();
    if (!font->CreateFont(height, 0, 0, 0, weight, 0, 0, 0, 0, 0, 0, 0, 0x10, "Arial")) return nullptr;
    return font;
}

// A group pop-up for a group header, a collapsed group or a group's totals row.
BOOL IsGroupRequest(CPortfolioGroup* group, CZEVAPortfolioInvestment* investment)
{
    // A false result also guarantees an investment: the callers refuse two nulls, and a group
    // without an investment gives true here.
    return group && (!investment || !group->IsExpanded() || investment == &group->Totals);
}

} // namespace

// Ranges are inclusive, and ids in the gaps (1, 2, 13, 26), below 0 or above 66 have no pop-up.
ESnapshotKind SnapshotKindOfColumn(int id)
{
    if (id == 0) return kSnapshotNotes;
    if (id == 3 || id == 4 || (id >= 6 && id <= 12) || (id >= 15 && id <= 25)) return kSnapshotQuote;
    if (id == 5) return kSnapshotNews;
    if (id == 14) return kSnapshotTrend;
    if (id >= 27 && id <= 32) return kSnapshotRetracement;
    if (id >= 33 && id <= 43) return kSnapshotFundamentals;
    if (id >= 44 && id <= 52) return kSnapshotPosition;
    if (id >= 53 && id <= 60) return kSnapshotPrediction;
    if (id >= 61 && id <= 66) return kSnapshotTradeSystem;
    return kSnapshotNone;
}

void CopyTipText(const CString& text, char* buffer, int size)
{
    if (!buffer || size <= 0) return;
    CString shown = text;
    // With size 10, a text of 12 characters becomes 6 characters plus "...", which fills the
    // buffer together with the terminator. For sizes below 4 the limit on the next line cuts the
    // dots as well.
    if (shown.GetLength() > size) shown = shown.Left(std::max(size - 4, 0)) + "...";
    const int n = std::min(shown.GetLength(), size - 1);
    std::memcpy(buffer, shown.GetString(), static_cast<size_t>(n));
    buffer[n] = 0;
}

TSnapshotQuote TSnapshotQuote::Read(CZEVAPortfolioInvestment& inv)
{
    TSnapshotQuote q;
    // Held until the return, so price, change, bid and ask belong to the same state even if
    // another thread updates the investment under this lock.
    CSingleLock lock(&inv.Lock, TRUE);
    q.Name = inv.Name;
    q.Symbol = inv.Symbol;
    q.DataLocation = inv.DataLocation;
    q.PredictionFile = inv.PredictionFile;
    q.QuoteTime = inv.QuoteTime.GetTime();
    q.Last = inv.LastPrice;
    q.NetChange = inv.NetChange;
    q.Open = inv.Open;
    q.Low = inv.Low;
    q.High = inv.High;
    q.Bid = inv.BidPrice;
    q.Ask = inv.AskPrice;
    q.BidSize = inv.BidSize;
    q.AskSize = inv.AskSize;
    q.Volume = inv.Volume;
    q.EstVolume = inv.EstVolume;
    q.AvgVolume = inv.AvgVolume;
    q.Week52Low = inv.Week52Low;
    q.Week52High = inv.Week52High;
    q.Dividend = inv.Dividend;
    q.Earnings = inv.Earnings;
    q.EstEarnings = inv.EstEarnings;
    q.PERatio = inv.PERatio;
    q.Yield = inv.Yield;
    q.Beta = inv.Beta;
    q.MarketCap = inv.MarketCap;
    q.EstVolumeRatio = inv.GetEstVolumeRatio();
    for (int i = 0; i < 3; ++i) {
        q.HighLevels[i] = inv.Levels.Above[i];
        q.LowLevels[i] = inv.Levels.Below[i];
    }
    q.FractionMode = inv.FractionMode;
    q.PriceDecimals = inv.PriceDecimals;
    q.QuoteCount = inv.QuoteCount;
    return q;
}

float TSnapshotQuote::PriorClose() const
{
    // Last 52 with a change of 2 gives 50. Without a last price the difference would be
    // meaningless, so it is 0, except for ".Z" symbols, whose value may be zero or negative.
    return Last > 0 || Symbol.Find(".Z") >= 0 ? Last - NetChange : 0.0f;
}

float TSnapshotQuote::ChangePercent() const
{
    const float prior = PriorClose();
    // A change of 2 on a prior close of 50 gives 4; a prior close of 0 gives 0 instead of a
    // division by zero.
    return prior == 0 ? 0.0f : NetChange / prior * 100;
}

CSnapshotPopup::CSnapshotPopup()
    : m_pBold(MakeArial(14, 700)), m_pSmall(MakeArial(13, 400)), m_pNormal(MakeArial(14, 400))
{
    m_Gauge.nDisplayType = 1;
    m_Gauge.bTextShadow = 1;
    m_Gauge.crLow = kGaugeColour;
    m_Gauge.crHigh = kGaugeColour;
    m_Gauge.strFormat = "%i%% Confidence";
    m_Gauge.nMin = 0;
    m_Gauge.nMax = 100;
}

CSnapshotPopup::~CSnapshotPopup()
{
    m_pBold.reset();
    m_pSmall.reset();
    m_pNormal.reset();
    m_Gauge.strText.Empty();
}

CString CSnapshotPopup::Price(const TSnapshotQuote& q, float price) const
{
    CString text;
    // Mode 1 follows the investment's own fraction mode and decimals. Other modes use
    // m_strPriceFormat, which GetTipText and Draw set for the current investment before they call
    // a builder or drawing method.
    if (m_nPriceMode == 1)
        FormatPriceFraction(price, q.FractionMode, q.PriceDecimals, text);
    else
        text.Format(m_strPriceFormat.GetString(), static_cast<double>(price));
    return text;
}

// Composed by concatenation: names and symbols come from outside and may hold "%".
CString CSnapshotPopup::FormatHeader(const TSnapshotQuote& q, int mode, BOOL withBidAsk) const
{
    const BOOL bidAsk = withBidAsk && q.HasBidAsk();
    if (mode == 0)
        return bidAsk ? "Name:\nSymbol:\nLast Value:\nDate/Time:\nBid:\nAsk:"
                      : "Name:\nSymbol:\nLast Value:\nDate/Time:";
    const CString time = FormatDateTime(q.QuoteTime, 1);
    CString bid, ask;
    bid.Format(" x %i", q.BidSize);
    ask.Format(" x %i", q.AskSize);
    // The leading tabs move the values to the right of the labels, as DrawLabelsAndValues draws
    // both from the same corner. Lines must therefore match mode 0 in number and order.
    if (mode == 1) {
        CString text = "\t\t" + q.Name + "\n\t\t" + q.Symbol + "\n\t\t" + Price(q, q.Last) + "\n\t\t" + time;
        if (bidAsk) text += "\n\t\t" + Price(q, q.Bid) + bid + "\n\t\t" + Price(q, q.Ask) + ask;
        return text;
    }
    CString text = "Name:\t\t" + q.Name + "\nSymbol:\t\t" + q.Symbol + "\nLast Value:\t" + Price(q, q.Last) +
                   "\nDate/Time:\t" + time;
    if (bidAsk) text += "\nBid:\t\t" + Price(q, q.Bid) + bid + "\nAsk:\t\t" + Price(q, q.Ask) + ask;
    return text;
}

BOOL CSnapshotPopup::GetTipText(CPortfolioGroup* group, CZEVAPortfolioInvestment* investment, int priceMode,
                                NMLVGETINFOTIP* info, stListInfoTip* extended, const int predictionRanges[3])
{
    if (!info || (!group && !investment)) return FALSE;
    m_nPriceMode = priceMode;
    TTip tip;
    tip.Request = extended;
    tip.DC = extended ? extended->pTipDC : nullptr;
    tip.Ranges = predictionRanges;
    // Paired with RestoreDC below, so font, colour and background changes don't leak into the
    // caller's device context.
    const int saved = tip.DC ? tip.DC->SaveDC() : 0;
    if (tip.DC) tip.DC->SetBkMode(TRANSPARENT);
    BOOL built = FALSE;
    if (IsGroupRequest(group, investment)) {
        built = BuildGroupTip(group, investment, tip);
    } else {
        tip.Investment = investment;
        tip.Quote = TSnapshotQuote::Read(*investment);
        GetPriceFormat(GetSecurityTypeFromSymbol(tip.Quote.Symbol), tip.Quote.Symbol, &m_strPriceFormat,
                       tip.Quote.Last);
        ESnapshotKind kind = SnapshotKindOfColumn(info->iSubItem);
        // BuildTrendTip uses the device context and request unchecked, so without them the quote
        // is shown instead, as it is with fewer than two recorded quotes. Column id 3 tells the
        // caller which kind was used.
        if (kind == kSnapshotTrend && !(tip.DC && tip.Quote.QuoteCount >= 2)) {
            info->iSubItem = 3;
            kind = kSnapshotQuote;
        }
        switch (kind) {
        case kSnapshotNotes: built = BuildNotesTip(tip); break;
        case kSnapshotQuote: built = BuildQuoteTip(tip); break;
        case kSnapshotNews: built = BuildNewsTip(tip); break;
        case kSnapshotTrend: built = BuildTrendTip(tip); break;
        case kSnapshotRetracement: built = BuildRetracementTip(tip); break;
        case kSnapshotFundamentals: built = BuildFundamentalsTip(tip); break;
        case kSnapshotPosition: built = BuildPositionTip(tip); break;
        case kSnapshotPrediction: built = BuildPredictionTip(tip); break;
        case kSnapshotTradeSystem: built = BuildTradeSystemTip(tip); break;
        // Counts as built but leaves no text and no graphics, so the result below is FALSE.
        case kSnapshotNone: built = TRUE; break;
        }
    }
    if (tip.DC) tip.DC->RestoreDC(saved);
    if (!built) return FALSE;
    // MeasureText empties the text of a drawn tip, so empty text with Graphics set means the list
    // is to request the image. Text that remains belongs to a plain tip and goes into the list's
    // buffer.
    if (tip.Text.IsEmpty()) return tip.Graphics;
    CopyTipText(tip.Text, info->pszText, info->cchTextMax);
    return TRUE;
}

BOOL CSnapshotPopup::Draw(CPortfolioGroup* group, CZEVAPortfolioInvestment* investment, int priceMode,
                          stTipImageRequest* request, int columnId, const int predictionRanges[3])
{
    if (!request || !request->pDC || (!group && !investment)) return FALSE;
    m_nPriceMode = priceMode;
    TDraw d;
    d.DC = request->pDC;
    d.Request = request;
    // A copy, so the drawing helpers can move its top down without changing the request.
    d.Content = request->rcImage;
    d.Ranges = predictionRanges;
    const int saved = d.DC->SaveDC();
    d.DC->SetTextColor(0);
    d.DC->SetBkMode(TRANSPARENT);
    BOOL drawn = FALSE;
    if (IsGroupRequest(group, investment)) {
        drawn = DrawGroup(group, investment, d);
    } else {
        d.Investment = investment;
        d.Quote = TSnapshotQuote::Read(*investment);
        GetPriceFormat(GetSecurityTypeFromSymbol(d.Quote.Symbol), d.Quote.Symbol, &m_strPriceFormat,
                       d.Quote.Last);
        ESnapshotKind kind = SnapshotKindOfColumn(columnId);
        // The tip showed the quote for a trend without two recorded quotes.
        if (kind == kSnapshotTrend && d.Quote.QuoteCount < 2) kind = kSnapshotQuote;
        switch (kind) {
        case kSnapshotNotes: drawn = DrawNotes(d); break;
        case kSnapshotQuote: drawn = DrawQuote(d); break;
        case kSnapshotNews: drawn = DrawNews(d); break;
        case kSnapshotTrend: drawn = DrawTrend(d); break;
        case kSnapshotRetracement: drawn = DrawRetracement(d); break;
        case kSnapshotFundamentals: drawn = DrawFundamentals(d); break;
        case kSnapshotPosition: drawn = DrawPosition(d); break;
        case kSnapshotPrediction: drawn = DrawPrediction(d); break;
        case kSnapshotTradeSystem: drawn = DrawTradeSystem(d); break;
        case kSnapshotNone: break;
        }
    }
    d.DC->RestoreDC(saved);
    return drawn;
}

void CSnapshotPopup::ReserveChart(TTip& tip, int width, int height)
{
    tip.Graphics = TRUE;
    tip.Request->bImage = TRUE;
    tip.Request->nImageWidth = width;
    tip.Request->nImageHeight = height;
}

void CSnapshotPopup::MeasureIfDrawn(TTip& tip, CSize chart)
{
    // Without a device context the text stays in the tip, and GetTipText copies it out as a plain
    // tip.
    if (!tip.DC) return;
    ReserveChart(tip, chart.cx, chart.cy);
    MeasureText(tip, CRect(0, 0, kMeasureWidth, 0), nullptr);
}

// Needs a device context and a request, and any chart size must be reserved first. The rectangle
// is passed by value because DT_CALCRECT overwrites it with the measured size.
void CSnapshotPopup::MeasureText(TTip& tip, CRect rect, CFont* font)
{
    CDC* dc = tip.DC;
    CFont* old = dc->SelectObject(font ? font : m_pNormal.get());
    dc->DrawText(tip.Text, &rect, kMeasureFlags);
    dc->SelectObject(old);
    stListInfoTip& r = *tip.Request;
    const int height = rect.Height() + r.rcMargins.bottom;
    const BOOL chart = tip.Investment && !tip.Quote.DataLocation.IsEmpty() &&
                       tip.Investment->MiniChart.IsSnapshotDataReady();
    // A reserved chart of 225 by 75 with text 60 high and a bottom margin of 5 gives a height of
    // 140, or 65 when no chart data is ready. The width is the larger of chart and text with
    // margins, so text needing 160 leaves it at 225.
    r.nImageHeight = chart ? r.nImageHeight + height : height;
    r.nImageWidth =
        std::max(r.nImageWidth, static_cast<int>(rect.Width() + r.rcMargins.left + r.rcMargins.right));
    // Marks the tip as drawn: GetTipText then returns the graphics flag instead of copying text.
    tip.Text.Empty();
}

int CSnapshotPopup::MeasureHeight(CDC* dc, const CString& text, int width, CFont* font)
{
    CFont* old = dc->SelectObject(font);
    CRect r(0, 0, width, 0);
    dc->DrawText(text, &r, kMeasureFlags);
    dc->SelectObject(old);
    return r.Height();
}

int CSnapshotPopup::DrawLabelsAndValues(TDraw& d, const CString& labels, const CString& values)
{
    CRect rect(d.Content);
    rect.left += 3;
    // Each block is measured in the font it is drawn with, since bold and normal text can wrap
    // differently. Heights of 56 and 70 return 70, so what follows clears both.
    const int labelsHeight = MeasureHeight(d.DC, labels, rect.Width(), m_pBold.get());
    const int valuesHeight = MeasureHeight(d.DC, values, rect.Width(), m_pNormal.get());
    CFont* old = d.DC->SelectObject(m_pBold.get());
    CRect place(rect);
    d.DC->DrawText(labels, &place, kDrawFlags);
    d.DC->SelectObject(m_pNormal.get());
    place = rect;
    d.DC->DrawText(values, &place, kDrawFlags);
    d.DC->SelectObject(old);
    return std::max(labelsHeight, valuesHeight);
}

// Draws over the block from the same corner as the labels, so leading line breaks in the text
// choose its line. The colour goes back to black, which later text relies on, and the content's
// top stays where it is.
void CSnapshotPopup::DrawOverlay(TDraw& d, const CString& text, COLORREF colour)
{
    CRect rect(d.Content);
    rect.left += 3;
    CFont* old = d.DC->SelectObject(m_pNormal.get());
    d.DC->SetTextColor(colour);
    d.DC->DrawText(text, &rect, kDrawFlags);
    d.DC->SetTextColor(0);
    d.DC->SelectObject(old);
}

void CSnapshotPopup::MoveBelowText(TDraw& d, int textHeight)
{
    // A top of 10, text 70 high and a bottom margin of 5 give 85. MeasureText added the same
    // margin, so the chart fits the reserved height.
    d.Content.top += textHeight + d.Request->rcMargins.bottom;
}

void CSnapshotPopup::DrawGauge(TDraw& d, int confidence)
{
    CRect rect(d.Content.left, d.Content.top, d.Content.right, d.Content.top + m_GaugeSize.cy);
    d.Content.top = rect.bottom;
    m_Gauge.pDC = d.DC;
    // Keeps the position within the gauge's 0 to 100: a confidence of 130 is shown as 100.
    m_Gauge.nPos = std::clamp(confidence, m_Gauge.nMin, m_Gauge.nMax);
    CFont* old = d.DC->SelectObject(m_pSmall.get());
    d.DC->SetTextColor(0);
    d.DC->DrawEdge(&rect, EDGE_SUNKEN, BF_RECT);
    // Leaves room for the sunken edge: a frame from 100 to 115 holds a bar from 102 to 113.
    rect.DeflateRect(2, 2);
    m_Gauge.rect = rect;
    DrawProgressBar(&m_Gauge);
    d.DC->SelectObject(old);
    // The gauge outlives the request, so it must not keep a pointer to its device context.
    m_Gauge.pDC = nullptr;
}

void CSnapshotPopup::FillPricesAfterChart(CZEVAPortfolioInvestment& investment, int drawn)
{
    // Prices filled in here can turn a last price of 0 into a real one, which the view notices
    // after the call and answers with a quote request.
    if (drawn == 1) investment.FillPricesFromSeries();
}

// ---- notes and trend ----------------------------------------------------------------------------

BOOL CSnapshotPopup::BuildNotesTip(TTip& tip)
{
    const CString notes = tip.Investment->GetNotes();
    if (notes.IsEmpty()) return FALSE;
    tip.Text = notes;
    // There is no chart, so the text and margins alone decide the size.
    MeasureIfDrawn(tip, CSize(0, 0));
    return TRUE;
}

BOOL CSnapshotPopup::DrawNotes(TDraw& d)
{
    const CString notes = d.Investment->GetNotes();
    if (notes.IsEmpty()) return FALSE;
    CRect rect(d.Content.left + 6, d.Content.top + 3, d.Content.right - 6, d.Content.bottom);
    CFont* old = d.DC->SelectObject(m_pNormal.get());
    d.DC->DrawText(notes, &rect, kDrawFlags);
    d.DC->SelectObject(old);
    return TRUE;
}

BOOL CSnapshotPopup::BuildTrendTip(TTip& tip)
{
    // Relies on GetTipText choosing this kind only with a device context, which comes with a
    // request.
    ReserveChart(tip, m_TrendSize.cx, m_TrendSize.cy);
    tip.Text = FormatHeader(tip.Quote, 2, FALSE);
    MeasureText(tip, CRect(0, 0, kMeasureWidth, 0), m_pNormal.get());
    return TRUE;
}

BOOL CSnapshotPopup::DrawTrend(TDraw& d)
{
    const int height =
        DrawLabelsAndValues(d, FormatHeader(d.Quote, 0, FALSE), FormatHeader(d.Quote, 1, FALSE));
    // The chart gets whatever height is left below the text, so this must come before
    // DrawQuoteHistory.
    MoveBelowText(d, height);
    return DrawQuoteHistory(*d.Investment, d.DC, d.Content, kMiniCloseColour, 1);
}
