// CToolCycleAnalysis: the "Cycle Analysis" tool. For the chosen investment it takes the newest
// closes (a power of two of them), prepares them with the chosen transforms, and draws the power
// spectrum as bars with a legend of the eight strongest cycles and their share of the power.
// CCycleAnalysisCfgDlg chooses the transforms and the difference period, previews them on an
// example series and can re-run the analysis on every change.
#pragma once

#include <memory>

#include "foundation/analysis/Random.h"
#include "foundation/base/TSorter.h"
#include "platform/gui/CommonControlObjects.h"
#include "platform/gui/DispatchMap.h"
#include "servers/zevatools/host/ToolsBase.h"
#include "servers/zevatools/tools/CycleAnalysisMath.h"
#include "uilib/QXControlWrappers.h"
#include "uilib/SimpleGraphWnd.h"
#include "uilib/TGraphLine.h"

inline constexpr const char* kCycleAnalysisSection = "CycleAnalysis";

class CToolCycleAnalysis;

class CCycleAnalysisCfgDlg : public CQXDialog {
public:
    static constexpr int kMinPeriod = 1;
    static constexpr int kMaxPeriod = 200;

    CCycleAnalysisCfgDlg(BOOL interactiveAllowed, const stCycleAnalysisSettings& settings, const RECT& button,
                         CToolCycleAnalysis* tool, CWnd* parent = nullptr);
    ~CCycleAnalysisCfgDlg() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

    void OnCheckChange();
    void OnDifferenceCheckChange();
    void OnInteractiveChange();
    void OnPeriodPosition(LONG position);
    void OnDefault();
    void OnOKButton();
    void OnCancelButton();
    // The example series after the chosen transforms, as the preview draws it.
    void DrawPreview();

    stCycleAnalysisSettings m_Settings;
    int m_bInteractive = 0;
    CRect m_rcButton;
    CToolCycleAnalysis* m_pTool;
    double* m_pExample = nullptr;
    int m_nExampleLength = kExampleLength;
    TGraphLine<double> m_Preview;
    int m_bInitialized = 0;
    CRandomGenerator m_Random;

    CQXGroupCtrl m_Group;
    CQXCheckCtrl m_Center, m_Linear, m_Log, m_Window, m_Difference, m_Interactive;
    CQXStaticCtrl m_PeriodLabel, m_PeriodClass, m_ExampleLabel, m_OptionsLabel;
    CQXSliderCtrl m_Period;
    CQXButtonCtrl m_OK, m_Cancel, m_Default;
    CSimpleGraphWnd m_PreviewGraph;

private:
    void ReadChecks();
    void WriteControls();
    void RunInteractive();
    DECLARE_EVENTSINK_MAP()
};

class CToolCycleAnalysis : public CToolsBase {
public:
    static constexpr UINT kHelpContext = 3708;
    static constexpr int kLoadEntries = 8192;
    static constexpr COLORREF kBarColor = RGB(0, 0, 255);
    static constexpr COLORREF kFrameColor = RGB(200, 200, 200);

    CToolCycleAnalysis();
    ~CToolCycleAnalysis() override;

    int Create(CWnd* parent, CWnd* viewCtrl, CPortfolio* portfolio, CZEVAProgMngr* progMngr,
               CCOMContainer* container, RECT* clientRect = nullptr) override;
    BOOL ShowTool(int nCmdShow) override;
    void ResizeTool(int dx, int dy, BOOL repaint) override;
    void OnViewRequest(const TViewRequest* request) override;
    void DoDataExchange(CDataExchange* pDX) override;

    void OnSymbolChange();
    void OnSettings();
    void Refresh();
    // Analyses the loaded path and draws the results or the reason there are none.
    void Analyze();
    void DrawResults(const RECT& client);
    // From the settings dialog: one analysis with the given settings, the tool's own kept.
    void RunInteractiveAnalysis(const stCycleAnalysisSettings& settings);

    CComboBox m_SymbolBox;
    CQXButtonCtrl m_SettingsButton;
    CQXStaticCtrl m_SymbolLabel;
    CSimpleGraphWnd m_Graph;
    CString m_strPath;
    CString m_strTitle;
    const double* m_pCloses = nullptr;
    const double* m_pSpectrum = nullptr;
    int m_nN = 0;
    int m_nShownBins = 0;
    int m_bInsufficient = 0;
    int m_bInteractiveRun = 0;
    TGraphLine<double> m_Spectrum;
    TSorter<double> m_Sorter;
    stCycleAnalysisSettings m_Settings;
    CFont m_RowFont, m_LegendTitleFont, m_AxisFont, m_TitleFont;
    int m_bCreated = 0;

protected:
    afx_msg void OnSymbolSelChange();
    afx_msg LRESULT OnPortfolioNotice(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()

private:
    void Layout(int dx, int dy);
    void DrawLegend(CDC& dc, const RECT& client);
    void ReadSettings();
    void WriteSettings();
};
