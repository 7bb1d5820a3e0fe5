/*
 * Finds the strongest cycles in a security's closes and draws them as a bar spectrum with a
 * legend. A symbol change yields a data path and a title, Analyze loads the closes and fills
 * m_Spectrum and m_Sorter, and DrawResults paints from these, so a resize needs no new analysis.
 * The settings dialog edits its own copy of the settings and previews them on a sample series. In
 * interactive mode it lends that copy to the tool for one analysis at a time, and the tool adopts
 * it for good on OK.
 */
#include "servers/zevatools/tools/ToolCycleAnalysis.h"

#include <algorithm>

#include "foundation/analysis/SeriesStats.h"
#include "foundation/analysis/SpectrumAnalyzer.h"
#include "foundation/base/SafeArray.h"
#include "foundation/programs/TViewRequest.h"
#include "interfaces/_DQXCheck.h"
#include "interfaces/_DQXSlider.h"
#include "platform/core/WinMessages.h"
#include "portfolio/PortfolioInvestment.h"
#include "servers/zevatools/ZEVAToolsResource.h"
#include "uilib/DrawingHelpers.h"
#include "uilib/MoneyFlowData.h"
#include "uilib/WindowLayout.h"

namespace {

constexpr int kCycleAnalysisKind = 13;
constexpr COLORREF kPreviewColor = RGB(0, 0, 255);
constexpr int kPreviewPenWidth = 2;
constexpr const char* kLegendHeading = "Strongest Cycles  ";
// The widest texts of the legend's cells: cycle lengths reach 4096 bars, shares 100 %.
constexpr const char* kWidestLength = "9999";
constexpr const char* kWidestShare = "100.00%";

// A positive height asks for the height of the whole character cell, not of the letters alone.
void CreateArialFont(CFont& font, int height, int weight)
{
    font.CreateFont(height, 0, 0, 0, weight, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
}

// Returns exactly 0 or 1, ready for the integer settings fields. A check box without a window
// reads as 0.
BOOL GetCheck(const CQXCheckCtrl& check)
{
    BOOL value = FALSE;
    if (check.GetSafeHwnd()) check.GetProperty(DISPID_QXCHECK_Check, VT_BOOL, &value);
    return value ? 1 : 0;
}

void SetCheck(CQXCheckCtrl& check, int value)
{
    if (check.GetSafeHwnd()) check.SetProperty(DISPID_QXCHECK_Check, VT_BOOL, value ? TRUE : FALSE);
}

// "&" shows as itself in a drawn title only when doubled.
CString TitleName(CString name)
{
    // A single "&" would be taken by DrawText as an underline mark. A name that already holds "&&"
    // is left alone so it is not doubled twice: "A & B" becomes "A && B", and "A && B" stays.
    if (name.Find("&") >= 0 && name.Find("&&") < 0) name.Replace("&", "&&");
    return name;
}

} // namespace

// ---- the settings dialog ----------------------------------------------------------------------------

BEGIN_EVENTSINK_MAP(CCycleAnalysisCfgDlg, CQXDialog)
ON_EVENT(CCycleAnalysisCfgDlg, IDC_CYS_CENTER, DISPID_CLICK, OnCheckChange, VTS_NONE)
ON_EVENT(CCycleAnalysisCfgDlg, IDC_CYS_LINEAR, DISPID_CLICK, OnCheckChange, VTS_NONE)
ON_EVENT(CCycleAnalysisCfgDlg, IDC_CYS_LOG, DISPID_CLICK, OnCheckChange, VTS_NONE)
ON_EVENT(CCycleAnalysisCfgDlg, IDC_CYS_WINDOW, DISPID_CLICK, OnCheckChange, VTS_NONE)
ON_EVENT(CCycleAnalysisCfgDlg, IDC_CYS_DIFFERENCE, DISPID_CLICK, OnDifferenceCheckChange, VTS_NONE)
ON_EVENT(CCycleAnalysisCfgDlg, IDC_CYS_INTERACTIVE, DISPID_CLICK, OnInteractiveChange, VTS_NONE)
ON_EVENT(CCycleAnalysisCfgDlg, IDC_CYS_PERIOD, DISPID_QXSLIDEREVENTS_Position, OnPeriodPosition, VTS_I4)
ON_EVENT(CCycleAnalysisCfgDlg, IDC_CYS_DEFAULT, DISPID_CLICK, OnDefault, VTS_NONE)
ON_EVENT(CCycleAnalysisCfgDlg, IDC_CYS_OK, DISPID_CLICK, OnOKButton, VTS_NONE)
ON_EVENT(CCycleAnalysisCfgDlg, IDC_CYS_CANCEL, DISPID_CLICK, OnCancelButton, VTS_NONE)
END_EVENTSINK_MAP()

CCycleAnalysisCfgDlg::CCycleAnalysisCfgDlg(BOOL interactiveAllowed, const stCycleAnalysisSettings& settings,
                                           const RECT& button, CToolCycleAnalysis* tool, CWnd* parent)
    : CQXDialog("CCycleAnalysisCfgDlg", IDD_CYCLE_SETTINGS, parent, nullptr, 0), m_Settings(settings),
      m_bInteractive(interactiveAllowed && tool ? 1 : 0), m_rcButton(button), m_pTool(tool),
      m_Random(CRandomGenerator::kLargestModulus)
{}

// Frees the sample series that OnInitDialog allocates.
CCycleAnalysisCfgDlg::~CCycleAnalysisCfgDlg()
{
    DeleteArray(&m_pExample);
}

void CCycleAnalysisCfgDlg::DoDataExchange(CDataExchange* pDX)
{
    CQXDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_CYS_GROUP, m_Group);
    DDX_Control(pDX, IDC_CYS_CENTER, m_Center);
    DDX_Control(pDX, IDC_CYS_LINEAR, m_Linear);
    DDX_Control(pDX, IDC_CYS_LOG, m_Log);
    DDX_Control(pDX, IDC_CYS_WINDOW, m_Window);
    DDX_Control(pDX, IDC_CYS_DIFFERENCE, m_Difference);
    DDX_Control(pDX, IDC_CYS_INTERACTIVE, m_Interactive);
    DDX_Control(pDX, IDC_CYS_PERIOD_LABEL, m_PeriodLabel);
    DDX_Control(pDX, IDC_CYS_PERIOD_CLASS, m_PeriodClass);
    DDX_Control(pDX, IDC_CYS_EXAMPLE_LABEL, m_ExampleLabel);
    DDX_Control(pDX, IDC_CYS_OPTIONS_LABEL, m_OptionsLabel);
    DDX_Control(pDX, IDC_CYS_PERIOD, m_Period);
    DDX_Control(pDX, IDC_CYS_OK, m_OK);
    DDX_Control(pDX, IDC_CYS_CANCEL, m_Cancel);
    DDX_Control(pDX, IDC_CYS_DEFAULT, m_Default);
    DDX_Control(pDX, IDC_CYS_PREVIEW, m_PreviewGraph);
}

// Prepares the controls from the settings passed in, then the sample series and its preview.
// m_bInitialized is set last, so control events raised during the setup may update settings but
// start no analysis.
BOOL CCycleAnalysisCfgDlg::OnInitDialog()
{
    CQXDialog::OnInitDialog();
    for (CQXButtonCtrl* button : {&m_OK, &m_Cancel, &m_Default})
        m_Buttons1.push_back(button);
    for (CQXCheckCtrl* check : {&m_Center, &m_Linear, &m_Log, &m_Window, &m_Difference, &m_Interactive})
        m_ChecksOnFace.push_back(check);
    m_Groups.push_back(&m_Group);
    m_SlidersOnFace.push_back(&m_Period);
    for (CQXStaticCtrl* label : {&m_PeriodLabel, &m_PeriodClass, &m_ExampleLabel, &m_OptionsLabel})
        m_StaticsOnFace.push_back(label);
    ApplyColorScheme();
    // Places the dialog over the Settings button, its lower edge 3 pixels below the button's. With
    // the button's left at 100 and bottom at 700 and a window 300 high, the corner is (98, 403).
    // An empty rectangle keeps the default place.
    if (!m_rcButton.IsRectEmpty()) {
        CRect window;
        GetWindowRect(&window);
        SetWindowPos(nullptr, m_rcButton.left - 2, m_rcButton.bottom + 3 - window.Height(), 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER);
    }
    SetCheck(m_Interactive, m_bInteractive);
    // At this point the flag still says whether interactive mode is allowed at all, which takes a
    // tool and a loaded symbol. If not, the box stays disabled while the dialog is open.
    m_Interactive.EnableWindow(m_bInteractive);
    m_Period.SetProperty(DISPID_QXSLIDER_FormatString, VT_BSTR, "%0.0f");
    m_Period.SetProperty(DISPID_QXSLIDER_AutoBuddy, VT_BOOL, TRUE);
    m_Period.SetBuddy(GetDlgItem(IDC_CYS_PERIOD_EDIT));
    static const BYTE kTwoLongs[] = VTS_I4 VTS_I4;
    // The same limits are used for the clamp in OnPeriodPosition. The casts match the two 32-bit
    // types named in the argument string.
    m_Period.InvokeHelper(DISPID_QXSLIDER_SetRange, DISPATCH_METHOD, VT_EMPTY, nullptr, kTwoLongs,
                          static_cast<LONG>(kMinPeriod), static_cast<LONG>(kMaxPeriod));
    WriteControls();
    // The class names the period the dialog opens with, not the template's.
    m_PeriodClass.SetCaption(CyclePeriodClass(m_Settings.DifPeriod));
    // The period matters just for the difference detrend, so its controls follow that switch here
    // and in OnDifferenceCheckChange.
    for (CWnd* control : std::initializer_list<CWnd*>{&m_PeriodLabel, &m_PeriodClass, &m_Period,
                                                      GetDlgItem(IDC_CYS_PERIOD_EDIT)})
        if (control) control->EnableWindow(m_Settings.DifDetrend);
    // The sample is made once per dialog, so previews differ by the settings alone and not by new
    // random data. If the allocation fails, DrawPreview finds no series and draws nothing.
    if (AllocDoubleArray(&m_pExample, m_nExampleLength, 0))
        MakeCycleExampleSeries(m_pExample, m_nExampleLength, m_Random);
    DrawPreview();
    m_bInitialized = 1;
    return TRUE;
}

// Copies the settings to the controls, including the period; the opposite way is split between
// ReadChecks and OnPeriodPosition.
void CCycleAnalysisCfgDlg::WriteControls()
{
    SetCheck(m_Center, m_Settings.CenterData);
    SetCheck(m_Linear, m_Settings.LinearDetrend);
    SetCheck(m_Log, m_Settings.LogTransform);
    SetCheck(m_Window, m_Settings.WindowData);
    SetCheck(m_Difference, m_Settings.DifDetrend);
    m_Period.SetProperty(DISPID_QXSLIDER_Pos, VT_I4, static_cast<LONG>(m_Settings.DifPeriod));
}

// Leaves DifPeriod alone, because OnPeriodPosition stores the period whenever the slider moves.
void CCycleAnalysisCfgDlg::ReadChecks()
{
    m_Settings.CenterData = GetCheck(m_Center);
    m_Settings.LinearDetrend = GetCheck(m_Linear);
    m_Settings.LogTransform = GetCheck(m_Log);
    m_Settings.WindowData = GetCheck(m_Window);
    m_Settings.DifDetrend = GetCheck(m_Difference);
}

// Does nothing unless the Interactive box is on. The tool gets the dialog's unsaved settings for
// one run and then goes back to its own.
void CCycleAnalysisCfgDlg::RunInteractive()
{
    if (m_bInteractive && m_pTool) m_pTool->RunInteractiveAnalysis(m_Settings);
}

void CCycleAnalysisCfgDlg::DrawPreview()
{
    if (!m_pExample || !m_PreviewGraph.GetSafeHwnd()) return;
    // Refills the preview line from the untouched sample on each call. The transforms below change
    // its values in place, so without this they would pile up from one preview to the next.
    m_Preview.SetSize(m_pExample, m_nExampleLength, kPreviewColor);
    m_Preview.m_nPenWidth = kPreviewPenWidth;
    double* x = m_Preview.m_pValues;
    const int n = m_nExampleLength;
    // The order matters: the logarithm comes first because detrending and centring produce zero
    // and negative values, for which it is undefined. Centring follows the detrending, and the
    // window comes last so that it tapers data already lying around zero.
    if (m_Settings.LogTransform) ApplyLogTransform(x, n);
    if (m_Settings.LinearDetrend) ApplyLinearDetrend(x, n);
    if (m_Settings.DifDetrend) ApplyDifferenceDetrend(x, n, m_Settings.DifPeriod);
    if (m_Settings.CenterData) ApplyCentering(x, n);
    if (m_Settings.WindowData) ApplyDataWindow(x, n);
    if (!m_PreviewGraph.m_bMemDCCreated) m_PreviewGraph.ResizeMemoryDC(FALSE);
    m_PreviewGraph.ClearToBackground(FALSE);
    CRect rect;
    m_PreviewGraph.GetClientRect(&rect);
    rect.DeflateRect(2, 2);
    m_Preview.Draw(&m_PreviewGraph.m_MemDC, rect, 0, 0, 0, 0, 0);
    m_PreviewGraph.Invalidate(FALSE);
    Invalidate(FALSE);
    UpdateWindow();
}

// The settings are read even during the setup, while analysis and preview wait until the dialog is
// ready.
void CCycleAnalysisCfgDlg::OnCheckChange()
{
    ReadChecks();
    if (!m_bInitialized) return;
    RunInteractive();
    DrawPreview();
}

// DifDetrend is read first because it decides whether the period controls are enabled.
// OnCheckChange then does the same work as for the other boxes.
void CCycleAnalysisCfgDlg::OnDifferenceCheckChange()
{
    m_Settings.DifDetrend = GetCheck(m_Difference);
    for (CWnd* control : std::initializer_list<CWnd*>{&m_PeriodLabel, &m_PeriodClass, &m_Period,
                                                      GetDlgItem(IDC_CYS_PERIOD_EDIT)})
        if (control) control->EnableWindow(m_Settings.DifDetrend);
    OnCheckChange();
}

// Just stores the mode; the next change of a setting is the first to run an analysis with it.
void CCycleAnalysisCfgDlg::OnInteractiveChange()
{
    m_bInteractive = GetCheck(m_Interactive);
}

// The clamp keeps the period within the slider's limits whatever the event delivers. The preview
// is drawn ahead of the analysis, so it follows the slider without waiting for a long run.
void CCycleAnalysisCfgDlg::OnPeriodPosition(LONG position)
{
    m_Settings.DifPeriod = std::clamp(static_cast<int>(position), kMinPeriod, kMaxPeriod);
    m_PeriodClass.SetCaption(CyclePeriodClass(m_Settings.DifPeriod));
    DrawPreview();
    ReadChecks();
    if (!m_bInitialized) return;
    RunInteractive();
    DrawPreview();
}

// Puts the built-in defaults into the dialog's copy and the controls. The tool's own settings and
// the profile stay as they are until OK.
void CCycleAnalysisCfgDlg::OnDefault()
{
    m_Settings = stCycleAnalysisSettings{};
    WriteControls();
    m_PeriodClass.SetCaption(CyclePeriodClass(m_Settings.DifPeriod));
    DrawPreview();
    ReadChecks();
    if (m_bInitialized) {
        RunInteractive();
        DrawPreview();
    }
    // Brings the period controls' enabled state in line with the restored difference switch.
    OnDifferenceCheckChange();
}

// Reads the boxes a last time and closes; OnSettings then copies m_Settings out of the dialog
// object, which still exists after DoModal.
void CCycleAnalysisCfgDlg::OnOKButton()
{
    ReadChecks();
    EndDialog(IDOK);
}

void CCycleAnalysisCfgDlg::OnCancelButton()
{
    EndDialog(IDCANCEL);
}

// ---- the tool -------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CToolCycleAnalysis, CToolsBase)
ON_CONTROL(CBN_SELCHANGE, IDC_TOOL_SYMBOL_BOX, &CToolCycleAnalysis::OnSymbolSelChange)
ON_MESSAGE(UM_PORTFOLIOCHANGED, &CToolCycleAnalysis::OnPortfolioNotice)
ON_MESSAGE(UM_TRAINPORTFOLIO, &CToolCycleAnalysis::OnPortfolioNotice)
ON_MESSAGE(UM_PORTFOLIOOPENED, &CToolCycleAnalysis::OnPortfolioNotice)
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CToolCycleAnalysis, CToolsBase)
ON_EVENT(CToolCycleAnalysis, IDC_CYC_SETTINGS, DISPID_CLICK, OnSettings, VTS_NONE)
END_EVENTSINK_MAP()

CToolCycleAnalysis::CToolCycleAnalysis() : CToolsBase(IDD_TOOL_CYCLE_ANALYSIS, kCycleAnalysisKind, nullptr)
{
    m_nContextMenuId = IDR_TOOLS_POPUP;
    // The fonts are made once and kept as members, since DrawResults passes a pointer to the axis
    // font into the frame and selects the others at each repaint.
    CreateArialFont(m_RowFont, 14, FW_NORMAL);
    CreateArialFont(m_LegendTitleFont, 16, FW_BOLD);
    CreateArialFont(m_AxisFont, 12, FW_NORMAL);
    CreateArialFont(m_TitleFont, 20, FW_BOLD);
}

CToolCycleAnalysis::~CToolCycleAnalysis() = default;

void CToolCycleAnalysis::DoDataExchange(CDataExchange* pDX)
{
    CToolsBase::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_TOOL_SYMBOL_BOX, m_SymbolBox);
    DDX_Control(pDX, IDC_CYC_SETTINGS, m_SettingsButton);
    DDX_Control(pDX, IDC_TOOL_SYMBOL_LABEL, m_SymbolLabel);
    DDX_Control(pDX, IDC_CYC_GRAPH, m_Graph);
}

// Returns 1 on success or on a repeated call and 0 when the base fails. The symbol list is not
// filled here but at the first show.
int CToolCycleAnalysis::Create(CWnd* parent, CWnd* viewCtrl, CPortfolio* portfolio, CZEVAProgMngr* progMngr,
                               CCOMContainer* container, RECT* clientRect)
{
    if (m_bCreated == 1) return 1;
    CRect client;
    if (CToolsBase::Create(parent, viewCtrl, portfolio, progMngr, container, &client) != 1) return 0;
    if (clientRect) *clientRect = client;
    m_Buttons1.push_back(&m_SettingsButton);
    m_StaticsOnFace.push_back(&m_SymbolLabel);
    ApplyColorScheme();
    const CSize grow = GetSizeToView(client);
    Layout(grow.cx, grow.cy);
    DrawToolMessage(&m_Graph, kToolSelectSymbol, kToolPromptColor);
    // Read before the tool can be shown, so the first analysis already uses the stored settings.
    ReadSettings();
    m_bCreated = 1;
    return 1;
}

// Each field's present value is passed as the default, so a key missing from the profile keeps the
// built-in setting. The index ties the key names to the fields, and WriteSettings relies on the
// same order.
void CToolCycleAnalysis::ReadSettings()
{
    for (int i = 0; i < 6; ++i) {
        int* field = CycleSettingField(m_Settings, i);
        *field = ReadToolSetting(kCycleAnalysisSection, kCycleSettingKeys[i], *field);
    }
}

void CToolCycleAnalysis::WriteSettings()
{
    for (int i = 0; i < 6; ++i)
        WriteToolSetting(kCycleAnalysisSection, kCycleSettingKeys[i], *CycleSettingField(m_Settings, i));
}

void CToolCycleAnalysis::Layout(int dx, int dy)
{
    LayOutBelowGraph(&m_Graph, {&m_SettingsButton, &m_SymbolBox, &m_SymbolLabel}, dx, dy);
}

// The first show fills the symbol box. Putting this off spares the work for a tool that is created
// but not opened.
BOOL CToolCycleAnalysis::ShowTool(int nCmdShow)
{
    if (IsFirstShow(nCmdShow, kHelpContext)) {
        Refresh();
    }
    return CToolsBase::ShowTool(nCmdShow);
}

// With repaint FALSE only the layout is changed. Otherwise the chart is drawn again from the
// stored spectrum, or the prompt when no symbol has been taken yet.
void CToolCycleAnalysis::ResizeTool(int dx, int dy, BOOL repaint)
{
    if (repaint) CToolsBase::ResizeTool(dx, dy, repaint);
    if (!m_Graph.GetSafeHwnd()) return;
    Layout(dx, dy);
    if (!repaint) return;
    if (m_strPath.IsEmpty()) {
        DrawToolMessage(&m_Graph, kToolSelectSymbol, kToolPromptColor);
        return;
    }
    CRect client;
    m_Graph.GetClientRect(&client);
    DrawResults(client);
}

// Refills the symbol box and keeps the current symbol if it is still listed. SetCurSel sends no
// selection notice, so in that case nothing is analysed again; a symbol that has gone leads to
// OnSymbolChange.
void CToolCycleAnalysis::Refresh()
{
    FillSymbolBox(&m_SymbolBox);
    const int found = m_SymbolBox.FindStringExact(-1, m_strSymbol);
    if (found < 0) {
        OnSymbolChange();
        return;
    }
    m_SymbolBox.SetCurSel(found);
}

LRESULT CToolCycleAnalysis::OnPortfolioNotice(WPARAM, LPARAM)
{
    // Before the first show there is nothing to refresh; ShowTool will fill the box then.
    if (m_bFirstShowDone) Refresh();
    return 0;
}

// Selects the symbol named in the request. An empty request, an unknown symbol and the one already
// selected are ignored, the last to avoid a needless analysis.
void CToolCycleAnalysis::OnViewRequest(const TViewRequest* request)
{
    if (!request || request->Text.IsEmpty()) return;
    const int found = m_SymbolBox.FindStringExact(-1, request->Text);
    if (found < 0 || found == m_SymbolBox.GetCurSel()) return;
    m_SymbolBox.SetCurSel(found);
    // Called by hand because selecting an entry in code does not send CBN_SELCHANGE.
    OnSymbolChange();
}

void CToolCycleAnalysis::OnSymbolSelChange()
{
    OnSymbolChange();
}

// If no data path can be taken, the chart and title stay as they were. Otherwise the title is
// rebuilt as "Name (SYMBOL)", or the symbol alone for an investment without a name, before the
// analysis draws it.
void CToolCycleAnalysis::OnSymbolChange()
{
    if (!TakeSymbolDataPath(&m_SymbolBox, 0, m_strPath)) return;
    if (m_pSelectedInvestment) {
        const CString name = TitleName(m_pSelectedInvestment->GetName());
        const CString symbol = m_pSelectedInvestment->GetSymbol();
        const CString shown = name.IsEmpty() ? symbol : name + " (" + symbol + ")";
        m_strTitle.Format("Cycle Analysis for\n%s", shown.GetString());
    }
    Analyze();
}

// Loads the closes for m_strPath, runs the spectrum with m_Settings and draws it. If the load
// fails, the earlier results are left in place.
void CToolCycleAnalysis::Analyze()
{
    CToolWaitCursor wait;
    if (!LoadToolData(m_strPath, kLoadEntries, &m_Graph)) return;
    int bars = 0;
    const double* closes = GetLoadedCloses(&bars);
    m_bInsufficient = !closes || bars < kMinCycleBars;
    if (m_bInsufficient) {
        // The old results are dropped along with the message, so that DrawResults, called by a
        // later resize, does not paint the previous symbol's spectrum.
        m_pCloses = nullptr;
        m_pSpectrum = nullptr;
        m_nShownBins = 0;
        m_nN = 0;
        DrawToolMessage(&m_Graph, kToolInsufficientData, kToolFailureColor);
        return;
    }
    // This points into the loaded data and is not a copy owned by the tool.
    m_pCloses = closes;
    CSpectrumAnalyzer* engine = nullptr;
    if (!CreateSpectrumAnalyzer(&engine)) return;
    // A spectrum has half as many bins as the analysis has points, so a length of 1024 needs 512
    // values. The null source makes room without copying; RunCycleAnalysis fills it, and the test
    // below covers a failed allocation.
    m_Spectrum.SetSize(nullptr, CycleAnalysisLength(bars) / 2, kBarColor);
    stCycleResult result;
    if (m_Spectrum.m_pValues &&
        RunCycleAnalysis(*engine, closes, bars, m_Settings, m_Spectrum.m_pValues, m_Sorter, &result)) {
        // Kept for later repaints: the legend needs the length to turn bins into cycles, and the
        // chart needs the number of bars shown.
        m_nN = result.N;
        m_nShownBins = result.shown;
        m_Spectrum.m_nShown = result.shown;
        m_pSpectrum = m_Spectrum.m_pValues;
        CRect client;
        m_Graph.GetClientRect(&client);
        DrawResults(client);
        m_Graph.ShowWindow(SW_SHOW);
    }
    // The analyzer is made for one run and freed whether or not the run succeeded.
    DeleteSpectrumAnalyzer(&engine);
}

// Draws frame, bars, title and legend into the memory DC and then shows them in one step, which
// avoids flicker. It returns early without a spectrum; the test for at least one bin also protects
// the division by shown below.
void CToolCycleAnalysis::DrawResults(const RECT& c)
{
    if (!m_pSpectrum || m_nShownBins < 1 || !m_Graph.GetSafeHwnd()) return;
    if (!m_Graph.m_bMemDCCreated) m_Graph.ResizeMemoryDC(FALSE);
    m_Graph.PaintBackground(FALSE);
    CDC& dc = m_Graph.m_MemDC;
    const int shown = m_nShownBins;

    stGraphFrame frame;
    frame.Rect = RECT{c.left + 7, c.top + 7, c.right - 9, c.bottom - 19};
    frame.Margins = RECT{0, 0, 3, 0};
    frame.BorderColor = kFrameColor;
    stGraphAxis& x = frame.Axes[0];
    // The range is given in falling order, from the number of shown bins down to 1.
    x.RangeFirst = shown;
    x.RangeSecond = 1;
    // Ten divisions at most, and fewer for a short spectrum, so that 6 bins get 6 divisions rather
    // than fractions of a bin.
    x.Divisions = std::min(shown, 10);
    x.LabelSide = 1;
    x.FractionMode = 5;
    x.FractionDecimals = 0;
    x.Font = &m_AxisFont;
    // The labels sit under the bars' centres.
    const int inset = ((c.right - c.left - 16) / shown) / 2;
    // Half a bar's width at each end. The 16 is the sum of the frame's side gaps, 7 and 9: a graph
    // 416 wide with 20 bars gives bars of 20 and an inset of 10.
    x.Margins = RECT{inset, 0, inset, 0};
    x.LabelColor = x.GridColor = x.OptionColor1 = kFrameColor;
    x.ShowGrid = 0;
    stGraphAxis& y = frame.Axes[1];
    y.ShowGrid = 0;
    y.LabelColor = y.GridColor = y.OptionColor1 = kFrameColor;
    DrawChartFrame(&dc, frame);

    TMoneyFlowData<double> bars;
    bars.pDC = &dc;
    // One pixel inside the frame at the left, right and bottom, so the bars do not paint over its
    // lines, and 5 pixels below its top.
    bars.SetRect(RECT{c.left + 8, c.top + 12, c.right - 10, c.bottom - 20});
    m_Spectrum.DrawBars(&bars, 0, RGB(0, 0, 0));

    // The old mode, font and colour are put back afterwards because the memory DC is kept between
    // repaints.
    const int mode = dc.SetBkMode(TRANSPARENT);
    CFont* font = dc.SelectObject(&m_TitleFont);
    const COLORREF color = dc.SetTextColor(kToolPromptColor);
    CRect title(c.left, c.top + 15, c.right, c.bottom);
    // Without DT_SINGLELINE the line break in the title splits it into two centred lines.
    dc.DrawText(m_strTitle, &title, DT_CENTER);
    dc.SetTextColor(color);
    dc.SelectObject(font);
    DrawLegend(dc, c);
    dc.SetBkMode(mode);
    m_Graph.Invalidate(FALSE);
    m_Graph.UpdateWindow();
}

// Measures the texts first, then draws the box, the heading and the rows. Each width is measured
// with the font it is later drawn in, so the order of the SelectObject calls matters.
void CToolCycleAnalysis::DrawLegend(CDC& dc, const RECT& c)
{
    const BOOL intraday = IsLoadedDataIntraday();
    CFont* font = dc.SelectObject(&m_RowFont);
    // The first row's label sets the width of the middle column for all rows.
    const CString label = FormatCycleLegendRow(m_Sorter, 0, m_nN, intraday).label;
    const int w1 = dc.GetTextExtent(kWidestLength).cx;
    const CSize labelSize = dc.GetTextExtent(label);
    const int w2 = labelSize.cx;
    const int w3 = dc.GetTextExtent(kWidestShare).cx;
    const int h = labelSize.cy;
    dc.SelectObject(&m_LegendTitleFont);
    const int wt = dc.GetTextExtent(kLegendHeading).cx;
    const int width = std::max(w1 + w2 + w3 + 20, wt + 20);
    // Room for nine lines of text plus 46 pixels of gaps: h = 14 gives 172. The figure does not
    // follow kLegendRows, so a change in the number of rows needs a change here.
    const int height = 9 * h + 46;
    CRect box;
    // The box is placed from the right: for c.right = 600 and a width of 150 it runs from 415 to
    // 565.
    box.left = c.right - 35 - width;
    box.right = box.left + width;
    box.top = (c.bottom - c.top - height) / 2;
    box.bottom = box.top + height;
    dc.FillSolidRect(&box, kToolPromptColor);
    dc.DrawEdge(&box, EDGE_RAISED, BF_RECT);
    const COLORREF color = dc.SetTextColor(RGB(0, 0, 0));
    CRect heading(box.left + 8, box.top + 5, box.right, box.top + 5 + h + 4);
    dc.DrawText(kLegendHeading, &heading, DT_CENTER | DT_EXPANDTABS);
    dc.SelectObject(&m_RowFont);
    // The smallest of the three counts, so a short spectrum or a sorter with few entries gives
    // fewer rows instead of reading past the end.
    const int rows = std::min({kLegendRows, m_Spectrum.m_nCount, m_Sorter.GetCount()});
    int top = heading.top + h + 6;
    for (int i = 0; i < rows; ++i, top += h + 4) {
        const stCycleLegendRow row = FormatCycleLegendRow(m_Sorter, i, m_nN, intraday);
        const int x = box.left + 8;
        // Three adjoining cells, each aligned right, so lengths and percentages line up in
        // columns.
        CRect cells[] = {{x, top, x + w1, top + h},
                         {x + w1, top, x + w1 + w2, top + h},
                         {x + w1 + w2, top, x + w1 + w2 + w3, top + h}};
        dc.DrawText(row.length, &cells[0], DT_RIGHT | DT_EXPANDTABS);
        dc.DrawText(row.label, &cells[1], DT_RIGHT | DT_EXPANDTABS);
        dc.DrawText(row.share, &cells[2], DT_RIGHT | DT_EXPANDTABS);
    }
    dc.SetTextColor(color);
    dc.SelectObject(font);
}

// Opens the settings dialog over the button, which is hidden meanwhile. The button's rectangle is
// taken in screen coordinates, as the dialog places itself with SetWindowPos.
void CToolCycleAnalysis::OnSettings()
{
    CRect button;
    m_SettingsButton.GetClientRect(&button);
    m_SettingsButton.ClientToScreen(&button);
    m_SettingsButton.ShowWindow(SW_HIDE);
    m_bInteractiveRun = 0;
    CCycleAnalysisCfgDlg dialog(!m_strPath.IsEmpty(), m_Settings, button, this, this);
    if (dialog.DoModal() == IDOK) {
        m_Settings = dialog.m_Settings;
        WriteSettings();
        // OK adopts and saves the settings, but starts an analysis here only if no interactive run
        // took place.
        if (!m_strPath.IsEmpty() && !m_bInteractiveRun) Analyze();
    } else if (m_bInteractiveRun && !m_strPath.IsEmpty()) {
        // On Cancel the chart may still show trial settings. m_Settings was restored after each
        // interactive run, so a new analysis brings back the chart for the settings in force.
        Analyze();
    }
    m_bInteractiveRun = 0;
    m_SettingsButton.ShowWindow(SW_SHOW);
}

// Analyze reads m_Settings, so the trial values are swapped in for the run and the tool's own are
// put back afterwards; nothing goes to the profile. The flag tells OnSettings that the chart was
// changed while the dialog was open.
void CToolCycleAnalysis::RunInteractiveAnalysis(const stCycleAnalysisSettings& settings)
{
    if (m_strPath.IsEmpty()) return;
    m_bInteractiveRun = 1;
    const stCycleAnalysisSettings kept = m_Settings;
    m_Settings = settings;
    Analyze();
    m_Settings = kept;
}
