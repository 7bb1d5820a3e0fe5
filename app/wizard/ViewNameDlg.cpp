/*
 * Asks for one line of text and leaves it in m_strName, which is filled from the edit box when OK
 * is clicked.
 */
#include "app/wizard/ViewNameDlg.h"

#include "app/wizard/WizardResource.h"

BEGIN_EVENTSINK_MAP(CViewNameDlg, CQXDialog)
ON_EVENT(CViewNameDlg, IDC_VIEW_NAME_OK, DISPID_CLICK, OnClickOK, VTS_NONE)
ON_EVENT(CViewNameDlg, IDC_VIEW_NAME_CANCEL, DISPID_CLICK, OnClickCancel, VTS_NONE)
END_EVENTSINK_MAP()

CViewNameDlg::CViewNameDlg(CWnd* parent) : CQXDialog("CViewNameDlg", IDD_VIEW_NAME, parent, nullptr, 0) {}

void CViewNameDlg::DoDataExchange(CDataExchange* pDX)
{
    CQXDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_VIEW_NAME_LABEL, m_Label);
    DDX_Control(pDX, IDC_VIEW_NAME_OK, m_OK);
    DDX_Control(pDX, IDC_VIEW_NAME_CANCEL, m_Cancel);
    // Works in both directions: pDX decides whether the name goes to the edit box or comes from
    // it.
    DDX_Text(pDX, IDC_VIEW_NAME_EDIT, m_strName);
}

BOOL CViewNameDlg::OnInitDialog()
{
    CQXDialog::OnInitDialog();
    m_StaticsOnPanel.push_back(&m_Label);
    m_Buttons1.push_back(&m_OK);
    m_Buttons1.push_back(&m_Cancel);
    ApplyColorScheme();
    ApplyQXControlFaces(this);
    return TRUE;
}

void CViewNameDlg::OnClickOK()
{
    // The transfer must come before EndDialog, while the edit box still exists; if it fails, the
    // dialog stays open.
    if (!UpdateData(TRUE)) return;
    EndDialog(IDOK);
}

void CViewNameDlg::OnClickCancel()
{
    EndDialog(IDCANCEL);
}
