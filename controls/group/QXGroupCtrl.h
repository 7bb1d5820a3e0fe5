// The group box: a frame round a group of dialog controls in one of three looks (the classic
// etched frame, the clean rounded frame with a gradient interior and a caption header, or the
// fancy frame of tinted tube pieces), with tooltips and a web link over its header.
#pragma once

#include <array>
#include <memory>

#include "controls/common/ControlFrame.h"
#include "controls/common/DropShadow.h"
#include "controls/common/WebLink.h"
#include "interfaces/_DQXGroup.h"
#include "uilib/Dib.h"

namespace qxctl {

extern const QXControlModuleInfo kQXGroupInfo;

QXOwnPage GroupOwnPage();

// State falls into three kinds: the properties, the four colour sets, and what drawing or the
// mouse leaves behind (header region, interior rectangle, in-header flag, draw count). Inline
// property setters end in SetChanged, either through Plain or with the result that a CColorInfo
// setter returns, so a new property should take one of these two routes. The setters that are only
// declared here do more than store a value, such as limiting its range or moving a second
// property.
class CQXGroupCtrl : public CQXControlFrame {
public:
    CQXGroupCtrl();
    ~CQXGroupCtrl() override;

    void DoPropExchange(CPropExchange* pPX) override;
    void OnDraw(CDC* pdc, const CRect& rcBounds, const CRect& rcInvalid) override;
    // Returns 1 over the header and -1 elsewhere or while tooltips are off. The text put in pTI is
    // heap memory that the receiver releases with free. Being const, the method cannot bring
    // m_bInHeader up to date itself, so the answer follows an earlier mouse move.
    INT_PTR OnToolHitTest(CPoint point, TOOLINFO* pTI) const override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnFontChanged() override;
    // The Properties verb: the group box's own page.
    INT_PTR ShowPropertyPages(HWND owner);

    // ---- methods
    // Draws the group into the caller's device context within its rectangle, as a paint does.
    void DrawGroup(CDC* dc, RECT* rect);
    // The one count serves both arrays, as no other length is passed, so colors and positions must
    // each hold at least that many entries. The same holds for the three methods below.
    void SetColorInfoBorder(BOOL show, OLE_COLOR* colors, double* positions, SHORT count);
    void SetColorInfoHeader(BOOL show, OLE_COLOR* colors, double* positions, SHORT count);
    void SetColorInfoHeaderSeparator(BOOL show, OLE_COLOR* colors, double* positions, SHORT count);
    void SetColorInfoInterior(BOOL show, OLE_COLOR* colors, double* positions, SHORT count);

    // ---- properties
    LONG GetBorderLineStyle() { return m_lBorderLineStyle; }
    // A value outside the known styles is not taken over: after 10, a fresh group still reads
    // QXBORDER_SOLID.
    void SetBorderLineStyle(LONG v);
    SHORT GetBorderRadiusLower() { return m_sRadiusLower; }
    // Changes the lower radius alone, while the upper setter may move both. To reach two given
    // radii from any state, set the upper one first and this one second.
    void SetBorderRadiusLower(SHORT v) { Plain(m_sRadiusLower, v); }
    SHORT GetBorderRadiusUpper() { return m_sRadiusUpper; }
    // While both radii are equal, the lower one moves along: 25/25 set to 10 becomes 10/10. Once
    // they differ it stays put: 25/12 set to 10 becomes 10/12.
    void SetBorderRadiusUpper(SHORT v);
    SHORT GetBorderWidth() { return m_sBorderWidth; }
    void SetBorderWidth(SHORT v) { Plain(m_sBorderWidth, v); }
    OLE_COLOR GetColorBorder() { return m_ciBorder.m_crColor; }
    // The fancy look tints its tube pieces with this colour as well, so a change here affects more
    // than the frame line of the clean look.
    void SetColorBorder(OLE_COLOR v);
    LONG GetColorDirBorder() { return m_ciBorder.m_eDirection; }
    void SetColorDirBorder(LONG v) { SetChanged(m_ciBorder.SetDirection(v)); }
    LONG GetColorDirHeader() { return m_ciHeader.m_eDirection; }
    void SetColorDirHeader(LONG v) { SetChanged(m_ciHeader.SetDirection(v)); }
    LONG GetColorDirHeaderSeparator() { return m_ciSeparator.m_eDirection; }
    void SetColorDirHeaderSeparator(LONG v) { SetChanged(m_ciSeparator.SetDirection(v)); }
    LONG GetColorDirInterior() { return m_ciInterior.m_eDirection; }
    void SetColorDirInterior(LONG v) { SetChanged(m_ciInterior.SetDirection(v)); }
    OLE_COLOR GetColorDoubleBorderInner() { return m_clrDoubleInner; }
    void SetColorDoubleBorderInner(OLE_COLOR v) { Plain(m_clrDoubleInner, v); }
    OLE_COLOR GetColorHeader() { return m_ciHeader.m_crColor; }
    void SetColorHeader(OLE_COLOR v) { SetChanged(m_ciHeader.SetColor(v)); }
    OLE_COLOR GetColorHeaderSeparator() { return m_ciSeparator.m_crColor; }
    void SetColorHeaderSeparator(OLE_COLOR v) { SetChanged(m_ciSeparator.SetColor(v)); }
    OLE_COLOR GetColorInterior() { return m_ciInterior.m_crColor; }
    void SetColorInterior(OLE_COLOR v) { SetChanged(m_ciInterior.SetColor(v)); }
    OLE_COLOR GetColorTextShadow() { return m_clrTextShadow; }
    void SetColorTextShadow(OLE_COLOR v) { Plain(m_clrTextShadow, v); }
    // SysAllocString makes a new string on every call, and the caller owns it and frees it with
    // SysFreeString. The other BSTR getters work the same way.
    BSTR GetColorsBorder() { return SysAllocString(m_ciBorder.GetColorsText().GetString()); }
    void SetColorsBorder(LPCSTR v) { SetColorsText(m_ciBorder, v); }
    BSTR GetColorsHeader() { return SysAllocString(m_ciHeader.GetColorsText().GetString()); }
    void SetColorsHeader(LPCSTR v) { SetColorsText(m_ciHeader, v); }
    BSTR GetColorsHeaderSeparator() { return SysAllocString(m_ciSeparator.GetColorsText().GetString()); }
    void SetColorsHeaderSeparator(LPCSTR v) { SetColorsText(m_ciSeparator, v); }
    BSTR GetColorsInterior() { return SysAllocString(m_ciInterior.GetColorsText().GetString()); }
    void SetColorsInterior(LPCSTR v) { SetColorsText(m_ciInterior, v); }
    BSTR GetColorsPosBorder() { return SysAllocString(m_ciBorder.GetPositionsText().GetString()); }
    void SetColorsPosBorder(LPCSTR v) { SetPositionsText(m_ciBorder, v); }
    BSTR GetColorsPosHeader() { return SysAllocString(m_ciHeader.GetPositionsText().GetString()); }
    void SetColorsPosHeader(LPCSTR v) { SetPositionsText(m_ciHeader, v); }
    BSTR GetColorsPosHeaderSeparator()
    {
        return SysAllocString(m_ciSeparator.GetPositionsText().GetString());
    }
    void SetColorsPosHeaderSeparator(LPCSTR v) { SetPositionsText(m_ciSeparator, v); }
    BSTR GetColorsPosInterior() { return SysAllocString(m_ciInterior.GetPositionsText().GetString()); }
    void SetColorsPosInterior(LPCSTR v) { SetPositionsText(m_ciInterior, v); }
    SHORT GetDoubleBorderGapWidth() { return m_sGap; }
    void SetDoubleBorderGapWidth(SHORT v) { Plain(m_sGap, v); }
    LONG GetGroupStyle() { return m_lGroupStyle; }
    // Accepts the three looks only; 3 leaves a clean group clean.
    void SetGroupStyle(LONG v);
    SHORT GetHeaderHeight() { return m_sHeaderHeight; }
    // Here -1 asks for the automatic height, and anything lower ends up as -1 too: -2 reads back
    // as -1. Code that needs real pixels takes GetHeaderHeightInUse instead.
    void SetHeaderHeight(SHORT v);
    SHORT GetHeaderSeparatorHeight() { return m_sSeparatorHeight; }
    void SetHeaderSeparatorHeight(SHORT v) { Plain(m_sSeparatorHeight, v); }
    BOOL GetShowColorsBorder() { return m_ciBorder.m_bShowColors; }
    void SetShowColorsBorder(BOOL v) { SetChanged(m_ciBorder.SetShowColors(v)); }
    BOOL GetShowColorsHeaderSeparator() { return m_ciSeparator.m_bShowColors; }
    void SetShowColorsHeaderSeparator(BOOL v) { SetChanged(m_ciSeparator.SetShowColors(v)); }
    BOOL GetShowColorsHeader() { return m_ciHeader.m_bShowColors; }
    void SetShowColorsHeader(BOOL v) { SetChanged(m_ciHeader.SetShowColors(v)); }
    BOOL GetShowColorsInterior() { return m_ciInterior.m_bShowColors; }
    void SetShowColorsInterior(BOOL v) { SetChanged(m_ciInterior.SetShowColors(v)); }
    LONG GetShowTextShadow() { return m_lShowTextShadow; }
    void SetShowTextShadow(LONG v) { Plain(m_lShowTextShadow, v); }
    BOOL GetShowToolTips() { return m_bShowToolTips; }
    void SetShowToolTips(BOOL v) { Plain(m_bShowToolTips, v); }
    BSTR GetToolTipText() { return SysAllocString(m_strToolTip.GetString()); }
    void SetToolTipText(LPCSTR v);
    BOOL GetTransparent() { return m_bTransparent; }
    void SetTransparent(BOOL v) { Plain(m_bTransparent, v); }
    BOOL GetTransparentCenter() { return m_bTransparentCenter; }
    void SetTransparentCenter(BOOL v) { Plain(m_bTransparentCenter, v); }
    BSTR GetWebAddress() { return SysAllocString(m_link.m_strWebAddress.GetString()); }
    void SetWebAddress(LPCSTR v);
    OLE_COLOR GetColorDropShadow() { return m_shadow.m_crColor; }
    void SetColorDropShadow(OLE_COLOR v) { Plain(m_shadow.m_crColor, v); }
    LONG GetDropShadowDirection() { return m_shadow.m_nDirection; }
    // An unknown direction is not stored: 7 on a reset group still reads QXDROPSHADOW_LOWER_RIGHT.
    void SetDropShadowDirection(LONG v);
    SHORT GetShadowBlurDistance() { return m_shadow.m_nBlurDistance; }
    void SetShadowBlurDistance(SHORT v) { Plain(m_shadow.m_nBlurDistance, v); }
    BOOL GetShadowInset() { return m_shadow.m_bInset; }
    void SetShadowInset(BOOL v) { Plain(m_shadow.m_bInset, v); }
    BYTE GetShadowOpacity() { return m_shadow.m_nOpacity; }
    void SetShadowOpacity(BYTE v) { Plain(m_shadow.m_nOpacity, v); }
    SHORT GetShadowSpreadDistance() { return m_shadow.m_nSpreadDistance; }
    void SetShadowSpreadDistance(SHORT v);
    BOOL GetShowDropShadow() { return m_shadow.m_bShown; }
    void SetShowDropShadow(BOOL v) { Plain(m_shadow.m_bShown, v); }
    BOOL GetWebLink() { return m_link.m_bWebLink; }
    void SetWebLink(BOOL v) { Plain(m_link.m_bWebLink, v); }

    // ---- what the last drawing left, for the hosts' tests and the showcase
    int GetHeaderHeightInUse();
    // Follows the last mouse move the window received, not the pointer's present place, so a click
    // or tooltip query without a move before it sees the older answer.
    BOOL IsInHeader() const { return m_bInHeader; }
    const CRect& LastInteriorRect() const { return m_rcInterior; }
    // How often the group drew itself (for itself or behind a neighbour).
    int DrawCount() const { return m_nDrawCount; }
    // The group keeps ownership, so the pointer is good only until that slot is reset. It is null
    // while the slot is empty. The index must lie in 0 to 9, since the array access does not check
    // it.
    CQXBitmap* FancyPiece(int index, bool enabled) const { return m_fancy[enabled ? 0 : 1][index].get(); }

    // The colour sets, in drawing order.
    CColorInfo m_ciBorder{RGB(40, 17, 12)};
    CColorInfo m_ciHeader{RGB(146, 59, 25)};
    CColorInfo m_ciSeparator{RGB(223, 154, 51)};
    CColorInfo m_ciInterior{RGB(223, 154, 51)};

protected:
    // A release over the header of a group with a web link sends UM_WEBLINKCLICKED to the parent.
    // A release elsewhere is handed to the parent as WM_LBUTTONUP, with the point converted to the
    // parent's coordinates.
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    DECLARE_MESSAGE_MAP()
    DECLARE_DISPATCH_MAP()

private:
    // Stores a value and reports the change, but does nothing when the value is already there. The
    // comparison is numeric, also for BOOL: a member holding 1 that is given -1 counts as changed,
    // although both mean true.
    template <class T, class U> void Plain(T& member, const U& value)
    {
        if (member == static_cast<T>(value)) return;
        member = static_cast<T>(value);
        SetChanged(true);
    }
    void SetChanged(bool changed);
    // The text lists the colours separated by semicolons, as in 0x0000FF;0x00FF00;0xFF0000 for
    // three of them.
    void SetColorsText(CColorInfo& info, LPCSTR text);
    void SetPositionsText(CColorInfo& info, LPCSTR text);
    void SetAllColors(CColorInfo& info, BOOL show, OLE_COLOR* colors, double* positions, SHORT count);

    void SetCustomDefaults();
    void SetNewControlLook();
    BOOL ExchangeCurrent(CPropExchange* pPX);
    // Turns properties stored under the older names into the present ones. The stored back colour
    // becomes the first interior colour, the border comes out one pixel wider than stored, and a
    // single stored corner radius serves both the upper and the lower corners.
    void ReadLegacyProperties(CPropExchange* pPX);
    void ApplyFontOnLoad();
    BOOL ExchangeShadow(CPropExchange* pPX) { return m_shadow.Exchange(pPX); }
    void SetLegacyShadow(bool inset, bool shown, BYTE opacity, COLORREF color, LONG direction, SHORT blur,
                         SHORT spread);
    bool ShadowShown() const { return m_shadow.m_bShown != FALSE; }
    CRect ShadowShape(const CRect& bounds) const { return m_shadow.ShapeRect(bounds); }
    // The shadow of the rounded shape within bounds, the inner area kept free with a transparent
    // centre.
    void DrawShadow(CDC* dc, const CRect& bounds, const CRect& shape, int upper, int lower,
                    const CRect& inner, int innerUpper, int innerLower);

    // Drawing.
    void PaintGroup(CDC* dc, const CRect& bounds);
    // Two boxes in one dialog group are each other's next group item. When both are transparent,
    // each would ask the other for its background without end, so a box drawn on behalf of a
    // neighbour must not ask in turn.
    void PaintNeighbourBehind(CDC* dc);
    void DrawGroupClassic(CDC* dc, const CRect& bounds);
    void DrawGroupClean(CDC* dc, const CRect& bounds);
    void DrawGroupFancy(CDC* dc, const CRect& bounds);
    void DrawFancyHeaderBar(CDC* dc, const CRect& bounds);
    void DrawGroupCaption(CDC* dc, const CRect& rect);
    // Frames outer with the border set (or colour) and leaves the frame's inner region in clip.
    void FrameGroupBorder(CDC* dc, const CRect& outer, int upper, int lower, COLORREF color, bool useSet,
                          CRgn* clip);
    void FillGroupInterior(CDC* dc, const CRect& rect, int upper, int lower);
    bool SeparatorVisible() const;
    void LoadFancyImages();
    void DropFancyImages();
    BOOL MakeRoundedRegion(CDC* dc, CRgn* rgn, const CRect& rect, int upper, int lower);

    LONG m_lBorderLineStyle = QXBORDER_SOLID;
    SHORT m_sRadiusLower = 25;
    SHORT m_sRadiusUpper = 25;
    SHORT m_sBorderWidth = 3;
    OLE_COLOR m_clrDoubleInner = RGB(40, 17, 12);
    OLE_COLOR m_clrTextShadow = 0;
    SHORT m_sGap = 2;
    LONG m_lGroupStyle = QXGROUP_CLEAN;
    SHORT m_sHeaderHeight = -1;
    SHORT m_sSeparatorHeight = 5;
    LONG m_lShowTextShadow = QXSHADOW_AUTO;
    BOOL m_bShowToolTips = FALSE;
    CString m_strToolTip;
    BOOL m_bTransparentCenter = FALSE;
    CQXWebLink m_link;
    CQXDropShadow m_shadow{TRUE};

    // The automatic header height and the font it was measured with.
    double m_dHeaderFactor = 1.85;
    // Here -1 means that nothing has been measured yet. The four fields below hold the font behind
    // the number, because another weight, size or face can change the height of the caption's
    // text.
    int m_nAutoHeaderHeight = -1;
    BOOL m_bMeasuredBold = FALSE;
    // CY counts ten-thousandths, so a nine-point font is held as int64 90000.
    CY m_cyMeasuredSize{};
    SHORT m_sMeasuredWeight = 0;
    CString m_strMeasuredFace;

    // A CRgn owns its GDI handle, so an earlier region has to be deleted before a new one is
    // created in the same object.
    CRgn m_rgnHeader;
    BOOL m_bInHeader = FALSE;
    CRect m_rcInterior;
    // The first index is 0 for the enabled pieces and 1 for the disabled ones. The second picks
    // one of the ten pieces, as many as there are piece bitmaps in the module's resources.
    std::array<std::array<std::unique_ptr<CQXBitmap>, 10>, 2> m_fancy;
    // A cursor from LoadCursor is shared, so the group does not own this handle and has nothing to
    // destroy.
    HCURSOR m_hHand = nullptr;
    BOOL m_bToolTipsEnabled = FALSE;
    bool m_bPaintingForNeighbour = false;
    int m_nDrawCount = 0;
};

} // namespace qxctl
