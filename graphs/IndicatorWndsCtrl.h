// The indicator selection window: a window without a face that owns the eight pages shown in the
// host's tab control, the coefficients they share and a price series for the analysis, switches
// the pages with the host's tab and copies the whole selection to and from an indicator set.
#pragma once

#include "foundation/system/CoInitializer.h"
#include "graphs/IndicatorWndsAnalysis.h"
#include "graphs/IndicatorWndsBase.h"
#include "graphs/IndicatorWndsSummation.h"
#include "uilib/ColorScheme.h"

class CTabCtrlExt;
class CZEVAProgMngr;

constexpr int kIndicatorPageCount = 8;

class CIndicatorWndsCtrl : public CWnd {
public:
    CIndicatorWndsCtrl();
    ~CIndicatorWndsCtrl() override;

    void SetIndicatorSet(TTupleInfo<float>* record) { m_pRecord = record; }
    void SetSymbol(const CString& symbol);
    BOOL Create(CWnd* parent, CCOMContainer* hostContainer, CTabCtrlExt* tab, CZEVAProgMngr* programManager,
                int keepDownloadedFile, int inputMode);
    void InsertTabs();
    void ApplyColors();
    void ShowPage(int index);
    void ShowPageWindow(int index, int showCommand, int mode);
    void TransferFileSettings(TTupleInfo<float>* record, int mode);
    void SetOptimizeIndicators(int flag);
    void SetOptimizedMode(int flag) { SetOptimizeIndicators(flag); }
    // The host's view of the data: the available columns and the security type.
    void SetDataMask(WORD mask) { m_Coefs.DataMask = mask; }
    void SetSecurityType(WORD type) { m_Coefs.SecurityType = type; }
    CString GetDownloadedFilePath() const { return m_Analysis.GetDownloadedFilePath(); }
    void RefreshAvailability();
    void OnAutoSelect();
    void DrawTabItem(const DRAWITEMSTRUCT* item);
    // The selected catalogue indicators' summation names in catalogue order, joined by ", ".
    CString GetSummaryText() const;

    int GetCurrentPage() const { return m_Coefs.PageIndex; }
    CWnd* GetPage(int index);
    TIndicatorCoefs& GetCoefs() { return m_Coefs; }
    CCOMContainer& GetContainer() { return m_Container; }

    int m_bKeepDownloadedFile = 0;
    CWnd* m_pParent = nullptr;
    CTabCtrlExt* m_pTab = nullptr;
    TTupleInfo<float>* m_pRecord = nullptr;
    TIndicatorCoefs m_Coefs;
    CIndicatorWnds1 m_Page1;
    CIndicatorWnds2 m_Page2;
    CIndicatorWnds3 m_Page3;
    CIndicatorWnds4 m_Page4;
    CIndicatorWnds5 m_Page5;
    CIndicatorWnds6 m_Page6;
    CIndicatorWndsAnalysis m_Analysis;
    CIndicatorWndsSummation m_Summation;
    CString m_strSymbol;
    int m_bFixedColors = 0;
    CCOMContainer m_Container;
    CCoInitializer m_COMScope{TRUE, COINIT_APARTMENTTHREADED};
    CColorScheme m_Scheme{0.8, 0.6};

protected:
    afx_msg LRESULT OnDataLoaded(WPARAM, LPARAM);
    afx_msg LRESULT OnAutoSelectMessage(WPARAM, LPARAM);
    afx_msg void OnSysColorChange();
    DECLARE_MESSAGE_MAP()

private:
    CIndicatorWndsBase* SelectionPage(int index);
};
