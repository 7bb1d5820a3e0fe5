// The slider: a whole number between RangeMin and RangeMax picked by dragging a thumb along a
// channel, by clicking the channel or with the arrow keys; as a selection slider a second thumb
// bounds a range. It paints from tinted templates, caches its channel and tic marks per look,
// draws position changes straight into its window and writes the position into a buddy window.
#pragma once

#include <array>
#include <memory>

#include "controls/common/ControlFrame.h"
#include "interfaces/_DQXSlider.h"
#include "uilib/Dib.h"

namespace qxctl {

extern const QXControlModuleInfo kQXSliderInfo;

// The page's template, its caption string and its fields.
QXOwnPage SliderOwnPage();

class CQXSliderCtrl : public CQXControlFrame {
public:
    CQXSliderCtrl();
    ~CQXSliderCtrl() override;

    // ---- persistence: every value by the version that first stored it, unguarded
    void DoPropExchange(CPropExchange* pPX) override;

    // ---- properties (positions are reported values)
    LONG GetPos();
    void SetPos(LONG value);
    LONG GetPos2();
    void SetPos2(LONG value);
    LONG GetRangeMax() { return m_lRangeMax; }
    void SetRangeMax(LONG value);
    LONG GetRangeMin() { return m_lRangeMin; }
    void SetRangeMin(LONG value);
    LONG GetTicFreq() { return m_lTicFreq; }
    void SetTicFreq(LONG value);
    BOOL GetShowTicMarks() { return m_bShowTicMarks; }
    void SetShowTicMarks(BOOL value);
    BOOL GetVertical() { return m_bVertical; }
    void SetVertical(BOOL value);
    BOOL GetReverseValues() { return m_bReverseValues; }
    void SetReverseValues(BOOL value);
    OLE_COLOR GetColorUpper() { return m_clrUpper; }
    void SetColorUpper(OLE_COLOR value) { m_clrUpper = value; }
    OLE_COLOR GetColorLower() { return m_clrLower; }
    void SetColorLower(OLE_COLOR value) { m_clrLower = value; }
    OLE_COLOR GetColorMiddle() { return m_clrMiddle; }
    void SetColorMiddle(OLE_COLOR value) { m_clrMiddle = value; }
    OLE_COLOR GetColorSlider() { return m_clrSlider; }
    void SetColorSlider(OLE_COLOR value);
    OLE_COLOR GetColorTicMarks() { return m_clrTicMarks; }
    void SetColorTicMarks(OLE_COLOR value);
    BOOL GetAutoBuddy() { return m_bAutoBuddy; }
    void SetAutoBuddy(BOOL value) { m_bAutoBuddy = value; }
    BSTR GetFormatString();
    void SetFormatString(LPCSTR value);
    double GetDivFactor() { return m_dDivFactor; }
    void SetDivFactor(double value);
    // The buddy is a window handle in a pointer-sized value; null for none.
    HWND GetBuddy() { return m_hBuddy; }
    void SetBuddy(HWND value);
    LONG GetButtonStyle() { return m_lButtonStyle; }
    void SetButtonStyle(LONG value);
    BOOL GetSelectionSlider() { return m_bSelection; }
    void SetSelectionSlider(BOOL value);
    BOOL GetTransparent() { return m_bTransparent; }
    void SetTransparent(BOOL value);
    void SetRange(LONG rangeMin, LONG rangeMax);

    // Stored values (thumb positions).
    LONG StoredPos() const { return m_lPos; }
    LONG StoredPos2() const { return m_lPos2; }

    // ---- layout, for the hosts' tests and the showcase
    struct Layout {
        int half = 0, offset = 0, xMin = 0, xMax = 0, cy = 0, thumbTop = 0;
        int halfV = 0, offsetV = 0, cx = 0, thumbLeft = 0, yMin = 0, yMax = 0;
    };
    const Layout& GetLayout() const { return m_layout; }
    BOOL IsSmall() const { return m_bSmall; }
    int ValueToPixel(LONG value) const;
    LONG PixelToValue(int pixel) const;
    // The centre of a thumb (1 or 2) along the channel, from its last drawing.
    int ThumbCenter(int thumb) const;
    const CRect& ThumbRect(int thumb) const { return thumb == 1 ? m_rcThumb1 : m_rcThumb2; }

    // ---- drawing
    void OnDraw(CDC* pdc, const CRect& rcBounds, const CRect& rcInvalid) override;
    void DrawSlider(CDC* pDC, const CRect& rect, UINT action, UINT state);
    void OnAmbientPropertyChange(DISPID dispid) override;
    void OnBackColorChanged() override;

    BOOL PreTranslateMessage(MSG* pMsg) override;
    // The Properties verb: the slider's own page, the colour page and the font page.
    INT_PTR ShowPropertyPages(HWND owner);

    // Images and caches, for the tests: the normal thumb of an orientation, and whether the cache
    // of a look is built.
    CQXBitmap* NormalThumb(bool vertical) const { return m_thumbs[vertical ? 1 : 0][0].get(); }
    bool HasCache(bool enabled) const { return m_caches[enabled ? 0 : 1] != nullptr; }

protected:
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnCaptureChanged(CWnd* pWnd);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg LRESULT OnOcmDrawItem(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
    DECLARE_DISPATCH_MAP()

private:
    enum { kNormal = 0, kDisabled = 1, kFocus = 2, kHover = 3, kPressed = 4 };
    enum { kStart = 0, kTile = 1, kEnd = 2 };
    enum class Drag { None, Thumb1, Thumb2 };

    void ExchangeSliderProps(CPropExchange* pPX);
    void ApplyFontOnLoad();

    LONG Reported(LONG stored) const;
    LONG Clamp(LONG value) const;
    void SetPosition(bool second, LONG value);
    // Moves a thumb to a stored value, keeping Pos at or below Pos2; answers which changed.
    void MoveThumb(bool second, LONG value, bool& posChanged, bool& pos2Changed);
    void AfterStep(bool posChanged, bool pos2Changed, bool firePos2);

    void CacheUpdateStep();
    void ParentRefresh();
    void DirectRedraw();
    void UpdateBuddyText();
    CString BuddyText() const;

    bool CustomLook() const { return Settings().UseCustomControls == 1; }
    COLORREF BackgroundColor();
    void BuildSliderImages(const CRect& bounds);
    void BuildBackgroundCache(CDC* pDC);
    void DiscardImages();
    void DiscardCaches();
    void ComputeLayout();
    void ComputeThumbPositions();
    void DrawChannel(CDC* pDC);
    void DrawThumbs(CDC* pDC, UINT action, UINT state);
    void DrawTicMarks(CDC* pDC);

    // Stored values.
    LONG m_lPos = 0;
    LONG m_lPos2 = 100;
    LONG m_lRangeMin = 0;
    LONG m_lRangeMax = 100;
    LONG m_lTicFreq = 10;
    BOOL m_bShowTicMarks = TRUE;
    BOOL m_bVertical = FALSE;
    BOOL m_bReverseValues = FALSE;
    OLE_COLOR m_clrUpper = 0;
    OLE_COLOR m_clrLower = 0;
    OLE_COLOR m_clrMiddle = 0;
    OLE_COLOR m_clrSlider;
    OLE_COLOR m_clrTicMarks;
    BOOL m_bAutoBuddy = FALSE;
    CString m_strFormat = "%0.0f";
    double m_dDivFactor = 1.0;
    HWND m_hBuddy = nullptr;
    LONG m_lButtonStyle = QXSLIDER_BUTTON_ROUND;
    BOOL m_bSelection = FALSE;
    SHORT m_nFontWeight = 700; // the weight the last load gave the font

    // Images: thumbs per orientation (normal, disabled, focus, hover, pressed); channel pieces per
    // orientation, piece and look (enabled, disabled); the background caches (enabled, disabled).
    std::array<std::array<std::unique_ptr<CQXBitmap>, 5>, 2> m_thumbs;
    std::array<std::array<std::array<std::unique_ptr<CQXBitmap>, 2>, 3>, 2> m_channel;
    std::array<std::unique_ptr<CQXBitmap>, 2> m_caches;
    CRect m_rcBuild;
    BOOL m_bSmall = FALSE;
    Layout m_layout;
    int m_nThumb1 = 0; // left (horizontal) or top (vertical) edge
    int m_nThumb2 = 0;
    CRect m_rcThumb1;
    CRect m_rcThumb2;

    Drag m_drag = Drag::None;
    BOOL m_bHover = FALSE;
    UINT m_nDrawState = 1;
};

} // namespace qxctl
