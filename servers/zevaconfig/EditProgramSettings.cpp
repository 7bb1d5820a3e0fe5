/*
 * Shows the program manager's general settings as check boxes and two spin fields, and writes them
 * back on Apply. The table kChecks ties each box to its stored field, setter and default; binding,
 * loading, defaults and saving all work from it. OnCancel copies the stored values into the
 * controls and also serves Init as the first load. Clicks and spins only mark the page as
 * modified. SaveSettings passes the values to the setters and then tells the main view about the
 * changes it has to react to.
 */
#include "servers/zevaconfig/EditProgramSettings.h"

#include "foundation/programs/MainViewQuery.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/COMContainer.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/core/WinMessages.h"
#include "servers/zevaconfig/ZEVAConfigModule.h"
#include "servers/zevaconfig/ZEVAConfigResource.h"

namespace {

using TFlag = BOOL CZEVAProgMngr::*;
using TSetter = void (CZEVAProgMngr::*)(int);

// kKeep makes OnDefault leave a box as it stands; the other two are passed to SetCheck as the new
// state.
enum eDefault : int { kKeep = -1, kOff = 0, kOn = 1 };

// A row's index is also the index of its control in m_Checks, so DoDataExchange and GetCheck
// depend on the same order.
struct TCheckRow {
    UINT id;
    TFlag field;
    TSetter setter;
    int byDefault;
    bool afterInit; // a click counts only once the page is initialised
};

// The check boxes in the page's rows.
constexpr TCheckRow kChecks[CEditProgramSettings::kCheckCount] = {
    {IDC_LINK_TRAINING, &CZEVAProgMngr::m_bLinkTraining, &CZEVAProgMngr::SetLinkTraining, kOff, false},
    {IDC_AUTO_SAVE, &CZEVAProgMngr::m_bAutoSave, &CZEVAProgMngr::SetAutoSave, kOff, false},
    {IDC_AUTO_BACKUP_FILES, &CZEVAProgMngr::m_bAutoBackupZEVAFiles, &CZEVAProgMngr::SetAutoBackupZEVAFiles,
     kKeep, false},
    {IDC_REMEMBER_GRAPHICS_WNDS, &CZEVAProgMngr::m_bRememberOpenGraphicsWnds,
     &CZEVAProgMngr::SetRememberOpenGraphicsWnds, kOn, false},
    {IDC_HIDE_WHEN_MINIMIZED, &CZEVAProgMngr::m_bUseTrayIcon, &CZEVAProgMngr::SetUseTrayIcon, kKeep, false},
    {IDC_USE_ADJ_CLOSE, &CZEVAProgMngr::m_bUseAdjClose, &CZEVAProgMngr::SetUseAdjClose, kKeep, true},
    {IDC_AUTO_SWITCH_VIEWS, &CZEVAProgMngr::m_bAutoSwitchViewsOnAlerts,
     &CZEVAProgMngr::SetAutoSwitchViewsOnAlerts, kOn, true},
    {IDC_AUTO_COLLAPSE_TREE, &CZEVAProgMngr::m_bAutoCollapseNavigationTree,
     &CZEVAProgMngr::SetAutoCollapseNavigationTree, kOn, true},
    {IDC_KEEP_TIME, &CZEVAProgMngr::m_bKeepTime, &CZEVAProgMngr::SetKeepTime, kOn, false},
    {IDC_ALLOW_FEEDBACK, &CZEVAProgMngr::m_bAllowFeedback, &CZEVAProgMngr::SetAllowFeedback, kKeep, true},
    {IDC_CHECK_NEWS, &CZEVAProgMngr::m_bCheckForNewNews, &CZEVAProgMngr::SetCheckForNewNews, kOn, true},
    {IDC_AUTO_UPDATE, &CZEVAProgMngr::m_bAutoUpdate, &CZEVAProgMngr::SetAutoUpdate, kOn, false},
};

// The order in which Apply stores the check boxes (the two intervals follow).
constexpr UINT kSaveOrder[] = {
    IDC_ALLOW_FEEDBACK,      IDC_AUTO_BACKUP_FILES,
    IDC_AUTO_COLLAPSE_TREE,  IDC_AUTO_SWITCH_VIEWS,
    IDC_AUTO_SAVE,           IDC_AUTO_UPDATE,
    IDC_CHECK_NEWS,          IDC_KEEP_TIME,
    IDC_LINK_TRAINING,       IDC_REMEMBER_GRAPHICS_WNDS,
    IDC_HIDE_WHEN_MINIMIZED, IDC_USE_ADJ_CLOSE,
};

constexpr double kMinUpdateDays = 5, kMaxUpdateDays = 30;
// Both news limits are multiples of kNewsStep, so rounding a position to that step cannot leave
// the range.
constexpr double kMinNewsMinutes = 15, kMaxNewsMinutes = 60;
// Shared by both spins: 15 minutes for the news and 15 days for the updates, each inside its own
// range.
constexpr double kDefaultInterval = 15;
constexpr const char* kIntervalFormat = "%0.0f";

// UM_SETTINGCHANGED codes.
constexpr WPARAM kKeepTimeChanged = 7;
constexpr WPARAM kLinkTrainingChanged = 10;
// UM_RELOADREQUEST: load the open file's price data again.
constexpr WPARAM kReloadData = 1;

constexpr const char* kAdjCloseBusyText =
    "Use of Adjusted Close has changed\nand the system is currently busy.\n"
    "Stop training and reload the data file\nfor these changes to take "
    "effect now.\nOtherwise they will not take effect\nuntil the data file "
    "is reloaded.";

// Null for an id outside the table. OnCheckClicked handles that case, whereas SaveSettings needs a
// row for each id in kSaveOrder.
const TCheckRow* FindCheckRow(UINT id)
{
    for (const TCheckRow& row : kChecks)
        if (row.id == id) return &row;
    return nullptr;
}

} // namespace

BEGIN_MESSAGE_MAP(CEditProgramSettings, CEditConfigBase)
ON_MESSAGE(UM_SPINDELTA, &CEditProgramSettings::OnSpinDelta)
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CEditProgramSettings, CEditConfigBase)
ON_EVENT_RANGE(CEditProgramSettings, IDC_ALLOW_FEEDBACK, IDC_USE_ADJ_CLOSE, DISPID_CLICK, OnCheckClicked,
               VTS_NONE)
ON_EVENT(CEditProgramSettings, IDC_CONFIG_DEFAULT, DISPID_CLICK, OnDefaultClicked, VTS_NONE)
END_EVENTSINK_MAP()

CEditProgramSettings::CEditProgramSettings(CWnd* parent)
    : CEditConfigBase(kPageNumber, IDD_EDIT_PROGRAM_SETTINGS, parent)
{}

// The window is destroyed here because the member controls attached to it are still alive; they
// are destructed right after this body.
CEditProgramSettings::~CEditProgramSettings()
{
    if (GetSafeHwnd()) DestroyWindow();
}

void CEditProgramSettings::DoDataExchange(CDataExchange* pDX)
{
    CEditConfigBase::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_CONFIG_APPLY, m_Apply);
    DDX_Control(pDX, IDC_CONFIG_CANCEL, m_Cancel);
    DDX_Control(pDX, IDC_CONFIG_DEFAULT, m_Default);
    DDX_Control(pDX, IDC_CONFIG_GROUP, m_Group);
    for (int i = 0; i < kCheckCount; ++i)
        DDX_Control(pDX, static_cast<int>(kChecks[i].id), m_Checks[i]);
    DDX_Control(pDX, IDC_NEWS_INTERVAL_UNITS, m_NewsUnits);
    DDX_Control(pDX, IDC_UPDATE_INTERVAL_UNITS, m_UpdateUnits);
    DDX_Control(pDX, IDC_NEWS_INTERVAL, m_NewsEdit);
    DDX_Control(pDX, IDC_UPDATE_INTERVAL, m_UpdateEdit);
    DDX_Control(pDX, IDC_NEWS_INTERVAL_SPIN, m_NewsSpin);
    DDX_Control(pDX, IDC_UPDATE_INTERVAL_SPIN, m_UpdateSpin);
}

// Returns 1 when the page is ready, also on a repeated call, and 0 when the window could not be
// created.
int CEditProgramSettings::Init(CWnd* parent, CWnd* viewCtrl, CCOMContainer* container,
                               CZEVAProgMngr* progMngr)
{
    if (m_bInitialised == 1) return 1;
    if (Create(parent, viewCtrl, container, progMngr, &m_Apply, &m_Cancel) != 1) return 0;
    m_Buttons1.push_back(&m_Default);
    m_Groups.push_back(&m_Group);
    for (CQXCheckCtrl& check : m_Checks)
        m_ChecksOnFace.push_back(&check);
    m_StaticsOnFace.push_back(&m_NewsUnits);
    m_StaticsOnFace.push_back(&m_UpdateUnits);
    ApplyColorScheme();
    m_UpdateSpin.Setup(&m_UpdateEdit, kIntervalFormat, 1.0, 1, 0.0);
    m_UpdateSpin.SetRange(kMinUpdateDays, kMaxUpdateDays);
    m_NewsSpin.Setup(&m_NewsEdit, kIntervalFormat, 1.0, 1, 0.0);
    m_NewsSpin.SetRange(kMinNewsMinutes, kMaxNewsMinutes);
    // The first load runs before m_bInitialised is set, so that events raised by filling the
    // controls can be told from the user's own changes.
    OnCancel();
    m_bInitialised = 1;
    return 1;
}

CQXCheckCtrl* CEditProgramSettings::GetCheck(UINT id)
{
    for (int i = 0; i < kCheckCount; ++i)
        if (kChecks[i].id == id) return &m_Checks[i];
    return nullptr;
}

// A box that is unknown or has no window reads as FALSE; any nonzero property value becomes TRUE.
BOOL CEditProgramSettings::IsChecked(UINT id)
{
    CQXCheckCtrl* check = GetCheck(id);
    BOOL value = FALSE;
    if (check && check->GetSafeHwnd()) check->GetProperty(DISPID_QXCHECK_Check, VT_BOOL, &value);
    return value ? TRUE : FALSE;
}

void CEditProgramSettings::SetCheck(UINT id, BOOL checked)
{
    CQXCheckCtrl* check = GetCheck(id);
    if (check && check->GetSafeHwnd())
        check->SetProperty(DISPID_QXCHECK_Check, VT_BOOL, checked ? TRUE : FALSE);
}

// Discards edits by reloading the stored values. Without a program manager the controls keep what
// they show.
void CEditProgramSettings::OnCancel()
{
    if (CZEVAProgMngr* settings = GetProgMngr()) {
        for (const TCheckRow& row : kChecks)
            SetCheck(row.id, settings->*row.field);
        m_UpdateSpin.SetPos(settings->m_nAutoUpdateInterval);
        // The interval is stored in steps of five minutes: a stored 3 is shown as 15.
        m_NewsSpin.SetPos(settings->m_nCheckForNewNewsInterval * kNewsStep);
    }
    CEditConfigBase::OnCancel();
}

// Changes the controls only; the settings follow when SaveSettings runs.
void CEditProgramSettings::OnDefault()
{
    m_NewsSpin.SetPos(kDefaultInterval);
    m_UpdateSpin.SetPos(kDefaultInterval);
    for (const TCheckRow& row : kChecks)
        if (row.byDefault != kKeep) SetCheck(row.id, row.byDefault);
    SetModified();
}

void CEditProgramSettings::OnDefaultClicked()
{
    OnDefault();
}

// The event range covers every id between its two ends, so an id without a row is reported as not
// handled.
BOOL CEditProgramSettings::OnCheckClicked(UINT id)
{
    const TCheckRow* row = FindCheckRow(id);
    if (!row) return FALSE;
    if (row->afterInit)
        SetModifiedAfterInit();
    else
        SetModified();
    return TRUE;
}

// Handles both spins, told apart by the identifier in wParam. Other identifiers are ignored and do
// not mark the page.
LRESULT CEditProgramSettings::OnSpinDelta(WPARAM wParam, LPARAM lParam)
{
    const auto identifier = static_cast<std::uint64_t>(wParam);
    if (identifier == m_NewsSpin.GetIdentifier()) {
        const int minutes = static_cast<int>(m_NewsSpin.GetPos());
        // The spin moves by single minutes, so its position is taken on to the next multiple of
        // five in the direction of travel. From 15, a step up gives 16 and then 4 * 5 = 20; from
        // 20, a step down gives 19 and then 3 * 5 = 15.
        if (minutes % kNewsStep != 0) {
            const int steps = minutes / kNewsStep;
            m_NewsSpin.SetPos((lParam > 0 ? steps + 1 : steps) * kNewsStep);
        }
    } else if (identifier != m_UpdateSpin.GetIdentifier()) {
        return 0;
    }
    SetModifiedAfterInit();
    return 0;
}

// Without a program manager, or when the data exchange fails, nothing is stored and the page stays
// modified.
void CEditProgramSettings::SaveSettings()
{
    CZEVAProgMngr* settings = GetProgMngr();
    if (!settings || !UpdateData(TRUE)) return;
    // Both old states must be taken before the loop, since the setters overwrite the stored
    // fields.
    const BOOL keptTime = settings->m_bKeepTime;
    const bool linkChanged = (settings->m_bLinkTraining != 0) != (IsChecked(IDC_LINK_TRAINING) != 0);
    for (UINT id : kSaveOrder) {
        // Not checked for null: an id added to kSaveOrder also needs its row in kChecks.
        const TCheckRow* row = FindCheckRow(id);
        (settings->*row->setter)(IsChecked(id));
    }
    settings->SetAutoUpdateInterval(static_cast<int>(m_UpdateSpin.GetPos()));
    // The integer division reverses the factor used in OnCancel, so 60 minutes are stored as 12; a
    // remainder is dropped, and 17 becomes 3.
    settings->SetCheckForNewNewsInterval(static_cast<int>(m_NewsSpin.GetPos()) / kNewsStep);

    // Compares with the field as the setter left it, so the message is posted only if the stored
    // value really changed.
    if ((keptTime != 0) != (settings->m_bKeepTime != 0))
        settings->PostToMainView(UM_SETTINGCHANGED, kKeepTimeChanged, 0);
    if (linkChanged) settings->PostToMainView(UM_SETTINGCHANGED, kLinkTrainingChanged, 0);
    ApplyAdjustedClose(settings->m_bUseAdjClose);

    m_bModified = 0;
    UpdateButtons();
}

// Hands the choice to the open price data and asks for a reload if it differs from the current
// one. The new flag is set even when the system is busy; only the reload is then left to the user.
void CEditProgramSettings::ApplyAdjustedClose(BOOL useAdjClose)
{
    ITickerbook* book = m_pCOMContainer ? m_pCOMContainer->m_pTickerbook : nullptr;
    if (!book) return;
    LONG current = 0;
    // Compares truth values, so different nonzero numbers count as equal. If the current state
    // cannot be read, nothing is changed.
    if (FAILED(book->get_UseAdjClose(&current)) || (current != 0) == (useAdjClose != 0)) return;
    book->put_UseAdjClose(useAdjClose ? 1 : 0);
    // Starts as busy, so an unanswered query leads to the message instead of a reload. The query
    // carries the address of this local variable and therefore has to be sent, not posted.
    int busy = 1;
    GetProgMngr()->SendToMainView(UM_MAINVIEWQUERY, kQueryTrainingOrDownload,
                                  reinterpret_cast<LPARAM>(&busy));
    if (busy == 1) {
        ShowConfigMessage(this, kAdjCloseBusyText, MB_OK | MB_ICONINFORMATION);
        return;
    }
    // With no entries there is nothing to load again.
    int entries = 0;
    if (SUCCEEDED(book->get_Entries(&entries)) && entries > 0)
        GetProgMngr()->PostToMainView(UM_RELOADREQUEST, kReloadData, 0);
}
