// The recent-portfolio submenu of the main frame's File menu.
#include <cstring>

#include "app/core/PortfolioDocument.h"
#include "platform/gui/Frame.h"
#include "platform/gui/Menus.h"
#include "platform/module/App.h"
#include "uilib/MenuExt.h"
#include "uilib/QXFrameWnd.h"

namespace {

// The recent-portfolio submenu's place in the File menu.
constexpr int kRecentPortfolioPosition = 6;

} // namespace

void CPortfolioDocument::UpdateRecentPortfolioMenu(CCmdUI* pCmdUI)
{
    if (!pCmdUI) return;
    {
        std::lock_guard lock(m_recentLock);
        if (!m_bMenuTextTaken && pCmdUI->m_hMenu) {
            char text[256] = {};
            if (::GetMenuString(pCmdUI->m_hMenu, pCmdUI->m_nIndex, text, sizeof text, MF_BYPOSITION) > 0 &&
                std::strlen(text) > 0)
                m_recentList.m_strOriginal = text;
            m_bMenuTextTaken = true;
        }
        m_recentList.ReadList();
        // An empty list keeps its one disabled item: without an item of the command the menu would
        // never ask for the list again.
        m_recentList.UpdateMenu(pCmdUI);
    }
    CWinApp* app = AfxGetApp();
    auto* frame = app ? dynamic_cast<CQXFrameWnd*>(app->m_pMainWnd) : nullptr;
    if (!frame || !frame->m_pMenuBar) return;
    CMenuExt* file = frame->m_pMenuBar->FindSubMenu("File", TRUE, FALSE);
    CMenuExt* recent = file ? file->GetSubMenu(kRecentPortfolioPosition) : nullptr;
    if (recent) recent->MakeOwnerDraw(FALSE);
}
