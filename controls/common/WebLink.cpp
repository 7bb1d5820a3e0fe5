/*
 * Handles clicks on a control's web link: OpenURL launches an active address through the installed
 * opener or the system, and ReportClick tells the parent window. The opener is shared by all links
 * and guarded by a lock.
 */
#include "controls/common/WebLink.h"

#include <cstring>
#include <memory>
#include <mutex>

#include "foundation/system/ProcessLaunch.h"
#include "platform/core/Messages.h"
#include "platform/core/WinMessages.h"
#include "platform/gui/Windows.h"

namespace {

std::mutex g_openerLock;
QXUrlOpener g_opener;

// The click report owns its copies: the control may be gone before the parent reads them.
class CWebLinkClick : public QxMessagePayload {
public:
    CWebLinkClick(int id, const CString& address) : m_nId(id), m_strAddress(address) {}
    LPARAM Param() const override { return reinterpret_cast<LPARAM>(&m_strAddress); }
    // Points into this object, as Param does, so both message parameters are valid only while the
    // payload lives.
    WPARAM IdParam() const { return reinterpret_cast<WPARAM>(&m_nId); }

private:
    int m_nId;
    CString m_strAddress;
};

bool StartsWithNoCase(const CString& text, const char* prefix)
{
    return text.Left(static_cast<int>(strlen(prefix))).CompareNoCase(prefix) == 0;
}

} // namespace

QXUrlOpener SetWebLinkOpener(QXUrlOpener opener)
{
    std::lock_guard<std::mutex> lock(g_openerLock);
    // The swap hands back the previous opener, so a caller can restore it later.
    std::swap(g_opener, opener);
    return opener;
}

bool IsOpenableWebAddress(const CString& address)
{
    return IsWebAddress(address) || StartsWithNoCase(address, "mailto:");
}

bool CQXWebLink::OpenURL() const
{
    if (!IsActive() || !IsOpenableWebAddress(m_strWebAddress)) return false;
    QXUrlOpener opener;
    {
        std::lock_guard<std::mutex> lock(g_openerLock);
        // Copied under the lock but called after its release, so an opener may itself call
        // SetWebLinkOpener without a deadlock.
        opener = g_opener;
    }
    return opener ? opener(m_strWebAddress) != 0 : ExecuteProcess(m_strWebAddress, TRUE) != 0;
}

void CQXWebLink::ReportClick(HWND control, UINT keyFlags, POINT point) const
{
    const HWND parent = control ? GetParent(control) : nullptr;
    if (!parent) return;
    if (IsActive()) {
        auto click = std::make_unique<CWebLinkClick>(GetDlgCtrlID(control), m_strWebAddress);
        // Read before std::move gives the payload away.
        const WPARAM id = click->IdParam();
        QxPostMessageWithPayload(parent, UM_WEBLINKCLICKED, id, std::move(click));
        return;
    }
    POINT p = point;
    // The parent expects the point in its own client coordinates.
    MapWindowPoints(control, parent, &p, 1);
    // The WORD casts keep the low 16 bits, so -5 travels as 0xFFFB and reads back as -5 when taken
    // as signed.
    PostMessage(parent, WM_LBUTTONUP, keyFlags, MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
}

HCURSOR LoadHandCursor(HINSTANCE module, UINT cursorResource)
{
    if (HCURSOR hand = LoadCursor(nullptr, IDC_HAND)) return hand;
    return LoadCursor(module, MAKEINTRESOURCE(cursorResource));
}

LRESULT AnswerQueryValue(HWND control, WPARAM code, LPARAM lParam)
{
    if (code != 1) return 0;
    if (lParam) *reinterpret_cast<int*>(lParam) = GetDlgCtrlID(control);
    return 1;
}
