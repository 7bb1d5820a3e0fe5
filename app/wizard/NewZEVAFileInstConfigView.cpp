/*
 * Offers four training speeds and, once one is chosen, an investor type and a risk level, and
 * applies the three to the record as numbers. CreatePage restores the stored choices, SelectSpeed
 * keeps m_nSpeed in step with the radios, and ApplyPage hands the result to
 * ApplyInstantConfiguration. While m_nSpeed is kNoSpeed the page changes nothing in the record.
 */
#include "app/wizard/NewZEVAFileInstConfigView.h"

#include "app/wizard/WizardResource.h"
#include "interfaces/_DQXRadio.h"
#include "platform/module/Profile.h"
#include "uilib/QXMessageBox.h"

using namespace wizardpage;

namespace {

// Distinct from kNoSpeed (-1), so that a first run, with nothing stored, can be told from a stored
// choice of no speed.
constexpr int kNeverStored = -2;
// An index into kSpeedIds, where position 2 is the average speed.
constexpr int kAverageTraining = 2;
constexpr const char* kOptionalNotice =
    "Instant Configurations are optional\nYou can unselect them to proceed\nwith custom settings.";

// The position in these arrays is the number that is stored in the profile and passed to the
// record, so reordering them would change the meaning of values already stored.
constexpr int kSpeedIds[] = {IDC_INST_ULTRA_FAST, IDC_INST_FAST, IDC_INST_AVERAGE, IDC_INST_SLOW};
constexpr int kInvestorIds[] = {IDC_INST_DAY_TRADER, IDC_INST_SHORT_TERM, IDC_INST_LONG_TERM};
constexpr int kRiskIds[] = {IDC_INST_LOW_RISK, IDC_INST_MEDIUM_RISK, IDC_INST_HIGH_RISK};

// The first of three radios checked answers 0 or 1; none of them, the last.
int ChosenOfThree(CQXRadioCtrl (&radios)[3])
{
    if (IsChecked(radios[0])) return 0;
    if (IsChecked(radios[1])) return 1;
    return 2;
}

} // namespace

BEGIN_MESSAGE_MAP(CNewZEVAFileInstConfigView, CNewZEVAFilePageBase)
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CNewZEVAFileInstConfigView, CNewZEVAFilePageBase)
ON_EVENT(CNewZEVAFileInstConfigView, IDC_INST_ULTRA_FAST, DISPID_CLICK, OnUltraFast, VTS_NONE)
ON_EVENT(CNewZEVAFileInstConfigView, IDC_INST_FAST, DISPID_CLICK, OnFast, VTS_NONE)
ON_EVENT(CNewZEVAFileInstConfigView, IDC_INST_AVERAGE, DISPID_CLICK, OnAverage, VTS_NONE)
ON_EVENT(CNewZEVAFileInstConfigView, IDC_INST_SLOW, DISPID_CLICK, OnSlow, VTS_NONE)
END_EVENTSINK_MAP()

CNewZEVAFileInstConfigView::CNewZEVAFileInstConfigView()
    : CNewZEVAFilePageBase("CNewZEVAFileInstConfigView", IDD_NEW_FILE_INST_CONFIG)
{}

// Destroys the window while this class's controls still exist. When the wizard's DeletePage has
// done so already, no handle is left and this does nothing.
CNewZEVAFileInstConfigView::~CNewZEVAFileInstConfigView()
{
    if (GetSafeHwnd()) DestroyWindow();
}

void CNewZEVAFileInstConfigView::DoDataExchange(CDataExchange* pDX)
{
    CNewZEVAFilePageBase::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_INST_GROUP, m_Group);
    DDX_Control(pDX, IDC_INST_INVESTOR_LABEL, m_InvestorLabel);
    for (int i = 0; i < 4; ++i)
        DDX_Control(pDX, kSpeedIds[i], m_Speeds[i]);
    for (int i = 0; i < 3; ++i) {
        DDX_Control(pDX, kInvestorIds[i], m_Investors[i]);
        DDX_Control(pDX, kRiskIds[i], m_Risks[i]);
    }
}

CString CNewZEVAFileInstConfigView::GetDescription() const
{
    return "Select the training that reflects your expectations for this file and the investor type "
           "that best matches the type of trader you are";
}

// Safe to repeat: a second call returns TRUE at once. The controls are bound by the base class's
// creation, so the lists, colours and stored choices come after it.
BOOL CNewZEVAFileInstConfigView::CreatePage(CWnd* owner, CWnd* hostFrame, CZEVAProgMngr* programManager,
                                            CNewZEVAFileData* data)
{
    if (m_bCreated) return TRUE;
    if (!CNewZEVAFilePageBase::CreatePage(owner, hostFrame, programManager, data)) return FALSE;
    m_nHelpId = IDD_NEW_FILE_INST_CONFIG;

    m_Groups.push_back(&m_Group);
    m_StaticsOnFace.push_back(&m_InvestorLabel);
    for (CQXRadioCtrl& radio : m_Speeds)
        m_RadiosOnFace.push_back(&radio);
    for (int i = 0; i < 3; ++i) {
        m_RadiosOnFace.push_back(&m_Investors[i]);
        m_RadiosOnFace.push_back(&m_Risks[i]);
    }
    ApplyColorScheme();
    if (m_Group.GetSafeHwnd()) m_Group.SetProperty(DISPID_FORECOLOR, VT_UI4, GetScheme().Accent);

    // The cast to int brings back the negative values: -2 (nothing stored) becomes 2, average
    // training, while -1 stays and leaves the page without a speed.
    int speed = static_cast<int>(GetProfileInt(kSetupDefaults, "InstantConfiguration", kNeverStored));
    if (speed == kNeverStored) speed = kAverageTraining;
    const int investor = static_cast<int>(GetProfileInt(kSetupDefaults, "InvestorType", 1));
    const int risk = static_cast<int>(GetProfileInt(kSetupDefaults, "RiskType", 1));
    for (int i = 0; i < 3; ++i) {
        // A stored 1, which is also the default, checks the middle radio and clears the other two.
        SetChecked(m_Investors[i], investor == i);
        SetChecked(m_Risks[i], risk == i);
    }

    // The investor and risk choices open only with a speed.
    EnableChoices(FALSE);

    m_bCreated = TRUE;
    if (speed != kNoSpeed) SelectSpeed(speed);

    // The notice is shown once per profile; its flag is written before the box opens.
    if (GetProfileInt("Messages", "InstConfigsAreOptional", 0) == 0) {
        WriteProfileInt("Messages", "InstConfigsAreOptional", 1);
        CQXMessageBox::ShowMessage(kOptionalNotice, CString(), CString(), MB_OK | MB_ICONINFORMATION);
    }
    return TRUE;
}

// Moves the choice to another speed and opens the investor and risk choices. Going from 0 to 2
// clears m_Speeds[0], checks m_Speeds[2] and stores 2; the old radio is cleared here explicitly.
// Asking for the current speed changes nothing.
void CNewZEVAFileInstConfigView::SelectSpeed(int speed)
{
    // A stored value outside the four speeds chooses none.
    if (speed == m_nSpeed || speed < 0 || speed > 3) return;
    if (m_nSpeed >= 0) SetChecked(m_Speeds[m_nSpeed], FALSE);
    SetChecked(m_Speeds[speed], TRUE);
    m_nSpeed = speed;
    EnableChoices(TRUE);
}

// Changes whether the controls can be used and not what is checked, so the restored investor and
// risk types survive being disabled.
void CNewZEVAFileInstConfigView::EnableChoices(BOOL enable)
{
    for (int i = 0; i < 3; ++i) {
        EnableHosted(m_Investors[i], enable);
        EnableHosted(m_Risks[i], enable);
    }
    EnableHosted(m_InvestorLabel, enable);
    // The line has no member of its own, so it is looked up by id, and a template without it is
    // accepted.
    if (CWnd* line = GetDlgItem(IDC_INST_LINE_RIGHT)) line->EnableWindow(enable);
}

int CNewZEVAFileInstConfigView::GetInvestorType()
{
    return ChosenOfThree(m_Investors);
}

int CNewZEVAFileInstConfigView::GetRiskType()
{
    return ChosenOfThree(m_Risks);
}

// Never refuses, so the focus argument is unused. ShowPage skips this page's validation when it is
// left, which is why the wizard applies it at Finish. With speed 2 and both middle radios checked,
// the record receives 2, 1, 1.
BOOL CNewZEVAFileInstConfigView::ApplyPage(CWnd** /*focus*/)
{
    if (m_nSpeed == kNoSpeed || !m_pData) return TRUE;
    m_pData->ApplyInstantConfiguration(m_nSpeed, GetInvestorType(), GetRiskType());
    return TRUE;
}
