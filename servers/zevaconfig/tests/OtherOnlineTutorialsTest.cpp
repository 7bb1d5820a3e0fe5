/*
 * Shows the real tutorials page against a loopback server and checks its rows, colours,
 * placeholder texts and the handling of clicks. Make shows the page, which starts a worker unless
 * the program is offline. Retrieved then waits for the worker and pumps messages, and the list can
 * be examined only after that. Clicks are sent as list notifications, and their effects are looked
 * for in the list, in the opener's recorded arguments and in the visited file.
 */
#include "servers/zevaconfig/OtherOnlineTutorials.h"

#include <gtest/gtest.h>

#include "platform/gui/Surface.h"
#include "platform/gui/tests/OffscreenApplication.h"
#include "servers/zevaconfig/ZEVAConfigResource.h"
#include "servers/zevaconfig/tests/TutorialsTestRig.h"

using namespace configrig;

namespace {

using TutorialsTest = TutorialsPageTest;

struct TRowText {
    std::string heading, title, size;
    bool operator==(const TRowText&) const = default;
};

// Starts at column 1, since column 0 holds the visited mark and no text.
std::vector<TRowText> RowTexts(CListCtrlExt& list)
{
    std::vector<TRowText> rows;
    for (int i = 0; i < list.GetItemCount(); ++i)
        rows.push_back({list.GetItemText(i, 1).GetString(), list.GetItemText(i, 2).GetString(),
                        list.GetItemText(i, 3).GetString()});
    return rows;
}

// Compares the whole text of each drawing call, so part of a longer line does not count.
bool Drew(const std::vector<QxTextOutRecord>& records, const char* text)
{
    for (const auto& r : records)
        if (r.text == text) return true;
    return false;
}

// What the list shows while it has no rows, line by line.
bool ShowsPlaceholder(CListCtrlExt& list, const std::string& text)
{
    // The recorder must exist before the repaint, and UpdateWindow paints before it returns, so
    // the records are complete when they are searched.
    qxtest::TextRecorder recorder;
    list.Invalidate();
    list.UpdateWindow();
    // Accepts the text drawn in one call or line by line. In the second case each piece between
    // line breaks must have been drawn, and the piece after the last break is checked at the end.
    if (Drew(recorder.records, text.c_str())) return true;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        if (!Drew(recorder.records, text.substr(start, end - start).c_str())) return false;
    return Drew(recorder.records, text.substr(start).c_str());
}

// Sends the notification the list would send to its parent. SendMessage returns after the page has
// handled it, so the results can be checked at once.
void ClickRow(COtherOnlineTutorials& page, int item, int subItem)
{
    NMITEMACTIVATE click{};
    click.hdr.hwndFrom = page.m_List.GetSafeHwnd();
    click.hdr.idFrom = IDC_TUTORIALS_LIST;
    click.hdr.code = static_cast<UINT>(NM_CLICK);
    click.iItem = item;
    click.iSubItem = subItem;
    page.SendMessage(WM_NOTIFY, IDC_TUTORIALS_LIST, reinterpret_cast<LPARAM>(&click));
}

} // namespace

TEST_F(TutorialsTest, TheListShowsTheGroupsOfTheServedPage)
{
    m_server.AnswerWithFile(kTutorialsTarget, kTutorialsFixture);
    COtherOnlineTutorials* page = Make();
    Retrieved();
    // Each group is a heading row, its tutorials and an empty row before the next group. Four
    // tutorials in three groups make 3 + 4 + 2 = 9 rows, with no empty row at the end. The spaces
    // after KB are part of the text.
    const std::vector<TRowText> expected = {
        {"Basics", "", ""},
        {"", "Getting Started", "1,250.50 KB   "},
        {"", "Opening a Portfolio", "12.00 KB   "},
        {"", "", ""},
        {"Charts", "", ""},
        {"", "Reading the Charts", "300.00 KB   "},
        {"", "", ""},
        {"Basics", "", ""},
        {"", "More Basics", "45.25 KB   "},
    };
    EXPECT_EQ(RowTexts(page->m_List), expected);
    EXPECT_EQ(page->m_Entries.size(), 4u);
    EXPECT_EQ(page->m_strTutorialsURL, CString((m_server.Origin() + kTutorialsTarget).c_str()));
    ASSERT_EQ(m_server.RequestCount(), 1u);
    // The first showing tells about the basics once.
    ASSERT_EQ(m_boxes.size(), 1u);
    // rfind with position 0 finds the text only at the very start, so this tests how the message
    // begins.
    EXPECT_EQ(m_boxes[0].text.rfind("It is necessary that you cover the \"Basics\" Tutorials first\n", 0),
              0u);
}

TEST_F(TutorialsTest, HeadingAndSeparatorRowsAreColouredByTheirGroup)
{
    m_server.AnswerWithFile(kTutorialsTarget, kTutorialsFixture);
    COtherOnlineTutorials* page = Make();
    Retrieved();
    CListCtrlExt& list = page->m_List;
    list.Invalidate();
    list.UpdateWindow();
    // Takes one pixel near the cell's upper right corner, to read the background and not the text.
    const auto pixel = [&](int item, int subItem) {
        CRect cell;
        EXPECT_TRUE(list.GetCellRect(item, subItem, LVIR_BOUNDS, &cell));
        return QxWindowSurface(list.GetSafeHwnd())->Pixel(cell.right - 3, cell.top + 1);
    };
    // Separator rows take the colour of the row that would have followed.
    EXPECT_EQ(pixel(3, 2), page->GetRowColor(2));
    // The colour index starts again in each group. "Charts" has one tutorial with index 0, so its
    // separator takes index 1, while the separator after the two of "Basics" takes index 2.
    EXPECT_EQ(pixel(6, 2), page->GetRowColor(1));
    EXPECT_EQ(pixel(1, 3), page->GetRowColor(0));
    EXPECT_EQ(pixel(2, 3), page->GetRowColor(1));
    EXPECT_NE(page->GetRowColor(0), page->GetRowColor(1));
    // Heading rows are drawn in the page's scheme, not in the row colours.
    const COLORREF heading = pixel(0, 3);
    // Compared with both row colours, since a heading painted as an ordinary row could have either
    // one.
    EXPECT_NE(heading, page->GetRowColor(0));
    EXPECT_NE(heading, page->GetRowColor(1));
    EXPECT_EQ(pixel(7, 3), heading);
}

TEST_F(TutorialsTest, OfflineTheListSaysSoAndNothingIsFetched)
{
    m_server.AnswerWithFile(kTutorialsTarget, kTutorialsFixture);
    // Must come before Make, because showing the page is what would start the worker.
    SetOfflineMode(1);
    COtherOnlineTutorials* page = Make();
    EXPECT_EQ(COtherOnlineTutorials::RunningWorkers(), 0);
    PumpUntilIdle();
    EXPECT_EQ(page->m_List.GetItemCount(), 0);
    EXPECT_TRUE(ShowsPlaceholder(page->m_List, "Currently Offline\nOnline Tutorials not Available"));
    EXPECT_EQ(m_server.RequestCount(), 0u);
}

TEST_F(TutorialsTest, APageWithoutTutorialsSaysNoneWereFound)
{
    // The request succeeds but the table has no tutorial rows. This is a different outcome from
    // being offline and has its own text.
    m_server.Answer(kTutorialsTarget,
                    qxtest::Ok("<html><table><tr><td>Title</td><td>Size</td></tr></table>"));
    COtherOnlineTutorials* page = Make();
    Retrieved();
    EXPECT_EQ(page->m_List.GetItemCount(), 0);
    EXPECT_TRUE(ShowsPlaceholder(page->m_List, "No Tutorials Found"));
}

TEST_F(TutorialsTest, AClickOpensTheTutorialAndMarksItVisited)
{
    m_server.AnswerWithFile(kTutorialsTarget, kTutorialsFixture);
    COtherOnlineTutorials* page = Make();
    Retrieved();
    // The mark's column, a heading and a separator open nothing.
    for (auto [item, subItem] : {std::pair{1, 0}, std::pair{0, 2}, std::pair{3, 2}, std::pair{-1, 2}})
        ClickRow(*page, item, subItem);
    EXPECT_TRUE(qxtest::RecordedArgs(m_tmp / "opener").empty());
    // A cell that was never given anything may not exist, so a null cell counts as having no
    // image.
    EXPECT_EQ(page->m_List.GetCell(1, 0) ? page->m_List.GetCell(1, 0)->nImage : -1, -1);

    ClickRow(*page, 1, 2);
    const std::string address = m_server.Origin() + "/Tutorials/basics/start.htm";
    // The opener runs as a separate process and may finish after the click has been handled.
    ASSERT_TRUE(qxtest::WaitUntil([&] { return !qxtest::RecordedArgs(m_tmp / "opener").empty(); }));
    EXPECT_EQ(qxtest::RecordedArgs(m_tmp / "opener"), std::vector<std::string>{address});
    ASSERT_NE(page->m_List.GetCell(1, 0), nullptr);
    EXPECT_EQ(page->m_List.GetCell(1, 0)->nImage, 0);
    EXPECT_EQ(page->m_Visited, std::vector<CString>{"Getting Started"});
    // 24 bytes: version and count take 8, the length byte 0F takes 1 and "Getting Started" takes
    // 15.
    EXPECT_EQ(qxtest::ReadFile(m_tmp / "data/VisitedTutorials.inf"),
              std::string("\x01\x00\x00\x00\x01\x00\x00\x00\x0FGetting Started", 24));

    // A second page reads the first one's titles and marks them.
    m_page.reset();
    // The first page is gone by now, so the title can reach this one only through the file.
    page = Make();
    Retrieved();
    EXPECT_EQ(page->m_Visited, std::vector<CString>{"Getting Started"});
    ASSERT_NE(page->m_List.GetCell(1, 0), nullptr);
    EXPECT_EQ(page->m_List.GetCell(1, 0)->nImage, 0);
    EXPECT_EQ(page->m_List.GetCell(2, 0) ? page->m_List.GetCell(2, 0)->nImage : -1, -1);
    EXPECT_EQ(m_boxes.size(), 1u); // the first-time message only once
}

TEST_F(TutorialsTest, AnUnreadableVisitedFileIsReplacedOnTheNextOpenedTutorial)
{
    // Version 2 is refused by the reader, so the page starts with no visited titles.
    qxtest::WriteFile(m_tmp / "data/VisitedTutorials.inf",
                      std::string("\x02\x00\x00\x00\x01\x00\x00\x00\x01Z", 10));
    m_server.AnswerWithFile(kTutorialsTarget, kTutorialsFixture);
    COtherOnlineTutorials* page = Make();
    Retrieved();
    EXPECT_TRUE(page->m_Visited.empty());
    // Row 8 is "More Basics", the last tutorial in the list.
    ClickRow(*page, 8, 3);
    // The file is written anew as version one, with nothing of the old content kept: 8 + 1 + 11 =
    // 20 bytes.
    EXPECT_EQ(qxtest::ReadFile(m_tmp / "data/VisitedTutorials.inf"),
              std::string("\x01\x00\x00\x00\x01\x00\x00\x00\x0BMore Basics", 20));
}
