/*
 * Checks how a window class's message map picks the handler for a message, a command or a
 * notification. Two small window classes, one derived from the other, log each handler that runs
 * and note the messages that reach the default procedure. The tests send messages to a real
 * message-only window and compare the result, the log and the defaults, mostly through a shared
 * table runner. The last test asks for command routing directly, without creating a window.
 */
#include "platform/core/MessageMap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Wnd.h"

namespace {

// Numbers from WM_APP up lie above WM_USER, so DefWindowProc below records them when no handler
// takes them.
constexpr UINT UM_A = WM_APP + 0x10;
constexpr UINT UM_B = WM_APP + 0x11;
constexpr UINT UM_C = WM_APP + 0x12;
// A list view's item-changed code: negative, as notification codes are.
constexpr UINT kItemChanged = 0u - 101u;
constexpr WORD kEditChange = 0x0300;

class CBaseWnd : public CWnd {
public:
    // Tests clear both lists before a send, so what they hold afterwards belongs to that send
    // alone.
    std::vector<std::string> log;
    std::vector<UINT> defaults;

protected:
    afx_msg LRESULT OnA(WPARAM, LPARAM)
    {
        log.push_back("base A");
        return 1;
    }
    // The result depends on wParam, which proves that the parameter arrives: 3 gives 5.
    afx_msg LRESULT OnB(WPARAM w, LPARAM)
    {
        log.push_back("base B");
        return 2 + static_cast<LRESULT>(w);
    }
    afx_msg void OnCmd100() { log.push_back("base 100"); }
    // Logs and then calls the base handler, so one WM_TIMER shows up in both lists.
    afx_msg void OnTimer(UINT_PTR id)
    {
        log.push_back("timer " + std::to_string(id));
        CWnd::OnTimer(id);
    }
    // Records just the kinds of message the tests send. Creation and other system messages also
    // come through here and would otherwise spoil the comparison with a single expected entry.
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message >= WM_USER || message == WM_COMMAND || message == WM_NOTIFY || message == WM_TIMER)
            defaults.push_back(message);
        return CWnd::DefWindowProc(message, wParam, lParam);
    }
    DECLARE_MESSAGE_MAP()
};

// Names CWnd as the next map to search, which is where a message goes when no entry here fits.
BEGIN_MESSAGE_MAP(CBaseWnd, CWnd)
ON_MESSAGE(UM_A, &CBaseWnd::OnA)
ON_MESSAGE(UM_B, &CBaseWnd::OnB)
ON_COMMAND(100, &CBaseWnd::OnCmd100)
ON_WM_TIMER()
END_MESSAGE_MAP()

const UINT s_registered = RegisterWindowMessage("QxTest.MessageMap.Registered");

class CDerivedWnd : public CBaseWnd {
public:
    // Stored and compared but not dereferenced, because the test passes a pointer to something
    // that is no CCmdUI.
    CCmdUI* lastUpdate = nullptr;

protected:
    afx_msg LRESULT OnA2(WPARAM, LPARAM)
    {
        log.push_back("derived A");
        return 10;
    }
    afx_msg void OnRange(UINT id) { log.push_back("range " + std::to_string(id)); }
    afx_msg void OnEditChange() { log.push_back("edit change"); }
    afx_msg LRESULT OnRegistered(WPARAM, LPARAM)
    {
        log.push_back("registered");
        return 33;
    }
    // A notification handler returns nothing; what it writes through result becomes the return
    // value of SendMessage, here 5.
    afx_msg void OnItemChanged(NMHDR* hdr, LRESULT* result)
    {
        log.push_back("item changed " + std::to_string(hdr->idFrom));
        *result = 5;
    }
    afx_msg void OnItemChangedRange(UINT id, NMHDR*, LRESULT* result)
    {
        log.push_back("item range " + std::to_string(id));
        *result = 6;
    }
    afx_msg void OnUpdate500(CCmdUI* ui) { lastUpdate = ui; }
    DECLARE_MESSAGE_MAP()
};

// This map is searched before that of CBaseWnd. UM_A is in both, so the derived handler hides the
// base one, while UM_B and command 100 are found a step further on.
BEGIN_MESSAGE_MAP(CDerivedWnd, CBaseWnd)
ON_MESSAGE(UM_A, &CDerivedWnd::OnA2)
ON_COMMAND_RANGE(200, 209, &CDerivedWnd::OnRange)
ON_CONTROL(kEditChange, 600, &CDerivedWnd::OnEditChange)
ON_REGISTERED_MESSAGE(s_registered, &CDerivedWnd::OnRegistered)
ON_NOTIFY(kItemChanged, 300, &CDerivedWnd::OnItemChanged)
ON_NOTIFY_RANGE(kItemChanged, 400, 409, &CDerivedWnd::OnItemChangedRange)
ON_UPDATE_COMMAND_UI(500, &CDerivedWnd::OnUpdate500)
END_MESSAGE_MAP()

struct Case {
    const char* name;
    UINT message;
    WPARAM wParam;
    // What SendMessage must return: the handler's own value for a plain message, 1 for a command
    // that was handled and 0 for one that was not.
    LRESULT result;
    const char* handled; // the log line, or nullptr when the default procedure gets the message
};

// Sends every row and expects exactly one of two outcomes: a single log line and nothing at the
// default procedure, or an empty log and the message itself at the default. lParam is 0
// throughout, so rows differ in message and wParam alone.
template <class W> void RunCases(W& w, const std::vector<Case>& cases)
{
    for (const auto& c : cases) {
        w.log.clear();
        w.defaults.clear();
        EXPECT_EQ(w.SendMessage(c.message, c.wParam, 0), c.result) << c.name;
        if (c.handled) {
            EXPECT_EQ(w.log, std::vector<std::string>{c.handled}) << c.name;
            EXPECT_TRUE(w.defaults.empty()) << c.name << ": a handled message reached the default";
        } else {
            EXPECT_TRUE(w.log.empty()) << c.name;
            EXPECT_EQ(w.defaults, std::vector<UINT>{c.message}) << c.name;
        }
    }
}

TEST(MessageMap, DerivedEntriesWinThenBaseEntriesThenTheDefault)
{
    CDerivedWnd w;
    ASSERT_TRUE(w.CreateMessageWindow());
    // MAKEWPARAM puts the id in the low word and the notification code in the high word. A range
    // includes both of its ends, so 200 and 209 match and 210 does not; id 600 matches only
    // together with its code.
    RunCases(w, {
                    {"derived overrides base", UM_A, 0, 10, "derived A"},
                    {"inherited from base", UM_B, 3, 5, "base B"},
                    {"unhandled", UM_C, 0, 0, nullptr},
                    {"base command", WM_COMMAND, MAKEWPARAM(100, 0), 1, "base 100"},
                    {"range start", WM_COMMAND, MAKEWPARAM(200, 0), 1, "range 200"},
                    {"range end", WM_COMMAND, MAKEWPARAM(209, 0), 1, "range 209"},
                    {"past the range", WM_COMMAND, MAKEWPARAM(210, 0), 0, nullptr},
                    {"control code", WM_COMMAND, MAKEWPARAM(600, kEditChange), 1, "edit change"},
                    {"other code of that control", WM_COMMAND, MAKEWPARAM(600, 0), 0, nullptr},
                    {"registered message", s_registered, 0, 33, "registered"},
                });

    // A base handler that calls its base reaches the default procedure through Default().
    w.log.clear();
    w.defaults.clear();
    w.SendMessage(WM_TIMER, 9, 0);
    EXPECT_EQ(w.log, std::vector<std::string>{"timer 9"});
    EXPECT_EQ(w.defaults, std::vector<UINT>{WM_TIMER});
    w.DestroyWindow();
}

TEST(MessageMap, BaseClassSeesOnlyItsOwnEntries)
{
    CBaseWnd w;
    ASSERT_TRUE(w.CreateMessageWindow());
    // A base object must not see the derived map: 205 lies inside the derived range and still goes
    // to the default.
    RunCases(w, {
                    {"own handler", UM_A, 0, 1, "base A"},
                    {"derived range is not here", WM_COMMAND, MAKEWPARAM(205, 0), 0, nullptr},
                    {"derived registered message is not here", s_registered, 0, 0, nullptr},
                });
    w.DestroyWindow();
}

TEST(MessageMap, NotificationsAreRoutedByCodeAndId)
{
    CDerivedWnd w;
    ASSERT_TRUE(w.CreateMessageWindow());
    // Code and id must both fit. Id 300 with a neighbouring code finds nothing, and neither does
    // 410, one past the range 400 to 409.
    struct NotifyCase {
        UINT_PTR id;
        UINT code;
        LRESULT result;
        const char* handled;
    } cases[] = {
        {300, kItemChanged, 5, "item changed 300"},
        {404, kItemChanged, 6, "item range 404"},
        {300, kItemChanged - 1, 0, nullptr},
        {410, kItemChanged, 0, nullptr},
    };
    for (const auto& c : cases) {
        w.log.clear();
        w.defaults.clear();
        // The header lives on the stack, which is enough because SendMessage returns after the
        // handler is done with it.
        NMHDR hdr{w.m_hWnd, c.id, c.code};
        EXPECT_EQ(w.SendMessage(WM_NOTIFY, c.id, reinterpret_cast<LPARAM>(&hdr)), c.result) << c.id;
        if (c.handled)
            EXPECT_EQ(w.log, std::vector<std::string>{c.handled});
        else
            EXPECT_EQ(w.defaults, std::vector<UINT>{WM_NOTIFY});
    }
    w.DestroyWindow();
}

TEST(MessageMap, OnCmdMsgReportsOrCallsTheHandler)
{
    CDerivedWnd w;
    // With an info structure OnCmdMsg reports target and map entry instead of calling the handler.
    // Id 205 yields the entry that covers 200 to 209.
    AFX_CMDHANDLERINFO info{};
    EXPECT_TRUE(w.OnCmdMsg(205, CN_COMMAND, nullptr, &info));
    EXPECT_EQ(info.pTarget, &w);
    ASSERT_NE(info.pEntry, nullptr);
    EXPECT_EQ(info.pEntry->nID, 200u);
    EXPECT_EQ(info.pEntry->nLastID, 209u);
    EXPECT_TRUE(w.log.empty()) << "asking for the handler does not call it";

    EXPECT_TRUE(w.OnCmdMsg(100, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(w.log, std::vector<std::string>{"base 100"});

    int token = 0;
    auto* ui = reinterpret_cast<CCmdUI*>(&token);
    EXPECT_TRUE(w.OnCmdMsg(500, CN_UPDATE_COMMAND_UI, ui, nullptr));
    EXPECT_EQ(w.lastUpdate, ui);
    // Entries are matched by code as well as id, so an id known for updates is not found as a
    // command, nor the other way round.
    EXPECT_FALSE(w.OnCmdMsg(500, CN_COMMAND, nullptr, nullptr)) << "an update handler is not a command";
    EXPECT_FALSE(w.OnCmdMsg(100, CN_UPDATE_COMMAND_UI, ui, nullptr)) << "a command is not an update handler";
}

} // namespace
