/*
 * Edits a settings record in a modal dialog through the caller's pointer, which has to stay valid
 * while the dialog runs. OnInitDialog prepares the controls and ends with LoadControls, which
 * copies the record into them; OnAccept calls StoreControls for the way back. Check boxes and
 * record fields meet only by position, as kCheckIds and CheckField list them in one order. Moving
 * a spin just changes the text beside it, and the record waits for StoreControls.
 */
#include "graphs/CustomizeAdvGraphDlg.h"

#include <algorithm>

#include "graphs/GraphsResource.h"
#include "interfaces/_DQXCheck.h"
#include "platform/core/WinMessages.h"
#include "platform/gui/DispatchMap.h"

namespace {

// Entry i belongs to field i of CheckField, so a new box needs an entry in both and a higher
// kChecks, or it would switch the wrong setting.
constexpr UINT kCheckIds[CCustomizeAdvGraphDlg::kChecks] = {
    IDC_ADVGRAPH_ALERTS,    IDC_ADVGRAPH_ASKLINE,     IDC_ADVGRAPH_BIDLINE,
    IDC_ADVGRAPH_HIGHLOW,   IDC_ADVGRAPH_OPEN,        IDC_ADVGRAPH_PRIORCLOSE,
    IDC_ADVGRAPH_TRADETYPE, IDC_ADVGRAPH_TRADEVOLUME, IDC_ADVGRAPH_TRANSACTIONS};

// The record's fields in the order of the check boxes.
int* CheckField(stAdvGraphSettings& s, int i)
{
    // The pointer leads into s itself, so writing through it changes the record; i must lie in 0
    // to 8, as it is not checked.
    int* const fields[CCustomizeAdvGraphDlg::kChecks] = {
        &s.ShowAlerts,     &s.ShowAskLine,   &s.ShowBidLine,     &s.ShowDaysHighNLow, &s.ShowOpen,
        &s.ShowPriorClose, &s.ShowTradeType, &s.ShowTradeVolume, &s.ShowTransactions};
    return fields[i];
}

} // namespace

// Spins report through a window message and the buttons through control events, hence one map for
// each.
BEGIN_MESSAGE_MAP(CCustomizeAdvGraphDlg, CQXDialog)
ON_MESSAGE(UM_SPINDELTA, &CCustomizeAdvGraphDlg::OnSpinDelta)
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CCustomizeAdvGraphDlg, CQXDialog)
ON_EVENT(CCustomizeAdvGraphDlg, IDC_ADVGRAPH_OK, DISPID_CLICK, OnOKClicked, VTS_NONE)
ON_EVENT(CCustomizeAdvGraphDlg, IDC_ADVGRAPH_DEFAULT, DISPID_CLICK, OnDefaultClicked, VTS_NONE)
ON_EVENT(CCustomizeAdvGraphDlg, IDC_ADVGRAPH_CANCEL, DISPID_CLICK, OnCancelClicked, VTS_NONE)
END_EVENTSINK_MAP()

CCustomizeAdvGraphDlg::CCustomizeAdvGraphDlg(stAdvGraphSettings* settings, CWnd* parent)
    : CQXDialog("CCustomizeAdvGraphDlg", IDD_CUSTOMIZE_ADVGRAPH, parent, nullptr, 0), m_pSettings(settings)
{}

CCustomizeAdvGraphDlg::~CCustomizeAdvGraphDlg() = default;

INT_PTR CCustomizeAdvGraphDlg::DoModal()
{
    // Without a record no window opens and the caller sees a cancel.
    if (!m_pSettings) return IDCANCEL;
    return CQXDialog::DoModal();
}

void CCustomizeAdvGraphDlg::DoDataExchange(CDataExchange* pDX)
{
    CQXDialog::DoDataExchange(pDX);
    for (int i = 0; i < kChecks; ++i)
        DDX_Control(pDX, static_cast<int>(kCheckIds[i]), m_Checks[i]);
    DDX_Control(pDX, IDC_ADVGRAPH_POINTSIZE_LABEL, m_Labels[0]);
    DDX_Control(pDX, IDC_ADVGRAPH_QUOTES_LABEL, m_Labels[1]);
    DDX_Control(pDX, IDC_ADVGRAPH_POINTSIZE_VALUE, m_PointSizeValue);
    DDX_Control(pDX, IDC_ADVGRAPH_QUOTES_VALUE, m_QuotesValue);
    DDX_Control(pDX, IDC_ADVGRAPH_GROUP, m_Group);
    DDX_Control(pDX, IDC_ADVGRAPH_OK, m_OK);
    DDX_Control(pDX, IDC_ADVGRAPH_DEFAULT, m_Default);
    DDX_Control(pDX, IDC_ADVGRAPH_CANCEL, m_Cancel);
    DDX_Control(pDX, IDC_ADVGRAPH_POINTSIZE_SPIN, m_PointSizeSpin);
    DDX_Control(pDX, IDC_ADVGRAPH_QUOTES_SPIN, m_QuotesSpin);
}

BOOL CCustomizeAdvGraphDlg::OnInitDialog()
{
    CQXDialog::OnInitDialog();
    for (CQXButtonCtrl* button : {&m_OK, &m_Default, &m_Cancel})
        m_Buttons1.push_back(button);
    for (CQXCheckCtrl& check : m_Checks)
        m_ChecksOnFace.push_back(&check);
    for (CQXStaticCtrl* label : {&m_Labels[0], &m_Labels[1], &m_PointSizeValue, &m_QuotesValue})
        m_StaticsOnFace.push_back(label);
    m_Groups.push_back(&m_Group);
    ApplyColorScheme();
    m_PointSizeSpin.Setup(nullptr, nullptr, 1.0, 0, 0);
    // Ranges are set before LoadControls, so that the positions it sets meet their final limits.
    m_PointSizeSpin.SetRange(kMinPointSize, kMaxPointSize);
    m_QuotesSpin.Setup(nullptr, nullptr, 1.0, 0, 0);
    m_QuotesSpin.SetRange(kMinQuotes, kMaxQuotes);
    LoadControls();
    return TRUE;
}

void CCustomizeAdvGraphDlg::LoadControls()
{
    if (!m_pSettings) return;
    for (int i = 0; i < kChecks; ++i)
        if (m_Checks[i].GetSafeHwnd())
            m_Checks[i].SetProperty(DISPID_QXCHECK_Check, VT_BOOL,
                                    *CheckField(*m_pSettings, i) ? TRUE : FALSE);
    // The spins hold their values inside their ranges.
    m_QuotesSpin.SetPos(std::clamp<double>(m_pSettings->MaxQuotes, kMinQuotes, kMaxQuotes));
    // A TradePtSize of 50 is shown as 30, and OK would then store 30.
    m_PointSizeSpin.SetPos(std::clamp<double>(m_pSettings->TradePtSize, kMinPointSize, kMaxPointSize));
    ShowSpinValue(m_PointSizeSpin, m_PointSizeValue);
    ShowSpinValue(m_QuotesSpin, m_QuotesValue);
}

void CCustomizeAdvGraphDlg::StoreControls()
{
    if (!m_pSettings) return;
    for (int i = 0; i < kChecks; ++i) {
        // A box without a window leaves on at FALSE, so its field is stored as 0.
        BOOL on = FALSE;
        if (m_Checks[i].GetSafeHwnd()) m_Checks[i].GetProperty(DISPID_QXCHECK_Check, VT_BOOL, &on);
        *CheckField(*m_pSettings, i) = on ? 1 : 0;
    }
    m_pSettings->MaxQuotes = static_cast<int>(m_QuotesSpin.GetPos());
    m_pSettings->TradePtSize = static_cast<int>(m_PointSizeSpin.GetPos());
}

void CCustomizeAdvGraphDlg::ShowSpinValue(CSpinCtrlExt& spin, CQXStaticCtrl& value)
{
    CString text;
    text.Format("%i", static_cast<int>(spin.GetPos()));
    if (value.GetSafeHwnd()) value.SetCaption(text);
}

LRESULT CCustomizeAdvGraphDlg::OnSpinDelta(WPARAM wParam, LPARAM)
{
    // wParam carries the sender's identifier, which picks the text to refresh; one that matches
    // neither spin changes nothing.
    const auto identifier = static_cast<std::uint64_t>(wParam);
    if (identifier == m_PointSizeSpin.GetIdentifier()) ShowSpinValue(m_PointSizeSpin, m_PointSizeValue);
    if (identifier == m_QuotesSpin.GetIdentifier()) ShowSpinValue(m_QuotesSpin, m_QuotesValue);
    return 0;
}

void CCustomizeAdvGraphDlg::OnAccept()
{
    StoreControls();
}

void CCustomizeAdvGraphDlg::OnDefault()
{
    if (!m_pSettings) return;
    *m_pSettings = stAdvGraphSettings();
    // The whole record has just been replaced, and loading brings the boxes, spins and texts into
    // line with it.
    LoadControls();
}

void CCustomizeAdvGraphDlg::OnOKClicked()
{
    OnOK();
}

void CCustomizeAdvGraphDlg::OnDefaultClicked()
{
    OnDefault();
}

void CCustomizeAdvGraphDlg::OnCancelClicked()
{
    OnCancel();
}
