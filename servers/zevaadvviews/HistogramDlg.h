// CHistogramDlg: the period histograms of the best solutions, (3,5) input period, (3,6) prediction
// range and (3,7) training epochs: one bin per integer value between the smallest and the largest,
// with the value and share of the bin under the mouse. The three views differ only in the engine
// list they read, their title, their stored placement and their help id.
//
// Every calculation runs on the window thread: the first is posted to the dialog at creation,
// the later ones follow the optimiser's new file and finished generations.
#pragma once

#include <vector>

#include "servers/zevaadvviews/AdvViewsBase.h"
#include "uilib/HistogramWnd.h"
#include "uilib/QXControlWrappers.h"

struct IGeneticNN;

// What tells the three period histograms apart.
struct THistogramViewKind {
    int index;             // the item in the analysis group, and the view's type number
    UINT title;            // string id of the title
    const char* placement; // the floating view's profile entry
    UINT helpId;
    // The engine's list of the best solutions' values, capacity ints into *values.
    HRESULT (STDMETHODCALLTYPE IGeneticNN::*read)(BOOL bestOnly, int** values, int capacity);
};

class CHistogramDlg : public CAdvViewsBase {
public:
    CHistogramDlg(const THistogramViewKind& kind, CWnd* parent = nullptr);
    ~CHistogramDlg() override;

    BOOL CreateView(const TAdvViewArgs& args) override;
    void OnViewAreaResized(int dx, int dy, int fromHost) override;
    void PrintView() override;
    void SaveToFile() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    // Reads the view's values from the optimiser and hands them to the histogram.
    virtual void Calculate();

    CHistogramWnd& GetHistogram() { return m_Histogram; }
    CQXStaticCtrl& GetBinReadout() { return m_BinValue; }
    CQXStaticCtrl& GetPercentReadout() { return m_Percent; }
    int GetCalculations() const { return m_nCalculations; }
    // The print title: the window text and the last date, with the solution for the two ranges.
    CString PrintTitle() const;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg LRESULT OnOptimizerNotice(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnFileOpened(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnFirstCalculation(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnPointerInfo(WPARAM wParam, LPARAM lParam);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    IGeneticNN* Engine() const;
    BOOL IsOwnOptimizer(WPARAM wParam) const;

    const THistogramViewKind& m_Kind;
    CHistogramWnd m_Histogram{this};
    CQXStaticCtrl m_Percent;
    CQXStaticCtrl m_BinValue;
    CQXStaticCtrl m_BinText;
    CQXStaticCtrl m_PercentText;
    std::vector<double> m_Values;
    int m_nBins = 0;
    int m_nCalculations = 0;
};

class CViewInputPeriodHistogram : public CHistogramDlg {
public:
    explicit CViewInputPeriodHistogram(CWnd* parent = nullptr);
};

class CViewPredictionPeriodHistogram : public CHistogramDlg {
public:
    explicit CViewPredictionPeriodHistogram(CWnd* parent = nullptr);
};

class CViewEpochsHistogram : public CHistogramDlg {
public:
    explicit CViewEpochsHistogram(CWnd* parent = nullptr);
};
