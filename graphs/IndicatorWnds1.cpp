// Page 1 of the indicator selection window: the 2nd and 3rd moving averages, their periods and
// kinds, and the oscillator between them.
#include <algorithm>
#include <vector>

#include "foundation/analysis/MovingAverages.h"
#include "foundation/analysis/SeriesStats.h"
#include "graphs/GraphsResource.h"
#include "graphs/IndicatorWndsBase.h"
#include "platform/core/MessageMap.h"
#include "platform/gui/DispatchMap.h"

namespace {

// Indexes into the Coef array of TIndicatorCoefs. RunAnalysis on the analysis page writes the same
// three places as the plain numbers 0, 1 and 2, so both have to change together.
constexpr int kSlotOscillator = 0, kSlotMA2 = 1, kSlotMA3 = 2;
// Both spins get these bounds, and OnSpinChanged checks against them again when it steps over the
// other average's period.
constexpr int kMinPeriod = 1, kMaxPeriod = 200;
// A name's place in this list is stored in the record as the average's type and handed to
// CalcMovingAvg, so the order carries meaning: Exponential is 1, Weighted is 2.
const char* const kKinds[] = {"Standard", "Exponential", "Weighted", "Triangular", "Variable", "Difference"};

} // namespace

// Spins report by UM_SPINDELTA and the combo boxes by CBN_SELCHANGE; clicks on the check boxes
// come through the event sink map below instead.
BEGIN_MESSAGE_MAP(CIndicatorWnds1, CIndicatorWndsBase)
ON_MESSAGE(UM_SPINDELTA, &CIndicatorWnds1::OnSpinDelta)
ON_CONTROL(CBN_SELCHANGE, IDC_IND_MA2_TYPE, &CIndicatorWnds1::OnMA2TypeChanged)
ON_CONTROL(CBN_SELCHANGE, IDC_IND_MA3_TYPE, &CIndicatorWnds1::OnMA3TypeChanged)
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CIndicatorWnds1, CIndicatorWndsBase)
ON_EVENT(CIndicatorWnds1, IDC_IND_MAOSC, DISPID_CLICK, OnOscillatorClicked, VTS_NONE)
ON_EVENT(CIndicatorWnds1, IDC_IND_MA2, DISPID_CLICK, OnMA2Clicked, VTS_NONE)
ON_EVENT(CIndicatorWnds1, IDC_IND_MA3, DISPID_CLICK, OnMA3Clicked, VTS_NONE)
END_EVENTSINK_MAP()

CIndicatorWnds1::CIndicatorWnds1() : CIndicatorWndsBase("Indicator Moving Average Page", IDD_INDICATOR_WNDS1)
{}

// Ties the members to the dialog's controls. Create uses them as soon as CreatePage has succeeded,
// so a control added to the page has to be bound here first.
void CIndicatorWnds1::DoDataExchange(CDataExchange* pDX)
{
    CIndicatorWndsBase::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_IND_MAOSC, m_Oscillator);
    DDX_Control(pDX, IDC_IND_MA2, m_MA2);
    DDX_Control(pDX, IDC_IND_MA3, m_MA3);
    DDX_Control(pDX, IDC_IND_MAOSC_COEF, m_OscCoef);
    DDX_Control(pDX, IDC_IND_MA2_COEF, m_MA2Coef);
    DDX_Control(pDX, IDC_IND_MA3_COEF, m_MA3Coef);
    DDX_Control(pDX, IDC_IND_COEF_CAPTION, m_CoefCaption);
    DDX_Control(pDX, IDC_IND_MA_DAYS, m_Days);
    DDX_Control(pDX, IDC_IND_MA_TYPE_CAPTION, m_TypeCaption);
    DDX_Control(pDX, IDC_IND_GROUP, m_Group);
    DDX_Control(pDX, IDC_IND_MA2_PERIOD, m_MA2Period);
    DDX_Control(pDX, IDC_IND_MA3_PERIOD, m_MA3Period);
    DDX_Control(pDX, IDC_IND_MA2_SPIN, m_MA2Spin);
    DDX_Control(pDX, IDC_IND_MA3_SPIN, m_MA3Spin);
    DDX_Control(pDX, IDC_IND_MA2_TYPE, m_MA2Type);
    DDX_Control(pDX, IDC_IND_MA3_TYPE, m_MA3Type);
}

// Builds the window first, since everything after it works on live controls; when that fails
// nothing else is set up. The page's lists of controls are filled before ApplyColorScheme runs.
BOOL CIndicatorWnds1::Create(CTabCtrlExt* tab, TIndicatorCoefs* coefs, CCOMContainer* container, CWnd* parent)
{
    if (!CreatePage(m_nTemplateId, tab, coefs, container, parent)) return FALSE;
    for (CQXStaticCtrl* text : {&m_OscCoef, &m_MA2Coef, &m_MA3Coef})
        SetStaticTransparent(*text, FALSE);
    SetControlCaption(m_Oscillator, "Moving Average Oscillator");
    SetControlCaption(m_MA2, "2nd Moving Avg");
    SetControlCaption(m_MA3, "3rd Moving Avg");
    for (CQXCheckCtrl* box : {&m_Oscillator, &m_MA2, &m_MA3})
        m_ChecksOnFace.push_back(box);
    for (CQXStaticCtrl* text : {&m_OscCoef, &m_MA2Coef, &m_MA3Coef, &m_CoefCaption, &m_Days, &m_TypeCaption})
        m_StaticsOnFace.push_back(text);
    m_Groups.push_back(&m_Group);
    ApplyColorScheme();
    for (CComboBox* kinds : {&m_MA2Type, &m_MA3Type})
        for (const char* kind : kKinds)
            kinds->AddString(kind);
    m_MA2Spin.Setup(&m_MA2Period, "%0.0f", 1.0, 0, 0.0);
    m_MA3Spin.Setup(&m_MA3Period, "%0.0f", 1.0, 0, 0.0);
    m_MA2Spin.SetRange(kMinPeriod, kMaxPeriod);
    m_MA3Spin.SetRange(kMinPeriod, kMaxPeriod);
    RelabelDays(m_Days);
    return TRUE;
}

// Brings the spin, its edit and the last-period member to one value. The record is left alone, so
// a caller that wants the period kept there writes it itself. Any spin other than the 2nd
// average's counts as the 3rd's.
void CIndicatorWnds1::SetPeriod(CSpinCtrlExt& spin, int value)
{
    spin.SetPos(value);
    CString text;
    text.Format("%i", value);
    (&spin == &m_MA2Spin ? m_MA2Period : m_MA3Period).SetWindowText(text);
    (&spin == &m_MA2Spin ? m_nLastMA2Period : m_nLastMA3Period) = value;
}

// Also called by TransferSettings and AutoSelect after they set the box, as it takes the state
// from the control and not from a parameter. Switching off gives the two average boxes back to the
// user but leaves their ticks as they are.
void CIndicatorWnds1::OnOscillatorClicked()
{
    if (!m_pRecord) return;
    const BOOL on = GetControlCheck(m_Oscillator);
    m_pRecord->Select(kIndMAOscillator, on);
    if (!on) {
        SetControlEnabled(m_MA2, TRUE);
        SetControlEnabled(m_MA3, TRUE);
        return;
    }
    // In this input mode the oscillator brings both of its averages with it: they are selected in
    // the record, ticked and locked until the oscillator is switched off.
    if (GetInputMode() == 1) {
        m_pRecord->Select(kIndMA2, TRUE);
        m_pRecord->Select(kIndMA3, TRUE);
        for (CQXCheckCtrl* box : {&m_MA2, &m_MA3}) {
            SetControlCheck(*box, TRUE);
            SetControlEnabled(*box, FALSE);
        }
    }
    // The oscillator of two equal averages is flat.
    if (m_pRecord->MA1Period == m_pRecord->MA2Period) SetPeriod(m_MA3Spin, m_pRecord->MA1Period + 1);
}

void CIndicatorWnds1::OnMA2Clicked()
{
    if (m_pRecord) m_pRecord->Select(kIndMA2, GetControlCheck(m_MA2));
}

void CIndicatorWnds1::OnMA3Clicked()
{
    if (m_pRecord) m_pRecord->Select(kIndMA3, GetControlCheck(m_MA3));
}

// The record counts from the averages of this page: its MA1 fields belong to the 2nd moving
// average and its MA2 fields to the 3rd.
void CIndicatorWnds1::OnTypeChanged(UINT id)
{
    if (!m_pRecord) return;
    if (id == IDC_IND_MA2_TYPE)
        m_pRecord->MA1Type = m_MA2Type.GetCurSel();
    else
        m_pRecord->MA2Type = m_MA3Type.GetCurSel();
    RecomputeCoefficients();
}

// wParam names the spin by its identifier and lParam is the signed step it made; an identifier of
// neither spin is ignored.
LRESULT CIndicatorWnds1::OnSpinDelta(WPARAM wParam, LPARAM lParam)
{
    CSpinCtrlExt* spin = wParam == m_MA2Spin.GetIdentifier()   ? &m_MA2Spin
                         : wParam == m_MA3Spin.GetIdentifier() ? &m_MA3Spin
                                                               : nullptr;
    if (spin) OnSpinChanged(spin, static_cast<int>(lParam));
    return 0;
}

// Takes a spin's new position into the record, keeping the two periods apart while the oscillator
// is selected. Without price entries the step is not recorded here; TransferSettings reads the
// edits later.
void CIndicatorWnds1::OnSpinChanged(CSpinCtrlExt* spin, int step)
{
    if (!m_pRecord || !spin || GetEntries() < 1) return;
    const bool second = spin == &m_MA2Spin;
    int& own = second ? m_pRecord->MA1Period : m_pRecord->MA2Period;
    const int other = second ? m_pRecord->MA2Period : m_pRecord->MA1Period;
    const int v = static_cast<int>(spin->GetPos());
    // Landing on the other period steps once more the same way. With the other at 20, going down
    // from 21 gives v = 20 and step -1, so the period becomes 19.
    if (m_pRecord->IsSelected(kIndMAOscillator) && v == other) {
        const int next = v + step;
        if (next < kMinPeriod || next > kMaxPeriod) {
            // No room beyond the other period: with the other at 1, going down from 2 would give
            // 0, so the spin returns to the 2 still held in the record.
            SetPeriod(*spin, own);
        } else {
            SetPeriod(*spin, next);
            own = next;
        }
    } else {
        own = v;
        (second ? m_nLastMA2Period : m_nLastMA3Period) = v;
    }
    RecomputeCoefficients();
}

// Recalculates the page's three coefficients from the loaded closes, each the correlation of a
// series with the close. With too little data it returns early, and the old coefficients and their
// texts stay.
void CIndicatorWnds1::RecomputeCoefficients()
{
    if (!m_pRecord || !m_pCoefs) return;
    const int n = GetEntries();
    const float* close = GetClose();
    // The first kIndicatorLeadIn closes only feed the averages. Output i therefore belongs to
    // close i + kIndicatorLeadIn, which is why the correlations run against tail and not against
    // close.
    const int nOut = n - kIndicatorLeadIn;
    if (!close || nOut < kIndicatorMinOutputs) return;
    std::vector<float> a(static_cast<size_t>(nOut)), b(static_cast<size_t>(nOut)),
        d(static_cast<size_t>(nOut));
    const float* tail = close + kIndicatorLeadIn;
    double r = 0.0;
    if (CalcMovingAvg<float>(close, n, a.data(), nOut, m_pRecord->MA1Period,
                             static_cast<unsigned>(m_pRecord->MA1Type)) &&
        CalcCorrelationCoef(tail, a.data(), nOut, &r))
        m_pCoefs->Coef[kSlotMA2] = r;
    else
        m_pCoefs->Coef[kSlotMA2] = 0.0;
    r = 0.0;
    const BOOL haveB = CalcMovingAvg<float>(close, n, b.data(), nOut, m_pRecord->MA2Period,
                                            static_cast<unsigned>(m_pRecord->MA2Type));
    // An average or a correlation that cannot be calculated counts as 0.0; r is reset before each
    // use so that no earlier result carries over.
    m_pCoefs->Coef[kSlotMA3] = haveB && CalcCorrelationCoef(tail, b.data(), nOut, &r) ? r : 0.0;
    std::transform(a.begin(), a.end(), b.begin(), d.begin(), [](float x, float y) { return x - y; });
    r = 0.0;
    m_pCoefs->Coef[kSlotOscillator] = haveB && CalcCorrelationCoef(tail, d.data(), nOut, &r) ? r : 0.0;
    WriteCoefficients();
}

// Needs m_pCoefs, which RecomputeCoefficients and TransferSettings check before calling. An
// oscillator coefficient of exactly zero is shown as a bare "0".
void CIndicatorWnds1::WriteCoefficients()
{
    WriteCoefficient(m_MA2Coef, kSlotMA2);
    WriteCoefficient(m_MA3Coef, kSlotMA3);
    const double osc = m_pCoefs->Coef[kSlotOscillator];
    SetControlCaption(m_OscCoef, osc == 0.0 ? CString("0") : FormatCoefficient(osc));
}

// Mode 1 fills the page from the record; any other mode reads the page back into it. The record is
// remembered in both cases because the click and spin handlers write to it, and a null one makes
// them do nothing.
void CIndicatorWnds1::TransferSettings(TTupleInfo<float>* record, int mode)
{
    m_pRecord = record;
    if (!record) return;
    if (mode != 1) {
        record->Select(kIndMAOscillator, GetControlCheck(m_Oscillator));
        record->Select(kIndMA2, GetControlCheck(m_MA2));
        record->Select(kIndMA3, GetControlCheck(m_MA3));
        // Read from the edits, so a 3rd period moved on by the oscillator reaches the record here.
        record->MA1Period = ReadEditNumber(m_MA2Period);
        record->MA2Period = ReadEditNumber(m_MA3Period);
        record->MA1Type = m_MA2Type.GetCurSel();
        record->MA2Type = m_MA3Type.GetCurSel();
        return;
    }
    SetControlCheck(m_Oscillator, record->IsSelected(kIndMAOscillator));
    OnOscillatorClicked();
    // The oscillator moved an equal 3rd period on in its spin and edit only; the record takes it
    // when the page is read back.
    const int third = record->IsSelected(kIndMAOscillator) && record->MA1Period == record->MA2Period
                          ? record->MA1Period + 1
                          : record->MA2Period;
    // These calls overwrite what OnOscillatorClicked put in the 3rd spin, hence the adjusted
    // value: two periods of 20 show as 20 and 21.
    SetPeriod(m_MA2Spin, record->MA1Period);
    SetPeriod(m_MA3Spin, third);
    if (m_pCoefs) WriteCoefficients();
    m_MA2Type.SetCurSel(record->MA1Type);
    m_MA3Type.SetCurSel(record->MA2Type);
    const BOOL forced = GetInputMode() == 1 && record->IsSelected(kIndMAOscillator);
    SetControlCheck(m_MA2, forced || record->IsSelected(kIndMA2));
    SetControlCheck(m_MA3, forced || record->IsSelected(kIndMA3));
}

// Ticks what has the coefficient picked by ChooseSmallestMagnitude and clears the rest; a negative
// answer leaves the selection untouched.
void CIndicatorWnds1::AutoSelect()
{
    if (!m_pRecord || !m_pCoefs) return;
    const double* coef = m_pCoefs->Coef;
    double m = 0.0;
    if (ChooseSmallestMagnitude(coef[kSlotMA2], coef[kSlotMA3], coef[kSlotOscillator], &m) < 0) return;
    const struct {
        int number, slot;
        CQXCheckCtrl* box;
    } rows[] = {{kIndMA2, kSlotMA2, &m_MA2},
                {kIndMA3, kSlotMA3, &m_MA3},
                {kIndMAOscillator, kSlotOscillator, &m_Oscillator}};
    for (const auto& row : rows) {
        // Compared by value, so equal coefficients are selected together.
        const BOOL on = coef[row.slot] == m;
        m_pRecord->Select(row.number, on);
        SetControlCheck(*row.box, on);
    }
    // Has to follow the loop: the oscillator may need the two averages the loop has just cleared.
    if (m_pRecord->IsSelected(kIndMAOscillator)) OnOscillatorClicked();
}
