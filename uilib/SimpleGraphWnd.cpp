#include "uilib/SimpleGraphWnd.h"

#include <memory>

#include "platform/core/Messages.h"
#include "platform/core/WinMessages.h"
#include "platform/gui/Menus.h"
#include "uilib/MenuExt.h"

namespace {

BOOL g_bSimpleGraphRegistered = FALSE;
constexpr int kKeyboardMenuOffset = 5;

// The mouse position a posted UM_CONTROLMOUSEMOVE owns, so that a receiver reads it whether or
// not the window still exists.
class CMousePointPayload : public QxMessagePayload {
public:
    explicit CMousePointPayload(POINT point) : m_point(point) {}
    LPARAM Param() const override { return reinterpret_cast<LPARAM>(&m_point); }

private:
    POINT m_point;
};

} // namespace

BEGIN_MESSAGE_MAP(CSimpleGraphWnd, CGraphicsWnd)
ON_WM_CONTEXTMENU()
ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

CSimpleGraphWnd::CSimpleGraphWnd() : CGraphicsWnd(TRUE)
{
    RegisterWindowClass(nullptr, "CSimpleGraphWnd", &g_bSimpleGraphRegistered, nullptr);
}

CSimpleGraphWnd::~CSimpleGraphWnd() = default;

void CSimpleGraphWnd::OnContextMenu(CWnd* pWnd, CPoint point)
{
    if (!m_bOwnMenu) {
        CGraphicsWnd::OnContextMenu(pWnd, point);
        return;
    }
    if (point.x == -1 && point.y == -1) {
        point = CPoint(0, 0);
        ClientToScreen(&point);
        point.Offset(kKeyboardMenuOffset, kKeyboardMenuOffset);
    }
    CMenuExt menu(&m_MenuStyle, FALSE);
    if (!menu.LoadMenu(m_nContextMenuID)) return;
    CMenuExt* popup = menu.GetSubMenu(0);
    if (!popup) return;
    CWnd* parent = GetParent();
    if (parent)
        parent->SendMessage(UM_PREPAREPOPUPMENU, reinterpret_cast<WPARAM>(&menu),
                            static_cast<LPARAM>(GetDlgCtrlID()));
    CWnd* target = m_pCommandWnd ? m_pCommandWnd : parent;
    if (!target || !target->GetSafeHwnd()) return;
    // The owner-drawn items are measured and drawn here; the command goes to the command window.
    const UINT command = static_cast<UINT>(::TrackPopupMenu(
        popup->GetSafeHmenu(), TPM_RIGHTBUTTON | TPM_RETURNCMD, point.x, point.y, 0, m_hWnd, nullptr));
    if (command && target->GetSafeHwnd()) target->PostMessage(WM_COMMAND, MAKEWPARAM(command, 0), 0);
}

void CSimpleGraphWnd::OnMouseMove(UINT nFlags, CPoint point)
{
    if (!m_pMouseNotifyWnd || !m_pMouseNotifyWnd->GetSafeHwnd()) {
        CGraphicsWnd::OnMouseMove(nFlags, point);
        return;
    }
    m_ptMouse = point;
    QxPostMessageWithPayload(m_pMouseNotifyWnd->m_hWnd, UM_CONTROLMOUSEMOVE,
                             static_cast<WPARAM>(GetDlgCtrlID()),
                             std::make_unique<CMousePointPayload>(point));
}
