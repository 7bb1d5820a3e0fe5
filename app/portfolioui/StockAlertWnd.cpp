/*
 * Shows each stock alert in a topmost dialog of its own and keeps track of the open ones. Notices
 * and requests to close are posted to a message-only host window, so dialogs are created and
 * destroyed on the thread that created the host, not inside the caller. A dialog leaves the alert
 * logic to m_Model: it copies the user's choices in, calls the matching model method and shows the
 * model's fields again. The buttons that finish post WM_CLOSE, which destroys the window, while
 * its object stays in m_Windows until DropClosed removes it. InstallAlertWindows has to run before
 * alerts can appear.
 */
#include "app/portfolioui/StockAlertWnd.h"

#include "app/portfolioui/EditInstAlerts.h"
#include "app/portfolioui/PortfolioUIResource.h"
#include "interfaces/_DQXCheck.h"
#include "platform/core/Messages.h"
#include "platform/core/WinMessages.h"
#include "platform/gui/Sound.h"
#include "platform/gui/Windows.h"
#include "uilib/DCGuards.h"
#include "uilib/Dib.h"
#include "uilib/Guarded.h"
#include "uilib/InterfaceHelpers.h"

namespace {

constexpr const char* kStockAlertDialogName = "CStockAlertMessage";
// The bell's frames in the model's numbering.
constexpr UINT kBellFrameIds[3] = {IDB_BELL_LEFT, IDB_BELL_MIDDLE, IDB_BELL_RIGHT};

// How far the "is" word of the alert windows grows for the gap alerts; measured once.
int g_nAlertWindowIsGrowWidth = 0;

// Carries its own copy of the notice with the posted message, so the sender's notice can be freed
// at once.
struct TNoticePayload : QxMessagePayload {
    explicit TNoticePayload(const TAlertNotice& notice) : Notice(notice) {}
    TAlertNotice Notice;
};

// Does nothing until the control has both a window and a site, because the property is set through
// the site.
void SetCheck(CQXCheckCtrl& check, BOOL on)
{
    if (check.GetSafeHwnd() && check.m_pCtrlSite)
        RunGuarded([&] { check.SetProperty(DISPID_QXCHECK_Check, VT_BOOL, on); });
}

// A control that is not bound to a window is passed over.
void ShowIf(CWnd& control, bool shown)
{
    if (control.GetSafeHwnd()) control.ShowWindow(shown ? SW_SHOW : SW_HIDE);
}

} // namespace

// Of the three lists only the type reports its changes, because it decides what the rest of the
// sentence looks like. The others are read when they are needed.
BEGIN_MESSAGE_MAP(CStockAlertWnd, CQXDialog)
ON_WM_PAINT()
ON_WM_TIMER()
ON_WM_DESTROY()
ON_WM_CLOSE()
ON_CONTROL(CBN_SELCHANGE, IDC_STOCK_ALERT_TYPE, &CStockAlertWnd::OnTypeSelChange)
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CStockAlertWnd, CQXDialog)
ON_EVENT(CStockAlertWnd, IDC_STOCK_ALERT_UPDATE, DISPID_CLICK, OnUpdateClicked, VTS_NONE)
ON_EVENT(CStockAlertWnd, IDC_STOCK_ALERT_DELETE, DISPID_CLICK, OnDeleteClicked, VTS_NONE)
ON_EVENT(CStockAlertWnd, IDC_STOCK_ALERT_EDIT_ALL, DISPID_CLICK, OnEditAllClicked, VTS_NONE)
ON_EVENT(CStockAlertWnd, IDC_STOCK_ALERT_NO_SOUND, DISPID_CLICK, OnNoSoundClicked, VTS_NONE)
ON_EVENT(CStockAlertWnd, IDC_STOCK_ALERT_OK, DISPID_CLICK, OnOkClicked, VTS_NONE)
END_EVENTSINK_MAP()

CStockAlertWnd::CStockAlertWnd(const TAlertNotice& notice, CWnd* parent)
    : CQXDialog(kStockAlertDialogName, IDD_STOCK_ALERT, parent, nullptr, 0), m_Model(notice)
{
    for (int i = 0; i < 3; ++i) {
        auto bitmap = std::make_unique<CQXBitmap>();
        // A frame that cannot be loaded leaves its slot null, and OnPaint then draws no bell for
        // it. The window works without.
        if (!bitmap->Attach(::LoadBitmap(AfxFindResourceHandle(), MAKEINTRESOURCE(kBellFrameIds[i])))) continue;
        bitmap->m_bUseTransparentBlt = TRUE;
        m_BellFrames[i] = std::move(bitmap);
    }
}

CStockAlertWnd::~CStockAlertWnd()
{
    // Destroyed here, while the object is still a CStockAlertWnd, so that OnDestroy runs with the
    // timers and the model in place.
    if (GetSafeHwnd()) DestroyWindow();
}

// Creates the dialog modeless and returns without waiting for the user. The caller must keep the
// object alive as long as the window.
BOOL CStockAlertWnd::Open()
{
    return CDialog::Create(IDD_STOCK_ALERT, m_pParentWnd);
}

void CStockAlertWnd::DoDataExchange(CDataExchange* pDX)
{
    CQXDialog::DoDataExchange(pDX);
    // Binds the members to their dialog items. Code that sets captions or fills lists relies on
    // this having happened.
    DDX_Control(pDX, IDC_STOCK_ALERT_ACTION, m_ActionList);
    DDX_Control(pDX, IDC_STOCK_ALERT_CONDITION, m_ConditionList);
    DDX_Control(pDX, IDC_STOCK_ALERT_TYPE, m_TypeList);
    DDX_Control(pDX, IDC_STOCK_ALERT_VALUE, m_ValueEdit);
    DDX_Control(pDX, IDC_STOCK_ALERT_DELETE, m_DeleteButton);
    DDX_Control(pDX, IDC_STOCK_ALERT_EDIT_ALL, m_EditAllButton);
    DDX_Control(pDX, IDC_STOCK_ALERT_OK, m_OkButton);
    DDX_Control(pDX, IDC_STOCK_ALERT_UPDATE, m_UpdateButton);
    DDX_Control(pDX, IDC_STOCK_ALERT_NO_SOUND, m_NoSoundCheck);
    DDX_Control(pDX, IDC_STOCK_ALERT_FRAME, m_BellFrame);
    DDX_Control(pDX, IDC_STOCK_ALERT_TEXT, m_AlertTextStatic);
    DDX_Control(pDX, IDC_STOCK_ALERT_IF, m_IfStatic);
    DDX_Control(pDX, IDC_STOCK_ALERT_IS, m_IsStatic);
    DDX_Control(pDX, IDC_STOCK_ALERT_THEN, m_ThenStatic);
}

BOOL CStockAlertWnd::OnInitDialog()
{
    CQXDialog::OnInitDialog();
    // Each button gets its caption and joins the list of its kind. The lists must be complete
    // before ApplyColorScheme is called.
    const std::pair<CQXButtonCtrl*, const char*> buttons[] = {
        {&m_EditAllButton, "Edit All"}, {&m_DeleteButton, "Delete"}, {&m_UpdateButton, "Update"}, {&m_OkButton, "OK"}};
    for (const auto& [button, caption] : buttons) {
        SetQXControlCaption(button, caption);
        m_Buttons1.push_back(button);
    }
    SetQXControlCaption(&m_NoSoundCheck, "No Sound");
    m_ChecksOnFace.push_back(&m_NoSoundCheck);
    m_Groups.push_back(&m_BellFrame);
    const std::pair<CQXStaticCtrl*, const char*> words[] = {
        {&m_AlertTextStatic, ""}, {&m_IfStatic, "If"}, {&m_IsStatic, "is"}, {&m_ThenStatic, "then"}};
    for (const auto& [word, caption] : words) {
        SetQXControlCaption(word, caption);
        m_StaticsOnFace.push_back(word);
    }
    ApplyColorScheme();

    if (CWnd* place = GetDlgItem(IDC_STOCK_ALERT_BELL)) {
        // The placeholder's area is turned into the coordinates of the bell's frame, by way of the
        // screen, because OnPaint draws the bell into the frame's own context.
        place->GetClientRect(&m_rcBell);
        place->ClientToScreen(&m_rcBell);
        m_BellFrame.ScreenToClient(&m_rcBell);
    }
    if (!m_Model.OnInitDialog()) {
        // The investment or its alert went away before the window came up.
        PostMessage(WM_CLOSE);
        return TRUE;
    }
    SetWindowText(m_Model.Caption);
    // The model selects by index, so the names must keep the order in which they are added.
    // Selecting comes after filling, as an empty list has nothing to select.
    for (const CString& name : m_Model.TypeNames)
        m_TypeList.AddString(name);
    for (const CString& name : m_Model.ConditionNames)
        m_ConditionList.AddString(name);
    for (const CString& name : m_Model.ActionNames)
        m_ActionList.AddString(name);
    m_TypeList.SetCurSel(m_Model.SelectedType);
    m_ActionList.SetCurSel(m_Model.SelectedAction);
    if (m_AlertTextStatic.GetSafeHwnd()) m_AlertTextStatic.SetCaption(m_Model.AlertText);
    SetCheck(m_NoSoundCheck, m_Model.NoSoundChecked);
    ShowSentence();

    // The bell swings as long as the window is open. The ring timer runs only if the model wants
    // it, and OnTimer stops it later.
    SetTimer(kBellTimer, kBellTimerMs, nullptr);
    if (m_Model.RingTimerRunning) SetTimer(kRingTimer, kRingTimerMs, nullptr);
    ::SetWindowPos(GetSafeHwnd(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    BringWindowToTop();
    Invalidate();
    UpdateWindow();
    return TRUE;
}

// The sentence line as the model has it: the condition, the value and the gap form.
void CStockAlertWnd::ShowSentence()
{
    m_ConditionList.SetCurSel(m_Model.SelectedCondition);
    m_ValueEdit.SetWindowText(m_Model.ValueText);
    m_ConditionList.EnableWindow(m_Model.ConditionEnabled);
    m_ValueEdit.EnableWindow(m_Model.ValueEnabled);
    ShowIf(m_ConditionList, m_Model.ConditionShown);
    ShowIf(m_ValueEdit, m_Model.ValueShown);
    ShowIf(m_ThenStatic, m_Model.ThenShown);
    // The gap form is the one without "then". The width is shared by all alert windows, which is
    // why it lives outside the class.
    FitGapWord(m_IsStatic, m_ThenStatic, !m_Model.ThenShown, g_nAlertWindowIsGrowWidth);
    if (m_IsStatic.GetSafeHwnd()) m_IsStatic.SetCaption(m_Model.IsCaption);
}

// What the user chose in the sentence line goes to the model before a button acts on it.
void CStockAlertWnd::ReadSentence()
{
    // GetCurSel gives -1 when nothing is selected, and the model receives that unchanged.
    m_Model.SelectedType = m_TypeList.GetCurSel();
    m_Model.SelectedCondition = m_ConditionList.GetCurSel();
    m_Model.SelectedAction = m_ActionList.GetCurSel();
    m_ValueEdit.GetWindowText(m_Model.ValueText);
}

void CStockAlertWnd::OnTypeSelChange()
{
    // Read first, because ShowSentence writes the whole line back and would otherwise replace a
    // value just typed with the model's older one.
    ReadSentence();
    m_Model.OnTypeChanged(m_Model.SelectedType);
    ShowSentence();
}

void CStockAlertWnd::OnTimer(UINT_PTR id)
{
    // Timers that are not this window's own go to the default handling.
    if (id != kBellTimer && id != kRingTimer) {
        Default();
        return;
    }
    // The model sees the tick first; its flag then tells whether the ring timer is still wanted.
    m_Model.OnTimer(static_cast<unsigned>(id));
    if (id == kRingTimer && !m_Model.RingTimerRunning) KillTimer(kRingTimer);
    if (id == kBellTimer) {
        // Repaints at once without erasing the background, which keeps the animation from
        // flickering.
        Invalidate(FALSE);
        UpdateWindow();
    }
}

void CStockAlertWnd::OnPaint()
{
    if (m_BellFrame.GetSafeHwnd()) {
        // The frame is painted afresh first, so the previous position of the bell is gone before
        // the next one is drawn over it.
        m_BellFrame.InvalidateRect(&m_rcBell);
        m_BellFrame.UpdateWindow();
    }
    // The default handling validates the window. Without it WM_PAINT would be sent again and
    // again.
    Default();
    if (!m_Model.Initialised) return; // the bell's place is known once the window is set up
    const int frame = m_Model.FrameIndex;
    // An index outside 0 to 2 and a frame that failed to load both end up as null, and no bell is
    // drawn.
    CQXBitmap* bell = frame >= 0 && frame < 3 ? m_BellFrames[frame].get() : nullptr;
    if (!bell || !m_BellFrame.GetSafeHwnd()) return;
    CSavedDC dc(static_cast<CWnd*>(&m_BellFrame));
    if (dc.GetDC()) bell->DrawTransparent(dc.GetDC(), m_rcBell.left, m_rcBell.top, FALSE, 0);
}

void CStockAlertWnd::Finish()
{
    // Closed after the click that asked for it has been handled.
    PostMessage(WM_CLOSE);
}

void CStockAlertWnd::OnUpdateClicked()
{
    // Only Update takes over what was typed or chosen; the other buttons close the window without
    // reading the sentence.
    ReadSentence();
    m_Model.OnUpdate();
    Finish();
}

void CStockAlertWnd::OnDeleteClicked()
{
    m_Model.OnDelete();
    Finish();
}

void CStockAlertWnd::OnEditAllClicked()
{
    m_Model.OnEditAll();
    Finish();
}

// Does not close the window. The tick is set from the model afterwards, so the box shows the
// model's state and not merely the click.
void CStockAlertWnd::OnNoSoundClicked()
{
    m_Model.OnNoSound();
    SetCheck(m_NoSoundCheck, m_Model.NoSoundChecked);
}

void CStockAlertWnd::OnOkClicked()
{
    m_Model.OnOk();
    Finish();
}

// Escape counts as OK. The base version must not run, since it ends a modal dialog and would only
// hide this modeless one.
void CStockAlertWnd::OnCancel()
{
    OnOkClicked();
}

void CStockAlertWnd::OnClose()
{
    // Closing does not go through OnOkClicked, so a bare WM_CLOSE reaches the model only by way of
    // OnDestroy.
    DestroyWindow();
}

void CStockAlertWnd::OnDestroy()
{
    // Whichever way the window ends, it passes here. The timers stop before the model is told, so
    // it gets no tick afterwards.
    KillTimer(kBellTimer);
    KillTimer(kRingTimer);
    m_Model.OnDestroy();
    CQXDialog::OnDestroy();
}

// ---- the host of the alert windows -------------------------------------------------------------------

class CAlertMessageWindows::CHostWnd : public CWnd {
public:
    explicit CHostWnd(CAlertMessageWindows& owner) : m_Owner(owner) {}
    ~CHostWnd() override
    {
        if (GetSafeHwnd()) DestroyWindow();
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == UM_SHOWALERTMESSAGE) {
            if (const auto* payload = reinterpret_cast<const TNoticePayload*>(lParam)) m_Owner.Open(payload->Notice);
            return 0;
        }
        if (message == UM_CLOSEALERTMESSAGES) {
            // The handle is only compared with those of the open windows, never followed, so it
            // may arrive after the investment is gone.
            m_Owner.CloseFor(static_cast<InvestmentHandle>(lParam));
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }

private:
    // The host must not outlive its owner, which therefore destroys it in its own destructor.
    CAlertMessageWindows& m_Owner;
};

CAlertMessageWindows::CAlertMessageWindows() = default;

CAlertMessageWindows::~CAlertMessageWindows()
{
    // Unregistered first so that no new alert is sent here, but only if this object is still the
    // registered host. Then the windows go, and the host window last.
    if (GetAlertMessageHost() == this) SetAlertMessageHost(nullptr);
    m_Windows.clear();
    m_pHost.reset();
}

BOOL CAlertMessageWindows::Create()
{
    // A second call keeps the existing host window.
    if (m_pHost && m_pHost->GetSafeHwnd()) return TRUE;
    m_pHost = std::make_unique<CHostWnd>(*this);
    return m_pHost->CreateEx(0, nullptr, "Alert Messages", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr);
}

void CAlertMessageWindows::ShowAlertMessage(TAlertNotice* notice)
{
    // Takes ownership at once, so the notice is freed on every way out, also when there is no
    // host.
    std::unique_ptr<TAlertNotice> owned(notice);
    if (!owned || !m_pHost) return;
    QxPostMessageWithPayload(m_pHost->GetSafeHwnd(), UM_SHOWALERTMESSAGE, 0,
                             std::make_unique<TNoticePayload>(*owned));
}

// Posted like the alerts. Messages from one thread arrive in the order they were posted, so an
// alert sent just before is already open when this one closes it.
void CAlertMessageWindows::InvestmentDestroyed(InvestmentHandle investment)
{
    if (m_pHost)
        ::PostMessage(m_pHost->GetSafeHwnd(), UM_CLOSEALERTMESSAGES, 0, static_cast<LPARAM>(investment));
}

void CAlertMessageWindows::Open(const TAlertNotice& notice)
{
    DropClosed();
    auto window = std::make_unique<CStockAlertWnd>(notice);
    // A window that could not be created is not kept; its object goes at the end of this function.
    if (window->Open()) m_Windows.push_back(std::move(window));
}

void CAlertMessageWindows::CloseFor(InvestmentHandle investment)
{
    // The loop only destroys windows and leaves the list alone, because removing entries here
    // would invalidate the iteration. The entries go afterwards.
    for (const auto& window : m_Windows)
        if (window->GetSafeHwnd() && window->Model().Notice.Investment == investment) window->DestroyWindow();
    DropClosed();
}

void CAlertMessageWindows::DropClosed()
{
    std::erase_if(m_Windows, [](const std::unique_ptr<CStockAlertWnd>& window) { return !window->GetSafeHwnd(); });
}

// The pointers stay owned by the list. They must not be kept, as a later cleanup deletes those
// whose window has closed.
std::vector<CStockAlertWnd*> CAlertMessageWindows::OpenWindows()
{
    DropClosed();
    std::vector<CStockAlertWnd*> open;
    for (const auto& window : m_Windows)
        open.push_back(window.get());
    return open;
}

void CAlarmSoundOS::Play(const CString& path)
{
    // Returns at once while the sound plays on, and stays silent if the file cannot be found. Stop
    // passes the same version limit, so both act under the same condition.
    PlaySoundIfOS(path.GetString(), SND_ASYNC | SND_FILENAME | SND_NODEFAULT, kAlarmSoundVersionLimit);
}

void CAlarmSoundOS::Stop()
{
    StopSoundIfOS(kAlarmSoundVersionLimit);
}

CAlertMessageWindows* InstallAlertWindows()
{
    // Lives as long as the process: its windows may still be open when the statics go.
    static CAlertMessageWindows* const host = [] {
        auto* made = new CAlertMessageWindows();
        made->Create();
        return made;
    }();
    static CAlarmSoundOS sound;
    SetAlertMessageHost(host);
    SetAlarmSound(&sound);
    return host;
}
