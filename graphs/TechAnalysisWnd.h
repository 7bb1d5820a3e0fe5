// CTechAnalysisWnd: a plain chart surface ("CTechAnalysisWnd") that its host draws into: the
// customisation dialog's gradient preview and the charts of the views and tools servers. It keeps
// the plot area's margins, the label and title fonts, a background gradient, a title and the bar
// times of its time axis, and hands mouse moves on to its parent in the parent's coordinates.
#pragma once

#include <vector>

#include "platform/core/String.h"
#include "uilib/GraphicsWnd.h"

class CZEVAProgMngr;
struct stGraphFrame;

class CTechAnalysisWnd : public CGraphicsWnd {
public:
    static constexpr LPCSTR kClassName = "CTechAnalysisWnd";
    // The plot's margins with axes: the left one is three axis spacings or the label text and 10.
    static constexpr int kAxisSpacing = 15;
    static constexpr int kLabelFontHeight = 12;
    static constexpr int kLeftLabelRoom = 10;

    // Registers the window class on the first construction.
    CTechAnalysisWnd();
    ~CTechAnalysisWnd() override;

    // First-time set-up: the memory DC and the parent window.
    void Attach(CZEVAProgMngr* programManager);
    // The client rectangle, or with axes less the margins for the axis text (the stored one when
    // the text is empty).
    void CalcPlotArea(RECT* rect, const CString& axisText, BOOL withAxes);

    // The background: a vertical gradient from top to bottom (solid when they are the same), painted
    // into the memory DC, and shown at once with repaint.
    void SetBackground(COLORREF top, COLORREF bottom);
    void PaintBack(BOOL repaint);
    // The title drawn centred at the top in the title font.
    void SetTitle(const CString& title) { m_strTitle = title; }
    const CString& GetTitle() const { return m_strTitle; }
    void DrawTitle();
    // The times of the bars along the time axis (oldest first).
    void SetBarTimes(const LONGLONG* times, int count);
    const std::vector<LONGLONG>& GetBarTimes() const { return m_BarTimes; }
    // An axis frame drawn in the label font.
    void DrawFrame(stGraphFrame& frame);
    // The bar of `bars` evenly spaced over the plot (with axes) under the x position; -1 outside.
    int BarIndexAt(int x, int bars);
    // Shows the memory DC now.
    void Repaint();

    CZEVAProgMngr* GetProgramManager() const { return m_pProgMngr; }
    CFont& GetLabelFont() { return m_LabelFont; }
    CFont& GetTitleFont() { return m_TitleFont; }

    // Three values the hosts keep with the chart.
    double m_dValue1 = 0;
    double m_dValue2 = 0;
    double m_dValue3 = 0;
    int m_nAxisSpacing = kAxisSpacing;
    CString m_strAxisText;
    int m_nLabelFontHeight = kLabelFontHeight;
    COLORREF m_crTop = RGB(255, 255, 255);
    COLORREF m_crBottom = RGB(0, 212, 255);
    // The host's layout: the right margin and the width of the labels there.
    int m_nRightMargin = kAxisSpacing;
    int m_nLabelWidth = 0;
    // The display mode the summation view sets.
    int m_nMode = 0;

protected:
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    CFont m_LabelFont;
    CFont m_TitleFont;
    CZEVAProgMngr* m_pProgMngr = nullptr;
    CWnd* m_pParentWnd = nullptr;
    BOOL m_bAttached = FALSE;
    CString m_strTitle;
    std::vector<LONGLONG> m_BarTimes;
};
