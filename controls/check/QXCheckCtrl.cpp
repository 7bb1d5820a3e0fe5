/*
 * Implements a check box that paints itself from four cached images: checked and unchecked, each
 * enabled and disabled. Property setters and clicks change the state, drop the images when a
 * colour changes, and ask for a repaint. Painting comes in through OnDraw or a reflected draw
 * message, and both end in DrawCheck, which rebuilds missing or outdated images before it draws
 * indicator, caption and focus frame. With UseCustomControls at 0 the Windows button holds a check
 * state of its own, which the code keeps in step with m_bCheck.
 */
#include "controls/check/QXCheckCtrl.h"

#include <algorithm>
#include <cstdio>

#include "controls/common/PropertySheet.h"
#include "controls/common/TextEffects.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/SystemMetrics.h"
#include "platform/module/ModuleState.h"
#include "uilib/ColorScheme.h"
#include "uilib/StretchDrawHQ.h"

namespace qxctl {

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kDisabledTint = RGB(127, 127, 127);

// Has no behaviour of its own; it gives the module table a class to create for the page's
// identifier, while ShowPropertyPages describes the page's fields.
class CQXCheckPropPage : public CComEarlyBoundObject<IDispatch> {};

// A copy of a loaded template as a 32-bit skinned bitmap.
std::unique_ptr<CQXBitmap> CopyTemplate(HBITMAP loaded)
{
    // A null handle, from a resource that failed to load, gives a null image; DrawCheck later
    // refuses to draw without the two enabled ones.
    if (!loaded) return nullptr;
    CBitmap source;
    // Attach makes `source` the owner, so the loaded bitmap is deleted on each way out of the
    // function.
    source.Attach(loaded);
    BITMAP bm{};
    source.GetBitmap(&bm);
    if (bm.bmWidth <= 0 || bm.bmHeight <= 0) return nullptr;
    auto image = std::make_unique<CQXBitmap>();
    CDC from, to;
    if (!from.CreateCompatibleDC(nullptr) || !to.CreateCompatibleDC(nullptr) ||
        !image->CreateBitmap(bm.bmWidth, bm.bmHeight, 1, 32, nullptr))
        return nullptr;
    CBitmap* a = from.SelectObject(&source);
    CBitmap* b = to.SelectObject(static_cast<CBitmap*>(image.get()));
    to.BitBlt(0, 0, bm.bmWidth, bm.bmHeight, &from, 0, 0, SRCCOPY);
    // Both bitmaps must leave their device contexts before they are used elsewhere or deleted, as
    // GDI does not allow that while they are selected.
    to.SelectObject(b);
    from.SelectObject(a);
    image->SetTransparentPoint(0, 0);
    return image;
}

// Colours the template between `color` and white. A null image is skipped, so callers can pass a
// cache slot without checking it.
void Tint(CQXBitmap* image, COLORREF color)
{
    if (!image) return;
    stColorMap map;
    map.BaseColor = color;
    map.DarkColor = kWhite;
    image->Colorize(map);
}

} // namespace

// One table serves both the module object, which registers from it, and the constructor of each
// control.
const QXControlModuleInfo kQXCheckInfo = {
    &kQXCheckIdentity,
    2.05,
    "QX Check Ctrl",
    "QXCheck Control",
    "QXCheck Property Page",
    1,
    QX_OLEMISC_CONTROL,
    &CreateComObject<CQXCheckCtrl>,
    &CreateComObject<CQXCheckPropPage>,
};

// Splits a caption at the first backslash-n that has no backslash before it: the left part is
// shown, the right part is the tooltip. A doubled backslash before the n is a line break in the
// shown text. Save\\nall\nTip gives Save and all on two lines, with the tooltip Tip. Without a
// split the tooltip is emptied.
void QXCheckSplitCaption(const CString& caption, CString& display, CString& tooltip)
{
    display = caption;
    int split = -1;
    // The test for p == 0 comes first so that display[p - 1] is not read before the start of the
    // string.
    for (int p = display.Find("\\n"); p >= 0; p = display.Find("\\n", p + 1))
        if (p == 0 || display[p - 1] != '\\') {
            split = p;
            break;
        }
    if (split >= 0) {
        tooltip = display.Mid(split + 2);
        display = display.Left(split);
    } else {
        tooltip.Empty();
    }
    display.Replace("\\\\n", "\n");
}

// The OCM_ messages are the parent's command and draw notifications sent back to the control,
// which is how its own clicks and owner drawing arrive here.
BEGIN_MESSAGE_MAP(CQXCheckCtrl, CQXControlFrame)
ON_WM_CREATE()
ON_MESSAGE(OCM_COMMAND, &CQXCheckCtrl::OnOcmCommand)
ON_MESSAGE(OCM_DRAWITEM, &CQXCheckCtrl::OnOcmDrawItem)
END_MESSAGE_MAP()

BEGIN_DISPATCH_MAP(CQXCheckCtrl, COleControl)
DISP_STOCKPROP_BACKCOLOR()
DISP_STOCKPROP_CAPTION()
DISP_STOCKPROP_ENABLED()
DISP_STOCKPROP_FONT()
DISP_STOCKPROP_FORECOLOR()
DISP_PROPERTY_EX_ID(CQXCheckCtrl, "Check", DISPID_QXCHECK_Check, GetCheck, SetCheck, VT_BOOL)
DISP_PROPERTY_EX_ID(CQXCheckCtrl, "ColorCheckFace", DISPID_QXCHECK_ColorCheckFace, GetColorCheckFace,
                    SetColorCheckFace, VT_COLOR)
DISP_PROPERTY_EX_ID(CQXCheckCtrl, "ColorTextShadow", DISPID_QXCHECK_ColorTextShadow, GetColorTextShadow,
                    SetColorTextShadow, VT_COLOR)
DISP_PROPERTY_EX_ID(CQXCheckCtrl, "Style", DISPID_QXCHECK_Style, GetStyle, SetStyle, VT_I4)
DISP_PROPERTY_EX_ID(CQXCheckCtrl, "ShowTextShadow", DISPID_QXCHECK_ShowTextShadow, GetShowTextShadow,
                    SetShowTextShadow, VT_BOOL)
DISP_PROPERTY_EX_ID(CQXCheckCtrl, "ColorCheckOffFace", DISPID_QXCHECK_ColorCheckOffFace, GetColorCheckOffFace,
                    SetColorCheckOffFace, VT_COLOR)
DISP_PROPERTY_EX_ID(CQXCheckCtrl, "Type", DISPID_QXCHECK_Type, GetType, SetType, VT_I4)
DISP_PROPERTY_EX_ID(CQXCheckCtrl, "KeepColorsInSync", DISPID_QXCHECK_KeepColorsInSync, GetKeepColorsInSync,
                    SetKeepColorsInSync, VT_BOOL)
DISP_PROPERTY_EX_ID(CQXCheckCtrl, "AutoScale", DISPID_QXCHECK_AutoScale, GetAutoScale, SetAutoScale, VT_BOOL)
DISP_PROPERTY_EX_ID(CQXCheckCtrl, "Transparent", DISPID_QXCHECK_Transparent, GetTransparent, SetTransparent,
                    VT_BOOL)
DISP_PROPERTY_EX_ID(CQXCheckCtrl, "Locked", DISPID_QXCHECK_Locked, GetLocked, SetLocked, VT_BOOL)
DISP_FUNCTION_ID(CQXCheckCtrl, "AboutBox", DISPID_ABOUTBOX, AboutBox, VT_EMPTY, VTS_NONE)
END_DISPATCH_MAP()

BEGIN_EVENT_MAP(CQXCheckCtrl, COleControl)
EVENT_STOCK_CLICK()
END_EVENT_MAP()

CQXCheckCtrl::CQXCheckCtrl()
    : CQXControlFrame(kQXCheckInfo), m_clrCheckFace(GetSysColor(COLOR_ACTIVECAPTION)),
      m_clrCheckOffFace(m_clrCheckFace)
{
    m_bTransparent = TRUE;
    SetInitialSize(100, 17);
    // A failed start leaves the token at 0, and the control goes on without it.
    if (!StartStretchDrawHQ(&m_token)) m_token = 0;
}

CQXCheckCtrl::~CQXCheckCtrl()
{
    // The cached images go before the stretching support that drew them is shut down.
    DiscardImages();
    ShutdownStretchDrawHQ(m_token);
}

// ---- properties ---------------------------------------------------------------------------------

BOOL CQXCheckCtrl::GetCheck()
{
    return CheckFromWindow(m_bCheck);
}

void CQXCheckCtrl::SetCheck(BOOL check)
{
    // Automation callers may pass -1 for true. Brought down to 1, it compares equal to a stored
    // TRUE and does not count as a change.
    check = check ? TRUE : FALSE;
    // A locked control refuses changes from code as well as from clicks.
    if (m_bLocked || check == m_bCheck) return;
    m_bCheck = check;
    SetModifiedFlag();
    // Here the Windows button has a state of its own. It is asked first, so a button that already
    // agrees gets no needless message.
    if (Settings().UseCustomControls == 0 && m_hWnd) {
        const WPARAM want = check ? BST_CHECKED : BST_UNCHECKED;
        if (static_cast<WPARAM>(::SendMessage(m_hWnd, BM_GETCHECK, 0, 0)) != want)
            ::SendMessage(m_hWnd, BM_SETCHECK, want, 0);
    }
    RefreshArea();
}

void CQXCheckCtrl::SetColorCheckFace(OLE_COLOR color)
{
    if (color == m_clrCheckFace) return;
    m_clrCheckFace = color;
    // While the colours are in step the off colour follows the face. The images carry both tints,
    // so they are dropped and rebuilt at the next draw.
    if (m_bKeepColorsInSync) m_clrCheckOffFace = color;
    DiscardImages();
    SetModifiedFlag();
    RefreshArea();
}

void CQXCheckCtrl::SetColorCheckOffFace(OLE_COLOR color)
{
    // The flag is set before the early return because it can change when the colour does not. If
    // the face was changed to red while the off colour was already red, setting red again links
    // the two.
    m_bKeepColorsInSync = color == m_clrCheckFace ? TRUE : FALSE;
    if (color == m_clrCheckOffFace) return;
    m_clrCheckOffFace = color;
    DiscardImages();
    SetModifiedFlag();
    RefreshArea();
}

void CQXCheckCtrl::OnEnabledChanged()
{
    // The images stay, because enabled and disabled versions are built together and DrawCheck just
    // picks another one.
    RefreshArea();
}

void CQXCheckCtrl::OnFontChanged()
{
    // With AutoScale on, the image size comes from the font's text height, so a new font makes the
    // images outdated.
    DiscardImages();
    RefreshArea();
}

void CQXCheckCtrl::RefreshArea()
{
    CQXControlFrame::RefreshArea();
    // An opaque control is painted at once; a transparent one waits for the normal paint cycle.
    // Setters may run before the window exists, hence the handle check.
    if (m_hWnd && !m_bTransparent) ::UpdateWindow(m_hWnd);
}

// ---- persistence --------------------------------------------------------------------------------

BOOL CQXCheckCtrl::ExchangeCustom(CPropExchange* pPX)
{
    const DWORD version = pPX->GetVersion();
    const bool loading = pPX->IsLoading() != FALSE;
    // The value 2 is saved as TRUE. The exchange works on a local copy, so the member changes only
    // on loading.
    LONG showShadow = m_bShowTextShadow == 2 ? TRUE : m_bShowTextShadow;
    BOOL ok = PX_Bool(pPX, "Check", m_bCheck, FALSE);
    ok &= PX_Color(pPX, "Color Check Face", m_clrCheckFace, GetSysColor(COLOR_ACTIVECAPTION));
    ok &= PX_Color(pPX, "Color Text Shadow", m_clrTextShadow, RGB(0, 0, 0));
    ok &= PX_Long(pPX, "Style", m_lStyle, QXCHECK_LEFT);
    ok &= PX_Long(pPX, "Show Shadow", showShadow, TRUE);
    // A version 1.0 stream has no off colour, so it takes the face colour just loaded. This must
    // stay below the face colour's exchange.
    if (loading && version == 0x00010000 && m_bKeepColorsInSync) m_clrCheckOffFace = m_clrCheckFace;
    if (version >= 0x00020000) {
        // The default is the current face colour, so the face must be exchanged first.
        ok &= PX_Color(pPX, "Color Check Off Face", m_clrCheckOffFace, m_clrCheckFace);
        ok &= PX_Long(pPX, "Type", m_lType, QXCHECK_ROUND);
        ok &= PX_Bool(pPX, "Keep Colors In Sync", m_bKeepColorsInSync, TRUE);
        ok &= PX_Bool(pPX, "Auto Scale", m_bAutoScale, FALSE);
    }
    ExchangeTransparent(pPX, 0x00020003);
    if (loading) {
        // Loaded numbers may be out of range, and they are brought into it before drawing relies
        // on them. Images made with the earlier colours are dropped.
        m_bShowTextShadow = showShadow ? TRUE : FALSE;
        m_lStyle = std::clamp<LONG>(m_lStyle, QXCHECK_LEFT, QXCHECK_RIGHT);
        m_lType = std::clamp<LONG>(m_lType, QXCHECK_ROUND, QXCHECK_MARK);
        DiscardImages();
    }
    return ok;
}

// ---- the window ---------------------------------------------------------------------------------

BOOL CQXCheckCtrl::PreCreateWindow(CREATESTRUCT& cs)
{
    // BS_AUTOCHECKBOX makes a Windows button flip its own state on a click, which OnOcmCommand
    // counts on when it reads the state back.
    return PreCreateButtonWindow(cs, BS_AUTOCHECKBOX);
}

int CQXCheckCtrl::OnCreate(LPCREATESTRUCT)
{
    // The button must be created first; then it is given the check state that was set or loaded
    // before there was a window.
    const LRESULT r = Default();
    if (r == -1) return -1;
    if (Settings().UseCustomControls == 0)
        ::SendMessage(m_hWnd, BM_SETCHECK, m_bCheck ? BST_CHECKED : BST_UNCHECKED, 0);
    return 0;
}

LRESULT CQXCheckCtrl::OnOcmCommand(WPARAM wParam, LPARAM)
{
    if (HIWORD(wParam) != BN_CLICKED) return 0;
    // A locked control neither changes nor fires the click event.
    if (m_bLocked) return 0;
    if (Settings().UseCustomControls == 0) {
        // The automatic button has already flipped itself, so its state is read. Flipping m_bCheck
        // here as well could put the two out of step.
        m_bCheck = ::SendMessage(m_hWnd, BM_GETCHECK, 0, 0) == BST_CHECKED ? TRUE : FALSE;
    } else {
        // In this mode the state is held only in m_bCheck, so the click flips it here.
        m_bCheck = m_bCheck ? FALSE : TRUE;
        SetModifiedFlag();
        InvalidateControl();
        if (m_lType == QXCHECK_MARK && m_bTransparent) RefreshArea();
    }
    // Fired last, so that a handler reading Check sees the new value.
    FireClick();
    return 0;
}

LRESULT CQXCheckCtrl::OnOcmDrawItem(WPARAM, LPARAM lParam)
{
    const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    // The parent is painted first because a transparent control fills no background of its own.
    RepaintParentUnder();
    if (item) DrawCheck(*item);
    return TRUE;
}

void CQXCheckCtrl::OnDraw(CDC* pdc, const CRect& rcBounds, const CRect&)
{
    EnableToolTipsOnce();
    // Painting asked for by the container uses the same routine as owner drawing, through a draw
    // item made for the whole bounds.
    DrawCheck(WholeDrawItem(pdc, rcBounds));
}

// ---- images -------------------------------------------------------------------------------------

HBITMAP CQXCheckCtrl::LoadTemplateBitmap(UINT id)
{
    // The caller gets the bitmap's ownership, and CopyTemplate takes it over. A missing resource
    // gives null.
    return ::LoadBitmap(AfxGetResourceHandle(), MAKEINTRESOURCE(id));
}

void CQXCheckCtrl::DiscardImages()
{
    // An empty kChecked slot is what tells DrawCheck to rebuild, so clearing the cache is enough
    // to mark it outdated.
    for (auto& image : m_images)
        image.reset();
}

BOOL CQXCheckCtrl::BuildCheckImages(CDC* dc, const CRect& rect)
{
    // Kept so that DrawCheck can tell when the rectangle has changed and the images no longer suit
    // it.
    m_rcImages = rect;
    DiscardImages();
    if (rect.IsRectEmpty()) return FALSE;
    m_bTextOffset = !m_bAutoScale;
    const bool mark = m_lType == QXCHECK_MARK;
    // With one colour for both states, on and off must differ by template: 203 and 204. With two
    // colours, such as green and red, both use 203 and the tint tells them apart.
    const bool light = m_clrCheckFace == m_clrCheckOffFace || m_bKeepColorsInSync;
    const UINT checkedId = mark ? 206 : 203;
    const UINT uncheckedId = mark ? 205 : (light ? 204 : 203);
    m_images[kChecked] = CopyTemplate(LoadTemplateBitmap(checkedId));
    m_images[kUnchecked] = CopyTemplate(LoadTemplateBitmap(uncheckedId));
    m_images[kCheckedDisabled] = CopyTemplate(LoadTemplateBitmap(checkedId));
    // Both disabled images get the same grey, so they need different templates whatever the
    // colours are.
    m_images[kUncheckedDisabled] = CopyTemplate(LoadTemplateBitmap(mark ? 205 : 204));
    // The enabled mark images keep the colours of their templates; only their disabled versions
    // are tinted.
    if (!mark) {
        Tint(m_images[kChecked].get(), TranslateColor(m_clrCheckFace));
        Tint(m_images[kUnchecked].get(), TranslateColor(m_clrCheckOffFace));
    }
    Tint(m_images[kCheckedDisabled].get(), kDisabledTint);
    Tint(m_images[kUncheckedDisabled].get(), kDisabledTint);
    if (m_bAutoScale && dc) {
        const int saved = dc->SaveDC();
        SelectStockFont(dc);
        // The indicator is as high as a line of text but no higher than the control: text 16 high
        // in a control 18 high gives 16.
        const int side = std::min<int>(dc->GetTextExtent("Test").cy, rect.Height());
        dc->RestoreDC(saved);
        for (int i : {kChecked, kUnchecked, kCheckedDisabled, kUncheckedDisabled})
            StretchCheckImage(i, side);
    }
    return m_images[kChecked] != nullptr;
}

void CQXCheckCtrl::StretchCheckImage(int index, int s)
{
    CQXBitmap* image = m_images[index].get();
    // Each early return leaves the unscaled image in its slot, so a failure still leaves something
    // to draw.
    if (!image || s <= 0) return;
    if (image->GetWidth() == s && image->GetHeight() == s) return;
    auto out = std::make_unique<CQXBitmap>();
    CDC dc, from;
    if (!dc.CreateCompatibleDC(nullptr) || !from.CreateCompatibleDC(nullptr) ||
        !out->CreateBitmap(s, s, 1, 32, nullptr))
        return;
    CBitmap* old = dc.SelectObject(static_cast<CBitmap*>(out.get()));
    // White is the ground because a transparent control later treats white as the colour to leave
    // out.
    dc.FillSolidRect(0, 0, s, s, kWhite);
    const int saved = dc.SaveDC();
    CRgn clip;
    if (m_lType == QXCHECK_ROUND) {
        // The clip inset grows with the size: 0 for 16, 1 for 24 and 2 from 30 up, since the 10
        // per cent is held between 1 and 3 before 1 is taken off.
        const int k = std::min(std::max(static_cast<int>(s * 0.1), 1), 3) - 1;
        if (clip.CreateRoundRectRgn(k, k, s - k, s - k, s - k, s - k)) dc.SelectClipRgn(&clip);
    }
    // A margin of 5 per cent, cut to whole pixels: 0 for a side of 16, 1 for 24, 2 for 40.
    const int m = static_cast<int>(s * 0.05);
    CBitmap* oldFrom = from.SelectObject(static_cast<CBitmap*>(image));
    dc.SetStretchBltMode(COLORONCOLOR);
    StretchDrawHQ(&dc, m, m, s - 2 * m, s - 2 * m, &from, 0, 0, image->GetWidth(), image->GetHeight(),
                  &m_token, SRCCOPY, kStretchInterpolationHighQualityBilinear, FALSE, FALSE);
    from.SelectObject(oldFrom);
    if (m_lType == QXCHECK_ROUND) {
        // The ring round the lamp.
        const int w = s - 2 * m;
        const int t = std::min(std::max(static_cast<int>(w * 0.1), 1), 3);
        COLORREF ring;
        if (index == kChecked)
            ring = BlendColors(TranslateColor(m_clrCheckFace), kWhite, 0.36);
        else if (index == kUnchecked)
            ring = BlendColors(TranslateColor(m_clrCheckOffFace), kWhite, 0.54);
        else
            ring = RGB(200, 200, 200);
        CRgn outer, inner, band;
        outer.CreateRoundRectRgn(m, m, s - m, s - m, w, w);
        inner.CreateRoundRectRgn(m + t, m + t, s - m - t, s - m - t, w - t, w - t);
        // CombineRgn needs a destination region that already exists, hence the empty one. The
        // outer shape minus the inner one leaves a ring `t` pixels wide.
        band.CreateRectRgn(0, 0, 0, 0);
        band.CombineRgn(&outer, &inner, RGN_DIFF);
        CBrush brush(ring);
        dc.FillRgn(&band, &brush);
    }
    // This also removes the clip region. The bitmap selected before SaveDC stays selected for the
    // pixel work below.
    dc.RestoreDC(saved);
    if (m_lType == QXCHECK_MARK) {
        // Scaling leaves near-white pixels around the mark that would not match the transparent
        // white. Each row is whitened from both ends up to the first darker pixel, so light pixels
        // inside the mark stay. In an all-light row x reaches s and the second loop does not run.
        for (int y = 0; y < s; ++y) {
            int x = 0;
            for (; x < s && GetGrayLevel(dc.GetPixel(x, y)) >= 221; ++x)
                dc.SetPixel(x, y, kWhite);
            for (int r = s - 1; r > x && GetGrayLevel(dc.GetPixel(r, y)) > 220; --r)
                dc.SetPixel(r, y, kWhite);
        }
    }
    // The new bitmap must be out of the device context before it goes into the cache. The old
    // image, freed by the assignment, was deselected above.
    dc.SelectObject(old);
    out->SetTransparentPoint(0, 0);
    if (m_bTransparent) out->SetTransparentColor(kWhite);
    m_images[index] = std::move(out);
}

// ---- drawing ------------------------------------------------------------------------------------

void CQXCheckCtrl::DrawCheck(const DRAWITEMSTRUCT& item)
{
    CDC* dc = CDC::FromHandle(item.hDC);
    if (!dc) return;
    CRect rect(item.rcItem);
    // The comparison uses the full rectangle, before the top is moved down below; done after that,
    // it would rebuild on each draw.
    if (!m_images[kChecked] || rect != m_rcImages) {
        if (!BuildCheckImages(dc, rect)) return;
    }
    if (!m_images[kChecked] || !m_images[kUnchecked]) return;
    // Splitting on each draw keeps the shown text and the tooltip in step with the caption.
    QXCheckSplitCaption(InternalGetText(), m_strDisplay, m_strTooltip);
    CString text = m_strDisplay;
    // Tabs are looked for before the replacements, which take the backslash form out of the text.
    const bool tabs = text.Find("\\t") >= 0;
    UINT format = tabs ? (DT_NOCLIP | DT_EXPANDTABS | DT_WORDBREAK) : (DT_NOCLIP | DT_WORDBREAK);
    text.Replace("\\n", "\n");
    text.Replace("\\t", "\t");

    if (!m_bTransparent) dc->FillSolidRect(&rect, OpaqueBackColor());
    // Content starts one pixel down, while the background fill above still covers the whole
    // rectangle.
    rect.top += 1;
    if (item.itemAction != ODA_DRAWENTIRE && item.itemAction != ODA_SELECT && item.itemAction != ODA_FOCUS) {
        // Never a message box from inside painting: it would run a modal loop that paints again.
        ++m_nUnhandledDraws;
        std::fprintf(stderr, "QXCheck: unhandled draw action %u\n", item.itemAction);
        return;
    }
    // Windows sends this action at the press and again at the release, so the new state shows
    // while the button is held and is then taken back; the click notification makes the lasting
    // change. From unchecked: 1 at the press, 0 at the release, 1 after the click.
    if (item.itemAction == ODA_SELECT && !m_bLocked) m_bCheck = m_bCheck ? FALSE : TRUE;

    const int saved = dc->SaveDC();
    const BOOL enabled = GetEnabled();
    CQXBitmap* image = enabled ? m_images[m_bCheck ? kChecked : kUnchecked].get()
                               : m_images[m_bCheck ? kCheckedDisabled : kUncheckedDisabled].get();
    const COLORREF color = enabled ? TranslateColor(GetForeColor()) : GetSysColor(COLOR_GRAYTEXT);
    dc->SetBkMode(TRANSPARENT);
    SelectCaptionFont(dc, m_fallbackFont);
    const int W = rect.Width(), H = rect.Height();
    const bool right = m_lStyle == QXCHECK_RIGHT;
    int side = image ? image->GetWidth() : 0;
    if (m_lType == QXCHECK_SQUARE) {
        // Text height limited by the control's width, but not less than the image's width: text 16
        // with an image 12 wide gives 16.
        side = std::max(std::min<int>(dc->GetTextExtent("Test").cy, W), side);
        const int iw = image ? image->GetWidth() : side, ih = image ? image->GetHeight() : side;
        CRect box(rect.left, rect.top, rect.left + side, rect.top + side);
        if (right) box.OffsetRect(W - iw, (H - ih) / 2);
        // The system check box: a sunken white square with a tick when checked.
        CRect r = box;
        // BF_ADJUST shrinks `r` to the inside of the edge, so the fill and the tick do not paint
        // over it.
        dc->DrawEdge(&r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
        dc->FillSolidRect(&r, enabled ? GetSysColor(COLOR_WINDOW) : GetSysColor(COLOR_BTNFACE));
        if (m_bCheck) {
            CPen pen(PS_SOLID, 1, enabled ? GetSysColor(COLOR_WINDOWTEXT) : GetSysColor(COLOR_GRAYTEXT));
            CPen* oldPen = dc->SelectObject(&pen);
            // Two strokes one pixel apart make the tick two pixels thick.
            for (int d = 0; d < 2; ++d) {
                dc->MoveTo(r.left + 1, r.top + r.Height() / 2 + d - 1);
                dc->LineTo(r.left + r.Width() / 3 + 1, r.bottom - 2 + d - 1);
                dc->LineTo(r.right - 1, r.top + 1 + d - 1);
            }
            dc->SelectObject(oldPen);
        }
    } else if (image) {
        const int x = right ? rect.left + W - side : rect.left;
        // For a control 18 high and an image 12 high, H is 17 and y is 1 + 5 / 2 = 3 in whole
        // numbers.
        const int y = rect.top + (H - image->GetHeight()) / 2;
        image->DrawTransparentBlt(dc, x, y, CLR_INVALID);
    }
    CRect textRect = CaptionBesideIndicator(rect, right, side, format);
    if (m_bAutoScale) textRect.OffsetRect(0, 2);

    if (m_hWnd && AmbientUserMode() && ::GetFocus() == m_hWnd) {
        // The frame takes the off colour only when the box is unchecked and the two colours are
        // not kept in step.
        const COLORREF frame = (m_bCheck || m_bKeepColorsInSync) ? TranslateColor(m_clrCheckFace)
                                                                 : TranslateColor(m_clrCheckOffFace);
        CPen pen(PS_DOT, 1, frame);
        CPen* oldPen = dc->SelectObject(&pen);
        // Rectangle also fills its inside with the current brush; the null brush leaves only the
        // dotted outline.
        CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);
        dc->Rectangle(textRect.left - 2, textRect.top - 1, textRect.right - 3, textRect.bottom - 3);
        dc->SelectObject(oldBrush);
        dc->SelectObject(oldPen);
    }
    // An enabled caption gets its shadow only if the shadow differs from the text colour. A
    // disabled one gets a white shadow whatever the setting, which makes grey text look engraved.
    const bool shadow = (m_bShowTextShadow == 1 && color != TranslateColor(m_clrTextShadow)) || !enabled;
    DrawShadowedText(dc, text, textRect, format, color, shadow,
                     enabled ? TranslateColor(m_clrTextShadow) : kWhite);
    dc->RestoreDC(saved);
}

INT_PTR CQXCheckCtrl::ShowPropertyPages(HWND owner)
{
    // The page of the module's dialog 100, its caption the string 100.
    const QXOwnPage page{AfxGetResourceHandle(),
                         100,
                         100,
                         {{201, "Caption", QXPageFieldKind::Text},
                          {202, "Value", QXPageFieldKind::Check},
                          {203, "Enabled", QXPageFieldKind::Check}}};
    // The control's own page comes first, followed by the stock colour and font pages.
    static constexpr CLSID kPages[] = {CLSID_QXCheckPropPage, CLSID_StockColorPage, CLSID_StockFontPage};
    return ShowProperties(owner, kPages, page);
}

} // namespace qxctl
