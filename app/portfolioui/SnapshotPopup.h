// The portfolio list's snapshot pop-ups: for the cell under the mouse, a block of labels and
// values about the row's investment (by the cell's column) or group, measured for the list's tip
// window and drawn into it with a mini chart or a confidence gauge below the text.
#pragma once

#include <memory>

#include "platform/core/String.h"
#include "platform/core/Time.h"
#include "platform/gui/DC.h"
#include "uilib/ListCtrlExt.h"
#include "uilib/ProgressCtrlExt.h"
#include "uilib/ToolTipCtrlExt.h"

class CPortfolioGroup;
class CZEVAPortfolioInvestment;

enum ESnapshotKind : int {
    kSnapshotNone,
    kSnapshotNotes,
    kSnapshotQuote,
    kSnapshotNews,
    kSnapshotTrend,
    kSnapshotRetracement,
    kSnapshotFundamentals,
    kSnapshotPosition,
    kSnapshotPrediction,
    kSnapshotTradeSystem,
};

// The pop-up kind of a list column id.
ESnapshotKind SnapshotKindOfColumn(int columnId);

// The value divided by 1000 up to three times while it is at least 1000, with "K", "M" or "B".
CString AbbreviateNumber(double value, int decimals);

// n line breaks: places a value on line n of a drawn pop-up.
inline CString SnapshotLines(int n)
{
    return CString('\n', n);
}

// Copies text into a tip buffer of size characters (the terminator included); a longer text is
// cut to size - 4 characters and "..." follows.
void CopyTipText(const CString& text, char* buffer, int size);

// The quote fields of one investment, read once under its lock so one pop-up shows one quote.
struct TSnapshotQuote {
    CString Name;
    CString Symbol;
    CString DataLocation;
    CString PredictionFile;
    CTime QuoteTime;
    float Last = 0;
    float NetChange = 0;
    float Open = 0;
    float Low = 0;
    float High = 0;
    float Bid = 0;
    float Ask = 0;
    int BidSize = 0;
    int AskSize = 0;
    int Volume = 0;
    int EstVolume = 0;
    int AvgVolume = 0;
    float Week52Low = 0;
    float Week52High = 0;
    float Dividend = 0;
    float Earnings = 0;
    float EstEarnings = 0;
    float PERatio = 0;
    float Yield = 0;
    float Beta = 0;
    double MarketCap = 0;
    double EstVolumeRatio = 1;
    float HighLevels[3] = {};
    float LowLevels[3] = {};
    int FractionMode = 5;
    int PriceDecimals = 2;
    int QuoteCount = 0;

    static TSnapshotQuote Read(CZEVAPortfolioInvestment& investment);
    // Last minus change while there is a last price (or the symbol holds ".Z"), else 0.
    float PriorClose() const;
    float ChangePercent() const;
    BOOL HasBidAsk() const { return Bid > 0 && Ask > 0; }
    BOOL HasEstVolume() const { return EstVolume > 0 && AvgVolume > 0; }
};

class CSnapshotPopup {
public:
    static constexpr COLORREF kGaugeColour = 0xD6FF;
    static constexpr COLORREF kGreen = 0x7F00;
    static constexpr COLORREF kRed = 0xF5;

    CSnapshotPopup();
    CSnapshotPopup(const CSnapshotPopup&) = delete;
    CSnapshotPopup& operator=(const CSnapshotPopup&) = delete;
    ~CSnapshotPopup();

    // The tip of a cell: info's sub-item holds the column id (set to 3 when the trend falls back
    // to the quote); extended may be null. TRUE when the list is to show a pop-up.
    BOOL GetTipText(CPortfolioGroup* group, CZEVAPortfolioInvestment* investment, int priceMode,
                    NMLVGETINFOTIP* info, stListInfoTip* extended, const int predictionRanges[3]);
    // Draws into the request's image area; TRUE when the content was drawn.
    BOOL Draw(CPortfolioGroup* group, CZEVAPortfolioInvestment* investment, int priceMode,
              stTipImageRequest* request, int columnId, const int predictionRanges[3]);

    // Mode 0 labels, 1 values, 2 both; bid and ask lines only when asked and both are above 0.
    CString FormatHeader(const TSnapshotQuote& q, int mode, BOOL withBidAsk) const;
    CString FormatFundamentals(const TSnapshotQuote& q, int mode) const;
    // A price in the request's price mode.
    CString Price(const TSnapshotQuote& q, float price) const;

    CFont* GetBoldFont() const { return m_pBold.get(); }
    CFont* GetNormalFont() const { return m_pNormal.get(); }
    const stProgressBar& GetGauge() const { return m_Gauge; }

private:
    // What one tip request builds on.
    struct TTip {
        CZEVAPortfolioInvestment* Investment = nullptr;
        TSnapshotQuote Quote;
        CDC* DC = nullptr;
        stListInfoTip* Request = nullptr;
        CString Text;
        BOOL Graphics = FALSE;
        const int* Ranges = nullptr;
    };
    // What one draw request builds on.
    struct TDraw {
        CZEVAPortfolioInvestment* Investment = nullptr;
        TSnapshotQuote Quote;
        CDC* DC = nullptr;
        stTipImageRequest* Request = nullptr;
        CRect Content;
        const int* Ranges = nullptr;
    };

    void MeasureText(TTip& tip, CRect rect, CFont* font);
    // The graphics flag and the kind's chart size in the request, before measuring.
    void ReserveChart(TTip& tip, int width, int height);
    // With a device context: the chart size reserved, then the text measured in the normal font.
    void MeasureIfDrawn(TTip& tip, CSize chart);
    // Labels in bold and values in the normal font from the labels rectangle; the taller height.
    int DrawLabelsAndValues(TDraw& d, const CString& labels, const CString& values);
    void DrawOverlay(TDraw& d, const CString& text, COLORREF colour);
    // The content's top below the text and the bottom margin.
    void MoveBelowText(TDraw& d, int textHeight);
    void DrawGauge(TDraw& d, int confidence);
    int MeasureHeight(CDC* dc, const CString& text, int width, CFont* font);

    BOOL BuildNotesTip(TTip& tip);
    BOOL DrawNotes(TDraw& d);
    BOOL BuildTrendTip(TTip& tip);
    BOOL DrawTrend(TDraw& d);
    BOOL BuildQuoteTip(TTip& tip);
    BOOL DrawQuote(TDraw& d);
    BOOL BuildNewsTip(TTip& tip);
    BOOL DrawNews(TDraw& d);
    BOOL BuildRetracementTip(TTip& tip);
    BOOL DrawRetracement(TDraw& d);
    BOOL BuildFundamentalsTip(TTip& tip);
    BOOL DrawFundamentals(TDraw& d);
    BOOL BuildPredictionTip(TTip& tip);
    BOOL DrawPrediction(TDraw& d);
    BOOL BuildTradeSystemTip(TTip& tip);
    BOOL DrawTradeSystem(TDraw& d);
    BOOL BuildPositionTip(TTip& tip);
    BOOL DrawPosition(TDraw& d);
    BOOL BuildGroupTip(CPortfolioGroup* group, CZEVAPortfolioInvestment* investment, TTip& tip);
    BOOL DrawGroup(CPortfolioGroup* group, CZEVAPortfolioInvestment* investment, TDraw& d);

    // After a drawn mini chart: the investment's prices from the series when no quote came yet.
    static void FillPricesAfterChart(CZEVAPortfolioInvestment& investment, int drawn);

    int m_nPriceMode = 1;
    std::unique_ptr<CFont> m_pBold;
    std::unique_ptr<CFont> m_pSmall;
    std::unique_ptr<CFont> m_pNormal;
    stProgressBar m_Gauge;
    CSize m_TrendSize{210, 75};
    CSize m_RetracementSize{250, 90};
    CSize m_ChartSize{225, 75};
    CSize m_GaugeSize{225, 15};
    // The price format of the request when prices are not written by the investment.
    CString m_strPriceFormat;
};
