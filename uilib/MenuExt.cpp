#include "uilib/MenuExt.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <new>

#include "foundation/base/SafeArray.h"
#include "platform/core/ProcessObject.h"
#include "platform/core/Wnd.h"
#include "platform/gui/CommonControlObjects.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Frame.h"
#include "platform/module/ModuleState.h"
#include "uilib/DCGuards.h"
#include "uilib/Dib.h"
#include "uilib/DrawingHelpers.h"

namespace {

constexpr int kMaxItemText = 1024;
constexpr int kSeparatorWidth = 40;
constexpr int kSeparatorHeight = 10;
constexpr int kMinPopupHeight = 25;
constexpr int kMinBarHeight = 20;
constexpr UINT kMeasureFormat = DT_CALCRECT | DT_SINGLELINE | DT_EXPANDTABS;
constexpr COLORREF kKey = RGB(255, 0, 255);
constexpr int kPopupExtraWidth = 22;
constexpr int kAccelRightGap = 10;
constexpr int kBarRadius = 8;
constexpr int kBarHighlightDepth = 40;

// Wrappers by menu handle, so WM_DRAWITEM finds the menu that owns an item, whichever module made
// the menu and whichever owns the window. One map for the process; GUI thread only.
using MenuWrappers = std::map<HMENU, CMenuExt*>;
MenuWrappers& Wrappers()
{
    return qx::ProcessObject<MenuWrappers, "uilib.menu-wrappers">();
}

int Width(const RECT& r)
{
    return r.right - r.left;
}
int Height(const RECT& r)
{
    return r.bottom - r.top;
}

CFont* ItemFontFor(const TMenuItemData& item, CWnd* owner)
{
    const stMenuExtStyle& s = *item.pStyle;
    if (item.bBarItem && s.BarFont) return s.BarFont;
    if (s.ItemFont) return s.ItemFont;
    if (owner && owner->GetSafeHwnd()) {
        const HFONT font = reinterpret_cast<HFONT>(owner->SendMessage(WM_GETFONT));
        if (font) return CFont::FromHandle(font);
    }
    return nullptr;
}

CString MenuString(HMENU menu, int position)
{
    char text[kMaxItemText + 1] = {};
    ::GetMenuString(menu, static_cast<UINT>(position), text, kMaxItemText, MF_BYPOSITION);
    return CString(text);
}

// Splits a function-key accelerator ("Open F5" → "Open" and "F5"); a word beginning with F stays.
void SplitAccelerator(TMenuItemData& item)
{
    item.bAccelParsed = TRUE;
    const std::string text = item.strText.GetString();
    for (size_t at = text.find('F'); at != std::string::npos; at = text.find('F', at + 1)) {
        size_t end = at + 1;
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])))
            ++end;
        const int number = end > at + 1 ? std::atoi(text.substr(at + 1, end - at - 1).c_str()) : 0;
        if (number <= 0) continue;
        item.strAccel.Format("F%i", number);
        item.strText = CString((text.substr(0, at) + text.substr(end)).c_str());
        item.strText.Trim();
        item.bHasAccel = TRUE;
        return;
    }
}

void OffsetByDirection(RECT& r, int direction, int sign)
{
    static constexpr int kDx[4] = {1, -1, 1, -1};
    static constexpr int kDy[4] = {-1, -1, 1, 1};
    const int d = direction >= 0 && direction < 4 ? direction : 2;
    ::OffsetRect(&r, sign * kDx[d], sign * kDy[d]);
}

COLORREF BarHighlight(const stMenuExtStyle& s)
{
    return s.BarHighlightColor == CLR_INVALID ? s.MenuColor : s.BarHighlightColor;
}

// A round rectangle from top + 1 reaching far below the item, cut to it: rounded top corners only.
void FillRoundHighlight(CDC* dc, const RECT& rc, COLORREF color)
{
    CRgn round, box;
    round.CreateRoundRectRgn(rc.left, rc.top + 1, rc.right, rc.bottom + kBarHighlightDepth, kBarRadius,
                             kBarRadius);
    box.CreateRectRgnIndirect(&rc);
    round.CombineRgn(&round, &box, RGN_AND);
    CBrush brush(color);
    dc->FillRgn(&round, &brush);
}

void DropBackground(TMenuItemData& item)
{
    if (item.pBackDC) {
        if (item.pOldObject) item.pBackDC->SelectObject(item.pOldObject);
        SafeDelete(item.pBackDC);
    }
    item.pOldObject = nullptr;
    SafeDelete(item.pBackBitmap);
}

} // namespace

CMenuExt::CMenuExt(stMenuExtStyle* style, BOOL topLevel) : m_pStyle(style), m_bTopLevel(topLevel) {}

CMenuExt::~CMenuExt()
{
    DestroyMenu();
    for (CMenuExt*& sub : m_SubMenus)
        SafeDelete(sub);
    for (TMenuItemData*& record : m_Items)
        FreeRecord(record);
    for (TMenuItemData*& record : m_Retired)
        FreeRecord(record);
    for (CImageList*& list : m_ImageLists)
        SafeDelete(list);
    if (m_bTopLevel && m_pStyle && m_pStyle->Owner && ::IsWindow(m_pStyle->Owner->GetSafeHwnd()))
        m_pStyle->Owner->PostMessage(UM_MENUCLOSED, 0, 0);
}

CMenuExt* CMenuExt::FromHandlePermanent(HMENU menu)
{
    const auto it = Wrappers().find(menu);
    return it == Wrappers().end() ? nullptr : it->second;
}

BOOL CMenuExt::Attach(HMENU menu)
{
    if (m_hMenu || !::IsMenu(menu)) return FALSE;
    m_hMenu = menu;
    Wrappers()[menu] = this;
    return TRUE;
}

HMENU CMenuExt::Detach()
{
    const HMENU menu = m_hMenu;
    if (menu) {
        const auto it = Wrappers().find(menu);
        if (it != Wrappers().end() && it->second == this) Wrappers().erase(it);
    }
    m_hMenu = nullptr;
    return menu;
}

void CMenuExt::DetachTree()
{
    for (CMenuExt* sub : m_SubMenus)
        if (sub) sub->DetachTree();
    Detach();
}

BOOL CMenuExt::DestroyMenu()
{
    if (!m_hMenu) return FALSE;
    // Submenus go with their parent; their wrappers only let go of the handles.
    for (CMenuExt* sub : m_SubMenus)
        if (sub) sub->DetachTree();
    return ::DestroyMenu(Detach());
}

BOOL CMenuExt::LoadMenu(UINT resource, HINSTANCE instance)
{
    const HMENU menu = ::LoadMenu(instance ? instance : AfxGetResourceHandle(), MAKEINTRESOURCE(resource));
    if (!menu) return FALSE;
    if (!Attach(menu)) {
        ::DestroyMenu(menu);
        return FALSE;
    }
    MakeOwnerDraw(TRUE);
    return TRUE;
}

void CMenuExt::CheckIndex(size_t index, size_t size) const
{
    if (index >= size) AfxThrowInvalidArgException();
}

TMenuItemData* CMenuExt::NewRecord(int position, UINT_PTR id, const CString& text, BOOL popup, BOOL barItem)
{
    TMenuItemData* record = nullptr;
    if (!SafeNew(record)) return nullptr;
    record->nID = static_cast<int>(id);
    record->bPopup = popup;
    record->bBarItem = barItem;
    record->strText = text;
    record->nPosition = position;
    record->pStyle = m_pStyle;
    return record;
}

BOOL CMenuExt::Reattach(int position, TMenuItemData* record)
{
    const UINT state = ::GetMenuState(m_hMenu, static_cast<UINT>(position), MF_BYPOSITION);
    if (state == 0xFFFFFFFFu) return FALSE;
    const HMENU sub = ::GetSubMenu(m_hMenu, position);
    const UINT keep = state & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR | MF_MENUBREAK |
                               MF_MENUBARBREAK);
    const UINT_PTR id = sub ? reinterpret_cast<UINT_PTR>(sub) : ::GetMenuItemID(m_hMenu, position);
    return ::ModifyMenu(m_hMenu, static_cast<UINT>(position), MF_BYPOSITION | MF_OWNERDRAW | keep, id,
                        reinterpret_cast<LPCSTR>(record));
}

void CMenuExt::FreeRecord(TMenuItemData* record)
{
    if (!record) return;
    DropBackground(*record);
    SafeDelete(record);
}

void CMenuExt::MakeOwnerDraw(BOOL barItem)
{
    if (!m_bOwnerDraw || !m_hMenu) return;
    const int count = GetMenuItemCount();
    for (int position = 0; position < count; ++position) {
        const HMENU sub = ::GetSubMenu(m_hMenu, position);
        TMenuItemData* record = NewRecord(position, GetMenuItemID(position), MenuString(m_hMenu, position),
                                          sub != nullptr, barItem);
        // A record that cannot be made or attached leaves a plain item with its text.
        if (record && !Reattach(position, record)) {
            FreeRecord(record);
            record = nullptr;
        }
        m_Items.push_back(record);
        if (sub) GetSubMenu(position);
    }
}

CMenuExt* CMenuExt::GetSubMenu(int position, int expectedCount)
{
    if (position < 0) return nullptr;
    const size_t at = static_cast<size_t>(position);
    const bool trusted = expectedCount == -1 || expectedCount == static_cast<int>(m_SubMenus.size());
    if (trusted && at < m_SubMenus.size() && m_SubMenus[at]) return m_SubMenus[at];
    const HMENU sub = ::GetSubMenu(m_hMenu, position);
    if (!sub || sub == m_hMenu) return nullptr;
    CMenuExt* wrapper = nullptr;
    try {
        wrapper = new CMenuExt(m_pStyle, FALSE);
    } catch (...) {
        return nullptr;
    }
    if (m_SubMenus.size() <= at) m_SubMenus.resize(at + 1, nullptr);
    // A wrapper disregarded here lets go of the handles; the menu itself stays.
    if (m_SubMenus[at]) m_SubMenus[at]->DetachTree();
    SafeDelete(m_SubMenus[at]);
    m_SubMenus[at] = wrapper;
    if (!wrapper->Attach(sub)) {
        m_SubMenus[at] = nullptr;
        SafeDelete(wrapper);
        return nullptr;
    }
    wrapper->MakeOwnerDraw(FALSE);
    if (at < m_Items.size() && m_Items[at]) m_Items[at]->pSubMenu = wrapper;
    return wrapper;
}

BOOL CMenuExt::AppendMenu(BOOL popup, UINT flags, UINT_PTR id, LPCSTR text)
{
    if (!::AppendMenu(m_hMenu, flags | (popup ? MF_POPUP : 0), id, text)) return FALSE;
    if (!m_bOwnerDraw) return TRUE;
    const int position = GetMenuItemCount() - 1;
    TMenuItemData* record = NewRecord(position, popup ? GetMenuItemID(position) : id, text, popup, FALSE);
    if (record && !Reattach(position, record)) {
        FreeRecord(record);
        record = nullptr;
    }
    // Items removed from the handle directly leave more records than items: the surplus is kept
    // (a shifted item may still draw with one of them) and freed with the menu.
    while (m_Items.size() > static_cast<size_t>(position)) {
        if (m_Items.back()) m_Retired.push_back(m_Items.back());
        m_Items.pop_back();
    }
    m_Items.resize(static_cast<size_t>(position), nullptr);
    m_Items.push_back(record);
    if (popup && record) record->pSubMenu = GetSubMenu(position);
    return TRUE;
}

BOOL CMenuExt::InsertMenu(BOOL popup, int position, UINT flags, UINT_PTR id, LPCSTR text)
{
    if (position >= GetMenuItemCount()) return AppendMenu(popup, flags, id, text);
    if (position < 0) return FALSE;
    if (!::InsertMenu(m_hMenu, static_cast<UINT>(position), MF_BYPOSITION | flags | (popup ? MF_POPUP : 0),
                      id, text))
        return FALSE;
    if (!m_bOwnerDraw) return TRUE;
    TMenuItemData* record = NewRecord(position, popup ? GetMenuItemID(position) : id, text, popup, FALSE);
    if (record && !Reattach(position, record)) {
        FreeRecord(record);
        record = nullptr;
    }
    const size_t at = std::min(static_cast<size_t>(position), m_Items.size());
    m_Items.insert(m_Items.begin() + static_cast<std::ptrdiff_t>(at), record);
    if (at < m_SubMenus.size())
        m_SubMenus.insert(m_SubMenus.begin() + static_cast<std::ptrdiff_t>(at), nullptr);
    for (size_t i = at + 1; i < m_Items.size(); ++i)
        if (m_Items[i]) {
            m_Items[i]->nPosition = static_cast<int>(i);
            Reattach(static_cast<int>(i), m_Items[i]);
        }
    if (popup && record) record->pSubMenu = GetSubMenu(position);
    return TRUE;
}

int CMenuExt::PositionOfId(UINT id) const
{
    const int count = GetMenuItemCount();
    for (int position = 0; position < count; ++position)
        if (!::GetSubMenu(m_hMenu, position) && GetMenuItemID(position) == id) return position;
    return -1;
}

BOOL CMenuExt::RemoveMenu(UINT item, UINT flags)
{
    int position = static_cast<int>(item);
    if (!(flags & MF_BYPOSITION)) {
        position = PositionOfId(item);
        if (position < 0) {
            for (CMenuExt* sub : m_SubMenus)
                if (sub && sub->RemoveMenu(item, flags)) return TRUE;
            return FALSE;
        }
    }
    if (!::RemoveMenu(m_hMenu, static_cast<UINT>(position), MF_BYPOSITION)) return FALSE;
    if (!m_bOwnerDraw) return TRUE;
    const size_t at = static_cast<size_t>(position);
    CheckIndex(at, m_Items.size());
    TMenuItemData* removed = m_Items[at];
    const BOOL wasBarItem = removed && removed->bBarItem;
    m_Items.erase(m_Items.begin() + static_cast<std::ptrdiff_t>(at));
    FreeRecord(removed);
    if (at < m_SubMenus.size()) {
        // The removed popup stays a menu of its own, as RemoveMenu leaves it.
        if (m_SubMenus[at]) m_SubMenus[at]->DetachTree();
        SafeDelete(m_SubMenus[at]);
        m_SubMenus.erase(m_SubMenus.begin() + static_cast<std::ptrdiff_t>(at));
    }
    for (size_t i = at; i < m_Items.size(); ++i) {
        if (!m_Items[i]) continue;
        m_Items[i]->nPosition = static_cast<int>(i);
        if (wasBarItem && m_Items[i]->bBarItem) {
            m_Items[i]->rcBarItem = RECT{};
            ::QxSetMenuBarItemRect(m_hMenu, static_cast<UINT>(i), nullptr);
        }
    }
    return TRUE;
}

TMenuItemData* CMenuExt::FindItem(UINT id, CMenuExt** owner)
{
    for (TMenuItemData* record : m_Items)
        if (record && !record->bPopup && record->nID == static_cast<int>(id)) {
            if (owner) *owner = this;
            return record;
        }
    for (CMenuExt* sub : m_SubMenus)
        if (sub)
            if (TMenuItemData* found = sub->FindItem(id, owner)) return found;
    return nullptr;
}

CMenuExt* CMenuExt::FindSubMenu(const CString& text, BOOL ignoreAmpersands, BOOL searchOneLevelDown)
{
    auto matches = [&](const TMenuItemData* record) {
        if (!record) return false;
        CString entry = record->strText;
        if (ignoreAmpersands) entry.Replace("&", "");
        return entry == text;
    };
    for (size_t i = 0; i < m_Items.size(); ++i)
        if (m_Items[i] && m_Items[i]->bPopup && matches(m_Items[i])) return GetSubMenu(static_cast<int>(i));
    if (!searchOneLevelDown) return nullptr;
    for (CMenuExt* sub : m_SubMenus) {
        if (!sub) continue;
        for (size_t i = 0; i < sub->m_Items.size(); ++i)
            if (matches(sub->m_Items[i]))
                return sub->m_Items[i]->bPopup ? sub->GetSubMenu(static_cast<int>(i)) : sub;
    }
    return nullptr;
}

void CMenuExt::SetItemText(UINT id, const CString& text)
{
    if (TMenuItemData* record = FindItem(id, nullptr)) {
        record->strText = text;
        record->strAccel.Empty();
        record->bHasAccel = record->bAccelParsed = FALSE;
    }
}

void CMenuExt::SetItemImage(UINT id, int image, int mode)
{
    TMenuItemData* record = FindItem(id, nullptr);
    if (!record) return;
    if (mode == 0 || mode == 2) record->nImage2 = image;
    if (mode == 1 || mode == 2) record->nImage = image;
}

void CMenuExt::AddToolBar(CToolBar* toolBar)
{
    if (!toolBar || std::find(m_ToolBars.begin(), m_ToolBars.end(), toolBar) != m_ToolBars.end()) return;
    m_ToolBars.push_back(toolBar);
    for (UINT message : {TB_GETIMAGELIST, TB_GETDISABLEDIMAGELIST}) {
        const auto source = reinterpret_cast<HIMAGELIST>(toolBar->SendMessage(message));
        CImageList* copy = nullptr;
        if (source && SafeNew(copy) && !copy->Attach(::ImageList_Duplicate(source))) SafeDelete(copy);
        m_ImageLists.push_back(copy);
    }
}

void CMenuExt::AddToolBarImages(CToolBar* toolBar)
{
    if (!toolBar) return;
    const int count = static_cast<int>(toolBar->SendMessage(TB_BUTTONCOUNT));
    for (int i = 0; i < count; ++i) {
        TBBUTTON button{};
        if (!toolBar->SendMessage(TB_GETBUTTON, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&button)))
            continue;
        if (button.fsStyle != 0) continue;
        CMenuExt* owner = nullptr;
        TMenuItemData* record = FindItem(static_cast<UINT>(button.idCommand), &owner);
        if (!record || !owner) continue;
        owner->AddToolBar(toolBar);
        const auto at = std::find(owner->m_ToolBars.begin(), owner->m_ToolBars.end(), toolBar);
        const int bar = static_cast<int>(at - owner->m_ToolBars.begin());
        record->nImageList = 2 * bar;
        record->nImageList2 = 2 * bar + 1;
        record->nImage = record->nImage2 = button.iBitmap;
    }
    m_bImagesAdded = TRUE;
}

void CMenuExt::ResetBarCache()
{
    for (TMenuItemData* record : m_Items)
        if (record) DropBackground(*record);
}

// ---- measuring ------------------------------------------------------------------------------------------

void CMenuExt::MeasureMenuItem(MEASUREITEMSTRUCT* mis, CWnd* owner)
{
    if (!mis || !owner || !owner->GetSafeHwnd()) return;
    auto* item = reinterpret_cast<TMenuItemData*>(mis->itemData);
    if (!item || !item->pStyle) return;
    stMenuExtStyle& s = *item->pStyle;
    CSavedDC saved(owner);
    CDC* dc = saved.GetDC();
    if (!dc) return;
    if (CFont* font = ItemFontFor(*item, owner)) dc->SelectObject(font);
    RECT text{0, 0, 0, 0};
    if (!item->strText.IsEmpty()) dc->DrawText(item->strText, &text, kMeasureFormat);
    int width = 0, height = 0;
    if (item->bBarItem) {
        width = Width(text) + s.BarItemMargins[0] + s.BarItemMargins[2];
        height = std::max(Height(text) + s.BarItemMargins[1] + s.BarItemMargins[3], kMinBarHeight);
    } else if (item->strText.IsEmpty()) {
        width = kSeparatorWidth;
        height = kSeparatorHeight;
    } else {
        width = Width(text) + s.TextMargins[0] + s.TextMargins[2] + s.IconSize[0] + 2 * s.IconMargins[0];
        height = Height(text) + s.TextMargins[1] + s.TextMargins[3];
        const int iconHeight = s.IconSize[1] + 2 * s.IconMargins[1];
        if (item->nID == 0) {
            height = s.TextMargins[1] + s.TextMargins[3] + 1;
        } else if (height < iconHeight) {
            // The style grows once for this font; the next measure already fits.
            const int half = (iconHeight - height) / 2;
            s.TextMargins[1] += half;
            s.TextMargins[3] += half;
            height = iconHeight;
        }
        height = std::max(height, kMinPopupHeight);
    }
    mis->itemWidth = static_cast<UINT>(width);
    mis->itemHeight = static_cast<UINT>(height);
}

void CMenuExt::MeasureItem(MEASUREITEMSTRUCT* mis)
{
    MeasureMenuItem(mis, m_pStyle ? m_pStyle->Owner : nullptr);
}

// ---- painting ---------------------------------------------------------------------------------------------

BOOL CMenuExt::DrawMenuItem(DRAWITEMSTRUCT* dis)
{
    if (!dis || dis->CtlType != ODT_MENU) return FALSE;
    CMenuExt* menu = FromHandlePermanent(reinterpret_cast<HMENU>(dis->hwndItem));
    if (!menu) return FALSE;
    menu->DrawItem(dis);
    return TRUE;
}

CImageList* CMenuExt::ListAt(int index) const
{
    return index >= 0 && static_cast<size_t>(index) < m_ImageLists.size()
               ? m_ImageLists[static_cast<size_t>(index)]
               : nullptr;
}

void CMenuExt::DrawItem(DRAWITEMSTRUCT* dis)
{
    if (!dis || !dis->hDC) return;
    auto* item = reinterpret_cast<TMenuItemData*>(dis->itemData);
    if (!item || !item->pStyle) return;
    CDC* target = CDC::FromHandle(dis->hDC);
    const RECT& rcItem = dis->rcItem;
    const int extra = item->bBarItem ? 0 : kPopupExtraWidth;
    const int w = Width(rcItem) + extra, h = Height(rcItem);
    if (w <= 0 || h <= 0) return;
    CDC memory;
    CBitmap bitmap;
    if (!memory.CreateCompatibleDC(target) || !bitmap.CreateCompatibleBitmap(target, w, h)) return;
    CBitmap* oldBitmap = memory.SelectObject(&bitmap);
    memory.FillSolidRect(0, 0, w, h, kKey);
    const RECT rc{0, 0, Width(rcItem), h};
    if (item->bBarItem)
        DrawBarItem(&memory, *dis, *item, rc);
    else
        DrawPopupItem(&memory, *dis, *item, rc);
    if (item->bBarItem)
        target->TransparentBlt(rcItem.left, rcItem.top, Width(rcItem), h, &memory, 0, 0, Width(rcItem), h,
                               kKey);
    else
        target->BitBlt(rcItem.left, rcItem.top, Width(rcItem), h, &memory, 0, 0, SRCCOPY);
    memory.SelectObject(oldBitmap);
}

void CMenuExt::DrawPopupItem(CDC* dc, const DRAWITEMSTRUCT& dis, TMenuItemData& item, const RECT& rc)
{
    const stMenuExtStyle& s = *item.pStyle;
    const BOOL selected = (dis.itemState & ODS_SELECTED) != 0;
    const BOOL disabled = (dis.itemState & ODS_GRAYED) != 0;
    const BOOL checked = (dis.itemState & ODS_CHECKED) != 0;
    const COLORREF textColor = disabled ? s.GrayTextColor : m_bTopLevel ? s.BarTextColor : s.TextColor;
    const int column = s.IconSize[0] + 2 * s.IconMargins[0];
    RECT icon{rc.left + s.IconMargins[0], rc.top + s.IconMargins[1], 0, 0};
    icon.right = icon.left + s.IconSize[0];
    icon.bottom = icon.top + s.IconSize[1];
    RECT text{rc.left + s.TextMargins[0] + column, rc.top + s.TextMargins[1], rc.right,
              rc.bottom - s.TextMargins[3]};

    if (item.nID == 0) {
        dc->FillSolidRect(&rc, s.MenuColor);
        const RECT columnRect{rc.left, rc.top, rc.left + column, rc.bottom};
        FillGradientRect(dc, columnRect, s.IconColumnColors[0], s.IconColumnColors[1], GRADIENT_FILL_RECT_H);
        const int y = (rc.top + rc.bottom) / 2;
        dc->FillSolidRect(rc.left + s.TextMargins[0], y, Width(rc) - s.TextMargins[0], 1,
                          s.IconColumnColors[2]);
        return;
    }
    const BOOL highlight = selected && (!disabled || s.HighlightDisabled) &&
                           (dis.itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) != 0;
    if (highlight) {
        dc->FillSolidRect(&rc, disabled ? s.DisabledHighlightColor : s.HighlightColor);
        CBrush frame(s.HighlightFrameColor);
        const RECT framed{rc.left, rc.top, rc.right - 2, rc.bottom - 1};
        dc->FrameRect(&framed, &frame);
    } else {
        dc->FillSolidRect(&rc, s.MenuColor);
        const RECT columnRect{rc.left, rc.top, rc.left + column, rc.bottom};
        FillGradientRect(dc, columnRect, s.IconColumnColors[0], s.IconColumnColors[1], GRADIENT_FILL_RECT_H);
    }

    if (checked) {
        CBitmap check;
        if (check.LoadOEMBitmap(OBM_CHECK)) {
            BITMAP bm{};
            check.GetBitmap(&bm);
            CDC checkDC;
            checkDC.CreateCompatibleDC(dc);
            CBitmap* old = checkDC.SelectObject(&check);
            const int x = icon.left + (Width(icon) - bm.bmWidth) / 2 + 1;
            const int y = icon.top + (Height(icon) - bm.bmHeight) / 2 + 2;
            dc->TransparentBlt(x, y, bm.bmWidth, bm.bmHeight, &checkDC, 0, 0, bm.bmWidth, bm.bmHeight,
                               RGB(255, 255, 255));
            checkDC.SelectObject(old);
        }
    } else {
        DrawItemImage(dc, item, icon, disabled);
    }

    if (CFont* font = ItemFontFor(item, s.Owner)) dc->SelectObject(font);
    dc->SetBkMode(TRANSPARENT);
    if (!item.bAccelParsed) SplitAccelerator(item);
    RECT accel{rc.left, text.top, rc.right - kAccelRightGap, text.bottom};
    ::OffsetRect(&text, 0, -1);
    constexpr UINT kTextFormat = DT_VCENTER | DT_SINGLELINE | DT_EXPANDTABS;
    constexpr UINT kAccelFormat = DT_RIGHT | DT_VCENTER | DT_SINGLELINE;
    if (s.TextShadowOn && !disabled && s.TextColor != s.TextShadowColor) {
        dc->SetTextColor(s.TextShadowColor);
        RECT shadow = text, accelShadow = accel;
        OffsetByDirection(shadow, s.ShadowDirection, 1);
        OffsetByDirection(accelShadow, s.ShadowDirection, 1);
        ::OffsetRect(&shadow, -1, 1);
        ::OffsetRect(&accelShadow, -1, 1);
        dc->DrawText(item.strText, &shadow, kTextFormat);
        if (item.bHasAccel) dc->DrawText(item.strAccel, &accelShadow, kAccelFormat);
    }
    dc->SetTextColor(textColor);
    dc->DrawText(item.strText, &text, kTextFormat);
    if (item.bHasAccel) dc->DrawText(item.strAccel, &accel, kAccelFormat);
}

void CMenuExt::DrawItemImage(CDC* dc, const TMenuItemData& item, RECT icon, BOOL disabled)
{
    CImageList* list = ListAt(item.nImageList2);
    int image = item.nImage2;
    if (!list || image < 0) {
        list = ListAt(item.nImageList);
        image = item.nImage;
    }
    if (!list || image < 0 || image >= list->GetImageCount()) return;
    const stMenuExtStyle& s = *item.pStyle;
    int cx = 0, cy = 0;
    ::ImageList_GetIconSize(list->GetSafeHandle(), &cx, &cy);
    if (cy != s.IconSize[1]) ::OffsetRect(&icon, 0, (s.IconSize[1] - cy) / 2);
    if (!disabled) {
        list->Draw(dc, image, CPoint(icon.left, icon.top), ILD_TRANSPARENT);
        return;
    }
    // Greyed: the image recoloured in the grey text colour over a key background.
    CQXBitmap grey;
    if (!grey.CreateCompatibleBitmap(dc, cx, cy)) return;
    {
        CDC scratch;
        scratch.CreateCompatibleDC(dc);
        CBitmap* old = scratch.SelectObject(&grey);
        scratch.FillSolidRect(0, 0, cx, cy, kKey);
        list->Draw(&scratch, image, CPoint(0, 0), ILD_TRANSPARENT);
        scratch.SelectObject(old);
    }
    // Dark parts take the grey text colour, light ones fade into the menu.
    stColorMap map;
    map.BaseColor = s.GrayTextColor;
    map.DarkColor = s.MenuColor;
    map.KeyColor = kKey;
    grey.Colorize(map);
    // The bitmap stays selected in its own DC after colourising.
    const COLORREF key = grey.m_pBitmapDC ? grey.m_pBitmapDC->GetPixel(0, 0) : kKey;
    grey.DrawTransparentBlt(dc, icon.left, icon.top, key);
}

void CMenuExt::KeepBarBackground(TMenuItemData& item)
{
    if (!item.pBarBackDC) return;
    const RECT& r = item.rcBarItem;
    BITMAP bm{};
    const bool fresh = item.pBackBitmap && item.pBackBitmap->GetBitmap(&bm) && bm.bmWidth == Width(r) &&
                       bm.bmHeight == Height(r);
    if (!fresh) {
        DropBackground(item);
        if (!SafeNew(item.pBackDC) || !item.pBackDC->CreateCompatibleDC(item.pBarBackDC) ||
            !SafeNew(item.pBackBitmap) ||
            !item.pBackBitmap->CreateCompatibleBitmap(item.pBarBackDC, std::max(Width(r), 1),
                                                      std::max(Height(r), 1)))
            return DropBackground(item);
        item.pOldObject = item.pBackDC->SelectObject(item.pBackBitmap);
    }
    item.pBackDC->BitBlt(0, 0, Width(r), Height(r), item.pBarBackDC, r.left, r.top, SRCCOPY);
}

void CMenuExt::DrawBarItem(CDC* dc, const DRAWITEMSTRUCT& dis, TMenuItemData& item, const RECT& rc)
{
    const stMenuExtStyle& s = *item.pStyle;
    const BOOL selected = (dis.itemState & ODS_SELECTED) != 0;
    const BOOL disabled = (dis.itemState & ODS_GRAYED) != 0;
    const COLORREF textColor = disabled ? s.GrayTextColor : m_bTopLevel ? s.BarTextColor : s.TextColor;
    item.rcBarItem = dis.rcItem;
    if (selected && (!disabled || s.HighlightDisabled) && (dis.itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) {
        item.bHot = FALSE;
        if (s.BarTransparent) KeepBarBackground(item);
        if (s.BarRoundHighlight)
            FillRoundHighlight(dc, rc, BarHighlight(s));
        else
            dc->FillSolidRect(&rc, s.MenuColor);
    } else if (item.bHot && s.BarHotTracking) {
        FillRoundHighlight(dc, rc, BarHighlight(s));
    } else if (!s.BarTransparent) {
        dc->FillSolidRect(&rc, s.BarColor);
    } else if (m_bActive && item.pBackDC) {
        dc->BitBlt(rc.left, rc.top, Width(rc), Height(rc), item.pBackDC, 0, 0, SRCCOPY);
    }

    if (CFont* font = ItemFontFor(item, s.Owner)) dc->SelectObject(font);
    dc->SetBkMode(TRANSPARENT);
    RECT text{rc.left + 2, rc.top + 3 - 2, rc.right, rc.bottom - 2};
    if (item.bHot) ::OffsetRect(&text, s.BarHotTextOffset[0], s.BarHotTextOffset[1]);
    constexpr UINT kFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_EXPANDTABS;
    const BOOL outline = s.BarOutlineOn && s.BarOutlineColor != CLR_INVALID && !item.bHot;
    if (s.BarShadowOn && s.BarTextColor != s.BarTextShadowColor) {
        RECT shadow = text;
        OffsetByDirection(shadow, s.BarShadowDirection, 1);
        if (outline)
            DrawTextOutline(dc, item.strText, shadow, s.BarOutlineWidth, s.BarTextShadowColor, kFormat);
        dc->SetTextColor(s.BarTextShadowColor);
        dc->DrawText(item.strText, &shadow, kFormat);
    }
    if (outline) DrawTextOutline(dc, item.strText, text, s.BarOutlineWidth, s.BarOutlineColor, kFormat);
    dc->SetTextColor(textColor);
    dc->DrawText(item.strText, &text, kFormat);
}

void CMenuExt::DrawMenuBar(CDC* target, CDC* background, RECT* bar, BOOL active, int x, int y)
{
    if (!target || !bar || !m_hMenu) return;
    m_bActive = active;
    if (!m_pStyle) return;
    if (!m_pStyle->BarTransparent) target->FillSolidRect(bar, m_pStyle->BarColor);
    CWnd* owner = m_pStyle->Owner;
    int left = bar->left, tallest = 0;
    const POINT cursor{x, y};
    for (size_t i = 0; i < m_Items.size(); ++i) {
        TMenuItemData* item = m_Items[i];
        if (!item) continue;
        if (item->rcBarItem.right <= item->rcBarItem.left || item->rcBarItem.bottom <= item->rcBarItem.top) {
            MEASUREITEMSTRUCT mis{};
            mis.CtlType = ODT_MENU;
            mis.itemID = static_cast<UINT>(item->nID);
            mis.itemData = reinterpret_cast<ULONG_PTR>(item);
            MeasureMenuItem(&mis, owner);
            item->rcBarItem = RECT{left, bar->top, left + static_cast<int>(mis.itemWidth),
                                   bar->top + static_cast<int>(mis.itemHeight)};
        }
        tallest = std::max<int>(tallest, Height(item->rcBarItem));
        item->bHot = ::PtInRect(&item->rcBarItem, cursor);
        item->pBarBackDC = background;
        const UINT state = ::GetMenuState(m_hMenu, static_cast<UINT>(i), MF_BYPOSITION);
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_MENU;
        dis.itemID = static_cast<UINT>(item->nID);
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = (state & MF_GRAYED ? ODS_GRAYED : 0) | (state & MF_HILITE ? ODS_SELECTED : 0);
        dis.hwndItem = reinterpret_cast<HWND>(m_hMenu);
        dis.hDC = target->GetSafeHdc();
        dis.rcItem = item->rcBarItem;
        dis.itemData = reinterpret_cast<ULONG_PTR>(item);
        DrawItem(&dis);
        // The layer's bar tracking hit-tests the places painted here (device coordinates: the
        // window's own when the frame paints through its window DC).
        RECT placed = item->rcBarItem;
        target->LPtoDP(&placed);
        ::QxSetMenuBarItemRect(m_hMenu, static_cast<UINT>(i), &placed);
        left = item->rcBarItem.right;
    }
    bar->right = left;
    const int height = std::min<int>(tallest, Height(*bar));
    if (tallest > 0) bar->top = bar->bottom - height;
}
