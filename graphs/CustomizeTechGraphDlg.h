// "Customize Chart": the modal dialog in which a tech chart's indicator parameters, moving averages,
// colours, line width and volume bar colouring are edited on the caller's copies, over three pages
// on a tab control. The caller reads the copies back only after OK.
#pragma once

#include <memory>
#include <vector>

#include "foundation/analysis/Random.h"
#include "foundation/trading/TTupleInfo.h"
#include "graphs/TechAnalysisWnd.h"
#include "platform/gui/CommonControlObjects.h"
#include "platform/gui/DispatchMap.h"
#include "uilib/ListCtrlExt.h"
#include "uilib/QXControlWrappers.h"
#include "uilib/QXDialog.h"
#include "uilib/StaticExt.h"
#include "uilib/TabCtrlExt.h"

struct TTechChartSettings;
struct TTechChartStore;

// The dialog over a chart's record, on copies of its choices: on OK the record takes them all (the
// indicator parameters, moving average 3, the volume bar colouring, the pen width and every colour,
// both Bollinger bands the one) and the answer is TRUE; FALSE on Cancel, the record unchanged.
BOOL CustomizeTechChart(TTechChartSettings& s, const TTechChartStore& store, CWnd* parent);

// What the caller hands the dialog: pointers to its copies.
struct stTechGraphCustomizeData {
    // 30 names; the last two are "Graph Top" and "Graph Bottom".
    std::vector<CString>* ColorNames = nullptr;
    std::vector<COLORREF>* Colors = nullptr;
    TTupleInfo<double>* IndicatorSettings = nullptr;
    int* MA3Period = nullptr;
    int* MA3Type = nullptr;
    // Carried for the caller; the pages leave it.
    int* ShowZigZagAngle = nullptr;
};

class CCustomizeTechGraphDlg;

// A page: a modeless child dialog placed over the tab control's page area.
class CEditTechGraphBaseDlg : public CQXDialog {
public:
    // The page sits this far below the top of the tab's display area.
    static constexpr int kPageDrop = 18;

    explicit CEditTechGraphBaseDlg(UINT templateId);
    ~CEditTechGraphBaseDlg() override;

    BOOL CreatePage(CCustomizeTechGraphDlg* dialog, CTabCtrlExt* tab, stTechGraphCustomizeData* data,
                    int flag);
    void PositionInTab();
    // Creates the page, registers its controls with the colour scheme and loads the values.
    virtual BOOL OnInitPage(CCustomizeTechGraphDlg* dialog, CTabCtrlExt* tab, stTechGraphCustomizeData* data,
                            int flag);
    // Validates and writes the values back; FALSE (the values partly written) when one is refused.
    virtual BOOL SaveValues() = 0;
    virtual void SetDefaults() {}
    BOOL IsInitialised() const { return m_bInitialised; }
    UINT GetTemplateId() const { return m_nTemplateId; }

protected:
    afx_msg LRESULT OnPageCtlColor(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    CCustomizeTechGraphDlg* m_pDialog = nullptr;
    CTabCtrlExt* m_pTab = nullptr;
    stTechGraphCustomizeData* m_pData = nullptr;
    int m_nFlag = 0;
    BOOL m_bInitialised = FALSE;
    UINT m_nTemplateId;
    CBrush m_FaceBrush;
    // The QX labels of the page, bound by id.
    std::vector<std::unique_ptr<CQXStaticCtrl>> m_Labels;
    void BindLabels(const std::vector<int>& ids);
};

class CEditTechGraphInds : public CEditTechGraphBaseDlg {
public:
    CEditTechGraphInds();
    BOOL OnInitPage(CCustomizeTechGraphDlg* dialog, CTabCtrlExt* tab, stTechGraphCustomizeData* data,
                    int flag) override;
    void LoadValues();
    BOOL SaveValues() override;
    // The record's defaults, keeping what is shown and the two moving averages.
    void SetDefaults() override;
};

class CEditTechGraphMAvgs : public CEditTechGraphBaseDlg {
public:
    CEditTechGraphMAvgs();
    BOOL OnInitPage(CCustomizeTechGraphDlg* dialog, CTabCtrlExt* tab, stTechGraphCustomizeData* data,
                    int flag) override;
    void LoadValues();
    BOOL SaveValues() override;
    // 30, 50 and 100 with the types Exponential, Standard and Variable.
    void SetDefaults() override;
};

class CEditTechGraphAppearance : public CEditTechGraphBaseDlg {
public:
    // The preview's generator starts here every time the page is made, so its curves repeat.
    static constexpr LONGLONG kPreviewSeed = 20260101;
    static constexpr int kPreviewPoints = 50;
    static constexpr int kRowHeight = 17;
    static constexpr int kColorColumnWidth = 332;

    CEditTechGraphAppearance();
    ~CEditTechGraphAppearance() override;
    BOOL OnInitPage(CCustomizeTechGraphDlg* dialog, CTabCtrlExt* tab, stTechGraphCustomizeData* data,
                    int flag) override;
    BOOL SaveValues() override;
    void FillColorList();
    void EditListColor();
    void EditTopColor();
    void EditBottomColor();
    void DrawGradientDemo();

    int m_nLineWidth = 1;
    int m_nVolumeFillRule = 0;
    int m_nListedColors = 0;
    CListCtrlExt m_ColorList;
    CStaticExt m_TopSwatch;
    CStaticExt m_BottomSwatch;
    CSpinButtonCtrl m_LineWidthSpin;
    CComboBox m_VolumeBar;
    CTechAnalysisWnd m_Preview;
    CQXGroupCtrl m_Group;
    CRandomGenerator m_Random;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    // The colour dialog on one "Graph Top"/"Graph Bottom" entry; TRUE after OK.
    BOOL EditSwatchColor(int entry, CStaticExt& swatch);
    afx_msg void OnListClick(NMHDR* header, LRESULT* result);
    afx_msg void OnTopClicked();
    afx_msg void OnBottomClicked();
    afx_msg void OnLineWidthChange();
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    std::unique_ptr<CImageList> m_pImages;
    void ReadLineWidth();
};

class CCustomizeTechGraphDlg : public CQXDialog {
public:
    enum ePage { kIndicatorsPage, kMovingAveragesPage, kAppearancePage, kPageCount };
    // A selected tab's text drops this far, another's this far.
    static constexpr int kSelectedTabDrop = 5;
    static constexpr int kTabDrop = 4;

    CCustomizeTechGraphDlg(stTechGraphCustomizeData* data, CWnd* parent);
    ~CCustomizeTechGraphDlg() override;

    BOOL OnInitDialog() override;
    void OnCancel() override;
    void OnOK() override;
    void OnDefaults();
    void SetupTabs();
    void OnSelChangeTab();
    // Selects the tab of the page and shows the page.
    void ShowPage(int page);
    void DrawTabItem(const DRAWITEMSTRUCT* item);
    CEditTechGraphBaseDlg* GetPage(int page);
    int GetSelectedPage() const;
    stTechGraphCustomizeData* GetData() const { return m_pData; }

    // Set by the caller before DoModal and read after OK.
    int m_nLineWidth = 1;
    int m_nVolumeFillRule = 0;

    CQXButtonCtrl m_Cancel;
    CQXButtonCtrl m_Defaults;
    CQXButtonCtrl m_OK;
    CTabCtrlExt m_Tabs;
    CEditTechGraphInds m_Indicators;
    CEditTechGraphMAvgs m_MovingAverages;
    CEditTechGraphAppearance m_Appearance;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnTabSelChange(NMHDR* header, LRESULT* result);
    afx_msg LRESULT OnTabDrawItem(WPARAM wParam, LPARAM lParam);
    afx_msg void OnContextHelp();
    afx_msg LRESULT OnHelpInfo(WPARAM wParam, LPARAM lParam);
    afx_msg void OnSysColorChange();
    void OnOKClicked() { OnOK(); }
    void OnDefaultsClicked() { OnDefaults(); }
    void OnCancelClicked() { OnCancel(); }
    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()

private:
    stTechGraphCustomizeData* m_pData;
    void ApplyTabColors();
};
