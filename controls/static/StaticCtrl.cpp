/*
 * Keeps a static control's state, loads and saves it, and answers its mouse, text and tool tip
 * messages. Setters here change a member and then call OnPropertyChanged, except SetMultiline,
 * which only marks the control modified. Font setters edit a LOGFONT copy and rebuild the GDI font
 * from it under m_fontLock. DoPropExchange settles the version first, then the stock properties,
 * and passes the rest to ExchangeCurrent or, when loading data older than 4.5, to ReadLegacy. A
 * load that fails on either path ends in ResetAfterFailedLoad.
 */
#include "controls/static/StaticCtrl.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/core/WinMessages.h"
#include "platform/module/ModuleState.h"

namespace qxctl {

namespace {

// Adds nothing to its base; it exists as a distinct type so that the module info below can name a
// factory for the property page.
class CQXStaticPropPage : public CComEarlyBoundObject<IDispatch> {};

constexpr UINT kHandCursorResource = 500;
// Equals Version(4, 5). Loaded data with a lower number goes through ReadLegacy, and a save
// replaces such a number with the current one.
constexpr DWORD kVersion45 = 0x00040005;
// A LOGFONT face name has 32 characters, so 31 leaves room for the terminating zero.
constexpr int kFaceLength = 31;

// Packs major into the high word and minor into the low word, so versions compare as plain
// integers: Version(4, 3) is 0x00040003, which is above Version(4, 1) and below Version(5, 0).
DWORD Version(int major, int minor)
{
    return (DWORD(major) << 16) | DWORD(minor);
}

} // namespace

// The values are matched to QXControlModuleInfo by position, so their order must follow that
// struct. The constructor hands this record to CQXControlFrame; the last two entries are the
// factories for the control and its property page.
const QXControlModuleInfo kQXStaticInfo = {
    &kQXStaticIdentity,
    4.05,
    "QX Static Ctrl",
    "QXStatic Control",
    "QXStatic Property Page",
    500,
    QX_OLEMISC_CONTROL,
    &CreateComObject<CQXStaticCtrl>,
    &CreateComObject<CQXStaticPropPage>,
};

// The braces zero every field not set below, which leaves width, escapement, orientation and the
// style flags at 0. The constructor, CurrentLogFont and ResetAfterFailedLoad share this one
// definition of the fallback font.
LOGFONT DefaultStaticFont(BYTE charSet)
{
    LOGFONT lf{};
    lf.lfHeight = QXSTATIC_RESET_FONT_HEIGHT;
    lf.lfWeight = QXSTATIC_RESET_FONT_WEIGHT;
    lf.lfCharSet = charSet;
    lf.lfPitchAndFamily = 0x10;
    std::strcpy(lf.lfFaceName, QXSTATIC_RESET_FONT_FACE);
    return lf;
}

// Maps the size linearly, adding 7 pixels for each 4.5 points above 8.2. A size of 82000 gives
// 14.1 and returns 14; 127000 gives 21.1 and returns 21; 97500 gives about 16.5 and returns 16,
// because the cast drops the fraction.
LONG LegacyFontHeight(LONGLONG sizeTenThousandths)
{
    // In double from the start: a size read from a property stream may be any 64-bit value.
    const double difference = static_cast<double>(sizeTenThousandths) - 82000.0;
    const double height = difference / 45000.0 * 7.000000000000002 + 14.1;
    // Clamping has to come before the cast, since converting a double outside the range of LONG is
    // undefined in C++.
    return static_cast<LONG>(std::clamp(height, static_cast<double>(std::numeric_limits<LONG>::min()),
                                        static_cast<double>(std::numeric_limits<LONG>::max())));
}

// Messages not listed here go on to the map of CQXControlFrame.
BEGIN_MESSAGE_MAP(CQXStaticCtrl, CQXControlFrame)
ON_WM_SETCURSOR()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

#define QXS_PROP(name, type)                                                                                 \
    DISP_PROPERTY_EX_ID(CQXStaticCtrl, #name, DISPID_QXSTATIC_##name, Get##name, Set##name, type)
#define QXS_METHOD(name)                                                                                     \
    DISP_FUNCTION_ID(CQXStaticCtrl, #name, DISPID_QXSTATIC_##name, name, VT_EMPTY, VTS_NONE)

BEGIN_DISPATCH_MAP(CQXStaticCtrl, COleControl)
DISP_STOCKPROP_BACKCOLOR()
DISP_STOCKPROP_CAPTION()
DISP_STOCKPROP_ENABLED()
DISP_STOCKPROP_FONT()
DISP_STOCKPROP_FORECOLOR()
QXS_PROP(BorderLineStyle, VT_I4)
QXS_PROP(BorderRadiusLower, VT_I2)
QXS_PROP(BorderRadiusUpper, VT_I2)
QXS_PROP(BorderStyle, VT_I4)
QXS_PROP(BorderWidth, VT_I2)
QXS_PROP(ColorBorder, VT_COLOR)
QXS_PROP(ColorInterior, VT_COLOR)
QXS_PROP(ColorDoubleBorderInner, VT_COLOR)
QXS_PROP(ColorDropShadow, VT_COLOR)
QXS_PROP(ColorTextOutline, VT_COLOR)
QXS_PROP(ColorTextShadow, VT_COLOR)
QXS_PROP(ColorDirBorder, VT_I4)
QXS_PROP(ColorDirInterior, VT_I4)
QXS_PROP(ColorsBorder, VT_BSTR)
QXS_PROP(ColorsInterior, VT_BSTR)
QXS_PROP(ColorsPosBorder, VT_BSTR)
QXS_PROP(ColorsPosInterior, VT_BSTR)
QXS_PROP(CurvedBorder, VT_BOOL)
QXS_PROP(DoubleBorderGapWidth, VT_I2)
QXS_PROP(DropShadowBlurDistance, VT_I2)
QXS_PROP(DropShadowDirection, VT_I4)
QXS_PROP(DropShadowInset, VT_BOOL)
QXS_PROP(DropShadowOpacity, VT_UI1)
QXS_PROP(DropShadowSpreadDistance, VT_I2)
QXS_PROP(FontClipPrecision, VT_I4)
QXS_PROP(FontEscapement, VT_I4)
QXS_PROP(FontHeight, VT_I4)
QXS_PROP(FontItalic, VT_BOOL)
QXS_PROP(FontName, VT_BSTR)
QXS_PROP(FontOrientation, VT_I4)
QXS_PROP(FontPitch, VT_UI1)
QXS_PROP(FontPrecision, VT_I4)
QXS_PROP(FontQuality, VT_I4)
QXS_PROP(FontStrikeOut, VT_BOOL)
QXS_PROP(FontUnderline, VT_BOOL)
QXS_PROP(FontWeight, VT_I4)
QXS_PROP(FontWidth, VT_I4)
QXS_PROP(Line, VT_BOOL)
QXS_PROP(LineDirection, VT_I4)
QXS_PROP(LineWidth, VT_I2)
QXS_PROP(Multiline, VT_BOOL)
QXS_PROP(OverrideWebLinkTextColor, VT_BOOL)
QXS_PROP(ShowColorsBorder, VT_BOOL)
QXS_PROP(ShowColorsInterior, VT_BOOL)
QXS_PROP(ShowDropShadow, VT_BOOL)
QXS_PROP(ShowTextOutline, VT_BOOL)
QXS_PROP(ShowTextShadow, VT_I4)
QXS_PROP(ShowToolTips, VT_BOOL)
QXS_PROP(TextAlignment, VT_I4)
QXS_PROP(TextOffsetLeft, VT_I4)
QXS_PROP(TextOffsetTop, VT_I4)
QXS_PROP(TextOffsetRight, VT_I4)
QXS_PROP(TextOffsetBottom, VT_I4)
QXS_PROP(TextShadowDirection, VT_I4)
QXS_PROP(TextShadowOffset, VT_I2)
QXS_PROP(TextOutlineWidth, VT_I2)
QXS_PROP(ToolTipText, VT_BSTR)
QXS_PROP(Transparent, VT_BOOL)
QXS_PROP(TransparentCenter, VT_BOOL)
QXS_PROP(WebAddress, VT_BSTR)
QXS_PROP(WebLink, VT_BOOL)
DISP_FUNCTION_ID(CQXStaticCtrl, "AboutBox", DISPID_ABOUTBOX, AboutBox, VT_EMPTY, VTS_NONE)
DISP_FUNCTION_ID(CQXStaticCtrl, "DrawText", DISPID_QXSTATIC_DrawText, DrawText, VT_EMPTY, VTS_PTR VTS_PTR)
QXS_METHOD(OpenURL)
QXS_METHOD(SetColorInfoBorder)
QXS_METHOD(SetColorInfoInterior)
END_DISPATCH_MAP()

#undef QXS_PROP
#undef QXS_METHOD

CQXStaticCtrl::CQXStaticCtrl() : CQXControlFrame(kQXStaticInfo, false)
{
    // This member is inherited, so it can't have an initialiser in this class and gets its default
    // here.
    m_bTransparent = TRUE;
    m_hHandCursor = LoadHandCursor(nullptr, kHandCursorResource);
    // The font must exist from the start because the LOGFONT is never stored separately; the font
    // properties are read back from this GDI object. Should creation fail, CurrentLogFont answers
    // with the same default.
    const LOGFONT lf = DefaultStaticFont(static_cast<BYTE>(Settings().FontCharSet));
    m_ownFont.CreateFontIndirect(&lf);
}

QXOwnPage CQXStaticCtrl::OwnPage()
{
    return QXOwnPage{AfxGetResourceHandle(), 401, 7002, {{1000, "Caption", QXPageFieldKind::Text}}};
}

INT_PTR CQXStaticCtrl::ShowPropertyPages(HWND owner)
{
    const CLSID pages[] = {CLSID_QXStaticPropPage};
    return ShowProperties(owner, pages, OwnPage());
}

// ---- the own font ------------------------------------------------------------------------------------

LOGFONT CQXStaticCtrl::CurrentLogFont() const
{
    // Callers such as ChangeFont already hold this lock, which works only because the mutex is
    // recursive.
    std::lock_guard<std::recursive_mutex> lock(m_fontLock);
    LOGFONT lf{};
    // With no font, or one GDI can't describe, the caller still gets a complete LOGFONT, so a
    // later font setter can build a working font from it.
    if (!m_ownFont.GetSafeHandle() || m_ownFont.GetLogFont(&lf) == 0)
        return DefaultStaticFont(static_cast<BYTE>(Settings().FontCharSet));
    return lf;
}

// Replaces the font only after the new one exists. When creation fails the old font stays in use
// and the caller isn't told.
void CQXStaticCtrl::RebuildFont(const LOGFONT& lf)
{
    std::lock_guard<std::recursive_mutex> lock(m_fontLock);
    CFont fresh;
    if (!fresh.CreateFontIndirect(&lf)) return;
    // The old handle has to go before Attach, which expects an empty CFont. Detach takes the new
    // handle out of the local object, whose destructor would otherwise delete the font just
    // installed.
    m_ownFont.DeleteObject();
    m_ownFont.Attach(fresh.Detach());
}

CString CQXStaticCtrl::GetFontName()
{
    std::lock_guard<std::recursive_mutex> lock(m_fontLock);
    return CString(CurrentLogFont().lfFaceName);
}

// Null counts as an empty name, and a longer name is cut to 31 characters before the comparison,
// so setting the same overlong name twice rebuilds the font once. The comparison is
// case-sensitive.
void CQXStaticCtrl::SetFontName(LPCSTR v)
{
    const CString name = CString(v ? v : "").Left(kFaceLength);
    ChangeFont([&](LOGFONT& f) {
        if (std::strncmp(f.lfFaceName, name.GetString(), kFaceLength) == 0) return false;
        // Clearing the whole array first supplies the terminator, because the copy below moves
        // only the characters of the name and no zero.
        std::memset(f.lfFaceName, 0, sizeof f.lfFaceName);
        std::memcpy(f.lfFaceName, name.GetString(), size_t(name.GetLength()));
        return true;
    });
}

// ---- setters with their own rules ---------------------------------------------------------------------

void CQXStaticCtrl::ChangeText(CString& member, LPCSTR value)
{
    // The copy turns null into an empty string, so passing null for a text that is already empty
    // changes nothing and sends no notification.
    const CString text(value ? value : "");
    if (member == text) return;
    member = text;
    OnPropertyChanged();
}

// Reports a change on every call, without comparing the new list with the old; the other three
// text setters for colours and positions do the same.
void CQXStaticCtrl::SetColorsBorder(LPCSTR v)
{
    m_border.SetColorsFromText(v ? v : "");
    OnPropertyChanged();
}

void CQXStaticCtrl::SetColorsInterior(LPCSTR v)
{
    m_interior.SetColorsFromText(v ? v : "");
    OnPropertyChanged();
}

void CQXStaticCtrl::SetColorsPosBorder(LPCSTR v)
{
    m_border.SetPositionsFromText(v ? v : "");
    OnPropertyChanged();
}

void CQXStaticCtrl::SetColorsPosInterior(LPCSTR v)
{
    m_interior.SetPositionsFromText(v ? v : "");
    OnPropertyChanged();
}

void CQXStaticCtrl::SetColorInfoBorder(BOOL show, OLE_COLOR* colors, double* positions, SHORT count)
{
    // A call that SetAll refuses causes no notification, so the HRESULT decides whether the
    // container hears of a change.
    if (SUCCEEDED(m_border.SetAll(show, colors, positions, count))) OnPropertyChanged();
}

void CQXStaticCtrl::SetColorInfoInterior(BOOL show, OLE_COLOR* colors, double* positions, SHORT count)
{
    if (SUCCEEDED(m_interior.SetAll(show, colors, positions, count))) OnPropertyChanged();
}

void CQXStaticCtrl::SetMultiline(BOOL v)
{
    // Stored without a redraw; the window's own style follows in run mode.
    m_bMultiline = v;
    SetModifiedFlag();
    // The first argument removes bits and the second adds them, so one call either sets or clears
    // the whole 0x44 group. Without a window, or in design mode, only the member changes.
    if (m_hWnd && AmbientUserMode()) ModifyStyle(v ? 0 : 0x44, v ? 0x44 : 0);
}

void CQXStaticCtrl::SetTextAlignment(LONG v)
{
    if (m_nTextAlignment == v) return;
    m_nTextAlignment = v;
    // Both low bits are removed before the new ones are added, so no bit of the former alignment
    // stays behind. Only these two bits reach the window, while the member keeps the whole value:
    // 6 is stored as 6 and gives the window 2.
    if (m_hWnd && AmbientUserMode()) ModifyStyleEx(0x3, static_cast<DWORD>(v) & 0x3);
    OnPropertyChanged();
}

void CQXStaticCtrl::DrawText(CDC* dc, RECT* rect)
{
    // Passes DrawContent as a callback, so the caller's device context gets the control's own
    // drawing code and not a second version of it.
    DrawForCaller(dc, rect, m_dScale, [this](CDC* d, const CRect& r) { DrawContent(d, r); });
}

// ---- persistence ---------------------------------------------------------------------------------------

BOOL CQXStaticCtrl::ExchangeCurrent(CPropExchange* pPX, LOGFONT& lf)
{
    // The &= form doesn't short-circuit: every value is exchanged even after one has failed, but a
    // single failure makes the whole result FALSE. MFC's archive exchange stores values without
    // their names, so for a stream the order of these calls is the format, and moving or inserting
    // one changes how existing data is read.
    BOOL ok = TRUE;
    ok &= PX_Bool(pPX, "Curved Border", m_bCurvedBorder, FALSE);
    ok &= PX_Bool(pPX, "Line", m_bLine, FALSE);
    ok &= PX_Bool(pPX, "Multiline", m_bMultiline, FALSE);
    ok &= PX_Bool(pPX, "Override Web Link Fore Color", m_bOverrideWebLinkColor, FALSE);
    ok &= PX_Bool(pPX, "Show Text Outline", m_bShowTextOutline, FALSE);
    ok &= PX_Bool(pPX, "Show Tool Tips", m_bShowToolTips, FALSE);
    ok &= PX_Bool(pPX, "Transparent Center", m_bTransparentCenter, TRUE);
    ok &= PX_Bool(pPX, "Transparent", m_bTransparent, TRUE);
    ok &= PX_Bool(pPX, "Web Link", m_link.m_bWebLink, FALSE);
    ok &= PX_Color(pPX, "Color Double Border Inner", m_crDoubleBorderInner, 0);
    ok &= PX_Color(pPX, "Color Text Outline", m_crTextOutline, 0);
    ok &= PX_Color(pPX, "Color Text Shadow", m_crTextShadow, 0);
    ok &= PX_Long(pPX, "Border Line Style", m_nBorderLineStyle, QXBORDER_SOLID);
    ok &= PX_Long(pPX, "Border Style", m_nBorderStyle, QXEDGE_NONE);
    ok &= PX_Long(pPX, "Line Direction", m_nLineDirection, QXLNDIR_HORIZ);
    ok &= PX_Long(pPX, "Show Text Shadow", m_nShowTextShadow, QXSHADOW_AUTO);
    ok &= PX_Long(pPX, "Text Alignment", m_nTextAlignment, 0);
    ok &= PX_Long(pPX, "Text Offset Left", m_nOffsetLeft, 0);
    ok &= PX_Long(pPX, "Text Offset Top", m_nOffsetTop, 0);
    ok &= PX_Long(pPX, "Text Offset Right", m_nOffsetRight, 0);
    ok &= PX_Long(pPX, "Text Offset Bottom", m_nOffsetBottom, 0);
    ok &= PX_Long(pPX, "Text Shadow Direction", m_nTextShadowDirection, QXSHADOW_LOWER_RIGHT);
    ok &= PX_Short(pPX, "Border RadiusLower", m_nRadiusLower, 7);
    ok &= PX_Short(pPX, "Border RadiusUpper", m_nRadiusUpper, 7);
    ok &= PX_Short(pPX, "Border Width", m_nBorderWidth, 1);
    ok &= PX_Short(pPX, "Double Border Gap Width", m_nDoubleBorderGap, 2);
    ok &= PX_Short(pPX, "Line Width", m_nLineWidth, 1);
    ok &= PX_Short(pPX, "Text Outline Width", m_nTextOutlineWidth, 1);
    ok &= PX_Short(pPX, "Text Shadow Offset", m_nTextShadowOffset, 1);
    ok &= PX_String(pPX, "Tool Tip Text", m_strToolTipText, CString());
    ok &= PX_String(pPX, "Web Address", m_link.m_strWebAddress, CString());

    // The PX functions need BOOL, LONG and CString variables, while several LOGFONT fields are
    // bytes and the name is a character array, hence the copies. Each copy is also its own
    // default, so a value absent from the data keeps the font's present setting, and a reset
    // leaves the font as it is. The character set isn't exchanged and stays as lf brought it.
    BOOL italic = lf.lfItalic != 0, strike = lf.lfStrikeOut != 0, underline = lf.lfUnderline != 0;
    LONG clip = lf.lfClipPrecision, escapement = lf.lfEscapement, height = lf.lfHeight,
         orientation = lf.lfOrientation, out = lf.lfOutPrecision, pitch = lf.lfPitchAndFamily,
         quality = lf.lfQuality, weight = lf.lfWeight, width = lf.lfWidth;
    CString face = lf.lfFaceName;
    ok &= PX_Bool(pPX, "Font Italic", italic, italic);
    ok &= PX_Bool(pPX, "Font Strike Out", strike, strike);
    ok &= PX_Bool(pPX, "Font Underline", underline, underline);
    ok &= PX_Long(pPX, "Font Clip Precision", clip, clip);
    ok &= PX_Long(pPX, "Font Escapement", escapement, escapement);
    ok &= PX_Long(pPX, "Font Height", height, height);
    ok &= PX_Long(pPX, "Font Orientation", orientation, orientation);
    ok &= PX_Long(pPX, "Font Out Precision", out, out);
    ok &= PX_Long(pPX, "Font Pitch", pitch, pitch);
    ok &= PX_Long(pPX, "Font Quality", quality, quality);
    ok &= PX_Long(pPX, "Font Weight", weight, weight);
    ok &= PX_Long(pPX, "Font Width", width, width);
    ok &= PX_String(pPX, "Font Face Name", face, face);
    // Only a load writes back to lf; during a save the caller's LOGFONT stays unchanged. The casts
    // to BYTE keep the low eight bits, so 256 would become 0.
    if (pPX->IsLoading()) {
        lf.lfItalic = italic ? 1 : 0;
        lf.lfStrikeOut = strike ? 1 : 0;
        lf.lfUnderline = underline ? 1 : 0;
        lf.lfClipPrecision = static_cast<BYTE>(clip);
        lf.lfEscapement = escapement;
        lf.lfHeight = height;
        lf.lfOrientation = orientation;
        lf.lfOutPrecision = static_cast<BYTE>(out);
        lf.lfPitchAndFamily = static_cast<BYTE>(pitch);
        lf.lfQuality = static_cast<BYTE>(quality);
        lf.lfWeight = weight;
        lf.lfWidth = width;
        // At most 31 characters are copied into the cleared array, so its last byte is still zero
        // and ends the name.
        std::memset(lf.lfFaceName, 0, sizeof lf.lfFaceName);
        std::memcpy(lf.lfFaceName, face.GetString(), size_t(std::min(face.GetLength(), kFaceLength)));
    }
    // The shadow and the two colour sets come last, each exchanging several values as a group;
    // they belong to the same fixed order as the calls above.
    ok &= m_shadow.Exchange(pPX);
    ok &= PX_ColorInfo(pPX, m_border);
    ok &= PX_ColorInfo(pPX, m_interior);
    return ok;
}

// Puts the control into a known state after a load that may have stopped halfway. The values
// repeat the defaults of ExchangeCurrent, so a default changed there must be changed here too. For
// the border and interior only the multi-colour display is switched off; their plain colours keep
// their current values.
void CQXStaticCtrl::ResetAfterFailedLoad()
{
    RebuildFont(DefaultStaticFont(static_cast<BYTE>(Settings().FontCharSet)));
    m_shadow.SetFailureState();
    m_border.m_bShowColors = FALSE;
    m_interior.m_bShowColors = FALSE;
    m_strToolTipText.Empty();
    m_link.m_strWebAddress.Empty();
    m_nOffsetLeft = m_nOffsetTop = m_nOffsetRight = m_nOffsetBottom = 0;
    m_bCurvedBorder = m_bLine = m_bMultiline = m_bOverrideWebLinkColor = m_bShowTextOutline =
        m_bShowToolTips = FALSE;
    m_bTransparentCenter = m_bTransparent = TRUE;
    m_link.m_bWebLink = FALSE;
    m_crDoubleBorderInner = m_crTextOutline = m_crTextShadow = 0;
    m_nBorderLineStyle = QXBORDER_SOLID;
    m_nBorderStyle = QXEDGE_NONE;
    m_nLineDirection = QXLNDIR_HORIZ;
    m_nShowTextShadow = QXSHADOW_AUTO;
    m_nTextAlignment = 0;
    m_nTextShadowDirection = QXSHADOW_LOWER_RIGHT;
    m_nRadiusLower = m_nRadiusUpper = 7;
    m_nBorderWidth = 1;
    m_nDoubleBorderGap = 2;
    m_nLineWidth = 1;
    m_nTextOutlineWidth = 1;
    m_nTextShadowOffset = 1;
}

void CQXStaticCtrl::ReadLegacy(CPropExchange* pPX)
{
    // ReadLegacy runs after the version and the stock properties have been read, and depends on
    // both. Each block below reads the values its version added, so the blocks must stay in
    // ascending order for a stream to line up.
    const DWORD v = m_dwVersionLoaded;
    {
        // The stock font becomes the control's own.
        std::lock_guard<std::recursive_mutex> lock(m_fontLock);
        // Starting from the current font means that a stock font property which can't be read
        // leaves its counterpart unchanged.
        LOGFONT lf = CurrentLogFont();
        CFontHolder& stock = InternalGetFont();
        // The stock font object may not have been created yet; without one there would be nothing
        // to copy.
        if (!stock.m_pFont) stock.InitializeFont();
        if (IFont* f = stock.m_pFont) {
            BSTR name = nullptr;
            if (SUCCEEDED(f->get_Name(&name)) && name) {
                // strncpy adds no terminator when the name fills all 31 characters, so the array
                // is zeroed beforehand.
                std::memset(lf.lfFaceName, 0, sizeof lf.lfFaceName);
                std::strncpy(lf.lfFaceName, name, kFaceLength);
                // get_Name hands ownership of the string to the caller.
                SysFreeString(name);
            }
            SHORT charset = 0, weight = 0;
            BOOL italic = FALSE, underline = FALSE, strike = FALSE;
            CY size{};
            if (SUCCEEDED(f->get_Charset(&charset))) lf.lfCharSet = static_cast<BYTE>(charset);
            if (SUCCEEDED(f->get_Italic(&italic))) lf.lfItalic = italic ? 1 : 0;
            if (SUCCEEDED(f->get_Underline(&underline))) lf.lfUnderline = underline ? 1 : 0;
            if (SUCCEEDED(f->get_Strikethrough(&strike))) lf.lfStrikeOut = strike ? 1 : 0;
            if (SUCCEEDED(f->get_Weight(&weight))) lf.lfWeight = weight;
            // A CY holds the point size times 10000, the unit LegacyFontHeight takes: 8.25 points
            // arrive as 82500.
            if (SUCCEEDED(f->get_Size(&size))) lf.lfHeight = LegacyFontHeight(size.int64);
        }
        RebuildFont(lf);
    }
    m_strCaptionCopy = InternalGetText();
    // Older data used the stock back colour for the interior. It has to be read here before the
    // next statement overwrites it with the button face colour.
    m_interior.m_crColor = GetBackColor();
    m_clrBackColor = ::GetSysColor(COLOR_BTNFACE);
    // The layouts read below hold no drop shadow values, so the shadow is switched off explicitly.
    m_shadow.m_bShown = FALSE;

    if (v >= Version(1, 0)) {
        PX_Color(pPX, "Color Text Shadow", m_crTextShadow, 0);
        PX_Long(pPX, "Show Text Shadow", m_nShowTextShadow, QXSHADOW_AUTO);
        PX_Long(pPX, "Text Alignment", m_nTextAlignment, 0);
        PX_Bool(pPX, "Multiline", m_bMultiline, FALSE);
        PX_Bool(pPX, "Line", m_bLine, FALSE);
        PX_Short(pPX, "Line Width", m_nLineWidth, 1);
    }
    if (v >= Version(2, 0)) {
        // The stock caption serves as the default, and the stored text replaces it only when the
        // read succeeds.
        CString text = InternalGetText();
        if (PX_String(pPX, "WindowText", text, text)) {
            m_strText = text;
            m_strCaptionCopy = text;
        }
        PX_Bool(pPX, "Web Link", m_link.m_bWebLink, FALSE);
        PX_String(pPX, "Web Address", m_link.m_strWebAddress, CString());
        PX_Bool(pPX, "Show Tool Tips", m_bShowToolTips, FALSE);
        PX_String(pPX, "Tool Tip Text", m_strToolTipText, CString());
    }
    if (v >= Version(3, 0)) {
        PX_Long(pPX, "Border Style", m_nBorderStyle, QXEDGE_NONE);
        // Values below 256 are already in the current form. For example 512 is 0x0200 and becomes
        // 2, while 2 stays 2. m_bConverted then makes CtlLoad or CtlLoadKeyed mark the control
        // modified.
        if (m_nTextAlignment >= 256) {
            // The old form kept the alignment in its second byte.
            m_nTextAlignment = (m_nTextAlignment >> 8) & 0xFF;
            m_bConverted = true;
        }
    }
    if (v >= Version(4, 0)) PX_Bool(pPX, "Override Web Link Fore Color", m_bOverrideWebLinkColor, FALSE);

    bool ok7 = false;
    // The test is strictly greater, so data of version 4.1 itself doesn't have these values and
    // takes the defaults below.
    if (v > Version(4, 1)) {
        OLE_COLOR border = 0;
        // The && chain stops at the first value that fails, and ok7 then stays false so that the
        // three are replaced together, never left half read.
        ok7 = PX_Bool(pPX, "Transparent", m_bTransparent, TRUE) && PX_Color(pPX, "Color Border", border, 0) &&
              PX_Short(pPX, "Border Width", m_nBorderWidth, 1);
        m_border.m_crColor = border;
        // Older data has one transparency flag, which here sets both the whole control and its
        // centre.
        m_bTransparentCenter = m_bTransparent;
    }
    // Reached both by data too old to hold these values and by data in which one of them failed.
    if (!ok7) {
        m_border.m_crColor = 0;
        m_bTransparent = m_bTransparentCenter = TRUE;
        m_nBorderWidth = 1;
    }

    bool ok8 = false;
    if (v >= Version(4, 3)) {
        SHORT radius = 7;
        ok8 = PX_Bool(pPX, "Text Outline", m_bShowTextOutline, FALSE) &&
              PX_Short(pPX, "Text Outline Width", m_nTextOutlineWidth, 1) &&
              PX_Color(pPX, "Color Text Outline", m_crTextOutline, 0) &&
              PX_Long(pPX, "Line Direction", m_nLineDirection, QXLNDIR_HORIZ) &&
              PX_Bool(pPX, "Curved Border", m_bCurvedBorder, FALSE) &&
              PX_Short(pPX, "Curved Border Radius", radius, 7);
        // One stored radius serves both the upper and the lower corners.
        m_nRadiusUpper = m_nRadiusLower = radius;
    }
    if (!ok8) {
        m_bShowTextOutline = FALSE;
        m_nTextOutlineWidth = 1;
        m_crTextOutline = 0;
        m_nLineDirection = QXLNDIR_HORIZ;
        m_bCurvedBorder = FALSE;
        m_nRadiusUpper = m_nRadiusLower = 7;
    }

    bool ok9 = false;
    if (v >= Version(4, 4))
        ok9 = PX_Long(pPX, "Border Line Style", m_nBorderLineStyle, QXBORDER_SOLID) &&
              PX_ColorInfo(pPX, m_border);
    // Only the line style is put back here; the border colours keep whatever the steps above left
    // in them.
    if (!ok9) m_nBorderLineStyle = QXBORDER_SOLID;
}

void CQXStaticCtrl::DoPropExchange(CPropExchange* pPX)
{
    // MFC's reset object reports that it is loading, so its type is the only thing that tells a
    // reset from a real load.
    const bool resetting = dynamic_cast<CResetPropExchange*>(pPX) != nullptr;
    // The older layouts are only read: a save always writes the current one, so it must not keep
    // an older version number, which would have the current layout read back as the old one.
    const BOOL convert = m_bAlwaysConvert || !AmbientUserMode() ||
                         (!pPX->IsLoading() && m_dwVersionLoaded < kVersion45);
    // On a load this sets m_dwVersionLoaded, which the choice of layout below depends on. On a
    // save, convert decides between writing the current version and writing the loaded one.
    ExchangeVersion(pPX, CurrentVersion(), convert);
    // Must precede ReadLegacy, which takes the font, back colour and caption from the stock
    // properties.
    COleControl::ExchangeStockProps(pPX);
    // Saves, resets and data from 4.5 on use the current layout; a load of version 4.4 goes to the
    // else branch.
    if (!pPX->IsLoading() || resetting || m_dwVersionLoaded >= kVersion45) {
        // Held until the font is rebuilt, so no other thread can change the font between reading
        // it and replacing it.
        std::lock_guard<std::recursive_mutex> lock(m_fontLock);
        LOGFONT lf = CurrentLogFont();
        // A reset answers FALSE for every value it sets to its default; it is no failed load.
        const BOOL ok = AfxExchangeGuarded([&] { return ExchangeCurrent(pPX, lf); }) || resetting;
        if (pPX->IsLoading()) {
            if (ok)
                RebuildFont(lf);
            else
                ResetAfterFailedLoad();
        }
    } else {
        // Whatever the reading throws ends here, and the control continues with default values
        // instead of a half-read state.
        try {
            ReadLegacy(pPX);
        } catch (...) {
            ResetAfterFailedLoad();
        }
    }
    if (!pPX->IsLoading()) return;
    m_strCaptionCopy = InternalGetText();
    // A nonzero character set in the module settings overrides the one loaded with the stock font,
    // on both load paths.
    if (Settings().FontCharSet != 0) {
        CFontHolder& stock = InternalGetFont();
        if (!stock.m_pFont) stock.InitializeFont();
        if (stock.m_pFont) stock.m_pFont->put_Charset(Settings().FontCharSet);
    }
}

STDMETHODIMP CQXStaticCtrl::CtlLoad(const BYTE* data, ULONG size)
{
    // ReadLegacy only ever sets this flag, so a conversion in an earlier load would otherwise
    // count for this one as well.
    m_bConverted = false;
    const HRESULT hr = CQXControlFrame::CtlLoad(data, size);
    // Marked after the base load has returned, so that nothing done during the load can clear the
    // mark again.
    if (m_bConverted) SetModifiedFlag();
    return hr;
}

// The property bag counterpart of CtlLoad, with the same handling of converted data.
STDMETHODIMP CQXStaticCtrl::CtlLoadKeyed(IPropertyBag* bag)
{
    m_bConverted = false;
    const HRESULT hr = CQXControlFrame::CtlLoadKeyed(bag);
    if (m_bConverted) SetModifiedFlag();
    return hr;
}

void CQXStaticCtrl::OnResetState()
{
    // The base reset runs first, so the two assignments below have the last word.
    CQXControlFrame::OnResetState();
    m_bMultiline = FALSE;
    m_nTextAlignment = 0;
}

// ---- messages and notifications -------------------------------------------------------------------------

void CQXStaticCtrl::OnTextChanged()
{
    // Refreshed even without a window, so the copy always follows the stock text.
    m_strCaptionCopy = InternalGetText();
    if (!m_hWnd) return;
    // Whatever lies behind a transparent control belongs to the parent. The parent must repaint
    // that area at once, before the control draws, or the old text would still show behind the
    // new.
    if (m_bTransparent || m_bTransparentCenter) {
        const HWND parent = ::GetParent(m_hWnd);
        CRect rc;
        if (parent && GetRectInContainer(&rc)) {
            ::InvalidateRect(parent, &rc, TRUE);
            ::UpdateWindow(parent);
        }
    }
    InvalidateControl();
}

BOOL CQXStaticCtrl::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    // If no hand cursor could be loaded, the base handler chooses the cursor as usual.
    if (m_link.WantsHandCursor() && m_hHandCursor) {
        ::SetCursor(m_hHandCursor);
        // TRUE ends the processing of the message; otherwise a later handler could replace the
        // hand cursor.
        return TRUE;
    }
    return CQXControlFrame::OnSetCursor(pWnd, nHitTest, message);
}

void CQXStaticCtrl::OnLButtonUp(UINT nFlags, CPoint point)
{
    // The static text opens its link itself, then tells its parent.
    if (m_link.IsActive()) m_link.OpenURL();
    CQXControlFrame::OnLButtonUp(nFlags, point);
    m_link.ReportClick(m_hWnd, nFlags, point);
}

void CQXStaticCtrl::OnMouseMove(UINT nFlags, CPoint point)
{
    // The control handles the move first, then the parent receives the same move in its own client
    // coordinates, so it can track the mouse across the control. Negative coordinates survive the
    // cast to WORD: -5 travels as 0xFFFB, which reads as -5 again when taken as a signed 16-bit
    // value.
    CQXControlFrame::OnMouseMove(nFlags, point);
    const HWND parent = m_hWnd ? ::GetParent(m_hWnd) : nullptr;
    if (!parent) return;
    POINT p = point;
    ::MapWindowPoints(m_hWnd, parent, &p, 1);
    ::SendMessage(parent, WM_MOUSEMOVE, nFlags, MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
}

LRESULT CQXStaticCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Builds a MSG from each message so that MFC's tool tip code sees it before it is handled.
    // Tips therefore don't depend on the host's message loop calling PreTranslateMessage.
    // OnToolHitTest supplies the text when MFC asks.
    if (m_bShowToolTips && m_hWnd) {
        MSG msg{m_hWnd, message, wParam, lParam, 0, {}};
        ::GetCursorPos(&msg.pt);
        FilterToolTipMessage(&msg);
    }
    return CQXControlFrame::WindowProc(message, wParam, lParam);
}

INT_PTR CQXStaticCtrl::OnToolHitTest(CPoint point, TOOLINFO* pTI) const
{
    if (!m_bShowToolTips || m_strToolTipText.IsEmpty() || !pTI)
        return CQXControlFrame::OnToolHitTest(point, pTI);
    pTI->hwnd = m_hWnd;
    // The whole client area is one tool, so a single fixed id is enough, and moving within the
    // control doesn't start a new tip.
    pTI->uId = 1;
    ::GetClientRect(m_hWnd, &pTI->rect);
    const size_t n = size_t(m_strToolTipText.GetLength()) + 1;
    // MFC releases this text with free, so it must come from malloc and be a separate copy of the
    // member. The size includes the terminator: "Help" takes 5 bytes.
    pTI->lpszText = static_cast<LPSTR>(std::malloc(n));
    if (pTI->lpszText) std::memcpy(pTI->lpszText, m_strToolTipText.GetString(), n);
    // A result other than -1 tells MFC that the point is on a tool.
    return 1;
}

} // namespace qxctl
