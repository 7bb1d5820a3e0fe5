// CToolTechChart: the "Advanced Charting" tool. It lists the portfolio's investments; the one the
// user selects has its price history loaded, its moving averages and indicators computed and drawn
// into the chart, and its data file kept current in the background through the retrieval server,
// the chart reloading when new data arrives.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "foundation/analysis/Random.h"
#include "graphs/TechAnalysisWnd.h"
#include "platform/gui/CommonControlObjects.h"
#include "servers/zevatools/host/ToolsBase.h"
#include "servers/zevatools/techchart/TechChartState.h"
#include "servers/zevatools/tools/DataFileUpdate.h"
#include "uilib/ListCtrlExt.h"

class CMenuExt;
class CZEVAPortfolioInvestment;

// The delay before the next update of a file: until the next expected bar, plus time for the data
// to arrive (10 s with real-time data, 1210 s without) for intraday files; never below 60 s. 0 when
// no next time is known.
int TechChartUpdateDelay(CTime now, CTime next, BOOL intraday, BOOL realTime);

// The stock list's text of a data-file name: without ".csv", "24H" as "@", and an intraday file's
// "~5" as " (5 min)".
CString TechChartStockText(const CString& dataFileName);

class CToolTechChart : public CToolsBase {
public:
    static constexpr int kTechChartKind = 2;
    static constexpr UINT kHelpContext = 3717;
    static constexpr UINT_PTR kUpdateTimer = 3;
    static constexpr UINT kInsufficientDataMessage = 9005;
    static constexpr int kMinChartWidth = 232;

    CToolTechChart();
    ~CToolTechChart() override;

    int Create(CWnd* parent, CWnd* viewCtrl, CPortfolio* portfolio, CZEVAProgMngr* progMngr,
               CCOMContainer* container, RECT* clientRect = nullptr) override;
    BOOL ShowTool(int nCmdShow) override;
    void ResizeTool(int dx, int dy, BOOL repaint) override;
    void OnViewRequest(const TViewRequest* request) override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    // Runs a command of menu 952; FALSE for another id.
    BOOL RunCommand(UINT id);
    // The show and grid commands' common body: a failed line answers with string 9005 and stays
    // off; otherwise the switch is inverted, written and the chart redrawn.
    void ToggleSetting(int& flag, int failed, const char* key);
    void SetDataRange(int range);
    void SetGraphScaling(int scaling);
    void SetGraphType(int type);
    void Customize();
    // Checks, greys, renames and removes the items of menu 952 before it shows.
    void PrepareChartMenu(CMenuExt* menu);
    // Selects the stock-list item of the symbol, trying the hint index first.
    void SelectStockBySymbol(const CString& symbol, int hint);

    // Loads an investment (index 0 or more), reloads the current one (-1) or re-initialises the
    // data object for the range and reloads (-2); 1 when the chart was loaded and drawn.
    int LoadChartData(int index);
    // Starts the background update of the investment's data file; false with nothing to update.
    bool RequestOnlineUpdate(CZEVAPortfolioInvestment* investment);
    // On the window thread after an update: reloads when the file is the displayed one's, and
    // sets timer 3 for the next update.
    void OnDataFileUpdated(const TDataFileUpdate& update);
    void ScheduleNextDataUpdate(const TDataFileUpdate& update);

    void ShowChartMessage(const CString& text);
    // The whole chart into the chart window's picture, or the message when there is nothing to draw.
    void RedrawChart();
    // The panes, scales and lines; withVolume FALSE suppresses the volume pane.
    void DrawChart(BOOL withVolume);
    // Bars or candles of the four series over the rectangle; 0 without drawing when a series or the
    // rectangle is missing.
    int DrawPriceBars(CDC* dc, const RECT& rect, double min, double max, const double* close,
                      const double* open, const double* high, const double* low, BOOL candles, int count);
    void DrawTransactionMarks();
    // The chart window's plot area for the largest price label, less the second scale's room.
    void GetPlotRect(RECT* rect);
    // The inverting cross-hair at a point of the chart window; (-10, -10) erases it.
    void DrawCrossHair(CPoint point);
    // Forgets the cross-hair's rectangles (the picture under them was replaced).
    void ForgetCrossHair();
    // Whether the volume pane is drawn.
    bool IsVolumeShown() const;
    // Rebuilds the values list's rows for the lines shown.
    void FillValuesList();
    // Writes one bar's values into the rows (clamped to the displayed bars).
    void ShowValuesAtBar(int bar);
    // Deletes the compared securities' lines.
    void ClearExtraLines();
    // Loads the investment's closes as the next compared line over the displayed bars; false when
    // its data cannot be loaded (it is left out).
    bool AddComparedSecurity(int index);
    // The colour of the position-th compared line (from 1): "XTRLine%iColor", or a random one
    // stored there at once.
    COLORREF ComparedLineColor(int position);
    // The price texts of the axis and the values list.
    bool UsePriceFractions() const;
    CString AxisPriceFormat() const;
    CString AxisPriceText(double price) const;
    CString PriceText(double price) const;
    int LabelWidth(const CString& text);
    CString GetStockText(int index) const;
    int GetStockImage(int index) const;
    // The first selected stock-list item, -1 for none.
    int GetFirstSelected() const;
    BOOL IsDataLoaded() const { return m_nEntries > 0; }

    // What the update thread runs and the clock of the schedule; tests put their own in place.
    using TUpdateRunner = std::function<int(TDataFileUpdate& update)>;
    void SetUpdateRunner(TUpdateRunner runner) { m_UpdateRunner = std::move(runner); }
    void SetClock(std::function<CTime()> now) { m_Now = std::move(now); }
    // Waits for the update threads, serving the messages sent to this thread meanwhile.
    void JoinUpdateThreads();

    TTechChartState m_State;
    CListCtrl m_StockList;
    CListCtrlExt m_ValuesList;
    CTechAnalysisWnd m_Chart;
    CImageList m_StockImages;
    int m_bCreated = 0;

    // The loaded view of the data object: index 0 is the first displayed bar.
    int m_nEntries = 0;
    int m_nWarmUp = 0;
    double* m_pClose = nullptr;
    double* m_pOpen = nullptr;
    double* m_pHigh = nullptr;
    double* m_pLow = nullptr;
    double* m_pVolume = nullptr;
    LONGLONG* m_pTimes = nullptr;
    LONGLONG* m_pDates = nullptr;
    int m_nCurrent = -1;
    int m_nPrimary = -1;
    int m_nSelectedHint = -1;
    int m_nMouseBar = -1;
    int m_nPriceDecimals = 2;
    CString m_strLoadedPath;
    // How many loads reached the chart.
    int m_nLoads = 0;
    // The last delay timer 3 was set to, in seconds (0: not set).
    int m_nLastUpdateDelay = 0;
    // The scales of the last drawing.
    double m_dPriceMin = 0;
    double m_dPriceMax = 0;
    double m_dOverlayMin = 0;
    double m_dOverlayMax = 0;
    int m_nExtraRightMargin = 0;
    RECT m_rcPlot{};
    // The cross-hair's drawn rectangles: price vertical, price horizontal, volume vertical and
    // horizontal.
    RECT m_rcCross[4]{};
    bool m_bCross[4]{};
    // A compared security: its line of percent changes over the displayed bar count, of which the
    // last Values are real, and its symbol.
    struct TExtraLine {
        std::unique_ptr<TGraphLine<double>> Line;
        int Values = 0;
        CString Name;
    };
    std::vector<TExtraLine> m_ExtraLines;
    // The values list's rows in order, each with the text of its value at a bar.
    std::vector<std::function<CString(int bar)>> m_ValueRows;
    int m_nShownBar = -1;
    CRandomGenerator m_Random{CRandomGenerator::kLargestModulus};

protected:
    afx_msg LRESULT OnPortfolioNotice(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnPortfolioOpened(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnPrepareMenu(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnFileUpdated(WPARAM wParam, LPARAM lParam);
    afx_msg void OnGetDispInfo(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    void ResetStockList();
    void ClearLoadedData();
    void RunUpdate(TDataFileUpdate update);

    CFont m_ChartMessageFont;
    CString m_strMessage;
    std::mutex m_UpdatesLock;
    std::set<std::string> m_UpdatesUnderWay;
    // The update threads, each with the flag it raises as it ends; ended ones are joined at the
    // next request.
    struct UpdateThread {
        std::thread Thread;
        std::shared_ptr<std::atomic<bool>> Ended;
    };
    std::mutex m_ThreadsLock;
    std::vector<UpdateThread> m_UpdateThreads;
    TUpdateRunner m_UpdateRunner;
    std::function<CTime()> m_Now;
};
