/*
 * Gives graph windows their shared drawing, quote, menu, locking, cursor and decimal precision
 * helpers. Most work only on what the caller passes in and keep nothing between calls. The idle
 * cursor is a cycle over one caller-owned flag: a mouse move clears it and restarts a timer, the
 * timer sets it, and the cursor helper reads it. Precision has a saved state, since stepping it
 * writes the per-symbol profile entry that resolving it later reads.
 */
#include "graphs/GraphHelpers.h"

#include <algorithm>
#include <iterator>

#include "foundation/time/MarketTimeFrame.h"
#include "graphs/GraphsResource.h"
#include "platform/core/Clock.h"
#include "platform/core/Messages.h"
#include "platform/gui/Menus.h"
#include "platform/module/Profile.h"
#include "portfolio/Investment.h"

// The caller fills points 0 to 3 and this fills 4 and 5, so the array needs all six. With a tick
// length of 4, a point 2 at (50, 20) gives a left tick ending at (46, 20).
void DrawPriceBar(CDC* dc, int tickLength, POINT points[6])
{
    if (!dc || !points) return;
    points[4] = POINT{points[2].x - tickLength, points[2].y};
    points[5] = POINT{points[3].x + tickLength, points[3].y};
    dc->MoveTo(points[0]);
    dc->LineTo(points[1]);
    dc->MoveTo(points[2]);
    dc->LineTo(points[4]);
    dc->MoveTo(points[3]);
    dc->LineTo(points[5]);
}

BOOL DrawEdgeRect(CDC* dc, RECT rect, UINT edge, COLORREF fill)
{
    if (!dc || rect.right <= rect.left || rect.bottom <= rect.top) return FALSE;
    // A fill of 0xFFFFFFFF means no fill: only the edge is drawn and the background stays.
    if (fill != 0xFFFFFFFFu) dc->FillSolidRect(&rect, fill);
    return dc->DrawEdge(&rect, edge, BF_RECT);
}

// Measures first, then centres the measured box: text 40 wide in an area from 0 to 100 starts at
// 30. Text larger than the area spills over evenly on both sides.
void DrawTextCentred(CDC& dc, const CString& text, const RECT& area)
{
    RECT measured = area;
    dc.DrawText(text, &measured, DT_CALCRECT | DT_CENTER);
    const int w = measured.right - measured.left, h = measured.bottom - measured.top;
    RECT centred{area.left + (area.right - area.left - w) / 2, area.top + (area.bottom - area.top - h) / 2, 0,
                 0};
    centred.right = centred.left + w;
    centred.bottom = centred.top + h;
    dc.DrawText(text, &centred, DT_CENTER);
}

// The search includes the quote passed in, so a caller looping over sales must step past each one
// found. On FALSE the pointer is unchanged.
BOOL FindNextSale(const TFinancialQuote** quote, const TFinancialQuote* end)
{
    if (!quote || !*quote || !end) return FALSE;
    for (const TFinancialQuote* q = *quote; q < end; ++q) {
        if (IsPricedSale(*q)) {
            *quote = q;
            return TRUE;
        }
    }
    return FALSE;
}

// Equal heights give FALSE both ways, the strict ordering std::sort requires.
BOOL IsTallerBar(const stBarRecord* a, const stBarRecord* b)
{
    return a->rect.bottom - a->rect.top > b->rect.bottom - b->rect.top ? TRUE : FALSE;
}

// Reorders the caller's array. Painting the tallest first leaves shorter bars visible where they
// overlap.
int FillBarsTallestFirst(CDC* dc, stBarRecord* bars, int count)
{
    if (!dc || !bars || count <= 0) return 0;
    std::sort(bars, bars + count,
              [](const stBarRecord& a, const stBarRecord& b) { return IsTallerBar(&a, &b) != FALSE; });
    int filled = 0;
    // After the sort, the first bar without height means the rest have none either.
    for (; filled < count && bars[filled].rect.bottom - bars[filled].rect.top > 0; ++filled)
        dc->FillSolidRect(&bars[filled].rect, bars[filled].color);
    return filled;
}

// Returns -2 with no bid or ask, otherwise 1 nearer the ask, -1 nearer the bid and 0 at the
// midpoint. Bid 10, ask 11 and last 10.75 give p = 0.5, hence 1.
int GetTradeType(const TFinancialQuote& quote)
{
    const float bid = quote.Bid, ask = quote.Ask, last = quote.Last;
    if (bid == 0.0f && ask == 0.0f) return -2;
    if (ask == bid) return last == bid ? 0 : last > bid ? 1 : -1;
    // A crossed market has no usable midpoint, so only a sale above the lower price, the ask,
    // counts as 1.
    if (ask < bid) return last > ask ? 1 : -1;
    const float p = 2.0f * (last - bid) / (ask - bid) - 1.0f;
    return p == 0.0f ? 0 : p > 0.0f ? 1 : -1;
}

void RemoveMenuItemById(HMENU menu, UINT id, bool withSeparator)
{
    const int n = ::GetMenuItemCount(menu);
    for (int i = 0; i < n; ++i) {
        if (::GetMenuItemID(menu, i) != id) continue;
        // The separator goes first, because removing the item would shift it down to position i.
        if (withSeparator && i + 1 < n && ::GetMenuState(menu, i + 1, MF_BYPOSITION) & MF_SEPARATOR)
            ::RemoveMenu(menu, static_cast<UINT>(i + 1), MF_BYPOSITION);
        ::RemoveMenu(menu, static_cast<UINT>(i), MF_BYPOSITION);
        return;
    }
}

void RemoveLastMenuItems(HMENU menu, int count)
{
    for (int i = 0; i < count; ++i) {
        // Counted again each turn, as every removal shortens the menu; a count beyond its size
        // just empties it.
        const int n = ::GetMenuItemCount(menu);
        if (n > 0) ::RemoveMenu(menu, static_cast<UINT>(n - 1), MF_BYPOSITION);
    }
}

void PrepareOnlineResources(HMENU menu, int position, const CInvestment& investment)
{
    constexpr int kStockType = 0;
    constexpr int kFundType = 1;
    constexpr int kIndexType = 2;
    const HMENU online = ::GetSubMenu(menu, position);
    if (!online) return;
    const int type = investment.SecurityType;
    if (type == kStockType) {
        const bool web = !investment.Contact.Website.IsEmpty();
        const bool mail = !investment.Contact.EMail.IsEmpty();
        if (!web && !mail) {
            RemoveMenuItemById(online, ID_RT_LINK_EMAIL, true);
            RemoveMenuItemById(online, ID_RT_LINK_WEBSITE, false);
        } else {
            if (!web) RemoveMenuItemById(online, ID_RT_LINK_WEBSITE, false);
            if (!mail) RemoveMenuItemById(online, ID_RT_LINK_EMAIL, false);
        }
    } else if (type == kFundType || type == kIndexType) {
        const UINT keep[] = {ID_RT_LINK_CHART, ID_RT_LINK_MESSAGES};
        // Runs backwards so that a removal doesn't shift positions still to be visited. Separators
        // and submenus match neither kept id, so they go too.
        for (int i = ::GetMenuItemCount(online) - 1; i >= 0; --i) {
            const UINT id = ::GetMenuItemID(online, i);
            if (std::find(std::begin(keep), std::end(keep), id) == std::end(keep))
                ::RemoveMenu(online, static_cast<UINT>(i), MF_BYPOSITION);
        }
    } else {
        ::RemoveMenu(menu, static_cast<UINT>(position), MF_BYPOSITION);
    }
}

// Searches depth first. The position is relative to the owner, which may be a nested submenu, and
// both outputs are written only on TRUE.
BOOL FindMenuCommand(HMENU menu, UINT id, HMENU* owner, int* position)
{
    const int n = ::GetMenuItemCount(menu);
    for (int i = 0; i < n; ++i) {
        if (const HMENU sub = ::GetSubMenu(menu, i)) {
            if (FindMenuCommand(sub, id, owner, position)) return TRUE;
        } else if (::GetMenuItemID(menu, i) == id) {
            *owner = menu;
            *position = i;
            return TRUE;
        }
    }
    return FALSE;
}

BOOL RemoveMenuCommand(HMENU menu, UINT id)
{
    HMENU owner = nullptr;
    int i = 0;
    if (!FindMenuCommand(menu, id, &owner, &i)) return FALSE;
    return ::RemoveMenu(owner, static_cast<UINT>(i), MF_BYPOSITION);
}

CGraphBufferLock::CGraphBufferLock(CCriticalSection* lock) : m_pLock(lock)
{
    if (!m_pLock || m_pLock->Lock(0)) return;
    // The condition itself takes the lock when it succeeds, so nothing locks again afterwards and
    // the destructor's single Unlock balances it.
    WaitServingSentMessages([this] { return m_pLock->Lock(0) != FALSE; }, 1, INFINITE);
}

CGraphBufferLock::~CGraphBufferLock()
{
    if (m_pLock) m_pLock->Unlock();
}

void ForwardGraphMouseMove(CWnd& graph, CWnd* host, UINT flags, CPoint point, std::atomic<int>& idle,
                           UINT timer, UINT idleMs)
{
    if (host && host->GetSafeHwnd()) {
        // Goes through screen coordinates, since the two windows' client origins can differ.
        CPoint at = point;
        graph.ClientToScreen(&at);
        host->ScreenToClient(&at);
        host->SendMessage(WM_MOUSEMOVE, flags, MAKELPARAM(at.x, at.y));
    }
    idle = 0;
    // Setting a running timer's id again restarts it, so it fires only after idleMs without a
    // move.
    graph.SetTimer(timer, idleMs, nullptr);
}

BOOL HandleGraphIdleTimer(CWnd& graph, UINT_PTR id, UINT timer, std::atomic<int>& idle,
                          const std::atomic<int>& hide)
{
    if (id != timer) return FALSE;
    // One shot: the next mouse move starts the timer again.
    graph.KillTimer(timer);
    idle = 1;
    if (hide == 1) ::SetCursor(nullptr);
    return TRUE;
}

BOOL HideIdleGraphCursor(const std::atomic<int>& idle, const std::atomic<int>& hide)
{
    if (!(idle == 1 && hide == 1)) return FALSE;
    ::SetCursor(nullptr);
    return TRUE;
}

namespace {

constexpr LPCSTR kGraphPrecisionSection = "AdvGraphsBase";
constexpr LPCSTR kGraphPrecisionEntry = "%s-DecPrec";
constexpr int kMarketHoursSlackSeconds = 300;

CString GraphPrecisionEntry(const CString& symbol)
{
    CString entry;
    entry.Format(kGraphPrecisionEntry, symbol.GetString());
    return entry;
}

} // namespace

// Length is tested first: "ABC" gives 2, "ABCD" 3 and "EUR/USD" 4.
int DefaultGraphPrecision(const CString& symbol)
{
    if (symbol.GetLength() <= 3) return 2;
    return symbol.Find('/') < 0 ? 3 : 4;
}

// A precision of -1 means unset and falls back to the profile. If nothing is stored either, -1
// comes back unclamped, so the caller must handle it.
int ResolveGraphPrecision(const CString& symbol, int precision)
{
    if (precision == -1)
        precision = static_cast<int>(
            GetProfileInt(kGraphPrecisionSection, GraphPrecisionEntry(symbol), static_cast<UINT>(-1)));
    return precision == -1 ? -1 : std::clamp(precision, 0, kMaxGraphPrecision);
}

int StepGraphPrecision(const CString& symbol, int current, int step)
{
    const int next = std::clamp(current + step, 0, kMaxGraphPrecision);
    // Stepping against a limit changes nothing and writes nothing.
    if (next != current) WriteProfileInt(kGraphPrecisionSection, GraphPrecisionEntry(symbol), next);
    return next;
}

void UpdateGraphDisplayRanges(TRange<CTimeEx>& currentDay, TRange<CTimeEx>& marketHours)
{
    const CTime now(QxNow());
    currentDay.SetRange(CTimeEx(GetPeriodBoundary(now, 1, 2)), CTimeEx(GetPeriodBoundary(now, 0, 2)));
    const CTime open = GetTradingDayOpen(nullptr), close = GetTradingDayClose(nullptr);
    // Widens market hours by five minutes at each end: an open of 9:30 starts the range at 9:25.
    marketHours.SetRange(CTimeEx(open - CTimeSpan(kMarketHoursSlackSeconds)),
                         CTimeEx(close + CTimeSpan(kMarketHoursSlackSeconds)));
}
