// A progress bar that paints itself into a memory DC: a gradient from a low toward a high colour
// with the percentage, a text or nothing over it, chosen by the user from a context menu and kept
// in the module's settings per control. The painter is a free routine over a bar record, which
// other windows fill and draw into their own DCs.
#pragma once

#include <memory>

#include "foundation/net/ProgressControl.h"
#include "platform/gui/CommonControlObjects.h"
#include "uilib/MenuExtStyle.h"

// The display-type menu of the bar (a popup as its first item) and its commands.
constexpr UINT IDR_PROGRESS_MENU = 951;
constexpr UINT ID_PROGRESS_SHOWNONE = 38044;
constexpr UINT ID_PROGRESS_SHOWPERCENT = 38045;
constexpr UINT ID_PROGRESS_SHOWTEXT = 38046;

struct stProgressBar {
    stProgressBar();
    ~stProgressBar();
    stProgressBar(const stProgressBar&) = default;
    stProgressBar& operator=(const stProgressBar&) = default;

    BOOL bCenterText;  // centred on one line; 0: left-aligned, tabs expanded
    BOOL bTextShadow;  // the text drawn offset in the shadow colour first
    BOOL bCenterMode;  // colour and bar measured from the middle value
    BOOL bCountMode;   // a format gets the position instead of the percentage
    CDC* pDC;          // not owned; nothing is drawn without it
    CFont* pFont;      // not owned; selected for the text when set
    COLORREF crMiddle; // at the middle value in centre mode
    COLORREF crHigh;   // at the maximum
    COLORREF crLow;    // at the minimum and at the bar's start edge
    COLORREF crText;
    COLORREF crShadow;
    RECT rect;
    CString strText;      // display type 1 without a format
    CString strFormat;    // display type 1: printf form with one integer
    int nDisplayType;     // 0 percentage, 1 text, anything else nothing
    int nShadowDirection; // 0 up-right, 1 up-left, 2 down-right, 3 down-left; others as 2
    int nMiddle;
    int nPos;
    int nMax;
    int nMin;
};

// Draws the record; 0 when there is nothing to draw (no DC, an empty range or rectangle).
BOOL DrawProgressBar(stProgressBar* bar);
// The value's place in the target range, linearly; the target start for an empty source range.
double MapValueToRange(int value, int sourceStart, int sourceEnd, int targetStart, int targetEnd);
// The bar's percentage as it is written: ((position + (1 at a minimum of 0)) * 100) / (range + 1).
int ProgressPercent(const stProgressBar& bar);

class CProgressCtrlExt : public CProgressCtrl, public IProgressControl {
public:
    // identifier names the settings ("DispType<identifier>") and is the wParam of the messages;
    // identifier -1 with second number 0 keeps nothing. notify receives UM_PROGRESSMENU (null:
    // the parent).
    explicit CProgressCtrlExt(int identifier = -1, int secondNumber = 0, CWnd* notify = nullptr);
    ~CProgressCtrlExt() override;

    // The larger value becomes the maximum; no redraw.
    void SetRange(int a, int b) override;
    // Clamps to the range and redraws; answers the previous position (0 without a window).
    int SetPos(int pos) override;
    int GetPos() const { return m_Bar.nPos; }
    // A second colour of -1 gives a flat bar in the first.
    void SetBarColors(COLORREF low, COLORREF high = static_cast<COLORREF>(-1));
    COLORREF SetTextColor(COLORREF color);
    void SetText(const CString& text);
    CString GetText() const { return m_Bar.strText; }
    BOOL SetCenterText(BOOL center);
    BOOL SetTextShadow(BOOL shadow);
    COLORREF SetShadowColor(COLORREF color);
    COLORREF SetBkColor(COLORREF color);
    // With toggle, choosing the current type again switches the text off (type 2).
    void SetDisplayType(int type, BOOL toggle);
    int GetDisplayType() const { return m_Bar.nDisplayType; }
    int SetFontHeight(int height);
    int SetFontWeight(int weight);
    CString SetFontFace(const CString& face);
    void SetFont(const LOGFONT* font);
    void Redraw();
    // The owner's answer to a command of the display menu: TRUE when it was one.
    BOOL OnDisplayMenuCommand(UINT id);

    void LoadDisplayType();
    void SaveDisplayType();

    int GetIdentifier() const { return m_nIdentifier; }
    stProgressBar& GetBar() { return m_Bar; }
    CDC* GetMemoryDC() { return m_bDCReady ? &m_MemDC : nullptr; }
    BOOL IsDCReady() const { return m_bDCReady; }

    int m_nMenuColorKind = 0;
    BOOL m_bContextMenu = TRUE;
    stMenuExtStyle m_MenuStyle;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnPaint();
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnContextMenu(CWnd* wnd, CPoint point);
    afx_msg void OnSysColorChange();
    DECLARE_MESSAGE_MAP()

private:
    void CreateMemoryDC();
    void FillBackground();
    BOOL KeepsSettings() const { return m_nIdentifier != -1 || m_nSecondNumber != 0; }
    CString SettingName(const char* format) const;
    CWnd* NotifyWindow();

    int m_nFontHeight = 15;
    CString m_strFontFace = "Arial";
    int m_nIdentifier;
    int m_nSecondNumber;
    CWnd* m_pNotifyWnd;
    int m_nFontWeight = 550;
    stProgressBar m_Bar;
    BOOL m_bDCReady = FALSE;
    CSize m_szLast{0, 0};
    POINT m_ptClick{0, 0};
    // What the DC held before, as a handle: the wrapper SelectObject answers is temporary.
    HGDIOBJ m_hOldBitmap = nullptr;
    HGDIOBJ m_hOldFont = nullptr;
    CDC m_MemDC;
    std::unique_ptr<CBitmap> m_pBitmap;
    std::unique_ptr<CFont> m_pFont;
    COLORREF m_crBk;
};
