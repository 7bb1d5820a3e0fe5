// Small helpers the graph windows, the mini chart and the portfolio list's pop-ups share: drawing,
// quotes, menus, the idle cursor, and the real-time graphs' price precision and display ranges.
#pragma once

#include <atomic>

#include "foundation/market/TFinancialQuote.h"
#include "platform/core/Sync.h"
#include "platform/core/Wnd.h"
#include "platform/gui/DC.h"
#include "platform/gui/Menus.h"

// One open-high-low-close bar in the current pen: points 0 and 1 are low and high, 2 the open
// (its tick goes left), 3 the close (its tick goes right); the tick ends go into points 4 and 5.
void DrawPriceBar(CDC* dc, int tickLength, POINT points[6]);

// Fills the rectangle unless the colour is 0xFFFFFFFF, then draws a 3-D edge round it; FALSE
// without a device context or for an empty rectangle.
BOOL DrawEdgeRect(CDC* dc, RECT rect, UINT edge, COLORREF fill);

// Draws the text (its lines centred on each other) in the middle of the area, in the device
// context's font, colour and background mode.
void DrawTextCentred(CDC& dc, const CString& text, const RECT& area);

// The source code of quotes from the real-time feed.
constexpr int kRealTimeFeedSource = 1;

// Whether a quote carries a trade with a price and a size.
inline bool IsPricedSale(const TFinancialQuote& quote)
{
    return quote.QuoteStatusC != 0 && quote.Last != 0.0f && quote.TradeVolume != 0;
}

// Moves *quote (into an array of quotes, newest first) onto the first priced sale from there on,
// before `end`; FALSE, leaving *quote, when there is none.
BOOL FindNextSale(const TFinancialQuote** quote, const TFinancialQuote* end);

// One filled bar of a chart: its rectangle and colour.
struct stBarRecord {
    RECT rect;
    COLORREF color;
};

// Sorting predicate: the first bar is taller than the second, so a sort puts the tallest first.
BOOL IsTallerBar(const stBarRecord* a, const stBarRecord* b);
// Sorts the bars tallest first and fills them in that order, stopping at the first of no height, so
// that smaller bars end up over larger ones. Answers how many were filled.
int FillBarsTallestFirst(CDC* dc, stBarRecord* bars, int count);

// Where a trade went against the market: -2 without bid and ask, -1 the sell side, 0 the midpoint,
// 1 the buy side.
int GetTradeType(const TFinancialQuote& quote);

class CInvestment;

// Removes the menu item with the id and, when asked, the separator right behind it.
void RemoveMenuItemById(HMENU menu, UINT id, bool withSeparator);
// Removes the last count items of a menu.
void RemoveLastMenuItems(HMENU menu, int count);
// Fits the "Online Resources" popup at the position to the investment's security type: a stock
// keeps the web and e-mail items only when it has them, a mutual fund or index keeps only the
// chart and messages, any other type loses the popup.
void PrepareOnlineResources(HMENU menu, int position, const CInvestment& investment);
// The CheckMenuItem flags of a command checked when on.
inline UINT MenuCheckFlag(int on)
{
    return MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED);
}
// Where the command sits in the menu or its popups; FALSE when no item has the id.
BOOL FindMenuCommand(HMENU menu, UINT id, HMENU* owner, int* position);
// Removes the command wherever it sits; FALSE when no item has the id.
BOOL RemoveMenuCommand(HMENU menu, UINT id);

// Takes a graph host's buffer lock (none: nothing); on the window's own thread the messages sent to
// it meanwhile are served, as a worker holding the lock may be waiting for one of them.
class CGraphBufferLock {
public:
    explicit CGraphBufferLock(CCriticalSection* lock);
    ~CGraphBufferLock();
    CGraphBufferLock(const CGraphBufferLock&) = delete;
    CGraphBufferLock& operator=(const CGraphBufferLock&) = delete;

private:
    CCriticalSection* m_pLock;
};

// The idle cursor of the real-time graph windows: a mouse move reaches the host dialog (in its
// client coordinates), clears the idle flag and restarts the idle timer; the timer sets the flag
// and hides the cursor when hiding is on.
void ForwardGraphMouseMove(CWnd& graph, CWnd* host, UINT flags, CPoint point, std::atomic<int>& idle,
                           UINT timer, UINT idleMs);
// FALSE for another timer, which the caller handles itself.
BOOL HandleGraphIdleTimer(CWnd& graph, UINT_PTR id, UINT timer, std::atomic<int>& idle,
                          const std::atomic<int>& hide);
// Hides the cursor when it is idle and hiding is on; FALSE when the default handling applies.
BOOL HideIdleGraphCursor(const std::atomic<int>& idle, const std::atomic<int>& hide);

// The decimal places of a real-time graph's prices, stored per symbol in the profile and kept
// within 0..kMaxGraphPrecision.
constexpr int kMaxGraphPrecision = 6;
// The decimals of a symbol without a stored precision: 2 for up to three characters, 4 for a
// currency pair (with a '/'), 3 otherwise.
int DefaultGraphPrecision(const CString& symbol);
// The precision given, or for -1 the one stored for the symbol, kept within the bounds; -1 when
// none was given or stored.
int ResolveGraphPrecision(const CString& symbol, int precision);
// The precision step places from current, kept within the bounds; a changed one is stored for the
// symbol. Answers current at a bound.
int StepGraphPrecision(const CString& symbol, int current, int step);

// The display ranges of the real-time graphs, by mode: 0 every quote, 1 the current day's, 2 the
// market hours' with five minutes either side.
// Sets the current day's and the market hours' ranges from the clock.
void UpdateGraphDisplayRanges(TRange<CTimeEx>& currentDay, TRange<CTimeEx>& marketHours);
// The mode's range; null for every quote.
inline const TRange<CTimeEx>* GraphDisplayRange(int mode, const TRange<CTimeEx>& currentDay,
                                                const TRange<CTimeEx>& marketHours)
{
    return mode == 1 ? &currentDay : mode == 2 ? &marketHours : nullptr;
}
// Whether the quote's time falls in the mode's range.
inline BOOL IsInGraphDisplayRange(int mode, const TRange<CTimeEx>& currentDay,
                                  const TRange<CTimeEx>& marketHours, const TFinancialQuote& quote)
{
    const TRange<CTimeEx>* range = GraphDisplayRange(mode, currentDay, marketHours);
    return range ? range->IsInRange(quote.QuoteTime.Get()) : TRUE;
}
