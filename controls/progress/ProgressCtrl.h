// The progress-bar control: one or more bars, each the part between a start and a current
// position of its own range, drawn over a framed, optionally rounded and gradient background,
// with tick shapes at the bars' leading edges, tick marks along the sides, a caption, a tooltip
// and a web link. The first bar is reached through plain properties, every bar through the
// indexed methods.
#pragma once

#include <vector>

#include "controls/common/ControlFrame.h"
#include "controls/common/WebLink.h"
#include "interfaces/_DQXProgress.h"

namespace qxctl {

// A const object at namespace scope is private to its source file by default; this extern
// declaration gives the definition external linkage.
extern const QXControlModuleInfo kQXProgressInfo;

// One bar; only the first one is persisted.
struct QXProgressBar {
    // Not one of the exchanged values, so it is never saved; a reset of the bar returns it to 1.0.
    double scale = 1.0;
    // The initialisers of the persisted fields double as their load defaults, because Exchange
    // reads them from a default-built bar. Changing one also changes what settings without that
    // value load as.
    LONG low = 0;
    LONG high = 100;
    LONG start = 0;
    // With the default range 0 to 100 and start 0, the bar covers 66 percent of its range.
    LONG current = 66;
    BOOL drawBar = TRUE;
    // The one field that survives a failed Exchange, since it is put back after the reset.
    LONG direction = QXPROGRESSDIRECTION_LEFTTORIGHT;
    LONG tickType = 0;
    LONG tickTypeCustom = 0;
    SHORT tickWidth = -1;
    SHORT tickHeight = -1;
    SHORT tickOutlineWidth = 1;
    SHORT tickOffset = 0;
    // Holds what the OLE_COLOR setters pass in. The types are both DWORD, so a system colour index
    // may arrive here as well as a plain RGB value.
    COLORREF tickColor = RGB(0, 0, 0);
    COLORREF tickOutlineColor = RGB(65, 65, 65);

    // The 14 persisted values; when one fails the bar returns to its defaults but keeps its
    // direction (and answers FALSE).
    BOOL Exchange(CPropExchange* pPX);
    // Any other value, including one outside the enumeration, counts as horizontal, since
    // direction is a plain LONG.
    bool Vertical() const
    {
        return direction == QXPROGRESSDIRECTION_BOTTOMTOTOP || direction == QXPROGRESSDIRECTION_TOPTOBOTTOM;
    }
};

// Owns its bars, colour sets, link and painter by value. Most getters for bar values are not const
// because they go through FirstBar, which may have to create the array.
class CQXProgressCtrl : public CQXControlFrame {
public:
    CQXProgressCtrl();

    // Answers TRUE even when values failed, as it has already replaced them with defaults itself.
    BOOL ExchangeCustom(CPropExchange* pPX) override;
    void OnDraw(CDC* pdc, const CRect& rcBounds, const CRect& rcInvalid) override;
    // Offers the tooltip for the whole client area when tooltips are on and there is text;
    // otherwise the frame decides.
    INT_PTR OnToolHitTest(CPoint point, TOOLINFO* pTI) const override;
    // Shows each message to the tooltip code while tooltips are on, then passes it to the frame.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Draws the control into dc within bounds at the printing scale.
    void DrawControl(CDC* dc, const CRect& bounds);
    // The Properties verb: the control's page (dialog 200, no fields) over owner.
    INT_PTR ShowPropertyPages(HWND owner);
    // Static, so the page's description can be had without a control object.
    static QXOwnPage OwnPage();
    // The caption's text as drawn (empty for none).
    CString CaptionText();

    // ---- the bars
    // Creates the array on first need (capacity 11, one bar in use) and caps the bars in use.
    QXProgressBar& FirstBar();
    // The n-th bar (1-based, n >= 2), growing the array and the bars in use; null when memory
    // runs out.
    QXProgressBar* BarAt(int n);
    // Zero until FirstBar or BarAt has run, so code that loops over the bars should call FirstBar
    // beforehand.
    int BarsInUse() const { return m_nBarsInUse; }
    // Counts the constructed bars, not the vector's reserved memory: 0 before first use, then 11,
    // and 21 once bar 12 has been asked for.
    int BarCapacity() const { return static_cast<int>(m_bars.size()); }
    // Takes a zero-based index, unlike BarAt: Bar(0) is the bar that BarAt(1) returns. It neither
    // creates nor grows the array, so i must lie between 0 and BarCapacity() - 1.
    const QXProgressBar& Bar(int i) const { return m_bars[size_t(i)]; }

    // ---- properties (the dispatch map's getters and setters)
    BOOL GetTransparent() { return m_bTransparent; }
    // Defined apart from the simple setters because it must also switch the window's extended
    // style.
    void SetTransparent(BOOL v);
    BOOL GetUseStackedProgressBars() { return m_bUseStacked; }
    // The simple setters share ChangeProperty, which applies the no-change rule, so assigning to
    // such a member directly would bypass the notification.
    void SetUseStackedProgressBars(BOOL v) { ChangeProperty(m_bUseStacked, v); }
    SHORT GetProgressBarsBorder() { return m_nBarsBorder; }
    void SetProgressBarsBorder(SHORT v) { ChangeProperty(m_nBarsBorder, v); }
    SHORT GetProgressBarsSpacing() { return m_nBarsSpacing; }
    void SetProgressBarsSpacing(SHORT v) { ChangeProperty(m_nBarsSpacing, v); }
    CString GetCaptionFormat() { return m_strCaptionFormat; }
    // Text goes through ChangeText instead, which accepts null as empty and compares contents
    // before storing.
    void SetCaptionFormat(LPCSTR v) { ChangeText(m_strCaptionFormat, v); }
    LONG GetCaptionType() { return m_nCaptionType; }
    void SetCaptionType(LONG v) { ChangeProperty(m_nCaptionType, v); }
    LONG GetTextAlignment() { return m_nTextAlignment; }
    void SetTextAlignment(LONG v) { ChangeProperty(m_nTextAlignment, v); }
    BOOL GetShowTextOutline() { return m_bShowTextOutline; }
    void SetShowTextOutline(BOOL v) { ChangeProperty(m_bShowTextOutline, v); }
    OLE_COLOR GetColorTextOutline() { return m_crTextOutline; }
    void SetColorTextOutline(OLE_COLOR v) { ChangeProperty(m_crTextOutline, v); }
    SHORT GetTextOutlineWidth() { return m_nTextOutlineWidth; }
    void SetTextOutlineWidth(SHORT v) { ChangeProperty(m_nTextOutlineWidth, v); }
    LONG GetTextShadowDirection() { return m_nTextShadowDirection; }
    void SetTextShadowDirection(LONG v) { ChangeProperty(m_nTextShadowDirection, v); }
    LONG GetShowTextShadow() { return m_nShowTextShadow; }
    void SetShowTextShadow(LONG v) { ChangeProperty(m_nShowTextShadow, v); }
    OLE_COLOR GetColorTextShadow() { return m_crTextShadow; }
    void SetColorTextShadow(OLE_COLOR v) { ChangeProperty(m_crTextShadow, v); }
    SHORT GetTextShadowWidth() { return m_nTextShadowWidth; }
    void SetTextShadowWidth(SHORT v) { ChangeProperty(m_nTextShadowWidth, v); }
    OLE_COLOR GetColorTicks() { return m_crTicks; }
    void SetColorTicks(OLE_COLOR v) { ChangeProperty(m_crTicks, v); }
    SHORT GetTickCount() { return m_nTickCount; }
    void SetTickCount(SHORT v) { ChangeProperty(m_nTickCount, v); }
    LONG GetTickType() { return m_nTickType; }
    void SetTickType(LONG v) { ChangeProperty(m_nTickType, v); }
    SHORT GetTickLength() { return m_nTickLength; }
    void SetTickLength(SHORT v) { ChangeProperty(m_nTickLength, v); }
    SHORT GetTickWidth() { return m_nTickWidth; }
    void SetTickWidth(SHORT v) { ChangeProperty(m_nTickWidth, v); }
    BOOL GetShowToolTips() { return m_bShowToolTips; }
    void SetShowToolTips(BOOL v) { ChangeProperty(m_bShowToolTips, v); }
    CString GetToolTipText() { return m_strToolTipText; }
    void SetToolTipText(LPCSTR v) { ChangeText(m_strToolTipText, v); }
    BOOL GetWebLink() { return m_link.m_bWebLink; }
    // The flag lives in the link object, but it is changed through the control so that the
    // container is notified like for any other property.
    void SetWebLink(BOOL v) { ChangeProperty(m_link.m_bWebLink, v); }
    CString GetWebAddress() { return m_link.m_strWebAddress; }
    // Storing the address opens nothing; that takes a call to OpenURL or the parent's answer to a
    // click.
    void SetWebAddress(LPCSTR v) { ChangeText(m_link.m_strWebAddress, v); }
    BOOL GetCurvedBorder() { return m_bCurvedBorder; }
    void SetCurvedBorder(BOOL v) { ChangeProperty(m_bCurvedBorder, v); }
    LONG GetBorderLineStyle() { return m_nBorderLineStyle; }
    void SetBorderLineStyle(LONG v) { ChangeProperty(m_nBorderLineStyle, v); }
    LONG GetBorderStyle() { return m_nBorderStyle; }
    // Also the target of the border style message, so both ways of changing the style follow the
    // same rule.
    void SetBorderStyle(LONG v) { ChangeProperty(m_nBorderStyle, v); }
    SHORT GetCurvedBorderRadius() { return m_nCurvedBorderRadius; }
    void SetCurvedBorderRadius(SHORT v) { ChangeProperty(m_nCurvedBorderRadius, v); }
    SHORT GetBorderWidth() { return m_nBorderWidth; }
    void SetBorderWidth(SHORT v) { ChangeProperty(m_nBorderWidth, v); }

    // The three colour sets.
    OLE_COLOR GetColorBorder() { return m_border.m_crColor; }
    // SetColor answers whether the colour changed, and UpdateIf reports only then. The other
    // UpdateIf setters work the same way.
    void SetColorBorder(OLE_COLOR v) { UpdateIf(m_border.SetColor(v)); }
    OLE_COLOR GetColorProgress() { return m_progress.m_crColor; }
    void SetColorProgress(OLE_COLOR v) { UpdateIf(m_progress.SetColor(v)); }
    LONG GetColorDirBackGnd() { return m_background.m_eDirection; }
    void SetColorDirBackGnd(LONG v) { UpdateIf(m_background.SetDirection(v)); }
    LONG GetColorDirBorder() { return m_border.m_eDirection; }
    void SetColorDirBorder(LONG v) { UpdateIf(m_border.SetDirection(v)); }
    LONG GetColorDirProgress() { return m_progress.m_eDirection; }
    void SetColorDirProgress(LONG v) { UpdateIf(m_progress.SetDirection(v)); }
    BOOL GetShowColorsBackGnd() { return m_background.m_bShowColors; }
    void SetShowColorsBackGnd(BOOL v) { UpdateIf(m_background.SetShowColors(v)); }
    BOOL GetShowColorsBorder() { return m_border.m_bShowColors; }
    void SetShowColorsBorder(BOOL v) { UpdateIf(m_border.SetShowColors(v)); }
    BOOL GetShowColorsProgress() { return m_progress.m_bShowColors; }
    void SetShowColorsProgress(BOOL v) { UpdateIf(m_progress.SetShowColors(v)); }
    CString GetColorsBackGnd() { return m_background.GetColorsText(); }
    // Replaces the set's colours from text and reports it even if they are the same, unlike the
    // UpdateIf setters around it.
    void SetColorsBackGnd(LPCSTR v) { SetColors(m_background, v); }
    CString GetColorsBorder() { return m_border.GetColorsText(); }
    void SetColorsBorder(LPCSTR v) { SetColors(m_border, v); }
    CString GetColorsProgress() { return m_progress.GetColorsText(); }
    void SetColorsProgress(LPCSTR v) { SetColors(m_progress, v); }
    CString GetColorsPosBackGnd() { return m_background.GetPositionsText(); }
    // Colours and positions arrive in separate calls, so a set can briefly hold a new list of one
    // with the old list of the other. SetColorInfoBackGnd passes both in a single call.
    void SetColorsPosBackGnd(LPCSTR v) { SetPositions(m_background, v); }
    CString GetColorsPosBorder() { return m_border.GetPositionsText(); }
    void SetColorsPosBorder(LPCSTR v) { SetPositions(m_border, v); }
    CString GetColorsPosProgress() { return m_progress.GetPositionsText(); }
    void SetColorsPosProgress(LPCSTR v) { SetPositions(m_progress, v); }

    // The first bar's values.
    LONG GetRangeLow() { return FirstBar().low; }
    // FirstBar is called inside each of these accessors, so they work before any bar exists and
    // there is no set-up call to remember.
    void SetRangeLow(LONG v) { ChangeProperty(FirstBar().low, v); }
    LONG GetRangeHigh() { return FirstBar().high; }
    void SetRangeHigh(LONG v) { ChangeProperty(FirstBar().high, v); }
    LONG GetProgressPosCurrent() { return FirstBar().current; }
    // Affects the first bar only; later bars are reached through IndexedProgressPosCurrent.
    void SetProgressPosCurrent(LONG v) { ChangeProperty(FirstBar().current, v); }
    LONG GetProgressPosStart() { return FirstBar().start; }
    void SetProgressPosStart(LONG v) { ChangeProperty(FirstBar().start, v); }
    BOOL GetDrawProgressBar() { return FirstBar().drawBar; }
    void SetDrawProgressBar(BOOL v) { ChangeProperty(FirstBar().drawBar, v); }
    LONG GetProgressDirection() { return FirstBar().direction; }
    // Changes the axis along which the bar grows as well as its sense, as Vertical derives from
    // this value.
    void SetProgressDirection(LONG v) { ChangeProperty(FirstBar().direction, v); }
    LONG GetProgressTickType() { return FirstBar().tickType; }
    void SetProgressTickType(LONG v) { ChangeProperty(FirstBar().tickType, v); }
    LONG GetProgressTickTypeCustom() { return FirstBar().tickTypeCustom; }
    void SetProgressTickTypeCustom(LONG v) { ChangeProperty(FirstBar().tickTypeCustom, v); }
    SHORT GetProgressTickHeight() { return FirstBar().tickHeight; }
    void SetProgressTickHeight(SHORT v) { ChangeProperty(FirstBar().tickHeight, v); }
    SHORT GetProgressTickOffset() { return FirstBar().tickOffset; }
    void SetProgressTickOffset(SHORT v) { ChangeProperty(FirstBar().tickOffset, v); }
    SHORT GetProgressTickOutlineWidth() { return FirstBar().tickOutlineWidth; }
    void SetProgressTickOutlineWidth(SHORT v) { ChangeProperty(FirstBar().tickOutlineWidth, v); }
    SHORT GetProgressTickWidth() { return FirstBar().tickWidth; }
    void SetProgressTickWidth(SHORT v) { ChangeProperty(FirstBar().tickWidth, v); }
    OLE_COLOR GetColorProgressTick() { return FirstBar().tickColor; }
    // A system colour index must be translated before GDI can use it, because the setter accepts
    // the OLE form.
    void SetColorProgressTick(OLE_COLOR v) { ChangeProperty(FirstBar().tickColor, v); }
    OLE_COLOR GetColorProgressTickOutline() { return FirstBar().tickOutlineColor; }
    void SetColorProgressTickOutline(OLE_COLOR v) { ChangeProperty(FirstBar().tickOutlineColor, v); }

    // ---- methods
    void DrawProgress(CDC* dc, RECT* rect);
    // Reads into get and writes from set, two LONGs each, low first. With both given, get returns
    // the range just written.
    void Range(LONG* set, LONG* get);
    // For index 2 and up, get returns the range as it was before set was applied.
    void IndexedRange(SHORT index, LONG* set, LONG* get);
    // The indexed methods count bars from 1 and treat smaller numbers as 1. Either pointer may be
    // null. With both given, bar 1 returns the new value and later bars the old one. Naming a
    // later bar puts it in use even when it is only read.
    void IndexedRangeHigh(SHORT index, LONG* set, LONG* get);
    void IndexedRangeLow(SHORT index, LONG* set, LONG* get);
    void IndexedProgressPosCurrent(SHORT index, LONG* set, LONG* get);
    void IndexedProgressPosStart(SHORT index, LONG* set, LONG* get);
    void IndexedProgressTickType(SHORT index, LONG* set, LONG* get);
    void IndexedProgressTickTypeCustom(SHORT index, LONG* set, LONG* get);
    void IndexedProgressTickHeight(SHORT index, SHORT* set, SHORT* get);
    void IndexedProgressTickOffset(SHORT index, SHORT* set, SHORT* get);
    void IndexedProgressTickOutlineWidth(SHORT index, SHORT* set, SHORT* get);
    void IndexedProgressTickWidth(SHORT index, SHORT* set, SHORT* get);
    void IndexedColorProgressTick(SHORT index, OLE_COLOR* set, OLE_COLOR* get);
    void IndexedColorProgressTickOutline(SHORT index, OLE_COLOR* set, OLE_COLOR* get);
    void IndexedProgressDirection(SHORT index, LONG* set, LONG* get);
    void IndexedDrawBar(SHORT index, BOOL* set, BOOL* get);
    // Acts at once through the link, while a mouse click is merely reported to the parent.
    void OpenURL() { m_link.OpenURL(); }
    // Switches the display of the colours and hands over both arrays in one step, with a single
    // notification. The two arrays are described by the same count.
    void SetColorInfoBackGnd(BOOL show, OLE_COLOR* colors, double* positions, SHORT count);
    void SetColorInfoBorder(BOOL show, OLE_COLOR* colors, double* positions, SHORT count);
    void SetColorInfoProgress(BOOL show, OLE_COLOR* colors, double* positions, SHORT count);

    // The value in braces is the set's base colour: black for the border, white for the background
    // and blue for the bars.
    CColorInfo m_border{RGB(0, 0, 0)};
    // The white is a starting value; each ExchangeCustom replaces it with the control's back
    // colour before the set is exchanged.
    CColorInfo m_background{RGB(255, 255, 255)};
    CColorInfo m_progress{RGB(0, 0, 255)};
    // Passed along by DrawProgress when a caller asks for the control to be drawn into its own
    // device context.
    double m_dScale = 1.0;

protected:
    // Expects a pointer to a LONG in lParam and ignores null; the answer is 0 either way.
    afx_msg LRESULT OnSetBorderStyle(WPARAM wParam, LPARAM lParam);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    // The message map continues in CQXControlFrame, while the dispatch map names COleControl as
    // its base. A dispatch entry added to the frame would therefore not be found through this
    // control.
    DECLARE_MESSAGE_MAP()
    DECLARE_DISPATCH_MAP()

private:
    // Changes nothing and stays silent when the new text equals the old one, with null counting as
    // empty.
    void ChangeText(CString& member, LPCSTR value);
    // The set has already been changed when this runs, as the argument is evaluated before the
    // call. Whoever reacts to the notification therefore reads the new value.
    void UpdateIf(bool changed)
    {
        if (changed) OnPropertyChanged();
    }
    // Shared by the three colour sets; it reports on each call, as no comparison with the old
    // colours is made.
    void SetColors(CColorInfo& set, LPCSTR text);
    void SetPositions(CColorInfo& set, LPCSTR text);
    // Reports a change only when the set accepted the arrays.
    void SetColorInfo(CColorInfo& set, BOOL show, OLE_COLOR* colors, double* positions, SHORT count);
    // Used after a failed load. It covers the plain members and the link, but neither the colour
    // sets nor the bars.
    void ResetControlValues();
    // The indexed methods' shared rule for the second and later bars.
    template <class T> void Indexed(SHORT index, T QXProgressBar::*field, const T* set, T* get);

    void DrawBar(CDC* dc, CShapePainter& painter, QXProgressBar& bar, const CRect& slot);
    void DrawBarTick(CDC* dc, const QXProgressBar& bar, const CRect& slot, double edge);
    void DrawTickMarks(CDC* dc, const CRect& area, CRgn* frame);
    void DrawCaption(CDC* dc, const CRect& bounds);

    // Growth may move the elements, so a bar's address is good only until the next call that can
    // enlarge the array.
    std::vector<QXProgressBar> m_bars; // empty until first needed
    // Zero only while the array is empty. After FirstBar it lies between 1 and the array's size,
    // and BarAt raises it to the highest number asked for.
    int m_nBarsInUse = 0;
    // From here to the border width, a member's default also appears in ExchangeCustom and
    // ResetControlValues. If the three differ, a new control, one loaded without the value and one
    // reset after a failure would not look alike.
    BOOL m_bUseStacked = FALSE;
    SHORT m_nBarsBorder = 0;
    SHORT m_nBarsSpacing = 0;
    CString m_strCaptionFormat;
    LONG m_nCaptionType = 0;
    LONG m_nTextAlignment = 0;
    BOOL m_bShowTextOutline = FALSE;
    OLE_COLOR m_crTextOutline = 0;
    SHORT m_nTextOutlineWidth = 1;
    LONG m_nTextShadowDirection = 2;
    LONG m_nShowTextShadow = QXSHADOW_AUTO;
    OLE_COLOR m_crTextShadow = 0;
    SHORT m_nTextShadowWidth = 1;
    OLE_COLOR m_crTicks = 0;
    SHORT m_nTickCount = 9;
    LONG m_nTickType = 0;
    SHORT m_nTickLength = 3;
    SHORT m_nTickWidth = 1;
    // Gates both halves of the tooltip: WindowProc stops forwarding messages and OnToolHitTest
    // falls back to the frame when it is off.
    BOOL m_bShowToolTips = FALSE;
    CString m_strToolTipText;
    // Its flag and address are saved and reset by the control along with the control's own values.
    CQXWebLink m_link;
    BOOL m_bCurvedBorder = FALSE;
    LONG m_nBorderLineStyle = QXBORDER_SOLID;
    LONG m_nBorderStyle = QXEDGE_NONE;
    SHORT m_nCurvedBorderRadius = 9;
    SHORT m_nBorderWidth = 1;
    CShapePainter m_painter; // the frame and its clip region
    // Loaded once in the constructor; null means the frame picks the cursor even over an active
    // link.
    HCURSOR m_hHandCursor = nullptr;
    bool m_bFirstDraw = true;
};

} // namespace qxctl

using qxctl::CQXProgressCtrl;
