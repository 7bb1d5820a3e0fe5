/*
 * Keeps a private copy of a security's bars, sizes the graph's lines to them and copies the
 * finished off-screen image to the screen. SetSources supplies the container that LoadSeries
 * reads; LoadSeries then appends the future bar times, and SizeLines prepares the arrays for the
 * prediction values. Drawing and painting share the memory image, guarded by m_bDrawing and
 * m_bPainting, while m_bRedraw tells the next paint to take the axis strips from it again. Mouse
 * input is passed on to the owner window.
 */
#include "servers/zevaadvviews/PredictionGraphWnd.h"

#include <algorithm>
#include <cmath>

#include "foundation/analysis/MathHelpers.h"
#include "foundation/base/SafeArray.h"
#include "foundation/market/SymbolMarkets.h"
#include "foundation/market/SymbolRules.h"
#include "foundation/programs/ZEVAProgMngr.h"
#include "foundation/system/COMContainer.h"
#include "foundation/system/RegistryAccess.h"
#include "foundation/time/MarketTimeFrame.h"
#include "foundation/time/TimeEx.h"
#include "interfaces/ITickerbook.h"
#include "platform/gui/Windows.h"
#include "platform/module/Profile.h"

namespace {

BOOL g_bPredictionGraphRegistered = FALSE;

constexpr int kLineKinds = 5;
// These index m_nLineCapacity, so their order and number must fit that array.
enum eSingleLine : int { kPriceLine, kCombinedLine, kVolumeLine, kCombinedVolumeLine, kZigZagLine };
// A COLORREF holds red in its lowest byte and blue in its third, so 0x0000F5 is a red, not a blue.
constexpr COLORREF kVolumeUp = 0x00C800;
constexpr COLORREF kVolumeDown = 0x0000F5;
constexpr COLORREF kVolumeNeutral = 0xFFFFFF;
constexpr COLORREF kVolumeFrame = 0;

// Sizes a line for capacity values of which count are used: the arrays stay when they are large
// enough, else they are made anew, zeroed.
void ResizeLine(TGraphLine<float>& line, int& capacity, int newCapacity, int count)
{
    newCapacity = std::max(newCapacity, 0);
    count = std::clamp(count, 0, newCapacity);
    // Reused arrays keep their old values; only new ones start at zero. The pointers are tested as
    // well as the capacity, so a line left half allocated by an earlier failure is rebuilt.
    if (capacity < newCapacity || !line.m_pValues || !line.m_pPoints || !line.m_pWork) {
        SafeDeleteArray(line.m_pValues);
        SafeDeleteArray(line.m_pPoints);
        SafeDeleteArray(line.m_pWork);
        capacity = 0;
        if (newCapacity > 0 && SafeAllocArray(line.m_pValues, newCapacity, 0) &&
            SafeAllocArray(line.m_pWork, newCapacity, 0) && SafeAllocArray(line.m_pPoints, newCapacity, 0))
            capacity = newCapacity;
        // After a failed allocation the count must be 0 too, or a loop over the line would run
        // through missing arrays.
        if (capacity == 0) count = 0;
    }
    line.m_nCount = line.m_nShown = count;
}

int ReadToolsPenWidth()
{
    CRegKeyExt key(HKEY_CURRENT_USER);
    // A stored width of 0 is raised to 1. SizeLines calls this each time, so a changed setting
    // reaches the lines at the next sizing.
    return std::max(key.ReadDWORD(kToolsChartKey, "PenWidth", 1), 1);
}

template <class T> T* AllocIf(bool present, int count)
{
    // Null marks a series the source does not offer, and later steps test for it before copying.
    T* p = nullptr;
    if (present) SafeAllocArray(p, count, 0);
    return p;
}

} // namespace

BEGIN_MESSAGE_MAP(CPredictionGraphWnd, CGraphicsWnd)
ON_WM_PAINT()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CPredictionGraphWnd::CPredictionGraphWnd(CWnd* owner) : CGraphicsWnd(FALSE), m_pOwner(owner)
{
    m_crBack = static_cast<COLORREF>(GetProfileInt("Settings", "LGBckGnd", 0));
    HCURSOR arrow = ::LoadCursor(nullptr, IDC_ARROW);
    RegisterWindowClass(nullptr, kClassName, &g_bPredictionGraphRegistered, &arrow);
    m_hArrowCursor = arrow;
    m_hSizeCursor = ::LoadCursor(nullptr, IDC_SIZENS);
    m_Font.CreateFont(13, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                      CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_ROMAN, "Arial");
    m_ZigZagLine.m_crColor = kZigZagColor;
}

CPredictionGraphWnd::~CPredictionGraphWnd()
{
    // GDI does not delete a bitmap that is still selected into a device context, so the former
    // object goes back in before the contexts are deleted and the bitmap members destroyed.
    if (m_LeftStripDC.GetSafeHdc() && m_hLeftStripOld) m_LeftStripDC.SelectObject(m_hLeftStripOld);
    if (m_RightStripDC.GetSafeHdc() && m_hRightStripOld) m_RightStripDC.SelectObject(m_hRightStripOld);
    m_LeftStripDC.DeleteDC();
    m_RightStripDC.DeleteDC();
    FreeSeries();
    // Destroyed here, while the object is still of this class and its message map still applies.
    if (GetSafeHwnd()) DestroyWindow();
}

void CPredictionGraphWnd::FreeSeries()
{
    SafeDeleteArray(m_pClose);
    SafeDeleteArray(m_pHigh);
    SafeDeleteArray(m_pLow);
    SafeDeleteArray(m_pOpen);
    SafeDeleteArray(m_pVolume);
    SafeDeleteArray(m_pTimes);
}

// SizeLines copies this colour and the two below into the lines, so a change in the program
// manager shows in them only after the next SizeLines; UpdateColors renews just the background.
COLORREF CPredictionGraphWnd::CloseColor() const
{
    return m_pProgMngr ? m_pProgMngr->m_crClose : kDefaultCloseColor;
}
COLORREF CPredictionGraphWnd::PredictedColor() const
{
    return m_pProgMngr ? m_pProgMngr->m_crPredicted : kDefaultPredictedColor;
}
COLORREF CPredictionGraphWnd::VolumeColor() const
{
    return m_pProgMngr ? m_pProgMngr->m_crVolume : kDefaultVolumeColor;
}

// ---- set-up -----------------------------------------------------------------------------------------

BOOL CPredictionGraphWnd::SetOwner(CWnd* owner)
{
    m_pOwner = owner;
    // Without a window there is nothing to size yet, and an existing image is kept as it is.
    if (m_MemDC.GetSafeHdc() || !GetSafeHwnd()) return TRUE;
    m_bRedraw = TRUE;
    ResizeMemoryDC(FALSE);
    MeasureDateLabel();
    return TRUE;
}

void CPredictionGraphWnd::MeasureDateLabel()
{
    // The text is measured in the memory context, so callers run this after ResizeMemoryDC;
    // without a context the former sizes stay. One sample date with two-digit day and month stands
    // for the labels.
    if (!m_MemDC.GetSafeHdc()) return;
    CFont* old = m_MemDC.SelectObject(&m_Font);
    const CSize size = m_MemDC.GetTextExtent(FormatDate(CTime(2005, 12, 31, 0, 0, 0), 0));
    m_MemDC.SelectObject(old);
    m_nDateLabelWidth = size.cx;
    m_nDateLabelHeight = size.cy;
}

void CPredictionGraphWnd::SetSources(CCOMContainer* container, CZEVAProgMngr* progMngr)
{
    // Both pointers are borrowed: the destructor does not release them, so they must outlive their
    // use here. UpdateColors reads the program manager and therefore follows the assignment.
    m_pContainer = container;
    m_pProgMngr = progMngr;
    m_bGradient = TRUE;
    UpdateColors();
    m_VolumeLine.m_crUp = kVolumeUp;
    m_VolumeLine.m_crDown = kVolumeDown;
    m_VolumeLine.m_crUnchanged = kVolumeNeutral;
    m_VolumeLine.m_crBarOutline = kVolumeFrame;
}

void CPredictionGraphWnd::UpdateColors()
{
    SetBackgroundColors(m_pProgMngr ? m_pProgMngr->m_GradientStart2 : 0,
                        m_pProgMngr ? m_pProgMngr->m_GradientEnd2 : 0);
}

void CPredictionGraphWnd::SetMenu(BOOL hasMenu, UINT menuId, CWnd* commandWnd)
{
    // The owner is looked up now, so a later SetOwner does not redirect the menu's commands.
    SetPopupMenu(hasMenu, menuId, commandWnd ? commandWnd : m_pOwner);
}

void CPredictionGraphWnd::SetScaling(int mode)
{
    m_nScaling = mode;
    const BOOL log = mode == 1;
    // Volume lines are left out and keep their linear scale. Solution lines made later take the
    // mode from m_nScaling in SizeLines.
    m_PriceLine.m_bLogScale = m_CombinedLine.m_bLogScale = m_ZigZagLine.m_bLogScale = log;
    for (int i = 0; i < m_nBankSize; ++i)
        m_pSolutionLines[i].m_bLogScale = log;
}

// ---- the series -------------------------------------------------------------------------------------

BOOL CPredictionGraphWnd::LoadSeries()
{
    ITickerbook* book = m_pContainer ? m_pContainer->m_pTickerbook : nullptr;
    // This throws _com_error, so callers need a container with a tickerbook or a handler.
    if (!book) _com_issue_error(E_POINTER);
    LONGLONG* times = nullptr;
    book->get_OriginalTimePtr(&times);
    // Bars without times of their own fall back on their dates; if both are missing, m_pTimes ends
    // up null.
    if (!times) book->get_OriginalDatesPtr(&times);
    void *close = nullptr, *high = nullptr, *low = nullptr, *open = nullptr, *volume = nullptr;
    book->get_OriginalClosePtr(&close);
    book->get_OriginalHighPtr(&high);
    book->get_OriginalLowPtr(&low);
    book->get_OriginalOpenPtr(&open);
    book->get_OriginalVolumePtr(&volume);
    int entries = 0;
    LONG intraday = 0;
    INT interval = 0;
    book->get_OriginalEntries(&entries);
    book->get_IsIntradayData(&intraday);
    book->get_IntradayInterval(&interval);
    entries = std::max(entries, 0);
    m_nEntries = entries;
    m_bIntraday = intraday ? 1 : 0;
    m_nIntradayInterval = interval;

    // The first field is a reference to the member pointer, so assigning or freeing through the
    // table changes the member itself.
    struct TSeries {
        float*& mine;
        const void* source;
    } series[] = {{m_pClose, close}, {m_pHigh, high}, {m_pLow, low}, {m_pOpen, open}, {m_pVolume, volume}};
    // A series that has just appeared has no array yet, which forces a new allocation of the whole
    // set even when the capacity would do.
    bool gained = times && !m_pTimes;
    for (const TSeries& s : series)
        gained = gained || (s.source && !s.mine);
    // 1000 entries get room for 1215. A reload with 1100 still fits, as 1100 + 115 = 1215; with
    // 1101 the arrays are made anew. The minimum spare also covers the 90 future times written
    // behind the entries.
    if (m_nCapacity < entries + kMinimumSpare || gained) {
        FreeSeries();
        m_nCapacity = entries + kAllocatedSpare;
        for (const TSeries& s : series)
            s.mine = AllocIf<float>(s.source != nullptr, m_nCapacity);
        m_pTimes = AllocIf<__int64>(times != nullptr, m_nCapacity);
    } else {
        for (const TSeries& s : series) {
            // The next line relies on the pointer being null after the delete.
            if (!s.source) SafeDeleteArray(s.mine);
            if (s.mine) std::fill_n(s.mine, entries, 0.0f);
        }
        if (!times) SafeDeleteArray(m_pTimes);
    }
    for (const TSeries& s : series)
        if (s.mine && s.source) SafeCopyArray(s.mine, static_cast<const float*>(s.source), entries);
    if (m_pTimes && times) {
        SafeCopyArray(m_pTimes, reinterpret_cast<const __int64*>(times), entries);
        // Clears the future times of the previous load, which would otherwise remain when
        // ExtendFutureTimes returns early.
        std::fill(m_pTimes + entries, m_pTimes + m_nCapacity, 0);
    }
    ExtendFutureTimes();
    return entries > 0;
}

void CPredictionGraphWnd::ExtendFutureTimes()
{
    // With fewer bars than future slots no times are added, and the cleared tail stays 0.
    if (!m_pTimes || m_nEntries < m_nFutureSlots || !m_pContainer) return;
    const CString symbol = m_pContainer->GetSymbol();
    CMarketTimeFrame frame;
    frame.m_MarketID = GetMarketFromSymbol(symbol);
    // CTimeSpan counts seconds, so the interval is taken as minutes: 5 becomes 300.
    frame.m_BarInterval = m_bIntraday ? CTimeSpan(static_cast<__int64>(m_nIntradayInterval) * 60)
                                      : CTimeSpan(CMarketTimeFrame::kDailyInterval);
    const BOOL futureOrForex = IsFutureOrForexType(GetSecurityTypeFromSymbol(symbol));
    frame.m_bFuturesForex = futureOrForex;
    for (int i = m_nEntries; i < m_nEntries + m_nFutureSlots; ++i) {
        // Each step starts from the time before it, the first from the last real bar, so the slots
        // must be filled in ascending order.
        frame.m_Time = CTimeEx(CTime(m_pTimes[i - 1]));
        m_pTimes[i] = (futureOrForex ? StepToNextBarTime(&frame) : GetNextBarTime(&frame)).GetTime();
    }
}

BOOL CPredictionGraphWnd::CheckLoadedData()
{
    ITickerbook* book = m_pContainer ? m_pContainer->m_pTickerbook : nullptr;
    if (!book) _com_issue_error(E_POINTER);
    int entries = 0;
    book->get_OriginalEntries(&entries);
    LONGLONG* times = nullptr;
    book->get_OriginalTimePtr(&times);
    if (!times) book->get_OriginalDatesPtr(&times);
    // A different count settles it before any time is read. With equal counts only the last time
    // is compared, so a corrected price or an earlier bar's changed time goes unnoticed.
    if (entries != m_nEntries) return TRUE;
    if (entries <= 0 || !times || !m_pTimes) return FALSE;
    return times[entries - 1] != m_pTimes[m_nEntries - 1] ? TRUE : FALSE;
}

void CPredictionGraphWnd::SizeLines(int lineCount, int history, int future, int extra)
{
    const int penWidth = ReadToolsPenWidth();
    const COLORREF close = CloseColor(), predicted = PredictedColor();
    // Without history slots nothing is drawn: every line stays empty.
    const int h = std::max(history, 0);
    // A history of 300 with 90 future and 20 extra gives 390 slots shown and a capacity of 410.
    // The price line holds just the 300 history values.
    const int slots = h > 0 ? h + std::max(future, 0) : 0;
    const int capacity = h > 0 ? slots + std::max(extra, 0) : 0;
    ResizeLine(m_PriceLine, m_nLineCapacity[kPriceLine], h, h);
    m_PriceLine.m_crColor = m_PriceLine.m_crOutline = m_PriceLine.m_crFrame = close;
    // One value fewer than the closes, as BuildZigZagLine accepts only an m below n.
    ResizeLine(m_ZigZagLine, m_nLineCapacity[kZigZagLine], std::max(h - 1, 0), std::max(h - 1, 0));
    m_ZigZagLine.m_crColor = kZigZagColor;
    ResizeLine(m_CombinedLine, m_nLineCapacity[kCombinedLine], capacity, slots);
    m_CombinedLine.m_crColor = predicted;
    ResizeLine(m_VolumeLine, m_nLineCapacity[kVolumeLine], capacity, slots);
    m_VolumeLine.m_crColor = VolumeColor();
    ResizeLine(m_CombinedVolumeLine, m_nLineCapacity[kCombinedVolumeLine], capacity, slots);
    m_CombinedVolumeLine.m_crColor = predicted;

    // The banks are rebuilt at every call, so pointers obtained earlier from SolutionLine or
    // SolutionVolumeLine are no longer valid.
    m_pSolutionLines.reset();
    m_pSolutionVolumeLines.reset();
    m_nBankSize = std::clamp(lineCount, 0, kMaxPredictionLines);
    if (m_nBankSize > 0) {
        m_pSolutionLines = std::make_unique<TGraphLine<float>[]>(static_cast<size_t>(m_nBankSize));
        m_pSolutionVolumeLines = std::make_unique<TGraphLine<float>[]>(static_cast<size_t>(m_nBankSize));
        for (int i = 0; i < m_nBankSize; ++i)
            for (TGraphLine<float>* line : {&m_pSolutionLines[i], &m_pSolutionVolumeLines[i]}) {
                // A bank line is new and has no arrays, so its capacity starts at 0 and need not
                // be remembered.
                int lineCapacity = 0;
                ResizeLine(*line, lineCapacity, capacity, slots);
                line->m_crColor = predicted;
                line->m_nPenWidth = penWidth;
                // The volume line of the pair stays linear in every mode.
                line->m_bLogScale = m_nScaling == 1 && line == &m_pSolutionLines[i];
            }
    }
    for (TGraphLine<float>* line :
         {&m_PriceLine, &m_CombinedLine, &m_VolumeLine, &m_CombinedVolumeLine, &m_ZigZagLine})
        line->m_nPenWidth = penWidth;
}

TGraphLine<float>* CPredictionGraphWnd::SolutionLine(int index) const
{
    return m_pSolutionLines && index >= 0 && index < m_nBankSize ? &m_pSolutionLines[index] : nullptr;
}

TGraphLine<float>* CPredictionGraphWnd::SolutionVolumeLine(int index) const
{
    return m_pSolutionVolumeLines && index >= 0 && index < m_nBankSize ? &m_pSolutionVolumeLines[index]
                                                                       : nullptr;
}

int CPredictionGraphWnd::SlotAtX(int x) const
{
    // The slot width is 0 until a layout has set it; this avoids the division.
    if (m_dSlotWidth <= 0) return 0;
    // The reverse of PriceMarkerX, with the scroll offset added. For an axis of 25, a margin of 5,
    // slots 6 wide and no scrolling, x = 93 gives (93 - 30 - 3) / 6 = 10.
    const double slot =
        (x - (m_dLeftAxisWidth + m_dMargin) + m_nHScrollPos - m_dSlotWidth / 2) / m_dSlotWidth;
    // Rounding before the cast keeps a result such as 9.9999999 from being cut to 9.
    return static_cast<int>(RoundToDecimals(slot, 4));
}

void CPredictionGraphWnd::RepaintBackground(BOOL repaint)
{
    m_bRedraw = TRUE;
    PaintBackground(repaint);
}

void CPredictionGraphWnd::RefreshLayout()
{
    // Set even without a window, so that the first paint takes fresh strips.
    m_bRedraw = TRUE;
    if (!GetSafeHwnd()) return;
    // A new image for the current size and scale: the old one is dropped first.
    if (m_MemDC.GetSafeHdc()) {
        // The bitmap has to leave the context before it can be deleted, hence this order.
        if (m_hOldBitmap) m_MemDC.SelectObject(m_hOldBitmap);
        m_hOldBitmap = nullptr;
        m_MemDC.DeleteDC();
        if (m_pBitmap) m_pBitmap->DeleteObject();
        m_bMemDCCreated = FALSE;
    }
    ResizeMemoryDC(FALSE);
    MeasureDateLabel();
}

void CPredictionGraphWnd::RedrawSplitter()
{
    // Raised before the wait: a paint that starts from now on finds the flag and copies nothing
    // from the half-drawn image.
    m_bDrawing = TRUE;
    WaitWhileGraphBusy(-1);
    m_bRedraw = TRUE;
    PaintBackground(FALSE);
    DrawSplitter();
    // Must be cleared before UpdateWindow, which runs OnPaint at once; with the flag still set
    // that paint would skip its copying and the new splitter would not appear.
    m_bDrawing = FALSE;
    if (GetSafeHwnd()) {
        Invalidate(FALSE);
        UpdateWindow();
    }
}

// ---- painting and the mouse -------------------------------------------------------------------------

void CPredictionGraphWnd::OnPaint()
{
    PAINTSTRUCT ps{};
    // BeginPaint and EndPaint run even when nothing is copied, because they validate the window;
    // otherwise Windows would keep sending WM_PAINT. Whoever drew meanwhile has to invalidate the
    // window afterwards.
    const HDC hdc = ::BeginPaint(m_hWnd, &ps);
    if (hdc && m_MemDC.GetSafeHdc()) {
        // Set before m_bDrawing is read, while RedrawSplitter raises its flag before it waits.
        // Swapping either pair could let both sides use the image together.
        m_bPainting = TRUE;
        if (!m_bDrawing.load()) {
            CDC* screen = CDC::FromHandle(hdc);
            CRect client;
            GetClientRect(&client);
            // Before the first strips exist their width counts as 0, so the plot copy fills the
            // whole client area.
            const int leftW = m_LeftStripDC.GetSafeHdc() ? m_nLeftStripWidth : 0;
            const int rightW = m_RightStripDC.GetSafeHdc() ? m_nRightStripWidth : 0;
            const int band = static_cast<int>((m_pVolume ? m_dBottomGap : m_dPaneGap) - 4);
            screen->BitBlt(leftW, 0, client.Width() - leftW - rightW, client.Height(), &m_MemDC,
                           leftW + m_nHScrollPos, m_nVScrollPos, SRCCOPY);
            PaintAxisStrips(screen, m_nLeftStripWidth, m_nRightStripWidth);
            // Copied last because it covers the lower part of the strips: the bottom band scrolls
            // with the plot and starts halfway into the left strip. With the default gaps it is 11
            // pixels high with volume and 16 without.
            screen->BitBlt(leftW / 2, client.Height() - band, client.Width() - leftW / 2 - 4, band, &m_MemDC,
                           leftW / 2 + m_nHScrollPos, client.Height() - band + m_nVScrollPos, SRCCOPY);
        }
        m_bPainting = FALSE;
    }
    ::EndPaint(m_hWnd, &ps);
}

void CPredictionGraphWnd::PaintAxisStrips(CDC* screen, int leftWidth, int rightWidth)
{
    CRect client;
    GetClientRect(&client);
    const bool changed =
        m_rcLeftStrip.Height() != client.Height() || m_rcRightStrip.Height() != client.Height() ||
        m_rcLeftStrip.Width() != m_nLeftStripWidth || m_rcRightStrip.Width() != m_nRightStripWidth;
    // The exchange stands first so that it also runs when the size has changed. Clearing the flag
    // before copying means a request raised by a worker during the copy survives for the next
    // paint.
    if (m_bRedraw.exchange(FALSE) || changed) {
        const auto take = [&](CDC& dc, CBitmap& bitmap, HGDIOBJ& old, CRect& rect, const CRect& place,
                              int sourceX) {
            // Context and bitmap are remade only for a new size; otherwise just their content is
            // refreshed.
            if (!dc.GetSafeHdc() || rect.Size() != place.Size()) {
                if (dc.GetSafeHdc() && old) dc.SelectObject(old);
                dc.DeleteDC();
                bitmap.DeleteObject();
                old = nullptr;
                if (place.Width() <= 0 || place.Height() <= 0) {
                    // An empty strip counts as done. Recording its size keeps it from being seen
                    // as changed at every paint.
                    rect = place;
                    return true;
                }
                if (!dc.CreateCompatibleDC(&m_MemDC) ||
                    !bitmap.CreateCompatibleBitmap(&m_MemDC, place.Width(), place.Height()))
                    return false;
                old = dc.SelectObject(&bitmap)->GetSafeHandle();
            }
            rect = place;
            return dc.BitBlt(0, 0, place.Width(), place.Height(), &m_MemDC, sourceX, 0, SRCCOPY) != FALSE;
        };
        const CRect left(0, 0, m_nLeftStripWidth, client.Height());
        const CRect right(client.right - m_nRightStripWidth, 0, client.right, client.Height());
        // The right strip comes from the far end of the scaled image: a client width of 800, a
        // scale of 2 and a strip of 15 give 1585.
        const int rightSource = static_cast<int>(client.Width() * m_dHScale) - m_nRightStripWidth;
        // When the left strip fails the right one is not tried; the flag makes the next paint
        // repeat both.
        if (!take(m_LeftStripDC, m_LeftStripBitmap, m_hLeftStripOld, m_rcLeftStrip, left, 0) ||
            !take(m_RightStripDC, m_RightStripBitmap, m_hRightStripOld, m_rcRightStrip, right, rightSource))
            m_bRedraw = TRUE;
    }
    if (leftWidth != 0 && m_LeftStripDC.GetSafeHdc() &&
        !screen->BitBlt(0, 0, m_rcLeftStrip.Width(), m_rcLeftStrip.Height(), &m_LeftStripDC, 0, 0, SRCCOPY))
        m_bRedraw = TRUE;
    if (rightWidth != 0 && m_RightStripDC.GetSafeHdc() &&
        !screen->BitBlt(m_rcRightStrip.left, 0, m_rcRightStrip.Width(), m_rcRightStrip.Height(),
                        &m_RightStripDC, 0, 0, SRCCOPY))
        m_bRedraw = TRUE;
}

void CPredictionGraphWnd::ForwardToOwner(UINT message, UINT flags, CPoint point)
{
    // Mouse messages carry coordinates relative to the receiving window, so the point goes through
    // screen coordinates into the owner's. The callers have already checked that the owner has a
    // window.
    CPoint at = point;
    ClientToScreen(&at);
    m_pOwner->ScreenToClient(&at);
    m_pOwner->SendMessage(message, flags, MAKELPARAM(at.x, at.y));
}

void CPredictionGraphWnd::OnMouseMove(UINT nFlags, CPoint point)
{
    if (!m_pOwner || !m_pOwner->GetSafeHwnd()) {
        Default();
        return;
    }
    if (m_bSplitterEnabled) {
        m_nLastMouseX = point.x;
        m_nLastMouseY = point.y;
        // m_rcSplitter lies in image coordinates, so the scroll offset is added to x before the
        // test.
        m_bOverSplitter = m_rcSplitter.PtInRect(ToContentX(point)) ? TRUE : FALSE;
        ::SetCursor(m_bOverSplitter ? m_hSizeCursor : m_hArrowCursor);
    }
    PostMousePosition(m_pOwner, point);
    (void)nFlags;
}

void CPredictionGraphWnd::OnLButtonDown(UINT nFlags, CPoint point)
{
    if (!m_pOwner || !m_pOwner->GetSafeHwnd()) {
        Default();
        return;
    }
    // No drag state is kept here and the mouse is not captured; the owner receives the press and,
    // through OnLButtonUp, the release.
    ForwardToOwner(WM_LBUTTONDOWN, nFlags, point);
}

void CPredictionGraphWnd::OnLButtonUp(UINT nFlags, CPoint point)
{
    if (!m_pOwner || !m_pOwner->GetSafeHwnd()) {
        Default();
        return;
    }
    ForwardToOwner(WM_LBUTTONUP, nFlags, point);
}
