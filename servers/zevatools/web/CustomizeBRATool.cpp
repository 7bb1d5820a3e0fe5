/*
 * Shows five check boxes over the caller's array of flags and writes the array on each click, not
 * on OK. ShowChecks copies flags to boxes and ReadChecks copies boxes to flags, so the two agree
 * between clicks. OK and Cancel differ only in the code EndDialog returns; a caller that wants
 * Cancel to undo the edits has to pass a copy, as the brokerage ratings tool does.
 */
#include "servers/zevatools/web/CustomizeBRATool.h"

#include "interfaces/_DQXCheck.h"
#include "servers/zevatools/ZEVAToolsResource.h"

namespace {

// The position in this table is the flag's index in the caller's array, and kDefaultFlags follows
// the same order. A new box needs its place in both.
constexpr UINT kCheckIds[CCustomizeBRATool::kFlagCount] = {IDC_CBRA_UPGRADES, IDC_CBRA_DOWNGRADES,
                                                           IDC_CBRA_COVERAGE_INITIATED,
                                                           IDC_CBRA_COVERAGE_DROPPED, IDC_CBRA_PRICE_TARGET};
constexpr int kDefaultFlags[CCustomizeBRATool::kFlagCount] = {1, 1, 0, 0, 0};

BOOL IsChecked(const CQXCheckCtrl& check)
{
    BOOL value = FALSE;
    if (check.GetSafeHwnd()) check.GetProperty(DISPID_QXCHECK_Check, VT_BOOL, &value);
    // Exactly 0 or 1, because ReadChecks adds the results up to count the checked boxes.
    return value ? 1 : 0;
}

void Check(CQXCheckCtrl& check, int value)
{
    if (check.GetSafeHwnd()) check.SetProperty(DISPID_QXCHECK_Check, VT_BOOL, value ? TRUE : FALSE);
}

} // namespace

BEGIN_EVENTSINK_MAP(CCustomizeBRATool, CQXDialog)
ON_EVENT(CCustomizeBRATool, IDC_CBRA_UPGRADES, DISPID_CLICK, ReadChecks, VTS_NONE)
ON_EVENT(CCustomizeBRATool, IDC_CBRA_DOWNGRADES, DISPID_CLICK, ReadChecks, VTS_NONE)
ON_EVENT(CCustomizeBRATool, IDC_CBRA_COVERAGE_INITIATED, DISPID_CLICK, ReadChecks, VTS_NONE)
ON_EVENT(CCustomizeBRATool, IDC_CBRA_COVERAGE_DROPPED, DISPID_CLICK, ReadChecks, VTS_NONE)
ON_EVENT(CCustomizeBRATool, IDC_CBRA_PRICE_TARGET, DISPID_CLICK, ReadChecks, VTS_NONE)
ON_EVENT(CCustomizeBRATool, IDC_CBRA_OK, DISPID_CLICK, OnOKButton, VTS_NONE)
ON_EVENT(CCustomizeBRATool, IDC_CBRA_CANCEL, DISPID_CLICK, OnCancelButton, VTS_NONE)
ON_EVENT(CCustomizeBRATool, IDC_CBRA_DEFAULT, DISPID_CLICK, RestoreDefaults, VTS_NONE)
END_EVENTSINK_MAP()

CCustomizeBRATool::CCustomizeBRATool(int* settings, CWnd* parent)
    : CQXDialog("CCustomizeBRATool", IDD_CUSTOMIZE_BRA, parent, nullptr, 0), m_pSettings(settings)
{}

void CCustomizeBRATool::DoDataExchange(CDataExchange* pDX)
{
    CQXDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_CBRA_GROUP, m_Group);
    for (int i = 0; i < kFlagCount; ++i)
        DDX_Control(pDX, kCheckIds[i], m_Checks[i]);
    DDX_Control(pDX, IDC_CBRA_OK, m_OK);
    DDX_Control(pDX, IDC_CBRA_CANCEL, m_Cancel);
    DDX_Control(pDX, IDC_CBRA_DEFAULT, m_Default);
}

BOOL CCustomizeBRATool::OnInitDialog()
{
    CQXDialog::OnInitDialog();
    for (CQXButtonCtrl* button : {&m_OK, &m_Cancel, &m_Default})
        m_Buttons1.push_back(button);
    m_Groups.push_back(&m_Group);
    // The base dialog's lists hold pointers to these members, and they are filled before
    // ApplyColorScheme is called.
    for (CQXCheckCtrl& check : m_Checks)
        m_ChecksOnFace.push_back(&check);
    ApplyColorScheme();
    ShowChecks();
    return TRUE;
}

void CCustomizeBRATool::ShowChecks()
{
    for (int i = 0; i < kFlagCount; ++i)
        Check(m_Checks[i], m_pSettings ? m_pSettings[i] : 0);
}

void CCustomizeBRATool::ReadChecks()
{
    if (!m_pSettings) return;
    int checked = 0;
    for (int i = 0; i < kFlagCount; ++i)
        checked += m_pSettings[i] = IsChecked(m_Checks[i]);
    // Clearing the last box turns Upgrades back on: flags 0,1,0,0,0 with Downgrades unchecked
    // become 0,0,0,0,0 and then 1,0,0,0,0. The box is set along with the flag so that the screen
    // shows it.
    if (checked == 0) {
        m_pSettings[0] = 1;
        Check(m_Checks[0], 1);
    }
}

void CCustomizeBRATool::RestoreDefaults()
{
    // Without an array there is nothing to edit, and the boxes show unchecked.
    if (!m_pSettings) return;
    for (int i = 0; i < kFlagCount; ++i)
        m_pSettings[i] = kDefaultFlags[i];
    ShowChecks();
}

void CCustomizeBRATool::OnOKButton()
{
    EndDialog(IDOK);
}

void CCustomizeBRATool::OnCancelButton()
{
    EndDialog(IDCANCEL);
}
