// The offers to start a first training: how the toolbar's buttons start and stop it, and OK to
// start now. CStartTrainingDlg offers the prediction system's, CStartSignalTrainingDlg (its own
// header) the trade system's.
#pragma once

#include "platform/gui/DispatchMap.h"
#include "uilib/QXControlWrappers.h"
#include "uilib/QXDialog.h"

// What both offers share: three texts, two pictures, OK and Cancel.
class CTrainingOfferDlg : public CQXDialog {
public:
    CTrainingOfferDlg(const CString& name, UINT templateId, CWnd* parent);

    void OnClickOK() { EndDialog(IDOK); }
    void OnClickCancel() { EndDialog(IDCANCEL); }

    CQXStaticCtrl m_Texts[3];
    CQXButtonCtrl m_OK, m_Cancel;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    DECLARE_EVENTSINK_MAP()
};

class CStartTrainingDlg : public CTrainingOfferDlg {
public:
    explicit CStartTrainingDlg(CWnd* parent = nullptr);
};
