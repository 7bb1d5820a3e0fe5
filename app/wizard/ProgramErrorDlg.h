// CProgramErrorDlg: the apology for an error nothing else handled, with the user's description,
// the report on request, sending it to support through the user's mail program, and whether the
// program starts again. The first such dialog keeps itself on top for a minute, since the
// program's own windows may be broken. CAdditionalInfoDlg shows the whole report.
#pragma once

#include "platform/gui/Controls.h"
#include "platform/gui/DispatchMap.h"
#include "uilib/QXControlWrappers.h"
#include "uilib/QXDialog.h"

struct TEmailSettings;

class CAdditionalInfoDlg : public CQXDialog {
public:
    CAdditionalInfoDlg(const CString& text, CWnd* parent = nullptr);

    void OnCopy();
    void OnClickOK() { EndDialog(IDOK); }

    CEdit m_Text;
    CQXButtonCtrl m_Copy, m_OK;
    CString m_strText;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    DECLARE_EVENTSINK_MAP()
};

class CProgramErrorDlg : public CQXDialog {
public:
    static constexpr UINT_PTR kTopmostTimer = 1;
    static constexpr UINT kTopmostPeriodMs = 1000;
    // Ticks of the timer the dialog keeps itself on top.
    static constexpr int kTopmostTicks = 60;
    // The band behind the apology.
    static constexpr COLORREF kBannerColor = RGB(255, 255, 255);

    CProgramErrorDlg(const CString& supportAddress, const CString& report, const TEmailSettings* email,
                     CWnd* parent = nullptr);

    void OnSendReport();
    // "Don't Send" and Enter: the restart choice is kept and the dialog ends with IDOK.
    void OnOK() override;
    // The mail's text: the report, then the user's description under its heading when there is one.
    CString MailBody() const;

    CQXStaticCtrl m_Banner, m_Title, m_Text, m_SeeReport, m_ClickHere, m_SenderLabel;
    CStatic m_Picture;
    CEdit m_Description, m_Sender;
    CQXCheckCtrl m_Restart;
    CQXButtonCtrl m_Send, m_DontSend;

    BOOL m_bRestart = FALSE;
    CString m_strReport;
    CString m_strSupportAddress;
    const TEmailSettings* m_pEmail;
    int m_nTimerTicks = 0;
    int m_nInstance = -1;
    // The program ends after this dialog, so its instance slot is given back when it closes; a
    // report of the last run's crash leaves the running program's slot alone.
    BOOL m_bProgramEnds = TRUE;
    // The report is of the last run, shown by a program that runs on: it says so, and offers no
    // restart.
    BOOL m_bLastRun = FALSE;

    // Error dialogs shown in this process, and whether one keeps itself on top.
    static int s_nShown;
    static BOOL s_bTopmost;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    afx_msg LRESULT OnWebLinkClicked(WPARAM, LPARAM);
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()

private:
    void KeepOnTop();
    void ReleaseTopmostFlag();
};
