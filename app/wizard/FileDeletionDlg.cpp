/*
 * Asks what should be deleted along with a list entry and hands the choices back as BOOL members;
 * nothing is deleted here. The mode given to the constructor decides the layout in OnInitDialog,
 * where the prediction mode drops the portfolio section and shrinks the dialog, and it decides
 * again in OnClickOK which members receive the checks. While open, the file check controls the
 * entry check through its click event.
 */
#include "app/wizard/FileDeletionDlg.h"

#include "app/wizard/WizardResource.h"
#include "uilib/WindowLayout.h"

BEGIN_EVENTSINK_MAP(CFileDeletionDlg, CQXDialog)
ON_EVENT(CFileDeletionDlg, IDC_DELETION_FILE, DISPID_CLICK, OnClickDeleteFile, VTS_NONE)
ON_EVENT(CFileDeletionDlg, IDC_DELETION_OK, DISPID_CLICK, OnClickOK, VTS_NONE)
ON_EVENT(CFileDeletionDlg, IDC_DELETION_CANCEL, DISPID_CLICK, OnClickCancel, VTS_NONE)
END_EVENTSINK_MAP()

CFileDeletionDlg::CFileDeletionDlg(const CString& path, int mode, CWnd* parent)
    : CQXDialog("CFileDeletionDlg", IDD_FILE_DELETION, parent, nullptr, 0), m_strPath(path), m_nMode(mode)
{}

void CFileDeletionDlg::DoDataExchange(CDataExchange* pDX)
{
    CQXDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_DELETION_GROUP, m_Group);
    DDX_Control(pDX, IDC_DELETION_ENTRY, m_DeleteEntry);
    DDX_Control(pDX, IDC_DELETION_FILE, m_DeleteFile);
    DDX_Control(pDX, IDC_DELETION_DATA_FILES, m_DeleteDataFiles);
    DDX_Control(pDX, IDC_DELETION_SECTION, m_SectionTitle);
    DDX_Control(pDX, IDC_DELETION_PREDICTION_FILES, m_DeletePredictionFiles);
    DDX_Control(pDX, IDC_DELETION_PREDICTION_DATA, m_DeletePredictionData);
    DDX_Control(pDX, IDC_DELETION_OK, m_OK);
    DDX_Control(pDX, IDC_DELETION_CANCEL, m_Cancel);
}

BOOL CFileDeletionDlg::OnInitDialog()
{
    CQXDialog::OnInitDialog();
    m_Groups.push_back(&m_Group);
    for (CQXCheckCtrl* check : {&m_DeleteEntry, &m_DeleteFile, &m_DeleteDataFiles, &m_DeletePredictionFiles,
                                &m_DeletePredictionData})
        m_ChecksOnPanel.push_back(check);
    m_StaticsOnPanel.push_back(&m_SectionTitle);
    m_Buttons1.push_back(&m_OK);
    m_Buttons1.push_back(&m_Cancel);
    ApplyColorScheme();
    ApplyQXControlFaces(this);
    // The entry's check starts set, in step with the initial value of m_bDeleteEntry.
    SetQXControlBool(&m_DeleteEntry, DISPID_QXCHECK_Check, TRUE);
    if (m_nMode == kPredictionFileMode) {
        HidePortfolioSection();
        // The one check serves both modes; here its caption is singular because a prediction file
        // names a single data file.
        SetQXControlCaption(&m_DeleteDataFiles, "Delete Associated Data File");
    }
    return TRUE;
}

void CFileDeletionDlg::HidePortfolioSection()
{
    // The items are looked up by ID because the two lines have no control member; an ID without a
    // window is skipped.
    for (int id : {IDC_DELETION_SECTION, IDC_DELETION_LINE_LEFT, IDC_DELETION_LINE_RIGHT,
                   IDC_DELETION_PREDICTION_FILES, IDC_DELETION_PREDICTION_DATA})
        if (CWnd* item = GetDlgItem(id)) item->ShowWindow(SW_HIDE);
    if (!m_Group.GetSafeHwnd() || !m_SectionTitle.GetSafeHwnd()) return;
    // The group's bottom comes up to the section title's, and everything below follows.
    CRect client, title;
    // GetClientRect answers in the group's own coordinates and GetWindowRect in screen
    // coordinates, so the first is converted before the two bottoms are compared. With the group
    // ending at 400 and the title at 300, d is 100: the group and the dialog lose 100 in height
    // and both buttons move up by 100.
    m_Group.GetClientRect(&client);
    m_Group.ClientToScreen(&client);
    m_SectionTitle.GetWindowRect(&title);
    const int d = client.bottom - title.bottom;
    // A zero or negative distance leaves the layout alone; going on would turn the shrinking into
    // growing.
    if (d <= 0) return;
    GrowChildWindow(this, &m_Group, 0, -d, FALSE, TRUE);
    OffsetChildWindow(this, &m_OK, 0, -d, FALSE, TRUE);
    OffsetChildWindow(this, &m_Cancel, 0, -d, FALSE, TRUE);
    GrowChildWindow(nullptr, this, 0, -d, FALSE, TRUE);
}

void CFileDeletionDlg::OnClickDeleteFile()
{
    // A deleted file is never left in its list.
    if (GetQXControlBool(&m_DeleteFile, DISPID_QXCHECK_Check)) {
        SetQXControlBool(&m_DeleteEntry, DISPID_QXCHECK_Check, TRUE);
        SetQXControlBool(&m_DeleteEntry, DISPID_QXCHECK_Locked, TRUE);
    } else {
        // Clearing the file check only unlocks the entry's check, which stays set until the user
        // clears it.
        SetQXControlBool(&m_DeleteEntry, DISPID_QXCHECK_Locked, FALSE);
    }
}

void CFileDeletionDlg::OnClickOK()
{
    m_bDeleteEntry = GetQXControlBool(&m_DeleteEntry, DISPID_QXCHECK_Check);
    m_bDeleteFile = GetQXControlBool(&m_DeleteFile, DISPID_QXCHECK_Check);
    const BOOL dataFiles = GetQXControlBool(&m_DeleteDataFiles, DISPID_QXCHECK_Check);
    // Only the members of the current mode are written. In prediction mode the three portfolio
    // answers keep their FALSE, and in portfolio mode m_bDeleteDataFile does.
    if (m_nMode == kPredictionFileMode) {
        m_bDeleteDataFile = dataFiles;
    } else {
        m_bDeleteDataFiles = dataFiles;
        m_bDeletePredictionFiles = GetQXControlBool(&m_DeletePredictionFiles, DISPID_QXCHECK_Check);
        m_bDeletePredictionDataFiles = GetQXControlBool(&m_DeletePredictionData, DISPID_QXCHECK_Check);
    }
    // The checks are copied to members before this, since the controls' windows are gone once the
    // modal call has returned.
    EndDialog(IDOK);
}

void CFileDeletionDlg::OnClickCancel()
{
    EndDialog(IDCANCEL);
}
