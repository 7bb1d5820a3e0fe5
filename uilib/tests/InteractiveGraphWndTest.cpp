/*
 * Checks the two halves of the interactive graph: the free function that draws a line where a new
 * day begins, and the window that passes mouse moves and context menu commands on to others. The
 * separator tests draw into a canvas in memory and need no window. The window tests use a parent
 * that records what it receives, and a modal hook that operates the popup menu with posted keys.
 * Reports and commands are checked after the message queue has been pumped.
 */
#include "uilib/InteractiveGraphWnd.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/core/MessageMap.h"
#include "platform/core/WinMessages.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/TextOutHook.h"
#include "platform/gui/tests/OffscreenApplication.h"
#include "uilib/tests/GraphTestParent.h"
#include "uilib/tests/UilibTestsResource.h"

namespace {

constexpr int kInteractiveGraphId = 4087;
constexpr COLORREF kSeparatorColor = RGB(0, 0, 255);
// Noon UTC, so that the calendar day is the same in every zone within eleven hours of it.
constexpr __int64 kMarch6Noon = 1772798400;
constexpr __int64 kHour = 3600;
constexpr __int64 kDay = 24 * kHour;

// The canvas is declared first because the device context is taken from it. The destructor's body
// runs before the members go, so the temporary CDC wrapper is dropped while the canvas still
// exists.
struct SeparatorCanvas {
    qxtest::MemoryCanvas canvas{300, 60};
    CDC* dc = CDC::FromHandle(canvas.dc());
    ~SeparatorCanvas() { CDC::DeleteTempMap(); }
};

// The axis points into the vector and copies nothing, so the times must outlive the axis that is
// returned.
stGraphAxis SeparatorAxis(const std::vector<__int64>& times)
{
    stGraphAxis axis;
    axis.Times = times.data();
    axis.TimeCount = static_cast<int>(times.size());
    axis.TimesShown = axis.TimeCount;
    axis.GridPenStyle = PS_SOLID;
    axis.GridColor = kSeparatorColor;
    axis.GridWidth = 1;
    axis.ShowLabels = 1;
    return axis;
}

// Counts the pixels of one row that have the separator colour, so a line one pixel wide counts
// once.
int CountSeparatorColumns(const qxtest::MemoryCanvas& canvas, int y)
{
    int count = 0;
    for (char c : canvas.Row(y, kSeparatorColor))
        count += c == '#';
    return count;
}

} // namespace

TEST(InteractiveGraphWnd, NewDayGetsOneSeparatorAtItsShareOfTheWidthAndATwoDigitLabel)
{
    // The first two times share a day and the third falls on the next, so the change comes at
    // index 2 of 3.
    const std::vector<__int64> times = {kMarch6Noon, kMarch6Noon + kHour, kMarch6Noon + kDay};
    SeparatorCanvas c;
    stGraphAxis axis = SeparatorAxis(times);
    qxtest::TextRecorder text;
    DrawDaySeparators(c.dc, 0, 0, 300, 60, axis);
    // 2 / 3 of 300 pixels.
    EXPECT_EQ(c.canvas.at(200, 30), kSeparatorColor);
    EXPECT_EQ(CountSeparatorColumns(c.canvas, 30), 1);
    ASSERT_EQ(text.records.size(), 1u);
    EXPECT_EQ(text.records[0].text, "07");
    // The label stands at least 4 pixels to the right of its line and ends at the bottom of the
    // drawing area.
    EXPECT_GE(text.records[0].rect.left, 204);
    EXPECT_EQ(text.records[0].rect.bottom, 60);

    // Without labels the line alone.
    axis.ShowLabels = 0;
    qxtest::TextRecorder unlabelled;
    DrawDaySeparators(c.dc, 0, 0, 300, 60, axis);
    EXPECT_TRUE(unlabelled.records.empty());
}

TEST(InteractiveGraphWnd, TooFewTimesOrOneDayDrawNoSeparator)
{
    // The first case does cross into a new day, so it is the number of points that stops the line;
    // three are enough in the test above.
    const std::vector<std::vector<__int64>> cases = {
        {kMarch6Noon, kMarch6Noon + kDay},                           // two points
        {kMarch6Noon, kMarch6Noon + kHour, kMarch6Noon + 2 * kHour}, // one day
        {},                                                          // no times
    };
    for (const auto& times : cases) {
        SeparatorCanvas c;
        qxtest::TextRecorder text;
        DrawDaySeparators(c.dc, 0, 0, 300, 60, SeparatorAxis(times));
        EXPECT_EQ(CountSeparatorColumns(c.canvas, 30), 0) << times.size();
        EXPECT_TRUE(text.records.empty());
    }
}

namespace {

class InteractiveGraphTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(
            parent.CreateEx(0, nullptr, "Parent", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
        ASSERT_TRUE(graph.CreateEx(0, "CInteractiveGraphWnd", "", WS_CHILD | WS_VISIBLE, 0, 0, 200, 100,
                                   parent.m_hWnd, reinterpret_cast<HMENU>(kInteractiveGraphId)));
    }
    void TearDown() override
    {
        // The hook refers to this fixture, so it is cleared first, even after a test that stopped
        // halfway.
        QxSetModalHook({});
        graph.DestroyWindow();
        parent.DestroyWindow();
        PumpUntilIdle();
    }
    // Right click from the keyboard; answers whether a menu opened.
    bool OpenMenu()
    {
        bool opened = false;
        // Runs when the popup opens. The keys are posted and not sent, so that the menu's own loop
        // takes them after the hook returns: Down marks the first item and Return chooses it.
        QxSetModalHook([&](HWND popup) {
            opened = true;
            // A copy taken at this moment shows what had been prepared before the menu opened,
            // which the final list could not tell.
            preparedWhenOpened = parent.prepared;
            PostMessage(popup, WM_KEYDOWN, VK_DOWN, 0);
            PostMessage(popup, WM_KEYDOWN, VK_RETURN, 0);
        });
        // A position of -1, -1 is how Windows marks a context menu asked for by keyboard.
        graph.SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(graph.m_hWnd), MAKELPARAM(-1, -1));
        QxSetModalHook({});
        // Lets the chosen command reach its window before the test looks for it.
        PumpUntilIdle();
        return opened;
    }

    CGraphTestParent parent;
    CInteractiveGraphWnd graph;
    std::vector<LPARAM> preparedWhenOpened;
};

} // namespace

TEST_F(InteractiveGraphTest, MouseMovesReachTheParentWithTheControlIdAndTheirOwnPoint)
{
    // Two moves are made before any message is pumped. If the parent were to read the graph's
    // current position on arrival, both reports would say 56, 78; each has to carry its own point.
    graph.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(12, 34));
    graph.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(56, 78));
    EXPECT_EQ(graph.m_nMouseX, 56);
    EXPECT_EQ(graph.m_nMouseY, 78);
    PumpUntilIdle();
    EXPECT_EQ(parent.reportIds, (std::vector<WPARAM>{kInteractiveGraphId, kInteractiveGraphId}));
    ASSERT_EQ(parent.reportPoints.size(), 2u);
    EXPECT_EQ(parent.reportPoints[0].x, 12);
    EXPECT_EQ(parent.reportPoints[0].y, 34);
    EXPECT_EQ(parent.reportPoints[1].x, 56);
}

TEST_F(InteractiveGraphTest, RightClicksWithoutAMenuAreIgnored)
{
    // Three ways to have no menu: none was ever set, the id is kNoMenu, or the menu is valid but
    // switched off. In none of them may the parent be asked to prepare one.
    EXPECT_FALSE(OpenMenu());
    graph.SetContextMenu(TRUE, CInteractiveGraphWnd::kNoMenu, nullptr);
    EXPECT_FALSE(OpenMenu());
    graph.SetContextMenu(FALSE, IDR_GRAPH_MENU, nullptr);
    EXPECT_FALSE(OpenMenu());
    EXPECT_TRUE(parent.prepared.empty());
    EXPECT_TRUE(parent.commands.empty());
}

TEST_F(InteractiveGraphTest, TheParentPreparesTheMenuWithTheCookieBeforeItOpens)
{
    graph.SetContextMenu(TRUE, IDR_GRAPH_MENU, nullptr);
    ASSERT_TRUE(OpenMenu());
    // A list with the cookie once: the parent is asked a single time, and the value lets it tell
    // whose menu it is.
    const std::vector<LPARAM> cookie = {static_cast<LPARAM>(graph.m_nMenuCookie)};
    EXPECT_EQ(preparedWhenOpened, cookie);
    EXPECT_EQ(parent.commands, (std::vector<UINT>{ID_GRAPH_COPY}));
}

TEST_F(InteractiveGraphTest, CommandsGoToTheGivenTarget)
{
    CGraphTestParent target;
    ASSERT_TRUE(target.CreateEx(0, nullptr, "Target", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    graph.SetContextMenu(TRUE, IDR_GRAPH_MENU, &target);
    ASSERT_TRUE(OpenMenu());
    // A separate target takes over the commands alone; preparing the menu stays with the parent.
    EXPECT_EQ(parent.prepared.size(), 1u);
    EXPECT_TRUE(parent.commands.empty());
    EXPECT_EQ(target.commands, (std::vector<UINT>{ID_GRAPH_COPY}));
    target.DestroyWindow();
}
