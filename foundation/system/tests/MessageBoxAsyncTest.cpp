/*
 * Checks where an asynchronous message box ends up: with the program manager's main view, which
 * may suppress it, or in the platform's box when there is no manager. ShowMessageBoxAsync returns
 * before the box appears, so each test waits for a counter or a recorded message before it reads
 * the results.
 */
#include "foundation/system/MessageBoxAsync.h"

#include <gtest/gtest.h>

#include <atomic>

#include "foundation/base/StringTable.h"
#include "foundation/programs/BaseProgMgr.h"
#include "foundation/system/tests/RecordingWnd.h"
#include "platform/core/MessageBoxHook.h"

namespace {

constexpr LPCSTR kTask = "Tickerbook.dll (Display Error Message)";

// The main view's side of the two messages: it may suppress boxes and records what it shows.
struct MainView {
    CRecordingWnd wnd;
    std::atomic<int> suppress{0};
    std::vector<std::pair<std::string, UINT>> shown;
    std::atomic<int> shownCount{0};

    MainView()
    {
        // The handler captures this, so a MainView must stay where it was built.
        wnd.SetHandler([this](UINT message, WPARAM w, LPARAM l) -> LRESULT {
            // The query passes the address of an int in its last parameter; the answer goes there,
            // not into the return value.
            if (message == UM_QUERYSTATE && w == 1) *reinterpret_cast<int*>(l) = suppress.load();
            if (message == UM_SHOWMESSAGEONCE) {
                shown.emplace_back(reinterpret_cast<const char*>(w), static_cast<UINT>(l));
                // Raised only after the entry is stored, so a test that has seen the new count can
                // read the vector.
                ++shownCount;
            }
            return 1;
        });
    }
};

} // namespace

TEST(ShowMessageBoxAsync, TheMainViewShowsTheTextUnlessItSuppressesBoxes)
{
    CBaseProgMgr manager("Software\\Quarvex Tech\\ZEVA\\", 30);
    MainView view;
    manager.SetMainView(&view.wnd);

    ASSERT_TRUE(ShowMessageBoxAsync(&manager, "first", 1, MB_OK, kTask));
    ASSERT_TRUE(CRecordingWnd::WaitFor([&] { return view.shownCount == 1; }));
    EXPECT_EQ(view.shown[0], (std::pair<std::string, UINT>{"first", MB_OK}));
    EXPECT_EQ(view.wnd.Messages(UM_QUERYSTATE).size(), 1u);

    view.suppress = 1;
    ASSERT_TRUE(ShowMessageBoxAsync(&manager, "asked", 1, MB_OK, kTask));
    // Nothing is shown here, so the second query is the sign that the request was handled. The
    // entry at index 1 below being "always" proves that "asked" was dropped.
    ASSERT_TRUE(CRecordingWnd::WaitFor([&] { return view.wnd.Messages(UM_QUERYSTATE).size() == 2; }));
    // Not asking first shows it whatever the main view would have said.
    ASSERT_TRUE(ShowMessageBoxAsync(&manager, "always", 0, MB_ICONWARNING, kTask));
    ASSERT_TRUE(CRecordingWnd::WaitFor([&] { return view.shownCount == 2; }));
    EXPECT_EQ(view.shown[1], (std::pair<std::string, UINT>{"always", MB_ICONWARNING}));
    // Still two: a third argument of 0 skips the query.
    EXPECT_EQ(view.wnd.Messages(UM_QUERYSTATE).size(), 2u);
}

TEST(ShowMessageBoxAsync, WithoutAProgramManagerThePlatformBoxShowsIt)
{
    ScopedMessageBoxRecorder boxes;
    ASSERT_TRUE(ShowMessageBoxAsync(nullptr, "plain", 1, MB_OK, kTask));
    ASSERT_TRUE(CRecordingWnd::WaitFor([&] { return boxes.Count() == 1; }));
    EXPECT_EQ(boxes.Calls()[0].text, "plain");
}

TEST(ShowMessageBoxAsync, AStringTableIdentifierShowsItsText)
{
    // Static arrays stay valid after the test returns, while the tables remain registered.
    static const TStringTableEntry kStrings[] = {{8100, "Failed to Get Nets\nInterface for Training"},
                                                 {8101, "first text"}};
    static const TStringTableEntry kLater[] = {{8101, "Error with Data.  Cannot Initialize Nets."}};
    AddStringTable(kStrings);
    AddStringTable(kLater);
    ScopedMessageBoxRecorder boxes;
    // The unsigned suffix selects the overload that takes an identifier instead of a text.
    ASSERT_TRUE(ShowMessageBoxAsync(nullptr, 8100u, 0, MB_OK, kTask));
    ASSERT_TRUE(CRecordingWnd::WaitFor([&] { return boxes.Count() == 1; }));
    EXPECT_EQ(boxes.Calls()[0].text, "Failed to Get Nets\nInterface for Training");
    // The later table wins for an identifier given twice.
    ASSERT_TRUE(ShowMessageBoxAsync(nullptr, 8101u, 0, MB_OK, kTask));
    ASSERT_TRUE(CRecordingWnd::WaitFor([&] { return boxes.Count() == 2; }));
    EXPECT_EQ(boxes.Calls()[1].text, "Error with Data.  Cannot Initialize Nets.");
    // An identifier that no table holds shows nothing.
    EXPECT_FALSE(ShowMessageBoxAsync(nullptr, 8199u, 0, MB_OK, kTask));
    // Filled beforehand to show that a failed load empties the string.
    CString text = "left over";
    EXPECT_FALSE(LoadStringResource(8199, text));
    EXPECT_TRUE(text.IsEmpty());
    // Waits until no box is pending while the recorder still exists, so that none outlives this
    // test.
    EXPECT_TRUE(CRecordingWnd::WaitFor([] { return GetPendingMessageBoxCount() == 0; }));
}
