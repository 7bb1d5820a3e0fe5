// The histogram of a series of doubles: an automatic or given range and bin count, an optional cut
// of outliers about the median, a zero line, a caption, and the details of the bin under the mouse
// for a notify window.
#pragma once

#include "interfaces/TRange.h"
#include "platform/core/String.h"
#include "uilib/GraphicsWnd.h"

class CHistogramWnd : public CGraphicsWnd {
public:
    explicit CHistogramWnd(CWnd* notifyWnd = nullptr);
    ~CHistogramWnd() override;

    // Copies count values and draws them in `bins` bins; reset 1 (or an empty range) measures the
    // range again. 0, with an empty histogram, without values.
    BOOL SetData(const double* values, int count, int bins, BOOL resetRange);
    BOOL SetData(const float* values, int count, int bins, BOOL resetRange);
    // TRUE when the automatic range is off afterwards.
    BOOL SetAutoRange(BOOL automatic, BOOL redraw);
    void SetBinning(BOOL automatic, int maximumBins, int minimumBins, int decimals, BOOL redraw);
    // Marks the histogram for counting again; resetRange clears the range to be measured again.
    void Invalidate(BOOL redraw, BOOL resetRange);
    using CWnd::Invalidate;
    // Counts and draws when there are values and something changed.
    void Draw();
    CString GetCaption() const;
    // The percentage of the values in the bins below (below 1) or above the bin, with the bin's
    // own share when include is 1.
    double GetBinPercent(int bin, BOOL below, BOOL include) const;
    void GetMouseBinInfo(int* bin, int* count, double* percent, TRange<double>* range) const;

    BOOL m_bReserved = TRUE;
    BOOL m_bAutoBins = FALSE;
    BOOL m_bAutoRange = FALSE;
    BOOL m_bZeroLine = TRUE;
    BOOL m_bSkipZeros = FALSE;
    BOOL m_bCutOutliers = FALSE;
    BOOL m_bShowBinCount = FALSE;
    BOOL m_bShowRange = TRUE;
    BOOL m_bReserved2 = FALSE;
    BOOL m_bDirty = TRUE;
    CString m_strCaption;
    int m_nBorder = 5;
    COLORREF m_crBar = RGB(0, 0, 255);
    TRange<double> m_Range; // the histogram range; 0..0 is measured from the values
    TRange<double> m_Range2;
    double m_dBinWidth = 1.0;
    double m_dOutlierFactor = 3.0;
    int m_nCount = 0;
    int m_nBins = 0;
    int m_nMaxBins = -1; // below 1: the plot width minus 2
    int m_nMinBins = 1;
    int m_nDecimals = 9;
    int m_nFontHeight = 12;
    CFont m_Font;
    DWORD* m_pBinCounts = nullptr;
    int m_nBinCapacity = 0;
    double* m_pValues = nullptr;
    int m_nValueCapacity = 0;
    double m_dBinPixelWidth = 0;
    int m_nMouseBin = -1;
    int m_nMouseBinCount = 0;
    double m_dMouseBinPercent = 0;
    TRange<double> m_MouseBinRange;
    TRange<double> m_Range3;
    CWnd* m_pHistogramNotifyWnd;

protected:
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    void ComputeRange(int plotWidth);
    void CountValues();
    RECT PlotRect() const;
    void Empty();
    BOOL m_bPrepared = FALSE;
};
