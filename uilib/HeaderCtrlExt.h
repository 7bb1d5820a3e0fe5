// The column header of the extended list: paints every heading itself (face colour or gradient,
// separators, text with optional shadow and end ellipsis, image and bitmap on either side), keeps
// one record per heading in step with the platform's items, and offers a tip for cut headings.
#pragma once

#include <memory>
#include <vector>

#include "platform/gui/CommonControlObjects.h"

struct stHeaderCtrlExtItem {
    int nReserved1 = 0;
    int nReserved2 = 0;
    int nReserved3 = -1;
    int nImage = -1;     // index into the header image list; the list uses 0/1 as check boxes
    int nImageSide = -1; // 1 right, 0 or 2 left, -1 as the heading format says
    BOOL bGradient = FALSE;
    BOOL bTextShadow = FALSE;
    COLORREF crFace = 0;
    COLORREF crHighlight = 0;
    COLORREF crShadow = 0;
    COLORREF crGradient = 0xFFFFFF;
    COLORREF crText = 0xFF0000;
    COLORREF crTextShadow = 0xFF0000;
};

class CHeaderCtrlExt : public CHeaderCtrl {
public:
    CHeaderCtrlExt();
    ~CHeaderCtrlExt() override;

    // Longest heading text the header stores and draws.
    static constexpr int kMaxText = 80;

    BOOL SetSortArrow(int column, int image, int side);
    int GetItemCheck(int column) const;
    BOOL SetItemText(int column, LPCSTR text);
    CString GetItemText(int column) const;
    void SetFont(CFont* font, BOOL redraw = TRUE);
    void SetFontIndirect(const LOGFONT* font);
    void GetLogFont(LOGFONT* out);

    void SetHighlightColor(COLORREF c);
    void SetShadowColor(COLORREF c);
    void SetFaceColor(COLORREF c);
    void SetGradientColor(COLORREF c);
    void SetTextColor(COLORREF c);
    void SetTextShadowColor(COLORREF c);
    void SetGradient(BOOL on);
    void SetTextShadow(BOOL on);
    void SetHighlightColor(int column, COLORREF c);
    void SetShadowColor(int column, COLORREF c);
    void SetFaceColor(int column, COLORREF c);
    void SetGradientColor(int column, COLORREF c);
    void SetTextColor(int column, COLORREF c);
    void SetTextShadowColor(int column, COLORREF c);
    void SetGradient(int column, BOOL on);
    void SetTextShadow(int column, BOOL on);

    // 0 for an unknown property, else 1 after invalidating; column -1 = all headings.
    BOOL SetProperty(int property, LONG_PTR value, int column = -1);

    // The tool for a heading whose text does not fit, else -1; see the tip counter below.
    INT_PTR OnToolHitTest(CPoint point, TOOLINFO* tool);

    virtual void DrawHeaderItem(CDC* dc, int left, int top, int right, int bottom, HDITEM& item,
                                const stHeaderCtrlExtItem& record);

    const stHeaderCtrlExtItem& GetDefaultItem() const { return m_Default; }
    const stHeaderCtrlExtItem* GetItemRecord(int column) const;
    int GetRecordCount() const { return static_cast<int>(m_Items.size()); }
    int GetGap() const { return m_nGap; }
    BOOL ToolTipsEnabled() const { return m_bToolTips; }
    int GetImageWidth() const { return m_nImageWidth; }

protected:
    afx_msg void OnPaint();
    afx_msg void OnSysColorChange();
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg LRESULT OnInsertItem(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnDeleteItem(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSetImageList(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnLayout(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    template <class F> void ForAll(F&& change);
    template <class F> void ForOne(int column, F&& change);
    void Changed();
    CFont* EnsureFont();
    int DrawItemText(CDC* dc, const CRect& rect, const HDITEM& item, const stHeaderCtrlExtItem& record);
    void DrawImageListImage(CDC* dc, const CRect& rect, int image, BOOL right);
    void DrawBitmap(CDC* dc, const CRect& space, HBITMAP bitmap);

    BOOL m_bDoubleBuffer = TRUE;
    BOOL m_bWideLayout = FALSE;
    std::unique_ptr<char[]> m_pTipText;
    CDC m_DC;
    std::unique_ptr<CFont> m_pFont;
    CPoint m_ptLastMouse{0, 0};
    int m_nSizeX = 8;
    int m_nSizeY = 8;
    int m_nImageWidth = 0;
    int m_nImageHeight = 0;
    int m_nGap = 6;
    int m_nProperty4 = 0;
    BOOL m_bToolTips = FALSE;
    std::vector<stHeaderCtrlExtItem> m_Items;
    COLORREF m_crTipBk = 0xFFFFFF;
    COLORREF m_crTipText = 0;
    stHeaderCtrlExtItem m_Default;
};
