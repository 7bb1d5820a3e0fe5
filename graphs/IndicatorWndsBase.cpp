/*
 * Builds and runs the pages on which a user picks indicators. One static table ties an indicator's
 * number to its page, controls, coefficient slot and raw columns, and the pages take their control
 * ids and captions from it. A page is created first, then handed a record by TransferSettings,
 * which also moves values between record and controls; clicks are ignored until then. Clicks edit
 * that record directly, while coefficients live in a block shared through a pointer. In input mode
 * 1 a selection also pulls in the raw columns it needs, and indicators lacking data are switched
 * off.
 */
#include "graphs/IndicatorWndsBase.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "foundation/analysis/MathHelpers.h"
#include "foundation/analysis/SeriesStats.h"
#include "foundation/analysis/Volatility.h"
#include "graphs/GraphsResource.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/gui/DispatchMap.h"
#include "uilib/TabCtrlExt.h"

namespace {

constexpr WORD C = AVAILABLE_CLOSE, O = AVAILABLE_OPEN, H = AVAILABLE_HIGH, L = AVAILABLE_LOW,
               V = AVAILABLE_VOLUME;

// Which raw flag each raw column bit is.
struct RawColumn {
    WORD bit;
    int flag;
};
// Read in two ways: to look up one bit's flag, and by the radio pages to turn an indicator's
// RawInputs mask into record flags. A raw column without a row here would be skipped by both.
constexpr RawColumn kRawColumns[] = {{AVAILABLE_OPEN, IND_OPEN},
                                     {AVAILABLE_HIGH, IND_HIGH},
                                     {AVAILABLE_LOW, IND_LOW},
                                     {AVAILABLE_CLOSE, IND_CLOSE},
                                     {AVAILABLE_VOLUME, IND_VOLUME}};

} // namespace

// Row position matters as much as content. Slot must equal the row's index, and CatalogueOf hands
// out a page's rows in this order. Pages 2 to 5 dereference exactly three rows and page 6 four, so
// removing one leaves a null entry that is used. The live recomputation also counts on Standard
// Deviation being the second row of page 4 and Bollinger Bands %B the first of page 5.
const TIndicatorCatalogueEntry kIndicatorCatalogue[kIndicatorCoefCount] = {
    {46, 1, IDC_IND_MAOSC, "Moving Average Oscillator", 0, IDC_IND_MAOSC_COEF, 0, "Moving Average Oscillator",
     "Moving Avg's", "C", kCategoryMovingAvg},
    {44, 1, IDC_IND_MA2, "2nd Moving Avg", 1, IDC_IND_MA2_COEF, 0, "Moving Avg 2", "Moving Avg's", "C",
     kCategoryMovingAvg},
    {45, 1, IDC_IND_MA3, "3rd Moving Avg", 2, IDC_IND_MA3_COEF, 0, "Moving Avg 3", "Moving Avg's", "C",
     kCategoryMovingAvg},
    {1, 2, IDC_IND_ACCDIST, "Accumulation/Distribution", 3, IDC_IND_ACCDIST_COEF, H | L | C | V, "Accum/Dist",
     "Momentum", "C,H,L,V", kCategoryMomentum},
    {55, 2, IDC_IND_MFI, "Money Flow Index", 4, IDC_IND_MFI_COEF, H | L | C | V, "Money Flow Index",
     "Momentum", "C,H,L,V", kCategoryMomentum},
    {76, 2, IDC_IND_PVT, "Price Volume Trend (PVT)", 5, IDC_IND_PVT_COEF, C | V, "Price/Volume Trend",
     "Momentum", "C,V", kCategoryMomentum},
    {27, 3, IDC_IND_DMI, "Directional Movement", 6, IDC_IND_DMI_COEF, H | L | C, "Directional Movement",
     "Trend", "C,H,L", kCategoryTrend},
    {48, 3, IDC_IND_MACDH, "MACD Histogram", 7, IDC_IND_MACDH_COEF, C, "MACD Histogram", "Trend", "C",
     kCategoryTrend},
    {49, 3, IDC_IND_MASS, "Mass Index", 8, IDC_IND_MASS_COEF, H | L | C, "Mass Index", "Trend", "C,H,L",
     kCategoryTrend},
    {11, 4, IDC_IND_ATR, "Average True Range", 9, IDC_IND_ATR_COEF, H | L | C, "Average True Range",
     "Volatility", "C,H,L", kCategoryVolatility},
    {85, 4, IDC_IND_STDDEV, "Standard Deviation", 10, IDC_IND_STDDEV_COEF, C, "Standard Deviation",
     "Volatility", "C", kCategoryVolatility},
    {19, 4, IDC_IND_CHAIKIN, "Chaikin's Volatility", 11, IDC_IND_CHAIKIN_COEF, H | L, "Chaikin's Volatility",
     "Volatility", "H,L", kCategoryVolatility},
    {13, 5, IDC_IND_BB, "Bollinger Bands %B", 12, IDC_IND_BB_COEF, C, "Bollinger Bands %B",
     "Support & Resistance", "C", kCategorySupport},
    {81, 5, IDC_IND_RSI, "Relative Strength Index (RSI)", 13, IDC_IND_RSI_COEF, C, "Relative Strength Index",
     "Support & Resistance", "C", kCategorySupport},
    {89, 5, IDC_IND_STOCH, "Stochastic Oscillator", 14, IDC_IND_STOCH_COEF, H | L | C,
     "Stochastic Oscillator", "Support & Resistance", "C,H,L", kCategorySupport},
    {110, 6, IDC_IND_OPEN, "Open", 15, IDC_IND_OPEN_COEF, 0, "Open", "Raw Data", "O", kCategoryRawData},
    {114, 6, IDC_IND_VOLUME, "Volume", 16, IDC_IND_VOLUME_COEF, 0, "Volume", "Raw Data", "V",
     kCategoryRawData},
    {111, 6, IDC_IND_HIGH, "High", 17, IDC_IND_HIGH_COEF, 0, "High", "Raw Data", "H", kCategoryRawData},
    {112, 6, IDC_IND_LOW, "Low", 18, IDC_IND_LOW_COEF, 0, "Low", "Raw Data", "L", kCategoryRawData},
};

// Searches by Number, not by slot: 44 gives the row in slot 1, while 43 has no row and gives null,
// so callers must test the result.
const TIndicatorCatalogueEntry* FindCatalogueEntry(int number)
{
    for (const auto& e : kIndicatorCatalogue)
        if (e.Number == number) return &e;
    return nullptr;
}

// Expects exactly one bit. A combined mask such as H | L equals no row and gives -1.
int RawFlagOfColumn(WORD column)
{
    for (const auto& r : kRawColumns)
        if (r.bit == column) return r.flag;
    return -1;
}

void RestrictToCatalogue(TTupleInfo<float>& record)
{
    // The grouped set only ever sets raw flags: clearing them first makes them follow the kept
    // selection alone.
    record.Select(IND_HIGH, FALSE);
    record.Select(IND_LOW, FALSE);
    record.Select(IND_VOLUME, FALSE);
    // Must come after the clearing above; flags cleared afterwards would lose the needs just
    // worked out. The record is changed in place, so callers who only want to ask a question pass
    // a copy.
    record.RestrictToGroupedSet();
}

// Bits of the needed mask other than the five price and volume columns are dropped before the
// test. With only the close available, a need of H | L | C fails because the masked result is C
// alone; a need of 0 passes with any data.
BOOL HasNeededColumns(WORD available, WORD needed, int inputMode)
{
    if (inputMode == 0) return TRUE;
    const WORD columns = needed & (C | O | H | L | V);
    return (available & columns) == columns;
}

CString FormatCoefficient(double value)
{
    // Only an exact zero is treated as not computed: 0.000001 still prints as "+0.00000", and
    // 0.123456 as "+0.12346".
    if (value == 0.0) return "na";
    CString text;
    text.Format("%+0.5f", value);
    return text;
}

void ShowDependencyMessage(const CString& name)
{
    CString text;
    text.Format("%s Value Required for Other Indicators.\nChange Selections and Try Again", name.GetString());
    AfxMessageBox(text, MB_OK);
}

// Magnitudes are compared but the signed value is kept. For 0.3, -0.1, 0.2 the minimum becomes
// -0.1 and the result is 1. For 0.2, -0.2, 0.5 the tie moves the minimum to -0.2, which the first
// value does not equal, so the result is again 1; for 0.2, 0.2, 0.5 the first value does equal it
// and the result is 0.
int ChooseSmallestMagnitude(double a, double b, double c, double* minimum)
{
    if (a == 0.0 && b == 0.0 && c == 0.0) return -1;
    double m = a;
    if (std::fabs(b) <= std::fabs(m)) m = b;
    if (std::fabs(c) <= std::fabs(m)) m = c;
    if (minimum) *minimum = m;
    return a == m ? 0 : b == m ? 1 : 2;
}

// ---- hosted control properties ------------------------------------------------------------------

namespace {

// Runs a property call only when the control has a window, and swallows whatever it throws.
// Results must therefore be preset by the caller, because the call may not run at all or may stop
// halfway.
template <class F> void Guarded(CWnd& control, F&& call)
{
    if (!control.GetSafeHwnd()) return;
    try {
        call();
    } catch (...) {
        // A control that refuses a property keeps its state; the page goes on.
    }
}

} // namespace

BOOL GetControlCheck(CWnd& control)
{
    // The preset makes a missing or refusing control read as unchecked.
    BOOL on = FALSE;
    Guarded(control, [&] { control.GetProperty(1, VT_BOOL, &on); });
    return on ? TRUE : FALSE;
}

void SetControlCheck(CWnd& control, BOOL on)
{
    Guarded(control, [&] { control.SetProperty(1, VT_BOOL, on ? TRUE : FALSE); });
}

void SetControlEnabled(CWnd& control, BOOL on)
{
    Guarded(control, [&] { control.SetProperty(DISPID_ENABLED, VT_BOOL, on ? TRUE : FALSE); });
}

void SetControlCaption(CWnd& control, const CString& text)
{
    Guarded(control, [&] { control.SetProperty(DISPID_CAPTION, VT_BSTR, text.GetString()); });
}

void SetStaticTransparent(CQXStaticCtrl& control, BOOL on)
{
    Guarded(control, [&] { control.SetProperty(DISPID_QXSTATIC_Transparent, VT_BOOL, on ? TRUE : FALSE); });
}

// Does nothing unless both the tab and the parent have windows. The tab's rectangle is in screen
// coordinates, so it is converted for the parent before the page is placed. A display area of (10,
// 40)-(210, 240) in the parent becomes (12, 42)-(208, 238) after shrinking and (12, 45)-(208, 241)
// after the shift.
void PlaceInTabArea(CWnd& page, CTabCtrlExt* tab, CWnd* parent)
{
    if (!tab || !tab->GetSafeHwnd() || !parent || !parent->GetSafeHwnd()) return;
    CRect area;
    tab->GetWindowRect(&area);
    tab->AdjustRect(FALSE, &area);
    parent->ScreenToClient(&area);
    area.DeflateRect(2, 2);
    area.OffsetRect(0, 3);
    page.SetWindowPos(nullptr, area.left, area.top, area.Width(), area.Height(),
                      SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---- the page base ------------------------------------------------------------------------------

CIndicatorWndsBase::CIndicatorWndsBase(const CString& name, UINT templateId)
    : CQXDialog(name, templateId, nullptr, nullptr, 0)
{}

CIndicatorWndsBase::~CIndicatorWndsBase()
{
    if (GetSafeHwnd()) DestroyWindow();
}

BOOL CIndicatorWndsBase::CreatePage(UINT dialogId, CTabCtrlExt* tab, TIndicatorCoefs* coefs,
                                    CCOMContainer* container, CWnd* parent)
{
    // The pointers are stored before the window exists so that whatever runs during creation, such
    // as the data exchange, already finds them. They are borrowed: the page never deletes them.
    // The record is not among them and stays null until TransferSettings.
    m_pTab = tab;
    m_pCoefs = coefs;
    m_pContainer = container;
    m_pParent = parent;
    if (!CDialog::Create(dialogId, parent)) return FALSE;
    PlaceInTabArea(*this, tab, parent);
    return TRUE;
}

// Fills from the front and stops at four, the size of the callers' arrays. Pages 2 to 5 have three
// rows, so their fourth element keeps its initial null.
int CIndicatorWndsBase::CatalogueOf(int page, const TIndicatorCatalogueEntry* entries[4]) const
{
    int count = 0;
    for (const auto& e : kIndicatorCatalogue)
        if (e.Page == page && count < 4) entries[count++] = &e;
    return count;
}

void CIndicatorWndsBase::WriteCoefficient(CQXStaticCtrl& text, int slot)
{
    // Without shared coefficients, or with a slot outside the table, the text on the page stays as
    // it was.
    if (m_pCoefs && slot >= 0 && slot < kIndicatorCoefCount)
        SetControlCaption(text, FormatCoefficient(m_pCoefs->Coef[slot]));
}

IData* CIndicatorWndsBase::GetData() const
{
    return m_pContainer ? m_pContainer->m_pData : nullptr;
}

int CIndicatorWndsBase::GetEntries() const
{
    int n = 0;
    // A failed call resets the count, since the engine may have written to it before failing.
    // Callers see 0 both for no data and for a failure.
    if (IData* data = GetData(); data && FAILED(data->get_Entries(&n))) n = 0;
    return n;
}

const float* CIndicatorWndsBase::GetClose() const
{
    void* close = nullptr;
    if (IData* data = GetData(); data && FAILED(data->get_ClosePtr(&close))) close = nullptr;
    return static_cast<const float*>(close);
}

void CIndicatorWndsBase::RelabelDays(CQXStaticCtrl& days)
{
    BOOL intraday = FALSE;
    try {
        // The intraday question is asked only when the container has a ticker book. An exception
        // counts as daily data, so the label keeps its text. The label is only ever changed to
        // "Bars"; nothing here changes it back.
        intraday = m_pContainer && m_pContainer->m_pTickerbook && m_pContainer->IsIntradayData();
    } catch (...) {
        intraday = FALSE;
    }
    if (intraday) SetControlCaption(days, "Bars");
}

// The need comes from GetIndicatorDataMask, not from the table's RawInputs. In input mode 0 the
// control is always enabled. Otherwise a missing column disables and clears the control, zeroes
// the coefficient and deselects the indicator, so that no hidden selection survives. Without
// shared coefficients no column counts as available. The coefficient text is not redrawn here; it
// shows "na" at the next transfer in mode 1.
void CIndicatorWndsBase::ApplyAvailability(const TIndicatorCatalogueEntry& entry, CWnd& control)
{
    const WORD available = m_pCoefs ? static_cast<WORD>(m_pCoefs->DataMask & 0xFFFF) : 0;
    if (HasNeededColumns(available, GetIndicatorDataMask(entry.Number), GetInputMode())) {
        SetControlEnabled(control, TRUE);
        return;
    }
    SetControlEnabled(control, FALSE);
    SetControlCheck(control, FALSE);
    if (m_pCoefs) m_pCoefs->Coef[entry.Slot] = 0.0;
    if (m_pRecord) m_pRecord->Select(entry.Number, FALSE);
}

int CIndicatorWndsBase::ReadEditNumber(CWnd& edit)
{
    if (!edit.GetSafeHwnd()) return 0;
    CString text;
    edit.GetWindowText(text);
    // Parsing stops at the first character that is not part of a number and the fraction is cut
    // off: "20.9" gives 20, while an empty or non-numeric text gives 0.
    return static_cast<int>(std::strtod(text.GetString(), nullptr));
}

// ---- pages 2 to 5 -------------------------------------------------------------------------------

BEGIN_EVENTSINK_MAP(CIndicatorWndsRadioPage, CIndicatorWndsBase)
ON_EVENT_RANGE(CIndicatorWndsRadioPage, IDC_IND_ACCDIST, IDC_IND_STOCH, DISPID_CLICK, OnRadioClicked,
               VTS_NONE)
END_EVENTSINK_MAP()

CIndicatorWndsRadioPage::CIndicatorWndsRadioPage(const CString& name, UINT templateId, int page)
    : CIndicatorWndsBase(name, templateId), m_nPage(page)
{
    // Done in the constructor because DoDataExchange reads the entries while the window is being
    // created.
    CatalogueOf(page, m_pEntries);
}

void CIndicatorWndsRadioPage::DoDataExchange(CDataExchange* pDX)
{
    CIndicatorWndsBase::DoDataExchange(pDX);
    for (int i = 0; i < 3; ++i) {
        DDX_Control(pDX, static_cast<int>(m_pEntries[i]->ControlId), m_Radio[i]);
        DDX_Control(pDX, static_cast<int>(m_pEntries[i]->TextId), m_Coef[i]);
    }
    DDX_Control(pDX, IDC_IND_COEF_CAPTION, m_CoefCaption);
    DDX_Control(pDX, IDC_IND_GROUP, m_Group);
}

BOOL CIndicatorWndsRadioPage::Create(CTabCtrlExt* tab, TIndicatorCoefs* coefs, CCOMContainer* container,
                                     CWnd* parent)
{
    if (!CreatePage(m_nTemplateId, tab, coefs, container, parent)) return FALSE;
    for (int i = 0; i < 3; ++i) {
        SetStaticTransparent(m_Coef[i], FALSE);
        SetControlCaption(m_Radio[i], m_pEntries[i]->Caption);
        m_RadiosOnFace.push_back(&m_Radio[i]);
        m_StaticsOnFace.push_back(&m_Coef[i]);
    }
    m_StaticsOnFace.push_back(&m_CoefCaption);
    m_Groups.push_back(&m_Group);
    // Comes before the colour scheme so that the statics a derived page adds to the lists are
    // coloured too.
    CreateExtras();
    ApplyColorScheme();
    return TRUE;
}

// The event range spans the controls of several pages. An id that is not one of this page's three
// is reported as not handled.
BOOL CIndicatorWndsRadioPage::OnRadioClicked(UINT id)
{
    for (int i = 0; i < 3; ++i)
        if (m_pEntries[i]->ControlId == id) {
            ToggleIndicator(m_pEntries[i]->Number);
            return TRUE;
        }
    return FALSE;
}

// In input mode 1 the choice is exclusive: with Price Volume Trend on, a click on Money Flow Index
// clears the former, selects the latter and sets the high, low, close and volume flags. In other
// modes only the clicked indicator flips. Clicking a selected one switches it off, and raw flags
// are only ever added here, not withdrawn.
void CIndicatorWndsRadioPage::ToggleIndicator(int number)
{
    if (!m_pRecord) return;
    const BOOL input = GetInputMode() == 1;
    for (int i = 0; i < 3; ++i) {
        const TIndicatorCatalogueEntry& e = *m_pEntries[i];
        if (e.Number == number)
            m_pRecord->Select(e.Number, !m_pRecord->IsSelected(e.Number));
        else if (input)
            m_pRecord->Select(e.Number, FALSE);
        // All three buttons are rewritten from the record, which overrides any state a control
        // took on by itself when clicked.
        const BOOL on = m_pRecord->IsSelected(e.Number);
        SetControlCheck(m_Radio[i], on);
        if (on && input)
            for (const auto& r : kRawColumns)
                if (e.RawInputs & r.bit) m_pRecord->Select(r.flag, TRUE);
    }
}

void CIndicatorWndsRadioPage::TransferSettings(TTupleInfo<float>* record, int mode)
{
    // Stored even when null, which detaches the page: later clicks and period steps then return
    // early. The null test below also protects TransferExtras, whose period access dereferences
    // the record.
    m_pRecord = record;
    if (!record) return;
    if (mode == 1) {
        for (int i = 0; i < 3; ++i)
            SetControlCheck(m_Radio[i], record->IsSelected(m_pEntries[i]->Number));
        TransferExtras(mode);
        for (int i = 0; i < 3; ++i)
            WriteCoefficient(m_Coef[i], m_pEntries[i]->Slot);
        return;
    }
    for (int i = 0; i < 3; ++i)
        record->Select(m_pEntries[i]->Number, GetControlCheck(m_Radio[i]));
    TransferExtras(mode);
}

void CIndicatorWndsRadioPage::EnableByData()
{
    for (int i = 0; i < 3; ++i)
        ApplyAvailability(*m_pEntries[i], m_Radio[i]);
}

// Passes the coefficients in the page's preferred order, then maps the answer back to an entry. On
// page 5 the order is 1, 0, 2: with RSI at -0.4, %B at 0.1 and Stochastic at 0.3 the choice is 1,
// order[1] is 0, and Bollinger Bands %B is selected.
void CIndicatorWndsRadioPage::AutoSelect()
{
    if (!m_pCoefs || !m_pRecord) return;
    int order[3];
    ChoiceOrder(order);
    const double* coef = m_pCoefs->Coef;
    const int chosen =
        ChooseSmallestMagnitude(coef[m_pEntries[order[0]]->Slot], coef[m_pEntries[order[1]]->Slot],
                                coef[m_pEntries[order[2]]->Slot], nullptr);
    // With nothing computed the existing selection stays untouched.
    if (chosen < 0) return;
    const int number = m_pEntries[order[chosen]]->Number;
    // ToggleIndicator flips the current state, so the indicator is cleared first; otherwise
    // choosing one that is already selected would switch it off.
    m_pRecord->Select(number, FALSE);
    ToggleIndicator(number);
}

CIndicatorWnds2::CIndicatorWnds2()
    : CIndicatorWndsRadioPage("Indicator Momentum Page", IDD_INDICATOR_WNDS2, 2)
{}

CIndicatorWnds3::CIndicatorWnds3() : CIndicatorWndsRadioPage("Indicator Trend Page", IDD_INDICATOR_WNDS3, 3)
{}

// ---- pages 4 and 5 ------------------------------------------------------------------------------

CIndicatorWndsPeriodPage::CIndicatorWndsPeriodPage(const CString& name, UINT templateId, int page)
    : CIndicatorWndsRadioPage(name, templateId, page),
      m_nPeriodId(page == 4 ? IDC_IND_SD_PERIOD : IDC_IND_BB_PERIOD),
      m_nSpinId(page == 4 ? IDC_IND_SD_SPIN : IDC_IND_BB_SPIN), m_nMinPeriod(page == 4 ? 1 : 10)
{}

void CIndicatorWndsPeriodPage::DoDataExchange(CDataExchange* pDX)
{
    CIndicatorWndsRadioPage::DoDataExchange(pDX);
    DDX_Control(pDX, static_cast<int>(m_nPeriodId), m_Period);
    DDX_Control(pDX, static_cast<int>(m_nSpinId), m_Spin);
    DDX_Control(pDX, IDC_IND_PERIOD_DAYS, m_Days);
}

void CIndicatorWndsPeriodPage::CreateExtras()
{
    // The upper limit is the lead-in of 200 entries, because the live series starts right after
    // them and a longer period would reach back before the data.
    m_Spin.SetRange32(m_nMinPeriod, kIndicatorLeadIn);
    m_StaticsOnFace.push_back(&m_Days);
    RelabelDays(m_Days);
}

// Returns a reference into the record, so assigning to it edits the record directly. The record
// must not be null.
int& CIndicatorWndsPeriodPage::PeriodField() const
{
    return m_nPage == 4 ? m_pRecord->SDPeriod : m_pRecord->BBPeriod;
}

void CIndicatorWndsPeriodPage::TransferExtras(int mode)
{
    if (mode == 1) {
        CString text;
        text.Format("%i", PeriodField());
        m_Period.SetWindowText(text);
        // The spin gets the same position as the edit, so that the next arrow click steps from the
        // record's period and not from an old position.
        m_Spin.SendMessage(UDM_SETPOS, 0, MAKELPARAM(static_cast<WORD>(PeriodField()), 0));
        return;
    }
    PeriodField() = ReadEditNumber(m_Period);
}

// Picks out the spin's step notification by control id and code; everything else goes on to the
// base class.
BOOL CIndicatorWndsPeriodPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (header && header->idFrom == m_nSpinId && header->code == static_cast<UINT>(UDN_DELTAPOS)) {
        OnPeriodDeltaPos(const_cast<NMHDR*>(header), pResult);
        return TRUE;
    }
    return CIndicatorWndsRadioPage::OnNotify(wParam, lParam, pResult);
}

void CIndicatorWndsPeriodPage::OnPeriodDeltaPos(NMHDR* header, LRESULT* result)
{
    *result = 0;
    // With no record or no loaded data the step still happens in the control, but neither the
    // record nor a coefficient changes.
    if (!m_pRecord || GetEntries() <= 0) return;
    const auto* step = reinterpret_cast<const NMUPDOWN*>(header);
    // iPos is the position before the step, so the new period has to be formed here: 20 with a
    // delta of 1 gives 21, and 200 with a delta of 1 stays at 200.
    const int period = std::min(step->iPos + step->iDelta, kIndicatorLeadIn);
    PeriodField() = period;
    RecomputeLive(period);
}

namespace {

// The correlation of the close from the lead-in on with a series of the same length, or 0.0
// when the data is too short for an analysis.
template <class F> double LiveCorrelation(const float* close, int n, F&& compute)
{
    // Entry 200 of the close pairs with output 0 of the series. With 350 entries there are 150
    // pairs; with 299 only 99 remain, below the minimum of 100, and the result is 0.0. A
    // computation that reports failure also gives 0.0.
    const int nOut = n - kIndicatorLeadIn;
    if (!close || nOut < kIndicatorMinOutputs) return 0.0;
    std::vector<float> series(static_cast<size_t>(nOut));
    if (!compute(series.data(), nOut)) return 0.0;
    double r = 0.0;
    CalcCorrelationCoef(close + kIndicatorLeadIn, series.data(), nOut, &r);
    return r;
}

} // namespace

CIndicatorWnds4::CIndicatorWnds4()
    : CIndicatorWndsPeriodPage("Indicator Volatility Page", IDD_INDICATOR_WNDS4, 4)
{}

void CIndicatorWnds4::RecomputeLive(int period)
{
    const float* close = GetClose();
    const int n = GetEntries();
    // Tested here as well as in LiveCorrelation, because its 0.0 for short data would otherwise
    // replace the stored coefficient and its text.
    if (n - kIndicatorLeadIn < kIndicatorMinOutputs) return;
    const double r = LiveCorrelation(
        close, n, [&](float* out, int nOut) { return CalcMovingStdDev<float>(close, n, out, nOut, period); });
    // Entry 1 of page 4 is Standard Deviation. The result goes into the shared block, so other
    // readers of that block see the new value at once.
    m_pCoefs->Coef[m_pEntries[1]->Slot] = r;
    // A zero is written out as a number here, since "na" would read as not computed just after a
    // computation.
    SetControlCaption(m_Coef[1], r == 0.0 ? CString("0.00000") : FormatCoefficient(r));
}

CIndicatorWnds5::CIndicatorWnds5()
    : CIndicatorWndsPeriodPage("Indicator Support and Resistance Page", IDD_INDICATOR_WNDS5, 5)
{}

void CIndicatorWnds5::RecomputeLive(int period)
{
    const float* close = GetClose();
    const int n = GetEntries();
    // Keeps the present coefficient when the data is too short, as on page 4.
    if (n - kIndicatorLeadIn < kIndicatorMinOutputs) return;
    const double r = LiveCorrelation(close, n, [&](float* out, int nOut) {
        return CalcPercentOfRange<float>(close, n, out, nOut, period, 2.0);
    });
    // Entry 0 of page 5 is Bollinger Bands %B, the one indicator that this page's period
    // recomputes.
    m_pCoefs->Coef[m_pEntries[0]->Slot] = r;
    SetControlCaption(m_Coef[0], FormatCoefficient(r));
}

// ---- page 6 -------------------------------------------------------------------------------------

BEGIN_EVENTSINK_MAP(CIndicatorWnds6, CIndicatorWndsBase)
ON_EVENT_RANGE(CIndicatorWnds6, IDC_IND_HIGH, IDC_IND_VOLUME, DISPID_CLICK, OnCheckClicked, VTS_NONE)
END_EVENTSINK_MAP()

CIndicatorWnds6::CIndicatorWnds6() : CIndicatorWndsBase("Indicator Raw Data Page", IDD_INDICATOR_WNDS6)
{
    // Fills all four elements, which the data exchange and the loops of this page use without a
    // null test.
    CatalogueOf(6, m_pEntries);
}

void CIndicatorWnds6::DoDataExchange(CDataExchange* pDX)
{
    CIndicatorWndsBase::DoDataExchange(pDX);
    for (int i = 0; i < 4; ++i) {
        DDX_Control(pDX, static_cast<int>(m_pEntries[i]->ControlId), m_Check[i]);
        DDX_Control(pDX, static_cast<int>(m_pEntries[i]->TextId), m_Coef[i]);
    }
    DDX_Control(pDX, IDC_IND_COEF_CAPTION, m_CoefCaption);
    DDX_Control(pDX, IDC_IND_COEF_CAPTION2, m_CoefCaption2);
    DDX_Control(pDX, IDC_IND_GROUP, m_Group);
}

BOOL CIndicatorWnds6::Create(CTabCtrlExt* tab, TIndicatorCoefs* coefs, CCOMContainer* container, CWnd* parent)
{
    if (!CreatePage(m_nTemplateId, tab, coefs, container, parent)) return FALSE;
    for (int i = 0; i < 4; ++i) {
        SetStaticTransparent(m_Coef[i], FALSE);
        SetControlCaption(m_Check[i], m_pEntries[i]->Caption);
        m_ChecksOnFace.push_back(&m_Check[i]);
        m_StaticsOnFace.push_back(&m_Coef[i]);
    }
    m_StaticsOnFace.push_back(&m_CoefCaption);
    m_StaticsOnFace.push_back(&m_CoefCaption2);
    m_Groups.push_back(&m_Group);
    ApplyColorScheme();
    return TRUE;
}

BOOL CIndicatorWnds6::OnCheckClicked(UINT id)
{
    for (int i = 0; i < 4; ++i)
        if (m_pEntries[i]->ControlId == id) {
            OnRawClicked(m_pEntries[i]->Number);
            return TRUE;
        }
    return FALSE;
}

void CIndicatorWnds6::TransferSettings(TTupleInfo<float>* record, int mode)
{
    m_pRecord = record;
    if (!record) return;
    // Any mode other than 1 stores the boxes as they stand, including those shown checked only
    // because an indicator needs the column.
    if (mode != 1) {
        for (int i = 0; i < 4; ++i)
            record->Select(m_pEntries[i]->Number, GetControlCheck(m_Check[i]) > 0);
        return;
    }
    // The needed columns are worked out on a copy, so displaying the page does not alter the
    // record. In input mode 1 a box is checked when the record selects the column itself or when
    // the kept indicators require it.
    TTupleInfo<float> copy(*record);
    const BOOL input = GetInputMode() == 1;
    if (input) RestrictToCatalogue(copy);
    for (int i = 0; i < 4; ++i) {
        const int n = m_pEntries[i]->Number;
        SetControlCheck(m_Check[i], (input && copy.IsSelected(n)) || record->IsSelected(n));
    }
    for (int i = 0; i < 4; ++i)
        WriteCoefficient(m_Coef[i], m_pEntries[i]->Slot);
}

// The click is first taken over into the record and then tested. Checking a box, or clearing one
// outside input mode 1, ends there. Clearing one in input mode 1 is undone when a remaining
// indicator needs the column: with Average True Range selected, for instance, High comes back.
void CIndicatorWnds6::OnRawClicked(int number)
{
    if (!m_pRecord) return;
    for (int i = 0; i < 4; ++i) {
        if (m_pEntries[i]->Number != number) continue;
        BOOL check = FALSE;
        // Read as an integer because GetControlCheck folds its answer to TRUE or FALSE, which
        // would hide the third state, 2.
        Guarded(m_Check[i], [&] { m_Check[i].GetProperty(1, VT_I4, &check); });
        // An indeterminate box counts as clear.
        if (check == 2) {
            check = 0;
            SetControlCheck(m_Check[i], FALSE);
        }
        m_pRecord->Select(number, check != 0);
        if (m_pRecord->IsSelected(number) || GetInputMode() != 1) return;
        // Must be copied after the record has taken the cleared box. A flag found set again in the
        // copy can then only come from an indicator's need, not from the user's earlier choice.
        TTupleInfo<float> copy(*m_pRecord);
        RestrictToCatalogue(copy);
        if (!copy.IsSelected(number)) return;
        // The record is restored before the message appears, so it is already consistent while the
        // modal box is open; the check mark returns once the box is closed.
        m_pRecord->Select(number, TRUE);
        ShowDependencyMessage(m_pEntries[i]->Caption);
        SetControlCheck(m_Check[i], TRUE);
        return;
    }
}

// A raw column that the loaded data lacks is disabled and deselected in the same way as an
// indicator.
void CIndicatorWnds6::EnableByData()
{
    for (int i = 0; i < 4; ++i)
        ApplyAvailability(*m_pEntries[i], m_Check[i]);
}
