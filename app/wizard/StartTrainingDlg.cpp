/*
 * Runs both training offers from one base class: the derived constructors choose only the name and
 * the dialog template, and CTrainingOfferDlg binds, colours and wraps the controls. Both templates
 * must therefore use the same control ids.
 */
#include "app/wizard/StartTrainingDlg.h"

#include "app/wizard/ProgramDialogKit.h"
#include "app/wizard/StartSignalTrainingDlg.h"
#include "app/wizard/WizardResource.h"

namespace {

// In the order of m_Texts: entry i is bound to m_Texts[i], so the table, the array and the loop's
// bound of 3 change together.
constexpr int kTextIds[] = {IDC_TRAINING_FIRST_TEXT, IDC_TRAINING_SECOND_TEXT, IDC_TRAINING_LAST_TEXT};

} // namespace

BEGIN_EVENTSINK_MAP(CTrainingOfferDlg, CQXDialog)
ON_EVENT(CTrainingOfferDlg, IDC_TRAINING_OK, DISPID_CLICK, OnClickOK, VTS_NONE)
ON_EVENT(CTrainingOfferDlg, IDC_TRAINING_CANCEL, DISPID_CLICK, OnClickCancel, VTS_NONE)
END_EVENTSINK_MAP()

CTrainingOfferDlg::CTrainingOfferDlg(const CString& name, UINT templateId, CWnd* parent)
    : CQXDialog(name, templateId, parent, nullptr, 0)
{}

void CTrainingOfferDlg::DoDataExchange(CDataExchange* pDX)
{
    CQXDialog::DoDataExchange(pDX);
    for (int i = 0; i < 3; ++i)
        DDX_Control(pDX, kTextIds[i], m_Texts[i]);
    DDX_Control(pDX, IDC_TRAINING_OK, m_OK);
    DDX_Control(pDX, IDC_TRAINING_CANCEL, m_Cancel);
}

BOOL CTrainingOfferDlg::OnInitDialog()
{
    CQXDialog::OnInitDialog();
    m_Buttons1.push_back(&m_OK);
    m_Buttons1.push_back(&m_Cancel);
    for (CQXStaticCtrl& text : m_Texts)
        m_StaticsOnFace.push_back(&text);
    ApplyColorScheme();
    ApplyQXControlFaces(this);
    // WrapStaticText skips a control that has no window yet, so this has to follow the base
    // class's initialisation.
    for (CQXStaticCtrl& text : m_Texts)
        WrapStaticText(text);
    return TRUE;
}

CStartTrainingDlg::CStartTrainingDlg(CWnd* parent)
    : CTrainingOfferDlg("CStartTrainingDlg", IDD_START_TRAINING, parent)
{}

CStartSignalTrainingDlg::CStartSignalTrainingDlg(CWnd* parent)
    : CTrainingOfferDlg("CStartSignalTrainingDlg", IDD_START_SIGNAL_TRAINING, parent)
{}
