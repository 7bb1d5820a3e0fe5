/*
 * Lets the user edit a technical chart's settings on three tabbed pages. CustomizeTechChart copies
 * the colours, the indicator record and the third moving average into locals, gives the dialog
 * pointers to them and copies them back only after IDOK. The dialog creates the pages as its own
 * child windows, each page loads its controls in OnInitPage, and OnOK has them save, stopping at
 * the first that refuses its input. Colour edits and defaults change the working copies at once.
 * Line width and volume rule travel separately, as members handed from function to dialog to page
 * and back.
 */
#include "graphs/CustomizeTechGraphDlg.h"

#include <array>
#include <cmath>
#include <iterator>

#include "graphs/GraphsResource.h"
#include "graphs/TechChartSettings.h"
#include "platform/core/WinMessages.h"
#include "platform/gui/CommonDialogs.h"
#include "platform/gui/Frame.h"
#include "uilib/ColorScheme.h"
#include "uilib/TGraphLine.h"

namespace {

// The tab texts by item data.
constexpr LPCSTR kTabTexts[CCustomizeTechGraphDlg::kPageCount] = {"Tech Indicators", "Moving Avgs",
                                                                  "Appearance"};
constexpr CSize kTabPadding(13, 4);

constexpr int kMinPeriod = 2;
constexpr int kMaxPeriod = 200;
// The upper limit of StochasticPeriod1 alone; the other periods in the table below go up to
// kMaxPeriod.
constexpr int kMaxStochasticD = 10;
constexpr double kMinBollingerFactor = 0.5;
constexpr double kMaxBollingerFactor = 5.0;
constexpr int kMinThreshold = 1;
constexpr int kMaxThreshold = 80;
constexpr int kMinLineWidth = 1;
constexpr int kMaxLineWidth = 5;
// A colour lighter than this grey level is listed in black text, a darker one in white.
constexpr int kLightGreyLevel = 200;

// A type is stored as its position in this list, so reordering it would change the meaning of
// stored settings. The default 4 of the third average is "Variable".
constexpr LPCSTR kMovingAverageTypes[] = {"Standard", "Exponential", "Weighted", "Triangular",
                                          "Variable", "Difference",  "Centered"};
constexpr int kDefaultMA3Period = 100;
constexpr int kDefaultMA3Type = 4;
// The position of a text here is the value kept in m_nVolumeFillRule, so the order matters as it
// does for the average types.
constexpr LPCSTR kVolumeRules[] = {" No Coloring Rule (Same Color for All)",
                                   " Color Based on Bar to Bar Close Difference",
                                   " Color Based on Bar's Open to Close Difference"};

// An integer period of the indicators page: its box, its range and its record field.
struct TechPeriodField {
    int id;
    int low, high;
    // A pointer to member lets LoadValues and SaveValues walk the same table, so a further integer
    // period needs a row there and no code in either method.
    int TTupleInfo<double>::*field;
};

const TechPeriodField kPeriodFields[] = {
    {IDC_TG_AROON, kMinPeriod, kMaxPeriod, &TTupleInfo<double>::AroonPeriod},
    {IDC_TG_ATR, kMinPeriod, kMaxPeriod, &TTupleInfo<double>::AtrPeriod},
    {IDC_TG_BBPERIOD, kMinPeriod, kMaxPeriod, &TTupleInfo<double>::BBPeriod},
    {IDC_TG_CHAIKIN1, kMinPeriod, kMaxPeriod, &TTupleInfo<double>::ChaikinPeriod1},
    {IDC_TG_CHAIKIN2, kMinPeriod, kMaxPeriod, &TTupleInfo<double>::ChaikinPeriod2},
    {IDC_TG_MACD1, kMinPeriod, kMaxPeriod, &TTupleInfo<double>::MacdPeriod1},
    {IDC_TG_MACD2, kMinPeriod, kMaxPeriod, &TTupleInfo<double>::MacdPeriod2},
    {IDC_TG_MACDH1, kMinPeriod, kMaxPeriod, &TTupleInfo<double>::MacdhPeriod1},
    {IDC_TG_MACDH2, kMinPeriod, kMaxPeriod, &TTupleInfo<double>::MacdhPeriod2},
    {IDC_TG_MACDHTRIGGER, kMinPeriod, kMaxPeriod, &TTupleInfo<double>::MacdhTriggerPeriod},
    {IDC_TG_MFI, kMinPeriod, kMaxPeriod, &TTupleInfo<double>::MfiPeriod},
    {IDC_TG_RSI, kMinPeriod, kMaxPeriod, &TTupleInfo<double>::RsiPeriod},
    {IDC_TG_STOCH1, kMinPeriod, kMaxStochasticD, &TTupleInfo<double>::StochasticPeriod1},
    {IDC_TG_STOCH2, kMinPeriod, kMaxPeriod, &TTupleInfo<double>::StochasticPeriod2},
};

// The two id lists run in parallel: index 0 and 1 are the averages held in the indicator record,
// index 2 is the one held outside it, behind MA3Period and MA3Type.
constexpr int kMovingAveragePeriodIds[] = {IDC_TG_MA1PERIOD, IDC_TG_MA2PERIOD, IDC_TG_MA3PERIOD};
constexpr int kMovingAverageTypeIds[] = {IDC_TG_MA1TYPE, IDC_TG_MA2TYPE, IDC_TG_MA3TYPE};

// The label ids of a page: the first and the count.
std::vector<int> IdRun(int first, int count)
{
    // The ids have to be consecutive in the resource header: a first id of 100 and a count of 3
    // give 100, 101 and 102.
    std::vector<int> ids;
    for (int i = 0; i < count; ++i)
        ids.push_back(first + i);
    return ids;
}

CString FormatInt(LPCSTR format, int value)
{
    CString text;
    text.Format(format, value);
    return text;
}

int GreyLevel(COLORREF color)
{
    // A plain mean of the three channels, without weights for brightness: pure yellow gives (255 +
    // 255 + 0) / 3 = 170, which is not above 200, so it is listed in white text.
    return (GetRValue(color) + GetGValue(color) + GetBValue(color)) / 3;
}

} // namespace

// ---- the page base ------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CEditTechGraphBaseDlg, CQXDialog)
ON_MESSAGE(WM_CTLCOLORDLG, &CEditTechGraphBaseDlg::OnPageCtlColor)
END_MESSAGE_MAP()

CEditTechGraphBaseDlg::CEditTechGraphBaseDlg(UINT templateId)
    : CQXDialog("CEditTechGraphBaseDlg", templateId, nullptr, nullptr, 0), m_nTemplateId(templateId)
{}

CEditTechGraphBaseDlg::~CEditTechGraphBaseDlg()
{
    // The window goes while the page object can still answer the messages that its destruction
    // sends.
    if (GetSafeHwnd()) DestroyWindow();
}

BOOL CEditTechGraphBaseDlg::CreatePage(CCustomizeTechGraphDlg* dialog, CTabCtrlExt* tab,
                                       stTechGraphCustomizeData* data, int flag)
{
    // The pointers are kept, not owned, and are stored before Create because messages can reach
    // the page while its window is being made. What they point to has to outlive the page's use of
    // it.
    m_pDialog = dialog;
    m_pTab = tab;
    m_pData = data;
    m_nFlag = flag;
    if (!dialog || !dialog->GetSafeHwnd() || !CDialog::Create(m_nTemplateId, dialog)) return FALSE;
    // The page takes the tab control's page colour.
    m_FaceBrush.DeleteObject();
    // The brush is a member because OnPageCtlColor hands out its handle whenever the page
    // background is painted. Any former handle is deleted first, as a CBrush can hold only one.
    m_FaceBrush.CreateSolidBrush(tab ? tab->GetFaceColor() : GetScheme().Face);
    PositionInTab();
    return TRUE;
}

void CEditTechGraphBaseDlg::PositionInTab()
{
    if (!m_pTab || !m_pTab->GetSafeHwnd() || !m_pDialog || !m_hWnd) return;
    CRect area;
    m_pTab->GetWindowRect(&area);
    // AdjustRect with FALSE turns the tab control's window rectangle into the area below its tabs.
    // The result is still in screen coordinates and is converted to the dialog's, because the page
    // is a child of the dialog and not of the tab control.
    m_pTab->AdjustRect(FALSE, &area);
    m_pDialog->ScreenToClient(&area);
    // Only the position is set: the page keeps the size from its template and its place in the
    // z-order.
    SetWindowPos(nullptr, area.left, area.top + kPageDrop, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CEditTechGraphBaseDlg::OnInitPage(CCustomizeTechGraphDlg* dialog, CTabCtrlExt* tab,
                                       stTechGraphCustomizeData* data, int flag)
{
    return CreatePage(dialog, tab, data, flag);
}

void CEditTechGraphBaseDlg::BindLabels(const std::vector<int>& ids)
{
    for (int id : ids) {
        // An id that the template does not have is skipped, so a run of ids may have gaps.
        if (!GetDlgItem(id)) continue;
        // Each label lives on the heap, so the pointer put into m_StaticsOnFace still holds when
        // m_Labels grows and moves its elements. That pointer is taken before the move below
        // empties label.
        auto label = std::make_unique<CQXStaticCtrl>();
        QxExchangeData(this, FALSE, [&](CDataExchange* pDX) { DDX_Control(pDX, id, *label); });
        if (!label->GetSafeHwnd()) continue;
        m_StaticsOnFace.push_back(label.get());
        m_Labels.push_back(std::move(label));
    }
}

LRESULT CEditTechGraphBaseDlg::OnPageCtlColor(WPARAM, LPARAM)
{
    // Windows paints the dialog background with the brush returned for this message, so it has to
    // be a live handle and not a temporary.
    return reinterpret_cast<LRESULT>(m_FaceBrush.GetSafeHandle());
}

// ---- the indicators page ------------------------------------------------------------------------

CEditTechGraphInds::CEditTechGraphInds() : CEditTechGraphBaseDlg(IDD_TECHGRAPH_INDICATORS) {}

BOOL CEditTechGraphInds::OnInitPage(CCustomizeTechGraphDlg* dialog, CTabCtrlExt* tab,
                                    stTechGraphCustomizeData* data, int flag)
{
    if (!CreatePage(dialog, tab, data, flag)) return FALSE;
    // Labels are bound before ApplyColorScheme, so that they are already in m_StaticsOnFace when
    // the colours are applied.
    BindLabels(IdRun(IDC_TG_INDLABEL_FIRST, 15));
    ApplyColorScheme();
    LoadValues();
    m_bInitialised = TRUE;
    return TRUE;
}

void CEditTechGraphInds::LoadValues()
{
    if (!m_pData || !m_pData->IndicatorSettings || !m_hWnd) return;
    const TTupleInfo<double>& r = *m_pData->IndicatorSettings;
    for (const TechPeriodField& f : kPeriodFields)
        SetDlgItemText(f.id, FormatInt("%i", r.*f.field));
    CString factor;
    factor.Format("%0.2f", r.BollingerOffset);
    SetDlgItemText(IDC_TG_BBOFFSET, factor);
    // The fraction is rounded, not cut: 0.29 * 100.0 comes out just under 29 in floating point,
    // and a bare cast would show 28%.
    SetDlgItemText(IDC_TG_ZIGZAG,
                   FormatInt("%i%%", static_cast<int>(std::lround(r.ZigZagThreshold * 100.0))));
}

BOOL CEditTechGraphInds::SaveValues()
{
    if (!m_pData || !m_pData->IndicatorSettings || !m_hWnd) return FALSE;
    // Input is gathered in locals and reaches the record only after every box has passed, so a
    // refused value leaves the whole record unchanged.
    int periods[std::size(kPeriodFields)] = {};
    double factor = 0;
    int threshold = 0;
    const BOOL valid = QxExchangeData(this, TRUE, [&](CDataExchange* pDX) {
        for (size_t i = 0; i < std::size(kPeriodFields); ++i) {
            // A DDV check reports on the control last handled by a DDX call, so each check
            // directly follows the reading of its own box.
            DDX_Text(pDX, kPeriodFields[i].id, periods[i]);
            DDV_MinMaxInt(pDX, periods[i], kPeriodFields[i].low, kPeriodFields[i].high);
        }
        DDX_Text(pDX, IDC_TG_BBOFFSET, factor);
        DDV_MinMaxDouble(pDX, factor, kMinBollingerFactor, kMaxBollingerFactor);
        // The threshold shows with its per cent sign.
        CString text;
        DDX_Text(pDX, IDC_TG_ZIGZAG, text);
        // "12%" and "12" both give 12. An empty box counts as 0, which the minimum of 1 then
        // refuses.
        text.Remove('%');
        text.Trim();
        threshold = text.IsEmpty() ? 0 : std::atoi(text.GetString());
        DDV_MinMaxInt(pDX, threshold, kMinThreshold, kMaxThreshold);
    });
    if (!valid) return FALSE;
    TTupleInfo<double>& r = *m_pData->IndicatorSettings;
    for (size_t i = 0; i < std::size(kPeriodFields); ++i)
        r.*kPeriodFields[i].field = periods[i];
    // The short period comes first; the Chaikin and stochastic pairs mean what they say.
    if (r.MacdPeriod1 > r.MacdPeriod2) std::swap(r.MacdPeriod1, r.MacdPeriod2);
    // Entering 26 and 12 stores 12 and 26; the boxes are not rewritten here, the swap shows when
    // the values are loaded again.
    if (r.MacdhPeriod1 > r.MacdhPeriod2) std::swap(r.MacdhPeriod1, r.MacdhPeriod2);
    r.BollingerOffset = factor;
    // The inverse of the conversion in LoadValues: 5 per cent is stored as 0.05.
    r.ZigZagThreshold = threshold / 100.0;
    return TRUE;
}

void CEditTechGraphInds::SetDefaults()
{
    if (!m_pData || !m_pData->IndicatorSettings) return;
    TTupleInfo<double>& current = *m_pData->IndicatorSettings;
    // The defaults are built in a separate record so that what this page does not own can be put
    // back first: the selection of indicators, and the first two moving averages, which belong to
    // the next page. Assigning to current straight away would lose them.
    TTupleInfo<double> defaults;
    defaults.ResetToDefaults();
    TIndicatorMask mask;
    defaults.SetSelection(current.GetSelection(mask));
    defaults.MA1Type = current.MA1Type;
    defaults.MA2Type = current.MA2Type;
    defaults.MA1Period = current.MA1Period;
    defaults.MA2Period = current.MA2Period;
    // This changes the working record at once, without waiting for SaveValues, and bypasses the
    // range checks made there.
    current = defaults;
    LoadValues();
}

// ---- the moving-averages page -------------------------------------------------------------------

CEditTechGraphMAvgs::CEditTechGraphMAvgs() : CEditTechGraphBaseDlg(IDD_TECHGRAPH_MAVGS) {}

BOOL CEditTechGraphMAvgs::OnInitPage(CCustomizeTechGraphDlg* dialog, CTabCtrlExt* tab,
                                     stTechGraphCustomizeData* data, int flag)
{
    if (!CreatePage(dialog, tab, data, flag)) return FALSE;
    BindLabels(IdRun(IDC_TG_MALABEL_FIRST, 5));
    ApplyColorScheme();
    // The type boxes are filled before LoadValues, which selects by position and would find
    // nothing to select in an empty box.
    for (int id : kMovingAverageTypeIds)
        for (LPCSTR type : kMovingAverageTypes)
            ::SendDlgItemMessage(m_hWnd, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(type));
    LoadValues();
    m_bInitialised = TRUE;
    return TRUE;
}

void CEditTechGraphMAvgs::LoadValues()
{
    if (!m_pData || !m_pData->IndicatorSettings || !m_pData->MA3Period || !m_pData->MA3Type || !m_hWnd)
        return;
    const TTupleInfo<double>& r = *m_pData->IndicatorSettings;
    // The third average comes through its own pointers, but from here on all three are handled
    // alike by index.
    const int periods[] = {r.MA1Period, r.MA2Period, *m_pData->MA3Period};
    const int types[] = {r.MA1Type, r.MA2Type, *m_pData->MA3Type};
    for (int i = 0; i < 3; ++i) {
        SetDlgItemText(kMovingAveragePeriodIds[i], FormatInt("%i", periods[i]));
        ::SendDlgItemMessage(m_hWnd, kMovingAverageTypeIds[i], CB_SETCURSEL, static_cast<WPARAM>(types[i]),
                             0);
    }
}

BOOL CEditTechGraphMAvgs::SaveValues()
{
    if (!m_pData || !m_pData->IndicatorSettings || !m_pData->MA3Period || !m_pData->MA3Type || !m_hWnd)
        return FALSE;
    // As on the indicators page, nothing is written until all three periods are valid: a bad third
    // period leaves the first two as they were.
    int periods[3] = {};
    const BOOL valid = QxExchangeData(this, TRUE, [&](CDataExchange* pDX) {
        for (int i = 0; i < 3; ++i) {
            DDX_Text(pDX, kMovingAveragePeriodIds[i], periods[i]);
            DDV_MinMaxInt(pDX, periods[i], kMinPeriod, kMaxPeriod);
        }
    });
    if (!valid) return FALSE;
    int types[3];
    for (int i = 0; i < 3; ++i)
        types[i] =
            static_cast<int>(::SendDlgItemMessage(m_hWnd, kMovingAverageTypeIds[i], CB_GETCURSEL, 0, 0));
    TTupleInfo<double>& r = *m_pData->IndicatorSettings;
    r.MA1Period = periods[0];
    r.MA2Period = periods[1];
    *m_pData->MA3Period = periods[2];
    r.MA1Type = types[0];
    r.MA2Type = types[1];
    *m_pData->MA3Type = types[2];
    return TRUE;
}

void CEditTechGraphMAvgs::SetDefaults()
{
    if (!m_pData || !m_pData->IndicatorSettings || !m_pData->MA3Period || !m_pData->MA3Type) return;
    // Only the moving-average fields are taken from this record, so the indicator periods stay as
    // they are. The third average has no field in it and gets the constants 100 and 4 instead.
    const TTupleInfo<double> defaults;
    TTupleInfo<double>& r = *m_pData->IndicatorSettings;
    r.MA1Period = defaults.MA1Period;
    r.MA2Period = defaults.MA2Period;
    r.MA1Type = defaults.MA1Type;
    r.MA2Type = defaults.MA2Type;
    *m_pData->MA3Period = kDefaultMA3Period;
    *m_pData->MA3Type = kDefaultMA3Type;
    LoadValues();
}

// ---- the appearance page ------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CEditTechGraphAppearance, CEditTechGraphBaseDlg)
ON_NOTIFY(NM_CLICK, IDC_TG_COLORLIST, &CEditTechGraphAppearance::OnListClick)
ON_NOTIFY(NM_DBLCLK, IDC_TG_COLORLIST, &CEditTechGraphAppearance::OnListClick)
ON_CONTROL(STN_CLICKED, IDC_TG_TOPSWATCH, &CEditTechGraphAppearance::OnTopClicked)
ON_CONTROL(STN_DBLCLK, IDC_TG_TOPSWATCH, &CEditTechGraphAppearance::OnTopClicked)
ON_CONTROL(STN_CLICKED, IDC_TG_BOTTOMSWATCH, &CEditTechGraphAppearance::OnBottomClicked)
ON_CONTROL(STN_DBLCLK, IDC_TG_BOTTOMSWATCH, &CEditTechGraphAppearance::OnBottomClicked)
ON_CONTROL(EN_CHANGE, IDC_TG_LINEWIDTH, &CEditTechGraphAppearance::OnLineWidthChange)
ON_WM_LBUTTONDBLCLK()
ON_WM_PAINT()
END_MESSAGE_MAP()

// The generator of the largest modulus (the request 53 and 8), seeded at once so that it never
// takes its seed from the clock's moment.
CEditTechGraphAppearance::CEditTechGraphAppearance()
    : CEditTechGraphBaseDlg(IDD_TECHGRAPH_APPEARANCE), m_Random(53, 8)
{
    // The same seed for every page object means that each new page starts from the same sequence
    // of random values.
    m_Random.SetSeed(kPreviewSeed);
}

CEditTechGraphAppearance::~CEditTechGraphAppearance()
{
    // The base destructor would come too late: by then the member controls of this class are gone,
    // while their windows would still exist. After this call the base finds no window and does
    // nothing.
    if (GetSafeHwnd()) DestroyWindow();
}

void CEditTechGraphAppearance::DoDataExchange(CDataExchange* pDX)
{
    CEditTechGraphBaseDlg::DoDataExchange(pDX);
    // The exchange may run more than once for a page, so a control that already has its window is
    // not attached a second time.
    if (!m_ColorList.GetSafeHwnd()) DDX_Control(pDX, IDC_TG_COLORLIST, m_ColorList);
    if (!m_TopSwatch.GetSafeHwnd()) DDX_Control(pDX, IDC_TG_TOPSWATCH, m_TopSwatch);
    if (!m_BottomSwatch.GetSafeHwnd()) DDX_Control(pDX, IDC_TG_BOTTOMSWATCH, m_BottomSwatch);
    if (!m_LineWidthSpin.GetSafeHwnd()) DDX_Control(pDX, IDC_TG_LINEWIDTHSPIN, m_LineWidthSpin);
    if (!m_VolumeBar.GetSafeHwnd()) DDX_Control(pDX, IDC_TG_VOLUMEBAR, m_VolumeBar);
    if (!m_Preview.GetSafeHwnd()) DDX_Control(pDX, IDC_TG_PREVIEW, m_Preview);
    if (!m_Group.GetSafeHwnd()) DDX_Control(pDX, IDC_TG_OPTIONSGROUP, m_Group);
}

BOOL CEditTechGraphAppearance::OnInitPage(CCustomizeTechGraphDlg* dialog, CTabCtrlExt* tab,
                                          stTechGraphCustomizeData* data, int flag)
{
    if (!CreatePage(dialog, tab, data, flag)) return FALSE;
    BindLabels({IDC_TG_TOPLABEL, IDC_TG_BOTTOMLABEL, IDC_TG_WIDTHLABEL, IDC_TG_VOLUMELABEL});
    m_Groups.push_back(&m_Group);
    m_OtherLists.push_back(&m_ColorList);
    ApplyColorScheme();

    // The image list serves to set the row height: a report list makes its rows at least as tall
    // as its small images, here kRowHeight. If any step fails the list is dropped and the rows
    // keep their normal height.
    m_pImages = std::make_unique<CImageList>();
    CBitmap rows;
    rows.Attach(::LoadBitmap(AfxFindResourceHandle(), MAKEINTRESOURCE(IDB_LIST_ROWHEIGHT)));
    if (!m_pImages->Create(kRowHeight, kRowHeight, ILC_COLOR24 | ILC_MASK, 0, 1) || !rows.GetSafeHandle() ||
        m_pImages->Add(&rows, RGB(255, 0, 255)) == -1)
        m_pImages.reset();
    // Adding a bitmap copies its pixels into the image list, so the bitmap itself is no longer
    // needed.
    rows.DeleteObject();
    if (m_pImages) m_ColorList.SetImageList(m_pImages.get(), LVSIL_SMALL);
    m_ColorList.SetExtendedStyle(m_ColorList.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    m_ColorList.InsertColumn(0, "Color", LVCFMT_CENTER, kColorColumnWidth);
    m_ColorList.LockColumnWidth(0, FALSE);
    FillColorList();

    // Used without a test for null, which relies on CCustomizeTechGraphDlg::OnInitDialog ending
    // the dialog before it creates any page when a pointer is missing.
    const std::vector<COLORREF>& colors = *m_pData->Colors;
    const size_t n = colors.size();
    // The last two colours are the ends of the preview's background: the second to last is the
    // top, the last the bottom.
    if (n >= 2) {
        m_TopSwatch.SetBkColor(colors[n - 2]);
        m_BottomSwatch.SetBkColor(colors[n - 1]);
        m_TopSwatch.Redraw();
        m_BottomSwatch.Redraw();
    }
    m_Preview.Attach(nullptr);
    DrawGradientDemo();

    m_LineWidthSpin.SetRange32(kMinLineWidth, kMaxLineWidth);
    m_LineWidthSpin.SetPos32(m_nLineWidth);
    // Setting the text raises EN_CHANGE, which OnLineWidthChange ignores while m_bInitialised is
    // unset. Without that guard it would read the volume box before it is filled, get -1 and turn
    // the rule passed in by the dialog into 0.
    SetDlgItemText(IDC_TG_LINEWIDTH, FormatInt("%i", m_nLineWidth));
    for (LPCSTR rule : kVolumeRules)
        m_VolumeBar.AddString(rule);
    m_VolumeBar.SetCurSel(m_nVolumeFillRule);
    m_bInitialised = TRUE;
    return TRUE;
}

// Rebuilds the list from the working vectors, one row per colour, so that a row number is also the
// index into Colors. The shorter vector decides: 12 names and 10 colours give min 10, less 2, so 8
// rows, and fewer than two entries give none. Deleting the items loses selection and scroll
// position.
void CEditTechGraphAppearance::FillColorList()
{
    if (!m_pData || !m_pData->ColorNames || !m_pData->Colors || !m_ColorList.GetSafeHwnd()) return;
    const std::vector<CString>& names = *m_pData->ColorNames;
    const std::vector<COLORREF>& colors = *m_pData->Colors;
    m_ColorList.DeleteAllItems();
    // The last two entries are edited through their swatches.
    m_nListedColors = std::max(0, static_cast<int>(std::min(names.size(), colors.size())) - 2);
    for (int i = 0; i < m_nListedColors; ++i) {
        const COLORREF text = GreyLevel(colors[i]) > kLightGreyLevel ? RGB(0, 0, 0) : RGB(255, 255, 255);
        m_ColorList.InsertItemWithColors(i, names[i], text, colors[i]);
        m_ColorList.SetCellBold(i, 0, TRUE);
    }
}

void CEditTechGraphAppearance::OnListClick(NMHDR*, LRESULT* result)
{
    EditListColor();
    if (result) *result = 0;
}

void CEditTechGraphAppearance::EditListColor()
{
    // A click on empty space leaves no row selected and yields -1, so no colour dialog opens.
    const int row = m_ColorList.GetNextItem(-1, LVNI_SELECTED);
    if (row < 0 || row >= m_nListedColors || !m_pData || !m_pData->Colors) return;
    // Deselected, the row shows its colour while the colour dialog is open.
    m_ColorList.DeselectItem(row);
    CColorDialog dialog((*m_pData->Colors)[static_cast<size_t>(row)], CC_FULLOPEN, this);
    if (dialog.DoModal() != IDOK) return;
    // The refill starts again at the first row, so the top row is remembered and scrolled back to.
    // Scroll takes pixels, hence the factor kRowHeight.
    const int top = m_ColorList.GetTopIndex();
    (*m_pData->Colors)[static_cast<size_t>(row)] = dialog.GetColor();
    FillColorList();
    m_ColorList.Scroll(CSize(0, top * kRowHeight));
}

// The range test also covers a colour list that is too short: with one colour, EditTopColor passes
// 1 - 2 = -1 and nothing happens.
BOOL CEditTechGraphAppearance::EditSwatchColor(int entry, CStaticExt& swatch)
{
    if (!m_pData || !m_pData->Colors || entry < 0 || entry >= static_cast<int>(m_pData->Colors->size()))
        return FALSE;
    // The reference stays good while the colour dialog is open only as long as nobody resizes
    // Colors, which the code here never does.
    COLORREF& color = (*m_pData->Colors)[static_cast<size_t>(entry)];
    CColorDialog dialog(color, CC_FULLOPEN, this);
    if (dialog.DoModal() != IDOK) return FALSE;
    color = dialog.GetColor();
    swatch.SetBkColor(color);
    swatch.Redraw();
    DrawGradientDemo();
    Invalidate(TRUE);
    if (m_pDialog) m_pDialog->Invalidate(TRUE);
    return TRUE;
}

void CEditTechGraphAppearance::EditTopColor()
{
    if (m_pData && m_pData->Colors)
        EditSwatchColor(static_cast<int>(m_pData->Colors->size()) - 2, m_TopSwatch);
}

void CEditTechGraphAppearance::EditBottomColor()
{
    if (m_pData && m_pData->Colors)
        EditSwatchColor(static_cast<int>(m_pData->Colors->size()) - 1, m_BottomSwatch);
}

void CEditTechGraphAppearance::OnTopClicked()
{
    EditTopColor();
}

void CEditTechGraphAppearance::OnBottomClicked()
{
    EditBottomColor();
}

// A static control without the notify style lets mouse messages through to its parent, so the page
// finds the swatch under the pointer by itself.
void CEditTechGraphAppearance::OnLButtonDblClk(UINT, CPoint point)
{
    for (CStaticExt* swatch : {&m_TopSwatch, &m_BottomSwatch}) {
        if (!swatch->GetSafeHwnd()) continue;
        CRect r;
        swatch->GetWindowRect(&r);
        // The swatch rectangle arrives in screen coordinates and the click in client coordinates
        // of the page, so one has to be converted before they are compared.
        ScreenToClient(&r);
        if (!r.PtInRect(point)) continue;
        if (swatch == &m_TopSwatch)
            EditTopColor();
        else
            EditBottomColor();
        return;
    }
}

void CEditTechGraphAppearance::ReadLineWidth()
{
    CString text;
    GetDlgItemText(IDC_TG_LINEWIDTH, text);
    const int width = std::atoi(text.GetString());
    // While the user types, the box may be empty, which reads as 0, or hold something like 12.
    // Such a text is ignored and the last good width stays in force.
    if (width >= kMinLineWidth && width <= kMaxLineWidth) m_nLineWidth = width;
}

void CEditTechGraphAppearance::OnLineWidthChange()
{
    if (!m_bInitialised) return;
    ReadLineWidth();
    // With nothing selected GetCurSel gives -1, which is taken as rule 0.
    m_nVolumeFillRule = std::max(0, m_VolumeBar.GetCurSel());
    DrawGradientDemo();
}

void CEditTechGraphAppearance::OnPaint()
{
    // The default handling paints the page and validates it; the list is then marked for
    // repainting, so that it is drawn after the page and not under it.
    Default();
    if (m_ColorList.GetSafeHwnd()) m_ColorList.Invalidate(FALSE);
}

// Cannot refuse, unlike the other pages: a bad width keeps the previous one, and the colours are
// already in the working vector.
BOOL CEditTechGraphAppearance::SaveValues()
{
    if (m_VolumeBar.GetSafeHwnd()) m_nVolumeFillRule = std::max(0, m_VolumeBar.GetCurSel());
    if (m_hWnd) ReadLineWidth();
    return TRUE;
}

void CEditTechGraphAppearance::DrawGradientDemo()
{
    if (!m_Preview.GetSafeHwnd() || !m_pData || !m_pData->Colors || m_pData->Colors->size() < 2) return;
    const std::vector<COLORREF>& colors = *m_pData->Colors;
    if (!m_Preview.m_bMemDCCreated) m_Preview.ResizeMemoryDC(FALSE);
    RECT area{};
    m_Preview.CalcPlotArea(&area, CString(), FALSE);
    // The colours have to be set before PaintBack uses them, and the line is drawn afterwards on
    // top of the background. Repaint comes last, when the memory image is complete.
    m_Preview.SetBackground(colors[colors.size() - 2], colors[colors.size() - 1]);
    m_Preview.PaintBack(FALSE);

    TGraphLine<double> line;
    line.SetSize(nullptr, kPreviewPoints, colors[0]);
    line.m_nPenWidth = m_nLineWidth;
    if (!line.m_pValues) return;
    const double scale = m_Random.GetScale();
    // A random walk: a scaled value of 0.5 starts it at 40, and further on 0.75 moves it by 4 *
    // 0.75 - 2 = 1. The generator is not seeded again here, so each call goes on in the sequence
    // instead of repeating the curve.
    line.m_pValues[0] = 30.0 + 20.0 * (static_cast<double>(m_Random.NextValue()) * scale);
    double low = line.m_pValues[0], high = line.m_pValues[0];
    for (int i = 1; i < kPreviewPoints; ++i) {
        line.m_pValues[i] =
            line.m_pValues[i - 1] + 4.0 * (static_cast<double>(m_Random.NextValue()) * scale) - 2.0;
        low = std::min(low, line.m_pValues[i]);
        high = std::max(high, line.m_pValues[i]);
    }
    ::InflateRect(&area, -3, -3);
    // The lowest and highest points reached are passed as the range, so the walk is scaled to its
    // own extent wherever it has drifted.
    line.Draw(&m_Preview.m_MemDC, area, low, high, 0, 0, 0);
    m_Preview.Repaint();
}

// ---- the dialog ---------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CCustomizeTechGraphDlg, CQXDialog)
ON_NOTIFY(TCN_SELCHANGE, IDC_TG_TABS, &CCustomizeTechGraphDlg::OnTabSelChange)
ON_MESSAGE(UM_TABDRAWITEM, &CCustomizeTechGraphDlg::OnTabDrawItem)
ON_COMMAND(ID_CONTEXT_HELP, &CCustomizeTechGraphDlg::OnContextHelp)
ON_MESSAGE(WM_HELP, &CCustomizeTechGraphDlg::OnHelpInfo)
ON_WM_SYSCOLORCHANGE()
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CCustomizeTechGraphDlg, CQXDialog)
ON_EVENT(CCustomizeTechGraphDlg, IDC_TG_CANCEL, DISPID_CLICK, OnCancelClicked, VTS_NONE)
ON_EVENT(CCustomizeTechGraphDlg, IDC_TG_DEFAULTS, DISPID_CLICK, OnDefaultsClicked, VTS_NONE)
ON_EVENT(CCustomizeTechGraphDlg, IDC_TG_OK, DISPID_CLICK, OnOKClicked, VTS_NONE)
END_EVENTSINK_MAP()

CCustomizeTechGraphDlg::CCustomizeTechGraphDlg(stTechGraphCustomizeData* data, CWnd* parent)
    : CQXDialog("CCustomizeTechGraphDlg", IDD_CUSTOMIZE_TECHGRAPH, parent, nullptr, 0), m_pData(data)
{}

CCustomizeTechGraphDlg::~CCustomizeTechGraphDlg() = default;

void CCustomizeTechGraphDlg::DoDataExchange(CDataExchange* pDX)
{
    CQXDialog::DoDataExchange(pDX);
    // m_Tabs is attached last, so its window tells that all four controls are attached and a
    // repeated exchange can stop here.
    if (m_Tabs.GetSafeHwnd()) return;
    DDX_Control(pDX, IDC_TG_CANCEL, m_Cancel);
    DDX_Control(pDX, IDC_TG_DEFAULTS, m_Defaults);
    DDX_Control(pDX, IDC_TG_OK, m_OK);
    DDX_Control(pDX, IDC_TG_TABS, m_Tabs);
}

void CCustomizeTechGraphDlg::ApplyTabColors()
{
    m_Tabs.SetBkColor(GetScheme().Lightest);
    m_Tabs.SetFaceColor(GetScheme().Face);
}

BOOL CCustomizeTechGraphDlg::OnInitDialog()
{
    CQXDialog::OnInitDialog();
    for (CQXButtonCtrl* button : {&m_Cancel, &m_Defaults, &m_OK})
        m_Buttons1.push_back(button);
    ApplyColorScheme();
    // This has to precede the creation of the pages, because CreatePage takes its brush colour
    // from the tab control.
    ApplyTabColors();
    if (!m_pData || !m_pData->ColorNames || !m_pData->Colors || !m_pData->IndicatorSettings ||
        !m_pData->MA3Period || !m_pData->MA3Type) {
        // No page has been created at this point, so the pages can rely on all these pointers once
        // they load their values.
        EndDialog(IDCANCEL);
        return TRUE;
    }
    // Both values are handed over before OnInitPage, which puts them into the page's controls.
    m_Appearance.m_nLineWidth = m_nLineWidth;
    m_Appearance.m_nVolumeFillRule = m_nVolumeFillRule;
    m_Indicators.OnInitPage(this, &m_Tabs, m_pData, 0);
    m_MovingAverages.OnInitPage(this, &m_Tabs, m_pData, 0);
    m_Appearance.OnInitPage(this, &m_Tabs, m_pData, 0);
    SetupTabs();
    OnSelChangeTab();
    return TRUE;
}

void CCustomizeTechGraphDlg::SetupTabs()
{
    m_Tabs.SetPadding(kTabPadding);
    for (int i = 0; i < kPageCount; ++i) {
        TCITEM item{};
        item.mask = TCIF_TEXT | TCIF_PARAM;
        item.pszText = const_cast<LPSTR>(kTabTexts[i]);
        // The page number goes into the item data, and selection and drawing look it up there
        // instead of using the tab's position.
        item.lParam = i;
        m_Tabs.InsertItem(i, &item);
    }
}

int CCustomizeTechGraphDlg::GetSelectedPage() const
{
    const int selected = m_Tabs.GetCurSel();
    // With no tab selected, or one that cannot be read, the indicators page is taken, so some page
    // is always named.
    if (selected < 0) return kIndicatorsPage;
    TCITEM item{};
    item.mask = TCIF_PARAM;
    if (!m_Tabs.GetItem(selected, &item)) return kIndicatorsPage;
    return static_cast<int>(item.lParam);
}

CEditTechGraphBaseDlg* CCustomizeTechGraphDlg::GetPage(int page)
{
    switch (page) {
    case kIndicatorsPage: return &m_Indicators;
    case kMovingAveragesPage: return &m_MovingAverages;
    case kAppearancePage: return &m_Appearance;
    default: return nullptr;
    }
}

void CCustomizeTechGraphDlg::OnSelChangeTab()
{
    // A page that could not be created has no window and is passed over. Defaults is hidden on the
    // appearance page, for which OnDefaults has no branch.
    const int shown = GetSelectedPage();
    for (int page = 0; page < kPageCount; ++page)
        if (CEditTechGraphBaseDlg* p = GetPage(page); p && p->GetSafeHwnd())
            p->ShowWindow(page == shown ? SW_SHOW : SW_HIDE);
    if (m_Defaults.GetSafeHwnd()) m_Defaults.ShowWindow(shown == kAppearancePage ? SW_HIDE : SW_SHOW);
}

void CCustomizeTechGraphDlg::ShowPage(int page)
{
    for (int i = 0; i < m_Tabs.GetItemCount(); ++i) {
        TCITEM item{};
        item.mask = TCIF_PARAM;
        if (m_Tabs.GetItem(i, &item) && item.lParam == page) m_Tabs.SetCurSel(i);
    }
    // SetCurSel sends no TCN_SELCHANGE, so the pages have to be switched by hand here.
    OnSelChangeTab();
}

void CCustomizeTechGraphDlg::OnTabSelChange(NMHDR*, LRESULT* result)
{
    OnSelChangeTab();
    if (result) *result = 0;
}

LRESULT CCustomizeTechGraphDlg::OnTabDrawItem(WPARAM wParam, LPARAM)
{
    // This message brings the structure in wParam, whereas WM_DRAWITEM has it in lParam.
    DrawTabItem(reinterpret_cast<const DRAWITEMSTRUCT*>(wParam));
    return TRUE;
}

void CCustomizeTechGraphDlg::DrawTabItem(const DRAWITEMSTRUCT* item)
{
    if (!item || !item->hDC) return;
    TCITEM data{};
    data.mask = TCIF_PARAM;
    // The item data indexes kTabTexts further down, so anything outside 0 to kPageCount - 1 is not
    // drawn.
    if (!m_Tabs.GetItem(static_cast<int>(item->itemID), &data) || data.lParam < 0 ||
        data.lParam >= kPageCount)
        return;
    const HDC dc = item->hDC;
    CRect rect(item->rcItem);
    HFONT bold = nullptr;
    HGDIOBJ previous = nullptr;
    if (item->itemState & ODS_SELECTED) {
        rect.OffsetRect(0, kSelectedTabDrop);
        LOGFONT font{};
        // The bold font is made from the one already in the device context, so face and size stay
        // the same. If it cannot be made, the selected tab is drawn in the current font.
        if (::GetObject(::GetCurrentObject(dc, OBJ_FONT), sizeof font, &font)) {
            font.lfWeight = FW_BOLD;
            font.lfUnderline = FALSE;
            bold = ::CreateFontIndirect(&font);
            if (bold) previous = ::SelectObject(dc, bold);
        }
    } else {
        rect.OffsetRect(0, kTabDrop);
    }
    const int mode = ::SetBkMode(dc, TRANSPARENT);
    ::DrawText(dc, kTabTexts[data.lParam], -1, &rect, DT_CENTER | DT_SINGLELINE);
    ::SetBkMode(dc, mode);
    // The previous font is selected again before the bold one is deleted, since a selected font
    // must not be deleted.
    if (bold) {
        ::SelectObject(dc, previous);
        ::DeleteObject(bold);
    }
}

void CCustomizeTechGraphDlg::OnDefaults()
{
    // Only the page in view is reset; the edits on the others stay.
    const int page = GetSelectedPage();
    if (page == kIndicatorsPage)
        m_Indicators.SetDefaults();
    else if (page == kMovingAveragesPage)
        m_MovingAverages.SetDefaults();
}

void CCustomizeTechGraphDlg::OnOK()
{
    // A refused page is brought to the front and the dialog stays open. The averages may already
    // be saved when the indicators are refused, but they only reach the working data, which
    // CustomizeTechChart discards unless the dialog ends with IDOK.
    if (!m_MovingAverages.SaveValues()) {
        ShowPage(kMovingAveragesPage);
        return;
    }
    if (!m_Indicators.SaveValues()) {
        ShowPage(kIndicatorsPage);
        return;
    }
    m_Appearance.SaveValues();
    m_nLineWidth = m_Appearance.m_nLineWidth;
    m_nVolumeFillRule = m_Appearance.m_nVolumeFillRule;
    EndDialog(IDOK);
}

void CCustomizeTechGraphDlg::OnCancel()
{
    EndDialog(IDCANCEL);
}

void CCustomizeTechGraphDlg::OnContextHelp()
{
    // Help is passed to the parent as a menu command; without a parent nothing happens.
    if (CWnd* parent = GetParent()) parent->SendMessage(WM_COMMAND, ID_HELP, 0);
}

LRESULT CCustomizeTechGraphDlg::OnHelpInfo(WPARAM, LPARAM)
{
    OnContextHelp();
    return TRUE;
}

void CCustomizeTechGraphDlg::OnSysColorChange()
{
    CQXDialog::OnSysColorChange();
    // The tab control got its colours by explicit calls, so they are set again after a system
    // colour change.
    ApplyTabColors();
}

BOOL CustomizeTechChart(TTechChartSettings& s, const TTechChartStore& store, CWnd* parent)
{
    // The two entries that are not one line's colour each.
    constexpr int kBBLinesEntry = 10;
    // Both numbers are positions in kTechChartColorNames and have to follow any change in its
    // order.
    constexpr int kDragLinesEntry = 27;
    std::vector<CString> names(std::begin(kTechChartColorNames), std::end(kTechChartColorNames));
    // The pointers lead into s in the order of the names, so the same index serves the name, the
    // working colour and the field to write back.
    const std::array<COLORREF*, kTechChartColorCount> fields = TechChartColorFields(s, store.BandLine);
    std::vector<COLORREF> colors;
    for (COLORREF* field : fields)
        colors.push_back(*field);
    // The user picks from the inverse of the stored colour here, and the result is inverted again
    // on the way back.
    if (store.InvertDragLines) colors[kDragLinesEntry] = InvertColor(s.DragLines);

    TTupleInfo<double> record(s.Settings);
    // The record gets fresh statistics before it is edited, and on OK s.Settings receives it in
    // that state.
    record.m_TupleStats = TTupleStats<double>();
    int ma3Period = s.MA3Period;
    int ma3Type = s.MA3Type;
    stTechGraphCustomizeData data{&names, &colors, &record, &ma3Period, &ma3Type, &s.ShowZigZagAngle};
    CCustomizeTechGraphDlg dialog(&data, parent);
    dialog.m_nLineWidth = s.PenWidth;
    dialog.m_nVolumeFillRule = s.VolumeFillRule;
    // Leaving here keeps every colour, period and width in s, since the dialog has edited only the
    // locals.
    if (dialog.DoModal() != IDOK) return FALSE;

    s.Settings = record;
    s.MA3Period = ma3Period;
    s.MA3Type = ma3Type;
    s.VolumeFillRule = dialog.m_nVolumeFillRule;
    s.SetPenWidth(dialog.m_nLineWidth);
    for (size_t i = 0; i < colors.size() && i < fields.size(); ++i)
        *fields[i] = colors[i];
    // One colour entry stands for both bands. The loop above wrote the band named by
    // store.BandLine, so the opposite one gets the same colour here.
    const int otherBand = store.BandLine == kLineLowerBand ? kLineUpperBand : kLineLowerBand;
    s.Lines[otherBand].m_crColor = colors[kBBLinesEntry];
    // This has to follow the loop, which has just written the colour as the user saw it into the
    // field.
    if (store.InvertDragLines) s.DragLines = InvertColor(colors[kDragLinesEntry]);
    return TRUE;
}
