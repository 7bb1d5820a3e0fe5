// CSupportDlg: a bug report (mode 0) or a suggestion (mode 1) written to the makers' support. With
// complete e-mail settings it goes straight over SMTP; otherwise, or when that fails, the user's
// mail program gets it. The sending runs on a worker while the dialog waits with its controls off.
#pragma once

#include <atomic>
#include <memory>

#include "foundation/net/SMTPConnection.h"
#include "foundation/net/TEmailSettings.h"
#include "platform/core/Messages.h"
#include "platform/gui/Controls.h"
#include "platform/gui/DispatchMap.h"
#include "uilib/QXControlWrappers.h"
#include "uilib/QXDialog.h"

class CZEVAProgMngr;

// One sending: the worker owns it, with copies of everything it reads; the dialog is reached only
// through its window handle, which is stale once the dialog is gone.
struct TSupportMailJob {
    HWND hDialog = nullptr;
    int mode = 0;
    CString sender;
    CString message;
    CString caption;
    TEmailSettings settings;
    std::unique_ptr<CSMTPConnection> connection;
};

// What the worker hands back to the dialog with UM_DEFERREDUPDATE (wParam 1 when sent).
class CSupportMailResult : public QxMessagePayload {
public:
    BOOL sent = FALSE;
    CString text;
};

class CSupportDlg : public CQXDialog {
public:
    static constexpr int kReportBug = 0;
    static constexpr int kSuggestion = 1;

    CSupportDlg(int mode, CZEVAProgMngr* programManager, CWnd* parent = nullptr);
    ~CSupportDlg() override;

    // Ignored while a sending is pending.
    void OnSend();
    void OnClickCancel() { EndDialog(IDCANCEL); }
    // The worker: sends the job and posts its result; TRUE when it was given a job.
    static UINT SendThread(LPVOID job);
    // Runs one job to its result without posting it.
    static CSupportMailResult SendJob(TSupportMailJob& job);
    // Workers still running in this process.
    static int RunningSends() { return s_nRunning.load(); }

    CQXStaticCtrl m_Instructions, m_SenderLabel;
    CEdit m_Sender, m_Message;
    CQXButtonCtrl m_Send, m_Cancel;

    int m_nMode;
    TEmailSettings m_Email;
    BOOL m_bHasEmail = FALSE;
    std::unique_ptr<CSMTPConnection> m_pConnection;
    BOOL m_bPending = FALSE;
    // The certificate file the connection trusts; empty for the system's.
    CString m_strCAFile;
    // The last result shown to the user.
    CString m_strResultText;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    afx_msg LRESULT OnSendFinished(WPARAM sent, LPARAM payload);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()

private:
    void EnableControls(BOOL enable);

    static std::atomic<int> s_nRunning;
};
