// CToolPriceDif: the "Price Difference" tool. For the chosen investment it computes the change of
// the close over a chosen span of bars, for every bar of the history, as a price difference or as
// a fraction of the earlier close, and shows their distribution as a histogram; the mouse over a
// bin writes how often changes of that size, and smaller or larger ones, occur.
#pragma once

#include "platform/gui/DispatchMap.h"
#include "servers/zevatools/host/ToolsBase.h"
#include "uilib/HistogramWnd.h"
#include "uilib/QXControlWrappers.h"
#include "uilib/SpinCtrlExt.h"

inline constexpr const char* kPriceDifSection = "PriceDif";

class CToolPriceDif : public CToolsBase {
public:
    static constexpr UINT kHelpContext = 3712;
    static constexpr int kLoadEntries = 1000;
    static constexpr int kMaxSpan = 30;

    CToolPriceDif();
    ~CToolPriceDif() override;

    int Create(CWnd* parent, CWnd* viewCtrl, CPortfolio* portfolio, CZEVAProgMngr* progMngr,
               CCOMContainer* container, RECT* clientRect = nullptr) override;
    BOOL ShowTool(int nCmdShow) override;
    void ResizeTool(int dx, int dy, BOOL repaint) override;
    void OnViewRequest(const TViewRequest* request) override;
    void DoDataExchange(CDataExchange* pDX) override;

    void OnSymbolChange();
    void OnPercentChange();
    void LoadData();
    // The bin under the mouse, written into the info text.
    void ShowHoverText();

    CComboBox m_SymbolBox;
    CHistogramWnd m_Histogram;
    CQXCheckCtrl m_PercentCheck;
    CQXStaticCtrl m_Info;
    CQXStaticCtrl m_PeriodDisplay;
    CQXStaticCtrl m_SymbolLabel;
    CQXStaticCtrl m_PeriodLabel;
    CSpinCtrlExt m_Spin;
    int m_nBins = 0; // 0: the histogram chooses
    double* m_pChanges = nullptr;
    int m_nChangeCapacity = 0;
    CString m_strPath;
    int m_bCreated = 0;

protected:
    afx_msg void OnSymbolSelChange();
    afx_msg LRESULT OnSpinDelta(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnHistogramMouse(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnHistogramMenu(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnPortfolioNotice(WPARAM wParam, LPARAM lParam);
    afx_msg void OnRemoveOutliers();
    afx_msg void OnSaveGraph();
    afx_msg void OnPrintGraph();
    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()

private:
    void Layout(int dx, int dy);
    BOOL IsPercentChecked() const;
    CString FormatPrice(double value) const;
};
