// CPortfolioReportsCfgDlg: sets up a portfolio report — its type, how its rows are grouped, the
// date range, the option its type offers and which portfolio groups take part — on a copy of the
// reports view's settings, which the view takes back after IDOK.
#pragma once

#include "app/portfolioui/PortfolioReportsView.h"
#include "platform/gui/CommonControlObjects.h"
#include "platform/gui/DispatchMap.h"
#include "uilib/ListCtrlExt.h"
#include "uilib/QXControlWrappers.h"
#include "uilib/QXDialog.h"

class CPortfolio;

// The grouping box's text at a position for a report type; empty beyond the type's last.
CString GetReportGroupingText(int reportType, int grouping);
// How many groupings a report type offers: 3 for an allocation, 7 for the others.
int GetReportGroupingCount(int reportType);

class CPortfolioReportsCfgDlg : public CQXDialog {
public:
    static constexpr LPCSTR kCaption = "  Portfolio Report Configurations";
    static constexpr LPCSTR kShowGroupsText = "Portfolio Groups >>";
    static constexpr LPCSTR kHideGroupsText = "<< Portfolio Groups";
    static constexpr LPCSTR kAllocationOption = "Retrieve Details if Necessary";
    static constexpr LPCSTR kTradesOption = "Estimate Open Trades When Possible";
    static constexpr LPCSTR kNoGroupsText = "There are no groups to show in this view";
    static constexpr int kGroupsPanelWidth = 291;
    static constexpr int kCustomRange = 5;

    // For dynamic creation: no parent and a default record.
    CPortfolioReportsCfgDlg();
    CPortfolioReportsCfgDlg(const stPortfolioReportSettings& settings, const CRect& anchor,
                            CPortfolio* portfolio, CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;

    void OnReportTypeChanged();
    void OnDateFilterChanged();
    void OnToggleGroups();
    void FillGrouping(int reportType);

    stPortfolioReportSettings m_Settings;
    CRect m_rcAnchor;
    CPortfolio* m_pPortfolio = nullptr;
    BOOL m_bGroupsShown = FALSE;
    int m_nFilledType = -1;

    CComboBox m_ReportType;
    CComboBox m_Grouping;
    CComboBox m_DateFilter;
    CDateTimeCtrl m_From;
    CDateTimeCtrl m_To;
    CQXCheckCtrl m_Option;
    CQXStaticCtrl m_OptionsLabel;
    CQXStaticCtrl m_TypeLabel;
    CQXStaticCtrl m_GroupingLabel;
    CQXStaticCtrl m_FilterLabel;
    CQXStaticCtrl m_RangeLabel;
    CQXStaticCtrl m_ToLabel;
    CQXGroupCtrl m_Frame;
    CQXButtonCtrl m_GroupsButton;
    CQXButtonCtrl m_OK;
    CQXButtonCtrl m_Cancel;
    CListCtrlExt m_GroupList;

protected:
    void PlaceAtAnchor();
    void BuildGroupList();
    void OnClickOK();
    void OnClickCancel();
    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()
};

// Makes this dialog the one the reports view runs.
void InstallPortfolioReportsCfgDlg();
