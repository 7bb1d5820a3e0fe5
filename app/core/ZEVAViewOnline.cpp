// The main view's online and support commands: the offline mode and the data provider's login that
// follows it, the web addresses the view opens, and the support and suggestion mails.
#include "app/core/ZEVAView.h"

#include <cctype>

#include "app/core/CoreDialogs.h"
#include "app/core/MainFrame.h"
#include "foundation/net/OnlineChecks.h"
#include "foundation/net/SupportAddress.h"
#include "foundation/net/WebFetchlink.h"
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

constexpr const char* kNoAddressText = "No address is set for %s.\nIt is the setting \"%s\" in %s.";
constexpr const char* kNotOpenedText =
    "%s could not be opened:\n%s\nThe desktop's opener (xdg-open) did not start.\nOpen the address in your "
    "web browser.";
constexpr const char* kNoMailText = "Your mail program could not be started to write to\n%s\n%s";

void ShowNoAddressMessage(const CString& what, const CString& setting, const CString& key)
{
    CString text;
    text.Format(kNoAddressText, what.GetString(), setting.GetString(), key.GetString());
    AfxMessageBox(text, MB_OK | MB_ICONINFORMATION);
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
    // The layer's opener only starts the desktop's opener; it never waits for the page.
    return OpenWebPage(target);
}

void CZEVAView::OpenNamedPage(const CString& what, const CString& address, const CString& setting,
                              const CString& key)
{
    if (address.IsEmpty()) {
        ShowNoAddressMessage(what, setting, key);
        return;
    }
    if (OpenWebAddress(address)) return;
    CString text;
    text.Format(kNotOpenedText, what.GetString(), address.GetString());
    text.SetAt(0, static_cast<char>(std::toupper(static_cast<unsigned char>(text[0]))));
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

void CZEVAView::OnForum()
{
    OpenNamedPage("the ZEVA Forum", GetForumAddress(), QX_FORUM_ADDRESS_VALUE, QX_GLOBALS_KEY);
}

// ---- support ---------------------------------------------------------------------------------------------

void CZEVAView::RunSupport(int mode)
{
    const CString to = mode == 1 ? GetSuggestionsAddress() : GetSupportAddress();
    if (to.IsEmpty()) {
        ShowNoAddressMessage(mode == 1 ? "suggestions" : "bug reports",
                             mode == 1 ? QX_SUGGESTIONS_ADDRESS_VALUE : QX_SUPPORT_ADDRESS_VALUE,
                             QX_GLOBALS_KEY);
        return;
    }
    const TEmailSettings mail = m_pProgMngr ? m_pProgMngr->GetEmailSettings() : TEmailSettings();
    // Without the user's own mail settings the support dialog could not send: his mail program
    // composes the message instead.
    if (mail.EmailAddress.IsEmpty() || mail.EmailSMTPServer.IsEmpty()) {
        CString error;
        if (!ComposeSupportMail(mode, &error)) {
            CString text;
            text.Format(kNoMailText, to.GetString(), error.GetString());
            AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        }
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
