/*
 * Checks the list of all solutions at two levels. The free functions that format a cell and order
 * the rows are called directly with made-up records; then the view itself is opened on a filled
 * test harness and driven by window messages. It reads its records through a callback over the
 * fixture's vector, so a test decides what the rows hold. Sort and dragged widths are checked by
 * destroying the view and opening a second one, which has to find them again.
 */
#include "servers/zevaviews/ViewAllSolutionsInfo.h"

#include <gtest/gtest.h>

#include "platform/core/WinMessages.h"
#include "platform/module/Profile.h"
#include "servers/zevaviews/ZEVAViewsResource.h"
#include "servers/zevaviews/tests/ViewsServerFixture.h"

namespace {

// Derives the minor figures from the index so that their texts are predictable: index 3 gives
// period 13, 6 generations and 300 epochs. The complexity of 49.6 tests rounding, since it must
// read 50%.
TSolutionInfo Solution(int index, int rank, double correlation, double valueDifference, int bestPass)
{
    TSolutionInfo s;
    s.index = index;
    s.rank = rank;
    s.correlation = correlation;
    s.valueDifference = valueDifference;
    s.bestPass = bestPass;
    s.inputPeriod = 10 + index;
    s.complexity = 49.6;
    s.predictionRange = 3;
    s.generationsSurvived = index * 2;
    s.epochs = 100 * index;
    return s;
}

} // namespace

TEST(AllSolutionsCells, MissingFiguresReadNa)
{
    const TSolutionInfo trained = Solution(3, 2, 81.234, 1.5, 7);
    // Rank 0, kNoValueDifference and pass -1 each stand for a missing figure, but a correlation of
    // 0 is a value and prints as 0.00%.
    const TSolutionInfo untrained = Solution(4, 0, 0, kNoValueDifference, -1);
    const struct {
        const TSolutionInfo* s;
        int column;
        const char* text;
    } cases[] = {
        {&trained, 1, "3  "},      {&trained, 2, "2  "},       {&trained, 3, "81.23%  "},
        {&trained, 4, "1.500%  "}, {&trained, 5, "7  "},       {&trained, 6, "13  "},
        {&trained, 7, "50%  "},    {&trained, 8, "3  "},       {&trained, 9, "6  "},
        {&trained, 10, "300  "},   {&untrained, 2, "na  "},    {&untrained, 4, "na  "},
        {&untrained, 5, "na  "},   {&untrained, 3, "0.00%  "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SolutionCellText(*c.s, c.column), c.text) << c.s->index << " column " << c.column;
}

TEST(AllSolutionsCells, SolutionsWithoutTheFigureSortLastInBothOrders)
{
    // SortSolutions returns positions in this vector, not the index fields, so the solution
    // without figures is 0. Its correlation of 0 has to go last in both orders as well, although
    // that cell shows a number.
    const std::vector<TSolutionInfo> infos = {Solution(1, 0, 0, kNoValueDifference, -1),
                                              Solution(2, 2, 50, 3.0, 4), Solution(3, 1, 70, 1.0, 9),
                                              Solution(4, 2, 50, 3.0, 4)};
    for (int column : {2, 3, 4, 5})
        for (int order : {0, 1}) {
            const std::vector<int> sorted = SortSolutions(infos, column, order);
            ASSERT_EQ(sorted.size(), 4u);
            EXPECT_EQ(sorted.back(), 0) << "column " << column << " order " << order;
        }
    // Equal keys keep their index order.
    EXPECT_EQ(SortSolutions(infos, 2, 0), (std::vector<int>{2, 1, 3, 0}));
    EXPECT_EQ(SortSolutions(infos, 2, 1), (std::vector<int>{1, 3, 2, 0}));
}

namespace {

class AllSolutionsTest : public viewsserver::ViewsServerTest {
protected:
    void SetUp() override
    {
        ViewsServerTest::SetUp();
        SetRegistryKey("Quarvex Tech");
        // A null entry deletes the whole section, so nothing stored there by an earlier test
        // reaches this one.
        WriteProfileString("AllNetsInfo", nullptr, nullptr);
        h.Fill("btg");
        h.genetic->population = 4;
        infos = {Solution(1, 0, 0, kNoValueDifference, -1), Solution(2, 2, 50, 3.0, 4),
                 Solution(3, 1, 70, 1.0, 9), Solution(4, 3, 40, 2.0, 2)};
    }
    void TearDown() override
    {
        // The view holds pointers into the harness, so it goes before the base class cleans up.
        view.reset();
        ViewsServerTest::TearDown();
    }
    CViewAllSolutionsInfo& Open()
    {
        auto made = std::make_unique<CViewAllSolutionsInfo>();
        // Set before Create because the rows are already there when Open returns. Positions count
        // from 0, and FALSE answers one past the end.
        made->m_ReadSolution = [this](int i, TSolutionInfo* info) {
            if (i >= static_cast<int>(infos.size())) return FALSE;
            *info = infos[static_cast<size_t>(i)];
            return TRUE;
        };
        EXPECT_TRUE(made->Create(&h.parent, &h.viewArea, &h.engines, &h.progMngr));
        view = std::move(made);
        return *view;
    }
    std::vector<std::string> Column(int column)
    {
        std::vector<std::string> out;
        for (int row = 0; row < view->GetList().GetItemCount(); ++row)
            out.push_back(view->GetList().GetItemText(row, column).GetString());
        return out;
    }
    void ClickHeading(int column)
    {
        // SendMessage returns only after the view has handled the click, so the address of this
        // local stays valid long enough.
        NMLISTVIEW notice{};
        notice.iSubItem = column;
        view->SendMessage(UM_LISTCOLUMNCLICK, static_cast<WPARAM>(view->GetList().GetListId()),
                          reinterpret_cast<LPARAM>(&notice));
    }

    std::vector<TSolutionInfo> infos;
    std::unique_ptr<CViewAllSolutionsInfo> view;
};

} // namespace

TEST_F(AllSolutionsTest, AHeadingClickedTwiceInvertsAndTheSortSurvivesTheView)
{
    Open();
    EXPECT_EQ(Column(1), (std::vector<std::string>{"1  ", "2  ", "3  ", "4  "}));
    EXPECT_EQ(view->GetList().GetColumnCount(), 10);
    ClickHeading(2);
    EXPECT_EQ(Column(2), (std::vector<std::string>{"1  ", "2  ", "3  ", "na  "}));
    ClickHeading(2);
    EXPECT_EQ(Column(2), (std::vector<std::string>{"3  ", "2  ", "1  ", "na  "}));
    // Another list's heading changes nothing.
    NMLISTVIEW notice{};
    notice.iSubItem = 3;
    view->SendMessage(UM_LISTCOLUMNCLICK, static_cast<WPARAM>(view->GetList().GetListId() + 1),
                      reinterpret_cast<LPARAM>(&notice));
    EXPECT_EQ(view->GetSortColumn(), 2);
    // Destroyed first, so column 2 and order 1 below cannot come from the old object.
    view.reset();
    Open();
    EXPECT_EQ(view->GetSortColumn(), 2);
    EXPECT_EQ(view->GetSortOrder(), 1);
    EXPECT_EQ(Column(2), (std::vector<std::string>{"3  ", "2  ", "1  ", "na  "}));
}

TEST_F(AllSolutionsTest, TheEpochsColumnFollowsTheOptimiserAndASortByItFallsBack)
{
    h.genetic->optimizeEpochs = TRUE;
    Open();
    EXPECT_EQ(view->GetList().GetColumnCount(), 11);
    ClickHeading(kEpochsColumn);
    EXPECT_EQ(view->GetSortColumn(), kEpochsColumn);
    // The column vanishes while the list is sorted by it. Columns 0 to 9 remain, and the sort
    // column goes to -1 for none.
    h.genetic->optimizeEpochs = FALSE;
    view->SendMessage(UM_SOLUTIONSCHANGED, 0, 0);
    EXPECT_EQ(view->GetList().GetColumnCount(), 10);
    EXPECT_EQ(view->GetSortColumn(), -1);
}

TEST_F(AllSolutionsTest, ADoubleClickOpensTheSolutionInItsView)
{
    std::vector<TViewRequest> requests;
    h.mainView.onViewRequest = [&](const TViewRequest& r) { requests.push_back(r); };
    Open();
    view->GetList().SelectItem(2, FALSE);
    NMHDR header{view->GetList().m_hWnd, IDC_SOLUTIONS_LIST, static_cast<UINT>(NM_DBLCLK)};
    view->SendMessage(WM_NOTIFY, IDC_SOLUTIONS_LIST, reinterpret_cast<LPARAM>(&header));
    PumpUntilIdle();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].dwView, kCurrentSolutionView);
    EXPECT_EQ(requests[0].Text, "");
    EXPECT_EQ(requests[0].nValue1, -1);
    // The value is a position counted from 0: row 2 of the unsorted list holds the solution whose
    // index is 3.
    EXPECT_EQ(requests[0].nValue2, 2);
}

TEST_F(AllSolutionsTest, OnlyADraggedWidthIsStored)
{
    Open();
    // No stored width would be -5, so getting the default back proves that building the columns
    // wrote no entry.
    EXPECT_EQ(GetProfileInt("AllNetsInfo", "Column3Width", -5), static_cast<UINT>(-5)) << "built widths";
    view->SendMessage(UM_LISTCOLUMNWIDTH, 3, 91);
    EXPECT_EQ(GetProfileInt("AllNetsInfo", "Column3Width", -5), 91u);
    view.reset();
    Open();
    EXPECT_EQ(view->GetList().GetColumnWidth(3), 91);
}
