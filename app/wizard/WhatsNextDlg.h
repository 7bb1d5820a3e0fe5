// CWhatsNextDlg: where a new user learns more, with the support address; only OK closes it.
#pragma once

#include "platform/gui/DispatchMap.h"
#include "uilib/QXControlWrappers.h"
#include "uilib/QXDialog.h"

class CWhatsNextDlg : public CQXDialog {
public:
    explicit CWhatsNextDlg(CWnd* parent = nullptr);

    BOOL PreTranslateMessage(MSG* pMsg) override;
    void OnClickOK() { EndDialog(IDOK); }
    // The advice with the support address in it.
    static CString AdviceText();

    CQXStaticCtrl m_Text;
    CQXButtonCtrl m_OK;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    DECLARE_EVENTSINK_MAP()
};
