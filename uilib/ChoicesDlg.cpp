/*
 * Asks a modal question with three buttons and hands the answer back as DoModal's result. The
 * click handlers only close the dialog with their own Choice value; no download or search starts
 * here.
 */
#include "uilib/ChoicesDlg.h"

namespace {

// A message the dialog never lets through to its controls.
constexpr UINT kSwallowedMessage = 1000;

} // namespace

BEGIN_EVENTSINK_MAP(CChoicesDlg, CQXDialog)
ON_EVENT(CChoicesDlg, IDC_CHOICES_DOWNLOAD, DISPID_CLICK, OnClickDownload, VTS_NONE)
ON_EVENT(CChoicesDlg, IDC_CHOICES_LOCATE, DISPID_CLICK, OnClickLocate, VTS_NONE)
ON_EVENT(CChoicesDlg, IDC_CHOICES_CANCEL, DISPID_CLICK, OnClickCancel, VTS_NONE)
END_EVENTSINK_MAP()

CChoicesDlg::CChoicesDlg(CWnd* parent) : CQXDialog("CChoicesDlg", IDD_CHOICES, parent, nullptr, 0) {}

void CChoicesDlg::DoDataExchange(CDataExchange* pDX)
{
    CQXDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_CHOICES_TEXT, m_Text);
    DDX_Control(pDX, IDC_CHOICES_DOWNLOAD, m_Download);
    DDX_Control(pDX, IDC_CHOICES_LOCATE, m_Locate);
    DDX_Control(pDX, IDC_CHOICES_CANCEL, m_Cancel);
}

BOOL CChoicesDlg::OnInitDialog()
{
    CQXDialog::OnInitDialog();
    SetQXControlCaption(&m_Text, "Data File not Found.  Please Choose One.");
    SetQXControlCaption(&m_Download, "Download");
    SetQXControlCaption(&m_Locate, "Locate");
    SetQXControlCaption(&m_Cancel, "Cancel");
    m_StaticsOnPanel.push_back(&m_Text);
    m_Buttons1.push_back(&m_Download);
    m_Buttons1.push_back(&m_Locate);
    m_Buttons1.push_back(&m_Cancel);
    ApplyColorScheme();
    return TRUE;
}

void CChoicesDlg::OnCancel()
{
    // MFC's stock OnCancel ends with IDCANCEL, which is the value of kLocate here, so without this
    // override Escape would be read as a wish to locate the file.
    EndDialog(kCancel);
}

BOOL CChoicesDlg::PreTranslateMessage(MSG* pMsg)
{
    // TRUE marks the message as handled, so it is neither translated nor dispatched. A null
    // pointer skips the test and goes on to the base class.
    if (pMsg && pMsg->message == kSwallowedMessage) return TRUE;
    return CQXDialog::PreTranslateMessage(pMsg);
}

void CChoicesDlg::OnClickDownload()
{
    EndDialog(kDownload);
}

void CChoicesDlg::OnClickLocate()
{
    EndDialog(kLocate);
}

void CChoicesDlg::OnClickCancel()
{
    EndDialog(kCancel);
}
