/*
 * Shows two wrapped texts with OK and Cancel, and uses a timer to tell an early Cancel from a
 * considered one. OnInitDialog starts the timer, OnTimer records in m_bTimeElapsed that it has run
 * out, and OnClickCancel reads that flag to decide whether to ask first.
 */
#include "app/wizard/GettingStartedDlg.h"

#include "app/wizard/ProgramDialogKit.h"
#include "app/wizard/WizardResource.h"
#include "uilib/QXMessageBox.h"

namespace {

constexpr const char* kDropTutorial = "This quick tutorial on getting started\nwill not be repeated if it is "
                                      "Canceled now.\nDo you still want to Cancel the tutorial?";

} // namespace

BEGIN_MESSAGE_MAP(CGettingStartedDlg, CQXDialog)
ON_WM_TIMER()
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CGettingStartedDlg, CQXDialog)
ON_EVENT(CGettingStartedDlg, IDC_GETTING_STARTED_OK, DISPID_CLICK, OnClickOK, VTS_NONE)
ON_EVENT(CGettingStartedDlg, IDC_GETTING_STARTED_CANCEL, DISPID_CLICK, OnClickCancel, VTS_NONE)
END_EVENTSINK_MAP()

CGettingStartedDlg::CGettingStartedDlg(CWnd* parent)
    : CQXDialog("CGettingStartedDlg", IDD_GETTING_STARTED, parent, nullptr, 0)
{}

void CGettingStartedDlg::DoDataExchange(CDataExchange* pDX)
{
    CQXDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_GETTING_STARTED_TOP, m_Top);
    DDX_Control(pDX, IDC_GETTING_STARTED_BOTTOM, m_Bottom);
    DDX_Control(pDX, IDC_GETTING_STARTED_OK, m_OK);
    DDX_Control(pDX, IDC_GETTING_STARTED_CANCEL, m_Cancel);
}

BOOL CGettingStartedDlg::OnInitDialog()
{
    CQXDialog::OnInitDialog();
    m_Buttons1.push_back(&m_OK);
    m_Buttons1.push_back(&m_Cancel);
    m_StaticsOnFace.push_back(&m_Top);
    m_StaticsOnFace.push_back(&m_Bottom);
    ApplyColorScheme();
    ApplyQXControlFaces(this);
    WrapStaticText(m_Top);
    WrapStaticText(m_Bottom);
    // The time is 7500 ms: a Cancel after 3 seconds brings the question, one after 8 seconds
    // closes the dialog at once.
    SetTimer(kReadTimer, kReadTimeMs, nullptr);
    return TRUE;
}

void CGettingStartedDlg::OnTimer(UINT_PTR id)
{
    if (id != kReadTimer) {
        CQXDialog::OnTimer(id);
        return;
    }
    // A window timer repeats until it is killed, and one tick is enough to set the flag.
    KillTimer(kReadTimer);
    m_bTimeElapsed = TRUE;
}

void CGettingStartedDlg::OnClickCancel()
{
    // A user who has not had the time to read is asked once more.
    if (!m_bTimeElapsed &&
        CQXMessageBox::ShowMessage(kDropTutorial, CString(), CString(), MB_YESNO | MB_ICONQUESTION) == IDNO)
        return;
    EndDialog(IDCANCEL);
}
