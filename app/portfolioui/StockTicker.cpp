/*
 * Scrolls investments as text by redrawing the whole strip at a growing pixel offset, and runs the
 * small frame that holds it. Each scroll-timer tick raises the offset and calls DrawTicker, which
 * lays out the list in the memory DC, decides whether scrolling is needed and paints at once.
 * Adding an investment draws first and then starts the timer, because ticks move the strip only
 * after a draw has found the list too wide. The frame turns menu choices, spin positions and size
 * changes into calls on the strip, and the settings go to the profile as they change. The list
 * holds plain pointers that are not deleted here, so an investment has to be removed before it is
 * destroyed.
 */
#include "app/portfolioui/StockTicker.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "app/portfolioui/PortfolioTickerResource.h"
#include "platform/core/WinMessages.h"
#include "platform/gui/SystemMetrics.h"
#include "platform/module/Profile.h"
#include "portfolio/Investment.h"
#include "portfolio/Portfolio.h"
#include "portfolio/PortfolioGroup.h"
#include "portfolio/PortfolioInvestment.h"
#include "uilib/MenuExt.h"
#include "uilib/WindowLayout.h"

namespace {

constexpr LPCSTR kTickerClass = "CStockTickerWnd";
BOOL g_bTickerClassRegistered = FALSE;
std::atomic<int> g_bMenuJustClosed{0};
constexpr int kMenuKeyOffset = 5;
// Both the slowest rate in milliseconds and the top of the spin, so kSpinRange + 1 - value
// converts either way between the two.
constexpr int kSpinRange = 250;

} // namespace

// ---- the strip -------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CStockTickerWnd, CGraphicsWnd)
ON_WM_TIMER()
ON_WM_ERASEBKGND()
ON_MESSAGE(UM_DEFERREDUPDATE, &CStockTickerWnd::OnDeferredAdd)
END_MESSAGE_MAP()

CStockTickerWnd::CStockTickerWnd() : CGraphicsWnd(TRUE), m_nThread(::GetCurrentThreadId())
{
    RegisterWindowClass(nullptr, kTickerClass, &g_bTickerClassRegistered, nullptr);
    m_bAlwaysOnTop = GetProfileInt(kSection, "AlwaysOnTop", 1) ? TRUE : FALSE;
    m_bShowName = GetProfileInt(kSection, "ShowName", 1) ? TRUE : FALSE;
    m_bShowSymbol = GetProfileInt(kSection, "ShowSymbol", 1) ? TRUE : FALSE;
    // A profile with both parts off would leave prices without a label, so the symbol is forced
    // on. SetShowName and SetShowSymbol keep the same rule afterwards.
    if (!m_bShowName && !m_bShowSymbol) m_bShowSymbol = TRUE;
    m_nSpacing = static_cast<int>(GetProfileInt(kSection, "TickerSpacing", 20));
    // The clamp keeps a stored rate inside the spin's range: 0 becomes 1 and 900 becomes 250.
    m_nUpdateRate = std::clamp(static_cast<int>(GetProfileInt(kSection, "UpdateRate", 15)), 1, kSpinRange);
    m_Font.CreatePointFont(90, "Arial");
}

CStockTickerWnd::~CStockTickerWnd() = default;

// The trailing space separates this part from the price drawn right after it, as in "Acme (ACM) ".
// With both flags off the symbol is used.
CString CStockTickerWnd::FormatNamePart(const CInvestment& investment, BOOL showName, BOOL showSymbol)
{
    CString text;
    if (showName && showSymbol)
        text.Format("%s (%s) ", investment.GetName().GetString(), investment.GetSymbol().GetString());
    else
        text.Format("%s ", (showName ? investment.GetName() : investment.GetSymbol()).GetString());
    return text;
}

CString CStockTickerWnd::FormatPricePart(const CInvestment& investment)
{
    CString text;
    // Zero has its own format because %+0.2f would print it as "+0.00". A price of 12.5 with a
    // change of 0.25 gives "12.50 +0.25".
    if (investment.NetChange == 0)
        text.Format("%0.2f 0.00", static_cast<double>(investment.LastPrice));
    else
        text.Format("%0.2f %+0.2f", static_cast<double>(investment.LastPrice),
                    static_cast<double>(investment.NetChange));
    return text;
}

COLORREF CStockTickerWnd::PriceColor(const CInvestment& investment)
{
    const float change = investment.NetChange;
    // NaN compares false with everything, so without this test it would fall through to red.
    if (std::isnan(change) || change == 0) return kLightBlue;
    return change > 0 ? kGreen : kRed;
}

// A triggered alert blinks with the scroll position: gold at offsets 0 to 9, white at 10 to 19,
// and so on. A strip that stands still has offset 0 and shows steady gold.
COLORREF CStockTickerWnd::NameColor(const CInvestment& investment) const
{
    if (investment.AlertsTriggered != 1) return kWhite;
    return (m_nOffset / 10) % 2 == 0 ? kGold : kWhite;
}

void CStockTickerWnd::AddPortfolio(CPortfolio* portfolio)
{
    if (!portfolio) return;
    // The list and the drawing belong to the ticker's thread.
    if (::GetCurrentThreadId() != m_nThread && GetSafeHwnd()) {
        // Only the pointer travels in the message, so the portfolio must still exist when
        // OnDeferredAdd runs.
        PostMessage(UM_DEFERREDUPDATE, 0, reinterpret_cast<LPARAM>(portfolio));
        return;
    }
    const size_t before = m_Investments.size();
    for (int g = 0; g < portfolio->GroupCount; ++g) {
        const CPortfolioGroup* group = portfolio->GetGroup(g);
        for (int i = 0; group && i < group->GetInvestmentCount(); ++i) {
            CInvestment* inv = group->GetInvestment(i);
            if (!inv) continue;
            const CString symbol = inv->GetSymbol();
            // The search covers entries pushed earlier in this same call, so a symbol held in two
            // groups is listed once, whatever its case.
            const bool listed =
                std::any_of(m_Investments.begin(), m_Investments.end(), [&](CInvestment* other) {
                    return other->GetSymbol().CompareNoCase(symbol) == 0;
                });
            if (!listed) m_Investments.push_back(inv);
        }
    }
    if (m_Investments.size() == before) return;
    // A scrolling strip picks up the new entries at its next tick; a still one has to be drawn
    // now, which may also switch scrolling on.
    if (!m_bScrolling) DrawTicker();
    StartTimer();
}

LRESULT CStockTickerWnd::OnDeferredAdd(WPARAM, LPARAM lParam)
{
    AddPortfolio(reinterpret_cast<CPortfolio*>(lParam));
    return 0;
}

BOOL CStockTickerWnd::AddInvestment(CInvestment* investment)
{
    if (!investment) return FALSE;
    const CString symbol = investment->GetSymbol();
    for (CInvestment* other : m_Investments)
        if (other->GetSymbol().CompareNoCase(symbol) == 0) return FALSE;
    m_Investments.push_back(investment);
    if (!m_bScrolling) DrawTicker();
    StartTimer();
    return TRUE;
}

// Matches the pointer itself, not the symbol. Scrolling does not stop at once when the list gets
// short enough; DrawTicker decides that when the first copy has left.
BOOL CStockTickerWnd::RemoveInvestment(CInvestment* investment)
{
    const auto it = std::find(m_Investments.begin(), m_Investments.end(), investment);
    if (it == m_Investments.end()) return FALSE;
    m_Investments.erase(it);
    if (!m_bScrolling) DrawTicker();
    return TRUE;
}

void CStockTickerWnd::SetShowName(BOOL on)
{
    m_bShowName = on ? TRUE : FALSE;
    WriteProfileInt(kSection, "ShowName", m_bShowName);
    // Hiding the name while the symbol is hidden brings the symbol back, and both settings are
    // stored.
    if (!m_bShowName && !m_bShowSymbol) {
        m_bShowSymbol = TRUE;
        WriteProfileInt(kSection, "ShowSymbol", 1);
    }
}

void CStockTickerWnd::SetShowSymbol(BOOL on)
{
    // Hiding the symbol is refused while the name is hidden, so at least one of them stays
    // visible.
    if (!on && !m_bShowName) return;
    m_bShowSymbol = on ? TRUE : FALSE;
    WriteProfileInt(kSection, "ShowSymbol", m_bShowSymbol);
}

void CStockTickerWnd::SetAlwaysOnTop(BOOL on)
{
    m_bAlwaysOnTop = on ? TRUE : FALSE;
    WriteProfileInt(kSection, "AlwaysOnTop", m_bAlwaysOnTop);
}

void CStockTickerWnd::SetUpdateRate(int milliseconds)
{
    // An unchanged rate neither writes the profile nor restarts the timer.
    if (milliseconds == m_nUpdateRate) return;
    m_nUpdateRate = milliseconds;
    WriteProfileInt(kSection, "UpdateRate", milliseconds);
    m_bTimerRunning = TRUE;
    // Setting a timer with an id already in use replaces its interval, so no KillTimer is needed.
    // The lower bound of 1 guards against a zero or negative rate.
    if (GetSafeHwnd()) SetTimer(kScrollTimer, static_cast<UINT>(std::max(1, milliseconds)), nullptr);
}

void CStockTickerWnd::StartTimer()
{
    if (m_bTimerRunning || !GetSafeHwnd()) return;
    m_bTimerRunning = TRUE;
    SetTimer(kScrollTimer, static_cast<UINT>(std::max(1, m_nUpdateRate)), nullptr);
}

BOOL CStockTickerWnd::Redraw()
{
    DrawTicker();
    return TRUE;
}

void CStockTickerWnd::OnTimer(UINT_PTR id)
{
    if (id != kScrollTimer || !m_bScrolling) return CGraphicsWnd::OnTimer(id);
    // The fastest rates also take bigger steps: 3 pixels at 1 ms, 2 at 2 ms, otherwise 1.
    m_nOffset += StepOf(m_nUpdateRate);
    DrawTicker();
}

// Measures with the font selected in the memory DC, so DrawTicker must select it first. x advances
// by the text's width even when nothing is drawn, which keeps later segments in place.
void CStockTickerWnd::DrawSegment(const CString& text, int& x, COLORREF color, const RECT& area)
{
    SIZE size{};
    m_MemDC.SetTextColor(color);
    size = m_MemDC.GetTextExtent(text);
    // Text that ends at or left of pixel 0 is skipped, and TextDrawn does not see it.
    if (x + size.cx > 0) {
        CRect r(x, area.top, area.right, area.bottom);
        m_MemDC.DrawText(text, &r, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
        if (TextDrawn) TextDrawn(text, x, color);
    }
    x += size.cx;
}

size_t CStockTickerWnd::DrawCopy(int& x, const RECT& area)
{
    size_t i = 0;
    for (; i < m_Investments.size() && x < area.right; ++i) {
        const CInvestment& inv = *m_Investments[i];
        // An investment without a symbol takes no room but still counts in the returned index, so
        // skipping it does not look like running out of width.
        if (inv.GetSymbol().IsEmpty()) continue;
        DrawSegment(FormatNamePart(inv, m_bShowName, m_bShowSymbol), x, NameColor(inv), area);
        DrawSegment(FormatPricePart(inv), x, PriceColor(inv), area);
        x += m_nSpacing;
    }
    return i;
}

// Draws the list once from the left edge minus the offset, then a second time behind it while
// scrolling, so the strip has no gap as the first copy leaves. With a strip 200 wide and a list
// 500 wide, offset 350 ends the first copy at 150 and the second starts there. At offset 500 the
// second copy stands at the left edge, and going back to offset 0 gives the same picture.
void CStockTickerWnd::DrawTicker()
{
    if (!GetSafeHwnd()) return;
    if (!m_bMemDCCreated) ResizeMemoryDC(FALSE);
    if (!m_MemDC.GetSafeHdc()) return;
    if (m_Investments.empty()) {
        PaintBackground(TRUE);
        return;
    }
    CFont* old = m_MemDC.SelectObject(&m_Font);
    m_MemDC.SetBkMode(TRANSPARENT);
    // The second pass is needed only after a wrap. It starts at offset 0, where the copy cannot
    // have left the strip, so it ends at the break.
    for (int pass = 0; pass < 2; ++pass) {
        PaintBackground(FALSE);
        RECT area{};
        GetScaledClientRect(&area, TRUE, TRUE);
        const int start = area.left - m_nOffset;
        int x = start;
        const size_t stopped = DrawCopy(x, area);
        // x did not move, so there was nothing to draw, for example because no listed investment
        // has a symbol. The old font goes back before leaving.
        if (x == start) {
            m_MemDC.SelectObject(old);
            PaintBackground(TRUE);
            return;
        }
        // Scrolling starts when the right edge cut the list short or the copy ends beyond it. x
        // includes the spacing after the last entry, so that gap alone can start it.
        if (stopped < m_Investments.size() || x > area.right - m_nEndMargin) m_bScrolling = TRUE;
        if (x <= area.left) {
            // The first copy has left: start over where the second one was.
            if (x - start + 1 < area.right - area.left) m_bScrolling = FALSE;
            m_nOffset = 0;
            continue;
        }
        if (m_bScrolling) DrawCopy(x, area);
        break;
    }
    // A list that fits stands at the left edge.
    if (!m_bScrolling) m_nOffset = 0;
    m_MemDC.SelectObject(old);
    // The background is not erased first, and UpdateWindow paints now instead of waiting for the
    // message queue to empty.
    Invalidate(FALSE);
    UpdateWindow();
}

// ---- the frame -------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CStockTickerDlg, CQXDialog)
ON_WM_CONTEXTMENU()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_NCHITTEST()
ON_WM_SIZE()
ON_WM_GETMINMAXINFO()
ON_WM_DESTROY()
ON_WM_TIMER()
ON_MESSAGE(UM_MENUCLOSED, &CStockTickerDlg::OnMenuClosed)
ON_MESSAGE(UM_SPINDELTA, &CStockTickerDlg::OnSpinChanged)
END_MESSAGE_MAP()

CStockTickerDlg::CStockTickerDlg(CWnd* parent) : CQXDialog("CStockTickerDlg", IDD, parent, nullptr, 0) {}

CStockTickerDlg::~CStockTickerDlg()
{
    // Destroyed here, while the object is still a CStockTickerDlg, so that OnDestroy runs with the
    // strip and the spin alive.
    if (GetSafeHwnd()) DestroyWindow();
}

BOOL CStockTickerDlg::IsMenuJustClosed()
{
    return g_bMenuJustClosed.load() != 0;
}

void CStockTickerDlg::SetMenuJustClosed(BOOL on)
{
    g_bMenuJustClosed.store(on ? 1 : 0);
}

void CStockTickerDlg::DoDataExchange(CDataExchange* pDX)
{
    CQXDialog::DoDataExchange(pDX);
    // The handle tests keep a later data exchange from attaching the controls a second time.
    if (!m_Ticker.GetSafeHwnd()) DDX_Control(pDX, IDC_TICKER_WND, m_Ticker);
    if (!m_Spin.GetSafeHwnd()) DDX_Control(pDX, IDC_TICKER_SPIN, m_Spin);
}

// The order matters: the client size is noted before the saved placement is restored, so the
// resize this causes reaches OnSize as a true difference and moves the children with it.
BOOL CStockTickerDlg::Create(CWnd* parent)
{
    if (m_bCreated) return TRUE;
    m_pOwner = parent;
    if (!CQXDialog::Create(IDD, parent)) return FALSE;
    CRect window;
    GetWindowRect(&window);
    if (!m_bSizeKnown) {
        // The client size itself: the frame's border here is not the 3 pixels a side that
        // window - 6 assumes, and a wrong start would shift the strip and the spin at the first size.
        CRect client;
        GetClientRect(&client);
        m_LastClient = client.Size();
        m_bSizeKnown = TRUE;
    }
    RestoreWindowPlacement(this, "LastPos", window, CStockTickerWnd::kSection, -1);
    if (m_Ticker.IsAlwaysOnTop())
        ::SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    m_Spin.Setup(nullptr, "", 1.0, 0, 1.0);
    m_Spin.SetRange(1, kSpinRange);
    // The spin runs against the rate, so a higher position is faster: 15 ms shows as 251 - 15 =
    // 236.
    m_Spin.SetPos(kSpinRange + 1 - m_Ticker.GetUpdateRate());
    m_bCreated = TRUE;
    return TRUE;
}

BOOL CStockTickerDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    switch (LOWORD(wParam)) {
    case ID_TICKER_SHOWNAME: m_Ticker.SetShowName(!m_Ticker.IsShowingName()); return TRUE;
    case ID_TICKER_SHOWSYMBOL: m_Ticker.SetShowSymbol(!m_Ticker.IsShowingSymbol()); return TRUE;
    case ID_TICKER_ALWAYSONTOP:
        m_Ticker.SetAlwaysOnTop(!m_Ticker.IsAlwaysOnTop());
        ::SetWindowPos(m_hWnd, m_Ticker.IsAlwaysOnTop() ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
        return TRUE;
    default: return CQXDialog::OnCommand(wParam, lParam);
    }
}

void CStockTickerDlg::OnCancel()
{
    DestroyWindow();
}

void CStockTickerDlg::OnContextMenu(CWnd*, CPoint point)
{
    // A point of (-1, -1) means the menu was asked for from the keyboard, so it opens 5 pixels
    // inside the client area's top left corner.
    if (point.x == -1 && point.y == -1) {
        point = CPoint(0, 0);
        ClientToScreen(&point);
        point.Offset(kMenuKeyOffset, kMenuKeyOffset);
    }
    InitMenuStyle(&m_MenuStyle);
    CMenuExt menu(&m_MenuStyle, TRUE);
    if (!menu.LoadMenu(IDR_STOCK_TICKER_MENU)) return;
    CMenuExt* popup = menu.GetSubMenu(0);
    if (!popup) return;
    const auto check = [](BOOL on) { return MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED); };
    popup->CheckMenuItem(ID_TICKER_SHOWNAME, check(m_Ticker.IsShowingName()));
    popup->CheckMenuItem(ID_TICKER_SHOWSYMBOL, check(m_Ticker.IsShowingSymbol()));
    popup->CheckMenuItem(ID_TICKER_ALWAYSONTOP, check(m_Ticker.IsAlwaysOnTop()));
    // Set before the menu opens, since the click that closes it may arrive right afterwards. It
    // comes after the early returns, so a menu that fails to load does not leave it set. The
    // chosen item arrives in OnCommand.
    SetMenuJustClosed(TRUE);
    ::TrackPopupMenu(popup->GetSafeHmenu(), TPM_RIGHTBUTTON, point.x, point.y, 0, m_hWnd, nullptr);
}

LRESULT CStockTickerDlg::OnMenuClosed(WPARAM, LPARAM)
{
    // The delay leaves time for the dismissing click to arrive; without one, the timer clears the
    // flag.
    SetTimer(kMenuTimer, kMenuTimerMs, nullptr);
    return 0;
}

void CStockTickerDlg::OnTimer(UINT_PTR id)
{
    if (id != kMenuTimer) return CQXDialog::OnTimer(id);
    KillTimer(kMenuTimer);
    SetMenuJustClosed(FALSE);
}

void CStockTickerDlg::OnLButtonDown(UINT flags, CPoint point)
{
    if (IsMenuJustClosed()) {
        // The click that dismissed the menu.
        SetMenuJustClosed(FALSE);
    } else {
        // The capture marks a drag for OnMouseMove and keeps the mouse messages coming when the
        // pointer leaves the frame.
        SetCapture();
    }
    CQXDialog::OnLButtonDown(flags, point);
}

void CStockTickerDlg::OnLButtonUp(UINT flags, CPoint point)
{
    if (::GetCapture() == m_hWnd) ::ReleaseCapture();
    CQXDialog::OnLButtonUp(flags, point);
}

void CStockTickerDlg::OnMouseMove(UINT flags, CPoint point)
{
    // Screen coordinates are used because client ones shift with the window being dragged. From
    // (100, 50) to (104, 52) the frame moves 4 right and 2 down.
    CPoint screen = point;
    ClientToScreen(&screen);
    if (::GetCapture() == m_hWnd && m_LastMouse != CPoint(-1, -1) && screen != m_LastMouse) {
        CRect r;
        GetWindowRect(&r);
        SetWindowPos(nullptr, r.left + screen.x - m_LastMouse.x, r.top + screen.y - m_LastMouse.y, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // Kept up to date without a drag too, so a drag starts from the pointer's latest position and
    // does not jump.
    m_LastMouse = screen;
    CQXDialog::OnMouseMove(flags, point);
}

// Only the left and right edges, with their corners, resize; everything between them answers as
// client area, so button presses there reach the drag code. With a border of 1 and a window from
// 100 to 300, x below 102 is the left edge and x from 298 on is the right.
LRESULT CStockTickerDlg::OnNcHitTest(CPoint point)
{
    CRect window;
    GetWindowRect(&window);
    const int bx = 2 * ::GetSystemMetrics(SM_CXBORDER);
    const int by = 2 * ::GetSystemMetrics(SM_CYBORDER);
    CRect inner = window;
    inner.DeflateRect(bx, by);
    CRect outer = window;
    outer.InflateRect(bx, by);
    if (!outer.PtInRect(point) || (point.x >= inner.left && point.x < inner.right)) return HTCLIENT;
    const BOOL right = point.x >= inner.right;
    if (point.y < inner.top) return right ? HTTOPRIGHT : HTTOPLEFT;
    if (point.y >= inner.bottom) return right ? HTBOTTOMRIGHT : HTBOTTOMLEFT;
    return right ? HTRIGHT : HTLEFT;
}

void CStockTickerDlg::OnGetMinMaxInfo(MINMAXINFO* info)
{
    CQXDialog::OnGetMinMaxInfo(info);
    if (!info) return;
    info->ptMinTrackSize.x = kMinWidth;
    // Equal minimum and maximum heights fix the height, even when a corner is dragged; the width
    // can still grow.
    info->ptMinTrackSize.y = kHeight;
    info->ptMaxTrackSize.y = kHeight;
}

void CStockTickerDlg::OnSize(UINT type, int cx, int cy)
{
    CQXDialog::OnSize(type, cx, cy);
    // Sizes before Create has noted the first one are ignored, and so is the 0 by 0 of a minimized
    // window, so restoring it does not shift the children.
    if (!m_bSizeKnown || (cx == 0 && cy == 0) || CSize(cx, cy) == m_LastClient) return;
    const CSize delta(cx - m_LastClient.cx, cy - m_LastClient.cy);
    m_LastClient = CSize(cx, cy);
    if (!m_Ticker.GetSafeHwnd() || !m_Spin.GetSafeHwnd()) return;
    // The strip takes the whole change and the spin only moves sideways: from 200 to 260 wide, the
    // strip grows by 60 and the spin moves 60 right.
    GrowChildWindow(this, &m_Ticker, delta.cx, delta.cy, TRUE, TRUE);
    OffsetChildWindow(this, &m_Spin, delta.cx, 0, TRUE, FALSE);
    // The memory DC must have the new size before the strip is drawn into it.
    m_Ticker.ResizeMemoryDC(FALSE);
    m_Ticker.DrawTicker();
    m_Spin.Invalidate();
}

LRESULT CStockTickerDlg::OnSpinChanged(WPARAM wParam, LPARAM)
{
    if (static_cast<std::uint64_t>(wParam) != static_cast<std::uint64_t>(m_Spin.GetIdentifier())) return 0;
    // Position 250 gives 1 ms and position 1 gives 250 ms.
    m_Ticker.SetUpdateRate(kSpinRange + 1 - static_cast<int>(m_Spin.GetPos()));
    return 0;
}

void CStockTickerDlg::OnDestroy()
{
    // The window still exists during this message, so its placement can be read.
    SaveWindowPlacement(this, "LastPos", CStockTickerWnd::kSection);
    // Posted, not sent, so the owner handles it from its message loop and not in the middle of
    // this destruction.
    if (m_pOwner && m_pOwner->GetSafeHwnd()) m_pOwner->PostMessage(UM_TICKERCLOSED, 0, 0);
    m_bCreated = FALSE;
    CQXDialog::OnDestroy();
}
