#include "app/core/FavoritesMenu.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "app/core/FavoriteFiles.h"
#include "foundation/files/PathHelpers.h"
#include "platform/core/Messages.h"
#include "platform/core/Registry.h"
#include "platform/core/SpecialFolders.h"
#include "platform/core/tests/TempRegistry.h"
#include "platform/gui/CommonControlObjects.h"
#include "platform/gui/Frame.h"
#include "platform/gui/Windows.h"
#include "uilib/MenuExt.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kOrderKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\MenuOrder\\Favorites\\Finance";

// One entry of an "Order" value as Explorer writes it on later systems: the long name (UTF-16,
// with its terminator) at n + 60, its block size s = name bytes + 40 at 22 + n.
struct OrderEntry {
    int order;
    std::string longName;
    BYTE type = 2;
    int sizeAdjust = 0;  // added to the entry's size
    int blockAdjust = 0; // added to the extension block's size
    bool laterLayout = true;
};

std::vector<BYTE> EntryBytes(const OrderEntry& e)
{
    std::string shortName = e.longName.substr(0, 8);
    int n = static_cast<int>(shortName.size()) + 1;
    n += n & 1;
    const int nameBytes = 2 * static_cast<int>(e.longName.size()) + 2;
    const int nameOffset = n + (e.laterLayout ? 60 : 42);
    const int block = nameBytes + (e.laterLayout ? 40 : 22) + e.blockAdjust;
    const int size = nameOffset + nameBytes;
    std::vector<BYTE> bytes(static_cast<size_t>(size), 0);
    const DWORD entrySize = static_cast<DWORD>(size + e.sizeAdjust);
    std::memcpy(bytes.data(), &entrySize, 4);
    std::memcpy(bytes.data() + 4, &e.order, 4);
    bytes[10] = e.type;
    std::memcpy(bytes.data() + 22, shortName.data(), shortName.size());
    const short s = static_cast<short>(block);
    std::memcpy(bytes.data() + 22 + n, &s, 2);
    for (size_t i = 0; i < e.longName.size(); ++i)
        bytes[static_cast<size_t>(nameOffset) + 2 * i] = static_cast<BYTE>(e.longName[i]);
    return bytes;
}

std::vector<BYTE> OrderValue(const std::vector<OrderEntry>& entries, DWORD first = 8, DWORD second = 2,
                             int count = -1)
{
    std::vector<BYTE> value(20, 0);
    const DWORD n = count < 0 ? static_cast<DWORD>(entries.size()) : static_cast<DWORD>(count);
    std::memcpy(value.data(), &first, 4);
    std::memcpy(value.data() + 4, &second, 4);
    std::memcpy(value.data() + 16, &n, 4);
    for (const OrderEntry& e : entries) {
        const std::vector<BYTE> bytes = EntryBytes(e);
        value.insert(value.end(), bytes.begin(), bytes.end());
    }
    return value;
}

std::vector<std::pair<int, std::string>> Walk(const std::vector<BYTE>& value, BOOL laterLayout = TRUE)
{
    std::vector<std::pair<int, std::string>> seen;
    WalkExplorerOrder(value.data(), static_cast<DWORD>(value.size()), laterLayout,
                      [&](int order, const CString& name) { seen.emplace_back(order, std::string(name)); });
    return seen;
}

using Seen = std::vector<std::pair<int, std::string>>;

TEST(ExplorerOrder, WalksEveryShortcutEntryAndDoublesAmpersands)
{
    const auto value = OrderValue({{3, "Dow & Co.url"}, {1, "Folder", 1}, {0, "Alpha.url"}});
    EXPECT_EQ(Walk(value), (Seen{{3, "Dow && Co"}, {0, "Alpha"}}));
    // Earlier systems keep the name 18 bytes nearer.
    OrderEntry early{5, "Beta.url"};
    early.laterLayout = false;
    EXPECT_EQ(Walk(OrderValue({early}), FALSE), (Seen{{5, "Beta"}}));
}

TEST(ExplorerOrder, MalformedValuesEndTheWalkInsideTheirBytes)
{
    const OrderEntry good{1, "Good.url"};
    OrderEntry zeroSize{2, "Zero.url"};
    zeroSize.sizeAdjust = -static_cast<int>(EntryBytes(zeroSize).size());
    OrderEntry shortBlock{3, "Short.url"};
    shortBlock.blockAdjust = -static_cast<int>(2 * 9 + 2) - 1; // s = 39
    OrderEntry longName{4, "Long.url"};
    longName.blockAdjust = 400; // the name would reach past the value
    std::vector<BYTE> truncated = OrderValue({good, good});
    std::vector<BYTE> headerOnly = OrderValue({});
    headerOnly.pop_back();
    truncated.resize(truncated.size() - 5);

    struct Case {
        const char* what;
        std::vector<BYTE> value;
        Seen expected;
    };
    const Case cases[] = {
        {"first word 9", OrderValue({good}, 9, 2), {}},
        {"second word 3", OrderValue({good}, 8, 3), {}},
        {"header cut short", headerOnly, {}},
        {"truncated second entry", truncated, {{1, "Good"}}},
        {"zero-size entry", OrderValue({good, zeroSize, good}, 8, 2, 5), {{1, "Good"}}},
        {"block size below 40", OrderValue({good, shortBlock, good}), {{1, "Good"}}},
        {"name past the end", OrderValue({good, longName}), {{1, "Good"}}},
        {"count beyond the entries", OrderValue({good}, 8, 2, 1000), {{1, "Good"}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Walk(c.value), c.expected) << c.what;
}

TEST(ShortcutAddress, TakesTheFirstLineBeginningWithUrl)
{
    struct Case {
        const char* text;
        const char* address; // nullptr: none
    };
    const Case cases[] = {
        {"[InternetShortcut]\r\nURL=https://example.com/a?b=1,2\r\nIconIndex=0\r\n",
         "https://example.com/a?b=1,2"},
        {"[InternetShortcut]\nurl=lower\nURL=upper\n", "upper"},
        {"[InternetShortcut]\n URL=indented\n", nullptr},
        {"URL=", ""},
        {"[DEFAULT]\nBASEURL=x\n", nullptr},
    };
    for (const Case& c : cases) {
        CString address;
        const BOOL found = FindShortcutAddress(c.text, static_cast<int>(std::strlen(c.text)), address);
        EXPECT_EQ(found != FALSE, c.address != nullptr) << c.text;
        if (c.address) {
            EXPECT_EQ(std::string(address), c.address) << c.text;
        }
    }
}

class FavoritesMenu : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetFavoritesSortMode(0);
        const CString favorites = GetSpecialFolder(CSIDL_FAVORITES, TRUE);
        ASSERT_FALSE(favorites.IsEmpty());
        m_favorites = std::string(favorites);
        m_root = fs::path(m_favorites) / "Finance";
        fs::remove_all(m_root);
        fs::create_directories(m_root);
        ASSERT_TRUE(m_owner.CreateEx(0, nullptr, "Owner", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr));
        m_menu = std::make_unique<CMenuExt>(&m_style, FALSE);
        m_menu->Attach(CreatePopupMenu());
    }
    void TearDown() override
    {
        m_favorites.clear();
        fs::remove_all(m_root);
        m_menu.reset();
        m_owner.DestroyWindow();
        PumpUntilIdle();
        SetFavoritesSortMode(0);
    }
    void Shortcut(const std::string& relative, const std::string& address)
    {
        const fs::path path = m_root / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << "[InternetShortcut]\r\nURL=" << address << "\r\n";
    }
    static void PutOrder(const std::string& folder, const std::vector<BYTE>& value)
    {
        const std::string key = folder.empty() ? kOrderKey : std::string(kOrderKey) + "\\" + folder;
        ASSERT_EQ(RegSetKeyValue(HKEY_CURRENT_USER, key.c_str(), "Order", REG_BINARY, value.data(),
                                 static_cast<DWORD>(value.size())),
                  ERROR_SUCCESS);
    }
    static std::vector<std::string> Texts(CMenuExt& menu)
    {
        std::vector<std::string> texts;
        for (const TMenuItemData* record : menu.m_Items)
            texts.emplace_back(record ? std::string(record->strText) : "<none>");
        return texts;
    }
    std::vector<std::string> Names(const CFavoritesMenu& favorites)
    {
        std::vector<std::string> names;
        for (const TFavoriteItem& item : favorites.GetItems())
            names.emplace_back(std::string(item.strName));
        return names;
    }

    TempRegistry m_registry;
    std::string m_favorites;
    fs::path m_root;
    CWnd m_owner;
    stMenuExtStyle m_style;
    std::unique_ptr<CMenuExt> m_menu;
};

TEST_F(FavoritesMenu, NestedFoldersAreCreatedOnceAndHoldTheirItems)
{
    Shortcut("Research/Daily/one.url", "http://one");
    Shortcut("Research/Daily/two.url", "http://two");
    Shortcut("Research/three.url", "http://three");
    Shortcut("root.url", "http://root");
    SetFavoritesSortMode(1);
    CFavoritesMenu favorites(CFavoritesMenu::kImageToolBar);
    ASSERT_TRUE(favorites.Build(&m_owner, m_menu.get(), "Finance"));

    ASSERT_EQ(favorites.GetFolders().size(), 3u);
    EXPECT_EQ(favorites.GetFolders()[1].strFolder, "Research");
    EXPECT_EQ(favorites.GetFolders()[2].strFolder, "Research\\Daily");
    EXPECT_EQ(Texts(*m_menu), (std::vector<std::string>{"Research", "root"}));
    CMenuExt* research = m_menu->GetSubMenu(0);
    ASSERT_NE(research, nullptr);
    EXPECT_EQ(Texts(*research), (std::vector<std::string>{"Daily", "three"}));
    CMenuExt* daily = research->GetSubMenu(0);
    ASSERT_NE(daily, nullptr);
    EXPECT_EQ(Texts(*daily), (std::vector<std::string>{"one", "two"}));
    // Sorted by folder first: root, three, one, two.
    EXPECT_EQ(daily->GetMenuItemID(0), CFavoritesMenu::kFirstCommand + 2);
    EXPECT_EQ(favorites.GetAddress(CFavoritesMenu::kFirstCommand + 2), "http://one");
}

TEST_F(FavoritesMenu, AmpersandsAreDoubledAndAddressesTakenAfterTheirPrefix)
{
    Shortcut("Dow & Jones.url", "https://example.com/?a=1&b=2");
    Shortcut("Capitals.URL", "https://caps.example.com/");
    SetFavoritesSortMode(1);
    CFavoritesMenu favorites(CFavoritesMenu::kImageToolBar);
    ASSERT_TRUE(favorites.Build(&m_owner, m_menu.get(), "\\Finance"));
    EXPECT_EQ(Names(favorites), (std::vector<std::string>{"Capitals", "Dow && Jones"}));
    EXPECT_EQ(favorites.GetAddress(36000), "https://caps.example.com/");
    EXPECT_EQ(favorites.GetAddress(36001), "https://example.com/?a=1&b=2");
    EXPECT_EQ(favorites.GetAddress(36002), "");
    EXPECT_EQ(favorites.GetAddress(35999), "");
}

TEST_F(FavoritesMenu, EveryItemShowsTheLinkImageOfTheToolBar)
{
    Shortcut("Quotes.url", "http://quotes");
    CFavoritesMenu favorites(CFavoritesMenu::kImageToolBar);
    ASSERT_TRUE(favorites.Build(&m_owner, m_menu.get(), "Finance"));
    ASSERT_NE(favorites.GetImageToolBar(), nullptr);
    ASSERT_FALSE(m_menu->m_ImageLists.empty());
    ASSERT_NE(m_menu->m_ImageLists[0], nullptr);
    EXPECT_EQ(m_menu->m_ImageLists[0]->GetImageCount(), 1);
    const TMenuItemData* record = m_menu->FindItem(36000, nullptr);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->nImageList, 0);
    EXPECT_EQ(record->nImage, 0);
    EXPECT_EQ(record->nImageList2, -1);

    // Without an owner there is no tool bar, and the favourites come without images.
    CMenuExt plain(&m_style, FALSE);
    plain.Attach(CreatePopupMenu());
    CFavoritesMenu bare(CFavoritesMenu::kImageToolBar);
    ASSERT_TRUE(bare.Build(nullptr, &plain, "Finance"));
    EXPECT_EQ(bare.GetImageToolBar(), nullptr);
    EXPECT_TRUE(plain.m_ImageLists.empty());
}

TEST_F(FavoritesMenu, SortByNameIsByteOrderWithinEachFolder)
{
    for (const char* name : {"beta", "Alpha", "alpha", "Zulu"})
        Shortcut(std::string(name) + ".url", name);
    Shortcut("Sub/b.url", "sb");
    Shortcut("Sub/a.url", "sa");
    SetFavoritesSortMode(1);
    CFavoritesMenu favorites(CFavoritesMenu::kImageToolBar);
    ASSERT_TRUE(favorites.Build(&m_owner, m_menu.get(), "Finance"));
    EXPECT_EQ(Names(favorites), (std::vector<std::string>{"Alpha", "Zulu", "alpha", "beta", "a", "b"}));
    EXPECT_EQ(Texts(*m_menu), (std::vector<std::string>{"Sub", "Alpha", "Zulu", "alpha", "beta"}));
}

TEST_F(FavoritesMenu, ExplorerOrderPutsUnorderedItemsFirst)
{
    for (const char* name : {"Alpha", "Beta", "Gamma", "Delta"})
        Shortcut(std::string(name) + ".url", name);
    Shortcut("Sub/Two.url", "two");
    Shortcut("Sub/One.url", "one");
    PutOrder("", OrderValue({{0, "Gamma.url"}, {1, "Alpha.url"}, {2, "Missing.url"}}));
    PutOrder("Sub", OrderValue({{0, "Two.url"}, {1, "One.url"}}));
    CFavoritesMenu favorites(CFavoritesMenu::kImageToolBar);
    ASSERT_TRUE(favorites.Build(&m_owner, m_menu.get(), "Finance"));

    const std::vector<std::string> names = Names(favorites);
    ASSERT_EQ(names.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 2).size(), 2u);
    EXPECT_TRUE((names[0] == "Beta" && names[1] == "Delta") || (names[0] == "Delta" && names[1] == "Beta"));
    EXPECT_EQ(std::vector<std::string>(names.begin() + 2, names.end()),
              (std::vector<std::string>{"Gamma", "Alpha", "Two", "One"}));
    EXPECT_EQ(favorites.GetItems()[2].nOrder, 0);
    EXPECT_EQ(favorites.GetItems()[0].nOrder, -5);
}

TEST_F(FavoritesMenu, OrderWithWrongFirstWordsLeavesEveryOrderUnset)
{
    Shortcut("Alpha.url", "a");
    PutOrder("", OrderValue({{0, "Alpha.url"}}, 9, 2));
    CFavoritesMenu favorites(CFavoritesMenu::kImageToolBar);
    ASSERT_TRUE(favorites.Build(&m_owner, m_menu.get(), "Finance"));
    EXPECT_EQ(favorites.GetItems()[0].nOrder, -5);
}

TEST_F(FavoritesMenu, UrlLineBeyondTheFirst10000BytesIsNotRead)
{
    const auto write = [&](const char* name, size_t padding) {
        std::ofstream(m_root / name, std::ios::binary)
            << "[InternetShortcut]\r\n"
            << std::string(padding, ';') << "\r\nURL=http://" << name << "\r\n";
    };
    write("far.url", 10'000);
    write("near.url", 9'900);
    CFavoritesMenu favorites(CFavoritesMenu::kImageToolBar);
    ASSERT_TRUE(favorites.Build(&m_owner, m_menu.get(), "Finance"));
    EXPECT_EQ(Names(favorites), (std::vector<std::string>{"near"}));
}

TEST_F(FavoritesMenu, FavouritesPastTheRangeDoNotTakeTheForumsCommand)
{
    for (int i = 0; i < 2006; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "f%04d.url", i);
        Shortcut(name, "http://site/" + std::to_string(i));
    }
    SetFavoritesSortMode(1);
    CFavoritesMenu favorites(CFavoritesMenu::kImageToolBar);
    ASSERT_TRUE(favorites.Build(&m_owner, m_menu.get(), "Finance"));
    ASSERT_EQ(favorites.GetItems().size(), 2006u);
    // The 2,000th is the last one shown; the forum (38000) and the symbol look-up (38005) stay theirs.
    ASSERT_EQ(m_menu->GetMenuItemCount(), 2000);
    EXPECT_EQ(m_menu->GetMenuItemID(1999), 37999u);
    for (const UINT other : {38000u, 38001u, 38005u})
        EXPECT_EQ(m_menu->FindItem(other, nullptr), nullptr) << other;
    EXPECT_EQ(favorites.GetAddress(37999), "http://site/1999");
}

TEST_F(FavoritesMenu, MissingFoldersAndFilesWithoutAddressGiveNothing)
{
    CFavoritesMenu missing(CFavoritesMenu::kImageToolBar);
    EXPECT_FALSE(missing.Build(&m_owner, m_menu.get(), "NoSuchFolder"));
    EXPECT_TRUE(missing.GetItems().empty());

    std::ofstream(m_root / "empty.url") << "[InternetShortcut]\r\n";
    std::ofstream(m_root / "notes.txt") << "URL=http://not-a-shortcut\r\n";
    CFavoritesMenu none(CFavoritesMenu::kImageToolBar);
    EXPECT_FALSE(none.Build(&m_owner, m_menu.get(), "Finance"));
    EXPECT_EQ(m_menu->GetMenuItemCount(), 0);
}

TEST_F(FavoritesMenu, AFolderLinkBackToTheRootIsNotFollowed)
{
    Shortcut("Sub/one.url", "http://one");
    fs::create_directory_symlink(m_root, m_root / "Sub" / "loop");
    CFavoritesMenu favorites(CFavoritesMenu::kImageToolBar);
    ASSERT_TRUE(favorites.Build(&m_owner, m_menu.get(), "Finance"));
    EXPECT_EQ(Names(favorites), (std::vector<std::string>{"one"}));
}

TEST_F(FavoritesMenu, WithoutAFavoritesFolderNothingIsSearched)
{
    Shortcut("one.url", "http://one");
    fs::remove_all(m_favorites);
    CFavoritesMenu favorites(CFavoritesMenu::kImageToolBar);
    EXPECT_FALSE(favorites.Build(&m_owner, m_menu.get(), "Finance"));
    EXPECT_TRUE(favorites.GetRoot().IsEmpty());
}

} // namespace
