// The four caption buttons of the skinned windows (close, maximise/restore, minimise, help): their
// presence, rectangles, hover and pressed states, hit tests and glassy drawing in the owner's
// colour scheme. The set knows no window messages; its owner lays it out and feeds it the mouse.
#pragma once

#include "platform/gui/DC.h"

class CWnd;
class CColorScheme;

enum eCaptionButtonKinds { kCaptionClose = 0, kCaptionMaximize = 1, kCaptionMinimize = 2, kCaptionHelp = 3 };
// HitTest's index for "any present button".
constexpr int kCaptionAnyButton = 4;

struct stCaptionButton {
    explicit stCaptionButton(int kind = kCaptionClose) : Kind(kind) {}
    ~stCaptionButton();
    stCaptionButton(const stCaptionButton&) = delete;
    stCaptionButton& operator=(const stCaptionButton&) = delete;

    // Inside the rectangle; the right-most column belongs to the right neighbour for every kind
    // but close, since the buttons overlap by one pixel.
    BOOL HitTest(int x, int y) const;
    // Nothing when absent or with an empty rectangle.
    void Draw(CDC* dc, BOOL active, const CColorScheme& scheme);
    // The glyph font, once; null when it cannot be made.
    CFont* CreateGlyphFont();

    BOOL Present = FALSE;
    BOOL Hover = FALSE;
    BOOL Pressed = FALSE;
    BOOL ToolWindow = FALSE;
    BOOL Zoomed = FALSE;
    int GlyphFontHeight = -1; // below 1: from the rectangle
    CRect Rect;               // window coordinates
    int Kind;
    CFont* GlyphFont = nullptr; // owned

private:
    void DrawFace(CDC* dc, const CRect& face, BOOL active, const CColorScheme& scheme) const;
    void DrawTextGlyph(CDC* dc, const char* glyph, const CColorScheme& scheme);
    void DrawWindowGlyph(CDC* dc, COLORREF pen, const CColorScheme& scheme) const;
    void DrawMinimizeGlyph(CDC* dc, COLORREF pen, const CColorScheme& scheme) const;
};

class CCaptionButtons {
public:
    CCaptionButtons();
    ~CCaptionButtons();
    CCaptionButtons(const CCaptionButtons&) = delete;
    CCaptionButtons& operator=(const CCaptionButtons&) = delete;

    // The owner's region limits all drawing (not owned).
    void SetStyle(CRgn* clipRegion, BOOL toolWindow);
    BOOL IsPresent(int index) const;
    void SetPresent(int index, BOOL present);
    void SetRect(int index, const RECT& rect);
    CRect GetRect(int index) const;
    // Answers the caption-button question of QX_CAPTION_BUTTON_RECT_MESSAGE (Windows.h).
    BOOL AnswerRectRequest(WPARAM command, LPARAM rect) const;
    void OffsetRect(int index, int dx, int dy);
    BOOL IsRectEmpty(int index) const;
    stCaptionButton* GetButton(int index);
    // The highest present index (3, 2 or 1); else 0 when close is present; else -1.
    int GetLeftmost() const;
    // index 0..3: that button; kCaptionAnyButton: any present one; else FALSE.
    BOOL HitTest(int index, int x, int y) const;
    void GetUnionRect(CRect* rect, BOOL extend) const;
    void ResetLayout();

    // Each answers TRUE when any state changed; changed buttons and the outline are redrawn in
    // the owner's window DC (nothing is drawn without an owner window).
    BOOL TrackPress(int x, int y, CWnd* owner, BOOL active, const CColorScheme& scheme);
    BOOL TrackHover(int x, int y, CWnd* owner, BOOL active, const CColorScheme& scheme);
    BOOL ClearHover(CWnd* owner, BOOL active, const CColorScheme& scheme);
    BOOL ClearPressed(CWnd* owner, BOOL active, const CColorScheme& scheme);
    void PaintAll(CWnd* owner, BOOL active, const CColorScheme& scheme);
    void DrawFrame(CDC* dc, BOOL active, const CColorScheme& scheme);
    void BuildRegion();

    stCaptionButton m_Buttons[4];
    BOOL m_bExtendUpward = TRUE;
    BOOL m_bToolWindow = FALSE;
    CRgn* m_pClipRgn = nullptr;    // not owned
    CRgn* m_pOutlineRgn = nullptr; // owned

private:
    // Order of examination: close always, the others when present.
    template <class F> BOOL UpdateStates(CWnd* owner, BOOL active, const CColorScheme& scheme, F&& newState);
    void RedrawButton(CWnd* owner, int index, BOOL active, const CColorScheme& scheme);
    void RedrawFrame(CWnd* owner, BOOL active, const CColorScheme& scheme);
    CRgn* DrawingClip() const { return m_pOutlineRgn ? m_pOutlineRgn : m_pClipRgn; }
};
