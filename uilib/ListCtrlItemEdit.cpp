#include "uilib/ListCtrlItemEdit.h"

#include "foundation/files/PathHelpers.h"
#include "platform/core/MessageMap.h"
#include "platform/gui/Surface.h"
#include "platform/gui/Windows.h"
#include "uilib/ControlSupport.h"
#include "uilib/ListCtrlExt.h"

namespace {

// The longest part of a text the compact form is made from.
constexpr int kCompactChars = 260;

} // namespace

BEGIN_MESSAGE_MAP(CListCtrlItemEdit, CEdit)
ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

CListCtrlItemEdit::CListCtrlItemEdit() : m_nIdentifier(NextControlIdentifier()) {}

CListCtrlItemEdit::~CListCtrlItemEdit() = default;

BOOL CListCtrlItemEdit::Create(CListCtrlExt* owner)
{
    m_pOwner = owner;
    if (m_hWnd) return TRUE;
    if (!owner || !owner->m_hWnd) return FALSE;
    const BOOL made = CEdit::Create(WS_CHILD | ES_AUTOHSCROLL, CRect(0, 0, 0, 0), owner,
                                    static_cast<UINT>(m_nIdentifier & 0xFFFF));
    if (made) ShowWindow(SW_HIDE);
    return made;
}

void CListCtrlItemEdit::OnKillFocus(CWnd*)
{
    Default();
    if (m_pOwner && m_pOwner->m_hWnd)
        m_pOwner->PostMessage(UM_LISTENDEDIT, static_cast<WPARAM>(m_nIdentifier), 0);
}

BEGIN_MESSAGE_MAP(CComboBoxExt, CComboBox)
END_MESSAGE_MAP()

CComboBoxExt::CComboBoxExt() : m_nIdentifier(NextControlIdentifier()) {}

CComboBoxExt::~CComboBoxExt() = default;

BOOL CComboBoxExt::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == CB_GETDROPPEDSTATE)
        if (CWnd* parent = GetParent())
            parent->PostMessage(UM_COMBODROPSTATE, static_cast<WPARAM>(m_nIdentifier), 0);
    return CComboBox::OnWndMsg(message, wParam, lParam, pResult);
}

BOOL CComboBoxExt::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // The parent's WM_COMMAND below comes back here as a reflection: that one is the parent's.
    if (message == WM_COMMAND && HIWORD(wParam) == CBN_SELCHANGE && !m_bNotifying) {
        OnSelChange();
        if (result) *result = 0;
        return TRUE;
    }
    return CComboBox::OnChildNotify(message, wParam, lParam, result);
}

void CComboBoxExt::OnSelChange()
{
    if (CWnd* parent = GetParent()) {
        parent->PostMessage(UM_COMBOSELCHANGE, static_cast<WPARAM>(m_nIdentifier), 0);
        m_bNotifying = TRUE;
        parent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), CBN_SELCHANGE),
                            reinterpret_cast<LPARAM>(m_hWnd));
        m_bNotifying = FALSE;
    }
    const int selected = GetCurSel();
    if (m_bCompactText && selected >= 0) {
        GetLBText(selected, m_strSelection);
        CompactSelectionText(m_strSelection);
    }
}

void CComboBoxExt::CompactSelectionText(CString& text)
{
    if (!m_bCompactText || !m_hWnd) return;
    CRect window;
    GetWindowRect(&window);
    const HDC hdc = ::GetDC(m_hWnd);
    CDC* dc = CDC::FromHandle(hdc);
    const auto font = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
    const HGDIOBJ old = font ? dc->SelectObject(static_cast<HGDIOBJ>(font)) : nullptr;
    const CString source = text.Left(kCompactChars);
    text =
        CompactPathForDC([dc](const char* s, int n) { return static_cast<int>(dc->GetTextExtent(s, n).cx); },
                         source, window.Width(), FALSE);
    if (old) dc->SelectObject(old);
    ::ReleaseDC(m_hWnd, hdc);
}
