#include "app/portfolioui/PortfolioGroupEditor.h"

#include <climits>
#include <cstdlib>

#include "app/portfolioui/PortfolioDialogsResource.h"
#include "app/portfolioui/PortfoliosView.h"
#include "app/wizard/LoggingParametersDlg.h"
#include "foundation/base/StringHelpers.h"
#include "foundation/files/PathHelpers.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/gui/Dialogs.h"
#include "platform/module/ModuleState.h"
#include "portfolio/Portfolio.h"
#include "uilib/InterfaceHelpers.h"
#include "uilib/QXMessageBox.h"
#include "uilib/WindowLayout.h"

namespace {

constexpr const char* kFileTypes[] = {"Comma Delimited (*.csv)", "Web Page (*.htm)", "Text (*.txt)"};
constexpr int kSecondsPerMinute = 60;

CString LoadResourceText(UINT id)
{
    const char* text = QxFindStringResource(AfxFindResourceHandle(), id);
    return text ? CString(text) : CString();
}

int AskResource(UINT id, UINT style)
{
    return AfxMessageBox(LoadResourceText(id), style, id);
}

} // namespace

LONGLONG ParseGroupTrainingTime(const CString& text)
{
    const int colon = text.Find(':');
    const CString hours = colon < 0 ? CString() : text.Left(colon);
    const CString rest = colon < 0 ? text : text.Mid(colon + 1);
    const CString minutes = rest.Right(2);
    return static_cast<LONGLONG>(std::atoi(hours)) * 3600 + static_cast<LONGLONG>(std::atoi(minutes)) * 60;
}

BEGIN_MESSAGE_MAP(CPortfolioGroupEditor, CQXDialog)
ON_CONTROL(CBN_SELCHANGE, IDC_GROUP_FILE_TYPE, &CPortfolioGroupEditor::OnFileTypeChanged)
ON_NOTIFY(UDN_DELTAPOS, IDC_GROUP_TIME_SPIN, &CPortfolioGroupEditor::OnTimeSpin)
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CPortfolioGroupEditor, CQXDialog)
ON_EVENT(CPortfolioGroupEditor, IDC_GROUP_OK, DISPID_CLICK, OnClickOK, VTS_NONE)
ON_EVENT(CPortfolioGroupEditor, IDC_GROUP_CANCEL, DISPID_CLICK, OnClickCancel, VTS_NONE)
ON_EVENT(CPortfolioGroupEditor, IDC_GROUP_BROWSE, DISPID_CLICK, OnBrowse, VTS_NONE)
ON_EVENT(CPortfolioGroupEditor, IDC_GROUP_DETAILS, DISPID_CLICK, OnDetails, VTS_NONE)
ON_EVENT(CPortfolioGroupEditor, IDC_GROUP_BACK, DISPID_CLICK, OnBack, VTS_NONE)
ON_EVENT(CPortfolioGroupEditor, IDC_GROUP_NEXT, DISPID_CLICK, OnNext, VTS_NONE)
END_EVENTSINK_MAP()

CPortfolioGroupEditor::CPortfolioGroupEditor(CPortfoliosView* view, CPortfolio* portfolio, CWnd* parent)
    : CQXDialog("CPortfolioGroupEditor", IDD_PORTFOLIO_GROUP_EDITOR, parent, nullptr, 0),
      m_pPortfolio(portfolio), m_pView(view), m_strTime(FormatTimeSpanHM(kNewGroupSeconds))
{
    m_GroupCopy.UpdatePeriod = CTimeSpan(kNewGroupSeconds);
    if (view) GroupChanged = [view](CPortfolioGroup* group) { view->RefreshGroupRow(group); };
}

CPortfolioGroupEditor::CPortfolioGroupEditor(CPortfoliosView* view, CPortfolio* portfolio,
                                             CPortfolioGroup* group, CWnd* parent)
    : CPortfolioGroupEditor(view, portfolio, parent)
{
    m_pGroup = group;
    m_bEditMode = group != nullptr;
    if (!group) return;
    m_GroupCopy.CopySettings(*group);
    m_strName = group->Name;
    m_strTime = FormatTimeSpanHM(group->UpdatePeriod.GetTotalSeconds());
    m_bLogEnabled = group->LogEnabled ? TRUE : FALSE;
    m_strLogFolder = group->Log.Folder;
}

void CPortfolioGroupEditor::DoDataExchange(CDataExchange* pDX)
{
    CQXDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_GROUP_FRAME, m_Frame);
    DDX_Control(pDX, IDC_GROUP_NAME_LABEL, m_NameLabel);
    DDX_Control(pDX, IDC_GROUP_TIME_LABEL, m_TimeLabel);
    DDX_Control(pDX, IDC_GROUP_LOG_FOLDER_LABEL, m_FolderLabel);
    DDX_Control(pDX, IDC_GROUP_FILE_TYPE_LABEL, m_FileTypeLabel);
    DDX_Control(pDX, IDC_GROUP_LOG_ENABLED, m_LogEnabled);
    DDX_Control(pDX, IDC_GROUP_BROWSE, m_Browse);
    DDX_Control(pDX, IDC_GROUP_DETAILS, m_Details);
    DDX_Control(pDX, IDC_GROUP_BACK, m_Back);
    DDX_Control(pDX, IDC_GROUP_NEXT, m_Next);
    DDX_Control(pDX, IDC_GROUP_OK, m_OK);
    DDX_Control(pDX, IDC_GROUP_CANCEL, m_Cancel);
    DDX_Control(pDX, IDC_GROUP_FILE_TYPE, m_FileType);
    DDX_Control(pDX, IDC_GROUP_TIME_SPIN, m_TimeSpin);
}

BOOL CPortfolioGroupEditor::OnInitDialog()
{
    CQXDialog::OnInitDialog();
    m_Groups.push_back(&m_Frame);
    for (CQXStaticCtrl* label : {&m_NameLabel, &m_TimeLabel, &m_FolderLabel, &m_FileTypeLabel})
        m_StaticsOnPanel.push_back(label);
    m_ChecksOnPanel.push_back(&m_LogEnabled);
    for (CQXButtonCtrl* button : {&m_Browse, &m_Details, &m_Back, &m_Next, &m_OK, &m_Cancel})
        m_Buttons1.push_back(button);
    ApplyColorScheme();
    ApplyQXControlFaces(this);
    for (const char* type : kFileTypes)
        m_FileType.AddString(type);
    m_TimeSpin.SetRange32(1, INT_MAX / kSecondsPerMinute);
    if (m_bEditMode) {
        m_Back.ShowWindow(SW_SHOW);
        m_Next.ShowWindow(SW_SHOW);
        if (m_pPortfolio) {
            m_nPosition = m_pPortfolio->FindGroupIndex(m_pGroup);
            m_nGroupCount = m_pPortfolio->GroupCount;
        }
        UpdateStepButtons();
        SetWindowText(kEditCaption);
    } else {
        SetWindowText(kCreateCaption);
    }
    FillForm();
    return TRUE;
}

void CPortfolioGroupEditor::FillForm()
{
    m_strName = m_GroupCopy.Name;
    m_strTime = FormatTimeSpanHM(m_GroupCopy.UpdatePeriod.GetTotalSeconds());
    m_bLogEnabled = m_GroupCopy.LogEnabled ? TRUE : FALSE;
    m_strLogFolder = m_GroupCopy.Log.Folder;
    SetDlgItemText(IDC_GROUP_NAME, m_strName);
    SetDlgItemText(IDC_GROUP_TIME, m_strTime);
    m_TimeSpin.SetPos32(static_cast<int>(m_GroupCopy.UpdatePeriod.GetTotalSeconds() / kSecondsPerMinute));
    SetQXControlBool(&m_LogEnabled, DISPID_QXCHECK_Check, m_bLogEnabled);
    m_FileType.SetCurSel(m_GroupCopy.Log.FileType);
    ShowLogFolder();
}

void CPortfolioGroupEditor::ShowLogFolder()
{
    if (CWnd* edit = GetDlgItem(IDC_GROUP_LOG_FOLDER)) {
        if (m_strLogFolder.IsEmpty())
            edit->SetWindowText("");
        else
            SetCompactedWindowText(edit, m_strLogFolder, FALSE, -1);
    }
}

void CPortfolioGroupEditor::ReadForm(CPortfolioGroup& group)
{
    GetDlgItemText(IDC_GROUP_NAME, m_strName);
    GetDlgItemText(IDC_GROUP_TIME, m_strTime);
    m_bLogEnabled = GetQXControlBool(&m_LogEnabled, DISPID_QXCHECK_Check);
    group.Name = m_strName;
    group.LogEnabled = m_bLogEnabled;
    group.Log.Folder = m_strLogFolder;
    const int type = m_FileType.GetCurSel();
    if (type >= 0) group.Log.FileType = type;
    group.UpdatePeriod = CTimeSpan(ParseGroupTrainingTime(m_strTime));
}

BOOL CPortfolioGroupEditor::ApplyForm()
{
    ReadForm(m_GroupCopy);
    if (m_strName.IsEmpty()) {
        AskResource(IDS_GROUP_NO_NAME, MB_OK | MB_ICONEXCLAMATION);
        GotoDlgCtrl(GetDlgItem(IDC_GROUP_NAME));
        return FALSE;
    }
    if (!m_bEditMode && m_pPortfolio && m_pPortfolio->HasGroupNamed(&m_GroupCopy)) {
        AskResource(IDS_GROUP_DUPLICATE_NAME, MB_OK | MB_ICONEXCLAMATION);
        GotoDlgCtrl(GetDlgItem(IDC_GROUP_NAME));
        return FALSE;
    }
    if (m_bLogEnabled && m_strLogFolder.IsEmpty() &&
        AskResource(IDS_GROUP_NO_LOG_FOLDER, MB_YESNO | MB_ICONQUESTION | QXMB_DONTASKAGAIN) == IDYES) {
        OnBrowse();
        m_GroupCopy.Log.Folder = m_strLogFolder;
    }
    return TRUE;
}

void CPortfolioGroupEditor::WriteGroup()
{
    if (!m_bEditMode || !m_pGroup) return;
    m_pGroup->CopySettings(m_GroupCopy);
    if (GroupChanged) GroupChanged(m_pGroup);
}

void CPortfolioGroupEditor::OnOK()
{
    if (!ApplyForm()) return;
    WriteGroup();
    EndDialog(IDOK);
}

void CPortfolioGroupEditor::OnClickOK()
{
    OnOK();
}

void CPortfolioGroupEditor::OnClickCancel()
{
    EndDialog(IDCANCEL);
}

BOOL CPortfolioGroupEditor::OfferToSave()
{
    CPortfolioGroup shown;
    shown.CopySettings(m_GroupCopy);
    ReadForm(shown);
    if (!m_pGroup || shown == *m_pGroup) return TRUE;
    if (AfxMessageBox(kSaveChangesText, MB_YESNO | MB_ICONQUESTION) != IDYES) return TRUE;
    if (!ApplyForm()) return FALSE;
    WriteGroup();
    return TRUE;
}

void CPortfolioGroupEditor::Step(int direction)
{
    if (!m_bEditMode || !m_pPortfolio) return;
    // A change the user wanted kept but that the form refuses stays on screen to be mended.
    if (!OfferToSave()) return;
    const int next = m_nPosition + direction;
    if (m_nPosition >= 0 && next >= 0 && next < m_pPortfolio->GroupCount) {
        if (CPortfolioGroup* group = m_pPortfolio->GetGroup(next)) {
            m_pGroup = group;
            m_GroupCopy.CopySettings(*group);
            m_nPosition = next;
            m_nGroupCount = m_pPortfolio->GroupCount;
            FillForm();
        }
    }
    UpdateStepButtons();
}

void CPortfolioGroupEditor::OnNext()
{
    Step(1);
}

void CPortfolioGroupEditor::OnBack()
{
    Step(-1);
}

void CPortfolioGroupEditor::UpdateStepButtons()
{
    m_Back.EnableWindow(m_nPosition >= 1);
    m_Next.EnableWindow(m_nPosition >= 0 && m_nPosition < m_nGroupCount - 1);
}

void CPortfolioGroupEditor::OnTimeSpin(NMHDR* header, LRESULT* result)
{
    *result = 0;
    const auto* step = reinterpret_cast<const NMUPDOWN*>(header);
    GetDlgItemText(IDC_GROUP_TIME, m_strTime);
    const LONGLONG seconds = ParseGroupTrainingTime(m_strTime) + LONGLONG{step->iDelta} * kSecondsPerMinute;
    // Below a minute the change is undone.
    if (seconds >= kSecondsPerMinute) m_strTime = FormatTimeSpanHM(seconds);
    SetDlgItemText(IDC_GROUP_TIME, m_strTime);
}

void CPortfolioGroupEditor::OnFileTypeChanged()
{
    const int type = m_FileType.GetCurSel();
    if (type >= 0) m_GroupCopy.Log.FileType = type;
}

void CPortfolioGroupEditor::OnBrowse()
{
    const CString start = m_strLogFolder.IsEmpty() ? GetMyDocumentsFolder() : m_strLogFolder;
    CString chosen;
    if (ChooseFolder) {
        chosen = ChooseFolder(start);
    } else {
        int status = 0;
        chosen = BrowseForFolder(&status, this, kBrowseTitle, start, 0);
        if (status != BROWSE_FOLDER_CHOSEN) chosen.Empty();
    }
    if (chosen.IsEmpty()) return;
    m_strLogFolder = chosen;
    ShowLogFolder();
}

void CPortfolioGroupEditor::OnDetails()
{
    CLoggingParametersDlg dialog(m_GroupCopy.Log, this);
    if (dialog.DoModal() != IDOK) return;
    m_GroupCopy.Log = dialog.m_Log;
    m_FileType.SetCurSel(m_GroupCopy.Log.FileType);
}
