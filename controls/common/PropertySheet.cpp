#include "controls/common/PropertySheet.h"

#include <cstring>
#include <strings.h>

#include "platform/core/Bstr.h"
#include "platform/gui/CommonControls.h"
#include "platform/gui/CommonDialogs.h"

namespace {

constexpr UINT kTabs = 100;
constexpr UINT kApply = 0x3021; // ID_APPLY_NOW
constexpr UINT kColorList = 201, kColorValue = 202, kColorChoose = 203;
constexpr UINT kFontName = 301, kFontSize = 302, kFontBold = 303, kFontItalic = 304, kFontUnder = 305,
               kFontStrike = 306;
constexpr UINT kPictureState = 402, kPictureClear = 401;

QxDialogItem Item(const char* cls, UINT id, const char* text, DWORD style, short x, short y, short cx,
                  short cy)
{
    QxDialogItem i;
    i.windowClass = cls;
    i.id = id;
    i.text = text;
    i.style = WS_CHILD | WS_VISIBLE | style;
    i.x = x;
    i.y = y;
    i.cx = cx;
    i.cy = cy;
    return i;
}

QxDialogTemplate ChildTemplate(std::vector<QxDialogItem> items)
{
    QxDialogTemplate t;
    t.style = WS_CHILD | DS_CONTROL;
    t.cx = 240;
    t.cy = 120;
    t.items = std::move(items);
    return t;
}

// Creates a page's window from its template at area.
HWND CreatePage(const QxDialogTemplate& t, HWND parent, const RECT& area, DLGPROC proc, void* page)
{
    const HWND hwnd = CreateDialogIndirectParam(nullptr, &t, parent, proc, reinterpret_cast<LPARAM>(page));
    if (hwnd)
        SetWindowPos(hwnd, nullptr, area.left, area.top, area.right - area.left, area.bottom - area.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    return hwnd;
}

template <class Page> Page* PageOf(HWND hwnd, UINT message, LPARAM lParam)
{
    if (message == WM_INITDIALOG) SetWindowLongPtr(hwnd, DWLP_USER, lParam);
    return reinterpret_cast<Page*>(GetWindowLongPtr(hwnd, DWLP_USER));
}

// The control's Picture property, by name: its dispatch id differs between controls.
DISPID PictureId(IDispatch* control)
{
    char name[] = "Picture";
    char* names[] = {name};
    DISPID id = DISPID_UNKNOWN;
    return control && control->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id) == S_OK
               ? id
               : DISPID_UNKNOWN;
}

CString ColorText(OLE_COLOR c)
{
    CString text;
    text.Format("RGB(%u, %u, %u)", unsigned(GetRValue(c)), unsigned(GetGValue(c)), unsigned(GetBValue(c)));
    return text;
}

CString ItemText(HWND page, UINT id)
{
    char buf[256] = {};
    GetDlgItemText(page, static_cast<int>(id), buf, sizeof buf);
    return CString(buf);
}

// The module's own page in the sheet.
class COwnSheetPage : public IQXSheetPage {
public:
    COwnSheetPage(IDispatch* control, const QXOwnPage& own) : m_own(own), m_page(own.fields, own.captionId)
    {
        m_page.SetObject(control);
    }
    CString Caption() const override
    {
        char text[128] = {};
        return LoadString(m_own.instance, m_own.captionId, text, sizeof text) > 0 ? CString(text)
                                                                                  : CString("General");
    }
    HWND Create(HWND parent, const RECT& area) override
    {
        const QxRcDialog* resource = QxFindDialogResource(m_own.instance, MAKEINTRESOURCE(m_own.dialogId));
        if (!resource) return nullptr;
        QxDialogTemplate t = QxDialogTemplate::FromResource(*resource);
        t.style = (t.style & ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME)) | WS_CHILD | DS_CONTROL;
        const HWND hwnd = m_page.Create(m_own.instance, t, parent);
        if (hwnd)
            SetWindowPos(hwnd, nullptr, area.left, area.top, area.right - area.left, area.bottom - area.top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
        return hwnd;
    }
    HRESULT Apply() override { return m_page.Apply(); }
    HWND GetHwnd() const override { return m_page.GetHwnd(); }

private:
    QXOwnPage m_own;
    CQXPropertyPage m_page;
};

struct SheetState {
    std::vector<std::unique_ptr<IQXSheetPage>>* pages;
    std::vector<HWND> windows;
};

void ShowPage(SheetState& s, int index)
{
    for (size_t i = 0; i < s.windows.size(); ++i)
        if (s.windows[i]) ShowWindow(s.windows[i], static_cast<int>(i) == index ? SW_SHOW : SW_HIDE);
}

HRESULT ApplyAll(SheetState& s)
{
    HRESULT first = S_OK;
    for (size_t i = 0; i < s.pages->size(); ++i) {
        if (!s.windows[i]) continue; // a page that could not be made has nothing to write
        const HRESULT hr = (*s.pages)[i]->Apply();
        if (FAILED(hr) && SUCCEEDED(first)) first = hr;
    }
    return first;
}

INT_PTR CALLBACK SheetProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    SheetState* s = PageOf<SheetState>(dialog, message, lParam);
    if (!s) return FALSE;
    switch (message) {
    case WM_INITDIALOG: {
        const HWND tabs = GetDlgItem(dialog, kTabs);
        for (size_t i = 0; i < s->pages->size(); ++i) {
            const CString caption = (*s->pages)[i]->Caption();
            TCITEM tab{};
            tab.mask = TCIF_TEXT;
            tab.pszText = const_cast<LPSTR>(caption.GetString());
            SendMessage(tabs, TCM_INSERTITEM, i, reinterpret_cast<LPARAM>(&tab));
        }
        RECT area{};
        GetWindowRect(tabs, &area);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&area), 2);
        SendMessage(tabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
        for (auto& page : *s->pages)
            s->windows.push_back(page->Create(dialog, area));
        ShowPage(*s, 0);
        return TRUE;
    }
    case WM_NOTIFY: {
        const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
        if (hdr && hdr->idFrom == kTabs && hdr->code == static_cast<UINT>(TCN_SELCHANGE))
            ShowPage(*s, static_cast<int>(SendMessage(GetDlgItem(dialog, kTabs), TCM_GETCURSEL, 0, 0)));
        return FALSE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
            ApplyAll(*s);
            EndDialog(dialog, IDOK);
            return TRUE;
        case kApply: ApplyAll(*s); return TRUE;
        case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
        }
        return FALSE;
    default: return FALSE;
    }
}

} // namespace

// ---- the colour page ----------------------------------------------------------------------------------

CQXStockColorPage::CQXStockColorPage(IDispatch* control, std::span<const QXDispEntry> dispatch)
    : m_control(control)
{
    // OLE colours are the unsigned 32-bit properties of the tables.
    for (const QXDispEntry& e : dispatch)
        if (e.kind == QXDispKind::Property && e.type == VT_UI4) m_colors.push_back(&e);
}

std::vector<CString> CQXStockColorPage::PropertyNames() const
{
    std::vector<CString> names;
    for (const QXDispEntry* e : m_colors)
        names.emplace_back(e->dispName ? e->dispName : e->name);
    return names;
}

bool CQXStockColorPage::SetPendingColor(const char* property, OLE_COLOR color)
{
    for (const QXDispEntry* e : m_colors)
        if (property &&
            (strcasecmp(property, e->name) == 0 || (e->dispName && strcasecmp(property, e->dispName) == 0))) {
            m_pending[e->id] = color;
            if (m_hWnd) ShowSelected();
            return true;
        }
    return false;
}

HWND CQXStockColorPage::Create(HWND parent, const RECT& area)
{
    const QxDialogTemplate t = ChildTemplate({
        Item("Static", 0xFFFF, "&Property:", 0, 7, 7, 50, 10),
        Item(WC_COMBOBOX, kColorList, "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 60, 5, 120, 80),
        Item("Static", kColorValue, "", 0, 60, 24, 120, 10),
        Item("Button", kColorChoose, "&Color...", BS_PUSHBUTTON | WS_TABSTOP, 60, 38, 60, 14),
    });
    m_hWnd = CreatePage(t, parent, area, &DialogProc, this);
    return m_hWnd;
}

void CQXStockColorPage::ShowSelected()
{
    const LRESULT i = SendDlgItemMessage(m_hWnd, kColorList, CB_GETCURSEL, 0, 0);
    if (i < 0 || i >= static_cast<LRESULT>(m_colors.size())) return;
    const QXDispEntry* e = m_colors[static_cast<size_t>(i)];
    OLE_COLOR color = 0;
    const auto pending = m_pending.find(e->id);
    if (pending != m_pending.end())
        color = pending->second;
    else if (FAILED(DispatchGetProperty(m_control.Get(), e->id, VT_UI4, &color)))
        return;
    SetDlgItemText(m_hWnd, kColorValue, ColorText(color));
}

INT_PTR CALLBACK CQXStockColorPage::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* page = PageOf<CQXStockColorPage>(hwnd, message, lParam);
    if (!page) return FALSE;
    if (message == WM_INITDIALOG) {
        page->m_hWnd = hwnd;
        for (const CString& name : page->PropertyNames())
            SendDlgItemMessage(hwnd, kColorList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.GetString()));
        SendDlgItemMessage(hwnd, kColorList, CB_SETCURSEL, 0, 0);
        page->ShowSelected();
        return TRUE;
    }
    if (message != WM_COMMAND) return FALSE;
    if (LOWORD(wParam) == kColorList && HIWORD(wParam) == CBN_SELCHANGE) page->ShowSelected();
    if (LOWORD(wParam) == kColorChoose) {
        const LRESULT i = SendDlgItemMessage(hwnd, kColorList, CB_GETCURSEL, 0, 0);
        if (i < 0 || i >= static_cast<LRESULT>(page->m_colors.size())) return TRUE;
        const QXDispEntry* e = page->m_colors[static_cast<size_t>(i)];
        OLE_COLOR current = 0;
        DispatchGetProperty(page->m_control.Get(), e->id, VT_UI4, &current);
        CColorDialog dialog(current, 0, CWnd::FromHandle(hwnd));
        if (dialog.DoModal() == IDOK) page->SetPendingColor(e->name, dialog.GetColor());
    }
    return TRUE;
}

HRESULT CQXStockColorPage::Apply()
{
    HRESULT first = S_OK;
    for (const auto& [id, color] : m_pending) {
        const HRESULT hr =
            DispatchPutProperty(m_control.Get(), id, CComVariant(static_cast<unsigned int>(color)));
        if (FAILED(hr) && SUCCEEDED(first)) first = hr;
    }
    m_pending.clear();
    return first;
}

// ---- the font page ------------------------------------------------------------------------------------

CQXStockFontPage::CQXStockFontPage(IDispatch* control) : m_control(control) {}

HWND CQXStockFontPage::Create(HWND parent, const RECT& area)
{
    const QxDialogTemplate t = ChildTemplate({
        Item("Static", 0xFFFF, "&Font:", 0, 7, 7, 50, 10),
        Item(WC_EDIT, kFontName, "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 60, 5, 120, 12),
        Item("Static", 0xFFFF, "&Size:", 0, 7, 24, 50, 10),
        Item(WC_EDIT, kFontSize, "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 60, 22, 40, 12),
        Item("Button", kFontBold, "&Bold", BS_AUTOCHECKBOX | WS_TABSTOP, 60, 40, 60, 10),
        Item("Button", kFontItalic, "&Italic", BS_AUTOCHECKBOX | WS_TABSTOP, 60, 52, 60, 10),
        Item("Button", kFontUnder, "&Underline", BS_AUTOCHECKBOX | WS_TABSTOP, 60, 64, 60, 10),
        Item("Button", kFontStrike, "S&trikeout", BS_AUTOCHECKBOX | WS_TABSTOP, 60, 76, 60, 10),
    });
    m_hWnd = CreatePage(t, parent, area, &DialogProc, this);
    return m_hWnd;
}

void CQXStockFontPage::Load()
{
    CComVariant font;
    if (FAILED(DispatchInvoke(m_control.Get(), DISPID_FONT, DISPATCH_PROPERTYGET, &font)) ||
        font.vt != VT_DISPATCH || !font.pdispVal) {
        for (UINT id = kFontName; id <= kFontStrike; ++id)
            EnableWindow(GetDlgItem(m_hWnd, static_cast<int>(id)), FALSE);
        return;
    }
    m_font = font.pdispVal;
    auto text = [&](DISPID id, UINT field) {
        CComVariant v;
        if (SUCCEEDED(DispatchInvoke(m_font.Get(), id, DISPATCH_PROPERTYGET, &v)) &&
            SUCCEEDED(v.ChangeType(VT_BSTR)))
            SetDlgItemText(m_hWnd, static_cast<int>(field), v.bstrVal ? v.bstrVal : "");
    };
    auto flag = [&](DISPID id, UINT field) {
        BOOL on = FALSE;
        if (SUCCEEDED(DispatchGetProperty(m_font.Get(), id, VT_BOOL, &on)))
            CheckDlgButton(m_hWnd, static_cast<int>(field), on ? BST_CHECKED : BST_UNCHECKED);
    };
    text(QX_DISPID_FONT_NAME, kFontName);
    text(QX_DISPID_FONT_SIZE, kFontSize);
    flag(QX_DISPID_FONT_BOLD, kFontBold);
    flag(QX_DISPID_FONT_ITALIC, kFontItalic);
    flag(QX_DISPID_FONT_UNDER, kFontUnder);
    flag(QX_DISPID_FONT_STRIKE, kFontStrike);
}

INT_PTR CALLBACK CQXStockFontPage::DialogProc(HWND hwnd, UINT message, WPARAM, LPARAM lParam)
{
    auto* page = PageOf<CQXStockFontPage>(hwnd, message, lParam);
    if (!page || message != WM_INITDIALOG) return FALSE;
    page->m_hWnd = hwnd;
    page->Load();
    return TRUE;
}

HRESULT CQXStockFontPage::Apply()
{
    if (!m_font || !m_hWnd) return S_OK;
    HRESULT first = S_OK;
    auto note = [&](HRESULT hr) {
        if (FAILED(hr) && SUCCEEDED(first)) first = hr;
    };
    note(DispatchPutProperty(m_font.Get(), QX_DISPID_FONT_NAME, CComVariant(ItemText(m_hWnd, kFontName))));
    CComVariant size(ItemText(m_hWnd, kFontSize));
    const HRESULT sized = size.ChangeType(VT_CY);
    note(SUCCEEDED(sized) ? DispatchPutProperty(m_font.Get(), QX_DISPID_FONT_SIZE, size) : sized);
    for (const auto& [id, field] :
         {std::pair{QX_DISPID_FONT_BOLD, kFontBold}, std::pair{QX_DISPID_FONT_ITALIC, kFontItalic},
          std::pair{QX_DISPID_FONT_UNDER, kFontUnder}, std::pair{QX_DISPID_FONT_STRIKE, kFontStrike}})
        note(DispatchPutProperty(
            m_font.Get(), id,
            CComVariant(IsDlgButtonChecked(m_hWnd, static_cast<int>(field)) == BST_CHECKED)));
    return first;
}

// ---- the picture page ---------------------------------------------------------------------------------

CQXStockPicturePage::CQXStockPicturePage(IDispatch* control) : m_control(control) {}

HWND CQXStockPicturePage::Create(HWND parent, const RECT& area)
{
    const QxDialogTemplate t = ChildTemplate({
        Item("Static", 0xFFFF, "Picture:", 0, 7, 7, 50, 10),
        Item("Static", kPictureState, "", 0, 60, 7, 120, 10),
        Item("Button", kPictureClear, "C&lear", BS_PUSHBUTTON | WS_TABSTOP, 60, 22, 50, 14),
    });
    m_hWnd = CreatePage(t, parent, area, &DialogProc, this);
    return m_hWnd;
}

INT_PTR CALLBACK CQXStockPicturePage::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* page = PageOf<CQXStockPicturePage>(hwnd, message, lParam);
    if (!page) return FALSE;
    if (message == WM_INITDIALOG) {
        page->m_hWnd = hwnd;
        CComVariant picture;
        const DISPID id = PictureId(page->m_control.Get());
        EnableWindow(GetDlgItem(hwnd, kPictureClear), id != DISPID_UNKNOWN);
        const bool set =
            id != DISPID_UNKNOWN &&
            SUCCEEDED(DispatchInvoke(page->m_control.Get(), id, DISPATCH_PROPERTYGET, &picture)) &&
            picture.vt == VT_DISPATCH && picture.pdispVal;
        SetDlgItemText(hwnd, kPictureState, set ? "(picture)" : "(none)");
        return TRUE;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == kPictureClear) {
        page->m_clear = true;
        SetDlgItemText(hwnd, kPictureState, "(none)");
        return TRUE;
    }
    return FALSE;
}

HRESULT CQXStockPicturePage::Apply()
{
    if (!m_clear) return S_OK;
    m_clear = false;
    const DISPID id = PictureId(m_control.Get());
    if (id == DISPID_UNKNOWN) return DISP_E_UNKNOWNNAME;
    return DispatchPutProperty(m_control.Get(), id, CComVariant(static_cast<IDispatch*>(nullptr)));
}

// ---- the sheet ----------------------------------------------------------------------------------------

std::vector<std::unique_ptr<IQXSheetPage>> MakeSheetPages(IDispatch* control,
                                                          std::span<const QXDispEntry> dispatch,
                                                          std::span<const CLSID> pageIds,
                                                          const CLSID& ownPageId, const QXOwnPage& own)
{
    std::vector<std::unique_ptr<IQXSheetPage>> pages;
    for (const CLSID& id : pageIds) {
        if (id == ownPageId)
            pages.push_back(std::make_unique<COwnSheetPage>(control, own));
        else if (id == CLSID_StockColorPage)
            pages.push_back(std::make_unique<CQXStockColorPage>(control, dispatch));
        else if (id == CLSID_StockFontPage)
            pages.push_back(std::make_unique<CQXStockFontPage>(control));
        else if (id == CLSID_StockPicturePage)
            pages.push_back(std::make_unique<CQXStockPicturePage>(control));
    }
    return pages;
}

INT_PTR ShowPropertySheet(HWND owner, const char* caption, std::vector<std::unique_ptr<IQXSheetPage>>& pages)
{
    QxDialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    t.cx = 262;
    t.cy = 186;
    t.caption = caption ? caption : "Properties";
    t.items = {
        Item(WC_TABCONTROL, kTabs, "", WS_TABSTOP, 7, 7, 248, 150),
        Item("Button", IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 95, 164, 50, 14),
        Item("Button", IDCANCEL, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 150, 164, 50, 14),
        Item("Button", kApply, "&Apply", BS_PUSHBUTTON | WS_TABSTOP, 205, 164, 50, 14),
    };
    SheetState state{&pages, {}};
    return DialogBoxIndirectParam(nullptr, &t, owner, &SheetProc, reinterpret_cast<LPARAM>(&state));
}
