// CViewsBase: the base of every view of the views server, a modeless child dialog laid over the
// main program's view area. It registers the view with the program manager's broker, keeps the
// open file's engines and the link to the file's portfolio investment, and runs the view's
// worker thread by the rules every view keeps: a stop flag ends the worker at its next check, the
// user-interface thread waits for it only while serving sent messages, and while it runs the
// view answers the release and reload questions busy.
#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include "portfolio/AlertNotices.h"
#include "uilib/QXDialog.h"

class CCOMContainer;
class CFont;
class CWinThread;
class CZEVAProgMngr;
struct TViewRequest;

// One worker thread of a view. Its thread object is kept until the worker has ended.
class CViewWorker {
public:
    CViewWorker() = default;
    ~CViewWorker();
    CViewWorker(const CViewWorker&) = delete;
    CViewWorker& operator=(const CViewWorker&) = delete;

    // Starts proc(param) with the stop flag cleared; FALSE when a worker still runs or the thread
    // cannot start.
    BOOL Start(UINT (*proc)(LPVOID), LPVOID param);
    BOOL IsRunning() const;
    void RequestStop() { m_bStop.store(true); }
    bool StopRequested() const { return m_bStop.load(); }
    // Asks the worker to stop and waits, serving sent messages, until it has ended.
    void StopAndWait();

private:
    std::unique_ptr<CWinThread> m_pThread;
    std::atomic<bool> m_bStop{false};
};

class CViewsBase : public CQXDialog {
public:
    CViewsBase(const CString& name, UINT templateId, CWnd* parent = nullptr);
    ~CViewsBase() override;

    // Creates the view window from its template over the view area, registers it with the broker
    // and links the investment; TRUE at once when the window exists.
    BOOL Create(CWnd* parent, CWnd* viewArea, CCOMContainer* container, CZEVAProgMngr* progMngr,
                RECT* clientRect = nullptr);
    void AlignToViewArea();
    // Grows the view's controls from the template's client size (designed) to the view's.
    void FitControlsFrom(const CRect& designed);
    // nYDif 10000 fits the view to the view area again and leaves 0 in nYDif; otherwise the view
    // grows by (nXDif, nYDif). FALSE without a parent.
    BOOL Resize(int nXDif, int& nYDif);
    BOOL ShowView(int nCmdShow);
    // The program's Ctrl keys (Ctrl+S saves) work from a view as from anywhere in the window.
    BOOL PreTranslateMessage(MSG* pMsg) override;
    // Asks the registered windows for the open file's investment; TRUE when one is linked.
    BOOL LinkInvestment();
    // The width of a price as the view writes it: the linked investment's fraction format when
    // the program shows fractions, else the format string.
    int MeasurePriceText(CDC* dc, CFont* font, float value, LPCSTR format);
    // Writes a price in the linked investment's own format, or with the format string once the
    // investment is gone.
    std::function<CString(float)> InvestmentPriceFormat(LPCSTR fallback) const;
    // Posts a request to show a view to the main view, which takes the record over; when the post
    // fails the record is freed here.
    BOOL PostViewRequest(std::unique_ptr<TViewRequest> request);

    // ---- what the view manager calls; views override what they do beyond the base
    virtual BOOL ShowViewWindow(int nCmdShow) { return ShowView(nCmdShow); }
    virtual BOOL ResizeView(int nXDif, int nYDif, BOOL bRedraw);
    virtual void SetOptimizedTraining(BOOL value) { m_bOptimizedTraining = value; }
    virtual void LinkTradeSystem() {}
    // The answer to the release of the engines: UM_ANSWER_BUSY while the worker runs, else 0.
    virtual LRESULT ReleaseEngines();

    // The linked investment's handle (0 for none); reach it only through
    // CZEVAPortfolioInvestment::WithInvestment.
    InvestmentHandle GetInvestment() const { return m_hInvestment; }
    // FALSE from the moment the view let the price data be reloaded until they are loaded again:
    // meanwhile the security data's arrays are not to be read.
    BOOL CanReadPriceData() const { return !m_bPriceDataReleased; }
    CZEVAProgMngr* GetProgMngr() const { return m_pProgMngr; }

    BOOL m_bOptimizedTraining = FALSE;
    CWnd* m_pViewArea = nullptr;
    CCOMContainer* m_pCOMContainer = nullptr;
    InvestmentHandle m_hInvestment = 0;
    BOOL m_bInvestmentFraction = FALSE;
    int m_nViewValue1 = 0;
    int m_nViewValue2 = 0;
    int m_nShowCmd = SW_HIDE;
    CViewWorker m_Worker;
    BOOL m_bPriceDataReleased = FALSE;

protected:
    afx_msg void OnDestroy();
    afx_msg LRESULT OnFileCleared(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnFileInitialized(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnOpeningFile(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnDataReloadQuery(WPARAM wParam, LPARAM lParam);
    // Views that handle UM_DATALOADED themselves call this first.
    afx_msg LRESULT OnDataLoaded(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnReleaseEngines(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    CZEVAProgMngr* m_pProgMngr = nullptr;
};
