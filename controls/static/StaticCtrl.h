// The static-text control: its caption (multi-line, with escapes, aligned, offset, outlined and
// shadowed) inside an optional frame over an optional gradient interior, with a soft drop shadow
// under the whole shape; in line mode a single line instead of text. It draws with a GDI font of
// its own, edited through the font properties, and can act as a web link.
#pragma once

#include <mutex>

#include "controls/common/ControlFrame.h"
#include "controls/common/DropShadow.h"
#include "controls/common/WebLink.h"
#include "interfaces/_DQXStatic.h"
#include "platform/gui/SystemMetrics.h"

namespace qxctl {

// Passed to CQXControlFrame by the constructor.
extern const QXControlModuleInfo kQXStaticInfo;

// The font the control starts with and falls back to: bold 15-pixel "Microsoft Sans Serif".
LOGFONT DefaultStaticFont(BYTE charSet);
// The height of the control's own font for a stock font of the given size (ten-thousandths of a
// point), as data of versions before 4.5 convert it.
LONG LegacyFontHeight(LONGLONG sizeTenThousandths);

// Plain properties live in members, whereas the font properties have none and are read from and
// written to m_ownFont. The default of a persisted member appears in its initialiser here, in
// ExchangeCurrent and in ResetAfterFailedLoad, and the three must agree. A property visible to
// automation also needs an entry in the dispatch map.
class CQXStaticCtrl : public CQXControlFrame {
public:
    CQXStaticCtrl();

    // Serves loading, saving and resetting alike; the type and state of pPX decide which one takes
    // place.
    void DoPropExchange(CPropExchange* pPX) override;
    // A load that converted an old form leaves the control modified, so that it is saved anew.
    STDMETHODIMP CtlLoad(const BYTE* data, ULONG size) override;
    STDMETHODIMP CtlLoadKeyed(IPropertyBag* bag) override;
    // Clears the multi-line flag and the alignment after the base class has done its own reset.
    void OnResetState() override;
    void OnDraw(CDC* pdc, const CRect& rcBounds, const CRect& rcInvalid) override;
    // For a transparent control this also makes the parent repaint the area behind it.
    void OnTextChanged() override;
    INT_PTR OnToolHitTest(CPoint point, TOOLINFO* pTI) const override;
    // Feeds messages to the tool tip code while tips are switched on, then passes them to the base
    // unchanged.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    void DrawControl(CDC* dc, const CRect& bounds);
    // The Properties verb: the control's page (dialog 401, its caption in field 1000) over owner.
    INT_PTR ShowPropertyPages(HWND owner);
    // Static, since the description of the page doesn't depend on any one control.
    static QXOwnPage OwnPage();
    // The LOGFONT of the control's own font (read back from the GDI font).
    LOGFONT CurrentLogFont() const;
    // Code that uses the font's handle must hold this lock, because RebuildFont deletes the GDI
    // object when a font property changes.
    std::recursive_mutex& FontLock() const { return m_fontLock; }

    // ---- properties
    LONG GetBorderLineStyle() { return m_nBorderLineStyle; }
    void SetBorderLineStyle(LONG v)
    {
        // A value outside the range from 0 to QXBORDER_SOLID is ignored without an error, so
        // assigning -1 leaves the style as it was.
        if (v >= 0 && v <= QXBORDER_SOLID) ChangeProperty(m_nBorderLineStyle, v);
    }
    SHORT GetBorderRadiusLower() { return m_nRadiusLower; }
    void SetBorderRadiusLower(SHORT v) { ChangeProperty(m_nRadiusLower, v); }
    SHORT GetBorderRadiusUpper() { return m_nRadiusUpper; }
    void SetBorderRadiusUpper(SHORT v) { ChangeProperty(m_nRadiusUpper, v); }
    LONG GetBorderStyle() { return m_nBorderStyle; }
    void SetBorderStyle(LONG v) { ChangeProperty(m_nBorderStyle, v); }
    SHORT GetBorderWidth() { return m_nBorderWidth; }
    void SetBorderWidth(SHORT v) { ChangeProperty(m_nBorderWidth, v); }
    OLE_COLOR GetColorBorder() { return m_border.m_crColor; }
    // CColorInfo makes the comparison itself and returns whether something changed; UpdateIf turns
    // that answer into a notification.
    void SetColorBorder(OLE_COLOR v) { UpdateIf(m_border.SetColor(v)); }
    OLE_COLOR GetColorInterior() { return m_interior.m_crColor; }
    void SetColorInterior(OLE_COLOR v) { UpdateIf(m_interior.SetColor(v)); }
    OLE_COLOR GetColorDoubleBorderInner() { return m_crDoubleBorderInner; }
    void SetColorDoubleBorderInner(OLE_COLOR v) { ChangeProperty(m_crDoubleBorderInner, v); }
    OLE_COLOR GetColorDropShadow() { return m_shadow.m_crColor; }
    void SetColorDropShadow(OLE_COLOR v) { ChangeProperty(m_shadow.m_crColor, v); }
    OLE_COLOR GetColorTextOutline() { return m_crTextOutline; }
    void SetColorTextOutline(OLE_COLOR v) { ChangeProperty(m_crTextOutline, v); }
    OLE_COLOR GetColorTextShadow() { return m_crTextShadow; }
    void SetColorTextShadow(OLE_COLOR v) { ChangeProperty(m_crTextShadow, v); }
    LONG GetColorDirBorder() { return m_border.m_eDirection; }
    void SetColorDirBorder(LONG v) { UpdateIf(m_border.SetDirection(v)); }
    LONG GetColorDirInterior() { return m_interior.m_eDirection; }
    void SetColorDirInterior(LONG v) { UpdateIf(m_interior.SetDirection(v)); }
    CString GetColorsBorder() { return m_border.GetColorsText(); }
    // Null is taken as an empty list.
    void SetColorsBorder(LPCSTR v);
    CString GetColorsInterior() { return m_interior.GetColorsText(); }
    void SetColorsInterior(LPCSTR v);
    CString GetColorsPosBorder() { return m_border.GetPositionsText(); }
    void SetColorsPosBorder(LPCSTR v);
    CString GetColorsPosInterior() { return m_interior.GetPositionsText(); }
    void SetColorsPosInterior(LPCSTR v);
    BOOL GetCurvedBorder() { return m_bCurvedBorder; }
    void SetCurvedBorder(BOOL v) { ChangeProperty(m_bCurvedBorder, v); }
    SHORT GetDoubleBorderGapWidth() { return m_nDoubleBorderGap; }
    void SetDoubleBorderGapWidth(SHORT v) { ChangeProperty(m_nDoubleBorderGap, v); }
    SHORT GetDropShadowBlurDistance() { return m_shadow.m_nBlurDistance; }
    void SetDropShadowBlurDistance(SHORT v) { ChangeProperty(m_shadow.m_nBlurDistance, v); }
    LONG GetDropShadowDirection() { return m_shadow.m_nDirection; }
    void SetDropShadowDirection(LONG v)
    {
        // An unknown direction is dropped silently and the former one stays.
        if (CQXDropShadow::IsValidDirection(v)) ChangeProperty(m_shadow.m_nDirection, v);
    }
    BOOL GetDropShadowInset() { return m_shadow.m_bInset; }
    void SetDropShadowInset(BOOL v) { ChangeProperty(m_shadow.m_bInset, v); }
    BYTE GetDropShadowOpacity() { return m_shadow.m_nOpacity; }
    void SetDropShadowOpacity(BYTE v) { ChangeProperty(m_shadow.m_nOpacity, v); }
    SHORT GetDropShadowSpreadDistance() { return m_shadow.m_nSpreadDistance; }
    void SetDropShadowSpreadDistance(SHORT v) { ChangeProperty(m_shadow.m_nSpreadDistance, v); }

    LONG GetFontClipPrecision()
    {
        // Font getters ask the GDI font each time, so they show what was actually built; after a
        // failed rebuild they still return the old value.
        return FontField([](const LOGFONT& f) { return LONG(f.lfClipPrecision); });
    }
    void SetFontClipPrecision(LONG v)
    {
        // The value is narrowed to a byte before it is compared, so 257 counts as 1 and changes
        // nothing if the field already holds 1. The setters for precision and quality work the
        // same way.
        ChangeFont([&](LOGFONT& f) { return Assign(f.lfClipPrecision, BYTE(v)); });
    }
    LONG GetFontEscapement()
    {
        return FontField([](const LOGFONT& f) { return LONG(f.lfEscapement); });
    }
    // GDI measures this angle in tenths of a degree, counterclockwise, so 900 makes the text run
    // upwards.
    void SetFontEscapement(LONG v)
    {
        ChangeFont([&](LOGFONT& f) { return Assign(f.lfEscapement, v); });
    }
    LONG GetFontHeight()
    {
        return FontField([](const LOGFONT& f) { return LONG(f.lfHeight); });
    }
    // The sign matters to GDI: a positive height is that of the character cell, a negative one
    // that of the characters alone, and 0 selects a default height.
    void SetFontHeight(LONG v)
    {
        ChangeFont([&](LOGFONT& f) { return Assign(f.lfHeight, v); });
    }
    BOOL GetFontItalic()
    {
        return FontField([](const LOGFONT& f) { return BOOL(f.lfItalic != 0); });
    }
    void SetFontItalic(BOOL v)
    {
        // Every nonzero value is stored as 1, so TRUE and -1 compare equal and don't cause a
        // needless rebuild.
        ChangeFont([&](LOGFONT& f) { return Assign(f.lfItalic, BYTE(v ? 1 : 0)); });
    }
    CString GetFontName();
    void SetFontName(LPCSTR v);
    LONG GetFontOrientation()
    {
        return FontField([](const LOGFONT& f) { return LONG(f.lfOrientation); });
    }
    void SetFontOrientation(LONG v)
    {
        ChangeFont([&](LOGFONT& f) { return Assign(f.lfOrientation, v); });
    }
    BYTE GetFontPitch()
    {
        // FontField returns LONG for every field, hence the cast back; no value is lost, because
        // the field is a byte.
        return static_cast<BYTE>(FontField([](const LOGFONT& f) { return BYTE(f.lfPitchAndFamily); }));
    }
    void SetFontPitch(BYTE v)
    {
        ChangeFont([&](LOGFONT& f) { return Assign(f.lfPitchAndFamily, v); });
    }
    LONG GetFontPrecision()
    {
        return FontField([](const LOGFONT& f) { return LONG(f.lfOutPrecision); });
    }
    void SetFontPrecision(LONG v)
    {
        ChangeFont([&](LOGFONT& f) { return Assign(f.lfOutPrecision, BYTE(v)); });
    }
    LONG GetFontQuality()
    {
        return FontField([](const LOGFONT& f) { return LONG(f.lfQuality); });
    }
    void SetFontQuality(LONG v)
    {
        ChangeFont([&](LOGFONT& f) { return Assign(f.lfQuality, BYTE(v)); });
    }
    BOOL GetFontStrikeOut()
    {
        return FontField([](const LOGFONT& f) { return BOOL(f.lfStrikeOut != 0); });
    }
    void SetFontStrikeOut(BOOL v)
    {
        ChangeFont([&](LOGFONT& f) { return Assign(f.lfStrikeOut, BYTE(v ? 1 : 0)); });
    }
    BOOL GetFontUnderline()
    {
        return FontField([](const LOGFONT& f) { return BOOL(f.lfUnderline != 0); });
    }
    void SetFontUnderline(BOOL v)
    {
        ChangeFont([&](LOGFONT& f) { return Assign(f.lfUnderline, BYTE(v ? 1 : 0)); });
    }
    LONG GetFontWeight()
    {
        return FontField([](const LOGFONT& f) { return LONG(f.lfWeight); });
    }
    // GDI uses a scale from 0 to 1000, with 400 for normal and 700 for bold; the value is passed
    // on without a range check.
    void SetFontWeight(LONG v)
    {
        ChangeFont([&](LOGFONT& f) { return Assign(f.lfWeight, v); });
    }
    LONG GetFontWidth()
    {
        return FontField([](const LOGFONT& f) { return LONG(f.lfWidth); });
    }
    // A width of 0 lets GDI choose one that matches the height.
    void SetFontWidth(LONG v)
    {
        ChangeFont([&](LOGFONT& f) { return Assign(f.lfWidth, v); });
    }

    BOOL GetLine() { return m_bLine; }
    void SetLine(BOOL v) { ChangeProperty(m_bLine, v); }
    LONG GetLineDirection() { return m_nLineDirection; }
    void SetLineDirection(LONG v) { ChangeProperty(m_nLineDirection, v); }
    SHORT GetLineWidth() { return m_nLineWidth; }
    void SetLineWidth(SHORT v) { ChangeProperty(m_nLineWidth, v); }
    BOOL GetMultiline() { return m_bMultiline; }
    // Doesn't use ChangeProperty, because it also adjusts the style of the live window and
    // requests no redraw.
    void SetMultiline(BOOL v);
    BOOL GetOverrideWebLinkTextColor() { return m_bOverrideWebLinkColor; }
    void SetOverrideWebLinkTextColor(BOOL v) { ChangeProperty(m_bOverrideWebLinkColor, v); }
    BOOL GetShowColorsBorder() { return m_border.m_bShowColors; }
    void SetShowColorsBorder(BOOL v) { UpdateIf(m_border.SetShowColors(v)); }
    BOOL GetShowColorsInterior() { return m_interior.m_bShowColors; }
    void SetShowColorsInterior(BOOL v) { UpdateIf(m_interior.SetShowColors(v)); }
    BOOL GetShowDropShadow() { return m_shadow.m_bShown; }
    void SetShowDropShadow(BOOL v) { ChangeProperty(m_shadow.m_bShown, v); }
    BOOL GetShowTextOutline() { return m_bShowTextOutline; }
    void SetShowTextOutline(BOOL v) { ChangeProperty(m_bShowTextOutline, v); }
    LONG GetShowTextShadow() { return m_nShowTextShadow; }
    void SetShowTextShadow(LONG v) { ChangeProperty(m_nShowTextShadow, v); }
    BOOL GetShowToolTips() { return m_bShowToolTips; }
    void SetShowToolTips(BOOL v) { ChangeProperty(m_bShowToolTips, v); }
    LONG GetTextAlignment() { return m_nTextAlignment; }
    // In run mode it also copies the low two bits of the value to the extended window style.
    void SetTextAlignment(LONG v);
    LONG GetTextOffsetLeft() { return m_nOffsetLeft; }
    void SetTextOffsetLeft(LONG v) { ChangeProperty(m_nOffsetLeft, v); }
    LONG GetTextOffsetTop() { return m_nOffsetTop; }
    void SetTextOffsetTop(LONG v) { ChangeProperty(m_nOffsetTop, v); }
    LONG GetTextOffsetRight() { return m_nOffsetRight; }
    void SetTextOffsetRight(LONG v) { ChangeProperty(m_nOffsetRight, v); }
    LONG GetTextOffsetBottom() { return m_nOffsetBottom; }
    void SetTextOffsetBottom(LONG v) { ChangeProperty(m_nOffsetBottom, v); }
    LONG GetTextShadowDirection() { return m_nTextShadowDirection; }
    void SetTextShadowDirection(LONG v) { ChangeProperty(m_nTextShadowDirection, v); }
    SHORT GetTextShadowOffset() { return m_nTextShadowOffset; }
    void SetTextShadowOffset(SHORT v) { ChangeProperty(m_nTextShadowOffset, v); }
    SHORT GetTextOutlineWidth() { return m_nTextOutlineWidth; }
    void SetTextOutlineWidth(SHORT v) { ChangeProperty(m_nTextOutlineWidth, v); }
    CString GetToolTipText() { return m_strToolTipText; }
    // ChangeText compares first, so assigning the same text again causes no notification.
    void SetToolTipText(LPCSTR v) { ChangeText(m_strToolTipText, v); }
    BOOL GetTransparent() { return m_bTransparent; }
    void SetTransparent(BOOL v) { ChangeProperty(m_bTransparent, v); }
    BOOL GetTransparentCenter() { return m_bTransparentCenter; }
    void SetTransparentCenter(BOOL v) { ChangeProperty(m_bTransparentCenter, v); }
    CString GetWebAddress() { return m_link.m_strWebAddress; }
    void SetWebAddress(LPCSTR v) { ChangeText(m_link.m_strWebAddress, v); }
    BOOL GetWebLink() { return m_link.m_bWebLink; }
    void SetWebLink(BOOL v) { ChangeProperty(m_link.m_bWebLink, v); }

    // ---- methods
    void DrawText(CDC* dc, RECT* rect);
    // Goes straight to the link, without the IsActive test that OnLButtonUp makes before it opens
    // the address.
    void OpenURL() { m_link.OpenURL(); }
    // Notifies only when the colour set accepts the whole call.
    void SetColorInfoBorder(BOOL show, OLE_COLOR* colors, double* positions, SHORT count);
    void SetColorInfoInterior(BOOL show, OLE_COLOR* colors, double* positions, SHORT count);

    CColorInfo m_border{RGB(0, 0, 0)};
    // GetSysColor yields a fixed RGB value at construction, so a later change of the system
    // colours doesn't alter it.
    CColorInfo m_interior{::GetSysColor(COLOR_BTNFACE)};
    CQXDropShadow m_shadow{FALSE};
    // DrawText hands this factor to DrawForCaller; ExchangeCurrent doesn't save it.
    double m_dScale = 1.0;

protected:
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()
    DECLARE_DISPATCH_MAP()

private:
    // Compares in the field's own type and returns whether it wrote anything, which is the answer
    // ChangeFont expects from its callback.
    template <class T, class U> static bool Assign(T& field, const U& value)
    {
        if (field == static_cast<T>(value)) return false;
        field = static_cast<T>(value);
        return true;
    }
    // Runs read on a temporary LOGFONT, so read must return a value and not a reference or pointer
    // into it.
    template <class F> LONG FontField(F read) const
    {
        std::lock_guard<std::recursive_mutex> lock(m_fontLock);
        return static_cast<LONG>(read(CurrentLogFont()));
    }
    // Reads, edits and replaces the font under one lock, so two threads setting different font
    // properties can't overwrite each other's change. The callback returns false to say that
    // nothing changed, and then neither a rebuild nor a notification follows.
    template <class F> void ChangeFont(F change)
    {
        std::lock_guard<std::recursive_mutex> lock(m_fontLock);
        LOGFONT lf = CurrentLogFont();
        if (!change(lf)) return;
        RebuildFont(lf);
        // Sent while the lock is still held. Code it calls on the same thread can read the font
        // again because the mutex is recursive; other threads wait.
        OnPropertyChanged();
    }
    // Keeps the old font if the new one can't be created.
    void RebuildFont(const LOGFONT& lf);
    void ChangeText(CString& member, LPCSTR value);
    void UpdateIf(bool changed)
    {
        if (changed) OnPropertyChanged();
    }
    // lf carries the current font in; on a load it also carries the loaded font out, and the
    // caller must then pass it to RebuildFont.
    BOOL ExchangeCurrent(CPropExchange* pPX, LOGFONT& lf);
    void ResetAfterFailedLoad();
    // Needs m_dwVersionLoaded and the stock properties to be in place already, and rebuilds the
    // font itself.
    void ReadLegacy(CPropExchange* pPX);

    // The area, both radii and the region are references, so the call can hand changed values back
    // to its caller. DrawCaption takes its area by value and works on a copy.
    void DrawFrameAndInterior(CDC* dc, CRect& area, int& radiusUpper, int& radiusLower, CRgn& frameRegion);
    void DrawLine(CDC* dc, const CRect& area);
    void DrawCaption(CDC* dc, CRect area, CRgn* frameRegion);
    COLORREF TextColor();

    // Mutable so that const readers such as CurrentLogFont can take it, and recursive because they
    // are also called with it already held.
    mutable std::recursive_mutex m_fontLock;
    // The only record of the font settings; no LOGFONT is kept beside it. After construction,
    // RebuildFont is the one place that replaces it.
    CFont m_ownFont;
    BOOL m_bTransparentCenter = TRUE;
    BOOL m_bMultiline = FALSE;
    BOOL m_bShowTextOutline = FALSE;
    LONG m_nOffsetLeft = 0, m_nOffsetTop = 0, m_nOffsetRight = 0, m_nOffsetBottom = 0;
    // Refreshed from the stock text whenever that changes and at the end of each load.
    CString m_strCaptionCopy;
    LONG m_nShowTextShadow = QXSHADOW_AUTO;
    LONG m_nTextShadowDirection = QXSHADOW_LOWER_RIGHT;
    SHORT m_nTextShadowOffset = 1;
    // Data from older versions may hold this value in its second byte; ReadLegacy moves it down.
    LONG m_nTextAlignment = 0;
    OLE_COLOR m_crTextOutline = 0;
    OLE_COLOR m_crTextShadow = 0;
    SHORT m_nTextOutlineWidth = 1;
    BOOL m_bShowToolTips = FALSE;
    CString m_strToolTipText;
    BOOL m_bOverrideWebLinkColor = FALSE;
    // Holds the link flag and the address itself, which this class saves and loads as its own
    // properties.
    CQXWebLink m_link;
    BOOL m_bLine = FALSE;
    LONG m_nLineDirection = QXLNDIR_HORIZ;
    SHORT m_nLineWidth = 1;
    BOOL m_bCurvedBorder = FALSE;
    LONG m_nBorderLineStyle = QXBORDER_SOLID;
    LONG m_nBorderStyle = QXEDGE_NONE;
    // Separate since version 4.5; the single radius of older data fills both.
    SHORT m_nRadiusLower = 7, m_nRadiusUpper = 7;
    SHORT m_nBorderWidth = 1;
    SHORT m_nDoubleBorderGap = 2;
    OLE_COLOR m_crDoubleBorderInner = 0;
    // May be null, in which case OnSetCursor leaves the cursor to the base class.
    HCURSOR m_hHandCursor = nullptr;
    bool m_bFirstDraw = true;
    // Cleared before each load and set by ReadLegacy when it rewrites an old alignment value.
    bool m_bConverted = false;
};

} // namespace qxctl

using qxctl::CQXStaticCtrl;
