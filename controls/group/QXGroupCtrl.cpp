/*
 * Implements the group box control: its properties, their storage across three formats, its
 * painting and its mouse handling. PaintGroup is the one entry to drawing and picks the classic,
 * clean or fancy look from the settings and the group style. The clean and fancy looks leave the
 * header's region in m_rgnHeader; mouse moves test against it and set m_bInHeader, on which the
 * cursor, the link click and the tooltip depend, so these work only after a painting. Loading
 * reads the version and stock properties first, then takes the reset, legacy or current route.
 * Tinted bitmaps and the automatic header height are cached and must be dropped when what they
 * derive from changes.
 */
#include "controls/group/QXGroupCtrl.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "controls/common/PieceTint.h"
#include "controls/common/Regions.h"
#include "controls/group/QXGroupResource.h"
#include "platform/core/WinMessages.h"
#include "platform/gui/DialogStyles.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Surface.h"
#include "platform/gui/SystemMetrics.h"
#include "platform/module/ModuleState.h"
#include "uilib/DCGuards.h"

namespace qxctl {

namespace {

// A disabled box paints with these fixed colours in place of its configured ones; its interior
// takes the system's grey text colour instead.
constexpr COLORREF kDisabledBorder = RGB(65, 65, 65);
constexpr COLORREF kDisabledHeader = RGB(65, 65, 65);
constexpr COLORREF kDisabledSeparator = RGB(35, 35, 35);
constexpr COLORREF kDisabledCaption = RGB(220, 220, 220);
constexpr COLORREF kDisabledTint = RGB(127, 127, 127);
constexpr COLORREF kCaptionColor = RGB(254, 241, 161);
// Versions keep the major number in the high word and the minor in the low one. Anything loaded
// from below this value goes through ReadLegacyProperties.
constexpr DWORD kCurrentThreshold = 0x00020002; // 2.2
constexpr DWORD kVersion2 = 0x00020000;

// The fancy pieces in their slots: bottom tile, bottom-left, bottom-right, left tile, right tile,
// top tile, top-left, top-right, header bar left end, header bar right end.
enum FancySlot {
    kBottom,
    kBottomLeft,
    kBottomRight,
    kLeft,
    kRight,
    kTop,
    kTopLeft,
    kTopRight,
    kBarLeft,
    kBarRight
};
// Indexed by FancySlot, so the order here has to follow the enum. LoadFancyImages also counts on
// exactly ten entries.
constexpr UINT kFancyIds[10] = {
    IDB_GROUP_BOTTOM, IDB_GROUP_BOTTOMLEFT, IDB_GROUP_BOTTOMRIGHT, IDB_GROUP_LEFT,    IDB_GROUP_RIGHT,
    IDB_GROUP_TOP,    IDB_GROUP_TOPLEFT,    IDB_GROUP_TOPRIGHT,    IDB_GROUP_BARLEFT, IDB_GROUP_BARRIGHT};

class CQXGroupPropPage : public CComEarlyBoundObject<IDispatch> {};

// Builds a list without explicit positions: -1 marks each one as not set. An empty list goes in as
// null pointers with a count of 0, which leaves the single colour in charge. The direction is set
// last, after the list is in place.
void SetDefaultList(CColorInfo& info, std::initializer_list<COLORREF> colors, LONG direction, BOOL show)
{
    std::vector<OLE_COLOR> list(colors.begin(), colors.end());
    std::vector<double> unset(list.size(), -1.0);
    if (list.empty())
        info.SetAll(show, nullptr, nullptr, 0);
    else
        info.SetAll(show, list.data(), unset.data(), static_cast<SHORT>(list.size()));
    info.SetDirection(direction);
}

// Gives 0 for an empty slot and for a bitmap that failed to load. The tiling loops test for that,
// since a step of 0 would never end.
int PieceWidth(const std::unique_ptr<CQXBitmap>& b)
{
    return b && b->GetSafeHandle() ? b->GetWidth() : 0;
}
int PieceHeight(const std::unique_ptr<CQXBitmap>& b)
{
    return b && b->GetSafeHandle() ? b->GetHeight() : 0;
}

} // namespace

// The simple-frame status bit announces to the container what EnableSimpleFrame sets up in the
// constructor; the two belong together.
const QXControlModuleInfo kQXGroupInfo = {
    &kQXGroupIdentity,
    2.02,
    "QX Group Ctrl",
    "QXGroup Control",
    "QXGroup Property Page",
    IDB_GROUP_TOOLBOX,
    QX_OLEMISC_CONTROL | QX_OLEMISC_SIMPLEFRAME,
    &CreateComObject<CQXGroupCtrl>,
    &CreateComObject<CQXGroupPropPage>,
};

QXOwnPage GroupOwnPage()
{
    return {AfxGetResourceHandle(),
            IDD_PROPPAGE_QXGROUP,
            IDS_QXGROUP_PPG_CAPTION,
            {{IDC_GROUP_CAPTION, "Caption", QXPageFieldKind::Text}}};
}

INT_PTR CQXGroupCtrl::ShowPropertyPages(HWND owner)
{
    static constexpr CLSID kPages[] = {CLSID_QXGroupPropPage};
    return ShowProperties(owner, kPages, GroupOwnPage());
}

BEGIN_MESSAGE_MAP(CQXGroupCtrl, CQXControlFrame)
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_SETCURSOR()
END_MESSAGE_MAP()

#define QX_GROUP_PROP(name, id, vt) DISP_PROPERTY_EX_ID(CQXGroupCtrl, #name, id, Get##name, Set##name, vt)

BEGIN_DISPATCH_MAP(CQXGroupCtrl, CQXControlFrame)
DISP_STOCKPROP_BACKCOLOR()
DISP_STOCKPROP_CAPTION()
DISP_STOCKPROP_ENABLED()
DISP_STOCKPROP_FONT()
DISP_STOCKPROP_FORECOLOR()
QX_GROUP_PROP(BorderLineStyle, DISPID_QXGROUP_BorderLineStyle, VT_I4)
QX_GROUP_PROP(BorderRadiusLower, DISPID_QXGROUP_BorderRadiusLower, VT_I2)
QX_GROUP_PROP(BorderRadiusUpper, DISPID_QXGROUP_BorderRadiusUpper, VT_I2)
QX_GROUP_PROP(BorderWidth, DISPID_QXGROUP_BorderWidth, VT_I2)
DISP_PROPERTY_EX_ID(CQXGroupCtrl, "Color Border", DISPID_QXGROUP_ColorBorder, GetColorBorder, SetColorBorder,
                    VT_COLOR)
QX_GROUP_PROP(ColorDirBorder, DISPID_QXGROUP_ColorDirBorder, VT_I4)
QX_GROUP_PROP(ColorDirHeader, DISPID_QXGROUP_ColorDirHeader, VT_I4)
QX_GROUP_PROP(ColorDirHeaderSeparator, DISPID_QXGROUP_ColorDirHeaderSeparator, VT_I4)
QX_GROUP_PROP(ColorDirInterior, DISPID_QXGROUP_ColorDirInterior, VT_I4)
QX_GROUP_PROP(ColorDoubleBorderInner, DISPID_QXGROUP_ColorDoubleBorderInner, VT_COLOR)
QX_GROUP_PROP(ColorDropShadow, DISPID_QXGROUP_ColorDropShadow, VT_COLOR)
QX_GROUP_PROP(ColorHeader, DISPID_QXGROUP_ColorHeader, VT_COLOR)
QX_GROUP_PROP(ColorHeaderSeparator, DISPID_QXGROUP_ColorHeaderSeparator, VT_COLOR)
QX_GROUP_PROP(ColorInterior, DISPID_QXGROUP_ColorInterior, VT_COLOR)
QX_GROUP_PROP(ColorTextShadow, DISPID_QXGROUP_ColorTextShadow, VT_COLOR)
QX_GROUP_PROP(ColorsBorder, DISPID_QXGROUP_ColorsBorder, VT_BSTR)
QX_GROUP_PROP(ColorsHeader, DISPID_QXGROUP_ColorsHeader, VT_BSTR)
QX_GROUP_PROP(ColorsHeaderSeparator, DISPID_QXGROUP_ColorsHeaderSeparator, VT_BSTR)
QX_GROUP_PROP(ColorsInterior, DISPID_QXGROUP_ColorsInterior, VT_BSTR)
QX_GROUP_PROP(ColorsPosBorder, DISPID_QXGROUP_ColorsPosBorder, VT_BSTR)
QX_GROUP_PROP(ColorsPosHeader, DISPID_QXGROUP_ColorsPosHeader, VT_BSTR)
QX_GROUP_PROP(ColorsPosHeaderSeparator, DISPID_QXGROUP_ColorsPosHeaderSeparator, VT_BSTR)
QX_GROUP_PROP(ColorsPosInterior, DISPID_QXGROUP_ColorsPosInterior, VT_BSTR)
QX_GROUP_PROP(DoubleBorderGapWidth, DISPID_QXGROUP_DoubleBorderGapWidth, VT_I2)
QX_GROUP_PROP(DropShadowDirection, DISPID_QXGROUP_DropShadowDirection, VT_I4)
QX_GROUP_PROP(GroupStyle, DISPID_QXGROUP_GroupStyle, VT_I4)
QX_GROUP_PROP(HeaderHeight, DISPID_QXGROUP_HeaderHeight, VT_I2)
QX_GROUP_PROP(HeaderSeparatorHeight, DISPID_QXGROUP_HeaderSeparatorHeight, VT_I2)
QX_GROUP_PROP(ShadowBlurDistance, DISPID_QXGROUP_ShadowBlurDistance, VT_I2)
QX_GROUP_PROP(ShadowInset, DISPID_QXGROUP_ShadowInset, VT_BOOL)
QX_GROUP_PROP(ShadowOpacity, DISPID_QXGROUP_ShadowOpacity, VT_UI1)
QX_GROUP_PROP(ShadowSpreadDistance, DISPID_QXGROUP_ShadowSpreadDistance, VT_I2)
QX_GROUP_PROP(ShowColorsBorder, DISPID_QXGROUP_ShowColorsBorder, VT_BOOL)
QX_GROUP_PROP(ShowColorsHeaderSeparator, DISPID_QXGROUP_ShowColorsHeaderSeparator, VT_BOOL)
QX_GROUP_PROP(ShowColorsHeader, DISPID_QXGROUP_ShowColorsHeader, VT_BOOL)
QX_GROUP_PROP(ShowColorsInterior, DISPID_QXGROUP_ShowColorsInterior, VT_BOOL)
QX_GROUP_PROP(ShowDropShadow, DISPID_QXGROUP_ShowDropShadow, VT_BOOL)
QX_GROUP_PROP(ShowTextShadow, DISPID_QXGROUP_ShowTextShadow, VT_I4)
DISP_PROPERTY_EX_ID(CQXGroupCtrl, "ShowToolTipText", DISPID_QXGROUP_ShowToolTips, GetShowToolTips,
                    SetShowToolTips, VT_BOOL)
QX_GROUP_PROP(ToolTipText, DISPID_QXGROUP_ToolTipText, VT_BSTR)
QX_GROUP_PROP(Transparent, DISPID_QXGROUP_Transparent, VT_BOOL)
QX_GROUP_PROP(TransparentCenter, DISPID_QXGROUP_TransparentCenter, VT_BOOL)
QX_GROUP_PROP(WebAddress, DISPID_QXGROUP_WebAddress, VT_BSTR)
QX_GROUP_PROP(WebLink, DISPID_QXGROUP_WebLink, VT_BOOL)
DISP_FUNCTION_ID(CQXGroupCtrl, "DrawGroup", DISPID_QXGROUP_DrawGroup, DrawGroup, VT_EMPTY, VTS_PI4 VTS_PI4)
DISP_FUNCTION_ID(CQXGroupCtrl, "SetColorInfoBorder", DISPID_QXGROUP_SetColorInfoBorder, SetColorInfoBorder,
                 VT_EMPTY, VTS_BOOL VTS_PI4 VTS_PR8 VTS_I2)
DISP_FUNCTION_ID(CQXGroupCtrl, "SetColorInfoHeader", DISPID_QXGROUP_SetColorInfoHeader, SetColorInfoHeader,
                 VT_EMPTY, VTS_BOOL VTS_PI4 VTS_PR8 VTS_I2)
DISP_FUNCTION_ID(CQXGroupCtrl, "SetColorInfoHeaderSeparator", DISPID_QXGROUP_SetColorInfoHeaderSeparator,
                 SetColorInfoHeaderSeparator, VT_EMPTY, VTS_BOOL VTS_PI4 VTS_PR8 VTS_I2)
DISP_FUNCTION_ID(CQXGroupCtrl, "SetColorInfoInterior", DISPID_QXGROUP_SetColorInfoInterior,
                 SetColorInfoInterior, VT_EMPTY, VTS_BOOL VTS_PI4 VTS_PR8 VTS_I2)
DISP_FUNCTION_ID(CQXGroupCtrl, "AboutBox", DISPID_ABOUTBOX, AboutBox, VT_EMPTY, VTS_NONE)
END_DISPATCH_MAP()

CQXGroupCtrl::CQXGroupCtrl() : CQXControlFrame(kQXGroupInfo)
{
    m_bTransparent = TRUE;
    SetCustomDefaults();
    // The fore colour is a stock property, which SetCustomDefaults leaves alone, so it needs its
    // own line here and in SetNewControlLook.
    m_clrForeColor = kCaptionColor;
    EnableSimpleFrame();
    m_hHand = LoadHandCursor(AfxGetResourceHandle(), IDC_GROUP_HAND);
}

CQXGroupCtrl::~CQXGroupCtrl()
{
    DropFancyImages();
}

// ---- setters --------------------------------------------------------------------------------------

void CQXGroupCtrl::SetChanged(bool changed)
{
    // The flag lets callers pass on the result of a comparison or of a colour setter directly;
    // without a real change the document isn't marked modified and nothing repaints.
    if (!changed) return;
    SetModifiedFlag();
    InvalidateControl();
}

// A null text counts as an empty one. The old and new lists aren't compared, so each call marks
// the control modified and repaints, even with the same text.
void CQXGroupCtrl::SetColorsText(CColorInfo& info, LPCSTR text)
{
    info.SetColorsFromText(text ? text : "");
    SetChanged(true);
}

void CQXGroupCtrl::SetPositionsText(CColorInfo& info, LPCSTR text)
{
    info.SetPositionsFromText(text ? text : "");
    SetChanged(true);
}

void CQXGroupCtrl::SetAllColors(CColorInfo& info, BOOL show, OLE_COLOR* colors, double* positions,
                                SHORT count)
{
    // A refused list ends here, with no modified flag and no repaint.
    if (FAILED(info.SetAll(show, colors, positions, count))) return;
    SetChanged(true);
}

void CQXGroupCtrl::SetColorInfoBorder(BOOL show, OLE_COLOR* colors, double* positions, SHORT count)
{
    SetAllColors(m_ciBorder, show, colors, positions, count);
}
void CQXGroupCtrl::SetColorInfoHeader(BOOL show, OLE_COLOR* colors, double* positions, SHORT count)
{
    SetAllColors(m_ciHeader, show, colors, positions, count);
}
void CQXGroupCtrl::SetColorInfoHeaderSeparator(BOOL show, OLE_COLOR* colors, double* positions, SHORT count)
{
    SetAllColors(m_ciSeparator, show, colors, positions, count);
}
void CQXGroupCtrl::SetColorInfoInterior(BOOL show, OLE_COLOR* colors, double* positions, SHORT count)
{
    SetAllColors(m_ciInterior, show, colors, positions, count);
}

void CQXGroupCtrl::SetBorderLineStyle(LONG v)
{
    // Out-of-range values are ignored without an error. The test relies on dashed being the lowest
    // style value and solid the highest, so a new style has to fall between them or move the
    // bounds.
    if (v < QXBORDER_DASHED || v > QXBORDER_SOLID) return;
    Plain(m_lBorderLineStyle, v);
}

void CQXGroupCtrl::SetBorderRadiusUpper(SHORT v)
{
    if (v == m_sRadiusUpper) return;
    // While both radii are equal the lower one follows: from 25/25, setting 10 gives 10/10, but
    // from 25/5 it gives 10/5. This has to run before the upper radius is overwritten, or the
    // comparison would see the new value.
    if (m_sRadiusLower == m_sRadiusUpper) m_sRadiusLower = v;
    m_sRadiusUpper = v;
    // The header's rounded region was built with the old radius. Until the next painting no point
    // counts as inside the header.
    if (m_rgnHeader.GetSafeHandle()) m_rgnHeader.DeleteObject();
    SetChanged(true);
}

void CQXGroupCtrl::SetColorBorder(OLE_COLOR v)
{
    if (!m_ciBorder.SetColor(v)) return;
    DropFancyImages(); // tinted with the border colour: they load again at the next fancy drawing
    SetChanged(true);
}

void CQXGroupCtrl::SetGroupStyle(LONG v)
{
    if (v < QXGROUP_BASIC || v > QXGROUP_FANCY) return;
    Plain(m_lGroupStyle, v);
}

// -1 asks for an automatic height and also discards the measured one, so it is worked out afresh.
// 0 and above are used as they are; anything below -1 is ignored.
void CQXGroupCtrl::SetHeaderHeight(SHORT v)
{
    if (v < -1) return;
    if (v == -1) m_nAutoHeaderHeight = -1;
    Plain(m_sHeaderHeight, v);
}

void CQXGroupCtrl::SetDropShadowDirection(LONG v)
{
    if (!CQXDropShadow::IsValidDirection(v) || v == m_shadow.m_nDirection) return;
    m_shadow.m_nDirection = v;
    // The offsets derive from the direction and the spread distance, so each change to either must
    // be followed by this call, or the shadow would keep its former place.
    m_shadow.ComputeOffsets();
    SetChanged(true);
}

void CQXGroupCtrl::SetShadowSpreadDistance(SHORT v)
{
    if (v == m_shadow.m_nSpreadDistance) return;
    m_shadow.m_nSpreadDistance = v;
    m_shadow.ComputeOffsets();
    SetChanged(true);
}

// Writes the shadow's fields directly and computes the offsets once at the end. It neither marks
// the control modified nor repaints, as it serves loading, where nothing has been edited.
void CQXGroupCtrl::SetLegacyShadow(bool inset, bool shown, BYTE opacity, COLORREF color, LONG direction,
                                   SHORT blur, SHORT spread)
{
    m_shadow.m_bInset = inset;
    m_shadow.m_bShown = shown;
    m_shadow.m_nOpacity = opacity;
    m_shadow.m_crColor = color;
    m_shadow.m_nDirection = direction;
    m_shadow.m_nBlurDistance = blur;
    m_shadow.m_nSpreadDistance = spread;
    m_shadow.ComputeOffsets();
}

void CQXGroupCtrl::DrawShadow(CDC* dc, const CRect& bounds, const CRect& shape, int upper, int lower,
                              const CRect& inner, int innerUpper, int innerLower)
{
    CRect r = shape;
    // The same one-pixel inset that DrawGroupClean gives its frame, so the shadow follows the
    // border's outline.
    r.DeflateRect(1, 1);
    CRgn region;
    if (!MakeRoundedRegion(dc, &region, r, upper, lower)) return;
    CRgn center;
    // The middle is cut out only for a see-through centre; otherwise the interior fill covers
    // whatever shadow lies there. The && keeps the second region from being built when it isn't
    // needed.
    const bool exclude =
        m_bTransparentCenter && MakeRoundedRegion(dc, &center, inner, innerUpper, innerLower);
    m_shadow.Draw(dc, bounds, region, exclude ? &center : nullptr);
}

void CQXGroupCtrl::SetToolTipText(LPCSTR v)
{
    const CString text = v ? v : "";
    if (text == m_strToolTip) return;
    m_strToolTip = text;
    SetChanged(true);
}

void CQXGroupCtrl::SetWebAddress(LPCSTR v)
{
    const CString text = v ? v : "";
    if (text == m_link.m_strWebAddress) return;
    m_link.m_strWebAddress = text;
    SetChanged(true);
}

void CQXGroupCtrl::OnFontChanged()
{
    // The automatic height was measured with the old font. It is forgotten before the base class
    // reacts, so a repaint started there measures anew.
    m_nAutoHeaderHeight = -1;
    COleControl::OnFontChanged();
}

// ---- persistence ----------------------------------------------------------------------------------

void CQXGroupCtrl::SetCustomDefaults()
{
    // These values are repeated as defaults in ExchangeCurrent and must be kept in step, except
    // for the border width, whose stored default of -1 has a meaning of its own. Nothing here
    // marks the control modified, so loading and resetting can call it freely.
    m_lBorderLineStyle = QXBORDER_SOLID;
    m_sRadiusLower = 25;
    m_sRadiusUpper = 25;
    m_sBorderWidth = 3;
    m_clrDoubleInner = RGB(40, 17, 12);
    m_clrTextShadow = 0;
    m_sGap = 2;
    m_lGroupStyle = QXGROUP_CLEAN;
    m_sHeaderHeight = -1;
    m_nAutoHeaderHeight = -1;
    m_sSeparatorHeight = 5;
    m_lShowTextShadow = QXSHADOW_AUTO;
    m_bShowToolTips = FALSE;
    m_strToolTip.Empty();
    m_bTransparent = TRUE;
    m_bTransparentCenter = FALSE;
    m_link.m_bWebLink = FALSE;
    m_link.m_strWebAddress.Empty();
    // A fresh shadow object replaces all former shadow settings; its offsets then have to be
    // computed for the new direction and spread.
    m_shadow = CQXDropShadow(TRUE);
    m_shadow.ComputeOffsets();
    m_ciBorder.ResetToDefault();
    m_ciHeader.ResetToDefault();
    m_ciSeparator.ResetToDefault();
    m_ciInterior.ResetToDefault();
    // An empty list with colours switched off makes the border and the separator use their single
    // colour, while the header and the interior start with a two-colour gradient.
    SetDefaultList(m_ciBorder, {}, QXCOLORDIRECTION_LEFTTORIGHT, FALSE);
    SetDefaultList(m_ciHeader, {RGB(223, 154, 51), RGB(146, 59, 25)}, QXCOLORDIRECTION_TOPTOBOTTOM, TRUE);
    SetDefaultList(m_ciSeparator, {}, QXCOLORDIRECTION_LEFTTORIGHT, FALSE);
    SetDefaultList(m_ciInterior, {RGB(254, 241, 161), RGB(238, 182, 78)}, QXCOLORDIRECTION_LEFTTOPCORNER,
                   TRUE);
    // The cached pieces may carry the tint of the former border colour.
    DropFancyImages();
}

// Adds the fore colour and font that SetCustomDefaults doesn't touch. It runs on a reset and for a
// control loaded without a stored border width, so a saved control keeps its own font. Without a
// font object it stops after the width and the colour.
void CQXGroupCtrl::SetNewControlLook()
{
    m_sBorderWidth = 3;
    m_clrForeColor = kCaptionColor;
    CFontHolder& font = InternalGetFont();
    if (!font.m_pFont) font.InitializeFont();
    if (!font.m_pFont) return;
    CComBSTR face("Microsoft Sans Serif");
    font.m_pFont->put_Name(face);
    CY size{};
    // CY counts in ten-thousandths, so 9 points is 9 × 10000.
    size.int64 = 90000; // 9 points
    font.m_pFont->put_Size(size);
    font.m_pFont->put_Bold(TRUE);
    // The font was changed through its object here, so the cached height is dropped explicitly.
    m_nAutoHeaderHeight = -1;
}

// The version has to come first, because it decides the route, and the stock properties second,
// because the legacy route moves the loaded back colour into the interior gradient. Saving always
// writes the current layout. Each way of loading ends in ApplyFontOnLoad, so the configured
// character set overrides whatever font was restored.
void CQXGroupCtrl::DoPropExchange(CPropExchange* pPX)
{
    // A reset is recognised by the exchange object's type. It reads no custom values but assigns
    // the defaults directly.
    const bool resetting = dynamic_cast<CResetPropExchange*>(pPX) != nullptr;
    ExchangeVersion(pPX, CurrentVersion(), m_bAlwaysConvert || !AmbientUserMode());
    COleControl::ExchangeStockProps(pPX);
    if (resetting) {
        SetCustomDefaults();
        SetNewControlLook();
        ApplyFontOnLoad();
        return;
    }
    // Tested only when loading, as a save has no older layout to choose.
    if (pPX->IsLoading() && m_dwVersionLoaded < kCurrentThreshold) {
        ReadLegacyProperties(pPX);
        ApplyFontOnLoad();
        return;
    }
    const BOOL ok = AfxExchangeGuarded([&] { return ExchangeCurrent(pPX); });
    // When saving, the result of the exchange changes nothing in the control.
    if (!pPX->IsLoading()) return;
    // After a failed load some members may already hold new values, so the whole set goes back to
    // the defaults instead of keeping a mixture.
    if (!ok)
        SetCustomDefaults();
    else if (m_sBorderWidth == -1)
        SetNewControlLook();
    ApplyFontOnLoad();
    m_nAutoHeaderHeight = -1;
}

BOOL CQXGroupCtrl::ExchangeCurrent(CPropExchange* pPX)
{
    // The names are the storage keys, including uneven ones such as "Border RadiusLower": altering
    // a name orphans saved values. The &= form has no short circuit, so one failed item doesn't
    // keep the following ones from being exchanged.
    BOOL ok = PX_Bool(pPX, "Show Tool Tips", m_bShowToolTips, FALSE);
    ok &= PX_Bool(pPX, "Transparent", m_bTransparent, TRUE);
    ok &= PX_Bool(pPX, "Transparent Center", m_bTransparentCenter, FALSE);
    ok &= PX_Bool(pPX, "Web Link", m_link.m_bWebLink, FALSE);
    ok &= PX_Color(pPX, "Color Text Shadow", m_clrTextShadow, 0);
    ok &= PX_Color(pPX, "Color Double Border Inner", m_clrDoubleInner, RGB(40, 17, 12));
    ok &= PX_Long(pPX, "Border Line Style", m_lBorderLineStyle, QXBORDER_SOLID);
    ok &= PX_Long(pPX, "Group Style", m_lGroupStyle, QXGROUP_CLEAN);
    ok &= PX_Long(pPX, "Show Text Shadow", m_lShowTextShadow, QXSHADOW_AUTO);
    ok &= PX_Short(pPX, "Border RadiusLower", m_sRadiusLower, 25);
    ok &= PX_Short(pPX, "Border RadiusUpper", m_sRadiusUpper, 25);
    // -1 tells DoPropExchange that no width was stored. It takes the control for a new one and
    // calls SetNewControlLook, which replaces the -1 with 3.
    ok &= PX_Short(pPX, "Border Width", m_sBorderWidth, -1);
    ok &= PX_Short(pPX, "Double Border Gap Width", m_sGap, 2);
    ok &= PX_Short(pPX, "Header Height", m_sHeaderHeight, -1);
    ok &= PX_Short(pPX, "Header Separator Height", m_sSeparatorHeight, 5);
    ok &= PX_String(pPX, "Tool Tip Text", m_strToolTip, CString());
    ok &= PX_String(pPX, "Web Address", m_link.m_strWebAddress, CString());
    ok &= ExchangeShadow(pPX);
    ok &= PX_ColorInfo(pPX, m_ciBorder);
    ok &= PX_ColorInfo(pPX, m_ciHeader);
    ok &= PX_ColorInfo(pPX, m_ciSeparator);
    ok &= PX_ColorInfo(pPX, m_ciInterior);
    return ok;
}

void CQXGroupCtrl::ReadLegacyProperties(CPropExchange* pPX)
{
    // 1.0: a picture and its alignment, both dropped since, and the text shadow.
    CPictureHolder picture;
    LONG showShadow = QXSHADOW_AUTO, alignment = 1;
    OLE_COLOR textShadow = 0;
    // The picture and its alignment are read but not kept; their success still counts toward ok.
    BOOL ok = PX_Picture(pPX, "Picture", picture);
    ok &= PX_Color(pPX, "Color Text Shadow", textShadow, 0);
    ok &= PX_Long(pPX, "Show Shadow", showShadow, QXSHADOW_AUTO);
    ok &= PX_Long(pPX, "Picture Alignment", alignment, 1);
    // One failure among the four reads sends both shadow values back to their defaults.
    m_clrTextShadow = ok ? textShadow : 0;
    m_lShowTextShadow = ok ? showShadow : QXSHADOW_AUTO;
    // A 1.0 control has nothing more to read, so its other properties stay as they were before the
    // load.
    if (m_dwVersionLoaded < kVersion2) return;

    // 2.0: the colours one by one, the rest as longs.
    OLE_COLOR innerLower = RGB(238, 182, 78), headerUpper = RGB(223, 154, 51), headerLower = RGB(146, 59, 25),
              separator = RGB(223, 154, 51), shadowColor = 0;
    // These were all stored as longs and are read into longs first, then narrowed to SHORT, BYTE
    // or bool when they are assigned below.
    LONG transparent = TRUE, showDrop = TRUE, inset = FALSE, style = QXGROUP_CLEAN,
         lineStyle = QXBORDER_SOLID, width = 3, radius = 25, separatorHeight = 5, headerHeight = -1,
         blur = 12, spread = 4, direction = 2, opacity = 204;
    BOOL all = PX_Color(pPX, "Color Inner Background Lower", innerLower, RGB(238, 182, 78));
    all &= PX_Color(pPX, "Color Header Background Upper", headerUpper, RGB(223, 154, 51));
    all &= PX_Color(pPX, "Color Header Background Lower", headerLower, RGB(146, 59, 25));
    all &= PX_Color(pPX, "Color Header Separator", separator, RGB(223, 154, 51));
    all &= PX_Color(pPX, "Color Drop Shadow", shadowColor, 0);
    all &= PX_Long(pPX, "Transparent", transparent, TRUE);
    all &= PX_Long(pPX, "Show Drop Shadow", showDrop, TRUE);
    all &= PX_Long(pPX, "Shadow Inset", inset, FALSE);
    all &= PX_Long(pPX, "Group Style", style, QXGROUP_CLEAN);
    all &= PX_Long(pPX, "Border Line Style", lineStyle, QXBORDER_SOLID);
    all &= PX_Long(pPX, "Border Width", width, 3);
    all &= PX_Long(pPX, "Border Upper Corner Radius", radius, 25);
    all &= PX_Long(pPX, "Header Separator Width", separatorHeight, 5);
    all &= PX_Long(pPX, "Header Height", headerHeight, -1);
    all &= PX_Long(pPX, "Shadow Blur Distance", blur, 12);
    all &= PX_Long(pPX, "Shadow Spread Distance", spread, 4);
    all &= PX_Long(pPX, "Drop Shadow Direction", direction, 2);
    all &= PX_Long(pPX, "Opacity", opacity, 204);
    // All or nothing: no 2.0 value reaches a member until every read has succeeded. A failure also
    // undoes the text shadow taken over above.
    if (!all) {
        SetCustomDefaults();
        return;
    }
    const OLE_COLOR header[] = {headerUpper, headerLower};
    const double unset[] = {-1.0, -1.0};
    // The two separate header colours become one gradient without explicit positions, and the
    // lower one also serves as the single colour.
    m_ciHeader.SetAll(TRUE, header, unset, 2);
    m_ciHeader.SetColor(headerLower);
    m_ciSeparator.SetColor(separator);
    m_ciSeparator.SetShowColors(FALSE);
    // The former back colour leads the interior gradient; the box itself takes the button face.
    const OLE_COLOR interior[] = {m_clrBackColor, innerLower};
    m_ciInterior.SetAll(TRUE, interior, unset, 2);
    m_ciInterior.SetColor(headerUpper);
    // The high bit marks a system colour index instead of an RGB value. This has to follow the
    // interior list above, which still needs the loaded back colour.
    m_clrBackColor = 0x80000000u | COLOR_BTNFACE;
    m_bTransparent = transparent != 0;
    m_lGroupStyle = style;
    m_lBorderLineStyle = lineStyle;
    // The stored width comes out one larger: 3 becomes 4.
    m_sBorderWidth = static_cast<SHORT>(width + 1);
    // The 2.0 format has a single radius, which serves the upper and lower corners alike.
    m_sRadiusUpper = m_sRadiusLower = static_cast<SHORT>(radius);
    m_sSeparatorHeight = static_cast<SHORT>(separatorHeight);
    m_sHeaderHeight = static_cast<SHORT>(headerHeight);
    SetLegacyShadow(inset != 0, showDrop != 0, static_cast<BYTE>(opacity), shadowColor, direction,
                    static_cast<SHORT>(blur), static_cast<SHORT>(spread));
}

void CQXGroupCtrl::ApplyFontOnLoad()
{
    const stQXControlSettings& s = Settings();
    // A character set of 0 means that the font stays exactly as loaded, weight included.
    if (s.FontCharSet == 0) return;
    CFontHolder& font = InternalGetFont();
    if (!font.m_pFont) font.InitializeFont();
    if (!font.m_pFont) return;
    font.m_pFont->put_Charset(static_cast<BYTE>(s.FontCharSet));
    // With custom controls in use the weight is 400. Otherwise it is the configured weight, or 700
    // when that is 0.
    font.m_pFont->put_Weight(s.UseCustomControls == 1 ? 400 : (s.FontWeight ? s.FontWeight : 700));
}

// ---- painting ---------------------------------------------------------------------------------------

void CQXGroupCtrl::OnDraw(CDC* pdc, const CRect& rcBounds, const CRect&)
{
    PaintGroup(pdc, rcBounds);
}

// Lets a caller paint the box into a device context and rectangle of its own, by the same route as
// a normal painting. A null argument is ignored.
void CQXGroupCtrl::DrawGroup(CDC* dc, RECT* rect)
{
    if (!dc || !rect) return;
    PaintGroup(dc, CRect(*rect));
}

void CQXGroupCtrl::PaintGroup(CDC* dc, const CRect& bounds)
{
    if (!dc) return;
    // Done at the first painting and only once; the flag keeps later ones from repeating it.
    if (!m_bToolTipsEnabled) {
        EnableToolTips(TRUE);
        m_bToolTipsEnabled = TRUE;
    }
    // Only at run time, and not while this box is itself being painted as a background for another
    // one. It has to come before the box's own drawing, which goes on top.
    if (m_bTransparent && AmbientUserMode() && !m_bPaintingForNeighbour) PaintNeighbourBehind(dc);
    ++m_nDrawCount;
    // The clean and fancy looks need both the setting and the matching style. With the setting at
    // any value but 1 every style falls back to the classic frame.
    if (Settings().UseCustomControls == 1 && m_lGroupStyle == QXGROUP_FANCY)
        DrawGroupFancy(dc, bounds);
    else if (Settings().UseCustomControls == 1 && m_lGroupStyle == QXGROUP_CLEAN)
        DrawGroupClean(dc, bounds);
    else
        DrawGroupClassic(dc, bounds);
}

void CQXGroupCtrl::PaintNeighbourBehind(CDC* dc)
{
    // A transparent box shows the box behind it: the next box of its dialog group draws first, its
    // drawing placed so that the part under this box lands here. The neighbour draws for us only,
    // so it asks nobody in turn (two boxes would otherwise ask each other without end).
    if (!m_hWnd) return;
    const HWND parent = ::GetParent(m_hWnd);
    const HWND next = parent ? ::GetNextDlgGroupItem(parent, m_hWnd, FALSE) : nullptr;
    // A box that is alone in its dialog group may be handed back itself.
    if (!next || next == m_hWnd) return;
    // The next item can be any kind of control; the cast lets only another group box through.
    auto* neighbour = dynamic_cast<CQXGroupCtrl*>(COleControl::FromControlWindow(next));
    if (!neighbour) return;
    CRect mine;
    ::GetWindowRect(m_hWnd, &mine);
    // Turns this box's top left corner into the neighbour's client coordinates. With this box at
    // screen (110, 60) and a borderless neighbour at (100, 50) the origin is (10, 10), the spot in
    // the bitmap from which the copy starts.
    POINT origin{mine.left, mine.top};
    ::ScreenToClient(next, &origin);
    CRect theirs;
    ::GetClientRect(next, &theirs);
    // The neighbour draws at its own size into a bitmap keyed where it leaves the background,
    // so that its clip regions keep their coordinates.
    CDC mem;
    CBitmap bitmap;
    if (theirs.IsRectEmpty() || !mem.CreateCompatibleDC(dc) ||
        !bitmap.CreateCompatibleBitmap(dc, theirs.Width(), theirs.Height()))
        return;
    CBitmap* old = mem.SelectObject(&bitmap);
    constexpr COLORREF kKey = RGB(255, 0, 255);
    // Whatever the neighbour doesn't paint keeps this colour, and the transparent copy below
    // leaves it out.
    mem.FillSolidRect(&theirs, kKey);
    // Raised around this one call only, so that the neighbour's PaintGroup skips its own search.
    neighbour->m_bPaintingForNeighbour = true;
    neighbour->PaintGroup(&mem, theirs);
    neighbour->m_bPaintingForNeighbour = false;
    // The destination starts at (0, 0), so the device context's origin has to be this control's
    // top left corner.
    dc->TransparentBlt(0, 0, mine.Width(), mine.Height(), &mem, origin.x, origin.y, mine.Width(),
                       mine.Height(), kKey);
    // The bitmap must be deselected before its destructor runs, which comes ahead of that of the
    // memory context.
    mem.SelectObject(old);
}

void CQXGroupCtrl::DrawGroupClassic(CDC* dc, const CRect& bounds)
{
    if (!AmbientUserMode()) dc->FillSolidRect(&bounds, TranslateColor(AmbientBackColor()));
    CSavedDC saved(dc);
    CRect frame = bounds;
    // One pixel is given up at the right and bottom because the second line is shifted by one and
    // has to stay within the bounds.
    frame.right -= 1;
    frame.bottom -= 1;
    SelectStockFont(dc);
    const CString& caption = InternalGetText();
    // A space stands in for an empty caption, so there is still a text height and the top line
    // sits half a line down either way.
    const CSize text = dc->GetTextExtent(caption.IsEmpty() ? CString(" ") : caption);
    const int captionWidth = caption.IsEmpty() ? 0 : text.cx;
    // An eighth of the room the caption leaves: a frame 200 wide with a caption of 40 gives (200 -
    // 40) / 8 = 20. The gap then runs from 20 to 20 + 40 + 4 = 64. If the caption leaves less than
    // 8 pixels, g is below 1 and the line is drawn without a gap.
    const int g = (frame.Width() - captionWidth) / 8;
    bool gap = g >= 1;
    const int gapStart = frame.left + g;
    const int gapEnd = caption.IsEmpty() ? gapStart : gapStart + captionWidth + 4;
    const int y = frame.top + text.cy / 2;
    // Draws the frame as one line, from the gap's left end round by the left, bottom and right
    // sides to the gap's right end. Without a gap it starts at the right corner and the last
    // stroke closes the top. The inset moves the whole shape down and right; it doesn't shrink it.
    auto path = [&](int inset, COLORREF color) {
        CPen pen(PS_SOLID, 1, color);
        CPen* old = dc->SelectObject(&pen);
        const int l = frame.left + inset, t = y + inset, r = frame.right - 1 + inset,
                  b = frame.bottom - 1 + inset;
        dc->MoveTo(gap ? gapStart : r, t);
        dc->LineTo(l, t);
        dc->LineTo(l, b);
        dc->LineTo(r, b);
        dc->LineTo(r, t);
        dc->LineTo(gap ? gapEnd : l, t);
        dc->SelectObject(old);
    };
    // The shadow colour goes first and the highlight one pixel further down and right, which makes
    // the line look engraved.
    path(0, ::GetSysColor(COLOR_BTNSHADOW));
    path(1, ::GetSysColor(COLOR_BTNHIGHLIGHT));
    if (caption.IsEmpty()) return;
    // Keeps a caption that is too wide for the box from running over its edge.
    dc->IntersectClipRect(&frame);
    dc->SetTextColor(::GetSysColor(COLOR_WINDOWTEXT));
    dc->SetBkMode(TRANSPARENT);
    // The gap is 4 pixels wider than the text, so starting 2 in leaves 2 free on each side.
    dc->TextOut((gap ? gapStart : frame.left) + 2, frame.top + 2, caption);
}

// Equal radii need just one rounded rectangle; different ones go through a painter, which can
// treat the upper and lower corners apart. The painter may return FALSE and still leave a region
// behind, as for an inverted rectangle, so the handle is checked as well.
BOOL CQXGroupCtrl::MakeRoundedRegion(CDC* dc, CRgn* rgn, const CRect& rect, int upper, int lower)
{
    if (upper == lower) return CreateRoundRectRegion(dc, rgn, rect, upper, upper);
    // A painter of its own, so the settings of the one kept in m_ciBorder aren't disturbed.
    CShapePainter painter;
    painter.m_pDC = dc;
    painter.m_nCornerRadiusX[CShapePainter::TopLeft] = painter.m_nCornerRadiusX[CShapePainter::TopRight] =
        upper;
    painter.m_nCornerRadiusY[CShapePainter::TopLeft] = painter.m_nCornerRadiusY[CShapePainter::TopRight] =
        upper;
    painter.m_nCornerRadiusX[CShapePainter::BottomLeft] =
        painter.m_nCornerRadiusX[CShapePainter::BottomRight] = lower;
    painter.m_nCornerRadiusY[CShapePainter::BottomLeft] =
        painter.m_nCornerRadiusY[CShapePainter::BottomRight] = lower;
    return painter.CreateRoundedRegion(rgn, rect, 0) || rgn->GetSafeHandle();
}

// Draws one frame of m_sBorderWidth and, if clip is given, returns the area inside it.
// DrawGroupClean calls it once for a plain border and twice for a double one. The painter is
// shared between calls, so each field that varies is set here on every call.
void CQXGroupCtrl::FrameGroupBorder(CDC* dc, const CRect& outer, int upper, int lower, COLORREF color,
                                    bool useSet, CRgn* clip)
{
    const int w = m_sBorderWidth;
    // Without a border clip stays without a handle, and the caller has to test for that before it
    // selects the region.
    if (w < 1) return;
    CShapePainter& painter = m_ciBorder.m_painter;
    painter.m_pDC = dc;
    painter.m_rect = outer;
    painter.m_nBorderWidth = w;
    const int pen = PenStyleFromBorderStyle(m_lBorderLineStyle);
    // A style without a pen gets a valid value here, but the negative result is kept in pen and
    // suppresses the drawing below. The inner region is still produced.
    painter.m_nPenStyle = pen < 0 ? PS_SOLID : pen;
    if (useSet && GetEnabled()) {
        m_ciBorder.LoadPainter(painter);
        painter.m_crFill = TranslateColor(m_ciBorder.m_crColor);
    } else {
        // With no list the painter falls back on m_crFill, so a disabled box or the inner line of
        // a double border comes out in one colour.
        painter.m_pColors = nullptr;
        painter.m_nCount = 0;
        painter.m_crFill = GetEnabled() ? color : kDisabledBorder;
    }
    painter.m_crBorder = painter.m_crFill;
    for (int k = 0; k < 4; ++k) {
        const bool top = k == CShapePainter::TopLeft || k == CShapePainter::TopRight;
        painter.m_nCornerRadiusX[k] = painter.m_nCornerRadiusY[k] = top ? upper : lower;
    }
    painter.m_bRegionWanted = clip != nullptr;
    painter.m_bRegionMade = FALSE;
    if (pen >= 0) painter.DrawCurvedFrame();
    if (clip) {
        if (painter.m_bRegionMade && painter.m_rgnClip.GetSafeHandle()) {
            // CopyRgn needs an existing region as its target, so an empty one is made first.
            if (!clip->GetSafeHandle()) clip->CreateRectRgn(0, 0, 0, 0);
            clip->CopyRgn(&painter.m_rgnClip);
        } else {
            // No region came from the drawing, so it is worked out: the rectangle shrinks by the
            // width and so do the radii, never below 0. With a width of 3 a radius of 25 becomes
            // 22.
            CRect inner = outer;
            inner.DeflateRect(w, w);
            MakeRoundedRegion(dc, clip, inner, std::max(upper - w, 0), std::max(lower - w, 0));
        }
    }
    // The region has been copied by now. The list pointers are cleared as well, so that the shared
    // painter doesn't hold on to colours that may change before the next painting.
    painter.DeleteRegion();
    painter.m_bRegionWanted = FALSE;
    painter.m_pColors = nullptr;
    painter.m_nCount = 0;
}

void CQXGroupCtrl::FillGroupInterior(CDC* dc, const CRect& rect, int upper, int lower)
{
    if (m_bTransparentCenter) return;
    CSavedDC saved(dc);
    CRgn region;
    // Combined with the clip already in force, so the fill can't get past the limits set by the
    // caller. If no region could be made, the plain rectangle is filled.
    if (MakeRoundedRegion(dc, &region, rect, upper, lower)) dc->SelectClipRgn(&region, RGN_AND);
    if (!GetEnabled()) {
        dc->FillSolidRect(&rect, ::GetSysColor(COLOR_GRAYTEXT));
        return;
    }
    m_ciInterior.Fill(dc, rect);
}

// The band is left out when it would blend into the header. A separator gradient always shows.
// Otherwise the single colour is compared with the header's colour at the band: the last of its
// list, or its single colour. With the default header a separator of RGB(146, 59, 25) would be
// hidden.
bool CQXGroupCtrl::SeparatorVisible() const
{
    if (m_sSeparatorHeight <= 0) return false;
    if (m_ciSeparator.m_bShowColors && m_ciSeparator.m_nCount >= 2) return true;
    const bool headerTwo = m_ciHeader.m_bShowColors && m_ciHeader.m_nCount >= 2;
    if (!headerTwo) return m_ciSeparator.m_crColor != m_ciHeader.m_crColor;
    return m_ciSeparator.m_crColor != m_ciHeader.m_colors[m_ciHeader.m_nCount - 1];
}

// A fixed height wins. Otherwise the height is measured once and kept until the font's weight,
// bold flag, size or name differs from what was noted at the time. This catches font changes that
// don't pass through OnFontChanged.
int CQXGroupCtrl::GetHeaderHeightInUse()
{
    if (m_sHeaderHeight >= 0) return m_sHeaderHeight;
    CFontHolder& font = InternalGetFont();
    BOOL bold = FALSE;
    CY size{};
    SHORT weight = 0;
    CComBSTR face;
    if (font.m_pFont) {
        font.m_pFont->get_Bold(&bold);
        font.m_pFont->get_Size(&size);
        font.m_pFont->get_Weight(&weight);
        font.m_pFont->get_Name(&face);
    }
    const CString faceName = face ? CString(face) : CString();
    if (m_nAutoHeaderHeight >= 0 && (bold != m_bMeasuredBold || size.int64 != m_cyMeasuredSize.int64 ||
                                     weight != m_sMeasuredWeight || faceName != m_strMeasuredFace))
        m_nAutoHeaderHeight = -1;
    if (m_nAutoHeaderHeight >= 0) return m_nAutoHeaderHeight;
    int height = 0;
    if (Settings().UseCustomControls == 1 && m_lGroupStyle == QXGROUP_FANCY) {
        LoadFancyImages();
        // The fancy header follows the bitmaps, not the text: for a bar 30 high, a corner of 10
        // and a bottom tile of 3 it is 30 + 10 - 2 × 3 = 34. The pieces have to be loaded before
        // they are asked for their heights.
        height = PieceHeight(m_fancy[0][kBarLeft]) + PieceHeight(m_fancy[0][kTopLeft]) -
                 2 * PieceHeight(m_fancy[0][kBottom]);
    } else if (!InternalGetText().IsEmpty()) {
        // The height may be wanted when no painting is under way, so the screen's device context
        // is borrowed for measuring.
        const HDC screen = ::GetDC(nullptr);
        CDC dc;
        dc.Attach(screen);
        CFont* old = SelectStockFont(&dc);
        CRect r(0, 0, 1000, 100);
        // DT_CALCRECT only measures and draws nothing on the screen.
        const int text = dc.DrawText(InternalGetText(), &r, DT_SINGLELINE | DT_CALCRECT);
        if (old) dc.SelectObject(old);
        // The handle is only borrowed. It must be detached before dc is destroyed and goes back
        // through ReleaseDC.
        dc.Detach();
        ::ReleaseDC(nullptr, screen);
        // The fraction is cut off: a text height of 13 with a factor of 1.5 would give 19.
        height = static_cast<int>(text * m_dHeaderFactor);
        // DrawGroupClean takes the separator's band out of the header, so its height is added here
        // to leave the caption its full room.
        if (m_lGroupStyle == QXGROUP_CLEAN) height += m_sSeparatorHeight;
    }
    m_nAutoHeaderHeight = height;
    m_bMeasuredBold = bold;
    m_cyMeasuredSize = size;
    m_sMeasuredWeight = weight;
    m_strMeasuredFace = faceName;
    return height;
}

void CQXGroupCtrl::DrawGroupCaption(CDC* dc, const CRect& rect)
{
    const CString& caption = InternalGetText();
    if (caption.IsEmpty()) return;
    CSavedDC saved(dc);
    SelectStockFont(dc);
    dc->SetBkMode(TRANSPARENT);
    const COLORREF text = GetEnabled() ? TranslateColor(GetForeColor()) : kDisabledCaption;
    const COLORREF shadow = TranslateColor(m_clrTextShadow);
    const UINT format = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    // On automatic the shadow is dropped when it would have the caption's own colour. The
    // comparison uses the colour in effect, so enabling or disabling the box can change the
    // outcome.
    if (m_lShowTextShadow == QXSHADOW_ON || (m_lShowTextShadow == QXSHADOW_AUTO && text != shadow)) {
        CRect moved = rect;
        moved.OffsetRect(1, 1);
        dc->SetTextColor(shadow);
        dc->DrawText(caption, &moved, format);
    }
    CRect r = rect;
    dc->SetTextColor(text);
    dc->DrawText(caption, &r, format);
}

// Paints from back to front: background, shadow, border, interior, header, separator and caption.
// Each inner layer is clipped by the region of the layer around it, so the order of the clip
// selections matters as much as that of the fills; the saved device context undoes them all at the
// end.
void CQXGroupCtrl::DrawGroupClean(CDC* dc, const CRect& bounds)
{
    if (!m_bTransparent) dc->FillSolidRect(&bounds, TranslateColor(GetBackColor()));
    CSavedDC saved(dc);
    const int w = m_sBorderWidth, gap = m_sGap;
    int ru = m_sRadiusUpper, rl = m_sRadiusLower;
    const bool caption = !InternalGetText().IsEmpty();
    const bool dbl = m_lBorderLineStyle == QXBORDER_DOUBLE;

    // The shape, the inner rectangle the interior fills and the header over its top.
    CRect shape = bounds;
    if (ShadowShown()) shape = ShadowShape(bounds);
    // Reads ru and rl by reference, so both calls have to come before the double border below
    // reduces them.
    auto innerOf = [&](const CRect& outer, int& iru, int& irl) {
        CRect inner = outer;
        iru = std::max(ru - w, 0);
        irl = std::max(rl - w, 0);
        if (dbl) {
            // Two lines and the gap between them: with a width of 3 and a gap of 2 the inside
            // starts 2 + 2 × 3 = 8 further in, and a radius of 25 shrinks alike, 25 - 3 - 2 - 3 =
            // 17.
            inner.DeflateRect(gap + 2 * w, gap + 2 * w);
            iru = std::max(iru - gap - w, 0);
            irl = std::max(irl - gap - w, 0);
        } else if (w >= 2 && !caption && m_lBorderLineStyle != QXBORDER_SOLID) {
            // Without a caption, a border that is neither solid nor double insets the right and
            // bottom by 2 less than the left and top: a width of 3 gives 3, 3, 1 and 1.
            inner.left += w;
            inner.top += w;
            inner.right -= w - 2;
            inner.bottom -= w - 2;
        } else {
            inner.DeflateRect(w, w);
        }
        return inner;
    };
    if (ShadowShown()) {
        int iru = 0, irl = 0;
        CRect inner = shape;
        inner.DeflateRect(1, 1);
        inner = innerOf(inner, iru, irl);
        // Drawn ahead of the border and interior, which cover the part that lies under the box.
        DrawShadow(dc, bounds, shape, ru, rl, inner, iru, irl);
    }
    CRect outer = shape;
    outer.DeflateRect(1, 1);
    const int h = caption ? GetHeaderHeightInUse() : 0;
    int iru = 0, irl = 0;
    const CRect inner = innerOf(outer, iru, irl);
    m_rcInterior = inner;
    CRect header = inner;
    header.bottom = inner.top + h;
    // The region is a member because mouse handling needs it between paintings; it is rebuilt each
    // time, as size, radius or caption may have changed.
    if (m_rgnHeader.GetSafeHandle()) m_rgnHeader.DeleteObject();
    if (CreateRoundRectRegion(dc, &m_rgnHeader, inner, iru, iru)) {
        CRgn headerRect;
        CreateRectRegion(dc, &headerRect, header);
        // Cutting the rounded inner shape with the header's rectangle keeps the upper corners
        // round and the lower edge straight. Without a caption the rectangle has no height, the
        // region is empty and no point counts as in the header.
        m_rgnHeader.CombineRgn(&m_rgnHeader, &headerRect, RGN_AND);
    }

    // These lines have gaps, so the interior is laid under the whole border first; otherwise the
    // background would show between the dashes.
    if (m_lBorderLineStyle == QXBORDER_DASHED || m_lBorderLineStyle == QXBORDER_DOTTED)
        FillGroupInterior(dc, outer, ru, rl);
    COLORREF frameColor = TranslateColor(m_ciBorder.m_crColor);
    bool useSet = true;
    if (dbl) {
        // Only the outer line of a double border uses the colour list. It needs no clip, since the
        // inner line supplies the one that counts.
        FrameGroupBorder(dc, outer, ru, rl, frameColor, true, nullptr);
        // Steps inward past the first line and then past the gap, filling the gap with the
        // interior on the way: with a width of 3 and a gap of 2 the radius goes from 25 to 22 and
        // then 20. The inner line takes off 3 more, which agrees with the 17 from innerOf.
        outer.DeflateRect(w, w);
        ru = std::max(ru - w, 0);
        rl = std::max(rl - w, 0);
        FillGroupInterior(dc, outer, ru, rl);
        outer.DeflateRect(gap, gap);
        ru = std::max(ru - gap, 0);
        rl = std::max(rl - gap, 0);
        frameColor = TranslateColor(m_clrDoubleInner);
        useSet = false;
    }
    CRgn clip;
    FrameGroupBorder(dc, outer, ru, rl, frameColor, useSet, &clip);
    // From here on nothing can paint over the border. With a border width of 0 there is no region
    // and the clip stays as it was.
    if (clip.GetSafeHandle()) dc->SelectClipRgn(&clip, RGN_AND);
    FillGroupInterior(dc, inner, iru, irl);
    if (!caption) return;

    // Narrows the clip further to the header, which gives its fill, the separator and the caption
    // the rounded upper corners.
    if (m_rgnHeader.GetSafeHandle()) dc->SelectClipRgn(&m_rgnHeader, RGN_AND);
    if (GetEnabled())
        m_ciHeader.Fill(dc, header);
    else
        dc->FillSolidRect(&header, kDisabledHeader);
    // The separator's band at the foot of the header; a disabled box shows it in its dark grey.
    if (SeparatorVisible()) {
        CRect band = header;
        // A separator taller than the header is cut to it: with a header of 3 and a separator of 5
        // the band starts at the header's top.
        band.top = std::max(header.top, header.bottom - m_sSeparatorHeight);
        if (GetEnabled())
            m_ciSeparator.Fill(dc, band);
        else
            dc->FillSolidRect(&band, kDisabledSeparator);
        // The caption is centred in what remains above the band, 25 of a header of 30 with a
        // separator of 5.
        header.bottom = band.top;
    }
    DrawGroupCaption(dc, header);
}

// ---- the fancy look -------------------------------------------------------------------------------

void CQXGroupCtrl::DropFancyImages()
{
    // An empty slot is what makes LoadFancyImages load and tint a piece again.
    for (auto& set : m_fancy)
        for (auto& b : set)
            b.reset();
}

void CQXGroupCtrl::LoadFancyImages()
{
    // Set 0 is for the enabled box and takes the border colour, set 1 for the disabled one. The
    // drawing methods choose by the same index.
    const COLORREF tint[2] = {TranslateColor(m_ciBorder.m_crColor), kDisabledTint};
    for (int look = 0; look < 2; ++look)
        for (int i = 0; i < 10; ++i) {
            auto& b = m_fancy[look][i];
            // Slots already filled are kept, so calling this at each painting costs little.
            if (b) continue;
            b = std::make_unique<CQXBitmap>();
            const HBITMAP h = ::LoadBitmap(AfxGetResourceHandle(), MAKEINTRESOURCE(kFancyIds[i]));
            // The slot then holds a bitmap object without a handle, so it isn't tried again until
            // the images are dropped. Whoever uses a piece has to check its handle, not just the
            // pointer.
            if (!h) continue; // the slot stays empty
            b->Attach(h);
            TintPiece(b.get(), tint[look]);
            if (i == kTopLeft) b->SetTransparentPoint(0, 0);
            if (i == kBarLeft) b->SetTransparentPoint(b->GetWidth() - 1, 0);
            // Keyed pixels are skipped, never combined with what lies under them: under a
            // transparent box that is its parent's drawing.
            b->m_bUseTransparentBlt = TRUE;
        }
}

// Draws the interior, then the edge tiles, the corners and last the header bar. The tiles start
// past the first corner but run on to the far edge without regard to the piece there, so the
// corners have to come after them. A piece that failed to load is skipped.
void CQXGroupCtrl::DrawGroupFancy(CDC* dc, const CRect& bounds)
{
    LoadFancyImages();
    auto& p = m_fancy[GetEnabled() ? 0 : 1];
    if (!m_bTransparent) dc->FillSolidRect(&bounds, TranslateColor(GetBackColor()));
    if (!m_bTransparentCenter) {
        CRect inside = bounds;
        inside.DeflateRect(3, 3);
        dc->FillSolidRect(&inside, GetEnabled() ? TranslateColor(m_ciInterior.m_crColor)
                                                : ::GetSysColor(COLOR_GRAYTEXT));
    }
    auto draw = [&](int slot, int x, int y, bool keyed) {
        CQXBitmap* b = p[slot].get();
        if (!b || !b->GetSafeHandle()) return;
        if (keyed)
            b->DrawTransparent(dc, x, y, FALSE, 0);
        else
            b->Draw(dc, x, y, SRCCOPY);
    };
    const int l = bounds.left, t = bounds.top, r = bounds.right, b = bounds.bottom;
    // The width is checked first because a missing tile reports 0 and the loop would never
    // advance.
    if (const int tw = PieceWidth(p[kTop]); tw > 0)
        for (int x = l + PieceWidth(p[kTopLeft]); x < r; x += tw)
            draw(kTop, x, t, false);
    if (const int th = PieceHeight(p[kRight]); th > 0)
        for (int y = t + PieceHeight(p[kTopLeft]) - 1; y < b; y += th)
            draw(kRight, r - PieceWidth(p[kRight]), y, false);
    if (const int bw = PieceWidth(p[kBottom]); bw > 0)
        for (int x = l + PieceWidth(p[kBottomLeft]); x < r; x += bw)
            draw(kBottom, x, b - PieceHeight(p[kBottom]), false);
    if (const int lh = PieceHeight(p[kLeft]); lh > 0)
        for (int y = t + PieceHeight(p[kTopLeft]); y < b; y += lh)
            draw(kLeft, l, y, false);
    // The corners are drawn with their key colour left out, so the background shows round them.
    draw(kTopLeft, l, t, true);
    draw(kTopRight, r - PieceWidth(p[kTopRight]), t, true);
    draw(kBottomLeft, l, b - PieceHeight(p[kBottomLeft]), true);
    draw(kBottomRight, r - PieceWidth(p[kBottomRight]), b - PieceHeight(p[kBottomRight]), true);
    if (!InternalGetText().IsEmpty()) DrawFancyHeaderBar(dc, bounds);
}

void CQXGroupCtrl::DrawFancyHeaderBar(CDC* dc, const CRect& bounds)
{
    auto& p = m_fancy[GetEnabled() ? 0 : 1];
    const int y = bounds.top + PieceHeight(p[kTopLeft]);
    auto draw = [&](int slot, int x, int top) {
        CQXBitmap* b = p[slot].get();
        if (b && b->GetSafeHandle()) b->DrawTransparent(dc, x, top, FALSE, 0);
    };
    // The middle tiles stop at the right end piece. The last one may reach under it, which is why
    // both ends are drawn after the loop.
    const int rightEnd = bounds.right - PieceWidth(p[kBarRight]);
    if (const int tw = PieceWidth(p[kBottom]); tw > 0) {
        // Places the tile just above the foot of the bar: with a left end 30 high and a bottom
        // tile of 4 it goes to y + 30 - 8 - 1 = y + 21.
        const int middle = y + PieceHeight(p[kBarLeft]) - 2 * PieceHeight(p[kBottom]) - 1;
        for (int x = bounds.left + PieceWidth(p[kBarLeft]); x < rightEnd; x += tw)
            if (CQXBitmap* b = p[kBottom].get(); b && b->GetSafeHandle()) b->Draw(dc, x, middle, SRCCOPY);
    }
    draw(kBarLeft, bounds.left, y);
    draw(kBarRight, rightEnd, y);
    CRect header = bounds;
    header.DeflateRect(3, 3);
    // Not used to place the bar but to centre the caption and to mark the header for the mouse.
    // Its inset of 3 matches that of the interior fill.
    header.bottom = header.top + GetHeaderHeightInUse();
    if (m_rgnHeader.GetSafeHandle()) m_rgnHeader.DeleteObject();
    CreateRectRegion(dc, &m_rgnHeader, header);
    DrawGroupCaption(dc, header);
}

// ---- mouse, cursor and tooltips ------------------------------------------------------------------------

void CQXGroupCtrl::OnMouseMove(UINT nFlags, CPoint point)
{
    COleControl::OnMouseMove(nFlags, point);
    // The one place where the flag is set; the cursor, click and tooltip handlers only read it.
    // Before the first painting there is no region and the flag is false.
    m_bInHeader = m_rgnHeader.GetSafeHandle() && m_rgnHeader.PtInRegion(point);
    const HWND parent = m_hWnd ? ::GetParent(m_hWnd) : nullptr;
    if (!parent) return;
    // The parent expects its own coordinates: for a box at (30, 20) the point (5, 6) is passed on
    // as (35, 26).
    POINT p = point;
    ::MapWindowPoints(m_hWnd, parent, &p, 1);
    ::SendMessage(parent, WM_MOUSEMOVE, nFlags, MAKELPARAM(p.x, p.y));
}

BOOL CQXGroupCtrl::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    // All conditions are needed, including a loaded cursor; otherwise the base class chooses.
    // Returning TRUE stops Windows from setting another cursor afterwards.
    if (m_link.m_bWebLink && m_bInHeader && !m_link.m_strWebAddress.IsEmpty() && m_hHand) {
        ::SetCursor(m_hHand);
        return TRUE;
    }
    return COleControl::OnSetCursor(pWnd, nHitTest, message);
}

void CQXGroupCtrl::OnLButtonUp(UINT nFlags, CPoint point)
{
    COleControl::OnLButtonUp(nFlags, point);
    // The click is reported to the parent, so without a window or a parent there is nothing left
    // to do.
    if (!m_hWnd || !::GetParent(m_hWnd)) return;
    // Only the header is the link; a click elsewhere goes on to the parent.
    if (m_bInHeader && m_link.IsActive())
        m_link.ReportClick(m_hWnd, nFlags, point);
    else
        CQXWebLink().ReportClick(m_hWnd, nFlags, point);
}

LRESULT CQXGroupCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Tooltips need to see mouse messages before they are dispatched. That is usually done in the
    // message loop, which belongs to the container here, so a message is rebuilt from the
    // arguments and passed to the tooltip filter first.
    if (m_bShowToolTips && m_hWnd && message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) {
        MSG msg{};
        msg.hwnd = m_hWnd;
        msg.message = message;
        msg.wParam = wParam;
        msg.lParam = lParam;
        FilterToolTipMessage(&msg);
    }
    return COleControl::WindowProc(message, wParam, lParam);
}

INT_PTR CQXGroupCtrl::OnToolHitTest(CPoint point, TOOLINFO* pTI) const
{
    // -1 means that no tool lies under the point, so the tip appears over the header only.
    if (!m_bShowToolTips || !m_bInHeader) return -1;
    // With no text of its own, or nowhere to put it, the question goes to the base class.
    if (m_strToolTip.IsEmpty() || !pTI) return COleControl::OnToolHitTest(point, pTI);
    pTI->hwnd = m_hWnd;
    // The same id throughout the header, so moving within it counts as staying on one tool.
    pTI->uId = 1;
    ::GetClientRect(m_hWnd, &pTI->rect);
    // The framework releases the text with free, so it must come from malloc and can't point into
    // the string member. The extra byte is for the terminating zero; if the allocation fails the
    // text stays null.
    pTI->lpszText = static_cast<LPSTR>(std::malloc(static_cast<size_t>(m_strToolTip.GetLength()) + 1));
    if (pTI->lpszText) std::strcpy(pTI->lpszText, m_strToolTip.GetString());
    return 1;
}

} // namespace qxctl
