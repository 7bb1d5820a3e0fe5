// The main view at the end of the program's start-up and after a setting changed: the clock
// keeper, a new user's getting-started run and first training, the information of the starts that
// follow, and the configuration pages' notices of changed settings.
#include "app/core/ZEVAView.h"

#include <algorithm>

#include "app/core/CoreDialogs.h"
#include "app/core/MainFrame.h"
#include "app/core/ZEVADoc.h"
#include "foundation/net/SupportAddress.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/COMContainer.h"
#include "interfaces/ITickerbook.h"
#include "platform/core/WinMessages.h"
#include "platform/gui/Dialogs.h"
#include "platform/module/Profile.h"

namespace {

constexpr LPCSTR kStartupSettings = "Settings";
constexpr UINT IDS_SUPPORT_CONTACT = 7012;
constexpr UINT IDS_GETTING_STARTED_AGAIN = 7056;
constexpr WORD kTradeSystemGroup = 5;
constexpr WORD kOptionsGroup = 8;
constexpr WORD kLastOptionsItem = 10;

} // namespace

void CZEVAView::UpdateTimeKeeping()
{
    if (!m_pProgMngr || m_pProgMngr->m_bKeepTime != 1) {
        // The keeper's destructor waits for a run in progress.
        m_pTimeKeeper.reset();
        return;
    }
    if (!m_pTimeKeeper) m_pTimeKeeper = std::make_unique<CTimeKeeper>();
    m_pTimeKeeper->m_bSetClock = TRUE;
    m_pTimeKeeper->m_bAdaptive = TRUE;
    m_pTimeKeeper->Attach(this, &m_pProgMngr->m_ProxySettings, TRUE);
}

void CZEVAView::CountStart()
{
    int count = static_cast<int>(GetProfileInt(kStartupSettings, "StartCount", 0));
    count = std::max(count, 0) + 1;
    WriteProfileInt(kStartupSettings, "StartCount", count);
    if (count < 2 || count > 4) return;
    if (GetProfileInt("DataProvider", "ShowInfo", 1) == 1) {
        GetCoreDialogs().RunDataProviderInfoDialog(m_pMainFrame);
        WriteProfileInt("DataProvider", "ShowInfo", 0);
        return;
    }
    // The offer stays for a later start until the page was really opened.
    if (count == 4 && GetProfileInt(kStartupSettings, "ShowForum", 1) == 1 &&
        OpenWebAddress(GetForumAddress()))
        WriteProfileInt(kStartupSettings, "ShowForum", 0);
}

BOOL CZEVAView::OnStartupTimer(UINT_PTR id)
{
    if (id == kFirstTrainingTimer) {
        RunFirstTraining();
        return TRUE;
    }
    if (id == kGettingStartedTimer) {
        RunGettingStarted();
        return TRUE;
    }
    if (id == kUpdateCheckTimer) {
        // A new user's check waits until the first training run has started.
        if (m_bNewUser) return TRUE;
        KillTimer(kUpdateCheckTimer);
        StartAutoUpdateCheck();
        return TRUE;
    }
    return FALSE;
}

void CZEVAView::RunFirstTraining()
{
    m_bNewUser = FALSE;
    KillTimer(kFirstTrainingTimer);
    if (m_pSystemsHandler) m_pSystemsHandler->TogglePredictionTraining();
    m_ViewHandler.SelectView(kTradeSystemGroup, 1, TRUE);
    // Owned by the main frame: the frame stays behind the dialog while it is open.
    ICoreDialogs& dialogs = GetCoreDialogs();
    if (dialogs.RunStartSignalTrainingDialog(m_pMainFrame) == IDOK) {
        if (m_pSystemsHandler) m_pSystemsHandler->StartTradeTraining();
        dialogs.RunWhatsNextDialog(m_pMainFrame);
    } else {
        m_bGettingStartedCompleted = 1;
        WriteProfileInt(kStartupSettings, "NewUser", 0);
    }
    m_ViewHandler.SelectView(kOptionsGroup, kLastOptionsItem, TRUE);
}

void CZEVAView::RunGettingStarted()
{
    KillTimer(kGettingStartedTimer);
    CZEVADoc* document = GetDocument();
    if (!m_bNewUser || (document && !document->GetOpenPath().IsEmpty())) return;
    m_bGettingStartedCompleted = 0;
    if (GetCoreDialogs().RunGettingStartedDialog(m_pMainFrame) != IDOK) {
        m_bGettingStartedCompleted = 1;
        WriteProfileInt(kStartupSettings, "NewUser", 0);
        return;
    }
    CreateNewFileAndSettle(nullptr);
    if (m_bGettingStartedCompleted) return;
    const HINSTANCE resources = AfxFindResourceHandle();
    const char* again = QxFindStringResource(resources, IDS_GETTING_STARTED_AGAIN);
    const char* contactFormat = QxFindStringResource(resources, IDS_SUPPORT_CONTACT);
    CString contact, text;
    contact.Format(contactFormat ? contactFormat : "%s", GetSupportContact().GetString());
    text.Format("%s\n\n%s", again ? again : "", contact.GetString());
    AfxMessageBox(text, MB_OK | MB_ICONINFORMATION);
}

LRESULT CZEVAView::OnSettingChanged(WPARAM wParam, LPARAM lParam)
{
    CZEVADoc* document = GetDocument();
    switch (wParam) {
    case 0:
        m_ViewHandler.UpdateHeaderText();
        if (document) document->SetModifiedFlag(TRUE);
        break;
    case 1:
        if (document) document->SetModifiedFlag(TRUE);
        break;
    case 2:
        if (document) document->SetModifiedFlag(TRUE);
        StartDataLocationChanged();
        break;
    case 7: UpdateTimeKeeping(); break;
    case 8:
        if (m_pCOMContainer && m_pCOMContainer->m_pTickerbook)
            m_pCOMContainer->m_pTickerbook->put_QuoteInterval(static_cast<int>(lParam));
        if (m_pProgMngr) m_pProgMngr->BroadcastMessage(UM_SETTINGCHANGED, 8, lParam, TRUE);
        break;
    case 11: SyncUploadButtons(); break;
    default: break;
    }
    return 0;
}
