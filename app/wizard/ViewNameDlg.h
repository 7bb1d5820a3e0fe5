// CViewNameDlg: asks for the name of a new custom view of the portfolio list. The text comes back
// as typed; the column selector judges it.
#pragma once

#include "platform/gui/DispatchMap.h"
#include "uilib/QXControlWrappers.h"
#include "uilib/QXDialog.h"

class CViewNameDlg : public CQXDialog {
public:
    explicit CViewNameDlg(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

    // The name typed, read after IDOK.
    CString m_strName;

    CQXStaticCtrl m_Label;
    CQXButtonCtrl m_OK;
    CQXButtonCtrl m_Cancel;

protected:
    void OnClickOK();
    void OnClickCancel();
    DECLARE_EVENTSINK_MAP()
};
