#include "controls/common/PropertyPage.h"

#include <cstring>
#include <strings.h>
#include <vector>

#include "platform/gui/Controls.h"

namespace {

struct Alias {
    const char* name;
    const char* property;
};
constexpr Alias kAliases[] = {{"Text", "Caption"}, {"Position", "Pos"}, {"Value", "Check"}};

CString WindowText(HWND hwnd)
{
    const int length = GetWindowTextLength(hwnd);
    std::vector<char> text(static_cast<size_t>(length) + 1, '\0');
    GetWindowText(hwnd, text.data(), length + 1);
    return CString(text.data());
}

} // namespace

const char* QXPageNameAlias(const char* name)
{
    for (const Alias& a : kAliases)
        if (name && strcasecmp(name, a.name) == 0) return a.property;
    return nullptr;
}

CQXPropertyPage::CQXPropertyPage(std::vector<QXPageField> fields, UINT captionId)
    : m_fields(std::move(fields)), m_nCaptionId(captionId)
{}

CQXPropertyPage::~CQXPropertyPage()
{
    if (m_hWnd && IsWindow(m_hWnd)) {
        SetWindowLongPtr(m_hWnd, DWLP_USER, 0);
        DestroyWindow(m_hWnd);
    }
}

void CQXPropertyPage::SetObject(IDispatch* object)
{
    m_object = object;
}

HWND CQXPropertyPage::Create(HINSTANCE instance, const QxDialogTemplate& dialog, HWND parent)
{
    m_hWnd =
        CreateDialogIndirectParam(instance, &dialog, parent, &DialogProc, reinterpret_cast<LPARAM>(this));
    return m_hWnd;
}

HWND CQXPropertyPage::Create(HINSTANCE instance, UINT dialogId, HWND parent)
{
    m_hWnd = CreateDialogParam(instance, MAKEINTRESOURCE(dialogId), parent, &DialogProc,
                               reinterpret_cast<LPARAM>(this));
    return m_hWnd;
}

INT_PTR CALLBACK CQXPropertyPage::DialogProc(HWND hwnd, UINT message, WPARAM, LPARAM lParam)
{
    if (message != WM_INITDIALOG) return FALSE;
    auto* page = reinterpret_cast<CQXPropertyPage*>(lParam);
    SetWindowLongPtr(hwnd, DWLP_USER, lParam);
    if (page) {
        page->m_hWnd = hwnd;
        page->Load();
    }
    return TRUE;
}

DISPID CQXPropertyPage::Resolve(const char* name) const
{
    if (!m_object || !name) return DISPID_UNKNOWN;
    for (const char* candidate : {name, QXPageNameAlias(name)}) {
        if (!candidate) continue;
        char* names[] = {const_cast<char*>(candidate)};
        DISPID id = DISPID_UNKNOWN;
        if (m_object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id) == S_OK) return id;
    }
    return DISPID_UNKNOWN;
}

HRESULT CQXPropertyPage::LoadField(const QXPageField& f)
{
    const DISPID id = Resolve(f.property);
    const HWND field = GetDlgItem(m_hWnd, static_cast<int>(f.controlId));
    if (id == DISPID_UNKNOWN || !field) return DISP_E_UNKNOWNNAME;
    CComVariant value;
    HRESULT hr = DispatchInvoke(m_object.Get(), id, DISPATCH_PROPERTYGET, &value);
    if (FAILED(hr)) return hr;
    if (f.kind == QXPageFieldKind::Check) {
        if (FAILED(hr = value.ChangeType(VT_BOOL))) return hr;
        SendMessage(field, BM_SETCHECK, value.boolVal != VARIANT_FALSE ? BST_CHECKED : BST_UNCHECKED, 0);
        return S_OK;
    }
    if (FAILED(hr = value.ChangeType(VT_BSTR))) return hr;
    SetWindowText(field, value.bstrVal ? value.bstrVal : "");
    return S_OK;
}

HRESULT CQXPropertyPage::ApplyField(const QXPageField& f)
{
    const DISPID id = Resolve(f.property);
    const HWND field = GetDlgItem(m_hWnd, static_cast<int>(f.controlId));
    if (id == DISPID_UNKNOWN || !field) return DISP_E_UNKNOWNNAME;
    CComVariant value;
    switch (f.kind) {
    case QXPageFieldKind::Check:
        value = CComVariant(SendMessage(field, BM_GETCHECK, 0, 0) == BST_CHECKED);
        break;
    case QXPageFieldKind::Text: value = CComVariant(WindowText(field)); break;
    case QXPageFieldKind::Number: {
        value = CComVariant(WindowText(field));
        const HRESULT hr = value.ChangeType(VT_I4);
        if (FAILED(hr)) return hr;
        break;
    }
    }
    return DispatchPutProperty(m_object.Get(), id, value);
}

HRESULT CQXPropertyPage::Load()
{
    HRESULT first = S_OK;
    for (const QXPageField& f : m_fields) {
        const HRESULT hr = LoadField(f);
        if (FAILED(hr) && SUCCEEDED(first)) first = hr;
    }
    return first;
}

HRESULT CQXPropertyPage::Apply()
{
    HRESULT first = S_OK;
    for (const QXPageField& f : m_fields) {
        const HRESULT hr = ApplyField(f);
        if (FAILED(hr) && SUCCEEDED(first)) first = hr;
    }
    return first;
}
