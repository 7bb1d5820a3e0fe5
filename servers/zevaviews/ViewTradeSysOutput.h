// CViewTradeSysOutput: the view (5,1) "System Output" of the trade system group. A summary of the
// best trade signal's performance in three result columns (all data, evaluation part, test
// part) with optional long and short sections, a list of the current position and the last
// trade, and the price graph with the signal's trades. Every engine call and computation runs on
// the view's worker threads under the view's lock: an update worker that runs one pass more for
// any number of requests made during a pass, and one thread per request. The window's thread
// only starts them and writes what a pass worked out.
#pragma once

#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <vector>

#include "foundation/system/COMContainer.h"
#include "foundation/system/CoInitializer.h"
#include "foundation/trading/TTradeSysResults.h"
#include "platform/core/Sync.h"
#include "servers/zevaviews/TradeSysGraph.h"
#include "servers/zevaviews/TradeSysOutputModel.h"
#include "servers/zevaviews/ViewsBase.h"
#include "servers/zevaviews/ZEVAViewsImp.h"
#include "uilib/InteractiveGraphWnd.h"
#include "uilib/ListCtrlExt.h"

class CPriceDataFile;
struct TTradeSysParams;

inline constexpr UINT kTrainingTimeTimerId = 1;
inline constexpr UINT kTrainingTimeTimerMs = 60010;

// The requests of the view's request threads.
enum eTradeSysRequest : int {
    kRequestFileOpened = 0,
    kRequestFileClosed = 1,
    kRequestLoadPrices = 2,
    kRequestEnginesLinked = 3,
    kRequestLinkTradeSystem = 4,
    kRequestReset = 5,
};

// The status text of the summary list.
const char* TradeSysStatusText(int generations);

class CViewTradeSysOutput : public CViewsBase {
public:
    CViewTradeSysOutput();
    ~CViewTradeSysOutput() override;

    static std::unique_ptr<CViewsBase> MakeView(const TViewCreateArgs& args);

    BOOL Initialize(CWnd* parent, CWnd* viewArea, CCOMContainer* container, CZEVAProgMngr* progMngr);
    BOOL ShowViewWindow(int nCmdShow) override;
    BOOL ResizeView(int nXDif, int nYDif, BOOL bRedraw) override;
    LRESULT ReleaseEngines() override;
    void LinkTradeSystem() override { PostRequest(kRequestLinkTradeSystem); }

    void RequestUpdate();
    BOOL PostRequest(int code);

    CListCtrlExt& GetSummaryList() { return m_SummaryList; }
    CListCtrlExt& GetPositionList() { return m_PositionList; }
    CInteractiveGraphWnd& GetGraph() { return m_Graph; }
    int GetSignalKind() const { return m_nSignalKind.load(); }
    int GetPassCount() const { return m_nPasses.load(); }
    int GetShownPasses() const { return m_nShownPasses; }
    int GetGenerationsSurvived() const { return m_nGenerationsSurvived.load(); }
    BOOL IsUpdating() const { return m_bWorker.load() != 0; }
    BOOL IsStopped() const { return m_bStop.load() != 0; }
    // Waits, serving sent messages, until no worker, request thread or load runs.
    void WaitForThreads();
    // A copy of the results record the view holds.
    TTradeSysResults CopyResults();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnDestroy();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
    afx_msg LRESULT OnFileClosed(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnFileOpened(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnEnginesLinked(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnFileOpening(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnGenerationDone(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnParamsChanged(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnReset(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSettingChanged(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnTrainingStateChanged(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnTradeSysResults(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnDataFileLoaded(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnPassDone(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnRequestDone(WPARAM wParam, LPARAM lParam);
    void OnExport();
    void OnPrintGraph();
    void OnSaveGraph();
    DECLARE_MESSAGE_MAP()

private:
    struct TPassOutcome;
    struct TRequest {
        CViewTradeSysOutput* view;
        int code;
    };

    static UINT UpdateThread(LPVOID param);
    static UINT RequestThread(LPVOID param);
    ITradeSystemBase* TradeSystem() const;
    BOOL Stopping() const;
    void RunUpdates();
    void UpdatePass();
    bool ComputeSummary(TPassOutcome& out);
    void ComputePositions(TPassOutcome& out);
    void CopyPriceArrays(TPassOutcome& out);
    void RunRequest(int code);
    void LoadPriceData();
    void ReadParams();
    BOOL CreateSignal(int kind);
    void SetupLists();
    void ShowStatusText();
    void WriteTrainingTime();
    void EmptyPositionValues();
    void ClearGraph();
    void SetGraphColors();
    void PaintOutcome(const TPassOutcome& outcome);
    void StyleHeadings(const std::vector<TSummaryRow>& rows);
    TTradeGraphData GraphData(const TPassOutcome& outcome);
    void PruneRequests();

    CInteractiveGraphWnd m_Graph;
    CListCtrlExt m_PositionList;
    CListCtrlExt m_SummaryList;
    CCOMContainer m_SignalContainer;
    std::atomic<int> m_nSignalKind{-1};
    std::unique_ptr<CPriceDataFile> m_pPriceFile;
    CCoInitializer m_CoInitializer;
    TGraphLine<float> m_PriceLine, m_VolumeLine;
    stGraphFrame m_PriceFrame, m_TimeFrame;
    CFont m_Font1, m_Font2, m_FontMedium, m_FontHeavy;
    stListExportOptions m_ExportOptions;
    TTradeGraphPens m_Pens;
    std::atomic<int> m_nGenerationsSurvived{-1};
    // The loaded price arrays, read under the view's lock.
    int m_nEntries = 0;
    const __int64* m_pTimes = nullptr;
    const float *m_pClose = nullptr, *m_pOpen = nullptr, *m_pHigh = nullptr, *m_pLow = nullptr,
                *m_pVolume = nullptr;
    std::vector<__int64> m_DateTimes; // dates widened when the file has no times
    BOOL m_bOhlc = FALSE;
    BOOL m_bVolume = FALSE;
    BOOL m_bIntraday = FALSE;
    std::atomic<int> m_bNeedRefresh{0};
    std::atomic<int> m_bLoadPending{0};
    std::atomic<int> m_bStop{0};
    std::atomic<int> m_bCreatingSignal{0};
    std::atomic<int> m_bWorker{0};
    std::atomic<int> m_bReRequest{0};
    std::atomic<int> m_nLoadCode{0};
    TTransactionsGroup m_DisplayGroup;
    TTradeSysParams* m_pParams = nullptr;
    TTradeSysResults m_Results;
    std::mutex m_PendingLock; // the results a message brought, until the next pass takes them
    std::unique_ptr<TTradeSysResults> m_pPendingResults;
    HCURSOR m_hWaitCursor = nullptr;
    int m_nMenuTarget = -1;
    CCriticalSection m_Lock;
    std::list<std::unique_ptr<CViewWorker>> m_Requests;
    std::mutex m_StartLock; // the update worker's start and end
    std::atomic<int> m_nPasses{0};
    int m_nShownPasses = 0;
    BOOL m_bCreated = FALSE;
};
