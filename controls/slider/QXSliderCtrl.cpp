/*
 * Implements a slider with one thumb, or two for a selection, drawn from tinted bitmap templates.
 * OnDraw builds the images for the current bounds, then a cached background for the enabled or
 * disabled look, and DrawSlider lays the thumbs over that cache. Setters throw away whatever
 * depends on the changed value and invalidate, so the next OnDraw rebuilds it. Mouse and key
 * handlers turn input into a stored position, pass it through MoveThumb, and let AfterStep repaint
 * and fire the events. Positions are stored unmirrored; reversing is applied when they are read or
 * set as properties.
 */
#include "controls/slider/QXSliderCtrl.h"

#include <algorithm>
#include <cmath>

#include "controls/common/PieceTint.h"
#include "controls/slider/QXSliderResource.h"
#include "foundation/base/NumberFormat.h"
#include "platform/core/WinMessages.h"
#include "platform/gui/DialogStyles.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Surface.h"
#include "platform/gui/SystemMetrics.h"
#include "platform/module/ModuleState.h"
#include "uilib/ColorScheme.h"

namespace qxctl {

namespace {

// An OLE colour with the high bit set names a system colour by index, so it follows the user's
// scheme until it is translated for drawing.
constexpr OLE_COLOR kSystemActiveCaption = 0x80000000u | COLOR_ACTIVECAPTION;
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kDisabledTint = RGB(127, 127, 127);
// A cache that lets the parent show through is keyed on a colour no piece is drawn in.
constexpr COLORREF kCacheKey = RGB(255, 0, 255);
// Data from this version on also holds the selection slider's three properties; see the early
// return in ExchangeSliderProps.
constexpr DWORD kVersion2 = 0x00020000;

// Carries no page logic of its own; the page's dialog and fields are described by SliderOwnPage.
class CQXSliderPropPage : public CComEarlyBoundObject<IDispatch> {};

// The thumb template of a style, size and orientation in a look.
UINT ThumbTemplate(LONG style, bool small, bool vertical, bool custom)
{
    // The system look uses the bar templates for every style.
    if (!custom || style == QXSLIDER_BUTTON_BAR)
        return vertical ? (small ? IDB_SLIDER_VBAR_SMALL : IDB_SLIDER_VBAR)
                        : (small ? IDB_SLIDER_HBAR_SMALL : IDB_SLIDER_HBAR);
    if (style == QXSLIDER_BUTTON_ARROW)
        return vertical ? (small ? IDB_SLIDER_VARROW_SMALL : IDB_SLIDER_VARROW)
                        : (small ? IDB_SLIDER_HARROW_SMALL : IDB_SLIDER_HARROW);
    // Also reached by the style without a button. Its thumb is not drawn, but ComputeLayout still
    // measures it.
    return vertical ? (small ? IDB_SLIDER_VROUND_SMALL : IDB_SLIDER_VROUND)
                    : (small ? IDB_SLIDER_HROUND_SMALL : IDB_SLIDER_HROUND);
}

// Channel templates: start (left or top), tile, end (right or bottom).
void ChannelTemplates(bool vertical, bool custom, UINT out[3])
{
    // Indexed by orientation, then look, then piece; the row order must match the two index
    // expressions below.
    static constexpr UINT kPieces[2][2][3] = {
        {{IDB_SLIDER_HSYS_LEFT, IDB_SLIDER_HSYS_TILE, IDB_SLIDER_HSYS_RIGHT},
         {IDB_SLIDER_H_LEFT, IDB_SLIDER_H_TILE, IDB_SLIDER_H_RIGHT}},
        {{IDB_SLIDER_VSYS_TOP, IDB_SLIDER_VSYS_TILE, IDB_SLIDER_VSYS_BOTTOM},
         {IDB_SLIDER_V_TOP, IDB_SLIDER_V_TILE, IDB_SLIDER_V_BOTTOM}},
    };
    for (int i = 0; i < 3; ++i)
        out[i] = kPieces[vertical ? 1 : 0][custom ? 1 : 0][i];
}

// Never answers null: when loading fails, the result is a bitmap object without a handle, which
// HasBitmap reports as missing. Each call loads a separate copy, so a copy can be tinted without
// changing another.
std::unique_ptr<CQXBitmap> LoadTemplate(UINT id)
{
    auto bitmap = std::make_unique<CQXBitmap>();
    if (const HBITMAP h = ::LoadBitmap(AfxGetResourceHandle(), MAKEINTRESOURCE(id))) bitmap->Attach(h);
    return bitmap;
}

bool HasBitmap(const std::unique_ptr<CQXBitmap>& b)
{
    return b && b->GetSafeHandle();
}

void Replace(CQXBitmap* b, COLORREF placeholder, COLORREF color)
{
    if (!b || !b->GetSafeHandle()) return;
    stColorMap map;
    map.BaseColor = color;
    map.MatchColor = placeholder;
    map.DarkColor = kWhite;
    map.LightColor = kWhite;
    b->Colorize(map);
}

// A missing piece measures 0, so the layout arithmetic works without special cases.
int Width(const std::unique_ptr<CQXBitmap>& b)
{
    return HasBitmap(b) ? b->GetWidth() : 0;
}
int Height(const std::unique_ptr<CQXBitmap>& b)
{
    return HasBitmap(b) ? b->GetHeight() : 0;
}

// As with LineTo, the end point itself is not painted: a line from y = 11 to y = 4 covers rows 11
// down to 5.
void Line(CDC* dc, int x1, int y1, int x2, int y2, COLORREF color)
{
    CPen pen(PS_SOLID, 1, color);
    CPen* old = dc->SelectObject(&pen);
    dc->MoveTo(x1, y1);
    dc->LineTo(x2, y2);
    // The pen must be out of the device context before its destructor deletes it.
    dc->SelectObject(old);
}

} // namespace

const QXControlModuleInfo kQXSliderInfo = {
    &kQXSliderIdentity,
    2.06,
    "QX Slider Ctrl",
    "QXSlider Control",
    "QXSlider Property Page",
    IDB_SLIDER_TOOLBOX,
    QX_OLEMISC_CONTROL,
    &CreateComObject<CQXSliderCtrl>,
    &CreateComObject<CQXSliderPropPage>,
};

// Ties each dialog field of the slider's own page to a property name and to the way it is edited,
// as a number or as a check box.
QXOwnPage SliderOwnPage()
{
    return {AfxGetResourceHandle(),
            IDD_PROPPAGE_QXSLIDER,
            IDS_QXSLIDER_PPG_CAPTION,
            {{IDC_SLIDER_RANGEMIN, "RangeMin", QXPageFieldKind::Number},
             {IDC_SLIDER_RANGEMAX, "RangeMax", QXPageFieldKind::Number},
             {IDC_SLIDER_POSITION, "Position", QXPageFieldKind::Number},
             {IDC_SLIDER_TICFREQ, "TicFreq", QXPageFieldKind::Number},
             {IDC_SLIDER_SHOWTICMARKS, "ShowTicMarks", QXPageFieldKind::Check},
             {IDC_SLIDER_VERTICAL, "Vertical", QXPageFieldKind::Check},
             {IDC_SLIDER_REVERSEVALUES, "ReverseValues", QXPageFieldKind::Check}}};
}

INT_PTR CQXSliderCtrl::ShowPropertyPages(HWND owner)
{
    // The order of the tabs: the slider's own page, then the stock colour and font pages.
    static constexpr CLSID kPages[] = {CLSID_QXSliderPropPage, CLSID_StockColorPage, CLSID_StockFontPage};
    return ShowProperties(owner, kPages, SliderOwnPage());
}

// Keys have no entry here because PreTranslateMessage takes them before the dialog can use the
// arrows for navigation.
BEGIN_MESSAGE_MAP(CQXSliderCtrl, CQXControlFrame)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_CAPTURECHANGED()
ON_WM_SIZE()
ON_MESSAGE(OCM_DRAWITEM, &CQXSliderCtrl::OnOcmDrawItem)
END_MESSAGE_MAP()

BEGIN_DISPATCH_MAP(CQXSliderCtrl, CQXControlFrame)
DISP_STOCKPROP_BACKCOLOR()
DISP_STOCKPROP_CAPTION()
DISP_STOCKPROP_ENABLED()
DISP_STOCKPROP_FONT()
DISP_STOCKPROP_FORECOLOR()
DISP_PROPERTY_EX_ID(CQXSliderCtrl, "Pos", DISPID_QXSLIDER_Pos, GetPos, SetPos, VT_I4)
DISP_PROPERTY_EX_ID(CQXSliderCtrl, "Range Max", DISPID_QXSLIDER_RangeMax, GetRangeMax, SetRangeMax, VT_I4)
DISP_PROPERTY_EX_ID(CQXSliderCtrl, "Range Min", DISPID_QXSLIDER_RangeMin, GetRangeMin, SetRangeMin, VT_I4)
DISP_PROPERTY_EX_ID(CQXSliderCtrl, "Tic Freq", DISPID_QXSLIDER_TicFreq, GetTicFreq, SetTicFreq, VT_I4)
DISP_PROPERTY_EX_ID(CQXSliderCtrl, "Show Tic Marks", DISPID_QXSLIDER_ShowTicMarks, GetShowTicMarks,
                    SetShowTicMarks, VT_BOOL)
DISP_PROPERTY_EX_ID(CQXSliderCtrl, "Vertical", DISPID_QXSLIDER_Vertical, GetVertical, SetVertical, VT_BOOL)
DISP_PROPERTY_EX_ID(CQXSliderCtrl, "Reverse Values", DISPID_QXSLIDER_ReverseValues, GetReverseValues,
                    SetReverseValues, VT_BOOL)
DISP_PROPERTY_EX_ID(CQXSliderCtrl, "Color Upper", DISPID_QXSLIDER_ColorUpper, GetColorUpper, SetColorUpper,
                    VT_COLOR)
DISP_PROPERTY_EX_ID(CQXSliderCtrl, "Color Lower", DISPID_QXSLIDER_ColorLower, GetColorLower, SetColorLower,
                    VT_COLOR)
DISP_PROPERTY_EX_ID(CQXSliderCtrl, "Color Slider", DISPID_QXSLIDER_ColorSlider, GetColorSlider,
                    SetColorSlider, VT_COLOR)
DISP_PROPERTY_EX_ID(CQXSliderCtrl, "Color Tic Marks", DISPID_QXSLIDER_ColorTicMarks, GetColorTicMarks,
                    SetColorTicMarks, VT_COLOR)
DISP_PROPERTY_EX_ID(CQXSliderCtrl, "Auto Buddy", DISPID_QXSLIDER_AutoBuddy, GetAutoBuddy, SetAutoBuddy,
                    VT_BOOL)
DISP_PROPERTY_EX_ID(CQXSliderCtrl, "FormatString", DISPID_QXSLIDER_FormatString, GetFormatString,
                    SetFormatString, VT_BSTR)
DISP_PROPERTY_EX_ID(CQXSliderCtrl, "Division Factor", DISPID_QXSLIDER_DivFactor, GetDivFactor, SetDivFactor,
                    VT_R8)
DISP_PROPERTY_EX_ID(CQXSliderCtrl, "Buddy Window", DISPID_QXSLIDER_Buddy, GetBuddy, SetBuddy, VT_PTR)
DISP_PROPERTY_EX_ID(CQXSliderCtrl, "Button Style", DISPID_QXSLIDER_ButtonStyle, GetButtonStyle,
                    SetButtonStyle, VT_I4)
DISP_PROPERTY_EX_ID(CQXSliderCtrl, "Is Selection Slider", DISPID_QXSLIDER_SelectionSlider, GetSelectionSlider,
                    SetSelectionSlider, VT_BOOL)
DISP_PROPERTY_EX_ID(CQXSliderCtrl, "Pos2", DISPID_QXSLIDER_Pos2, GetPos2, SetPos2, VT_I4)
DISP_PROPERTY_EX_ID(CQXSliderCtrl, "Color Middle", DISPID_QXSLIDER_ColorMiddle, GetColorMiddle,
                    SetColorMiddle, VT_COLOR)
DISP_PROPERTY_EX_ID(CQXSliderCtrl, "Transparent", DISPID_QXSLIDER_Transparent, GetTransparent, SetTransparent,
                    VT_BOOL)
DISP_FUNCTION_ID(CQXSliderCtrl, "SetRange", DISPID_QXSLIDER_SetRange, SetRange, VT_EMPTY, VTS_I4 VTS_I4)
DISP_FUNCTION_ID(CQXSliderCtrl, "AboutBox", DISPID_ABOUTBOX, AboutBox, VT_EMPTY, VTS_NONE)
END_DISPATCH_MAP()

CQXSliderCtrl::CQXSliderCtrl()
    : CQXControlFrame(kQXSliderInfo), m_clrSlider(kSystemActiveCaption), m_clrTicMarks(kSystemActiveCaption)
{
    m_bTransparent = TRUE;
    // A starting value; ApplyFontOnLoad replaces it when the settings name a character set.
    m_nFontWeight = Settings().FontWeight;
}

CQXSliderCtrl::~CQXSliderCtrl()
{
    DiscardImages();
    DiscardCaches();
}

// ---- persistence ----------------------------------------------------------------------------------

void CQXSliderCtrl::DoPropExchange(CPropExchange* pPX)
{
    // Saving always writes the current version; values older data lacks keep what they held.
    ExchangeVersion(pPX, CurrentVersion(), TRUE);
    COleControl::ExchangeStockProps(pPX);
    ExchangeSliderProps(pPX);
    // Has to follow the stock properties, since it alters the font they have just loaded.
    if (pPX->IsLoading()) ApplyFontOnLoad();
}

void CQXSliderCtrl::ExchangeSliderProps(CPropExchange* pPX)
{
    // The stored, unmirrored position is saved, so the thumb comes back to the same place whatever
    // the reverse flag says.
    PX_Long(pPX, "Pos", m_lPos, 0);
    PX_Long(pPX, "Range Min", m_lRangeMin, 0);
    PX_Long(pPX, "Range Max", m_lRangeMax, 100);
    PX_Long(pPX, "Tic Freq", m_lTicFreq, 10);
    PX_Bool(pPX, "Show Tic Marks", m_bShowTicMarks, TRUE);
    PX_Bool(pPX, "Vertical", m_bVertical, FALSE);
    PX_Bool(pPX, "ReverseValues", m_bReverseValues, FALSE);
    // The two strip colours are stored under each other's names; hosts' saved dialogs rely on it.
    PX_Color(pPX, "Color Upper", m_clrLower, 0);
    PX_Color(pPX, "Color Lower", m_clrUpper, 0);
    PX_Color(pPX, "Color Slider", m_clrSlider, kSystemActiveCaption);
    PX_Color(pPX, "Color Tic Marks", m_clrTicMarks, kSystemActiveCaption);
    PX_Bool(pPX, "Auto Buddy", m_bAutoBuddy, FALSE);
    // With this default and a division factor of 1.0, position 42 reads "42" in the buddy.
    PX_String(pPX, "Format String", m_strFormat, CString("%0.0f"));
    PX_Double(pPX, "Division Factor", m_dDivFactor, 1.0);
    PX_Long(pPX, "Button Style", m_lButtonStyle, 0);
    // Data older than version 2 ends here, and the three properties below keep their present
    // values. Saving never takes this return.
    if (pPX->IsLoading() && m_dwVersionLoaded < kVersion2) return;
    PX_Bool(pPX, "Is Selection Slider", m_bSelection, FALSE);
    PX_Long(pPX, "Pos 2", m_lPos2, 100);
    PX_Color(pPX, "Color Middle", m_clrMiddle, 0);
}

// Lets the settings override the loaded font's character set and weight. A character set of 0
// means no override, and the font stays as loaded.
void CQXSliderCtrl::ApplyFontOnLoad()
{
    const stQXControlSettings& s = Settings();
    if (s.FontCharSet == 0) return;
    CFontHolder& font = InternalGetFont();
    // Without a font there is nothing to modify, so a default one is created first.
    if (!font.m_pFont) font.InitializeFont();
    if (!font.m_pFont) return;
    // The custom look gets 400. The system look gets the weight from the settings, or 700 when
    // that is 0.
    const SHORT weight = s.UseCustomControls != 0 ? 400 : (s.FontWeight ? s.FontWeight : 700);
    font.m_pFont->put_Charset(static_cast<BYTE>(s.FontCharSet));
    font.m_pFont->put_Weight(weight);
    m_nFontWeight = weight;
}

// ---- positions ------------------------------------------------------------------------------------

LONG CQXSliderCtrl::Reported(LONG stored) const
{
    // Mirrors a stored position within the range: with 0 to 100, a stored 30 is reported as 70.
    // Applying it twice gives the stored value back, which is why SetPosition can use the same
    // formula in the other direction.
    return m_bReverseValues ? m_lRangeMax + m_lRangeMin - stored : stored;
}

LONG CQXSliderCtrl::Clamp(LONG value) const
{
    // Takes the smaller bound first, because std::clamp needs its limits in order even when
    // minimum and maximum have been set the wrong way round.
    return std::clamp(value, std::min(m_lRangeMin, m_lRangeMax), std::max(m_lRangeMin, m_lRangeMax));
}

LONG CQXSliderCtrl::GetPos()
{
    return Reported(m_lPos);
}

LONG CQXSliderCtrl::GetPos2()
{
    return Reported(m_lPos2);
}

void CQXSliderCtrl::SetPos(LONG value)
{
    SetPosition(false, value);
}

void CQXSliderCtrl::SetPos2(LONG value)
{
    SetPosition(true, value);
}

// Takes a position as the host sees it, limits it to the range and only then mirrors it into
// stored form. With a reversed range of 0 to 100, setting 130 becomes 100 and is stored as 0. An
// inverted range yields the minimum before mirroring.
void CQXSliderCtrl::SetPosition(bool second, LONG value)
{
    if (value < m_lRangeMin || m_lRangeMax < m_lRangeMin)
        value = m_lRangeMin;
    else if (value >= m_lRangeMax)
        value = m_lRangeMax;
    if (m_bReverseValues) value = m_lRangeMax + m_lRangeMin - value;
    // Compared in stored form; an unchanged position causes no repaint and does not mark the
    // control as modified.
    if (value == (second ? m_lPos2 : m_lPos)) return;
    bool posChanged = false, pos2Changed = false;
    // The change flags are not used here: setting a position from code fires no position event,
    // unlike a step by mouse or key.
    MoveThumb(second, value, posChanged, pos2Changed);
    if (m_hWnd) {
        ParentRefresh();
        DirectRedraw();
    }
    if (!second) UpdateBuddyText();
    SetModifiedFlag();
}

// Keeps the first position at or below the second by letting the moved thumb push the other one.
// With 40 and 60, moving the first to 75 gives 75 and 75 and sets both flags; moving the second to
// 20 instead gives 20 and 20. The caller supplies a value already limited to the range.
void CQXSliderCtrl::MoveThumb(bool second, LONG value, bool& posChanged, bool& pos2Changed)
{
    const LONG pos = m_lPos, pos2 = m_lPos2;
    if (second) {
        m_lPos2 = value;
        if (m_lPos > value) m_lPos = value;
    } else {
        m_lPos = value;
        if (m_lPos2 < value) m_lPos2 = value;
    }
    posChanged = m_lPos != pos;
    pos2Changed = m_lPos2 != pos2;
}

// The common end of a step by mouse or key. The repaint and the buddy's text come before each
// event, so a handler finds the control already up to date. When both positions moved, Position
// fires before Position2.
void CQXSliderCtrl::AfterStep(bool posChanged, bool pos2Changed, bool firePos2)
{
    ParentRefresh();
    DirectRedraw();
    if (posChanged) {
        UpdateBuddyText();
        FireEvent(DISPID_QXSLIDEREVENTS_Position, EVENT_PARAM(VTS_I4), GetPos());
    }
    // firePos2 lets a caller keep quiet about a second position that was merely pushed along on a
    // slider showing one thumb.
    if (pos2Changed && firePos2) {
        UpdateBuddyText();
        FireEvent(DISPID_QXSLIDEREVENTS_Position2, EVENT_PARAM(VTS_I4), GetPos2());
    }
}

// ---- the other properties ---------------------------------------------------------------------------

void CQXSliderCtrl::SetRangeMax(LONG value)
{
    if (value == m_lRangeMax) return;
    m_lRangeMax = value;
    // Without a selection the hidden second position sits at the maximum, where the first thumb
    // can't push it while moving inside the range.
    if (!m_bSelection) m_lPos2 = value;
    CacheUpdateStep();
}

void CQXSliderCtrl::SetRangeMin(LONG value)
{
    if (value == m_lRangeMin) return;
    m_lRangeMin = value;
    CacheUpdateStep();
}

void CQXSliderCtrl::SetRange(LONG rangeMin, LONG rangeMax)
{
    if (rangeMin == m_lRangeMin && rangeMax == m_lRangeMax) return;
    m_lRangeMin = rangeMin;
    m_lRangeMax = rangeMax;
    CacheUpdateStep();
}

// The tic marks are part of the cached background, so a new spacing has to discard it. Zero and
// negative values are accepted and draw no marks.
void CQXSliderCtrl::SetTicFreq(LONG value)
{
    if (value == m_lTicFreq) return;
    m_lTicFreq = value;
    CacheUpdateStep();
}

void CQXSliderCtrl::SetShowTicMarks(BOOL value)
{
    if (value == m_bShowTicMarks) return;
    m_bShowTicMarks = value;
    CacheUpdateStep();
}

void CQXSliderCtrl::SetVertical(BOOL value)
{
    if (value == m_bVertical) return;
    m_bVertical = value;
    CacheUpdateStep();
}

// Changes how positions are reported, not where the thumb stands, so nothing is redrawn: with 0 to
// 100 and a stored 30, Pos goes from 30 to 70 while the picture stays the same.
void CQXSliderCtrl::SetReverseValues(BOOL value)
{
    if (value == m_bReverseValues) return;
    m_bReverseValues = value;
    SetModifiedFlag();
}

void CQXSliderCtrl::SetColorSlider(OLE_COLOR value)
{
    if (value == m_clrSlider) return;
    m_clrSlider = value;
    // The colour is tinted into the images themselves, so they must be reloaded from the
    // templates; the caches go too, as they contain the drawn channel.
    DiscardImages();
    DiscardCaches();
    SetModifiedFlag();
    InvalidateControl();
}

void CQXSliderCtrl::SetColorTicMarks(OLE_COLOR value)
{
    if (value == m_clrTicMarks) return;
    m_clrTicMarks = value;
    CacheUpdateStep();
}

BSTR CQXSliderCtrl::GetFormatString()
{
    // A new string for each call, which the caller frees by the rules of automation.
    return SysAllocString(m_strFormat.GetString());
}

void CQXSliderCtrl::SetFormatString(LPCSTR value)
{
    // Null counts as an empty format. The format is not checked here; BuddyText does that each
    // time it is used.
    m_strFormat = value ? value : "";
    UpdateBuddyText();
    SetModifiedFlag();
}

// Zero is allowed and means that the position is not divided: BuddyText then expects an integer
// format instead of a floating-point one.
void CQXSliderCtrl::SetDivFactor(double value)
{
    if (value == m_dDivFactor) return;
    m_dDivFactor = value;
    SetModifiedFlag();
    InvalidateControl();
}

// The handle is borrowed and may go stale; UpdateBuddyText tests it on each use. Null hands the
// choice back to the auto buddy setting.
void CQXSliderCtrl::SetBuddy(HWND value)
{
    if (value == m_hBuddy) return;
    m_hBuddy = value;
    UpdateBuddyText();
    SetModifiedFlag();
}

void CQXSliderCtrl::SetButtonStyle(LONG value)
{
    // Values outside the known styles are pulled to the nearest one before the comparison, so an
    // out-of-range request for the current style changes nothing.
    value = std::clamp<LONG>(value, QXSLIDER_BUTTON_ROUND, QXSLIDER_BUTTON_NONE);
    if (value == m_lButtonStyle) return;
    m_lButtonStyle = value;
    // The style selects the thumb template and the size limit for small images, so both must be
    // worked out afresh.
    DiscardImages();
    CacheUpdateStep();
}

// The second thumb and the middle strip are drawn over the cache, so the caches stay valid and an
// ordinary repaint is enough.
void CQXSliderCtrl::SetSelectionSlider(BOOL value)
{
    if (value == m_bSelection) return;
    m_bSelection = value;
    SetModifiedFlag();
    InvalidateControl();
}

void CQXSliderCtrl::SetTransparent(BOOL value)
{
    if (value == m_bTransparent) return;
    m_bTransparent = value;
    CacheUpdateStep();
}

void CQXSliderCtrl::OnBackColorChanged()
{
    // The caches hold the background: a new colour shows at once.
    DiscardCaches();
    COleControl::OnBackColorChanged();
}

void CQXSliderCtrl::OnAmbientPropertyChange(DISPID dispid)
{
    // DISPID_UNKNOWN reports that several ambient properties may have changed, the back colour
    // among them. The system look paints its background in that colour.
    if (dispid == DISPID_AMBIENT_BACKCOLOR || dispid == DISPID_UNKNOWN) {
        DiscardCaches();
        InvalidateControl();
    }
    COleControl::OnAmbientPropertyChange(dispid);
}

// The common end of setters whose value is drawn into the cached background. It repaints at once
// instead of waiting for the next paint message; without a window, dropping the caches and marking
// the control is enough.
void CQXSliderCtrl::CacheUpdateStep()
{
    DiscardCaches();
    SetModifiedFlag();
    InvalidateControl(nullptr, TRUE);
    if (!m_hWnd) return;
    // A transparent slider shows the parent's pixels, so the parent has to paint its part again
    // first.
    if (m_bTransparent)
        ParentRefresh();
    else
        ::UpdateWindow(m_hWnd);
}

// Makes the parent repaint the area under the control immediately. Does nothing without a window,
// a parent or a known rectangle in the container.
void CQXSliderCtrl::ParentRefresh()
{
    if (!m_hWnd) return;
    const HWND parent = ::GetParent(m_hWnd);
    CRect rc;
    if (!parent || !GetRectInContainer(&rc)) return;
    ::InvalidateRect(parent, &rc, TRUE);
    ::UpdateWindow(parent);
}

void CQXSliderCtrl::DirectRedraw()
{
    if (!m_hWnd || !::IsWindow(m_hWnd)) return;
    if (m_bTransparent) {
        // A see-through window keeps what it drew until it is painted: the paint starts it clear,
        // so the old thumbs go, and happens at once.
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
        ::UpdateWindow(m_hWnd);
        return;
    }
    // An opaque slider covers its whole area, so it is drawn straight onto the window without a
    // paint message.
    const HDC hdc = ::GetWindowDC(m_hWnd);
    if (!hdc) return;
    CDC dc;
    dc.Attach(hdc);
    // Uses the bounds the images were built for, because the layout and the cache are relative to
    // them.
    DrawSlider(&dc, m_rcBuild, ODA_DRAWENTIRE, 0);
    // The context belongs to the window; without detaching, the CDC destructor would delete it
    // instead of leaving it to ReleaseDC.
    dc.Detach();
    ::ReleaseDC(m_hWnd, hdc);
}

// ---- buddy ----------------------------------------------------------------------------------------

CString CQXSliderCtrl::BuddyText() const
{
    // The buddy shows the position as the host sees it, mirrored when the values are reversed.
    const LONG reported = Reported(m_lPos);
    CString text;
    // Persisted and automation-set formats meet a number only when they take exactly that number.
    if (m_dDivFactor == 0) {
        // A format that does not take exactly one integer is shown as it stands, which keeps
        // Format from reading arguments that were not passed.
        if (!IsSingleIntegerFormat(m_strFormat.GetString())) return m_strFormat;
        text.Format(m_strFormat.GetString(), static_cast<int>(reported));
    } else {
        if (!IsSingleNumberFormat(m_strFormat.GetString())) return m_strFormat;
        // With a factor of 10 and the format "%0.1f", position 42 reads "4.2".
        text.Format(m_strFormat.GetString(), reported / m_dDivFactor);
    }
    return text;
}

void CQXSliderCtrl::UpdateBuddyText()
{
    HWND target = m_hBuddy;
    // An explicit buddy wins; otherwise the auto buddy is the next sibling in window order, looked
    // up afresh each time.
    if (!target && m_bAutoBuddy && m_hWnd) target = ::GetWindow(m_hWnd, GW_HWNDNEXT);
    if (!target || !::IsWindow(target)) return;
    ::SetWindowText(target, BuddyText().GetString());
}

// ---- layout ---------------------------------------------------------------------------------------

void CQXSliderCtrl::ComputeLayout()
{
    // Works out both orientations from the images just loaded. For example, bounds from 0 to 200
    // with a thumb 12 wide and end pieces 4 wide give half = 6, xMin = 10 and xMax = 190: the
    // range of the thumb's centre, at which the thumb just touches the end pieces.
    const CRect& b = m_rcBuild;
    Layout l;
    const auto& h = m_thumbs[0][kNormal];
    const auto& v = m_thumbs[1][kNormal];
    l.half = Width(h) / 2;
    // How far the thumb reaches beyond the channel on either side.
    l.offset = (Height(h) - Height(m_channel[0][kTile][0])) / 2;
    l.xMin = b.left + Width(m_channel[0][kStart][0]) + l.half;
    l.xMax = b.right - l.half - Width(m_channel[0][kEnd][0]);
    // Leaves room above a horizontal channel for the tic marks.
    const int margin = (m_bShowTicMarks && !m_bVertical) ? (m_bSmall ? 4 : 7) : 0;
    // With a tile 8 high and a margin of 7 the channel starts at 15; a thumb 20 high has an offset
    // of 6 and so starts at 9.
    l.cy = Height(m_channel[0][kTile][0]) + margin;
    l.thumbTop = l.cy - l.offset;
    l.halfV = Height(v) / 2;
    l.offsetV = (Width(v) - Width(m_channel[1][kTile][0])) / 2;
    l.cx = b.left + l.offsetV;
    l.thumbLeft = b.left;
    // Vertical values grow upwards: yMax is the pixel of the maximum near the top and is therefore
    // the smaller number.
    l.yMax = b.top + Height(m_channel[1][kStart][0]) + l.halfV;
    l.yMin = b.bottom - l.halfV - Height(m_channel[1][kEnd][0]);
    m_layout = l;
}

// Gives the pixel of a value's centre, measured from the minimum's end. With pixels 10 to 190 and
// a range of 0 to 100, value 25 lands at 10 + 45 = 55, and in a vertical slider with the same ends
// at 190 - 45 = 145. An empty or inverted range puts every value at the minimum's end.
int CQXSliderCtrl::ValueToPixel(LONG value) const
{
    // The subtraction is done in double, since the difference of two LONG values can exceed a
    // LONG.
    const double r = static_cast<double>(m_lRangeMax) - m_lRangeMin;
    const double d = static_cast<double>(value) - m_lRangeMin;
    if (m_bVertical) {
        const double f = r > 0 ? (m_layout.yMin - m_layout.yMax) / r : 0.0;
        return m_layout.yMin - static_cast<int>(std::trunc(f * d));
    }
    const double f = r > 0 ? (m_layout.xMax - m_layout.xMin) / r : 0.0;
    return m_layout.xMin + static_cast<int>(std::trunc(f * d));
}

// The inverse of ValueToPixel, rounded to the nearest value. With pixels 10 to 190 and a range of
// 0 to 100, pixel 55 gives 25, and pixel 56 gives 25.56, rounded to 26. Pixels beyond either end
// count as that end.
LONG CQXSliderCtrl::PixelToValue(int pixel) const
{
    const int span = m_bVertical ? m_layout.yMin - m_layout.yMax : m_layout.xMax - m_layout.xMin;
    const int d =
        std::clamp(m_bVertical ? m_layout.yMin - pixel : pixel - m_layout.xMin, 0, std::max(span, 0));
    const double r = static_cast<double>(m_lRangeMax) - m_lRangeMin;
    // Without any travel the factor is 0 and the result is the minimum, which also avoids a
    // division by zero.
    const double f = span > 0 ? r / span : 0.0;
    return m_lRangeMin + static_cast<LONG>(std::trunc(f * d + 0.5));
}

// Turns the two positions into the leading edges and rectangles of the thumbs. The mouse handlers
// test against these rectangles, so they must be refreshed whenever a position has changed;
// drawing does that, and so does the end of a drag.
void CQXSliderCtrl::ComputeThumbPositions()
{
    const int o = m_bVertical ? 1 : 0;
    const auto& thumb = m_thumbs[o][kNormal];
    const int w = Width(thumb), h = Height(thumb);
    const int half = m_bVertical ? m_layout.halfV : m_layout.half;
    // ValueToPixel gives the centre, whereas images are placed by their left or top edge.
    m_nThumb1 = ValueToPixel(m_lPos) - half;
    m_nThumb2 = ValueToPixel(m_lPos2) - half;
    if (m_bVertical) {
        m_rcThumb1 = CRect(m_layout.thumbLeft, m_nThumb1, m_layout.thumbLeft + w, m_nThumb1 + h);
        m_rcThumb2 = CRect(m_layout.thumbLeft, m_nThumb2, m_layout.thumbLeft + w, m_nThumb2 + h);
    } else {
        m_rcThumb1 = CRect(m_nThumb1, m_layout.thumbTop, m_nThumb1 + w, m_layout.thumbTop + h);
        m_rcThumb2 = CRect(m_nThumb2, m_layout.thumbTop, m_nThumb2 + w, m_layout.thumbTop + h);
    }
}

// Leads from the stored edge back to the centre, so ComputeThumbPositions must have run first.
int CQXSliderCtrl::ThumbCenter(int thumb) const
{
    const auto& image = m_thumbs[m_bVertical ? 1 : 0][kNormal];
    const int edge = thumb == 1 ? m_nThumb1 : m_nThumb2;
    return edge + (m_bVertical ? Height(image) : Width(image)) / 2;
}

// ---- images ---------------------------------------------------------------------------------------

void CQXSliderCtrl::DiscardImages()
{
    // Once the normal horizontal thumb is gone, OnDraw knows that it has to build everything
    // again.
    for (auto& set : m_thumbs)
        for (auto& b : set)
            b.reset();
    for (auto& orientation : m_channel)
        for (auto& piece : orientation)
            for (auto& b : piece)
                b.reset();
}

void CQXSliderCtrl::DiscardCaches()
{
    for (auto& c : m_caches)
        c.reset();
}

// Loads and colours every piece for the given bounds. The order matters: load first, then recolour
// and tint the copies, and compute the layout last, as it measures the finished images.
void CQXSliderCtrl::BuildSliderImages(const CRect& bounds)
{
    m_rcBuild = bounds;
    DiscardImages();
    DiscardCaches();
    const bool custom = CustomLook();
    const int cross = m_bVertical ? bounds.Width() : bounds.Height();
    // The height, or the width when vertical, below which the small templates are used. At 27
    // pixels the arrow and bar styles are small, but the round one is not.
    const int limit = m_lButtonStyle == QXSLIDER_BUTTON_ARROW ? 30
                      : m_lButtonStyle == QXSLIDER_BUTTON_BAR ? 28
                                                              : 26;
    m_bSmall = cross < limit;

    // Both orientations are loaded whichever is in use, as the layout measures them both.
    for (int o = 0; o < 2; ++o) {
        const UINT thumb = ThumbTemplate(m_lButtonStyle, m_bSmall, o == 1, custom);
        // Each thumb state gets its own copy of the same template, because the states differ by
        // their tint.
        for (auto& b : m_thumbs[o])
            b = LoadTemplate(thumb);
        UINT pieces[3];
        ChannelTemplates(o == 1, custom, pieces);
        for (int p = 0; p < 3; ++p)
            for (auto& b : m_channel[o][p])
                b = LoadTemplate(pieces[p]);
    }

    if (custom && !m_bTransparent) {
        for (auto& b : m_thumbs[0])
            b->SetTransparentPoint(0, 0);
        for (auto& b : m_thumbs[1])
            b->SetTransparentPoint(Width(b) - 1, 0);
        for (auto& b : m_channel[0][kEnd])
            b->SetTransparentPoint(Width(b) - 1, 0);
        for (auto& b : m_channel[1][kTile])
            b->SetTransparentPoint(-1, 0); // nothing keyed out
    }

    if (!custom) {
        // The templates are drawn in fixed greys that stand for system colours, so the slider
        // follows the user's scheme: RGB(192, 192, 192), for instance, becomes the button face
        // colour.
        static constexpr std::pair<COLORREF, int> kPlaceholders[] = {
            {RGB(128, 128, 128), COLOR_BTNSHADOW}, {RGB(192, 192, 192), COLOR_BTNFACE},
            {RGB(0, 0, 0), COLOR_3DDKSHADOW},      {RGB(255, 255, 255), COLOR_BTNHIGHLIGHT},
            {RGB(223, 223, 223), COLOR_3DLIGHT},
        };
        CQXBitmap* targets[] = {m_thumbs[0][kNormal].get(), m_channel[0][kStart][0].get(),
                                m_channel[0][kTile][0].get(), m_channel[0][kEnd][0].get()};
        for (int pass = 0; pass < 2; ++pass)
            for (CQXBitmap* b : targets)
                for (const auto& [placeholder, index] : kPlaceholders)
                    Replace(b, placeholder, ::GetSysColor(index));
    }

    if (custom) {
        const COLORREF slider = TranslateColor(m_clrSlider);
        const COLORREF hover = BlendColors(slider, kWhite, 0.2);
        // Normal, focus and pressed share the slider colour, and hover gets the mixture with
        // white. The disabled copy is left for the step below, which applies to both looks.
        for (auto& set : m_thumbs) {
            for (int i : {kNormal, kFocus, kPressed})
                TintPiece(set[i].get(), slider);
            TintPiece(set[kHover].get(), hover);
        }
        // Index 0 of a channel piece is the enabled copy; index 1, tinted below, is the disabled
        // one.
        for (auto& orientation : m_channel)
            for (auto& piece : orientation)
                TintPiece(piece[0].get(), slider);
    }
    for (auto& set : m_thumbs)
        TintPiece(set[kDisabled].get(), kDisabledTint);
    for (auto& orientation : m_channel)
        for (auto& piece : orientation)
            TintPiece(piece[1].get(), kDisabledTint);

    if (m_bTransparent) {
        for (auto& set : m_thumbs)
            for (auto& b : set)
                b->m_bUseTransparentBlt = TRUE;
        for (auto& orientation : m_channel)
            for (auto& piece : orientation)
                for (auto& b : piece)
                    b->m_bUseTransparentBlt = TRUE;
    }
    // Comes last because it needs the image sizes, the bounds and the small flag set above.
    ComputeLayout();
}

// The custom look uses the control's own back colour, the system look that of the container. A
// change to either one discards the caches.
COLORREF CQXSliderCtrl::BackgroundColor()
{
    return CustomLook() ? TranslateColor(GetBackColor()) : TranslateColor(AmbientBackColor());
}

// Draws everything that stays still while a thumb moves: background, channel and tic marks. There
// is one cache for the enabled and one for the disabled look, so a step costs a copy and the
// thumbs.
void CQXSliderCtrl::BuildBackgroundCache(CDC* pDC)
{
    const int look = GetEnabled() ? 0 : 1;
    m_caches[look].reset();
    auto cache = std::make_unique<CQXBitmap>();
    const int w = m_rcBuild.Width(), h = m_rcBuild.Height();
    // With no area or no bitmap the slot stays empty, and DrawSlider falls back to drawing the
    // parts directly.
    if (w <= 0 || h <= 0 || !cache->CreateCompatibleBitmap(pDC, w, h)) return;
    CDC mem;
    if (!mem.CreateCompatibleDC(pDC)) return;
    CBitmap* old = mem.SelectObject(cache.get());
    // Shifts the coordinates so that the drawing code can use the control's bounds: with a left
    // edge of 15, x = 15 lands in column 0 of the bitmap.
    mem.SetWindowOrg(m_rcBuild.left, m_rcBuild.top);
    if (!m_bTransparent) {
        mem.FillSolidRect(&m_rcBuild, BackgroundColor());
    } else {
        // Keyed on its bottom-left pixel, which the key colour fills wherever nothing is drawn.
        mem.FillSolidRect(&m_rcBuild, kCacheKey);
        cache->m_bUseTransparentBlt = TRUE;
    }
    DrawChannel(&mem);
    if (m_bShowTicMarks) DrawTicMarks(&mem);
    mem.SetWindowOrg(0, 0);
    // The cache must leave this context before it is stored, since drawing it later needs to
    // select it into another one.
    mem.SelectObject(old);
    m_caches[look] = std::move(cache);
}

// ---- painting ---------------------------------------------------------------------------------------

void CQXSliderCtrl::OnDraw(CDC* pdc, const CRect& rcBounds, const CRect&)
{
    if (!pdc) return;
    // The bounds are taken over only when the images are missing; OnSize discards them, so a new
    // size comes through here.
    if (!m_thumbs[0][kNormal]) BuildSliderImages(rcBounds);
    // Must follow the images, because the channel is drawn from them.
    if (!m_caches[GetEnabled() ? 0 : 1]) BuildBackgroundCache(pdc);
    DrawSlider(pdc, rcBounds, ODA_DRAWENTIRE, 0);
}

void CQXSliderCtrl::DrawSlider(CDC* pDC, const CRect& rect, UINT action, UINT state)
{
    if (!pDC || rect.IsRectEmpty()) return;
    if (const auto& cache = m_caches[GetEnabled() ? 0 : 1]) {
        cache->Draw(pDC, m_rcBuild.left, m_rcBuild.top, SRCCOPY);
        // Other actions redraw the background without the thumbs or a new calculation of their
        // places.
        if (action == ODA_DRAWENTIRE) {
            ComputeThumbPositions();
            DrawThumbs(pDC, action, state);
        }
        return;
    }
    // Reached when no cache could be made. A transparent slider leaves the background as the
    // parent painted it.
    if (!m_bTransparent) pDC->FillSolidRect(&rect, BackgroundColor());
    DrawChannel(pDC);
    if (action == ODA_DRAWENTIRE) {
        ComputeThumbPositions();
        DrawThumbs(pDC, action, state);
    }
    if (m_bShowTicMarks) DrawTicMarks(pDC);
}

void CQXSliderCtrl::DrawChannel(CDC* pDC)
{
    const int o = m_bVertical ? 1 : 0;
    const int look = GetEnabled() ? 0 : 1;
    const auto& thumb = m_thumbs[o][kNormal];
    if (!HasBitmap(thumb)) return;
    const CRect& b = m_rcBuild;
    const int length = m_bVertical ? b.Height() : b.Width();
    const int thumbLength = m_bVertical ? Height(thumb) : Width(thumb);
    // A control too short for its thumbs gets no channel: with a thumb 12 long, 32 pixels or less.
    if (length <= 2 * thumbLength + 8) return;
    CQXBitmap* start = m_channel[o][kStart][look].get();
    CQXBitmap* tile = m_channel[o][kTile][look].get();
    CQXBitmap* end = m_channel[o][kEnd][look].get();
    const bool haveStart = start && start->GetSafeHandle(), haveTile = tile && tile->GetSafeHandle(),
               haveEnd = end && end->GetSafeHandle();
    if (!m_bVertical) {
        const int y = m_layout.cy;
        const int sw = haveStart ? start->GetWidth() : 0, ew = haveEnd ? end->GetWidth() : 0;
        if (haveStart) start->DrawTransparent(pDC, b.left, y, FALSE, 0);
        // The width test keeps a missing tile from looping forever. The last tile may run into the
        // end piece: from 4 in steps of 10 up to 196, it starts at 194. The end piece is therefore
        // drawn afterwards and covers the overlap.
        if (haveTile && tile->GetWidth() > 0)
            for (int x = b.left + sw; x < b.right - ew; x += tile->GetWidth())
                tile->Draw(pDC, x, y, SRCCOPY);
        if (haveEnd) end->DrawTransparent(pDC, b.right - ew, y, FALSE, 0);
        return;
    }
    const int x = m_layout.cx;
    const int sh = haveStart ? start->GetHeight() : 0, eh = haveEnd ? end->GetHeight() : 0;
    if (haveStart) start->DrawTransparent(pDC, x, b.top, FALSE, 0);
    // The same as the horizontal run, from top to bottom: tiles first, then the end piece over the
    // last one.
    if (haveTile && tile->GetHeight() > 0)
        for (int y = b.top + sh; y < b.bottom - eh; y += tile->GetHeight())
            tile->Draw(pDC, x, y, SRCCOPY);
    if (haveEnd) end->DrawTransparent(pDC, x, b.bottom - eh, FALSE, 0);
}

// Paints the coloured strips inside the channel, then the thumbs over them. ComputeThumbPositions
// must have run, since both the strips and the images use its edges.
void CQXSliderCtrl::DrawThumbs(CDC* pDC, UINT action, UINT state)
{
    // 8 marks a hovered thumb that is also selected, and picks the hover image below.
    m_nDrawState = (m_bHover && (state & ODS_SELECTED)) ? 8 : action;
    const bool vertical = m_bVertical != FALSE;
    const int c1 = ThumbCenter(1), c2 = ThumbCenter(2);
    auto strip = [&](OLE_COLOR color, int from, int to) {
        // Colour 0 means no strip. In a transparent slider the strips are left out altogether.
        if (color == 0 || m_bTransparent) return;
        const COLORREF c = TranslateColor(color);
        // A band two pixels thick inside the channel. The ends are sorted, so the caller may name
        // them in either order.
        CRect r = vertical ? CRect(m_layout.cx + 2, std::min(from, to), m_layout.cx + 4, std::max(from, to))
                           : CRect(std::min(from, to), m_layout.cy + 3, std::max(from, to), m_layout.cy + 5);
        pDC->FillSolidRect(&r, c);
    };
    if (!vertical) {
        strip(m_clrLower, m_layout.xMin - 11, c1);
        if (m_bSelection) strip(m_clrMiddle, c1, c2);
        strip(m_clrUpper, m_bSelection ? c2 : c1, m_layout.xMax + 11);
    } else {
        // The maximum is at the top, so the upper strip runs from the top down to the nearest
        // thumb, the reverse of the horizontal order.
        strip(m_clrUpper, m_layout.yMax - 11, m_bSelection ? c2 : c1);
        if (m_bSelection) strip(m_clrMiddle, c2, c1);
        strip(m_clrLower, c1, m_layout.yMin + 11);
    }
    // This style keeps the strips and shows the position through them alone.
    if (m_lButtonStyle == QXSLIDER_BUTTON_NONE) return;
    auto& set = m_thumbs[vertical ? 1 : 0];
    CQXBitmap* image;
    // Being disabled outranks focus, hover and pressed.
    if (!GetEnabled())
        image = set[kDisabled].get();
    else if (m_nDrawState == 4)
        image = set[kFocus].get();
    else if (m_nDrawState == 8)
        image = set[kHover].get();
    else
        image = (state & ODS_SELECTED) ? set[kPressed].get() : set[kNormal].get();
    if (!image || !image->GetSafeHandle()) return;
    if (vertical) {
        image->DrawTransparent(pDC, m_layout.thumbLeft, m_nThumb1, FALSE, 0);
        if (m_bSelection) image->DrawTransparent(pDC, m_layout.thumbLeft, m_nThumb2, FALSE, 0);
    } else {
        image->DrawTransparent(pDC, m_nThumb1, m_layout.thumbTop, FALSE, 0);
        // Drawn second, so it lies on top where the thumbs overlap.
        if (m_bSelection) image->DrawTransparent(pDC, m_nThumb2, m_layout.thumbTop, FALSE, 0);
    }
}

// Marks run from the minimum in steps of the frequency. With 0 to 100 and a step of 30 they stand
// at 0, 30, 60 and 90; the maximum gets one only when a step lands on it.
void CQXSliderCtrl::DrawTicMarks(CDC* pDC)
{
    // A step of zero or less would never reach the end of the loop.
    if (m_lTicFreq <= 0) return;
    const bool custom = CustomLook();
    const COLORREF color = !GetEnabled() ? kDisabledTint
                           : custom      ? TranslateColor(m_clrTicMarks)
                                         : ::GetSysColor(COLOR_3DDKSHADOW);
    // Counts in 64 bits, so a step beyond the largest LONG ends the loop instead of overflowing.
    for (long long v = m_lRangeMin; v <= m_lRangeMax; v += m_lTicFreq) {
        const LONG value = static_cast<LONG>(v);
        const bool endValue = value == m_lRangeMin || value == m_lRangeMax;
        if (!m_bVertical) {
            const int x = ValueToPixel(value);
            if (x > m_layout.xMax) break;
            const int y0 = m_layout.cy - (custom ? 11 : 14);
            const int k = m_bSmall ? 4 : 7;
            // Marks at the ends of the range are two pixels longer. In the custom look with large
            // images and cy = 15, y0 is 4: an end mark runs from 11 to 4, the others from 11 to 6.
            Line(pDC, x, y0 + k, x, endValue ? y0 : y0 + 2, color);
        } else {
            const int y = ValueToPixel(value);
            if (y < m_layout.yMax) break;
            const int x0 = m_layout.cx + (custom ? 13 : 16);
            const int j = m_bSmall ? 0 : 3;
            // The vertical counterpart, to the right of the channel: with large images an end mark
            // is 7 pixels long and the others 5.
            Line(pDC, x0, y, endValue ? x0 + j + 4 : x0 + j + 2, y, color);
        }
    }
}

LRESULT CQXSliderCtrl::OnOcmDrawItem(WPARAM, LPARAM lParam)
{
    const auto* dis = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    if (!dis) return TRUE;
    CDC* dc = CDC::FromHandle(dis->hDC);
    DrawSlider(dc, CRect(dis->rcItem), dis->itemAction, dis->itemState);
    return TRUE;
}

// ---- mouse and keys ---------------------------------------------------------------------------------

void CQXSliderCtrl::OnLButtonDown(UINT nFlags, CPoint point)
{
    // Taken even when the press hits no thumb, so the keys work after any click on the control.
    SetFocus();
    const bool active = GetEnabled() && m_lButtonStyle != QXSLIDER_BUTTON_NONE;
    // The first thumb is tested first, so where both overlap it is the one that gets dragged.
    if (active && m_rcThumb1.PtInRect(point)) {
        m_drag = Drag::Thumb1;
    } else if (active && m_bSelection && m_rcThumb2.PtInRect(point)) {
        m_drag = Drag::Thumb2;
    } else {
        // A press beside the thumbs starts no drag; its single step follows on release, in
        // OnLButtonUp.
        COleControl::OnLButtonDown(nFlags, point);
        return;
    }
    FireEvent(DISPID_QXSLIDEREVENTS_StartSliding, EVENT_PARAM(VTS_NONE));
    // Keeps the moves coming while the pointer is outside the window during the drag.
    SetCapture();
}

// Tracks hovering over the first thumb, then moves the dragged thumb if there is one. Releasing
// the capture on leaving the thumb does not end a drag, because OnCaptureChanged takes it back.
void CQXSliderCtrl::OnMouseMove(UINT nFlags, CPoint point)
{
    if (!m_rcThumb1.PtInRect(point)) {
        m_bHover = FALSE;
        ::ReleaseCapture();
        InvalidateControl(nullptr, FALSE);
    } else if (!m_bHover) {
        m_bHover = TRUE;
        // Captured while merely hovering, so that the move which leaves the window still arrives
        // and ends the hover state.
        SetCapture();
        InvalidateControl(nullptr, FALSE);
    }
    if (m_drag == Drag::None) {
        COleControl::OnMouseMove(nFlags, point);
        return;
    }
    const bool second = m_drag == Drag::Thumb2;
    const LONG v = Clamp(PixelToValue(m_bVertical ? point.y : point.x));
    // Several pixels can map to one value; moves that change nothing fire no event.
    if (v == (second ? m_lPos2 : m_lPos)) return;
    bool posChanged = false, pos2Changed = false;
    MoveThumb(second, v, posChanged, pos2Changed);
    AfterStep(posChanged, pos2Changed, true);
}

void CQXSliderCtrl::OnLButtonUp(UINT nFlags, CPoint point)
{
    if (!GetEnabled()) {
        COleControl::OnLButtonUp(nFlags, point);
        return;
    }
    if (m_drag != Drag::None) {
        // Has to be cleared before the release below, or OnCaptureChanged would take the capture
        // back at once.
        m_drag = Drag::None;
        ::ReleaseCapture();
        m_bHover = FALSE;
        // Brings the hit rectangles up to date for the next press.
        ComputeThumbPositions();
        FireEvent(DISPID_QXSLIDEREVENTS_StopSliding, EVENT_PARAM(VTS_NONE));
        COleControl::OnLButtonUp(nFlags, point);
        return;
    }
    if (m_lButtonStyle == QXSLIDER_BUTTON_NONE) {
        COleControl::OnLButtonUp(nFlags, point);
        return;
    }
    // A click beside the thumbs moves the position by one towards the click, however far away it
    // is: from 20, a click at 70 gives 21.
    const LONG v = PixelToValue(m_bVertical ? point.y : point.x);
    // In a selection the midpoint decides which thumb moves. With 20 and 60 it is 40: a click at
    // 45 takes the second to 59, a click at 30 takes the first to 21.
    const bool second = m_bSelection && v >= (m_lPos + m_lPos2) / 2;
    const LONG current = second ? m_lPos2 : m_lPos;
    if (v == current) {
        COleControl::OnLButtonUp(nFlags, point);
        return;
    }
    const LONG target = Clamp(v > current ? current + 1 : current - 1);
    bool posChanged = false, pos2Changed = false;
    MoveThumb(second, target, posChanged, pos2Changed);
    AfterStep(posChanged, pos2Changed, m_bSelection != FALSE);
    FireEvent(DISPID_QXSLIDEREVENTS_StopSliding, EVENT_PARAM(VTS_NONE));
    COleControl::OnLButtonUp(nFlags, point);
}

// Holds on to the capture for the length of a drag, even against another window. The drag
// therefore ends only where m_drag is reset, in OnLButtonUp.
void CQXSliderCtrl::OnCaptureChanged(CWnd* pWnd)
{
    if (m_drag != Drag::None && (!pWnd || pWnd->m_hWnd != m_hWnd)) {
        SetCapture();
        return;
    }
    COleControl::OnCaptureChanged(pWnd);
}

// Arrow keys along the slider's direction and the numeric plus and minus move the first position
// by one. Since stored values are stepped, a reversed slider reports the opposite: with 0 to 100,
// Right takes the stored 30 to 31 and the reported 70 to 69.
BOOL CQXSliderCtrl::PreTranslateMessage(MSG* pMsg)
{
    if (!pMsg || pMsg->message != WM_KEYDOWN) return CQXControlFrame::PreTranslateMessage(pMsg);
    int step = 0;
    switch (pMsg->wParam) {
    case VK_LEFT: step = m_bVertical ? 0 : -1; break;
    case VK_RIGHT: step = m_bVertical ? 0 : 1; break;
    // Up raises the value, as the maximum of a vertical slider is at the top.
    case VK_UP: step = m_bVertical ? 1 : 0; break;
    case VK_DOWN: step = m_bVertical ? -1 : 0; break;
    case VK_SUBTRACT: step = -1; break;
    case VK_ADD: step = 1; break;
    default: break;
    }
    const LONG value = Clamp(m_lPos + step);
    // Other keys leave the step at 0, and a step at the end of the range is clamped away; such
    // keys go on to the frame as usual.
    if (value == m_lPos) return CQXControlFrame::PreTranslateMessage(pMsg);
    bool posChanged = false, pos2Changed = false;
    MoveThumb(false, value, posChanged, pos2Changed);
    AfterStep(posChanged, pos2Changed, m_bSelection != FALSE);
    FireEvent(DISPID_QXSLIDEREVENTS_StopSliding, EVENT_PARAM(VTS_NONE));
    SetFocus();
    // Marks the key as used, so the dialog does not move the focus with it as well.
    return TRUE;
}

// The size decides between small and large templates and fixes the layout, so the images go along
// with the caches, and the next OnDraw builds both for the new bounds.
void CQXSliderCtrl::OnSize(UINT nType, int cx, int cy)
{
    COleControl::OnSize(nType, cx, cy);
    DiscardImages();
    DiscardCaches();
    InvalidateControl();
    if (m_bTransparent && m_hWnd) ParentRefresh();
}

} // namespace qxctl
