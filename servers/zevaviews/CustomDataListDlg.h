// CCustomDataListDlg: the Data view's "Customize View" dialog. The user picks the three
// additional columns of the price-bar list and its indicator columns, in the tabbed indicator
// selection window or by taking the open prediction file's input indicators. The list fills the
// members before it runs and reads them back after OK.
#pragma once

#include "foundation/trading/TTupleInfo.h"
#include "graphs/IndicatorWndsCtrl.h"
#include "platform/gui/DispatchMap.h"
#include "uilib/QXControlWrappers.h"
#include "uilib/QXDialog.h"
#include "uilib/TabCtrlExt.h"

class CCOMContainer;
class CZEVAProgMngr;

inline constexpr int kCustomDataTabs = 7;

class CCustomDataListDlg : public CQXDialog {
public:
    CCustomDataListDlg(CZEVAProgMngr* progMngr, CWnd* parent);
    ~CCustomDataListDlg() override;

    TIndicatorSettings m_Settings;
    BOOL m_bShowPriceChange = FALSE;
    BOOL m_bShowPercentChange = FALSE;
    BOOL m_bShowBaseMA = FALSE;
    BOOL m_bUseCurrentIndicators = FALSE;
    CCOMContainer* m_pContainer = nullptr;

    CListCtrl& GetColumnsList() { return m_Columns; }
    CTabCtrlExt& GetTab() { return m_Tab; }
    CIndicatorWndsCtrl& GetIndicators() { return m_Indicators; }
    CQXCheckCtrl& GetUseCurrentCheck() { return m_UseCurrent; }
    CQXGroupCtrl& GetGroup() { return m_Group; }

    void OnUseCurrentIndicators();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOKClicked();
    void OnCancelClicked();
    afx_msg void OnTabChanged(NMHDR* header, LRESULT* result);
    afx_msg LRESULT OnTabDrawItem(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()

private:
    void CreateGroup();

    CZEVAProgMngr* m_pProgMngr;
    CListCtrl m_Columns;
    CTabCtrlExt m_Tab;
    CIndicatorWndsCtrl m_Indicators;
    CQXButtonCtrl m_OK, m_Cancel;
    CQXCheckCtrl m_UseCurrent;
    CQXGroupCtrl m_Group;
};
