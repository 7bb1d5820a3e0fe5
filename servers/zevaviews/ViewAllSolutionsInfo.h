// CViewAllSolutionsInfo: the view (2,3) "All Solution's Details" of the prediction system group.
// One row per solution of the genetic optimiser with its rank and its trained network's figures;
// a heading click sorts by that column (a second click inverts), a double click opens the
// solution in "Current Solution's Details", and the solution in training shows an animated image.
#pragma once

#include <functional>
#include <vector>

#include "servers/zevaviews/ViewsBase.h"
#include "servers/zevaviews/ZEVAViewsImp.h"
#include "uilib/ListCtrlExt.h"

inline constexpr UINT kAnimationTimerId = 1;
inline constexpr UINT kAnimationTimerMs = 400;
inline constexpr int kSolutionColumns = 11; // with the Epochs column
inline constexpr int kEpochsColumn = 10;
inline constexpr double kNoValueDifference = 1000;
inline constexpr UINT kCurrentSolutionView = 0x40002;

// One solution's figures.
struct TSolutionInfo {
    int index = 0; // solution index + 1
    int listItem = -1;
    int inputPeriod = 0;
    int generationsSurvived = 0;
    int trainCount = 0;
    int bestPass = -1;
    int rank = 0;
    int predictionRange = 0;
    int epochs = 0;
    int animation = 0;
    double complexity = 0;
    double valueDifference = kNoValueDifference;
    double correlation = 0; // percent
};

// The text of a column's cell (columns 1 to 10; 0 is the image).
CString SolutionCellText(const TSolutionInfo& info, int column);
// The sort key of a column: solutions without the figure get a key that sorts them last in
// either order.
double SolutionSortKey(const TSolutionInfo& info, int column, int order, int population);
// The solutions' indices in the column's order (0 ascending, 1 descending); equal keys keep
// their index order.
std::vector<int> SortSolutions(const std::vector<TSolutionInfo>& infos, int column, int order);

class CViewAllSolutionsInfo : public CViewsBase {
public:
    CViewAllSolutionsInfo();
    ~CViewAllSolutionsInfo() override;

    static std::unique_ptr<CViewsBase> MakeView(const TViewCreateArgs& args);

    BOOL Create(CWnd* parent, CWnd* viewArea, CCOMContainer* container, CZEVAProgMngr* progMngr);
    BOOL ShowViewWindow(int nCmdShow) override;
    BOOL ResizeView(int nXDif, int nYDif, BOOL bRedraw) override;
    void SetOptimizedTraining(BOOL value) override;
    void FillAll();

    // Reads solution i's figures; FALSE when its interfaces cannot be had. Tests put a stand-in
    // in place of the optimiser's solutions.
    std::function<BOOL(int, TSolutionInfo*)> m_ReadSolution;

    CListCtrlExt& GetList() { return m_List; }
    int GetSortColumn() const { return m_nSortColumn; }
    int GetSortOrder() const { return m_nSortOrder; }
    const std::vector<TSolutionInfo>& GetSolutions() const { return m_Solutions; }

protected:
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg LRESULT OnSort(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnColumnWidth(WPARAM wParam, LPARAM lParam);
    afx_msg void OnDblClk(NMHDR* header, LRESULT* result);
    afx_msg LRESULT OnDataNotify(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSolutionTrained(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnGenerationDone(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnRefill(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnTrainingStarted(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnTrainingEvent(WPARAM wParam, LPARAM lParam);
    void DoDataExchange(CDataExchange* pDX) override;
    DECLARE_MESSAGE_MAP()

private:
    int Population() const;
    BOOL OptimizeEpochs() const;
    BOOL ReadFromOptimizer(int i, TSolutionInfo* info);
    void AddRow(TSolutionInfo& info);
    void RefreshSolution(int i);
    void SortBy(int column);
    void InsertSolutionColumn(int column);
    int ReadColumnWidth(int column) const;
    void StopAnimation(int i);

    CListCtrlExt m_List;
    CImageList m_Images;
    BOOL m_bImages = FALSE;
    std::vector<TSolutionInfo> m_Solutions;
    int m_nRowHeight = 16;
    int m_nSortColumn = -1;
    int m_nSortOrder = 0;
    BOOL m_bCreated = FALSE;
};
