#include "uilib/TabCtrlExt.h"

#include "platform/core/MessageMap.h"
#include "platform/gui/SystemMetrics.h"
#include "uilib/ControlSupport.h"
#include "uilib/DCGuards.h"

namespace {

// How far an unselected tab's face reaches toward the page.
constexpr int kFaceJoin = 5;
// The page's margin inside the client area.
constexpr int kPageMargin = 3;

} // namespace

BEGIN_MESSAGE_MAP(CTabCtrlExt, CTabCtrl)
ON_WM_ERASEBKGND()
ON_MESSAGE_REFLECT(WM_DRAWITEM, &CTabCtrlExt::OnReflectedDrawItem)
END_MESSAGE_MAP()

CTabCtrlExt::CTabCtrlExt()
    : m_nIdentifier(NextControlIdentifier()), m_crBk(GetSysColor(COLOR_BTNFACE)),
      m_crFace(GetSysColor(COLOR_BTNFACE))
{}

CTabCtrlExt::~CTabCtrlExt() = default;

COLORREF CTabCtrlExt::Change(COLORREF& member, COLORREF color)
{
    const COLORREF previous = member;
    if (color == previous) return previous;
    member = color;
    if (GetSafeHwnd()) {
        Invalidate(TRUE);
        UpdateWindow();
    }
    return previous;
}

COLORREF CTabCtrlExt::SetBkColor(COLORREF color)
{
    return Change(m_crBk, color);
}

COLORREF CTabCtrlExt::SetFaceColor(COLORREF color)
{
    return Change(m_crFace, color);
}

void CTabCtrlExt::FillItemFace(CDC* dc, const DRAWITEMSTRUCT& item)
{
    CRect face(item.rcItem);
    if (item.itemState != ODS_SELECTED) {
        const DWORD style = GetStyle();
        if (style & TCS_BOTTOM) {
            CRect client;
            GetClientRect(&client);
            if (face.bottom == client.bottom) face.top -= kFaceJoin;
        } else if (style & TCS_VERTICAL) {
            face.right += kFaceJoin;
        } else {
            face.bottom += kFaceJoin;
        }
    }
    dc->FillSolidRect(&face, m_crFace);
}

void CTabCtrlExt::DrawItem(LPDRAWITEMSTRUCT item)
{
    if (!item || item->CtlType != ODT_TAB) return;
    CDC* dc = CDC::FromHandle(item->hDC);
    CSavedDC saved(dc);
    FillItemFace(dc, *item);
    dc->SetBkColor(m_crFace);
    dc->SetBkMode(TRANSPARENT);
    if (CWnd* parent = GetParent())
        parent->SendMessage(UM_TABDRAWITEM, reinterpret_cast<WPARAM>(item),
                            static_cast<LPARAM>(m_nIdentifier));
}

LRESULT CTabCtrlExt::OnReflectedDrawItem(WPARAM, LPARAM lParam)
{
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    return TRUE;
}

BOOL CTabCtrlExt::OnEraseBkgnd(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    dc->FillSolidRect(&client, m_crBk);
    CRect page = client;
    page.DeflateRect(kPageMargin, kPageMargin);
    // With no tab selected the rectangle stays empty and the cut edge is 0.
    CRect selected(0, 0, 0, 0);
    const int current = static_cast<int>(SendMessage(TCM_GETCURSEL));
    SendMessage(TCM_GETITEMRECT, static_cast<WPARAM>(current), reinterpret_cast<LPARAM>(&selected));
    const DWORD style = GetStyle();
    if (style & TCS_BOTTOM)
        page.bottom = selected.top;
    else if (style & TCS_VERTICAL)
        page.left = selected.right;
    else
        page.top = selected.bottom;
    dc->FillSolidRect(&page, m_crFace);
    if (CWnd* parent = GetParent())
        parent->SendMessage(UM_TABERASEBKGND, reinterpret_cast<WPARAM>(dc),
                            static_cast<LPARAM>(m_nIdentifier));
    return TRUE;
}
