// CDialog on the dialog windows of Dialogs.cpp, and the dialog data exchange.
#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdlib>

#include "platform/core/Exception.h"
#include "platform/core/MessageBoxHook.h"
#include "platform/gui/Dialog.h"
#include "platform/gui/Dialogs_p.h"
#include "platform/gui/OleContainer.h"

namespace qxdlgobj {

// The procedure of a class-library dialog: its messages reach the object through the window's
// procedure first, so the dialog procedure handles none of them itself.
INT_PTR CALLBACK ObjectDialogProc(HWND, UINT, WPARAM, LPARAM)
{
    return FALSE;
}

// The standard data-exchange messages, with %1 and %2 replaced.
CString Prompt(const char* text, const CString& one = {}, const CString& two = {})
{
    CString s(text);
    s.Replace("%1", one);
    s.Replace("%2", two);
    return s;
}

void Complain(CDataExchange* pDX, const CString& text)
{
    AfxMessageBox(text, MB_ICONEXCLAMATION);
    pDX->Fail();
}

CString ControlText(HWND hwnd)
{
    CString text;
    if (CWnd* w = CWnd::FromHandle(hwnd)) w->GetWindowText(text);
    return text;
}

CString Trimmed(HWND hwnd)
{
    CString t = ControlText(hwnd);
    t.Trim();
    return t;
}

CString FormatDouble(double v)
{
    CString s;
    s.Format("%.*g", DBL_DIG, v);
    return s;
}

} // namespace qxdlgobj

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, &CDialog::OnOK)
ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog() = default;

CDialog::CDialog(HINSTANCE instance, LPCSTR name, CWnd* pParentWnd)
    : m_hResource(instance), m_pParentWnd(pParentWnd)
{
    if (QxIsIntResource(name)) m_nIDHelp = static_cast<UINT>(reinterpret_cast<uintptr_t>(name));
    if (const QxRcDialog* r = name ? QxFindDialogResource(instance, name) : nullptr) {
        m_template = QxDialogTemplate::FromResource(*r);
        m_bHaveTemplate = true;
    }
}

CDialog::~CDialog() = default;

HWND CDialog::ParentHandle() const
{
    if (m_pParentWnd && m_pParentWnd->m_hWnd) return m_pParentWnd->m_hWnd;
    return m_modal ? ::GetActiveWindow() : nullptr;
}

BOOL CDialog::CreateFromResource(HINSTANCE instance, LPCSTR name, CWnd* pParentWnd)
{
    const QxRcDialog* r = name ? QxFindDialogResource(instance, name) : nullptr;
    if (!r) return FALSE;
    if (QxIsIntResource(name)) m_nIDHelp = static_cast<UINT>(reinterpret_cast<uintptr_t>(name));
    return CreateIndirect(QxDialogTemplate::FromResource(*r), pParentWnd, instance);
}

BOOL CDialog::CreateIndirect(const QxDialogTemplate& dialog, CWnd* pParentWnd, HINSTANCE instance)
{
    m_template = dialog;
    m_bHaveTemplate = true;
    if (instance) m_hResource = instance;
    if (pParentWnd) m_pParentWnd = pParentWnd;
    m_modal = false;
    const HWND h = QxCreateDialogForObject(
        m_hResource, m_template, ParentHandle(), false, [this](HWND hwnd) { SubclassWindow(hwnd); },
        &qxdlgobj::ObjectDialogProc);
    return h != nullptr;
}

BOOL CDialog::InitModalIndirect(const QxDialogTemplate& dialog, CWnd* pParentWnd, HINSTANCE instance)
{
    m_template = dialog;
    m_bHaveTemplate = true;
    if (instance) m_hResource = instance;
    if (pParentWnd) m_pParentWnd = pParentWnd;
    return TRUE;
}

INT_PTR CDialog::DoModal()
{
    if (!m_bHaveTemplate || m_hWnd) return -1;
    m_modal = true;
    const HWND h = QxCreateDialogForObject(
        m_hResource, m_template, ParentHandle(), true, [this](HWND hwnd) { SubclassWindow(hwnd); },
        &qxdlgobj::ObjectDialogProc);
    const INT_PTR result = h ? QxRunModalDialog(h) : -1;
    m_modal = false;
    return result;
}

void CDialog::EndDialog(int nResult)
{
    if (m_hWnd) ::EndDialog(m_hWnd, nResult);
}

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    if (!UpdateData(TRUE)) return;
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

BOOL QxExchangeData(CWnd* pWnd, BOOL bSaveAndValidate, const std::function<void(CDataExchange*)>& exchange)
{
    CDataExchange dx(pWnd, bSaveAndValidate);
    try {
        exchange(&dx);
    } catch (const CUserException&) {
        return FALSE;
    }
    return TRUE;
}

BOOL CDialog::UpdateData(BOOL bSaveAndValidate)
{
    return QxExchangeData(this, bSaveAndValidate, [this](CDataExchange* dx) { DoDataExchange(dx); });
}

void CDialog::DoDataExchange(CDataExchange*) {}

void CDialog::NextDlgCtrl() const
{
    ::SendMessage(m_hWnd, WM_NEXTDLGCTL, 0, 0);
}

void CDialog::PrevDlgCtrl() const
{
    ::SendMessage(m_hWnd, WM_NEXTDLGCTL, 1, 0);
}

void CDialog::GotoDlgCtrl(CWnd* pWndCtrl)
{
    if (pWndCtrl) ::SendMessage(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(pWndCtrl->m_hWnd), 1);
}

void CDialog::SetDefID(UINT nID)
{
    ::SendMessage(m_hWnd, DM_SETDEFID, nID, 0);
}

DWORD CDialog::GetDefID() const
{
    return static_cast<DWORD>(::SendMessage(m_hWnd, DM_GETDEFID, 0, 0));
}

void CDialog::MapDialogRect(LPRECT lpRect) const
{
    ::MapDialogRect(m_hWnd, lpRect);
}

BOOL CDialog::CheckDlgButton(int nIDButton, UINT nCheck)
{
    return ::CheckDlgButton(m_hWnd, nIDButton, nCheck);
}

UINT CDialog::IsDlgButtonChecked(int nIDButton) const
{
    return ::IsDlgButtonChecked(m_hWnd, nIDButton);
}

void CDialog::CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton)
{
    ::CheckRadioButton(m_hWnd, nIDFirstButton, nIDLastButton, nIDCheckButton);
}

void CDialog::SetDlgItemText(int nID, LPCSTR lpszString)
{
    ::SetDlgItemText(m_hWnd, nID, lpszString);
}

int CDialog::GetDlgItemText(int nID, CString& rString) const
{
    rString = qxdlgobj::ControlText(::GetDlgItem(m_hWnd, nID));
    return rString.GetLength();
}

BOOL CDialog::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST && m_hWnd)
        return ::IsDialogMessage(m_hWnd, pMsg);
    return FALSE;
}

LRESULT CDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        LRESULT result = 0;
        if (OnWndMsg(message, wParam, lParam, &result)) return result;
        return OnInitDialog();
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

// ---- data exchange ----------------------------------------------------------------------------------
CDataExchange::CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
    : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd)
{}

HWND CDataExchange::PrepareCtrl(int nIDC)
{
    const HWND h = ::GetDlgItem(m_pDlgWnd->m_hWnd, nIDC);
    m_hWndLastControl = h;
    m_bEditLastControl = FALSE;
    return h;
}

HWND CDataExchange::PrepareEditCtrl(int nIDC)
{
    const HWND h = PrepareCtrl(nIDC);
    m_bEditLastControl = TRUE;
    return h;
}

void CDataExchange::Fail()
{
    if (m_bSaveAndValidate && m_hWndLastControl && m_pDlgWnd && m_pDlgWnd->m_hWnd)
        ::SendMessage(m_pDlgWnd->m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(m_hWndLastControl), 1);
    AfxThrowUserException();
}

namespace qxdlgobj {

// An integer control between the limits, or the complaint and the failed exchange.
long long ReadInteger(CDataExchange* pDX, HWND h, long long minVal, long long maxVal, const char* complaint)
{
    const CString text = Trimmed(h);
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(text.GetString(), &end, 10);
    if (text.IsEmpty() || *end || errno == ERANGE || v < minVal || v > maxVal) Complain(pDX, complaint);
    return v;
}

} // namespace qxdlgobj

void DDX_Text(CDataExchange* pDX, int nIDC, int& value)
{
    const HWND h = pDX->PrepareEditCtrl(nIDC);
    if (!h) return;
    if (!pDX->m_bSaveAndValidate)
        ::SetWindowText(h, std::to_string(value).c_str());
    else
        value =
            static_cast<int>(qxdlgobj::ReadInteger(pDX, h, INT32_MIN, INT32_MAX, "Please enter an integer."));
}

void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value)
{
    const HWND h = pDX->PrepareEditCtrl(nIDC);
    if (!h) return;
    if (!pDX->m_bSaveAndValidate)
        ::SetWindowText(h, std::to_string(value).c_str());
    else
        value = static_cast<UINT>(
            qxdlgobj::ReadInteger(pDX, h, 0, UINT32_MAX, "Please enter a positive integer."));
}

void DDX_Text(CDataExchange* pDX, int nIDC, double& value)
{
    const HWND h = pDX->PrepareEditCtrl(nIDC);
    if (!h) return;
    if (!pDX->m_bSaveAndValidate) {
        ::SetWindowText(h, qxdlgobj::FormatDouble(value).GetString());
        return;
    }
    const CString text = qxdlgobj::Trimmed(h);
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text.GetString(), &end);
    if (text.IsEmpty() || *end || errno == ERANGE || !std::isfinite(v))
        qxdlgobj::Complain(pDX, "Please enter a number.");
    value = v;
}

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value)
{
    const HWND h = pDX->PrepareEditCtrl(nIDC);
    if (!h) return;
    if (pDX->m_bSaveAndValidate)
        value = qxdlgobj::ControlText(h);
    else
        ::SetWindowText(h, value.GetString());
}

void DDX_Check(CDataExchange* pDX, int nIDC, int& value)
{
    const HWND h = pDX->PrepareCtrl(nIDC);
    if (!h) return;
    if (pDX->m_bSaveAndValidate)
        value = static_cast<int>(::SendMessage(h, BM_GETCHECK, 0, 0));
    else
        ::SendMessage(h, BM_SETCHECK, static_cast<WPARAM>(value), 0);
}

void DDX_Radio(CDataExchange* pDX, int nIDC, int& value)
{
    const HWND first = pDX->PrepareCtrl(nIDC);
    if (!first) return;
    if (pDX->m_bSaveAndValidate) value = -1;
    const std::vector<HWND> all = QxDialogOrder(pDX->m_pDlgWnd->m_hWnd);
    int index = 0;
    for (auto it = std::find(all.begin(), all.end(), first); it != all.end(); ++it) {
        const HWND h = *it;
        if (h != first && (::GetWindowLongPtr(h, GWL_STYLE) & WS_GROUP)) break;
        if (!(::SendMessage(h, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON)) continue;
        if (pDX->m_bSaveAndValidate) {
            if (::SendMessage(h, BM_GETCHECK, 0, 0) == BST_CHECKED) value = index;
        } else {
            ::SendMessage(h, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
        }
        ++index;
    }
}

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl)
{
    if (rControl.m_hWnd) return;
    const HWND h = pDX->PrepareCtrl(nIDC);
    if (!h) AfxThrowNotSupportedException();
    // A hosted control's window has its own procedure: the member takes over from the site's wrapper.
    if (COleControlSite* site = COleControlSite::FromWindow(h)) {
        if (!site->AttachWrapper(&rControl)) AfxThrowNotSupportedException();
        return;
    }
    if (!rControl.SubclassWindow(h)) AfxThrowNotSupportedException();
}

void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal)
{
    if (!pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal)) return;
    qxdlgobj::Complain(pDX, qxdlgobj::Prompt("Please enter an integer between %1 and %2.",
                                             std::to_string(minVal).c_str(), std::to_string(maxVal).c_str()));
}

void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal)
{
    if (!pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal)) return;
    qxdlgobj::Complain(pDX, qxdlgobj::Prompt("Please enter an integer between %1 and %2.",
                                             std::to_string(minVal).c_str(), std::to_string(maxVal).c_str()));
}

void DDV_MinMaxDouble(CDataExchange* pDX, double const& value, double minVal, double maxVal)
{
    if (!pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal)) return;
    qxdlgobj::Complain(pDX, qxdlgobj::Prompt("Please enter a number between %1 and %2.",
                                             qxdlgobj::FormatDouble(minVal), qxdlgobj::FormatDouble(maxVal)));
}

void DDV_MaxChars(CDataExchange* pDX, CString const& value, int nChars)
{
    if (!pDX->m_bSaveAndValidate || value.GetLength() <= nChars) return;
    qxdlgobj::Complain(
        pDX, qxdlgobj::Prompt("Please enter no more than %1 characters.", std::to_string(nChars).c_str()));
}
