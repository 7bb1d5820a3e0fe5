/*
 * Fetches a system report once, as the dialog opens, shows it and keeps it in m_strText for
 * OnCopy, so the clipboard gets the report that is on display and not a newer one.
 */
#include "app/wizard/SystemInfoDlg.h"

#include "app/wizard/WizardResource.h"
#include "foundation/system/SystemInfo.h"
#include "uilib/InterfaceHelpers.h"
#include "uilib/QXMessageBox.h"

BEGIN_EVENTSINK_MAP(CSystemInfoDlg, CQXDialog)
ON_EVENT(CSystemInfoDlg, IDC_SYSTEM_INFO_COPY, DISPID_CLICK, OnCopy, VTS_NONE)
ON_EVENT(CSystemInfoDlg, IDC_SYSTEM_INFO_EXIT, DISPID_CLICK, OnExit, VTS_NONE)
END_EVENTSINK_MAP()

CSystemInfoDlg::CSystemInfoDlg(CWnd* parent)
    : CQXDialog("CSystemInfoDlg", IDD_SYSTEM_INFO, parent, nullptr, 0)
{}

void CSystemInfoDlg::DoDataExchange(CDataExchange* pDX)
{
    CQXDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SYSTEM_INFO_TEXT, m_Text);
    DDX_Control(pDX, IDC_SYSTEM_INFO_COPY, m_Copy);
    DDX_Control(pDX, IDC_SYSTEM_INFO_EXIT, m_Exit);
}

BOOL CSystemInfoDlg::OnInitDialog()
{
    CQXDialog::OnInitDialog();
    m_Buttons1.push_back(&m_Copy);
    m_Buttons1.push_back(&m_Exit);
    ApplyColorScheme();
    ApplyQXControlFaces(this);
    m_strText = GetSystemInfoReport();
    SetQXControlCaption(&m_Text, m_strText);
    // There is a text to copy now.
    m_Copy.EnableWindow(TRUE);
    // Enabled twice on purpose of state: the window above, and here the control's own enabled
    // property.
    SetQXControlBool(&m_Copy, DISPID_ENABLED, TRUE);
    return TRUE;
}

// Replaces the two characters backslash and t by one tab character, so a four-character a\tb comes
// back as three. The argument is left unchanged, and m_strText keeps its marks.
CString CSystemInfoDlg::WithTabs(const CString& text)
{
    CString tabbed = text;
    tabbed.Replace("\\t", "\t");
    return tabbed;
}

void CSystemInfoDlg::OnCopy()
{
    if (!CopyTextToClipboard(m_hWnd, WithTabs(m_strText)))
        CQXMessageBox::ShowMessage("The system information could not be copied to the clipboard.", CString(),
                                   CString(), MB_OK | MB_ICONWARNING);
}
