// CViewFundamentals: the view (1,2) "Fundamental Information": the security's total and partial
// fundamental scores and its figures with coloured values and remarks, the "Update Now" button of
// the manual mode, the mode's check box and the list's export.
#pragma once

#include "platform/gui/DispatchMap.h"
#include "servers/zevaviews/FundamentalsModel.h"
#include "servers/zevaviews/ViewsBase.h"
#include "servers/zevaviews/ZEVAViewsImp.h"
#include "uilib/ListCtrlExt.h"
#include "uilib/QXControlWrappers.h"

class CStockAnalysis;

class CViewFundamentals : public CViewsBase {
public:
    static constexpr UINT_PTR kRetryTimer = 35;
    static constexpr UINT kRetryMs = 500;
    // Busy answers asked again before the request is dropped.
    static constexpr int kMaxRetries = 5;

    CViewFundamentals();
    ~CViewFundamentals() override;

    static std::unique_ptr<CViewsBase> MakeView(const TViewCreateArgs& args);

    BOOL Create(CWnd* parent, CWnd* viewArea, CCOMContainer* container, CZEVAProgMngr* progMngr);
    BOOL ResizeView(int nXDif, int nYDif, BOOL bRedraw) override;

    // TRUE when the request was handed to the fundamental data object.
    BOOL RequestUpdate(BOOL force);
    void ShowValues();
    void ClearValues();
    void UpdateButtons();
    // The list written to path in the kind its extension names; FALSE (reported) on failure.
    BOOL ExportToPath(const CString& path);
    // The export's title, also the suggested file name.
    CString ExportTitle() const;

    CListCtrlExt& GetList() { return m_List; }
    BOOL IsRetrieving() const { return m_bRetrieving; }
    BOOL IsManual() const { return m_bManual; }
    int GetRetries() const { return m_nRetries; }
    CWnd& GetUpdateButton() { return m_Update; }
    CWnd& GetExportButton() { return m_Export; }
    CWnd& GetManualCheck() { return m_Manual; }
    // Opens the written file as the user's export does; tests keep it closed.
    BOOL m_bOpenExport = TRUE;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg LRESULT OnFileOpened(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnDataRetrieved(WPARAM wParam, LPARAM lParam);
    afx_msg void OnExport();
    afx_msg void OnManualUpdateClick();
    afx_msg void OnUpdateNow();
    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()

private:
    void SetupList();
    CStockAnalysis* Analysis() const;
    CString Symbol() const;
    void ResizeControls(int nXDif, int nYDif);

    CListCtrlExt m_List;
    CQXButtonCtrl m_Update;
    CQXButtonCtrl m_Export;
    CQXCheckCtrl m_Manual;
    BOOL m_bManual = FALSE;
    BOOL m_bForce = FALSE;
    BOOL m_bRetrieving = FALSE;
    int m_nRetries = 0;
    HCURSOR m_hWaitCursor = nullptr;
    stListExportOptions m_ExportOptions;
    BOOL m_bCreated = FALSE;
};
