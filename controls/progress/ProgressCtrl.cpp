/*
 * Keeps the state of the progress-bar control and moves it between automation callers, saved
 * settings and window messages. Callers arrive through the dispatch map at setters and indexed
 * methods, which store a value and then report it with OnPropertyChanged. The bars share one array
 * that is created and grown on demand by FirstBar and BarAt, so a reference to a bar must not be
 * held across a call that may grow it. ExchangeCustom loads or saves the control's own values,
 * then the three colour sets, then the first bar, and settles failures for the control and the bar
 * separately. The message handlers at the end serve the border style, the web link and the
 * tooltip.
 */
#include "controls/progress/ProgressCtrl.h"

#include <new>

#include "platform/core/WinMessages.h"
#include "platform/module/ModuleState.h"

namespace qxctl {

namespace {

// Adds nothing to a plain IDispatch object; it exists so that the info table below has a type to
// create for the property page.
class CQXProgressPropPage : public CComEarlyBoundObject<IDispatch> {};

// Bars 2 to 11 can be used without moving the array; asking for bar 12 is the first request that
// grows it.
constexpr int kInitialCapacity = 11;
constexpr UINT kHandCursorResource = 1;

} // namespace

// The constructor passes this table to the frame. The two CreateComObject entries are the
// factories for the control and its property page, so their order must match the fields of
// QXControlModuleInfo.
const QXControlModuleInfo kQXProgressInfo = {
    &kQXProgressIdentity,
    1.0,
    "QX Progress Ctrl",
    "QXProgress Control",
    "QXProgress Property Page",
    1,
    QX_OLEMISC_CONTROL,
    &CreateComObject<CQXProgressCtrl>,
    &CreateComObject<CQXProgressPropPage>,
};

// The same calls serve loading and saving, as pPX decides the direction. When MFC backs the
// exchange with an archive, values are told apart by position and not by name, so the order of the
// calls is part of the saved format.
BOOL QXProgressBar::Exchange(CPropExchange* pPX)
{
    // A freshly built bar supplies the defaults, so the initialisers in the struct are the one
    // place where they are set.
    const QXProgressBar d;
    BOOL ok = TRUE;
    try {
        // The &= does not short-circuit: after one value fails the remaining ones are still
        // exchanged, and ok stays FALSE.
        ok &= PX_Bool(pPX, "Draw Bar", drawBar, d.drawBar);
        ok &= PX_Color(pPX, "Color Tick", tickColor, d.tickColor);
        ok &= PX_Color(pPX, "Color Tick Outline", tickOutlineColor, d.tickOutlineColor);
        ok &= PX_Long(pPX, "Current Pos", current, d.current);
        ok &= PX_Long(pPX, "High Range", high, d.high);
        ok &= PX_Long(pPX, "Low Range", low, d.low);
        ok &= PX_Long(pPX, "Progress Direction", direction, d.direction);
        ok &= PX_Long(pPX, "Start Pos", start, d.start);
        ok &= PX_Long(pPX, "Tick Type", tickType, d.tickType);
        ok &= PX_Long(pPX, "Tick Type Custom", tickTypeCustom, d.tickTypeCustom);
        ok &= PX_Short(pPX, "Tick Height", tickHeight, d.tickHeight);
        ok &= PX_Short(pPX, "Tick Offset", tickOffset, d.tickOffset);
        ok &= PX_Short(pPX, "Tick Outline Width", tickOutlineWidth, d.tickOutlineWidth);
        ok &= PX_Short(pPX, "Tick Width", tickWidth, d.tickWidth);
    } catch (...) {
        // An exception counts as an ordinary failure and leads to the same reset as a FALSE
        // result.
        ok = FALSE;
    }
    if (!ok) {
        // The direction must be saved before the whole bar is overwritten. For example, a
        // top-to-bottom bar whose high range fails ends up with range 0 to 100 and position 66,
        // but still runs top to bottom. The scale, which is not exchanged, also returns to 1.0.
        const LONG keep = direction;
        *this = QXProgressBar();
        direction = keep;
    }
    return ok;
}

// Messages not listed here continue to the frame's map. The three handlers named must keep the
// signatures that the ON_ macros expect.
BEGIN_MESSAGE_MAP(CQXProgressCtrl, CQXControlFrame)
ON_MESSAGE(UM_SETBORDERSTYLE, &CQXProgressCtrl::OnSetBorderStyle)
ON_WM_SETCURSOR()
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

#define QXP_PROP(name, type)                                                                                 \
    DISP_PROPERTY_EX_ID(CQXProgressCtrl, #name, DISPID_QXPROGRESS_##name, Get##name, Set##name, type)
#define QXP_METHOD(name)                                                                                     \
    DISP_FUNCTION_ID(CQXProgressCtrl, #name, DISPID_QXPROGRESS_##name, name, VT_EMPTY, VTS_NONE)

BEGIN_DISPATCH_MAP(CQXProgressCtrl, COleControl)
DISP_STOCKPROP_BACKCOLOR()
DISP_STOCKPROP_CAPTION()
DISP_STOCKPROP_ENABLED()
DISP_STOCKPROP_FONT()
DISP_STOCKPROP_FORECOLOR()
QXP_PROP(BorderLineStyle, VT_I4)
QXP_PROP(BorderStyle, VT_I4)
QXP_PROP(BorderWidth, VT_I2)
QXP_PROP(CaptionFormat, VT_BSTR)
QXP_PROP(CaptionType, VT_I4)
QXP_PROP(ColorBorder, VT_COLOR)
QXP_PROP(ColorDirBackGnd, VT_I4)
QXP_PROP(ColorDirBorder, VT_I4)
QXP_PROP(ColorDirProgress, VT_I4)
QXP_PROP(ColorProgress, VT_COLOR)
QXP_PROP(ColorProgressTick, VT_COLOR)
QXP_PROP(ColorProgressTickOutline, VT_COLOR)
QXP_PROP(ColorTextOutline, VT_COLOR)
QXP_PROP(ColorTextShadow, VT_COLOR)
QXP_PROP(ColorTicks, VT_COLOR)
QXP_PROP(ColorsBackGnd, VT_BSTR)
QXP_PROP(ColorsBorder, VT_BSTR)
QXP_PROP(ColorsProgress, VT_BSTR)
QXP_PROP(ColorsPosBackGnd, VT_BSTR)
QXP_PROP(ColorsPosBorder, VT_BSTR)
QXP_PROP(ColorsPosProgress, VT_BSTR)
QXP_PROP(CurvedBorder, VT_BOOL)
QXP_PROP(CurvedBorderRadius, VT_I2)
QXP_PROP(DrawProgressBar, VT_BOOL)
QXP_PROP(ProgressBarsBorder, VT_I2)
QXP_PROP(ProgressBarsSpacing, VT_I2)
QXP_PROP(ProgressDirection, VT_I4)
QXP_PROP(ProgressPosCurrent, VT_I4)
QXP_PROP(ProgressPosStart, VT_I4)
QXP_PROP(ProgressTickHeight, VT_I2)
QXP_PROP(ProgressTickOffset, VT_I2)
QXP_PROP(ProgressTickOutlineWidth, VT_I2)
QXP_PROP(ProgressTickType, VT_I4)
QXP_PROP(ProgressTickTypeCustom, VT_I4)
QXP_PROP(ProgressTickWidth, VT_I2)
QXP_PROP(RangeHigh, VT_I4)
QXP_PROP(RangeLow, VT_I4)
QXP_PROP(ShowColorsBackGnd, VT_BOOL)
QXP_PROP(ShowColorsBorder, VT_BOOL)
QXP_PROP(ShowColorsProgress, VT_BOOL)
QXP_PROP(ShowTextOutline, VT_BOOL)
QXP_PROP(ShowTextShadow, VT_I4)
QXP_PROP(ShowToolTips, VT_BOOL)
QXP_PROP(TextAlignment, VT_I4)
QXP_PROP(TextOutlineWidth, VT_I2)
QXP_PROP(TextShadowDirection, VT_I4)
QXP_PROP(TextShadowWidth, VT_I2)
QXP_PROP(TickCount, VT_I2)
QXP_PROP(TickLength, VT_I2)
QXP_PROP(TickType, VT_I4)
QXP_PROP(TickWidth, VT_I2)
QXP_PROP(ToolTipText, VT_BSTR)
QXP_PROP(Transparent, VT_BOOL)
QXP_PROP(UseStackedProgressBars, VT_BOOL)
QXP_PROP(WebAddress, VT_BSTR)
QXP_PROP(WebLink, VT_BOOL)
DISP_FUNCTION_ID(CQXProgressCtrl, "AboutBox", DISPID_ABOUTBOX, AboutBox, VT_EMPTY, VTS_NONE)
DISP_FUNCTION_ID(CQXProgressCtrl, "DrawProgress", DISPID_QXPROGRESS_DrawProgress, DrawProgress, VT_EMPTY,
                 VTS_PTR VTS_PTR)
DISP_FUNCTION_ID(CQXProgressCtrl, "Range", DISPID_QXPROGRESS_Range, Range, VT_EMPTY, VTS_PTR VTS_PTR)
QXP_METHOD(IndexedRange)
QXP_METHOD(IndexedRangeHigh)
QXP_METHOD(IndexedRangeLow)
QXP_METHOD(IndexedProgressPosCurrent)
QXP_METHOD(IndexedProgressPosStart)
QXP_METHOD(IndexedProgressTickType)
QXP_METHOD(IndexedProgressTickTypeCustom)
QXP_METHOD(IndexedProgressTickHeight)
QXP_METHOD(IndexedProgressTickOffset)
QXP_METHOD(IndexedProgressTickOutlineWidth)
QXP_METHOD(IndexedProgressTickWidth)
QXP_METHOD(IndexedColorProgressTick)
QXP_METHOD(IndexedColorProgressTickOutline)
QXP_METHOD(IndexedProgressDirection)
QXP_METHOD(IndexedDrawBar)
QXP_METHOD(OpenURL)
QXP_METHOD(SetColorInfoBackGnd)
QXP_METHOD(SetColorInfoBorder)
QXP_METHOD(SetColorInfoProgress)
END_DISPATCH_MAP()

#undef QXP_PROP
#undef QXP_METHOD

CQXProgressCtrl::CQXProgressCtrl() : CQXControlFrame(kQXProgressInfo)
{
    // The handle may be null when the resource cannot be loaded; OnSetCursor tests it before use.
    m_hHandCursor = LoadHandCursor(nullptr, kHandCursorResource);
}

// Needs no control object, only the current resource handle, so the page can be described before
// or without an instance.
QXOwnPage CQXProgressCtrl::OwnPage()
{
    return QXOwnPage{AfxGetResourceHandle(), 200, 200, {}};
}

// The list holds a single class id; its length travels with the array type, so further pages can
// be added to the initialiser.
INT_PTR CQXProgressCtrl::ShowPropertyPages(HWND owner)
{
    const CLSID pages[] = {CLSID_QXProgressPropPage};
    return ShowProperties(owner, pages, OwnPage());
}

// ---- the bars ----------------------------------------------------------------------------------

QXProgressBar& CQXProgressCtrl::FirstBar()
{
    // Creation is put off until a bar is first needed. Property getters come through here too, so
    // even reading a value can build the array.
    if (m_bars.empty()) {
        m_bars.resize(kInitialCapacity);
        m_nBarsInUse = 1;
    }
    // The two clamps hold the count between 1 and the array's size. The array is non-empty by now,
    // so front() is valid and the limits cannot cross.
    if (m_nBarsInUse > BarCapacity()) m_nBarsInUse = BarCapacity();
    if (m_nBarsInUse < 1) m_nBarsInUse = 1;
    return m_bars.front();
}

QXProgressBar* CQXProgressCtrl::BarAt(int n)
{
    // Makes sure the array exists, so that the capacity read below is at least 1.
    FirstBar();
    // Zero and negative numbers fall back to the first bar and leave the count in use as it is.
    if (n < 1) return &m_bars.front();
    if (n > BarCapacity()) {
        try {
            // The new size comes to n + 10, which leaves ten spare bars. With 11 bars and n = 12
            // it is 11 + (12 - 11 + 10) = 21. Resizing may move the array, which invalidates
            // pointers and references handed out earlier.
            m_bars.resize(size_t(BarCapacity()) + size_t(n - BarCapacity() + 10));
        } catch (const std::bad_alloc&) {
            // A failed resize leaves the array and the count in use as they were, so the caller
            // can simply give up on this bar.
            return nullptr;
        }
    }
    // Bars skipped over come into use as well: asking for bar 5 when one is in use makes it five,
    // with 2 to 4 at whatever values they hold, initially the defaults. The count never shrinks
    // here.
    if (m_nBarsInUse < n) m_nBarsInUse = n;
    return &m_bars[size_t(n - 1)];
}

// ---- setters -----------------------------------------------------------------------------------

void CQXProgressCtrl::ChangeText(CString& member, LPCSTR value)
{
    // Null is taken as empty text. Copying first also allows value to point into the member's own
    // buffer.
    const CString text(value ? value : "");
    if (member == text) return;
    member = text;
    OnPropertyChanged();
}

// Setting the value it already has does nothing, not even a notification.
void CQXProgressCtrl::SetTransparent(BOOL v)
{
    // The parent is repainted under a transparent control on this change too.
    if (m_bTransparent == v) return;
    m_bTransparent = v;
    OnPropertyChanged();
    // ModifyStyleEx takes the bits to remove first and the bits to add second, so exactly one of
    // the two arguments carries WS_EX_TRANSPARENT. Without a window there is no style to change
    // yet, and just the flag is kept.
    if (m_hWnd) ModifyStyleEx(v ? 0 : WS_EX_TRANSPARENT, v ? WS_EX_TRANSPARENT : 0);
}

// Unlike the colour setters that go through UpdateIf, this reports a change on each call, even
// when the text describes the colours already set.
void CQXProgressCtrl::SetColors(CColorInfo& set, LPCSTR text)
{
    set.SetColorsFromText(text ? text : "");
    OnPropertyChanged();
}

// Works like SetColors for the positions: null becomes empty text and the change is reported
// without a comparison.
void CQXProgressCtrl::SetPositions(CColorInfo& set, LPCSTR text)
{
    set.SetPositionsFromText(text ? text : "");
    OnPropertyChanged();
}

void CQXProgressCtrl::SetColorInfo(CColorInfo& set, BOOL show, OLE_COLOR* colors, double* positions,
                                   SHORT count)
{
    // The set's own verdict decides: when SetAll refuses the arrays or the count, no change is
    // reported to the container.
    if (FAILED(set.SetAll(show, colors, positions, count))) return;
    OnPropertyChanged();
}

void CQXProgressCtrl::SetColorInfoBackGnd(BOOL show, OLE_COLOR* colors, double* positions, SHORT count)
{
    SetColorInfo(m_background, show, colors, positions, count);
}

void CQXProgressCtrl::SetColorInfoBorder(BOOL show, OLE_COLOR* colors, double* positions, SHORT count)
{
    SetColorInfo(m_border, show, colors, positions, count);
}

void CQXProgressCtrl::SetColorInfoProgress(BOOL show, OLE_COLOR* colors, double* positions, SHORT count)
{
    SetColorInfo(m_progress, show, colors, positions, count);
}

// ---- methods -------------------------------------------------------------------------------------

void CQXProgressCtrl::DrawProgress(CDC* dc, RECT* rect)
{
    // The drawing is passed as a callback, so DrawForCaller chooses the device context and
    // rectangle it runs with. The lambda captures this, so it must not outlive the call.
    DrawForCaller(dc, rect, m_dScale, [this](CDC* d, const CRect& r) { DrawContent(d, r); });
}

// Both arrays hold two values, low then high, and either pointer may be null. The pair is stored
// as given and reported even when nothing differs.
void CQXProgressCtrl::Range(LONG* set, LONG* get)
{
    QXProgressBar& bar = FirstBar();
    if (set) {
        bar.low = set[0];
        bar.high = set[1];
        OnPropertyChanged();
    }
    // Reading comes after writing, so a caller that passes both arrays gets the new range back.
    // IndexedRange does it the other way round for later bars.
    if (get) {
        get[0] = bar.low;
        get[1] = bar.high;
    }
}

void CQXProgressCtrl::IndexedRange(SHORT index, LONG* set, LONG* get)
{
    // Index 1 and anything below it mean the first bar, and follow the rules of Range.
    if (index <= 1) {
        Range(set, get);
        return;
    }
    QXProgressBar* bar = BarAt(index);
    // Out of memory ends the call quietly, and the get array is left unwritten.
    if (!bar) return;
    // The old range is handed out before the new one is stored. If bar 3 has 0 to 100 and the
    // caller sets 10 to 50, get receives 0 and 100.
    if (get) {
        get[0] = bar->low;
        get[1] = bar->high;
    }
    if (set) {
        bar->low = set[0];
        bar->high = set[1];
        OnPropertyChanged();
    }
}

// One body serves the fields of several types: the pointer to member picks the field, and T is
// deduced from it and from the caller's pointers, which therefore have to agree. A null set means
// read only, a null get means write only.
template <class T> void CQXProgressCtrl::Indexed(SHORT index, T QXProgressBar::*field, const T* set, T* get)
{
    if (index <= 1) {
        // Through the first bar's properties, with their no-change rule.
        QXProgressBar& bar = FirstBar();
        if (set) ChangeProperty(bar.*field, *set);
        // Runs after the write, so for the first bar the caller sees the value now stored.
        if (get) *get = bar.*field;
        return;
    }
    // Even a pure read brings the bar into use, and with it the bars before it.
    QXProgressBar* bar = BarAt(index);
    if (!bar) return;
    // For later bars the old value is returned before the write: setting bar 2's position from 66
    // to 80 with both pointers given returns 66.
    if (get) *get = bar->*field;
    // An equal value is neither stored nor reported, which spares a notification.
    if (set && bar->*field != *set) {
        bar->*field = *set;
        OnPropertyChanged();
    }
}

void CQXProgressCtrl::IndexedRangeHigh(SHORT index, LONG* set, LONG* get)
{
    Indexed(index, &QXProgressBar::high, set, get);
}
void CQXProgressCtrl::IndexedRangeLow(SHORT index, LONG* set, LONG* get)
{
    Indexed(index, &QXProgressBar::low, set, get);
}
void CQXProgressCtrl::IndexedProgressPosCurrent(SHORT index, LONG* set, LONG* get)
{
    Indexed(index, &QXProgressBar::current, set, get);
}
void CQXProgressCtrl::IndexedProgressPosStart(SHORT index, LONG* set, LONG* get)
{
    Indexed(index, &QXProgressBar::start, set, get);
}
void CQXProgressCtrl::IndexedProgressTickType(SHORT index, LONG* set, LONG* get)
{
    Indexed(index, &QXProgressBar::tickType, set, get);
}
void CQXProgressCtrl::IndexedProgressTickTypeCustom(SHORT index, LONG* set, LONG* get)
{
    Indexed(index, &QXProgressBar::tickTypeCustom, set, get);
}
void CQXProgressCtrl::IndexedProgressTickHeight(SHORT index, SHORT* set, SHORT* get)
{
    Indexed(index, &QXProgressBar::tickHeight, set, get);
}
void CQXProgressCtrl::IndexedProgressTickOffset(SHORT index, SHORT* set, SHORT* get)
{
    Indexed(index, &QXProgressBar::tickOffset, set, get);
}
void CQXProgressCtrl::IndexedProgressTickOutlineWidth(SHORT index, SHORT* set, SHORT* get)
{
    Indexed(index, &QXProgressBar::tickOutlineWidth, set, get);
}
void CQXProgressCtrl::IndexedProgressTickWidth(SHORT index, SHORT* set, SHORT* get)
{
    Indexed(index, &QXProgressBar::tickWidth, set, get);
}
// OLE_COLOR and the field's COLORREF are both DWORD in Windows, which is why T can be deduced for
// the colour fields as well.
void CQXProgressCtrl::IndexedColorProgressTick(SHORT index, OLE_COLOR* set, OLE_COLOR* get)
{
    Indexed(index, &QXProgressBar::tickColor, set, get);
}
void CQXProgressCtrl::IndexedColorProgressTickOutline(SHORT index, OLE_COLOR* set, OLE_COLOR* get)
{
    Indexed(index, &QXProgressBar::tickOutlineColor, set, get);
}
void CQXProgressCtrl::IndexedProgressDirection(SHORT index, LONG* set, LONG* get)
{
    Indexed(index, &QXProgressBar::direction, set, get);
}
void CQXProgressCtrl::IndexedDrawBar(SHORT index, BOOL* set, BOOL* get)
{
    Indexed(index, &QXProgressBar::drawBar, set, get);
}

// ---- persistence -----------------------------------------------------------------------------------

void CQXProgressCtrl::ResetControlValues()
{
    // These values repeat the defaults in ExchangeCustom and the member initialisers, and the
    // three places must be changed together. The bars and the colour sets are left alone.
    m_bCurvedBorder = m_bShowTextOutline = m_bShowToolTips = m_bTransparent = m_bUseStacked = FALSE;
    m_link.m_bWebLink = FALSE;
    m_crTextOutline = m_crTextShadow = m_crTicks = 0;
    m_nBorderLineStyle = QXBORDER_SOLID;
    m_nBorderStyle = QXEDGE_NONE;
    m_nCaptionType = 0;
    m_nTextShadowDirection = 2;
    m_nTextAlignment = 0;
    m_nShowTextShadow = QXSHADOW_AUTO;
    m_nTickType = 0;
    m_nBorderWidth = 1;
    m_nCurvedBorderRadius = 9;
    m_nBarsBorder = 0;
    m_nBarsSpacing = 0;
    m_nTextOutlineWidth = 1;
    m_nTextShadowWidth = 1;
    m_nTickCount = 9;
    m_nTickLength = 3;
    m_nTickWidth = 1;
    m_strCaptionFormat.Empty();
    m_strToolTipText.Empty();
    m_link.m_strWebAddress.Empty();
}

// Called for loading and for saving. As in the bar's Exchange, one failure does not stop the
// values after it, but an exception skips the rest of the block, including the colour sets.
BOOL CQXProgressCtrl::ExchangeCustom(CPropExchange* pPX)
{
    BOOL ok = TRUE;
    try {
        ok &= PX_Bool(pPX, "Curved Border", m_bCurvedBorder, FALSE);
        ok &= PX_Bool(pPX, "Show Text Outline", m_bShowTextOutline, FALSE);
        ok &= PX_Bool(pPX, "Show Tool Tips", m_bShowToolTips, FALSE);
        ok &= PX_Bool(pPX, "Transparent", m_bTransparent, FALSE);
        ok &= PX_Bool(pPX, "Use Stacked Progress Bars", m_bUseStacked, FALSE);
        ok &= PX_Bool(pPX, "Web Link", m_link.m_bWebLink, FALSE);
        ok &= PX_Color(pPX, "Color Text Outline", m_crTextOutline, 0);
        ok &= PX_Color(pPX, "Color Text Shadow", m_crTextShadow, 0);
        ok &= PX_Color(pPX, "Color Ticks", m_crTicks, 0);
        ok &= PX_Long(pPX, "Border Line Style", m_nBorderLineStyle, QXBORDER_SOLID);
        ok &= PX_Long(pPX, "Border Style", m_nBorderStyle, QXEDGE_NONE);
        ok &= PX_Long(pPX, "Caption Type", m_nCaptionType, 0);
        ok &= PX_Long(pPX, "Shadow Direction", m_nTextShadowDirection, 2);
        ok &= PX_Long(pPX, "Text Alignment", m_nTextAlignment, 0);
        ok &= PX_Long(pPX, "Text Shadow Mode", m_nShowTextShadow, QXSHADOW_AUTO);
        ok &= PX_Long(pPX, "Tick Type", m_nTickType, 0);
        ok &= PX_Short(pPX, "Border Width", m_nBorderWidth, 1);
        ok &= PX_Short(pPX, "Curved Border Radius", m_nCurvedBorderRadius, 9);
        ok &= PX_Short(pPX, "Progress Bars Border", m_nBarsBorder, 0);
        ok &= PX_Short(pPX, "Progress Bars Spacing", m_nBarsSpacing, 0);
        ok &= PX_Short(pPX, "Text Outline Width", m_nTextOutlineWidth, 1);
        ok &= PX_Short(pPX, "Text Shadow Width", m_nTextShadowWidth, 1);
        ok &= PX_Short(pPX, "Tick Count", m_nTickCount, 9);
        ok &= PX_Short(pPX, "Tick Length", m_nTickLength, 3);
        ok &= PX_Short(pPX, "Tick Width", m_nTickWidth, 1);
        ok &= PX_String(pPX, "Caption Format", m_strCaptionFormat, CString());
        ok &= PX_String(pPX, "Tool Tip Text", m_strToolTipText, CString());
        ok &= PX_String(pPX, "Web Address", m_link.m_strWebAddress, CString());
        // The background set takes the control's current back colour before it is exchanged, so on
        // saving it carries that colour and not an older one.
        m_background.m_crColor = GetControlBackColor(Settings(), GetBackColor(), AmbientBackColor());
        ok &= PX_ColorInfo(pPX, m_border);
        ok &= PX_ColorInfo(pPX, m_background);
        ok &= PX_ColorInfo(pPX, m_progress);
        // After loading, the colour goes the other way, from the set to the stock property, so
        // that BackColor agrees with the background drawn. It must follow the exchange of the set.
        if (pPX->IsLoading()) m_clrBackColor = m_background.m_crColor;
    } catch (...) {
        ok = FALSE;
    }
    // The first bar's result stays its own: a failing bar value resets only the bar.
    FirstBar().Exchange(pPX);
    // Just a failed load resets; a failed save leaves the live values untouched. One bad value is
    // enough to return the whole group to defaults, including values that were read correctly.
    if (!ok && pPX->IsLoading()) ResetControlValues();
    // Failures are settled here, value by value; the frame need not reset the whole control.
    return TRUE;
}

// ---- messages --------------------------------------------------------------------------------------

LRESULT CQXProgressCtrl::OnSetBorderStyle(WPARAM, LPARAM lParam)
{
    // lParam is the address of a LONG and not the style itself, so the sender has to be in the
    // same process and keep the value alive during the call. Zero is ignored.
    if (lParam) SetBorderStyle(*reinterpret_cast<const LONG*>(lParam));
    return 0;
}

BOOL CQXProgressCtrl::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    // Without a loaded cursor the frame's normal choice applies, even if the link asks for the
    // hand.
    if (m_link.WantsHandCursor() && m_hHandCursor) {
        ::SetCursor(m_hHandCursor);
        // TRUE tells Windows the cursor is settled, so default handling does not replace it.
        return TRUE;
    }
    return CQXControlFrame::OnSetCursor(pWnd, nHitTest, message);
}

void CQXProgressCtrl::OnLButtonUp(UINT nFlags, CPoint point)
{
    // The frame handles the button first, and the link is told afterwards with the same flags and
    // point.
    CQXControlFrame::OnLButtonUp(nFlags, point);
    // The progress bar only reports the click; the parent decides what to open.
    m_link.ReportClick(m_hWnd, nFlags, point);
}

LRESULT CQXProgressCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // MFC normally filters tooltip messages in PreTranslateMessage, which a container's own
    // message loop need not call. Passing each message on from here makes tooltips work in such
    // containers too.
    if (m_bShowToolTips && m_hWnd) {
        MSG msg{m_hWnd, message, wParam, lParam, 0, {}};
        // FilterToolTipMessage expects a screen position in pt, which the message parameters do
        // not carry in general, so the cursor is asked. It starts at 0,0 in case that call fails.
        POINT cursor{};
        ::GetCursorPos(&cursor);
        msg.pt = cursor;
        FilterToolTipMessage(&msg);
    }
    // The message always goes on to the frame; the tooltip step merely looks at it first.
    return CQXControlFrame::WindowProc(message, wParam, lParam);
}

INT_PTR CQXProgressCtrl::OnToolHitTest(CPoint point, TOOLINFO* pTI) const
{
    // With no text or no structure to fill, the frame's hit test answers instead.
    if (!m_bShowToolTips || m_strToolTipText.IsEmpty() || !pTI)
        return CQXControlFrame::OnToolHitTest(point, pTI);
    pTI->hwnd = m_hWnd;
    // The whole client area is one tool with one id, so moving the mouse inside the control does
    // not count as entering another tool.
    pTI->uId = 1;
    ::GetClientRect(m_hWnd, &pTI->rect);
    // MFC releases this text with free(), so it must come from malloc and not from new or the
    // string's own buffer. The extra byte is for the terminator: a text of 5 characters takes 6.
    pTI->lpszText = static_cast<LPSTR>(std::malloc(size_t(m_strToolTipText.GetLength()) + 1));
    if (pTI->lpszText)
        std::memcpy(pTI->lpszText, m_strToolTipText.GetString(), size_t(m_strToolTipText.GetLength()) + 1);
    // Any value other than -1 is a hit. It is returned even if the allocation failed, in which
    // case the text pointer is null.
    return 1;
}

} // namespace qxctl
