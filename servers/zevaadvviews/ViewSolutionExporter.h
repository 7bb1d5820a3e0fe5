// CViewSolutionExporter: the advanced view (3,11) "Export Solution's Results". The user picks a
// date range that may reach 90 periods past the last price, the indicator columns and their
// order, and the network columns (the best solutions, their weighted average or one solution),
// and writes them as a comma- or tab-separated file. "Make Default" keeps the choices under the
// profile section "ExportSettings".
#pragma once

#include <vector>

#include "graphs/IndicatorWndsCtrl.h"
#include "servers/zevaadvviews/AdvViewsBase.h"
#include "servers/zevaadvviews/SolutionExport.h"
#include "uilib/QXControlWrappers.h"
#include "uilib/SpinCtrlExt.h"
#include "uilib/TabCtrlExt.h"

inline constexpr const char* kExportSettingsSection = "ExportSettings";

class CViewSolutionExporter : public CAdvViewsBase {
public:
    explicit CViewSolutionExporter(CWnd* parent = nullptr);
    ~CViewSolutionExporter() override;

    BOOL CreateView(const TAdvViewArgs& args) override;
    void OnViewAreaResized(int dx, int dy, int fromHost) override;

    // 0 "Best", 1 "Weighted Avg of Best", 2 "Solution", 3 when no radio is on.
    int GetSolutionsKind();
    void BuildExportOrder();
    void ClearAll();
    void SetOrder();
    void SaveDefaults();
    void Export();
    // The record the writer is given for a chosen file.
    TSolutionExportJob MakeJob(const CString& path);
    void ShowPage(int page);

    const std::vector<int>& GetExportOrder() const { return m_Order; }
    TIndicatorSettings& GetIndicators() { return m_Indicators; }
    const std::vector<LONGLONG>& GetDates() const { return m_Dates; }
    int GetStartIndex() const { return m_nStart; }
    int GetEndIndex() const { return m_nEnd; }
    CString DateText(int index) const;
    CQXSliderCtrl& GetSlider() { return m_Range; }
    CQXStaticCtrl& GetStartText() { return m_StartDate; }
    CQXStaticCtrl& GetEndText() { return m_EndDate; }
    CSpinCtrlExt& GetBestSpin() { return m_BestSpin; }
    CSpinCtrlExt& GetSolutionSpin() { return m_SolutionSpin; }
    CTabCtrlExt& GetPages() { return m_Pages; }
    CIndicatorWndsCtrl& GetIndicatorPages() { return m_IndicatorPages; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnStartMoved(long position);
    void OnEndMoved(long position);
    void OnBestClicked();
    void OnWeightedClicked();
    void OnSolutionClicked();
    afx_msg void OnPageChanged(NMHDR* header, LRESULT* result);
    afx_msg LRESULT OnTabDrawItem(WPARAM wParam, LPARAM lParam);
    afx_msg void OnSysColorChange();
    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()

private:
    void ToggleRadio(CQXRadioCtrl& clicked);
    void FillDates(int entries);
    void ShowDateTexts();
    void DrawPageLabel(const DRAWITEMSTRUCT& item);
    int Entries() const;

    TNNSet<float> m_Indicators;
    std::vector<int> m_Order;
    std::vector<LONGLONG> m_Dates;
    BOOL m_bIntraday = FALSE;
    CTimeSpan m_BarLength{1, 0, 0, 0};
    int m_nStart = 0;
    int m_nEnd = 0;
    int m_nKnownKind = kExportNoSolutions; // the radios' kind after the last click

    CTabCtrlExt m_Pages, m_Categories;
    CQXGroupCtrl m_Group;
    CQXStaticCtrl m_RangeTitle, m_RangeLine1, m_RangeLine2, m_FromText, m_StartDate, m_DateSeparator,
        m_EndDate, m_FirstDate, m_LastDate, m_SolutionsTitle, m_SolutionsLine1, m_SolutionsLine2, m_BestCount,
        m_SolutionNumber;
    CQXSliderCtrl m_Range;
    CQXRadioCtrl m_Best, m_Weighted, m_Solution;
    CSpinCtrlExt m_BestSpin, m_SolutionSpin;
    CQXButtonCtrl m_ClearAll, m_SetOrder, m_Defaults, m_Export;
    CIndicatorWndsCtrl m_IndicatorPages;
};
