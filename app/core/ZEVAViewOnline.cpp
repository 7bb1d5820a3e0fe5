// The main view's online and support commands: the offline mode and the data provider's login that
// follows it, the web addresses the view opens, and the support and suggestion mails.
#include "app/core/ZEVAView.h"

#include "app/core/CoreDialogs.h"
#include "app/core/MainFrame.h"
#include "foundation/net/OnlineChecks.h"
#include "foundation/net/SupportAddress.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/COMContainer.h"
#include "foundation/system/ProcessLaunch.h"
#include "interfaces/ITickerbook.h"
#include "interfaces/IZEVATools.h"
#include "platform/core/Bstr.h"
#include "platform/core/WinMessages.h"

namespace {

constexpr WORD kToolsGroup = 7;
constexpr WORD kWebBrowserItem = 17;

CString LoginFailureCause(int result)
{
    switch (result) {
    case 4: return "Cause: Unknown User";
    case 5: return "Cause: Invalid Password";
    default: return "Please check your internet connection\nthen restart ZEVA to try again.";
    }
}

} // namespace

// ---- offline mode and the data provider ------------------------------------------------------------------

void CZEVAView::OnWorkOffline()
{
    TOnlineCheck query;
    query.m_bQueryOnly = 1;
    const BOOL wasOnline = CheckOnlineStatus(&query) && !query.m_bOffline;
    TOnlineCheck change;
    change.m_nSetMode = wasOnline ? 1 : 0;
    CheckOnlineStatus(&change);
    if (m_pMainFrame) m_pMainFrame->UpdateDataStatusPane();
    if (!wasOnline) {
        // No login is started for a window that is going away.
        if (!m_TrainingFlags.m_bClosing && DataProviderLogin()) PostMessage(UM_DATAPROVIDERLOGIN, 0, 0);
        ArmTimer(kUpdateCheckTimer, -1);
        return;
    }
    if (m_pCOMContainer && m_pCOMContainer->m_pTickerbook)
        m_pCOMContainer->m_pTickerbook->LogoutDataProvider(kIQFeedProvider);
}

void CZEVAView::OnUpdateWorkOffline(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(IsOnline() ? 0 : 1);
}

BOOL CZEVAView::DataProviderLogin()
{
    ITickerbook* book = m_pCOMContainer ? m_pCOMContainer->m_pTickerbook : nullptr;
    LONG available = 0;
    if (!book || FAILED(book->get_DataProviderAvailable(kIQFeedProvider, &available)) || !available)
        return FALSE;
    // The local client keeps the account: nothing of it passes here, nor is stored.
    CComBSTR user(""), password("");
    int result = -1;
    if (FAILED(book->LoginDataProvider(kIQFeedProvider, user, password, 1, &result))) result = -1;
    if (result != 0) {
        CString text;
        text.Format("%s    \n%s", "Failed to Login to Data Provider Services",
                    LoginFailureCause(result).GetString());
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    book->put_DataProvider(kIQFeedProvider);
    if (m_pProgMngr) m_pProgMngr->SetDataProvider(kIQFeedProvider, TRUE);
    return TRUE;
}

// ---- web addresses ---------------------------------------------------------------------------------------

BOOL CZEVAView::OpenWebAddress(const CString& address)
{
    CString target = address;
    target.Trim();
    // Only web pages: a favourite's "file:" or "javascript:" address or a program opens nothing.
    if (!IsWebAddress(target)) return FALSE;
    IZEVATools* tools = m_ViewHandler.GetToolsServer();
    LONG browser = 0;
    if (tools && SUCCEEDED(tools->get_IsBrowserAvailable(&browser)) && browser == 1) {
        m_ViewHandler.SetToolsURL(target);
        if (m_bInternalBrowserFirstUse == 1) {
            m_bInternalBrowserFirstUse = 0;
            m_ViewHandler.SelectView(kToolsGroup, kWebBrowserItem, TRUE);
        }
        return TRUE;
    }
    // The desktop's opener starts on a worker, so a slow start never holds the view.
    return ExecuteProcess(target, TRUE) != 0;
}

void CZEVAView::OnForum()
{
    OpenWebAddress(GetForumAddress());
}

// ---- support ---------------------------------------------------------------------------------------------

void CZEVAView::RunSupport(int mode)
{
    const TEmailSettings mail = m_pProgMngr ? m_pProgMngr->GetEmailSettings() : TEmailSettings();
    // Without the user's own mail settings the support dialog could not send: his mail program
    // composes the message instead.
    if (mail.EmailAddress.IsEmpty() || mail.EmailSMTPServer.IsEmpty()) {
        ComposeSupportMail(mode);
        return;
    }
    GetCoreDialogs().RunSupportDialog(mode, m_pProgMngr, this);
}

void CZEVAView::OnReportBug()
{
    RunSupport(0);
}

void CZEVAView::OnMakeSuggestion()
{
    RunSupport(1);
}
