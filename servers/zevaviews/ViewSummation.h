// CViewSummation: the view (1,1) "Summation": one page summing up the open security: its quote,
// the prediction system's confidence, direction and estimates with the chaos and extrapolation
// verdicts, the trade system's confidence and last position, and the fundamental score, over a
// chart of the last bars with the predictions and the trades.
#pragma once

#include <functional>
#include <vector>

#include "foundation/trading/TPredSysResults.h"
#include "foundation/trading/TTradeSysResults.h"
#include "graphs/TechAnalysisWnd.h"
#include "platform/gui/CommonControlObjects.h"
#include "servers/zevaviews/SummationModel.h"
#include "servers/zevaviews/TradeSysGraph.h"
#include "servers/zevaviews/ViewsBase.h"
#include "servers/zevaviews/ZEVAViewsImp.h"
#include "uilib/GraphFrame.h"
#include "uilib/ListCtrlExt.h"
#include "uilib/MenuExtStyle.h"
#include "uilib/TGraphLine.h"

struct TFinancialQuote;

// The rows of the summation list.
enum eSummationRow : int {
    // The values are row positions in the list, and the gaps matter: 7, 14, 15, 18 and 24 have no
    // name of their own. kSummationRows is one past the last row, 28, so a row added at the end
    // must raise it as well.
    kSumRowBasic = 0,
    kSumRowName = 1,
    kSumRowCurrent = 2,
    kSumRowChange = 3,
    kSumRowPrevClose = 4,
    kSumRowOpen = 5,
    kSumRowVolume = 6,
    kSumRowPredSys = 8,
    kSumRowConfidence = 9,
    kSumRowDirection = 10,
    kSumRowCorrelation = 11,
    kSumRowTrainDate = 12,
    kSumRowEstimate1 = 13,
    kSumRowChaos = 16,
    kSumRowExtrapolation = 17,
    kSumRowTradeSys = 19,
    kSumRowTradeConfidence = 20,
    kSumRowPosition = 21,
    kSumRowAnnualReturn = 22,
    kSumRowTradeTrainDate = 23,
    kSumRowFundamental = 25,
    kSumRowFundScore = 26,
    kSumRowRange = 27,
    kSumRowAvgVolume = 28,
    kSummationRows = 29,
};

// Where the last chart painting put its parts.
struct TSummationChartLayout {
    // Until a painting fills the record the rectangles are empty and minimum equals maximum, both
    // 0. Code that scales prices by maximum - minimum must first know that a chart has been
    // painted.
    CRect plot{0, 0, 0, 0};
    CRect price{0, 0, 0, 0};
    float minimum = 0, maximum = 0;
    int bars = 0, future = 0;
    bool beyond = false;       // the last trade runs past the bars
    bool futureFilled = false; // the future zone was shaded
    COLORREF lastTradeColour = 0;
};

// The view holds its list, chart and both result records by value, and the accessors return
// references into it. A caller that writes through such a reference changes what the view shows
// from, and must not keep it beyond the view's life.
class CViewSummation : public CViewsBase {
public:
    static constexpr const char* kSection = "SummationView";
    static constexpr int kGraceBars = 3;

    CViewSummation();
    ~CViewSummation() override;

    // The caller receives ownership through a base pointer. Deleting the view through that pointer
    // reaches ~CViewSummation because the base destructor is virtual, which the override on the
    // destructor makes the compiler check.
    static std::unique_ptr<CViewsBase> MakeView(const TViewCreateArgs& args);

    BOOL Create(CWnd* parent, CWnd* viewArea, CCOMContainer* container, CZEVAProgMngr* progMngr);
    BOOL ResizeView(int nXDif, int nYDif, BOOL bRedraw) override;
    void LinkTradeSystem() override;

    void RefreshAll();
    void ShowScores();
    void ShowPredictionSystem(BOOL withChart);
    void ShowTradeSystem(BOOL withChart);
    void ShowFundamentals();
    void ShowInvestmentQuote();
    void ShowQuote(const TFinancialQuote& quote);
    void ShowSecurityName(const CString& name, const CString& symbol);
    void RefreshChart();

    CListCtrlExt& GetList() { return m_List; }
    CTechAnalysisWnd& GetChart() { return m_Chart; }
    const TSummationChartLayout& GetChartLayout() const { return m_Layout; }
    TPredSysResults& GetPredResults() { return m_PredResults; }
    TTradeSysResults& GetTradeResults() { return m_TradeResults; }
    const CString& GetViewSymbol() const { return m_strSymbol; }
    // The time-axis format of the last painting.
    const CString& GetChartTimeFormat() const { return m_strTimeFormat; }
    // The index goes straight into a three-element array, so i must be 0, 1 or 2. With the initial
    // values, 1 gives 3.
    int GetPredictionPoint(int i) const { return m_nPredPoints[i]; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnDestroy();
    afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
    afx_msg void OnEditInvestment();
    // Handlers bound with ON_MESSAGE need exactly this shape, two message parameters in and an
    // LRESULT out, even where a handler has no use for the parameters.
    afx_msg LRESULT OnDataNotify(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnScoresReady(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnDisplaySettingsChanged(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnFileOpened(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnFundamentalsRetrieved(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnPredSysResults(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnTradeSysResults(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnLevel1Quote(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnTradeSystemChanged(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSettingChanged(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    void InitList();
    void ReadPredictionPoints();
    void LabelRows();
    // Both the label and the value are written unless the caller passes false for labelToo, which
    // suits refreshes where the label already stands.
    void SetCell(int row, const TSummationCell& cell, bool labelToo = true);
    void ShowEstimates();
    void ShowPredictionDirection();
    void ShowQuoteRows(float last, float change, float open, int volume);
    void UpdatePriceFormat();
    // The formatter is returned by value as a callable, so one choice of format can be made once
    // and then applied to many prices.
    std::function<CString(float)> PriceWriter(const CString& symbol, float value) const;
    BOOL TradeSystemReady() const;
    int BarsSince(CTime time) const;
    BOOL PaintChart(CDC* dc, const CRect& client, const LONGLONG* times, const float* close,
                    const float* open, const float* high, const float* low, int n, int p);
    void DrawTrades(CDC* dc, int pass, const LONGLONG* times, int n);
    void LayoutControls();

    CListCtrlExt m_List;
    CTechAnalysisWnd m_Chart;
    CImageList m_Images;
    BOOL m_bImages = FALSE;
    // These are the initial points, served by GetPredictionPoint. Its range and this array's size
    // must change together.
    int m_nPredPoints[3] = {1, 3, 5};
    int m_nKeyPoint = 2;
    BOOL m_bNamePending = TRUE;
    stMenuExtStyle m_MenuStyle;
    TPredSysResults m_PredResults;
    TTradeSysResults m_TradeResults;
    CString m_strSymbol;
    CString m_strTimeFormat;
    // A printf format for one floating-point value: 12.5 comes out as "12.50". Any replacement
    // must likewise take exactly one floating-point argument.
    CString m_strValueFormat = "%0.2f";
    CFont m_TimeFont, m_MediumFont;
    stGraphFrame m_Frame;
    std::vector<__int64> m_AxisTimes;
    TGraphLine<float> m_PriceLine, m_PredLine;
    TTradeGraphPens m_Pens;
    TSummationChartLayout m_Layout;
    struct TRemembered {
        bool set = false;
        int kind = -3, x = 0, y = 0;
    } m_Remembered[2];
    BOOL m_bSubscribed = FALSE;
    BOOL m_bCreated = FALSE;
};
