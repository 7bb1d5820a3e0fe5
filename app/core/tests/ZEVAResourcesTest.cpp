/*
 * Loads the program's real menu, toolbars, accelerator table and strings from its resources and
 * checks them against the positions, ids and texts written out in the tests. The helpers at the
 * top flatten menus and toolbars into command ids, or find a popup by its visible name, and the
 * tests compare those results with fixed tables. The fixture loads a main menu for each test and
 * destroys it afterwards, so no test sees another's menu. A resource edit that moves, renames or
 * drops an item has to be matched in these tables.
 */
#include "app/core/ZEVACommands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Accelerators.h"
#include "platform/core/WndLayer.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Frame.h"
#include "platform/gui/Gdi.h"
#include "platform/gui/Menus.h"
#include "platform/gui/tests/OffscreenApplication.h"

namespace {

// The buffer starts zeroed, so an item with no text reads as an empty string. Texts are cut at 255
// characters.
std::string Text(HMENU menu, int position)
{
    char text[256] = {};
    ::GetMenuString(menu, static_cast<UINT>(position), text, sizeof text, MF_BYPOSITION);
    return text;
}

// The popup of the menu whose text, without its access-key marks, is the name; as the program
// looks its menus up.
HMENU Popup(HMENU menu, const std::string& name)
{
    // Only the given menu's own items are searched, not those of its submenus, and the first match
    // wins. "&File" is compared as "File", but a tab and shortcut text stay part of the name. A
    // matching item that opens no submenu gives null, like a missing one.
    for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
        std::string text = Text(menu, i);
        text.erase(std::remove(text.begin(), text.end(), '&'), text.end());
        if (text == name) return ::GetSubMenu(menu, i);
    }
    return nullptr;
}

// An item that opens a submenu adds only the ids inside it, at any depth, and none for itself. The
// set is added to, not cleared, so several menus can be gathered into one.
void CollectIds(HMENU menu, std::set<UINT>& ids)
{
    for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
        if (HMENU sub = ::GetSubMenu(menu, i))
            CollectIds(sub, ids);
        else
            ids.insert(::GetMenuItemID(menu, i));
    }
}

std::vector<UINT> ToolbarButtons(UINT id)
{
    const QxRcToolbar* bar = QxFindToolbarResource(AfxFindResourceHandle(), id);
    // The button ids start after four leading words: a resource of 7 words gives 3 entries. Zero
    // entries are kept, so callers that want real buttons must skip them.
    if (!bar || bar->wordCount < 4) return {};
    return std::vector<UINT>(bar->words + 4, bar->words + bar->wordCount);
}

class ZEVAResources : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_menu = ::LoadMenu(AfxFindResourceHandle(), MAKEINTRESOURCE(IDR_MAINFRAME_MENU));
        ASSERT_NE(m_menu, nullptr);
    }
    void TearDown() override { ::DestroyMenu(m_menu); }
    HMENU m_menu = nullptr;
};

} // namespace

TEST_F(ZEVAResources, MenuBarKeepsThePositionsTheProgramFindsByNumber)
{
    for (const char* name : {"File", "Portfolio", "Data", "Training", "View", "Tools", "Online", "Help"})
        EXPECT_NE(Popup(m_menu, name), nullptr) << name;

    // "File": recent portfolios at 6, recent files at 7 with the framework's first entry, and
    // "Print..." three above the recent portfolios (its update enables the two lists).
    const HMENU file = Popup(m_menu, "File");
    ASSERT_NE(file, nullptr);
    const HMENU portfolios = ::GetSubMenu(file, 6);
    const HMENU files = ::GetSubMenu(file, 7);
    ASSERT_NE(portfolios, nullptr);
    ASSERT_NE(files, nullptr);
    EXPECT_EQ(::GetMenuItemID(portfolios, 0), static_cast<UINT>(ID_FILE_MRU_PORTFOLIO1));
    EXPECT_EQ(::GetMenuItemID(files, 0), static_cast<UINT>(ID_FILE_MRU_FILE1));
    // 6 - 3 is position 3, the same item whose text is checked next. Inserting an item above it
    // breaks both checks as well as the two list positions.
    EXPECT_EQ(::GetMenuItemID(file, 6 - 3), static_cast<UINT>(ID_FILE_PRINT));
    EXPECT_EQ(Text(file, 3), "&Print...\tCtrl+P");

    // "Online": "Favorites" is item 5 and holds the "Links" placeholder the favourites replace.
    const HMENU online = Popup(m_menu, "Online");
    ASSERT_NE(online, nullptr);
    EXPECT_EQ(Text(online, 5), "Favorites");
    const HMENU favorites = ::GetSubMenu(online, 5);
    ASSERT_NE(favorites, nullptr);
    EXPECT_EQ(::GetMenuItemID(favorites, 0), static_cast<UINT>(ID_FAVORITES_PLACEHOLDER));
    EXPECT_EQ(Text(favorites, 0), "Links");

    // The texts the view's update handlers and the frame look for.
    struct Item {
        const char* menu;
        UINT id;
        const char* text;
    };
    const Item items[] = {
        {"Training", ID_TRAINING_PREDSYS, "&Prediction System Training"},
        {"Training", ID_TRAINING_TRADESYS, "Trade &System Training"},
        {"View", ID_VIEW_ADVANCED_NAVIGATION, "&Advanced Navigation"},
        {"View", ID_VIEW_NAVIGATION_IMAGES, "&Navigation Images"},
        {"View", ID_VIEW_FULLSCREEN, "Full Screen F11"},
        {"View", ID_VIEW_MENU, "Menu F12"},
        {"View", ID_VIEW_STATUS_BAR, "&Status Bar"},
        {"File", ID_FILE_OPEN, "&Open...\tCtrl+O"},
        {"File", ID_FILE_NEW_PREDICTION, "&New\tCtrl+N"},
    };
    // Here the access-key marks and the shortcut after the tab must match exactly, unlike in the
    // popup lookup. An item missing from its menu leaves the zeroed buffer empty, which fails the
    // comparison and prints the id.
    for (const Item& item : items) {
        const HMENU popup = Popup(m_menu, item.menu);
        ASSERT_NE(popup, nullptr) << item.menu;
        char text[256] = {};
        ::GetMenuString(popup, item.id, text, sizeof text, MF_BYCOMMAND);
        EXPECT_STREQ(text, item.text) << item.id;
    }
    // The loop above has already asserted that "Training" exists, so the inner lookup cannot hand
    // on null.
    const HMENU reset = Popup(Popup(m_menu, "Training"), "Reset");
    ASSERT_NE(reset, nullptr);
    EXPECT_EQ(::GetMenuItemID(reset, 0), static_cast<UINT>(ID_RESET_PREDSYS));
}

TEST_F(ZEVAResources, EveryCommandOfTheProgramsMapsHasAMenuItemOrAButton)
{
    std::set<UINT> reachable;
    CollectIds(m_menu, reachable);
    const HMENU tray = ::LoadMenu(AfxFindResourceHandle(), MAKEINTRESOURCE(IDR_TRAY_MENU));
    ASSERT_NE(tray, nullptr);
    CollectIds(tray, reachable);
    ::DestroyMenu(tray);
    // The zero entries of the bars go into the set too. They hide nothing, because no command in
    // the list below is 0.
    for (UINT bar : {IDR_MAINTOOLBAR, IDR_STDBAR, IDR_SMALLBAR, IDR_TOOLSBAR})
        for (UINT id : ToolbarButtons(bar))
            reachable.insert(id);

    // The main view's commands (without the keys, the captions and the id ranges), the
    // application's and the frame's.
    const UINT commands[] = {
        32772, 32774, 32776, 32778, 32779, 32784, 32789, 32795, 32801, 32802, 32805, 32809, 32820, 32821,
        32822, 32823, 32840, 32845, 32856, 32857, 32858, 32859, 32861, 32862, 32863, 32864, 32865, 32868,
        32870, 32871, 32873, 32875, 32909, 32910, 32911, 32912, 32913, 32914, 32915, 32916, 32917, 32920,
        32923, 32924, 32925, 32926, 32927, 32928, 32929, 32930, 32931, 32932, 32933, 38000, 38005, 38008,
        38009, 38010, 38012, 38014, 38015, 38031, 38032, 38043, 57601, 57603, 57604, 57607, 57612, 57665,
        59393,
        // the portfolio view's commands
        32768, 32769, 32770, 32794, 32806, 32839, 32842, 32843, 32848, 32869, 32872, 32918,
        // the application's: About, Open, Print Setup, the first recent portfolio and recent file
        57664, 57606, 32811, 57616,
        // the frame's help
        57667};
    for (UINT id : commands)
        EXPECT_TRUE(reachable.count(id)) << id << " has no menu item or button";

    // The main view's bar lends its images to the menu: each of its buttons is a menu item.
    std::set<UINT> menuIds;
    // A second set is needed: the first already holds this toolbar's own ids, so testing against
    // it would pass whatever the menu contained.
    CollectIds(m_menu, menuIds);
    for (UINT id : ToolbarButtons(IDR_MAINTOOLBAR))
        if (id) {
            EXPECT_TRUE(menuIds.count(id)) << id;
        }
}

TEST_F(ZEVAResources, ToolBarsHaveOneImagePerButton)
{
    struct Bar {
        UINT id;
        int size;
    };
    for (const Bar& b :
         {Bar{IDR_MAINTOOLBAR, 16}, Bar{IDR_STDBAR, 22}, Bar{IDR_SMALLBAR, 16}, Bar{IDR_TOOLSBAR, 16}}) {
        const std::vector<UINT> ids = ToolbarButtons(b.id);
        // Zero entries take no image in the strip, so only the others count towards its width.
        const auto buttons = std::count_if(ids.begin(), ids.end(), [](UINT id) { return id != 0; });
        ASSERT_GT(buttons, 0) << b.id;
        const HBITMAP bitmap = ::LoadBitmap(AfxFindResourceHandle(), MAKEINTRESOURCE(b.id));
        ASSERT_NE(bitmap, nullptr) << b.id;
        BITMAP bm{};
        ASSERT_TRUE(::GetObject(bitmap, sizeof bm, &bm));
        EXPECT_EQ(bm.bmHeight, b.size) << b.id;
        // The images lie side by side in one row: three buttons of size 16 need a bitmap 48 wide
        // and 16 high.
        EXPECT_EQ(bm.bmWidth, b.size * buttons) << b.id;
        ::DeleteObject(bitmap);
    }

    // The hidden main bar loads as the view loads it, with its buttons and their images.
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_POPUP, 0, 0, 300, 60, nullptr, nullptr));
    CToolBar bar;
    ASSERT_TRUE(bar.CreateEx(&owner, TBSTYLE_FLAT, WS_CHILD | CBRS_TOP));
    ASSERT_TRUE(bar.LoadToolBar(IDR_MAINTOOLBAR));
    // The loaded bar counts its zero entries as well, so the full list size is compared here, not
    // the number of images.
    EXPECT_EQ(bar.SendMessage(TB_BUTTONCOUNT), static_cast<LRESULT>(ToolbarButtons(IDR_MAINTOOLBAR).size()));
    TBBUTTON second{};
    // Button indexes start at 0, so 1 is the second button.
    ASSERT_TRUE(bar.SendMessage(TB_GETBUTTON, 1, reinterpret_cast<LPARAM>(&second)));
    EXPECT_EQ(second.idCommand, ID_TRAINING_TRADESYS);
    EXPECT_EQ(second.iBitmap, 1) << "the toggles' start look";
    bar.DestroyWindow();
    owner.DestroyWindow();
    PumpUntilIdle();
}

TEST_F(ZEVAResources, MainWindowKeysNameTheirCommands)
{
    const HACCEL table = ::LoadAccelerators(AfxFindResourceHandle(), MAKEINTRESOURCE(IDR_MAINFRAME_ACCEL));
    ASSERT_NE(table, nullptr);
    struct Key {
        std::vector<int> held;
        WPARAM key;
        WORD command;
    };
    // Rows with command 0 must match nothing. They show that modifiers count both ways: Tab and N
    // do nothing without Ctrl, and F11 does nothing with it.
    const Key keys[] = {
        {{}, VK_F11, ID_VIEW_FULLSCREEN},
        {{}, VK_F12, ID_VIEW_MENU},
        {{VK_CONTROL}, VK_TAB, ID_VIEW_PREVIOUS_VIEW},
        {{VK_CONTROL}, 'N', ID_FILE_NEW_PREDICTION},
        {{VK_CONTROL}, 'O', ID_FILE_OPEN},
        {{VK_CONTROL}, 'S', ID_FILE_SAVE},
        {{VK_CONTROL}, 'P', ID_FILE_PRINT},
        {{}, VK_F1, ID_HELP},
        {{VK_SHIFT}, VK_F1, ID_CONTEXT_HELP},
        {{}, VK_TAB, 0},
        {{VK_CONTROL}, VK_F11, 0},
        {{}, 'N', 0},
    };
    for (const Key& k : keys) {
        // The message itself carries no modifiers, so held keys are set in the keyboard state
        // before the lookup. They are released afterwards, or Ctrl would still be down for the
        // next row. The check between is an EXPECT, so a mismatch does not skip the release.
        for (int vk : k.held)
            QxSetKeyDown(vk, true);
        MSG msg{nullptr, WM_KEYDOWN, k.key, 0, 0, {0, 0}};
        EXPECT_EQ(QxAcceleratorCommand(table, &msg), k.command) << k.key;
        for (int vk : k.held)
            QxSetKeyDown(vk, false);
    }
    ::DestroyAcceleratorTable(table);
}

TEST_F(ZEVAResources, TemplateStringSplitsIntoItsSevenParts)
{
    CSingleDocTemplate tmpl(IDR_MAINFRAME_TEMPLATE, RUNTIME_CLASS(CDocument), RUNTIME_CLASS(CFrameWnd),
                            nullptr);
    // The order follows the template's string index, from 0 for the window title to 6 for the
    // registered type name. The second part is empty but keeps its place: without it every later
    // part would move up by one.
    const char* parts[] = {"ZEVA", "",          "ZEVA",     "ZEVA Files (*.zvn;*.nnp;*.nnb)",
                           ".zvn", "ZEVA.File", "ZEVA File"};
    for (int i = 0; i <= CDocTemplate::regFileTypeName; ++i) {
        CString part;
        tmpl.GetDocString(part, static_cast<CDocTemplate::DocStringIndex>(i));
        EXPECT_STREQ(part, parts[i]) << i;
    }
    char text[512] = {};
    ::LoadString(AfxFindResourceHandle(), IDR_MAINFRAME_TEMPLATE, text, sizeof text);
    // Six line breaks separate seven parts. The loop above would not notice an eighth, so the raw
    // string is counted too.
    EXPECT_EQ(std::count(text, text + strlen(text), '\n'), 6) << "seven parts, no more";

    // The application's name and its start-up messages.
    struct String {
        UINT id;
        const char* text;
    };
    const String strings[] = {
        {IDS_APP_TITLE, "ZEVA"},
        {IDS_SOCKETS_INIT_FAILED, "Windows sockets initialization failed."},
        {ID_TRAY_RESTORE, "Restore ZEVA\nRestore ZEVA"},
    };
    // Each string is compared whole, including the line break inside the tray text.
    for (const String& s : strings) {
        char loaded[512] = {};
        ::LoadString(AfxFindResourceHandle(), s.id, loaded, sizeof loaded);
        EXPECT_STREQ(loaded, s.text) << s.id;
    }
}
