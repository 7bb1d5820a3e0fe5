/*
 * Copies a dialog template out of the resources at construction and creates the window from that
 * copy, modeless or modal. MakeFloating edits the copy, so it has to run before the window is
 * created. Without a copy, creation falls back to the base classes.
 */
#include "servers/zevaadvviews/QXDynamicDialog.h"

#include "platform/module/ModuleState.h"

namespace {

constexpr DWORD kFloatingStyle = WS_OVERLAPPEDWINDOW | WS_CLIPSIBLINGS;

} // namespace

CQXDynamicDialog::CQXDynamicDialog(const CString& name, UINT templateId, CWnd* parent)
    : CQXDialog(name, templateId, parent, nullptr, 0)
{
    if (templateId == 0) return;
    if (const QxRcDialog* resource =
            QxFindDialogResource(AfxFindResourceHandle(), MAKEINTRESOURCE(templateId))) {
        m_Template = QxDialogTemplate::FromResource(*resource);
        m_bHasTemplate = TRUE;
    }
}

CQXDynamicDialog::~CQXDynamicDialog() = default;

void CQXDynamicDialog::MakeFloating()
{
    if (GetSafeHwnd()) return;
    // WS_CHILD has to go as well, since a child window stays confined to its parent's client area.
    m_Template.style = (m_Template.style | kFloatingStyle) & ~static_cast<DWORD>(WS_CHILD);
    m_Template.exStyle &= ~static_cast<DWORD>(WS_EX_APPWINDOW);
    m_bDocked = FALSE;
}

BOOL CQXDynamicDialog::Create(UINT templateId, CWnd* parent)
{
    return Create(MAKEINTRESOURCE(templateId), parent);
}

BOOL CQXDynamicDialog::Create(LPCSTR templateName, CWnd* parent)
{
    if (!m_bHasTemplate) return CDialog::Create(templateName, parent);
    // CreateIndirect receives no resource name, so the help id is taken from an integer name here
    // unless one is already set.
    if (m_nIDHelp == 0 && QxIsIntResource(templateName))
        m_nIDHelp = static_cast<UINT>(reinterpret_cast<uintptr_t>(templateName));
    return CreateIndirect(m_Template, parent, AfxFindResourceHandle());
}

INT_PTR CQXDynamicDialog::DoModal()
{
    if (m_bHasTemplate) InitModalIndirect(m_Template, m_pParentWnd, AfxFindResourceHandle());
    return CQXDialog::DoModal();
}
