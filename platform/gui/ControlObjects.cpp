// CButton and CStatic over the button and static window classes.
#include "platform/gui/Controls.h"

namespace qxctlobj {

// WS_CHILD is added whatever style the caller passes, so CreateEx's HMENU argument carries the
// child's id instead of a menu. CreateEx wants a size, not a far corner: a rect of 10, 20, 85, 43
// becomes 75 wide and 23 high at 10, 20.
BOOL CreateChild(CWnd& wnd, LPCSTR cls, LPCSTR text, DWORD style, const RECT& r, CWnd* parent, UINT id)
{
    return wnd.CreateEx(0, cls, text, style | WS_CHILD, r.left, r.top, r.right - r.left, r.bottom - r.top,
                        parent ? parent->m_hWnd : nullptr,
                        reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)));
}

} // namespace qxctlobj

BOOL CButton::Create(LPCSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return qxctlobj::CreateChild(*this, "Button", lpszCaption, dwStyle, rect, pParentWnd, nID);
}

int CButton::GetCheck() const
{
    return static_cast<int>(SendMessage(BM_GETCHECK));
}

// Sends the parent no BN_CLICKED, so code may set a check from inside its own click handler.
void CButton::SetCheck(int nCheck)
{
    SendMessage(BM_SETCHECK, static_cast<WPARAM>(nCheck));
}

UINT CButton::GetState() const
{
    return static_cast<UINT>(SendMessage(BM_GETSTATE));
}

void CButton::SetState(BOOL bHighlight)
{
    SendMessage(BM_SETSTATE, static_cast<WPARAM>(bHighlight));
}

UINT CButton::GetButtonStyle() const
{
    // The low word holds the button's own style bits, the same half that BM_SETSTYLE replaces.
    return static_cast<UINT>(GetStyle() & 0xFFFFu);
}

void CButton::SetButtonStyle(UINT nStyle, BOOL bRedraw)
{
    SendMessage(BM_SETSTYLE, nStyle, bRedraw);
}

// Returns the bitmap the caller set before, which is again the caller's to delete, or null.
HBITMAP CButton::SetBitmap(HBITMAP hBitmap)
{
    return reinterpret_cast<HBITMAP>(
        SendMessage(BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(hBitmap)));
}

HBITMAP CButton::GetBitmap() const
{
    return reinterpret_cast<HBITMAP>(SendMessage(BM_GETIMAGE, IMAGE_BITMAP));
}

BOOL CStatic::Create(LPCSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return qxctlobj::CreateChild(*this, "Static", lpszText, dwStyle, rect, pParentWnd, nID);
}

// Unlike the button's version, this can also resize the window to the new bitmap.
HBITMAP CStatic::SetBitmap(HBITMAP hBitmap)
{
    return reinterpret_cast<HBITMAP>(
        SendMessage(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(hBitmap)));
}

HBITMAP CStatic::GetBitmap() const
{
    return reinterpret_cast<HBITMAP>(SendMessage(STM_GETIMAGE, IMAGE_BITMAP));
}
