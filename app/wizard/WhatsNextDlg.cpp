/*
 * Shows a fixed advice text with the support contact put into it and stays up until OK is clicked.
 * AdviceText builds the text without needing a window, and OnInitDialog puts it into the static
 * control.
 */
#include "app/wizard/WhatsNextDlg.h"

#include "app/wizard/ProgramDialogKit.h"
#include "app/wizard/WizardResource.h"
#include "foundation/net/SupportAddress.h"

namespace {

// This is a format string with a single %s, for the contact. A percent sign added to the wording
// must be written twice, and a further placeholder needs a further argument in AdviceText.
constexpr const char* kAdvice =
    "ZEVA has many resources available to help you learn how to optimize each stock. Optimizing each stock "
    "will "
    "maximize your benefits and improve results considerably (time well spent).\n\nAn online FAQ and online "
    "Forum is available to answer all sorts of questions as well (click the Help Menu for links). In "
    "addition "
    "the help file explains in detail each part of the program.\n\nIf you still have a question that are not "
    "answered from the above resources, please feel free to contact us at %s for immediate assistance.\n\nIf "
    "you feel there is a way to improve ZEVA, Quarvex Technologies is always open to ideas and suggestions "
    "and\nwould be very grateful for any submissions\nincorporating them in future releases.";

} // namespace

BEGIN_EVENTSINK_MAP(CWhatsNextDlg, CQXDialog)
ON_EVENT(CWhatsNextDlg, IDC_WHATS_NEXT_OK, DISPID_CLICK, OnClickOK, VTS_NONE)
END_EVENTSINK_MAP()

CWhatsNextDlg::CWhatsNextDlg(CWnd* parent) : CQXDialog("CWhatsNextDlg", IDD_WHATS_NEXT, parent, nullptr, 0) {}

void CWhatsNextDlg::DoDataExchange(CDataExchange* pDX)
{
    CQXDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_WHATS_NEXT_TEXT, m_Text);
    DDX_Control(pDX, IDC_WHATS_NEXT_OK, m_OK);
}

CString CWhatsNextDlg::AdviceText()
{
    CString text;
    // Format takes variable arguments, so the contact goes in as a plain character pointer. The
    // temporary string behind it lives until the end of this statement, long enough for the call.
    text.Format(kAdvice, GetSupportContact().GetString());
    return text;
}

BOOL CWhatsNextDlg::OnInitDialog()
{
    CQXDialog::OnInitDialog();
    m_Buttons1.push_back(&m_OK);
    m_StaticsOnFace.push_back(&m_Text);
    ApplyColorScheme();
    ApplyQXControlFaces(this);
    WrapStaticText(m_Text);
    SetQXControlCaption(&m_Text, AdviceText());
    return TRUE;
}

// Sees key messages before the dialog's own keyboard handling, which would turn Escape into a
// cancel. Returning TRUE marks the key as dealt with; other messages go on to the base class.
BOOL CWhatsNextDlg::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE) return TRUE; // only OK closes it
    return CQXDialog::PreTranslateMessage(pMsg);
}
