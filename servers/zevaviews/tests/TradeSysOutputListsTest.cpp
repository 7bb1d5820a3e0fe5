/*
 * Writes summary rows into a real report list and reads the control back, to tell when
 * WriteSummaryList keeps the rows it finds and when it builds them anew. The fixture supplies a
 * list with one name column and three value columns. Item data set on the first row serves as the
 * witness, since it is lost when that row is replaced.
 */
#include "servers/zevaviews/TradeSysOutputLists.h"

#include <gtest/gtest.h>

#include "platform/core/Messages.h"
#include "uilib/ListCtrlExt.h"

namespace {

// The columns have no records, so only the row names and their order come from the model. One text
// in every cell then shows which pass wrote it.
std::vector<TSummaryRow> SummaryRowsNamed(bool breakdown, const char* value)
{
    const TSummaryColumn none[kSummaryColumns] = {};
    std::vector<TSummaryRow> rows = BuildSummaryRows(none, false, breakdown);
    for (TSummaryRow& row : rows)
        for (CString& v : row.values)
            v = value;
    return rows;
}

class SummaryListWriting : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_host.CreateEx(0, nullptr, "host", WS_POPUP, 0, 0, 500, 300, nullptr, nullptr));
        ASSERT_TRUE(m_list.Create(WS_CHILD | LVS_REPORT, CRect(0, 0, 480, 280), &m_host, 5016));
        m_list.InsertColumn(0, "Variable", LVCFMT_LEFT, 165);
        for (const char* heading : {"Tot Results", "Eval Results", "Test Results"})
            m_list.InsertColumn(m_list.GetColumnCount(), heading, LVCFMT_RIGHT, 120);
    }
    void TearDown() override
    {
        // The list goes before its parent, and messages still queued are handled before the next
        // test starts.
        m_list.DestroyWindow();
        m_host.DestroyWindow();
        PumpUntilIdle();
    }
    CWnd m_host;
    CListCtrlExt m_list;
};

TEST_F(SummaryListWriting, NamesAreWrittenAnewOnlyWhenTheBreakdownChanges)
{
    struct Step {
        bool breakdown;
        BOOL rewritten;
        int rows;
    } const steps[] = {
        {false, TRUE, 39}, {false, FALSE, 39}, {true, TRUE, 91}, {true, FALSE, 91}, {false, TRUE, 39},
    };
    int index = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(index++);
        // A mark on the first row survives only when the rows are kept.
        if (m_list.GetItemCount() > 0) m_list.SetItemData(0, 77);
        CString value;
        value.Format("v%d", index);
        EXPECT_EQ(WriteSummaryList(m_list, SummaryRowsNamed(s.breakdown, value), s.breakdown), s.rewritten);
        ASSERT_EQ(m_list.GetItemCount(), s.rows);
        // The first pass starts with an empty list and sets no mark, hence the test on index.
        // Later, a lost mark must go together with a TRUE result.
        EXPECT_EQ(m_list.GetItemData(0) == 77u, index > 1 && !s.rewritten);
        // Row 37 or 89, in the last column, shows that new values reach the end of the list even
        // when the names are kept.
        EXPECT_EQ(m_list.GetItemText(s.rows - 2, 3), value);
        // The breakdown puts a hidden row and a heading first, which moves this name from row 0 to
        // row 2.
        EXPECT_EQ(m_list.GetItemText(s.breakdown ? 2 : 0, 0), "Start Date/Time");
        if (s.breakdown) {
            EXPECT_EQ(m_list.GetItemText(67, 0), "Performance Summary: Short Trades");
        }
    }
    EmptySummaryValues(m_list);
    EXPECT_EQ(m_list.GetItemText(0, 1), "");
    EXPECT_EQ(m_list.GetItemText(0, 0), "Start Date/Time");
}

TEST_F(SummaryListWriting, MissingSectionsAreAddedToALongList)
{
    // A list holding only the headed all-trades rows gets the two sections added, not rewritten.
    const std::vector<TSummaryRow> rows = SummaryRowsNamed(true, "x");
    for (int i = 0; i < kSummaryBreakdownMainRows; ++i)
        m_list.InsertItem(i, rows[static_cast<size_t>(i)].name);
    m_list.SetItemData(0, 5);
    EXPECT_FALSE(WriteSummaryList(m_list, rows, true));
    EXPECT_EQ(m_list.GetItemCount(), 91);
    EXPECT_EQ(m_list.GetItemData(0), 5u);
    EXPECT_EQ(m_list.GetItemText(42, 0), "Performance Summary: Long Trades");
}

} // namespace
