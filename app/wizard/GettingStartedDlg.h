// CGettingStartedDlg: a new user's first steps before the first prediction file. Cancelling in
// the first seconds asks whether the tutorial is really to be dropped.
#pragma once

#include "platform/gui/DispatchMap.h"
#include "uilib/QXControlWrappers.h"
#include "uilib/QXDialog.h"

class CGettingStartedDlg : public CQXDialog {
public:
    static constexpr UINT_PTR kReadTimer = 39;
    static constexpr UINT kReadTimeMs = 7500;

    explicit CGettingStartedDlg(CWnd* parent = nullptr);

    void OnClickOK() { EndDialog(IDOK); }
    void OnClickCancel();

    CQXStaticCtrl m_Top, m_Bottom;
    CQXButtonCtrl m_OK, m_Cancel;
    BOOL m_bTimeElapsed = FALSE;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    afx_msg void OnTimer(UINT_PTR id);
    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()
};
