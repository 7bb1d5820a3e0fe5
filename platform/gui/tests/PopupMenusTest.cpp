/*
 * Runs pop-up menus, menu bars and the system menu with simulated mouse and keyboard input and
 * checks what their owner window receives. Tracking a menu blocks until it closes, so a test
 * installs its actions with QxSetModalHook first and they run inside the menu's loop. OwnerProc
 * logs the messages into g_owner, which the tests read after the loop has ended and PumpUntilIdle
 * has delivered posted commands. PopupMenus builds one owner and one menu per test, and
 * MenuBarKeys adds a bar with three menus for the keyboard cases. The last test needs no window
 * and looks up items in nested menus.
 */
#include <gtest/gtest.h>

#include <Qt>

#include <vector>

#include "platform/gui/Dialogs.h"
#include "platform/gui/Menus.h"
#include "platform/gui/SystemMetrics.h"
#include "platform/gui/tests/DialogsResource.h"
#include "platform/gui/tests/OffscreenApplication.h"
#include "platform/gui/tests/WindowTestKit.h"
#include "platform/module/ModuleState.h"

using namespace qxtest;

namespace {

constexpr UINT kDrawnA = 41001, kText = 41002, kDrawnGrey = 41003, kSubItem = 41004;

// The owner of the menus: answers WM_MEASUREITEM from the item data and logs what it is asked.
struct OwnerLog {
    // The structures are stored by value, because the pointers that come with the messages are
    // valid only while the message is handled.
    std::vector<MEASUREITEMSTRUCT> measured;
    std::vector<DRAWITEMSTRUCT> drawn;
    std::vector<UINT> commands;
    int initPopups = 0;
} g_owner;

LRESULT CALLBACK OwnerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_MEASUREITEM: {
        auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        // The low byte of the item data sets the width: 0x1180 gives 0x80 + 60 = 188 pixels and
        // 0x3320 gives 0x20 + 60 = 92. The entry is logged after the sizes are filled in.
        mis->itemWidth = static_cast<UINT>(mis->itemData & 0xFF) + 60;
        mis->itemHeight = 24;
        g_owner.measured.push_back(*mis);
        return TRUE;
    }
    case WM_DRAWITEM: {
        const auto* dis = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        g_owner.drawn.push_back(*dis);
        FillRect(dis->hDC, &dis->rcItem,
                 GetSysColorBrush((dis->itemState & ODS_SELECTED) ? COLOR_HIGHLIGHT : COLOR_INFOBK));
        return TRUE;
    }
    case WM_INITMENUPOPUP: ++g_owner.initPopups; return 0;
    case WM_COMMAND: g_owner.commands.push_back(LOWORD(wParam)); return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

POINT Centre(const RECT& r)
{
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// Gives each test a visible owner window and a menu with five positions: 0 owner-drawn, 1
// separator, 2 text, 3 grey owner-drawn, 4 submenu. Tests address items by these positions, so an
// item inserted in SetUp shifts them all.
class PopupMenus : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The log is global because the window procedure has no link to the fixture; clearing it
        // keeps messages of an earlier test out of the counts.
        g_owner = {};
        // A window class stays registered for the whole process and a second registration under
        // the same name fails, so the static initialiser runs it only once for all tests.
        static const bool registered = [] {
            WNDCLASSEX wc{};
            wc.cbSize = sizeof wc;
            wc.lpfnWndProc = &OwnerProc;
            wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_WINDOW + 1));
            wc.lpszClassName = "QxTestMenuOwner";
            return RegisterClassEx(&wc) != 0;
        }();
        ASSERT_TRUE(registered);
        m_owner = CreateWindowEx(0, "QxTestMenuOwner", "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 400,
                                 300, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(m_owner, nullptr);
        SetActiveWindow(m_owner);
        m_menu = CreatePopupMenu();
        // For an owner-drawn item the text parameter carries the item data, which comes back
        // unchanged in WM_MEASUREITEM and WM_DRAWITEM.
        AppendMenu(m_menu, MF_OWNERDRAW, kDrawnA, reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(0x1180)));
        AppendMenu(m_menu, MF_SEPARATOR, 0, nullptr);
        AppendMenu(m_menu, MF_STRING, kText, "&Text\tCtrl+T");
        AppendMenu(m_menu, MF_OWNERDRAW | MF_GRAYED, kDrawnGrey,
                   reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(0x3320)));
        const HMENU sub = CreatePopupMenu();
        AppendMenu(sub, MF_STRING, kSubItem, "Inner");
        // From here on the submenu belongs to m_menu, and DestroyMenu on m_menu frees it as well.
        AppendMenu(m_menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "&More");
    }
    void TearDown() override
    {
        // Clears the hook before anything else, so that no callback into a finished test runs
        // while messages are pumped below.
        QxSetModalHook({});
        DestroyMenu(m_menu);
        // A test may already have closed the window itself, as the system menu test does.
        if (IsWindow(m_owner)) DestroyWindow(m_owner);
        PumpUntilIdle();
        QxResetSystemTables();
    }
    // Opens the menu at (100, 100) with the hook acting inside its loop.
    UINT Track(std::function<void(HWND)> act, UINT flags = TPM_RETURNCMD)
    {
        // TrackPopupMenu returns only after the menu has closed, so the hook must be in place
        // before the call. It is removed afterwards because the callback may hold references to
        // the caller's locals. With TPM_RETURNCMD the result is the picked id, or 0 when the menu
        // was dismissed; without it the result only tells success.
        QxSetModalHook(std::move(act));
        const UINT picked = static_cast<UINT>(TrackPopupMenu(m_menu, flags, 100, 100, 0, m_owner, nullptr));
        QxSetModalHook({});
        return picked;
    }
    RECT ItemRect(UINT position, HMENU menu = nullptr)
    {
        RECT r{};
        // With no window given the rectangle is in screen coordinates, as Click expects. The call
        // succeeds only for a menu that is on display, so this helper is meant for use inside the
        // hook.
        EXPECT_TRUE(GetMenuItemRect(nullptr, menu ? menu : m_menu, position, &r));
        return r;
    }
    HWND m_owner = nullptr;
    HMENU m_menu = nullptr;
};

TEST_F(PopupMenus, OwnerDrawnItemsAreMeasuredAndDrawnWithTheirDataAndPicked)
{
    HWND popup = nullptr;
    const UINT picked = Track([&](HWND p) {
        popup = p;
        char cls[16];
        GetClassName(p, cls, sizeof cls);
        // The class name Windows gives to its menu windows.
        EXPECT_STREQ(cls, "#32768");
        EXPECT_NE(GetActiveWindow(), p) << "a pop-up never takes the activation";
        // The owner's measures lay the items out.
        const RECT first = ItemRect(0);
        EXPECT_EQ(first.bottom - first.top, 24);
        EXPECT_EQ(first.right - first.left, 0x80 + 60) << "the widest item sets the width";
        // The checks on g_owner.drawn need the items painted, and that has to happen before the
        // click closes the popup.
        Snapshot(p);
        Click(Centre(first));
    });
    EXPECT_EQ(picked, kDrawnA);
    EXPECT_FALSE(IsWindow(popup));
    // Only the menu itself was opened; its submenu never was, so it sent no message of its own.
    EXPECT_EQ(g_owner.initPopups, 1);

    // One measure for each owner-drawn item, in item order. The text item, the separator and the
    // submenu item are sized without asking the owner.
    ASSERT_EQ(g_owner.measured.size(), 2u);
    EXPECT_EQ(g_owner.measured[0].CtlType, static_cast<UINT>(ODT_MENU));
    EXPECT_EQ(g_owner.measured[0].itemID, kDrawnA);
    EXPECT_EQ(g_owner.measured[0].itemData, 0x1180u);
    EXPECT_EQ(g_owner.measured[1].itemData, 0x3320u);
    // An item may be drawn more than once, for instance when its selection changes, so the loop
    // checks every entry and the flags only demand that both items turned up.
    bool sawGrey = false, sawA = false;
    for (const auto& d : g_owner.drawn) {
        EXPECT_EQ(d.CtlType, static_cast<UINT>(ODT_MENU));
        // For menus this field carries the menu handle instead of a window.
        EXPECT_EQ(d.hwndItem, reinterpret_cast<HWND>(m_menu));
        if (d.itemID == kDrawnGrey) {
            sawGrey = true;
            EXPECT_EQ(d.itemData, 0x3320u);
            EXPECT_TRUE(d.itemState & ODS_GRAYED);
        }
        if (d.itemID == kDrawnA) {
            sawA = true;
            EXPECT_EQ(d.itemData, 0x1180u);
            EXPECT_EQ(d.rcItem.bottom - d.rcItem.top, 24);
        }
    }
    EXPECT_TRUE(sawA);
    EXPECT_TRUE(sawGrey);
}

TEST_F(PopupMenus, KeysClicksAndDismissal)
{
    struct Case {
        const char* what;
        std::function<void(HWND)> act;
        UINT expected;
    };
    const Case cases[] = {
        {"Down twice skips the separator",
         [](HWND) {
             // Nothing is selected at first: the first Down goes to position 0, the second passes
             // over the separator to the text item at position 2.
             KeyPress(Qt::Key_Down);
             KeyPress(Qt::Key_Down);
             KeyPress(Qt::Key_Return);
         },
         kText},
        {"a mnemonic picks its item", [](HWND) { KeyPress(Qt::Key_T, "t"); }, kText},
        {"Esc dismisses", [](HWND) { KeyPress(Qt::Key_Escape); }, 0},
        {"a grey item cannot be picked", [this](HWND) { Click(Centre(ItemRect(3))); }, 0},
        {"a click outside dismisses",
         [this](HWND) {
             // The owner spans (50, 50) to (450, 350), so the click lands at (430, 330): within
             // the owner, but away from the menu that opened at (100, 100).
             RECT r{};
             GetWindowRect(m_owner, &r);
             Click(POINT{r.right - 20, r.bottom - 20});
         },
         0},
        {"pointing opens the submenu, another item closes it",
         [this](HWND) {
             MouseMove(Centre(ItemRect(4)));
             MouseMove(Centre(ItemRect(4)));
             const HMENU sub = GetSubMenu(m_menu, 4);
             RECT inner{};
             // GetMenuItemRect fails for a popup that isn't showing, which makes its result a test
             // for whether the submenu is open.
             EXPECT_TRUE(GetMenuItemRect(nullptr, sub, 0, &inner)) << "the submenu is open";
             MouseMove(Centre(ItemRect(2)));
             EXPECT_FALSE(GetMenuItemRect(nullptr, sub, 0, &inner)) << "and closed again";
             MouseMove(Centre(ItemRect(4)));
             Click(Centre(ItemRect(0, sub)));
         },
         kSubItem},
        {"Right opens the submenu",
         [](HWND) {
             // The selection goes through positions 0, 2, 3 and 4. The grey item counts as a stop
             // although it can't be picked; if it were passed over, the fourth Down would
             // overshoot the submenu item.
             for (int i = 0; i < 4; ++i)
                 KeyPress(Qt::Key_Down);
             KeyPress(Qt::Key_Right);
             KeyPress(Qt::Key_Return);
         },
         kSubItem},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share one menu and one owner, so each must leave both usable for the next. An
        // expected 0 stands for a menu closed without a pick.
        EXPECT_EQ(Track(c.act), c.expected);
        EXPECT_TRUE(IsWindow(m_owner));
    }
    // Without TPM_RETURNCMD the pick reaches the owner as a command.
    g_owner.commands.clear();
    // With flags of 0 the return value means success and not an id. The command arrives as a
    // posted message, so the queue has to be pumped before the log is read.
    EXPECT_TRUE(Track([this](HWND) { Click(Centre(ItemRect(2))); }, 0));
    PumpUntilIdle();
    ASSERT_EQ(g_owner.commands.size(), 1u);
    EXPECT_EQ(g_owner.commands[0], kText);
}

TEST_F(PopupMenus, ABarItemPlacedByItsWindowIsTrackedThereAndHighlightedWhileOpen)
{
    const HMENU bar = LoadMenu(AfxGetResourceHandle(), MAKEINTRESOURCE(IDR_POPUP));
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(SetMenu(m_owner, bar));
    UpdateWindow(m_owner);
    PumpUntilIdle();
    RECT layer{};
    ASSERT_TRUE(GetMenuItemRect(m_owner, bar, 0, &layer));
    RECT wr{};
    GetWindowRect(m_owner, &wr);
    // The window paints the item 60 pixels further right, in window coordinates.
    RECT placed = layer;
    // GetMenuItemRect answers in screen coordinates while QxSetMenuBarItemRect takes window
    // coordinates, hence the subtraction of the window's corner. With the window at x = 50, an
    // item at screen x = 58 gets 58 + 60 - 50 = 68, which is 118 on the screen.
    OffsetRect(&placed, 60 - wr.left, -wr.top);
    ASSERT_TRUE(QxSetMenuBarItemRect(bar, 0, &placed));
    RECT item{};
    ASSERT_TRUE(GetMenuItemRect(m_owner, bar, 0, &item));
    EXPECT_EQ(item.left, layer.left + 60);
    EXPECT_EQ(MenuItemFromPoint(m_owner, bar, Centre(layer)), -1)
        << "nothing is left where the layer would be";

    UINT stateWhileOpen = 0;
    // The highlight exists only while the popup is open, so the state is read inside the hook and
    // judged after the session.
    QxSetModalHook([&](HWND) { stateWhileOpen = GetMenuState(bar, 0, MF_BYPOSITION); });
    // Non-client mouse messages carry screen coordinates, so the item's centre is passed without
    // conversion.
    SendMessage(m_owner, WM_NCLBUTTONDOWN, HTMENU, MAKELPARAM(Centre(item).x, Centre(item).y));
    QxSetModalHook({});
    EXPECT_TRUE(stateWhileOpen & MF_HILITE) << "the popup opened from the placed item";
    EXPECT_FALSE(GetMenuState(bar, 0, MF_BYPOSITION) & MF_HILITE);

    ASSERT_TRUE(QxSetMenuBarItemRect(bar, 0, nullptr));
    ASSERT_TRUE(GetMenuItemRect(m_owner, bar, 0, &item));
    EXPECT_EQ(item.left, layer.left) << "handed back to the layer's layout";
    // The bar is taken off the window before it is destroyed; a window destroys the menu still
    // attached to it, so leaving it there would have the handle destroyed twice.
    SetMenu(m_owner, nullptr);
    DestroyMenu(bar);
}

TEST_F(PopupMenus, MenuBarOpensItsPopupsFromTheFrame)
{
    const HMENU bar = LoadMenu(AfxGetResourceHandle(), MAKEINTRESOURCE(IDR_POPUP));
    ASSERT_NE(bar, nullptr);
    RECT before{};
    // Measured before the bar is attached, as the reference for the room it takes.
    GetClientRect(m_owner, &before);
    ASSERT_TRUE(SetMenu(m_owner, bar));
    EXPECT_EQ(GetMenu(m_owner), bar);
    RECT after{};
    GetClientRect(m_owner, &after);
    EXPECT_LT(after.bottom, before.bottom) << "the menu band takes room from the client area";
    UpdateWindow(m_owner);
    PumpUntilIdle();

    RECT item{};
    ASSERT_TRUE(GetMenuItemRect(m_owner, bar, 0, &item));
    POINT client{0, 0};
    ClientToScreen(m_owner, &client);
    EXPECT_EQ(item.bottom, client.y) << "the bar sits just above the client area";
    EXPECT_EQ(MenuItemFromPoint(m_owner, bar, Centre(item)), 0);

    const WindowPicture p = Snapshot(m_owner);
    RECT wr{};
    GetWindowRect(m_owner, &wr);
    // The picture starts at the window's corner, so the screen position is reduced by wr. The
    // point lies 20 pixels past the item's right edge, where the bar shows only its background.
    EXPECT_EQ(p.at(item.right + 20 - wr.left, item.top + 2 - wr.top), GetSysColor(COLOR_MENU));

    g_owner.commands.clear();
    bool opened = false;
    // Must be installed before the click on the bar, because that click runs the whole menu
    // session. The opened flag proves that the checks inside the hook were reached at all.
    QxSetModalHook([&](HWND popup) {
        opened = true;
        RECT r{};
        GetWindowRect(popup, &r);
        EXPECT_EQ(r.top, item.bottom) << "the popup drops from its bar item";
        const HMENU sub = GetSubMenu(bar, 0);
        Click(Centre(ItemRect(1, sub)));
    });
    Click(Centre(item));
    QxSetModalHook({});
    PumpUntilIdle();
    EXPECT_TRUE(opened);
    ASSERT_EQ(g_owner.commands.size(), 1u);
    EXPECT_EQ(g_owner.commands[0], static_cast<UINT>(ID_CMD_SECOND));
    SetMenu(m_owner, nullptr);
    DestroyMenu(bar);
}

TEST_F(PopupMenus, OwnerDrawnBarItemsTakeTheOwnersMeasure)
{
    const HMENU bar = CreateMenu();
    AppendMenu(bar, MF_OWNERDRAW, kDrawnA, reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(0x1110)));
    AppendMenu(bar, MF_STRING, kText, "Plain");
    ASSERT_TRUE(SetMenu(m_owner, bar));
    RECT first{}, second{};
    ASSERT_TRUE(GetMenuItemRect(m_owner, bar, 0, &first));
    ASSERT_TRUE(GetMenuItemRect(m_owner, bar, 1, &second));
    // The data 0x1110 has the low byte 0x10, so the owner asks for 16 + 60 = 76 pixels, and the
    // bar uses that width with no padding added.
    EXPECT_EQ(first.right - first.left, 0x10 + 60);
    EXPECT_EQ(second.left, first.right);
    // A bar item without a popup is a command of its own.
    g_owner.commands.clear();
    Click(Centre(second));
    PumpUntilIdle();
    ASSERT_EQ(g_owner.commands.size(), 1u);
    EXPECT_EQ(g_owner.commands[0], kText);
    SetMenu(m_owner, nullptr);
    DestroyMenu(bar);
}

TEST_F(PopupMenus, GreyedCloseOfTheSystemMenuRefusesClosing)
{
    const HMENU system = GetSystemMenu(m_owner, FALSE);
    ASSERT_NE(system, nullptr);
    EnableMenuItem(system, SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
    SendMessage(m_owner, WM_SYSCOMMAND, SC_CLOSE, 0);
    PumpUntilIdle();
    EXPECT_TRUE(IsWindow(m_owner));
    // Passing TRUE throws the changed system menu away and brings back the default one, in which
    // Close is enabled. The same message that was refused above now destroys the window.
    GetSystemMenu(m_owner, TRUE);
    SendMessage(m_owner, WM_SYSCOMMAND, SC_CLOSE, 0);
    PumpUntilIdle();
    EXPECT_FALSE(IsWindow(m_owner));
}

// A frame with three menus on its bar, driven from the keyboard.
class MenuBarKeys : public PopupMenus {
protected:
    void SetUp() override
    {
        PopupMenus::SetUp();
        m_bar = CreateMenu();
        // Every popup has the same two mnemonics, O and T, but its own command ids, so the id that
        // reaches the owner tells which menu was open as well as which item was picked.
        const struct {
            const char* title;
            UINT first, second;
        } menus[] = {{"&File", kOpen, kClose}, {"&Edit", kCopy, kPaste}, {"&View", kZoom, kGrid}};
        for (const auto& m : menus) {
            const HMENU sub = CreatePopupMenu();
            AppendMenu(sub, MF_STRING, m.first, "&One");
            AppendMenu(sub, MF_STRING, m.second, "&Two");
            AppendMenu(m_bar, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), m.title);
        }
        ASSERT_TRUE(SetMenu(m_owner, m_bar));
        // Keystrokes go to the window with the focus, so without this the bar would never see Alt
        // or F10.
        SetFocus(m_owner);
        UpdateWindow(m_owner);
        PumpUntilIdle();
    }
    void TearDown() override
    {
        // Detaches the bar before the base class destroys the owner, which would otherwise destroy
        // the attached menu too.
        SetMenu(m_owner, nullptr);
        DestroyMenu(m_bar);
        PopupMenus::TearDown();
    }
    // Presses `start`, then `inside` within the menu session it opens; answers the commands the
    // window received.
    std::vector<UINT> Run(const std::function<void()>& start, const std::function<void()>& inside)
    {
        g_owner.commands.clear();
        bool ran = false;
        // The keys in `inside` can only run from the hook, since `start` doesn't return until the
        // menu session is over. If no session starts, `inside` is skipped, and the ran check
        // reports it instead of letting an empty command list pass as a result.
        QxSetModalHook([&](HWND) {
            ran = true;
            inside();
        });
        start();
        QxSetModalHook({});
        PumpUntilIdle();
        EXPECT_TRUE(ran) << "a menu session ran";
        return g_owner.commands;
    }
    // The pixels of menu text in a bar item.
    int InkIn(UINT position)
    {
        RECT item{}, wr{};
        EXPECT_TRUE(GetMenuItemRect(m_owner, m_bar, position, &item));
        GetWindowRect(m_owner, &wr);
        const WindowPicture p = Snapshot(m_owner);
        int ink = 0;
        // The loop runs in screen coordinates and converts each point to the picture's by
        // subtracting the window's corner. Only exact matches of the text colour count, so the
        // number is useful for comparing two states and not as a true text area.
        for (int y = item.top; y < item.bottom; ++y)
            for (int x = item.left; x < item.right; ++x)
                ink += p.at(x - wr.left, y - wr.top) == GetSysColor(COLOR_MENUTEXT);
        return ink;
    }
    static constexpr UINT kOpen = 42001, kClose = 42002, kCopy = 42003, kPaste = 42004, kZoom = 42005,
                          kGrid = 42006;
    HMENU m_bar = nullptr;
};

void Alt()
{
    KeyPress(Qt::Key_Alt);
}
void AltWith(int key, const char* letter)
{
    KeyPress(key, letter, Qt::AltModifier);
}

TEST_F(MenuBarKeys, AltF10LettersArrowsAndEscapeRunTheRightCommand)
{
    struct Case {
        const char* what;
        std::function<void()> start, inside;
        std::vector<UINT> commands;
    };
    const Case cases[] = {
        {"Alt, Down opens the first menu",
         Alt,
         [] {
             // Opening a menu with Down also selects its first item, so Return runs kOpen at once.
             KeyPress(Qt::Key_Down);
             KeyPress(Qt::Key_Return);
         },
         {kOpen}},
        {"F10, Right, Down, Down",
         [] { KeyPress(Qt::Key_F10); },
         [] {
             // F10 puts the selection on File, Right moves it to Edit, the first Down opens Edit
             // with Copy selected and the second moves on to Paste.
             KeyPress(Qt::Key_Right);
             KeyPress(Qt::Key_Down);
             KeyPress(Qt::Key_Down);
             KeyPress(Qt::Key_Return);
         },
         {kPaste}},
        {"Alt+E opens its menu", [] { AltWith(Qt::Key_E, "e"); }, [] { KeyPress(Qt::Key_Return); }, {kCopy}},
        {"a letter on the bar opens its menu, one in the menu picks",
         Alt,
         [] {
             // On the bar V stands for View; once that menu is open, T belongs to its second item,
             // which is kGrid.
             KeyPress(Qt::Key_V, "v");
             KeyPress(Qt::Key_T, "t");
         },
         {kGrid}},
        {"Right and Left move between open menus, wrapping",
         [] { AltWith(Qt::Key_F, "f"); },
         [] {
             // Starting from the open File menu, the three steps right go to Edit, View and,
             // wrapping, File again. Left then wraps back to View, whose first item is kZoom.
             KeyPress(Qt::Key_Right);
             KeyPress(Qt::Key_Right);
             KeyPress(Qt::Key_Right);
             KeyPress(Qt::Key_Left);
             KeyPress(Qt::Key_Return);
         },
         {kZoom}},
        {"Escape backs out of the menu onto the bar",
         [] { AltWith(Qt::Key_V, "v"); },
         [] {
             // The first Escape closes only the popup and leaves View selected on the bar, so Left
             // reaches Edit and Down opens it with Copy selected.
             KeyPress(Qt::Key_Escape);
             KeyPress(Qt::Key_Left);
             KeyPress(Qt::Key_Down);
             KeyPress(Qt::Key_Return);
         },
         {kCopy}},
        {"Escape twice leaves",
         [] { AltWith(Qt::Key_F, "f"); },
         [] {
             KeyPress(Qt::Key_Escape);
             KeyPress(Qt::Key_Escape);
         },
         {}},
        {"Alt again leaves", Alt, [] { Alt(); }, {}},
        {"F10 again leaves",
         [] { KeyPress(Qt::Key_F10); },
         [] {
             // Down opens the menu first, so this shows F10 ending the session from an open popup
             // and not just from the bar.
             KeyPress(Qt::Key_Down);
             KeyPress(Qt::Key_F10);
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Run(c.start, c.inside), c.commands);
        EXPECT_EQ(GetFocus(), m_owner) << "the focus is back on the window";
        // None of the three bar items may stay highlighted, whichever one the session ended on.
        for (int i = 0; i < 3; ++i)
            EXPECT_FALSE(GetMenuState(m_bar, static_cast<UINT>(i), MF_BYPOSITION) & MF_HILITE);
        // The session is over: a plain key reaches the window again and opens nothing.
        QxSetModalHook([](HWND) { ADD_FAILURE() << "no menu opens on a plain key"; });
        // Had the session left keyboard mode on, Down would open a menu here and the hook would
        // record a failure.
        KeyPress(Qt::Key_Down);
        QxSetModalHook({});
    }
}

TEST_F(MenuBarKeys, TheBarUnderlinesItsLettersOnlyAfterAlt)
{
    // Edit is measured rather than File because Alt selects the first item, and a highlight there
    // could change the text colour and spoil the comparison.
    const int plain = InkIn(1);
    int during = 0;
    HMENU dropped = nullptr;
    Run(Alt, [&] {
        during = InkIn(1);
        KeyPress(Qt::Key_Down);
        RECT r{};
        // The rectangle is available only while the File popup is showing, so dropped stays null
        // if Down opened nothing.
        if (GetMenuItemRect(nullptr, GetSubMenu(m_bar, 0), 0, &r)) dropped = GetSubMenu(m_bar, 0);
        // One Escape closes the popup and the other leaves the bar; the session must be over
        // before the last ink count.
        KeyPress(Qt::Key_Escape);
        KeyPress(Qt::Key_Escape);
    });
    EXPECT_GT(during, plain) << "the E of Edit is underlined while the keyboard is on the bar";
    EXPECT_EQ(dropped, GetSubMenu(m_bar, 0)) << "Down dropped the File menu";
    EXPECT_EQ(InkIn(1), plain) << "and no longer once the session is over";
}

} // namespace

// Builds a tree three menus deep: bar holds Top, Show and a second Twice; Show holds Inner and
// Deeper; Deeper holds Deep and the first Twice. Lookups by command start at bar and must reach
// the inner menus, while lookups by position must not.
TEST(MenuItemsByCommand, AreFoundInsidePopupsDepthFirstButByPositionOnlyInTheMenu)
{
    constexpr UINT kTop = 42001, kInner = 42002, kDeep = 42003, kTwice = 42004, kMissing = 42099;
    const HMENU bar = CreatePopupMenu();
    const HMENU show = CreatePopupMenu();
    const HMENU deep = CreatePopupMenu();
    AppendMenu(deep, MF_STRING, kDeep, "Deep");
    AppendMenu(deep, MF_STRING, kTwice, "Twice, first");
    AppendMenu(show, MF_STRING, kInner, "Inner");
    AppendMenu(show, MF_POPUP, reinterpret_cast<UINT_PTR>(deep), "Deeper");
    AppendMenu(bar, MF_STRING, kTop, "Top");
    AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(show), "Show");
    AppendMenu(bar, MF_STRING, kTwice, "Twice, second");

    // Checking from the menu above reaches the item where it sits, and answers its state before.
    EXPECT_EQ(CheckMenuItem(bar, kInner, MF_BYCOMMAND | MF_CHECKED), static_cast<DWORD>(MF_UNCHECKED));
    EXPECT_TRUE(GetMenuState(show, kInner, MF_BYCOMMAND) & MF_CHECKED);
    // Deep sits two levels below bar. The change is made through bar and read back through both
    // bar and deep, so both routes must end at the same item.
    EXPECT_EQ(CheckMenuItem(bar, kDeep, MF_BYCOMMAND | MF_CHECKED), static_cast<DWORD>(MF_UNCHECKED));
    EXPECT_TRUE(GetMenuState(bar, kDeep, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_EQ(CheckMenuItem(bar, kDeep, MF_BYCOMMAND | MF_UNCHECKED), static_cast<DWORD>(MF_CHECKED));
    EXPECT_FALSE(GetMenuState(deep, kDeep, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_EQ(EnableMenuItem(bar, kDeep, MF_BYCOMMAND | MF_GRAYED), MF_ENABLED);
    EXPECT_TRUE(GetMenuState(deep, kDeep, MF_BYCOMMAND) & MF_GRAYED);
    char text[32] = {};
    // The answer is the number of characters without the terminator, so 5 for Inner.
    EXPECT_EQ(GetMenuString(bar, kInner, text, sizeof text, MF_BYCOMMAND), 5);
    EXPECT_STREQ(text, "Inner");

    // The first in item order wins: the pop-up before the later item of the same id.
    CheckMenuItem(bar, kTwice, MF_BYCOMMAND | MF_CHECKED);
    EXPECT_TRUE(GetMenuState(deep, kTwice, MF_BYCOMMAND) & MF_CHECKED);
    // Position 2 is the later Twice directly on the bar; it stays unchecked because the search
    // went into Show at position 1 first.
    EXPECT_FALSE(GetMenuState(bar, 2, MF_BYPOSITION) & MF_CHECKED);

    // By position only the menu's own items count; an id nowhere is no item.
    EXPECT_EQ(CheckMenuItem(bar, 0, MF_BYPOSITION | MF_CHECKED), static_cast<DWORD>(MF_UNCHECKED));
    EXPECT_TRUE(GetMenuState(bar, kTop, MF_BYCOMMAND) & MF_CHECKED);
    // The bar has positions 0 to 2 only. The failure value is all ones, which can't be mistaken
    // for a former state of unchecked, which is 0.
    EXPECT_EQ(CheckMenuItem(bar, 5, MF_BYPOSITION | MF_CHECKED), 0xFFFFFFFFu);
    EXPECT_EQ(CheckMenuItem(bar, kMissing, MF_BYCOMMAND | MF_CHECKED), 0xFFFFFFFFu);
    EXPECT_EQ(GetMenuState(bar, kMissing, MF_BYCOMMAND), 0xFFFFFFFFu);
    // Frees show and deep along with the bar, since both hang below it as popups.
    DestroyMenu(bar);
}
